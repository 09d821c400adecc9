// The tree view control: its window, notifications, properties, value and text form.
#include "package/lists/ZpTreeView.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Forms.h"
#include "platform/Streams.h"
#include "platform/VirtualKeys.h"

#include <QStringList>

namespace {

// A context menu asked for by a right click, performed once the click is over.
constexpr UINT WM_TREEVIEW_DEFERREDCONTEXTMENU = 0xBC7B;
// WndProc sends this message straight to DefaultHandler, so neither the tree window nor the class
// library's own handling sees it.
constexpr UINT WM_CTLCOLOREDIT = 0x0133;

// Each item's parameter carries the address of its node. Zero becomes null: the selection cases of
// CNNotify pass that null on to OnChange and OnChanging, while the other cases test for it first.
TZpTreeNode *ParamNode(LPARAM Param)
{
    return reinterpret_cast<TZpTreeNode *>(Param);
}

} // namespace

TCustomZpTreeView::TCustomZpTreeView(TComponent *AOwner) : TZpLabeledEditControl(AOwner)
{
    // First: setting the bounds already asks for the value.
    FTreeNodes.reset(CreateNodes());
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents});
    FClassCanUseEnter = false;
    SetBounds(Left(), Top(), 250, 169);
    SetTabStop(true);
    SetColorOfFrameNoCTRL3D(TColor(0xC0C0C0));
    // The callback holds a bare this, so the destructor stops the follower before it takes
    // anything else apart.
    FMouseDynamic.OnFollow = [this] { MouseVScrollBy(); };
}

