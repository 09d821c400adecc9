/*
 * Runs the translation table TLng against a live server and checks both ends: what the object
 * holds or returns, and which rows the database ends up with. The usual path is a TLng given a
 * library and a language or scan mode, a form passed to PrelozWinControl or a constant to
 * PrelozKonstantu, named queries sent over the wire, and the result read back with plain SQL.
 * Queries() shows which of them were sent since the last ClearRecords(), so a test can also prove
 * that nothing was sent. Tests of the fixture share one server and its database, so rows and
 * grants changed by one test are still there for the next. The last test starts a demo server of
 * its own.
 */
#include "LngServerSupport.h"

#include "package/grid/CoolDBGridDouble.h"

#include "program/language/ZephroLngScan.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/foundation/ZpLng.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolTitle.h"
#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpMenu.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

#include <QSet>

namespace lngtest {
namespace {

// The screen at a DPI for the life of the object.
struct TScreenDPI
{
    explicit TScreenDPI(int DPI) { Screen->OverridePixelsPerInch(DPI); }
    // Passing 0 ends the override. As a destructor it also runs when a failed ASSERT leaves the
    // test early, so the DPI does not leak into later tests.
    ~TScreenDPI() { Screen->OverridePixelsPerInch(0); }
};

// "komponenta|parametr|original" of the library's rows in the order they were inserted.
QStringList RowsOf(const QString &Db, const QString &Lib)
{
    // The inner SELECT fixes the order by id, and group_concat joins the rows with a line feed,
    // char(10), on which the result is split again. A library without rows gives an empty list. A
    // text containing a line feed would be split in two.
    return QueryValue(Db, QStringLiteral("SELECT group_concat(r, char(10)) FROM (SELECT komponenta || '|' || "
                                         "parametr || '|' || original AS r FROM jazyk_original WHERE "
                                         "modul_libname = '%1' ORDER BY jazyk_original_id)")
                              .arg(Lib))
        .value_or(QString())
        .split(u'\n', Qt::SkipEmptyParts);
}

// Gives the tests their suite name. Inside them LngServer means this class and not the function of
// that name which returns the fixture, so they reach the server through inherited members such as
// Db() and LoginAs().
class LngServer : public TLngServerTest
{
};

// Follows the seeded rows 101 to 107 from the database into the table, from there onto a form, and
// then through a change of language and a refused load.
TEST_F(LngServer, LoadingTakesTheLibrarysSentencesInTheLanguageAndAFormShowsThem)
{
    TLng Lng;
    Lng.SetLibName(QStringLiteral("Zephro"));
    Lng.SetJazyk(QStringLiteral("en"));
    Lng.NactiPrekladyZDB();
    // Seven rows are seeded, but 107 belongs to the library "Jiny", so 101 to 106 remain. They
    // arrive in id order: Items(0) is 101 and Items(3) is 104.
    ASSERT_EQ(Lng.Count(), 6) << "the library's rows only";
    const TLngVeta *C = Lng.Items(0);
    EXPECT_EQ(C->VetaOriginalID, QStringLiteral("101"));
    // Row 101 has neither a form nor a component class and comes back as a constant; row 104,
    // checked below, has both and does not.
    EXPECT_TRUE(C->Konstanta);
    EXPECT_EQ(C->TxtPrelozeno, QStringLiteral("Error!"));
    const TLngVeta *L = Lng.Items(3);
    EXPECT_FALSE(L->Konstanta);
    EXPECT_EQ(L->FormFrame, QStringLiteral("FormTest"));
    EXPECT_EQ(L->Komponenta, QStringLiteral("lblJmeno"));
    EXPECT_EQ(L->Trida, QStringLiteral("TZpLabel"));
    EXPECT_EQ(L->NazevProperty, QStringLiteral("Caption"));
    EXPECT_EQ(L->TxtOriginal, QStringLiteral("Jméno"));
    EXPECT_EQ(L->TxtPrelozeno, QStringLiteral("Name"));
    EXPECT_TRUE(L->Ignorovat);
    // The seeded string has a space after the first semicolon; the list is given back without it.
    EXPECT_EQ(L->Vlastnosti(), QStringLiteral("Width=F100;Height=F17;"));
    // Row 105 has no translation in any language. It is loaded all the same, with an empty
    // translation, and the label's hint further down therefore keeps its original text.
    EXPECT_TRUE(Lng.Items(4)->TxtPrelozeno.isEmpty()) << "no English for the hint";
    EXPECT_TRUE(Boxes.Boxes.empty());

    // A program form through the main window's routing: English where there is English.
    Host.Lng = &Lng;
    // The rows store the form as "FormTest" without the suffix, while the caption's row 103 names
    // "FormTest_1" as its component. Both have to match for the form to be translated.
    auto Form = NewForm(QStringLiteral("FormTest_1"), trmZephro);
    Form->SetCaption(QStringLiteral("Zkušební formulář"));
    auto *Label = NewLabel(Form.get(), QStringLiteral("lblJmeno"), QStringLiteral("Jméno"));
    Label->SetHint(QStringLiteral("Nápověda"));
    auto *Tree = new TZpTreeView(Form.get());
    Tree->SetName(QStringLiteral("tvStrom"));
    Tree->SetParent(Form.get());
    Tree->Items()->Add(nullptr, QStringLiteral("První"));
    // The second node has index 1 and so meets row 106, whose parameter is Items[1].Text.
    TZpTreeNode *Second = Tree->Items()->Add(nullptr, QStringLiteral("Druhý"));
    ZpSendObjectMessage(Host.MainFormHandle(), WM_ZP_TRANSLATE_OBJECT, Form.get());
    EXPECT_TRUE(Host.LngErrors.isEmpty()) << Host.LngErrors.join(u'\n').toStdString();
    EXPECT_EQ(Form->Caption(), QStringLiteral("Test form"));
    // Row 104 is seeded with ignorovat = 1, and its translation is shown nevertheless.
    EXPECT_EQ(Label->Text(), QStringLiteral("Name"));
    EXPECT_EQ(Label->Hint(), QStringLiteral("Nápověda"));
    EXPECT_EQ(Second->Text(), QStringLiteral("Second"));
    EXPECT_EQ(Lng.PosledniPouzityJazyk(), QStringLiteral("en"));
    // A constant without a name is found by its text; one with a name takes it as the second
    // argument, here the component of row 102.
    EXPECT_EQ(TrA(QStringLiteral("Chyba!")), QStringLiteral("Error!"));
    EXPECT_EQ(TrA(QStringLiteral("Ahoj"), QStringLiteral("cPozdrav")), QStringLiteral("Hello"));

    // Another language replaces the sentences; a failed load keeps them.
    Lng.SetJazyk(QStringLiteral("de"));
    Lng.NactiPrekladyZDB();
    // Only row 101 has a German translation, yet all six sentences are loaded: the language
    // decides the translations, not which rows come.
    ASSERT_EQ(Lng.Count(), 6);
    EXPECT_EQ(Lng.Items(0)->TxtPrelozeno, QStringLiteral("Fehler!"));
    // Table and condition in one piece, to be appended to DELETE FROM. Without this grant the
    // server refuses the query that loads the library.
    const QString Grant = QStringLiteral("query_grants WHERE query_name = 'Zephro_Preklady_Modul_1' AND user_id = %1")
                              .arg(UserId(QStringLiteral("novak")));
    ASSERT_EQ(ExecSql(Db(), QStringLiteral("DELETE FROM ") + Grant), QString());
    Lng.SetJazyk(QStringLiteral("en"));
    // The count of 1 expected below is this sentence alone. It shows that the refused load did not
    // empty the table; the six German sentences are gone by then.
    Lng.Add(Konst(QStringLiteral("cZustane"), QStringLiteral("Zůstane"), QStringLiteral("Stays")));
    Lng.NactiPrekladyZDB();
    // The grant is put back before the checks, because the database is shared and later tests load
    // with the same user.
    ASSERT_EQ(ExecSql(Db(), QStringLiteral("INSERT INTO query_grants (query_name, user_id) VALUES "
                                           "('Zephro_Preklady_Modul_1', %1)")
                                .arg(UserId(QStringLiteral("novak")))),
              QString());
    EXPECT_EQ(Lng.Count(), 1) << "the table as it was";
    ASSERT_EQ(Boxes.Boxes.size(), 1u) << "the refusal is shown";
    // Host is a member of the fixture and outlives this local TLng, so the pointer must be cleared
    // before TearDown runs.
    Host.Lng = nullptr;
}

TEST_F(LngServer, AScanInsertsEveryNewTextOnceWithTheServersIds)
{
    ASSERT_TRUE(cGridColumnsPublished);
    // 144 DPI is one and a half times 96, which shows that sizes are stored converted to 96 DPI:
    // the edit's 150 x 21 becomes F100 and F14, the column's 150 becomes F100.
    const TScreenDPI DPI(144);
    TLng Lng;
    Lng.SetLibName(QStringLiteral("ScanA"));
    // Scan mode: texts the table does not know are written to the server. Without it a scan sends
    // nothing.
    Lng.SetNoveDoDB(true);
    // Component texts are compared with the table only while the last language shown is the
    // original one. After "en" they would be passed over.
    Lng.SetPosledniPouzityJazyk(QStringLiteral("cs"));
    Lng.NactiPrekladyZDB();
    ASSERT_EQ(Lng.Count(), 0);

    auto Form = NewForm(QStringLiteral("FormScan_2"));
    Form->SetCaption(QStringLiteral("Skenovací formulář"));
    Form->SetBounds(0, 0, 600, 450);
    auto *Edit = new TZpEdit(Form.get());
    Edit->SetName(QStringLiteral("edJmeno"));
    Edit->SetParent(Form.get());
    Edit->SetCaption(QStringLiteral("Jméno"));
    Edit->SetHint(QStringLiteral("Zadejte jméno"));
    Edit->SetBounds(10, 10, 150, 21);
    auto *Menu = new TZpPopupMenu(Form.get());
    Menu->SetName(QStringLiteral("pmMenu"));
    Menu->SetTranslateType(trAll);
    // The menu owns each item, while Parent decides its place in the tree. An item with a name
    // appears in the parameter under that name, one without under its index, so both kinds are
    // built here.
    auto Item = [&](TMenuItem *Parent, const QString &Name, const QString &Caption, const QString &Hint) {
        auto *I = new TMenuItem(Menu);
        I->SetName(Name);
        I->SetCaption(Caption);
        I->SetHint(Hint);
        Parent->Add(I);
        return I;
    };
    Item(Menu->Items(), QString(), QStringLiteral("Otevřít"), QString());
    Item(Menu->Items(), QStringLiteral("mnuUlozit"), QStringLiteral("Uložit"), QStringLiteral("Uloží změny"));
    TMenuItem *More = Item(Menu->Items(), QString(), QStringLiteral("Další"), QStringLiteral("Další volby"));
    Item(More, QStringLiteral("mnuX"), QStringLiteral("Iks"), QStringLiteral("Nápověda X"));
    // This menu keeps its default translate type. Its item is missing from the expected list,
    // whereas the items of pmMenu, set to trAll, are written.
    auto *Basic = new TZpPopupMenu(Form.get());
    Basic->SetName(QStringLiteral("pmZakladni"));
    Item(Basic->Items(), QString(), QStringLiteral("Nezapíše se"), QString());
    auto *Tree = new TZpTreeView(Form.get());
    Tree->SetName(QStringLiteral("tvStrom"));
    Tree->SetParent(Form.get());
    Tree->SetTranslateType(trAll);
    // Nodes are numbered through the whole tree and not per level: the child "List" is Items[1],
    // right after its parent.
    Tree->Items()->AddChild(Tree->Items()->Add(nullptr, QStringLiteral("Kořen")), QStringLiteral("List"));
    auto *Tabs = new TZpCoolTabs(Form.get());
    Tabs->SetName(QStringLiteral("tsZalozky"));
    Tabs->SetParent(Form.get());
    Tabs->SetTranslateType(trAll);
    Tabs->Tabs()->Add(QStringLiteral("První"));
    Tabs->Tabs()->Add(QStringLiteral("Druhá"));
    auto *Grid = new GridTest::TCoolDBGridDouble(Form.get());
    Grid->SetName(QStringLiteral("grdData"));
    Grid->SetParent(Form.get());
    Grid->SetTranslateType(trAll);
    // Four columns without a caption stand before the tested one. They yield no rows but move it
    // to index 4, so index and unique ID 9 differ in Columns[4](9).
    for (int i = 0; i < 5; ++i)
        Grid->Columns()->Add();
    TCoolColumn *Column = Grid->Column(4);
    Column->SetUniqueID(9);
    Column->SetFieldName(QStringLiteral("PRIJMENI"));
    Column->SetWidth(150);
    Column->Title()->SetFCaption(QStringLiteral("Příjmení"));
    Column->SetHint(QStringLiteral("Rodné příjmení"));
    NewLabel(Form.get(), QStringLiteral("lblInfo"), QStringLiteral("Informace"));
    auto *Button = new TZpButton(Form.get());
    Button->SetName(QStringLiteral("btnUlozit"));
    Button->SetParent(Form.get());
    Button->SetCaption(QStringLiteral("Uložit"));
    Button->SetCaption2(QStringLiteral("změny"));
    Button->SetHint(QStringLiteral("Uloží formulář"));
    Button->SetImageIndex(5);
    auto *Combo = new TZpComboBox(Form.get());
    Combo->SetName(QStringLiteral("cbVolba"));
    Combo->SetParent(Form.get());
    Combo->SetTranslateType(trAll);
    Combo->Items()->Add(QStringLiteral("Ano"));
    Combo->Items()->Add(QStringLiteral("Ne"));

    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    // The order is part of the check, as RowsOf sorts by id: the form's caption first, then the
    // components as they were created, and a caption before its hint. An empty text yields no row,
    // so the first menu item has no Hint line.
    const QStringList Expected = {
        QStringLiteral("FormScan_2|Caption|Skenovací formulář"),
        QStringLiteral("edJmeno|Caption|Jméno"),
        QStringLiteral("edJmeno|Hint|Zadejte jméno"),
        QStringLiteral("pmMenu|Items[0].Caption|Otevřít"),
        QStringLiteral("pmMenu|Items[mnuUlozit].Caption|Uložit"),
        QStringLiteral("pmMenu|Items[mnuUlozit].Hint|Uloží změny"),
        QStringLiteral("pmMenu|Items[2].Caption|Další"),
        QStringLiteral("pmMenu|Items[2].Hint|Další volby"),
        QStringLiteral("pmMenu|Items[2][mnuX].Caption|Iks"),
        QStringLiteral("pmMenu|Items[2][mnuX].Hint|Nápověda X"),
        QStringLiteral("tvStrom|Items[0].Text|Kořen"),
        QStringLiteral("tvStrom|Items[1].Text|List"),
        QStringLiteral("tsZalozky|Tabs[0](Tab0).Caption|První"),
        QStringLiteral("tsZalozky|Tabs[1](Tab1).Caption|Druhá"),
        QStringLiteral("grdData|Columns[4](9).Title.Caption|Příjmení"),
        QStringLiteral("grdData|Columns[4](9).Hint|Rodné příjmení"),
        QStringLiteral("lblInfo|Caption|Informace"),
        QStringLiteral("btnUlozit|Caption|Uložit"),
        QStringLiteral("btnUlozit|Caption2|změny"),
        QStringLiteral("btnUlozit|Hint|Uloží formulář"),
        QStringLiteral("cbVolba|Caption|cbVolba"), // a control named without a caption shows its name
        QStringLiteral("cbVolba|Items.Strings[0]|Ano"),
        QStringLiteral("cbVolba|Items.Strings[1]|Ne"),
    };
    EXPECT_EQ(RowsOf(Db(), QStringLiteral("ScanA")), Expected)
        << RowsOf(Db(), QStringLiteral("ScanA")).join(u'\n').toStdString();
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_EQ(Rows(QStringLiteral("modul_libname = 'ScanA' AND formframe = 'FormScan' AND vlozil = %1")
                       .arg(UserId(QStringLiteral("novak")))),
              Expected.size())
        << "the form without its suffix, the session's user as the author";
    // Width and height are 150 * 96 / 144 = 100 and 21 * 96 / 144 = 14. The size of the edit's
    // label is taken from the control at run time, so it is converted here in the same way rather
    // than written as a fixed number.
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT trida_komponenty || ' ' || vlastnost FROM jazyk_original WHERE "
                                              "modul_libname = 'ScanA' AND komponenta = 'edJmeno' AND parametr = "
                                              "'Hint'")),
              QStringLiteral("TZpEdit Width=F100;Height=F14;LabelInfo.LabelVisible=True;LabelInfo.LabelPosition="
                             "lpLeft;LabelInfo.LabelWidth=F%1;LabelInfo.LabelHeight=F%2;LabelInfo.HTMLEnabled=False;")
                  .arg(FloatToStr(Edit->LabelInfo()->LabelWidth() * 96.0 / 144),
                       FloatToStr(Edit->LabelInfo()->LabelHeight() * 96.0 / 144)));
    EXPECT_TRUE(QueryValue(Db(), QStringLiteral("SELECT vlastnost FROM jazyk_original WHERE modul_libname = 'ScanA' AND "
                                                "komponenta = 'btnUlozit' AND parametr = 'Caption2'"))
                    .value_or(QString())
                    .contains(QStringLiteral(";ImageIndex=5;CaptionInfo.AlignmentHorz=")));
    // A column's layout string ends with its field name and width, and the width is converted to
    // 96 DPI too: 150 becomes 100.
    EXPECT_TRUE(QueryValue(Db(), QStringLiteral("SELECT vlastnost FROM jazyk_original WHERE modul_libname = 'ScanA' AND "
                                                "parametr = 'Columns[4](9).Hint'"))
                    .value_or(QString())
                    .endsWith(QStringLiteral("FieldName=PRIJMENI;FieldWidth=F100;")));
    // The table holds a copy of each with the id the server gave it.
    QSet<QString> Ids;
    for (int i = 0; i < Lng.Count(); ++i)
        Ids << Lng.Items(i)->VetaOriginalID;
    const QStringList ServerIds = QueryValue(Db(), QStringLiteral("SELECT group_concat(jazyk_original_id) FROM "
                                                                  "jazyk_original WHERE modul_libname = 'ScanA'"))
                                      .value_or(QString())
                                      .split(u',');
    // Compared as sets, so order does not count. A copy without the server's id, or a row without
    // a copy, would make them differ.
    EXPECT_EQ(Ids, QSet<QString>(ServerIds.begin(), ServerIds.end()));
    // One Create query per row, 23 in all; the texts are not sent in a batch.
    EXPECT_EQ(Queries().count(QStringLiteral("Zephro_Preklady_Veta (Create)")), Expected.size());

    // Known texts are not written again; a new column of a known grid is, once.
    ClearRecords();
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    EXPECT_TRUE(Queries().isEmpty()) << Queries().join(u'\n').toStdString();
    // The column lands at index 5 and gets unique ID 10, one above the 9 set before.
    TCoolColumn *New = Grid->Columns()->Add();
    New->Title()->SetFCaption(QStringLiteral("Nový sloupec"));
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    // mid() skips the 23 rows of the first scan. The form was scanned twice since the column was
    // added, so a repeated insert would show up as a second entry.
    EXPECT_EQ(RowsOf(Db(), QStringLiteral("ScanA")).mid(Expected.size()),
              QStringList{QStringLiteral("grdData|Columns[5](10).Title.Caption|Nový sloupec")});
}

