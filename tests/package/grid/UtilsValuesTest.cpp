// The checks and normalisations of typed numbers, dates and times, as tables of cases; the real
// number check against the grammar it implements on every short text; the date check against the
// calendar on every day of its years.
#include "package/grid/Utils.h"
#include "platform/SysUtils.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A full stop as the decimal separator for the duration of a test.
class DotLocale : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so every test gets its own override,
    // in force before the test body runs.
    DotLocale() : FOver(Dot()) {}
    // Static because the constructor calls it while FOver is still to be built; it must not use
    // any member.
    static TFormatSettings Dot()
    {
        TFormatSettings F = TFormatSettings::Czech();
        // The other Czech settings stay as they are, so the date cases run with the Czech date and
        // time formats. With this separator "1,5" is no real number below.
        F.DecimalSeparator = QLatin1Char('.');
        return F;
    }

private:
    TFormatSettingsOverride FOver;
};

using UtilsNumbers = DotLocale;
using UtilsDates = DotLocale;

} // namespace

TEST_F(UtilsNumbers, WholeNumbers)
{
    // Negative allows one leading minus and nothing more. The twenty nines exceed 64 bits and
    // still pass, because the check judges the characters, not the value. The Arabic-Indic digit
    // must fail though Unicode counts it as a digit; it needs the UTF-8 decoding below.
    struct
    {
        const char *Text;
        bool Negative, Want;
    } Cases[] = {{"", false, false}, {"", true, false}, {"0123", false, true}, {"-12", false, false},
        {"-12", true, true}, {"-", true, false}, {"1-2", true, false}, {"--1", true, false}, {" 1", false, false},
        {"١", false, false}, {"99999999999999999999", false, true}};
    for (const auto &Case : Cases)
        EXPECT_EQ(is_num(QString::fromUtf8(Case.Text), Case.Negative), Case.Want) << Case.Text;
}

