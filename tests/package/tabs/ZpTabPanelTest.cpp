// The tab panel: its tab and line probed in the painted pixels (colours by state, an empty
// caption, the three alignments, a caption wider than the panel), the client area below the line,
// scaling and the bold caption.
#include "PanelsTestSupport.h"

#include "package/tabs/ZpTabPanel.h"

using namespace PanelsTest;
using BaseTest::PixelAt;

namespace {

// The tab colour the panel is expected to use with no state set. A TColor keeps blue in the high
// byte, so this is red 82, green CC, blue FF, a light blue.
constexpr TColor Tab = TColor(0xFFCC82);

class TabPanelTest : public TPanelsTest
{
protected:
    // The probes below use the panel's own coordinates, so its place at 10, 10 on the form does
    // not enter into them.
    TZpTabPanel *Panel(const QString &Caption, int W = 300)
    {
        auto *P = Make<TZpTabPanel>();
        P->SetBounds(10, 10, W, 120);
        P->SetCaption(Caption);
        return P;
    }
    // The bottom of the tab (where the line starts) and the panel painted.
    static int LineTop(TZpTabPanel *P) { return P->CaptionHeight() + 2; }
    // The picture shows the panel at the moment of the call; after a change of state a new one is
    // needed.
    static QImage Shot(TZpTabPanel *P) { return BaseTest::Grab(P); }
};

TEST_F(TabPanelTest, TheTabAndTheLineTakeTheTabColourAcrossThePanel)
{
    TZpTabPanel *P = Panel(QStringLiteral("Formát času"));
    const QImage I = Shot(P);
    const int B = LineTop(P);
    // The line covers the rows from B up to, but not including, B + LineHeight. It is probed at
    // both edges and in the middle, because it must span the panel and not just the tab.
    for (int Y = B; Y < B + P->LineHeight(); ++Y) {
        EXPECT_EQ(PixelAt(I, 0, Y), Tab);
        EXPECT_EQ(PixelAt(I, P->Width() / 2, Y), Tab);
        EXPECT_EQ(PixelAt(I, P->Width() - 1, Y), Tab);
    }
    EXPECT_NE(PixelAt(I, P->Width() / 2, B + P->LineHeight()), Tab);
    // The tab's left outline and its top edge; the corner is cut.
    EXPECT_EQ(PixelAt(I, P->LeftMargin(), B - 1), Tab);
    EXPECT_EQ(PixelAt(I, P->LeftMargin() + 3, 0), Tab);
    EXPECT_NE(PixelAt(I, P->LeftMargin(), 0), Tab);
    // Left of the tab, above the line, the panel shows its background.
    EXPECT_NE(PixelAt(I, P->LeftMargin() - 3, B - 2), Tab);
}

TEST_F(TabPanelTest, AnEmptyCaptionStillDrawsASmallTabAndTheFullLine)
{
    TZpTabPanel *P = Panel(QString());
    const QImage I = Shot(P);
    const int B = LineTop(P);
    // Without text only the padding is left. With margins of 10 and 2 the width is 4 + 2 * 2 = 8,
    // so the outlines are at 10 and 18 and the probe at 20 is already background.
    const int X = P->LeftMargin(), TabW = 4 + 2 * P->TextMargin();
    EXPECT_EQ(PixelAt(I, X, B - 1), Tab);
    EXPECT_EQ(PixelAt(I, X + TabW, B - 1), Tab);
    EXPECT_NE(PixelAt(I, X + TabW + 2, B - 1), Tab);
    EXPECT_EQ(PixelAt(I, 0, B), Tab);
    EXPECT_EQ(PixelAt(I, P->Width() - 1, B), Tab);
}

TEST_F(TabPanelTest, StatesPickTheirColours)
{
    // Each state gets its own colour so that a mix-up shows. The read-only colour is not set
    // below: 808080 is what the panel brings itself.
    const TColor Hot = TColor(0x3080F0), RO = TColor(0x808080), ROHot = TColor(0x20A020);
    // The hot colour needs both the Hot flag and the mouse inside; either one alone leaves the
    // normal colour. Read-only picks its own pair of colours.
    const struct
    {
        bool ReadOnly, Hot, Inside;
        TColor Expected;
    } Cases[] = {
        {false, false, false, Tab},
        {false, true, false, Tab},
        {false, true, true, Hot},
        {false, false, true, Tab},
        {true, false, false, RO},
        {true, true, true, ROHot},
    };
    for (const auto &C : Cases) {
        // A new panel per row, because the mouse-inside state would otherwise carry over to the
        // next one.
        TZpTabPanel *P = Panel(QStringLiteral("Typy"));
        P->SetHotColorTab(Hot);
        P->SetROHotColorTab(ROHot);
        P->SetReadOnly(C.ReadOnly);
        P->SetHot(C.Hot);
        if (C.Inside)
            P->DoMouseEnter();
        EXPECT_EQ(P->CurrentTabColor(), C.Expected);
        // The middle of the line is probed, which has the tab's colour however wide the caption
        // is.
        EXPECT_EQ(PixelAt(Shot(P), P->Width() / 2, LineTop(P)), C.Expected)
            << C.ReadOnly << C.Hot << C.Inside;
        delete P;
    }
}

TEST_F(TabPanelTest, TheCaptionAlignmentPlacesTheTab)
{
    TZpTabPanel *P = Panel(QStringLiteral("Tiskárna"));
    const int B = LineTop(P), W = P->Width();
    P->CaptionInfo()->SetAlignmentHorz(afRight);
    QImage I = Shot(P);
    // The right outline LeftMargin + 2 from the edge.
    const int Right = W - P->LeftMargin() - 2;
    // With a width of 300 and a margin of 10 the right outline is at 300 - 10 - 2 = 288, and 290
    // is background again. The check at the left margin proves that the tab moved and did not just
    // stretch.
    EXPECT_EQ(PixelAt(I, Right, B - 1), Tab);
    EXPECT_NE(PixelAt(I, Right + 2, B - 1), Tab);
    EXPECT_NE(PixelAt(I, P->LeftMargin(), B - 1), Tab);

    P->CaptionInfo()->SetAlignmentHorz(afCenter);
    I = Shot(P);
    // The scan runs from both ends along the row just above the line, where the panel beside the
    // tab has another colour. L and R stop at the tab's two outlines.
    int L = 0, R = W - 1;
    while (L < W && PixelAt(I, L, B - 1) != Tab)
        ++L;
    while (R > 0 && PixelAt(I, R, B - 1) != Tab)
        --R;
    // The free space on the left is L, on the right W - 1 - R. Two pixels of difference are
    // allowed for rounding and the outline.
    EXPECT_LE(std::abs((L - 0) - (W - 1 - R)), 2) << L << " " << R;
}

TEST_F(TabPanelTest, ACaptionWiderThanThePanelGivesATabAsWideAsTheCaptionRoom)
{
    TZpTabPanel *P = Panel(QStringLiteral("Velmi dlouhý nadpis oddílu, který se do panelu nevejde"), 160);
    const QImage I = Shot(P);
    // For a width of 160 with margins of 10 and 2 the caption room is 160 - 20 - 2 - 4 = 134, and
    // the right outline falls at 10 + 134 + 4 + 4 = 152, still inside the panel.
    const int Room = P->Width() - 2 * P->LeftMargin() - 2 - 2 * P->TextMargin();
    const int Right = P->LeftMargin() + Room + 4 + 2 * P->TextMargin();
    EXPECT_EQ(PixelAt(I, Right, LineTop(P) - 1), Tab);
}

TEST_F(TabPanelTest, ChildrenSitBelowTheLine)
{
    for (int Line : {2, 6}) {
        TZpTabPanel *P = Panel(QStringLiteral("Oddíl"));
        P->SetLineHeight(Line);
        auto *Child = new BaseTest::TTestWinControl(Form.get());
        Child->SetParent(P);
        Child->SetAlign(alTop);
        Child->SetHeight(20);
        // The line starts 2 below the caption height, so the 4 here leaves 2 pixels free between
        // the line and the first child. Two line heights show that the client area follows the
        // line.
        EXPECT_EQ(Child->Top(), P->CaptionHeight() + Line + 4);
        delete P;
    }
}

TEST_F(TabPanelTest, ScalingScalesTheMarginsButNotTheLine)
{
    TZpTabPanel *P = Panel(QStringLiteral("Oddíl"));
    // The factor 3 / 2 turns the margins 10 and 2 into 15 and 3, while the line keeps its 2
    // pixels.
    P->ScaleBy(3, 2);
    EXPECT_EQ(P->LeftMargin(), 15);
    EXPECT_EQ(P->TextMargin(), 3);
    EXPECT_EQ(P->LineHeight(), 2);
}

TEST_F(TabPanelTest, TheCaptionIsBoldAndThePanelIsTheTabPanelOfTheContainers)
{
    TZpTabPanel *P = Panel(QStringLiteral("Oddíl"));
    QString Name;
    std::int32_t Height = 12;
    TColor Color = clBlack;
    TFontStyles Style;
    // The handler is called directly with an empty style, so the bold can only come from it. The
    // colour goes in as black and must come out unchanged.
    P->EvUpdateFont(P->CaptionInfo(), false, Name, Height, Color, Style);
    EXPECT_TRUE(Style.Contains(fsBold));
    EXPECT_EQ(Color, clBlack);
    EXPECT_NE(dynamic_cast<IZpTabPanel *>(P), nullptr);
    EXPECT_EQ(P->CaptionInfo()->TextEllipsis(), teEnd);
}

} // namespace
