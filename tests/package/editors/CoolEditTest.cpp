// The grid family's masked edit, driven by real key events on a shown form: the mask with its
// ranges, the Esc history, Tab kept inside, the confirmation on Enter, checked cut and paste, the
// key-down and character split, the fixed height and the navy frame.
#include "EditorsTestSupport.h"

#include "package/controls/ZpEdit.h"
#include "package/editors/CoolEdit.h"
#include "package/foundation/ZpClipboard.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

// Exercises masked and plain TCoolEdit controls by sending them keys and reading back text,
// selection and beeps. NewEdit builds the usual control, TypeText and PressKey drive it, and the
// expectations compare DisplayText, which includes the mask's literals, with Text, which omits
// them. SetText alone does not make a text the one Esc returns to, so tests that need a history
// call ConfirmEditText or press Enter first. Beeps runs on through a whole test, so a test with
// several cases has to compare differences.
class CoolEditTest : public BaseTest::TFormTest
{
protected:
    // With both defaults this gives a plain edit without a mask. The form is the owner, so most
    // tests simply drop the pointer.
    TCoolEdit *NewEdit(const QString &Mask = {}, const QString &Intervals = {})
    {
        auto *E = new TCoolEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 120, 21);
        // The ranges go in first, so they are already in place when the mask is applied.
        E->SetMask_Intervals(Intervals);
        E->SetMask(Mask);
        return E;
    }
    TBeepCounter Beeps;
};

