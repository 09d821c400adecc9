/*
 * Puts check boxes on a test form, drives them with simulated clicks, keys and window messages,
 * and compares the resulting states, events, hints and menus with expected values. The first tests
 * take a single box or a group of three through clicking, switch types, read-only mode,
 * accelerators and the entered value. The later ones cover the bulk menu, which is shared between
 * boxes and reached through iCreatePopUp, the select button or the context menu. Opening that menu
 * blocks until it closes, so those tests queue a zero timer first and act from inside it. Event
 * counts in a TEvents add up over a test and are not reset between steps.
 */
#include "CheckTestSupport.h"

#include "package/controls/ZpZephroPopupCheck.h"
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpPopupMenu.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QTimer>

using namespace CheckTest;

namespace {

// Gives this file's tests their own suite name; the form and the helpers such as Make, Three and
// ClickMark come from outside it.
class CheckBoxTest : public TCheckFormTest
{
};

} // namespace

// With AllowGrayed a new box goes unchecked, grayed, checked and back to unchecked; the fourth
// click proves that the cycle wraps round. Without it the grayed step drops out and two states
// alternate.
TEST_F(CheckBoxTest, ClicksCycleThroughTheStates)
{
    auto *B = Make<TZpCheckBox>(10, 10, QStringLiteral("Ano"), -1);
    std::vector<TZpCheckState> Seen;
    B->SetAllowGrayed(true);
    for (int i = 0; i < 4; ++i) {
        ClickMark(B);
        Seen.push_back(B->State());
    }
    EXPECT_EQ(Seen, (std::vector<TZpCheckState>{acbGrayed, acbChecked, acbUnchecked, acbGrayed}));

    // Four clicks left the box grayed, so it is put back to unchecked to give the two-state run a
    // known start.
    B->SetAllowGrayed(false);
    B->SetState(acbUnchecked);
    Seen.clear();
    for (int i = 0; i < 3; ++i) {
        ClickMark(B);
        Seen.push_back(B->State());
    }
    EXPECT_EQ(Seen, (std::vector<TZpCheckState>{acbChecked, acbUnchecked, acbChecked}));

    // Grayed from code: checked on the next click, with or without AllowGrayed.
    for (bool Allow : {false, true}) {
        B->SetAllowGrayed(Allow);
        B->SetState(acbGrayed);
        // Grayed counts as checked when the state is read as a bool, so GetChecked cannot tell the
        // two apart and the other checks compare State.
        EXPECT_TRUE(B->GetChecked(0));
        ClickMark(B);
        EXPECT_EQ(B->State(), acbChecked) << Allow;
    }
}

// Table test: a group gets a switch type and a starting pattern, one box is clicked, and the whole
// group is compared. The failure text names the type and the clicked index, since the cases share
// one loop.
TEST_F(CheckBoxTest, SwitchTypesRuleTheGroupOnClicks)
{
    struct TCase
    {
        TSwitchType Type;
        std::vector<bool> Before;
        int Clicked;
        std::vector<bool> After;
    };
    const TCase Cases[] = {
        // Radio-like: checking unchecks the others; the only checked one stays checked.
        {stRadioButton, {true, false, false}, 2, {false, false, true}},
        {stRadioButton, {true, false, false}, 0, {true, false, false}},
        {stRadioButton, {true, true, false}, 1, {true, false, false}},
        // "At least one": the last checked cannot be unchecked; checking touches nobody.
        {stGroup, {false, true, false}, 1, {false, true, false}},
        {stGroup, {false, true, false}, 0, {true, true, false}},
        {stGroupReverse, {true, true, false}, 0, {false, true, false}},
        // Switch: one box unchecked; a click on it is refused, on another moves the gap there.
        {stSwitch, {true, false, true}, 1, {true, false, true}},
        {stSwitch, {true, false, true}, 0, {false, true, true}},
        {stSwitchReverse, {true, false, true}, 1, {true, true, true}},
        {stSwitchReverse, {true, true, true}, 2, {true, true, false}},
    };
    for (const TCase &C : Cases) {
        auto L = Three(C.Before[0], C.Before[1], C.Before[2]);
        // The type goes in before the pattern because setting a type reshapes the group. Writing
        // Before again afterwards restores it, and assignments from code are not held to the click
        // rules: the third radio case really starts with two boxes checked, and the click on the
        // second unchecks it because the first remains.
        for (TZpCheckBox *B : L)
            B->SetSwitchType(C.Type);
        for (std::size_t i = 0; i < L.size(); ++i)
            L[i]->SetChecked(0, C.Before[i]);
        ClickMark(L[std::size_t(C.Clicked)]);
        EXPECT_EQ(States(L), C.After) << int(C.Type) << " click " << C.Clicked;
        // The three boxes go before the next case, so that the next group consists of its own
        // three alone.
        for (TZpCheckBox *B : L)
            delete B;
    }
}

