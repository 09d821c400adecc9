// Moving around the shell: the module tabs (next, previous, numbered, the tab that follows a
// closed one, a tab's close icon), the floating module menu panel with its "IS", pin and close
// buttons, the quick-start search's focus and the pop-up menus of its results.
#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/ModuleTabRow.h"

#include "program/startup/SettingsStore.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/lists/ZpSearchPanel.h"
#include "package/lists/ZpTreeView.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpSplitter.h"
#include "platform/StringList.h"
#include "platform/Forms.h"
#include "program/startup/dm.h"

#include <QApplication>

namespace {

// Owner is the component owner, while Parent only decides where the button sits. The caption is
// emptied after the name is set, leaving just the picture and the hint.
TZpImBtn *PanelButton(TFormMainZephro *Owner, TWinControl *Parent, const QString &Name, int Image, const QString &Hint,
                      TAlign Align)
{
    auto *B = new TZpImBtn(Owner);
    B->SetName(Name);
    B->SetParent(Parent);
    B->SetImageListForControlType(ilt16);
    B->SetImageIndex(Image);
    B->SetCaption(QString());
    B->SetHint(Hint);
    B->SetShowHint(true);
    // Clicking such a button must not pull the keyboard away from the module being used.
    B->SetDisableFocus(true);
    B->SetWidth(Owner->GetDPIpix(26));
    B->SetAlign(Align);
    return B;
}

// A query data module of its own, freed with the scope.
struct TScopedDm
{
    TScopedDm() : dm(new TdmZpFrame(nullptr)) {}
    ~TScopedDm()
    {
        // An exception leaving a destructor while another is being handled would end the program,
        // so a failed close is swallowed here.
        try {
            DMCloseFreeAndNil(dm);
        } catch (...) {
        }
    }
    // Two copies would close and free the same data module.
    TScopedDm(const TScopedDm &) = delete;
    TScopedDm &operator=(const TScopedDm &) = delete;
    TdmZpFrame *dm;
};

} // namespace

