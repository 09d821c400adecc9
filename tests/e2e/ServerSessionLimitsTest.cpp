// Limits that a session of zephro-server (as a process, over TLS) must not get past: a
// transaction left open and forgotten or held open for ever, guessed passwords (login, lock screen
// test, reconnect hash) in any form of the name and in parallel, a password changed without the
// server's leave, a reconnect hash that outlives its password or its lifetime, a message that
// inflates past its bound, a request whose work has no end. And the connections before login
// (silent, slow or trial ones) that must lock nobody out.
#include "fixtures/EventPump.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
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

// The fixture's user may add people to the demo data too.
void GrantDemoInsert(TZephroServerFixture::TOptions &O)
{
    O.Demo = true;
    O.Setup = [Login = O.Login](const QString &Db) {
        return ExecSql(Db, QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT 'Demo_Osoba', id FROM "
                                          "users WHERE login = '%1'")
                               .arg(Login));
    };
}

TEST(ServerSessionLimits, AForgottenOpenTransactionIsRolledBackAndAnotherUserWrites)
{
    qputenv("ZEPHRO_DEMO_PASSWORD", cDemoPassword.toUtf8());
    TZephroServerFixture::TOptions O;
    O.ExtraServeArgs = {QStringLiteral("--idle-transaction-timeout"), QStringLiteral("1")};
    GrantDemoInsert(O);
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

// A session that reads now and then inside its open transaction does not keep it open for ever:
// past its age it is rolled back, the session is told, and another user writes.
TEST(ServerSessionLimits, AnOpenTransactionEndsAtItsAgeHoweverOftenItsSessionReads)
{
    qputenv("ZEPHRO_DEMO_PASSWORD", cDemoPassword.toUtf8());
    TZephroServerFixture::TOptions O;
    constexpr int AgeLimitS = 3;
    O.ExtraServeArgs = {QStringLiteral("--transaction-age-limit"), QString::number(AgeLimitS)};
    GrantDemoInsert(O);
    TZephroServerFixture Server(O);
    qunsetenv("ZEPHRO_DEMO_PASSWORD");
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Reader = ZephroServerWire(Server, QStringLiteral("demo"), cDemoPassword);
    auto Other = ZephroServerWire(Server);
    ASSERT_TRUE(Reader && Other) << Server.Log().toStdString();

    const auto Began = std::chrono::steady_clock::now();
    ASSERT_EQ(InsertPerson(Reader.get(), QStringLiteral("Čtenář"), true), 0);
    // A read every half second, far within the idle time-out (30 s), until one hears of the end.
    int Result = 0;
    while (Result == 0 && std::chrono::steady_clock::now() - Began < std::chrono::seconds(AgeLimitS + 30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        TRemoteQuery Q(Reader.get());
        AddNamedQueryControls(Q.DS.Params(), QStringLiteral("Global_GetUserData"), 80, true);
        Q.DS.Open();
        Result = Q.DS.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
    }
    EXPECT_EQ(Result, cQueryIdleRolledBack);
    EXPECT_GE(std::chrono::steady_clock::now() - Began, std::chrono::seconds(AgeLimitS));
    EXPECT_EQ(InsertPerson(Other.get(), QStringLiteral("Jiný"), false), 0) << Server.Log().toStdString();
    EXPECT_EQ(QueryInt(Server.DatabasePath(), QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = 'Jiný'")), 1);
    EXPECT_EQ(QueryInt(Server.DatabasePath(), QStringLiteral("SELECT count(*) FROM demo_osoby WHERE prijmeni = 'Čtenář'")),
              0);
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

// A wire for a login of Login, not connected yet.
std::unique_ptr<TLoginAnswer> NewLogin(TZephroServerFixture &S, const QString &Login, const QString &Password)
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
    return A;
}

// Connects each login (all of them first), then waits until each has its answer or its end.
bool LogInAll(const std::vector<TLoginAnswer *> &Logins)
{
    for (TLoginAnswer *A : Logins) {
        try {
            A->Wire->SetActive(true);
        } catch (const Exception &) {
            A->Disconnected = true;
        }
    }
    const bool Answered = PumpUntil([&] {
        for (TLoginAnswer *A : Logins)
            if (!A->Verified && !A->Disconnected)
                return false;
        return true;
    });
    // A refusal's answer was posted before the connection closed.
    DispatchPostedMessages();
    return Answered;
}

std::unique_ptr<TLoginAnswer> LoginAs(TZephroServerFixture &S, const QString &Login, const QString &Password)
{
    auto A = NewLogin(S, Login, Password);
    LogInAll({A.get()});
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

// Blanks around a login and its letter case make no other login for the lock; parallel guesses
// get no more checks than the limit.
TEST(ServerSessionLimits, TheLockHoldsForEveryFormOfTheLoginAndForParallelGuesses)
{
    TZephroServerFixture::TOptions O;
    O.LoginFailures = 5;
    O.ExtraServeArgs = {QStringLiteral("--login-lockout"), QStringLiteral("3600")};
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    // The other forms of the name find the user.
    EXPECT_TRUE(LoggedIn(LoginAs(Server, QStringLiteral("   ") + O.Login, O.Password)));
    EXPECT_TRUE(LoggedIn(LoginAs(Server, O.Login.toUpper(), O.Password)));

    // 60 wrong passwords at once: at most 5 of them are checked (answer -1), the rest are refused
    // unchecked (-3).
    std::vector<std::unique_ptr<TLoginAnswer>> Guesses;
    std::vector<TLoginAnswer *> Raw;
    for (int I = 0; I < 60; ++I) {
        const QString Form = I % 3 == 0 ? O.Login : I % 3 == 1 ? QLatin1Char(' ') + O.Login : O.Login.toUpper();
        Guesses.push_back(NewLogin(Server, Form, QStringLiteral("Hadane-heslo-%1").arg(I)));
        Raw.push_back(Guesses.back().get());
    }
    // Every connection is made first, then every login goes out at once.
    ASSERT_TRUE(LogInAll(Raw));
    int Checked = 0, Refused = 0;
    for (auto &G : Guesses) {
        Checked += G->ResultId == -1;
        Refused += G->ResultId == -3;
    }
    EXPECT_LE(Checked, 5);
    EXPECT_EQ(Checked + Refused, 60);
    // The lock holds for each form of the name, the right password too.
    for (const QString &Form : {O.Login, QLatin1Char(' ') + O.Login, QStringLiteral("   ") + O.Login + QLatin1Char(' '),
                                O.Login.toUpper()}) {
        auto A = LoginAs(Server, Form, O.Password);
        EXPECT_EQ(A->ResultId, -3) << Form.toStdString();
        EXPECT_FALSE(LoggedIn(A)) << Form.toStdString();
    }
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
    // The mark went with the change: a second one needs the server's leave again.
    EXPECT_EQ(ChangePassword(Session->Wire.get(), QStringLiteral("Jeste.Jine-heslo-8")), 4);
    EXPECT_EQ(QueryInt(Server.DatabasePath(),
                       QStringLiteral("SELECT one_time_password FROM users WHERE login = '%1'").arg(O.Login)),
              0);
    EXPECT_TRUE(LoggedIn(LoginAs(Server, O.Login, New)));
    EXPECT_FALSE(LoggedIn(LoginAs(Server, O.Login, O.Password)));
    EXPECT_FALSE(LoggedIn(LoginAs(Server, O.Login, Hash)));
}

// A TLS connection from a loopback address of its own (127.0.0.N) that completes its handshake
// and then sends nothing: a client that never logs in.
class TIdleTls
{
public:
    TIdleTls(quint16 Port, int Host)
    {
        FCtx = SSL_CTX_new(TLS_client_method());
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in From{};
        From.sin_family = AF_INET;
        From.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + std::uint32_t(Host));
        sockaddr_in To{};
        To.sin_family = AF_INET;
        To.sin_port = htons(Port);
        To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(FFd, reinterpret_cast<sockaddr *>(&From), sizeof From) != 0 ||
            ::connect(FFd, reinterpret_cast<sockaddr *>(&To), sizeof To) != 0)
            return;
        FSsl = SSL_new(FCtx);
        SSL_set_fd(FSsl, FFd);
        FOk = SSL_connect(FSsl) == 1;
    }
    ~TIdleTls()
    {
        if (FSsl)
            SSL_free(FSsl);
        if (FFd >= 0)
            ::close(FFd);
        SSL_CTX_free(FCtx);
    }
    TIdleTls(const TIdleTls &) = delete;
    TIdleTls &operator=(const TIdleTls &) = delete;
    bool Ok() const { return FOk; }
    // The server has closed the connection (it was waiting for nothing but its end).
    bool ClosedByServer(int WaitMs)
    {
        pollfd P{FFd, POLLIN, 0};
        if (::poll(&P, 1, WaitMs) <= 0)
            return false;
        char B[16];
        return SSL_read(FSsl, B, sizeof B) <= 0;
    }

private:
    SSL_CTX *FCtx = nullptr;
    SSL *FSsl = nullptr;
    int FFd = -1;
    bool FOk = false;
};

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point T)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - T);
}

