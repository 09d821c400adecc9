/*
 * Exercises the timer buttons, the stacked up and down pair, and the numeric edit that carries
 * such a pair at its right edge. The controls are driven through synthetic keys, mouse events and
 * direct click calls, then checked by text, validity, focus state and pixel bounds. Repeat timing
 * runs on a manual clock, and beeps go to a counter hooked in for one test. Values carry from step
 * to step within a test, so reordering steps changes what is expected.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpSpinEdit.h"
#include "platform/Application.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace ControlsTest;

namespace {

// Counts the beeps while it lives.
class TBeepCounter
{
public:
    // Count is declared ahead of FOld, so it is already 0 when the hook that writes to it is
    // installed. The hook holds this, which ties the counter to one address while it is in place.
    TBeepCounter() : FOld(SetMessageBeepHook([this](UINT) { ++Count; })) {}
    // Puts the earlier hook back; nested counters therefore have to end in reverse order of
    // creation, as locals do.
    ~TBeepCounter() { SetMessageBeepHook(std::move(FOld)); }
    int Count = 0;

private:
    TMessageBeepHook FOld;
};

class SpinEditTest : public BaseTest::TFormTest
{
protected:
    TZpSpinEdit *NewSpin()
    {
        auto *E = new TZpSpinEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 150, 21);
        return E;
    }
};

TEST_F(SpinEditTest, TheFiveKindsOfTimerButtons)
{
    const std::pair<TBtnClass, int> Kinds[] = {
        {TBtnClass::Of<TTimerZpImBtnSpinPlus>(), 557},
        {TBtnClass::Of<TTimerZpImBtnSpinMinus>(), 558},
        {TBtnClass::Of<TTimerZpImBtnComboOpen>(), 558},
        {TBtnClass::Of<TTimerZpImBtnDialogOpen>(), 132},
        {TBtnClass::Of<TTimerZpImBtnContentDelete>(), 353},
    };
    for (const auto &[Class, Image] : Kinds) {
        SCOPED_TRACE(Class.ClassName().toStdString());
        std::unique_ptr<TTimerZpImBtn> B(Class.Create(nullptr));
        EXPECT_EQ(B->ImageIndex(), Image);
        EXPECT_EQ(B->Options(), TZpImBtnOptions{aiboWordWrap});
        EXPECT_FALSE(B->TabStop());
        EXPECT_FALSE(B->TabStopWanted());
        EXPECT_TRUE(B->TimeBtnState().Empty());
        EXPECT_TRUE(B->HideFocusRect());
    }
    auto *B = new TTimerZpImBtn(Form.get());
    B->SetParent(Form.get());
    B->SetBounds(10, 10, 20, 20);
    EXPECT_TRUE(B->CanFocus());
    B->SetTimeBtnState({tbCannotHaveFocus, tbFocusRect});
    EXPECT_FALSE(B->CanFocus());
    EXPECT_FALSE(B->HideFocusRect());
    B->SetReadOnly(true);
    EXPECT_FALSE(B->TabStop()) << "not changed automatically, and not wanted";
}

TEST_F(SpinEditTest, ThePairStacksItsButtonsWithOnePixelOverlap)
{
    auto *P = new TSpinButtonEx(Form.get());
    P->SetParent(Form.get());
    EXPECT_EQ(P->Width(), 20);
    EXPECT_EQ(P->Height(), 25);
    struct Case
    {
        int H, Upper, LowerTop, LowerHeight;
    };
    // The upper button takes half the height rounded up, and the lower one starts a pixel before
    // its end. For height 24 that is 12 above, a top of 11 and 24 - 11 = 13 below; for 41 it is
    // 21, 20 and 21.
    for (Case C : {Case{25, 13, 12, 13}, Case{24, 12, 11, 13}, Case{41, 21, 20, 21}}) {
        P->SetBounds(0, 0, 18, C.H);
        EXPECT_EQ(P->UpButton()->BoundsRect(), TRect(0, 0, 18, C.Upper)) << C.H;
        EXPECT_EQ(P->DownButton()->BoundsRect(), TRect(0, C.LowerTop, 18, C.LowerTop + C.LowerHeight)) << C.H;
    }
    EXPECT_EQ(P->UpButton()->TimeBtnState(), TTimeBtnStateEx{tbAllowTimer});
    EXPECT_TRUE(P->UpButton()->DisableFocus());

    int Up = 0, Down = 0;
    P->OnUpClick = [&](TObject *S) {
        EXPECT_EQ(S, P);
        ++Up;
    };
    P->OnDownClick = [&](TObject *) { ++Down; };
    P->SetFocus();
    EXPECT_TRUE(P->UpButton()->TimeBtnState().Contains(tbFocusRect)) << "the focused button shows the focus";
    // An arrow key both clicks its button and moves the focus to it, so the Space that follows
    // clicks the lower button again and brings Down to 2.
    PressKey(P, Qt::Key_Down);
    EXPECT_EQ(Down, 1);
    EXPECT_EQ(P->FocusedButton(), P->DownButton());
    EXPECT_TRUE(P->DownButton()->TimeBtnState().Contains(tbFocusRect));
    EXPECT_FALSE(P->UpButton()->TimeBtnState().Contains(tbFocusRect));
    PressKey(P, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(Down, 2);
    PressKey(P, Qt::Key_Up);
    EXPECT_EQ(Up, 1);

    // The up button's own switch is kept apart from the pair's: after the pair goes off and on
    // again, the up button is still disabled while the lower one comes back.
    P->SetEnabledUp(false);
    EXPECT_FALSE(P->UpButton()->Enabled());
    EXPECT_TRUE(P->DownButton()->Enabled());
    P->SetEnabled(false);
    EXPECT_FALSE(P->DownButton()->Enabled());
    P->SetEnabled(true);
    EXPECT_FALSE(P->UpButton()->Enabled());
    EXPECT_TRUE(P->DownButton()->Enabled());
}

TEST_F(SpinEditTest, AHeldArrowRepeatsAt400ThenEvery100Milliseconds)
{
    TManualClock Clock;
    const TClockGuard Guard(Clock);
    TZpSpinEdit *E = NewSpin();
    E->SetValue(Variant(0));
    TTimerZpImBtn *Up = E->Button()->UpButton();
    const QPoint Mid(Up->Width() / 2, Up->Height() / 2);
    SendMouse(Up, QEvent::MouseButtonPress, Mid);
    EXPECT_TRUE(E->Focused()) << "the arrow gives the focus to the edit";
    // The first step falls at 400 ms, the second at 500; the further 300 ms bring those at 600,
    // 700 and 800, so the text reaches 5 before the release.
    Clock.Advance(399);
    EXPECT_EQ(E->Text(), "0");
    Clock.Advance(1);
    EXPECT_EQ(E->Text(), "1");
    Clock.Advance(99);
    EXPECT_EQ(E->Text(), "1");
    Clock.Advance(1);
    EXPECT_EQ(E->Text(), "2");
    Clock.Advance(300);
    EXPECT_EQ(E->Text(), "5");
    SendMouse(Up, QEvent::MouseButtonRelease, Mid);
    EXPECT_EQ(E->Text(), "6") << "the click itself counts too";
    EXPECT_EQ(Up->RepeatTimer(), nullptr);
    Clock.Advance(1000);
    EXPECT_EQ(E->Text(), "6") << "released: no more steps";
}

TEST_F(SpinEditTest, ValuesLimitsAndValidity)
{
    TZpSpinEdit *E = NewSpin();
    EXPECT_TRUE(E->RequiredValue());
    E->SetMinValue(10);
    E->SetMaxValue(200);
    E->SetIncrement(10);
    EXPECT_EQ(E->Text(), "") << "limits alone leave the text";
    EXPECT_EQ(E->Value().AsInteger(), 10) << "empty and required: the minimum";
    EXPECT_FALSE(E->Valid());
    // The empty edit counts as the minimum, 10, and the step adds the increment: 10 + 10 = 20.
    E->UpClick(nullptr);
    EXPECT_EQ(E->Text(), "20");
    EXPECT_TRUE(E->Valid());
    E->SetValue(Variant(190));
    E->UpClick(nullptr);
    EXPECT_EQ(E->Text(), "200");
    E->UpClick(nullptr);
    EXPECT_EQ(E->Text(), "200") << "stops at the maximum";
    E->SetMinValue(5);
    E->SetValue(Variant(4.6));
    EXPECT_EQ(E->Text(), "5") << "truncated, then limited";
    // Rounding would also turn 4.6 into 5, so this value is the one that shows truncation: 150.9
    // gives 150, not 151.
    E->SetValue(Variant(150.9));
    EXPECT_EQ(E->Text(), "150");
    EXPECT_EQ(E->SelStart(), 3) << "the caret at the end";
    E->SetAsInteger(1000);
    EXPECT_EQ(E->Text(), "200");

    struct Case
    {
        const char *Text;
        bool Valid;
    };
    // SetText keeps text outside the limits, here 5 to 200, and leaves the judgement to Valid: 300
    // is refused for its size, 007, +50 and 50.0 for their form, while a leading space is
    // accepted.
    for (Case C : {Case{"007", false}, Case{"+50", false}, Case{"50.0", false}, Case{"300", false},
             Case{"abc", false}, Case{" 50", true}, Case{"50", true}}) {
        E->SetText(C.Text);
        EXPECT_EQ(E->Valid(), C.Valid) << C.Text;
    }

    TZpSpinEdit *Free = NewSpin();
    Free->SetRequiredValue(false);
    EXPECT_TRUE(Free->Value().IsNull());
    EXPECT_TRUE(Free->Valid());
    EXPECT_TRUE(Free->Empty());
    Free->SetValue(Variant(-123456));
    EXPECT_EQ(Free->Text(), "-123456") << "equal limits: none apply";
    Free->SetValue(Null());
    EXPECT_EQ(Free->Text(), "");
    // Without limits a step stays in the 32-bit range rather than wrapping around.
    Free->SetAsInteger(INT_MAX);
    Free->UpClick(nullptr);
    EXPECT_EQ(Free->Text(), QString::number(INT_MAX));
    Free->SetAsInteger(INT_MIN);
    Free->DownClick(nullptr);
    EXPECT_EQ(Free->Text(), QString::number(INT_MIN));
}

TEST_F(SpinEditTest, KeysStepsBeepsAndTheChangeGate)
{
    TBeepCounter Beeps;
    TZpSpinEdit *E = NewSpin();
    E->SetValue(Variant(5));
    int Changes = 0;
    E->OnChange = [&](TObject *) { ++Changes; };
    E->SetFocus();
    PressKey(E, Qt::Key_Up);
    EXPECT_EQ(E->Text(), "6");
    EXPECT_EQ(Changes, 1) << "one change per step";
    PressKey(E, Qt::Key_Down);
    PressKey(E, Qt::Key_Down);
    EXPECT_EQ(E->Text(), "4");
    EXPECT_EQ(Changes, 3);

    // With the 4 selected, the first digit replaces it; the a is dropped and the 2 appended, which
    // gives 12.
    E->SelectAll();
    TypeText(E, "1a2");
    EXPECT_EQ(E->Text(), "12");
    EXPECT_EQ(Beeps.Count, 1) << "the letter beeps once and is dropped";
    // A minus is taken even behind digits, so the text becomes 12-, the value that the refused
    // steps below must leave alone.
    TypeText(E, "-");
    EXPECT_EQ(Beeps.Count, 1);

    E->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    E->UpClick(nullptr);
    EXPECT_EQ(E->Text(), "12-");
    // The gate is lifted again so that the next refusal comes from the read-only state alone.
    E->OnCanChange = nullptr;

    E->SetReadOnly(true);
    EXPECT_FALSE(E->Button()->UpButton()->Enabled());
    E->UpClick(nullptr);
    EXPECT_EQ(Beeps.Count, 2) << "a step on a read-only edit beeps";
    EXPECT_EQ(E->Text(), "12-");
    E->SetReadOnly(false);
    EXPECT_TRUE(E->Button()->DownButton()->Enabled());
}

TEST_F(SpinEditTest, TheArrowsSitAtTheRightEdgeAtEveryDPI)
{
    TZpSpinEdit *E = NewSpin();
    const TRect C = E->ClientRect();
    EXPECT_EQ(E->Button()->BoundsRect(), TRect(C.Width() - 20, 0, C.Width(), C.Height()));
    EXPECT_EQ(E->GetEditRect(), TRect(2, 0, C.Width() - 22, C.Height()));

    // 144 DPI is 1.5 times 96. Scaling the 20-pixel width would give 30, but the expected 28
    // follows the image size.
    auto Big = BaseTest::ShownForm(400, 200, 144);
    auto *S = new TZpSpinEdit(Big.get());
    S->SetParent(Big.get());
    S->SetBounds(10, 10, 225, 32);
    EXPECT_EQ(S->Button()->Width(), 28) << "24-pixel images + 4";
    EXPECT_EQ(S->Button()->Left() + S->Button()->Width(), S->ClientWidth());
}

} // namespace
