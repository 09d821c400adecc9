// Limits that a session of zephro-server (as a process, over TLS) must not get past: a
// transaction left open and forgotten, guessed passwords (login, lock screen test, reconnect
// hash), a password changed without the server's leave, a reconnect hash that outlives its
// password or its lifetime.
#include "fixtures/EventPump.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int cQueryIdleRolledBack = 5;
const QString cDemoPassword = QStringLiteral("Demo-heslo-pro-testy-1");

// The demo insert, left open (QUERY_NOCOMMIT) or committed; the QUERY_RESULT.
int InsertPerson(TRudeIONativeClientWire *Wire, const QString &Surname, bool NoCommit)
{
    TRudeIOExecServerMethod M;
    M.SetRudeClientWire(Wire);
    TZpParams *P = M.Params();
    AddNamedQueryControls(P, QStringLiteral("Demo_Osoba"), 16, false);
    if (NoCommit)
        P->CreateParam(ftInteger, QStringLiteral("QUERY_NOCOMMIT"), ptInput)->SetAsInteger(0);
    P->CreateParam(ftString, QStringLiteral("PRIJMENI"), ptInput)->SetAsString(Surname);
    P->CreateParam(ftString, QStringLiteral("JMENO"), ptInput)->SetAsString(QStringLiteral("Test"));
    P->CreateParam(ftString, QStringLiteral("NAROZEN"), ptInput)->SetAsString(QStringLiteral("2000-01-01 00:00:00"));
    P->CreateParam(ftString, QStringLiteral("OBOR"), ptInput)->SetAsString(QStringLiteral("Fyzika"));
    P->CreateParam(ftInteger, QStringLiteral("ROCNIK"), ptInput)->SetAsInteger(1);
    P->CreateParam(ftInteger, QStringLiteral("AKTIVNI"), ptInput)->SetAsInteger(1);
    P->CreateParam(ftWideString, QStringLiteral("POZNAMKA"), ptInput)->SetAsString(QString());
    M.Execute();
    return P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
}

TEST(ServerSessionLimits, AForgottenOpenTransactionIsRolledBackAndAnotherUserWrites)
{
    qputenv("ZEPHRO_DEMO_PASSWORD", cDemoPassword.toUtf8());
    TZephroServerFixture::TOptions O;
    O.Demo = true;
    O.ExtraServeArgs = {QStringLiteral("--idle-transaction-timeout"), QStringLiteral("1")};
    // The fixture's user may add people too.
    O.Setup = [Login = O.Login](const QString &Db) {
        return ExecSql(Db, QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT 'Demo_Osoba', id FROM "
                                          "users WHERE login = '%1'")
                               .arg(Login));
    };
    TZephroServerFixture Server(O);
    qunsetenv("ZEPHRO_DEMO_PASSWORD");
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Forgetful = ZephroServerWire(Server, QStringLiteral("demo"), cDemoPassword);
    auto Other = ZephroServerWire(Server);
    ASSERT_TRUE(Forgetful && Other) << Server.Log().toStdString();

    ASSERT_EQ(InsertPerson(Forgetful.get(), QStringLiteral("Zapomenutý"), true), 0);
    // The other user's write waits for the writer's place and gets it once the idle transaction
    // is rolled back.
    EXPECT_EQ(InsertPerson(Other.get(), QStringLiteral("Druhý"), false), 0) << Server.Log().toStdString();
    const auto Count = [&](const char *Surname) {
        return QueryInt(Server.DatabasePath(),
                        QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = '%1'").arg(QString::fromUtf8(Surname)));
    };
    EXPECT_EQ(Count("Druhý"), 1);
    EXPECT_EQ(Count("Zapomenutý"), 0);

    // The forgetful session's next request hears that its work is lost.
    TRudeIOExecServerMethod Commit;
    Commit.SetRudeClientWire(Forgetful.get());
    AddNamedQueryControls(Commit.Params(), QStringLiteral("Global_Commit"), 32, false);
    Commit.Execute();
    EXPECT_EQ(Commit.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(), cQueryIdleRolledBack);
    EXPECT_EQ(Count("Zapomenutý"), 0);
}

// A login's answer, with the wire when the server verified it.
struct TLoginAnswer
{
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    std::optional<bool> Verified;
    std::atomic<bool> Disconnected{false}; // also told on the wire's reader thread
    int ResultId = 0;
    std::map<std::int32_t, QString> Coded;
};