// Connections that never log in, silent ones and trial ones, lock nobody out: a real login still
// gets in at its first try, from another address and from theirs; the oldest idle one of them
// makes room.
TEST(ServerLockOut, IdleAndTrialConnectionsLockNoLoginOut)
{
    TZephroServerFixture::TOptions O;
    // The deadline is not what makes room here.
    O.ExtraServeArgs = {QStringLiteral("--login-deadline"), QStringLiteral("3600")};
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    // 64 silent connections, 16 from each of 127.0.0.2 .. 127.0.0.5: every place before login taken.
    std::vector<std::unique_ptr<TIdleTls>> Idle;
    for (int I = 0; I < 64; ++I) {
        Idle.push_back(std::make_unique<TIdleTls>(Server.Port(), 2 + I % 4));
        ASSERT_TRUE(Idle.back()->Ok()) << I << Server.Log().toStdString();
    }
    auto T = std::chrono::steady_clock::now();
    auto Real = LoginAs(Server, O.Login, O.Password);
    EXPECT_TRUE(LoggedIn(Real)) << Server.Log().toStdString();
    std::cout << "login from 127.0.0.1 beside 64 idle connections: " << Since(T).count() << " ms" << std::endl;
    // The oldest of the crowd went for it.
    EXPECT_TRUE(Idle.front()->ClosedByServer(zptest::WaitCeilingMs));
    EXPECT_TRUE(Server.Log().contains("the oldest idle one makes room")) << Server.Log().toStdString();

    // 1,000 trial connections from 127.0.0.1 itself, each kept open.
    std::vector<std::unique_ptr<TLoginAnswer>> Trials;
    for (int I = 0; I < 1000; ++I) {
        Trials.push_back(LoginAs(Server, QString(), QString()));
        ASSERT_TRUE(Trials.back()->Verified.value_or(false)) << I << Server.Log().toStdString();
    }
    T = std::chrono::steady_clock::now();
    auto Again = LoginAs(Server, O.Login, O.Password);
    EXPECT_TRUE(LoggedIn(Again)) << Server.Log().toStdString();
    std::cout << "login from 127.0.0.1 beside 1,000 trial connections: " << Since(T).count() << " ms" << std::endl;
    // The sessions logged in before are served all along.
    EXPECT_EQ(PasswordTest(Real->Wire.get(), O.Password), 1);
}

