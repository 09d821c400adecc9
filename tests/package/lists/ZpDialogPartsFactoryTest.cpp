// The real parts of the package's dialogs: a message box built of them sizes its text, wraps a
// long one, shows the type's icon, answers Enter, Escape and a click on a button; every part keeps
// the promises of its interface; the status and progress dialogs build of them; and the
// registration leaves parts that are registered already alone.
#include "package/visual/DialogPartsTestSupport.h"
#include "package/visual/VisualTestCore.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpDialogPartsFactory.h"
#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpDlgProgress.h"
#include "package/visual/ZpDlgStatus.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpMsgDlg.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class ZpDialogPartsFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        ASSERT_FALSE(ZpDialogPartsRegistered());
        Registration = std::make_unique<TZpDialogPartsRegistration>();
        ASSERT_TRUE(Registration->Registered());
    }
    void TearDown() override
    {
        Registration.reset();
        EXPECT_FALSE(ZpDialogPartsRegistered()) << "the registration ends with its scope";
    }

    // Execute with While run inside the modal loop; the dialog closes with Close unless While
    // has ended it.
    static int Run(TZpMsgDlg &Dlg, const std::function<void(TZpMsgDlg &)> &While, TModalResult Close = mrNone)
    {
        QTimer::singleShot(0, [&] {
            While(Dlg);
            if (Close != mrNone && Dlg.XDialog() && Dlg.XDialog()->ModalResult() == mrNone)
                Dlg.XDialog()->SetModalResult(Close);
        });
        return Dlg.Execute();
    }

    std::unique_ptr<TZpDialogPartsRegistration> Registration;
};

TEST_F(ZpDialogPartsFactoryTest, AMessageBoxIsBuiltOfThePackagesControls)
{
    TZpMsgDlg Dlg;
    Dlg.SetMsgType(mtError);
    Dlg.SetHTMLEnabled(true);
    Dlg.SetMsgText(QStringLiteral("<b>Nebyl nalezen Aplikační server!</b>"));
    Dlg.SetMsgButtons(TMsgDlgButtons{mbOK, mbCancel});
    Dlg.SetMsgDefBut(mbOK);
    Dlg.SetMsgEscBut(mbCancel);
    const int Result = Run(Dlg, [](TZpMsgDlg &D) {
        auto *Label = dynamic_cast<TZpLabel *>(D.XText()->Control());
        ASSERT_NE(Label, nullptr);
        EXPECT_TRUE(Label->HTMLEnabled());
        // The label has the size of its one line, a little wider than the words alone.
        EXPECT_GT(Label->Width(), 150);
        EXPECT_LT(Label->Width(), 400);
        EXPECT_GT(Label->Height(), 8);
        EXPECT_LT(Label->Height(), 40);
        EXPECT_EQ(D.XDialog()->ClientWidth(), std::max(88 + Label->Width() + 20, 2 * 90 + 3 * 20));
        auto *Image = dynamic_cast<TZpImage *>(D.XImage()->Control());
        ASSERT_NE(Image, nullptr);
        EXPECT_EQ(Image->ImageIndex(), 3);
        EXPECT_EQ(Image->ImageListForControlType(), ilt64);
        EXPECT_TRUE(Image->Stretch());
        auto *Ok = dynamic_cast<TZpButton *>(D.XButton(1)->Control());
        ASSERT_NE(Ok, nullptr);
        EXPECT_EQ(Ok->Text(), QStringLiteral("Ok"));
        EXPECT_EQ(Ok->ImageIndex(), 96);
        EXPECT_TRUE(Ok->Default());
        EXPECT_EQ(D.XDialog()->ActiveControl(), Ok);
        EXPECT_TRUE(dynamic_cast<TZpButton *>(D.XButton(9)->Control())->Cancel());
        // A click on "Zrušit" as the user makes it.
        D.XButton(9)->Press();
    });
    EXPECT_EQ(Result, mrCancel);
}