std::unique_ptr<TLoginAnswer> LoginAs(TZephroServerFixture &S, const QString &Login, const QString &Password)
{
    auto A = std::make_unique<TLoginAnswer>();
    A->Wire = std::make_unique<TRudeIONativeClientWire>();
    TRudeIONativeClientWire *W = A->Wire.get();
    W->SetAddress(S.Address());
    W->SetPort(S.Port());
    W->SetUseSSL(true);
    W->ClientSocket()->SetSSLCAFile(S.CaCert().toLocal8Bit());
    W->SetCompression(acRudeZLib);
    W->SetUserName(ToAnsi(Login));
    W->SetPassword(ToAnsi(Password));
    TLoginAnswer *Raw = A.get();
    W->OnClientLogin = [Raw](TObject *, bool Verified, TRudeParamList *P) {
        Raw->Verified = Verified;
        if (TRudeParamItem *Id = P->FindParam(QStringLiteral("ResultID")))
            Raw->ResultId = Id->AsInteger();
    };
    W->OnCodedMessage = [Raw](TObject *, std::int32_t Id, const QString &Msg) { Raw->Coded[Id] = Msg; };
    // A connection that fails or ends before the answer ends the wait.
    W->OnError = [Raw](TObject *, const QString &, std::int32_t &Code) {
        Code = 0;
        Raw->Disconnected = true;
    };
    W->OnDisconnect = [Raw](TObject *) { Raw->Disconnected = true; };
    try {
        W->SetActive(true);
    } catch (const Exception &) {
        A->Disconnected = true;
    }
    PumpUntil([&] { return A->Verified.has_value() || A->Disconnected; });
    // A refusal's answer was posted before the connection closed.
    DispatchPostedMessages();
    return A;
}

bool LoggedIn(const std::unique_ptr<TLoginAnswer> &A)
{
    return A->Verified.value_or(false) && A->Wire->Authenticated();
}

// The hash of coded message 1030 for the session's password; empty when refused.
QString ReconnectHash(TLoginAnswer &A, const QString &Password)
{
    A.Coded.erase(1030);
    A.Wire->SendCodedMessage(1030, ToAnsi(Password));
    PumpUntil([&] { return A.Coded.count(1030) > 0; });
    return A.Coded[1030];
}

// The lock screen's password test: the value of "xxx".
int PasswordTest(TRudeIONativeClientWire *Wire, const QString &Password)
{
    TRemoteQuery Q(Wire);
    AddNamedQueryControls(Q.DS.Params(), QStringLiteral("Zephro_PASSWD_TEST2"), 64, true);
    for (const auto &[Name, Value] : {std::pair{"XXXUID", QStringLiteral("0")}, std::pair{"IPTAMSO", QStringLiteral("127.0.0.1")},
                                      std::pair{"XXXZEPHROIP", QStringLiteral("pc")}, std::pair{"XXXPSW", Password}})
        Q.DS.Params()->CreateParam(ftString, QLatin1String(Name), ptInput)->SetAsString(Value);
    Q.DS.Open();
    return Q.DS.FieldByName(QStringLiteral("xxx"))->AsInteger();
}

// "Zephro_NastaveniHesla": the change_status_id.
int ChangePassword(TRudeIONativeClientWire *Wire, const QString &NewPassword)
{
    TRemoteQuery Q(Wire);
    AddNamedQueryControls(Q.DS.Params(), QStringLiteral("Zephro_NastaveniHesla"), 32, true);
    Q.DS.Params()->CreateParam(ftString, QStringLiteral("XXXPSW"), ptInput)->SetAsString(NewPassword);
    Q.DS.Params()->CreateParam(ftInteger, QStringLiteral("XXXUID"), ptInput)->SetAsInteger(0);
    Q.DS.Open();
    return Q.DS.FieldByName(QStringLiteral("change_status_id"))->AsInteger();
}

TEST(ServerSessionLimits, WrongPasswordsLockTheLoginTheTestAndTheHashForAWhile)
{
    TZephroServerFixture::TOptions O;
    O.LoginFailures = 5;
    // Long enough for the checks of the lockout to end within it on a loaded machine.
    constexpr int LockoutSeconds = 10;
    O.ExtraServeArgs = {QStringLiteral("--login-lockout"), QString::number(LockoutSeconds)};
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Session = LoginAs(Server, O.Login, O.Password);
    ASSERT_TRUE(LoggedIn(Session)) << Server.Log().toStdString();
    ASSERT_EQ(PasswordTest(Session->Wire.get(), O.Password), 1);

    for (int I = 1; I <= 5; ++I) {
        auto Wrong = LoginAs(Server, O.Login, QStringLiteral("Hadane-heslo-%1").arg(I));
        EXPECT_EQ(Wrong->Verified, std::optional<bool>(false)) << "try " << I;
        EXPECT_EQ(Wrong->ResultId, -1) << "try " << I;
    }
    // The server locked the login before the fifth answer came.
    const auto LockedBy = std::chrono::steady_clock::now();
    // The sixth try is refused without the password being looked at: the right one too.
    auto Locked = LoginAs(Server, O.Login, O.Password);
    EXPECT_EQ(Locked->Verified, std::optional<bool>(false));
    EXPECT_EQ(Locked->ResultId, -3);
    // So are the lock screen's test and the reconnect hash of the session logged in before.
    EXPECT_EQ(PasswordTest(Session->Wire.get(), O.Password), -3);
    EXPECT_TRUE(ReconnectHash(*Session, O.Password).isEmpty());

    // After the lockout the right password works again.
    std::this_thread::sleep_until(LockedBy + std::chrono::seconds(LockoutSeconds));
    std::unique_ptr<TLoginAnswer> After;
    ASSERT_TRUE(zptest::WaitUntil([&] {
        After = LoginAs(Server, O.Login, O.Password);
        return LoggedIn(After) || After->ResultId != -3;
    }));
    EXPECT_TRUE(LoggedIn(After));
    EXPECT_EQ(PasswordTest(Session->Wire.get(), O.Password), 1);
    EXPECT_TRUE(Server.Log().contains("locked")) << Server.Log().toStdString();
}

