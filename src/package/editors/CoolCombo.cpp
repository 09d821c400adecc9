/*
 * Opens and closes a floating panel for an edit with a button. ShowDropDownPanel keeps out nested
 * calls and hands over to ShowNewPanel, which frees the old panel and creates, fills, places and
 * shows a new one. HideDropDownPanel merely hides it, so the object lives on until the next
 * opening or the destructor. Focus losses and cancel modes of the container and the inner edit
 * decide when to close, and FShowing mutes the focus check while a panel is being opened.
 */
#include "package/editors/CoolCombo.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpUDef.h"
#include "platform/Controls.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr TZpImageIndex cComboGlyph = 558;

// Whether the keyboard focus is in Control (or a window inside it): the window system's focus
// while the program has one, else the control its form has focused.
bool HoldsFocus(TWinControl *Control)
{
    if (!Control)
        return false;
    // The system's focus widget settles the question alone when there is one; the form's record is
    // used only when the program has no focus.
    if (const QWidget *F = QApplication::focusWidget())
        return F == Control || Control->isAncestorOf(F);
    TCustomForm *Form = GetParentForm(Control, false);
    TWinControl *Focused = Form ? Form->FocusedControl() : nullptr;
    return Focused && (Focused == Control || Control->ContainsControl(Focused));
}

} // namespace

// ---- TCustomCoolCombo

TCustomCoolCombo::TCustomCoolCombo(TComponent *AOwner) : TCoolBtnEdit(AOwner)
{
    SetMultiLine(false);
    SetImageIndex(cComboGlyph);
    FPanelClass = TPanelClass::Of<TCoolComboPanel>();
    SetBounds(Left(), Top(), 140, 21);
    FDropDownWidth = Width();
    // A cancel mode can reach the inner edit instead of the container; both end in the same
    // CancelMode.
    EditX()->OnCancelMode = [this](TObject *, TControl *CMSender) { CancelMode(CMSender); };
}

TCustomCoolCombo::~TCustomCoolCombo()
{
    FreeDropDownPanel();
}

void TCustomCoolCombo::FreeDropDownPanel()
{
    FDroppedDown = false;
    TWinControl *P = FDropDownPanel;
    // The field is cleared before the delete, so focus or cancel calls raised by the panel's going
    // find no panel.
    FDropDownPanel = nullptr;
    delete P;
}

void TCustomCoolCombo::SetPanelClass(TPanelClass Panel)
{
    FPanelClass = Panel ? Panel : TPanelClass::Of<TCoolComboPanel>();
}

void TCustomCoolCombo::SetDropDownWidth(int Value)
{
    if (FDropDownPanelAutoWidth)
        return;
    FDropDownWidth = Value;
    // An open panel is resized at once; a closed one takes the value at the next opening.
    if (FDroppedDown && FDropDownPanel)
        FDropDownPanel->SetWidth(Value);
}

void TCustomCoolCombo::SetDropDownHeight(int Value)
{
    FDropDownHeight = Value;
    if (FDroppedDown && FDropDownPanel)
        FDropDownPanel->SetHeight(Value);
}

TPoint TCustomCoolCombo::WindowToScreen(const TPoint &P)
{
    // The client origin less its offset in the window gives the window's corner: client origin at
    // screen (101, 201) and C at (1, 1) give (100, 200), so P (0, 20) lands on (100, 220).
    const TPoint Origin = ClientToScreen(TPoint(0, 0));
    const TRect C = NCClientRect();
    return TPoint(Origin.X - C.Left + P.X, Origin.Y - C.Top + P.Y);
}

void TCustomCoolCombo::ShowDropDownPanel()
{
    if (FShowing || (FDroppedDown && FDropDownPanel && FDropDownPanel->Visible()) || !CanDropDown())
        return;
    FShowing = true;
    // The flag is reset even when filling the panel throws; otherwise the combo could never open
    // again.
    TryFinally([this] { ShowNewPanel(); }, [this] { FShowing = false; });
}

