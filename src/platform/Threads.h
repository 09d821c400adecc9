#pragma once
// Threads, locks, events and the millisecond clock of the platform layer.
//
// The user-interface thread is the thread of the Qt application object. Worker threads reach it
// through Synchronize (blocking) and Queue (asynchronous); both run on that thread when it spins
// its event loop (Application->ProcessMessages, QCoreApplication::processEvents, exec) and also
// while it waits in TThread::WaitFor, so that a thread waiting in Synchronize can always finish.
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using TThreadMethod = std::function<void()>;
using TThreadID = std::uint64_t;

// Infinite time-out of the waits.
constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

// The identifier of the calling thread; ids are small process-wide numbers, never reused.
TThreadID GetCurrentThreadId();
// The user-interface thread's id (the thread that started the program).
extern const TThreadID MainThreadID;
// True on the user-interface thread: the thread of the Qt application object when one exists,
// otherwise the thread that started the program.
bool IsMainThread();

// Runs the calls that worker threads handed to the user-interface thread (Synchronize, Queue,
// SendMessage from another thread). Only on the user-interface thread; elsewhere it does nothing.
// Returns true when it ran at least one call.
bool CheckSynchronize();

// A thread object: Execute runs on a thread of its own. The destructor terminates the thread and
// waits for it. With FreeOnTerminate the object deletes itself after Execute and OnTerminate;
// such an object must not be deleted or waited for by anyone else once started.
//
// A thread object is always created suspended: Execute must not run before the descendant's
// constructor has finished, which the base cannot know. A thread that should run at once calls
// Start as the last step of its (most derived) constructor. Likewise a descendant whose Execute
// uses the descendant's own members stops the thread in its own destructor (Terminate, then
// WaitFor): the base destructor runs only after those members are gone.
class TThread : public TObject
{
    ZP_CLASSNAME(TThread)
public:
    TThread();
    ~TThread() override;

    // Starts a thread created suspended; raises EThread when it already runs.
    void Start();
    // The same as Start for a suspended thread; a running thread is left as it is.
    void Resume();
    // Asks Execute to end; wakes the thread's waits on TEvent (they answer wrAbandoned).
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // Waits until Execute has ended and gives ReturnValue. On the user-interface thread it keeps
    // running synchronised calls meanwhile. Raises EThread when called on the thread itself.
    int WaitFor();

    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
    // Waits until every thread that has freed its own object has really ended, its thread-local
    // clean-up (libraries' per-thread state) included. Whoever waited for such objects to go
    // calls it before tearing down what those threads might still touch, e.g. at shutdown.
    static void JoinEndedThreads();
    // The system threads of thread objects that were started and not yet joined (an object joins
    // its thread when it is destroyed; one that freed itself, at JoinEndedThreads).
    static int UnjoinedThreads();
    bool Suspended() const { return !FStarted.load(); }
    bool Finished() const { return FFinished.load(); }
    TThreadID ThreadID() const { return FThreadID; }
    // Kept for the callers; Linux gives no priority to ordinary threads, so it changes nothing.
    TThreadPriority Priority() const { return FPriority; }
    void SetPriority(TThreadPriority Value) { FPriority = Value; }
    // The exception that ended Execute, if any.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs on the user-interface thread after Execute has ended, with the thread as Sender.
    TNotifyEvent OnTerminate;

    // Runs Method on the user-interface thread and returns after it ran; an exception it raised
    // is raised again here. On the user-interface thread Method runs at once. AThread may be none.
    static void Synchronize(TThread *AThread, const TThreadMethod &Method);
    // Runs Method later on the user-interface thread (at once when called there). Pending calls
    // queued with a thread are dropped when that thread object is destroyed.
    static void Queue(TThread *AThread, const TThreadMethod &Method);
    // Drops the calls still queued with AThread.
    static void RemoveQueuedEvents(TThread *AThread);
    // The thread object whose Execute runs on the calling thread, none elsewhere.
    static TThread *CurrentThread();

protected:
    virtual void Execute() = 0;
    // Runs OnTerminate; called on the user-interface thread after Execute, only when OnTerminate
    // is set (a thread without it ends without waiting for the user-interface thread).
    virtual void DoTerminate();
    // Called by Terminate before the waits are woken; for descendants that wait on other things.
    virtual void TerminatedSet() {}

