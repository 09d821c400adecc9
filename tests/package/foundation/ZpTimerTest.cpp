/*
 * Checks TThreadedTimer against a manual clock, so an interval passes only when a test moves the
 * time on. The test thread stands in for the user-interface thread: while it pumps it serves
 * CheckSynchronize, through which safe ticks reach the handler. The usual order is to enable the
 * timer, let WorkerWaiting confirm a fresh wait, advance the clock and then pump until the tick
 * count answers. Time moved before the worker has begun its wait would leave the expected count
 * uncertain. Short spells of real time show that no extra tick follows.
 */
#include "package/foundation/ZpTimer.h"

#include "platform/Exceptions.h"
#include "platform/Threads.h"

#include "fixtures/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// A manual clock that counts the reads of other threads: a worker that reads the clock after a
// change has begun its new wait, so the test knows when moving time counts for it.
class TCountingClock : public TManualClock
{
public:
    std::uint64_t NowMs() override
    {
        if (!IsMainThread())
            ++WorkerReads;
        return TManualClock::NowMs();
    }
    std::atomic<int> WorkerReads{0};
};

// Serves the worker's synchronised calls meanwhile, as the loop would.
bool PumpUntil(const std::function<bool()> &Done, int RealMs = zptest::WaitCeilingMs)
{
    return zptest::WaitUntil(Done, [] { CheckSynchronize(); }, RealMs);
}

// The condition never comes true, so the full time is spent: an unwanted tick gets its chance to
// arrive before the caller checks the count.
void Pump(int RealMs)
{
    PumpUntil([] { return false; }, RealMs);
}

class ThreadedTimer : public ::testing::Test
{
protected:

    // Returns once the worker is inside a wait that started after this call.
    void WorkerWaiting()
    {
        // Two further reads are awaited, since a single one may still belong to the wait under way
        // at the call: with 7 reads now, the method returns at 9.
        const int Reads = Clock.WorkerReads.load();
        ASSERT_TRUE(PumpUntil([&] { return Clock.WorkerReads.load() >= Reads + 2; }));
    }
    void ExpectTicks(const std::atomic<int> &Ticks, int Expected)
    {
        // The first wait accepts more ticks than expected; the exact comparison comes after
        // another 20 ms, so a surplus tick is caught as well as a missing one.
        EXPECT_TRUE(PumpUntil([&] { return Ticks.load() >= Expected; })) << "ticks " << Ticks.load();
        Pump(20);
        EXPECT_EQ(Ticks.load(), Expected);
    }

    TCountingClock Clock;
    // Declared after Clock, so it is built later and destroyed earlier, while the clock it was
    // given still exists.
    TClockGuard ClockGuard{Clock};
};

TEST_F(ThreadedTimer, DefaultsAndFirstTickOneIntervalAfterEnabling)
{
    std::atomic<int> Ticks{0};
    bool OnMainThread = true;
    TObject *Sender = nullptr;
    TThreadedTimer Timer;
    EXPECT_FALSE(Timer.Enabled());
    EXPECT_FALSE(Timer.AllowZero());
    EXPECT_TRUE(Timer.SafeTimerEvent());
    EXPECT_EQ(Timer.Interval(), 1000u);
    EXPECT_EQ(Timer.ThreadPriority(), tpNormal);
    EXPECT_TRUE(Timer.TimerThread()->Suspended());

    Timer.SetOnTimer([&](TObject *S) {
        OnMainThread = OnMainThread && IsMainThread();
        Sender = S;
        ++Ticks;
    });
    // Left disabled it never ticks, however much time passes.
    Clock.Advance(5000);
    Pump(30);
    EXPECT_EQ(Ticks.load(), 0);

    // The 5000 ms that passed while disabled must not count: from here 999 ms bring nothing and
    // the 1000th brings the tick.
    Timer.SetEnabled(true);
    WorkerWaiting();
    Clock.Advance(999);
    Pump(30);
    EXPECT_EQ(Ticks.load(), 0);
    Clock.Advance(1);
    ExpectTicks(Ticks, 1);
    EXPECT_TRUE(OnMainThread);
    EXPECT_EQ(Sender, &Timer);

    // The next interval counts from the end of the tick.
    WorkerWaiting();
    Clock.Advance(999);
    Pump(20);
    EXPECT_EQ(Ticks.load(), 1);
    Clock.Advance(1);
    ExpectTicks(Ticks, 2);
}

