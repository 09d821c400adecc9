// The client-area iterator: the worked example's rectangles, what each pass reports and in which
// order, the coordinates carried by separators and rulers, joined blocks, extended hits, focus
// flags, vertical time lines, the frame lines, and a tree shorter than its collections.
#include "RozvrhTestSupport.h"

#include <algorithm>
#include <tuple>

using namespace RozvrhTest;

namespace {

// One week, one day, one super group with one group, one time line with 8:00-8:45 and
// 8:50-9:35, a block 8:00-8:45 in line 0; everything else at its defaults (96 DPI).
void BuildOneCell(TRozvrhView *V)
{
    // The collections are filled inside one batch, then AddZeroRozvrh sizes the item tree to them,
    // and only then does the block go into group 0. Adding the block before the tree is sized
    // would leave it no record to go into.
    V->BeginUpdate();
    V->Clear();
    V->Weeks()->Add();
    V->Days()->Add()->SetZkratka(QStringLiteral("Po"));
    V->SuperGroups()->Add()->Groups()->Add()->SetZkratka(QStringLiteral("51"));
    TTimeLine *Line = V->TimeLines()->Add();
    for (const auto &T : {std::pair{At(8), At(8, 45)}, std::pair{At(8, 50), At(9, 35)}}) {
        TTimeBox *Box = Line->TimeBoxes()->Add();
        Box->SetCasOd(T.first);
        Box->SetCasDo(T.second);
    }
    V->EndUpdate();
    V->AddZeroRozvrh();
    V->BeginUpdate();
    Block(V, 0, At(8), At(8, 45), 1);
    V->EndUpdate();
}

// Keeps the order of the reports, so a comparison with an expected vector checks the sequence of
// the pass as well as the rectangles.
std::vector<TRect> RectsOf(const std::vector<TReport> &Reports)
{
    std::vector<TRect> Out;
    for (const TReport &R : Reports)
        Out.push_back(R.R);
    return Out;
}

TEST(RozvrhIterator, TheWorkedExampleLaysOutItsHeadersBoxesSeparatorsDayAndBlock)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    // Data 106 × 28, top header 66 (18 + 16 + 32), left header 20.
    EXPECT_EQ(V->FTopHeaderRect, TRect(20, 0, 126, 66));
    // The left header starts where the top header ends and is as tall as the data: 66 + 28 = 94.
    // The corner above it takes its width of 20 and the top header's height of 66.
    EXPECT_EQ(V->FLeftHeaderRect, TRect(0, 66, 20, 94));
    EXPECT_EQ(V->FHeaderSeparatorRect, TRect(0, 0, 20, 66));
    // Each 45-minute box gets 50 pixels and the 5-minute break gets 6, so 50 + 6 + 50 = 106.
    // Shifted by the left header, the boxes lie at 20-70 and 76-126.
    EXPECT_EQ(V->GetXRange(), 106);
    EXPECT_EQ(V->GetYRange(), 28);
    EXPECT_EQ(V->DataGetGroupData(0, 0, 0, 0)->TimeLineR, TRect(20, 0, 126, 18));
    EXPECT_EQ(V->DataGetDayData(0, 0)->ButtonR, TRect(0, 66, 20, 94));

    const std::vector<TReport> All = Reports(V, aifRectDetection, Everything);
    EXPECT_EQ(RectsOf(Only(All, "RulerHeader")), std::vector<TRect>{TRect(0, 0, 20, 18)});
    EXPECT_EQ(RectsOf(Only(All, "Ruler")), std::vector<TRect>{TRect(20, 0, 126, 18)});
    EXPECT_EQ(RectsOf(Only(All, "TimeLineHeader")), std::vector<TRect>{TRect(0, 18, 20, 66)});
    // The top header stacks its rows: the ruler at 0-18, the box numbers 16 pixels high at 18-34,
    // the box times 32 pixels high at 34-66.
    EXPECT_EQ(RectsOf(Only(All, "BoxNumber")), (std::vector<TRect>{TRect(20, 18, 70, 34), TRect(76, 18, 126, 34)}));
    EXPECT_EQ(RectsOf(Only(All, "BoxTime")), (std::vector<TRect>{TRect(20, 34, 70, 66), TRect(76, 34, 126, 66)}));
    // Before the first box only the one-pixel data part; between the boxes both parts; after the
    // last only the data part.
    EXPECT_EQ(RectsOf(Only(All, "BoxSep")), (std::vector<TRect>{TRect(19, 66, 20, 94), TRect(70, 18, 76, 66),
                                                TRect(70, 66, 76, 94), TRect(125, 66, 126, 94)}));
    EXPECT_EQ(RectsOf(Only(All, "Day")), std::vector<TRect>{TRect(0, 66, 20, 94)});
    // The block fills the 8:00 box across (20-70) and the single line down, from 66 to 66 + 28 =
    // 94.
    const std::vector<TReport> Items = Only(All, "Item");
    ASSERT_EQ(Items.size(), 1u);
    EXPECT_EQ(Items[0].Original, TRect(20, 66, 70, 94));
    EXPECT_EQ(Items[0].R, TRect(20, 66, 70, 94));
}

