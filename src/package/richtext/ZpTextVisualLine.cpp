/*
 * Measures, draws and hit-tests one row of text through a single-line QTextLayout. A row stores
 * only its offset and length within its logical line; characters, font, alignment, selection and
 * colours are fetched from the text data through that line. Measuring happens on construction and
 * after each change of length, and the layout made for it is kept for drawing and for converting
 * between indexes and pixels. Rows are stacked by the caller through a running Y, which painting
 * moves on by the row's height.
 */
#include "package/richtext/ZpTextVisualLine.h"

#include "package/richtext/ZpFont.h"
#include "package/richtext/ZpTextData.h"
#include "package/richtext/ZpTextLine.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

std::int64_t RoundX(qreal X)
{
    return std::int64_t(std::llround(X));
}

} // namespace

// Measures at once, so the line's first index and the text must already be up to date when a row
// is made.
TZpVisualLine::TZpVisualLine(TZpTextLine *aParent, std::int64_t aOffset, std::int64_t aLength)
    : FParent(aParent), FOffset(aOffset), FLength(aLength)
{
    UpdateData();
}

TZpVisualLine::~TZpVisualLine()
{
    // Long chains go one by one, not by recursion.
    while (FNextLine)
        FNextLine = std::move(FNextLine->FNextLine);
}

std::int64_t TZpVisualLine::IndexOfFirstChar() const
{
    // The offset is relative to the line, so the row's indexes follow when the line's first index
    // changes.
    return FParent->IndexOfFirstChar() + FOffset;
}

// Measures again from scratch, as the cached layout holds the former characters. Each call shapes
// the text anew, so wrapping tries to call it rarely.
void TZpVisualLine::UpdateLineLength(std::int64_t aNewLineLength)
{
    FLength = aNewLineLength;
    InvalidateData();
    UpdateData();
}

void TZpVisualLine::InvalidateData()
{
    FDataOk = false;
    FWidth = 0;
    FMaxAsc = 0;
    FMaxDescEL = 0;
    FLayout.reset();
}

void TZpVisualLine::UpdateData()
{
    if (FDataOk)
        return;
    TZpTextData *Data = FParent->Parent();
    TZpFont *Font = Data->BorrowedFont();
    if (!Font) {
        InvalidateData();
        // Without a font, all measures are 0 but count as valid, so they are not worked out again
        // on each call.
        FDataOk = true;
        return;
    }
    // The vertical measures come from the font and not from the layout, so even an empty row has
    // them.
    FMaxAsc = Font->Metrics().tmAscent;
    FMaxDescEL = Font->Metrics().tmDescent + Font->Metrics().tmExternalLeading;
    FWidth = 0;
    FDataOk = true;
    if (FLength <= 0)
        return;
    if (QTextLayout *L = Layout())
        FWidth = std::int64_t(std::ceil(L->lineAt(0).naturalTextWidth() - 1.0 / 64));
}

// Builds the layout on demand and keeps it. The result is null without a font, for an empty row or
// for a range outside the visible text, so callers must check it.
QTextLayout *TZpVisualLine::Layout() const
{
    if (FLayout)
        return FLayout.get();
    TZpTextData *Data = FParent->Parent();
    TZpFont *Font = Data->BorrowedFont();
    if (!Font || FLength <= 0)
        return nullptr;
    // Indexes of the text are applied directly to the visible text, so the two must match
    // character by character.
    const QString &Visible = Data->VisibleText();
    const std::int64_t First = IndexOfFirstChar();
    if (First < 0 || First + FLength > Visible.size())
        return nullptr;
    FLayout = std::make_unique<QTextLayout>(Visible.mid(qsizetype(First), qsizetype(FLength)), Font->Handle());
    QTextOption Option;
    // The row has already been cut to length, so Qt must not wrap it a second time; the huge line
    // width below serves the same end.
    Option.setWrapMode(QTextOption::NoWrap);
    // Rows read left to right as a whole; right-to-left runs inside them are reordered.
    Option.setTextDirection(Qt::LeftToRight);
    // Tab stops lie eight average characters apart: 56 pixels for an average of 7, and at least 8
    // pixels if the font reports 0.
    Option.setTabStopDistance(qreal(8 * std::max(1, Font->Metrics().tmAveCharWidth)));
    FLayout->setTextOption(Option);
    // Keeps the shaped glyphs after endLayout, so that drawing and cursor queries don't shape the
    // text again.
    FLayout->setCacheEnabled(true);
    FLayout->beginLayout();
    QTextLine Line = FLayout->createLine();
    if (Line.isValid())
        Line.setLineWidth(1e9);
    FLayout->endLayout();
    if (FLayout->lineCount() != 1) {
        FLayout.reset();
        return nullptr;
    }
    return FLayout.get();
}

