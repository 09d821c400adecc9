// The scrolling container: automatic ranges and the window bars, the position setter with
// requests made while it paints, scroll messages (smooth steps timed on a manual clock), the
// wheel, scrolling into view, mouse-drag scrolling with inertia and the pan gesture.
#include "PanelTestSupport.h"
#include "fixtures/ScreenPixels.h"

#include "package/visual/ZpScrollingWinControl.h"
#include "platform/ScrollBars.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// A child that records every top it moves to, and may act while it paints.
class TTopRecorder : public TZpWinControlWithCanvas
{
public:
    using TZpWinControlWithCanvas::TZpWinControlWithCanvas;
    std::vector<int> Tops;
    std::function<void()> OnPaintOnce;

protected:
    // Records before the inherited handler runs, so a further move set off inside that handler is
    // entered after this one.
    void WMWindowPosChanged(TMessage &Message) override
    {
        Tops.push_back(Top());
        TZpWinControlWithCanvas::WMWindowPosChanged(Message);
    }
    // The hook is emptied before it is called, so a paint set off by the hook itself can't run it
    // a second time. An empty OnPaintOnce afterwards also tells a test that the paint has
    // happened.
    void Paint() override
    {
        if (auto F = std::exchange(OnPaintOnce, nullptr))
            F();
    }
};

// A captioned panel that counts its paints.
class TCountingPanel : public TZpPanel
{
public:
    using TZpPanel::TZpPanel;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        TZpPanel::Paint();
    }
};

// A child that grows while it paints, as a label sizing itself to its text does.
class TGrowingChild : public TZpWinControlWithCanvas
{
public:
    using TZpWinControlWithCanvas::TZpWinControlWithCanvas;
    // Zero leaves the height alone, so the child can be painted normally first and told to grow
    // later.
    int GrowTo = 0;
    int Paints = 0;

protected:
    // The height check ends the growth: the next paint finds Height() equal to GrowTo and sets
    // nothing. Paints rises before the resize, so the growing paint counts itself.
    void Paint() override
    {
        ++Paints;
        if (GrowTo && Height() != GrowTo)
            SetHeight(GrowTo);
    }
};

// Qt's message handler is a plain function pointer and can't carry a list of its own, hence this
// global. It points at a test's local list only while that test collects warnings and is null
// otherwise.
QStringList *gWarnings = nullptr;

// Keeps warnings and the more severe types. Debug and info texts are dropped, and so is any text
// that arrives while gWarnings is null.
void CaptureWarnings(QtMsgType Type, const QMessageLogContext &, const QString &Text)
{
    if (gWarnings && Type != QtDebugMsg && Type != QtInfoMsg)
        *gWarnings << Text;
}

// Makes the mouse handlers and the state setter public, so tests can feed exact points and set
// csReading without real input or a stream.
class TTestScroller : public TZpScrollingWinControl
{
public:
    using TZpScrollingWinControl::TZpScrollingWinControl;
    using TZpScrollingWinControl::MouseDown;
    using TZpScrollingWinControl::MouseMove;
    using TZpScrollingWinControl::MouseUp;
    using TComponent::SetComponentState;
};

// The child of 600 pixels in a view 150 high needs the vertical bar, while its width of 100 fits,
// so a test starts with that bar alone.
class ZpScrolling : public TFormTest
{
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        S = Child<TTestScroller>(Form.get(), 10, 10, 200, 150);
        Tall = Child<TTopRecorder>(S, 0, 0, 100, 600);
        // Marking comes last so that moves made while the child is created don't show up in
        // Steps().
        Mark();
    }
    // From here on the child's moves are counted.
    void Mark()
    {
        Tall->Tops.clear();
        Base = Tall->Top();
    }
    // How far each move scrolled.
    std::vector<int> Steps() const
    {
        // Scrolling down lowers the child's top, so a positive step means down: from a base of 0,
        // tops of -2 and -4 give 2 and 2. Starting from Base keeps this true when the content was
        // already scrolled at Mark().
        std::vector<int> Out;
        int Last = Base;
        for (int T : Tall->Tops) {
            Out.push_back(Last - T);
            Last = T;
        }
        return Out;
    }
    // 500 pixels don't fit the width of 200, so this child brings up the horizontal bar, which in
    // turn takes its height from the client area.
    void Wide() { Child<TZpWinControl>(S, 0, 0, 500, 20); }
    // The keys go in the low word and the signed delta in the high word. Perform runs the handler
    // at once, so a test can read the new position right after the call.
    LRESULT Wheel(int Delta, WPARAM Keys = 0)
    {
        return S->Perform(CM_MOUSEWHEEL, MAKEWPARAM(int(Keys), Delta), 0);
    }
    TTestScroller *S = nullptr;
    TTopRecorder *Tall = nullptr;
    int Base = 0;
};

} // namespace

