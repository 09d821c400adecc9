// The task bar of open modules: what it does otherwise than the tab strip (close-icon rectangles,
// painters sized to the parent, the mouse with its right click and per-item hints).
#include "package/tabs/ZpTaskBar.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpPopupMenu.h"

TZpTaskBarPanelItems::TZpTaskBarPanelItems(TZpTaskBarPanel *TabControl)
    : TZpCTabs(TabControl, [](TCollection *C) -> TCollectionItem * { return new TZpTaskBarPanelItem(C); })
{
}

TZpTaskBarPanel::TZpTaskBarPanel(TComponent *AOwner) : TZpCoolTabs(AOwner)
{
    FTabs = std::make_unique<TZpTaskBarPanelItems>(this);
    // The close icon sits at the right, centred across; the list menu is never shown.
    FRightIcon_Position = blGlyphRight;
    FMinTabHeight = -1;
    FPopUp.reset();
}

void TZpTaskBarPanel::SetPopupTabMenu(TZpPopupMenu *Value)
{
    if (Value == FPopupTabMenu)
        return;
    if (FPopupTabMenu)
        FPopupTabMenu->RemoveFreeNotification(this);
    FPopupTabMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TZpTaskBarPanel::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpCoolTabs::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupTabMenu)
        FPopupTabMenu = nullptr;
}

int TZpTaskBarPanel::GetTabIndexHit(int X, int Y)
{
    int Index;
    bool Cross;
    GetTabIndexAndCrossHit(X, Y, Index, Cross);
    return Index;
}

bool TZpTaskBarPanel::GetCrossHit(int X, int Y)
{
    int Index;
    bool Cross;
    GetTabIndexAndCrossHit(X, Y, Index, Cross);
    return Cross;
}

TRect TZpTaskBarPanel::TabCrossRect(const TZpCTab *Tab, int, int SX3, int SY1, int, int Cw, int Ch) const
{
    if (!Options().Contains(ctoShowRightIcon))
        Cw = Ch = 0;
    const int Right = Tab->TabRect().Right - SX3;
    const int Top = Tab->TabRect().Top + SY1;
    if (!Tab->ShowRightIco())
        return TRect(Right, Top, Right, Top);
    return TRect(Right - Cw, Top, Right, Top + Ch);
}

int TZpTaskBarPanel::TabPainterParentWidth() const
{
    return Parent() ? Parent()->ClientWidth() : 0;
}

// ---------------------------------------------------------------- the mouse

void TZpTaskBarPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // No mouse-down event: the bar handles the press itself.
    FButState = ctbNone;
    FButIndex = -1;
    int Index;
    bool Cross;
    if (!IsClickBlocked(Shift)) {
        if (CanFocus())
            SetFocus();
        if (Button != mbLeft)
            return;
        GetTabIndexAndCrossHit(X, Y, Index, Cross);
        if (Index >= 0 && Tabs()->Items(Index)->Enabled()) {
            FButIndex = Index;
            FButState = Cross ? ctbCross : ctbTab;
        }
        return;
    }
    if (Button != mbRight || !Shift.Contains(ssRight))
        return;
    GetTabIndexAndCrossHit(X, Y, Index, Cross);
    if (Index < 0)
        return;
    if (OnRightClickAtItem)
        OnRightClickAtItem(this, Index, Cross);
    if (FPopupTabMenu) {
        const TPoint P = ClientToScreen(TPoint(X, Y));
        FPopupTabMenu->Popup(P.X, P.Y);
    }
}

void TZpTaskBarPanel::MouseUp(TMouseButton, TShiftState Shift, int X, int Y)
{
    if (!IsClickBlocked(Shift))
        CompleteClick(X, Y);
    FButState = ctbNone;
}

void TZpTaskBarPanel::WMMouseMove(TMessage &Message)
{
    // The class library's handling (MouseMove), not the strip's.
    TZpControlWithReadOnlyWithCanvas::WMMouseMove(Message);
}

void TZpTaskBarPanel::WMMouseWheel(TMessage &Message)
{
    // No wheel scrolling: the bar never scrolls.
    TZpControlWithReadOnlyWithCanvas::WMMouseWheel(Message);
}

void TZpTaskBarPanel::MouseMove(TShiftState, int X, int Y)
{
    if (Updating())
        return;
    const int Index = GetTabIndexHit(X, Y);
    if (Index >= 0) {
        const TZpHintString &ItemHint = Tabs()->Items(Index)->Hint();
        if (ShowHint() && Hint() != ItemHint) {
            CallApplicationHideHint();
            SetHint(ItemHint);
            CallApplicationActivateHint(ClientToScreen(TPoint(X, Y)));
        }
        Invalidate();
    } else if (ShowHint()) {
        // The bar's hint keeps the last item's text.
        CallApplicationCancelHint();
    }
}
