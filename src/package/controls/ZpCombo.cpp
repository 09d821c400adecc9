/*
 * Runs the life of a drop-down panel: creation, placement, showing, focus handling and hiding. The
 * button, a double click and Ctrl+F4 go through SetDroppedDown, which leads to ShowDropDownPanel
 * or HideDropDownPanel, while focus loss goes through CloseUnlessFocused. FDroppedDown is the
 * shared state that the size setters, the hint handling and the closing rules look at. The showing
 * and hiding flags keep the focus changes these two methods cause from closing the panel halfway.
 * A hidden panel stays allocated until the next opening or the combo's destruction.
 */
#include "package/controls/ZpCombo.h"

#include "package/visual/ZpPanel.h"
#include "package/visual/ZpUDef.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

#include <QWidget>

namespace {

constexpr int WA_INACTIVE = 0;

// Sets a flag for a scope, also when the scope is left by an exception.
class TFlagScope
{
public:
    // The destructor clears the flag and does not restore an earlier value, so an inner scope on
    // the same flag would end the outer one's protection early.
    explicit TFlagScope(bool &Flag) : FFlag(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &FFlag;
};

} // namespace

// PrevActiveWindow is the caller's own field and must outlive the call, because WM_ACTIVATE stores
// it and a later WM_ACTIVATEAPP uses it. After true the caller must not run its inherited handling
// again: where that was needed, it has already run here.
bool ZpDropDownWindowMessage(TWinControl *Window, HWND &PrevActiveWindow, TMessage &Message,
    const std::function<void(TMessage &)> &Inherited)
{
    switch (Message.Msg) {
    case WM_SYSCOMMAND:
        // The low four bits of a WM_SYSCOMMAND command are used by the system, so they are masked
        // off before comparing.
        if ((Message.WParam & 0xFFF0) == SC_KEYMENU) {
            Message.Result = 1;
            return true;
        }
        return false;
    case WM_KILLFOCUS:
        Inherited(Message);
        // The owner decides whether the focus went somewhere that closes it.
        if (auto *Owner = dynamic_cast<TWinControl *>(Window->Owner()))
            Owner->Perform(WM_KILLFOCUS, Message.WParam, Message.LParam);
        return true;
    case WM_ACTIVATE:
        Inherited(Message);
        if (LOWORD(Message.WParam) != WA_INACTIVE) {
            // The form keeps its active caption while the drop-down is active.
            PrevActiveWindow = HWND(Message.LParam);
            if (PrevActiveWindow)
                SendMessage(PrevActiveWindow, WM_NCACTIVATE, 1, 0);
        }
        return true;
    case WM_ACTIVATEAPP:
        Inherited(Message);
        // A zero WParam means the application is being left; only then is the remembered window's
        // caption drawn inactive.
        if (!Message.WParam && PrevActiveWindow)
            SendMessage(PrevActiveWindow, WM_NCACTIVATE, 0, 0);
        return true;
    default: return false;
    }
}

// ---- TCustomZpComboPanel

TCustomZpComboPanel::TCustomZpComboPanel(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    SetControlStyle(ControlStyle() | TControlStyle{csNoDesignVisible});
    SetTabStop(false);
    SetVisible(false);
    SetParentColor(false);
    SetColor(clWhite);
}

void TCustomZpComboPanel::CreateParams(TCreateParams &Params)
{
    TZpWinControlWithCanvas::CreateParams(Params);
    // A top-level popup of its own: the platform detaches it from the parent's window.
    Params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TCustomZpComboPanel::Paint()
{
    TCanvas *C = Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->Pen()->SetColor(clBlack);
    C->FillRect(ClientRect());
}

void TCustomZpComboPanel::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_HINTSHOW:
        // A result of 1 stops the hint; a descendant that wants hints on its panel overrides
        // MustKillHints.
        if (MustKillHints()) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_RBUTTONUP: return;
    default: break;
    }
    if (!ZpDropDownWindowMessage(this, FPrevActiveWindow, Message,
            [this](TMessage &M) { TZpWinControlWithCanvas::WndProc(M); }))
        TZpWinControlWithCanvas::WndProc(Message);
}

