// The database instances and the pool of trial connections: the candidates of each instance,
// the choice of the best server, and the pool against zephro-server over TLS, directly and
// through tinyproxy.
#include "program/startup/SelectedDatabase.h"

#include "SessionServerFixture.h"
#include "StartupTestSupport.h"
#include "fixtures/EventPump.h"
#include "fixtures/Tinyproxy.h"
#include "fixtures/ZephroServerFixture.h"
#include "package/messaging/RudeIOClientLeanWire.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroProxy.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The selection and the proxy globals put back after a test.
struct TPoolGuard
{
    // Declared first, so it is built before the copies below are taken and destroyed after them,
    // once the destructor body has run.
    TShellGlobalsGuard Shell;
    // The copies are taken when the guard is constructed, so a test has to declare it before it
    // changes the selected address or port.
    QString Address = SelectedTamsoAddress;
    std::int32_t Port = SelectedTamsoPort;
    // Clears the pointer to the test's local deployment, which would otherwise dangle into the
    // next test. The proxy addresses and ports are emptied, not put back to earlier values.
    ~TPoolGuard()
    {
        gSelectedDatabase.Deployment = nullptr;
        SelectedTamsoAddress = Address;
        SelectedTamsoPort = Port;
        PROXY80ADR.clear();
        PROXY443ADR.clear();
        PROXY80PORT = PROXY443PORT = 0;
    }
};

// Parses the switches, then points the global selection at D and rebuilds its addresses. D is kept
// by pointer, so it must outlive the use of the result and must not be a temporary. The reference
// returned is to the global object, so a second call reconfigures what an earlier caller still
// holds.
TSelectedDatabase &Select(const TZephroDeployment &D, const QStringList &Args)
{
    GetParamsZephro(Args);
    gSelectedDatabase.Deployment = &D;
    gSelectedDatabase.ReinitAddresses();
    return gSelectedDatabase;
}

} // namespace

// The candidate index encodes two things: i % 8 is the host in sorted order, and i >= 8 means
// through the proxy. Index 11 is therefore the host Sorted[3], proxied.
TEST(SelectedDatabase, ProductionListGivesEachServerDirectAndProxied)
{
    TPoolGuard G;
    const TZephroDeployment D;
    // The loop below relies on eight hosts for its index arithmetic, so another count has to stop
    // the test here.
    ASSERT_EQ(D.HostsProduction.size(), 8);
    TSelectedDatabase &Db = Select(D, {});
    ASSERT_EQ(Db.GetSelectedDatabaseServersCount(), 16);
    QStringList Sorted = D.HostsProduction;
    // The candidates come in case-insensitive order, not in the order of the deployment's list, so
    // the expected list is sorted the same way.
    Sorted.sort(Qt::CaseInsensitive);
    for (const TSelectedPortVariant Variant : {spvAuto, spvHTTP, spvHigh}) {
        // The variant is changed without a new Select, so the ports have to follow the field at
        // the time they are asked for.
        Db.SelectedPortVariant = Variant;
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Db.GetSelectedDatabaseAddress(i), Sorted[i % 8]);
            EXPECT_EQ(Db.GetSelectedDatabaseMustUseProxy(i), i >= 8);
            // Two of the three variants give 443 and spvHigh gives 9055. The message port has to
            // equal it for direct and proxied candidates alike.
            EXPECT_EQ(Db.GetSelectedDatabasePortTamso(i), Variant == spvHigh ? 9055 : 443);
            EXPECT_EQ(Db.GetSelectedDatabasePortTamsoMsg(i), Db.GetSelectedDatabasePortTamso(i));
        }
    }
    // -1 is the index that stands for no chosen server, so the getters must answer it with an
    // empty string, 0 or false and not index the list.
    EXPECT_EQ(Db.GetSelectedDatabaseAddress(-1), QString());
    EXPECT_EQ(Db.GetSelectedDatabasePortTamso(-1), 0);
    EXPECT_EQ(Db.GetSelectedDatabasePortTamsoMsg(-1), 0);
    EXPECT_FALSE(Db.GetSelectedDatabaseMustUseProxy(-1));
    EXPECT_TRUE(Db.SelectedDatabaseTypeIsProduction());
    EXPECT_EQ(Db.GetInstanceIconNameByTNS(Db.GetTNSNameBySelectedInstance()), QStringLiteral("MAINICON"));
}

