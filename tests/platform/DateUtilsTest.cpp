/*
 * Checks dates held as a floating-point day count: the whole part counts days from 30 December
 * 1899 and the fraction is the time of day. The tests go from encoding and decoding through
 * arithmetic to formatting and parsing, with much attention to days before zero, where the sign
 * belongs to the day alone. Formatting and parsing without explicit settings use shared current
 * settings, and Now, Date and Time use a replaceable clock. Tests that depend on either install
 * scoped override objects.
 */
#include "platform/DateUtils.h"

#include "platform/PrintQt.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Returns the message of the EConvertError that f raises. If f raises nothing, a marker text comes
// back, so the comparison in the test fails with a readable value. Exceptions of other types pass
// through.
template <typename F>
QString ConvertErrorOf(F f)
{
    try {
        f();
    } catch (const EConvertError &e) {
        return e.Message;
    }
    return QStringLiteral("<no EConvertError>");
}

// The time fields default to zero, so {2024, 1, 2} stands for midnight of that day.
struct Ymd
{
    int y, m, d, h = 0, n = 0, s = 0, ms = 0;
};

// Uses EXPECT for each part, so one run shows all the parts that differ; the label tells which
// case it was.
void ExpectParts(TDateTime v, const Ymd &e, const char *what)
{
    uint16_t y, m, d, h, n, s, ms;
    DecodeDateTime(v, y, m, d, h, n, s, ms);
    EXPECT_EQ(y, e.y) << what;
    EXPECT_EQ(m, e.m) << what;
    EXPECT_EQ(d, e.d) << what;
    EXPECT_EQ(h, e.h) << what;
    EXPECT_EQ(n, e.n) << what;
    EXPECT_EQ(s, e.s) << what;
    EXPECT_EQ(ms, e.ms) << what;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Encoding

TEST(DateEncodeTest, DayNumbers)
{
    // 1 January 1900 is day 2, so 1 February is 33 and, with 28 days in that February, 1 March is
    // 61. A wrongly assumed leap year 1900 would give 62.
    struct Case
    {
        int y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0},       {2024, 1, 1, 45292},   {1899, 12, 29, -1},   {1900, 1, 1, 2},
        {1900, 3, 1, 61},        {1, 1, 1, -693593},    {9999, 12, 31, 2958465}, {2000, 2, 29, 36585},
        {1600, 2, 29, -109512},  {1970, 1, 1, 25569},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        ExpectParts(c.value, {c.y, c.m, c.d}, "decode");
    }
}

TEST(DateEncodeTest, InvalidArgumentsRaise)
{
    const int bad[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {2024, 13, 1}, {2024, 0, 1}, {10000, 1, 1}, {2024, 4, 31}};
    for (const auto &b : bad) {
        // The preset value shows that a failed attempt leaves the output untouched.
        TDateTime v = 7;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], v));
        EXPECT_EQ(v, 7);
        EXPECT_EQ(ConvertErrorOf([&] { EncodeDate(b[0], b[1], b[2]); }), "Invalid argument to date encode");
    }
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(1, 60, 0, 0); }), "Invalid argument to time encode");
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(1, 0, 0, 1000); }), "Invalid argument to time encode");
    // The date is valid here and the seconds are not, so the error speaks of the time. The next
    // line is the reverse case.
    EXPECT_EQ(ConvertErrorOf([] { EncodeDateTime(2024, 1, 1, 0, 0, 61, 0); }), "Invalid argument to time encode");
    EXPECT_EQ(ConvertErrorOf([] { EncodeDateTime(2024, 2, 30, 0, 0, 0, 0); }), "Invalid argument to date encode");
}

// Before 30 December 1899 the day is negative and the time still counts forward from midnight.
TEST(DateEncodeTest, NegativeDatesKeepAPositiveTime)
{
    // Day -1 with a quarter of a day gives -1.25, not -0.75. Within a negative day, a later time
    // is therefore a smaller number.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    ExpectParts(-1.25, {1899, 12, 29, 6}, "-1.25");
    // The whole part is zero, so this is noon on 30 December, the same moment as 0.5.
    ExpectParts(-0.5, {1899, 12, 30, 12}, "-0.5");
    ExpectParts(EncodeDateTime(1850, 6, 1, 23, 59, 59, 999), {1850, 6, 1, 23, 59, 59, 999}, "1850");
    // The day is cut toward zero, not rounded down, which would give -2; the time is the fraction
    // without its sign.
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
}

