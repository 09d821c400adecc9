// The text data: construction, updates, the selection and caret moves, replacing text with its
// limits, the logical lines kept in step with the text, the property setters and the clipboard.
// Layout, painting, positions, scrolling and the caret are in ZpTextDataLayout.cpp.
#include "package/richtext/ZpTextData.h"

#include "package/foundation/ZpClipboard.h"
#include "package/richtext/ZpFont.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Caret.h"

namespace {

// Must list the same characters as FindNextNewLine. A separator missed here would stay in
// single-line text and start a second logical line there.
bool IsLineSeparator(char16_t C)
{
    return C == 10 || C == 11 || C == 12 || C == 13 || C == 0x85 || C == 0x2028 || C == 0x2029;
}

// Every separator (a CR LF pair as one) becomes one space.
QString SeparatorsToSpaces(const QString &S)
{
    QString R;
    R.reserve(S.size());
    for (qsizetype I = 0; I < S.size(); ++I) {
        const char16_t C = S[I].unicode();
        if (!IsLineSeparator(C)) {
            R.append(S[I]);
            continue;
        }
        // The LF of a pair is skipped, so "a", CR, LF, "b" becomes "a b", while LF followed by CR
        // gives two spaces.
        if (C == 13 && I + 1 < S.size() && S[I + 1].unicode() == 10)
            ++I;
        R.append(u' ');
    }
    return R;
}

// Whether cutting S at Index would split a surrogate pair.
bool SplitsPair(const QString &S, qsizetype Index)
{
    // Index 0 and the full length never count as a split, so callers may pass either end of the
    // text unchecked.
    return Index > 0 && Index < S.size() && S[Index - 1].isHighSurrogate() && S[Index].isLowSurrogate();
}

// S shortened from its end, a code point at a time, until its UTF-8 form fits in MaxBytes.
void CutToUtf8Bytes(QString &S, std::int64_t MaxBytes)
{
    // The count is lowered by the bytes of each removed tail instead of measuring the whole string
    // again. With "aé€" (1 + 2 + 3 bytes) and a limit of 4, dropping "€" leaves 3 bytes and the
    // loop stops: the result may be shorter than the limit.
    std::int64_t Bytes = LengthInUTF8(S);
    while (!S.isEmpty() && Bytes > MaxBytes) {
        qsizetype N = 1;
        // Both halves of a surrogate pair go together, so no lone half is left at the end or
        // measured by itself.
        if (SplitsPair(S, S.size() - 1))
            N = 2;
        Bytes -= LengthInUTF8(S.right(N));
        S.chop(N);
    }
}

// Runs an update around a scope, ending it on every way out.
class TUpdateScope
{
public:
    explicit TUpdateScope(TZpTextData &D) : FD(D) { FD.BeginUpdate(); }
    ~TUpdateScope() { FD.EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate and upset the nesting
    // count.
    TUpdateScope(const TUpdateScope &) = delete;
    TUpdateScope &operator=(const TUpdateScope &) = delete;

private:
    TZpTextData &FD;
};

} // namespace

TZpTextData::TZpTextData(TZpWinControl *aParent, bool aMultiLine, bool aCaretEnabled, bool aOffsetEnabled,
    TCoreFontType aFontType, TCoreFontPurpose aFontPurpose, TEventProcSimple aEventProcOnChange,
    TFunctionReturingRect aGetEditRect, TOnModifyPastedText aEventProcOnModifyPastedText,
    TZpTextScrollBarFactory aScrollBarFactory)
    : FParent(aParent), FMultiLine(aMultiLine), FCaretEnabled(aCaretEnabled), FFontType(aFontType),
      FFontPurpose(aFontPurpose), FEventProcOnChange(std::move(aEventProcOnChange)),
      FGetEditRect(std::move(aGetEditRect)), FEventProcOnModifyPastedText(std::move(aEventProcOnModifyPastedText))
{
    if (aOffsetEnabled) {
        // The package's factory is registered when the core starts.
        if (!aScrollBarFactory)
            GetZpCore();
        const TZpTextScrollBarFactory &Factory = aScrollBarFactory ? aScrollBarFactory : ZpTextScrollBarFactory();
        if (Factory) {
            FVScrollBar = MakeScrollBar(Factory, tsbVertical);
            FHScrollBar = MakeScrollBar(Factory, tsbHorizontal);
        }
    }
    UpdateCaret(false, true);
}

TZpTextData::~TZpTextData()
{
    // A thread has one caret, so it is destroyed only while it still belongs to this text;
    // otherwise another control would lose its own.
    if (FCaretExists && OwnsCaret())
        DestroyCaret();
    // The chain is unlinked one line at a time. Letting the head's unique_ptr delete it would
    // recurse once per line and could exhaust the stack on a long text.
    while (FFirstLine)
        FFirstLine = std::move(FFirstLine->FNextLine);
    // The bars' change handlers hold a raw pointer to this object, so the bars go while the other
    // members still exist.
    FVScrollBar.reset();
    FHScrollBar.reset();
}

std::unique_ptr<IZpTextScrollBar> TZpTextData::MakeScrollBar(const TZpTextScrollBarFactory &Factory,
    TZpTextScrollBarKind Kind)
{
    std::unique_ptr<IZpTextScrollBar> Bar = Factory(FParent, Kind);
    // A factory may return no bar; the null is passed on, so users of either bar have to test for
    // it.
    if (Bar) {
        Bar->SetVisible(false);
        Bar->SetOnChange([this](TObject *Sender) { EventProcScrollChanged(Sender); });
    }
    return Bar;
}

bool TZpTextData::HostDestroying() const
{
    // Also false without a parent, so a caller still has to test FParent before using it.
    return FParent && FParent->ComponentState().Contains(csDestroying);
}

// ---- updates ----

void TZpTextData::BeginUpdate()
{
    // Only the outermost level clears the flags and records the selection, so the comparison in
    // EndUpdate spans all nested changes.
    if (FUpdateCount++ == 0) {
        FUpdateWasTextChange = false;
        FUpdateWasTextAddAfterEnd = false;
        FUpdateOldSelectionStart = FSelectionStart;
        FUpdateOldSelectionEnd = FSelectionEnd;
    }
}

void TZpTextData::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored and leaves the count at zero; an inner end
    // only lowers the count.
    if (FUpdateCount <= 0 || --FUpdateCount > 0)
        return;
    // Copied because the count is already zero here: an update begun during the steps below would
    // clear the flag.
    const bool TextChanged = FUpdateWasTextChange;
    if (TextChanged)
        RecalcRects(FUpdateWasTextAddAfterEnd);
    // The caret stands at the selection end, so a change of the start alone does not move it. This
    // follows RecalcRects so that the caret is placed in the new layout.
    if (TextChanged || FSelectionEnd != FUpdateOldSelectionEnd)
        UpdateCaret(false, true);
    // An empty selection has no highlight to repaint. Moving from 3..3 to 5..5 leaves the host
    // alone, while 3..5 to 5..5 invalidates it to remove the old highlight.
    const bool SelBefore = FUpdateOldSelectionStart != FUpdateOldSelectionEnd;
    const bool SelAfter = FSelectionStart != FSelectionEnd;
    const bool Moved = FSelectionStart != FUpdateOldSelectionStart || FSelectionEnd != FUpdateOldSelectionEnd;
    if ((TextChanged || ((SelBefore || SelAfter) && Moved)) && FParent && !HostDestroying())
        FParent->Invalidate();
}

