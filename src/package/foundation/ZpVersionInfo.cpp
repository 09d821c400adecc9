/*
 * Extracts the version block from an ELF or PE file, parses it as a tree of length-prefixed nodes
 * and answers lookups by key path. ReadVersionResource picks a format reader from the first bytes
 * and trims the result to the block's own length; FindValue then parses that block anew for each
 * query and walks down the keys. TZpVersionInfo holds the block as a member buffer, and its
 * fixed-info object points straight into that buffer, so ReadVersionInfoData drops the pointer
 * before it replaces the bytes. Offsets taken from a file pass through TFileReader, which refuses
 * ranges outside the file, and malformed input ends as an empty result, not an error.
 */
#include "package/foundation/ZpVersionInfo.h"

#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/StringList.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <cmath>
#include <vector>

namespace {

// Reading files -------------------------------------------------------------------------------

std::uint16_t U16(const QByteArray &B, qsizetype Pos)
{
    // The casts to unsigned bytes matter because QByteArray holds char: a byte such as 0xE4 could
    // otherwise extend its sign into the high half. Pos is not checked here, so callers must know
    // that both bytes exist.
    return std::uint16_t(std::uint8_t(B[Pos]) | (std::uint8_t(B[Pos + 1]) << 8));
}

std::uint32_t U32(const QByteArray &B, qsizetype Pos)
{
    return std::uint32_t(U16(B, Pos)) | (std::uint32_t(U16(B, Pos + 2)) << 16);
}

std::uint64_t U64(const QByteArray &B, qsizetype Pos)
{
    return std::uint64_t(U32(B, Pos)) | (std::uint64_t(U32(B, Pos + 4)) << 32);
}

// A version block's length is a 16-bit value.
constexpr std::uint64_t cMaxBlock = 0xFFFF;

// Bounds-checked random access to one file. The format readers pass offsets and counts from the
// file's own headers directly to Read and rely on it to reject bad ones.
class TFileReader
{
public:
    explicit TFileReader(const QString &FileName) : FFile(FileName)
    {
        FOpen = FFile.open(QIODevice::ReadOnly);
        // A file that does not open has size 0, and Read also tests FOpen, so the constructor
        // needs no error report of its own.
        FSize = FOpen ? std::uint64_t(FFile.size()) : 0;
    }
    std::uint64_t Size() const { return FSize; }
    // Exactly Count bytes at Offset, or false.
    bool Read(std::uint64_t Offset, std::uint64_t Count, QByteArray &Out)
    {
        // The offset is compared first so that FSize - Offset cannot wrap below zero. The last
        // test caps one read at 64 MiB, whatever count a header claims.
        if (!FOpen || Offset > FSize || Count > FSize - Offset || Count > (1u << 26))
            return false;
        if (!FFile.seek(qint64(Offset)))
            return false;
        Out = FFile.read(qint64(Count));
        // A short read counts as failure, so after true the caller may index Out up to Count
        // without further checks.
        return std::uint64_t(Out.size()) == Count;
    }

private:
    QFile FFile;
    bool FOpen = false;
    std::uint64_t FSize = 0;
};

// The version block sits in the section cZpVersionSectionName of an ELF file (32 or 64 bits,
// little-endian).
QByteArray ReadElfVersionSection(TFileReader &F, const QByteArray &Ident)
{
    // Byte 4 of the ELF identification is the class (1 for 32 bits, 2 for 64) and byte 5 the byte
    // order (1 for little-endian). The class decides each header offset and field width below.
    const bool Is64 = Ident[4] == 2;
    if ((Ident[4] != 1 && !Is64) || Ident[5] != 1)
        return {};
    QByteArray H;
    if (!F.Read(0, Is64 ? 64 : 52, H))
        return {};
    const std::uint64_t ShOff = Is64 ? U64(H, 0x28) : U32(H, 0x20);
    const std::uint32_t ShEntSize = U16(H, Is64 ? 0x3A : 0x2E);
    std::uint32_t ShNum = U16(H, Is64 ? 0x3C : 0x30);
    std::uint32_t ShStrNdx = U16(H, Is64 ? 0x3E : 0x32);
    const std::uint32_t MinEntSize = Is64 ? 64 : 40;
    // Entries larger than the standard size are accepted: ReadSection steps by ShEntSize but reads
    // just the first MinEntSize bytes of each. Smaller entries would leave fields missing.
    if (ShOff == 0 || ShEntSize < MinEntSize)
        return {};

    struct TSection {
        std::uint32_t Name, Type, Link;
        std::uint64_t Offset, Size;
    };
    // Reads the header of section Index. The index is widened to 64 bits before the multiplication
    // so that a large table cannot overflow the offset.
    auto ReadSection = [&](std::uint32_t Index, TSection &S) {
        QByteArray E;
        if (!F.Read(ShOff + std::uint64_t(Index) * ShEntSize, MinEntSize, E))
            return false;
        S.Name = U32(E, 0);
        S.Type = U32(E, 4);
        S.Offset = Is64 ? U64(E, 0x18) : U32(E, 0x10);
        S.Size = Is64 ? U64(E, 0x20) : U32(E, 0x14);
        S.Link = U32(E, Is64 ? 0x28 : 0x18);
        return true;
    };
    // Extended numbering: the real counts stand in section 0.
    if (ShNum == 0 || ShStrNdx == 0xFFFF) {
        TSection Zero;
        if (!ReadSection(0, Zero))
            return {};
        // An implausible count above 0xFFFFFF becomes 0, which the next check rejects, so the
        // narrowing to 32 bits never cuts off a value.
        if (ShNum == 0)
            ShNum = Zero.Size > 0xFFFFFF ? 0 : std::uint32_t(Zero.Size);
        if (ShStrNdx == 0xFFFF)
            ShStrNdx = Zero.Link;
    }
    if (ShNum == 0 || ShStrNdx >= ShNum)
        return {};
    TSection StrTab;
    QByteArray Names;
    // The section-name table is loaded whole, because section headers store their names as offsets
    // into it. Its size is limited to 16 MiB.
    if (!ReadSection(ShStrNdx, StrTab) || StrTab.Size > (1u << 24) || !F.Read(StrTab.Offset, StrTab.Size, Names))
        return {};

    constexpr std::uint32_t SHT_NOBITS = 8;
    const QByteArray Wanted(cZpVersionSectionName);
    // Starts at 1 because section 0 is the reserved null entry.
    for (std::uint32_t i = 1; i < ShNum; ++i) {
        TSection S;
        if (!ReadSection(i, S))
            return {};
        // A name offset outside the table skips this section only; the search goes on with the
        // next one.
        if (S.Name >= std::uint64_t(Names.size()))
            continue;
        const qsizetype End = Names.indexOf('\0', S.Name);
        if (End < 0 || Names.mid(S.Name, End - S.Name) != Wanted)
            continue;
        QByteArray Data;
        // A NOBITS section takes no space in the file, so its offset and size describe no readable
        // bytes. Six bytes is the smallest node header. A section with the right name but unusable
        // content ends the search; later ones are not tried.
        if (S.Type == SHT_NOBITS || S.Size < 6 || !F.Read(S.Offset, std::min<std::uint64_t>(S.Size, cMaxBlock), Data))
            return {};
        return Data;
    }
    return {};
}

// The first version resource (type 16, first name, first language) of a PE file.
QByteArray ReadPeVersionResource(TFileReader &F)
{
    QByteArray Dos;
    if (!F.Read(0, 64, Dos))
        return {};
    // The DOS header stores the position of the PE header at 0x3C. The 24 bytes read there are the
    // 4-byte signature and the 20-byte COFF header, so the offsets 6 and 20 below count from the
    // signature.
    const std::uint32_t PeOff = U32(Dos, 0x3C);
    QByteArray Hdr;
    if (!F.Read(PeOff, 24, Hdr) || !Hdr.startsWith(QByteArray("PE\0\0", 4)))
        return {};
    const std::uint32_t NumSections = U16(Hdr, 6);
    const std::uint32_t OptSize = U16(Hdr, 20);
    const std::uint64_t OptOff = std::uint64_t(PeOff) + 24;
    QByteArray Opt;
    if (OptSize < 2 || !F.Read(OptOff, OptSize, Opt))
        return {};
    const std::uint16_t Magic = U16(Opt, 0);
    // The magic tells PE32+ (0x20B) from PE32 (0x10B). The wider fields of PE32+ move the
    // data-directory count from offset 92 to 108.
    const qsizetype DirCountPos = Magic == 0x20B ? 108 : Magic == 0x10B ? 92 : -1;
    // The resource directory is entry 2, so at least three entries must be declared and present.
    // In a PE32+ file its address is at 108 + 4 + 2 * 8 = 128.
    if (DirCountPos < 0 || Opt.size() < DirCountPos + 4 || U32(Opt, DirCountPos) < 3
        || Opt.size() < DirCountPos + 4 + 3 * 8)
        return {};
    const std::uint32_t ResRva = U32(Opt, DirCountPos + 4 + 2 * 8);
    if (ResRva == 0)
        return {};

    struct TPeSection {
        std::uint32_t Va, VSize, RawSize, RawPtr;
    };
    std::vector<TPeSection> Sections;
    // Section headers are 40 bytes each and follow the optional header directly, at the size the
    // file declares for it. At most 96 are read.
    for (std::uint32_t i = 0; i < NumSections && i < 96; ++i) {
        QByteArray S;
        if (!F.Read(OptOff + OptSize + std::uint64_t(i) * 40, 40, S))
            return {};
        Sections.push_back({U32(S, 12), U32(S, 8), U32(S, 16), U32(S, 20)});
    }
    // Turns a memory address (RVA) into a file offset through the section that contains it. With
    // Va 0x3000 and RawPtr 0x1800, the RVA 0x3010 gives 0x1810.
    auto RvaToOffset = [&](std::uint32_t Rva, std::uint64_t &Offset) {
        for (const TPeSection &S : Sections) {
            const std::uint32_t Span = std::max(S.VSize, S.RawSize);
            // Rva >= S.Va comes first because the subtraction is unsigned. An address past RawSize
            // exists in memory only and has no bytes in the file, so it is not mapped.
            if (Rva >= S.Va && Rva - S.Va < Span && Rva - S.Va < S.RawSize) {
                Offset = std::uint64_t(S.RawPtr) + (Rva - S.Va);
                return true;
            }
        }
        return false;
    };
    std::uint64_t ResBase = 0;
    if (!RvaToOffset(ResRva, ResBase))
        return {};

    // Entries of a resource directory at Offset (relative to the resource section); Id 0xFFFFFFFF
    // takes the first entry of any id or name.
    auto FindEntry = [&](std::uint32_t DirOffset, std::uint32_t Id, std::uint32_t &Target) {
        QByteArray Dir;
        if (!F.Read(ResBase + DirOffset, 16, Dir))
            return false;
        // The directory header counts named entries at 12 and numbered entries at 14; both kinds
        // follow in one array of 8-byte entries after the 16-byte header.
        const std::uint32_t Count = std::uint32_t(U16(Dir, 12)) + U16(Dir, 14);
        for (std::uint32_t i = 0; i < Count && i < 4096; ++i) {
            QByteArray E;
            if (!F.Read(ResBase + DirOffset + 16 + std::uint64_t(i) * 8, 8, E))
                return false;
            const std::uint32_t NameId = U32(E, 0);
            // A set high bit means that the field is the offset of a name, not a number, so such
            // an entry can match only the wildcard.
            if (Id == 0xFFFFFFFF || (!(NameId & 0x80000000u) && NameId == Id)) {
                Target = U32(E, 4);
                return true;
            }
        }
        return false;
    };
    constexpr std::uint32_t cSubDir = 0x80000000u;
    std::uint32_t Level = 0;
    // The tree has three levels: type, name, language. The high bit of a target marks another
    // directory, so it must be set after the first two lookups and clear after the third, which
    // leads to the data entry.
    if (!FindEntry(0, 16, Level) || !(Level & cSubDir))
        return {};
    if (!FindEntry(Level & ~cSubDir, 0xFFFFFFFF, Level) || !(Level & cSubDir))
        return {};
    if (!FindEntry(Level & ~cSubDir, 0xFFFFFFFF, Level) || (Level & cSubDir))
        return {};
    QByteArray DataEntry;
    std::uint64_t DataOffset = 0;
    // The data entry itself is found relative to the resource base, but the address stored in it
    // is an RVA and needs its own translation.
    if (!F.Read(ResBase + Level, 16, DataEntry) || !RvaToOffset(U32(DataEntry, 0), DataOffset))
        return {};
    QByteArray Data;
    const std::uint32_t Size = U32(DataEntry, 4);
    if (Size < 6 || !F.Read(DataOffset, std::min<std::uint64_t>(Size, cMaxBlock), Data))
        return {};
    return Data;
}

// Parsing the block ---------------------------------------------------------------------------
//
// Every node: 16-bit total length, 16-bit value length, 16-bit type (1 text, 0 binary), the key
// in UTF-16 with its NUL, padding to 4 bytes, the value, padding, then the children.

struct TVerNode {
    QString Key;
    QByteArray Value;
    // Offset of the value within the whole block, kept because Value is a copy and
    // ReadVersionInfoData needs a pointer into the original buffer.
    qsizetype ValuePos = 0;
    std::vector<TVerNode> Children;
};

// Parses the node at Pos, which must end by Limit, and recurses into its children. On success Next
// is the end of the node without the padding that follows it; on false Node may be partly filled.
bool ParseNode(const QByteArray &B, qsizetype Pos, qsizetype Limit, int Depth, TVerNode &Node, qsizetype &Next)
{
    // The root has depth 0 and a string such as \StringFileInfo\040904E4\Comments depth 3, so the
    // limit leaves room while it bounds the recursion on malformed data.
    if (Depth > 6 || Limit - Pos < 6)
        return false;
    const qsizetype Length = U16(B, Pos);
    const qsizetype ValueLength = U16(B, Pos + 2);
    const bool IsText = U16(B, Pos + 4) == 1;
    // The minimum of 6 also guarantees that each child moves the position forward, so the loop
    // over the children ends.
    if (Length < 6 || Length > Limit - Pos)
        return false;
    const qsizetype End = Pos + Length;
    qsizetype P = Pos + 6;
    Node.Key.clear();
    for (;;) {
        // Without a terminating NUL inside the node the key is malformed, and the whole node is
        // rejected.
        if (End - P < 2)
            return false;
        const char16_t C = U16(B, P);
        P += 2;
        if (C == 0)
            break;
        Node.Key.append(QChar(C));
    }
    // Rounds up to a multiple of 4 counted from the start of the block, not of the node, and never
    // beyond the node: 41 becomes 44, or End if that is less.
    auto Align = [&](qsizetype X) { return std::min<qsizetype>(End, (X + 3) & ~qsizetype(3)); };
    P = Align(P);
    // Text lengths count 16-bit characters; some writers count bytes, so never read past the node.
    const qsizetype ValueBytes = std::min<qsizetype>(IsText ? ValueLength * 2 : ValueLength, End - P);
    Node.Value = B.mid(P, ValueBytes);
    Node.ValuePos = P;
    P = Align(P + ValueBytes);
    Node.Children.clear();
    while (End - P >= 6) {
        TVerNode Child;
        qsizetype ChildNext = 0;
        // A bad child ends the list, but the node and the children already read stay valid, so
        // damage near the end does not hide earlier strings.
        if (!ParseNode(B, P, End, Depth + 1, Child, ChildNext))
            break;
        Node.Children.push_back(std::move(Child));
        // The padding between siblings is not part of a child's length, so it has to be skipped
        // here.
        P = Align(ChildNext);
    }
    Next = End;
    return true;
}

bool FindValue(const QByteArray &Block, const QString &SubBlock, QByteArray &Value, qsizetype *Pos = nullptr)
{
    TVerNode Root;
    qsizetype Next = 0;
    if (!ParseNode(Block, 0, Block.size(), 0, Root, Next))
        return false;
    const TVerNode *Node = &Root;
    // Empty parts are skipped, so "\" yields no parts and leaves Node at the root, whose value is
    // the fixed block.
    for (const QString &Part : SubBlock.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        const TVerNode *Found = nullptr;
        for (const TVerNode &Child : Node->Children) {
            if (Child.Key.compare(Part, Qt::CaseInsensitive) == 0) {
                Found = &Child;
                break;
            }
        }
        if (!Found)
            return false;
        Node = Found;
    }
    // Node points into the local tree, so the bytes are handed out as a separate value; Pos refers
    // to Block and stays meaningful after the return.
    Value = Node->Value;
    if (Pos)
        *Pos = Node->ValuePos;
    return true;
}

// Windows file time (100 ns since 1601-01-01) to days since 1899-12-30.
double FileTimeToDateTime(std::uint64_t FileTime)
{
    // Values with the top bit set lie outside the signed 64-bit range and give 0.
    if (FileTime >= 0x8000000000000000ull)
        return 0;
    constexpr double cTicksPerDay = 864000000000.0;
    constexpr double cDays1601To1899 = 109205.0;
    // Shifts the epoch: 94353120000000000 ticks are 109205 days and give 0, which is 1899-12-30.
    // Earlier times come out negative, and the fraction is the time of day.
    return double(FileTime) / cTicksPerDay - cDays1601To1899;
}

const char *const cFlagNames[] = {"Debug", "Info Inferred", "Patched", "Pre-Release", "Private", "Special"};

// Bit of each flag, in the order of the enumeration.
constexpr std::uint32_t cFlagBits[] = {0x01, 0x10, 0x04, 0x02, 0x08, 0x20};

// Language 0409 and code page 04E4, used to look up strings when the block lists no translation.
const QString cDefaultTranslation = QStringLiteral("040904E4");

// Any symbol of this library, to find the file that holds it.
void ModuleAnchor() {}

} // namespace

