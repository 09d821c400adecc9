/*
 * Runs one blocking HTTPS GET by letting Qt's event-driven network code work on a worker thread
 * while the calling thread waits, writes the body into a stream and reports progress. The two
 * threads exchange results through a TTransfer: the worker appends received bytes and sets Done
 * last, the caller takes the bytes out, and a cancel request travels back through the atomic flag.
 * The stream and the progress callback are used on the calling thread alone. The two free GET
 * functions wrap a client and turn its exceptions into False.
 */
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

#include <algorithm>
#include <atomic>
#include <cmath>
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
    // Guards every field below except Cancel, which is atomic so that the worker's timer can read
    // it without locking.
    std::mutex Lock;
    std::condition_variable Changed;
    // Bytes received but not yet taken by the caller, who swaps the array for an empty one.
    QByteArray Pending;
    std::int64_t Total = -1;
    // Counts all bytes so far, including those already taken out of Pending.
    std::int64_t Received = 0;
    bool Done = false;
    int Status = 0;
    QByteArray ContentType;
    // A 404 has a status and an error code not below ContentAccessDenied, so it is an answer; a
    // connection lost after status 200 has a lower code and is a failure.
    bool Failed = false;
    QString Error;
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
        // A configured file that yields no certificate stops the request altogether; there is no
        // fallback to the system's authorities alone.
        Usable = !Certs.isEmpty();
        Ssl.addCaCertificates(Certs);
    }
    if (Usable) {
        QNetworkRequest Q(Url);
        Q.setSslConfiguration(Ssl);
        // A stall ends as an aborted reply while Cancel is still false, so it is reported as a
        // failure, unlike an abort the caller asked for.
        Q.setTransferTimeout(HttpsStallTimeoutMs);
        // A 302 therefore arrives as the final status, and Get answers false for it.
        Q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        Q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        Q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        for (const auto &[Name, Value] : Headers)
            Q.setRawHeader(Name, Value);
        // The manager, the reply and the timer depend on the event loop of the thread they live
        // in, so all are created here on the worker. The reply is declared after the manager and
        // is thus destroyed before it.
        QNetworkAccessManager Nam;
        Nam.setProxy(ProxyHost.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                         : QNetworkProxy(QNetworkProxy::HttpProxy, ProxyHost, ProxyPort));
        std::unique_ptr<QNetworkReply> Reply(Nam.get(Q));
        QEventLoop Loop;
        // Runs on the worker inside Loop. The chunk is read before locking, so the caller is held
        // up only for the append.
        QObject::connect(Reply.get(), &QNetworkReply::readyRead, [&] {
            const QByteArray Chunk = Reply->readAll();
            std::lock_guard<std::mutex> G(T.Lock);
            T.Pending += Chunk;
            T.Received += Chunk.size();
            T.Changed.notify_all();
        });
        // Qt reports -1 for an unknown size; 0 is treated as unknown too.
        QObject::connect(Reply.get(), &QNetworkReply::downloadProgress, [&](qint64, qint64 Total) {
            std::lock_guard<std::mutex> G(T.Lock);
            T.Total = Total > 0 ? Total : -1;
        });
        QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
        // The reply may be touched only on its own thread, so the caller cannot abort it directly.
        // Its flag is polled here every 20 ms, and the abort leads to finished, which ends the
        // loop.
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            if (T.Cancel.load())
                Reply->abort();
        });
        Poll.start(20);
        // If the reply had already finished, its quit would have come before exec and the loop
        // would never end.
        if (!Reply->isFinished())
            Loop.exec();
        // Picks up bytes that no readyRead has delivered; a reply that is no longer open has
        // nothing to read.
        const QByteArray Rest = Reply->isOpen() ? Reply->readAll() : QByteArray();
        const QVariant Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::lock_guard<std::mutex> G(T.Lock);
        T.Pending += Rest;
        T.Received += Rest.size();
        T.Status = Status.isValid() ? Status.toInt() : 0;
        T.ContentType = Reply->rawHeader("Content-Type");
        // An answer with a status is the server's; only a transfer that broke or never began fails.
        T.Failed = Reply->error() != QNetworkReply::NoError &&
                   (!Status.isValid() || Reply->error() < QNetworkReply::ContentAccessDenied) && !T.Cancel.load();
        T.Error = Reply->errorString();
    } else {
        std::lock_guard<std::mutex> G(T.Lock);
        T.Failed = true;
        T.Error = QStringLiteral("Soubor certifikačních autorit nelze načíst: ") + HttpsCaFile;
    }
    // The guards of both branches have been released by now, as std::mutex must not be locked
    // twice by one thread. Done comes after all results, so whoever sees it under the lock sees
    // them complete.
    std::lock_guard<std::mutex> G(T.Lock);
    T.Done = true;
    T.Changed.notify_all();
}

// TDateTime counts in days, so 43200000 ms becomes 0.5.
constexpr double cMsPerDay = 86400000.0;

} // namespace

