// The server wire against real loopback clients: the browser redirect, frame limits before
// login, short and malformed payloads, envelope failures in the log, disconnect notices and the
// certificate check.
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOSSLSocket.h"
#include "package/messaging/RudeIOServerWire.h"
#include "package/messaging/RudeIOZLib.h"

#include "ServerTestClient.h"
#include "TlsTestPeers.h"
#include "fixtures/TestCertificates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace servertest;

// A wire that records the messages that reach it.
class TTestWire : public TRudeIOSocketServerMessageWire
{
public:
    std::atomic<int> Messages{0};
    std::atomic<bool> Answer{true};

protected:
    bool ProcessClientMessage(TUserRecord *, TRudeMessageReader *) override
    {
        ++Messages;
        return Answer;
    }
};

// A handshake limit no loaded machine reaches, for clients that are meant to get in.
constexpr std::int32_t GenerousHandshakeS = zptest::WaitCeilingMs / 1000;

// Loopback, a free port, a quick listener; with certificates, TLS with the test server's and a
// handshake limit of HandshakeS seconds (0: the wire's default).
void SetUpLoopback(TTestWire &W, int MinThreads, const TTestCertificates *Tls = nullptr,
                   std::int32_t HandshakeS = GenerousHandshakeS)
{
    W.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
    W.RudeSocketServer()->SetListenerPeriod(50);
    W.RudeSocketServer()->SetMinThreads(MinThreads);
    W.SetPort(0);
    if (Tls) {
        W.UseSSL = true;
        W.SSLPrivateKeyFile = Tls->ServerKey().toLocal8Bit();
        W.SSLCertificateFile = Tls->ServerCert().toLocal8Bit();
        if (HandshakeS > 0)
            W.SSLAcceptTimeout = HandshakeS;
    }
}

struct TWireFixture : ::testing::Test
{
    TTestWire Wire;
    std::mutex M;
    QStringList Log;
    std::atomic<int> Disconnects{0};

    void SetUp() override
    {
        SetUpLoopback(Wire, 2);
        Wire.WebRedirectLocation = "https://is.example.cz/";
        Wire.OnLogEvent = [this](TObject *, TUserRecord *, const QString &Msg) {
            std::lock_guard g(M);
            Log << Msg;
        };
        Wire.OnClientDisconnect = [this](TObject *, TUserRecord *U) {
            if (U)
                ++Disconnects;
        };
    }
    void Start()
    {
        Wire.SetActive(true);
        ASSERT_TRUE(Wire.GetActive());
    }
    void TearDown() override { Wire.SetActive(false); }
    QStringList LogLines()
    {
        std::lock_guard g(M);
        return Log;
    }
};

} // namespace

TEST_F(TWireFixture, BrowserGetsRedirectAndIsClosed)
{
    Start();
    for (const char *req : {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", "POST /x HTTP/1.1\r\n\r\n", "HEAD / HTTP/1.0\r\n\r\n"}) {
        SCOPED_TRACE(req);
        TRawClient c(Wire.Port());
        c.Send(req);
        bool closed = false;
        EXPECT_EQ(c.ReadAll(zptest::WaitCeilingMs, closed), QByteArray("HTTP/1.1 302 Found\r\nLocation: https://is.example.cz/\r\n\r\n"));
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 0; }));
    EXPECT_EQ(Disconnects, 0); // closed by the server, not by the client
}

TEST_F(TWireFixture, FramesAndPayloadsBeforeLogin)
{
    Wire.AllowLoginWithoutHandler = true;
    Start();
    const QByteArray msg = ServerMessageToString(7, 1, {});
    ASSERT_GE(msg.size(), RudeServerMessageHeaderSize);
    TAMPInfo info;
    info.Include(itAuthenticationInfo);
    const QByteArray login = ClientMessageToString(ATCodedMessage, 1, 0, {-1, QByteArray()}, info, "novak", "heslo");

    struct TCase
    {
        const char *Name;
        QByteArray Payload;
        bool Closed;
        int Messages; // reaching the message handler
        bool Answered;
    };
    const std::vector<TCase> cases = {
        {"2049 bytes before login", QByteArray(2049, '\0'), true, 0, false},
        {"20 bytes of message", ZeroPrefixed(QByteArray(20, 'x')), false, 0, false},
        {"no zero prefix", QByteArray("\x01\0\0\0", 4) + msg, true, 0, false},
        {"whole message before login", ZeroPrefixed(msg), false, 0, false},
        {"login", ZeroPrefixed(login), false, 1, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Wire.Messages = 0;
        TRawClient client(Wire.Port());
        ASSERT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 1; }));
        client.SendFrame(c.Payload);
        bool closed = false;
        const QByteArray reply = c.Closed ? client.ReadAll(zptest::WaitCeilingMs, closed) : client.ReadReply(c.Answered ? 1 : 0, closed);
        EXPECT_EQ(!reply.isEmpty(), c.Answered);
        EXPECT_EQ(closed, c.Closed);
        EXPECT_EQ(Wire.Messages, c.Messages);
        client.Close();
        ASSERT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 0; }));
    }
    // A handler that reports failure has the connection closed.
    Wire.Answer = false;
    TRawClient client(Wire.Port());
    client.SendFrame(ZeroPrefixed(login));
    bool closed = false;
    client.ReadAll(zptest::WaitCeilingMs, closed);
    EXPECT_TRUE(closed);
}