// ---- selection ----

void TZpTextData::SetSelStart(std::int64_t Value)
{
    const TUpdateScope U(*this);
    // -1 collapses the selection onto its current end; other negative values are clamped to 0.
    if (Value == -1)
        Value = FSelectionEnd;
    Value = std::clamp<std::int64_t>(Value, 0, TextLength());
    FSelectionStart = Value;
    FSelectionEnd = Value;
}

void TZpTextData::SetSelLength(std::int64_t Value)
{
    const TUpdateScope U(*this);
    // A negative length is accepted and puts the end before the start: start 5 with length -2
    // gives 5..3.
    FSelectionEnd = std::clamp<std::int64_t>(FSelectionStart + Value, 0, TextLength());
}

void TZpTextData::SetSelEnd(std::int64_t Value)
{
    // An end before the start collapses the selection instead of reversing it: 4 applied to 6..9
    // gives 4..4. SetSelectionEnd, used by the caret moves, does allow a reversed selection.
    if (Value < FSelectionStart) {
        SetSelStart(Value);
        return;
    }
    const TUpdateScope U(*this);
    FSelectionEnd = std::min(Value, TextLength());
}

QString TZpTextData::GetSelText() const
{
    if (SelLength() <= 0)
        return QString();
    return FText.mid(qsizetype(FSelectionStart), qsizetype(SelLength()));
}

