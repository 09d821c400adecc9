/*
 * Exercises a scrolling item view through simulated clicks, keys and drags: column layout, scroll
 * bars, selection, check hits and gliding. The fixture's MakeView puts a view on the form and adds
 * rows in one update, and the test drawers give each row its rectangle. RowAt and ContentPoint
 * turn those rectangles into client points for the mouse helpers. A test that changes a drawer's
 * fields must call RecalcRects before it looks at the layout again.
 */
#include "ListsTestSupport.h"

#include "package/lists/ZpCheckListBoxItemsDrawer.h"
#include "package/lists/ZpViewControl.h"
#include "package/visual/ZpScrollBar.h"
#include "platform/Threads.h"

#include <QGuiApplication>

namespace {

using namespace ListsTest;

// Rows of a fixed size, as a descendant's drawer gives them.
class TFixedDrawer : public TZpItemsDrawer
{
public:
    int RowWidth = 80;
    int RowHeight = 20;
    // Bar comes in with its top left corner already placed; the drawer only extends it right and
    // down, so the caller decides where rows stack.
    void PrepareItem(std::int64_t, TZpNode *, TRect &Bar, TRect &Content) override
    {
        Bar.Right = Bar.Left + RowWidth;
        Bar.Bottom = Bar.Top + RowHeight;
        Content = Bar;
    }
};

// Rows of 120 x 20 with a check cell and a text right of it, as a check list's descendant drawer
// lays them out; without FillRects the rows keep the drawer's own empty check rectangles.
class TCheckRowsDrawer : public TZpCheckListBoxItemsDrawer
{
public:
    bool FillRects = true;
    void PrepareItem(std::int64_t Row, TZpNode *, TRect &Bar, TRect &Content) override
    {
        Bar.Right = Bar.Left + 120;
        Bar.Bottom = Bar.Top + 20;
        Content = Bar;
        if (!FillRects)
            return;
        // Row 1 starts at content Y 20, so its check cell becomes (2, 23, 16, 37) and its text
        // (18, 20, 120, 40), the values the check test expects.
        FVisibleItemsRectOfCheck[size_t(Row)] = TRect(Bar.Left + 2, Bar.Top + 3, Bar.Left + 16, Bar.Top + 17);
        FVisibleItemsRectOfTxt[size_t(Row)] = TRect(Bar.Left + 18, Bar.Top, Bar.Right, Bar.Bottom);
    }
};

template <class TDrawer>
class TTestViewOf : public TCustomZpViewControl
{
public:
    // Initialised from this constructor's body, when the object is already of this class, so
    // virtual calls made on the way reach the overrides below.
    explicit TTestViewOf(TComponent *AOwner) : TCustomZpViewControl(AOwner) { InitItemsAndDrawer(); }
    TZpItemsDrawer *CreateDrawer() override { return new TDrawer(); }
    // The cast holds because CreateDrawer above makes a TDrawer.
    TDrawer *Drawer() { return static_cast<TDrawer *>(ItemsDrawer()); }
    QString GetTxtForNode(TZpNode *Node) override { return Node ? QStringLiteral("node %1").arg(Node->GetAbsoluteIndex()) : QString(); }
    // Only records the node, so a test can tell a toggle from a selection.
    void ToggleClickCheck(TZpNode *Node) override { Toggled.push_back(Node); }
    std::vector<TZpNode *> Toggled;
    // Keeps the control's own order, which the multi-selection test compares exactly.
    std::vector<TZpNode *> Selection()
    {
        std::vector<TZpNode *> R;
        for (std::int64_t i = 0; i < GetSelectionCount(); ++i)
            R.push_back(GetSelection(i));
        return R;
    }
};
using TTestView = TTestViewOf<TFixedDrawer>;

class ZpViewControlTest : public TListTest
{
protected:
    template <class TView = TTestView>
    TView *MakeView(int Width, int Height, int Rows)
    {
        // The form is passed as owner, so tests use the returned pointer without deleting it.
        auto *V = new TView(Form.get());
        V->SetParent(Form.get());
        V->SetLabelVisible(false);
        V->SetBounds(10, 10, Width, Height);
        V->Items()->BeginUpdate();
        for (int i = 0; i < Rows; ++i)
            V->Items()->Add(nullptr);
        V->Items()->EndUpdate();
        return V;
    }
    // The client point of a row's middle.
    static QPoint RowAt(TCustomZpViewControl *V, TZpNode *Node)
    {
        // A node that is not among the visible rows gives an index equal to Rows.size(), which
        // at() below rejects with an exception as long as there is one bar per row.
        const auto &Rows = V->VisibleItems();
        const auto i = size_t(std::find(Rows.begin(), Rows.end(), Node) - Rows.begin());
        const TRect R = V->BarRects().at(i);
        return ContentPoint(V, TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    }
    // The client point of a point in content coordinates.
    static QPoint ContentPoint(TCustomZpViewControl *V, TPoint P)
    {
        // Scrolling is subtracted: with OffsetY at 400, content Y 430 lies 30 pixels below the
        // client origin.
        const TPoint Origin = V->ClientOrigin();
        return V->mapFromGlobal(QPoint(Origin.X + P.X - int(V->OffsetX()), Origin.Y + P.Y - int(V->OffsetY())));
    }
};

TEST_F(ZpViewControlTest, ColumnsShareTheWidthAndATallRowStaysAlone)
{
    auto *V = MakeView(300, 100, 0);
    const int W = V->ClientRectActual().Width();
    V->SetViewColumnsCount(3);
    V->Items()->BeginUpdate();
    for (int i = 0; i < 7; ++i)
        V->Items()->Add(nullptr);
    V->Items()->EndUpdate();
    EXPECT_EQ(V->ColumnWidth(), W / 3);
    // Rows of 20 in an area of the client's height: as many as fit, then the next column.
    const int PerColumn = V->ClientRectActual().Height() / 20;
    // Stops the test here if there is no second column, since the next lines index it. With a
    // client height of 100, five rows fit and row 5 opens column two.
    ASSERT_GE(V->FirstItemIndexInColumns().size(), 2u);
    EXPECT_EQ(V->FirstItemIndexInColumns()[1], PerColumn);
    EXPECT_EQ(V->BarRects()[size_t(PerColumn)].Left, W / 3);
    EXPECT_EQ(V->BarRects()[0].Width(), W / 3);
    // No two rows of 500 fit in a control 100 high, so each column takes one row and the columns
    // start at rows 0, 1 and 2.
    V->Drawer()->RowHeight = 500;
    V->RecalcRects();
    EXPECT_EQ(V->FirstItemIndexInColumns()[1], 1) << "a row taller than the area stays as its column's first";
    EXPECT_EQ(V->FirstItemIndexInColumns()[2], 2);
}

TEST_F(ZpViewControlTest, ThreeColumnsInThreeHundredPixels)
{
    auto *V = MakeView(300, 100, 3);
    // Adds the frame's share to the width so that the client area itself is 300 wide and divides
    // evenly by three.
    V->SetBounds(10, 10, 300 + (V->Width() - V->ClientWidth()), 100);
    V->SetViewColumnsCount(3);
    ASSERT_EQ(V->ClientRectActual().Width(), 300);
    EXPECT_EQ(V->ColumnWidth(), 100);
}

TEST_F(ZpViewControlTest, ContentTooWideAddsTheHorizontalBar)
{
    auto *V = MakeView(200, 120, 4);
    // Measured while no bar is shown; the later expectations subtract the bar's 16 pixels from
    // these sizes.
    const int W = V->ClientWidth(), H = V->ClientHeight();
    V->Drawer()->RowWidth = W;
    V->RecalcRects();
    EXPECT_FALSE(V->HScrollShown());
    EXPECT_FALSE(V->VScrollShown());
    V->Drawer()->RowWidth = W + 10;
    V->RecalcRects();
    EXPECT_TRUE(V->HScrollShown());
    EXPECT_EQ(V->ClientRectActual().Height(), H - 16);
    EXPECT_TRUE(V->HScrollBar()->Visible());
    // Rows that fill the area less the bar bring the vertical bar in the second pass.
    V->Drawer()->RowHeight = (H - 8) / 4;
    // For H = 120 the rows are 28 high, 112 in all: they fit in 120 but not in the 104 left above
    // the horizontal bar.
    V->RecalcRects();
    EXPECT_TRUE(V->HScrollShown());
    EXPECT_TRUE(V->VScrollShown());
    EXPECT_EQ(V->ClientRectActual().Width(), W - 16);
    // Far past the end on both axes, so the offsets must stop where the last part of the content
    // fills the client area.
    V->SetOffsetXY(1000, 1000);
    EXPECT_EQ(V->OffsetX(), V->RangeX() - V->ClientRectActual().Width());
    EXPECT_EQ(V->OffsetY(), V->RangeY() - V->ClientRectActual().Height());
}

TEST_F(ZpViewControlTest, ShiftAndCtrlClicksBuildTheMultiSelection)
{
    auto *V = MakeView(200, 150, 5);
    V->SetMultiSelect(true);
    TZpNode *A = V->Items()->GetNodeFromIndex(0), *B = V->Items()->GetNodeFromIndex(1),
            *C = V->Items()->GetNodeFromIndex(2), *D = V->Items()->GetNodeFromIndex(3);
    ASSERT_EQ(V->SelectedNode(), A) << "the first node becomes current";
    Click(V, RowAt(V, A));
    EXPECT_EQ(V->Selection(), (std::vector<TZpNode *>{A}));
    Click(V, RowAt(V, D), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(V->SelectedNode(), D);
    // The current node comes first, then the others in row order. Plain Shift drops A, where the
    // range began; Shift with Ctrl below keeps it.
    EXPECT_EQ(V->Selection(), (std::vector<TZpNode *>{D, B, C}));
    EXPECT_FALSE(V->GetSelectedForNode(A));
    // A plain click reduces the selection to A, so the next range starts from the same place.
    Click(V, RowAt(V, A));
    Click(V, RowAt(V, D), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(V->Selection(), (std::vector<TZpNode *>{D, A, B, C}));
    Click(V, RowAt(V, B), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(V->Selection(), (std::vector<TZpNode *>{D, A, C})) << "Ctrl takes a selected node out";
    V->SetMultiSelect(false);
    EXPECT_EQ(V->Selection(), (std::vector<TZpNode *>{V->SelectedNode()}));
}

TEST_F(ZpViewControlTest, DeletingTheCurrentNodeSelectsTheFirstTopLevelOne)
{
    auto *V = MakeView(200, 150, 3);
    TZpNode *A = V->Items()->GetNodeFromIndex(0), *B = V->Items()->GetNodeFromIndex(1);
    TZpNode *C = V->Items()->GetNodeFromIndex(2);
    V->SetSelectedNodeWithEvents(C);
    ASSERT_EQ(V->SelectedNode(), C);
    int Changes = 0;
    // Attached after C was selected, so only the change caused by the deletion is counted.
    V->OnChange = [&](TObject *) { ++Changes; };
    // The selection goes to A, the first node, and not to C's neighbour B.
    C->Delete();
    EXPECT_EQ(V->SelectedNode(), A);
    EXPECT_EQ(Changes, 1);
    A->Delete();
    EXPECT_EQ(V->SelectedNode(), B) << "the first one itself gone: the next";
    EXPECT_EQ(V->VisibleItems().size(), 1u);
    V->Clear();
    EXPECT_EQ(V->SelectedNode(), nullptr);
    EXPECT_EQ(V->GetSelectionCount(), 0);
}

TEST_F(ZpViewControlTest, KeysWalkTheTree)
{
    auto *V = MakeView(200, 150, 2);
    TZpNode *P = V->Items()->GetNodeFromIndex(0);
    TZpNode *Child = V->Items()->AddChild(P);
    V->SetFocus();
    V->SetSelectedNodeWithEvents(P);
    PressKey(V, Qt::Key_Right);
    EXPECT_TRUE(P->GetExpanded());
    EXPECT_EQ(V->SelectedNode(), P) << "the first Right expands without moving";
    PressKey(V, Qt::Key_Right);
    EXPECT_EQ(V->SelectedNode(), Child) << "the second enters";
    // Backspace goes up to the parent and Left then collapses it, which hides Child from the End
    // and Home steps that follow.
    PressKey(V, Qt::Key_Backspace);
    EXPECT_EQ(V->SelectedNode(), P);
    PressKey(V, Qt::Key_Left);
    EXPECT_FALSE(P->GetExpanded());
    PressKey(V, Qt::Key_End);
    EXPECT_EQ(V->SelectedNode(), V->Items()->GetNodeFromIndex(1));
    PressKey(V, Qt::Key_Home);
    EXPECT_EQ(V->SelectedNode(), P);
    PressKey(V, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(V->Toggled, (std::vector<TZpNode *>{P}));
    // The copied text comes from GetTxtForNode; P has absolute index 0, hence "node 0".
    PressKey(V, 'C', Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("node 0"));
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(V->Perform(WM_GETDLGCODE), 129);
}

TEST_F(ZpViewControlTest, ACheckDrawerReportsHitsOnItsRowsChecks)
{
    using TCheckView = TTestViewOf<TCheckRowsDrawer>;
    auto *V = MakeView<TCheckView>(200, 150, 3);
    TZpNode *A = V->Items()->GetNodeFromIndex(0), *B = V->Items()->GetNodeFromIndex(1);
    TCheckRowsDrawer *D = V->Drawer();
    const TRect Check = D->GetCheckRectFor(1);
    ASSERT_EQ(Check, TRect(2, 23, 16, 37));
    EXPECT_EQ(D->GetTxtRectFor(1), TRect(18, 20, 120, 40));
    // Content point (7, 28) is inside row 1's check cell, while (60, 30) below is inside its text.
    const QPoint OnCheck = ContentPoint(V, TPoint(Check.Left + 5, Check.Top + 5));
    const QPoint OnText = ContentPoint(V, TPoint(60, 30));
    ASSERT_EQ(V->SelectedNode(), A);
    Click(V, OnCheck);
    EXPECT_EQ(V->Toggled, (std::vector<TZpNode *>{B})) << "a click on the check toggles";
    EXPECT_EQ(V->SelectedNode(), A) << "and selects nothing";
    Click(V, OnText);
    EXPECT_EQ(V->Toggled.size(), 1u);
    EXPECT_EQ(V->SelectedNode(), B);
    // The drawer as it stands fills no rectangles: the same point is only on the row.
    D->FillRects = false;
    V->RecalcRects();
    EXPECT_EQ(D->GetCheckRectFor(1), TRect(0, 0, 0, 0));
    // Moves the selection away from B, so that the click has to bring it back to show that it hit
    // the row.
    V->SetSelectedNodeWithEvents(A);
    Click(V, OnCheck);
    EXPECT_EQ(V->Toggled.size(), 1u);
    EXPECT_EQ(V->SelectedNode(), B);
    // Both stores follow the rows of the last pass.
    D->FillRects = true;
    V->Items()->GetNodeFromIndex(2)->Delete();
    V->RecalcRects();
    // Two rows remain, so row 1 keeps its rectangle and index 2, now past the end, gives empty
    // ones.
    EXPECT_EQ(D->GetCheckRectFor(1), Check);
    EXPECT_EQ(D->GetCheckRectFor(2), TRect(0, 0, 0, 0));
    EXPECT_EQ(D->GetTxtRectFor(2), TRect(0, 0, 0, 0));
}

TEST_F(ZpViewControlTest, DraggingMovesTheContentByPixelsAndGlides)
{
    // Declared before the guard that refers to it, so it outlives the guard.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *V = MakeView(200, 150, 60);
    V->SetOffsetY(400);
    const QPoint Start(50, 60);
    MouseEvent(V, QEvent::MouseButtonPress, Start);
    for (int Step = 1; Step <= 4; ++Step) {
        // Time has to pass between moves for the drag to have a speed. Four moves of 10 pixels up
        // take the offset from 400 to 440.
        Clock.Advance(10);
        MouseEvent(V, QEvent::MouseMove, Start + QPoint(1, -Step * 10));
    }
    EXPECT_EQ(V->OffsetY(), 440);
    // Rows 80 wide leave nothing to scroll sideways in this view, so the one-pixel sideways drift
    // has no effect.
    EXPECT_EQ(V->OffsetX(), 0);
    MouseEvent(V, QEvent::MouseButtonRelease, Start + QPoint(1, -40));
    ASSERT_TRUE(V->MouseDynamic().Gliding());
    const std::int64_t Before = V->OffsetY();
    // The tick is called directly, so the glide is checked without waiting for a real timer.
    V->MouseDynamicTimerTick();
    EXPECT_GT(V->OffsetY(), Before);
    EXPECT_EQ(V->SelectedNode(), V->Items()->GetFirstNode()) << "a drag selects nothing";
}

} // namespace
