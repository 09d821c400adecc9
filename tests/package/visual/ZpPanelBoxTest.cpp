// The container bases and the value operations that containers, forms and frames share: child
// states taken and given back, tab stops, checks with error lists, bulk commands and recursion.
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace {

// Checks how a container takes over its children's enabled, read-only and tab stop states and
// gives them back, and how its checks and bulk commands walk direct and nested children. A test
// builds a small tree under Box, acts on the container, then reads the children and the
// SaveStateList lists of ValueOperations. Those lists name the children to be given back, so a
// save has to precede its restore, and a single child is changed through the SetComponent methods
// while a state is held. The closing tests run the same operations on a form and on a plain owner.
class ZpPanelBox : public TFormTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since the next line already uses Form as the parent.
        TFormTest::SetUp();
        Box = Child<TTestPanelBox>(Form.get(), 10, 10, 300, 250, QStringLiteral("Box"));
    }
    TTestPanelBox *Box = nullptr;
};

// Copies the strings out so that a whole error list, order included, is compared in one
// expectation.
QStringList Lines(const TStringList &L)
{
    QStringList Out;
    for (int i = 0; i < L.Count(); ++i)
        Out << L.Strings(i);
    return Out;
}

} // namespace

TEST_F(ZpPanelBox, ConstructionGivesThePanelFlavour)
{
    EXPECT_EQ(Box->Width(), 300);
    // Built directly and not through Child, which sets bounds, so that the constructor's own size
    // of 185 by 105 can be seen.
    auto *Fresh = new TTestPanelBox(Form.get());
    EXPECT_EQ(Fresh->Width(), 185);
    EXPECT_EQ(Fresh->Height(), 105);
    EXPECT_EQ(Fresh->Color(), TColor(0xF0F0F0));
    EXPECT_FALSE(Fresh->ParentColor());
    EXPECT_EQ(Fresh->BevelInner(), bvNone);
    EXPECT_EQ(Fresh->BevelOuter(), bvRaised);
    EXPECT_TRUE(Fresh->ControlStyle().Contains(csAcceptsControls));
    EXPECT_TRUE(Fresh->ControlStyle().Contains(csOpaque));
    EXPECT_FALSE(Fresh->TabStopWanted());
    EXPECT_EQ(Fresh->GetControlsAlignment(), 2) << "centred caption";
    auto *Group = new TTestGroupBox(Form.get());
    EXPECT_TRUE(Group->ParentBackground());
    EXPECT_EQ(Group->CaptionInfo()->AlignmentHorz(), afLeft);
}

TEST_F(ZpPanelBox, DisablingRestoresOnlyTheChildrenThatWereEnabled)
{
    auto *A = Edit(Box, 4, QStringLiteral("A"));
    auto *B = Edit(Box, 30, QStringLiteral("B"));
    auto *Inner = Child<TTestPanelBox>(Box, 4, 60, 200, 80);
    auto *Deep = Edit(Inner, 4, QStringLiteral("Deep"));
    // Disabled before the container is, so B must not enter the list and must not be enabled
    // later.
    B->SetEnabled(false);

    Box->SetEnabled(false);
    EXPECT_FALSE(A->Enabled());
    EXPECT_FALSE(B->Enabled());
    EXPECT_FALSE(Inner->Enabled());
    EXPECT_FALSE(Deep->Enabled()) << "the nested container holds its own children";
    EXPECT_EQ(Inner->ValueOperations().SaveStateListEnabled().size(), 1u);
    // The two entries are A and Inner. B was already disabled, and Deep is in the list of Inner,
    // which takes over its own children when it is disabled in turn.
    EXPECT_EQ(Box->ValueOperations().SaveStateListEnabled().size(), 2u);

    // Enabling runs the same way down: Box gives back Inner, and Inner then gives back Deep.
    Box->SetEnabled(true);
    EXPECT_TRUE(A->Enabled());
    EXPECT_FALSE(B->Enabled()) << "disabled on its own before";
    EXPECT_TRUE(Inner->Enabled());
    EXPECT_TRUE(Deep->Enabled());
    EXPECT_TRUE(Box->ValueOperations().SaveStateListEnabled().empty());
}