void TZpTextData::SetSelText(bool CallEvents, const QString &NewValue)
{
    ReplaceSel(CallEvents, false, NewValue, true, true, false, 0, 0);
}

void TZpTextData::SelectAll()
{
    const TUpdateScope U(*this);
    FSelectionStart = 0;
    FSelectionEnd = TextLength();
}

void TZpTextData::SetSelectionStartSameAsSelectionEnd()
{
    const TUpdateScope U(*this);
    // The caret moves change the end only and so extend the selection; calling this afterwards
    // turns such a move into a plain one.
    FSelectionStart = FSelectionEnd;
}

void TZpTextData::ClearSelection(bool CallEvents)
{
    ReplaceSel(CallEvents, false, QString(), true, false, false, 0, 0);
}

bool TZpTextData::SetSelectionEnd(std::int64_t Value)
{
    // The caret moves all end here. The start stays put, so the end may lie before it, and the
    // result is false when clamping leaves the end where it was.
    const TUpdateScope U(*this);
    const std::int64_t Old = FSelectionEnd;
    FSelectionEnd = std::clamp<std::int64_t>(Value, 0, TextLength());
    return FSelectionEnd != Old;
}

std::int64_t TZpTextData::PrevCodePoint(std::int64_t aIndex) const
{
    if (aIndex <= 0)
        return 0;
    // With "a" followed by a surrogate pair, index 3 steps back to 1, because index 2 would fall
    // inside the pair.
    return SplitsPair(FText, qsizetype(aIndex - 1)) ? aIndex - 2 : aIndex - 1;
}

std::int64_t TZpTextData::NextCodePoint(std::int64_t aIndex) const
{
    if (aIndex >= TextLength())
        return TextLength();
    return SplitsPair(FText, qsizetype(aIndex + 1)) ? aIndex + 2 : aIndex + 1;
}

bool TZpTextData::SetSelectionEndToBeginOfText()
{
    return SetSelectionEnd(0);
}

bool TZpTextData::SetSelectionEndToEndOfText()
{
    return SetSelectionEnd(TextLength());
}

bool TZpTextData::SetSelectionEndToBeginOfVisualLine()
{
    return SetSelectionEnd(GetIndexOfBeginOfVisualLine(FSelectionEnd));
}

bool TZpTextData::SetSelectionEndToEndOfVisualLine()
{
    return SetSelectionEnd(GetIndexOfEndOfVisualLine(FSelectionEnd));
}

bool TZpTextData::MoveSelectionEndToLeftByChar()
{
    TZpTextLine *Prev = nullptr;
    TZpTextLine *Line = GetPrevLineAndLineFromCharIndex(FSelectionEnd, Prev);
    if (!Line)
        return false;
    const std::int64_t ContentEnd = Line->IndexOfFirstChar() + Line->LengthWithoutEnding();
    // Reached when the caret lies inside a line ending, between CR and LF: it goes back to the end
    // of the line's content.
    if (FSelectionEnd > ContentEnd)
        return SetSelectionEnd(ContentEnd);
    if (FSelectionEnd > Line->IndexOfFirstChar())
        return SetSelectionEnd(PrevCodePoint(FSelectionEnd));
    // A whole line ending is crossed in one step. In "ab", CR, LF, "cd" the caret goes from 4 to
    // 2, and MoveSelectionEndToRightByChar takes it from 2 to 4.
    if (Prev)
        return SetSelectionEnd(Prev->IndexOfFirstChar() + Prev->LengthWithoutEnding());
    return false;
}

