// The gallery of the user menu pages, written to <build>/usermenu.png at 96 and 144 DPI: the
// favourites page switched on with a list (a separator, the selected entry in the middle, so every
// button is enabled) and a module selected in the menu; the after-start page switched off and
// empty (nothing selected, the buttons disabled). The icons are the program's own strips.
#include "LanguageGallerySupport.h"

#include "program/mainwindow/MainWindowTestSupport.h"

#include "fixtures/MsgBoxResponder.h"

#include "package/controls/ZpCheckBox.h"
#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpForm.h"
#include "program/language/ZpFrameUserMenu.h"

#include <gtest/gtest.h>

namespace UserMenuGalleryHelpers {

using namespace LanguageGallery;

QImage PageShot(TFormMainZephro &W, bool Favourites)
{
    auto *F = new TZpForm(nullptr);
    F->SetName(Favourites ? QStringLiteral("FormOblibene") : QStringLiteral("FormPoSpusteni"));
    TZpFrameUserMenu *P = Favourites ? static_cast<TZpFrameUserMenu *>(NewFrame<TZpFrameMyUserMenu>(&W))
                                     : NewFrame<TZpFrameAfterStartUserMenu>(&W);
    // The page's own width; a shorter height keeps the gallery compact.
    F->SetClientWidth(P->Width());
    F->SetClientHeight(P->Height() * 2 / 3);
    P->SetParent(F);
    P->SetAlign(alClient);
    P->AfterCreate();
    if (Favourites) {
        P->ZpCheckBoxUserMenu->SetCheckedPlain(true);
        const std::pair<const char *, int> Entries[] = {
            {"Seznam osob", 209}, {"Nová osoba", 147}, {"-", -1}, {"Rozvrh", 131}};
        for (const auto &[Name, Icon] : Entries) {
            auto *E = new TUserMenuItem;
            E->Nazev = QString::fromUtf8(Name);
            E->Ikona = Icon;
            P->VlozListItem(nullptr, E);
        }
        P->ZpTreeViewOblibene->SetSelected(P->ZpTreeViewOblibene->Items()->GetFirstNode()->GetNextSibling());
        P->ZpTreeViewMenu->FullExpand();
        P->ZpTreeViewMenu->SetSelected(P->ZpTreeViewMenu->Items()->GetFirstNode()->GetNextSibling()->GetFirstChild());
        // As loaded from the server: nothing pending.
        P->SetAllValueToEnter(true);
        P->RefreshMenuInfo();
    } else {
        P->ZpTreeViewMenu->SetSelected(nullptr);
        P->ZpTreeViewMenu->Items()->GetFirstNode()->Expand(false);
    }
    P->UpdateButtons();
    const QImage Shot = FramedShot(F);
    delete P;
    FreeShownForm(F);
    return Shot;
}

TEST(UserMenuGallery, WritesUserMenuPng)
{
    TMsgBoxResponder Responder;
    TMainWindowScope Scope;
    // The window is made at each DPI with that DPI's core, and goes before the core does.
    Scope.Window.reset();
    WriteGalleryAt96And144(
        [&](int DPI) {
            return GallerySection(DPI, [&] {
                Scope.Window = std::make_unique<TRecordingMainWindow>();
                Scope.Window->loginAplikace = false;
                FillMenu(*Scope.Window, true);
                std::vector<QImage> Shots{PageShot(*Scope.Window, true), PageShot(*Scope.Window, false)};
                Scope.Window.reset();
                return Shots;
            });
        },
        QStringLiteral("usermenu.png"));
    EXPECT_TRUE(Responder.Boxes.empty());
}

} // namespace UserMenuGalleryHelpers
