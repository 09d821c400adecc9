// The socket server and its worker pool against real loopback clients: pool growth and shrink,
// refusing or queueing when every worker is busy, idle checks, data and handler failures, and
// shutdown with connections open.
#include "package/messaging/RudeIOSocketServer.h"
#include "ServerTestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using servertest::WaitUntil;
using TClient = servertest::TRawClient;

struct TServerFixture : ::testing::Test
{
    TRudeSocketServer Server;
    std::atomic<int> Connects{0}, Disconnects{0};

    void SetUp() override
    {
        Server.SetAddress(QStringLiteral("127.0.0.1"));
        Server.SetPort(0);
        Server.SetListenerPeriod(50);
        Server.OnClientConnect = [this](TObject *, TRudeSocket *) { ++Connects; };
        Server.OnClientDisconnect = [this](TObject *, TRudeSocket *) { ++Disconnects; };
    }
    void TearDown() override { Server.SetActive(false); }
    std::uint16_t Port() const { return Server.BoundPort(); }
};

} // namespace

TEST_F(TServerFixture, PoolGrowsByOneAndShrinksBack)
{
    Server.SetActive(true);
    ASSERT_TRUE(Server.Active());
    ASSERT_NE(Port(), 0);
    EXPECT_EQ(Server.Pool()->GetThreadCount(), 16);

    std::vector<std::unique_ptr<TClient>> clients;
    for (int i = 0; i < 17; ++i) {
        clients.push_back(std::make_unique<TClient>(Port()));
        ASSERT_TRUE(clients.back()->Connected);
    }
    ASSERT_TRUE(WaitUntil([&] { return Connects == 17; })) << Connects << " threads " << Server.Pool()->GetThreadCount() << " busy " << Server.Pool()->BusyCount() << " queued " << Server.Pool()->IsRequest();
    EXPECT_EQ(Server.Pool()->GetThreadCount(), 17);
    EXPECT_EQ(Server.Pool()->BusyCount(), 17);

    clients.clear();
    ASSERT_TRUE(WaitUntil([&] { return Disconnects == 17; }));
    EXPECT_TRUE(WaitUntil([&] { return Server.Pool()->GetThreadCount() == 16; })) << Server.Pool()->GetThreadCount();
    EXPECT_TRUE(WaitUntil([&] { return Server.Pool()->BusyCount() == 0; }));
}

TEST_F(TServerFixture, AllWorkersBusyRefusesOrQueues)
{
    for (bool refusing : {true, false}) {
        SCOPED_TRACE(refusing);
        Connects = 0;
        Server.SetMaxThreads(2);
        Server.SetMinThreads(2);
        Server.SetRefusing(refusing);
        Server.SetActive(true);
        auto a = std::make_unique<TClient>(Port());
        TClient b(Port());
        ASSERT_TRUE(WaitUntil([&] { return Connects == 2; }));
        TClient c(Port());
        ASSERT_TRUE(c.Connected); // the kernel completes it before the server decides
        if (refusing) {
            EXPECT_TRUE(c.ClosedByServer());
            EXPECT_EQ(Connects, 2);
        } else {
            EXPECT_FALSE(c.ClosedByServer(300));
            a.reset();
            EXPECT_TRUE(WaitUntil([&] { return Connects == 3; }));
            EXPECT_FALSE(c.ClosedByServer(100));
        }
        Server.SetActive(false);
    }
}

TEST_F(TServerFixture, DataIdleChecksAndHandlerFailures)
{
    std::mutex m;
    std::vector<int> idleCalls, errors;
    // Set on the worker when the last byte came: from then on the client stays silent. A
    // stalled test may leave pauses in the exchange before it too; idle calls there keep the
    // connection, and only the silence at the end is meant to close it.
    std::atomic<bool> lastByteRead{false};
    Server.SetCheckerPeriod(200); // an idle call every second 250 ms wait
    Server.OnClientRead = [&](TObject *, TRudeSocket *S) {
        char buf[64];
        const qint64 n = S->Recv(buf, 1);
        if (n == 1 && buf[0] == '!')
            throw Exception(QStringLiteral("handler failed"));
        if (n == 1 && buf[0] == 'b')
            lastByteRead = true;
        if (n == 1)
            S->Send(buf, 1);
    };
    Server.OnClientError = [&](TRudeSocket *, int Code) {
        std::lock_guard g(m);
        errors.push_back(Code);
    };
    Server.OnClientIdle = [&](TObject *, TRudeSocket *, int Idle) {
        if (!lastByteRead)
            return true;
        std::lock_guard g(m);
        idleCalls.push_back(Idle);
        return Idle < 2;
    };
    Server.SetActive(true);
    TClient c(Port());
    ASSERT_TRUE(c.Send("a"));
    EXPECT_EQ(c.Read(1), "a");
    ASSERT_TRUE(c.Send("!"));
    ASSERT_TRUE(c.Send("b"));
    EXPECT_EQ(c.Read(1), "b"); // a failing handler does not end the connection
    {
        std::lock_guard g(m);
        EXPECT_EQ(errors, std::vector<int>{-1});
    }
    // Silence: two idle calls half a second apart, counted from the last data, the second
    // answering false closes it.
    EXPECT_TRUE(c.ClosedByServer());
    std::lock_guard g(m);
    EXPECT_EQ(idleCalls, (std::vector<int>{1, 2}));
}

