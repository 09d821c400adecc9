/*
 * Drives an edit box by simulated keys, clipboard calls and direct setters, then checks its text,
 * selection, undo step, validity and painted error marks. Changes made by the user and by code
 * take different paths: typing asks for permission and reports a change, while setting the text
 * reports none. Keys are sent after the box has been given the focus. The clipboard is shared
 * between tests, so those that depend on pasting fill it first.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpEditWindow.h"
#include "package/foundation/ZpClipboard.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace ControlsTest;

namespace {

class EditTest : public BaseTest::TFormTest
{
protected:
    // Every box gets the same place on the form, so a test that needs two has to move one of them.
    TZpEdit *NewEdit()
    {
        auto *E = new TZpEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 200, 21);
        return E;
    }
};

struct TMaskCase
{
    const char *Name;
    TZpMask Mask;
    QString Text;
    bool Required;
    bool Valid;
};

TEST_F(EditTest, MasksPatternsAndRequiredValues)
{
    const TMaskCase Cases[] = {
        {"plus sign and digits", exmIntPlus, "+12", false, true},
        {"digits", exmIntPlus, "12", false, true},
        {"minus sign", exmIntPlus, "-1", false, false},
        {"letter", exmIntPlus, "1a", false, false},
        {"empty, not required", exmIntPlus, "", false, true},
        {"empty, required", exmIntPlus, "", true, false},
        {"mail", exmEMail, "jan.novak@example.cz", false, true},
    };
    for (const TMaskCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZpEdit *E = NewEdit();
        E->SetMask(C.Mask);
        E->SetRequiredValue(C.Required);
        E->SetText(C.Text);
        EXPECT_EQ(E->Valid(), C.Valid);
        delete E;
    }
    TZpEdit *E = NewEdit();
    E->SetMask(exmIntPlus);
    EXPECT_EQ(E->Expression(), QStringLiteral("^[+]?[0-9]+$"));
    EXPECT_EQ(E->InputExpression(), QStringLiteral("^[+]?[0-9]+$"));
    // Switching to the user mask keeps the expression of the mask before it as the starting point,
    // so "1a" is still refused.
    E->SetMask(exmUser);
    EXPECT_EQ(E->Expression(), QStringLiteral("^[+]?[0-9]+$"));
    E->SetText("1a");
    EXPECT_FALSE(E->Valid());
    try {
        // A pattern that does not compile raises an exception and leaves the previous expression
        // in force, as the check after the catch shows.
        E->SetExpression("([a-");
        FAIL() << "no exception";
    } catch (const Exception &X) {
        EXPECT_EQ(X.Message, QStringLiteral("Invalid regular expression"));
    }
    EXPECT_EQ(E->Expression(), QStringLiteral("^[+]?[0-9]+$"));
    EXPECT_THROW(E->SetInputExpression("(("), Exception);
}

TEST_F(EditTest, RefusedChangesLeaveTheTextAndCopyIsNeverOffered)
{
    TZpEdit *E = NewEdit();
    E->SetText("abc");
    E->SetFocus();
    E->SelectAll();
    int Offers = 0;
    // Counts the requests and refuses each one. With the whole text selected, any change let
    // through would show in the text.
    E->OnCanChange = [&](TObject *, bool &Can) {
        ++Offers;
        Can = false;
    };
    ZpClipboardSetTEXT("zzz");
    TypeText(E, "x");
    PressKey(E, Qt::Key_Backspace, Qt::NoModifier, "\b");
    PressKey(E, Qt::Key_Delete);
    // The text sent with a Ctrl key is the control character, numbered by the letter's place in
    // the alphabet: V is 22, X 24, Z 26 and C 3.
    PressKey(E, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    PressKey(E, Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    PressKey(E, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
    EXPECT_EQ(E->Text(), QStringLiteral("abc"));
    // One request each for typing, Backspace, Delete, paste, cut and undo. Copying changes
    // nothing, so it asks for no permission and the count stays.
    EXPECT_EQ(Offers, 6);
    PressKey(E, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    EXPECT_EQ(Offers, 6);
    EXPECT_EQ(TZpClipboardReader().GetTEXT(), QStringLiteral("abc"));
}

TEST_F(EditTest, OnChangeFiresForTypingOnlyAndUndoIsOneStep)
{
    TZpEdit *E = NewEdit();
    int Changes = 0;
    E->OnChange = [&](TObject *) { ++Changes; };
    E->SetText("set by code");
    EXPECT_EQ(Changes, 0);
    E->SetText("");
    E->SetFocus();
    TypeText(E, "ab");
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(E->Text(), QStringLiteral("ab"));
    EXPECT_TRUE(E->EditModified());
    EXPECT_TRUE(E->CanUndo());
    // There is one undo step and it swaps: the first call takes back only the last typed
    // character, the second brings it back.
    E->Undo();
    EXPECT_EQ(E->Text(), QStringLiteral("a"));
    E->Undo();
    EXPECT_EQ(E->Text(), QStringLiteral("ab"));
    E->ClearUndo();
    EXPECT_FALSE(E->CanUndo());
}

TEST_F(EditTest, UndoRestoresTheReplacedRangeWithItsSelection)
{
    TZpEdit *E = NewEdit();
    E->SetText("Hello world");
    E->SetFocus();
    // Characters 6 to 10 are "world". Undo must restore them and select them again, not just put
    // the text back.
    E->SetSelStart(6);
    E->SetSelLength(5);
    TypeText(E, "X");
    EXPECT_EQ(E->Text(), QStringLiteral("Hello X"));
    E->Undo();
    EXPECT_EQ(E->Text(), QStringLiteral("Hello world"));
    EXPECT_EQ(E->SelText(), QStringLiteral("world"));
    E->Undo();
    EXPECT_EQ(E->Text(), QStringLiteral("Hello X"));

    // A paste over a selection, then a replacement that cannot be undone: the one step still
    // brings back the text before the paste.
    ZpClipboardSetTEXT(QStringLiteral("big "));
    E->SetSelStart(0);
    E->SetSelLength(6);
    E->PasteFromClipboard();
    EXPECT_EQ(E->Text(), QStringLiteral("big X"));
    E->SetSelStart(5);
    QString Tail = QStringLiteral("!");
    // A zero first parameter tells EM_REPLACESEL that the change cannot be undone, so the step
    // recorded by the paste stays. The message carries the address of Tail, which must outlive the
    // call.
    E->Perform(EM_REPLACESEL, 0, LPARAM(&Tail));
    EXPECT_EQ(E->Text(), QStringLiteral("big X!"));
    E->Undo();
    EXPECT_EQ(E->Text(), QStringLiteral("Hello X"));
    EXPECT_EQ(E->SelText(), QStringLiteral("Hello "));

    // The platform's copy of the text follows the box through typing and undo.
    EXPECT_EQ(E->GetControlText(), E->Text());
    // The undo has left "Hello " selected, so the typed text replaces it and gives "Hi X".
    TypeText(E, "Hi ");
    EXPECT_EQ(E->GetControlText(), QStringLiteral("Hi X"));
    int Changes = 0;
    E->OnChange = [&](TObject *) { ++Changes; };
    // Setting the same text and then another one must both stay silent, and the second must still
    // reach the platform's copy.
    E->SetText("Hi X");
    E->SetText("Bye");
    EXPECT_EQ(E->Text(), QStringLiteral("Bye"));
    EXPECT_EQ(E->GetControlText(), QStringLiteral("Bye"));
    EXPECT_EQ(Changes, 0);
}

TEST_F(EditTest, ReadOnlyRefusesTypingAndRecreationKeepsState)
{
    TZpEdit *E = NewEdit();
    E->SetText("hello");
    E->SetFocus();
    E->SetReadOnly(true);
    TypeText(E, "x");
    EXPECT_EQ(E->Text(), QStringLiteral("hello"));
    E->SetReadOnly(false);
    E->SetSelStart(1);
    E->SetSelLength(3);
    E->SetEditModified(true);
    // Changing this property recreates the control, so the text, selection and modified flag set
    // above must be carried over.
    E->SetHideSelection(false);
    EXPECT_EQ(E->Text(), QStringLiteral("hello"));
    EXPECT_EQ(E->SelStart(), 1);
    EXPECT_EQ(E->SelLength(), 3);
    EXPECT_TRUE(E->EditModified());
    EXPECT_EQ(E->SelText(), QStringLiteral("ell"));
}

TEST_F(EditTest, RippleIsARedZigZagUnderTheText)
{
    TZpEdit *E = NewEdit();
    E->SetShowErrorMode({semRipple});
    E->SetMask(exmIntPlus);
    E->SetText("12");
    EXPECT_EQ(E->RippleWindow(), nullptr);
    E->SetText("x1");
    // The ripple window exists only while the value is invalid. The assertion stops the test
    // before a null pointer is used below.
    ASSERT_NE(E->RippleWindow(), nullptr);
    const TRect ER = E->GetEditRect();
    TRedWinControl *R = E->RippleWindow();
    EXPECT_EQ(R->Width(), ER.Width());
    EXPECT_EQ(R->Height(), 3);
    EXPECT_EQ(R->Left(), ER.Left);
    EXPECT_EQ(R->Top(), ER.Top + E->RipplePos());
    EXPECT_GT(E->RipplePos(), 5);
    const QImage Img = Grab(E);
    const QPoint RO = R->mapTo(E, QPoint(0, 0));
    // Row offsets of the zigzag, repeating every six columns. Added to 2 they give rows 2, 1, 0,
    // 0, 1, 2; column 7, for example, uses entry 1 and expects red in row 1.
    static constexpr int D[6] = {0, -1, -2, -2, -1, 0};
    int Hits = 0, Misses = 0;
    for (int K = 0; K < ER.Width() - 1; ++K) {
        const int X = RO.x() + K, Y0 = RO.y();
        for (int Row = 0; Row < 3; ++Row) {
            const bool Red = PixelAt(Img, X, Y0 + Row) == clRed;
            if (Row == 2 + D[K % 6])
                Hits += Red;
            else
                Misses += Red;
        }
    }
    // Width - 1 columns are examined, so at most one may lack its red pixel. Stray red in the
    // other rows is tolerated up to a third of the width.
    EXPECT_GE(Hits, ER.Width() - 2);
    EXPECT_LE(Misses, ER.Width() / 3);
    E->SetText("3");
    EXPECT_EQ(E->RippleWindow(), nullptr);
}

TEST_F(EditTest, TextColourModeMarksInvalidValuesRed)
{
    TZpEdit *E = NewEdit();
    E->SetMask(exmIntPlus);
    E->SetText("a");
    // TColor keeps red in its lowest byte, so this value is pure red. No error mode is set here:
    // colouring the text is the default.
    EXPECT_EQ(E->Font()->Color(), TColor(0x0000FF));
    E->SetText("1");
    EXPECT_EQ(E->Font()->Color(), clBlack);
}

TEST_F(EditTest, ContextMenuItemsAndEnabling)
{
    TZpEdit *E = NewEdit();
    E->SetText("abc");
    // Records "abc" as the entered value, which the first menu item restores later.
    E->SetValueToEnter();
    ZpClipboardSetTEXT("p");
    // Separators are compared by caption and image only; their places in the list of enabled flags
    // are fillers that keep the indexes aligned.
    auto Check = [](TZpPopupMenu *M, std::vector<std::pair<QString, int>> Items, std::vector<bool> Enabled) {
        ASSERT_EQ(M->Items()->Count(), int(Items.size()));
        for (int I = 0; I < M->Items()->Count(); ++I) {
            SCOPED_TRACE(I);
            EXPECT_EQ(M->Items()->Items(I)->Caption(), Items[size_t(I)].first);
            EXPECT_EQ(M->Items()->Items(I)->ImageIndex(), Items[size_t(I)].second);
            if (!M->Items()->Items(I)->IsLine()) {
                EXPECT_EQ(M->Items()->Items(I)->Enabled(), Enabled[size_t(I)]);
            }
        }
    };
    const std::vector<std::pair<QString, int>> Items = {{"Vrátit pův&odní hodnotu", 39}, {"-", -1}, {"Vyjmou&t", 126},
        {"&Kopírovat", 355}, {"&Vložit", 356}, {"&Odstranit", -1}, {"-", -1}, {"Vybr&at vše", -1}};
    E->SetSelStart(0);
    // Nothing is selected and the text equals the entered value, so only paste and select all are
    // enabled.
    Check(E->BuildEditPopUp(), Items, {false, false, false, false, true, false, false, true});
    E->SetText("abcd");
    E->SelectAll();
    // The text now differs from the entered one and is selected, which enables every command.
    // Read-only then leaves just copy and select all.
    Check(E->BuildEditPopUp(), Items, {true, false, true, true, true, true, false, true});
    E->SetReadOnly(true);
    Check(E->BuildEditPopUp(), Items, {false, false, false, true, false, false, false, true});
    E->SetReadOnly(false);
    E->BuildEditPopUp()->Items()->Items(0)->Click();
    EXPECT_EQ(E->Text(), QStringLiteral("abc"));
}

TEST_F(EditTest, PastedTextHookAndLengthLimit)
{
    TZpEdit *E = NewEdit();
    // The handler receives the clipboard text and decides what is inserted; here the spaces are
    // trimmed, so the caret ends at 2.
    E->OnModifyPastedText = [](TObject *, const QString &Pasted, QString &NewText) { NewText = Pasted.trimmed(); };
    ZpClipboardSetTEXT("  12  ");
    E->SetFocus();
    E->PasteFromClipboard();
    EXPECT_EQ(E->Text(), QStringLiteral("12"));
    EXPECT_EQ(E->SelStart(), 2);
    // Two of the three characters are already used, so only the "3" of "345" gets in.
    E->SetMaxLength(3);
    TypeText(E, "345");
    EXPECT_EQ(E->Text(), QStringLiteral("123"));
}

} // namespace

namespace {

TEST_F(EditTest, ArrowKeysStayInTheEdit)
{
    TZpEdit *E = NewEdit();
    TZpEdit *Next = NewEdit();
    Next->SetTop(40);
    E->SetFocus();
    TypeText(E, "ab");
    // The caret moves from 2 to 1, so the next letter lands between the first two.
    PressKey(E, Qt::Key_Left);
    TypeText(E, "c");
    EXPECT_EQ(E->Text(), "acb");
    EXPECT_TRUE(E->Focused()) << "an arrow moves the caret, not the focus";
}

} // namespace