// A connection has its deadline for the login; a trial connection ends then too, or once it has
// asked its few questions.
TEST(ServerLockOut, ConnectionsBeforeLoginEndAtTheirDeadlineOrAfterTheirQuestions)
{
    TZephroServerFixture::TOptions O;
    O.ExtraServeArgs = {QStringLiteral("--login-deadline"), QStringLiteral("1")};
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    TIdleTls Silent(Server.Port(), 1);
    ASSERT_TRUE(Silent.Ok());
    auto Trial = LoginAs(Server, QString(), QString());
    ASSERT_TRUE(Trial->Verified.value_or(false));
    EXPECT_TRUE(Silent.ClosedByServer(zptest::WaitCeilingMs));
    EXPECT_TRUE(PumpUntil([&] { return Trial->Disconnected.load(); }));
    EXPECT_TRUE(Server.Log().contains("no login within 1 s")) << Server.Log().toStdString();

    // A real session has no such deadline.
    auto Session = LoginAs(Server, O.Login, O.Password);
    ASSERT_TRUE(LoggedIn(Session));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(PasswordTest(Session->Wire.get(), O.Password), 1);
}

TEST(ServerLockOut, ATrialConnectionEndsAfterItsFewQuestions)
{
    TZephroServerFixture::TOptions O;
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Asking = LoginAs(Server, QString(), QString());
    ASSERT_TRUE(Asking->Verified.value_or(false));
    std::atomic<int> Answers{0};
    Asking->Wire->OnCodedMessage = [&](TObject *, std::int32_t, const QString &) { ++Answers; };
    for (int I = 0; I < 20 && !Asking->Disconnected; ++I) {
        try {
            Asking->Wire->SendCodedMessage(1002, QByteArray());
        } catch (const Exception &) {
            break; // the server has closed it
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return Asking->Disconnected.load(); }));
    // The answers were posted before the end.
    DispatchPostedMessages();
    EXPECT_EQ(Answers.load(), 8);
}

