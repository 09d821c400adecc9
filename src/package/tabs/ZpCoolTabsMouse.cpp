// The strip and the user: hit test, clicks (a tab is selected on release, a close icon only
// asks the owner), the scroll and list buttons, the tab-list menu, hints and hot tracking,
// keyboard selection and accelerators.
#include "package/tabs/ZpCoolTabs.h"

#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpPopupMenu.h"

namespace {

bool InRectInclusive(const TRect &R, int X, int Y)
{
    return R.Left <= X && X <= R.Right && R.Top <= Y && Y <= R.Bottom;
}

} // namespace

// Any one of these flags in Shift blocks the click. ssLeft is not among them, so a plain left
// press passes.
bool TZpCoolTabs::IsClickBlocked(TShiftState Shift)
{
    return !(Shift & TShiftState{ssShift, ssAlt, ssCtrl, ssRight, ssMiddle, ssDouble}).Empty();
}

bool TZpCoolTabs::InBtnPrev(int X, int Y) const
{
    return FBtnPrevVisible && InRectInclusive(FBtnPrevRect, X, Y);
}

bool TZpCoolTabs::InBtnNext(int X, int Y) const
{
    return FBtnNextVisible && InRectInclusive(FBtnNextRect, X, Y);
}

bool TZpCoolTabs::InBtnTab(int X, int Y) const
{
    return FBtnTabVisible && InRectInclusive(FBtnTabRect, X, Y);
}

// Takes client coordinates. TabIndex stays -1 when no tab is hit, and a scroll or list button wins
// over a tab lying under it. Disabled tabs are reported too, so callers that care must check
// Enabled themselves. The lowest index wins if tabs overlap.
void TZpCoolTabs::GetTabIndexAndCrossHit(int X, int Y, int &TabIndex, bool &IsCross)
{
    TabIndex = -1;
    IsCross = false;
    if (InBtnPrev(X, Y) || InBtnNext(X, Y) || InBtnTab(X, Y))
        return;
    const bool Horz = Horizontal();
    // The view ends where the reserved space begins: with a width of 300 and FRightSpace of 40, a
    // tab starting at 259 can be hit and one starting at 260 cannot.
    const int ViewEnd = (Horz ? Width() : Height()) - FRightSpace;
    // Tab and cross rectangles are stored unscrolled. With FTabsOffset at 100, a tab at 120 to 200
    // is tested at 20 to 100.
    auto Scrolled = [&](TRect R) {
        if (Horz)
            R.Offset(-FTabsOffset, 0);
        else
            R.Offset(0, -FTabsOffset);
        return R;
    };
    auto Reaches = [&](const TRect &R) {
        const int Start = Horz ? R.Left : R.Top, End = Horz ? R.Right : R.Bottom;
        return End >= 0 && Start < ViewEnd;
    };
    for (int I = 0; I < FTabs->Count(); ++I) {
        TZpCTab *Tab = FTabs->Items(I);
        if (!Tab->Visible())
            continue;
        // Right and bottom are exclusive here, so two tabs that meet at X = 100 never both claim
        // that pixel; it belongs to the second.
        const TRect R = Scrolled(Tab->TabRect());
        if (!Reaches(R) || !(R.Left <= X && X < R.Right && R.Top <= Y && Y < R.Bottom))
            continue;
        TabIndex = I;
        // The icon's right edge counts, its top edge does not.
        const TRect C = Scrolled(Tab->CrossRect());
        // The tab's own flag and the strip's option must both be set, the same pair the tab's
        // painter asks for, so an icon that is not drawn cannot be hit.
        IsCross = Reaches(C) && C.Left <= X && X <= C.Right && C.Top < Y && Y < C.Bottom && Tab->ShowRightIco() &&
            FOptions.Contains(ctoShowRightIcon);
        return;
    }
}

void TZpCoolTabs::SetButtonsDown(bool Prev, bool Next, bool Tabs)
{
    FBtnPrevDwn = Prev;
    FBtnNextDwn = Next;
    FBtnTabsDwn = Tabs;
}

