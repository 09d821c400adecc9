// The checks and normalisations of typed numbers, dates and times.
#include "package/grid/Utils.h"

#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

namespace {

// Only the ASCII digits 0 to 9 count, so digits of other scripts that QChar::isDigit would accept
// are refused here and in the checks built on this.
bool ValIsDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

// The platform's integer conversion of one part of a date or time: false for a run of digits
// too long for it; any other text that is no integer raises its EConvertError.
bool ValPartToInt(const QString &Part, int &Value)
{
    if (TryStrToInt(Part, Value))
        return true;
    if (is_num(Part, true))
        return false;
    // TryStrToInt has already refused this text, so the call is made for its exception. An empty
    // part ends here too, because is_num refuses empty text.
    Value = StrToInt(Part);
    return true;
}

// A value below 10 gets a "0" in front.
QString ValTwo(int Value)
{
    return Value < 10 ? QLatin1Char('0') + IntToStr(Value) : IntToStr(Value);
}

// The part, when it is digits only and fits an integer.
bool ValDigitsToInt(const QString &Part, int &Value)
{
    // The digit test comes first because the conversion alone would also take a minus sign.
    // Callers can therefore leave out checks for negative values.
    return is_num(Part, false) && TryStrToInt(Part, Value);
}

// The date of a normalised DDMMYYYY... text exists.
bool ValEncodesDate(const QString &Normalised)
{
    // Reads fixed positions: "05032024" gives day 5, month 3, year 2024. Characters after the
    // eighth are ignored, so a normalised date with a time behind it works as well.
    TDateTime D = 0;
    return TryEncodeDate(StrToInt(Normalised.mid(4, 4)), StrToInt(Normalised.mid(2, 2)),
        StrToInt(Normalised.mid(0, 2)), D);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbers

bool is_num(const QString &s, bool allownegative)
{
    int i = 0;
    if (allownegative && s.startsWith(QLatin1Char('-')))
        i = 1;
    // Catches both empty text and a lone "-", since in either case no character is left for the
    // digit loop.
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i)
        if (!ValIsDigit(s[i]))
            return false;
    return true;
}

// Walks the text once with i as the position: sign or digit, digits, optional fraction, optional
// exponent. signum governs only a leading minus, as a leading plus always gets past the first
// test. realnum admits the fraction and a negative exponent.
bool is_real(const QString &s, bool signum, bool realnum)
{
    const int n = int(s.size());
    if (n == 0)
        return false;
    const QChar First = s[0];
    const bool FirstSign = First == QLatin1Char('+') || First == QLatin1Char('-');
    if (!(ValIsDigit(First) || First == QLatin1Char('+') || (signum && First == QLatin1Char('-'))))
        return false;
    if (n == 1 && FirstSign)
        return false;
    int i = 1;
    auto SkipDigits = [&] {
        while (i < n && ValIsDigit(s[i]))
            ++i;
    };
    SkipDigits();
    // A separator needs a digit right behind it, so with "." as separator "1.5" goes on and "1."
    // is refused.
    if (i < n && realnum && s[i] == FormatSettings.DecimalSeparator) {
        ++i;
        if (i >= n || !ValIsDigit(s[i]))
            return false;
        SkipDigits();
    }
    if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
        ++i;
        if (i >= n)
            return false;
        const QChar C = s[i];
        const bool Plus = C == QLatin1Char('+'), Minus = C == QLatin1Char('-');
        // Without realnum the exponent may not be negative: "1E3" and "1E+3" pass, "1E-3" does
        // not.
        if (!realnum && !(Plus || ValIsDigit(C)))
            return false;
        if (!(Plus || Minus || ValIsDigit(C)))
            return false;
        ++i;
        if (i >= n && (Plus || Minus))
            return false;
        SkipDigits();
    }
    // Whatever the steps above could not consume, such as a second separator or a trailing blank,
    // leaves i short of n and fails the text.
    return i == n;
}

// Counts the characters behind the first separator, either the configured one or a dot: "12.345"
// has size 6 and the dot at 2, so 6 - 2 - 1 = 3.
int float_fractdigits(const QString &s)
{
    for (int i = 0; i < s.size(); ++i)
        if (s[i] == FormatSettings.DecimalSeparator || s[i] == QLatin1Char('.'))
            return int(s.size()) - i - 1;
    return 0;
}

// The value of one unit in the last written decimal place: "12.34" has two, so 1 is divided by 10
// twice, giving about 0.01. Text without a separator gives 1.
double float_resolution(const QString &s)
{
    double r = 1;
    for (int i = float_fractdigits(s); i > 0; --i)
        r /= 10;
    return r;
}

QString float_str(double value, int fractdigits)
{
    // The precision becomes part of the format text, so fractdigits 2 builds "%.2f".
    return Format(QStringLiteral("%.") + IntToStr(fractdigits) + QLatin1Char('f'), {value});
}

// ---------------------------------------------------------------------------------------------
// Dates and times

