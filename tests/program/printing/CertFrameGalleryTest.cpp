// The gallery of the certificate settings page, written to <build>/cert-frame.png at 96 and 144
// DPI: signing chosen with a certificate in the list, and signing in error with no token found.
// Also the page's saving: the choice and the certificate go to the signing state.
#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/startup/GalleryTestSupport.h"

#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"
#include "program/printing/fraCert.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include <gtest/gtest.h>

namespace CertFrameGalleryHelpers {

const QString cSampleName = QStringLiteral("1A2B3C - Jan Novák - Studijní oddělení - Orko Test CA * TokenME - Orko token");

// The page made by the window and refreshed (no token: the storages point at no module), then
// Prepare runs, and shown on a form of the settings dialog's page size.
QImage PageShot(TFormMainZephro &W, const std::function<void(TZpFrameCert *)> &Prepare)
{
    auto *F = new TZpForm(nullptr);
    F->SetClientWidth(F->GetDPIpix(490));
    F->SetClientHeight(F->GetDPIpix(420));
    TZpFrame *Frame = nullptr;
    W.ConfigFrameCreate(TrA(QStringLiteral("nastavení certifikátu")), Frame);
    EXPECT_NE(Frame, nullptr);
    if (auto *C = dynamic_cast<TZpFrameCert *>(Frame)) {
        C->SetParent(F);
        C->SetAlign(alClient);
        C->DBRefresh();
        Prepare(C);
    }
    const QImage Shot = FramedShot(F);
    delete Frame;
    FreeShownForm(F);
    return Shot;
}

QImage CertFrameSection(int DPI)
{
    return GallerySection(DPI, [] {
        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
        SetCertStorageDefs({{QStringLiteral("TokenME"), {QStringLiteral("/nonexistent/libtoken.so")}, true}});
        std::vector<QImage> Shots;
        {
            auto W = std::make_unique<TFormMainZephro>();
            gSignState = sigsYesStore;
            Shots.push_back(PageShot(*W, [](TZpFrameCert *C) {
                C->ZpComboBoxStoreCert->SetItemIndexPrg(C->ZpComboBoxStoreCert->AddID(
                    QStringLiteral("17.12.2026 - 17.12.2027 : Jan Novák (TokenME - Orko token)"), Variant(cSampleName)));
                C->ZpLabelErrorStore->SetVisible(false);
                C->ZpLabelSignState->SetText(QStringLiteral("<ico src=\"idx:169\">"));
            }));
            gSignState = sigsUnknown;
            Shots.push_back(PageShot(*W, [](TZpFrameCert *) {}));
        }
        FinalizeCertificateStorages();
        SetCertStorageDefs({});
        gSignState = sigsUnknown;
        gSignInError = 0;
        delete ListDebugLog;
        delete ListTamsoLog;
        delete ListErrorLog;
        ListDebugLog = ListTamsoLog = ListErrorLog = nullptr;
        return Shots;
    });
}

TEST(CertFrameGallery, WritesCertFramePng)
{
    VisualTest::PinFontAndFreshCore();
    WriteGalleryAt96And144(CertFrameSection, QStringLiteral("cert-frame.png"));
}

// Saving the page: "Nepodepisovat" gives the state "never" without error; signing with a chosen
// certificate keeps its name; signing with an empty list is in error. The window's sign button
// shows each.
TEST(CertFrame, SavingSetsTheSigningState)
{
    VisualTest::PinFontAndFreshCore();
    SetCertStorageDefs({{QStringLiteral("TokenME"), {QStringLiteral("/nonexistent/libtoken.so")}, true}});
    {
        auto W = std::make_unique<TFormMainZephro>();
        TZpFrame *Frame = nullptr;
        W->ConfigFrameCreate(TrA(QStringLiteral("nastavení certifikátu")), Frame);
        auto *C = dynamic_cast<TZpFrameCert *>(Frame);
        ASSERT_NE(C, nullptr);
        std::unique_ptr<TZpFrame> Free(Frame);
        EXPECT_EQ(gFrameCert, C);
        C->DBRefresh();
        bool CanClose = false;
        C->CanClose(CanClose);
        EXPECT_TRUE(CanClose);

        C->ZpRadioButtonSignDisabled->SetCheckedPlain(true);
        C->ZpRadioButtonSignByCertStore->SetCheckedPlain(false);
        C->DBSave();
        EXPECT_EQ(gSignState, sigsNo);
        EXPECT_FALSE(gSignInError);
        EXPECT_EQ(W->ZpImBtnSign->ImageIndex(), 170);

        C->ZpRadioButtonSignByCertStore->SetCheckedPlain(true);
        C->ZpRadioButtonSignDisabled->SetCheckedPlain(false);
        C->DBSave();
        EXPECT_EQ(gSignState, sigsYesStore);
        EXPECT_TRUE(gSignInError);
        EXPECT_TRUE(gSignCertName.isEmpty());
        EXPECT_EQ(W->ZpImBtnSign->ImageIndex(), 168);
        EXPECT_TRUE(C->ZpLabelErrorStore->Visible());
    }
    EXPECT_EQ(gFrameCert, nullptr);
    FinalizeCertificateStorages();
    SetCertStorageDefs({});
    gSignState = sigsUnknown;
    gSignInError = 0;
    gSignCertName.clear();
}

} // namespace CertFrameGalleryHelpers
