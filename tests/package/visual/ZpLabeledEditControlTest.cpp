// The labeled edit's value model: validity with its events and the label's ripple, the length
// limits, the clean-up on exit, the swallowed Enter, and the entry value.
#include "LabeledEditTestSupport.h"

#include "package/richtext/HxHTMLText.h"

#include <gtest/gtest.h>

using namespace LabeledTest;

namespace {

using ZpLabeledEdit = TFormTest;

// Reads the flag on the label's caption and draws nothing, so it shows the state at the moment of
// the call.
bool Ripples(TTestEdit *E)
{
    return E->LabelInfo()->CaptionText()->ForcedRipple;
}

// OnChangeValid must fire once for each turn of validity and not for each check. The edit turns
// invalid when a value becomes required, valid with a text, invalid when emptied and valid when no
// longer required, which makes four changes.
TEST_F(ZpLabeledEdit, RequiredAndEmptyIsInvalidAndTheLabelRipples)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21), QStringLiteral("Příjmení"));
    int Changes = 0;
    E->OnChangeValid = [&](TObject *) { ++Changes; };
    ASSERT_TRUE(E->Valid());
    E->SetRequiredValue(true);
    EXPECT_FALSE(E->Valid());
    EXPECT_TRUE(Ripples(E));
    EXPECT_EQ(Changes, 1);
    // Checking again changes nothing: the event fires only on a change.
    EXPECT_FALSE(E->Valid());
    // Repeats the check directly and then through a repaint request; neither may count as a
    // change.
    E->DoValid();
    E->Invalidate();
    EXPECT_EQ(Changes, 1);

    E->SetText(QStringLiteral("Nováková"));
    EXPECT_TRUE(E->Valid());
    EXPECT_FALSE(Ripples(E));
    EXPECT_EQ(Changes, 2);
    E->SetText(QString());
    // Read before Valid() is called, so SetText itself must have run the check.
    EXPECT_EQ(Changes, 3);
    E->SetRequiredValue(false);
    EXPECT_TRUE(E->Valid());
    EXPECT_FALSE(Ripples(E));
    EXPECT_EQ(Changes, 4);

    // OnValid may turn any value either way.
    E->OnValid = [](TObject *, bool &Valid) { Valid = false; };
    // The text is empty but no longer required, so only the handler can make the value invalid.
    EXPECT_FALSE(E->Valid());
    EXPECT_TRUE(Ripples(E));
}

TEST_F(ZpLabeledEdit, MaxLengthInCharactersOrUTF8Bytes)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    E->SetText(QStringLiteral("abcdž")); // five characters, six bytes
    E->SetMaxLength(5);
    // The limit of 5 now counts bytes: four letters of one byte and ž with two make 6, which is
    // too long, although the same text passes when characters are counted.
    E->SetTestLengthUTF8(true);
    EXPECT_EQ(E->TextLengthUTF8(), 6);
    EXPECT_FALSE(E->Valid());
    E->SetTestLengthUTF8(false);
    EXPECT_TRUE(E->Valid());
    E->SetText(QStringLiteral("abcdef"));
    EXPECT_FALSE(E->Valid());
    E->SetMaxLength(0);
    EXPECT_TRUE(E->Valid()) << "0 is no limit";
}

// Before and After hold UTF-8 and go through fromUtf8, because the texts have accented letters. An
// empty Cut set or ccisNone leaves that part of the clean-up out.
struct TTextCase
{
    const char *Name;
    const char *Before;
    TCutSpaces Cut;
    TCharCaseInString Case;
    const char *After;
};

