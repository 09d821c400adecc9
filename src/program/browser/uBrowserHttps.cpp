#include "program/browser/uBrowserHttps.h"

#include "platform/CodePage.h"
#include "platform/Streams.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

QString HttpsCaFile;
int HttpsStallTimeoutMs = 30000;

namespace {

// What the transfer thread hands to the caller.
struct TTransfer
{
    std::mutex Lock;
    std::condition_variable Changed;
    QByteArray Pending;
    std::int64_t Total = -1;
    std::int64_t Received = 0;
    bool Done = false;
    int Status = 0;
    QByteArray ContentType;
    bool Failed = false;
    std::atomic<bool> Cancel{false};
};

void RunTransfer(const QUrl &Url, const QString &ProxyHost, std::uint16_t ProxyPort, const THttpsHeaders &Headers,
                 TTransfer &T)
{
    QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();
    Ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    bool Usable = true;
    if (!HttpsCaFile.isEmpty()) {
        const QList<QSslCertificate> Certs = QSslCertificate::fromPath(HttpsCaFile, QSsl::Pem);
        Usable = !Certs.isEmpty();
        Ssl.addCaCertificates(Certs);
    }
    if (Usable) {
        QNetworkRequest Q(Url);
        Q.setSslConfiguration(Ssl);
        Q.setTransferTimeout(HttpsStallTimeoutMs);
        Q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        Q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        Q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        for (const auto &[Name, Value] : Headers)
            Q.setRawHeader(Name, Value);
        QNetworkAccessManager Nam;
        Nam.setProxy(ProxyHost.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                         : QNetworkProxy(QNetworkProxy::HttpProxy, ProxyHost, ProxyPort));
        std::unique_ptr<QNetworkReply> Reply(Nam.get(Q));
        QEventLoop Loop;
        QObject::connect(Reply.get(), &QNetworkReply::readyRead, [&] {
            const QByteArray Chunk = Reply->readAll();
            std::lock_guard<std::mutex> G(T.Lock);
            T.Pending += Chunk;
            T.Received += Chunk.size();
            T.Changed.notify_all();
        });
        QObject::connect(Reply.get(), &QNetworkReply::downloadProgress, [&](qint64, qint64 Total) {
            std::lock_guard<std::mutex> G(T.Lock);
            T.Total = Total > 0 ? Total : -1;
        });
        QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            if (T.Cancel.load())
                Reply->abort();
        });
        Poll.start(20);
        if (!Reply->isFinished())
            Loop.exec();
        const QByteArray Rest = Reply->isOpen() ? Reply->readAll() : QByteArray();
        const QVariant Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::lock_guard<std::mutex> G(T.Lock);
        T.Pending += Rest;
        T.Received += Rest.size();
        T.Status = Status.isValid() ? Status.toInt() : 0;
        T.ContentType = Reply->rawHeader("Content-Type");
        T.Failed = Reply->error() != QNetworkReply::NoError;
    } else {
        std::lock_guard<std::mutex> G(T.Lock);
        T.Failed = true;
    }
    std::lock_guard<std::mutex> G(T.Lock);
    T.Done = true;
    T.Changed.notify_all();
}

constexpr double cMsPerDay = 86400000.0;

} // namespace

bool HttpsProxyFromText(const QString &ProxyText, QString &Host, std::uint16_t &Port)
{
    Host.clear();
    Port = 0;
    QString Entry;
    for (const QString &Part : ProxyText.split(u' ', Qt::SkipEmptyParts)) {
        if (Part.startsWith(QStringLiteral("HTTPS:"), Qt::CaseInsensitive))
            Entry = Part.mid(6);
        else if (!Part.startsWith(QStringLiteral("HTTP:"), Qt::CaseInsensitive) && Entry.isEmpty())
            Entry = Part;
    }
    const int Colon = Entry.lastIndexOf(u':');
    if (Colon <= 0)
        return false;
    bool Ok = false;
    const uint P = Entry.mid(Colon + 1).toUInt(&Ok);
    if (!Ok || P == 0 || P > 65535)
        return false;
    Host = Entry.left(Colon);
    Port = std::uint16_t(P);
    return true;
}