TEST_F(ZpPanelBox, AChildChangedWhileTheContainerHoldsTheStateKeepsItsNewState)
{
    auto *A = Edit(Box, 4, QStringLiteral("A"));
    auto *B = Edit(Box, 30, QStringLiteral("B"));
    auto *C = Edit(Box, 56, QStringLiteral("C"));
    // Read-only on its own before Box takes over, so by itself it would stay read-only after the
    // release.
    C->SetReadOnly(true);
    Box->SetReadOnly(true);
    EXPECT_TRUE(A->ReadOnly());
    EXPECT_TRUE(B->ReadOnly());

    Box->SetComponentReadOnly(C, false);
    EXPECT_FALSE(C->ReadOnly()) << "writable at once";
    // B is already held read-only, so nothing visible changes here; what changes is that the
    // release below no longer makes it writable. Setting the property on the control directly
    // would not record that.
    Box->SetComponentReadOnly(B, true);
    Box->SetReadOnly(false);
    EXPECT_FALSE(A->ReadOnly());
    EXPECT_TRUE(B->ReadOnly()) << "made read-only on its own stays so";
    EXPECT_FALSE(C->ReadOnly()) << "made writable stays writable";

    // The same bookkeeping for Enabled while the container is disabled.
    Box->SetEnabled(false);
    // A is already disabled by Box, so the call only decides what A gets back when Box is enabled.
    Box->SetComponentEnabled(A, false);
    Box->SetEnabled(true);
    EXPECT_FALSE(A->Enabled());
    EXPECT_TRUE(B->Enabled());
}

TEST_F(ZpPanelBox, TabStopsAreSavedOnceAndNestedContainersKeepTheirOwn)
{
    auto *A = Edit(Box, 4, QStringLiteral("A"));
    auto *B = Edit(Box, 30, QStringLiteral("B"));
    auto *Inner = Child<TTestPanelBox>(Box, 4, 60, 200, 80);
    auto *Deep = Edit(Inner, 4, QStringLiteral("Deep"));
    auto *Pages = Child<TTestPages>(Box, 4, 150, 100, 50);
    B->SetTabStop(false);

    Box->SaveTabStopState();
    EXPECT_FALSE(A->TabStop());
    EXPECT_FALSE(Deep->TabStop());
    // Only A is listed: B had no tab stop to lose, Deep is in the list of Inner, and the pages
    // control is told to save its own.
    EXPECT_EQ(Box->ValueOperations().SaveStateListTabStop().size(), 1u);
    EXPECT_EQ(Inner->ValueOperations().SaveStateListTabStop().size(), 1u);
    EXPECT_EQ(Pages->Calls, std::vector<QString>{QStringLiteral("SaveTabStopState")});

    // Set directly and not through SetComponentTabStop, so the list stays filled and a second save
    // that did act would show by clearing it again.
    A->SetTabStop(true);
    Box->SaveTabStopState();
    EXPECT_TRUE(A->TabStop()) << "the second save finds the list filled and does nothing";
    EXPECT_EQ(Pages->Calls.size(), 1u);

    Box->RestoreTabStopState();
    EXPECT_TRUE(A->TabStop());
    EXPECT_FALSE(B->TabStop());
    EXPECT_TRUE(Deep->TabStop());
    EXPECT_EQ(Pages->Calls.back(), QStringLiteral("RestoreTabStopState"));

    // Held off while collapsed, unless streaming.
    Box->SetDontDoRestoreTabStop(true);
    // The restore above has emptied the list, so only the flag can be what stops this save.
    Box->SaveTabStopState();
    EXPECT_TRUE(A->TabStop());
    // The write state overrides the flag, so that a collapsed container can still be streamed.
    Box->SetInWriteState(true);
    Box->SaveTabStopState();
    EXPECT_FALSE(A->TabStop());
}