    void Synchronize(const TThreadMethod &Method) { Synchronize(this, Method); }
    void Queue(const TThreadMethod &Method) { Queue(this, Method); }
    // Raises EAbort when the thread has been told to terminate.
    void CheckTerminated();

    int ReturnValue = 0;

private:
    friend class TEvent;
    void ThreadProc();

    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FFinished{false};
    bool FFreeOnTerminate = false;
    TThreadPriority FPriority = tpNormal;
    TThreadID FThreadID;
    std::exception_ptr FFatalException;
    std::mutex FStateLock;
    std::condition_variable FStateChanged;
    // The event this thread is waiting on, so that Terminate can wake it.
    class TEvent *FWaitingOn = nullptr;
};

// A lock that the owning thread may take again, as Windows critical sections allow.
class TCriticalSection
{
public:
    void Enter() { FMutex.lock(); }
    void Leave() { FMutex.unlock(); }
    bool TryEnter() { return FMutex.try_lock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }
    // std::lock_guard / std::unique_lock compatibility.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex FMutex;
};

// A list of pointers that several threads share: every walk holds the list's lock from LockList
// to UnlockList (ListGuard does both). A pointer is held at most once; adding it again changes
// nothing. The list does not own what it holds.
template <class T>
class TThreadList
{
public:
    TThreadList() = default;
    TThreadList(const TThreadList &) = delete;
    TThreadList &operator=(const TThreadList &) = delete;

    std::vector<T *> &LockList()
    {
        FLock.lock();
        return FItems;
    }
    void UnlockList() { FLock.unlock(); }
    void Add(T *Item)
    {
        std::lock_guard<std::recursive_mutex> Guard(FLock);
        for (T *P : FItems)
            if (P == Item)
                return;
        FItems.push_back(Item);
    }
    void Remove(T *Item)
    {
        std::lock_guard<std::recursive_mutex> Guard(FLock);
        for (auto It = FItems.begin(); It != FItems.end(); ++It)
            if (*It == Item) {
                FItems.erase(It);
                return;
            }
    }
    void Clear()
    {
        std::lock_guard<std::recursive_mutex> Guard(FLock);
        FItems.clear();
    }
    int Count()
    {
        std::lock_guard<std::recursive_mutex> Guard(FLock);
        return int(FItems.size());
    }
    bool Contains(T *Item)
    {
        std::lock_guard<std::recursive_mutex> Guard(FLock);
        for (T *P : FItems)
            if (P == Item)
                return true;
        return false;
    }

    // Holds the lock for its scope and gives the items.
    class ListGuard
    {
    public:
        explicit ListGuard(TThreadList &List) : FList(List), FItems(List.LockList()) {}
        ~ListGuard() { FList.UnlockList(); }
        ListGuard(const ListGuard &) = delete;
        ListGuard &operator=(const ListGuard &) = delete;
        std::vector<T *> &Items() { return FItems; }

    private:
        TThreadList &FList;
        std::vector<T *> &FItems;
    };

private:
    // Recursive: a walk may call code that adds or removes items on the same thread.
    std::recursive_mutex FLock;
    std::vector<T *> FItems;
};

// An event object. A manual-reset event stays signalled until ResetEvent and releases every
// waiter; an auto-reset event releases one waiter and resets itself.
class TEvent
{
public:
    explicit TEvent(bool ManualReset = true, bool InitialState = false);
    virtual ~TEvent();

    TEvent(const TEvent &) = delete;
    TEvent &operator=(const TEvent &) = delete;