TEST(DateEncodeTest, TimeRoundsToTheMillisecond)
{
    // The value lies about 0.009 ms before midnight. Rounding the time gives a full 24 hours,
    // which must become the next day and not an hour of 24.
    ExpectParts(EncodeDate(2024, 1, 1) + 0.9999999999, {2024, 1, 2}, "carry into the next day");
    ExpectParts(EncodeDateTime(2024, 1, 1, 10, 0, 0, 1), {2024, 1, 1, 10, 0, 0, 1}, "1 ms");
    const TTimeStamp ts = DateTimeToTimeStamp(EncodeDateTime(2024, 1, 1, 0, 0, 1, 0));
    // The stamp counts days from another start: day zero is 693594, as checked below, so 1 January
    // of year 1, which is -693593, becomes 1.
    EXPECT_EQ(ts.Date, 45292 + DateDelta);
    EXPECT_EQ(ts.Time, 1000);
    EXPECT_EQ(DateTimeToTimeStamp(0).Date, 693594);
    EXPECT_EQ(TimeStampToDateTime(ts), EncodeDateTime(2024, 1, 1, 0, 0, 1, 0));
    EXPECT_THROW(TimeStampToDateTime(TTimeStamp{-1, 5}), EConvertError);
    // The first day of year 1 has number 1, so a zero date lies before the supported range.
    EXPECT_THROW(TimeStampToDateTime(TTimeStamp{0, 0}), EConvertError);
}

TEST(DateEncodeTest, CalendarFacts)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(EncodeDate(2024, 4, 10)), 30);
    // DayOfWeek runs from Sunday as 1 to Saturday as 7, while DayOfTheWeek below runs from Monday
    // as 1 to Sunday as 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2); // Monday
    EXPECT_EQ(DayOfWeek(0), 7);                      // Saturday
    // A plain remainder of a negative day could leave the range 1 to 7; the day before Saturday
    // must give 6.
    EXPECT_EQ(DayOfWeek(-1), 6);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1); // Sunday
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 3, 3)), 7);
}

TEST(DateEncodeTest, IsoWeeks)
{
    // An ISO week belongs to the year that holds its Thursday. Monday 30 December 2024 has its
    // Thursday on 2 January, so it is week 1 of 2025, and 3 January 2021 still falls in week 53 of
    // 2020.
    struct Case
    {
        int y, m, d, week, weekYear;
    } cases[] = {
        {2021, 1, 3, 53, 2020}, {2021, 1, 4, 1, 2021},  {2024, 12, 30, 1, 2025}, {2026, 12, 31, 53, 2026},
        {2020, 12, 31, 53, 2020}, {2024, 1, 1, 1, 2024}, {2023, 1, 1, 52, 2022},  {2024, 6, 15, 24, 2024},
    };
    for (const Case &c : cases) {
        int year = 0;
        EXPECT_EQ(WeekOfTheYear(EncodeDate(c.y, c.m, c.d), year), c.week) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(year, c.weekYear);
        // against Qt's own ISO week
        int qtYear;
        EXPECT_EQ(QDate(c.y, c.m, c.d).weekNumber(&qtYear), c.week);
        EXPECT_EQ(qtYear, c.weekYear);
    }
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

TEST(DateArithmeticTest, IncMonthClampsTheDay)
{
    // The day is kept where the target month has it and otherwise becomes that month's last day;
    // the time is unchanged. The 1899 case crosses day zero, from -1.25 to 30.25, so the sign of
    // the fraction has to turn with it.
    struct Case
    {
        Ymd from;
        int months;
        Ymd to;
    } cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},
        {{2023, 3, 31}, -1, {2023, 2, 28}},
        {{2023, 11, 15, 10, 30}, 3, {2024, 2, 15, 10, 30}},
        {{2024, 1, 15}, -13, {2022, 12, 15}},
        {{1899, 12, 29, 6}, 1, {1900, 1, 29, 6}},
        {{2024, 5, 31}, 12, {2025, 5, 31}},
    };
    for (const Case &c : cases) {
        const TDateTime from = EncodeDateTime(c.from.y, c.from.m, c.from.d, c.from.h, c.from.n, 0, 0);
        ExpectParts(IncMonth(from, c.months), c.to, "IncMonth");
    }
    // Called without a count, IncYear moves one year on; 29 February becomes the 28th.
    ExpectParts(IncYear(EncodeDate(2024, 2, 29)), {2025, 2, 28}, "IncYear");
}

