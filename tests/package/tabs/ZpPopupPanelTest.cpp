// The popup panel on monitors set by the test: the overflow button and its arrow, the popup's
// size, place and contents, the controls' return when it loses the activation, its later freeing,
// and the bulk enable.
#include "PanelsTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/tabs/ZpPopupPanel.h"
#include "platform/Forms.h"

#include <QCoreApplication>

using namespace PanelsTest;

namespace {

class PopupPanelTest : public TPanelsTest
{
protected:
    void SetUp() override
    {
        TPanelsTest::SetUp();
        Screen->OverrideMonitors({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760), 96},
            {TRect(1000, 0, 2000, 800), TRect(1000, 0, 2000, 760), 96}});
        GuiApplication()->SetMainForm(Form.get());
        PlaceForm(400, 300);
    }
    void TearDown() override
    {
        GuiApplication()->SetMainForm(nullptr);
        TPanelsTest::TearDown();
        Screen->OverrideMonitors({});
    }
    // The form's client origin on the screen: near X, Y (the window system may add a frame).
    void PlaceForm(int X, int Y)
    {
        Form->SetBounds(X, Y, Form->Width(), Form->Height());
        Origin = Form->ClientToScreen(TPoint(0, 0));
        ASSERT_LE(std::abs(Origin.X - X), 10);
        ASSERT_LE(std::abs(Origin.Y - Y), 10);
    }
    TPoint Origin;
    // A panel of four 30-pixel controls stacked from the top and a fifth, hidden one.
    TZpPopupPanel *Panel(int X, int Y, int Height)
    {
        auto *P = Make<TZpPopupPanel>();
        P->SetBounds(X, Y, 120, Height);
        for (int I = 0; I < 5; ++I) {
            auto *C = new BaseTest::TTestWinControl(Form.get());
            C->SetName(QStringLiteral("C%1").arg(I));
            C->SetHeight(30);
            C->SetTop(1000 + I);
            C->SetAlign(alTop);
            C->SetVisible(I != 4);
            C->SetParent(P);
        }
        P->TestChildOver();
        return P;
    }
    static QStringList Names(TWinControl *Parent)
    {
        std::vector<TControl *> L;
        for (int I = 0; I < Parent->ControlCount(); ++I)
            if (!Parent->Controls(I)->Name().isEmpty())
                L.push_back(Parent->Controls(I));
        std::stable_sort(L.begin(), L.end(), [](TControl *A, TControl *B) { return A->Top() < B->Top(); });
        QStringList N;
        for (TControl *C : L)
            N << C->Name();
        return N;
    }
    // The names in a popup, where a hidden control keeps no place of its own.
    static QStringList NameSet(TWinControl *Parent)
    {
        QStringList N = Names(Parent);
        N.sort();
        return N;
    }
};

TEST_F(PopupPanelTest, TheButtonShowsExactlyWhenTheControlsDoNotFit)
{
    TZpPopupPanel *P = Panel(200, 10, 120);
    TZpImBtn *B = P->PopupButton();
    EXPECT_FALSE(B->Visible());
    EXPECT_EQ(B->Caption(), QStringLiteral("<b>Další volby...</b>"));
    EXPECT_EQ(B->Hint(), QStringLiteral("Zobrazí další možnosti ovládání aplikace"));
    EXPECT_EQ(B->Style(), QStringLiteral("Flat"));
    EXPECT_TRUE(B->CaptionInfo()->HTMLEnabled());
    P->SetHeight(119);
    EXPECT_TRUE(B->Visible());
    EXPECT_EQ(B->Height(), 26);
    EXPECT_EQ(B->Top(), 119 - 26);
    EXPECT_EQ(B->ImageIndex(), 106);
    EXPECT_EQ(B->Layout(), blGlyphLeft);
    // Margins count for every control that aligns with them, shown or not.
    P->SetHeight(120);
    EXPECT_FALSE(B->Visible());
    auto *Hidden = static_cast<TControl *>(Form->FindComponent(QStringLiteral("C4")));
    Hidden->SetAlignWithMargins(true);
    Hidden->Margins()->SetMargins(0, 1, 0, 0);
    P->TestChildOver();
    EXPECT_TRUE(B->Visible());
}

TEST_F(PopupPanelTest, AtTheLeftEdgeOfTheLeftmostMonitorTheArrowPointsRight)
{
    PlaceForm(0, 300);
    TZpPopupPanel *P = Panel(0, 10, 100);
    TZpImBtn *B = P->PopupButton();
    ASSERT_TRUE(B->Visible());
    EXPECT_EQ(B->ImageIndex(), 107);
    EXPECT_EQ(B->Layout(), blGlyphRight);
    P->SetLeft(200);
    P->TestChildOver();
    EXPECT_EQ(B->ImageIndex(), 106);
    EXPECT_EQ(B->Layout(), blGlyphLeft);
}

