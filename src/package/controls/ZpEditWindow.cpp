/*
 * Turns edit messages, keys, characters and mouse input into calls on a TZpTextData engine that
 * holds the text and the selection. Typed input runs from Handle through Char or KeyDown to
 * UserReplace, which saves the undo step, opens a change scope and replaces the selection; the
 * engine then calls Changed, which tells the host. These paths share one set of undo fields, so an
 * undoable replacement needs SaveUndo before it and NoteUndoReplacement after it. Setting the
 * whole text drops the step, and changes that are not recorded first widen it with
 * KeepUndoAsWholeText.
 */
#include "package/controls/ZpEditWindow.h"

#include "package/richtext/ZpTextData.h"
#include "package/richtext/ZpTextLine.h"
#include "package/richtext/ZpTextScrollBar.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// The scroll model of a box without that bar: it scrolls (the caret stays in view) but shows
// nothing and takes no room.
class THiddenScrollBar : public IZpTextScrollBar
{
public:
    int Min() const override { return FMin; }
    void SetMin(int Value) override { FMin = Value; }
    int Max() const override { return FMax; }
    void SetMax(int Value) override { FMax = Value; }
    int Position() const override { return FPosition; }
    // The position stays where a full page still fits: with FMin 0, FMax 100 and FPage 30, a
    // request for 90 gives 70. When the page is larger than the range, FMax - FPage falls below
    // FMin and the outer max yields FMin.
    void SetPosition(int Value) override { FPosition = std::max(FMin, std::min(Value, FMax - FPage)); }
    int PageSize() const override { return FPage; }
    void SetPageSize(int Value) override { FPage = Value; }
    int SmallChange() const override { return FSmall; }
    void SetSmallChange(int Value) override { FSmall = Value; }
    int LargeChange() const override { return FLarge; }
    void SetLargeChange(int Value) override { FLarge = Value; }
    bool Visible() const override { return false; }
    void SetVisible(bool) override {}
    TRect BoundsRect() const override { return {}; }
    void SetBoundsRect(const TRect &) override {}
    int Thickness() const override { return 0; }
    void SetOnChange(TNotifyEvent) override {}

private:
    int FMin = 0, FMax = 0, FPosition = 0, FPage = 0, FSmall = 1, FLarge = 1;
};

} // namespace

// The host is kept as a plain pointer and also captured by the engine's callbacks, so it must
// outlive the box.
TZpEditWindow::TZpEditWindow(TZpWinControl *Host, bool MultiLine, DWORD WantScrollBars)
    : FHost(Host), FMultiLine(MultiLine)
{
    // A real bar is made just for a multi-line box whose WantScrollBars holds the matching bit and
    // whose registered factory yields one. Otherwise, also when the factory returns null, the
    // engine gets the hidden model and never a null bar.
    auto Factory = [MultiLine, WantScrollBars](TZpWinControl *H, TZpTextScrollBarKind Kind) -> std::unique_ptr<IZpTextScrollBar> {
        const DWORD Bit = Kind == tsbVertical ? WS_VSCROLL : WS_HSCROLL;
        if (MultiLine && (WantScrollBars & Bit) && ZpTextScrollBarFactory())
            if (auto Bar = ZpTextScrollBarFactory()(H, Kind))
                return Bar;
        return std::make_unique<THiddenScrollBar>();
    };
    FData = std::make_unique<TZpTextData>(
        Host, MultiLine, true, true, cftProportional, cfpTextValue, [this] { Changed(); },
        [Host] { return Host->GetEditRect(); }, nullptr, Factory);
    FData->SetWordWrap(false);
}

// Defined here, where TZpTextData is a complete type, because the unique_ptr member needs that to
// delete the engine.
TZpEditWindow::~TZpEditWindow() = default;

const QString &TZpEditWindow::Text() const
{
    return FData->Text();
}

