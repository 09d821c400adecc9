/*
 * Wraps one logical line of text into a chain of visual rows and answers questions about them by
 * walking that chain. Permitted break positions come from ICU and are stored per character;
 * UpdateVisualData combines them with measured row widths to cut the line. The const queries only
 * read the rows that exist, so UpdateVisualData must run first for the width in question. Text,
 * font and wrap mode belong to the parent text data, which is told whenever the rows change so
 * that its cached totals can follow.
 */
#include "package/richtext/ZpTextLine.h"

#include "package/richtext/ZpFont.h"
#include "package/richtext/ZpTextData.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QPainter>

namespace {

// One line iterator for the thread, reset to each text (making one costs more than a line).
icu::BreakIterator *LineIterator()
{
    // The root locale applies the general break rules without language-specific changes. If ICU
    // can't supply an iterator, the pointer stays null.
    thread_local std::unique_ptr<icu::BreakIterator> It = [] {
        UErrorCode Status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> B(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), Status));
        return U_SUCCESS(Status) ? std::move(B) : nullptr;
    }();
    return It.get();
}

} // namespace

// Without an iterator, all entries stay 0 and the text simply gets no soft breaks.
std::vector<std::uint8_t> ZpTextSoftBreaks(const QString &Text)
{
    std::vector<std::uint8_t> Breaks(size_t(Text.size()), 0);
    icu::BreakIterator *It = LineIterator();
    if (!It || Text.isEmpty())
        return Breaks;
    // This constructor only refers to the string's buffer and copies nothing. ICU counts UTF-16
    // units as QString does, so its positions serve directly as indexes.
    const icu::UnicodeString S(false, reinterpret_cast<const UChar *>(Text.utf16()), int32_t(Text.size()));
    It->setText(S);
    for (int32_t P = It->first(); P != icu::BreakIterator::DONE; P = It->next())
        if (P > 0 && P < Text.size())
            Breaks[size_t(P)] = 1;
    // The iterator must not keep pointing into Text.
    It->setText(icu::UnicodeString());
    return Breaks;
}

TZpTextLine::TZpTextLine(TZpTextData *aParent) : FParent(aParent) {}

TZpTextLine::~TZpTextLine() = default;

// Must run again whenever the line's start, length or characters change, as CanBreakBefore reads
// these entries by offset in the line.
void TZpTextLine::UpdateBreaks()
{
    FSoftBreaks = ZpTextSoftBreaks(Text());
}

QString TZpTextLine::Text() const
{
    return FParent->Text().mid(qsizetype(FIndexOfFirstChar), qsizetype(FLengthWithoutEnding));
}

// The spare rows go too: they were measured with the same text and font as the current ones, and a
// later switch of width would bring them back.
void TZpTextLine::InvalidateVisualData()
{
    FFirstLine.reset();
    FSpareFirstLine.reset();
    FDataOk = false;
    FDataWidth = -1;
    FSpareWidth = -1;
    FParent->VisualMetricsChanged();
}

void TZpTextLine::UpdateVisualData(std::int64_t AvailableWidth)
{
    // A single character can't be divided, so such a line, like an empty one, takes the unwrapped
    // path.
    const bool Wrap = FParent->WordWrap() && FLengthWithoutEnding > 1;
    // Unwrapped rows don't depend on the width and stay good for any.
    if (FDataOk && (!Wrap || FDataWidth == AvailableWidth))
        return;
    FParent->VisualMetricsChanged();
    if (FDataOk && Wrap && FDataWidth >= 0) {
        // Back at the width before: the two sets of rows trade places and nothing is measured.
        if (FSpareFirstLine && FSpareWidth == AvailableWidth) {
            std::swap(FFirstLine, FSpareFirstLine);
            std::swap(FDataWidth, FSpareWidth);
            return;
        }
        FSpareFirstLine = std::move(FFirstLine);
        FSpareWidth = FDataWidth;
    } else {
        // The rows present are missing or unwrapped, so there is no wrapped set worth keeping.
        FSpareFirstLine.reset();
        FSpareWidth = -1;
    }
    FFirstLine.reset();
    // Set before the font is checked, so a line without a font counts as built, with no rows,
    // until it is invalidated.
    FDataOk = true;
    FDataWidth = Wrap ? AvailableWidth : -1;
    if (!FParent->BorrowedFont())
        return;
    if (!Wrap) {
        // An empty line gets a row of length 0 as well, which gives the caret a place to stand.
        FFirstLine = std::make_unique<TZpVisualLine>(this, 0, FLengthWithoutEnding);
        return;
    }
    const std::int64_t W = AvailableWidth, Len = FLengthWithoutEnding;
    std::unique_ptr<TZpVisualLine> *Tail = &FFirstLine;
    std::int64_t Done = 0;
    while (Done < Len) {
        const std::int64_t Rest = Len - Done;
        // Each row starts out holding all the remaining text; if that fits, it is the last row.
        auto VL = std::make_unique<TZpVisualLine>(this, Done, Rest);
        if (VL->TextWidth() > W) {
            // Start from a width-proportional guess instead of measuring every break.
            const double Ratio = W <= 0 ? 1.0 : double(VL->TextWidth()) / double(W);
            // With 100 characters left that measure 500 and a width of 200, the ratio is 2.5 and
            // the search starts 40 characters on. With no width at all it starts at the end, and
            // the backward search does the work.
            std::int64_t Estimate = std::int64_t(double(Rest) / Ratio);
            if (Estimate > Rest)
                Estimate = Rest - 1;
            const std::int64_t B = std::clamp<std::int64_t>(Done + Estimate, Done, Len);
            std::int64_t Stop = Len;
            bool Overflowed = false;
            // Goes forward from the guess to the first break where the row is too wide, which
            // bounds the backward search from above.
            for (std::int64_t I = B; I < Len; ++I)
                if (I > Done && CanBreakBefore(I)) {
                    VL->UpdateLineLength(I - Done);
                    if (VL->TextWidth() > W && VL->TextWidth() > 0) {
                        Stop = I;
                        Overflowed = true;
                        break;
                    }
                }
            if (!Overflowed)
                VL->UpdateLineLength(Rest);
            // Back to the last break that fits; a word wider than W keeps its own overlong row.
            for (std::int64_t I = Stop - 1; I > Done; --I)
                if (CanBreakBefore(I)) {
                    VL->UpdateLineLength(I - Done);
                    if (VL->TextWidth() <= W)
                        break;
                }
        }
        // Moves on by at least one character, so the loop ends whatever length the row was given.
        Done += std::max<std::int64_t>(VL->TextLength(), 1);
        *Tail = std::move(VL);
        // Tail points to the empty link at the end of the chain, so rows are appended in order
        // without walking it.
        Tail = &(*Tail)->FNextLine;
    }
}