// These are the literal keys of the string table, indexed by TPreDef. Their order must follow that
// enumeration, and changing a text changes what is looked up.
const char *const cPreDefNames[cPreDefCount] = {"CompanyName",     "FileDescription",  "FileVersion",
                                                "InternalName",    "LegalCopyright",   "LegalTrademarks",
                                                "OriginalFilename", "ProductName",     "ProductVersion",
                                                "Comments",        "BuildFlags"};

QByteArray ReadVersionResource(const QString &FileName)
{
    if (FileName.isEmpty())
        return {};
    TFileReader F(FileName);
    QByteArray Ident;
    // Reading 16 bytes also ensures that the ELF reader may index Ident[4] and Ident[5].
    if (!F.Read(0, 16, Ident))
        return {};
    QByteArray Data;
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // unsplit, the E of ELF would become part of it.
    if (Ident.startsWith("\x7F" "ELF"))
        Data = ReadElfVersionSection(F, Ident);
    else if (Ident.startsWith("MZ"))
        Data = ReadPeVersionResource(F);
    // Only the block itself: the section or resource may be padded.
    if (Data.size() < 6)
        return {};
    const qsizetype Length = U16(Data, 0);
    // A block whose declared length exceeds the bytes read is refused as a whole, including one
    // cut off by the cMaxBlock limit.
    if (Length < 6 || Length > Data.size())
        return {};
    Data.truncate(Length);
    return Data;
}