void TFormMainZephro::BuildNavigation()
{
    // The "IS" button opens the module menu; it stays down while the menu is shown.
    // Placed at the tab row's left end with the row (PlaceTabRow), left of the tabs.
    ZpImBtnIS = PanelButton(this, PanelISDoc, QStringLiteral("ZpImBtnIS"), 496, QStringLiteral("Menu modulů"), alNone);
    ZpImBtnIS->SetCaption(QStringLiteral("IS"));
    ZpImBtnIS->SetWidth(GetDPIpix(52));
    // A group of its own together with AllowAllUp makes the button a toggle that a second press
    // releases. The pin button uses group 3, so neither of them pops the other up.
    ZpImBtnIS->SetAllowAllUp(true);
    ZpImBtnIS->SetGroupIndex(2);
    ZpImBtnIS->OnPress = [this](TObject *S) { ZpImBtnISClick(S); };
    PlaceTabRow();
    // The menu panel's own bar: pin and close.
    PanelLeftButtons = new TZpPanel(this);
    PanelLeftButtons->SetName(QStringLiteral("PanelLeftButtons"));
    PanelLeftButtons->SetParent(PanelLeft);
    PanelLeftButtons->SetCaption(QString());
    PanelLeftButtons->SetBevelOuter(bvNone);
    PanelLeftButtons->SetColor(TColor(0xFFFFFF));
    PanelLeftButtons->SetHeight(GetDPIpix(26));
    PanelLeftButtons->SetAlign(alTop);
    ZpImBtnLeftClose = PanelButton(this, PanelLeftButtons, QStringLiteral("ZpImBtnLeftClose"), 17,
                                   QStringLiteral("Zavřít menu"), alRight);
    ZpImBtnLeftClose->OnPress = [this](TObject *S) { ZpImBtnLeftCloseClick(S); };
    ZpImBtnLeftPin = PanelButton(this, PanelLeftButtons, QStringLiteral("ZpImBtnLeftPin"), 583,
                                 QStringLiteral("Připnout menu"), alRight);
    ZpImBtnLeftPin->SetAllowAllUp(true);
    ZpImBtnLeftPin->SetGroupIndex(3);
    ZpImBtnLeftPin->OnPress = [this](TObject *S) { ZpImBtnLeftPinClick(S); };
    SplitterLeft = new TZpSplitter(this);
    SplitterLeft->SetName(QStringLiteral("SplitterLeft"));
    SplitterLeft->SetParent(this);
    SplitterLeft->SetAlign(alLeft);
    // Stays hidden until the menu is both shown and pinned.
    SplitterLeft->SetVisible(false);

    // The menu tree's pop-up: everything open or closed.
    PopupMenuTree->ItemFastAdd(QStringLiteral("Rozbal celé menu"), -1)->OnClick = [this](TObject *) {
        TreeViewMenu->FullExpand();
    };
    PopupMenuTree->ItemFastAdd(QStringLiteral("Zabal celé menu"), -1)->OnClick = [this](TObject *) {
        TreeViewMenu->FullCollapse();
    };

    // A tab chosen by the user shows its module. The shell's own selections show it themselves;
    // the module shown so far goes back (deactivated and hidden) either way.
    CoolTabsDoc->AfterChangePage = [this](TObject *, int Old, int New) {
        CoolTabsDocChangeTab(Old, FSelectingTab ? -1 : New);
    };
    CoolTabsDoc->OnDeleteSelectedPage = [this](TObject *S, int Deleted, int &New) {
        CoolTabsDocDeleteSelectedPage(S, Deleted, New);
    };
    CoolTabsDoc->OnRightIconClick = [this](TObject *, int, int Index) {
        // The index comes from the click and may lie outside the tabs, so it is checked before the
        // item is read.
        if (Index < 0 || Index >= CoolTabsDoc->Tabs()->Count())
            return;
        const TObject *Data = CoolTabsDoc->Tabs()->Items(Index)->DataObject();
        // The tab's data is compared by address and not followed, so a tab whose record has
        // already left ListModule simply finds no match.
        for (TRecLMB *R : ListModule)
            if (R == Data) {
                cmdModClose(QStringLiteral("CallCanClose:1 DoFocus:0 GoToModIndex:-1"), R);
                return;
            }
    };
    ZpSearchPanel->OnBeforePopUp = [this](TObject *Item) { ZpSearchPanelBeforePopUp(dynamic_cast<TZpSearchItem *>(Item)); };
    // A click on the tab row (a tab, its close icon, the selected tab again, the row beside the
    // tabs) leaves the keyboard with the module shown, not on the row.
    if (auto *Row = dynamic_cast<TModuleTabRow *>(CoolTabsDoc))
        Row->AfterClick = [this]() {
            // Acts only if the row really holds the focus; a click that has already moved it
            // elsewhere is left alone.
            if (CoolTabsDoc->Focused())
                FocusModule(GetActiveFrameRec(nullptr));
        };
}

// Remembers, for each module, the control that last had the focus inside its frame. Dispatch calls
// this on CM_FOCUSCHANGED and FocusModule reads the result when the module comes back.
void TFormMainZephro::WatchModuleFocus(TWinControl *Control)
{
    if (!Control || FDestroyed)
        return;
    // Focus on the frame itself is not recorded, since it would overwrite the inner control worth
    // returning to. Both sides are compared as TControl so that the addresses match.
    for (TRecLMB *R : ListModule)
        if (R->Frame && R->Frame->ContainsControl(Control) && static_cast<TControl *>(R->Frame) != Control) {
            FModuleFocus[R->MID] = Control;
            return;
        }
}

