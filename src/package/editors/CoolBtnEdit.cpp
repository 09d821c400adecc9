/*
 * Lays out, paints and drives a container around one inner text edit, with an optional image
 * button and one-pixel border lines. Layout derives the button rectangle and the edit's bounds
 * from size, margins, border and font; size and font changes and the layout setters run it again,
 * and Paint and the mouse methods rely on the rectangle it stored. The inner edit's key, focus and
 * change events are passed to virtual slots that descendants override. The mouse methods share a
 * pressed flag and an inside flag, from which Paint takes the pressed look.
 */
#include "package/editors/CoolBtnEdit.h"

#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr TColor cButtonFace = TColor(0xE8E8E8);
constexpr int cMinHeight = 12;

} // namespace

TCoolBtnEdit::TCoolBtnEdit(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    // The inner edit does not exist yet, so the font code, and any Layout that the SetBounds below
    // leads to, must cope with a null FEditX.
    ApplyCoreFont();
    ControlStyle_Add_ClickEvents(this);
    ControlStyle_Add_DoubleClicks(this);
    ControlStyle_Add_Opaque(this);
    SetParentColor(false);
    SetColor(clWhite);
    SetBounds(Left(), Top(), 140, 21);
    SetTabStop(false);

    FEditX = new TCoolEdit(this);
    FEditX->SetParent(this);
    FEditX->SetBorderStyle(ebsNone);
    FEditX->SetColor(clWhite);
    FEditX->SetMutliLine(FMultiLine);
    // Layout chooses the edit's height, so the edit's own automatic sizing is switched off.
    FEditX->SetAutoSize(false);
    FEditX->SetCoreFont();
    // The lambdas call the virtual slots when the event happens, so a descendant's override is the
    // one that runs.
    FEditX->OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) { EditKeyDown(Sender, Key, Shift); };
    FEditX->OnKeyUp = [this](TObject *Sender, WORD &Key, TShiftState Shift) { EditKeyUp(Sender, Key, Shift); };
    FEditX->OnKeyPress = [this](TObject *Sender, QChar &Key) { EditKeyPress(Sender, Key); };
    FEditX->OnClick = [this](TObject *) {
        if (OnEditXClick)
            OnEditXClick(this);
    };
    FEditX->OnDblClick = [this](TObject *Sender) { EditDblClick(Sender); };
    FEditX->OnKillFocus = [this](TObject *Sender, std::int32_t WParam, std::int32_t LParam) {
        EditKillFocus(Sender, WParam, LParam);
    };
    FEditX->OnModifyPastedText = [this](TObject *Sender, const QString &Pasted, QString &NewText) {
        EditModifyPastedText(Sender, Pasted, NewText);
    };
    FEditX->OnChange = [this](TObject *Sender) { EditChange(Sender); };
    Layout();
}

TCoolBtnEdit::~TCoolBtnEdit()
{
    // The field is cleared before the delete, so Layout, Text or FocusEdit find null and do
    // nothing if they are reached while the edit is going.
    TCoolEdit *E = FEditX;
    FEditX = nullptr;
    delete E;
}

// ---- layout

void TCoolBtnEdit::Layout()
{
    // Computed before the null check and for a hidden button too, so ButtonRect stays current in
    // both cases.
    FButtonRect = GetButtonRect(this, TRect(0, 0, Width(), Height()), false);
    if (!FEditX)
        return;
    FEditX->SetVisible(true);
    const int H = Height() - FEditMarginTop;
    const int L = FEditMarginLeft;
    int T = FEditMarginTop;
    if (Parent() && FEditMarginTop <= 0) {
        // A font much lower than the control: the edit sits in the middle.
        const int F = std::abs(Font()->Height());
        // With a control 21 high and a font of 8, 16 is below 21 and T becomes (21 - 8) / 2 = 6.
        // With a font of 11, 22 is not below 21 and T stays at the margin.
        if (2 * F < H)
            T = (H - F) / 2;
    }
    int W = Width();
    int ClientH = Height();
    if (FBorderStyle == cbsSingle) {
        // Each line shown takes one pixel of the client area, the same one
        // DoNCCalcSizeBeforeBorder removes: 140 wide with left and right lines leaves 138.
        W -= (FBorderLines.Contains(cblLeft) ? 1 : 0) + (FBorderLines.Contains(cblRight) ? 1 : 0);
        ClientH -= (FBorderLines.Contains(cblTop) ? 1 : 0) + (FBorderLines.Contains(cblBottom) ? 1 : 0);
    }
    W -= FEditMarginLeft;
    // The button's left edge replaces the border reckoning and one pixel stays free between them:
    // Left 120 and a margin of 2 give W = 117, so the edit ends at 119, where Paint starts
    // filling.
    if (FButtonVisible)
        W = FButtonRect.Left - L - 1;
    // A child window shows only inside the client area: the edit ends where the border lines
    // begin.
    FEditX->SetBounds(L, T, std::max(0, W), std::max(0, std::min(H, ClientH - T)));
}

void TCoolBtnEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TZpWinControlWithCanvas::SetBounds(ALeft, ATop, AWidth, std::max(AHeight, cMinHeight));
}

void TCoolBtnEdit::ApplyCoreFont()
{
    // The flag tells CMFontChanged that this change is the control's own; without it, applying the
    // core font would itself end the following of the core font.
    FSettingCoreFont = true;
    GetDPIInfo()->SetFontToCoreFont(Font());
    FSettingCoreFont = false;
    if (FEditX)
        FEditX->SetCoreFont();
}

void TCoolBtnEdit::SetParent(TWinControl *AParent)
{
    TZpWinControlWithCanvas::SetParent(AParent);
    if (IsDestroying())
        return;
    // The DPI entry is the one of the form the control now lies in.
    if (FFollowCoreFont)
        ApplyCoreFont();
    Layout();
}

void TCoolBtnEdit::SetCoreFont()
{
    // Following may have been switched off by a font set from outside; from here on SetParent
    // applies the core font again.
    FFollowCoreFont = true;
    ApplyCoreFont();
    Layout();
}

void TCoolBtnEdit::WMSize(TMessage &Message)
{
    TZpWinControlWithCanvas::WMSize(Message);
    Layout();
}

void TCoolBtnEdit::CMFontChanged(TMessage &Message)
{
    // A font change that ApplyCoreFont did not make is a caller's choice, and SetParent no longer
    // replaces it.
    if (!FSettingCoreFont)
        FFollowCoreFont = false;
    TZpWinControlWithCanvas::CMFontChanged(Message);
    Layout();
}

void TCoolBtnEdit::ChangeScale(int M, int D)
{
    TZpWinControlWithCanvas::ChangeScale(M, D);
    // Integer scaling drops the fraction: from 96 to 120 a margin of 4 becomes 5, while one of 3
    // stays 3 (360 / 96).
    if (D != 0)
        FEditMarginTop = M * FEditMarginTop / D;
    Layout();
}

// ---- properties

void TCoolBtnEdit::BorderChanged(bool Relayout)
{
    // Style and lines alter the client area and so need a new layout; a colour needs just the
    // repaint.
    if (Relayout)
        Layout();
    Invalidate();
    Perform(CM_BORDERCHANGED);
}

void TCoolBtnEdit::SetBorderStyle(TCBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    BorderChanged(true);
}

void TCoolBtnEdit::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    BorderChanged(false);
}

void TCoolBtnEdit::SetBorderLines(TBorderLines Value)
{
    FBorderLines = Value;
    BorderChanged(true);
}

void TCoolBtnEdit::SetButtonVisible(bool Value)
{
    FButtonVisible = Value;
    // A press in progress is forgotten, so a release that follows the switch fires no click.
    FPressed = false;
    FInside = false;
    Layout();
    Invalidate();
}

void TCoolBtnEdit::SetMultiLine(bool Value)
{
    FMultiLine = Value;
    if (FEditX)
        FEditX->SetMutliLine(Value);
    Layout();
}

bool TCoolBtnEdit::EditableX() const
{
    return FEditX && !FEditX->ReadOnly();
}

void TCoolBtnEdit::SetEditableX(bool Value)
{
    if (FEditX)
        FEditX->SetReadOnly(!Value);
}

void TCoolBtnEdit::SetEditMarginLeft(int Value)
{
    if (FEditMarginLeft == Value)
        return;
    FEditMarginLeft = Value;
    Layout();
    Invalidate();
}

void TCoolBtnEdit::SetEditMarginTop(int Value)
{
    if (FEditMarginTop == Value)
        return;
    FEditMarginTop = Value;
    Layout();
    Invalidate();
}