// Takes a single label through a change of text, a change of size and a change of the last
// language, then checks constants and a row that does not exist.
TEST_F(LngServer, AChangedTextOrLayoutUpdatesItsRowAndMarksIt)
{
    TLng Lng;
    Lng.SetLibName(QStringLiteral("ScanB"));
    Lng.SetNoveDoDB(true);
    Lng.SetPosledniPouzityJazyk(QStringLiteral("cs"));
    auto Form = NewForm(QStringLiteral("FormZmeny"));
    auto *Label = new TZpLabel(Form.get());
    Label->SetName(QStringLiteral("lblText"));
    Label->SetParent(Form.get());
    // With automatic sizing the width would follow the text, and the first change could not be
    // checked as a change of text with the layout untouched.
    Label->SetAutoSize(false);
    Label->SetText(QStringLiteral("Původní"));
    Label->SetBounds(0, 0, 80, 17);
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    ASSERT_EQ(Rows(QStringLiteral("modul_libname = 'ScanB'")), 1);
    const QString Row = QStringLiteral("modul_libname = 'ScanB' AND komponenta = 'lblText'");
    const QString Props = QueryValue(Db(), QStringLiteral("SELECT vlastnost FROM jazyk_original WHERE ") + Row).value_or(QString());

    ClearRecords();
    Label->SetText(QStringLiteral("Změněný"));
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    // A change takes two queries: the first writes the sentence, the second sets the mark and the
    // user who made the change.
    EXPECT_EQ(Queries(), (QStringList{QStringLiteral("Zephro_Preklady_Veta (Modify)"),
                                      QStringLiteral("Zephro_Preklady_VetaZmena (Modify)")}));
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT original || '|' || vlastnost || '|' || zmena || '|' || zmenil "
                                              "FROM jazyk_original WHERE ") + Row),
              QStringLiteral("Změněný|%1|1|%2").arg(Props).arg(UserId(QStringLiteral("novak"))));
    EXPECT_EQ(Label->Text(), QStringLiteral("Změněný"));
    ClearRecords();
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    EXPECT_TRUE(Queries().isEmpty()) << "the same change is not written twice";

    // The mark is still 1 from the change of text. It is cleared directly in the database, so that
    // the 1 expected below can only come from the change of width.
    ASSERT_EQ(ExecSql(Db(), QStringLiteral("UPDATE jazyk_original SET zmena = 0 WHERE ") + Row), QString());
    Label->SetBounds(0, 0, 120, 17);
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT original || '|' || vlastnost || '|' || zmena FROM jazyk_original "
                                              "WHERE ") + Row).value_or(QString()).toStdString(),
              QStringLiteral("Změněný|Width=F120;Height=F17;CaptionInfo.AlignmentHorz=afLeft;CaptionInfo."
                             "AlignmentVert=taTopJustify;CaptionInfo.HTMLEnabled=False;HTMLEnabled=False;"
                             "WordWrap=False;|1").toStdString())
        << "only the layout changed";

    // Once English was shown, component texts are not compared; constants are still written.
    ClearRecords();
    Lng.SetPosledniPouzityJazyk(QStringLiteral("en"));
    // Once a translation has been shown, the text on a form is no longer sure to be the original.
    // Comparing it would write "Another" over the Czech sentence.
    Label->SetText(QStringLiteral("Another"));
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    EXPECT_TRUE(Queries().isEmpty());
    // A named constant is recognised by its name, so "Dvě" updates the row of "Jedna". An unnamed
    // one is recognised by its text, so its second call sends nothing, and a blank text is never
    // registered. Five calls thus give four queries: create, modify with its mark, create.
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("cNazev"), QStringLiteral("Jedna")), QStringLiteral("Jedna"));
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("cNazev"), QStringLiteral("Dvě")), QStringLiteral("Dvě"));
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("Bez jména")), QStringLiteral("Bez jména"));
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("Bez jména")), QStringLiteral("Bez jména"));
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("  ")), QStringLiteral("  "));
    EXPECT_EQ(Queries(), (QStringList{QStringLiteral("Zephro_Preklady_Veta (Create)"),
                                      QStringLiteral("Zephro_Preklady_Veta (Modify)"),
                                      QStringLiteral("Zephro_Preklady_VetaZmena (Modify)"),
                                      QStringLiteral("Zephro_Preklady_Veta (Create)")}));
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT original || '|' || zmena || '|' || trida_komponenty FROM "
                                              "jazyk_original WHERE modul_libname = 'ScanB' AND komponenta = 'cNazev'")),
              QStringLiteral("Dvě|1|"));

    // An update that meets no row is not marked.
    ClearRecords();
    // No row has this id. The Modify query runs without an error box, but as it changes nothing,
    // the query that sets the mark does not follow.
    TLngVeta Gone;
    Gone.VetaOriginalID = QStringLiteral("999999");
    Gone.Konstanta = true;
    Gone.TxtOriginal = QStringLiteral("Nikde");
    Lng.VetaDoDB(&Gone);
    EXPECT_EQ(Queries(), QStringList{QStringLiteral("Zephro_Preklady_Veta (Modify)")});
    EXPECT_TRUE(Boxes.Boxes.empty());
}

