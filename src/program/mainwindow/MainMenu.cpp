// The module menu as the user sees it: the main menu (columns of at most 16 items before a
// separator, the nine command items, Alt+F4 on the program's close) and the tree menu in the left
// panel, both from the hidden tree; opening an item from either.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/ShellMessages.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "platform/Menus.h"
#include "platform/VirtualKeys.h"

#include <utility>

namespace {

// Items of a sub-menu column before a separator turns into a column break.
constexpr int cColumnItems = 16;

// A separator stays a line.
bool StrikeFor(const TRecTMI *Rec)
{
    // Strikes an item that lacks OptVUID, is not internal and has a library. The -999 is the
    // default InitTreeMenu stores for a missing number. StruckThrough in MainMenuTree.cpp uses the
    // same condition for the hidden tree, so keep the two alike.
    return TFormMainZephro::IdentityTesting() && !Rec->OptVUID && Rec->Internal == 0 && Rec->ID_Library != -999 &&
           Rec->Caption != QLatin1String("-");
}

} // namespace

// Creates the trees and menus once, still empty. InitTreeMenu fills the hidden tree, and
// CreateISMenu then derives both visible menus from it, so that order has to be kept.
void TFormMainZephro::BuildModuleMenu()
{
    ZpTreeView = new TZpTreeView(this);
    ZpTreeView->SetName(QStringLiteral("ZpTreeView"));
    ZpTreeView->SetVisible(false);
    ZpTreeView->SetParent(this);

    TreeViewMenu = new TZpTreeView(this);
    TreeViewMenu->SetName(QStringLiteral("TreeViewMenu"));
    TreeViewMenu->SetParent(PanelLeft);
    TreeViewMenu->SetAlign(alClient);
    TreeViewMenu->SetLabelVisible(false);
    // Items that cannot be used while an identity is tested are struck through.
    TreeViewMenu->SetHTMLEnabled(true);
    // Double click, the Enter key and the popup item all end in OpenTreeSelection.
    TreeViewMenu->OnDblClick = [this](TObject *Sender) { TreeViewMenuDblClick(Sender); };
    TreeViewMenu->OnKeyPress = [this](TObject *Sender, QChar &Key) { TreeViewMenuKeyPress(Sender, Key); };
    TreeViewMenu->SetShowHint(true);
    TreeViewMenu->OnMouseMove = [this](TObject *Sender, TShiftState Shift, int X, int Y) {
        TreeViewMenuMouseMove(Sender, Shift, X, Y);
    };

    PopupMenuTree = new TZpPopupMenu(this);
    PopupMenuTree->SetName(QStringLiteral("PopupMenuTree"));
    TMenuItem *Open = PopupMenuTree->ItemFastAdd(QStringLiteral("Otevři"), 24);
    Open->OnClick = [this](TObject *Sender) { miTreeOpenClick(Sender); };
    TreeViewMenu->SetPopupMenu(PopupMenuTree);

    PopupMenuTabs = new TZpPopupMenu(this);
    PopupMenuTabs->SetName(QStringLiteral("PopupMenuTabs"));
    PopupMenuTabs->ItemFastAdd(QStringLiteral("Zavřít"), 17)->OnClick = [this](TObject *S) { Zavt1Click(S); };
    PopupMenuTabs->ItemFastAdd(QStringLiteral("Zavřít vše"), 17)->OnClick = [this](TObject *S) { Zavtve1Click(S); };
    if (CoolTabsDoc)
        CoolTabsDoc->SetPopupMenu(PopupMenuTabs);

    ZpMainMenu = new TZpMainMenu(this);
    ZpMainMenu->SetName(QStringLiteral("ZpMainMenu"));
}