// Without a time scale the boxes are equal consecutive slots (no break between them) and a block
// covers its first and last box whole.
TEST(RozvrhIterator, WithoutATimeScaleBoxesAreEqualSlotsAndBlocksCoverWholeBoxes)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    V->BeginUpdate();
    // Leaving rhoTimeProportional out of the set is what removes the scale. The ruler option
    // stays, so the ruler still takes its 18 pixels and the box numbers still start at 18.
    V->TimeLines()->SetOptions(TTimeLineOptions{rhoShowTimeRuler, rhoAutoMinMaxTime});
    Block(V, 0, At(8, 50), At(9, 35), 2);
    Block(V, 0, At(8, 20), At(8, 55), 3);
    V->EndUpdate();
    EXPECT_EQ(V->GetXRange(), 100);
    const std::vector<TReport> All = Reports(V, aifRectDetection, Everything);
    EXPECT_EQ(RectsOf(Only(All, "BoxNumber")), (std::vector<TRect>{TRect(20, 18, 70, 34), TRect(70, 18, 120, 34)}));
    // The separators have no width: only their one-pixel data parts.
    EXPECT_EQ(RectsOf(Only(All, "BoxSep")),
        (std::vector<TRect>{TRect(19, 66, 20, 122), TRect(69, 66, 70, 122), TRect(119, 66, 120, 122)}));
    std::vector<TRect> Blocks;
    for (const TReport &R : Only(All, "Item"))
        Blocks.push_back(R.Original);
    // Sorted by line and then from left to right, so that the check depends on where the blocks
    // lie and not on the order in which the pass visits them.
    std::sort(Blocks.begin(), Blocks.end(), [](const TRect &A, const TRect &B) {
        return std::tie(A.Top, A.Left, A.Right) < std::tie(B.Top, B.Left, B.Right);
    });
    // 8:00-8:45 in box 0, 8:50-9:35 in box 1, 8:20-8:55 over both (a second line).
    EXPECT_EQ(Blocks, (std::vector<TRect>{TRect(20, 66, 70, 94), TRect(70, 66, 120, 94), TRect(20, 94, 120, 122)}));
}

TEST(RozvrhIterator, TheFirstCalculationStartsAtTheOriginTheSecondRightOfAndBelowTheCorner)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    // Empty header rectangles put the view back to the state before any calculation. PrepareRects
    // places the data by the header rectangles that the previous run left, so one run from here
    // gives sizes that are right and positions that are not yet final.
    V->FTopHeaderRect = V->FLeftHeaderRect = V->FHeaderSeparatorRect = TRect();
    V->PrepareRects();
    EXPECT_EQ(V->DataGetGroupData(0, 0, 0, 0)->TimeLineR, TRect(0, 0, 106, 18));
    EXPECT_EQ(V->DataGetDayData(0, 0)->ButtonR, TRect(0, 0, 20, 28));
    V->PrepareRects();
    // The second run sees the headers of the first and shifts by them: the time line moves right
    // by 20 (0-106 becomes 20-126) and the day button moves down by 66 (0-28 becomes 66-94). The
    // time line keeps its top and the button its left edge, since both lie in a header themselves.
    EXPECT_EQ(V->DataGetGroupData(0, 0, 0, 0)->TimeLineR, TRect(20, 0, 126, 18));
    EXPECT_EQ(V->DataGetDayData(0, 0)->ButtonR, TRect(0, 66, 20, 94));
}

