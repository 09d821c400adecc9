/*
 * Packs typed values into one binary message and reads them back. A message is a little-endian
 * fixed header, a table of 8-byte type and size entries, then the item bytes end to end; item
 * offsets aren't sent, so the reader adds up the sizes. The packer collects items first and puts
 * header and table in front only when it assembles, which it does once until it is cleared. The
 * reader checks the whole layout at setup and then answers from stored offsets. Origin and login
 * items are found by counting from the end, so the builders must write them last, in fixed order.
 */
#include "package/messaging/RudeIOMessage.h"

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstring>
#include <limits>

namespace {

[[noreturn]] void HeaderError(const char *What)
{
    throw Exception(QStringLiteral("[Update Header Info] ") + QLatin1String(What));
}

// Each UTF-16 unit becomes two bytes, low byte first, so "A" gives 41 00 in hex. A character
// outside the basic plane is a surrogate pair and takes four bytes.
QByteArray WideToBytes(const QString &S)
{
    QByteArray b(S.size() * 2, Qt::Uninitialized);
    char *p = b.data();
    for (qsizetype i = 0; i < S.size(); ++i)
        WriteLE<std::uint16_t>(p + 2 * i, S.at(i).unicode());
    return b;
}

// Size counts bytes. An odd last byte is dropped: 5 bytes give 2 units.
QString BytesToWide(const char *P, qint64 Size)
{
    const qint64 n = Size / 2;
    QString s(n, Qt::Uninitialized);
    QChar *d = s.data();
    for (qint64 i = 0; i < n; ++i)
        d[i] = QChar(ReadLE<std::uint16_t>(P + 2 * i));
    return s;
}

} // namespace

// ---- packer ----

TRudeMessagePacker::TRudeMessagePacker() = default;
TRudeMessagePacker::~TRudeMessagePacker() = default;

// Only accounts for an item: it adds the table entry and raises the totals but stores no bytes.
// The caller must put exactly ASize bytes into the stream or into FParts, or the table no longer
// matches the data.
void TRudeMessagePacker::DefineData(TAMPType AType, std::int32_t ASize)
{
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
    FPackList.push_back({AType, ASize});
    ++FCount;
    FSize += ASize;
    FCurrentOffset += ASize;
}

void TRudeMessagePacker::WriteBytes(TAMPType AType, const void *Buf, qint64 Size)
{
    // The limit is tested by subtraction, so the sum itself can't overflow: with FSize at
    // 2147483640 there is room for 7 more bytes, and 8 are refused. Testing before DefineData
    // leaves the packer unchanged when it throws.
    if (Size > std::numeric_limits<std::int32_t>::max() - FSize)
        throw Exception(QStringLiteral("Internal corruption of message packer data! Check the packer code!"));
    DefineData(AType, static_cast<std::int32_t>(Size));
    if (Size > 0)
        FStream->WriteBuffer(Buf, Size);
}

void TRudeMessagePacker::Write(std::uint8_t Value)
{
    WriteBytes(atByte, &Value, 1);
}

void TRudeMessagePacker::Write(std::int32_t Value)
{
    unsigned char b[4];
    WriteLE<std::int32_t>(b, Value);
    WriteBytes(atInteger, b, 4);
}

void TRudeMessagePacker::Write(double Value)
{
    unsigned char b[8];
    WriteLE<double>(b, Value);
    WriteBytes(atDouble, b, 8);
}

void TRudeMessagePacker::Write(bool Value)
{
    const std::uint8_t b = Value ? 1 : 0;
    WriteBytes(atBoolean, &b, 1);
}

void TRudeMessagePacker::Write(const QByteArray &Value)
{
    // A PartFrom of 0 or less turns separate parts off, and every byte string then goes into the
    // stream.
    if (PartFrom <= 0 || Value.size() < PartFrom) {
        WriteBytes(atString, Value.constData(), Value.size());
        return;
    }
    if (Value.size() > std::numeric_limits<std::int32_t>::max() - FSize)
        throw Exception(QStringLiteral("Internal corruption of message packer data! Check the packer code!"));
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
    // The anchor is the number of item bytes in the stream ahead of this part, and it must be
    // taken before DefineData raises FSize. Items of 10, 1000, 6 and 2000 bytes, with the two
    // large ones held apart, give the anchors 10 and 16. QByteArray shares its data, so keeping
    // Value here copies no bytes.
    FParts.emplace_back(FSize - FPartBytes, Value);
    FPartBytes += Value.size();
    DefineData(atString, std::int32_t(Value.size()));
}

