#pragma once
// Shared by the settings and dialog galleries: a dialog grabbed under a drawn title bar, a tip of
// the day with its text, and a demo-like module menu for the pages that show the menu.
#include "program/mainwindow/MainMenuTestSupport.h"
#include "program/startup/GalleryTestSupport.h"

#include "program/language/dlgDayTip.h"
#include "program/mainwindow/FormMainZephro.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"

#include <QFont>
#include <QPainter>

#include <utility>
#include <vector>

namespace LanguageGallery {

// The offscreen platform draws no window frames: the shot (see FramedShot) under a title bar
// with the caption.
inline QImage TitledShot(TCustomForm *Form, const std::function<void()> &AfterShow = {})
{
    const QImage Shot = FramedShot(Form, AfterShow);
    const int DPI = Screen->PixelsPerInch();
    const int Bar = 24 * DPI / 96;
    QImage Out(Shot.width(), Shot.height() + Bar, QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(12 * DPI / 96);
    P.setFont(F);
    P.setPen(QColor(0x20, 0x20, 0x20));
    P.drawText(QRect(8 * DPI / 96, 0, Out.width(), Bar), Qt::AlignVCenter | Qt::AlignLeft, Form->Caption());
    P.drawImage(0, Bar, Shot);
    P.setPen(QColor(0xB0, 0xB0, 0xB0));
    P.drawRect(Out.rect().adjusted(0, 0, -1, -1));
    return Out;
}

// Tip 3 of 7 with its after-start box checked, the heading and the text given.
inline QImage DayTipShot(const QString &Heading, const QString &Text)
{
    std::int32_t Tip = 3, Max = 7;
    bool AfterStart = true;
    auto *D = new TDialogDayTip(nullptr, Tip, Max, AfterStart);
    D->AfterConstruction();
    D->ZpCheckBoxDayTip->SetCheckedPlain(true);
    D->SetCaption(QStringLiteral("Tip dne: 3/7"));
    D->ZpPanelName->SetCaption(QStringLiteral("<font size=5>") + Heading);
    D->ZpLabelHTML->SetCaption(Text);
    const QImage Shot = TitledShot(D);
    FreeShownForm(D);
    return Shot;
}

// A demo-like module menu: groups, commands and modules with their library messages; with
// CloseCommand the "Zephro" group holds "Zavřít modul" too.
inline void FillMenu(TFormMainZephro &W, bool CloseCommand)
{
    std::vector<ZpMenuTest::TRow> Rows{{1, 0, "Zephro"}, {101, 1, "Obnovit menu", "cmdAppRefreshTreeMenu"}};
    if (CloseCommand)
        Rows.push_back({104, 1, "Zavřít modul", "cmdModClose"});
    // Appended one by one: GCC's -O2 range insert of a braced list warns of bounds it keeps itself.
    const ZpMenuTest::TRow Rest[] = {{2, 0, "Studium"},     {201, 2, "Úvod"},     {203, 2, "Seznam osob"},
                                     {204, 2, "Nová osoba"}, {205, 2, "Rozvrh"},   {3, 0, "Nápověda"},
                                     {302, 3, "O programu", "cmdAppAbout"}};
    for (const ZpMenuTest::TRow &R : Rest)
        Rows.push_back(R);
    auto Recs = ZpMenuTest::Records(Rows);
    const std::pair<int, int> Icons[] = {{101, 12}, {104, 17}, {201, 4}, {203, 209}, {204, 147}, {205, 131}, {302, 181}};
    for (auto &R : Recs) {
        R->Icon_Index = -1;
        R->ID_LibMessage = R->ID_TreeMenuItem > 100 ? R->ID_TreeMenuItem : 0;
        for (const auto &[Id, Icon] : Icons)
            if (R->ID_TreeMenuItem == Id)
                R->Icon_Index = Icon;
    }
    W.FillTreeMenu(std::move(Recs));
    W.CreateISMenu();
}

} // namespace LanguageGallery