bool HttpsProxyFromText(const QString &ProxyText, QString &Host, std::uint16_t &Port)
{
    Host.clear();
    Port = 0;
    QString Entry, Plain, Http;
    bool HaveHttps = false;
    // "HTTP:a:80 HTTPS:b:443" gives the entry "b:443". Among entries without a prefix the first
    // counts, among prefixed ones of the same kind the last.
    for (const QString &Part : ProxyText.split(u' ', Qt::SkipEmptyParts)) {
        if (Part.startsWith(QStringLiteral("HTTPS:"), Qt::CaseInsensitive)) {
            Entry = Part.mid(6);
            HaveHttps = true;
        } else if (Part.startsWith(QStringLiteral("HTTP:"), Qt::CaseInsensitive)) {
            Http = Part.mid(5);
        } else if (Plain.isEmpty()) {
            Plain = Part;
        }
    }
    // An HTTPS entry rules out the others even when it is empty: "HTTP:a:80 HTTPS:" names no
    // proxy. Without one, a plain entry goes before the HTTP one.
    if (!HaveHttps)
        Entry = Plain.isEmpty() ? Http : Plain;
    QString PortText = QStringLiteral("3128");
    if (Entry.startsWith(u'[') && Entry.indexOf(u']') > 0) {
        // An IPv6 literal keeps its colons inside the brackets.
        const qsizetype Close = Entry.indexOf(u']');
        // For "[::1]:8080" Close is 4, the host "::1" and the port text "8080".
        Host = Entry.mid(1, Close - 1);
        if (Entry.mid(Close + 1).startsWith(u':'))
            PortText = Entry.mid(Close + 2);
    } else if (const qsizetype Colon = Entry.indexOf(u':'); Colon >= 0) {
        Host = Entry.left(Colon);
        PortText = Entry.mid(Colon + 1);
    } else {
        Host = Entry;
    }
    bool Ok = false;
    const uint P = PortText.toUInt(&Ok);
    // toUInt gives 0 both for "00" and for text that is no number, and Ok tells them apart: "00"
    // means no proxy, "abc" falls through to port 3128, as does a number above 65535.
    if (Host.isEmpty() || PortText == u"0" || (Ok && P == 0)) {
        Host.clear();
        return false;
    }
    Port = Ok && P <= 65535 ? std::uint16_t(P) : std::uint16_t(3128);
    return true;
}

void SplitContentType(const QByteArray &Header, QString &ContentType, QString &ContentCharset)
{
    const QString Value = QString::fromLatin1(Header).trimmed();
    ContentCharset.clear();
    const qsizetype Semi = Value.indexOf(u';');
    if (Semi < 0) {
        ContentType = Value.toLower();
        return;
    }
    ContentType = Value.left(Semi).toLower();
    const QString Param = Value.mid(Semi + 1).trimmed();
    // The comparison is case-sensitive, but the value is lowered: "text/html; charset=UTF-8" gives
    // "utf-8".
    if (Param.startsWith(QLatin1String("charset=")))
        ContentCharset = Param.mid(8).toLower();
}

TSimpleHTTPClient::TSimpleHTTPClient(bool PROXY, const QString &PROXYSTR)
{
    // When no proxy is wanted or the text names none, the host stays empty, which RunTransfer
    // takes as a direct connection.
    if (PROXY)
        HttpsProxyFromText(PROXYSTR, FProxyHost, FProxyPort);
}

TSimpleHTTPClient::~TSimpleHTTPClient()
{
    FTotalB = FCurrentB = 0;
    FStopDownload = false;
    FHTTPDataStream = nullptr;
}

void TSimpleHTTPClient::RefreshCasStazeni(bool FinalniRefresh)
{
    if (!FProgressProc)
        return;
    // Keeps the percentage within 100 when the size is unknown: with 500 bytes received and a
    // total of 0, the total becomes 500.
    if (FTotalB < FCurrentB)
        FTotalB = FCurrentB;
    if (FinalniRefresh)
        FCurrentB = FTotalB;
    const std::int32_t Procenta = FTotalB > 0 ? std::int32_t(FCurrentB * 100 / FTotalB) : 0;
    const double ElapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FTimeStart).count();
    const TDateTime CasUbehl = ElapsedMs / cMsPerDay;
    // Projects the whole duration from the share done: 30 s at 25 percent gives 120 s. The check
    // avoids a division by zero.
    const TDateTime CasZbyvajici = Procenta > 0 ? CasUbehl * 100 / Procenta : 0.0;
    // The default rounding of the floating-point unit: halves to the even neighbour.
    const auto MiB = [](std::int64_t B) { return std::int32_t(std::nearbyint(double(B) / 1048576.0)); };
    try {
        // FStopDownload goes by reference, so the callback cancels by writing straight into the
        // member that Get tests.
        FProgressProc(FTotalB, FCurrentB, FStopDownload, CasUbehl, CasZbyvajici, MiB(FTotalB), MiB(FCurrentB),
                      Procenta, FinalniRefresh);
    } catch (...) {
        // The callback's own failure does not stop the download.
    }
}

