#include "package/foundation/RegexEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct ExecCase
{
    const char *pattern;
    const char *subject;
    bool expected;
};

class RegexExec : public ::testing::TestWithParam<ExecCase>
{
};

TEST_P(RegexExec, AnswersAsTheDialectDoes)
{
    const ExecCase &c = GetParam();
    EXPECT_EQ(ExecRegExpr(QString::fromUtf8(c.pattern), QString::fromUtf8(c.subject)), c.expected)
        << c.pattern << " on " << c.subject;
}

INSTANTIATE_TEST_SUITE_P(
    Dialect, RegexExec,
    ::testing::Values(
        // a match anywhere unless anchored
        ExecCase{R"(\d+)", "abc123", true}, ExecCase{R"(^\d+$)", "12a", false},
        // \w \d \s are ASCII classes
        ExecCase{R"(^\w+$)", "abc_19", true}, ExecCase{R"(^\w+$)", "žluť", false},
        ExecCase{R"(^\d$)", "٣", false}, ExecCase{R"(^a\sb$)", "a\tb", true}, ExecCase{R"(^a\Sb$)", "a b", false},
        // counted repetition
        ExecCase{"^a{2,3}$", "aa", true}, ExecCase{"^a{2,3}$", "aaaa", false}, ExecCase{"^a{2}$", "aa", true},
        // i: case-insensitive, also beyond ASCII; "(?-i)" turns it off again
        ExecCase{"(?i)^abc$", "ABC", true}, ExecCase{"^abc$", "ABC", false},
        ExecCase{"(?i)^žluťoučký$", "ŽLUŤOUČKÝ", true}, ExecCase{"(?i)^a(?-i)b$", "AB", false},
        ExecCase{"^(?i:a)b$", "Ab", true}, ExecCase{"^(?i:a)b$", "AB", false},
        // s is on by default: the dot takes line breaks
        ExecCase{"^a.b$", "a\nb", true}, ExecCase{"(?-s)^a.b$", "a\nb", false},
        // without m, ^ and $ stand only at the ends of the text, $ not before a final line break
        ExecCase{"^b$", "a\nb\nc", false}, ExecCase{"(?m)^b$", "a\nb\nc", true}, ExecCase{"^a$", "a\n", false},
        // r: Russian ranges take "ё" and "Ё"
        ExecCase{"^[а-я]+$", "ёжик", true}, ExecCase{"(?-r)^[а-я]+$", "ёжик", false},
        ExecCase{"^[А-Я]$", "Ё", true}, ExecCase{"^[а-Я]+$", "ЁёАя", true},
        // escapes of punctuation and a class with escaped members
        ExecCase{R"(^[\~\%\&\$]+$)", "~%&$", true}, ExecCase{R"(^\$\d$)", "$5", true},
        // a quoted run is literal, modifier letters included
        ExecCase{R"(^\Q(?-g)[\E$)", "(?-g)[", true}, ExecCase{R"(^\Q.\E$)", "x", false},
        // hexadecimal escapes
        ExecCase{R"(^[^\x00]*$)", "", true}, ExecCase{R"(^[\x20-\x7f]+$)", "a~ ", true},
        ExecCase{R"(^[\x20-\x7f]+$)", "á", false}));

TEST(Regex, GreedinessFollowsTheGModifier)
{
    TRegexMatch m;
    ASSERT_TRUE(TRegex("a.*b").Match(u"aXbXb", m));
    EXPECT_EQ(m.Match(), "aXbXb");
    ASSERT_TRUE(TRegex("a.*?b").Match(u"aXbXb", m));
    EXPECT_EQ(m.Match(), "aXb");
    ASSERT_TRUE(TRegex("(?-g)a.*b").Match(u"aXbXb", m));
    EXPECT_EQ(m.Match(), "aXb");
    TRegexModifiers lazy;
    lazy.Apply(u"-g");
    ASSERT_TRUE(TRegex("a.*b", lazy).Match(u"aXbXb", m));
    EXPECT_EQ(m.Match(), "aXb");
}

TEST(Regex, ModifierStringsApplyAndRejectUnknownLetters)
{
    TRegexModifiers m;
    m.Apply(u"im-s");
    EXPECT_TRUE(m.I);
    EXPECT_TRUE(m.M);
    EXPECT_FALSE(m.S);
    EXPECT_TRUE(m.G);
    EXPECT_THROW(m.Apply(u"q"), ERegExpr);
    EXPECT_TRUE(TRegex("^abc$", TRegexModifiers().Apply(u"i")).Exec(u"AbC"));
}

TEST(Regex, PatternsThatDoNotCompileRaise)
{
    for (const char *bad : {"(", "[a-", "a{2,1}", "(?<n>a)(?<n>b)", R"(\)"}) {
        EXPECT_THROW(TRegex{QString::fromUtf8(bad)}, ERegExpr) << bad;
    }
}

