/*
 * Builds and fills a dialog that shows a web page's certificate chain as stacked one-line HTML
 * labels. The constructor lays out the fixed parts once: a head with the address and a reason
 * line, a client area for the chain and a bottom panel with the closing button. SetChain then does
 * the variable part on each call: it rewrites the head, replaces the chain's labels with new ones
 * made from the plain text of CertificateLines, and sizes the window to the number of
 * certificates.
 */
#include "program/browser/dlgCertificate.h"

#include "program/browser/BrowserCertificate.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpPanel.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Kept untranslated, because these constants are initialised before main runs; CertificateLines
// passes each through TrA when it builds the lines. The colon matters: SetChain splits label from
// value at it.
const QString cCertSubject = QStringLiteral("Vydáno pro:");
const QString cCertIssuer = QStringLiteral("Vydal:");
const QString cCertValidity = QStringLiteral("Platnost:");
const QString cCertFingerprint = QStringLiteral("Otisk SHA-256:");

} // namespace

TZpDialogCertificate::TZpDialogCertificate(TComponent *AOwner) : TZpForm(AOwner)
{
    SetName(QStringLiteral("ZpDialogCertificate"));
    SetCaption(TrA(QStringLiteral("Certifikát stránky")));
    SetColor(clWindow);
    Font()->SetName(QStringLiteral("DejaVu Sans"));
    Font()->SetHeight(-12);
    SetClientWidth(GetDPIpix(620));
    SetClientHeight(GetDPIpix(200));

    ZpPanelButtons = new TZpPanel(this);
    ZpPanelButtons->SetName(QStringLiteral("ZpPanelButtons"));
    ZpPanelButtons->SetParent(this);
    ZpPanelButtons->SetCaption(QString());
    ZpPanelButtons->SetAlign(alBottom);
    ZpPanelButtons->SetHeight(GetDPIpix(38));
    ZpPanelButtons->SetBevelOuter(bvNone);
    ZpPanelButtons->SetBorderWidth(GetDPIpix(6));
    ZpButtonZavri = new TZpButton(this);
    ZpButtonZavri->SetName(QStringLiteral("ZpButtonZavri"));
    ZpButtonZavri->SetParent(ZpPanelButtons);
    ZpButtonZavri->SetCaption(TrA(QStringLiteral("Zavřít")));
    ZpButtonZavri->SetImageIndex(3);
    ZpButtonZavri->SetWidth(GetDPIpix(96));
    ZpButtonZavri->SetAlign(alRight);
    ZpButtonZavri->SetCancel(true);
    ZpButtonZavri->OnPress = [this](TObject *) { Close(); };

    const auto NewLabel = [this](const QString &Name, TWinControl *Parent) {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(Parent);
        L->SetHTMLEnabled(true);
        L->SetAutoSize(false);
        L->SetAlign(alTop);
        L->SetHeight(GetDPIpix(22));
        return L;
    };
    // The head and the chain: white, flat, with a margin.
    const auto NewPanel = [this](const QString &Name, TAlign Align) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(this);
        P->SetCaption(QString());
        P->SetBevelOuter(bvNone);
        P->SetColor(clWindow);
        P->SetBorderWidth(GetDPIpix(10));
        P->SetAlign(Align);
        return P;
    };
    ZpPanelHead = NewPanel(QStringLiteral("ZpPanelHead"), alTop);
    // One label of 22 between two borders of 10 gives 42; SetChain raises it to 64 when the reason
    // line, another 22, is shown.
    ZpPanelHead->SetHeight(GetDPIpix(42));
    ZpLabelAdresa = NewLabel(QStringLiteral("ZpLabelAdresa"), ZpPanelHead);
    ZpLabelPricina = NewLabel(QStringLiteral("ZpLabelPricina"), ZpPanelHead);
    // Below the address label, so that the top alignment places the reason second. It stays hidden
    // until SetChain is given a cause.
    ZpLabelPricina->SetTop(GetDPIpix(30));
    ZpLabelPricina->SetVisible(false);

    ZpPanelChain = NewPanel(QStringLiteral("ZpPanelChain"), alClient);
}

TZpDialogCertificate::~TZpDialogCertificate() = default;

