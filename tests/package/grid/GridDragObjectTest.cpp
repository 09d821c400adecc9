// A column dragged by its title over real top-level windows: the drag image cut to half the
// visible data width, one title row high, with $F0F0F0 transparent; the drag starting only past
// the threshold; a refusing target taking the moving marker off the title row.
#include "CoolDBGridDouble.h"

#include "package/grid/CoolDragObject.h"
#include "package/visual/VisualTestCore.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

using GridTest::TCoolDBGridDouble;

namespace {

// Paints the left half of a title in the transparent colour and the rest grey.
class TStripedTitles : public TCoolDBGridDouble
{
public:
    using TCoolDBGridDouble::TCoolDBGridDouble;
    void DrawFixedCell(TCanvas *BCanvas, const TRect &CellRect, int colidx, bool, TBandType) override
    {
        Calls << QStringLiteral("DrawFixedCell %1").arg(colidx);
        Painted = CellRect;
        BCanvas->Brush()->SetColor(TColor(0xF0F0F0));
        BCanvas->FillRect(TRect(CellRect.Left, CellRect.Top, CellRect.Width() / 2, CellRect.Bottom));
        BCanvas->Brush()->SetColor(TColor(0x808080));
        BCanvas->FillRect(TRect(CellRect.Width() / 2, CellRect.Top, CellRect.Right, CellRect.Bottom));
    }
    TRect Painted;
};

class GridDragObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        F.SetBounds(100, 100, 640, 300);
        Grid = new TStripedTitles(&F);
        Grid->SetBounds(0, 0, 450, 250);
        Grid->SetParent(&F);
        Other = new TCustomControl(&F);
        Other->SetBounds(460, 0, 150, 250);
        Other->SetParent(&F);
        Grid->Columns()->Add()->SetWidth(300);
        Grid->Columns()->Add()->SetWidth(80);
        Grid->VisibleRectValue = TRect(10, 24, 410, 240);
        Grid->TitleRowHeightValue = 24;
        F.Show();
        QApplication::processEvents();
    }
    void TearDown() override { CancelDrag(); }
    void Move(TPoint Screen)
    {
        const QPoint G = Screen.ToQPoint();
        const QPoint L = F.mapFromGlobal(G);
        QMouseEvent E(QEvent::MouseMove, L, L, G, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&F, &E);
    }

    TForm F{nullptr};
    TStripedTitles *Grid = nullptr;
    TCustomControl *Other = nullptr;
};

TEST_F(GridDragObject, ImageIsTheTitleCutToHalfTheVisibleWidth)
{
    const struct
    {
        int Col, Width;
    } Cases[] = {{0, 200}, {1, 80}};
    for (const auto &C : Cases) {
        TGridControlDragObject Obj(Grid, 7, 9);
        Obj.FGrid = Grid;
        Obj.FColIdx = C.Col;
        TDragImageList *L = Obj.GetDragImages();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(L->Count(), 1) << C.Col;
        EXPECT_EQ(L->Width(), C.Width) << C.Col;
        EXPECT_EQ(L->Height(), 24) << C.Col;
        EXPECT_EQ(Grid->Painted, TRect(0, 0, C.Width, 24)) << C.Col;
        EXPECT_EQ(L->DragHotSpot(), TPoint(7, 9));
        const QImage I = L->Image(0);
        EXPECT_EQ(qAlpha(I.pixel(2, 12)), 0) << C.Col;           // $F0F0F0: see-through
        EXPECT_EQ(qAlpha(I.pixel(C.Width - 2, 12)), 255) << C.Col; // painted grey
        EXPECT_EQ(qRed(I.pixel(C.Width - 2, 12)), 0x80) << C.Col;
        // Asked again, the list holds one image still.
        EXPECT_EQ(Obj.GetDragImages()->Count(), 1);
    }
    // No grid or no such column: an empty list.
    TGridControlDragObject Lone(Grid, 0, 0);
    EXPECT_EQ(Lone.GetDragImages()->Count(), 0);
}

TEST_F(GridDragObject, RefusingTargetTakesTheMovingMarkerOffTheTitles)
{
    auto *Obj = TGridControlDragObject::CreateWithHotSpot(Grid, 20, 10);
    Obj->FGrid = Grid;
    Obj->FColIdx = 0;
    Grid->TitleDownValue.MovingIndex = 0;
    Grid->ClearRecords();
    const TPoint Start = Grid->ClientToScreen(TPoint(40, 10));
    BeginDrag(Obj, Start);
    Move(TPoint(Start.X + 3, Start.Y + 2));
    EXPECT_FALSE(DragActive());
    EXPECT_EQ(Grid->TitleDownValue.MovingIndex, 0);

    Move(Other->ClientToScreen(TPoint(30, 30)));
    ASSERT_TRUE(DragActive());
    EXPECT_EQ(Grid->TitleDownValue.MovingIndex, -1);
    EXPECT_EQ(Grid->CallCount(QStringLiteral("PaintTitleRect")), 1);
    EXPECT_EQ(DragCursor(), crNoDrop);
    // Once off, the title row is not repainted on every move.
    Move(Other->ClientToScreen(TPoint(40, 40)));
    EXPECT_EQ(Grid->CallCount(QStringLiteral("PaintTitleRect")), 1);

    QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&F, &Esc);
    EXPECT_FALSE(DragPending()); // the object went with the drag
}

} // namespace
