// Balloons: the window's place and shape by side, the point of a control, scaling, the exit
// timer, one balloon per control, the markup of plain texts, colour and icons.
#include "BalloonTestSupport.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "platform/Application.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>

using namespace BalloonTest;

namespace {

// Runs each balloon test on a core built anew at 96 DPI, where a design length equals the same
// number of pixels. Balloons are released through Qt's deferred delete, so a closed one stays in
// memory until Drain delivers those events. Tests that count or fetch balloons after a second show
// therefore drain first.
class BalloonTest : public ::testing::Test
{
protected:
    void SetUp() override { FreshCoreAt(96); }
    // The order matters: pending balloons are destroyed while the core still exists, and only then
    // is the core ended.
    void TearDown() override
    {
        Drain();
        EndCore();
    }
    // Frees the balloons that were released.
    static void Drain() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Walks the Screen's forms instead of asking a TZpBalloonControl, so it also finds a balloon
    // that its control has let go of. Hidden balloons still waiting for deletion are not counted.
    static int ShownBalloons()
    {
        int N = 0;
        for (int I = 0; I < Screen->FormCount(); ++I)
            if (auto *B = dynamic_cast<TZpBalloon *>(Screen->Forms(I)); B && B->Visible())
                ++N;
        return N;
    }
};

// The tip of the pointer: the shape reaches the point from its side and no further.
void ExpectTipOn(const TZpBalloon *B, TPoint P)
{
    const QRegion S = ScreenShape(B);
    // The blnArrowBottom values mean that the body hangs below the point, so the tip is the top of
    // the shape.
    const bool Below = B->Position() == blnArrowBottomLeft || B->Position() == blnArrowBottomRight;
    const QRect Box = S.boundingRect();
    // The row of the tip: the point's own row below it, the row above the point above it.
    const int Row = Below ? P.Y : P.Y - 1;
    // QRect::bottom() is the last row inside the box. For a point at Y = 400 a balloon above ends
    // in row 399, and one below starts in row 400.
    EXPECT_EQ(Below ? Box.top() : Box.bottom(), Row);
    const QRegion TipRow = S.intersected(QRect(Box.left(), Row, Box.width(), 1));
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(TipRow.isEmpty());
    // The tip may be one or two pixels wide and start one pixel beside the point, which leaves
    // room for rounding in the polygon.
    EXPECT_LE(TipRow.boundingRect().width(), 2);
    EXPECT_LE(std::abs(TipRow.boundingRect().left() - P.X), 1);
}

TEST_F(BalloonTest, EachSidePlacesTheWindowByThePointsTable)
{
    struct Case
    {
        TZpBalloonPosition Position;
        bool RightOfPoint; // the balloon's body lies right of the point
        bool Below;
    };
    const Case Cases[] = {
        {blnArrowTopLeft, false, false},
        {blnArrowTopRight, true, false},
        {blnArrowBottomLeft, false, true},
        {blnArrowBottomRight, true, true},
    };
    const TPoint P{600, 400};
    for (const Case &C : Cases) {
        SCOPED_TRACE(int(C.Position));
        auto *B = NewForm<TZpBalloon>(nullptr);
        B->ShowBalloon(P.X, P.Y, "Titulek", "Text balónku", blnInfo, 0, C.Position, false);
        const int W = B->Width(), H = B->Height();
        // The pointer sits 20 pixels in from the window's near edge. With P.X = 600 a body to the
        // right starts at 580, and one to the left has its right edge at 620.
        EXPECT_EQ(B->Left(), C.RightOfPoint ? P.X - 20 : P.X + 20 - W);
        // Above the point the window ends exactly at P.Y. Below it the window starts at 398 for
        // P.Y = 400, yet ExpectTipOn wants the shape to begin at 400, so the first two rows stay
        // outside the region.
        EXPECT_EQ(B->Top(), C.Below ? P.Y - 2 : P.Y - H);
        ExpectTipOn(B, P);
        // The body: a rounded rectangle beside the pointer.
        const QRegion S = B->Region();
        // These are window coordinates. With the pointer on top the body begins at row 22;
        // otherwise it begins at row 0 and the pointer takes the rows at the bottom.
        EXPECT_FALSE(S.contains(QPoint(0, C.Below ? 22 : 0)));                // a rounded corner
        EXPECT_TRUE(S.contains(QPoint(W / 2, C.Below ? 22 + 5 : 5)));
        EXPECT_TRUE(S.contains(QPoint(W / 2, C.Below ? H - 2 : H - 22)));
        // The middle column lies away from the pointer, which is near a side, so in the pointer's
        // rows it must be outside the shape.
        EXPECT_FALSE(S.contains(QPoint(W / 2, C.Below ? 10 : H - 10)));       // beside the pointer
        delete B;
    }
}

TEST_F(BalloonTest, TheBottomRightCornerOfAControlGetsABalloonBelowAndRight)
{
    std::unique_ptr<TForm> Form(new TForm(nullptr));
    Form->SetBounds(100, 80, 400, 300);
    Form->Show();
    auto *Edit = new TZpLabel(Form.get());
    Edit->SetParent(Form.get());
    // Automatic sizing is off so that the label keeps the odd size 121 by 21, which the rounding
    // case further down needs.
    Edit->SetAutoSize(false);
    Edit->SetBounds(30, 40, 121, 21);
    TZpBalloonControl Ctl(nullptr);
    Ctl.SetControl(Edit);
    Ctl.SetHorizontal(blnRight);
    Ctl.SetVertical(blnBottom);
    Ctl.Text()->SetText("Nová verze");
    Ctl.ShowControlBalloon();
    TZpBalloon *B = Ctl.Balloon();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Position(), blnArrowBottomRight);
    // The corner is the exclusive one: the label's last pixel is (120, 20), and the tip points
    // just past it.
    const TPoint Corner = Edit->ClientToScreen(TPoint{121, 21});
    ExpectTipOn(B, Corner);
    EXPECT_EQ(B->TextLabel()->Caption(), QStringLiteral("<b>Nová verze</b>"));

