// The title panel: its parts as made, the label's text, the height that follows the text and the
// white band for dialogs.
#include "PanelsTestSupport.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpShape.h"
#include "package/tabs/ZpTitlePanel.h"

using namespace PanelsTest;

namespace {

// Builds a fresh panel for each test, drives it through its setters and reads the result back from
// its child controls. Caption and description are joined into one HTML label; that label's height
// sets the panel's height, and the panel's width sets the label's. The last test also grabs the
// painted panel, because the stacking of band, icon and label shows only in pixels.
class TitlePanelTest : public TPanelsTest
{
protected:
    TZpTitlePanel *Title()
    {
        // Passing the panel's own Height back sets the width alone, so the 72 checked later is the
        // panel's choice and not the test's.
        auto *P = Make<TZpTitlePanel>();
        P->SetBounds(0, 0, 360, P->Height());
        return P;
    }
};

TEST_F(TitlePanelTest, ANewPanelHasItsIconLabelAndHiddenBand)
{
    TZpTitlePanel *P = Title();
    EXPECT_EQ(P->Height(), 72);
    EXPECT_TRUE(P->AutoSize());
    EXPECT_TRUE(P->Caption().isEmpty());
    EXPECT_TRUE(P->Description().isEmpty());
    EXPECT_EQ(P->GetImageIndex(), 29);
    EXPECT_EQ(P->ZpImageIcon()->ImageListForControlType(), ilt64);
    EXPECT_EQ(P->ZpImageIcon()->BoundsRect(), TRect(4, 4, 68, 68));
    EXPECT_FALSE(P->GetForDialog());
    TZpLabel *L = P->ZpLabelDescription();
    EXPECT_EQ(L->Left(), 78);
    EXPECT_EQ(L->Top(), 4);
    // 278 pixels: what remains of 360 after the left edge at 78 and a right margin of 4.
    EXPECT_EQ(L->Width(), 360 - 78 - 4);
    EXPECT_TRUE(L->WordWrap());
    EXPECT_TRUE(L->HTMLEnabled());
    EXPECT_EQ(L->AutoSizeType(), asVertical);
}

TEST_F(TitlePanelTest, TheLabelShowsTheTitleBoldAndLargeAboveTheDescription)
{
    TZpTitlePanel *P = Title();
    P->SetCaption(QStringLiteral("T"));
    P->SetDescription(QStringLiteral("D"));
    EXPECT_EQ(P->ZpLabelDescription()->Caption(), QStringLiteral("<font size=4><b>T</b></font><br>D"));
    // Markup in the title stays inside the bold part; "%" texts are taken as they are.
    P->SetCaption(QStringLiteral("<i>Tisk</i> %1"));
    EXPECT_EQ(P->ZpLabelDescription()->Caption(), QStringLiteral("<font size=4><b><i>Tisk</i> %1</b></font><br>D"));
}

TEST_F(TitlePanelTest, TheHeightFollowsTheTextButStaysAtLeast72)
{
    TZpTitlePanel *P = Title();
    P->SetCaption(QStringLiteral("Tisk"));
    P->SetDescription(QStringLiteral("Krátký popis."));
    EXPECT_EQ(P->Height(), 72);
    QString Long;
    for (int I = 0; I < 8; ++I)
        Long += QStringLiteral("Řádek %1 popisu<br>").arg(I + 1);
    P->SetDescription(Long);
    const TZpLabel *L = P->ZpLabelDescription();
    EXPECT_GT(P->Height(), 72);
    // The same margin of 4 lies below the label as above it. The short text set next must shrink
    // the panel again, so the height has to be computed afresh and not merely grow.
    EXPECT_EQ(P->Height(), L->Top() + L->Height() + 4);
    P->SetDescription(QStringLiteral("Krátký popis."));
    EXPECT_EQ(P->Height(), 72);
    // A wider panel widens the label.
    P->SetWidth(500);
    EXPECT_EQ(P->ZpLabelDescription()->Width(), 500 - 78 - 4);
}

TEST_F(TitlePanelTest, ForDialogShowsTheWhiteBandOverTheTop)
{
    TZpTitlePanel *P = Title();
    P->SetForDialog(true);
    EXPECT_TRUE(P->GetForDialog());
    TZpShape *Band = P->ZpShapeBackground();
    EXPECT_TRUE(Band->Visible());
    EXPECT_EQ(Band->Align(), alTop);
    EXPECT_EQ(Band->Height(), 58);
    EXPECT_EQ(Band->Width(), P->ClientWidth());
    EXPECT_EQ(Band->Pen()->Color(), clWhite);
    // The band lies behind the icon and the label.
    const QImage I = BaseTest::Grab(P);
    // Column 74 lies between the icon's right edge at 68 and the label's left at 78, so neither
    // covers it. Row 30 is inside the 58 high band, row 64 below it.
    EXPECT_EQ(BaseTest::PixelAt(I, 74, 30), clWhite);
    EXPECT_NE(BaseTest::PixelAt(I, 74, 64), clWhite);
}

} // namespace
