// The collapsible captioned panel: sizes and the bar, collapse and expand with the siblings
// following, tab stops and focus, the settings string, the buttons, double-clicks, events, hints
// and the animation.
#include "PanelTestSupport.h"

#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpResizeRealign.h"
#include "platform/Application.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Build makes the two controls under test, and the helpers turn bar positions into mouse messages.
// A test that calls Build in a loop has to delete both controls after each pass, or the old pair
// would still take up the top of the form.
class ZpCoolPanelTest : public TFormTest
{
protected:
    // A top-aligned collapsible panel with a top-aligned panel below it.
    void Build(TWinControl *Parent = nullptr)
    {
        if (!Parent)
            Parent = Form.get();
        // The form is the owner even when another parent is given, so the panel is freed with the
        // form.
        Panel = new TZpCoolPanel(Form.get());
        Panel->SetParent(Parent);
        Panel->SetCaptionText(QStringLiteral("Filtr"));
        Panel->SetAlign(alTop);
        // Made at 250, below the new panel's 200 pixels, so that the top alignment puts it second.
        Below = Child<TTestWinControl>(Parent, 0, 250, 100, 40);
        Below->SetAlign(alTop);
    }
    void Click(int X, int Y)
    {
        // Press and release at the same point make one click. The coordinates are relative to the
        // panel.
        Panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y));
        Panel->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
    }
    // Sends just the double-click message, without the single click that comes first in real use,
    // so a toggle seen by the test comes from the double-click alone.
    void DoubleClick(int X, int Y) { Panel->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(X, Y)); }
    // The middle of the roll button, and of the select button beside it.
    TPoint RollButton() const { return {Panel->Width() - 12, 10}; }
    // The select button spans Width - 40 to Width - 24 and the roll button Width - 20 to Width -
    // 4, both from 3 to 17. Width - 32 and Width - 12 at height 10 are their middles.
    TPoint SelectButton() const { return {Panel->Width() - 32, 10}; }
    // Ticks of the animation until its timer goes; the count.
    int RunAnimation()
    {
        int Ticks = 0;
        // The timer is asked for again on each round, because the last tick removes it. T must not
        // be used after its handler has run.
        while (TTimer *T = Panel->RollTimer()) {
            EXPECT_TRUE(T->Enabled());
            EXPECT_EQ(T->Interval(), 10u);
            T->OnTimer()(T);
            // The cap ends the loop if an animation fails to reach its target. The count of 51
            // then fails the caller's comparison.
            if (++Ticks > 50)
                break;
        }
        return Ticks;
    }

    TZpCoolPanel *Panel = nullptr;
    TTestWinControl *Below = nullptr;
};

} // namespace

TEST_F(ZpCoolPanelTest, MadeInCodeItIs150By200AndExpandsTo105AfterACollapse)
{
    auto *P = new TZpCoolPanel(Form.get());
    EXPECT_EQ(P->Width(), 150);
    EXPECT_EQ(P->Height(), 200);
    // The expanded height is separate from the current height of 200. That is why the first
    // collapse and expand below ends at 105 and not at 200.
    EXPECT_EQ(P->RollHeight(), 105);
    EXPECT_EQ(P->Caption()->Height(), 20);
    EXPECT_EQ(P->BevelKind(), bkNone);
    EXPECT_EQ(P->Caption()->Color(), clSilver);
    EXPECT_EQ(P->Caption()->ImageIndexBtnUnroll(), 157);
    EXPECT_EQ(P->Caption()->ImageIndexBtnRoll(), 108);
    EXPECT_EQ(P->Caption()->ImageIndexBtnClose(), 2);
    // The button places are all -1 until the bar has been painted. Tests that click a button or
    // check its place call Grab first for this reason.
    EXPECT_EQ(P->Caption()->ButtRect(), TRect(-1, -1, -1, -1));
    EXPECT_FALSE(P->Rolled());
    EXPECT_FALSE(P->SelectBtnVisible());
    EXPECT_FALSE(P->NewStyleOnShowOnHideCall());
    delete P;

    Build();
    Panel->Hide();
    EXPECT_TRUE(Panel->Rolled());
    EXPECT_EQ(Panel->Height(), 20);
    EXPECT_EQ(Below->Top(), 20) << "the panel below moves up at once";
    Panel->Show();
    EXPECT_FALSE(Panel->Rolled());
    EXPECT_EQ(Panel->Height(), 105);
    EXPECT_EQ(Below->Top(), 105);
}

