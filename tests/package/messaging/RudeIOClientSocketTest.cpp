// The client socket component: events, the reader thread, TLS, and the proxies (dante and
// tinyproxy as real peers, a scripted SOCKS server for what they cannot show).
#include "package/messaging/RudeIOClientSocket.h"

#include "fixtures/ClockPusher.h"
#include "fixtures/HungServer.h"
#include "fixtures/LoopbackListener.h"
#include "fixtures/TestCertificates.h"
#include "TlsTestPeers.h"
#include "fixtures/Tinyproxy.h"
#include "platform/Threads.h"

#include <fcntl.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Events seen by a component, with the thread and sender of each disconnect.
struct TRecorder
{
    std::mutex Lock;
    int Connects = 0;
    int Disconnects = 0;
    // Tells a disconnect made by the component itself from one that the reader noticed: the
    // handler compares Sender with the bound component. Each later disconnect overwrites it, so it
    // describes the last one.
    bool DisconnectFromComponent = false;
    std::vector<int> Errors;
    std::vector<QByteArray> Frames;
    // Counted without the lock, unlike the other events. The tests read it only after the
    // component's scope has closed, when no event can still arrive.
    int Destructing = 0;

    // The handlers capture this recorder and C by reference, so the recorder must outlive the
    // component. The tests declare it first for that reason: locals are destroyed in reverse
    // order, and OnDestructing still writes to the recorder. A test that wants its own handler has
    // to assign it after Bind.
    void Bind(TRudeIOClientSocket &C)
    {
        C.OnConnect = [this](TObject *, TRudeSocket *) { std::lock_guard<std::mutex> g(Lock); ++Connects; };
        C.OnDisconnect = [this, &C](TObject *Sender, TRudeSocket *) {
            std::lock_guard<std::mutex> g(Lock);
            ++Disconnects;
            DisconnectFromComponent = Sender == &C;
        };
        C.OnError = [this](TRudeSocket *, int Code) { std::lock_guard<std::mutex> g(Lock); Errors.push_back(Code); };
        C.OnReceiveString = [this](const QByteArray &P) { std::lock_guard<std::mutex> g(Lock); Frames.push_back(P); };
        C.OnDestructing = [this](TObject *) { ++Destructing; };
    }
    // Waits until Cond holds, looked at under the lock.
    bool WaitFor(const std::function<bool()> &Cond, int Ms = zptest::WaitCeilingMs)
    {
        return zptest::WaitUntil(
            [&] {
                // Held for one look at a time, so the event handlers can get in between looks.
                // Cond runs with the lock taken and must read the fields directly: calling
                // FrameCount from it would lock a non-recursive mutex twice.
                std::lock_guard<std::mutex> g(Lock);
                return Cond();
            },
            Ms);
    }
    std::size_t FrameCount()
    {
        std::lock_guard<std::mutex> g(Lock);
        return Frames.size();
    }
};

// Sends a frame and waits for its echo.
void ExpectEcho(TRudeIOClientSocket &C, TRecorder &R, const QByteArray &Payload)
{
    // Counted before the send. Taken afterwards, the count could already include a fast echo, and
    // the wait would then be for a frame that never comes.
    const size_t before = R.FrameCount();
    C.SendString(Payload);
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    ASSERT_TRUE(R.WaitFor([&] { return R.Frames.size() > before; })) << "no echo";
    std::lock_guard<std::mutex> g(R.Lock);
    // The last frame is the echo only while nobody else is sending on this connection, which is
    // why the test with several senders compares whole sets instead.
    EXPECT_EQ(R.Frames.back(), Payload);
}