// Gives the keyboard to a module's frame, trying the form's focused control, then the one
// WatchModuleFocus kept, then the first one in tab order. Does nothing for a module without a
// frame or of type extFrame.
void TFormMainZephro::FocusModule(TRecLMB *RecLMB)
{
    if (!RecLMB || !RecLMB->Frame || RecLMB->exType == extFrame || FDestroyed)
        return;
    TZpFrame *Frame = RecLMB->Frame;
    if (!Frame->CanFocus())
        return;
    // Moving along the tab row with the keys: the row keeps them.
    if (auto *Row = dynamic_cast<TModuleTabRow *>(CoolTabsDoc); Row && Row->InKeyDown() && Row->Focused())
        return;
    // The window system's focus, not only the form's record of it: a control of a form inside the
    // window (the lock screen's) may have held it and be gone.
    if (QWidget *Now = QApplication::focusWidget(); Now && Frame->isAncestorOf(Now))
        return;
    TWinControl *Target = nullptr;
    if (TWinControl *Focused = FocusedControl(); Focused && Frame->ContainsControl(Focused) &&
                                                 static_cast<TControl *>(Frame) != Focused && Focused->CanFocus())
        Target = Focused;
    // The kept control may have been deleted, moved out of the frame or disabled since it was
    // recorded, so it has to pass all three tests before it is used.
    if (auto It = FModuleFocus.find(RecLMB->MID); !Target && It != FModuleFocus.end()) {
        TWinControl *Kept = It->second.data();
        if (Kept && Frame->ContainsControl(Kept) && Kept->CanFocus())
            Target = Kept;
    }
    if (!Target)
        Target = Frame->FindNextControl(nullptr, true, true, false);
    if (Target)
        Target->SetFocus();
}

void TFormMainZephro::CoolTabsDocResize(TObject *)
{
    // Posted, so that WMResizeTaskBar changes the panel's height after the running resize has
    // finished and not in the middle of it.
    if (HandleAllocated())
        PostMessage(Handle(), WM_RESIZETASKBAR, 0, 0);
}

// Puts the module of the old tab away and then shows that of the new one. An index outside the
// tabs is ignored, and -1 as the new index means that the caller does the showing.
void TFormMainZephro::CoolTabsDocChangeTab(std::int32_t OldIndex, std::int32_t NewIndex)
{
    auto RecOfTab = [this](int Index) -> TRecLMB * {
        if (Index < 0 || Index >= CoolTabsDoc->Tabs()->Count())
            return nullptr;
        const TObject *Data = CoolTabsDoc->Tabs()->Items(Index)->DataObject();
        for (TRecLMB *R : ListModule)
            if (R == Data)
                return R;
        return nullptr;
    };
    if (TRecLMB *Old = RecOfTab(OldIndex); Old && Old->Frame) {
        // The frame hears that it is being deactivated while it is still visible.
        Old->Frame->SendMessage(mtModDeactivated, QString());
        Old->Frame->SetVisible(false);
    }
    if (NewIndex != -1)
        if (TRecLMB *New = RecOfTab(NewIndex))
            ShowDockFrame(New);
}

void TFormMainZephro::CoolTabsDocDeleteSelectedPage(TObject *, int DeletedPageIndex, int &NewPageIndex)
{
    // A negative GotoModIndex states no wish, and the tab control's own choice of the next page
    // stands.
    if (DeletedPageIndex == -1 || GotoModIndex < 0)
        return;
    // Asked as a module number: that module's tab, unless it is the one being deleted.
    if (TRecLMB *R = GetFrameRecByMID(GotoModIndex); R && R->Tabc && R->Tabc->Index() != CoolTabsDoc->SelectedTabIndex())
        GotoModIndex = R->Tabc->Index();
    // A number that matches no module is taken as a tab position. With four tabs, module 7 sitting
    // on tab 2 gives page 2; if there is no module 7, the 7 is past the end and NewPageIndex stays
    // as it was.
    if (GotoModIndex < CoolTabsDoc->Tabs()->Count())
        NewPageIndex = GotoModIndex;
}