TEST_F(ZpCoolPanelTest, RollButtonSitsAtTheRightOfTheBar)
{
    Build();
    Panel->SetSelectBtnVisible(true);
    // Painting the bar works out the button rectangles compared below. On a 400 pixel panel they
    // are 380 to 396 for the roll button and 360 to 376 for the select button.
    Grab(Panel);
    const int W = Panel->Width();
    EXPECT_EQ(Panel->Caption()->ButtRect(), TRect(W - 20, 3, W - 4, 17));
    EXPECT_EQ(Panel->Caption()->ButtSelectedRect(), TRect(W - 40, 3, W - 24, 17));
    // The client area lies below the bar, inside the outline.
    EXPECT_EQ(Panel->ClientRect(), TRect(0, 0, W, Panel->Height()));
    auto *Inner = Child<TTestWinControl>(Panel, 0, 0, 10, 10);
    Inner->SetAlign(alTop);
    // ClientRect covers the whole panel, bar included, but aligned children get a smaller area:
    // one pixel in from each side for the outline, and starting at 20 under the bar.
    EXPECT_EQ(Inner->BoundsRect(), TRect(1, 20, W - 1, 30));
}

TEST_F(ZpCoolPanelTest, CollapsedTheHeightStaysTheBarHeight)
{
    Build();
    Panel->SetRolled(true);
    EXPECT_EQ(Panel->Height(), 20);
    // At 21 pixels the request is still taken as the collapsed height and cut back to 20. A
    // clearly larger one, such as 150 below, means that the panel is to open.
    ResizePanel(Panel, Panel->Width(), 21, true);
    EXPECT_EQ(Panel->Height(), 20) << "bar height + 1 is limited to the bar";
    Panel->SetHeight(10);
    EXPECT_EQ(Panel->Height(), 20);
    EXPECT_TRUE(Panel->Rolled());
    // A larger height set from outside expands it and becomes the expanded height.
    Panel->SetHeight(150);
    EXPECT_FALSE(Panel->Rolled());
    EXPECT_EQ(Panel->Height(), 150);
    // The height given from outside replaces the remembered one, so the next collapse and expand
    // would come back to 150.
    EXPECT_EQ(Panel->RollHeight(), 150);
}

