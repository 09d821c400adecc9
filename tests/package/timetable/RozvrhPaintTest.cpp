// The timetable's painting read back by pixels: the selection tints and frames, the focused
// cell inside a selection, the blocks' borders and corner marks, the ruler's cut hour numbers,
// painting onto another canvas at ratio 2, and the running focus frame in the picture the window
// shows: its timer steps, its erasing, rhoHideFocus and scrolling.
#include "RozvrhSampleWeek.h"
#include "RozvrhTestSupport.h"

#include "package/timetable/RozvrhRects.h"

#include <functional>

using namespace RozvrhTest;
using namespace RozvrhRects;

namespace {

using BaseTest::PixelAt;

// The sample view with the painting's questions answered by the cell double, on the manual clock.
struct TPaintHost : TManualTime, TRozvrhHost
{
    // Bases are built in the order they are listed, so the clock is already manual when the view
    // is created. Q is a member and comes after both, which lets it take View.
    TPaintHost() : TRozvrhHost(600, 400), Q(View)
    {
        View->AddZeroRozvrh();
        View->SetPaintQueries(&Q);
    }
    // Q is destroyed before the base that holds View, so the view must let go of the pointer
    // first.
    ~TPaintHost() { View->SetPaintQueries(nullptr); }
    TRect Cell(int Day, int Group, int Box)
    {
        return Q.GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, Box, 0, Day, 0, Group, 0, -2), true);
    }
    // Where a block is painted.
    TRect ItemRect(TRozvrhDataItem *Item)
    {
        // The place is taken from what painting reports, not computed again. The first report for
        // the block counts, and a block that is not painted gives an empty rectangle.
        for (const TReport &R : Only(Reports(View, aifPaint, Everything), "Item"))
            if (R.Item == Item)
                return R.R;
        return TRect();
    }
    RozvrhSample::TCellQueries Q;
};

// The expected colour of a tint laid over a pixel, with Alpha from 0 to 255. The division drops
// the remainder: black at 192 over white gives 63 * 255 / 255 = 63 in each channel.
TColor Blend(TColor Under, TColor Tint, int Alpha)
{
    auto Ch = [&](int U, int T) { return ((255 - Alpha) * U + Alpha * T) / 255; };
    return TColor(RGB(Ch(GetRValue(COLORREF(Under)), GetRValue(COLORREF(Tint))),
        Ch(GetGValue(COLORREF(Under)), GetGValue(COLORREF(Tint))),
        Ch(GetBValue(COLORREF(Under)), GetBValue(COLORREF(Tint)))));
}

TEST(RozvrhPaint, TheActiveSelectionIsTintedAtHalfAlphaInsideItsTwoFrameLines)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    // A selection is given by its first and last cell: day 1, time boxes 5 to 6, groups 1 to 2.
    H.Q.Selections.push_back({FocCoord(0, 5, 0, 1, 0, 1, 0, -2), FocCoord(0, 6, 0, 1, 0, 2, 0, -2)});
    const QImage Img = V->Repainted();
    const TRect A = H.Cell(1, 1, 5), B = H.Cell(1, 2, 6);
    // Time boxes run across and groups run down, so the top left corner comes from the first cell
    // and the bottom right one from the last.
    const TRect S(A.Left, A.Top, B.Right, B.Bottom);
    EXPECT_EQ(PixelAt(Img, S.Left + 10, S.Top + 10), TColor(RGB(127, 187, 234)));
    // Offset 2 is the first tinted pixel, as the frame takes offsets 0 and 1.
    EXPECT_EQ(PixelAt(Img, S.Left + 2, S.Top + 2), TColor(RGB(127, 187, 234)));
    // The outer lines: black at alpha 192 on white; the inner lines: white at 192 on white.
    EXPECT_EQ(PixelAt(Img, S.Left + 10, S.Top), Blend(clWhite, clBlack, 192));
    // White here also shows that no tint lies under the inner line. Over a tinted pixel, white at
    // alpha 192 would not come out as pure white.
    EXPECT_EQ(PixelAt(Img, S.Left + 10, S.Top + 1), TColor(clWhite));
    EXPECT_EQ(PixelAt(Img, S.Left, S.Top + 10), Blend(clWhite, clBlack, 192));
    EXPECT_EQ(PixelAt(Img, S.Left + 1, S.Top + 10), TColor(clWhite));
    // One pixel to the left is still the space between time boxes: the frame is drawn inside the
    // selection's bounds and does not widen them.
    EXPECT_EQ(PixelAt(Img, S.Left - 1, S.Top + 10), V->ColorOfTimeBoxSpace());
}

