// The timetable view: the design-time sample, scaling, settings that lay out once, the item tree
// with its placeholders, blocks added and deleted, free lines, the focus-update request and Clear.
#include "RozvrhTestSupport.h"

using namespace RozvrhTest;

namespace {

// Pins the starting values of a fresh view. The other tests index straight into this sample (one
// week, five days, one super group of five groups, fourteen time boxes), so a change to it shifts
// their expected results too.
TEST(RozvrhView, ANewViewHoldsTheDesignTimeSample)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    ASSERT_EQ(V->Weeks()->Count(), 1);
    EXPECT_EQ(V->Weeks()->GetWeek(0)->Text(), QString::fromUtf8("Defaultní"));
    EXPECT_EQ(V->Weeks()->GetWeek(0)->ID(), QStringLiteral("0"));
    QStringList Days;
    for (int I = 0; I < V->Days()->Count(); ++I)
        Days << V->Days()->GetDay(I)->ID() + QLatin1Char(' ') + V->Days()->GetDay(I)->Zkratka();
    // Comparing the joined list checks count and order as well as the texts. Day IDs start at 1
    // while indexes start at 0, so index 4 is the day with ID 5.
    EXPECT_EQ(Days, QString::fromUtf8("1 Po,2 Út,3 St,4 Čt,5 Pá").split(QLatin1Char(',')));
    ASSERT_EQ(V->SuperGroups()->Count(), 1);
    QStringList Groups;
    for (int I = 0; I < V->SuperGroups()->GetSuperGroup(0)->Groups()->Count(); ++I)
        Groups << V->SuperGroups()->GetSuperGroup(0)->Groups()->GetGroup(I)->Zkratka();
    EXPECT_EQ(Groups, QStringLiteral("51,52,53,54,55").split(QLatin1Char(',')));
    ASSERT_EQ(V->TimeLines()->Count(), 1);
    TTimeBoxes *Boxes = V->TimeLines()->GetLine(0)->TimeBoxes();
    ASSERT_EQ(Boxes->Count(), 14);
    EXPECT_EQ(Boxes->GetBox(0)->CasOdText() + QLatin1Char('-') + Boxes->GetBox(13)->CasDoText(),
        QStringLiteral("07:20-18:50"));
    EXPECT_EQ(Boxes->GetBox(2)->DisplayName(), QStringLiteral("09:00-09:45"));
    EXPECT_TRUE(V->FData.empty()) << "no item tree yet";
    // The sample's own batch already set the time span.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), V->TimeMin()), QStringLiteral("07:20"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), V->TimeMax()), QStringLiteral("18:50"));
    // Defaults.
    EXPECT_EQ(V->Options().ToInt(), 319u);
    EXPECT_EQ(V->MinLineCount(), 1);
    EXPECT_EQ(V->BoxWidth(), 50);
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), V->BoxWidthTime()), QStringLiteral("00:45"));
    EXPECT_EQ(V->LineHeight(), 28);
    EXPECT_EQ(V->TimeBoxNumberPartSize(), 16);
    EXPECT_EQ(V->TimeBoxTimePartSize(), 32);
    EXPECT_EQ(V->ColorOfHeaderBackground(), TColor(0x808080));
    EXPECT_EQ(V->ColorOfSelection(), TColor(0xD77800));
    EXPECT_EQ(V->ColorOfWeekSpace(), TColor(0x000000));
    EXPECT_TRUE(V->TimeLines()->Visible());
    EXPECT_EQ(V->TimeLines()->Orientation(), roHorizontal);
    EXPECT_EQ(V->Days()->Orientation(), roVertical);
    EXPECT_EQ(V->TimeLines()->Options(), (TTimeLineOptions{rhoTimeProportional, rhoShowTimeRuler, rhoAutoMinMaxTime}));
    EXPECT_EQ(V->Perform(WM_GETDLGCODE, 0, 0), 129);
}

