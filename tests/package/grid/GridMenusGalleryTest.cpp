// The grid's menus and filter row as a person sees them, at 96 and 144 DPI, written to
// <build>/grid_menus.png: the title, indicator, footer, data and column-visibility menus, the
// filter combo with its history list, an invalid filter cell underlined in red, and a marked block.
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/editors/EditorsTestSupport.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolFilterCombo.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace GridMenusGalleryHelpers {

// Renders a filled grid and its popup menus into one picture per DPI: grid states in the top row,
// menus below. The constructor fills an in-memory dataset of six rows, links it to the grid on a
// shown form and sizes the columns. Render then takes the grid through its states in a fixed
// order, since each step works on what the earlier ones left. Menu turns the popup that the latest
// UpdatePopUpmenu call prepared into an image. The test does this at 96 and 144 DPI and hands both
// pictures to the gallery writer.
class TMenusGallery
{
public:
    // FDPI is declared before FForm, so it already holds its value when S() scales the form's size
    // in the initializer list.
    explicit TMenusGallery(int DPI) : FDPI(DPI), FForm(BaseTest::ShownForm(S(700), S(330), DPI))
    {
        EditorsTest::LoadGalleryIcons(DPI);
        DS = MakeMemDS({{"Name", ftString, 40}, {"Field", ftString, 40}, {"Year", ftInteger}, {"Avg", ftFloat}});
        const char *Rows[][2] = {{"Nováková Jana", "Informatika"}, {"Dvořák Petr", "Matematika"},
            {"Černá Marie", "Fyzika"}, {"Šťastný Ondřej", "Informatika"}, {"Král Jiří", "Historie"},
            {"Beneš Karel", "Geografie"}};
        int i = 0;
        for (const auto &R : Rows) {
            DS->Append();
            DS->Fields()->Fields(0)->SetAsString(QString::fromUtf8(R[0]));
            DS->Fields()->Fields(1)->SetAsString(QString::fromUtf8(R[1]));
            // Years run 1, 2, 3, 1, 2, 3 and averages 1.2, 1.5 and so on to 2.7. The increment
            // sits in the last use of i, so both values of a row come from the same index.
            DS->Fields()->Fields(2)->SetAsInteger(1 + i % 3);
            DS->Fields()->Fields(3)->SetAsFloat(1.2 + 0.3 * i++);
            DS->Post();
        }
        DS->First();
        Src.SetDataSet(DS.get());
        Grid = new TCoolDBGrid(FForm.get());
        Grid->SetParent(FForm.get());
        // Made in code, not loaded: scaled to the form's DPI as loading would scale it.
        Grid->ScaleForPPI(FDPI);
        Grid->SetBounds(S(10), S(10), S(560), S(230));
        Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
        Grid->SetDataSource(&Src);
        const char *Titles[] = {"Příjmení a jméno", "Obor", "Ročník", "Průměr"};
        const int Widths[] = {160, 130, 70, 80};
        // No column is added by hand; the four used here come with the data source, so this loop
        // has to follow it. Titles and widths go by field order.
        for (int c = 0; c < 4; ++c) {
            Grid->Columns()->GetColumn(c)->Title()->SetFCaption(QString::fromUtf8(Titles[c]));
            Grid->Columns()->GetColumn(c)->SetWidth(S(Widths[c]));
        }
        Grid->SetFilterVisible(true);
        Grid->RecalculateFVisibleRect();
    }
    ~TMenusGallery()
    {
        // The grid goes first, by hand: members are destroyed in reverse order, so Src and DS
        // would otherwise be gone before the form that parents the grid.
        Grid->FilterBox_Hide(false);
        delete Grid;
    }
    // Scales a length given for 96 DPI: S(10) stays 10 there and becomes 15 at 144.
    int S(int V) const { return MulDiv(V, FDPI, 96); }

    QImage Menu()
    {
        Grid->PopUp()->RefreshMenu();
        std::unique_ptr<QMenu> W = Grid->PopUp()->CreateMenuWindow();
        // Nothing here shows the window, so it gets its preferred size by hand before it is
        // grabbed.
        W->resize(W->sizeHint());
        return W->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QImage Render()
    {
        // A filter history on the name column: two applied filters.
        TColumnFilter *F = Grid->Columns()->GetColumn(0)->Filter();
        for (const char *Text : {"Nov", "Dvo"}) {
            F->SetFilterText(QString::fromUtf8(Text));
            F->SetFilterType(cft_starting);
            Grid->Columns()->SetFiltersChanged(false);
        }
        // A marked block over two columns and three rows, two rows multi-selected.
        DS->SetRecNoValue(5);
        // Selecting acts on the current record, so each call needs the record move before it.
        Grid->BookMarks()->SetCurrentRowSelected(true);
        DS->SetRecNoValue(6);
        Grid->BookMarks()->SetCurrentRowSelected(true);
        Grid->Select_SetSelColsRangeCheck(0, 3, true);
        DS->SetRecNoValue(1);
        // Rows 2 to 4, then columns 1 to 2.
        Grid->Selection() = TSelection{2, 4, 1, 2};
        // The year column's filter holds text it cannot read: its cell is underlined in red.
        Grid->Columns()->GetColumn(2)->Filter()->SetFilterText(QStringLiteral("x2"));
        Grid->Columns()->GetColumn(2)->Filter()->SetFilterType(cft_equal);
        Grid->Filter_Show(2);
        QApplication::processEvents();
        const QImage Block = BaseTest::Grab(Grid);

        Grid->FilterBox_Init(Grid->Columns()->GetColumn(0), true);
        QApplication::processEvents();
        QImage Combo = BaseTest::Grab(Grid);
        std::vector<QImage> Row1{Block, Combo};
        // The drop-down panel is a control of its own and does not appear in the grid's grab.
        // Without an editor or a panel the top row has just two pictures.
        if (Grid->FilterEdit() && Grid->FilterEdit()->DropDownPanel())
            Row1.push_back(BaseTest::Grab(static_cast<TControl *>(Grid->FilterEdit()->DropDownPanel())));
        Grid->FilterBox_Hide(false);

        Grid->UpdatePopUpmenu_Title(1, 1);
        QImage Title = Menu();
        Grid->UpdatePopUpmenu_Indicator();
        QImage Indicator = Menu();
        // Set before the footer menu is prepared, so that the menu meets a column that already has
        // a summary.
        Grid->Columns()->GetColumn(3)->SetFooterSummaryType(cstAvg);
        Grid->UpdatePopUpmenu_Footer(3, false);
        QImage Footer = Menu();
        Grid->UpdatePopUpmenu_Data(true);
        QImage Data = Menu();
        // Sorting and hiding come last: the grid pictures are taken by now, and the footer menu
        // still needed column 3 visible.
        Grid->Columns()->GetColumn(1)->SetSortType(csrtAsc);
        Grid->Columns()->GetColumn(3)->SetVisible(false);
        Grid->UpdatePopUpmenu_Visible(TPoint(0, 0));
        QImage Visible = Menu();
        return BaseTest::Stacked(BaseTest::SideBySide(Row1), BaseTest::SideBySide({Title, Indicator, Footer, Data, Visible}));
    }

private:
    int FDPI;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    TCoolDBGrid *Grid = nullptr;
};

TEST(GridMenusGallery, WritesTheGallery)
{
    VisualTest::PinFontAndFreshCore();
    QImage A, B;
    {
        // The inner block destroys the 96 DPI form and grid before the 144 DPI ones are made.
        TMenusGallery G(96);
        A = G.Render();
    }
    {
        TMenusGallery G(144);
        B = G.Render();
    }
    EXPECT_FALSE(A.isNull());
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("grid_menus.png")));
}

} // namespace GridMenusGalleryHelpers