// Covers calls that re-enter the table: PrelozKonstantu is called again from within the query that
// is writing another text.
TEST_F(LngServer, TextsAskedForWhileATextIsWrittenAreRegisteredByALaterCall)
{
    TLng Lng;
    Lng.SetLibName(QStringLiteral("ScanC"));
    Lng.SetNoveDoDB(true);
    Lng.PrelozKonstantu(QStringLiteral("cJmeno"), QStringLiteral("Jméno"));
    ASSERT_EQ(Rows(QStringLiteral("modul_libname = 'ScanC'")), 1);

    // The query client tells the main window of each query; there the program asks for texts.
    QStringList Inside;
    // Acts on the first tick only; once Inside holds the two replies, later ticks are passed over.
    // One inner call changes a known constant, the other brings a new text, and both get their
    // text back at once.
    Host.OnMessage = [&](TMessage &M) {
        if (M.Msg != WM_DOSTARTTICK || !Inside.isEmpty())
            return;
        Inside << Lng.PrelozKonstantu(QStringLiteral("cJmeno"), QStringLiteral("Jméno a příjmení"))
               << Lng.PrelozKonstantu(QStringLiteral("Vnořený text"));
    };
    Lng.PrelozKonstantu(QStringLiteral("Vnější text"));
    // The handler holds references to locals of this test, while Host lives until the fixture is
    // destroyed.
    Host.OnMessage = nullptr;
    EXPECT_EQ(Inside, (QStringList{QStringLiteral("Jméno a příjmení"), QStringLiteral("Vnořený text")}));
    const QString Originals = QStringLiteral("SELECT group_concat(original, '|') FROM (SELECT original FROM "
                                             "jazyk_original WHERE modul_libname = 'ScanC' ORDER BY "
                                             "jazyk_original_id)");
    // Only the outer text was added, and cJmeno still has its old original. The inner calls must
    // not leave their texts in the table as known either, or the repeated calls below would write
    // nothing.
    EXPECT_EQ(QueryValue(Db(), Originals), QStringLiteral("Jméno|Vnější text"));

    Lng.PrelozKonstantu(QStringLiteral("cJmeno"), QStringLiteral("Jméno a příjmení"));
    Lng.PrelozKonstantu(QStringLiteral("Vnořený text"));
    // cJmeno is updated in place and stays first by id; the text that was new inside the handler
    // is appended last.
    EXPECT_EQ(QueryValue(Db(), Originals), QStringLiteral("Jméno a příjmení|Vnější text|Vnořený text"));
    EXPECT_EQ(Rows(QStringLiteral("modul_libname = 'ScanC' AND komponenta = 'cJmeno' AND zmena = 1")), 1);
    EXPECT_TRUE(Boxes.Boxes.empty());
}