bool VersionQueryValue(const QByteArray &Block, const QString &SubBlock, QByteArray &Value)
{
    Value.clear();
    return FindValue(Block, SubBlock, Value);
}

bool VersionQueryString(const QByteArray &Block, const QString &SubBlock, QString &Value)
{
    Value.clear();
    QByteArray Raw;
    if (!FindValue(Block, SubBlock, Raw))
        return false;
    // The condition i + 1 < size leaves out a single odd byte at the end, which could not form a
    // UTF-16 unit.
    for (qsizetype i = 0; i + 1 < Raw.size(); i += 2) {
        const char16_t C = U16(Raw, i);
        if (C == 0)
            break;
        Value.append(QChar(C));
    }
    return true;
}

QString FixedFileInfoFlagName(TFixedFileInfoFlag Flag)
{
    return QString::fromLatin1(cFlagNames[Flag]);
}

TFixedFileInfoFlags FixedFileInfoFlagsFromBits(std::uint32_t Bits)
{
    TFixedFileInfoFlags Result;
    // The bits do not follow the order of the enumeration, hence the table: 0x03 gives ffDebug and
    // ffPreRelease. Unknown bits are ignored.
    for (int i = ffDebug; i <= ffSpecialBuild; ++i)
        if (Bits & cFlagBits[i])
            Result.Include(TFixedFileInfoFlag(i));
    return Result;
}

