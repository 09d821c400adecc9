// Tagged value forms, tolerant parsers, token scanning and the other shared conversions of the
// message layer.
#include "platform/Collections.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOConst.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"
#include "fixtures/TestLiterals.h"

#include <QLocale>
#include <QtEndian>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Compares representations rather than values: == would take 0.0 and -0.0 as equal and a NaN as
// unequal to itself. The memcpy reads the bits without breaking the aliasing rules.
std::uint64_t Bits(double D)
{
    std::uint64_t b;
    std::memcpy(&b, &D, sizeof b);
    return b;
}

// The inverse of Bits, for values that have no convenient literal, such as a NaN with a chosen
// payload or a tiny denormal.
double FromBits(std::uint64_t B)
{
    double d;
    std::memcpy(&d, &B, sizeof d);
    return d;
}

} // namespace

// The expected bytes are spelled out here instead of being read back, so a mistake made alike in a
// writer and its reader still shows.
TEST(RudeIOUtil, TaggedFormsHaveTheirTagsAndLittleEndianPayloads)
{
    struct Row { QByteArray Got; const char *Want; };
    TSQLTimeStamp ts;
    // A negative year shows that the field is a signed 16-bit value: -2 goes out as fe ff. The
    // five fields after it take two bytes each and Fractions four, which with the tag makes 17
    // bytes.
    ts.Year = -2;
    ts.Month = 12;
    ts.Day = 31;
    ts.Hour = 23;
    ts.Minute = 59;
    ts.Second = 58;
    ts.Fractions = 0x01020304;
    // Traced for 258, which is 0x0102: tag 06, then 02 01 00 00, low byte first. Currency is a
    // 64-bit integer in ten-thousandths, so a scaled -10000 stands for -1.
    const Row rows[] = {
        {RudeIntegerString(-1), "06ffffffff"},
        {RudeIntegerString(258), "0602010000"},
        {RudeStringString(3), "0b03000000"},
        {RudeStringUString(0x7fffffff), "0dffffff7f"},
        {RudeIntegerUString(16), "0c10000000"},
        {RudeFloatString(1.0), "05000000000000f03f"},
        {RudeFloatString(-2.5), "0500000000000004c0"},
        {RudeCurrencyString(Currency::FromScaled(-10000)), "09f0d8ffffffffffff"},
        {RudeTimeStampString(ts), "0afeff0c001f0017003b003a0004030201"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.Got.toHex(), QByteArray(r.Want));
}

TEST(RudeIOUtil, DoublesCurrencyAndTimeStampsComeBackBitExact)
{
    const double doubles[] = {0.0, -0.0, 0.1, -1e308, std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                              FromBits(0x7ff8000000000123ULL), 45000.123456789};
    for (double d : doubles) {
        EXPECT_EQ(Bits(RudeStringFloat(RudeFloatString(d))), Bits(d)) << d;
        // The same payload without its tag reads the same, unless it starts with the tag.
        const QByteArray untagged = RudeFloatString(d).mid(1);
        if (untagged[0] != RudeTagFloat) {
            EXPECT_EQ(Bits(RudeStringFloat(untagged)), Bits(d)) << d;
        }
    }
    // The extremes need all 64 bits. A detour through double, with its 53 bits of precision, would
    // change the largest value.
    for (std::int64_t c : {std::numeric_limits<std::int64_t>::min(), std::int64_t(-1), std::int64_t(0),
                           std::int64_t(123456789), std::numeric_limits<std::int64_t>::max()})
        EXPECT_EQ(RudeStringCurrency(RudeCurrencyString(Currency::FromScaled(c))).Value, c);

    TSQLTimeStamp ts{2024, 2, 29, 13, 14, 15, 999};
    TSQLTimeStamp back;
    RudeStringTimeStamp(RudeTimeStampString(ts), back);
    EXPECT_EQ(back, ts);
    // Month 65535 and day 0 are no calendar date, yet they must survive: the reader copies fields
    // without checking ranges. Dropping the tag with mid(1) also covers the bare 16-byte form.
    TSQLTimeStamp odd{-32768, 65535, 0, 65535, 0, 65535, 0xffffffffu};
    RudeStringTimeStamp(RudeTimeStampString(odd).mid(1), back);
    EXPECT_EQ(back, odd);
}

TEST(RudeIOUtil, ReadersRefuseFormsOfTheWrongShape)
{
    const QByteArray one = RudeFloatString(1.0);
    // The length alone would fit an untagged double, but the leading 05 is taken as the tag, which
    // leaves seven payload bytes, so the result is 0. With one more 05 in front, the same eight
    // bytes are a whole payload and read as the bit pattern 5.
    const QByteArray starts5 = Hex("0500000000000000"); // 8 bytes beginning with the tag
    EXPECT_EQ(RudeStringFloat(starts5), 0.0);
    EXPECT_EQ(RudeStringFloat(QByteArray(1, 5) + starts5), FromBits(0x0000000000000005ULL));
    EXPECT_EQ(RudeStringFloat(one.left(8)), 0.0);
    EXPECT_EQ(RudeStringFloat(one + 'x'), 0.0);
    EXPECT_EQ(RudeStringFloat({}), 0.0);
    EXPECT_EQ(RudeStringFloat(QByteArray(1, 9) + one.mid(1)), 0.0); // another tag

    EXPECT_EQ(RudeStringCurrency(RudeFloatString(1.0)).Value, 0);
    EXPECT_EQ(RudeStringCurrency(QByteArray(7, 'a')).Value, 0);

    // The time stamp reader reports nothing on a bad form; it leaves its output argument as it
    // was, so the values set here must still be there after each call.
    TSQLTimeStamp keep{1999, 1, 2, 3, 4, 5, 6};
    const TSQLTimeStamp before = keep;
    // The last entry has the right length for an untagged form, but its first byte is 10, the time
    // stamp tag, so it counts as a tagged form that is one byte short.
    for (const QByteArray &bad : {QByteArray(), QByteArray(17, 'x'), QByteArray(15, 'x'), QByteArray(16, 10)}) {
        RudeStringTimeStamp(bad, keep);
        EXPECT_EQ(keep, before);
    }

    // The second argument is the tag the caller expects: 6 matches what RudeIntegerString writes,
    // while 11 is the tag of RudeStringString and gives 0.
    EXPECT_EQ(RudeStringInteger(RudeIntegerString(-7), 6), -7);
    EXPECT_EQ(RudeStringInteger(RudeIntegerString(-7), 11), 0);
    EXPECT_EQ(RudeStringInteger(RudeIntegerString(-7).left(4), 6), 0);
}

TEST(RudeIOUtil, TextParsersFollowTheFormatSettingsAndNeverRaise)
{
    struct Row { const char *Text; double Czech; double Invariant; };
    const Row rows[] = {
        {"1,5", 1.5, 0}, // "," is the invariant thousands separator, which a float never has
        {"1.5", 0, 1.5},
        {"-2", -2, -2},
        {"", 0, 0},
        {"abc", 0, 0},
        {"1e3", 1000, 1000},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(StringToDouble(r.Text), r.Czech) << r.Text;
        // Lives for one pass of the loop. The settings must be back before the next row, whose
        // Czech column is checked first.
        TFormatSettingsOverride inv(TFormatSettings::Invariant());
        EXPECT_EQ(StringToDouble(r.Text), r.Invariant) << r.Text;
    }
    // Four decimals are kept exactly: 12,3456 becomes 123456 ten-thousandths.
    EXPECT_EQ(StringToCurrency("12,3456").Value, 123456);
    EXPECT_EQ(StringToCurrency("x").Value, 0);
    EXPECT_EQ(StringToCurrency("").Value, 0);
    EXPECT_EQ(StringToInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    // Trailing text spoils the whole number; the leading 12 is not salvaged.
    EXPECT_EQ(StringToInt64("12a"), 0);
    EXPECT_EQ(StringToInt64(""), 0);
    EXPECT_EQ(IntToAscii(-42), QByteArray("-42"));
    // The smallest value has no positive counterpart in 32 bits, so negating it before producing
    // digits would overflow.
    EXPECT_EQ(IntToAscii(std::numeric_limits<std::int32_t>::min()), QByteArray("-2147483648"));
    EXPECT_EQ(IntToAscii(7), QByteArray("7"));
}

TEST(RudeIOUtil, TheCAndQtLocalesChangeNothing)
{
    const double before = StringToDouble("1,25");
    const QByteArray tagged = RudeFloatString(before);
    const QLocale savedQt;
    // Copied into a string because later setlocale calls may overwrite the storage behind the
    // returned pointer.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char *name : {"en_US.UTF-8", "de_DE.UTF-8", "C.UTF-8"}) {
        // A null result means the system lacks that locale; it is skipped, so the test does not
        // depend on what is installed.
        if (!std::setlocale(LC_ALL, name))
            continue;
        EXPECT_EQ(StringToDouble("1,25"), before) << name;
        EXPECT_EQ(RudeFloatString(1.25), tagged) << name;
        // Half a day is 43200000 ms, or 0x02932e00, stored low byte first in four bytes and
        // followed by four zero bytes.
        EXPECT_EQ(ConvertDateTime(ftTime, "0,5").toHex(), QByteArray("002e930200000000")) << name;
    }
    // Both locales are process-wide, so leaving them changed would leak into later tests.
    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(savedQt);
}

TEST(RudeIOUtil, ConvertDateTimeGivesTheNativeValues)
{
    // The text counts days from a different origin than the native date; DateDelta is the shift
    // between the two.
    const int day = DateDelta + 36526; // 1 January 2000
    struct Row { TZpFieldType Type; const char *Text; QByteArray Want; };
    // Results are eight bytes long for each type. Dates and times fill the first four with an
    // integer, and the rest must stay zero.
    QByteArray dayBytes(8, '\0');
    qToLittleEndian<std::int32_t>(day, dayBytes.data());
    QByteArray timeBytes(8, '\0');
    qToLittleEndian<std::int32_t>(MSecsPerDay / 2, timeBytes.data());
    QByteArray fullBytes(8, '\0');
    // The cast comes first so that the product is formed in double; the milliseconds of so many
    // days do not fit in 32 bits.
    qToLittleEndian<double>(double(day) * MSecsPerDay + MSecsPerDay / 2, fullBytes.data());
    const Row rows[] = {
        {ftDate, "36526,5", dayBytes},
        {ftTime, "36526,5", timeBytes},
        {ftDateTime, "36526,5", fullBytes},
        {ftTimeStamp, "36526,5", fullBytes},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ConvertDateTime(r.Type, r.Text).toHex(), r.Want.toHex()) << r.Type;
    // Zero, empty and unreadable text give eight zero bytes, even for ftDate, where DateDelta is
    // not added.
    for (TZpFieldType t : {ftDate, ftTime, ftDateTime})
        for (const char *zero : {"", "0", "0,0", "nonsense"})
            EXPECT_EQ(ConvertDateTime(t, zero), QByteArray(8, '\0')) << t << zero;
}

TEST(RudeIOUtil, Scanning)
{
    // ScanCC returns the 1-based position of the Count-th match, here 2, 4 or 6. A Count below 1
    // acts as 1, and 0 means not found.
    const QByteArray s = "aXbXcX";
    struct CC { char C; int Count; int Want; };
    for (const CC &r : {CC{'X', 1, 2}, CC{'X', 0, 2}, CC{'X', -5, 2}, CC{'X', 3, 6}, CC{'X', 4, 0}, CC{'q', 1, 0}})
        EXPECT_EQ(ScanCC(s, r.C, r.Count), r.Want) << r.C << r.Count;

    // Start carries two things: its size is the 1-based position to search from, its sign selects
    // the case rule. Zero, or a start past the end, finds nothing.
    struct F { const char *Text; const char *Pattern; int Start; int Want; };
    const F rows[] = {
        {"xabc", "A", 1, 2},   // case ignored from a positive start
        {"xabc", "A", -1, 0},  // exact from a negative start
        {"xabc", "a", -1, 2},
        {"xabc", "b?", 1, 3},  // '?' matches any character
        {"xabc", "c?", 1, 0},  // would run past the end
        {"xabc", "abc", 3, 0}, // starts before position 3 only
        {"xabcabc", "ABC", 3, 5},
        {"xabc", "a", 0, 0},
        {"xabc", "a", 5, 0},
        {"", "a", 1, 0},
        {"xabc", "", 1, 0},
    };
    for (const F &r : rows)
        EXPECT_EQ(ScanF(r.Text, r.Pattern, r.Start), r.Want) << r.Text << " " << r.Pattern << " " << r.Start;

    // Tokens are numbered from 0 and each must be closed by its separator, so this text holds two.
    const QByteArray two = QByteArray("A") + '\2' + "BB" + '\2';
    EXPECT_EQ(TokenCount(two, 0, 2), QByteArray("A"));
    EXPECT_EQ(TokenCount(two, 1, 2), QByteArray("BB"));
    EXPECT_EQ(TokenCount(two, 2, 2), QByteArray());
    EXPECT_EQ(TokenCount(two.left(two.size() - 1), 1, 2), QByteArray()); // B without its separator
    // An empty token and a missing one look the same to the caller: both give an empty array.
    EXPECT_EQ(TokenCount(QByteArray("\2\2"), 1, 2), QByteArray());
    EXPECT_EQ(TokenCount(two, -1, 2), QByteArray());
}

TEST(RudeIOUtil, TomCatGrowsTheBufferAndCountsWhatIsUsed)
{
    QByteArray buf;
    int used = 0;
    TomCat("0123456789", buf, used);
    // The array's size is its capacity and used marks where the content ends, so bytes past used
    // mean nothing.
    EXPECT_EQ(buf.size(), 20);
    EXPECT_EQ(used, 10);
    TomCat("abcdefghij", buf, used); // fits exactly
    EXPECT_EQ(buf.size(), 20);
    TomCat("k", buf, used);
    EXPECT_EQ(buf.size(), 40);
    EXPECT_EQ(buf.left(used), QByteArray("0123456789abcdefghijk"));

    QByteArray small(4, '.');
    // Cut to 4, the buffer's length, then raised by the 3 bytes added, which gives 7.
    int beyond = 100; // cut to the buffer's length first
    TomCat("xyz", small, beyond);
    EXPECT_EQ(beyond, 7);
    EXPECT_EQ(small.left(beyond), QByteArray("....xyz"));
}

TEST(RudeIOUtil, Utf8AndServerTexts)
{
    const QString text = QStringLiteral("Žluťoučký kůň €");
    EXPECT_EQ(RudeUTF8Encode(text), text.toUtf8());
    EXPECT_EQ(RudeUTF8Decode(text.toUtf8()), text);

    // This exact server text is replaced by a Czech hint behind the given prefix. Other texts pass
    // through after "-S- " and the prefix is dropped; the match is case-sensitive, as the last
    // check shows.
    EXPECT_EQ(ServerExceptionMessage(QStringLiteral("No Query open for packet fetch"), QStringLiteral("Informace serveru")),
              QStringLiteral("Informace serveru: Došlo k problémům s připojením k databázi. Prosím, obnovte tabulku stiskem klávesy F5."));
    EXPECT_EQ(ServerExceptionMessage(QStringLiteral("ORA-01017"), QStringLiteral("Informace serveru")),
              QStringLiteral("-S- ORA-01017"));
    EXPECT_EQ(ServerExceptionMessage(QStringLiteral("no query open for packet fetch"), QStringLiteral("P")),
              QStringLiteral("-S- no query open for packet fetch"));
}

TEST(RudeIOUtil, IsClassComparesTheClassChainByName)
{
    TRudeParamList list;
    TRudeParamItem *item = list.Add();
    EXPECT_TRUE(IsClass<TRudeParamItem>(item));
    EXPECT_TRUE(IsClass<TCollectionItem>(item));
    EXPECT_TRUE(IsClass<TPersistent>(item));
    EXPECT_TRUE(IsClass<TObject>(item));
    EXPECT_FALSE(IsClass<TZpField>(item));
    EXPECT_FALSE(IsClass<TRudeParamItem>(&list));
    // A null class or a null object gives false instead of failing, even when asked about the root
    // class.
    EXPECT_FALSE(IsClass(item, nullptr));
    EXPECT_FALSE(IsClass<TObject>(nullptr));
    EXPECT_TRUE(CheckClass(&list, &typeid(TCollection)));

    char buf[8] = {};
    EXPECT_EQ(OffsetPointer(buf, 5), static_cast<void *>(buf + 5));
}