namespace {

bool GetToStream(bool UseProxy, const QString &ProxyText, const QString &URL, std::int64_t &Size,
                 std::int32_t &ServerStatusCode, TStream *Stream, const THttpsProgressEvent &OnProgress,
                 const THttpsHeaders &Headers, QByteArray &ContentType)
{
    Size = 0;
    ServerStatusCode = 0;
    const QUrl Url(URL, QUrl::StrictMode);
    if (!Stream || !Url.isValid() || Url.scheme() != u"https" || Url.host().isEmpty())
        return false;
    QString ProxyHost;
    std::uint16_t ProxyPort = 0;
    if (UseProxy && !HttpsProxyFromText(ProxyText, ProxyHost, ProxyPort))
        return false;

    TTransfer T;
    std::unique_ptr<QThread> Worker(QThread::create([&] { RunTransfer(Url, ProxyHost, ProxyPort, Headers, T); }));
    // The worker is joined whatever happens here (a raising stream or progress event).
    struct TJoin
    {
        QThread *W;
        TTransfer &T;
        ~TJoin()
        {
            T.Cancel = true;
            W->wait();
        }
    } Join{Worker.get(), T};
    Worker->start();

    const auto Started = std::chrono::steady_clock::now();
    bool Cancelled = false;
    bool Writing = true;
    for (;;) {
        QByteArray Chunk;
        std::int64_t Total = 0, Received = 0;
        bool Done = false;
        {
            std::unique_lock<std::mutex> G(T.Lock);
            T.Changed.wait_for(G, std::chrono::milliseconds(100), [&] { return T.Done || !T.Pending.isEmpty(); });
            Chunk.swap(T.Pending);
            Total = T.Total;
            Received = T.Received;
            Done = T.Done;
        }
        if (Writing && !Chunk.isEmpty())
            Stream->WriteBuffer(Chunk.constData(), Chunk.size());
        Size += Writing ? Chunk.size() : 0;
        if (OnProgress) {
            const double ElapsedMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Started).count();
            const double RemainingMs =
                Total > 0 && Received > 0 ? ElapsedMs * double(Total - Received) / double(Received) : 0.0;
            bool Cancel = false;
            OnProgress(Total, Received, Cancel, ElapsedMs / cMsPerDay, RemainingMs / cMsPerDay,
                       std::int32_t(std::max<std::int64_t>(Total, 0) >> 20), std::int32_t(Received >> 20),
                       Total > 0 ? std::int32_t(Received * 100 / Total) : 0, Done);
            if (Cancel && !Cancelled) {
                Cancelled = true;
                Writing = false;
                T.Cancel = true;
            }
        }
        if (Done)
            break;
    }
    ServerStatusCode = T.Status;
    ContentType = T.ContentType;
    return !Cancelled && !T.Failed && T.Status == 200;
}

} // namespace

bool GETHttpsPageContentToStream(bool UseProxy, const QString &ProxyText, const QString &URL, std::int64_t &Size,
                                 std::int32_t &ServerStatusCode, TStream *Stream, const THttpsProgressEvent &OnProgress,
                                 const THttpsHeaders &Headers)
{
    QByteArray ContentType;
    return GetToStream(UseProxy, ProxyText, URL, Size, ServerStatusCode, Stream, OnProgress, Headers, ContentType);
}

bool GETHttpsPageContentAsStr(bool UseProxy, const QString &ProxyStr, const QString &URL, QString &Response,
                              const THttpsHeaders &Headers)
{
    Response.clear();
    TBytesStream Body;
    std::int64_t Size = 0;
    std::int32_t Status = 0;
    QByteArray ContentType;
    if (!GetToStream(UseProxy, ProxyStr, URL, Size, Status, &Body, {}, Headers, ContentType))
        return false;
    const QByteArray Charset = ContentType.toLower().replace(' ', "");
    Response = Charset.contains("charset=utf-8") || Charset.contains("charset=utf8") ? QString::fromUtf8(Body.Bytes())
                                                                                     : FromAnsi(Body.Bytes());
    return true;
}
