// The timetable view's focus: normalisation of requested coordinates, the one commit with its
// veto and change events, scrolling into view, and the moves along one screen axis.
#include "package/timetable/RozvrhView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------
// Sizes read by the normalisation and the moves

bool TRozvrhView::EventsAllowed() const
{
    return !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning);
}

// Line counts belong to one group on one day of one week, so the limit must be read again whenever
// any of these indexes changes. A group without lines gives -1.
int TRozvrhView::LastLineOf(int Week, int Day, int SuperGroup, int Group)
{
    return int(DataGetGroupData(Week, Day, SuperGroup, Group)->LineData.size()) - 1;
}

// An index outside the collection gives -1, the same answer as a super group without groups, so
// the result can be used directly as the upper limit of the group index.
int TRozvrhView::LastGroupOf(int SuperGroup)
{
    if (SuperGroup < 0 || SuperGroup >= FSuperGroups->Count())
        return -1;
    return FSuperGroups->GetSuperGroup(SuperGroup)->Groups()->Count() - 1;
}

int TRozvrhView::LastTimeBoxOf(int TimeLine)
{
    if (TimeLine < 0 || TimeLine >= FTimeLines->Count())
        return -1;
    return FTimeLines->GetLine(TimeLine)->TimeBoxes()->Count() - 1;
}

// ---------------------------------------------------------------------------------------------
// Normalisation

void TRozvrhView::iLimitFocusIndex(std::int32_t &NewIndex, int ParentIndex, int MaxIndex)
{
    // The order of the tests matters. A negative request becomes 0, then a missing parent forces
    // -1, and otherwise the upper limit applies. A request of 5 with MaxIndex 3 gives 3. A request
    // of -1 gives 0 where the level has entries, but -1 where MaxIndex is -1, since 0 is then
    // above the limit. After this step -1 means that the level has nothing to focus.
    if (NewIndex < 0)
        NewIndex = 0;
    if (ParentIndex < 0)
        NewIndex = -1;
    else if (NewIndex > MaxIndex)
        NewIndex = MaxIndex;
}

// Each level limits its own index and then sends the next level's present index through that
// level's function, because another parent can have fewer children. A -1 at one level therefore
// spreads to all levels below it.
void TRozvrhView::iFocusWeek(TRozvrhFocusCoordinates &Focus, int Index)
{
    Focus.WeekIdx = Index;
    // Weeks have no parent level, so a constant 0 takes the place of a valid parent index.
    iLimitFocusIndex(Focus.WeekIdx, 0, FWeeks->Count() - 1);
    iFocusDay(Focus, Focus.DayIdx);
}

void TRozvrhView::iFocusDay(TRozvrhFocusCoordinates &Focus, int Index)
{
    Focus.DayIdx = Index;
    iLimitFocusIndex(Focus.DayIdx, Focus.WeekIdx, FDays->Count() - 1);
    iFocusSuperGroup(Focus, Focus.SuperGroupIdx);
}

void TRozvrhView::iFocusSuperGroup(TRozvrhFocusCoordinates &Focus, int Index)
{
    Focus.SuperGroupIdx = Index;
    iLimitFocusIndex(Focus.SuperGroupIdx, Focus.DayIdx, FSuperGroups->Count() - 1);
    iFocusGroup(Focus, Focus.GroupIdx);
}

void TRozvrhView::iFocusGroup(TRozvrhFocusCoordinates &Focus, int Index)
{
    Focus.GroupIdx = Index;
    iLimitFocusIndex(Focus.GroupIdx, Focus.SuperGroupIdx, LastGroupOf(Focus.SuperGroupIdx));
    // The line and the time line both depend directly on the group. The box is limited by the time
    // line, and the item needs the line, the time line and the box.
    iFocusLine(Focus, Focus.LineIdx);
    iFocusTimeLine(Focus, Focus.TimeLineIdx);
    iFocusTimeBox(Focus, Focus.TimeBoxIdx);
}

void TRozvrhView::iFocusLine(TRozvrhFocusCoordinates &Focus, int Index)
{
    Focus.LineIdx = Index;
    iLimitFocusIndex(Focus.LineIdx, Focus.GroupIdx,
        LastLineOf(Focus.WeekIdx, Focus.DayIdx, Focus.SuperGroupIdx, Focus.GroupIdx));
    iFocusTimeBox(Focus, Focus.TimeBoxIdx);
}

