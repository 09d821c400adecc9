/*
 * Checks how the path in a sentence finds its target inside a component: a grid column, a menu
 * item, a list line, a tree node or a tab. The fixture applies one sentence at a time with
 * NastavText, and the translation is the path itself, so a changed text tells which path reached
 * it. Paths that lead nowhere must change nothing and raise no error. The tests at the end leave
 * components aside and cover constants, looked up by name or by text, and their way into the
 * package's own texts.
 */
#include "LngTestSupport.h"

#include "package/grid/CoolDBGridDouble.h"

#include "package/controls/ZpComboBox.h"
#include "package/foundation/ZpLng.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolTitle.h"
#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpMenu.h"
#include "platform/Menus.h"

#include <gtest/gtest.h>

namespace lngtest {
namespace {

// Name may be empty, which leaves the item to be found by its position alone. Owner holds the item
// as a component, and Parent gives it its place in the menu, which sets that position.
TMenuItem *MenuItem(TMenuItem *Parent, TComponent *Owner, const QString &Name, const QString &Caption,
                    const QString &Hint = QString())
{
    auto *I = new TMenuItem(Owner);
    I->SetName(Name);
    I->SetCaption(Caption);
    I->SetHint(Hint);
    Parent->Add(I);
    return I;
}

// An English module table over FormP; each test applies sentences of one component with NastavText
// (what the walk does for every sentence it finds).
class LngPaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The paths reach properties by their published names, so without these registrations the
        // tests would have nothing to find; ASSERT_TRUE leaves SetUp right here.
        ASSERT_TRUE(cGridColumnsPublished && cStandInsPublished);
        Lng.SetLibName(QStringLiteral("Modul"));
        Lng.SetJazyk(QStringLiteral("en"));
        Form = NewForm(QStringLiteral("FormP"));
    }
    // The sentence's translation is its path; the result is what NastavText returned.
    QString Apply(TComponent *C, const QString &Path, const QString &Original = QStringLiteral("x"))
    {
        // Kept in a member so that a test can still look at the sentence after the call, as the
        // menu test does with TxtOriginal. The next Apply replaces it.
        Sentence = Veta(QStringLiteral("FormP"), C->Name(), Path, Original, QStringLiteral("EN ") + Path);
        return Lng.NastavText(C, Sentence.get());
    }

    TLng Lng;
    std::unique_ptr<TZpForm> Form;
    std::unique_ptr<TLngVeta> Sentence;
};

// In "Columns[c](u)" the c is the collection id and u the unique id. The unique id is tried first,
// and the collection id counts only when u is -1 and no column has that as its unique id.
TEST_F(LngPaths, GridColumnsAreFoundByUniqueIdOrCollectionId)
{
    auto *Grid = new GridTest::TCoolDBGridDouble(Form.get());
    Grid->SetName(QStringLiteral("Grid"));
    for (int i = 0; i < 5; ++i)
        Grid->Columns()->Add()->Title()->SetFCaption(QStringLiteral("Sloupec %1").arg(i));
    // Collection ids 0..4; unique ids 1..5, then the second column's made 7.
    Grid->Column(1)->SetUniqueID(7);
    // No column has the unique id -1 yet, so the collection id 3 decides.
    Apply(Grid, QStringLiteral("Columns[3](-1).Title.Caption"));
    EXPECT_EQ(Grid->Column(3)->Title()->Caption(), QStringLiteral("EN Columns[3](-1).Title.Caption"));
    // Collection id 3 and unique id 7 point at different columns here, and the second column,
    // which has the 7, gets the hint.
    Apply(Grid, QStringLiteral("Columns[3](7).Hint"));
    EXPECT_EQ(Grid->Column(1)->Hint(), QStringLiteral("EN Columns[3](7).Hint")) << "the unique id wins";
    EXPECT_TRUE(Grid->Column(3)->Hint().isEmpty());
    Apply(Grid, QStringLiteral("Columns[4](5). Title.Caption "));
    EXPECT_EQ(Grid->Column(4)->Title()->Caption(), QStringLiteral("EN Columns[4](5). Title.Caption "))
        << "the remainder is trimmed";

    // A unique id that is not found does not fall back: "Columns[3](9)" leaves column 3 alone
    // although it exists. The others fail on a collection id that does not exist, on a property
    // that is not translated, on an id that is not a number and on a missing property.
    for (const char *Missing : {"Columns[3](9).Hint", "Columns[9](-1).Hint", "Columns[3](-1).Width",
                                "Columns[x](-1).Title.Caption", "Columns[2](4)"}) {
        Apply(Grid, QString::fromUtf8(Missing));
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(Grid->Column(i)->Hint().contains(QString::fromUtf8(Missing))) << Missing;
    }
    EXPECT_EQ(Grid->Column(2)->Title()->Caption(), QStringLiteral("Sloupec 2"));
    // A column whose unique id is -1 is what "(-1)" finds first.
    Grid->Column(0)->SetUniqueID(-1);
    // The same path form as at the start now ends at the first column and not at the one with
    // collection id 3.
    Apply(Grid, QStringLiteral("Columns[3](-1).Hint"));
    EXPECT_EQ(Grid->Column(0)->Hint(), QStringLiteral("EN Columns[3](-1).Hint"));
}