// Escape cancels whatever the buttons, as the dialog promises.
TEST_F(ZpDialogPartsFactoryTest, EnterAndEscapeAnswerTheRealButtons)
{
    struct Case
    {
        WPARAM Key;
        TModalResult Result;
    } Cases[] = {{VK_RETURN, mrYes}, {VK_ESCAPE, mrCancel}};
    for (const Case &C : Cases) {
        TZpMsgDlg Dlg;
        Dlg.SetMsgType(mtConfirmation);
        Dlg.SetMsgText(QStringLiteral("Uložit změny?"));
        Dlg.SetMsgButtons(TMsgDlgButtons{mbYes, mbNo});
        Dlg.SetMsgDefBut(mbYes);
        Dlg.SetMsgEscBut(mbNo);
        const int Result = Run(Dlg, [&](TZpMsgDlg &D) { D.XDialog()->Perform(CM_DIALOGKEY, C.Key, 0); }, mrAbort);
        EXPECT_EQ(Result, C.Result) << C.Key;
    }
}

TEST_F(ZpDialogPartsFactoryTest, ALongMessageWrapsAtEightyPerCentOfTheScreen)
{
    Screen->OverrideMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 560), 96}});
    TZpMsgDlg Dlg;
    QString Long;
    for (int I = 0; I < 40; ++I)
        Long += QStringLiteral("certifikát ");
    Dlg.SetMsgText(Long);
    Run(Dlg, [](TZpMsgDlg &D) {
        EXPECT_EQ(D.XDialog()->ClientWidth(), 640 - 20);
        EXPECT_EQ(D.XText()->Control()->Width(), 620 - 88 - 20) << "a wrapping label keeps its width";
        EXPECT_TRUE(D.XText()->WordWrap());
        EXPECT_GT(D.XText()->Control()->Height(), 30) << "and grows to its lines";
        EXPECT_EQ(D.XDialog()->ClientHeight(), 15 + 50 + D.XText()->Control()->Height());
    }, mrYes);
    Screen->OverrideMonitors({});
}

// A long caption beside its picture gets the width it needs: seven pixels a character would wrap
// "Ano, příště se neptat" in DejaVu Sans and clip its second line.
TEST_F(ZpDialogPartsFactoryTest, ALongButtonCaptionStaysOnOneLine)
{
    TZpMsgDlg Dlg;
    Dlg.SetMsgType(mtConfirmation);
    Dlg.SetMsgText(QStringLiteral("Chcete ukončit Zephro?"));
    Dlg.SetMsgButtons(TMsgDlgButtons{mbYes, mbNo, mbYesToAll});
    int Third = -1;
    for (std::size_t I = 0; I < cButtonsDefinition.size(); ++I)
        if (cButtonsDefinition[I].Kind == mbYesToAll)
            Third = int(I);
    ASSERT_GE(Third, 0);
    const QString Long = QStringLiteral("Ano, příště se neptat");
    Dlg.Strings()->SetFTxt(Third, Long);
    Run(Dlg, [&](TZpMsgDlg &D) {
        auto *Yes = dynamic_cast<TZpButton *>(D.XButton(Third)->Control());
        auto *No = dynamic_cast<TZpButton *>(D.XButton(int(std::find_if(cButtonsDefinition.begin(),
            cButtonsDefinition.end(), [](const auto &B) { return B.Kind == mbNo; }) - cButtonsDefinition.begin()))
                                                ->Control());
        ASSERT_NE(Yes, nullptr);
        ASSERT_NE(No, nullptr);
        EXPECT_EQ(Yes->Text(), Long);
        EXPECT_GE(Yes->ImageIndex(), 0) << "the caption shares the button with a picture";
        EXPECT_GT(Yes->Width(), 7 * int(Long.length())) << "wider than seven pixels a character";
        EXPECT_GE(Yes->Width(), Yes->GetMinimalWidth()) << "room for the picture and the caption's one line";
        EXPECT_EQ(No->Width(), 90) << "a short caption keeps the usual width";
        // The row of buttons still fits the box, twenty pixels apart and from its edges.
        EXPECT_GE(D.XDialog()->ClientWidth(), Yes->Left() + Yes->Width() + 20);
    }, mrNo);
}