TEST(DateArithmeticTest, IncrementsCrossDayZero)
{
    ExpectParts(IncHour(-1.25, 24), {1899, 12, 30, 6}, "IncHour");
    // The start is about -1.9993. Simply adding two minutes would give -1.9979, which reads as
    // 23:57 on the same day, so the step has to be made on a continuous time scale.
    ExpectParts(IncMinute(EncodeDateTime(1899, 12, 29, 23, 59, 0, 0), 2), {1899, 12, 30, 0, 1}, "IncMinute");
    ExpectParts(IncSecond(EncodeDateTime(1899, 12, 30, 0, 0, 1, 0), -2), {1899, 12, 29, 23, 59, 59}, "IncSecond");
    ExpectParts(IncDay(EncodeDateTime(2024, 2, 28, 12, 0, 0, 0)), {2024, 2, 29, 12}, "IncDay");
    ExpectParts(IncDay(-1.25, 1), {1899, 12, 30, 6}, "IncDay negative");
    // One millisecond carries through seconds, minutes and hours into the next day.
    ExpectParts(IncMilliSecond(EncodeDateTime(2024, 1, 1, 23, 59, 59, 999)), {2024, 1, 2}, "IncMilliSecond");
    ExpectParts(IncWeek(EncodeDate(2024, 12, 30)), {2025, 1, 6}, "IncWeek");
}

TEST(DateArithmeticTest, SpansAndBounds)
{
    const TDateTime a = EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
    // One millisecond short of two full days after a, so the spans show that incomplete units are
    // dropped: 1 day, 47 hours.
    const TDateTime b = EncodeDateTime(2024, 3, 7, 9, 59, 59, 999);
    EXPECT_EQ(DaysBetween(a, b), 1);
    // The order of the arguments does not matter; the span is not negative.
    EXPECT_EQ(DaysBetween(b, a), 1);
    EXPECT_EQ(HoursBetween(a, b), 47);
    EXPECT_EQ(MinutesBetween(a, b), 47 * 60 + 59);
    EXPECT_EQ(SecondsBetween(a, b), 2 * 86400 - 1);
    EXPECT_EQ(MilliSecondsBetween(a, b), 2 * 86400000LL - 1);
    // From 06:00 on 29 December to 06:00 on the 30th is exactly one day, although subtracting the
    // raw numbers would give 1.5.
    EXPECT_EQ(MilliSecondsBetween(-1.25, 0.25), 86400000);
    ExpectParts(StartOfTheMonth(b), {2024, 3, 1}, "StartOfTheMonth");
    ExpectParts(EndOfTheMonth(b), {2024, 3, 31, 23, 59, 59, 999}, "EndOfTheMonth");
    ExpectParts(StartOfTheYear(b), {2024, 1, 1}, "StartOfTheYear");
    ExpectParts(EndOfTheDay(a), {2024, 3, 5, 23, 59, 59, 999}, "EndOfTheDay");
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 2)), 86400);
    EXPECT_EQ(UnixToDateTime(0), 25569);
    // Half a second before the epoch rounds down to -1; cutting toward zero would give 0.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 500)), -1);
}

TEST(ClockTest, OverrideAndRestore)
{
    {
        // The fixed clock lasts until the end of this block, and the checks after it need the real
        // one back.
        TNowOverride fixed(EncodeDateTime(2026, 6, 15, 8, 30, 0, 0));
        EXPECT_EQ(Now(), EncodeDateTime(2026, 6, 15, 8, 30, 0, 0));
        EXPECT_EQ(Date(), EncodeDate(2026, 6, 15));
        EXPECT_EQ(Time(), EncodeTime(8, 30, 0, 0));
    }
    const QDate today = QDate::currentDate();
    const TDateTime real = Date();
    // the real clock again (allowing for midnight passing between the two reads)
    EXPECT_LE(std::abs(real - EncodeDate(today.year(), today.month(), today.day())), 1.0);
}

// ---------------------------------------------------------------------------------------------
// Formatting