void TRozvrhView::iFocusTimeLine(TRozvrhFocusCoordinates &Focus, int Index)
{
    const int Old = Focus.TimeLineIdx;
    std::int32_t New = Index;
    iLimitFocusIndex(New, Focus.GroupIdx, FTimeLines->Count() - 1);
    // The box step runs even for an unchanged time line, because a level above may have changed
    // and the item depends on all of them.
    if (New == Old) {
        iFocusTimeBox(Focus, Focus.TimeBoxIdx);
        return;
    }
    // The nearest box must be found before the coordinates are overwritten, since it is measured
    // from the box focused on the old time line. If none is found, the -1 becomes 0 in the box
    // step, provided the new time line has boxes.
    const int Nearest = FindNearestTimeBox(Old, Focus.TimeBoxIdx, New);
    Focus.TimeLineIdx = New;
    Focus.TimeBoxIdx = -2;
    // While the lookup is deferred this -2 stays in place, so an item index from the old time line
    // cannot pass for one on the new.
    Focus.ItemIdx = -2;
    iFocusTimeBox(Focus, Nearest);
}

void TRozvrhView::iFocusTimeBox(TRozvrhFocusCoordinates &Focus, int Index)
{
    Focus.TimeBoxIdx = Index;
    iLimitFocusIndex(Focus.TimeBoxIdx, Focus.TimeLineIdx, LastTimeBoxOf(Focus.TimeLineIdx));
    // An item can be looked up only for a complete cell. One -1 among the indexes gives item -1
    // and also drops a lookup noted by an earlier step.
    if (Focus.WeekIdx < 0 || Focus.DayIdx < 0 || Focus.SuperGroupIdx < 0 || Focus.GroupIdx < 0 ||
        Focus.LineIdx < 0 || Focus.TimeLineIdx < 0 || Focus.TimeBoxIdx < 0) {
        Focus.ItemIdx = -1;
        FItemPending = false;
        return;
    }
    if (FItemDeferred) {
        // Only the last normalisation's item counts: it is looked up once, when the operation ends.
        FItemPending = true;
        return;
    }
    FItemPending = false;
    // The item is found by geometry: LineAndRectToItem walks the client area for items of this
    // line and time line that meet the cell's rectangle. This walk is the work that deferring
    // saves.
    const TRect R = GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, Focus, true);
    iFocusItem(Focus, LineAndRectToItem(R, Focus.WeekIdx, Focus.DayIdx, Focus.SuperGroupIdx, Focus.GroupIdx,
                          Focus.LineIdx, Focus.TimeLineIdx));
}

void TRozvrhView::iResolveDeferredItem(TRozvrhFocusCoordinates &Focus)
{
    // The flag has to be cleared first. Otherwise iFocusTimeBox would note the lookup again and
    // return without setting the item.
    FItemDeferred = false;
    if (FItemPending)
        iFocusTimeBox(Focus, Focus.TimeBoxIdx);
}

void TRozvrhView::iFocusItem(TRozvrhFocusCoordinates &Focus, int Index)
{
    // With -2 the item is derived from the cell. While lookups are deferred this just notes the
    // request, and iResolveDeferredItem completes it.
    if (Index == -2) {
        iFocusTimeBox(Focus, Focus.TimeBoxIdx);
        return;
    }
    // An explicit item replaces a lookup noted earlier; if the note stayed, resolving it would
    // overwrite the index chosen here.
    FItemPending = false;
    if (Focus.LineIdx == -1 || Focus.TimeBoxIdx == -1) {
        Focus.ItemIdx = -1;
        return;
    }
    const PRozvrhViewLineData Line =
        DataGetLineData(Focus.WeekIdx, Focus.DayIdx, Focus.SuperGroupIdx, Focus.GroupIdx, Focus.LineIdx);
    // Only the upper side is limited: index 4 in a line of 3 items gives 2, -1 stays -1, and a
    // line without items gives -1.
    Focus.ItemIdx = std::min(Index, int(Line->Items.size()) - 1);
}

