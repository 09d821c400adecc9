/*
 * Serves one fixed HTML page over TLS. TWebHome::Start reads the certificate and key, opens a
 * TBoundedSslServer on the configured address and binds it to a THomeHttpServer, which answers the
 * requests. The TLS server decides which connections reach the HTTP layer and puts limits on those
 * it lets through; the HTTP server picks the page or a short error text by path and method. The
 * page and its content policy are built from the same style text, so the two have to change
 * together. Origin and Port give the real port only after Start has succeeded.
 */
#include "server/WebHome.h"

#include "server/ServerLog.h"
#include "server/TreeMenu.h"
#include "server/ZephroServer.h"

#include <QAbstractHttpServer>
#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace zs {

namespace {

// A browser asks for a page and its icon with a few kilobytes of headers; a connection that sends
// far more, or keeps silent, is no browser of this page.
constexpr qint64 cMaxConnectionBytes = 1 << 20;
// Counted from the last data received: 30000 ms is half a minute of silence.
constexpr int cIdleMs = 30000;
// Used twice: as the limit on connections handed out and as the length of the queue of those still
// waiting.
constexpr int cMaxConnections = 32;

// These exact bytes go into the page and into the hash of the policy. Since both read this
// constant, an edit here needs no other change.
const char *const cStyle =
    "body{margin:0;font-family:'DejaVu Sans',sans-serif;font-size:14px;line-height:1.45;color:#1f2933;"
    "background:#f5f7fa}"
    "header{background:#1d4f91;color:#fff;padding:16px 28px 14px}"
    "header p{margin:0;font-size:11px;letter-spacing:.08em;text-transform:uppercase;opacity:.8}"
    "h1{margin:2px 0 0;font-size:21px;font-weight:600}"
    "main{max-width:760px;padding:14px 28px 20px}"
    "main p{margin:0 0 10px}"
    "h2{font-size:15px;font-weight:600;margin:16px 0 6px}"
    "ul{list-style:none;margin:0;padding:0}"
    "li{background:#fff;border:1px solid #dde3ea;border-left:4px solid #1d4f91;border-radius:4px;"
    "padding:6px 12px;margin:0 0 6px}"
    "li b{display:block;font-weight:600}"
    "li span{color:#52606d;font-size:13px}"
    "footer{color:#7b8794;font-size:12px;padding:0 28px 20px}";

// Makes text fit to stand between tags: a caption "A & B" becomes "A &amp; B" and cannot break the
// markup.
QByteArray Escaped(const QString &Text)
{
    return Text.toHtmlEscaped().toUtf8();
}

// The style text must stand directly between its tags. Even a line break added there would change
// the hashed content, and the browser would drop the whole style sheet. Style attributes on
// elements would not work either, as the policy admits nothing but that hash.
QByteArray PageHtml()
{
    QByteArray Modules;
    for (const TDemoMenuModule &M : DemoMenuModules())
        Modules += "<li><b>" + Escaped(M.Caption) + "</b><span>" + Escaped(M.Hint) + "</span></li>";
    return QByteArray("<!DOCTYPE html>\n<html lang=\"cs\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<title>Vítejte na ukázkovém serveru Zephro</title><style>") +
           cStyle +
           "</style></head><body><header><p>Informační systém Zephro</p>"
           "<h1>Vítejte na ukázkovém serveru Zephro</h1></header><main>"
           "<p>Tento server slouží k vývoji a k vyzkoušení programu Zephro. Všechna data na něm jsou "
           "smyšlená: osoby, jejich studium, rozvrh i studijní plán.</p>"
           "<h2>Co ukázka nabízí</h2><p>Po přihlášení najdete v menu programu tyto moduly:</p><ul>" +
           Modules +
           "</ul></main><footer>Tuto stránku posílá aplikační server přes HTTPS se svým vlastním "
           "certifikátem.</footer></body></html>\n";
}

// Answers that are not the page: a line of text.
QByteArray ShortAnswer(const char *Text)
{
    return QByteArray(Text) + '\n';
}

// For log lines, where the socket may be null.
QString Peer(const QTcpSocket *Socket)
{
    return Socket ? Socket->peerAddress().toString() : QStringLiteral("?");
}

// Hands over a connection only once its handshake is done, and only while few are served; each
// keeps within its bytes and its idle time.
class TBoundedSslServer : public QSslServer
{
public:
    using QSslServer::QSslServer;

