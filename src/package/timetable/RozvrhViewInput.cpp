// Keys and mouse of the timetable view: scrolling with Scroll Lock, editing of the selected lesson
// blocks, focus moves and Shift-selection, clicks on headers, separators, the ruler and the data,
// dragging a selection, and the block toggle.
#include "package/timetable/RozvrhView.h"

#include "platform/DebugOutput.h"
#include "platform/VirtualKeys.h"

#include <cmath>
#include <cstdlib>

namespace {

// mOther stands for Alt together with Shift or Ctrl. The key handlers have no branch for it, while
// a left click in the data treats it like a plain click.
enum TModifiers { mNone, mShift, mCtrl, mAlt, mCtrlShift, mOther };

// Only Shift, Alt and Ctrl count.
TModifiers ModifiersOf(TShiftState Shift)
{
    const bool S = Shift.Contains(ssShift), A = Shift.Contains(ssAlt), C = Shift.Contains(ssCtrl);
    if (!S && !A && !C)
        return mNone;
    if (S && !A && !C)
        return mShift;
    if (C && !A && !S)
        return mCtrl;
    if (A && !S && !C)
        return mAlt;
    if (C && S && !A)
        return mCtrlShift;
    return mOther;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Run procedures of the next focus change

void TRozvrhView::SetRunState(void (TRozvrhView::*Proc)(), bool MoveFoc)
{
    // The procedure is only stored here, so the state has to be set before the call that changes
    // the focus. In this file MoveFoc is false for the procedures that move the end of the
    // selection and true for those that move the focus itself.
    FRunProc = [this, Proc] { (this->*Proc)(); };
    FRunMoveFoc = MoveFoc;
}

void TRozvrhView::FocKBMoveFocus()
{
    ScrollIntoViewFocus();
    // Clearing before starting drops the earlier rectangles, so the selection begins anew at the
    // focus.
    FSelRectList->Clear();
    FSelRectList->StartSelRect(FAktFocus);
    Invalidate();
}

void TRozvrhView::FocKBShiftSelect()
{
    ScrollIntoViewSelEndFocus();
    // The selection is not restarted: only its end follows the keys, and its starting cell stays
    // where it was.
    FSelRectList->UpdateRectEnd(GetSelEndFocusCoordinates());
    Invalidate();
}

void TRozvrhView::FocMDMoveFocus()
{
    FSelRectList->Clear();
    FSelRectList->StartSelRect(FAktFocus);
    ScrollIntoViewFocus();
    Invalidate();
}

void TRozvrhView::FocMDCtrlFocusMove()
{
    // There is no Clear here, unlike in FocMDMoveFocus, so a Ctrl click starts a further rectangle
    // and keeps the ones already selected.
    FSelRectList->StartSelRect(FAktFocus);
    ScrollIntoViewFocus();
    Invalidate();
}

void TRozvrhView::FocMDShiftSelect()
{
    // The end goes to the clicked cell while the start remains, which makes a Shift click extend
    // the existing selection.
    FSelRectList->UpdateRectEnd(GetSelEndFocusCoordinates());
    ScrollIntoViewSelEndFocus();
    Invalidate();
}

void TRozvrhView::FocMMExpandSelection()
{
    // This runs for each new cell reached during a drag and moves only the end of the selection,
    // leaving FAktFocus out of it.
    FSelRectList->UpdateRectEnd(GetSelEndFocusCoordinates());
    ScrollIntoViewSelEndFocus();
}

// ---------------------------------------------------------------------------------------------
// Keys

void TRozvrhView::KeyDown(WORD &Key, TShiftState Shift)
{
    // Escape skips the base class and goes straight to the handlers below, where KeyEditBlocks
    // uses it to discard moves. For other keys the base class comes first and may consume the key
    // by setting it to 0.
    if (Key != VK_ESCAPE)
        TZPPBaseViewer::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    // The low bit of GetKeyState is the toggle state, so this asks whether Scroll Lock is switched
    // on, not whether it is held. While it is on, neither the focus nor the blocks react to the
    // arrows.
    if (GetKeyState(VK_SCROLL) & 1)
        KeyScrollLock(Key, Shift);
    else if (FSelVyucovaniBlokList->Count() > 0 && FOptions.Contains(rhoEditMode))
        KeyEditBlocks(Key, Shift);
    else {
        KeyMoveFocus(Key, Shift);
        RunReset();
    }
    // All three modes come through here, so Ctrl with a digit chooses a time line whichever
    // handler ran, provided that handler left the key unconsumed.
    if (Key == 0 || ModifiersOf(Shift) != mCtrl)
        return;
    SetRunState(&TRozvrhView::FocKBChangeTimeLine, true);
    // The digit 0 stands for the tenth time line, index 9, which exists only when Count is above
    // 9.
    if (Key == '0') {
        Key = 0;
        if (FTimeLines->Count() > 9)
            FocusTimeLine(9);
    } else if (Key >= '1' && Key <= '9') {
        // The digit 3 gives index 2. The index is taken before Key is cleared, and the key counts
        // as consumed even when there is no such time line.
        const int Index = Key - '1';
        Key = 0;
        if (Index < FTimeLines->Count())
            FocusTimeLine(Index);
    }
    RunReset();
}

void TRozvrhView::KeyScrollLock(WORD &Key, TShiftState Shift)
{
    const TModifiers M = ModifiersOf(Shift);
    // A zero step would leave nothing to divide by: a page is then the client's height.
    const int Page = FLineCellSY > 0 ? (GetClientSYActual() / FLineCellSY) * FLineCellSY : GetClientSYActual();
    if (M == mNone) {
        switch (Key) {
        // A page is a whole number of rows: a client height of 500 with rows of 60 gives 8 * 60 =
        // 480. Moving towards the start raises the offset, and moving towards the end lowers it.
        case VK_PRIOR: SetYOffset(FYOffset + Page); break;
        case VK_NEXT: SetYOffset(FYOffset - Page); break;
        case VK_HOME: SetXOffset(0); break;
        // This offset puts the end of the content at the right edge of the client area: width 800
        // and range 2000 give -1200.
        case VK_END: SetXOffset(GetClientSXActual() - GetXRange()); break;
        case VK_LEFT: SetXOffset(FXOffset + FLineCellSX); break;
        case VK_RIGHT: SetXOffset(FXOffset - FLineCellSX); break;
        case VK_UP: SetYOffset(FYOffset + FLineCellSY); break;
        case VK_DOWN: SetYOffset(FYOffset - FLineCellSY); break;
        // Returning here leaves Key untouched, so an unused key is not marked as consumed.
        default: return;
        }
        Key = 0;
    } else if (M == mCtrl) {
        switch (Key) {
        // Both axes are set in one call, so the view goes straight to the corner.
        case VK_HOME: SetXYOffset(TPoint(0, 0)); break;
        case VK_END:
            SetXYOffset(TPoint(GetClientSXActual() - GetXRange(), GetClientSYActual() - GetYRange()));
            break;
        // This return also lets Ctrl with a digit pass back to KeyDown unconsumed.
        default: return;
        }
        Key = 0;
    }
}

void TRozvrhView::KeyEditBlocks(WORD &Key, TShiftState Shift)
{
    const TModifiers M = ModifiersOf(Shift);
    // The arrows follow the picture: along the time axis they change the time, and across it they
    // change the day. With horizontal time lines Left means an earlier time, with vertical ones
    // the previous day.
    const bool Horizontal = FTimeLines->Orientation() == roHorizontal;
    if (M == mNone) {
        switch (Key) {
        // Return and Escape are consumed even when no handler is assigned or events are not
        // allowed.
        case VK_RETURN:
            if (OnConfirmMoveChanges && EventsAllowed())
                OnConfirmMoveChanges(this);
            break;
        case VK_ESCAPE:
            if (OnDiscardMoveChanges && EventsAllowed())
                OnDiscardMoveChanges(this);
            break;
        case VK_LEFT: Horizontal ? iMoveSelectedItemsToPrevTime(true) : iMoveSelectedItemsToPrevDay(true); break;
        case VK_RIGHT: Horizontal ? iMoveSelectedItemsToNextTime(true) : iMoveSelectedItemsToNextDay(true); break;
        case VK_UP: Horizontal ? iMoveSelectedItemsToPrevDay(true) : iMoveSelectedItemsToPrevTime(true); break;
        case VK_DOWN: Horizontal ? iMoveSelectedItemsToNextDay(true) : iMoveSelectedItemsToNextTime(true); break;
        default: return;
        }
        Key = 0;
    } else if (M == mShift) {
        // Shift resizes only along the time axis. An arrow across it changes nothing, yet it
        // breaks instead of returning, so it is consumed too.
        switch (Key) {
        case VK_LEFT:
            if (Horizontal)
                iResizeSelectedItemsToBeSmaller(true);
            break;
        case VK_RIGHT:
            if (Horizontal)
                iResizeSelectedItemsToBeBigger(true);
            break;
        case VK_UP:
            if (!Horizontal)
                iResizeSelectedItemsToBeSmaller(true);
            break;
        case VK_DOWN:
            if (!Horizontal)
                iResizeSelectedItemsToBeBigger(true);
            break;
        default: return;
        }
        Key = 0;
    }
}

void TRozvrhView::KeyMoveFocus(WORD &Key, TShiftState Shift)
{
    const TModifiers M = ModifiersOf(Shift);
    const bool Edit = FOptions.Contains(rhoEditMode);
    // Extending a selection needs edit mode. Without it, Shift with an arrow matches neither
    // branch below and the key stays unconsumed.
    const bool ShiftSelect = (M == mShift || M == mCtrlShift) && Edit;
    if (M == mNone || (M == mShift && Edit)) {
        const bool Sel = ShiftSelect;
        using TMove = void (TRozvrhView::*)(TRozvrhOrientation);
        // The four directions are chosen once as member pointers, so the switch only has to pick a
        // move and an orientation.
        TMove Home = Sel ? &TRozvrhView::MoveSelEndFocusToHome : &TRozvrhView::MoveFocusToHome;
        TMove End = Sel ? &TRozvrhView::MoveSelEndFocusToEnd : &TRozvrhView::MoveFocusToEnd;
        TMove Prev = Sel ? &TRozvrhView::MoveSelEndFocusToPrev : &TRozvrhView::MoveFocusToPrev;
        TMove Next = Sel ? &TRozvrhView::MoveSelEndFocusToNext : &TRozvrhView::MoveFocusToNext;
        TMove Move = nullptr;
        TRozvrhOrientation O = roHorizontal;
        // Home and End keep the horizontal orientation; only Up and Down switch to the vertical
        // one.
        switch (Key) {
        case VK_HOME: Move = Home; break;
        case VK_END: Move = End; break;
        case VK_LEFT: Move = Prev; break;
        case VK_RIGHT: Move = Next; break;
        case VK_UP: Move = Prev; O = roVertical; break;
        case VK_DOWN: Move = Next; O = roVertical; break;
        // An unknown key leaves before SetRunState, so no procedure is set up without a focus move
        // to go with it.
        default: return;
        }
        // The run state must be in place before the move, because it tells the focus change what
        // to do with the selection.
        if (Sel)
            SetRunState(&TRozvrhView::FocKBShiftSelect, false);
        else
            SetRunState(&TRozvrhView::FocKBMoveFocus, true);
        (this->*Move)(O);
        Key = 0;
    } else if (M == mCtrl || (M == mCtrlShift && Edit)) {
        // Other Ctrl combinations return unconsumed, which is what lets the digits reach the time
        // line choice in KeyDown.
        if (Key != VK_HOME && Key != VK_END)
            return;
        const bool Sel = M == mCtrlShift;
        using TMove = void (TRozvrhView::*)(TRozvrhOrientation);
        TMove Move = Key == VK_HOME ? (Sel ? &TRozvrhView::MoveSelEndFocusToHome : &TRozvrhView::MoveFocusToHome)
                                    : (Sel ? &TRozvrhView::MoveSelEndFocusToEnd : &TRozvrhView::MoveFocusToEnd);
        // Reaching the corner takes two moves, one for each orientation. The run state is set
        // again before each, since it belongs to a single focus change.
        for (TRozvrhOrientation O : {roHorizontal, roVertical}) {
            if (Sel)
                SetRunState(&TRozvrhView::FocKBShiftSelect, false);
            else
                SetRunState(&TRozvrhView::FocKBMoveFocus, true);
            (this->*Move)(O);
        }
        Key = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TRozvrhView::ToggleFocusedBlock()
{
    // Without an item under the focus, the toggle clears the whole block selection instead.
    if (TRozvrhDataItem *Item = GetFocusedDataItem()) {
        // The block is looked up by its ID, not by its pointer. A negative index means that it is
        // not selected yet and is to be added.
        const int Index = FSelVyucovaniBlokList->IndexOfItem(Item->ItemID(), false);
        if (Index < 0)
            FSelVyucovaniBlokList->AddItem(Item->ItemID());
        else
            FSelVyucovaniBlokList->Del(Index);
        Invalidate();
    } else {
        ClearVyucovaniBlokSelection();
    }
}

void TRozvrhView::HandleMouseDown(TMessage &Message)
{
    const TShiftState Shift = KeysToShiftState(Message.WParam);
    const TModifiers M = ModifiersOf(Shift);
    const TPoint P = SmallPointToPoint(Message.LParam);
    // The branches below are tried in order and the first match ends the handling, so their order
    // sets the priority when a point carries several positions.
    DetectPointPosition(P);
    const TPointPositionSet Pos = FDetectedPointPosition;
    FLastMouseEventPosition = Pos;
    // Copies: the focus calls below run detections of their own.
    const TRozvrhFocusCoordinatesSearch Detected = FDetectedPointCoordinates;
    const TRozvrhFocusCoordinatesSearch Direct = FDirectDetectedPointCoordinates;
    TRozvrhDataItem *DetectedItem = FDetectedItem;
    const TRect RulerRect = FDetectedRect;
    const TRect VSep = FDetectedVSeparatorRect, HSep = FDetectedHSeparatorRect;

    auto Has = [&Pos](std::initializer_list<TPointPosition> List) {
        for (TPointPosition X : List)
            if (Pos.Contains(X))
                return true;
        return false;
    };
    // These positions are tested first, so a point that carries one of them is ignored even if it
    // carries others too.
    if (Has({ppHeaderConner, ppTimeRullerHeader, ppUnusedHeaderArea, ppUnusedDataArea}))
        return;
    if (Pos.Contains(ppTimeLineHeader)) {
        const int T = Detected.Foc.TimeLineIdx;
        // The index comes from the detection and is checked before use, because it goes straight
        // to FocusTimeLine.
        if (T < 0 || T >= FTimeLines->Count()) {
            OutputDebugString(QStringLiteral("HandleMouseDown, ppTimeHeader, TimeLineIdx mimo meze!"));
            return;
        }
        ClearSelection();
        FocusTimeLine(T);
        ScrollIntoViewFocus();
        return;
    }
    if (Pos.Contains(ppTimeRuller)) {
        ClearSelection();
        if (FAktFocus.TimeLineIdx < 0)
            FocusTimeLine(FTimeLines->Count());
        // The focus is read again because the call above may have changed it. Without a valid time
        // line there is nothing to convert the offset with.
        if (FAktFocus.TimeLineIdx >= 0) {
            // Time runs from the left on a horizontal ruler and from the bottom on a vertical one.
            // With the bottom at 300, a click at Y = 180 gives an offset of 120.
            const int Offset = FTimeLines->Orientation() == roHorizontal ? P.X - RulerRect.Left
                                                                         : std::abs(P.Y - RulerRect.Bottom);
            const TDateTime T = TimeLinePixelOffsetToTime(Offset);
            int First = -1, Last = -1;
            // The same time is passed as start and end, so the range shrinks to one moment and its
            // first box takes the focus.
            GetTimeBoxIdx(FAktFocus.TimeLineIdx, T, T, First, Last);
            FocusTimeBox(First);
        }
        ScrollIntoViewFocus();
        return;
    }
    if (Has({ppWeekHeader, ppDayHeader, ppSuperGroupHeader, ppGroupHeader}))
        return;
    if (Has({ppWeekHeaderButton, ppDayHeaderButton, ppSuperGroupHeaderButton, ppGroupHeaderButton, ppTimeBoxNumButton,
            ppTimeBoxTimeButton})) {
        ClearSelection();
        TRozvrhFocusCoordinates Dest = GetFocusCoordinates();
        // The direct search is used because the general one also holds coordinates of buttons that
        // were not hit directly. Parts that the button does not set keep their values from the
        // current focus.
        UpdateFocByPartsWithValue(Dest, Direct.Foc);
        // The item index of the old focus must not be carried over to the new cell, so each mouse
        // path that builds its own target sets it to -2.
        Dest.ItemIdx = -2;
        SetFocusCoordinates(Dest);
        ScrollIntoViewFocus();
        return;
    }
    if (Has({ppWeekSeparator, ppDaySeparator, ppSuperGroupSeparator, ppGroupSeparator, ppTimeBoxSeparator})) {
        ClearSelection();
        TRozvrhFocusCoordinates Dest = GetFocusCoordinates();
        UpdateFocByPartsWithValue(Dest, Detected.Foc);
        // The result tells how far across the separator the point lies. A horizontal one from 100
        // to 108 hit at 105 gives 0.625. An empty rectangle gives 0, which avoids the division and
        // counts as the first half.
        auto Fraction = [&](TRozvrhOrientation O, bool FromBottom) {
            const TRect &R = O == roVertical ? VSep : HSep;
            if (O == roHorizontal)
                return R.Right > R.Left ? double(P.X - R.Left) / (R.Right - R.Left) : 0.0;
            if (R.Bottom <= R.Top)
                return 0.0;
            return double(std::abs(P.Y - (FromBottom ? R.Bottom : R.Top))) / (R.Bottom - R.Top);
        };
        const TRozvrhOrientation WeekO = FWeeks->Orientation();
        // The levels below a separator go to their first (-1) or their last (2147483647) element.
        auto Lower = [&](int Level, int Value) {
            // Levels with the same orientation as the weeks continue across the separator and must
            // jump to its near edge. In the second half of a week separator the focus goes to the
            // next week and its first day, in the first half to the last day of the same week.
            // Levels running the other way keep their place.
            if (Level < 1 && FDays->Orientation() == WeekO)
                Dest.DayIdx = Value;
            if (Level < 2 && FSuperGroups->Orientation() == WeekO) {
                Dest.SuperGroupIdx = Value;
                Dest.GroupIdx = Value;
            }
            if (Level == 2 && FSuperGroups->Orientation() == WeekO)
                Dest.GroupIdx = Value;
            // Either time boxes or lines run in the direction of the weeks, so just one of these
            // indexes is moved to the edge.
            if (FTimeLines->Orientation() == WeekO)
                Dest.TimeBoxIdx = Value;
            else
                Dest.LineIdx = Value;
        };
        struct TSep
        {
            TPointPosition Position;
            // The pointer to member lets one loop step the index of whichever level the separator
            // belongs to.
            std::int32_t TRozvrhFocusCoordinates::*Field;
            TRozvrhOrientation O;
        };
        const TSep Seps[] = {{ppWeekSeparator, &TRozvrhFocusCoordinates::WeekIdx, FWeeks->Orientation()},
            {ppDaySeparator, &TRozvrhFocusCoordinates::DayIdx, FDays->Orientation()},
            {ppSuperGroupSeparator, &TRozvrhFocusCoordinates::SuperGroupIdx, FSuperGroups->Orientation()},
            {ppGroupSeparator, &TRozvrhFocusCoordinates::GroupIdx, FSuperGroups->Orientation()}};
        // The loop does not stop at the first match, so a point on separators of several levels is
        // applied to each in turn, from the week down to the group.
        for (int Level = 0; Level < 4; ++Level) {
            const TSep &S = Seps[Level];
            if (!Pos.Contains(S.Position))
                continue;
            // From the middle onwards the click counts for the element after the separator, before
            // it for the one in front.
            if (Fraction(S.O, false) >= 0.5) {
                ++(Dest.*S.Field);
                Lower(Level, -1);
            } else {
                Lower(Level, 2147483647);
            }
        }
        if (Pos.Contains(ppTimeBoxSeparator)) {
            const TRozvrhOrientation O = FTimeLines->Orientation();
            // The detected box is kept in the second half and stepped back in the first. Vertical
            // time is measured from the bottom: a separator from 200 to 210 hit at 208 gives 0.2,
            // so the previous box is taken.
            if (Fraction(O, O == roVertical) < 0.5)
                --Dest.TimeBoxIdx;
        }
        Dest.ItemIdx = -2;
        SetFocusCoordinates(Dest);
        ScrollIntoViewFocus();
        return;
    }
    if (!Pos.Contains(ppItem) && !Pos.Contains(ppDataArea))
        return;

    TRozvrhFocusCoordinates Dest = GetFocusCoordinates();
    UpdateFocByPartsWithValue(Dest, Detected.Foc);
    if (DetectedItem) {
        TRozvrhDataItem *Item = DetectedItem;
        DataItemItemFirstConnected(Item);
        // The clicked item decides the time line, which may differ from the focused one. The box
        // index then has to come from the detection for that same line.
        Dest.TimeLineIdx = Item->TimeLineIdx();
        // The line index is checked before it is used on the table. If it is outside 0 to 10, or
        // no box was detected for that line, the box index stays as it was.
        if (Dest.TimeLineIdx >= 0 && Dest.TimeLineIdx <= 10 &&
            Detected.TimeBoxIdx_in_TimeBoxIdx[std::size_t(Dest.TimeLineIdx)] >= 0)
            Dest.TimeBoxIdx = Detected.TimeBoxIdx_in_TimeBoxIdx[std::size_t(Dest.TimeLineIdx)];
    }
    Dest.ItemIdx = -2;
    const bool Left = States().Contains(xcsLeftButtonDown), Right = States().Contains(xcsRightButtonDown),
               Middle = States().Contains(xcsMiddleButtonDown);
    // A click with the right button alone inside the selection leaves both focus and selection as
    // they are.
    if (Right && !Left && !Middle && MouseInSelection(P))
        return;
    if (Left && !Right && !Middle) {
        const bool Edit = FOptions.Contains(rhoEditMode);
        // Alt with a click toggles the block under the pointer. The focus has to be set first
        // because ToggleFocusedBlock works on the focused item, and RunReset comes before it so
        // that no earlier run procedure takes part.
        if (M == mAlt && Edit && FOptions.Contains(rhoDblClickSelectItem)) {
            ClearSelection();
            RunReset();
            SetFocusCoordinates(Dest);
            ToggleFocusedBlock();
            return;
        }
        // This state is what lets HandleMouseMove react at all. It is set only for the left button
        // pressed alone.
        FStates.Include(rhsCellSelection);
        // Shift extends at once and so starts mouse selecting here; the other clicks wait until
        // the pointer reaches another cell. Without edit mode, Shift and Ctrl fall through to the
        // plain click.
        if (M == mShift && Edit) {
            SetRunState(&TRozvrhView::FocMDShiftSelect, false);
            StartMouseSelecting();
        } else if (M == mCtrl && Edit) {
            SetRunState(&TRozvrhView::FocMDCtrlFocusMove, true);
        } else {
            SetRunState(&TRozvrhView::FocMDMoveFocus, true);
        }
        SetFocusCoordinates(Dest);
        RunReset();
        return;
    }
    // Other button combinations move the focus like a plain click, but the cleared state keeps
    // later mouse moves from selecting.
    FStates.Exclude(rhsCellSelection);
    SetRunState(&TRozvrhView::FocMDMoveFocus, true);
    SetFocusCoordinates(Dest);
    RunReset();
}

void TRozvrhView::HandleMouseMove(TMessage &Message)
{
    if (!FStates.Contains(rhsCellSelection))
        return;
    const TPoint P = SmallPointToPoint(Message.LParam);
    TRozvrhFocusCoordinates Dest = GetFocusCoordinates();
    DetectPointPosition(P);
    const TPointPositionSet Pos = FDetectedPointPosition;
    FLastMouseEventPosition = Pos;
    if (!Pos.Contains(ppItem) && !Pos.Contains(ppDataArea))
        return;
    // Anything left after removing the data positions means that the pointer also touches
    // something else, such as a separator. {ppDataArea, ppDaySeparator} leaves the separator, and
    // the selection stays as it is.
    if (!(Pos - TPointPositionSet{ppDataArea, ppLine, ppItem}).Empty())
        return;
    UpdateFocByPartsWithValue(Dest, FDetectedPointCoordinates.Foc);
    Dest.ItemIdx = -2;
    // Mouse moves within one cell end here, so the focus changes only when the pointer reaches a
    // new cell.
    if (IsFocEqual(Dest, FSelRectList->GetRectEnd()) || !MouseInRange(P))
        return;
    if (FOptions.Contains(rhoEditMode))
        SetRunState(&TRozvrhView::FocMMExpandSelection, false);
    else
        SetRunState(&TRozvrhView::FocMMMoveFocus, true);
    if (FSelRectList->Count() > 0) {
        // Mouse selecting starts only once the pointer is in a cell other than the one where the
        // last rectangle began.
        if (!(FSelRectList->StartFocus(FSelRectList->Count() - 1) == Dest))
            StartMouseSelecting();
    } else {
        // With no rectangle to extend, the current cell becomes the start before the focus change
        // runs its procedure.
        FSelRectList->StartSelRect(Dest);
        StartMouseSelecting();
    }
    SetFocusCoordinates(Dest);
    RunReset();
}

void TRozvrhView::HandleMouseUp(TMessage &)
{
    // Clearing the state ends the drag, so later moves are ignored until the next left click in
    // the data.
    FStates.Exclude(rhsCellSelection);
    StopMouseSelecting();
}

void TRozvrhView::HandleMouseDblClickL(TMessage &)
{
    // The event is raised before the toggle, so a handler still finds the block selection as it
    // was before the double click.
    if (OnCellDoubleClick && EventsAllowed())
        OnCellDoubleClick(this, FAktFocus, GetFocusedDataItem());
    if (FOptions.Contains(rhoEditMode) && FOptions.Contains(rhoDblClickSelectItem))
        ToggleFocusedBlock();
}