// Each row runs through Select on the same global object, so the test also shows that the switches
// of one row do not leak into the next.
TEST(SelectedDatabase, SwitchesSelectTheCandidatesAndTheirPorts)
{
    TPoolGuard G;
    const TZephroDeployment D;
    struct TCase
    {
        QStringList Args;
        std::int64_t Count;
        QString Address0;
        // The port follows the instance as well as the switch: a server named by /s: gets 9055,
        // and the same server with /tv gets 9355.
        int Port0;
        bool Proxy0;
        // An empty LoginCaption is expected for the CDBX rows, while their panel caption is still
        // filled.
        QString Tns, Name, PanelCaption, LoginCaption;
        TColor Color;
    } Cases[] = {
        {{QStringLiteral("/s:srv.example")}, 1, QStringLiteral("srv.example"), 9055, false, QStringLiteral("CDBX"),
         QStringLiteral("srv.example"), QStringLiteral("OSTRÁ"), QString(), 0xF3E4C4},
        {{QStringLiteral("/s:srv.example"), QStringLiteral("/tv")}, 1, QStringLiteral("srv.example"), 9355, false,
         QStringLiteral("ZUQV"), QStringLiteral("srv.example"), QStringLiteral("VÝVOJ"), QStringLiteral("VÝVOJ"), 0xE4C8D8},
        {{QStringLiteral("/t")}, 4, QStringLiteral("tamso4.orko.example"), 9155, false, QStringLiteral("ZUQD"),
         QStringLiteral("testovací / testing"), QStringLiteral("TEST"), QStringLiteral("TEST"), 0xCCE4C3},
        {{QStringLiteral("/tt")}, 4, QStringLiteral("tamso4.orko.example"), 9255, false, QStringLiteral("ZUQT"),
         QStringLiteral("dlouhodobá testovací / long-term testing"), QStringLiteral("D-TEST"), QStringLiteral("D-TEST"),
         0xDEBDFF},
        {{QStringLiteral("/n:h")}, 16, QStringLiteral("tamso2.orko.example"), 443, false, QStringLiteral("CDBX"),
         QStringLiteral("produkční / production"), QStringLiteral("OSTRÁ"), QString(), 0xF3E4C4},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Args.join(u' ').toStdString());
        TSelectedDatabase &Db = Select(D, C.Args);
        EXPECT_EQ(Db.GetSelectedDatabaseServersCount(), C.Count);
        EXPECT_EQ(Db.GetSelectedDatabaseAddress(0), C.Address0);
        EXPECT_EQ(Db.GetSelectedDatabasePortTamso(0), C.Port0);
        EXPECT_EQ(Db.GetSelectedDatabaseMustUseProxy(0), C.Proxy0);
        EXPECT_EQ(Db.GetTNSNameBySelectedInstance(), C.Tns);
        EXPECT_EQ(Db.GetSelectedInstanceName(), C.Name);
        // The argument X must not show up in the caption of these instances; the custom instance
        // further down does append it.
        EXPECT_EQ(Db.GetSelectedInstanceCaptionForPanelTest(QStringLiteral("X")), C.PanelCaption);
        EXPECT_EQ(Db.GetSelectedInstanceCaptionForLoginLabelTest(), C.LoginCaption);
        EXPECT_EQ(Db.GetSelectedInstanceColorForZephro(), C.Color);
        // Compares two truth values: the panel text has to be empty for CDBX and filled for the
        // other rows.
        EXPECT_EQ(Db.GetSelectedInstanceTextForPanelTest().isEmpty(), C.Tns == u"CDBX");
    }
    // A custom server and an unknown instance.
    TSelectedDatabase &Db = Select(D, {});
    // The type and the address are set directly, after a Select without switches, so the getters
    // must read the fields and not a list built earlier.
    Db.SelectedDatabaseType = sdCustom;
    Db.SelectedDatabaseServerAddress = QStringLiteral("own.example");
    EXPECT_EQ(Db.GetSelectedDatabaseServersCount(), 1);
    EXPECT_EQ(Db.GetSelectedDatabaseAddress(0), QStringLiteral("own.example"));
    // A custom server has an address but no port of its own, so 0 is expected here.
    EXPECT_EQ(Db.GetSelectedDatabasePortTamso(0), 0);
    EXPECT_FALSE(Db.GetSelectedDatabaseMustUseProxy(0));
    EXPECT_EQ(Db.GetSelectedInstanceCaptionForPanelTest(QStringLiteral("ABC")), QStringLiteral("JINÁ ABC"));
    EXPECT_TRUE(Db.SelectedDatabaseTypeIsUnknown());
    // Unlike sdCustom, which still counts as one candidate, sdUnknown has none, so index 0 is
    // already out of range and gives an empty address.
    Db.SelectedDatabaseType = sdUnknown;
    EXPECT_EQ(Db.GetSelectedDatabaseServersCount(), 0);
    EXPECT_EQ(Db.GetSelectedDatabaseAddress(0), QString());
    EXPECT_EQ(Db.GetInstanceName(sdUnknown, true), QStringLiteral("vlastní / custom"));
    EXPECT_EQ(TSelectedDatabase::GetInstanceIconNameByTNS(QStringLiteral("ZUQT1")), QStringLiteral("ZEPHROICONNEWTEST"));
    // A name that matches no instance gets an empty icon name, not a default icon.
    EXPECT_EQ(TSelectedDatabase::GetInstanceIconNameByTNS(QStringLiteral("XYZ")), QString());
    // The web addresses are built on the deployment's PortalAddress: CDBX gets it bare and the
    // others get a path appended.
    EXPECT_EQ(DBInstanceToWebAddr(QStringLiteral("CDBX")), D.PortalAddress);
    EXPECT_EQ(DBInstanceToWebAddr(QStringLiteral("ZUQD")), D.PortalAddress + QStringLiteral("/test"));
    EXPECT_EQ(DBInstanceToWebAddr(QStringLiteral("ZUQT")), D.PortalAddress + QStringLiteral("/vyvoj/zuqv"));
    EXPECT_EQ(DBInstanceToWebRedirAddr(QStringLiteral("CDBX")), QString());
}

