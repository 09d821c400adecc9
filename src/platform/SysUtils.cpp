/*
 * Converts integers, booleans, doubles and Currency amounts to text and back, and fills
 * printf-like and picture-like patterns. On the way out a number becomes a TDecimal (sign, digits,
 * exponent), is rounded there, and is then laid out with the separators of a TFormatSettings. On
 * the way in, ParseInteger and ParseDecimalText check the text and the Try functions check the
 * range. The Try functions report failure by returning false; the StrTo functions on top of them
 * raise EConvertError, and the Def ones return the caller's default. Round and Trunc raise
 * EInvalidOp instead.
 */
#include "platform/SysUtils.h"

#include "platform/Exceptions.h"
#include "platform/FloatDecimal.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------
// Format settings

TFormatSettings TFormatSettings::Czech()
{
    // CurrencyFormat 3 and NegCurrFormat 8 select the cases of CurrencyPattern that put the symbol
    // last after a blank: "12,50 Kč" and "-12,50 Kč". The thousands separator is a no-break space,
    // so a grouped number is not split at a line end, and a search for an ordinary blank will not
    // find it.
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = QChar(0x00A0);
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u';';
    fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.LongDateFormat = QStringLiteral("d. mmmm yyyy");
    // Minutes are written "nn" because "mm" stands for the month in the date patterns above.
    fs.ShortTimeFormat = QStringLiteral("h:nn");
    fs.LongTimeFormat = QStringLiteral("h:nn:ss");
    const char16_t *longMonths[12] = {u"leden", u"únor",  u"březen", u"duben",
                                      u"květen", u"červen", u"červenec", u"srpen",
                                      u"září",  u"říjen", u"listopad", u"prosinec"};
    // Spelled out rather than cut from the long names: "červen" and "červenec" share their first
    // six letters, so any short prefix would make June and July the same.
    const char16_t *shortMonths[12] = {u"led", u"úno", u"bře", u"dub", u"kvě", u"čvn",
                                       u"čvc", u"srp", u"zář", u"říj", u"lis", u"pro"};
    // Index 0 is Sunday, not Monday; the short names below and the arrays in Invariant keep the
    // same order.
    const char16_t *longDays[7] = {u"neděle", u"pondělí", u"úterý", u"středa",
                                   u"čtvrtek", u"pátek", u"sobota"};
    const char16_t *shortDays[7] = {u"ne", u"po", u"út", u"st", u"čt", u"pá", u"so"};
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = QString::fromUtf16(longMonths[i]);
        fs.ShortMonthNames[i] = QString::fromUtf16(shortMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[i] = QString::fromUtf16(longDays[i]);
        fs.ShortDayNames[i] = QString::fromUtf16(shortDays[i]);
    }
    fs.TimeAMString = QStringLiteral("dop.");
    fs.TimePMString = QStringLiteral("odp.");
    fs.CurrencyString = QString::fromUtf16(u"Kč");
    fs.EraName = QStringLiteral("n. l.");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

// Settings that do not depend on a country: point for decimals, comma for thousands.
// CurrencyFormat 0 and NegCurrFormat 0 put the symbol directly in front and wrap negative amounts
// in parentheses, so -5 with two decimals reads "(¤5.00)".
TFormatSettings TFormatSettings::Invariant()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u',';
    fs.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    fs.LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    const char *longMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    const char *longDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = QString::fromLatin1(longMonths[i]);
        // The first three letters are distinct for the English months, and likewise for the
        // weekdays below, so no separate table is needed.
        fs.ShortMonthNames[i] = fs.LongMonthNames[i].left(3);
    }
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[i] = QString::fromLatin1(longDays[i]);
        fs.ShortDayNames[i] = fs.LongDayNames[i].left(3);
    }
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.CurrencyString = QStringLiteral("\u00A4");
    fs.EraName = QStringLiteral("A.D.");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

// Built as Czech on the first call and kept until the process ends. The result is a reference to
// the one shared object, so a change made through it is seen by every later caller.
TFormatSettings &ProcessFormatSettings()
{
    static TFormatSettings settings = TFormatSettings::Czech();
    return settings;
}

// Puts other settings in force for the lifetime of this object. The old ones are saved in the
// initialiser list, before the body overwrites FormatSettings; the other order would save the new
// ones.
TFormatSettingsOverride::TFormatSettingsOverride(const TFormatSettings &settings) : FSaved(FormatSettings)
{
    FormatSettings = settings;
}

// Restores the saved settings, also when the scope is left by an exception. Nested overrides must
// end in reverse order of creation, as local variables do, or an inner one would bring back
// settings that the outer one had already replaced.
TFormatSettingsOverride::~TFormatSettingsOverride()
{
    FormatSettings = FSaved;
}

// ---------------------------------------------------------------------------------------------
// Integers

QString IntToStr(int64_t value)
{
    return QString::number(static_cast<qlonglong>(value));
}

// Appends the digits without building a temporary string. They come out lowest first, so the
// buffer is filled from its end backwards; the longest result, "-9223372036854775808", takes 20 of
// the 24 characters.
void AppendIntToStr(QString &Text, int64_t value)
{
    char16_t Buf[24];
    char16_t *End = Buf + 24, *P = End;
    // Negated as unsigned, because the magnitude of the smallest int64_t, 2^63, does not fit the
    // signed type.
    uint64_t Mag = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // The body runs at least once, so 0 gives "0" and not an empty text.
    do {
        *--P = char16_t(u'0' + Mag % 10);
        Mag /= 10;
    } while (Mag > 0);
    if (value < 0)
        *--P = u'-';
    Text.append(QStringView(P, End - P));
}

QString UIntToStr(uint64_t value)
{
    return QString::number(static_cast<qulonglong>(value));
}

// Upper-case hexadecimal padded with zeros to at least `digits` places; a longer number is never
// cut.
QString IntToHex(int64_t value, int digits)
{
    uint64_t bits = static_cast<uint64_t>(value);
    // A negative value that fits 32 bits shows its 32-bit pattern: -1 with 8 digits is "FFFFFFFF",
    // not sixteen F's. A value below -2^31 keeps all 64 bits.
    if (value < 0 && value >= std::numeric_limits<int32_t>::min())
        bits &= 0xFFFFFFFFu;
    QString s = QString::number(static_cast<qulonglong>(bits), 16).toUpper();
    if (s.size() < digits)
        s.prepend(QString(digits - s.size(), u'0'));
    return s;
}

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= u' ';
}

