// The text data: the font, layout and scroll bars, painting, index <-> position conversions,
// scrolling and the caret.
#include "package/richtext/ZpTextData.h"

#include "package/richtext/ZpFont.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Caret.h"

#include <QFontDatabase>
#include <QPainter>

#include <climits>

namespace {

// A function-local static is built on first use, so a factory may be registered during static
// initialization, whatever order the translation units start in.
TZpTextScrollBarFactory &ZpTextScrollBarFactoryRef()
{
    static TZpTextScrollBarFactory Factory;
    return Factory;
}

// Brings a 64-bit pixel count into the int range of the bars: -5 becomes 0, and 3000000000 becomes
// 2147483647 instead of wrapping to a negative number.
int ToBarInt(std::int64_t V)
{
    return int(std::clamp<std::int64_t>(V, 0, INT_MAX));
}

} // namespace

const TZpTextScrollBarFactory &ZpTextScrollBarFactory()
{
    return ZpTextScrollBarFactoryRef();
}

void SetZpTextScrollBarFactory(TZpTextScrollBarFactory Factory)
{
    ZpTextScrollBarFactoryRef() = std::move(Factory);
}

// ---- font and layout ----

void TZpTextData::CheckAndUpdateFont()
{
    // A font that was given stays in use, so neither the DPI nor the core font replaces it here.
    if (FFontGiven)
        return;
    // Without a host the information for 96 DPI stands in, so the text can still be measured.
    TZpDPIInfo *Info = FParent ? FParent->GetDPIInfo() : GetZpCore()->GetDPIInfoForDPI(96);
    if (!Info)
        return;
    QString Name;
    int Height = 0;
    Info->GetCoreFontNameAndHeight(Name, Height);
    // The fixed-pitch kind keeps the core font's size in the desktop's fixed-pitch face.
    if (FFontType == cftNonProportional)
        Name = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const int DPI = Info->GetDPIActual();
    // The height is negative in the LOGFONT manner, in pixels, and is turned into points: -12 at
    // 96 DPI gives 12 * 72 / 96 = 9.
    const double Size = double(-Height) * 72.0 / double(DPI);
    // The same face, DPI and height keep the present font object, and with it the rows already
    // measured. This makes the method cheap enough to call before each layout.
    if (FOwnFont && FOwnFont->Name() == Name && FOwnFont->DPI() == DPI && FOwnFont->LogFont().lfHeight == Height)
        return;
    try {
        FOwnFont = std::make_unique<TZpFont>(GetZpCore()->TempBMP()->Canvas(), Name, Size, false, DPI);
    } catch (const EZpFont &) {
        // A font that can't be made leaves none at all: lines then build no rows and Paint returns
        // early.
        FOwnFont.reset();
    }
    // The borrowed pointer must be set again right after FOwnFont changes, since the font it
    // pointed to may just have been destroyed.
    FBorrowedFont = FOwnFont.get();
    // Widths, wraps and cached layouts all came from the former font, so each line drops its rows.
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine())
        L->InvalidateVisualData();
}

// Drops the rows of every line even when the font turns out unchanged. The font is checked first
// so that the rows built next are measured with the current one.
void TZpTextData::InvalidateVisualData()
{
    CheckAndUpdateFont();
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine())
        L->InvalidateVisualData();
}

// Cheap when little has changed: a line whose rows already suit this width returns at once, and
// only the others are wrapped again.
void TZpTextData::UpdateVisualData(std::int64_t AvailableWidth)
{
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine())
        L->UpdateVisualData(AvailableWidth);
}

// Sums up the rows as they stand and builds none. A line without rows counts as width 0 and one
// font row high, so the totals are exact only after UpdateVisualData. The lines report changes of
// their rows through VisualMetricsChanged.
void TZpTextData::UpdateMetrics()
{
    if (FMetricsValid)
        return;
    FTextWidth = 0;
    FTextHeight = 0;
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine()) {
        FTextWidth = std::max(FTextWidth, L->TextWidth());
        FTextHeight += L->TextHeight();
    }
    FMetricsValid = true;
}

std::int64_t TZpTextData::TextWidth()
{
    UpdateMetrics();
    return FTextWidth;
}

std::int64_t TZpTextData::TextHeight()
{
    UpdateMetrics();
    return FTextHeight;
}

// The width for wrapping and alignment. While the horizontal bar is on, text wider than the client
// area sets it: a client width of 200 with a text width of 350 gives 350.
std::int64_t TZpTextData::GetAwailableWidth()
{
    const std::int64_t W = FClientRectActual.Width();
    return FHScrollVisible ? std::max(W, TextWidth()) : W;
}

