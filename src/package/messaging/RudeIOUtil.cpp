/*
 * Builds and reads the little byte forms used in packed rows, and adds tolerant text parsing, byte
 * scanning, buffer appending and a class test by name. Writers go through Tagged, which puts one
 * tag byte before a little-endian value; the float, currency and time stamp readers go through
 * Payload, which checks length and tag before they load fixed offsets. Malformed input yields
 * zero, an empty result or an untouched output, so callers cannot tell it from a real zero. The
 * functions keep no state between calls; TomCat's progress lives in its caller's Buffer and InUse.
 */
#include "package/messaging/RudeIOUtil.h"

#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <cxxabi.h>

namespace {

// The type T alone fixes the encoded length, so callers pass an exact-width type: a 32-bit value
// makes 5 bytes, a double 9. With tag 11 and the 32-bit value 258 the bytes are 11, 2, 1, 0, 0.
template <typename T>
QByteArray Tagged(char Tag, T Value)
{
    QByteArray r(1 + int(sizeof(T)), Qt::Uninitialized);
    r[0] = Tag;
    qToLittleEndian(Value, r.data() + 1);
    return r;
}

// The payload bytes of a tagged form of PayloadSize bytes, or nullptr when S is neither the
// tagged form nor the untagged payload alone.
const char *Payload(const QByteArray &S, char Tag, int PayloadSize)
{
    // Length must match exactly as well as the tag, which lets callers read PayloadSize bytes from
    // the result without further bounds checks.
    if (S.size() == PayloadSize + 1 && S[0] == Tag)
        return S.constData() + 1;
    if (S.size() == PayloadSize && !S.isEmpty() && S[0] != Tag)
        return S.constData();
    return nullptr;
}

char AsciiUpper(char C)
{
    return (C >= 'a' && C <= 'z') ? char(C - 'a' + 'A') : C;
}

bool SameTypeName(const std::type_info &A, const std::type_info &B)
{
    return std::strcmp(A.name(), B.name()) == 0;
}

// Walks the class and its bases through the C++ ABI's class descriptions.
bool HasClassNamed(const std::type_info &Ti, const std::type_info &Class)
{
    if (SameTypeName(Ti, Class))
        return true;
    // A class description with one plain base and one with several or virtual bases are different
    // ABI types. A class without bases is neither, which ends the recursion with false.
    if (const auto *si = dynamic_cast<const abi::__si_class_type_info *>(&Ti))
        return HasClassNamed(*si->__base_type, Class);
    if (const auto *vmi = dynamic_cast<const abi::__vmi_class_type_info *>(&Ti)) {
        for (unsigned i = 0; i < vmi->__base_count; ++i)
            if (HasClassNamed(*vmi->__base_info[i].__base_type, Class))
                return true;
    }
    return false;
}

} // namespace

QByteArray RudeFloatString(double Value)
{
    return Tagged(RudeTagFloat, Value);
}

QByteArray RudeCurrencyString(Currency Value)
{
    // The scaled integer is stored, not a floating-point value, so RudeStringCurrency gets back
    // exactly the same amount through FromScaled.
    return Tagged(RudeTagCurrency, std::int64_t(Value.Value));
}

QByteArray RudeTimeStampString(const TSQLTimeStamp &Value)
{
    // One tag byte, six two-byte fields and the four-byte Fractions: 1 + 12 + 4 = 17.
    // RudeStringTimeStamp uses offsets one lower because Payload has already stepped over the tag;
    // change both together.
    QByteArray r(17, Qt::Uninitialized);
    char *p = r.data();
    p[0] = RudeTagTimeStamp;
    qToLittleEndian(Value.Year, p + 1);
    qToLittleEndian(Value.Month, p + 3);
    qToLittleEndian(Value.Day, p + 5);
    qToLittleEndian(Value.Hour, p + 7);
    qToLittleEndian(Value.Minute, p + 9);
    qToLittleEndian(Value.Second, p + 11);
    qToLittleEndian(Value.Fractions, p + 13);
    return r;
}

QByteArray RudeStringString(std::int32_t Length)
{
    return Tagged(RudeTagStringLength, Length);
}

QByteArray RudeIntegerString(std::int32_t Length)
{
    return Tagged(RudeTagBlobLength, Length);
}

QByteArray RudeStringUString(std::int32_t Length)
{
    return Tagged(RudeTagUStringLength, Length);
}

QByteArray RudeIntegerUString(std::int32_t Length)
{
    return Tagged(RudeTagUMemoLength, Length);
}

double RudeStringFloat(const QByteArray &S)
{
    const char *p = Payload(S, RudeTagFloat, 8);
    return p ? qFromLittleEndian<double>(p) : 0.0;
}

Currency RudeStringCurrency(const QByteArray &S)
{
    const char *p = Payload(S, RudeTagCurrency, 8);
    return Currency::FromScaled(p ? qFromLittleEndian<std::int64_t>(p) : 0);
}

void RudeStringTimeStamp(const QByteArray &S, TSQLTimeStamp &Value)
{
    const char *p = Payload(S, RudeTagTimeStamp, 16);
    if (!p)
        return;
    Value.Year = qFromLittleEndian<std::int16_t>(p);
    Value.Month = qFromLittleEndian<std::uint16_t>(p + 2);
    Value.Day = qFromLittleEndian<std::uint16_t>(p + 4);
    Value.Hour = qFromLittleEndian<std::uint16_t>(p + 6);
    Value.Minute = qFromLittleEndian<std::uint16_t>(p + 8);
    Value.Second = qFromLittleEndian<std::uint16_t>(p + 10);
    Value.Fractions = qFromLittleEndian<std::uint32_t>(p + 12);
}

