// The main window against real peers: zephro-server over TLS behind a relay that can drop the
// connection (the loss, the reconnect dialog, the notices, a second loss), the package's server
// end sending the session's coded messages, and the server's queries of the logs.
#include "MainWindowTestSupport.h"
#include "TcpRelay.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/RealServerFixture.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpImage.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uTamso.h"

#include "platform/CodePage.h"
#include "platform/PrintQt.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture puts a relay between the client and the server, so a test can cut the connection
// while the server runs on and its log and database stay readable. SetUp only prepares the route.
// Each test calls LogIn itself, wrapped in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT inside
// a helper leaves only the helper and not the test.
class TMainWindowServer : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // The base SetUp has to run first, since the relay is built on the running server's port.
        // The relay's own port then goes into the deployment.
        Relay = std::make_unique<TTcpRelay>(Server->Port());
        Deployment.PortDevelopment = Relay->Port();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
    }
    void TearDown() override
    {
        // Modules created in a test body are already destroyed when TearDown runs, while the
        // window lives until the fixture's members go, so its list is emptied in between.
        Scope.Window->ListModule.clear();
        gSelectedDatabase.Deployment = nullptr;
    }

    // A verified login through the relay, then the server's hash for later reconnects.
    void LogIn()
    {
        // The wire is fetched after the recreation, so W is the new one. ClientIsLogged is a
        // global and is cleared first, or a value left by an earlier login would end the wait
        // below at once.
        Dm.RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *W = Dm.ClientWire();
        W->SetUserName(ToAnsi(Server->Options().Login));
        W->SetPassword(ToAnsi(Server->Options().Password));
        W->SetAddress(Server->Address());
        W->SetPort(Relay->Port());
        W->SetActive(true);
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; }));
        ASSERT_TRUE(Dm.Verified);
        // The hash arrives as an answer to this message, so the wait keeps a test from cutting the
        // relay while it is still on its way.
        W->SendCodedMessage(1030, ToAnsi(Server->Options().Password));
        ASSERT_TRUE(PumpUntil([&] { return !Dm.Hash.isEmpty(); }));
        // This login drives the wire directly, so the connected flag is set by hand.
        TamsoDBConnect = true;
    }
    bool ServerLogHas(const QString &Text) const { return QString::fromUtf8(Server->Log()).contains(Text); }

    // Members are destroyed from the bottom up: the window goes first, then Dm with its wire, then
    // the relay, and the base's server last.
    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    std::unique_ptr<TTcpRelay> Relay;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
};

TEST_F(TMainWindowServer, LossReconnectAndASecondLoss)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TCountingModule A(*Scope.Window, QStringLiteral("exA.so"));
    TCountingModule B(*Scope.Window, QStringLiteral("exB.so"));
    // The connection's own notices; the application's activation notices come and go with the
    // reconnect dialog.
    const auto Db = [](const QStringList &Events) {
        return Events.filter(QRegularExpression(QStringLiteral("^DB")));
    };
    // The second round runs without a new login, so it passes only if the reconnect of the first
    // left the client able to notice and repair another loss.
    for (int Loss = 1; Loss <= 2; ++Loss) {
        SCOPED_TRACE(Loss);
        Relay->Cut();
        // The loss, then the reconnect dialog, which finds the server again behind the relay.
        ASSERT_TRUE(PumpUntil([&] { return Db(A.Events).size() >= 2 * Loss && Db(B.Events).size() >= 2 * Loss; }, 60000))
            << A.Events.join(u',').toStdString();
        // Events pile up over both rounds, so the earlier pair is skipped: for Loss 2, mid(2)
        // leaves the third and fourth notices. The whole rest is compared, so a surplus notice or
        // a wrong order fails too.
        EXPECT_EQ(Db(A.Events).mid(2 * (Loss - 1)), QStringList({QStringLiteral("DBError"), QStringLiteral("DBReconnect")}));
        EXPECT_EQ(Db(B.Events).mid(2 * (Loss - 1)), QStringList({QStringLiteral("DBError"), QStringLiteral("DBReconnect")}));
        EXPECT_EQ(bReconnectResult, 2);
        EXPECT_FALSE(tamsodbError);
        EXPECT_EQ(Scope.Window->ZpImageAction->ImageIndex(), 115);
        // The wait is for exB, the module created last. exA is then checked without waiting, which
        // relies on the modules being reported in the order of their creation.
        ASSERT_TRUE(PumpUntil([&] { return ServerLogHas(QStringLiteral("module 1:exB.so:1.2.3")); }))
            << Server->Log().toStdString();
        EXPECT_TRUE(ServerLogHas(QStringLiteral("module 1:exA.so:1.2.3")));
    }
    // An error while connected goes to the server too.
    Scope.Window->cmdAppErrorAddToLog(QStringLiteral("chyba modulu"), &A.Rec);
    EXPECT_TRUE(PumpUntil([&] { return ServerLogHas(QStringLiteral("client error: [exA]! Zephro: chyba modulu")); }))
        << Server->Log().toStdString();
}