void TZpEditWindow::Changed()
{
    // The step is complete before anyone hears of the change (a handler may act on it).
    NoteUndoReplacement();
    if (FSilent)
        return;
    // The notification code sits in the high word of WParam, so EN_CHANGE (0x0300) travels as
    // 0x03000000.
    FHost->Perform(CN_COMMAND, WPARAM(EN_CHANGE) << 16, 0);
}

// Pairs the host's two hooks around one change, so that OnAfterChange also runs on early returns.
// Where an update block is used in the same scope, the object is declared before BeginUpdate and
// so is destroyed after EndUpdate. Either hook may be unset.
class TZpEditWindow::TChangeScope
{
public:
    explicit TChangeScope(TZpEditWindow &W) : FW(W)
    {
        if (FW.OnBeforeChange)
            FW.OnBeforeChange();
    }
    ~TChangeScope()
    {
        if (FW.OnAfterChange)
            FW.OnAfterChange();
    }
    TChangeScope(const TChangeScope &) = delete;
    TChangeScope &operator=(const TChangeScope &) = delete;

private:
    TZpEditWindow &FW;
};

// Records the selected range before it is replaced. With "abcdef" and 2..4 selected, the step
// holds start 2, text "cd" and the old length 6. The length of the replacement is unknown at this
// point, so FUndoPending stays set until NoteUndoReplacement measures it.
void TZpEditWindow::SaveUndo()
{
    const QString &T = FData->Text();
    const std::int64_t Len = T.size();
    // A selection extended to the left has its start after its end, hence min and max; the clamp
    // keeps both inside the text.
    std::int64_t S = std::clamp<std::int64_t>(std::min(FData->SelStart(), FData->SelEnd()), 0, Len);
    std::int64_t E = std::clamp<std::int64_t>(std::max(FData->SelStart(), FData->SelEnd()), 0, Len);
    // The replacement widens a range that splits a surrogate pair; so does the step.
    auto Splits = [&T, Len](std::int64_t I) { return I > 0 && I < Len && T[I - 1].isHighSurrogate() && T[I].isLowSurrogate(); };
    if (Splits(S))
        --S;
    if (Splits(E))
        ++E;
    FUndoValid = true;
    FUndoWhole = false;
    FUndoStart = S;
    FUndoLength = E - S;
    FUndoText = T.mid(qsizetype(S), qsizetype(E - S));
    FUndoLengthBefore = Len;
    FUndoPending = true;
    // Stored unsorted, so that undo also restores the direction of the selection.
    FUndoSelStart = FData->SelStart();
    FUndoSelEnd = FData->SelEnd();
}

// Derives the replacement's length from the whole text's length, whatever the engine really
// inserted. If "cd" in the 6 characters of "abcdef" became "XYZ", the text now has 7, and 7 - (6 -
// 2) gives 3. A refused replacement gives back the old length. Changed usually gets here first;
// the later call by the replacing method then finds FUndoPending cleared and does nothing.
void TZpEditWindow::NoteUndoReplacement()
{
    if (!FUndoPending)
        return;
    FUndoPending = false;
    if (FUndoValid && !FUndoWhole)
        FUndoLength = FData->TextLength() - (FUndoLengthBefore - FUndoText.size());
}

// Rebuilds the text that undo would restore: for "abXYZef" with start 2, length 3 and old text
// "cd", that is "ab" + "cd" + "ef". It must run before the unrecorded change, while the stored
// range still matches the current text; afterwards the offsets could point at other characters.
void TZpEditWindow::KeepUndoAsWholeText()
{
    NoteUndoReplacement();
    if (!FUndoValid || FUndoWhole)
        return;
    const QString &T = FData->Text();
    FUndoText = T.left(qsizetype(FUndoStart)) + FUndoText + T.mid(qsizetype(FUndoStart + FUndoLength));
    FUndoWhole = true;
}