void TCustomCoolCombo::ShowNewPanel()
{
    // A panel is never reused, so a class given to SetPanelClass takes effect at this opening.
    FreeDropDownPanel();
    TWinControl *Panel = FPanelClass.Create(this);
    FDropDownPanel = Panel;
    Panel->SetVisible(false);
    Panel->SetParent(this);
    // Its window is made now: a popup's bounds are screen coordinates.
    Panel->HandleNeeded();
    // Height() - 1 lets the panel overlap the control's last pixel row: a control 21 high puts it
    // at row 20.
    const TPoint At = WindowToScreen(TPoint(FDropDownIndent, Height() - 1));
    Panel->SetBounds(At.X, At.Y, FDropDownPanelAutoWidth ? Width() : Panel->Width(), FDropDownHeight);
    bool CanShow = true;
    InternalShowDropDownPanel(Panel, CanShow);
    // A refused panel is freed before it was ever visible, and the combo counts as closed.
    if (!CanShow) {
        FreeDropDownPanel();
        return;
    }
    // Below the control, or above it where the work areas leave more of it visible.
    MUpdateDropDownPanelSizeAndPosition(Panel, DropDownWidth(), DropDownHeight(), Width(), Height(), Width(), Height(),
        [this](const TPoint &P) { return WindowToScreen(P); }, nullptr, FDroppingToBottom, FDropDownIndent);
    EditX()->SelectAll();
    Panel->SetVisible(true);
    Panel->QWidget::raise();
    if (EditX()->CanFocus())
        EditX()->SetFocus();
    FDroppedDown = true;
}

void TCustomCoolCombo::HideDropDownPanel(bool aCanChangeFocus)
{
    if (!FDropDownPanel || !FDropDownPanel->Visible()) {
        FDroppedDown = false;
        return;
    }
    // Whatever holds the mouse lets go of it first.
    if (HWND Capture = GetCapture())
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    else if (auto *W = dynamic_cast<TWinControl *>(QWidget::mouseGrabber()))
        W->Perform(WM_CANCELMODE, 0, 0);
    // The descendant gets the panel while it is still visible, before it is hidden.
    InternalHideDropDownPanel(FDropDownPanel);
    FDropDownPanel->SetVisible(false);
    FDroppedDown = false;
    // The focus goes back to the edit only if the caller allows it and the program still has the
    // focus, so closing does not pull the focus from another program.
    if (!aCanChangeFocus || !QApplication::focusWidget() || IsDestroying() || !EditX()->CanFocus())
        return;
    TCustomForm *F = GetParentForm(EditX(), false);
    if (F && F->Visible() && F->Enabled() && F->ActiveControl() != EditX())
        EditX()->SetFocus();
}

void TCustomCoolCombo::ButtonClick()
{
    // A click on the button gets here twice, from MouseDown and from MouseUp; while the panel is
    // visible the second call does nothing.
    ShowDropDownPanel();
}

void TCustomCoolCombo::EditDblClick(TObject *)
{
    if (FDropDownOnDblClick)
        ShowDropDownPanel();
}

void TCustomCoolCombo::CancelMode(TControl *CMSender)
{
    bool AnyFocused = false;
    bool Part = false;
    if (OnIsPanelComponent)
        Part = OnIsPanelComponent(this, CMSender, AnyFocused);
    // These three count as parts even when the owner's handler said no.
    if (CMSender == this || CMSender == FDropDownPanel || CMSender == EditX())
        Part = true;
    if (!Part)
        HideDropDownPanel(true);
}

void TCustomCoolCombo::SubComponentKillFocus(TObject *)
{
    // Opening a panel moves the focus about; reacting to that would close the panel being shown.
    if (FShowing || IsDestroying())
        return;
    // The handler as it stood when the focus loss began.
    const TNotifyEvent Handler = OnKillFocus;
    if (HoldsFocus(this) || HoldsFocus(FDropDownPanel))
        return;
    bool AnyFocused = false;
    if (OnIsPanelComponent) {
        // Asked here without a control: the return value is ignored and just AnyFocused counts.
        OnIsPanelComponent(this, nullptr, AnyFocused);
        if (AnyFocused)
            return;
    }
    // Closed before the handler is called, so the handler finds DroppedDown() false.
    HideDropDownPanel(true);
    if (Handler)
        Handler(this);
}

void TCustomCoolCombo::EditKillFocus(TObject *Sender, std::int32_t, std::int32_t)
{
    SubComponentKillFocus(Sender);
}

void TCustomCoolCombo::CMExit(TMessage &Message)
{
    TCoolBtnEdit::CMExit(Message);
    // The form moved its focus away without the window system's focus (no active window): the
    // only notice of the loss.
    if (!QApplication::focusWidget())
        SubComponentKillFocus(this);
}

void TCustomCoolCombo::DoKillFocus()
{
    // The container hands its focus to the edit: only SubComponentKillFocus tells a real loss.
    SubComponentKillFocus(this);
}

void TCustomCoolCombo::Dispatch(TMessage &Message)
{
    // LParam carries the control that caused the cancel mode; the message ends here and does not
    // reach the base.
    if (Message.Msg == CM_CANCELMODE) {
        CancelMode(reinterpret_cast<TControl *>(Message.LParam));
        return;
    }
    TCoolBtnEdit::Dispatch(Message);
}