// Returns six lines in a fixed order: subject, issuer, validity, the fingerprint's label and its
// two halves. SetChain relies on those positions. Sixteen two-character bytes with 15 separators
// take 47 characters, so left(47) is the first half, the separator at index 47 is dropped and
// mid(48) starts with byte 17. The text is plain; whoever displays it as HTML must convert it.
QStringList TZpDialogCertificate::CertificateLines(const QSslCertificate &Certificate)
{
    const QString Fingerprint = CertificateFingerprintText(Certificate);
    // The fingerprint's 32 bytes on two lines of 16 below its label.
    return {TrA(cCertSubject) + u' ' + CertificateNameText(Certificate, false),
            TrA(cCertIssuer) + u' ' + CertificateNameText(Certificate, true),
            TrA(cCertValidity) + QStringLiteral(" od ") + CertificateDateText(Certificate.effectiveDate()) +
                QStringLiteral(" do ") + CertificateDateText(Certificate.expiryDate()),
            TrA(cCertFingerprint), Fingerprint.left(47), Fingerprint.mid(48)};
}

// May be called repeatedly on one dialog: the head is overwritten and the chain's labels are made
// anew. An empty Cause hides the reason line and shrinks the head.
void TZpDialogCertificate::SetChain(const QString &Address, const QList<QSslCertificate> &Chain, const QString &Cause)
{
    ZpLabelAdresa->SetText(QStringLiteral("<b>") + Text2HTML(TrA(QStringLiteral("Certifikát stránky")), false) +
                           QStringLiteral("</b> ") + Text2HTML(Address, false));
    ZpLabelPricina->SetVisible(!Cause.isEmpty());
    ZpPanelHead->SetHeight(GetDPIpix(Cause.isEmpty() ? 42 : 64));
    ZpLabelPricina->SetText(QStringLiteral("<font color=#B42318><b>") +
                            Text2HTML(TrA(QStringLiteral("Stránka nebyla zobrazena:")), false) +
                            QStringLiteral("</b> ") + Text2HTML(Cause, false) + QStringLiteral("</font>"));
    // The labels of the previous call go first, otherwise the new chain would be stacked among the
    // old lines.
    for (TZpLabel *L : Lines)
        delete L;
    Lines.clear();
    int Top = 0;
    const auto Add = [&](const QString &Html, int Height) {
        auto *L = new TZpLabel(this);
        L->SetParent(ZpPanelChain);
        L->SetHTMLEnabled(true);
        L->SetAutoSize(false);
        // Each line below the last, in pixels of this DPI, so that the top alignment keeps the order.
        L->SetTop(Top += GetDPIpix(Height));
        L->SetHeight(GetDPIpix(Height));
        L->SetAlign(alTop);
        Lines << L;
        L->SetText(Html);
    };
    // An empty chain still gets one line, so the dialog says why there is nothing to see.
    if (Chain.isEmpty())
        Add(Text2HTML(TrA(QStringLiteral("Server nepředložil žádný certifikát.")), false), 22);
    for (qsizetype I = 0; I < Chain.size(); ++I) {
        const QStringList Texts = CertificateLines(Chain[I]);
        // The number is filled in before the name is appended, so a "%1" inside a certificate's
        // name stays as it is.
        Add(QStringLiteral("<b>%1. ").arg(I + 1) + Text2HTML(CertificateNameText(Chain[I], false), false) +
                QStringLiteral("</b>"),
            26);
        for (int K = 0; K < Texts.size(); ++K) {
            const QString &T = Texts[K];
            const QString Indent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
            // Indexes 4 and 5 are the fingerprint's halves. They carry no label, so they must not
            // reach the split at the colon below.
            if (K >= 4) {
                // The fingerprint's two lines under its label, set in.
                Add(Indent + Indent + Text2HTML(T, false), 20);
                continue;
            }
            // Only the first colon divides the grey label from the value, so later colons stay in
            // the value. If a translation has no colon, the index is -1, the label part is empty
            // and the whole line is shown uncoloured.
            const qsizetype Colon = T.indexOf(u':');
            Add(Indent + QStringLiteral("<font color=#52606D>") + Text2HTML(T.left(Colon + 1), false) +
                    QStringLiteral("</font>") + Text2HTML(T.mid(Colon + 1), false),
                20);
        }
    }
    // Head, the chain panel's two borders of 10, 146 for each certificate (a title of 26 and six
    // lines of 20) and the button panel's 38. Two certificates without a cause give 42 + 20 + 292
    // + 38 = 392. An empty chain is counted as one certificate.
    const int Height = (Cause.isEmpty() ? 42 : 64) + 20 + int(std::max<qsizetype>(Chain.size(), 1)) * (26 + 6 * 20) + 38;
    SetClientHeight(GetDPIpix(std::max(Height, 200)));
}
