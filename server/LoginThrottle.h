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

    // The form of a login that the throttle and the user lookup go by: blanks around it and the
    // letter case make no other login.
    static QString Canonical(const QString &Login);

    // Whether the password may be checked now; when not, RetryAfterMs says for how long.
    bool Allowed(const QString &Login, const QString &Address, std::uint64_t *RetryAfterMs = nullptr);
    void Failed(const QString &Login, const QString &Address);
    void Succeeded(const QString &Login);

    // Takes one password check of Login from Address, or refuses it (false, RetryAfterMs set)
    // while either is locked. The check counts as a failure at once, in the same step, so that
    // attempts in parallel cannot pass the limit together; Succeeded (Login, Address) takes it
    // back. An empty Login is counted against the address alone.
    bool Reserve(const QString &Login, const QString &Address, std::uint64_t *RetryAfterMs = nullptr);
    void Succeeded(const QString &Login, const QString &Address);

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
    // Under FLock: until when Key (none when empty) or Address is locked; 0 when neither is.
    std::uint64_t LockedUntil(const QString &Key, const QString &Address, std::uint64_t Now, std::uint64_t *RetryAfterMs);

    TLoginThrottleOptions FOptions;
    std::mutex FLock;
    std::map<QString, TRecord> FLogins;
    std::map<QString, TRecord> FAddresses;
    std::uint64_t FNextSweep = 0;
};

} // namespace zs
