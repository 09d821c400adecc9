// The float panel: placement by the rule, the fall-back when it stops fitting, the placement
// setters, designing, the owner's resize chain (also after a panel of it is freed) and loading.
#include "PanelsTestSupport.h"

#include "package/tabs/ZpFloatPanel.h"

#include <vector>

using namespace PanelsTest;

namespace {

class FloatPanelTest : public TPanelsTest
{
protected:
    // The start at (5, 7) is none of the places the floating tests expect, so a panel that was
    // never placed shows up at once.
    TZpFloatPanel *Float(int W = 347, int H = 220)
    {
        auto *P = Make<TZpFloatPanel>();
        P->SetBounds(5, 7, W, H);
        return P;
    }
};

TEST_F(FloatPanelTest, CentresInTheClientAndFallsBackToTheLeftEdgeWhenItStopsFitting)
{
    TZpFloatPanel *P = Float();
    EXPECT_EQ(P->FloatHorizontal(), fhCenter);
    EXPECT_EQ(P->FloatVertical(), fvCenter);
    EXPECT_EQ(P->Align(), alNone);
    Form->SetClientSize(1000, 600);
    // (1000 - 347) / 2 is 326.5 and is cut to 326; (600 - 220) / 2 gives 190.
    EXPECT_EQ(P->Left(), 326);
    EXPECT_EQ(P->Top(), 190);
    EXPECT_TRUE(P->IsFloatH());
    Form->SetClientSize(300, 600);
    // 347 does not fit into 300, so the panel goes to 0 instead of a negative centre. The axes are
    // separate: the height still fits and the top stays centred.
    EXPECT_EQ(P->Left(), 0);
    EXPECT_EQ(P->Top(), 190);
    EXPECT_FALSE(P->IsFloatH());
    // Once put back, the panel stays where the layout puts it while it does not fit.
    P->SetLeft(-20);
    Form->SetClientSize(310, 600);
    EXPECT_EQ(P->Left(), -20);
    // The width fits again, so floating resumes and overrides the place set by hand.
    Form->SetClientSize(1000, 600);
    EXPECT_EQ(P->Left(), 326);
}

TEST_F(FloatPanelTest, ThePlacementsPutThePanelAtTheirEdgesAtOnce)
{
    TZpFloatPanel *P = Float();
    Form->SetClientSize(1000, 600);
    int Changes = 0;
    P->OnChange = [&](TObject *) { ++Changes; };
    struct Case
    {
        TFloatHorizontal H;
        TFloatVertical V;
        int Left, Top;
    } const Cases[] = {
        {fhRight, fvCenter, 653, 190},
        {fhRight, fvBottom, 653, 380},
        {fhLeft, fvTop, 0, 0},
        {fhCenter, fvCenter, 326, 190},
    };
    // The far edges are 1000 - 347 = 653 and 600 - 220 = 380. No resize happens in the loop, so
    // the setters themselves must move the panel.
    for (const Case &C : Cases) {
        P->SetFloatHorizontal(C.H);
        P->SetFloatVertical(C.V);
        EXPECT_EQ(P->Left(), C.Left) << int(C.H) << int(C.V);
        EXPECT_EQ(P->Top(), C.Top) << int(C.H) << int(C.V);
    }
    // Each of the four cases moves the panel at least once. A case that changes both axes may
    // report twice, hence no exact number.
    EXPECT_GE(Changes, 4);
    // No move, no change notice.
    const int Before = Changes;
    P->ReFloating();
    EXPECT_EQ(Changes, Before);
}

TEST_F(FloatPanelTest, DesigningNeverMovesThePanel)
{
    auto *P = Make<TZpFloatPanel>();
    // Set before the bounds, because SetBounds could otherwise already place the panel.
    P->SetDesigning(true);
    P->SetBounds(5, 7, 347, 220);
    Form->SetClientSize(1000, 600);
    P->SetFloatHorizontal(fhRight);
    P->Invalidate();
    EXPECT_EQ(P->Left(), 5);
    EXPECT_EQ(P->Top(), 7);
}

TEST_F(FloatPanelTest, TheFormsOwnResizeHandlerRunsAfterThePanelWasPlacedAlsoOnceItIsFreed)
{
    std::vector<int> SeenLeft;
    // Reads the panel's place at the moment of the call: 326 and not 5 proves that it was placed
    // first. -1 stands for a form without controls.
    Form->OnResize = [&](TObject *Sender) {
        EXPECT_EQ(Sender, Form.get());
        SeenLeft.push_back(Form->ControlCount() > 0 ? Form->Controls(0)->Left() : -1);
    };
    // Created after the handler was assigned, so the panel has to hook in front of it and still
    // call it.
    TZpFloatPanel *P = Float();
    Form->SetClientSize(1000, 600);
    ASSERT_EQ(SeenLeft.size(), 1u);
    EXPECT_EQ(SeenLeft.back(), 326);
    delete P;
    Form->SetClientSize(900, 600);
    ASSERT_EQ(SeenLeft.size(), 2u);
    EXPECT_EQ(SeenLeft.back(), -1);
}

TEST_F(FloatPanelTest, PanelsOnOneOwnerFormAChainThatSurvivesFreeingAnyOfThem)
{
    int FormCalls = 0;
    Form->OnResize = [&](TObject *) { ++FormCalls; };
    TZpFloatPanel *A = Float(100, 50);
    TZpFloatPanel *B = Float(200, 50);
    TZpFloatPanel *C = Float(300, 50);
    B->SetFloatHorizontal(fhRight);
    Form->SetClientSize(1000, 600);
    EXPECT_EQ(FormCalls, 1);
    // Each panel follows its own width: (1000 - 100) / 2 = 450, 1000 - 200 = 800 and (1000 - 300)
    // / 2 = 350.
    EXPECT_EQ(A->Left(), 450);
    EXPECT_EQ(B->Left(), 800);
    EXPECT_EQ(C->Left(), 350);
    // The middle one and then the last one hooked leave; the rest still follow.
    delete B;
    Form->SetClientSize(800, 600);
    // One call per resize, however many panels are in the chain: a link left behind or called
    // twice would show in this count.
    EXPECT_EQ(FormCalls, 2);
    EXPECT_EQ(A->Left(), 350);
    EXPECT_EQ(C->Left(), 250);
    delete C;
    Form->SetClientSize(600, 600);
    EXPECT_EQ(FormCalls, 3);
    EXPECT_EQ(A->Left(), 250);
    delete A;
    // With no panel left, the form's handler must still be in place and run once.
    Form->SetClientSize(500, 600);
    EXPECT_EQ(FormCalls, 4);
}

TEST_F(FloatPanelTest, AnOwnerThatIsNoFormFrameOrPanelIsNotHooked)
{
    auto *Holder = Make<BaseTest::TTestWinControl>();
    Holder->SetBounds(0, 0, 400, 300);
    int HolderCalls = 0;
    Holder->OnResize = [&](TObject *) { ++HolderCalls; };
    // The owner and the parent differ here. The owner decides whose resize is hooked, the parent
    // gives the area to centre in.
    auto *P = new TZpFloatPanel(Holder);
    P->SetParent(Form.get());
    P->SetBounds(0, 0, 100, 100);
    Holder->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(HolderCalls, 1);
    // Not hooked: the form's resize leaves it where its last invalidation put it.
    EXPECT_EQ(P->Left(), 150);
    Form->SetClientSize(1000, 600);
    EXPECT_EQ(P->Left(), 150);
    P->Invalidate();
    // (1000 - 100) / 2, from the form's width and not from the holder's 500.
    EXPECT_EQ(P->Left(), 450);
}

TEST_F(FloatPanelTest, LoadingFixesTheDesignedSizeAndTheFloatingFlags)
{
    Form->SetClientSize(1000, 600);
    Form->BeginLoading();
    // Created while the form is loading, so EndLoading takes this size as the designed one. 700 is
    // more than the client height of 600 and is kept all the same.
    TZpFloatPanel *P = Float(347, 700);
    Form->EndLoading();
    EXPECT_EQ(P->Constraints()->MinWidth(), 347);
    EXPECT_EQ(P->Constraints()->MaxWidth(), 347);
    EXPECT_EQ(P->Constraints()->MinHeight(), 700);
    EXPECT_EQ(P->Constraints()->MaxHeight(), 700);
    EXPECT_TRUE(P->IsFloatH());
    // Minimum and maximum are equal now, so the constraints turn 500 × 100 back into 347 × 700.
    P->SetBounds(P->Left(), P->Top(), 500, 100);
    EXPECT_EQ(P->Width(), 347);
    EXPECT_EQ(P->Height(), 700);
}

} // namespace