// The first bracket takes a name or a position counted from 0, and a further bracket goes one
// level down by name. "Items[2][mnuX]" is thus the item mnuX under the third item.
TEST_F(LngPaths, MenuPathsWalkSubItemsByNameOrPosition)
{
    auto *Menu = new TZpPopupMenu(Form.get());
    Menu->SetName(QStringLiteral("Menu"));
    TMenuItem *Root = Menu->Items();
    MenuItem(Root, Form.get(), QStringLiteral("mnuA"), QStringLiteral("A"));
    // This item and the next have no name, so only their positions 1 and 2 lead to them.
    MenuItem(Root, Form.get(), QString(), QStringLiteral("B"));
    TMenuItem *Third = MenuItem(Root, Form.get(), QString(), QStringLiteral("Třetí"), QStringLiteral("Nápověda"));
    TMenuItem *X = MenuItem(Third, Form.get(), QStringLiteral("mnuX"), QStringLiteral("Iks"));

    Apply(Menu, QStringLiteral("Items[2].Caption"));
    EXPECT_EQ(Third->Caption(), QStringLiteral("EN Items[2].Caption")) << "the third sub-item by position";
    Apply(Menu, QStringLiteral("Items[2].Hint"));
    EXPECT_EQ(Third->Hint(), QStringLiteral("EN Items[2].Hint"));
    Apply(Menu, QStringLiteral("Items[2][mnuX].Caption"));
    EXPECT_EQ(X->Caption(), QStringLiteral("EN Items[2][mnuX].Caption"));
    Apply(Menu, QStringLiteral("Items[mnuA].Caption"));
    EXPECT_EQ(Root->Items(0)->Caption(), QStringLiteral("EN Items[mnuA].Caption"));

    // "Items[2][0]" fails although the third item has a sub-item: below the first level a position
    // is not accepted. "Items[1].Text" finds its item but names a property that menus do not offer
    // to the table.
    for (const char *Missing : {"Items[mnuNic].Caption", "Items[7].Caption", "Items[2][mnuY].Caption",
                                "Items[2][0].Caption", "Items[1].Text", "Items[1]", "Items[-1].Caption"})
        EXPECT_TRUE(Apply(Menu, QString::fromUtf8(Missing)).isEmpty()) << Missing;
    EXPECT_EQ(Root->Items(1)->Caption(), QStringLiteral("B"));

    // In Czech after Czech a changed item caption becomes the sentence's source at once.
    Lng.SetJazyk(QStringLiteral("cs"));
    Lng.SetPosledniPouzityJazyk(QStringLiteral("cs"));
    X->SetCaption(QStringLiteral("Nový"));
    // The sentence says "Iks" and the item shows "Nový". As the last language was Czech too, that
    // is a change made by the program, so it is returned, stored as the new source and left on the
    // item.
    EXPECT_EQ(Apply(Menu, QStringLiteral("Items[2][mnuX].Caption"), QStringLiteral("Iks")), QStringLiteral("Nový"));
    EXPECT_EQ(Sentence->TxtOriginal, QStringLiteral("Nový"));
    EXPECT_EQ(X->Caption(), QStringLiteral("Nový"));
}

