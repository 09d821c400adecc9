/*
 * Runs real threads against the thread, lock, event, clock and thread-list classes. Worker bodies
 * are mostly lambdas that record what they saw in the test's locals, which are checked after the
 * worker has ended or reached a known state. Where a worker needs the main thread, the test spins
 * the loop with PumpUntil or relies on WaitFor to serve the call. Tests that signal an event or
 * move a manual clock first wait until the waiter is counted. Many also hold a scope-exit guard
 * that lets waiters go, so that a failed assertion does not leave a joining destructor blocked for
 * good.
 */
#include "platform/Threads.h"

#include "MainLoopSupport.h"
#include "fixtures/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A thread whose Execute is a function given by the test.
class TTestThread : public TThread
{
public:
    using TBody = std::function<void(TTestThread &Self)>;
    // Start is called in the constructor's body, after FBody has its value, so Execute cannot meet
    // an empty function. With StartNow false the thread stays suspended, which lets a test set
    // OnTerminate or SetFreeOnTerminate before anything runs.
    explicit TTestThread(TBody Body, bool StartNow = true) : FBody(std::move(Body))
    {
        if (StartNow)
            Start();
    }
    ~TTestThread() override
    {
        // Stop before FBody goes: Execute still uses it.
        if (!Suspended() && !Finished()) {
            // Reached only for a thread that was started and has not finished. WaitFor raises
            // EThread on one never started, and an exception leaving a destructor would end the
            // program.
            Terminate();
            WaitFor();
        }
    }

    void SetReturnValue(int Value) { ReturnValue = Value; }
    using TThread::CheckTerminated;
    using TThread::Queue;
    using TThread::Synchronize;

    // Shared by all tests in the process, so a test that reads it sets it to 0 first. Only
    // TCountedThread adds to it. It is atomic because a self-freeing thread may count while the
    // test polls.
    static std::atomic<int> Destroyed;

protected:
    void Execute() override { FBody(*this); }

private:
    TBody FBody;
};

std::atomic<int> TTestThread::Destroyed{0};

class TCountedThread : public TTestThread
{
public:
    using TTestThread::TTestThread;
    // A derived destructor runs before those of its bases, so a raised count shows that
    // destruction has begun, not that the thread itself is gone.
    ~TCountedThread() override { ++Destroyed; }
};

using ThreadTest = NoThreadLeakTest;

// Puts a manual clock in force for one test.
class ManualClockTest : public NoThreadLeakTest
{
protected:
    TManualClock Clock{5000};
    // Must stay below Clock: members are destroyed in reverse order, so the guard goes while the
    // clock it was given still exists.
    TClockGuard ClockGuard{Clock};
};

} // namespace

TEST_F(ThreadTest, ExecuteRunsOnItsOwnThreadAndWaitForGivesReturnValue)
{
    // The starting values are the wrong answers, so a body that never ran fails the checks. Plain
    // variables are enough because they are read only after WaitFor has seen the thread end.
    TThreadID SeenID = 0;
    TThread *SeenCurrent = nullptr;
    bool SeenMain = true;
    TTestThread T([&](TTestThread &Self) {
        SeenID = GetCurrentThreadId();
        SeenCurrent = TThread::CurrentThread();
        SeenMain = IsMainThread();
        Self.SetReturnValue(42);
    });
    EXPECT_EQ(T.WaitFor(), 42);
    EXPECT_TRUE(T.Finished());
    EXPECT_EQ(SeenID, T.ThreadID());
    EXPECT_NE(SeenID, MainThreadID);
    EXPECT_EQ(SeenCurrent, &T);
    EXPECT_FALSE(SeenMain);
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(GetCurrentThreadId(), MainThreadID);
    // The main thread is not a TThread object, so it has no current one.
    EXPECT_EQ(TThread::CurrentThread(), nullptr);
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyAfterStartAndStartsOnce)
{
    std::atomic<bool> Ran{false};
    TTestThread T([&](TTestThread &) { Ran = true; }, false);
    EXPECT_TRUE(T.Suspended());
    // Nothing would ever end a wait for a thread that was not started, so WaitFor raises instead
    // of blocking.
    EXPECT_THROW(T.WaitFor(), EThread);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Ran);
    T.Resume();
    T.WaitFor();
    EXPECT_TRUE(Ran);
    // The two differ once the thread has been started: a second Start raises, while Resume does
    // nothing.
    EXPECT_THROW(T.Start(), EThread);
    EXPECT_NO_THROW(T.Resume());
}