void TZpTextLine::Paint(QPainter &P, std::int64_t AvailableWidth, std::int64_t &Y)
{
    UpdateVisualData(AvailableWidth);
    // A line without rows still takes up its height, so the lines below keep their places.
    if (!FFirstLine) {
        Y += TextHeight();
        return;
    }
    for (TZpVisualLine *V = FFirstLine.get(); V; V = V->NextLine())
        V->Paint(P, Y);
}

std::int64_t TZpTextLine::GetIndexOfBeginOfVisualLine(std::int64_t aIndexOnLine) const
{
    for (TZpVisualLine *V = FFirstLine.get(); V; V = V->NextLine()) {
        const std::int64_t First = V->IndexOfFirstChar(), End = First + V->TextLength();
        // An index on a wrap counts for the lower row, except that the end of the last row has no
        // lower one: with rows of 10 and 5 characters in the first line, index 10 gives 10 and
        // index 15 also gives 10.
        if (aIndexOnLine >= First && (aIndexOnLine < End || (aIndexOnLine == End && !V->NextLine())))
            return First;
    }
    return -1;
}

std::int64_t TZpTextLine::GetIndexOfEndOfVisualLine(std::int64_t aIndexOnLine) const
{
    for (TZpVisualLine *V = FFirstLine.get(); V; V = V->NextLine()) {
        const std::int64_t First = V->IndexOfFirstChar(), End = First + V->TextLength();
        if (aIndexOnLine >= First && (aIndexOnLine < End || (aIndexOnLine == End && !V->NextLine())))
            return End;
    }
    return -1;
}

bool TZpTextLine::GetPositionOfIndex(std::int64_t aCharIndex, std::int64_t &X, std::int64_t &Y) const
{
    // The index just after the last character still belongs to this line, as the caret can stand
    // before the separator.
    if (aCharIndex < FIndexOfFirstChar || aCharIndex > FIndexOfFirstChar + FLengthWithoutEnding || !FFirstLine) {
        Y += TextHeight();
        return false;
    }
    for (TZpVisualLine *V = FFirstLine.get(); V; V = V->NextLine()) {
        const std::int64_t End = V->IndexOfFirstChar() + V->TextLength();
        // An index on a wrap is placed at the end of the upper row here, while the begin and end
        // queries count it for the lower one.
        if (aCharIndex <= End) {
            V->GetPositionOfIndex(aCharIndex, X, Y);
            return true;
        }
        Y += V->TextHeight();
    }
    return true;
}

std::int64_t TZpTextLine::TextWidth() const
{
    std::int64_t W = 0;
    for (TZpVisualLine *V = FFirstLine.get(); V; V = V->NextLine())
        W = std::max(W, V->TextWidth());
    return W;
}

std::int64_t TZpTextLine::TextHeight() const
{
    // Before its rows are built, a line counts as one font row, so the height of the whole text is
    // an estimate until the layout has run.
    if (!FFirstLine) {
        TZpFont *F = FParent->BorrowedFont();
        return F ? F->LineHeight() : 0;
    }
    std::int64_t H = 0;
    for (TZpVisualLine *V = FFirstLine.get(); V; V = V->NextLine())
        H += V->TextHeight();
    return H;
}