// The record is filled by hand, so the choice is tested without a connection. A candidate needs an
// open wire, a connected database and an acceptable user count; the lowest count then wins.
TEST(SelectedDatabase, TheFewestUsersWinAmongOpenCandidatesWithADatabase)
{
    TPoolGuard G;
    const TZephroDeployment D;
    struct TCase
    {
        const char *Name;
        bool List;
        // Some counts are markers: 29999 is the value before an answer came, and 9999 is what the
        // callback stores for an answer that is no number.
        std::vector<std::int32_t> Users;
        std::vector<bool> Logged, DbOk;
        std::int64_t Best;
    } Cases[] = {
        {"a tie goes to the lower index", true, {300, 150, 150}, {true, true, true}, {true, true, true}, 1},
        {"1500 is never chosen from the list", true, {1500}, {true}, {true}, -1},
        {"1500 is chosen as the single server", false, {1500}, {true}, {true}, 0},
        {"9999 (an answer that is no number) from the list never wins", true, {9999, 29999}, {true, false}, {true, false}, -1},
        {"9999 wins alone as the single server", false, {9999}, {true}, {true}, 0},
        {"a database that is not connected never wins", true, {5, 150}, {true, true}, {false, true}, 1},
        {"a candidate whose wire did not open never wins", true, {5, 150}, {false, true}, {true, true}, 1},
        {"-1 never wins", true, {-1, 150}, {true, true}, {true, true}, 1},
        {"no answer yet", true, {29999}, {true}, {true}, -1},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Without switches the choice is made from a list; /s:a gives a single server, for which
        // the limit on users does not apply. The same 1500 users therefore give -1 in one case and
        // 0 in the other.
        TSelectedDatabase &Db = Select(D, C.List ? QStringList() : QStringList{QStringLiteral("/s:a")});
        // Sizes the record first; the three vectors assigned next have the same length, which
        // keeps the parallel arrays in step.
        Db.TamsoInfoArr.SetLength(C.Users.size());
        Db.TamsoInfoArr.PocetUzivatelu = C.Users;
        Db.TamsoInfoArr.ClMsgLogged = C.Logged;
        Db.TamsoInfoArr.DBIsOk = C.DbOk;
        // No case expects 42, so an output parameter left untouched would fail the comparison
        // below.
        std::int64_t Best = 42;
        EXPECT_EQ(Db.WiresMissTamso(Best), C.Best != -1);
        EXPECT_EQ(Best, C.Best);
        EXPECT_EQ(Db.TamsoInfoArr.BestServerIdx, C.Best);
        // One connected database is enough here, whatever the choice was: 1500 users from the list
        // give no best server, yet this has to be true.
        EXPECT_EQ(Db.WiresDBConnection(), std::find(C.DbOk.begin(), C.DbOk.end(), true) != C.DbOk.end());
    }
}