TEST(FormatDateTimeTest, LettersWithCzechSettings)
{
    TFormatSettingsOverride czech(TFormatSettings::Czech());
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); // a Tuesday
    // The letter m means minutes after an hour or before seconds, and months elsewhere: "h:mm"
    // gives 14:07, "mm:ss" gives 07:09, and "m/d" gives 3.5. A slash prints the separator of the
    // settings, here a dot. Quoted text is copied as it stands.
    struct Case
    {
        const char *format;
        TDateTime value;
        const char *text;
    } cases[] = {
        {"dd.mm.yyyy hh:nn:ss.zzz", t, "05.03.2024 14:07:09.045"},
        {"d.m.yy", t, "5.3.24"},
        {"dddd d. mmmm yyyy", t, "úterý 5. březen 2024"},
        {"ddd mmm", t, "út bře"},
        {"h:mm", t, "14:07"},
        {"hh:mm:ss", t, "14:07:09"},
        {"hh mm", t, "14 07"},
        {"mm:ss", t, "07:09"},
        {"h:nn am/pm", t, "2:07 pm"},
        {"h:nn AM/PM", t, "2:07 PM"},
        {"h:nn a/p", t, "2:07 p"},
        {"h ampm", t, "2 odp."},
        {"hh:nn am/pm", EncodeTime(0, 5, 0, 0), "12:05 am"},
        {"h ampm", EncodeTime(9, 0, 0, 0), "9 dop."},
        {"'Dne' d.m. yyyy", t, "Dne 5.3. 2024"},
        {"\"h:m\" yyyy", t, "h:m 2024"},
        {"c", t, "05.03.2024 14:07:09"},
        {"c", EncodeDate(2024, 3, 5), "05.03.2024"},
        {"", t, "05.03.2024 14:07:09"},
        {"ddddd", t, "05.03.2024"},
        {"dddddd", t, "5. březen 2024"},
        {"t", t, "14:07"},
        {"tt", t, "14:07:09"},
        {"yyyy/mm/dd", t, "2024.03.05"},
        {"z|zzz", t, "45|045"},
        {"e gg", t, "2024 n. l."},
        {"dd.mm.yyyy hh:nn", -1.25, "29.12.1899 06:00"},
        {"dd.mm.yyyy hh:nn", -0.5, "30.12.1899 12:00"},
        {"dd.mm.yyyy", EncodeDate(1, 1, 1), "01.01.0001"},
        {"mmmm", EncodeDate(2024, 12, 1), "prosinec"},
        {"dddd", EncodeDate(2024, 3, 3), "neděle"},
        {"yy", EncodeDate(2005, 1, 1), "05"},
        {"m/d x", t, "3.5 x"},
    };
    // An am/pm marker turns h to the 12-hour clock, so five past midnight prints as 12:05, and
    // "ampm" takes its words from the settings. "c" leaves the time out at midnight, and an empty
    // format acts like "c".
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text)) << c.format;
}

TEST(FormatDateTimeTest, ShortcutsFollowTheSettings)
{
    TFormatSettings us = TFormatSettings::Czech();
    us.ShortDateFormat = QStringLiteral("m/d/yyyy");
    // The slash in the format stands for this separator, so without the change the date would
    // print with dots.
    us.DateSeparator = u'/';
    us.LongTimeFormat = QStringLiteral("h:nn:ss AM/PM");
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
    EXPECT_EQ(DateToStr(t, us), "3/5/2024");
    EXPECT_EQ(TimeToStr(t, us), "2:07:09 PM");
    EXPECT_EQ(DateTimeToStr(t, us), "3/5/2024 2:07:09 PM");
    // Calls without settings do not see the local copy and keep the Czech forms.
    EXPECT_EQ(DateToStr(t), "05.03.2024");
    EXPECT_EQ(TimeToStr(t), "14:07:09");
}

// ---------------------------------------------------------------------------------------------
// Parsing

class DateParseTest : public ::testing::Test
{
protected:
    // A date without a year takes the clock's year, and the two-digit year window moves with it,
    // so the expected values hold just for this fixed day.
    TNowOverride FClock{EncodeDateTime(2026, 6, 15, 8, 0, 0, 0)};
    TFormatSettingsOverride FCzech{TFormatSettings::Czech()};
};