TEST_F(LngPaths, StringListTreeAndTabPaths)
{
    auto *Combo = new TZpComboBox(Form.get());
    Combo->SetName(QStringLiteral("Combo"));
    for (const char *S : {"jedna", "dvě", "tři"})
        Combo->Items()->Add(QString::fromUtf8(S));
    Apply(Combo, QStringLiteral("Items.Strings[1]"));
    EXPECT_EQ(Combo->Items()->Strings(1), QStringLiteral("EN Items.Strings[1]"));
    // Lines count from 0, so 3 is one past the end of three lines. It is passed over and no line
    // is added for it.
    EXPECT_TRUE(Apply(Combo, QStringLiteral("Items.Strings[3]")).isEmpty());
    EXPECT_EQ(Combo->Items()->Count(), 3);

    auto *Tree = new TZpTreeView(Form.get());
    Tree->SetName(QStringLiteral("Tree"));
    Tree->SetParent(Form.get());
    TZpTreeNode *A = Tree->Items()->Add(nullptr, QStringLiteral("A"));
    Tree->Items()->AddChild(A, QStringLiteral("A1"));
    TZpTreeNode *A2 = Tree->Items()->AddChild(A, QStringLiteral("A2"));
    TZpTreeNode *B = Tree->Items()->Add(nullptr, QStringLiteral("B"));
    TZpTreeNode *B1 = Tree->Items()->AddChild(B, QStringLiteral("B1"));
    // Pre-order: A, A1, A2, B, B1.
    Apply(Tree, QStringLiteral("Items[4].Text"));
    EXPECT_EQ(B1->Text(), QStringLiteral("EN Items[4].Text"));
    Apply(Tree, QStringLiteral("Items[2].Text"));
    EXPECT_EQ(A2->Text(), QStringLiteral("EN Items[2].Text"));
    for (const char *Missing : {"Items[5].Text", "Items[1].Caption", "Items[-3].Text"})
        EXPECT_TRUE(Apply(Tree, QString::fromUtf8(Missing)).isEmpty()) << Missing;
    EXPECT_EQ(B->Text(), QStringLiteral("B"));

    auto *Strip = new TZpCoolTabs(Form.get());
    Strip->SetName(QStringLiteral("Strip"));
    Strip->SetParent(Form.get());
    // Collection ids 0..2 and tab ids "Tab0".."Tab2"; the last gets the id "Tab1" too, later.
    for (const char *Caption : {"První", "Druhá", "Třetí"})
        Strip->Tabs()->Add(QString::fromUtf8(Caption));
    // The third tab now has the id "osobni", so a path with collection id 0 and this tab id points
    // at two different tabs.
    Strip->Tabs()->Items(2)->SetTabID(QStringLiteral("osobni"));
    Apply(Strip, QStringLiteral("Tabs[1](Tab1).Caption"));
    EXPECT_EQ(Strip->Tabs()->Items(1)->Caption(), QStringLiteral("EN Tabs[1](Tab1).Caption"));
    Apply(Strip, QStringLiteral("Tabs[0](osobni).Caption"));
    EXPECT_EQ(Strip->Tabs()->Items(2)->Caption(), QStringLiteral("EN Tabs[0](osobni).Caption")) << "the tab id wins";
    Apply(Strip, QStringLiteral("Tabs[0].Caption"));
    EXPECT_EQ(Strip->Tabs()->Items(0)->Caption(), QStringLiteral("EN Tabs[0].Caption")) << "no tab id: the collection id";
    // The tab id is a Variant and is compared as text, so the number 7 matches "(7)". There is no
    // tab with collection id 9, so only the tab id can have found it.
    Strip->Tabs()->Items(0)->SetTabID(Variant(7));
    Apply(Strip, QStringLiteral("Tabs[9](7).Caption"));
    EXPECT_EQ(Strip->Tabs()->Items(0)->Caption(), QStringLiteral("EN Tabs[9](7).Caption")) << "a number as text";
    // A given tab id that is not found does not fall back to the collection id, so "Tabs[1](Tab9)"
    // leaves the second tab alone.
    for (const char *Missing : {"Tabs[1](Tab9).Caption", "Tabs[1](Tab1).Hint"})
        EXPECT_TRUE(Apply(Strip, QString::fromUtf8(Missing)).isEmpty()) << Missing;
}