TEST_F(ZpPanelBox, AFocusedControlLosingItsTabStopHandsTheFocusOn)
{
    auto *Before = Edit(Form.get(), 270, QStringLiteral("Before"));
    auto *A = Edit(Box, 4, QStringLiteral("A"));
    auto *After = Child<TTestEdit>(Form.get(), 200, 270, 150, 21);
    // The explicit order Before, Box, After makes the target certain: the search goes on from the
    // place of Box in the form, not from A inside it, and Before would be the wrong answer.
    Before->SetTabOrder(0);
    Box->SetTabOrder(1);
    After->SetTabOrder(2);
    A->SetFocus();
    // Without the focus on A first, the save would have nothing to hand on and the last check
    // would prove nothing.
    ASSERT_TRUE(A->Focused());
    Box->SaveTabStopState();
    EXPECT_TRUE(After->Focused()) << "the next focusable control after the container's own";
}

// The checks ask whether all controls pass and the questions whether any does, so with no children
// they keep their starting answers, true and false, and list no errors.
TEST_F(ZpPanelBox, AnEmptyContainerAnswersTrueToEveryCheckAndFalseToEveryQuestion)
{
    TStringList Errors;
    EXPECT_TRUE(Box->AreAllValuesEqualEnter(true, &Errors));
    EXPECT_TRUE(Box->AreAllValuesValid(true, &Errors));
    EXPECT_TRUE(Box->AreAllRequiredValuesFulfilled(true, &Errors));
    EXPECT_FALSE(Box->IsAnyComponentModified(true));
    EXPECT_FALSE(Box->IsAnyComponentRequired(true));
    EXPECT_FALSE(Box->IsAnyComponentChecking(true));
    EXPECT_EQ(Errors.Count(), 0);
    // With no child to take it, the focus must not land on the container itself.
    Box->FocusFirstItem();
    EXPECT_FALSE(Box->Focused());
}