TEST(Regex, PositionsAreUtf16UnitsAlsoAfterAccentsAndSurrogatePairs)
{
    const QString subject = QString::fromUtf8("žluť😀 kůň a dál");
    TRegexMatch m;
    ASSERT_TRUE(TRegex(R"((k)\S+)").Match(subject, m));
    EXPECT_EQ(m.MatchPos(), 7);
    EXPECT_EQ(m.MatchLen(), 3);
    EXPECT_EQ(m.Match(), QString::fromUtf8("kůň"));
    EXPECT_EQ(m.MatchPos(1), 7);

    ASSERT_TRUE(TRegex(R"(d\S+)").Match(subject, m, 8));
    EXPECT_EQ(m.Match(), QString::fromUtf8("dál"));
    EXPECT_EQ(m.MatchPos(), 13);
    EXPECT_FALSE(TRegex("k").Match(subject, m, 8));
    EXPECT_FALSE(TRegex("k").Match(subject, m, 99));

    // A lone surrogate is taken as one character and does not upset the positions.
    QString broken = QStringLiteral("a");
    broken += QChar(0xD800);
    broken += QStringLiteral("bc");
    ASSERT_TRUE(TRegex("b").Match(broken, m));
    EXPECT_EQ(m.MatchPos(), 2);
}

TEST(Regex, GroupsThatDidNotTakePartAreReportedAsAbsent)
{
    TRegexMatch m;
    ASSERT_TRUE(TRegex("(a)|(b)").Match(u"b", m));
    EXPECT_EQ(TRegex("(a)|(b)").SubExprCount(), 2);
    EXPECT_EQ(m.MatchPos(1), -1);
    EXPECT_EQ(m.MatchPos(2), 0);
    EXPECT_EQ(m.Match(2), "b");
}

TEST(Regex, MatchAllStepsOverEmptyMatches)
{
    const QList<TRegexMatch> all = TRegex("x*").MatchAll(u"axxb");
    QStringList texts;
    for (const TRegexMatch &m : all)
        texts << QString::number(m.MatchPos()) + ":" + m.Match();
    EXPECT_EQ(texts, QStringList({"0:", "1:xx", "3:", "4:"}));
}

TEST(Regex, ReplaceWithAndWithoutSubstitution)
{
    struct Case
    {
        const char *pattern, *subject, *replacement;
        bool substitute;
        const char *expected;
    };
    const Case cases[] = {
        {R"((\w+)@(\w+))", "a@b c@d", "$2 at $1", true, "b at a d at c"},
        {R"((\w+)@(\w+))", "a@b", "${2}${1}$&$0", true, "baa@ba@b"},
        {R"((\w+)@(\w+))", "a@b", R"(\$1\\)", true, R"($1\)"},
        {R"((\w+)@(\w+))", "a@b", "$2", false, "$2"},
        {"[a-z,A-Z,\\W]", "AB-12_x/3", "", false, "12_3"},
        {"ů", "kůň kůň", "u", false, "kuň kuň"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReplaceRegExpr(QString::fromUtf8(c.pattern), QString::fromUtf8(c.subject),
                                 QString::fromUtf8(c.replacement), c.substitute),
                  QString::fromUtf8(c.expected))
            << c.pattern << " / " << c.replacement;
    }
}

TEST(Regex, RunawayBacktrackingStopsAtTheMatchLimit)
{
    const QString subject = QString(30, u'a') + u'!';
    EXPECT_THROW(TRegex("^(a|a?)+$").Exec(subject), ERegExprLimit);
    // The same pattern still answers on texts it can handle.
    EXPECT_TRUE(TRegex("^(a|a?)+$").Exec(u"aaa"));
    // A limit of its own: a text the default limit lets finish stops at a lower one, while the
    // pattern shared from the cache keeps the default for everyone else.
    const QString twelve = QString(12, u'a') + u'!';
    EXPECT_FALSE(TRegex("^(a|a?)+$").Exec(twelve));
    EXPECT_THROW(TRegex("^(a|a?)+$", {}, 100).Exec(twelve), ERegExprLimit);
    TRegexMatch m;
    EXPECT_THROW(TRegex("^(a|a?)+$", {}, 100).Match(twelve, m), ERegExprLimit);
    EXPECT_THROW(TRegex("^(a|a?)+$", {}, 100).MatchAll(twelve), ERegExprLimit);
    EXPECT_FALSE(TRegex("^(a|a?)+$").Exec(twelve));
}

TEST(Regex, CompiledPatternsAreSharedSafelyBetweenThreads)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 300; ++i) {
                const QString pattern = QStringLiteral("^x%1y\\d+$").arg(i % 40);
                const QString good = QStringLiteral("x%1y%2").arg(i % 40).arg(t);
                if (!TRegex(pattern).Exec(good) || TRegex(pattern).Exec(good + u'z'))
                    ++wrong;
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
