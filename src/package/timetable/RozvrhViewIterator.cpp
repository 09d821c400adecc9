// The timetable view's client-area iterator: every layout, paint, hit test and rectangle lookup
// walks the layout afresh (week, day, super group, group, then the group's time lines with their
// boxes and its lines with their items) and reports what meets the pass's clip rectangle.
#include "package/timetable/RozvrhView.h"
#include "package/timetable/RozvrhRects.h"

#include "package/visual/ZpCore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

using namespace RozvrhRects;

namespace {

// What a walk mode does at a header level of the given orientation.
bool HeaderLevelWalks(TAreaIterationMode Mode, TRozvrhOrientation Orientation, TRozvrhOrientation TimeLines)
{
    // Painting and point detection split the headers into two passes, one for the levels that run
    // with the time lines and one for the levels that run against them. The other three modes
    // visit the elements of each level, because they need complete positions or complete
    // coordinates.
    switch (Mode) {
    case aimCalcRects:
    case aimPaintData:
    case aimRectDetection: return true;
    case aimPaintTimeLineOrientedHeaders:
    case aimDetectPointPositionTimeLineOriented: return Orientation == TimeLines;
    case aimPaintReverseHeaders:
    case aimDetectPointPositionReverseToTimeLine: return Orientation != TimeLines;
    }
    return false;
}

// The two modes left out still walk the levels: one records the rectangles, the other finds its
// way down to the items.
bool HeaderLevelReports(TAreaIterationMode Mode)
{
    return Mode != aimCalcRects && Mode != aimPaintData;
}

// In these modes a button also counts as met when the clip lies beside it, in the row or column it
// heads. A point in the data area thus still finds its week, day, group and time box.
bool ExtendedHits(TAreaIterationMode Mode)
{
    return Mode == aimDetectPointPositionTimeLineOriented || Mode == aimDetectPointPositionReverseToTimeLine ||
           Mode == aimRectDetection;
}

// The modes that run along the time lines report the ruler, the time line headers and the time
// boxes. In the remaining modes iTimeLineIterator gives its sizes and returns before any callback.
bool TimeLineLevelReports(TAreaIterationMode Mode)
{
    return Mode == aimPaintTimeLineOrientedHeaders || Mode == aimDetectPointPositionTimeLineOriented ||
           Mode == aimRectDetection;
}

// Lines are stacked across the time axis, so they belong to the reverse passes. Rectangle
// detection takes in both directions and appears in this test and in the time line test.
bool LineLevelReports(TAreaIterationMode Mode)
{
    return Mode == aimPaintReverseHeaders || Mode == aimDetectPointPositionReverseToTimeLine ||
           Mode == aimRectDetection;
}

// Items have a painting mode of their own, so that they can be drawn after both header passes. In
// detection they are handled in the same walk as the lines.
bool ItemLevelWalks(TAreaIterationMode Mode)
{
    return Mode == aimPaintData || Mode == aimDetectPointPositionReverseToTimeLine || Mode == aimRectDetection;
}

// One of the four header levels (weeks, days, super groups, groups).
struct THeaderLevel
{
    // Zero or less makes the level show one empty slot in place of elements.
    int Count = 0;
    TRozvrhOrientation Orientation = roVertical;
    bool BandShown = false;
    // The depth of the header band across the level, already scaled; it takes room only while
    // BandShown is set.
    int BandSize = 0;
    // The scaled gap between two neighbouring elements. It is not added after the last one.
    int Space = 0;
    TColor SeparatorColor = 0;
    TTextOrientation TextOrientation = toHorizontal;
    // Which index of the walk's coordinate this level writes. The same member is compared with
    // W.Path, so one template serves the four levels.
    std::int32_t TRozvrhFocusCoordinates::*Field = nullptr;
    // The index that holds the focus; -1 matches no element.
    int FocusedIndex = -1;
    // Members of the callback record, not callbacks themselves. They are called through W.Procs,
    // which has its empty slots filled before the walk starts.
    THeaderButtonNotificationEvent TIteratorEventProcRec::*Button = nullptr;
    TSeparatorSpaceNotificationEvent TIteratorEventProcRec::*Separator = nullptr;
    TAreaNotificationEvent TIteratorEventProcRec::*Unused = nullptr;
    // Serves both as the size of the empty slot and as the least size of the level in either
    // direction.
    int LineHeight = 0;
};

// Reports a header button (or a time box's button) that meets the clip, or with extended hits
// one whose strip across the whole data area does.
void ReportButton(TIteratorWalk &W, THeaderButtonNotificationEvent TIteratorEventProcRec::*Slot,
    TRozvrhOrientation Orientation, const TRect &OffR, const TRect &AreaClip, bool Extended, bool Focused,
    TTextOrientation TextOrientation, const QString &Text, const QString &SubText)
{
    // Tells the callback whether the button itself was met (true) or just the strip it heads
    // (false).
    bool Direct = true;
    if (!RectsMeet(OffR, W.Clip)) {
        if (!Extended)
            return;
        // The strip keeps the button's extent along its axis and opens up the other one. A button
        // at (100, 0, 140, 20) with the data clip ending at 500 becomes (100, 0, 140, 500), so a
        // clip at (120, 300, 121, 301) is reported with Direct false.
        TRect Strip = OffR;
        if (Orientation == roHorizontal) {
            Strip.Top = 0;
            Strip.Bottom = W.DataClip.Bottom;
        } else {
            Strip.Left = 0;
            Strip.Right = W.DataClip.Right;
        }
        if (!RectsMeet(Strip, W.Clip))
            return;
        Direct = false;
    }
    (W.Procs.*Slot)(W.Canvas, Orientation, MovedRect(OffR, W.InternalOffset), MovedRect(AreaClip, W.InternalOffset), Text,
        SubText, Focused, TextOrientation, W.Coord, Direct);
}

// The two parts of a separator: the one inside its header down (or across) to the header's end,
// and the one across the whole unscrolled content; a part without width shows as one pixel.
void ReportSeparator(TIteratorWalk &W, TSeparatorSpaceNotificationEvent TIteratorEventProcRec::*Slot,
    TRozvrhOrientation Orientation, TColor Color, TRect HeaderPart, TRect DataPart)
{
    // Both parts arrive unscrolled and by value, so the shifts below leave the caller's rectangles
    // alone. A separator scrolls along its own axis and stays put on the other.
    const bool Horizontal = Orientation == roHorizontal;
    if (Horizontal) {
        // Scrolling comes before the clip tests, since the clip is given in scrolled client
        // coordinates. InternalOffset is added later, for the callback alone.
        HeaderPart.Offset(W.DX, 0);
        DataPart.Offset(W.DX, 0);
        // Boxes that touch leave no gap, and the data part then has equal edges. Moving the near
        // edge back turns 100..100 into 99..100, which gives the callback a line to draw or to
        // hit.
        if (DataPart.Right - DataPart.Left == 0)
            --DataPart.Left;
    } else {
        HeaderPart.Offset(0, W.DY);
        DataPart.Offset(0, W.DY);
        if (DataPart.Bottom - DataPart.Top == 0)
            --DataPart.Top;
    }
    // The parts are tested and reported separately. The flag after the clip rectangle tells them
    // apart: true for the header part, false for the data part.
    if (RectsMeet(HeaderPart, W.Clip))
        (W.Procs.*Slot)(W.Canvas, Orientation, Color, MovedRect(HeaderPart, W.InternalOffset),
            MovedRect(Horizontal ? W.TopClip : W.LeftClip, W.InternalOffset), true, W.Coord);
    if (RectsMeet(DataPart, W.Clip))
        (W.Procs.*Slot)(W.Canvas, Orientation, Color, MovedRect(DataPart, W.InternalOffset),
            MovedRect(W.DataClip, W.InternalOffset), false, W.Coord);
}

// A header level, described for a horizontal level (a vertical one exchanges the axes).
// Descend(Index, ViPos, HiPos, VBtnPos, HBtnPos, V, H, OwnV, OwnH, sizes...) walks the level below
// for element Index (-1: passing through, as under the first element) with the focus flags
// for the level below and the level's own ones.
template <class TRecord, class TText, class TDescend>
void WalkHeaderLevel(TIteratorWalk &W, const THeaderLevel &D, TAreaIterationMode Mode, int ViPos, int HiPos,
    int VBtnPos, int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize,
    int &VISize, TRecord &&Record, TText &&Text, TDescend &&Descend)
{
    const bool Horizontal = D.Orientation == roHorizontal;
    // The positions are by-value parameters, so these references change this call's own copies.
    // The level below receives the advanced values, while the caller's positions stay as they
    // were.
    int &BandPos = Horizontal ? HiPos : ViPos;
    int &BtnPos = Horizontal ? HBtnPos : VBtnPos;
    int &AlongSize = Horizontal ? HSize : VSize;
    int &CrossSize = Horizontal ? VSize : HSize;
    const bool OwnFlag = Horizontal ? HParentIsFocused : VParentIsFocused;
    // Builds a rectangle from a range along the level and a range across it. For along 10..50 and
    // across 0..20 a horizontal level gets (10, 0, 50, 20) and a vertical one (0, 10, 20, 50).
    auto Make = [Horizontal](int A0, int A1, int C0, int C1) {
        return Horizontal ? TRect(A0, C0, A1, C1) : TRect(C0, A0, C1, A1);
    };

    // The band.
    const int BandStart = BandPos;
    const int BandEnd = D.BandShown ? BandPos + D.BandSize : BandPos;
    // HISize gathers the band depths of the horizontal levels and VISize those of the vertical
    // ones. At the top of the walk they become the height of the top header and the width of the
    // left header.
    HISize = 0;
    VISize = 0;
    (Horizontal ? HISize : VISize) = D.BandShown ? D.BandSize : 0;
    // Must move before any descent: a lower level of the same orientation starts its band where
    // this one ends.
    BandPos = BandEnd;

    // Kept so that the size along the level can be taken as a difference at the end, whatever
    // position the level started from.
    const int Base = BtnPos;
    HSize = 0;
    VSize = 0;
    int InH = 0, InV = 0, InHI = 0, InVI = 0;
    const bool Walks = HeaderLevelWalks(Mode, D.Orientation, W.TimeLinesOrientation);
    // Taken once on entry, before any element changes W.Quiet. The level's own buttons and
    // separators therefore stay reported for elements off the detection path; what goes silent is
    // the content below them.
    const bool Reports = Walks && HeaderLevelReports(Mode) && !W.Quiet;
    const bool Extended = ExtendedHits(Mode);

    if (D.Count <= 0) {
        // One empty slot; nothing lies below it.
        const int A0 = BtnPos;
        // The slot has the height or width of one line, and the cross size is raised to the same
        // value at the end, so an empty level still takes up room in the layout.
        BtnPos += D.LineHeight;
        const TRect R = Make(A0, BtnPos, BandStart, BandEnd);
        if (Reports && RectsMeet(R, W.Clip))
            (W.Procs.*D.Unused)(W.Canvas, D.Orientation, MovedRect(R, W.InternalOffset));
    } else if (!Walks) {
        // A level that this mode does not walk adds its band and goes down once, with both focus
        // flags passed on unchanged. It does not set its own index in the coordinate.
        Descend(-1, ViPos, HiPos, VBtnPos, HBtnPos, VParentIsFocused, HParentIsFocused, VParentIsFocused,
            HParentIsFocused, InH, InV, InHI, InVI);
        // The size across is enough here. The levels that do walk in such a mode have the other
        // orientation, and it is this size by which they advance from one element to the next.
        CrossSize = Horizontal ? InV : InH;
    } else {
        for (int I = 0; I < D.Count; ++I) {
            // Set before the descent, so that reports from the levels below carry this index too.
            W.Coord.*D.Field = I;
            // An element has the focus only if the walked levels above it with the same
            // orientation have it as well. Index 2 of a level under an unfocused parent stays
            // unfocused even when FocusedIndex is 2.
            const bool Focused = I == D.FocusedIndex && OwnFlag;
            const bool WasQuiet = W.Quiet;
            // Elements off the path are still walked, because their sizes fix where the next
            // elements start. They are walked without reports, which spares the callbacks below
            // them.
            if (W.Path && W.Path->*D.Field != I)
                W.Quiet = true;
            // Only the flag of this level's own orientation is replaced by Focused; the other
            // passes through. The incoming flags follow a second time, for the group level, which
            // gives them to its time lines.
            Descend(I, ViPos, HiPos, VBtnPos, HBtnPos, Horizontal ? VParentIsFocused : Focused,
                Horizontal ? Focused : HParentIsFocused, VParentIsFocused, HParentIsFocused, InH, InV, InHI, InVI);
            // Puts back the value found before the element, not false, as an outer level may
            // already have silenced this branch.
            W.Quiet = WasQuiet;
            // The descent took the position by value, so it still marks the start of the element.
            // The button can be measured only now, once the content has told its size.
            const int A0 = BtnPos;
            BtnPos += Horizontal ? InH : InV;
            // Elements may differ in size across the level, for example groups with different
            // numbers of lines; the level is as large as its largest element.
            CrossSize = std::max(CrossSize, Horizontal ? InV : InH);
            const TRect R = Make(A0, BtnPos, BandStart, BandEnd);
            // The records keep unscrolled positions, and this mode is the one that writes them.
            // iItemIterator reads them back in the later passes.
            if (Mode == aimCalcRects)
                if (TRect *Button = Record(I))
                    *Button = R;
            if (Reports)
                ReportButton(W, D.Button, D.Orientation, Horizontal ? MovedRect(R, W.DX, 0) : MovedRect(R, 0, W.DY),
                    Horizontal ? W.TopClip : W.LeftClip, Extended, Focused, D.TextOrientation, Text(I), QString());
            // With three elements of 100 and a space of 4, starting at 0, the buttons lie at
            // 0..100, 104..204 and 208..308, and the level ends at 308.
            if (I < D.Count - 1) {
                const int S0 = BtnPos;
                BtnPos += D.Space;
                if (Reports) {
                    // Starts at this level's own band and runs to the end of the header, so it
                    // cuts through the bands of the levels below but not those above.
                    const TRect HeaderPart = Horizontal ? TRect(S0, BandStart, BtnPos, W.T.Bottom)
                                                        : TRect(BandStart, S0, W.L.Right, BtnPos);
                    const TRect DataPart = Horizontal ? TRect(S0, W.T.Bottom, BtnPos, W.L.Bottom)
                                                      : TRect(W.L.Right, S0, W.T.Right, BtnPos);
                    ReportSeparator(W, D.Separator, D.Orientation, D.SeparatorColor, HeaderPart, DataPart);
                }
            }
        }
        // Without this, later reports from the levels above would still name the last element
        // visited here.
        W.Coord.*D.Field = -1;
    }
    // The line height is the lower bound in both directions. It also covers a level passed
    // through, where the position along the level has not moved at all.
    AlongSize = std::max(BtnPos - Base, D.LineHeight);
    CrossSize = std::max(CrossSize, D.LineHeight);
    // The band depths come from the last descent and are added once, since the elements of a level
    // share the same bands.
    HISize += InHI;
    VISize += InVI;
}

template <class T>
T *At(std::vector<T> *V, int Index)
{
    // A nil vector and an index outside it both give nil. Callers can therefore chain lookups
    // through the record tree and need to test just the result.
    return V && Index >= 0 && Index < int(V->size()) ? &(*V)[std::size_t(Index)] : nullptr;
}

// The button rectangle of element I of a level's records (nil without a record).
template <class T>
auto ButtonOf(std::vector<T> *Records)
{
    // Nil tells WalkHeaderLevel to measure the element without storing its rectangle.
    return [Records](int I) -> TRect * {
        T *Record = At(Records, I);
        return Record ? &Record->ButtonR : nullptr;
    };
}

// A level that one of the view's axes lays out, at the pass's scale.
THeaderLevel AxisLevel(const TIteratorWalk &W, const TRozvrhVerticalHeaderCollection *Axis, int Space, TColor Color,
    std::int32_t TRozvrhFocusCoordinates::*Field, int FocusedIndex,
    THeaderButtonNotificationEvent TIteratorEventProcRec::*Button,
    TSeparatorSpaceNotificationEvent TIteratorEventProcRec::*Separator,
    TAreaNotificationEvent TIteratorEventProcRec::*Unused)
{
    // Bands, spaces and the line height go through W.Sized, so the levels share the scale set up
    // at the start of the pass. The other values are taken over as they are.
    THeaderLevel D;
    D.Count = Axis->Count();
    D.Orientation = Axis->Orientation();
    D.BandShown = Axis->Visible();
    D.BandSize = W.Sized(Axis->HeaderSize());
    D.Space = W.Sized(Space);
    D.SeparatorColor = Color;
    D.TextOrientation = Axis->TextOrientation();
    D.Field = Field;
    D.FocusedIndex = FocusedIndex;
    D.Button = Button;
    D.Separator = Separator;
    D.Unused = Unused;
    D.LineHeight = W.LineHeight;
    return D;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The passes

void TRozvrhView::ClientAreaIterator(TAreaIterationFunction AreaIterationFunction, TCanvas *Canvas,
    TPoint InternalOffset, TRect IterationClipRect, TAreaNotificationEvent UnusedWeekHeaderArea,
    TAreaNotificationEvent UnusedDayHeaderArea, TAreaNotificationEvent UnusedSuperGroupHeaderArea,
    TAreaNotificationEvent UnusedGroupHeaderArea, TAreaNotificationEvent HeaderConnerArea,
    TAreaNotificationEvent DataArea, TAreaNotificationEvent UnusedDataArea, TAreaNotificationEvent UnusedHeaderArea,
    THeaderButtonNotificationEvent WeekHeaderButtonArea, THeaderButtonNotificationEvent DayHeaderButtonArea,
    THeaderButtonNotificationEvent SuperGroupHeaderButtonArea, THeaderButtonNotificationEvent GroupHeaderButtonArea,
    THeaderButtonNotificationEvent TimeBoxNumButtonArea, THeaderButtonNotificationEvent TimeBoxTimeButtonArea,
    TSeparatorSpaceNotificationEvent WeekSeparatorArea, TSeparatorSpaceNotificationEvent DaySeparatorArea,
    TSeparatorSpaceNotificationEvent SuperGroupSeparatorArea, TSeparatorSpaceNotificationEvent GroupSeparatorArea,
    TSeparatorSpaceNotificationEvent TimeBoxSeparatorArea, TTimeRullerAreaNotificationEvent TimeRullerArea,
    THeaderButtonNotificationEvent TimeRullerHeaderArea, THeaderButtonNotificationEvent TimeLineHeaderArea,
    TLineAreaNotificationEvent LineArea, TItemAreaNotificationEvent ItemArea)
{
    // The members are filled by position and many have the same type, so two swapped entries would
    // still compile and send reports to the wrong callback. The order has to follow the
    // declaration of TIteratorEventProcRec.
    const TIteratorEventProcRec Procs{std::move(UnusedWeekHeaderArea), std::move(UnusedDayHeaderArea),
        std::move(UnusedSuperGroupHeaderArea), std::move(UnusedGroupHeaderArea), std::move(HeaderConnerArea),
        std::move(DataArea), std::move(UnusedDataArea), std::move(UnusedHeaderArea), std::move(WeekHeaderButtonArea),
        std::move(DayHeaderButtonArea), std::move(SuperGroupHeaderButtonArea), std::move(GroupHeaderButtonArea),
        std::move(TimeBoxNumButtonArea), std::move(TimeBoxTimeButtonArea), std::move(WeekSeparatorArea),
        std::move(DaySeparatorArea), std::move(SuperGroupSeparatorArea), std::move(GroupSeparatorArea),
        std::move(TimeBoxSeparatorArea), std::move(TimeRullerArea), std::move(TimeRullerHeaderArea),
        std::move(TimeLineHeaderArea), std::move(LineArea), std::move(ItemArea)};
    // The callbacks were moved into the record above, so the parameters must not be used from here
    // on.
    ClientAreaIterator(AreaIterationFunction, Canvas, InternalOffset, IterationClipRect, Procs);
}

void TRozvrhView::ClientAreaIterator(TAreaIterationFunction AreaIterationFunction, TCanvas *Canvas,
    TPoint InternalOffset, TRect IterationClipRect, const TIteratorEventProcRec &Procs)
{
    // Holds the state of one pass and is handed by reference through every level: clip, scroll
    // offsets, callbacks and the coordinate being built up.
    TIteratorWalk W;
    W.Function = AreaIterationFunction;
    W.Canvas = Canvas;
    W.InternalOffset = InternalOffset;
    W.Clip = IterationClipRect;
    // A copy, so that filling the empty slots below leaves the caller's record unchanged.
    W.Procs = Procs;
    // Has to be read from the slots before they are filled; afterwards ItemArea is set in any case
    // and the test would tell nothing.
    W.SkipItems = AreaIterationFunction == aifRectDetection && !Procs.ItemArea;
    W.Path = AreaIterationFunction == aifRectDetection ? FRectDetPath : nullptr;
    // Empty slots are served by the do-nothing procedures, so that the walk calls every slot.
    auto Area = [this](TAreaNotificationEvent &E) {
        if (!E)
            E = [this](TCanvas *C, TRozvrhOrientation O, const TRect &R) { AreaNullProc(C, O, R); };
    };
    auto Button = [this](THeaderButtonNotificationEvent &E) {
        if (!E)
            E = [this](TCanvas *C, TRozvrhOrientation O, const TRect &R, const TRect &A, const QString &T,
                    const QString &S, bool F, TTextOrientation TO, const TRozvrhFocusCoordinates &FC,
                    bool D) { HeaderButtonNullProc(C, O, R, A, T, S, F, TO, FC, D); };
    };
    auto Separator = [this](TSeparatorSpaceNotificationEvent &E) {
        if (!E)
            E = [this](TCanvas *C, TRozvrhOrientation O, TColor Color, const TRect &R, const TRect &A, bool H,
                    const TRozvrhFocusCoordinates &FC) { SeparatorNullProc(C, O, Color, R, A, H, FC); };
    };
    TIteratorEventProcRec &P = W.Procs;
    for (TAreaNotificationEvent *E : {&P.UnusedWeekHeaderArea, &P.UnusedDayHeaderArea, &P.UnusedSuperGroupHeaderArea,
             &P.UnusedGroupHeaderArea, &P.HeaderConnerArea, &P.DataArea, &P.UnusedDataArea, &P.UnusedHeaderArea})
        Area(*E);
    for (THeaderButtonNotificationEvent *E : {&P.WeekHeaderButtonArea, &P.DayHeaderButtonArea,
             &P.SuperGroupHeaderButtonArea, &P.GroupHeaderButtonArea, &P.TimeBoxNumButtonArea,
             &P.TimeBoxTimeButtonArea, &P.TimeRullerHeaderArea, &P.TimeLineHeaderArea})
        Button(*E);
    for (TSeparatorSpaceNotificationEvent *E : {&P.WeekSeparatorArea, &P.DaySeparatorArea,
             &P.SuperGroupSeparatorArea, &P.GroupSeparatorArea, &P.TimeBoxSeparatorArea})
        Separator(*E);
    // The remaining three slots each have a callback type of their own, so they are filled singly
    // rather than in a loop.
    if (!P.TimeRullerArea)
        P.TimeRullerArea = [this](TCanvas *C, TRozvrhOrientation O, const TRect &R,
                               const TRozvrhFocusCoordinates &FC) { TimeRullerNullProc(C, O, R, FC); };
    if (!P.LineArea)
        P.LineArea = [this](TCanvas *C, TRozvrhOrientation O, const TRect &R, const TRect &A, bool F,
                         const TRozvrhFocusCoordinates &FC) { LineNullProc(C, O, R, A, F, FC); };
    if (!P.ItemArea)
        P.ItemArea = [this](TCanvas *C, TRozvrhOrientation O, const TRect &OR, const TRect &R, const TRect &DC,
                         const TRect &IC, TRozvrhDataItem *I,
                         const TRozvrhFocusCoordinates &FC) { ItemNullProc(C, O, OR, R, DC, IC, I, FC); };

    // Each pass starts from a fresh coordinate; the levels then set their index on the way down
    // and put it to -1 on leaving.
    W.Coord = ZeroFocCoord();
    // Copies of the header rectangles. The calculating pass replaces the fields after its walk,
    // while these keep the values the walk was given.
    W.T = FTopHeaderRect;
    W.L = FLeftHeaderRect;
    W.C = GetComponentClientRectActual();
    W.K = FHeaderSeparatorRect;
    W.DX = FXOffset;
    W.DY = FYOffset;
    // The clip areas reach to the edge of the client area, not just to the end of the content, and
    // do not scroll. The data clip is what the two headers leave free.
    W.TopClip = W.T;
    W.TopClip.Right = W.C.Right;
    W.LeftClip = W.L;
    W.LeftClip.Bottom = W.C.Bottom;
    W.DataClip = TRect(W.L.Right, W.T.Bottom, W.C.Right, W.C.Bottom);
    W.TimeLinesOrientation = FTimeLines->Orientation();
    W.Scale = FLayoutRatio;
    // Scaled once here, so that the layout, the line slots and the item blocks agree to the pixel.
    W.LineHeight = W.Sized(FLineSY);
    W.RulerDepth = W.Sized(GetZpCore()->GetDPIInfo(this)->GetDPIpix(18));
    W.NumberPart = W.Sized(FHodNumHeaderSY);
    W.TimePart = W.Sized(FHodHodHeaderSY);
    const TRect &T = W.T, &L = W.L, &C = W.C;
    const int DX = W.DX, DY = W.DY;

    int HSize = 0, VSize = 0, HISize = 0, VISize = 0;
    auto Walk = [&](TAreaIterationMode Mode) {
        // Bands start at 0 in both directions, and elements start behind the headers: vertically
        // at the bottom of the top header, horizontally at the right of the left one. Both focus
        // flags start as true, so the outermost index alone decides.
        iWeekIterator(W, Mode, 0, 0, T.Bottom, L.Right, true, true, HSize, VSize, HISize, VISize, &FData);
    };
    // The five area reports; painting makes them untested.
    auto Areas = [&](bool Test) {
        auto Report = [&](TAreaNotificationEvent &Slot, TRozvrhOrientation O, const TRect &R) {
            if (!Test || RectsMeet(R, W.Clip))
                Slot(W.Canvas, O, MovedRect(R, W.InternalOffset));
        };
        // Take a left header of (0, 40, 60, 440), a top header of (60, 0, 660, 40), a client area
        // of 800 by 600 and no scrolling. The data area is then (60, 40, 660, 440).
        Report(P.DataArea, roHorizontal,
            TRect(L.Right, T.Bottom, L.Right + (T.Right - T.Left) + DX, T.Bottom + (L.Bottom - L.Top) + DY));
        // With the same numbers the unused parts are (660, 40, 800, 440) to the right and (60,
        // 440, 800, 600) below, so the corner belongs to the lower one. The header remainders are
        // (660, 0, 800, 40) and (0, 440, 60, 600).
        Report(P.UnusedDataArea, roHorizontal, TRect(T.Right + DX, T.Bottom, C.Right, L.Bottom + DY));
        Report(P.UnusedDataArea, roVertical, TRect(L.Right, L.Bottom + DY, C.Right, C.Bottom));
        Report(P.UnusedHeaderArea, roHorizontal, TRect(T.Right + DX, T.Top, C.Right, T.Bottom));
        Report(P.UnusedHeaderArea, roHorizontal, TRect(L.Left, L.Bottom + DY, L.Right, C.Bottom));
    };

    switch (AreaIterationFunction) {
    case aifCalcRects: {
        Walk(aimCalcRects);
        // The sizes are set first and the headers moved apart afterwards, because each one's final
        // place depends on the other's depth. With HSize 600, HISize 40, VSize 400 and VISize 60,
        // and headers starting from 0, the top header ends up as (60, 0, 660, 40) and the left one
        // as (0, 40, 60, 440).
        TRect &TH = FTopHeaderRect, &LH = FLeftHeaderRect;
        TH.Right = TH.Left + HSize;
        TH.Bottom = TH.Top + HISize;
        LH.Bottom = LH.Top + VSize;
        LH.Right = LH.Left + VISize;
        // Read before Left changes, as the move must keep the width; the height below is treated
        // the same way.
        const int Width = TH.Right - TH.Left;
        TH.Left = LH.Right;
        TH.Right = TH.Left + Width;
        const int Height = LH.Bottom - LH.Top;
        LH.Top = TH.Bottom;
        LH.Bottom = LH.Top + Height;
        FHeaderSeparatorRect = TRect(0, 0, LH.Right, TH.Bottom);
        break;
    }
    case aifPaint:
        // The order is the painting order: backgrounds, then headers with their separators and
        // lines, then the items on top. An item painted earlier would be crossed by the
        // separators' data parts.
        Areas(false);
        Walk(aimPaintTimeLineOrientedHeaders);
        Walk(aimPaintReverseHeaders);
        Walk(aimPaintData);
        if (FOptions.Contains(rhoAddFrame) && Canvas) {
            // One-pixel lines just outside the unscrolled content, over everything.
            Canvas->Brush()->SetStyle(bsSolid);
            Canvas->Brush()->SetColor(clBlack);
            // For content ending at 660 and 440 the strips cover x 660..661, y 440..441, x -1..0
            // and y -1..0. The strips on the left and at the top need an InternalOffset to fall
            // inside a canvas that starts at 0.
            for (const TRect &R : {TRect(T.Right, -1, T.Right + 1, L.Bottom), TRect(-1, L.Bottom, T.Right + 1, L.Bottom + 1),
                     TRect(-1, -1, 0, L.Bottom + 1), TRect(-1, -1, T.Right + 1, 0)})
                Canvas->FillRect(MovedRect(R, W.InternalOffset));
        }
        break;
    case aifDetectPointPosition:
        // Clears what an earlier detection found, before any callback of this pass can record
        // something new.
        ResetDetectionState();
        Areas(true);
        // The first walk finds the elements along the time axis and the second those across it, so
        // neither report carries the whole coordinate on its own.
        Walk(aimDetectPointPositionTimeLineOriented);
        Walk(aimDetectPointPositionReverseToTimeLine);
        break;
    case aifRectDetection:
        ResetDetectionState();
        Areas(true);
        // A single walk through the elements of all header levels. A report from a time line or an
        // item here has its week, day, super group and group set together.
        Walk(aimRectDetection);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The header levels

void TRozvrhView::iWeekIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos,
    int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
    PRozvrhViewData Data)
{
    // Built afresh on each call, so a change of settings or focus takes effect with the next pass
    // and no cached level needs refreshing.
    const THeaderLevel D = AxisLevel(W, FWeeks.get(), FWeekSpace, ColorOfWeekSpace(), &TRozvrhFocusCoordinates::WeekIdx,
        FAktFocus.WeekIdx, &TIteratorEventProcRec::WeekHeaderButtonArea, &TIteratorEventProcRec::WeekSeparatorArea,
        &TIteratorEventProcRec::UnusedWeekHeaderArea);
    WalkHeaderLevel(W, D, Mode, ViPos, HiPos, VBtnPos, HBtnPos, VParentIsFocused, HParentIsFocused, HSize, VSize,
        HISize, VISize, ButtonOf(Data), [&](int I) { return FWeeks->GetWeek(I)->Text(); },
        [&](int I, int Vi, int Hi, int VB, int HB, bool VF, bool HF, bool, bool, int &H, int &V, int &HI, int &VI) {
            // Passing through uses the records of the first week but gives no week to the days.
            // Days walked under it then ask for their text with a nil week.
            iDayIterator(W, Mode, Vi, Hi, VB, HB, VF, HF, H, V, HI, VI, At(Data, std::max(I, 0)),
                I < 0 ? nullptr : FWeeks->GetWeek(I));
        });
}

void TRozvrhView::iDayIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos,
    int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
    PRozvrhViewWeekData WeekData, TRozvrhWeek *Week)
{
    const THeaderLevel D = AxisLevel(W, FDays.get(), FDaySpace, ColorOfDaySpace(), &TRozvrhFocusCoordinates::DayIdx,
        FAktFocus.DayIdx, &TIteratorEventProcRec::DayHeaderButtonArea, &TIteratorEventProcRec::DaySeparatorArea,
        &TIteratorEventProcRec::UnusedDayHeaderArea);
    // Nil when the week has no record, and it stays nil further down. The walk itself goes on, as
    // the counts come from the axes and not from the records.
    std::vector<TRozvrhViewDayData> *Days = WeekData ? &WeekData->DayData : nullptr;
    WalkHeaderLevel(W, D, Mode, ViPos, HiPos, VBtnPos, HBtnPos, VParentIsFocused, HParentIsFocused, HSize, VSize,
        HISize, VISize, ButtonOf(Days), [&](int I) { return FDays->GetDay(I)->DispText(Week); },
        [&](int I, int Vi, int Hi, int VB, int HB, bool VF, bool HF, bool, bool, int &H, int &V, int &HI, int &VI) {
            iSuperGroupIterator(W, Mode, Vi, Hi, VB, HB, VF, HF, H, V, HI, VI, At(Days, std::max(I, 0)));
        });
}

void TRozvrhView::iSuperGroupIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos,
    int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
    PRozvrhViewDayData DayData)
{
    const THeaderLevel D = AxisLevel(W, FSuperGroups.get(), FSuperGroupSpace, ColorOfSuperGroupSpace(),
        &TRozvrhFocusCoordinates::SuperGroupIdx, FAktFocus.SuperGroupIdx,
        &TIteratorEventProcRec::SuperGroupHeaderButtonArea, &TIteratorEventProcRec::SuperGroupSeparatorArea,
        &TIteratorEventProcRec::UnusedSuperGroupHeaderArea);
    std::vector<TRozvrhViewSuperGroupData> *Supers = DayData ? &DayData->SuperGroupData : nullptr;
    WalkHeaderLevel(W, D, Mode, ViPos, HiPos, VBtnPos, HBtnPos, VParentIsFocused, HParentIsFocused, HSize, VSize,
        HISize, VISize, ButtonOf(Supers), [&](int I) { return FSuperGroups->GetSuperGroup(I)->Zkratka(); },
        [&](int I, int Vi, int Hi, int VB, int HB, bool VF, bool HF, bool, bool, int &H, int &V, int &HI, int &VI) {
            // Unlike the week, the super group is resolved to the first one when passing through,
            // because the group level takes its count from it. Index 0 exists here: a level
            // without elements does not descend.
            iGroupIterator(W, Mode, Vi, Hi, VB, HB, VF, HF, H, V, HI, VI, At(Supers, std::max(I, 0)),
                FSuperGroups->GetSuperGroup(std::max(I, 0)));
        });
}

void TRozvrhView::iGroupIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos,
    int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
    PRozvrhViewSuperGroupData SuperGroupData, TRozvrhSuperGroup *SuperGroup)
{
    // The groups of all super groups take the super groups' orientation and group-header settings.
    TRozvrhGroups *Groups = SuperGroup ? SuperGroup->Groups() : nullptr;
    // Starts from the super group axis for the orientation; the count, the band and the text
    // direction are then replaced by those of the groups.
    THeaderLevel D = AxisLevel(W, FSuperGroups.get(), FGroupSpace, ColorOfGroupSpace(),
        &TRozvrhFocusCoordinates::GroupIdx, FAktFocus.GroupIdx, &TIteratorEventProcRec::GroupHeaderButtonArea,
        &TIteratorEventProcRec::GroupSeparatorArea, &TIteratorEventProcRec::UnusedGroupHeaderArea);
    // A super group without a group list counts as empty and gets the single unused slot.
    D.Count = Groups ? Groups->Count() : 0;
    D.BandShown = FSuperGroups->GroupHeaderVisible();
    D.BandSize = W.Sized(FSuperGroups->GroupHeaderHeaderSize());
    D.TextOrientation = FSuperGroups->GroupHeaderTextOrientation();
    std::vector<TRozvrhViewGroupData> *GroupData = SuperGroupData ? &SuperGroupData->GroupData : nullptr;
    WalkHeaderLevel(W, D, Mode, ViPos, HiPos, VBtnPos, HBtnPos, VParentIsFocused, HParentIsFocused, HSize, VSize,
        HISize, VISize, ButtonOf(GroupData), [&](int I) { return Groups->GetGroup(I)->Zkratka(); },
        [&](int I, int Vi, int Hi, int VB, int HB, bool VF, bool HF, bool OwnV, bool OwnH, int &H, int &V, int &HI,
            int &VI) {
            // The time lines with the group's own flags, the lines with the group's focus; the
            // group spans the larger of the two.
            PRozvrhViewGroupData Group = At(GroupData, std::max(I, 0));
            // Both walks below start from the same position, as the time lines and the lines cover
            // the same area in different directions. Each has its own sizes, so that neither
            // overwrites the other's.
            int TH = 0, TV = 0, THI = 0, TVI = 0, LH = 0, LV = 0, LHI = 0, LVI = 0;
            iTimeLineIterator(W, Mode, Vi, Hi, VB, HB, OwnV, OwnH, TH, TV, THI, TVI, Group);
            iLineIterator(W, Mode, Vi, Hi, VB, HB, VF, HF, LH, LV, LHI, LVI, Group);
            H = std::max(TH, LH);
            V = std::max(TV, LV);
            HI = std::max(THI, LHI);
            VI = std::max(TVI, LVI);
        });
}

