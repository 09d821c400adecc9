// The navigator: entries that fit, dragging a long list, the scroll zones and their clicks, the
// glide, what counts as a click, hidden entries, line entries, hover and the width options.
#include "ScrollPagesTestSupport.h"

namespace {

using namespace ScrollPagesTest;

// Fills a stack with pages and works its navigator with simulated mouse messages, then compares
// the list offset, the scroll targets and single painted pixels. Two animations are kept apart:
// the navigator's own animator glides the list of entries, while the stack's animator scrolls the
// pages after an entry was clicked. A click sets only the target, NewOffsetY or NewScrollPos, so a
// test runs the glide or the scroll before it expects the position itself to have changed. At rest
// the list stands at offset 5, and it goes below 0 as the list moves up.
class ZpScrollNavigator : public TScrollPagesTest
{
protected:
    // Captions count from 1 while page indexes count from 0, so page 2 reads "Oddíl 3". The
    // description gives the entries a second rectangle under the caption.
    void AddPages(int Count)
    {
        for (int I = 0; I < Count; ++I) {
            TZpScrollPage *P = AddPage(200, QStringLiteral("Oddíl %1").arg(I + 1));
            P->SetDescription(QStringLiteral("Krátký popis oddílu"));
        }
    }
    TZpScrollNavigator *Nav() { return Stack->Navigator(); }
    // The middle of page I's caption entry.
    TPoint EntryOf(int I)
    {
        const TRect R = Nav()->GetNaviCaptionRect(I);
        return TPoint(R.Left + 30, (R.Top + R.Bottom) / 2);
    }
    // Press, one move with the button held, and release. The list shifts by ToY - FromY, so 300 to
    // 200 moves it up by 100.
    void Drag(int FromY, int ToY)
    {
        TPointer M(Nav());
        M.Down(50, FromY);
        M.Move(50, ToY, MK_LBUTTON);
        M.Up(50, ToY);
    }
};

// Fill colour of the scroll zones. Its three channels are equal, so the byte order of a TColor
// does not matter here.
constexpr TColor cSilver = TColor(0xC0C0C0);

TEST_F(ZpScrollNavigator, EntriesThatFitNeverScrollAndShowNoZones)
{
    AddPages(3);
    ASSERT_LT(Nav()->MenuLength(), Nav()->ClientHeight());
    Drag(200, 50);
    // 5 is the resting offset: the drag of 150 pixels upwards had no effect.
    EXPECT_EQ(Nav()->OffsetY(), 5);
    const QImage Img = BaseTest::Grab(Nav());
    EXPECT_EQ(BaseTest::PixelAt(Img, Nav()->ClientWidth() / 2, 2), clWhite);
    EXPECT_EQ(BaseTest::PixelAt(Img, Nav()->ClientWidth() / 2, Nav()->ClientHeight() - 3), clWhite);
    // Entries follow each other: caption, grey description, then the next caption.
    for (int I = 1; I < 3; ++I)
        EXPECT_EQ(Nav()->GetNaviCaptionRect(I).Top, Nav()->GetNaviItemRect(I - 1).Bottom);
    EXPECT_EQ(Nav()->GetNaviDescriptionRect(0).Top, Nav()->GetNaviCaptionRect(0).Bottom);
}

TEST_F(ZpScrollNavigator, LongListDragsAndShowsItsZones)
{
    AddPages(30);
    const int H = Nav()->ClientHeight();
    ASSERT_GT(Nav()->MenuLength(), H);
    QImage Img = BaseTest::Grab(Nav());
    EXPECT_EQ(BaseTest::PixelAt(Img, 2, 2), clWhite) << "no top zone at rest";
    EXPECT_EQ(BaseTest::PixelAt(Img, 2, H - 3), cSilver) << "the bottom zone: more below";

    Drag(300, 200);
    // The resting offset 5 less the 100 pixels dragged.
    EXPECT_EQ(Nav()->OffsetY(), -95);
    Img = BaseTest::Grab(Nav());
    EXPECT_EQ(BaseTest::PixelAt(Img, 2, 2), cSilver) << "\"Předchozí\" once the offset is below 0";

    // Dragging far down stops at the top; far up at the end of the list.
    Drag(100, 900);
    // Unbounded, 800 pixels down from -95 would give 705, so the offset is held at its upper limit
    // of 5.
    EXPECT_EQ(Nav()->OffsetY(), 5);
    Drag(390, -5000);
    // The lower limit puts the end of the last entry on the bottom edge of the navigator.
    EXPECT_EQ(Nav()->OffsetY(), H - Nav()->MenuLength());
}

TEST_F(ZpScrollNavigator, ZoneClicksGlideHalfAHeightWithinTheList)
{
    AddPages(30);
    const int H = Nav()->ClientHeight();
    Drag(300, 200);
    ASSERT_EQ(Nav()->OffsetY(), -95);
    TPointer(Nav()).Click(50, 10);
    // From -95 only 100 pixels remain up to the limit of 5, so the target is cut there.
    EXPECT_EQ(Nav()->NewOffsetY(), 5) << "half the height, but never past the top";
    EXPECT_TRUE(Nav()->Animator()->Enabled());
    EXPECT_FALSE(Stack->Animator()->Enabled()) << "a zone click is no entry click";
    RunGlide();
    EXPECT_EQ(Nav()->OffsetY(), 5);

    TPointer(Nav()).Click(50, H - 5);
    EXPECT_EQ(Nav()->NewOffsetY(), 5 - H / 2);
    RunGlide();
    EXPECT_EQ(Nav()->OffsetY(), 5 - H / 2);
}

TEST_F(ZpScrollNavigator, GlideHalvesTheDistanceAndEndsOnTheTarget)
{
    AddPages(30);
    Nav()->Scroll(-100);
    EXPECT_EQ(Nav()->NewOffsetY(), -95);
    const std::vector<int> Seen = RunGlide();
    // Has to stop the test when it fails, since the next check copies six elements and would read
    // past the end of a shorter list.
    ASSERT_GE(Seen.size(), 6u);
    // A step is half of the remaining distance in whole pixels, plus one: 100 gives 51, 49 gives
    // 25, 24 gives 13, 11 gives 6, 5 gives 3 and 2 gives 2, which lands exactly on -95.
    EXPECT_EQ(std::vector<int>(Seen.begin(), Seen.begin() + 6), (std::vector<int>{-46, -71, -84, -90, -93, -95}));
    EXPECT_EQ(Seen.back(), -95);
    EXPECT_FALSE(Nav()->Animator()->Enabled());
    // Nothing to do: no glide.
    Nav()->Scroll(0);
    EXPECT_FALSE(Nav()->Animator()->Enabled());
}

TEST_F(ZpScrollNavigator, OnlyAnExactPressAndReleaseIsAClick)
{
    AddPages(4);
    const TPoint P = EntryOf(2);
    TPointer M(Nav());
    M.Down(P.X, P.Y);
    M.Up(P.X + 1, P.Y);
    EXPECT_FALSE(Stack->Animator()->Enabled()) << "one pixel aside";
    M.Down(P.X, P.Y);
    M.Up(P.X, P.Y + 3);
    EXPECT_TRUE(Stack->Animator()->Enabled()) << "a few pixels down still click";
    EXPECT_EQ(Stack->NewScrollPos(), Stack->GetPageScrollPos(Stack->GetPage(2)));
    // The scroll must end first. An animator still running from the left click would make the
    // right button check below fail.
    RunScroll();
    M.Down(P.X, P.Y, mbRight);
    M.Up(P.X, P.Y, mbRight);
    EXPECT_FALSE(Stack->Animator()->Enabled()) << "right button";
}

TEST_F(ZpScrollNavigator, PageWithoutItsEntryIsNeitherDrawnNorClickable)
{
    AddPages(3);
    TZpScrollPage *Quiet = Stack->GetPage(1);
    AddLine(Quiet, QStringLiteral("Řádek"))->SetShowInNavigator(true);
    // Taken while the entry is still shown, because its X is used for the hit tests after the
    // caption has gone.
    const TPoint Before = EntryOf(1);
    Quiet->SetShowNaviDescription(false);
    const TRect Item = Nav()->GetNaviItemRect(1);
    // What is left is one line entry: its text height and 7 pixels of spacing.
    EXPECT_EQ(Item.Height(), Nav()->PageLineTextHeight() + 5 + 2) << "the line entries keep their height";
    EXPECT_EQ(Nav()->PageAt(Before.X, Item.Top + 2), nullptr);
    EXPECT_EQ(Nav()->ObjectAt(Before.X, Item.Top + 2), nullptr);
    TPointer(Nav()).Click(Before.X, Item.Top + 2);
    EXPECT_FALSE(Stack->Animator()->Enabled());
    // Nothing painted in its place.
    const QImage Img = BaseTest::Grab(Nav());
    // The rows are checked one by one but only every second column, which keeps the number of
    // pixel reads down. ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (int Y = Item.Top; Y < Item.Bottom; ++Y)
        for (int X = 0; X < Nav()->ClientWidth(); X += 2)
            ASSERT_EQ(BaseTest::PixelAt(Img, X, Y), clWhite) << X << "," << Y;
    // The other entries still are.
    EXPECT_EQ(Nav()->PageAt(EntryOf(2).X, EntryOf(2).Y), Stack->GetPage(2));
}

TEST_F(ZpScrollNavigator, LineEntriesScrollToTheirLineAndHoverFollowsTheMouse)
{
    AddPages(3);
    TZpScrollPage *P = Stack->GetPage(2);
    AddLine(P, QStringLiteral("Bez odkazu"));
    TZpScrollPageLine *Marked = AddLine(P, QStringLiteral("Rodné číslo"));
    Marked->SetShowInNavigator(true);
    const TRect D = Nav()->GetNaviDescriptionRect(2);
    // Half a text height under the description is inside the first line entry. That entry belongs
    // to Marked although it is the page's second line, since the unmarked one takes no room.
    const int Y = D.Bottom + Nav()->PageLineTextHeight() / 2;
    EXPECT_EQ(Nav()->PageLineAt(D.Left + 10, Y), Marked);
    EXPECT_EQ(Nav()->PageLineAt(D.Left - 1, Y), nullptr) << "left of the entry";

    TPointer M(Nav());
    M.Move(D.Left + 10, Y);
    EXPECT_EQ(Nav()->HooverObject(), Marked);
    EXPECT_EQ(Nav()->Cursor(), crHandPoint);
    M.Move(EntryOf(0).X, EntryOf(0).Y);
    EXPECT_EQ(Nav()->HooverObject(), Stack->GetPage(0));
    Nav()->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Nav()->HooverObject(), nullptr);

