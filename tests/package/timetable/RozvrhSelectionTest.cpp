// The timetable's two selections: cell rectangles with their membership, joining of spans and the
// cutting out of a group, the walks modules use, and the moving and resizing of the selected
// lesson blocks (all or none, the counters, the events and where the focus goes).
#include "RozvrhTestSupport.h"

#include "platform/DebugOutput.h"
#include "platform/Exceptions.h"

#include <string>
#include <vector>

using namespace RozvrhTest;

namespace {

TEST(RozvrhSelection, ARectangleCoversTheRowsBetweenItsCornersOnItsTimeLine)
{
    TRozvrhSelRectList L;
    L.StartSelRect(FocCoord(0, 3, 0, 4, 2, 1, 5, -2));
    L.UpdateRectEnd(FocCoord(0, 6, 1, 0, 0, 2, 1, -2));
    const struct
    {
        TRozvrhFocusCoordinates Cell;
        bool Selected;
    } Cases[] = {
        {FocCoord(0, 4, 1, 0, 0, 0, 0, -2), true},
        {FocCoord(0, 7, 1, 0, 0, 0, 0, -2), false},
        {FocCoord(1, 4, 1, 0, 0, 0, 0, -2), false},
        {FocCoord(0, 3, 0, 4, 2, 1, 5, 7), true},
        {FocCoord(0, 3, 0, 4, 2, 1, 4, -2), false},
        {FocCoord(0, 6, 1, 0, 0, 2, 2, -2), false},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(L.IsCellSelected(C.Cell), C.Selected) << C.Cell.WeekIdx << " " << C.Cell.TimeBoxIdx;
    // Started at the later row: the corners read normalised, stored as they were.
    TRozvrhSelRectList R;
    R.StartSelRect(FocCoord(0, 6, 1, 0, 0, 2, 1, -2));
    R.UpdateRectEnd(FocCoord(0, 3, 0, 4, 2, 1, 5, -2));
    EXPECT_EQ(R.SelTopLeft(0), FocCoord(0, 3, 0, 4, 2, 1, 5, -2));
    EXPECT_EQ(R.SelBottomRight(0), FocCoord(0, 6, 1, 0, 0, 2, 1, -2));
    EXPECT_EQ(R.StartFocus(0).WeekIdx, 1);
    // The single rectangle has index 0, so 1 is already out of range, whereas GetRectEnd on an
    // empty list gives all zeros instead of throwing.
    EXPECT_THROW(R.StartFocus(1), EListError);
    EXPECT_EQ(TRozvrhSelRectList().GetRectEnd(), FocCoord(0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(RozvrhSelection, OnlyThisCellHoldsForAnEmptyListOrOneCellWhateverTheItem)
{
    TRozvrhSelRectList L;
    const TRozvrhFocusCoordinates F = FocCoord(0, 2, 0, 1, 0, 3, 0, 4);
    EXPECT_TRUE(L.IsOnlyThisCellInSelection(F));
    L.StartSelRect(FocCoord(0, 2, 0, 1, 0, 3, 0, -2));
    EXPECT_TRUE(L.IsOnlyThisCellInSelection(F));
    EXPECT_FALSE(L.IsOnlyThisCellInSelection(FocCoord(0, 3, 0, 1, 0, 3, 0, 4)));
    // Starting a rectangle adds an entry even over a cell already held, and with two entries the
    // answer turns false.
    L.StartSelRect(F);
    EXPECT_FALSE(L.IsOnlyThisCellInSelection(F));
}

// The sample with groups 0..Groups-1 laid out without equal groups.
struct TSelView : TRozvrhHost
{
    // Groups is a minimum: groups the view already has stay, and new ones are added up to that
    // number. AddZeroRozvrh has to follow the added groups and weeks, since it sizes the item tree
    // for them.
    explicit TSelView(int Groups = 5, int Weeks = 1)
    {
        V = View;
        V->BeginUpdate();
        TRozvrhGroups *G = V->SuperGroups()->GetSuperGroup(0)->Groups();
        for (int I = G->Count(); I < Groups; ++I)
            G->Add()->SetZkratka(QString::number(51 + I));
        for (int I = 0; I < G->Count(); ++I)
            G->GetGroup(I)->SetID(QStringLiteral("g%1").arg(I));
        for (int I = 1; I < Weeks; ++I)
            V->Weeks()->Add();
        V->AddZeroRozvrh();
        V->EndUpdate();
        V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame});
    }
    TTestRozvrhView *V = nullptr;
    // Call it between BeginUpdate and EndUpdate, as the tests do. Line is where the item enters;
    // the layout may put blocks that overlap in time on further lines. Items with equal Lesson and
    // Type are one block.
    TRozvrhDataItem *Add(int Week, int Day, int Group, int Line, TDateTime From, TDateTime To, int Lesson, int Type = 1)
    {
        TRozvrhDataItem *Item = V->AddDataItem(Week, Day, 0, Group, Line);
        Item->SetCasOd(From);
        Item->SetCasDo(To);
        TItemIDRec ID;
        ID.ItemType = Type;
        ID.ItemID = Lesson;
        Item->SetItemID(ID);
        return Item;
    }
};

TEST(RozvrhSelection, OverlappingSpansOfAGroupRowJoinTouchingOnesStayApart)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    const struct
    {
        // Inclusive box ranges on one row. 3..5 disappears inside 0..10, and 3..5 with 4..8 shares
        // boxes 4 and 5 and gives 3..8, but 0..2 and 3..5 have no box in common and stay two
        // pieces.
        int A0, A1, B0, B1;
        std::vector<std::pair<int, int>> Pieces;
    } Cases[] = {{0, 10, 3, 5, {{0, 10}}}, {0, 2, 3, 5, {{0, 2}, {3, 5}}}, {3, 5, 4, 8, {{3, 8}}}};
    for (const auto &C : Cases) {
        V->SelRectList()->Clear();
        V->SelRectList()->StartSelRect(FocCoord(0, C.A0, 0, 1, 0, 2, 0, -2));
        V->SelRectList()->UpdateRectEnd(FocCoord(0, C.A1, 0, 1, 0, 2, 0, -2));
        V->SelRectList()->StartSelRect(FocCoord(0, C.B0, 0, 1, 0, 2, 0, -2));
        V->SelRectList()->UpdateRectEnd(FocCoord(0, C.B1, 0, 1, 0, 2, 0, -2));
        std::vector<std::pair<int, int>> Groups, Lines;
        V->ForEachIntersectionOfGroupWithSelection(
            [&](TRozvrhView *, TRozvrhFocusCoordinates S, TRozvrhFocusCoordinates E, void *) {
                EXPECT_EQ(S.GroupIdx, 2);
                Groups.emplace_back(S.TimeBoxIdx, E.TimeBoxIdx);
            },
            nullptr);
        V->ForEachIntersectionOfLineWithSelection(
            [&](TRozvrhView *, TRozvrhFocusCoordinates S, TRozvrhFocusCoordinates E, void *) {
                Lines.emplace_back(S.TimeBoxIdx, E.TimeBoxIdx);
            },
            nullptr);
        EXPECT_EQ(Groups, C.Pieces) << C.A0 << ".." << C.A1;
        EXPECT_EQ(Lines, C.Pieces) << C.A0 << ".." << C.A1;
    }
}

TEST(RozvrhSelection, RemovingAGroupSplitsTrimsOrDropsTheRectangles)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    TRozvrhSelRectList *L = V->SelRectList();
    // Groups 1..3 of day 0, boxes 2..4: removing group 2 leaves two rectangles.
    L->StartSelRect(FocCoord(0, 2, 0, 0, 0, 1, 0, -2));
    L->UpdateRectEnd(FocCoord(0, 4, 0, 0, 0, 3, 0, -2));
    // Cutting the middle out of groups 1 to 3 needs a second rectangle. Both keep boxes 2 to 4,
    // and the part before the removed group comes first.
    V->RemoveGroupFromSelection(QStringLiteral("g2"));
    ASSERT_EQ(L->Count(), 2);
    EXPECT_EQ(L->StartFocus(0), FocCoord(0, 2, 0, 0, 0, 1, 0, -2));
    EXPECT_EQ(L->EndFocus(0), FocCoord(0, 4, 0, 0, 0, 1, 0, -2));
    EXPECT_EQ(L->StartFocus(1), FocCoord(0, 2, 0, 0, 0, 3, 0, -2));
    EXPECT_EQ(L->EndFocus(1), FocCoord(0, 4, 0, 0, 0, 3, 0, -2));
    // The only group of a rectangle: the rectangle goes; the first group of all: it starts after.
    L->Clear();
    L->StartSelRect(FocCoord(0, 1, 0, 0, 0, 0, 0, -2));
    L->UpdateRectEnd(FocCoord(0, 1, 0, 0, 0, 1, 0, -2));
    L->StartSelRect(FocCoord(0, 5, 0, 3, 0, 4, 0, -2));
    // Group 4 is all that the second rectangle holds, so that one disappears; the first, on groups
    // 0 and 1 of day 0, remains.
    V->RemoveGroupFromSelection(QStringLiteral("g4"));
    ASSERT_EQ(L->Count(), 1);
    V->RemoveGroupFromSelection(QStringLiteral("g0"));
    ASSERT_EQ(L->Count(), 1);
    EXPECT_EQ(L->StartFocus(0), FocCoord(0, 1, 0, 0, 0, 1, 0, -2));
}

TEST(RozvrhSelection, TheWalksReportCellsGroupsOnceAndItemIDsOncePerWalkOrPerDay)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    H.Add(0, 0, 1, 0, At(9), At(9, 45), 7);
    H.Add(0, 2, 3, 0, At(9), At(9, 45), 7);
    H.Add(0, 2, 4, 0, At(11), At(11, 45), 8, 2); // another kind
    TRozvrhDataItem *Null = H.Add(0, 1, 0, 0, At(8), At(8, 30), 0);
    // Lesson 0 would still be an identity. Leaving ItemID unassigned gives a null one, which both
    // identity walks have to pass over.
    TItemIDRec NoID;
    NoID.ItemType = 1;
    Null->SetItemID(NoID);
    V->EndUpdate();
    int Once = 0, PerDay = 0, All = 0;
    V->ForEachItemID(1, [&](TRozvrhView *, TRozvrhFocusCoordinates, TRozvrhDataItem *, void *) { ++Once; }, nullptr);
    V->ForEachItemIDAndDay(1, [&](TRozvrhView *, TRozvrhFocusCoordinates, TRozvrhDataItem *, void *) { ++PerDay; }, nullptr);
    V->ForEachItem([&](TRozvrhView *, TRozvrhFocusCoordinates, TRozvrhDataItem *, void *) { ++All; }, nullptr);
    // Two of the four items share lesson 7 on days 0 and 2: one report for the whole walk, two
    // when days are told apart. The other kind and the null identity count only in the plain walk.
    EXPECT_EQ(Once, 1);
    EXPECT_EQ(PerDay, 2);
    EXPECT_EQ(All, 4);
    // Cells of a rectangle of two groups by three boxes; the group reported once on every day.
    V->SelRectList()->StartSelRect(FocCoord(0, 2, 0, 1, 0, 1, 0, -2));
    V->SelRectList()->UpdateRectEnd(FocCoord(0, 4, 0, 1, 0, 2, 0, -2));
    V->SelRectList()->StartSelRect(FocCoord(0, 2, 0, 3, 0, 1, 0, -2));
    int Cells = 0;
    V->ForEachCellInSelection([&](TRozvrhView *, TRozvrhFocusCoordinates, void *) { ++Cells; }, nullptr);
    // Day 1 gives 2 groups times 3 boxes, 6 cells, and the single cell on day 3 makes 7.
    EXPECT_EQ(Cells, 7);
    std::vector<int> GroupsSeen;
    V->ForEachGroupIDInSelection(
        [&](TRozvrhView *, TRozvrhFocusCoordinates F, void *) { GroupsSeen.push_back(F.GroupIdx); }, nullptr);
    // From the last day down: group 1 first (day 3), group 2 next (day 1), group 1 not again.
    EXPECT_EQ(GroupsSeen, (std::vector<int>{1, 2}));
}