TEST(LngConstants, NamedAndUnnamedConstants)
{
    TLng Lng;
    // A lambda because the table is filled twice: the switch to English below empties it. The two
    // rows for "cPozdrav" differ only in their translation, which shows which of them is used.
    auto Fill = [&] {
        Lng.Add(Konst(QStringLiteral("cPozdrav"), QStringLiteral("Ahoj"), QStringLiteral("Hello")));
        Lng.Add(Konst(QStringLiteral("cBez"), QStringLiteral("Bez překladu"), QString()));
        Lng.Add(Konst(QString(), QStringLiteral("Chyba!"), QStringLiteral("Error!")));
        Lng.Add(Veta(QStringLiteral("Form"), QStringLiteral("Lbl"), QStringLiteral("Caption"), QStringLiteral("Popis"),
                     QStringLiteral("Label")));
        Lng.Add(Konst(QStringLiteral("cPozdrav"), QStringLiteral("Ahoj"), QStringLiteral("Second")));
    };
    Fill();
    // In Czech the given text comes back, though a translation is there.
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("cPozdrav"), QStringLiteral("Ahoj")), QStringLiteral("Ahoj"))
        << "Czech outside scan mode";
    EXPECT_EQ(Lng.PrelozKonstantu(QStringLiteral("Chyba!")), QStringLiteral("Chyba!"));

    Lng.SetJazyk(QStringLiteral("en"));
    Fill();
    struct TCase
    {
        const char *Name, *Text, *Result;
    };
    // With a name, the text must agree with the row as well, unless it is empty: "cPozdrav" with
    // "Nazdar" returns "Nazdar". Of two equal rows the first wins, so the answer is "Hello" and
    // not "Second". With an empty name the search goes by text and finds named constants too.
    // "Lbl" belongs to a component and is no constant, so its text comes back.
    const TCase Named[] = {
        {"cPozdrav", "Ahoj", "Hello"},      {"cPozdrav", "", "Hello"},
        {"cPozdrav", "Nazdar", "Nazdar"},   {"cBez", "Bez překladu", "Bez překladu"},
        {"cNeni", "Neznámý", "Neznámý"},    {"", "Chyba!", "Error!"},
        {"Lbl", "Popis", "Popis"},          {"", "Ahoj", "Hello"},
    };
    for (const TCase &C : Named)
        EXPECT_EQ(Lng.PrelozKonstantu(QString::fromUtf8(C.Name), QString::fromUtf8(C.Text)), QString::fromUtf8(C.Result))
            << C.Name << " / " << C.Text;
    // The search by text alone. Whatever has no translation comes back unchanged, blanks and the
    // empty string included.
    const std::pair<const char *, const char *> Unnamed[] = {
        {"Chyba!", "Error!"}, {"Ahoj", "Hello"}, {"Bez překladu", "Bez překladu"}, {"Popis", "Popis"},
        {"   ", "   "},      {"", ""},          {"Neznámý", "Neznámý"},
    };
    for (const auto &[Text, Result] : Unnamed)
        EXPECT_EQ(Lng.PrelozKonstantu(QString::fromUtf8(Text)), QString::fromUtf8(Result)) << Text;
}

TEST(LngConstants, NamedTranslationsGoToThePackageTexts)
{
    TLng Lng;
    Lng.SetJazyk(QStringLiteral("en"));
    Lng.Add(Konst(QStringLiteral("Ano"), QStringLiteral("Ano"), QStringLiteral("Yes")));
    Lng.Add(Konst(QStringLiteral("Ne"), QStringLiteral("Ne"), QString()));
    Lng.Add(Konst(QString(), QStringLiteral("Chyba!"), QStringLiteral("Error!")));
    Lng.Add(Konst(QStringLiteral("Ano"), QStringLiteral("Ano"), QStringLiteral("Yeah")));
    // A null list is accepted and does nothing.
    Lng.PrelozeneKonstanty(nullptr);
    TStringList Lines;
    Lines.Add(QStringLiteral("stará řádka"));
    // The list is emptied first, so the old line is gone. Only named constants are written, in
    // table order and with duplicates kept, which makes three lines out of four rows.
    Lng.PrelozeneKonstanty(&Lines);
    ASSERT_EQ(Lines.Count(), 3);
    EXPECT_EQ(Lines.Strings(0), QStringLiteral("Ano¦Yes"));
    EXPECT_EQ(Lines.Strings(1), QStringLiteral("Ne¦")) << "a named constant without a translation";
    EXPECT_EQ(Lines.Strings(2), QStringLiteral("Ano¦Yeah"));
    EXPECT_EQ(Lines.NameValueSeparator(), QChar(0x00A6));
    // Of the two lines for "Ano" the first one counts, so the text is "Yes" and not "Yeah".
    SetLngStrings(&Lines);
    EXPECT_EQ(sTxtDlgAno, QStringLiteral("Yes"));
    EXPECT_EQ(sTxtDlgNe, QStringLiteral("Ne")) << "an empty translation keeps the package's text";
    // The package's texts are global, so they are put back to Czech here; otherwise later tests in
    // the same process would see the English ones.
    IniTxt();
    EXPECT_EQ(sTxtDlgAno, QStringLiteral("Ano"));
    Lng.HromadneVlozeniKonstant(nullptr);
    Lng.HromadneVlozeniKonstant(&Lines);
    EXPECT_EQ(Lng.Count(), 4) << "outside scan mode the lines register nothing";
}

} // namespace
} // namespace lngtest