// TFixedFileVersionInfo ---------------------------------------------------------------------

std::uint32_t TFixedFileVersionInfo::Field(int Index) const
{
    // Without a fixed block each field reads as 0, so the accessors need no null check. Index must
    // be 0 to 12, since only 52 bytes are guaranteed. Putting the value together from bytes makes
    // alignment and host byte order irrelevant.
    if (!FData)
        return 0;
    const std::uint8_t *P = FData + Index * 4;
    return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8) | (std::uint32_t(P[2]) << 16) | (std::uint32_t(P[3]) << 24);
}

TVersionOperatingSystemFlags TFixedFileVersionInfo::FileOperatingSystem() const
{
    const std::uint32_t Os = Field(8);
    TVersionOperatingSystemFlags Result;
    // The high word names the base system and the low word the windowing layer, and each adds one
    // member: 0x00040004 gives vosNT and vosWindows32, while 0x00040000 gives vosNT and
    // vosUnknown.
    switch (Os >> 16) {
    case 1: Result.Include(vosDOS); break;
    case 2: Result.Include(vosOS2_16); break;
    case 3: Result.Include(vosOS2_32); break;
    case 4: Result.Include(vosNT); break;
    default: Result.Include(vosUnknown); break;
    }
    switch (Os & 0xFFFF) {
    case 1: Result.Include(vosWindows16); break;
    case 2: Result.Include(vosPresentationManager16); break;
    case 3: Result.Include(vosPresentationManager32); break;
    case 4: Result.Include(vosWindows32); break;
    default: Result.Include(vosUnknown); break;
    }
    return Result;
}

