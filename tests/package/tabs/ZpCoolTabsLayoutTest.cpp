// The strip's layout and scrolling: tab places on one line and on several, the buttons, the
// thickness and auto-size, the close-icon rectangles on every edge, and the scroll offset under
// selection, buttons and wheel.
#include "CoolTabsTestSupport.h"

using namespace TabsTest;

namespace {

using TLayout = TStripTest;
using TScrolling = TStripTest;

TEST_F(TLayout, OneLineWithAndWithoutButtons)
{
    AddTabs({60, 80, 40});
    EXPECT_EQ(Along(0), TRect(0, 0, 60, 0));
    EXPECT_EQ(Along(1), TRect(62, 0, 142, 0));
    EXPECT_EQ(Along(2), TRect(144, 0, 184, 0));
    EXPECT_FALSE(Strip->BtnNextVisible());
    EXPECT_EQ(Strip->ButtonsDelta(), 0);
    EXPECT_TRUE(Strip->Tabs()->Items(2)->LastOnLine());
    EXPECT_FALSE(Strip->Tabs()->Items(1)->LastOnLine());
    EXPECT_EQ(Strip->Tabs()->Items(1)->TabRect().Top, 0);
    EXPECT_EQ(Strip->Tabs()->Items(1)->TabRect().Bottom, 24);
    EXPECT_EQ(Strip->LinesCount(), 1);

    Strip->SetWidth(150);
    EXPECT_EQ(Along(1), TRect(62, 0, 142, 0));
    EXPECT_TRUE(Strip->BtnPrevVisible());
    EXPECT_TRUE(Strip->BtnNextVisible());
    EXPECT_TRUE(Strip->BtnTabVisible());
    EXPECT_EQ(Strip->ButtonsDelta(), 60);
    Strip->SetOptions(Strip->Options() - TCTOptions{ctoShowTabButton});
    EXPECT_FALSE(Strip->BtnTabVisible());
    EXPECT_EQ(Strip->ButtonsDelta(), 40);
    EXPECT_EQ(Strip->BtnPrevRect(), Rect(110, 0, 130, 20));
    int h;
    EXPECT_EQ(Strip->GetLimit(0, h, false), 150 - 40 - 1);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(Strip->GetLimit(0, h, true), 150);
}

TEST_F(TLayout, ThicknessAndAutoSize)
{
    EXPECT_EQ(Strip->DoAutoResize(ctpTop), -1);
    AddTabs({60, 60});
    Strip->Tabs()->Items(0)->SetVisible(false);
    Strip->Tabs()->Items(1)->SetVisible(false);
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoAutoResize});
    EXPECT_EQ(Strip->Height(), 24);
    EXPECT_EQ(Strip->Tabs()->Items(0)->TabRect().Width(), 0);
    Strip->SetMinTabHeight(-1);
    Strip->SetMaxTabHeight(-1);
    Strip->SetMinTabHeight(33);
    EXPECT_EQ(Strip->Height(), 33);

    // A bottom strip: the tabs move up to the pages, the strip takes their thickness.
    Strip->Tabs()->Items(0)->SetVisible(true);
    Strip->SetTabPosition(ctpBottom);
    EXPECT_EQ(Strip->Height(), 33);
    EXPECT_EQ(Strip->Tabs()->Items(0)->TabRect().Top, 0);
    // A right strip takes the thickness as its width.
    Strip->SetTabPosition(ctpRight);
    EXPECT_EQ(Strip->Width(), 33);
    EXPECT_EQ(Strip->Tabs()->Items(0)->TabRect(), Rect(0, 0, 33, 60));
}

TEST_F(TLayout, MultiLineStretchesAndPutsTheSelectedLineNextToThePages)
{
    Strip->SetBounds(0, 0, 200, 100);
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoMultiLine});
    AddTabs({90, 90, 90, 90, 90, 70});
    // Lines: 0 1 | 2 3 | 4 5, each stretched to the full length.
    EXPECT_EQ(Strip->LinesCount(), 3);
    EXPECT_FALSE(Strip->BtnNextVisible());
    for (int I : {1, 3, 5}) {
        EXPECT_EQ(Strip->Tabs()->Items(I)->TabRect().Right, 200) << I;
        EXPECT_TRUE(Strip->Tabs()->Items(I)->LastOnLine()) << I;
    }
    EXPECT_EQ(Along(0), TRect(0, 0, 99, 0));
    EXPECT_EQ(Along(1), TRect(101, 0, 200, 0));
    // Without selection: line 1 at the edge, line 3 farthest (the tabs are 24 thick, lines 2 apart).
    EXPECT_EQ(Strip->Tabs()->Items(4)->TabRect().Top, 52);
    // Select on line 1: it swaps with line 3.
    Strip->SetSelectedTabIndex(0);
    EXPECT_EQ(Strip->Tabs()->Items(0)->TabLine(), 3);
    EXPECT_EQ(Strip->Tabs()->Items(1)->TabRect().Top, 52);
    EXPECT_EQ(Strip->Tabs()->Items(4)->TabLine(), 1);
    EXPECT_EQ(Strip->Tabs()->Items(5)->TabRect().Top, 0);
    EXPECT_EQ(Strip->Tabs()->Items(2)->TabRect().Top, 26);
    EXPECT_EQ(Strip->TabsOffset(), 0);

    // The reserved end and a cap: a capped last tab does not reach the end.
    Strip->SetRightSpace(20);
    EXPECT_EQ(Strip->Tabs()->Items(1)->TabRect().Right, 180);
    Strip->SetMaxTabWidth(60);
    EXPECT_EQ(Strip->Tabs()->Items(1)->GetAsRight() - Strip->Tabs()->Items(1)->GetAsLeft(), 60);
    // Ragged: natural lengths.
    Strip->SetMinTabWidth(-1);
    Strip->SetMaxTabWidth(-1);
    Strip->SetRightSpace(0);
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoRaggedRight});
    EXPECT_EQ(Along(1), TRect(92, 0, 182, 0));
}

