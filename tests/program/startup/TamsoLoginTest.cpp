// The reconnect dialog against zephro-server over TLS: no server at all, the reconnect with the
// server's password hash, a restarted server that no longer knows the hash, and the buttons of an
// unlocked session (a new search, quitting).
#include "LoginTestSupport.h"
#include "SessionServerFixture.h"
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/dlgTamsoLogin.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpMemo.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using TTamsoPtr = TFormPtr<TDialogTamsoLogin>;

// A reconnect dialog as the main window makes it; buttons hidden for a locked session.
TTamsoPtr NewReconnect(bool Locked)
{
    TTamsoPtr D = MakeForm<TDialogTamsoLogin>();
    D->ZpPanelButtons->SetVisible(!Locked);
    return D;
}

class TReconnect : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
    }

    // A verified login by name and password, then the server's hash for later reconnects.
    void LogIn(TdmZephro &Dm)
    {
        ASSERT_NO_FATAL_FAILURE(LogInAndStay(Dm));
        // The main window ends the lost connection before the reconnect.
        Dm.ClientWire()->SetActive(false);
    }
    // The same, the wire left connected.
    void LogInAndStay(TdmZephro &Dm)
    {
        Dm.RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *W = Dm.ClientWire();
        W->SetUserName(ToAnsi(Server->Options().Login));
        W->SetPassword(ToAnsi(Server->Options().Password));
        W->SetAddress(Server->Address());
        W->SetPort(Server->Port());
        W->SetActive(true);
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; }));
        ASSERT_TRUE(Dm.Verified);
        W->SendCodedMessage(1030, ToAnsi(Server->Options().Password));
        ASSERT_TRUE(PumpUntil([&] { return !Dm.Hash.isEmpty(); }));
    }

    TLoginGuard Guard;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
};

// A server that closes sessions silent for a second.
class TIdleReconnect : public TReconnect
{
protected:
    TIdleReconnect() { ServeArgs = {QStringLiteral("--session-idle-timeout"), QStringLiteral("1")}; }
};

} // namespace

// A server that closes idle sessions: the program's session ends while it is silent, and the
// reconnect brings it back with the hash of its login.
TEST_F(TIdleReconnect, ASessionClosedForItsSilenceReconnects)
{
    TdmZephro Dm(nullptr);
    ASSERT_NO_FATAL_FAILURE(LogInAndStay(Dm));
    TRudeIONativeClientWire *W = Dm.ClientWire();
    // Silent from now on: the server ends the session.
    ASSERT_TRUE(PumpUntil([&] { return Server->Log().contains("idle session closed"); })) << Server->Log().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return !W->Active() || !W->Authenticated(); }));
    W->SetActive(false);
    TTamsoPtr D = NewReconnect(true);
    EXPECT_EQ(D->ShowModal(), 1) << LogOf(*D).join(u'\n').toStdString();
    EXPECT_TRUE(Dm.Verified);
    EXPECT_TRUE(Dm.ClientWire()->Active());
}

// No server, the session locked: the attempt line, a "Tamso server:" line per tick, the
// not-found line, and the dialog ends with 7 at once.
TEST_F(TReconnect, NoServerWithTheSessionLockedEndsWith7)
{
    TZephroDeployment Nowhere = Deployment;
    Nowhere.PortDevelopment = TLoopbackListener::RefusedPort();
    gSelectedDatabase.Deployment = &Nowhere;
    TdmZephro Dm(nullptr);
    TTamsoPtr D = NewReconnect(true);
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(D->ShowModal(), 7);
    std::printf("reconnect without a server: %lld ms\n", static_cast<long long>(Clock.elapsed()));
    EXPECT_EQ(D->MResult, 7);
    const QStringList Log = LogOf(*D);
    ASSERT_EQ(Log.size(), 4) << Log.join(u'\n').toStdString();
    EXPECT_TRUE(Log[0].startsWith(QStringLiteral("Pokus o obnovení připojení. ")));
    EXPECT_EQ(Log[1], QStringLiteral("Tamso server: "));
    EXPECT_EQ(Log[2], QStringLiteral("Tamso server: "));
    EXPECT_EQ(Log[3], QStringLiteral("Nebyl nalezen aplikační server. Zkuste to později nebo ukončete Zephro."));
    EXPECT_FALSE(D->FTamsoServerInfo.isEmpty());
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("InitEventCountDown")));
}

