// The gallery of the settings and diagnostics, written to <build>/settings.png at 96 and 144 DPI:
// the settings dialog on the general page, on the administration page and on the favourites menu
// editor (with a list and a module selected), the diagnostic report in the debug window and a tip of
// the day. The pages are the program's own, made by the main window's page makers; the icons are
// the program's own strips.
#include "program/mainwindow/MainMenuTestSupport.h"
#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/startup/GalleryTestSupport.h"
#include "program/startup/LoginTestSupport.h"

#include "fixtures/MsgBoxResponder.h"

#include "program/language/ZpFrameUserMenu.h"
#include "program/language/dlgDayTip.h"
#include "program/language/dlgNewSetUp.h"
#include "program/language/frmDebug.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The offscreen platform draws no window frames: the shot under a title bar with the caption.
QImage Titled(TCustomForm *Form, const std::function<void()> &AfterShow = {})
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

// A demo-like module menu for the menu editor.
void FillMenu(TFormMainZephro &W)
{
    auto Recs = ZpMenuTest::Records({
        {1, 0, "Zephro"},
        {101, 1, "Obnovit menu", "cmdAppRefreshTreeMenu"},
        {2, 0, "Studium"},
        {201, 2, "Úvod"},
        {203, 2, "Seznam osob"},
        {204, 2, "Nová osoba"},
        {205, 2, "Rozvrh"},
        {3, 0, "Nápověda"},
        {302, 3, "O programu", "cmdAppAbout"},
    });
    const std::pair<int, int> Icons[] = {{101, 12}, {201, 4}, {203, 209}, {204, 147}, {205, 131}, {302, 181}};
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

// The favourites page filled as the server would give it.
void FillFavourites(TZpFrameUserMenu *P)
{
    P->ZpCheckBoxUserMenu->SetCheckedPlain(true);
    P->SmazStrom();
    const std::pair<const char *, int> Entries[] = {{"Seznam osob", 209}, {"-", -1}, {"Rozvrh", 131}};
    for (const auto &[Name, Icon] : Entries) {
        auto *E = new TUserMenuItem;
        E->Nazev = QString::fromUtf8(Name);
        E->Ikona = Icon;
        P->VlozListItem(nullptr, E);
    }
    P->ZpTreeViewOblibene->SetSelected(P->ZpTreeViewOblibene->Items()->GetFirstNode());
    P->ZpTreeViewMenu->FullExpand();
    P->ZpTreeViewMenu->SetSelected(P->ZpTreeViewMenu->Items()->GetFirstNode()->GetFirstChild());
    P->SetAllValueToEnter(true);
    P->RefreshMenuInfo();
    P->UpdateButtons();
}

// The settings dialog with Page selected (the first page when the program has no such page).
QImage SetupShot(TFormMainZephro &W, const QString &Page)
{
    auto *D = new TDialogNewSetUp(nullptr, W);
    D->AfterConstruction();
    D->SetPage = Page;
    D->Ini();
    if (!D->ZpTreeView->Selected()) {
        TZpTreeNode *Root = D->ZpTreeView->Items()->GetFirstNode();
        if (Root && Root->GetFirstChild())
            D->ZpTreeView->SetSelected(Root->GetFirstChild());
    }
    const QImage Shot = Titled(D, [D] {
        if (const TSetUpNode *Data = TDialogNewSetUp::NodeData(D->ZpTreeView->Selected()))
            if (auto *Menu = dynamic_cast<TZpFrameUserMenu *>(Data->FZpFrame))
                FillFavourites(Menu);
        Application->ProcessMessages();
    });
    D->Hide();
    D->BeforeDestruction();
    delete D;
    return Shot;
}

QImage DebugShot(TFormMainZephro &W)
{
    auto *F = new TFormDebug(nullptr, &W);
    const QImage Shot = Titled(F, [F] {
        F->SelectTab(TFormDebug::TabDebug);
        Application->ProcessMessages();
    });
    FreeShownForm(F);
    return Shot;
}

QImage DayTipShot()
{
    std::int32_t Tip = 3, Max = 7;
    bool AfterStart = true;
    auto *D = new TDialogDayTip(nullptr, Tip, Max, AfterStart);
    D->AfterConstruction();
    D->ZpCheckBoxDayTip->SetCheckedPlain(true);
    D->SetCaption(QStringLiteral("Tip dne: 3/7"));
    D->ZpPanelName->SetCaption(QStringLiteral("<font size=5>Nastavení prostředí"));
    D->ZpLabelHTML->SetCaption(QStringLiteral(
        "Nastavení Zephra i otevřených modulů najdete v jednom dialogu: tlačítko <b>Nastavení</b> na liště "
        "nebo <b>Ctrl+T</b>. Stránky modulu otevře tlačítko nastavení modulu."));
    const QImage Shot = Titled(D);
    FreeShownForm(D);
    return Shot;
}

// Two rows: the three dialog pages, then the debug window and the tip.
QImage Rows(const std::vector<QImage> &Top, const std::vector<QImage> &Bottom)
{
    const QImage A = BaseTest::SideBySide(Top), B = BaseTest::SideBySide(Bottom);
    QImage Out(std::max(A.width(), B.width()), A.height() + B.height(), QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    P.drawImage(0, 0, A);
    P.drawImage(0, A.height(), B);
    return Out;
}

TEST(SettingsGallery, WritesSettingsPng)
{
    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    TMainWindowScope Scope;
    // The window is made at each DPI with that DPI's core, and goes before the core does.
    Scope.Window.reset();
    WriteGalleryAt96And144(
        [&](int DPI) {
            return GallerySection(DPI, [&] {
                Scope.Window = std::make_unique<TRecordingMainWindow>();
                Scope.Window->loginAplikace = false;
                FillMenu(*Scope.Window);
                TFormMainZephro &W = *Scope.Window;
                const QImage Out = Rows({SetupShot(W, QStringLiteral("uživatelské nastavení")),
                                         SetupShot(W, QStringLiteral("administrace uživatelského nastavení")),
                                         SetupShot(W, QStringLiteral("menu moje \"Oblíbené\""))},
                                        {DebugShot(W), DayTipShot()});
                Scope.Window.reset();
                return std::vector<QImage>{Out};
            });
        },
        QStringLiteral("settings.png"));
}

} // namespace