// Three names with one duplicate leave two hosts, and each appears directly and proxied, which
// makes four wires. The test then follows them through the probe, the setting aside and the loss
// of their owner.
TEST(SelectedDatabase, TrialWiresAreSetUpForEachCandidateAndForgottenWithTheirOwner)
{
    TPoolGuard G;
    TZephroDeployment D;
    D.HostsDevelopment = {QStringLiteral("b.example"), QStringLiteral("A.example"), QStringLiteral("a.example")};
    TSelectedDatabase &Db = Select(D, {QStringLiteral("/tv")});
    GetProxy(QStringLiteral("HTTP=p80:3128 HTTPS=p443:8443"));
    // Held by pointer so that the owner can be destroyed in the middle of the test while the
    // global records live on.
    auto Owner = std::make_unique<TComponent>(nullptr);
    // No wire is opened in this test, so neither callback may run; the sum is checked at the end.
    int Coded = 0, Errors = 0;
    Db.WiresCreate(
        Owner.get(), [&](TObject *, std::int32_t, const QString &) { ++Coded; },
        [&](TObject *, const QString &, std::int32_t &) { ++Errors; });
    // Duplicates in any letter case count once.
    ASSERT_EQ(Db.TamsoInfoArr.WiresArr.size(), 4u);
    EXPECT_EQ(Owner->ComponentCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TRudeIOClientLeanWire *W = Db.TamsoInfoArr.WiresArr[std::size_t(i)];
        ASSERT_NE(W, nullptr);
        // The tag carries the candidate's index, which is how a message callback finds the right
        // slot in the parallel arrays.
        EXPECT_EQ(W->Tag(), i);
        EXPECT_FALSE(W->Active());
        EXPECT_EQ(W->Compression(), acRudeZLib);
        EXPECT_EQ(W->ZlibCompressLevel(), 9);
        EXPECT_TRUE(W->UseSSL());
        EXPECT_TRUE(W->UserName().isEmpty());
        EXPECT_TRUE(W->Password().isEmpty());
        EXPECT_EQ(W->LoginMode(), lmCredentials);
        EXPECT_EQ(W->Port(), 9355);
        // The proxied candidates tunnel through the port 80 proxy.
        EXPECT_EQ(W->GetSocks()->Version, i >= 2 ? ioHTTPTunnel : ioNoSocks);
        // Even indexes are A.example and odd ones b.example: 0 and 1 directly, 2 and 3 proxied. Of
        // the two spellings A.example and a.example the first in sorted order is kept.
        EXPECT_EQ(Db.TamsoInfoArr.PingAddress[std::size_t(i)],
                  (i % 2 ? QStringLiteral("b.example") : QStringLiteral("A.example")) + QStringLiteral(":9355"));
        EXPECT_EQ(Db.TamsoInfoArr.PingProxyAddr[std::size_t(i)], i >= 2 ? QStringLiteral("p80") : QString());
        EXPECT_EQ(Db.TamsoInfoArr.PocetUzivatelu[std::size_t(i)], 29999);
        EXPECT_TRUE(Db.TamsoInfoArr.CaptionsArr[std::size_t(i)].isEmpty());
    }
    EXPECT_EQ(Db.TamsoInfoArr.PingProxyPort[2], QStringLiteral("3128"));
    EXPECT_EQ(Db.TamsoInfoArr.BestServerIdx, -1);
    EXPECT_EQ(Db.TamsoInfoArr.MissCount, 0);

    // The probe's results become captions; one that did not answer loses its address.
    Db.PingAll(0, true, 12);
    // From seconds on the caption drops the fraction, so 2500 ms has to read 2 s and not 3 s.
    Db.PingAll(1, true, 2500);
    Db.PingAll(2, false, 15000);
    EXPECT_EQ(Db.TamsoInfoArr.CaptionsArr[0], QStringLiteral("12 ms"));
    EXPECT_EQ(Db.TamsoInfoArr.CaptionsArr[1], QStringLiteral("2 s"));
    EXPECT_EQ(Db.TamsoInfoArr.CaptionsArr[2], QStringLiteral("x"));
    EXPECT_TRUE(Db.TamsoInfoArr.WiresArr[2]->Address().isEmpty());

    // Set aside: the wires move to the old record and stay alive.
    Db.WiresStopAllFake();
    EXPECT_EQ(Db.TamsoInfoArrOld.WiresArr.size(), 4u);
    // The current record keeps its four slots, now null, so code that walks it must expect null
    // wires.
    EXPECT_EQ(std::count(Db.TamsoInfoArr.WiresArr.begin(), Db.TamsoInfoArr.WiresArr.end(), nullptr), 4);
    // The four wires set aside still belong to the owner, so a second set brings its component
    // count to eight.
    Db.WiresCreate(Owner.get(), {}, {});
    EXPECT_EQ(Owner->ComponentCount(), 8);
    // The owner goes: neither record keeps a freed wire, and the stops touch none.
    Owner.reset();
    for (const TTamsoInfoRec *R : {&Db.TamsoInfoArr, &Db.TamsoInfoArrOld})
        EXPECT_EQ(std::count(R->WiresArr.begin(), R->WiresArr.end(), nullptr), 4);
    // Gives WiresStopBest an index within range whose wire is null, so that it has to check the
    // pointer as well as the index.
    Db.TamsoInfoArr.BestServerIdx = 1;
    Db.WiresStopBest();
    Db.WiresStopAllReal();
    Db.WiresStopAllRealWithoutOne(0);
    Db.WiresDestroy();
    EXPECT_TRUE(Db.TamsoInfoArr.WiresArr.empty());
    EXPECT_EQ(Coded + Errors, 0);
}