TEST_F(ZpScrolling, RangesFollowTheChildrenAndDriveTheWindowBars)
{
    auto *V = S->VertScrollBar();
    EXPECT_EQ(V->Range(), 600);
    EXPECT_TRUE(V->IsScrollBarVisible());
    EXPECT_FALSE(S->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(S->ClientWidth(), 200 - GetSystemMetrics(SM_CXVSCROLL));
    // CalcRange() is the largest position, not the range itself: 600 - 150 = 450 while only the
    // vertical bar shows.
    EXPECT_EQ(V->CalcRange(), 600 - S->ClientHeight());
    TScrollInfo Info;
    Info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(S->Handle(), SB_VERT, Info));
    // Windows lets a bar travel to nMax - nPage + 1. The extra pixel in the page gives 600 - 151 +
    // 1 = 450, the same end as CalcRange().
    EXPECT_EQ(Info.nMax, 600);
    EXPECT_EQ(int(Info.nPage), S->ClientHeight() + 1);
    // In whole numbers a page is 150 * 9 / 10 = 135, which keeps 15 pixels of the old view in
    // sight, and a line is 135 / 10 = 13.
    EXPECT_EQ(V->PageIncrement(), S->ClientHeight() * 9 / 10);
    EXPECT_EQ(V->Increment(), V->PageIncrement() / 10) << "smooth bars derive the line step";

    Wide();
    EXPECT_TRUE(S->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(S->ClientHeight(), 150 - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_EQ(V->CalcRange(), 600 - S->ClientHeight()) << "the other bar counts";

    // A child aligned to the right adds its width; the margin is extra room.
    S->HorzScrollBar()->SetMargin(10);
    Child<TZpWinControl>(S, 0, 0, 30, 20)->SetAlign(alRight);
    EXPECT_EQ(S->HorzScrollBar()->Range(), 500 + 30 + 10);

    Tall->SetHeight(100);
    EXPECT_EQ(V->Range(), 100);
    EXPECT_FALSE(V->IsScrollBarVisible()) << "nothing to scroll: the bar goes";

    S->SetAutoScroll(false);
    EXPECT_EQ(V->Range(), 0);
    // Automatic ranging is switched on again first, so that SetRange has something to end.
    S->SetAutoScroll(true);
    V->SetRange(900);
    EXPECT_FALSE(S->AutoScroll()) << "an explicit range ends the automatic one";
    EXPECT_EQ(V->Range(), 900);
}

TEST_F(ZpScrolling, PositionStaysInsideTheRange)
{
    auto *V = S->VertScrollBar();
    V->SetPosition(-5);
    EXPECT_EQ(V->Position(), 0);
    // A request past the end is cut to 450 here, and the child's top and the window's own bar must
    // agree with the stored value.
    V->SetPosition(100000);
    EXPECT_EQ(V->Position(), V->CalcRange());
    EXPECT_EQ(Tall->Top(), -V->CalcRange());
    EXPECT_EQ(GetScrollPos(S->Handle(), SB_VERT), V->CalcRange());
    V->SetPosition(40);
    EXPECT_EQ(Tall->Top(), -40);

    // Read from a stream: stored as it comes.
    S->SetComponentState(S->ComponentState() | TComponentState{csReading});
    // The same -5 that became 0 above now stays -5, because the limits are not applied while
    // csReading is set.
    V->SetPosition(-5);
    EXPECT_EQ(V->Position(), -5);
    S->SetComponentState(S->ComponentState() - TComponentState{csReading});
}

TEST_F(ZpScrolling, OfTwoRequestsMadeWhileItPaintsOnlyTheSecondIsApplied)
{
    auto *V = S->VertScrollBar();
    // This first hook only shows that the child really gets painted. The one that is measured is
    // armed after that is known.
    Tall->OnPaintOnce = [V] {
        V->SetPosition(50);
        V->SetPosition(70);
    };
    // Painting needs the window on the screen.
    for (int i = 0; i < 100 && Tall->OnPaintOnce; ++i) {
        // The events have to run for the form to appear. If no paint comes in 100 rounds, the
        // ASSERT below ends the test instead of letting it hang.
        Tall->Repaint();
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(Tall->OnPaintOnce);
    Tall->Tops.clear();
    Tall->OnPaintOnce = [V] {
        V->SetPosition(50);
        V->SetPosition(70);
    };
    // The move to 10 paints the child before the setter returns, and the hook asks for 50 and then
    // 70 from inside that paint. Such requests wait, the later replacing the earlier, and the
    // survivor is applied once the move is done.
    V->SetPosition(10);
    EXPECT_FALSE(Tall->OnPaintOnce) << "the child painted while the position was set";
    EXPECT_EQ(V->Position(), 70);
    EXPECT_EQ(Tall->Tops, (std::vector<int>{-10, -70})) << "50 was never applied";
}

TEST_F(ZpScrolling, SmoothLineStepsWaitTheirDelayOnTheClock)
{
    // The clock notes each wait in Sleeps, so the pacing can be checked as exact numbers and not
    // by measured time.
    TSteppingClock Clock;
    const TClockGuard Guard(Clock);
    auto *V = S->VertScrollBar();
    V->SetIncrement(10);
    S->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    // Five moves but three waits: this fits four steps of 10 / 4 = 2 with a wait between
    // neighbours, then the remaining 2 pixels with no wait before them.
    EXPECT_EQ(Steps(), (std::vector<int>{2, 2, 2, 2, 2}));
    EXPECT_EQ(Clock.Sleeps, (std::vector<std::uint32_t>{10, 10, 10})) << "between steps, not after the rest";

    // A page: twelve steps and the remainder, upwards.
    V->SetPosition(300);
    Mark();
    S->Perform(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    const int Page = V->PageIncrement();
    // With a page of 135 each step is 135 / 12 = 11 pixels, twelve of them make 132, and a last
    // move of 3 completes the page. The signs are negative because the content scrolls up.
    std::vector<int> Expected(12, -(Page / 12));
    if (Page % 12)
        Expected.push_back(-(Page % 12));
    EXPECT_EQ(Steps(), Expected);
}

TEST_F(ZpScrolling, ScrollCodesWithoutSmoothing)
{
    auto *V = S->VertScrollBar();
    V->SetSmooth(false);
    V->SetIncrement(8);
    // Without smoothing a page is the whole client height, 150, and not nine tenths of it. Max is
    // 450, so a page down from 100 ends at 250.
    const int Page = S->ClientHeight(), Max = V->CalcRange();
    struct TCase
    {
        // Pos travels in the high word of the message and matters to the two thumb codes only;
        // Start is where the bar stands before it.
        int Code, Pos, Start, Expected;
        bool Tracking;
    } Cases[] = {
        {SB_LINEDOWN, 0, 100, 108, true},
        {SB_LINEUP, 0, 100, 92, true},
        {SB_PAGEDOWN, 0, 100, std::min(Max, 100 + Page), true},
        {SB_PAGEUP, 0, 200, 200 - Page, true},
        {SB_THUMBPOSITION, 123, 0, 123, true},
        {SB_THUMBTRACK, 77, 0, 77, true},
        {SB_THUMBTRACK, 77, 5, 5, false},
        {SB_TOP, 0, 100, 0, true},
        {SB_BOTTOM, 0, 100, Max, true},
        {SB_ENDSCROLL, 0, 100, 100, true},
    };
    for (const TCase &C : Cases) {
        // Tracking decides whether SB_THUMBTRACK moves the content: with it the position goes from
        // 0 to 77, without it 5 stays 5.
        V->SetTracking(C.Tracking);
        V->SetPosition(C.Start);
        S->Perform(WM_VSCROLL, MAKEWPARAM(C.Code, C.Pos), 0);
        EXPECT_EQ(V->Position(), C.Expected) << "code " << C.Code;
    }
    // A message from a scroll-bar control is not the container's.
    V->SetPosition(0);
    // In WM_VSCROLL a nonzero lParam is the handle of a scroll-bar control, so the value here only
    // has to differ from 0.
    S->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 1234);
    EXPECT_EQ(V->Position(), 0);
}

TEST_F(ZpScrolling, WheelScrollsByTheLineStepOrAPageWithCtrl)
{
    auto *V = S->VertScrollBar();
    V->SetSmooth(false);
    V->SetIncrement(8);
    V->SetPosition(100);
    // A notch is 120 and moves by one Increment, 100 - 8 = 92. The result of 1 reports the message
    // as handled.
    EXPECT_EQ(Wheel(120), 1);
    EXPECT_EQ(V->Position(), 92) << "a notch away from the user scrolls up";
    Wheel(-120);
    EXPECT_EQ(V->Position(), 100);
    // With Ctrl a notch is a page: 100 + 150 = 250, still below the maximum of 450.
    Wheel(-120, MK_CONTROL);
    EXPECT_EQ(V->Position(), std::min(V->CalcRange(), 100 + S->ClientHeight()));
    // Smaller deltas scroll in proportion: 8 * 60 / 120 = 4 pixels.
    Wheel(-60);
    EXPECT_EQ(V->Position(), std::min(V->CalcRange(), 100 + S->ClientHeight()) + 4) << "a half notch, truncated";
}

TEST_F(ZpScrolling, ShiftWheelScrollsHorizontallyWhenBothBarsShow)
{
    auto *H = S->HorzScrollBar();
    auto *V = S->VertScrollBar();
    V->SetSmooth(false);
    Wheel(-120, MK_SHIFT);
    EXPECT_EQ(H->Position(), 0);
    EXPECT_GT(V->Position(), 0) << "only the vertical bar shows";
    Wide();
    H->SetSmooth(false);
    // Back to 0, so that the check after the next notch proves the vertical bar was left alone.
    V->SetPosition(0);
    Wheel(-120, MK_SHIFT);
    EXPECT_EQ(H->Position(), H->Increment());
    EXPECT_EQ(V->Position(), 0);
    int Events = 0;
    // The handler doesn't touch its bool argument, so the container goes on to scroll after
    // calling it.
    S->OnMouseWheel = [&](TObject *, TShiftState, int, TPoint, bool &) { ++Events; };
    Wheel(-120);
    EXPECT_EQ(Events, 1);
    EXPECT_EQ(V->Position(), V->Increment());
}

TEST_F(ZpScrolling, DraggingFollowsThePointerAlongTheChosenDirections)
{
    TManualClock Clock;
    const TClockGuard Guard(Clock);
    Wide();
    auto *V = S->VertScrollBar();
    auto *H = S->HorzScrollBar();
    V->SetPosition(100);
    H->SetPosition(100);
    S->MouseDown(mbLeft, {ssLeft}, 50, 50);
    EXPECT_TRUE(S->MouseDragging());
    // The content moves with the pointer, so 10 pixels down lower the vertical position from 100
    // to 90.
    S->MouseMove({ssLeft}, 53, 60);
    EXPECT_EQ(V->Position(), 90) << "10 down: the content follows";
    EXPECT_EQ(H->Position(), 100) << "3 sideways is below the threshold";
    EXPECT_EQ(S->MouseDirection(), TMouseDynamicDirection{mddVertical});
    // The sideways distance counts from the previous point, not from the press: 57 - 53 = 4,
    // although the pointer is already 7 away from 50.
    S->MouseMove({ssLeft}, 57, 61);
    EXPECT_EQ(H->Position(), 100) << "4 more sideways: not above 4";
    // 62 - 57 = 5 passes the threshold, and just these 5 pixels are applied; the earlier 3 and 4
    // are not made up for.
    S->MouseMove({ssLeft}, 62, 61);
    EXPECT_EQ(H->Position(), 95) << "5 sideways adds the horizontal direction";
    S->MouseMove({ssLeft}, 62, 61);
    // Samples are kept newest first.
    EXPECT_EQ(S->MouseSamples()[0].X, 62);
    EXPECT_EQ(S->MouseSamples()[1].X, 57) << "a repeated point is no new sample";
}

TEST_F(ZpScrolling, FewerThanFourSamplesGiveNoInertia)
{
    TManualClock Clock;
    const TClockGuard Guard(Clock);
    S->MouseDown(mbLeft, {ssLeft}, 50, 50);
    Clock.Advance(10);
    S->MouseMove({ssLeft}, 50, 40);
    Clock.Advance(10);
    // Press, one move and release make three samples, one short of what a glide needs.
    S->MouseUp(mbLeft, {}, 50, 30);
    EXPECT_FALSE(S->MouseDragging());
    ASSERT_NE(S->InertiaTimer(), nullptr);
    EXPECT_FALSE(S->InertiaTimer()->Enabled());
    EXPECT_EQ(S->InertiaTimer()->Interval(), 50u);
}

TEST_F(ZpScrolling, AFlingGlidesOnAndSlowsDown)
{
    TManualClock Clock;
    const TClockGuard Guard(Clock);
    auto *V = S->VertScrollBar();
    V->SetPosition(10);
    // The y of 200 lies below the container's 150 pixels, which doesn't matter because the
    // handlers are called directly.
    S->MouseDown(mbLeft, {ssLeft}, 50, 200);
    for (int i = 1; i <= 3; ++i) {
        Clock.Advance(10);
        S->MouseMove({ssLeft}, 50, 200 - 10 * i);
    }
    Clock.Advance(10);
    S->MouseUp(mbLeft, {}, 50, 160);
    ASSERT_TRUE(S->InertiaTimer()->Enabled());
    // 30 pixels up in 30 ms: 50 pixels per 50 ms tick.
    EXPECT_NEAR(S->MouseDynamicVector().y(), -50.0, 1e-3);
    // Ticks lag one step behind the speed. The first applies the 10 pixels left from the release,
    // the second the full 50, while the vector has by then been divided by 1.2 twice and stands
    // near -34.7.
    const int AtRelease = V->Position();
    S->MouseDynamicTimerTick(nullptr);
    EXPECT_EQ(V->Position(), AtRelease + 10) << "the release step first";
    S->MouseDynamicTimerTick(nullptr);
    EXPECT_EQ(V->Position(), AtRelease + 60);
    EXPECT_NEAR(S->MouseDynamicVector().y(), -50.0 / 1.2 / 1.2, 1e-3);
    // Two ticks have already run. The speed of 50 falls below 2 after eighteen divisions by 1.2
    // (about 1.9), so the limit of 100 only keeps a glide that never stops from hanging the test.
    int Ticks = 2;
    while (S->InertiaTimer()->Enabled() && Ticks < 100) {
        S->MouseDynamicTimerTick(nullptr);
        ++Ticks;
    }
    EXPECT_LT(Ticks, 100);
    EXPECT_LT(std::abs(S->MouseDynamicVector().y()), 2.0);
    // A new press stops a glide.
    S->MouseDown(mbLeft, {ssLeft}, 10, 10);
    EXPECT_FALSE(S->InertiaTimer()->Enabled());
}

TEST_F(ZpScrolling, AHorizontalFlingStopsAfterOneTick)
{
    TManualClock Clock;
    const TClockGuard Guard(Clock);
    Wide();
    S->MouseDown(mbLeft, {ssLeft}, 200, 50);
    // The press, four moves and the release give enough samples to start the timer, but y stays at
    // 50, so the vertical speed is 0.
    for (int i = 1; i <= 4; ++i) {
        Clock.Advance(10);
        S->MouseMove({ssLeft}, 200 - 10 * i, 50);
    }
    Clock.Advance(10);
    S->MouseUp(mbLeft, {}, 150, 50);
    ASSERT_TRUE(S->InertiaTimer()->Enabled());
    S->MouseDynamicTimerTick(nullptr);
    EXPECT_FALSE(S->InertiaTimer()->Enabled()) << "inertia ends by its vertical speed alone";
}

TEST_F(ZpScrolling, ScrollInViewBringsAControlOrItsComboIntoView)
{
    auto *Combo = Child<TZpWinControl>(S, 10, 400, 80, 30);
    auto *Drop = Child<TTestDropDown>(Combo, 0, 0, 80, 200);
    (void)Drop;
    S->ScrollInView(Drop);
    // The combo ends at 400 + 30 = 430, which gives 430 - 150 = 280. The drop-down inside it
    // reaches down to 600 and would give 450.
    EXPECT_EQ(S->VertScrollBar()->Position(), 430 - S->ClientHeight()) << "the combo's bottom edge, not the panel's";

    S->VertScrollBar()->SetMargin(5);
    // Children are placed in scrolled coordinates, so subtracting the position puts this one at 20
    // in the content. The margin of 5 stays free above it: 20 - 5 = 15.
    S->ScrollInView(Child<TZpWinControl>(S, 10, 20 - S->VertScrollBar()->Position(), 80, 30));
    EXPECT_EQ(S->VertScrollBar()->Position(), 15);

    // Wider than the view: its left part shows.
    auto *WideChild = Child<TZpWinControl>(S, 300, 0, 400, 20);
    S->ScrollInView(WideChild);
    EXPECT_EQ(S->HorzScrollBar()->Position(), 300);
    // With no control to show, the call only has to return.
    S->AutoScrollInView(nullptr);
}

TEST_F(ZpScrolling, AutoRangeCanBeHeldAndScalesWithTheDPI)
{
    // An enable with no hold before it must not be saved up, or the single disable that follows
    // would fail to hold the range.
    S->EnableAutoRange();
    S->DisableAutoRange();
    Tall->SetHeight(800);
    EXPECT_EQ(S->VertScrollBar()->Range(), 600) << "held";
    S->EnableAutoRange();
    EXPECT_EQ(S->VertScrollBar()->Range(), 800);

    // An explicit range of 200 leaves 200 - 150 = 50 to scroll, so 30 is a valid position. Scaling
    // by 144 / 96 makes the range 300 and takes the position back to 0, not to 45.
    S->VertScrollBar()->SetRange(200);
    S->VertScrollBar()->SetPosition(30);
    S->ScaleBy(144, 96);
    EXPECT_EQ(S->VertScrollBar()->Range(), 300);
    EXPECT_EQ(S->VertScrollBar()->Position(), 0);
}

TEST_F(ZpScrolling, PanGestureMovesTheContentWithTheFinger)
{
    bool Handled = false;
    // The first event gives the starting point. The second is 30 pixels higher, and the content
    // follows the finger up, so the position rises by 30.
    S->DoGesture(TGestureEventInfo{igiPan, TPoint(0, 0), true}, Handled);
    EXPECT_TRUE(Handled);
    S->DoGesture(TGestureEventInfo{igiPan, TPoint(0, -30), false}, Handled);
    EXPECT_EQ(S->VertScrollBar()->Position(), 30);
    EXPECT_TRUE(S->PanGestureWanted());
    // A child of 50 pixels fits the view, which leaves nothing to pan.
    Tall->SetHeight(50);
    EXPECT_FALSE(S->PanGestureWanted());
}

TEST_F(ZpScrolling, AChildGrowingWhileItPaintsMovesTheBarsAndIsPaintedAfterItsPaint)
{
    auto *V = S->VertScrollBar();
    auto *Grower = Child<TGrowingChild>(S, 110, 0, 60, 40);
    for (int i = 0; i < 100 && !Grower->Paints; ++i) {
        Grower->Repaint();
        QCoreApplication::processEvents();
    }
    ASSERT_GT(Grower->Paints, 0) << "painting needs the window on the screen";
    V->SetPosition(30);
    QStringList Warnings;
    gWarnings = &Warnings;
    // Nothing between here and the restoring call may leave the test early, as an ASSERT would:
    // the handler would stay installed with gWarnings pointing at a destroyed list.
    const QtMessageHandler Old = qInstallMessageHandler(CaptureWarnings);
    Grower->GrowTo = 900;
    const int Before = Grower->Paints;
    for (int i = 0; i < 100 && Grower->Height() != 900; ++i) {
        Grower->Repaint();
        QCoreApplication::processEvents();
    }
    // One more round of events lets a paint requested during the growing paint arrive.
    QCoreApplication::processEvents();
    qInstallMessageHandler(Old);
    gWarnings = nullptr;
    EXPECT_EQ(Grower->Height(), 900);
    EXPECT_EQ(V->Range(), 900) << "the range follows the grown child";
    EXPECT_EQ(V->Position(), 30);
    // The growing paint accounts for Before + 1, so anything above that is a paint that came after
    // the resize.
    EXPECT_GT(Grower->Paints, Before + 1) << "the grown child is painted again after its paint";
    EXPECT_TRUE(Warnings.isEmpty()) << Warnings.join(u'\n').toStdString();
}

TEST_F(ZpScrolling, PaintingWhatIsInvalidLeavesOtherMessagesQueued)
{
    int Handled = 0;
    HWND W = AllocateHWnd([&](TMessage &M) {
        if (M.Msg == WM_APP + 1)
            ++Handled;
    });
    // PostMessage only queues, so the count can rise only when something takes the message out.
    // The paint call must leave it there for processEvents.
    PostMessage(W, WM_APP + 1, 0, 0);
    MyApplicationProcessPaintMessages();
    EXPECT_EQ(Handled, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Handled, 1);
    DeallocateHWnd(W);
}

TEST_F(ZpScrolling, ALineStepPaintsOnlyThePanelsItUncoversAndShowsWhatAFullPaintShows)
{
    auto *Grid = Child<TTestScroller>(Form.get(), 10, 170, 380, 120);
    Grid->SetColor(clWhite);
    std::vector<TCountingPanel *> Panels;
    for (int i = 0; i < 60; ++i) {
        // Five columns and twelve rows: the last column ends at 6 + 4 * 86 + 80 = 430 and the last
        // row at 6 + 11 * 30 + 24 = 360, so both bars are needed in 380 by 120.
        auto *P = Child<TCountingPanel>(Grid, 6 + i % 5 * 86, 6 + i / 5 * 30, 80, 24);
        P->SetCaption(QStringLiteral("Položka %1").arg(i + 1));
        Panels.push_back(P);
    }
    Grid->VertScrollBar()->SetSmooth(false);
    Grid->VertScrollBar()->SetIncrement(10);
    Grid->HorzScrollBar()->SetSmooth(false);
    Grid->HorzScrollBar()->SetIncrement(13);
    ASSERT_TRUE(Grid->HorzScrollBar()->IsScrollBarVisible());
    ASSERT_FALSE(zptest::OnScreen(Form.get()).isNull());
    // Reads and clears the counters in one go, so each call reports just the paints since the one
    // before.
    const auto Painted = [&] {
        int N = 0;
        for (TCountingPanel *P : Panels)
            N += std::exchange(P->Paints, 0);
        return N;
    };
    Painted();

    // The steps down and right come first, so the steps back have room to move. SB_LINEDOWN has
    // the same value as SB_LINERIGHT, which is why it serves for WM_HSCROLL.
    const std::pair<UINT, int> Steps[] = {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN},
        {WM_HSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEUP}, {WM_HSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_PAGEDOWN}};
    for (const auto &[Msg, Code] : Steps) {
        const TPoint Was(Panels.front()->Left(), Panels.front()->Top());
        Grid->Perform(Msg, MAKEWPARAM(Code, 0), 0);
        const QPoint Moved(Panels.front()->Left() - Was.X, Panels.front()->Top() - Was.Y);
        ASSERT_NE(Moved, QPoint(0, 0)) << Msg << " " << Code;
        // What the step uncovered in the client area, and the strips under the bars.
        const QRect Client(0, 0, Grid->ClientWidth(), Grid->ClientHeight());
        // For a move of (0, -10) the first part is the lowest 10 rows of the client area, since
        // its shifted copy covers the rest. The second part is the window less its client area.
        const QRegion Uncovered = (QRegion(Client) - QRegion(Client.translated(Moved))) +
                                  (QRegion(0, 0, Grid->Width(), Grid->Height()) - Client);
        // Each panel touching the region adds 1, so a panel painted twice in one step can break
        // the upper limit as well.
        int Expected = 0;
        for (TCountingPanel *P : Panels)
            Expected += Uncovered.intersects(P->BoundsRect().ToQRect());
        const QImage After = zptest::OnScreen(Form.get());
        // Counts are taken before the comparison with a fresh paint; the Painted() that ends the
        // loop throws away what was counted since.
        const int N = Painted();
        EXPECT_GE(N, 1) << Msg << " " << Code;
        EXPECT_LE(N, Expected) << Msg << " " << Code << ": the panels that only moved keep their pixels";
        EXPECT_EQ(After, zptest::PaintedAfresh(Form.get())) << Msg << " " << Code << ": the moved pixels are what a paint gives";
        Painted();
    }
}