int TRozvrhView::FindNearestTimeBox(int OldTimeLine, int OldTimeBox, int NewTimeLine)
{
    // The tests run left to right, so the old time line's index is known to be valid before its
    // box count is read.
    if (NewTimeLine < 0 || OldTimeLine < 0 || OldTimeBox < 0 || OldTimeLine >= FTimeLines->Count() ||
        OldTimeBox >= FTimeLines->GetLine(OldTimeLine)->TimeBoxes()->Count() || NewTimeLine >= FTimeLines->Count())
        return -1;
    const TDateTime Start = FTimeLines->GetLine(OldTimeLine)->TimeBoxes()->GetBox(OldTimeBox)->CasOd();
    const TTimeBoxes *Boxes = FTimeLines->GetLine(NewTimeLine)->TimeBoxes();
    int Best = -1;
    double BestDistance = 2147483647.0;
    // Counting down with a strict comparison keeps the later of two boxes at the same computed
    // distance. From an old start of 9:00, new starts of 8:00, 9:15 and 10:00 give index 1. A time
    // line without boxes leaves Best at -1.
    for (int I = Boxes->Count() - 1; I >= 0; --I) {
        const double D = std::fabs(double(Boxes->GetBox(I)->CasOd() - Start));
        if (D < BestDistance) {
            BestDistance = D;
            Best = I;
        }
    }
    return Best;
}

// ---------------------------------------------------------------------------------------------
// Setting the focus

TRozvrhFocusCoordinates TRozvrhView::GetSelEndFocusCoordinates() const
{
    TRozvrhFocusCoordinates F = FSelEndFocus;
    // Callers receive the cell without a fixed item, so committing these coordinates looks up the
    // item under the cell again.
    F.ItemIdx = -2;
    return F;
}

void TRozvrhView::SetSelEndFocusCoordinates(const TRozvrhFocusCoordinates &NewValue)
{
    FSelEndFocus = NewValue;
    FSelEndFocus.ItemIdx = -2;
}

// Fills the same two fields that CallOnFocusChange fills during an update. The coordinates are
// stored as given, without normalisation, veto or events.
void TRozvrhView::SetFocusInUpdate(const TRozvrhFocusCoordinates &Focus, const TItemIDRec &ItemID)
{
    FNewFocus = Focus;
    FNewItemID = ItemID;
}

// Lays the request over a copy of the current focus, from the outermost level inwards. The order
// is required: each step limits the levels below it again, and a changed time line picks its own
// box, so the requested inner indexes must be written later. The view's own focus stays untouched
// until CallOnFocusChange.
void TRozvrhView::SetFocusCoordinates(const TRozvrhFocusCoordinates &NewValue)
{
    const TRozvrhFocusCoordinates OldFocus = FAktFocus;
    TRozvrhFocusCoordinates New = FAktFocus;
    TRozvrhDataItem *OldItem = GetFocusedDataItem();
    // Each of the seven steps below runs down to the box step, so without deferral one call could
    // walk the client area many times. The deferral must be resolved before New.ItemIdx is read.
    BeginDeferredItem();
    iFocusWeek(New, NewValue.WeekIdx);
    iFocusDay(New, NewValue.DayIdx);
    iFocusSuperGroup(New, NewValue.SuperGroupIdx);
    iFocusGroup(New, NewValue.GroupIdx);
    iFocusLine(New, NewValue.LineIdx);
    iFocusTimeLine(New, NewValue.TimeLineIdx);
    iFocusTimeBox(New, NewValue.TimeBoxIdx);
    iResolveDeferredItem(New);
    // -2 asks for the item under the cell, which the step above has just found.
    if (NewValue.ItemIdx != New.ItemIdx && NewValue.ItemIdx != -2)
        iFocusItem(New, NewValue.ItemIdx);
    CallOnFocusChange(OldFocus, New, OldItem);
}

// Each generated method changes one level of the focus it is given, lets the matching i-method
// adjust the levels below, and commits the result. Old values and the old item come from the
// passed focus, not from FAktFocus, so the change flags are relative to what the caller supplied.
#define ZP_X_FOCUS(Name)                                                                                                \
    void TRozvrhView::x##Name(TRozvrhFocusCoordinates Focus, int Index)                                                 \
    {                                                                                                                   \
        const TRozvrhFocusCoordinates Old = Focus;                                                                     \
        TRozvrhFocusCoordinates New = Focus;                                                                           \
        TRozvrhDataItem *OldItem = DataGetItemItem(                                                                    \
            Focus.WeekIdx, Focus.DayIdx, Focus.SuperGroupIdx, Focus.GroupIdx, Focus.LineIdx, Focus.ItemIdx);           \
        BeginDeferredItem();                                                                                           \
        i##Name(New, Index);                                                                                           \
        iResolveDeferredItem(New);                                                                                     \
        CallOnFocusChange(Old, New, OldItem);                                                                          \
    }
