#include "platform/Threads.h"

#include "platform/MainLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<TThreadID> GNextThreadID{1};
thread_local TThreadID GThreadID = 0;
thread_local TThread *GCurrentThread = nullptr;

// A call handed to the user-interface thread.
struct TSyncItem
{
    TThread *Thread = nullptr;
    TThreadMethod Method;
    bool Synchronous = false;
    bool Done = false;
    std::exception_ptr Error;
};

// The calls waiting for the user-interface thread. SyncChanged wakes both the user-interface
// thread waiting in WaitFor and the workers waiting for their calls to finish.
struct TSyncQueue
{
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::shared_ptr<TSyncItem>> Items;
};

TSyncQueue &SyncQueue()
{
    // Never destroyed: worker threads may still touch it while the program exits.
    static auto *Queue = new TSyncQueue;
    return *Queue;
}

// The default clock. Never destroyed: threads still running while the program exits (a
// server's workers) read the time until the very end.
TSteadyClock &SteadyClock()
{
    static auto *Clock = new TSteadyClock;
    return *Clock;
}
std::atomic<TClock *> GClock{nullptr};

} // namespace

TThreadID GetCurrentThreadId()
{
    if (GThreadID == 0)
        GThreadID = GNextThreadID.fetch_add(1);
    return GThreadID;
}

const TThreadID MainThreadID = GetCurrentThreadId();

bool IsMainThread()
{
    if (QCoreApplication *App = QCoreApplication::instance())
        return QThread::currentThread() == App->thread();
    return GetCurrentThreadId() == MainThreadID;
}

bool CheckSynchronize()
{
    if (!IsMainThread())
        return false;
    TSyncQueue &Q = SyncQueue();
    bool Ran = false;
    for (;;) {
        std::shared_ptr<TSyncItem> Item;
        {
            std::lock_guard Guard(Q.Lock);
            if (Q.Items.empty())
                break;
            Item = std::move(Q.Items.front());
            Q.Items.pop_front();
        }
        Ran = true;
        std::exception_ptr Error;
        try {
            Item->Method();
        } catch (...) {
            Error = std::current_exception();
        }
        if (Item->Synchronous) {
            std::lock_guard Guard(Q.Lock);
            Item->Error = Error;
            Item->Done = true;
            Q.Changed.notify_all();
        } else if (Error) {
            // Nobody waits for a queued call: its failure is reported here.
            try {
                std::rethrow_exception(Error);
            } catch (...) {
                ZpMainLoop::ReportException();
            }
        }
    }
    return Ran;
}

// TThread ------------------------------------------------------------------------------------

namespace {

// Threads whose objects freed themselves: their system threads still run the last of their
// exit (thread-local destructors) and are joined later. Never destroyed: a joinable std::thread
// left at exit would end the process.
std::mutex GEndedLock;
std::vector<std::thread> *GEnded = new std::vector<std::thread>;
// Above this many, the next thread to end joins the earlier ones on its way out.
constexpr std::size_t cEndedJoinBatch = 32;
// System threads of TThread objects started and not yet joined.
std::atomic<int> GUnjoined{0};

void JoinAll(std::vector<std::thread> &Threads)
{
    for (std::thread &T : Threads)
        if (T.joinable()) {
            T.join();
            --GUnjoined;
        }
}

} // namespace

void TThread::JoinEndedThreads()
{
    std::vector<std::thread> Ended;
    {
        std::lock_guard Guard(GEndedLock);
        Ended.swap(*GEnded);
    }
    JoinAll(Ended);
}

TThread::TThread() : FThreadID(GNextThreadID.fetch_add(1)) {}

TThread::~TThread()
{
    if (FThread.joinable()) {
        if (std::this_thread::get_id() == FThread.get_id()) {
            // FreeOnTerminate: the thread frees its own object on its way out; its system thread
            // is joined later (JoinEndedThreads, or by a later thread that ends).
            std::vector<std::thread> Earlier;
            {
                std::lock_guard Guard(GEndedLock);
                if (GEnded->size() >= cEndedJoinBatch)
                    Earlier.swap(*GEnded);
                GEnded->push_back(std::move(FThread));
            }
            JoinAll(Earlier);
        } else {
            Terminate();
            WaitFor();
            FThread.join();
            --GUnjoined;
        }
    }
    RemoveQueuedEvents(this);
}

void TThread::Start()
{
    std::lock_guard Guard(FStateLock);
    if (FStarted.load())
        throw EThread(QStringLiteral("Cannot call Start on a running or terminated thread"));
    FStarted.store(true);
    FThread = std::thread([this] { ThreadProc(); });
    ++GUnjoined;
}

int TThread::UnjoinedThreads()
{
    return GUnjoined.load();
}

void TThread::Resume()
{
    if (!FStarted.load())
        Start();
}