// A row reads index, address with port, user count, proxied flag and database flag. Candidate 0
// with 7 users, direct and connected, ends in 7, 0, 1.
TEST(SelectedDatabase, ServerInfoListsTheCandidatesAndBoldsTheOneInUse)
{
    TPoolGuard G;
    TZephroDeployment D;
    D.HostsDevelopment = {QStringLiteral("a.example")};
    TSelectedDatabase &Db = Select(D, {QStringLiteral("/tv")});
    TComponent Owner;
    Db.WiresCreate(&Owner, {}, {});
    Db.TamsoInfoArr.PocetUzivatelu = {7, 29999};
    Db.TamsoInfoArr.DBIsOk = {true, false};
    // Both candidates share this address and port, so PROXY = false is what makes row 0 the one in
    // use and leaves row 1 without bold.
    SelectedTamsoAddress = QStringLiteral("a.example");
    SelectedTamsoPort = 9355;
    PROXY = false;
    const QString Info = Db.WiresTamsoServerInfo();
    EXPECT_TRUE(Info.startsWith(QStringLiteral("<B>-- "))) << Info.toStdString();
    EXPECT_TRUE(Info.contains(QStringLiteral(" --</B><br><b>0, a.example:9355 (:1080), 7, 0, 1 </b><br>\r\n")))
        << Info.toStdString();
    EXPECT_TRUE(Info.endsWith(QStringLiteral("1, a.example:9355 (:1080), 29999, 1, 0 <br>\r\n"))) << Info.toStdString();
    // A candidate without an address is left out.
    Db.PingAll(1, false, 0);
    // 29999 is the count of row 1 alone, so its absence shows that the failed probe removed that
    // row.
    EXPECT_FALSE(Db.WiresTamsoServerInfo().contains(QStringLiteral("29999")));
    // The record is global while the wires belong to the local Owner, so the pool is emptied
    // before Owner goes out of scope.
    Db.WiresDestroy();
}

