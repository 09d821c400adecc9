/*
 * Turns a refused TLS handshake into texts for the user and the log. CertificateRefusalOf copies
 * the facts out of the socket into a plain record, and the other functions work from that record
 * alone, so it can be kept after the socket is gone. CertificateRefusalLines words the cause and
 * is shared by the page and the log, while the page adds the advice. A record of kind scfNone
 * yields no lines, an empty page and no log entry.
 */
#include "program/startup/CertificateErrors.h"

#include "program/startup/ZephroHost.h"

#include "package/messaging/RudeIOClientSocket.h"
#include "package/messaging/RudeIONativeClientWire.h"

TCertificateRefusal CertificateRefusalOf(const TRudeIOClientSocket *Socket)
{
    TCertificateRefusal R;
    // Without a socket the default record is returned, which reads as "not refused".
    if (!Socket || !Socket->Socket())
        return R;
    R.Kind = Socket->Socket()->SSLCertFailure();
    R.Address = Socket->Address() + u':' + QString::number(Socket->Port());
    R.Detail = Socket->Socket()->SSLCertError();
    R.CaFile = QString::fromLocal8Bit(Socket->SSLCAFile());
    return R;
}

bool WireRefusedCertificate(TObject *Sender)
{
    // The cast gives null for a null Sender or an object of another class, and the answer is then
    // false.
    auto *W = dynamic_cast<TRudeIONativeClientWire *>(Sender);
    return W && CertificateRefusalOf(W->ClientSocket()).Refused();
}

// Returns either no lines or exactly two; the page relies on this when it takes L[0] and L[1].
QStringList CertificateRefusalLines(const TCertificateRefusal &R)
{
    const QString A = R.Address;
    switch (R.Kind) {
    case scfNone: return {};
    // Only the Czech line names the CA file. Both values go into one arg call, which replaces them
    // in a single pass, so a "%1" inside a path stays as it is.
    case scfUntrusted:
        // The authority the client trusts is the one of its CA file: that is the file to look at.
        if (!R.CaFile.isEmpty())
            return {QStringLiteral("Certifikát serveru %1 nevydala důvěryhodná certifikační autorita (\"%2\").")
                        .arg(A, R.CaFile),
                    QStringLiteral("The certificate of the server %1 is not from a trusted certificate authority.").arg(A)};
        return {QStringLiteral("Certifikát serveru %1 nevydala důvěryhodná certifikační autorita.").arg(A),
                QStringLiteral("The certificate of the server %1 is not from a trusted certificate authority.").arg(A)};
    case scfNameMismatch:
        return {QStringLiteral("Certifikát serveru %1 byl vydán pro jiné jméno serveru.").arg(A),
                QStringLiteral("The certificate of the server %1 was issued for another server name.").arg(A)};
    case scfExpired:
        return {QStringLiteral("Certifikát serveru %1 vypršel nebo ještě neplatí.").arg(A),
                QStringLiteral("The certificate of the server %1 has expired or is not valid yet.").arg(A)};
    case scfOther:
        return {QStringLiteral("Certifikát serveru %1 byl odmítnut (%2).").arg(A, R.Detail),
                QStringLiteral("The certificate of the server %1 was refused (%2).").arg(A, R.Detail)};
    }
    // Reached only by a value outside the enumeration, which is treated as no refusal.
    return {};
}

QString CertificateRefusalPage(const TCertificateRefusal &R)
{
    const QStringList L = CertificateRefusalLines(R);
    if (L.size() < 2)
        return QString();
    // The two lines are escaped because they can hold the server's address, a path and the
    // library's words, where a "<" must show as text. The advice is appended unescaped, since it
    // brings its own <br> tags.
    return QStringLiteral("<font size=5 color=red><b>Nedůvěryhodný server!</b></font><br><font color=red>Untrusted "
                          "server!</font><br><br><b>") +
           L[0].toHtmlEscaped() + QStringLiteral("</b><br>") + L[1].toHtmlEscaped() + QStringLiteral("<br><br>") +
           CertificateRefusalAdvice(R);
}

QString CertificateRefusalAdvice(const TCertificateRefusal &R)
{
    // What to check follows from the cause: the clock only matters for a certificate out of date.
    switch (R.Kind) {
    case scfExpired:
        return QStringLiteral("Spojení nebylo navázáno. Zkontrolujte datum a čas počítače nebo nás kontaktujte."
                              "<br>No connection was made. Check the computer's date and time or contact us.");
    case scfUntrusted:
        return QStringLiteral("Spojení nebylo navázáno. Zkontrolujte soubor autorit (tls/ca-file) nebo nás kontaktujte."
                              "<br>No connection was made. Check the authority file (tls/ca-file) or contact us.");
    case scfNameMismatch:
        return QStringLiteral("Spojení nebylo navázáno. Zkontrolujte adresu serveru nebo nás kontaktujte."
                              "<br>No connection was made. Check the server's address or contact us.");
    // Covers scfOther, where the cause gives no hint of what to check.
    default:
        return QStringLiteral("Spojení nebylo navázáno. Kontaktujte nás.<br>No connection was made. Please contact us.");
    }
}

void LogCertificateRefusal(const TCertificateRefusal &R)
{
    const QStringList L = CertificateRefusalLines(R);
    if (L.isEmpty())
        return;
    // The library's words are added for each kind, since the lines themselves hold them only for
    // scfOther. Without a host nothing is logged.
    if (IZephroHost *Host = ZephroHost())
        Host->AddErrorLog(L.join(QStringLiteral(" / ")) + QStringLiteral(" [") + R.Detail + u']');
}