TCustomZpTreeView::~TCustomZpTreeView()
{
    // Sets csDestroying before anything is torn down. From then on TreeWindow makes no new window,
    // and the nodes deleted below raise no OnDeletion.
    Destroying();
    FMouseDynamic.Stop();
    // The nodes go first, while the window that holds their items is whole.
    if (FWindow)
        TV(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    // The list holds plain pointers and owns nothing; clearing it deletes no node.
    FSelections.clear();
    FWindow.reset();
}

bool TCustomZpTreeView::LoadingOrDestroying() const
{
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

// Creates the window on first need. The result is null while DestroyWnd has the window down
// (aetsStateChanging) and during destruction, so callers have to allow for null.
TTreeViewWindow *TCustomZpTreeView::TreeWindow()
{
    if (!FWindow && !FStates.Contains(aetsStateChanging) && !ComponentState().Contains(csDestroying))
        HandleNeeded();
    return FWindow.get();
}

// Sends a tree view message to the window, creating it if need be. With no window to be had the
// result is 0, which callers read as a null item or a zero measure.
LRESULT TCustomZpTreeView::TV(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TTreeViewWindow *W = TreeWindow();
    if (!W)
        return 0;
    // Straight to the window: node walks send many messages and pay no routing for them.
    TMessage M;
    M.Msg = Msg;
    M.WParam = WParam;
    M.LParam = LParam;
    if (W->Handle(M))
        return M.Result;
    // What the window does not take goes the usual way through WndProc, with the arguments as they
    // came.
    return Perform(Msg, WParam, LParam);
}

// The new node is bound to the control's node list. Its life ends with its item: CNNotify deletes
// it on TVN_DELETEITEM, unless the node is already being deleted.
TZpTreeNode *TCustomZpTreeView::CreateNode()
{
    return new TZpTreeNode(FTreeNodes.get());
}

TZpTreeNodes *TCustomZpTreeView::CreateNodes()
{
    return new TZpTreeNodes(this);
}

// ---- the window

void TCustomZpTreeView::CreateParams(TCreateParams &Params)
{
    // The base class fills the parameters first, as the tree's style bits are only added to them.
    // Options turned into styles here take effect at creation, which is why SetToolTip and
    // aetoAutoExpand rebuild the window.
    TZpLabeledEditControl::CreateParams(Params);
    Params.WinClassName = QStringLiteral("SysTreeView32");
    Params.Style |= TVS_HASBUTTONS | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | TVS_INFOTIP |
                    TVS_FULLROWSELECT;
    if (UseRightToLeftAlignment())
        Params.Style |= TVS_RTLREADING;
    if (AutoExpand())
        Params.Style |= TVS_SINGLEEXPAND;
    if (!FToolTip)
        Params.Style |= TVS_NOTOOLTIPS;
}

void TCustomZpTreeView::CreateWnd()
{
    // DestroyWnd left this state set. It has to go first, because TreeWindow refuses to create a
    // window while it is there.
    FStates.Exclude(aetsStateChanging);
    TZpLabeledEditControl::CreateWnd();
    GetControlFont();
    // The parameters are built once more for FWindow. The mask keeps the low 16 bits, where the
    // TVS_ styles lie, and drops the general window styles such as WS_CHILD in the high word.
    TCreateParams Params;
    CreateParams(Params);
    FWindow = std::make_unique<TTreeViewWindow>(this, Params.Style & 0xFFFF);
    TV(TVM_SETBKCOLOR, 0, LPARAM(Color()));
    TV(TVM_SETTEXTCOLOR, 0, LPARAM(clBlack));
    // The stream exists only when DestroyWnd ran as part of a recreation. While
    // aetsStreamTempSaveLoad is set, TVChange returns at once, so putting the selection back
    // raises no OnChange.
    if (FMemStream) {
        FStates.Include(aetsStreamTempSaveLoad);
        TryFinally(
            [&] {
                FTreeNodes->BeginUpdate();
                TryFinally([&] { FTreeNodes->ReadData(FMemStream.get(), true); },
                    [&] { FTreeNodes->EndUpdate(); });
                FMemStream.reset();
                if (!FSaveIndexes.empty()) {
                    const int Count = FTreeNodes->Count();
                    // Saved indexes are checked against the nodes read back: with 3 nodes, the
                    // indexes 0, 2 and 5 select the first and third, and 5 is passed over. Each
                    // node goes in at SelectionCount(), the end of the list, so the old order is
                    // kept.
                    for (int Index : FSaveIndexes)
                        if (Index >= 0 && Index < Count)
                            NodeSelect(FTreeNodes->Item(Index), SelectionCount());
                    FSaveIndexes.clear();
                    ValidateSelection();
                    if (!FSelections.empty())
                        SetSelected(FSelections.front());
                } else if (FSaveIndex >= 0 && FSaveIndex < FTreeNodes->Count())
                    FTreeNodes->Item(FSaveIndex)->SetSelected(true);
                // -1 stands for no saved node, so a later recreation does not pick up this index
                // again.
                FSaveIndex = -1;
            },
            [&] { FStates.Exclude(aetsStreamTempSaveLoad); });
    }
    // The indent is in 96-DPI units: a new window takes the kept one, or the default, scaled.
    FIndentDPI = GetDPIpix(96);
    // A kept indent of 20 becomes 30 pixels at 144 DPI. FSaveIndent is reset to -1 below, so it
    // serves for one new window only.
    TV(TVM_SETINDENT, WPARAM(GetDPIInfo()->GetSettDPI962Pixi(FSaveIndent != -1 ? FSaveIndent : 19)));
    FWindow->SetImageGap(GetDPIpix(TreeImageGap));
    FSaveIndent = -1;
    PrepareImageLists();
}

void TCustomZpTreeView::DestroyWnd()
{
    // Keeps the TV calls made during the teardown from bringing a new window into being through
    // TreeWindow.
    FStates.Include(aetsStateChanging);
    // Both pointers name nodes that are deleted below. Left in place, FRClickNode would also be
    // what Selected() returns.
    FRClickNode = nullptr;
    FShiftAnchor = nullptr;
    if (FWindow) {
        if (FWindow->Count() > 0 && FRecreating) {
            // What survives a new window: the nodes with their expansion and the top item,
            // the selection by flat index.
            FStates.Include(aetsStreamTempSaveLoad);
            TryFinally(
                [&] {
                    FMemStream = std::make_unique<TMemoryStream>();
                    FTreeNodes->WriteData(FMemStream.get());
                    // WriteData leaves the position at the end; CreateWnd reads from the current
                    // position, so it is put back to the start here.
                    FMemStream->SetPosition(0);
                    FTreeNodes->BeginUpdate();
                    TryFinally(
                        [&] {
                            // A multiple selection is saved as a list of indexes, any other as the
                            // single FSaveIndex. Indexes are used because the node objects do not
                            // outlive the Clear below: CreateWnd reads new ones from the stream.
                            // They must be taken while the nodes are still there.
                            if (MultiSelect() && SelectionCount() > 1) {
                                FSaveIndexes.clear();
                                for (TZpTreeNode *N : FSelections)
                                    FSaveIndexes.push_back(N->AbsoluteIndex());
                                FSelections.clear();
                            } else if (TZpTreeNode *S = Selected())
                                FSaveIndex = S->AbsoluteIndex();
                            FTreeNodes->Clear();
                        },
                        [&] { FTreeNodes->EndUpdate(); });
                },
                [&] { FStates.Exclude(aetsStreamTempSaveLoad); });
        }
        // Read while the window still exists, since the window is what keeps the indent. The value
        // is in 96-DPI units, so it also holds if the new window has another DPI.
        FSaveIndent = Indent();
        // Destroyed for good: the items go, and with them their nodes.
        FTreeNodes->Clear();
        FSelections.clear();
    }
    FWindow.reset();
    TZpLabeledEditControl::DestroyWnd();
}

// Does nothing without a window, as the next CreateWnd takes the current options anyway.
// FRecreating makes DestroyWnd save the nodes and the selection, and keeps OnChanging and OnChange
// silent meanwhile.
void TCustomZpTreeView::RecreateTreeView()
{
    if (!HandleAllocated() || !FWindow)
        return;
    FRecreating = true;
    TryFinally(
        [&] {
            DestroyWnd();
            CreateWnd();
            RecreateWnd();
        },
        [&] { FRecreating = false; });
    if (FWindow)
        FWindow->Resized();
}

void TCustomZpTreeView::Loaded()
{
    TZpLabeledEditControl::Loaded();
    if (FWindow)
        PrepareImageLists();
}

// Null means that this kind of picture is switched off. Both kinds come from the same core list,
// which the control does not own.
TZpImageList *TCustomZpTreeView::GetImageList(TZpEnabledImage Which)
{
    return FImagesEnabled.Contains(Which) ? GetCoreZpImageList(ilt16) : nullptr;
}

void TCustomZpTreeView::PrepareImageLists()
{
    // Nothing is lost by leaving here: CreateWnd calls this method once its window is up.
    if (!FWindow)
        return;
    // The window reserves room for the lists; the control paints the pictures itself.
    for (TZpEnabledImage Which : {aieNormal, aieState}) {
        TZpImageList *L = GetImageList(Which);
        TTVImageList I;
        if (L) {
            I.Handle = LPARAM(L);
            I.Width = L->Width();
            I.Height = L->Height();
        }
        // Sent for a disabled kind too: the zero takes away a list set earlier, and with it the
        // room reserved for the pictures.
        TV(TVM_SETIMAGELIST, Which == aieNormal ? TVSIL_NORMAL : TVSIL_STATE, L ? LPARAM(&I) : 0);
    }
    Invalidate();
}

// ---- messages

void TCustomZpTreeView::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case CN_NOTIFY: CNNotify(Message); return;
    case WM_NOTIFY: WMNotify(Message); return;
    case WM_TREEVIEW_DEFERREDCONTEXTMENU:
        // The posted message has the same parameters as WM_CONTEXTMENU, with the screen position
        // in LParam, so changing the number is enough to handle it as one.
        Message.Msg = WM_CONTEXTMENU;
        WMContextMenu(Message);
        return;
    case WM_LBUTTONDOWN: {
        // A press outside the client rectangle is not taken here and goes on to the general
        // handling below.
        const TPoint P = SmallPointToPoint(Message.LParam);
        if (ClientRect().Contains(P)) {
            // Neither the window nor the class library sees the press: the control selects on
            // the release, and a drag scrolls.
            LButtonDown(P.X, P.Y);
            return;
        }
        break;
    }
    case WM_LBUTTONDBLCLK:
        // The class library's double click (OnDblClick), then the window's: a row toggles.
        TZpLabeledEditControl::WndProc(Message);
        // Tested only now, because an OnDblClick handler has just run and may have taken the
        // window away.
        if (FWindow) {
            const TPoint P = SmallPointToPoint(Message.LParam);
            FWindow->DoubleClick(P.X, P.Y);
        }
        return;
    case WM_RBUTTONUP:
        TZpLabeledEditControl::WndProc(Message);
        // The class library has already handled the release, so its mouse events come before the
        // menu. A button let go outside the client area opens no menu.
        if (ClientRect().Contains(SmallPointToPoint(Message.LParam)))
            RightClick();
        return;
    case WM_CTLCOLOREDIT: DefaultHandler(Message); return;
    case CM_COLORCHANGED:
        TZpLabeledEditControl::WndProc(Message);
        if (FWindow)
            TV(TVM_SETBKCOLOR, 0, LPARAM(GetControlColor()));
        return;
    case CM_FONTCHANGED:
        TZpLabeledEditControl::WndProc(Message);
        if (FWindow)
            TV(TVM_SETTEXTCOLOR, 0, LPARAM(clBlack));
        return;
    default: break;
    }
    // Messages without a case above go to the tree window first; the class library gets only those
    // it does not take.
    if (FWindow && FWindow->Handle(Message))
        return;
    TZpLabeledEditControl::WndProc(Message);
}