void TThread::Terminate()
{
    FTerminated.store(true);
    TerminatedSet();
    std::lock_guard Guard(FStateLock);
    if (FWaitingOn)
        FWaitingOn->Wake();
}

void TThread::CheckTerminated()
{
    if (Terminated())
        throw EAbort(QStringLiteral("Thread terminated"));
}

int TThread::WaitFor()
{
    if (GCurrentThread == this)
        throw EThread(QStringLiteral("A thread cannot wait for itself"));
    if (!FStarted.load())
        throw EThread(QStringLiteral("Cannot wait for a thread that has not been started"));
    if (IsMainThread()) {
        // Keep serving the worker's Synchronize calls, or it could never reach its end.
        TSyncQueue &Q = SyncQueue();
        for (;;) {
            CheckSynchronize();
            std::unique_lock Guard(Q.Lock);
            Q.Changed.wait(Guard, [&] { return FFinished.load() || !Q.Items.empty(); });
            if (FFinished.load())
                break;
        }
    } else {
        std::unique_lock Guard(FStateLock);
        FStateChanged.wait(Guard, [&] { return FFinished.load(); });
    }
    return ReturnValue;
}

void TThread::DoTerminate()
{
    if (OnTerminate)
        OnTerminate(this);
}

void TThread::ThreadProc()
{
    GThreadID = FThreadID;
    GCurrentThread = this;
    if (!FTerminated.load()) {
        try {
            Execute();
        } catch (...) {
            FFatalException = std::current_exception();
        }
    }
    // OnTerminate runs on the user-interface thread; its failure does not stop the thread's end.
    if (OnTerminate) {
        try {
            Synchronize(this, [this] { DoTerminate(); });
        } catch (...) {
            if (!FFatalException)
                FFatalException = std::current_exception();
        }
    }
    const bool FreeSelf = FFreeOnTerminate;
    {
        std::lock_guard Guard(FStateLock);
        FFinished.store(true);
        FStateChanged.notify_all();
    }
    {
        TSyncQueue &Q = SyncQueue();
        std::lock_guard Guard(Q.Lock);
        Q.Changed.notify_all();
    }
    GCurrentThread = nullptr;
    if (FreeSelf)
        delete this;
}

TThread *TThread::CurrentThread()
{
    return GCurrentThread;
}

void TThread::Synchronize(TThread *AThread, const TThreadMethod &Method)
{
    if (!Method)
        return;
    if (IsMainThread()) {
        Method();
        return;
    }
    auto Item = std::make_shared<TSyncItem>();
    Item->Thread = AThread;
    Item->Method = Method;
    Item->Synchronous = true;
    TSyncQueue &Q = SyncQueue();
    {
        std::lock_guard Guard(Q.Lock);
        Q.Items.push_back(Item);
        Q.Changed.notify_all();
    }
    ZpMainLoop::Wake();
    std::unique_lock Guard(Q.Lock);
    Q.Changed.wait(Guard, [&] { return Item->Done; });
    if (Item->Error)
        std::rethrow_exception(Item->Error);
}

void TThread::Queue(TThread *AThread, const TThreadMethod &Method)
{
    if (!Method)
        return;
    if (IsMainThread()) {
        Method();
        return;
    }
    auto Item = std::make_shared<TSyncItem>();
    Item->Thread = AThread;
    Item->Method = Method;
    TSyncQueue &Q = SyncQueue();
    {
        std::lock_guard Guard(Q.Lock);
        Q.Items.push_back(std::move(Item));
        Q.Changed.notify_all();
    }
    ZpMainLoop::Wake();
}

void TThread::RemoveQueuedEvents(TThread *AThread)
{
    if (!AThread)
        return;
    TSyncQueue &Q = SyncQueue();
    std::lock_guard Guard(Q.Lock);
    // Only asynchronous calls: a synchronous one has a waiter that must be released by running it.
    std::erase_if(Q.Items, [&](const std::shared_ptr<TSyncItem> &Item) {
        return Item->Thread == AThread && !Item->Synchronous;
    });
}

// TEvent -------------------------------------------------------------------------------------

TEvent::TEvent(bool ManualReset, bool InitialState) : FManualReset(ManualReset), FSignaled(InitialState) {}

TEvent::~TEvent()
{
    std::unique_lock Guard(FLock);
    FDestroying = true;
    FChanged.notify_all();
    FChanged.wait(Guard, [&] { return FWaiters == 0; });
}

void TEvent::SetEvent()
{
    std::lock_guard Guard(FLock);
    FSignaled = true;
    if (FManualReset)
        FChanged.notify_all();
    else
        FChanged.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard Guard(FLock);
    FSignaled = false;
}

void TEvent::Wake()
{
    std::lock_guard Guard(FLock);
    FChanged.notify_all();
}