TEST(RozvrhView, ScalingByHalfAgainScalesSizesButNotTheGroupHeader)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    // The factor is 144 / 96 = 1.5, so box width goes from 50 to 75, line height from 28 to 42,
    // and the two time box parts from 16 to 24 and from 32 to 48.
    V->ChangeScale(144, 96);
    EXPECT_EQ(V->BoxWidth(), 75);
    EXPECT_EQ(V->LineHeight(), 42);
    EXPECT_EQ(V->TimeBoxNumberPartSize(), 24);
    EXPECT_EQ(V->TimeBoxTimePartSize(), 48);
    for (TRozvrhVerticalHeaderCollection *Axis : std::initializer_list<TRozvrhVerticalHeaderCollection *>{
             V->TimeLines(), V->Weeks(), V->Days(), V->SuperGroups()})
        EXPECT_EQ(Axis->HeaderSize(), 30);
    // The 1.5 factor would have turned a 20 into 30. A caller that wants this header to follow the
    // DPI has to set it itself, as MakeView in the gallery test does.
    EXPECT_EQ(V->SuperGroups()->GroupHeaderHeaderSize(), 20);
}

TEST(RozvrhView, WritingAnAxisAssignsIntoTheOwnedOne)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    // This second view has no owner and is destroyed before the host. If the setters took over its
    // collections instead of copying their content, V would be left with dangling pointers.
    TRozvrhView Other(nullptr);
    Other.SuperGroups()->GetSuperGroup(0)->SetID(0, QStringLiteral("K"));
    Other.SuperGroups()->GetSuperGroup(0)->Groups()->GetGroup(0)->SetID(QStringLiteral("g1"));
    Other.SuperGroups()->SetGroupHeaderVisible(true);
    Other.SuperGroups()->Add()->SetZkratka(QStringLiteral("S2"));
    Other.TimeLines()->GetLine(0)->TimeBoxes()->GetBox(0)->SetNumber(1);
    Other.TimeLines()->SetTimeLineMode(tlmTimeBoxNumOnly);
    Other.Days()->SetOrientation(roHorizontal);
    V->SetSuperGroups(Other.SuperGroups());
    V->SetTimeLines(Other.TimeLines());
    V->SetDays(Other.Days());
    EXPECT_NE(V->SuperGroups(), Other.SuperGroups()) << "still its own";
    // Assigning replaces the old content: the sample's super group plus the added one make 2,
    // where appending to V's own would give 3. The 5 groups and 14 boxes below rule out doubling
    // in the nested collections in the same way.
    ASSERT_EQ(V->SuperGroups()->Count(), 2);
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(0)->GetID(0), QStringLiteral("K"));
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(0)->Groups()->Count(), 5);
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(0)->Groups()->GetGroup(0)->ID(), QStringLiteral("g1"));
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(1)->Zkratka(), QStringLiteral("S2"));
    EXPECT_TRUE(V->SuperGroups()->GroupHeaderVisible());
    EXPECT_EQ(V->TimeLines()->GetLine(0)->TimeBoxes()->Count(), 14);
    EXPECT_EQ(V->TimeLines()->GetLine(0)->TimeBoxes()->GetBox(0)->Number(), 1);
    EXPECT_EQ(V->TimeLines()->TimeLineMode(), tlmTimeBoxNumOnly);
    EXPECT_EQ(V->Days()->Orientation(), roHorizontal);
    EXPECT_EQ(V->Days()->GetDay(4)->Zkratka(), QString::fromUtf8("Pá"));
}

