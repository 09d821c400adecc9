#pragma once
// One logical line of the text-editing engine: the text up to and including one line separator,
// with the soft-break permissions of its characters and the visual lines it wraps into. The
// lines form a singly linked list headed and owned by the text data (ZpTextData.h).
#include "package/richtext/ZpTextVisualLine.h"
#include "platform/Types.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TZpTextData;

using TEventProcSimple = std::function<void()>;
using TFunctionReturingRect = std::function<TRect()>;
enum TZpTextLineEndType { letEoT, letCRLF, letLF, letVT, letFF, letCR, letNEL, letLS, letPS };
enum TZpWordBreakActionType { wbaLeft, wbaRight };

// Whether a line may break before each character of Text (UAX #14 through ICU's line break
// iterator); entry 0 is never set. Text holds no mandatory break: the rules never look across
// one, so a line's permissions are those of the same characters in the whole text.
std::vector<std::uint8_t> ZpTextSoftBreaks(const QString &Text);

class TZpTextLine
{
public:
    explicit TZpTextLine(TZpTextData *aParent);
    ~TZpTextLine();
    TZpTextLine(const TZpTextLine &) = delete;
    TZpTextLine &operator=(const TZpTextLine &) = delete;

    // Drops the visual lines; the next measure or paint builds them again.
    void InvalidateVisualData();
    // Builds the visual lines for the available width when they are missing or were wrapped for
    // another width (the rows of the width before are kept for a switch back).
    void UpdateVisualData(std::int64_t AvailableWidth);
    void Paint(QPainter &P, std::int64_t AvailableWidth, std::int64_t &Y);
    // The first index and the end index (first + length) of the visual line holding aIndexOnLine;
    // -1 when no visual line of this line holds it (an index at the end of a visual line belongs
    // to the next one, except at the last).
    std::int64_t GetIndexOfBeginOfVisualLine(std::int64_t aIndexOnLine) const;
    std::int64_t GetIndexOfEndOfVisualLine(std::int64_t aIndexOnLine) const;
    // Adds the position of aCharIndex to X and the height of the rows above it to Y; returns
    // true when this line holds it (otherwise Y grew by the whole line).
    bool GetPositionOfIndex(std::int64_t aCharIndex, std::int64_t &X, std::int64_t &Y) const;

    TZpTextLine *NextLine() const { return FNextLine.get(); }
    TZpVisualLine *FirstVisualLine() const { return FFirstLine.get(); }
    TZpTextData *Parent() const { return FParent; }
    // The widest visual line; the sum of the visual line heights (one font row without any).
    std::int64_t TextWidth() const;
    std::int64_t TextHeight() const;
    QString Text() const;
    std::int64_t IndexOfFirstChar() const { return FIndexOfFirstChar; }
    std::int64_t LengthWithoutEnding() const { return FLengthWithoutEnding; }
    std::int64_t TextLengthWithoutEnding() const { return FLengthWithoutEnding; }
    std::int64_t LengthOfEnding() const { return FLengthOfEnding; }
    TZpTextLineEndType EndingType() const { return FEndingType; }
    std::int64_t IndexAfterEnding() const { return FIndexOfFirstChar + FLengthWithoutEnding + FLengthOfEnding; }
    bool DataOk() const { return FDataOk; }
    // Whether a visual line may end before the character at this offset of the line.
    bool CanBreakBefore(std::int64_t aOffset) const
    {
        return aOffset > 0 && aOffset < std::int64_t(FSoftBreaks.size()) && FSoftBreaks[size_t(aOffset)] != 0;
    }
    const std::vector<std::uint8_t> &SoftBreaks() const { return FSoftBreaks; }

private:
    friend class TZpTextData;
    void UpdateBreaks();

    TZpTextData *FParent;
    std::unique_ptr<TZpTextLine> FNextLine;
    std::int64_t FIndexOfFirstChar = 0;
    std::int64_t FLengthWithoutEnding = 0;
    std::int64_t FLengthOfEnding = 0;
    TZpTextLineEndType FEndingType = letEoT;
    std::unique_ptr<TZpVisualLine> FFirstLine;
    bool FDataOk = false;
    // The wrap width the visual lines were built for (-1: unwrapped, any width).
    std::int64_t FDataWidth = -1;
    // The rows of the width before: a layout that tries the width without and then with a
    // scroll bar finds the unchanged lines' rows for both.
    std::unique_ptr<TZpVisualLine> FSpareFirstLine;
    std::int64_t FSpareWidth = -1;
    std::vector<std::uint8_t> FSoftBreaks;
};