// Registers the program's unnamed texts and then the packages' named ones, each twice, to show
// that repeating a scan adds no rows.
TEST_F(LngServer, TheProgramsTextsAndThePackagesNamedTextsAreRegisteredOnce)
{
    TLng Lng;
    Lng.SetLibName(QStringLiteral("ScanZ"));
    Host.Lng = &Lng;
    ZephroLngScan();
    EXPECT_TRUE(Queries().isEmpty()) << "outside scan mode";
    EXPECT_EQ(Rows(QStringLiteral("modul_libname = 'ScanZ'")), 0);

    Lng.SetNoveDoDB(true);
    ZephroLngScan();
    const QStringList Texts = ZephroLngScanTexts();
    // The list may hold the same text several times. Unnamed constants are recognised by their
    // text, so the rows must match the number of different texts, not the length of the list.
    const qint64 Distinct = QSet<QString>(Texts.begin(), Texts.end()).size();
    EXPECT_EQ(Rows(QStringLiteral("modul_libname = 'ScanZ' AND komponenta = '' AND trida_komponenty = ''")), Distinct);
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT original FROM jazyk_original WHERE modul_libname = 'ScanZ' "
                                              "ORDER BY jazyk_original_id LIMIT 1")),
              QStringLiteral("Informace"));
    ZephroLngScan();
    EXPECT_EQ(Rows(QStringLiteral("modul_libname = 'ScanZ'")), Distinct);

    TStringList Lines;
    GetLngStrings(&Lines);
    int Named = 0;
    // Counts the lines that have something after the first broken bar (U+00A6). Only these are
    // expected to give a row with a component name.
    for (int i = 0; i < Lines.Count(); ++i)
        Named += Lines.Strings(i).section(QChar(0x00A6), 1).isEmpty() ? 0 : 1;
    Lng.HromadneVlozeniKonstant(&Lines);
    Lng.HromadneVlozeniKonstant(&Lines);
    EXPECT_EQ(Rows(QStringLiteral("modul_libname = 'ScanZ' AND komponenta <> ''")), Named);
    EXPECT_TRUE(Boxes.Boxes.empty());
    Host.Lng = nullptr;
}

