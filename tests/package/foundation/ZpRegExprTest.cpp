/*
 * Tests the input mask patterns at two levels. A table of sample texts runs through GetRegMask and
 * TRegex and checks what each mask accepts or rejects. Random texts then compare the telephone and
 * web patterns with the nested forms kept here, which serve as the reference for the accepted
 * language. The last test uses texts built to force heavy backtracking, where the nested web form
 * hits the match limit and the pattern in use must still answer.
 */
#include "package/foundation/RegexEngine.h"
#include "package/foundation/ZpRegExpr.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One row of the table: a mask, a UTF-8 text and whether the mask must accept it.
struct MaskCase
{
    TZpMask mask;
    const char *text;
    bool valid;
};

// GoogleTest finds this overload through the argument's type and uses it to name the case in a
// failure; without it the struct would be printed as raw bytes.
void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << "mask " << int(c.mask) << " \"" << c.text << "\"";
}

class MaskKinds : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(MaskKinds, AcceptOrRejectTheWholeText)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(TRegex(GetRegMask(c.mask)).Exec(QString::fromUtf8(c.text)), c.valid);
}

// Cases follow each pattern: its required parts, its optional parts and what lies just outside.
INSTANTIATE_TEST_SUITE_P(
    Table, MaskKinds,
    ::testing::Values(
        MaskCase{exmNone, "", true}, MaskCase{exmNone, "cokoli\n\tjiného", true},
        MaskCase{exmInt, "", false}, MaskCase{exmInt, "-12", true}, MaskCase{exmInt, "+0", true},
        MaskCase{exmInt, "1 2", false}, MaskCase{exmInt, "12\n", false}, MaskCase{exmInt, "+-1", false},
        MaskCase{exmReal, "", true}, MaskCase{exmReal, "-", true}, MaskCase{exmReal, ",", true},
        MaskCase{exmReal, "12,5", true}, MaskCase{exmReal, "+3,", true}, MaskCase{exmReal, "12.5", false},
        MaskCase{exmReal, "1,2,3", false},
        MaskCase{exmRealExt, "-1,5e+10", true}, MaskCase{exmRealExt, "1E5", true}, MaskCase{exmRealExt, "1e", false},
        MaskCase{exmRealExt, "1.5e3", false},
        MaskCase{exmReal2, "12.5", true}, MaskCase{exmReal2, "12,5", false}, MaskCase{exmReal2, ".", true},
        MaskCase{exmRealExt2, "-.5E-3", true}, MaskCase{exmRealExt2, "1,5e3", false},
        MaskCase{exmTel, "+420 123 456 789", true}, MaskCase{exmTel, "123", true}, MaskCase{exmTel, "12", false},
        MaskCase{exmTel, "1 2", true}, MaskCase{exmTel, "1\t\t2", true}, MaskCase{exmTel, " 12", false},
        MaskCase{exmTel, "123 ", false}, MaskCase{exmTel, "++123", false}, MaskCase{exmTel, "12-3", false},
        MaskCase{exmEMail, "jan.novak@mail.example.cz", true}, MaskCase{exmEMail, "a_b-c@x-y.z", true},
        MaskCase{exmEMail, "jan@localhost", false}, MaskCase{exmEMail, "jan@@x.cz", false},
        MaskCase{exmEMail, "jan@x..cz", false}, MaskCase{exmEMail, "jan novak@x.cz", false},
        MaskCase{exmWeb, "zephro://modul/x?y=1", true}, MaskCase{exmWeb, "HTTP://Server-1/a", true},
        MaskCase{exmWeb, "hTtPs://www.example.cz/a b/~c/%20&x=1,2$", true}, MaskCase{exmWeb, "server", true},
        MaskCase{exmWeb, "server/", false}, MaskCase{exmWeb, "server//", true}, MaskCase{exmWeb, "a/~", true},
        MaskCase{exmWeb, "gopher://x", false}, MaskCase{exmWeb, "http://", false}, MaskCase{exmWeb, "a..b", false},
        MaskCase{exmWeb, "a/b#c", false}, MaskCase{exmWeb, "file://C/x\\y", true},
        MaskCase{exmCZWord, "Žluťoučký", true}, MaskCase{exmCZWord, "kůň", true}, MaskCase{exmCZWord, "dva slova", false},
        MaskCase{exmCZWord, "", false}, MaskCase{exmCZWord, "Łódź", false}, MaskCase{exmCZWord, "Straße", false},
        MaskCase{exmRC, "850101/1234", true}, MaskCase{exmRC, "850101/123", true}, MaskCase{exmRC, "850101/12", false},
        MaskCase{exmRC, "8501011234", false}, MaskCase{exmRC, "850101/12345", false},
        MaskCase{exmPSC, "60200", true}, MaskCase{exmPSC, "602 00", false}, MaskCase{exmPSC, "6020", false},
        MaskCase{exmHex, "$1aF", true}, MaskCase{exmHex, "$", false}, MaskCase{exmHex, "1aF", false},
        MaskCase{exmHex, "$1G", false},
        MaskCase{exmBin, "b0101", true}, MaskCase{exmBin, "B1", true}, MaskCase{exmBin, "b012", false},
        MaskCase{exmBin, "0101", false},
        MaskCase{exmIntPlus, "+5", true}, MaskCase{exmIntPlus, "5", true}, MaskCase{exmIntPlus, "-5", false},
        MaskCase{exmRealPlus, "+1,5", true}, MaskCase{exmRealPlus, "-1,5", false}, MaskCase{exmRealPlus, "1.5", false},
        MaskCase{exmRealPlus2, "+1.5", true}, MaskCase{exmRealPlus2, "1,5", false},
        MaskCase{exmIP, "192.168.0.1", true}, MaskCase{exmIP, "999.1.1.1", true}, MaskCase{exmIP, "1.2.3", false},
        MaskCase{exmIP, "1234.1.1.1", false}, MaskCase{exmIP, "1.2.3.4.", false},
        MaskCase{exmDate, "1.1.2024", true}, MaskCase{exmDate, "31.12.2024", true}, MaskCase{exmDate, "1.1.24", false},
        MaskCase{exmDate, "1. 1. 2024", false},
        MaskCase{exmDate2, "1.ledna 2024", true}, MaskCase{exmDate2, "12.února 2024", true},
        MaskCase{exmDate2, "3.cervna 2024", true}, MaskCase{exmDate2, "28.září 2023", true},
        MaskCase{exmDate2, "5.října 2023", true}, MaskCase{exmDate2, "1.listopadu 2023", true},
        MaskCase{exmDate2, "24.prosince 2023", true}, MaskCase{exmDate2, "1. ledna 2024", false},
        MaskCase{exmDate2, "1.ledna  2024", false}, MaskCase{exmDate2, "1.Ledna 2024", false},
        MaskCase{exmDate2, "1.ledna 24", false},
        MaskCase{exmCZWords, "Dobrý den, 1 + 1 = 2!", true}, MaskCase{exmCZWords, "", false},
        MaskCase{exmCZWords, "tab\there", false}, MaskCase{exmCZWords, "Привет", false},
        MaskCase{exmString, "cokoli, i Привет", true}, MaskCase{exmString, "", false},
        MaskCase{exmString, "řádek\nřádek", false},
        MaskCase{exmIntMinus, "-5", true}, MaskCase{exmIntMinus, "5", false}, MaskCase{exmIntMinus, "-", false},
        MaskCase{exmRealMinus, "-", true}, MaskCase{exmRealMinus, "-1,5", true}, MaskCase{exmRealMinus, "1,5", false},
        MaskCase{exmRealExtPlus, "+1,5E2", true}, MaskCase{exmRealExtPlus, "-1,5E2", false},
        MaskCase{exmRealExtMinus, "-1,5e-2", true}, MaskCase{exmRealExtMinus, "1,5e-2", false},
        MaskCase{exmRealMinus2, "-1.5", true}, MaskCase{exmRealMinus2, "-1,5", false},
        MaskCase{exmRealExtPlus2, "1.5e2", true}, MaskCase{exmRealExtPlus2, "+1.5e", false},
        MaskCase{exmRealExtMinus2, "-.5E+1", true}, MaskCase{exmRealExtMinus2, "-1,5E1", false}));