ZP_X_FOCUS(FocusWeek)
ZP_X_FOCUS(FocusDay)
ZP_X_FOCUS(FocusSuperGroup)
ZP_X_FOCUS(FocusGroup)
ZP_X_FOCUS(FocusLine)
ZP_X_FOCUS(FocusTimeLine)
ZP_X_FOCUS(FocusTimeBox)
ZP_X_FOCUS(FocusItem)
#undef ZP_X_FOCUS

void TRozvrhView::CallOnFocusChange(
    const TRozvrhFocusCoordinates &OldFocus, const TRozvrhFocusCoordinates &NewFocus, TRozvrhDataItem *OldFocusedItem)
{
    // Commits a normalised focus. The order is: park it during an update, ask for the veto, store,
    // run the procedure, repaint, then send events. The new item may be null when the cell holds
    // none.
    TRozvrhDataItem *NewItem = DataGetItemItem(NewFocus.WeekIdx, NewFocus.DayIdx, NewFocus.SuperGroupIdx,
        NewFocus.GroupIdx, NewFocus.LineIdx, NewFocus.ItemIdx);
    DataItemItemFirstConnected(NewItem);
    // During an update the focus is just parked, with the item held by its ID instead of its
    // pointer. FAktFocus stays as it was, and neither the veto nor the change events run.
    if (States().Contains(xcsUpdating)) {
        FNewFocus = NewFocus;
        if (NewItem)
            FNewItemID = NewItem->ItemID();
        else
            FNewItemID.Clear();
        return;
    }
    const bool W = OldFocus.WeekIdx != NewFocus.WeekIdx;
    const bool D = OldFocus.DayIdx != NewFocus.DayIdx;
    const bool S = OldFocus.SuperGroupIdx != NewFocus.SuperGroupIdx;
    const bool G = OldFocus.GroupIdx != NewFocus.GroupIdx;
    const bool L = OldFocus.LineIdx != NewFocus.LineIdx;
    const bool I = OldFocus.ItemIdx != NewFocus.ItemIdx;
    const bool T = OldFocus.TimeLineIdx != NewFocus.TimeLineIdx;
    const bool B = OldFocus.TimeBoxIdx != NewFocus.TimeBoxIdx;
    // The items are compared by pointer, so different data at unchanged coordinates also counts as
    // a change.
    const bool Item = NewItem != OldFocusedItem;
    // Both reset flags are read and cleared before any handler or procedure runs, so they affect
    // this one commit and do not carry over to a nested or later one.
    const bool ByClear = FStates.Contains(rhsNeedResetFocusByClear);
    const bool ByUpdate = FStates.Contains(rhsNeedResetFocusByUpdate);
    FStates.Exclude(rhsNeedResetFocusByClear);
    FStates.Exclude(rhsNeedResetFocusByUpdate);
    const bool Any = W || D || S || G || L || I || T || B || Item;
    const bool MoveFoc = FRunMoveFoc;
    if (MoveFoc) {
        // A focus reset after a clear or an update cannot be refused. A refusal returns before
        // anything is stored, so the focus and the selection end both keep their old values.
        if (Any && !ByClear && !ByUpdate && OnCanChangeFocus && EventsAllowed() &&
            !OnCanChangeFocus(this, OldFocus, OldFocusedItem, NewFocus, NewItem))
            return;
        FAktFocus = NewFocus;
    }
    // The selection end takes over the new cell but keeps its own item index. This happens even
    // when FRunMoveFoc is off; in that case FAktFocus stays where it is.
    const std::int32_t SelEndItem = FSelEndFocus.ItemIdx;
    FSelEndFocus = NewFocus;
    FSelEndFocus.ItemIdx = SelEndItem;
    // A copy: the procedure may reset the run state.
    if (const TRunProc Proc = FRunProc)
        Proc();
    Invalidate();
    // Moving the selection end alone repaints the view but sends no focus events.
    if (!MoveFoc || !EventsAllowed())
        return;
    const bool Reported = Any || ByClear || ByUpdate;
    auto Fire = [this](const TNotifyEvent &E, bool When) {
        if (When && E)
            E(this);
    };
    // A change at an outer level is also reported for the levels that depend on it. If only the
    // day differs, every event in this block except OnChangeSelWeek fires. A changed line does not
    // fire the time line or time box events, because those do not depend on it.
    Fire(OnFocusChanged, Reported);
    Fire(OnChangeSelWeek, W);
    Fire(OnChangeSelDay, W || D);
    Fire(OnChangeSelSuperGroup, W || D || S);
    Fire(OnChangeSelGroup, W || D || S || G);
    Fire(OnChangeSelLine, W || D || S || G || L);
    Fire(OnChangeSelTimeLine, W || D || S || G || T);
    Fire(OnChangeSelTimeBox, W || D || S || G || T || B);
    Fire(OnChangeSelItem, Reported);
    // Moving between two cells without items does not fire this event, since both items are null,
    // unless the reset came from a clear. Handlers must accept a null item.
    if ((Item || ByClear) && OnItemFocused)
        OnItemFocused(this, NewItem);
}