void TZpTextData::RecalcRectsForActualRect(bool)
{
    // Rows already built for this width stay: a text change has dropped those it touched.
    UpdateVisualData(GetAwailableWidth());
    // One font row is the scroll step in both directions, and FLineSY also serves as the caret
    // height.
    FLineSX = FLineSY = FBorrowedFont ? FBorrowedFont->LineHeight() : 0;
}

// Finds out which bars are needed by laying the text out up to three times. A bar takes room and
// so may call for the other one; bars are only added during the rounds, which keeps the search
// from swinging back and forth. With a 200 x 100 area, bars 16 thick and unwrapped text of 190 x
// 150, round one adds the vertical bar, round two finds 190 > 184 and adds the horizontal one, and
// round three settles on 184 x 84.
void TZpTextData::RecalcRects(bool UpdateWasTextAddAfterEnd)
{
    if (HostDestroying())
        return;
    CheckAndUpdateFont();
    // After an append the search starts with the bars already shown, which spares a layout for the
    // wider area without them. Other changes start without bars, so a bar no longer needed goes
    // away.
    bool V = UpdateWasTextAddAfterEnd && FVScrollVisible && FVScrollBar;
    bool H = UpdateWasTextAddAfterEnd && FHScrollVisible && FHScrollBar;
    FClientRectFull = FGetEditRect ? FGetEditRect() : TRect();
    for (int Round = 0; Round < 3; ++Round) {
        FVScrollVisible = V;
        FHScrollVisible = H;
        FClientRectActual = FClientRectFull;
        // Single-line text gives no room to the bars and keeps them hidden below, though they
        // still hold the scroll offsets.
        if (FMultiLine) {
            if (H)
                FClientRectActual.Bottom -= FHScrollBar->Thickness();
            if (V)
                FClientRectActual.Right -= FVScrollBar->Thickness();
        }
        RecalcRectsForActualRect(UpdateWasTextAddAfterEnd);
        bool More = false;
        if (FVScrollBar && !V && TextHeight() > FClientRectActual.Height())
            V = More = true;
        if (FHScrollBar && !H && TextWidth() > FClientRectActual.Width())
            H = More = true;
        if (!More || Round == 2)
            break;
    }
    const TRect &F = FClientRectFull;
    if (FHScrollBar) {
        const int T = FHScrollBar->Thickness();
        // Each bar stops short of the other, so the corner where they would meet stays free. The
        // visible flags are set only for bars that exist, so the other bar can be used here
        // without a null check.
        const int VW = (FVScrollVisible && FMultiLine) ? FVScrollBar->Thickness() : 0;
        FHScrollBar->SetBoundsRect(TRect(F.Left, F.Bottom - T, F.Right - VW, F.Bottom));
        FHScrollBar->SetVisible(FHScrollVisible && FMultiLine);
    }
    if (FVScrollBar) {
        const int T = FVScrollBar->Thickness();
        const int HH = (FHScrollVisible && FMultiLine) ? FHScrollBar->Thickness() : 0;
        FVScrollBar->SetBoundsRect(TRect(F.Right - T, F.Top, F.Right, F.Bottom - HH));
        FVScrollBar->SetVisible(FVScrollVisible && FMultiLine);
    }
    // A page is at least one pixel, even when the host's rectangle is empty or smaller than the
    // bars.
    FPageSX = std::max<std::int64_t>(FClientRectActual.Width(), 1);
    FPageSY = std::max<std::int64_t>(FClientRectActual.Height(), 1);
    // Setting the present offsets again limits them to the new sizes, passes the new ranges to the
    // bars and moves the caret.
    SetOffsetXY(OffsetX(), OffsetY());
}

bool TZpTextData::IsAlignmentToRightOrCenter() const
{
    if (FAlignment == taCenter)
        return true;
    const bool HostRightToLeft = FParent && FParent->UseRightToLeftAlignment();
    // A right-to-left host mirrors the sides: right-justified text then lies on the left, and
    // left-justified text on the right. Centred text has been dealt with above.
    return (FAlignment == taRightJustify) != HostRightToLeft;
}

bool TZpTextData::SelectionShown() const
{
    return FSelectionStart != FSelectionEnd && FParent && FParent->Enabled() && FParent->Focused();
}

// ---- painting ----

