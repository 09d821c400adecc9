// The TLS both ends of the message protocol speak, tried with openssl's own client and server:
// TLS 1.3, and on TLS 1.2 only forward-secret AES-GCM or ChaCha20 suites; suites without forward
// secrecy and CBC suites with SHA-1 find no partner.
#include "fixtures/EventPump.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <atomic>

namespace {

// Each row is used in both directions: Args go to the end of s_client's command line in the first
// test and of s_server's in the second, so only options that both commands take belong here.
// Agreed is the outcome expected either way.
struct TSuite
{
    const char *Name;
    QStringList Args; // what openssl is told to offer or accept
    bool Agreed;
};

// -cipher governs TLS 1.2 and older only, so -tls1_2 has to stand beside it; without the pin both
// ends could settle on a TLS 1.3 suite and a row that expects refusal would see an agreement.
const TSuite cSuites[] = {
    {"TLS 1.3", {QStringLiteral("-tls1_3")}, true},
    {"ECDHE RSA AES-128-GCM", {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256")}, true},
    {"ECDHE RSA AES-256-GCM", {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("ECDHE-RSA-AES256-GCM-SHA384")}, true},
    {"ECDHE RSA ChaCha20", {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("ECDHE-RSA-CHACHA20-POLY1305")}, true},
    {"RSA key exchange, AES-256-GCM", {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("AES256-GCM-SHA384")}, false},
    {"RSA key exchange, AES-128-CBC-SHA", {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("AES128-SHA")}, false},
    {"ECDHE with CBC and SHA-1", {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("ECDHE-RSA-AES128-SHA")}, false},
    {"ECDHE with CBC and SHA-256", {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"), QStringLiteral("ECDHE-RSA-AES128-SHA256")}, false},
};

TEST(ServerTls, TheServerAgreesOnlyOnTheIntermediateProfile)
{
    // One server answers all rows in turn, so a refused handshake must also leave it able to serve
    // the next row.
    TZephroServerFixture Server;
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    for (const TSuite &S : cSuites) {
        SCOPED_TRACE(S.Name);
        QProcess Client;
        Client.setProcessChannelMode(QProcess::MergedChannels);
        Client.start(QStringLiteral("openssl"),
                     QStringList{QStringLiteral("s_client"), QStringLiteral("-connect"),
                                 QStringLiteral("127.0.0.1:%1").arg(Server.Port()), QStringLiteral("-CAfile"),
                                 Server.CaCert(), QStringLiteral("-verify_return_error")} +
                         S.Args);
        ASSERT_TRUE(Client.waitForStarted(zptest::WaitCeilingMs));
        // End of input makes s_client quit after the handshake instead of waiting for something to
        // send; otherwise the wait below would run to its ceiling.
        Client.closeWriteChannel();
        ASSERT_TRUE(Client.waitForFinished(zptest::WaitCeilingMs));
        const QString Out = QString::fromLocal8Bit(Client.readAll());
        // Without a handshake s_client prints "Cipher is (NONE)"; the parenthesis is outside the
        // character class, so nothing matches and Agreed is false. The comparisons below cover the
        // same answer written without parentheses.
        static const QRegularExpression Cipher(QStringLiteral("Cipher is ([A-Z0-9_-]+)"));
        const QRegularExpressionMatch M = Cipher.match(Out);
        const bool Agreed = M.hasMatch() && M.captured(1) != QLatin1String("NONE") && M.captured(1) != QLatin1String("0000");
        EXPECT_EQ(Agreed, S.Agreed) << Out.toStdString();
    }
}

// The client wire's side: openssl's server, told to accept one suite, and the wire connecting to
// it; whether they agreed shows in the server's report.
TEST(ServerTls, TheClientWireOffersOnlyTheIntermediateProfile)
{
    TTestCertificates Certs;
    ASSERT_TRUE(Certs.Ok()) << Certs.Error().toStdString();
    for (const TSuite &S : cSuites) {
        SCOPED_TRACE(S.Name);
        QProcess Peer;
        Peer.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets the system pick a free port, which is read back from the output. The peer
        // takes a single connection (-naccept 1), hence a new one for each row.
        Peer.start(QStringLiteral("openssl"),
                   QStringList{QStringLiteral("s_server"), QStringLiteral("-accept"), QStringLiteral("127.0.0.1:0"),
                               QStringLiteral("-cert"), Certs.ServerCert(), QStringLiteral("-key"), Certs.ServerKey(),
                               QStringLiteral("-naccept"), QStringLiteral("1")} +
                       S.Args);
        ASSERT_TRUE(Peer.waitForStarted(zptest::WaitCeilingMs));
        QByteArray Out;
        static const QRegularExpression Accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
        QRegularExpressionMatch Port;
        ASSERT_TRUE(zptest::WaitUntil([&] {
            Peer.waitForReadyRead(50);
            // readAll hands over each byte once, so Out keeps everything the peer has said for the
            // later searches and for the failure messages.
            Out += Peer.readAll();
            Port = Accept.match(QString::fromLocal8Bit(Out));
            return Port.hasMatch();
        })) << Out.toStdString();

        TRudeIONativeClientWire Wire;
        Wire.SetAddress(QStringLiteral("127.0.0.1"));
        Wire.SetPort(std::uint16_t(Port.captured(1).toUInt()));
        Wire.SetUseSSL(true);
        Wire.ClientSocket()->SetSSLCAFile(Certs.CaCert().toLocal8Bit());
        Wire.SetUserName(ToAnsi(QStringLiteral("novak")));
        Wire.SetPassword(ToAnsi(QStringLiteral("heslo")));
        std::atomic<bool> Ended{false};
        Wire.OnError = [&](TObject *, const QString &, std::int32_t &Code) {
            Code = 0;
            Ended = true;
        };
        Wire.OnDisconnect = [&](TObject *) { Ended = true; };
        // An exception does not fail the row, since some rows expect a refusal; the verdict comes
        // from the peer's output alone.
        try {
            Wire.SetActive(true);
        } catch (const Exception &) {
            Ended = true;
        }
        // The peer reports the suite once the handshake is done, or its failure.
        const bool Reported = zptest::WaitUntil([&] {
            DispatchPostedMessages();
            Peer.waitForReadyRead(10);
            Out += Peer.readAll();
            // s_server writes "CIPHER is" in capitals, unlike s_client, and contains() is
            // case-sensitive. Looking for errors too ends the wait early in the rows where no
            // suite is agreed.
            return Out.contains("CIPHER is") || Out.contains("ERROR") || Out.contains("error");
        });
        // Checked on its own because a peer that said nothing would otherwise pass as a refusal in
        // the rows with Agreed false.
        EXPECT_TRUE(Reported) << Out.toStdString();
        EXPECT_EQ(Out.contains("CIPHER is"), S.Agreed) << Out.toStdString();
        // Closed while Ended still exists: the handlers hold a reference to it, and being declared
        // after Wire it is destroyed first.
        Wire.SetActive(false);
        Peer.kill();
        Peer.waitForFinished(zptest::WaitCeilingMs);
    }
}

} // namespace