void TRozvrhView::DoSetFocus()
{
    TZPPBaseViewer::DoSetFocus();
    Invalidate();
}

void TRozvrhView::DoKillFocus()
{
    TZPPBaseViewer::DoKillFocus();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Scrolling into view

void TRozvrhView::ScrollIntoViewX(int X1, int X2)
{
    const TRect C = GetClientRectActual();
    // A span that already touches one edge of the view is left alone. Without this, a span wider
    // than the view would jump between its two ends on repeated calls.
    if ((X1 < C.Left || X2 > C.Right) && X1 != C.Left && X2 != C.Right) {
        // A lines up the left edges and B the right edges, and the smaller move wins. With a view
        // of 100 to 300, offset 0 and a span of 320 to 380, A is -220 and B is -80, so the span
        // ends up at 240 to 300.
        const int A = FXOffset + C.Left - X1;
        const int B = FXOffset + C.Right - X2;
        SetXOffset(std::abs(A - FXOffset) < std::abs(B - FXOffset) ? A : B);
    }
}

void TRozvrhView::ScrollIntoViewY(int Y1, int Y2)
{
    const TRect C = GetClientRectActual();
    if ((Y1 < C.Top || Y2 > C.Bottom) && Y1 != C.Top && Y2 != C.Bottom) {
        const int A = FYOffset + C.Top - Y1;
        const int B = FYOffset + C.Bottom - Y2;
        SetYOffset(std::abs(A - FYOffset) < std::abs(B - FYOffset) ? A : B);
    }
}

void TRozvrhView::ScrollIntoViewO(TRozvrhOrientation Orientation, const TRect &R)
{
    if (Orientation == roVertical)
        ScrollIntoViewY(R.Top, R.Bottom);
    else
        ScrollIntoViewX(R.Left, R.Right);
}

void TRozvrhView::ScrollIntoViewXY(const TRect &R)
{
    ScrollIntoViewX(R.Left, R.Right);
    ScrollIntoViewY(R.Top, R.Bottom);
}

namespace {

// The coordinates of the levels above Depth taken from the focus (0 week .. 4 line), Depth's own
// field from Index.
TRozvrhFocusCoordinates LevelCoords(const TRozvrhFocusCoordinates &Focus, int Depth)
{
    TRozvrhFocusCoordinates C = ZeroFocCoord();
    if (Depth > 0)
        C.WeekIdx = Focus.WeekIdx;
    if (Depth > 1)
        C.DayIdx = Focus.DayIdx;
    if (Depth > 2)
        C.SuperGroupIdx = Focus.SuperGroupIdx;
    if (Depth > 3)
        C.GroupIdx = Focus.GroupIdx;
    return C;
}

} // namespace

void TRozvrhView::ScrollIntoViewWeek(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 0);
    C.WeekIdx = Index;
    ScrollIntoViewO(FWeeks->Orientation(), GetDefinedRect(rdmWeek, rdmWeek, rdtData, rdtData, C, true));
}

