/*
 * Pins down the text helpers of the shell: splitting command lines into tokens, small conversions,
 * date texts, version comparison, the two sets of format settings and the quoted parameter list.
 * Most checks pass literals in and compare what comes out, many of them through tables of edge
 * cases. The exact results for odd input matter as much as the normal ones, because they fix what
 * callers get for empty, unclosed or unreadable text. Only the format test changes global state,
 * and it restores it when it ends.
 */
#include "StartupTestSupport.h"

#include "program/startup/uDef.h"

#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

TEST(uDefText, TokenSplitting)
{
    const struct
    {
        // Each row gives the source, the expected first token and what is left. In "  a b  c " the
        // outer blanks go, but the two blanks inside the rest stay.
        const char *Source, *First, *Rest;
    } Params[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  a b  c ", "a", "b  c"},
        {"\"a b\" c", "a b", "c"},
        {"\"a\"\"b\" c", "a\"b", "c"},     // a doubled quote stands for one
        {"\"a b", "a b", ""},              // no closing quote: to the end
        {"\"a\"x rest", "a", " rest"},     // the character after the closing quote is dropped
        {"a\"b c", "a\"b", "c"},           // a quote inside an unquoted token is kept
        {"\"\" next", "", "next"},
    };
    for (const auto &C : Params) {
        // Both outputs start with a marker, so a row that expects an empty text proves that the
        // function cleared it.
        QString First = "old", Rest = "old";
        GetFirstParam(QString::fromUtf8(C.Source), First, Rest);
        EXPECT_EQ(First, QString::fromUtf8(C.First)) << C.Source;
        EXPECT_EQ(Rest, QString::fromUtf8(C.Rest)) << C.Source;
    }

    QString First, Rest;
    // Unlike GetFirstParam, this one cuts at the very first blank and skips none before it: " a b"
    // gives an empty first part and "a b" as the rest.
    GetFirstStr(" a b", First, Rest);
    EXPECT_EQ(First, "");
    EXPECT_EQ(Rest, "a b");
    GetFirstStr("abc", First, Rest);
    EXPECT_EQ(First, "abc");
    EXPECT_EQ(Rest, "");
    // The rest may be written over the source.
    QString Text = "one two three";
    // Source and rest are the same variable, so the function must not write the rest before it has
    // finished reading the source.
    GetFirstParam(Text, First, Text);
    EXPECT_EQ(First, "one");
    EXPECT_EQ(Text, "two three");

    // Whole tokens are compared, with case. The quotes belong to the list's notation, so x y is
    // found without them, and an empty text is not found.
    EXPECT_TRUE(StrInParams("b", "a b c"));
    EXPECT_FALSE(StrInParams("B", "a b c"));
    EXPECT_TRUE(StrInParams("x y", "a \"x y\" c"));
    EXPECT_FALSE(StrInParams("", "a b"));
    EXPECT_FALSE(StrInParams("a", ""));
}

TEST(uDefText, SmallConversions)
{
    EXPECT_EQ(Str_ToSpace("a_b__c"), "a b  c");
    // The first and the last quote are removed wherever they stand: ab'c loses its only one, while
    // 'a'b'c' keeps the two inner ones.
    EXPECT_EQ(DequotedStr("'abc'", u'\''), "abc");
    EXPECT_EQ(DequotedStr("ab'c", u'\''), "abc");
    EXPECT_EQ(DequotedStr("'a'b'c'", u'\''), "a'b'c");
    EXPECT_EQ(DequotedStr("abc", u'\''), "abc");

    EXPECT_EQ(BooleanToStr(true), "1");
    EXPECT_EQ(BooleanToStr(false), "0");
    EXPECT_EQ(BooleanToInt(true), 1);
    for (const char *Yes : {"1", "Ano", "ANO", "true", "True", "ok", "OK", "yes"})
        EXPECT_TRUE(StrToBoolean(QString::fromLatin1(Yes))) << Yes;
    // Only the listed words count as true. A number other than 1 is false, and blanks are not
    // trimmed, so " 1" fails too.
    for (const char *No : {"2", "0", "", "ne", "-1", " 1", "y"})
        EXPECT_FALSE(StrToBoolean(QString::fromLatin1(No))) << No;
}

