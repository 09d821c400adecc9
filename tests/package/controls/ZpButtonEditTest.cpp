/*
 * Checks edit boxes that carry one or two buttons at their right edge: the layout, how a mode ties
 * read-only state and buttons together, keys, and the current value against its entry value. Each
 * test makes its controls on the fixture's form and drives them through setters, key events and
 * button presses. The table-driven tests set the mode before the read-only and button requests,
 * then compare the resulting state. The stored-form test differs in that it wraps the setters in a
 * loading phase and checks after it ends.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ControlsTest;

namespace {

class ButtonEditTest : public BaseTest::TFormTest
{
protected:
    // The form is both owner and parent, so a test may delete an edit early or leave it to the
    // form. Edits made with the same Y lie exactly on top of each other, which the password test
    // uses for its picture comparison.
    template <class T = TZpButtonEdit>
    T *NewEdit(int Y = 10)
    {
        auto *E = new T(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, Y, 200, 21);
        return E;
    }
};

TEST_F(ButtonEditTest, TheButtonSitsOnAPanelAtTheRightEdge)
{
    TZpButtonEdit *E = NewEdit();
    const TRect C = E->ClientRect();
    EXPECT_EQ(E->ButtonPanel()->BoundsRect(), TRect(C.Width() - 20, 0, C.Width(), C.Height()));
    EXPECT_EQ(E->Button1()->Width(), 20);
    EXPECT_EQ(E->Button1()->Height(), C.Height());
    // The text area keeps 2 pixels free on the left and 2 before the 20-pixel panel, so it ends at
    // the client width minus 22. With two buttons the panel is 40 wide and the text ends at minus
    // 42.
    EXPECT_EQ(E->GetEditRect(), TRect(2, 0, C.Width() - 22, C.Height()));
    EXPECT_EQ(E->ButtonImgIdxNormal(), 132);
    EXPECT_EQ(E->Mode(), bemEditable);
    EXPECT_TRUE(E->Value().IsEmpty() || E->Value().IsNull());
    EXPECT_FALSE(E->Button1()->TabStop());
    EXPECT_NE(E->Perform(WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);

    auto *D = NewEdit<TZpDoubleButtonEdit>(40);
    EXPECT_EQ(D->ButtonPanel()->Width(), 40);
    EXPECT_EQ(D->Button2()->ImageIndex(), 353);
    // The index stays -1 while the button shows picture 353, so -1 means that the control's
    // default picture applies. An index set by the program replaces it.
    EXPECT_EQ(D->Button2ImgIdxNormal(), -1);
    EXPECT_EQ(D->Button2()->Left(), 20);
    EXPECT_EQ(D->GetEditRect().Right, D->ClientWidth() - 42);
    D->SetButton2ImgIdxNormal(7);
    EXPECT_EQ(D->Button2()->ImageIndex(), 7);
}

struct TModeCase
{
    // SetReadOnly and SetButton are what the test asks for; ReadOnly, Window and Button are what
    // the control must then report. Window is EditReadOnly, the state of the text box itself.
    TButtonEditMode Mode;
    bool SetReadOnly;
    bool SetButton;
    bool ReadOnly, Window, Button;
};

TEST_F(ButtonEditTest, TheModeTiesReadOnlyTheBoxAndTheButtonTogether)
{
    // Custom passes both requests on and leaves the box writable. Editable and select-only ignore
    // the button request and enable the button when the control is not read-only; select-only also
    // keeps the box locked. Follow-me reports read-only even when false was asked for, and takes
    // the button state from the request.
    const TModeCase Cases[] = {
        {bemCustom, false, false, false, false, false},
        {bemCustom, true, true, true, false, true},
        {bemEditable, false, false, false, false, true},
        {bemEditable, true, true, true, true, false},
        {bemSelectOnly, false, false, false, true, true},
        {bemSelectOnly, true, true, true, true, false},
        {bemFollowMe, false, false, true, true, false},
        {bemFollowMe, false, true, true, true, true},
    };
    for (const TModeCase &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Mode << " ro " << C.SetReadOnly << " button " << C.SetButton);
        TZpButtonEdit *E = NewEdit();
        // The mode comes first, as it decides what the two following requests do. A fresh edit for
        // each row keeps the earlier row's state out.
        E->SetMode(C.Mode);
        E->SetReadOnly(C.SetReadOnly);
        E->SetButtonEnabled(C.SetButton);
        EXPECT_EQ(E->ReadOnly(), C.ReadOnly);
        EXPECT_EQ(E->EditReadOnly(), C.Window);
        EXPECT_EQ(E->ButtonEnabled(), C.Button);
        delete E;
    }

    // Custom: the box's state is the program's own.
    TZpButtonEdit *Custom = NewEdit();
    Custom->SetMode(bemCustom);
    // Locking the box in custom mode does not make the control itself read-only.
    Custom->SetEditReadOnly(true);
    EXPECT_TRUE(Custom->EditReadOnly());
    EXPECT_FALSE(Custom->ReadOnly());
    delete Custom;

    // Select only: nothing can be typed, the button works.
    TZpButtonEdit *E = NewEdit();
    int Clicks = 0;
    // The sender is the edit, not the inner button that was pressed.
    E->OnButtonClick = [&](TObject *S) {
        EXPECT_EQ(S, E);
        ++Clicks;
    };
    E->SetMode(bemSelectOnly);
    E->SetFocus();
    TypeText(E, "abc");
    EXPECT_EQ(E->Text(), "");
    E->Button1()->Press();
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(E->Focused() && E->Button1()->Focused());
}

TEST_F(ButtonEditTest, TheProgramsDisabledButtonSurvivesDisablingTheControl)
{
    // In these two modes the button state belongs to the program; editable and select-only derive
    // it from read-only, so there would be no request to preserve.
    for (TButtonEditMode Mode : {bemCustom, bemFollowMe}) {
        TZpButtonEdit *E = NewEdit();
        E->SetMode(Mode);
        E->SetButtonEnabled(false);
        E->SetEnabled(false);
        EXPECT_FALSE(E->ButtonEnabled());
        // The remembered state is what enabling the control brings back. It has to hold the
        // program's false, or the button would come on again by itself.
        EXPECT_FALSE(E->OldStateButtonEnabled());
        E->SetEnabled(true);
        EXPECT_FALSE(E->ButtonEnabled()) << Mode;
        E->SetButtonEnabled(true);
        E->SetEnabled(false);
        EXPECT_FALSE(E->ButtonEnabled()) << "a disabled control disables its button";
        E->SetEnabled(true);
        EXPECT_TRUE(E->ButtonEnabled());
        delete E;
    }
    auto *D = NewEdit<TZpDoubleButtonEdit>();
    D->SetMode2(demCustom);
    D->SetButton2Enabled(false);
    D->SetEnabled(false);
    D->SetEnabled(true);
    EXPECT_FALSE(D->Button2Enabled());
    EXPECT_TRUE(D->ButtonEnabled());
}

TEST_F(ButtonEditTest, EnterConfirmsAndAltDownClicksTheButton)
{
    TZpButtonEdit *E = NewEdit();
    std::vector<QString> Log;
    E->OnSelect = [&](TObject *) { Log.push_back("select"); };
    E->OnButtonClick = [&](TObject *) { Log.push_back("button"); };
    E->SetFocus();
    // Without an OnConfirmText handler Enter runs OnSelect; once one is assigned, as below, it
    // runs instead of OnSelect. The key carries "\r" as text so that the last check can prove it
    // is not inserted.
    PressKey(E, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Log, (std::vector<QString>{"select"}));
    E->OnConfirmText = [&](TObject *) { Log.push_back("confirm"); };
    PressKey(E, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Log, (std::vector<QString>{"select", "confirm"})) << "with OnConfirmText only that fires";
    PressKey(E, Qt::Key_Down);
    EXPECT_EQ(Log.size(), 2u) << "plain Down does not click";
    PressKey(E, Qt::Key_Down, Qt::AltModifier);
    PressKey(E, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Log, (std::vector<QString>{"select", "confirm", "button", "button"}));
    EXPECT_EQ(E->Text(), "") << "Enter puts nothing into the text";
}

TEST_F(ButtonEditTest, ValueAndEntryValueFormASecondPair)
{
    TZpButtonEdit *E = NewEdit();
    E->SetText("Novák");
    E->SetValueEnter(Variant(QStringLiteral("5")));
    // Copies the current value and text to the entry pair, so the empty value overwrites the 5
    // just set. The copied text matters too: without it "Novák" would already count as a change in
    // the first Modified check.
    E->SetValueToEnter();
    EXPECT_EQ(E->ValueEnter().AsString(), "");
    E->SetValueEnter(Variant(QStringLiteral("5")));
    E->SetValue(Variant(5));
    EXPECT_FALSE(E->Modified()) << "the string 5 equals the number 5";
    E->SetValue(Variant(6));
    EXPECT_TRUE(E->Modified());
    EXPECT_EQ(E->Color(), E->Colors()->ColorChanged());
    // Goes the other way and restores value 5 and the entry text, which clears the modified state.
    E->SetEnterToValue();
    EXPECT_EQ(E->Value().AsString(), "5");
    EXPECT_EQ(E->Text(), "Novák");
    EXPECT_FALSE(E->Modified());
    E->SetText("Svoboda");
    EXPECT_TRUE(E->Modified()) << "the text counts on its own";
    E->SetValueToEnter();
    EXPECT_EQ(E->TextEnter(), "Svoboda");
    // Clears the current pair; the entry pair has its own call below.
    E->Clear();
    EXPECT_TRUE(E->Value().IsNull());
    EXPECT_EQ(E->Text(), "");
    E->ClearEnterValue();
    EXPECT_TRUE(E->ValueEnter().IsNull());
    EXPECT_EQ(E->TextEnter(), "");
}

struct TMode2Case
{
    TDoubleButtonEditMode Mode2;
    TButtonEditMode Mode;
    bool ReadOnly;
    // The state asked for through SetButton2Enabled; Button2 is what must come out of it.
    bool Request;
    bool Button2;
};

TEST_F(ButtonEditTest, TheSecondButtonHasItsOwnMode)
{
    // The plain editable and select-only modes derive the second button from read-only: the
    // editable rows request the opposite of the result. The modes with follow-me take the request
    // instead, so a read-only select-only control can still have its second button enabled. Each
    // Mode2 also sets the mode of the first button.
    const TMode2Case Cases[] = {
        {demCustom, bemCustom, false, false, false},
        {demEditable, bemEditable, true, true, false},
        {demEditable, bemEditable, false, false, true},
        {demSelectOnly, bemSelectOnly, false, false, true},
        {demFollowMe, bemFollowMe, false, false, false},
        {demSelectOnlyAndFollowMe, bemSelectOnly, true, true, true},
        {demEditableAndFollowMe, bemEditable, true, false, false},
    };
    for (const TMode2Case &C : Cases) {
        SCOPED_TRACE(int(C.Mode2));
        auto *D = NewEdit<TZpDoubleButtonEdit>();
        D->SetMode2(C.Mode2);
        EXPECT_EQ(D->Mode(), C.Mode);
        D->SetReadOnly(C.ReadOnly);
        D->SetButton2Enabled(C.Request);
        EXPECT_EQ(D->Button2Enabled(), C.Button2);
        delete D;
    }
    auto *D = NewEdit<TZpDoubleButtonEdit>();
    int Clears = 0;
    D->OnButton2Click = [&](TObject *) { ++Clears; };
    D->Button2()->Press();
    EXPECT_EQ(Clears, 1);
}

TEST_F(ButtonEditTest, StoredFormsWithTheOldSelectOnlyFlagGetAMode)
{
    struct Case
    {
        TSelectOnlyLegacy Marker;
        TButtonEditMode StartMode;
        bool RO, B;
        TButtonEditMode Mode;
        bool Window;
    };
    // Read-only with an enabled button becomes follow-me, and neither becomes custom. An enabled
    // button without read-only gives select-only if the old flag was stored, otherwise editable,
    // even when the start mode was follow-me. A stored flag keeps the box locked in custom mode
    // too.
    const Case Cases[] = {
        {xsoTRUE, bemEditable, true, true, bemFollowMe, true},
        {xsoTRUE, bemEditable, false, true, bemSelectOnly, true},
        {xsoTRUE, bemEditable, false, false, bemCustom, true},
        {xsoNULL, bemEditable, true, true, bemFollowMe, true},
        {xsoNULL, bemFollowMe, false, true, bemEditable, false},
        {xsoNULL, bemEditable, false, false, bemCustom, false},
        {xsoNULL, bemEditable, false, true, bemEditable, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Marker << " " << C.RO << C.B);
        auto *E = new TZpButtonEdit(Form.get());
        E->BeginLoading();
        E->SetParent(Form.get());
        // With xsoNULL the setter is not called at all, as for a form that does not store the
        // flag.
        if (C.Marker != xsoNULL)
            E->SetSelectOnly(C.Marker == xsoTRUE);
        E->SetMode(C.StartMode);
        E->SetReadOnly(C.RO);
        E->SetButtonEnabled(C.B);
        // The mode is checked after loading has ended, when flag, mode, read-only and button state
        // have all been set.
        E->EndLoading();
        EXPECT_EQ(E->Mode(), C.Mode);
        EXPECT_EQ(E->EditReadOnly(), C.Window);
        delete E;
    }
}

TEST_F(ButtonEditTest, ThePasswordEditShowsStarsUntilItsButtonShowsTheText)
{
    auto *P = NewEdit<TZpPasswdEdit>(10);
    EXPECT_EQ(P->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(P->ButtonImgIdxNormal(), 232);
    EXPECT_EQ(P->ButtonHint(), QStringLiteral("Zobrazit/skrýt heslo"));
    P->SetText("tajné");
    // The same edit with the stars as its text looks the same.
    TZpButtonEdit *Stars = NewEdit(10);
    Stars->SetButtonImgIdxNormal(232);
    // One star for each of the five letters of "tajné".
    Stars->SetText("*****");
    // Both edits occupy the same place, so one is hidden while the other is grabbed. Position,
    // size and button picture match, which leaves the text as the thing compared.
    P->SetVisible(false);
    const QImage Expected = Grab(Stars);
    Stars->SetVisible(false);
    P->SetVisible(true);
    EXPECT_EQ(Grab(P), Expected);

    P->Button1()->Press();
    EXPECT_TRUE(P->ShowPassword());
    // A null password character means the text is drawn as it is. The button picture changes with
    // it, so the comparison edit needs both the plain text and picture 543.
    EXPECT_TRUE(P->PasswordChar().isNull());
    EXPECT_EQ(P->ButtonImgIdxNormal(), 543);
    Stars->SetText("tajné");
    Stars->SetButtonImgIdxNormal(543);
    P->SetVisible(false);
    Stars->SetVisible(true);
    const QImage Plain = Grab(Stars);
    Stars->SetVisible(false);
    P->SetVisible(true);
    EXPECT_EQ(Grab(P), Plain);

    P->Button1()->Press();
    EXPECT_FALSE(P->ShowPassword());
    EXPECT_EQ(P->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(P->ButtonImgIdxNormal(), 232);
}

} // namespace