QString TCoolBtnEdit::Text() const
{
    return FEditX ? FEditX->Text() : QString();
}

void TCoolBtnEdit::SetText(const QString &Value)
{
    if (FEditX)
        FEditX->SetText(Value);
}

void TCoolBtnEdit::SetImageIndex(TZpImageIndex Value)
{
    FImageIndex = Value;
    Invalidate();
}

bool TCoolBtnEdit::PointIsInButton(int X, int Y, const TRect &CellRect)
{
    if (!FButtonVisible)
        return false;
    // Worked out anew from CellRect, which may be a cell other than the control's own area;
    // FButtonRect covers just the control.
    const TRect R = GetButtonRect(this, CellRect, false);
    return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

bool TCoolBtnEdit::InButton(int X, int Y) const
{
    return X > FButtonRect.Left && X < FButtonRect.Right && Y > FButtonRect.Top && Y < FButtonRect.Bottom;
}

// Text that the OnChangeX handler sets in the edit raises no second OnChangeX, because the edit
// has no change handler during the call.
void TCoolBtnEdit::EditChange(TObject *)
{
    if (!FEditX)
        return;
    // Detached while OnChangeX runs, attached again whatever the handler does.
    TNotifyEvent Saved = std::move(FEditX->OnChange);
    // A moved-from handler need not be empty, so it is cleared explicitly.
    FEditX->OnChange = nullptr;
    TCoolEdit *Edit = FEditX;
    try {
        if (OnChangeX)
            OnChangeX(this);
    } catch (...) {
        // Put back before the rethrow, or later changes would go unreported.
        Edit->OnChange = std::move(Saved);
        throw;
    }
    Edit->OnChange = std::move(Saved);
}

// ---- frame and painting

void TCoolBtnEdit::DoNCCalcSizeBeforeBorder(TRect &R)
{
    // These conditions must match the subtraction in Layout and the drawing in WM_NCPAINT, or the
    // edit and the lines would overlap or leave a gap.
    if (FBorderStyle != cbsSingle)
        return;
    if (FBorderLines.Contains(cblLeft))
        ++R.Left;
    if (FBorderLines.Contains(cblTop))
        ++R.Top;
    if (FBorderLines.Contains(cblRight))
        --R.Right;
    if (FBorderLines.Contains(cblBottom))
        --R.Bottom;
}

void TCoolBtnEdit::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCPAINT:
        // The lines lie outside the client area, so they are drawn in window coordinates here and
        // not in Paint. The message ends here even when there is no line to draw.
        if (FBorderStyle == cbsSingle && !FBorderLines.Empty() && HandleAllocated())
            if (HDC DC = GetWindowDC(Handle())) {
                const int W = Width(), H = Height();
                DC->Brush()->SetStyle(bsSolid);
                DC->Brush()->SetColor(FBorderColor);
                if (FBorderLines.Contains(cblLeft))
                    DC->FillRect(TRect(0, 0, 1, H));
                if (FBorderLines.Contains(cblTop))
                    DC->FillRect(TRect(0, 0, W, 1));
                if (FBorderLines.Contains(cblRight))
                    DC->FillRect(TRect(W - 1, 0, W, H));
                if (FBorderLines.Contains(cblBottom))
                    DC->FillRect(TRect(0, H - 1, W, H));
                ReleaseDC(Handle(), DC);
            }
        return;
    case WM_ERASEBKGND:
        // Paint covers everything the edit leaves.
        Message.Result = 1;
        return;
    default: break;
    }
    TZpWinControlWithCanvas::WndProc(Message);
}