// The hash of the last login brings the session back (1); a restarted server knows no hash and
// refuses it: "Chyba přihlášení!" and, the session locked, 7. The wire never keeps the hash.
TEST_F(TReconnect, TheHashReconnectsAndARestartedServerRefusesIt)
{
    TdmZephro Dm(nullptr);
    ASSERT_NO_FATAL_FAILURE(LogIn(Dm));
    {
        TTamsoPtr D = NewReconnect(true);
        EXPECT_EQ(D->ShowModal(), 1) << LogOf(*D).join(u'\n').toStdString();
        EXPECT_TRUE(Dm.Verified);
        EXPECT_TRUE(ClientIsLogged);
        EXPECT_TRUE(Dm.ClientWire()->Active());
        EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
        EXPECT_EQ(QString::fromLatin1(Dm.ClientWire()->UserName()), Server->Options().Login);
        EXPECT_EQ(Host.Calls, QStringList{QStringLiteral("InitEventCountDown")});
        EXPECT_EQ(SelectedTamsoPort, Server->Port());
    }

    // The server restarts: a new process that never issued the hash.
    TZephroServerFixture::TOptions O = Server->Options();
    Server->Kill();
    auto Restarted = std::make_unique<TZephroServerFixture>(O);
    ASSERT_TRUE(Restarted->Ok()) << Restarted->Error().toStdString();
    TZephroDeployment Again = Deployment;
    Again.PortDevelopment = Restarted->Port();
    Again.TlsCaFile = Restarted->CaCert();
    gSelectedDatabase.Deployment = &Again;
    Dm.ClientWire()->SetActive(false);
    TTamsoPtr D = NewReconnect(true);
    EXPECT_EQ(D->ShowModal(), 7);
    const QStringList Log = LogOf(*D);
    EXPECT_TRUE(Log.contains(QStringLiteral("Chyba přihlášení!"))) << Log.join(u'\n').toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("Chyba při připojování! [6]"))) << Log.join(u'\n').toStdString();
    EXPECT_FALSE(Dm.Verified);
    EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
}

// The session not locked: a failed search leaves the dialog open; trying again runs a new search
// that adds its summary; "Ukončit Zephro" ends it with 3. Closing it otherwise also means 3.
TEST_F(TReconnect, WithTheButtonsShownTheUserRetriesOrQuits)
{
    TZephroDeployment Nowhere = Deployment;
    Nowhere.PortDevelopment = TLoopbackListener::RefusedPort();
    gSelectedDatabase.Deployment = &Nowhere;
    TdmZephro Dm(nullptr);
    {
        TTamsoPtr D = NewReconnect(false);
        QString FirstInfo;
        int Step = 0;
        QTimer Watch;
        QElapsedTimer Since;
        Since.start();
        QObject::connect(&Watch, &QTimer::timeout, [&] {
            if (Since.elapsed() > zptest::WaitCeilingMs) {
                ADD_FAILURE() << "no retry: " << LogOf(*D).join(u'\n').toStdString();
                D->ZpImBtnUkoncitZephro->Press();
                return;
            }
            const int NotFound = LogOf(*D).count(QStringLiteral(
                "Nebyl nalezen aplikační server. Zkuste to později nebo ukončete Zephro."));
            if (Step == 0 && NotFound == 1 && D->ZpImBtnObnovitPripojeni->Enabled()) {
                Step = 1;
                FirstInfo = D->FTamsoServerInfo;
                EXPECT_TRUE(D->WaitAtMessage);
                D->ZpImBtnObnovitPripojeni->Press();
            } else if (Step == 1 && NotFound == 2 && D->ZpImBtnObnovitPripojeni->Enabled()) {
                Step = 2;
                EXPECT_GT(D->FTamsoServerInfo.size(), FirstInfo.size());
                EXPECT_TRUE(D->FTamsoServerInfo.startsWith(FirstInfo));
                D->ZpImBtnUkoncitZephro->Press();
            }
        });
        Watch.start(20);
        EXPECT_EQ(D->ShowModal(), 3);
        EXPECT_EQ(Step, 2);
    }
    {
        TTamsoPtr D = NewReconnect(false);
        QTimer::singleShot(0, [&] { D->Close(); });
        D->FirstActivate = false;
        EXPECT_EQ(D->ShowModal(), 3);
        EXPECT_EQ(D->MResult, 3);
    }
}