// A SOCKS server that follows a script: it records what the client sends, answers with the
// given bytes, and after the handshake echoes everything.
class TScriptedProxy
{
public:
    // Each step: how many bytes to read (0: up to the first zero byte after 8), then what to answer.
    struct TStep
    {
        // ReadN takes exactly this many bytes, and 0 takes none. Anything the client sends beyond
        // the sum of the steps is not recorded but comes back through the echo loop, so the counts
        // must match the exchange byte for byte.
        int Read;
        QByteArray Answer;
    };
    explicit TScriptedProxy(std::vector<TStep> Steps, bool CloseAfter = false)
        : FSteps(std::move(Steps)), FCloseAfter(CloseAfter)
    {
        // The address is bound with port 0, so the kernel picks a free one and getsockname reads
        // it back. The socket is already listening when the constructor returns, so a client may
        // connect to Port at once, even before the thread reaches accept.
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        Port = ntohs(a.sin_port);
        ::listen(FListen, 1);
        FThread = std::thread([this] { Run(); });
    }
    ~TScriptedProxy()
    {
        // The thread polls and accepts on FListen, so it has to be joined before that descriptor
        // is closed.
        Finish();
        ::close(FListen);
    }
    // Ends the proxy's side: once it returns, Received is complete and stays as it is.
    void Finish()
    {
        // The two poll loops look at this flag at least every 50 ms. ReadN does not: it blocks in
        // recv until bytes come or the client closes, so the tests disconnect the client before
        // they call this. A second call, such as the destructor's, finds nothing to join.
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    std::uint16_t Port = 0;
    // Written by the proxy's thread without a lock; the join in Finish is what makes reading it
    // from the test defined.
    QByteArray Received; // everything read during the handshake; read it after Finish

private:
    // Reads one byte per recv so that it never takes bytes belonging to the next step. When the
    // client closes early it returns false, and the bytes read so far stay in Received, where a
    // failed comparison can show them.
    bool ReadN(int Fd, int N)
    {
        char c;
        for (int i = 0; i < N; ++i) {
            if (::recv(Fd, &c, 1, 0) != 1)
                return false;
            Received += c;
        }
        return true;
    }
    void Run()
    {
        // Until the client comes, however late, or the test ends.
        pollfd p{FListen, POLLIN, 0};
        while (!FStop)
            if (::poll(&p, 1, 50) > 0)
                break;
        // The loop above also ends when the test stops without a client; accept would then block
        // for good and Finish would never return.
        if (FStop || !(p.revents & POLLIN))
            return;
        const int fd = ::accept(FListen, nullptr, nullptr);
        for (const TStep &s : FSteps) {
            // A short read ends the script. The echo loop below then sees the closed connection as
            // a recv of 0 and leaves too.
            if (!ReadN(fd, s.Read))
                break;
            // MSG_NOSIGNAL, because a client that has already given up would otherwise raise
            // SIGPIPE and end the whole test program.
            if (!s.Answer.isEmpty())
                ::send(fd, s.Answer.constData(), size_t(s.Answer.size()), MSG_NOSIGNAL);
        }
        char buf[4096];
        // With FCloseAfter the echo is skipped and the connection closes right after the last
        // answer, which is how a proxy that breaks off in the middle of its answer is played.
        while (!FCloseAfter) {
            pollfd q{fd, POLLIN, 0};
            if (FStop)
                break;
            if (::poll(&q, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            ::send(fd, buf, size_t(n), MSG_NOSIGNAL);
        }
        ::close(fd);
    }

    std::vector<TStep> FSteps;
    bool FCloseAfter;
    int FListen = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// Takes ints so that values over 127 need no casts and zero bytes are kept, which a string literal
// passed as a C string would cut off. Each value becomes one byte: 0x90 or 255 adds a single char.
QByteArray Bytes(std::initializer_list<int> L)
{
    QByteArray b;
    for (int v : L)
        b += char(v);
    return b;
}

bool WriteFile(const QString &Path, const QByteArray &Data)
{
    QFile f(Path);
    // A partial write counts as failure. The file is closed when f goes, so the data has been
    // handed over before the caller starts a program that reads it.
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

} // namespace

TEST(RudeIOClientSocket, DefaultsOfANewComponent)
{
    TRudeIOClientSocket c;
    EXPECT_EQ(c.Address(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c.Port(), 9050);
    EXPECT_FALSE(c.Active());
    EXPECT_FALSE(c.KeepAlive());
    EXPECT_TRUE(c.InvokeEvents());
    EXPECT_EQ(c.CheckerPeriod(), 100u);
    EXPECT_EQ(c.GetTimeout(), 0u);
    EXPECT_FALSE(c.UseSSL());
    EXPECT_EQ(c.Socks()->Version, ioNoSocks);
    EXPECT_EQ(c.Socks()->Port, 1080);
    EXPECT_FALSE(c.Socks()->Authenticate);
    EXPECT_TRUE(c.SSLServerCert_SubjectName().isEmpty());
    TRudeIOSocks other;
    other.Version = ioSocks5;
    other.Address = QStringLiteral("proxy");
    other.Port = 1;
    other.UserID = "u";
    other.Password = "p";
    other.Authenticate = true;
    // Version and Authenticate differ from the defaults checked above, so finding the new values
    // afterwards shows that the call took them over.
    c.SetSocks(&other);
    EXPECT_EQ(c.Socks()->Version, ioSocks5);
    EXPECT_EQ(c.Socks()->Address, QStringLiteral("proxy"));
    EXPECT_EQ(c.Socks()->Password, QByteArray("p"));
    EXPECT_TRUE(c.Socks()->Authenticate);
}

// Who ends the connection decides who reports it; either way exactly one disconnect.
TEST(RudeIOClientSocket, OneDisconnectWhoeverCloses)
{
    for (const bool peerCloses : {true, false}) {
        SCOPED_TRACE(peerCloses ? "server closes" : "client disconnects");
        TEchoServer server;
        TRecorder r;
        {
            TRudeIOClientSocket c;
            r.Bind(c);
            c.SetPort(server.Port);
            c.SetCheckerPeriod(20);
            c.Connect();
            ASSERT_TRUE(c.Active());
            // Read at once and without waiting: OnConnect has to have run by the time Connect
            // returns.
            EXPECT_EQ(r.Connects, 1);
            ExpectEcho(c, r, QByteArray("ping"));
            // An empty payload must still arrive as a frame of its own. ExpectEcho notices it
            // because it counts frames and does not look for bytes.
            ExpectEcho(c, r, QByteArray());
            if (peerCloses) {
                server.CloseAll();
                ASSERT_TRUE(r.WaitFor([&] { return r.Disconnects > 0; }));
                EXPECT_FALSE(r.DisconnectFromComponent);
                EXPECT_FALSE(c.Active());
            } else {
                c.Disconnect();
                // Checked without a wait, so Disconnect must report before it returns. In the
                // other branch the report comes from the reader's side and has to be waited for.
                EXPECT_TRUE(r.DisconnectFromComponent);
                ASSERT_TRUE(r.WaitFor([&] { return server.PeerEnded.load() > 0; }));
            }
            // Gives a second, late disconnect report time to show up. The explicit Disconnect
            // after it, and then the destructor, must not add one either; the count is compared
            // once the component is gone.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            c.Disconnect();
        }
        EXPECT_EQ(r.Disconnects, 1);
        EXPECT_TRUE(r.Errors.empty());
        EXPECT_EQ(r.Destructing, 1);
    }
}

TEST(RudeIOClientSocket, FailedConnectsReportErrorsAndStayInactive)
{
    TRecorder r;
    TRudeIOClientSocket c;
    r.Bind(c);
    c.SetPort(FreeLoopbackPort());
    c.Connect();
    EXPECT_FALSE(c.Active());
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_EQ(r.Errors[0], WSAECONNREFUSED);
    EXPECT_EQ(r.Connects, 0);
    // A send without a connection fails quietly through the events.
    c.SendString("x");
    // The failed connect gave the first error and this send the second; nothing is thrown to the
    // caller.
    EXPECT_EQ(r.Errors.size(), 2u);
}

// The handshake with a server that never answers ends at its limit, which is the socket's own
// handshake limit, else its time-out, else the default; measured on the platform's clock.
TEST(RudeIOClientSocket, HandshakeWithAHungServerEndsAtItsLimit)
{
    THungServer server;
    ASSERT_TRUE(server.Ok());
    // Each row gives the two settings and the limit they lead to. In the second row 2000 is set
    // against a time-out of 60000, so the wait must last at least 2000 and less than 60000. The
    // last row has no rival limit, and its 0 switches the upper check off.
    const struct
    {
        const char *Name;
        std::uint32_t ConnectTimeout;
        std::uint32_t Timeout;
        std::uint64_t Limit;
        // The limit that would have applied without the one expected (0: none).
        std::uint64_t Other;
    } cases[] = {
        {"own limit", 3000, 0, 3000, RudeDefaultSSLConnectTimeoutMs},
        {"own limit before the time-out", 2000, 60000, 2000, 60000},
        {"the socket's time-out", 0, 5000, 5000, RudeDefaultSSLConnectTimeoutMs},
        {"neither: the default", 0, 0, RudeDefaultSSLConnectTimeoutMs, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Name);
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetPort(server.Port);
        c.SetUseSSL(true);
        c.SetTimeout(k.Timeout);
        c.SetSSLConnectTimeout(k.ConnectTimeout);
        TManualClock clock;
        TClockGuard guard(clock);
        const std::uint64_t start = clock.NowMs();
        {
            // Some 400 real milliseconds to the limit, so that the time the clock moves while the
            // connect prepares, and a late look at it, cannot pass for the other limit.
            TClockPusher pusher(clock, std::max<std::uint64_t>(1, k.Limit / 400));
            // Returns only when the pushed clock reaches the limit. For 3000 the step is 3000 /
            // 400 = 7 ms; the max above keeps it at 1 or more, since a limit under 400 would
            // divide to 0 and the clock would never move. The pusher ends with this block, before
            // the elapsed time is read.
            c.Connect();
        }
        const std::uint64_t waited = clock.NowMs() - start;
        EXPECT_FALSE(c.Active());
        EXPECT_EQ(r.Errors, std::vector<int>{WSAETIMEDOUT});
        EXPECT_EQ(r.Connects, 0);
        EXPECT_GE(waited, k.Limit);
        if (k.Other > 0) {
            EXPECT_LT(waited, k.Other);
        }
    }

    // What the socket raises names the step and the limit.
    TRudeSSLClientSocket s;
    s.SetSSLConnectTimeout(1500);
    s.SocketInit();
    s.SetRemoteAddr(QStringLiteral("127.0.0.1"));
    s.SetRemotePort(server.Port);
    // The TCP connection is made on the real clock, before the manual one is installed, so only
    // the handshake below runs against the 1500 ms.
    s.Connect();
    TManualClock clock;
    TClockGuard guard(clock);
    TClockPusher pusher(clock, 5);
    try {
        s.SSLDoConnect(s.SocketHandle());
        ADD_FAILURE() << "the handshake with a hung server succeeded";
    } catch (const ERudeIOSocketError &e) {
        EXPECT_EQ(e.ErrorCode(), WSAETIMEDOUT);
        EXPECT_TRUE(e.Method().startsWith(QStringLiteral("SSL Connect 5"))) << e.Method().toStdString();
        EXPECT_TRUE(e.Method().contains(QStringLiteral("within 1500 ms"))) << e.Method().toStdString();
    }
}

// A server that does not even answer the connect (its queue of waiting connections full, so the
// kernel drops the SYNs): the connect ends at the handshake's limit, with TLS and without, where
// it used to wait as long as the system retries (minutes).
TEST(RudeIOClientSocket, ConnectToADeafServerEndsAtItsLimit)
{
    TLoopbackListener server(true);
    ASSERT_NE(server.Port, 0);
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetPort(server.Port);
        c.SetUseSSL(tls);
        // The same setting bounds the plain connection in the first round, where no TLS handshake
        // follows.
        c.SetSSLConnectTimeout(3000);
        TManualClock clock;
        TClockGuard guard(clock);
        const std::uint64_t start = clock.NowMs();
        {
            TClockPusher pusher(clock, 3000 / 400);
            c.Connect();
        }
        const std::uint64_t waited = clock.NowMs() - start;
        EXPECT_FALSE(c.Active());
        EXPECT_EQ(r.Errors, std::vector<int>{WSAETIMEDOUT});
        EXPECT_EQ(r.Connects, 0);
        EXPECT_GE(waited, 3000u);
        EXPECT_LT(waited, RudeDefaultSSLConnectTimeoutMs);
    }

    // A bounded connect that succeeds leaves the socket blocking, as the frames expect.
    THungServer answering;
    ASSERT_TRUE(answering.Ok());
    TRudeClientSocket s;
    // The limit is set on the bare socket here, without the component, so that its descriptor can
    // be inspected after Connect.
    s.SetConnectTimeout(1000);
    s.SocketInit();
    s.SetRemoteAddr(QStringLiteral("127.0.0.1"));
    s.SetRemotePort(answering.Port);
    s.Connect();
    EXPECT_EQ(::fcntl(s.SocketHandle(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(RudeIOClientSocket, NoEventsWhenTheyAreOff)
{
    TEchoServer server;
    TRecorder r;
    {
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetInvokeEvents(false);
        c.SetKeepAlive(true);
        c.SetPort(server.Port);
        c.Connect();
        EXPECT_TRUE(c.Active());
        EXPECT_TRUE(c.KeepAlive());
        c.SendString("x");
        // With events off there is nothing to wait for, so fixed pauses give the echo, and later
        // the server's close, time to cause an event that should not come.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server.CloseAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // None of these counts can go below zero, so a sum of 0 means that each of them is 0,
    // including the one for destruction.
    EXPECT_EQ(r.Connects + r.Disconnects + r.Destructing, 0);
    EXPECT_TRUE(r.Frames.empty());
}

// A handler that throws must not leave an open connection that nobody reads.
TEST(RudeIOClientSocket, ThrowingHandlerEndsTheConnection)
{
    TEchoServer server;
    TRecorder r;
    TRudeIOClientSocket c;
    r.Bind(c);
    // Replaces the recorder's handler, so Frames stays empty here; the other events are still
    // recorded, and the waits below rely on them.
    c.OnReceiveString = [](const QByteArray &) { throw std::runtime_error("handler failed"); };
    c.SetPort(server.Port);
    c.Connect();
    c.SendString("boom");
    // The component must report the end and also close its side, which the server sees as
    // PeerEnded. The later Disconnect finds nothing open and must leave the count at 1.
    ASSERT_TRUE(r.WaitFor([&] { return r.Disconnects == 1; }));
    EXPECT_TRUE(r.WaitFor([&] { return server.PeerEnded.load() == 1; }));
    EXPECT_FALSE(c.Active());
    c.Disconnect();
    EXPECT_EQ(r.Disconnects, 1);
}

TEST(RudeIOClientSocket, TlsConnectionCarriesFrames)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    TEchoServer server(certs.ServerKey().toLocal8Bit(), certs.ServerCert().toLocal8Bit());
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "CA given" : "CA missing");
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetPort(server.Port);
        c.SetUseSSL(true);
        if (trusted)
            c.SetSSLCAFile(certs.CaCert().toLocal8Bit());
        c.Connect();
        EXPECT_EQ(c.Active(), trusted);
        if (!trusted) {
            ASSERT_EQ(r.Errors.size(), 1u);
            // A certificate that cannot be verified is reported with code 0, not with a socket
            // error. That the connection failed shows in the single entry and in Active, not in
            // the number.
            EXPECT_EQ(r.Errors[0], 0);
            continue;
        }
        EXPECT_EQ(c.SSLServerCert_SubjectName(), QByteArray("/CN=localhost"));
        EXPECT_EQ(c.SSLServerCert_IssuerName(), QByteArray("/CN=Zephro Test CA"));
        EXPECT_TRUE(c.Socket()->CurrentCipher().startsWith(QStringLiteral("SSL/TLS using ")));
        ExpectEcho(c, r, QByteArray("over TLS"));
        // More than one TLS record can hold: at 16384 bytes each, 70000 bytes need at least five,
        // so the reader has to put the frame together from several records.
        ExpectEcho(c, r, QByteArray(70000, 'z'));
        server.CloseAll();
        ASSERT_TRUE(r.WaitFor([&] { return r.Disconnects == 1; }));
    }
}

// Senders on several threads share one TLS connection with the reader: every frame comes back whole.
TEST(RudeIOClientSocket, ConcurrentSendersOverTls)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    TEchoServer server(certs.ServerKey().toLocal8Bit(), certs.ServerCert().toLocal8Bit());
    TRecorder r;
    TRudeIOClientSocket c;
    r.Bind(c);
    c.SetPort(server.Port);
    c.SetUseSSL(true);
    c.SetSSLCAFile(certs.CaCert().toLocal8Bit());
    c.SetCheckerPeriod(10);
    c.Connect();
    ASSERT_TRUE(c.Active());
    // 4 threads with 40 frames each make the 160 frames waited for below.
    constexpr int Threads = 4, Frames = 40;
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t)
        senders.emplace_back([&c, t] {
            // Every payload is unique: the letter names the thread, the length and the trailing
            // number name the frame. Sizes run from 1001 bytes (i = 0) to 39885 (i = 39: 1000 +
            // 38883 + 2 digits), so the larger ones span several TLS records and would be damaged
            // if two senders mixed their writes.
            for (int i = 0; i < Frames; ++i)
                c.SendString(QByteArray(1000 + 997 * i, char('a' + t)) + QByteArray::number(i));
        });
    for (auto &t : senders)
        t.join();
    ASSERT_TRUE(r.WaitFor([&] { return r.Frames.size() == size_t(Threads * Frames); })) << r.Frames.size();
    // A set, because the order between threads is not fixed. Together with the count of 160 it
    // also rules out duplicates: a frame that came twice would leave one of the 160 expected
    // payloads missing.
    std::set<QByteArray> expected, got(r.Frames.begin(), r.Frames.end());
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < Frames; ++i)
            expected.insert(QByteArray(1000 + 997 * i, char('a' + t)) + QByteArray::number(i));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(r.Errors.empty());
    c.Disconnect();
    EXPECT_EQ(r.Disconnects, 1);
}

// The SOCKS exchanges byte by byte against a scripted server.
TEST(RudeIOClientSocket, Socks5ExchangeWithScriptedServer)
{
    const QByteArray ok5 = Bytes({5, 0, 0, 1, 127, 0, 0, 1, 0, 80});
    struct TCase
    {
        const char *Name;
        bool Authenticate;
        QByteArray User, Password;
        std::vector<TScriptedProxy::TStep> Script;
        QByteArray ExpectSent;
        int ExpectError; // -1: connected
    };
    const QByteArray connectReq = Bytes({5, 1, 0, 1, 127, 0, 0, 1, 0x1F, 0x90});
    // The read counts follow from the messages. Offering one method takes 3 bytes, two take 4. The
    // login is version, length, name, length, password: 1 + 1 + 5 + 1 + 6 = 14 for alice and
    // secret, 13 for wrong. When the proxy refuses, its second byte becomes the error code: 1, 255
    // or 5. A name of 256 bytes does not fit the one-byte length field.
    const TCase cases[] = {
        {"no authentication", false, {}, {}, {{3, Bytes({5, 0})}, {10, ok5}}, Bytes({5, 1, 0}) + connectReq, -1},
        {"user and password", true, "alice", "secret",
         {{4, Bytes({5, 2})}, {14, Bytes({1, 0})}, {10, ok5}},
         Bytes({5, 2, 0, 2, 1, 5}) + "alice" + Bytes({6}) + "secret" + connectReq, -1},
        {"password refused", true, "alice", "wrong", {{4, Bytes({5, 2})}, {13, Bytes({1, 1})}},
         Bytes({5, 2, 0, 2, 1, 5}) + "alice" + Bytes({5}) + "wrong", 1},
        {"no acceptable method", false, {}, {}, {{3, Bytes({5, 255})}}, Bytes({5, 1, 0}), 255},
        {"connect refused by proxy", false, {}, {}, {{3, Bytes({5, 0})}, {10, Bytes({5, 5, 0, 1})}},
         Bytes({5, 1, 0}) + connectReq, 5},
        {"user name too long", true, QByteArray(256, 'u'), "p", {}, {}, WSAEINVAL},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.Name);
        TScriptedProxy proxy(k.Script);
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        // Nothing needs to listen on 8080: the scripted proxy never connects onwards and plays the
        // echo server itself.
        c.SetPort(8080);
        c.Socks()->Version = ioSocks5;
        c.Socks()->Address = QStringLiteral("127.0.0.1");
        c.Socks()->Port = proxy.Port;
        c.Socks()->Authenticate = k.Authenticate;
        c.Socks()->UserID = k.User;
        c.Socks()->Password = k.Password;
        c.Connect();
        if (k.ExpectError < 0) {
            ASSERT_TRUE(c.Active());
            ExpectEcho(c, r, QByteArray("through the proxy"));
        } else {
            EXPECT_FALSE(c.Active());
            ASSERT_EQ(r.Errors.size(), 1u);
            EXPECT_EQ(r.Errors[0], k.ExpectError);
        }
        c.Disconnect();
        // After Disconnect, so that a proxy still waiting for bytes sees the close, and before
        // Received is read.
        proxy.Finish();
        EXPECT_TRUE(proxy.Received.startsWith(k.ExpectSent)) << proxy.Received.toHex().toStdString();
    }
}

// The CONNECT request as sent, and which answers open the tunnel.
TEST(RudeIOClientSocket, HttpTunnelAnswers)
{
    const QByteArray request = "CONNECT 127.0.0.1:8080 HTTP/1.0\r\nProxy-Connection: Keep-Alive\r\n"
                               "Pragma: no-cache\r\n\r\n";
    // A status in the 200 range opens the tunnel, as 200 and 204 show; 407 is passed on as the
    // error code itself. Answers that cannot be read give socket codes: no status line, a header
    // line of some 2000 characters, or a close before the blank line that ends the headers.
    const struct {
        const char *Name;
        QByteArray Answer;
        bool Close;
        int ExpectError; // -1: connected
    } cases[] = {
        {"200", "HTTP/1.0 200 Connection established\r\nProxy-agent: test\r\n\r\n", false, -1},
        {"bare line feeds", "HTTP/1.1 204 OK\n\n", false, -1},
        {"407", "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", false, 407},
        {"no status line", "hello\r\n\r\n", false, WSAEPROTONOSUPPORT},
        {"over-long line", "HTTP/1.0 200 OK\r\nX: " + QByteArray(2000, 'a') + "\r\n\r\n", false, WSAEMSGSIZE},
        {"closed in the answer", "HTTP/1.0 200 OK\r\nX: y", true, WSAECONNRESET},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Name);
        TScriptedProxy proxy({{int(request.size()), k.Answer}}, k.Close);
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetPort(8080);
        c.Socks()->Version = ioHTTPTunnel;
        c.Socks()->Address = QStringLiteral("127.0.0.1");
        c.Socks()->Port = proxy.Port;
        c.Connect();
        if (k.ExpectError < 0) {
            ASSERT_TRUE(c.Active());
            // Also shows that the client consumed the answer up to its blank line and no further:
            // header bytes left over would be taken for the start of the first frame.
            ExpectEcho(c, r, "tunnel");
            c.Disconnect();
            proxy.Finish();
            EXPECT_EQ(proxy.Received, request);
        } else {
            EXPECT_FALSE(c.Active());
            ASSERT_EQ(r.Errors.size(), 1u);
            EXPECT_EQ(r.Errors[0], k.ExpectError);
        }
        c.Disconnect();
    }
}

// SOCKS 4A sends a name that does not resolve here; SOCKS 4 refuses it.
TEST(RudeIOClientSocket, Socks4ANameThatDoesNotResolveLocally)
{
    const QString name = QStringLiteral("no-such-host.invalid");
    for (const TRudeIOSocksVersion v : {ioSocks4A, ioSocks4}) {
        const QByteArray expect = Bytes({4, 1, 0x1F, 0x90, 0, 0, 0, 1}) + "me" + Bytes({0}) + name.toLatin1() + Bytes({0});
        TScriptedProxy proxy({{int(expect.size()), Bytes({0, 90, 0, 0, 0, 0, 0, 0})}});
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetAddress(name);
        c.SetPort(8080);
        c.Socks()->Version = v;
        c.Socks()->Address = QStringLiteral("127.0.0.1");
        c.Socks()->Port = proxy.Port;
        c.Socks()->UserID = "me";
        c.Connect();
        if (v == ioSocks4A) {
            ASSERT_TRUE(c.Active());
            ExpectEcho(c, r, "4a");
            c.Disconnect();
            proxy.Finish();
            EXPECT_EQ(proxy.Received, expect);
        } else {
            EXPECT_FALSE(c.Active());
            ASSERT_EQ(r.Errors.size(), 1u);
            // SOCKS 4 has room only for a four-byte address, so the name must be resolved on this
            // side, and the .invalid domain is reserved never to resolve.
            EXPECT_EQ(r.Errors[0], WSAHOST_NOT_FOUND);
        }
        c.Disconnect();
    }
}

// dante as a real SOCKS server, run from its own configuration in a temporary folder.
TEST(RudeIOClientSocket, ThroughDante)
{
    const QString danted = FindProgram(QStringLiteral("danted"));
    if (danted.isEmpty())
        GTEST_SKIP() << "danted is not installed (Debian package dante-server)";
    // Declared before the child process, so the process object is destroyed first and the folder
    // with its configuration, log and pid file goes after it.
    QTemporaryDir dir;
    TChildProcess proxy;
    ASSERT_TRUE(proxy.StartOnFreePort(
        danted,
        [&](std::uint16_t port) {
            // Written in the callback because the port is known only there. The rules admit
            // loopback clients to loopback targets, for the connect command only.
            const QByteArray conf = "logoutput: " + dir.filePath(QStringLiteral("danted.log")).toLocal8Bit() +
                                    "\ninternal: 127.0.0.1 port = " + QByteArray::number(port) +
                                    "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                                    "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                    "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }\n";
            EXPECT_TRUE(WriteFile(dir.filePath(QStringLiteral("danted.conf")), conf));
            return QStringList{QStringLiteral("-f"), dir.filePath(QStringLiteral("danted.conf")),
                               QStringLiteral("-p"), dir.filePath(QStringLiteral("danted.pid")),
                               QStringLiteral("-N"), QStringLiteral("1")};
        },
        [](TChildProcess &p) { return WaitListening(p.Port, &p.P); }))
        << proxy.Output.toStdString();
    const std::uint16_t port = proxy.Port;
    TEchoServer server;
    for (const TRudeIOSocksVersion v : {ioSocks4, ioSocks4A, ioSocks5}) {
        SCOPED_TRACE(int(v));
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetPort(server.Port);
        c.Socks()->Version = v;
        c.Socks()->Address = QStringLiteral("127.0.0.1");
        c.Socks()->Port = port;
        c.Connect();
        ASSERT_TRUE(c.Active()) << (r.Errors.empty() ? 0 : r.Errors[0]);
        ExpectEcho(c, r, QByteArray("via dante"));
        c.Disconnect();
    }
}

// tinyproxy as a real HTTP CONNECT proxy; one that allows only port 443 answers 403.
TEST(RudeIOClientSocket, ThroughTinyproxy)
{
    if (FindProgram(QStringLiteral("tinyproxy")).isEmpty())
        GTEST_SKIP() << "tinyproxy is not installed (Debian package tinyproxy)";
    TEchoServer server;
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "403");
        // 0 is passed for the round that must get through to the echo server's port; with 443 that
        // port is refused.
        TTinyproxy proxy(allowed ? 0 : 443);
        ASSERT_TRUE(proxy.Ok()) << proxy.Why().toStdString();
        const std::uint16_t port = proxy.Port();
        TRecorder r;
        TRudeIOClientSocket c;
        r.Bind(c);
        c.SetPort(server.Port);
        c.Socks()->Version = ioHTTPTunnel;
        c.Socks()->Address = QStringLiteral("127.0.0.1");
        c.Socks()->Port = port;
        c.Connect();
        if (allowed) {
            ASSERT_TRUE(c.Active()) << (r.Errors.empty() ? 0 : r.Errors[0]);
            ExpectEcho(c, r, QByteArray("via tinyproxy"));
        } else {
            EXPECT_FALSE(c.Active());
            ASSERT_EQ(r.Errors.size(), 1u);
            // The proxy's HTTP status arrives unchanged as the error code, as 407 does with the
            // scripted proxy.
            EXPECT_EQ(r.Errors[0], 403);
        }
        c.Disconnect();
    }
}
