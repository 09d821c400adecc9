#pragma once
// The certificate of the page a browser frame shows: each certificate of the chain its server
// presents, from the server's own to its authority, with its subject, issuer, validity and
// SHA-256 fingerprint, and why the page was refused when it was.
#include "package/visual/ZpForm.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

class TZpButton;
class TZpLabel;
class TZpPanel;

class TZpDialogCertificate : public TZpForm
{
    ZP_CLASSNAME(TZpDialogCertificate)
public:
    explicit TZpDialogCertificate(TComponent *AOwner);
    ~TZpDialogCertificate() override;

    // The chain of the page at Address; Cause: why the page was refused (empty: it was not).
    void SetChain(const QString &Address, const QList<QSslCertificate> &Chain, const QString &Cause);
    // The lines of one certificate as the dialog shows them, without markup.
    static QStringList CertificateLines(const QSslCertificate &Certificate);

    TZpPanel *ZpPanelHead = nullptr;
    TZpLabel *ZpLabelAdresa = nullptr;
    TZpLabel *ZpLabelPricina = nullptr;
    TZpPanel *ZpPanelChain = nullptr;
    TZpPanel *ZpPanelButtons = nullptr;
    TZpButton *ZpButtonZavri = nullptr;
    // One label per line of every certificate, in order.
    QList<TZpLabel *> Lines;
};