TVersionFileType TFixedFileVersionInfo::FileType() const
{
    switch (Field(9)) {
    case 1: return vftApplication;
    case 2: return vftDLL;
    case 3: return vftDriver;
    case 4: return vftFont;
    case 5: return vftVXD;
    case 7: return vftStaticLib;
    default: return vftUnknown;
    }
}

double TFixedFileVersionInfo::CreationDate() const
{
    if (!FData)
        return 0;
    // Field 11 is the high half of the file time. The cast before the shift is needed, since
    // shifting a 32-bit value by 32 is undefined.
    return FileTimeToDateTime((std::uint64_t(Field(11)) << 32) | Field(12));
}

// TVersionNumberInformation -----------------------------------------------------------------

void TVersionNumberInformation::Assign(bool Valid, std::uint32_t MSVer, std::uint32_t LSVer, const QString &Text)
{
    FValid = Valid;
    FMostSignificant = MSVer;
    FLeastSignificant = LSVer;
    FVersionNumberString = Text;
}

QString TVersionNumberInformation::MajorMinorReleaseBuildString() const
{
    if (!FValid)
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg(Major()).arg(Minor()).arg(Release()).arg(Build());
}

QString TVersionNumberInformation::AsString() const
{
    if (!FValid)
        return {};
    return FVersionNumberString.isEmpty() ? MajorMinorReleaseBuildString() : FVersionNumberString;
}