    // The middle of odd sides rounds half to even: 121 / 2 = 60.5 gives 60, 21 / 2 gives 10.
    Ctl.SetHorizontal(blnMiddle);
    Ctl.SetVertical(blnCenter);
    Ctl.ShowControlBalloon();
    // The balloon is fetched from Ctl again, because the second show may have replaced the one
    // held in B.
    EXPECT_EQ(Ctl.Balloon()->Position(), blnArrowBottomRight);
    ExpectTipOn(Ctl.Balloon(), Edit->ClientToScreen(TPoint{60, 10}));
    Ctl.HideControlBalloon();
}

TEST_F(BalloonTest, TheSideFollowsThePointOfTheControl)
{
    // Rows are the vertical choice and columns the horizontal one. The loops cast their counters
    // to the enums, so the table depends on the order of the enum values.
    const TZpBalloonPosition Expected[3][3] = {
        {blnArrowTopLeft, blnArrowTopLeft, blnArrowTopRight},
        {blnArrowBottomLeft, blnArrowBottomRight, blnArrowTopRight},
        {blnArrowBottomLeft, blnArrowBottomRight, blnArrowBottomRight},
    };
    for (int V = 0; V < 3; ++V)
        for (int H = 0; H < 3; ++H)
            EXPECT_EQ(ZpBalloonPositionFor(TZpBalloonHoriz(H), TZpBalloonVert(V)), Expected[V][H]) << V << H;
}

TEST_F(BalloonTest, LengthsScaleWithTheDPI)
{
    // Replaces the core from SetUp before the form is made, so the balloon is built at 144 DPI
    // from the start.
    FreshCoreAt(144);
    auto *B = NewForm<TZpBalloon>(nullptr);
    B->ShowBalloon(600, 400, "T", "Text", blnWarning, 0, blnArrowBottomRight, false);
    // D(20) = 30 and D(2) = 3 at 144 DPI.
    EXPECT_EQ(B->Left(), 600 - 30);
    EXPECT_EQ(B->Top(), 400 - 3);
    ExpectTipOn(B, {600, 400});
    // The factor is 144 / 96 = 1.5, so 15 comes from 10 design pixels. The extra 30 in the tops
    // below is the scaled 20 by which a pointer on top pushes the contents down.
    EXPECT_EQ(B->Image()->Left(), 15);
    EXPECT_EQ(B->Image()->Top(), 15 + 30);
    EXPECT_EQ(B->TitleLabel()->Left(), 57);
    EXPECT_EQ(B->TextLabel()->Top(), 15 + 42 + 30);
    delete B;
}

TEST_F(BalloonTest, TheExitTimerClosesTheBalloonAndEmptiesTheText)
{
    TZpBalloonControl Ctl(nullptr);
    Ctl.SetPixelCoordinateX(300);
    Ctl.SetPixelCoordinateY(300);
    Ctl.Text()->SetText("  Hotovo \n");
    Ctl.SetDuration(0);
    Ctl.ShowPixelBalloon();
    TZpBalloon *B = Ctl.Balloon();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->TextLabel()->Caption(), QStringLiteral("<b>Hotovo</b>"));
    // Duration 0: the timer never fires.
    EXPECT_EQ(B->ExitTimer()->Interval(), 0u);
    EXPECT_TRUE(B->Visible());

    Ctl.SetDuration(3);
    Ctl.ShowPixelBalloon();
    // Frees whatever the second show released, so that the count below sees only the current
    // balloon.
    Drain();
    B = Ctl.Balloon();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(ShownBalloons(), 1);
    ASSERT_TRUE(B->ExitTimer()->Enabled());
    // The duration is in seconds and the interval in milliseconds: 3 gives 3000.
    EXPECT_EQ(B->ExitTimer()->Interval(), 3000u);
    // Calls the timer's handler directly, so the test need not wait three seconds.
    B->ExitTimer()->OnTimer()(B->ExitTimer());
    // B can still be read although Ctl drops it, since the form is destroyed only by the Drain
    // below.
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(Ctl.Text()->Count(), 0);
    EXPECT_EQ(Ctl.Balloon(), nullptr);
    Drain();
    EXPECT_EQ(ShownBalloons(), 0);
    // Nothing left to hide.
    Ctl.HideControlBalloon();
}

