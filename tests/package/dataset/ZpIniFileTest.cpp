/*
 * Checks TZpIniFile from the outside: text goes in through a load or a Write call, then lookups
 * and SaveToString show what was kept. Sections and value names behave as dotted paths, are found
 * regardless of case, and save in the spelling and place they first got. Reads matter as much as
 * writes here, since a typed read can change the text saved later. Tests share no object, so they
 * can run in any order; the helpers only build expected text and unpack lists.
 */
#include "package/dataset/ZpIniFile.h"

#include "platform/Streams.h"
#include "platform/StringList.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Ends each item with CRLF, the last one too, so an empty item stands for the blank line after a
// section: {"[s]", "a=1", ""} gives "[s]\r\na=1\r\n\r\n". Items are decoded as UTF-8 because some
// hold Czech letters.
QString Lines(std::initializer_list<const char *> L)
{
    QString s;
    for (const char *l : L)
        s += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return s;
}

QStringList ListOf(const TStringList &L)
{
    return L.ToStringList();
}

} // namespace

// "[A.b]" creates A on the way to b, so the later "[a]" finds that entry instead of adding one. It
// keeps the capital A and is saved ahead of "[A.b]", although its own line came second. Only A
// counts as top level.
TEST(ZpIniFile, SectionCreatedOnPathKeepsFirstCaseAndPlace)
{
    TZpIniFile ini;
    ini.LoadFromString(QStringLiteral("[A.b]\nx=1\n[a]\ny=2\n"));
    EXPECT_EQ(ini.SaveToString(), Lines({"[A]", "y=2", "", "[A.b]", "x=1", ""}));
    EXPECT_EQ(ini.ReadStrValue(QStringLiteral("a.B"), QStringLiteral("X"), QStringLiteral("def")), u"1");
    EXPECT_EQ(ini.TopLevelSectionsCount(), 1);
    EXPECT_EQ(ini.TopLevelSectionName(0), u"A");
}

TEST(ZpIniFile, OutputLoadsBackToTheSameText)
{
    // Each line guards one rule of the round trip: "C.12" has children but no value, so no line
    // may appear for it; a leading ";" is part of a name; a name may be empty; and "[other]" is
    // written although it has no values.
    const QString text = Lines({"[set]", "C=1", "C.12.Width=120", "C.12.Title=Jméno a příjmení", "", "[set.My view]",
                                "; not a comment=x", "=empty name", "", "[other]", ""});
    TZpIniFile a;
    a.LoadFromString(text);
    EXPECT_EQ(a.SaveToString(), text);
    TZpIniFile b;
    b.LoadFromString(a.SaveToString());
    EXPECT_EQ(b.SaveToString(), text);
    EXPECT_EQ(b.ReadStrValue(QStringLiteral("SET"), QStringLiteral("c.12.title"), QString()), u"Jméno a příjmení");
    EXPECT_EQ(b.ReadStrValue(QStringLiteral("set.my view"), QStringLiteral("; not a comment"), QString()), u"x");
}

// Empty parts of a path are real names: "." is two empty parts and "a..b" has one in the middle.
// The x of "[x.]" exists only on the path, so no "[x]" line may be saved for it, while "[]" had
// its own line and stays.
TEST(ZpIniFile, EmptyNamesOnPathsSaveAndLoadBack)
{
    const QString text = Lines({"[]", "", "[x.]", "=3", ".=1", "a..b=2", ""});
    TZpIniFile ini;
    ini.LoadFromString(text);
    EXPECT_EQ(ini.SaveToString(), text);
    EXPECT_EQ(ini.ReadIntValue(QStringLiteral("X."), QStringLiteral("."), 0), 1);
    EXPECT_EQ(ini.ReadIntValue(QStringLiteral("x."), QString(), 0), 3);
}

TEST(ZpIniFile, UntrimmedNamesAndValues)
{
    TZpIniFile ini;
    // Blanks around "=" belong to the name and the value, so "  key = val " is stored as "  key "
    // and " val ". Looking up "key" finds nothing and returns the default.
    ini.LoadFromString(QStringLiteral("[s]\n  key = val \nnoequals\n"));
    EXPECT_EQ(ini.ReadStrValue(QStringLiteral("s"), QStringLiteral("  key "), QStringLiteral("d")), u" val ");
    EXPECT_EQ(ini.ReadStrValue(QStringLiteral("s"), QStringLiteral("key"), QStringLiteral("d")), u"d");
    // A line without "=" is a value with an empty name and an empty text.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("s"), QString()));
}