    // A refused connection does not end the loop, so the caller gets null only when the queue is
    // empty. With 32 connections served, the next one is aborted and the loop looks at the one
    // after it.
    QTcpSocket *nextPendingConnection() override
    {
        while (QTcpSocket *Socket = QSslServer::nextPendingConnection()) {
            if (FServed >= cMaxConnections) {
                LogInfo(QStringLiteral("web: %1 turned away: %2 connections served already")
                            .arg(Peer(Socket))
                            .arg(FServed));
                Socket->abort();
                // A refused socket never passes through Guard, so nothing else here would delete
                // it, and it is not counted in FServed.
                Socket->deleteLater();
                continue;
            }
            Guard(Socket);
            return Socket;
        }
        return nullptr;
    }

private:
    // Every way out goes through one chain: a time-out, too many bytes or the peer's own close
    // leads to disconnected, that to deleteLater, and the destruction frees the place in FServed.
    void Guard(QTcpSocket *Socket)
    {
        ++FServed;
        // Tied to destroyed, which comes once per object, so that each increment is matched by one
        // decrement.
        connect(Socket, &QObject::destroyed, this, [this] { --FServed; });
        // A child of the socket, so the timer goes with it and cannot fire for a deleted
        // connection.
        auto *Idle = new QTimer(Socket);
        Idle->setSingleShot(true);
        Idle->setInterval(cIdleMs);
        connect(Idle, &QTimer::timeout, Socket, [Socket] { Socket->abort(); });
        connect(Socket, &QAbstractSocket::disconnected, Socket, &QObject::deleteLater);
        Idle->start();
        // Shared because the lambda cannot change a plain captured copy; the count lives as long
        // as the connection to the signal.
        auto Received = std::make_shared<qint64>(0);
        // Connected before the HTTP server's own reader: too much is dropped before it is parsed,
        // and the connection closed once the reader is done with this signal.
        connect(Socket, &QIODevice::readyRead, Socket, [Socket, Idle, Received] {
            // The limit was passed earlier and the abort is still queued: late data is thrown
            // away, and the idle time is not started anew.
            if (*Received > cMaxConnectionBytes) {
                (void)Socket->readAll();
                return;
            }
            Idle->start();
            *Received += Socket->bytesAvailable();
            // Exactly 1048576 bytes are still accepted; one more closes the connection.
            if (*Received <= cMaxConnectionBytes)
                return;
            LogInfo(QStringLiteral("web: %1 sent more than %2 bytes: connection closed")
                        .arg(Peer(Socket))
                        .arg(cMaxConnectionBytes));
            (void)Socket->readAll();
            // With the socket as its context, the queued call is dropped if the socket is
            // destroyed first.
            QMetaObject::invokeMethod(Socket, [Socket] { Socket->abort(); }, Qt::QueuedConnection);
        });
    }

