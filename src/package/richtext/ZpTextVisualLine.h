#pragma once
// One on-screen row of the text-editing engine: a stretch of a logical line shaped and placed by
// Qt's text layout (HarfBuzz shaping, bidirectional runs in visual order) in the engine's font,
// painted with its selection highlight, converting between character indexes and x positions.
// A tab advances to the next multiple of 8 average character widths from the row's start.
#include <cstdint>
#include <memory>

class QPainter;
class QTextLayout;
class TZpTextLine;

class TZpVisualLine
{
public:
    // aOffset is the row's first character relative to its logical line; the data is computed at
    // once.
    TZpVisualLine(TZpTextLine *aParent, std::int64_t aOffset, std::int64_t aLength);
    // Frees the rest of the chain too.
    ~TZpVisualLine();
    TZpVisualLine(const TZpVisualLine &) = delete;
    TZpVisualLine &operator=(const TZpVisualLine &) = delete;

    // A new length; the data is computed again.
    void UpdateLineLength(std::int64_t aNewLineLength);
    // Paints the row with its top at Y when it meets the text data's rectangle; Y grows by the
    // row height either way.
    void Paint(QPainter &P, std::int64_t &Y);
    // For a character of this row (the row's end included) adds its leading edge to X; for one
    // after the row adds the row height to Y; one before it changes nothing.
    void GetPositionOfIndex(std::int64_t aCharIndex, std::int64_t &X, std::int64_t &Y) const;
    // The index nearest to SearchedX, the row's left edge at X (alignment not yet added).
    std::int64_t GetIndexOfPosition(std::int64_t SearchedX, std::int64_t X) const;
    // The alignment offset of the row inside the text width.
    std::int64_t HorizontalStart() const;

    TZpVisualLine *NextLine() const { return FNextLine.get(); }
    std::int64_t TextLength() const { return FLength; }
    std::int64_t TextWidth() const { return FWidth; }
    std::int64_t TextHeight() const { return FMaxAsc + FMaxDescEL; }
    std::int64_t IndexOfFirstChar() const;
    std::int64_t OffsetInLine() const { return FOffset; }

private:
    friend class TZpTextLine;
    void InvalidateData();
    void UpdateData();
    // The layout of the row (built on first use after a change); nullptr without a font.
    QTextLayout *Layout() const;

    TZpTextLine *FParent;
    std::unique_ptr<TZpVisualLine> FNextLine;
    std::int64_t FOffset;
    std::int64_t FLength;
    bool FDataOk = false;
    std::int64_t FWidth = 0;
    std::int64_t FMaxAsc = 0;
    std::int64_t FMaxDescEL = 0;
    mutable std::unique_ptr<QTextLayout> FLayout;
};
