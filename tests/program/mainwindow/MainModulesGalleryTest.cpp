// The gallery of hosted modules (<build>/mainwindow_modules.png) at 96 and 144 DPI: the window
// with both demo modules as tabs (the list, then the form in front), the download window in the
// middle of a transfer, and the "Nová verze!" button with its balloon.
#include "DemoWindow.h"
#include "GalleryLogs.h"
#include "program/startup/GalleryTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/tabs/ZpBalloon.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/FormDownLoader.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"

#include "platform/DynLib.h"
#include "platform/StringList.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage ModulesWindow()
{
    TGalleryLogs Logs;
    TDemoWindow D;
    return FramedShot(D.W.get());
}

QImage DownloadMidway()
{
    auto *F = new TFormDownLoader(nullptr);
    F->LabelFileName->SetText(QStringLiteral("exDemoGrid.so"));
    F->timeStart = Now() - 3.0 / 86400.0;
    F->ShowProgress(qint64(8) << 20, qint64(20) << 20);
    QImage Shot = FramedShot(F);
    FreeShownForm(F);
    return Shot;
}

QImage NewVersionAndBalloon()
{
    TGalleryLogs Logs;
    TDemoWindow D;
    TZpImBtn *B = D.W->ZpImBtnStatus;
    const QString Notice = QStringLiteral("<b>Byly nalezeny nové verze těchto modulů:</b> <br>\r\n"
                                          "modul: <b>Seznam osob</b>, nová verze: 2025.1.4.0<br>\r\n"
                                          "Nová verze se vám zaktualizuje při opětovném spuštění modulu.");
    B->SetVisible(true);
    B->SetCaption(QStringLiteral("<ico src=\"idx:60\"> <b>Nová verze!"));
    B->SetHint(Notice);
    QImage Window = FramedShot(D.W.get());
    auto *Balloon = new TZpBalloon(nullptr);
    Balloon->ShowControlBalloon(B, blnMiddle, blnBottom, QStringLiteral("Nová verze!"), Notice, blnInfo, 0, true);
    Application->ProcessMessages();
    Balloon->Repaint();
    const QImage Tip = BaseTest::Grab(Balloon);
    Balloon->Hide();
    delete Balloon;
    // The balloon under the top right corner of the window, where it points at the button.
    const QImage Top = Window.copy(0, 0, Window.width(), std::min(Window.height(), B->Height() * 3));
    QImage Out(std::max(Top.width(), Tip.width()), Top.height() + Tip.height() + 8, QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter P(&Out);
    P.drawImage(0, 0, Top);
    P.drawImage(std::max(0, Top.width() - Tip.width()), Top.height() + 8, Tip);
    return Out;
}

TEST(MainModulesGallery, DemoModulesDownloadAndNewVersion)
{
    WriteGalleryAt96And144(
        [](int DPI) {
            return GallerySection(DPI, [] {
                return std::vector<QImage>{ModulesWindow(), DownloadMidway(), NewVersionAndBalloon()};
            });
        },
        QStringLiteral("mainwindow_modules.png"));
}

} // namespace
