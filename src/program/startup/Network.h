#pragma once
// Reachability probes: which servers can be reached at all, and how fast, all probed at the same
// time on threads of their own. A TCP-connect probe (directly, or through an HTTP proxy with a
// CONNECT tunnel) and an ICMP echo probe; a time-out thread that stops and frees a run's probes
// once its time is up; MultiPing, which runs a set of probes and reports each result and the
// progress on the caller's thread.
#include "platform/Sets.h"
#include "platform/Threads.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Probe running, server reached, server unreachable, result already reported.
enum TPingThreadState { xWorking, xOK, xKO, xOff };
using TPingThreadStates = TSet<TPingThreadState>;

// Progress in milliseconds: the time allowed and the time counted so far.
using TOnPingProgress = std::function<void(int MaxCount, int AktCount)>;
// One probe's result: the entry as the caller gave it, its index in the caller's list, whether
// the server was reached and the time in milliseconds.
using TOnEndOfPing = std::function<void(const QString &Server, int Index, bool Reached, int TimeMs)>;

// What the probes of one run tell it: that some probe has ended, and that every probe has.
class TPingEnds
{
public:
    // For a run of Probes probes; a run without any has them all ended at once.
    explicit TPingEnds(int Probes);
    // Each probe calls it once, at its end.
    void ProbeEnded();

    TEvent Any{true, false};
    TEvent All{true, false};

private:
    std::atomic<int> FLeft;
};

class TPingThread : public TThread
{
    ZP_CLASSNAME(TPingThread)
public:
    // The probe starts at once; a descendant's constructor starts it (see TThread).
    // Ends, when given, is told when the probe has ended (the run waits on it).
    TPingThread(bool aPROXY, const QString &aPROXYServer, const QString &aPROXYPort, const QString &aServer,
                const QString &aPort, std::shared_ptr<TPingEnds> aEnds = {});
    ~TPingThread() override;

    // Asks the probe to stop; a wait of the probe between its checks ends at once.
    void SetBreak();
    bool Break() const { return BREAK.load(); }

    const bool PROXY;
    const QString PROXYServer;
    const QString PROXYPort;
    const QString Server;
    const QString Port;
    // Written by the probe, read by the caller that runs the probes.
    std::atomic<TPingThreadState> Ok{xWorking};
    std::atomic<std::int32_t> PingTime{0};
    // The clock time the probe was made; a probe still running is reported with the time since.
    const std::uint64_t StartTick;

protected:
    // The end of a probe: its time and state, then the run is told.
    void Finish(bool Reached, std::int32_t TimeMs);
    // Stops the probe and waits for its end; a descendant's destructor calls it (its Execute
    // must end before the descendant is gone).
    void StopAndWait();
    // Waits between two checks; true when the probe was asked to stop.
    bool WaitBreak(std::uint32_t Milliseconds);

private:
    std::atomic<bool> BREAK{false};
    TEvent FBreakEvent{true, false};
    std::shared_ptr<TPingEnds> FEnds;
};

// Opens a TCP connection to the server's port (through the proxy's tunnel when PROXY is set).
class TPingByConnectThread : public TPingThread
{
    ZP_CLASSNAME(TPingByConnectThread)
public:
    TPingByConnectThread(bool aPROXY, const QString &aPROXYServer, const QString &aPROXYPort, const QString &aServer,
         const QString &aPort, std::shared_ptr<TPingEnds> aEnds = {});
    ~TPingByConnectThread() override;

protected:
    void Execute() override;
};

// Sends an ICMP echo request; where the system does not let an ordinary user send one, the server
// counts as unreachable.
class TNormalPingThread : public TPingThread
{
    ZP_CLASSNAME(TNormalPingThread)
public:
    TNormalPingThread(bool aPROXY, const QString &aPROXYServer, const QString &aPROXYPort, const QString &aServer,
         const QString &aPort, std::shared_ptr<TPingEnds> aEnds = {});
    ~TNormalPingThread() override;

protected:
    void Execute() override;
};

using TPingArr = std::vector<TPingThread *>;

// Owns the probes of one run: sleeps the time-out (cut short once the run has released them and
// every probe has ended: nothing is then left to stop), then, once told to end (Release), stops
// every probe, waits for each and frees it. Frees itself; ThreadCount counts the live ones. The run
// tells it to end through the shared event alone: the thread may free itself the moment it sees
// the event, so nothing else of it is touched then.
class TTimeThread : public TThread
{
    ZP_CLASSNAME(TTimeThread)
public:
    // Takes over the probes (the caller's array is emptied) and starts at once.
    TTimeThread(TPingArr &aPings, int aTimeout);
    ~TTimeThread() override;

    const int Timeout;
    std::atomic<bool> TimeIsOut{false};
    const std::shared_ptr<TEvent> Release;

protected:
    void Execute() override;

private:
    TPingArr Pings;
};

// The number of time-out threads alive.
extern std::atomic<std::int32_t> ThreadCount;
// The wait at the unit's end: whether to wait for the time-out threads, and for how long (ms).
extern bool NetworkWaitOnTerminate;
extern std::int32_t ThCntWaitTimeout;

// Probes every entry of Servers (a host, or a host, ":" and a port; Port for entries without
// one); ProxyServer and ProxyPort run parallel to Servers, an empty proxy server meaning a
// direct connection. True when at least one probe reached its server. The run gives the servers a
// first second to answer, so that the best can be chosen, and ends sooner only when every probe
// already has its result (reached, refused, no such host). Both callbacks run on the calling
// thread; each started probe is reported exactly once. Times in milliseconds.
bool MultiPing(const QStringList &Servers, const QStringList &ProxyServer, const QStringList &ProxyPort,
               const QString &Port, const TOnEndOfPing &OnEndOfPing, const TOnPingProgress &OnPingProgress,
               int Timeout, int SucessFullTerminationTimeout, bool NormalPing);
// MultiPing with the TCP-connect probe.
bool PingByConnect(const QStringList &Servers, const QStringList &ProxyServer, const QStringList &ProxyPort,
                   const QString &Port, const TOnEndOfPing &OnEndOfPing, const TOnPingProgress &OnPingProgress,
                   int Timeout, int SucessFullTerminationTimeout);

// Why a direct connection to Address ("host:port") fails, in the system's words ("Connection
// refused", "Host not found", a time-out); empty when it succeeds. Waits at most TimeoutMs.
QString ConnectFailureCause(const QString &Address, int TimeoutMs);

// The unit's end: with NetworkWaitOnTerminate, waits in steps of 100 ms while time-out threads
// live, at most ThCntWaitTimeout ms. Runs by itself when the program ends.
void NetworkFinalization();
