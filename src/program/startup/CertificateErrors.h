#pragma once
// A server whose TLS certificate the client refused, and how the start-up tells it: on the login
// dialog's error page, in the reconnect dialog's log and in the error log, in Czech and English,
// with the server's address. The certificate is never accepted and the server never counted as
// one that is down.
#include "package/messaging/RudeIOSSLSocket.h"

#include <QString>
#include <QStringList>

class TObject;
class TRudeIOClientSocket;

struct TCertificateRefusal
{
    TRudeSSLCertFailure Kind = scfNone;
    // "host:port" of the server.
    QString Address;
    // The TLS library's own words.
    QString Detail;
    // The file of the certificate authorities the client trusts (empty: the system's).
    QString CaFile;

    bool Refused() const { return Kind != scfNone; }
};

// The refusal of the socket's last handshake (Kind scfNone when its certificate was not refused).
TCertificateRefusal CertificateRefusalOf(const TRudeIOClientSocket *Socket);
// Whether Sender, a client wire that reports an error, failed on a certificate it refused (the
// dialogs then tell the cause themselves instead of an error box).
bool WireRefusedCertificate(TObject *Sender);
// The cause in a line of each language: Czech first, then English.
QStringList CertificateRefusalLines(const TCertificateRefusal &R);
// The login dialog's error page: the heading and the cause in the dialog's two-language style,
// then what the user can do.
QString CertificateRefusalPage(const TCertificateRefusal &R);
// What the user can check for the cause, in both languages (HTML).
QString CertificateRefusalAdvice(const TCertificateRefusal &R);
// Adds the cause to the program's error log (both languages, the library's words).
void LogCertificateRefusal(const TCertificateRefusal &R);