TEST(RozvrhView, TheSameOptionsLayOutNothingOtherOptionsOnce)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    // Setting up the view may already have laid it out, so the checks count from this baseline.
    const int Before = V->Layouts;
    V->SetOptions(V->Options());
    V->SetMinLineCount(1);
    EXPECT_EQ(V->Layouts, Before);
    // This counts as a change only because the option is in the default set; removing an absent
    // one would leave the set equal and lay out nothing.
    V->SetOptions(V->Options() - TRozvrhOptions{rhoMakeBiggest});
    EXPECT_EQ(V->Layouts, Before + 1);
    V->SetMinLineCount(2);
    EXPECT_EQ(V->Layouts, Before + 2);
    // A second layout that was merely posted would not show in the counter until the queue is
    // handled, so the count is checked again afterwards.
    DispatchPostedMessages();
    EXPECT_EQ(V->Layouts, Before + 2) << "nothing posted from inside the batches";
}

TEST(RozvrhView, BadIndexesGivePlaceholdersThatKeepNothing)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    // The item tree is empty until this call builds it from the headers. The line lookups and
    // AddDataItem below need it.
    V->AddZeroRozvrh();
    // Valid day indexes give the day whatever the weeks.
    EXPECT_EQ(V->DataGetDayItem(4)->Zkratka(), QString::fromUtf8("Pá"));
    // The five days have indexes 0 to 4, so 5 is the first one past the end. The lookup still
    // returns an object, but whatever is written to it is lost.
    TRozvrhDay *Blank = V->DataGetDayItem(5);
    EXPECT_TRUE(Blank->Zkratka().isEmpty());
    Blank->SetZkratka(QStringLiteral("So"));
    EXPECT_TRUE(V->DataGetDayItem(7)->Zkratka().isEmpty()) << "a new blank one";
    EXPECT_TRUE(V->DataGetGroupItem(0, 9)->Zkratka().isEmpty());
    EXPECT_EQ(V->DataGetGroupItem(0, 1)->Zkratka(), QStringLiteral("52"));
    EXPECT_EQ(V->DataGetTimeBoxItem(0, 1)->CasOdText(), QStringLiteral("08:05"));
    // There is only one time line, so index 3 yields a blank box, whose zero time formats as
    // midnight.
    EXPECT_EQ(V->DataGetTimeBoxItem(3, 1)->CasOdText(), QStringLiteral("00:00"));
    EXPECT_EQ(V->DataGetWeekItem(-1)->Text(), QString());

    // Line 7 of a group with one line: an empty placeholder, empty again after an append.
    PRozvrhViewLineData L = V->DataGetLineData(0, 0, 0, 0, 7);
    EXPECT_TRUE(L->Items.empty());
    // If the placeholder kept this block, the next lookup on a bad path would report a block that
    // is in no group.
    L->Items.push_back(new TRozvrhDataItem(V));
    EXPECT_TRUE(V->DataGetLineData(0, 0, 0, 0, 7)->Items.empty());
    EXPECT_TRUE(V->DataGetGroupData(0, 9, 0, 0)->LineData.empty()) << "levels below a bad one are placeholders";
    // The path down to the line is valid, but the line holds no blocks. Item lookups answer with
    // null, not a placeholder, so their callers must check.
    EXPECT_EQ(V->DataGetItemItem(0, 0, 0, 0, 0, 0), nullptr);

    // A block on a path outside the tree: the platform's index error, nothing made.
    struct TCase
    {
        int W, D, S, G, L;
        const char *Message;
    } Cases[] = {{1, 0, 0, 0, 0, "List index out of bounds (1)"}, {0, 5, 0, 0, 0, "List index out of bounds (5)"},
        {0, 0, 0, -1, 0, "List index out of bounds (-1)"}, {0, 0, 0, 0, 1, "List index out of bounds (1)"}};
    // Each case breaks one level of the path (week, day, group, line) and expects that level's
    // index in the message. The exception is caught by hand because its text is compared, and
    // ADD_FAILURE covers an add that does not throw.
    for (const TCase &C : Cases) {
        try {
            V->AddDataItem(C.W, C.D, C.S, C.G, C.L);
            ADD_FAILURE() << C.Message;
        } catch (const EListError &E) {
            EXPECT_EQ(E.Message, QString::fromLatin1(C.Message));
        }
    }
    // Summing over all 25 day and group pairs shows that no failed add left a block anywhere in
    // the tree.
    int Blocks = 0;
    for (int D = 0; D < 5; ++D)
        for (int G = 0; G < 5; ++G)
            Blocks += V->GetItemsCount(0, D, 0, G);
    EXPECT_EQ(Blocks, 0);
}

