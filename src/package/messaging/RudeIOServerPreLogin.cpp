/*
 * Keeps a bounded table of the sockets that wait for their login, keyed by socket pointer and
 * guarded by FLock. Admit adds an entry and shuts an idle one when a limit is reached; Ended,
 * LoggedIn and a passed deadline take entries out. A watch thread sleeps until the nearest
 * deadline and then runs ShutOverdue. Methods ending in Locked expect the caller to hold FLock,
 * which is not recursive, so they must not call the public methods.
 */
#include "package/messaging/RudeIOServerPreLogin.h"

#include "package/messaging/RudeIOSocket.h"

#include <arpa/inet.h>

#include <algorithm>

QString RudeIPv4Text(std::uint32_t Address)
{
    in_addr a{};
    a.s_addr = Address;
    // Zeroed first, so a failed conversion gives an empty string. INET_ADDRSTRLEN has room for the
    // longest dotted form and its terminating zero.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return QString::fromLatin1(text);
}

TRudePreLoginList::~TRudePreLoginList()
{
    StopWatch();
}

void TRudePreLoginList::SetLimits(const TRudePreLoginLimits &Limits)
{
    {
        std::lock_guard<std::mutex> g(FLock);
        FLimits = Limits;
    }
    // The watch thread may be asleep on a time worked out from the old deadline; waking it makes
    // it use the new one.
    FWake.notify_all();
}

TRudePreLoginLimits TRudePreLoginList::Limits()
{
    std::lock_guard<std::mutex> g(FLock);
    return FLimits;
}

int TRudePreLoginList::CountOfLocked(std::uint32_t Address) const
{
    int n = 0;
    for (const auto &[s, e] : FEntries)
        n += e.Address == Address;
    return n;
}

std::map<TRudeSocket *, TRudePreLoginList::TEntry>::iterator TRudePreLoginList::OldestIdleLocked(std::uint32_t Address,
                                                                                                 bool AnyAddress)
{
    if (AnyAddress) {
        // The address with the most connections gives one up: a crowd from a few addresses
        // makes room for itself, never at the cost of a lone client elsewhere.
        std::map<std::uint32_t, int> perAddress;
        for (const auto &[s, e] : FEntries)
            if (!e.Busy)
                ++perAddress[e.Address];
        int most = 0;
        // Only idle entries were counted, so an address whose connections are all busy is never
        // chosen. With three idle at one address and one at another, the first gives one up; on a
        // tie the strict comparison keeps the address that comes first in the map.
        for (const auto &[a, n] : perAddress)
            if (n > most) {
                most = n;
                Address = a;
            }
        if (most == 0)
            return FEntries.end();
    }
    auto oldest = FEntries.end();
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
        if (!it->second.Busy && it->second.Address == Address &&
            (oldest == FEntries.end() || it->second.Accepted < oldest->second.Accepted))
            oldest = it;
    return oldest;
}

void TRudePreLoginList::ShutLocked(std::map<TRudeSocket *, TEntry>::iterator It, const QString &Why)
{
    TRudeSocket *s = It->first;
    const std::uint32_t address = It->second.Address;
    // The address was copied above because It is invalid from here on.
    FEntries.erase(It);
    // Only shut: the connection's worker wakes, finds the end and frees the socket.
    s->ShutDown();
    // Runs with FLock held, so a handler that calls back into this list would deadlock.
    if (OnShut)
        OnShut(RudeIPv4Text(address), Why);
}

bool TRudePreLoginList::Admit(TRudeSocket *S, std::uint32_t Address)
{
    std::lock_guard<std::mutex> g(FLock);
    // Checked before the total because the room made here counts there too: with limits of 3 and
    // 10 both reached, shutting one of this address leaves 9 and the second check passes.
    if (FLimits.PerAddress > 0 && CountOfLocked(Address) >= FLimits.PerAddress) {
        const auto victim = OldestIdleLocked(Address, false);
        if (victim == FEntries.end())
            return false;
        ShutLocked(victim, QStringLiteral("%1 connections of this address wait for their login, the oldest idle one "
                                          "makes room")
                               .arg(FLimits.PerAddress));
    }
    if (FLimits.Total > 0 && int(FEntries.size()) >= FLimits.Total) {
        const auto victim = OldestIdleLocked(Address, true);
        if (victim == FEntries.end())
            return false;
        ShutLocked(victim,
                   QStringLiteral("%1 connections wait for their login, the oldest idle one makes room").arg(FLimits.Total));
    }
    TEntry e;
    e.Address = Address;
    e.Accepted = TClock::now();
    FEntries[S] = e;
    // Lets the watch thread take the newcomer's deadline into account.
    FWake.notify_all();
    return true;
}