TEST_F(ZpCoolPanelTest, SettingsStringHoldsTheExpandedHeightAndTheCollapsedFlag)
{
    Build();
    // The three parts are the width, the expanded height and the collapsed flag. The height part
    // is RollHeight, 105, although the new panel is still 200 high.
    EXPECT_EQ(Panel->iGetSettingsStr(), QStringLiteral("*400.000000000 *105.000000000 0"));
    const struct
    {
        const char *Settings;
        TAlign Align;
        // A value of -1 means that the expanded height must stay what it was before the call.
        int RollHeight;
        bool Rolled;
        const char *What;
    } Cases[] = {
        {"*150.000000000 *200.000000000 1", alTop, 200, true, "height and collapsed"},
        {"*150.000000000 *200.000000000 0", alTop, 200, false, "expanded"},
        {"*150.000000000 *200.000000000 2", alTop, 200, false, "another flag leaves Rolled"},
        {"*150.000000000 *200.000000000", alTop, 200, false, "no flag"},
        {"  *150.000000000 *200.000000000 1  ", alNone, 200, true, "blanks around the string"},
        {"*150.000000000 *200.000000000 1", alLeft, -1, true, "left-aligned: the height is ignored"},
        {"*150.000000000 *200.000000000 1", alRight, -1, true, "right-aligned too"},
    };
    for (const auto &C : Cases) {
        // Each case gets a new panel, so the height or flag of one case can't show up in the next.
        auto *P = new TZpCoolPanel(Form.get());
        P->SetParent(Form.get());
        P->SetAlign(C.Align);
        const int Width = P->Width(), Before = P->RollHeight();
        P->iSetSettings(QString::fromUtf8(C.Settings));
        // For left and right alignment the height in the string is ignored, while the collapsed
        // flag is still taken over.
        EXPECT_EQ(P->RollHeight(), C.RollHeight < 0 ? Before : C.RollHeight) << C.What;
        EXPECT_EQ(P->Rolled(), C.Rolled) << C.What;
        EXPECT_EQ(P->Width(), Width) << "the first part never changes the width: " << C.What;
        delete P;
    }

    auto Form144 = ShownForm(600, 450, 144);
    auto *P = new TZpCoolPanel(Form144.get());
    P->SetParent(Form144.get());
    P->SetAlign(alTop);
    P->iSetSettings(QStringLiteral("*150.000000000 *200.000000000 1"));
    // The string holds 96-DPI values: 200 is read as 300 pixels at 144 DPI and written back as
    // 200. In the same way the width of 600 pixels is written as 400.
    EXPECT_EQ(P->RollHeight(), 300);
    EXPECT_TRUE(P->Rolled());
    EXPECT_EQ(P->iGetSettingsStr(), QStringLiteral("*400.000000000 *200.000000000 1"));
}

// Collapsing turns the children's tab stops off, so the focus can't land on a control that is out
// of sight. The previous states are remembered and put back one by one when the panel opens.
TEST_F(ZpCoolPanelTest, CollapsingHandsTheFocusOnAndExpandingRestoresEachTabStop)
{
    Build();
    auto *A = Child<TTestWinControl>(Panel, 4, 24, 100, 21);
    auto *B = Child<TTestWinControl>(Panel, 4, 50, 100, 21);
    A->SetTabStop(true);
    B->SetTabStop(false);
    auto *After = Child<TTestWinControl>(Form.get(), 200, 270, 100, 21);
    After->SetTabStop(true);
    // The panel comes first and After second, which makes After the next stop when the focus has
    // to leave the panel.
    Panel->SetTabOrder(0);
    After->SetTabOrder(1);
    A->SetFocus();
    ASSERT_TRUE(A->Focused());

    Panel->Hide();
    EXPECT_FALSE(A->TabStop());
    EXPECT_TRUE(After->Focused()) << "the parent's next tab stop";
    // A tab-stop save while collapsed leaves the saved states alone.
    Panel->SaveTabStopState();
    Panel->RestoreTabStopState();
    EXPECT_FALSE(A->TabStop());

    Panel->Show();
    EXPECT_TRUE(A->TabStop());
    EXPECT_FALSE(B->TabStop()) << "off before, off after";

    // A stored collapsed panel holds the children's own tab stops.
    Panel->Hide();
    bool StoredA = false;
    // The callback runs in the middle of the writing. At that moment A has its own tab stop back,
    // so the stored form is right, and afterwards it is off again.
    Panel->WriteState([&] { StoredA = A->TabStop(); });
    EXPECT_TRUE(StoredA);
    EXPECT_FALSE(A->TabStop());
}