// The text is cleaned when CM_EXIT arrives, not while it is being set. cusInsideOnlyOne shortens
// each run of spaces to one, at the ends too, so the ends vanish only with cusBegin and cusEnd;
// cusAll removes inner spaces as well. ccisAllFirstUp and ccisFirtstUp lower the remaining
// letters, while ccisOnlyFirstUp leaves them, so McDonald survives.
TEST_F(ZpLabeledEdit, ExitCleansSpacesAndLetterCase)
{
    const TTextCase Cases[] = {
        {"begin, end, inside", " a  b ", {cusBegin, cusEnd, cusInsideOnlyOne}, ccisNone, "a b"},
        {"inside only, all spaces", "   ", {cusInsideOnlyOne}, ccisNone, " "},
        {"inside only, ends reduced too", "  a   b  ", {cusInsideOnlyOne}, ccisNone, " a b "},
        {"all", "   ", {cusAll}, ccisNone, ""},
        {"all inside text", " a b c ", {cusAll}, ccisNone, "abc"},
        {"begin only", "  a  ", {cusBegin}, ccisNone, "a  "},
        {"end only", "  a  ", {cusEnd}, ccisNone, "  a"},
        {"all first up", "jan novák", {}, ccisAllFirstUp, "Jan Novák"},
        {"all first up lowers the rest", "JAN NOVÁK", {}, ccisAllFirstUp, "Jan Novák"},
        {"first up", "jAN nOVÁK", {}, ccisFirtstUp, "Jan novák"},
        {"only first up", "černý McDonald", {}, ccisOnlyFirstUp, "Černý McDonald"},
        {"all up", "žluťoučký kůň", {}, ccisAllUp, "ŽLUŤOUČKÝ KŮŇ"},
        {"all down", "ŽLUŤOUČKÝ", {}, ccisAllDown, "žluťoučký"},
        {"spaces, then case", "  jan   novák ", {cusBegin, cusEnd, cusInsideOnlyOne}, ccisAllFirstUp, "Jan Novák"},
        {"none", " Jan ", {}, ccisNone, " Jan "},
    };
    for (const TTextCase &K : Cases) {
        SCOPED_TRACE(K.Name);
        auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
        E->SetCutSpace(K.Cut);
        E->SetCharCase(K.Case);
        E->SetText(QString::fromUtf8(K.Before));
        int Exits = 0;
        E->OnExit = [&](TObject *) { ++Exits; };
        E->Perform(CM_EXIT, 0, 0);
        EXPECT_EQ(E->Text(), QString::fromUtf8(K.After));
        EXPECT_EQ(Exits, 1);
        // Removed while Exits still exists, since the handler refers to it, and so that the next
        // case starts with a new edit.
        delete E;
    }
}

TEST_F(ZpLabeledEdit, EnterIsSwallowedInAnEditableControlAfterTheUserSawIt)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    std::vector<QString> Seen;
    E->OnKeyDown = [&](TObject *, WORD &Key, TShiftState) { Seen.push_back(QStringLiteral("down %1").arg(Key)); };
    E->OnKeyPress = [&](TObject *, QChar &Key) { Seen.push_back(QStringLiteral("press %1").arg(Key.unicode())); };
    E->OnKeyUp = [&](TObject *, WORD &Key, TShiftState) { Seen.push_back(QStringLiteral("up %1").arg(Key)); };
    TMessage Down{WM_KEYDOWN, VK_RETURN, 0, 0};
    // Sent through WndProc with a message of our own, because the test must see afterwards whether
    // WParam was cleared.
    E->WndProc(Down);
    TMessage Char{WM_CHAR, 13, 0, 0};
    E->WndProc(Char);
    E->Perform(WM_KEYUP, VK_RETURN, 0);
    // The handlers still receive the value 13, so the key is cleared only after they have run.
    EXPECT_EQ(Seen, (std::vector<QString>{QStringLiteral("down 13"), QStringLiteral("press 13"), QStringLiteral("up 13")}));
    EXPECT_EQ(Down.WParam, 0u) << "the key is cleared after the user saw it";
    EXPECT_EQ(Char.WParam, 0u);

    Seen.clear();
    E->SetReadOnly(true);
    TMessage Down2{WM_KEYDOWN, VK_RETURN, 0, 0};
    E->WndProc(Down2);
    TMessage Char2{WM_CHAR, 13, 0, 0};
    E->WndProc(Char2);
    EXPECT_EQ(Down2.WParam, WPARAM(VK_RETURN)) << "a read-only control lets Enter pass";
    EXPECT_EQ(Char2.WParam, 13u);
    // Both handlers ran for the read-only edit as well; only the clearing is left out.
    EXPECT_EQ(Seen.size(), 2u);

    // Other keys pass.
    E->SetReadOnly(false);
    TMessage A{WM_KEYDOWN, 'A', 0, 0};
    E->WndProc(A);
    EXPECT_EQ(A.WParam, WPARAM('A'));
}

