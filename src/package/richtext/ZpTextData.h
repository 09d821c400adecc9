#pragma once
// The package's own edit-box model, which a hosting windowed control drives: the text, its
// logical and visual lines, word wrap, the selection and the caret, two scroll bars, replacing
// the selection with length limits (characters or UTF-8 bytes) and letter case, the clipboard,
// painting into a 32-bit bitmap and the conversions between character indexes and pixels. The
// host supplies the edit rectangle, forwards keys, mouse and painting, and hears of changes
// through callbacks. Indexes are 0-based UTF-16 positions; the caret is the selection end. Caret
// moves and cuts never split a surrogate pair.
#include "package/richtext/ZpTextLine.h"
#include "package/richtext/ZpTextScrollBar.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpUDef.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QString>

#include <cstdint>
#include <memory>

class TZpFont;
class TZpWinControl;

class TZpTextData : public TObject
{
    ZP_CLASSNAME(TZpTextData)
public:
    // aOffsetEnabled: the text scrolls and has two scroll bars (made by aScrollBarFactory, else
    // by the package-wide factory; none without either).
    TZpTextData(TZpWinControl *aParent, bool aMultiLine, bool aCaretEnabled, bool aOffsetEnabled,
        TCoreFontType aFontType, TCoreFontPurpose aFontPurpose, TEventProcSimple aEventProcOnChange,
        TFunctionReturingRect aGetEditRect, TOnModifyPastedText aEventProcOnModifyPastedText,
        TZpTextScrollBarFactory aScrollBarFactory = nullptr);
    ~TZpTextData() override;

    // Updates nest; the outermost end lays out, moves the caret and repaints what changed.
    void BeginUpdate();
    void EndUpdate();

    // Selection.
    void SetSelStart(std::int64_t Value);
    void SetSelLength(std::int64_t Value);
    void SetSelEnd(std::int64_t Value);
    QString GetSelText() const;
    void SetSelText(bool CallEvents, const QString &NewValue);
    void SelectAll();
    void SetSelectionStartSameAsSelectionEnd();
    void ClearSelection(bool CallEvents);

    // Caret moves (the selection end only); true when it moved.
    bool SetSelectionEndToBeginOfText();
    bool SetSelectionEndToEndOfText();
    bool SetSelectionEndToBeginOfVisualLine();
    bool SetSelectionEndToEndOfVisualLine();
    bool MoveSelectionEndToLeftByChar();
    bool MoveSelectionEndToRightByChar();
    bool MoveSelectionEndUpByPosition();
    bool MoveSelectionEndDownByPosition();
    bool MoveSelectionEndToLeftToStartOfWord() { return false; }
    bool MoveSelectionEndToRightToStartOfWord() { return false; }
    // The mouse: the caret to the character nearest to the point (client coordinates).
    bool SetSelectionEndByPosition(std::int64_t SearchedX, std::int64_t SearchedY);

    // Replaces the selection, or the explicit range (End -1: the text's end), by StrReplace.
    // There is no undo: CanUndo and SendUpdate change nothing.
    void ReplaceSel(bool CallEvents, bool CanUndo, const QString &StrReplace, bool SendUpdate, bool HonorLimit,
        bool UseExplicitSelection, std::int64_t ExplicitSelectionStart, std::int64_t ExplicitSelectionEnd);
    // The separator at or after aFrom: its kind, where it starts and how long it is.
    TZpTextLineEndType FindNextNewLine(std::int64_t aFrom, std::int64_t &aSepStart, std::int64_t &aSepLength) const;
    // Brings the logical lines in step after text StartIdx..EndIdx was replaced (Delta: the
    // change of length); only the lines from the edit until the old boundaries line up again are
    // parsed, the rest are shifted.
    void MarkLinesToRebuild(std::int64_t StartIdx, std::int64_t EndIdx, std::int64_t Delta);

