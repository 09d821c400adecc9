// The login's time limit against a server that never answers: one that completes the TLS handshake
// first, and one that takes the connection and never says a word, not even in the handshake. The
// login dialog and the reconnect dialog give up after the limit, on a manual clock.
#include "LoginTestSupport.h"
#include "SilentPeer.h"
#include "fixtures/ClockPusher.h"
#include "fixtures/HungServer.h"
#include "fixtures/LoopbackListener.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/dlgTamsoLogin.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "platform/Threads.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

namespace {

// Lets each wait on the manual clock pass once it has begun: moves the clock by Step for every
// new wait while one thread waits, so each sleep of 100 ms lasts exactly that.
class TWaitDriver
{
public:
    TWaitDriver(TManualClock &Clock, std::uint64_t Step)
        : FThread([&Clock, Step, Seen = Clock.WaitsBegun()](std::stop_token Stop) mutable {
              while (!Stop.stop_requested()) {
                  if (Clock.WaitsBegun() > Seen && Clock.Waiters() == 1) {
                      Seen = Clock.WaitsBegun();
                      Clock.Advance(Step);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }

private:
    std::jthread FThread;
};

// How a silent server lets an attempt go: the port it listens on, whether it completes the TLS
// handshake, and the connections it has taken so far.
struct TSilentServer
{
    quint16 Port;
    bool AnswersHandshake;
    std::function<int()> Reached;
};

// Both dialogs against the server: each attempt ends with the time-out after the login's limit.
void ExpectBothDialogsTimeOut(const TTestCertificates &Certs, const TSilentServer &Peer)
{
    TZephroDeployment Deployment = TZephroDeployment::LoadFromText(
        QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
            .arg(Peer.Port)
            .arg(Certs.CaCert()),
        QStringLiteral("test"));
    gSelectedDatabase.Deployment = &Deployment;
    GetParamsZephro({QStringLiteral("/tv")});
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    TdmZephro Dm(nullptr);
    Dm.Hash = QStringLiteral("hash-of-the-last-login");
    SelectedTamsoAddress = QStringLiteral("127.0.0.1");
    SelectedTamsoPort = Peer.Port;

    TFormPtr<TDialogLogin> Login = MakeForm<TDialogLogin>();
    TFormPtr<TDialogTamsoLogin> Reconnect = MakeForm<TDialogTamsoLogin>();
    // A locked session: nobody can retry.
    Reconnect->ZpPanelButtons->SetVisible(false);

    struct
    {
        const char *Name;
        // One attempt; gives what the dialog tells the user.
        std::function<QString()> Attempt;
        std::function<void()> Check;
    } Cases[] = {
        {"login dialog",
         [&] {
             Login->EditName->SetText(QStringLiteral("novak"));
             Login->EditPassword->SetText(QStringLiteral("heslo"));
             Login->Login(ltNormal);
             EXPECT_EQ(LoginTimeOutSec, 120);
             return Login->LabelError->Text();
         },
         [&] {
             // A failed attempt: the password is gone, the user may try again.
             EXPECT_TRUE(Login->EditPassword->Text().isEmpty());
             EXPECT_TRUE(Login->ZpImBtnCancel->Enabled());
             EXPECT_FALSE(Login->EditName->ReadOnly());
             EXPECT_EQ(Login->cntLogin, 1);
             EXPECT_FALSE(Host.Calls.contains(QStringLiteral("GetHash")));
         }},
        {"reconnect dialog",
         [&] {
             Dm.RecreateClientWire();
             Reconnect->DoConnect();
             return LogOf(*Reconnect).join(u'\n');
         },
         [&] {
             const QStringList Log = LogOf(*Reconnect);
             EXPECT_TRUE(Log.contains(QStringLiteral("Chyba přihlášení!"))) << Log.join(u'\n').toStdString();
             EXPECT_TRUE(Log.contains(QStringLiteral("Chyba při připojování! [6]")));
             // Nothing keeps the connection to the silent server; the locked session ends with 7.
             EXPECT_FALSE(Dm.ClientWire()->Active());
             EXPECT_EQ(Reconnect->MResult, 7);
             EXPECT_FALSE(Reconnect->WaitAtMessage);
             EXPECT_FALSE(Host.Calls.contains(QStringLiteral("InitEventCountDown")));
         }},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        LoginTimeOutSec = 120;
        const int Before = Peer.Reached ? Peer.Reached() : 0;
        std::uint64_t Waited = 0;
        QString Told;
        {
            TManualClock Clock;
            TClockGuard ClockGuard(Clock);
            const std::uint64_t Start = Clock.NowMs();
            if (Peer.AnswersHandshake) {
                TWaitDriver Driver(Clock, 100);
                Told = C.Attempt();
            } else {
                // Some 400 real milliseconds to the limit.
                TClockPusher Pusher(Clock, 300);
                Told = C.Attempt();
            }
            Waited = Clock.NowMs() - Start;
        }
        if (Peer.AnswersHandshake) {
            // The limit's 120 seconds and the tick that notices it; the wait ends with the
            // messages that ended the attempt, without a further sleep (a tick that the clock's
            // move hands over after the sleeper woke is seen one sleep later).
            EXPECT_GE(Waited, 121000u);
            EXPECT_LE(Waited, 121100u);
        } else {
            // The handshake took the whole limit (the clock also moves while the attempt
            // prepares, so only the lower bound is exact).
            EXPECT_GE(Waited, 120000u);
        }
        EXPECT_TRUE(Told.contains(QStringLiteral("Vypršel časový limit!"))) << Told.toStdString();
        if (Peer.Reached) {
            // The server counts a connection on its own thread, once its side of the handshake is
            // done: that may come after the client has finished and given up.
            zptest::WaitUntil([&] { return Peer.Reached() > Before; });
            EXPECT_EQ(Peer.Reached(), Before + 1) << "the attempt reached the server";
        }
        EXPECT_FALSE(Dm.Verified);
        EXPECT_FALSE(ClientIsLogged);
        EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
        C.Check();
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
}

} // namespace

TEST(LoginTimeOut, ASilentServerEndsTheAttemptAfterTheTimeLimit)
{
    TLoginGuard Guard;
    TTestCertificates Certs;
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    TSilentPeer Peer(Certs);
    ASSERT_TRUE(Peer.Ok());
    ExpectBothDialogsTimeOut(Certs, {Peer.Port(), true, [&] { return Peer.Encrypted(); }});
}

// A hung server process: the kernel takes the connection, nobody ever answers the handshake.
TEST(LoginTimeOut, AServerSilentInTheHandshakeEndsTheAttemptAfterTheTimeLimit)
{
    TLoginGuard Guard;
    TTestCertificates Certs;
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    THungServer Server;
    ASSERT_TRUE(Server.Ok());
    ExpectBothDialogsTimeOut(Certs, {Server.Port, false, [&] { return Server.Taken(); }});
}

// A server that does not even answer the connect (its queue of waiting connections full, as
// behind a firewall that drops the packets): the attempt still ends at the login's time limit.
TEST(LoginTimeOut, AServerThatNeverAnswersTheConnectEndsTheAttemptAfterTheTimeLimit)
{
    TLoginGuard Guard;
    TTestCertificates Certs;
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    TLoopbackListener Server(true);
    ASSERT_NE(Server.Port, 0);
    ExpectBothDialogsTimeOut(Certs, {Server.Port, false, nullptr});
}

// A server that goes away while the login waits for its answer: both dialogs end the attempt at
// once and tell a failed connection, neither a time-out after the limit nor a refused login.
TEST(LoginTimeOut, AServerGoneWhileTheLoginWaitsEndsTheAttemptAtOnce)
{
    TLoginGuard Guard;
    TTestCertificates Certs;
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    // Closed a moment after the login came, so that the client is already waiting.
    TSilentPeer Peer(Certs, 200);
    ASSERT_TRUE(Peer.Ok());
    TZephroDeployment Deployment = TZephroDeployment::LoadFromText(
        QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
            .arg(Peer.Port())
            .arg(Certs.CaCert()),
        QStringLiteral("test"));
    gSelectedDatabase.Deployment = &Deployment;
    GetParamsZephro({QStringLiteral("/tv")});
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    TdmZephro Dm(nullptr);
    Dm.Hash = QStringLiteral("hash-of-the-last-login");
    SelectedTamsoAddress = QStringLiteral("127.0.0.1");
    SelectedTamsoPort = Peer.Port();
    // Far beyond the few hundred milliseconds an attempt takes here, even on a loaded machine.
    const qint64 Limit = 120000;
    {
        TFormPtr<TDialogLogin> Login = MakeForm<TDialogLogin>();
        Login->EditName->SetText(QStringLiteral("novak"));
        Login->EditPassword->SetText(QStringLiteral("heslo"));
        QElapsedTimer Took;
        Took.start();
        Login->Login(ltNormal);
        EXPECT_LT(Took.elapsed(), Limit / 2);
        const QString Told = Login->LabelError->Text();
        EXPECT_TRUE(Told.contains(QStringLiteral("Chyba při připojování! [2]"))) << Told.toStdString();
        EXPECT_FALSE(Dm.Verified);
        EXPECT_FALSE(ClientIsLogged);
        EXPECT_TRUE(Login->ZpImBtnCancel->Enabled());
        EXPECT_EQ(Peer.Dropped(), 1);
    }
    {
        TFormPtr<TDialogTamsoLogin> Reconnect = MakeForm<TDialogTamsoLogin>();
        Reconnect->ZpPanelButtons->SetVisible(false);
        Dm.RecreateClientWire();
        QElapsedTimer Took;
        Took.start();
        Reconnect->DoConnect();
        EXPECT_LT(Took.elapsed(), Limit / 2);
        const QStringList Log = LogOf(*Reconnect);
        EXPECT_EQ(Log, QStringList({QStringLiteral("Chyba při připojování! [5]"), QStringLiteral("Chyba při připojování! [6]"),
                                    QStringLiteral("Zkuste to později nebo ukončete Zephro.")}))
            << Log.join(u'\n').toStdString();
        EXPECT_EQ(Reconnect->MResult, 7);
        EXPECT_FALSE(Dm.ClientWire()->Active());
        EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
        EXPECT_EQ(Peer.Dropped(), 2);
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
}

// "Ukončit Zephro" pressed while the reconnect's login waits for a silent server: the wait ends at
// once and the dialog ends with the user's choice, not after the login's time limit.
TEST(LoginTimeOut, QuittingWhileTheReconnectWaitsEndsItAtOnce)
{
    TLoginGuard Guard;
    TTestCertificates Certs;
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    TSilentPeer Peer(Certs);
    ASSERT_TRUE(Peer.Ok());
    TZephroDeployment Deployment = TZephroDeployment::LoadFromText(
        QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
            .arg(Peer.Port())
            .arg(Certs.CaCert()),
        QStringLiteral("test"));
    gSelectedDatabase.Deployment = &Deployment;
    GetParamsZephro({QStringLiteral("/tv")});
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    TdmZephro Dm(nullptr);
    Dm.Hash = QStringLiteral("hash-of-the-last-login");
    SelectedTamsoAddress = QStringLiteral("127.0.0.1");
    SelectedTamsoPort = Peer.Port();
    LoginTimeOutSec = 120;
    TFormPtr<TDialogTamsoLogin> Reconnect = MakeForm<TDialogTamsoLogin>();
    // The user presses the button once the server has the login.
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (Peer.Encrypted() > 0 && Reconnect->WaitAtMessage)
            Reconnect->ZpImBtnUkoncitZephro->Press();
    });
    Watch.start(20);
    Dm.RecreateClientWire();
    QElapsedTimer Took;
    Took.start();
    Reconnect->DoConnect();
    Watch.stop();
    EXPECT_LT(Took.elapsed(), 60000);
    EXPECT_EQ(Reconnect->MResult, 3);
    EXPECT_FALSE(Reconnect->WaitAtMessage);
    const QStringList Log = LogOf(*Reconnect);
    EXPECT_FALSE(Log.contains(QStringLiteral("Vypršel časový limit!"))) << Log.join(u'\n').toStdString();
    EXPECT_FALSE(Log.contains(QStringLiteral("Chyba přihlášení!"))) << Log.join(u'\n').toStdString();
    EXPECT_FALSE(Dm.ClientWire()->Active());
    EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("InitEventCountDown")));
    EXPECT_TRUE(Boxes.Boxes.empty());
}