bool TZpTextData::MoveSelectionEndToRightByChar()
{
    TZpTextLine *Prev = nullptr;
    TZpTextLine *Line = GetPrevLineAndLineFromCharIndex(FSelectionEnd, Prev);
    if (!Line)
        return false;
    // From the content end, or from inside the ending, the step goes to the next line's first
    // character, so the caret does not stop between CR and LF.
    if (FSelectionEnd < Line->IndexOfFirstChar() + Line->LengthWithoutEnding())
        return SetSelectionEnd(NextCodePoint(FSelectionEnd));
    if (Line->NextLine())
        return SetSelectionEnd(Line->NextLine()->IndexOfFirstChar());
    return false;
}

bool TZpTextData::MoveSelectionEndUpByPosition()
{
    const std::int64_t W = GetAwailableWidth();
    // The X comes from the caret's present position on every call. No column is remembered, so
    // passing through a short row changes the column for the rows after it.
    const TPoint P = GetPositionOfSelectionEnd(W);
    std::int64_t Prev = -1, Cur = -1, Next = -1;
    GetIndexOfPosition(W, P.X, P.Y, Prev, Cur, Next);
    return Prev >= 0 && SetSelectionEnd(Prev);
}

bool TZpTextData::MoveSelectionEndDownByPosition()
{
    const std::int64_t W = GetAwailableWidth();
    const TPoint P = GetPositionOfSelectionEnd(W);
    std::int64_t Prev = -1, Cur = -1, Next = -1;
    GetIndexOfPosition(W, P.X, P.Y, Prev, Cur, Next);
    return Next >= 0 && SetSelectionEnd(Next);
}

bool TZpTextData::SetSelectionEndByPosition(std::int64_t SearchedX, std::int64_t SearchedY)
{
    std::int64_t Prev = -1, Cur = -1, Next = -1;
    GetIndexOfPosition(GetAwailableWidth(), SearchedX, SearchedY, Prev, Cur, Next);
    // When no character is found for the point, the caret stays and the result is false.
    return Cur >= 0 && SetSelectionEnd(Cur);
}

// ---- editing ----