TEST_F(LngServer, AUserWithoutTheTranslatorsGrantGetsTheRefusalAndTheTableStays)
{
    // SetUp has already logged novak in; this replaces that wire and points the host double at the
    // new one.
    LoginAs(cHostLogin, cHostPassword);
    TLng Lng;
    Lng.SetLibName(QStringLiteral("Zephro"));
    Lng.NactiPrekladyZDB();
    ASSERT_EQ(Lng.Count(), 6) << "reading is every user's";
    Lng.SetNoveDoDB(true);
    Lng.SetPosledniPouzityJazyk(QStringLiteral("cs"));
    auto Form = NewForm(QStringLiteral("FormHost"), trmZephro);
    NewLabel(Form.get(), QStringLiteral("lblHost"), QStringLiteral("Text hosta"));
    Lng.PrelozWinControl(Form.get(), QString(), QString(), trmAuto);
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("Nová hláška")), QStringLiteral("Nová hláška"));
    // A refused text must not stay in the table, or it would count as known without having a row
    // on the server.
    EXPECT_EQ(Lng.Count(), 6) << "a rejected insert leaves no trace";
    EXPECT_EQ(Rows(QStringLiteral("formframe = 'FormHost' OR original = 'Nová hláška'")), 0);
    // One box for the label and one for the constant: each refused insert is reported once.
    ASSERT_EQ(Boxes.Boxes.size(), 2u) << Queries().join(u'\n').toStdString();
    for (const auto &Box : Boxes.Boxes)
        EXPECT_EQ(Box.Type, mtError) << Box.Text.toStdString();
    // A known text changed by a user without the grant: the update is refused, no mark.
    Lng.Items(3)->TxtOriginal = QStringLiteral("Jméno hosta");
    // Items(3) is the seeded row 104, so this is an update and not an insert.
    Lng.VetaDoDB(Lng.Items(3));
    // Text and mark are read as one string: "Jméno" followed by 0 means that neither was changed.
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT original || zmena FROM jazyk_original WHERE jazyk_original_id = 104")),
              QStringLiteral("Jméno0"));
    EXPECT_EQ(Boxes.Boxes.size(), 3u);
}

