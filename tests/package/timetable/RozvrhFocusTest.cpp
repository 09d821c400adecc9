// The timetable's focus: clamping of requests, the nearest time box of another time line, the
// veto, the change events after Clear and inside a batch, and the moves along one axis.
#include "RozvrhTestSupport.h"

#include <string>
#include <vector>

using namespace RozvrhTest;

namespace {

// The design-time sample laid out, without equal groups: one week, five days, groups 0..4,
// fourteen boxes from 07:20 on one time line.
struct TFocusView : TRozvrhHost
{
    TFocusView()
    {
        // The options are set before the empty batch so that its end lays the sample out under
        // them. Tests that look up boxes, groups and lines rely on that layout.
        View->AddZeroRozvrh();
        View->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame});
        View->BeginUpdate();
        View->EndUpdate();
    }
};

// Every change event of the view, by name, in order.
struct TEventLog
{
    std::vector<std::string> Names;
    // The handlers keep this object's address, so a log must stay where it was built and must not
    // be gone while the view can still raise events. Only what happens after construction is
    // recorded, so each test creates its log just before the step it examines.
    explicit TEventLog(TRozvrhView *V)
    {
        // Note is gone when the constructor ends, but the handler it returns holds its own copies
        // of the log pointer and of the name pointer. The name must therefore be a string literal
        // or something else that lives as long.
        auto Note = [this](const char *Name) { return [this, Name](TObject *) { Names.push_back(Name); }; };
        V->OnFocusChanged = Note("FocusChanged");
        V->OnChangeSelWeek = Note("Week");
        V->OnChangeSelDay = Note("Day");
        V->OnChangeSelSuperGroup = Note("SuperGroup");
        V->OnChangeSelGroup = Note("Group");
        V->OnChangeSelLine = Note("Line");
        V->OnChangeSelTimeLine = Note("TimeLine");
        V->OnChangeSelTimeBox = Note("TimeBox");
        V->OnChangeSelItem = Note("Item");
        V->OnItemFocused = [this](TRozvrhView *, TRozvrhDataItem *) { Names.push_back("ItemFocused"); };
    }
};

TEST(RozvrhFocus, AViewWithoutWeeksFocusesNothing)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    // Clear takes away the sample the fixture added, so the request below has no week to be
    // clamped into.
    V->Clear();
    V->SetFocusCoordinates(FocCoord(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(V->Focus(), ZeroFocCoord());
    EXPECT_EQ(V->GetFocusedDataItem(), nullptr);
}

TEST(RozvrhFocus, RequestsAreClampedNegativeToTheFirstAndMaxIntToTheLast)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    const struct
    {
        TRozvrhFocusCoordinates Request, Expected;
    } Cases[] = {
        {FocCoord(2147483647, 2147483647, 0, 2147483647, 0, 2147483647, 0, -2), FocCoord(0, 13, 0, 4, 0, 4, 0, -1)},
        {FocCoord(-1, -1, -1, -1, -1, -1, -1, -2), FocCoord(0, 0, 0, 0, 0, 0, 0, -1)},
        {FocCoord(0, 99, 7, 2, 0, 1, 5, -2), FocCoord(0, 13, 0, 2, 0, 1, 0, -1)},
    };
    for (const auto &C : Cases) {
        V->SetFocusCoordinates(C.Request);
        EXPECT_EQ(V->Focus(), C.Expected);
    }
}

TEST(RozvrhFocus, AnotherTimeLineTakesTheNearestBoxByStartTheLaterOnATie)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    TTimeLine *Two = V->TimeLines()->Add();
    for (int Hour : {6, 12}) {
        TTimeBox *B = Two->TimeBoxes()->Add();
        B->SetCasOd(At(Hour));
        B->SetCasDo(At(Hour, 45));
    }
    V->TimeLines()->Add(); // no boxes
    V->EndUpdate();
    // Box 2 starts at 09:00: 06:00 and 12:00 lie three hours away.
    V->SetFocusCoordinates(FocCoord(0, 2, 0, 1, 0, 1, 0, -2));
    // The nearest-box results below are measured from box 2, so the test stops here if the focus
    // did not get there.
    ASSERT_EQ(V->FocusedTimeBoxIdx(), 2);
    EXPECT_EQ(V->FindNearestTimeBox(0, 2, 1), 1);
    V->FocusTimeLine(1);
    EXPECT_EQ(V->FocusedTimeLineIdx(), 1);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 1);
    V->FocusTimeLine(2);
    EXPECT_EQ(V->FocusedTimeLineIdx(), 2);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), -1);
    EXPECT_EQ(V->FocusedItemIdx(), -1);
    // A source that does not exist gives -1 instead of being clamped: first a time line of -1,
    // then box 14, one past the last.
    EXPECT_EQ(V->FindNearestTimeBox(-1, 2, 1), -1);
    EXPECT_EQ(V->FindNearestTimeBox(0, 14, 1), -1);
}

