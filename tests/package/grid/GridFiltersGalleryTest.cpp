// The gallery of the grid filters: filter cells of every kind (off, typed, with history, the hot
// cell with its drop-down, a custom filter, an invalid value, catalog and check-box values, a
// column without a filter), the filter-line combo's list, the open filter-type menu, the
// custom-filter dialog with three rows, and the settings bar regular, bold and with its hot
// button. At 96 and 144 DPI with the program's core icons, written to <build>/grid_filters.png.
#include "CoolDBGridDouble.h"
#include "GridFilterTestUtil.h"

#include "package/controls/ZpComboEdit.h"
#include "package/controls/ZpRadioButton.h"
#include "package/editors/CCombo_ComboBox.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterDlgCustomFilter.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/grid/GridSettingsManager.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Menus.h"
#include "platform/StringList.h"

#include <QImage>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace GridFiltersGalleryHelpers {

// Draws one gallery picture for one DPI. The constructor puts the font, DPI and core icons in
// place, then makes a form, a grid and the blank Image; Render runs the sections, each painting
// controls off screen and copying them into Image. Positions are written for 96 DPI and pass
// through S. The sections share the grid: the columns that Cells adds are later found again by
// their index.
class TGridFiltersGallery
{
public:
    // The font and DPI are overridden before the core is freed, so that the core GetZpCore gives
    // next starts from them. Loaded keeps only the result of loading the icons for DPI itself, not
    // that of the second load.
    explicit TGridFiltersGallery(int DPI) : FDPI(DPI)
    {
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        Loaded = VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(DPI));
        VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0));
        FForm = BaseTest::ShownForm(S(700), S(400), DPI);
        FGrid = std::make_unique<GridTest::TCoolDBGridDouble>(FForm.get());
        FGrid->SetParent(FForm.get());
        FGrid->SetBounds(0, 0, S(680), S(300));
        // At 144 DPI the sheet is 1500 × 975 pixels. A section placed beyond 1000 × 650 in 96-DPI
        // units would be cut off.
        Image = QImage(S(1000), S(650), QImage::Format_ARGB32_Premultiplied);
        Image.fill(QColor(0xF3, 0xF3, 0xF3));
    }
    // The grid goes before the form that was given to it as owner and parent. The override then
    // returns to 96 DPI and the core is freed again, so that later tests do not inherit this
    // gallery's DPI.
    ~TGridFiltersGallery()
    {
        FGrid.reset();
        FForm.reset();
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
    }

    int S(int V) const { return MulDiv(V, FDPI, 96); }
    void Render();

    QImage Image;
    bool Loaded = false;

private:
    // Appends to the grid, so a column's index is the number of columns added before it. All of
    // them carry the same field name, which therefore cannot tell them apart.
    TCoolColumn *Column(TFieldDataKind Kind, TColumnDataType Type) { return AddFilterColumn(FGrid->Columns(), Kind, Type, "F"); }
    // drawText takes the baseline, not the top, so the font's pixel size is added to make Y the
    // upper edge of the text.
    void Caption(int X, int Y, const QString &Text, bool Bold = false)
    {
        QPainter P(&Image);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(Bold ? 13 : 11));
        F.setBold(Bold);
        P.setFont(F);
        P.setPen(QColor(0x33, 0x33, 0x33));
        P.drawText(S(X), S(Y) + F.pixelSize(), Text);
    }
    // Only the position is scaled. Shot is drawn pixel for pixel, so it must already have been
    // made at the gallery's DPI.
    void Place(int X, int Y, const QImage &Shot)
    {
        QPainter P(&Image);
        P.drawImage(S(X), S(Y), Shot);
    }
    // One filter cell of 150 × 20 under its caption.
    void Cell(int X, int Y, const QString &Text, TColumnFilter *F, bool Hili = false)
    {
        Caption(X, Y, Text);
        QImage Shot(S(150), S(20), QImage::Format_ARGB32_Premultiplied);
        Shot.fill(Qt::white);
        TCanvas C;
        C.BindDevice(&Shot);
        F->DrawFilter(true, true, &C, TRect(0, 0, S(150), S(20)), Hili, clWhite, QString(), 0);
        // The canvas is flushed and let go before Place reads Shot, so the picture is complete by
        // then.
        C.Flush();
        C.Unbind();
        // The cell starts 16 units under its caption's top and is 20 high: a row at 28 ends at 64,
        // clear of the next one at 74.
        Place(X, Y + 16, Shot);
    }
    void Cells();
    void ComboList();
    void Menu();
    void Dialog();
    void SettingsBar();

    int FDPI;
    std::unique_ptr<BaseTest::TTestZpForm> FForm;
    std::unique_ptr<GridTest::TCoolDBGridDouble> FGrid;
};

