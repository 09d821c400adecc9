// The run-time OpenSSL binding and the TLS layer of the sockets, against openssl s_server and the
// layer's own server side.
#include "package/messaging/RudeIOSSL.h"
#include "package/messaging/RudeIOSSLSocket.h"

#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "TlsTestPeers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <linux/sockios.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <string_view>
#include <thread>
#include <cstring>
#include <vector>

namespace {

TTestCertificates &Certs()
{
    static TTestCertificates certs;
    return certs;
}

#define REQUIRE_CERTS()                                                                            \
    if (!Certs().Ok())                                                                             \
    FAIL() << Certs().Error().toStdString()

QByteArray L(const QString &S)
{
    return S.toLocal8Bit();
}

// Whether a socket still holds written bytes back (a frame's records are held until it ends).
bool Corked(TSocket S)
{
    int v = 0;
    socklen_t n = sizeof v;
    return ::getsockopt(S, IPPROTO_TCP, TCP_CORK, &v, &n) == 0 && v != 0;
}

// A TLS connection on loopback: Connect makes the client's connection and the server's end of it
// with the test certificate and Key; Handshake runs both sides of the handshake.
struct TTlsPair
{
    TRudeServerSocket Listener;
    TRudeSSLClientSocket Client;
    TSocket Handle{};
    std::unique_ptr<TRudeSSLSocket> Server;

    bool Connect(const QString &Key)
    {
        Listener.SetAddr(QStringLiteral("127.0.0.1"));
        Listener.Bind();
        Listener.Listen();
        Client.SocketInit();
        Client.SetRemoteAddr(QStringLiteral("127.0.0.1"));
        Client.SetRemotePort(Listener.GetPort());
        Client.Connect();
        if (!Listener.WaitConnection(zptest::WaitCeilingMs))
            return false;
        Handle = Listener.Accept();
        Server = std::make_unique<TRudeSSLSocket>(Handle, Listener.AcceptedAddress(), true);
        Server->SetSSLPrivateKeyFile(L(Key));
        Server->SetSSLCertificateFile(L(Certs().ServerCert()));
        return true;
    }
    bool Handshake()
    {
        {
            std::jthread acceptor([this] {
                try {
                    Server->SSLDoAccept(Handle);
                } catch (const ERudeIOSocketError &e) {
                    ADD_FAILURE() << e.Message.toStdString();
                }
            });
            Client.SetSSLCAFile(L(Certs().CaCert()));
            Client.SetSSLExpectedHost(QStringLiteral("127.0.0.1"));
            Client.SSLDoConnect(Client.SocketHandle());
        }
        return Server->SSLEnabled();
    }
};

} // namespace

TEST(RudeIOSSL, ErrorCodesHaveTheLibraryNames)
{
    const struct {
        int Code;
        const char *Text;
    } cases[] = {{0, "SSL_ERROR_NONE"},       {1, "SSL_ERROR_SSL"},          {2, "SSL_ERROR_WANT_READ"},
                 {3, "SSL_ERROR_WANT_WRITE"}, {4, "SSL_ERROR_WANT_X509_LOOKUP"}, {5, "SSL_ERROR_SYSCALL"},
                 {6, "SSL_ERROR_ZERO_RETURN"}, {7, "SSL_ERROR_WANT_CONNECT"}, {8, "SSL_ERROR_WANT_ACCEPT"},
                 {9, "9"},                    {-1, "-1"}};
    for (const auto &c : cases)
        EXPECT_EQ(SslErrorToString(c.Code), QString::fromLatin1(c.Text)) << c.Code;
}

