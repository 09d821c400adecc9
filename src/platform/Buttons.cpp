/*
 * Turns mouse, accelerator and state-change messages into a few flags, and paints the button from
 * those flags. Handlers never draw: they change a flag and call Invalidate, and Paint later picks
 * frame, colours and caption offset. A left press sets both FHeld and FPressed, moves update
 * FPressed alone, and the release clears both before it decides on a click. Mouse and accelerator
 * clicks both end in Click.
 */
#include "platform/Buttons.h"

#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

TSpeedButton::TSpeedButton(TComponent *AOwner) : TGraphicControl(AOwner)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csDoubleClicks, csOpaque});
    SetParentColor(true);
    SetBounds(Left(), Top(), 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::Click()
{
    TGraphicControl::Click();
}

void TSpeedButton::Paint()
{
    TCanvas *C = Canvas();
    const TRect R = ClientRect();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FFlat ? Color() : clBtnFace);
    C->FillRect(R);
    // A flat button that is disabled gets no hot frame, but a press still in progress keeps its
    // frame.
    const bool Framed = !FFlat || (FMouseInControl && Enabled()) || FPressed;
    if (Framed && R.Width() > 1 && R.Height() > 1) {
        // Light upper-left and dark lower-right edges, the other way round while pressed.
        const TColor Light = FPressed ? clBtnShadow : clBtnHighlight;
        const TColor Dark = FPressed ? clBtnHighlight : clBtnShadow;
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetWidth(1);
        C->Pen()->SetColor(Light);
        C->MoveTo(R.Left, R.Bottom - 1);
        C->LineTo(R.Left, R.Top);
        C->LineTo(R.Right - 1, R.Top);
        C->Pen()->SetColor(Dark);
        C->LineTo(R.Right - 1, R.Bottom - 1);
        // The end point lies one pixel past the corner: at the default 23 by 22 size this edge
        // runs along y 21 towards x -1.
        C->LineTo(R.Left - 1, R.Bottom - 1);
    }
    TRect T = R;
    if (FPressed)
        T.Offset(1, 1);
    C->Font()->Assign(Font());
    if (!Enabled())
        C->Font()->SetColor(clGrayText);
    C->Brush()->SetStyle(bsClear);
    DrawText(C, Caption(), -1, T, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void TSpeedButton::Dispatch(TMessage &Message)
{
    // The message stops here even when the accelerator does not match; Result then stays as it
    // came.
    if (Message.Msg == CM_DIALOGCHAR) {
        CMDialogChar(Message);
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TSpeedButton::CMDialogChar(TMessage &Message)
{
    if (IsAccel(WORD(Message.WParam), Caption()) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
        Click();
        // A nonzero Result tells the sender that the character was used.
        Message.Result = 1;
    }
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        FHeld = true;
        FPressed = true;
        Invalidate();
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    // The press's implicit grab brings the moves here also outside the button.
    if (FHeld) {
        // FHeld outlasts leaving the button. On a button 23 wide, a drag from X 5 to X 30 raises
        // it, and coming back to X 10 sinks it again.
        const bool Inside = ClientRect().Contains(TPoint(X, Y));
        if (Inside != FPressed) {
            FPressed = Inside;
            Invalidate();
        }
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && FHeld) {
        // Both flags are cleared before Click, so a click handler already finds the button
        // released.
        FHeld = false;
        FPressed = false;
        Invalidate();
        // Released over the button: a click, before the release's own event.
        if (Enabled() && ClientRect().Contains(TPoint(X, Y)))
            Click();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::CMMouseEnter(TMessage &Message)
{
    TGraphicControl::CMMouseEnter(Message);
    // Only a message with LParam 0 counts, and the flag test saves a repaint when the state is
    // already hot.
    if (Message.LParam == 0 && !FMouseInControl) {
        FMouseInControl = true;
        Invalidate();
    }
}

void TSpeedButton::CMMouseLeave(TMessage &Message)
{
    TGraphicControl::CMMouseLeave(Message);
    if (Message.LParam == 0 && FMouseInControl) {
        FMouseInControl = false;
        Invalidate();
    }
}

void TSpeedButton::CMEnabledChanged(TMessage &Message)
{
    TGraphicControl::CMEnabledChanged(Message);
    Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage &Message)
{
    TGraphicControl::CMTextChanged(Message);
    Invalidate();
}

void TSpeedButton::CMFontChanged(TMessage &Message)
{
    TGraphicControl::CMFontChanged(Message);
    Invalidate();
}
