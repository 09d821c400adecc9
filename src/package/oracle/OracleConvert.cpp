/*
 * Turns Oracle's dates, timestamps and text into the system's date values, strings and Variants,
 * and the scalar forms back again. OracleToVariantData sits on top: it picks a reader by buffer
 * type and passes DATE bytes, timestamp descriptors or text to the converters above it. The two
 * UTF codecs work in two passes, first counting with a null target, then filling a result of
 * exactly that size. Utf8Decode and Utf8Encode fall back to the system code page on bad input and
 * record the outcome in the shared flags UTF8DecodeError and UTF8EncodeError, which hold only the
 * latest call's result. Timestamp conversions call the client through the OracleCI table, so a
 * client must be loaded first.
 */
#include "package/oracle/OracleConvert.h"

#include "package/oracle/OracleError.h"
#include "package/oracle/OracleSeams.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Streams.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Date and time put together as the system does for days before 30 December 1899.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time)
{
    // For a negative day number the time is subtracted, since the fraction counts away from zero:
    // day -1 at 06:00 is -1.25, where adding would give -0.75, which belongs to another day.
    return Date < 0 ? Date - Time : Date + Time;
}

} // namespace

// Buffer must have room for seven bytes. 15 March 2024 13:45:30 is written as 120, 124, 3, 15, 14,
// 46, 31.
void DateTimeToOracleDate(TDateTime Value, unsigned char *Buffer)
{
    uint16_t Y, M, D, H, N, S, Ms;
    DecodeDateTime(Value, Y, M, D, H, N, S, Ms);
    Buffer[0] = static_cast<unsigned char>(Y / 100 + 100);
    Buffer[1] = static_cast<unsigned char>(Y % 100 + 100);
    Buffer[2] = static_cast<unsigned char>(M);
    Buffer[3] = static_cast<unsigned char>(D);
    Buffer[4] = static_cast<unsigned char>(H + 1);
    Buffer[5] = static_cast<unsigned char>(N + 1);
    Buffer[6] = static_cast<unsigned char>(S + 1);
}

TDateTime OracleDateToDateTime(const unsigned char *Buffer)
{
    // Takes both +100 offsets off in one step: bytes 120 and 124 give 12000 + 124 - 10100 = 2024.
    // Years before Christ come out negative and take the fallback date below.
    const int Year = Buffer[0] * 100 + Buffer[1] - 10100;
    TDateTime Date = 0, Time = 0;
    if (Year <= 0 || !TryEncodeDate(Year, Buffer[2], Buffer[3], Date))
        Date = -693594;
    // Checked apart from the date, so a refused date still keeps a valid time and a refused time
    // still keeps its date. A zero byte becomes -1 here, not midnight, which is stored as 1.
    if (!TryEncodeTime(Buffer[4] - 1, Buffer[5] - 1, Buffer[6] - 1, 0, Time))
        Time = 0;
    return ComposeDateTime(Date, Time);
}

// Unlike the 7-byte DATE, this record holds plain values with no offsets; milliseconds are dropped
// here too.
void DateTimeToROCIDate(TDateTime Value, ROCIDate &Date)
{
    uint16_t Y, M, D, H, N, S, Ms;
    DecodeDateTime(Value, Y, M, D, H, N, S, Ms);
    Date.Year = int16_t(Y);
    Date.Month = uint8_t(M);
    Date.Day = uint8_t(D);
    Date.Hour = uint8_t(H);
    Date.Min = uint8_t(N);
    Date.Sec = uint8_t(S);
}

TDateTime ROCIDateToDateTime(const ROCIDate &Date)
{
    return ComposeDateTime(EncodeDate(Date.Year, Date.Month, Date.Day), EncodeTime(Date.Hour, Date.Min, Date.Sec, 0));
}