// ---------------------------------------------------------------------------------------------
// Time lines, lines and items

void TRozvrhView::iTimeLineIterator(TIteratorWalk &W, TAreaIterationMode Mode, int ViPos, int HiPos, int VBtnPos,
    int HBtnPos, bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
    PRozvrhViewGroupData GroupData)
{
    const bool Horizontal = W.TimeLinesOrientation == roHorizontal;
    const TTimeLineOptions Options = FTimeLines->Options();
    const TTimeLineMode LineMode = FTimeLines->TimeLineMode();
    const bool ShowNumbers = LineMode == tlmTimeBoxNumOnly || LineMode == tlmFullTimeBox;
    const bool ShowTimes = LineMode == tlmTimeBoxTimeOnly || LineMode == tlmFullTimeBox;
    // A part that is not shown has size 0, so the sums and rectangles below need no special case
    // for it.
    const int NumberPart = ShowNumbers ? W.NumberPart : 0;
    const int TimePart = ShowTimes ? W.TimePart : 0;
    const int Count = FTimeLines->Count();
    const int Ruler = Options.Contains(rhoShowTimeRuler) ? W.RulerDepth : 0;
    int Band = Ruler;
    // The ruler's depth counts even when the time line headers are hidden. Two time lines with
    // parts of 15 and 12 under a ruler of 10 give 10 + 2 * 27 = 64.
    if (FTimeLines->Visible())
        Band += Count * NumberPart + Count * TimePart;
    const bool Proportional = Options.Contains(rhoTimeProportional);
    // In proportional mode the length follows the time span, and a zero FBoxSXTime gives 0 instead
    // of a division by zero. Span 600, FBoxSX 40, FBoxSXTime 60 and scale 1 give 400. Otherwise
    // the time line with the most boxes sets one length for all.
    const int Length = Proportional ? (FBoxSXTime == 0 ? 0 : RoundHalfEven((FTimeMax - FTimeMin) * FBoxSX * W.Scale / FBoxSXTime))
                                    : W.Sized(FBoxSX * FTimeLines->MaxCountOfTimeBoxes());
    const int LH = W.LineHeight;
    // The sizes are set in every mode, ahead of the early return, because the levels above use
    // them to place their next element.
    HISize = Horizontal ? Band : 0;
    VISize = Horizontal ? 0 : Band;
    HSize = Horizontal ? std::max(Length, LH) : LH;
    VSize = Horizontal ? LH : std::max(Length, LH);

    // The ruler's rectangle, unscrolled. Without a ruler it has no depth, yet its edges along the
    // axis remain the zero point for the boxes and the items.
    const TRect R = Horizontal ? TRect(HBtnPos, HiPos, HBtnPos + Length, HiPos + Ruler)
                               : TRect(ViPos, VBtnPos, ViPos + Ruler, VBtnPos + Length);
    // iItemIterator places the blocks along the time axis from this rectangle, so a calculating
    // pass has to come before any pass with items.
    if (Mode == aimCalcRects && GroupData)
        GroupData->TimeLineR = R;
    if (!TimeLineLevelReports(Mode) || W.Quiet)
        return;
    ++FTimeLineWalks;
    const bool Extended = ExtendedHits(Mode);
    const TRozvrhOrientation O = W.TimeLinesOrientation;
    const TRect &K = W.K;
    const TPoint &IO = W.InternalOffset;
    // The ruler and its header belong to no single time line or box, and the coordinate reported
    // with them has to say so.
    W.Coord.TimeLineIdx = -1;
    W.Coord.TimeBoxIdx = -1;

    // This piece lies in the corner between the headers, which does not scroll. The ruler itself,
    // just below, moves along its own axis.
    const TRect RulerHeader = Horizontal ? TRect(K.Left, K.Top, K.Right, R.Bottom) : TRect(K.Left, K.Top, R.Right, K.Bottom);
    if (RectsMeet(RulerHeader, W.Clip))
        W.Procs.TimeRullerHeaderArea(W.Canvas, O, MovedRect(RulerHeader, IO), MovedRect(K, IO), QString(), QString(), false,
            toHorizontal, W.Coord, true);
    const TRect RulerR = Horizontal ? MovedRect(R, W.DX, 0) : MovedRect(R, 0, W.DY);
    if (RectsMeet(RulerR, W.Clip))
        W.Procs.TimeRullerArea(W.Canvas, O, MovedRect(RulerR, IO), W.Coord);

    // Box offsets along the axis from the time line's start.
    auto BoxSpan = [&](const TTimeBox *Box, int B, int &Start, int &End) {
        if (Proportional) {
            // The same conversion from FTimeMin as for the items, so a block and a box with equal
            // times begin on the same pixel.
            Start = TimeSpanToPixels(Box->CasOd() - FTimeMin);
            End = Start + (TimeSpanToPixels(Box->CasDo() - FTimeMin) - Start);
        } else {
            // Each edge is rounded from its own product rather than added up from rounded widths.
            // With FBoxSX 11 and a ratio of 0.6 the edges are 0, 7, 13 and 20: the widths vary by
            // a pixel, but neighbours share their edge and no error builds up.
            Start = RoundHalfEven(B * FBoxSX * FPaintRatio);
            End = RoundHalfEven((B + 1) * FBoxSX * FPaintRatio);
        }
    };
    const auto NumberSlot = &TIteratorEventProcRec::TimeBoxNumButtonArea;
    const auto TimeSlot = &TIteratorEventProcRec::TimeBoxTimeButtonArea;
    const auto SepSlot = &TIteratorEventProcRec::TimeBoxSeparatorArea;
    const TColor SepColor = ColorOfTimeBoxSpace();
    const TRect &ButtonClip = Horizontal ? W.TopClip : W.LeftClip;

    // The rows of boxes start behind the ruler and are stacked across the time axis, one row for
    // each time line.
    int Row = Horizontal ? R.Bottom : R.Right;
    for (int T = 0; T < Count; ++T) {
        W.Coord.TimeLineIdx = T;
        const bool LineFocused = T == FAktFocus.TimeLineIdx;
        // A box needs the focus flag of the time axis as well as its own indices, whereas the time
        // line's header below goes by the line index alone.
        const bool Focused = LineFocused && (Horizontal ? HParentIsFocused : VParentIsFocused);
        const int RowA = Row, RowB = Row + NumberPart + TimePart;
        TTimeLine *Line = FTimeLines->GetLine(T);
        // The time line's title lies in the fixed corner, level with its row of boxes, and is
        // therefore tested without scrolling.
        const TRect Header = Horizontal ? TRect(K.Left, RowA, K.Right, RowB) : TRect(RowA, K.Top, RowB, K.Bottom);
        if (RectsMeet(Header, W.Clip)) {
            const QString Sub = Line->SubText();
            W.Procs.TimeLineHeaderArea(W.Canvas, O, MovedRect(Header, IO), MovedRect(K, IO), Line->Text(),
                Sub.isEmpty() ? QString() : QStringLiteral("(") + Sub + QStringLiteral(")"), LineFocused,
                FTimeLines->TextOrientation(), W.Coord, true);
        }
        TTimeBoxes *Boxes = Line->TimeBoxes();
        // The end of the box before, or the start of the axis. Vertical time lines run upwards, so
        // they begin at the bottom edge.
        int P = Horizontal ? R.Left : R.Bottom;
        for (int B = 0; B < Boxes->Count(); ++B) {
            W.Coord.TimeBoxIdx = B;
            const TTimeBox *Box = Boxes->GetBox(B);
            int Start = 0, End = 0;
            BoxSpan(Box, B, Start, End);
            const bool BoxFocused = Focused && B == FAktFocus.TimeBoxIdx;
            TRect NumberR, TimeR;
            if (Horizontal) {
                const int X0 = R.Left + Start, X1 = R.Left + End;
                // Fills whatever lies between the previous box and this one. Boxes at 0..50 and
                // 60..110 give the gaps 0..0 and 50..60, and a gap without width is widened in
                // ReportSeparator.
                ReportSeparator(W, SepSlot, O, SepColor, TRect(P, RowA, X0, W.T.Bottom), TRect(P, W.T.Bottom, X0, W.L.Bottom));
                NumberR = MovedRect(TRect(X0, RowA, X1, RowA + NumberPart), W.DX, 0);
                // The time part is measured from the far edge of the row and the number part from
                // the near edge, so each fits whether or not the other is shown.
                TimeR = MovedRect(TRect(X0, RowB - TimePart, X1, RowB), W.DX, 0);
                P = X1;
            } else {
                // Time grows upwards: with the bottom at 500, a box at offsets 0..40 covers
                // 460..500 and the next one, at 40..80, covers 420..460.
                const int Y1 = R.Bottom - Start, Y0 = Y1 - (End - Start);
                ReportSeparator(W, SepSlot, O, SepColor, TRect(RowA, Y1, W.L.Right, P), TRect(W.L.Right, Y1, W.T.Right, P));
                NumberR = MovedRect(TRect(RowA, Y0, RowA + NumberPart, Y1), 0, W.DY);
                TimeR = MovedRect(TRect(RowB - TimePart, Y0, RowB, Y1), 0, W.DY);
                P = Y0;
            }
            if (ShowNumbers)
                ReportButton(W, NumberSlot, O, NumberR, ButtonClip, Extended, BoxFocused,
                    FTimeLines->NumTextOrientation(), QString::number(Box->Number()), QString());
            if (ShowTimes)
                ReportButton(W, TimeSlot, O, TimeR, ButtonClip, Extended, BoxFocused, FTimeLines->TimeTextOrientation(),
                    Box->CasOdText(), Box->CasDoText());
        }
        // After the last box; the time box coordinate names the last box (or what the line
        // before left).
        if (Horizontal)
            ReportSeparator(W, SepSlot, O, SepColor, TRect(P, RowA, R.Right, W.T.Bottom),
                TRect(P, W.T.Bottom, R.Right, W.L.Bottom));
        else
            ReportSeparator(W, SepSlot, O, SepColor, TRect(RowA, R.Top, W.L.Right, P), TRect(W.L.Right, R.Top, W.T.Right, P));
        Row = RowB;
    }
    // Clears both indices, so that the lines walked next for the same group do not report a time
    // box with their coordinate.
    W.Coord.TimeLineIdx = -1;
    W.Coord.TimeBoxIdx = -1;
}

