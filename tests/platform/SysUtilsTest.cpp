/*
 * Checks the text conversions, number formatting, Currency arithmetic and string helpers of the
 * platform layer against fixed expected results. Many tests walk a local table of cases and print
 * the failing input; two others compare two routes to the same text over pseudo-random values with
 * fixed seeds, so a failure repeats. Calls without a settings argument read the global
 * FormatSettings, and the expected texts with a decimal comma rely on it holding the Czech
 * settings. A test that needs other settings passes its own copy or swaps the global one through
 * TFormatSettingsOverride, which puts it back at the end of its scope. The locale fixture changes
 * state of the whole process and restores it after each run.
 */
#include "platform/SysUtils.h"

#include "platform/FloatDecimal.h"

#include "platform/PrintQt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <locale>
#include <string>

namespace {

const QChar Nbsp(0x00A0);

// Keeps the no-break spaces visible in the tables: N("1_234,50 Kč") has one between 1 and 2 but an
// ordinary space before Kč. An expected text passed through here cannot contain a real underscore.
QString N(const char *text) // test texts: "_" stands for the no-break space of the Czech settings
{
    QString s = QString::fromUtf8(text);
    s.replace(u'_', Nbsp);
    return s;
}

// Differs from the Czech settings in the decimal separator alone, so a result with a dot shows
// that the settings argument was used and not the global FormatSettings.
TFormatSettings DotSettings()
{
    TFormatSettings fs = TFormatSettings::Czech();
    fs.DecimalSeparator = u'.';
    return fs;
}

// Turns the expected exception into its message so that a test can compare it as text. If nothing
// is thrown, the marker string comes back and the comparison fails with a readable value. An
// exception of another type is not caught here and fails the test by itself.
template <typename F>
QString SysConvertErrorOf(F f)
{
    try {
        f();
    } catch (const EConvertError &e) {
        return e.Message;
    }
    return QStringLiteral("<no EConvertError>");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings

TEST(FormatSettingsTest, CzechDefaults)
{
    const TFormatSettings fs = TFormatSettings::Czech();
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, Nbsp);
    EXPECT_EQ(fs.DateSeparator, u'.');
    EXPECT_EQ(fs.TimeSeparator, u':');
    EXPECT_EQ(fs.ShortDateFormat, "dd.mm.yyyy");
    // Month names are indexed from 0, so January is 0 and December is 11.
    EXPECT_EQ(fs.LongMonthNames[0], QString::fromUtf8("leden"));
    EXPECT_EQ(fs.LongMonthNames[11], QString::fromUtf8("prosinec"));
    // The week starts with Sunday at index 0, which puts Monday ("po") at index 1.
    EXPECT_EQ(fs.LongDayNames[0], QString::fromUtf8("neděle"));
    EXPECT_EQ(fs.ShortDayNames[1], QString::fromUtf8("po"));
    EXPECT_EQ(fs.CurrencyString, QString::fromUtf8("Kč"));
}

TEST(FormatSettingsTest, OverrideRestoresPreviousSettings)
{
    const QChar before = FormatSettings.DecimalSeparator;
    {
        // The inner block matters: the previous settings return when this object is destroyed, so
        // the checks after the closing brace see the restored state. The last of them also needs
        // the settings found on entry to use a decimal comma.
        TFormatSettingsOverride o(TFormatSettings::Invariant());
        EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
        EXPECT_EQ(FloatToStr(2.25), "2.25");
    }
    EXPECT_EQ(FormatSettings.DecimalSeparator, before);
    EXPECT_EQ(FloatToStr(2.25), "2,25");
}

// The conversions must not follow the C, C++ or Qt locale of the process. A Czech C locale is
// built into a temporary folder when the system has none installed.
class ProcessLocaleTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // A null locale name only queries the current one. The C library may overwrite the
        // returned text on a later setlocale call, so it is kept as a std::string copy and not as
        // a pointer.
        FSavedC = std::setlocale(LC_ALL, nullptr);
        FSavedCpp = std::locale();
        FSavedQt = QLocale();
    }
    // Runs even when the test body was skipped or left early by a failed ASSERT, so a locale set
    // by Activate does not reach the tests that follow.
    void TearDown() override
    {
        std::setlocale(LC_ALL, FSavedC.c_str());
        std::locale::global(FSavedCpp);
        QLocale::setDefault(FSavedQt);
    }

    // Puts the locale in force for C and C++. A locale the system lacks is compiled from the
    // system's locale sources into a private folder and found through LOCPATH, whose path list
    // the C library keeps for good (not a leak of ours, so the leak check looks away).
    static bool Activate(const char *name)
    {
        // The plain setlocale call doubles as a test of whether the locale is installed.
        // std::locale(name) throws for an unknown name, so it is built only after setlocale has
        // accepted that name.
        if (std::setlocale(LC_ALL, name)) {
            std::locale::global(std::locale(name));
            return true;
        }
        // Static, so the folder lasts until the process ends and a locale compiled once is found
        // by the exists() check on a later call.
        static QTemporaryDir dir;
        if (!dir.isValid())
            return false;
        const QString path = dir.filePath(QString::fromLatin1(name));
        // For "cs_CZ.UTF-8" the source name passed to localedef is "cs_CZ", the part before the
        // dot, while the output folder keeps the full name, because that is what setlocale looks
        // for under LOCPATH. The exit code is not examined: the setlocale call below decides
        // whether the locale is usable.
        if (!QFile::exists(path))
            QProcess::execute(QStringLiteral("localedef"),
                              {QStringLiteral("-i"), QString::fromLatin1(name).section(u'.', 0, 0), QStringLiteral("-f"),
                               QStringLiteral("UTF-8"), path});
        qputenv("LOCPATH", QFile::encodeName(dir.path()));
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        bool ok = std::setlocale(LC_ALL, name) != nullptr;
        // std::locale looks the locale up by name as well, so it is built while LOCPATH is still
        // set.
        if (ok)
            std::locale::global(std::locale(name));
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        qunsetenv("LOCPATH");
        return ok;
    }

    std::string FSavedC;
    std::locale FSavedCpp;
    QLocale FSavedQt;
};

