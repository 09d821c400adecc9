#include "package/foundation/ZpTimer.h"

#include "platform/Application.h"

#include <chrono>
#include <exception>
#include <thread>

// TTimerThread ------------------------------------------------------------------------------

TTimerThread::TTimerThread(TThreadedTimer *AOwner) : FOwner(AOwner) {}

TTimerThread::~TTimerThread()
{
    // Execute uses our events: stop it before they go. A thread that frees itself after its
    // timer was freed from inside a tick is already past Execute here.
    if (!Suspended() && TThread::CurrentThread() != this) {
        Terminate();
        WaitFor();
    }
}

void TTimerThread::Execute()
{
    FStarted = true;
    while (!Terminated()) {
        if (!FRunning.load()) {
            FResume.WaitFor(INFINITE);
            continue;
        }
        // Signalled means restarted (or woken to end): wait afresh without a tick.
        if (FStop.WaitFor(FInterval.load()) != wrTimeout)
            continue;
        if (!FRunning.load() || Terminated())
            continue;
        if (FSafe.load()) {
            TThreadedTimer *Timer = FOwner;
            Synchronize([Timer] {
                try {
                    Timer->DoTimer();
                } catch (...) {
                    // The handler may have freed the timer: no sender.
                    CallApplicationHandleException(nullptr);
                }
            });
        } else {
            std::exception_ptr Error;
            {
                std::lock_guard Guard(FTickLock);
                if (!FRunning.load() || Terminated())
                    continue;
                try {
                    FOwner->DoTimer();
                } catch (...) {
                    Error = std::current_exception();
                }
            }
            // Reported on the user-interface thread, where the application's handler lives.
            if (Error) {
                Queue([Error] {
                    try {
                        std::rethrow_exception(Error);
                    } catch (...) {
                        CallApplicationHandleException(nullptr);
                    }
                });
            }
        }
    }
}

void TTimerThread::Release()
{
    FRunning = true;
    FStop.SetEvent();
    FResume.SetEvent();
}

void TTimerThread::Park()
{
    FRunning = false;
    FResume.ResetEvent();
    // Wake a pending wait so that the thread goes to its parking place at once.
    FStop.SetEvent();
    if (TThread::CurrentThread() == this)
        return;
    if (!IsMainThread()) {
        std::lock_guard Guard(FTickLock);
        return;
    }
    // The running handler may itself wait for the user-interface thread: serve it meanwhile.
    while (!FTickLock.try_lock_for(std::chrono::milliseconds(1)))
        CheckSynchronize();
    FTickLock.unlock();
}

// TThreadedTimer ----------------------------------------------------------------------------

TThreadedTimer::TThreadedTimer(TComponent *AOwner) : TComponent(AOwner)
{
    FTimerThread = new TTimerThread(this);
}

TThreadedTimer::~TThreadedTimer()
{
    FTimerThread->Park();
    FDestroying = true;
    *FAlive = false;
    FOnTimer = nullptr;

    TTimerThread *Thread = FTimerThread;
    FTimerThread = nullptr;
    Thread->Terminate();
    Thread->FStop.SetEvent();
    if (Thread->Suspended()) {
        delete Thread;
        return;
    }
    // Freed from inside its own tick: the worker is waiting for this very call (or is this very
    // thread), so it cannot be waited for; it ends by itself right after and frees itself.
    if (TThread::CurrentThread() == Thread || FInTimer) {
        Thread->FOwner = nullptr;
        Thread->SetFreeOnTerminate(true);
        return;
    }
    Thread->WaitFor();
    delete Thread;
}

void TThreadedTimer::SetAllowZero(bool Value)
{
    if (FAllowZero == Value)
        return;
    FAllowZero = Value;
    if (Enabled())
        UpdateTimer();
}

void TThreadedTimer::SetEnabled(bool Value)
{
    if (FEnabled.load() == Value)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TThreadedTimer::SetInterval(std::uint32_t Value)
{
    if (Value == Interval())
        return;
    const bool WasEnabled = Enabled();
    SetEnabled(false);
    FTimerThread->FInterval = Value;
    SetEnabled(WasEnabled);
}

void TThreadedTimer::SetOnTimer(TNotifyEvent Value)
{
    const bool WasEnabled = Enabled();
    SetEnabled(false);
    FOnTimer = std::move(Value);
    SetEnabled(WasEnabled);
}

void TThreadedTimer::SetSafeTimerEvent(bool Value)
{
    if (Value == SafeTimerEvent())
        return;
    const bool WasEnabled = Enabled();
    SetEnabled(false);
    FTimerThread->FSafe = Value;
    SetEnabled(WasEnabled);
}

void TThreadedTimer::Loaded()
{
    TComponent::Loaded();
    UpdateTimer();
}

bool TThreadedTimer::CanTick() const
{
    const TComponentState State = ComponentState();
    return FOnTimer && FEnabled.load() && !FDestroying.load() && !State.Contains(csLoading)
           && !State.Contains(csDestroying) && !State.Contains(csDesigning);
}

void TThreadedTimer::DoTimer()
{
    if (!CanTick())
        return;
    // A copy: the handler may replace OnTimer or free the timer.
    const TNotifyEvent Handler = FOnTimer;
    const bool OnWorker = TThread::CurrentThread() != nullptr;
    if (OnWorker) {
        Handler(this);
        return;
    }
    const std::shared_ptr<bool> Alive = FAlive;
    ++FInTimer;
    try {
        Handler(this);
    } catch (...) {
        if (*Alive)
            --FInTimer;
        throw;
    }
    if (*Alive)
        --FInTimer;
}

void TThreadedTimer::UpdateTimer()
{
    if (FDestroying.load() || ComponentState().Contains(csLoading))
        return;
    if (Enabled() && (Interval() > 0 || FAllowZero)) {
        if (FTimerThread->Suspended())
            FTimerThread->Start();
        std::this_thread::yield();
        FTimerThread->Release();
        std::this_thread::yield();
    } else {
        std::this_thread::yield();
        FTimerThread->Park();
    }
}