TEST(RozvrhView, BlocksAreAddedAndDeletedInLineZero)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    // The arguments after the view are group 2, the start and end times, item ID 1 and day 3, as
    // the checks below show.
    TRozvrhDataItem *A = Block(V, 2, At(8), At(9), 1, 3);
    Block(V, 2, At(10), At(11), 2, 3);
    EXPECT_EQ(A->WeekIdx(), 0);
    EXPECT_EQ(A->DayIdx(), 3);
    EXPECT_EQ(A->GroupIdx(), 2);
    EXPECT_EQ(V->GetItemsCount(0, 3, 0, 2), 2);
    EXPECT_EQ(V->GetRozvrhItem(0, 3, 0, 2, 0), A);
    EXPECT_EQ(V->GetRozvrhItem(0, 3, 0, 2, 2), nullptr);
    // The coordinate runs time line, box, week, day, super group, group, line, item, so this
    // focuses the first block of day 3, group 2.
    V->FAktFocus = FocCoord(0, 0, 0, 3, 0, 2, 0, 0);
    // Outside line 0: nothing happens.
    V->DeleteRozvrhItem(0, 3, 0, 2, 5);
    V->DeleteRozvrhItem(0, 9, 0, 2, 0);
    EXPECT_EQ(V->GetItemsCount(0, 3, 0, 2), 2);
    EXPECT_EQ(V->Focus(), FocCoord(0, 0, 0, 3, 0, 2, 0, 0));
    V->DeleteRozvrhItem(0, 3, 0, 2, 0);
    EXPECT_EQ(V->GetItemsCount(0, 3, 0, 2), 1);
    EXPECT_EQ(VarToStr(V->GetRozvrhItem(0, 3, 0, 2, 0)->ItemID().ItemID), QStringLiteral("2"));
    // Item index 0 is still valid after the deletion but now names the block with ID 2. Resetting
    // the focus keeps it from sliding onto a different block.
    EXPECT_EQ(V->Focus(), ZeroFocCoord());
    EXPECT_EQ(V->FNewFocus, ZeroFocCoord());
}

