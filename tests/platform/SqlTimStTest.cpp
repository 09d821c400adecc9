/*
 * Checks the SQL time stamp records from their raw bytes up to their use in variants: conversion
 * to and from TDateTime, validation, text with and without a zone offset, and variant casts. Two
 * small builders, Ts and Tso, make records that serve both as input and as expected value, so a
 * case fits on one line. The fixture holds a Czech format override for the length of a test, which
 * is what makes day-first dates and the comma before the milliseconds parse.
 */
#include "platform/SqlTimSt.h"

#include "platform/PrintQt.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstring>

namespace {

// Takes plain ints and casts them to the field widths without a check, so a case can ask for a
// record that is not valid, such as month 13 or year -5. Fractions counts milliseconds: 45 is
// written as .045 in the text test.
TSQLTimeStamp Ts(int y, int m, int d, int h = 0, int n = 0, int s = 0, int f = 0)
{
    TSQLTimeStamp ts;
    ts.Year = int16_t(y);
    ts.Month = uint16_t(m);
    ts.Day = uint16_t(d);
    ts.Hour = uint16_t(h);
    ts.Minute = uint16_t(n);
    ts.Second = uint16_t(s);
    ts.Fractions = uint32_t(f);
    return ts;
}

// Both zone fields are overwritten after the conversion, so the offset it put there does not
// matter. The sign goes into hour and minute alike: -05:30 is passed as -5 and -30, and -00:30 as
// 0 and -30.
TSQLTimeStampOffset Tso(const TSQLTimeStamp &ts, int tzHour, int tzMinute)
{
    TSQLTimeStampOffset r = ConvertToSQLTimeStampOffset(ts);
    r.TimeZoneHour = int16_t(tzHour);
    r.TimeZoneMinute = int16_t(tzMinute);
    return r;
}

class SqlTimeStampTest : public ::testing::Test
{
protected:
    // A new fixture object is made for each test, so the override is set before the body runs and
    // dropped after it.
    TFormatSettingsOverride FCzech{TFormatSettings::Czech()};
};

} // namespace

// The records travel as raw bytes in packed rows and parameter lists: the layout is fixed.
TEST_F(SqlTimeStampTest, RecordLayoutIsLittleEndianAndPacked)
{
    // 2024 is 0x07E8, so E8 comes first. Six fields of two bytes and the four bytes of Fractions
    // make 16.
    const TSQLTimeStamp ts = Ts(2024, 3, 5, 14, 7, 9, 45);
    unsigned char raw[16];
    std::memcpy(raw, &ts, sizeof raw);
    const unsigned char expected[16] = {0xE8, 0x07, 3, 0, 5, 0, 14, 0, 7, 0, 9, 0, 45, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(raw, expected, 16));

    // The first 16 bytes are those of the plain record. Then come two signed 16-bit fields: -5 is
    // 0xFFFB, stored FB FF, and -30 is 0xFFE2, stored E2 FF.
    const TSQLTimeStampOffset tso = Tso(ts, -5, -30);
    unsigned char raw20[20];
    std::memcpy(raw20, &tso, sizeof raw20);
    EXPECT_EQ(0, std::memcmp(raw20, expected, 16));
    EXPECT_EQ(raw20[16], 0xFB);
    EXPECT_EQ(raw20[17], 0xFF);
    EXPECT_EQ(raw20[18], 0xE2);
    EXPECT_EQ(raw20[19], 0xFF);
    EXPECT_TRUE(IsSQLTimeStampBlank(NullSQLTimeStamp));
    EXPECT_TRUE(IsSQLTimeStampOffsetBlank(NullSQLTimeStampOffset));
}

TEST_F(SqlTimeStampTest, DateTimeConversions)
{
    struct Case
    {
        TSQLTimeStamp ts;
        // Day zero is 30 December 1899. Below it the whole part counts days back while the
        // fraction still counts forward within the day, so -1.25 is 29 December at 06:00, not 28
        // December at 18:00.
        TDateTime value;
    } cases[] = {
        {Ts(2024, 3, 5, 14, 7, 9, 45), EncodeDateTime(2024, 3, 5, 14, 7, 9, 45)},
        {Ts(1899, 12, 30), 0.0},
        {Ts(1899, 12, 29, 6), -1.25},
        {Ts(1, 1, 1), EncodeDate(1, 1, 1)},
        {Ts(9999, 12, 31, 23, 59, 59, 999), EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SQLTimeStampToDateTime(c.ts), c.value) << c.ts.Year;
        EXPECT_EQ(DateTimeToSQLTimeStamp(c.value), c.ts) << c.ts.Year;
    }
    // Blank becomes 0.0, which converts back to 30 December 1899 as in the second case, so a
    // TDateTime cannot carry the blank state.
    EXPECT_EQ(SQLTimeStampToDateTime(NullSQLTimeStamp), 0.0);
    // The offset is dropped and the clock time kept: 14:00 at +02:00 stays 14:00 and is not
    // shifted to 12:00.
    EXPECT_EQ(SQLTimeStampOffsetToDateTime(Tso(Ts(2024, 3, 5, 14), 2, 0)), EncodeDateTime(2024, 3, 5, 14, 0, 0, 0));
    EXPECT_EQ(ConvertFromSQLTimeStampOffset(Tso(Ts(2024, 3, 5, 14), 2, 0)), Ts(2024, 3, 5, 14));
}