TEST(RozvrhSelection, AWalkDropsACallbacksExceptionWithADebuggerLineAndGoesOn)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    V->SelRectList()->StartSelRect(FocCoord(0, 2, 0, 1, 0, 1, 0, -2));
    V->SelRectList()->UpdateRectEnd(FocCoord(0, 3, 0, 1, 0, 1, 0, -2));
    std::vector<QString> Lines;
    SetOutputDebugStringHook([&](const QString &S) { Lines.push_back(S); });
    int Calls = 0;
    V->ForEachCellInSelection(
        [&](TRozvrhView *, TRozvrhFocusCoordinates, void *) {
            ++Calls;
            throw Exception(QStringLiteral("chyba modulu"));
        },
        nullptr);
    // The hook writes into a local vector, so it comes off before the checks: a failed ASSERT
    // returns at once and would leave the hook with a dead reference.
    SetOutputDebugStringHook(nullptr);
    EXPECT_EQ(Calls, 2);
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0], QStringLiteral("ForEachCellInSelection: chyba modulu"));
    // The item walks let it through.
    H.V->BeginUpdate();
    // Without a block of type 1 the walk would have nothing to report and the callback would never
    // throw.
    H.Add(0, 0, 1, 0, At(9), At(9, 45), 7);
    H.V->EndUpdate();
    EXPECT_THROW(V->ForEachItemID(
                     1, [](TRozvrhView *, TRozvrhFocusCoordinates, TRozvrhDataItem *, void *) { throw Exception("x"); },
                     nullptr),
        Exception);
}

