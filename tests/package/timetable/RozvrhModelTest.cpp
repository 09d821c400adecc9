// The timetable model: text priorities, searches from the end, super-group identities, block
// identities compared, hint lines, focus records, dates and display texts of days, and the
// update requests every change posts to the view.
#include "RozvrhTestSupport.h"

using namespace RozvrhTest;

namespace {

// A fresh view gives its nine positions the priorities 0 to 8. A change to one moves only those
// between its old and new place, so the nine stay distinct. Code that reads priorities must
// therefore expect one setter call to alter several positions.
TEST(RozvrhModel, APriorityMovesTheOthersAndStaysAPermutation)
{
    TRozvrhHost H;
    TRozvrhView *V = H.View;
    for (int N = 1; N <= 9; ++N)
        ASSERT_EQ(V->TextParams(N)->Priority(), N - 1);
    // Position 4 has priority 3.
    V->TextParams(4)->SetPriority(12);
    std::vector<int> P;
    for (int N = 1; N <= 9; ++N)
        P.push_back(V->TextParams(N)->Priority());
    // The 12 is cut to the highest priority, 8. Position 4 gives up 3, so the priorities 4 to 8
    // above it each drop by one, and positions 1 to 3 keep theirs.
    EXPECT_EQ(P, (std::vector<int>{0, 1, 2, 8, 3, 4, 5, 6, 7}));
    // The other end of the range: -1 becomes 0. Position 4 stood at 8, so everything below 8 rises
    // by one to make room.
    V->TextParams(4)->SetPriority(-1);
    P.clear();
    for (int N = 1; N <= 9; ++N)
        P.push_back(V->TextParams(N)->Priority());
    EXPECT_EQ(P, (std::vector<int>{1, 2, 3, 0, 4, 5, 6, 7, 8}));
    // Assigned: the font, the priority through its setter and the priority mode; not the rest.
    TTextParameters Other(V);
    // Each value differs from what position 1 holds at this point, so the checks after Assign can
    // tell a copied value from one left alone. The line mode is the one that must not come across.
    Other.SetPriority(5);
    Other.SetPriorityMode(tpmChar);
    Other.SetLineMode(tlmNormal);
    V->TextParams(1)->Assign(&Other);
    EXPECT_EQ(V->TextParams(1)->Priority(), 5);
    EXPECT_EQ(V->TextParams(1)->PriorityMode(), tpmChar);
    EXPECT_EQ(V->TextParams(1)->LineMode(), tlmWrapLines);
}

// With duplicates present, a search from the end returns the highest index. The lookups below set
// up the same key twice and expect the later place; a missing key gives -1.
TEST(RozvrhModel, SearchesGiveTheLastMatch)
{
    TRozvrhHost H;
    TRozvrhView *V = H.View;
    V->BeginUpdate();
    V->Weeks()->Add()->SetID(QStringLiteral("0"));
    EXPECT_EQ(V->Weeks()->IndexOfTydenID(QStringLiteral("0")), 1);
    EXPECT_EQ(V->Weeks()->IndexOfTydenID(QStringLiteral("9")), -1);
    EXPECT_EQ(V->Days()->IndexOfDenID(QStringLiteral("3")), 2);
    TRozvrhGroups *G = V->SuperGroups()->GetSuperGroup(0)->Groups();
    G->GetGroup(1)->SetZkratka(QStringLiteral("55"));
    // Index 1 was just given the same text, yet the answer is 4: the group there carries "55" as
    // well and is met first from the end.
    EXPECT_EQ(G->IndexOfGrpZkratka(QStringLiteral("55")), 4);
    G->GetGroup(2)->SetID(QStringLiteral("x"));
    G->GetGroup(3)->SetID(QStringLiteral("x"));
    // Two neighbours share "x", at 2 and 3, and the later one wins.
    EXPECT_EQ(G->IndexOfGrpID(QStringLiteral("x")), 3);
    TTimeLine *L = V->TimeLines()->Add();
    L->SetID(QStringLiteral("T"));
    L->SetSubID(QStringLiteral("1"));
    L->AddTimeBox(QStringLiteral("7"), 1, QStringLiteral("0720"), QStringLiteral("0805"));
    EXPECT_EQ(V->TimeLines()->IndexOfTimeLineID(QStringLiteral("T"), QStringLiteral("1")), 1);
    // Both parts of a time line's identity must match. The ID "T" alone does not find the line,
    // because its sub-ID is "1" and not empty.
    EXPECT_EQ(V->TimeLines()->IndexOfTimeLineID(QStringLiteral("T"), QString()), -1);
    // The maximum is taken over the time lines. The line added here got a single box, so the 14
    // comes from the one the view already had.
    EXPECT_EQ(V->TimeLines()->MaxCountOfTimeBoxes(), 14);
    EXPECT_EQ(L->TimeBoxes()->IndexOfTimeBoxID(QStringLiteral("7")), 0);
    V->EndUpdate();
}

TEST(RozvrhModel, SuperGroupIdentitiesGrowAndRefuseAPartTheyLack)
{
    TRozvrhHost H;
    TRozvrhSuperGroups *S = H.View->SuperGroups();
    TRozvrhSuperGroup *A = S->GetSuperGroup(0);
    // Writing part 1 first stretches the identity to two parts and leaves part 0 as an empty
    // string. Writing grows an identity, whereas reading past its end throws.
    A->SetID(1, QStringLiteral("B"));
    EXPECT_EQ(A->IDCount(), 2);
    EXPECT_EQ(A->GetID(0), QString());
    EXPECT_EQ(A->GetID(1), QStringLiteral("B"));
    try {
        (void)A->GetID(5);
        // Reached only if GetID returned normally. FAIL leaves the test at once, and the cast to
        // void above discards a result that should never arrive.
        FAIL() << "a part beyond the identity";
    } catch (const ERozvrhSuperGroup &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Array index out of bounds!"));
    }
    EXPECT_THROW((void)A->GetID(-1), ERozvrhSuperGroup);
    TRozvrhSuperGroup *Second = S->Add();
    Second->SetID(0, QString());
    Second->SetID(1, QStringLiteral("B"));
    // Both super groups now hold an empty part 0 and "B" as part 1, so the search has two matches
    // and gives the later one, index 1.
    EXPECT_EQ(S->IndexOfSuperGroupID(TStrArr{QString(), QStringLiteral("B")}), 1);
    // A key without parts has nothing that could differ, so it fits each identity and the search
    // stops at the first one it meets from the end.
    EXPECT_EQ(S->IndexOfSuperGroupID(TStrArr{}), 1) << "an empty key matches the last one";
    // A key longer than an identity met on the way.
    EXPECT_THROW((void)S->IndexOfSuperGroupID(TStrArr{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}),
        ERozvrhSuperGroup);
}

// Builds an identity from as many parts as a case needs. Parts left out are Null, or an empty
// room, so Id(1, 1) names a lesson without any block.
TItemIDRec Id(int Type, Variant Item, Variant Blok = Null(), Variant Den = Null(), const char *Room = "")
{
    TItemIDRec R;
    R.ItemType = Type;
    R.ItemID = Item;
    R.ItemBlokID = Blok;
    R.ItemBlokDenID = Den;
    R.MistnostID = QString::fromLatin1(Room);
    return R;
}

TEST(RozvrhModel, BlockIdentitiesCompareAsTheTableSays)
{
    // The rows pass Complete, Den and Blok to Compare in that order. Type decides before lesson
    // id: (1, 9) sorts before (2, 1). A Null lesson or block id counts as equal to any value, but
    // a Null block-day id sorts before a number. The last row gives 1 because "a" is code 97 and
    // "B" is 66.
    struct TCase
    {
        const char *Name;
        TItemIDRec A, B;
        bool Complete, Den, Blok;
        int Expected;
    } Cases[] = {
        {"type first", Id(1, 9), Id(2, 1), false, false, false, -1},
        {"lesson id", Id(1, 2), Id(1, 1), false, false, false, 1},
        {"a Null lesson id matches", Id(1, Null()), Id(1, 5), false, false, false, 0},
        {"block ids only when asked", Id(1, 1, 3), Id(1, 1, 4), false, false, false, 0},
        {"block ids asked", Id(1, 1, 3), Id(1, 1, 4), false, false, true, -1},
        {"a Null block id matches", Id(1, 1, Null()), Id(1, 1, 4), false, false, true, 0},
        {"block-day ids", Id(1, 1, 3, 7), Id(1, 1, 3, 6), false, true, true, 1},
        {"a Null block-day id first", Id(1, 1, 3, Null()), Id(1, 1, 3, 6), false, true, true, -1},
        {"two Null block-day ids", Id(1, 1, 3, Null()), Id(1, 1, 3, Null()), false, true, true, 0},
        {"rooms only in a complete comparison", Id(1, 1, 3, 6, "A"), Id(1, 1, 3, 6, "B"), false, true, true, 0},
        {"rooms compared", Id(1, 1, 3, 6, "A"), Id(1, 1, 3, 6, "B"), true, false, false, -1},
        {"rooms in code-unit order", Id(1, 1, 3, 6, "a"), Id(1, 1, 3, 6, "B"), true, false, false, 1},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(C.A.Compare(C.B, C.Complete, C.Den, C.Blok), C.Expected) << C.Name;
    // The global switches compare the block parts always.
    GDoNotUseCompareBlokID = true;
    // The same pair gives 0 in the table when block ids are not asked for. With the switch set,
    // the 3 and the 4 are compared although all three flags are false.
    EXPECT_EQ(Id(1, 1, 3).Compare(Id(1, 1, 4), false, false, false), -1);
    // The switch is global and would change the comparisons of later tests. EXPECT does not leave
    // the function on a mismatch, so this reset is reached then too.
    GDoNotUseCompareBlokID = false;
    // IsSame: an identity without block parts matches every block of the lesson.
    EXPECT_TRUE(Id(1, 1, 3, 6).IsSame(Id(1, 1), false));
    // Once the other identity does carry a block id, that id counts: 3 against 4 is another block
    // of the same lesson.
    EXPECT_FALSE(Id(1, 1, 3, 6).IsSame(Id(1, 1, 4), false));
    // Every part is filled first, so a part that Clear left behind would show.
    TItemIDRec Cleared = Id(4, 4, 4, 4, "x");
    Cleared.Clear();
    EXPECT_EQ(Cleared.ItemType, 0);
    EXPECT_TRUE(VarIsNull(Cleared.ItemBlokDenID));
    EXPECT_TRUE(Cleared.MistnostID.isEmpty());
}

// The sort order of the layout and the identity comparison take whole numbers of every width by
// value, as against floating numbers, Nulls and texts.
TEST(RozvrhModel, VariantOrderTakesNumbersOfEveryKindByValue)
{
    // The rows mix widths and signs where a careless conversion turns the order. 4000000000 cut to
    // 32 signed bits is -294967296, and its negative becomes 294967296, which reverses the pair.
    // The largest unsigned 64-bit value read as signed is -1 and would fall below 1.
    struct TCase
    {
        const char *Name;
        Variant A, B;
        int Expected;
    } Cases[] = {
        {"equal ints", Variant(7), Variant(7), 0},
        {"int below int", Variant(-3), Variant(2), -1},
        {"int against a wide int", Variant(5), Variant(5LL), 0},
        {"wide ints beyond 32 bits", Variant(4000000000LL), Variant(-4000000000LL), 1},
        {"byte against a negative short", Variant((unsigned char)200), Variant(short(-1)), 1},
        {"word against an unsigned", Variant((unsigned short)65535), Variant(65536u), -1},
        {"int against a huge unsigned 64", Variant(1), Variant(18446744073709551615ULL), -1},
        {"int against a double", Variant(2), Variant(2.5), -1},
        {"a double equal to an int", Variant(3.0), Variant(3), 0},
        {"Null before a number", Null(), Variant(-100), -1},
        {"a number before a text", Variant(9), Variant(QStringLiteral("1")), -1},
    };
    for (const TCase &C : Cases) {
        EXPECT_EQ(VariantOrder(C.A, C.B), C.Expected) << C.Name;
        // Swapping the operands must negate the result, with 0 staying 0. A sort over these values
        // relies on that symmetry.
        EXPECT_EQ(VariantOrder(C.B, C.A), -C.Expected) << C.Name << " (turned)";
    }
    // Lesson ids of different widths are the same lesson when their values are.
    EXPECT_TRUE(Id(1, 42).IsSame(Id(1, Variant(42LL)), true));
    // Compare has to order ids by value across widths too. If the wide id were cut to 32 bits it
    // would turn negative, and 5 would sort after it.
    EXPECT_EQ(Id(1, Variant(short(5))).Compare(Id(1, Variant(4000000000LL)), false, false, false), -1);
}

TEST(RozvrhModel, HintLinesStayInPairs)
{
    TRozvrhHost H;
    H.View->AddZeroRozvrh();
    TRozvrhDataItem *B = H.View->AddDataItem(0, 0, 0, 0, 0);
    for (const char *T : {"1", "2", "3"})
        B->AddHintLine(QStringLiteral("H") + QLatin1String(T), QStringLiteral("I") + QLatin1String(T));
    // The first argument counts lines from the end. With three lines and a distance of 1, the new
    // pair goes to index 3 - 1 = 2, in front of "H3". Header and info line must land at the same
    // index, since the index is all that ties them together.
    B->InsertHintLineToEnd(1, QStringLiteral("Hx"), QStringLiteral("Ix"));
    EXPECT_EQ(B->HintHeaders()->Strings(2), QStringLiteral("Hx"));
    EXPECT_EQ(B->HintInfoLines()->Strings(2), QStringLiteral("Ix"));
    EXPECT_EQ(B->HintHeaders()->Count(), 4);
    // Distance 0 appends: four lines are there, so the pair gets index 4.
    B->InsertHintLineToEnd(0, QStringLiteral("Hz"), QStringLiteral("Iz"));
    EXPECT_EQ(B->HintHeaders()->Strings(4), QStringLiteral("Hz"));
    B->InsertHintLineToBegin(0, QStringLiteral("Ha"), QStringLiteral("Ia"));
    EXPECT_EQ(B->HintInfoLines()->Strings(0), QStringLiteral("Ia"));
    B->ClearHint();
    // Neither count can be negative, so a sum of 0 means both lists are empty.
    EXPECT_EQ(B->HintHeaders()->Count() + B->HintInfoLines()->Count(), 0);
    // A new block as the model says.
    TRozvrhDataItem *N = H.View->AddDataItem(0, 0, 0, 0, 0);
    EXPECT_EQ(N->Barva(), TColor(0xC0C0C0));
    EXPECT_EQ(N->TimeLineIdx(), 0);
    EXPECT_EQ(N->ItemsHeight(), 1);
    EXPECT_FALSE(N->Hidden());
    EXPECT_FALSE(N->IsTemporary());
    EXPECT_EQ(N->LineIdx(), 0);
}

TEST(RozvrhModel, FocusRecordsCompareAndFillLevelByLevel)
{
    // The time line and time box come first in the argument order, before week and day, and the
    // item comes last. Eight different numbers make a swapped pair visible.
    const TRozvrhFocusCoordinates F = FocCoord(7, 8, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(F.TimeLineIdx, 7);
    EXPECT_EQ(F.TimeBoxIdx, 8);
    EXPECT_EQ(F.WeekIdx, 1);
    EXPECT_EQ(F.ItemIdx, 6);
    // An item index of -2 on either side matches any item, while 3 and 4 differ. This wildcard
    // applies with all other parts equal.
    struct TCase
    {
        int Item1, Item2;
        bool Equal;
    } Cases[] = {{3, 3, true}, {3, -2, true}, {-2, 4, true}, {3, 4, false}};
    for (const TCase &C : Cases) {
        TRozvrhFocusCoordinates A = F, B = F;
        A.ItemIdx = C.Item1;
        B.ItemIdx = C.Item2;
        EXPECT_EQ(IsFocEqual(A, B), C.Equal) << C.Item1 << " " << C.Item2;
    }
    TRozvrhFocusCoordinates G = F;
    G.DayIdx = 9;
    EXPECT_FALSE(IsFocEqual(F, G));

    TRozvrhFocusCoordinates D = ZeroFocCoord();
    D.WeekIdx = 4;
    UpdateFocPartsWithNoValue(D, F);
    // Only parts without a value are filled from F. The week was set to 4 and stays, although F
    // has 1 there.
    EXPECT_EQ(D, FocCoord(7, 8, 4, 2, 3, 4, 5, 6));
    TRozvrhFocusCoordinates E = F;
    // The opposite direction: parts of the source that hold a value overwrite. -1 means no value
    // but 0 is one, so the time box goes from 8 to 0 and the day from 2 to 9, and the rest of F
    // stays.
    UpdateFocByPartsWithValue(E, FocCoord(-1, 0, -1, 9, -1, -1, -1, -1));
    EXPECT_EQ(E, FocCoord(7, 0, 1, 9, 3, 4, 5, 6));

    TRozvrhFocusCoordinatesSearch S = ZeroFocSearchCoord();
    UpdateFocSearchPartsWithNoValue(S, FocCoord(2, 5, 0, 0, 0, 0, 0, 0));
    UpdateFocSearchByPartsWithValue(S, FocCoord(10, 1, -1, -1, -1, -1, -1, -1));
    EXPECT_EQ(S.TimeBoxIdx_in_TimeBoxIdx[2], 5);
    EXPECT_EQ(S.TimeBoxIdx_in_TimeBoxIdx[10], 1);
    EXPECT_EQ(S.Foc.TimeLineIdx, 10);
    // A time line beyond the eleven slots is not remembered.
    UpdateFocSearchByPartsWithValue(S, FocCoord(11, 3, -1, -1, -1, -1, -1, -1));
    for (int I = 0; I < 11; ++I)
        EXPECT_NE(S.TimeBoxIdx_in_TimeBoxIdx[std::size_t(I)], 3);
    EXPECT_EQ(ReverseOrientation(roHorizontal), roVertical);
    EXPECT_EQ(ReverseOrientation(roVertical), roHorizontal);
}

TEST(RozvrhModel, DaysKnowTheirDateAndTheTextTheViewGivesThem)
{
    TRozvrhHost H;
    TRozvrhView *V = H.View;
    TRozvrhWeek *W = V->Weeks()->GetWeek(0);
    TRozvrhDay *Wednesday = V->Days()->GetDay(2);
    EXPECT_TRUE(VarIsNull(Wednesday->Datum(W)));
    W->SetDatumOd(VarFromDateTime(EncodeDate(2024, 9, 2)));
    // The day's ID is "3", so its date is the week's start plus two days: 2 September becomes 4
    // September. Without a start date the result is Null, as checked above.
    EXPECT_EQ(VarToDateTime(Wednesday->Datum(W)), EncodeDate(2024, 9, 4));
    Wednesday->SetID(QStringLiteral("x"));
    EXPECT_EQ(VarToDateTime(Wednesday->Datum(W)), EncodeDate(2024, 9, 2)) << "not a number: the first day";
    EXPECT_EQ(Wednesday->DispText(W), QString::fromUtf8("St"));
    // The handler receives the text by reference and replaces it. Without a handler the day shows
    // its Zkratka alone.
    V->OnGetWeekDayText = [](TRozvrhView *, TRozvrhWeek *, TRozvrhDay *Day, QString &Text) {
        Text = Day->Zkratka() + QStringLiteral(" 4.9.");
    };
    EXPECT_EQ(Wednesday->DispText(W), QString::fromUtf8("St 4.9."));
    // Only while weeks and days lie the same way.
    V->Weeks()->SetOrientation(roHorizontal);
    // The handler is still set but no longer shapes the text, because weeks now run horizontally
    // and days do not.
    EXPECT_EQ(Wednesday->DispText(W), QString::fromUtf8("St"));
    // Display names.
    EXPECT_EQ(W->DisplayName(), QString::fromUtf8("Defaultní"));
    EXPECT_EQ(V->TimeLines()->GetLine(0)->TimeBoxes()->GetBox(0)->DisplayName(), QStringLiteral("07:20-08:05"));
    EXPECT_EQ(V->SuperGroups()->GetSuperGroup(0)->Groups()->GetGroup(0)->DisplayName(), QStringLiteral("51"));
}

TEST(RozvrhModel, ChangesPostTheirUpdateRequestsOutsideBatchesOnly)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    TRozvrhDataItem *B = Block(V, 0, At(8), At(9));
    std::vector<UINT> Posted;
    // The handler is application-wide, so the old one is kept and put back at the end. The lambda
    // refers to locals of this test and must not outlive them.
    TMessageEvent Was = Application->OnMessage;
    Application->OnMessage = [&](TMsg &Msg, bool &) {
        if (Msg.hwnd == V->Handle())
            Posted.push_back(Msg.message);
    };
    // Setting up the view and the block has already queued requests. They are drained through the
    // new handler and then dropped from the list, so the first row starts with none.
    DispatchPostedMessages();
    Posted.clear();
    // The rows run in order on one view and build on each other: the second expects nothing
    // because the first already set that text. Setting an equal identity still posts, unlike an
    // equal text or date. Expected lists are compared in order, so the focus request must come
    // before the other one.
    struct TCase
    {
        const char *Name;
        std::function<void()> Change;
        std::vector<UINT> Expected;
    } Cases[] = {
        {"a block's text", [&] { B->SetLineCC(QStringLiteral("Fyzika")); }, {WM_RV_UPDATEHEADERRECTS}},
        {"the same text again", [&] { B->SetLineCC(QStringLiteral("Fyzika")); }, {}},
        {"a zero-length block", [&] { B->SetCasDo(B->CasOd()); }, {WM_RV_UPDATEHEADERRECTS}},
        {"the same identity", [&] { B->SetItemID(B->ItemID()); }, {WM_RV_UPDATEHEADERRECTS}},
        {"a header size", [&] { V->Days()->SetHeaderSize(33); }, {WM_RV_UPDATEHEADERRECTS}},
        {"the time-line mode", [&] { V->TimeLines()->SetTimeLineMode(tlmTimeBoxNumOnly); }, {WM_RV_UPDATEMINMAXTIME}},
        {"a day added", [&] { V->Days()->Add(); }, {WM_RV_UPDATEFOCUS, WM_RV_UPDATEHEADERRECTS}},
        {"a time box added",
            [&] { V->TimeLines()->GetLine(0)->TimeBoxes()->Add(); },
            {WM_RV_UPDATEFOCUS, WM_RV_UPDATEMINMAXTIME}},
        {"a time box's end", [&] { V->TimeLines()->GetLine(0)->TimeBoxes()->GetBox(0)->SetCasDo(At(8, 10)); },
            {WM_RV_UPDATEHEADERRECTS}},
        {"a group removed",
            [&] { V->SuperGroups()->GetSuperGroup(0)->Groups()->Delete(4); },
            {WM_RV_UPDATEFOCUS, WM_RV_UPDATEHEADERRECTS}},
        {"a super group's identity", [&] { V->SuperGroups()->GetSuperGroup(0)->SetID(0, QStringLiteral("A")); }, {}},
        {"a week's equal date", [&] { V->Weeks()->GetWeek(0)->SetDatumDo(Null()); }, {}},
        {"inside a batch",
            [&] {
                // Neither the changes nor the closing EndUpdate may leave a request in the queue.
                V->BeginUpdate();
                B->SetLineLT(QStringLiteral("x"));
                V->Days()->Add();
                V->EndUpdate();
            },
            {}},
    };
    for (const TCase &C : Cases) {
        Posted.clear();
        C.Change();
        DispatchPostedMessages();
        EXPECT_EQ(Posted, C.Expected) << C.Name;
    }
    // Each full-update request is one layout of its own.
    const int Before = V->Layouts;
    // Two different texts post two requests, and these are not merged: dispatching them lays the
    // view out twice. Many single changes are therefore costly outside a batch.
    B->SetLineRB(QStringLiteral("1"));
    B->SetLineRB(QStringLiteral("2"));
    DispatchPostedMessages();
    EXPECT_EQ(V->Layouts, Before + 2);
    Application->OnMessage = Was;
}

} // namespace
