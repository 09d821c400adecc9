// The connection data module against zephro-server over TLS (logins, the session's questions,
// the reconnect hash, the loss of the connection) and against the package's own server end for
// the server's coded messages that zephro-server never sends.
#include "program/startup/DmZephro.h"

#include "SessionServerFixture.h"
#include "StartupTestSupport.h"
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/RealServerFixture.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroHost.h"

#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Streams.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The session's globals and the deployment put back after a test.
struct TSessionGuard
{
    TShellGlobalsGuard Shell;
    ~TSessionGuard()
    {
        gSelectedDatabase.Deployment = nullptr;
        ClientIsLogged = false;
        ClientIsDisconnect = false;
        TamsoDBConnect = false;
        TamsoClientWireError = false;
        sLastClienWireError.clear();
    }
};

// Posted messages delivered until none waits (the wire's second disconnect notice among them).
void DrainPosted()
{
    PumpUntil([] {
        DispatchPostedMessages();
        return PostedMessageCount() == 0;
    });
}

int CountOf(const TZephroHostDouble &Host, UINT Msg)
{
    return int(Host.Of(Msg).size());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Against zephro-server

class TDmZephroServer : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        gSelectedDatabase.Deployment = &Deployment;
    }

    // One login attempt as the login dialog makes it: a fresh wire, credentials, activate, wait
    // for the answer.
    void Login(TdmZephro &Dm, const QString &User, const QString &Password)
    {
        Dm.RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *W = Dm.ClientWire();
        W->SetUserName(ToAnsi(User));
        W->SetPassword(ToAnsi(Password));
        W->SetAddress(Server->Address());
        W->SetPort(Server->Port());
        W->SetActive(true);
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; }));
    }

    TSessionGuard Guard;
};

TEST_F(TDmZephroServer, ALoginAttemptMovesTheResultSetsOfEveryOldWireToTheNewOne)
{
    TZephroHostDouble Host;
    TdmZephro Dm;
    EXPECT_EQ(dmZephro, &Dm);
    ASSERT_EQ(Dm.OldClientWire.size(), 1u);
    EXPECT_EQ(Dm.OldClientWire[0]->Name(), QStringLiteral("ClientWire_old_1"));
    EXPECT_EQ(Dm.ClientWire()->Name(), QStringLiteral("ClientWire"));
    EXPECT_EQ(Dm.ClientWire()->ApplicationName(), ZephroName2);
    EXPECT_EQ(Dm.ClientWire()->ApplicationVersion(), ZephroVer);
    EXPECT_FALSE(Dm.Verified);
    // A result set on the design-time wire and one on the current wire.
    TRudeIOServerMethodDataSet A, B;
    A.SetClientWire(Dm.OldClientWire[0]);
    Dm.OldClientWire[0]->DataSetID(&A);
    B.SetClientWire(Dm.ClientWire());
    Dm.ClientWire()->DataSetID(&B);

    Login(Dm, Server->Options().Login, Server->Options().Password);
    ASSERT_EQ(Dm.OldClientWire.size(), 2u);
    EXPECT_EQ(Dm.OldClientWire[1]->Name(), QStringLiteral("ClientWire_old_2"));
    TRudeIONativeClientWire *W = Dm.ClientWire();
    EXPECT_EQ(W->Name(), QStringLiteral("ClientWire"));
    EXPECT_EQ(A.GetClientWire(), W);
    EXPECT_EQ(B.GetClientWire(), W);
    ASSERT_EQ(W->GetDataSetCount(), 2);
    EXPECT_NE(W->DataSetID(&A), W->DataSetID(&B));
    EXPECT_EQ(Dm.OldClientWire[0]->GetDataSetCount(), 0);
    EXPECT_EQ(Dm.OldClientWire[1]->GetDataSetCount(), 0);
    // The debug log tells the moves.
    bool Counted = false;
    for (const auto &R : Host.Of(WM_DEBUGADDLOG))
        Counted |= R.Text.startsWith(QStringLiteral("#TamsoMSG ")) && R.Text.endsWith(QStringLiteral("datasetcount = 1"));
    EXPECT_TRUE(Counted);
    W->RemoveDataSet(&A);
    W->RemoveDataSet(&B);
}