void TRudePreLoginList::Ended(TRudeSocket *S)
{
    std::lock_guard<std::mutex> g(FLock);
    FEntries.erase(S);
}

void TRudePreLoginList::LoggedIn(TRudeSocket *S)
{
    std::lock_guard<std::mutex> g(FLock);
    const auto it = FEntries.find(S);
    // A negative TrialLeft marks an ordinary connection. KeepAsTrial has to run before this, or
    // the entry is already gone and the trial is not counted.
    if (it != FEntries.end() && it->second.TrialLeft < 0)
        FEntries.erase(it);
}

void TRudePreLoginList::KeepAsTrial(TRudeSocket *S, int Requests)
{
    std::lock_guard<std::mutex> g(FLock);
    const auto it = FEntries.find(S);
    // Clamped at 0 because a negative value would turn the entry back into an ordinary one.
    if (it != FEntries.end())
        it->second.TrialLeft = std::max(0, Requests);
}

bool TRudePreLoginList::Request(TRudeSocket *S)
{
    std::lock_guard<std::mutex> g(FLock);
    const auto it = FEntries.find(S);
    if (it == FEntries.end() || it->second.TrialLeft < 0)
        return true;
    // With TrialLeft at 3, the calls return true, true and false, leaving 2, 1 and 0. Once at 0 it
    // stays there and each further call returns false.
    if (it->second.TrialLeft > 0)
        --it->second.TrialLeft;
    return it->second.TrialLeft > 0;
}

void TRudePreLoginList::SetBusy(TRudeSocket *S, bool Busy)
{
    std::lock_guard<std::mutex> g(FLock);
    const auto it = FEntries.find(S);
    if (it != FEntries.end())
        it->second.Busy = Busy;
}

int TRudePreLoginList::Count()
{
    std::lock_guard<std::mutex> g(FLock);
    return int(FEntries.size());
}

bool TRudePreLoginList::Contains(TRudeSocket *S)
{
    std::lock_guard<std::mutex> g(FLock);
    return FEntries.count(S) > 0;
}

int TRudePreLoginList::ShutOverdue(TClock::time_point Now)
{
    std::lock_guard<std::mutex> g(FLock);
    if (FLimits.Deadline.count() <= 0)
        return 0;
    int shut = 0;
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        // Taken before ShutLocked erases the entry; erasing from a std::map leaves the other
        // iterators valid. Busy is not looked at here, so a connection handling a message is shut
        // as well.
        auto next = std::next(it);
        if (Now - it->second.Accepted >= FLimits.Deadline) {
            ShutLocked(it, QStringLiteral("no login within %1 s").arg(FLimits.Deadline.count() / 1000.0));
            ++shut;
        }
        it = next;
    }
    return shut;
}

void TRudePreLoginList::StartWatch()
{
    std::lock_guard<std::mutex> g(FLock);
    if (FWatch.joinable())
        return;
    FStop = false;
    // The new thread first waits for FLock, which this method still holds, so it cannot run before
    // FWatch is assigned.
    FWatch = std::thread([this] {
        std::unique_lock<std::mutex> l(FLock);
        while (!FStop) {
            // The next deadline to pass, or a look now and then while there is none.
            auto wake = TClock::now() + std::chrono::seconds(1);
            if (FLimits.Deadline.count() > 0)
                for (const auto &[s, e] : FEntries)
                    wake = std::min(wake, e.Accepted + FLimits.Deadline);
            // Gives up FLock while asleep. With a 500 ms deadline and an entry 200 ms old it
            // sleeps about 300 ms, and never plans more than a second. An early wake does no harm,
            // since ShutOverdue compares the times itself.
            FWake.wait_until(l, wake);
            if (FStop)
                break;
            // ShutOverdue takes FLock itself, so it must be free here.
            l.unlock();
            ShutOverdue(TClock::now());
            l.lock();
        }
    });
}

void TRudePreLoginList::StopWatch()
{
    {
        std::lock_guard<std::mutex> g(FLock);
        FStop = true;
    }
    FWake.notify_all();
    // Joined without FLock, which the thread needs in order to see FStop and leave. After the join
    // the thread is no longer joinable, so a second call does nothing and StartWatch may start a
    // new one.
    if (FWatch.joinable())
        FWatch.join();
}

void TRudePreLoginList::Clear()
{
    std::lock_guard<std::mutex> g(FLock);
    FEntries.clear();
}
