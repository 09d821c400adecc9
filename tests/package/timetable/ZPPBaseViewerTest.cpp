// The scrolling view base: offsets clamped to the content, the window scroll bars, update
// batches with their hooks, wheel and scroll-bar scrolling, and the mouse states.
#include "ViewerTestSupport.h"


#include <QScrollBar>
#include <QSignalBlocker>

using namespace ViewerTest;

namespace {

TScrollInfo BarInfo(TTestViewer *V, int Bar)
{
    TScrollInfo SI;
    SI.fMask = SIF_ALL;
    GetScrollInfo(V->Handle(), Bar, SI);
    return SI;
}

TEST(ZPPBaseViewer, StartsAsTheBaseSays)
{
    TViewerHost H;
    TTestViewer *V = H.Viewer;
    EXPECT_EQ(V->Color(), TColor(0xF0F0F0));
    EXPECT_TRUE(V->TabStop());
    EXPECT_TRUE(V->AutoScrollEnabled());
    EXPECT_EQ(V->AutoScrollInterval(), 1);
    EXPECT_EQ(V->AutoScrollDelay(), 1000u);
    EXPECT_TRUE(V->DefaultHintHideTimeout());
    EXPECT_EQ(V->HintHideTimeout(), 2500);
    EXPECT_EQ(V->ScrollBarOptions()->ScrollBars(), TScrollStyle::ssBoth);
    EXPECT_FALSE(V->ScrollBarOptions()->AlwaysVisible());
    EXPECT_EQ(V->ScrollBarOptions()->HorizontalIncrement(), 20);
    EXPECT_EQ(V->ScrollBarOptions()->VerticalIncrement(), 20);
    EXPECT_TRUE(V->States().Empty());
    EXPECT_EQ(V->HScrollPosition(), 0);
    EXPECT_EQ(V->VScrollPosition(), 0);
}

TEST(ZPPBaseViewer, ContentTenPixelsWiderThanTheAreaScrollsTenPixels)
{
    TViewerHost H(300, 300, 310, 0);
    TTestViewer *V = H.Viewer;
    EXPECT_TRUE(V->HScrollBarVisible());
    EXPECT_FALSE(V->VScrollBarVisible());
    const TScrollInfo SI = BarInfo(V, SB_HORZ);
    EXPECT_EQ(SI.nMin, 0);
    EXPECT_EQ(SI.nMax, 310);
    EXPECT_EQ(SI.nPage, 301u);
    int Scrolls = 0;
    V->OnScroll = [&](TObject *) { ++Scrolls; };
    // Beyond the end: area - range; positive: 0. OnScroll fires also when nothing moved.
    V->SetXOffset(-100);
    EXPECT_EQ(V->HScrollPosition(), -10);
    EXPECT_EQ(GetScrollPos(V->Handle(), SB_HORZ), 10);
    Scrolls = 0;
    V->SetXOffset(-10);
    EXPECT_EQ(Scrolls, 1);
    V->SetXOffset(25);
    EXPECT_EQ(V->HScrollPosition(), 0);
}

TEST(ZPPBaseViewer, SmallerContentNeverScrollsAndShowsNoBarUnlessAlwaysVisible)
{
    TViewerHost H(300, 300, 200, 150);
    TTestViewer *V = H.Viewer;
    V->SetXYOffset(TPoint(-50, -50));
    EXPECT_EQ(V->HScrollPosition(), 0);
    EXPECT_EQ(V->VScrollPosition(), 0);
    EXPECT_FALSE(V->HScrollBarVisible());
    EXPECT_EQ(WindowScrollBarWidget(V->Handle(), SB_HORZ), nullptr);
    EXPECT_EQ(V->ClientWidth(), 300);

    V->ScrollBarOptions()->SetAlwaysVisible(true);
    EXPECT_TRUE(V->HScrollBarVisible());
    EXPECT_TRUE(V->VScrollBarVisible());
    for (int Bar : {SB_HORZ, SB_VERT}) {
        QScrollBar *W = WindowScrollBarWidget(V->Handle(), Bar);
        ASSERT_NE(W, nullptr);
        EXPECT_FALSE(W->isEnabled()) << "shown disabled";
    }
    V->SetXOffset(-50);
    EXPECT_EQ(V->HScrollPosition(), 0);

    // Without the bars in the window styles: none, and the offset still clamped.
    V->ScrollBarOptions()->SetAlwaysVisible(false);
    V->ScrollBarOptions()->SetScrollBars(TScrollStyle::ssNone);
    V->XRange = 1000;
    V->UpdateXRange();
    EXPECT_FALSE(V->HScrollBarVisible());
    EXPECT_EQ(WindowScrollBarWidget(V->Handle(), SB_HORZ), nullptr);
    V->SetXOffset(-2000);
    EXPECT_EQ(V->HScrollPosition(), 300 - 1000);
}

TEST(ZPPBaseViewer, TheOtherBarsRoomDecidesAWidthEqualToTheRange)
{
    // Exactly as wide as the area: no horizontal bar...
    TViewerHost H(300, 300, 300, 0);
    EXPECT_FALSE(H.Viewer->HScrollBarVisible());
    // ...until the vertical bar is needed and its width makes the area narrower.
    H.Viewer->YRange = 1000;
    H.Viewer->UpdateYRange();
    H.Viewer->UpdateScrollBars(true);
    EXPECT_TRUE(H.Viewer->VScrollBarVisible());
    EXPECT_TRUE(H.Viewer->HScrollBarVisible());
    EXPECT_EQ(BarInfo(H.Viewer, SB_HORZ).nPage, UINT(H.Viewer->ClientWidth() + 1));
}

TEST(ZPPBaseViewer, NestedBatchesRunEachHookAndSwitchRedrawOnce)
{
    TViewerHost H(300, 300, 0, 0);
    TTestViewer *V = H.Viewer;
    V->BeginUpdate();
    V->BeginUpdate();
    V->BeginUpdate();
    EXPECT_TRUE(V->States().Contains(xcsUpdating));
    EXPECT_FALSE(V->updatesEnabled());
    // Inside the batch the offsets are stored and ranges wait for its end.
    V->YRange = 900;
    V->EndUpdate();
    V->EndUpdate();
    EXPECT_EQ(V->Hooks, (std::vector<std::string>{"DoBeginUpdate"}));
    EXPECT_EQ(V->GetYRange(), 0);
    V->EndUpdate();
    EXPECT_EQ(V->Hooks, (std::vector<std::string>{"DoBeginUpdate", "BeforeEndUpdate", "DoEndUpdate"}));
    EXPECT_EQ(V->RedrawOff, 1);
    EXPECT_EQ(V->RedrawOn, 1);
    EXPECT_TRUE(V->updatesEnabled());
    EXPECT_FALSE(V->States().Contains(xcsUpdating));
    EXPECT_EQ(V->GetYRange(), 900);
    EXPECT_TRUE(V->VScrollBarVisible());

    // An end without a beginning changes nothing.
    V->Hooks.clear();
    V->EndUpdate();
    EXPECT_TRUE(V->Hooks.empty());
    EXPECT_EQ(V->UpdateCount(), 0);
}

TEST(ZPPBaseViewer, TheWheelScrollsLinesPagesOfCellsOrSideways)
{
    TViewerHost H(200, 95, 2000, 2000);
    TTestViewer *V = H.Viewer;
    V->ScrollBarOptions()->SetScrollBars(TScrollStyle::ssNone);
    ASSERT_EQ(V->ClientHeight(), 95);
    V->SetLineCellSX(50);
    V->SetLineCellSY(20);
    struct TCase
    {
        const char *Name;
        int Delta;
        WPARAM Keys;
        TPoint Expected;
    } Cases[] = {
        // (95 div 20) x -120 div 120 = -4 cells.
        {"Ctrl, towards the user", -120, MK_CONTROL, {0, -80}},
        {"Ctrl, away again", 120, MK_CONTROL, {0, 0}},
        // The desktop's wheel lines (3) per notch.
        {"plain", -120, 0, {0, -60}},
        // One cell per notch sideways, although vertical scrolling is possible.
        {"Shift", -120, MK_SHIFT, {-50, -60}},
        // Whole pages of cells sideways: 200 div 50 = 4.
        {"Shift and Ctrl", -120, MK_SHIFT | MK_CONTROL, {-250, -60}},
    };
    for (const TCase &C : Cases) {
        Wheel(V, C.Delta, C.Keys);
        EXPECT_EQ(TPoint(V->HScrollPosition(), V->VScrollPosition()), C.Expected) << C.Name;
    }
    // A handler that takes the wheel leaves the offsets alone.
    V->OnMouseWheel = [](TObject *, TShiftState, int, TPoint, bool &Handled) { Handled = true; };
    Wheel(V, -120);
    EXPECT_EQ(V->VScrollPosition(), -60);
    // Cells not set yet: nothing to scroll by, and no division by them.
    V->OnMouseWheel = nullptr;
    V->SetLineCellSY(0);
    Wheel(V, -120, MK_CONTROL);
    EXPECT_EQ(V->VScrollPosition(), -60);
}

TEST(ZPPBaseViewer, ScrollBarMessagesMoveByLinesPagesAndToTheEnds)
{
    TViewerHost H(300, 300, 0, 1000);
    TTestViewer *V = H.Viewer;
    V->ScrollBarOptions()->SetVerticalIncrement(25);
    const int Page = V->GetClientSYActual();
    struct TCase
    {
        int Code;
        int Expected;
    } Cases[] = {{SB_LINEDOWN, -25}, {SB_LINEDOWN, -50}, {SB_LINEUP, -25}, {SB_PAGEDOWN, -25 - Page},
        {SB_PAGEUP, -25}, {SB_BOTTOM, Page - 1000}, {SB_TOP, 0}};
    for (const TCase &C : Cases) {
        EXPECT_EQ(V->Perform(WM_VSCROLL, C.Code, 0), 0);
        EXPECT_EQ(V->VScrollPosition(), C.Expected) << "code " << C.Code;
        EXPECT_EQ(GetScrollPos(V->Handle(), SB_VERT), -C.Expected);
    }
    // Dragging the thumb: the offset follows its place; the end of the drag settles the bar.
    QScrollBar *Bar = WindowScrollBarWidget(V->Handle(), SB_VERT);
    ASSERT_NE(Bar, nullptr);
    {
        const QSignalBlocker Quiet(Bar);
        Bar->setSliderPosition(300);
    }
    Bar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_TRUE(V->States().Contains(xcsThumbTracking));
    EXPECT_EQ(V->VScrollPosition(), -300);
    V->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_FALSE(V->States().Contains(xcsThumbTracking));
    EXPECT_EQ(V->VScrollPosition(), -300);
}

TEST(ZPPBaseViewer, MouseButtonsSetTheirStatesAndRememberTheirPoints)
{
    TViewerHost H(300, 300, 0, 0);
    TTestViewer *V = H.Viewer;
    Send(V, WM_LBUTTONDOWN, {10, 20}, MK_LBUTTON);
    EXPECT_TRUE(V->States().Contains(xcsLeftButtonDown));
    EXPECT_TRUE(V->Focused());
    Send(V, WM_RBUTTONDOWN, {30, 40}, MK_RBUTTON);
    EXPECT_TRUE(V->States().Contains(xcsRightButtonDown));
    Send(V, WM_RBUTTONUP, {30, 40});
    EXPECT_FALSE(V->States().Contains(xcsRightButtonDown));
    EXPECT_TRUE(V->OldStates().Contains(xcsRightButtonDown)) << "a button-up hook learns which button was down";

    // A pending drag starts once the pointer has moved the threshold, not before.
    V->DragPending();
    Send(V, WM_MOUSEMOVE, {14, 23}, MK_LBUTTON);
    EXPECT_EQ(V->Drags, 0);
    EXPECT_TRUE(V->States().Contains(xcsDragPending));
    Send(V, WM_MOUSEMOVE, {15, 20}, MK_LBUTTON);
    EXPECT_EQ(V->Drags, 1);
    EXPECT_TRUE(V->States().Contains(xcsDragging));
    EXPECT_FALSE(V->States().Contains(xcsDragPending));
    Send(V, WM_LBUTTONUP, {15, 20});
    EXPECT_FALSE(V->States().Contains(xcsDragging));
    EXPECT_FALSE(V->States().Contains(xcsLeftButtonDown));

    // The button's release also ends a drag that never started: a later move starts none.
    Send(V, WM_LBUTTONDOWN, {10, 20}, MK_LBUTTON);
    V->DragPending();
    Send(V, WM_LBUTTONUP, {10, 20});
    Send(V, WM_MOUSEMOVE, {80, 80});
    EXPECT_EQ(V->Drags, 1);
}

TEST(ZPPBaseViewer, ClearPutsTheOffsetsBackAndPaintRecordsTheClip)
{
    TViewerHost H(300, 300, 900, 900);
    TTestViewer *V = H.Viewer;
    V->SetXYOffset(TPoint(-100, -200));
    V->Clear();
    EXPECT_EQ(V->HScrollPosition(), 0);
    EXPECT_EQ(V->VScrollPosition(), 0);
    V->FClipRect = TRect(1, 2, 3, 4);
    V->Repaint();
    EXPECT_EQ(V->FClipRect, V->ClientRect());
}

} // namespace