TEST(RozvrhFocus, TheItemComesFromTheCellOrIsClampedToTheLineIncludingMinus2)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    TRozvrhDataItem *Early = Block(V, 1, At(7, 20), At(8, 50), 1);
    TRozvrhDataItem *Late = Block(V, 1, At(10, 40), At(12, 10), 2);
    V->EndUpdate();
    V->SetFocusCoordinates(FocCoord(0, 5, 0, 0, 0, 1, 0, -2));
    EXPECT_EQ(V->FocusedItemIdx(), 1);
    EXPECT_EQ(V->GetFocusedDataItem(), Late);
    V->SetFocusCoordinates(FocCoord(0, 0, 0, 0, 0, 1, 0, -2));
    EXPECT_EQ(V->GetFocusedDataItem(), Early);
    // An explicit index past the line's end: its last item.
    V->SetFocusCoordinates(FocCoord(0, 0, 0, 0, 0, 1, 0, 9));
    EXPECT_EQ(V->FocusedItemIdx(), 1);
    // A cell without a block.
    V->SetFocusCoordinates(FocCoord(0, 13, 0, 0, 0, 1, 0, -2));
    EXPECT_EQ(V->FocusedItemIdx(), -1);
}

TEST(RozvrhFocus, AVetoLeavesFocusSelectionEndAndTheRunProcedureAlone)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    V->SetFocusCoordinates(FocCoord(0, 3, 0, 1, 0, 2, 0, -2));
    const TRozvrhFocusCoordinates Before = V->Focus();
    const TRozvrhFocusCoordinates SelEnd = V->GetSelEndFocusCoordinates();
    int Asked = 0, Ran = 0;
    // The view asks before it changes anything and passes both coordinates. Returning false must
    // stop the move from day 1 to day 3 entirely, which the checks after FocusDay confirm for the
    // focus, the selection end, the events and FRunProc.
    V->OnCanChangeFocus = [&](TRozvrhView *, TRozvrhFocusCoordinates Old, TRozvrhDataItem *,
                              TRozvrhFocusCoordinates New, TRozvrhDataItem *) {
        ++Asked;
        EXPECT_EQ(Old.DayIdx, 1);
        EXPECT_EQ(New.DayIdx, 3);
        return false;
    };
    TEventLog Log(V);
    V->FRunProc = [&] { ++Ran; };
    V->FocusDay(3);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Ran, 0);
    EXPECT_EQ(V->Focus(), Before);
    EXPECT_EQ(V->GetSelEndFocusCoordinates(), SelEnd);
    EXPECT_TRUE(Log.Names.empty());
    V->RunReset();
    // Allowed: the events in their order, each level below the change reported.
    V->OnCanChangeFocus = nullptr;
    V->FocusDay(3);
    // Week is missing because the day is the highest level that changes. SuperGroup is reported
    // although the sample has just one, so a handler cannot take its event as proof of a different
    // index.
    EXPECT_EQ(Log.Names, (std::vector<std::string>{"FocusChanged", "Day", "SuperGroup", "Group", "Line", "TimeLine",
                             "TimeBox", "Item"}));
}

TEST(RozvrhFocus, AfterClearTheFirstChangeReportsItselfThoughNothingDiffers)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    V->Clear();
    // Attached after Clear, so the log holds only what the request itself raises.
    TEventLog Log(V);
    V->SetFocusCoordinates(ZeroFocCoord());
    EXPECT_EQ(Log.Names, (std::vector<std::string>{"FocusChanged", "Item", "ItemFocused"}));
    Log.Names.clear();
    // The forced report happens once: the same request again changes nothing and stays silent.
    V->SetFocusCoordinates(ZeroFocCoord());
    EXPECT_TRUE(Log.Names.empty());
}

