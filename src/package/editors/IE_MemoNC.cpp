/*
 * Edits a cell's long text in a memo and turns key presses into reports. SetField loads the text
 * and GetField takes it back; FField is the copy they share, and it lags behind the typing until
 * GetField or a committing key refreshes it. Tab and Enter act on key down, while Escape, Ctrl+S
 * and the Ctrl+arrow keys act on release. The frame takes two steps: the client area is shrunk,
 * then the freed strip is painted.
 */
#include "package/editors/IE_MemoNC.h"

#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr TColor cMemoFrameColor = TColor(0x008000);

} // namespace

TCIEMemoNC::TCIEMemoNC(TComponent *AOwner)
    : TCellEditorOf(AOwner, {ftBlob, ftMemo, ftWideMemo}), FField(Null())
{
    SetParentFont(false);
    SetParentColor(false);
    SetAutoSize(false);
    SetVisible(false);
}

TCIEMemoNC::~TCIEMemoNC() = default;

Variant TCIEMemoNC::GetField()
{
    const QString T = Text();
    // An emptied memo yields Null, not an empty string.
    FField = T.isEmpty() ? Null() : Variant(T);
    return FField;
}

void TCIEMemoNC::SetField(const Variant &Value)
{
    FField = Value;
    SetText(QString());
    if (Value.IsNull())
        return;
    SetText(Value.AsString());
    SetSelStart(int(Text().size()));
}

void TCIEMemoNC::SetEditorText(const QString &s)
{
    SetText(s);
    SetSelStart(int(Text().size()));
}

void TCIEMemoNC::EditorShow(bool, bool)
{
    SelectAll();
    // Focused whatever the grid asks.
    TCustomCoolMemo::EditorShow(true, false);
}

void TCIEMemoNC::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_TAB)
        Report(Shift.Contains(ssShift) ? etTabback : etTab);
    // Enter commits; Ctrl+Enter goes on into the text as a line break.
    if (Key == VK_RETURN && !Shift.Contains(ssCtrl)) {
        // Stored before the report, so a listener reading EditorFieldValue gets the new text.
        FField = Variant(Text());
        Report(etEnter);
        Key = 0;
    }
    TCustomCoolMemo::KeyDown(Key, Shift);
}

void TCIEMemoNC::KeyUp(WORD &Key, TShiftState Shift)
{
    // The base class takes Key by reference and may change it, so the tests below use this copy.
    const WORD Original = Key;
    TCustomCoolMemo::KeyUp(Key, Shift);
    const bool Ctrl = Shift.Contains(ssCtrl);
    if (Original == VK_ESCAPE)
        Report(etEsc);
    else if (Ctrl && (Original == VK_UP || Original == VK_DOWN)) {
        FField = Variant(Text());
        Report(Original == VK_UP ? etKeyUp : etKeyDown);
    } else if (Ctrl && Original == 'S')
        Report(etSave);
}

void TCIEMemoNC::CMChildKey(TMessage &Message)
{
    TCustomCoolMemo::CMChildKey(Message);
    // Tab is the editor's: it ends the cell rather than moving the form's focus.
    if (Message.WParam == VK_TAB) {
        // Sent on as a key down, so KeyDown reports it.
        Perform(WM_KEYDOWN, VK_TAB, 0);
        Message.Result = 1;
    }
}

void TCIEMemoNC::DoNCCalcSizeBeforeBorder(TRect &R)
{
    // One pixel on each side makes room for the frame drawn on WM_NCPAINT.
    R.Left += 1;
    R.Top += 1;
    R.Right -= 1;
    R.Bottom -= 1;
}

void TCIEMemoNC::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCPAINT:
        if (HandleAllocated())
            if (HDC DC = GetWindowDC(Handle())) {
                DC->Brush()->SetStyle(bsSolid);
                DC->Brush()->SetColor(cMemoFrameColor);
                DC->FrameRect(TRect(0, 0, Width(), Height()));
                ReleaseDC(Handle(), DC);
            }
        return;
    case WM_ACTIVATE:
        TCustomCoolMemo::WndProc(Message);
        // A low word of 0 means the window is being deactivated.
        if ((Message.WParam & 0xFFFF) == 0)
            Report(etEnter);
        return;
    default: break;
    }
    TCustomCoolMemo::WndProc(Message);
}
