// The own-drawn scroll bars: limits, geometry, keys, the press with its auto-repeat, the thumb
// drag, the OnCanChange veto and the colours of every part.
#include "PanelTestSupport.h"
#include "ZpStripGenerator.h"

#include "package/visual/ZpImageList.h"
#include "package/visual/ZpScrollBar.h"

#include <QCursor>

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Makes the protected key and mouse handlers callable, so the tests can drive the own-drawn scroll
// bars without real input events. RectsOf reads the geometry that CalcRects computes, and the
// fixture supplies a horizontal bar of 121 by 15 whose numbers recur throughout. Hovering is
// simulated by moving the real cursor before a grab, whereas presses, drags and timer ticks are
// direct calls. Position is limited by Min, Max and PageSize together, so those are set before it.
class TTestBarH : public TZpScrollBarHorizontal
{
public:
    using TZpScrollBarHorizontal::TZpScrollBarHorizontal;
    using TZpScrollBarHorizontal::KeyDown;
    using TZpScrollBarHorizontal::MouseDown;
    using TZpScrollBarHorizontal::MouseMove;
    using TZpScrollBarHorizontal::MouseUp;
};

// Opens just the key handler, as the mouse tests all run on the horizontal bar.
class TTestBarV : public TZpScrollBarVertical
{
public:
    using TZpScrollBarVertical::TZpScrollBarVertical;
    using TZpScrollBarVertical::KeyDown;
};

struct TRects
{
    // The geometry test shows how these fit together: BM, TC and BP cover the bar from end to end,
    // and Th splits TC into TM before it and TP after it.
    TRect BM, BP, Th, TC, TM, TP;
    // Pixels for one unit of position, a fraction on most ranges and therefore not an int.
    double TPC = 0;
    int IM = 0, IP = 0;
};

TRects RectsOf(TZpScrollBarBase *B)
{
    TRects R;
    // CalcRects returns its results through reference parameters, so the order of the arguments
    // has to match its signature.
    B->CalcRects(R.BM, R.BP, R.Th, R.TC, R.TM, R.TP, R.TPC, R.IM, R.IP);
    return R;
}

class ZpScrollBar : public TFormTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because it provides the form that the bar is placed on.
        TFormTest::SetUp();
        H = Child<TTestBarH>(Form.get(), 10, 10, 121, 15);
        // Keeps the cursor away from the bar, so that a test starts without a hovered part.
        QCursor::setPos(QPoint(5000, 5000));
    }
    WORD Key(TZpScrollBarBase *B, WORD K)
    {
        // Tells the two test classes apart. A bar that is not a TTestBarH is taken to be a
        // TTestBarV without a check, so pass nothing else.
        if (auto *X = dynamic_cast<TTestBarH *>(B))
            X->KeyDown(K, {});
        else
            static_cast<TTestBarV *>(B)->KeyDown(K, {});
        // The handler gets K by reference and clears it when it has used the key: 0 means handled,
        // the original code means left to others.
        return K;
    }
    TTestBarH *H = nullptr;
};

} // namespace