    // A plain int without a lock: it relies on the server and its sockets living in one thread.
    int FServed = 0;
};

class THomeHttpServer : public QAbstractHttpServer
{
public:
    using QAbstractHttpServer::QAbstractHttpServer;

protected:
    // The path is checked before the method, so a POST to another path gets 404, not 405. A query
    // does not matter: "/?a=1" has the path "/".
    bool handleRequest(const QHttpServerRequest &Request, QTcpSocket *Socket) override
    {
        using Status = QHttpServerResponder::StatusCode;
        QHttpServerResponder Responder = makeResponder(Request, Socket);
        const QByteArray Policy = WebHomeContentSecurityPolicy();
        const QHttpServerRequest::Method Method = Request.method();
        // A HEAD answer ends with its headers.
        const bool Head = Method == QHttpServerRequest::Method::Head;
        // Status line, headers and body have to be written in this order. Content-Length is the
        // size in bytes of the full text even for HEAD, where the body stays empty.
        const auto Short = [&](const char *Text, Status Code) {
            const QByteArray Body = ShortAnswer(Text);
            Responder.writeStatusLine(Code);
            Responder.writeHeaders({{"Content-Type", "text/plain; charset=utf-8"},
                                    {"Content-Security-Policy", "default-src 'none'"},
                                    {"X-Content-Type-Options", "nosniff"},
                                    {"Content-Length", QByteArray::number(Body.size())}});
            // Must come before writeBody, which ends the headers.
            if (Code == Status::MethodNotAllowed)
                Responder.writeHeader("Allow", "GET, HEAD");
            Responder.writeBody(Head ? QByteArray() : Body);
        };
        Status Code = Status::Ok;
        if (Request.url().path() != QLatin1String("/")) {
            Code = Status::NotFound;
            Short("Stránka nenalezena.", Code);
        } else if (Method != QHttpServerRequest::Method::Get && !Head) {
            Code = Status::MethodNotAllowed;
            Short("Metoda není povolena.", Code);
        } else {
            const QByteArray Page = WebHomePage();
            Responder.writeStatusLine(Code);
            Responder.writeHeaders({{"Content-Type", "text/html; charset=utf-8"},
                                    {"Content-Security-Policy", Policy},
                                    {"X-Content-Type-Options", "nosniff"},
                                    {"Referrer-Policy", "no-referrer"},
                                    {"Cache-Control", "no-cache"},
                                    {"Content-Length", QByteArray::number(Page.size())}});
            Responder.writeBody(Head ? QByteArray() : Page);
        }
        // valueToKey gives null for a value without a single name, hence the "?" below.
        const char *MethodName = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(Method));
        Log(LogLevel::Debug, QStringLiteral("web: %1 %2 %3: %4")
                                 .arg(Peer(Socket), QString::fromLatin1(MethodName ? MethodName : "?"),
                                      Request.url().path(QUrl::FullyEncoded))
                                 .arg(int(Code)));
        // True marks the request as handled, error answers included, so missingHandler has nothing
        // left to do.
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

} // namespace

// Built at the first call and kept for the life of the process; later changes to the module list
// do not show.
QByteArray WebHomePage()
{
    static const QByteArray Page = PageHtml();
    return Page;
}

QByteArray WebHomeContentSecurityPolicy()
{
    // The page's one style sheet by its hash: nothing else may load or run.
    static const QByteArray Policy =
        "default-src 'none'; style-src 'sha256-" +
        QCryptographicHash::hash(QByteArray(cStyle), QCryptographicHash::Sha256).toBase64() +
        "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    return Policy;
}

struct TWebHome::TImpl
{
    THomeHttpServer Http;
    // The server belongs to Http as its child; this pointer only observes it and turns null when
    // it is deleted.
    QPointer<TBoundedSslServer> Tcp;
};

TWebHome::TWebHome(TWebHomeOptions Options) : FOptions(std::move(Options)), FImpl(std::make_unique<TImpl>()) {}

// Defined here because TImpl is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
TWebHome::~TWebHome() = default;

// Files, key and address are checked before any socket exists, so a throw from those steps leaves
// nothing to undo.
void TWebHome::Start()
{
    const auto Read = [](const QString &Path) {
        QFile F(Path);
        if (!F.open(QIODevice::ReadOnly))
            throw EServerStart(QStringLiteral("web: cannot read %1: %2").arg(Path, F.errorString()));
        return F.readAll();
    };
    const QList<QSslCertificate> Chain = QSslCertificate::fromData(Read(FOptions.TlsCert), QSsl::Pem);
    if (Chain.isEmpty())
        throw EServerStart(QStringLiteral("web: %1 holds no PEM certificate").arg(FOptions.TlsCert));
    const QByteArray KeyText = Read(FOptions.TlsKey);
    QSslKey Key;
    // QSslKey must be told the algorithm, so each is tried until one parses. An encrypted key
    // stays null too, as no pass phrase is given.
    for (const QSsl::KeyAlgorithm Algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        Key = QSslKey(KeyText, Algorithm, QSsl::Pem);
        if (!Key.isNull())
            break;
    }
    if (Key.isNull())
        throw EServerStart(QStringLiteral("web: %1 holds no unencrypted PEM private key").arg(FOptions.TlsKey));

    QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
    Tls.setLocalCertificateChain(Chain);
    Tls.setPrivateKey(Key);
    Tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    Tls.setProtocol(QSsl::TlsV1_2OrLater);

    // Takes a literal address only; a host name is not looked up and ends in the exception below.
    const QHostAddress Address(FOptions.ListenAddress);
    if (Address.isNull())
        throw EServerStart(QStringLiteral("web: %1 is no IP address").arg(FOptions.ListenAddress));
    auto *Tcp = new TBoundedSslServer(&FImpl->Http);
    Tcp->setSslConfiguration(Tls);
    // Seconds to milliseconds: the default 5 becomes 5000.
    Tcp->setHandshakeTimeout(FOptions.TlsHandshakeTimeout * 1000);
    Tcp->setMaxPendingConnections(cMaxConnections);
    // A connection that never becomes TLS (a port probe, a plain HTTP request) is no fault of
    // the server's.
    QObject::connect(Tcp, &QSslServer::errorOccurred, Tcp, [](QSslSocket *Socket, QAbstractSocket::SocketError) {
        LogInfo(QStringLiteral("web: %1: %2").arg(Peer(Socket), Socket ? Socket->errorString() : QString()));
    });
    QObject::connect(Tcp, &QSslServer::handshakeInterruptedOnError, Tcp, [](QSslSocket *Socket, const QSslError &E) {
        LogInfo(QStringLiteral("web: %1: TLS handshake failed: %2").arg(Peer(Socket), E.errorString()));
    });
    if (!Tcp->listen(Address, FOptions.Port)) {
        // Copied first, because the text is gone once the server is deleted.
        const QString Why = Tcp->errorString();
        delete Tcp;
        throw EServerStart(
            QStringLiteral("web: cannot listen on %1:%2: %3").arg(FOptions.ListenAddress).arg(FOptions.Port).arg(Why));
    }
    FImpl->Tcp = Tcp;
    // Bound only after listen has succeeded, as the HTTP server expects a server that is already
    // listening.
    FImpl->Http.bind(Tcp);
    // The first certificate in the file is taken as the server's own. Dates out of range only give
    // a warning; the page is served all the same.
    const QSslCertificate &Leaf = Chain.first();
    if (Leaf.expiryDate() < QDateTime::currentDateTimeUtc() || Leaf.effectiveDate() > QDateTime::currentDateTimeUtc())
        LogWarning(QStringLiteral("web: the certificate %1 is not valid now").arg(FOptions.TlsCert));
    LogInfo(QStringLiteral("web: serving the demo's page at %1").arg(Origin()));
}

QString TWebHome::Origin() const
{
    const QString &A = FOptions.ListenAddress;
    const QString Host = A.contains(u':') ? u'[' + A + u']' : A;
    return QStringLiteral("https://%1:%2/").arg(Host).arg(Port());
}

// Asks the socket, not the options, since a configured 0 lets the system choose. Gives 0 before a
// successful Start.
std::uint16_t TWebHome::Port() const
{
    return FImpl->Tcp ? FImpl->Tcp->serverPort() : 0;
}

} // namespace zs
