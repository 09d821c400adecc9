// The layout passes at the end of the outermost update batch: blocks spread over lines, groups
// padded and equalised, free blocks stretched and joined, the time span, the focus kept on its
// block, and a nested run that does nothing.
#include "RozvrhTestSupport.h"

using namespace RozvrhTest;

namespace {

// A view with the item tree built and the stretching and joining options off.
struct TPlainView : TRozvrhHost
{
    TPlainView()
    {
        View->AddZeroRozvrh();
        View->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame});
    }
};

void LayOut(TRozvrhView *V)
{
    V->BeginUpdate();
    V->EndUpdate();
}

TEST(RozvrhLayout, BlocksThatOverlapGoToLowerLinesTouchingOnesShareALine)
{
    TPlainView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    Block(V, 0, At(9), At(10), 3);
    Block(V, 0, At(8, 30), At(9, 30), 2);
    Block(V, 0, At(8), At(9), 1);
    V->EndUpdate();
    EXPECT_EQ(LinesOf(V, 0), (std::vector<std::vector<int>>{{1, 3}, {2}}));
    const TRozvrhDataItem *Second = V->DataGetItemItem(0, 0, 0, 0, 1, 0);
    EXPECT_EQ(Second->LineIdx(), 1);
    EXPECT_EQ(V->DataGetItemItem(0, 0, 0, 0, 0, 1)->LineIdx(), 0);
    // Laid out again: the same.
    LayOut(V);
    EXPECT_EQ(LinesOf(V, 0), (std::vector<std::vector<int>>{{1, 3}, {2}}));
}

TEST(RozvrhLayout, AnUndatedBlockComesBeforeDatedOnesOfTheSameTime)
{
    TPlainView H;
    TTestRozvrhView *V = H.View;
    TRozvrhDataItem *Dated = Block(V, 0, At(8), At(9), 1);
    TItemIDRec ID = Dated->ItemID();
    ID.DatumOd = VarFromDateTime(EncodeDate(2024, 9, 2));
    Dated->SetItemID(ID);
    TRozvrhDataItem *Later = Block(V, 0, At(8), At(9), 3);
    ID = Later->ItemID();
    ID.DatumOd = VarFromDateTime(EncodeDate(2024, 10, 1));
    Later->SetItemID(ID);
    Block(V, 0, At(8), At(9), 2);
    LayOut(V);
    EXPECT_EQ(LinesOf(V, 0), (std::vector<std::vector<int>>{{2}, {1}, {3}}));
}

TEST(RozvrhLayout, AMinimumOfThreeLinesStretchedAndJoinedMakesABlockThreeLinesTall)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    V->BeginUpdate();
    Block(V, 0, At(8), At(9), 1);
    V->SetMinLineCount(3);
    V->SetOptions(TRozvrhOptions{rhoMakeBiggest, rhoConnectRJVert});
    V->EndUpdate();
    const PRozvrhViewGroupData G = V->DataGetGroupData(0, 0, 0, 0);
    ASSERT_EQ(G->LineData.size(), 3u);
    const TRozvrhDataItem *Top = G->LineData[0].Items.at(0);
    EXPECT_EQ(Top->ItemsHeight(), 3);
    EXPECT_FALSE(Top->Hidden());
    for (int L : {1, 2}) {
        ASSERT_EQ(G->LineData[std::size_t(L)].Items.size(), 1u);
        const TRozvrhDataItem *Copy = G->LineData[std::size_t(L)].Items[0];
        EXPECT_TRUE(Copy->IsTemporary());
        EXPECT_TRUE(Copy->Hidden());
        EXPECT_EQ(Copy->CasOd(), At(8));
    }
    EXPECT_EQ(Top->NextYConnected(), G->LineData[1].Items[0]);
    EXPECT_EQ(G->LineData[2].Items[0]->PrevYConnected(), G->LineData[1].Items[0]);
    // The copies go and come back at the next layout: still one block and two copies.
    LayOut(V);
    EXPECT_EQ(G->LineData[1].Items.size() + G->LineData[2].Items.size(), 2u);
    // Without the options: no copies, the lines stay.
    V->SetOptions({});
    EXPECT_TRUE(G->LineData[1].Items.empty());
    EXPECT_EQ(G->LineData.size(), 3u);
    EXPECT_EQ(G->LineData[0].Items[0]->ItemsHeight(), 1);
}

TEST(RozvrhLayout, EqualGroupSizesMakeEveryGroupAsTallAsTheTallest)
{
    TPlainView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    for (int I = 0; I < 4; ++I)
        Block(V, 3, At(8), At(9), I, 2);
    V->SetOptions(V->Options() | TRozvrhOptions{rhoAllGroupsSameSize});
    V->EndUpdate();
    for (int D = 0; D < 5; ++D)
        for (int G = 0; G < 5; ++G)
            ASSERT_EQ(V->DataGetGroupData(0, D, 0, G)->LineData.size(), 4u) << D << "/" << G;
}