void TCustomZpTreeView::CNNotify(TMessage &Message)
{
    // LParam points to a record whose real type depends on the code. Each of those records begins
    // with TNMHdr, so the code can be read before the cast to the longer type.
    auto *H = reinterpret_cast<TNMHdr *>(Message.LParam);
    Message.Result = 0;
    switch (H->code) {
    // A result of 1 refuses the edit, so the window never edits a label in place.
    case TVN_BEGINLABELEDIT: Message.Result = 1; break;
    case TVN_DELETEITEM: {
        auto *N = reinterpret_cast<TNMTreeView *>(H);
        if (TZpTreeNode *Node = ParamNode(N->itemOld.lParam)) {
            // The item is going away, so the node forgets its handle before anything else. If the
            // node itself started the deletion, Deleting() is true and it is not deleted a second
            // time here.
            Node->FItemId = nullptr;
            if (!Node->Deleting())
                delete Node;
        }
        break;
    }
    case TVN_ITEMEXPANDED: {
        // While aetsManualNotify is set, the expand and collapse events are not raised from these
        // notifications. The TVN_ITEMEXPANDING case keeps to the same rule.
        if (FStates.Contains(aetsManualNotify))
            break;
        auto *N = reinterpret_cast<TNMTreeView *>(H);
        if (TZpTreeNode *Node = ParamNode(N->itemNew.lParam)) {
            if (N->action == TVE_EXPAND)
                Expand(Node);
            else if (N->action == TVE_COLLAPSE)
                Collapse(Node);
        }
        break;
    }
    case TVN_ITEMEXPANDING: {
        if (FStates.Contains(aetsManualNotify))
            break;
        auto *N = reinterpret_cast<TNMTreeView *>(H);
        if (TZpTreeNode *Node = ParamNode(N->itemNew.lParam)) {
            // CanExpand and CanCollapse ask the event handlers; a refusal becomes result 1, which
            // stops the window from carrying out the action.
            if (N->action == TVE_EXPAND && !CanExpand(Node))
                Message.Result = 1;
            else if (N->action == TVE_COLLAPSE && !CanCollapse(Node))
                Message.Result = 1;
        }
        break;
    }
    case TVN_SETDISPINFO: {
        auto *D = reinterpret_cast<TNMTVDispInfo *>(H);
        // The text field points to a QString. LPSTR_TEXTCALLBACK is a marker and no real address,
        // so it must be ruled out before the pointer is followed, here and in TVN_GETDISPINFO.
        if (TZpTreeNode *Node = ParamNode(D->item.lParam))
            if ((D->item.mask & TVIF_TEXT) && D->item.pszText && D->item.pszText != LPSTR_TEXTCALLBACK)
                Node->SetText(*D->item.pszText);
        break;
    }
    case TVN_GETDISPINFO: {
        auto *D = reinterpret_cast<TNMTVDispInfo *>(H);
        TZpTreeNode *Node = ParamNode(D->item.lParam);
        if (!Node)
            break;
        if ((D->item.mask & TVIF_TEXT) && D->item.pszText && D->item.pszText != LPSTR_TEXTCALLBACK)
            *D->item.pszText = Node->Text();
        if (D->item.mask & TVIF_IMAGE) {
            // Raises OnGetImageIndex, whose handler can set the node's index; for that reason
            // ImageIndex() is read afterwards.
            GetImageIndex(Node);
            D->item.iImage = Node->ImageIndex();
        }
        if (D->item.mask & TVIF_SELECTEDIMAGE)
            D->item.iSelectedImage = Node->SelectedIndex();
        break;
    }
    case TVN_SELCHANGED: TVChange(ParamNode(reinterpret_cast<TNMTreeView *>(H)->itemNew.lParam)); break;
    case TVN_SELCHANGING:
        if (!CanChange(ParamNode(reinterpret_cast<TNMTreeView *>(H)->itemNew.lParam)))
            Message.Result = 1;
        break;
    case NM_CUSTOMDRAW: CNNotifyNMCustomDraw(Message); break;
    case TVN_GETITEMWIDTH: CNNotifyItemWidth(Message); break;
    // A nonzero result holds back the default right click handling. The menu comes from
    // WM_RBUTTONUP through RightClick instead.
    case NM_RCLICK: Message.Result = 1; break;
    default: break;
    }
}