// TZpVersionInfo ----------------------------------------------------------------------------

TZpVersionInfo::TZpVersionInfo(TComponent *AOwner)
    : TComponent(AOwner),
      FTranslationIDs(std::make_unique<TStringList>()),
      FFixedInfo(std::make_unique<TFixedFileVersionInfo>(this)),
      FFileVersion(std::make_unique<TVersionNumberInformation>(0, 0)),
      FProductVersion(std::make_unique<TVersionNumberInformation>(0, 0))
{
    // A virtual call during construction reaches this class's own version, so overrides in derived
    // classes take no part in this first read. FFilename is still empty here, so the program or
    // library itself is read.
    ReadVersionInfoData();
}

TZpVersionInfo::~TZpVersionInfo() = default;

void TZpVersionInfo::Loaded()
{
    TComponent::Loaded();
    ReadVersionInfoData();
}

void TZpVersionInfo::SetFilename(const TVersionFilename &Value)
{
    FFilename = Value;
    ReadVersionInfoData();
}

void TZpVersionInfo::SetForceEXE(bool Value)
{
    if (FForceEXE == Value)
        return;
    FForceEXE = Value;
    ReadVersionInfoData();
}

void TZpVersionInfo::SetTranslationIDIndex(int Value)
{
    // Strings are looked up at the time of the call, so the accessors use the new translation
    // without another read of the file.
    if (Value >= 0 && Value < FTranslationIDs->Count())
        FTranslationIDIndex = Value;
}