// ---------------------------------------------------------------------------------------------
// Lesson blocks

TEST(RozvrhBlocks, TheBlockListKeepsIdentitiesOnlyAndFindsTheLastMatch)
{
    TRozvrhVyucovaniBlokSelList L;
    TItemIDRec A;
    A.ItemType = 1;
    A.ItemID = 5;
    A.DatumOd = 46000;
    A.MistnostID = QStringLiteral("B204");
    L.AddItem(A);
    L.AddItem(A);
    // The list accepts duplicates. With equal entries at 0 and 1 the search answers 1, the last,
    // and the count is 2.
    EXPECT_EQ(L.IndexOfItem(A, false), 1);
    EXPECT_EQ(L.CountOfItem(A, false), 2);
    EXPECT_TRUE(VarIsNull(L.GetItemID(0).DatumOd));
    EXPECT_TRUE(L.GetItemID(0).MistnostID.isEmpty());
    L.Del(1);
    EXPECT_EQ(L.Count(), 1);
    EXPECT_THROW(L.Del(3), EListError);
    TSelView H;
    // The view, unlike the bare list, does not add a block that is already selected.
    H.V->SelectVyucovaniBlok(A);
    H.V->SelectVyucovaniBlok(A);
    EXPECT_EQ(H.V->SelectedItemIDCount(), 1);
}