void TZpTextData::Paint(TBitmap32 *BMP32, const TRect &RC, TColor BGColorHighlight, TColor FGColorNormal,
    TColor FGColorHighlight)
{
    // The colours are kept in members because the rows read them back from the text data while
    // they paint.
    FBGColorHighlight = BGColorHighlight;
    FFGColorNormal = FGColorNormal;
    FFGColorHighlight = FGColorHighlight;
    // The host may have been resized since the last layout; the bars and rows must match the new
    // rectangle before anything is drawn.
    if (FGetEditRect && FGetEditRect() != FClientRectFull)
        RecalcRects(false);
    if (!BMP32 || !FBorrowedFont)
        return;
    QPainter *P = BMP32->Canvas()->Painter();
    if (!P)
        return;
    // The rows wrap for the width the layout used, so painting never re-wraps them.
    const std::int64_t Available = GetAwailableWidth();
    P->save();
    P->setClipRect(RC.ToQRect(), Qt::IntersectClip);
    P->setBackgroundMode(Qt::TransparentMode);
    std::int64_t Y = FClientRectActual.Top - OffsetY();
    for (TZpTextLine *L = FFirstLine.get(); L && Y < FClientRectActual.Bottom; L = L->NextLine()) {
        L->UpdateVisualData(Available);
        // Rows above the rectangle only move Y on.
        if (Y + L->TextHeight() <= FClientRectActual.Top) {
            Y += L->TextHeight();
            continue;
        }
        // Painting also moves Y past the line, so it must not be added again here.
        L->Paint(*P, Available, Y);
    }
    P->restore();
}

// ---- positions ----

TPoint TZpTextData::GetPositionOfIndex(std::int64_t AvailableWidth, std::int64_t aCharIndex)
{
    // Walks the lines from the scrolled origin. A line that does not hold the index adds its
    // height to Y, and the one that does adds the rows above the index and the position inside the
    // row. Only then is X taken over from the copy.
    std::int64_t X = FClientRectActual.Left - OffsetX(), Y = FClientRectActual.Top - OffsetY();
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine()) {
        L->UpdateVisualData(AvailableWidth);
        std::int64_t LX = X;
        if (L->GetPositionOfIndex(aCharIndex, LX, Y)) {
            X = LX;
            break;
        }
    }
    // The sums are 64-bit while a point holds ints, so far-off positions stop at the int limits
    // instead of wrapping.
    return TPoint(int(std::clamp<std::int64_t>(X, INT_MIN, INT_MAX)), int(std::clamp<std::int64_t>(Y, INT_MIN, INT_MAX)));
}

TPoint TZpTextData::GetPositionOfSelectionEnd(std::int64_t AvailableWidth)
{
    return GetPositionOfIndex(AvailableWidth, FSelectionEnd);
}

// Finds the index at SearchedX in the row under SearchedY, and in the rows directly above and
// below it. With rows 16 high from 0, a Y of 20 hits the second row. A Y above the text hits the
// first row, whose upper neighbour is answered by the row itself; with no row below, the last
// result stays -1.
void TZpTextData::GetIndexOfPosition(std::int64_t AvailableWidth, std::int64_t SearchedX, std::int64_t SearchedY,
    std::int64_t &CharIndexOfPositionOnPrevLine, std::int64_t &CharIndexOfPosition,
    std::int64_t &CharIndexOfPositionOnNextLine)
{
    if (!FFirstLine) {
        // Without lines, all three answers are the end of the text.
        CharIndexOfPositionOnPrevLine = CharIndexOfPosition = CharIndexOfPositionOnNextLine = TextLength();
        return;
    }
    CharIndexOfPositionOnPrevLine = CharIndexOfPosition = CharIndexOfPositionOnNextLine = -1;
    const std::int64_t X0 = FClientRectActual.Left - OffsetX();
    std::int64_t Y = FClientRectActual.Top - OffsetY();
    const TZpVisualLine *Prev = nullptr, *PrevPrev = nullptr;
    bool Found = false;
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine()) {
        L->UpdateVisualData(AvailableWidth);
        for (const TZpVisualLine *V = L->FirstVisualLine(); V; V = V->NextLine()) {
            if (Found) {
                // The hit was the row before this one, possibly in the line above, so this row
                // gives the last answer and the search ends.
                CharIndexOfPositionOnNextLine = V->GetIndexOfPosition(SearchedX, X0);
                return;
            }
            if (SearchedY < Y + V->TextHeight()) {
                Found = true;
                CharIndexOfPosition = V->GetIndexOfPosition(SearchedX, X0);
                CharIndexOfPositionOnPrevLine = Prev ? Prev->GetIndexOfPosition(SearchedX, X0) : CharIndexOfPosition;
            }
            PrevPrev = Prev;
            Prev = V;
            Y += V->TextHeight();
        }
    }
    // Below the last row: the last row answers.
    if (!Found && Prev) {
        CharIndexOfPosition = Prev->GetIndexOfPosition(SearchedX, X0);
        CharIndexOfPositionOnPrevLine = PrevPrev ? PrevPrev->GetIndexOfPosition(SearchedX, X0) : CharIndexOfPosition;
    }
}

