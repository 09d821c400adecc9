// The toolbar's gallery (<build>/mainwindow_toolbar.png) at 96 and 144 DPI: the toolbar with
// "TEST", "Varování!" and a tested identity, and the module caption bar, with each demo module
// active (its buttons enabled from the module's state); the bottom with the module tabs and the
// status area, its reader pictures on and off; the window with the module menu panel open over
// three tabs; a narrow window's toolbar with its "more" menu open; and a person's link-button menu
// with its group open.
#include "DemoWindow.h"
#include "GalleryLogs.h"
#include "MainMenuGallery.h"
#include "MainStatusGallery.h"
#include "program/startup/GalleryTestSupport.h"
#include "program/startup/LoginTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/uGlobal.h"

#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

namespace MainToolbarGalleryHelpers {

// The three demo modules as tabs.
struct TThreeModules : TDemoWindow
{
    TThreeModules() : TDemoWindow(false)
    {
        // Wide enough for the whole toolbar with the indicators and the tested identity.
        W->SetClientWidth(W->GetDPIpix(1100));
        Grid = Host(QStringLiteral("exDemoGrid"), QStringLiteral("Seznam osob"), 169);
        Form = Host(QStringLiteral("exDemoForm"), QStringLiteral("Nová osoba"), 147);
        Login = Host(QStringLiteral("exLogin"), QStringLiteral("Přihlášení"), 11);
        // The list and the form take a tested identity (its name in red); the login page does
        // not (the name struck through).
        Grid->OptVUID = Form->OptVUID = true;
    }
    TRecLMB *Grid = nullptr, *Form = nullptr, *Login = nullptr;
};

// The strip of the window from the top of the toolbar to the bottom of the caption bar.
QImage ToolbarStrip(TFormMainZephro *W)
{
    W->Repaint();
    const QImage Whole = BaseTest::Grab(W);
    const int Bottom = W->PanelDock->Top() + W->PanelDockFrameName->Top() + W->PanelDockFrameName->Height();
    QImage Strip = Whole.copy(0, 0, Whole.width(), std::min(Whole.height(), Bottom));
    QPainter P(&Strip);
    P.setPen(QColor(0xB0, 0xB0, 0xB0));
    P.drawRect(Strip.rect().adjusted(0, 0, -1, -1));
    return Strip;
}

// The strips one under the other.
QImage Stacked(const std::vector<QImage> &Shots)
{
    int W = 0, H = 0;
    for (const QImage &S : Shots) {
        W = std::max(W, S.width());
        H += S.height() + 8;
    }
    QImage Out(W, std::max(1, H - 8), QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter P(&Out);
    int Y = 0;
    for (const QImage &S : Shots) {
        P.drawImage(0, Y, S);
        Y += S.height() + 8;
    }
    return Out;
}

// The bottom of the window: the module tabs and the status area.
QImage BottomStrip(TFormMainZephro *W)
{
    W->Repaint();
    const QImage Whole = BaseTest::Grab(W);
    const int Top = std::max(0, W->PanelISDoc->Top());
    QImage Strip = Whole.copy(0, Top, Whole.width(), Whole.height() - Top);
    QPainter P(&Strip);
    P.setPen(QColor(0xB0, 0xB0, 0xB0));
    P.drawRect(Strip.rect().adjusted(0, 0, -1, -1));
    return Strip;
}

QImage ToolbarPerModule()
{
    TGalleryLogs Logs;
    TThreeModules D;
    MainStatusGallery::TReaders Readers;
    D.W->Show();
    MainStatusGallery::ShowIndicators(*D.W, QStringLiteral("Jana Svobodová"));
    Application->ProcessMessages();
    std::vector<QImage> Strips;
    for (TRecLMB *R : {D.Grid, D.Form, D.Login}) {
        D.W->ShowDockFrame(R);
        Application->ProcessMessages();
        Strips.push_back(ToolbarStrip(D.W.get()));
    }
    for (bool On : {true, false}) {
        Readers.Set(*D.W, On);
        Application->ProcessMessages();
        Strips.push_back(BottomStrip(D.W.get()));
    }
    uGlobalFinalization();
    return Stacked(Strips);
}

// A narrow window's toolbar: the buttons that do not fit behind the "more" button at the row's
// end, and under it the menu that button opens.
QImage NarrowToolbarWithMoreMenu()
{
    TGalleryLogs Logs;
    TThreeModules D;
    D.W->SetClientWidth(D.W->GetDPIpix(640));
    D.W->Show();
    MainStatusGallery::ShowIndicators(*D.W, QStringLiteral("Jana Svobodová"));
    D.W->ShowDockFrame(D.Grid);
    Application->ProcessMessages();
    const QImage Strip = ToolbarStrip(D.W.get());
    TMainToolbarPanel *Bar = D.W->PanelTopIcons;
    Bar->FillMoreMenu();
    Bar->MoreMenu()->RefreshMenu();
    std::unique_ptr<QMenu> Window = Bar->MoreMenu()->CreateMenuWindow();
    Window->ensurePolished();
    Window->resize(Window->sizeHint());
    const QImage Menu = Window->grab().toImage();
    const QPoint At = Bar->MoreButton()->mapTo(D.W.get(), QPoint(0, Bar->MoreButton()->height()));
    QImage Out(std::max(Strip.width(), At.x() + Menu.width()), At.y() + Menu.height(),
               QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter P(&Out);
    P.drawImage(0, 0, Strip);
    P.drawImage(At, Menu);
    P.end();
    uGlobalFinalization();
    return Out;
}

QImage LinkMenu()
{
    TGalleryLogs Logs;
    TDemoWindow D(false);
    return MainStatusGallery::MenuWithGroupOpen(MainStatusGallery::LinkButtonWithGroup(*D.W, D.W->PanelDock));
}

QImage MenuPanelOverTabs()
{
    TGalleryLogs Logs;
    TThreeModules D;
    MainMenuGallery::FillMenu(*D.W);
    D.W->TreeViewMenu->FullExpand();
    return FramedShot(D.W.get(), [&D] {
        D.W->ZpImBtnIS->SetDown(true);
        D.W->ZpImBtnISClick(D.W->ZpImBtnIS);
        Application->ProcessMessages();
    });
}

TEST(MainToolbarGallery, ToolbarPerModuleMenuPanelAndStatusArea)
{
    TLoginGuard Guard;
    WriteGalleryAt96And144(
        [](int DPI) {
            return GallerySection(DPI, [] {
                return std::vector<QImage>{ToolbarPerModule(), NarrowToolbarWithMoreMenu(), MenuPanelOverTabs(),
                                           LinkMenu()};
            });
        },
        QStringLiteral("mainwindow_toolbar.png"));
}

} // namespace MainToolbarGalleryHelpers
