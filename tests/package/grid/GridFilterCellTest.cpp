// The filter cell and the combo's list items as a column filter draws them (read back by pixel
// on numbered placeholder icons), the identifiers that drawing refuses, and the filter-type menu:
// its items, their states from the filter and what a click reports.
#include "CoolDBGridDouble.h"
#include "GridFilterTestUtil.h"

#include "fixtures/ErrorText.h"
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/foundation/ZpLng.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStripGenerator.h"
#include "platform/Menus.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr QRgb cSilver = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb cWhite = qRgb(0xFF, 0xFF, 0xFF);

class GridFilterCell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Col = AddFilterColumn(Grid.Columns(), fdk_string, cdtStandart, "S");
        GetZpCore()->GetDPIInfo(Col)->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(16));
    }

    // The cell of 120 × 20 (DrawBox) or a list item drawn on white.
    QImage Draw(TColumnFilter *F, bool DrawBox, bool Hili = false, int c = -1, const QString &Text = QString(),
        int ID = 0)
    {
        QImage Img(120, 20, QImage::Format_ARGB32_Premultiplied);
        Img.fill(Qt::white);
        TCanvas C;
        C.BindDevice(&Img);
        F->DrawCondition(false, DrawBox, true, c, &C, TRect(0, 0, 120, 20), Hili, clWhite, Text, ID);
        C.Flush();
        return Img;
    }
    // Pixels right of the icon area that are not white (the text).
    static int Ink(const QImage &Img, int Right = 100)
    {
        int N = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 17; x < Right; ++x)
                N += Img.pixel(x, y) != cWhite;
        return N;
    }

    GridTest::TCoolDBGridDouble Grid;
    TCoolColumn *Col = nullptr;
};

TEST_F(GridFilterCell, EdgesIconAreaAndTypeIcons)
{
    TColumnFilter *F = Col->Filter();
    TCoolColumn *Num = AddFilterColumn(Grid.Columns(), fdk_integer, cdtStandart, "N");
    GetZpCore()->GetDPIInfo(Num)->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(16));
    struct
    {
        TColumnFilter *Filter;
        TFilterType Type;
        const char *Text;
        int Icon;
        bool Ink;
    } const Cases[] = {
        {F, cft_none, "", 463, false},
        {F, cft_equal, "a", 452, true},
        {F, cft_contain, "abc", 456, true},
        {F, cft_notending, "x", 459, true},
        {Num->Filter(), cft_greater, "5", 474, true},
        {Num->Filter(), cft_lessEqual, "5", 477, true},
    };
    for (const auto &Case : Cases) {
        SetFilterCondition(Case.Filter, Case.Type, QString::fromUtf8(Case.Text));
        if (Case.Type == cft_none)
            Case.Filter->SetFilterType(cft_none);
        const QImage Img = Draw(Case.Filter, true);
        SCOPED_TRACE(Case.Icon);
        // Right and bottom edges in silver, the icon area in $F9F9F9 around the type's icon.
        EXPECT_EQ(Img.pixel(119, 3), cSilver);
        EXPECT_EQ(Img.pixel(50, 19), cSilver);
        EXPECT_EQ(Img.pixel(0, 19), cSilver);
        EXPECT_EQ(Img.pixel(15, 10), qRgb(0xF9, 0xF9, 0xF9));
        EXPECT_EQ(Img.pixel(16, 10), cWhite);
        EXPECT_EQ(Img.pixel(5, 8), PlaceholderColor(Case.Icon));
        EXPECT_EQ(Ink(Img) > 0, Case.Ink);
    }

    // An invisible filter: $F4F4F4 with the edges, no icon, no text.
    SetFilterCondition(F, cft_contain, QStringLiteral("abc"));
    F->SetOptions(F->Options() | TFilterOptions{cfo_Invisible});
    const QImage Off = Draw(F, true);
    EXPECT_EQ(Off.pixel(5, 8), qRgb(0xF4, 0xF4, 0xF4));
    EXPECT_EQ(Off.pixel(60, 8), qRgb(0xF4, 0xF4, 0xF4));
    EXPECT_EQ(Off.pixel(119, 3), cSilver);
    EXPECT_EQ(Off.pixel(50, 19), cSilver);
    // A condition row of the same filter is drawn all the same.
    EXPECT_EQ(Draw(F, true, false, 0).pixel(5, 8), PlaceholderColor(456));
}

