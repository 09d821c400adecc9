// The gallery of the lock screen and the change-password dialog at 96 and 144 DPI, written to
// <build>/lock.png: the lock screen inactive, active in the instance's module colour, and after a
// wrong password with a link waiting; the change-password dialog with rules unmet and met. Icons
// are the numbered placeholder strips.
#include "GalleryTestSupport.h"
#include "LoginTestSupport.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/dlgLock.h"
#include "program/startup/dlgSetPassword.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"

#include <gtest/gtest.h>

#include <vector>

namespace LockGalleryHelpers {

// 0 inactive, 1 active, 2 active after a wrong password with a link waiting.
QImage LockShot(int State)
{
    auto *D = new TDialogLock(nullptr);
    D->AfterConstruction();
    D->TimerActivityMonitor->SetEnabled(false);
    D->LabelUser->SetText(QStringLiteral("Uživatel: novak"));
    if (State == 2) {
        D->EditPasword->SetText(QStringLiteral("spatne"));
        D->ShowError(QStringLiteral("Zadané heslo není správné."), QStringLiteral("The password is not correct."));
        D->SetUrlLink(QStringLiteral("zephro://modul?lib=exStudium"));
    } else {
        D->EditPasword->SetText(QStringLiteral("heslo"));
    }
    // Showing activates the window: the look is set afterwards.
    const QImage Img = FramedShot(D, [&] {
        D->activeWindow = State != 0;
        D->DrawActive();
    });
    FreeShownForm(D);
    return Img;
}

QImage SetPasswordShot(bool Met)
{
    auto *D = new TDialogSetPassword(nullptr);
    D->AfterConstruction();
    if (Met) {
        D->ZpCheckBoxZobrazovatHesla->SetCheckedPlain(true);
        D->ZpCheckBoxZobrazovatHeslaChange(D->ZpCheckBoxZobrazovatHesla);
        D->ZpEditNewPas1->SetText(QStringLiteral("Pam12peli.ska"));
        D->ZpEditNewPas2->SetText(QStringLiteral("Pam12peli.ska"));
    } else {
        D->ZpEditNewPas1->SetText(QStringLiteral("čau 1"));
        D->ZpEditNewPas2->SetText(QStringLiteral("cau"));
    }
    D->PovoleniTlacitkaOK();
    const QImage Img = FramedShot(D);
    FreeShownForm(D);
    return Img;
}

QImage Section(int DPI)
{
    return GallerySection(DPI, [] {
        const QImage Locks = BaseTest::SideBySide({LockShot(0), LockShot(1), LockShot(2)});
        return std::vector<QImage>{Locks, SetPasswordShot(false), SetPasswordShot(true)};
    });
}

TEST(LockGallery, WritesLockPng)
{
    VisualTest::PinFontAndFreshCore();
    TLoginGuard Guard;
    TZephroHostDouble Host;
    Host.Style.SetColZephroModul(TColor(0xEEB759));
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    const QImage A = Section(96);
    const QImage B = Section(144);
    EXPECT_GT(B.width(), A.width() * 5 / 4) << "the windows grow with the DPI";
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("lock.png")));
}

} // namespace LockGalleryHelpers