TEST(RozvrhIterator, WithoutWeeksTheDataIsOneLineSquareAndOnlyTheEmptyWeekBandIsReported)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    V->Clear();
    V->Weeks()->SetVisible(true);
    V->EndUpdate();
    // With no elements to measure, both ranges fall back to the height of one line, 28, instead of
    // to zero.
    EXPECT_EQ(V->GetXRange(), 28);
    EXPECT_EQ(V->GetYRange(), 28);
    std::vector<std::string> Slots;
    // The data area and the unused areas are filtered out, so that what remains are the slots that
    // belong to a header level.
    for (const TReport &R : Reports(V, aifPaint, Everything))
        if (R.Slot != "Data" && R.Slot != "UnusedData" && R.Slot != "UnusedHeader")
            Slots.push_back(R.Slot);
    EXPECT_EQ(Slots, std::vector<std::string>{"UnusedWeek"});
    // A hidden band has no room to report.
    V->Weeks()->SetVisible(false);
    // An empty batch still runs the layout passes when it closes, which brings the rectangles up
    // to date before the next report.
    V->BeginUpdate();
    V->EndUpdate();
    EXPECT_TRUE(Only(Reports(V, aifPaint, Everything), "UnusedWeek").empty());
}

TEST(RozvrhIterator, AllHeadersHiddenLeaveAnEmptyCornerAndTheDataAtTheOrigin)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    V->BeginUpdate();
    // The list names its element type because the four collections are of different classes.
    // Without the common base the braces would not give the loop a single type.
    for (TRozvrhVerticalHeaderCollection *C :
        std::initializer_list<TRozvrhVerticalHeaderCollection *>{V->Weeks(), V->Days(), V->SuperGroups(), V->TimeLines()})
        C->SetVisible(false);
    // The set leaves out rhoShowTimeRuler, so no ruler row keeps the top header open once the four
    // collections are hidden.
    V->TimeLines()->SetOptions(TTimeLineOptions{rhoTimeProportional, rhoAutoMinMaxTime});
    V->EndUpdate();
    EXPECT_EQ(V->FHeaderSeparatorRect, TRect(0, 0, 0, 0));
    EXPECT_EQ(V->GetClientRectActual().Left, 0);
    EXPECT_EQ(V->GetClientRectActual().Top, 0);
}

TEST(RozvrhIterator, SeparatorsCarryTheElementBeforeBoxSeparatorsTheBoxAfterAndRulersNoTimeLine)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    V->BeginUpdate();
    V->Days()->Add()->SetZkratka(QStringLiteral("Út"));
    V->SetAddSpaceDay(4);
    V->EndUpdate();
    // The second day was added after the tree was built, so the tree is sized again to give that
    // day its records.
    V->AddZeroRozvrh();
    const std::vector<TReport> All = Reports(V, aifRectDetection, Everything);
    const std::vector<TReport> DaySeps = Only(All, "DaySep");
    ASSERT_FALSE(DaySeps.empty());
    // Two days have one gap between them, and its separator carries day 0, the day before it. An
    // index of 1 would mean either the day after the gap or a separator behind the last day.
    for (const TReport &R : DaySeps)
        EXPECT_EQ(R.C.DayIdx, 0);
    const std::vector<TReport> BoxSeps = Only(Only(All, "BoxSep"), "BoxSep");
    std::vector<int> Boxes;
    // Limited to the data part of day 0, because the header parts and the second day would repeat
    // the same boxes and hide the order under test.
    for (const TReport &R : BoxSeps)
        if (R.C.DayIdx == 0 && !R.InHeader)
            Boxes.push_back(R.C.TimeBoxIdx);
    // Before box 0, before box 1, after the last (box 1).
    EXPECT_EQ(Boxes, (std::vector<int>{0, 1, 1}));
    // A ruler belongs to no single time line, so code that handles its coordinates must expect -1
    // for the line and the box and must not use them as indices.
    for (const char *Slot : {"Ruler", "RulerHeader"})
        for (const TReport &R : Only(All, Slot)) {
            EXPECT_EQ(R.C.TimeLineIdx, -1) << Slot;
            EXPECT_EQ(R.C.TimeBoxIdx, -1) << Slot;
        }
}