sword TimestampToDateTime(IOracleSession *Session, void *ErrorHandle, void *Descriptor, TDateTime &Value)
{
    void *Env = Session ? Session->EnvHandle() : nullptr;
    sb2 Year = 0;
    ub1 Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    ub4 FSec = 0;
    auto *DT = static_cast<OCIDateTime *>(Descriptor);
    auto *Err = static_cast<OCIError *>(ErrorHandle);
    sword Status = OracleCI::OCIDateTimeGetDate(Env, Err, DT, &Year, &Month, &Day);
    // The time is asked for only once the date was read, so Status holds the first failure.
    // OCI_SUCCESS_WITH_INFO also counts as a failure here.
    if (Status == OCI_SUCCESS)
        Status = OracleCI::OCIDateTimeGetTime(Env, Err, DT, &Hour, &Minute, &Second, &FSec);
    if (Status != OCI_SUCCESS)
        return Status;
    // 1,500,000 ns and 2,500,000 ns both give 2 ms. The cap keeps 999,999,999 ns at 999 instead of
    // 1000, which would be no valid millisecond part.
    const int MSec = qMin(int(std::nearbyint(double(FSec) / 1000000.0)), 999); // halves to even
    Value = EncodeDateTime(Year, Month, Day, Hour, Minute, Second, MSec);
    return OCI_SUCCESS;
}

sword DateTimeToTimestamp(IOracleSession *Session, void *ErrorHandle, TDateTime Value, void *Descriptor)
{
    uint16_t Y, M, D, H, N, S, Ms;
    DecodeDateTime(Value, Y, M, D, H, N, S, Ms);
    // The fraction is passed in nanoseconds: 999 ms becomes 999,000,000, which fits ub4. No time
    // zone text is given.
    return OracleCI::OCIDateTimeConstruct(Session ? Session->EnvHandle() : nullptr, static_cast<OCIError *>(ErrorHandle),
                                          static_cast<OCIDateTime *>(Descriptor), sb2(Y), ub1(M), ub1(D), ub1(H), ub1(N),
                                          ub1(S), ub4(Ms) * 1000000u, nullptr, 0);
}

ub4 TimestampDTYPE(int BufferType)
{
    if (BufferType == 188)
        return OCI_DTYPE_TIMESTAMP_TZ;
    if (BufferType == 232)
        return OCI_DTYPE_TIMESTAMP_LTZ;
    return OCI_DTYPE_TIMESTAMP;
}