bool TZpEditWindow::UserReplace(const QString &S)
{
    if (FReadOnly)
        return false;
    // Nothing to delete and nothing to insert counts as done. Leaving before SaveUndo keeps the
    // previous undo step, for instance when Backspace is pressed at the start of the text.
    if (S.isEmpty() && FData->SelLength() == 0)
        return true;
    SaveUndo();
    // Set before the replacement, so that a handler of the change notice already sees the box as
    // modified.
    FModified = true;
    const TChangeScope Scope(*this);
    FData->ReplaceSel(true, true, S, true, true, false, 0, 0);
    NoteUndoReplacement();
    return true;
}

void TZpEditWindow::SetAlignment(TAlignment Value)
{
    FData->SetAlignment(Value);
}

void TZpEditWindow::SetEditCharCase(TEditCharCase Value)
{
    // The engine converts the whole text.
    KeepUndoAsWholeText();
    const TChangeScope Scope(*this);
    FData->SetEditCharCase(Value);
}

void TZpEditWindow::SetWordWrap(bool Value)
{
    // A single-line box refuses wrapping, whatever the caller asks for.
    FData->SetWordWrap(FMultiLine && Value);
}

std::int64_t TZpEditWindow::OffsetX() const
{
    return FData->OffsetX();
}

std::int64_t TZpEditWindow::OffsetY() const
{
    return FData->OffsetY();
}

int TZpEditWindow::LineOfIndex(std::int64_t Index) const
{
    int N = 0;
    for (TZpTextLine *L = FData->FirstLine(); L; L = L->NextLine(), ++N)
        if (!L->NextLine() || Index < L->IndexAfterEnding())
            return N;
    return 0;
}