TEST(RozvrhFocus, InsideABatchTheFocusWaitsAndTheBatchEndFindsTheBlockAgain)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    // The block lies on day 2 in group 1 and fills box 2. The focus set below has the same group
    // and box on day 0, so changing the day alone leads to it.
    TRozvrhDataItem *Target = Block(V, 1, At(9), At(9, 45), 7, 2);
    V->EndUpdate();
    V->SetFocusCoordinates(FocCoord(0, 2, 0, 0, 0, 1, 0, -2));
    TEventLog Log(V);
    V->BeginUpdate();
    V->FocusDay(2);
    EXPECT_EQ(V->FocusedDayIdx(), 0);
    EXPECT_TRUE(Log.Names.empty());
    // An earlier block in the same line: the target's index changes.
    Block(V, 1, At(7, 20), At(8, 5), 8, 2);
    V->EndUpdate();
    EXPECT_EQ(V->FocusedDayIdx(), 2);
    EXPECT_EQ(V->GetFocusedDataItem(), Target);
    // The block from 07:20 took index 0 and pushed the target to 1. An index worked out when
    // FocusDay was called would now point at the wrong block.
    EXPECT_EQ(V->FocusedItemIdx(), 1);
}

TEST(RozvrhFocus, EqualityTakesMinus2AsAnyItem)
{
    const TRozvrhFocusCoordinates A = FocCoord(0, 1, 0, 0, 0, 0, 0, 3);
    const struct
    {
        int Item;
        bool Equal;
    } Cases[] = {{-2, true}, {3, true}, {4, false}, {-1, false}};
    // B differs from A in the item alone, so the item decides each result. Only -2 matches
    // everything; -1 is an ordinary value and does not equal 3.
    for (const auto &C : Cases) {
        TRozvrhFocusCoordinates B = A;
        B.ItemIdx = C.Item;
        EXPECT_EQ(IsFocEqual(A, B), C.Equal) << C.Item;
    }
}

// ---------------------------------------------------------------------------------------------
// Moves

TEST(RozvrhFocus, MovesAlongTheAxesStepThroughGroupsAndDaysWithoutWrapping)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    // Group 1 of day 0 has two lines.
    V->BeginUpdate();
    // The blocks overlap from 09:30 to 10:00, which forces the second one onto a line of its own.
    Block(V, 1, At(9), At(10), 1);
    Block(V, 1, At(9, 30), At(10, 30), 2);
    V->EndUpdate();
    ASSERT_EQ(V->DataGetGroupData(0, 0, 0, 1)->LineData.size(), 2u);
    const struct
    {
        const char *Name;
        TRozvrhFocusCoordinates (TRozvrhView::*Move)(TRozvrhOrientation, const TRozvrhFocusCoordinates &);
        TRozvrhOrientation O;
        TRozvrhFocusCoordinates From, To;
    } Cases[] = {
        {"next down from the last line", &TRozvrhView::iMoveFocusToNext, roVertical, FocCoord(0, 3, 0, 0, 0, 1, 1, 0),
            FocCoord(0, 3, 0, 0, 0, 2, 0, -2)},
        {"next down inside the group", &TRozvrhView::iMoveFocusToNext, roVertical, FocCoord(0, 3, 0, 0, 0, 1, 0, 0),
            FocCoord(0, 3, 0, 0, 0, 1, 1, -2)},
        {"next down from the day's last group", &TRozvrhView::iMoveFocusToNext, roVertical,
            FocCoord(0, 3, 0, 0, 0, 4, 0, 0), FocCoord(0, 3, 0, 1, 0, 0, 0, -2)},
        {"next down at the very end", &TRozvrhView::iMoveFocusToNext, roVertical, FocCoord(0, 3, 0, 4, 0, 4, 0, 0),
            FocCoord(0, 3, 0, 4, 0, 4, 0, -2)},
        {"prev down from day 2's first line", &TRozvrhView::iMoveFocusToPrev, roVertical,
            FocCoord(0, 3, 0, 2, 0, 0, 0, 1), FocCoord(0, 3, 0, 1, 0, 4, 0, -2)},
        {"prev down into the two-line group", &TRozvrhView::iMoveFocusToPrev, roVertical,
            FocCoord(0, 3, 0, 0, 0, 2, 0, 1), FocCoord(0, 3, 0, 0, 0, 1, 1, -2)},
        {"next across at the last box", &TRozvrhView::iMoveFocusToNext, roHorizontal, FocCoord(0, 13, 0, 1, 0, 1, 0, 0),
            FocCoord(0, 13, 0, 1, 0, 1, 0, -2)},
        {"prev across at box 0", &TRozvrhView::iMoveFocusToPrev, roHorizontal, FocCoord(0, 0, 0, 1, 0, 1, 0, 0),
            FocCoord(0, 0, 0, 1, 0, 1, 0, -2)},
        {"home down", &TRozvrhView::iMoveFocusToHome, roVertical, FocCoord(0, 5, 0, 3, 0, 2, 0, 0),
            FocCoord(0, 5, 0, 0, 0, 0, 0, -2)},
        {"end across", &TRozvrhView::iMoveFocusToEnd, roHorizontal, FocCoord(0, 5, 0, 3, 0, 2, 0, 0),
            FocCoord(0, 13, 0, 3, 0, 2, 0, -2)},
        {"end down", &TRozvrhView::iMoveFocusToEnd, roVertical, FocCoord(0, 5, 0, 0, 0, 0, 0, 0),
            FocCoord(0, 5, 0, 4, 0, 4, 0, -2)},
    };
    for (const auto &C : Cases)
        EXPECT_EQ((V->*C.Move)(C.O, C.From), C.To) << C.Name;
}

