// zephro-server's web page (serve --web-listen): the demo's welcome page over HTTPS with the
// server's own certificate, as a browser asks for it, and what the endpoint does with everything
// else: other paths and methods, plain HTTP on its TLS port, a request too large, a bad address.
#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <map>

namespace {

struct TAnswer
{
    bool Encrypted = false;
    QByteArray Raw;
    int Status = 0;
    std::map<QByteArray, QByteArray> Headers; // names in lower case
    QByteArray Body;
};

// Reads one answer from Socket: the status line and headers, then Content-Length bytes of body
// (none for HEAD); what came when the server closed the connection or the wait ran out otherwise.
void ReadAnswer(QTcpSocket &Socket, bool Head, TAnswer &A)
{
    const QDeadlineTimer Deadline(zptest::WaitCeilingMs);
    qsizetype HeaderEnd = -1;
    qint64 Length = -1;
    while (!Deadline.hasExpired()) {
        if (HeaderEnd < 0 && (HeaderEnd = A.Raw.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> Lines = A.Raw.left(HeaderEnd).split('\n');
            const QList<QByteArray> StatusLine = Lines.value(0).trimmed().split(' ');
            A.Status = StatusLine.value(1).toInt();
            for (qsizetype I = 1; I < Lines.size(); ++I) {
                const qsizetype Colon = Lines[I].indexOf(':');
                if (Colon > 0)
                    A.Headers[Lines[I].left(Colon).trimmed().toLower()] = Lines[I].mid(Colon + 1).trimmed();
            }
            Length = Head ? 0 : A.Headers[QByteArrayLiteral("content-length")].toLongLong();
        }
        if (HeaderEnd >= 0 && A.Raw.size() >= HeaderEnd + 4 + Length) {
            A.Body = A.Raw.mid(HeaderEnd + 4, Length);
            return;
        }
        if (Socket.state() != QAbstractSocket::ConnectedState && Socket.bytesAvailable() == 0)
            return;
        Socket.waitForReadyRead(100);
        A.Raw += Socket.readAll();
    }
}

// One request over TLS to the web page's port, the server verified against Ca for 127.0.0.1.
TAnswer AskTls(quint16 Port, const QString &Ca, const QByteArray &Request, bool Head = false)
{
    TAnswer A;
    QSslSocket Socket;
    QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
    Tls.setCaCertificates(QSslCertificate::fromPath(Ca));
    Tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    Socket.setSslConfiguration(Tls);
    Socket.setPeerVerifyName(QStringLiteral("127.0.0.1"));
    Socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), Port);
    A.Encrypted = Socket.waitForEncrypted(zptest::WaitCeilingMs);
    if (!A.Encrypted)
        return A;
    Socket.write(Request);
    ReadAnswer(Socket, Head, A);
    return A;
}

QByteArray Ask(const char *Method, const char *Path)
{
    return QByteArray(Method) + ' ' + Path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";
}

TZephroServerFixture::TOptions WebOptions()
{
    TZephroServerFixture::TOptions O;
    O.WebHome = true;
    O.Login.clear();
    O.FileStore = false;
    return O;
}

} // namespace