TEST(RozvrhIterator, ATimeLineWithoutBoxesKeepsTheBoxThePreviousLineLeft)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    V->BeginUpdate();
    V->TimeLines()->Add()->SetText(QStringLiteral("prázdná"));
    V->EndUpdate();
    const std::vector<TReport> Seps = Only(Reports(V, aifRectDetection, Everything), "BoxSep");
    std::vector<std::pair<int, int>> Data;
    for (const TReport &R : Seps)
        if (!R.InHeader)
            Data.push_back({R.C.TimeLineIdx, R.C.TimeBoxIdx});
    // The empty line: one separator over its whole length, box 1 of the line before.
    EXPECT_EQ(Data, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 1}, {1, 1}}));
    // The last report is the separator of the empty line. It covers the full data width, from 20
    // to 20 + 106 = 126.
    EXPECT_EQ(Seps.back().R.Left, 20);
    EXPECT_EQ(Seps.back().R.Right, 126);
}

TEST(RozvrhIterator, AJoinedBlockIsReportedFromEachOfItsLinesAndFoundFromAnyOfThem)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    // Only the vertical joining is switched on, without rhoMakeBiggest, so the height of the block
    // comes from its neighbours in the other groups and not from stretching.
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoConnectRJVert, rhoAddFrame});
    V->BeginUpdate();
    // Equal times and the same number 7 in groups 0 to 2 make the three items one block for the
    // joining step.
    for (int G = 0; G < 3; ++G)
        Block(V, G, At(8), At(9, 30), 7);
    V->EndUpdate();
    const std::vector<TReport> Items = Only(Reports(V, aifPaint, Everything), "Item");
    // Day 0 of the sample: three parts of one block.
    std::vector<TReport> Parts;
    for (const TReport &R : Items)
        if (R.C.DayIdx == 0)
            Parts.push_back(R);
    ASSERT_EQ(Parts.size(), 3u);
    for (int I = 0; I < 3; ++I) {
        // Each part reports the first item and the rectangle of the whole chain, and only the
        // group index tells the parts apart. A pass that touches just a lower line can therefore
        // still handle the whole block.
        EXPECT_EQ(Parts[std::size_t(I)].Item, Parts[0].Item);
        EXPECT_EQ(Parts[std::size_t(I)].R, Parts[0].R);
        EXPECT_EQ(Parts[std::size_t(I)].C.GroupIdx, I);
        EXPECT_EQ(Parts[std::size_t(I)].C.LineIdx, 0);
        EXPECT_EQ(Parts[std::size_t(I)].C.ItemIdx, 0);
    }
    const TRect Chain = Parts[0].R;
    // Exactly three line heights: the borders between the groups add no pixels here.
    EXPECT_EQ(Chain.Height(), 3 * V->LineHeight());
    // A one-pixel hit test on each line finds it with that line's coordinates.
    for (int G = 0; G < 3; ++G) {
        const int Y = Chain.Top + G * V->LineHeight() + V->LineHeight() / 2;
        const std::vector<TReport> Hit =
            Only(Reports(V, aifDetectPointPosition, TRect(Chain.Left + 5, Y, Chain.Left + 6, Y + 1)), "Item");
        // The point lies inside the rectangle that all three parts share, yet one report comes
        // back. The line under the point decides, not the joined rectangle.
        ASSERT_EQ(Hit.size(), 1u) << G;
        EXPECT_EQ(Hit[0].C.GroupIdx, G);
        EXPECT_EQ(Hit[0].Item, Parts[0].Item);
    }
}

