// The task-bar button: stored and clamped values, the launcher entry's signal on a private
// session bus once the form has a window, the limits of the thumbnail buttons and of the menu.
#include "DesktopTestSupport.h"

#include "package/tabs/ZpWinTaskbar.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DesktopTest;
using S = TZpTaskBarProgressState;

namespace {

// Runs the task-bar component on a form against a private session bus, where a listener collects
// the launcher entry's signals. Setters store and clamp their values at once; a signal leaves only
// when the form has a window, and values set earlier wait for CheckApplyChanges or the form's
// first showing. Updates() has to be called before the collected signals are read, as it waits for
// those under way. Other tests cover thumbnail buttons, previews and tab properties through the
// component's own methods, and the last ones use no fixture because they need a missing bus or a
// menu instead.
class WinTaskbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Bus.Started()) << Bus.Error().toStdString();
        Listener = std::make_unique<TLauncherListener>(Bus.Connect());
        Form.reset(new TForm(nullptr));
        // The form is given as owner, so the fixture keeps a plain pointer that must not be used
        // once Form is reset.
        Taskbar = new TZpWinTaskbar(Form.get());
    }
    void TearDown() override
    {
        // The form goes while listener and bus still stand. Bus is a member and ends after this
        // method.
        Form.reset();
        Listener.reset();
    }
    // The updates that arrived by now.
    const std::vector<QVariantMap> &Updates()
    {
        // Returns the listener's live list, not a copy. After one call a test may read
        // Listener->Updates directly for the signals sent so far.
        EXPECT_TRUE(Listener->Barrier());
        return Listener->Updates;
    }

    TSessionBusFixture Bus;
    std::unique_ptr<TLauncherListener> Listener;
    std::unique_ptr<TForm> Form;
    TZpWinTaskbar *Taskbar = nullptr;
};

TEST_F(WinTaskbarTest, ProgressValuesAreClampedToTheMaximum)
{
    EXPECT_EQ(Taskbar->ProgressMaxValue(), 100);
    EXPECT_EQ(Taskbar->ProgressValue(), 0);
    EXPECT_EQ(Taskbar->ProgressState(), S::None);
    Taskbar->SetProgressValue(150);
    EXPECT_EQ(Taskbar->ProgressValue(), 100);
    Taskbar->SetProgressValue(-5);
    EXPECT_EQ(Taskbar->ProgressValue(), 0);
    Taskbar->SetProgressValue(70);
    // Lowering the maximum pulls the value along: 70 becomes 40. A maximum of -3 is taken as 0,
    // which leaves 0 as the value too.
    Taskbar->SetProgressMaxValue(40);
    EXPECT_EQ(Taskbar->ProgressMaxValue(), 40);
    EXPECT_EQ(Taskbar->ProgressValue(), 40);
    Taskbar->SetProgressMaxValue(-3);
    EXPECT_EQ(Taskbar->ProgressMaxValue(), 0);
    EXPECT_EQ(Taskbar->ProgressValue(), 0);
}

TEST_F(WinTaskbarTest, ValuesSetBeforeTheWindowGoOutWithTheNextCheck)
{
    // Without a window there is nothing to send for, which the test relies on up to HandleNeeded.
    ASSERT_FALSE(Form->HandleAllocated());
    Taskbar->SetProgressState(S::Normal);
    Taskbar->SetProgressValue(40);
    Taskbar->SetOverlayHint(QStringLiteral("Tisk"));
    Taskbar->SetToolTip(QStringLiteral("Zephro"));
    EXPECT_TRUE(Updates().empty());
    EXPECT_TRUE(Taskbar->ChangesNeedToBeApplied());

    Form->HandleNeeded();
    Taskbar->CheckApplyChanges();
    // Four setters were called, but the check sends one signal with the combined state.
    ASSERT_EQ(Updates().size(), 1u);
    const QVariantMap &U = Listener->Updates[0];
    // The signal carries a fraction of the maximum: 40 of 100 is 0.4.
    EXPECT_DOUBLE_EQ(U.value("progress").toDouble(), 0.4);
    EXPECT_TRUE(U.value("progress-visible").toBool());
    EXPECT_FALSE(U.value("urgent").toBool());
    EXPECT_EQ(Listener->Uris[0], LauncherEntry::AppUri());
    EXPECT_TRUE(Listener->Uris[0].startsWith("application://"));
    EXPECT_FALSE(Taskbar->ChangesNeedToBeApplied());
    // Nothing pending: a further check sends nothing.
    Taskbar->CheckApplyChanges();
    EXPECT_EQ(Updates().size(), 1u);
}