// Every block event, by name, with the By and FirstCall of the item events.
struct TBlockLog
{
    std::vector<std::string> Names;
    // The handlers keep a pointer to this object, so it must stay at its address while the view
    // may fire. Creating another log for the same view takes all these events over.
    explicit TBlockLog(TRozvrhView *V)
    {
        auto Note = [this](const char *Name) { return [this, Name](TObject *) { Names.push_back(Name); }; };
        V->OnBeginItemMove = Note("BeginMove");
        V->OnEndItemMove = Note("EndMove");
        V->OnBeginItemSize = Note("BeginSize");
        V->OnEndItemSize = Note("EndSize");
        V->OnConfirmMoveChanges = Note("Confirm");
        V->OnDiscardMoveChanges = Note("Discard");
        // Only the sign of By is recorded, and the week shows the order in which the weeks are
        // served, as in "Moved +1 X first w2".
        V->OnItemMoved = [this](TRozvrhView *, TRozvrhDataItem *Item, int By, TMoveSmer Smer, bool First) {
            Names.push_back(std::string("Moved ") + (By > 0 ? "+1 " : "-1 ") + (Smer == msX ? "X" : "Y") +
                            (First ? " first" : "") + " w" + std::to_string(Item->WeekIdx()));
        };
        V->OnItemSized = [this](TRozvrhView *, TRozvrhDataItem *, int By, bool First) {
            Names.push_back(std::string("Sized ") + (By > 0 ? "+1" : "-1") + (First ? " first" : ""));
        };
    }
};