TEST_F(BalloonTest, HidingKeepsTheTextAndAClickClosesLikeTheTimer)
{
    TZpBalloonControl Ctl(nullptr);
    Ctl.Text()->SetText("Pozor");
    Ctl.ShowPixelBalloon();
    Ctl.HideControlBalloon();
    // Unlike the timer, hiding keeps the line of text, so the next show needs no new SetText.
    EXPECT_EQ(Ctl.Text()->Count(), 1);
    EXPECT_EQ(Ctl.Balloon(), nullptr);
    Drain();
    EXPECT_EQ(ShownBalloons(), 0);

    Ctl.ShowPixelBalloon();
    TZpBalloon *B = Ctl.Balloon();
    // Perform delivers the click synchronously, so its effects can be checked at once.
    B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(Ctl.Text()->Count(), 0);
}

TEST_F(BalloonTest, OneBalloonPerControlAndNoneWithoutAControl)
{
    TZpBalloonControl Ctl(nullptr);
    Ctl.Text()->SetText("x");
    Ctl.ShowControlBalloon();
    EXPECT_EQ(Ctl.Balloon(), nullptr);
    EXPECT_EQ(ShownBalloons(), 0);

    std::unique_ptr<TForm> Form(new TForm(nullptr));
    auto *Target = new TZpLabel(Form.get());
    Target->SetParent(Form.get());
    Ctl.SetControl(Target);
    Ctl.ShowControlBalloon();
    Ctl.ShowControlBalloon();
    Drain();
    EXPECT_EQ(ShownBalloons(), 1);
    // The control goes: it is not pointed at again, and the balloon shown stays hideable.
    delete Target;
    EXPECT_EQ(Ctl.Control(), nullptr);
    Ctl.ShowControlBalloon();
    // Without a control the show does nothing at all: it opens no balloon and does not close the
    // one already there.
    EXPECT_EQ(ShownBalloons(), 1);
    Ctl.HideControlBalloon();
    Drain();
    EXPECT_EQ(ShownBalloons(), 0);
}

TEST_F(BalloonTest, PlainTextsAreShownInBoldAsWritten)
{
    auto *B = NewForm<TZpBalloon>(nullptr);
    // The last argument tells whether the texts are markup already. With false they are escaped
    // and wrapped in bold tags; with true, as further down, they go to the label unchanged.
    B->ShowBalloon(300, 300, "a<b", "x & y", blnInfo, 0, blnArrowTopLeft, false);
    EXPECT_EQ(B->TitleLabel()->Caption(), QStringLiteral("<b>a&lt;b</b>"));
    EXPECT_EQ(B->TextLabel()->Caption(), QStringLiteral("<b>x &amp; y</b>"));
    EXPECT_EQ(ZpLabel::HTML2Text(B->TitleLabel()->Caption()), QStringLiteral("a<b"));
    B->ShowBalloon(300, 300, "<i>a</i>", "b", blnInfo, 0, blnArrowTopLeft, true);
    EXPECT_EQ(B->TitleLabel()->Caption(), QStringLiteral("<i>a</i>"));
    delete B;
}

TEST_F(BalloonTest, ColourWindowAndIcons)
{
    auto *B = NewForm<TZpBalloon>(nullptr);
    // TColor keeps blue in the high byte, so 0xE1FFFF is the same colour as the RGB value 0xFFFFE1
    // checked in the painted image below.
    EXPECT_EQ(B->Color(), TColor(0xE1FFFF));
    EXPECT_EQ(B->Image()->ImageListForControlType(), ilt24);
    const Qt::WindowFlags F = B->windowFlags();
    EXPECT_TRUE(F.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(F.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(F.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(B->testAttribute(Qt::WA_ShowWithoutActivating));
    const std::pair<TZpBalloonType, int> Icons[] = {{blnInfo, 129}, {blnError, 3}, {blnWarning, 60}};
    for (const auto &[Type, Index] : Icons) {
        B->ShowBalloon(300, 300, "t", "x", Type, 0, blnArrowBottomLeft, false);
        EXPECT_EQ(B->Image()->ImageIndex(), Index);
        // The placeholder icon of that index is painted.
        const QImage Shot = B->grab().toImage();
        EXPECT_EQ(Shot.pixel(B->Image()->Left() + 12, B->Image()->Top() + 6), PlaceholderColor(Index)) << Index;
    }
    // The frame: black on the shape's edge, the colour inside (left of the pointer).
    const QImage Shot = B->grab().toImage();
    // The last balloon of the loop hangs below its point with the pointer near the right edge.
    // Column 8 is thus clear of both pointer and rounded corner, and row 22 is the body's top
    // line. The mask drops the alpha byte.
    EXPECT_EQ(Shot.pixelColor(8, 20 + 2).rgb() & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(Shot.pixelColor(8, 20 + 8).rgb() & 0xFFFFFF, 0xFFFFE1u);
    EXPECT_EQ(Shot.pixelColor(0, 40).rgb() & 0xFFFFFF, 0x000000u);
    delete B;
}

} // namespace