TEST_F(TServerFixture, ConnectFailureClosesAndStopEndsEveryConnection)
{
    Server.OnClientConnect = [this](TObject *, TRudeSocket *) {
        if (++Connects == 1)
            throw ERudeIOSocketError(QStringLiteral("Handshake"), WSAECONNRESET);
    };
    std::atomic<int> lastError{0};
    Server.OnClientError = [&](TRudeSocket *, int Code) { lastError = Code; };
    Server.SetActive(true);
    TClient first(Port());
    EXPECT_TRUE(first.ClosedByServer());
    EXPECT_EQ(lastError, WSAECONNRESET);
    EXPECT_EQ(Disconnects, 0);

    TClient a(Port()), b(Port());
    ASSERT_TRUE(WaitUntil([&] { return Connects == 3; }));
    Server.SetActive(false);
    EXPECT_EQ(Disconnects, 2);
    EXPECT_EQ(Server.Pool(), nullptr);
    EXPECT_TRUE(a.ClosedByServer());
    EXPECT_TRUE(b.ClosedByServer());
}

TEST(ThreadPool, BoundsFollowTheirRules)
{
    struct TCase
    {
        const char *Name;
        int Max, Min; // applied in this order
        int WantMax, WantMin;
    };
    const std::vector<TCase> cases = {
        {"max then min", 10, 4, 10, 4},   {"min above max ignored", 3, 5, 3, 0},
        {"negative min ignored", 3, -1, 3, 0}, {"min equal to max", 2, 2, 2, 2},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TThreadPool p;
        p.SetMaxCount(c.Max);
        p.SetMinCount(c.Min);
        EXPECT_EQ(p.MaxCount(), c.WantMax);
        EXPECT_EQ(p.MinCount(), c.WantMin);
    }
    TThreadPool p;
    p.SetMaxCount(8);
    p.SetMinCount(4);
    p.SetMaxCount(3); // below the minimum
    EXPECT_EQ(p.MaxCount(), 8);
}

TEST(SocketServer, BindFailureRaisesAndBoundsWhileActive)
{
    TRudeSocketServer first;
    first.SetAddress(QStringLiteral("127.0.0.1"));
    first.SetPort(0);
    first.SetListenerPeriod(50);
    first.SetMinThreads(2);
    first.SetActive(true);
    EXPECT_EQ(first.Pool()->GetThreadCount(), 2);

    TRudeSocketServer second;
    second.SetAddress(QStringLiteral("127.0.0.1"));
    second.SetPort(first.BoundPort());
    try {
        second.SetActive(true);
        ADD_FAILURE() << "a second bind to a listening port succeeded";
    } catch (const ERudeIOSocketError &E) {
        EXPECT_EQ(E.ErrorCode(), WSAEADDRINUSE);
    }
    EXPECT_FALSE(second.Active());
    EXPECT_EQ(second.Pool(), nullptr);

    first.SetMinThreads(5);
    EXPECT_EQ(first.Pool()->GetThreadCount(), 5);
    // Only workers waiting for a request are stopped.
    ASSERT_TRUE(WaitUntil([&] { return first.Pool()->BusyCount() == 0; }));
    first.SetMinThreads(1);
    EXPECT_TRUE(WaitUntil([&] { return first.Pool()->GetThreadCount() == 1; })) << first.Pool()->GetThreadCount();
    first.SetMinThreads(5000); // above MaxThreads: refused, the stored value stays
    EXPECT_EQ(first.CacheSize(), 1);
    first.SetActive(false);
}

// Every accepted connection reads and writes under a time-out: the server's unless the socket
// made by OnGetSocket brought its own.
TEST_F(TServerFixture, AcceptedConnectionsGetTheSocketTimeout)
{
    struct TCase
    {
        const char *Name;
        std::int64_t Set; // SetSocketTimeout; -1 leaves the default
        std::uint32_t Own; // set by OnGetSocket; 0 none
        std::uint32_t Want;
    };
    const TCase cases[] = {
        {"default", -1, 0, RudeServerSocketTimeout}, // first: the fixture's server is new
        {"configured", 700, 0, 700},
        {"none", 0, 0, 0},
        {"the socket's own", 700, 1500, 1500},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::atomic<std::uint32_t> seen{0xFFFFFFFF};
        Server.OnClientConnect = [&](TObject *, TRudeSocket *S) { seen = S->GetTimeout(); };
        Server.OnGetSocket = [&](TObject *, TRudeSocket *&Sock, TSocket S, sockaddr_in &Addr) {
            Sock = new TRudeSocket(S, Addr, true);
            if (c.Own)
                Sock->SetTimeout(c.Own);
        };
        if (c.Set >= 0)
            Server.SetSocketTimeout(std::uint32_t(c.Set));
        Server.SetActive(true);
        TClient client(Port());
        EXPECT_TRUE(WaitUntil([&] { return seen != 0xFFFFFFFF; }));
        EXPECT_EQ(seen, c.Want);
        Server.SetActive(false);
    }
}
