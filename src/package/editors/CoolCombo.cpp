#include "package/editors/CoolCombo.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpUDef.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr int WA_INACTIVE = 0;
constexpr TZpImageIndex cComboGlyph = 558;

// Sets a flag for a scope, also when the scope is left by an exception.
class TFlagScope
{
public:
    explicit TFlagScope(bool &Flag) : FFlag(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &FFlag;
};

// Whether the keyboard focus is in Control (or a window inside it): the window system's focus
// while the program has one, else the control its form has focused.
bool HoldsFocus(TWinControl *Control)
{
    if (!Control)
        return false;
    if (const QWidget *F = QApplication::focusWidget())
        return F == Control || Control->isAncestorOf(F);
    TCustomForm *Form = GetParentForm(Control, false);
    TWinControl *Focused = Form ? Form->FocusedControl() : nullptr;
    return Focused && (Focused == Control || Control->ContainsControl(Focused));
}

} // namespace

bool CoolDropDownWindowMessage(TWinControl *Window, HWND &PrevActiveWindow, TMessage &Message,
    const std::function<void(TMessage &)> &Inherited)
{
    switch (Message.Msg) {
    case WM_SYSCOMMAND:
        if ((Message.WParam & 0xFFF0) == SC_KEYMENU) {
            Message.Result = 1;
            return true;
        }
        return false;
    case WM_KILLFOCUS:
        Inherited(Message);
        // The owner decides whether the focus went somewhere that closes the drop-down.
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
        if (!Message.WParam && PrevActiveWindow)
            SendMessage(PrevActiveWindow, WM_NCACTIVATE, 0, 0);
        return true;
    default: return false;
    }
}

// ---- TCoolComboPanel

TCoolComboPanel::TCoolComboPanel(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    ControlStyle_Add_NoDesignVisible(this);
    SetVisible(false);
    SetTabStop(false);
    SetParentColor(false);
    SetColor(clWhite);
}

void TCoolComboPanel::CreateParams(TCreateParams &Params)
{
    TZpWinControlWithCanvas::CreateParams(Params);
    // A top-level popup of its own: the platform detaches it from the parent's window.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TCoolComboPanel::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(ClientRect());
}

void TCoolComboPanel::WndProc(TMessage &Message)
{
    if (!CoolDropDownWindowMessage(this, FPrevActiveWindow, Message,
            [this](TMessage &M) { TZpWinControlWithCanvas::WndProc(M); }))
        TZpWinControlWithCanvas::WndProc(Message);
}

// ---- TCustomCoolCombo

TCustomCoolCombo::TCustomCoolCombo(TComponent *AOwner) : TCoolBtnEdit(AOwner)
{
    SetMultiLine(false);
    SetImageIndex(cComboGlyph);
    FPanelClass = TPanelClass::Of<TCoolComboPanel>();
    SetBounds(Left(), Top(), 140, 21);
    FDropDownWidth = Width();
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
    const TPoint Origin = ClientToScreen(TPoint(0, 0));
    const TRect C = NCClientRect();
    return TPoint(Origin.X - C.Left + P.X, Origin.Y - C.Top + P.Y);
}

void TCustomCoolCombo::ShowDropDownPanel()
{
    if (FShowing || (FDroppedDown && FDropDownPanel && FDropDownPanel->Visible()) || !CanDropDown())
        return;
    const TFlagScope Showing(FShowing);
    FreeDropDownPanel();
    TWinControl *Panel = FPanelClass.Create(this);
    FDropDownPanel = Panel;
    Panel->SetVisible(false);
    Panel->SetParent(this);
    // Its window is made now: a popup's bounds are screen coordinates.
    Panel->HandleNeeded();
    const TPoint At = WindowToScreen(TPoint(FDropDownIndent, Height() - 1));
    Panel->SetBounds(At.X, At.Y, FDropDownPanelAutoWidth ? Width() : Panel->Width(), FDropDownHeight);
    bool CanShow = true;
    InternalShowDropDownPanel(Panel, CanShow);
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
    InternalHideDropDownPanel(FDropDownPanel);
    FDropDownPanel->SetVisible(false);
    FDroppedDown = false;
    if (!aCanChangeFocus || !QApplication::focusWidget() || IsDestroying() || !EditX()->CanFocus())
        return;
    TCustomForm *F = GetParentForm(EditX(), false);
    if (F && F->Visible() && F->Enabled() && F->ActiveControl() != EditX())
        EditX()->SetFocus();
}

void TCustomCoolCombo::ButtonClick()
{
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
    if (CMSender == this || CMSender == FDropDownPanel || CMSender == EditX())
        Part = true;
    if (!Part)
        HideDropDownPanel(true);
}

void TCustomCoolCombo::SubComponentKillFocus(TObject *)
{
    if (FShowing || IsDestroying())
        return;
    // The handler as it stood when the focus loss began.
    const TNotifyEvent Handler = OnKillFocus;
    if (HoldsFocus(this) || HoldsFocus(FDropDownPanel))
        return;
    bool AnyFocused = false;
    if (OnIsPanelComponent) {
        OnIsPanelComponent(this, nullptr, AnyFocused);
        if (AnyFocused)
            return;
    }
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
    if (Message.Msg == CM_CANCELMODE) {
        CancelMode(reinterpret_cast<TControl *>(Message.LParam));
        return;
    }
    TCoolBtnEdit::Dispatch(Message);
}
