/*
 * Pins down the text helpers of ZpUStr, many of them shaped for Czech: accent folding, letter
 * case, ordering, token splitting, ISSN and ISBN checks, reports of forbidden characters, edit
 * distance and shortening. The tests share no state; many run a table of inputs with their
 * expected results through one function, or through two that must agree.
 */
#include "package/foundation/ZpTypes.h"
#include "package/foundation/ZpUStr.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

namespace {

TEST(CzechText, AccentFoldingCoversTheTableInBothCases)
{
    EXPECT_EQ(RemoveAccent(U("Žluťoučký kůň")), U("Zlutoucky kun"));
    EXPECT_EQ(RemoveAccent(U("ěščřžýáíéůú")), U("escrzyaieuu"));
    EXPECT_EQ(RemoveAccent(U("ĚŠČŘŽÝÁÍÉŮÚ")), U("ESCRZYAIEUU"));
    EXPECT_EQ(RemoveAccent(U("ăāąáâàäãå ĉċčćç đď éēěęêëėĕ ğģĝġ ħĥ íîīįĩ ĵ ķ łĺľļŀ ńňņñ óŏôöőōõ ŕřŗ şšśŝș ŧţť "
                             "ûũůųúūŭüű ŵ ýŷÿ źżž")),
              U("aaaaaaaaa ccccc dd eeeeeeee gggg hh iiiii j k lllll nnnn ooooooo rrr sssss ttt uuuuuuuuu w yyy zzz"));
    EXPECT_EQ(RemoveAccent(U("ÿŸ ĿŁ ȘŞ Đ")), U("yY LL SS D"));
    // Letters outside the table stay as they are.
    EXPECT_EQ(RemoveAccent(U("èìòùïß ÈÌÒÙÏ Ж")), U("èìòùïß ÈÌÒÙÏ Ж"));
    // Letter and replacement are paired by position, so the two tables must be equally long;
    // Translate changes nothing when they are not.
    EXPECT_EQ(DefaultAccentChars().size(), DefaultAccentFreeChars().size());
    // The lists' wider table of 170 letters folds them too, and still leaves ß and ø alone.
    EXPECT_EQ(WideAccentChars().size(), 170);
    EXPECT_EQ(WideAccentFreeChars().size(), 170);
    EXPECT_EQ(RemoveAccent(U("èìòùï ÈÌÒÙÏ Žluťoučký ßø"), WideAccentChars(), WideAccentFreeChars()),
              U("eioui EIOUI Zlutoucky ßø"));
}

TEST(CzechText, TranslateAppliesPairsInOrderAndIgnoresUnequalTables)
{
    struct Case
    {
        const char *text, *orig, *repl, *expected;
    };
    const Case cases[] = {
        {"abc", "ab", "xy", "xyc"},
        {"abc", "abx", "bxz", "zzc"}, // a->b->x->z: later pairs see the replaced character
        {"abc", "ab", "x", "abc"},    // tables of different lengths
        {"", "a", "b", ""},
        {"čaj", "č", "c", "caj"},
    };
    for (const Case &c : cases) {
        QString s = U(c.text);
        // Works in place, pair by pair over the whole text: in the second case abc becomes bbc,
        // then xxc, then zzc. RemoveAccent with explicit tables has to return the same result.
        Translate(s, U(c.orig), U(c.repl));
        EXPECT_EQ(s, U(c.expected)) << c.text << " " << c.orig;
        EXPECT_EQ(RemoveAccent(U(c.text), U(c.orig), U(c.repl)), U(c.expected));
    }
}

// Unlike Translate, this takes one replacement text for all the listed characters, so "-_" with
// "<>" turns a-b_c into a<>b<>c; an empty replacement deletes.
TEST(CzechText, ShaveStringReplacesEveryListedCharacter)
{
    struct Case
    {
        const char *text, *chars, *with, *expected;
    };
    const Case cases[] = {
        {"a--b-c", "-", "", "abc"},
        {"a-b_c", "-_", "<>", "a<>b<>c"},
        {"x", "x", "xx", "xx"}, // the inserted text is not examined again
        {"abc", "", "!", "abc"},
    };
    for (const Case &c : cases) {
        QString s = U(c.text);
        ShaveString(s, U(c.chars), U(c.with));
        EXPECT_EQ(s, U(c.expected)) << c.text;
    }
}

TEST(CzechText, CaseTableConvertsOnlyItsLetters)
{
    EXPECT_EQ(UpperCaseCZ(U("příliš žluťoučký kůň")), U("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ"));
    EXPECT_EQ(LowerCaseCZ(U("ŽÁK")), U("žák"));
    EXPECT_EQ(UpperCaseCZ(U("ÿ")), U("Ÿ"));
    EXPECT_EQ(LowerCaseCZ(U("Ÿ")), U("ÿ"));
    // Letters without an entry in the case table keep their case, even è, which has an ordinary
    // upper-case form.
    EXPECT_EQ(UpperCaseCZ(U("жè1ß")), U("жè1ß"));
    EXPECT_EQ(LowerCaseCZ(U("ЖÈ")), U("ЖÈ"));
}

// Compares letter by letter without regard to case, an accented letter standing after its plain
// one. Žába therefore follows zeď: ž against z decides at the first letter, before a and e are
// looked at. The pair ch is no letter of its own here, so chata comes before hrad.
TEST(CzechText, CzechComparisonOrdersBaseLettersFirst)
{
    struct Case
    {
        const char *a, *b;
        int expected;
    };
    const Case cases[] = {
        {"Čas", "čas", 0}, {"Ahoj", "ahoj", 0}, {"cas", "čas", -1}, {"čas", "cas", 1}, {"čb", "ca", 1},
        {"ca", "čb", -1},  {"ab", "abd", -1},   {"abd", "ab", 1},   {"", "", 0},      {"", "a", -1},
        {"d", "č", 1},     {"chata", "hrad", -1}, {"Žába", "zeď", 1}, {"zab", "žab", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareCZString(U(c.a), U(c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(CzechText, TokensSplitOnAnySeparatorCharacter)
{
    // Indices start at 0 and a run of separators counts as one, so b is token 1 of a,,b. A
    // separator at the start still yields an empty token 0, whereas GetTokens below drops it. An
    // index out of range gives an empty string.
    EXPECT_EQ(GetToken("a,,b", 1, ","), "b");
    EXPECT_EQ(GetToken(",a", 0, ","), "");
    EXPECT_EQ(GetToken(",a", 1, ","), "a");
    EXPECT_EQ(GetToken("a;b,c", 2, ",;"), "c");
    EXPECT_EQ(GetToken("a,b", 2, ","), "");
    EXPECT_EQ(GetToken("a,b", -1, ","), "");
    EXPECT_EQ(GetToken("", 0, ","), "");

    QStringList tokens;
    int count = -1;
    GetTokens(" a  b ", tokens, count, " ");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(tokens, QStringList({"a", "b"}));
    GetTokens("", tokens, count, " ");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetTokenCount(" a  b ", " "), 2);

    EXPECT_TRUE(TokenExists(" .a", " ."));
    EXPECT_FALSE(TokenExists(" . ", " ."));
    EXPECT_FALSE(TokenExists("", " "));

    int pos = 99;
    EXPECT_EQ(GetFirstTokenFromPos("ab  cd ef", 3, pos, " "), "cd");
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(GetFirstTokenFromPos("ab   ", 3, pos, " "), "");
    EXPECT_EQ(pos, 5);

    EXPECT_EQ(GetRightSubString("ab  cd ef", 3, " "), "cd ef");
    EXPECT_EQ(GetRightSubString("ab  ", 3, " "), "");
}

// Positions count from 1. On the blank at 4 the token behind it is taken, but a blank at the very
// start or end gives nothing, as do 0 and a position past the end.
TEST(CzechText, TokenAtPositionLooksBothWays)
{
    struct Case
    {
        const char *text;
        int pos;
        const char *expected;
    };
    const Case cases[] = {
        {"xyz def", 5, "def"}, {"xyz def", 4, "def"}, {"xyz def", 7, "def"}, {"xyz def", 1, "xyz"},
        {"xyz def", 2, "xyz"}, {" xyz", 1, ""},       {"xyz def", 0, ""},   {"", 1, ""},
        {"xyz ", 4, ""},       {"xyz", 9, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTokenAtPos(c.text, c.pos, " "), c.expected) << c.text << " @" << c.pos;
}

// Worked example for 0317-8471: the weights 8 down to 2 give 21 + 6 + 35 + 32 + 12 + 14 = 120, and
// the check digit 1 makes it 121, a multiple of 11. The ISSN test looks at the first eight digits
// alone, which is why 0-8044-2957-X passes both: 116 + 5 is 121 as well. X stands for 10 and is
// accepted just as the check digit of an ISSN or a ten-digit ISBN.
TEST(CzechText, IssnAndIsbnCheckDigits)
{
    struct Case
    {
        const char *text;
        bool issn, isbn;
    };
    const Case cases[] = {
        {"ISSN 0317-8471", true, false}, {"issn 0317-8471", true, false}, {"0317-8472", false, false},
        {"2434-561x", true, false},      {"2434-561X", true, false},      {"2434-561Y", false, false},
        {"0317-847", false, false},      {"03A7-8471", false, false},     {"0317-84710", true, false},
        {"80-7169-860-1", false, true},  {"978-80-7169-860-9", false, true}, {"978-80-7169-860-8", false, false},
        {"80-7169-860-X", false, false}, {"80-7169-860-2", false, false}, {"ISBN 80-7169-860-1", false, true},
        {"0-8044-2957-X", true, true},   {"0-8044-2957-x", true, true},  {"0-8044-X957-5", false, false},
        {"978-0-8044-2957-X", false, false}, {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidISSN(U(c.text), "-"), c.issn) << "ISSN " << c.text;
        EXPECT_EQ(IsValidISBN(U(c.text), "-"), c.isbn) << "ISBN " << c.text;
    }
    // The separator is removed as a whole string.
    EXPECT_TRUE(IsValidISBN("978--80--7169--860--9", "--"));
    EXPECT_FALSE(IsValidISBN("978-80-7169-860-9", "/"));
}

TEST(CzechText, ValidCharactersAndTheirReport)
{
    EXPECT_TRUE(IsValidString("", "abc"));
    EXPECT_TRUE(IsValidString("abca", "abc"));
    EXPECT_FALSE(IsValidString("abd", "abc"));

    QString bad;
    EXPECT_FALSE(IsValidString("xaxy", bad, "a"));
    EXPECT_EQ(bad, "xxy");
    EXPECT_TRUE(IsValidString("aa", bad, "a"));
    EXPECT_EQ(bad, "");

    const QString letters = U("abcdefghijklmnopqrstuvwxyz ");
    struct Case
    {
        const char *text;
        bool addWord;
        const char *report;
    };
    const Case cases[] = {
        // the word is named while every word met is longer than one character
        {"dobrý den", true, "dobrý[ý]"},
        {"dobrý dén ý", true, "dobrý[ý], dén[é]"},
        // a one-letter word switches naming off for it and every later character
        {"ý dén", true, "ý, é"},
        {"dobrý den", false, "ý"},
        // a repeated character, or one already in the report, is counted but not listed again
        {"ýý dý", true, "ýý[ý]"},
        // control characters and blanks outside the allowed set are named by code
        {"ab\tcd", true, "ab\tcd[znak #9]"},
        {"a\tb\t", false, "znak #9, znak #9"},
    };
    // In the second case the last ý adds nothing because the report already contains it. The
    // allowed set includes the blank but not the tab, so the tab stays inside the word it is
    // reported with.
    for (const Case &c : cases) {
        QString report;
        EXPECT_FALSE(IsValidString(U(c.text), report, ", ", c.addWord, "[", "]", letters)) << c.text;
        EXPECT_EQ(report, U(c.report)) << c.text;
    }
    QString report = "old";
    EXPECT_TRUE(IsValidString("", report, ", ", true, "[", "]", letters));
    EXPECT_EQ(report, "");
}

// The normalised form is 1 minus the distance divided by the longer length: flaw and lawn give 1 -
// 2/4 = 0.5. Two empty strings have no length to divide by and give 0, not 1. Case and accents
// count as differences, so kůň is two steps from kun.
TEST(CzechText, EditDistanceAndItsNormalisedForm)
{
    struct Case
    {
        const char *s, *t;
        int distance;
        double norm;
    };
    const Case cases[] = {
        {"flaw", "lawn", 2, 0.5},  {"kitten", "sitting", 3, 1.0 - 3.0 / 7.0}, {"abc", "abc", 0, 1.0},
        {"", "abc", 3, 0.0},       {"abc", "", 3, 0.0},                       {"", "", 0, 0.0},
        {"Abc", "abc", 1, 2.0 / 3}, {"kůň", "kun", 2, 1.0 / 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetStrSimilarity(U(c.s), U(c.t)), c.distance) << c.s << " / " << c.t;
        EXPECT_DOUBLE_EQ(GetStrSimilarityNorm(U(c.s), U(c.t)), c.norm) << c.s << " / " << c.t;
    }
    EXPECT_EQ(Min3(3, 1, 2), 1);
    EXPECT_EQ(Min3(-1, 0, -5), -5);
}

// A text stays whole only if the limit exceeds its length by three: ten characters need 13.
// Otherwise limit minus three characters are kept before the dots, 9 for a limit of 12. Limits
// below 3 still give the three dots, so the result can be longer than the limit.
TEST(CzechText, EllipsisLeavesRoomForThreeMoreCharacters)
{
    EXPECT_EQ(GetStrWithEllipsis("abcdefghij", 12), "abcdefghi...");
    EXPECT_EQ(GetStrWithEllipsis("abcdefghij", 13), "abcdefghij");
    EXPECT_EQ(GetStrWithEllipsis("abcdefghij", 5), "ab...");
    EXPECT_EQ(GetStrWithEllipsis("abcdefghij", 2), "...");
    EXPECT_EQ(GetStrWithEllipsis("abcdefghij", -4), "...");
    EXPECT_EQ(GetStrWithEllipsis("", 3), "");
}

TEST(CzechText, PointerHelpersCountCodeUnits)
{
    // ž takes one UTF-16 unit and the emoji two, so x has index 3 and the length is 4.
    // LengthInCharsFromPtr takes the end pointer first.
    const QString s = U("ž😀x");
    const QChar *first = s.constData();
    EXPECT_EQ(PointerToCharInStringByIndex(first, 3)->unicode(), u'x');
    EXPECT_EQ(LengthInCharsFromPtr(first + s.size(), first), 4);
}

} // namespace
