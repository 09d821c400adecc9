/*
 * Counts password failures per login and per address in memory and refuses further checks for a
 * while once a limit is reached. A caller either uses Reserve, which tests and counts in one step,
 * followed by the Succeeded with an address, or uses Allowed and reports the outcome with Failed
 * or the Succeeded without one. LockedUntil, Sweep, Note and Expire run with FLock already held
 * and must not take it again, as std::mutex is not recursive.
 */
#include "server/LoginThrottle.h"

#include "platform/Threads.h"

#include <algorithm>

namespace zs {

void TLoginThrottle::Expire(TRecord &R, std::uint64_t Now) const
{
    if (R.LockedUntil != 0 && Now >= R.LockedUntil) {
        // After the lockout the count starts afresh.
        R.LockedUntil = 0;
        // Matters when the window is longer than the lockout: old failures would otherwise still
        // count, and the first new one would lock again.
        R.Failures.clear();
    }
    while (!R.Failures.empty() && Now - R.Failures.front() >= FOptions.WindowMs)
        R.Failures.pop_front();
}

std::uint64_t TLoginThrottle::LockedUntil(const QString &Key, const QString &Address, std::uint64_t Now,
                                          std::uint64_t *RetryAfterMs)
{
    Sweep(Now);
    std::uint64_t Until = 0;
    // Both maps are searched and the later lock wins. An empty login is skipped, while an empty
    // address is looked up like any other.
    for (auto [Records, K] : {std::pair{&FLogins, Key}, std::pair{&FAddresses, Address}}) {
        if (K.isEmpty() && Records == &FLogins)
            continue;
        auto It = Records->find(K);
        if (It == Records->end())
            continue;
        Expire(It->second, Now);
        Until = std::max(Until, It->second.LockedUntil);
    }
    if (RetryAfterMs)
        *RetryAfterMs = Until > Now ? Until - Now : 0;
    return Until;
}

bool TLoginThrottle::Allowed(const QString &Login, const QString &Address, std::uint64_t *RetryAfterMs)
{
    const std::uint64_t Now = GetTickCount64();
    std::lock_guard<std::mutex> g(FLock);
    return LockedUntil(Canonical(Login), Address, Now, RetryAfterMs) <= Now;
}

QString TLoginThrottle::Canonical(const QString &Login)
{
    return Login.trimmed().toCaseFolded();
}

bool TLoginThrottle::Reserve(const QString &Login, const QString &Address, std::uint64_t *RetryAfterMs)
{
    const std::uint64_t Now = GetTickCount64();
    const QString Key = Canonical(Login);
    std::lock_guard<std::mutex> g(FLock);
    if (LockedUntil(Key, Address, Now, RetryAfterMs) > Now)
        return false;
    if (!Key.isEmpty())
        Note(FLogins, Key, FOptions.FailuresPerLogin, Now);
    Note(FAddresses, Address, FOptions.FailuresPerAddress, Now);
    return true;
}

void TLoginThrottle::Succeeded(const QString &Login, const QString &Address)
{
    std::lock_guard<std::mutex> g(FLock);
    // The password was checked and right: the login's count starts afresh, a lock that its own
    // reservation set included.
    if (const QString Key = Canonical(Login); !Key.isEmpty())
        FLogins.erase(Key);
    auto It = FAddresses.find(Address);
    if (It == FAddresses.end() || It->second.Failures.empty())
        return;
    // The newest entry goes, whichever attempt made it, since only the number has to be right.
    // With the default limit, going from 20 entries to 19 also lifts the address lock.
    It->second.Failures.pop_back();
    if (int(It->second.Failures.size()) < FOptions.FailuresPerAddress)
        It->second.LockedUntil = 0;
}

void TLoginThrottle::Note(std::map<QString, TRecord> &Records, const QString &Key, int Limit, std::uint64_t Now)
{
    TRecord &R = Records[Key];
    Expire(R, Now);
    R.Failures.push_back(Now);
    // With the default options a fifth login failure at 100000 locks until 160000. In Reserve that
    // fifth check still goes ahead, and the sixth is refused.
    if (int(R.Failures.size()) >= Limit)
        R.LockedUntil = Now + FOptions.LockoutMs;
}

void TLoginThrottle::Failed(const QString &Login, const QString &Address)
{
    const std::uint64_t Now = GetTickCount64();
    std::lock_guard<std::mutex> g(FLock);
    Note(FLogins, Canonical(Login), FOptions.FailuresPerLogin, Now);
    Note(FAddresses, Address, FOptions.FailuresPerAddress, Now);
}

void TLoginThrottle::Succeeded(const QString &Login)
{
    std::lock_guard<std::mutex> g(FLock);
    auto It = FLogins.find(Canonical(Login));
    // A lockout stays: the right password during it was not looked at.
    if (It != FLogins.end() && It->second.LockedUntil == 0)
        FLogins.erase(It);
}

// Records with nothing left to remember go, so that made-up names cannot fill the memory.
void TLoginThrottle::Sweep(std::uint64_t Now)
{
    if (Now < FNextSweep)
        return;
    // Each check calls this and a pass walks both maps, so a full pass runs at most once per
    // window.
    FNextSweep = Now + FOptions.WindowMs;
    for (auto *Records : {&FLogins, &FAddresses})
        for (auto It = Records->begin(); It != Records->end();) {
            Expire(It->second, Now);
            It = It->second.Failures.empty() && It->second.LockedUntil == 0 ? Records->erase(It) : std::next(It);
        }
}

} // namespace zs