// Runs the same checks under both process locales, so that each separator is tested against an
// environment that suggests the other one. Under "C" the expected "1,5" cannot come from the
// process, and under the Czech locale the expected "1.5" cannot.
TEST_P(ProcessLocaleTest, ConversionsIgnoreTheProcessLocale)
{
    const char *name = GetParam();
    if (!Activate(name))
        GTEST_SKIP() << "locale " << name << " cannot be made here";
    QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
    // Guards against an empty success: if the Czech locale were not really active, the dot results
    // below would pass without proving anything. ASSERT ends the test here instead of going on.
    if (std::string(name) != "C") {
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the Czech locale is not in force";
    }

    // Fixes the global settings for the calls that take no settings argument, so their results do
    // not depend on what was in force before.
    TFormatSettingsOverride czech(TFormatSettings::Czech());
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(1.5, DotSettings()), "1.5");
    EXPECT_EQ(FloatToStr(1.5, TFormatSettings::Invariant()), "1.5");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, TFormatSettings::Invariant()), "1,234.50");
    EXPECT_EQ(Format("%.2f", {1.5}, TFormatSettings::Invariant()), "1.50");
    EXPECT_DOUBLE_EQ(StrToFloat("1.5", TFormatSettings::Invariant()), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_EQ(IntToStr(-1234567), "-1234567");
}

INSTANTIATE_TEST_SUITE_P(Locales, ProcessLocaleTest, ::testing::Values("C", "cs_CZ.UTF-8"));

// ---------------------------------------------------------------------------------------------
// Integers

TEST(IntegerTextTest, StrToIntAcceptsTheDelphiForms)
{
    // Hexadecimal text is read as a 32-bit pattern, decimal text as a signed value. So "$FFFFFFFF"
    // gives -1 and "$80000000" gives INT32_MIN, while decimal "2147483648" is one above the
    // maximum and is refused. Surrounding blanks are accepted, blanks between digits are not, and
    // a prefix or sign without digits is an error.
    struct Case
    {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"123", true, 123},           {" 12 ", true, 12},          {"\t-5", true, -5},
        {"+7", true, 7},              {"$FF", true, 255},          {"0x1f", true, 31},
        {"0X1F", true, 31},           {"-$10", true, -16},         {"$FFFFFFFF", true, -1},
        {"$80000000", true, INT32_MIN}, {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},     {"$100000000", false, 0},    {"", false, 0},
        {"  ", false, 0},             {"12a", false, 0},           {"1 2", false, 0},
        {"1.5", false, 0},            {"0x", false, 0},            {"$", false, 0},
        {"-", false, 0},              {"--1", false, 0},
    };
    for (const Case &c : cases) {
        int v = 12345;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        // The default -99 is not a value in the table, so a returned default cannot be mistaken
        // for a parsed number such as 0.
        EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
    }
    EXPECT_EQ(SysConvertErrorOf([] { StrToInt("abc"); }), "'abc' is not a valid integer value");
}

