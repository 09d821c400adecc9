// Window timers: WM_TIMER to handle-only windows and to windowed controls on the plain timers'
// clock, restarted, killed, ended with their window, and refused with the class library's error.
#include "GuiTestSupport.h"

#include "platform/Controls.h"
#include "platform/OutOfResources.h"
#include "platform/Threads.h"
#include "platform/WindowTimers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

struct TTick
{
    UINT_PTR ID;
    std::uint64_t At;
    bool operator==(const TTick &) const = default;
};

// A handle-only window that records its WM_TIMER messages with the clock's time (the time
// Advance has reached: a test that looks at the times moves the clock in steps).
struct TTickWindow
{
    explicit TTickWindow(TManualClock &Clock) : FClock(Clock)
    {
        Wnd = AllocateHWnd([this](TMessage &M) {
            if (M.Msg == WM_TIMER) {
                Ticks.push_back({UINT_PTR(M.WParam), FClock.NowMs()});
                if (OnTick)
                    OnTick(UINT_PTR(M.WParam));
            }
        });
    }
    ~TTickWindow() { DeallocateHWnd(Wnd); }
    HWND Wnd = 0;
    std::vector<TTick> Ticks;
    std::function<void(UINT_PTR)> OnTick;

private:
    TManualClock &FClock;
};

std::vector<UINT_PTR> Ids(const TTickWindow &W)
{
    std::vector<UINT_PTR> Out;
    for (const TTick &T : W.Ticks)
        Out.push_back(T.ID);
    return Out;
}

class TTimerControl : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    int Timers = 0;
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_TIMER && Message.WParam == 7)
            ++Timers;
        TCustomControl::WndProc(Message);
    }
};

TEST(WindowTimers, AHandleOnlyWindowGetsWMTimerOnTheManualClock)
{
    TManualClock Clock(1000);
    const TClockGuard Guard(Clock);
    TTickWindow W(Clock);

    EXPECT_EQ(SetTimer(W.Wnd, 1, 100), 1u);
    EXPECT_EQ(SetTimer(W.Wnd, 2, 250), 2u);
    EXPECT_EQ(WindowTimerCount(W.Wnd), 2);
    Clock.Advance(99);
    EXPECT_TRUE(W.Ticks.empty());
    Clock.Advance(1);
    EXPECT_EQ(W.Ticks, (std::vector<TTick>{{1, 1100}}));
    // One jump over several elapses: every tick in the order of its due time.
    W.Ticks.clear();
    Clock.Advance(200);
    EXPECT_EQ(Ids(W), (std::vector<UINT_PTR>{1, 2, 1}));

    // Set again: restarted with the new elapse, counted from now.
    W.Ticks.clear();
    SetTimer(W.Wnd, 1, 40);
    Clock.Advance(39);
    EXPECT_TRUE(W.Ticks.empty());
    Clock.Advance(1);
    EXPECT_EQ(W.Ticks, (std::vector<TTick>{{1, 1340}}));

    // Killed: no more ticks; a second kill and a kill of an unknown id answer false.
    EXPECT_TRUE(KillTimer(W.Wnd, 1));
    EXPECT_FALSE(KillTimer(W.Wnd, 1));
    EXPECT_FALSE(KillTimer(W.Wnd, 99));
    W.Ticks.clear();
    Clock.Advance(159);
    EXPECT_TRUE(W.Ticks.empty());
    Clock.Advance(1);
    EXPECT_EQ(W.Ticks, (std::vector<TTick>{{2, 1500}}));
    EXPECT_TRUE(KillTimer(W.Wnd, 2));
    EXPECT_EQ(WindowTimerCount(W.Wnd), 0);
}

TEST(WindowTimers, AWindowRestartsAndKillsItsTimerFromItsOwnTick)
{
    TManualClock Clock(0);
    const TClockGuard Guard(Clock);
    TTickWindow W(Clock);
    // As an auto-scroll does: a long delay first, then short ticks, until it stops itself.
    W.OnTick = [&](UINT_PTR ID) {
        if (W.Ticks.size() == 1)
            SetTimer(W.Wnd, ID, 30);
        if (W.Ticks.size() == 3)
            KillTimer(W.Wnd, ID);
    };
    SetTimer(W.Wnd, 1, 1000);
    for (int I = 0; I < 2000; ++I)
        Clock.Advance(1);
    EXPECT_EQ(W.Ticks, (std::vector<TTick>{{1, 1000}, {1, 1030}, {1, 1060}}));
    EXPECT_EQ(WindowTimerCount(W.Wnd), 0);
}

TEST(WindowTimers, ElapsesBelowTheMinimumAreRaisedToIt)
{
    TManualClock Clock(0);
    const TClockGuard Guard(Clock);
    TTickWindow W(Clock);
    SetTimer(W.Wnd, 3, 1);
    Clock.Advance(9);
    EXPECT_TRUE(W.Ticks.empty());
    Clock.Advance(1);
    EXPECT_EQ(W.Ticks, (std::vector<TTick>{{3, USER_TIMER_MINIMUM}}));
}

TEST(WindowTimers, AControlGetsItsTicksUntilItGoes)
{
    GuiTest::PinFonts();
    TManualClock Clock(0);
    const TClockGuard Guard(Clock);
    auto *C = new TTimerControl(nullptr);
    const HWND Wnd = C->Handle();
    SetTimer(Wnd, 7, 50);
    Clock.Advance(120);
    EXPECT_EQ(C->Timers, 2);
    // The window's end takes its timers along; nothing reaches the freed control.
    delete C;
    EXPECT_EQ(WindowTimerCount(Wnd), 0);
    Clock.Advance(500);
}

TEST(WindowTimers, ARefusedTimerRaisesTheClassLibrarysError)
{
    const HWND Gone = AllocateHWnd([](TMessage &) {});
    DeallocateHWnd(Gone);
    try {
        SetTimer(Gone, 1, 100);
        FAIL() << "a timer for a window that is gone";
    } catch (const EOutOfResources &E) {
        EXPECT_EQ(E.Message, QStringLiteral("ERROR: no timers"));
    }
    // Window timers belong to the user-interface thread: another thread is refused too.
    const HWND Wnd = AllocateHWnd([](TMessage &) {});
    bool Refused = false;
    std::thread Worker([&] {
        try {
            SetTimer(Wnd, 1, 100);
        } catch (const EOutOfResources &) {
            Refused = true;
        }
    });
    Worker.join();
    EXPECT_TRUE(Refused);
    EXPECT_EQ(WindowTimerCount(Wnd), 0);
    DeallocateHWnd(Wnd);
}

} // namespace