void TZpTextData::ReplaceSel(bool CallEvents, bool, const QString &StrReplace, bool, bool HonorLimit,
    bool UseExplicitSelection, std::int64_t ExplicitSelectionStart, std::int64_t ExplicitSelectionEnd)
{
    // The scope ends after the whole body, so layout, caret and repaint follow once the text,
    // lines and selection all agree.
    const TUpdateScope U(*this);
    // Insert is a separate string made before FText changes. SetEditCharCase passes FText itself
    // as StrReplace, which the removal below alters.
    QString Insert = FMultiLine ? StrReplace : SeparatorsToSpaces(StrReplace);
    const std::int64_t Len = TextLength();
    std::int64_t S = UseExplicitSelection ? ExplicitSelectionStart : FSelectionStart;
    std::int64_t E = UseExplicitSelection ? ExplicitSelectionEnd : FSelectionEnd;
    // Has to come before the clamping, which would turn -1 into 0.
    if (E == -1)
        E = Len;
    S = std::clamp<std::int64_t>(S, 0, Len);
    E = std::clamp<std::int64_t>(E, 0, Len);
    // Compared with the old length, before anything is removed.
    const bool AtEnd = S == Len && E == Len;
    // Nothing to delete and nothing to insert: the change callback is not called either.
    if (S == E && Insert.isEmpty())
        return;
    // A selection extended to the left has its end before its start.
    if (S > E)
        std::swap(S, E);
    // Half a surrogate pair is never deleted or left behind.
    if (SplitsPair(FText, qsizetype(S)))
        --S;
    if (SplitsPair(FText, qsizetype(E)))
        ++E;
    const std::int64_t Deleted = E - S;
    FText.remove(qsizetype(S), qsizetype(Deleted));

    // Checked after the removal, so the room freed by the replaced text counts. A limit of 0 or
    // less means none.
    if (HonorLimit && FMaxLength > 0) {
        if (!FTestLengthUTF8) {
            if (TextLength() + Insert.size() > FMaxLength) {
                // With limit 5, four characters left and "xyz" to insert, Keep is 1 and only "x"
                // goes in. The lower bound of 0 covers text already longer than the limit.
                qsizetype Keep = qsizetype(std::max<std::int64_t>(FMaxLength - TextLength(), 0));
                if (SplitsPair(Insert, Keep))
                    --Keep;
                Insert.truncate(Keep);
            }
        } else {
            const std::int64_t TextBytes = LengthInUTF8(FText);
            if (TextBytes + LengthInUTF8(Insert) > FMaxLength) {
                if (TextBytes >= FMaxLength)
                    Insert.clear();
                else
                    CutToUtf8Bytes(Insert, FMaxLength - TextBytes);
            }
        }
    }
    if (!Insert.isEmpty()) {
        if (FEditCharCase == ecUpperCase)
            Insert = Insert.toUpper();
        else if (FEditCharCase == ecLowerCase)
            Insert = Insert.toLower();
        FText.insert(qsizetype(S), Insert);
    }
    // Measured after the case change, which can alter the length ("ß" becomes "SS"); the line
    // indexes and the selection need the length really inserted.
    const std::int64_t InsLen = Insert.size();
    if (Deleted > 0 || InsLen > 0) {
        FUpdateWasTextChange = true;
        if (AtEnd && Deleted == 0)
            FUpdateWasTextAddAfterEnd = true;
        // Done before the lines are rebuilt, so VisibleText already has the new length when they
        // are parsed.
        UpdateTextToShow();
        MarkLinesToRebuild(S, S + InsLen, InsLen - Deleted);
    }

    const std::int64_t Delta = InsLen - Deleted;
    if (UseExplicitSelection) {
        // Replacing 2..5 by one character gives Delta -2: an end at 4 moves to 3, an end at 7
        // moves to 5, and an end at 2 stays.
        if (FSelectionEnd > S && FSelectionEnd < E)
            FSelectionEnd = S + InsLen;
        else if (FSelectionEnd >= E)
            FSelectionEnd += Delta;
        // A start inside the replaced range joins the end, leaving an empty selection. The end
        // must therefore be adjusted first.
        if (FSelectionStart > S && FSelectionStart < E)
            FSelectionStart = FSelectionEnd;
        else if (FSelectionStart >= E)
            FSelectionStart += Delta;
        FSelectionStart = std::clamp<std::int64_t>(FSelectionStart, 0, TextLength());
        FSelectionEnd = std::clamp<std::int64_t>(FSelectionEnd, 0, TextLength());
    } else {
        FSelectionStart = FSelectionEnd = S + InsLen;
    }
    // Runs inside the update: the text and selection are final, but the layout is not yet
    // recalculated. Edits made by the callback nest in this update.
    if (CallEvents && FEventProcOnChange)
        FEventProcOnChange();
}

TZpTextLineEndType TZpTextData::FindNextNewLine(std::int64_t aFrom, std::int64_t &aSepStart,
    std::int64_t &aSepLength) const
{
    const char16_t *P = reinterpret_cast<const char16_t *>(FText.constData());
    const std::int64_t Len = TextLength();
    for (std::int64_t I = std::max<std::int64_t>(aFrom, 0); I < Len; ++I) {
        const char16_t C = P[I];
        // A quick way past ordinary characters. Tab and other low control codes get through, match
        // no case below and let the scan go on; the outputs they set are overwritten later.
        if (C > 13 && C != 0x85 && C != 0x2028 && C != 0x2029)
            continue;
        aSepStart = I;
        aSepLength = 1;
        switch (C) {
        case 13:
            if (I + 1 < Len && P[I + 1] == 10) {
                aSepLength = 2;
                return letCRLF;
            }
            return letCR;
        case 10: return letLF;
        case 11: return letVT;
        case 12: return letFF;
        case 0x85: return letNEL;
        case 0x2028: return letLS;
        case 0x2029: return letPS;
        default: break;
        }
    }
    // The end of the text acts as an ending of length 0, so a text that finishes with a separator
    // has one more, empty line after it.
    aSepStart = Len;
    aSepLength = 0;
    return letEoT;
}