TEST_F(TLayout, MultiLineOnTheOtherEdges)
{
    Strip->SetBounds(0, 0, 100, 200);
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoMultiLine, ctoRaggedRight});
    AddTabs({90, 90, 90});
    Strip->SetTabPosition(ctpLeft);
    EXPECT_EQ(Strip->LinesCount(), 2);
    EXPECT_EQ(Strip->Tabs()->Items(2)->TabRect(), Rect(26, 0, 50, 90));
    // Right and bottom lines stack away from the edge; the lines then move to the pages' side.
    Strip->SetTabPosition(ctpRight);
    EXPECT_EQ(Strip->Tabs()->Items(0)->TabRect(), Rect(26, 0, 50, 90));
    EXPECT_EQ(Strip->Tabs()->Items(2)->TabRect(), Rect(0, 0, 24, 90));
    Strip->SetBounds(0, 0, 200, 100);
    Strip->SetTabPosition(ctpBottom);
    EXPECT_EQ(Strip->Tabs()->Items(0)->TabRect(), Rect(0, 26, 90, 50));
    EXPECT_EQ(Strip->Tabs()->Items(2)->TabRect(), Rect(0, 0, 90, 24));
}

TEST_F(TLayout, CloseIconRectangles)
{
    // Tab (0, 10, 30, 110) of a right strip, frames 2, a 16 × 16 icon.
    const TRect V(0, 10, 30, 110);
    const TRect H(10, 0, 110, 30);
    struct TCase
    {
        TTabPosition Pos;
        TZpButtonLayout Layout;
        TRect Tab;
        TRect Cross;
    } Cases[] = {
        {ctpRight, blGlyphRightTop, V, TRect(12, 92, 28, 108)},
        {ctpRight, blGlyphLeftTop, V, TRect(12, 12, 28, 28)},
        {ctpRight, blGlyphLeftBottom, V, TRect(2, 12, 18, 28)},
        {ctpRight, blGlyphTop, V, TRect(12, 52, 28, 68)},
        {ctpRight, blGlyphLeft, V, TRect(7, 12, 23, 28)},
        {ctpLeft, blGlyphRightTop, V, TRect(2, 12, 18, 28)},
        {ctpLeft, blGlyphLeftTop, V, TRect(2, 92, 18, 108)},
        {ctpLeft, blGlyphRightBottom, V, TRect(12, 12, 28, 28)},
        {ctpLeft, blGlyphBottom, V, TRect(12, 52, 28, 68)},
        {ctpTop, blGlyphRightTop, H, TRect(92, 2, 108, 18)},
        {ctpTop, blGlyphLeftBottom, H, TRect(12, 12, 28, 28)},
        {ctpTop, blGlyphRight, H, TRect(92, 7, 108, 23)},
        {ctpTop, blGlyphBottom, H, TRect(52, 12, 68, 28)},
        {ctpBottom, blGlyphRightTop, H, TRect(92, 2, 108, 18)},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(CoolTabCrossRect(C.Pos, C.Layout, C.Tab, 2, 2, 2, 2, 16, 16), C.Cross)
            << int(C.Pos) << "/" << int(C.Layout);
    // Not square: Cw 16 wide, Ch 12 high upright; turned on a left strip.
    EXPECT_EQ(CoolTabCrossRect(ctpLeft, blGlyphRightTop, V, 2, 2, 2, 2, 16, 12), TRect(2, 12, 14, 28));

    // Written by the layout into every visible tab (no 16-pixel list here: 16 × 16).
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoShowRightIcon});
    AddTabs({0});
    EXPECT_EQ(Strip->Tabs()->Items(0)->TabRect(), TRect(0, 0, 30, 24));
    EXPECT_EQ(Strip->Tabs()->Items(0)->CrossRect(), TRect(12, 2, 28, 18));
}