TWaitResult TEvent::WaitFor(std::uint32_t Timeout)
{
    TThread *Current = TThread::CurrentThread();
    if (Current) {
        std::lock_guard Guard(Current->FStateLock);
        if (Current->Terminated())
            return wrAbandoned;
        Current->FWaitingOn = this;
    }
    TWaitResult Result = wrTimeout;
    {
        TClock &Clock = GetClock();
        const std::uint64_t Deadline = Timeout == INFINITE ? 0 : Clock.NowMs() + Timeout;
        if (Timeout != INFINITE)
            Clock.TimedWaitBegins();
        std::unique_lock Guard(FLock);
        ++FWaiters;
        for (;;) {
            if (FSignaled) {
                if (!FManualReset)
                    FSignaled = false;
                Result = wrSignaled;
                break;
            }
            if (FDestroying || (Current && Current->Terminated())) {
                Result = wrAbandoned;
                break;
            }
            if (Timeout == INFINITE) {
                FChanged.wait(Guard);
                continue;
            }
            const std::uint64_t Now = Clock.NowMs();
            if (Now >= Deadline) {
                Result = wrTimeout;
                break;
            }
            FChanged.wait_for(Guard, std::chrono::milliseconds(Clock.PollSliceMs(Deadline - Now)));
        }
        Guard.unlock();
        if (Timeout != INFINITE)
            Clock.TimedWaitEnds();
    }
    // Unregistered while still counted as a waiter, so that a destructor waiting for the
    // waiters cannot free the event while Terminate may still reach it.
    if (Current) {
        std::lock_guard Guard(Current->FStateLock);
        Current->FWaitingOn = nullptr;
    }
    {
        std::lock_guard Guard(FLock);
        --FWaiters;
        if (FDestroying)
            FChanged.notify_all();
    }
    return Result;
}

int TEvent::Waiters()
{
    std::lock_guard Guard(FLock);
    return FWaiters;
}

// Clock --------------------------------------------------------------------------------------

std::uint64_t TSteadyClock::NowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TSteadyClock::Sleep(std::uint32_t Milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

std::uint32_t TSteadyClock::PollSliceMs(std::uint64_t RemainingMs)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(RemainingMs, 0x7FFFFFFF));
}

std::uint64_t TManualClock::NowMs()
{
    std::lock_guard Guard(FLock);
    return FNow;
}

void TManualClock::Sleep(std::uint32_t Milliseconds)
{
    std::unique_lock Guard(FLock);
    const std::uint64_t Deadline = FNow + Milliseconds;
    ++FSleepers;
    ++FWaitsBegun;
    FChanged.notify_all();
    FChanged.wait(Guard, [&] { return FNow >= Deadline; });
    --FSleepers;
    FChanged.notify_all();
}

std::uint32_t TManualClock::PollSliceMs(std::uint64_t)
{
    // Time moves only by Advance, from another thread: look again soon.
    return 1;
}

namespace {
std::atomic<TClockHook> GClockAdvanced{nullptr};
std::atomic<TClockHook> GClockChanged{nullptr};
} // namespace

void SetClockHooks(TClockHook Advanced, TClockHook Changed)
{
    GClockAdvanced.store(Advanced);
    GClockChanged.store(Changed);
}

void TManualClock::Advance(std::uint64_t Milliseconds)
{
    {
        std::lock_guard Guard(FLock);
        FNow += Milliseconds;
        FChanged.notify_all();
    }
    if (TClockHook Hook = GClockAdvanced.load())
        Hook();
}

int TManualClock::Sleepers()
{
    std::lock_guard Guard(FLock);
    return FSleepers;
}

void TManualClock::TimedWaitBegins()
{
    std::lock_guard Guard(FLock);
    ++FTimedWaiters;
    ++FWaitsBegun;
}

void TManualClock::TimedWaitEnds()
{
    std::lock_guard Guard(FLock);
    --FTimedWaiters;
}

int TManualClock::Waiters()
{
    std::lock_guard Guard(FLock);
    return FSleepers + FTimedWaiters;
}

std::uint64_t TManualClock::WaitsBegun()
{
    std::lock_guard Guard(FLock);
    return FWaitsBegun;
}

TClock *SetClock(TClock *Clock)
{
    TClock *Previous = GClock.exchange(Clock);
    if (TClockHook Hook = GClockChanged.load())
        Hook();
    return Previous ? Previous : &SteadyClock();
}

TClock &GetClock()
{
    TClock *Clock = GClock.load();
    return Clock ? *Clock : SteadyClock();
}

std::uint32_t GetTickCount()
{
    return static_cast<std::uint32_t>(GetClock().NowMs());
}

std::uint64_t GetTickCount64()
{
    return GetClock().NowMs();
}

void Sleep(std::uint32_t Milliseconds)
{
    GetClock().Sleep(Milliseconds);
}