// A value line needs a section line before it. "k=v" is dropped, not filed under the empty section
// name, which would need a "[]" line.
TEST(ZpIniFile, ValuesBeforeAnySectionAreNeitherReadNorSaved)
{
    TZpIniFile ini;
    ini.LoadFromString(QStringLiteral("k=v\n"));
    EXPECT_EQ(ini.ReadStrValue(QString(), QStringLiteral("k"), QStringLiteral("d")), u"d");
    EXPECT_EQ(ini.SaveToString(), QString());
    EXPECT_EQ(TZpIniFile().SaveToString(), QString());
}

// Lines take effect one by one, and a load that fails is not rolled back. "a=1" is stored before
// "[broken" throws for its lacking "]", and "b=2" is never reached.
TEST(ZpIniFile, CorruptedSectionLineKeepsWhatWasLoaded)
{
    TZpIniFile ini;
    try {
        ini.LoadFromString(QStringLiteral("[ok]\na=1\n[broken\nb=2\n"));
        FAIL() << "no exception";
    } catch (const EZpIniFile &e) {
        EXPECT_EQ(e.Message, u"Corrupted INI file!");
    }
    EXPECT_EQ(ini.ReadStrValue(QStringLiteral("ok"), QStringLiteral("a"), QString()), u"1");
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("ok"), QStringLiteral("b")));
}

// A second load writes over the first: "B=3" changes b in its place without changing its spelling,
// c is added at the end, and a, which the second text lacks, stays.
TEST(ZpIniFile, LoadingMergesIntoWhatIsThere)
{
    TZpIniFile ini;
    ini.LoadFromString(QStringLiteral("[s]\na=1\nb=2\n"));
    ini.LoadFromString(QStringLiteral("[S]\nB=3\nc=4\n"));
    EXPECT_EQ(ini.SaveToString(), Lines({"[s]", "a=1", "b=3", "c=4", ""}));
}

TEST(ZpIniFile, ReadBoolValueTexts)
{
    struct Case
    {
        const char *Text;
        bool Default;
        bool Expected;
    };
    // Wherever the text decides, Default is the opposite of Expected, so a result that merely fell
    // back to the default would fail. Only the empty text returns the default, hence its two rows.
    // The match is exact on capitals: "Y" is true, but "y" and "true" are false.
    const Case cases[] = {
        {"1", false, true},  {"A", false, true},  {"T", false, true},  {"Y", false, true},
        {"y", true, false},  {"true", true, false}, {"0", true, false}, {"N", true, false},
        {"x", true, false},  {"a", true, false},  {"", true, true},    {"", false, false},
    };
    for (const Case &c : cases) {
        TZpIniFile ini;
        ini.WriteStrValue(QStringLiteral("s"), QStringLiteral("v"), QString::fromUtf8(c.Text));
        EXPECT_EQ(ini.ReadBoolValue(QStringLiteral("s"), QStringLiteral("v"), c.Default), c.Expected)
            << "text '" << c.Text << "'";
    }
    TZpIniFile ini;
    EXPECT_TRUE(ini.ReadBoolValue(QStringLiteral("none"), QStringLiteral("v"), true));
    ini.WriteIntValue(QStringLiteral("s"), QStringLiteral("i"), -3);
    // A value written as an integer is judged by its number, so -3 is true as it is not zero,
    // though it is none of the texts accepted above.
    EXPECT_TRUE(ini.ReadBoolValue(QStringLiteral("s"), QStringLiteral("i"), false));
}