// Setting a type on one box applies it to the group and also corrects the states around that box.
// The results build on each other, so the order of the steps matters.
TEST_F(CheckBoxTest, SettingASwitchTypeSpreadsItAndShapesTheGroup)
{
    auto L = Three(true, false, true);
    L[1]->SetSwitchType(stRadioButton);
    for (TZpCheckBox *B : L)
        EXPECT_EQ(B->SwitchType(), stRadioButton);
    // The box that was given the type becomes the checked one: {true, false, true} turns into
    // {false, true, false}, although the second box was the unchecked one before.
    EXPECT_EQ(States(L), (std::vector<bool>{false, true, false}));

    // For stSwitch the box given the type becomes the gap and the others are checked, so {false,
    // true, false} becomes {false, true, true}.
    L[0]->SetSwitchType(stSwitch);
    EXPECT_EQ(States(L), (std::vector<bool>{false, true, true}));
    auto Clear = [&L] {
        for (TZpCheckBox *B : L)
            B->SetChecked(0, false);
    };
    // Starting from nothing checked shows what the type itself adds: stSwitchReverse checks the
    // whole group, while stGroup checks just the box it was set on.
    Clear();
    L[2]->SetSwitchType(stSwitchReverse);
    EXPECT_EQ(States(L), (std::vector<bool>{true, true, true}));
    Clear();
    L[1]->SetSwitchType(stGroup);
    EXPECT_EQ(States(L), (std::vector<bool>{false, true, false}));

    // A box outside any group keeps its state.
    auto *Alone = Make<TZpCheckBox>(200, 10, QStringLiteral("Sám"), -1);
    Alone->SetSwitchType(stSwitch);
    EXPECT_EQ(Alone->State(), acbUnchecked);
}

// Read-only blocks the mouse before an event is raised, whereas Space raises both OnClick and
// OnChange and still leaves the state alone. Handlers therefore must not take OnChange as proof of
// a new state.
TEST_F(CheckBoxTest, ReadOnlyIgnoresTheMouseButSpaceStillFiresTheEvents)
{
    auto *B = Make<TZpCheckBox>(10, 10, QStringLiteral("Ano"), -1);
    TEvents E;
    E.Watch(B);
    B->SetReadOnly(true);
    ClickMark(B);
    EXPECT_EQ(B->State(), acbUnchecked);
    EXPECT_EQ(E.Clicks, 0);
    EXPECT_EQ(E.Changes, 0);
    Space(B);
    EXPECT_EQ(B->State(), acbUnchecked);
    EXPECT_EQ(E.Clicks, 1);
    EXPECT_EQ(E.Changes, 1);

    // The change gate refuses: OnClick alone.
    B->SetReadOnly(false);
    // A refusal through OnCanChange comes later than the read-only test for the mouse: the click
    // is still reported, so Clicks goes from 1 to 2, but Changes stays at 1.
    B->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    ClickMark(B);
    EXPECT_EQ(B->State(), acbUnchecked);
    EXPECT_EQ(E.Clicks, 2);
    EXPECT_EQ(E.Changes, 1);
}

TEST_F(CheckBoxTest, TheSecondCaptionTogglesLikeTheMarkAndTheRestDoesNothing)
{
    auto *B = Make<TZpCheckBox>(10, 10, QStringLiteral("První"), -1);
    B->SetCaption2(QStringLiteral("Druhý"));
    // Without auto size the box keeps its 300 by 60 pixels, which leaves a gap between the
    // captions and an empty area below them to click into.
    B->SetAutoSizeType(asNone);
    B->SetBounds(10, 10, 300, 60);
    // x = 292 lies 8 pixels from the right edge, where the second caption ends. The later points
    // are below the text (y = 45), between the captions (x = 150) and on the first caption (x =
    // 30).
    ClickAt(B, TPoint(300 - 8, 9));
    EXPECT_EQ(B->State(), acbChecked);
    ClickAt(B, TPoint(150, 45));
    ClickAt(B, TPoint(150, 8));
    EXPECT_EQ(B->State(), acbChecked);
    ClickAt(B, TPoint(30, 9));
    EXPECT_EQ(B->State(), acbUnchecked);
    ClickMark(B);
    EXPECT_EQ(B->State(), acbChecked);
}