void TRudeMessagePacker::WriteParts(const std::vector<QByteArray> &Parts)
{
    qint64 size = 0;
    for (const QByteArray &p : Parts)
        size += p.size();
    if (size > std::numeric_limits<std::int32_t>::max() - FSize)
        throw Exception(QStringLiteral("Internal corruption of message packer data! Check the packer code!"));
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
    // FSize stays as it is until DefineData runs at the end, so the stream position is tracked
    // here. With 10 bytes held, PartFrom 500 and pieces of 5, 1000 and 3 bytes, the large piece is
    // anchored at 15, held ends at 18, and the table gets one item of 1008 bytes.
    qint64 held = FSize - FPartBytes; // item bytes in the stream before the next part
    for (const QByteArray &p : Parts) {
        if (PartFrom > 0 && p.size() >= PartFrom) {
            FParts.emplace_back(held, p);
            FPartBytes += p.size();
        } else {
            if (!p.isEmpty())
                FStream->WriteBuffer(p.constData(), p.size());
            held += p.size();
        }
    }
    DefineData(atString, std::int32_t(size));
}

void TRudeMessagePacker::Write(const char *Value)
{
    // The text ends at its first zero byte, and null becomes an empty item. Data with zeros inside
    // has to go through the QByteArray overload.
    WriteBytes(atString, Value, Value ? qint64(std::strlen(Value)) : 0);
}

void TRudeMessagePacker::Write(const QString &Value)
{
    const QByteArray b = WideToBytes(Value);
    WriteBytes(atWideString, b.constData(), b.size());
}

void TRudeMessagePacker::Write(const char16_t *Value)
{
    const QByteArray b = WideToBytes(Value ? QString::fromUtf16(Value) : QString());
    WriteBytes(atWideChar, b.constData(), b.size());
}

void TRudeMessagePacker::Write(TMemoryStream *Value)
{
    // A null stream still takes its place as an item of size 0, so the numbers of the items after
    // it don't shift.
    if (!Value) {
        WriteBytes(atStream, nullptr, 0);
        return;
    }
    WriteBytes(atStream, Value->Memory(), Value->Size());
}

void TRudeMessagePacker::Write(const TRudeArgs &Args)
{
    // Arguments are written in order, one item for each kind handled below. A new kind needs its
    // own case: without one it would write nothing, and the items behind it would move down by
    // one.
    for (const TRudeArg &a : Args) {
        switch (a.Kind()) {
        case TRudeArg::vtInteger:
            Write(a.AsInteger());
            break;
        case TRudeArg::vtBoolean:
            Write(a.AsBoolean());
            break;
        case TRudeArg::vtExtended:
            Write(a.AsDouble());
            break;
        case TRudeArg::vtAnsiString:
            Write(a.AsBytes());
            break;
        case TRudeArg::vtPWideChar: {
            const QByteArray b = WideToBytes(a.AsText());
            WriteBytes(atWideChar, b.constData(), b.size());
            break;
        }
        case TRudeArg::vtUnicodeString:
            // Only dpMode1 sends text as UTF-16; otherwise it goes out as an ANSI byte string. The
            // type in the table tells the two apart, and ReadString and ReadWideString convert
            // from either.
            if (DataProtocol == dpMode1)
                Write(a.AsText());
            else
                Write(ToAnsi(a.AsText()));
            break;
        }
    }
}

std::int32_t TRudeMessagePacker::GetFlagsAsInteger() const
{
    // Only the six low flag bits travel in a message: 0x45 would be sent as 0x05.
    return static_cast<std::int32_t>(Flags.ToInt() & 0x3F);
}

void TRudeMessagePacker::SetFlagsAsInteger(std::int32_t Value)
{
    Flags = TAMPInfo::FromInt(std::uint32_t(Value) & 0x3F);
}

