// Re-stacking of edge-aligned siblings after one of them changes size or visibility.
#include "PanelTestSupport.h"

#include "package/visual/ZpResizeRealign.h"
#include "package/visual/ZpSplitter.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Checks what ResizePanel does to the neighbours of the control it resizes. The helpers express
// places as a distance from the edge of the alignment, so one set of numbers serves all four
// edges. Controls are placed and aligned between Hold and Release, because otherwise the parent
// would move them as they are added and the intended order would be lost. After that a resize is
// made and the new offsets, sizes and alignments are read back.
class ZpResizeRealignTest : public TFormTest
{
protected:
    // An aligned control whose near edge lies Offset away from the parent's edge of its alignment.
    TTestWinControl *Aligned(TAlign A, int Offset, int Size, bool Visible = true)
    {
        auto *C = Child<TTestWinControl>(Form.get(), 0, 0, 120, 80);
        // Bounds are set before the alignment, so the parent finds the control at its intended
        // place in the stack.
        PlaceAt(C, A, Offset, Size);
        C->SetVisible(Visible);
        C->SetAlign(A);
        return C;
    }
    void PlaceAt(TControl *C, TAlign A, int Offset, int Size)
    {
        const int W = Form->ClientWidth(), H = Form->ClientHeight();
        switch (A) {
        case alTop: C->SetBounds(0, Offset, W, Size); break;
        // Offset is counted upwards from the bottom: in a client area 200 high, Offset 50 and Size
        // 100 give a Top of 50 and a lower edge at 150.
        case alBottom: C->SetBounds(0, H - Offset - Size, W, Size); break;
        case alLeft: C->SetBounds(Offset, 0, Size, H); break;
        case alRight: C->SetBounds(W - Offset - Size, 0, Size, H); break;
        default: break;
        }
    }
    // The parent aligns once all are placed (each alone would go to the edge).
    void Hold() { Form->DisableAlign(); }
    // Ends the pause begun by Hold, and the parent aligns the controls from the places they were
    // given.
    void Release() { Form->EnableAlign(); }
    // How far the control's near edge lies from the parent's edge of its alignment, and its size.
    int Offset(TControl *C, TAlign A)
    {
        switch (A) {
        case alTop: return C->Top();
        case alBottom: return Form->ClientHeight() - C->Top() - C->Height();
        case alLeft: return C->Left();
        // Stands for alRight, the one remaining edge the tests use.
        default: return Form->ClientWidth() - C->Left() - C->Width();
        }
    }
    static int Size(TControl *C, TAlign A) { return A == alTop || A == alBottom ? C->Height() : C->Width(); }
    static void Resize(TControl *C, TAlign A, int NewSize, bool Visible = true)
    {
        // Only the size across the edge changes; the other one is passed on as it is.
        if (A == alTop || A == alBottom)
            ResizePanel(C, C->Width(), NewSize, Visible);
        else
            ResizePanel(C, NewSize, C->Height(), Visible);
    }
};

} // namespace

TEST_F(ZpResizeRealignTest, ResizedControlGrowsOrShrinksInPlaceOnEveryEdge)
{
    for (TAlign A : {alTop, alBottom, alLeft, alRight}) {
        Hold();
        auto *First = Aligned(A, 0, 50);
        auto *Middle = Aligned(A, 50, 100);
        auto *Last = Aligned(A, 150, 30);
        Release();
        // Shrinking the middle from 100 to 20 leaves its near edge at 50 and pulls the last
        // control in from 150 to 50 + 20 = 70.
        Resize(Middle, A, 20);
        EXPECT_EQ(Offset(First, A), 0) << A;
        EXPECT_EQ(Offset(Middle, A), 50) << A;
        EXPECT_EQ(Size(Middle, A), 20) << A;
        EXPECT_EQ(Offset(Last, A), 70) << A;
        // The first grows to 90, so the middle starts there and the last at 90 + 20 = 110.
        Resize(First, A, 90);
        EXPECT_EQ(Offset(Middle, A), 90) << A;
        EXPECT_EQ(Offset(Last, A), 110) << A;
        for (TControl *C : {First, Middle, Last}) {
            EXPECT_EQ(C->Align(), A) << "the alignment comes back";
            EXPECT_FALSE(static_cast<TZpWinControl *>(C)->TemporaryStopRepaint()) << "painting resumes";
        }
        // The form must be empty again before the next edge, or these controls would shift the new
        // offsets.
        delete First;
        delete Middle;
        delete Last;
    }
}

