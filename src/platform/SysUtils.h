#pragma once
// Number and string routines with the Delphi run-time semantics that the system relies on.
// Every conversion takes its separators and names from a TFormatSettings (the process-wide
// FormatSettings unless one is passed); none of them looks at the C or Qt process locale.
#include <QByteArray>
#include <QChar>
#include <QString>

#include <compare>
#include <cstdint>
#include <initializer_list>

#include "platform/Exceptions.h"

// Invalid floating-point operation (Round or Trunc of NaN, infinity or a value beyond int64).
ZP_DECLARE_EXCEPTION(EInvalidOp, Exception);

// ---------------------------------------------------------------------------------------------
// Format settings

struct TFormatSettings
{
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QChar ListSeparator;
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7]; // [0] = Sunday
    QString LongDayNames[7];  // [0] = Sunday
    QString TimeAMString;
    QString TimePMString;
    QString CurrencyString;
    QString EraName; // what the "g"/"gg" date letters show
    uint8_t CurrencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t NegCurrFormat = 0;    // 0..15, the Windows negative currency patterns
    uint8_t CurrencyDecimals = 2;
    uint16_t TwoDigitYearCenturyWindow = 50;

    // The system's defaults: Czech (decimal ",", thousands U+00A0, "dd.mm.yyyy", "h:nn:ss").
    static TFormatSettings Czech();
    // Fixed settings for text that must not depend on the user's settings: "." decimal,
    // "," thousands, dates "yyyy-mm-dd", times "hh:nn:ss", English names.
    static TFormatSettings Invariant();
};

// The settings in force for the whole process; Czech at start. Tests change and restore them
// through TFormatSettingsOverride. Only the user-interface thread writes them.
// FormatSettings names them as the platform does. It is a function's object rather than a
// global variable because the platform layer is linked into both the package library and the
// programs: a global would be constructed once per module.
TFormatSettings &ProcessFormatSettings();
#define FormatSettings (ProcessFormatSettings())

// Replaces FormatSettings for its lifetime and puts the previous settings back afterwards.
class TFormatSettingsOverride
{
public:
    explicit TFormatSettingsOverride(const TFormatSettings &settings);
    TFormatSettingsOverride(const TFormatSettingsOverride &) = delete;
    TFormatSettingsOverride &operator=(const TFormatSettingsOverride &) = delete;
    ~TFormatSettingsOverride();

private:
    TFormatSettings FSaved;
};

// ---------------------------------------------------------------------------------------------
// Currency: a fixed-point number with four decimals, held as an int64 scaled by 10,000.

struct Currency
{
    int64_t Value = 0; // the amount × 10000

    constexpr Currency() = default;
    static constexpr Currency FromScaled(int64_t scaled)
    {
        Currency c;
        c.Value = scaled;
        return c;
    }
    // Nearest amount, ties to even as the platform's conversion does; raises EConvertError
    // when the value is out of range or not a number.
    static Currency FromDouble(double value);
    double ToDouble() const { return static_cast<double>(Value) / 10000.0; }

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;
};

// ---------------------------------------------------------------------------------------------
// Integers

QString IntToStr(int64_t value);
QString UIntToStr(uint64_t value);
// IntToStr's text appended to Text (no string of its own: for callers that reuse one buffer).
void AppendIntToStr(QString &Text, int64_t value);
// Upper-case hex, at least `digits` digits; negative values show their two's complement
// (16 digits for values that need 64 bits, 8 for the rest).
QString IntToHex(int64_t value, int digits);

// Blanks (chars <= ' ') around the text are ignored; a leading "-" or "+"; "$", "0x" or "0X"
// (also after the sign) mark hex. Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString &s);
int StrToIntDef(const QString &s, int def);
bool TryStrToInt(const QString &s, int &value);
int64_t StrToInt64(const QString &s);
int64_t StrToInt64Def(const QString &s, int64_t def);
bool TryStrToInt64(const QString &s, int64_t &value);
uint64_t StrToUInt64(const QString &s);
bool TryStrToUInt64(const QString &s, uint64_t &value);

// ---------------------------------------------------------------------------------------------
// Booleans

