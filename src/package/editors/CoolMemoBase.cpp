/*
 * Hosts a multi-line edit window inside a windowed control: the edit window holds the text and
 * selection, while the control supplies focus, mouse input, font, colours and the canvas. Property
 * calls go through EditMessage straight to the edit window, whereas messages arriving at the
 * control pass Dispatch first and reach it through DefaultHandler. Its change notice comes back as
 * CN_COMMAND and ends in Change. The edit window is replaced when the scroll bars change, so no
 * pointer to it may be kept across that call.
 */
#include "package/editors/CoolMemoBase.h"

#include "package/controls/ZpEditWindow.h"
#include "package/editors/EditWindowHost.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

TCustomCoolMemo::TCustomCoolMemo(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    ControlStyle_Add_ClickEvents(this);
    ControlStyle_Add_DoubleClicks(this);
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    GetDPIInfo()->SetFontToCoreFont(Font());
    MakeEditWindow();
    SetBounds(Left(), Top(), 185, 89);
}

TCustomCoolMemo::~TCustomCoolMemo()
{
    // The edit window was constructed with a pointer to this memo, so it goes first, while the
    // memo's members and base are still whole.
    FEditWindow.reset();
}

void TCustomCoolMemo::MakeEditWindow()
{
    // Taken before the assignment below destroys the old window; on the first call there is none
    // and the text starts empty.
    const QString Old = FEditWindow ? FEditWindow->Text() : QString();
    // While this is set, Dispatch ignores EN_CHANGE, so refilling the new window does not reach
    // Change as if the text had been edited.
    FCreating = true;
    FEditWindow = std::make_unique<TZpEditWindow>(this, true, FScrollBars);
    QString T = Old;
    EditMessage(WM_SETTEXT, 0, LPARAM(&T));
    EditMessage(EM_LIMITTEXT, WPARAM(FMaxLength));
    FCreating = false;
}

LRESULT TCustomCoolMemo::EditMessage(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!FEditWindow)
        return 0;
    TMessage M{Msg, WParam, LParam, 0};
    FEditWindow->Handle(M);
    Invalidate();
    return M.Result;
}

QString TCustomCoolMemo::Text() const
{
    return FEditWindow ? FEditWindow->Text() : QString();
}

void TCustomCoolMemo::SetText(const QString &Value)
{
    // Equal text sends nothing, which leaves the selection alone and raises no change.
    if (Value == Text())
        return;
    QString T = Value;
    EditMessage(WM_SETTEXT, 0, LPARAM(&T));
}

void TCustomCoolMemo::SetMaxLength(int Value)
{
    FMaxLength = Value;
    EditMessage(EM_LIMITTEXT, WPARAM(std::max(0, Value)));
}

void TCustomCoolMemo::SetScrollBars(DWORD Value)
{
    // Other style bits are dropped before the comparison: WS_VSCROLL | WS_BORDER counts as
    // WS_VSCROLL. A real difference needs a new window, since the bars are given to its
    // constructor.
    Value &= WS_HSCROLL | WS_VSCROLL;
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    MakeEditWindow();
}

int TCustomCoolMemo::SelStart()
{
    // Both stay 0 if there is no edit window to fill them in.
    std::int32_t S = 0, E = 0;
    EditMessage(EM_GETSEL, WPARAM(&S), LPARAM(&E));
    return S;
}

int TCustomCoolMemo::SelLength()
{
    std::int32_t S = 0, E = 0;
    EditMessage(EM_GETSEL, WPARAM(&S), LPARAM(&E));
    return E - S;
}

void TCustomCoolMemo::SetSelStart(int Value)
{
    EditMessage(EM_SETSEL, WPARAM(Value), LPARAM(Value));
}

void TCustomCoolMemo::SetSelLength(int Value)
{
    // Keeps the start and moves the end: start 4 and Value 3 select 4 to 7. SetSelStart collapses
    // the selection, so set the start before the length.
    const int S = SelStart();
    EditMessage(EM_SETSEL, WPARAM(S), LPARAM(S + Value));
}

void TCustomCoolMemo::SelectAll()
{
    EditMessage(EM_SETSEL, 0, LPARAM(-1));
}

void TCustomCoolMemo::SetCoreFont()
{
    GetDPIInfo()->SetFontToCoreFont(Font());
    Invalidate();
}

void TCustomCoolMemo::DefaultHandler(TMessage &Message)
{
    if (FEditWindow && FEditWindow->Handle(Message)) {
        Invalidate();
        return;
    }
    TZpWinControlWithCanvas::DefaultHandler(Message);
}

void TCustomCoolMemo::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        return;
    case CM_WANTSPECIALKEY:
        // Enter breaks lines and Esc is the memo's own while it has the focus.
        if (Focused() && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
            Message.Result = 1;
            return;
        }
        break;
    case CN_COMMAND:
        if (WORD(HIWORD(Message.WParam)) == EN_CHANGE && !FCreating) {
            Invalidate();
            Change();
        }
        return;
    // A result of 1 reports the background as already erased; Paint is handed the colour instead.
    case WM_ERASEBKGND: Message.Result = 1; return;
    default: break;
    }
    TZpWinControlWithCanvas::Dispatch(Message);
}

void TCustomCoolMemo::Paint()
{
    EditWindowHost::Paint(Canvas(), FEditWindow.get(), ClientRect(), GetEditRect(), Color(), Font()->Color(), Enabled());
}

void TCustomCoolMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
    EditWindowHost::MouseDown(this, FEditWindow.get(), Button, Shift, X, Y);
}

void TCustomCoolMemo::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
    EditWindowHost::MouseMove(this, FEditWindow.get(), Shift, X, Y);
}

bool TCustomCoolMemo::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (FEditWindow && FEditWindow->MouseWheel(Shift, WheelDelta)) {
        Invalidate();
        return true;
    }
    return TZpWinControlWithCanvas::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TCustomCoolMemo::DoSetFocus()
{
    if (FEditWindow)
        FEditWindow->FocusChanged(true);
    Invalidate();
    TZpWinControlWithCanvas::DoSetFocus();
}

void TCustomCoolMemo::DoKillFocus()
{
    if (FEditWindow)
        FEditWindow->FocusChanged(false);
    Invalidate();
    TZpWinControlWithCanvas::DoKillFocus();
}