void TRozvrhView::ScrollIntoViewDay(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 1);
    C.DayIdx = Index;
    ScrollIntoViewO(FDays->Orientation(), GetDefinedRect(rdmDay, rdmDay, rdtData, rdtData, C, true));
}

void TRozvrhView::ScrollIntoViewSuperGroup(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 2);
    C.SuperGroupIdx = Index;
    ScrollIntoViewO(
        FSuperGroups->Orientation(), GetDefinedRect(rdmSuperGroup, rdmSuperGroup, rdtData, rdtData, C, true));
}

void TRozvrhView::ScrollIntoViewGroup(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 3);
    C.GroupIdx = Index;
    // Groups lie along the same axis as their super groups, so that orientation decides the scroll
    // direction here too.
    ScrollIntoViewO(FSuperGroups->Orientation(), GetDefinedRect(rdmGroup, rdmGroup, rdtData, rdtData, C, true));
}

void TRozvrhView::ScrollIntoViewLine(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 4);
    C.LineIdx = Index;
    // Lines are stacked across the time axis, hence the reversed orientation.
    ScrollIntoViewO(ReverseOrientation(FTimeLines->Orientation()),
        GetDefinedRect(rdmLine, rdmLine, rdtData, rdtData, C, true));
}

void TRozvrhView::ScrollIntoViewTimeLine(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 4);
    C.TimeLineIdx = Index;
    ScrollIntoViewO(FTimeLines->Orientation(), GetDefinedRect(rdmTimeLine, rdmTimeLine, rdtData, rdtData, C, true));
}

void TRozvrhView::ScrollIntoViewTimeBox(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 4);
    C.TimeLineIdx = FAktFocus.TimeLineIdx;
    C.TimeBoxIdx = Index;
    ScrollIntoViewO(FTimeLines->Orientation(), GetDefinedRect(rdmTimeBox, rdmTimeBox, rdtData, rdtData, C, true));
}

void TRozvrhView::ScrollIntoViewItem(int Index)
{
    TRozvrhFocusCoordinates C = LevelCoords(FAktFocus, 4);
    C.LineIdx = FAktFocus.LineIdx;
    C.ItemIdx = Index;
    ScrollIntoViewXY(GetDefinedRect(rdmItem, rdmItem, rdtData, rdtData, C, true));
}

void TRozvrhView::iScrollIntoViewFocus(const TRozvrhFocusCoordinates &Focus)
{
    if (States().Contains(xcsUpdating) || !HandleAllocated() || Loading() || FKeepScrollPosition)
        return;
    const TRect R = GetDefinedRect(rdmToItem, rdmToItem, rdtData, rdtData, Focus, true);
    // The two flags describe the rectangle just requested and are copied before scrolling. An axis
    // without an assigned position is not scrolled.
    const bool X = FRectDetDetectedRectXAssigned, Y = FRectDetDetectedRectYAssigned;
    if (X && Y)
        ScrollIntoViewXY(R);
    else if (X)
        ScrollIntoViewX(R.Left, R.Right);
    else if (Y)
        ScrollIntoViewY(R.Top, R.Bottom);
}

void TRozvrhView::ScrollIntoViewFocus()
{
    iScrollIntoViewFocus(FAktFocus);
}

void TRozvrhView::ScrollIntoViewSelEndFocus()
{
    iScrollIntoViewFocus(GetSelEndFocusCoordinates());
}

// ---------------------------------------------------------------------------------------------
// Moves along one screen axis

bool TRozvrhView::IsFocusCoordOK(const TRozvrhFocusCoordinates &F)
{
    // Negative indexes are refused first, and the upper limits are then tested from the outside
    // in, so the line data is read only for an existing group. Item -2 is accepted, but -1 is not,
    // so a cell given with no item fails this test.
    if (F.WeekIdx < 0 || F.DayIdx < 0 || F.SuperGroupIdx < 0 || F.GroupIdx < 0 || F.LineIdx < 0 ||
        F.TimeLineIdx < 0 || F.TimeBoxIdx < 0)
        return false;
    if (F.WeekIdx >= FWeeks->Count() || F.DayIdx >= FDays->Count() || F.SuperGroupIdx >= FSuperGroups->Count() ||
        F.GroupIdx > LastGroupOf(F.SuperGroupIdx) ||
        F.LineIdx > LastLineOf(F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx) ||
        F.TimeLineIdx >= FTimeLines->Count() || F.TimeBoxIdx > LastTimeBoxOf(F.TimeLineIdx))
        return false;
    if (F.ItemIdx == -2)
        return true;
    return F.ItemIdx >= 0 &&
           F.ItemIdx < int(DataGetLineData(F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx, F.LineIdx)->Items.size());
}