TEST_F(ThreadTest, UnstartedThreadIsFreedWithoutRunning)
{
    std::atomic<bool> Ran{false};
    {
        // Leaving the block runs the destructor with Suspended still true, so it skips Terminate
        // and WaitFor.
        TTestThread T([&](TTestThread &) { Ran = true; }, false);
    }
    EXPECT_FALSE(Ran);
}

TEST_F(ThreadTest, ExceptionOfExecuteBecomesFatalException)
{
    TTestThread T([](TTestThread &) { throw EConvertError(QStringLiteral("bad")); });
    T.WaitFor();
    // Must be an ASSERT: rethrowing an empty exception pointer below is undefined behaviour.
    ASSERT_TRUE(T.FatalException());
    try {
        std::rethrow_exception(T.FatalException());
    } catch (const EConvertError &E) {
        EXPECT_EQ(E.Message, QStringLiteral("bad"));
    }
}

TEST_F(ThreadTest, TerminateIsSeenByExecuteAndCheckTerminatedAborts)
{
    std::atomic<bool> Aborted{false};
    std::atomic<bool> Entered{false};
    TTestThread T([&](TTestThread &Self) {
        Entered = true;
        while (!Self.Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        try {
            // The loop above ends only once Terminated is true, so this call has to raise EAbort.
            // Aborted stays false if it returns normally.
            Self.CheckTerminated();
        } catch (const EAbort &) {
            Aborted = true;
        }
    });
    // Terminated before it ran, a thread skips Execute: wait until Execute is under way.
    ASSERT_TRUE(zptest::WaitUntil([&] { return Entered.load(); }));
    T.Terminate();
    T.WaitFor();
    EXPECT_TRUE(Aborted);
}

TEST_F(ThreadTest, WaitForOnItselfRaises)
{
    std::atomic<bool> Raised{false};
    TTestThread T([&](TTestThread &Self) {
        try {
            // A thread waiting for its own end could never finish, so the call must raise EThread
            // at once.
            Self.WaitFor();
        } catch (const EThread &) {
            Raised = true;
        }
    });
    T.WaitFor();
    EXPECT_TRUE(Raised);
}

TEST_F(ThreadTest, SynchronizeRunsOnTheUserInterfaceThreadAndReturnsAfterIt)
{
    std::atomic<bool> MethodRanOnMain{false};
    std::atomic<bool> MethodDone{false};
    std::atomic<bool> DoneSeenAfterReturn{false};
    std::atomic<bool> Returned{false};
    TTestThread T([&](TTestThread &Self) {
        Self.Synchronize([&] {
            MethodRanOnMain = IsMainThread();
            // Stretches the method, so that a Synchronize that returned too early would read
            // MethodDone while it is still false.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            MethodDone = true;
        });
        DoneSeenAfterReturn = MethodDone.load();
        Returned = true;
    });
    // Without the loop spinning, nothing may run.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(MethodDone);
    EXPECT_FALSE(Returned);
    // Spinning the loop is what lets the method run. Returned is set after Synchronize comes back,
    // so it proves the whole round trip and not just the method.
    ASSERT_TRUE(PumpUntil([&] { return Returned.load(); }));
    T.WaitFor();
    EXPECT_TRUE(MethodRanOnMain);
    EXPECT_TRUE(DoneSeenAfterReturn);
}

TEST_F(ThreadTest, SynchronizeRaisesTheMethodsExceptionInTheWorker)
{
    // Not atomic: the worker writes it before it finishes, and the test reads it only after
    // WaitFor.
    QString Caught;
    TTestThread T([&](TTestThread &Self) {
        try {
            Self.Synchronize([] { throw EListError(QStringLiteral("from the UI thread")); });
        } catch (const EListError &E) {
            Caught = E.Message;
        }
    });
    // Polls Finished while pumping, so it is the loop that serves the call here and not WaitFor.
    ASSERT_TRUE(PumpUntil([&] { return T.Finished(); }));
    T.WaitFor();
    EXPECT_EQ(Caught, QStringLiteral("from the UI thread"));
}

TEST_F(ThreadTest, SynchronizeOnTheUserInterfaceThreadRunsAtOnce)
{
    bool Ran = false;
    // The main thread cannot wait for itself to serve a call, so the method runs inside
    // Synchronize. A plain bool is enough, as no second thread takes part.
    TThread::Synchronize(nullptr, [&] { Ran = true; });
    EXPECT_TRUE(Ran);
    Ran = false;
    // Queue does not postpone the call either when made on this thread: Ran is true as soon as it
    // returns, with no pumping.
    TThread::Queue(nullptr, [&] { Ran = true; });
    EXPECT_TRUE(Ran);
}

TEST_F(ThreadTest, ThreadWaitingInSynchronizeEndsWhenTerminatedAndWaitedFor)
{
    // The user-interface thread does not spin its loop: WaitFor itself must serve the call.
    std::atomic<bool> MethodRan{false};
    std::atomic<bool> Entered{false};
    TTestThread T([&](TTestThread &Self) {
        Entered = true;
        // At least one call, also when Terminate came first: nothing but WaitFor can serve it.
        do
            Self.Synchronize([&] { MethodRan = true; });
        while (!Self.Terminated());
    });
    ASSERT_TRUE(zptest::WaitUntil([&] { return Entered.load(); }));
    T.Terminate();
    // If WaitFor only blocked, the two threads would wait for each other: the worker for its
    // method to run, the main thread for the worker to end.
    T.WaitFor();
    EXPECT_TRUE(MethodRan);
}

TEST_F(ThreadTest, FreeingAThreadWaitingInSynchronizeEndsCleanly)
{
    std::atomic<bool> Entered{false};
    auto *T = new TTestThread([&](TTestThread &Self) {
        Entered = true;
        Self.Synchronize([] {});
    });
    while (!Entered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The destructor finds the thread running and calls Terminate, then WaitFor. Coming back from
    // delete is the whole check; a deadlock would show as a test that hangs.
    delete T;
}

TEST_F(ThreadTest, QueueRunsLaterOnTheUserInterfaceThread)
{
    std::atomic<int> Ran{0};
    // Starts true and is combined with each call's answer, so a single call on the wrong thread
    // leaves it false for good. The count of 3 rules out that no call ran.
    std::atomic<bool> RanOnMain{true};
    TTestThread T([&](TTestThread &Self) {
        // Queue does not wait, so a call may run after this body has returned. The calls therefore
        // capture only locals of the test, which outlive T, and not the loop's I.
        for (int I = 0; I < 3; ++I)
            Self.Queue([&] {
                RanOnMain = RanOnMain && IsMainThread();
                ++Ran;
            });
    });
    // WaitFor serves queued calls too, as the loop would.
    T.WaitFor();
    PumpUntil([&] { return Ran == 3; });
    EXPECT_EQ(Ran, 3);
    EXPECT_TRUE(RanOnMain);
}

TEST_F(ThreadTest, QueuedCallsOfAFreedThreadAreDropped)
{
    std::atomic<bool> Ran{false};
    // Never started, so the queued call cannot be served by a WaitFor and is still pending when
    // the object is deleted.
    auto *T = new TTestThread([&](TTestThread &) {}, false);
    // Queued on the thread's behalf from elsewhere, as a worker would before it ends.
    std::thread Other([&] { TThread::Queue(T, [&] { Ran = true; }); });
    Other.join();
    delete T;
    // Gives a call that was wrongly kept the chance to run; without pumping, Ran would stay false
    // in any case.
    PumpFor(30);
    EXPECT_FALSE(Ran);
}

TEST_F(ThreadTest, OnTerminateRunsOnTheUserInterfaceThreadWithTheThreadAsSender)
{
    std::atomic<bool> OnMain{false};
    TObject *Sender = nullptr;
    TTestThread T([](TTestThread &) {}, false);
    // Set before Start, so the thread cannot end before the handler is in place. Nothing pumps the
    // loop in this test: WaitFor alone gets the handler run on the main thread.
    T.OnTerminate = [&](TObject *S) {
        OnMain = IsMainThread();
        Sender = S;
    };
    T.Start();
    T.WaitFor();
    EXPECT_TRUE(OnMain);
    EXPECT_EQ(Sender, &T);
}

TEST_F(ThreadTest, FreeOnTerminateDeletesTheObjectAfterOnTerminate)
{
    TTestThread::Destroyed = 0;
    std::atomic<bool> Terminated{false};
    auto *T = new TCountedThread([](TTestThread &) {}, false);
    T->SetFreeOnTerminate(true);
    T->OnTerminate = [&](TObject *) { Terminated = true; };
    T->Start();
    // T must not be touched after Start, since the object deletes itself at a time the test does
    // not control. The static count is the only thing left to poll.
    ASSERT_TRUE(PumpUntil([&] { return TTestThread::Destroyed.load() == 1; }));
    // Read straight after the count reached 1, so it also shows the order: the handler ran before
    // the destructor.
    EXPECT_TRUE(Terminated);
}

// The last of a thread's exit (thread-local destructors, libraries' per-thread clean-up) runs
// after its object has freed itself; JoinEndedThreads waits for that too.
namespace {
std::atomic<int> GThreadExitsDone{0};
struct TSlowThreadExit
{
    // Only a thread that sets this pays the delay and is counted, so other threads that come to
    // have this object exit as usual.
    bool Armed = false;
    ~TSlowThreadExit()
    {
        if (!Armed)
            return;
        // Keeps the thread alive well after its object was destroyed, so a join that did not wait
        // for the real end would find fewer than Count exits.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ++GThreadExitsDone;
    }
};
// Built for a thread when that thread first uses it and destroyed as the thread exits, which is
// after Execute has returned.
thread_local TSlowThreadExit GSlowThreadExit;
} // namespace

TEST_F(ThreadTest, JoinEndedThreadsWaitsForTheVeryEndOfSelfFreeingThreads)
{
    TTestThread::Destroyed = 0;
    GThreadExitsDone = 0;
    constexpr int Count = 40; // more than one batch of ended threads
    for (int i = 0; i < Count; ++i) {
        // Setting Armed both creates this thread's own GSlowThreadExit and makes its destructor
        // count.
        auto *T = new TCountedThread([](TTestThread &) { GSlowThreadExit.Armed = true; }, false);
        T->SetFreeOnTerminate(true);
        T->Start();
    }
    ASSERT_TRUE(PumpUntil([&] { return TTestThread::Destroyed.load() == Count; }));
    TThread::JoinEndedThreads();
    // Destroyed reaching 40 says only that the objects are going; some threads may still be in
    // their 150 ms exit. All 40 exits are counted only if JoinEndedThreads waited for them.
    EXPECT_EQ(GThreadExitsDone.load(), Count);
}

TEST_F(ThreadTest, TerminateWakesAThreadWaitingOnAnEvent)
{
    // Manual-reset, not signalled and never set in this test, so only Terminate can end the
    // endless wait.
    TEvent Never(true, false);
    std::atomic<int> Result{-1};
    std::atomic<bool> Entered{false};
    TTestThread T([&](TTestThread &) {
        Entered = true;
        Result = Never.WaitFor(INFINITE);
    });
    // Entered alone is not enough: the thread could still be on its way to the wait. Waiters() ==
    // 1 shows that Terminate will meet a thread that is really blocked.
    ASSERT_TRUE(zptest::WaitUntil([&] { return Entered.load() && Never.Waiters() == 1; }));
    T.Terminate();
    T.WaitFor();
    EXPECT_EQ(Result, wrAbandoned);
    // A terminated thread's later waits do not block either.
    TEvent Other;
    TTestThread U([&](TTestThread &Self) {
        while (!Self.Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Result = Other.WaitFor(INFINITE);
    });
    U.Terminate();
    U.WaitFor();
    EXPECT_EQ(Result, wrAbandoned);
}

TEST_F(ThreadTest, TerminatingWhileTheAwaitedEventIsFreedIsSafe)
{
    // Terminate reaches the event a thread waits on; the event may be freed at the same moment.
    for (int Round = 0; Round < 50; ++Round) {
        auto *E = new TEvent;
        std::atomic<bool> Entered{false};
        TTestThread T([&](TTestThread &) {
            Entered = true;
            E->WaitFor(INFINITE);
        });
        // Freed only once the thread waits on it: freed earlier, its wait would begin on freed
        // memory.
        ASSERT_TRUE(zptest::WaitUntil([&] { return Entered.load() && E->Waiters() == 1; }));
        std::thread Freer([&] { delete E; });
        // Overlaps with the delete in Freer on purpose. Either one may reach the waiter first, and
        // the wait must end both ways; 50 rounds give different orders a chance to occur.
        T.Terminate();
        Freer.join();
        T.WaitFor();
    }
}

// Locks --------------------------------------------------------------------------------------

TEST_F(ThreadTest, CriticalSectionIsReentrantForItsOwnerAndExcludesOthers)
{
    TCriticalSection Lock;
    Lock.Enter();
    EXPECT_TRUE(Lock.TryEnter()); // the owner takes it again
    // The tries below run on other threads, because the owner's own TryEnter would succeed. -1
    // means that the try never ran. Trace: two entries, so refused; one Leave, still one entry,
    // refused again; second Leave, free, so taken.
    std::atomic<int> OtherGot{-1};
    std::thread([&] {
        OtherGot = Lock.TryEnter();
        if (OtherGot)
            Lock.Leave();
    }).join();
    EXPECT_EQ(OtherGot, 0);
    Lock.Leave();
    std::thread([&] {
        OtherGot = Lock.TryEnter();
        if (OtherGot)
            Lock.Leave();
    }).join();
    EXPECT_EQ(OtherGot, 0) << "taken twice, left once: still held";
    Lock.Leave();
    std::thread([&] {
        OtherGot = Lock.TryEnter();
        if (OtherGot)
            Lock.Leave();
    }).join();
    EXPECT_EQ(OtherGot, 1);
}

TEST_F(ThreadTest, CriticalSectionSerialisesUpdates)
{
    TCriticalSection Lock;
    long Counter = 0; // deliberately not atomic
    std::vector<std::thread> Workers;
    for (int W = 0; W < 4; ++W)
        Workers.emplace_back([&] {
            for (int I = 0; I < 20000; ++I) {
                // std::lock_guard calls lock() and unlock(), so TCriticalSection has to offer
                // those beside Enter and Leave.
                std::lock_guard Guard(Lock);
                ++Counter;
            }
        });
    for (auto &Worker : Workers)
        Worker.join();
    // 4 workers times 20000 rounds. Increments that overlapped could lose updates and give a
    // smaller number.
    EXPECT_EQ(Counter, 80000);
}

// Events -------------------------------------------------------------------------------------

TEST_F(ThreadTest, EventStatesWithoutWaiting)
{
    struct Case
    {
        const char *Name;
        bool ManualReset;
        bool Initial;
        // Results of two polls in a row; the second shows whether the first one used up the
        // signal.
        TWaitResult First, Second;
    };
    const Case Cases[] = {
        {"manual, signalled, stays signalled", true, true, wrSignaled, wrSignaled},
        {"auto, signalled, resets on release", false, true, wrSignaled, wrTimeout},
        {"manual, not signalled", true, false, wrTimeout, wrTimeout},
        {"auto, not signalled", false, false, wrTimeout, wrTimeout},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        TEvent E(C.ManualReset, C.Initial);
        // A time-out of 0 only polls. For the auto-reset event that starts signalled, this call
        // returns wrSignaled and clears it, so the next gives wrTimeout.
        EXPECT_EQ(E.WaitFor(0), C.First);
        EXPECT_EQ(E.WaitFor(0), C.Second);
        E.SetEvent();
        E.ResetEvent();
        EXPECT_EQ(E.WaitFor(0), wrTimeout) << "reset after set";
    }
    TSimpleEvent S;
    // TSimpleEvent takes no arguments: it starts unsignalled and, as the two successful polls
    // below show, stays signalled once set.
    EXPECT_EQ(S.WaitFor(0), wrTimeout);
    S.SetEvent();
    EXPECT_EQ(S.WaitFor(0), wrSignaled);
    EXPECT_EQ(S.WaitFor(0), wrSignaled);
}

TEST_F(ThreadTest, AutoResetEventReleasesOneWaiterPerSet)
{
    TEvent E(false, false);
    // Ended counts every waiter that came back, whatever its result, so the release guard also
    // stops when a wait returned something other than wrSignaled.
    std::atomic<int> Released{0}, Ended{0};
    std::vector<std::jthread> Waiters;
    for (int I = 0; I < 3; ++I)
        Waiters.emplace_back([&] {
            if (E.WaitFor(INFINITE) == wrSignaled)
                ++Released;
            ++Ended;
        });
    // However the test ends, the waiters go, also one that has not begun to wait yet: each set
    // releases one, so set it until every waiter has ended.
    const zptest::TScopeExit Release([&] { zptest::ReleaseUntil([&] { return Ended == 3; }, [&] { E.SetEvent(); }); });
    ASSERT_TRUE(zptest::WaitUntil([&] { return E.Waiters() == 3; }));
    // Each set releases one waiter, and the others go on waiting.
    for (int Set = 1; Set <= 3; ++Set) {
        SCOPED_TRACE(Set);
        E.SetEvent();
        // The next set must wait for this release: an auto-reset event holds one signal at most,
        // so two sets with no release between them could count as one.
        ASSERT_TRUE(zptest::WaitUntil([&] { return Released == Set; }));
        // Leaves 2, 1 and then 0 waiters for the three sets.
        EXPECT_EQ(E.Waiters(), 3 - Set);
        EXPECT_EQ(Released, Set);
    }
    for (auto &W : Waiters)
        W.join();
    EXPECT_EQ(Released, 3);
    EXPECT_EQ(E.WaitFor(0), wrTimeout) << "every set was taken by its waiter";
}

TEST_F(ThreadTest, ManualResetEventReleasesEveryWaiter)
{
    TEvent E(true, false);
    std::atomic<int> Released{0};
    std::vector<std::jthread> Waiters;
    for (int I = 0; I < 3; ++I)
        Waiters.emplace_back([&] {
            if (E.WaitFor(INFINITE) == wrSignaled)
                ++Released;
        });
    // One set is enough here, unlike for the auto-reset event: the signal stays, so a waiter that
    // comes late passes too. The guard is declared after Waiters and so runs before their
    // destructors join.
    const zptest::TScopeExit Release([&] { E.SetEvent(); });
    ASSERT_TRUE(zptest::WaitUntil([&] { return E.Waiters() == 3; }));
    E.SetEvent();
    for (auto &W : Waiters)
        W.join();
    EXPECT_EQ(Released, 3);
}

TEST_F(ThreadTest, TimedWaitTimesOutOnTheRealClock)
{
    TEvent E;
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(E.WaitFor(50), wrTimeout);
    // The bound lies a little under the 50 ms asked for, to allow for clock granularity. There is
    // no upper bound, since a busy machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(45));
}

TEST_F(ThreadTest, DestroyingAnEventAbandonsItsWaiters)
{
    auto *E = new TEvent;
    std::atomic<int> Result{-1};
    std::jthread Waiter([&] { Result = E->WaitFor(INFINITE); });
    // Touches E only while the waiter has no result. On the normal path E is already deleted when
    // this runs, but Result was set before the join, so the pointer is not used.
    const zptest::TScopeExit Release([&] {
        if (Result == -1)
            E->SetEvent();
    });
    ASSERT_TRUE(zptest::WaitUntil([&] { return E->Waiters() == 1; }));
    delete E; // returns once the waiter has left
    Waiter.join();
    EXPECT_EQ(Result, wrAbandoned);
}

// Clock --------------------------------------------------------------------------------------

TEST_F(ManualClockTest, TicksAndTimedWaitsFollowTheInstalledClock)
{
    EXPECT_EQ(GetTickCount64(), 5000u);
    EXPECT_EQ(GetTickCount(), 5000u);
    Clock.Advance(250);
    EXPECT_EQ(GetTickCount64(), 5250u);

    TEvent E;
    std::atomic<int> Result{-1};
    std::jthread Waiter([&] { Result = E.WaitFor(1000); });
    const zptest::TScopeExit Release(
        [&] { zptest::ReleaseUntil([&] { return Result != -1; }, [&] { Clock.Advance(1000000); }); });
    // Time moved before the wait took its deadline would not count for it.
    ASSERT_TRUE(zptest::WaitUntil([&] { return Clock.Waiters() == 1; }));
    // Real time passes here while manual time stands still, which shows that the wait does not
    // follow the real clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Result, -1) << "manual time has not moved: no time-out yet";
    // The wait began at 5250, so its deadline is 6250. This moves time to 6249, one tick short;
    // the next Advance(1) reaches 6250 and ends it.
    Clock.Advance(999);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Result, -1);
    Clock.Advance(1);
    Waiter.join();
    EXPECT_EQ(Result, wrTimeout);
}

TEST_F(ManualClockTest, SleepEndsWhenManualTimePassesItsEnd)
{
    std::atomic<bool> Woke{false};
    std::jthread Sleeper([&] {
        Sleep(100);
        Woke = true;
    });
    const zptest::TScopeExit Release(
        [&] { zptest::ReleaseUntil([&] { return Woke.load(); }, [&] { Clock.Advance(1000000); }); });
    ASSERT_TRUE(zptest::WaitUntil([&] { return Clock.Sleepers() == 1; }));
    // The sleep began at 5000 and ends at 5100. Time is now 5060, so it goes on; Advance(40)
    // reaches exactly 5100, which is enough to wake it.
    Clock.Advance(60);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Woke);
    Clock.Advance(40);
    Sleeper.join();
    EXPECT_TRUE(Woke);
}

TEST_F(ManualClockTest, CountsTheTimedWaitsAndSleepsOnIt)
{
    // What a test reads to know that a thread's wait has taken its deadline, so that moving
    // time counts for it.
    EXPECT_EQ(Clock.Waiters(), 0);
    EXPECT_EQ(Clock.WaitsBegun(), 0u);
    TEvent Timed, Untimed;
    std::atomic<int> TimedResult{-1}, UntimedResult{-1};
    std::atomic<bool> Slept{false};
    std::jthread A([&] { TimedResult = Timed.WaitFor(1000); });
    std::jthread B([&] {
        Sleep(100);
        Slept = true;
    });
    std::jthread C([&] { UntimedResult = Untimed.WaitFor(INFINITE); });
    const zptest::TScopeExit Release([&] {
        // All three must have ended before the guard stops: moving time frees A and B, but only
        // SetEvent can free C.
        zptest::ReleaseUntil([&] { return TimedResult != -1 && Slept && UntimedResult != -1; },
                             [&] {
                                 Clock.Advance(1000000);
                                 Untimed.SetEvent();
                             });
    });
    // The clock counts two waits, the timed one and the sleep. The endless wait shows only on its
    // own event, so that is asked separately.
    ASSERT_TRUE(zptest::WaitUntil([&] { return Clock.Waiters() == 2 && Untimed.Waiters() == 1; }));
    EXPECT_EQ(Clock.Sleepers(), 1);
    EXPECT_EQ(Clock.WaitsBegun(), 2u) << "a wait without a time-out is not the clock's";
    EXPECT_EQ(Timed.Waiters(), 1);

    // Time is now 5100: the sleep ends, while the timed wait runs until 6000. Waiters therefore
    // drops from 2 to 1.
    Clock.Advance(100);
    ASSERT_TRUE(zptest::WaitUntil([&] { return Slept.load() && Clock.Waiters() == 1; }));
    EXPECT_EQ(Clock.Sleepers(), 0);
    // 5100 + 900 = 6000, exactly the deadline of the timed wait.
    Clock.Advance(900);
    ASSERT_TRUE(zptest::WaitUntil([&] { return TimedResult.load() != -1 && Clock.Waiters() == 0; }));
    EXPECT_EQ(TimedResult, wrTimeout);
    EXPECT_EQ(Timed.Waiters(), 0);
    EXPECT_EQ(UntimedResult, -1);
    // A running total: it stays at 2 although both waits have ended, unlike Waiters, which is back
    // at 0.
    EXPECT_EQ(Clock.WaitsBegun(), 2u);
    Untimed.SetEvent();
    C.join();
    EXPECT_EQ(UntimedResult, wrSignaled);
    EXPECT_EQ(Untimed.Waiters(), 0);
}

TEST(ClockTest, TickCountWrapsAt32BitsAndTheDefaultClockComesBack)
{
    // One past the 32-bit range plus 5: GetTickCount keeps the low 32 bits and gives 5, while
    // GetTickCount64 gives the full value.
    TManualClock Clock(0x1'0000'0005ull);
    TClock *Previous = SetClock(&Clock);
    EXPECT_EQ(GetTickCount(), 5u);
    EXPECT_EQ(GetTickCount64(), 0x1'0000'0005ull);
    // SetClock returns the clock it replaces. The old one must be back before Clock, a local, is
    // destroyed.
    EXPECT_EQ(SetClock(Previous), &Clock);
    const std::uint64_t A = GetTickCount64();
    Sleep(20);
    // One less than the 20 slept, as ticks are whole milliseconds and the start may fall inside
    // one.
    EXPECT_GE(GetTickCount64() - A, 19u);
}

TEST(ThreadListTest, HoldsEachPointerOnceAndWalksUnderItsLock)
{
    TThreadList<int> List;
    int A = 1, B = 2;
    List.Add(&A);
    List.Add(&B);
    List.Add(&A);
    // Three Adds but two entries: the second Add of &A changed nothing. One Remove below is
    // therefore enough to take A out.
    EXPECT_EQ(List.Count(), 2);
    List.Remove(&A);
    EXPECT_FALSE(List.Contains(&A));
    EXPECT_TRUE(List.Contains(&B));

    // While one thread walks, another's Add waits for the walk to end.
    std::atomic<bool> Added{false};
    // Declared outside the block because it must be joined after Walk has gone. Joined inside, the
    // join would wait for Add, and Add for the lock that Walk holds.
    std::thread Other;
    {
        TThreadList<int>::ListGuard Walk(List);
        Other = std::thread([&] {
            List.Add(&A);
            Added = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(Added.load());
        EXPECT_EQ(Walk.Items().size(), 1u);
        // The walking thread itself may change the list.
        List.Remove(&B);
        // Items shows the list as it is now, not a copy from the start of the walk, so the removal
        // is seen at once.
        EXPECT_TRUE(Walk.Items().empty());
    }
    Other.join();
    EXPECT_TRUE(Added.load());
    EXPECT_EQ(List.Count(), 1);
}

// Threads still running while the program exits (a server's workers) read the time until the
// very end: the default clock outlives the program's static objects.
TEST(ClockTest, TheDefaultClockServesThreadsWhileTheProgramExits)
{
    // In this style the child process runs the test binary again from the start instead of going
    // on from a bare fork, which matters for a body that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<int> Reading{0};
            constexpr int Readers = 4;
            for (int i = 0; i < Readers; ++i)
                std::thread([] {
                    (void)GetTickCount64();
                    // Counted after a first read, so std::exit begins only when all four threads
                    // are reading in their loops. They are detached and never stop by themselves;
                    // a crash during exit would change the exit code.
                    ++Reading;
                    for (;;)
                        (void)GetTickCount64();
                }).detach();
            while (Reading < Readers)
                std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