TEST_F(GridFilterCell, ListItemsAndUndefinedCatalogValues)
{
    TCoolColumn *Cat = AddFilterColumn(Grid.Columns(), fdk_string, cdtCatalog, "K");
    GetZpCore()->GetDPIInfo(Cat)->GetCoreZpImageList(ilt16, true)->LoadFromImage(MakePlaceholderStrip(16));
    Cat->Catalog()->FastAdd(QStringLiteral("A"), QStringLiteral("a"), -1);
    Cat->Catalog()->FastAdd(QStringLiteral("B"), QStringLiteral("b"), -1);
    Cat->Catalog()->FastAdd(QStringLiteral("(nevím)"), QStringLiteral("(undef)"), -1);
    TColumnFilter *F = Cat->Filter();

    // List items: no icon-area fill; -1 with the equal and -2 with the unequal icon, "(undef)".
    for (const auto &[ID, Icon] : {std::pair{cFilterIndexUndefItem, 452}, std::pair{cFilterIndexDefItem, 453}}) {
        const QImage Img = Draw(F, false, false, -1, QStringLiteral("ignored"), ID);
        EXPECT_EQ(Img.pixel(5, 8), PlaceholderColor(Icon));
        EXPECT_EQ(Img.pixel(15, 10), cWhite);
        EXPECT_EQ(Img.pixel(119, 3), cWhite); // no edges
        EXPECT_GT(Ink(Img), 0);
    }
    // The off item shows only its icon; a catalog item its text with the equal icon.
    EXPECT_EQ(Ink(Draw(F, false, false, -1, QStringLiteral("x"), cFilterIndexNoneFilter)), 0);
    const QImage Item = Draw(F, false, false, -1, QStringLiteral("A"), -20);
    EXPECT_EQ(Item.pixel(5, 8), PlaceholderColor(452));
    EXPECT_GT(Ink(Item), 0);

    // -2 on A, B and the undefined item: any of A and B, shown in the cell as "(undef)" unequal.
    F->SetComboItemID(cFilterIndexDefItem);
    EXPECT_EQ(F->GetFilterType(), cft_custom);
    EXPECT_EQ(F->GetFilterConjuction(), ccOr);
    ASSERT_EQ(F->DataActual()->ConditionsCount(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(F->GetConditionType(c), cft_equal);
        EXPECT_EQ(F->GetConditionIndex(c), c);
    }
    const QImage Cell = Draw(F, true);
    EXPECT_EQ(Cell.pixel(5, 8), PlaceholderColor(453));
    EXPECT_EQ(Cell.pixel(15, 10), qRgb(0xF9, 0xF9, 0xF9));
    EXPECT_GT(Ink(Cell), 0);

    // -7 on a text column: one equal condition with an empty text, the equal icon and no text.
    Col->Filter()->SetComboItemID(cFilterIndexCheckBoxEQNULL);
    ASSERT_EQ(Col->Filter()->DataActual()->ConditionsCount(), 1);
    EXPECT_EQ(Col->Filter()->GetFilterType(), cft_equal);
    EXPECT_EQ(Col->Filter()->GetFilterText(), QString());
    const QImage Empty = Draw(Col->Filter(), true);
    EXPECT_EQ(Empty.pixel(5, 8), PlaceholderColor(452));
    EXPECT_EQ(Ink(Empty), 0);

    // History entries as list items: their type's icon and name.
    SetFilterCondition(Col->Filter(), cft_starting, QStringLiteral("ab"));
    Col->Filter()->SetChanged(false);
    const QImage History = Draw(Col->Filter(), false, false, -1, QString(), 1);
    EXPECT_EQ(History.pixel(5, 8), PlaceholderColor(454));
    EXPECT_GT(Ink(History), 0);

    // The unused identifiers are an internal error.
    for (int ID : {-10, -15, -19})
        EXPECT_EQ(ErrorText([&] { Draw(F, false, false, -1, QString(), ID); }),
            QStringLiteral("Internal error 201110071008 !"));
}

TEST_F(GridFilterCell, DropDownOnlyOnTheHotCellOfAFilterWithHistory)
{
    TColumnFilter *F = Col->Filter();
    SetFilterCondition(F, cft_contain, QStringLiteral("abc"));
    // The button's rectangle starts at x 105; its left column shows the $E8E8E8 face.
    EXPECT_EQ(Draw(F, true, true).pixel(105, 10), cWhite);
    F->SetChanged(false);
    EXPECT_EQ(Draw(F, true, false).pixel(105, 10), cWhite);
    const QImage Hot = Draw(F, true, true);
    EXPECT_EQ(Hot.pixel(105, 10), qRgb(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(Hot.pixel(110, 10), PlaceholderColor(359));
    // Not in a list item.
    EXPECT_EQ(Draw(F, false, true, -1, QString(), 1).pixel(105, 10), cWhite);
}

// ---------------------------------------------------------------------------------------------
// The type menu

class GridFilterMenu : public GridFilterCell
{
protected:
    void SetUp() override
    {
        GridFilterCell::SetUp();
        DS = MakeMemDS({{"S", ftString, 20}, {"N", ftInteger}});
        AddRow(DS.get(), {QStringLiteral("x"), 1});
        Src.SetDataSet(DS.get());
        Grid.DataSource = &Src;
        // Bound now: a new binding gives the column a new filter object.
        ASSERT_NE(Col->Field(), nullptr);
    }
    void TearDown() override { Grid.DataSource = nullptr; }

    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
};

struct TMenuCall
{
    TCoolGridFilterPopupMenuSelectEventProcType Type;
    int FilterIdx;
    TFilterType NewType;
};

TEST_F(GridFilterMenu, TwentyItemsWithTagsIconsAndTexts)
{
    TCoolGridFilterPopupMenu Menu(Col, -1, nullptr);
    EXPECT_EQ(Menu.Owner(), &Grid);
    ASSERT_EQ(Menu.Items()->Count(), 20);
    for (int i = 0; i < 14; ++i) {
        TMenuItem *Item = Menu.Items()->Items(i);
        EXPECT_EQ(Item->Name(), QStringLiteral("mfi_rlc%1").arg(i));
        EXPECT_EQ(Item->Tag(), i);
        EXPECT_EQ(Item->ImageIndex(), FilterType2ImageIndex(TFilterType(i)));
        EXPECT_EQ(Item->Checked(), i == 0);
    }
    EXPECT_TRUE(Menu.Items()->Items(14)->IsLine());
    const int Icons[] = {461, 462, 466, -1, -1};
    for (int k = 0; k < 5; ++k) {
        TMenuItem *Item = Menu.Items()->Items(15 + k);
        EXPECT_EQ(Item->Name(), QStringLiteral("mc_rlcax%1").arg(k));
        EXPECT_EQ(Item->Tag(), 100 + k);
        EXPECT_EQ(Item->ImageIndex(), Icons[k]);
    }
    EXPECT_EQ(FilterTypeEx2ImageIndex(13), -1);
    EXPECT_EQ(TCoolGridFilterPopupMenu::GetFilterICOHeight(), 15);

    // Update takes the current package texts.
    const QString Saved = sTxtGridFilterDateTime;
    sTxtGridFilterDateTime = QStringLiteral("Date and time");
    Menu.Update();
    EXPECT_EQ(Menu.Items()->Items(19)->Caption(), QStringLiteral("Date and time"));
    sTxtGridFilterDateTime = Saved;
    Menu.Update();
    EXPECT_EQ(Menu.Items()->Items(19)->Caption(), QStringLiteral("Datum a čas"));
    EXPECT_EQ(Menu.Items()->Items(15)->Caption(), QStringLiteral("rozlišovat vel. písmen"));
}

TEST_F(GridFilterMenu, ItemStatesFollowTheFilter)
{
    TColumnFilter *F = Col->Filter();
    SetFilterCondition(F, cft_contain, QStringLiteral("abc"), {coCaseSensitive, coIgnoreCZChars});
    TCoolGridFilterPopupMenu Menu(Col, -1, nullptr);
    Menu.Update();
    auto Item = [&](int i) { return Menu.Items()->Items(i); };
    // Text types are offered, the comparisons of numbers not; the current type is checked.
    EXPECT_TRUE(Item(cft_contain)->Checked());
    EXPECT_FALSE(Item(cft_none)->Checked());
    EXPECT_TRUE(Item(cft_starting)->Visible());
    EXPECT_TRUE(Item(cft_custom)->Visible());
    EXPECT_TRUE(Item(15)->Checked());
    EXPECT_TRUE(Item(15)->Visible());
    EXPECT_TRUE(Item(16)->Visible());
    for (int i : {17, 18, 19})
        EXPECT_FALSE(Item(i)->Visible());
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(i == 14 || Item(i)->Enabled()) << i;

    // Without the dataset field only the off item is enabled.
    Grid.DataSource = nullptr;
    Menu.Update();
    EXPECT_TRUE(Item(cft_none)->Enabled());
    EXPECT_FALSE(Item(cft_contain)->Enabled());
    EXPECT_FALSE(Item(15)->Enabled());
    Grid.DataSource = &Src;
    ASSERT_NE(Col->Field(), nullptr);
    F = Col->Filter();
    SetFilterCondition(F, cft_contain, QStringLiteral("abc"), {coCaseSensitive, coIgnoreCZChars});

    // Read-only: none of the fourteen types and neither option.
    F->SetOptions(F->Options() | TFilterOptions{cfo_ReadOnly});
    Menu.Update();
    for (int i = 0; i < 14; ++i)
        EXPECT_FALSE(Item(i)->Visible()) << i;
    EXPECT_FALSE(Item(15)->Visible());
    EXPECT_FALSE(Item(16)->Visible());
    F->SetOptions(F->Options() - TFilterOptions{cfo_ReadOnly, cfo_ShowCaseSensitive});
    Menu.Update();
    EXPECT_FALSE(Item(15)->Visible());
    EXPECT_TRUE(Item(16)->Visible());

    // All conditions of the dialog: neither off nor custom, no option, nothing checked.
    TCoolGridFilterPopupMenu All(Col, -2, nullptr);
    All.Update();
    EXPECT_FALSE(All.Items()->Items(cft_none)->Visible());
    EXPECT_FALSE(All.Items()->Items(cft_custom)->Visible());
    EXPECT_TRUE(All.Items()->Items(cft_contain)->Visible());
    EXPECT_FALSE(All.Items()->Items(cft_contain)->Checked());
    EXPECT_FALSE(All.Items()->Items(16)->Visible());

    TCoolGridFilterPopupMenu Wrong(Col, -3, nullptr);
    EXPECT_EQ(ErrorText([&] { Wrong.Update(); }), QStringLiteral("Internal error 201110121245 !"));
    TMenuItem Stray(nullptr);
    Stray.SetTag(105);
    EXPECT_EQ(ErrorText([&] { F->UpdateMenuItemStatusFor(&Stray, -1); }), QStringLiteral("Internal error 201110121351 !"));
    Stray.SetTag(105);
    EXPECT_EQ(ErrorText([&] { F->UpdateMenuItemStatusFor(&Stray, 0); }),
        QStringLiteral("Internal error 201110121352 (105) !"));
}

TEST_F(GridFilterMenu, ClicksReportCodeAndConditionIndex)
{
    TColumnFilter *F = Col->Filter();
    F->SetFilterType(cft_custom);
    F->SetConditionText(0, QStringLiteral("a"));
    F->AddCondition();
    F->SetConditionText(2, QStringLiteral("c"));
    std::vector<TMenuCall> Calls;
    TCoolGridFilterPopupMenu Row(Col, 2, [&](TCoolGridFilterPopupMenu *Sender, auto Type, int32_t Idx, TFilterType t) {
        EXPECT_EQ(Sender->ConditionIndex(), 2);
        Calls.push_back({Type, Idx, t});
    });
    Row.Update();
    // Condition 2's menu: its type checked, custom not offered, the index in the tags' high part.
    EXPECT_TRUE(Row.Items()->Items(F->GetConditionType(2))->Checked());
    EXPECT_FALSE(Row.Items()->Items(cft_custom)->Visible());
    EXPECT_EQ(Row.Items()->Items(16)->Tag(), 101 + 2 * 65536);
    Row.Items()->Items(16)->Click();
    Row.Items()->Items(15)->Click();
    Row.Items()->Items(cft_ending)->Click();
    Row.EventProcClick(Row.Items()->Items(19));
    Row.EventProcClick(&Row); // not an item
    ASSERT_EQ(Calls.size(), 4u);
    EXPECT_EQ(Calls[0].Type, cgftSwitchIgnoreCZChars);
    EXPECT_EQ(Calls[0].FilterIdx, 2);
    EXPECT_EQ(Calls[0].NewType, cft_none);
    EXPECT_EQ(Calls[1].Type, cgftSwitchCaseSensitive);
    EXPECT_EQ(Calls[2].Type, cgftSetFilterType);
    EXPECT_EQ(Calls[2].NewType, cft_ending);
    EXPECT_EQ(Calls[2].FilterIdx, 2);
    // The time commands arrive as their codes.
    EXPECT_EQ(int(Calls[3].NewType), 104);

    // The whole filter's menu reports index 0.
    std::vector<TMenuCall> Whole;
    TCoolGridFilterPopupMenu Menu(Col, -1, [&](auto *, auto Type, int32_t Idx, TFilterType t) {
        Whole.push_back({Type, Idx, t});
    });
    Menu.Update();
    Menu.Items()->Items(cft_equal)->Click();
    ASSERT_EQ(Whole.size(), 1u);
    EXPECT_EQ(Whole[0].FilterIdx, 0);
    EXPECT_EQ(Whole[0].NewType, cft_equal);
}

} // namespace