void TRudeMessagePacker::AssembleForTransport()
{
    // A header size above 0 marks the message as assembled. Clear resets it, so a packer can be
    // used again only after that.
    if (FHeaderSize > 0)
        throw Exception(QStringLiteral("Assemble has already been called!"));
    if (qsizetype(FCount) != qsizetype(FPackList.size()))
        throw Exception(QStringLiteral("Internal corruption of message packer data! Check the packer code!"));
    // Two items need the fixed part plus 16 bytes of table. The sum is 64-bit, so the limit test
    // below sees the true total.
    const qint64 headerSize = RudeMessageHeaderSize + 8 * qint64(FCount);
    const qint64 size = FSize + headerSize;
    if (size > std::numeric_limits<std::int32_t>::max())
        throw Exception(QStringLiteral("Internal corruption of message packer data! Check the packer code!"));
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
    // The items kept apart are not in the stream.
    const qint64 held = FSize - FPartBytes;
    const qint64 streamSize = held + headerSize;

    // The stream has to grow before the items are moved up, and its memory pointer is fetched
    // after that because growing can relocate the buffer.
    if (streamSize > FStream->Size())
        FStream->SetSize(streamSize);
    char *p = static_cast<char *>(FStream->Memory());
    // Nothing moves when Reserve was given the right item count. If it was told 3 items and got 2,
    // the bytes lie 8 too far back and are pulled forward. Source and target may overlap, hence
    // memmove.
    if (FItemsAt != headerSize)
        std::memmove(p + headerSize, p + FItemsAt, std::size_t(held));
    FStream->SetSize(streamSize);
    FItemsAt = headerSize;
    // This total counts the parts held outside the stream too, so it is the length of the joined
    // message and not of the stream.
    WriteLE<std::int32_t>(p + 0, std::int32_t(size));
    WriteLE<std::int32_t>(p + 4, std::int32_t(headerSize));
    WriteLE<std::int32_t>(p + 8, GetFlagsAsInteger());
    WriteLE<std::int32_t>(p + 12, FToken);
    WriteLE<std::int32_t>(p + 16, FCount);
    WriteLE<std::int32_t>(p + 20, Signature);
    char *t = p + RudeMessageHeaderSize;
    for (const TPackRec &r : FPackList) {
        WriteLE<std::int32_t>(t, r.AType);
        WriteLE<std::int32_t>(t + 4, r.ASize);
        t += 8;
    }
    FHeaderSize = std::int32_t(headerSize);
    FStream->SetPosition(streamSize);
}

namespace {

QByteArray Joined(const std::vector<QByteArray> &Parts)
{
    qsizetype size = 0;
    for (const QByteArray &p : Parts)
        size += p.size();
    QByteArray all;
    all.reserve(size);
    for (const QByteArray &p : Parts)
        all.append(p);
    return all;
}

} // namespace

QByteArray TRudeMessagePacker::PackAndPlay()
{
    // Unlike the Take methods this leaves the packer assembled, so a second call throws until
    // Clear is called.
    AssembleForTransport();
    if (!FParts.empty())
        return Joined(AssembledParts());
    return QByteArray(static_cast<const char *>(FStream->Memory()), FStream->Size());
}

void TRudeMessagePacker::Reserve(std::int32_t Items, qint64 Bytes)
{
    // The reservation is only a help for speed and is quietly skipped once an item exists or a
    // number is negative. AssembleForTransport puts a wrong item count right.
    if (FCount > 0 || FHeaderSize > 0 || Items < 0 || Bytes < 0)
        return;
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
    const qint64 headerSize = RudeMessageHeaderSize + 8 * qint64(Items);
    FStream->SetCapacity(headerSize + Bytes);
    // The room for header and table is left at the front, so items are written straight to where
    // they will stay.
    FStream->SetSize(headerSize);
    FStream->SetPosition(headerSize);
    FItemsAt = headerSize;
}

