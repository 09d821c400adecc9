// The gallery of the start-up's windows at 96 and 144 DPI, written to <build>/login.png: the
// login dialog for the development instance ("VÝVOJ") with a refused login, its database-error
// page, the page of a refused server certificate, the reconnect dialog's log after a failed
// search, and the shutdown wait window, with the program's own icons and pictures.
#include "GalleryTestSupport.h"
#include "LoginTestSupport.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/CertificateErrors.h"
#include "program/startup/ZpFormWaitForTermination.h"
#include "program/startup/dlgTamsoLogin.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpMemo.h"
#include "package/tabs/ZpCoolPages.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace LoginGalleryHelpers {

QImage LoginShot(bool ErrorPage)
{
    TDialogLogin *D = GalleryLoginDialog();
    if (ErrorPage) {
        D->SetActivePage(D->PageSheetDBError);
    } else {
        D->SetActivePage(D->PageSheetLogin);
        D->EditName->SetText(QStringLiteral("novak"));
        D->LabelError->SetText(TDialogLogin::LoginErrorText(-1, QStringLiteral("Neplatné jméno nebo heslo."),
                                                            QStringLiteral("Invalid user name or password.")));
        D->LabelError->SetVisible(true);
    }
    D->LabelDBC->SetText(QStringLiteral("DBC: 1"));
    const QImage Img = FramedShot(D);
    FreeShownForm(D);
    return Img;
}

// The error page in place of the login when the server's certificate was refused: the cause, the
// authority file the client trusts, and what to check.
QImage CertificateShot()
{
    TDialogLogin *D = GalleryLoginDialog();
    TCertificateRefusal Refusal;
    Refusal.Kind = scfUntrusted;
    Refusal.Address = QStringLiteral("127.0.0.1:9355");
    Refusal.CaFile = QStringLiteral("/etc/zephro/ca.pem");
    D->ShowCertificateRefusal(Refusal);
    D->SetActivePage(D->PageSheetDBError);
    D->LabelDBC->SetText(QStringLiteral("DBC: 1"));
    const QImage Img = FramedShot(D);
    FreeShownForm(D);
    return Img;
}

QImage ReconnectShot()
{
    auto *D = new TDialogTamsoLogin(nullptr);
    D->AfterConstruction();
    D->FirstActivate = false;
    D->TimerAnim->SetEnabled(false);
    for (const char *Line : {"Pokus o obnovení připojení. 14.12.2026 10:41:07", "Tamso server: ", "Tamso server: ",
                             "Nebyl nalezen aplikační server. Zkuste to později nebo ukončete Zephro."})
        D->Log(QString::fromUtf8(Line));
    const QImage Img = FramedShot(D);
    FreeShownForm(D);
    return Img;
}

QImage WaitShot()
{
    auto *W = new TZpFormWaitForTermination(nullptr);
    W->AfterConstruction();
    W->TimerAnimTimer(W);
    const QImage Img = FramedShot(W);
    FreeShownForm(W);
    return Img;
}

QImage Section(int DPI)
{
    return GallerySection(DPI, [] { return std::vector<QImage>{LoginShot(false), LoginShot(true), CertificateShot(), ReconnectShot(), WaitShot()}; });
}

TEST(LoginGallery, WritesLoginPng)
{
    VisualTest::PinFontAndFreshCore();
    TLoginGuard Guard;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    WriteGalleryAt96And144(Section, QStringLiteral("login.png"));
}

// A screen lower than the dialog at its DPI (1280 x 800 at 144 DPI, where the dialog's design
// size becomes 870 x 849): the login page and the about page (the main window's "O programu")
// lie whole on the screen, with every button and text of the page inside it. The about page goes
// into <build>/login_about.png, on that screen at 96 and 144 DPI.
TEST(LoginGallery, TheDialogFitsALowScreen)
{
    VisualTest::PinFontAndFreshCore();
    TLoginGuard Guard;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    const TRect Work(0, 0, 1280, 800);
    const auto Section = [&](int DPI) {
        TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        Screen->OverrideMonitors({{Work, Work, DPI}});
        Screen->OverridePixelsPerInch(DPI);
        EXPECT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0)));
        TDialogLogin *D = GalleryLoginDialog();
        QImage About;
        for (TZpCoolPageSheet *Page : {D->PageSheetLogin, D->PageSheetABout}) {
            SCOPED_TRACE(Page->Name().toStdString() + " at " + std::to_string(DPI));
            D->SetActivePage(Page);
            if (Page == D->PageSheetABout)
                D->RefreshOProgramu();
            const QImage Shot = FramedShot(D);
            if (Page == D->PageSheetABout)
                About = Shot;
            EXPECT_LE(D->Width(), Work.Width());
            EXPECT_LE(D->Height(), Work.Height());
            // The page lies in the window, and every button and text shown on it lies in the page.
            EXPECT_TRUE(D->rect().contains(QRect(Page->mapTo(D, QPoint(0, 0)), Page->size())));
            for (TControl *C : Page->findChildren<TControl *>()) {
                if (!C->isVisibleTo(Page) || (!dynamic_cast<TZpImBtn *>(C) && !dynamic_cast<TZpLabel *>(C)))
                    continue;
                const QRect R(C->mapTo(Page, QPoint(0, 0)), C->size());
                EXPECT_TRUE(Page->rect().contains(R)) << C->Name().toStdString();
            }
        }
        FreeShownForm(D);
        Screen->OverridePixelsPerInch(0);
        Screen->OverrideMonitors({});
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        return About;
    };
    const QImage A = Section(96);
    const QImage B = Section(144);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("login_about.png")));
}

} // namespace LoginGalleryHelpers