void TCoolBtnEdit::Paint()
{
    TCanvas *C = Canvas();
    const int W = ClientWidth(), H = ClientHeight();
    // Layout runs the edit down to the bottom of the client area, so only the areas above, left
    // and right of it are filled.
    const TRect E = FEditX ? FEditX->BoundsRect() : TRect();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(TRect(0, 0, FButtonVisible ? FButtonRect.Left - 1 : W, E.Top));
    C->FillRect(TRect(0, 0, FEditMarginLeft, H));
    C->FillRect(TRect(FButtonVisible ? FButtonRect.Left - 1 : W - 1, 0, W, H));
    // Runs for a hidden button too, and before the button is painted, so the button covers
    // whatever a descendant draws inside its rectangle.
    DoOnDraw(FButtonRect);
    if (!FButtonVisible)
        return;
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(FButtonRect);
    const bool Down = FPressed && FInside;
    TRect Face = FButtonRect;
    // The pressed face is the raised one moved a pixel right and down: with Left 120 and Right
    // 139, raised spans 119 to 139 and pressed 120 to 140.
    if (Down) {
        ++Face.Top;
        ++Face.Right;
        ++Face.Bottom;
    } else {
        --Face.Left;
    }
    C->Brush()->SetColor(cButtonFace);
    C->FillRect(Face);
    if (TZpImageList *List = GetCoreZpImageList(ilt16)) {
        // Centred from the sum of the edges: Left 120, Right 140 and a list 16 wide give X = (260
        // - 16) / 2 = 122, and 123 when pressed, in step with the face.
        int X = (FButtonRect.Left + FButtonRect.Right - List->Width()) / 2;
        int Y = (FButtonRect.Top + FButtonRect.Bottom - List->Height()) / 2;
        if (Down) {
            ++X;
            ++Y;
        }
        List->DrawBetter(C, X, Y, FImageIndex, Enabled(), false, false);
    }
}

// ---- mouse, keys and focus

void TCoolBtnEdit::FocusEdit()
{
    if (FEditX && FEditX->CanFocus())
        FEditX->SetFocus();
}

void TCoolBtnEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
    FocusEdit();
    // Runs on a left press anywhere on the container, not just on the button; TCustomCoolCombo
    // opens its panel from this slot.
    if (Button == mbLeft)
        ButtonClick();
    if (Enabled() && InButton(X, Y)) {
        FPressed = true;
        FInside = true;
        Invalidate();
    }
}

void TCoolBtnEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
    // The press outlasts the pointer's leaving: the face rises outside the button and sinks again
    // on return. A repaint follows only when the pointer crosses the edge.
    if (FPressed && FButtonVisible) {
        const bool Inside = InButton(X, Y);
        if (Inside != FInside) {
            FInside = Inside;
            Invalidate();
        }
    }
}

void TCoolBtnEdit::CMMouseLeave(TMessage &Message)
{
    TZpWinControlWithCanvas::CMMouseLeave(Message);
    // FPressed stays set, so coming back with the mouse button still held shows the button pressed
    // again.
    if (FPressed && FInside) {
        FInside = false;
        Invalidate();
    }
}

void TCoolBtnEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseUp(Button, Shift, X, Y);
    FocusEdit();
    if (FButtonVisible && FPressed && InButton(X, Y)) {
        // Cleared before the handlers run, so they find ButtonPressed() false.
        FPressed = false;
        FInside = false;
        // A click runs in this order: ButtonBeforeClick, the owner's OnButtonXClick, a new layout,
        // then ButtonClick with the button rectangle up to date.
        ButtonBeforeClick();
        if (OnButtonXClick)
            OnButtonXClick(this);
        Layout();
        ButtonClick();
    }
    // A release outside the button ends the press without a click.
    FPressed = false;
    FInside = false;
    Invalidate();
}

void TCoolBtnEdit::CMDialogChar(TMessage &Message)
{
    // Alt and one of the accelerator characters: kept from the form.
    const TShiftState S = KeyDataToShiftState(Message.LParam) & TShiftState{ssShift, ssCtrl, ssAlt};
    const QChar Ch(char16_t(Message.WParam));
    // Alt must be the sole modifier: with Shift or Ctrl held as well, the character goes on to the
    // base.
    if (S == TShiftState{ssAlt} && !FAccelChars.isEmpty() && FAccelChars.contains(Ch, Qt::CaseInsensitive)) {
        Message.Result = 1;
        return;
    }
    TZpWinControlWithCanvas::CMDialogChar(Message);
}

void TCoolBtnEdit::WMSetFocus(TMessage &Message)
{
    TZpWinControlWithCanvas::WMSetFocus(Message);
    // The container does not keep the focus it receives; typing belongs to the inner edit.
    FocusEdit();
}

void TCoolBtnEdit::CMEnabledChanged(TMessage &Message)
{
    TZpWinControlWithCanvas::CMEnabledChanged(Message);
    if (FEditX)
        FEditX->SetEnabled(Enabled());
    Invalidate();
}