// Cuts the stream at the anchors and puts the separate parts between the slices; it needs
// FHeaderSize, so AssembleForTransport must have run. With a header of 40, anchors 10 and 16 and a
// stream of 60 bytes, the slices are 0-50, 50-56 and 56-60. Two parts side by side have an empty
// slice between them.
std::vector<QByteArray> TRudeMessagePacker::AssembledParts() const
{
    std::vector<QByteArray> parts;
    const char *p = static_cast<const char *>(FStream->Memory());
    qint64 from = 0;
    for (const auto &[at, bytes] : FParts) {
        const qint64 to = FHeaderSize + at;
        parts.emplace_back(p + from, qsizetype(to - from));
        parts.push_back(bytes);
        from = to;
    }
    if (FStream->Size() > from)
        parts.emplace_back(p + from, qsizetype(FStream->Size() - from));
    return parts;
}

std::vector<QByteArray> TRudeMessagePacker::TakeParts()
{
    AssembleForTransport();
    std::vector<QByteArray> parts;
    if (FParts.empty())
        parts.push_back(FStream->TakeBytes());
    else
        parts = AssembledParts();
    // Clearing comes last, because the slices are copied from the stream's memory. It also resets
    // token, flags and signature, but leaves DataProtocol and PartFrom as they were.
    Clear();
    return parts;
}

QByteArray TRudeMessagePacker::TakeMessage()
{
    // TakeParts assembles by itself, so this branch must come before the call below; assembling
    // twice throws.
    if (!FParts.empty())
        return Joined(TakeParts());
    AssembleForTransport();
    QByteArray msg = FStream->TakeBytes();
    Clear();
    return msg;
}

const char *TRudeMessagePacker::Data() const
{
    return FStream ? static_cast<const char *>(FStream->Memory()) : nullptr;
}

void TRudeMessagePacker::Clear()
{
    if (FStream)
        FStream->Clear();
    FPackList.clear();
    FCount = 0;
    FSize = 0;
    FCurrentOffset = 0;
    FToken = 0;
    FHeaderSize = 0;
    FItemsAt = 0;
    FParts.clear();
    FPartBytes = 0;
    Flags = TAMPInfo();
    Signature = 0;
}

// ---- reader ----

TRudeMessageReader::TRudeMessageReader() = default;
TRudeMessageReader::~TRudeMessageReader() = default;

void TRudeMessageReader::ResetHeader()
{
    FItems.clear();
    FItemsOffset = 0;
    FTableOffset = 0;
    FMsgSize = 0;
    FMsgHeaderSize = 0;
    FHeaderSize = 0;
    FCount = 0;
    FToken = 0;
    Signature = 0;
    Flags = TAMPInfo();
}

void TRudeMessageReader::StringSetup(const QByteArray &S)
{
    // The reader keeps its own reference to the bytes, so the caller may let go of S. The message
    // must fill the array exactly, which is why its length is passed on as the expected size.
    FOwn = S;
    FMsg = FOwn.constData();
    FMsgLength = FOwn.size();
    ResetHeader();
    if (FMsgLength == 0)
        return;
    UpdateHeaderInfo(FMsgLength);
}

// The bytes are borrowed: P must stay valid and unchanged as long as items are read. The buffer
// may be longer than the message, so -1 switches off the exact size test, and the later test
// against FMsgLength still applies.
void TRudeMessageReader::Setup(const char *P, qint64 Length)
{
    FOwn.clear();
    FMsg = P;
    FMsgLength = P ? Length : 0;
    ResetHeader();
    if (!P || Length <= 0)
        return;
    UpdateHeaderInfo(-1);
}