// Sign, optional hex prefix and digits; `limit` is the largest magnitude a decimal value may
// have (negative side one more), `hexBits` the width into which hex values wrap.
bool ParseInteger(const QString &text, bool allowSign, uint64_t posLimit, uint64_t negLimit, int hexBits,
                  bool &negative, uint64_t &magnitude)
{
    // Only the ends are trimmed; a blank between the sign and the digits, or among the digits,
    // makes the text invalid.
    int i = 0, n = int(text.size());
    while (i < n && IsBlank(text[i]))
        ++i;
    while (n > i && IsBlank(text[n - 1]))
        --n;
    negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        // Without allowSign a minus fails at once, even for "-0", while a plus is still accepted.
        if (!allowSign && text[i] == u'-')
            return false;
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Nothing left after the sign or prefix: an empty text, "-", "$" and "0x" all end here.
    if (i >= n)
        return false;
    uint64_t v = 0;
    if (hex) {
        const uint64_t hexMax = hexBits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t(1) << hexBits) - 1;
        for (; i < n; ++i) {
            const char16_t c = text[i].unicode();
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                return false;
            // Tested before the shift, so no bits are lost from the top. With 32 bits hexMax >> 4
            // is 0x0FFFFFFF: "$FFFFFFFF" passes, a ninth significant digit fails, and leading
            // zeros do not count.
            if (v > (hexMax >> 4))
                return false;
            v = (v << 4) | uint64_t(d);
        }
        magnitude = v;
        return true; // the caller wraps the bits into its signed type
    }
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const uint64_t limit = negative ? negLimit : posLimit;
        // Checks v * 10 + digit <= limit without computing it, since the product could overflow.
        // For the limit 2147483647 and v = 214748364, the digit 7 gives 214748364 on the right and
        // passes, while 8 gives 214748363 and fails.
        if (v > (limit - uint64_t(c - u'0')) / 10)
            return false;
        v = v * 10 + uint64_t(c - u'0');
    }
    magnitude = v;
    return true;
}