TEST_F(CheckBoxTest, AltAndTheAcceleratorToggleUnlessReadOnly)
{
    auto *B = Make<TZpCheckBox>(10, 10, QStringLiteral("&Ano"), -1);
    TEvents E;
    E.Watch(B);
    // Bit 29 of a key message's LPARAM is the Windows context code, set while Alt is held. Without
    // it the same letter returns 0 and is left unhandled, as is a letter that is not the caption's
    // accelerator.
    const LPARAM Alt = LPARAM(1) << 29;
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'a', Alt), 1);
    EXPECT_EQ(B->State(), acbChecked);
    EXPECT_TRUE(B->Focused());
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'a', 0), 0);
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'x', Alt), 0);
    // A read-only box still answers 1, so the key counts as handled, but neither the state nor the
    // two counters move. The capital 'A' also shows that the match ignores case.
    B->SetReadOnly(true);
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'A', Alt), 1);
    EXPECT_EQ(B->State(), acbChecked);
    EXPECT_EQ(E.Clicks, 1);
    EXPECT_EQ(E.Changes, 1);
}

TEST_F(CheckBoxTest, RequiredValueMakesTheFirstCaptionBoldWhateverItsFont)
{
    auto *B = Make<TZpCheckBox>(10, 10, QStringLiteral("Povinné"), -1);
    // The caption's style is brought up to date by DoUpdateFont before it is read, so the result
    // reflects the latest RequiredValue and Font.
    auto Bold = [B] {
        B->CaptionInfo()->DoUpdateFont(false);
        return B->CaptionInfo()->CaptionText()->InitFontStyle().Contains(fsBold);
    };
    EXPECT_FALSE(Bold());
    B->SetRequiredValue(true);
    EXPECT_TRUE(Bold());
    B->Font()->SetStyle(TFontStyles{});
    EXPECT_TRUE(Bold());
    B->SetRequiredValue(false);
    // The reverse case: a bold Font on a box that is not required gives no bold caption, so the
    // weight follows RequiredValue and not the font's own style.
    B->Font()->SetStyle(TFontStyles{fsBold});
    EXPECT_FALSE(Bold());
}

TEST_F(CheckBoxTest, ModifiedFollowsTheEnteredState)
{
    auto *B = Make<TZpCheckBox>(10, 10, QStringLiteral("Ano"), -1);
    EXPECT_FALSE(B->Modified());
    B->SetState(acbGrayed);
    EXPECT_TRUE(B->Modified());
    // SetValueToEnter stores the current state as the entered one, and SetEnterToValue copies it
    // back. After acbChecked is set in between, the restore therefore returns to acbGrayed.
    B->SetValueToEnter();
    EXPECT_EQ(B->StateEnter(), acbGrayed);
    B->SetState(acbChecked);
    B->SetEnterToValue();
    EXPECT_EQ(B->State(), acbGrayed);
    // The containers' bulk clearing reaches the real box through its seam.
    IZpCheckBox *Seam = B;
    // The box is grayed here, which reads as checked, so a false reading afterwards proves that
    // the call through the interface reached the box.
    Seam->SetChecked(0, false);
    EXPECT_FALSE(Seam->GetChecked(0));
}

// ---- bulk menu

namespace {

struct TMenuRow
{
    QString Caption;
    int Image;
    bool Enabled;
};

// Copies the items in menu order into plain values, so a test can compare them without holding on
// to menu items. Separators would appear as rows too, which makes the size check of five
// meaningful.
std::vector<TMenuRow> Rows(TZpPopupMenu *M)
{
    std::vector<TMenuRow> R;
    for (int i = 0; i < M->Items()->Count(); ++i) {
        TMenuItem *I = M->Items()->Items(i);
        R.push_back({I->Caption(), I->ImageIndex(), I->Enabled()});
    }
    return R;
}

} // namespace

TEST_F(CheckBoxTest, TheBulkMenuListsFiveActionsEnabledByTheBoxes)
{
    auto L = Three(true, false, false);
    const QString Captions[] = {QStringLiteral("Vyber aktuální"), QStringLiteral("Vyber vše kromě aktuálního"),
        QStringLiteral("Vyber vše"), QStringLiteral("Zruš vše"), QStringLiteral("Invertuj výběr")};
    const int Images[] = {275, 274, 272, 273, 271};
    // Actual says whether the asked box itself can be edited, Any whether some box of the group
    // can. The first two actions refer to the current box and need both; the other three need just
    // Any.
    auto Expect = [&](TZpCheckBox *B, bool Actual, bool Any) {
        const std::vector<TMenuRow> R = Rows(B->iCreatePopUp());
        ASSERT_EQ(R.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(R[std::size_t(i)].Caption, Captions[i]);
            EXPECT_EQ(R[std::size_t(i)].Image, Images[i]);
            EXPECT_EQ(R[std::size_t(i)].Enabled, i < 2 ? Actual && Any : Any) << i;
        }
    };
    Expect(L[0], true, true);
    L[0]->SetReadOnly(true);
    Expect(L[0], false, true);
    // With the first and third boxes read-only and the second disabled, nothing in the group is
    // editable and the five actions go grey. Freeing the third brings back all five for itself,
    // but just the last three for the disabled second box.
    L[1]->SetEnabled(false);
    L[2]->SetReadOnly(true);
    Expect(L[0], false, false);
    L[2]->SetReadOnly(false);
    Expect(L[2], true, true);
    Expect(L[1], false, true);
}

