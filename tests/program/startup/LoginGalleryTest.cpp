// The gallery of the start-up's windows at 96 and 144 DPI, written to <build>/login.png: the
// login dialog for the development instance ("VÝVOJ") with a refused login, its database-error
// page, the reconnect dialog's log after a failed search, and the shutdown wait window, with the
// program's own icons and pictures.
#include "GalleryTestSupport.h"
#include "LoginTestSupport.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/ZpFormWaitForTermination.h"
#include "program/startup/dlgTamsoLogin.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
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
    return GallerySection(DPI, [] { return std::vector<QImage>{LoginShot(false), LoginShot(true), ReconnectShot(), WaitShot()}; });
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

} // namespace LoginGalleryHelpers
