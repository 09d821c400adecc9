// The back-off for wrong passwords on the platform's manual clock: the window, the lockout, the
// address's own count, and what a right password clears.
#include "server/LoginThrottle.h"

#include "platform/Threads.h"

#include <gtest/gtest.h>

using zs::TLoginThrottle;

namespace {

TEST(LoginThrottle, FailuresWithinTheWindowLockForTheLockoutOnly)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TLoginThrottle T({3, 100, 60000, 30000});
    const QString A = QStringLiteral("10.0.0.1");

    // Two failures, then the window passes: the count starts again.
    T.Failed(QStringLiteral("novak"), A);
    T.Failed(QStringLiteral("NOVAK"), A);
    Clock.Advance(60000);
    T.Failed(QStringLiteral("novak"), A);
    EXPECT_TRUE(T.Allowed(QStringLiteral("novak"), A));

    T.Failed(QStringLiteral("novak"), A);
    T.Failed(QStringLiteral("novak"), A);
    std::uint64_t Retry = 0;
    EXPECT_FALSE(T.Allowed(QStringLiteral("Novak"), A, &Retry)) << "the letter case makes no other login";
    EXPECT_EQ(Retry, 30000u);
    EXPECT_TRUE(T.Allowed(QStringLiteral("svoboda"), A)) << "other logins of the address go on";
    // A right password during the lockout was not looked at and clears nothing.
    T.Succeeded(QStringLiteral("novak"));
    Clock.Advance(29999);
    EXPECT_FALSE(T.Allowed(QStringLiteral("novak"), A, &Retry));
    EXPECT_EQ(Retry, 1u);
    Clock.Advance(1);
    EXPECT_TRUE(T.Allowed(QStringLiteral("novak"), A));
    // After the lockout one more failure does not lock at once.
    T.Failed(QStringLiteral("novak"), A);
    EXPECT_TRUE(T.Allowed(QStringLiteral("novak"), A));
    // A right password clears the login's count.
    T.Failed(QStringLiteral("novak"), A);
    T.Succeeded(QStringLiteral("novak"));
    T.Failed(QStringLiteral("novak"), A);
    T.Failed(QStringLiteral("novak"), A);
    EXPECT_TRUE(T.Allowed(QStringLiteral("novak"), A));
}

TEST(LoginThrottle, AnAddressThatTriesManyLoginsIsLocked)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TLoginThrottle T({3, 5, 60000, 30000});
    for (int I = 0; I < 5; ++I)
        T.Failed(QStringLiteral("user%1").arg(I), QStringLiteral("10.0.0.9"));
    EXPECT_FALSE(T.Allowed(QStringLiteral("nikdo"), QStringLiteral("10.0.0.9")));
    EXPECT_TRUE(T.Allowed(QStringLiteral("nikdo"), QStringLiteral("10.0.0.8")));
    Clock.Advance(30000);
    EXPECT_TRUE(T.Allowed(QStringLiteral("nikdo"), QStringLiteral("10.0.0.9")));
}

} // namespace