QString str_NormalizeDate(const QString &s)
{
    static const QString Zero = QStringLiteral("00000000");
    const QString t = Trim(s);
    const int p1 = int(t.indexOf(QLatin1Char('.')));
    if (p1 < 0)
        return Zero;
    int Day = 0;
    if (!ValPartToInt(t.left(p1), Day))
        return Zero;
    QString Result = ValTwo(Day);
    const QString Rest = t.mid(p1 + 1);
    const int p2 = int(Rest.indexOf(QLatin1Char('.')));
    // With a single dot, the text behind it is dropped unread: "5.3" gives "05000000".
    if (p2 < 0)
        return Result + QStringLiteral("000000");
    int Month = 0, Year = 0;
    if (!ValPartToInt(Rest.left(p2), Month) || !ValPartToInt(Rest.mid(p2 + 1), Year))
        return Zero;
    // Two-digit years belong to the 2000s: 24 becomes 2024 and 99 becomes 2099. The year is not
    // padded later, so the eight-character layout relies on this step for short years.
    if (Year >= 0 && Year <= 99)
        Year += 2000;
    return Result + ValTwo(Month) + IntToStr(Year);
}

bool is_validDate(const QString &s)
{
    const QString t = Trim(s);
    const int p1 = int(t.indexOf(QLatin1Char('.')));
    const int p2 = p1 < 0 ? -1 : int(t.indexOf(QLatin1Char('.'), p1 + 1));
    if (p2 < 0)
        return false;
    int Day = 0, Month = 0, Year = 0;
    // A third dot ends up in the year part and fails the digit test there.
    if (!ValDigitsToInt(t.left(p1), Day) || !ValDigitsToInt(t.mid(p1 + 1, p2 - p1 - 1), Month) ||
        !ValDigitsToInt(t.mid(p2 + 1), Year))
        return false;
    // These ranges also guarantee two-digit days and months and a four-digit year after
    // normalising, which the fixed positions in ValEncodesDate depend on. A date like "31.2.2024"
    // passes here and is refused only by the encoding.
    if (Day < 1 || Day > 31 || Month < 1 || Month > 12 || !((Year >= 0 && Year <= 99) || (Year >= 1900 && Year <= 2100)))
        return false;
    return ValEncodesDate(str_NormalizeDate(t));
}

QString str_NormalizeTime(const QString &s)
{
    const QString t = Trim(s);
    const int p1 = int(t.indexOf(QLatin1Char(':')));
    if (p1 < 0)
        return QStringLiteral("0000");
    const int p2 = int(t.indexOf(QLatin1Char(':'), p1 + 1));
    int Hour = 0, Minute = 0, Second = 0;
    const bool Fits = ValPartToInt(t.left(p1), Hour) &&
                      ValPartToInt(p2 < 0 ? t.mid(p1 + 1) : t.mid(p1 + 1, p2 - p1 - 1), Minute) &&
                      (p2 < 0 || ValPartToInt(t.mid(p2 + 1), Second));
    if (!Fits)
        return QStringLiteral("000000");
    // Seconds are optional and default to "00": "7:5" gives "070500".
    return ValTwo(Hour) + ValTwo(Minute) + (p2 < 0 ? QStringLiteral("00") : ValTwo(Second));
}

bool is_validTime(const QString &s)
{
    const QString t = Trim(s);
    const int p1 = int(t.indexOf(QLatin1Char(':')));
    if (p1 < 0)
        return false;
    const int p2 = int(t.indexOf(QLatin1Char(':'), p1 + 1));
    int Hour = 0, Minute = 0, Second = 0;
    if (!ValDigitsToInt(t.left(p1), Hour) ||
        !ValDigitsToInt(p2 < 0 ? t.mid(p1 + 1) : t.mid(p1 + 1, p2 - p1 - 1), Minute) ||
        (p2 >= 0 && !ValDigitsToInt(t.mid(p2 + 1), Second)))
        return false;
    // Upper bounds are enough, because ValDigitsToInt lets no negative number through.
    if (Hour > 23 || Minute > 59 || Second > 59)
        return false;
    // The seconds are checked but not encoded.
    const QString n = str_NormalizeTime(t);
    TDateTime T = 0;
    return TryEncodeTime(StrToInt(n.mid(0, 2)), StrToInt(n.mid(2, 2)), 0, 0, T);
}

QString str_NormalizeDateTime(const QString &s)
{
    const QString t = Trim(s);
    const int b = int(t.indexOf(QLatin1Char(' ')));
    if (b < 0)
        return QString();
    // Splits at the first blank. "5.3.24 7:5" becomes "05032024" plus "070500", and further blanks
    // before the time are trimmed by str_NormalizeTime.
    return str_NormalizeDate(t.left(b)) + str_NormalizeTime(t.mid(b + 1));
}

bool is_validDateTime(const QString &s)
{
    const QString t = Trim(s);
    const int b = int(t.indexOf(QLatin1Char(' ')));
    // Both halves are checked before normalising, so the conversions there cannot raise on
    // malformed parts. A date without a time is refused.
    if (b < 0 || !is_validDate(t.left(b)) || !is_validTime(t.mid(b + 1)))
        return false;
    return ValEncodesDate(str_NormalizeDateTime(t));
}