// Every level lying along O goes to its first entry, while levels across it stay. If days and time
// run along O but weeks do not, the day and box become 0 and the week is kept. The result is only
// a request, which SetFocusCoordinates still has to normalise.
TRozvrhFocusCoordinates TRozvrhView::iMoveFocusToHome(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus)
{
    TRozvrhFocusCoordinates F = Focus;
    F.ItemIdx = -2;
    if (FWeeks->Orientation() == O)
        F.WeekIdx = 0;
    if (FDays->Orientation() == O)
        F.DayIdx = 0;
    if (FSuperGroups->Orientation() == O) {
        F.SuperGroupIdx = 0;
        F.GroupIdx = 0;
    }
    if (FTimeLines->Orientation() == O)
        F.TimeBoxIdx = 0;
    else
        F.LineIdx = 0;
    return F;
}

TRozvrhFocusCoordinates TRozvrhView::iMoveFocusToEnd(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus)
{
    TRozvrhFocusCoordinates F = Focus;
    F.ItemIdx = -2;
    if (FWeeks->Orientation() == O)
        F.WeekIdx = FWeeks->Count() - 1;
    if (FDays->Orientation() == O)
        F.DayIdx = FDays->Count() - 1;
    // Without super groups the level is left as it is.
    if (FSuperGroups->Orientation() == O && FSuperGroups->Count() > 0) {
        F.SuperGroupIdx = FSuperGroups->Count() - 1;
        F.GroupIdx = LastGroupOf(F.SuperGroupIdx);
    }
    if (FTimeLines->Orientation() == O) {
        // Without a focused time line the box is left as it is.
        if (F.TimeLineIdx >= 0 && F.TimeLineIdx < FTimeLines->Count())
            F.TimeBoxIdx = LastTimeBoxOf(F.TimeLineIdx);
    } else {
        // Read last, because the line count must belong to the group reached by the steps above.
        F.LineIdx = LastLineOf(F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx);
    }
    return F;
}

// Works like counting down an odometer. The box or line steps first; at 0, Other borrows from the
// nearest outer level along O, and the levels inside it go to their last entries. From box 0 in
// group 2 the result is the last box of group 1. At the very start the cell stays the same.
TRozvrhFocusCoordinates TRozvrhView::iMoveFocusToPrev(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus)
{
    TRozvrhFocusCoordinates F = Focus;
    F.ItemIdx = -2;
    const bool SuperAlong = FSuperGroups->Orientation() == O;
    auto Other = [&]() {
        if (SuperAlong && F.GroupIdx > 0) {
            --F.GroupIdx;
            return true;
        }
        if (SuperAlong && F.SuperGroupIdx > 0) {
            --F.SuperGroupIdx;
            F.GroupIdx = LastGroupOf(F.SuperGroupIdx);
            return true;
        }
        bool Stepped = false;
        if (FDays->Orientation() == O && F.DayIdx > 0) {
            --F.DayIdx;
            Stepped = true;
        } else if (FWeeks->Orientation() == O && F.WeekIdx > 0) {
            --F.WeekIdx;
            if (FDays->Orientation() == O)
                F.DayIdx = FDays->Count() - 1;
            Stepped = true;
        }
        // The groups wrap only when they lie along the axis. Otherwise the step to another day or
        // week stays in the same group.
        if (Stepped && SuperAlong) {
            F.SuperGroupIdx = FSuperGroups->Count() - 1;
            F.GroupIdx = LastGroupOf(F.SuperGroupIdx);
        }
        return Stepped;
    };
    if (FTimeLines->Orientation() == O) {
        // Without a valid time line there are no boxes to count, so the outer levels are not
        // stepped either.
        if (F.TimeLineIdx < 0 || F.TimeLineIdx >= FTimeLines->Count())
            return F;
        if (F.TimeBoxIdx > 0)
            --F.TimeBoxIdx;
        else if (Other())
            F.TimeBoxIdx = LastTimeBoxOf(F.TimeLineIdx);
    } else {
        if (F.LineIdx > 0)
            --F.LineIdx;
        else if (Other())
            F.LineIdx = LastLineOf(F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx);
    }
    return F;
}