TEST_F(TDmZephroServer, LoginsSessionQuestionsHashAndTheLossOfTheConnection)
{
    TZephroHostDouble Host;
    TdmZephro Dm;

    Login(Dm, Server->Options().Login, QStringLiteral("špatné heslo"));
    EXPECT_FALSE(Dm.Verified);
    EXPECT_EQ(Dm.ResultLogin_id, -1);
    EXPECT_EQ(Dm.ResultLogin_en, QStringLiteral("Invalid user name or password."));
    EXPECT_TRUE(TamsoDBConnect);

    Login(Dm, Server->Options().Login, Server->Options().Password);
    EXPECT_TRUE(Dm.Verified);
    EXPECT_EQ(Dm.ResultLogin_id, 0);
    EXPECT_EQ(Dm.ResultLogin, QStringLiteral("Přihlášení proběhlo úspěšně."));
    EXPECT_EQ(Dm.ResultLogin_en, QStringLiteral("Login successful."));
    EXPECT_FALSE(Dm.ServerTime.isEmpty());
    EXPECT_FALSE(ClientIsDisconnect);
    TRudeIONativeClientWire *W = Dm.ClientWire();
    EXPECT_TRUE(W->Active());

    W->SendCodedMessage(1025, QByteArray());
    W->SendCodedMessage(1027, QByteArray());
    ASSERT_TRUE(PumpUntil([&] { return !Dm.SessionID.isEmpty(); }));
    EXPECT_EQ(Dm.InstanceDB, QStringLiteral("ZUQV"));
    EXPECT_EQ(CountOf(Host, WM_DBINFO), 1);
    bool Numeric = false;
    Dm.SessionID.toInt(&Numeric);
    EXPECT_TRUE(Numeric) << Dm.SessionID.toStdString();
    EXPECT_EQ(DBInstanceToWebRedirAddr(), QStringLiteral("/vyvoj/zuqv"));

    // The hash of the right password: never shown with its text, and good for a fresh login.
    W->SendCodedMessage(1030, ToAnsi(Server->Options().Password));
    ASSERT_TRUE(PumpUntil([&] { return !Dm.Hash.isEmpty(); }));
    const auto Forwarded = Host.Of(WM_TamsoMsg);
    ASSERT_FALSE(Forwarded.empty());
    EXPECT_EQ(Forwarded.back().WParam, 1030u);
    EXPECT_EQ(Forwarded.back().LParam, 0);
    for (const auto &R : Host.Requests)
        EXPECT_FALSE(R.Text.contains(Dm.Hash) || R.Text.contains(Server->Options().Password));
    {
        TRudeIONativeClientWire Fresh;
        Fresh.SetAddress(Server->Address());
        Fresh.SetPort(Server->Port());
        Fresh.SetFUseSSL(true);
        Fresh.SetCompression(acRudeZLib);
        Fresh.ClientSocket()->SetSSLCAFile(QFile::encodeName(Server->CaCert()));
        Fresh.SetUserName(ToAnsi(Server->Options().Login));
        Fresh.SetPassword(ToAnsi(Dm.Hash));
        std::optional<bool> Verified;
        Fresh.OnClientLogin = [&](TObject *, bool V, TRudeParamList *) { Verified = V; };
        Fresh.SetActive(true);
        ASSERT_TRUE(PumpUntil([&] { return Verified.has_value(); }));
        EXPECT_TRUE(*Verified);
    }
    EXPECT_GT(cntBytesReaded.load(), 0);
    EXPECT_GT(cntBytesReadedComp.load(), 0);
    EXPECT_GT(cntBytesWritted.load(), 0);
    EXPECT_GT(cntBytesWrittedComp.load(), 0);

    // The server dies: the main window hears of it once, though the wire reports it twice.
    const int Before = CountOf(Host, WM_DBERROR);
    Server->Kill();
    ASSERT_TRUE(PumpUntil([&] { return CountOf(Host, WM_DBERROR) > Before && !W->Active(); }));
    DrainPosted();
    EXPECT_EQ(CountOf(Host, WM_DBERROR), Before + 1);
    EXPECT_TRUE(ClientIsDisconnect);
}

TEST_F(TDmZephroServer, WireErrorsAreCountedAndReported)
{
    TZephroHostDouble Host;
    TdmZephro Dm;
    const std::int64_t Before = cntErrorClientWire.load();
    TRudeIONativeClientWire *W = Dm.ClientWire();
    W->SetAddress(Server->Address());
    const quint16 Port = Server->Port();
    Server->Kill();
    W->SetPort(Port);
    // A refused connection: the wire raises after the handler.
    EXPECT_ANY_THROW(W->SetActive(true));
    EXPECT_EQ(cntErrorClientWire.load(), Before + 1);
    EXPECT_TRUE(TamsoClientWireError);
    EXPECT_TRUE(sLastClienWireError.startsWith(QStringLiteral("10061: "))) << sLastClienWireError.toStdString();
    EXPECT_EQ(CountOf(Host, WM_CWERROR), 1);
    Dm.RecreateClientWire();
    EXPECT_FALSE(TamsoClientWireError);
}