TEST(RozvrhLayout, EqualBlocksOfNeighbouringGroupsJoinOnlyAcrossTheAxes)
{
    TPlainView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    // Group 0 has two lines; its last line and line 0 of group 1 hold the same block.
    Block(V, 0, At(8), At(9), 5);
    Block(V, 0, At(8), At(9), 7);
    Block(V, 1, At(8), At(9), 7);
    V->SetOptions(TRozvrhOptions{rhoConnectRJVert});
    V->EndUpdate();
    const TRozvrhDataItem *Upper = V->DataGetItemItem(0, 0, 0, 0, 1, 0);
    const TRozvrhDataItem *Lower = V->DataGetItemItem(0, 0, 0, 1, 0, 0);
    ASSERT_TRUE(Upper && Lower);
    // Time lines across and super groups down (the defaults): joined over the group separator.
    EXPECT_EQ(Upper->NextYConnected(), Lower);
    EXPECT_TRUE(Lower->Hidden());
    EXPECT_EQ(Upper->ItemsHeight(), 2);
    EXPECT_EQ(Upper->GroupSpacesHeight(), 1);
    EXPECT_EQ(Upper->SuperGroupSpacesHeight(), 0);
    // Both lying the same way: no join.
    V->BeginUpdate();
    V->SuperGroups()->SetOrientation(roHorizontal);
    V->EndUpdate();
    EXPECT_EQ(Upper->NextYConnected(), nullptr);
    EXPECT_FALSE(Lower->Hidden());
}

TEST(RozvrhLayout, TheTimeSpanComesFromBoxesAndVisibleBlocks)
{
    TPlainView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    V->TimeLines()->GetLine(0)->TimeBoxes()->Clear();
    V->EndUpdate();
    EXPECT_EQ(V->TimeMin(), 0.0);
    EXPECT_EQ(V->TimeMax(), 0.0);
    V->BeginUpdate();
    Block(V, 0, At(6), At(7), 1);
    V->EndUpdate();
    EXPECT_EQ(V->TimeMin(), At(6));
    EXPECT_EQ(V->TimeMax(), At(7));
    // Without the automatic span the values stay as set.
    V->TimeLines()->SetOptions({});
    V->SetTimeMin(At(5));
    LayOut(V);
    EXPECT_EQ(V->TimeMin(), At(5));
}

// A lesson that ends after midnight (its end is earlier than its start) runs to the end of its
// day: it widens the span to 24:00, collides with what lies between its start and midnight, is
// painted from its start to the end of the time line, both with time boxes and with the time
// proportional, and keeps the times it was given.
TEST(RozvrhLayout, ALessonOverMidnightRunsToTheEndOfItsDay)
{
    for (const bool Proportional : {false, true}) {
        SCOPED_TRACE(Proportional ? "time proportional" : "time boxes");
        TPlainView H;
        TTestRozvrhView *V = H.View;
        if (Proportional)
            V->TimeLines()->SetOptions(TTimeLineOptions{rhoTimeProportional, rhoAutoMinMaxTime});
        V->BeginUpdate();
        TRozvrhDataItem *Night = Block(V, 0, At(22), At(1, 30), 1);
        Block(V, 0, At(23), At(23, 30), 2);
        Block(V, 0, At(8), At(9), 3);
        Block(V, 0, At(0, 30), At(1), 4);
        V->EndUpdate();
        EXPECT_EQ(V->TimeMax(), 1.0) << "24:00";
        EXPECT_EQ(V->TimeMin(), At(0, 30));
        EXPECT_EQ(LinesOf(V, 0), (std::vector<std::vector<int>>{{4, 3, 1}, {2}}));
        EXPECT_EQ(Night->CasOd(), At(22));
        EXPECT_EQ(Night->CasDo(), At(1, 30));
        int First = -1, Last = -1;
        V->GetTimeBoxIdx(0, At(22), At(1, 30), First, Last);
        EXPECT_EQ(Last, V->TimeLines()->GetLine(0)->TimeBoxes()->Count() - 1) << "to the last box";
        // Painted from its start to the end of the time line, never backwards.
        const TRect LineR = V->DataGetGroupData(0, 0, 0, 0)->TimeLineR;
        TRect NightR;
        for (const TReport &R : Reports(V, aifPaint, Everything))
            if (R.Slot == "Item" && R.Item == Night)
                NightR = R.Original;
        ASSERT_FALSE(NightR.IsEmpty());
        EXPECT_EQ(NightR.Right, LineR.Right);
        if (Proportional) {
            EXPECT_EQ(NightR.Left - LineR.Left, V->TimeToTimeLinePixelOffset(At(22)));
        }
    }
}