    // Layout and painting.
    void CheckAndUpdateFont();
    void InvalidateVisualData();
    void UpdateVisualData(std::int64_t AvailableWidth);
    void RecalcRects(bool UpdateWasTextAddAfterEnd);
    void RecalcRectsForActualRect(bool UpdateWasTextAddAfterEnd);
    std::int64_t GetAwailableWidth();
    void Paint(TBitmap32 *BMP32, const TRect &RC, TColor BGColorHighlight, TColor FGColorNormal, TColor FGColorHighlight);
    bool IsAlignmentToRightOrCenter() const;

    // Positions (client coordinates).
    TPoint GetPositionOfSelectionEnd(std::int64_t AvailableWidth);
    TPoint GetPositionOfIndex(std::int64_t AvailableWidth, std::int64_t aCharIndex);
    // -1 where there is no such row (no row above the first, none below the last).
    void GetIndexOfPosition(std::int64_t AvailableWidth, std::int64_t SearchedX, std::int64_t SearchedY,
        std::int64_t &CharIndexOfPositionOnPrevLine, std::int64_t &CharIndexOfPosition,
        std::int64_t &CharIndexOfPositionOnNextLine);
    std::int64_t GetIndexOfBeginOfVisualLine(std::int64_t aIndexOnLine);
    std::int64_t GetIndexOfEndOfVisualLine(std::int64_t aIndexOnLine);
    // The logical line holding the index and the one before it (nullptr for the first).
    TZpTextLine *GetPrevLineAndLineFromCharIndex(std::int64_t aCharIndex, TZpTextLine *&PrevLine) const;
    int GetTextLinesCount() const;
    TZpTextLine *GetTextLine(int Index) const;
    TZpTextLine *FirstLine() const { return FFirstLine.get(); }

    // Scrolling and the caret.
    void SetOffsetX(std::int64_t X);
    void SetOffsetY(std::int64_t Y);
    void SetOffsetXY(std::int64_t X, std::int64_t Y);
    void UpdateCaret(bool HideAndDestroy, bool RepairOffset);
    bool DoMouseWheel(TShiftState Shift, int WheelDelta);
    void EventProcScrollChanged(TObject *Sender);

    // The clipboard.
    void CopyToClipboard();
    void CutToClipboard(bool CallEvents);
    void PasteFromClipboard(bool CallEvents);