TEST(RozvrhFocus, WithoutSuperGroupsOrTimeLinesEndAndNextChangeNothing)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    V->SuperGroups()->GetSuperGroup(0)->Groups()->Clear();
    V->SuperGroups()->Clear();
    V->TimeLines()->GetLine(0)->TimeBoxes()->Clear();
    V->TimeLines()->Clear();
    V->EndUpdate();
    // Box 3 and group 2 no longer exist here, so the moves have to cope with a coordinate that
    // points at nothing.
    const TRozvrhFocusCoordinates F = FocCoord(0, 3, 0, 1, 0, 2, 0, -2);
    // Down only the days move: the super group stays as it is.
    EXPECT_EQ(V->iMoveFocusToEnd(roVertical, F), FocCoord(0, 3, 0, 4, 0, 2, 0, -2));
    EXPECT_EQ(V->iMoveFocusToEnd(roHorizontal, F), F);
    EXPECT_EQ(V->iMoveFocusToNext(roHorizontal, F), F);
    // With no group left in day 1 the step goes on to day 2 and starts at group 0, whereas the
    // move to the end above keeps group 2.
    EXPECT_EQ(V->iMoveFocusToNext(roVertical, F), FocCoord(0, 3, 0, 2, 0, 0, 0, -2));
}

TEST(RozvrhFocus, ACoordinateIsOkOnlyInsideTheTreeWithAnItemOrMinus2)
{
    TFocusView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    Block(V, 1, At(9), At(10), 1);
    V->EndUpdate();
    // Group 1 of day 0 has one line with one block, so item 0 is the only valid index. Limits are
    // exclusive: with fourteen boxes and five days, box 14 and day 5 are the first to fail. An
    // item of -1 is refused as well, although the focus itself holds it on an empty cell.
    const struct
    {
        TRozvrhFocusCoordinates F;
        bool Ok;
    } Cases[] = {
        {FocCoord(0, 2, 0, 0, 0, 1, 0, -2), true},
        {FocCoord(0, 2, 0, 0, 0, 1, 0, 0), true},
        {FocCoord(0, 2, 0, 0, 0, 1, 0, -1), false},
        {FocCoord(0, 2, 0, 0, 0, 1, 0, 1), false},
        {FocCoord(0, 2, 0, 0, 0, 1, 1, -2), false}, // the line count itself
        {FocCoord(0, 14, 0, 0, 0, 1, 0, -2), false},
        {FocCoord(1, 2, 0, 0, 0, 1, 0, -2), false},
        {FocCoord(0, 2, 0, 5, 0, 1, 0, -2), false},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(V->IsFocusCoordOK(C.F), C.Ok) << C.F.DayIdx << " " << C.F.LineIdx << " " << C.F.ItemIdx;
}

} // namespace