TEST(uDefText, DateTexts)
{
    const TDateTime D = EncodeDateTime(2025, 2, 7, 13, 5, 9, 0);
    EXPECT_EQ(DateTimeToStrDateTime(D), "2025-02-07 13-05-09");
    EXPECT_EQ(DateTimeToStrDate(D), "2025-02-07");
    // The year is padded to four digits, which keeps the fixed positions that StrDateToDateTime
    // reads.
    EXPECT_EQ(DateTimeToStrDate(EncodeDate(987, 1, 2)), "0987-01-02");

    EXPECT_EQ(StrDateToDateTime("2024-03-01"), EncodeDate(2024, 3, 1));
    EXPECT_EQ(StrDateToDateTime("2024/03/01"), EncodeDate(2024, 3, 1)); // the separators are not read
    EXPECT_EQ(StrDateToDateTime("2024-03-01 10:00"), EncodeDate(2024, 3, 1));
    // A day outside its month raises an error instead of rolling over into March.
    EXPECT_THROW(StrDateToDateTime("2025-02-30"), EConvertError);
    EXPECT_THROW(StrDateToDateTime("2025-xx-01"), EConvertError);
    EXPECT_THROW(StrDateToDateTime(""), EConvertError);
}

TEST(uDefText, VersionComparison)
{
    const struct
    {
        const char *A, *B;
        // -1, 0 and 1 give the order; -2147483647 means that a part could not be read. Parts
        // compare as numbers, so 1.10 is above 1.9. In "1..2" the empty middle part is unreadable,
        // while a part missing at the end counts as -999 and sorts below 0.
        int Result;
    } Cases[] = {
        {"1.2", "1.2", 0},
        {"1.2", "1.2.0", -1}, // a missing part counts as -999
        {"1.2.0", "1.2", 1},
        {"1.x", "1.2", -2147483647},
        {"1.2", "1.x", -2147483647},
        {"2.x", "1.2", 1}, // a bad part is noticed only when the comparison reaches it
        {"2", "10", -1},
        {"1.10", "1.9", 1},
        {"2025.1.3", "2025.1", 1},
        {"", "", 0},
        {"", "0", -1},
        {"1..2", "1.0.2", -2147483647},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(VerComp(QString::fromLatin1(C.A), QString::fromLatin1(C.B)), C.Result) << C.A << " " << C.B;

    // Only the first two parts count, so 3 against 9 in the third place makes no difference.
    EXPECT_EQ(VerCompMinor("2025.1.3", "2025.1.9"), 0);
    EXPECT_EQ(VerCompMinor("2025.2.0", "2025.1.9"), 1);
    EXPECT_EQ(VerCompMinor("2025.1", "2025.2.7"), -1);
    EXPECT_EQ(VerCompMinor("2025", "2025.0"), -1); // the missing second part travels as -999
    EXPECT_EQ(VerCompMinor("2025.y.1", "2025.1.1"), -2147483647);

    // The 7 is a marker: an output that still holds it was not written by the call.
    std::int32_t Major = 7, Second = 7, Third = 7;
    CutVersion("2025.1.3.4", Major, Second, Third);
    EXPECT_EQ(Major, 2025);
    EXPECT_EQ(Second, 1);
    EXPECT_EQ(Third, 3);
    Major = Second = Third = 7;
    CutVersion("x.1.3", Major, Second, Third);
    EXPECT_EQ(Major, -2147483647);
    EXPECT_EQ(Second, 7); // not reached: keeps its value
    EXPECT_EQ(Third, 7);
    // The second part is missing and gets -999, and the work stops there, so the third keeps its
    // marker.
    CutVersion("5", Major, Second, Third);
    EXPECT_EQ(Major, 5);
    EXPECT_EQ(Second, -999);
    EXPECT_EQ(Third, 7);
}

TEST(uDefText, FormatSets)
{
    // The settings are global and are read by the formatting functions, so the changes must not
    // outlast this test.
    TFormatSettingsOverride Restore(FormatSettings);
    // A marker in a field outside the sets: it survives only if SetENFormat copies chosen fields
    // rather than the whole record.
    FormatSettings.EraName = "era";
    SetENFormat();
    EXPECT_EQ(FormatSettings.LongMonthNames[0], "January");
    EXPECT_EQ(FormatSettings.ShortDayNames[0], "Sun");
    EXPECT_EQ(FormatSettings.TimeAMString, "AM.");
    EXPECT_EQ(FormatSettings.EraName, "era"); // not part of the sets
    const TDateTime D = EncodeDateTime(2025, 2, 7, 13, 5, 9, 0);
    EXPECT_EQ(FormatDateTime("dddd d. mmmm", D), "Friday 7. February");

    SetCZFormat();
    EXPECT_EQ(FormatSettings.ShortMonthNames[11], "XII");
    EXPECT_EQ(FormatSettings.LongMonthNames[1], QStringLiteral("únor"));
    EXPECT_EQ(FormatSettings.LongDayNames[0], QStringLiteral("neděle"));
    EXPECT_EQ(FormatSettings.TimePMString, "odp.");
    EXPECT_EQ(FormatSettings.ThousandSeparator, QChar(u' '));
    EXPECT_EQ(FormatSettings.DecimalSeparator, QChar(u','));
    EXPECT_EQ(FormatSettings.CurrencyString, QStringLiteral("Kč"));
    EXPECT_EQ(FormatSettings.CurrencyFormat, 3);
    EXPECT_EQ(FormatSettings.NegCurrFormat, 8);
    EXPECT_EQ(FormatSettings.TwoDigitYearCenturyWindow, 28705);
    EXPECT_EQ(DateToStr(D), "07.02.2025");
    EXPECT_EQ(FormatDateTime("ddddd t tt", D), "07.02.2025 13:05 13:05:09");
    EXPECT_EQ(FormatDateTime("d. mmm mmmm", D), QStringLiteral("7. II únor"));
    // The comma and the point in the pattern only mark positions. The characters come from the
    // settings, a blank for thousands and a comma for decimals.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1 234,50");
    // Apart from the names and the AM/PM texts the two sets agree.
    EXPECT_EQ(ENFormat.ShortDateFormat, CZFormat.ShortDateFormat);
    EXPECT_EQ(ENFormat.CurrencyString, CZFormat.CurrencyString);
    EXPECT_EQ(ENFormat.TwoDigitYearCenturyWindow, 28705);
}

TEST(uDefText, QuotedParameterList)
{
    // Items stand in quotes with one blank between them, and a colon parts name and value. Names
    // are found without regard to case; "x" has no colon but still counts as an item.
    TParams P("\"a:1\" \"Name:Jan Novák\" \"x\"");
    ASSERT_EQ(P.Count(), 3);
    EXPECT_EQ(P.Values("name"), QStringLiteral("Jan Novák"));
    EXPECT_TRUE(P.Exists("A"));
    EXPECT_FALSE(P.Exists("b"));
    EXPECT_EQ(P.GetAsString(), QStringLiteral("\"a:1\" \"Name:Jan Novák\" \"x\""));

    // Two blanks between the items: the empty token between them ends the list.
    P.SetAsString("\"a:1\"  \"b:2\"");
    ASSERT_EQ(P.Count(), 1);
    EXPECT_EQ(P.Strings(0), "a:1");

    // A doubled quote reads as one, but it is written back undoubled.
    P.SetAsString("\"q:say \"\"hi\"\"\"");
    ASSERT_EQ(P.Count(), 1);
    EXPECT_EQ(P.Values("q"), "say \"hi\"");
    EXPECT_EQ(P.GetAsString(), "\"q:say \"hi\"\"");
    TParams Back(P.GetAsString());
    EXPECT_NE(Back.Values("q"), P.Values("q"));

    // An unknown name is appended, here behind the one item already present.
    P.SetValues("k", "v");
    EXPECT_EQ(P.Strings(1), "k:v");
    // Setting the text replaces the whole list, so blanks alone leave it empty.
    P.SetAsString("   ");
    EXPECT_EQ(P.Count(), 0);
    EXPECT_EQ(P.GetAsString(), "");
}