    // Properties.
    const QString &Text() const { return FText; }
    std::int64_t TextLength() const { return FText.size(); }
    void SetTextLength(std::int64_t Value);
    std::int64_t TextLengthUTF8() const { return LengthInUTF8(FText); }
    void SetTextLengthUTF8(std::int64_t Value);
    std::int32_t SelLength() const { return std::int32_t(FSelectionEnd - FSelectionStart); }
    std::int64_t SelStart() const { return FSelectionStart; }
    std::int64_t SelEnd() const { return FSelectionEnd; }
    QString SelText() const { return GetSelText(); }
    const QString &VisibleText() const { return FPasswordChar.isNull() ? FText : FTextToShow; }
    std::int64_t VisibleTextLength() const { return VisibleText().size(); }
    std::int64_t TextWidth();
    std::int64_t TextHeight();
    std::int64_t RangeX() { return TextWidth(); }
    std::int64_t RangeY() { return TextHeight(); }
    std::int64_t OffsetX() const;
    std::int64_t OffsetY() const;
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar Value);
    TEditCharCase EditCharCase() const { return FEditCharCase; }
    void SetEditCharCase(TEditCharCase Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool TestLengthUTF8() const { return FTestLengthUTF8; }
    void SetTestLengthUTF8(bool Value);
    bool MultiLine() const { return FMultiLine; }
    bool CaretExists() const { return FCaretExists; }

    // The font: by default one of the host's DPI entry for the font type and purpose; a font
    // given here (not owned; nullptr returns to the default) is used instead.
    TZpFont *BorrowedFont() const { return FBorrowedFont; }
    void SetBorrowedFont(TZpFont *Value);

    // What the lines read while they measure and paint.
    TZpWinControl *Host() const { return FParent; }
    const TRect &ClientRectFull() const { return FClientRectFull; }
    const TRect &ClientRectActual() const { return FClientRectActual; }
    bool VScrollVisible() const { return FVScrollVisible; }
    bool HScrollVisible() const { return FHScrollVisible; }
    IZpTextScrollBar *VScrollBar() const { return FVScrollBar.get(); }
    IZpTextScrollBar *HScrollBar() const { return FHScrollBar.get(); }
    std::int64_t LineSX() const { return FLineSX; }
    std::int64_t LineSY() const { return FLineSY; }
    std::int64_t PageSX() const { return FPageSX; }
    std::int64_t PageSY() const { return FPageSY; }
    // The selection shows when it is not empty and the host is enabled and focused.
    bool SelectionShown() const;
    TColor BGColorHighlight() const { return FBGColorHighlight; }
    TColor FGColorNormal() const { return FFGColorNormal; }
    TColor FGColorHighlight() const { return FFGColorHighlight; }
    // The lines' widths and heights changed (cached sums are computed again).
    void VisualMetricsChanged() { FMetricsValid = false; }

private:
    void UpdateMetrics();
    void UpdateTextToShow();
    // The UTF-16 index one code point before / after aIndex.
    std::int64_t PrevCodePoint(std::int64_t aIndex) const;
    std::int64_t NextCodePoint(std::int64_t aIndex) const;
    bool SetSelectionEnd(std::int64_t Value);
    void CutTextTo(std::int64_t NewLength);
    std::unique_ptr<IZpTextScrollBar> MakeScrollBar(const TZpTextScrollBarFactory &Factory, TZpTextScrollBarKind Kind);
    bool HostDestroying() const;
    // Whether the caret of the thread is the one this text made in its host.
    bool OwnsCaret() const;

    TZpWinControl *FParent;
    bool FMultiLine;
    bool FCaretEnabled;
    TCoreFontType FFontType;
    TCoreFontPurpose FFontPurpose;
    TColor FBGColorHighlight = 255;
    TColor FFGColorNormal = 0x8000;
    TColor FFGColorHighlight = 0x8000;
    TEventProcSimple FEventProcOnChange;
    TFunctionReturingRect FGetEditRect;
    TOnModifyPastedText FEventProcOnModifyPastedText;
    TRect FClientRectFull;
    TRect FClientRectActual;
    std::int64_t FLineSX = 0, FLineSY = 0;
    std::int64_t FPageSX = 1, FPageSY = 1;
    bool FVScrollVisible = false, FHScrollVisible = false;
    std::unique_ptr<IZpTextScrollBar> FVScrollBar;
    std::unique_ptr<IZpTextScrollBar> FHScrollBar;
    TAlignment FAlignment = taLeftJustify;
    QChar FPasswordChar;
    TEditCharCase FEditCharCase = ecNormal;
    bool FWordWrap = false;
    int FMaxLength = 0;
    bool FTestLengthUTF8 = false;
    bool FCaretExists = false;
    TZpFont *FBorrowedFont = nullptr;
    // The default font and what it was made for.
    std::unique_ptr<TZpFont> FOwnFont;
    bool FFontGiven = false;
    QString FText;
    QString FTextToShow;
    std::unique_ptr<TZpTextLine> FFirstLine;
    std::int64_t FSelectionStart = 0;
    std::int64_t FSelectionEnd = 0;
    std::int64_t FUpdateCount = 0;
    bool FUpdateWasTextChange = false, FUpdateWasTextAddAfterEnd = false;
    std::int64_t FUpdateOldSelectionStart = 0, FUpdateOldSelectionEnd = 0;
    bool FMetricsValid = false;
    std::int64_t FTextWidth = 0, FTextHeight = 0;
};
