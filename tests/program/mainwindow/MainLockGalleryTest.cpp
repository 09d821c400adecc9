// The lock's gallery (<build>/mainwindow_lock.png) at 96 and 144 DPI: the main window locked, with
// the lock screen over it, shot from inside the lock screen's loop; and the count-down panel of the
// status area red, yellow, lime and switched off after an automatic sign-in.
#include "GalleryLogs.h"
#include "program/startup/GalleryTestSupport.h"
#include "program/startup/LoginTestSupport.h"

#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/dlgLock.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/Messages.h"

#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

namespace MainLockGalleryHelpers {

std::unique_ptr<TFormMainZephro> GalleryWindow()
{
    auto W = std::make_unique<TFormMainZephro>();
    W->SetClientWidth(W->GetDPIpix(760));
    W->SetClientHeight(W->GetDPIpix(440));
    W->loginAplikace = false;
    W->Show();
    W->InitEventCountDown();
    return W;
}

QImage LockedWindow()
{
    TGalleryLogs Logs;
    auto W = GalleryWindow();
    QImage Shot;
    QTimer Timer;
    Timer.setInterval(10);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        if (!dlgLock || !Shot.isNull())
            return;
        dlgLock->LabelUser->SetText(QStringLiteral("Uživatel: novak"));
        Shot = FramedShot(W.get());
        // A result the lock screen does not know leaves it.
        dlgLock->SetModalResult(99);
    });
    Timer.start();
    W->cmdAppLock(QString(), nullptr);
    for (int i = 0; i < 3 && Shot.isNull(); ++i)
        DispatchPostedMessages();
    EXPECT_FALSE(Shot.isNull()) << "the lock screen came up";
    EXPECT_FALSE(Lock);
    return Shot;
}

// The status area with Left minutes of 30 left (-1: after an automatic sign-in).
QImage CountDownPanel(int Left)
{
    TGalleryLogs Logs;
    bKerberosOK = Left < 0;
    auto W = GalleryWindow();
    if (Left >= 0)
        W->EventCountDown = Left;
    W->UpdateCountDownPanel();
    W->PanelStatus->Repaint();
    QImage Img = BaseTest::Grab(W->PanelStatus);
    bKerberosOK = false;
    return Img;
}

TEST(MainLockGallery, LockedWindowAndTheCountDownStates)
{
    TLoginGuard Guard;
    LockMin = 30;
    WriteGalleryAt96And144(
        [](int DPI) {
            return GallerySection(DPI, [] {
                const QImage Panels =
                    BaseTest::SideBySide({CountDownPanel(2), CountDownPanel(7), CountDownPanel(25), CountDownPanel(-1)});
                return std::vector<QImage>{LockedWindow(), Panels};
            });
        },
        QStringLiteral("mainwindow_lock.png"));
}

} // namespace MainLockGalleryHelpers