    M.Click(D.Left + 10, Y);
    EXPECT_TRUE(Stack->Animator()->Enabled());
    // The last page's line may lie further down than the stack can scroll, so the target is
    // limited to the bar's range.
    EXPECT_EQ(Stack->NewScrollPos(), std::min(Stack->ScrollBox()->VertScrollBar()->Range(),
                                         Stack->GetPageLineScrollPos(Marked)));
    RunScroll();
}

TEST_F(ZpScrollNavigator, AutoSizeAndSizableExcludeEachOther)
{
    AddPages(2);
    TZpScrollPage *Long = AddPage(100, QStringLiteral("Velmi dlouhý název oddílu formuláře"));
    EXPECT_TRUE(Nav()->Sizable());
    Nav()->SetInternalAutoSize(true);
    EXPECT_TRUE(Nav()->AutoSize());
    BaseTest::Grab(Nav());
    // The width follows the longest caption: the right edge of its rectangle plus 20 pixels.
    EXPECT_EQ(Nav()->Width(), Nav()->GetNaviCaptionRect(Stack->IndexOf(Long)).Right + 20);
    // Switching AutoSize off does not bring back Sizable, which was on at the start; it has to be
    // set again, as done below.
    Nav()->SetInternalAutoSize(false);
    EXPECT_FALSE(Nav()->Sizable()) << "AutoSize off hides the splitter";
    EXPECT_FALSE(Stack->Splitter()->Visible());
    Nav()->SetInternalAutoSize(true);
    Nav()->SetSizable(true);
    EXPECT_TRUE(Stack->Splitter()->Visible());
    EXPECT_FALSE(Nav()->AutoSize()) << "Sizable on turns AutoSize off";
}

} // namespace