void TRozvrhView::iLineIterator(TIteratorWalk &W, TAreaIterationMode Mode, int, int, int VBtnPos, int HBtnPos,
    bool VParentIsFocused, bool HParentIsFocused, int &HSize, int &VSize, int &HISize, int &VISize,
    PRozvrhViewGroupData GroupData)
{
    const bool Horizontal = W.TimeLinesOrientation == roHorizontal;
    // Without a group record the group shows one line without items.
    const int Count = GroupData ? int(GroupData->LineData.size()) : 1;
    // Lines and items are decided separately: painting headers reports lines without items,
    // painting data reports items without lines, and detection may report both.
    const bool Reports = LineLevelReports(Mode) && !W.Quiet;
    const bool Items = ItemLevelWalks(Mode) && GroupData && !W.SkipItems && !W.Quiet;
    int Pos = Horizontal ? VBtnPos : HBtnPos;
    for (int N = 0; N < Count; ++N) {
        // Set before the items are walked, because iItemIterator compares it with the line index
        // the items carry.
        W.Coord.LineIdx = N;
        // Lines are stacked across the time axis, so the flag they need is that of the opposite
        // orientation, which includes the focus of the group itself.
        const bool Focused = N == FAktFocus.LineIdx && (Horizontal ? VParentIsFocused : HParentIsFocused);
        if (Items)
            iItemIterator(W, Mode, VBtnPos, HBtnPos, GroupData, &GroupData->LineData[std::size_t(N)]);
        const int Slot = Pos;
        Pos += W.LineHeight;
        if (Reports) {
            // Runs over the whole visible data area, not just the group's length, and scrolls only
            // in the direction in which the lines are stacked.
            const TRect R = Horizontal ? TRect(W.L.Right, Slot + W.DY, W.DataClip.Right, Slot + W.LineHeight + W.DY)
                                       : TRect(Slot + W.DX, W.T.Bottom, Slot + W.LineHeight + W.DX, W.DataClip.Bottom);
            if (RectsMeet(R, W.Clip))
                W.Procs.LineArea(W.Canvas, W.TimeLinesOrientation, MovedRect(R, W.InternalOffset),
                    MovedRect(W.DataClip, W.InternalOffset), Focused, W.Coord);
        }
    }
    W.Coord.LineIdx = -1;
    // A group record with no lines gives a count of 0 but still takes the room of one line.
    const int Across = std::max(Count * W.LineHeight, W.LineHeight);
    HSize = Horizontal ? W.LineHeight : Across;
    VSize = Horizontal ? Across : W.LineHeight;
    HISize = 0;
    VISize = 0;
}