// ---------------------------------------------------------------- scrolling

class TTenTabs : public TStripTest
{
protected:
    void SetUp() override
    {
        TStripTest::SetUp();
        TFixedMeasures::HSpacing = 0;
        Strip->SetBounds(0, 0, 350, 30);
        Strip->SetOptions(Strip->Options() - TCTOptions{ctoShowTabButton});
        AddTabs({100, 100, 100, 100, 100, 100, 100, 100, 100, 100});
    }
};

TEST_F(TTenTabs, SelectionScrollsJustEnough)
{
    int h;
    EXPECT_EQ(Strip->GetLimit(0, h, false), 310);
    Strip->SetSelectedTabIndex(5);
    EXPECT_EQ(Strip->TabsOffset(), 290);
    EXPECT_EQ(Strip->FirstPartialVisibleTab(), 2);
    EXPECT_EQ(Strip->FirstWholeVisibleTab(), 3);
    EXPECT_EQ(Strip->LastWholeVisibleTab(), 4) << "tab 5 ends exactly at the limit";
    EXPECT_EQ(Strip->LastPartialVisibleTab(), 5);
    EXPECT_EQ(Strip->RelOffset(), 210);
    Strip->SetSelectedTabIndex(9);
    EXPECT_EQ(Strip->TabsOffset(), 1000 - 310);
    Strip->SetSelectedTabIndex(0);
    EXPECT_EQ(Strip->TabsOffset(), 0);
    // Back one tab from the middle leaves a sliver of the one before.
    Strip->SetSelectedTabIndex(7);
    Strip->SetSelectedTabIndex(3);
    EXPECT_EQ(Strip->TabsOffset(), 290);
}

TEST_F(TTenTabs, ButtonsScrollByTabs)
{
    Strip->ShowNextTab();
    EXPECT_EQ(Strip->TabsOffset(), 90);
    Strip->ShowNextTab();
    EXPECT_EQ(Strip->TabsOffset(), 190);
    Strip->ShowPrevTab();
    EXPECT_EQ(Strip->TabsOffset(), 90);
    Strip->ShowPrevTab();
    EXPECT_EQ(Strip->TabsOffset(), 0);
    for (int I = 0; I < 20; ++I)
        Strip->ShowNextTab();
    // At the end at most 20 pixels stay empty after the last tab.
    EXPECT_LE(310 - (1000 - Strip->TabsOffset()), 20);
    EXPECT_GE(1000 - Strip->TabsOffset(), 310 - 20);
    // With ctoBtnSelect they do nothing (the options change itself returns to the start).
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoBtnSelect});
    EXPECT_EQ(Strip->TabsOffset(), 0);
    Strip->ShowNextTab();
    EXPECT_EQ(Strip->TabsOffset(), 0);
}

TEST_F(TTenTabs, WheelScrollsThirtyPixelsANotch)
{
    auto Wheel = [&](int Delta) { Strip->Perform(WM_MOUSEWHEEL, WPARAM(std::uint16_t(Delta)) << 16, 0); };
    Wheel(-120);
    EXPECT_EQ(Strip->TabsOffset(), 30);
    Wheel(120);
    Wheel(120);
    EXPECT_EQ(Strip->TabsOffset(), 0);
    for (int I = 0; I < 50; ++I)
        Wheel(-120);
    EXPECT_EQ(Strip->TabsOffset(), 1000 + 20 - 310);
    // Multi-line never scrolls.
    Strip->SetOptions(Strip->Options() | TCTOptions{ctoMultiLine});
    EXPECT_EQ(Strip->TabsOffset(), 0);
    Wheel(-120);
    EXPECT_EQ(Strip->TabsOffset(), 0);
}

TEST_F(TTenTabs, OffsetReturnsToZeroWhenEverythingFits)
{
    Strip->SetSelectedTabIndex(9);
    ASSERT_GT(Strip->TabsOffset(), 0);
    while (Strip->Tabs()->Count() > 3)
        Strip->Tabs()->Delete(0);
    EXPECT_EQ(Strip->TabsOffset(), 0);
    EXPECT_FALSE(Strip->BtnNextVisible());
}

TEST_F(TTenTabs, TheSelectedTabKeepsItsPlaceAcrossLayouts)
{
    Strip->SetSelectedTabIndex(5);
    const int Rel = Strip->RelOffset();
    Strip->Tabs()->Items(0)->SetTag(150);
    Strip->Tabs()->Update(Strip->Tabs()->Items(0));
    EXPECT_EQ(Strip->TabsOffset(), 290 + 50);
    EXPECT_EQ(Strip->RelOffset(), Rel);
}

} // namespace