TEST(RozvrhIterator, ExtendedHitsReportAButtonFromTheDataBelowItWithoutADirectHit)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    // Horizontal days put their buttons into the top header, so there is data straight below each
    // button for the extended hit.
    V->Days()->SetOrientation(roHorizontal);
    const std::vector<TReport> Days = Only(Reports(V, aifRectDetection, Everything), "Day");
    ASSERT_EQ(Days.size(), 5u);
    const TRect Button = Days[1].R;
    // Right and bottom edges are exclusive, so X + 1 and Y + 1 make a clip of exactly one pixel.
    auto Hit = [&](int X, int Y) { return Only(Reports(V, aifDetectPointPosition, TRect(X, Y, X + 1, Y + 1)), "Day"); };
    const std::vector<TReport> Direct = Hit(Button.Left + 2, Button.Top + 2);
    ASSERT_EQ(Direct.size(), 1u);
    EXPECT_TRUE(Direct[0].Direct);
    EXPECT_EQ(Direct[0].C.DayIdx, 1);
    // Ten pixels below the top header the point is in the data but still in the column of day 1.
    // The button is found through its column, and Direct is false so that a caller can tell this
    // from a click on the button itself.
    const std::vector<TReport> Below = Hit(Button.Left + 2, V->FTopHeaderRect.Bottom + 10);
    ASSERT_EQ(Below.size(), 1u);
    EXPECT_FALSE(Below[0].Direct);
    EXPECT_EQ(Below[0].C.DayIdx, 1);
    // Painting reports the button only where the clip meets it.
    EXPECT_TRUE(Only(Reports(V, aifPaint, TRect(Button.Left + 2, V->FTopHeaderRect.Bottom + 10, Button.Left + 3,
                                              V->FTopHeaderRect.Bottom + 11)),
        "Day")
                    .empty());
}

TEST(RozvrhIterator, AButtonIsFocusedOnlyOnTheFocusedPathOfItsOrientation)
{
    // One case for each orientation of the weeks, with the focus the same in both: week 1, day 2.
    struct TCase
    {
        TRozvrhOrientation Weeks;
        std::vector<std::pair<int, int>> Focused; // (week, day) of the focused day buttons
    } Cases[] = {
        {roHorizontal, {{1, 2}}},
        {roVertical, {{-1, 2}}}, // the weeks pass through: one row of days, under the first week
    };
    for (const TCase &Case : Cases) {
        TRozvrhHost H;
        TTestRozvrhView *V = H.View;
        V->BeginUpdate();
        // The sample has one week. The second makes week 1 exist, so that a day button under the
        // wrong week could be noticed.
        V->Weeks()->Add();
        V->Weeks()->SetOrientation(Case.Weeks);
        V->Weeks()->SetVisible(true);
        V->Days()->SetOrientation(roHorizontal);
        V->EndUpdate();
        V->AddZeroRozvrh();
        // Sets the focus field directly, past the setter, so that only the effect on the reported
        // flags is tested. With horizontal weeks a button must match week and day. With vertical
        // weeks it carries week -1 and the day alone decides.
        V->FAktFocus = FocCoord(0, 0, 1, 2, 0, 0, 0, -1);
        std::vector<std::pair<int, int>> Focused;
        for (const TReport &R : Only(Reports(V, aifPaint, Everything), "Day"))
            if (R.Focused)
                Focused.push_back({R.C.WeekIdx, R.C.DayIdx});
        EXPECT_EQ(Focused, Case.Focused) << int(Case.Weeks);
    }
}

TEST(RozvrhIterator, VerticalTimeLinesLayTheirColumnsSideBySideAndTheBandHoldsRulerAndColumns)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    V->BeginUpdate();
    // Time lines go down the side while days and super groups lie across, so the two kinds of axis
    // stay crossed.
    V->TimeLines()->SetOrientation(roVertical);
    V->Days()->SetOrientation(roHorizontal);
    V->SuperGroups()->SetOrientation(roHorizontal);
    TTimeLine *Second = V->TimeLines()->Add();
    TTimeBox *Box = Second->TimeBoxes()->Add();
    Box->SetCasOd(At(8));
    Box->SetCasDo(At(9));
    V->EndUpdate();
    const std::vector<TReport> All = Reports(V, aifRectDetection, Everything);
    const std::vector<TReport> Headers = Only(All, "TimeLineHeader");
    ASSERT_EQ(Headers.size(), 2u);
    // The same 18, 16 and 32 as in the worked example, now used as widths. The columns lie at
    // 18-66 and 66-114, and the whole left band is 18 + 2 × 48 = 114 wide.
    const int Ruler = 18, Column = 16 + 32;
    EXPECT_EQ(Headers[0].R.Left, Ruler);
    EXPECT_EQ(Headers[0].R.Right, Ruler + Column);
    EXPECT_EQ(Headers[1].R.Left, Ruler + Column);
    EXPECT_EQ(Headers[1].R.Right, Ruler + 2 * Column);
    EXPECT_EQ(V->FLeftHeaderRect.Width(), Ruler + 2 * Column);
    // Time grows upwards: the 8:00 box lies below the 8:50 one.
    const std::vector<TReport> Numbers = Only(All, "BoxNumber");
    // The second time line reports its number too, so there may be more than two. The comparison
    // uses the first two, which belong to the first line.
    ASSERT_GE(Numbers.size(), 2u);
    EXPECT_GT(Numbers[0].R.Top, Numbers[1].R.Top);
    // 8:00 is the earliest time of both lines, so its box stands on the bottom edge of the time
    // line.
    EXPECT_EQ(Numbers[0].R.Bottom, V->DataGetGroupData(0, 0, 0, 0)->TimeLineR.Bottom);
}