// With RightClickSelect the menu runs inside this call, and FRClickNode makes Selected() return
// the clicked node until it ends, even by an exception. If no node was hit, Selected() falls back
// to the window's own selection. Otherwise the menu is posted and opens after this message is
// done.
void TCustomZpTreeView::RightClick()
{
    FRClickNode = nullptr;
    const TPoint Screen = ::Mouse->CursorPos();
    if (RightClickSelect()) {
        const TPoint P = ScreenToClient(Screen);
        FRClickNode = GetNodeAt(P.X, P.Y);
        TryFinally([&] { Perform(WM_CONTEXTMENU, WPARAM(Handle()), MAKELPARAM(Screen.X, Screen.Y)); },
            [&] { FRClickNode = nullptr; });
    } else
        PostMessage(Handle(), WM_TREEVIEW_DEFERREDCONTEXTMENU, WPARAM(Handle()), MAKELPARAM(Screen.X, Screen.Y));
}

void TCustomZpTreeView::WMContextMenu(TMessage &Message)
{
    if (CanFocus() && !Focused())
        SetFocus();
    TPoint Screen = SmallPointToPoint(Message.LParam);
    // A position of -1, -1 is how Windows marks a menu asked for by key. Without a selected node
    // it is passed on unchanged.
    if (Screen.X == -1 && Screen.Y == -1) {
        // From the keyboard: at the middle of the selected node's text.
        if (TZpTreeNode *S = Selected()) {
            // The rectangle is in client coordinates: Left 20, Right 80, Top 32 and Bottom 48 give
            // the point 50, 40, which is then turned into a screen position.
            const TRect R = S->DisplayRect(true);
            Screen = ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
            Message.LParam = MAKELPARAM(Screen.X, Screen.Y);
        }
    }
    TZpLabeledEditControl::WMContextMenu(Message);
    // A menu command may have begun to destroy the control, in which case no mouse event may
    // follow.
    if (ComponentState().Contains(csDestroying))
        return;
    const TPoint P = ScreenToClient(Screen);
    MouseUp(mbRight, KeysHeld(), P.X, P.Y);
}