void TRudeMessageReader::UpdateHeaderInfo(qint64 ExpectedSize)
{
    FItems.clear();
    // Nothing of a message shorter than its header can be read.
    if (FMsgLength < RudeMessageHeaderSize)
        HeaderError("Incorrect size");
    const char *p = FMsg;
    FMsgSize = ReadLE<std::int32_t>(p + 0);
    FMsgHeaderSize = ReadLE<std::int32_t>(p + 4);
    FHeaderSize = FMsgHeaderSize;
    SetFlagsAsInteger(ReadLE<std::int32_t>(p + 8));
    FToken = ReadLE<std::int32_t>(p + 12);
    FCount = ReadLE<std::int32_t>(p + 16);
    Signature = ReadLE<std::int32_t>(p + 20);

    if (ExpectedSize >= 0 && ExpectedSize != FMsgSize)
        HeaderError("Incorrect size");
    if (FMsgSize < FMsgHeaderSize || FMsgHeaderSize < 0)
        HeaderError("Incorrect headersize");
    if (FCount < 0 || FCount > RudeMaxMessageCount)
        HeaderError("Incorrect cnt");
    // The product is computed in 64 bits so that a large count can't wrap around and pass. A
    // header longer than its table needs is accepted.
    if (qint64(FMsgHeaderSize) < RudeMessageHeaderSize + 8 * qint64(FCount))
        HeaderError("Incorrect cnt (overflow)");
    // A borrowed buffer bounds the message as well; checked before the table is touched.
    if (FMsgSize > FMsgLength)
        HeaderError("Incorrect size");
    FItemsOffset = FMsgHeaderSize;
    FTableOffset = FMsgHeaderSize - 8 * qint64(FCount);

    // Every item must lie inside the item bytes; the offsets are worked out once here.
    const qint64 dataLen = qint64(FMsgSize) - FMsgHeaderSize;
    std::vector<TItem> items;
    items.reserve(std::size_t(FCount));
    const char *t = p + RudeMessageHeaderSize;
    qint64 offset = 0;
    for (std::int32_t i = 0; i < FCount; ++i, t += 8) {
        const auto type = static_cast<TAMPType>(ReadLE<std::uint8_t>(t));
        const std::int32_t size = ReadLE<std::int32_t>(t + 4);
        // offset never exceeds dataLen, so the subtraction can't go negative. With 10 data bytes,
        // sizes 4 and 6 get the offsets 0 and 4, and a third item of 1 byte is refused as nothing
        // is left.
        if (size < 0 || size > dataLen - offset)
            HeaderError("Incorrect datalen (overflow)");
        items.push_back({offset, size, type});
        offset += size;
    }
    // The list is set only after every entry has passed. If setup throws, FItems stays empty and
    // reading an item raises an exception.
    FItems = std::move(items);
}

const TRudeMessageReader::TItem &TRudeMessageReader::Item(int Index)
{
    if (Index < 0 || std::size_t(Index) >= FItems.size())
        throw Exception(QStringLiteral("RudeMessageReader Index=%1 out of range %2").arg(Index).arg(FCount));
    return FItems[std::size_t(Index)];
}

// Numeric reads need a minimum width, not a certain type: an item of 8 bytes can be read as an
// integer, which takes its first 4.
const TRudeMessageReader::TItem &TRudeMessageReader::ItemAtLeast(int Index, int Bytes)
{
    const TItem &it = Item(Index);
    if (it.Size < Bytes)
        throw Exception(QStringLiteral("RudeMessageReader Index=%1 holds %2 bytes, %3 needed")
                            .arg(Index)
                            .arg(it.Size)
                            .arg(Bytes));
    return it;
}

qint64 TRudeMessageReader::DataOffSet(int Index)
{
    return Item(Index).Offset;
}

const char *TRudeMessageReader::DataPointer(int Index)
{
    return FMsg + FItemsOffset + Item(Index).Offset;
}

std::int32_t TRudeMessageReader::DataChunkSize(int Index)
{
    return Item(Index).Size;
}

TAMPType TRudeMessageReader::DataType(int Index)
{
    return Item(Index).Type;
}

std::int32_t TRudeMessageReader::ReadInteger(int Index)
{
    const TItem &it = ItemAtLeast(Index, 4);
    return ReadLE<std::int32_t>(FMsg + FItemsOffset + it.Offset);
}

bool TRudeMessageReader::ReadBoolean(int Index)
{
    const TItem &it = ItemAtLeast(Index, 1);
    return FMsg[FItemsOffset + it.Offset] != 0;
}

QByteArray TRudeMessageReader::ReadString(int Index)
{
    const TItem &it = Item(Index);
    const char *p = FMsg + FItemsOffset + it.Offset;
    if (it.Type == atWideString)
        return ToAnsi(BytesToWide(p, it.Size));
    return QByteArray(p, it.Size);
}