TEST_F(ZpLabeledEdit, EntryValueModifiedAndTheClearOperations)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    E->SetText(QStringLiteral("původní"));
    // Takes the present text as the entry value, against which Modified() and the changed colour
    // are judged.
    E->SetValueToEnter();
    EXPECT_EQ(E->TextEnter(), QStringLiteral("původní"));
    EXPECT_FALSE(E->Modified());
    E->SetText(QStringLiteral("nová"));
    EXPECT_TRUE(E->Modified());
    EXPECT_EQ(E->Color(), TColor(0xFFFFD0)) << "changed colour once the value differs";
    // The opposite direction: the entry value goes back into the text.
    E->SetEnterToValue();
    EXPECT_EQ(E->Text(), QStringLiteral("původní"));

    E->Clear();
    EXPECT_EQ(E->Text(), QString());
    // Clear empties the text alone and keeps the entry value.
    EXPECT_EQ(E->TextEnter(), QStringLiteral("původní"));
    E->SetText(QStringLiteral("x"));
    E->ClearEnter();
    EXPECT_EQ(E->Text(), QString());
    E->SetText(QStringLiteral("y"));
    // The reverse of Clear: the entry value goes and the text stays.
    E->ClearEnterValue();
    EXPECT_EQ(E->Text(), QStringLiteral("y"));
    EXPECT_EQ(E->TextEnter(), QString());
    // Only true empties the control; false leaves the text alone.
    E->SetEmpty(false);
    EXPECT_EQ(E->Text(), QStringLiteral("y"));
    E->SetEmpty(true);
    EXPECT_TRUE(E->Empty());
}

TEST_F(ZpLabeledEdit, SetControlTextWithTheSameTextDoesNothing)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    E->SetText(QStringLiteral("stejný"));
    int Texts = 0;
    E->OnChange = [&](TObject *) { ++Texts; };
    E->SetHint(QStringLiteral("h"));
    // Taken after the hint is set, so that a later difference can come only from the text.
    const QString Before = E->GetComponentHint();
    E->SetControlText(QStringLiteral("stejný"));
    EXPECT_EQ(E->GetComponentHint(), Before);
    E->SetControlText(QStringLiteral("jiný"));
    EXPECT_NE(E->GetComponentHint(), Before) << "a new text refreshes the automatic hint";
    // The control must not be left in its state without events once the text has been set.
    EXPECT_FALSE(E->NoEvents());
}

TEST_F(ZpLabeledEdit, TextLengthCutsNeverSplitAPair)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    // The literal is split before "cd" because c and d are hex digits and would otherwise be read
    // as part of the \x80 escape.
    const QString Smile = QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd"); // a, b, U+1F600 (two units), c, d
    E->SetText(Smile);
    // Lengths count UTF-16 units, and the text has six. A cut after the third would fall between
    // the two halves of the pair, so the result has only two units.
    E->SetTextLength(3);
    EXPECT_EQ(E->Text(), QStringLiteral("ab")) << "the pair goes whole";
    E->SetText(Smile);
    E->SetTextLength(4);
    EXPECT_EQ(E->Text(), QString::fromUtf8("ab\xF0\x9F\x98\x80"));
    E->SetTextLength(10);
    // Four units remain from the cut before; the text is not padded to 10.
    EXPECT_EQ(E->TextLength(), 4) << "a longer length changes nothing";
}

