/*
 * Reads ZIP archives, whole or split into numbered parts, and extracts their entries to a stream
 * or a folder. Opening parses just the end record; the central directory is read when an item is
 * first needed, and its layout is checked then. Positions are pairs of part index and offset,
 * which Carry normalises and ReadAcross advances, so a record or an entry's data may run over part
 * boundaries. Extraction compares the local header with the directory, then runs a decompressor
 * from a bounded sub-stream into a stream that counts and checksums. On disk, an entry gets its
 * final name after those checks have passed.
 */
#include "package/foundation/ZpZipArchive.h"

#include "package/foundation/ZpCompressionDeflate.h"
#include "package/foundation/ZpCompressionNone.h"
#include "platform/CodePage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Signatures are compared after a little-endian read: 0x04034B50 stands in the file as the bytes
// 50 4B 03 04, "PK" and then 3 and 4.
constexpr uint32_t SignatureEndOfCentralDirectory = 0x06054B50;
constexpr uint32_t SignatureCentralFileHeader = 0x02014B50;
constexpr uint32_t SignatureLocalFileHeader = 0x04034B50;
// ReadCentralDirectory accepts these four extra field tags; one with another tag makes the whole
// directory fail.
constexpr uint16_t ExtraNtfs = 0x000A;
constexpr uint16_t ExtraUnicodePath = 0x7075;
constexpr uint16_t ExtraExtendedTimestamp = 0x5455;
constexpr uint16_t ExtraUnixOwner = 0x7875;
// The host decides how the external attributes are read: for Unix their upper 16 bits hold the
// file mode. ReadCentralDirectory refuses other hosts.
constexpr uint8_t HostMsDos = 0;
constexpr uint8_t HostUnix = 3;

// Being noreturn, it may end a function that has a result, or a switch case, without a return or
// break after it.
[[noreturn]] void Fail(const QString &Text)
{
    throw EZIPArchive(Text);
}

// Takes the pointer by reference and moves it on, so the order of calls must be the order of the
// fields in the record. Nothing here checks bounds: the caller provides the whole record.
uint16_t U16(const unsigned char *&p)
{
    const uint16_t v = ReadLE<uint16_t>(p);
    p += 2;
    return v;
}

uint32_t U32(const unsigned char *&p)
{
    const uint32_t v = ReadLE<uint32_t>(p);
    p += 4;
    return v;
}

// Code page 852 of the names, from ICU's tables once.
const std::array<char16_t, 256> &Cp852()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        // Starts as the identity, so a byte that cannot be converted, or every byte if ICU has no
        // such converter, still maps to the code point of the same value.
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = char16_t(b);
        UErrorCode err = U_ZERO_ERROR;
        UConverter *conv = ucnv_open("ibm-852", &err);
        if (U_FAILURE(err) || !conv)
            return t;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            UChar out[4];
            // ICU functions do nothing when the error variable already holds a failure, so it is
            // cleared for each byte; otherwise one bad byte would spoil all those after it.
            err = U_ZERO_ERROR;
            ucnv_reset(conv);
            if (ucnv_toUChars(conv, out, 4, &byte, 1, &err) == 1 && U_SUCCESS(err))
                t[size_t(b)] = out[0];
        }
        ucnv_close(conv);
        return t;
    }();
    return table;
}

// Code page 65001 is UTF-8 and 852 goes through the table; every other value ends in FromAnsi,
// whatever its number.
QString DecodeName(const QByteArray &Bytes, int CodePage)
{
    if (CodePage == 65001)
        return QString::fromUtf8(Bytes);
    if (CodePage == 852) {
        QString s;
        s.reserve(Bytes.size());
        for (char c : Bytes)
            s.append(QChar(Cp852()[uint8_t(c)]));
        return s;
    }
    return FromAnsi(Bytes);
}

// CRC-32 of ZIP (reflected 0xEDB88320), eight bytes a step.
class TCrc32
{
public:
    // May be called piece by piece. FValue holds the finished, inverted checksum, so inverting it
    // again restores the running register; the starting value 0 becomes 0xFFFFFFFF, as CRC-32
    // requires.
    void Update(const void *Data, qint64 Count)
    {
        static const std::array<std::array<uint32_t, 256>, 8> tables = [] {
            std::array<std::array<uint32_t, 256>, 8> t{};
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t c = i;
                for (int k = 0; k < 8; ++k)
                    c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[0][i] = c;
            }
            // Table k gives the effect of a byte that is followed by k zero bytes. Each table is
            // built from the one before, so k has to rise in the inner loop.
            for (uint32_t i = 0; i < 256; ++i)
                for (size_t k = 1; k < 8; ++k)
                    t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
            return t;
        }();
        const auto *p = static_cast<const unsigned char *>(Data);
        uint32_t c = ~FValue;
        while (Count >= 8) {
            // The register is mixed into the first four bytes only. The first byte has seven more
            // after it in this step and so uses table 7; the eighth has none and uses table 0.
            const uint32_t a = ReadLE<uint32_t>(p) ^ c;
            const uint32_t b = ReadLE<uint32_t>(p + 4);
            c = tables[7][a & 0xFF] ^ tables[6][(a >> 8) & 0xFF] ^ tables[5][(a >> 16) & 0xFF] ^ tables[4][a >> 24] ^
                tables[3][b & 0xFF] ^ tables[2][(b >> 8) & 0xFF] ^ tables[1][(b >> 16) & 0xFF] ^ tables[0][b >> 24];
            p += 8;
            Count -= 8;
        }
        // The remaining zero to seven bytes go one at a time through table 0, so the result does
        // not depend on how the data was cut into calls.
        while (Count-- > 0)
            c = tables[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
        FValue = ~c;
    }
    uint32_t Value() const { return FValue; }

private:
    uint32_t FValue = 0;
};