[[noreturn]] void RaiseInvalidInteger(const QString &s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

[[noreturn]] void RaiseInvalidFloat(const QString &s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

// Repeats the prefix test on the original text, because ParseInteger returns only sign and
// magnitude and its caller has to know whether the magnitude is a bit pattern.
bool IsHexText(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    return t.mid(i).startsWith(u'$') || t.mid(i).startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
}

} // namespace

// Accepts decimal text from -2147483648 to 2147483647 and up to 32 bits of hexadecimal. `value` is
// written only on success.
bool TryStrToInt(const QString &s, int &value)
{
    bool negative;
    uint64_t m;
    if (!ParseInteger(s, true, 2147483647u, 2147483648u, 32, negative, m))
        return false;
    int64_t v;
    if (IsHexText(s))
        v = static_cast<int32_t>(static_cast<uint32_t>(m));
    else
        v = static_cast<int64_t>(m);
    value = static_cast<int>(negative ? -v : v);
    return true;
}

int StrToInt(const QString &s)
{
    int v;
    if (!TryStrToInt(s, v))
        RaiseInvalidInteger(s);
    return v;
}

int StrToIntDef(const QString &s, int def)
{
    int v;
    return TryStrToInt(s, v) ? v : def;
}

// Like TryStrToInt with 64 bits. The negative limit is one more than the positive, so
// "-9223372036854775808" is accepted and the same digits without the minus are not.
bool TryStrToInt64(const QString &s, int64_t &value)
{
    bool negative;
    uint64_t m;
    if (!ParseInteger(s, true, uint64_t(std::numeric_limits<int64_t>::max()),
                      uint64_t(std::numeric_limits<int64_t>::max()) + 1, 64, negative, m))
        return false;
    // Two's complement negation keeps -2^63 and wraps hex the way a cast does.
    value = static_cast<int64_t>(negative ? uint64_t(0) - m : m);
    return true;
}

int64_t StrToInt64(const QString &s)
{
    int64_t v;
    if (!TryStrToInt64(s, v))
        RaiseInvalidInteger(s);
    return v;
}

int64_t StrToInt64Def(const QString &s, int64_t def)
{
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// Covers the full range up to 18446744073709551615, in decimal or hexadecimal, and refuses a
// leading minus.
bool TryStrToUInt64(const QString &s, uint64_t &value)
{
    bool negative;
    uint64_t m;
    if (!ParseInteger(s, false, std::numeric_limits<uint64_t>::max(), 0, 64, negative, m))
        return false;
    if (negative && m != 0)
        return false;
    value = m;
    return true;
}

uint64_t StrToUInt64(const QString &s)
{
    uint64_t v;
    if (!TryStrToUInt64(s, v))
        RaiseInvalidInteger(s);
    return v;
}

// ---------------------------------------------------------------------------------------------
// Booleans

QString BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs)
        return value ? QStringLiteral("True") : QStringLiteral("False");
    // True is "-1", not "1"; TryStrToBool reads both forms back, since it takes any non-zero
    // number as true.
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// Tries the words first, ignoring letter case, then any number TryStrToFloat can read: "0" is
// false, "-1" and "2" are true. Any other text, an empty one included, fails and leaves `value` as
// it was.
bool TryStrToBool(const QString &s, bool &value)
{
    const QString t = Trim(s);
    if (SameText(t, QStringLiteral("True"))) {
        value = true;
        return true;
    }
    if (SameText(t, QStringLiteral("False"))) {
        value = false;
        return true;
    }
    double d;
    if (TryStrToFloat(t, d)) {
        value = d != 0.0;
        return true;
    }
    return false;
}

bool StrToBool(const QString &s)
{
    bool v;
    if (!TryStrToBool(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    return v;
}

bool StrToBoolDef(const QString &s, bool def)
{
    bool v;
    return TryStrToBool(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// Rounding

namespace {

// 2^63 is exact as a double, while the largest int64_t, 2^63 - 1, is not. The range checks
// therefore refuse values >= 2^63 but let -2^63 itself through.
constexpr double TwoPow63 = 9223372036854775808.0;

[[noreturn]] void RaiseInvalidOp()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

// Rounds to the nearest whole number, a tie going to the even neighbour: 2.5 gives 2, 3.5 gives 4.
// As floor is used, -2.5 has f = -3 and diff = 0.5; -3 is odd, so the result is -2. NaN and
// infinities come through as non-finite values for the caller to reject.
double RoundHalfEven(double x)
{
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5)
        return f + 1.0;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

} // namespace

int64_t Round(double value)
{
    const double r = RoundHalfEven(value);
    // Must come before the cast, since converting a NaN, an infinity or an out-of-range double to
    // an integer is undefined in C++.
    if (!std::isfinite(r) || r >= TwoPow63 || r < -TwoPow63)
        RaiseInvalidOp();
    return static_cast<int64_t>(r);
}

// Cuts towards zero, so -2.7 gives -2, under the same range rule as Round.
int64_t Trunc(double value)
{
    const double r = std::trunc(value);
    if (!std::isfinite(r) || r >= TwoPow63 || r < -TwoPow63)
        RaiseInvalidOp();
    return static_cast<int64_t>(r);
}

double Int(double value)
{
    return std::trunc(value);
}

// Keeps the sign of the value: -2.75 gives -0.75, so Int and Frac add up to the original.
double Frac(double value)
{
    return value - std::trunc(value);
}

// ---------------------------------------------------------------------------------------------
// Float to text

namespace {

using zp::TDecimal;

// Takes `count` digits from position `from` of the decimal, reading every position outside the
// stored digits as zero. This lets callers ask for leading and trailing zeros alike: 0.05 is held
// as digit 5 with Exponent -1, and two decimals from position -1 give "05".
QString Digits(const TDecimal &d, int from, int count)
{
    QString s;
    s.reserve(count > 0 ? count : 0);
    for (int i = from; i < from + count; ++i)
        s += QChar(char16_t(u'0' + (i >= 0 && i < d.Count ? d.Digits[i] : 0)));
    return s;
}

// Expects bare digits with no sign. A separator goes in where the number of digits still to come
// is a multiple of three: "1234567" gets one after the 1 (six left) and one after the 4 (three
// left).
QString Group(const QString &intDigits, QChar sep)
{
    if (sep.isNull() || intDigits.size() <= 3)
        return intDigits;
    QString out;
    const int n = int(intDigits.size());
    for (int i = 0; i < n; ++i) {
        out += intDigits[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += sep;
    }
    return out;
}

// Fixed words that ignore the format settings. NaN is tested first, so it never shows a sign.
QString SpecialText(const TDecimal &d)
{
    if (d.Special == TDecimal::NaN)
        return QStringLiteral("NAN");
    return d.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// With `plus`, exponent 5 and three digits give "+005", and a zero exponent has a plus too.
// minDigits is only a lower bound.
QString ExponentText(int exponent, int minDigits, bool plus)
{
    QString s;
    if (exponent < 0)
        s += u'-';
    else if (plus)
        s += u'+';
    QString num = QString::number(exponent < 0 ? -exponent : exponent);
    if (num.size() < minDigits)
        num.prepend(QString(minDigits - num.size(), u'0'));
    return s + num;
}

// Scientific "d.dddE-5" with the digits the decimal holds (at least `minDigits`).
QString Scientific(const TDecimal &d, int minMantissa, int expDigits, bool plus, const TFormatSettings &fs)
{
    QString s;
    // A decimal without digits is zero and gets no minus.
    if (d.Negative && d.Count > 0)
        s += u'-';
    const int count = std::max(d.Count, std::max(minMantissa, 1));
    s += Digits(d, 0, 1);
    if (count > 1) {
        s += fs.DecimalSeparator;
        s += Digits(d, 1, count - 1);
    }
    s += u'E';
    // The decimal means 0.digits × 10^Exponent, while the text has one digit before the separator,
    // hence one less: 1234 has Exponent 4 and becomes 1.234E3. Zero has no meaningful exponent and
    // shows 0.
    s += ExponentText(d.Count > 0 ? d.Exponent - 1 : 0, expDigits, plus);
    return s;
}

// The general format's text of a finite, non-zero d that needs no exponent (Exponent within
// -3 .. precision) into Buf, which holds GeneralBufSize characters; returns where it ends.
constexpr int GeneralBufSize = 8 + 2 * int(sizeof(TDecimal::Digits));
// Places the separator by Exponent alone. Digits 25 give 0.025 for Exponent -1, 2.5 for 1 and 2500
// for 4. Nothing here checks the buffer's end, so the caller must have tested the exponent range,
// and that d is finite and not zero, before calling.
char16_t *GeneralPlain(const TDecimal &d, const TFormatSettings &fs, char16_t *Buf)
{
    char16_t *P = Buf;
    auto Digit = [&d](int i) { return char16_t(u'0' + (i >= 0 && i < d.Count ? d.Digits[i] : 0)); };
    if (d.Negative)
        *P++ = u'-';
    if (d.Exponent <= 0) {
        *P++ = u'0';
        *P++ = fs.DecimalSeparator.unicode();
        for (int i = 0; i < -d.Exponent; ++i)
            *P++ = u'0';
        for (int i = 0; i < d.Count; ++i)
            *P++ = Digit(i);
    } else {
        for (int i = 0; i < d.Exponent; ++i)
            *P++ = Digit(i);
        if (d.Count > d.Exponent) {
            *P++ = fs.DecimalSeparator.unicode();
            for (int i = d.Exponent; i < d.Count; ++i)
                *P++ = Digit(i);
        }
    }
    return P;
}

QString GeneralFromDecimal(const TDecimal &d, int precision, int digits, const TFormatSettings &fs)
{
    if (d.Special != TDecimal::Finite)
        return SpecialText(d);
    if (d.Count == 0)
        return QStringLiteral("0");
    // Switches to scientific form when the number is too long or too small for plain digits. With
    // precision 15, a 15-digit integer stays plain and 10^15 (Exponent 16) becomes "1E15"; 0.0001
    // (Exponent -3) stays plain and 0.00001 becomes "1E-5".
    if (d.Exponent > precision || d.Exponent < -3)
        return Scientific(d, 0, std::clamp(digits, 0, 4), false, fs);
    // Written into one buffer: a grid turns every float cell it paints into text. At most a
    // sign, "0", the separator, three zeros and the decimal's digits; integer digits beyond
    // the decimal's count are zeros.
    char16_t Buf[GeneralBufSize];
    const char16_t *End = GeneralPlain(d, fs, Buf);
    return QString(reinterpret_cast<const QChar *>(Buf), End - Buf);
}

// The unsigned number text of ffFixed/ffNumber: integer digits (at least "0"), `decimals` places.
QString FixedBody(const TDecimal &d, int decimals, bool thousands, const TFormatSettings &fs)
{
    // Below 1 the integer part is a single "0", and the decimals then start at a zero or negative
    // position, which Digits fills with zeros.
    QString intPart = d.Exponent > 0 ? Digits(d, 0, d.Exponent) : QStringLiteral("0");
    if (thousands)
        intPart = Group(intPart, fs.ThousandSeparator);
    if (decimals > 0) {
        intPart += fs.DecimalSeparator;
        intPart += Digits(d, d.Exponent, decimals);
    }
    return intPart;
}

// Arranges the symbol, the unsigned number text and the sign as the settings' pattern number
// tells. The default branches serve pattern 3 for positive and 15 for negative amounts, and also
// any number outside the known range.
QString CurrencyPattern(const QString &num, bool negative, const TFormatSettings &fs)
{
    const QString &c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 0: return c + num;
        case 1: return num + c;
        case 2: return c + u' ' + num;
        default: return num + u' ' + c;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + c + num + u')';
    case 1: return u'-' + c + num;
    case 2: return c + u'-' + num;
    case 3: return c + num + u'-';
    case 4: return u'(' + num + c + u')';
    case 5: return u'-' + num + c;
    case 6: return num + u'-' + c;
    case 7: return num + c + u'-';
    case 8: return u'-' + num + u' ' + c;
    case 9: return u'-' + c + u' ' + num;
    case 10: return num + u' ' + c + u'-';
    case 11: return c + u' ' + num + u'-';
    case 12: return c + u' ' + u'-' + num;
    case 13: return num + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + num + u')';
    default: return u'(' + num + u' ' + c + u')';
    }
}

// Common end of FloatToStrF, CurrToStrF and Format: rounds a copy of `src` as the format demands
// and lays it out. `value` serves only for a sign in ffExponent. fixedThreshold raises the number
// of significant digits the fixed formats may show above `precision`; 0 leaves that to `precision`
// alone.
QString FloatToTextImpl(const TDecimal &src, double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings &fs, int fixedThreshold)
{
    precision = std::clamp(precision, 1, 19);
    if (src.Special != TDecimal::Finite)
        return SpecialText(src);
    switch (format) {
    case ffGeneral: {
        TDecimal d = src;
        zp::RoundDecimal(d, precision, zp::NoDecimalLimit);
        return GeneralFromDecimal(d, precision, digits, fs);
    }
    case ffExponent: {
        TDecimal d = src;
        zp::RoundDecimal(d, precision, zp::NoDecimalLimit);
        QString s = Scientific(d, precision, std::clamp(digits, 0, 4), true, fs);
        // Scientific omits the minus when no digits are left, so a value below zero gets it back
        // here. A negative zero is not below zero and stays unsigned.
        if (d.Count == 0 && value < 0)
            s.prepend(u'-');
        return s;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        TDecimal d = src;
        zp::RoundDecimal(d, std::max(precision, fixedThreshold), digits);
        // More integer digits than the allowed significant ones would end in invented zeros, so
        // the general format takes over. FloatToStrF of 123456.789 with ffFixed and precision 3
        // has Exponent 6 > 3 and gives "1.23E5" with a decimal point. It starts again from `src`,
        // because d has already been rounded for the fixed form.
        if (d.Exponent > std::max(precision, fixedThreshold)) {
            TDecimal g = src;
            zp::RoundDecimal(g, precision, zp::NoDecimalLimit);
            return GeneralFromDecimal(g, precision, 0, fs);
        }
        // Decided after rounding, so -0.001 with two decimals shows "0.00" and not "-0.00".
        const bool negative = d.Negative && d.Count > 0;
        const QString body = FixedBody(d, digits, format != ffFixed, fs);
        if (format == ffCurrency)
            return CurrencyPattern(body, negative, fs);
        return negative ? u'-' + body : body;
    }
    }
    return QString();
}

} // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &fs)
{
    const TDecimal d = zp::DecimalOf(value, precision);
    return FloatToTextImpl(d, value, format, precision, digits, fs, 0);
}

QString FloatToStr(double value, const TFormatSettings &fs)
{
    return FloatToStrF(value, ffGeneral, 15, 0, fs);
}

// Must give the same text as FloatToStr. Zero, NaN, infinities and numbers needing an exponent go
// through FloatToStr itself, so the conditions here have to follow those in GeneralFromDecimal.
void AppendFloatToStr(QString &Text, double value, const TFormatSettings &fs)
{
    // FloatToStrF's general path for 15 digits, the common texts written straight into Text.
    TDecimal d = zp::DecimalOf(value, 15);
    if (d.Special == TDecimal::Finite && d.Count > 0) {
        zp::RoundDecimal(d, 15, zp::NoDecimalLimit);
        // Tested after rounding, since rounding can carry into a new digit and raise the exponent.
        if (d.Count > 0 && d.Exponent <= 15 && d.Exponent >= -3) {
            char16_t Buf[GeneralBufSize];
            const char16_t *End = GeneralPlain(d, fs, Buf);
            Text.append(QStringView(Buf, End - Buf));
            return;
        }
    }
    Text.append(FloatToStr(value, fs));
}

// ---------------------------------------------------------------------------------------------
// FormatFloat

namespace {

// One section of a FormatFloat pattern, analysed.
struct TFloatPattern
{
    // The section as written, quotes included; Render walks through it again to place the digits.
    QString Text;
    int IntPlaceholders = 0; // '0' and '#' before the point
    int IntRequired = 0;     // placeholders from the first '0' before the point on
    int FracPlaceholders = 0;
    int FracRequired = 0;    // placeholders up to the last '0' after the point
    bool Thousands = false;
    bool Scientific = false;
    bool HasPoint = false;
};

// Counts the placeholders so that Render knows the digits before it writes any. "#,##0.0#" gives
// IntPlaceholders 4, IntRequired 1, FracPlaceholders 2, FracRequired 1 and Thousands.
TFloatPattern Analyse(const QString &text)
{
    TFloatPattern p;
    p.Text = text;
    bool afterPoint = false;
    int firstZero = -1;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const int close = int(text.indexOf(c, i + 1));
            // Quoted text holds no placeholders and is skipped whole; without a closing quote,
            // everything to the end counts as quoted.
            i = close < 0 ? n : close;
            continue;
        }
        // The zeros after "E+" give the exponent's width and must not be counted as decimals.
        // Quotes are still handled above, so one in the tail cannot upset the scan.
        if (p.Scientific)
            continue;
        if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++p.FracPlaceholders;
                if (c == u'0')
                    p.FracRequired = p.FracPlaceholders;
            } else {
                // Only the first '0' matters: each placeholder after it is required even if it is
                // '#', so "0##" shows at least three digits.
                if (c == u'0' && firstZero < 0)
                    firstZero = p.IntPlaceholders;
                ++p.IntPlaceholders;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            p.HasPoint = true;
        } else if (c == u',' && !afterPoint) {
            // A single comma anywhere before the point turns on grouping of the whole integer
            // part; its position has no effect.
            p.Thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < n && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            // An E counts as an exponent only with a sign behind it; otherwise it is ordinary
            // text.
            p.Scientific = true;
        }
    }
    p.IntRequired = firstZero < 0 ? 0 : p.IntPlaceholders - firstZero;
    return p;
}

// Splits a format at semicolons outside quotes and keeps the quotes for Analyse and Render. The
// result has at least one entry, so sections[0] exists even for an empty format, and "0;;" gives
// three, the last two empty.
QStringList SplitSections(const QString &format)
{
    QStringList sections;
    QString cur;
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            const int close = int(format.indexOf(c, i + 1));
            const int end = close < 0 ? n - 1 : close;
            cur += format.mid(i, end - i + 1);
            i = end;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

// Rounds the value as the pattern shows it.
TDecimal RoundFor(const TFloatPattern &p, const TDecimal &src)
{
    TDecimal d = src;
    if (p.Scientific) {
        // In scientific form the placeholders are significant digits: "0.00E+00" keeps three, so
        // 1234 is shown as 1.23E+03. Without an exponent, only the places after the point are
        // limited.
        const int sig = std::max(p.IntPlaceholders, 1) + p.FracPlaceholders;
        zp::RoundDecimal(d, std::min(sig, zp::ModelDigits), zp::NoDecimalLimit);
    } else {
        zp::RoundDecimal(d, zp::ModelDigits, p.FracPlaceholders);
    }
    return d;
}

// Makes the digit strings first, then walks the pattern and replaces placeholders with them,
// copying other characters. `d` must already be rounded for this pattern. A section with only
// literal text shows neither digits nor a minus.
QString Render(const TFloatPattern &p, const TDecimal &d, bool withMinus, const TFormatSettings &fs)
{
    QString intDigits, fracDigits;
    int exponent = 0;
    if (p.Scientific) {
        const int nInt = std::max(p.IntPlaceholders, 1);
        // The mantissa has nInt digits before the point, so the exponent drops by that many: with
        // "00.0E+0" the number 1234 has Exponent 4 and shows 12.3E+2.
        exponent = d.Count > 0 ? d.Exponent - nInt : 0;
        intDigits = Digits(d, 0, nInt);
        fracDigits = Digits(d, nInt, std::max(d.Count - nInt, p.FracRequired));
    } else {
        // Below 1 there are no integer digits, so "#.##" shows 0.5 as ".5"; a '0' before the point
        // brings the zero in through the padding below.
        intDigits = d.Exponent > 0 ? Digits(d, 0, d.Exponent) : QString();
        if (intDigits.size() < p.IntRequired)
            intDigits.prepend(QString(p.IntRequired - intDigits.size(), u'0'));
        fracDigits = Digits(d, d.Exponent, std::max(std::max(d.Count - d.Exponent, 0), p.FracRequired));
    }
    const bool thousands = p.Thousands && !p.Scientific && !fs.ThousandSeparator.isNull();
    const int nDigits = int(intDigits.size());
    // Positive when the number has more integer digits than the pattern has places, negative when
    // it has fewer.
    const int excess = nDigits - p.IntPlaceholders;

    QString out;
    const QString &t = p.Text;
    const int n = int(t.size());
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false, signDone = !withMinus, expDone = false;
    auto putIntDigit = [&](int idx) {
        out += intDigits[idx];
        // Groups are counted from the right end of all integer digits, padding zeros included, so
        // "0,000" shows 5 as "0,005" with a comma as separator.
        const int left = nDigits - 1 - idx;
        if (thousands && left > 0 && left % 3 == 0)
            out += fs.ThousandSeparator;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'\'' || c == u'"') {
            const int close = int(t.indexOf(c, i + 1));
            const int end = close < 0 ? n : close;
            // The text between the quotes is copied without them. An unclosed quote runs to the
            // end of the pattern and ends the loop.
            out += t.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if (expDone) {
            out += c;
            continue;
        }
        const bool digit = c == u'0' || c == u'#';
        // The minus waits for the first placeholder or the point, so literal text in front stays
        // in front: "$0.00" shows -5 as "$-5.00".
        if ((digit || (c == u'.' && !afterPoint)) && !signDone) {
            out += u'-';
            signDone = true;
        }
        if (digit) {
            if (!afterPoint) {
                // Digits without a place of their own go in before the first placeholder, so no
                // high digit is lost: "0" shows 1234 with excess 3, first 123 and then the 4.
                if (intSeen == 0)
                    for (int k = 0; k < excess; ++k)
                        putIntDigit(k);
                // With a negative excess the leftmost placeholders have no digit and write
                // nothing: "###0" with 5 has excess -3, and only the fourth, at index 0, prints.
                const int idx = intSeen + excess;
                if (idx >= 0 && idx < nDigits)
                    putIntDigit(idx);
                ++intSeen;
            } else {
                // A '#' beyond the available decimals prints nothing; a '0' is covered because
                // fracDigits was made at least FracRequired long.
                if (fracSeen < fracDigits.size())
                    out += fracDigits[fracSeen];
                ++fracSeen;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
            // A pattern such as ".00" has no place before the point, so the whole integer part is
            // written here or it would be missing.
            if (p.IntPlaceholders == 0)
                for (int k = 0; k < nDigits; ++k)
                    putIntDigit(k);
            // The separator is left out when no decimals follow, so "0.##" shows 5 as "5" and not
            // "5.".
            if (!fracDigits.isEmpty())
                out += fs.DecimalSeparator;
        } else if (c == u',') {
            // the thousands marker is not shown itself
        } else if (p.Scientific && (c == u'E' || c == u'e') && i + 1 < n && (t[i + 1] == u'+' || t[i + 1] == u'-')) {
            int zeros = 0;
            int j = i + 2;
            while (j < n && t[j] == u'0') {
                ++zeros;
                ++j;
            }
            if (!afterPoint && p.IntPlaceholders == 0)
                for (int k = 0; k < nDigits; ++k)
                    putIntDigit(k);
            out += c;
            // The number of zeros is the least width of the exponent, four at most. "E+" always
            // shows a sign, "E-" only a minus.
            out += ExponentText(exponent, std::min(zeros, 4), t[i + 1] == u'+');
            // Steps past the sign and zeros just used; what follows the exponent is then literal
            // text, even '0' and '#'.
            i = j - 1;
            expDone = true;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// The format holds up to three sections: positive, negative and zero. A missing or empty second or
// third one falls back to the first. An empty format gives FloatToStr's text, and NaN and
// infinities ignore the pattern.
QString FormatFloat(const QString &format, double value, const TFormatSettings &fs)
{
    if (format.isEmpty())
        return FloatToStr(value, fs);
    const TDecimal src = zp::DecimalOf(value, zp::ModelDigits);
    if (src.Special != TDecimal::Finite)
        return SpecialText(src);
    const QStringList sections = SplitSections(format);
    TFloatPattern first = Analyse(sections[0]);
    TDecimal d = RoundFor(first, src);
    // Zero is judged after rounding with the first section, so -0.001 with "0.00;(0.00)" is a zero
    // and shows "0.00", not "(0.00)".
    const bool isZero = d.Count == 0;
    if (isZero && sections.size() > 2 && !sections[2].isEmpty())
        return Render(Analyse(sections[2]), d, false, fs);
    if (!isZero && d.Negative && sections.size() > 1 && !sections[1].isEmpty()) {
        const TFloatPattern neg = Analyse(sections[1]);
        // The negative section may have other decimals, so it rounds the unrounded source again.
        // The sign is dropped because the section shows it in its own way: "0.00;(0.00)" turns
        // -1.5 into "(1.50)".
        TDecimal a = src;
        a.Negative = false;
        return Render(neg, RoundFor(neg, a), false, fs);
    }
    return Render(first, d, d.Negative && !isZero, fs);
}

// ---------------------------------------------------------------------------------------------
// Text to float and currency

namespace {

// The number as sign, digit string (no leading zeros) and a decimal exponent:
// value = 0.digits × 10^exponent.
struct TParsedNumber
{
    bool Negative = false;
    std::string Digits;
    int64_t Exponent = 0;
};

// Reads sign, digits, separator and exponent without going through a double, so TryStrToCurr can
// stay exact. "0.0050" gives Digits "5" and Exponent -2, "120" gives "12" and 3. Thousands
// separators are not accepted. `out` must be freshly made, as Negative is set only when a sign is
// present.
bool ParseDecimalText(const QString &s, QChar decimalSep, TParsedNumber &out)
{
    int i = 0, n = int(s.size());
    while (i < n && IsBlank(s[i]))
        ++i;
    while (n > i && IsBlank(s[n - 1]))
        --n;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        out.Negative = s[i] == u'-';
        ++i;
    }
    // One digit on either side of the separator is enough: "5." and ".5" are numbers, a lone "."
    // is not.
    bool any = false, point = false;
    int64_t intDigits = 0;
    std::string digits;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            any = true;
            if (digits.empty() && c == u'0') {
                if (point)
                    --intDigits; // leading zero after the point shifts the exponent
                continue;
            }
            digits += char(c.unicode());
            if (!point)
                ++intDigits;
        } else if (c == decimalSep && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    int64_t exp = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (s[i] == u'-' || s[i] == u'+')) {
            expNeg = s[i] == u'-';
            ++i;
        }
        if (i >= n)
            return false;
        for (; i < n; ++i) {
            const QChar c = s[i];
            if (c < u'0' || c > u'9')
                return false;
            // The exponent stops growing once it has six digits, so long input cannot overflow it,
            // yet the remaining characters are still checked to be digits.
            if (exp < 100000)
                exp = exp * 10 + (c.unicode() - u'0');
        }
        if (expNeg)
            exp = -exp;
    }
    if (i != n)
        return false;
    // TryStrToCurr relies on this trimming: any digit past the rounding position then proves that
    // the rest is not zero.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    out.Digits = digits;
    out.Exponent = digits.empty() ? 0 : intDigits + exp;
    return true;
}

} // namespace

bool TryStrToFloat(const QString &s, double &value, const TFormatSettings &fs)
{
    TParsedNumber p;
    if (!ParseDecimalText(s, fs.DecimalSeparator, p))
        return false;
    if (p.Digits.empty()) {
        // Text such as "-0" keeps its sign as a negative zero.
        value = p.Negative ? -0.0 : 0.0;
        return true;
    }
    // Doubles end near 10^308 and 10^-324, so 400 is well outside either end. Too large fails, too
    // small becomes zero.
    if (p.Exponent > 400)
        return false;
    if (p.Exponent < -400) {
        value = p.Negative ? -0.0 : 0.0;
        return true;
    }
    // Rebuilt with a point whatever separator the settings have, since std::from_chars reads the C
    // form and ignores the locale.
    std::string text = "0." + p.Digits + "e" + std::to_string(p.Exponent);
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // The same error code covers both ends of the range; the sign of the exponent tells an
    // overflow, which fails, from an underflow, which becomes zero.
    if (res.ec == std::errc::result_out_of_range) {
        if (p.Exponent > 0)
            return false;
        v = 0.0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(v))
        return false;
    value = p.Negative ? -v : v;
    return true;
}

double StrToFloat(const QString &s, const TFormatSettings &fs)
{
    double v;
    if (!TryStrToFloat(s, v, fs))
        RaiseInvalidFloat(s);
    return v;
}

double StrToFloatDef(const QString &s, double def, const TFormatSettings &fs)
{
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

// Computes the amount in ten-thousandths from the digits themselves, so amounts beyond a double's
// precision stay exact. More than four decimals are rounded half to even: "1.23455" gives 12345
// and a lone 5, and as 12345 is odd it becomes 1.2346, while "1.23445" becomes 1.2344. `value` is
// left alone on failure.
bool TryStrToCurr(const QString &s, Currency &value, const TFormatSettings &fs)
{
    TParsedNumber p;
    if (!ParseDecimalText(s, fs.DecimalSeparator, p))
        return false;
    if (p.Digits.empty()) {
        value = Currency();
        return true;
    }
    // scaled = 0.digits × 10^(exponent + 4); keep the integral digits, round on the rest
    const int64_t intCount = p.Exponent + 4;
    // The first digit is not zero, so 20 integral digits mean at least 10^19, beyond the 2^63
    // limit. This also bounds the loop below.
    if (intCount > 19)
        return false;
    // Less than a tenth of the smallest unit, so it cannot round up to one. An intCount of 0 still
    // goes on, because 0.00006 must round to 0.0001.
    if (intCount < 0) {
        value = Currency();
        return true;
    }
    using u128 = unsigned __int128;
    u128 mag = 0;
    for (int64_t k = 0; k < intCount; ++k)
        mag = mag * 10 + u128(k < int64_t(p.Digits.size()) ? p.Digits[size_t(k)] - '0' : 0);
    if (intCount < int64_t(p.Digits.size())) {
        const int next = p.Digits[size_t(intCount)] - '0';
        const bool more = int64_t(p.Digits.size()) > intCount + 1; // digits are trimmed: any means > 0
        if (next > 5 || (next == 5 && more) || (next == 5 && !more && (mag & 1)))
            ++mag;
    }
    // The negative side reaches one unit further. The test follows the rounding, which may itself
    // pass the limit.
    const u128 limit = p.Negative ? u128(uint64_t(1) << 63) : u128((uint64_t(1) << 63) - 1);
    if (mag > limit)
        return false;
    const uint64_t m = uint64_t(mag);
    value = Currency::FromScaled(static_cast<int64_t>(p.Negative ? uint64_t(0) - m : m));
    return true;
}

Currency StrToCurr(const QString &s, const TFormatSettings &fs)
{
    Currency v;
    if (!TryStrToCurr(s, v, fs))
        RaiseInvalidFloat(s);
    return v;
}

Currency StrToCurrDef(const QString &s, Currency def, const TFormatSettings &fs)
{
    Currency v;
    return TryStrToCurr(s, v, fs) ? v : def;
}

// Rounds value × 10000 half to even in double arithmetic; NaN, infinities and amounts outside the
// 64-bit range return false and leave `result` unchanged.
bool TryFloatToCurr(double value, Currency &result)
{
    const double scaled = RoundHalfEven(value * 10000.0);
    if (!std::isfinite(scaled) || scaled >= TwoPow63 || scaled < -TwoPow63)
        return false;
    result = Currency::FromScaled(static_cast<int64_t>(scaled));
    return true;
}

Currency FloatToCurr(double value)
{
    Currency c;
    if (!TryFloatToCurr(value, c))
        throw EConvertError(QStringLiteral("'%1' is not a valid currency value").arg(FloatToStr(value)));
    return c;
}

Currency Currency::FromDouble(double value)
{
    return FloatToCurr(value);
}

// Works from the scaled integer, not from a double, so all digits are exact. An int64_t has at
// most 19 digits, four of them decimals here; with 19 for both limits, the fixed formats never
// fall back to an exponent.
QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings &fs)
{
    const TDecimal d = zp::DecimalOfScaled(value.Value, 4);
    return FloatToTextImpl(d, value.ToDouble(), format, 19, digits, fs, 19);
}

QString CurrToStr(Currency value, const TFormatSettings &fs)
{
    return CurrToStrF(value, ffGeneral, 0, fs);
}

QString FormatCurr(const QString &format, Currency value, const TFormatSettings &fs)
{
    // Four decimals at most: the double carries them exactly enough at 15 digits for every
    // amount below 10^11; larger ones lose nothing that a pattern could show.
    return FormatFloat(format, value.ToDouble(), fs);
}

// ---------------------------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void RaiseBadFormat(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void RaiseMissingArg(const QString &format)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

} // namespace

// Expands "%[index:][-][width][.precision]type", the type in either letter case; "%%" gives one
// percent sign. A missing argument, an unknown type or one that does not fit its argument raises
// EConvertError. Arguments left over are ignored.
QString Format(const QString &format, std::initializer_list<TVarRec> args, const TFormatSettings &fs)
{
    const TVarRec *argv = args.begin();
    const int argc = int(args.size());
    QString out;
    const int n = int(format.size());
    int next = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        ++i;
        if (i >= n)
            RaiseBadFormat(format);
        if (format[i] == u'%') {
            out += u'%';
            continue;
        }
        // Reads a number, or for '*' takes the next argument, which must be a vtInteger and is
        // used up. Returns false when neither is there. Digits beyond about 100000 are consumed
        // but no longer added, so the value cannot overflow.
        auto readNumber = [&](int &value) -> bool {
            if (i < n && format[i] == u'*') {
                if (next >= argc)
                    RaiseMissingArg(format);
                if (argv[next].VType() != TVarRec::vtInteger)
                    RaiseBadFormat(format);
                value = int(argv[next++].AsInt64());
                ++i;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && format[i] >= u'0' && format[i] <= u'9') {
                if (value < 100000)
                    value = value * 10 + (format[i].unicode() - u'0');
                ++i;
                any = true;
            }
            return any;
        };
        // index ":" ?
        int num = 0;
        const int save = i;
        const int saveNext = next;
        // A number here is an index only if ':' follows; otherwise it is the width and is read
        // again. `next` has to go back too, since a '*' has already used an argument. An index
        // also moves the sequence: after "%1:s" a plain "%s" takes argument 2.
        if (readNumber(num) && i < n && format[i] == u':') {
            next = num;
            ++i;
        } else {
            i = save;
            next = saveNext;
        }
        bool left = false;
        if (i < n && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        if (!readNumber(width))
            width = 0;
        // A negative precision means none was given, so each type uses its default; a point
        // without a number means 0.
        int precision = -1;
        if (i < n && format[i] == u'.') {
            ++i;
            if (!readNumber(precision))
                precision = 0;
        }
        if (i >= n)
            RaiseBadFormat(format);
        const char16_t type = QChar(format[i]).toLower().unicode();
        if (next < 0 || next >= argc)
            RaiseMissingArg(format);
        const TVarRec &arg = argv[next++];
        const auto kind = arg.VType();
        const bool isInt = kind == TVarRec::vtInteger || kind == TVarRec::vtInt64 || kind == TVarRec::vtUInt64;
        const bool isFloat = kind == TVarRec::vtExtended || kind == TVarRec::vtCurrency;
        QString text;
        switch (type) {
        case u'd':
        case u'u': {
            if (!isInt)
                RaiseBadFormat(format);
            bool negative = false;
            uint64_t mag;
            if (kind == TVarRec::vtUInt64) {
                mag = arg.AsUInt64();
            } else if (type == u'u' && arg.AsInt64() < 0) {
                // A negative vtInteger is shown as 32 bits, so -1 gives 4294967295; a wider one
                // keeps all 64 bits.
                mag = kind == TVarRec::vtInteger ? uint64_t(uint32_t(int32_t(arg.AsInt64())))
                                                 : uint64_t(arg.AsInt64());
            } else {
                negative = arg.AsInt64() < 0;
                mag = negative ? uint64_t(0) - uint64_t(arg.AsInt64()) : uint64_t(arg.AsInt64());
            }
            text = QString::number(static_cast<qulonglong>(mag));
            // For integers the precision is the least number of digits. Zeros go in before the
            // sign, so "%.3d" shows -5 as "-005".
            if (precision > text.size())
                text.prepend(QString(precision - text.size(), u'0'));
            if (negative)
                text.prepend(u'-');
            break;
        }
        case u'x': {
            if (!isInt)
                RaiseBadFormat(format);
            uint64_t bits = kind == TVarRec::vtUInt64 ? arg.AsUInt64() : uint64_t(arg.AsInt64());
            // Removes the sign extension to 64 bits, so a vtInteger of -1 gives "FFFFFFFF".
            if (kind == TVarRec::vtInteger)
                bits &= 0xFFFFFFFFu;
            text = QString::number(static_cast<qulonglong>(bits), 16).toUpper();
            if (precision > text.size())
                text.prepend(QString(precision - text.size(), u'0'));
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            // Integers are not converted: "%f" with an integer argument raises EConvertError.
            if (!isFloat)
                RaiseBadFormat(format);
            const bool cur = kind == TVarRec::vtCurrency;
            const double v = cur ? double(arg.AsInt64()) / 10000.0 : arg.AsDouble();
            // A currency argument carries its amount in ten-thousandths, so its digits are taken
            // straight from that integer; the double v is needed only for the sign in the exponent
            // format.
            const TDecimal d = cur ? zp::DecimalOfScaled(arg.AsInt64(), 4) : zp::DecimalOf(v, 15);
            const int maxPrec = cur ? 19 : 15;
            switch (type) {
            case u'e':
                text = FloatToTextImpl(d, v, ffExponent, precision < 0 ? 15 : std::min(precision, maxPrec), 3, fs, 0);
                break;
            case u'f':
                // The threshold 18 keeps plain digits up to 18 integer places even though only 15
                // are significant; 1e20 has Exponent 21 and comes out in the general format as
                // "1E20".
                text = FloatToTextImpl(d, v, ffFixed, maxPrec, precision < 0 ? 2 : precision, fs, 18);
                break;
            case u'g':
                text = FloatToTextImpl(d, v, ffGeneral, precision < 0 ? 15 : std::min(precision, maxPrec), 0, fs, 0);
                break;
            case u'n':
                text = FloatToTextImpl(d, v, ffNumber, maxPrec, precision < 0 ? 2 : precision, fs, 18);
                break;
            default:
                text = FloatToTextImpl(d, v, ffCurrency, maxPrec, precision < 0 ? fs.CurrencyDecimals : precision,
                                       fs, 18);
                break;
            }
            break;
        }
        case u'p': {
            if (kind != TVarRec::vtPointer)
                RaiseBadFormat(format);
            text = QString::number(static_cast<qulonglong>(arg.AsUInt64()), 16).toUpper();
            text.prepend(QString(16 - text.size(), u'0'));
            break;
        }
        case u's': {
            if (kind != TVarRec::vtString && kind != TVarRec::vtChar)
                RaiseBadFormat(format);
            text = arg.AsString();
            // For text the precision is the greatest length, so "%.3s" shortens "abcdef" to "abc".
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        default:
            RaiseBadFormat(format);
        }
        // The width only adds blanks, on the left unless '-' was given, and never cuts. A negative
        // width from '*' adds none.
        if (width > text.size()) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}
