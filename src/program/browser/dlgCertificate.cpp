#include "program/browser/dlgCertificate.h"

#include "program/browser/BrowserCertificate.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpPanel.h"

#include <QDateTime>

namespace {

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
    ZpLabelAdresa = NewLabel(QStringLiteral("ZpLabelAdresa"), this);
    ZpLabelAdresa->SetHeight(GetDPIpix(30));
    ZpLabelPricina = NewLabel(QStringLiteral("ZpLabelPricina"), this);
    ZpLabelPricina->SetTop(GetDPIpix(40));
    ZpLabelPricina->SetVisible(false);

    ZpPanelChain = new TZpPanel(this);
    ZpPanelChain->SetName(QStringLiteral("ZpPanelChain"));
    ZpPanelChain->SetParent(this);
    ZpPanelChain->SetCaption(QString());
    ZpPanelChain->SetBevelOuter(bvNone);
    ZpPanelChain->SetColor(clWindow);
    ZpPanelChain->SetBorderWidth(GetDPIpix(10));
    ZpPanelChain->SetAlign(alClient);
}

TZpDialogCertificate::~TZpDialogCertificate() = default;

QStringList TZpDialogCertificate::CertificateLines(const QSslCertificate &Certificate)
{
    const QString Fingerprint = CertificateFingerprintText(Certificate);
    // The fingerprint's 32 bytes on two lines of 16.
    return {TrA(cCertSubject) + u' ' + CertificateNameText(Certificate, false),
            TrA(cCertIssuer) + u' ' + CertificateNameText(Certificate, true),
            TrA(cCertValidity) + QStringLiteral(" od ") + CertificateDateText(Certificate.effectiveDate()) +
                QStringLiteral(" do ") + CertificateDateText(Certificate.expiryDate()),
            TrA(cCertFingerprint) + u' ' + Fingerprint.left(47), Fingerprint.mid(48)};
}

void TZpDialogCertificate::SetChain(const QString &Address, const QList<QSslCertificate> &Chain, const QString &Cause)
{
    ZpLabelAdresa->SetText(QStringLiteral("<font size=10><b>") + Text2HTML(TrA(QStringLiteral("Certifikát stránky")), false) +
                           QStringLiteral("</b> ") + Text2HTML(Address, false) + QStringLiteral("</font>"));
    ZpLabelPricina->SetVisible(!Cause.isEmpty());
    ZpLabelPricina->SetText(QStringLiteral("<font color=#B42318><b>") +
                            Text2HTML(TrA(QStringLiteral("Stránka nebyla zobrazena:")), false) +
                            QStringLiteral("</b> ") + Text2HTML(Cause, false) + QStringLiteral("</font>"));
    for (TZpLabel *L : Lines)
        delete L;
    Lines.clear();
    int Top = 0;
    const auto Add = [&](const QString &Html, int Height) {
        auto *L = new TZpLabel(this);
        L->SetParent(ZpPanelChain);
        L->SetHTMLEnabled(true);
        L->SetAutoSize(false);
        L->SetTop(Top += Height);
        L->SetHeight(GetDPIpix(Height));
        L->SetAlign(alTop);
        Lines << L;
        L->SetText(Html);
    };
    if (Chain.isEmpty())
        Add(Text2HTML(TrA(QStringLiteral("Server nepředložil žádný certifikát.")), false), 22);
    for (qsizetype I = 0; I < Chain.size(); ++I) {
        const QStringList Texts = CertificateLines(Chain[I]);
        Add(QStringLiteral("<b>%1. ").arg(I + 1) + Text2HTML(CertificateNameText(Chain[I], false), false) +
                QStringLiteral("</b>"),
            26);
        for (int K = 0; K < Texts.size(); ++K) {
            const QString &T = Texts[K];
            const qsizetype Colon = K < 4 ? T.indexOf(u':') : -1;
            Add(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") +
                    (Colon > 0 ? QStringLiteral("<font color=#52606D>") + Text2HTML(T.left(Colon + 1), false) +
                                     QStringLiteral("</font>") + Text2HTML(T.mid(Colon + 1), false)
                               : QStringLiteral("<font color=#52606D>") +
                                     QString(TrA(cCertFingerprint).size() + 1, QChar(0xA0)) +
                                     QStringLiteral("</font>") + Text2HTML(T, false)),
                20);
        }
    }
    const int Height = 30 + (Cause.isEmpty() ? 0 : 22) + 20 + int(Chain.size()) * (26 + 5 * 20) + 38 + 10;
    SetClientHeight(GetDPIpix(std::max(Height, 200)));
}