TEST(RozvrhBlocks, ABlockInThreeWeeksMovesOnceInEachFirstCallForTheHighestWeek)
{
    TSelView H(5, 3);
    TTestRozvrhView *V = H.V;
    std::vector<TRozvrhDataItem *> Items;
    V->BeginUpdate();
    for (int W = 0; W < 3; ++W)
        Items.push_back(H.Add(W, 1, 2, 0, At(9), At(10, 30), 9));
    V->EndUpdate();
    V->SelectVyucovaniBlok(Items[0]->ItemID());
    TBlockLog Log(V);
    V->iMoveSelectedItemsToNextTime(true);
    // One begin and one end enclose the whole move; weeks go from 2 down to 0, and only the first
    // call carries First.
    EXPECT_EQ(Log.Names, (std::vector<std::string>{"BeginMove", "Moved +1 X first w2", "Moved +1 X w1",
                             "Moved +1 X w0", "EndMove"}));
    for (TRozvrhDataItem *Item : Items) {
        EXPECT_EQ(Item->XMoveCnt(), 1);
        // Boxes 2 and 3 become 3 and 4, from edge to edge: 09:00-10:30 turns into 09:45-11:25, ten
        // minutes longer because the break from 10:30 to 10:40 now lies inside.
        EXPECT_EQ(Item->CasOd(), At(9, 45));
        EXPECT_EQ(Item->CasDo(), At(11, 25));
    }
    // Resetting goes by identity: the ID taken from week 0 clears the counter in week 2 too.
    V->ResetMoveSize(Items[0]->ItemID());
    EXPECT_EQ(Items[2]->XMoveCnt(), 0);
}

TEST(RozvrhBlocks, OneBlockInTheLastBoxStopsTheWholeMoveButTheBeginAndEndFire)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    TRozvrhDataItem *A = H.Add(0, 0, 1, 0, At(9), At(9, 45), 1);
    // 18:05-18:50 is the last box, so this block has no next time and holds back A as well, which
    // could have moved alone.
    TRozvrhDataItem *B = H.Add(0, 0, 2, 0, At(18, 5), At(18, 50), 2);
    V->EndUpdate();
    V->SelectVyucovaniBlok(A->ItemID());
    V->SelectVyucovaniBlok(B->ItemID());
    V->SetFocusCoordinates(FocCoord(0, 2, 0, 0, 0, 1, 0, -2));
    TBlockLog Log(V);
    V->iMoveSelectedItemsToNextTime(true);
    EXPECT_EQ(Log.Names, (std::vector<std::string>{"BeginMove", "EndMove"}));
    EXPECT_EQ(A->CasOd(), At(9));
    EXPECT_EQ(A->XMoveCnt(), 0);
    EXPECT_EQ(V->FocusedTimeBoxIdx(), 2);
}