TEST_F(SqlTimeStampTest, InvalidRecordsRaise)
{
    // The last record has a year but month and day zero, so it does not pass as the blank record,
    // which is accepted further down.
    const TSQLTimeStamp bad[] = {Ts(2024, 13, 1), Ts(2024, 2, 30), Ts(2024, 1, 1, 24), Ts(2024, 1, 1, 0, 60),
                                 Ts(2024, 1, 1, 0, 0, 0, 1000), Ts(0, 1, 1), Ts(-5, 1, 1), Ts(2024, 0, 0)};
    for (const TSQLTimeStamp &ts : bad) {
        EXPECT_THROW(SQLTimeStampToDateTime(ts), EConvertError) << ts.Year << "-" << ts.Month << "-" << ts.Day;
        EXPECT_THROW(CheckSqlTimeStamp(ts), EConvertError);
    }
    // The loop above has already required this very record to throw, so this block looks at the
    // message alone.
    try {
        SQLTimeStampToDateTime(Ts(2024, 13, 1));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, "Invalid SQL time stamp");
    }
    EXPECT_NO_THROW(CheckSqlTimeStamp(NullSQLTimeStamp));
}

TEST_F(SqlTimeStampTest, Text)
{
    const TSQLTimeStamp ts = Ts(2024, 3, 5, 14, 7, 9, 45);
    // An empty format leaves out the milliseconds, and at midnight the time as well, as the 5
    // March case without a time shows.
    EXPECT_EQ(SQLTimeStampToStr("", ts), "05.03.2024 14:07:09");
    EXPECT_EQ(SQLTimeStampToStr("yyyy-mm-dd hh:nn:ss.zzz", ts), "2024-03-05 14:07:09.045");
    EXPECT_EQ(SQLTimeStampToStr("", Ts(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(SQLTimeStampToStr("", NullSQLTimeStamp), "");
    EXPECT_EQ(SQLTimeStampOffsetToStr("", Tso(ts, 1, 0)), "05.03.2024 14:07:09 +01:00");
    EXPECT_EQ(SQLTimeStampOffsetToStr("", Tso(ts, -5, -30)), "05.03.2024 14:07:09 -05:30");
    // With the hour at 0 the minus can come from the minute field alone; taken from the hour, the
    // text would read +00:30.
    EXPECT_EQ(SQLTimeStampOffsetToStr("", Tso(ts, 0, -30)), "05.03.2024 14:07:09 -00:30");

    EXPECT_EQ(StrToSQLTimeStamp("5.3.2024 14:07:09,045"), ts);
    EXPECT_EQ(StrToSQLTimeStamp("5.3.2024"), Ts(2024, 3, 5));
    // Holds a recognisable date, so that a failed parse which touched the out parameter would
    // show.
    TSQLTimeStamp out = Ts(1, 2, 3);
    EXPECT_FALSE(TryStrToSQLTimeStamp("31.2.2024", out));
    EXPECT_EQ(out, Ts(1, 2, 3));
    try {
        StrToSQLTimeStamp("x");
        // Reached when nothing was thrown; without it the test would pass with the message
        // unchecked.
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, "'x' is not a valid date and time");
    }
    // what is written is read back
    EXPECT_EQ(StrToSQLTimeStamp(SQLTimeStampToStr("", Ts(2024, 3, 5, 14, 7, 9))), Ts(2024, 3, 5, 14, 7, 9));
}

TEST_F(SqlTimeStampTest, TextWithOffset)
{
    // The offset may follow with or without a blank, with or without its colon, as hours alone or
    // as Z. A text without one reads as offset 0, not as the local offset.
    struct Case
    {
        const char *text;
        bool ok;
        TSQLTimeStampOffset value;
    } cases[] = {
        {"5.3.2024 14:07:09 +01:00", true, Tso(Ts(2024, 3, 5, 14, 7, 9), 1, 0)},
        {"5.3.2024 14:07:09-0530", true, Tso(Ts(2024, 3, 5, 14, 7, 9), -5, -30)},
        {"5.3.2024 14:07 +02", true, Tso(Ts(2024, 3, 5, 14, 7), 2, 0)},
        {"5.3.2024 14:07Z", true, Tso(Ts(2024, 3, 5, 14, 7), 0, 0)},
        {"5.3.2024 14:07", true, Tso(Ts(2024, 3, 5, 14, 7), 0, 0)},
        {"5.3.2024 14:07 +25:00", false, {}},
        {"5.3.2024 x +01:00", false, {}},
    };
    for (const Case &c : cases) {
        TSQLTimeStampOffset v;
        EXPECT_EQ(TryStrToSQLTimeStampOffset(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // with ISO settings the date's dashes are no offset
    const TFormatSettings iso = TFormatSettings::Invariant();
    // The -05 that ends this date has the form of an hour offset; it must come out as day 5 with
    // offset 0.
    EXPECT_EQ(StrToSQLTimeStampOffset("2024-03-05", iso), Tso(Ts(2024, 3, 5), 0, 0));
    EXPECT_EQ(StrToSQLTimeStampOffset("2024-03-05 14:07:09+02:00", iso), Tso(Ts(2024, 3, 5, 14, 7, 9), 2, 0));
    const TSQLTimeStampOffset round = Tso(Ts(2024, 3, 5, 14, 7, 9), -3, -30);
    EXPECT_EQ(StrToSQLTimeStampOffset(SQLTimeStampOffsetToStr("", round)), round);
}

TEST_F(SqlTimeStampTest, LocalOffset)
{
    const TDateTime dt = EncodeDateTime(2024, 7, 1, 12, 0, 0, 0);
    const TSQLTimeStampOffset v = DateTimeToSQLTimeStampOffset(dt);
    // offsetFromUtc gives seconds, hence the division to minutes. Taking the expected value from
    // the machine's own zone on that date keeps the test independent of where it runs and of
    // summer time.
    const int expected = QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc() / 60;
    EXPECT_EQ(v.TimeZoneHour * 60 + v.TimeZoneMinute, expected);
    EXPECT_EQ(ConvertFromSQLTimeStampOffset(v), Ts(2024, 7, 1, 12));
}

TEST_F(SqlTimeStampTest, Variants)
{
    const TSQLTimeStamp ts = Ts(2024, 3, 5, 14, 7, 9, 45);
    const Variant v = VarSQLTimeStampCreate(ts);
    EXPECT_EQ(VarType(v), VarSQLTimeStamp());
    EXPECT_TRUE(VarIsSQLTimeStamp(v));
    EXPECT_FALSE(VarIsSQLTimeStampOffset(v));
    EXPECT_EQ(VarToSQLTimeStamp(v), ts);
    EXPECT_EQ(VarToStr(v), "05.03.2024 14:07:09");
    EXPECT_EQ(VarToDateTime(v), EncodeDateTime(2024, 3, 5, 14, 7, 9, 45));
    EXPECT_EQ(v.AsDouble(), EncodeDateTime(2024, 3, 5, 14, 7, 9, 45));

    EXPECT_EQ(VarToSQLTimeStamp(Variant::FromDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 45))), ts);
    EXPECT_EQ(VarToSQLTimeStamp(Variant("5.3.2024 14:07:09,045")), ts);
    EXPECT_EQ(VarToSQLTimeStamp(VarSQLTimeStampOffsetCreate(Tso(ts, 1, 0))), ts);
    // Unassigned turns into the blank stamp, while Null raises a cast error below: the two empty
    // variants are not interchangeable here.
    EXPECT_EQ(VarToSQLTimeStamp(Unassigned()), NullSQLTimeStamp);
    EXPECT_EQ(VarToSQLTimeStamp(VarSQLTimeStampCreate(EncodeDate(2024, 3, 5))), Ts(2024, 3, 5));
    EXPECT_EQ(VarToSQLTimeStamp(VarSQLTimeStampCreate(QStringLiteral("5.3.2024"))), Ts(2024, 3, 5));
    EXPECT_EQ(VarToSQLTimeStamp(VarAsType(Variant::FromDateTime(EncodeDate(2024, 3, 5)), VarSQLTimeStamp())),
              Ts(2024, 3, 5));
    try {
        VarToSQLTimeStamp(Null());
        ADD_FAILURE();
    } catch (const EVariantTypeCastError &e) {
        EXPECT_EQ(e.Message, "Could not convert variant of type (Null) into type (SQLTimeStamp)");
    }
    // A boolean has no conversion at all, so the cast is refused; text has one, so bad text fails
    // as a parse error instead.
    EXPECT_THROW(VarToSQLTimeStamp(Variant(true)), EVariantTypeCastError);
    EXPECT_THROW(VarToSQLTimeStamp(Variant("x")), EConvertError);

    const Variant o = VarSQLTimeStampOffsetCreate(Tso(ts, 1, 0));
    EXPECT_EQ(VarType(o), VarSQLTimeStampOffset());
    EXPECT_EQ(VarToSQLTimeStampOffset(o), Tso(ts, 1, 0));
    EXPECT_EQ(VarToStr(o), "05.03.2024 14:07:09 +01:00");
    // A plain stamp gains offset 0, unlike a TDateTime, which gets the local offset in the test
    // above.
    EXPECT_EQ(VarToSQLTimeStampOffset(v), Tso(ts, 0, 0));
    EXPECT_EQ(VarToSQLTimeStampOffset(VarSQLTimeStampOffsetCreate(QStringLiteral("5.3.2024 14:07:09,045 +01:00"))),
              Tso(ts, 1, 0));
    EXPECT_THROW(VarToSQLTimeStampOffset(Null()), EVariantTypeCastError);

    // time stamps compare with each other and with dates
    EXPECT_TRUE(v == VarSQLTimeStampCreate(ts));
    EXPECT_TRUE(v < VarSQLTimeStampCreate(Ts(2024, 3, 6)));
    EXPECT_TRUE(v == Variant::FromDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 45)));
}
