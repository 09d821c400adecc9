#pragma once
// Back-off for everything that tells whether a password is right (the login, the lock screen's
// password test, the reconnect hash of coded message 1030): each login name and each address may
// fail a few times within a window; then it is locked for a while, and its attempts are refused
// without the password being looked at. A right password clears the login's count. Times are
// those of the platform clock.
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

namespace zs {

struct TLoginThrottleOptions
{
    int FailuresPerLogin = 5;
    int FailuresPerAddress = 20; // an address may be shared by many users
    std::uint64_t WindowMs = 60000;
    std::uint64_t LockoutMs = 60000;
};

class TLoginThrottle
{
public:
    explicit TLoginThrottle(const TLoginThrottleOptions &Options = TLoginThrottleOptions()) : FOptions(Options) {}

    // Whether the password may be checked now; when not, RetryAfterMs says for how long.
    bool Allowed(const QString &Login, const QString &Address, std::uint64_t *RetryAfterMs = nullptr);
    void Failed(const QString &Login, const QString &Address);
    void Succeeded(const QString &Login);

private:
    struct TRecord
    {
        std::deque<std::uint64_t> Failures;
        std::uint64_t LockedUntil = 0;
    };
    // Forgets failures older than the window and a lockout that has passed.
    void Expire(TRecord &R, std::uint64_t Now) const;
    void Note(std::map<QString, TRecord> &Records, const QString &Key, int Limit, std::uint64_t Now);
    void Sweep(std::uint64_t Now);

    TLoginThrottleOptions FOptions;
    std::mutex FLock;
    std::map<QString, TRecord> FLogins;
    std::map<QString, TRecord> FAddresses;
    std::uint64_t FNextSweep = 0;
};

} // namespace zs
