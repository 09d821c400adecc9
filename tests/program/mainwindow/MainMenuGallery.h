#pragma once
// The module menu for the galleries: a menu like the demo's with a long study group (twenty items,
// a separator after the seventeenth, so two columns), the tree menu docked at the window's left,
// and the window's picture with a group's sub-menu open below the menu bar.
#include "MainMenuTestSupport.h"

#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"

#include "platform/Application.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

namespace MainMenuGallery {

inline void FillMenu(TFormMainZephro &W)
{
    using ZpMenuTest::TRow;
    std::vector<TRow> Rows{
        {1, 0, "Zephro"},
        {101, 1, "Obnovit menu", "cmdAppRefreshTreeMenu"},
        {102, 1, "-"},
        {103, 1, "Zavřít modul", "cmdModClose"},
        {104, 1, "Ukončit Zephro", "cmdAppClose", "nic"},
        {2, 0, "Studium"},
        {3, 0, "Nápověda"},
        {301, 3, "O programu", "cmdAppAbout"},
    };
    const char *const Study[] = {"Úvod", "Seznam osob", "Nová osoba", "Studenti", "Předměty", "Rozvrh", "Zkoušky",
                                 "Hodnocení", "Studijní plány", "Přijímací řízení", "Stipendia", "Ubytování",
                                 "Absolventi", "Diplomy", "Uznávání předmětů", "Zápis do ročníku", "Statistiky",
                                 "Číselníky", "Nastavení fakulty", "Import dat"};
    int Id = 200;
    for (int i = 0; i < 20; ++i) {
        Rows.push_back({++Id, 2, Study[i], "cmdAppDebugAddToLog menu"});
        if (i == 16)
            Rows.push_back({++Id, 2, "-"});
    }
    auto Recs = ZpMenuTest::Records(Rows);
    static const int cIcons[] = {4, 24, 132, 169, 147, 42, 96, 478, 80, 21, 60, 13, 10, 40, 45, 100, 101, 650, 3, 17};
    int k = 0;
    for (auto &R : Recs) {
        if (R->ID_Parent == 2 && R->Caption != QLatin1String("-"))
            R->Icon_Index = cIcons[k++ % 20];
        if (R->ID_Parent == 0)
            R->ID_Library = -999;
    }
    W.FillTreeMenu(std::move(Recs));
    W.CreateISMenu();
}

inline void DockTree(TFormMainZephro &W)
{
    W.PanelLeft->SetWidth(W.GetDPIpix(200));
    W.PanelLeft->SetAlign(alLeft);
    W.PanelLeft->SetVisible(true);
    W.TreeViewMenu->FullExpand();
}

// The shown window's picture with the sub-menu of the bar's item Index open below it.
inline QImage WithSubMenuOpen(TFormMainZephro &W, int Index)
{
    QMenuBar *Bar = W.MenuBar();
    QAction *Group = Bar ? Bar->actions().value(Index) : nullptr;
    QMenu *Sub = Group ? Group->menu() : nullptr;
    W.Repaint();
    QImage Img = W.grab().toImage();
    if (!Sub)
        return Img;
    Bar->setActiveAction(Group);
    Application->ProcessMessages();
    W.Repaint();
    Img = W.grab().toImage();
    Sub->ensurePolished();
    Sub->resize(Sub->sizeHint());
    const QImage Menu = Sub->grab().toImage();
    Sub->hide();
    QPainter P(&Img);
    const QRect At = Bar->actionGeometry(Group);
    P.drawImage(At.left() * Img.width() / std::max(1, W.width()), (Bar->y() + At.bottom() + 1) * Img.height() /
                std::max(1, W.height()), Menu);
    return Img;
}

} // namespace MainMenuGallery