// The order of the columns matters: Str gets index 1 and Custom index 2, and ComboList, Menu and
// Dialog fetch them by those numbers. A column added ahead of them would change what those
// sections show.
void TGridFiltersGallery::Cells()
{
    Caption(10, 6, QStringLiteral("Filtrační buňky"), true);
    TCoolColumn *Off = Column(fdk_string, cdtStandart);
    Cell(10, 28, QStringLiteral("vypnutý, bez historie"), Off->Filter());

    TCoolColumn *Str = Column(fdk_string, cdtStandart);
    // Two filters are set in turn, the changed mark cleared after each. The helper empties the
    // conditions every time, so the cell shows only "ová", and "Nov" is left to the history.
    SetFilterCondition(Str->Filter(), cft_starting, QStringLiteral("Nov"));
    Str->Filter()->SetChanged(false);
    SetFilterCondition(Str->Filter(), cft_contain, QStringLiteral("ová"));
    Str->Filter()->SetChanged(false);
    Cell(175, 28, QStringLiteral("obsahuje, s historií"), Str->Filter());
    Cell(340, 28, QStringLiteral("horká buňka s historií"), Str->Filter(), true);

    TCoolColumn *Custom = Column(fdk_string, cdtStandart);
    // Two conditions in one filter, joined by "or", make it a custom one. Dialog opens on this
    // same column.
    SetFilterConditions(Custom->Filter(), ccOr, {{cft_starting, QStringLiteral("A")}, {cft_ending, QStringLiteral("ek")}},
        {coIgnoreCZChars});
    Custom->Filter()->DataActual()->SetFilterName(QStringLiteral("příjmení"));
    Cell(505, 28, QStringLiteral("vlastní filtr"), Custom->Filter());

    TCoolColumn *Num = Column(fdk_integer, cdtStandart);
    SetFilterCondition(Num->Filter(), cft_greaterEqual, QStringLiteral("2024"));
    Cell(10, 74, QStringLiteral("číslo ≥ 2024"), Num->Filter());
    TCoolColumn *Bad = Column(fdk_integer, cdtStandart);
    // The helper writes the text straight into the condition, so letters can stand in the filter
    // of an integer column.
    SetFilterCondition(Bad->Filter(), cft_less, QStringLiteral("abc"));
    Cell(175, 74, QStringLiteral("neplatná hodnota"), Bad->Filter());

    TCoolColumn *Cat = Column(fdk_string, cdtCatalog);
    Cat->Catalog()->FastAdd(QStringLiteral("Praha"), QStringLiteral("P"), -1);
    Cat->Catalog()->FastAdd(QStringLiteral("Brno"), QStringLiteral("B"), -1);
    Cat->Filter()->SetComboItemID(cFilterIndexUndefItem);
    Cell(340, 74, QStringLiteral("číselník: mimo položky"), Cat->Filter());

    TCoolColumn *Check = Column(fdk_integer, cdtCheckBox);
    Check->Filter()->SetComboItemID(-6);
    Cell(505, 74, QStringLiteral("zaškrtávací: zaškrtnuto"), Check->Filter());

    TCoolColumn *None = Column(fdk_string, cdtStandart);
    // O is a local copy, so the flag is added to the options already there and takes effect only
    // when SetOptions hands the set back.
    TFilterOptions O = None->Filter()->Options();
    O.Include(cfo_Invisible);
    None->Filter()->SetOptions(O);
    Cell(670, 74, QStringLiteral("sloupec bez filtru"), None->Filter());
}

void TGridFiltersGallery::ComboList()
{
    Caption(10, 124, QStringLiteral("Seznam buňky"), true);
    TCoolColumn *Col = FGrid->Column(1);
    TStringList Items;
    Col->Filter()->UpdateComboItems(&Items);
    const int H = S(18);
    // The height follows the number of items, plus one pixel above and below for the frame. At 96
    // DPI five items would give 5 × 18 + 2 = 92.
    QImage Shot(S(150), H * Items.Count() + 2, QImage::Format_ARGB32_Premultiplied);
    Shot.fill(Qt::white);
    TCanvas C;
    C.BindDevice(&Shot);
    // The rows touch without overlapping: at 96 DPI row 0 covers 1 to 19 and row 1 covers 19 to
    // 37.
    for (int i = 0; i < Items.Count(); ++i)
        Col->Filter()->DrawCondition(i == 1, false, true, -1, &C, TRect(1, 1 + i * H, S(150) - 1, 1 + (i + 1) * H), false,
            clWhite, Items.Strings(i), ComboItemIDOf(Items.Objects(i)));
    C.Pen()->SetColor(TColor(0xA0A0A0));
    // The frame is drawn last and with a clear brush; a filled rectangle would wipe out the rows.
    C.Brush()->SetStyle(bsClear);
    C.Rectangle(TRect(0, 0, S(150), Shot.height()));
    C.Flush();
    C.Unbind();
    Place(10, 146, Shot);
}