// "-1"/"0", or the texts "True"/"False" when useBoolStrs.
QString BoolToStr(bool value, bool useBoolStrs = false);
// "True"/"False" in any letter case, or any number (non-zero = true).
bool TryStrToBool(const QString &s, bool &value);
bool StrToBool(const QString &s); // EConvertError "'%s' is not a valid boolean value"
bool StrToBoolDef(const QString &s, bool def);

// ---------------------------------------------------------------------------------------------
// Floating point and currency
//
// Rounding model: a double is first taken at 15 significant digits (its decimal precision)
// and that decimal is then rounded half away from zero to the digits shown, so
// FormatFloat("0", 2.5) is "3" and FormatFloat("0.00", 1.005) is "1,01". Round() alone rounds
// half to even, as the platform's Round does.

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Banker's rounding: Round(2.5) = 2, Round(3.5) = 4. Raises EInvalidOp for NaN,
// infinity or values beyond int64.
int64_t Round(double value);
int64_t Trunc(double value);
double Int(double value);
double Frac(double value);

// FloatToStrF(value, ffGeneral, 15, 0): "1,5", "1E20", "1E-5", "NAN", "INF", "-INF".
QString FloatToStr(double value, const TFormatSettings &fs = FormatSettings);
// FloatToStr's text appended to Text.
void AppendFloatToStr(QString &Text, double value, const TFormatSettings &fs = FormatSettings);
// precision: significant digits (1..18, clamped); digits: decimals for ffFixed, ffNumber and
// ffCurrency, minimum exponent digits (0..4) for ffGeneral and ffExponent.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &fs = FormatSettings);
// Format strings of the platform: "0", "#", ".", ",", "E+00"/"E-00"/"e+00", "'text'",
// "\"text\"" and the sections "positive;negative;zero".
QString FormatFloat(const QString &format, double value, const TFormatSettings &fs = FormatSettings);

// Decimal text with the settings' decimal separator, an optional exponent ("E+5"), blanks
// around it ignored; thousands separators are not accepted. Raises EConvertError
// "'%s' is not a valid floating point value".
double StrToFloat(const QString &s, const TFormatSettings &fs = FormatSettings);
double StrToFloatDef(const QString &s, double def, const TFormatSettings &fs = FormatSettings);
bool TryStrToFloat(const QString &s, double &value, const TFormatSettings &fs = FormatSettings);

// "1,5", "-12,3456": up to four decimals, trailing zeros dropped.
QString CurrToStr(Currency value, const TFormatSettings &fs = FormatSettings);
QString CurrToStrF(Currency value, TFloatFormat format, int digits,
                   const TFormatSettings &fs = FormatSettings);
QString FormatCurr(const QString &format, Currency value, const TFormatSettings &fs = FormatSettings);
// Parsed exactly from the decimal text (no detour through double), rounded half to even to
// four decimals. Raises EConvertError "'%s' is not a valid floating point value".
Currency StrToCurr(const QString &s, const TFormatSettings &fs = FormatSettings);
Currency StrToCurrDef(const QString &s, Currency def, const TFormatSettings &fs = FormatSettings);
bool TryStrToCurr(const QString &s, Currency &value, const TFormatSettings &fs = FormatSettings);
// Ties to even; EConvertError "'%s' is not a valid currency value" for NaN or out of range.
Currency FloatToCurr(double value);
bool TryFloatToCurr(double value, Currency &result);
inline double CurrToFloat(Currency value) { return value.ToDouble(); }

// ---------------------------------------------------------------------------------------------
// Format

// One argument of Format, like an element of an "array of const".
class TVarRec
{
public:
    enum Kind { vtInteger, vtInt64, vtUInt64, vtExtended, vtCurrency, vtString, vtChar, vtPointer };

    TVarRec(int v) : FKind(vtInteger), FInt(v) {}
    TVarRec(unsigned v) : FKind(vtInt64), FInt(v) {}
    TVarRec(long v) : FKind(vtInt64), FInt(v) {}
    TVarRec(unsigned long v) : FKind(vtUInt64), FUInt(v) {}
    TVarRec(long long v) : FKind(vtInt64), FInt(v) {}
    TVarRec(unsigned long long v) : FKind(vtUInt64), FUInt(v) {}
    TVarRec(double v) : FKind(vtExtended), FFloat(v) {}
    TVarRec(Currency v) : FKind(vtCurrency), FInt(v.Value) {}
    TVarRec(const QString &v) : FKind(vtString), FInt(0), FStr(v) {}
    TVarRec(const char *v) : FKind(vtString), FInt(0), FStr(QString::fromUtf8(v)) {}
    TVarRec(QChar v) : FKind(vtChar), FInt(v.unicode()), FStr(v) {}
    TVarRec(const void *v) : FKind(vtPointer), FUInt(reinterpret_cast<uintptr_t>(v)) {}

