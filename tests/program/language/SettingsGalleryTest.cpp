// The gallery of the settings and diagnostics, written to <build>/settings.png at 96 and 144 DPI:
// the settings dialog on the general page, on the administration page and on the favourites menu
// editor (with a list and a module selected), the diagnostic report in the debug window and a tip of
// the day. The pages are the program's own, made by the main window's page makers; the icons are
// the program's own strips.
#include "LanguageGallerySupport.h"

#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/startup/LoginTestSupport.h"

#include "fixtures/MsgBoxResponder.h"

#include "program/language/ZpFrameUserMenu.h"
#include "program/language/dlgNewSetUp.h"
#include "program/language/frmDebug.h"

#include "package/controls/ZpCheckBox.h"
#include "package/lists/ZpTreeView.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace SettingsGalleryHelpers {

using namespace LanguageGallery;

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
    const QImage Shot = TitledShot(D, [D] {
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
    const QImage Shot = TitledShot(F, [F] {
        F->SelectTab(TFormDebug::TabDebug);
        Application->ProcessMessages();
    });
    FreeShownForm(F);
    return Shot;
}

QImage TipShot()
{
    return DayTipShot(QStringLiteral("Nastavení prostředí"),
                      QStringLiteral("Nastavení Zephra i otevřených modulů najdete v jednom dialogu: tlačítko "
                                     "<b>Nastavení</b> na liště nebo <b>Ctrl+T</b>. Stránky modulu otevře tlačítko "
                                     "nastavení modulu."));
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
                FillMenu(*Scope.Window, false);
                TFormMainZephro &W = *Scope.Window;
                const QImage Out = Rows({SetupShot(W, QStringLiteral("uživatelské nastavení")),
                                         SetupShot(W, QStringLiteral("administrace uživatelského nastavení")),
                                         SetupShot(W, QStringLiteral("menu moje \"Oblíbené\""))},
                                        {DebugShot(W), TipShot()});
                Scope.Window.reset();
                return std::vector<QImage>{Out};
            });
        },
        QStringLiteral("settings.png"));
}

} // namespace SettingsGalleryHelpers