void TRozvrhView::iItemIterator(TIteratorWalk &W, TAreaIterationMode Mode, int, int, PRozvrhViewGroupData GroupData,
    PRozvrhViewLineData LineData)
{
    // Blocks are placed from the recorded rectangles and the items' own indices. The walk's
    // positions are not used, which is why those parameters have no name.
    if (!ItemLevelWalks(Mode) || !LineData)
        return;
    const bool Horizontal = W.TimeLinesOrientation == roHorizontal;
    const bool Always = Mode == aimPaintData;
    // If the groups lie across the time axis, a group's button spans its lines. If they lie along
    // it, the lines are stacked inside the day, the week or the whole content, whichever of these
    // is the first to lie across.
    const bool GroupsAcross = FSuperGroups->Orientation() != W.TimeLinesOrientation;
    const bool ByDay = FDays->Orientation() != W.TimeLinesOrientation;
    const bool ByWeek = FWeeks->Orientation() != W.TimeLinesOrientation;
    const bool Proportional = FTimeLines->Options().Contains(rhoTimeProportional);
    const TRect Content(W.L.Right, W.T.Bottom, W.T.Right, W.L.Bottom);
    auto Lo = [Horizontal](const TRect &R) { return Horizontal ? R.Top : R.Left; };
    auto Hi = [Horizontal](const TRect &R) { return Horizontal ? R.Bottom : R.Right; };
    // The records an item's place names (nil outside the tree).
    auto GroupOf = [this](const TRozvrhDataItem *X) -> PRozvrhViewGroupData {
        // An index outside its level gives nil at that step, and nil is carried down to the
        // result.
        TRozvrhViewWeekData *Week = At(&FData, X->WeekIdx());
        TRozvrhViewDayData *Day = Week ? At(&Week->DayData, X->DayIdx()) : nullptr;
        TRozvrhViewSuperGroupData *Super = Day ? At(&Day->SuperGroupData, X->SuperGroupIdx()) : nullptr;
        return Super ? At(&Super->GroupData, X->GroupIdx()) : nullptr;
    };
    // The extent that holds the lines when the groups lie along the time axis.
    auto ExtentOf = [&](const TRozvrhDataItem *X, TRect &E) {
        TRozvrhViewWeekData *Week = At(&FData, X->WeekIdx());
        if (ByDay) {
            TRozvrhViewDayData *Day = Week ? At(&Week->DayData, X->DayIdx()) : nullptr;
            if (!Day)
                return false;
            E = Day->ButtonR;
        } else if (ByWeek) {
            if (!Week)
                return false;
            E = Week->ButtonR;
        } else {
            E = Content;
        }
        return true;
    };
    const int LH = W.LineHeight;
    // A hit test passes the lines it does not cross: the blocks of a line lie in its slot.
    if (!Always && GroupData) {
        const TRozvrhDataItem *Any = nullptr;
        // The first item that is not nil stands for the line. If it names another line or group
        // than the one being walked, the shortcut is not taken and the items are tested one by
        // one.
        for (const TRozvrhDataItem *X : LineData->Items)
            if ((Any = X) != nullptr)
                break;
        TRect E;
        if (Any && Any->LineIdx() == W.Coord.LineIdx && GroupOf(Any) == GroupData &&
            (GroupsAcross || ExtentOf(Any, E))) {
            const int Slot = (GroupsAcross ? Lo(GroupData->ButtonR) : Lo(E)) + Any->LineIdx() * LH;
            // 64 bits: a lookup's clip reaches the ends of the integers.
            const std::int64_t C0 = Horizontal ? std::int64_t(W.Clip.Top) - W.DY : std::int64_t(W.Clip.Left) - W.DX;
            const std::int64_t C1 = Horizontal ? std::int64_t(W.Clip.Bottom) - W.DY : std::int64_t(W.Clip.Right) - W.DX;
            // Ends are exclusive: a clip that begins exactly where the slot ends does not meet it.
            if (Slot + LH <= C0 || C1 <= Slot)
                return;
        }
    }
    for (int I = 0; I < int(LineData->Items.size()); ++I) {
        TRozvrhDataItem *Item = LineData->Items[std::size_t(I)];
        if (!Item)
            continue;
        // The position within the line's list, with empty entries counted, so the index can be
        // used on LineData->Items.
        W.Coord.ItemIdx = I;
        // Across the time axis: the item's own line slot first (it decides whether the item is
        // reported), then the whole join.
        PRozvrhViewGroupData Own = GroupOf(Item);
        if (!Own)
            continue;
        int Slot;
        TRect E;
        if (GroupsAcross)
            Slot = Lo(Own->ButtonR) + Item->LineIdx() * LH;
        else if (ExtentOf(Item, E))
            Slot = Lo(E) + Item->LineIdx() * LH;
        else
            continue;
        // The same test for each item, since an item's own line index decides its slot. It comes
        // before the join is followed, which keeps a hit test from walking chains it does not
        // need.
        if (!Always) {
            const std::int64_t C0 = Horizontal ? std::int64_t(W.Clip.Top) - W.DY : std::int64_t(W.Clip.Left) - W.DX;
            const std::int64_t C1 = Horizontal ? std::int64_t(W.Clip.Bottom) - W.DY : std::int64_t(W.Clip.Right) - W.DX;
            if (Slot + LH <= C0 || C1 <= Slot)
                continue;
        }
        // Items joined across lines form one block. Each member finds both ends from its own
        // place, so the links must not form a ring, or these loops would not end.
        TRozvrhDataItem *First = Item;
        while (First->PrevYConnected())
            First = First->PrevYConnected();
        TRozvrhDataItem *Last = Item;
        while (Last->NextYConnected())
            Last = Last->NextYConnected();
        PRozvrhViewGroupData FirstGroup = GroupOf(First);
        PRozvrhViewGroupData LastGroup = GroupOf(Last);
        // The block cannot be measured unless the records of both ends exist.
        if (!FirstGroup || !LastGroup)
            continue;
        int A0, A1;
        if (GroupsAcross) {
            A0 = Lo(FirstGroup->ButtonR) + First->LineIdx() * LH;
            A1 = Hi(LastGroup->ButtonR) - (int(LastGroup->LineData.size()) - 1 - Last->LineIdx()) * LH;
        } else {
            if (!ExtentOf(First, E))
                continue;
            // Both ends are measured in the extent of the join's first item, which replaces the
            // one found for the item itself.
            A0 = Lo(E) + First->LineIdx() * LH;
            A1 = Hi(E) - (int(FirstGroup->LineData.size()) - 1 - Last->LineIdx()) * LH;
        }
        // Along the time axis, from the time line of the join's first group.
        int S, En;
        if (Proportional) {
            S = TimeSpanToPixels(Item->CasOd() - FTimeMin);
            En = TimeSpanToPixels(Item->CasDoInDay() - FTimeMin);
        } else {
            // I2 names the last box covered, so the block ends where the next box would start.
            // Boxes 2 to 3, 40 wide at ratio 1, give 80..160, with the same rounding as the boxes
            // themselves.
            int I1 = 0, I2 = 0;
            GetTimeBoxIdx(Item->TimeLineIdx(), Item->CasOd(), Item->CasDo(), I1, I2);
            S = RoundHalfEven(I1 * FBoxSX * FPaintRatio);
            En = RoundHalfEven((I2 + 1) * FBoxSX * FPaintRatio);
        }
        const TRect &TL = FirstGroup->TimeLineR;
        TRect Chain, Part;
        if (Horizontal) {
            Chain = TRect(TL.Left + S, A0, TL.Left + En, A1);
            Part = TRect(TL.Left + S, Slot, TL.Left + En, Slot + LH);
        } else {
            // Vertical time is counted from the bottom, so the later end becomes the upper edge:
            // 80..160 under a bottom of 500 gives 340..420.
            Chain = TRect(A0, TL.Bottom - En, A1, TL.Bottom - S);
            Part = TRect(Slot, TL.Bottom - En, Slot + LH, TL.Bottom - S);
        }
        // Just the item's own line is tested against the clip, while the callback receives the
        // whole join. A hit in one line of a join is thus reported with the coordinate of that
        // line.
        Part.Offset(W.DX, W.DY);
        if (Always || RectsMeet(Part, W.Clip))
            W.Procs.ItemArea(W.Canvas, W.TimeLinesOrientation, Chain,
                MovedRect(MovedRect(Chain, W.DX, W.DY), W.InternalOffset), MovedRect(W.DataClip, W.InternalOffset),
                MovedRect(W.Clip, W.InternalOffset), First, W.Coord);
    }
    // Leaves no item named in the line's own report, which follows this call during detection.
    W.Coord.ItemIdx = -1;
}