// ---------------------------------------------------------------------------------------------
// The pool against zephro-server

namespace {

// The callbacks given to the pool store each answer in the global record and in Answers, under the
// index from the wire's tag. FindBest returns after the answers, so a test can ask for the best
// server at once.
class TPoolAgainstServer : public TSessionServerFixture
{
protected:
    // Creates the pool, finds the best server and waits for the answers of the open candidates.
    void FindBest(TSelectedDatabase &Db)
    {
        Db.WiresCreate(
            &Owner,
            [this](TObject *Sender, std::int32_t MsgID, const QString &Msg) {
                const std::size_t i = std::size_t(static_cast<TComponent *>(Sender)->Tag());
                // 1012 brings the database state and 1002 the user count. The pool leaves storing
                // them to its callback; without this the counts would stay at 29999 and no server
                // could be chosen.
                if (MsgID == 1012)
                    gSelectedDatabase.TamsoInfoArr.DBIsOk[i] = Msg == u"1";
                else if (MsgID == 1002)
                    gSelectedDatabase.TamsoInfoArr.PocetUzivatelu[i] = StrToIntDef(Msg, 9999);
                Answers[i] << Msg;
            },
            [this](TObject *, const QString &ErrorMsg, std::int32_t &) { Errors << ErrorMsg; });
        // Counts both step callbacks together, so 2 is expected after one run of each.
        int Steps = 0;
        Db.WiresFindBest([&] { ++Steps; }, [&] { ++Steps; }, {});
        EXPECT_EQ(Steps, 2);
        const auto Open = std::count(Db.TamsoInfoArr.ClMsgLogged.begin(), Db.TamsoInfoArr.ClMsgLogged.end(), true);
        // Waits for two answers from each open wire, the database state and the user count. With
        // two open wires Done has to reach 2; a wire that did not open is not waited for.
        EXPECT_TRUE(PumpUntil([&] {
            int Done = 0;
            for (const auto &[i, List] : Answers)
                Done += List.size() >= 2;
            return Done == Open;
        }));
    }

    // Owns the wires. The members below are destroyed before it, and the callbacks write to them,
    // so a test calls WiresDestroy before it ends.
    TComponent Owner;
    std::map<std::size_t, QStringList> Answers;
    QStringList Errors;
};

} // namespace

