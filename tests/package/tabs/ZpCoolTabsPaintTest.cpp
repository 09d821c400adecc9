// Painting of the strip, read back from the window: the reserved end, selected tabs by
// identity, a disabled strip, captions turned with the edge, the buttons.
#include "CoolTabsTestSupport.h"

#include "package/grid/Utils.h"

#include <QPainter>

using namespace TabsTest;

namespace {

using TPainting = TStripTest;

// Both bounds are half-open, so the right column and the bottom row are not looked at. The match
// is exact: a blended edge pixel does not count, and a false result means that no pixel of the
// area has precisely this colour.
bool HasColour(const QImage &Img, const TRect &R, TColor C)
{
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            if (PixelAt(Img, X, Y) == C)
                return true;
    return false;
}

TEST_F(TPainting, TheReservedEndShowsNoTab)
{
    AddTabs({100, 100, 100, 100});
    Strip->SetRightSpace(40);
    // With 2 pixels between tabs the fourth one starts at 306, beyond the 300-pixel strip, so its
    // colour can turn up left of 260 only if selecting it has scrolled the strip.
    Strip->SetSelectedTabIndex(3);
    QImage Img = Grab(Strip);
    EXPECT_TRUE(HasColour(Img, Rect(0, 0, 260, 24), cSelectedColor));
    EXPECT_FALSE(HasColour(Img, Rect(260, 0, 300, 30), cTabColor));
    EXPECT_FALSE(HasColour(Img, Rect(260, 0, 300, 30), cSelectedColor));
    EXPECT_EQ(PixelAt(Img, 280, 10), cStripColor);
    // The buttons end just before the reserved end.
    EXPECT_EQ(Strip->BtnTabRect().Right, 260);

    // A left strip keeps its bottom 40 pixels.
    Strip->SetBounds(0, 0, 30, 300);
    Strip->SetTabPosition(ctpLeft);
    Img = Grab(Strip);
    // Either colour will do here, because the scroll offset decides which tabs are in view.
    EXPECT_TRUE(HasColour(Img, Rect(0, 0, 24, 260), cTabColor) || HasColour(Img, Rect(0, 0, 24, 260), cSelectedColor));
    EXPECT_FALSE(HasColour(Img, Rect(0, 260, 30, 300), cTabColor));
    EXPECT_FALSE(HasColour(Img, Rect(0, 260, 30, 300), cSelectedColor));
}

TEST_F(TPainting, TabsOfTheSelectedIdentityPaintSelected)
{
    AddTabs({60, 60, 60});
    // Tabs 0 and 2 now share an identity. Only index 0 gets selected below, yet both must paint
    // selected, since painting compares identities and not indexes.
    Strip->Tabs()->Items(2)->SetTabID(Strip->Tabs()->Items(0)->TabID());
    Strip->SetSelectedTabIndex(0);
    QImage Img = Grab(Strip);
    EXPECT_EQ(PixelAt(Img, 5, 5), cSelectedColor);
    EXPECT_EQ(PixelAt(Img, 62 + 5, 5), cTabColor);
    EXPECT_EQ(PixelAt(Img, 124 + 5, 5), cSelectedColor);
    // The third tab ends at 124 + 60 = 184, so 200 is bare strip.
    EXPECT_EQ(PixelAt(Img, 200, 5), cStripColor);
    // A disabled strip paints every tab disabled.
    Strip->SetEnabled(false);
    // The disabled colour also wins over the selected one, which tabs 0 and 2 had until now.
    Img = Grab(Strip);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(PixelAt(Img, I * 62 + 5, 5), cDisabledColor) << I;
}

TEST_F(TPainting, CaptionsTurnWithTheEdge)
{
    // One tab whose caption has a link: top, bottom and left strips of matching sizes.
    AddTabs({0});
    Strip->SetOptions(Strip->Options() - TCTOptions{ctoShowRightIcon});
    Strip->Tabs()->Items(0)->SetCaption(QStringLiteral("Abc"));
    // The minimum gives the tab a known length of 80 whatever the caption measures, so the images
    // from the four edges can be compared pixel by pixel.
    Strip->SetMinTabWidth(80);
    Strip->SetBounds(0, 0, 120, 24);
    // The rectangle is read anew on each call because the tab lies elsewhere on each edge.
    // Cropping to it leaves the tab's own pixels only.
    auto TabImage = [&] {
        const QImage Img = Grab(Strip);
        TRect R = Strip->Tabs()->Items(0)->TabRect();
        return Img.copy(R.Left, R.Top, R.Width(), R.Height());
    };
    const QImage Top = TabImage();
    ASSERT_EQ(Top.size(), QSize(80, 24));
    // Some text was painted.
    bool Ink = false;
    // Without this check the comparisons below would also pass on blank tabs.
    for (int X = 0; X < 80 && !Ink; ++X)
        for (int Y = 0; Y < 24 && !Ink; ++Y)
            Ink = PixelAt(Top, X, Y) != cTabColor;
    ASSERT_TRUE(Ink);

    Strip->SetTabPosition(ctpBottom);
    EXPECT_EQ(TabImage(), Top) << "a bottom tab's caption reads normally";

    // Width and height change places, so the 80-pixel tab still fits along the strip.
    Strip->SetBounds(0, 0, 24, 120);
    Strip->SetTabPosition(ctpLeft);
    EXPECT_EQ(TabImage(), Top.transformed(QTransform().rotate(-90))) << "a left tab reads from bottom to top";
    Strip->SetBounds(0, 0, 24, 120);
    Strip->SetTabPosition(ctpRight);
    EXPECT_EQ(TabImage(), Top.transformed(QTransform().rotate(90))) << "a right tab reads from top to bottom";
}

TEST_F(TPainting, ErrorIndicationMakesCaptionsBlueAndBold)
{
    AddTabs({0});
    Strip->SetOptions(Strip->Options() - TCTOptions{ctoShowRightIcon});
    TZpCTab *Tab = Strip->Tabs()->Items(0);
    Tab->SetCaption(QStringLiteral("Hodnota"));
    Strip->SetMinTabWidth(100);
    // Counts clearly blue pixels in the 100 × 24 area of the tab. The limits on red and green keep
    // white and grey pixels out.
    auto Blue = [&] {
        const QImage Img = Grab(Strip);
        int N = 0;
        for (int X = 0; X < 100; ++X)
            for (int Y = 0; Y < 24; ++Y) {
                const QRgb C = Img.pixel(X, Y);
                N += qBlue(C) > 150 && qRed(C) < 80 && qGreen(C) < 80;
            }
        return N;
    };
    Tab->SetIndicatorCheckingValue(true);
    // The checking flag of a tab has no visible effect while the strip's own switch is off. The
    // zero also shows that an ordinary tab has no pixel that this count takes for blue.
    EXPECT_EQ(Blue(), 0) << "the indication is off";
    Strip->SetErrorIndicationEnabled(true);
    Tab->CaptionInfo()->DoUpdateFont(true);
    EXPECT_GT(Blue(), 10);
    Tab->SetIndicatorIsValid(false);
    // The image is not used; the grab makes the tab paint once with the invalid value before the
    // ripple is read.
    Grab(Strip);
    EXPECT_TRUE(Tab->CaptionInfo()->Ripple());
}

TEST_F(TPainting, ButtonsAndTheirFrame)
{
    AddTabs({100, 100, 100, 100});
    ASSERT_TRUE(Strip->BtnNextVisible());
    const TRect N = Strip->BtnNextRect();
    QImage Img = Grab(Strip);
    // Raised: white top-left, black bottom-right, the face F0F0F0.
    EXPECT_EQ(PixelAt(Img, N.Left, N.Top + 5), TColor(0xFFFFFF));
    EXPECT_EQ(PixelAt(Img, N.Right - 1, N.Top + 5), TColor(0x000000));
    EXPECT_EQ(PixelAt(Img, N.Left + 3, N.Top + 3), TColor(0xF0F0F0));
    // The second flag presses the next button, which turns its left edge from white to black.
    Strip->SetButtonsDown(false, true, false);
    Img = Grab(Strip);
    EXPECT_EQ(PixelAt(Img, N.Left, N.Top + 5), TColor(0x000000));

    // The frame routine on its own: flat is grey all round and fills nothing.
    QImage Plain(10, 10, QImage::Format_ARGB32_Premultiplied);
    Plain.fill(Qt::red);
    TCanvas C;
    C.BindDevice(&Plain);
    DrawWinButton(&C, Rect(0, 0, 10, 10), false, true);
    C.Unbind();
    EXPECT_EQ(PixelAt(Plain, 0, 4), TColor(0xA0A0A0));
    EXPECT_EQ(PixelAt(Plain, 9, 4), TColor(0xA0A0A0));
    EXPECT_EQ(PixelAt(Plain, 4, 9), TColor(0xA0A0A0));
    // Qt::red reads back as 0x0000FF because TColor keeps red in the low byte. The centre still
    // has the fill from before, so the flat frame painted only the border.
    EXPECT_EQ(PixelAt(Plain, 4, 4), TColor(0x0000FF));
}

} // namespace