// Passes the decoded bytes on, counting them and their CRC; more bytes than the header
// declares stop the extraction at once, so a forged size cannot fill the disk.
class TCheckedStream : public TStream
{
public:
    TCheckedStream(TStream *Target, qint64 Expected) : FTarget(Target), FExpected(Expected) {}

    qint64 Read(void *, qint64) override { Fail(QStringLiteral("Internal Error!")); }
    qint64 Write(const void *Buffer, qint64 Count) override
    {
        // Written as a subtraction so that the sum cannot overflow; FCount never passes FExpected.
        // With 10 bytes declared and 8 counted, a write of 3 is refused before any of it reaches
        // the target.
        if (Count > FExpected - FCount)
            Fail(QStringLiteral("Size mismatch!"));
        FCrc.Update(Buffer, Count);
        FTarget->WriteBuffer(Buffer, Count);
        // Raised only once the target has taken the bytes, so a write that throws is not counted.
        FCount += Count;
        return Count;
    }
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override
    {
        // Only the question for the current position is answered. The CRC depends on the bytes
        // arriving in order, so real moves are refused.
        if (Offset == 0 && Origin == soCurrent)
            return FCount;
        Fail(QStringLiteral("Internal Error!"));
    }

    qint64 Count() const { return FCount; }
    uint32_t Crc() const { return FCrc.Value(); }

private:
    TStream *FTarget;
    qint64 FExpected;
    qint64 FCount = 0;
    TCrc32 FCrc;
};

