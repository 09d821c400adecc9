// The timetable view's geometry: the header rectangles, the scrolling area and content ranges
// the base scrolls, window scrolling, the mapping between time and pixels, the time boxes of a
// span, the item of a line under a rectangle, the two mouse tests and the running focus frame.
#include "package/timetable/RozvrhView.h"
#include "package/timetable/RozvrhRects.h"

#include "package/visual/ZpGraphics.h"
#include "platform/Application.h"
#include "platform/Controls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace RozvrhRects;

namespace {

// The pixels of R's outline (the running frame's), cut to Limit.
QRegion OutlineOf(const TRect &R, const TRect &Limit)
{
    QRegion Out;
    if (R.IsEmpty())
        return Out;
    const QRect L = Limit.ToQRect();
    Out += QRect(R.Left, R.Top, R.Width(), 1) & L;
    Out += QRect(R.Left, R.Bottom - 1, R.Width(), 1) & L;
    Out += QRect(R.Left, R.Top, 1, R.Height()) & L;
    Out += QRect(R.Right - 1, R.Top, 1, R.Height()) & L;
    return Out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The header rectangles and the scrolling area

void TRozvrhView::PrepareRects()
{
    if (FTimeLines->Orientation() == roVertical) {
        SetLineCellSX(FLineSY);
        SetLineCellSY(FBoxSX);
    } else {
        SetLineCellSX(FBoxSX);
        SetLineCellSY(FLineSY);
    }
    if (!HandleAllocated())
        return;
    ClientAreaIterator(aifCalcRects, Canvas(), TPoint(0, 0), TRect(0, 0, 0, 0), TIteratorEventProcRec{});
}

int TRozvrhView::GetUpdatedXRange()
{
    return FTopHeaderRect.Right - FTopHeaderRect.Left;
}

int TRozvrhView::GetUpdatedYRange()
{
    return FLeftHeaderRect.Bottom - FLeftHeaderRect.Top;
}

int TRozvrhView::GetClientSXActual()
{
    return TZPPBaseViewer::GetClientSXActual() - (FLeftHeaderRect.Right - FLeftHeaderRect.Left);
}

int TRozvrhView::GetClientSYActual()
{
    return TZPPBaseViewer::GetClientSYActual() - (FTopHeaderRect.Bottom - FTopHeaderRect.Top);
}

TRect TRozvrhView::GetClientRectActual()
{
    if (FClientRectIsSpec)
        return FClientRectSpec;
    TRect R = GetComponentClientRectActual();
    R.Top += FTopHeaderRect.Bottom - FTopHeaderRect.Top;
    R.Left += FLeftHeaderRect.Right - FLeftHeaderRect.Left;
    return R;
}

TRect TRozvrhView::GetComponentClientRectActual()
{
    if (!FClientRectIsSpec)
        return TZPPBaseViewer::GetComponentClientRectActual();
    TRect R = FClientRectSpec;
    R.Top -= FTopHeaderRect.Bottom - FTopHeaderRect.Top;
    R.Left -= FLeftHeaderRect.Right - FLeftHeaderRect.Left;
    return R;
}

TRect TRozvrhView::GetClientDataRect()
{
    TRect R = GetClientRectActual();
    R.Right = R.Left + RoundHalfEven(FXRange * FPaintRatio);
    R.Bottom = R.Top + RoundHalfEven(FYRange * FPaintRatio);
    return R;
}

// ---------------------------------------------------------------------------------------------
// Time and pixels

int TRozvrhView::TimeSpanToPixels(TDateTime Span) const
{
    // Without a time scale every time lies at the start (the division has no meaning).
    if (FBoxSXTime == 0)
        return 0;
    const double Pixels = ((Span * FBoxSX) * FPaintRatio) / FBoxSXTime;
    // Times a whole number of seconds apart land on exact halves of a pixel; the few units in the
    // last place that the day fractions leave must not decide which way they round.
    return RoundHalfEven(std::nearbyint(Pixels * 1048576.0) / 1048576.0);
}

int TRozvrhView::TimeToTimeLinePixelOffset(TDateTime Time)
{
    return TimeSpanToPixels(Time - FTimeMin);
}

TDateTime TRozvrhView::TimeLinePixelOffsetToTime(int TimeLinePixelOffset)
{
    const double PixelsPerScale = FBoxSX * FPaintRatio;
    if (PixelsPerScale == 0)
        return FTimeMin;
    return TimeLinePixelOffset * FBoxSXTime / PixelsPerScale + FTimeMin;
}

void TRozvrhView::GetTimeBoxIdx(int TimeLineIdx, TDateTime CasOd, TDateTime CasDo, int &Idx1, int &Idx2)
{
    if (TimeLineIdx < 0 || TimeLineIdx >= FTimeLines->Count()) {
        Idx1 = Idx2 = -1;
        return;
    }
    const TTimeBoxes *Boxes = FTimeLines->GetLine(TimeLineIdx)->TimeBoxes();
    const int N = Boxes->Count();
    CasDo = SpanEndInDay(CasOd, CasDo);
    Idx1 = N - 1;
    while (Idx1 >= 0 && Boxes->GetBox(Idx1)->CasOd() > CasOd)
        --Idx1;
    if (Idx1 < 0)
        Idx1 = 0;
    Idx2 = 0;
    while (Idx2 < N && CasDo > Boxes->GetBox(Idx2)->CasDo())
        ++Idx2;
    if (Idx2 >= N)
        Idx2 = N - 1;
    if (Idx1 > Idx2)
        std::swap(Idx1, Idx2);
}

// ---------------------------------------------------------------------------------------------
// The item of a line under a rectangle, and the mouse tests

void TRozvrhView::ResetDetectionState()
{
    FLineAndRectToItemItemIdx = -1;
    FLineAndRectToItemDifference = 2147483647;
    FDetectedPointPosition = {};
    FDetectedPointCoordinates = ZeroFocSearchCoord();
    FDirectDetectedPointCoordinates = ZeroFocSearchCoord();
    for (TRect *R : {&FDetectedRect, &FDetectedVSeparatorRect, &FDetectedHSeparatorRect, &FDetectedItemRect,
             &FRectDetDetectedRect})
        *R = TRect(-1, -1, -1, -1);
    FRectDetDetectedRectXAssigned = false;
    FRectDetDetectedRectYAssigned = false;
    FDetectedItem = nullptr;
}

int TRozvrhView::LineAndRectToItem(const TRect &PosRect, int WeekIdx, int DayIdx, int SuperGroupIdx, int GroupIdx,
    int LineIdx, int TimeLineIdx)
{
    FLineAndRectToItemCoord = FocCoord(TimeLineIdx, -1, WeekIdx, DayIdx, SuperGroupIdx, GroupIdx, LineIdx, -1);
    TIteratorEventProcRec Procs;
    Procs.ItemArea = [this](TCanvas *Canvas, TRozvrhOrientation Orientation, const TRect &OriginalItemRect,
                         const TRect &ItemRect, const TRect &DataAreaClipRect, const TRect &IOIterationClipRect,
                         TRozvrhDataItem *Item, const TRozvrhFocusCoordinates &Coordinates) {
        LineAndRectToItemItemArea(Canvas, Orientation, OriginalItemRect, ItemRect, DataAreaClipRect,
            IOIterationClipRect, Item, Coordinates);
    };
    ClientAreaIterator(aifDetectPointPosition, Canvas(), TPoint(0, 0), PosRect, Procs);
    return FLineAndRectToItemItemIdx;
}

void TRozvrhView::LineAndRectToItemItemArea(TCanvas *, TRozvrhOrientation, const TRect &, const TRect &ItemRect,
    const TRect &, const TRect &IOIterationClipRect, TRozvrhDataItem *Item,
    const TRozvrhFocusCoordinates &ItemFocusCoordinates)
{
    const TRozvrhFocusCoordinates &Want = FLineAndRectToItemCoord;
    auto Matches = [](int Reported, int Wanted) { return Reported == Wanted || Reported == -1; };
    if (!Matches(ItemFocusCoordinates.WeekIdx, Want.WeekIdx) || !Matches(ItemFocusCoordinates.DayIdx, Want.DayIdx) ||
        !Matches(ItemFocusCoordinates.SuperGroupIdx, Want.SuperGroupIdx) ||
        !Matches(ItemFocusCoordinates.GroupIdx, Want.GroupIdx) || !Matches(ItemFocusCoordinates.LineIdx, Want.LineIdx))
        return;
    if (!Item || Item->TimeLineIdx() != Want.TimeLineIdx)
        return;
    // Along the time axis: the item's and the rectangle's extents.
    const bool Horizontal = FTimeLines->Orientation() == roHorizontal;
    const int I0 = Horizontal ? ItemRect.Left : ItemRect.Top, I1 = Horizontal ? ItemRect.Right : ItemRect.Bottom;
    const int C0 = Horizontal ? IOIterationClipRect.Left : IOIterationClipRect.Top;
    const int C1 = Horizontal ? IOIterationClipRect.Right : IOIterationClipRect.Bottom;
    const bool Overlaps = (C0 < I0 && I0 < C1) || (C0 < I1 && I1 < C1) || (C0 <= I0 && I1 <= C1) ||
                          (I0 <= C0 && C1 <= I1);
    if (!Overlaps)
        return;
    for (const int D : {std::abs(I0 - C0), std::abs(I1 - C0)})
        if (D < FLineAndRectToItemDifference) {
            FLineAndRectToItemItemIdx = ItemFocusCoordinates.ItemIdx;
            FLineAndRectToItemDifference = D;
        }
}

bool TRozvrhView::MouseInRange(const TPoint &MousePoint)
{
    const TRect R = GetClientRectActual();
    return R.Left <= MousePoint.X && MousePoint.X < R.Left + RoundHalfEven(GetXRange() * FPaintRatio) &&
           R.Top <= MousePoint.Y && MousePoint.Y < R.Top + RoundHalfEven(GetYRange() * FPaintRatio);
}

bool TRozvrhView::MouseInSelection(const TPoint &MousePoint)
{
    for (int I = PaintQueries()->SelRectCount() - 1; I >= 0; --I) {
        const TRect S = SelectionArea(I);
        if (S.Left <= MousePoint.X && MousePoint.X < S.Right && S.Top <= MousePoint.Y && MousePoint.Y < S.Bottom)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Window scrolling

void TRozvrhView::DeltaScroll(int DeltaX, int DeltaY)
{
    if (!HandleAllocated())
        return;
    // The frame does not travel with the pixels: it is taken off the picture here, and the paint
    // that renders the uncovered strips draws it round the focused cell's new place.
    QRegion OldFrame;
    if (FFocusRunVisible) {
        OldFrame = RunStrips();
        HideRunRects();
    }
    const TRect Client = TZPPBaseViewer::GetComponentClientRectActual();
    QRegion Moved = OldFrame;
    auto Scroll = [&](TRect R, int DX, int DY) {
        if (!IntersectRect(R, R, Client) || (DX == 0 && DY == 0))
            return;
        ScrollShownPicture(R, DX, DY);
        ScrollWindow(Handle(), DX, DY, &R, &R);
        const QRect Q = R.ToQRect();
        // Strips waiting to reach the screen moved with the window's pixels.
        FFrameDirty += (FFrameDirty & Q).translated(DX, DY) & Q;
        Moved += (OldFrame & Q).translated(DX, DY) & Q;
    };
    Scroll(GetClientRectActual(), DeltaX, DeltaY);
    TRect R = FLeftHeaderRect;
    R.Top += 1;
    R.Bottom -= 1;
    Scroll(R, 0, DeltaY);
    R = FTopHeaderRect;
    R.Left += 1;
    R.Right -= 1;
    Scroll(R, DeltaX, 0);
    // The old frame's pixels, where they were and where the scroll took them, come again from
    // the picture, which no longer holds the frame.
    MarkFrameDirty(Moved);
    if (DeltaX != 0)
        InvalidateTopHeader();
    if (DeltaY != 0)
        InvalidateLeftHeader();
}

bool TRozvrhView::KeepShownPicture()
{
    const int W = std::max(0, ClientWidth()), H = std::max(0, ClientHeight());
    if (FHelpBmp->Width() == W && FHelpBmp->Height() == H)
        return true;
    FHelpBmp->SetSize(W, H);
    FFrameDirty = QRegion();
    return false;
}

void TRozvrhView::ScrollShownPicture(const TRect &Area, int DX, int DY)
{
    if (!FHelpBmp || FHelpBmp->Width() != ClientWidth() || FHelpBmp->Height() != ClientHeight())
        return;
    TRect R;
    if (!IntersectRect(R, Area, TRect(0, 0, FHelpBmp->Width(), FHelpBmp->Height())))
        return;
    TRect Dest = R;
    Dest.Offset(DX, DY);
    if (!IntersectRect(Dest, Dest, R))
        return;
    const int Width = Dest.Width();
    auto Row = [&](int Y) {
        std::memmove(FHelpBmp->ScanLine(Y) + Dest.Left, FHelpBmp->ScanLine(Y - DY) + Dest.Left - DX,
            std::size_t(Width) * sizeof(std::uint32_t));
    };
    // Rows in the order that never reads a row already written.
    if (DY > 0)
        for (int Y = Dest.Bottom - 1; Y >= Dest.Top; --Y)
            Row(Y);
    else
        for (int Y = Dest.Top; Y < Dest.Bottom; ++Y)
            Row(Y);
}

// ---------------------------------------------------------------------------------------------
// The running focus frame

TRect TRozvrhView::RunLimitRect()
{
    TRect R = GetClientRectActual();
    R.Right = std::min(R.Right, R.Left + RoundHalfEven(GetXRange() * FPaintRatio));
    R.Bottom = std::min(R.Bottom, R.Top + RoundHalfEven(GetYRange() * FPaintRatio));
    return R;
}

void TRozvrhView::AddRunningRectangleToList(const TRect &R)
{
    if (std::find(FRunRectList.begin(), FRunRectList.end(), R) == FRunRectList.end())
        FRunRectList.push_back(R);
}

QRegion TRozvrhView::RunStrips()
{
    const TRect Limit = RunLimitRect();
    QRegion Out;
    for (const TRect &R : FRunRectList)
        Out += OutlineOf(R, Limit);
    return Out;
}

void TRozvrhView::DrawRunRects(bool OnlyPaint, int OldPhase)
{
    if (!FHelpBmp || FHelpBmp->Width() == 0 || FHelpBmp->Height() == 0)
        return;
    TCanvas *C = FHelpBmp->Canvas();
    const TRect Limit = RunLimitRect();
    HRGN Rgn = 0;
    RgnCreate(Rgn, Limit);
    C->SelectClipRgn(Rgn);
    RgnDelete(Rgn);
    for (const TRect &R : FRunRectList)
        DrawRunningFocusRect(C, R, Limit, OnlyPaint, OldPhase, FFocusRunPhase);
    C->SelectClipRgn(0);
    C->Flush();
}

void TRozvrhView::MarkFrameDirty(const QRegion &Region)
{
    // While painting, the paint itself says which of its strips still have to reach the screen.
    if (Region.isEmpty() || FInPaint || !HandleAllocated())
        return;
    FFrameDirty += Region;
    for (const QRect &Q : Region) {
        const TRect R(Q.left(), Q.top(), Q.right() + 1, Q.bottom() + 1);
        InvalidateRect(Handle(), &R, false);
    }
}

void TRozvrhView::ShowRunRects()
{
    if (FOptions.Contains(rhoHideFocus) || FRunRectList.empty())
        return;
    FFocusRunVisible = true;
    FFocusRunPhase = 0;
    DrawRunRects(true, 0);
    MarkFrameDirty(RunStrips());
}

void TRozvrhView::HideRunRects()
{
    if (FOptions.Contains(rhoHideFocus) || FRunRectList.empty() || !FFocusRunVisible)
        return;
    FFocusRunVisible = false;
    DrawRunRects(true, 0);
    MarkFrameDirty(RunStrips());
}

void TRozvrhView::ChangeRunRectsPhase()
{
    // A frame that is not on the picture is not stepped: half of its dashes would appear.
    if (FOptions.Contains(rhoHideFocus) || FRunRectList.empty() || !FFocusRunVisible)
        return;
    const int OldPhase = FFocusRunPhase;
    FFocusRunPhase = MakeRunningRectCorrection(OldPhase + 1);
    DrawRunRects(false, OldPhase);
    MarkFrameDirty(RunStrips());
}

void TRozvrhView::FocusRunTimerProc(TObject *)
{
    ChangeRunRectsPhase();
}
