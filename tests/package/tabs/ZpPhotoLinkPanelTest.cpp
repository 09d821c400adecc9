// The photo-link panel: fitting a picture into a box, the layout of both modes around the fitted
// picture, the text under the photo cut to four lines, the key and the host's photo handler.
#include "PanelsTestSupport.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpLinkButton.h"
#include "package/tabs/ZpPhotoLinkPanel.h"
#include "platform/Picture.h"

using namespace PanelsTest;

namespace {

class PhotoLinkPanelTest : public TPanelsTest
{
protected:
    TZpPhotoLinkPanel *Photo()
    {
        auto *P = Make<TZpPhotoLinkPanel>();
        P->SetBounds(0, 0, P->Width(), P->Height());
        return P;
    }
    static void SetPicture(TZpPhotoLinkPanel *P, int W, int H)
    {
        P->ImagePhoto()->Picture()->Bitmap()->SetSize(W, H);
    }
    static TRect ButtonBounds(TZpPhotoLinkPanel *P) { return P->LinkButton()->BoundsRect(); }
};

TEST_F(PhotoLinkPanelTest, CalcSizeFitsAPictureProportionally)
{
    const struct
    {
        int CW, CH, W, H, FitW, FitH;
    } Cases[] = {
        {160, 190, 400, 300, 160, 120}, // landscape, by the width
        {160, 190, 0, 0, 160, 190},     // empty: the whole box
        {160, 190, 300, 0, 160, 190},
        {160, 190, 300, 400, 142, 190}, // portrait, by the height
        {100, 190, 90, 100, 100, 111},  // portrait, too wide by the height
        {160, 190, 50, 50, 160, 160},   // square
        {200, 50, 400, 300, 66, 50},    // landscape, too high by the width
    };
    for (const auto &C : Cases) {
        int W = C.W, H = C.H;
        TZpPhotoLinkPanel::CalcSize(C.CW, C.CH, W, H);
        EXPECT_EQ(W, C.FitW) << C.CW << "x" << C.CH << " " << C.W << "x" << C.H;
        EXPECT_EQ(H, C.FitH) << C.CW << "x" << C.CH << " " << C.W << "x" << C.H;
    }
}

TEST_F(PhotoLinkPanelTest, ANewPanelHasItsPartsAndTheButtonInTheCorner)
{
    TZpPhotoLinkPanel *P = Photo();
    EXPECT_EQ(P->Width(), 160);
    EXPECT_EQ(P->Height(), 190);
    EXPECT_EQ(P->PhotoLinkMode(), plModeSimple);
    EXPECT_EQ(P->ImageIndex(), 638);
    EXPECT_EQ(P->MenuTitle(), QStringLiteral("Otevření modulu s osobou..."));
    EXPECT_EQ(P->LinkButton()->Hint(), QStringLiteral("Otevřít v..."));
    EXPECT_EQ(P->UniLinkFieldName(), QStringLiteral("PER_ID"));
    EXPECT_EQ(P->LinkButton()->BtnStyle(), absDropDown);
    EXPECT_TRUE(P->Key().isEmpty());
    EXPECT_FALSE(P->LinkButton()->Enabled());
    EXPECT_FALSE(P->InfoLabel()->Visible());
    EXPECT_EQ(P->ImagePhoto()->Align(), alClient);
    // An empty photo fills the control: the button sits in its bottom-right corner.
    EXPECT_EQ(ButtonBounds(P), TRect(160 - 54, 190 - 29, 160 - 4, 190 - 4));
}

TEST_F(PhotoLinkPanelTest, ALandscapePictureIsShownByItsWidthWithTheButtonOnItsCorner)
{
    TZpPhotoLinkPanel *P = Photo();
    SetPicture(P, 400, 300);
    P->SetPosition();
    EXPECT_EQ(ButtonBounds(P), TRect(106, 126, 156, 151));
    EXPECT_EQ(P->ImagePhoto()->PictureRect(), TRect(0, 35, 160, 155));
    // The panel's own resize lays it out again.
    P->SetBounds(0, 0, 200, 190);
    EXPECT_EQ(ButtonBounds(P), TRect(146, 141, 196, 166));
    // The label mode changes nothing.
    P->SetLabelMode(plaLabelPr);
    EXPECT_EQ(ButtonBounds(P), TRect(146, 141, 196, 166));
}

TEST_F(PhotoLinkPanelTest, TheTextUnderThePhotoTakesAtMostFourLines)
{
    TZpPhotoLinkPanel *P = Photo();
    SetPicture(P, 300, 400);
    P->SetPhotoLinkMode(plModePhotoWithName);
    EXPECT_TRUE(P->InfoLabel()->Visible());
    P->SetLabelInfo(QStringLiteral("Novák"));
    const int OneLine = P->InfoLabel()->Height();
    ASSERT_GT(OneLine, 0);
    EXPECT_EQ(P->ImagePhoto()->Height(), 190 - OneLine - 4);
    EXPECT_EQ(P->InfoLabel()->Hint(), QStringLiteral("Novák"));

    P->SetLabelInfo(QStringLiteral("první<br>")); // markup is plain text here: one line
    EXPECT_EQ(P->InfoLabel()->Height(), OneLine);
    P->SetLabelInfo(QStringLiteral("Jan\r\nNovák\r\nDr.\r\nFakulta\r\nKatedra\r\nObor"));
    EXPECT_EQ(P->InfoLabel()->Height(), 4 * OneLine);
    EXPECT_EQ(P->ImagePhoto()->Height(), 190 - 4 * OneLine - 4);
    // The label lies 4 pixels under the picture, as wide as the photo control.
    int W = 300, H = 400;
    TZpPhotoLinkPanel::CalcSize(P->ImagePhoto()->Width(), P->ImagePhoto()->Height(), W, H);
    EXPECT_EQ(P->InfoLabel()->Top(), (P->ImagePhoto()->Height() - H) / 2 + H + 4);
    EXPECT_EQ(P->InfoLabel()->Width(), P->ImagePhoto()->Width());
    EXPECT_EQ(P->InfoLabel()->Anchors(), TAnchors{});
    EXPECT_EQ(P->InfoLabel()->Ellipsis(), teEnd);
    // Back to the simple mode: the label goes, the photo fills the panel again.
    P->SetPhotoLinkMode(plModeSimple);
    EXPECT_FALSE(P->InfoLabel()->Visible());
    EXPECT_EQ(P->ImagePhoto()->Height(), 190);
}

TEST_F(PhotoLinkPanelTest, TheKeyEnablesTheButtonAndKeepsThePhoto)
{
    TZpPhotoLinkPanel *P = Photo();
    SetPicture(P, 400, 300);
    P->SetKey(QStringLiteral("12345"));
    EXPECT_TRUE(P->LinkButton()->Enabled());
    EXPECT_EQ(P->GetKey(), QStringLiteral("12345"));
    P->SetKey(QString());
    EXPECT_FALSE(P->LinkButton()->Enabled());
    EXPECT_EQ(P->ImagePhoto()->Picture()->Width(), 400);
}

TEST_F(PhotoLinkPanelTest, RefreshPhotoInfoAsksTheHostThenLaysOut)
{
    TZpPhotoLinkPanel *P = Photo();
    P->SetKey(QStringLiteral("777"));
    std::vector<QString> Asked;
    GetZpCore(true)->OnPhotoInfo = [&](TObject *Sender) {
        auto *Panel = dynamic_cast<TZpPhotoLinkPanel *>(Sender);
        ASSERT_NE(Panel, nullptr);
        Asked.push_back(Panel->GetKey());
        Panel->ImagePhoto()->Picture()->Bitmap()->SetSize(400, 300);
    };
    P->RefreshPhotoInfo();
    EXPECT_EQ(Asked, std::vector<QString>{QStringLiteral("777")});
    EXPECT_EQ(ButtonBounds(P), TRect(106, 126, 156, 151));
    GetZpCore()->OnPhotoInfo = nullptr;
}

} // namespace