void TZpCoolTabs::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpControlWithReadOnlyWithCanvas::MouseDown(Button, Shift, X, Y);
    // Cleared before the early returns below, so that a blocked or non-left press cannot leave an
    // older press waiting for its release.
    FButState = ctbNone;
    SetButtonsDown(false, false, false);
    FButIndex = -1;
    if (IsClickBlocked(Shift))
        return;
    if (CanFocus())
        SetFocus();
    if (Button != mbLeft)
        return;
    SetButtonsDown(InBtnPrev(X, Y), InBtnNext(X, Y), InBtnTab(X, Y));
    if (FBtnPrevDwn || FBtnNextDwn || FBtnTabsDwn)
        RepaintButtonsNow();
    int Index;
    bool Cross;
    GetTabIndexAndCrossHit(X, Y, Index, Cross);
    // A press on a disabled tab leaves FButState at ctbNone, and CompleteClick then ignores the
    // release.
    if (Index >= 0 && FTabs->Items(Index)->Enabled()) {
        FButIndex = Index;
        FButState = Cross ? ctbCross : ctbTab;
    }
}

void TZpCoolTabs::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpControlWithReadOnlyWithCanvas::MouseUp(Button, Shift, X, Y);
    // A blocked release skips the actions but still runs the reset below, so no button stays drawn
    // as pressed.
    if (!IsClickBlocked(Shift)) {
        if (FBtnPrevDwn || FBtnNextDwn || FBtnTabsDwn) {
            const bool Select = FOptions.Contains(ctoBtnSelect);
            if (InBtnPrev(X, Y)) {
                Select ? SelectPrevTab() : ShowPrevTab();
            } else if (InBtnNext(X, Y)) {
                Select ? SelectNextTab() : ShowNextTab();
            } else if (InBtnTab(X, Y)) {
                // Rebuilt just before it opens, so that captions, check marks and tag indexes
                // match the current tabs.
                UpdatePopUpmenu();
                const TPoint P = ClientToScreen(TPoint(X, Y));
                FPopUp->Popup(P.X, P.Y);
            }
        }
        // Must run before FButState is reset. After a press on a scroll or list button it does
        // nothing, because the hit test gave -1 there and the state stayed ctbNone.
        CompleteClick(X, Y);
    }
    // Remembered before the flags are cleared, because the repaint has to come after that to show
    // the buttons released.
    const bool WasDown = FBtnPrevDwn || FBtnNextDwn || FBtnTabsDwn;
    SetButtonsDown(false, false, false);
    FButState = ctbNone;
    if (WasDown)
        RepaintButtonsNow();
}

// The release must land on the same tab and the same part as the press: pressing the cross and
// letting go on the tab's body neither calls the handler nor selects.
void TZpCoolTabs::CompleteClick(int X, int Y)
{
    int Index;
    bool Cross;
    GetTabIndexAndCrossHit(X, Y, Index, Cross);
    if (FButState == ctbNone || Index != FButIndex)
        return;
    if (FButState == ctbCross && Cross) {
        // The handler gets the selected index first and the clicked one second; they differ when
        // the cross belongs to a tab in the background.
        if (OnRightIconClick && !IsLoading() && !IsDestroying())
            OnRightIconClick(this, FSelectedTabIndex, FButIndex);
    } else if (FButState == ctbTab && !Cross) {
        SetSelectedTabIndex(FButIndex);
    }
}

void TZpCoolTabs::UpdatePopUpmenu()
{
    FPopUp->Clear();
    FPopUp->ItemFastAddTitle(FTxt);
    for (int I = 0; I < FTabs->Count(); ++I) {
        TZpCTab *Tab = FTabs->Items(I);
        if (!Tab->Visible())
            continue;
        TMenuItem *Item = FPopUp->ItemFastAdd(Tab->Caption(), Tab->ImageIndex());
        Item->SetChecked(I == FSelectedTabIndex);
        Item->SetEnabled(Tab->Enabled());
        // The tag holds the index in FTabs, since hidden tabs are skipped: with tabs 0, 1 and 2
        // and tab 1 hidden, the second tab item carries 2. PopUpMenuClick reads it back.
        Item->SetTag(I);
        Item->OnClick = [this](TObject *Sender) { PopUpMenuClick(Sender); };
    }
}

void TZpCoolTabs::PopUpMenuClick(TObject *Sender)
{
    if (auto *Item = dynamic_cast<TComponent *>(Sender))
        SetSelectedTabIndex(int(Item->Tag()));
}