// The mirror image of iMoveFocusToPrev: the box or line counts up, and at its last entry Other
// moves an outer level on and the levels inside it restart at 0. The tests against -1 are needed
// because -1 is below every last index and would otherwise step to 0.
TRozvrhFocusCoordinates TRozvrhView::iMoveFocusToNext(TRozvrhOrientation O, const TRozvrhFocusCoordinates &Focus)
{
    TRozvrhFocusCoordinates F = Focus;
    F.ItemIdx = -2;
    const bool SuperAlong = FSuperGroups->Orientation() == O;
    auto Other = [&]() {
        // A super group outside the collection has no groups to step through.
        if (SuperAlong && F.GroupIdx != -1 && F.GroupIdx < LastGroupOf(F.SuperGroupIdx)) {
            ++F.GroupIdx;
            return true;
        }
        if (SuperAlong && F.SuperGroupIdx != -1 && F.SuperGroupIdx < FSuperGroups->Count() - 1) {
            ++F.SuperGroupIdx;
            F.GroupIdx = 0;
            return true;
        }
        bool Stepped = false;
        if (FDays->Orientation() == O && F.DayIdx != -1 && F.DayIdx < FDays->Count() - 1) {
            ++F.DayIdx;
            Stepped = true;
        } else if (FWeeks->Orientation() == O && F.WeekIdx != -1 && F.WeekIdx < FWeeks->Count() - 1) {
            ++F.WeekIdx;
            if (FDays->Orientation() == O)
                F.DayIdx = 0;
            Stepped = true;
        }
        if (Stepped && SuperAlong) {
            F.SuperGroupIdx = 0;
            F.GroupIdx = 0;
        }
        return Stepped;
    };
    if (FTimeLines->Orientation() == O) {
        if (F.TimeLineIdx < 0 || F.TimeLineIdx >= FTimeLines->Count())
            return F;
        if (F.TimeBoxIdx != -1 && F.TimeBoxIdx < LastTimeBoxOf(F.TimeLineIdx))
            ++F.TimeBoxIdx;
        else if (Other())
            F.TimeBoxIdx = 0;
    } else {
        // The limit is read again on each move, as the number of lines differs between groups.
        if (F.LineIdx != -1 && F.LineIdx < LastLineOf(F.WeekIdx, F.DayIdx, F.SuperGroupIdx, F.GroupIdx))
            ++F.LineIdx;
        else if (Other())
            F.LineIdx = 0;
    }
    return F;
}

void TRozvrhView::MoveFocusToHome(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToHome(O, GetFocusCoordinates()));
    // Scrolls to the focus actually stored, so after a refused move the old cell is brought into
    // view.
    ScrollIntoViewFocus();
}

void TRozvrhView::MoveFocusToEnd(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToEnd(O, GetFocusCoordinates()));
    ScrollIntoViewFocus();
}

void TRozvrhView::MoveFocusToPrev(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToPrev(O, GetFocusCoordinates()));
    ScrollIntoViewFocus();
}

void TRozvrhView::MoveFocusToNext(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToNext(O, GetFocusCoordinates()));
    ScrollIntoViewFocus();
}

// The selection end moves use the same commit as the focus moves. FRunMoveFoc decides there
// whether the focus follows or only the selection end changes.
void TRozvrhView::MoveSelEndFocusToHome(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToHome(O, GetSelEndFocusCoordinates()));
    ScrollIntoViewSelEndFocus();
}

void TRozvrhView::MoveSelEndFocusToEnd(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToEnd(O, GetSelEndFocusCoordinates()));
    ScrollIntoViewSelEndFocus();
}

void TRozvrhView::MoveSelEndFocusToPrev(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToPrev(O, GetSelEndFocusCoordinates()));
    ScrollIntoViewSelEndFocus();
}

void TRozvrhView::MoveSelEndFocusToNext(TRozvrhOrientation O)
{
    SetFocusCoordinates(iMoveFocusToNext(O, GetSelEndFocusCoordinates()));
    // Reads the selection end after the commit, so the view follows the moving end even when the
    // focus stays behind.
    ScrollIntoViewSelEndFocus();
}