// A library that is missing, or one that lacks a function, leaves the binding unready; the next
// call tries again.
TEST(RudeIOSSL, MissingLibraryRefusesTlsAndALaterCallLoadsAgain)
{
    const struct {
        const char *Name;
        QString Ssl, Crypto;
    } cases[] = {
        {"SSL library missing", QStringLiteral("libssl-not-here.so.3"), QStringLiteral("libcrypto.so.3")},
        {"crypto functions missing", QStringLiteral("libssl.so.3"), QStringLiteral("libz.so.1")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Name);
        SslSetLibraryNames(k.Ssl, k.Crypto);
        EXPECT_FALSE(IsSSLInterfaceReady());
        EXPECT_FALSE(IsSSLInterfaceReady());
        EXPECT_TRUE(SSL_LibA_Version.isEmpty());
        EXPECT_EQ(SslCtxNew, nullptr);
        QByteArray subject, issuer;
        int days = 0;
        EXPECT_EQ(X509Verify(QStringLiteral("/nonexistent.pem"), subject, issuer, days), -1);
        TRudeSSLClientSocket s;
        try {
            s.SetSSLEnabled(true);
            ADD_FAILURE() << "TLS turned on without the library";
        } catch (const ERudeIOSocketError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("Socket Error: 0 on Chybí knihovny pro SSL!"));
            EXPECT_EQ(e.ErrorCode(), 0);
        }
        EXPECT_FALSE(s.SSLEnabled());
    }
    SslSetLibraryNames(QStringLiteral("libssl.so.3"), QStringLiteral("libcrypto.so.3"));
    ASSERT_TRUE(IsSSLInterfaceReady());
    EXPECT_TRUE(SSL_LibB_Version.startsWith(QStringLiteral("OpenSSL 3")));
    EXPECT_NE(SslCtxNew, nullptr);
}

TEST(RudeIOSSL, ErrorQueueIsEmptiedAndJoined)
{
    ASSERT_TRUE(IsSSLInterfaceReady());
    EXPECT_EQ(SslERRQueueStrPas(), QString());
    SSL_CTX *ctx = SslCtxNew(SslMethodV23());
    ASSERT_NE(ctx, nullptr);
    EXPECT_NE(SslCtxUseCertificateFile(ctx, "/nonexistent/a.pem", SSL_FILETYPE_PEM), 1);
    const QString queue = SslERRQueueStrPas();
    EXPECT_FALSE(queue.isEmpty());
    EXPECT_FALSE(queue.startsWith(QLatin1Char(';')));
    EXPECT_EQ(SslERRQueueStrPas(), QString());
    SslCtxFree(ctx);
}