std::int64_t TZpTextData::GetIndexOfBeginOfVisualLine(std::int64_t aIndexOnLine)
{
    const std::int64_t W = GetAwailableWidth();
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine()) {
        // Lines that end before the index are passed over without building their rows.
        if (L->IndexOfFirstChar() + L->LengthWithoutEnding() < aIndexOnLine)
            continue;
        L->UpdateVisualData(W);
        const std::int64_t R = L->GetIndexOfBeginOfVisualLine(aIndexOnLine);
        if (R >= 0)
            return R;
        return L->NextLine() ? L->NextLine()->IndexOfFirstChar() : TextLength();
    }
    return TextLength();
}

std::int64_t TZpTextData::GetIndexOfEndOfVisualLine(std::int64_t aIndexOnLine)
{
    const std::int64_t W = GetAwailableWidth();
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine()) {
        if (L->IndexOfFirstChar() + L->LengthWithoutEnding() < aIndexOnLine)
            continue;
        L->UpdateVisualData(W);
        // The rows cover the line without its separator, so the end found for a line's last row
        // lies before the separator.
        const std::int64_t R = L->GetIndexOfEndOfVisualLine(aIndexOnLine);
        if (R >= 0)
            return R;
        return L->NextLine() ? L->NextLine()->IndexOfFirstChar() : TextLength();
    }
    return TextLength();
}

// A separator belongs to the line it ends: in a text of two letters, CRLF and two more letters,
// index 3 gives the first line and index 4 the second, with the first as PrevLine. An index past
// the end gives the last line; null comes back only when there are no lines.
TZpTextLine *TZpTextData::GetPrevLineAndLineFromCharIndex(std::int64_t aCharIndex, TZpTextLine *&PrevLine) const
{
    PrevLine = nullptr;
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine()) {
        if (aCharIndex < L->IndexAfterEnding() || !L->NextLine())
            return L;
        PrevLine = L;
    }
    return nullptr;
}

int TZpTextData::GetTextLinesCount() const
{
    int N = 0;
    for (TZpTextLine *L = FFirstLine.get(); L; L = L->NextLine())
        ++N;
    return N;
}

TZpTextLine *TZpTextData::GetTextLine(int Index) const
{
    TZpTextLine *L = FFirstLine.get();
    for (; L && Index > 0; --Index)
        L = L->NextLine();
    // A negative index never enters the loop and gives null, as does one past the last line.
    return Index == 0 ? L : nullptr;
}

// ---- scrolling and the caret ----

std::int64_t TZpTextData::OffsetX() const
{
    // The bar's position is the one place where the offset is kept; without a bar the text does
    // not scroll that way.
    return FHScrollBar ? FHScrollBar->Position() : 0;
}

std::int64_t TZpTextData::OffsetY() const
{
    return FVScrollBar ? FVScrollBar->Position() : 0;
}

void TZpTextData::SetOffsetX(std::int64_t X)
{
    SetOffsetXY(X, OffsetY());
}

void TZpTextData::SetOffsetY(std::int64_t Y)
{
    SetOffsetXY(OffsetX(), Y);
}

// The common path for setting offsets. It limits them, hands the bars their ranges, asks for a
// repaint and moves the caret.
void TZpTextData::SetOffsetXY(std::int64_t X, std::int64_t Y)
{
    // The lower limit is applied last, so text smaller than the page gives 0. With text 500 wide
    // and a page of 200, an offset of 400 becomes 300.
    X = FHScrollBar ? std::max<std::int64_t>(std::min(X, TextWidth() - FPageSX), 0) : 0;
    Y = FVScrollBar ? std::max<std::int64_t>(std::min(Y, TextHeight() - FPageSY), 0) : 0;
    if (FHScrollBar) {
        FHScrollBar->SetMin(0);
        FHScrollBar->SetMax(ToBarInt(TextWidth()));
        FHScrollBar->SetPageSize(ToBarInt(FPageSX));
        FHScrollBar->SetSmallChange(ToBarInt(FLineSX));
        FHScrollBar->SetLargeChange(ToBarInt(FPageSX));
        // The position goes last because the bar limits it by the range and page size it holds at
        // that moment.
        FHScrollBar->SetPosition(ToBarInt(X));
    }
    if (FVScrollBar) {
        FVScrollBar->SetMin(0);
        FVScrollBar->SetMax(ToBarInt(TextHeight()));
        FVScrollBar->SetPageSize(ToBarInt(FPageSY));
        FVScrollBar->SetSmallChange(ToBarInt(FLineSY));
        FVScrollBar->SetLargeChange(ToBarInt(FPageSY));
        FVScrollBar->SetPosition(ToBarInt(Y));
    }
    if (FParent && !HostDestroying())
        FParent->Invalidate();
    // RepairOffset must be false here: UpdateCaret calls this method when it repairs the offset,
    // and the two would otherwise call each other again.
    UpdateCaret(false, false);
}