// A typed read replaces the loaded text with the converted value, so "007" read as an integer is
// saved as "7". An empty text gives the default and is still saved empty.
TEST(ZpIniFile, ReadingConvertsAndKeepsTheNewForm)
{
    TZpIniFile ini;
    ini.LoadFromString(QStringLiteral("[s]\nn=007\nb=1\ne=\nbad=12x\n"));
    EXPECT_EQ(ini.ReadIntValue(QStringLiteral("s"), QStringLiteral("n"), -1), 7);
    EXPECT_TRUE(ini.ReadBoolValue(QStringLiteral("s"), QStringLiteral("b"), false));
    EXPECT_EQ(ini.ReadIntValue(QStringLiteral("s"), QStringLiteral("e"), 42), 42);
    EXPECT_EQ(ini.ReadIntValue(QStringLiteral("s"), QStringLiteral("missing"), 42), 42);
    // A text that is only partly a number raises an error instead of falling back to the default.
    EXPECT_THROW(ini.ReadIntValue(QStringLiteral("s"), QStringLiteral("bad"), 0), EConvertError);

    int32_t v = 99;
    EXPECT_FALSE(ini.ReadIntValueNoDef(QStringLiteral("s"), QStringLiteral("e"), v));
    // On failure the variable is set to 0, not left at 99, so a caller can't put its own default
    // there beforehand.
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ini.ReadIntValueNoDef(QStringLiteral("s"), QStringLiteral("b"), v)); // now a boolean
    EXPECT_EQ(v, 1);

    ini.WriteIntValue(QStringLiteral("s"), QStringLiteral("w"), -120);
    ini.WriteBoolValue(QStringLiteral("s"), QStringLiteral("t"), true);
    ini.WriteBoolValue(QStringLiteral("s"), QStringLiteral("f"), false);
    // The failed conversion left "12x" as it was.
    EXPECT_EQ(ini.SaveToString(), Lines({"[s]", "n=7", "b=1", "e=", "bad=12x", "w=-120", "t=Y", "f=N", ""}));
}

// The name is created before the text is checked. A refused write therefore leaves an existing
// value alone, but adds a missing one with an empty text.
TEST(ZpIniFile, WriteRefusesLineBreakButKeepsTheValue)
{
    TZpIniFile ini;
    ini.WriteStrValue(QStringLiteral("s"), QStringLiteral("old"), QStringLiteral("kept"));
    for (const char *name : {"old", "new"}) {
        try {
            ini.WriteStrValue(QStringLiteral("s"), QString::fromLatin1(name), QStringLiteral("a\r\nb"));
            FAIL() << "no exception";
        } catch (const EZpIniFile &e) {
            EXPECT_EQ(e.Message, u"Value cannot contain end of line!");
        }
    }
    EXPECT_EQ(ini.ReadStrValue(QStringLiteral("s"), QStringLiteral("old"), QString()), u"kept");
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("s"), QStringLiteral("new")));
    // ReadStrValue gives the default only for a missing value, so the empty text comes back
    // instead of "d". ReadIntValue differs: it takes the default for an empty text as well.
    EXPECT_EQ(ini.ReadStrValue(QStringLiteral("s"), QStringLiteral("new"), QStringLiteral("d")), QString());
}

TEST(ZpIniFile, DottedPathsLookupsAndDeletes)
{
    TZpIniFile ini;
    ini.LoadFromString(QStringLiteral("[set]\nC.12.Width=120\nC.12=x\n[set.one]\nk=1\n"));
    EXPECT_EQ(ini.ReadIntValue(QStringLiteral("SET"), QStringLiteral("c.12.WIDTH"), 0), 120);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("set"), QStringLiteral("C"))); // only on the path

    ini.DeleteValue(QStringLiteral("set"), QStringLiteral("C.12"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("set"), QStringLiteral("C.12")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("set"), QStringLiteral("C.12.Width"))); // children stay
    TStringList list;
    ini.CreateListOfValues(QStringLiteral("set"), QStringLiteral("C"), &list);
    EXPECT_EQ(ListOf(list), QStringList{QStringLiteral("12")}); // deleted values are still listed

    // Deleting a section takes all its values, nested ones included, but not its subsections:
    // "[set.one]" is still saved.
    ini.DeleteSection(QStringLiteral("set"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("set"), QStringLiteral("C.12.Width")));
    EXPECT_EQ(ini.SaveToString(), Lines({"[set.one]", "k=1", ""}));

    // Written again, a deleted section comes back in its former place.
    ini.WriteStrValue(QStringLiteral("SET"), QStringLiteral("z"), QStringLiteral("1"));
    // Only z is back; the values from before the delete stay gone, and the section keeps its first
    // spelling "set" although it was written as "SET".
    EXPECT_EQ(ini.SaveToString(), Lines({"[set]", "z=1", "", "[set.one]", "k=1", ""}));
}

