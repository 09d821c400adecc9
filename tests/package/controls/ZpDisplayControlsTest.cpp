/*
 * Sets properties on small display controls and compares the result with the geometry, numbers and
 * captions they report, or with pixels of a grabbed form. Controls are placed through the
 * fixture's helper, so a pixel is addressed as the control's offset on the form plus a point
 * inside it. A grab is a snapshot: after a property changes, the form has to be grabbed again
 * before its pixels mean anything.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpProgressBar.h"
#include "package/controls/ZpShape.h"
#include "platform/Picture.h"

#include <gtest/gtest.h>

using namespace ControlsTest;

namespace {

class DisplayTest : public BaseTest::TFormTest
{
protected:
    // The form is both owner and parent, so a test may leave the control to it or delete it
    // earlier. Bounds are set last and are in form coordinates.
    template <class T>
    T *New(int X, int Y, int W, int H)
    {
        auto *C = new T(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(X, Y, W, H);
        return C;
    }
    // Grey runs from 0 to 255; the limit of 100 lets softened edge pixels count as dark.
    bool Dark(const QImage &Img, int X, int Y) { return qGray(Img.pixel(X, Y)) < 100; }
};

TEST_F(DisplayTest, SpacerKeepsFourScaledPixelsWhenAligned)
{
    TZpSpacer *S = New<TZpSpacer>(0, 0, 30, 30);
    S->SetAlign(alTop);
    // The height of 30 is asked for again once the alignment is set, and the spacer must override
    // it.
    S->SetBounds(0, 0, 30, 30);
    EXPECT_EQ(S->Height(), 4);
    S->SetAlign(alNone);
    S->SetBounds(0, 0, 30, 30);
    EXPECT_EQ(S->Height(), 30);
    // The fixed height follows the form's resolution: at 192 dots it is 4 * 192 / 96 = 8.
    auto Form192 = BaseTest::ShownForm(300, 200, 192);
    auto *S2 = new TZpSpacer(Form192.get());
    S2->SetParent(Form192.get());
    S2->SetAlign(alTop);
    S2->SetBounds(0, 0, 30, 30);
    EXPECT_EQ(S2->Height(), 8);
}

TEST_F(DisplayTest, FlatBevelsDrawOneEdgePair)
{
    TZpBevel *B = New<TZpBevel>(20, 20, 20, 20);
    B->SetStyle(bsFlatLight);
    const TColor Face = Form->Color();
    QImage Img = Grab(Form.get());
    // The bevel covers 20 to 39 both ways, so 20 + 19 is its last column or row. The light style
    // draws right and bottom and leaves left and top in the form's colour; the dark style swaps
    // the sides.
    EXPECT_NE(PixelAt(Img, 20 + 19, 20 + 10), Face);
    EXPECT_NE(PixelAt(Img, 20 + 10, 20 + 19), Face);
    EXPECT_EQ(PixelAt(Img, 20, 20 + 10), Face);
    EXPECT_EQ(PixelAt(Img, 20 + 10, 20), Face);
    B->SetStyle(bsFlatDark);
    Img = Grab(Form.get());
    EXPECT_EQ(PixelAt(Img, 20 + 19, 20 + 10), Face);
    EXPECT_NE(PixelAt(Img, 20, 20 + 10), Face);
}

TEST_F(DisplayTest, CircleIsCentredInItsBox)
{
    TZpShape *S = New<TZpShape>(0, 0, 100, 50);
    EXPECT_EQ(S->Shape(), stRectangle);
    S->SetShape(stCircle);
    const QImage Img = Grab(Form.get());
    // The diameter is the shorter side, 50, so the circle starts at (100 - 50) / 2 = 25 and ends
    // near 74. Accepting either of two neighbouring pixels leaves room for rounding at the edge.
    EXPECT_TRUE(Dark(Img, 25, 24) || Dark(Img, 25, 25));
    EXPECT_FALSE(Dark(Img, 23, 25));
    EXPECT_TRUE(Dark(Img, 49, 0) || Dark(Img, 50, 0));
    EXPECT_TRUE(Dark(Img, 74, 25) || Dark(Img, 73, 25));
    EXPECT_FALSE(Dark(Img, 77, 25));
}

TEST_F(DisplayTest, ArrowAtAngleZeroRunsAcrossWithAHeadAtTheEnd)
{
    TZpShape *S = New<TZpShape>(0, 0, 100, 20);
    S->SetShape(stArrow);
    S->SetAngle(0);
    S->Brush()->SetColor(clBlack);
    const QImage Img = Grab(Form.get());
    // The shaft runs along the middle row, 10. Four pixels above and below it only the head near
    // the right end is dark, not the tail or the middle.
    EXPECT_TRUE(Dark(Img, 0, 10));
    EXPECT_TRUE(Dark(Img, 50, 10));
    EXPECT_TRUE(Dark(Img, 98, 10));
    EXPECT_TRUE(Dark(Img, 93, 6));
    EXPECT_TRUE(Dark(Img, 93, 14));
    EXPECT_FALSE(Dark(Img, 4, 6));
    EXPECT_FALSE(Dark(Img, 4, 14));
    EXPECT_FALSE(Dark(Img, 50, 6));
}

TEST_F(DisplayTest, ArrowWithoutDirectionDrawsItsLineOnly)
{
    // A box of one pixel gives the arrow no length to take a direction from; painting must still
    // get through without an exception.
    TZpShape *S = New<TZpShape>(0, 0, 1, 1);
    S->SetShape(stArrow);
    S->SetArrowPointBegin(apCircle);
    EXPECT_NO_THROW(Grab(Form.get()));
}

TEST_F(DisplayTest, RescaleScalesTheArrowHeadOnly)
{
    TZpShape *S = New<TZpShape>(0, 0, 65, 65);
    S->Pen()->SetWidth(2);
    S->SetBorderSize(3);
    // The factor is 144 / 96 = 1.5, so an arrow head of 9 was 6 before. Border size 3 and pen
    // width 2 must not follow.
    S->ScaleBy(144, 96);
    EXPECT_EQ(S->ArrowPointSize(), 9);
    EXPECT_EQ(S->BorderSize(), 3);
    EXPECT_EQ(S->Pen()->Width(), 2);
}

TEST_F(DisplayTest, ImageFitsProportionallyAndClampsTheIndex)
{
    TZpImage *I = New<TZpImage>(0, 0, 100, 100);
    TBitmap B(400, 200);
    I->Picture()->SetGraphic(&B);
    EXPECT_EQ(I->PictureRect(), TRect(0, 0, 400, 200));
    I->SetProportional(true);
    // The width decides the scale: 100 / 400 makes 400 x 200 into 100 x 50. Centring then moves it
    // down by (100 - 50) / 2 = 25.
    EXPECT_EQ(I->PictureRect(), TRect(0, 0, 100, 50));
    I->SetCenter(true);
    EXPECT_EQ(I->PictureRect(), TRect(0, 25, 100, 75));
    I->SetImageIndex(-7);
    EXPECT_EQ(I->ImageIndex(), -1);
    auto *New105 = new TZpImage(Form.get());
    EXPECT_EQ(New105->Width(), 105);
    EXPECT_EQ(New105->Height(), 105);
}

TEST_F(DisplayTest, AutoSizedImageAlignedToTheTopTakesOnlyTheHeight)
{
    TZpImage *I = New<TZpImage>(0, 0, 100, 100);
    I->SetAlign(alTop);
    I->SetAutoSize(true);
    TBitmap B(32, 16);
    I->Picture()->SetGraphic(&B);
    EXPECT_EQ(I->Height(), 16);
    // The alignment owns the width, so the bitmap's 32 must not reach it.
    EXPECT_NE(I->Width(), 32);
}

// ---- progress bar

TEST_F(DisplayTest, ProgressCaptionInEachForm)
{
    struct TCase {
        TCaptionStyleFormat Format;
        int Min, Max, Position;
        const char *Caption;
    };
    // Percentages are not capped at 100, and an empty range gives 0% instead of a division by
    // zero. The reversed number is Min + Max - Position: 10 + 20 - 12 = 18. Times count seconds
    // and ignore the maximum: 90061 is 86400 + 3661, one day and 01:01:01. A negative time carries
    // its sign in each nonzero part.
    const TCase Cases[] = {
        {csfPercents, 0, 100, 0, "0%"},
        {csfPercents, 0, 100, 50, "50%"},
        {csfPercents, 0, 100, 150, "150%"},
        {csfPercents, 0, 0, 0, "0%"},
        {csfPercents, 20, 20, 35, "0%"},
        {csfPercents, 0, 8, 1, "12%"},                // 12.5 rounds to even
        {csfNormal, 0, 100, 42, "42"},
        {csfTextReverse, 0, 100, 30, "70"},
        {csfTextReverse, 10, 20, 12, "18"},
        {csfPercentsReverse, 0, 100, 30, "70%"},
        {csfPercentsReverse, 5, 5, 30, "0%"},
        {csfTime, 0, 100, 3725, "01:02:05"},
        {csfTime, 0, 100, 90061, "1 D, 01:01:01"},
        {csfTime, 0, 100, 0, "00:00:00"},
        {csfTime, 0, 100, -61, "00:-01:-01"},
        {csfTimeReverse, 0, 3600, 1, "00:59:59"},
        {csfTimeReverse, 0, 2 * 86400, 0, "2 D, 00:00:00"},
    };
    for (const TCase &C : Cases) {
        auto *P = New<TZpProgressBar>(0, 0, 200, 20);
        P->SetCaptionStyleFormat(C.Format);
        P->SetMinValue(C.Min);
        P->SetMaxValue(C.Max);
        P->SetPosition(C.Position);
        EXPECT_EQ(P->Caption(), QString::fromUtf8(C.Caption)) << C.Format << " " << C.Position;
        delete P;
    }
    TZpProgressBar Fresh(nullptr);
    EXPECT_EQ(Fresh.Caption(), QStringLiteral("0%"));
    EXPECT_EQ(Fresh.Width(), 200);
    EXPECT_EQ(Fresh.Height(), 20);
}

TEST_F(DisplayTest, ProgressCaptionFormatIsTakenSafely)
{
    auto *P = New<TZpProgressBar>(0, 0, 200, 20);
    P->SetCaptionStyleFormat(csfNormal);
    P->SetPosition(30);
    // Only the first %s takes the value and %% becomes one percent sign; unknown codes and a
    // second %s stay as written.
    P->SetCaptionAutoFormat(QStringLiteral("Hotovo %s z 100 %% %n %x %s"));
    EXPECT_EQ(P->Caption(), QStringLiteral("Hotovo 30 z 100 % %n %x %s"));
    // An empty format leaves the caption as it is, whatever the position.
    P->SetCaptionAutoFormat(QString());
    P->SetCaption(QStringLiteral("Čekejte"));
    P->SetPosition(60);
    P->SetCaptionStyleFormat(csfTime);
    EXPECT_EQ(P->Caption(), QStringLiteral("Čekejte"));
}

TEST_F(DisplayTest, ProgressPartStaysInsideTheBar)
{
    auto Green = [](const QImage &Img, int X, int Y) {
        const QRgb C = Img.pixel(X, Y);
        return qGreen(C) > qRed(C) + 60 && qGreen(C) > qBlue(C) + 60;
    };
    auto *P = New<TZpProgressBar>(20, 20, 200, 20);
    // A space keeps caption text off the sampled pixels. An empty format would not do, as it
    // leaves the old caption standing.
    P->SetCaptionAutoFormat(QStringLiteral(" "));
    P->SetPosition(50);
    QImage Img = Grab(Form.get());
    EXPECT_TRUE(Green(Img, 20 + 10, 20 + 10));
    // Half of 200 pixels ends near 100, so the samples at 90 and 110 lie on either side of the
    // split.
    EXPECT_TRUE(Green(Img, 20 + 90, 20 + 10));
    EXPECT_FALSE(Green(Img, 20 + 110, 20 + 10));
    EXPECT_FALSE(Green(Img, 20 + 190, 20 + 10));

    // Beyond the maximum the part fills the bar and stops at its client rectangle.
    P->SetPosition(150);
    const TRect C = P->ClientRect();
    EXPECT_EQ(P->ProgressSplit(C.Left, C.Right), C.Right);
    Img = Grab(Form.get());
    EXPECT_TRUE(Green(Img, 20 + 190, 20 + 10));
    EXPECT_FALSE(Green(Img, 20 + 200 + 2, 20 + 10));
    EXPECT_FALSE(Green(Img, 20 + 100, 20 + 20 + 2));

    // Min = Max: no coloured part at all.
    P->SetMinValue(40);
    P->SetMaxValue(40);
    // The position is still 150, above both limits, yet the empty range wins and the split stays
    // at the left edge.
    EXPECT_EQ(P->ProgressSplit(C.Left, C.Right), C.Left);
    Img = Grab(Form.get());
    for (int X = 0; X < 200; X += 5)
        EXPECT_FALSE(Green(Img, 20 + X, 20 + 10)) << X;
}

TEST_F(DisplayTest, ProgressSplitRoundsHalfToEven)
{
    auto *P = New<TZpProgressBar>(0, 0, 200, 20);
    // With a range of 4 over 10 pixels, positions 1 and 3 fall exactly on halves, which go to the
    // even neighbours 2 and 8.
    P->SetMaxValue(4);
    P->SetPosition(1);
    EXPECT_EQ(P->ProgressSplit(0, 10), 2);   // 2.5
    P->SetPosition(3);
    EXPECT_EQ(P->ProgressSplit(0, 10), 8);   // 7.5
    P->SetPosition(-5);
    EXPECT_EQ(P->ProgressSplit(3, 13), 3);   // below the minimum counts as the minimum
}

} // namespace