TEST_F(TWireFixture, CorruptCompressedPayloadIsLoggedOnlyWithLogOn)
{
    Wire.Compression = acRudeZLib;
    Start();
    for (bool log : {false, true}) {
        SCOPED_TRACE(log);
        Wire.Log = log;
        {
            std::lock_guard g(M);
            Log.clear();
        }
        TRawClient c(Wire.Port());
        c.SendFrame(ZeroPrefixed(QByteArray(40, 'z')));
        bool closed = false;
        c.ReadAll(400, closed);
        EXPECT_FALSE(closed);
        if (log) {
            EXPECT_TRUE(WaitUntil([&] { return !LogLines().isEmpty(); }));
        }
        const QStringList lines = LogLines();
        if (log) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[ServerMsg]ZlibDecompressString(40:7A7A"))) << lines[0].toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST_F(TWireFixture, ClientCloseReportsItsRecord)
{
    std::atomic<int> connects{0};
    Wire.OnClientConnect = [&](TObject *, TUserRecord *U) {
        if (U)
            ++connects;
    };
    Start();
    {
        TRawClient c(Wire.Port());
        ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
    }
    EXPECT_TRUE(WaitUntil([&] { return Disconnects == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return Wire.UserList()->Count() == 0; }));
}

TEST(ServerWire, CertificateState)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    TRudeIOSocketServerMessageWire wire;
    EXPECT_EQ(wire.SSLErrorString(), QString());
    EXPECT_FALSE(wire.IsLastGetSSLErrorFatal());
    struct TCase
    {
        QString File;
        QString Text;
        bool Fatal;
    };
    const std::vector<TCase> cases = {
        {certs.ExpiredCert(), QStringLiteral("Platnost SSL certifikátu vypršela"), true},
        {certs.ServerCert(), QStringLiteral("Platnost SSL certifikátu vyprší za 19 dnů"), false},
        {certs.Path(QStringLiteral("missing.pem")), QStringLiteral("Platnost SSL certifikátu se nepodařilo ověřit"), true},
    };
    for (const TCase &c : cases) {
        wire.SSLCertificateFile = c.File.toLocal8Bit();
        const QString text = wire.SSLErrorString();
        if (c.Fatal)
            EXPECT_EQ(text, c.Text);
        else
            EXPECT_TRUE(text == c.Text || text == QStringLiteral("Platnost SSL certifikátu vyprší za 20 dnů"))
                << text.toStdString();
        EXPECT_EQ(wire.IsLastGetSSLErrorFatal(), c.Fatal);
    }
}

// The TLS handshake runs on the connection's worker: a client that connects and stays silent
// does not hold up the next one.
TEST(ServerWire, TlsConnectionsAreServedByTheirWorkers)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    TTestWire wire;
    SetUpLoopback(wire, 2, &certs);
    wire.SetActive(true);

    TRawClient silent(wire.Port()); // never starts its handshake
    ASSERT_TRUE(silent.Connected);

    const auto connectTls = [&] {
        auto client = std::make_unique<TRudeSSLClientSocket>();
        client->SocketInit();
        client->SetRemoteAddr(QStringLiteral("127.0.0.1"));
        client->SetRemotePort(wire.Port());
        client->Connect();
        client->SetSSLCAFile(certs.CaCert().toLocal8Bit());
        client->SetSSLExpectedHost(QStringLiteral("127.0.0.1"));
        client->SSLDoConnect(client->SocketHandle());
        return client;
    };
    wire.AllowLoginWithoutHandler = true;
    TAMPInfo info;
    info.Include(itAuthenticationInfo);
    auto client = connectTls();
    client->WriteString(ZeroPrefixed(ClientMessageToString(ATCodedMessage, 1, 0, {-1, QByteArray()}, info, "a", "b")));
    EXPECT_TRUE(WaitUntil([&] { return wire.Messages == 1; }));
    // The frame limit before login over TLS is the same reader path; the plain case is above.
    silent.Close();
    wire.SetActive(false);
}

// The user list follows the connections, over TLS as over plain TCP: a client that closes (with
// or without a TLS close notice) leaves it, and later connections join it.
TEST(ServerWire, UserListFollowsClientsThatComeAndGo)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    struct TCase
    {
        const char *Name;
        bool Tls;
        bool Abrupt; // closed without a close notice
    };
    const TCase cases[] = {
        {"plain", false, false},
        {"plain, reset", false, true},
        {"TLS", true, false},
        {"TLS, no close notice", true, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TTestWire wire;
        SetUpLoopback(wire, 2, c.Tls ? &certs : nullptr);
        std::atomic<int> disconnects{0};
        wire.OnClientDisconnect = [&](TObject *, TUserRecord *U) {
            if (U)
                ++disconnects;
        };
        wire.SetActive(true);
        ASSERT_TRUE(wire.GetActive());

        const auto connect = [&] {
            auto client = std::make_unique<TRudeSSLClientSocket>();
            client->SocketInit();
            client->SetRemoteAddr(QStringLiteral("127.0.0.1"));
            client->SetRemotePort(wire.Port());
            client->Connect();
            if (c.Tls) {
                client->SetSSLCAFile(certs.CaCert().toLocal8Bit());
                client->SetSSLExpectedHost(QStringLiteral("127.0.0.1"));
                client->SSLDoConnect(client->SocketHandle());
            }
            return client;
        };
        const auto count = [&] { return wire.UserList()->Count(); };
        auto a = connect();
        auto b = connect();
        ASSERT_TRUE(WaitUntil([&] { return count() == 2; })) << count();
        a->SocketDone(c.Abrupt);
        EXPECT_TRUE(WaitUntil([&] { return count() == 1; })) << count();
        EXPECT_TRUE(WaitUntil([&] { return disconnects == 1; })) << disconnects;
        auto third = connect();
        EXPECT_TRUE(WaitUntil([&] { return count() == 2; })) << count();
        // A frame still reaches the server on the remaining connections.
        TAMPInfo info;
        info.Include(itAuthenticationInfo);
        wire.AllowLoginWithoutHandler = true;
        for (auto *s : {b.get(), third.get()})
            s->WriteString(ZeroPrefixed(ClientMessageToString(ATCodedMessage, 1, 0, {-1, QByteArray()}, info, "a", "b")));
        EXPECT_TRUE(WaitUntil([&] { return wire.Messages == 2; })) << wire.Messages;
        b.reset();
        third.reset();
        EXPECT_TRUE(WaitUntil([&] { return count() == 0; })) << count();
        EXPECT_TRUE(WaitUntil([&] { return disconnects == 3; })) << disconnects;
        wire.SetActive(false);
    }
}

// A connection whose TLS handshake fails never becomes a user: no record, no connect or
// disconnect notice, and the worker is free again. The failure is told with the peer and the
// library's reason, to the wire's log and its handshake event, which fires even with the log off.
TEST(ServerWire, FailedHandshakeNeverBecomesAUser)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    TTestWire wire;
    SetUpLoopback(wire, 2, &certs);
    std::atomic<int> connects{0}, disconnects{0}, changes{0}, errors{0};
    wire.OnClientConnect = [&](TObject *, TUserRecord *) { ++connects; };
    wire.OnClientDisconnect = [&](TObject *, TUserRecord *) { ++disconnects; };
    wire.OnUserListChange = [&](TObject *, TUserRecord *, TUserRecordState) { ++changes; };
    wire.OnClientError = [&](TObject *, TRudeSocket *, QString &, int &) { ++errors; };
    std::mutex seenLock;
    QStringList peers, reasons, log;
    wire.OnSSLAcceptFailed = [&](TObject *, const QString &Peer, const QString &Reason) {
        std::lock_guard g(seenLock);
        peers << Peer;
        reasons << Reason;
    };
    wire.OnLogEvent = [&](TObject *, TUserRecord *, const QString &Msg) {
        std::lock_guard g(seenLock);
        log << Msg;
    };
    wire.SetActive(true);
    ASSERT_TRUE(wire.GetActive());

    std::uint16_t clientPort = 0;
    struct TCase
    {
        const char *Name;
        std::function<void()> Run;
        const char *Reason; // in the library's words
        bool Logged;        // with the wire's log on
    };
    const TCase cases[] = {
        {"plain frame on the TLS port",
         [&] {
             TRawClient c(wire.Port());
             clientPort = c.LocalPort();
             c.SendFrame(QByteArray(30, '\0'));
             bool closed = false;
             c.ReadAll(zptest::WaitCeilingMs, closed);
             EXPECT_TRUE(closed);
         },
         "wrong version number", false},
        {"client that does not trust the certificate",
         [&] {
             TRudeSSLClientSocket client;
             client.SocketInit();
             client.SetRemoteAddr(QStringLiteral("127.0.0.1"));
             client.SetRemotePort(wire.Port());
             client.Connect();
             sockaddr_in a{};
             socklen_t len = sizeof a;
             ASSERT_EQ(::getsockname(client.SocketHandle(), reinterpret_cast<sockaddr *>(&a), &len), 0);
             clientPort = ntohs(a.sin_port);
             client.SetSSLExpectedHost(QStringLiteral("127.0.0.1"));
             EXPECT_THROW(client.SSLDoConnect(client.SocketHandle()), ERudeIOSocketError);
         },
         "unknown ca", true},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        wire.Log = c.Logged;
        c.Run();
        ++n;
        EXPECT_TRUE(WaitUntil([&] { return errors == n; })) << errors;
        {
            std::lock_guard g(seenLock);
            ASSERT_EQ(peers.size(), n);
            EXPECT_EQ(peers.last(), QStringLiteral("127.0.0.1:%1").arg(clientPort));
            EXPECT_TRUE(reasons.last().contains(QLatin1String(c.Reason))) << reasons.last().toStdString();
            const QString note = QStringLiteral("SSL Accept failed: ") + reasons.last() +
                                 QStringLiteral(" -> 127.0.0.1:%1").arg(clientPort);
            EXPECT_EQ(log.contains(note), c.Logged) << log.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(WaitUntil([&] { return wire.RudeSocketServer()->Pool()->BusyCount() == 0; }));
        EXPECT_EQ(connects, 0);
        EXPECT_EQ(disconnects, 0);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(wire.UserList()->Count(), 0);
    }
    wire.SetActive(false);
}

// A client that stops within a frame, or within its TLS handshake, does not keep its worker:
// the read gives up after the socket's time-out (the handshake after the wire's default 5 s), the
// connection is dropped and the only worker serves the next client. Times are taken from before
// the client sends (or connects), so the server's clock cannot start before the test's; the
// ceilings are far above the limits, yet below the 30 s default socket time-out that would
// drop the client had the limit been ignored.
TEST(ServerWire, StalledClientsAreDroppedAfterTheTimeout)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    const QString python = FindProgram(QStringLiteral("python3"));
    // A real TLS peer that sends the length of a 100-byte frame and 10 bytes of it, then waits
    // for the server to end the connection ("closed"), or says it is still waiting ("stuck")
    // long after any ceiling below.
    const QString halfFrameOverTls = QStringLiteral(
        "import socket,ssl,sys\n"
        "ctx=ssl.create_default_context(cafile=sys.argv[2])\n"
        "s=ctx.wrap_socket(socket.create_connection(('127.0.0.1',int(sys.argv[1]))),server_hostname='127.0.0.1')\n"
        "s.settimeout(90)\n"
        "s.sendall(b'\\x64\\x00\\x00\\x00'+b'\\x00'*10)\n"
        "print('sent',flush=True)\n"
        "try:\n"
        "    while s.recv(100): pass\n"
        "except socket.timeout:\n"
        "    print('stuck',flush=True)\n"
        "    sys.exit(1)\n"
        "except (ssl.SSLError, OSError): pass\n"
        "print('closed',flush=True)\n");
    struct TCase
    {
        const char *Name;
        bool Tls;
        QByteArray Raw;    // sent by a bare TCP client
        bool Python;       // sent by the TLS peer above instead
        bool Handshake;    // the handshake's own limit, the wire's default, drops it
        int MinMs, MaxMs;  // when the server drops it
    };
    const TCase cases[] = {
        {"two bytes of a length", false, QByteArray("\x64\x00", 2), false, false, 400, 20000},
        {"half a frame", false, QByteArray("\x64\x00\x00\x00", 4) + QByteArray(10, '\0'), false, false, 400, 20000},
        {"half a frame over TLS", true, {}, true, false, 400, 20000},
        {"handshake begun and left", true, QByteArray("\x16\x03\x01", 3), false, true, 4500, 25000},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Python && python.isEmpty()) {
            ADD_FAILURE() << "python3 is needed";
            continue;
        }
        TTestWire wire;
        SetUpLoopback(wire, 1, c.Tls ? &certs : nullptr, c.Handshake ? 0 : GenerousHandshakeS);
        wire.RudeSocketServer()->SetMaxThreads(1);
        wire.RudeSocketServer()->SetRefusing(false);
        wire.RudeSocketServer()->SetSocketTimeout(500);
        std::mutex reasonLock;
        QStringList reasons;
        wire.OnSSLAcceptFailed = [&](TObject *, const QString &, const QString &Reason) {
            std::lock_guard g(reasonLock);
            reasons << Reason;
        };
        wire.SetActive(true);
        ASSERT_TRUE(wire.GetActive());
        const auto busy = [&] { return wire.RudeSocketServer()->Pool()->BusyCount(); };

        std::chrono::steady_clock::time_point sent;
        std::chrono::milliseconds took{0};
        if (c.Python) {
            TChildProcess peer;
            // The server reads only after the peer has sent: from here on, the peer's start
            // and handshake included, the server's time-out cannot have begun.
            sent = std::chrono::steady_clock::now();
            ASSERT_TRUE(peer.Start(python, {QStringLiteral("-c"), halfFrameOverTls, QString::number(wire.Port()),
                                            certs.CaCert()}));
            ASSERT_TRUE(peer.WaitFor("sent")) << peer.Output.toStdString();
            ASSERT_TRUE(peer.WaitFor("closed", 120000)) << peer.Output.toStdString();
            took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        } else {
            // The handshake's clock starts when the server takes the connection.
            if (c.Handshake)
                sent = std::chrono::steady_clock::now();
            TRawClient stalled(wire.Port());
            ASSERT_TRUE(WaitUntil([&] { return busy() == 1; }));
            if (!c.Handshake)
                sent = std::chrono::steady_clock::now();
            ASSERT_TRUE(stalled.Send(c.Raw));
            bool closed = false;
            stalled.ReadAll(c.MaxMs + 2000, closed);
            took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
            EXPECT_TRUE(closed);
        }
        EXPECT_GE(took.count(), c.MinMs);
        EXPECT_LE(took.count(), c.MaxMs);
        EXPECT_TRUE(WaitUntil([&] { return wire.UserList()->Count() == 0 && busy() == 0; }));
        {
            std::lock_guard g(reasonLock);
            EXPECT_EQ(reasons, c.Handshake ? QStringList{QStringLiteral("no handshake within 5 s")} : QStringList{});
        }

        // The one worker is free for the next client.
        wire.SSLAcceptTimeout = GenerousHandshakeS;
        auto next = std::make_unique<TRudeSSLClientSocket>();
        next->SocketInit();
        next->SetRemoteAddr(QStringLiteral("127.0.0.1"));
        next->SetRemotePort(wire.Port());
        next->Connect();
        if (c.Tls) {
            next->SetSSLCAFile(certs.CaCert().toLocal8Bit());
            next->SetSSLExpectedHost(QStringLiteral("127.0.0.1"));
            next->SSLDoConnect(next->SocketHandle());
        }
        EXPECT_TRUE(WaitUntil([&] { return wire.UserList()->Count() == 1; }));
        next.reset();
        wire.SetActive(false);
    }
}