TEST(ServerSessionLimits, APasswordChangeNeedsTheServersLeaveAndEndsTheOldReconnectHash)
{
    TZephroServerFixture::TOptions O;
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Session = LoginAs(Server, O.Login, O.Password);
    ASSERT_TRUE(LoggedIn(Session)) << Server.Log().toStdString();
    const QString Hash = ReconnectHash(*Session, O.Password);
    ASSERT_FALSE(Hash.isEmpty());
    ASSERT_TRUE(LoggedIn(LoginAs(Server, O.Login, Hash)));

    // Someone at an unlocked session cannot set a password without the current one.
    const QString New = QStringLiteral("Uplne.Nove-heslo-7");
    EXPECT_EQ(ChangePassword(Session->Wire.get(), New), 4);
    EXPECT_TRUE(LoggedIn(LoginAs(Server, O.Login, O.Password)));
    EXPECT_FALSE(LoggedIn(LoginAs(Server, O.Login, New)));

    // With the server's mark (a one-time password) the change goes through; the hash of the old
    // password no longer logs in.
    ASSERT_EQ(ExecSql(Server.DatabasePath(),
                      QStringLiteral("UPDATE users SET one_time_password = 1 WHERE login = '%1'").arg(O.Login)),
              QString());
    EXPECT_EQ(ChangePassword(Session->Wire.get(), New), 0);
    EXPECT_TRUE(LoggedIn(LoginAs(Server, O.Login, New)));
    EXPECT_FALSE(LoggedIn(LoginAs(Server, O.Login, O.Password)));
    EXPECT_FALSE(LoggedIn(LoginAs(Server, O.Login, Hash)));
}

// Connections that open and never finish their handshake take no more than their share: the
// next one is closed at once, and a place that comes free serves a real client again.
TEST(ServerSessionLimits, ConnectionsThatNeverLogInAreCapped)
{
    TZephroServerFixture::TOptions O;
    O.ExtraServeArgs = {QStringLiteral("--max-unauthenticated"), QStringLiteral("2")};
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    std::vector<int> Silent;
    const zptest::TScopeExit Close([&] {
        for (int Fd : Silent)
            ::close(Fd);
    });
    for (int I = 0; I < 2; ++I) {
        const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in To{};
        To.sin_family = AF_INET;
        To.sin_port = htons(Server.Port());
        To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(Fd, reinterpret_cast<sockaddr *>(&To), sizeof To), 0);
        Silent.push_back(Fd);
    }
    // Once both silent connections are in their handshake, a client is turned away.
    ASSERT_TRUE(zptest::WaitUntil([&] { return !LoggedIn(LoginAs(Server, O.Login, O.Password)); }));
    EXPECT_TRUE(Server.Log().contains("refused: 2 connections wait for their login already")) << Server.Log().toStdString();
    EXPECT_FALSE(LoggedIn(LoginAs(Server, O.Login, O.Password)));
    ::close(Silent.back());
    Silent.pop_back();
    EXPECT_TRUE(zptest::WaitUntil([&] { return LoggedIn(LoginAs(Server, O.Login, O.Password)); }));
}

TEST(ServerSessionLimits, AReconnectHashExpires)
{
    TZephroServerFixture::TOptions O;
    O.ExtraServeArgs = {QStringLiteral("--reconnect-hash-lifetime"), QStringLiteral("1")};
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Session = LoginAs(Server, O.Login, O.Password);
    ASSERT_TRUE(LoggedIn(Session));
    const QString Hash = ReconnectHash(*Session, O.Password);
    ASSERT_FALSE(Hash.isEmpty());
    // Within its second it may still log in; afterwards never again.
    EXPECT_TRUE(zptest::WaitUntil([&] { return !LoggedIn(LoginAs(Server, O.Login, Hash)); }));
    EXPECT_FALSE(LoggedIn(LoginAs(Server, O.Login, Hash)));
    EXPECT_TRUE(LoggedIn(LoginAs(Server, O.Login, O.Password)));
}

} // namespace
