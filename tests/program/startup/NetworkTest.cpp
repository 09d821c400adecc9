// Reachability probes against loopback listeners, closed ports and tinyproxy, with the run's time
// on a manual clock that a driver moves only while every thread that lives by it waits.
#include "fixtures/LoopbackListener.h"
#include "program/browser/uBrowserHttps.h"
#include "program/startup/Network.h"
#include "program/startup/ZephroProxy.h"
#include "program/startup/uZephro.h"

#include "fixtures/Tinyproxy.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"
#include "package/messaging/RudeIOClientSocket.h"
#include "platform/Threads.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

using TListener = TLoopbackListener;

// Moves the manual clock in steps of 10 ms while at least Expected threads wait on it; Expected
// below 0 holds it.
class TClockDriver
{
public:
    explicit TClockDriver(TManualClock &Clock, int Expected) : Expected(Expected), FClock(Clock)
    {
        FThread = std::jthread([this](std::stop_token Stop) {
            while (!Stop.stop_requested()) {
                const int E = this->Expected.load();
                if (E >= 0 && FClock.Waiters() >= E)
                    FClock.Advance(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    std::atomic<int> Expected;

private:
    TManualClock &FClock;
    std::jthread FThread;
};

struct TReport
{
    QString Server;
    bool Reached = false;
    int Time = 0;
};

// One run of the probes on the manual clock, with what it reported.
struct TRun
{
    bool Result = false;
    std::map<int, std::vector<TReport>> Reports;
    std::vector<int> Progress;
    std::uint64_t ReturnedAt = 0; // clock time after the start
    std::uint64_t ThreadsEndedAt = 0;
};

// Runs MultiPing with Stuck probes that never end (closed ports, bad hosts) on a manual clock;
// then waits until its time-out thread has ended. With HoldClock the clock stands still while the
// run works: a run that waits for time then never ends, and is let go only to fail.
TRun RunProbes(const QStringList &Servers, const QString &Port, int Timeout, int Stuck,
               const QStringList &ProxyServer = {}, const QStringList &ProxyPort = {}, bool NormalPing = false,
               bool HoldClock = false)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    const std::uint64_t Start = Clock.NowMs();
    TRun R;
    // The run itself is one of the waiters: while it works between its waits the clock stands
    // still, also after its last wait until its result is read.
    TClockDriver Driver(Clock, HoldClock ? -1 : 2 + Stuck);
    std::atomic<bool> Returned{false};
    std::jthread Run([&] {
        R.Result = MultiPing(
            Servers, ProxyServer, ProxyPort, Port,
            [&](const QString &S, int Index, bool Reached, int Time) {
                R.Reports[Index].push_back({S, Reached, Time});
            },
            [&](int Max, int Akt) {
                EXPECT_EQ(Max, Timeout);
                R.Progress.push_back(Akt);
            },
            Timeout, 1000, NormalPing);
        R.ReturnedAt = Clock.NowMs() - Start;
        Returned = true;
    });
    // However the test ends, the run is let finish before it is joined.
    zptest::TScopeExit LetGo([&] { Driver.Expected = 2 + Stuck; });
    EXPECT_TRUE(zptest::WaitUntil([&] { return Returned.load(); })) << "the run waits for time that never comes";
    Driver.Expected = 2 + Stuck;
    Run.join();
    Driver.Expected = -1;
    if (Stuck > 0 && R.ReturnedAt < std::uint64_t(Timeout)) {
        EXPECT_EQ(ThreadCount.load(), 1) << "the time-out thread lasts its whole time-out";
    }
    Driver.Expected = 1 + Stuck;
    EXPECT_TRUE(zptest::WaitUntil([] { return ThreadCount.load() == 0; }));
    R.ThreadsEndedAt = Clock.NowMs() - Start;
    return R;
}

QString Local(std::uint16_t Port)
{
    return QStringLiteral("127.0.0.1:%1").arg(Port);
}

} // namespace

TEST(Network, OneReachableServerEndsTheRunAfterOneAndAHalfSeconds)
{
    TListener Open;
    TListener Silent(true);
    const TRun R = RunProbes({Local(Silent.Port), Local(Open.Port)}, QString(), 15000, 1);
    EXPECT_TRUE(R.Result);
    // 1000 ms sleep, a wait that ends at once, one poll of 500 ms.
    EXPECT_EQ(R.Progress, (std::vector<int>{1000, 1500}));
    EXPECT_GE(R.ReturnedAt, 1500u);
    EXPECT_LT(R.ReturnedAt, 15000u);
    ASSERT_EQ(R.Reports.size(), 2u);
    ASSERT_EQ(R.Reports.at(1).size(), 1u);
    EXPECT_TRUE(R.Reports.at(1)[0].Reached);
    EXPECT_EQ(R.Reports.at(1)[0].Server, Local(Open.Port));
    ASSERT_EQ(R.Reports.at(0).size(), 1u);
    EXPECT_FALSE(R.Reports.at(0)[0].Reached);
    EXPECT_TRUE(Open.Connected());
    // The time-out thread lives out its time-out, not the run's 1.5 s.
    EXPECT_GE(R.ThreadsEndedAt, 15000u);
}

TEST(Network, NoReachableServerPollsUntilTheTimeOutAndReportsEachOnce)
{
    TListener A(true), B(true);
    const TRun R = RunProbes({Local(A.Port), Local(B.Port)}, QString(), 3700, 2);
    EXPECT_FALSE(R.Result);
    // 1000 ms sleep, a wait of 1000 ms that times out, then polls of 500, 550, 600, 650 ms.
    EXPECT_EQ(R.Progress, (std::vector<int>{2000, 2500, 3050, 3650, 4300}));
    ASSERT_EQ(R.Reports.size(), 2u);
    for (const auto &[Index, List] : R.Reports) {
        ASSERT_EQ(List.size(), 1u) << Index;
        EXPECT_FALSE(List[0].Reached);
        EXPECT_GE(List[0].Time, 3700);
    }
    EXPECT_GE(R.ThreadsEndedAt, 4300u);
}

// Refused connections are answers: once every probe has its result the run ends, without any of
// the first second passing (the clock is held), and with nothing left to stop the time-out thread
// ends too. A reachable server among them changes nothing of that.
TEST(Network, ARunEndsAsSoonAsEveryProbeHasItsResult)
{
    TListener Open;
    struct
    {
        const char *Name;
        QStringList Servers;
        bool Result;
        std::vector<bool> Reached;
    } Cases[] = {
        {"two refused", {Local(TListener::RefusedPort()), Local(TListener::RefusedPort())}, false, {false, false}},
        {"one reachable, one refused", {Local(Open.Port), Local(TListener::RefusedPort())}, true, {true, false}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const TRun R = RunProbes(C.Servers, QString(), 3700, 0, {}, {}, false, true);
        EXPECT_EQ(R.Result, C.Result);
        EXPECT_EQ(R.ReturnedAt, 0u);
        EXPECT_EQ(R.Progress, (std::vector<int>{0, 0}));
        ASSERT_EQ(R.Reports.size(), C.Reached.size());
        for (const auto &[Index, List] : R.Reports) {
            ASSERT_EQ(List.size(), 1u) << Index;
            EXPECT_EQ(List[0].Reached, C.Reached[std::size_t(Index)]) << Index;
            EXPECT_EQ(List[0].Time, 0) << Index;
        }
        EXPECT_LT(R.ThreadsEndedAt, 3700u);
    }
}

TEST(Network, EntriesGiveTheirOwnPortTheCommonPortOrNoProbe)
{
    TListener WithPort, Common;
    const QStringList Servers = {Local(WithPort.Port), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1:"),
                                 QStringLiteral(":x"), QStringLiteral("127.0.0.1:abc"), QString()};
    // "127.0.0.1:abc" is a host name of its own, which never resolves: that probe ends at once.
    const TRun R = RunProbes(Servers, QString::number(Common.Port), 3000, 0);
    EXPECT_TRUE(R.Result);
    ASSERT_EQ(R.Reports.size(), 3u);
    EXPECT_TRUE(R.Reports.at(0).at(0).Reached);
    EXPECT_TRUE(R.Reports.at(1).at(0).Reached);
    EXPECT_FALSE(R.Reports.at(4).at(0).Reached);
    EXPECT_EQ(R.Reports.at(4).at(0).Server, QStringLiteral("127.0.0.1:abc"));
    EXPECT_TRUE(WithPort.Connected());
    EXPECT_TRUE(Common.Connected());
}

TEST(Network, ProbesGoThroughAnHttpTunnel)
{
    TTinyproxy Proxy;
    if (!Proxy.Ok())
        GTEST_SKIP() << Proxy.Why().toStdString();
    TZephroServerFixture Server;
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    const QString ProxyPort = QString::number(Proxy.Port());
    // Through the proxy to zephro-server; through the proxy to a closed port; a proxy that is
    // not there.
    const TRun R = RunProbes({Local(Server.Port()), Local(TListener::RefusedPort()), Local(Server.Port())}, QString(),
                             4000, 2,
                             {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
                             {ProxyPort, ProxyPort, QString::number(TListener::RefusedPort())});
    EXPECT_TRUE(R.Result);
    EXPECT_TRUE(R.Reports.at(0).at(0).Reached);
    EXPECT_FALSE(R.Reports.at(1).at(0).Reached);
    EXPECT_FALSE(R.Reports.at(2).at(0).Reached);
}

// An ordinary user may send echo requests only where the system allows it
// (net.ipv4.ping_group_range); elsewhere the host counts as unreachable.
TEST(Network, IcmpEchoReachesLoopbackWhereAllowed)
{
    const int Fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    const bool Allowed = Fd >= 0;
    if (Fd >= 0)
        ::close(Fd);
    const TRun R = RunProbes({QStringLiteral("127.0.0.1")}, QString(), 3000, 0, {}, {}, true);
    EXPECT_EQ(R.Result, Allowed);
    ASSERT_EQ(R.Reports.at(0).size(), 1u);
    EXPECT_EQ(R.Reports.at(0)[0].Reached, Allowed);
}

TEST(Network, TheUnitEndWaitsForTimeOutThreadsAtMostItsLimit)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    ThreadCount += 1; // a time-out thread that never ends
    const std::int32_t Saved = ThCntWaitTimeout;
    ThCntWaitTimeout = 1000;
    zptest::TScopeExit Restore([&] {
        ThreadCount -= 1;
        ThCntWaitTimeout = Saved;
    });
    std::atomic<bool> Done{false};
    // The count is taken before the wait can begin; each sleep of the wait is let pass once it
    // has begun.
    std::uint64_t Seen = Clock.WaitsBegun();
    std::jthread End([&] {
        NetworkFinalization();
        Done = true;
    });
    // However the test ends, the wait is let run out before the thread is joined.
    zptest::TScopeExit Release([&] { zptest::ReleaseUntil([&] { return Done.load(); }, [&] { Clock.Advance(100); }); });
    for (int Step = 1; Step <= 10; ++Step) {
        EXPECT_FALSE(Done.load());
        ASSERT_TRUE(zptest::WaitUntil([&] { return Clock.WaitsBegun() > Seen && Clock.Sleepers() == 1; }));
        Seen = Clock.WaitsBegun();
        Clock.Advance(100);
    }
    EXPECT_TRUE(zptest::WaitUntil([&] { return Done.load(); }));
    EXPECT_EQ(ThCntWaitTimeout, 0);
}

// ---------------------------------------------------------------------------------------------
// The proxy

namespace {
struct TProxyGuard
{
    TProxyGuard() : Saved(PROXYSTR) {}
    ~TProxyGuard()
    {
        PROXYSTR = Saved;
        PROXY80ADR.clear();
        PROXY443ADR.clear();
        PROXY80PORT = PROXY443PORT = 0;
    }
    QString Saved;
};

struct TEnvGuard
{
    explicit TEnvGuard(std::initializer_list<const char *> Names)
    {
        for (const char *N : Names) {
            FSaved.emplace_back(N, qgetenv(N));
            FWasSet.push_back(qEnvironmentVariableIsSet(N));
            qunsetenv(N);
        }
    }
    ~TEnvGuard()
    {
        for (std::size_t i = 0; i < FSaved.size(); ++i)
            if (FWasSet[i])
                qputenv(FSaved[i].first, FSaved[i].second);
            else
                qunsetenv(FSaved[i].first);
    }
    std::vector<std::pair<const char *, QByteArray>> FSaved;
    std::vector<bool> FWasSet;
};
} // namespace

TEST(Proxy, GetProxyReadsTheProxyTextsIntoBothPorts)
{
    TProxyGuard G;
    TEnvGuard Env({"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"});
    struct TCase
    {
        const char *Text;
        const char *Adr80;
        int Port80;
        const char *Adr443;
        int Port443;
        const char *Str;
    } Cases[] = {
        {"p:3128", "p", 3128, "p", 3128, "p:3128"},
        {"HTTP=a:1 HTTPS=b", "a", 1, "b", 8080, "HTTP:a:1 HTTPS:b:8080"},
        {"http=a:1", "a", 1, "a", 1, "a:1"},
        {"HTTPS=b:x", "b", 8080, "b", 8080, "b:8080"},
        {"proxy", "proxy", 8080, "proxy", 8080, "proxy:8080"},
        {"FTP=f:21 :99 p:1", "p", 1, "p", 1, "p:1"},
        {"a:1  b:2", "b", 2, "b", 2, "b:2"},
        // A number that is no port is a bad port; 0 takes the other proxy's port.
        {"a:-2", "a", 8080, "a", 8080, "a:8080"},
        {"HTTP=a:0 HTTPS=b:65536", "a", 8080, "b", 8080, "HTTP:a:8080 HTTPS:b:8080"},
        {"HTTP=a:0 HTTPS=b:3", "a", 3, "b", 3, "HTTP:a:3 HTTPS:b:3"},
        {"c:65535", "c", 65535, "c", 65535, "c:65535"},
        // A host named like a tag of the long form is written in the long form.
        {"HTTP", "HTTP", 8080, "HTTP", 8080, "HTTP:HTTP:8080 HTTPS:HTTP:8080"},
        {"", "", 0, "", 0, ":0"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Text);
        GetProxy(QString::fromUtf8(C.Text));
        EXPECT_EQ(PROXY80ADR, QString::fromUtf8(C.Adr80));
        EXPECT_EQ(PROXY80PORT, C.Port80);
        EXPECT_EQ(PROXY443ADR, QString::fromUtf8(C.Adr443));
        EXPECT_EQ(PROXY443PORT, C.Port443);
        EXPECT_EQ(PROXYSTR, QString::fromUtf8(C.Str));
        // The downloads read the text back into the same secure proxy.
        QString Host;
        std::uint16_t Port = 0;
        if (!PROXY443ADR.isEmpty()) {
            EXPECT_TRUE(HttpsProxyFromText(PROXYSTR, Host, Port));
            EXPECT_EQ(Host, PROXY443ADR);
            EXPECT_EQ(Port, PROXY443PORT);
        }
    }
}

TEST(Proxy, WithoutATextTheEnvironmentNamesTheProxies)
{
    TProxyGuard G;
    TEnvGuard Env({"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"});
    qputenv("HTTP_PROXY", "http://user:secret@web.example:3128/");
    qputenv("https_proxy", "https://secure.example:8443/path");
    EXPECT_EQ(SystemProxySettings(), QStringLiteral("HTTP=web.example:3128 HTTPS=secure.example:8443"));
    GetProxy(QString());
    EXPECT_EQ(PROXYSTR, QStringLiteral("HTTP:web.example:3128 HTTPS:secure.example:8443"));
    EXPECT_FALSE(PROXYSTR.contains(QStringLiteral("secret")));
    qunsetenv("https_proxy");
    qputenv("http_proxy", "p.example:80");
    GetProxy(QString());
    EXPECT_EQ(PROXYSTR, QStringLiteral("p.example:80"));
}

TEST(Proxy, SetProxyTunnelsOnlyThroughAKnownProxy)
{
    TProxyGuard G;
    TRudeIOSocks Socks;
    GetProxy(QStringLiteral("HTTP=a:1 HTTPS=b:2"));
    SetProxy(&Socks, true);
    EXPECT_EQ(Socks.Version, ioHTTPTunnel);
    EXPECT_EQ(Socks.Address, QStringLiteral("a"));
    EXPECT_EQ(Socks.Port, 1);
    SetProxy(&Socks, false);
    EXPECT_EQ(Socks.Address, QStringLiteral("b"));
    EXPECT_EQ(Socks.Port, 2);
    // A known address with port 0, a port out of range, and none at all leave the wire direct.
    for (const int Port : {0, 70000, -1}) {
        PROXY443ADR = QStringLiteral("b");
        PROXY443PORT = Port;
        SetProxy(&Socks, false);
        EXPECT_EQ(Socks.Version, ioNoSocks) << Port;
    }
    GetProxy(QStringLiteral(" "));
    SetProxy(&Socks, true);
    EXPECT_EQ(Socks.Version, ioNoSocks);
}