TEST_F(ZpResizeRealignTest, SplitterStaysBesideTheControlItDrives)
{
    // The splitter starts on the wrong side of its panel; the re-stacking puts it back.
    const struct
    {
        TAlign A;
        int SplitterOffset, PanelOffset;
    } Cases[] = {{alTop, 0, 10}, {alBottom, 0, 10}, {alLeft, 0, 10}, {alRight, 0, 10}};
    for (const auto &C : Cases) {
        auto *S = new TZpSplitter(Form.get());
        S->SetParent(Form.get());
        auto *Panel = Child<TTestWinControl>(Form.get(), 0, 0, 50, 50);
        auto *Next = Child<TTestWinControl>(Form.get(), 0, 0, 50, 50);
        Hold();
        PlaceAt(S, C.A, C.SplitterOffset, 4);
        PlaceAt(Panel, C.A, C.PanelOffset, 50);
        PlaceAt(Next, C.A, 100, 40);
        S->SetAlign(C.A);
        Panel->SetAlign(C.A);
        Next->SetAlign(C.A);
        Release();
        S->SetDrivenWindow(Panel);
        // Confirms the wrong starting order; without it the checks below could pass with no
        // re-stacking at all.
        ASSERT_EQ(Offset(S, C.A), 0) << "placed first by the parent";

        // The panel goes to the edge with its new size of 30, the splitter of 4 follows at 30 and
        // the next control at 34.
        Resize(Panel, C.A, 30);
        EXPECT_EQ(Offset(Panel, C.A), 0) << C.A;
        EXPECT_EQ(Offset(S, C.A), 30) << "right after the panel: " << C.A;
        EXPECT_EQ(Offset(Next, C.A), 34) << C.A;
        delete S;
        delete Panel;
        delete Next;
    }
}

TEST_F(ZpResizeRealignTest, InvisibleControlKeepsItsPlaceButTakesNoRoom)
{
    Hold();
    auto *A = Aligned(alTop, 0, 50);
    auto *C = Aligned(alTop, 50, 30);
    auto *B = Aligned(alTop, 80, 40, false);
    Release();
    Resize(A, alTop, 60);
    EXPECT_EQ(C->Top(), 60);
    // The hidden control is still positioned, at 60 + 30 = 90, so it would reappear in its old
    // order.
    EXPECT_EQ(B->Top(), 90) << "after C, where it was in the order";
    EXPECT_FALSE(B->Visible());

    // Hiding through the call gives the room away.
    Resize(A, alTop, 60, false);
    EXPECT_FALSE(A->Visible());
    EXPECT_EQ(C->Top(), 0);
    // With A gone C moves to 0, and B follows at C's height of 30.
    EXPECT_EQ(B->Top(), 30);
}

TEST_F(ZpResizeRealignTest, BottomControlWithLargerMinimumStaysAtItAndTheOthersFollow)
{
    Hold();
    auto *Upper = Aligned(alBottom, 50, 30);
    auto *Lower = Aligned(alBottom, 0, 50);
    Release();
    // The minimum is set after the layout and before the resize, so the request for 20 ends at 40.
    // The upper control must use the height reached, not the one asked for.
    Lower->Constraints()->SetMinHeight(40);
    Resize(Lower, alBottom, 20);
    EXPECT_EQ(Lower->Height(), 40);
    EXPECT_EQ(Offset(Lower, alBottom), 0);
    EXPECT_EQ(Offset(Upper, alBottom), 40) << "right above the height it accepted";
    EXPECT_EQ(Upper->Height(), 30);
}

TEST_F(ZpResizeRealignTest, ClientAndUnalignedChildrenKeepTheirAlignment)
{
    auto *Top = Aligned(alTop, 0, 50);
    auto *Rest = Child<TTestWinControl>(Form.get(), 0, 0, 10, 10);
    Rest->SetAlign(alClient);
    // Has no alignment, so its rectangle has to come through the resize unchanged.
    auto *Free = Child<TTestWinControl>(Form.get(), 300, 200, 40, 30);
    Resize(Top, alTop, 80);
    EXPECT_EQ(Rest->Align(), alClient);
    EXPECT_EQ(Rest->Top(), 80) << "placed by the parent's alignment afterwards";
    EXPECT_EQ(Rest->Height(), Form->ClientHeight() - 80);
    EXPECT_EQ(Free->Align(), alNone);
    EXPECT_EQ(Free->BoundsRect(), TRect(300, 200, 340, 230));
    // Aligning must be switched on again at the end, otherwise the client control would no longer
    // follow the form.
    EXPECT_FALSE(Form->AlignDisabled());
}

TEST_F(ZpResizeRealignTest, NothingChangesWithoutParentAtHeightZeroOrWhileLoading)
{
    Hold();
    auto *A = Aligned(alTop, 0, 50);
    auto *B = Aligned(alTop, 50, 40);
    Release();
    // A height of 0 makes the call do nothing at all: neither A's size nor B's place changes.
    ResizePanel(A, A->Width(), 0, true);
    EXPECT_EQ(A->Height(), 50);
    EXPECT_EQ(B->Top(), 50);

    TTestWinControl Orphan;
    Orphan.SetBounds(0, 0, 30, 30);
    // Without a parent there are no siblings to stack, and even the control's own size stays as it
    // was.
    ResizePanel(&Orphan, 60, 60, true);
    EXPECT_EQ(Orphan.Height(), 30);

    ResizePanel(nullptr, 10, 10, true);
    TStringList NotAControl;
    // The argument may be an object that is no control, or null as above; both calls must simply
    // return.
    ResizePanel(&NotAControl, 10, 10, true);
    EXPECT_EQ(TestMaxSafeHeight(A, 123), 123);
}