// ---- TCustomZpCombo

TCustomZpCombo::TCustomZpCombo(TComponent *AOwner) : TCustomZpCombo(AOwner, TBtnClass::Of<TTimerZpImBtnDialogOpen>())
{
}

TCustomZpCombo::TCustomZpCombo(TComponent *AOwner, TBtnClass Button1Class)
    : TCustomZpButtonEdit(AOwner, Button1Class)
{
    // Only a starting value: under dssAuto GetDropDownWidth replaces it with the edit width.
    FDropDownWidth = Width();
    if (TTimerZpImBtn *B = Button1()) {
        // A press on the button of an open panel only closes it.
        B->OnBeforeSetFocus = [this](TObject *, bool &DisableThisMessage) {
            if (FDroppedDown) {
                DisableThisMessage = true;
                HideDropDownPanel();
            }
        };
        B->SetTimeBtnState(TTimeBtnStateEx(B->TimeBtnState())
                               .Exclude(tbFocusRect)
                               .Include(tbCannotHaveFocus)
                               .Include(tbComboStyleClicks));
    }
}

TCustomZpCombo::~TCustomZpCombo()
{
    // The panel is a child and goes with the combo; it is dropped here so that nothing reaches it
    // while the bases are taken down.
    FreeDropDownPanel();
}

void TCustomZpCombo::FreeDropDownPanel()
{
    // Cleared before the delete, so that a focus loss raised while the panel goes finds nothing to
    // close. No hide hook or OnDDPHide runs on this path.
    FDroppedDown = false;
    delete FDropDownPanel;
    FDropDownPanel = nullptr;
}

// ---- sizes

int TCustomZpCombo::GetDropDownHeight()
{
    // Eight rows of 17 give 136, and the 2 matches the panel's one-pixel border at top and bottom:
    // 138. The result is also stored, so the field follows the last query.
    if (FDDPHStyle == dssAuto)
        FDropDownHeight = GetItemHeight() * FDropDownCount + 2;
    return FDropDownHeight;
}

int TCustomZpCombo::GetDropDownWidth()
{
    if (FDDPWStyle == dssAuto)
        FDropDownWidth = GetEditWidth();
    return FDropDownWidth;
}

void TCustomZpCombo::SetDropDownHeight(int Value)
{
    // An automatic height is derived from the rows, so an explicit value is dropped without
    // notice; ChangeScale runs into the same rule.
    if (FDDPHStyle == dssAuto)
        return;
    FDropDownHeight = Value;
    if (FDroppedDown && FDropDownPanel)
        FDropDownPanel->SetHeight(Value);
}

void TCustomZpCombo::SetDropDownWidth(int Value)
{
    if (FDDPWStyle == dssAuto)
        return;
    FDropDownWidth = Value;
    if (FDroppedDown && FDropDownPanel)
        FDropDownPanel->SetWidth(Value);
}

void TCustomZpCombo::SetDropDownCount(int Value)
{
    if (FDropDownCount == Value)
        return;
    FDropDownCount = Value;
    // This also replaces a height set under dssFixed: 10 rows of 17 store 170. Under dssAuto the
    // next GetDropDownHeight computes it anew.
    FDropDownHeight = Value * GetItemHeight();
    if (FDroppedDown && FDropDownPanel)
        FDropDownPanel->SetClientHeight(FDropDownHeight);
}

void TCustomZpCombo::SetItemHeight(int Value)
{
    if (FItemHeight == Value)
        return;
    FItemHeight = Value;
    if (FDroppedDown && FDropDownPanel)
        FDropDownPanel->SetClientHeight(GetDropDownHeight());
}

void TCustomZpCombo::ChangeScale(int M, int D)
{
    if (M != D) {
        // MulDiv rounds to nearest: 17 scaled by 120 / 96 is 21.25 and becomes 21.
        FItemHeight = MulDiv(FItemHeight, M, D);
        SetDropDownHeight(MulDiv(FDropDownHeight, M, D));
        FDropDownWidth = MulDiv(FDropDownWidth, M, D);
        Invalidate();
    }
    TCustomZpButtonEdit::ChangeScale(M, D);
}