bool TZpTextData::OwnsCaret() const
{
    // The handle is read only when one is allocated, and is then compared with the window that
    // holds the thread's caret.
    return FParent && FParent->HandleAllocated() && ZpCaret::Owner() == const_cast<TZpWinControl *>(FParent)->Handle();
}

// Creates, moves or destroys the system caret so that it matches the focus and the end of the
// selection. With RepairOffset it also scrolls that end into view, even when no caret is to be
// shown.
void TZpTextData::UpdateCaret(bool HideAndDestroy, bool RepairOffset)
{
    if (HostDestroying())
        HideAndDestroy = true;
    // Another control may have taken the thread's caret meanwhile.
    if (FCaretExists && !OwnsCaret())
        FCaretExists = false;
    const bool Wanted = !HideAndDestroy && FCaretEnabled && FParent && FParent->HandleAllocated() && FParent->Focused();
    if (!Wanted) {
        if (FCaretExists)
            DestroyCaret();
        FCaretExists = false;
        if (!RepairOffset)
            return;
    }
    const std::int64_t W = GetAwailableWidth();
    TPoint P = GetPositionOfSelectionEnd(W);
    if (RepairOffset && FVScrollBar && FHScrollBar) {
        const TRect &A = FClientRectActual;
        // The whole caret comes into view: a caret at the right or bottom edge would be clipped.
        std::int64_t DX = 0, DY = 0;
        if (P.X < A.Left)
            DX = P.X - A.Left;
        else if (P.X + 1 > A.Right)
            DX = P.X + 1 - A.Right;
        if (P.Y < A.Top)
            DY = P.Y - A.Top;
        else if (P.Y + FLineSY > A.Bottom)
            DY = std::max<std::int64_t>(P.Y + FLineSY - A.Bottom, 0);
        if (DX != 0 || DY != 0) {
            SetOffsetXY(OffsetX() + DX, OffsetY() + DY);
            // The offsets may have been limited on the way, so the position is read again rather
            // than computed from DX and DY.
            P = GetPositionOfSelectionEnd(W);
        }
    }
    if (!Wanted)
        return;
    // Before the first layout the caret takes its height from the font.
    if (FLineSY == 0) {
        CheckAndUpdateFont();
        FLineSX = FLineSY = FBorrowedFont ? FBorrowedFont->LineHeight() : 0;
    }
    if (!FCaretExists && FLineSY > 0) {
        const HWND Wnd = FParent->Handle();
        // The flag is set only when the caret was both created and shown; otherwise the next call
        // tries again.
        FCaretExists = CreateCaret(Wnd, 1, int(FLineSY)) && ShowCaret(Wnd);
    }
    if (FCaretExists)
        SetCaretPos(P.X, P.Y);
}

// Scrolls sideways with Shift held or when there is no vertical bar to move, and otherwise up or
// down. The offsets are limited on setting, so at the end of the text nothing moves and the result
// is false.
bool TZpTextData::DoMouseWheel(TShiftState Shift, int WheelDelta)
{
    if (!FVScrollBar || !FHScrollBar)
        return false;
    const std::int64_t OldX = OffsetX(), OldY = OffsetY();
    if (!FVScrollVisible || Shift.Contains(ssShift))
        SetOffsetX(OldX - GetScrollCount(WheelDelta, int(FLineSX)));
    else
        SetOffsetY(OldY - GetScrollCount(WheelDelta, int(FLineSY)));
    return OffsetX() != OldX || OffsetY() != OldY;
}

void TZpTextData::EventProcScrollChanged(TObject *)
{
    // The bar already holds the new position and the offsets are read from it, so a repaint is
    // enough.
    if (FParent && !HostDestroying())
        FParent->Invalidate();
    // The caret follows the text the bar moved.
    UpdateCaret(false, false);
}