bool TZpEditWindow::Handle(TMessage &Message)
{
    TZpTextData &D = *FData;
    switch (Message.Msg) {
    case WM_SETTEXT: {
        const auto *S = reinterpret_cast<const QString *>(Message.LParam);
        // A text set by the program is a fresh start: the undo step goes, the caret returns to 0
        // and the modified flag is cleared. The flag is cleared last, after the change has been
        // made.
        FUndoValid = false;
        FUndoText.clear();
        const TChangeScope Scope(*this);
        D.BeginUpdate();
        D.ReplaceSel(true, false, S ? *S : QString(), true, false, true, 0, -1);
        D.SetSelStart(0);
        D.EndUpdate();
        FModified = false;
        Message.Result = 1;
        return true;
    }
    case WM_GETTEXT:
        if (auto *S = reinterpret_cast<QString *>(Message.LParam))
            *S = D.Text();
        Message.Result = LRESULT(D.TextLength());
        return true;
    case WM_GETTEXTLENGTH: Message.Result = LRESULT(D.TextLength()); return true;
    case EM_GETSEL: {
        // Callers get the bounds in ascending order, whichever way the selection was made. The
        // result packs them into 16 bits each, so offsets above 65535 come through whole just by
        // the two pointers.
        const auto S = std::int32_t(D.SelStart()), E = std::int32_t(D.SelEnd());
        if (auto *P = reinterpret_cast<std::int32_t *>(Message.WParam))
            *P = std::min(S, E);
        if (auto *P = reinterpret_cast<std::int32_t *>(Message.LParam))
            *P = std::max(S, E);
        Message.Result = MAKELPARAM(std::min(S, E), std::max(S, E));
        return true;
    }
    case EM_SETSEL: {
        const std::int64_t Len = D.TextLength();
        // A negative or too large offset becomes the end of the text. In a text of 5 characters, 0
        // and -1 select 0..5, and 9 and 9 put the caret at 5.
        auto Fix = [Len](std::int64_t V) { return V < 0 || V > Len ? Len : V; };
        D.BeginUpdate();
        D.SetSelStart(Fix(std::int64_t(std::intptr_t(Message.WParam))));
        D.SetSelEnd(Fix(std::int64_t(Message.LParam)));
        D.EndUpdate();
        return true;
    }
    case EM_REPLACESEL: {
        const auto *S = reinterpret_cast<const QString *>(Message.LParam);
        // With WParam set, this replacement becomes the undo step. Without it, the earlier step
        // stays, converted so that it restores its whole text in spite of this change. FReadOnly
        // is not consulted here, unlike in UserReplace, so the program can still write into a
        // read-only box.
        if (Message.WParam)
            SaveUndo();
        else
            KeepUndoAsWholeText();
        FModified = true;
        const TChangeScope Scope(*this);
        D.ReplaceSel(true, false, S ? *S : QString(), true, true, false, 0, 0);
        NoteUndoReplacement();
        return true;
    }
    case EM_GETMODIFY: Message.Result = FModified; return true;
    case EM_SETMODIFY: FModified = Message.WParam != 0; return true;
    case EM_CANUNDO: Message.Result = FUndoValid; return true;
    case EM_EMPTYUNDOBUFFER: FUndoValid = false; return true;
    case EM_UNDO:
    case WM_UNDO: {
        // A read-only box answers 0 and keeps the step, which can be used once the box is writable
        // again.
        Message.Result = FUndoValid && !FReadOnly;
        if (!Message.Result)
            return true;
        // The one step swaps: undoing twice brings the change back.
        NoteUndoReplacement();
        // The saved selection is taken out before the current one overwrites it; the current one
        // then serves the next undo.
        const std::int64_t S = FUndoSelStart, E = FUndoSelEnd;
        FUndoSelStart = D.SelStart();
        FUndoSelEnd = D.SelEnd();
        const TChangeScope Scope(*this);
        D.BeginUpdate();
        if (FUndoWhole) {
            const QString Text = FUndoText;
            FUndoText = D.Text();
            D.ReplaceSel(true, false, Text, true, false, true, 0, -1);
        } else {
            // The old text is copied out because FUndoText is about to receive what it replaces.
            // With "abXYZef", start 2, length 3 and "cd" saved, range 2..5 becomes "cd", while the
            // step now holds "XYZ" and length 2, ready to swap back.
            const QString Old = FUndoText;
            const std::int64_t Start = FUndoStart, Length = FUndoLength;
            FUndoText = D.Text().mid(qsizetype(Start), qsizetype(Length));
            FUndoLength = Old.size();
            D.ReplaceSel(true, false, Old, true, false, true, Start, Start + Length);
        }
        D.SetSelStart(S);
        D.SetSelEnd(E);
        D.EndUpdate();
        FModified = true;
        return true;
    }
    case EM_GETLINECOUNT: Message.Result = std::max(1, D.GetTextLinesCount()); return true;
    case EM_LINEINDEX: {
        int Line = int(std::intptr_t(Message.WParam));
        if (Line < 0)
            Line = LineOfIndex(D.SelEnd());
        TZpTextLine *L = Line < D.GetTextLinesCount() ? D.GetTextLine(Line) : nullptr;
        // An empty box still has its first line, at 0 (a memo's first Add goes there).
        Message.Result = L ? LRESULT(L->IndexOfFirstChar()) : (Line == 0 && D.GetTextLinesCount() == 0 ? 0 : -1);
        return true;
    }
    case EM_LINEFROMCHAR: {
        const auto I = std::int64_t(std::intptr_t(Message.WParam));
        Message.Result = LineOfIndex(I < 0 ? D.SelEnd() : I);
        return true;
    }
    case EM_LINELENGTH: {
        const auto I = std::int64_t(std::intptr_t(Message.WParam));
        TZpTextLine *L = D.GetTextLine(LineOfIndex(I < 0 ? D.SelEnd() : I));
        Message.Result = L ? LRESULT(L->LengthWithoutEnding()) : 0;
        return true;
    }
    case EM_GETLINE: {
        const int Line = int(Message.WParam);
        TZpTextLine *L = Line >= 0 && Line < D.GetTextLinesCount() ? D.GetTextLine(Line) : nullptr;
        // The line goes out without its ending; a line number out of range gives an empty string
        // and length 0.
        const QString S = L ? D.Text().mid(L->IndexOfFirstChar(), L->LengthWithoutEnding()) : QString();
        if (auto *Out = reinterpret_cast<QString *>(Message.LParam))
            *Out = S;
        Message.Result = LRESULT(S.size());
        return true;
    }
    case EM_LIMITTEXT: {
        // A smaller limit cuts the text.
        KeepUndoAsWholeText();
        const TChangeScope Scope(*this);
        D.SetMaxLength(int(Message.WParam));
        return true;
    }
    case EM_SETREADONLY: FReadOnly = Message.WParam != 0; Message.Result = 1; return true;
    case EM_SETPASSWORDCHAR: D.SetPasswordChar(QChar(char16_t(Message.WParam))); return true;
    case EM_SETMARGINS:
    case EM_SETRECT:
        // The engine asks the host for its edit rectangle, which already holds the margins.
        D.RecalcRects(false);
        FHost->Invalidate();
        return true;
    case EM_SCROLLCARET: D.UpdateCaret(false, true); return true;
    case WM_COPY: D.CopyToClipboard(); return true;
    case WM_CUT:
        // Tested before copying, so that a cut without a selection does not replace what the
        // clipboard holds.
        if (!FReadOnly && D.SelLength() != 0) {
            D.CopyToClipboard();
            UserReplace(QString());
        }
        return true;
    case WM_CLEAR: UserReplace(QString()); return true;
    case WM_PASTE:
        if (!FReadOnly) {
            SaveUndo();
            const TChangeScope Scope(*this);
            D.PasteFromClipboard(true);
            NoteUndoReplacement();
            // A paste may bring nothing or be refused, so the flag is set just when the range
            // differs from what it held. The lengths are compared first, which often spares
            // comparing the characters.
            if (FUndoLength != FUndoText.size() ||
                QStringView(D.Text()).mid(qsizetype(FUndoStart), qsizetype(FUndoLength)) != FUndoText)
                FModified = true;
        }
        return true;
    case WM_KEYDOWN:
        if (KeyDown(WORD(Message.WParam), KeyDataToShiftState(Message.LParam)))
            Message.Result = 0;
        return true;
    case WM_CHAR: Char(QChar(char16_t(Message.WParam))); return true;
    default: return false;
    }
}