std::int32_t RudeStringInteger(const QByteArray &S, char Tag)
{
    // Stricter than Payload: four bytes without a tag are refused here.
    if (S.size() != 5 || S[0] != Tag)
        return 0;
    return qFromLittleEndian<std::int32_t>(S.constData() + 1);
}

double StringToDouble(const QByteArray &S)
{
    double v = 0;
    if (S.isEmpty() || !TryStrToFloat(QString::fromLatin1(S), v))
        return 0;
    return v;
}

Currency StringToCurrency(const QByteArray &S)
{
    Currency v;
    if (S.isEmpty() || !TryStrToCurr(QString::fromLatin1(S), v))
        return Currency();
    return v;
}

std::int64_t StringToInt64(const QByteArray &S)
{
    std::int64_t v = 0;
    if (!TryStrToInt64(QString::fromLatin1(S), v))
        return 0;
    return v;
}

QByteArray IntToAscii(std::int32_t Value)
{
    return QByteArray::number(Value);
}

QByteArray ConvertDateTime(TZpFieldType FieldType, const QByteArray &S)
{
    // Zero-filled because the date and time cases write only the first four bytes; the other four
    // must not hold leftovers.
    QByteArray r(8, '\0');
    if (S.isEmpty() || S == "0")
        return r;
    const double dt = StringToDouble(S);
    if (dt == 0)
        return r;
    // Splits the value into a day number and milliseconds within the day: 0.5 as ftTime stores
    // 43200000.
    const TTimeStamp ts = DateTimeToTimeStamp(dt);
    switch (FieldType) {
    case ftDate:
        qToLittleEndian(ts.Date, r.data());
        break;
    case ftTime:
        qToLittleEndian(ts.Time, r.data());
        break;
    default:
        qToLittleEndian(TimeStampToMSecs(ts), r.data());
        break;
    }
    return r;
}

int ScanCC(const QByteArray &S, char C, int Count)
{
    int seen = 0;
    // A Count below 1 finds the first occurrence. In "a;b;c" the second ';' gives 4, which, being
    // 1-based, is also the 0-based index of the byte after it; TokenCount relies on that.
    const int want = Count < 1 ? 1 : Count;
    for (int i = 0; i < S.size(); ++i)
        if (S[i] == C && ++seen == want)
            return i + 1;
    return 0;
}

int ScanF(const QByteArray &S, const QByteArray &Pattern, int Start)
{
    if (S.isEmpty() || Pattern.isEmpty() || Start == 0)
        return 0;
    const bool ignoreCase = Start > 0;
    // Widened before negation, since the smallest int has no positive counterpart in int.
    const qint64 from = Start > 0 ? qint64(Start) : -qint64(Start);
    if (from > S.size())
        return 0;
    for (qint64 i = from - 1; i + Pattern.size() <= S.size(); ++i) {
        bool match = true;
        for (int j = 0; j < Pattern.size() && match; ++j) {
            const char p = Pattern[j];
            const char c = S[i + j];
            // Only a '?' in Pattern is a wildcard, not one in S. In "xAbc" the pattern "B?" is
            // found at 3 with Start 1, but not at all with Start -1.
            match = p == '?' || p == c || (ignoreCase && AsciiUpper(p) == AsciiUpper(c));
        }
        if (match)
            return int(i + 1);
    }
    return 0;
}

QByteArray TokenCount(const QByteArray &S, int Index, char Separator)
{
    if (Index < 0)
        return {};
    // Token 0 starts at the text's start; token n right after the n-th separator.
    qsizetype begin = 0;
    if (Index > 0) {
        const int pos = ScanCC(S, Separator, Index);
        if (pos == 0)
            return {};
        begin = pos;
    }
    // For "a;b;" index 1 starts at 2 and ends at 3, giving "b"; in "a;b" the same token has no
    // closing separator and comes back empty, just like a token of no length.
    const qsizetype end = S.indexOf(Separator, begin);
    if (end < 0)
        return {};
    return S.mid(begin, end - begin);
}

void TomCat(const QByteArray &S, QByteArray &Buffer, int &InUse)
{
    // InUse is forced into 0 to the buffer's length first, as the copy below writes at that
    // offset.
    if (InUse > Buffer.size())
        InUse = int(Buffer.size());
    if (InUse < 0)
        InUse = 0;
    // With length 10, InUse 8 and 5 new bytes, 13 exceeds 10 and the buffer grows to 20; the
    // doubling keeps repeated small appends from resizing each time.
    if (qsizetype(InUse) + S.size() > Buffer.size())
        Buffer.resize(2 * std::max(Buffer.size(), S.size())); // InUse <= old length: S fits
    std::memcpy(Buffer.data() + InUse, S.constData(), size_t(S.size()));
    InUse += int(S.size());
}

QByteArray RudeUTF8Encode(const QString &S)
{
    return S.toUtf8();
}

QString RudeUTF8Decode(const QByteArray &S)
{
    return QString::fromUtf8(S);
}

bool IsClass(const TObject *Obj, const std::type_info *Class)
{
    // Null has to be turned away before typeid dereferences the object.
    if (!Obj || !Class)
        return false;
    return HasClassNamed(typeid(*Obj), *Class);
}