TEST(RozvrhPaint, TheFocusedCellInsideTheActiveSelectionStaysUntintedWithTheFrameTwoPixelsIn)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    H.Q.Selections.push_back({FocCoord(0, 1, 0, 0, 0, 0, 0, -2), FocCoord(0, 3, 0, 0, 0, 1, 0, -2)});
    // The focus sits in the middle of the selection's top row. The item index -1 puts it on the
    // cell itself; further down, an index of 0 picks a block.
    V->FAktFocus = FocCoord(0, 2, 0, 0, 0, 0, 0, -1);
    const QImage Img = V->Repainted();
    const TRect F = H.Cell(0, 0, 2);
    // ASSERT rather than EXPECT, because the next line reads element 0.
    ASSERT_EQ(V->RunRectList().size(), 1u);
    EXPECT_EQ(V->RunRectList()[0], DeflatedRect(F, 2));
    EXPECT_TRUE(V->FocusRunVisible());
    // Inside the frame: white; beside the cell inside the selection: tinted.
    EXPECT_EQ(PixelAt(Img, F.Left + F.Width() / 2, F.Top + F.Height() / 2), TColor(clWhite));
    // 15 pixels left of the cell lies in time box 1, and the next check 5 pixels below it lies in
    // group 1. Both are selected but not focused.
    EXPECT_EQ(PixelAt(Img, F.Left - 15, F.Top + F.Height() / 2), TColor(RGB(127, 187, 234)));
    EXPECT_EQ(PixelAt(Img, F.Left + 5, F.Bottom + 5), TColor(RGB(127, 187, 234)));
    // The frame's dashes along its top at phase 0: two pixels inverted (white to black), two not
    // (the corner, where the outline closes, is inverted twice).
    for (int X = 3; X < 11; ++X)
        EXPECT_EQ(PixelAt(Img, F.Left + X, F.Top + 2), TColor((X - 2) % 4 < 2 ? clBlack : clWhite)) << X;
}

TEST(RozvrhPaint, AnEarlierSelectionIsTintedAtAlpha200OverTheActiveOne)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    H.Q.Selections.push_back({FocCoord(0, 2, 0, 0, 0, 0, 0, -2), FocCoord(0, 4, 0, 0, 0, 2, 0, -2)});
    // The last entry of the list is the active selection, and those before it are earlier ones.
    // The two overlap in time boxes 3 to 4 and groups 1 to 2.
    H.Q.Selections.push_back({FocCoord(0, 3, 0, 0, 0, 1, 0, -2), FocCoord(0, 6, 0, 0, 0, 3, 0, -2)});
    const QImage Img = V->Repainted();
    const TColor Tint = V->ColorOfSelection();
    const TRect Both = H.Cell(0, 1, 4), EarlierOnly = H.Cell(0, 0, 2), ActiveOnly = H.Cell(0, 3, 6);
    EXPECT_EQ(PixelAt(Img, ActiveOnly.Left + 10, ActiveOnly.Top + 10), Blend(clWhite, Tint, 128));
    EXPECT_EQ(PixelAt(Img, EarlierOnly.Left + 10, EarlierOnly.Top + 10), Blend(clWhite, Tint, 200));
    // Where they overlap both tints apply, one on the result of the other. A channel in which the
    // tint is 0 goes from 255 to 127 and then to 55 * 127 / 255 = 27.
    EXPECT_EQ(PixelAt(Img, Both.Left + 10, Both.Top + 10), Blend(Blend(clWhite, Tint, 128), Tint, 200));
}

