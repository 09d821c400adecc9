// The timetable's geometry: the time mapping (halves to even, the inverse within half a pixel,
// no time scale), the time boxes a span touches, the item of a line under a rectangle, the
// mouse tests, the size of a print, and window scrolling against a full repaint.
#include "RozvrhSampleWeek.h"
#include "RozvrhTestSupport.h"

#include "platform/VirtualKeys.h"

#include <cmath>

using namespace RozvrhTest;

namespace {

TDateTime Seconds(int S)
{
    return S / 86400.0;
}

TEST(RozvrhGeometry, TimeMapsToPixelsHalvesToEvenAndBackWithinHalfAPixel)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->TimeLines()->SetOptions(TTimeLineOptions{rhoTimeProportional, rhoShowTimeRuler});
    V->SetTimeMin(At(8));
    ASSERT_EQ(V->BoxWidth(), 50);
    ASSERT_EQ(V->BoxWidthTime(), EncodeTime(0, 45, 0, 0));
    const struct
    {
        TDateTime After;
        int Pixels;
    } Cases[] = {{EncodeTime(0, 27, 0, 0), 30}, {EncodeTime(0, 0, 27, 0), 0}, {EncodeTime(0, 1, 21, 0), 2},
        {EncodeTime(0, 45, 0, 0), 50}, {0, 0}};
    for (const auto &C : Cases)
        EXPECT_EQ(V->TimeToTimeLinePixelOffset(At(8) + C.After), C.Pixels) << C.After * 86400;
    const double SecondsPerPixel = 45 * 60 / 50.0;
    for (int S = 0; S < 4 * 3600; S += 7) {
        const TDateTime T = At(8) + Seconds(S);
        const TDateTime Back = V->TimeLinePixelOffsetToTime(V->TimeToTimeLinePixelOffset(T));
        EXPECT_LE(std::abs(Back - T) * 86400, SecondsPerPixel / 2 + 1e-6) << S;
    }
}

TEST(RozvrhGeometry, WithoutATimeScaleEveryTimeLiesAtTheStart)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    Block(V, 0, At(9), At(10), 1);
    V->SetTimeMin(At(7));
    V->SetBoxWidthTime(0);
    EXPECT_EQ(V->TimeToTimeLinePixelOffset(At(12)), 0);
    V->SetBoxWidthTime(EncodeTime(0, 45, 0, 0));
    V->SetBoxWidth(0);
    EXPECT_EQ(V->TimeLinePixelOffsetToTime(120), V->TimeMin());
    // Laying out and painting such a view draws nothing wrong and raises nothing.
    V->SetBoxWidthTime(0);
    V->BeginUpdate();
    V->EndUpdate();
    EXPECT_NO_THROW(BaseTest::Grab(V));
}

TEST(RozvrhGeometry, TheTimeBoxesASpanTouches)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    // The sample: 07:20-08:05, 08:05-08:50, 09:00-09:45, ... 18:05-18:50 (fourteen boxes).
    V->BeginUpdate();
    V->TimeLines()->Add();
    V->EndUpdate();
    const struct
    {
        int Line;
        TDateTime From, To;
        int Idx1, Idx2;
    } Cases[] = {
        {1, At(8), At(9), -1, 0},            // no boxes: -1 and 0 swapped
        {0, At(8, 55), At(8, 55), 1, 2},     // inside the break after box 1
        {0, At(9), At(9, 45), 2, 2},         // exactly box 2
        {0, At(6), At(6, 30), 0, 0},         // before the first
        {0, At(19), At(20), 13, 13},         // after the last
        {0, At(8, 5), At(10, 30), 1, 3},     // a box's start and a box's end
        {2, At(8), At(9), -1, -1},           // no such time line
        {-1, At(8), At(9), -1, -1},
    };
    for (const auto &C : Cases) {
        int I1 = 7, I2 = 7;
        V->GetTimeBoxIdx(C.Line, C.From, C.To, I1, I2);
        EXPECT_EQ(I1, C.Idx1) << C.Line << " " << C.From;
        EXPECT_EQ(I2, C.Idx2) << C.Line << " " << C.From;
    }
}

TEST(RozvrhGeometry, TheItemOfALineNearestToARectanglesLeadingEdge)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    V->SetOptions(TRozvrhOptions{rhoFlatHeader, rhoAddFrame});
    V->BeginUpdate();
    Block(V, 0, At(8, 5), At(8, 50), 1);
    Block(V, 0, At(9), At(10, 30), 2);
    V->EndUpdate();
    const int Line0 = V->DataGetGroupData(0, 0, 0, 0)->ButtonR.Top + 5;
    auto X = [&](TDateTime T) {
        return V->DataGetGroupData(0, 0, 0, 0)->TimeLineR.Left + V->TimeToTimeLinePixelOffset(T);
    };
    const struct
    {
        TDateTime From, To;
        int Line, TimeLine;
        int Item;
    } Cases[] = {
        {At(8, 10), At(8, 20), 0, 0, 0}, // inside the first
        {At(8, 40), At(9, 10), 0, 0, 0}, // over both: the first's end is nearest
        {At(8, 58), At(9, 10), 0, 0, 1}, // over the second only
        {At(11), At(12), 0, 0, -1},      // over none
        {At(8, 10), At(8, 20), 1, 0, -1}, // another line
        {At(8, 10), At(8, 20), 0, 1, -1}, // another time line
    };
    for (const auto &C : Cases) {
        const TRect R(X(C.From), Line0, X(C.To), Line0 + 1);
        EXPECT_EQ(V->LineAndRectToItem(R, 0, 0, 0, 0, C.Line, C.TimeLine), C.Item) << C.From << " " << C.To;
    }
}