QByteArray TRudeMessageReader::ReadStringInPlace(int Index)
{
    const TItem &it = Item(Index);
    if (it.Type == atWideString)
        return ReadString(Index);
    // The result points into the message without copying, so it must not outlive the buffer or the
    // reader's next setup. Wide text has to be converted and is therefore returned as a copy
    // above.
    return QByteArray::fromRawData(FMsg + FItemsOffset + it.Offset, it.Size);
}

QString TRudeMessageReader::ReadWideString(int Index)
{
    const TItem &it = Item(Index);
    const char *p = FMsg + FItemsOffset + it.Offset;
    if (it.Type == atWideString)
        return BytesToWide(p, it.Size);
    return FromAnsi(QByteArrayView(p, it.Size));
}

std::unique_ptr<TMemoryStream> TRudeMessageReader::ReadStream(int Index)
{
    auto s = std::make_unique<TMemoryStream>();
    Read(Index, s.get());
    // Writing leaves the position at the end; it is set back so the caller reads from the first
    // byte.
    s->SetPosition(0);
    return s;
}

void TRudeMessageReader::Read(int Index, double &Value)
{
    const TItem &it = ItemAtLeast(Index, 8);
    Value = ReadLE<double>(FMsg + FItemsOffset + it.Offset);
}

void TRudeMessageReader::Read(int Index, std::int32_t &Value)
{
    Value = ReadInteger(Index);
}

void TRudeMessageReader::Read(int Index, bool &Value)
{
    Value = ReadBoolean(Index);
}

void TRudeMessageReader::Read(int Index, QByteArray &Value)
{
    Value = ReadString(Index);
}

void TRudeMessageReader::Read(int Index, QString &Value)
{
    Value = ReadWideString(Index);
}

void TRudeMessageReader::Read(int Index, TStream *Value)
{
    const TItem &it = Item(Index);
    if (it.Size > 0)
        Value->WriteBuffer(FMsg + FItemsOffset + it.Offset, it.Size);
}

void TRudeMessageReader::Read(int Index, std::u16string &Value)
{
    // The type isn't looked at here: the bytes are taken as 16-bit units whatever the item is, and
    // an odd last byte is dropped.
    const TItem &it = Item(Index);
    const char *p = FMsg + FItemsOffset + it.Offset;
    Value.resize(std::size_t(it.Size / 2));
    for (std::size_t i = 0; i < Value.size(); ++i)
        Value[i] = char16_t(ReadLE<std::uint16_t>(p + 2 * i));
}

QByteArray TRudeMessageReader::UserName()
{
    // The login pair closes the message, name before password. If the flag is set but there is
    // just one item, the index becomes -1 and Item throws.
    return Flags.Contains(itAuthenticationInfo) ? ReadString(FCount - 2) : QByteArray();
}

QByteArray TRudeMessageReader::Password()
{
    return Flags.Contains(itAuthenticationInfo) ? ReadString(FCount - 1) : QByteArray();
}

std::int32_t TRudeMessageReader::ComponentOrigin()
{
    if (!Flags.Contains(itContainsDataSetOrigin))
        return 0;
    // The origin stands right before the login pair if there is one. Of 5 items with a login, the
    // origin is item 2, the name 3 and the password 4; without a login the origin is item 4.
    return ReadInteger(Flags.Contains(itAuthenticationInfo) ? FCount - 3 : FCount - 1);
}

// ---- message builders ----