TEST(RozvrhIterator, TheFrameLinesLieOutsideTheContentAndStayWhenScrolled)
{
    // A small client area, so that the content does not fit and the view can be scrolled later in
    // the test.
    TRozvrhHost H(200, 150);
    TTestRozvrhView *V = H.View;
    ASSERT_TRUE(V->Options().Contains(rhoAddFrame));
    // Taken before scrolling. Both pictures are checked against these same edges.
    const TRect T = V->FTopHeaderRect, L = V->FLeftHeaderRect;
    auto Frame = [&] {
        // Room for the clip, which reaches 10 pixels beyond the content on each side. It has to
        // start below zero, because the left and top frame lines lie at -1 and a clip from 0 would
        // cut them off.
        TBitmap B(T.Right + 20, L.Bottom + 20);
        B.SetPixelFormat(pf32bit);
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(TRect(0, 0, B.Width(), B.Height()));
        V->PaintRozvrh(B.Canvas(), TRect(-10, -10, T.Right + 10, L.Bottom + 10), TPoint(5, 5));
        // Pending drawing has to reach the image before it is read, and copy() gives the result
        // its own pixels, since the bitmap ends with the lambda.
        B.Canvas()->Flush();
        return B.Image().copy();
    };
    // The mask drops the alpha byte, so only the colour counts.
    auto Black = [](const QImage &I, int X, int Y) { return (I.pixel(X, Y) & 0xFFFFFF) == 0; };
    QImage A = Frame();
    // At -1 (moved by the offset 5) and just right of and below the unscrolled content.
    EXPECT_TRUE(Black(A, 4, 30));
    EXPECT_TRUE(Black(A, 30, 4));
    EXPECT_TRUE(Black(A, T.Right + 5, 30));
    EXPECT_TRUE(Black(A, 30, L.Bottom + 5));
    V->SetXYOffset(TPoint(-40, -30));
    // If the view had not moved, the second picture would equal the first and prove nothing.
    ASSERT_NE(V->HScrollPosition(), 0);
    QImage B = Frame();
    for (const TPoint &P : {TPoint(4, 30), TPoint(30, 4), TPoint(T.Right + 5, 30), TPoint(30, L.Bottom + 5)})
        EXPECT_TRUE(Black(B, P.X, P.Y)) << P.X << "," << P.Y;
}

TEST(RozvrhIterator, ATreeShorterThanItsCollectionsIsNeverReadPastItsEnd)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    BuildOneCell(V);
    // Collections grown without sizing the tree: a day and a group without records.
    V->BeginUpdate();
    V->Days()->Add()->SetZkratka(QStringLiteral("Út"));
    V->SuperGroups()->GetSuperGroup(0)->Groups()->Add()->SetZkratka(QStringLiteral("52"));
    V->EndUpdate();
    // The precondition of the test: there are two days in the collection and still one in the
    // tree.
    ASSERT_EQ(V->FData[0].DayData.size(), 1u);
    // The four passes run without checks on their results. The point is that each one gets through
    // the missing day and group records without reading beyond the vectors.
    for (TAreaIterationFunction F : {aifCalcRects, aifPaint, aifDetectPointPosition, aifRectDetection})
        Reports(V, F, Everything);
    // The day without a record shows its groups' single lines.
    const std::vector<TReport> Lines = Only(Reports(V, aifRectDetection, Everything), "Line");
    int OfSecondDay = 0;
    // The comparison adds 1 for each line of day 1. Groups 51 and 52 give one line each, hence 2.
    for (const TReport &R : Lines)
        OfSecondDay += R.C.DayIdx == 1;
    EXPECT_EQ(OfSecondDay, 2);
}

} // namespace
