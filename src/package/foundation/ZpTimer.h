#pragma once
// A timer whose ticks are timed by a worker thread of its own, so that they keep coming while
// the user-interface thread is busy. By default each tick's handler still runs on the
// user-interface thread (SafeTimerEvent); without it the handler runs on the worker thread and
// must guard whatever it shares.
//
// Ticks come one interval after the end of the previous tick's handling: a slow handler delays
// the next tick instead of queueing ticks. Enabling, or changing Interval, SafeTimerEvent or
// OnTimer, starts a fresh full interval. Disabling or freeing the timer stops every further
// tick; freeing returns only after the worker thread has ended.
#include "platform/Component.h"
#include "platform/Threads.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class TThreadedTimer;

class TTimerThread : public TThread
{
    ZP_CLASSNAME(TTimerThread)
public:
    explicit TTimerThread(TThreadedTimer *AOwner);
    ~TTimerThread() override;

    TThreadedTimer *Owner() const { return FOwner; }
    bool Started() const { return FStarted.load(); }

protected:
    void Execute() override;

private:
    friend class TThreadedTimer;

    // Lets the loop tick again with a fresh full interval.
    void Release();
    // Stops the loop from ticking; returns after a tick that runs on the worker thread has ended
    // (unless called from that very tick).
    void Park();

    TThreadedTimer *FOwner;
    std::atomic<std::uint32_t> FInterval{1000};
    // Auto-reset: setting it ends the current wait without a tick and starts a new one.
    TEvent FStop{false, false};
    // Manual-reset: signalled while the thread may tick.
    TEvent FResume{true, false};
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FSafe{true};
    std::atomic<bool> FStarted{false};
    // Held by the worker while it runs a handler on its own thread, so that Park can wait for it.
    std::timed_mutex FTickLock;
};

class TThreadedTimer : public TComponent
{
    ZP_CLASSNAME(TThreadedTimer)
public:
    explicit TThreadedTimer(TComponent *AOwner = nullptr);
    ~TThreadedTimer() override;

    bool AllowZero() const { return FAllowZero; }
    void SetAllowZero(bool Value);
    bool Enabled() const { return FEnabled.load(); }
    void SetEnabled(bool Value);
    std::uint32_t Interval() const { return FTimerThread->FInterval.load(); }
    void SetInterval(std::uint32_t Value);
    const TNotifyEvent &OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);
    TThreadPriority ThreadPriority() const { return FTimerThread->Priority(); }
    void SetThreadPriority(TThreadPriority Value) { FTimerThread->SetPriority(Value); }
    bool SafeTimerEvent() const { return FTimerThread->FSafe.load(); }
    void SetSafeTimerEvent(bool Value);

    TTimerThread *TimerThread() const { return FTimerThread; }

    // Runs OnTimer with this timer as sender, unless the timer is disabled, has no handler, is
    // loading, designed or being destroyed.
    void DoTimer();

protected:
    void Loaded() override;

private:
    // Parks or releases the worker thread to match Enabled, Interval and AllowZero.
    void UpdateTimer();
    bool CanTick() const;

    TNotifyEvent FOnTimer;
    TTimerThread *FTimerThread;
    std::atomic<bool> FEnabled{false};
    bool FAllowZero = false;
    std::atomic<bool> FDestroying{false};
    // Depth of handlers running on the user-interface thread; the handler may free the timer,
    // which FAlive tells the code after the call.
    int FInTimer = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
