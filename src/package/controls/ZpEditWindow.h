#pragma once
// The native edit box of the package's edits: the text-editing engine hosted in a windowed
// control, answering the edit messages (EM_*), the clipboard messages and WM_UNDO with the one
// step of undo an edit box keeps, and handling the keys, characters, mouse, wheel and focus that
// the host passes on. Each change of the text is reported to the host as EN_CHANGE through
// CN_COMMAND. Text parameters travel as QString pointers in LParam.
#include "platform/Controls.h"
#include "platform/Types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TZpTextData;
class TZpWinControl;
class TBitmap32;

constexpr UINT EM_GETSEL = 0x00B0;          // WParam, LParam: std::int32_t * (may be 0); result MAKELONG
constexpr UINT EM_SETSEL = 0x00B1;          // start, end (-1: the end of the text)
constexpr UINT EM_SETRECT = 0x00B3;         // LParam: const TRect *
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;       // line (-1: the caret's); result the first index, -1 beyond
constexpr UINT EM_LINELENGTH = 0x00C1;      // a character index of the line
constexpr UINT EM_REPLACESEL = 0x00C2;      // WParam: undoable; LParam: const QString *
constexpr UINT EM_GETLINE = 0x00C4;         // WParam: line; LParam: QString * receiving the whole line
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;    // character index (-1: the caret's)
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETMARGINS = 0x00D3;      // LParam: MAKELONG(left, right)
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr WORD EN_CHANGE = 0x0300;
constexpr int ES_LEFT = 0x0000;
constexpr int ES_CENTER = 0x0001;
constexpr int ES_RIGHT = 0x0002;
constexpr int ES_MULTILINE = 0x0004;
constexpr int ES_UPPERCASE = 0x0008;
constexpr int ES_LOWERCASE = 0x0010;
constexpr int ES_PASSWORD = 0x0020;
constexpr int ES_AUTOVSCROLL = 0x0040;
constexpr int ES_AUTOHSCROLL = 0x0080;
constexpr int ES_NOHIDESEL = 0x0100;
constexpr int ES_OEMCONVERT = 0x0400;
constexpr int ES_READONLY = 0x0800;

class TZpEditWindow
{
public:
    // Host: the control the box lives in (its edit rectangle, font and caret); WantScrollBars:
    // which bars a multi-line box shows (WS_HSCROLL, WS_VSCROLL bits).
    TZpEditWindow(TZpWinControl *Host, bool MultiLine, DWORD WantScrollBars);
    ~TZpEditWindow();
    TZpEditWindow(const TZpEditWindow &) = delete;
    TZpEditWindow &operator=(const TZpEditWindow &) = delete;

    // Answers the box's messages; false for any other message.
    bool Handle(TMessage &Message);

    // What the host forwards.
    void MouseDown(TShiftState Shift, int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y);
    bool MouseWheel(TShiftState Shift, int WheelDelta);
    void FocusChanged(bool Focused);
    void Paint(TBitmap32 *Buffer, const TRect &EditRect, TColor TextColor, bool Enabled);

    const QString &Text() const;
    bool MultiLine() const { return FMultiLine; }
    bool ReadOnly() const { return FReadOnly; }
    bool Modified() const { return FModified; }
    bool CanUndo() const { return FUndoValid; }
    void SetAlignment(TAlignment Value);
    void SetEditCharCase(TEditCharCase Value);
    void SetWordWrap(bool Value);
    // The scroll positions (for the wheel hand-over).
    std::int64_t OffsetX() const;
    std::int64_t OffsetY() const;
    // Called before and after the box may change its text: the host lets go of a copy that
    // shares the box's text, so that the text is changed in place instead of copied whole, and
    // takes it up again.
    std::function<void()> OnBeforeChange;
    std::function<void()> OnAfterChange;

private:
    class TChangeScope;
    void Changed();
    // The one step of undo is kept as the replaced range: where it starts, what it held and how
    // long its replacement is, so a keystroke never copies the whole text. Before a change that
    // is not recorded so, the step becomes the whole text it would restore.
    void SaveUndo();
    // Once the replacement is made (or refused): how long the range now is.
    void NoteUndoReplacement();
    void KeepUndoAsWholeText();
    // Replaces the selection as the user does: read-only and undo honoured; false when refused.
    bool UserReplace(const QString &S);
    bool KeyDown(WORD Key, TShiftState Shift);
    void Char(QChar C);
    int LineOfIndex(std::int64_t Index) const;

    TZpWinControl *FHost;
    bool FMultiLine;
    std::unique_ptr<TZpTextData> FData;
    bool FReadOnly = false;
    bool FModified = false;
    bool FUndoValid = false;
    bool FUndoWhole = false;                // FUndoText is the whole text to restore
    QString FUndoText;                      // else what the range [FUndoStart, + FUndoLength) replaced
    std::int64_t FUndoStart = 0, FUndoLength = 0;
    std::int64_t FUndoLengthBefore = 0;     // the text's length when the step was saved
    bool FUndoPending = false;              // saved, the replacement not yet measured
    std::int64_t FUndoSelStart = 0, FUndoSelEnd = 0;
    QChar FPendingHigh;
    bool FSilent = false;
};