TEST_F(TPoolAgainstServer, TrialWiresOverTlsGetTheDatabaseStateAndTheUserCount)
{
    TPoolGuard G;
    TSelectedDatabase &Db = Select(Deployment, {QStringLiteral("/tv")});
    FindBest(Db);
    ASSERT_EQ(Db.TamsoInfoArr.WiresArr.size(), 2u);
    EXPECT_EQ(Db.TamsoInfoArr.ClMsgLogged, (std::vector<bool>{true, true}));
    EXPECT_EQ(Db.TamsoInfoArr.MissCount, 0);
    EXPECT_EQ(Db.TamsoInfoArr.DBIsOk, (std::vector<bool>{true, true}));
    // The exact count is not fixed; a value below 29999 shows that an answer replaced the initial
    // one.
    EXPECT_LT(Db.TamsoInfoArr.PocetUzivatelu[0], 29999);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Db.TamsoInfoArr.WiresArr[i]->Active()) << i;
        EXPECT_TRUE(Db.TamsoInfoArr.CaptionsArr[i].endsWith(QStringLiteral(" ms"))) << i;
    }
    std::int64_t Best = -1;
    EXPECT_TRUE(Db.WiresMissTamso(Best));
    EXPECT_EQ(Best, 0);
    EXPECT_TRUE(Db.WiresDBConnection());
    // Closes the losing wires and leaves the chosen one open for the requests that follow.
    Db.WiresStopAllRealWithoutOne(Best);
    EXPECT_TRUE(Db.TamsoInfoArr.WiresArr[0]->Active());
    EXPECT_FALSE(Db.TamsoInfoArr.WiresArr[1]->Active());
    // The chosen wire asks for the newest client version.
    Answers.clear();
    // Answers was emptied just before, so the first entry that arrives for wire 0 is the reply to
    // this message.
    Db.TamsoInfoArr.WiresArr[0]->SendCodedMessage(1001, QByteArray());
    EXPECT_TRUE(PumpUntil([&] { return !Answers[0].isEmpty(); }));
    EXPECT_EQ(Answers[0].value(0), QStringLiteral("2025.1.3"));
    Db.WiresStopBest();
    EXPECT_FALSE(Db.TamsoInfoArr.WiresArr[0]->Active());
    Db.WiresDestroy();
    // Checked after WiresDestroy, so closing the wires must not have reported an error either.
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

TEST_F(TPoolAgainstServer, TrialWiresTunnelThroughTheProxy)
{
    TTinyproxy Proxy;
    // Without a running tinyproxy the test is skipped, before any global has been changed.
    if (!Proxy.Ok())
        GTEST_SKIP() << Proxy.Why().toStdString();
    TPoolGuard G;
    TSelectedDatabase &Db = Select(Deployment, {QStringLiteral("/tv"), QStringLiteral("/y:127.0.0.1:%1").arg(Proxy.Port())});
    ASSERT_TRUE(PROXY);
    // Splits the text from the /y: switch into the proxy globals. This has to happen before
    // FindBest, because the wires get their tunnel settings when they are created.
    GetProxy(PROXYSTR);
    FindBest(Db);
    EXPECT_EQ(Db.TamsoInfoArr.ClMsgLogged, (std::vector<bool>{true, true}));
    EXPECT_EQ(Db.TamsoInfoArr.DBIsOk, (std::vector<bool>{true, true}));
    for (std::size_t i = 0; i < 2; ++i) {
        // With PROXY set, candidate 0 tunnels too, unlike the earlier test, where GetProxy alone
        // left the direct candidates without a tunnel.
        EXPECT_EQ(Db.TamsoInfoArr.WiresArr[i]->GetSocks()->Version, ioHTTPTunnel) << i;
        EXPECT_EQ(Db.TamsoInfoArr.PingProxyPort[i], QString::number(Proxy.Port())) << i;
    }
    std::int64_t Best = -1;
    EXPECT_TRUE(Db.WiresMissTamso(Best));
    EXPECT_EQ(Best, 0);
    Db.WiresDestroy();
}