TEST_F(ZpCoolPanelTest, ButtonsToggleAndDoubleClicksFollowTheButtonKind)
{
    Build();
    // The bar is painted once so that the buttons have their places before the first click.
    Grab(Panel);
    Click(RollButton().X, RollButton().Y);
    EXPECT_TRUE(Panel->Rolled());
    Click(RollButton().X, RollButton().Y);
    EXPECT_FALSE(Panel->Rolled());
    DoubleClick(40, 10);
    EXPECT_TRUE(Panel->Rolled()) << "a double-click on the bar toggles";
    DoubleClick(40, 10);
    EXPECT_FALSE(Panel->Rolled());
    DoubleClick(40, 60);
    EXPECT_FALSE(Panel->Rolled()) << "below the bar nothing";

    Panel->Caption()->SetButtonKind(cbkHide);
    // The hide kind also switches the double-click off, so the bar then reacts to its button
    // alone.
    EXPECT_FALSE(Panel->Caption()->EnableDblClickControl());
    DoubleClick(40, 10);
    EXPECT_FALSE(Panel->Rolled());
    EXPECT_TRUE(Panel->Visible());
    Click(RollButton().X, RollButton().Y);
    EXPECT_FALSE(Panel->Visible()) << "the hide kind hides the panel";
    // A hidden panel takes no room, unlike a collapsed one, so the panel below moves to 0 and not
    // to 20.
    EXPECT_EQ(Below->Top(), 0);
    Panel->Show();
    EXPECT_TRUE(Panel->Visible());
    EXPECT_EQ(Panel->Height(), 105);
}

TEST_F(ZpCoolPanelTest, CodeCallsFireNoEventsWithTheNewStyleClicksAlways)
{
    const struct
    {
        bool NewStyle;
        // The old style fires one hide and one show event for the two code calls, the new style
        // none. The two clicks add 2 in both cases, giving totals of 4 and 2.
        int CodeEvents;
    } Cases[] = {{false, 2}, {true, 0}};
    for (const auto &C : Cases) {
        Build();
        Grab(Panel);
        int Hidden = 0, Shown = 0, Changed = 0;
        Panel->OnPanelHide = [&](TObject *) { ++Hidden; };
        Panel->OnPanelShow = [&](TObject *) { ++Shown; };
        Panel->OnChange = [&](TObject *) { ++Changed; };
        Panel->SetNewStyleOnShowOnHideCall(C.NewStyle);
        Panel->Hide();
        Panel->Show();
        EXPECT_EQ(Hidden + Shown, C.CodeEvents) << C.NewStyle;
        EXPECT_EQ(Changed, 2) << "OnChange always";
        Click(RollButton().X, RollButton().Y);
        Click(RollButton().X, RollButton().Y);
        EXPECT_EQ(Hidden + Shown, C.CodeEvents + 2) << C.NewStyle;
        // Once on, the new style stays on.
        Panel->SetNewStyleOnShowOnHideCall(false);
        // Setting false after true has no effect: the value stays what the case had set.
        EXPECT_EQ(Panel->NewStyleOnShowOnHideCall(), C.NewStyle);
        delete Panel;
        delete Below;
    }
}