TEST(RudeIOSSL, X509VerifyTellsValidityAndDaysLeft)
{
    REQUIRE_CERTS();
    TTestCertificates &c = Certs();
    ASSERT_TRUE(c.MakeCert(QStringLiteral("future.pem"), OpensslDate(5), OpensslDate(40)));
    ASSERT_TRUE(c.MakeCert(QStringLiteral("long.pem"), OpensslDate(-1), QStringLiteral("20550101000000Z")));
    ASSERT_TRUE(c.MakeCert(QStringLiteral("future2060.pem"), QStringLiteral("20600101000000Z"),
                           QStringLiteral("20610101000000Z")));
    ASSERT_TRUE(c.MakeCert(QStringLiteral("gone.pem"), QStringLiteral("19900101000000Z"),
                           QStringLiteral("19910101000000Z")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int to2055 = int(now.secsTo(QDateTime(QDate(2055, 1, 1), QTime(0, 0), Qt::UTC)) / 86400);
    const struct {
        QString File;
        int Result;
        int MinDays, MaxDays;
    } cases[] = {
        {c.ServerCert(), 0, 19, 20},
        {c.Path(QStringLiteral("future.pem")), 1, 39, 40},
        {c.ExpiredCert(), 2, 3, 3},
        {c.Path(QStringLiteral("long.pem")), 0, to2055 - 1, to2055},
        {c.Path(QStringLiteral("future2060.pem")), 1, 0, 1 << 30},
        {c.Path(QStringLiteral("gone.pem")), 2, 0, 1 << 30},
    };
    for (const auto &k : cases) {
        QByteArray subject, issuer;
        int days = -7;
        EXPECT_EQ(X509Verify(k.File, subject, issuer, days), k.Result) << k.File.toStdString();
        EXPECT_GE(days, k.MinDays) << k.File.toStdString();
        EXPECT_LE(days, k.MaxDays) << k.File.toStdString();
        EXPECT_EQ(subject, QByteArray("/CN=localhost"));
        EXPECT_EQ(issuer, QByteArray("/CN=Zephro Test CA"));
    }
    QByteArray subject, issuer;
    int days = 0;
    EXPECT_EQ(X509Verify(c.Path(QStringLiteral("missing.pem")), subject, issuer, days), -1);
    EXPECT_EQ(X509Verify(c.Path(QStringLiteral("ca.cnf")), subject, issuer, days), -1);
}

namespace {

struct TTlsCase
{
    const char *Name;
    QString Cert;
    QString CAFile;
    QString Host;
    QStringList ServerArgs;
    QString Trusted;
    bool Ok;
};

} // namespace

// A fresh client socket against openssl s_server with the given certificate and options.
TEST(RudeIOSSL, ClientVerifiesTheServerAgainstOpensslServer)
{
    REQUIRE_CERTS();
    TTestCertificates &c = Certs();
    const TTlsCase cases[] = {
        {"trusted by address", c.ServerCert(), c.CaCert(), QStringLiteral("127.0.0.1"), {}, {}, true},
        {"trusted by name", c.ServerCert(), c.CaCert(), QStringLiteral("localhost"), {}, {}, true},
        {"unknown CA", c.SelfSignedCert(), c.CaCert(), QStringLiteral("127.0.0.1"), {}, {}, false},
        {"no CA file", c.ServerCert(), {}, QStringLiteral("127.0.0.1"), {}, {}, false},
        {"expired", c.ExpiredCert(), c.CaCert(), QStringLiteral("127.0.0.1"), {}, {}, false},
        {"wrong host", c.OtherHostCert(), c.CaCert(), QStringLiteral("localhost"), {}, {}, false},
        {"TLS 1.1 only", c.ServerCert(), c.CaCert(), QStringLiteral("127.0.0.1"),
         {QStringLiteral("-tls1_1"), QStringLiteral("-cipher"), QStringLiteral("DEFAULT@SECLEVEL=0")}, {}, false},
        {"TLS 1.2 only", c.ServerCert(), c.CaCert(), QStringLiteral("127.0.0.1"), {QStringLiteral("-tls1_2")}, {},
         true},
        {"explicitly trusted self-signed", c.SelfSignedCert(), {}, QStringLiteral("127.0.0.1"), {},
         c.SelfSignedCert(), true},
        {"explicit trust of another certificate", c.SelfSignedCert(), c.CaCert(), QStringLiteral("127.0.0.1"), {},
         c.ServerCert(), false},
    };
    for (const TTlsCase &k : cases) {
        SCOPED_TRACE(k.Name);
        TChildProcess server;
        ASSERT_TRUE(server.StartOnFreePort(
            QStringLiteral("openssl"),
            [&](std::uint16_t port) {
                return QStringList{QStringLiteral("s_server"), QStringLiteral("-accept"),
                                   QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"), k.Cert,
                                   QStringLiteral("-key"), c.ServerKey()} +
                       k.ServerArgs;
            },
            [](TChildProcess &p) { return p.WaitFor("ACCEPT"); }))
            << server.Output.toStdString();
        const std::uint16_t port = server.Port;
        TRudeSSLClientSocket s;
        s.SocketInit();
        s.SetRemoteAddr(QStringLiteral("127.0.0.1"));
        s.SetRemotePort(port);
        s.Connect();
        s.SetSSLCAFile(L(k.CAFile));
        s.SetSSLTrustedCertificateFile(L(k.Trusted));
        s.SetSSLExpectedHost(k.Host);
        bool ok = true;
        try {
            s.SSLDoConnect(s.SocketHandle());
        } catch (const ERudeIOSocketError &e) {
            ok = false;
            EXPECT_EQ(e.Message, QStringLiteral("Socket Error: 0 on SSL Connect 1"));
        }
        EXPECT_EQ(ok, k.Ok);
        if (ok) {
            EXPECT_TRUE(s.CurrentCipher().startsWith(QStringLiteral("SSL/TLS using "))) << s.CurrentCipher().toStdString();
            EXPECT_EQ(s.SSLPeerCertSubjectName(), QByteArray("/CN=localhost"));
            EXPECT_TRUE(s.SSLCertError().isEmpty());
            EXPECT_TRUE(s.ToString().contains(QStringLiteral("SSL=-1")));
            s.SocketDone(false);
        } else if (k.Trusted.isEmpty() && k.ServerArgs.isEmpty()) {
            EXPECT_FALSE(s.SSLCertError().isEmpty());
        }
    }
}

// Without a CA file of its own a client trusts the system's authorities (SSL_CERT_FILE here, the
// test CA or a file that is not there), read again when the libraries are loaded again, and the
// same for every connection after the first.
TEST(RudeIOSSL, ClientWithoutCaFileTrustsTheSystemsAuthorities)
{
    REQUIRE_CERTS();
    TTestCertificates &c = Certs();
    TChildProcess server;
    ASSERT_TRUE(server.StartOnFreePort(
        QStringLiteral("openssl"),
        [&](std::uint16_t port) {
            return QStringList{QStringLiteral("s_server"), QStringLiteral("-accept"),
                               QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"), c.ServerCert(),
                               QStringLiteral("-key"), c.ServerKey()};
        },
        [](TChildProcess &p) { return p.WaitFor("ACCEPT"); }))
        << server.Output.toStdString();
    struct TEnvironment
    {
        const bool Had = qEnvironmentVariableIsSet("SSL_CERT_FILE");
        const QByteArray Old = qgetenv("SSL_CERT_FILE");
        ~TEnvironment()
        {
            if (Had)
                qputenv("SSL_CERT_FILE", Old);
            else
                qunsetenv("SSL_CERT_FILE");
            SslUnloadLibraries();
        }
    } restore;
    const struct {
        const char *Name;
        QString Bundle;
        bool Ok;
    } cases[] = {
        {"the test CA as the system's", c.CaCert(), true},
        {"no bundle", QStringLiteral("/nonexistent/ca-bundle.pem"), false},
        {"the test CA again", c.CaCert(), true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Name);
        qputenv("SSL_CERT_FILE", L(k.Bundle));
        SslUnloadLibraries();
        for (int connection = 0; connection < 2; ++connection) {
            SCOPED_TRACE(connection);
            TRudeSSLClientSocket s;
            s.SocketInit();
            s.SetRemoteAddr(QStringLiteral("127.0.0.1"));
            s.SetRemotePort(server.Port);
            s.Connect();
            s.SetSSLExpectedHost(QStringLiteral("localhost"));
            bool ok = true;
            try {
                s.SSLDoConnect(s.SocketHandle());
            } catch (const ERudeIOSocketError &) {
                ok = false;
            }
            EXPECT_EQ(ok, k.Ok) << s.SSLCertError().toStdString();
            if (ok)
                s.SocketDone(false);
            else
                EXPECT_EQ(s.SSLCertFailure(), scfUntrusted) << s.SSLCertError().toStdString();
        }
    }
}

// The layer's own server side: frames both ways, a key file that needs the pass phrase.
TEST(RudeIOSSL, FramesCrossBothWaysOverTls)
{
    REQUIRE_CERTS();
    TTestCertificates &c = Certs();
    const struct {
        const char *Name;
        QString Key;
        QByteArray PassPhrase;
        bool Ok;
    } cases[] = {
        {"plain key", c.ServerKey(), RudeDefaultSSLKeyPassPhrase, true},
        {"encrypted key, default pass phrase", c.ServerKeyEncrypted(), RudeDefaultSSLKeyPassPhrase, true},
        {"encrypted key, wrong pass phrase", c.ServerKeyEncrypted(), "1234", false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Name);
        TTlsPair pair;
        ASSERT_TRUE(pair.Connect(k.Key));
        TRudeSSLClientSocket &client = pair.Client;
        TRudeSSLSocket &server = *pair.Server;
        server.SetPacketLimit(1 << 20);
        server.SetSSLKeyPassPhrase(k.PassPhrase);
        if (!k.Ok) {
            try {
                server.SetSSLEnabled(true);
                ADD_FAILURE() << "key read with a wrong pass phrase";
            } catch (const ERudeIOSocketError &e) {
                EXPECT_TRUE(e.Method().startsWith(QStringLiteral("Set SLL enabled 3 "))) << e.Message.toStdString();
            }
            EXPECT_FALSE(server.SSLEnabled());
            continue;
        }
        ASSERT_TRUE(pair.Handshake());
        const QByteArray big(100000, 'x');
        for (const QByteArray &payload : {QByteArray(), QByteArray("hello"), big}) {
            client.WriteString(payload);
            EXPECT_FALSE(Corked(client.SocketHandle()));
            ASSERT_TRUE(server.WaitEvent(zptest::WaitCeilingMs));
            ASSERT_TRUE(server.CheckData());
            EXPECT_EQ(server.ReadString(), payload);
            server.WriteString(payload + "!");
            EXPECT_FALSE(Corked(server.SocketHandle()));
            ASSERT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
            EXPECT_EQ(client.ReadString(), payload + "!");
        }
        // A frame from pieces: whole records straight from a large piece, the rest gathered.
        const QByteArray many(40000, 'm');
        const std::vector<std::vector<std::string_view>> framed = {
            {},
            {std::string_view("a"), std::string_view(), std::string_view("bc")},
            {std::string_view(big.constData(), size_t(big.size()))},
            {std::string_view("12345"), std::string_view(big.constData(), size_t(big.size())), std::string_view("z"),
             std::string_view(many.constData(), size_t(many.size())), std::string_view(big.constData(), 16384)},
        };
        for (const auto &pieces : framed) {
            QByteArray expected;
            for (const std::string_view &p : pieces)
                expected.append(p.data(), qsizetype(p.size()));
            server.WriteFrame(pieces);
            EXPECT_FALSE(Corked(server.SocketHandle()));
            ASSERT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
            EXPECT_TRUE(client.ReadString() == expected);
        }
        // The last piece finished while the others go out: its writer is called once, before the
        // piece is read (at once for a frame of no pieces).
        char tail[4] = {'-', '-', '-', '-'};
        for (const bool none : {false, true}) {
            int calls = 0;
            std::vector<std::string_view> pieces;
            if (!none)
                pieces = {std::string_view(big.constData(), size_t(big.size())), std::string_view("12345"),
                          std::string_view(tail, 4)};
            server.WriteFrame(pieces, [&] {
                ++calls;
                std::memcpy(tail, "done", 4);
            });
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(Corked(server.SocketHandle()));
            ASSERT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
            EXPECT_TRUE(client.ReadString() == (none ? QByteArray() : big + "12345done"));
            std::memcpy(tail, "----", 4);
        }
        // Frames that came together: the client's TLS layer reads records ahead, so after the
        // first frame the socket may be empty while the next frames wait in that layer; the wait
        // for data must see them there.
        const QByteArray second(20000, 's');
        server.WriteString("first");
        server.WriteString(second);
        server.WriteString("third");
        // Everything taken by the client's side (nothing unsent or unacknowledged at the server)
        // before the client reads its first frame.
        ASSERT_TRUE(zptest::WaitUntil([&] {
            int unsent = -1;
            return ::ioctl(server.SocketHandle(), SIOCOUTQ, &unsent) == 0 && unsent == 0;
        }));
        ASSERT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
        EXPECT_EQ(client.ReadString(), QByteArray("first"));
        int inSocket = -1;
        ASSERT_EQ(ioctl(client.SocketHandle(), FIONREAD, &inSocket), 0);
        EXPECT_EQ(inSocket, 0) << "the later frames were read ahead";
        ASSERT_TRUE(client.WaitEvent(0));
        ASSERT_TRUE(client.CheckData());
        EXPECT_TRUE(client.ReadString() == second);
        ASSERT_TRUE(client.WaitEvent(0));
        EXPECT_EQ(client.ReadString(), QByteArray("third"));
        EXPECT_FALSE(client.WaitEvent(50));
        // The same the other way: a server reads requests that came together (a close sent with
        // the next open) in one read of the socket; a large one among them is read whole too.
        client.WriteStringWithNext("close");
        client.WriteString("open");
        const auto allTaken = [&] {
            return zptest::WaitUntil([&] {
                int unsent = -1;
                return ::ioctl(client.SocketHandle(), SIOCOUTQ, &unsent) == 0 && unsent == 0;
            });
        };
        ASSERT_TRUE(allTaken());
        ASSERT_TRUE(server.WaitEvent(zptest::WaitCeilingMs));
        EXPECT_EQ(server.ReadString(), QByteArray("close"));
        ASSERT_EQ(ioctl(server.SocketHandle(), FIONREAD, &inSocket), 0);
        EXPECT_EQ(inSocket, 0) << "the open was read ahead";
        ASSERT_TRUE(server.WaitEvent(0));
        ASSERT_TRUE(server.CheckData());
        EXPECT_EQ(server.ReadString(), QByteArray("open"));
        EXPECT_FALSE(server.WaitEvent(50));
        client.WriteStringWithNext("close");
        client.WriteStringWithNext(second);
        client.WriteString("open");
        ASSERT_TRUE(allTaken());
        for (const QByteArray &expected : {QByteArray("close"), second, QByteArray("open")}) {
            ASSERT_TRUE(server.WaitEvent(zptest::WaitCeilingMs));
            EXPECT_TRUE(server.ReadString() == expected);
        }
        EXPECT_FALSE(server.WaitEvent(50));
        // A closing peer: readable, no data.
        server.SocketDone(false);
        ASSERT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
        EXPECT_FALSE(client.CheckData());
    }
}

// Writing to a peer that has gone raises on the writer's thread and leaves the program running,
// both where SIGPIPE is held back call by call and on a thread that holds it back for good (the
// readers' and the server's workers); call by call leaves no signal pending behind.
// A frame written to leave with the next one is held in the connection until a frame follows
// (then both leave, in order) or the kernel sends it alone; over plain TCP and over TLS.
TEST(RudeIOSSL, AFrameWithTheNextLeavesWithItOrAlone)
{
    REQUIRE_CERTS();
    for (const bool Tls : {false, true}) {
        SCOPED_TRACE(Tls ? "TLS" : "plain");
        TTlsPair pair;
        ASSERT_TRUE(pair.Connect(Certs().ServerKey()));
        if (Tls) {
            ASSERT_TRUE(pair.Handshake());
        }
        TRudeSSLClientSocket &client = pair.Client;
        TRudeSSLSocket &server = *pair.Server;
        server.SetPacketLimit(1 << 20);
        const QByteArray big(40000, 'b');
        client.WriteStringWithNext("close 1");
        EXPECT_TRUE(Corked(client.SocketHandle()));
        client.WriteStringWithNext(big);
        EXPECT_TRUE(Corked(client.SocketHandle()));
        client.WriteString("open");
        EXPECT_FALSE(Corked(client.SocketHandle()));
        for (const QByteArray &expected : {QByteArray("close 1"), big, QByteArray("open")}) {
            ASSERT_TRUE(server.WaitEvent(zptest::WaitCeilingMs));
            EXPECT_TRUE(server.ReadString() == expected);
        }
        // Nothing after it: the kernel sends what it holds by itself.
        client.WriteStringWithNext("close 2");
        ASSERT_TRUE(server.WaitEvent(zptest::WaitCeilingMs));
        EXPECT_EQ(server.ReadString(), "close 2");
        // A frame of several pieces lets go of what was held too.
        client.WriteStringWithNext("close 3");
        client.WriteFrame({std::string_view("pie"), std::string_view("ces")});
        EXPECT_FALSE(Corked(client.SocketHandle()));
        for (const char *expected : {"close 3", "pieces"}) {
            ASSERT_TRUE(server.WaitEvent(zptest::WaitCeilingMs));
            EXPECT_EQ(server.ReadString(), expected);
        }
    }
}

TEST(RudeIOSSL, WritingToAGonePeerRaisesWithoutSigPipe)
{
    REQUIRE_CERTS();
    TTestCertificates &c = Certs();
    for (const bool heldForGood : {false, true}) {
        SCOPED_TRACE(heldForGood ? "held for good" : "held call by call");
        TTlsPair pair;
        ASSERT_TRUE(pair.Connect(c.ServerKey()));
        ASSERT_TRUE(pair.Handshake());
        TRudeSSLClientSocket &client = pair.Client;
        TRudeSSLSocket &server = *pair.Server;
        server.SocketDone(true); // gone without a word
        bool raised = false, pendingAfter = false;
        std::jthread writer([&] {
            if (heldForGood)
                RudeHoldSigPipeOnThisThread();
            const QByteArray big(100000, 'x');
            for (int i = 0; i < 1000 && !raised; ++i) {
                try {
                    client.WriteString(big);
                } catch (const ERudeIOSocketError &) {
                    raised = true;
                }
            }
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            pendingAfter = sigismember(&pending, SIGPIPE) == 1;
        });
        writer.join();
        EXPECT_TRUE(raised);
        EXPECT_FALSE(Corked(client.SocketHandle())); // a frame that failed holds nothing back
        if (!heldForGood) {
            EXPECT_FALSE(pendingAfter);
        }
    }
}

// A server's large frame goes to the socket in long writes of many records: through a small
// socket buffer (every long write cut short and retried) the client reads exactly the frame, and
// the frames after it go as before; a client that goes mid-frame makes the write raise, with no
// SIGPIPE left behind.
TEST(RudeIOSSL, LargeServerFramesGoOutWholeOrRaise)
{
    REQUIRE_CERTS();
    TTestCertificates &c = Certs();
    QByteArray big(12 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7 + i / 4093) & 0xff);
    for (const bool peerGoes : {false, true}) {
        SCOPED_TRACE(peerGoes ? "client gone" : "client reading");
        TTlsPair pair;
        ASSERT_TRUE(pair.Connect(c.ServerKey()));
        ASSERT_TRUE(pair.Handshake());
        TRudeSSLClientSocket &client = pair.Client;
        TRudeSSLSocket &server = *pair.Server;
        const int small = 32 << 10;
        ASSERT_EQ(::setsockopt(server.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
        ASSERT_EQ(::setsockopt(client.SocketHandle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
        const std::vector<std::string_view> pieces = {std::string_view("head:"),
                                                      std::string_view(big.constData(), size_t(big.size()) - 3),
                                                      std::string_view(big.constData() + big.size() - 3, 3)};
        if (peerGoes)
            client.SocketDone(true);
        bool raised = false, pendingAfter = false;
        {
            std::jthread writer([&] {
                try {
                    server.WriteFrame(pieces);
                } catch (const ERudeIOSocketError &) {
                    raised = true;
                }
                sigset_t pending;
                sigemptyset(&pending);
                sigpending(&pending);
                pendingAfter = sigismember(&pending, SIGPIPE) == 1;
            });
            if (!peerGoes) {
                // Read on this thread while the frame is written: the writer waits for room.
                EXPECT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
                const QByteArray got = client.ReadString();
                EXPECT_TRUE(got == "head:" + big) << got.size();
            }
        }
        EXPECT_EQ(raised, peerGoes);
        EXPECT_FALSE(pendingAfter);
        EXPECT_FALSE(Corked(server.SocketHandle()));
        if (peerGoes)
            continue;
        // The socket writes directly again: small and large frames after the large one.
        for (const QByteArray &after : {QByteArray("after"), big.left(3 << 20)}) {
            std::jthread writer([&] { server.WriteString(after); });
            EXPECT_TRUE(client.WaitEvent(zptest::WaitCeilingMs));
            EXPECT_TRUE(client.ReadString() == after);
        }
    }
}

// A server without key or certificate never runs a handshake.
TEST(RudeIOSSL, ServerHandshakeNeedsKeyAndCertificate)
{
    TRudeSSLSocket s(-1, sockaddr_in{}, true);
    try {
        s.SSLDoAccept(-1);
        ADD_FAILURE() << "accepted without key and certificate";
    } catch (const ERudeIOSocketError &e) {
        EXPECT_EQ(e.Method(), QStringLiteral("SSL Server require Key and Certificate File"));
    }
}