// Turns one level of the hidden tree into menu items and calls itself for the children. A hidden
// node is skipped together with everything below it.
void TFormMainZephro::MenuLevel(TZpTreeNode *First, TMenuItem *Parent, bool Top)
{
    int InColumn = 0;
    bool BreakNext = false;
    for (TZpTreeNode *Node = First; Node; Node = Node->GetNextSibling()) {
        TRecTMI *Rec = NodeRec(Node);
        if (!Rec || Rec->Visible == 0)
            continue;
        // Once a column holds 16 items, the next separator is dropped and the item after it opens
        // a new column. With 10 items, a separator and 8 more, the count is 19, so a second
        // separator becomes the break. Without a separator the column simply grows.
        if (!Top && InColumn >= cColumnItems && Rec->Caption == QLatin1String("-")) {
            BreakNext = true;
            continue;
        }
        auto *Item = new TMenuItem(nullptr); // owned by its parent item, freed by Clear
        if (BreakNext) {
            Item->SetBreak(mbBarBreak);
            InColumn = 0;
            BreakNext = false;
        }
        ++InColumn;
        if (!Top)
            Item->SetImageIndex(Rec->Icon_Index);
        // This link is how miClick gets from a clicked item back to its record.
        Rec->MI = Item;
        const bool Strike = StrikeFor(Rec);
        // An empty description, or the word "nic", falls back to the caption.
        const QString Hint = Rec->Description.isEmpty() || Rec->Description == QLatin1String("nic") ? Rec->Caption
                                                                                                     : Rec->Description;
        Item->SetCaption(Strike ? html_strike(Rec->Caption) : Rec->Caption);
        Item->SetHint(Strike ? html_strike(Hint) : Hint);
        static const std::pair<const char *, TMenuItem *TFormMainZephro::*> cRemembered[] = {
            {"cmdAppClose", &TFormMainZephro::miAppClose},
            {"cmdModClose", &TFormMainZephro::miModClose},
            {"cmdDBRefresh", &TFormMainZephro::miModRefresh},
            {"cmdAppFullScreen", &TFormMainZephro::miAppFullScreen},
            {"cmdAppNotFullScreen", &TFormMainZephro::miAppNotFullScreen},
            {"miAppRefreshMenu", &TFormMainZephro::miAppRefreshMenu},
            {"cmdAppPrint", &TFormMainZephro::miAppPrint},
            {"cmdAppImport", &TFormMainZephro::miAppImport},
            {"cmdAppExport", &TFormMainZephro::miAppExport},
        };
        // Items are recognised by their record's text. If two share a text, the later one is
        // remembered.
        for (const auto &[Name, Field] : cRemembered)
            if (Rec->Text == QLatin1String(Name))
                this->*Field = Item;
        // Has to follow the loop above, which may just have set miAppClose to this very item.
        if (Item == miAppClose)
            Item->SetShortCut(ShortCut(VK_F4, TShiftState{ssAlt}));
        Parent->Add(Item);
        // Only items without children get a click handler; the others just open their sub-menu.
        if (TZpTreeNode *Child = Node->GetFirstChild())
            MenuLevel(Child, Item, false);
        else
            Item->OnClick = [this](TObject *Sender) { miClick(Sender); };
    }
}

// The copies carry the same record pointers as the hidden tree and own nothing, so this tree has
// to be rebuilt after the records are replaced.
void TFormMainZephro::CopyTreeMenu(TZpTreeNode *First, TZpTreeNode *Parent)
{
    TZpTreeNodes *Tree = TreeViewMenu->Items();
    for (TZpTreeNode *N = First; N; N = N->GetNextSibling()) {
        const TRecTMI *Rec = NodeRec(N);
        if (Rec && Rec->Visible == 0)
            continue;
        TZpTreeNode *Copy = Tree->AddChildObject(Parent, N->Text(), N->Data());
        Copy->SetImageIndex(N->ImageIndex());
        Copy->SetSelectedIndex(N->SelectedIndex());
        if (TZpTreeNode *Child = N->GetFirstChild())
            CopyTreeMenu(Child, Copy);
        // Tested after the children are copied, so a top-level node whose children are all hidden
        // goes too. The loop steps through the source tree, which the deletion does not touch.
        if (!Parent && !Copy->GetFirstChild())
            Tree->Delete(Copy);
    }
}