// Subsections are gathered from every depth under their last name part, so "[set.a.c]" is listed
// as "c". Values are listed one level deep: "c.d" yields "c" and not "d". The list is emptied
// first, even when the path isn't found.
TEST(ZpIniFile, ListsOfSubSectionsAndValuesAreSorted)
{
    TZpIniFile ini;
    ini.LoadFromString(QStringLiteral("[set.b]\n[set.a]\n[set.a.c]\n[x]\nb=1\nA=2\nc.d=3\n"));
    TStringList list;
    list.Add(QStringLiteral("stale"));
    ini.CreateListOfSubSections(QStringLiteral("set"), &list);
    EXPECT_EQ(ListOf(list), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    ini.CreateListOfValues(QStringLiteral("x"), QString(), &list);
    EXPECT_EQ(ListOf(list), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    ini.CreateListOfValues(QStringLiteral("x"), QStringLiteral("nope"), &list);
    EXPECT_EQ(list.Count(), 0);
    ini.CreateListOfValues(QStringLiteral("set"), QString(), &list); // section on a path only
    EXPECT_EQ(list.Count(), 0);
    ini.CreateListOfSubSections(QStringLiteral("missing"), &list);
    EXPECT_EQ(list.Count(), 0);
}

// "[b.c]" makes b a top-level section without a line of its own, so the count is 2 and the valid
// indexes are 0 and 1. The loop tries the nearest index on each side.
TEST(ZpIniFile, TopLevelSectionNameOutOfBounds)
{
    TZpIniFile ini;
    ini.LoadFromString(QStringLiteral("[a]\n[b.c]\n"));
    EXPECT_EQ(ini.TopLevelSectionsCount(), 2);
    EXPECT_EQ(ini.TopLevelSectionName(1), u"b");
    for (int bad : {-1, 2}) {
        try {
            (void)ini.TopLevelSectionName(bad);
            FAIL() << bad;
        } catch (const EZpIniFile &e) {
            EXPECT_EQ(e.Message, QStringLiteral("TopLevelSectionName - list index out of bounds (%1)!").arg(bad));
        }
    }
}

TEST(ZpIniFile, LoadsFromStreamAndFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("grid.ini"));
    {
        TStringList lines;
        lines.SetText(QStringLiteral("[Pohled]\nŠířka=12\n"));
        lines.SaveToFile(file, TStringsEncoding::seUTF8);
    }
    TZpIniFile a;
    a.LoadFromFile(file);
    // The lookup ignores case beyond ASCII too: "šířka" finds "Šířka".
    EXPECT_EQ(a.ReadIntValue(QStringLiteral("pohled"), QStringLiteral("šířka"), 0), 12);
    EXPECT_THROW(a.LoadFromFile(dir.filePath(QStringLiteral("missing.ini"))), EFOpenError);

    // This text has CRLF ends where the others have LF. Reading exactly "ok" shows that no "\r"
    // stays on the value.
    TStringStream stream(QStringLiteral("[s]\r\nv=ok\r\n"));
    TZpIniFile b;
    b.LoadFromStream(&stream);
    EXPECT_EQ(b.ReadStrValue(QStringLiteral("s"), QStringLiteral("v"), QString()), u"ok");
    EXPECT_THROW(b.LoadFromResource(QStringLiteral("no/such/resource.ini")), EFOpenError);
}

// A section line is known by "[" in the first column alone, which is why "[a" counts as one. A
// subsection needs a dot after the parent's name, so "[settings]" is not under "set".
TEST(ZpIniFile, LineClassifiers)
{
    EXPECT_TRUE(TZpIniFile::IsSectionLine(QStringLiteral("[a")));
    EXPECT_FALSE(TZpIniFile::IsSectionLine(QStringLiteral(" [a]")));
    EXPECT_TRUE(TZpIniFile::IsTopLevelSectionLine(QStringLiteral("[a]")));
    EXPECT_FALSE(TZpIniFile::IsTopLevelSectionLine(QStringLiteral("[a.b]")));
    EXPECT_TRUE(TZpIniFile::IsSubSectionLineOf(QStringLiteral("[SET.x]"), QStringLiteral("set")));
    EXPECT_FALSE(TZpIniFile::IsSubSectionLineOf(QStringLiteral("[settings]"), QStringLiteral("set")));
    EXPECT_TRUE(TZpIniFile::IsSectionLineOf(QStringLiteral("[Set]"), QStringLiteral("sET")));
    EXPECT_FALSE(TZpIniFile::IsSectionLineOf(QStringLiteral("[Set.a]"), QStringLiteral("set")));
}