QByteArray ClientMessageToString(std::int32_t Token, std::int32_t Signature, std::int32_t Origin,
                                 const TRudeArgs &Items, TAMPInfo Info, const QByteArray &UserName,
                                 const QByteArray &Password, TAMPProtocol DataProtocol,
                                 std::int32_t KerberosMaxToken)
{
    TRudeMessagePacker packer;
    packer.DataProtocol = DataProtocol;
    packer.Flags = Info;
    packer.SetToken(Token);
    packer.Signature = Signature;
    // A result set's rows are most of a message: they are copied once, into their place.
    qint64 bytes = 64;
    for (const TRudeArg &a : Items)
        bytes += a.Kind() == TRudeArg::vtAnsiString ? a.AsBytes().size() : 16;
    const bool kerberos = Info.Contains(itAuthenticationInfo) && Info.Contains(itAuthenticationKerberos);
    // This must count the same optional items as are written below, or the bytes have to be moved
    // when assembling. Three items with Kerberos login and an origin make 3 + 1 + 1 + 2 = 7.
    const int count = int(Items.size()) + (kerberos ? 1 : 0) + (Origin > 0 ? 1 : 0) +
                      (Info.Contains(itAuthenticationInfo) ? 2 : 0);
    packer.Reserve(std::int32_t(count), bytes + UserName.size() + Password.size());
    packer.Write(Items);
    if (kerberos)
        packer.Write(KerberosMaxToken);
    if (Origin > 0) {
        packer.Write(Origin);
        // The flag goes in together with the item, because ComponentOrigin goes by the flag alone.
        // Setting it this late is in time, as flags are written when the message is assembled.
        packer.Flags.Include(itContainsDataSetOrigin);
    }
    if (Info.Contains(itAuthenticationInfo)) {
        packer.Write(UserName);
        packer.Write(Password);
    }
    return packer.TakeMessage();
}

QByteArray ServerMessageToString(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items,
                                 TAMPProtocol DataProtocol, std::int32_t /*KerberosMaxToken*/)
{
    // An origin of -1 and empty flags leave out all the optional items, so the message holds just
    // Items.
    return ClientMessageToString(Token, Signature, -1, Items, TAMPInfo(), QByteArray(), QByteArray(),
                                 DataProtocol, 0);
}

namespace {

// A packer of a server message whose large byte items become parts of their own.
void PrepareServerPartsPacker(TRudeMessagePacker &Packer, std::int32_t Token, std::int32_t Signature,
                              TAMPProtocol DataProtocol)
{
    Packer.DataProtocol = DataProtocol;
    Packer.SetToken(Token);
    Packer.Signature = Signature;
    Packer.PartFrom = RudeMessagePartFrom;
}

// The bytes the items take inside the message (a large byte item is a part of its own).
qint64 InlineBytesOf(const TRudeArgs &Items)
{
    qint64 Bytes = 0;
    // The 16 for other kinds is an estimate; a longer text only makes the stream grow.
    for (const TRudeArg &a : Items)
        Bytes += a.Kind() == TRudeArg::vtAnsiString && a.AsBytes().size() < RudeMessagePartFrom ? a.AsBytes().size() : 16;
    return Bytes;
}

} // namespace

std::vector<QByteArray> ServerMessageToParts(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items,
                                             TAMPProtocol DataProtocol)
{
    TRudeMessagePacker packer;
    PrepareServerPartsPacker(packer, Token, Signature, DataProtocol);
    packer.Reserve(std::int32_t(Items.size()), 64 + InlineBytesOf(Items));
    packer.Write(Items);
    return packer.TakeParts();
}

std::vector<QByteArray> ServerMessageToParts(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Before,
                                             const std::vector<QByteArray> &Bytes, const TRudeArgs &After,
                                             TAMPProtocol DataProtocol)
{
    TRudeMessagePacker packer;
    PrepareServerPartsPacker(packer, Token, Signature, DataProtocol);
    qint64 bytes = 64 + InlineBytesOf(Before) + InlineBytesOf(After);
    for (const QByteArray &p : Bytes)
        bytes += p.size() < RudeMessagePartFrom ? p.size() : 0;
    // However many arrays Bytes holds, WriteParts makes a single item of them, hence the 1.
    packer.Reserve(std::int32_t(Before.size() + 1 + After.size()), bytes);
    packer.Write(Before);
    packer.WriteParts(Bytes);
    packer.Write(After);
    return packer.TakeParts();
}

std::int32_t GetSignatureFromMessage(const QByteArray &Msg)
{
    // Nothing but the length is checked before the signature is read, so 0 can mean either a
    // message that is too short or a signature of 0.
    if (Msg.size() < RudeMessageHeaderSize)
        return 0;
    return ReadLE<std::int32_t>(Msg.constData() + 20);
}