    Kind VType() const { return FKind; }
    int64_t AsInt64() const { return FInt; }
    uint64_t AsUInt64() const { return FUInt; }
    double AsDouble() const { return FFloat; }
    const QString &AsString() const { return FStr; }

private:
    Kind FKind;
    union {
        int64_t FInt;
        uint64_t FUInt;
        double FFloat;
    };
    QString FStr;
};

// The platform's Format: "%" ["index:"] ["-"] [width] ["." precision] type, with the types
// d u e f g n m p s x; width, precision and index may be "*" (taken from the arguments);
// "%%" is a percent sign. Raises EConvertError "Format '%s' invalid or incompatible with
// argument" for a bad specifier or a mismatched argument, "No argument for format '%s'" for a
// missing one.
QString Format(const QString &format, std::initializer_list<TVarRec> args,
               const TFormatSettings &fs = FormatSettings);

// ---------------------------------------------------------------------------------------------
// Strings (1-based positions like the platform's)

QString Trim(const QString &s);      // removes chars <= ' ' at both ends
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
QByteArray Trim(const QByteArray &s);
QString UpperCase(const QString &s); // ASCII letters only
QString LowerCase(const QString &s);
QString AnsiUpperCase(const QString &s); // all letters
QString AnsiLowerCase(const QString &s);
int CompareStr(const QString &a, const QString &b);  // ordinal; < 0, 0, > 0
int CompareText(const QString &a, const QString &b); // ordinal, ASCII letters folded
bool SameStr(const QString &a, const QString &b);
bool SameText(const QString &a, const QString &b);   // ASCII letters folded
// Case-insensitive for all letters (simple case folding, ordinal order).
int AnsiCompareText(const QString &a, const QString &b);
int AnsiCompareStr(const QString &a, const QString &b);
bool AnsiSameText(const QString &a, const QString &b);
bool AnsiSameStr(const QString &a, const QString &b);
QString QuotedStr(const QString &s);                          // 'it''s'
QString AnsiQuotedStr(const QString &s, QChar quote);
// Removes the quotes and undoubles inner ones; text that does not start with the quote is
// returned unchanged; text after the closing quote is dropped.
QString AnsiDequotedStr(const QString &s, QChar quote);
QString StringOfChar(QChar ch, int count);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
class TReplaceFlags
{
public:
    TReplaceFlags() = default;
    TReplaceFlags(std::initializer_list<TReplaceFlag> flags)
    {
        for (TReplaceFlag f : flags)
            FBits |= f;
    }
    bool Contains(TReplaceFlag f) const { return (FBits & f) != 0; }

private:
    int FBits = 0;
};
QString StringReplace(const QString &s, const QString &oldPattern, const QString &newPattern,
                      TReplaceFlags flags);

// 1-based position of substr in s at or after offset; 0 when absent.
int Pos(const QString &substr, const QString &s, int offset = 1);
int Pos(const QByteArray &substr, const QByteArray &s, int offset = 1);
// count characters from the 1-based index, clamped to the text; an index below 1 counts as 1.
QString Copy(const QString &s, int index, int count);
QByteArray Copy(const QByteArray &s, int index, int count);
// 1-based position of the last character of s that is one of delimiters; 0 when none.
int LastDelimiter(const QString &delimiters, const QString &s);

// ---------------------------------------------------------------------------------------------
// File names (POSIX: the path delimiter is "/")

inline constexpr char16_t PathDelim = u'/';
QString IncludeTrailingPathDelimiter(const QString &path);
QString ExcludeTrailingPathDelimiter(const QString &path);
QString ExtractFileName(const QString &fileName);
QString ExtractFilePath(const QString &fileName); // with the trailing delimiter
QString ExtractFileDir(const QString &fileName);  // without it
QString ExtractFileExt(const QString &fileName);  // with the dot: ".txt"
QString ChangeFileExt(const QString &fileName, const QString &extension);

// ---------------------------------------------------------------------------------------------

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();