// A connection the server closes over TLS ends with the TLS close notice, so the client sees
// a clean end rather than a cut connection.
TEST(ServerWire, ServerClosesTlsConnectionsWithACloseNotice)
{
    TTestCertificates certs;
    ASSERT_TRUE(certs.Ok()) << certs.Error().toStdString();
    TTestWire wire;
    SetUpLoopback(wire, 1, &certs);
    wire.SetActive(true);
    ASSERT_TRUE(wire.GetActive());
    TRudeSSLClientSocket client;
    client.SocketInit();
    client.SetRemoteAddr(QStringLiteral("127.0.0.1"));
    client.SetRemotePort(wire.Port());
    client.Connect();
    client.SetSSLCAFile(certs.CaCert().toLocal8Bit());
    client.SetSSLExpectedHost(QStringLiteral("127.0.0.1"));
    client.SSLDoConnect(client.SocketHandle());
    ASSERT_TRUE(WaitUntil([&] { return wire.UserList()->Count() == 1; }));
    // A payload without the four zero bytes in front: the server closes the connection.
    client.WriteString(QByteArray(8, '\x01'));
    ASSERT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
    try {
        client.ReadString();
        ADD_FAILURE() << "a frame after the server's close";
    } catch (const ERudeIOSocketError &E) {
        // The end of the TLS stream, not a TLS read failure.
        EXPECT_EQ(E.Method().toStdString(), "Recv: connection closed within a frame length");
    }
    EXPECT_TRUE(WaitUntil([&] { return wire.UserList()->Count() == 0; }));
    wire.SetActive(false);
}