void TZpCoolTabs::WMMouseMove(TMessage &Message)
{
    // Handled here completely: hot tracking and the tab's hint, no mouse-move event.
    if (FUpdating)
        return;
    const TPoint P = SmallPointToPoint(Message.LParam);
    int Index;
    bool Cross;
    GetTabIndexAndCrossHit(P.X, P.Y, Index, Cross);
    // Stays empty off the tabs, which hides the previous hint below.
    QString NewHint;
    if (Index >= 0) {
        if (FCooltabsShowHint)
            NewHint = FTabs->Items(Index)->Hint();
        // Paint reads the cursor position itself, so a redraw is enough to update the hot look.
        Invalidate();
    }
    if (FCooltabsShowHint) {
        SetHint(NewHint);
        SetShowHint(!NewHint.isEmpty());
        if (!NewHint.isEmpty())
            CallApplicationActivateHint(ClientToScreen(P));
        else
            CallApplicationHideHint();
    }
}

void TZpCoolTabs::KeyDown(WORD &Key, TShiftState Shift)
{
    switch (Key) {
    case VK_TAB: Shift.Contains(ssShift) ? SelectPrevTab() : SelectNextTab(); break;
    case VK_END: SelectLastTab(); break;
    case VK_HOME: SelectFirstTab(); break;
    case VK_LEFT:
    case VK_UP: SelectPrevTab(); break;
    case VK_RIGHT:
    case VK_DOWN: SelectNextTab(); break;
    default: break;
    }
    // Key is not cleared above, so the inherited handler still receives keys that have already
    // moved the selection.
    TZpControlWithReadOnlyWithCanvas::KeyDown(Key, Shift);
}

void TZpCoolTabs::CMChildKey(TMessage &Message)
{
    TZpControlWithReadOnlyWithCanvas::CMChildKey(Message);
    // The arrows select tabs instead of moving the focus.
    if (Message.LParam == LPARAM(static_cast<TControl *>(this)) && Message.WParam >= 37 && Message.WParam <= 40) {
        // Codes 37 to 40 are VK_LEFT, VK_UP, VK_RIGHT and VK_DOWN. Sending them as key messages
        // lets KeyDown do the selecting.
        Perform(WM_KEYDOWN, Message.WParam, 0);
        Perform(WM_KEYUP, Message.WParam, 0);
        Message.Result = 1;
    }
}

void TZpCoolTabs::CMDialogChar(TMessage &Message)
{
    // Masking to three modifiers and comparing with Alt alone turns away Alt+Shift and Alt+Ctrl.
    const bool AltOnly =
        (KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssAlt, ssCtrl}) == TShiftState{ssAlt};
    if (!(Visible() && Enabled() && CanFocus() && AltOnly)) {
        TZpControlWithReadOnlyWithCanvas::CMDialogChar(Message);
        return;
    }
    const QChar Key = QChar(char16_t(Message.WParam)).toUpper();
    for (int I = 0; I < FTabs->Count(); ++I) {
        TZpCTab *Tab = FTabs->Items(I);
        if (!Tab->Enabled() || !Tab->Visible() || !Tab->CaptionInfo() ||
            !Tab->CaptionInfo()->AcceleratorList().contains(Key))
            continue;
        // Visible and Enabled above cover this control only. A hidden or disabled ancestor must
        // also stop the accelerator, and the message then goes to the inherited handler.
        for (TWinControl *P = Parent(); P; P = P->Parent())
            if (!P->Showing() || !P->Enabled()) {
                TZpControlWithReadOnlyWithCanvas::CMDialogChar(Message);
                return;
            }
        SetSelectedTabIndex(I);
        Message.Result = 1;
        return;
    }
}

void TZpCoolTabs::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_DESIGNHITTEST) {
        const TPoint P = SmallPointToPoint(Message.LParam);
        int Index;
        bool Cross;
        GetTabIndexAndCrossHit(P.X, P.Y, Index, Cross);
        // A result of 1 gives the mouse to the control at design time, so tabs and buttons react
        // there. The buttons are tested separately because the hit test reports -1 over them.
        Message.Result = Index >= 0 || InBtnPrev(P.X, P.Y) || InBtnNext(P.X, P.Y) || InBtnTab(P.X, P.Y) ? 1 : 0;
        return;
    }
    TZpControlWithReadOnlyWithCanvas::Dispatch(Message);
}