// The server's peak resident memory (VmHWM) in KiB.
qint64 PeakMemoryKiB(qint64 Pid)
{
    QFile F(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!F.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : F.readAll().split('\n'))
        if (Line.startsWith("VmHWM:"))
            return Line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

// A small compressed request that would inflate past what the program ever sends is refused
// before it takes the server's memory: its connection is closed, the others go on.
TEST(ServerSessionLimits, AMessageThatInflatesPastItsBoundIsRefused)
{
    TZephroServerFixture::TOptions O;
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Bomb = LoginAs(Server, O.Login, O.Password);
    auto Other = LoginAs(Server, O.Login, O.Password);
    ASSERT_TRUE(LoggedIn(Bomb) && LoggedIn(Other));
    const qint64 Before = PeakMemoryKiB(Server.Pid());
    ASSERT_GT(Before, 0);
    {
        // 90 MiB of one letter: a few hundred KiB on the wire.
        TRemoteQuery Q(Bomb->Wire.get());
        AddNamedQueryControls(Q.DS.Params(), QStringLiteral("Global_GetUserData"), 80, true);
        Q.DS.Params()->CreateParam(ftString, QStringLiteral("VELKY"), ptInput)->SetAsString(QString(90 * 1024 * 1024, u'a'));
        try {
            Q.DS.Open();
        } catch (const Exception &) {
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return Bomb->Disconnected.load(); })) << "the client is told by the connection's end";
    EXPECT_TRUE(zptest::WaitUntil([&] { return Server.Log().contains("refused, connection closed"); }))
        << Server.Log().toStdString();
    const qint64 After = PeakMemoryKiB(Server.Pid());
    EXPECT_LT(After - Before, 256 * 1024) << "KiB more at the peak";
    EXPECT_EQ(PasswordTest(Other->Wire.get(), O.Password), 1);
}

// A result-set query's answer: QUERY_RESULT and QUERY_ERROR.
struct TQueryAnswer
{
    int Result = -1;
    QString Error;
};

TQueryAnswer OpenQuery(TRudeIONativeClientWire *Wire, const QString &Name, const std::vector<std::pair<QString, QString>> &Params)
{
    TQueryAnswer A;
    TRemoteQuery Q(Wire);
    AddNamedQueryControls(Q.DS.Params(), Name, 64, true);
    for (const auto &[Param, Value] : Params)
        Q.DS.Params()->CreateParam(ftString, Param, ptInput)->SetAsString(Value);
    try {
        Q.DS.Open();
    } catch (const Exception &) {
    }
    A.Result = Q.DS.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
    A.Error = Q.DS.Params()->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString();
    return A;
}