TEST_F(PopupPanelTest, OpeningMovesTheCutOffAndHiddenControlsIntoAPopupBesideThePanel)
{
    TZpPopupPanel *P = Panel(200, 10, 100);
    P->PopupButton()->Press();
    TZpPopupControl *Pop = P->PopupControl();
    ASSERT_NE(Pop, nullptr);
    EXPECT_EQ(Pop->Owner(), Form.get());
    EXPECT_EQ(Pop->ParentControl(), P);
    EXPECT_EQ(Pop->BorderWidth(), 3);
    // 74 pixels above the button hold C0 and C1; C2, C3 and the hidden C4 go.
    EXPECT_EQ(Names(P), (QStringList{QStringLiteral("C0"), QStringLiteral("C1")}));
    EXPECT_EQ(NameSet(Pop), (QStringList{QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4")}));
    EXPECT_FALSE(static_cast<TControl *>(Form->FindComponent(QStringLiteral("C4")))->Visible());
    EXPECT_EQ(Pop->Width(), 120 + 2 * 3 + 2);
    EXPECT_EQ(Pop->Height(), 3 * 30 + 2 * 3 + 4);
    // To the left, its bottom on the panel's bottom (the panel at 200, 10 in the form).
    EXPECT_EQ(Pop->Left(), Origin.X + 200 - Pop->Width());
    EXPECT_EQ(Pop->Top(), Origin.Y + 10 + 100 - Pop->Height());
    EXPECT_TRUE(Pop->Visible());
}

TEST_F(PopupPanelTest, WithoutRoomOnTheLeftItOpensToTheRightAndNeverAboveTheMonitor)
{
    PlaceForm(0, 0);
    TZpPopupPanel *P = Panel(10, 10, 60);
    P->OnPopupButtonClick(nullptr);
    TZpPopupControl *Pop = P->PopupControl();
    ASSERT_NE(Pop, nullptr);
    EXPECT_EQ(Pop->Left(), Origin.X + 10 + Pop->Width());
    ASSERT_GT(Pop->Height(), 70);
    EXPECT_EQ(Pop->Top(), 0);
}

TEST_F(PopupPanelTest, LosingTheActivationReturnsTheControlsInOrderAndFreesThePopupLater)
{
    TZpPopupPanel *P = Panel(200, 10, 100);
    P->OnPopupButtonClick(nullptr);
    TZpPopupControl *Pop = P->PopupControl();
    ASSERT_NE(Pop, nullptr);
    Pop->Perform(WM_NCACTIVATE, 0, 0);
    EXPECT_EQ(Names(P), (QStringList{QStringLiteral("C0"), QStringLiteral("C1"), QStringLiteral("C2"),
                            QStringLiteral("C3"), QStringLiteral("C4")}));
    EXPECT_EQ(Pop->ControlCount(), 0);
    EXPECT_FALSE(Pop->Visible());
    // Still there: it is freed when the posted message arrives.
    EXPECT_EQ(P->PopupControl(), Pop);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(P->PopupControl(), nullptr);
}

TEST_F(PopupPanelTest, APressWhileOpenMakesANewPopupAndThePanelFreesAnOpenOne)
{
    TZpPopupPanel *P = Panel(200, 10, 100);
    P->OnPopupButtonClick(nullptr);
    P->OnPopupButtonClick(nullptr);
    ASSERT_NE(P->PopupControl(), nullptr);
    // The first popup gave its controls back before it went.
    EXPECT_EQ(NameSet(P->PopupControl()), (QStringList{QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4")}));
    // The panel goes with its popup open (the sanitizer watches what is left).
    delete P;
    EXPECT_EQ(Form->ComponentCount(), 0);
}

TEST_F(PopupPanelTest, DisablingAllControlsLeavesTheOverflowButtonUsable)
{
    TZpPopupPanel *P = Panel(200, 10, 100);
    auto *Button = new TZpImBtn(Form.get());
    Button->SetParent(P);
    Button->SetAlign(alTop);
    P->SetAllEnabled(false, true);
    EXPECT_TRUE(P->PopupButton()->Enabled());
    EXPECT_FALSE(Button->Enabled());
    P->SetAllEnabled(true, true);
    EXPECT_TRUE(Button->Enabled());
}

} // namespace
