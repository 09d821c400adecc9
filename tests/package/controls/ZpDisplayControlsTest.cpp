#include "ControlsTestSupport.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpShape.h"
#include "platform/Picture.h"

#include <gtest/gtest.h>

using namespace ControlsTest;

namespace {

class DisplayTest : public BaseTest::TFormTest
{
protected:
    template <class T>
    T *New(int X, int Y, int W, int H)
    {
        auto *C = new T(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(X, Y, W, H);
        return C;
    }
    bool Dark(const QImage &Img, int X, int Y) { return qGray(Img.pixel(X, Y)) < 100; }
};

TEST_F(DisplayTest, SpacerKeepsFourScaledPixelsWhenAligned)
{
    TZpSpacer *S = New<TZpSpacer>(0, 0, 30, 30);
    S->SetAlign(alTop);
    S->SetBounds(0, 0, 30, 30);
    EXPECT_EQ(S->Height(), 4);
    S->SetAlign(alNone);
    S->SetBounds(0, 0, 30, 30);
    EXPECT_EQ(S->Height(), 30);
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
    EXPECT_NE(I->Width(), 32);
}

} // namespace
