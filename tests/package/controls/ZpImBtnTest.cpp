/*
 * Drives an image button on a test form through code calls, mouse events and key events, and
 * checks the states, events and pixels that result. The fixture's form parents the buttons in most
 * tests, and handlers write into local counters or logs, so the order of events can be compared as
 * one list. The lock test replaces the clock instead of waiting. Tests that open a modal menu or
 * form queue their input first, because the opening call does not return until the menu or form
 * has closed.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"

#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ControlsTest;

namespace {

// A menu that records where it was asked to open instead of opening.
class TRecordingMenu : public TZpPopupMenu
{
public:
    // The log is borrowed and must outlive the menu. The button's handlers in the test write to
    // the same log, which is what makes their order relative to the popup visible.
    explicit TRecordingMenu(std::vector<QString> *Log) : TZpPopupMenu(nullptr), FLog(Log) {}
    void Popup(int X, int Y) override
    {
        At = TPoint(X, Y);
        FLog->push_back(QStringLiteral("popup"));
    }
    TPoint At{-1, -1};

private:
    std::vector<QString> *FLog;
};

class ImBtnTest : public BaseTest::TFormTest
{
protected:
    template <class T = TZpImBtn>
    T *NewButton(int X = 10, int Y = 10, const QString &Name = QString())
    {
        auto *B = new T(Form.get());
        B->SetParent(Form.get());
        // Other tests count on this size: x = 95 falls on the drop mark, x = 150 lies outside, and
        // (0, 25) is the lower left corner.
        B->SetBounds(X, Y, 100, 25);
        if (!Name.isEmpty())
            B->SetName(Name);
        return B;
    }
};

TEST_F(ImBtnTest, DefaultsPresetsAndTheImageOfTheModalResult)
{
    TZpImBtn *B = NewButton();
    EXPECT_EQ(B->Width(), 100);
    EXPECT_EQ(B->ImageIndex(), -1);
    EXPECT_EQ(B->Options(), TZpImBtnOptions{aiboWordWrap});
    // 32 is 1 << 5, so this pins the bit of the word wrap option and not just its name.
    EXPECT_EQ(B->Options().ToInt(), 32u);
    EXPECT_EQ(B->GroupIndex(), -1);
    EXPECT_EQ(B->BtnStyle(), absNormal);
    EXPECT_TRUE(B->TabStopWanted());
    EXPECT_FALSE(B->ControlStyle().Contains(csDoubleClicks));
    // NewButton overwrites the size, so the built-in 75 x 25 can be seen only on a button made
    // directly.
    TZpImBtn Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 75);
    EXPECT_EQ(Fresh.Height(), 25);

    B->SetImageIndex(12);
    // An image set by hand counts as stored. Once a modal result picks the image it can be derived
    // again, and the flag goes back to false.
    EXPECT_TRUE(B->ImageIndexStored());
    B->SetModalResult(mrCancel);
    EXPECT_EQ(B->ImageIndex(), 95) << "a new modal result replaces an image set before";
    EXPECT_FALSE(B->ImageIndexStored());
    // mrClose has no image of its own, so the index drops to -1 instead of keeping the 95 of
    // mrCancel.
    B->SetModalResult(mrClose);
    EXPECT_EQ(B->ImageIndex(), -1);
    const std::pair<int, int> Table[] = {{mrOk, 96}, {mrYes, 96}, {mrNo, 95}, {mrAbort, 39}, {mrRetry, 357},
        {mrIgnore, 358}, {mrAll, 178}, {mrYesToAll, 178}, {mrNoToAll, 179}, {mrHelp, -1}, {0, -1}};
    for (auto [Result, Image] : Table)
        EXPECT_EQ(ZpImBtnDefaultImage(Result), Image) << Result;

    auto *Ok = NewButton<TZpButtonOk>();
    EXPECT_TRUE(Ok->Default());
    EXPECT_FALSE(Ok->Cancel());
    EXPECT_EQ(Ok->ModalResult(), mrOk);
    EXPECT_EQ(Ok->Caption(), QStringLiteral("&OK"));
    EXPECT_EQ(Ok->ImageIndex(), 96);
    auto *Cancel = NewButton<TZpButtonCancel>();
    EXPECT_TRUE(Cancel->Cancel());
    EXPECT_FALSE(Cancel->Default());
    EXPECT_EQ(Cancel->ModalResult(), mrCancel);
    EXPECT_EQ(Cancel->Caption(), QStringLiteral("&Storno"));
    EXPECT_EQ(Cancel->ImageIndex(), 95);
}

TEST_F(ImBtnTest, LayoutWithoutCaptionsAndWordWrapThroughOptions)
{
    TZpImBtn *B = NewButton();
    B->SetLayout(blGlyphTop);
    EXPECT_EQ(B->Layout(), blGlyphLeft) << "no caption: the icon stays left";
    B->SetCaption("Uložit");
    // The layout is set again after each caption change, so the test does not depend on what
    // became of the value refused before.
    B->SetLayout(blGlyphTop);
    EXPECT_EQ(B->Layout(), blGlyphTop);
    B->SetCaption("");
    B->SetLayout(blGlyphRight);
    EXPECT_EQ(B->Layout(), blGlyphLeft);
    // Either caption is enough: the first one is still empty here, yet the right-hand layout is
    // accepted.
    B->SetCaption2("druhý");
    B->SetLayout(blGlyphRight);
    EXPECT_EQ(B->Layout(), blGlyphRight);

    // The new set lacks aiboWordWrap, which must turn wrapping off in the caption object. The
    // lines after it check the opposite direction.
    B->SetOptions({aiboCancel});
    EXPECT_FALSE(B->CaptionInfo()->WordWrap());
    EXPECT_EQ(B->Options(), TZpImBtnOptions{aiboCancel});
    B->CaptionInfo()->SetWordWrap(true);
    EXPECT_EQ(B->Options(), (TZpImBtnOptions{aiboCancel, aiboWordWrap})) << "read back from the caption";
}

struct TGroupCase
{
    const char *Name;
    bool AllowAllUp;
    // Indices of the buttons to press, in order, with -1 for an unused slot. {0, 1, -1} presses
    // button 0 and then button 1, which leaves {false, true, false}.
    int Presses[3];
    bool Down[3];
};

TEST_F(ImBtnTest, GroupsOfSiblingButtons)
{
    const TGroupCase Cases[] = {
        {"one press", false, {0, -1, -1}, {true, false, false}},
        {"another one releases the first", false, {0, 1, -1}, {false, true, false}},
        {"the down one stays down", false, {1, 1, -1}, {false, true, false}},
        {"with AllowAllUp it goes up", true, {1, 1, -1}, {false, false, false}},
    };
    for (const TGroupCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZpImBtn *B[3];
        for (int I = 0; I < 3; ++I) {
            // Buttons 100 wide at a step of 110 start at 10, 120 and 230 and do not overlap.
            B[I] = NewButton(10 + I * 110);
            B[I]->SetGroupIndex(1);
            B[I]->SetAllowAllUp(C.AllowAllUp);
        }
        for (int P : C.Presses)
            if (P >= 0)
                B[P]->Press();
        for (int I = 0; I < 3; ++I)
            EXPECT_EQ(B[I]->Down(), C.Down[I]) << I;
        // The buttons of the next case join group 1 on the same form. Any left over from this case
        // would be their siblings and change the result.
        for (TZpImBtn *X : B)
            delete X;
    }

    // A lone member toggles; Down from code releases nobody.
    TZpImBtn *Lone = NewButton();
    Lone->SetGroupIndex(7);
    Lone->Press();
    EXPECT_TRUE(Lone->Down());
    // With no sibling in the group the second press releases the button, although AllowAllUp was
    // not set here. Among siblings the same two presses leave it down.
    Lone->Press();
    EXPECT_FALSE(Lone->Down());
    TZpImBtn *A = NewButton(10, 50), *B = NewButton(120, 50);
    A->SetGroupIndex(2);
    B->SetGroupIndex(2);
    A->SetDown(true);
    B->SetDown(true);
    EXPECT_TRUE(A->Down());
    EXPECT_TRUE(B->Down());
    // A member that may be down on its own is left alone by a press.
    TZpImBtn *Free = NewButton(230, 50);
    Free->SetGroupIndex(2);
    Free->SetAllowAllDown(true);
    Free->SetDown(true);
    // A press on a member that is already down would leave it down, so A is raised first. The
    // press then really changes A, and that releases B.
    A->SetDown(false);
    A->Press();
    EXPECT_TRUE(A->Down());
    EXPECT_FALSE(B->Down());
    EXPECT_TRUE(Free->Down());
}

TEST_F(ImBtnTest, APressSetsTheFormsModalResultRunsOnPressThenOnChange)
{
    TZpImBtn *B = NewButton(10, 10, "Btn1");
    std::vector<QString> Log;
    B->OnPress = [&](TObject *S) {
        EXPECT_EQ(S, B);
        Log.push_back("press");
    };
    B->OnChange = [&](TObject *) { Log.push_back("change"); };
    // Cleared first, so the mrYes found later can only come from the press.
    Form->SetModalResult(mrNone);
    B->SetModalResult(mrYes);
    B->Press();
    EXPECT_EQ(Log, (std::vector<QString>{"press", "change"}));
    EXPECT_EQ(Form->ModalResult(), mrYes);
    B->SetModalResult(0);
    B->Press();
    EXPECT_EQ(Form->ModalResult(), 0) << "also a modal result of 0 is written";

    // A veto drops the press.
    Log.clear();
    B->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    B->Press();
    EXPECT_TRUE(Log.empty());
    // The veto has to go, otherwise the next press would be dropped before it reached the failing
    // handler.
    B->OnCanChange = nullptr;

    // A failing handler: the exception is renamed, OnChange does not run.
    B->OnPress = [](TObject *) { throw EConvertError("x"); };
    try {
        B->Press();
        // Reached only if Press returns normally; without it a swallowed exception would let the
        // test pass.
        ADD_FAILURE() << "no exception";
    } catch (const ECustomZpImBtn &E) {
        // The message joins the button's name, given to NewButton above, with the class and the
        // text of the original exception.
        EXPECT_EQ(E.Message, QStringLiteral("Ve funkci vyvolané tlačítkem Btn1 došlo k výjimce EConvertError: x"));
    }
    // The OnChange handler set at the start is still attached and would have written here.
    EXPECT_TRUE(Log.empty());
}

void Mouse(TControl *W, QEvent::Type Type, TPoint P)
{
    SendMouse(W, Type, P.ToQPoint());
}

// Both points are relative to the control, not to the form. Separate points for down and up allow
// a release outside: (150, 10) is beyond a button 100 wide.
void Click(TControl *W, TPoint Down, TPoint Up)
{
    Mouse(W, QEvent::MouseButtonPress, Down);
    Mouse(W, QEvent::MouseButtonRelease, Up);
}

TEST_F(ImBtnTest, ClicksAndTheShortLock)
{
    TZpImBtn *B = NewButton();
    int Presses = 0;
    B->OnPress = [&](TObject *) { ++Presses; };
    Click(B, {20, 10}, {20, 10});
    EXPECT_EQ(Presses, 1);
    EXPECT_TRUE(B->Focused()) << "a click focuses the button";
    Click(B, {20, 10}, {150, 10});
    EXPECT_EQ(Presses, 1) << "released outside: no press";

    // A fast double click is two presses: the second press comes as a button-down.
    Mouse(B, QEvent::MouseButtonPress, {20, 10});
    Mouse(B, QEvent::MouseButtonRelease, {20, 10});
    // Qt reports the second press of a fast pair as a double click event instead of another button
    // press. The count goes from 1 to 3 only if the button treats it as a normal button-down.
    Mouse(B, QEvent::MouseButtonDblClick, {20, 10});
    Mouse(B, QEvent::MouseButtonRelease, {20, 10});
    EXPECT_EQ(Presses, 3);

    TDateTime T = EncodeDate(2026, 3, 2);
    // The lambda reads T by reference, so adding to T moves the clock. The override has to stay in
    // scope for as long as the lock is tested.
    const TNowOverride Clock([&] { return T; });
    B->BlockForShortTime();
    // TDateTime counts days and a day has 86400000 ms, so this adds 49 ms, just inside the lock.
    T += 49.0 / 86400000.0;
    Mouse(B, QEvent::MouseButtonPress, {20, 10});
    EXPECT_FALSE(B->ControlState().Contains(csLButtonDown)) << "no capture";
    EXPECT_FALSE(B->IsWholePressed());
    // Now 54 ms have passed and the lock is over, but this release belongs to a button-down that
    // was refused, so the count must stay at 3.
    T += 5.0 / 86400000.0;
    Mouse(B, QEvent::MouseButtonRelease, {20, 10});
    EXPECT_EQ(Presses, 3) << "the up of a locked click presses nothing";
    EXPECT_FALSE(B->States().Contains(aibsTimeBlockProgress));
    Click(B, {20, 10}, {20, 10});
    EXPECT_EQ(Presses, 4) << "after 50 ms clicks press again";

    // OnClick serves as the press handler: a click runs it once.
    int Clicks = 0;
    TZpImBtn *C = NewButton(10, 90);
    C->OnClick = [&](TObject *) { ++Clicks; };
    Click(C, {20, 10}, {20, 10});
    C->Press();
    // One run comes from the mouse click and one from the direct Press call.
    EXPECT_EQ(Clicks, 2);

    // A handler may keep the focus where it is and drop the click.
    TZpImBtn *Elsewhere = NewButton(10, 50);
    // The handler is about B taking the focus, so another button must hold it beforehand.
    Elsewhere->SetFocus();
    B->OnBeforeSetFocus = [](TObject *, bool &Disable) { Disable = true; };
    Click(B, {20, 10}, {20, 10});
    EXPECT_EQ(Presses, 4);
    EXPECT_FALSE(B->Focused());
}

TEST_F(ImBtnTest, TheDropMarkOpensTheMenuAtTheLowerLeftCorner)
{
    std::vector<QString> Log;
    TRecordingMenu Menu(&Log);
    TZpImBtn *B = NewButton(40, 60);
    B->SetBtnStyle(absComboDropDown);
    B->SetDropDownMenu(&Menu);
    B->OnPress = [&](TObject *) { Log.push_back("press"); };
    B->OnBeforeDropDownPopup = [&](TObject *S) {
        EXPECT_EQ(S, B);
        // The state must already be set when this handler runs, before the menu is asked to open.
        EXPECT_TRUE(B->States().Contains(aibsMenuPoppedUp));
        Log.push_back("before");
    };
    B->OnAfterDropDownPopup = [&](TObject *) { Log.push_back("after"); };
    Click(B, {20, 10}, {20, 10});
    EXPECT_EQ(Log, (std::vector<QString>{"press"})) << "left of the mark the button presses";
    Log.clear();
    // x = 95 is close to the right edge of the 100 pixel wide button, on the mark, so the press
    // handler stays silent.
    Click(B, {95, 10}, {95, 10});
    EXPECT_EQ(Log, (std::vector<QString>{"before", "popup", "after"}));
    EXPECT_EQ(Menu.At, B->ClientToScreen(TPoint(0, 25)));
    EXPECT_EQ(Menu.PopupComponent(), B);
    EXPECT_FALSE(B->States().Contains(aibsMenuPoppedUp)) << "closed with the menu";

    // The whole of a drop-down button is its mark; Down opens the menu, Alt+Down as well.
    Log.clear();
    B->SetBtnStyle(absDropDown);
    Click(B, {20, 10}, {20, 10});
    EXPECT_EQ(Log, (std::vector<QString>{"before", "popup", "after"}));
    Log.clear();
    B->SetFocus();
    PressKey(B, Qt::Key_Down);
    PressKey(B, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Log, (std::vector<QString>{"before", "popup", "after", "before", "popup", "after"}));

    // Without a menu the mark only clears its state; a removed menu is forgotten.
    Log.clear();
    // The handlers are still attached, so an empty log shows that neither the press nor the popup
    // events ran.
    B->SetDropDownMenu(nullptr);
    Click(B, {20, 10}, {20, 10});
    EXPECT_TRUE(Log.empty());
    // Made on the heap so that it can be destroyed before the button. The button has to drop its
    // pointer by itself, or it would be left dangling.
    auto *Gone = new TZpPopupMenu(nullptr);
    B->SetDropDownMenu(Gone);
    delete Gone;
    EXPECT_EQ(B->DropDownMenu(), nullptr);
}

TEST_F(ImBtnTest, TheRealMenuIsModalAndItsClosingEndsTheMenuState)
{
    TZpPopupMenu Menu(nullptr);
    int Chosen = 0;
    Menu.ItemFastAdd("První", -1)->OnClick = [&](TObject *) { ++Chosen; };
    TZpImBtn *B = NewButton();
    B->SetBtnStyle(absDropDown);
    B->SetDropDownMenu(&Menu);
    bool WasOpen = false;
    // The timer goes with the test should the menu not open.
    QObject Scope;
    B->OnBeforeDropDownPopup = [&](TObject *) {
        // The menu runs its own event loop inside the click below. The timer is queued before it
        // opens and fires in that loop, where it can inspect the menu and close it by choosing an
        // item.
        QTimer::singleShot(0, &Scope, [&] {
            WasOpen = Menu.OpenMenu() != nullptr && B->States().Contains(aibsMenuPoppedUp);
            QMenu *M = Menu.OpenMenu();
            // Return triggers the active action, so the first one is made active before the key is
            // sent.
            M->setActiveAction(M->actions().first());
            QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(M, &Enter);
        });
    };
    Click(B, {20, 10}, {20, 10});
    EXPECT_TRUE(WasOpen);
    EXPECT_EQ(Chosen, 1);
    EXPECT_FALSE(B->States().Contains(aibsMenuPoppedUp));
    EXPECT_FALSE(B->States().Contains(aibsDropMarkPressed));
}

TEST_F(ImBtnTest, KeysSpaceAcceleratorsAndTheActiveState)
{
    TZpImBtn *B = NewButton();
    B->SetCaption("&Uložit");
    int Presses = 0;
    B->OnPress = [&](TObject *) { ++Presses; };
    B->SetFocus();
    EXPECT_TRUE(B->States().Contains(aibsActive));
    // Key down and key up are sent as separate events, so the pressed state between them can be
    // checked.
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(B, &Down);
    EXPECT_EQ(Presses, 1) << "Space presses on key down";
    EXPECT_TRUE(B->IsWholePressed());
    // The same event without a release in between stands for a held key. It carries no auto-repeat
    // flag, so the button cannot tell the repeat from that.
    QApplication::sendEvent(B, &Down);
    EXPECT_EQ(Presses, 1) << "held Space does not repeat";
    QKeyEvent Up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(B, &Up);
    EXPECT_FALSE(B->IsWholePressed());

    // Alt and the marked letter; a read-only button swallows it without a press.
    TZpImBtn *Other = NewButton(10, 50);
    Other->SetFocus();
    // The key goes to the focused button, yet B must press because its caption marks the U. The
    // same letter without Alt does nothing.
    PressKey(Other, Qt::Key_U, Qt::AltModifier, "u");
    EXPECT_EQ(Presses, 2);
    PressKey(Other, Qt::Key_U, Qt::NoModifier, "u");
    EXPECT_EQ(Presses, 2);
    B->SetReadOnly(true);
    PressKey(Other, Qt::Key_U, Qt::AltModifier, "u");
    EXPECT_EQ(Presses, 2);
    EXPECT_FALSE(B->States().Contains(aibsActive)) << "another button has the focus";
}

TEST_F(ImBtnTest, EnterAndEscOnAModalForm)
{
    // Form is null from here on, so NewButton cannot be used and the controls are built by hand.
    Form.reset();
    std::unique_ptr<BaseTest::TTestZpForm> Modal(NewForm<BaseTest::TTestZpForm>(96));
    Modal->SetBounds(0, 0, 300, 200);
    auto *Edit = new TZpEdit(Modal.get());
    Edit->SetParent(Modal.get());
    Edit->SetBounds(10, 10, 200, 21);
    auto *Other = new TZpImBtn(Modal.get());
    Other->SetParent(Modal.get());
    Other->SetBounds(10, 40, 80, 25);
    auto *Ok = new TZpButtonOk(Modal.get());
    Ok->SetParent(Modal.get());
    Ok->SetBounds(100, 160, 80, 25);
    auto *Cancel = new TZpButtonCancel(Modal.get());
    Cancel->SetParent(Modal.get());
    Cancel->SetBounds(190, 160, 80, 25);
    int OkPresses = 0, OtherPresses = 0;
    Ok->OnPress = [&](TObject *) { ++OkPresses; };
    Other->OnPress = [&](TObject *) { ++OtherPresses; };

    // Enter in the edit: the OK button. The timers go with the test.
    QObject Scope;
    // ShowModal blocks until the form has a result, so the input is queued first and runs inside
    // the modal loop.
    QTimer::singleShot(0, &Scope, [&] {
        Edit->SetFocus();
        PressKey(Edit, Qt::Key_Return);
    });
    EXPECT_EQ(Modal->ShowModal(), mrOk);
    EXPECT_EQ(OkPresses, 1);

    // Enter on another image button presses that one (it has no modal result: the form stays),
    // Esc presses Cancel.
    QTimer::singleShot(0, &Scope, [&] {
        Other->SetFocus();
        PressKey(Other, Qt::Key_Return);
        EXPECT_EQ(OtherPresses, 1);
        EXPECT_EQ(OkPresses, 1);
        // Other does not close the form, so this key is what lets the second ShowModal return.
        PressKey(Other, Qt::Key_Escape);
    });
    EXPECT_EQ(Modal->ShowModal(), mrCancel);
    EXPECT_EQ(OkPresses, 1);
}

TEST_F(ImBtnTest, StatesPaintDifferentCells)
{
    TZpImBtn *B = NewButton();
    B->SetCaption("Tlačítko");
    const QImage Normal = Grab(B);
    B->SetEnabled(false);
    const QImage Disabled = Grab(B);
    // Enabled again, so that the third picture differs from the first by the down state alone.
    B->SetEnabled(true);
    B->SetDown(true);
    const QImage Down = Grab(B);
    EXPECT_NE(Normal, Disabled);
    EXPECT_NE(Normal, Down);
    // Needed as well: two pictures can both differ from the normal one and still be equal to each
    // other.
    EXPECT_NE(Disabled, Down);
    EXPECT_GT(B->GetMinimalHeight(), 0);
}

} // namespace
