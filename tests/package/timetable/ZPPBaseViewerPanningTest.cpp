// Auto-scroll while a selection is dragged near an edge and wheel panning from a middle press,
// driven by synthetic mouse messages and WM_TIMER on a manual clock.
#include "ViewerTestSupport.h"

#include <QGuiApplication>
#include <QImage>

using namespace ViewerTest;

namespace {

class PanningTest : public ::testing::Test
{
protected:
    TManualClock Clock{1000};
    TClockGuard Guard{Clock};
};

HCURSOR PanningCursor(const char *Name)
{
    return LoadCursor(ZPPPanningCursorResource(QString::fromLatin1(Name)));
}

TEST_F(PanningTest, AutoScrollWaitsItsDelayThenScrollsByTheDistanceBeyondTheEdge)
{
    TViewerHost H(300, 300, 0, 3000);
    TTestViewer *V = H.Viewer;
    ASSERT_EQ(V->ClientHeight(), 300);
    V->SetLineCellSY(28);
    V->SetYOffset(-1000);
    V->StartMouseSelecting();
    Send(V, WM_MOUSEMOVE, {150, -10}, MK_LBUTTON);
    EXPECT_EQ(V->ScrollDirections(), TScrollDirections{bsdUp});
    EXPECT_TRUE(V->States().Contains(xcsScrollPending));
    EXPECT_EQ(WindowTimerCount(V->Handle()), 1);
    Clock.Advance(999);
    EXPECT_EQ(V->VScrollPosition(), -1000);
    // The first tick after the delay: the increment (20) times the 10 pixels beyond the edge.
    Clock.Advance(1);
    EXPECT_TRUE(V->States().Contains(xcsScrolling));
    EXPECT_FALSE(V->States().Contains(xcsScrollPending));
    EXPECT_EQ(V->VScrollPosition(), -800);
    Clock.Advance(USER_TIMER_MINIMUM);
    EXPECT_EQ(V->VScrollPosition(), -600);
    // At the start the direction ends and so does the timer.
    for (int I = 0; I < 5; ++I)
        Clock.Advance(USER_TIMER_MINIMUM);
    EXPECT_EQ(V->VScrollPosition(), 0);
    EXPECT_EQ(WindowTimerCount(V->Handle()), 0);
    EXPECT_FALSE(V->States().Contains(xcsScrolling));
}

TEST_F(PanningTest, AutoScrollInsideTheZoneMovesOneIncrementATickAndStopsWhenLeft)
{
    TViewerHost H(300, 300, 0, 3000);
    TTestViewer *V = H.Viewer;
    V->SetLineCellSY(28);
    V->StartMouseSelecting();
    // At the start already: the top zone asks for nothing.
    Send(V, WM_MOUSEMOVE, {150, 5}, MK_LBUTTON);
    EXPECT_TRUE(V->ScrollDirections().Empty());
    EXPECT_EQ(WindowTimerCount(V->Handle()), 0);
    // The bottom zone: one increment a tick, after the delay.
    Send(V, WM_MOUSEMOVE, {150, 290}, MK_LBUTTON);
    EXPECT_EQ(V->ScrollDirections(), TScrollDirections{bsdDown});
    Clock.Advance(1000);
    EXPECT_EQ(V->VScrollPosition(), -20);
    Clock.Advance(USER_TIMER_MINIMUM);
    EXPECT_EQ(V->VScrollPosition(), -40);
    // Out of the zone: the timer goes.
    Send(V, WM_MOUSEMOVE, {150, 150}, MK_LBUTTON);
    EXPECT_EQ(WindowTimerCount(V->Handle()), 0);
    EXPECT_FALSE(V->States().Contains(xcsScrolling));
    Clock.Advance(500);
    EXPECT_EQ(V->VScrollPosition(), -40);
    // Leaving the zone before the delay cancels the scroll; so does the button's release.
    Send(V, WM_MOUSEMOVE, {150, 290}, MK_LBUTTON);
    Clock.Advance(600);
    Send(V, WM_MOUSEMOVE, {150, 150}, MK_LBUTTON);
    Clock.Advance(600);
    EXPECT_EQ(V->VScrollPosition(), -40);
    Send(V, WM_MOUSEMOVE, {150, 290}, MK_LBUTTON);
    Send(V, WM_LBUTTONUP, {150, 290});
    EXPECT_EQ(WindowTimerCount(V->Handle()), 0);
    // Without AutoScrollEnabled nothing is armed.
    V->SetAutoScrollEnabled(false);
    Send(V, WM_MOUSEMOVE, {150, 290}, MK_LBUTTON);
    EXPECT_EQ(WindowTimerCount(V->Handle()), 0);
}

TEST_F(PanningTest, PanningMovesByTheDistanceLessTheDeadZoneEveryTick)
{
    TViewerHost H(300, 300, 3000, 3000);
    TTestViewer *V = H.Viewer;
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    EXPECT_TRUE(V->States().Contains(xcsWheelPanning));
    EXPECT_TRUE(V->States().Contains(xcsWheelScrolling));
    EXPECT_EQ(GetCapture(), V->Handle());
    ASSERT_NE(V->FPanningWindow, nullptr);
    EXPECT_TRUE(V->FPanningWindow->isVisible());
    const TPoint Corner = V->ClientToScreen({100 - 16, 100 - 16});
    EXPECT_EQ(V->FPanningWindow->BoundsRect(), Bounds(Corner.X, Corner.Y, 32, 32)) << "centred on the press";
    EXPECT_FALSE(V->FPanningWindow->mask().isEmpty()) << "shaped by its picture";
    ASSERT_NE(V->FPanningImage, nullptr);
    EXPECT_EQ(V->FPanningImage->Image().convertToFormat(QImage::Format_RGB32),
        QImage(ZPPPanningBitmapResource(QStringLiteral("BDE_MOVEALL"))).convertToFormat(QImage::Format_RGB32));

    // 20 pixels right of the press: the button is dragged; -12 every 20 ms.
    Send(V, WM_MOUSEMOVE, {120, 100}, MK_MBUTTON);
    EXPECT_FALSE(V->States().Contains(xcsWheelScrolling));
    EXPECT_EQ(V->ScrollDirections(), TScrollDirections{bsdRight});
    EXPECT_EQ(GetCursor(), PanningCursor("BDE_MOVEE"));
    Clock.Advance(20);
    EXPECT_EQ(V->HScrollPosition(), -12);
    Clock.Advance(20);
    EXPECT_EQ(V->HScrollPosition(), -24);
    // Up and left, beyond the dead zone on both axes.
    Send(V, WM_MOUSEMOVE, {90, 70}, MK_MBUTTON);
    EXPECT_EQ(V->ScrollDirections(), (TScrollDirections{bsdLeft, bsdUp}));
    EXPECT_EQ(GetCursor(), PanningCursor("BDE_MOVENW"));
    Clock.Advance(20);
    EXPECT_EQ(V->HScrollPosition(), -24 + 2);
    EXPECT_EQ(V->VScrollPosition(), 0) << "clamped at the start";
    // Released after the drag: panning ends, the capture and the cursor go back.
    Send(V, WM_MBUTTONUP, {90, 70});
    EXPECT_FALSE(V->States().Contains(xcsWheelPanning));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(V->FPanningWindow, nullptr);
    EXPECT_EQ(GetCursor(), 0u);
    EXPECT_EQ(WindowTimerCount(V->Handle()), 0);
}

TEST_F(PanningTest, TheDeadZoneGivesNoDirectionButTheCursorLeavesItAtEightPixels)
{
    // Content wider only.
    TViewerHost H(300, 300, 3000, 0);
    TTestViewer *V = H.Viewer;
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    EXPECT_EQ(V->FPanningImage->Image().convertToFormat(QImage::Format_RGB32),
        QImage(ZPPPanningBitmapResource(QStringLiteral("BDE_MOVEEW"))).convertToFormat(QImage::Format_RGB32));
    struct TCase
    {
        int DX;
        TScrollDirections Directions;
        const char *Cursor;
    } Cases[] = {{3, {}, "BDE_MOVEEW"}, {7, {}, "BDE_MOVEEW"}, {8, {}, "BDE_MOVEE"}, {9, {bsdRight}, "BDE_MOVEE"},
        {-8, {}, "BDE_MOVEW"}, {-9, {bsdLeft}, "BDE_MOVEW"}};
    for (const TCase &C : Cases) {
        Send(V, WM_MOUSEMOVE, {100 + C.DX, 100}, MK_MBUTTON);
        EXPECT_EQ(V->ScrollDirections(), C.Directions) << C.DX;
        EXPECT_EQ(GetCursor(), PanningCursor(C.Cursor)) << C.DX;
    }
    V->StopWheelPanning();
}

TEST_F(PanningTest, VerticalOnlyContentShowsTheUpDownMarkerAndCursors)
{
    TViewerHost H(300, 300, 0, 3000);
    TTestViewer *V = H.Viewer;
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    EXPECT_EQ(V->FPanningImage->Image().convertToFormat(QImage::Format_RGB32),
        QImage(ZPPPanningBitmapResource(QStringLiteral("BDE_MOVENS"))).convertToFormat(QImage::Format_RGB32));
    Send(V, WM_MOUSEMOVE, {100, 102}, MK_MBUTTON);
    EXPECT_EQ(GetCursor(), PanningCursor("BDE_MOVENS"));
    Send(V, WM_MOUSEMOVE, {130, 80}, MK_MBUTTON);
    EXPECT_EQ(GetCursor(), PanningCursor("BDE_MOVEN"));
    Send(V, WM_MOUSEMOVE, {70, 140}, MK_MBUTTON);
    EXPECT_EQ(GetCursor(), PanningCursor("BDE_MOVES"));
    Clock.Advance(20);
    EXPECT_EQ(V->VScrollPosition(), -(140 - 100 - 8));
    EXPECT_EQ(V->HScrollPosition(), 0);
    V->StopWheelPanning();
}

TEST_F(PanningTest, AClickPansUntilTheNextPressAndAWheelTurnEndsIt)
{
    TViewerHost H(300, 300, 3000, 3000);
    TTestViewer *V = H.Viewer;
    // A click: released without moving, panning goes on.
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    Send(V, WM_MBUTTONUP, {100, 100});
    EXPECT_FALSE(V->States().Contains(xcsWheelPanning));
    EXPECT_TRUE(V->States().Contains(xcsWheelScrolling));
    Send(V, WM_MOUSEMOVE, {100, 150});
    Clock.Advance(20);
    EXPECT_EQ(V->VScrollPosition(), -42);
    // The next press ends it.
    Send(V, WM_MBUTTONDOWN, {100, 150}, MK_MBUTTON);
    EXPECT_FALSE(V->States().Contains(xcsWheelScrolling));
    EXPECT_EQ(GetCapture(), 0u);
    Send(V, WM_MBUTTONUP, {100, 150});

    // A wheel turn ends it too, and releases the capture.
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    EXPECT_EQ(GetCapture(), V->Handle());
    Wheel(V, -120);
    EXPECT_FALSE(V->States().Contains(xcsWheelPanning));
    EXPECT_FALSE(V->States().Contains(xcsWheelScrolling));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(V->FPanningWindow, nullptr);
    EXPECT_EQ(WindowTimerCount(V->Handle()), 0);

    // Content that fits does not pan.
    V->XRange = V->YRange = 10;
    V->UpdateRange();
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    EXPECT_FALSE(V->States().Contains(xcsWheelPanning));
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(PanningTest, FocusLossAndTheViewersEndStopPanning)
{
    TViewerHost H(300, 300, 3000, 3000);
    TTestViewer *V = H.Viewer;
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    V->Perform(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(V->States().Contains(xcsWheelScrolling));
    EXPECT_EQ(GetCapture(), 0u);
    Send(V, WM_MBUTTONDOWN, {100, 100}, MK_MBUTTON);
    const HWND Wnd = V->Handle();
    delete V;
    H.Viewer = nullptr;
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(GetCursor(), 0u);
    EXPECT_EQ(WindowTimerCount(Wnd), 0);
    Clock.Advance(100);
}

} // namespace