TEST(RozvrhPaint, TheFocusedLessonsBlocksHaveAThickBorderOthersAThinOneSelectedOnesCornerMarks)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    TRozvrhDataItem *Focused = Block(V, 0, At(9), At(9, 45), 1, 1);
    TRozvrhDataItem *SameLesson = Block(V, 3, At(12, 20), At(13, 5), 1, 1);
    TRozvrhDataItem *Other = Block(V, 1, At(9), At(9, 45), 2, 1);
    for (TRozvrhDataItem *I : {Focused, SameLesson, Other})
        I->SetBarva(TColor(0xE0F0FF));
    V->EndUpdate();
    V->FAktFocus = FocCoord(0, 2, 0, 1, 0, 0, 0, 0);
    // The focus is set by indices, so this makes sure they really lead to the block meant. The
    // border checks would say nothing otherwise.
    ASSERT_EQ(V->GetFocusedDataItem(), Focused);
    TItemIDRec Selected = Other->ItemID();
    H.Q.SelectedBlocks.push_back(Selected);
    V->Repainted();
    // The focused lesson's blocks are only the selection's cell: they get the running frame.
    EXPECT_EQ(V->RunRectList().size(), 2u);
    // The borders read without the frame over them.
    V->HideRunRects();
    const QImage Img = V->Shown();
    // Counts black pixels inwards from the left edge. Reading at half height avoids the corner
    // marks, and the limit of 6 ends the loop if the block itself is black.
    auto BorderWidth = [&](TRozvrhDataItem *I) {
        const TRect R = H.ItemRect(I);
        const int Y = R.Top + R.Height() / 2;
        int W = 0;
        while (W < 6 && PixelAt(Img, R.Left + W, Y) == clBlack)
            ++W;
        return W;
    };
    EXPECT_EQ(BorderWidth(Focused), 3);
    EXPECT_EQ(BorderWidth(SameLesson), 3);
    EXPECT_EQ(BorderWidth(Other), 1);
    const TRect R = H.ItemRect(Other);
    // Each point is the top left pixel of a 7 by 7 mark, hence the 7 taken off on the right and at
    // the bottom. Offset 6 is a mark's last pixel and offset 7 is already outside it.
    for (const TPoint &Corner : {TPoint(R.Left, R.Top), TPoint(R.Right - 7, R.Top), TPoint(R.Right - 7, R.Bottom - 7),
             TPoint(R.Left, R.Bottom - 7)}) {
        EXPECT_EQ(PixelAt(Img, Corner.X + 6, Corner.Y + 6), TColor(clBlack));
        EXPECT_EQ(PixelAt(Img, Corner.X + 3, Corner.Y + 3), TColor(clBlack));
    }
    EXPECT_NE(PixelAt(Img, R.Left + 7, R.Top + 7), TColor(clBlack));
}

TEST(RozvrhPaint, HideFocusDrawsNoFrameNoThickBorderAndTheTimerChangesNothing)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    V->BeginUpdate();
    TRozvrhDataItem *Focused = Block(V, 0, At(9), At(9, 45), 1, 1);
    V->EndUpdate();
    V->FAktFocus = FocCoord(0, 2, 0, 1, 0, 0, 0, 0);
    TRozvrhOptions O = V->Options();
    O.Include(rhoHideFocus);
    // Options gives a copy here, so the changed set has to be handed back before it takes effect.
    V->SetOptions(O);
    const QImage Img = V->Repainted();
    const TRect R = H.ItemRect(Focused);
    // The second pixel from the edge tells the borders apart: a thin border covers only the first,
    // a thick one the first three.
    EXPECT_NE(PixelAt(Img, R.Left + 1, R.Top + R.Height() / 2), TColor(clBlack));
    EXPECT_FALSE(V->FocusRunVisible());
    // An advance of 200 moves a visible frame on by one phase, so a hidden one that still ran
    // would show phase 1 here.
    H.Clock.Advance(200);
    EXPECT_EQ(V->FocusRunPhase(), 0);
    EXPECT_EQ(V->Shown(), Img);
}

TEST(RozvrhPaint, ACutHourNumberIsHiddenWithTheOptionAndDrawnClippedWithout)
{
    for (bool Hide : {false, true}) {
        TRozvrhHost H;
        TTestRozvrhView *V = H.View;
        // The time line starts at 8:00: the number 8 (7:30-8:30) is cut by the ruler's start.
        V->TimeLines()->GetLine(0)->TimeBoxes()->GetBox(0)->SetCasOd(At(8));
        V->BeginUpdate();
        // No posted message is dispatched before TimeMin is checked, so the empty batch has to
        // bring the time range up to date.
        V->EndUpdate();
        ASSERT_EQ(V->TimeMin(), At(8));
        TTimeLineOptions O = V->TimeLines()->Options();
        if (Hide)
            O.Include(rhoHidePartialNumbersOnTimeRuler);
        V->TimeLines()->SetOptions(O);
        const QImage Img = V->Repainted();
        const TRect Ruler = Only(Reports(V, aifPaint, Everything), "Ruler").at(0).R;
        // The number 8 is centred on 8:00, so only its right half, up to 8:30, can fall on the
        // ruler. The search for ink stops just short of that point.
        const int End = Ruler.Left + V->TimeToTimeLinePixelOffset(At(8, 30)) - 1;
        int Ink = 0;
        for (int X = Ruler.Left; X < End; ++X)
            for (int Y = Ruler.Top + 1; Y < Ruler.Bottom - 3; ++Y)
                Ink += PixelAt(Img, X, Y) != clWhite;
        if (Hide)
            EXPECT_EQ(Ink, 0);
        else
            EXPECT_GT(Ink, 0);
    }
}

