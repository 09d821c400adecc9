// The panels' gallery (<build>/mainwindow_status.png) at 96 and 144 DPI: the toolbar with "TEST",
// "Varování!" and a tested identity, the server-mode panel, the status area with the reader
// pictures on and off, and a person's link-button menu with its group open.
#include "GalleryLogs.h"
#include "MainStatusGallery.h"
#include "program/startup/GalleryTestSupport.h"
#include "program/startup/LoginTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"

#include <gtest/gtest.h>

namespace MainStatusGalleryHelpers {

std::unique_ptr<TFormMainZephro> GalleryWindow()
{
    auto W = std::make_unique<TFormMainZephro>();
    W->SetClientWidth(W->GetDPIpix(1280));
    W->SetClientHeight(W->GetDPIpix(300));
    W->loginAplikace = false;
    W->Show();
    return W;
}

// The toolbar on top; below it the status area with the readers on and off, and the link menu.
std::vector<QImage> Shots()
{
    TGalleryLogs Logs;
    auto W = GalleryWindow();
    MainStatusGallery::TReaders Readers;
    MainStatusGallery::ShowIndicators(*W, QStringLiteral("Jana Svobodová"));
    W->ZpPanelServer->SetLeft(0);
    W->ZpPanelServer->SetVisible(true);
    Application->ProcessMessages();
    W->PanelTopIcons->Repaint();
    const QImage Toolbar = BaseTest::Grab(W->PanelTopIcons);
    // The status area as tall as with one row of tabs.
    W->PanelISDoc->SetHeight(W->GetDPIpix(32));
    std::vector<QImage> Below;
    for (bool On : {true, false}) {
        Readers.Set(*W, On);
        W->PanelStatus->Repaint();
        Below.push_back(BaseTest::Grab(W->PanelStatus));
    }
    Below.push_back(MainStatusGallery::MenuWithGroupOpen(MainStatusGallery::LinkButtonWithGroup(*W, W->PanelDock)));
    return {BaseTest::Stacked(BaseTest::SideBySide({Toolbar}), BaseTest::SideBySide(Below))};
}

TEST(MainStatusGallery, PanelsReadersAndALinkMenu)
{
    TLoginGuard Guard;
    WriteGalleryAt96And144([](int DPI) { return GallerySection(DPI, [] { return Shots(); }); },
                           QStringLiteral("mainwindow_status.png"));
}

} // namespace MainStatusGalleryHelpers