// ---------------------------------------------------------------------------------------------
// Against the server end: the server's own coded messages

namespace {

class TDmZephroServerEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Start = EncodeDateTime(2026, 3, 2, 8, 0, 0, 0);
        Clock = Start;
        Dm = std::make_unique<TdmZephro>();
        Dm->RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *W = Dm->ClientWire();
        // The server end here speaks without TLS and without compression.
        W->SetFUseSSL(false);
        W->SetCompression(acNoCompression);
        W->SetUserName("uzivatel");
        W->SetAddress(QStringLiteral("127.0.0.1"));
        W->SetPort(Server.Port());
        W->SetActive(true);
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; }));
        ASSERT_TRUE(Dm->Verified);
        ASSERT_TRUE(PumpUntil([&] { return Server.LastUser() != nullptr; }));
    }
    void TearDown() override { Dm.reset(); }

    // The server sends a coded message; waits until it was forwarded to the main window.
    void FromServer(std::int32_t Id, const QString &Text)
    {
        const std::size_t Before = Host.Of(WM_TamsoMsg).size();
        Server.Wire.SendCodedMessage(Server.LastUser(), Id, Text);
        ASSERT_TRUE(PumpUntil([&] { return Host.Of(WM_TamsoMsg).size() > Before; }));
        EXPECT_EQ(Host.Of(WM_TamsoMsg).back().WParam, WPARAM(Id));
    }
    // The coded messages with Id the server heard from the client, once Count of them came.
    QStringList Heard(std::int32_t Id, int Count)
    {
        QStringList R;
        PumpUntil([&] {
            R.clear();
            for (const realserver::THeard &H : Server.Wire.WaitHeard(0, 0))
                if (H.Token == ATCodedMessage && H.First == Id)
                    R << FromAnsi(H.Second);
            return R.size() >= Count;
        });
        return R;
    }

    TSessionGuard Guard;
    TDateTime Start = 0, Clock = 0;
    TNowOverride FNow{[this] { return Clock; }};
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    realserver::TRealServer Server;
    std::unique_ptr<TdmZephro> Dm;
};

} // namespace

TEST_F(TDmZephroServerEnd, UptimeIsAnsweredOnlyWhileConnected)
{
    Clock = Start + 1 + EncodeTime(1, 0, 0, 0);
    ClientIsDisconnect = true;
    FromServer(1006, QString());
    ClientIsDisconnect = false;
    FromServer(1006, QString());
    // Replies keep their order: had the first been answered, it would be heard first.
    const QStringList Answers = Heard(1006, 1);
    ASSERT_EQ(Answers.size(), 1);
    EXPECT_EQ(Answers[0], QStringLiteral("1, 01:00:00"));
    Clock = Start + EncodeTime(1, 2, 3, 0);
    FromServer(1006, QString());
    EXPECT_EQ(Heard(1006, 2).value(1), QStringLiteral("0, 01:02:03"));
}