void TFormMainZephro::cmdModNext(const QString &, TRecLMB *)
{
    const int Old = CoolTabsDoc->SelectedTabIndex();
    // Stops at the last tab without wrapping round: with three tabs, index 2 gives 3 >= 3. With
    // nothing selected (-1) the first tab is chosen, provided there is one.
    if (Old + 1 >= CoolTabsDoc->Tabs()->Count())
        return;
    // Selected without its event because the next line does the change itself; with the event the
    // modules would be switched twice.
    CoolTabsDoc->SetSelTabIndexWithNoEvent(Old + 1);
    CoolTabsDocChangeTab(Old, CoolTabsDoc->SelectedTabIndex());
}

void TFormMainZephro::cmdModPrev(const QString &, TRecLMB *)
{
    const int Old = CoolTabsDoc->SelectedTabIndex();
    // Covers both the first tab (0) and no selection (-1).
    if (Old <= 0)
        return;
    CoolTabsDoc->SetSelTabIndexWithNoEvent(Old - 1);
    CoolTabsDocChangeTab(Old, CoolTabsDoc->SelectedTabIndex());
}

// Tabs are counted from 1 here, so "3" selects index 2. Text that is not a number becomes -1 and
// falls out at the range test.
void TFormMainZephro::cmdModNum(const QString &Params, TRecLMB *)
{
    bool Ok = false;
    int N = Params.trimmed().toInt(&Ok);
    if (!Ok)
        N = -1;
    if (N < 1 || N > CoolTabsDoc->Tabs()->Count())
        return;
    const int Old = CoolTabsDoc->SelectedTabIndex();
    // Choosing the tab already shown would deactivate and hide its module just to show it again.
    if (Old == N - 1)
        return;
    CoolTabsDoc->SetSelTabIndexWithNoEvent(N - 1);
    CoolTabsDocChangeTab(Old, CoolTabsDoc->SelectedTabIndex());
}

void TFormMainZephro::SetLeftPanelSize()
{
    // Lays the menu over the dock area but keeps the panel's own width, so a width set earlier
    // survives.
    PanelLeft->SetBounds(PanelISDoc->Left(), PanelDock->Top(), PanelLeft->Width(), PanelDock->Height());
}

// Acts on the button's state and does not change it, so code that calls this directly has to set
// Down first.
void TFormMainZephro::ZpImBtnISClick(TObject *)
{
    if (ZpImBtnIS->Down()) {
        // Flattened before it becomes visible, so the panel does not appear at its former size
        // before SetLeftPanelSize has run.
        PanelLeft->SetHeight(0);
        PanelLeft->SetVisible(true);
        SplitterLeft->SetVisible(ZpImBtnLeftPin->Down() && !TERM);
        SetLeftPanelSize();
        PanelLeft->SetLeft(0);
        PanelLeft->BringToFront();
        // During the first show the menu opens without taking the focus. Later the panel gets it
        // first and passes it to the tree if the tree can accept it.
        if (!FirstShow && PanelLeft->CanFocus()) {
            PanelLeft->SetFocus();
            if (TreeViewMenu->CanFocus())
                TreeViewMenu->SetFocus();
        }
    } else {
        PanelLeft->SetVisible(false);
        SplitterLeft->SetVisible(false);
    }
}

void TFormMainZephro::ZpImBtnLeftPinClick(TObject *)
{
    if (ZpImBtnLeftPin->Down()) {
        PanelLeft->SetHeight(0);
        SetLeftPanelSize();
        PanelLeft->SetLeft(0);
        // Aligned left, the panel takes its own space beside the dock where it floated above it
        // before. Left is set to 0 first so that it lands at the outer edge.
        PanelLeft->SetAlign(alLeft);
        // Controls aligned to the same side are ordered by position, so a Left greater than the
        // panel's 0 puts the splitter on its right.
        SplitterLeft->SetLeft(GetDPIpix(4));
        SplitterLeft->SetVisible(!TERM);
        ZephroIni->Write(QStringLiteral("MenuDock"), true);
    } else {
        // Back to floating: alignment has to be dropped before SetLeftPanelSize, or the layout
        // would override the bounds set there.
        PanelLeft->SetAlign(alNone);
        SplitterLeft->SetVisible(false);
        PanelLeft->SetHeight(0);
        SetLeftPanelSize();
        ZephroIni->Write(QStringLiteral("MenuDock"), false);
    }
}