TEST(RozvrhPaint, PaintingAtRatio2MovesThePictureFramesItTwiceAndLeavesTheScrollPosition)
{
    TRozvrhHost H(300, 200);
    TTestRozvrhView *V = H.View;
    V->SetXYOffset(TPoint(-40, -30));
    V->SetPaintRatio(2);
    // The size is read after the ratio is set, so bitmap and target area are measured at ratio 2.
    const int SX = V->GetRozvrhWidth(), SY = V->GetRozvrhHeight();
    auto Paint = [&](int X, int Y) {
        // The 60 spare pixels leave room for the picture moved by 30 and 20. The white ground
        // makes untouched pixels the same in both paintings.
        TBitmap B(SX + 60, SY + 60);
        B.SetPixelFormat(pf32bit);
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(TRect(0, 0, B.Width(), B.Height()));
        V->PaintRozvrhTo(B.Canvas(), X, Y, SX, SY);
        B.Canvas()->Flush();
        // B is gone when the lambda returns, so the picture needs pixels of its own. The flush
        // before it makes sure that drawing still pending is included.
        return B.Image().copy();
    };
    const QImage At0 = Paint(0, 0), Moved = Paint(30, 20);
    V->SetPaintRatio(1);
    EXPECT_EQ(V->HScrollPosition(), -40);
    EXPECT_EQ(V->VScrollPosition(), -30);
    // Two nested outlines on every side.
    for (int Q : {0, 1}) {
        EXPECT_EQ(PixelAt(Moved, 30 + Q, 20 + SY / 2), TColor(clBlack)) << Q;
        EXPECT_EQ(PixelAt(Moved, 30 + SX / 2, 20 + Q), TColor(clBlack)) << Q;
        // On the right the two lines lie at SX - 3 and SX - 4, counted from the picture's own left
        // edge.
        EXPECT_EQ(PixelAt(Moved, 30 + SX - 3 - Q, 20 + SY / 2), TColor(clBlack)) << Q;
    }
    EXPECT_NE(PixelAt(Moved, 30 + 2, 20 + SY / 2 + 1), TColor(clBlack));
    // The same picture, moved rather than cut.
    EXPECT_EQ(At0.copy(4, 4, SX - 10, SY - 10), Moved.copy(34, 24, SX - 10, SY - 10));
}

// The four phases of the frame march it round once: the shown picture is back where it started,
// and every step asked the window only for the frame's own pixels.
TEST(RozvrhPaint, FourTimerStepsBringTheFrameBackAndRepaintOnlyItsStrips)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    V->FAktFocus = FocCoord(0, 3, 0, 1, 0, 2, 0, -1);
    const QImage First = V->Repainted();
    ASSERT_EQ(V->RunRectList().size(), 1u);
    const TRect F = V->RunRectList()[0];
    // Four strips one pixel wide. Right and Bottom lie just outside the rectangle, hence the -1
    // for the last column and row.
    QRegion Outline;
    Outline += QRect(F.Left, F.Top, F.Width(), 1);
    Outline += QRect(F.Left, F.Bottom - 1, F.Width(), 1);
    Outline += QRect(F.Left, F.Top, 1, F.Height());
    Outline += QRect(F.Right - 1, F.Top, 1, F.Height());
    std::vector<QImage> Steps;
    for (int Step = 1; Step <= 4; ++Step) {
        // Cleared before each step, so the regions checked below belong to that step alone.
        V->PaintRegions.clear();
        H.Clock.Advance(200);
        Steps.push_back(V->Shown());
        EXPECT_EQ(V->FocusRunPhase(), Step % 4);
        // The loop below would pass on an empty list, so a step that repainted nothing has to be
        // caught here.
        ASSERT_FALSE(V->PaintRegions.empty()) << Step;
        for (const QRegion &R : V->PaintRegions)
            EXPECT_TRUE((R - Outline).isEmpty()) << Step;
    }
    EXPECT_NE(Steps[0], First);
    EXPECT_NE(Steps[1], Steps[0]);
    EXPECT_EQ(Steps[3], First);
}