TEST(Masks, EveryKindHasACompilingPatternAndUserHasNone)
{
    EXPECT_EQ(GetRegMask(exmUser), QString());
    // The range must not include exmUser, whose empty pattern would fail the anchor check below. A
    // new mask inside the range is covered without a change here.
    for (int k = exmNone; k < cZpMaskCount; ++k) {
        const QString pattern = GetRegMask(TZpMask(k));
        // Both anchors are required, since a pattern missing one would accept a text that merely
        // contains a match.
        EXPECT_TRUE(pattern.startsWith(u'^') && pattern.endsWith(u'$')) << k;
        EXPECT_NO_THROW(TRegex{pattern}) << k;
    }
    // The first value past the range gives an empty pattern rather than an error.
    EXPECT_EQ(GetRegMask(TZpMask(cZpMaskCount)), QString());
}

// The telephone and web patterns are kept in a form without nested quantifiers. These are the
// nested forms they replace; on every short text both must give the same answer.
const QString cNestedTel = QStringLiteral(R"(^[+]?[0-9]+[0-9\s]+[0-9]+$)");
// The character class after the slash contains the slash itself, so "/a/a" matches as one long run
// or as two groups. Each further slash multiplies the possible splits, and all of them are tried
// before a text is rejected.
const QString cNestedWeb = QStringLiteral(
    R"(^(?i)((FTP|HTTP|HTTPS|ZEPHRO|FILE)://)?([_a-z\d\-]+(\.[_a-z\d\-]+)*)((/[\~]?[ _a-z\d\-\%\&\?\=\+\\\.\,\$\/~]+)+)*$)");