TEST_F(WinTaskbarTest, EachStateShowsAsTheDocksCan)
{
    // With the window in place each setter sends by itself, so no CheckApplyChanges is needed
    // here.
    Form->HandleNeeded();
    Taskbar->SetProgressValue(25);
    struct Case
    {
        S State;
        bool Visible;
        bool Urgent;
    };
    // Each state differs from the one before it, so each round is a real change. Error is the
    // state that also raises "urgent", and the fraction of 0.25 is sent even where the bar is
    // hidden.
    const Case Cases[] = {
        {S::Normal, true, false},
        {S::Indeterminate, false, false},
        {S::Paused, true, false},
        {S::Error, true, true},
        {S::None, false, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(ZpProgressFlag(C.State));
        Taskbar->SetProgressState(C.State);
        ASSERT_FALSE(Updates().empty());
        const QVariantMap &U = Listener->Updates.back();
        EXPECT_EQ(U.value("progress-visible").toBool(), C.Visible);
        EXPECT_EQ(U.value("urgent").toBool(), C.Urgent);
        EXPECT_DOUBLE_EQ(U.value("progress").toDouble(), 0.25);
    }
}

TEST_F(WinTaskbarTest, TheFirstShowingOfTheFormInitialisesTheButton)
{
    Taskbar->SetProgressState(S::Normal);
    Taskbar->SetProgressValue(10);
    // Neither HandleNeeded nor CheckApplyChanges is called: showing the form must create the
    // window and send the stored values.
    Form->Show();
    ASSERT_FALSE(Updates().empty());
    EXPECT_DOUBLE_EQ(Listener->Updates.back().value("progress").toDouble(), 0.1);
    // The form goes first: its handler is left behind without a form.
    Form.reset();
}

TEST_F(WinTaskbarTest, AtMostSevenThumbnailButtons)
{
    for (int I = 0; I < 7; ++I)
        Taskbar->TaskBarButtons()->Add()->SetHint(QStringLiteral("Tlačítko %1").arg(I));
    // A catch block is used because the text of the exception is checked as well as its type.
    try {
        Taskbar->TaskBarButtons()->Add();
        FAIL() << "an eighth button was added";
    } catch (const EZpWinTaskbarException &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Windows taskbar only supports 7 buttons on preview tabs"));
    }
    // The refused button must not remain in the collection.
    EXPECT_EQ(Taskbar->TaskBarButtons()->Count(), 7);
    const TZpThumButtonArray A = Taskbar->TaskBarButtons()->GetButtonArray();
    ASSERT_EQ(A.size(), 7u);
    // The id is the button's zero-based position, the same number that a click reports.
    EXPECT_EQ(A[2].iId, 2u);
    EXPECT_EQ(A[2].dwMask, THB_ICON | THB_FLAGS | THB_TOOLTIP);
    EXPECT_EQ(Taskbar->TaskBarButtons()->Items(2)->Hint(), QStringLiteral("Tlačítko 2"));
    EXPECT_FALSE(Taskbar->TaskBarButtons()->ButtonsAdded());
}

TEST_F(WinTaskbarTest, ButtonHintAndFlags)
{
    TZpThumbBarButton *B = Taskbar->TaskBarButtons()->Add();
    EXPECT_EQ(B->Button().dwFlags, 0u);
    B->SetButtonState({TZpThumbButtonState::Hidden, TZpThumbButtonState::DismissOnClick});
    // Two states are asked for and three flags come out: the disabled flag is set without being
    // named.
    EXPECT_EQ(B->Button().dwFlags, THBF_DISABLED | THBF_HIDDEN | THBF_DISMISSONCLICK);
    // 258 letters and a character of two units: the pair does not fit the 259 places whole.
    const QString Long = QString(258, QChar('x')) + QString::fromUtf8("😀");
    B->SetHint(Long);
    EXPECT_EQ(B->Hint(), QString(258, QChar('x')));
}

TEST_F(WinTaskbarTest, ThumbnailClickNamesItsButton)
{
    for (int I = 0; I < 3; ++I)
        Taskbar->TaskBarButtons()->Add();
    TObject *Sender = nullptr;
    int Id = -1;
    Taskbar->OnThumbButtonClick = [&](TObject *S, int A) {
        Sender = S;
        Id = A;
    };
    Taskbar->DoThumbButtonNotify(2);
    EXPECT_EQ(Sender, Taskbar->TaskBarButtons()->Items(2));
    EXPECT_EQ(Id, 2);
    // Cleared so that the sender of the first click cannot pass for one of the second.
    Sender = nullptr;
    // Three buttons have the ids 0 to 2, so 3 belongs to none and the event must not fire.
    Taskbar->DoThumbButtonNotify(3);
    EXPECT_EQ(Sender, nullptr);
}

TEST_F(WinTaskbarTest, APreviewBitmapMustHaveThirtyTwoBits)
{
    // The handler receives the height before the width, while SetSize takes the width first.
    Taskbar->OnThumbPreviewRequest = [](TObject *, int H, int W, TBitmap *B) {
        B->SetSize(W, H);
        B->SetPixelFormat(pf24bit);
    };
    EXPECT_THROW(Taskbar->DoThumbPreviewRequest(40, 60), EInvalidGraphicOperation);
    Taskbar->OnThumbPreviewRequest = [](TObject *, int H, int W, TBitmap *B) {
        B->SetSize(W, H);
        B->SetPixelFormat(pf32bit);
    };
    EXPECT_NO_THROW(Taskbar->DoThumbPreviewRequest(40, 60));
}

TEST_F(WinTaskbarTest, TabPropertyPairsExcludeEachOther)
{
    using P = TZpThumbTabProperty;
    struct Case
    {
        TZpThumbTabProperties Before, Asked, Result;
    };
    // When both of a pair are asked for, the one not set before wins: with AppThumbAlways in
    // place, asking for both gives AppThumbWhenActive. With neither in place the "always" one is
    // kept. Properties outside a pair pass unchanged.
    const Case Cases[] = {
        {{P::AppThumbAlways}, {P::AppThumbAlways, P::AppThumbWhenActive}, {P::AppThumbWhenActive}},
        {{}, {P::AppThumbAlways, P::AppThumbWhenActive}, {P::AppThumbAlways}},
        {{P::AppPeekWhenActive}, {P::AppPeekAlways, P::AppPeekWhenActive}, {P::AppPeekAlways}},
        {{}, {P::CustomizedPreview, P::AppPeekAlways}, {P::CustomizedPreview, P::AppPeekAlways}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Asked.ToInt());
        // Each round sets its own starting point, as the outcome depends on what was set before.
        Taskbar->SetTabProperties(C.Before);
        Taskbar->SetTabProperties(C.Asked);
        EXPECT_EQ(Taskbar->TabProperties(), C.Result);
    }
}

TEST_F(WinTaskbarTest, ClipRegionEdges)
{
    TZpPreviewClipRegion R;
    int Changes = 0;
    R.OnChange = [&](TObject *) { ++Changes; };
    R.SetLeft(10);
    R.SetTop(5);
    R.SetWidth(30);
    R.SetHeight(20);
    EXPECT_EQ(R.Bounds(), TRect(10, 5, 40, 25));
    R.SetWidth(30);
    // Five setters but four changes: the second width of 30 equals the first and fires nothing.
    // The edges are sums, 10 + 30 = 40 and 5 + 20 = 25.
    EXPECT_EQ(Changes, 4);
    Taskbar->SetPreviewClipRegion(&R);
    EXPECT_EQ(Taskbar->PreviewClipRegion()->Bounds(), TRect(10, 5, 40, 25));
}

TEST(WinTaskbarNoBusTest, WithoutASessionBusValuesAreKeptAndNothingGoesOut)
{
    // The address has to be changed before the component is made. The inner block then frees the
    // form and the component before the address is set again.
    Desktop::SetSessionBusAddress(QStringLiteral("unix:path=/nonexistent/zephro-test-bus"));
    {
        std::unique_ptr<TForm> Form(new TForm(nullptr));
        auto *Taskbar = new TZpWinTaskbar(Form.get());
        Form->HandleNeeded();
        EXPECT_FALSE(Taskbar->TaskbarIsAvailable());
        Taskbar->SetProgressValue(30);
        EXPECT_EQ(Taskbar->ProgressValue(), 30);
        EXPECT_FALSE(Taskbar->ActivateTab());
        Taskbar->CheckApplyChanges();
        EXPECT_EQ(Taskbar->ProgressValue(), 30);
    }
    Desktop::SetSessionBusAddress(QString());
}

TEST(TaskBarMenuTest, OnlyOneInstancePerApplication)
{
    // Held by pointer so that the first menu can be freed in the middle of the test.
    auto First = std::make_unique<TZpTaskBarMenu>(nullptr);
    try {
        TZpTaskBarMenu Second(nullptr);
        FAIL() << "a second menu was made";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Only one instance of this component can be used per application!"));
    }
    First.reset();
    // Works only if the failed second menu left no trace and the first one gave up its place when
    // it was freed.
    EXPECT_NO_THROW(TZpTaskBarMenu Again(nullptr));
}

TEST(TaskBarMenuTest, TheButtonsMenuRequestShowsTheMenuLater)
{
    TZpTaskBarMenu Menu(nullptr);
    int Shown = 0;
    Menu.OnPopup = [&](TObject *) { ++Shown; };
    // The request through the application's main window, and to the menu's own window.
    TMessage Request{TZpTaskBarMenu::WM_TASKBARMENUREQUEST, 0, 0, 0};
    // True means that the hook has taken the message; an unrelated message below gives false.
    EXPECT_TRUE(GuiApplication()->CallHooks(Request));
    SendMessage(Menu.HookHandle(), TZpTaskBarMenu::WM_TASKBARMENUREQUEST);
    // Both requests merely post a message, so nothing pops up until the queue is dispatched. The
    // two popups then stand for the two ways in.
    EXPECT_EQ(Shown, 0);
    DispatchPostedMessages();
    EXPECT_EQ(Shown, 2);
    TMessage Other{WM_NULL, 0, 0, 0};
    EXPECT_FALSE(GuiApplication()->CallHooks(Other));
}

} // namespace
