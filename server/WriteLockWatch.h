#pragma once
// What keeps the sessions of one database from holding its write lock against each other: the
// gate that hands the lock over in the order the sessions asked, and the watch that rolls back a
// transaction left open and idle for too long.
#include "platform/Threads.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zs {

// Sessions of one database take its write lock in the order they asked. SQLite's own busy wait
// lets a newcomer overtake writers that are sleeping, so under load a few commands waited
// hundreds of milliseconds while others went through. A session holds its place from BEGIN
// until its transaction ends, also across requests when the client commits later.
class TWriterGate
{
public:
    bool Acquire(std::chrono::milliseconds Timeout)
    {
        std::unique_lock<std::mutex> lock(FLock);
        if (!FBusy && FQueue.empty()) {
            FBusy = true;
            return true;
        }
        TWaiter me;
        FQueue.push_back(&me);
        // The lock is handed over to the first waiter directly, so only that one wakes.
        if (me.Wake.wait_for(lock, Timeout, [&] { return me.Granted; }))
            return true;
        FQueue.remove(&me);
        return false;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FQueue.empty()) {
            FBusy = false;
            return;
        }
        TWaiter *next = FQueue.front();
        FQueue.pop_front();
        next->Granted = true;
        next->Wake.notify_one();
    }

private:
    struct TWaiter
    {
        std::condition_variable Wake;
        bool Granted = false;
    };
    std::mutex FLock;
    std::list<TWaiter *> FQueue;
    bool FBusy = false;
};

inline std::shared_ptr<TWriterGate> WriterGateFor(const QString &DatabasePath)
{
    static std::mutex lock;
    static std::map<QString, std::weak_ptr<TWriterGate>> gates;
    std::lock_guard<std::mutex> guard(lock);
    std::weak_ptr<TWriterGate> &slot = gates[DatabasePath];
    std::shared_ptr<TWriterGate> gate = slot.lock();
    if (!gate) {
        gate = std::make_shared<TWriterGate>();
        slot = gate;
    }
    return gate;
}

// Sessions whose transaction stays open between requests (QUERY_NOCOMMIT), each with the moment
// it becomes idle for too long. One thread of the process rolls such a transaction back then, so
// that a client that never commits cannot keep every other writer out. Times are those of the
// platform clock.
class TIdleTransactions
{
public:
    // Rolls the session's transaction back; called with the session's request lock held.
    using TRollBack = std::function<void()>;

    static TIdleTransactions &Get()
    {
        static TIdleTransactions watch;
        return watch;
    }
    ~TIdleTransactions()
    {
        {
            std::lock_guard<std::mutex> g(FLock);
            FStop = true;
        }
        FWake.SetEvent();
        if (FThread.joinable())
            FThread.join();
    }

    // The session (its request lock and what rolls it back) is idle from now on.
    void Watch(const void *Session, std::mutex *RequestLock, std::uint64_t LimitMs, TRollBack RollBack)
    {
        {
            std::lock_guard<std::mutex> g(FLock);
            FWatched[Session] = {RequestLock, GetTickCount64() + LimitMs, std::move(RollBack)};
            if (!FThread.joinable())
                FThread = std::thread([this] { Run(); });
        }
        FWake.SetEvent();
    }
    void Forget(const void *Session)
    {
        bool Watched = false;
        {
            std::lock_guard<std::mutex> g(FLock);
            Watched = FWatched.erase(Session) > 0;
        }
        // The watch waits for the next deadline anew (or without one).
        if (Watched)
            FWake.SetEvent();
    }

private:
    struct TEntry
    {
        std::mutex *RequestLock;
        std::uint64_t Deadline;
        TRollBack RollBack;
    };

    void Run()
    {
        for (;;) {
            std::uint32_t wait = INFINITE;
            {
                std::lock_guard<std::mutex> g(FLock);
                if (FStop)
                    return;
                FWake.ResetEvent();
                const std::uint64_t now = GetTickCount64();
                for (auto it = FWatched.begin(); it != FWatched.end();) {
                    if (it->second.Deadline > now) {
                        wait = std::uint32_t(std::min<std::uint64_t>(wait, it->second.Deadline - now));
                        ++it;
                        continue;
                    }
                    // A session in the middle of a request is not idle; it is looked at again
                    // when the request ends.
                    std::unique_lock<std::mutex> request(*it->second.RequestLock, std::try_to_lock);
                    if (!request.owns_lock()) {
                        ++it;
                        continue;
                    }
                    it->second.RollBack();
                    it = FWatched.erase(it);
                }
            }
            FWake.WaitFor(wait);
        }
    }

    std::mutex FLock;
    std::map<const void *, TEntry> FWatched;
    TEvent FWake{true, false};
    std::thread FThread;
    bool FStop = false;
};

} // namespace zs
