/*
 * Checks comparison and substring search by Czech rules, for both QString and 8-bit arguments.
 * Each table row is converted with ToAnsi and passed to several overloads, which must agree on the
 * one expected result. Equality is tested alongside ordering, so ZpSameStr must be true exactly
 * where ZpCompareStr gives zero.
 */
#include "package/foundation/ZpStrUtils.h"

#include "platform/CodePage.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

namespace {

// Reduces a comparison result to -1, 0 or 1, because its sign is what matters and not its size.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

struct CompareCase
{
    const char *a, *b;
    bool caseSensitive;
    int expected;
};

TEST(LocaleCompare, CzechCollationInEveryOverload)
{
    // Accented "ř" and "ž" sort as letters of their own: "řeka" follows "rychle" although "e"
    // comes before "y", and "Žába" follows "zebra".
    const CompareCase cases[] = {
        {"Ahoj", "ahoj", false, 0},  {"ahoj", "ahoj", true, 0},
        {"cas", "čas", false, -1},   {"čas", "dům", false, -1},  {"hrad", "chata", false, -1}, // "ch" after "h"
        {"řeka", "rychle", false, 1}, {"Žába", "zebra", false, 1}, {"kůň", "KŮŇ", false, 0},
        {"a", "ab", false, -1},
    };
    for (const CompareCase &c : cases) {
        const QString a = U(c.a), b = U(c.b);
        const QByteArray a8 = ToAnsi(a), b8 = ToAnsi(b);
        EXPECT_EQ(Sign(ZpCompareStr(a, b, c.caseSensitive)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(Sign(ZpCompareStr(a8, b, c.caseSensitive)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(Sign(ZpCompareStr(a, b8, c.caseSensitive)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(Sign(ZpCompareStr(a8, b8, c.caseSensitive)), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(ZpSameStr(a8, b8, c.caseSensitive), c.expected == 0) << c.a << " " << c.b;
        EXPECT_EQ(ZpSameStr(a, b, c.caseSensitive), c.expected == 0) << c.a << " " << c.b;
    }
    // Asks only for a difference, leaving open which case sorts first.
    EXPECT_NE(ZpCompareStr(U("Ahoj"), U("ahoj"), true), 0);
    EXPECT_FALSE(ZpSameStr(QByteArray("Ahoj"), U("ahoj"), true));
}

struct PartCase
{
    const char *sub, *str;
    bool caseSensitive, contains, starts, ends;
};

TEST(LocaleCompare, ContainsStartsAndEnds)
{
    // An empty part is contained in a text and also starts and ends it. A part longer than the
    // text must give false in each check.
    const PartCase cases[] = {
        {"KŮŇ", "žluťoučký kůň", false, true, false, true},
        {"KŮŇ", "žluťoučký kůň", true, false, false, false},
        {"ŽLUŤ", "žluťoučký kůň", false, true, true, false},
        {"zlut", "žluťoučký kůň", false, false, false, false}, // accents count
        {"oučký", "žluťoučký kůň", true, true, false, false},
        {"delší než text", "text", false, false, false, false},
        {"", "text", false, true, true, true},
    };
    for (const PartCase &c : cases) {
        const QString sub = U(c.sub), str = U(c.str);
        // The calls below mix 8-bit and QString arguments, so the choice of overload must not
        // change the answer.
        const QByteArray sub8 = ToAnsi(sub), str8 = ToAnsi(str);
        EXPECT_EQ(ZpContainsStr(sub, str, c.caseSensitive), c.contains) << c.sub;
        EXPECT_EQ(ZpContainsStr(sub8, str, c.caseSensitive), c.contains) << c.sub;
        EXPECT_EQ(ZpStartsStr(sub, str8, c.caseSensitive), c.starts) << c.sub;
        EXPECT_EQ(ZpStartsStr(sub8, str8, c.caseSensitive), c.starts) << c.sub;
        EXPECT_EQ(ZpEndsStr(sub, str, c.caseSensitive), c.ends) << c.sub;
        EXPECT_EQ(ZpEndsStr(sub8, str8, c.caseSensitive), c.ends) << c.sub;
    }
}

} // namespace
