// The main window's gallery (<build>/mainwindow.png) at 96 and 144 DPI: the empty window, the
// window with its debug panel showing tagged lines, and the activity indicator in its seven
// states with the hint text of its statistics.
#include "GalleryLogs.h"
#include "program/startup/GalleryTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"

#include "platform/StringList.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace MainWindowGalleryHelpers {

// The callers create their TGalleryLogs first, so the logs exist before the window is built and,
// as locals go in reverse order, still exist while it is destroyed.
std::unique_ptr<TFormMainZephro> GalleryWindow()
{
    auto W = std::make_unique<TFormMainZephro>();
    W->SetClientWidth(W->GetDPIpix(760));
    W->SetClientHeight(W->GetDPIpix(440));
    W->ZpImBtnDebug->SetVisible(true);
    W->ZpImBtnDebugWindow->SetVisible(true);
    return W;
}

QImage EmptyWindow()
{
    TGalleryLogs Logs;
    auto W = GalleryWindow();
    return FramedShot(W.get());
}

QImage WindowWithDebugPanel()
{
    TGalleryLogs Logs;
    auto W = GalleryWindow();
    // TICK alone carries false, and its sample line below reads "hidden line", so that text
    // appearing in the picture means the filter let it through.
    W->LogDebugTypes = {{QStringLiteral("ZephroMSG"), true, 132, QString()},
                        {QStringLiteral("TamsoMSG"), true, 40, QString()},
                        {QStringLiteral("Connection"), true, 10, QString()},
                        {QStringLiteral("SQLQuery"), true, 478, QString()},
                        {QStringLiteral("ERRORX"), true, 3, QString()},
                        {QStringLiteral("TICK"), false, 42, QString()}};
    // Stops before the last digit of the seconds, which each line adds: with "1.120" the time
    // becomes 10:15:01.120.
    const QString T = QStringLiteral("15.12.2026 10:15:0");
    for (const QString &L :
         {QStringLiteral("#ZephroMSG ") + T + QStringLiteral("1.120: <b>FCEcmd: cmdAppGetDate</b> "),
          QStringLiteral("#SQLQuery <ico src=\"idx:169\"> ") + T +
              QStringLiteral("2.004: 0.120s <font color=#0000FF>Zephro_Menu6</font> (View)"),
          QStringLiteral("#TICK ") + T + QStringLiteral("2.300: skrytý řádek"),
          QStringLiteral("#TamsoMSG ") + T + QStringLiteral("3.410: TamsoMsg: <b>1003 / údržba v 18:00</b>"),
          QStringLiteral("#ERRORX ") + T +
              QStringLiteral("4.000: <font color=#FF0000><b>Tamso Disconnect - DBERROR - ClientWireDisconnect</b></font>"),
          QStringLiteral("#Connection ") + T + QStringLiteral("6.512: <font color=#00FF00><b>Tamso Reconnect OK</b></font>"),
          QStringLiteral("Informace bez typu")})
        ListDebugLog->Add(L);
    W->cmdAppDebugWindow(QString(), nullptr);
    return FramedShot(W.get());
}

QImage ActivityStates()
{
    TGalleryLogs Logs;
    auto W = GalleryWindow();
    W->Show();
    std::vector<QImage> Cells;
    for (TZephroAction A : {apaRead, apaWrite, apaNone, apaLock, apaError, apaOK, apaEnd}) {
        // One control shows the states in turn, so each is repainted and grabbed before the next
        // call replaces it.
        W->InfoPanel(A, QString());
        W->ZpImageAction->Repaint();
        Cells.push_back(BaseTest::Grab(W->ZpImageAction));
    }
    const int Cell = Cells[0].width();
    // Seven cells and six gaps of 8 pixels: a cell width of 32 gives 224 + 48 = 272, with the last
    // cell starting at 6 * 40 = 240. The 7 here and in the loop must follow the list of actions,
    // and the first cell's size stands for the rest.
    QImage Out(Cell * 7 + 6 * 8, Cells[0].height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the gaps need this fill.
    Out.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter P(&Out);
    for (int i = 0; i < 7; ++i)
        P.drawImage(i * (Cell + 8), 0, Cells[std::size_t(i)]);
    return Out;
}

TEST(MainWindowGallery, EmptyWindowDebugPanelAndActivityStates)
{
    WriteGalleryAt96And144(
        [](int DPI) {
            // The windows are made inside the callback, so their sizes are computed while the
            // section for that DPI is being built.
            return GallerySection(DPI, [] { return std::vector<QImage>{EmptyWindow(), WindowWithDebugPanel(), ActivityStates()}; });
        },
        QStringLiteral("mainwindow.png"));
}

} // namespace MainWindowGalleryHelpers
