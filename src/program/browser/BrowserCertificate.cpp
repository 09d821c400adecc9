/*
 * Formats certificate fields for display, fetches a server's chain, and puts an explanatory page
 * where a refused page would have been. A refusal passes through three signals of the page:
 * certificateError stores it in FPendingRefusal, a failed loadFinished moves it to FShownRefusal
 * and loads the error page, and the loadStarted of that error page must not wipe it again. The
 * text functions keep no state.
 */
#include "program/browser/BrowserCertificate.h"

#include "program/browser/BrowserPage.h"
#include "program/browser/BrowserTrust.h"
#include "program/browser/uBrowserHttps.h"

#include "package/richtext/uHTML.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSslSocket>
#include <QWebEngineCertificateError>

QString CertificateNameText(const QSslCertificate &Certificate, bool Issuer)
{
    QStringList Parts;
    const QList<QByteArray> Keys = Issuer ? Certificate.issuerInfoAttributes() : Certificate.subjectInfoAttributes();
    // An attribute can occur more than once in a name, so each value becomes its own part: two OU
    // values A and B give "OU=A, OU=B".
    for (const QByteArray &Key : Keys) {
        const QStringList Values = Issuer ? Certificate.issuerInfo(Key) : Certificate.subjectInfo(Key);
        for (const QString &V : Values)
            Parts << QString::fromLatin1(Key) + u'=' + V;
    }
    return Parts.join(QStringLiteral(", "));
}

QString CertificateDateText(const QDateTime &When)
{
    // Day and month have no leading zero but the time has: "5.3.2024 07:08:09". An invalid date
    // gives an empty string.
    return When.toLocalTime().toString(QStringLiteral("d.M.yyyy HH:mm:ss"));
}

QString CertificateFingerprintText(const QSslCertificate &Certificate)
{
    const QByteArray Digest = Certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList Pairs;
    // Two hex digits make one byte: the 32-byte digest has 64 digits and gives 32 pairs.
    for (qsizetype I = 0; I + 1 < Digest.size(); I += 2)
        Pairs << QString::fromLatin1(Digest.mid(I, 2));
    return Pairs.join(u':');
}

QString CertificateErrorPage(const TRefusedCertificate &Refused)
{
    const auto Esc = [](const QString &T) { return Text2HTML(T, false); };
    // value(0) answers a null certificate for an empty chain, where indexing would be invalid; the
    // rows below then show "-".
    const QSslCertificate Leaf = Refused.Chain.value(0);
    QString Rows;
    // Only Value goes through Esc. Label enters the markup as it is, so it must stay a literal of
    // the program.
    const auto Row = [&](const QString &Label, const QString &Value) {
        Rows += QStringLiteral("<tr><th>") + Label + QStringLiteral("</th><td>") + Esc(Value) + QStringLiteral("</td></tr>");
    };
    Row(QStringLiteral("Adresa / Address"), Refused.Url.toString());
    Row(QStringLiteral("Příčina / Cause"), Refused.Cause);
    Row(QStringLiteral("Vydáno pro / Subject"), Leaf.isNull() ? QStringLiteral("-") : CertificateNameText(Leaf, false));
    Row(QStringLiteral("Vydal / Issuer"), Leaf.isNull() ? QStringLiteral("-") : CertificateNameText(Leaf, true));
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Certifikát stránky není platný</title>"
               "<style>body{font-family:'DejaVu Sans',sans-serif;font-size:13px;color:#1f2933;background:#fbfbfc;"
               "margin:0;padding:28px 32px}h1{font-size:19px;font-weight:600;color:#b42318;margin:0 0 4px}"
               "p{margin:0 0 18px;color:#52606d}table{border-collapse:collapse}th{text-align:left;font-weight:600;"
               "padding:5px 18px 5px 0;vertical-align:top;white-space:nowrap}td{padding:5px 0;word-break:break-all}"
               "tr+tr{border-top:1px solid #e4e7eb}</style></head><body>"
               "<h1>Stránka nebyla zobrazena: certifikát serveru není platný</h1>"
               "<p>The page was not shown: the server's certificate is not valid.</p><table>") +
           Rows + QStringLiteral("</table></body></html>");
}

QList<QSslCertificate> FetchCertificateChain(const QString &Host, quint16 Port, int TimeoutMs, QString &Error)
{
    Error.clear();
    QSslSocket Socket;
    // Only the presented chain is read: the handshake must not stop at a chain it cannot verify.
    Socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    Socket.setPeerVerifyName(Host);
    Socket.connectToHostEncrypted(Host, Port);
    // Blocks the calling thread until the handshake ends, fails or times out.
    if (!Socket.waitForEncrypted(TimeoutMs)) {
        Error = Socket.errorString();
        return {};
    }
    const QList<QSslCertificate> Chain = Socket.peerCertificateChain();
    Socket.abort();
    return Chain;
}

void TZpWebPage::WatchCertificates()
{
    // A site whose certificate is not valid is not shown; the frame shows why in its place. The
    // engine knows the system's authorities only: a server of the deployment's own authority is
    // trusted when its chain verifies against the deployment's CA file, for the page's host.
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError Error) {
        QString Why;
        // Only an unknown authority can be overruled; an error reported as another type, such as
        // an expired certificate, goes straight to the rejection. The chain check stands last
        // because it reads the CA file.
        if (Error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid && Error.isOverridable() &&
            ChainVerifiesWithCaFile(Error.certificateChain(), Error.url(), HttpsCaFile, Why)) {
            Error.acceptCertificate();
            return;
        }
        Error.rejectCertificate();
        FPendingRefusal = {Error.url(), Error.description(), Error.certificateChain()};
    });
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        // This start belongs to the error page set below: the flag is used up once, and the next
        // start, a real navigation, clears the refusal.
        if (FErrorPageLoading) {
            FErrorPageLoading = false;
            return;
        }
        FShowsRefused = false;
        FPendingRefusal = {};
    });
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool Ok) {
        // A load that succeeded keeps its page even if a refusal was noted during it; the next
        // real start drops that note.
        if (Ok || FPendingRefusal.Url.isEmpty())
            return;
        // The order matters. The pending refusal is emptied so that the end of the error page's
        // own load returns early instead of loading it again, and FErrorPageLoading is set before
        // SetOwnHtml so that the start it causes finds the flag.
        FShownRefusal = FPendingRefusal;
        FPendingRefusal = {};
        FShowsRefused = true;
        FErrorPageLoading = true;
        SetOwnHtml(CertificateErrorPage(FShownRefusal), FShownRefusal.Url);
    });
}