// Draws count random texts of 0 to maxLen characters from the alphabet and requires the same
// answer from both patterns. The fixed seed repeats the same texts on each run with a given
// standard library. Keep maxLen small: on long texts the nested form may raise ERegExprLimit
// instead of answering.
void ExpectSameLanguage(const QString &nested, TZpMask mask, const QString &alphabet, int maxLen, int count,
                        unsigned seed)
{
    const TRegex original(nested), safe(GetRegMask(mask));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> len(0, maxLen);
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    int accepted = 0;
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int n = len(rng); n > 0; --n)
            text += alphabet[pick(rng)];
        const bool expected = original.Exec(text);
        accepted += expected;
        // Stops this helper at the first difference and prints the text; the caller then goes on
        // with its next alphabet.
        ASSERT_EQ(safe.Exec(text), expected) << qPrintable(text);
    }
    // The alphabet is chosen so that both answers occur often.
    EXPECT_GT(accepted, count / 50);
    // For a count of 40000 the accepted texts must number more than 800 and fewer than 39200.
    // Outside that, a pattern with one constant answer could nearly pass, so a new alphabet or
    // length has to stay within these bounds.
    EXPECT_LT(accepted, count - count / 50);
}

TEST(Masks, LinearTelephonePatternAcceptsTheSameTextsAsTheNestedOne)
{
    ExpectSameLanguage(cNestedTel, exmTel, QStringLiteral("+0123456789 \t\na"), 7, 40000, 1);
    // The narrow alphabet gives more well-formed texts and allows greater length, while the one
    // above also tries a letter, a tab and a line break.
    ExpectSameLanguage(cNestedTel, exmTel, QStringLiteral("+19 "), 10, 40000, 2);
}

TEST(Masks, LinearWebPatternAcceptsTheSameTextsAsTheNestedOne)
{
    // "!", "#" and "Š" lie outside the character classes of the web pattern and so produce
    // rejections.
    ExpectSameLanguage(cNestedWeb, exmWeb, QStringLiteral("aZ1_-./~:%? !#ŠhtpHTP"), 8, 60000, 3);
    ExpectSameLanguage(cNestedWeb, exmWeb, QStringLiteral("a/~."), 10, 40000, 4);
    ExpectSameLanguage(cNestedWeb, exmWeb, QStringLiteral("fiLE:/a"), 10, 40000, 5);
}

TEST(Masks, WebPatternAnswersOnTheTextThatStallsTheNestedForm)
{
    QString text = QStringLiteral("a");
    // Builds "a/a/a..." with 18 slashes. In the nested form each of the 17 slashes after the first
    // can continue a run or start a new group, which gives at least 2^17 = 131072 splits. The "!"
    // added below fits no class, so none of them can succeed.
    for (int i = 0; i < 18; ++i)
        text += QStringLiteral("/a");
    EXPECT_FALSE(TRegex(GetRegMask(exmWeb)).Exec(text + u'!'));
    // The same text without "!" is valid, so the rejection above is due to that last character and
    // not to the length.
    EXPECT_TRUE(TRegex(GetRegMask(exmWeb)).Exec(text));
    // The nested form gives up at the match limit instead of answering.
    EXPECT_THROW(TRegex(cNestedWeb).Exec(text + u'!'), ERegExprLimit);
    const QString digits = QStringLiteral("1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 ");
    // Sixty digits with spaces between them and a final "x": the digits and spaces can be divided
    // in many ways, and each must fail.
    EXPECT_FALSE(TRegex(GetRegMask(exmTel)).Exec(digits + digits + u'x'));
}

} // namespace