// A connection lost in the middle of a query (the server gone while the settings are saved at
// the close) is told as the lost connection it is, not as a broken SQL statement of the program.
TEST_F(TMainWindowServer, AQueryCutOffByTheLossTellsTheLostConnection)
{
    // The loss's own reconnect is not under test here.
    Scope.Window->RunReconnectDialog = [](bool, QString &) { return 7; };
    const auto NewStore = [] {
        TIni Ini;
        Ini.SetModul(QStringLiteral("exNovy"));
        Ini.SetParametr(QStringLiteral("*"));
        Ini.Write(QStringLiteral("Sirka"), 120);
        return Ini.IniSave();
    };
    // This goes straight to the create query, without the question for the hash that IniSave
    // starts with. The list alternates names and values, so entries must be added or removed in
    // pairs. Only a result of 1 counts as success.
    const auto CreateRecord = [] {
        return FastQueryExec(QStringLiteral("Zephro_User_ININEW2"), qaCreate,
                             {Variant("XXXUID"), Variant(0), Variant("POCITAC"), Variant(""), Variant("ID_LIBRARY"),
                              Variant(""), Variant("MODUL"), Variant("exNovy"), Variant("HASH"), Variant("h"),
                              Variant("PARAMETR"), Variant("*"), Variant("-HODNOTA"), Variant("[exNovy]")},
                             QString(), true, true) == 1;
    };
    // The cases are cut at different queries. Saving a store loses the connection at its first
    // question and never gets to the write, so the write needs a case of its own.
    const struct
    {
        const char *Query;
        std::function<bool()> Run;
    } Cases[] = {{"the stored hash asked for", NewStore}, {"the record written", CreateRecord}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Query);
        // The previous round ended with a cut connection, so each case logs in anew.
        ASSERT_NO_FATAL_FAILURE(LogIn());
        // The state left by the previous case is cleared after the login, so that the single box
        // expected below belongs to this query alone.
        ClientIsDisconnect = false;
        bChybaPripojeniZahlasena = false;
        Boxes.Boxes.clear();
        // The cut is armed only now because the login sends client data through the same relay and
        // would trigger it.
        Relay->CutOnClientData = true;
        EXPECT_FALSE(C.Run());
        // An ASSERT, because the lines below index the first box.
        ASSERT_EQ(Boxes.Boxes.size(), 1u);
        EXPECT_TRUE(Boxes.Boxes[0].Text.startsWith(ctxtChybaPripojeni)) << Boxes.Boxes[0].Text.toStdString();
        EXPECT_FALSE(Boxes.Boxes[0].Text.contains(QStringLiteral("SQL"))) << Boxes.Boxes[0].Text.toStdString();
        // Disarmed before the next round's login. The pump then handles what the loss left queued
        // while the replaced reconnect dialog is still in place.
        Relay->CutOnClientData = false;
        TMainWindowScope::Pump();
    }
    // The server's database file is read directly, with no need of the lost connection. Neither
    // case may have left a record.
    EXPECT_EQ(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM user_settings WHERE module = 'exNovy'")),
              0);
    bChybaPripojeniZahlasena = false;
    ClientIsDisconnect = false;
}