bool TSimpleHTTPClient::Get(const QString &URL, TStream *Strm, std::int64_t &Size, std::int32_t &ServerStatusCode,
                            QString &ContentType, QString &ContentCharset, const TSimpleProgressEvent &ProgressProc,
                            const THttpsHeaders &Headers)
{
    // Declared first and so destroyed last: the client drops the caller's stream on every way out,
    // after the worker has been joined.
    struct TForget
    {
        TStream *&S;
        ~TForget() { S = nullptr; }
    } Forget{FHTTPDataStream};
    FHTTPDataStream = Strm;
    if (Strm) {
        Strm->SetSize(0);
        Strm->SetPosition(0);
    }
    FStopDownload = false;
    FTimeStart = std::chrono::steady_clock::now();
    FTotalB = FCurrentB = 0;
    FProgressProc = ProgressProc;
    RefreshCasStazeni(false);

    const QUrl Url(URL, QUrl::StrictMode);
    if (!Strm || !Url.isValid() || Url.scheme() != u"https" || Url.host().isEmpty())
        throw ESimpleHTTPClientError(QStringLiteral("Adresa ke stažení není platná adresa HTTPS: ") + URL);

    TTransfer T;
    // The lambda holds references to locals, parameters and members, so none of them may go away
    // while the worker runs. Join, declared after T and Worker, is destroyed before them and
    // waits.
    std::unique_ptr<QThread> Worker(
        QThread::create([&] { RunTransfer(Url, FProxyHost, FProxyPort, Headers, T); }));
    // The worker is joined whatever happens here (a raising stream).
    struct TJoin
    {
        QThread *W;
        TTransfer &T;
        ~TJoin()
        {
            // Without this an exception from the stream would have to wait for the whole download
            // to end.
            T.Cancel = true;
            W->wait();
        }
    } Join{Worker.get(), T};
    Worker->start();

    for (;;) {
        QByteArray Chunk;
        bool Done = false;
        {
            std::unique_lock<std::mutex> G(T.Lock);
            // Wakes for data or the end, and after 100 ms at the latest, so that progress and
            // cancelling go on during a silent stretch.
            T.Changed.wait_for(G, std::chrono::milliseconds(100), [&] { return T.Done || !T.Pending.isEmpty(); });
            Chunk.swap(T.Pending);
            FTotalB = std::max<std::int64_t>(T.Total, 0);
            FCurrentB = T.Received;
            // Read under the same lock as the swap: when Done is seen, Chunk holds the last bytes,
            // so leaving the loop after the write loses nothing.
            Done = T.Done;
        }
        // Written outside the lock so that a slow stream does not block the worker. After a cancel
        // the remaining chunks are taken but discarded.
        if (!FStopDownload && !Chunk.isEmpty())
            FHTTPDataStream->WriteBuffer(Chunk.constData(), Chunk.size());
        if (Done)
            break;
        RefreshCasStazeni(false);
        if (FStopDownload)
            T.Cancel = true;
    }
    // The worker changes no result after Done, so T is read without the lock. The status is handed
    // over before a possible exception.
    ServerStatusCode = T.Status;
    if (T.Failed)
        throw ESimpleHTTPClientError(QStringLiteral("Stažení z adresy ") + URL + QStringLiteral(" selhalo: ") + T.Error);
    RefreshCasStazeni(!FStopDownload);
    SplitContentType(T.ContentType, ContentType, ContentCharset);
    Size = Strm->Size();
    return ServerStatusCode == 200 && !FStopDownload;
}

bool GETHttpsPageContentToStream(bool PROXY, const QString &PROXYSTR, const QString &URL, std::int64_t &Size,
                                 std::int32_t &ServerStatusCode, TStream *Strm, const TSimpleProgressEvent &ProgressProc,
                                 const THttpsHeaders &Headers)
{
    try {
        TSimpleHTTPClient Client(PROXY, PROXYSTR);
        QString ContentType, ContentCharset;
        return Client.Get(URL, Strm, Size, ServerStatusCode, ContentType, ContentCharset, ProgressProc, Headers);
    } catch (...) {
        return false;
    }
}

bool GETHttpsPageContentAsStr(bool PROXY, const QString &PROXYSTR, const QString &URL, QString &Response,
                              const THttpsHeaders &Headers)
{
    Response.clear();
    try {
        TSimpleHTTPClient Client(PROXY, PROXYSTR);
        TBytesStream Body;
        std::int64_t Size = 0;
        std::int32_t Status = 0;
        QString ContentType, ContentCharset;
        // With an empty progress callback nothing can cancel, so false here means a status other
        // than 200, and the body is still converted.
        const bool Ok = Client.Get(URL, &Body, Size, Status, ContentType, ContentCharset, {}, Headers);
        // The body of an error page is the answer too.
        Response = ContentCharset == u"utf-8" || ContentCharset == u"utf8" ? QString::fromUtf8(Body.Bytes())
                                                                           : FromAnsi(Body.Bytes());
        return Ok;
    } catch (...) {
        Response.clear();
        return false;
    }
}