TEST_F(TDmZephroServerEnd, ServerMessagesReachTheMainWindowAndTheUser)
{
    struct TCase
    {
        std::int32_t Id;
        QString Text;
        UINT Sent; // 0: nothing beyond the forward
    } Cases[] = {
        {1013, QStringLiteral("1"), WM_DBRECONNECT}, {1013, QStringLiteral("0"), WM_DBDISCONNECT},
        {1013, QStringLiteral("2"), 0},              {1015, QString(), WM_cmdAppDeleteIni},
        {1031, QString(), WM_TAMSORECONNECT},        {1004, QStringLiteral("?"), 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Id);
        const std::size_t Before = Host.Requests.size();
        FromServer(C.Id, C.Text);
        std::vector<UINT> After;
        for (std::size_t i = Before; i < Host.Requests.size(); ++i)
            if (Host.Requests[i].Msg != WM_TamsoMsg)
                After.push_back(Host.Requests[i].Msg);
        EXPECT_EQ(After, C.Sent ? std::vector<UINT>{C.Sent} : std::vector<UINT>{});
        EXPECT_EQ(Host.Of(WM_TamsoMsg).back().Text, C.Text);
    }

    // The hash reaches the main window without its text.
    FromServer(1030, QStringLiteral("hash-text"));
    EXPECT_EQ(Host.Of(WM_TamsoMsg).back().LParam, 0);
    EXPECT_EQ(Dm->Hash, QStringLiteral("hash-text"));
    FromServer(1028, QStringLiteral("statistika"));
    EXPECT_EQ(Dm->TamsoStat, QStringLiteral("statistika"));

    // The server's log line goes to the log file only when logging to a file is on.
    LOGTOFILE = false;
    FromServer(1003, QStringLiteral("řádek 1"));
    LOGTOFILE = true;
    FromServer(1003, QStringLiteral("řádek 2"));
    EXPECT_EQ(Host.LogFile, QStringList{QStringLiteral("řádek 2")});

    // The debug report: the main window writes it, the module answers with it.
    Host.OnMessage = [this](TMessage &M) {
        if (M.Msg == WM_GETREPORT)
            Dm->ZephroReport = QStringLiteral("zpráva ladění");
    };
    FromServer(1016, QString());
    EXPECT_EQ(Heard(1016, 1).value(0), QStringLiteral("zpráva ladění"));

    // Boxes: a notice and an error.
    FromServer(1010, QStringLiteral("Server bude restartován."));
    FromServer(1023, QStringLiteral("Chyba serveru"));
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Pozor!"));
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Server bude restartován."));
    EXPECT_EQ(Boxes.Boxes[0].Type, mtInformation);
    EXPECT_EQ(Boxes.Boxes[0].Default, mbOK);
    EXPECT_EQ(Boxes.Boxes[0].Escape, mbCancel);
    EXPECT_EQ(Boxes.Boxes[1].Text, QStringLiteral("Chyba serveru"));
    EXPECT_EQ(Boxes.Boxes[1].Type, mtError);

    // A coded stream is handed over with the stream.
    TMemoryStream Stream;
    StrToStream(QByteArray("dokument"), &Stream);
    Server.Wire.SendCodedStream(Server.LastUser(), 1021, &Stream);
    ASSERT_TRUE(PumpUntil([&] { return !Host.Of(WM_CODEDSTREAM).empty(); }));
    EXPECT_EQ(Host.Of(WM_CODEDSTREAM).back().WParam, 1021u);
    EXPECT_NE(Host.Of(WM_CODEDSTREAM).back().LParam, 0);
}

TEST_F(TDmZephroServerEnd, AReplacedWireIsNoLossOfTheConnection)
{
    Dm->RecreateClientWire();
    DrainPosted();
    EXPECT_TRUE(Host.Of(WM_DBERROR).empty());
    EXPECT_FALSE(ClientIsDisconnect);
}

// ---------------------------------------------------------------------------------------------
// The wait for an active wire after a verified login answer

TEST(DmZephroLogin, TheWaitForTheActiveWireEndsWithALossOrTheLoginTimeLimit)
{
    TSessionGuard Guard;
    TZephroHostDouble Host;
    TdmZephro Dm;
    const std::int32_t SavedLimit = LoginTimeOutSec;
    LoginTimeOutSec = 2;
    zptest::TScopeExit Restore([&] { LoginTimeOutSec = SavedLimit; });
    TRudeParamList Params;
    Params.Add(QStringLiteral("resultid"))->SetAsString(QStringLiteral("-7"));
    Params.Add(QStringLiteral("RobberyResult"))->SetAsString(QStringLiteral("vuid"));
    for (const bool Loss : {false, true}) {
        SCOPED_TRACE(Loss ? "loss" : "time limit");
        TManualClock Clock;
        TClockGuard ClockGuard(Clock);
        const std::uint64_t Start = Clock.NowMs();
        ClientIsDisconnect = true;
        std::atomic<bool> Done{false};
        // Moves the clock 100 ms at each sleep of the wait; with Loss the connection goes after
        // the third sleep. The count is taken before the wait can begin.
        const std::uint64_t Begun = Clock.WaitsBegun();
        std::jthread Driver([&, Begun](std::stop_token Stop) {
            std::uint64_t Seen = Begun;
            int Sleeps = 0;
            while (!Stop.stop_requested() && !Done) {
                if (Clock.WaitsBegun() > Seen && Clock.Sleepers() == 1) {
                    Seen = Clock.WaitsBegun();
                    if (Loss && ++Sleeps == 3)
                        Dm.ClientWireDisconnect(Dm.ClientWire());
                    Clock.Advance(100);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        zptest::TScopeExit Stop([&] {
            Done = true;
            Driver.request_stop();
        });
        Dm.ClientWireClientLogin(Dm.ClientWire(), true, &Params);
        Done = true;
        const std::uint64_t Waited = Clock.NowMs() - Start;
        if (Loss)
            EXPECT_EQ(Waited, 300u);
        else
            EXPECT_EQ(Waited, 2000u);
        EXPECT_TRUE(Dm.Verified);
        EXPECT_TRUE(ClientIsLogged);
        EXPECT_EQ(Dm.ResultLogin_id, -7);
        EXPECT_EQ(Dm.VUID, QStringLiteral("vuid"));
        // The answer itself ends the disconnected state.
        EXPECT_FALSE(ClientIsDisconnect);
    }
}