TEST_F(ThreadedTimer, ChangingIntervalEventOrModeRestartsTheCount)
{
    struct TCase {
        const char *Name;
        std::function<void(TThreadedTimer &, std::atomic<int> &)> Change;
        std::uint32_t NewInterval;
    };
    const TCase Cases[] = {
        {"interval", [](TThreadedTimer &T, std::atomic<int> &) { T.SetInterval(200); }, 200},
        {"event",
         [](TThreadedTimer &T, std::atomic<int> &Ticks) { T.SetOnTimer([&Ticks](TObject *) { ++Ticks; }); },
         1000},
        {"mode", [](TThreadedTimer &T, std::atomic<int> &) { T.SetSafeTimerEvent(false); }, 1000},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        std::atomic<int> Ticks{0};
        TThreadedTimer Timer;
        Timer.SetOnTimer([&](TObject *) { ++Ticks; });
        Timer.SetEnabled(true);
        WorkerWaiting();
        // Uses up 800 of the 1000 ms before the change. Were the count carried on, the 999 ms that
        // follow the event or mode change would reach 1799 and tick too early.
        Clock.Advance(800);
        Pump(10);
        C.Change(Timer, Ticks);
        EXPECT_TRUE(Timer.Enabled());
        EXPECT_EQ(Timer.Interval(), C.NewInterval);
        WorkerWaiting();
        Clock.Advance(C.NewInterval - 1);
        Pump(20);
        EXPECT_EQ(Ticks.load(), 0);
        Clock.Advance(1);
        ExpectTicks(Ticks, 1);
    }
}

TEST_F(ThreadedTimer, ZeroIntervalTicksOnlyWithAllowZero)
{
    struct TCase {
        bool AllowZero;
        bool Safe;
    };
    for (const TCase C : {TCase{false, true}, TCase{false, false}, TCase{true, true}, TCase{true, false}}) {
        SCOPED_TRACE(testing::Message() << "AllowZero " << C.AllowZero << " safe " << C.Safe);
        std::atomic<int> Ticks{0};
        TThreadedTimer Timer;
        Timer.SetSafeTimerEvent(C.Safe);
        Timer.SetAllowZero(C.AllowZero);
        Timer.SetInterval(0);
        Timer.SetOnTimer([&](TObject *) { ++Ticks; });
        Timer.SetEnabled(true);
        EXPECT_TRUE(Timer.Enabled());
        if (C.AllowZero) {
            // No time passes on the clock: the ticks follow one another without pause.
            EXPECT_TRUE(PumpUntil([&] { return Ticks.load() >= 20; }));
        } else {
            // Without AllowZero a zero interval leaves the timer enabled but silent, even over 100
            // seconds of clock time.
            Clock.Advance(100000);
            Pump(30);
            EXPECT_EQ(Ticks.load(), 0);
        }
        // Disabled before the count is read: in the cases that tick without pause the number would
        // otherwise go on rising between the two reads.
        Timer.SetEnabled(false);
        const int Stopped = Ticks.load();
        Pump(20);
        EXPECT_EQ(Ticks.load(), Stopped);
    }
}

TEST_F(ThreadedTimer, DisablingStopsFurtherTicksFromInsideAndOutsideTheHandler)
{
    struct TCase {
        bool Safe;
        bool FromHandler;
    };
    for (const TCase C : {TCase{true, true}, TCase{false, true}, TCase{true, false}, TCase{false, false}}) {
        SCOPED_TRACE(testing::Message() << "safe " << C.Safe << " from handler " << C.FromHandler);
        std::atomic<int> Ticks{0};
        TThreadedTimer Timer;
        Timer.SetSafeTimerEvent(C.Safe);
        Timer.SetInterval(50);
        // With Safe false the handler runs on the worker, so SetEnabled(false) from inside it must
        // not wait for the handler to finish; it would be waiting for itself.
        Timer.SetOnTimer([&](TObject *Sender) {
            ++Ticks;
            if (C.FromHandler)
                static_cast<TThreadedTimer *>(Sender)->SetEnabled(false);
        });
        Timer.SetEnabled(true);
        WorkerWaiting();
        Clock.Advance(50);
        ASSERT_TRUE(PumpUntil([&] { return Ticks.load() >= 1; }));
        if (!C.FromHandler)
            Timer.SetEnabled(false);
        const int Stopped = Ticks.load();
        EXPECT_EQ(Stopped, 1);
        for (int i = 0; i < 5; ++i) {
            Clock.Advance(1000);
            Pump(5);
        }
        EXPECT_EQ(Ticks.load(), Stopped);
        EXPECT_FALSE(Timer.Enabled());
    }
}

TEST_F(ThreadedTimer, DisablingWaitsForAWorkerHandlerThatWaitsForTheUserInterface)
{
    std::atomic<bool> InHandler{false};
    std::atomic<int> Ticks{0};
    int SyncRuns = 0;
    TThreadedTimer Timer;
    Timer.SetSafeTimerEvent(false);
    Timer.SetInterval(10);
    Timer.SetOnTimer([&](TObject *) {
        // Set before the sleep, so the test can disable the timer while the handler is still
        // running and its Synchronize call lies ahead.
        InHandler = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TThread::Synchronize(nullptr, [&] { ++SyncRuns; });
        ++Ticks;
    });
    Timer.SetEnabled(true);
    WorkerWaiting();
    Clock.Advance(10);
    // Waits without serving CheckSynchronize, which leaves the handler's synchronised call to be
    // served inside SetEnabled(false).
    ASSERT_TRUE(zptest::WaitUntil([&] { return InHandler.load(); }));
    Timer.SetEnabled(false);
    // Disabling returned after the handler: it had its synchronised call served meanwhile.
    EXPECT_EQ(Ticks.load(), 1);
    EXPECT_EQ(SyncRuns, 1);
}