// Where one place lies is found by walking only the path to it: in a week of sixty groups a
// cell's rectangle costs the time lines of its own group, and a key press that moves the focus
// a few; the rectangles are those of a full walk of the content.
TEST(RozvrhGeometry, ALookupOfOnePlaceWalksOnlyItsOwnGroup)
{
    TRozvrhHost H(700, 500);
    TTestRozvrhView *V = H.View;
    RozvrhSample::UseSampleTexts(V);
    RozvrhSample::BuildSampleWeek(V, 60);
    RozvrhSample::TCellQueries FullWalk(V);
    const struct
    {
        int Day, Group, Box;
    } Cells[] = {{0, 0, 0}, {2, 17, 3}, {4, 59, 13}, {3, 30, 7}};
    for (const auto &C : Cells) {
        const TRozvrhFocusCoordinates At = FocCoord(0, C.Box, 0, C.Day, 0, C.Group, 0, -2);
        V->FTimeLineWalks = 0;
        const TRect R = V->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, At, true);
        EXPECT_EQ(V->FTimeLineWalks, 1) << C.Day << "/" << C.Group;
        EXPECT_EQ(R, FullWalk.GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, At, true)) << C.Day << "/" << C.Group;
        EXPECT_EQ(V->GetDefinedRect(rdmGroup, rdmGroup, rdtData, rdtData, At, true).Height(), V->LineHeight() *
            int(V->DataGetGroupData(0, C.Day, 0, C.Group)->LineData.size())) << C.Day << "/" << C.Group;
    }
    V->SetFocus();
    V->SetFocusCoordinates(FocCoord(0, 2, 0, 1, 0, 20, 0, -2));
    V->FTimeLineWalks = 0;
    WORD Key = VK_DOWN;
    V->KeyDown(Key, {});
    EXPECT_EQ(V->FAktFocus.GroupIdx, 21);
    EXPECT_LT(V->FTimeLineWalks, 20) << "of 300 groups";
}

TEST(RozvrhGeometry, TheMouseIsInRangeInsideTheContentAndInASelectionInsideItsCells)
{
    TRozvrhHost H(400, 300);
    TTestRozvrhView *V = H.View;
    V->AddZeroRozvrh();
    const TRect D = V->GetClientDataRect();
    EXPECT_TRUE(V->MouseInRange(TPoint(D.Left, D.Top)));
    EXPECT_FALSE(V->MouseInRange(TPoint(D.Left - 1, D.Top)));
    EXPECT_FALSE(V->MouseInRange(TPoint(D.Left, D.Top - 1)));
    EXPECT_TRUE(V->MouseInRange(TPoint(D.Left + V->GetXRange() - 1, D.Top)));
    EXPECT_FALSE(V->MouseInRange(TPoint(D.Left + V->GetXRange(), D.Top)));

    RozvrhSample::TCellQueries Q(V);
    V->SetPaintQueries(&Q);
    const TRect Cell = Q.GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, 1, 0, 0, 0, 0, 0, -2), true);
    const TPoint Inside(Cell.Left + 3, Cell.Top + 3);
    EXPECT_FALSE(V->MouseInSelection(Inside));
    Q.Selections.push_back({FocCoord(0, 1, 0, 0, 0, 0, 0, -2), FocCoord(0, 2, 0, 0, 0, 1, 0, -2)});
    EXPECT_TRUE(V->MouseInSelection(Inside));
    EXPECT_FALSE(V->MouseInSelection(TPoint(Cell.Left - 1, Cell.Top + 3)));
    V->SetPaintQueries(nullptr);
}

TEST(RozvrhGeometry, APrintIsAsWideAsTheContentTheLeftHeaderAndTheFrameLine)
{
    TRozvrhHost H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    V->Clear();
    V->Weeks()->Add();
    V->Days()->Add();
    V->Days()->SetHeaderSize(100);
    V->SuperGroups()->Add()->Groups()->Add();
    TTimeBox *Box = V->TimeLines()->Add()->TimeBoxes()->Add();
    Box->SetCasOd(At(8));
    Box->SetCasDo(At(8, 45));
    V->SetBoxWidth(800);
    V->EndUpdate();
    ASSERT_EQ(V->GetXRange(), 800);
    EXPECT_EQ(V->GetRozvrhWidth(), 901);
    EXPECT_EQ(V->GetRozvrhHeight(), V->GetYRange() + V->FTopHeaderRect.Height());
    EXPECT_EQ(V->GetDoubleHeaderRozvrhWidth(), 1001);
}

// What the window shows after a scroll equals a full repaint at the new place.
TEST(RozvrhGeometry, ScrollingMovesThePictureAsAFullRepaintWouldDrawIt)
{
    TManualTime Time;
    TRozvrhHost H(300, 200);
    TTestRozvrhView *V = H.View;
    RozvrhSample::BuildSampleWeek(V);
    QApplication::processEvents();
    for (const TPoint &To : {TPoint(-37, 0), TPoint(-37, -53), TPoint(-5, -11)}) {
        V->SetXYOffset(To);
        QApplication::processEvents();
        ASSERT_EQ(V->HScrollPosition(), To.X);
        const QImage Scrolled = V->FHelpBmp->Image().copy();
        V->Invalidate();
        QApplication::processEvents();
        EXPECT_EQ(Scrolled, V->FHelpBmp->Image()) << To.X << "," << To.Y;
    }
}

} // namespace