// ---- notification points

bool TCustomZpTreeView::CanChange(TZpTreeNode *Node)
{
    // The change is allowed unless a handler says no. During reading and recreation no handler is
    // asked, so it cannot block the restoring of a selection.
    bool Allow = true;
    if (OnChanging && !FReading && !FRecreating)
        OnChanging(this, Node, Allow);
    return Allow;
}

void TCustomZpTreeView::TVChange(TZpTreeNode *Node)
{
    // While nodes are saved or restored, the selection list is handled by CreateWnd and
    // DestroyWnd, and FinishSelection must not alter it.
    if (FStates.Contains(aetsStreamTempSaveLoad))
        return;
    FStates.Include(aetsSelectChanged);
    TShiftState Shift = KeysHeld();
    // ssLeft is added by hand, as KeysHeld reports only Shift and Ctrl. FinishSelection thus gets
    // a change by keyboard or code in the same form as a left click.
    Shift.Include(ssLeft);
    FinishSelection(Selected(), Shift);
    if (OnChange && !FReading && !FRecreating)
        OnChange(this, Node);
    Change();
}

void TCustomZpTreeView::Added(TZpTreeNode *Node)
{
    if (OnAddition && !FReading && !ComponentState().Contains(csLoading))
        OnAddition(this, Node);
}

void TCustomZpTreeView::Delete(TZpTreeNode *Node)
{
    // The destructor sets csDestroying first, so the nodes it removes raise no event.
    if (OnDeletion && !FReading && !ComponentState().Contains(csDestroying))
        OnDeletion(this, Node);
}

void TCustomZpTreeView::Expand(TZpTreeNode *Node)
{
    if (OnExpanded && !FReading)
        OnExpanded(this, Node);
}

bool TCustomZpTreeView::CanExpand(TZpTreeNode *Node)
{
    bool Allow = true;
    if (OnExpanding && !FReading)
        OnExpanding(this, Node, Allow);
    return Allow;
}

void TCustomZpTreeView::Collapse(TZpTreeNode *Node)
{
    if (OnCollapsed)
        OnCollapsed(this, Node);
}

bool TCustomZpTreeView::CanCollapse(TZpTreeNode *Node)
{
    bool Allow = true;
    if (OnCollapsing)
        OnCollapsing(this, Node, Allow);
    return Allow;
}

void TCustomZpTreeView::GetImageIndex(TZpTreeNode *Node)
{
    if (OnGetImageIndex)
        OnGetImageIndex(this, Node);
}

// ---- nodes