// A demo database: English for the message-box titles, the scan's grant for the demo user only.
TEST(LngDemoServer, TheDemoDatabaseTranslatesTheMessageBoxTitles)
{
    TZephroServerFixture::TOptions Options;
    Options.FileStore = false;
    Options.Demo = true;
    TZephroServerFixture Server(Options);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    auto Wire = ZephroServerWire(Server);
    ASSERT_TRUE(Wire) << Server.Log().toStdString();
    Host.Wire = Wire.get();
    uTamsoFinalization();
    TLng Lng;
    Lng.SetLibName(QStringLiteral("Zephro"));
    Lng.SetJazyk(QStringLiteral("en"));
    Lng.NactiPrekladyZDB();
    Host.Lng = &Lng;
    const std::pair<const char *, const char *> Titles[] = {
        {"Informace", "Information"}, {"Varování!", "Warning!"}, {"Chyba!", "Error!"}, {"Otázka", "Question"}};
    for (const auto &[Czech, English] : Titles)
        EXPECT_EQ(TrA(QString::fromUtf8(Czech)), QString::fromUtf8(English)) << Czech;
    // The pattern covers both scan queries, Zephro_Preklady_Veta and Zephro_Preklady_VetaZmena, so
    // a user who may scan counts 2 and one who may not counts 0.
    const QString Grants = QStringLiteral("SELECT COUNT(*) FROM query_grants g JOIN users u ON u.id = g.user_id WHERE "
                                          "u.login = '%1' AND g.query_name LIKE 'Zephro_Preklady_Veta%'");
    EXPECT_EQ(QueryInt(Server.DatabasePath(), Grants.arg(QStringLiteral("demo"))), 2);
    EXPECT_EQ(QueryInt(Server.DatabasePath(), Grants.arg(Options.Login)), 0) << "user add grants reading only";
    EXPECT_TRUE(Boxes.Boxes.empty());

    // The administrator grants the scan to a user and takes it back.
    const auto Translator = [&](const QString &Login, const char *YesNo) {
        return Server.RunTool({QStringLiteral("user"), QStringLiteral("set"), QStringLiteral("--database"),
                               Server.DatabasePath(), QStringLiteral("--login"), Login,
                               QStringLiteral("--translator"), QString::fromLatin1(YesNo)});
    };
    const QString Texts = QStringLiteral("SELECT COUNT(*) FROM jazyk_original WHERE original LIKE 'Text %'");
    Lng.SetNoveDoDB(true);
    // The wire stays logged in from here to the end. Granting and withdrawing take effect on its
    // next query, without a new login.
    ASSERT_TRUE(Translator(Options.Login, "yes")) << Server.Error().toStdString();
    EXPECT_EQ(QueryInt(Server.DatabasePath(), Grants.arg(Options.Login)), 2);
    Lng.PrelozKonstantu(QStringLiteral("Text překladatele"));
    EXPECT_EQ(QueryInt(Server.DatabasePath(), Texts), 1);
    EXPECT_TRUE(Boxes.Boxes.empty());
    ASSERT_TRUE(Translator(Options.Login, "no")) << Server.Error().toStdString();
    EXPECT_EQ(QueryInt(Server.DatabasePath(), Grants.arg(Options.Login)), 0);
    Lng.PrelozKonstantu(QStringLiteral("Text bez práva"));
    EXPECT_EQ(QueryInt(Server.DatabasePath(), Texts), 1);
    // Scan mode is still on while the box is shown. If the box's own texts were sent to the
    // server, they would be refused too and raise further boxes.
    EXPECT_EQ(Boxes.Boxes.size(), 1u) << "the refusal is shown once, its own texts not written";
    // Anything but the known values is rejected by the tool, and so is a login that does not
    // exist.
    EXPECT_FALSE(Translator(Options.Login, "maybe"));
    EXPECT_FALSE(Translator(QStringLiteral("nikdo"), "yes"));
    Host.Lng = nullptr;
    uTamsoFinalization();
}

} // namespace
} // namespace lngtest