TEST_F(ZpCoolPanelTest, SelectButtonChecksAllWhenOneIsUncheckedAndReportsOnce)
{
    Build();
    Panel->SetSelectBtnVisible(true);
    std::vector<TTestCheckBox *> Boxes;
    for (int i = 0; i < 3; ++i)
        Boxes.push_back(Child<TTestCheckBox>(Panel, 4, 24 + 22 * i, 100, 20));
    // One unchecked box is enough for the click to turn all of them on. They all go off when every
    // box was checked before.
    Boxes[1]->Checked = false;
    std::vector<int> Changes(3, 0);
    int Clicks = 0;
    // The index is captured by value, so each handler counts for its own box after the loop
    // variable has moved on.
    for (int i = 0; i < 3; ++i)
        Boxes[size_t(i)]->OnChange = [&Changes, i](TObject *) { ++Changes[size_t(i)]; };
    Boxes[2]->OnClick = [&](TObject *) { ++Clicks; };
    Grab(Panel);

    Click(SelectButton().X, SelectButton().Y);
    for (auto *B : Boxes) {
        EXPECT_TRUE(B->Checked);
        EXPECT_EQ(B->SetIndexes, std::vector<int>{0}) << "set directly";
    }
    // The boxes are changed without their own events, then the last one stands for the whole
    // batch. A handler is thus called once, however many boxes there are.
    EXPECT_EQ(Changes, (std::vector<int>{0, 0, 1})) << "the last one reports the batch once";
    EXPECT_EQ(Clicks, 0);
    EXPECT_FALSE(Panel->Rolled());

    Click(SelectButton().X, SelectButton().Y);
    for (auto *B : Boxes)
        EXPECT_FALSE(B->Checked) << "all checked: all off";

    // Without OnChange the last one's OnClick reports.
    Boxes[2]->OnChange = nullptr;
    // All boxes are off at this point, so the call checks them all. The last box has no OnChange
    // now, and its OnClick is used in place of it.
    Panel->SelectAll(nullptr);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(ZpCoolPanelTest, HintsFollowThePointerOverTheBar)
{
    Build();
    Panel->SetSelectBtnVisible(true);
    Panel->SetCoolPanelHint(QStringLiteral("Vlastní nápověda"));
    Grab(Panel);
    // Reads the hint after a real mouse move, because the panel chooses the text by the part of
    // the bar under the pointer.
    auto HintAt = [&](TPoint P) {
        Panel->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(P.X, P.Y));
        return Panel->Hint();
    };
    EXPECT_EQ(HintAt(RollButton()), QStringLiteral("Zavřít panel"));
    EXPECT_TRUE(Panel->IsHot());
    EXPECT_EQ(HintAt(SelectButton()), QStringLiteral("Rychlé nastavení položek...<br>Vybrat vše / zrušit vše"));
    EXPECT_EQ(HintAt(TPoint(30, 10)), QStringLiteral("Vlastní nápověda"));
    EXPECT_EQ(HintAt(TPoint(30, 60)), QString()) << "none below the bar";
    EXPECT_FALSE(Panel->IsHot());
    Panel->Hide();
    // The same button now offers the opposite action, so the text depends on the collapsed state
    // as well as on the place.
    EXPECT_EQ(HintAt(RollButton()), QStringLiteral("Otevřít panel"));
    Panel->Show();
    Panel->Caption()->SetButtonKind(cbkHide);
    EXPECT_EQ(HintAt(RollButton()), QStringLiteral("Skrýt panel"));

    // The texts are read each time.
    const QString Saved = sTxtCoolPanelSkryt;
    sTxtCoolPanelSkryt = QStringLiteral("Hide panel");
    // The pointer leaves the button first, so that coming back makes the panel choose its hint
    // anew with the changed text.
    HintAt(TPoint(30, 10));
    EXPECT_EQ(HintAt(RollButton()), QStringLiteral("Hide panel"));
    // The text is global, so it is put back for the tests that run later.
    sTxtCoolPanelSkryt = Saved;
}

// The way to go is the expanded height less the 20 of the bar: 180, 85 and 5 pixels. The tick
// counts differ between closing and opening, but each run has to end exactly on its target.
TEST_F(ZpCoolPanelTest, AnimationEndsExactlyAtItsTargetAndFreesItsTimer)
{
    const struct
    {
        int RollHeight;
        int HideTicks, ShowTicks;
    } Cases[] = {{200, 10, 9}, {105, 10, 8}, {25, 1, 10}};
    for (const auto &C : Cases) {
        Build();
        Panel->SetRollHeight(C.RollHeight);
        Panel->SetEnableAnimation(true);
        Panel->Hide();
        // With the animation on, Hide just starts the movement. The final height is reached by the
        // ticks that RunAnimation calls.
        EXPECT_TRUE(Panel->InRolling());
        EXPECT_EQ(RunAnimation(), C.HideTicks) << C.RollHeight;
        EXPECT_EQ(Panel->RollTimer(), nullptr);
        EXPECT_FALSE(Panel->InRolling());
        EXPECT_EQ(Panel->Height(), 20) << C.RollHeight;
        EXPECT_EQ(Below->Top(), 20);

        Panel->Show();
        EXPECT_EQ(RunAnimation(), C.ShowTicks) << C.RollHeight;
        EXPECT_EQ(Panel->RollTimer(), nullptr);
        EXPECT_EQ(Panel->Height(), C.RollHeight);
        // Every step sets a height in between. Those heights must not be taken for one set from
        // outside, which would replace the remembered height.
        EXPECT_EQ(Panel->RollHeight(), C.RollHeight) << "the steps do not change the expanded height";
        EXPECT_EQ(Below->Top(), C.RollHeight);
        delete Panel;
        delete Below;
    }
}