TEST_F(ZpPanelBox, CanSaveNeedsValidChangedAndFilledValues)
{
    // Each row that expects false breaks exactly one condition, so a failure names the rule that
    // was lost.
    struct TCase
    {
        const char *Name;
        bool Valid, Changed, Filled, Expected;
    } Cases[] = {
        {"valid, changed, filled", true, true, true, true},
        {"valid, unchanged, filled", true, false, true, false},
        {"invalid", false, true, true, false},
        {"required and empty", true, true, false, false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new box for each case, deleted at its end, so that limits and entered texts do not
        // carry over.
        auto *B = Child<TTestPanelBox>(Form.get(), 0, 0, 200, 100);
        auto *E = Edit(B, 4, QStringLiteral("Pole"), QStringLiteral("abc"));
        auto *R = Edit(B, 30, QStringLiteral("Povinné"), QStringLiteral("x"));
        R->SetRequiredValue(true);
        // "abc" against a limit of two characters is invalid. The text given to Edit counts as the
        // entered value, so "abcd" below is the change.
        if (!C.Valid)
            E->SetMaxLength(2);
        if (C.Changed)
            E->SetText(QStringLiteral("abcd"));
        if (!C.Filled)
            R->SetText(QString());
        if (C.Valid)
            E->SetMaxLength(0);
        EXPECT_EQ(B->CanSave(), C.Expected);
        delete B;
    }
}

TEST_F(ZpPanelBox, EveryFailingControlIsListedWithItsCaptionInQuotes)
{
    auto *A = Edit(Box, 4, QStringLiteral("Jméno"), QStringLiteral("Alexandra"));
    Edit(Box, 30, QStringLiteral("Dobré"), QStringLiteral("ok"));
    // Has no caption, so the error list falls back to the control's name, set on the next line.
    auto *C = Edit(Box, 56, QString(), QStringLiteral("Praha"));
    C->SetName(QStringLiteral("edObec"));
    A->SetMaxLength(3);
    C->SetMaxLength(3);
    TStringList Errors;
    EXPECT_FALSE(Box->AreAllValuesValid(false, &Errors));
    ASSERT_EQ(Errors.Count(), 2);
    EXPECT_EQ(Lines(Errors), (QStringList{QStringLiteral("\"Jméno\""), QStringLiteral("\"edObec\"")}));
    // Each entry carries its control as the object, which lets a caller get from a message to the
    // control that failed.
    EXPECT_EQ(Errors.Objects(0), static_cast<TObject *>(A));
    EXPECT_EQ(Errors.Objects(1), static_cast<TObject *>(C));
    EXPECT_FALSE(Box->AreAllValuesValid(false, nullptr)) << "without a list only the answer";
}

TEST_F(ZpPanelBox, RecursionDecidesWhetherNestedContainersCount)
{
    auto *Inner = Child<TTestPanelBox>(Box, 4, 60, 200, 120);
    auto *Deep = Edit(Inner, 4, QStringLiteral("Vnořené"), QStringLiteral("abc"));
    Deep->SetRequiredValue(true);
    Deep->SetCheckingValue(true);
    // "abcd" against the entered "abc" makes Deep the only changed control, and it can be reached
    // only through Inner.
    Deep->SetText(QStringLiteral("abcd"));
    auto *Pages = Child<TTestPages>(Box, 4, 200, 100, 40);
    Pages->Answer = true;

    EXPECT_TRUE(Box->AreAllValuesEqualEnter(false, nullptr));
    EXPECT_FALSE(Box->IsAnyComponentRequired(false));
    EXPECT_FALSE(Box->IsAnyComponentChecking(false));
    // Without recursion the pages control is not asked at all, rather than asked and ignored.
    EXPECT_TRUE(Pages->Calls.empty());

    TStringList Errors;
    EXPECT_FALSE(Box->AreAllValuesEqualEnter(true, &Errors));
    EXPECT_TRUE(Box->IsAnyComponentRequired(true));
    EXPECT_TRUE(Box->IsAnyComponentChecking(true));
    // The nested container lists its control and the flat walk meets it again.
    EXPECT_EQ(Lines(Errors), (QStringList{QStringLiteral("\"Vnořené\""), QStringLiteral("\"Vnořené\"")}));
    // Once the answer is false, later containers are not asked.
    EXPECT_TRUE(Pages->Calls.empty());

    // Takes the current text as the entered value. Nothing differs any more, so the answer stays
    // true long enough for the walk to reach Pages.
    Deep->SetValueToEnter();
    EXPECT_TRUE(Box->AreAllValuesEqualEnter(true, nullptr));
    EXPECT_EQ(Pages->Calls, std::vector<QString>{QStringLiteral("AreAllValuesEqualEnter")});
    // Every edit is valid here, so the false can only come from the nested pages control.
    Pages->Answer = false;
    EXPECT_FALSE(Box->AreAllValuesValid(true, nullptr));
}

TEST_F(ZpPanelBox, ThePickersOwnEditIsNeverReported)
{
    auto *Picker = Child<TTestPicker>(Box, 4, 4, 200, 30);
    // The holder stands between the picker and its edit, so looking at the direct parent is not
    // enough to recognise the edit: the search has to go further up.
    auto *Holder = Child<TZpWinControl>(Picker, 0, 0, 200, 30);
    auto *Inner = Child<TTestPickerEdit>(Holder, 0, 0, 180, 21);
    Inner->SetText(QStringLiteral("1. 1. 2027"));
    auto *Plain = Child<TTestPickerEdit>(Box, 4, 60, 180, 21);
    // Both edits are of the same class and both are changed; only their place in the tree tells
    // them apart.
    Plain->SetText(QStringLiteral("changed"));
    TStringList Errors;
    EXPECT_FALSE(Box->AreAllValuesEqualEnter(true, &Errors));
    ASSERT_EQ(Errors.Count(), 1) << "only the edit outside a picker";
    EXPECT_EQ(Errors.Objects(0), static_cast<TObject *>(Plain));
}

TEST_F(ZpPanelBox, SetAllReadOnlyWithoutRecursionStillSetsTabPanels)
{
    auto *A = Edit(Box, 4, QStringLiteral("A"));
    auto *Tab = Child<TTestTabPanel>(Box, 4, 40, 200, 60);
    auto *InTab = Edit(Tab, 4, QStringLiteral("In tab"));
    auto *Other = Child<TTestPanelBox>(Box, 4, 110, 200, 60);
    auto *InOther = Edit(Other, 4, QStringLiteral("In other"));
    auto *Pages = Child<TTestPages>(Box, 4, 180, 100, 40);
    auto *Grid = Child<TTestGrid>(Box, 120, 180, 100, 40);

    // The first argument is the state and the second the recursion. Tab panels and grids are set
    // even without recursion, while other nested containers and the pages control are left alone.
    Box->SetAllReadOnly(true, false);
    EXPECT_TRUE(A->ReadOnly());
    EXPECT_TRUE(Tab->ReadOnly());
    EXPECT_TRUE(InTab->ReadOnly()) << "the tab panel locks its own children";
    EXPECT_FALSE(Other->ReadOnly());
    EXPECT_FALSE(InOther->ReadOnly());
    EXPECT_TRUE(Pages->Calls.empty());
    EXPECT_TRUE(Grid->GridReadOnly);

    // With recursion the pages control is called too, and its single entry shows that the first
    // call passed it by.
    Box->SetAllReadOnly(false, true);
    EXPECT_FALSE(Tab->ReadOnly());
    EXPECT_FALSE(Grid->GridReadOnly);
    EXPECT_EQ(Pages->Calls, std::vector<QString>{QStringLiteral("SetAllReadOnly")});
}

TEST_F(ZpPanelBox, CommandsReachDirectControlsAndNestedContainersWithRecursion)
{
    auto *A = Edit(Box, 4, QStringLiteral("A"), QStringLiteral("old"));
    auto *Check = Child<TTestCheckBox>(Box, 4, 30, 100, 20);
    auto *Inner = Child<TTestPanelBox>(Box, 4, 60, 200, 80);
    auto *Deep = Edit(Inner, 4, QStringLiteral("Deep"), QStringLiteral("deep"));
    auto *Pages = Child<TTestPages>(Box, 4, 150, 100, 40);
    auto *Grid = Child<TTestGrid>(Box, 120, 150, 100, 40);

    A->SetText(QStringLiteral("new"));
    Deep->SetText(QStringLiteral("deeper"));
    // Makes the current text the entered value. Without recursion Deep keeps "deep" as its entered
    // value although its text is now "deeper".
    Box->SetAllValueToEnter(false);
    EXPECT_EQ(A->TextEnter(), QStringLiteral("new"));
    EXPECT_EQ(Deep->TextEnter(), QStringLiteral("deep"));
    // The opposite direction: the entered value goes back into the text, so Deep returns from
    // "deeper" to "deep", while A keeps "new" because that was just made its entered value.
    Box->SetAllEnterToValue(true);
    EXPECT_EQ(Deep->Text(), QStringLiteral("deep"));

    // The grid counts as a direct control, but Inner does not: disabling it would have disabled
    // Deep as well.
    Box->SetAllEnabled(false, false);
    EXPECT_FALSE(A->Enabled());
    EXPECT_FALSE(Grid->Enabled());
    EXPECT_TRUE(Deep->Enabled());
    Box->SetAllEnabled(true, true);
    EXPECT_TRUE(A->Enabled());

    // Without recursion this empties only the direct controls, which is why Deep is left for the
    // recursive call below.
    Box->ClearAllComponents(false);
    EXPECT_EQ(A->Text(), QString());
    EXPECT_FALSE(Check->Checked);
    EXPECT_EQ(Check->SetIndexes, std::vector<int>{0}) << "a direct state set, no group rules";
    EXPECT_EQ(Deep->Text(), QStringLiteral("deep"));

    Box->SetAllComponentsAsEmpty(true);
    EXPECT_EQ(Deep->Text(), QString());
    Box->ClearAllEnterValue(true);
    // Four entries for the four recursive calls; the calls made without recursion must not appear
    // here.
    EXPECT_EQ(Pages->Calls, (std::vector<QString>{QStringLiteral("SetAllEnterToValue"), QStringLiteral("SetAllEnabled"),
                                QStringLiteral("SetAllComponentsAsEmpty"), QStringLiteral("ClearAllEnterValue")}));
}

TEST_F(ZpPanelBox, StoredStateHoldsEachChildsOwnStateAndLoadingCapturesTheDesign)
{
    auto *A = Edit(Box, 4, QStringLiteral("A"));
    Box->SetEnabled(false);
    Box->SetReadOnly(true);
    bool SeenEnabled = false, SeenWritable = false;
    // During the callback the children show the states they would have without the container, so
    // that what is stored is their own state and not the one imposed on them. Both are imposed
    // again once it returns.
    Box->WriteState([&] {
        SeenEnabled = A->Enabled();
        SeenWritable = !A->ReadOnly();
    });
    EXPECT_TRUE(SeenEnabled);
    EXPECT_TRUE(SeenWritable);
    EXPECT_FALSE(A->Enabled()) << "held again afterwards";
    EXPECT_TRUE(A->ReadOnly());
    Box->SetEnabled(true);
    Box->SetReadOnly(false);
    EXPECT_TRUE(A->Enabled());
    EXPECT_FALSE(A->ReadOnly());

    // A container loaded disabled and read-only takes its children's designed states.
    std::unique_ptr<TTestPanelBox> Loaded(new TTestPanelBox(nullptr));
    Loaded->SetParent(Form.get());
    auto *B = Edit(Loaded.get(), 4, QStringLiteral("B"));
    // The states set before EndLoading come from the stored design, when the children already
    // exist. Their own states must still be captured by the end of loading, or the two calls after
    // it would have nothing to give back.
    Loaded->BeginLoading();
    Loaded->SetEnabled(false);
    Loaded->SetReadOnly(true);
    Loaded->EndLoading();
    Loaded->SetEnabled(true);
    Loaded->SetReadOnly(false);
    EXPECT_TRUE(B->Enabled());
    EXPECT_FALSE(B->ReadOnly());
}

TEST_F(ZpPanelBox, CaptionColourFollowsHotAndReadOnly)
{
    QString Name;
    std::int32_t H = 0;
    TFontStyles S;
    // Passed in and out: the handler overwrites it only when a rule applies, so blue surviving the
    // first call means that no rule did.
    TColor C = clBlue;
    Box->EvUpdateFont(Box->CaptionInfo(), false, Name, H, C, S);
    EXPECT_EQ(C, clBlue);
    Box->SetReadOnly(true);
    Box->EvUpdateFont(Box->CaptionInfo(), false, Name, H, C, S);
    EXPECT_EQ(C, clBlack);
    // Box is still read-only here, so red shows that the hot colour wins over the read-only one.
    Box->SetHot(true);
    Box->DoMouseEnter();
    Box->EvUpdateFont(Box->CaptionInfo(), false, Name, H, C, S);
    EXPECT_EQ(C, clRed);
}

TEST_F(ZpPanelBox, AHintOverALinkShowsTheLinkBesideTheCursor)
{
    Box->SetHint(QStringLiteral("Panel"));
    THintInfo Info;
    // The message carries the address of the record, and the control fills it in place; 0 is the
    // answer that lets the hint be shown. No link is under the cursor here, so the control's own
    // hint comes back.
    EXPECT_EQ(Box->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HintStr, QStringLiteral("Panel"));
    // The cast through TControl matters: a void pointer compares by bare address, and the address
    // of a base part can differ from that of the whole object.
    EXPECT_EQ(Info.HintData, static_cast<void *>(static_cast<TControl *>(Box)));
}

TEST_F(ZpPanelBox, GroupBoxAcceleratorsNeedAltAlone)
{
    auto *Group = Child<TTestGroupBox>(Form.get(), 10, 10, 200, 100);
    auto *E = Edit(Group, 20, QStringLiteral("E"));
    // Bit 29 of a key message's parameter is the context code, set while Alt is held down.
    const LPARAM AltDown = LPARAM(1) << 29;
    EXPECT_EQ(Group->Perform(CM_DIALOGCHAR, 'k', AltDown), 0) << "an empty list: the inherited handling";
    Group->SetAccelerators(QStringLiteral("K"));
    EXPECT_EQ(Group->Perform(CM_DIALOGCHAR, 'k', 0), 0) << "without Alt";
    // The list holds a capital K and the key is a small k, so the match ignores case. The 1 marks
    // the key as handled, and the focus moves to the group's first control.
    EXPECT_EQ(Group->Perform(CM_DIALOGCHAR, 'k', AltDown), 1);
    EXPECT_TRUE(E->Focused());
}

// ---------------------------------------------------------------------------------------------
// The same operations on a form or frame (a test owner stands in for both).

TEST(ZpValueOperations, ATopLevelOwnerSearchesItsOwnTabOrderAndKeepsTheFocusWithoutATarget)
{
    // These tests have no fixture, so each makes the core itself and frees it at the end, after
    // the form is gone.
    BaseTest::FreshCore();
    auto Form = ShownForm(300, 200);
    TZpValueOperations Ops(Form.get(), [] { return false; });
    auto *A = Child<TTestEdit>(Form.get(), 0, 0, 150, 21);
    auto *Panel = Child<TTestPanelBox>(Form.get(), 0, 40, 200, 100);
    auto *InPanel = Child<TTestEdit>(Panel, 0, 0, 150, 21);
    A->SetFocus();
    Ops.SaveTabStopState();
    EXPECT_FALSE(A->TabStop());
    EXPECT_FALSE(InPanel->TabStop()) << "the panel saved its own";
    // Only A is in this list; the edit inside the panel was saved by the panel and is given back
    // through it.
    EXPECT_TRUE(Ops.SaveStateListTabStop().size() == 1u);
    EXPECT_TRUE(A->Focused()) << "no entry of the form's own list has a tab stop left";
    Ops.RestoreTabStopState();
    EXPECT_TRUE(A->TabStop());
    EXPECT_TRUE(InPanel->TabStop());

    // The single-control setter keeps the list right at any time.
    Ops.SetComponentTabStop(A, false);
    // Even with no save active the list follows the setter: clearing the tab stop takes A out and
    // setting it puts A back, so a later restore works from the latest wish.
    EXPECT_TRUE(Ops.SaveStateListTabStop().empty());
    Ops.SetComponentTabStop(A, true);
    EXPECT_EQ(Ops.SaveStateListTabStop().size(), 1u);
    Form.reset();
    FreeZpCore();
}

TEST(ZpValueOperations, AnOwnersChecksAndCommandsFollowTheSameRules)
{
    BaseTest::FreshCore();
    auto Form = ShownForm(400, 300);
    auto *Owner = Child<TTestValueOwner>(Form.get(), 0, 0, 380, 280);
    auto *A = Edit(Owner, 4, QStringLiteral("A"), QStringLiteral("abc"));
    auto *Panel = Child<TTestPanelBox>(Owner, 4, 40, 300, 100);
    auto *Deep = Edit(Panel, 4, QStringLiteral("Deep"), QStringLiteral("xyz"));
    // Both edits break the limit, yet without recursion only A may be reported.
    A->SetMaxLength(2);
    Deep->SetMaxLength(2);
    TStringList Errors;
    EXPECT_FALSE(Owner->Ops.AreAllValuesValid(false, &Errors));
    EXPECT_EQ(Lines(Errors), QStringList{QStringLiteral("\"A\"")});

    // The owner only carries the flag; unlike in a container, its change triggers nothing. The
    // flag is set first and the matching save or restore is called by hand after it.
    Owner->ReadOnly = true;
    Owner->Ops.SaveReadOnlyState();
    EXPECT_TRUE(A->ReadOnly());
    EXPECT_TRUE(Panel->ReadOnly());
    // Changed while the state is held, so A is writable at once and the restore must leave it so.
    Owner->Ops.SetComponentReadOnly(A, false);
    Owner->ReadOnly = false;
    Owner->Ops.RestoreReadOnlyState();
    EXPECT_FALSE(A->ReadOnly());
    EXPECT_FALSE(Panel->ReadOnly());

    std::vector<TWinControl *> L;
    Owner->Ops.GetTabOrderListWithRecursionControl(L, false);
    // The two are A and Panel; recursion adds Deep as the third.
    EXPECT_EQ(L.size(), 2u);
    // The list is emptied within the call, so that 3 is the count of this walk alone and not added
    // to the 2 from before.
    Owner->Ops.GetTabOrderListWithRecursionControl(L = {}, true);
    EXPECT_EQ(L.size(), 3u);
    Form.reset();
    FreeZpCore();
}