void TZpTextData::MarkLinesToRebuild(std::int64_t StartIdx, std::int64_t EndIdx, std::int64_t Delta)
{
    if (StartIdx == EndIdx && Delta == 0)
        return;
    if (!FFirstLine)
        FFirstLine = std::make_unique<TZpTextLine>(this);
    // The replaced text ended here before the edit.
    const std::int64_t OldEnd = EndIdx - Delta;
    TZpTextLine *Prev = nullptr, *Line = FFirstLine.get();
    // Stops at the line that holds StartIdx, or at the last line when the index is at the end of
    // the text.
    while (Line->NextLine() && Line->IndexAfterEnding() <= StartIdx) {
        Prev = Line;
        Line = Line->NextLine();
    }
    // The line before is parsed too: an edit at a line's start may join a CR to an LF.
    TZpTextLine *Cur = Prev ? Prev : Line;
    std::int64_t Pos = Cur->FIndexOfFirstChar;
    // Where an old line starts now; -1 when its start was inside the replaced text.
    const auto Shifted = [&](const TZpTextLine *L) -> std::int64_t {
        // Valid only for lines after Cur, which still carry their old indexes; the lines already
        // parsed carry new ones.
        if (L->FIndexOfFirstChar < StartIdx)
            return L->FIndexOfFirstChar;
        if (L->FIndexOfFirstChar >= OldEnd)
            return L->FIndexOfFirstChar + Delta;
        return -1;
    };
    for (;;) {
        std::int64_t SepStart = 0, SepLength = 0;
        const TZpTextLineEndType Type = FindNextNewLine(Pos, SepStart, SepLength);
        Cur->FIndexOfFirstChar = Pos;
        Cur->FLengthWithoutEnding = SepStart - Pos;
        Cur->FLengthOfEnding = SepLength;
        Cur->FEndingType = Type;
        Cur->InvalidateVisualData();
        Cur->UpdateBreaks();
        if (Type == letEoT) {
            // Lines left over after the end of the text are dropped one by one, without the
            // recursion a whole chain would cause.
            while (Cur->FNextLine)
                Cur->FNextLine = std::move(Cur->FNextLine->FNextLine);
            return;
        }
        Pos = SepStart + SepLength;
        // Old lines whose start this line swallowed go.
        while (Cur->FNextLine) {
            // A start inside the replaced text gives -1 and is dropped as well, being below any
            // Pos.
            const std::int64_t S = Shifted(Cur->FNextLine.get());
            if (S >= Pos)
                break;
            Cur->FNextLine = std::move(Cur->FNextLine->FNextLine);
        }
        TZpTextLine *Next = Cur->NextLine();
        if (Next && Shifted(Next) == Pos) {
            // Both conditions are needed: the old line must start after the replaced text and
            // parsing must be past the inserted text. From there on the characters are the same as
            // before, so the later endings are too.
            if (Next->FIndexOfFirstChar >= OldEnd && Pos >= EndIdx) {
                // The old boundaries line up again: the rest is only shifted.
                if (Delta != 0)
                    for (TZpTextLine *L = Next; L; L = L->NextLine())
                        L->FIndexOfFirstChar += Delta;
                return;
            }
            Cur = Next;
            continue;
        }
        // A separator that no old line start matches: a line is linked in after Cur, and the next
        // pass fills it.
        auto New = std::make_unique<TZpTextLine>(this);
        New->FNextLine = std::move(Cur->FNextLine);
        Cur->FNextLine = std::move(New);
        Cur = Cur->NextLine();
    }
}

void TZpTextData::UpdateTextToShow()
{
    if (FPasswordChar.isNull())
        FTextToShow.clear();
    else
        FTextToShow = QString(FText.size(), FPasswordChar);
}

// ---- length limits and other properties ----

void TZpTextData::CutTextTo(std::int64_t NewLength)
{
    NewLength = std::clamp<std::int64_t>(NewLength, 0, TextLength());
    if (SplitsPair(FText, qsizetype(NewLength)))
        --NewLength;
    // Uses the explicit range, so the selection is pulled in rather than collapsed at the cut:
    // cutting 10 characters to 5 turns 3..8 into 3..5. The change callback is not called.
    if (NewLength < TextLength())
        ReplaceSel(false, false, QString(), false, false, true, NewLength, TextLength());
}

void TZpTextData::SetTextLength(std::int64_t Value)
{
    // Only shortens; a negative or larger value changes nothing.
    if (Value >= 0 && Value < TextLength())
        CutTextTo(Value);
}