TEST(ServerWebHome, TheWelcomePageAndNothingElse)
{
    TZephroServerFixture Server(WebOptions());
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    ASSERT_NE(Server.WebPort(), 0);
    ASSERT_NE(Server.WebPort(), Server.Port());
    const QString Ca = Server.CaCert();

    const QByteArray Title = QStringLiteral("<title>Vítejte na ukázkovém serveru Zephro</title>").toUtf8();
    const TAnswer Page = AskTls(Server.WebPort(), Ca, Ask("GET", "/"));
    ASSERT_TRUE(Page.Encrypted) << Server.Log().toStdString();
    EXPECT_EQ(Page.Status, 200) << Page.Raw.left(400).toStdString();
    EXPECT_EQ(Page.Headers.at("content-type"), QByteArrayLiteral("text/html; charset=utf-8"));
    EXPECT_TRUE(Page.Body.contains(Title)) << Page.Body.left(400).toStdString();
    // The demo menu's modules, no script, nothing from elsewhere, and a policy that allows nothing
    // but the page's own style.
    for (const char *Module : {"Úvod", "Seznam osob", "Nová osoba", "Prohlížeč", "Rozvrh", "Studijní plán"})
        EXPECT_TRUE(Page.Body.contains(QByteArray("<b>") + Module + "</b>")) << Module;
    EXPECT_FALSE(Page.Body.contains("<script"));
    EXPECT_FALSE(Page.Body.contains("http:"));
    EXPECT_FALSE(Page.Body.contains("https:"));
    EXPECT_FALSE(QString::fromUtf8(Page.Body).contains(QChar::ReplacementCharacter));
    const QByteArray Policy =
        Page.Headers.count("content-security-policy") ? Page.Headers.at("content-security-policy") : "";
    EXPECT_TRUE(Policy.startsWith("default-src 'none'; style-src 'sha256-")) << Policy.toStdString();
    EXPECT_EQ(Page.Headers.at("x-content-type-options"), QByteArrayLiteral("nosniff"));

    const struct
    {
        const char *Name;
        QByteArray Request;
        bool Head;
        int Status;
        const char *ContentType;
        const char *Body;
    } Cases[] = {
        {"HEAD /", Ask("HEAD", "/"), true, 200, "text/html; charset=utf-8", ""},
        {"GET / with a query", Ask("GET", "/?q=1"), false, 200, "text/html; charset=utf-8", nullptr},
        {"GET /nic", Ask("GET", "/nic"), false, 404, "text/plain; charset=utf-8", "Stránka nenalezena.\n"},
        {"GET /index.html", Ask("GET", "/index.html"), false, 404, "text/plain; charset=utf-8",
         "Stránka nenalezena.\n"},
        {"POST /", "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\na=1", false, 405,
         "text/plain; charset=utf-8", "Metoda není povolena.\n"},
        {"DELETE /", Ask("DELETE", "/"), false, 405, "text/plain; charset=utf-8", "Metoda není povolena.\n"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const TAnswer A = AskTls(Server.WebPort(), Ca, C.Request, C.Head);
        ASSERT_TRUE(A.Encrypted);
        EXPECT_EQ(A.Status, C.Status) << A.Raw.left(300).toStdString();
        EXPECT_EQ(A.Headers.count("content-type") ? A.Headers.at("content-type") : "", QByteArray(C.ContentType));
        if (C.Body)
            EXPECT_EQ(A.Body, QByteArray(C.Body));
        else
            EXPECT_EQ(A.Body, Page.Body);
        if (C.Status == 405) {
            EXPECT_EQ(A.Headers.count("allow") ? A.Headers.at("allow") : "", QByteArrayLiteral("GET, HEAD"));
        }
        if (C.Head) {
            EXPECT_EQ(A.Headers.at("content-length"), QByteArray::number(Page.Body.size()));
            EXPECT_EQ(A.Raw.size(), A.Raw.indexOf("\r\n\r\n") + 4) << "a HEAD answer has no body";
        }
    }

    // Plain HTTP on the TLS port: no page, the connection closed.
    {
        QTcpSocket Plain;
        Plain.connectToHost(QStringLiteral("127.0.0.1"), Server.WebPort());
        ASSERT_TRUE(Plain.waitForConnected(zptest::WaitCeilingMs));
        Plain.write(Ask("GET", "/"));
        TAnswer A;
        ReadAnswer(Plain, false, A);
        EXPECT_NE(A.Status, 200);
        EXPECT_FALSE(A.Raw.contains("HTTP/1.1")) << A.Raw.left(200).toStdString();
        EXPECT_FALSE(A.Raw.contains(Title));
        EXPECT_NE(Plain.state(), QAbstractSocket::ConnectedState);
    }
    // A client that does not trust the server's CA gets no handshake.
    {
        TTestCertificates Foreign;
        ASSERT_TRUE(Foreign.Ok());
        EXPECT_FALSE(AskTls(Server.WebPort(), Foreign.CaCert(), Ask("GET", "/")).Encrypted);
    }
    // A request far larger than a browser's is cut off unanswered; the page is still served.
    {
        const QByteArray Big = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4000000\r\n\r\n" +
                               QByteArray(4000000, 'a');
        const TAnswer A = AskTls(Server.WebPort(), Ca, Big);
        ASSERT_TRUE(A.Encrypted);
        EXPECT_EQ(A.Status, 0) << A.Raw.left(300).toStdString();
        EXPECT_TRUE(Server.Log().contains("bytes: connection closed")) << Server.Log().toStdString();
        EXPECT_EQ(AskTls(Server.WebPort(), Ca, Ask("GET", "/")).Status, 200);
    }
    EXPECT_TRUE(Server.Running());
    EXPECT_EQ(Server.Terminate(), 0);
}

// Without --web-listen there is no web page; a bad address is a usage error, a port in use a
// failed start that names it, and neither leaves a server running.
TEST(ServerWebHome, OnlyWhenAskedAndOnAGoodAddress)
{
    TZephroServerFixture::TOptions Plain = WebOptions();
    Plain.WebHome = false;
    TZephroServerFixture Without(Plain);
    ASSERT_TRUE(Without.Ok()) << Without.Error().toStdString();
    EXPECT_EQ(Without.WebPort(), 0);
    EXPECT_FALSE(Without.Log().contains("web page on"));
    EXPECT_FALSE(Without.Log().contains("web:"));

    TZephroServerFixture Taken(WebOptions());
    ASSERT_TRUE(Taken.Ok()) << Taken.Error().toStdString();
    const QString InUse = QStringLiteral("127.0.0.1:%1").arg(Taken.WebPort());
    const struct
    {
        QString Address;
        int Exit;
        QString Said;
    } Cases[] = {
        {QStringLiteral("127.0.0.1"), 2, QStringLiteral("--web-listen takes ADDR:PORT, not 127.0.0.1")},
        {QStringLiteral("127.0.0.1:70000"), 2, QStringLiteral("--web-listen takes ADDR:PORT, not 127.0.0.1:70000")},
        {QStringLiteral("localhost:0"), 2, QStringLiteral("--web-listen takes ADDR:PORT, not localhost:0")},
        {QStringLiteral(":9356"), 2, QStringLiteral("--web-listen takes ADDR:PORT, not :9356")},
        {InUse, 1, QStringLiteral("web: cannot listen on ") + InUse + QStringLiteral(": ")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Address.toStdString());
        TZephroServerFixture::TOptions O = Plain;
        O.ExtraServeArgs = {QStringLiteral("--web-listen"), C.Address};
        TZephroServerFixture Bad(O);
        EXPECT_FALSE(Bad.Ok());
        EXPECT_FALSE(Bad.Running());
        EXPECT_EQ(Bad.Terminate(), C.Exit);
        EXPECT_TRUE(QString::fromLocal8Bit(Bad.Log()).contains(QStringLiteral("zephro-server: ") + C.Said))
            << Bad.Log().toStdString();
    }
}
