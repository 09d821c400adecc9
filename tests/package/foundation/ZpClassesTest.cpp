/*
 * Tests TSettingsStringHandler, which keeps named variables and turns them into one line of text
 * and back. The line starts with two header items that must match the reader, followed by one
 * double-quoted item for each variable; a list is nested inside its item with single quotes. Most
 * tests write with one handler and read with a second, so nothing can pass through leftover state.
 * The last ones compare the position-based SplitItem with a reference that copies the rest of the
 * string, on corpus files and generated texts, and then read a very long line.
 */
#include "package/foundation/ZpClasses.h"

#include "platform/StringList.h"
#include "fixtures/SettingsSplitReference.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>

namespace {

// Reads a list variable into a list that already has an entry. The getter must replace the
// contents, even for a missing variable, or "left over" would appear in the result.
QStringList ListVar(TSettingsStringHandler &h, const QString &name)
{
    TStringList list;
    list.Add("left over");
    h.GetStringListVar(name, &list);
    return list.ToStringList();
}

// Fills a fresh handler and returns its line. The default version is the one the reading handlers
// use, so the header matches unless a test asks for another.
QString Write(const std::function<void(TSettingsStringHandler &)> &fill, const QByteArray &version = "CB1")
{
    TSettingsStringHandler h(version);
    fill(h);
    return h.GetSettingsStr();
}

TEST(SettingsString, WritesTheDocumentedLineAndReadsItBack)
{
    // Shows both quoting levels: inside a list a single quote is doubled, and inside an item a
    // double quote is. The equals sign in a value becomes %3D, because the first plain one
    // separates name and value.
    const QString expected =
        U(R"("HandlerVersion=1.0" "DataVersion=CB1" "DDPH=*150.000000000" "Cnt=12" "Cols='it''s' 'a b'" "Expr=x%3D1 ""y""")");
    const QString line = Write([](TSettingsStringHandler &h) {
        h.SetVar("DDPH", "*150.000000000");
        h.SetVar("Cnt", 12);
        TStringList cols;
        cols.Add("it's");
        cols.Add("a b");
        h.SetStringListVar("Cols", &cols);
        h.SetVar("Expr", U(R"(x=1 "y")"));
    });
    EXPECT_EQ(line, expected);

    // The reader must be created with the same data version, or it would refuse the line and
    // return the defaults.
    TSettingsStringHandler r("CB1");
    r.SetSettingsStr(line);
    EXPECT_EQ(r.GetVarDef("DDPH", ""), "*150.000000000");
    EXPECT_EQ(r.GetVarDef("Cnt", 0), 12);
    EXPECT_EQ(ListVar(r, "Cols"), QStringList({"it's", "a b"}));
    EXPECT_EQ(r.GetVarDef("Expr", ""), U(R"(x=1 "y")"));
    // What was read is written again unchanged.
    EXPECT_EQ(r.GetSettingsStr(), expected);
}

TEST(SettingsString, HeadersThatDoNotFitLeaveNoVariables)
{
    const QString good = Write([](TSettingsStringHandler &h) { h.SetVar("A", "1"); });
    struct Case
    {
        QString line;
        QByteArray version;
        bool read;
    };
    // The version is compared with regard to case. Blanks inside the quotes of the first header
    // are tolerated, but a second blank between the two headers is not.
    const Case cases[] = {
        {good, "CB1", true},
        {good, "CB2", false},
        {good, "cb1", false},
        {"", "CB1", false},
        {U(R"(" HandlerVersion=1.0 " "DataVersion=CB1" "A=1")"), "CB1", true},
        {U("HandlerVersion=1.0 DataVersion=CB1 A=1"), "CB1", true}, // quotes are optional
        {U(R"("HandlerVersion=1.0"  "DataVersion=CB1" "A=1")"), "CB1", false},
        {U(R"("HandlerVersion=1.1" "DataVersion=CB1" "A=1")"), "CB1", false},
        {U(R"("HandlerVersion=1.0")"), "CB1", false},
        {U(R"("HandlerVersion=1.0" "DataVersion=a%3Db" "A=1")"), "a=b", true}, // the version is escaped
    };
    for (const Case &c : cases) {
        TSettingsStringHandler h(c.version);
        // Set before reading, so the test can see that old variables are dropped whether the line
        // is accepted or refused.
        h.SetVar("Old", "x");
        h.SetSettingsStr(c.line);
        EXPECT_EQ(h.GetVarDef("A", "default"), c.read ? "1" : "default") << qPrintable(c.line);
        EXPECT_EQ(h.GetVarDef("A", -7), c.read ? 1 : -7) << qPrintable(c.line);
        EXPECT_EQ(h.GetVarDef("Old", "gone"), "gone");
        // A plain value reads as a list of one item, so the list must be non-empty exactly when
        // the line was accepted.
        EXPECT_TRUE(ListVar(h, "A").isEmpty() != c.read);
    }
}

// An item longer than the limit is refused as a wrong header is: the string gives no variables.
// The limit counts the item as split (quotes taken off, a doubled quote as one).
TEST(SettingsString, OverLongItemsRefuseTheWholeString)
{
    // A comes ahead of the item under test, so its absence proves that a refusal also discards
    // what had been read already.
    const QString head = U(R"("HandlerVersion=1.0" "DataVersion=CB1" "A=1" )");
    // Two characters go to "B=", so the item as a whole has exactly the given length.
    const auto item = [](qsizetype length, QChar fill) { return QStringLiteral("B=") + QString(length - 2, fill); };
    const struct
    {
        const char *name;
        QString text; // after the header
        // Two less than the item length, for the name and the equals sign. In the doubled quotes
        // case the raw text is almost twice the limit and is still accepted.
        qsizetype valueLength; // B's value when read, -1 when refused
    } cases[] = {
        {"plain at the limit", item(cMaxSettingsItemChars, u'x'), cMaxSettingsItemChars - 2},
        {"plain one over", item(cMaxSettingsItemChars + 1, u'x'), -1},
        {"quoted blanks at the limit", u'"' + item(cMaxSettingsItemChars, u' ') + u'"', cMaxSettingsItemChars - 2},
        {"quoted blanks one over", u'"' + item(cMaxSettingsItemChars + 1, u' ') + u'"', -1},
        {"doubled quotes count once", u'"' + QString(item(cMaxSettingsItemChars, u'"')).replace(u'"', QStringLiteral("\"\"")) + u'"',
         cMaxSettingsItemChars - 2},
        {"over-long item before a good one", item(cMaxSettingsItemChars + 1, u'x') + QStringLiteral(" C=2"), -1},
        {"over-long item without a name", QString(cMaxSettingsItemChars + 1, u'y'), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsStringHandler h("CB1");
        h.SetVar("Old", "x");
        h.SetSettingsStr(head + c.text);
        EXPECT_EQ(h.GetVarDef("Old", "gone"), "gone");
        EXPECT_EQ(h.GetVarDef("A", "none"), c.valueLength < 0 ? "none" : "1");
        // A refused B returns the default "none", hence the size 4.
        EXPECT_EQ(h.GetVarDef("B", "none").size(), c.valueLength < 0 ? 4 : c.valueLength);
    }
}

TEST(SettingsString, ValuesSurviveEscapingAndQuoting)
{
    struct Case
    {
        QString value;
        const char *written;
    };
    // The percent sign itself has to be escaped: "%41" written as it stands would come back as
    // "A", so it becomes "%2541". Double quotes are doubled and not percent-coded, and blanks need
    // nothing since the item is quoted.
    const Case cases[] = {
        {U("a=b"), "a%3Db"},
        {U("100%"), "100%25"},
        {U("a\tb"), "a%09b"},
        {U("a\r\nb"), "a%0D%0Ab"},
        {U("%41"), "%2541"},
        {U(R"(say "hi")"), R"(say ""hi"")"},
        {U("Žluťoučký kůň"), "Žluťoučký kůň"},
        {U(""), ""},
        {U("  blanks  "), "  blanks  "},
    };
    for (const Case &c : cases) {
        const QString line = Write([&](TSettingsStringHandler &h) { h.SetVar("V", c.value); });
        // Matching the end of the line from the blank before the item to its closing quote ensures
        // that nothing else was written after the value.
        EXPECT_TRUE(line.endsWith(U(" \"V=") + U(c.written) + u'"')) << qPrintable(line);
        TSettingsStringHandler r("CB1");
        r.SetSettingsStr(line);
        EXPECT_EQ(r.GetVarDef("V", "missing"), c.value) << qPrintable(line);
    }
}

TEST(SettingsString, ReadingAcceptsEitherCaseOfHexDigitsAndLeavesOtherPercentsAlone)
{
    TSettingsStringHandler r("CB1");
    // "%zz" has no hex digits and "%4" ends one digit short, so both stay as they are.
    r.SetSettingsStr(U(R"("HandlerVersion=1.0" "DataVersion=CB1" "A=%3d%3D" "B=%zz%4" "C=%E8")"));
    EXPECT_EQ(r.GetVarDef("A", ""), "==");
    EXPECT_EQ(r.GetVarDef("B", ""), "%zz%4");
    EXPECT_EQ(r.GetVarDef("C", ""), U("č")); // a byte of the ANSI code page
}

TEST(SettingsString, CharactersOutsideTheCodePageComeBackAsQuestionMarks)
{
    const QString line = Write([](TSettingsStringHandler &h) { h.SetVar("V", U("αβ€č😀")); });
    TSettingsStringHandler r("CB1");
    r.SetSettingsStr(line);
    // The emoji takes two UTF-16 units but comes back as a single question mark, so five
    // characters give five.
    EXPECT_EQ(r.GetVarDef("V", ""), U("??€č?"));
}

TEST(SettingsString, ListsKeepEmptyItemsBlanksAndQuotes)
{
    // No items, one empty item and two empty items are different lists and must stay so after the
    // round trip.
    const QStringList lists[] = {
        {},
        {""},
        {"", ""},
        {"a b", "c'd", "'", "''"},
        {" lead", "trail ", "x=y%z"},
    };
    for (const QStringList &items : lists) {
        TStringList in;
        in.AddStrings(items);
        const QString line = Write([&](TSettingsStringHandler &h) {
            h.SetStringListVar("L", &in);
            // A variable after the list shows that the reader found the right end of the list
            // item, whatever quotes it contained.
            h.SetVar("After", 1);
        });
        TSettingsStringHandler r("CB1");
        r.SetSettingsStr(line);
        EXPECT_EQ(ListVar(r, "L"), items) << qPrintable(line);
        EXPECT_EQ(r.GetVarDef("After", 0), 1);
    }
}

TEST(SettingsString, NamesAreFoundInAnyLetterCaseAndKeepTheirPlace)
{
    TSettingsStringHandler h("CB1");
    h.SetVar("DDPH", "1");
    h.SetVar("DDPW", "2");
    EXPECT_EQ(h.GetVarDef("ddph", ""), "1");
    // The variable keeps its position, ahead of DDPW, but takes the spelling of the latest call.
    h.SetVar("ddph", "3");
    EXPECT_EQ(h.GetSettingsStr(), U(R"("HandlerVersion=1.0" "DataVersion=CB1" "ddph=3" "DDPW=2")"));
}

TEST(SettingsString, GettersFallBackToTheirDefaults)
{
    TSettingsStringHandler h("CB1");
    h.SetVar("Empty", "");
    h.SetVar("Text", "abc");
    h.SetVar("Num", " 42");
    h.SetVar("Neg", -5);
    // An empty text is a value and is returned as such, while the integer getter treats empty or
    // non-numeric text like a missing variable.
    EXPECT_EQ(h.GetVarDef("Empty", "def"), "");
    EXPECT_EQ(h.GetVarDef("Missing", "def"), "def");
    EXPECT_EQ(h.GetVarDef("Text", 9), 9);
    EXPECT_EQ(h.GetVarDef("Empty", 9), 9);
    EXPECT_EQ(h.GetVarDef("Missing", 9), 9);
    EXPECT_EQ(h.GetVarDef("Neg", 0), -5);
    // Numbers are kept as text, so one set as an integer can be read as a string.
    EXPECT_EQ(h.GetVarDef("Neg", ""), "-5");
    EXPECT_TRUE(ListVar(h, "Missing").isEmpty());
}

TEST(SettingsString, PendingListsAreBuiltItemByItem)
{
    TSettingsStringHandler h("CB1");
    TStringList start;
    start.AddStrings(QStringList{"a", "b"});
    // Stored as a finished value first, so that the calls below have to load it before they can
    // append.
    h.SetStringListVar("L", &start);

    // Appends to the items already there.
    h.AddValueToStringListVar("L", "c");
    h.AddValueToStringListVar("L", "d");
    // Reading in the middle of building must already see the items added so far.
    EXPECT_EQ(ListVar(h, "L"), QStringList({"a", "b", "c", "d"}));

    // A fresh pending list starts empty and replaces the old value.
    h.AddStringListVar("L");
    h.AddValueToStringListVar("L", "x");
    EXPECT_EQ(ListVar(h, "L"), QStringList({"x"}));

    // Switching to another name writes the first list; a new name starts from nothing.
    h.AddValueToStringListVar("M", "1");
    // Going back to L picks up the stored "x" and appends to it, and the next call does the same
    // for M.
    h.AddValueToStringListVar("L", "y");
    h.AddValueToStringListVar("M", "2");
    EXPECT_EQ(ListVar(h, "L"), QStringList({"x", "y"}));
    EXPECT_EQ(ListVar(h, "M"), QStringList({"1", "2"}));

    // The name of the pending list is compared exactly: "l" flushes and reloads "L".
    h.AddValueToStringListVar("L", "z");
    // The changed case does not match the open list, so "z" is stored first; the lookup of the
    // stored variable ignores case, finds L and appends "w" to it.
    h.AddValueToStringListVar("l", "w");
    EXPECT_EQ(ListVar(h, "L"), QStringList({"x", "y", "z", "w"}));

    // The pending list reaches the written string, and reading a string drops it.
    h.AddStringListVar("P");
    h.AddValueToStringListVar("P", "p");
    EXPECT_TRUE(h.GetSettingsStr().endsWith(U(R"("P='p'")")));
    h.AddValueToStringListVar("Q", "q");
    // An empty string has no valid header, so everything is dropped, including the list still
    // being built for Q.
    h.SetSettingsStr("");
    EXPECT_TRUE(ListVar(h, "Q").isEmpty());
    EXPECT_EQ(h.GetSettingsStr(), U(R"("HandlerVersion=1.0" "DataVersion=CB1")"));
}

TEST(SettingsString, ItemsWithoutAnEqualsSignBecomeEmptyVariables)
{
    TSettingsStringHandler r("CB1");
    r.SetSettingsStr(U(R"("HandlerVersion=1.0" "DataVersion=CB1" Flag "A=1")"));
    // The empty value, not the default, shows that the variable exists.
    EXPECT_EQ(r.GetVarDef("Flag", "missing"), "");
    EXPECT_EQ(r.GetVarDef("A", ""), "1");
}

// The settings-string fuzz corpus, then mutations of it and random texts over the characters
// that steer the splitting.
std::vector<QString> SplittingInputs()
{
    std::vector<QString> inputs;
    // If the environment variable is not set, no files are found and the list stays without seeds,
    // which the test using it detects by the count.
    const QDir corpus(qEnvironmentVariable("ZP_TEST_SOURCE_DIR") + QStringLiteral("/fuzz/corpus/SettingsString"));
    for (const QString &name : corpus.entryList(QDir::Files)) {
        QFile f(corpus.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            inputs.push_back(QString::fromUtf8(f.readAll().mid(1))); // the target's first byte picks the version
    }
    // Taken before anything is added, so mutations start from corpus entries and do not build on
    // one another.
    const size_t seeds = inputs.size();
    // A fixed seed makes the same inputs come up in each run, so a failure can be repeated.
    std::mt19937 rng(71);
    // Quotes and blanks are repeated to make them frequent: nine of the twelve characters are one
    // or the other.
    const QString steer = QStringLiteral("\"' a=%\"\"''  ");
    // The check of seeds also keeps the modulo below from dividing by zero.
    for (int round = 0; round < 3000 && seeds > 0; ++round) {
        QString s = inputs[rng() % seeds];
        for (int k = 0, n = 1 + int(rng() % 6); k < n; ++k) {
            // The position may equal the size, which inserts at the end; the removal below skips
            // that case.
            const qsizetype at = s.isEmpty() ? 0 : qsizetype(rng() % (s.size() + 1));
            switch (rng() % 3) {
            case 0:
                s.insert(at, steer[qsizetype(rng() % steer.size())]);
                break;
            case 1:
                if (at < s.size())
                    s.remove(at, 1 + qsizetype(rng() % 4));
                break;
            default:
                // Cutting the text often leaves a quote open, a case the splitter must handle as
                // the reference does.
                s.truncate(at);
            }
        }
        inputs.push_back(s);
    }
    for (int round = 0; round < 3000; ++round) {
        QString s;
        for (int k = 0, n = int(rng() % 40); k < n; ++k)
            s += steer[qsizetype(rng() % steer.size())];
        inputs.push_back(s);
    }
    return inputs;
}

TEST(SettingsString, OnePassSplittingAgreesWithTheCopyingSplitOnEveryInput)
{
    const std::vector<QString> inputs = SplittingInputs();
    // The random texts alone give 3000 and the mutations need seeds, so a count above 6000 is
    // reached only if corpus files were read.
    ASSERT_GT(inputs.size(), 6000u) << "the fuzz corpus was not found";
    for (const QString &input : inputs) {
        for (const QChar quote : {QChar(u'"'), QChar(u'\'')}) {
            // The reference shortens rest while SplitItem moves pos over the unchanged input, so
            // the two advance side by side.
            QString rest = input;
            qsizetype pos = 0;
            while (!rest.isEmpty()) {
                const QString expected = SplitItemCopyingRest(rest, quote);
                ASSERT_EQ(SplitItem(input, pos, quote), expected) << qPrintable(input);
                // Equal items are not enough: both must also have consumed the same number of
                // characters, or the next comparison would start at different places.
                ASSERT_EQ(pos, input.size() - rest.size()) << qPrintable(input);
            }
            ASSERT_EQ(pos, input.size());
        }
    }
}

TEST(SettingsString, ManyItemsReadInOnePass)
{
    // 30,000 items in a string of about 64 KB: each item is taken once, nothing is lost.
    QString line = QStringLiteral("\"HandlerVersion=1.0\" \"DataVersion=CB1\"");
    // The index is written in base 36 and padded to five digits, which keeps the names distinct
    // and equally long. The last one, 29999, becomes V00n5b.
    for (int i = 0; i < 30000; ++i)
        line += QStringLiteral(" V%1=x").arg(i, 5, 36, QLatin1Char('0'));
    ASSERT_GT(line.size(), 64 * 1024);
    TSettingsStringHandler r("CB1");
    r.SetSettingsStr(line);
    EXPECT_EQ(r.GetVarDef(QStringLiteral("V00000"), ""), "x");
    EXPECT_EQ(r.GetVarDef(QString::number(29999, 36).rightJustified(5, u'0').prepend(u'V'), ""), "x");
    // Two headers and 30000 variables make 30002 items with one blank between neighbours, hence
    // 30001 blanks. No name or value contains one.
    EXPECT_EQ(r.GetSettingsStr().count(u' '), 30001);
}

} // namespace
