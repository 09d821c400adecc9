/*
 * Checks the table of user-visible texts: export writes each variable as a "name¦value" line, and
 * import reads such lines back into the variables. The variables are global, so the fixture calls
 * IniTxt before and after each test to keep an import from leaking into the next one. The tests go
 * through the order and defaults of the export, a round trip, the import rules line by line, and
 * the return to the defaults.
 */
#include "package/foundation/ZpLng.h"

#include "platform/StringList.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

namespace {

// The broken bar U+00A6, not the ASCII bar "|", which stands for a line break inside a value.
const QChar cBar(0x00A6);

// Every test starts and ends with the Czech defaults.
class PackageTexts : public ::testing::Test
{
protected:
    void SetUp() override { IniTxt(); }
    void TearDown() override { IniTxt(); }

    static void Import(const QStringList &lines)
    {
        TStringList list;
        list.AddStrings(lines);
        SetLngStrings(&list);
    }
};

TEST_F(PackageTexts, ExportListsEveryTextInTheFixedOrder)
{
    TStringList list;
    // Export must clear the list first, or this line would shift the indexes and raise the count.
    list.Add("stale line");
    GetLngStrings(&list);
    ASSERT_EQ(list.Count(), cLngStringCount);
    EXPECT_EQ(cLngStringCount, 157);
    EXPECT_EQ(list.NameValueSeparator(), cBar);
    EXPECT_EQ(list[0], U("PasswdEditHint¦") + sTxtPasswdEditHint);
    EXPECT_EQ(list[1].section(cBar, 0, 0), "CheckBoxOnlyOne");
    EXPECT_EQ(list[39], U("Ne všem¦Ne všem"));
    EXPECT_EQ(list[156], U("LinkBtnMenuTitle¦Otevření modulu s osobou..."));
    EXPECT_TRUE(list.ToStringList().contains(U("GridInfoHint¦Řádek číslo: %r|Vybráno: %b|Celkem: %c")));
    EXPECT_TRUE(list.ToStringList().contains(U(R"(GridWrongValue¦Ve sloupci "%s" je nepřípustná hodnota.)")));

    // Names are unique, and the default list holds the same lines.
    QStringList names;
    // Names are lowered because import ignores case: two names differing only in case would be the
    // same key.
    for (int i = 0; i < list.Count(); ++i)
        names << list[i].section(cBar, 0, 0).toLower();
    names.removeDuplicates();
    EXPECT_EQ(names.size(), cLngStringCount);
    ASSERT_NE(DefaultStrings, nullptr);
    EXPECT_EQ(DefaultStrings->ToStringList(), list.ToStringList());
}

TEST_F(PackageTexts, DefaultsOfTheNamedVariables)
{
    const std::pair<const QString *, const char *> cases[] = {
        {&sTxtGridNoData, "<Tabulka neobsahuje žádná data>"},
        {&sTxtGridInfoCaption, "ř:%r, v:%b/%c"},
        {&sTxtGridInfoHint, "Řádek číslo: %r\r\nVybráno: %b\r\nCelkem: %c"},
        {&sTxtGridDlgClose, "&Zavřít"},
        {&sTxtDlgNeVsem, "Ne všem"},
        {&sTxtDlgZrusit, "Zrušit"},
        {&cTxtCheckAll, "Vyber vše"},
        {&sTxtPopUpPanelBtn, "Další volby..."},
        {&cTxtHtmlEdBtnBoldHint, "Tučné (CTRL + B)"},
        {&cTxtPhotoLinkPaneltMenuTitle, "Otevření modulu s osobou..."},
        {&sTxtGridFilterOR, "libovolný z následujících"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(*text, U(expected));
}

TEST_F(PackageTexts, ExportThenImportChangesNothing)
{
    TStringList list;
    GetLngStrings(&list);
    SetLngStrings(&list);
    TStringList again;
    GetLngStrings(&again);
    EXPECT_EQ(again.ToStringList(), list.ToStringList());
    // The line breaks were exported as "|" and must come back as CR LF.
    EXPECT_EQ(sTxtGridInfoHint, U("Řádek číslo: %r\r\nVybráno: %b\r\nCelkem: %c"));
}

TEST_F(PackageTexts, ImportTakesOnlyKnownNamesWithAValue)
{
    struct Case
    {
        QStringList lines;
        QString expected;
    };
    const QString def = U("<Tabulka neobsahuje žádná data>");
    // An empty value or a wrong separator leaves the default, and for a repeated name the first
    // line wins. In "A|B||C" each bar becomes one CR LF, so the double bar gives an empty line.
    const Case cases[] = {
        {{U("GridNoData¦<Žádná data>")}, U("<Žádná data>")},
        {{U("GridNoData¦")}, def},
        {{U("gridnodata¦malými")}, U("malými")},
        {{U("GridNoData¦A|B||C")}, U("A\r\nB\r\n\r\nC")},
        {{U("GridNoData=jiný oddělovač")}, def},
        {{U("GridNoDataX¦jiné jméno"), U("Unknown¦x")}, def},
        {{U("GridNoData¦první"), U("GridNoData¦druhý")}, U("první")},
        {{}, def},
    };
    for (const Case &c : cases) {
        // Without this reset, a case that expects the default would see the text imported by the
        // case before it.
        IniTxt();
        Import(c.lines);
        EXPECT_EQ(sTxtGridNoData, c.expected) << qPrintable(c.lines.join(" / "));
        EXPECT_EQ(sTxtGridColumns, U("Sloupce"));
    }
    // Both directions must accept a null list without failing.
    SetLngStrings(nullptr);
    GetLngStrings(nullptr);
}

TEST_F(PackageTexts, IniTxtRestoresTheDefaultsAfterAnImport)
{
    TStringList list;
    GetLngStrings(&list);
    // Each row gets its own value, so a name tied to the wrong variable shows up: GridNoData is
    // row 46 and becomes "X46". Names() can split the lines because the export also set the list's
    // separator.
    for (int i = 0; i < list.Count(); ++i)
        list.SetStrings(i, list.Names(i) + cBar + "X" + QString::number(i));
    SetLngStrings(&list);
    EXPECT_EQ(sTxtGridNoData, "X46");
    EXPECT_EQ(sTxtDlgAno, "X33");
    IniTxt();
    EXPECT_EQ(sTxtGridNoData, U("<Tabulka neobsahuje žádná data>"));
    EXPECT_EQ(sTxtDlgAno, "Ano");
    TStringList after;
    GetLngStrings(&after);
    EXPECT_EQ(after.ToStringList(), DefaultStrings->ToStringList());
}

} // namespace