// Items are numbered as in the menu: current, all but current, all, none, invert. The second box
// is read-only and checked in each case, so it has to come out checked whatever the action does to
// its neighbours.
TEST_F(CheckBoxTest, EachBulkActionChangesTheEditableBoxesAndFiresOnce)
{
    struct TCase
    {
        int Item;
        std::vector<bool> Before, After;
    };
    // Box 1 (the one asked) and box 3 editable, box 2 read-only and checked.
    const TCase Cases[] = {
        {0, {false, true, true}, {true, true, false}},
        {1, {false, true, false}, {false, true, true}},
        {2, {false, true, false}, {true, true, true}},
        {3, {true, true, true}, {false, true, false}},
        {4, {true, true, false}, {false, true, true}},
    };
    for (const TCase &C : Cases) {
        auto L = Three(C.Before[0], C.Before[1], C.Before[2]);
        L[1]->SetReadOnly(true);
        TEvents E;
        E.Watch(L[0]);
        // Clicking the item directly runs the action without showing the menu, so no nested event
        // loop is involved. The asked box reports one click and one change even when two boxes
        // were altered.
        L[0]->iCreatePopUp()->Items()->Items(C.Item)->Click();
        EXPECT_EQ(States(L), C.After) << C.Item;
        EXPECT_EQ(E.Clicks, 1);
        EXPECT_EQ(E.Changes, 1);
        for (TZpCheckBox *B : L)
            delete B;
    }
    // Outside a group only the box itself counts; the gate can refuse everything.
    auto *Alone = Make<TZpCheckBox>(200, 10, QStringLiteral("Sám"), -1);
    auto L = Three(false, false, false);
    Alone->iCreatePopUp()->Items()->Items(2)->Click();
    EXPECT_TRUE(Alone->GetChecked(0));
    EXPECT_EQ(States(L), (std::vector<bool>{false, false, false}));
    TEvents E;
    E.Watch(L[0]);
    // The gate of the asked box stops the action for the entire group, and no OnClick follows. A
    // refused mouse click differs here, as it still raises OnClick.
    L[0]->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    L[0]->iCreatePopUp()->Items()->Items(2)->Click();
    EXPECT_EQ(States(L), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(E.Clicks, 0);
}

TEST_F(CheckBoxTest, ABoxFreedUnderItsOpenMenuIsSkippedAndTheMenuSurvives)
{
    auto L = Three(false, false, false);
    QPointer<TZpCheckBox> Asked(L[0]);
    TZpPopupMenu *Menu = L[0]->iCreatePopUp();
    bool Acted = false;
    QObject Scope;
    // Popup runs its own event loop, so the zero timer fires while the menu is on screen. Scope is
    // declared after the captured variables and so is destroyed first, which cancels a timer that
    // has not fired before its references go stale.
    QTimer::singleShot(0, &Scope, [&] {
        QMenu *Open = Menu->OpenMenu();
        ASSERT_NE(Open, nullptr);
        // The box goes while its menu is shown: the shared menu stays.
        delete L[0];
        EXPECT_EQ(CheckPopUp(), Menu);
        // Index 2 is the action that checks the whole group. Since the box it was asked for is
        // gone, Enter must leave the two remaining boxes unchecked.
        Open->setActiveAction(Open->actions().at(2));
        QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Open, &Enter);
        Acted = true;
    });
    Menu->Popup(10, 10);
    EXPECT_TRUE(Acted);
    EXPECT_TRUE(Asked.isNull());
    EXPECT_FALSE(L[1]->GetChecked(0));
    EXPECT_FALSE(L[2]->GetChecked(0));
    // Closed, it goes with the next box.
    delete L[1];
    EXPECT_EQ(CheckPopUp(), nullptr);
}