TEST(RozvrhBlocks, TimeMovesKeepTheLengthResizesMoveOnlyTheEnd)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    // Boxes 3..5: 09:45-12:10 (starting a little late, ending a little early).
    const struct
    {
        // Moves shift both ends and land on box edges: 09:50-12:00 covers boxes 3 to 5, so one
        // back is 2 to 4, 09:00-11:25. Resizes keep the start at 09:50 and set only the end, to
        // that of box 4 or box 6. The matching counter takes the direction as -1 or +1.
        void (TRozvrhView::*Op)(const TItemIDRec &);
        TDateTime From, To;
        int XMove, XSize;
    } Cases[] = {
        {&TRozvrhView::MoveItemToPrevTime, At(9), At(11, 25), -1, 0},
        {&TRozvrhView::MoveItemToNextTime, At(10, 40), At(13, 5), 1, 0},
        {&TRozvrhView::ResizeItemToBeSmaller, At(9, 50), At(11, 25), 0, -1},
        {&TRozvrhView::ResizeItemToBeBigger, At(9, 50), At(13, 5), 0, 1},
    };
    for (const auto &C : Cases) {
        V->BeginUpdate();
        TRozvrhDataItem *Item = H.Add(0, 0, 1, 0, At(9, 50), At(12), 3);
        V->EndUpdate();
        TBlockLog Log(V);
        (V->*C.Op)(Item->ItemID());
        EXPECT_TRUE(Log.Names.empty()) << "the public forms fire nothing";
        EXPECT_EQ(Item->CasOd(), C.From);
        EXPECT_EQ(Item->CasDo(), C.To);
        EXPECT_EQ(Item->XMoveCnt(), C.XMove);
        EXPECT_EQ(Item->XSizeCnt(), C.XSize);
        // Each round adds lesson 3 anew. A leftover item would make it a block of two visible
        // items, which does not resize, and so spoil the later cases.
        V->DeleteRozvrhItem(0, 0, 0, 1, 0);
    }
    // One box cannot be made smaller.
    V->BeginUpdate();
    TRozvrhDataItem *One = H.Add(0, 0, 1, 0, At(9), At(9, 45), 4);
    V->EndUpdate();
    V->ResizeItemToBeSmaller(One->ItemID());
    EXPECT_EQ(One->CasDo(), At(9, 45));
}

TEST(RozvrhBlocks, DayMovesGoToTheSameLineOfTheNeighbouringDayOrNotAtAll)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    // Two lines in group 1 of days 1 and 2; the block in line 1 of day 2.
    H.Add(0, 1, 1, 0, At(9), At(10, 30), 1);
    H.Add(0, 1, 1, 0, At(10), At(11), 2);
    H.Add(0, 2, 1, 0, At(12, 20), At(13), 3);
    H.Add(0, 2, 1, 0, At(12, 30), At(13, 30), 4);
    H.Add(0, 0, 3, 0, At(8), At(9), 5);
    V->EndUpdate();
    TRozvrhDataItem *Moved = V->DataGetItemItem(0, 2, 0, 1, 1, 0);
    ASSERT_NE(Moved, nullptr);
    ASSERT_EQ(VarToStr(Moved->ItemID().ItemID), QStringLiteral("4"));
    V->SelectVyucovaniBlok(Moved->ItemID());
    V->SetFocusCoordinates(FocCoord(0, 7, 0, 2, 0, 1, 1, -2));
    ASSERT_EQ(V->GetFocusedDataItem(), Moved);
    bool AtLineEnd = false;
    V->OnItemMoved = [&](TRozvrhView *View, TRozvrhDataItem *Item, int, TMoveSmer, bool) {
        AtLineEnd = View->DataGetLineData(0, 1, 0, 1, 1)->Items.back() == Item;
    };
    V->iMoveSelectedItemsToPrevDay(true);
    EXPECT_TRUE(AtLineEnd);
    EXPECT_EQ(Moved->DayIdx(), 1);
    EXPECT_EQ(Moved->GroupIdx(), 1);
    EXPECT_EQ(Moved->YMoveCnt(), -1);
    EXPECT_EQ(V->FocusedDayIdx(), 1);
    EXPECT_EQ(V->GetFocusedDataItem(), Moved);
    // Day 0 has no previous day: neither block moves.
    TRozvrhDataItem *First = V->DataGetItemItem(0, 0, 0, 3, 0, 0);
    V->SelectVyucovaniBlok(First->ItemID());
    V->MoveSelectedItemsToPrevDay();
    EXPECT_EQ(Moved->DayIdx(), 1);
    EXPECT_EQ(First->YMoveCnt(), 0);
    // A line the neighbouring day's group does not have: refused.
    V->ClearVyucovaniBlokSelection();
    // The day 0 block is no longer selected; it would otherwise take part in the all-or-none
    // check.
    V->SelectVyucovaniBlok(Moved->ItemID());
    V->MoveSelectedItemsToNextDay();
    EXPECT_EQ(Moved->DayIdx(), 2) << "day 2 still has line 1";
    V->MoveSelectedItemsToNextDay();
    EXPECT_EQ(Moved->DayIdx(), 2) << "day 3's group 1 has one line only";
    // The counter is a net one: -1 to day 1, +1 back to day 2, and the refused step adds nothing.
    EXPECT_EQ(Moved->YMoveCnt(), 0);
}

