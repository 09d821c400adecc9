// The editable combo: completion while typing, the choice by keys and by text, its item list
// against a real owner, the panel's heights with measured rows, the opening animation on the
// manual clock, auto-scroll, the icons on the face and their clicks, options and settings.
#include "ControlsTestSupport.h"
#include "GalleryIcons.h"

#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpComboEdit.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpScrollBar.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"
#include "platform/SizeGrip.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ControlsTest;

namespace {

// Gives each test a form to put edits on, with the opening animation off. Tests that watch the
// slide switch it on for themselves with a second setting object.
class ComboEditTest : public BaseTest::TFormTest
{
protected:
    // The form is passed as owner and parent, and the tests do not delete what they get. Edits are
    // 21 pixels high, so a test that needs several on one form has to pass a different Y for each
    // to keep them apart.
    TZpComboEdit *NewEdit(const QStringList &Items = {}, int Y = 10)
    {
        auto *C = new TZpComboEdit(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(10, Y, 200, 21);
        for (const QString &S : Items)
            C->Items()->Add(S);
        return C;
    }
    static QStringList Numbered(int N) { return NumberedItems(N); }
    // The first two share "car" and part at the fourth letter, which lets the typing test move
    // from one item to the other. Delta shares no first letter with them.
    static QStringList Elements() { return {QStringLiteral("Carbon"), QStringLiteral("Carpet"), QStringLiteral("Delta")}; }
    // A member, so that the setting holds as long as the fixture object does. With it a list has
    // its full height as soon as it opens, which the height checks without a clock rely on.
    TComboAnimationSetting FNoAnimation{false};
};

// Counts what a choice reports.
struct TEvents
{
    int Selects = 0, Changes = 0, EditChanges = 0;
    // A choice goes to OnSelect if that is set and to OnChange if not. WithSelect picks the path
    // by leaving OnSelect empty: one choice by key then counts as 1 select and 0 changes, or as 0
    // and 1.
    void Watch(TZpComboEdit *C, bool WithSelect)
    {
        if (WithSelect)
            C->OnSelect = [this](TObject *) { ++Selects; };
        C->OnChange = [this](TObject *) { ++Changes; };
        C->OnEditChange = [this](TObject *) { ++EditChanges; };
    }
};

TEST_F(ComboEditTest, TheStandardOptionsAndTheirStoredValue)
{
    TZpComboEdit *C = NewEdit();
    // 0x0DED has bit 9 clear, the bit of cboSorted, so a standard combo is unsorted. The number is
    // the stored form of the set, so moving an option to another bit would change the meaning of
    // values already saved.
    EXPECT_EQ(ComboEditOptionsToInt(cCEOZephroStandard), 0x0DED);
    EXPECT_EQ(IntToComboEditOptions(0x0DED), cCEOZephroStandard);
    EXPECT_EQ(ComboEditOptionsToInt(C->ComboBoxOptions()), 0x0DED);
    EXPECT_EQ(ComboEditOptionsToInt(TZpComboEditOptions{cboSorted}), 1u << 9);
    EXPECT_FALSE(C->StoredComboBoxOptions());
    EXPECT_EQ(C->ItemHeight(), 17);
    EXPECT_TRUE(C->GetIsEditable());
    // The combo box's column and list-only modes do not exist here.
    C->SetComboBoxOptions(cCEOZephroStandard | TZpComboEditOptions{cboColumnEnabled, cboOnlyDropDownList});
    // Both extra options are dropped on the way in, so the set reads back as exactly the standard
    // one.
    EXPECT_EQ(C->ComboBoxOptions(), cCEOZephroStandard);
    EXPECT_TRUE(C->GetIsEditable());
}

TEST_F(ComboEditTest, TypingCompletesAndBackspaceTakesOnlyTheTail)
{
    TZpComboEdit *C = NewEdit(Elements());
    TEvents E;
    E.Watch(C, true);
    C->SetFocus();
    struct TStep
    {
        // The key typed, then the whole text, the selected tail and the chosen index expected
        // after it. The tail is what completion added: after "c" the text is "carbon" with "arbon"
        // selected, so the next letter typed replaces the tail.
        const char *Key, *Text, *Selected;
        int Index;
    };
    const TStep Steps[] = {
        {"c", "carbon", "arbon", 0},
        {"a", "carbon", "rbon", 0},
        {"r", "carbon", "bon", 0},
        {"p", "carpet", "et", 1},
    };
    for (const TStep &S : Steps) {
        SCOPED_TRACE(S.Key);
        TypeText(C, QString::fromLatin1(S.Key));
        EXPECT_EQ(C->Text(), QString::fromLatin1(S.Text));
        EXPECT_EQ(C->SelText(), QString::fromLatin1(S.Selected));
        EXPECT_EQ(C->ItemIndex(), S.Index);
    }
    // Four keys give two reports because "a" and "r" stay on item 0. Only "c", from nothing to
    // Carbon, and "p", from Carbon to Carpet, change the index.
    EXPECT_EQ(E.Selects, 2) << "Carbon, then Carpet";
    // The first Backspace deletes just the selected "et" and leaves the typed "carp". With nothing
    // selected any more, the second one takes the "p".
    PressKey(C, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(C->Text(), QStringLiteral("carp"));
    EXPECT_EQ(C->SelLength(), 0);
    PressKey(C, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(C->Text(), QStringLiteral("car")) << "no completion after Backspace";
    EXPECT_EQ(C->SelLength(), 0);

    // A letter that matches nothing keeps the chosen item while the text differs.
    TypeText(C, QStringLiteral("x"));
    EXPECT_EQ(C->Text(), QStringLiteral("carx"));
    EXPECT_EQ(C->ItemIndex(), 1);
}

TEST_F(ComboEditTest, WithoutCompletionTheExactTextChoosesSilently)
{
    TZpComboEdit *C = NewEdit(Elements());
    // Without completion the index follows the text by a whole match that ignores case: "DELTA"
    // finds Delta at 2, and "DELTAs" drops to -1 at once. With completion on, the test above keeps
    // the item when "carx" matches nothing.
    C->SetComboBoxOptions(cCEOZephroStandard - TZpComboEditOptions{cboAutoComplete});
    TEvents E;
    E.Watch(C, true);
    C->SetFocus();
    TypeText(C, QStringLiteral("DELTA"));
    EXPECT_EQ(C->Text(), QStringLiteral("DELTA"));
    EXPECT_EQ(C->ItemIndex(), 2);
    TypeText(C, QStringLiteral("s"));
    EXPECT_EQ(C->ItemIndex(), -1);
    C->SetText(QStringLiteral("CARPET"));
    EXPECT_EQ(C->ItemIndex(), 1);
    EXPECT_EQ(E.Selects, 0);
    // The list has three items, so 5 is out of range. It counts as no choice and also clears the
    // text, "CARPET" until then.
    C->SetItemIndex(5);
    EXPECT_EQ(C->ItemIndex(), -1);
    EXPECT_EQ(C->Text(), QString());
    EXPECT_EQ(E.Selects, 0);
}

TEST_F(ComboEditTest, ClosedKeysChooseEnabledItemsAndReportTheChoice)
{
    // The counts expected after the first Down key, with and without an OnSelect handler.
    struct TCase
    {
        bool WithSelect;
        int Selects, Changes;
    };
    int Y = 10;
    for (const TCase &K : {TCase{true, 1, 0}, TCase{false, 0, 1}}) {
        SCOPED_TRACE(K.WithSelect);
        TZpComboEdit *C = NewEdit(Numbered(4), Y += 30);
        // With 0 and 2 disabled, only 1 and 3 can be reached. Down goes from -1 to 1, then to 3,
        // and stays there; Up goes from 3 over 2 back to 1.
        C->Items()->SetItemDisabled(0, true);
        C->Items()->SetItemDisabled(2, true);
        TEvents E;
        E.Watch(C, K.WithSelect);
        C->SetFocus();
        PressKey(C, Qt::Key_Down);
        EXPECT_EQ(C->ItemIndex(), 1) << "the first enabled item";
        EXPECT_EQ(C->Text(), QStringLiteral("Item 1"));
        EXPECT_EQ(E.Selects, K.Selects);
        EXPECT_EQ(E.Changes, K.Changes);
        EXPECT_EQ(E.EditChanges, 0);
        PressKey(C, Qt::Key_Down);
        EXPECT_EQ(C->ItemIndex(), 3) << "the disabled item is skipped";
        PressKey(C, Qt::Key_Down);
        EXPECT_EQ(C->ItemIndex(), 3) << "the last item stays";
        PressKey(C, Qt::Key_Up);
        EXPECT_EQ(C->ItemIndex(), 1);
    }

    // Up and Page Up with nothing chosen keep what the user typed.
    TZpComboEdit *T = NewEdit(Numbered(4), Y += 30);
    int Selects = 0;
    T->OnSelect = [&](TObject *) { ++Selects; };
    T->SetFocus();
    T->SetText(QStringLiteral("typed"));
    PressKey(T, Qt::Key_Up);
    PressKey(T, Qt::Key_PageUp);
    EXPECT_EQ(T->Text(), QStringLiteral("typed"));
    EXPECT_EQ(T->ItemIndex(), -1);
    EXPECT_EQ(Selects, 0);

    // With the option the keys open the list instead.
    TZpComboEdit *O = NewEdit(Numbered(4), Y += 30);
    O->SetComboBoxOptions(cCEOZephroStandard | TZpComboEditOptions{cboDropDownOnKeyWithoutAlt});
    O->SetFocus();
    PressKey(O, Qt::Key_Down);
    EXPECT_TRUE(O->DroppedDown());
    EXPECT_EQ(O->ItemIndex(), -1);
}

TEST_F(ComboEditTest, OnCanSelectRefusesTheUsersChoices)
{
    TZpComboEdit *C = NewEdit(Elements());
    int Asked = 0, Selects = 0;
    bool Allow = false;
    // Can is the handler's answer, given by reference. While Allow is false the Down key leaves
    // the index at -1. OnCanChange refuses throughout, so the later choice by Up also shows that
    // its answer does not count here.
    C->OnCanSelect = [&](TObject *, bool &Can) {
        ++Asked;
        Can = Allow;
    };
    C->OnCanChange = [&](TObject *, bool &Can) { Can = false; };
    C->OnSelect = [&](TObject *) { ++Selects; };
    C->SetFocus();
    PressKey(C, Qt::Key_Down);
    EXPECT_EQ(C->ItemIndex(), -1);
    EXPECT_GT(Asked, 0) << "OnCanSelect decides, not OnCanChange";
    C->SetItemIndex(2);
    EXPECT_EQ(C->ItemIndex(), 2) << "the program's choice is not asked";
    Allow = true;
    PressKey(C, Qt::Key_Up);
    EXPECT_EQ(C->ItemIndex(), 1);
    // Just the Up key reports. The refused Down and the program's SetItemIndex do not.
    EXPECT_EQ(Selects, 1);
}

TEST_F(ComboEditTest, OpenListEnterChoosesEscClosesAndIsSwallowed)
{
    TZpComboEdit *C = NewEdit(Elements());
    // Without this option the arrow keys in the open list move only the highlight, and the choice
    // waits for Enter. That is why AktIndex is 1 below while ItemIndex is still -1.
    C->SetComboBoxOptions(cCEOZephroStandard - TZpComboEditOptions{cboImmediateSelectByMoveInList});
    int Selects = 0, KeyUps = 0, Chars = 0;
    C->OnSelect = [&](TObject *) { ++Selects; };
    // Adds 1 only for Esc, as the comparison yields 0 or 1. The releases of the other keys in this
    // test therefore do not disturb the count.
    C->OnKeyUp = [&](TObject *, WORD &Key, TShiftState) { KeyUps += Key == VK_ESCAPE; };
    C->OnKeyPress = [&](TObject *, QChar &Key) { Chars += Key == QChar(27); };
    // Its click counter shows whether an Enter meant for the open list got through to the form's
    // button.
    auto *Cancel = new TDefaultButton(Form.get());
    Cancel->SetParent(Form.get());
    C->SetFocus();
    PressKey(C, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(C->DroppedDown());
    PressKey(C, Qt::Key_Down);
    PressKey(C, Qt::Key_Down);
    EXPECT_EQ(C->Panel()->AktIndex(), 1);
    EXPECT_EQ(C->ItemIndex(), -1);
    PressKey(C, Qt::Key_Return);
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(C->ItemIndex(), 1);
    EXPECT_EQ(C->Text(), QStringLiteral("Carpet"));
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(Cancel->Clicks, 0);

    // Read-only is set after the list is open. Enter must then change nothing, neither the index
    // nor the open state, and still not reach the button.
    PressKey(C, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(C->DroppedDown());
    C->SetReadOnly(true);
    PressKey(C, Qt::Key_Down);
    PressKey(C, Qt::Key_Return);
    EXPECT_TRUE(C->DroppedDown()) << "read-only: the list stays open";
    EXPECT_EQ(C->ItemIndex(), 1);
    EXPECT_EQ(Cancel->Clicks, 0) << "the key is consumed";
    C->SetReadOnly(false);

    // The Esc that closes the list is used up whole: neither its character 27 nor its key release
    // reaches the handlers. With the list closed, the second Esc gives the one key-up that is
    // counted.
    PressKey(C, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(KeyUps, 0);
    EXPECT_EQ(Chars, 0);
    PressKey(C, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(KeyUps, 1) << "the next Esc is an ordinary one";
}

TEST_F(ComboEditTest, ItemsAgainstTheirOwner)
{
    TZpComboEdit *C = NewEdit();
    TCustomZpComboEditStrings *L = C->Items();
    EXPECT_EQ(L->ParentZpComboEdit(), C);
    EXPECT_EQ(L->AddIcons(QStringLiteral("A"), 3, 5), 0);
    EXPECT_EQ(L->Add(QStringLiteral("B")), 1);
    EXPECT_EQ(L->IconIndex(0), 3);
    EXPECT_EQ(L->Icon2Index(0), 5);
    EXPECT_EQ(L->IconIndex(1), -1);
    EXPECT_EQ(L->Icon2Index(1), -1);
    EXPECT_EQ(L->GetItemColor(1), cZpNoColor);
    EXPECT_EQ(L->GetItemFontColor(1), cZpNoColor);
    EXPECT_TRUE(L->ItemID(1).IsNull());
    // Icons follow the text after a bar, the first one first. A line without icons, such as B, is
    // written with no bar, and the last line ends with a line break too.
    EXPECT_EQ(L->Text(), QStringLiteral("A|3|5\r\nB\r\n"));
    // Two lines may carry the same ID; setting it on the second does not take it from the first.
    L->SetID(0, 7);
    L->SetID(1, 7);
    EXPECT_EQ(L->IndexOfID(7), 1) << "the last line with the ID";

    // The text form reads both icons back.
    struct TCase
    {
        // The line as text, then the string and the two icon indexes it must turn into. A missing
        // or empty part reads as -1, so "abc|" has no icon, while "b|-1|5" needs the -1 to keep 5
        // in second place.
        const char *Text, *Line;
        int Icon1, Icon2;
    };
    for (const TCase &K : {TCase{"A|3|5", "A", 3, 5}, TCase{"A|3", "A", 3, -1}, TCase{"abc|", "abc", -1, -1},
             TCase{"|4", "", 4, -1}, TCase{"b|-1|5", "b", -1, 5}}) {
        SCOPED_TRACE(K.Text);
        L->SetText(QString::fromLatin1(K.Text));
        ASSERT_EQ(L->Count(), 1);
        EXPECT_EQ(L->Strings(0), QString::fromLatin1(K.Line));
        EXPECT_EQ(L->IconIndex(0), K.Icon1);
        EXPECT_EQ(L->Icon2Index(0), K.Icon2);
    }

    // Deleting the chosen line clears the edit; a line above keeps the choice on its item.
    C->LoadItems(nullptr);
    for (const QString &S : Elements())
        C->AddItem(S, nullptr);
    C->SetItemIndex(2);
    // Delta is chosen at 2. Removing Carbon above it moves the choice to 1 with the text
    // unchanged. Delete(1) then removes Delta itself, which leaves -1 and an empty text.
    L->Delete(0);
    EXPECT_EQ(C->ItemIndex(), 1);
    EXPECT_EQ(C->Text(), QStringLiteral("Delta"));
    L->Delete(1);
    EXPECT_EQ(C->ItemIndex(), -1);
    EXPECT_EQ(C->Text(), QString());

    // Assign copies texts and the flags, not icons, ids or colours; a combo box's list too.
    TZpComboBox *B = new TZpComboBox(Form.get());
    // The source line gets icons, an ID and a colour, so the defaults found after Assign show that
    // these were left behind and were not just missing.
    B->Items()->AddIconsID(QStringLiteral("x"), 4, 6, 9);
    B->Items()->SetItemColor(0, 0xFF);
    B->Items()->SetCaseSensitive(true);
    B->Items()->SetDuplicates(dupAccept);
    B->Items()->SetSorted(true);
    L->Assign(B->Items());
    ASSERT_EQ(L->Count(), 1);
    EXPECT_EQ(L->IconIndex(0), -1);
    EXPECT_EQ(L->Icon2Index(0), -1);
    EXPECT_TRUE(L->ItemID(0).IsNull());
    EXPECT_EQ(L->GetItemColor(0), cZpNoColor);
    EXPECT_TRUE(L->CaseSensitive());
    EXPECT_EQ(L->Duplicates(), dupAccept);
    EXPECT_TRUE(L->Sorted());
    // Sorted is shared with the control: taking the flag over into the list also turns on the
    // combo's own option.
    EXPECT_TRUE(C->ComboBoxOptions().Contains(cboSorted));
    // Writing a string at a fixed index could break the order, so a sorted list raises an error.
    // FAIL is reached only if nothing was thrown.
    try {
        L->SetStrings(0, QStringLiteral("y"));
        FAIL() << "no error";
    } catch (const EStringListError &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Operation not allowed on sorted list"));
    }
}

// A panel is the sum of its rows plus 2 pixels. Three rows of 17 give 53 and nine give 155, still
// without a bar. Ten are too many to show, so the panel falls back to eight, 8 * 17 + 2 = 138, and
// the bar's page is 8.
TEST_F(ComboEditTest, ThePanelHeightCountsMeasuredRows)
{
    struct TCase
    {
        int Items, Tall, Height;
        bool Bar;
        int Page;
    };
    // Tall: the item OnMeasureItem makes 30 pixels high (-1: none).
    const TCase Cases[] = {
        {3, -1, 53, false, 0},
        {9, -1, 155, false, 0},
        {10, -1, 138, true, 8},
        {3, 1, 17 + 30 + 17 + 2, false, 0},
    };
    int Y = 10;
    for (const TCase &K : Cases) {
        SCOPED_TRACE(testing::Message() << K.Items << " items, tall " << K.Tall);
        TZpComboEdit *C = NewEdit(Numbered(K.Items), Y += 25);
        std::vector<std::pair<int, int>> Rows;
        // H comes in with the normal height and is left alone for other rows. With Tall at -1 no
        // row matches, so those cases keep 17 throughout.
        C->OnMeasureItem = [&](TObject *, int Index, int &H) {
            if (Index == K.Tall)
                H = 30;
        };
        C->SetFocus();
        C->SetDroppedDown(true);
        TCustomZpComboEditPanel *P = C->Panel();
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->Height(), K.Height);
        EXPECT_EQ(P->ScrollBarVisible(), K.Bar);
        if (K.Bar) {
            EXPECT_EQ(P->ScrollBar()->PageSize(), K.Page);
        }
        // Only the case with three items gets here, so the fixed indexes 0 to 2 below exist.
        if (K.Tall >= 0) {
            // The rows as the panel paints them.
            C->OnDrawItem = [&](TObject *, int Index, TRect R, TOwnerDrawState) { Rows.push_back({Index, R.Height()}); };
            Grab(P);
            // At least three, not exactly three, so that a second paint of the panel does not fail
            // the test. The first three entries are the rows in order.
            ASSERT_GE(Rows.size(), 3u);
            EXPECT_EQ(Rows[0], std::make_pair(0, 17));
            EXPECT_EQ(Rows[1], std::make_pair(1, 30));
            EXPECT_EQ(Rows[2], std::make_pair(2, 17));
            // The mouse finds rows by their measured heights.
            SendMouse(P, QEvent::MouseMove, QPoint(20, 17 + 29));
            // Row 1 covers 17 to 46, so y = 46 is its last pixel. If rows were taken as 17 high,
            // 46 would fall into row 2, which would cover 34 to 50.
            EXPECT_EQ(P->AktIndex(), 1);
            SendMouse(P, QEvent::MouseMove, QPoint(20, 17 + 31));
            EXPECT_EQ(P->AktIndex(), 2);
        }
        C->SetDroppedDown(false);
    }
}

TEST_F(ComboEditTest, TheOpeningSlidesInFiveStepsOnTheClock)
{
    // The slide advances only when the test moves this clock, so each height can be checked
    // exactly. It is declared before the guard, so the guard is destroyed while the clock still
    // exists.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    {
        // Lives in its own block so that the fixture's setting, animation off, is in force again
        // for the last edit.
        TComboAnimationSetting On(true);
        TZpComboEdit *C = NewEdit(Numbered(20));
        C->SetFocus();
        C->SetDroppedDown(true);
        TCustomZpComboEditPanel *P = C->Panel();
        ASSERT_NE(P, nullptr);
        // Twenty items give the 138 of eight rows. The first fifth is shown on opening, before the
        // clock has moved: 138 / 5 = 27.6, rounded to 28.
        EXPECT_EQ(P->Height(), int(std::lround(138 / 5.0)));
        EXPECT_TRUE(C->DroppingDown());
        // Each advance of 8 brings one step, rounded from the full height and not added up from
        // rounded parts: 55.2 gives 55, 82.8 gives 83 and 110.4 gives 110. The fifth step lands on
        // 138 and ends DroppingDown.
        for (int Step = 2; Step <= 4; ++Step) {
            Clock.Advance(8);
            EXPECT_EQ(P->Height(), int(std::lround(138 / 5.0 * Step))) << Step;
        }
        Clock.Advance(8);
        EXPECT_EQ(P->Height(), 138);
        EXPECT_FALSE(C->DroppingDown());
        C->SetDroppedDown(false);

        // Without the option there is no slide.
        C->SetComboBoxOptions(cCEOZephroStandard - TZpComboEditOptions{cboAnimatedDropDown});
        C->SetDroppedDown(true);
        EXPECT_EQ(C->Panel()->Height(), 138);
        EXPECT_EQ(C->DropDownTimer(), nullptr);
        C->SetDroppedDown(false);
    }
    // The system setting off: none either.
    TZpComboEdit *D = NewEdit(Numbered(20), 40);
    D->SetFocus();
    D->SetDroppedDown(true);
    EXPECT_EQ(D->Panel()->Height(), 138);
    EXPECT_FALSE(D->DroppingDown());
}

TEST_F(ComboEditTest, AnUpwardPanelKeepsItsBottomEdgeWhileItGrows)
{
    Screen->OverrideMonitors({{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760), 96}});
    // Takes the monitor override back in its destructor, because a failed ASSERT leaves the test
    // early and would skip a plain call at the end.
    struct TRestore
    {
        ~TRestore() { Screen->OverrideMonitors({}); }
    } Restore;
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TComboAnimationSetting On(true);
    TZpComboEdit *C = NewEdit(Numbered(20));
    Form->SetBounds(0, 0, 400, 300);
    // Measured with the form at 0, this includes whatever the form puts above its client area. The
    // move below then places the edit's top at 760 - 40 + 10 = 730. The 21-pixel edit leaves about
    // 9 pixels above 760, too few for a panel of 138, so it opens upward.
    const int EditTop = C->ClientToScreen(TPoint(0, 0)).Y;
    Form->SetBounds(0, 760 - 40 - (EditTop - 10), 400, 300);
    C->SetFocus();
    C->SetDroppedDown(true);
    ASSERT_FALSE(C->DroppingToBottom());
    TCustomZpComboEditPanel *P = C->Panel();
    ASSERT_NE(P, nullptr);
    // Taken at the first step, when the panel is only 28 high. To keep this edge, Top has to move
    // up by as much as Height grows at each step.
    const int Bottom = P->Top() + P->Height();
    std::vector<int> Heights{P->Height()};
    for (int Step = 0; Step < 4; ++Step) {
        Clock.Advance(8);
        Heights.push_back(P->Height());
        EXPECT_EQ(P->Top() + P->Height(), Bottom) << Step;
    }
    EXPECT_EQ(Heights, std::vector<int>({28, 55, 83, 110, 138}));
}

TEST_F(ComboEditTest, HoldingTheButtonBelowScrollsSixLinesATick)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TZpComboEdit *C = NewEdit(Numbered(20));
    C->SetFocus();
    C->SetDroppedDown(true);
    TCustomZpComboEditPanel *P = C->Panel();
    ASSERT_NE(P, nullptr);
    ASSERT_TRUE(P->ScrollBarVisible());
    // Five pixels into the fourth row: 3 * 17 + 5 = 56, and row 3 covers 51 to 67.
    const QPoint Row3(20, 3 * 17 + 5);
    SendMouse(P, QEvent::MouseMove, Row3);
    SendMouse(P, QEvent::MouseButtonPress, Row3);
    EXPECT_EQ(P->AktIndex(), 3);
    // Only the cursor is moved and no mouse event is sent, so the scrolling must come from the
    // timer reading the cursor position while the button is held.
    Mouse->SetCursorPos(P->ClientToScreen(TPoint(20, P->ClientHeight() - 2 + 10)));
    std::vector<int> Tops;
    for (int Tick = 0; Tick < 3; ++Tick) {
        Clock.Advance(100);
        Tops.push_back(P->TopIndex());
    }
    // Twenty rows less a page of eight give 12. The first tick goes from 0 to 6, the second to 12,
    // and the third has nowhere left to go.
    EXPECT_EQ(P->MaxTopIndex(), 12);
    EXPECT_EQ(Tops, std::vector<int>({6, 12, 12})) << "not beyond the last full page";
    EXPECT_EQ(P->AktIndex(), 3) << "outside, the highlight returns to the line of the press";
    // Released outside the panel, the button still chooses the highlighted line, which is the line
    // of the press, and closes the list.
    SendMouse(P, QEvent::MouseButtonRelease, QPoint(20, P->ClientHeight() + 10));
    EXPECT_FALSE(C->DroppedDown());
    EXPECT_EQ(C->ItemIndex(), 3);
}

class ComboEditIconTest : public ComboEditTest
{
protected:
    void SetUp() override
    {
        // The test framework calls only this override, so the base set-up has to be called by
        // hand. The icons are loaded here, before a test creates its edit.
        ComboEditTest::SetUp();
        TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(96);
        Entry->GetCoreZpImageList(ilt16, true)->LoadFromImage(GalleryIcons(Entry->GetDPIpxForImageListType(ilt16)));
    }
    // The image list's width plus the 2-pixel gap.
    static int IconStep(TZpComboEdit *C) { return C->GetAnyImageListForData()->Width() + C->GetDPIpix(2); }
};

TEST_F(ComboEditIconTest, TheIconsTakeRoomLeftOfTheEdit)
{
    TZpComboEdit *C = NewEdit(Elements());
    ASSERT_NE(C->GetAnyImageListForData(), nullptr);
    // The left edge with no icon shown. It is the base for both offsets below and, later, the left
    // edge of the first icon's cell.
    const int Plain = C->GetEditRect().Left;
    C->SetShowIcon(true);
    C->SetIconIndex(3);
    EXPECT_EQ(C->GetEditRect().Left, Plain + IconStep(C));
    C->SetShowIcon2(true);
    EXPECT_EQ(C->GetEditRect().Left, Plain + 2 * IconStep(C));
    C->SetShowIcon2(false);

    // What the face draws: the control's icon with nothing chosen, else the item's; -1 keeps the room.
    C->Items()->SetIcon1Index(0, 22);
    // Sets the control's icon and the chosen item, then cuts the first icon's cell out of a grab
    // of the control. The grab is in widget coordinates and the edit rectangle in client
    // coordinates, so Origin, the client corner within the widget, is added.
    auto IconCell = [&](int Index, int ControlIcon) {
        C->SetIconIndex(ControlIcon);
        C->SetItemIndex(Index);
        const TRect E = C->GetEditRect();
        const int W = C->GetAnyImageListForData()->Width();
        const QPoint Origin = C->mapFromGlobal(C->ClientToScreen(TPoint(0, 0)).ToQPoint());
        return Grab(C).copy(Origin.x() + Plain, Origin.y() + E.Top, W, E.Height());
    };
    const QImage Empty = IconCell(-1, -1);
    const QImage Three = IconCell(-1, 20);
    const QImage Five = IconCell(0, 20);
    EXPECT_NE(Three, Empty) << "icon 20 with nothing chosen";
    EXPECT_NE(Five, Empty) << "the item's icon";
    EXPECT_NE(Five, Three) << "22, not the control's 20";
    // An item without an icon leaves the cell in the control's (changed) colour only.
    const QImage None = IconCell(1, 20);
    // Counts the pixels that differ from the top left one. Zero means a cell of one plain colour,
    // so the control's icon 20 does not stand in for an item without one.
    int Other = 0;
    for (int y = 0; y < None.height(); ++y)
        for (int x = 0; x < None.width(); ++x)
            Other += None.pixel(x, y) != None.pixel(0, 0);
    EXPECT_EQ(Other, 0) << "an item without an icon shows none";
    EXPECT_EQ(C->GetEditRect().Left, Plain + IconStep(C)) << "and keeps the room";
}

TEST_F(ComboEditIconTest, ClicksOnTheIconAreaReportOnRelease)
{
    TZpComboEdit *C = NewEdit(Elements());
    C->SetShowIcon(true);
    int Left = 0, Right = 0, Popups = 0;
    C->OnIconLeftClick = [&](TObject *) { ++Left; };
    C->OnIconRightClick = [&](TObject *) { ++Right; };
    // Counts only right-button releases, so the left click before does not add to it.
    C->OnMouseUp = [&](TObject *, TMouseButton Button, TShiftState, int, int) { Popups += Button == mbRight; };
    C->SetFocus();
    // A point of the icon area, as the window system gives it (widget coordinates).
    const QPoint Icon =
        C->mapFromGlobal(C->ClientToScreen(TPoint(C->GetEditRect().Left - 4, C->ClientHeight() / 2)).ToQPoint());
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(Icon), QPointF(C->mapToGlobal(Icon)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(C, &Press);
    EXPECT_EQ(Left, 0) << "the release reports";
    // The last button argument lists what is still held, so it is NoButton on a release, while the
    // press names the left button twice.
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(Icon), QPointF(C->mapToGlobal(Icon)), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(C, &Release);
    EXPECT_EQ(Left, 1);
    QMouseEvent RPress(QEvent::MouseButtonPress, QPointF(Icon), QPointF(C->mapToGlobal(Icon)), Qt::RightButton,
        Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(C, &RPress);
    QMouseEvent RRelease(QEvent::MouseButtonRelease, QPointF(Icon), QPointF(C->mapToGlobal(Icon)), Qt::RightButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(C, &RRelease);
    EXPECT_EQ(Right, 1);
    EXPECT_EQ(Left, 1);
    EXPECT_EQ(Popups, 0) << "the control's own right-click handling stays out";
}

TEST_F(ComboEditTest, AFixedHeightIsKeptInTheSettings)
{
    TZpComboEdit *C = NewEdit(Numbered(3));
    // Switching the automatic height off changes the style and brings in a height of its own, 138,
    // although three items would need only 53.
    C->SetComboBoxOptions(cCEOZephroStandard - TZpComboEditOptions{cboDropDownPanelHeightAuto});
    EXPECT_EQ(C->DropDownHeightStyle(), dssInternal);
    EXPECT_EQ(C->DropDownHeight(), 138);
    EXPECT_TRUE(C->StoredComboBoxOptions());
    C->SetFocus();
    C->SetDroppedDown(true);
    EXPECT_EQ(C->Panel()->Height(), 138) << "fixed, not fitted to three items";
    EXPECT_NE(C->Panel()->SizeGrip(), nullptr);
    C->SetDroppedDown(false);
    const QString Settings = C->Settings_Get(false);
    EXPECT_TRUE(Settings.contains(QStringLiteral("CB1"))) << Settings.toStdString();
    EXPECT_TRUE(Settings.contains(QStringLiteral("DDPH"))) << Settings.toStdString();

    TZpComboEdit *D = NewEdit({}, 40);
    D->SetComboBoxOptions(cCEOZephroStandard - TZpComboEditOptions{cboDropDownPanelHeightAuto});
    // Starts from a height other than the saved one. If D already had 138, the check at the end
    // would pass even if Settings_Set did nothing.
    D->SetDropDownHeight(60);
    D->Settings_Set(Settings);
    EXPECT_EQ(D->DropDownHeight(), 138);
}

} // namespace