TEST_F(UtilsNumbers, RealNumbers)
{
    // Without Signum a leading minus is refused. Without Realnum so are a fraction and a negative
    // exponent: "1E+5" stays whole and passes, "1E-5" does not.
    struct
    {
        const char *Text;
        bool Signum, Realnum, Want;
    } Cases[] = {
        {"1", true, true, true}, {"-1", true, true, true}, {"+1", true, true, true}, {"1.5", true, true, true},
        {"1E5", true, true, true}, {"1e-5", true, true, true}, {"+.5", true, true, true}, {"", true, true, false},
        {"-", true, true, false}, {".5", true, true, false}, {"1.", true, true, false}, {"1E", true, true, false},
        {"1E+", true, true, false}, {"1x", true, true, false}, {"1.5", true, false, false},
        {"1E-5", true, false, false}, {"1E+5", true, false, true}, {"-1", false, true, false},
        {"1,5", true, true, false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(is_real(QString::fromLatin1(Case.Text), Case.Signum, Case.Realnum), Case.Want)
            << Case.Text << " " << Case.Signum << Case.Realnum;
}

TEST_F(UtilsNumbers, RealNumbersAgreeWithTheirGrammarOnEveryShortText)
{
    // One or two characters for each class the grammar tells apart: digits, signs, separator,
    // exponent letter, and x for everything foreign. The small e is left to the table above, since
    // each further letter multiplies the number of texts.
    const QString Alphabet = QStringLiteral("01+-.Ex");
    // Bit 0 is Signum and bit 1 is Realnum, so 2 means no minus sign but fractions allowed.
    for (int Flags = 0; Flags < 4; ++Flags) {
        const bool Signum = Flags & 1, Realnum = Flags & 2;
        // A sign alone is no number; digits may be missing after a sign but not before the
        // separator; the exponent takes digits or a sign with digits, minus only with fractions.
        const QString First = Signum ? QStringLiteral("[0-9+-]") : QStringLiteral("[0-9+]");
        const QString Fraction = Realnum ? QStringLiteral("(?:\\.[0-9]+)?") : QString();
        const QString Exponent = Realnum ? QStringLiteral("(?:[Ee](?:[0-9]+|[+-][0-9]+))?")
                                         : QStringLiteral("(?:[Ee](?:[0-9]+|\\+[0-9]+))?");
        // The lookahead refuses a lone sign, which would otherwise match with all the later parts
        // empty; "+.5" still passes because more text follows the sign.
        const QRegularExpression Grammar(
            QStringLiteral("^(?![+-]$)") + First + QStringLiteral("[0-9]*") + Fraction + Exponent + QLatin1Char('$'));
        // The list is also the queue: it starts with the empty text and grows during the loop,
        // shorter texts before longer ones.
        std::vector<QString> Texts{QString()};
        int Checked = 0;
        // An index, not an iterator, because push_back may move the elements; the size is read
        // again on every pass.
        for (size_t From = 0; From < Texts.size(); ++From) {
            // A copy for the same reason: a reference would dangle once the list reallocates while
            // T is still being extended.
            const QString T = Texts[From];
            ASSERT_EQ(is_real(T, Signum, Realnum), Grammar.match(T).hasMatch())
                << T.toStdString() << " signum " << Signum << " realnum " << Realnum;
            ++Checked;
            // Texts of four characters are the last to be extended, so the longest have five and
            // the loop ends.
            if (T.size() < 5)
                for (QChar C : Alphabet)
                    Texts.push_back(T + C);
        }
        // The powers of 7 from 0 to 5, together 19608 texts; a smaller count would mean that part
        // of the enumeration was skipped.
        EXPECT_EQ(Checked, 1 + 7 + 49 + 343 + 2401 + 16807);
    }
}

TEST_F(UtilsNumbers, FractionDigitsResolutionAndFixedPoint)
{
    EXPECT_EQ(float_fractdigits(QStringLiteral("3.1415")), 4);
    EXPECT_EQ(float_fractdigits(QStringLiteral("12")), 0);
    // Trailing zeros count: "2.50" has two fraction digits, hence a step of 0.01.
    EXPECT_DOUBLE_EQ(float_resolution(QStringLiteral("2.50")), 0.01);
    EXPECT_DOUBLE_EQ(float_resolution(QStringLiteral("7")), 1);
    EXPECT_EQ(float_str(2.5, 2), QStringLiteral("2.50"));
    EXPECT_EQ(float_str(-0.125, 1), QStringLiteral("-0.1"));
    {
        // Lies over the fixture's override until the block ends. Output follows the comma, while
        // reading the fraction digits accepts the comma and the full stop alike.
        TFormatSettingsOverride Czech(TFormatSettings::Czech());
        EXPECT_EQ(float_str(2.5, 2), QStringLiteral("2,50"));
        EXPECT_EQ(float_fractdigits(QStringLiteral("1,25")), 2);
        EXPECT_EQ(float_fractdigits(QStringLiteral("1.5")), 1);
    }
    // The upper bound wins over the lower: 5 is below 10, yet the result is 8.
    EXPECT_EQ(IntAlign(5, 10, 8), 8);
    // An upper bound of -1 means none; taken literally it would turn 5 into -1.
    EXPECT_EQ(IntAlign(5, -1, -1), 5);
    EXPECT_EQ(IntAlign(50, 10, -1), 50);
    EXPECT_EQ(IntAlign(5, 10, -1), 10);
    // The point lies on the left and the bottom edge and counts as inside, unlike with PtInRect,
    // which leaves out the right and bottom edges.
    EXPECT_TRUE(is_inRect(10, 20, TRect(10, 5, 30, 20)));
    EXPECT_FALSE(is_inRect(31, 6, TRect(10, 5, 30, 20)));
}

TEST_F(UtilsDates, NormalisedDatesAndTimes)
{
    // Years of one or two digits are taken as 20xx, so 0 gives 2000 and 99 gives 2099. Incomplete
    // or overflowing input mostly gives zeros rather than an error, and a date without a time
    // gives an empty text from the combined function.
    struct
    {
        // The three functions share one signature, so a pointer in each row lets one table serve
        // them all.
        QString (*Normalise)(const QString &);
        const char *Text, *Want;
    } Cases[] = {
        {str_NormalizeDate, "1.2.23", "01022023"},
        {str_NormalizeDate, "  15.10.1999 ", "15101999"},
        {str_NormalizeDate, "1.2", "01000000"},
        {str_NormalizeDate, "12", "00000000"},
        {str_NormalizeDate, "1.2.0", "01022000"},
        {str_NormalizeDate, "99999999999.1.2020", "00000000"},
        {str_NormalizeDate, "1.1.99999999999", "00000000"},
        {str_NormalizeTime, "8:5", "080500"},
        {str_NormalizeTime, "8:05:07", "080507"},
        {str_NormalizeTime, "8", "0000"},
        {str_NormalizeTime, "1:99999999999", "000000"},
        {str_NormalizeDateTime, "1.1.2020 10:00", "01012020100000"},
        {str_NormalizeDateTime, " 3.12.99  7:8:9 ", "03122099070809"},
        {str_NormalizeDateTime, "1.1.2020", ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(Case.Normalise(QString::fromLatin1(Case.Text)), QString::fromLatin1(Case.Want)) << Case.Text;
    // A part that is no integer is the conversion's error (the checks never let one through).
    EXPECT_THROW(str_NormalizeDate(QStringLiteral("a.b.c")), EConvertError);
    EXPECT_THROW(str_NormalizeTime(QStringLiteral("x:1")), EConvertError);
}

TEST_F(UtilsDates, ValidDatesTimesAndBoth)
{
    // The kinds exclude one another: a date with a time is not a valid date, nor is a date alone a
    // valid date with time. "1.1.99" passes as 2099, within the years 1900 to 2100.
    struct
    {
        const char *Text;
        bool Date, Time, DateTime;
    } Cases[] = {
        {"29.2.2023", false, false, false}, {"29.2.2024", true, false, false}, {"1.1.1899", false, false, false},
        {"1.1.99", true, false, false}, {"1.13.2020", false, false, false}, {"31.4.2020", false, false, false},
        {"30.2.2020", false, false, false}, {"0.1.2020", false, false, false}, {"1.1.2101", false, false, false},
        {"1.1", false, false, false}, {"-1.1.2020", false, false, false},
        {"99999999999.1.2020", false, false, false}, {"1.1.99999999999", false, false, false},
        {"24:00", false, false, false}, {"23:59:60", false, false, false}, {"7:30", false, true, false},
        {" 23:59:59 ", false, true, false}, {"7:99999999999", false, false, false}, {"7", false, false, false},
        {"1.1.2020 10:00", false, false, true}, {"1.1.2020", true, false, false},
        {"29.2.2023 10:00", false, false, false}, {"1.1.2020 25:00", false, false, false},
    };
    for (const auto &Case : Cases) {
        const QString T = QString::fromLatin1(Case.Text);
        EXPECT_EQ(is_validDate(T), Case.Date) << Case.Text;
        EXPECT_EQ(is_validTime(T), Case.Time) << Case.Text;
        EXPECT_EQ(is_validDateTime(T), Case.DateTime) << Case.Text;
    }
}

// The walk meets existing days only, so it cannot notice a check that accepts 29.2.1900. The
// second part covers that: 1900 and 2100 are no leap years, being divisible by 100 but not by 400,
// while 2000 is one.
TEST_F(UtilsDates, EveryDayOfTheCalendarAgreesWithQt)
{
    // Starts a month before the accepted years and ends a month after them, so both limits are
    // crossed.
    for (QDate D(1899, 12, 1); D <= QDate(2101, 1, 31); D = D.addDays(1)) {
        const bool InRange = D.year() >= 1900 && D.year() <= 2100;
        const QString T = QStringLiteral("%1.%2.%3").arg(D.day()).arg(D.month()).arg(D.year());
        // ASSERT stops at the first wrong day; EXPECT could report tens of thousands.
        ASSERT_EQ(is_validDate(T), InRange) << T.toStdString();
    }
    // Days that do not exist: the 29th to 31st of every month of a few years.
    for (int Y : {1900, 1996, 2000, 2023, 2100})
        for (int M = 1; M <= 12; ++M)
            for (int Day = 29; Day <= 31; ++Day)
                ASSERT_EQ(is_validDate(QStringLiteral("%1.%2.%3").arg(Day).arg(M).arg(Y)), QDate::isValid(Y, M, Day))
                    << Day << "." << M << "." << Y;
}
