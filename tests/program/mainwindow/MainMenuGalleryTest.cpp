// The gallery of the module menu (<build>/mainwindow_menu.png) at 96 and 144 DPI: the menu bar with
// the study group open in two columns and the tree menu docked at the left; the same menu while an
// identity is tested (struck through, no Alt keys); the tree menu's and the tabs' pop-up menus.
#include "GalleryLogs.h"
#include "MainMenuGallery.h"
#include "program/startup/GalleryTestSupport.h"

#include "package/visual/ZpMenu.h"
#include "program/startup/DmZephro.h"
#include "program/startup/ZephroMain.h"

#include <gtest/gtest.h>

#include <memory>

namespace MainMenuGalleryHelpers {

std::unique_ptr<TFormMainZephro> MenuWindow()
{
    auto W = std::make_unique<TFormMainZephro>();
    W->SetClientWidth(W->GetDPIpix(760));
    W->SetClientHeight(W->GetDPIpix(520));
    MainMenuGallery::FillMenu(*W);
    MainMenuGallery::DockTree(*W);
    W->Show();
    Application->ProcessMessages();
    return W;
}

QImage Framed(QImage Img)
{
    QPainter P(&Img);
    P.setPen(QColor(0xB0, 0xB0, 0xB0));
    P.drawRect(Img.rect().adjusted(0, 0, -1, -1));
    return Img;
}

QImage OpenStudy()
{
    TGalleryLogs Logs;
    auto W = MenuWindow();
    return Framed(MainMenuGallery::WithSubMenuOpen(*W, 1));
}

QImage IdentityTested()
{
    TGalleryLogs Logs;
    TdmZephro Dm{nullptr};
    Dm.VUID = QStringLiteral("42");
    auto W = MenuWindow();
    return Framed(MainMenuGallery::WithSubMenuOpen(*W, 0));
}

QImage PopUps()
{
    TGalleryLogs Logs;
    auto W = MenuWindow();
    std::vector<QImage> Shots;
    for (TZpPopupMenu *M : {W->PopupMenuTree, W->PopupMenuTabs}) {
        std::unique_ptr<QMenu> Window = M->CreateMenuWindow();
        Window->resize(Window->sizeHint());
        Shots.push_back(Window->grab().toImage());
    }
    return BaseTest::SideBySide(Shots);
}

TEST(MainMenuGallery, MenuBarColumnsTreeAndPopUps)
{
    WriteGalleryAt96And144(
        [](int DPI) {
            return GallerySection(DPI, [] { return std::vector<QImage>{OpenStudy(), IdentityTested(), PopUps()}; });
        },
        QStringLiteral("mainwindow_menu.png"));
}

} // namespace MainMenuGalleryHelpers