void TFormMainZephro::CreateISMenu()
{
    // The menu is taken off the window while it is rebuilt and put back at the end.
    SetMenu(nullptr);
    TMenuItem *Root = ZpMainMenu->Items();
    Root->Clear();
    // Clear has freed the items, so the remembered pointers and each record's MI are reset before
    // anything can use them.
    miAppClose = miModClose = miModRefresh = miAppFullScreen = miAppNotFullScreen = miAppRefreshMenu = miAppPrint =
        miAppImport = miAppExport = nullptr;
    for (auto &R : MenuRecords)
        R->MI = nullptr;
    // Automatic hotkeys put an ampersand into captions; they are off while an identity is tested,
    // when captions can contain strike-out markup.
    ZpMainMenu->SetAutoHotkeys(IdentityTesting() ? maManual : maAutomatic);

    MenuLevel(ZpTreeView->Items()->GetFirstNode(), Root, true);

    // The tree menu: the hidden tree without hidden items and without top-level leaves (copied
    // node by node, leaving those out as it goes, with the same result as a copy and deleting).
    TZpTreeNodes *Tree = TreeViewMenu->Items();
    Tree->BeginUpdate();
    Tree->Clear();
    CopyTreeMenu(ZpTreeView->Items()->GetFirstNode(), nullptr);
    Tree->EndUpdate();

    // Removes top-level items without a sub-menu, as CopyTreeMenu does for the tree. It runs
    // backwards because a removal shifts the later indexes.
    for (int i = Root->Count() - 1; i >= 0; --i) {
        TMenuItem *Item = Root->Items(i);
        if (Item->Count() == 0) {
            // The record must let go of the item before it is deleted, or its MI would dangle.
            for (auto &R : MenuRecords)
                if (R->MI == Item)
                    R->MI = nullptr;
            Root->Remove(Item);
            delete Item;
        }
    }
    ZpMainMenu->RefreshMenu();
    // With TERM set the menu is built but the window stays without it.
    if (!TERM)
        SetMenu(ZpMainMenu);
}

void TFormMainZephro::CallFunctRec(TRecTMI *Rec)
{
    QString Name, Rest;
    // The record's text holds a command name and its parameters; the name is turned into a code
    // and the rest is passed on as it is.
    GetFirstStr(Rec->Text, Name, Rest);
    CallFceCMDMain(nullptr, FCECMD2Code(Name), Rest, nullptr);
}

void TFormMainZephro::miClick(TObject *Sender)
{
    cmdAppResetCountDown(QString(), nullptr);
    HideSearchPanel();
    for (auto &Owned : MenuRecords) {
        TRecTMI *Rec = Owned.get();
        if (!RecTMIValid(Rec, QStringLiteral("miClick")))
            continue;
        if (Rec->MI != Sender)
            continue;
        // The text "OpenNewMod:1" in the record switches on the second argument. Returning right
        // after the call means the loop does not go on over MenuRecords, even if the opened item
        // changed that list.
        RecDecodeDLL(Rec, Rec->Text.contains(QLatin1String("OpenNewMod:1")), true, nullptr);
        return;
    }
}

void TFormMainZephro::OpenTreeSelection(const QString &Where)
{
    TZpTreeNode *Node = TreeViewMenu->Selected();
    if (!Node)
        return;
    TRecTMI *Rec = NodeRec(Node);
    if (!RecTMIValid(Rec, Where))
        return;
    // Group nodes have no file name and open nothing, for example the user's group "Moje".
    if (Rec->FileName.isEmpty())
        return;
    RecDecodeDLL(Rec, false, true, nullptr);
    ExitLeftPanel();
}

void TFormMainZephro::TreeViewMenuDblClick(TObject *)
{
    OpenTreeSelection(QStringLiteral("TreeViewMenuDblClick"));
}

void TFormMainZephro::miTreeOpenClick(TObject *)
{
    OpenTreeSelection(QStringLiteral("TreeViewMenuDblClick"));
}

void TFormMainZephro::TreeViewMenuMouseMove(TObject *, TShiftState, int X, int Y)
{
    TZpTreeNode *Node = TreeViewMenu->GetNodeAt(X, Y);
    // Over empty space there is no node, and NodeRec turns that into a null record.
    const TRecTMI *Rec = NodeRec(Node);
    if (!Rec)
        return;
    const QString Hint =
        Rec->Caption.isEmpty() || Rec->Caption == QLatin1String("!") ? Node->Text() : Rec->Caption;
    // Moving within one node changes nothing, so the hint is not restarted at each mouse move.
    if (Hint == TreeViewMenu->Hint())
        return;
    TGuiApplication *App = GuiApplication();
    if (App)
        App->CancelHint();
    // The old hint is cancelled first and the new one activated last, so the text shown is the new
    // one.
    TreeViewMenu->SetHint(Hint);
    if (App)
        App->ActivateHint(Mouse->CursorPos());
}

void TFormMainZephro::TreeViewMenuKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(13))
        OpenTreeSelection(QStringLiteral("TreeViewMenuDblClick"));
}

void TFormMainZephro::Zavt1Click(TObject *)
{
    (void)cmdModClose(QString(), nullptr);
}

void TFormMainZephro::Zavtve1Click(TObject *)
{
    (void)CloseAllFrame(true);
}