QString TZpVersionInfo::GetResourceFilename() const
{
    if (!FFilename.isEmpty())
        return FFilename;
    Dl_info Info{};
    QString Module;
    // dladdr names the file that was mapped for ModuleAnchor's address. The canonical path
    // resolves symbolic links, so the comparison with the program below works on real paths; it is
    // empty if the file does not exist, which selects the program.
    if (dladdr(reinterpret_cast<void *>(&ModuleAnchor), &Info) && Info.dli_fname)
        Module = QFileInfo(QString::fromLocal8Bit(Info.dli_fname)).canonicalFilePath();
    const QString Program = GetApplicationEXEName();
    if (FForceEXE || Module.isEmpty() || Module == QFileInfo(Program).canonicalFilePath())
        return Program;
    return Module;
}

QString TZpVersionInfo::BuildFlags() const
{
    const TFixedFileInfoFlags Flags = FFixedInfo->Flags();
    QStringList Names;
    for (int i = ffDebug; i <= ffSpecialBuild; ++i)
        if (Flags.Contains(TFixedFileInfoFlag(i)))
            Names << FixedFileInfoFlagName(TFixedFileInfoFlag(i));
    return Names.join(QStringLiteral(", "));
}

void TZpVersionInfo::ReadVersionInfoData()
{
    FTranslationIDs->Clear();
    // FData points into FVersionInfo and would dangle once the buffer is cleared, so it is reset
    // first.
    FFixedInfo->FData = nullptr;
    FVersionInfo.clear();
    FVersionInfoSize = 0;

    FVersionInfo = ReadVersionResource(GetResourceFilename());
    if (FVersionInfo.isEmpty()) {
        FFileVersion->Assign(false, 0, 0, {});
        FProductVersion->Assign(false, 0, 0, {});
        return;
    }
    FVersionInfoSize = std::uint32_t(FVersionInfo.size());
    // The fixed block is the root's value; a short one counts as none.
    QByteArray Fixed;
    qsizetype FixedPos = 0;
    // The block has 13 fields of 4 bytes, hence 52. The pointer is formed from the position in
    // FVersionInfo because Fixed is a local copy. It is valid only as long as FVersionInfo is left
    // unmodified.
    if (FindValue(FVersionInfo, QStringLiteral("\\"), Fixed, &FixedPos) && Fixed.size() >= 52)
        FFixedInfo->FData = reinterpret_cast<const std::uint8_t *>(FVersionInfo.constData()) + FixedPos;

    QByteArray Translation;
    if (VersionQueryValue(FVersionInfo, QStringLiteral("\\VarFileInfo\\Translation"), Translation)) {
        auto Id = [](std::uint32_t Language, std::uint32_t CodePage) {
            return QStringLiteral("%1%2")
                .arg(Language, 4, 16, QLatin1Char('0'))
                .arg(CodePage, 4, 16, QLatin1Char('0'))
                .toUpper();
        };
        if (Translation.size() >= 4) {
            // Each translation is a 16-bit language followed by a 16-bit code page: the bytes 09
            // 04 E4 04 become "040904E4", the form in which the string tables are keyed.
            for (qsizetype i = 0; i + 4 <= Translation.size(); i += 4)
                FTranslationIDs->Add(Id(U16(Translation, i), U16(Translation, i + 2)));
        } else if (Translation.size() >= 2) {
            // Too short for a pair, the value is taken as a code page alone, with 0x0409 as the
            // language.
            FTranslationIDs->Add(Id(0x0409, U16(Translation, 0)));
        }
    }
    // A chosen index survives a change of file as long as the new file has that many translations.
    if (FTranslationIDIndex >= FTranslationIDs->Count())
        FTranslationIDIndex = 0;

    // Must come after the buffer, the fixed block and the translation list are set, because
    // GetResourceStr depends on them. Without a fixed block the numbers are 0, yet the information
    // counts as valid and may still carry a text.
    FFileVersion->Assign(true, FFixedInfo->FileVersionMS(), FFixedInfo->FileVersionLS(),
                         GetResourceStr(QStringLiteral("FileVersion")));
    FProductVersion->Assign(true, FFixedInfo->ProductVersionMS(), FFixedInfo->ProductVersionLS(),
                            GetResourceStr(QStringLiteral("ProductVersion")));
}

QString TZpVersionInfo::CurrentTranslationID() const
{
    if (FTranslationIDIndex < FTranslationIDs->Count())
        return FTranslationIDs->Strings(FTranslationIDIndex);
    return cDefaultTranslation;
}

QString TZpVersionInfo::GetResourceStr(const QString &Index) const
{
    if (FVersionInfo.isEmpty())
        return {};
    QString Value;
    // Builds a path such as \StringFileInfo\040904E4\FileVersion. A missing table or key leaves
    // Value empty, so callers cannot tell it from an empty string.
    VersionQueryString(FVersionInfo, QStringLiteral("\\StringFileInfo\\") + CurrentTranslationID() + QLatin1Char('\\') + Index,
                       Value);
    return Value;
}

QString TZpVersionInfo::GetVersionInfoString(int Index) const
{
    if (Index < 0 || Index >= cPreDefCount)
        return {};
    // Index 10 reads a string stored under the key "BuildFlags", which is separate from the
    // BuildFlags method that names the bits of the fixed block.
    return GetResourceStr(QString::fromLatin1(cPreDefNames[Index]));
}
