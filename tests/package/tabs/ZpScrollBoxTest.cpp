// The scroll box: what a box made in code has, its bars when it shows after its children changed
// while hidden, touch panning through the scroller's events, and the hit test.
#include "PanelsTestSupport.h"

#include "package/tabs/ZpScrollBox.h"

#include <QCoreApplication>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScroller>

using namespace PanelsTest;

namespace {

// Drives a scroll box the way a program and Qt would: children are placed in it, its visibility is
// switched, and scroller and hit test messages are sent straight to it, after which the bars are
// read back. The fixture makes a 200 by 120 box and adds children of a fixed 80 by 30 to it, so a
// child's position alone decides whether the content passes the box's edges. Expected ranges come
// from the child's own edges or from the bars' CalcRange, not from fixed pixel counts.
class ScrollBoxTest : public TPanelsTest
{
protected:
    TZpScrollBox *Box()
    {
        auto *B = Make<TZpScrollBox>();
        B->SetBounds(10, 10, 200, 120);
        return B;
    }
    static BaseTest::TTestWinControl *Child(TZpScrollBox *B, int X, int Y)
    {
        auto *C = new BaseTest::TTestWinControl(B);
        C->SetParent(B);
        C->SetBounds(X, Y, 80, 30);
        return C;
    }
};

TEST_F(ScrollBoxTest, ABoxMadeInCodeHasLoweredFlatBevelsAndScrollsAutomatically)
{
    TZpScrollBox *B = Box();
    EXPECT_EQ(B->BevelInner(), bvLowered);
    EXPECT_EQ(B->BevelOuter(), bvLowered);
    EXPECT_EQ(B->BevelKind(), bkFlat);
    EXPECT_TRUE(B->AutoScroll());
    EXPECT_EQ(B->ControlStyle(), (TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                     csDoubleClicks, csPannable, csGestures}));
    EXPECT_FALSE(B->ReadOnly());
    EXPECT_EQ(B->Width(), 200);
}

TEST_F(ScrollBoxTest, ShownAfterItsChildrenChangedWhileHiddenItsBarsAreRight)
{
    TZpScrollBox *B = Box();
    B->SetVisible(false);
    Child(B, 0, 0);
    // Its far edges lie at 300 + 80 = 380 and 400 + 30 = 430, outside the 200 by 120 box both
    // ways, so both bars are needed.
    BaseTest::TTestWinControl *Far = Child(B, 300, 400);
    B->SetVisible(true);
    EXPECT_TRUE(B->VertScrollBar()->IsScrollBarVisible());
    EXPECT_TRUE(B->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(B->VertScrollBar()->Range(), Far->Top() + Far->Height());
    EXPECT_EQ(B->HorzScrollBar()->Range(), Far->Left() + Far->Width());
    B->SetVisible(false);
    // Removed while the box is hidden. Only the child at 0,0 remains, and it fits, so both bars
    // must be gone on the next show.
    delete Far;
    B->SetVisible(true);
    EXPECT_FALSE(B->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(B->HorzScrollBar()->IsScrollBarVisible());
}

TEST_F(ScrollBoxTest, TouchPanningMovesBothBarsWithinTheirRanges)
{
    TZpScrollBox *B = Box();
    EXPECT_TRUE(QScroller::hasScroller(B));
    // Nothing to scroll: the scroller is refused.
    QScrollPrepareEvent Refused(QPointF(5, 5));
    // sendEvent delivers at once, so the accepted flag can be read on the next line.
    QCoreApplication::sendEvent(B, &Refused);
    EXPECT_FALSE(Refused.isAccepted());

    Child(B, 300, 400);
    B->VertScrollBar()->SetPosition(20);
    QScrollPrepareEvent Prepare(QPointF(5, 5));
    QCoreApplication::sendEvent(B, &Prepare);
    ASSERT_TRUE(Prepare.isAccepted());
    EXPECT_EQ(Prepare.contentPos(), QPointF(0, 20));
    EXPECT_EQ(Prepare.contentPosRange(),
        QRectF(0, 0, B->HorzScrollBar()->CalcRange(), B->VertScrollBar()->CalcRange()));
    EXPECT_EQ(Prepare.viewportSize(), QSizeF(B->ClientWidth(), B->ClientHeight()));

    // Fractions round to the nearest pixel: 40.4 gives 40 and 120.6 gives 121, where cutting off
    // would give 120.
    QScrollEvent Scroll(QPointF(40.4, 120.6), QPointF(), QScrollEvent::ScrollUpdated);
    QCoreApplication::sendEvent(B, &Scroll);
    EXPECT_EQ(B->HorzScrollBar()->Position(), 40);
    EXPECT_EQ(B->VertScrollBar()->Position(), 121);
    // Both values lie outside their ranges: 5000 is held at the horizontal bar's end and -30 at 0.
    QScrollEvent Beyond(QPointF(5000, -30), QPointF(), QScrollEvent::ScrollFinished);
    QCoreApplication::sendEvent(B, &Beyond);
    EXPECT_EQ(B->HorzScrollBar()->Position(), B->HorzScrollBar()->CalcRange());
    EXPECT_EQ(B->VertScrollBar()->Position(), 0);
}

TEST_F(ScrollBoxTest, TheHitTestIsTheWindowsOwn)
{
    TZpScrollBox *B = Box();
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first.
    const TPoint Inside = B->ClientToScreen(TPoint(50, 50));
    EXPECT_EQ(B->Perform(WM_NCHITTEST, 0, MAKELPARAM(Inside.X, Inside.Y)), HTCLIENT);
}

} // namespace