TEST(RozvrhLayout, AHiddenBlockDoesNotWidenTheSpan)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    V->BeginUpdate();
    V->SetOptions(TRozvrhOptions{rhoConnectRJVert});
    // The same block twice in one group: the second goes to line 1 and joins the first.
    Block(V, 0, At(5), At(6), 1);
    Block(V, 0, At(5, 30), At(6, 30), 2);
    Block(V, 0, At(5), At(6), 1);
    V->EndUpdate();
    TRozvrhDataItem *Lower = V->DataGetItemItem(0, 0, 0, 0, 1, 0);
    ASSERT_NE(Lower, nullptr);
    ASSERT_TRUE(Lower->Hidden());
    EXPECT_EQ(V->TimeMin(), At(5));
    // Its time moved earlier, the span taken before the next layout: the hidden block does not count.
    Lower->SetCasOd(At(4));
    V->AutoUpdateTimeMinMax();
    EXPECT_EQ(V->TimeMin(), At(5));
    DispatchPostedMessages();
    EXPECT_FALSE(Lower->Hidden());
    EXPECT_EQ(V->TimeMin(), At(4));
}

TEST(RozvrhLayout, TheFocusedBlockKeepsTheFocusWhereverTheLayoutPutsIt)
{
    TPlainView H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    Block(V, 0, At(8), At(9), 1);
    Block(V, 0, At(8, 30), At(9, 30), 2);
    V->EndUpdate();
    ASSERT_EQ(LinesOf(V, 0), (std::vector<std::vector<int>>{{1}, {2}}));
    V->SetFocusCoordinates(FocCoord(0, 0, 0, 0, 0, 0, 1, 0));
    // An earlier block arrives: block 2 moves to another place.
    V->BeginUpdate();
    Block(V, 0, At(7), At(8, 15), 0);
    V->FFocusSetterCalls.clear();
    V->EndUpdate();
    ASSERT_EQ(LinesOf(V, 0), (std::vector<std::vector<int>>{{0, 2}, {1}}));
    ASSERT_EQ(V->FFocusSetterCalls.size(), 1u);
    EXPECT_EQ(V->FFocusSetterCalls[0].Focus, FocCoord(0, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_TRUE(V->FFocusSetterCalls[0].ResetByUpdate);
    // Gone from the group: line and item -1.
    V->BeginUpdate();
    V->DeleteRozvrhItem(0, 0, 0, 0, 1);
    V->FNewItemID.ItemID = 2;
    V->FNewFocus = FocCoord(0, 0, 0, 0, 0, 0, 0, 1);
    V->FFocusSetterCalls.clear();
    V->EndUpdate();
    ASSERT_EQ(V->FFocusSetterCalls.size(), 1u);
    EXPECT_EQ(V->FFocusSetterCalls[0].Focus, FocCoord(0, 0, 0, 0, 0, 0, -1, -1));
    // Without a group in the saved focus the setter takes the block from the time box.
    V->BeginUpdate();
    V->FNewFocus = FocCoord(0, 3, 0, 0, -1, -1, -1, 5);
    V->FFocusSetterCalls.clear();
    V->EndUpdate();
    EXPECT_EQ(V->FFocusSetterCalls.at(0).Focus.ItemIdx, -2);
}

// A view whose rectangle step starts another layout, as an event handler inside the passes may.
class TReentrantView : public TTestRozvrhView
{
public:
    using TTestRozvrhView::TTestRozvrhView;
    int Nested = 0;

protected:
    void PrepareRects() override
    {
        TTestRozvrhView::PrepareRects();
        if (Nested++ == 0)
            MakeBeforeEndUpdateProc();
    }
};

TEST(RozvrhLayout, ALayoutStartedFromInsideTheLayoutDoesNothing)
{
    TRozvrhHost H;
    auto *V = new TReentrantView(H.Form.get());
    V->SetParent(H.Form.get());
    V->AddZeroRozvrh();
    Block(V, 0, At(8), At(9), 1);
    Block(V, 0, At(8), At(9), 2);
    V->Nested = 0;
    const int Before = V->Layouts;
    LayOut(V);
    EXPECT_EQ(V->Layouts, Before + 2) << "asked twice";
    EXPECT_EQ(LinesOf(V, 0).size(), 2u) << "laid out once";
}

TEST(RozvrhLayout, HeadersSizeThemselvesToTheirTexts)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    V->Days()->SetHeaderAutoSize(true);
    V->Days()->GetDay(0)->SetZkratka(QString::fromUtf8("Pondělí a úterý"));
    V->TimeLines()->SetHeaderAutoSize(true);
    V->EndUpdate();
    TCanvas *C = V->Canvas();
    EXPECT_EQ(V->Days()->HeaderSize(), C->TextWidth(QString::fromUtf8("Pondělí a úterý")) + 4)
        << "horizontal text in a vertical header: its width";
    EXPECT_EQ(V->TimeLines()->HeaderSize(), C->TextWidth(QStringLiteral("07:20")) + 4);
    EXPECT_EQ(V->Weeks()->HeaderSize(), 20) << "not auto-sized";
}

} // namespace
