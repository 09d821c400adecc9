// The gallery of the downloads at 96 and 144 DPI, written to <build>/download.png: the module
// download window before the first byte, mid-transfer, done and failed; the login dialog with the
// update's download panel mid-transfer. Icons are the numbered placeholder strips.
#include "GalleryTestSupport.h"
#include "LoginTestSupport.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "program/startup/FormDownLoader.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

namespace DownloadGalleryHelpers {

// Selects what DownloadShot puts into the window. The first two states share one label text, so
// only the progress bar tells them apart.
enum TDownloadState { dsConnecting, dsMidTransfer, dsDone, dsFailed };

// Sets the fields directly, with no transfer running. The returned image is independent of the
// form, which is freed before the return.
QImage DownloadShot(TDownloadState State)
{
    auto *F = new TFormDownLoader(nullptr);
    F->AfterConstruction();
    F->LabelFileName->SetText(QStringLiteral("zpstudenti.so"));
    // Times are fractions of a day: 75.0 / 86400 puts the start 75 seconds back.
    F->timeStart = Now() - 75.0 / 86400;
    switch (State) {
    case dsConnecting:
        F->Label1->SetText(QStringLiteral("Navazuji spojeni..."));
        F->ProgressBar->SetMaxValue(0);
        break;
    case dsMidTransfer:
        F->Label1->SetText(QStringLiteral("Navazuji spojeni..."));
        F->ProgressBar->SetMaxValue(3 * 1048576);
        // 1258291 of 3145728 bytes is about 40 percent.
        F->ProgressBar->SetPosition(1258291);
        break;
    case dsDone:
        F->Label1->SetText(QStringLiteral("Vše proběhlo v pořádku."));
        // The maximum is not set here, so 100 counts against the one the form was constructed
        // with.
        F->ProgressBar->SetPosition(100);
        break;
    case dsFailed:
        F->Label1->SetText(QStringLiteral("Chyba při rozbalovaní!"));
        F->ProgressBar->SetPosition(100);
        break;
    }
    // Has to follow the assignments above and precede the grab, so that the image shows its
    // result.
    F->RefreshCasStazeni();
    const QImage Img = FramedShot(F);
    FreeShownForm(F);
    return Img;
}

QImage LoginDownloadShot()
{
    TDialogLogin *D = GalleryLoginDialog();
    D->SetActivePage(D->PageSheetLogin);
    D->EditName->SetText(QStringLiteral("novak"));
    D->LabelDBC->SetText(QStringLiteral("DBC: 1"));
    D->LabelNahravam->SetVisible(true);
    D->ZpPanelDownload->SetVisible(true);
    bool Cancel = false;
    // The figures agree with each other: 9 of 24 MiB is 37.5 percent, passed as 37, and 9 MiB in
    // 12 seconds leaves 20 seconds for the other 15.
    D->DownloadAndExtractFileProgressEventProc(24 * 1048576, 9 * 1048576, Cancel, 12.0 / 86400, 20.0 / 86400, 24, 9, 37,
                                               false);
    const QImage Img = FramedShot(D);
    FreeShownForm(D);
    return Img;
}

QImage Section(int DPI)
{
    return GallerySection(DPI, [] {
        // The forms must be made inside this callback, because GallerySection overrides the DPI
        // only around its call.
        const std::vector<QImage> Windows = {DownloadShot(dsConnecting), DownloadShot(dsMidTransfer), DownloadShot(dsDone),
                                             DownloadShot(dsFailed)};
        // The four small windows one above the other, beside the login dialog.
        int W = 0, H = 0;
        for (const QImage &I : Windows) {
            W = std::max(W, I.width());
            // The 8 pixel gap also follows the last window: four windows 100 high give 432, drawn
            // at 0, 108, 216 and 324.
            H += I.height() + 8;
        }
        QImage Column(W, H, QImage::Format_ARGB32_Premultiplied);
        // A QImage created by size has uninitialised pixels, and the narrower windows leave some
        // uncovered.
        Column.fill(Qt::white);
        QPainter P(&Column);
        int Y = 0;
        for (const QImage &I : Windows) {
            P.drawImage(0, Y, I);
            Y += I.height() + 8;
        }
        // Painting ends before Column is copied into the result.
        P.end();
        return std::vector<QImage>{Column, LoginDownloadShot()};
    });
}

TEST(DownloadGallery, WritesDownloadPng)
{
    VisualTest::PinFontAndFreshCore();
    // These three locals must outlive both sections; Guard, declared first, is destroyed last.
    TLoginGuard Guard;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    WriteGalleryAt96And144(Section, QStringLiteral("download.png"));
}

} // namespace DownloadGalleryHelpers
