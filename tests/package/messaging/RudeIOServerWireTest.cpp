// The server wire against real loopback clients: the browser redirect, frame limits before
// login, short and malformed payloads, envelope failures in the log, disconnect notices and the
// certificate check.
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOSSLSocket.h"
#include "package/messaging/RudeIOServerWire.h"
#include "package/messaging/RudeIOZLib.h"

#include "ServerTestClient.h"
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

struct TWireFixture : ::testing::Test
{
    TTestWire Wire;
    std::mutex M;
    QStringList Log;
    std::atomic<int> Disconnects{0};

    void SetUp() override
    {
        Wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        Wire.RudeSocketServer()->SetListenerPeriod(50);
        Wire.RudeSocketServer()->SetMinThreads(2);
        Wire.SetPort(0);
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
        EXPECT_EQ(c.ReadAll(3000, closed), QByteArray("HTTP/1.1 302 Found\r\nLocation: https://is.example.cz/\r\n\r\n"));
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
        EXPECT_EQ(!client.ReadAll(c.Closed ? 3000 : 400, closed).isEmpty(), c.Answered);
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
    client.ReadAll(3000, closed);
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
    wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
    wire.RudeSocketServer()->SetListenerPeriod(50);
    wire.RudeSocketServer()->SetMinThreads(2);
    wire.SetPort(0);
    wire.UseSSL = true;
    wire.SSLPrivateKeyFile = certs.ServerKey().toLocal8Bit();
    wire.SSLCertificateFile = certs.ServerCert().toLocal8Bit();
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