// Moving keys shift the end of the selection. The start follows it unless Shift is down, which is
// how Shift extends a selection. In a single-line box Up and Down act as Left and Right, and Home
// and End go to the ends of the text.
bool TZpEditWindow::KeyDown(WORD Key, TShiftState Shift)
{
    TZpTextData &D = *FData;
    const bool Ctrl = Shift.Contains(ssCtrl);
    bool Moved = true;
    D.BeginUpdate();
    switch (Key) {
    case VK_LEFT: D.MoveSelectionEndToLeftByChar(); break;
    case VK_RIGHT: D.MoveSelectionEndToRightByChar(); break;
    case VK_UP: FMultiLine ? D.MoveSelectionEndUpByPosition() : D.MoveSelectionEndToLeftByChar(); break;
    case VK_DOWN: FMultiLine ? D.MoveSelectionEndDownByPosition() : D.MoveSelectionEndToRightByChar(); break;
    case VK_HOME: Ctrl || !FMultiLine ? D.SetSelectionEndToBeginOfText() : D.SetSelectionEndToBeginOfVisualLine(); break;
    case VK_END: Ctrl || !FMultiLine ? D.SetSelectionEndToEndOfText() : D.SetSelectionEndToEndOfVisualLine(); break;
    default: Moved = false; break;
    }
    if (Moved && !Shift.Contains(ssShift))
        D.SetSelectionStartSameAsSelectionEnd();
    D.EndUpdate();
    if (Moved)
        return true;
    if (Key == VK_DELETE) {
        if (Shift.Contains(ssShift)) {
            TMessage M{WM_CUT, 0, 0, 0};
            return Handle(M);
        }
        if (FReadOnly)
            return true;
        // Without a selection, the next character is selected first and then deleted like any
        // selection. The update block spans both steps, so they form one update. At the end of the
        // text nothing gets selected and UserReplace leaves the undo step alone.
        D.BeginUpdate();
        if (D.SelLength() == 0)
            D.MoveSelectionEndToRightByChar();
        UserReplace(QString());
        D.EndUpdate();
        return true;
    }
    if (Key == VK_INSERT && (Ctrl || Shift.Contains(ssShift))) {
        TMessage M{UINT(Ctrl ? WM_COPY : WM_PASTE), 0, 0, 0};
        return Handle(M);
    }
    return false;
}