void TZpTextData::SetTextLengthUTF8(std::int64_t Value)
{
    if (Value < 0 || TextLengthUTF8() <= Value)
        return;
    // Each UTF-16 unit takes at least one byte in UTF-8, so no more than Value units can fit.
    // Cutting there first spares chopping a long tail piece by piece. For "€€€" and 4 bytes, the
    // later cut goes from 9 to 6 to 3 bytes and keeps one character.
    QString Kept = FText.left(qsizetype(std::min<std::int64_t>(Value, TextLength())));
    if (SplitsPair(FText, Kept.size()))
        Kept.chop(1);
    CutToUtf8Bytes(Kept, Value);
    CutTextTo(Kept.size());
}

void TZpTextData::SetMaxLength(int Value)
{
    if (Value == FMaxLength)
        return;
    FMaxLength = Value;
    if (Value > 0)
        SetTextLength(Value);
}

void TZpTextData::SetTestLengthUTF8(bool Value)
{
    if (Value == FTestLengthUTF8)
        return;
    FTestLengthUTF8 = Value;
    if (FMaxLength > 0)
        SetTextLengthUTF8(FMaxLength);
}

void TZpTextData::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    RecalcRects(false);
    if (FParent)
        FParent->Invalidate();
}

void TZpTextData::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    // Wrapping changes how lines break into rows, so their visual data is dropped before the
    // layout is computed.
    InvalidateVisualData();
    RecalcRects(false);
    if (FParent)
        FParent->Invalidate();
}

void TZpTextData::SetPasswordChar(QChar Value)
{
    // Multi-line text is not masked: any character given is replaced by the null one, which means
    // no mask.
    if (FMultiLine)
        Value = QChar();
    if (Value == FPasswordChar)
        return;
    FPasswordChar = Value;
    UpdateTextToShow();
    InvalidateVisualData();
    if (FParent && FParent->HandleAllocated()) {
        RecalcRects(false);
        FParent->Invalidate();
    }
}

void TZpTextData::SetEditCharCase(TEditCharCase Value)
{
    if (Value == FEditCharCase)
        return;
    // Set before the text is replaced by itself, because ReplaceSel applies the case to what it
    // inserts. Going back to ecNormal does not restore the earlier letters.
    FEditCharCase = Value;
    ReplaceSel(false, false, FText, false, false, true, 0, -1);
}

void TZpTextData::SetBorrowedFont(TZpFont *Value)
{
    // The font is not owned, so the caller must keep it alive until another font or nullptr is
    // set.
    FFontGiven = Value != nullptr;
    FBorrowedFont = Value;
    InvalidateVisualData();
    RecalcRects(false);
}

// ---- clipboard ----

void TZpTextData::CopyToClipboard()
{
    if (FSelectionStart == FSelectionEnd || !FPasswordChar.isNull())
        return;
    // The selection may be reversed after a move to the left, so its bounds are put in order
    // first.
    const std::int64_t Lo = std::min(FSelectionStart, FSelectionEnd), Hi = std::max(FSelectionStart, FSelectionEnd);
    ZpClipboardSetTEXT(FText.mid(qsizetype(Lo), qsizetype(Hi - Lo)));
}

void TZpTextData::CutToClipboard(bool CallEvents)
{
    // The test is repeated from CopyToClipboard because that one returns without a result: with a
    // password character, nothing would be copied but the selection would still be deleted.
    if (FSelectionStart == FSelectionEnd || !FPasswordChar.isNull())
        return;
    CopyToClipboard();
    ClearSelection(CallEvents);
}

void TZpTextData::PasteFromClipboard(bool CallEvents)
{
    const QString Pasted = ZpClipboardGetTEXT();
    // Starts as the pasted text, so a handler that changes nothing, or no handler at all, leaves
    // it as it was. ReplaceSel then applies the single-line rule, the limit and the letter case.
    QString Text = Pasted;
    if (FEventProcOnModifyPastedText)
        FEventProcOnModifyPastedText(this, Pasted, Text);
    ReplaceSel(CallEvents, true, Text, true, true, false, 0, 0);
}