    void SetEvent();
    void ResetEvent();
    // Waits at most Timeout milliseconds of the platform clock. wrAbandoned when the event is
    // being destroyed or the waiting TThread is terminated.
    TWaitResult WaitFor(std::uint32_t Timeout = INFINITE);
    // The number of threads inside WaitFor now; a test that must act while a thread waits (set,
    // free, move a manual clock) waits for this rather than for a guessed while.
    int Waiters();

private:
    friend class TThread;
    void Wake();

    std::mutex FLock;
    std::condition_variable FChanged;
    bool FManualReset;
    bool FSignaled;
    bool FDestroying = false;
    int FWaiters = 0;
};

// A manual-reset event, initially not signalled.
class TSimpleEvent : public TEvent
{
public:
    TSimpleEvent() : TEvent(true, false) {}
};

// The millisecond clock behind GetTickCount, Sleep and the time-outs of TEvent. The default runs
// on std::chrono::steady_clock. Tests install a TManualClock with SetClock and move time with
// Advance; waits then end when the manual time passes their deadline.
class TClock
{
public:
    virtual ~TClock() = default;
    // Milliseconds since an arbitrary start, never going back.
    virtual std::uint64_t NowMs() = 0;
    virtual void Sleep(std::uint32_t Milliseconds) = 0;
    // The longest real time a wait may block before it looks at NowMs again.
    virtual std::uint32_t PollSliceMs(std::uint64_t RemainingMs) = 0;
    // Called by a timed TEvent wait once it has taken its deadline, and when it ends.
    virtual void TimedWaitBegins() {}
    virtual void TimedWaitEnds() {}
};

class TSteadyClock : public TClock
{
public:
    std::uint64_t NowMs() override;
    void Sleep(std::uint32_t Milliseconds) override;
    std::uint32_t PollSliceMs(std::uint64_t RemainingMs) override;
};

// Time stands still until Advance moves it.
class TManualClock : public TClock
{
public:
    explicit TManualClock(std::uint64_t StartMs = 1000) : FNow(StartMs) {}
    std::uint64_t NowMs() override;
    void Sleep(std::uint32_t Milliseconds) override;
    std::uint32_t PollSliceMs(std::uint64_t RemainingMs) override;
    void TimedWaitBegins() override;
    void TimedWaitEnds() override;
    void Advance(std::uint64_t Milliseconds);
    // The number of threads currently blocked in Sleep on this clock.
    int Sleepers();
    // The threads now in Sleep or in a timed TEvent wait on this clock, and how many such waits
    // have begun so far. Time moved before a wait has taken its deadline does not count for it:
    // a test moves time once the wait it means is counted here.
    int Waiters();
    std::uint64_t WaitsBegun();

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::uint64_t FNow;
    int FSleepers = 0;
    int FTimedWaiters = 0;
    std::uint64_t FWaitsBegun = 0;
};

// Installs a clock (none: the default steady clock) and gives the one that was in force. The
// caller keeps ownership and restores the previous clock before freeing its own.
TClock *SetClock(TClock *Clock);
TClock &GetClock();

// Told after a manual clock moved and after another clock was put in force, on the thread that
// did it (the plain timers follow a manual clock through these; see TTimer).
using TClockHook = void (*)();
void SetClockHooks(TClockHook Advanced, TClockHook Changed);

// Puts Clock in force for the guard's scope and the previous clock back at its end, also when
// the scope is left by an exception or an assertion. Declare the clock before the guard.
class TClockGuard
{
public:
    explicit TClockGuard(TClock &Clock) : FPrevious(SetClock(&Clock)) {}
    ~TClockGuard() { SetClock(FPrevious); }
    TClockGuard(const TClockGuard &) = delete;
    TClockGuard &operator=(const TClockGuard &) = delete;

private:
    TClock *FPrevious;
};

std::uint32_t GetTickCount();
std::uint64_t GetTickCount64();
void Sleep(std::uint32_t Milliseconds);
