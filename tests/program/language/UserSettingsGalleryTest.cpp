// The gallery of the user's settings pages, written to <build>/user-settings.png at 96 and 144
// DPI: the general page as loaded (boxes on and off, the three combos, one without a selection),
// the administration page, the consent page with a consent given, and the browser page with
// either choice. Each page sits in a form of the settings dialog's page size.
#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/startup/GalleryTestSupport.h"

#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"
#include "program/language/UserBrowserFrame.h"
#include "program/language/UserSettingsAdminFrame.h"
#include "program/language/UserSettingsAutoLoginFrame.h"
#include "program/language/UserSettingsFrame.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include <gtest/gtest.h>

namespace UserSettingsGalleryHelpers {

// The page named Name made by the window, refreshed (the consent page reads the server: it is
// given its state instead), then Prepare runs, and shown on a form of the dialog's page size.
QImage PageShot(TFormMainZephro &W, const char *Name, const std::function<void(TZpFrame *)> &Prepare = {},
                bool Refresh = true)
{
    auto *F = new TZpForm(nullptr);
    F->SetClientWidth(F->GetDPIpix(490));
    F->SetClientHeight(F->GetDPIpix(420));
    TZpFrame *Frame = nullptr;
    W.ConfigFrameCreate(TrA(QString::fromUtf8(Name)), Frame);
    EXPECT_NE(Frame, nullptr) << Name;
    if (Frame) {
        Frame->SetParent(F);
        Frame->SetAlign(alClient);
        if (Refresh)
            Frame->DBRefresh();
        if (Prepare)
            Prepare(Frame);
    }
    const QImage Shot = FramedShot(F);
    delete Frame;
    FreeShownForm(F);
    return Shot;
}

QImage UserSettingsSection(int DPI)
{
    return GallerySection(DPI, [] {
        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
        std::vector<QImage> Shots;
        {
            auto W = std::make_unique<TFormMainZephro>();
            W->bDayTip = true;
            W->bMultiOpen = false;
            W->bAutoRepairSize = true;
            const int Lock = LockMin;
            LockMin = 45;
            Shots.push_back(PageShot(*W, "uživatelské nastavení"));
            LockMin = Lock;
            Shots.push_back(PageShot(*W, "administrace uživatelského nastavení"));
            Shots.push_back(PageShot(*W, "automatické přihlášení", [](TZpFrame *Frame) {
                static_cast<TZpFrameUserSettingsAutoLogin *>(Frame)->ZpLabelAutoInfo->SetText(
                    QStringLiteral("Souhlas byl nastaven: 15.12.2026 16:05:12"));
            }, false));
            Shots.push_back(PageShot(*W, "webový prohlížeč", [](TZpFrame *Frame) {
                static_cast<TZpFrameUserInternetExplorer *>(Frame)->ZpRadioButtonWebBrowserExternal->SetCheckedPlain(true);
            }));
        }
        delete ListDebugLog;
        delete ListTamsoLog;
        delete ListErrorLog;
        ListDebugLog = ListTamsoLog = ListErrorLog = nullptr;
        return Shots;
    });
}

TEST(UserSettingsGallery, WritesUserSettingsPng)
{
    VisualTest::PinFontAndFreshCore();
    WriteGalleryAt96And144(UserSettingsSection, QStringLiteral("user-settings.png"));
}

} // namespace UserSettingsGalleryHelpers