TEST_F(TMainWindowServer, LogTypesAndTheClientDescription)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The key is spelled as the program reads and stores it, so correcting it here alone would
    // leave the refresh without its input. The value is a list of type names separated by spaces.
    Scope.Window->ZephroIni->Write(QStringLiteral("LogDebugTyes"), QStringLiteral("Connection SQLQuery"));
    Scope.Window->RefreshLogDebugTypes();
    ASSERT_EQ(Scope.Window->LogDebugTypes.size(), 13u);
    QStringList Shown;
    for (const TLogDebugType &T : Scope.Window->LogDebugTypes)
        if (T.odebirat)
            Shown << T.typ;
    EXPECT_EQ(Shown, QStringList({QStringLiteral("Connection"), QStringLiteral("SQLQuery")}));
    EXPECT_EQ(Scope.Window->LogDebugTypes[4].ikona, 10);

    ZephroCommandLine = {QStringLiteral("/u:novak"), QStringLiteral("/p:Heslo-pro-testy-1"), QStringLiteral("/n:e")};
    Dm.SessionID = QStringLiteral("sess-1");
    Scope.Window->SaveDebugInfo();
    ZephroCommandLine.clear();
    EXPECT_EQ(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM client_debug")), 1);
    // Three columns are joined by bars to be compared at once. The value after /p: must arrive as
    // question marks, while the other parameters stay as they were given.
    EXPECT_EQ(QueryValue(Server->DatabasePath(),
                         QStringLiteral("SELECT sess_id || '|' || parameters || '|' || build_bit FROM client_debug")),
              QStringLiteral("sess-1|/u:novak /p:??? /n:e|64"));
}

// The session's coded messages from the package's own server end.
class TMainWindowServerEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dm.RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *W = Dm.ClientWire();
        W->SetFUseSSL(false);
        W->SetCompression(acNoCompression);
        W->SetUserName("uzivatel");
        W->SetAddress(QStringLiteral("127.0.0.1"));
        W->SetPort(Server.Port());
        W->SetActive(true);
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; }));
        // ClientIsLogged tells only the client's side. FromServer addresses its messages to
        // LastUser, so the server's side has to know the user as well.
        ASSERT_TRUE(PumpUntil([&] { return Server.LastUser() != nullptr; }));
        TamsoDBConnect = true;
    }
    void TearDown() override { Scope.Window->ListModule.clear(); }
    // Done is polled after the sending, so it should be a condition that is still false
    // beforehand; otherwise the wait proves nothing about the message. On a timeout the message's
    // number is printed.
    template <class F>
    void FromServer(std::int32_t Id, const QString &Text, F Done)
    {
        Server.Wire.SendCodedMessage(Server.LastUser(), Id, Text);
        ASSERT_TRUE(PumpUntil(Done)) << Id;
    }

    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    realserver::TRealServer Server;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
};

TEST_F(TMainWindowServerEnd, CodedMessagesOfTheSession)
{
    TCountingModule A(*Scope.Window, QStringLiteral("exA.so"));
    QTemporaryDir Dir;
    const QString SavedLog = DiskDirLog;
    // The log goes to a temporary directory while the file is being created. LogFileName keeps the
    // full path, so the old directory can be restored before the file is read, as long as Dir
    // lives.
    DiskDirLog = Dir.path();
    LOGTOFILE = true;
    FromServer(1003, QStringLiteral("řádek serveru"), [] { return !LogFileName.isEmpty(); });
    DiskDirLog = SavedLog;
    QFile F(LogFileName);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(F.readAll()).contains(QStringLiteral("řádek serveru\n")));
    // The only effect of this message checked here is a changed time, so the old value is kept for
    // comparison.
    const TDateTime Before = Scope.Window->Last1006;
    FromServer(1006, QString(), [&] { return Scope.Window->Last1006 != Before; });
    FromServer(1013, QStringLiteral("0"), [&] { return A.Events.contains(QStringLiteral("DBDisconnect")); });
    EXPECT_FALSE(TamsoDBConnect);
    FromServer(1013, QStringLiteral("1"), [&] { return A.Events.contains(QStringLiteral("DBReconnect")); });
    EXPECT_TRUE(TamsoDBConnect);
    std::vector<bool> Dialogs;
    // Replaced before message 1031 is sent, so the request is recorded instead of a dialog waiting
    // for an answer. The comparison below wants exactly one call, with the buttons on.
    Scope.Window->RunReconnectDialog = [&](bool Buttons, QString &) {
        Dialogs.push_back(Buttons);
        return 7;
    };
    FromServer(1031, QString(), [&] { return !Dialogs.empty(); });
    EXPECT_EQ(Dialogs, std::vector<bool>{true});
}

} // namespace