TEST(RozvrhView, FreeLinesAndIdentitySearches)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    Block(V, 0, At(8), At(9), 1);
    Block(V, 0, At(9), At(10), 2);
    PRozvrhViewLineData L = V->DataGetLineData(0, 0, 0, 0, 0);
    struct TCase
    {
        TDateTime From, To;
        bool Free;
    } Cases[] = {{At(10), At(11), true}, {At(7), At(8), true}, {At(9), At(9), false}, {At(8, 30), At(8, 45), false},
        {At(7), At(12), false}, {At(8, 59), At(9, 1), false}};
    // The line is taken from 8 to 9 and from 9 to 10. Ranges that merely touch an end are free,
    // such as 10 to 11, while overlapping, enclosed and enclosing ones are not. An empty range at
    // 9:00, where the two blocks meet, also counts as taken.
    for (const TCase &C : Cases)
        EXPECT_EQ(TRozvrhView::JeVolnoNaRadku(L, 0, 1, C.From, C.To), C.Free)
            << FormatDateTime(QStringLiteral("hh:nn"), C.From).toStdString();
    // The range limits which blocks count; indexes beyond the line are ignored.
    EXPECT_TRUE(TRozvrhView::JeVolnoNaRadku(L, 1, 1, At(8), At(9)));
    // The last index 99 is cut to the two existing blocks, so the answer matches the one for 0 to
    // 1. With the range 1 to 1 above, only the second block counts and 8 to 9 is free.
    EXPECT_FALSE(TRozvrhView::JeVolnoNaRadku(L, 0, 99, At(9), At(9)));

    TItemIDRec Two;
    Two.ItemID = 2;
    int Line = 0, Item = 0;
    // The parts set to -1 are left open. Here week, day, super group and group are fixed and the
    // search returns line and item; the day search below also finds the super group and group.
    V->FindItemID2InGroup(FocCoord(-1, -1, 0, 0, 0, 0, -1, -1), Two, Line, Item);
    EXPECT_EQ(Line, 0);
    EXPECT_EQ(Item, 1);
    int Super = 0, Group = 0;
    V->FindItemID2InDay(FocCoord(-1, -1, 0, 0, -1, -1, -1, -1), Two, Super, Group, Line, Item);
    EXPECT_EQ(Super, 0);
    EXPECT_EQ(Group, 0);
    TItemIDRec Nine;
    Nine.ItemID = 9;
    V->FindItemID2InDay(FocCoord(-1, -1, 0, 0, -1, -1, -1, -1), Nine, Super, Group, Line, Item);
    // A failed search overwrites all four results with -1, including the 0, 0, 0, 1 left from the
    // previous hit, so callers can test for -1.
    EXPECT_EQ(std::vector<int>({Super, Group, Line, Item}), std::vector<int>({-1, -1, -1, -1}));
}

TEST(RozvrhView, TheFocusRequestAsksTheSetterUnlessLoading)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->FAktFocus = FocCoord(0, 2, 0, 1, 0, 0, 0, 3);
    V->FFocusSetterCalls.clear();
    V->SetLoading(true);
    V->Perform(WM_RV_UPDATEFOCUS, 0, 0);
    EXPECT_TRUE(V->FFocusSetterCalls.empty());
    V->SetLoading(false);
    const int Scrolls = V->FScrollIntoViewFocusCalls;
    V->Perform(WM_RV_UPDATEFOCUS, 0, 0);
    ASSERT_EQ(V->FFocusSetterCalls.size(), 1u);
    EXPECT_EQ(V->FFocusSetterCalls[0].Focus, FocCoord(0, 2, 0, 1, 0, 0, 0, -2));
    EXPECT_TRUE(V->FFocusSetterCalls[0].ResetByUpdate);
    EXPECT_EQ(V->FScrollIntoViewFocusCalls, Scrolls + 1);
    // If this state stayed set, a later ordinary focus change could be taken for one caused by an
    // update.
    EXPECT_FALSE(V->RozvrhStates().Contains(rhsNeedResetFocusByUpdate)) << "the setter consumes it";
}

TEST(RozvrhView, ClearEmptiesHeadersBlocksAndFocus)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    Block(V, 0, At(8), At(9), 1);
    V->FAktFocus = FocCoord(0, 0, 0, 0, 0, 0, 0, 0);
    V->SetXYOffset(TPoint(-5, -5));
    V->Clear();
    // Counts cannot be negative, so a zero sum means that each of the four axes is empty.
    EXPECT_EQ(V->Weeks()->Count() + V->Days()->Count() + V->SuperGroups()->Count() + V->TimeLines()->Count(), 0);
    EXPECT_TRUE(V->FData.empty());
    EXPECT_EQ(V->Focus(), ZeroFocCoord());
    EXPECT_TRUE(V->RozvrhStates().Contains(rhsNeedResetFocusByClear));
    EXPECT_EQ(V->HScrollPosition(), 0);
    // The removals were posted; handled, they lay out an empty view.
    DispatchPostedMessages();
    // Reading a path that no longer exists gives 0, whereas AddDataItem raises an index error for
    // one.
    EXPECT_EQ(V->GetItemsCount(0, 0, 0, 0), 0);
}

} // namespace