// A file opened for the extraction under a name of its own; it takes the entry's name at
// Commit and disappears otherwise.
class TTemporaryFile
{
public:
    // Folder should be the one that holds FinalName: the rename in Commit then stays within one
    // file system, which rename requires.
    explicit TTemporaryFile(const QString &Folder, const QString &FinalName) : FFinalName(FinalName)
    {
        for (int attempt = 0; attempt < 100 && FHandle < 0; ++attempt) {
            FPath = Folder + QStringLiteral("/.zpextract-%1.tmp")
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            // O_EXCL makes the open fail if the name is taken, even by a symbolic link, so an
            // existing file is never opened or cut. Just that case leads to another random name;
            // other errors end the loop.
            FHandle = ::open(QFile::encodeName(FPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (FHandle < 0 && errno != EEXIST)
                break;
        }
        if (FHandle < 0)
            Fail(QStringLiteral("Cannot create file \"%1\". %2").arg(FinalName, qt_error_string(errno)));
    }
    ~TTemporaryFile()
    {
        // After Commit the handle is -1 and nothing is removed. Otherwise, for example when
        // decoding threw, the partial file goes away.
        if (FHandle >= 0) {
            ::close(FHandle);
            ::unlink(QFile::encodeName(FPath).constData());
        }
    }
    int Handle() const { return FHandle; }
    void Commit()
    {
        const int fd = FHandle;
        // Cleared before anything can fail, so the destructor does not close the same descriptor
        // number a second time.
        FHandle = -1;
        // The result of close matters: some file systems report a failed write only here, and such
        // a file must not take the final name.
        const bool closed = ::close(fd) == 0;
        if (!closed || ::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(FFinalName).constData()) != 0) {
            // Saved first, because unlink may overwrite errno and the message would then give the
            // wrong reason.
            const int err = errno;
            ::unlink(QFile::encodeName(FPath).constData());
            Fail(QStringLiteral("Cannot create file \"%1\". %2").arg(FFinalName, qt_error_string(err)));
        }
    }

private:
    QString FFinalName;
    QString FPath;
    int FHandle = -1;
};

// A descriptor of the archive's own, closed with it.
class TOwnedHandleStream : public THandleStream
{
public:
    using THandleStream::THandleStream;
    // FHandle is the duplicate made by the constructor that takes a handle; the caller's own
    // descriptor stays open.
    ~TOwnedHandleStream() override { ::close(FHandle); }
};

bool IsInside(const QString &Path, const QString &Folder)
{
    // The slash is added so that "/out2" does not count as inside "/out"; a folder that already
    // ends in one, such as "/", gets no second. Both paths should be canonical, since the
    // comparison is plain text.
    return Path == Folder || Path.startsWith(Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/'));
}

} // namespace

// ---- records ------------------------------------------------------------------------------

void TZIPEndOfCentralDirectory::Parse(const unsigned char *p)
{
    Signature = U32(p);
    NumberOfThisDisk = U16(p);
    NumberOfTheDiskWithTheStartOfTheCentralDirectory = U16(p);
    TotalNumberOfEntriesInTheCentralDirectoryOnThisDisk = U16(p);
    TotalNumberOfEntriesInTheCentralDirectory = U16(p);
    SizeOfTheCentralDirectory = U32(p);
    OffsetOfStartOfCentralDirectoryWithRespectToTheStartingDiskNumber = U32(p);
    ZIPFileCommentLength = U16(p);
}

// The caller provides RecordSize bytes. The name, extra field and comment that follow the record
// are read separately, with the lengths taken here.
void TZIPCentralFileHeader::Parse(const unsigned char *p)
{
    Signature = U32(p);
    // The version made by is two separate bytes: first the version, then the host system.
    VersionMadeBy.VersionEncodedBy = *p++;
    VersionMadeBy.AttributeCompatibility = *p++;
    VersionToExtract = U16(p);
    Flag = U16(p);
    CompressionMethod = U16(p);
    // Time and date are taken as one value, with the date in the upper half; the local header
    // reads the same four bytes as two fields.
    LastModDateTime = U32(p);
    CRC32 = U32(p);
    CompressedSize = U32(p);
    UnCompressedSize = U32(p);
    FileNameLength = U16(p);
    ExtraFieldLength = U16(p);
    FileCommentLength = U16(p);
    DiskNumberStart = U16(p);
    InternalFileAttributes = U16(p);
    ExternalFileAttributes = U32(p);
    RelativeOffsetOfLocalHeader = U32(p);
}

void TZIPLocalFileHeader::Parse(const unsigned char *p)
{
    Signature = U32(p);
    VersionToExtract = U16(p);
    Flag = U16(p);
    CompressionMethod = U16(p);
    LastModTime = U16(p);
    LastModDate = U16(p);
    CRC32 = U32(p);
    CompressedSize = U32(p);
    UnCompressedSize = U32(p);
    FileNameLength = U16(p);
    ExtraFieldLength = U16(p);
}

// ---- items --------------------------------------------------------------------------------

const TZpZIPArchive::TExtraFieldInfo *TZpZIPArchive::TItem::FindExtra(uint16_t HeaderID) const
{
    // When a tag occurs twice the first one wins. The pointer leads into this item's own list and
    // is good only as long as that list is unchanged.
    for (const TExtraFieldInfo &info : ExtraFieldInfo)
        if (info.Header.HeaderID == HeaderID)
            return &info;
    return nullptr;
}

// Unpacks the DOS date and time. For 0x5A2163C5 the upper half 0x5A21 gives year 1980 + 45, month
// 1, day 1; the lower half 0x63C5 gives 12 hours, 30 minutes and 5 two-second steps, so 1 January
// 2025, 12:30:10.
TDateTime TZpZIPArchive::TItem::GetLastModDateTime() const
{
    const uint32_t v = CFH.LastModDateTime;
    const QDate date(int(1980 + (v >> 25)), int((v >> 21) & 0x0F), int((v >> 16) & 0x1F));
    const int hour = int((v >> 11) & 0x1F);
    const int minute = int((v >> 5) & 0x3F);
    const int second = int(v & 0x1F) * 2;
    // A field of all zeros has month 0 and day 0 and so throws instead of giving a default date.
    // Second values of 30 and 31 would mean 60 and 62 and are refused too.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        Fail(QStringLiteral("Invalid data!"));
    // Whole days since 30 December 1899 plus the fraction of the day; 12:30:10 adds 45010 / 86400.
    return double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

// Which selects the time: 0 modification, 1 last access, 2 creation. The result is 0 when the
// entry has no NTFS field or the field has no tag 1; a malformed field throws.
TDateTime TZpZIPArchive::TItem::NtfsTime(int Which) const
{
    const TExtraFieldInfo *info = FindExtra(ExtraNtfs);
    if (!info)
        return 0;
    // DataOffset and DataSize were checked against the extra field when the directory was read, so
    // only the inside of the block needs checking here.
    const auto *data = reinterpret_cast<const unsigned char *>(ExtraField.constData()) + info->DataOffset;
    const int size = info->Header.DataSize;
    if (size < 4)
        Fail(QStringLiteral("Invalid data!"));
    if (ReadLE<uint32_t>(data) != 0)
        Fail(QStringLiteral("Unimplemented Attribute!"));
    // The first four bytes are reserved; after them come attributes, each with a two-byte tag, a
    // two-byte size and its data.
    int pos = 4;
    while (pos < size) {
        if (size - pos < 4)
            Fail(QStringLiteral("Invalid data!"));
        const uint16_t tag = ReadLE<uint16_t>(data + pos);
        const uint16_t tagSize = ReadLE<uint16_t>(data + pos + 2);
        pos += 4;
        if (tagSize > size - pos)
            Fail(QStringLiteral("Invalid data!"));
        if (tag == 1) {
            if (tagSize != 24)
                Fail(QStringLiteral("Invalid data!"));
            // The 24 bytes are three eight-byte times, so Which = 1 reads bytes 8 to 15. The unit
            // is 100 nanoseconds, 864000000000 to a day.
            const uint64_t fileTime = ReadLE<uint64_t>(data + pos + 8 * Which);
            // Days since 1 January 1601, which is day -109205 of TDateTime.
            return double(fileTime) / 864000000000.0 - 109205.0;
        }
        pos += tagSize;
    }
    return 0;
}

TDateTime TZpZIPArchive::TItem::GetLastModificationTime() const
{
    return NtfsTime(0);
}

TDateTime TZpZIPArchive::TItem::GetLastAccessTime() const
{
    return NtfsTime(1);
}

TDateTime TZpZIPArchive::TItem::GetCreationTime() const
{
    return NtfsTime(2);
}

QString TZpZIPArchive::TItem::GetUnicodeName() const
{
    const TExtraFieldInfo *info = FindExtra(ExtraUnicodePath);
    if (!info || info->Header.DataSize < 5)
        return {};
    // The UTF-8 text follows a version byte and a four-byte CRC, hence the 5. A field of exactly
    // five bytes gives an empty name.
    return QString::fromUtf8(ExtraField.constData() + info->DataOffset + 5, info->Header.DataSize - 5);
}

// ---- sub-stream ---------------------------------------------------------------------------

TZpZIPArchive::TSubStream::TSubStream(TZpZIPArchive *ZIPArchive, int DiskIndex, qint64 DiskOffset, qint64 PartLength)
    : FZIPArchive(ZIPArchive), FOriginalDiskIndex(DiskIndex), FOriginalDiskOffset(DiskOffset), FDiskIndex(DiskIndex),
      FDiskOffset(DiskOffset), FPartLength(std::max<qint64>(PartLength, 0))
{
    FLastDiskIndex = DiskIndex;
    FLastDiskOffset = DiskOffset;
    // An empty part has no last byte to probe, so its end is simply its start.
    if (FPartLength == 0) {
        ZIPArchive->Carry(FLastDiskIndex, FLastDiskOffset);
        return;
    }
    // The last byte must exist: the declared length is bounded by the archive itself.
    FLastDiskOffset += FPartLength - 1;
    ZIPArchive->Carry(FLastDiskIndex, FLastDiskOffset);
    unsigned char last;
    // ReadAcross moves the position past the byte it reads, which turns the last byte into an
    // exclusive end: start 100 and length 10 probe offset 109 and leave 110 as the end.
    int d = FLastDiskIndex;
    qint64 o = FLastDiskOffset;
    if (ZIPArchive->ReadAcross(d, o, &last, 1) != 1)
        Fail(QStringLiteral("Disk read error!"));
    FLastDiskIndex = d;
    FLastDiskOffset = o;
}

qint64 TZpZIPArchive::TSubStream::Read(void *Buffer, qint64 Count)
{
    if (Count <= 0 || FPos >= FPartLength)
        return 0;
    // Limited twice, by the bytes left and by the end position. The disk position is passed by
    // reference and moves on with the read; the result may be less than Count.
    const qint64 got = FZIPArchive->ReadAcross(FDiskIndex, FDiskOffset, Buffer, std::min(Count, FPartLength - FPos),
                                               FLastDiskIndex, FLastDiskOffset);
    FPos += got;
    return got;
}

qint64 TZpZIPArchive::TSubStream::Write(const void *, qint64)
{
    Fail(QStringLiteral("Internal Error!"));
}

qint64 TZpZIPArchive::TSubStream::Seek(qint64 Offset, TSeekOrigin Origin)
{
    // A target before the start becomes 0. One past the end is kept, and Read then returns 0.
    qint64 p = Origin == soBeginning ? Offset : Origin == soCurrent ? FPos + Offset : FPartLength + Offset;
    if (p < 0)
        p = 0;
    FPos = p;
    FDiskIndex = FOriginalDiskIndex;
    // Counted from the start of the first part and possibly beyond its end; ReadAcross carries it
    // into the right part at the next read.
    FDiskOffset = FOriginalDiskOffset + p;
    return p;
}

// ---- archive ------------------------------------------------------------------------------

QString TZpZIPArchive::PartFileName(const QString &FileName, int Index)
{
    // Replaces the suffix: "a.zip" gives "a.z01" for index 0 and "a.z10" for index 9. A name that
    // ends in a dot has an empty suffix and loses only the dot.
    const QFileInfo fi(FileName);
    const QString suffix = fi.suffix();
    QString base = FileName;
    if (!suffix.isEmpty() || FileName.endsWith(QLatin1Char('.')))
        base.chop(suffix.size() + 1);
    const int n = Index + 1;
    return base + (n <= 9 ? QStringLiteral(".z0%1").arg(n) : QStringLiteral(".z%1").arg(n));
}

TZpZIPArchive::TZpZIPArchive(const QString &FileName, bool ReadOnly) : FFileName(FileName)
{
    (void)ReadOnly; // nothing here writes the archive: it is opened for reading either way
    const QString suffix = QFileInfo(FileName).suffix();
    QString mainName;
    // Any part's name will do to open the archive: "a.z03" leads to "a.zip", which holds the end
    // record.
    static const QRegularExpression partSuffix(QStringLiteral("^[zZ][0-9]+$"));
    if (suffix.compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        mainName = FileName;
    else if (partSuffix.match(suffix).hasMatch())
        mainName = FileName.left(FileName.size() - suffix.size()) + QStringLiteral("zip");
    else
        Fail(QStringLiteral("Cannot find main file name!"));
    if (!QFileInfo(mainName).isFile())
        Fail(QStringLiteral("Cannot find main file!"));

    std::unique_ptr<THandleStream> main = std::make_unique<TFileStream>(mainName, fmOpenRead | fmShareDenyWrite);
    const qint64 mainSize = main->Size();
    // Must come before the parts are opened, since the end record tells how many there are.
    ReadEndRecord(*main, mainSize);

    // Disk numbers start at 0 and the main file is the last disk. With number 2 there are three
    // parts: z01, z02 and then the main file.
    const int parts = FECD.NumberOfThisDisk + 1;
    for (int i = 0; i < parts - 1; ++i) {
        const QString partName = PartFileName(FileName, i);
        if (!QFileInfo(partName).isFile())
            Fail(QStringLiteral("Cannot find file '%1'!").arg(partName));
        FStreamArray.push_back(std::make_unique<TFileStream>(partName, fmOpenRead | fmShareDenyWrite));
        FPartSizes.push_back(FStreamArray.back()->Size());
    }
    // Added last so that the index in both arrays equals the disk number; ReadAcross and
    // GlobalOffset rely on that.
    FStreamArray.push_back(std::move(main));
    FPartSizes.push_back(mainSize);
}

TZpZIPArchive::TZpZIPArchive(int Handle)
{
    // Works on a duplicate, so the caller may close Handle at any time. Both descriptors share one
    // file position.
    const int own = Handle >= 0 ? ::fcntl(Handle, F_DUPFD_CLOEXEC, 0) : -1;
    if (own < 0)
        Fail(QStringLiteral("Cannot find main file!"));
    // Owned by the stream at once, so the duplicate is closed if reading the end record throws.
    auto main = std::make_unique<TOwnedHandleStream>(own);
    const qint64 mainSize = main->Size();
    ReadEndRecord(*main, mainSize);
    // Its other parts would have to be opened by name.
    if (FECD.NumberOfThisDisk != 0)
        Fail(QStringLiteral("Unimplemented!"));
    FStreamArray.push_back(std::move(main));
    FPartSizes.push_back(mainSize);
}

void TZpZIPArchive::ReadEndRecord(THandleStream &Main, qint64 MainSize)
{
    unsigned char ecd[TZIPEndOfCentralDirectory::RecordSize];
    if (MainSize < TZIPEndOfCentralDirectory::RecordSize ||
        Main.Seek(MainSize - TZIPEndOfCentralDirectory::RecordSize, soBeginning) < 0 ||
        Main.Read(ecd, sizeof ecd) != qint64(sizeof ecd))
        Fail(QStringLiteral("Cannot find central directory record!"));
    FECD.Parse(ecd);
    // Only an end record without a comment, right at the end of the file, is looked for.
    if (FECD.Signature != SignatureEndOfCentralDirectory || FECD.ZIPFileCommentLength != 0)
        Fail(QStringLiteral("Cannot find central directory record!"));
}

TZpZIPArchive::~TZpZIPArchive() = default;

// Turns an offset beyond a part's end into one in a later part: with sizes 100 and 50, (0, 120)
// becomes (1, 20). An offset equal to the size moves to the next part's start; past the last part,
// Disk equals the number of parts.
void TZpZIPArchive::Carry(int &Disk, qint64 &Offset) const
{
    while (Disk < int(FPartSizes.size()) && Offset >= FPartSizes[size_t(Disk)]) {
        Offset -= FPartSizes[size_t(Disk)];
        ++Disk;
    }
}

// Returns the number of bytes read, which falls short at the end of the archive, at the given end
// or on a read error. Disk and Offset are left behind the last byte read. A negative EndDisk means
// no end limit.
qint64 TZpZIPArchive::ReadAcross(int &Disk, qint64 &Offset, void *Buffer, qint64 Count, int EndDisk, qint64 EndOffset)
{
    auto *p = static_cast<char *>(Buffer);
    qint64 done = 0;
    while (done < Count) {
        Carry(Disk, Offset);
        if (Disk < 0 || Disk >= int(FPartSizes.size()) || Offset < 0)
            break;
        // Carry may already have moved the position to the next disk when the end lies exactly on
        // a part boundary, so a later disk counts as the end too.
        if (EndDisk >= 0 && (Disk > EndDisk || (Disk == EndDisk && Offset >= EndOffset)))
            break;
        qint64 avail = FPartSizes[size_t(Disk)] - Offset;
        if (Disk == EndDisk)
            avail = std::min(avail, EndOffset - Offset);
        const qint64 want = std::min(avail, Count - done);
        THandleStream &s = *FStreamArray[size_t(Disk)];
        // The part streams are shared by the directory reader and all sub-streams, so their
        // positions cannot be relied on between reads.
        if (s.Seek(Offset, soBeginning) != Offset)
            break;
        const qint64 got = s.Read(p + done, want);
        if (got <= 0)
            break;
        done += got;
        Offset += got;
    }
    return done;
}

void TZpZIPArchive::ReadExact(int &Disk, qint64 &Offset, void *Buffer, qint64 Count)
{
    // A count of 0 succeeds at any position, which the empty names and extra fields of the
    // directory need.
    if (ReadAcross(Disk, Offset, Buffer, Count) != Count)
        Fail(QStringLiteral("Disk read error!"));
}

void TZpZIPArchive::ReadCentralDirectory()
{
    FItems.clear();
    const int count = FECD.TotalNumberOfEntriesInTheCentralDirectory;
    // Each entry takes at least a header: a forged count cannot reserve more than the archive holds.
    qint64 total = 0;
    for (qint64 s : FPartSizes)
        total += s;
    FItems.reserve(size_t(std::min<qint64>(count, total / TZIPCentralFileHeader::RecordSize + 1)));
    int disk = FECD.NumberOfTheDiskWithTheStartOfTheCentralDirectory;
    qint64 offset = FECD.OffsetOfStartOfCentralDirectoryWithRespectToTheStartingDiskNumber;
    try {
        for (int i = 0; i < count; ++i) {
            unsigned char raw[TZIPCentralFileHeader::RecordSize];
            // Each read moves disk and offset on, so the name, extra field, comment and next
            // header follow without any arithmetic here.
            ReadExact(disk, offset, raw, sizeof raw);
            TItem item;
            item.CFH.Parse(raw);
            if (item.CFH.Signature != SignatureCentralFileHeader)
                Fail(QStringLiteral("File corrupted!"));
            item.FileName.resize(item.CFH.FileNameLength);
            ReadExact(disk, offset, item.FileName.data(), item.FileName.size());
            item.ExtraField.resize(item.CFH.ExtraFieldLength);
            ReadExact(disk, offset, item.ExtraField.data(), item.ExtraField.size());
            item.FileComment.resize(item.CFH.FileCommentLength);
            ReadExact(disk, offset, item.FileComment.data(), item.FileComment.size());

            const auto *extra = reinterpret_cast<const unsigned char *>(item.ExtraField.constData());
            int pos = 0;
            const int size = int(item.ExtraField.size());
            while (pos < size) {
                if (size - pos < 4)
                    Fail(QStringLiteral("Corrupted data!"));
                TExtraFieldInfo info;
                info.Header.HeaderID = ReadLE<uint16_t>(extra + pos);
                info.Header.DataSize = ReadLE<uint16_t>(extra + pos + 2);
                info.DataOffset = pos + 4;
                // Keeps every recorded block inside ExtraField; NtfsTime and GetUnicodeName read
                // from it by offset and depend on this.
                if (info.Header.DataSize > size - pos - 4)
                    Fail(QStringLiteral("Corrupted data!"));
                switch (info.Header.HeaderID) {
                case ExtraNtfs:
                case ExtraExtendedTimestamp: // Unix time stamps and owners: nothing here uses them
                case ExtraUnixOwner:
                    break;
                case ExtraUnicodePath:
                    if (info.Header.DataSize < 5 || extra[info.DataOffset] != 1)
                        Fail(QStringLiteral("Unimplemented Attribute Version!"));
                    // The UTF-8 name replaces the one from the header, and the code page must
                    // change with it, because ItemFilePathName decodes the bytes by that number.
                    item.FileName = item.ExtraField.mid(info.DataOffset + 5, info.Header.DataSize - 5);
                    item.FileNameCodePage = 65001;
                    break;
                default:
                    Fail(QStringLiteral("Unimplemented!"));
                }
                item.ExtraFieldInfo.append(info);
                // A block at 0 with 9 data bytes has its data at 4, and the next block starts at
                // 13.
                pos = info.DataOffset + info.Header.DataSize;
            }
            const uint8_t host = item.CFH.VersionMadeBy.AttributeCompatibility;
            if (host != HostMsDos && host != HostUnix)
                Fail(QStringLiteral("Unimplemented!"));
            if (item.CFH.FileCommentLength != 0)
                Fail(QStringLiteral("Unverified implementation!"));
            FItems.push_back(std::move(item));
        }
        // Runs once all entries are known, as each one is measured against its neighbour in the
        // file.
        CheckLayout();
    } catch (...) {
        // Nothing half-read stays: the next access reads the directory again.
        FItems.clear();
        FItemEnd.clear();
        throw;
    }
}

// Makes positions in different parts comparable as one number: with sizes 100 and 50, (1, 20)
// becomes 120.
qint64 TZpZIPArchive::GlobalOffset(int Disk, qint64 Offset) const
{
    qint64 Before = 0;
    for (int i = 0; i < Disk && i < int(FPartSizes.size()); ++i)
        Before += FPartSizes[size_t(i)];
    return Before + Offset;
}

// Every entry's local header and data must lie before the next entry and before the directory:
// entries that share or overlap their bytes would let a small archive stand for a large one.
void TZpZIPArchive::CheckLayout()
{
    const qint64 central = GlobalOffset(FECD.NumberOfTheDiskWithTheStartOfTheCentralDirectory,
                                        FECD.OffsetOfStartOfCentralDirectoryWithRespectToTheStartingDiskNumber);
    std::vector<std::pair<qint64, size_t>> starts;
    starts.reserve(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i)
        starts.emplace_back(GlobalOffset(FItems[i].CFH.DiskNumberStart, FItems[i].CFH.RelativeOffsetOfLocalHeader), i);
    // The directory need not list entries in file order, so they are sorted by start; the index
    // kept with each start leads back to the item.
    std::sort(starts.begin(), starts.end());
    FItemEnd.assign(FItems.size(), central);
    for (size_t k = 0; k < starts.size(); ++k) {
        // An entry at 0 with 100 compressed bytes needs 130 with its 30-byte header, so the next
        // may start at 130 but not at 129. Two entries with the same start fail here as well.
        const auto [start, i] = starts[k];
        const qint64 limit = k + 1 < starts.size() ? starts[k + 1].first : central;
        // The least an entry takes: its local header and its compressed data.
        if (start + TZIPLocalFileHeader::RecordSize + qint64(FItems[i].CFH.CompressedSize) > limit)
            Fail(QStringLiteral("Overlapping entries!"));
        // Stored by item index, not by sorted place. SaveItemToStream tests against it again once
        // the local name and extra lengths are known.
        FItemEnd[i] = limit;
    }
}

void TZpZIPArchive::EnsureItems()
{
    // An empty list with a nonzero count means the directory has not been read yet, or that
    // reading it failed; in both cases it is read now.
    if (FItems.empty() && FECD.TotalNumberOfEntriesInTheCentralDirectory != 0)
        ReadCentralDirectory();
}

void TZpZIPArchive::CheckIndex(int Index)
{
    EnsureItems();
    if (Index < 0 || Index >= int(FItems.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

int TZpZIPArchive::ItemsCount()
{
    // Read first, so that a damaged directory throws here instead of yielding a count whose items
    // cannot be reached.
    EnsureItems();
    return FECD.TotalNumberOfEntriesInTheCentralDirectory;
}

QString TZpZIPArchive::ItemFilePathName(int Index)
{
    CheckIndex(Index);
    const TItem &item = FItems[size_t(Index)];
    return DecodeName(item.FileName, item.FileNameCodePage);
}

void TZpZIPArchive::SetItemFilePathName(int Index, const QString &Value)
{
    // This call also checks the index and loads the items, so the access below needs no check of
    // its own.
    if (ItemFilePathName(Index) == Value)
        return;
    TItem &item = FItems[size_t(Index)];
    // The bytes and their code page are set together, as decoding depends on the pair. Only the
    // entry in memory changes.
    item.FileName = ToAnsi(Value);
    item.FileNameCodePage = GetACP();
    FChanged = true;
}

const TZpZIPArchive::TItem &TZpZIPArchive::Items(int Index)
{
    CheckIndex(Index);
    return FItems[size_t(Index)];
}

void TZpZIPArchive::SetComment(const QByteArray &Value)
{
    if (Value == FComment)
        return;
    FComment = Value;
    FChanged = true;
}

// Throws on any mismatch, and by then part of the data may already be in Stream, so the caller
// must discard the output after an exception. The declared size is tested against the unpack limit
// before decoding; a negative limit switches that test off.
void TZpZIPArchive::SaveItemToStream(int Index, TStream *Stream)
{
    CheckIndex(Index);
    const TItem &item = FItems[size_t(Index)];
    int disk = item.CFH.DiskNumberStart;
    qint64 offset = item.CFH.RelativeOffsetOfLocalHeader;
    unsigned char raw[TZIPLocalFileHeader::RecordSize];
    ReadExact(disk, offset, raw, sizeof raw);
    TZIPLocalFileHeader local;
    local.Parse(raw);
    if (local.Signature != SignatureLocalFileHeader)
        Fail(QStringLiteral("File corrupted!"));
    // The directory's sizes are what the archive is judged by: the local header must say the same.
    if (local.CompressionMethod != item.CFH.CompressionMethod || local.CompressedSize != item.CFH.CompressedSize ||
        local.UnCompressedSize != item.CFH.UnCompressedSize || local.CRC32 != item.CFH.CRC32)
        Fail(QStringLiteral("Local header does not match the central directory!"));
    // Uses the local header's own lengths, which may differ from the directory's. The offset may
    // now lie past the end of this part; the sub-stream carries it on.
    offset += local.FileNameLength + local.ExtraFieldLength;
    if (GlobalOffset(disk, offset) + qint64(local.CompressedSize) > FItemEnd[size_t(Index)])
        Fail(QStringLiteral("Overlapping entries!"));
    // What all extractions of this archive write counts against its limit.
    if (FUnpackLimit >= 0 && qint64(local.UnCompressedSize) > FUnpackLimit - FUnpacked)
        Fail(QStringLiteral("Unpack limit exceeded!"));

    // Bits 1, 2 (compression options) and 4 are all this reader knows of the flags.
    if (local.Flag & ~0x0016)
        Fail(QStringLiteral("Unimplemented!"));
    std::unique_ptr<TZpCompression> method;
    switch (local.CompressionMethod) {
    case 0:
        method = std::make_unique<TZpCompressionNone>();
        break;
    case 8:
        // Bit 4 passes the general flag test above but is refused for Deflate, so only a stored
        // entry may have it set.
        if (local.Flag & 0x0010)
            Fail(QStringLiteral("Unimplemeted compression method flag!"));
        method = std::make_unique<TZpCompressionDeflate>();
        break;
    case 9:
        Fail(QStringLiteral("No fully implemented compression method!"));
    default:
        Fail(QStringLiteral("Unimplemeted compression method!"));
    }

    // Ends the input after the compressed size, so the decompressor cannot read into the next
    // entry; it throws at once if the last byte is not there.
    TSubStream source(this, disk, offset, local.CompressedSize);
    TCheckedStream checked(Stream, local.UnCompressedSize);
    try {
        method->Expand(&source, &checked);
    } catch (...) {
        // Failed attempts use up the unpack limit too, by what they had written.
        FUnpacked += checked.Count();
        throw;
    }
    FUnpacked += checked.Count();
    // Too many bytes have already been stopped in TCheckedStream; this catches data that ends too
    // early.
    if (checked.Count() != qint64(local.UnCompressedSize))
        Fail(QStringLiteral("Size mismatch!"));
    if (checked.Crc() != local.CRC32)
        Fail(QStringLiteral("CRC error!"));
}

void TZpZIPArchive::SaveItemToDisk(int Index, const QString &DestinationDirectory)
{
    CheckIndex(Index);
    const QString name = ItemFilePathName(Index);
    const TItem &item = FItems[size_t(Index)];

    // The name must stay below the folder: no root, no drive, no "..", no empty path.
    QString path = name;
    // Done before every check, so that names with backslashes are split and judged in the same
    // way.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Taken before the split, which drops empty segments and with them the closing slash that
    // marks a folder.
    const bool isFolder = path.endsWith(QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool unsafe = path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch() || segments.isEmpty() ||
                  path.contains(QChar(0));
    QStringList clean;
    // Single dots are dropped and ".." is refused even where it would stay inside: "a//./b.txt"
    // becomes "a/b.txt", while "a/../b.txt" fails.
    for (const QString &s : segments) {
        if (s == QLatin1String(".."))
            unsafe = true;
        else if (s != QLatin1String("."))
            clean.append(s);
    }
    // The second test catches names made only of dots and slashes, such as "./", which leave
    // nothing to create.
    if (unsafe || clean.isEmpty())
        Fail(QStringLiteral("Unsafe file name '%1'!").arg(name));
    // A Unix symbolic link would point anywhere; it is not extracted.
    if (item.CFH.VersionMadeBy.AttributeCompatibility == HostUnix &&
        ((item.CFH.ExternalFileAttributes >> 16) & S_IFMT) == S_IFLNK)
        Fail(QStringLiteral("Unimplemented!"));

    QDir root(DestinationDirectory);
    if (!root.mkpath(QStringLiteral(".")))
        Fail(QStringLiteral("Cannot create folder \"%1\"!").arg(DestinationDirectory));
    // Taken after the folder has been created, because canonicalFilePath returns an empty string
    // for a path that does not exist.
    const QString rootPath = QFileInfo(root.absolutePath()).canonicalFilePath();
    const QString relative = clean.join(QLatin1Char('/'));
    if (isFolder) {
        if (!root.mkpath(relative))
            Fail(QStringLiteral("Cannot create folder \"%1\"!").arg(root.filePath(relative)));
        // The canonical path has its symbolic links resolved, so the comparison sees where the
        // folder really lies.
        if (!IsInside(QFileInfo(root.filePath(relative)).canonicalFilePath(), rootPath))
            Fail(QStringLiteral("Unsafe file name '%1'!").arg(name));
        return;
    }
    // All segments but the last; a name without folders gives ".", the destination itself.
    const QString folder = clean.size() > 1 ? QStringList(clean.mid(0, clean.size() - 1)).join(QLatin1Char('/'))
                                            : QStringLiteral(".");
    if (!root.mkpath(folder))
        Fail(QStringLiteral("Cannot create folder \"%1\"!").arg(root.filePath(folder)));
    // A folder on the way that is a link to elsewhere is not followed.
    const QString folderPath = QFileInfo(root.filePath(folder)).canonicalFilePath();
    if (!IsInside(folderPath, rootPath))
        Fail(QStringLiteral("Unsafe file name '%1'!").arg(name));

    // Created in the resolved folder that was just checked, not through the path as the entry
    // spelled it.
    TTemporaryFile temp(folderPath, folderPath + QLatin1Char('/') + clean.last());
    THandleStream out(temp.Handle());
    // If this throws, the temporary file is removed and a file already standing under the entry's
    // name stays as it was. Only Commit replaces it.
    SaveItemToStream(Index, &out);
    temp.Commit();
}

void TZpZIPArchive::SaveAllItemsToDisk(const QString &DestinationDirectory, const TZpZIPProgressEvent &ProgressEventProc)
{
    // With no entries the loop does not run, so nothing is divided by zero, and the closing call
    // still reports 100.
    const int count = ItemsCount();
    bool terminate = false;
    for (int i = 0; i < count; ++i) {
        if (ProgressEventProc) {
            // Called before each entry with the share of entries already done: four entries report
            // 0, 25, 50 and 75.
            ProgressEventProc(i * 100 / count, ItemFilePathName(i), terminate);
            // Stopping leaves the files extracted so far in place and skips the closing call with
            // 100.
            if (terminate)
                return;
        }
        SaveItemToDisk(i, DestinationDirectory);
    }
    if (ProgressEventProc)
        ProgressEventProc(100, QString(), terminate);
}