TEST(RozvrhPaint, ShowingTheFrameTwiceErasesIt)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    V->FAktFocus = FocCoord(0, 3, 0, 1, 0, 2, 0, -1);
    const QImage With = V->Repainted();
    V->HideRunRects();
    const QImage Without = V->Shown();
    EXPECT_NE(With, Without);
    V->ShowRunRects();
    EXPECT_EQ(V->Shown(), With);
    // The frame is drawn by inverting pixels, so a second call without a HideRunRects between
    // restores what was there. FocusRunVisible still says true afterwards, so it follows the calls
    // and not the pixels. Callers have to keep the two calls in turn.
    V->ShowRunRects();
    EXPECT_EQ(V->Shown(), Without);
    EXPECT_TRUE(V->FocusRunVisible());
}

TEST(RozvrhPaint, AfterAScrollTheFrameShowsOnceRoundTheFocusedCellsNewPlace)
{
    TPaintHost H;
    TTestRozvrhView *V = H.View;
    V->FAktFocus = FocCoord(0, 4, 0, 1, 0, 2, 0, -1);
    V->Repainted();
    const TRect Before = V->RunRectList().at(0);
    V->SetXYOffset(TPoint(-35, -21));
    // Taken before any full repaint, so it shows what scrolling alone leaves in the window.
    const QImage Scrolled = V->Shown();
    ASSERT_EQ(V->RunRectList().size(), 1u);
    EXPECT_EQ(V->RunRectList()[0], MovedRect(Before, -35, -21));
    EXPECT_TRUE(V->FocusRunVisible());
    // A full repaint is the reference. A frame left at the old place, or one inverted twice at the
    // new one, would make the pictures differ.
    EXPECT_EQ(Scrolled, V->Repainted());
}

} // namespace

namespace {

// A repaint draws the lines it shaped before: after a change of a block's text, of a position's
// font or colour, of the blocks' size or of the view's scale it shows what a view given the change
// before its first paint shows.
TEST(RozvrhPaint, ARepaintAfterAChangeShowsWhatAFreshViewShows)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TTestRozvrhView *)> Change;
    };
    // Edits a copy and hands it to the setter, so the change takes the route by which the view
    // learns that a font is new.
    auto SetFont = [](TTestRozvrhView *V, int P, const std::function<void(TFont &)> &Edit) {
        TFont F;
        F.Assign(V->TextParams(P)->Font());
        Edit(F);
        V->TextParams(P)->SetFont(&F);
    };
    const TCase Cases[] = {
        {"a block's subject",
            [](TTestRozvrhView *V) {
                for (const TReport &R : Only(Reports(V, aifPaint, Everything), "Item"))
                    R.Item->SetLineCT(QStringLiteral("Teorie grafů a sítí"));
            }},
        {"the subject's size", [&](TTestRozvrhView *V) { SetFont(V, 2, [](TFont &F) { F.SetSize(9); }); }},
        {"the subject's style", [&](TTestRozvrhView *V) { SetFont(V, 2, [](TFont &F) { F.SetStyle({fsItalic}); }); }},
        {"the room's face", [&](TTestRozvrhView *V) { SetFont(V, 9, [](TFont &F) { F.SetName(QStringLiteral("DejaVu Serif")); }); }},
        {"the teacher's colour", [&](TTestRozvrhView *V) { SetFont(V, 8, [](TFont &F) { F.SetColor(TColor(0x0000C0)); }); }},
        {"the blocks' size", [](TTestRozvrhView *V) { V->SetLineHeight(V->LineHeight() + 9); }},
        {"the view's scale", [](TTestRozvrhView *V) { V->ChangeScale(3, 2); }},
    };
    auto Week = [](TRozvrhHost &H) {
        RozvrhSample::BuildSampleWeek(H.View);
        RozvrhSample::UseSampleTexts(H.View);
        // Building the week queues update requests; they are handled here so that painting starts
        // from a settled layout.
        DispatchPostedMessages();
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Time stands still in each case, so the pictures cannot differ through something that
        // runs on a timer.
        TManualTime Time;
        QImage Before, Changed, Fresh;
        {
            TRozvrhHost H(600, 400);
            Week(H);
            // This first paint is what fills the kept lines. Without it both views would shape
            // their text anew and the comparison would prove nothing.
            Before = H.View->Repainted();
            Case.Change(H.View);
            DispatchPostedMessages();
            Changed = H.View->Repainted();
        }
        {
            TRozvrhHost H(600, 400);
            Week(H);
            // Here the change comes before any call to Repainted, so this picture is the one to
            // measure the other against.
            Case.Change(H.View);
            DispatchPostedMessages();
            Fresh = H.View->Repainted();
        }
        // Two null images compare equal, so a failed grab must not count as a match.
        ASSERT_FALSE(Changed.isNull());
        EXPECT_NE(Before, Changed) << "the change shows";
        EXPECT_EQ(Changed, Fresh);
    }
}

} // namespace