TEST(RozvrhBlocks, ABlockShownByTwoVisibleItemsMovesButDoesNotResize)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    TRozvrhDataItem *A = H.Add(0, 0, 1, 0, At(9), At(9, 45), 6);
    TRozvrhDataItem *B = H.Add(0, 0, 3, 0, At(9), At(9, 45), 6);
    V->EndUpdate();
    // Groups 1 and 3 are not neighbours and both items should stay visible. This is checked first,
    // since the refusal to resize is about a second visible item.
    ASSERT_FALSE(A->Hidden() || B->Hidden());
    V->ResizeItemToBeBigger(A->ItemID());
    EXPECT_EQ(A->CasDo(), At(9, 45));
    V->MoveItemToNextTime(A->ItemID());
    EXPECT_EQ(A->CasOd(), At(9, 45));
    EXPECT_EQ(B->CasOd(), At(9, 45));
}

TEST(RozvrhBlocks, EnterAndEscapeInEditModeFireOnlyConfirmAndDiscard)
{
    TSelView H;
    TTestRozvrhView *V = H.V;
    V->BeginUpdate();
    TRozvrhDataItem *A = H.Add(0, 0, 1, 0, At(9), At(9, 45), 6);
    V->EndUpdate();
    // SetOptions replaces the whole set, so the two options from TSelView are named again next to
    // edit mode.
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame, rhoEditMode});
    V->SelectVyucovaniBlok(A->ItemID());
    TBlockLog Log(V);
    int Changes = 0;
    V->OnFocusChanged = [&](TObject *) { ++Changes; };
    for (WORD K : {VK_RETURN, VK_ESCAPE}) {
        WORD Key = K;
        V->KeyDown(Key, TShiftState{});
        // KeyDown takes the key by reference and sets it to 0 once handled, hence the copy into a
        // variable.
        EXPECT_EQ(Key, 0);
    }
    EXPECT_EQ(Log.Names, (std::vector<std::string>{"Confirm", "Discard"}));
    // Neither key starts a move or shifts the focus: the log holds no begin or end, and the focus
    // event stays silent.
    EXPECT_EQ(Changes, 0);
    // The arrows move the selected block with events.
    WORD Key = VK_RIGHT;
    V->KeyDown(Key, TShiftState{});
    EXPECT_EQ(A->XMoveCnt(), 1);
    EXPECT_EQ(Log.Names.back(), "EndMove");
}

} // namespace
