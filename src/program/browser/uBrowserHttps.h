#pragma once
// HTTPS downloads of the shell (the web version check, the program's update): one GET per client
// object, the body written into a stream on the caller's thread, progress with the elapsed time
// and the estimated duration, and an optional HTTP proxy. The server's certificate is verified
// against the system's authorities and those of HttpsCaFile. Redirects are not followed.
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

class TStream;

// Further certificate authorities (PEM) for these downloads; empty: the system's alone. The
// start-up sets it from the deployment.
extern QString HttpsCaFile;
// The longest a download may go without receiving anything, in milliseconds.
extern int HttpsStallTimeoutMs;

// During the transfer, on the caller's thread: bytes expected (never below those received) and
// received, elapsed time and the estimated whole duration (0 while no percent is done), the two
// amounts in MiB rounded to the nearest (halves to even), the percentage done (truncated); Final
// only on the last call of a download that was not cancelled. Setting Cancel stops the transfer.
using TSimpleProgressEvent = std::function<void(std::int64_t TotalB, std::int64_t CurrentB, bool &Cancel,
                                                TDateTime CasUbehl, TDateTime CasZbyvajici, std::int32_t PoziceMaxMB,
                                                std::int32_t PoziceAktMB, std::int32_t Procenta, bool FinalniVolani)>;
using THttpsProgressEvent = TSimpleProgressEvent;

// A header sent with the request.
using THttpsHeaders = QList<QPair<QByteArray, QByteArray>>;

// A download that could not be made: no answer, a refused certificate, a broken transfer.
class ESimpleHTTPClientError : public Exception
{
public:
    using Exception::Exception;
};

// The proxy for secure traffic from a proxy text: "host" or "host:port" (port 3128 when missing
// or not a number; "[v6 address]:port" for an IPv6 literal), or the long form
// "HTTP:host:port HTTPS:host:port", whose HTTPS entry counts. An empty host or the port "0"
// names no proxy (false).
bool HttpsProxyFromText(const QString &ProxyText, QString &Host, std::uint16_t &Port);

class TSimpleHTTPClient
{
public:
    TSimpleHTTPClient(bool PROXY, const QString &PROXYSTR);
    ~TSimpleHTTPClient();
    TSimpleHTTPClient(const TSimpleHTTPClient &) = delete;
    TSimpleHTTPClient &operator=(const TSimpleHTTPClient &) = delete;

    // The proxy the client goes through; an empty host when it goes directly.
    const QString &ProxyHost() const { return FProxyHost; }
    std::uint16_t ProxyPort() const { return FProxyPort; }

    // One GET of URL; the body replaces the content of Strm. ContentType and ContentCharset
    // from the answer's header, in lower case. True when the status is 200 and the download was
    // not cancelled; a transport failure raises ESimpleHTTPClientError.
    bool Get(const QString &URL, TStream *Strm, std::int64_t &Size, std::int32_t &ServerStatusCode,
             QString &ContentType, QString &ContentCharset, const TSimpleProgressEvent &ProgressProc,
             const THttpsHeaders &Headers = {});

private:
    void RefreshCasStazeni(bool FinalniRefresh);

    TStream *FHTTPDataStream = nullptr;
    bool FStopDownload = false;
    std::chrono::steady_clock::time_point FTimeStart;
    std::int64_t FTotalB = 0;
    std::int64_t FCurrentB = 0;
    TSimpleProgressEvent FProgressProc;
    QString FProxyHost;
    std::uint16_t FProxyPort = 0;
};

// The content type and the charset of a Content-Type header value, in lower case; the charset
// only from a parameter that begins exactly with "charset=".
void SplitContentType(const QByteArray &Header, QString &ContentType, QString &ContentCharset);

// GET of URL; Response receives the body (also of an error page), as UTF-8 when the answer's
// charset is "utf-8" or "utf8", else in the ANSI code page. True when the page was read (status
// 200). Never raises: a failure gives False and an empty Response.
bool GETHttpsPageContentAsStr(bool PROXY, const QString &PROXYSTR, const QString &URL, QString &Response,
                              const THttpsHeaders &Headers = {});
// GET of URL into Strm with ProgressProc. Size: the bytes received; ServerStatusCode: the HTTP
// status (0 without an answer). True when the whole body arrived with status 200. Never raises.
bool GETHttpsPageContentToStream(bool PROXY, const QString &PROXYSTR, const QString &URL, std::int64_t &Size,
                                 std::int32_t &ServerStatusCode, TStream *Strm, const TSimpleProgressEvent &ProgressProc,
                                 const THttpsHeaders &Headers = {});