TEST(IntegerTextTest, Int64AndUnsignedLimits)
{
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    // The bit pattern rule again, now with 64 bits: sixteen F digits are -1. The decimal texts on
    // both sides of the limits show that overflow is reported and not wrapped.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 7), 7);
    EXPECT_EQ(StrToUInt64("18446744073709551615"), UINT64_MAX);
    uint64_t u;
    EXPECT_FALSE(TryStrToUInt64("18446744073709551616", u));
    EXPECT_FALSE(TryStrToUInt64("-1", u));
    EXPECT_THROW(StrToInt64(""), EConvertError);
}

TEST(IntegerTextTest, IntToStrAppendedGivesTheSameText)
{
    std::mt19937_64 random(7);
    QString text;
    for (int i = 0; i < 2000; ++i) {
        // The first six rounds use fixed edge values, including both ends of the range. The later
        // ones shift a random number right by 0 to 63 bits, which varies the length of the text: a
        // shift by 63 leaves only 0 or -1.
        const std::int64_t v = i < 6 ? std::array<std::int64_t, 6>{0, -1, 1, std::numeric_limits<std::int64_t>::min(),
                                           std::numeric_limits<std::int64_t>::max(), -10}[size_t(i)]
                                     : std::int64_t(random()) >> (random() % 64);
        text.truncate(0);
        // The text before the number shows that the function appends and does not overwrite. One
        // QString serves all rounds, so the call also meets a buffer that has been used before.
        text += u'#';
        AppendIntToStr(text, v);
        ASSERT_EQ(text, u'#' + IntToStr(v)) << v;
    }
    // Special values and the ones written with an exponent go the long way, with the same text.
    for (const double v : {0.0, -0.0, 1e15, 1e16, 1e-4, 1e-5, -1e20, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity(), 123456789012345.6, 5e-324}) {
        text.truncate(0);
        AppendFloatToStr(text, v);
        EXPECT_EQ(text, FloatToStr(v)) << v;
    }
}

TEST(IntegerTextTest, IntToStrAndHex)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
    // The second argument is a minimum width and never cuts digits off. A negative number shows
    // all the digits of its type: eight for the int -1, sixteen for INT64_MIN.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(INT64_MIN, 1), "8000000000000000");
}

