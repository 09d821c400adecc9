#pragma once
// HTTPS downloads of the shell (the web version check, the program's update): GET of an address,
// directly or through the HTTP proxy that a proxy text names, with the server's certificate
// verified against the system's authorities and those of HttpsCaFile. Redirects are not followed.
#include "platform/DateUtils.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <functional>

class TStream;

// Further certificate authorities (PEM) for these downloads; empty: the system's alone. The
// start-up sets it from the deployment.
extern QString HttpsCaFile;
// The longest a download may go without receiving anything, in milliseconds.
extern int HttpsStallTimeoutMs;

// During the transfer, on the caller's thread: bytes expected (-1 unknown) and received, elapsed
// and estimated remaining time, the same amounts in whole MiB, the percentage; Final on the last
// call. Setting Cancel stops the transfer.
using THttpsProgressEvent =
    std::function<void(std::int64_t TotalB, std::int64_t CurrentB, bool &Cancel, TDateTime Elapsed, TDateTime Remaining,
                       std::int32_t MaxMB, std::int32_t AktMB, std::int32_t Percent, bool Final)>;

// A header sent with the request.
using THttpsHeaders = QList<QPair<QByteArray, QByteArray>>;

// The proxy for secure traffic from a proxy text: "host:port" for both kinds, or
// "HTTP:host:port HTTPS:host:port"; false when the text names none.
bool HttpsProxyFromText(const QString &ProxyText, QString &Host, std::uint16_t &Port);

// GET of URL; Response is emptied, then receives the body, as UTF-8 when the answer's charset is
// "utf-8" or "utf8", else in the ANSI code page. True when the page was read (status 200).
bool GETHttpsPageContentAsStr(bool UseProxy, const QString &ProxyStr, const QString &URL, QString &Response,
                              const THttpsHeaders &Headers = {});
// GET of URL into Stream (written on the caller's thread as the bytes arrive), with OnProgress.
// Size: the bytes received; ServerStatusCode: the HTTP status (0 without an answer). True when the
// whole body arrived with status 200 and no cancel.
bool GETHttpsPageContentToStream(bool UseProxy, const QString &ProxyText, const QString &URL, std::int64_t &Size,
                                 std::int32_t &ServerStatusCode, TStream *Stream, const THttpsProgressEvent &OnProgress,
                                 const THttpsHeaders &Headers = {});