// Control characters come first: 3, 22, 24 and 26 are Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z, and go
// through Handle so that they obey the same rules as the messages. Enter and Tab insert text in a
// multi-line box and are swallowed in a single-line one.
void TZpEditWindow::Char(QChar C)
{
    TZpTextData &D = *FData;
    TMessage M{0, 0, 0, 0};
    switch (C.unicode()) {
    case 3: M.Msg = WM_COPY; Handle(M); return;
    case 22: M.Msg = WM_PASTE; Handle(M); return;
    case 24: M.Msg = WM_CUT; Handle(M); return;
    case 26: M.Msg = WM_UNDO; Handle(M); return;
    case 8:
        // Checked before the selection is extended, or a read-only box would end up with a
        // character selected.
        if (FReadOnly)
            return;
        D.BeginUpdate();
        if (D.SelLength() == 0)
            D.MoveSelectionEndToLeftByChar();
        UserReplace(QString());
        D.EndUpdate();
        return;
    case 13:
        if (FMultiLine)
            UserReplace(QStringLiteral("\r\n"));
        return;
    case 9:
        if (FMultiLine)
            UserReplace(QString(C));
        return;
    default: break;
    }
    // A character outside the basic plane arrives as two units. The high one waits in FPendingHigh
    // and both are inserted together, as one undo step. A low unit without a waiting high one is
    // ignored, and an ordinary character discards a waiting one.
    if (C.isHighSurrogate()) {
        FPendingHigh = C;
        return;
    }
    if (C.isLowSurrogate()) {
        if (!FPendingHigh.isNull())
            UserReplace(QString(FPendingHigh) + C);
        FPendingHigh = QChar();
        return;
    }
    FPendingHigh = QChar();
    if (C.unicode() >= 32)
        UserReplace(QString(C));
}

void TZpEditWindow::MouseDown(TShiftState Shift, int X, int Y)
{
    FData->BeginUpdate();
    FData->SetSelectionEndByPosition(X, Y);
    // Shift keeps the old start, so a Shift click extends the selection to the clicked place.
    if (!Shift.Contains(ssShift))
        FData->SetSelectionStartSameAsSelectionEnd();
    FData->EndUpdate();
}

void TZpEditWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    if (Shift.Contains(ssLeft))
        FData->SetSelectionEndByPosition(X, Y);
}

bool TZpEditWindow::MouseWheel(TShiftState Shift, int WheelDelta)
{
    // A single-line box reports the wheel as not handled, without asking the engine.
    return FMultiLine && FData->DoMouseWheel(Shift, WheelDelta);
}

void TZpEditWindow::FocusChanged(bool Focused)
{
    FData->UpdateCaret(!Focused, false);
}

void TZpEditWindow::Paint(TBitmap32 *Buffer, const TRect &EditRect, TColor TextColor, bool Enabled)
{
    FData->Paint(Buffer, EditRect, clHighlight, Enabled ? TextColor : clGrayText, clHighlightText);
}