// ---- opening and closing

void TCustomZpCombo::SetDropDownPanelClass(TPanelClass PanelClass)
{
    FDropDownPanelClass = PanelClass;
}

void TCustomZpCombo::SetDroppedDown(bool Value)
{
    if (Value == FDroppedDown)
        return;
    if (Value) {
        // FDroppedDown is still false during parts of the opening, so this flag is what stops a
        // nested request from starting a second one.
        if (!FShowingDropDownPanel)
            ShowDropDownPanel();
    } else {
        HideDropDownPanel();
    }
}

void TCustomZpCombo::SetButtonHints(bool On)
{
    if (ButtonPanel())
        ButtonPanel()->SetShowHint(On);
    if (Button1())
        Button1()->SetShowHint(On && !Button1()->Hint().isEmpty());
}

void TCustomZpCombo::ShowDropDownPanel()
{
    if (FDroppedDown || !CanDropDown())
        return;
    // Creating and showing the panel and moving the focus can raise focus losses;
    // CloseUnlessFocused ignores them while this flag is set.
    TFlagScope Showing(FShowingDropDownPanel);
    // The panel of the last opening was only hidden. Each opening starts with a new one, so
    // nothing may hold on to the old pointer, and a changed panel class takes effect here.
    delete FDropDownPanel;
    FDropDownPanel = nullptr;
    const TPanelClass Class = FDropDownPanelClass ? FDropDownPanelClass : TPanelClass::Of<TCustomZpComboPanel>();
    TWinControl *Panel = Class.Create(this);
    FDropDownPanel = Panel;
    Panel->SetVisible(false);
    Panel->SetParent(this);
    Panel->HandleNeeded();
    // A provisional place just under the edit part; PlaceDropDownPanel sets the final one. With a
    // client area of 120 x 21 and an edit part of 124 x 25 the client point is (-2, 23).
    const TPoint P =
        ClientToScreen(TPoint((ClientWidth() - GetEditWidth()) / 2, ClientHeight() + (GetEditHeight() - ClientHeight()) / 2));
    Panel->SetBounds(P.X, P.Y, Panel->Width(), Panel->Height());

    bool CanShow = true;
    // The combo counts as open while the hook runs, so size setters called there reach the panel.
    // The flag is taken back afterwards, because a veto or an exception must leave the combo
    // closed.
    FDroppedDown = true;
    try {
        InternalShowDropDownPanel(Panel, CanShow);
    } catch (...) {
        FDroppedDown = false;
        throw;
    }
    FDroppedDown = false;
    if (!CanShow)
        return;

    FDroppedDown = true;
    // Sized and placed before it becomes visible, so that it does not appear at the provisional
    // position first.
    PlaceDropDownPanel();
    SelectAll();
    Panel->SetVisible(true);
    Panel->QWidget::raise();
    if (iDoSetFocus() && CanFocus())
        SetFocus();
    DoDDPShow();
    SetButtonHints(false);
}

void TCustomZpCombo::PlaceDropDownPanel()
{
    if (!FDropDownPanel)
        return;
    MUpdateDropDownPanelSizeAndPosition(FDropDownPanel, GetDropDownWidth(), GetDropDownHeight(), GetEditWidth(),
        GetEditHeight(), ClientWidth(), ClientHeight(), [this](const TPoint &Pt) { return ClientToScreen(Pt); },
        [this](bool CalledFromShow, bool ForPosition) { DoUpdateDDPSize(CalledFromShow, ForPosition); },
        FDroppingToBottom, 0);
}

void TCustomZpCombo::HideDropDownPanel()
{
    TFlagScope Hiding(FHidingDropDownPanel);
    const bool Was = FDroppedDown;
    FDroppedDown = false;
    // Runs even when the panel was not open, and with a null pointer before the first opening, so
    // an override must cope with both. FDroppedDown is already false here.
    InternalHideDropDownPanel(FDropDownPanel);
    if (Was && FDropDownPanel) {
        // A control that still holds the mouse is told to let go before the panel disappears under
        // it.
        if (QWidget *Grabber = QWidget::mouseGrabber())
            if (auto *W = dynamic_cast<TWinControl *>(Grabber))
                W->Perform(WM_CANCELMODE, 0, 0);
        FDropDownPanel->SetVisible(false);
        // The focus returns to the edit only when that is possible: not during destruction, nor on
        // a hidden or disabled form.
        if (!IsDestroying() && CanFocus()) {
            TCustomForm *F = GetParentZpForm();
            if (F && F->Visible() && F->Enabled())
                SetFocus();
        }
        DoDDPHide();
        Invalidate();
    }
    SetButtonHints(true);
}