// Capacity limits the count even when Dest is null, so a counting call needs a bound large enough
// for the whole text. Running out of room ends the loop without an error and returns what fitted.
int Utf8ToUnicode(char16_t *Dest, int Capacity, const char *Source, int SourceSize, bool &Error)
{
    Error = false;
    if (!Source)
        return 0;
    const auto *S = reinterpret_cast<const unsigned char *>(Source);
    int In = 0, Out = 0;
    while (In < SourceSize && Out < Capacity) {
        const unsigned char Lead = S[In++];
        if (Lead < 0x80) {
            if (Dest)
                Dest[Out] = Lead;
            ++Out;
            continue;
        }
        int More;
        char32_t V;
        // A continuation byte cannot start a sequence, and lead bytes from 0xF8 up are refused.
        if (Lead < 0xC0 || Lead >= 0xF8) {
            Error = true;
            return 0;
        } else if (Lead < 0xE0) {
            More = 1;
            V = Lead & 0x1F;
        } else if (Lead < 0xF0) {
            More = 2;
            V = Lead & 0x0F;
        } else {
            More = 3;
            V = Lead & 0x07;
        }
        for (int I = 0; I < More; ++I) {
            if (In >= SourceSize || (S[In] & 0xC0) != 0x80) {
                Error = true;
                return 0;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            V = (V << 6) | (S[In++] & 0x3F);
        }
        if (More < 3) {
            if (Dest)
                Dest[Out] = char16_t(V);
            ++Out;
            continue;
        }
        // A four-byte form of a value below 0x10000 is malformed; it would also make the
        // subtraction for the surrogates wrap around.
        if (V < 0x10000) {
            Error = true;
            return 0;
        }
        // A surrogate pair is written only whole.
        if (Out + 2 > Capacity)
            break;
        if (Dest) {
            // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
            Dest[Out] = char16_t(0xD800 + ((V - 0x10000) >> 10));
            Dest[Out + 1] = char16_t(0xDC00 + ((V - 0x10000) & 0x3FF));
        }
        Out += 2;
    }
    return Out;
}

int UnicodeToUtf8(char *Dest, int Capacity, const char16_t *Source, int SourceSize, bool &Error)
{
    Error = false;
    if (!Source)
        return 0;
    int In = 0, Out = 0;
    while (In < SourceSize && Out < Capacity) {
        char32_t V = Source[In++];
        // A low surrogate is valid only after a high one, and the branch below consumes those, so
        // one met here stands alone.
        if (V >= 0xDC00 && V <= 0xDFFF) {
            Error = true;
            return 0;
        }
        if (V >= 0xD800 && V <= 0xDBFF) {
            if (In >= SourceSize || Source[In] < 0xDC00 || Source[In] > 0xDFFF) {
                Error = true;
                return 0;
            }
            // Joins the pair and steps over its second unit: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            V = 0x10000 + ((V - 0xD800) << 10) + (Source[In++] - 0xDC00);
        }
        const int Bytes = V < 0x80 ? 1 : V < 0x800 ? 2 : V < 0x10000 ? 3 : 4;
        // A character is written whole or not at all; stopping here is not an error.
        if (Out + Bytes > Capacity)
            break;
        if (Dest) {
            unsigned char *D = reinterpret_cast<unsigned char *>(Dest) + Out;
            switch (Bytes) {
            case 1: D[0] = static_cast<unsigned char>(V); break;
            case 2:
                D[0] = static_cast<unsigned char>(0xC0 | (V >> 6));
                D[1] = static_cast<unsigned char>(0x80 | (V & 0x3F));
                break;
            case 3:
                D[0] = static_cast<unsigned char>(0xE0 | (V >> 12));
                D[1] = static_cast<unsigned char>(0x80 | ((V >> 6) & 0x3F));
                D[2] = static_cast<unsigned char>(0x80 | (V & 0x3F));
                break;
            default:
                D[0] = static_cast<unsigned char>(0xF0 | (V >> 18));
                D[1] = static_cast<unsigned char>(0x80 | ((V >> 12) & 0x3F));
                D[2] = static_cast<unsigned char>(0x80 | ((V >> 6) & 0x3F));
                D[3] = static_cast<unsigned char>(0x80 | (V & 0x3F));
                break;
            }
        }
        Out += Bytes;
    }
    return Out;
}

namespace {

// Strictly valid UTF-8 decodes alike either way, and Qt's decoder is the faster one: its text
// when it found no error.
std::optional<QString> DecodeValidUtf8(QByteArrayView Bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of being held for a next
    // call. ConvertInitialBom keeps a leading byte order mark as U+FEFF, as Utf8ToUnicode does.
    QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString Text = Decoder.decode(Bytes);
    if (Decoder.hasError())
        return std::nullopt;
    UTF8DecodeError = false;
    return Text;
}

} // namespace

QString Utf8Decode(const QByteArray &Bytes)
{
    // Input that Qt refuses may still decode below: Utf8ToUnicode accepts surrogates coded as
    // three bytes apiece, so only what it refuses as well reaches the code page.
    if (std::optional<QString> Text = DecodeValidUtf8(Bytes))
        return *std::move(Text);
    bool Error = false;
    // No byte yields more than one unit, so this bound never cuts the count short.
    const int Capacity = int(Bytes.size()) * 2;
    const int Count = Utf8ToUnicode(nullptr, Capacity, Bytes.constData(), int(Bytes.size()), Error);
    QString Result;
    if (!Error) {
        Result.resize(Count);
        Utf8ToUnicode(reinterpret_cast<char16_t *>(Result.data()), Count, Bytes.constData(), int(Bytes.size()), Error);
    }
    // Each call decides its fallback from its own outcome; the flag only reports the last one.
    UTF8DecodeError = Error;
    return Error ? FromAnsi(Bytes) : Result;
}

QString Utf8Decode(QByteArrayView Bytes)
{
    // Tried on the view first, so the bytes are copied only when the slower path is needed.
    if (std::optional<QString> Text = DecodeValidUtf8(Bytes))
        return *std::move(Text);
    return Utf8Decode(Bytes.toByteArray());
}

QByteArray Utf8Encode(const QString &Text)
{
    bool Error = false;
    const auto *Source = reinterpret_cast<const char16_t *>(Text.constData());
    // A unit needs at most three bytes, and a surrogate pair takes four for its two units, so the
    // count is never cut short.
    const int Capacity = int(Text.size()) * 3;
    const int Count = UnicodeToUtf8(nullptr, Capacity, Source, int(Text.size()), Error);
    QByteArray Result;
    if (!Error) {
        Result.resize(Count);
        UnicodeToUtf8(Result.data(), Count, Source, int(Text.size()), Error);
    }
    UTF8EncodeError = Error;
    return Error ? ToAnsi(Text) : Result;
}

namespace {

// Copies the text up to its first zero byte, or the whole buffer when there is none.
QByteArray ZeroTerminated(QByteArrayView Buffer)
{
    const qsizetype End = Buffer.indexOf('\0');
    return (End < 0 ? Buffer : Buffer.first(End)).toByteArray();
}

} // namespace

Variant OracleToVariantData(QByteArrayView Buffer, int BufferType, int CharSetID, int Length, IOracleSession *Session)
{
    switch (BufferType) {
    case 1:
    case 5:
    case 10:
    case 97: {
        TSessionPreferences *Prefs = Session ? Session->Preferences() : nullptr;
        const TConvertUTFOption Convert = Prefs ? Prefs->ConvertUTF() : cuUTF8ToUTF16;
        if (IsUTF16CharSet(CharSetID)) {
            // UTF-16 text is measured by Length because its units may contain zero bytes. A
            // negative Length gives empty text, and one past the buffer is cut to it.
            QByteArray Bytes = Buffer.first(qBound(qsizetype(0), qsizetype(Length), Buffer.size())).toByteArray();
            // Drops an odd last byte, so 7 bytes become 6 and only whole units are read.
            Bytes.truncate(Bytes.size() / 2 * 2);
            SwapWideString(Bytes, CharSetID);
            QString Text(reinterpret_cast<const QChar *>(Bytes.constData()), Bytes.size() / 2);
            if (Convert == cuUTF16ToUTF8)
                return Variant(Utf8Encode(AddCRW(Text, Session)));
            return Variant::FromOleStr(AddCRW(Text, Session));
        }
        // With any other preference, UTF-8 text goes on undecoded, as bytes, through the return
        // below.
        if (IsUTF8CharSet(CharSetID) && Convert == cuUTF8ToUTF16)
            return Variant::FromOleStr(AddCRW(Utf8Decode(ZeroTerminated(Buffer)), Session));
        return Variant(AddCR(ZeroTerminated(Buffer), Session));
    }
    case 3:
    case 108:
    case 110:
    case 112:
    case 113:
    case 116:
        return Buffer.size() >= 4 ? Variant(ReadLE<int32_t>(Buffer.data())) : Unassigned();
    case 4:
        return Buffer.size() >= 8 ? Variant(ReadLE<double>(Buffer.data())) : Unassigned();
    case 12:
        return Buffer.size() >= 7 ? Variant::FromDateTime(OracleDateToDateTime(reinterpret_cast<const unsigned char *>(Buffer.data())))
                                  : Unassigned();
    case 187:
    case 188:
    case 232: {
        TDateTime Value = 0;
        if (Session && Buffer.size() >= qsizetype(sizeof(void *))) {
            void *Descriptor = nullptr;
            // The slot holds a descriptor pointer, not the timestamp itself; memcpy reads it
            // whatever the buffer's alignment. If the client cannot read the descriptor, Value
            // stays 0.
            std::memcpy(&Descriptor, Buffer.data(), sizeof Descriptor);
            TimestampToDateTime(Session, Session->SecondErrorHandle(), Descriptor, Value);
        }
        return Variant::FromDateTime(Value);
    }
    default:
        return Unassigned();
    }
}