TEST_F(CoolEditTest, TimeMaskRefusesOutOfRangeDigitsWithOneBeep)
{
    TCoolEdit *E = NewEdit(QStringLiteral("__:__"), QStringLiteral("0-23;0-59"));
    E->SetFocus();
    // A lone 2 can still become 20 to 23, so it is accepted. The 5 would make 25, which leaves the
    // display as it was and costs one beep.
    TypeText(E, QStringLiteral("2"));
    EXPECT_EQ(E->DisplayText(), QStringLiteral("2_:__"));
    TypeText(E, QStringLiteral("5"));
    EXPECT_EQ(Beeps.Count, 1) << "25 is above 23";
    EXPECT_EQ(E->DisplayText(), QStringLiteral("2_:__"));

    // Selecting everything lets the next digit start the time afresh. 19 fits 0-23 and 45 fits
    // 0-59, so the beep count stays at 1 from the refused 5.
    PressKey(E, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    TypeText(E, QStringLiteral("1945"));
    EXPECT_EQ(E->DisplayText(), QStringLiteral("19:45"));
    EXPECT_EQ(E->Text(), QStringLiteral("1945"));
    EXPECT_EQ(Beeps.Count, 1);
    EXPECT_EQ(E->Mask_GetText(1), QStringLiteral("45"));
    EXPECT_TRUE(E->Mask_IsNum(0));
}

TEST_F(CoolEditTest, FocusedTheFirstDigitEmptiesEveryPositionAndLandsFirst)
{
    TCoolEdit *E = NewEdit(QStringLiteral("__:__"), QStringLiteral("0-23;0-59"));
    E->SetText(QStringLiteral("1234"));
    E->ConfirmEditText();
    E->SetFocus();
    // The length is 5 because the selection counts the colon as well as the four positions.
    EXPECT_EQ(E->SelLength(), 5) << "entering selects all";
    TypeText(E, QStringLiteral("0"));
    EXPECT_EQ(E->DisplayText(), QStringLiteral("0_:__"));
    EXPECT_EQ(E->OldText(), QStringLiteral("1234")) << "the confirmed text stays";
    // Typing overwrites the next position, skipping the literal.
    TypeText(E, QStringLiteral("7"));
    // The 7 lands at index 1. Index 2 is the colon, so the caret goes on to index 3 and selects
    // that one position, ready to be overwritten.
    EXPECT_EQ(E->SelStart(), 3);
    EXPECT_EQ(E->SelLength(), 1);
}

TEST_F(CoolEditTest, BackspaceAndDeleteClearPositionsButNeverTheLiterals)
{
    TCoolEdit *E = NewEdit(QStringLiteral("__:__"), QStringLiteral("0-23;0-59"));
    E->SetFocus();
    TypeText(E, QStringLiteral("1945"));
    ASSERT_EQ(E->DisplayText(), QStringLiteral("19:45"));
    // Six presses meet only four filled positions. The last two find the mask already empty and
    // must change nothing, without a beep.
    const QString After[] = {QStringLiteral("19:4_"), QStringLiteral("19:__"), QStringLiteral("1_:__"),
        QStringLiteral("__:__"), QStringLiteral("__:__"), QStringLiteral("__:__")};
    for (const QString &Expected : After) {
        PressKey(E, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        EXPECT_EQ(E->DisplayText(), Expected);
    }
    EXPECT_EQ(E->SelStart(), 0);
    // Delete clears under the caret and moves right; Left and Right skip the literal.
    E->SetText(QStringLiteral("1945"));
    // The caret stands on the 9. Delete empties index 1 and moves past the colon at 2 to index 3,
    // and Left then jumps back from 3 to 1.
    E->SetSelStart(1);
    PressKey(E, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    EXPECT_EQ(E->DisplayText(), QStringLiteral("1_:45"));
    EXPECT_EQ(E->SelStart(), 3);
    PressKey(E, Qt::Key_Left);
    EXPECT_EQ(E->SelStart(), 1);
    PressKey(E, Qt::Key_End);
    // End stops on the last position, index 4, and not behind it at 5.
    EXPECT_EQ(E->SelStart(), 4);
    PressKey(E, Qt::Key_Home);
    EXPECT_EQ(E->SelStart(), 0);
    EXPECT_EQ(Beeps.Count, 0);
}

TEST_F(CoolEditTest, IntervalsDecideByFillingTheEmptyPositions)
{
    struct TCase
    {
        const char *Intervals;
        const char *Keys;
        const char *Display;
        // Beeps expected from this case alone, not the running total.
        int Beeps;
    };
    // A bar separates alternatives and one is enough: with 5|10-12 a typed 1 fails against 5 but
    // can still grow into 10, 11 or 12. An empty range accepts letters too.
    const TCase Cases[] = {
        {"1-31", "3", "3_", 0},   // 31 is still reachable
        {"1-31", "4", "__", 1},   // 40..49 never is
        {"1-31", "0", "0_", 0},   // 01
        {"1-31", "32", "3_", 1},  // 32 is above 31
        {"1-31", "31", "31", 0},
        {"a-9", "7", "7_", 0},    // a bound that is not a number: unrestricted, no error
        {"a-9|1-5", "7", "__", 1}, // the usable alternative still decides
        {"5|10-12", "1", "1_", 0},
        {"", "x", "x_", 0},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Intervals + std::string(" ") + C.Keys);
        TCoolEdit *E = NewEdit(QStringLiteral("__"), QString::fromUtf8(C.Intervals));
        E->SetFocus();
        // The counter is shared by all the cases, so each one is judged by the difference from
        // this value.
        const int Before = Beeps.Count;
        // A bound such as the a in a-9 must be tolerated while typing and not surface as an
        // exception.
        EXPECT_NO_THROW(TypeText(E, QString::fromUtf8(C.Keys)));
        EXPECT_EQ(E->DisplayText(), QString::fromUtf8(C.Display));
        EXPECT_EQ(Beeps.Count - Before, C.Beeps);
        delete E;
    }
}

TEST_F(CoolEditTest, ValueTextMaskGroupsAndLimit)
{
    TCoolEdit *E = NewEdit(QStringLiteral("__.__"));
    // One character for four positions: Text pads the rest with underscores to 1___, while the dot
    // appears only in the display. MaxLength is 5 because it counts the dot.
    E->SetText(QStringLiteral("1"));
    EXPECT_EQ(E->DisplayText(), QStringLiteral("1_.__"));
    EXPECT_EQ(E->Text(), QStringLiteral("1___"));
    EXPECT_EQ(E->MaxLength(), 5);
    EXPECT_EQ(E->Mask_GetText(0), QStringLiteral("1_"));
    EXPECT_FALSE(E->Mask_IsNum(0)) << "an unfilled position";
    E->SetSelStart(3);
    E->Mask_SetText(1, QStringLiteral("42"));
    EXPECT_EQ(E->DisplayText(), QStringLiteral("1_.42"));
    EXPECT_EQ(E->SelStart(), 3) << "the selection stays";
    // The mask has groups 0 and 1 only; an index beyond them reads as an empty string.
    EXPECT_EQ(E->Mask_GetText(5), QString());
    // Confirming has to come before the mask is removed, because removing it shows the confirmed
    // text. The unfilled position survives as an underscore in 1_42.
    E->ConfirmEditText();
    E->SetMask(QString());
    EXPECT_EQ(E->MaxLength(), -1);
    EXPECT_EQ(E->Text(), QStringLiteral("1_42")) << "the confirmed text shown without a mask";
    EXPECT_EQ(E->Mask_GetText(0), QString());
}

TEST_F(CoolEditTest, EscRestoresTheConfirmedTextThenPassesOn)
{
    // The same history must work for a plain edit and for a four-position mask, where abc reads
    // back padded as abc_.
    for (const QString &Mask : {QString(), QStringLiteral("____")}) {
        SCOPED_TRACE(Mask.toStdString());
        TCoolEdit *E = NewEdit(Mask);
        std::vector<WORD> Keys;
        E->OnKeyDown = [&](TObject *, WORD &Key, TShiftState) { Keys.push_back(Key); };
        E->SetText(QStringLiteral("abc"));
        E->ConfirmEditText();
        E->SetFocus();
        TypeText(E, QStringLiteral("x"));
        ASSERT_NE(E->Text(), QStringLiteral("abc"));
        // Forgets whatever the typed x recorded, so the list then tells only whether an Esc
        // reached the handler.
        Keys.clear();
        PressKey(E, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        EXPECT_EQ(E->Text(), Mask.isEmpty() ? QStringLiteral("abc") : QStringLiteral("abc_"));
        EXPECT_EQ(E->SelLength(), E->DisplayText().size()) << "restored and selected";
        EXPECT_TRUE(Keys.empty()) << "the first Esc is the edit's";
        PressKey(E, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        EXPECT_EQ(Keys, std::vector<WORD>{VK_ESCAPE}) << "the second Esc passes on";
        EXPECT_EQ(E->Text(), Mask.isEmpty() ? QStringLiteral("abc") : QStringLiteral("abc_")) << "and keeps the text";
        delete E;
    }
}

TEST_F(CoolEditTest, TabStaysInsideWhenNotAllowedAndEnterConfirmsAValidText)
{
    TCoolEdit *E = NewEdit();
    auto *Next = NewEdit();
    // Moved below the first edit, which has the same bounds, to serve as the place Tab goes to.
    Next->SetTop(40);
    std::vector<WORD> Keys;
    E->OnKeyDown = [&](TObject *, WORD &Key, TShiftState) { Keys.push_back(Key); };
    E->SetFocus();
    PressKey(E, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(Keys.empty()) << "the form moves the focus";
    EXPECT_TRUE(Next->Focused());

    // From here Tab is no longer taken for moving the focus: it reaches OnKeyDown and the edit
    // stays focused.
    E->SetAllowKeyTab(false);
    E->SetFocus();
    PressKey(E, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(Keys, std::vector<WORD>{VK_TAB});
    EXPECT_TRUE(E->Focused());
    EXPECT_EQ(E->Text(), QString()) << "no tab character in a single line";

    // The handler captures this by reference, so changing it later changes the answer without
    // installing a new handler.
    bool Valid = false;
    int Asked = 0;
    E->OnValidText = [&](TObject *, bool &V) {
        ++Asked;
        V = Valid;
    };
    TypeText(E, QStringLiteral("ab"));
    PressKey(E, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(E->OldText(), QString()) << "refused: not confirmed";
    Valid = true;
    PressKey(E, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(E->OldText(), QStringLiteral("ab"));
    EXPECT_EQ(E->SelLength(), 2);
    // Enter left ab selected, so z replaces all of it. Esc then goes back to ab, the text
    // confirmed by the second Enter, and not to the empty text from before the refused one.
    TypeText(E, QStringLiteral("z"));
    PressKey(E, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(E->Text(), QStringLiteral("ab")) << "Esc brings the confirmed text back";
}

// An edit that refuses every changed paste and cut.
class TRefusingEdit : public TCoolEdit
{
public:
    using TCoolEdit::TCoolEdit;
    int Asked = 0;
    QString SeenOld, SeenNew;

protected:
    // PastedText is the whole text as it would be after the change, not just the clipboard's part:
    // pasting XYZ over the b of abc passes aXYZc. Returning false makes the edit put back both the
    // old text and the old selection.
    bool CheckPastedText(const QString &OldText, const QString &PastedText) override
    {
        ++Asked;
        SeenOld = OldText;
        SeenNew = PastedText;
        return false;
    }
};

TEST_F(CoolEditTest, ARefusedPasteRestoresTextAndSelection)
{
    auto *E = new TRefusingEdit(Form.get());
    E->SetParent(Form.get());
    E->SetText(QStringLiteral("abc"));
    E->SetFocus();
    E->SetSelStart(1);
    E->SetSelLength(1);
    ZpClipboardSetTEXT(QStringLiteral("XYZ"));
    PressKey(E, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(E->Asked, 1);
    EXPECT_EQ(E->SeenOld, QStringLiteral("abc"));
    EXPECT_EQ(E->SeenNew, QStringLiteral("aXYZc"));
    EXPECT_EQ(E->Text(), QStringLiteral("abc"));
    EXPECT_EQ(E->SelStart(), 1);
    EXPECT_EQ(E->SelLength(), 1);
    // A cut by Shift+Delete is checked the same way.
    PressKey(E, Qt::Key_Delete, Qt::ShiftModifier);
    // The count rises from 1 to 2, which shows that the cut went through the same check as the
    // paste.
    EXPECT_EQ(E->Asked, 2);
    EXPECT_EQ(E->Text(), QStringLiteral("abc"));
}

TEST_F(CoolEditTest, ATextRewrittenAfterPasteLeavesTheCaretAtItsEnd)
{
    TCoolEdit *E = NewEdit();
    // Trimming turns six pasted characters into two. The caret must follow the rewritten text and
    // stand at 2, not at the 6 where the raw paste would have ended.
    E->OnModifyPastedText = [](TObject *, const QString &Pasted, QString &NewText) { NewText = Pasted.trimmed(); };
    E->SetFocus();
    ZpClipboardSetTEXT(QStringLiteral("  42  "));
    PressKey(E, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(E->Text(), QStringLiteral("42"));
    EXPECT_EQ(E->SelStart(), 2);
    EXPECT_EQ(E->SelLength(), 0);
}

TEST_F(CoolEditTest, AClearedKeyDownStillTypesItsCharacter)
{
    TCoolEdit *E = NewEdit();
    // Refuses every key at key-down. Letters still arrive because their character is handled
    // separately, while Delete does its work at key-down and is stopped.
    E->OnCanBeKey = [](TObject *, std::uint16_t, bool &CanBe) { CanBe = false; };
    E->SetFocus();
    TypeText(E, QStringLiteral("ab"));
    EXPECT_EQ(E->Text(), QStringLiteral("ab"));
    // Puts the caret before the a, so that Delete would have something to remove if it were let
    // through.
    E->SetSelStart(0);
    PressKey(E, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    EXPECT_EQ(E->Text(), QStringLiteral("ab")) << "the refused Delete deletes nothing";

    // The landed edit keeps the older rule: a cleared key-down types nothing.
    auto *Old = new TZpEdit(Form.get());
    Old->SetParent(Form.get());
    Old->SetBounds(10, 60, 120, 21);
    Old->OnKeyDown = [](TObject *, WORD &Key, TShiftState) { Key = 0; };
    Old->SetFocus();
    TypeText(Old, QStringLiteral("ab"));
    EXPECT_EQ(Old->GetTextValue(), QString());
}

TEST_F(CoolEditTest, HeightFollowsTheCoreFontAndTheFrameIsNavy)
{
    TCoolEdit *E = NewEdit();
    // The expected height is derived from the core font and not written as a number, so the test
    // holds at whatever size that font has.
    const int TM = E->GetDPIInfo()->GetCoreFontHeightByTM();
    EXPECT_EQ(E->Height(), TM + 3);
    E->SetHeight(40);
    EXPECT_EQ(E->Height(), TM + 3) << "fixed";
    const QImage Img = BaseTest::Grab(E);
    // TColor keeps blue in the high byte, so 0x800000 is half-strength blue. The first two points
    // lie on the outer frame and the third inside it, where the background is white.
    EXPECT_EQ(BaseTest::PixelAt(Img, 0, 0), TColor(0x800000));
    EXPECT_EQ(BaseTest::PixelAt(Img, E->Width() - 1, 5), TColor(0x800000));
    EXPECT_EQ(BaseTest::PixelAt(Img, E->Width() - 3, 3), TColor(0xFFFFFF));
    // The frame takes one pixel on the left and one on the right.
    EXPECT_EQ(E->ClientWidth(), E->Width() - 2);

    E->SetBorderStyle(ebsNone);
    E->SetHeight(40);
    EXPECT_EQ(E->Height(), 40) << "free without a border";
    EXPECT_EQ(E->ClientWidth(), E->Width());
    // Bringing the border back restores the fixed height at once, with no call to SetHeight.
    // Turning AutoSize off then frees the height even with a border.
    E->SetBorderStyle(ebsSingle);
    EXPECT_EQ(E->Height(), TM + 3);
    E->SetAutoSize(false);
    E->SetHeight(30);
    EXPECT_EQ(E->Height(), 30);

    // Without a parent the selection reads 0.
    auto *Loose = new TCoolEdit(Form.get());
    // It has an owner but SetParent is never called, so even SelectAll on a text of three
    // characters reads back as nothing selected.
    Loose->SetText(QStringLiteral("abc"));
    Loose->SelectAll();
    EXPECT_EQ(Loose->SelLength(), 0);
    EXPECT_EQ(Loose->SelStart(), 0);
}

} // namespace