// Work per request is bounded: a grid's condition longer than a grid writes is refused, a LIKE
// pattern past SQLite's limit is refused, and a statement past its time budget is stopped; each
// time the client hears why, and the session goes on.
TEST(ServerSessionLimits, TheWorkOfARequestIsBounded)
{
    TZephroServerFixture::TOptions O;
    // The word search looks at the demo people.
    O.Demo = true;
    O.ExtraServeArgs = {QStringLiteral("--statement-time-limit"), QStringLiteral("2")};
    O.Setup = [Login = O.Login](const QString &Db) {
        return ExecSql(Db, QStringLiteral(
            "CREATE TABLE slova(ID INTEGER PRIMARY KEY, TEXT TEXT NOT NULL);"
            "INSERT INTO slova(TEXT) VALUES ('alfa'), ('beta'), ('gama');"
            "INSERT INTO named_queries(name, action, sql) VALUES"
            "  ('SLOVA', 64, 'SELECT ID, TEXT FROM slova WHERE 1 = 1 /*WHERE*/ ORDER BY ID'),"
            "  ('NEKONECNO', 64, 'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
            "SELECT count(*) AS POCET FROM n WHERE :X IS NOT NULL');"
            "INSERT INTO query_grants(query_name, user_id) SELECT q, id FROM users, (SELECT 'SLOVA' AS q UNION "
            "SELECT 'NEKONECNO') WHERE login = '%1';").arg(Login));
    };
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    auto Session = LoginAs(Server, O.Login, O.Password);
    ASSERT_TRUE(LoggedIn(Session));
    TRudeIONativeClientWire *W = Session->Wire.get();

    // A condition as a grid writes it works; one of 480 KB is refused unrun (its own answer, not the
    // budget's).
    EXPECT_EQ(OpenQuery(W, QStringLiteral("SLOVA"), {{QStringLiteral("QUERY_WHERE"), QStringLiteral(" AND TEXT LIKE '%a%'")}}).Result, 0);
    QString Long = QStringLiteral(" AND TEXT LIKE '%");
    while (Long.size() < 480 * 1024)
        Long += QStringLiteral("a%");
    Long += u'\'';
    TQueryAnswer A = OpenQuery(W, QStringLiteral("SLOVA"), {{QStringLiteral("QUERY_WHERE"), Long}});
    EXPECT_EQ(A.Result, 4) << A.Error.toStdString();
    EXPECT_TRUE(A.Error.contains(QStringLiteral("příliš dlouhý"))) << A.Error.toStdString();

    // The word search that every user has, with a 4 MiB word: the pattern is refused.
    const QString Word = QStringLiteral("%") + QString(4 * 1024 * 1024, u'x') + u'%';
    A = OpenQuery(W, QStringLiteral("Zephro_Search2"),
                  {{QStringLiteral("KEY1A"), Word}, {QStringLiteral("KEY1B"), Word}, {QStringLiteral("KEY2A"), QString()},
                   {QStringLiteral("KEY2B"), QString()}, {QStringLiteral("KEY3A"), QString()},
                   {QStringLiteral("KEY3B"), QString()}, {QStringLiteral("LANG_CODE"), QStringLiteral("cs")},
                   {QStringLiteral("XXXUID"), QStringLiteral("0")}});
    EXPECT_NE(A.Result, 0);
    EXPECT_TRUE(A.Error.contains(QStringLiteral("pattern too complex"))) << A.Error.toStdString();

    // A statement without end is stopped at its budget.
    A = OpenQuery(W, QStringLiteral("NEKONECNO"), {{QStringLiteral("X"), QStringLiteral("1")}});
    EXPECT_EQ(A.Result, 20000 + 9) << A.Error.toStdString();
    EXPECT_TRUE(A.Error.contains(QStringLiteral("déle než 2 s"))) << A.Error.toStdString();
    EXPECT_EQ(OpenQuery(W, QStringLiteral("SLOVA"), {}).Result, 0) << "the session goes on";
}

// The limits before login leave room for many sessions of one user from one address: a thousand
// log in (sixteen at a time, the places before login of one address) and all of them are served.
TEST(ServerLockOut, AThousandSessionsOfOneUserFromOneAddress)
{
    TZephroServerFixture::TOptions O;
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    constexpr int Sessions = 1000, AtOnce = 16;
    std::vector<std::unique_ptr<TLoginAnswer>> All;
    const auto T = std::chrono::steady_clock::now();
    while (int(All.size()) < Sessions) {
        std::vector<TLoginAnswer *> Batch;
        for (int I = 0; I < AtOnce && int(All.size()) < Sessions; ++I) {
            All.push_back(NewLogin(Server, O.Login, O.Password));
            Batch.push_back(All.back().get());
        }
        ASSERT_TRUE(LogInAll(Batch));
        for (TLoginAnswer *A : Batch)
            ASSERT_TRUE(A->Verified.value_or(false) && A->Wire->Authenticated())
                << "session " << All.size() << "\n" << Server.Log().right(2000).toStdString();
    }
    std::cout << Sessions << " sessions logged in: " << Since(T).count() << " ms" << std::endl;
    // Every one of them is served.
    for (int I : {0, 1, Sessions / 2, Sessions - 2, Sessions - 1})
        EXPECT_EQ(PasswordTest(All[size_t(I)]->Wire.get(), O.Password), 1) << I;
    EXPECT_TRUE(LoggedIn(LoginAs(Server, O.Login, O.Password)));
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