TEST_F(ZpLabeledEdit, ConstructionDefaults)
{
    auto *E = MakeEdit(Form.get(), Bounds(0, 0, 250, 21));
    // Created without MakeEdit, so the size read from it is the control's own default and not the
    // bounds passed in.
    auto *Fresh = new TTestEdit(Form.get());
    EXPECT_EQ(Fresh->Width(), 250);
    EXPECT_EQ(Fresh->Height(), 21);
    EXPECT_TRUE(Fresh->TabStop());
    EXPECT_EQ(E->BevelKind(), bkFlat);
    EXPECT_EQ(E->BevelInner(), bvLowered);
    EXPECT_EQ(E->BevelOuter(), bvLowered);
    EXPECT_FALSE(E->ParentFont());
    EXPECT_FALSE(E->LabelInfo()->HTMLEnabled()) << "every label starts as plain text";
    EXPECT_EQ(E->LabelPosition(), lpLeft);
    EXPECT_EQ(E->LabelInfo()->LabelWidth(), 100);
    EXPECT_EQ(E->LabelInfo()->LabelHeight(), 16);
    EXPECT_TRUE(E->HintAuto());
    EXPECT_TRUE(E->Valid());
    EXPECT_EQ(E->GetCaptionForErrorReport(), QString());
    E->SetName(QStringLiteral("edPrijmeni"));
    EXPECT_EQ(E->Caption(), QString()) << "the caption does not follow the name";
    // With no caption the error report falls back on the component's name; a caption, once set,
    // takes its place.
    EXPECT_EQ(E->GetCaptionForErrorReport(), QStringLiteral("edPrijmeni"));
    E->SetCaption(QStringLiteral("Příjmení"));
    EXPECT_EQ(E->GetCaptionForErrorReport(), QStringLiteral("Příjmení"));

    // A base that knows no emptiness is always empty, so a required value is always invalid.
    auto *Base = new TZpLabeledEditControl(Form.get());
    Base->SetText(QStringLiteral("hodnota"));
    // The text set above does not help, because validity asks whether the control is empty and not
    // what its text is.
    Base->SetRequiredValue(true);
    EXPECT_FALSE(Base->Valid());
}

TEST_F(ZpLabeledEdit, TextColourShowsCheckingAndInvalidValues)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21), QStringLiteral("Kontrola"));
    E->SetCheckingValue(true);
    // TColor keeps blue in its highest byte, so 0xFF0000 is blue and not red.
    EXPECT_EQ(E->Font()->Color(), TColor(0xFF0000)) << "checking: blue";
    E->SetMaxLength(2);
    E->SetText(QStringLiteral("dlouhé"));
    EXPECT_FALSE(E->Valid());
    E->Invalidate();
    // Checking is still switched on here, so the error colour takes precedence over the blue.
    EXPECT_EQ(E->Font()->Color(), E->Colors()->ColorError());
    // Both causes must go, the limit and the checking, before the text turns black again.
    E->SetMaxLength(0);
    E->SetCheckingValue(false);
    EXPECT_TRUE(E->Valid());
    EXPECT_EQ(E->Font()->Color(), TColor(0));
    EXPECT_FALSE(E->Font()->Style().Contains(fsBold)) << "the editing text is never bold";
}

} // namespace

namespace {

// The flat frame: a dark outer line and an inner line in the form's colour that sets the white
// client off; a disabled control is one even grey, the inner line in the client's colour.
TEST_F(ZpLabeledEdit, TheFlatFramesInnerLineIsTheClientsWhenDisabled)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 30), QStringLiteral("Jméno"));
    // Reads the pixel Dx columns from the client's left edge at half its height, so -1 and -2 fall
    // on the frame. ClientOrigin is in screen coordinates and must be mapped into the widget
    // before it can index the image. A new picture is grabbed on each call, so later calls see the
    // disabled state.
    auto LineAt = [&](int Dx) {
        const QImage Img = Grab(E);
        const TPoint O = E->ClientOrigin();
        const QPoint P = E->mapFromGlobal(QPoint(O.X + Dx, O.Y + E->ClientHeight() / 2));
        return PixelAt(Img, P.x(), P.y());
    };
    const TColor FormColor = Form->Color();
    // If the two colours were equal, the checks below could not tell the inner line from the
    // client.
    ASSERT_NE(E->Color(), FormColor);
    EXPECT_EQ(LineAt(0), E->Color()) << "the client";
    EXPECT_EQ(LineAt(-1), FormColor) << "the inner line, enabled";
    // Kept from the enabled state, to be compared after disabling.
    const TColor Outer = LineAt(-2);
    EXPECT_NE(Outer, FormColor);

    E->SetEnabled(false);
    ASSERT_NE(E->Color(), FormColor) << "the disabled colour";
    EXPECT_EQ(LineAt(0), E->Color());
    EXPECT_EQ(LineAt(-1), E->Color()) << "the inner line, disabled";
    EXPECT_EQ(LineAt(-2), Outer) << "the outer line stays";
}

} // namespace