void TFormMainZephro::ZpImBtnLeftCloseClick(TObject *)
{
    if (ZpImBtnIS->Down()) {
        // The button is released first because the click handler reads Down to decide between
        // opening and closing.
        ZpImBtnIS->SetDown(false);
        ZpImBtnISClick(ZpImBtnIS);
    } else {
        PanelLeft->SetVisible(false);
        SplitterLeft->SetVisible(false);
    }
}

void TFormMainZephro::ExitLeftPanel()
{
    // A pinned menu stays open. The buttons and the splitter are tested for null because
    // BuildNavigation creates them and this may be called earlier.
    if (ZpImBtnLeftPin && ZpImBtnLeftPin->Down())
        return;
    PanelLeft->SetVisible(false);
    if (SplitterLeft)
        SplitterLeft->SetVisible(false);
    // The panel is already hidden, so the state is reset without going through the click handler.
    if (ZpImBtnIS)
        ZpImBtnIS->SetDown(false);
}

void TFormMainZephro::SetISButtonVisible(bool Value)
{
    if (!ZpImBtnIS || ZpImBtnIS->Visible() == Value)
        return;
    // An open menu is closed along with its button; otherwise it would stay up with the button
    // that controls it gone.
    if (!Value && ZpImBtnIS->Down()) {
        ZpImBtnIS->SetDown(false);
        ZpImBtnISClick(ZpImBtnIS);
    }
    ZpImBtnIS->SetVisible(Value);
    // The tabs are placed again because the button's room at the left end of the row has been
    // freed or is needed.
    PlaceTabRow();
}

void TFormMainZephro::cmdAppFocusFastStart(const QString &, TRecLMB *)
{
    if (!ZpEditNewSearch || !ZpEditNewSearch->CanFocus())
        return;
    ZpEditNewSearch->SetFocus();
    // The result list opens again only if it still holds something from an earlier search.
    if (ZpSearchPanel->Count() > 0)
        ShowSearchPanel();
}

// Fills the result's pop-up menu from its query just before the menu opens. Query lives to the end
// of the method, so its data module is freed on each return.
void TFormMainZephro::ZpSearchPanelBeforePopUp(TZpSearchItem *Item)
{
    if (!Item || Item->QueryName().isEmpty() || !Item->PopUpMenu())
        return;
    TScopedDm Query;
    const bool Opened =
        FastQueryOpen(Query.dm, Item->QueryName(), qaView,
                      {Variant("XXXZEPHROIP"), Variant(0), Variant("LANG_CODE"), Variant(LngZephroCode), Variant("ID"),
                       Variant(Item->ID())},
                      QString(), cFetchAll, false);
    // Old entries go even when the query failed, so the menu does not offer links from an earlier
    // opening.
    Item->PopUpMenu()->Items()->Clear();
    // The entries' links go with them (each entry's tag indexes the list).
    Item->LinkList()->Clear();
    if (!Opened)
        return;
    TdmZpFrame *dm = Query.dm;
    for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
        const QString Text = GetStrField(dm, QStringLiteral("Text"), QStringLiteral("???"));
        const QString Link = GetStrField(dm, QStringLiteral("Link"), QString());
        const int Image = GetIntField(dm, QStringLiteral("ImageIndex"), -1);
        // Text up to the first bar and the rest are passed separately: "Open|Ctrl+O" gives "Open"
        // and "Ctrl+O", while "a|b|c" gives "a" and "b|c". Without a bar the whole text is the
        // entry.
        const int Bar = Text.indexOf(u'|');
        if (Bar < 0)
            Item->AddPopUpItem(Text, Link, Image);
        else
            Item->AddPopUpItem(Text.left(Bar), Text.mid(Bar + 1), Link, Image);
    }
}
