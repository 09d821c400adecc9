// Read-only and data controls: the managed tab stop, the state colours of the editing area, the
// face colour taken from the parent, and the colour set's own rules.
#include "LabeledEditTestSupport.h"

#include <gtest/gtest.h>

using namespace LabeledTest;

namespace {

using ZpDataControl = TFormTest;

// Parent is both the owner and the parent, so the form frees what a test leaves behind. The parent
// is set before HandleNeeded because a child window's handle can only be created inside a parent.
TTestDataControl *MakeData(TWinControl *Parent, TRect R = Bounds(10, 10, 120, 24))
{
    auto *C = new TTestDataControl(Parent);
    C->SetParent(Parent);
    C->SetBoundsRect(R);
    C->HandleNeeded();
    return C;
}

// TabStop is the effective state and TabStopWanted is what the program asked for. Read-only
// switches off only the first, so the second is still there to be restored.
TEST_F(ZpDataControl, ReadOnlyLeavesTheTabOrderAndComesBack)
{
    auto *C = MakeData(Form.get());
    ASSERT_TRUE(C->TabStop());
    ASSERT_TRUE(C->TabStopWanted());
    C->SetReadOnly(true);
    EXPECT_FALSE(C->TabStop());
    EXPECT_TRUE(C->TabStopWanted());
    C->SetReadOnly(false);
    EXPECT_TRUE(C->TabStop());

    // With the automatic change off it stays in the tab order.
    C->SetTabStopAutoChange(false);
    C->SetReadOnly(true);
    EXPECT_TRUE(C->TabStop());

    // While the rule holds it off, TabStop does not change what the program wants.
    C->SetReadOnly(false);
    C->SetTabStopAutoChange(true);
    C->SetReadOnly(true);
    // An explicit TabStop wins for the moment, but the return to editable overwrites it with the
    // wanted value, which line by line here goes from true to false.
    C->SetTabStop(true);
    EXPECT_TRUE(C->TabStop());
    C->SetWTabStop(false);
    C->SetReadOnly(false);
    EXPECT_FALSE(C->TabStop()) << "the wanted tab stop set while read-only applies when editable again";
    // One entry per SetReadOnly call, including the pair made with the automatic change off.
    // Changing the tab stop or the rule's switch adds none.
    EXPECT_EQ(C->ReadOnlyHook, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(ZpDataControl, LoadedAppliesTheRuleWhateverThePropertyOrder)
{
    // Loading must begin before the control is made, so that its properties are set the way a
    // stored form sets them and the rule is applied at EndLoading.
    Form->BeginLoading();
    auto *C = MakeData(Form.get());
    C->SetReadOnly(true);         // stored first
    C->SetTabStopAutoChange(true); // then the rule's switch (unchanged, but after ReadOnly)
    C->SetWTabStop(true);
    C->SetTabStop(true); // a form may also store the effective tab stop
    // Emptied so that only the call made by EndLoading is left to be counted.
    C->ReadOnlyHook.clear();
    Form->EndLoading();
    EXPECT_FALSE(C->TabStop());
    EXPECT_TRUE(C->ReadOnly());
    EXPECT_EQ(C->ReadOnlyHook, (std::vector<bool>{true})) << "the hook sees the loaded value once more";
}

struct TColourCase
{
    const char *Name;
    bool ReadOnly, Disabled, Focused, Modified, UseRecoloring;
    // TColor holds blue in the high byte and red in the low one, so 0xD0FFFF is a light yellow and
    // 0xFFFFD0 a light cyan.
    TColor Expected;
};

TEST_F(ZpDataControl, EditingAreaColourFollowsTheState)
{
    // The rows fix the precedence: read-only beats changed, and focused beats changed. Without
    // recolouring the focus and change colours give way to the normal one, while the read-only
    // grey stays.
    const TColourCase Cases[] = {
        {"normal", false, false, false, false, true, TColor(0xFFFFFF)},
        {"focused", false, false, true, false, true, TColor(0xD0FFFF)},
        {"changed", false, false, false, true, true, TColor(0xFFFFD0)},
        {"focused and changed", false, false, true, true, true, TColor(0xD0FFFF)},
        {"read-only", true, false, false, true, true, TColor(0xD0D0D0)},
        {"disabled, not read-only", false, true, false, false, true, TColor(0xD0D0D0)},
        {"read-only without recolouring", true, false, false, false, false, TColor(0xD0D0D0)},
        {"focused, changed, no recolouring", false, false, true, true, false, TColor(0xFFFFFF)},
    };
    // Takes the focus in the cases where the control under test must not have it.
    auto *Other = MakeData(Form.get(), Bounds(200, 10, 50, 24));
    for (const TColourCase &K : Cases) {
        SCOPED_TRACE(K.Name);
        auto *C = MakeData(Form.get());
        C->SetUseRecoloring(K.UseRecoloring);
        C->Value = K.Modified ? QStringLiteral("nová") : QString();
        C->SetReadOnly(K.ReadOnly);
        C->SetEnabled(!K.Disabled);
        TTestDataControl *Target = K.Focused ? C : Other;
        Target->SetFocus();
        Form->SetFocusedControl(Target);
        // Asked for directly, once value, state and focus are all set, so the result does not
        // depend on a paint or a focus message arriving.
        C->SetAColor();
        EXPECT_EQ(C->Color(), K.Expected);
        // Each case needs a new control, because value, focus and read-only state would otherwise
        // carry over into the next one.
        delete C;
    }
}

TEST_F(ZpDataControl, FocusedAndModifiedShowsFocusedThenChangedAfterLeaving)
{
    auto *C = MakeData(Form.get());
    auto *Other = MakeData(Form.get(), Bounds(200, 10, 50, 24));
    C->SetFocus();
    Form->SetFocusedControl(C);
    C->Value = QStringLiteral("změna");
    // Assigning Value sends no notice, so the colour is worked out again only when a message such
    // as this paint or the later loss of focus arrives.
    C->Perform(WM_PAINT, 0, 0);
    EXPECT_EQ(C->Color(), TColor(0xD0FFFF));
    Other->SetFocus();
    Form->SetFocusedControl(Other);
    C->Perform(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(C->Color(), TColor(0xFFFFD0));
    // The grid's in-place editing takes the current value as the entry value.
    C->EditorShow(false, false);
    // With the entry value equal to the current one the control no longer counts as changed, so
    // the next SetAColor returns to the normal colour.
    EXPECT_EQ(C->EnterValue, QStringLiteral("změna"));
    C->SetAColor();
    EXPECT_EQ(C->Color(), TColor(0xFFFFFF));
}

TEST_F(ZpDataControl, PaintShowsTheStateColourAndTheCanvasClassesPaintTheirClient)
{
    auto *C = MakeData(Form.get(), Bounds(10, 10, 80, 30));
    C->Value = QStringLiteral("změna"); // changed without a notice: the paint picks the colour up
    // This first paint lets the control pick up its new colour; only the second image is checked.
    Grab(C);
    QImage Img = Grab(C);
    EXPECT_EQ(C->Color(), TColor(0xFFFFD0));
    EXPECT_EQ(PixelAt(Img, Img.width() / 2, Img.height() / 2), TColor(0xFFFFD0)) << "changed since entry";
    C->SetReadOnly(true);
    Img = Grab(C);
    EXPECT_EQ(PixelAt(Img, Img.width() / 2, Img.height() / 2), TColor(0xD0D0D0));

    // The read-only base's canvas is public; Paint is skipped while painting is held back.
    struct TPainted : TZpControlWithReadOnlyWithCanvas
    {
        using TZpControlWithReadOnlyWithCanvas::TZpControlWithReadOnlyWithCanvas;
        int Paints = 0;
        void Paint() override
        {
            ++Paints;
            Canvas()->Brush()->SetColor(TColor(0x00A000));
            Canvas()->FillRect(ClientRect());
        }
    };
    auto *P = new TPainted(Form.get());
    P->SetParent(Form.get());
    P->SetBounds(100, 10, 40, 20);
    Img = Grab(P);
    EXPECT_EQ(PixelAt(Img, 20, 10), TColor(0x00A000));
    EXPECT_NE(P->Canvas(), nullptr);
    // Compared with a count taken just before, since earlier grabs may have painted more than
    // once.
    const int Before = P->Paints;
    P->StopRepaint();
    Grab(P);
    EXPECT_EQ(P->Paints, Before);
}

TEST_F(ZpDataControl, FaceColourComesFromTheParentOrTheOwnColour)
{
    Form->SetColor(TColor(0xE0E0E0));
    auto *Outer = MakeData(Form.get(), Bounds(10, 10, 300, 200));
    auto *Inner = MakeData(Outer, Bounds(10, 10, 100, 24));
    // Sent from the outside in, because Inner takes its face colour from Outer.
    Outer->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Inner->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    EXPECT_EQ(Outer->GetFaceColor(), TColor(0xE0E0E0));
    EXPECT_EQ(Inner->GetFaceColor(), TColor(0xE0E0E0)) << "the outer control's face, not its editing colour";
    EXPECT_EQ(Inner->Colors()->Color(), TColor(0xE0E0E0));
    EXPECT_TRUE(Inner->Colors()->ParentColor());

    // A colour of its own ends Outer's ParentColor. Inner still follows its parent and shows the
    // new face without a notice sent by the test.
    Outer->Colors()->SetColor(TColor(0xCCE8FF));
    EXPECT_FALSE(Outer->Colors()->ParentColor());
    EXPECT_EQ(Inner->GetFaceColor(), TColor(0xCCE8FF));
    // A notice with a colour in it.
    Inner->Perform(CM_PARENTCOLORCHANGED, 1, LPARAM(0x123456));
    // The non-zero WPARAM says that LPARAM carries the colour, so Inner takes 0x123456 and not
    // Outer's 0xCCE8FF.
    EXPECT_EQ(Inner->Colors()->Color(), TColor(0x123456));

    // The form is only its owner here; no parent is ever set.
    auto *Loose = new TTestDataControl(Form.get());
    EXPECT_EQ(Loose->GetFaceColor(), TColor(0xFFFFFF)) << "no parent: white";
    Loose->Colors()->SetColor(TColor(0x00FF00));
    EXPECT_TRUE(Loose->Colors()->ParentColor()) << "no parent: no notice, ParentColor stays";
    EXPECT_FALSE(Loose->Colors()->ColorStored());
}

TEST_F(ZpDataControl, ColourSetsAssignOnlyToColourSets)
{
    auto *A = MakeData(Form.get());
    auto *B = MakeData(Form.get(), Bounds(10, 50, 120, 24));
    A->Colors()->SetColorNormal(TColor(0x010203));
    A->Colors()->SetColorError(TColor(0x0000AA));
    A->Colors()->SetColor(TColor(0x445566));
    // Takes over the normal, error and face colours, and with the face colour the cleared
    // ParentColor.
    B->SetColors(A->Colors());
    EXPECT_EQ(B->Colors()->ColorNormal(), TColor(0x010203));
    EXPECT_EQ(B->Colors()->ColorError(), TColor(0x0000AA));
    EXPECT_FALSE(B->Colors()->ParentColor());
    EXPECT_EQ(B->GetFaceColor(), TColor(0x445566));
    // The new normal colour reaches the editing area when the state colour is worked out again.
    B->SetAColor();
    EXPECT_EQ(B->Color(), TColor(0x010203));

    TShiftOutline Other(nullptr);
    EXPECT_THROW(A->Colors()->Assign(&Other), EConvertError);
}

} // namespace