TEST_F(ZpDialogPartsFactoryTest, EveryPartKeepsItsInterface)
{
    TZpForm Form(nullptr);
    Form.SetBounds(0, 0, 400, 300);
    TZpDialogPartsFactory Parts;

    IZpDlgCheckBox *Check = Parts.CreateCheckBox(&Form, &Form);
    int Changes = 0;
    Check->SetOnChange([&](TObject *) { ++Changes; });
    Check->SetCaption1(QStringLiteral(" zavři po dokončení "));
    EXPECT_GT(Check->Control()->Width(), 80) << "sized to its caption";
    Check->SetChecked(true);
    Check->SetChecked(true);
    EXPECT_TRUE(Check->GetChecked());
    Check->SetChecked(false);
    EXPECT_EQ(Changes, 2) << "OnChange fires for each change, not for an equal value";

    IZpDlgEdit *Edit = Parts.CreateEdit(&Form, &Form);
    Edit->SetCaption(QStringLiteral("Hotovo"));
    Edit->SetLabelWidth(60);
    Edit->SetTextValue(QStringLiteral("42"));
    EXPECT_EQ(Edit->Caption(), QStringLiteral("Hotovo"));
    EXPECT_EQ(Edit->GetTextValue(), QStringLiteral("42"));

    IZpDlgProgressBar *Bar = Parts.CreateProgressBar(&Form, &Form);
    Bar->SetMaxValue(120);
    Bar->SetPosition(30);
    EXPECT_EQ(Bar->MaxValue(), 120);
    EXPECT_EQ(Bar->Position(), 30);

    IZpDlgBevel *Bevel = Parts.CreateBevel(&Form, &Form);
    Bevel->SetShapeSpacer();
    EXPECT_EQ(dynamic_cast<TZpBevel *>(Bevel->Control())->Shape(), bsSpacer);

    IZpDlgGroupBox *Box = Parts.CreateGroupBox(&Form, &Form);
    Box->SetCaption(QStringLiteral("Průběh"));
    EXPECT_EQ(Box->Caption(), QStringLiteral("Průběh"));

    IZpDlgTreeView *Tree = Parts.CreateTreeView(&Form, &Form);
    IZpDlgTreeNode *A = Tree->AddChild(QStringLiteral("Start"));
    IZpDlgTreeNode *B = Tree->AddChild(QStringLiteral("Konec"));
    B->SetImageIndex(96);
    EXPECT_EQ(Tree->GetFirstNode(), A);
    EXPECT_EQ(A->GetNextSibling(), B);
    EXPECT_EQ(B->GetNextSibling(), nullptr);
    EXPECT_EQ(B->ImageIndex(), 96);
    Tree->SetSelected(B);
    EXPECT_EQ(Tree->Selected(), B);
    Tree->SetOption(0, true);
    EXPECT_TRUE(dynamic_cast<TZpTreeView *>(Tree->Control())->MultiSelect());
    Tree->Clear();
    EXPECT_EQ(Tree->GetFirstNode(), nullptr);
    EXPECT_EQ(Tree->Selected(), nullptr);

    IZpDlgButton *Button = Parts.CreateButton(&Form, &Form);
    int Pressed = 0;
    Button->SetModalResult(mrRetry);
    Button->SetOnPress([&](TObject *) { ++Pressed; });
    Button->Press();
    EXPECT_EQ(Pressed, 1);
    EXPECT_EQ(Form.ModalResult(), mrRetry);
}

TEST_F(ZpDialogPartsFactoryTest, StatusAndProgressDialogsBuildOfTheRealParts)
{
    {
        TZpDlgStatus Status(nullptr);
        Status.ShowProgres(true, QStringLiteral("Export"), QStringLiteral("Načítám studenty..."), 0, 10);
        ASSERT_NE(Status.Dlg(), nullptr);
        EXPECT_NE(dynamic_cast<TZpLabel *>(Status.Dlg()->InfoLabel()->Control()), nullptr);
        Status.SetProgress(4);
        EXPECT_EQ(Status.ProgressValue(), 4);
        Status.Hide();
    }
    TManualClock Clock;
    TClockGuard ClockGuard{Clock};
    TZpDlgProgress Progress;
    Progress.OnRowCount = [](TObject *, int &Count) { Count = 2; };
    int Rows = 0;
    Progress.OnNext = [&](TObject *) { ++Rows; };
    Progress.SetAutoClose(true);
    EXPECT_NO_THROW(Progress.Execute());
    EXPECT_EQ(Rows, 2);
}

TEST(ZpDialogPartsRegistration, PartsRegisteredAlreadyStay)
{
    DialogPartsTest::DialogPartsScope StandIns;
    {
        TZpDialogPartsRegistration Program;
        EXPECT_FALSE(Program.Registered());
        EXPECT_EQ(ZpDialogParts(), &StandIns.Parts);
    }
    EXPECT_EQ(ZpDialogParts(), &StandIns.Parts) << "a registration that did not register does not unregister";
}

} // namespace
