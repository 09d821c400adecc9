/*
 * Carries out one HTTP request synchronously. HttpRequest checks the address, starts a thread that
 * executes Run and waits for it; Run drives Qt's asynchronous network classes with a local event
 * loop and fills the response the caller owns. A failure is reported as text in Error with Status
 * left at 0. HttpFormBody is independent of this and prepares a body for such a request.
 */
#include "platform/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <memory>

namespace {

void Run(const THttpRequest &R, THttpResponse &Result)
{
    QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();
    Ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!R.CaFile.isEmpty()) {
        const QList<QSslCertificate> Certs = QSslCertificate::fromPath(R.CaFile, QSsl::Pem);
        // A CA file that yields no certificate ends the request before anything is sent, rather
        // than going on with the system's authorities alone.
        if (Certs.isEmpty()) {
            Result.Error = QStringLiteral("no certificate authority could be read from %1").arg(R.CaFile);
            return;
        }
        Ssl.addCaCertificates(Certs);
    }
    QNetworkRequest Q(R.Url);
    Q.setSslConfiguration(Ssl);
    Q.setTransferTimeout(R.TimeoutMs);
    Q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    Q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    Q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &[Name, Value] : R.Headers)
        Q.setRawHeader(Name, Value);

    QNetworkAccessManager Nam;
    Nam.setProxy(QNetworkProxy::NoProxy);
    // The reply is a child of the manager, so it is declared after it and destroyed first; in the
    // reverse order it would be deleted twice.
    std::unique_ptr<QNetworkReply> Reply(Nam.sendCustomRequest(Q, R.Method, R.Body));
    bool TooLong = false;
    QObject::connect(Reply.get(), &QNetworkReply::downloadProgress, Reply.get(), [&](qint64 Received, qint64 Total) {
        // Total is -1 while the length is unknown, so Received is tested as well. TooLong is set
        // before abort(), which can emit signals that lead back here.
        if (!TooLong && (Received > cMaxHttpBodyBytes || Total > cMaxHttpBodyBytes)) {
            TooLong = true;
            Reply->abort();
        }
    });
    // A reply that has already finished will not emit the signal again, and the loop would never
    // end.
    if (!Reply->isFinished()) {
        QEventLoop Loop;
        QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
    if (TooLong || Reply->bytesAvailable() > cMaxHttpBodyBytes) {
        // The query and the user information are left out of the message, as they can hold
        // credentials.
        Result.Error = QStringLiteral("the answer of %1 is longer than %2 bytes")
                           .arg(R.Url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))
                           .arg(cMaxHttpBodyBytes);
        return;
    }
    const QVariant Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived. An answer such as 404 does have one and is passed
    // on with its body.
    if (!Status.isValid()) {
        Result.Error = Reply->errorString();
        return;
    }
    Result.Status = Status.toInt();
    Result.ContentType = Reply->rawHeader("Content-Type");
    Result.Body = Reply->readAll();
}

} // namespace

THttpResponse HttpRequest(const THttpRequest &Request)
{
    THttpResponse Result;
    if (!Request.Url.isValid() || (Request.Url.scheme() != u"https" && Request.Url.scheme() != u"http")) {
        Result.Error = QStringLiteral("not an HTTP address: %1").arg(Request.Url.toDisplayString());
        return Result;
    }
    // The lambda refers to the caller's request and to the local result; both outlive the thread
    // because wait() returns only after Run has ended.
    std::unique_ptr<QThread> Worker(QThread::create([&] { Run(Request, Result); }));
    Worker->start();
    Worker->wait();
    return Result;
}

QByteArray HttpFormBody(const QList<QPair<QString, QString>> &Fields)
{
    QByteArray Body;
    for (const auto &[Name, Value] : Fields) {
        if (!Body.isEmpty())
            Body += '&';
        // Encoding both parts keeps "&" and "=" inside a field from acting as separators: "a b"
        // with "1&2" gives "a%20b=1%262".
        Body += QUrl::toPercentEncoding(Name) + '=' + QUrl::toPercentEncoding(Value);
    }
    return Body;
}
