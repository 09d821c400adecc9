#include "program/startup/CertificateErrors.h"

#include "program/startup/ZephroHost.h"

#include "package/messaging/RudeIOClientSocket.h"
#include "package/messaging/RudeIONativeClientWire.h"

TCertificateRefusal CertificateRefusalOf(const TRudeIOClientSocket *Socket)
{
    TCertificateRefusal R;
    if (!Socket || !Socket->Socket())
        return R;
    R.Kind = Socket->Socket()->SSLCertFailure();
    R.Address = Socket->Address() + u':' + QString::number(Socket->Port());
    R.Detail = Socket->Socket()->SSLCertError();
    return R;
}

bool WireRefusedCertificate(TObject *Sender)
{
    auto *W = dynamic_cast<TRudeIONativeClientWire *>(Sender);
    return W && CertificateRefusalOf(W->ClientSocket()).Refused();
}

QStringList CertificateRefusalLines(const TCertificateRefusal &R)
{
    const QString A = R.Address;
    switch (R.Kind) {
    case scfNone: return {};
    case scfUntrusted:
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
    return {};
}

QString CertificateRefusalPage(const TCertificateRefusal &R)
{
    const QStringList L = CertificateRefusalLines(R);
    if (L.size() < 2)
        return QString();
    return QStringLiteral("<font size=5 color=red><b>Nedůvěryhodný server!</b></font><br><font color=red>Untrusted "
                          "server!</font><br><br><b>") +
           L[0].toHtmlEscaped() + QStringLiteral("</b><br>") + L[1].toHtmlEscaped() +
           QStringLiteral("<br><br>Spojení nebylo navázáno. Zkontrolujte datum a čas počítače nebo nás kontaktujte."
                          "<br>No connection was made. Check the computer's date and time or contact us.");
}

void LogCertificateRefusal(const TCertificateRefusal &R)
{
    const QStringList L = CertificateRefusalLines(R);
    if (L.isEmpty())
        return;
    if (IZephroHost *Host = ZephroHost())
        Host->AddErrorLog(L.join(QStringLiteral(" / ")) + QStringLiteral(" [") + R.Detail + u']');
}