void TCustomZpCombo::DoDDPShow()
{
    if (OnDDPShow && !EventsOff())
        OnDDPShow(this);
}

void TCustomZpCombo::DoDDPHide()
{
    if (OnDDPHide && !EventsOff())
        OnDDPHide(this);
}

void TCustomZpCombo::DoButton1Click()
{
    SetDroppedDown(!FDroppedDown);
    // The inherited click runs only if the panel really opened, so neither a close nor a vetoed
    // opening reaches it.
    if (FDroppedDown)
        TCustomZpButtonEdit::DoButton1Click();
}

bool TCustomZpCombo::Focused() const
{
    if (TCustomZpButtonEdit::Focused())
        return true;
    return FDropDownPanel && FDropDownPanel->Focused();
}

void TCustomZpCombo::CloseUnlessFocused(bool ByWindowFocus)
{
    // Ignores the focus changes that opening and closing cause themselves, and does nothing for a
    // closed panel.
    if (FShowingDropDownPanel || FHidingDropDownPanel || !FDroppedDown)
        return;
    // The window focus tells at once; the form's focused control follows only after the
    // new control has taken it (and stays while another application is active).
    const bool Held = ByWindowFocus
                          ? QWidget::hasFocus() || (FDropDownPanel && FDropDownPanel->QWidget::hasFocus())
                          : Focused();
    if (!Held)
        HideDropDownPanel();
}

void TCustomZpCombo::SubComponentKillFocus(TObject *)
{
    CloseUnlessFocused(true);
}

void TCustomZpCombo::SubComponentCancel(TObject *, TControl *CMSender)
{
    if (CMSender != this && CMSender != FDropDownPanel)
        HideDropDownPanel();
}

void TCustomZpCombo::WMKillFocus(TMessage &Message)
{
    TCustomZpButtonEdit::WMKillFocus(Message);
    CloseUnlessFocused(true);
}

void TCustomZpCombo::CMExit(TMessage &Message)
{
    TCustomZpButtonEdit::CMExit(Message);
    CloseUnlessFocused(false);
}

void TCustomZpCombo::KeyDown(WORD &Key, TShiftState Shift)
{
    // The shift state must be exactly Ctrl; with Shift added the key goes to the inherited
    // handling. Setting Key to 0 marks it as used.
    if (Key == VK_F4 && Shift == TShiftState{ssCtrl}) {
        DoCloseByCTRLF4();
        Key = 0;
        return;
    }
    TCustomZpButtonEdit::KeyDown(Key, Shift);
}

void TCustomZpCombo::DblClick()
{
    TCustomZpButtonEdit::DblClick();
    SetDroppedDown(!FDroppedDown);
}

void TCustomZpCombo::Loaded()
{
    FSelectOnly = xsoNULL;
    TCustomZpButtonEdit::Loaded();
    // Set after the inherited Loaded, so it replaces whatever mode loading left.
    SetMode(bemEditable);
}

void TCustomZpCombo::WndProc(TMessage &Message)
{
    if (Message.Msg == CM_HINTSHOW && FDroppedDown) {
        Message.Result = 1;
        return;
    }
    TCustomZpButtonEdit::WndProc(Message);
}

void TCustomZpCombo::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_CANCELMODE) {
        // The sender travels as a pointer in LParam. A cancel from the combo or the panel itself
        // leaves the panel open; the inherited dispatch gets the message in either case.
        auto *Sender = reinterpret_cast<TControl *>(Message.LParam);
        if (Sender != this && Sender != FDropDownPanel)
            HideDropDownPanel();
    }
    TCustomZpButtonEdit::Dispatch(Message);
}
