#pragma once
// The connections of the server end that have not logged in yet, trial connections included:
// how many there are in all and per client address, how long each may take before its login,
// and which one makes room when a newcomer finds a limit reached. Clients that never log in so
// cannot lock the others out: the oldest idle of them goes, never the newcomer.
//
// Every socket listed here is alive: its owner takes it out (Ended) before it frees it, so the
// list may shut a listed socket from any thread while holding its lock.
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class TRudeSocket;

struct TRudePreLoginLimits
{
    int Total = 0;      // connections before their login at once; 0: no limit
    int PerAddress = 0; // of them from one client address; 0: no limit
    // From the acceptance to the end of the login; 0: no deadline.
    std::chrono::milliseconds Deadline{0};
};

class TRudePreLoginList
{
public:
    using TClock = std::chrono::steady_clock;
    // Tells of a connection that was shut: its address and why.
    using TShutEvent = std::function<void(const QString &Address, const QString &Why)>;

    TRudePreLoginList() = default;
    ~TRudePreLoginList();
    TRudePreLoginList(const TRudePreLoginList &) = delete;
    TRudePreLoginList &operator=(const TRudePreLoginList &) = delete;

    void SetLimits(const TRudePreLoginLimits &Limits);
    TRudePreLoginLimits Limits();

    // A connection accepted from Address (IPv4, network order). When a limit is reached, the
    // oldest idle connection of the same address makes room, or for the total the oldest idle
    // one of the address with the most connections. False when none is idle: S is not counted
    // and is to be refused.
    bool Admit(TRudeSocket *S, std::uint32_t Address);
    // S ends (or is about to be freed): it leaves the list, whatever its state.
    void Ended(TRudeSocket *S);
    // The login of S succeeded: it leaves the list, unless it was marked a trial connection.
    void LoggedIn(TRudeSocket *S);
    // S logged in as a trial connection: it stays counted (and under its deadline) and may send
    // Requests more messages.
    void KeepAsTrial(TRudeSocket *S, int Requests);
    // One message of a connection that logged in; false when S is a trial connection that has
    // used up its messages with this one.
    bool Request(TRudeSocket *S);
    // S is handling a message (true) or waiting (false); a busy connection is never made room of.
    void SetBusy(TRudeSocket *S, bool Busy);
    int Count();
    bool Contains(TRudeSocket *S);

    // Shuts every connection past its deadline at Now; the number shut.
    int ShutOverdue(TClock::time_point Now);
    // A thread that shuts overdue connections as their deadlines pass.
    void StartWatch();
    void StopWatch();
    // Forgets every connection (the server has stopped).
    void Clear();

    TShutEvent OnShut;

private:
    struct TEntry
    {
        std::uint32_t Address = 0;
        TClock::time_point Accepted;
        bool Busy = false;
        int TrialLeft = -1; // -1: not a trial connection
    };
    // Under FLock: shuts It's socket and takes it out of the list.
    void ShutLocked(std::map<TRudeSocket *, TEntry>::iterator It, const QString &Why);
    // Under FLock: the oldest idle connection of Address (0: of the address with the most).
    std::map<TRudeSocket *, TEntry>::iterator OldestIdleLocked(std::uint32_t Address, bool AnyAddress);
    int CountOfLocked(std::uint32_t Address) const;

    std::mutex FLock;
    std::map<TRudeSocket *, TEntry> FEntries;
    TRudePreLoginLimits FLimits;
    std::condition_variable FWake;
    std::thread FWatch;
    bool FStop = false;
};

QString RudeIPv4Text(std::uint32_t Address);
