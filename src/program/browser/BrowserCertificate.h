#pragma once
// Certificates of the pages the browsers show: the chain a page's server presents, its fields as
// the certificate dialog lists them, and the error page a frame shows in place of a page whose
// certificate the engine refused.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

// A page the engine refused for its certificate: the address, the engine's words for the cause
// and the chain the server presented.
struct TRefusedCertificate
{
    QUrl Url;
    QString Cause;
    QList<QSslCertificate> Chain;
};

// A distinguished name as "CN=..., O=...", its parts in the certificate's order.
QString CertificateNameText(const QSslCertificate &Certificate, bool Issuer);
// "d.M.yyyy HH:mm:ss" in local time.
QString CertificateDateText(const QDateTime &When);
// The SHA-256 fingerprint: upper-case byte pairs separated by colons.
QString CertificateFingerprintText(const QSslCertificate &Certificate);

// The page a frame shows for a refused page: why, and the subject and issuer of the server's
// certificate (both languages, as the program's other certificate messages).
QString CertificateErrorPage(const TRefusedCertificate &Refused);

// The chain that the server at Host:Port presents in its TLS handshake, whatever its validity
// (nothing is sent after the handshake); empty with Error set when no handshake came about
// within TimeoutMs.
QList<QSslCertificate> FetchCertificateChain(const QString &Host, quint16 Port, int TimeoutMs, QString &Error);