TEST_F(CheckBoxTest, TheSelectButtonShowsInAGroupWithItsHintAndGoesOnLeave)
{
    auto *Alone = Make<TZpCheckBox>(10, 100, QStringLiteral("Sám"), -1);
    Alone->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(Alone->SelectButtonVisible());

    auto L = Three(true, false, false);
    TZpCheckBox *B = L[0];
    B->SetAutoSizeType(asNone);
    B->SetBounds(10, 10, 200, 20);
    B->SetHint(QStringLiteral("Vlastní"));
    B->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(B->SelectButtonVisible());
    // The button is a 16-pixel square that ends 4 pixels before the right edge of the 200-pixel
    // box, so the point (188, 8) used below is its centre.
    EXPECT_EQ(B->SelectButtonRect(), TRect(180, 0, 196, 16));
    EXPECT_EQ(B->Hint(), QStringLiteral("Vlastní"));
    B->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(188, 8));
    EXPECT_EQ(B->Hint(), QStringLiteral("Rychlé nastavení položek..."));
    B->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(100, 8));
    EXPECT_EQ(B->Hint(), QStringLiteral("Vlastní"));
    // The pointer goes back onto the button so that the leave happens while its hint is active;
    // the box's own hint has to return then as well.
    B->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(188, 8));
    B->DoMouseLeave();
    EXPECT_FALSE(B->SelectButtonVisible());
    EXPECT_EQ(B->Hint(), QStringLiteral("Vlastní"));
}

TEST_F(CheckBoxTest, TheSelectButtonAndTheContextMenuOpenTheBulkMenu)
{
    auto L = Three(true, false, false);
    TZpCheckBox *B = L[1];
    B->SetAutoSizeType(asNone);
    B->SetBounds(10, 10, 200, 20);
    int Opened = 0;
    // The timers go with the test should a menu not open.
    QObject Scope;
    auto ChooseFirst = [&] {
        QTimer::singleShot(0, &Scope, [&] {
            QMenu *Open = CheckPopUp() ? CheckPopUp()->OpenMenu() : nullptr;
            ASSERT_NE(Open, nullptr);
            EXPECT_EQ(Open->actions().size(), 5);
            ++Opened;
            Open->setActiveAction(Open->actions().at(0));
            QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(Open, &Enter);
        });
    };
    // The select button appears on a mouse move, so this has to come before its rectangle is
    // clicked. The timer is queued before the click because the click does not return until the
    // menu has closed.
    B->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ChooseFirst();
    ClickAt(B, Centre(B->SelectButtonRect()));
    EXPECT_EQ(Opened, 1);
    // "Vyber aktuální" for the second box; the click on the button toggled nothing itself.
    EXPECT_EQ(States(L), (std::vector<bool>{false, true, false}));

    // The context menu goes by the cursor position: the cursor is over the second box, so the
    // message sent to the third opens nothing and the single queued timer is left for the second.
    QCursor::setPos(B->mapToGlobal(QPoint(20, 10)));
    ChooseFirst();
    L[2]->Perform(WM_CONTEXTMENU, 0, 0);
    B->Perform(WM_CONTEXTMENU, 0, 0);
    EXPECT_EQ(Opened, 2);
    EXPECT_TRUE(B->Focused());
    // Parks the cursor far away, so that later tests do not start with it resting over a control.
    QCursor::setPos(QPoint(5000, 5000));
}

TEST_F(CheckBoxTest, AMarkOnTheRightIsWhereTheClicksGo)
{
    auto *B = Make<TZpCheckBox>(10, 10, QStringLiteral("Vpravo"), -1);
    B->SetAutoSizeType(asNone);
    B->SetBounds(10, 10, 200, 20);
    B->SetButtonPosition(bpRight);
    const TRect M = B->MarkRect();
    EXPECT_EQ(M.Right, 200 - 2);
    EXPECT_EQ(M.Width(), 13);
    ClickAt(B, Centre(M));
    EXPECT_EQ(B->State(), acbChecked);
    // The indent shifts a mark on the left alone. On the right the rectangle stays put, and after
    // the switch to bpLeft it starts at 20 + 2 = 22.
    B->SetIndent(20);
    EXPECT_EQ(B->MarkRect(), M);
    B->SetButtonPosition(bpLeft);
    EXPECT_EQ(B->MarkRect().Left, 22);
    // The mark is painted where it is hit.
    B->Repaint();
    const QImage Img = BaseTest::Grab(B);
    const TRect L = B->MarkRect();
    // Compares the middle of the 13-pixel mark with a point at x = 5, which lies in the empty
    // indent to the left of it; equal colours would mean that nothing was painted there.
    EXPECT_NE(BaseTest::PixelAt(Img, L.Left + 6, L.Top + 6), BaseTest::PixelAt(Img, 5, 10));
}
