#pragma once
// Blocking HTTP(S) requests for code that has no event loop to wait in: worker threads, and the
// user-interface thread where the caller must have the answer before it goes on. Each request
// runs on a helper thread of its own with its own network access manager while the caller waits,
// so no message of the caller's thread runs in between. Certificates are always verified: against
// the system's authorities plus those of an optional PEM file. Redirects are not followed.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The longest answer body taken. The answers are an identity provider's JSON (tokens of a few
// kilobytes); a longer answer is cut off and refused as a failed transfer (Status 0), so a
// broken or hostile server cannot make the program hold or parse an endless text.
inline constexpr qint64 cMaxHttpBodyBytes = 1024 * 1024;

struct THttpRequest
{
    QByteArray Method = "GET";
    QUrl Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    // Further certificate authorities (PEM); empty: the system's alone.
    QString CaFile;
    // The longest the whole transfer may take.
    int TimeoutMs = 30000;
};

struct THttpResponse
{
    // The HTTP status; 0 when no answer came (Error says why).
    int Status = 0;
    // The Content-Type header as sent.
    QByteArray ContentType;
    QByteArray Body;
    QString Error;
};

THttpResponse HttpRequest(const THttpRequest &Request);

// An "application/x-www-form-urlencoded" body of the fields in their order.
QByteArray HttpFormBody(const QList<QPair<QString, QString>> &Fields);