// Gives the row's indent from the left edge of the text. In a width of 200, a row of 60 starts at
// 140 when aligned right and at 70 when centred. It depends on the widest row of the whole text,
// so the rows of all lines should be built first.
std::int64_t TZpVisualLine::HorizontalStart() const
{
    TZpTextData *Data = FParent->Parent();
    if (!Data->IsAlignmentToRightOrCenter())
        return 0;
    // Rows align inside the rectangle, or inside the text when it is wider (scrolled sideways).
    std::int64_t D = std::max<std::int64_t>(Data->GetAwailableWidth(), Data->TextWidth()) - FWidth;
    if (Data->Alignment() == taCenter)
        D /= 2;
    return D;
}

void TZpVisualLine::Paint(QPainter &P, std::int64_t &Y)
{
    TZpTextData *Data = FParent->Parent();
    const TRect &R = Data->ClientRectActual();
    const std::int64_t H = TextHeight();
    // Rows outside the rectangle and empty rows draw nothing, but still move Y on at the end.
    if (R.Top < Y + H && Y < R.Bottom && FLength > 0) {
        if (QTextLayout *L = Layout()) {
            const std::int64_t X = R.Left - Data->OffsetX() + HorizontalStart();
            QList<QTextLayout::FormatRange> Selections;
            if (Data->SelectionShown()) {
                const std::int64_t First = IndexOfFirstChar();
                // The selection may run backwards, so its ends are sorted and then cut to the row:
                // for a row of 10 characters from index 10, a selection from 30 to 15 marks
                // offsets 5 to 10.
                const std::int64_t Lo = std::max<std::int64_t>(std::min(Data->SelStart(), Data->SelEnd()) - First, 0);
                const std::int64_t Hi = std::min<std::int64_t>(std::max(Data->SelStart(), Data->SelEnd()) - First, FLength);
                if (Hi > Lo) {
                    QTextLayout::FormatRange Range;
                    Range.start = int(Lo);
                    Range.length = int(Hi - Lo);
                    Range.format.setForeground(ToQColor(ColorToRGB(Data->FGColorHighlight())));
                    // With clNone the selected characters change only their text colour.
                    if (Data->BGColorHighlight() != clNone)
                        Range.format.setBackground(ToQColor(ColorToRGB(Data->BGColorHighlight())));
                    Selections.push_back(Range);
                }
            }
            // The row's band of the rectangle: nothing spills into the neighbours or the bars.
            const QRect Band = QRect(R.Left, int(Y), R.Width(), int(H)).intersected(R.ToQRect());
            P.save();
            P.setClipRect(Band, Qt::IntersectClip);
            P.setPen(ToQColor(ColorToRGB(Data->FGColorNormal())));
            const QTextLine Line = L->lineAt(0);
            // The baseline sits at the font's ascent whatever the layout's own rounding.
            L->draw(&P, QPointF(qreal(X), qreal(Y + FMaxAsc) - Line.ascent()), Selections, QRectF(Band));
            P.restore();
        }
    }
    // Stands outside the test above because the next row's place depends on it.
    Y += H;
}

void TZpVisualLine::GetPositionOfIndex(std::int64_t aCharIndex, std::int64_t &X, std::int64_t &Y) const
{
    const std::int64_t First = IndexOfFirstChar();
    // An index past the row only moves Y on, and one before it changes nothing.
    if (aCharIndex > First + FLength) {
        Y += TextHeight();
        return;
    }
    if (aCharIndex < First)
        return;
    X += HorizontalStart();
    // An empty row has no layout, so the index gets the row's aligned start.
    if (QTextLayout *L = Layout())
        X += RoundX(L->lineAt(0).cursorToX(int(aCharIndex - First)));
}

// X is the scrolled left edge of the text. The result runs from the first index up to and
// including the end of the row, and a row without a layout answers with its first index.
std::int64_t TZpVisualLine::GetIndexOfPosition(std::int64_t SearchedX, std::int64_t X) const
{
    const std::int64_t First = IndexOfFirstChar();
    QTextLayout *L = Layout();
    if (!L)
        return First;
    X += HorizontalStart();
    // Picks the gap between characters nearest to the point; points beside the row come out at one
    // of its ends.
    const int C = L->lineAt(0).xToCursor(qreal(SearchedX - X), QTextLine::CursorBetweenCharacters);
    return First + std::clamp<std::int64_t>(C, 0, FLength);
}