TZpTreeNode *TCustomZpTreeView::Selected()
{
    // Without a handle, a control that is loading or being destroyed answers null here; going on
    // to TV would ask for a window at the wrong time. A recreation is let through.
    if (!HandleAllocated() && LoadingOrDestroying() && !FRecreating)
        return nullptr;
    if (FRClickNode)
        return FRClickNode;
    return FTreeNodes->GetNode(reinterpret_cast<HTREEITEM>(TV(TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TCustomZpTreeView::SetSelected(TZpTreeNode *Value)
{
    if (Value)
        Value->SetSelected(true);
    else
        TV(TVM_SELECTITEM, TVGN_CARET, 0);
}

TZpTreeNode *TCustomZpTreeView::TopItem()
{
    // Asking for the top item never creates a window; without one there is nothing scrolled and
    // the answer is null.
    if (!FWindow && !HandleAllocated())
        return nullptr;
    return FTreeNodes->GetNode(reinterpret_cast<HTREEITEM>(TV(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

void TCustomZpTreeView::SetTopItem(TZpTreeNode *Value)
{
    if (Value && Value->ItemId())
        TV(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(Value->ItemId()));
}

// Sorts from the root down, through all levels with ARecurse and otherwise the top level only. A
// null SortProc means DefaultTreeViewSort. False is also returned when there is no window.
bool TCustomZpTreeView::CustomSort(TZpTVSortProc SortProc, LPARAM Data, bool ARecurse)
{
    if (!FWindow && !HandleAllocated())
        return false;
    TTVSortCB S;
    S.hParent = TVI_ROOT;
    S.lpfnCompare = SortProc ? SortProc : DefaultTreeViewSort;
    S.lParam = Data;
    const bool Result = TV(TVM_SORTCHILDRENCB, ARecurse ? 1 : 0, LPARAM(&S)) != 0;
    // What the node list cached belongs to the old order and must not be used after the sort.
    FTreeNodes->ClearCache();
    return Result;
}

// X and Y are client coordinates. The hit test returns the item's handle, or zero where there is
// none.
TZpTreeNode *TCustomZpTreeView::GetNodeAt(int X, int Y)
{
    TTVHitTestInfo Info;
    Info.pt = TPoint(X, Y);
    return FTreeNodes->GetNode(reinterpret_cast<HTREEITEM>(TV(TVM_HITTEST, 0, LPARAM(&Info))));
}

TZpTreeHitTests TCustomZpTreeView::GetHitTestInfoAt(int X, int Y)
{
    using H = TZpTreeHitTest;
    TTVHitTestInfo Info;
    Info.pt = TPoint(X, Y);
    TV(TVM_HITTEST, 0, LPARAM(&Info));
    const UINT F = Info.flags;
    TZpTreeHitTests R;
    if (F & TVHT_ABOVE)
        R.Include(H::ahtAbove);
    if (F & TVHT_BELOW)
        R.Include(H::ahtBelow);
    if (F & TVHT_NOWHERE)
        R.Include(H::ahtNowhere);
    // TVHT_ONITEM combines the icon, label and state icon bits (0x02, 0x04 and 0x40, together
    // 0x46). With all of them set only ahtOnItem is reported; with 0x04 alone the result is
    // ahtOnItem and ahtOnLabel.
    if ((F & TVHT_ONITEM) == TVHT_ONITEM)
        R.Include(H::ahtOnItem);
    else if (F & TVHT_ONITEM) {
        R.Include(H::ahtOnItem);
        if (F & TVHT_ONITEMICON)
            R.Include(H::ahtOnIcon);
        if (F & TVHT_ONITEMLABEL)
            R.Include(H::ahtOnLabel);
        if (F & TVHT_ONITEMSTATEICON)
            R.Include(H::ahtOnStateIcon);
    }
    if (F & TVHT_ONITEMBUTTON)
        R.Include(H::ahtOnButton);
    if (F & TVHT_ONITEMINDENT)
        R.Include(H::ahtOnIndent);
    if (F & TVHT_ONITEMRIGHT)
        R.Include(H::ahtOnRight);
    if (F & TVHT_TOLEFT)
        R.Include(H::ahtToLeft);
    if (F & TVHT_TORIGHT)
        R.Include(H::ahtToRight);
    return R;
}

void TCustomZpTreeView::FullExpand()
{
    // One update spans the whole walk, and TryFinally closes it even if an event handler throws.
    // Only top-level nodes are visited, as Expand(true) takes in their children.
    FTreeNodes->BeginUpdate();
    TryFinally(
        [&] {
            for (TZpTreeNode *N = FTreeNodes->GetFirstNode(); N; N = N->GetNextSibling())
                N->Expand(true);
        },
        [&] { FTreeNodes->EndUpdate(); });
}

void TCustomZpTreeView::FullCollapse()
{
    FTreeNodes->BeginUpdate();
    TryFinally(
        [&] {
            for (TZpTreeNode *N = FTreeNodes->GetFirstNode(); N; N = N->GetNextSibling())
                N->Collapse(true);
        },
        [&] { FTreeNodes->EndUpdate(); });
}

// ---- the text form

void TCustomZpTreeView::LoadFromStream(TStream *Stream, TStringsEncoding Encoding)
{
    TZpTreeStrings(FTreeNodes.get()).LoadTreeFromStream(Stream, Encoding);
}

void TCustomZpTreeView::SaveToStream(TStream *Stream, TStringsEncoding Encoding)
{
    TZpTreeStrings(FTreeNodes.get()).SaveTreeToStream(Stream, Encoding);
}

void TCustomZpTreeView::LoadFromFile(const QString &FileName, TStringsEncoding Encoding)
{
    TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&F, Encoding);
}

void TCustomZpTreeView::SaveToFile(const QString &FileName, TStringsEncoding Encoding)
{
    // Written whole into memory first, so a failing tree leaves no half-written file.
    TMemoryStream M;
    SaveToStream(&M, Encoding);
    TFileStream F(FileName, fmCreate);
    // Writing left the position at the end, and CopyFrom reads from the current position.
    M.SetPosition(0);
    F.CopyFrom(&M, M.Size());
}

// ---- the value: the selected nodes' paths

QString TCustomZpTreeView::GetTextValue()
{
    // Paths are joined in selection order, so nodes with the paths P and Q give "P;Q". An empty
    // list falls back to the window's selected node, and without that the value is empty.
    QStringList Paths;
    for (TZpTreeNode *N : FSelections)
        Paths << N->GetPath();
    if (FSelections.empty())
        if (TZpTreeNode *S = Selected())
            Paths << S->GetPath();
    return Paths.join(u';');
}

void TCustomZpTreeView::SetTextValue(const QString &Value)
{
    if (Value == GetTextValue())
        return;
    std::vector<TZpTreeNode *> List;
    // "P;;Q" splits into P, an empty part and Q, and the empty part is passed over, as is a path
    // that names no node. An empty value therefore reaches Select with an empty list.
    for (const QString &Part : Value.split(u';')) {
        if (Part.isEmpty())
            continue;
        if (TZpTreeNode *N = FTreeNodes->NodeByPath(Part)) {
            FTreeNodes->ExpandPath(Part);
            List.push_back(N);
        }
    }
    Select(List);
}

bool TCustomZpTreeView::IsEmpty()
{
    return FSelections.empty() && !Selected();
}

void TCustomZpTreeView::SetEmpty(bool Value)
{
    if (!Value)
        return;
    // IsEmpty looks at both the selection list and the window's selected node, so both have to be
    // cleared. Setting false does nothing, as there is no value to put in.
    ClearSelection(false);
    SetSelected(nullptr);
}

// ---- properties

void TCustomZpTreeView::SetOption(TZpTreeViewOption Option, bool Value)
{
    if (FOptions.Contains(Option) == Value)
        return;
    if (Value)
        FOptions.Include(Option);
    else
        FOptions.Exclude(Option);
    switch (Option) {
    case aetoMultiSelect:
        if (!Value) {
            // Only the window's selected node stays.
            TZpTreeNode *S = Selected();
            // Runs backwards because NodeDeselect shortens the list. With A, B and S, where S
            // stays, index 1 and then index 0 are removed, and the indexes still to come remain
            // right.
            for (int i = SelectionCount() - 1; i >= 0; --i)
                if (FSelections[size_t(i)] != S)
                    NodeDeselect(i);
            ValidateSelection();
        }
        break;
    // The window's style is fixed for its life: a new style is a new window.
    case aetoAutoExpand: RecreateTreeView(); break;
    case aetoHTMLEnabled:
        if (FWindow)
            FWindow->TextsChanged();
        Invalidate();
        break;
    default: break;
    }
}

void TCustomZpTreeView::SetMultiSelectStyle(TZpMultiSelectStyles Value)
{
    if (Value == FMultiSelectStyle)
        return;
    FMultiSelectStyle = Value;
    ValidateSelection();
}

void TCustomZpTreeView::SetSortType(TZpSortType Value)
{
    if (Value == FSortType)
        return;
    FSortType = Value;
    // Sorting by data alone needs an OnCompare handler; without one the type is stored and the
    // order stays as it is.
    if (Value == astText || Value == astBoth || (Value == astData && OnCompare))
        AlphaSort(true);
}

void TCustomZpTreeView::SetImagesEnabled(TZpEnabledImages Value)
{
    if (Value == FImagesEnabled)
        return;
    FImagesEnabled = Value;
    PrepareImageLists();
}

void TCustomZpTreeView::SetToolTip(bool Value)
{
    if (Value == FToolTip)
        return;
    FToolTip = Value;
    RecreateTreeView();
}

int TCustomZpTreeView::Indent()
{
    // Brings the window's pixels to the current DPI first, so that the conversion uses the right
    // scale: 30 pixels at 144 DPI are returned as 20.
    SyncIndentDPI();
    return GetDPIInfo()->GetSettPix2DPI96i(int(TV(TVM_GETINDENT)));
}

void TCustomZpTreeView::SetIndent(int Value)
{
    if (Value == Indent())
        return;
    // The DPI is recorded together with the pixel value, as SyncIndentDPI later scales from the
    // one to the other. The call to Indent() above has already settled any earlier DPI change.
    FIndentDPI = GetDPIpix(96);
    TV(TVM_SETINDENT, WPARAM(GetDPIInfo()->GetSettDPI962Pixi(Value)));
}

// ---- window plumbing

void TCustomZpTreeView::SyncIndentDPI()
{
    // The window keeps its indent, its image gap and the room for the images in pixels: when the
    // control's DPI has changed since they were set, they follow (the core lists of the new DPI
    // are other lists, of another size).
    const int DPI = GetDPIpix(96);
    if (!FWindow || DPI == FIndentDPI)
        return;
    // Going from 96 to 144 DPI, 19 pixels become 28.5, which MulDiv rounds to 29. A recorded DPI
    // of 0 gives no scale to start from, so the indent is then left alone.
    if (FIndentDPI > 0)
        TV(TVM_SETINDENT, WPARAM(MulDiv(int(TV(TVM_GETINDENT)), DPI, FIndentDPI)));
    FWindow->SetImageGap(GetDPIpix(TreeImageGap));
    // Recorded before the image lists are set, so a call that comes in from there finds the DPI
    // unchanged and returns at once.
    FIndentDPI = DPI;
    PrepareImageLists();
}

void TCustomZpTreeView::PaintWindow(HDC DC)
{
    // Painting is where a DPI change shows at the latest, so the measures are brought up to date
    // before anything is drawn.
    SyncIndentDPI();
    if (FWindow)
        FWindow->Paint(DC, GetControlColor(), Enabled());
}

void TCustomZpTreeView::KeyDown(WORD &Key, TShiftState Shift)
{
    // The class library and its OnKeyDown handler come first and can swallow the key by setting it
    // to 0. The window gets what is left, and a key it uses is zeroed in turn. KeyPress follows
    // the same order.
    TZpLabeledEditControl::KeyDown(Key, Shift);
    if (Key != 0 && FWindow && FWindow->KeyDown(Key, Shift))
        Key = 0;
}

void TCustomZpTreeView::KeyPress(QChar &Key)
{
    TZpLabeledEditControl::KeyPress(Key);
    if (Key != QChar() && FWindow && FWindow->KeyPress(Key))
        Key = QChar();
}

void TCustomZpTreeView::CMMouseWheel(TMessage &Message)
{
    const TShiftState Shift = KeysToShiftState(WPARAM(LOWORD(Message.WParam)));
    // The high word is a signed 16-bit number: 0xFF88 has to become -120, and without the cast it
    // would be 65416, a turn the other way.
    const int Delta = int(std::int16_t(HIWORD(Message.WParam)));
    if (DoMouseWheel(Shift, Delta, SmallPointToPoint(Message.LParam))) {
        Message.Result = 1;
        return;
    }
    // Reached only if no wheel handler took the message. When the window does not scroll either,
    // the result is left as it came.
    if (FWindow && FWindow->Wheel(Delta))
        Message.Result = 1;
}

void TCustomZpTreeView::WMSize(TMessage &Message)
{
    TZpLabeledEditControl::WMSize(Message);
    if (FWindow)
        FWindow->Resized();
}

void TCustomZpTreeView::DoSetFocus()
{
    TZpLabeledEditControl::DoSetFocus();
    if (FWindow)
        FWindow->SetFocused(true);
}

void TCustomZpTreeView::DoKillFocus()
{
    TZpLabeledEditControl::DoKillFocus();
    if (FWindow)
        FWindow->SetFocused(false);
}

// GetKeyState returns a negative number while the key is down, as the top bit is then set. Mouse
// buttons and Alt are not reported; callers add what they need.
TShiftState TCustomZpTreeView::KeysHeld()
{
    TShiftState S;
    if (GetKeyState(VK_SHIFT) < 0)
        S.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        S.Include(ssCtrl);
    return S;
}
