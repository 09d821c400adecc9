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

namespace {

// The first row, from the top of R, with ink darker than the page; -1 for none.
int TopInkRow(const QImage &Img, const QRect &R)
{
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X)
            if (qGray(Img.pixel(X, Y)) < 160)
                return Y - R.top();
    return -1;
}

} // namespace

// The rows' labels at 144 DPI: "Čas, za který se zamkne Zephro" shows its caron whole, above
// the capitals of "Zeptat se před ukončením Zephra" (both one line, centred in rows of one size).
TEST(UserSettingsLabels, TheCaronOfARowLabelIsWholeAt144Dpi)
{
    int CaronTop = -1, CapitalTop = -1;
    GallerySection(144, [&] {
        auto W = std::make_unique<TFormMainZephro>();
        auto *F = new TZpForm(nullptr);
        F->SetClientWidth(F->GetDPIpix(490));
        F->SetClientHeight(F->GetDPIpix(420));
        TZpFrame *Frame = nullptr;
        W->ConfigFrameCreate(TrA(QStringLiteral("uživatelské nastavení")), Frame);
        EXPECT_NE(Frame, nullptr);
        if (Frame) {
            Frame->SetParent(F);
            Frame->SetAlign(alClient);
            const QImage Shot = FramedShot(F);
            const auto Rect = [&](const char *Name) {
                auto *L = dynamic_cast<TZpLabel *>(Frame->FindComponent(QString::fromLatin1(Name)));
                EXPECT_NE(L, nullptr) << Name;
                if (!L)
                    return QRect();
                const QPoint P = L->ClientToParent(TPoint(0, 0), F).ToQPoint();
                return QRect(P, QSize(L->Width(), L->Height()));
            };
            CaronTop = TopInkRow(Shot, Rect("ZpLabelZpComboBoxLockMin"));
            CapitalTop = TopInkRow(Shot, Rect("ZpLabelZpCheckBoxZeptatSeUkonceni"));
        }
        delete Frame;
        FreeShownForm(F);
        return std::vector<QImage>{};
    });
    ASSERT_GE(CapitalTop, 0);
    EXPECT_LE(CaronTop, CapitalTop - 3) << "caron " << CaronTop << ", capitals " << CapitalTop;
}