void TGridFiltersGallery::Menu()
{
    Caption(175, 124, QStringLiteral("Nabídka typů filtru"), true);
    TCoolGridFilterPopupMenu M(FGrid->Column(1), -1, nullptr);
    M.Update();
    // As for a column bound to a dataset field (the double binds none).
    for (int i = 0; i < M.Items()->Count(); ++i)
        M.Items()->Items(i)->SetEnabled(true);
    // Runs after the items are enabled and before the window is made, so that the window shows
    // them enabled.
    M.RefreshMenu();
    std::unique_ptr<QMenu> W = M.CreateMenuWindow();
    // The menu is never popped up, so nothing else gives it its size before the grab.
    W->resize(W->sizeHint());
    // The filter type serves as the item's index in M, and MenuIndex then leads to the matching
    // action of the window. This holds as long as the menu lists its items in the order of the
    // types.
    W->setActiveAction(W->actions().at(M.Items()->Items(cft_ending)->MenuIndex()));
    Place(175, 146, W->grab().toImage());
}

void TGridFiltersGallery::Dialog()
{
    Caption(430, 124, QStringLiteral("Vlastní filtr"), true);
    TCoolColumn *Col = FGrid->Column(2);
    TDialogCustomFilter D(Col, 0, 0, QStringLiteral("Vlastní filtr pro sloupec 'Příjmení'"));
    D.PrepareFilter();
    D.Show();
    D.UpdateEdits(true);
    // The radio buttons paint over their parent's background, which a grab of the whole window
    // leaves out: they are taken one by one, as the other galleries take their controls.
    QImage Shot = D.grab().toImage();
    {
        // The inner block ends the painter before Shot is used again. mapTo puts each button where
        // it stands in the dialog.
        QPainter P(&Shot);
        for (QWidget *W : {static_cast<QWidget *>(D.OrButton()), static_cast<QWidget *>(D.AndButton())})
            P.drawImage(W->mapTo(&D, QPoint(0, 0)), W->grab().toImage());
    }
    Place(430, 146, Shot);
    // Pressed only once the picture is taken, so the dialog ends by its own cancel handler before
    // D is destroyed.
    D.CancelButton()->OnPress(D.CancelButton());
}

void TGridFiltersGallery::SettingsBar()
{
    Caption(10, 520, QStringLiteral("Lišta nastavení"), true);
    // Not deleted here: the grid is its owner.
    auto *Mgr = new TSettingsManager(FGrid.get());
    Mgr->SetParent(FGrid.get());
    Mgr->SetBounds(S(10), S(200), S(220), S(22));
    Mgr->UpdatePositions(true, false);
    Mgr->ComboBox()->SetText(QStringLiteral("moje"));
    // The name is typed in before the button's handler is called, so the settings are saved as
    // "moje" and the first picture shows the bar without changes.
    Mgr->SaveButton()->OnClick(Mgr->SaveButton());
    Caption(10, 542, QStringLiteral("uložené, beze změn"));
    Place(10, 558, BaseTest::Grab(Mgr));
    Mgr->SetSettingsChanged(true);
    Caption(250, 542, QStringLiteral("změněné (tučně), tlačítko pod myší"));
    // The message stands in for a real pointer, which a test cannot rely on. It is sent after the
    // first grab, so only the second picture has the hot button.
    Mgr->DeleteButton()->Perform(CM_MOUSEENTER, 0, 0);
    Place(250, 558, BaseTest::Grab(Mgr));
}

// Cells must come first, since the next three sections use its columns.
void TGridFiltersGallery::Render()
{
    Cells();
    ComboList();
    Menu();
    Dialog();
    SettingsBar();
}

TEST(GridFiltersGallery, WritesTheGallery)
{
    QImage Sections[2];
    int K = 0;
    for (int DPI : {96, 144}) {
        // Made inside the loop, so the 96-DPI gallery is gone before the 144-DPI one replaces the
        // core they would otherwise share. The copied picture outlives it.
        TGridFiltersGallery G(DPI);
        // A failed check does not stop the test, so the gallery is still written when the icons
        // are missing.
        EXPECT_TRUE(G.Loaded) << "the build's core icon strips";
        G.Render();
        Sections[K++] = G.Image.copy();
    }
    EXPECT_TRUE(BaseTest::WriteGallery(Sections[0], Sections[1], QStringLiteral("grid_filters.png")));
}

} // namespace GridFiltersGalleryHelpers