TEST(BooleanTextTest, Conversions)
{
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
    struct Case
    {
        const char *text;
        bool ok, value;
    } cases[] = {{"True", true, true}, {"false", true, false}, {" TRUE ", true, true}, {"0", true, false},
                 {"-1", true, true},   {"2,5", true, true},    {"yes", false, false},  {"", false, false}};
    for (const Case &c : cases) {
        // Starts as the opposite of the expected value, so a call that reports success without
        // writing its result fails. Numeric text counts as true when it is not zero, which is why
        // "2,5" is true, read with the Czech comma.
        bool v = !c.value;
        EXPECT_EQ(TryStrToBool(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(SysConvertErrorOf([] { StrToBool("yes"); }), "'yes' is not a valid boolean value");
}

// ---------------------------------------------------------------------------------------------
// Floats

TEST(FloatTextTest, FloatToStrGeneralFormat)
{
    // At most 15 significant digits are shown, so 0.1 + 0.2 becomes "0,3" and 9.999999999999999,
    // which has 16, rounds up to "10". Plain notation holds up to 15 digits before the comma:
    // 123456789012345 stays as it is and 1e15 turns into "1E15". On the small side 0.0001 is still
    // plain and 1e-5 is not. Negative zero loses its sign.
    struct Case
    {
        double value;
        const char *text;
    } cases[] = {
        {1.5, "1,5"},
        {0.0, "0"},
        {-1.5, "-1,5"},
        {100.0, "100"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1e20, "-1E20"},
        {1e100, "1E100"},
        {0.0001, "0,0001"},
        {0.00012, "0,00012"},
        {1e-5, "1E-5"},
        {1.5e-7, "1,5E-7"},
        {9.999999999999999, "10"},
        {24999.75, "24999,75"},
        {-0.00012, "-0,00012"},
        {-0.0, "0"},
        {123456789012345.6, "123456789012346"},
        {-98765.4321, "-98765,4321"},
        {0.125, "0,125"},
        {5e-324, "4,94065645841247E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStr(c.value), N(c.text)) << c.text;
}

// The general format's digits are the value correctly rounded to 15 significant digits, however
// they are worked out: against that rounding itself over random bit patterns (normal and
// subnormal), short decimals (whose shortest form is also their rounded one) and the values just
// beside them, which round to 15 digits differently from their shortest form.
TEST(FloatTextTest, DecimalDigitsAreTheValueRoundedTo15Digits)
{
    // The reference result. Scientific notation with 14 decimals gives 15 significant digits; the
    // decimal point and trailing zeros are dropped. The exponent goes up by one because TDecimal
    // puts the point before the first digit: 1.5 prints as 1.5 with exponent 0 and is expected as
    // digits "15" with exponent 1.
    auto Rounded = [](double v) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
        std::string digits;
        const char *p = buf;
        for (; p < res.ptr && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                digits += *p;
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        return std::make_pair(digits, digits.empty() ? 0 : std::atoi(p + 1) + 1);
    };
    // Zero, infinities and NaN are passed over, since random bit patterns can produce them and
    // they have no digits to compare. A failed ASSERT leaves only this lambda, so the loops below
    // continue with further values.
    auto Check = [&](double v) {
        if (!std::isfinite(v) || v == 0.0)
            return;
        const zp::TDecimal d = zp::DecimalOf(v, 15);
        std::string digits;
        // Digits holds numbers from 0 to 9 and not characters, hence the added '0'.
        for (int i = 0; i < d.Count; ++i)
            digits += char('0' + d.Digits[i]);
        const auto expected = Rounded(v);
        ASSERT_EQ(digits, expected.first) << v;
        ASSERT_EQ(d.Exponent, expected.second) << v;
        ASSERT_EQ(d.Negative, std::signbit(v)) << v;
        // Appended to a reused buffer: the same text.
        QString text = QStringLiteral("x");
        AppendFloatToStr(text, v);
        ASSERT_EQ(text, QStringLiteral("x") + FloatToStr(v)) << v;
    };
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        double v;
        // Copying the bytes reinterprets the 64 random bits as a double without breaking the
        // aliasing rules, which a pointer cast would do.
        std::memcpy(&v, &bits, sizeof v);
        Check(v);
        // A short decimal and its neighbours a few units in the last place away.
        const double shortValue = double(std::int64_t(random() % 2000000001) - 1000000000) /
                                  std::pow(10.0, double(random() % 12));
        double near = shortValue;
        Check(near);
        for (int k = 0; k < 3; ++k) {
            // Steps toward positive infinity, so a negative value moves toward zero. From 0 the
            // first step is the smallest subnormal number.
            near = std::nextafter(near, std::numeric_limits<double>::infinity());
            Check(near);
        }
        // Scales by 10 to the power -300 to 299. The largest product is about 1e308, which still
        // fits in a double, so large values are tested and not lost to infinity.
        Check(shortValue * std::pow(10.0, double(int(random() % 600) - 300)));
    }
    // Range limits, the largest subnormal number and values where rounding carries through all
    // digits: 999999999999999.9 rounds to 15 digits as a single "1" with exponent 16.
    for (const double v : {std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
             std::numeric_limits<double>::max(), std::nextafter(std::numeric_limits<double>::min(), 0.0), 1e15,
             999999999999999.9, 9999999999999999.0, 0.1 + 0.2, 1.0 / 3, 5e-324})
        Check(v);
}

TEST(FloatTextTest, FloatToStrFFormats)
{
    // Precision is the number of significant digits and is applied first: 1234.5678 with precision
    // 4 becomes 1235, and two decimals then give "1235,00". With ffExponent and ffGeneral the last
    // number is instead the least count of exponent digits, so 2 gives "E+03" and 0 gives "E-4". A
    // fixed number too large for its precision, such as 1e20 with 15, falls back to the exponent
    // form.
    struct Case
    {
        double value;
        TFloatFormat format;
        int precision, digits;
        const char *text;
    } cases[] = {
        {1234.5678, ffFixed, 15, 2, "1234,57"},
        {1234.5678, ffFixed, 4, 2, "1235,00"},
        {2.5, ffFixed, 15, 0, "3"},
        {-0.001, ffFixed, 15, 2, "0,00"},
        {0.5, ffFixed, 15, 3, "0,500"},
        {1e20, ffFixed, 15, 2, "1E20"},
        {1234567.891, ffNumber, 15, 2, "1_234_567,89"},
        {-999.999, ffNumber, 15, 2, "-1_000,00"},
        {1234.5678, ffExponent, 4, 2, "1,235E+03"},
        {0.000123, ffExponent, 3, 0, "1,23E-4"},
        {0.0, ffExponent, 3, 2, "0,00E+00"},
        {1234.5, ffCurrency, 15, 2, "1_234,50 Kč"},
        {-1234.5, ffCurrency, 15, 2, "-1_234,50 Kč"},
        {0.125, ffGeneral, 2, 0, "0,13"},
        {1e-7, ffGeneral, 15, 2, "1E-07"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), N(c.text)) << c.text;
}

TEST(FloatTextTest, CurrencyPatterns)
{
    TFormatSettings fs = TFormatSettings::Czech();
    fs.CurrencyString = QStringLiteral("$");
    // The position in the array is the NegCurrFormat value, so the order must not change. The
    // Czech result "-1_234,50 Kč" in the test above has the shape of entry 8, with the sign first
    // and a space before the symbol.
    const char *negative[16] = {"($1,00)", "-$1,00",  "$-1,00",  "$1,00-",  "(1,00$)",  "-1,00$",
                                "1,00-$",  "1,00$-",  "-1,00 $", "-$ 1,00", "1,00 $-",  "$ 1,00-",
                                "$ -1,00", "1,00- $", "($ 1,00)", "(1,00 $)"};
    for (int i = 0; i < 16; ++i) {
        fs.NegCurrFormat = uint8_t(i);
        EXPECT_EQ(FloatToStrF(-1, ffCurrency, 15, 2, fs), negative[i]) << i;
    }
    const char *positive[4] = {"$1,00", "1,00$", "$ 1,00", "1,00 $"};
    for (int i = 0; i < 4; ++i) {
        fs.CurrencyFormat = uint8_t(i);
        EXPECT_EQ(FloatToStrF(1, ffCurrency, 15, 2, fs), positive[i]) << i;
    }
}

// FormatFloat rounds the decimal value half away from zero ("0" of 2.5 is "3", as the
// platform's formatter shows it), while Round() rounds half to even.
TEST(FloatTextTest, FormatFloatPatterns)
{
    // Rounding starts from the decimal value and not from the exact binary one: 1.005 is stored
    // slightly below 1.005 and still gives "1,01". A result that rounds to zero shows no minus
    // sign, as -0.001 with "0.00" does.
    struct Case
    {
        // Up to three sections separated by semicolons serve positive, negative and zero values.
        // The zero section is chosen after rounding, so 0.04 with "0.0" prints "zero". With an
        // empty negative section the first one is used with a minus sign. Quoted text is copied as
        // it is, and an empty format gives the general form.
        const char *format;
        double value;
        const char *text;
    } cases[] = {
        {"0", 2.5, "3"},
        {"0", 3.5, "4"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},
        {"0.00", 1.005, "1,01"},
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.001, "0,00"},
        {"#,##0.00", 1234567.891, "1_234_567,89"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0", -1234567, "-1_234_567"},
        {"#.##", 0.5, ",5"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1,5"},
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.555, "1,56"},
        {"000", 7, "007"},
        {"#", 0, ""},
        {"0", 1e20, "100000000000000000000"},
        {"0.00E+00", 1234, "1,23E+03"},
        {"0.00E-00", 1234, "1,23E03"},
        {"0.00E+00", 0.00012345, "1,23E-04"},
        {"0.00e+0", -1234, "-1,23e+3"},
        {"0;(0);'nula'", -5, "(5)"},
        {"0;(0);'nula'", 0, "nula"},
        {"0;(0);'nula'", 5, "5"},
        {"0.0;-0.0;'zero'", 0.04, "zero"},
        {"0;;'zero'", -5, "-5"},
        {"'Cena: '0.00' Kč'", 12.5, "Cena: 12,50 Kč"},
        {"\"x\"0", 1, "x1"},
        {"", 1.5, "1,5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value), N(c.text)) << c.format << " " << c.value;
}

TEST(FloatTextTest, StrToFloatForms)
{
    // Only the decimal separator of the settings is accepted, so "1.5" is refused here and so are
    // grouped digits. Digits may be missing on one side of the comma but not on both. The two
    // range errors differ: "1E-400" is accepted as 0, while "1E400" is refused.
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1,5", true, 1.5},     {" -1,5E3 ", true, -1500}, {",5", true, 0.5},   {"5,", true, 5},
        {"1e-2", true, 0.01},   {"+2", true, 2},           {"0", true, 0},      {"1E-400", true, 0},
        {"1.5", false, 0},      {"1e", false, 0},          {"", false, 0},      {"1 000", false, 0},
        {"1E400", false, 0},    {"abc", false, 0},         {",", false, 0},     {"1,5x", false, 0},
        {"0,1", true, 0.1},     {"123456789012345678901234567890", true, 1.2345678901234568e29},
    };
    for (const Case &c : cases) {
        double v = -99;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text; // exact: the parse is correctly rounded
        }
    }
    EXPECT_EQ(StrToFloat("1.5", DotSettings()), 1.5);
    EXPECT_EQ(StrToFloatDef("x", 7), 7);
    EXPECT_EQ(SysConvertErrorOf([] { StrToFloat("abc"); }), "'abc' is not a valid floating point value");
}

TEST(FloatTextTest, RoundIsBankersAndChecked)
{
    // Exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; anything beyond the
    // half goes up, as 2.5001 gives 3.
    struct Case
    {
        double value;
        int64_t rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {0.5, 0}, {1.5, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(Round(c.value), c.rounded) << c.value;
    // The result is an int64_t, whose maximum is about 9.22e18, so 1e19 has to raise an error, as
    // does NaN.
    EXPECT_THROW(Round(1e19), EInvalidOp);
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
    EXPECT_EQ(Trunc(-2.7), -2);
    // Trunc cuts toward zero, and Frac returns the rest with the sign of its argument.
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
}

// ---------------------------------------------------------------------------------------------
// Currency

TEST(CurrencyTest, TextConversions)
{
    // Currency stores the amount times 10000 in 64 bits. "1,23455" is 12345.5 units and goes to
    // the even 12346, "1,23445" is 12344.5 and goes to 12344, and "1,234451" is past the half and
    // goes up. The limits need exact decimal parsing: 922337203685477,5807 fits and ...5808 does
    // not, yet both would be the same number as a double.
    struct Case
    {
        const char *text;
        bool ok;
        int64_t scaled;
    } cases[] = {
        {"1,5", true, 15000},
        {"-1234,5678", true, -12345678},
        {"1,23455", true, 12346}, // a tie rounds to even
        {"1,23445", true, 12344},
        {"1,234451", true, 12345},
        {"-0,00005", true, 0},
        {"1E2", true, 1000000},
        {"922337203685477,5807", true, INT64_MAX},
        {"-922337203685477,5808", true, INT64_MIN},
        {"922337203685477,5808", false, 0},
        {"abc", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        Currency v;
        EXPECT_EQ(TryStrToCurr(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.Value, c.scaled) << c.text;
        }
    }
    EXPECT_EQ(CurrToStr(Currency::FromScaled(15000)), "1,5");
    EXPECT_EQ(CurrToStr(Currency::FromScaled(-12345678)), "-1234,5678");
    EXPECT_EQ(CurrToStr(Currency()), "0");
    EXPECT_EQ(CurrToStr(Currency::FromScaled(INT64_MAX)), "922337203685477,5807");
    EXPECT_EQ(CurrToStrF(Currency::FromScaled(12345678), ffCurrency, 2), N("1_234,57 Kč"));
    EXPECT_EQ(SysConvertErrorOf([] { StrToCurr("x"); }), "'x' is not a valid floating point value");
}

TEST(CurrencyTest, FromDouble)
{
    // 1.23456 is 12345.6 units and becomes 12346. NaN and amounts out of range raise EConvertError
    // here, whereas Round raises EInvalidOp.
    EXPECT_EQ(FloatToCurr(1.23456).Value, 12346);
    EXPECT_EQ(FloatToCurr(-1.23454).Value, -12345);
    EXPECT_EQ(FloatToCurr(0.5).Value, 5000);
    EXPECT_THROW(FloatToCurr(std::nan("")), EConvertError);
    EXPECT_THROW(FloatToCurr(1e30), EConvertError);
    EXPECT_DOUBLE_EQ(Currency::FromScaled(15000).ToDouble(), 1.5);
    EXPECT_LT(Currency::FromScaled(1), Currency::FromScaled(2));
}

// ---------------------------------------------------------------------------------------------
// Format

TEST(FormatTest, Specifiers)
{
    int marker = 0;
    // A precision means minimum digits for %d and %x, a maximum length for %s, decimals for %f and
    // significant digits for %e. A star takes the width from the argument list before the value
    // itself, and after an explicit index such as %0:s the next plain specifier uses the following
    // argument.
    struct Case
    {
        QString format;
        // The list only refers to an array of arguments. That array lives as long as cases because
        // Case is an aggregate initialised in place; adding a constructor or copying the cases
        // into a container would leave the lists dangling.
        std::initializer_list<TVarRec> args;
        QString text;
    };
    const Case cases[] = {
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {7}, "007"},
        {"%.3d", {-7}, "-007"},
        {"%d", {int64_t(1) << 40}, "1099511627776"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%s and %s", {"a", "b"}, "a and b"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%0:s %s", {"a", "b"}, "a b"},
        {"%.2s", {"abcd"}, "ab"},
        {"%*d", {5, 42}, "   42"},
        {"%-*s|", {3, "a"}, "a  |"},
        {"%s", {QChar(u'ž')}, "ž"},
        {"%f", {1.5}, "1,50"},
        {"%.1f", {2.25}, "2,3"},
        {"%.0f", {-0.4}, "0"},
        {"%n", {1234567.891}, N("1_234_567,89")},
        {"%m", {1234.5}, N("1_234,50 Kč")},
        {"%m", {Currency::FromScaled(-15000)}, "-1,50 Kč"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {1234.5}, "1,23E+003"},
        {"%g", {1.5}, "1,5"},
        {"%g", {1e20}, "1E20"},
        {"100%%", {}, "100%"},
        {"%s", {QString::fromUtf8("čeština")}, QString::fromUtf8("čeština")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.text) << c.format.toStdString();
    // The address differs from run to run, so only the length of the text is compared.
    EXPECT_EQ(Format("%p", {static_cast<const void *>(&marker)}).size(), 16);
}

TEST(FormatTest, Errors)
{
    // Two kinds of failure have their own message: an argument of the wrong type or a malformed
    // specifier, and an argument that is not there. Both quote the whole format string. Integers
    // are not converted for %f, so {1} is refused.
    EXPECT_EQ(SysConvertErrorOf([] { Format("%d", {"x"}); }), "Format '%d' invalid or incompatible with argument");
    EXPECT_EQ(SysConvertErrorOf([] { Format("%s", {1}); }), "Format '%s' invalid or incompatible with argument");
    EXPECT_EQ(SysConvertErrorOf([] { Format("%f", {1}); }), "Format '%f' invalid or incompatible with argument");
    EXPECT_EQ(SysConvertErrorOf([] { Format("%d %d", {1}); }), "No argument for format '%d %d'");
    EXPECT_EQ(SysConvertErrorOf([] { Format("%k", {1}); }), "Format '%k' invalid or incompatible with argument");
    EXPECT_EQ(SysConvertErrorOf([] { Format("50%", {}); }), "Format '50%' invalid or incompatible with argument");
    EXPECT_EQ(SysConvertErrorOf([] { Format("%5:s", {"a"}); }), "No argument for format '%5:s'");
}

// ---------------------------------------------------------------------------------------------
// Strings

TEST(StringRoutinesTest, TrimAndCase)
{
    EXPECT_EQ(Trim(QStringLiteral(" \t a b \n\x01")), "a b");
    EXPECT_EQ(TrimLeft(QStringLiteral("  a ")), "a ");
    EXPECT_EQ(TrimRight(QStringLiteral("  a ")), "  a");
    EXPECT_EQ(Trim(QString(Nbsp) + "a"), QString(Nbsp) + "a"); // only chars <= ' '
    EXPECT_EQ(Trim(QByteArray(" ab\t")), QByteArray("ab"));
    // The plain functions change only ASCII letters and leave č alone, while the Ansi variants
    // convert it too. SameText and AnsiSameText differ in the same way.
    EXPECT_EQ(UpperCase(QString::fromUtf8("čapek")), QString::fromUtf8("čAPEK"));
    EXPECT_EQ(AnsiUpperCase(QString::fromUtf8("čapek")), QString::fromUtf8("ČAPEK"));
    EXPECT_EQ(LowerCase(QString::fromUtf8("ČAPEK")), QString::fromUtf8("Čapek"));
    EXPECT_EQ(AnsiLowerCase(QString::fromUtf8("ČAPEK")), QString::fromUtf8("čapek"));
    EXPECT_TRUE(SameText("Abc", "aBC"));
    EXPECT_FALSE(SameText(QString::fromUtf8("Č"), QString::fromUtf8("č")));
    EXPECT_TRUE(AnsiSameText(QString::fromUtf8("Č"), QString::fromUtf8("č")));
    // CompareStr goes by character code, where 'B' (66) is before 'a' (97). CompareText ignores
    // case, so the same pair comes out in the opposite order.
    EXPECT_LT(CompareStr("B", "a"), 0);
    EXPECT_GT(CompareText("B", "a"), 0);
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareStr("ab", "abc"), 0);
}

TEST(StringRoutinesTest, Quoting)
{
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", u'"'), "\"a\"\"b\"");
    // Text without an opening or closing quote comes back unchanged. Reading stops at the closing
    // quote, so "'a'b" gives "a" and the rest is dropped.
    struct Case
    {
        const char *in, *out;
    } cases[] = {{"'abc'", "abc"}, {"'ab''c'", "ab'c"}, {"abc", "abc"},  {"'abc", "'abc"},
                 {"'a'b", "a"},    {"''", ""},          {"''x", "''x"},  {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(AnsiDequotedStr(c.in, u'\''), c.out) << c.in;
}

TEST(StringRoutinesTest, ReplacePosCopy)
{
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", {}), "aXb-c");
    EXPECT_EQ(StringReplace("axbxc", "x", "-", {}), "a-bxc");
    EXPECT_EQ(StringReplace("axbXc", "x", "-", {rfReplaceAll}), "a-bXc");
    EXPECT_EQ(StringReplace("axbXc", "x", "-", {rfReplaceAll, rfIgnoreCase}), "a-b-c");
    // Inserted text is not searched again; otherwise replacing "a" with "aa" would not end. An
    // empty search text leaves the input unchanged.
    EXPECT_EQ(StringReplace("aaa", "a", "aa", {rfReplaceAll}), "aaaaaa");
    EXPECT_EQ(StringReplace("abc", "", "x", {rfReplaceAll}), "abc");
    EXPECT_EQ(StringReplace(QString::fromUtf8("Žluť"), QString::fromUtf8("ž"), "Z", {rfIgnoreCase}), "Zluť");

    // Positions count from 1, which leaves 0 free to mean not found. An empty search text and a
    // start position of 0 also give 0.
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb")), 2);
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
    EXPECT_EQ(Pos(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QStringLiteral(""), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QStringLiteral("a"), QStringLiteral("abc"), 0), 0);
    EXPECT_EQ(Pos(QByteArray("c"), QByteArray("abc")), 3);

    // An index below 1 is treated as 1 without shortening the count, so (0, 2) still gives two
    // characters. A count past the end is cut, and a zero or negative one gives an empty text.
    struct Case
    {
        int index, count;
        const char *out;
    } cases[] = {{1, 2, "ab"}, {2, 100, "bcd"}, {0, 2, "ab"}, {-5, 1, "a"}, {5, 1, ""}, {2, 0, ""}, {2, -1, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(Copy(QStringLiteral("abcd"), c.index, c.count), c.out) << c.index << "," << c.count;
    EXPECT_EQ(Copy(QByteArray("abcd"), 3, 5), QByteArray("cd"));
    EXPECT_EQ(StringOfChar(u'x', 3), "xxx");
    EXPECT_EQ(LastDelimiter("/.", "a/b.c"), 4);
}

TEST(StringRoutinesTest, FileNames)
{
    // The folder part keeps its final slash, and ExtractFileDir drops it except for the root. The
    // extension starts at the last dot of the file name, so a dot in a folder name does not count,
    // while ".bashrc" is all extension.
    struct Case
    {
        const char *path, *name, *dir, *dirNoDelim, *ext;
    } cases[] = {
        {"/home/u/a.txt", "a.txt", "/home/u/", "/home/u", ".txt"},
        {"a.tar.gz", "a.tar.gz", "", "", ".gz"},
        {"/a.b/c", "c", "/a.b/", "/a.b", ""},
        {"/x", "x", "/", "/", ""},
        {".bashrc", ".bashrc", "", "", ".bashrc"},
        {"dir/", "", "dir/", "dir", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtractFileDir(c.path), c.dirNoDelim) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("/a.b/c.txt", ".ini"), "/a.b/c.ini");
    EXPECT_EQ(ChangeFileExt("/a.b/c", ".ini"), "/a.b/c.ini");
    EXPECT_EQ(ChangeFileExt("c.txt", ""), "c");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/"), "/tmp");
}

TEST(StringRoutinesTest, AbortRaisesEAbort)
{
    EXPECT_THROW(Abort(), EAbort);
}