TEST_F(DateParseTest, StrToDateWithCzechSettings)
{
    // Two-digit years fall in the hundred years from 1976, fifty before the fixed clock: 76 gives
    // 1976 and 75 gives 2075. A year written with four digits is taken literally, so 0023 is the
    // year 23. One trailing separator is accepted, but a fourth number or trailing text is not.
    struct Case
    {
        const char *text;
        bool ok;
        Ymd date;
    } cases[] = {
        {"1.2.2023", true, {2023, 2, 1}},
        {" 1. 2. 2023 ", true, {2023, 2, 1}},
        {"01.02.2023", true, {2023, 2, 1}},
        {"5.3.2024.", true, {2024, 3, 5}},
        {"5.3.", true, {2026, 3, 5}},
        {"5.3", true, {2026, 3, 5}},
        {"1.2.23", true, {2023, 2, 1}},
        {"1.2.80", true, {1980, 2, 1}},
        {"1.2.76", true, {1976, 2, 1}},
        {"1.2.75", true, {2075, 2, 1}},
        {"1.2.0023", true, {23, 2, 1}},
        {"31.2.2023", false, {}},
        {"1-2-2023", false, {}},
        {"1.2.2023 x", false, {}},
        {"1.2.2023.5", false, {}},
        {"abc", false, {}},
        {"", false, {}},
        {"5", false, {}},
    };
    for (const Case &c : cases) {
        // Starts from -7 so that the check below can tell a failed parse, which must not write,
        // from a successful one.
        TDateTime v = -7;
        EXPECT_EQ(TryStrToDate(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? EncodeDate(c.date.y, c.date.m, c.date.d) : -7) << c.text;
    }
    EXPECT_EQ(StrToDate("1.2.2023"), EncodeDate(2023, 2, 1));
    EXPECT_EQ(ConvertErrorOf([] { StrToDate("abc"); }), "'abc' is not a valid date");
    EXPECT_EQ(StrToDateDef("x", 3), 3);
}

TEST_F(DateParseTest, DateOrderComesFromTheShortDateFormat)
{
    TFormatSettings mdy = TFormatSettings::Czech();
    mdy.ShortDateFormat = QStringLiteral("m/d/yyyy");
    mdy.DateSeparator = u'/';
    // The month comes first in this format, so this is 1 February; read in the Czech order it
    // would be 2 January.
    EXPECT_EQ(StrToDate("2/1/2023", mdy), EncodeDate(2023, 2, 1));
    EXPECT_EQ(StrToDate("2/1", mdy), EncodeDate(2026, 2, 1));
    TFormatSettings ymd = TFormatSettings::Invariant();
    EXPECT_EQ(StrToDate("2023-02-01", ymd), EncodeDate(2023, 2, 1));
    EXPECT_EQ(StrToDate("23-02-01", ymd), EncodeDate(2023, 2, 1));
}

TEST_F(DateParseTest, CenturyWindowZeroMeansTheCurrentCentury)
{
    TFormatSettings fs = TFormatSettings::Czech();
    fs.TwoDigitYearCenturyWindow = 0;
    // With the fifty-year window, 99 would mean 1999.
    EXPECT_EQ(StrToDate("1.2.99", fs), EncodeDate(2099, 2, 1));
}

TEST_F(DateParseTest, StrToTime)
{
    // Digits after the seconds are a decimal fraction, so ".5" is 500 ms and ",045" is 45 ms. An
    // hour alone needs a marker: "3 PM" passes and "14" does not. With a marker the hour must fit
    // the 12-hour clock, so "13:00 PM" is refused and "12:00 AM" is midnight.
    struct Case
    {
        const char *text;
        bool ok;
        int h, n, s, ms;
    } cases[] = {
        {"14:07", true, 14, 7, 0, 0},       {"14:07:09", true, 14, 7, 9, 0},   {"14:07:09,045", true, 14, 7, 9, 45},
        {"14:07:09.5", true, 14, 7, 9, 500}, {"2:07 odp.", true, 14, 7, 0, 0}, {"2:07 PM", true, 14, 7, 0, 0},
        {"12:00 AM", true, 0, 0, 0, 0},      {"12:30 pm", true, 12, 30, 0, 0}, {" 9:5 ", true, 9, 5, 0, 0},
        {"3 PM", true, 15, 0, 0, 0},         {"25:00", false, 0, 0, 0, 0},     {"14", false, 0, 0, 0, 0},
        {"14:60", false, 0, 0, 0, 0},        {"13:00 PM", false, 0, 0, 0, 0},  {"x", false, 0, 0, 0, 0},
        {"14:07:", false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TDateTime v = -7;
        EXPECT_EQ(TryStrToTime(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, EncodeTime(c.h, c.n, c.s, c.ms)) << c.text;
        }
    }
    EXPECT_EQ(ConvertErrorOf([] { StrToTime("x"); }), "'x' is not a valid time");
}

TEST_F(DateParseTest, StrToDateTime)
{
    EXPECT_EQ(StrToDateTime("5.3.2024 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime("5.3.2024"), EncodeDate(2024, 3, 5));
    // A time alone lands on day zero, so the result is just the fraction.
    EXPECT_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(StrToDateTime("29.12.1899 06:00"), -1.25);
    // The message quotes the whole input, although the time part alone is wrong.
    EXPECT_EQ(ConvertErrorOf([] { StrToDateTime("5.3.2024 25:00"); }), "'5.3.2024 25:00' is not a valid date and time");
    EXPECT_EQ(StrToDateTimeDef("", 4), 4);
    // what DateTimeToStr writes, StrToDateTime reads back
    for (TDateTime v : {EncodeDateTime(2024, 3, 5, 14, 7, 9, 0), EncodeDate(1999, 12, 31), -1.25, -700.75})
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << DateTimeToStr(v).toStdString();
}