TEST_F(ZpCoolPanelTest, CaptionCopiesAGivenBarAndTextFollowsTheName)
{
    Build();
    // This caption belongs to no panel and lives on the stack. The panel must copy its values, as
    // keeping the pointer would leave it dangling at the end of the test.
    TZpCoolPanelCaption Given(nullptr);
    Given.SetColor(clNavy);
    Given.SetHeight(24);
    Panel->SetCaption(&Given);
    EXPECT_NE(Panel->Caption(), &Given) << "copied, never taken over";
    EXPECT_EQ(Panel->Caption()->Color(), clNavy);
    EXPECT_EQ(Panel->Caption()->Height(), 24);

    auto *P = new TZpCoolPanel(Form.get());
    P->SetName(QStringLiteral("Hledani"));
    // The text follows the name until a text of its own is set. After that a new name leaves the
    // caption alone.
    EXPECT_EQ(P->CaptionText(), QStringLiteral("Hledani"));
    P->SetCaptionText(QStringLiteral("Vyhledávání"));
    P->SetName(QStringLiteral("Hledani2"));
    EXPECT_EQ(P->CaptionText(), QStringLiteral("Vyhledávání"));
}

TEST_F(ZpCoolPanelTest, LoadingAppliesTheStoredStateOnceAtTheEnd)
{
    for (bool Rolled : {true, false}) {
        auto *P = new TZpCoolPanel(Form.get());
        P->SetParent(Form.get());
        P->SetAlign(alTop);
        P->BeginLoading();
        // During loading the setters just store their values, so the order in which the properties
        // arrive has no effect on the panel's size.
        P->SetRollHeight(150);
        P->SetRolled(Rolled);
        EXPECT_EQ(P->Height(), 200) << "nothing moves while loading";
        P->EndLoading();
        EXPECT_EQ(P->Rolled(), Rolled);
        EXPECT_EQ(P->Height(), Rolled ? 20 : 150);
        EXPECT_EQ(P->RollHeight(), 150);
        EXPECT_TRUE(P->NewStyleOnShowOnHideCall()) << "no show or hide events: the new style";
        // Going to the other state shows that the loaded height of 150 was remembered, also when
        // the panel was loaded collapsed.
        P->SetRolled(!Rolled);
        EXPECT_EQ(P->Height(), Rolled ? 150 : 20);
        delete P;
    }
}

TEST_F(ZpCoolPanelTest, ScalingScalesTheBarAndTheExpandedHeightOnce)
{
    for (bool Rolled : {false, true}) {
        Build();
        Panel->SetRollHeight(100);
        Panel->SetRolled(Rolled);
        // The factor is 1.5, so the bar goes from 20 to 30 and the expanded height from 100 to
        // 150. Scaling both the stored height and the resulting bounds into it would give 225.
        Panel->ScaleBy(144, 96);
        EXPECT_EQ(Panel->Caption()->Height(), 30);
        EXPECT_EQ(Panel->RollHeight(), 150) << Rolled;
        // A collapsed panel must end at the new bar height of 30 and stay collapsed in size, while
        // its expanded height is scaled unseen.
        EXPECT_EQ(Panel->Height(), Rolled ? 30 : 150) << Rolled;
        delete Panel;
        delete Below;
    }
}