TEST_F(ZpScrollBar, DefaultsAndSizes)
{
    auto *Fh = new TZpScrollBarHorizontal(Form.get());
    auto *Fv = new TZpScrollBarVertical(Form.get());
    EXPECT_EQ(Fh->Width(), 121);
    EXPECT_EQ(Fh->Height(), 15);
    EXPECT_EQ(Fv->Width(), 15);
    EXPECT_EQ(Fv->Height(), 121);
    EXPECT_EQ(Fh->Min(), 0);
    EXPECT_EQ(Fh->Max(), 100);
    EXPECT_EQ(Fh->SmallChange(), 1);
    EXPECT_EQ(Fh->LargeChange(), 1);
    EXPECT_TRUE(Fh->TabStop());
    // Asks for the arrow keys, which dialog navigation would otherwise take.
    EXPECT_EQ(Fh->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    EXPECT_EQ(RectsOf(Fh).IM, 591);
    EXPECT_EQ(RectsOf(Fh).IP, 592);
    EXPECT_EQ(RectsOf(Fv).IM, 557);
    EXPECT_EQ(RectsOf(Fv).IP, 558);
}

TEST_F(ZpScrollBar, PositionKeepsItsLimits)
{
    H->SetPageSize(10);
    H->SetPositionAkt(95);
    // The highest position is Max less the page, here 100 - 10 = 90.
    EXPECT_EQ(H->Position(), 90);
    H->SetPositionAkt(-3);
    EXPECT_EQ(H->Position(), 0);
    // Min, Max and PageSize alone do not move it.
    H->SetPositionAkt(50);
    H->SetPositionMax(40);
    H->SetPageSize(30);
    H->SetPositionMin(60);
    // Position 50 now lies below Min and above Max, yet stays until it is next set.
    EXPECT_EQ(H->Position(), 50);
    H->SetPositionMin(0);
    H->SetPositionMax(100);
    // A page larger than the range holds Position at Min.
    H->SetPageSize(150);
    H->SetPositionAkt(20);
    // The upper limit would be 100 - 150 = -50, below Min, and Min wins.
    EXPECT_EQ(H->Position(), 0);
    // No OnChange for programmatic changes.
    int Changes = 0;
    H->OnChange = [&](TObject *) { ++Changes; };
    H->SetPageSize(0);
    H->SetPositionAkt(30);
    EXPECT_EQ(Changes, 0);
}

TEST_F(ZpScrollBar, GeometryOfTheThumb)
{
    // 121 wide, 15 high: buttons of 17 (thickness + 2), a track of 87.
    struct TCase
    {
        int Min, Max, Page, Pos;
        int ThumbLeft, ThumbWidth;
    } Cases[] = {
        {0, 100, 10, 0, 17, 17},    // round(8.7) = 9 < 17: the minimum, the track shortened
        {0, 100, 50, 0, 17, 44},    // round(43.5) = 44 (ties to even)
        {0, 100, 50, 50, 17 + 44, 44},
        {0, 100, 0, 100, 17 + 70, 17},
        {10, 110, 50, 10, 17, 44},  // Min 10 at the track start
        {5, 5, 0, 5, 17, 17},       // Max = Min: a range of 1
    };
    for (const TCase &C : Cases) {
        // The limits and the page precede the position, which is clamped against them. In the
        // fourth case the thumb has its minimum of 17, so 100 units share 87 - 17 = 70 pixels and
        // the thumb starts at 87.
        H->SetPositionMin(C.Min);
        H->SetPositionMax(C.Max);
        H->SetPageSize(C.Page);
        H->SetPositionAkt(C.Pos);
        const TRects R = RectsOf(H);
        SCOPED_TRACE(testing::Message() << C.Min << ".." << C.Max << " page " << C.Page << " at " << C.Pos);
        EXPECT_EQ(R.BM, TRect(0, 0, 17, 15));
        EXPECT_EQ(R.BP, TRect(104, 0, 121, 15));
        EXPECT_EQ(R.TC, TRect(17, 0, 104, 15));
        EXPECT_EQ(R.Th.Left, C.ThumbLeft);
        EXPECT_EQ(R.Th.Width(), C.ThumbWidth);
        EXPECT_EQ(R.TM, TRect(17, 0, R.Th.Left, 15));
        EXPECT_EQ(R.TP, TRect(R.Th.Right, 0, 104, 15));
    }
    // Max = Min: one unit over the track shortened by the enlarged thumb.
    EXPECT_DOUBLE_EQ(RectsOf(H).TPC, (0 + 87 - 17) / 1.0);
}

TEST_F(ZpScrollBar, ThumbIsAtLeastTheThicknessPlusTwoDPIPixels)
{
    auto Scaled = ShownForm(300, 200, 144);
    auto *B = Child<TTestBarH>(Scaled.get(), 0, 0, 300, 22);
    B->SetPageSize(1);
    // Two design pixels are 3 at 144 DPI, so the minimum is 25; a page of 1 in 100 on this track
    // would be far narrower.
    EXPECT_EQ(RectsOf(B).Th.Width(), 22 + 3);
    EXPECT_EQ(RectsOf(H).Th.Width(), 15 + 2);
    // 99 is the last position with a page of 1. The thumb then covers 250 to 275, where the plus
    // button begins.
    B->SetPositionAkt(99);
    // Positions are spread over the shortened track: the last one ends at the track's end.
    EXPECT_EQ(RectsOf(B).Th.Right, 300 - 25);
}

TEST_F(ZpScrollBar, KeysStepAndFireOnChange)
{
    auto *V = Child<TTestBarV>(Form.get(), 200, 10, 15, 121);
    for (TZpScrollBarBase *B : {static_cast<TZpScrollBarBase *>(H), static_cast<TZpScrollBarBase *>(V)}) {
        const bool Horz = B == H;
        // With this page VK_END stops at 90, and VK_PRIOR from 10 with a step of 20 stops at 0
        // instead of going negative.
        B->SetPageSize(10);
        B->SetSmallChange(3);
        B->SetLargeChange(20);
        int Changes = 0;
        B->OnChange = [&](TObject *) { ++Changes; };
        struct TCase
        {
            WORD Key;
            int Start, Expected;
        } Cases[] = {
            {VK_END, 0, 90},
            {VK_HOME, 50, 0},
            {VK_NEXT, 10, 30},
            {VK_PRIOR, 10, 0},
            {WORD(Horz ? VK_RIGHT : VK_DOWN), 10, 13},
            {WORD(Horz ? VK_LEFT : VK_UP), 10, 7},
        };
        for (const TCase &C : Cases) {
            B->SetPositionAkt(C.Start);
            Changes = 0;
            EXPECT_EQ(Key(B, C.Key), 0) << "handled";
            EXPECT_EQ(B->Position(), C.Expected) << C.Key;
            EXPECT_EQ(Changes, C.Start != C.Expected ? 1 : 0);
        }
        // The other orientation's arrows are not this bar's.
        B->SetPositionAkt(10);
        // The key code must come back unchanged, so that somebody else can still handle it.
        EXPECT_EQ(Key(B, Horz ? VK_DOWN : VK_RIGHT), Horz ? VK_DOWN : VK_RIGHT);
        EXPECT_EQ(B->Position(), 10);
    }
}

TEST_F(ZpScrollBar, APressStepsAtOnceThenRepeatsAfter400AndEvery100Ms)
{
    int Changes = 0;
    H->OnChange = [&](TObject *) { ++Changes; };
    H->SetLargeChange(10);
    H->MouseDown(mbLeft, {ssLeft}, 110, 7); // the plus button
    EXPECT_EQ(H->PressedPart(), sbpButtonPlus);
    // A button steps by SmallChange, still 1, and not by the LargeChange of 10.
    EXPECT_EQ(H->Position(), 1);
    ASSERT_NE(H->RepeatTimer(), nullptr);
    EXPECT_EQ(H->RepeatTimer()->Interval(), 400u);
    EXPECT_TRUE(H->RepeatTimer()->Enabled());
    // Plays the first tick by hand, which also shortens the interval from the initial delay to the
    // repeat rate.
    H->RepeatTimerTick(nullptr);
    EXPECT_EQ(H->RepeatTimer()->Interval(), 100u);
    EXPECT_EQ(H->Position(), 2);
    H->MouseUp(mbLeft, {}, 110, 7);
    EXPECT_FALSE(H->RepeatTimer()->Enabled());
    EXPECT_EQ(H->PressedPart(), sbpNothing);
    // One change for the press and one for the tick; releasing adds none.
    EXPECT_EQ(Changes, 2);

    // A press on the track repeats on past the pointer.
    H->MouseDown(mbLeft, {ssLeft}, 100, 7);
    EXPECT_EQ(H->PressedPart(), sbpTrackPlus);
    // The press and the ticks step by 10 each, more than enough to reach the end. The thumb passes
    // the pointer at x = 100 on the way and the repeat does not stop there.
    for (int i = 0; i < 20; ++i)
        H->RepeatTimerTick(nullptr);
    EXPECT_EQ(H->Position(), 100) << "Max, the page being 0";
    H->MouseUp(mbLeft, {}, 100, 7);
    // Other buttons do nothing.
    H->MouseDown(mbRight, {ssRight}, 5, 7);
    EXPECT_EQ(H->PressedPart(), sbpNothing);
}

TEST_F(ZpScrollBar, ThumbDragConvertsWholePositionUnitsOnly)
{
    H->SetPageSize(50); // 87 px for 100 units: 0.87 px a unit
    // The thumb covers 17 to 61 at position 0, so x = 30 grabs it.
    H->MouseDown(mbLeft, {ssLeft}, 30, 7);
    ASSERT_EQ(H->PressedPart(), sbpThumb);
    EXPECT_EQ(H->Position(), 0);
    // Vertical movement has no effect on a horizontal bar.
    H->MouseMove({ssLeft}, 30, 9);
    EXPECT_EQ(H->Position(), 0);
    // Less than half a unit per move moves nothing, and nothing is carried over.
    for (int i = 1; i <= 5; ++i)
        H->MouseMove({ssLeft}, 30, 7);
    H->MouseMove({ssLeft}, 31, 7);
    EXPECT_EQ(H->Position(), 1) << "1 px is round(1.15) = 1 unit";
    H->MouseMove({ssLeft}, 40, 7);
    EXPECT_EQ(H->Position(), 11) << "9 px is round(10.3) units";
    // 360 pixels would be some 414 units, but the position is clamped to 100 - 50.
    H->MouseMove({ssLeft}, 400, 7);
    EXPECT_EQ(H->Position(), 50) << "held at Max − PageSize";
    // A move is measured from the previous pointer place, which went on to 400 although the thumb
    // had stopped. One pixel back is therefore -1 unit at once.
    H->MouseMove({ssLeft}, 399, 7);
    EXPECT_EQ(H->Position(), 49) << "the swallowed movement is not carried over";
    H->MouseUp(mbLeft, {}, 399, 7);
}

TEST_F(ZpScrollBar, OnCanChangeBlocksKeysClicksAndDrags)
{
    H->SetPageSize(50);
    H->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    // A vetoed key is not consumed, so its code comes back instead of 0.
    EXPECT_EQ(Key(H, VK_END), VK_END);
    H->MouseDown(mbLeft, {ssLeft}, 110, 7);
    EXPECT_EQ(H->Position(), 0);
    // The veto comes before the repeat starts, so not even the timer has been created.
    EXPECT_EQ(H->RepeatTimer(), nullptr);
    H->MouseUp(mbLeft, {}, 110, 7);
    H->MouseDown(mbLeft, {ssLeft}, 30, 7);
    // 30 pixels would be 34 units if the drag were allowed.
    H->MouseMove({ssLeft}, 60, 7);
    EXPECT_EQ(H->Position(), 0);
    H->MouseUp(mbLeft, {}, 60, 7);
    // Hover still follows the mouse.
    H->MouseMove({}, 5, 7);
    EXPECT_EQ(H->MouseIn(), sbpButtonMinus);
    H->MouseMove({}, 80, 7);
    // The thumb ends at 61 here, so x = 80 is on the track after it.
    EXPECT_EQ(H->MouseIn(), sbpTrackPlus);
}

TEST_F(ZpScrollBar, PartsArePaintedInTheirStateColours)
{
    // A page of 30 at position 30 leaves visible track on both sides of the thumb.
    H->SetPageSize(30);
    H->SetPositionAkt(30);
    const TRects R = RectsOf(H);
    // Grabs afresh at each call, so the colour reflects the cursor, press and focus of that
    // moment.
    auto At = [&](TPoint P) { return PixelAt(Grab(H), P.X, P.Y); };
    const TPoint Track(R.TM.Left + 2, 1), Thumb(R.Th.Left + 2, 1), Minus(1, 1), Plus(R.BP.Right - 2, 1);

    EXPECT_EQ(At(Track), TColor(0xF0F0F0));
    EXPECT_EQ(At(TPoint(R.TP.Left + 2, 1)), TColor(0xF0F0F0));
    EXPECT_EQ(At(Thumb), TColor(0xCDCDCD));
    EXPECT_EQ(At(Minus), TColor(0xF0F0F0));

    auto Hover = [&](TPoint P) { QCursor::setPos(H->ClientToScreen(P).ToQPoint()); };
    Hover(Track);
    EXPECT_EQ(At(Thumb), TColor(0xA6A6A6)) << "the mouse over the track";
    Hover(Minus);
    EXPECT_EQ(At(Minus), TColor(0xDADADA));
    EXPECT_EQ(At(Thumb), TColor(0xCDCDCD));
    // The press also steps from 30 to 29, which moves the thumb by about a pixel. Thumb was taken
    // two pixels inside, so it remains a valid sample point.
    H->MouseDown(mbLeft, {ssLeft}, Minus.X, Minus.Y);
    EXPECT_EQ(At(Minus), TColor(0x606060));
    H->MouseUp(mbLeft, {}, Minus.X, Minus.Y);
    // Moves the cursor off the bar, so that a dark thumb below can come from the focus alone.
    Hover(TPoint(500, 500));
    H->SetFocus();
    EXPECT_EQ(At(Thumb), TColor(0xA6A6A6)) << "a focused bar shows its thumb dark";
    (void)Plus;
}

TEST_F(ZpScrollBar, ArrowImagesComeFromTheCoreList)
{
    TZpImageList *List = GetZpCore()->GetDPIInfoForDPI(96)->GetCoreZpImageList(ilt16, false);
    // Replaces the contents of the core's list, so the bars must be grabbed after this.
    List->LoadFromImage(MakePlaceholderStrip(16));
    auto *V = Child<TTestBarV>(Form.get(), 200, 10, 15, 121);
    struct TCase
    {
        TZpScrollBarBase *Bar;
        bool Minus;
        int Index;
    } Cases[] = {{H, true, 591}, {H, false, 592}, {V, true, 557}, {V, false, 558}};
    for (const TCase &C : Cases) {
        const TRects R = RectsOf(C.Bar);
        const TRect &B = C.Minus ? R.BM : R.BP;
        // The cell's fill, a pixel in from the image's corner (the image is centred in the button).
        const int X = B.Left + (B.Width() - 16) / 2 + 2, Y = B.Top + (B.Height() - 16) / 2 + 2;
        const QImage Img = Grab(C.Bar);
        // The clamp keeps the sample inside the image whatever the button's size.
        const QRgb Px = qUnpremultiply(Img.pixel(std::clamp(X, 0, Img.width() - 1), std::clamp(Y, 0, Img.height() - 1)));
        // The cell's red channel is expected to carry the low byte of its index, so a wrong arrow
        // is noticed: 591 gives 79 and 592 gives 80.
        EXPECT_EQ(qRed(Px), C.Index & 0xFF) << C.Index;
        EXPECT_EQ(qBlue(Px), 0xC0) << C.Index;
    }
}