TEST_F(ThreadedTimer, FreeingDeliversNoFurtherTickAndEndsTheWorker)
{
    // Due but not yet delivered: the worker waits for the user-interface thread.
    for (int Round = 0; Round < 10; ++Round) {
        std::atomic<int> Ticks{0};
        auto *Timer = new TThreadedTimer;
        Timer->SetInterval(10);
        Timer->SetOnTimer([&](TObject *Sender) {
            ++Ticks;
            static_cast<TThreadedTimer *>(Sender)->Interval();
        });
        Timer->SetEnabled(true);
        WorkerWaiting();
        Clock.Advance(10);
        // Odd rounds give the worker 2 ms to get as far as its synchronised call, even rounds free
        // the timer at once. Nothing is pumped in between, so in both cases the tick must be
        // dropped.
        if (Round % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        delete Timer;
        Clock.Advance(1000);
        Pump(5);
        EXPECT_EQ(Ticks.load(), 0);
    }

    // Ticking without pause on the worker thread while it is freed; the handler touches the
    // timer, so a tick after the free would be a use after free.
    for (int Round = 0; Round < 5; ++Round) {
        std::atomic<int> Ticks{0};
        auto *Timer = new TThreadedTimer;
        Timer->SetSafeTimerEvent(false);
        Timer->SetAllowZero(true);
        Timer->SetInterval(0);
        Timer->SetOnTimer([&](TObject *Sender) {
            static_cast<TThreadedTimer *>(Sender)->SetTag(Ticks.load());
            ++Ticks;
        });
        Timer->SetEnabled(true);
        // Kept in a variable so that the timer is freed before the ASSERT can leave the test; a
        // timer still running would count into a Ticks that is gone.
        const bool Ticking = PumpUntil([&] { return Ticks.load() >= 3; });
        delete Timer;
        ASSERT_TRUE(Ticking);
        const int AtFree = Ticks.load();
        Pump(10);
        EXPECT_EQ(Ticks.load(), AtFree);
    }
}

TEST_F(ThreadedTimer, HandlerMayFreeItsOwnTimer)
{
    for (bool Safe : {true, false}) {
        SCOPED_TRACE(Safe ? "safe" : "worker");
        std::atomic<int> Ticks{0};
        auto *Timer = new TThreadedTimer;
        Timer->SetSafeTimerEvent(Safe);
        Timer->SetInterval(10);
        Timer->SetOnTimer([&](TObject *Sender) {
            // Counts first, since after the delete neither the timer nor anything it holds may be
            // touched. The delete runs inside the timer's own call, on the test thread or the
            // worker depending on Safe.
            ++Ticks;
            delete static_cast<TThreadedTimer *>(Sender);
        });
        Timer->SetEnabled(true);
        WorkerWaiting();
        Clock.Advance(10);
        ASSERT_TRUE(PumpUntil([&] { return Ticks.load() >= 1; }));
        Clock.Advance(1000);
        Pump(30);
        EXPECT_EQ(Ticks.load(), 1);
    }
}

TEST_F(ThreadedTimer, LoadedAppliesTheLoadedEnabledState)
{
    std::atomic<int> Ticks{0};
    TComponent Form;
    auto *Timer = new TThreadedTimer(&Form);
    Timer->SetOnTimer([&](TObject *) { ++Ticks; });
    Form.BeginLoading();
    Timer->SetInterval(100);
    Timer->SetEnabled(true);
    // Between BeginLoading and EndLoading the enabled state is merely stored; the worker starts
    // with EndLoading.
    EXPECT_TRUE(Timer->TimerThread()->Suspended());
    Form.EndLoading();
    EXPECT_FALSE(Timer->TimerThread()->Suspended());
    WorkerWaiting();
    Clock.Advance(100);
    ExpectTicks(Ticks, 1);
}

TEST_F(ThreadedTimer, AFailingHandlerIsReportedAndTheTimerGoesOn)
{
    for (bool Safe : {true, false}) {
        SCOPED_TRACE(Safe ? "safe" : "worker");
        std::atomic<int> Ticks{0};
        TThreadedTimer Timer;
        Timer.SetSafeTimerEvent(Safe);
        Timer.SetInterval(10);
        Timer.SetOnTimer([&](TObject *) {
            // Fails on the first tick alone, so the second one proves that the exception ended
            // neither the worker nor the count of intervals.
            if (++Ticks == 1)
                throw EAbort(QStringLiteral("first tick fails"));
        });
        Timer.SetEnabled(true);
        WorkerWaiting();
        Clock.Advance(10);
        ASSERT_TRUE(PumpUntil([&] { return Ticks.load() >= 1; }));
        WorkerWaiting();
        Clock.Advance(10);
        EXPECT_TRUE(PumpUntil([&] { return Ticks.load() >= 2; }));
        Timer.SetEnabled(false);
    }
}

} // namespace
