// The attached label: the strips it takes on each side, the editing part's size, the automatic
// height, its alignment and font, the hot label under the mouse, links in the label (the hit
// test, clicks handed to the core without focusing), and the accelerator key.
#include "LabeledEditTestSupport.h"

#include "package/richtext/HxHTMLText.h"

#include <gtest/gtest.h>

#include <QCursor>

using namespace LabeledTest;

namespace {

// Drives labeled edits on a test form through their setters, simulated mouse events and window
// messages, and checks geometry, fonts, focus and hints. The label takes a strip of the control's
// window, and what remains, less the bevel, is the client area; most numbers here follow from that
// split. Window coordinates start at the control's corner, client coordinates behind the strip, so
// a point over a left label has a negative client X. Link tests first find a point with LinkPoint,
// then move the mouse there so that the link is hot before it is clicked or asked for its hint.
class ZpLabeledEditLabel : public TFormTest
{
protected:
    void TearDown() override
    {
        // Done while the form still exists, so that no hint outlives the control it belongs to.
        GuiApplication()->CancelHint();
        TFormTest::TearDown();
    }
    // A point of the label's text that lies on a link (window coordinates), or (-1, -1).
    static TPoint LinkPoint(TTestEdit *E)
    {
        // RectGetLabel narrows the whole window to the label's strip, which is then searched row
        // by row; the first hit is the leftmost link pixel of the topmost row that has one.
        TRect S(0, 0, E->Width(), E->Height());
        E->RectGetLabel(S);
        QString URL;
        for (int Y = S.Top; Y < S.Bottom; ++Y)
            for (int X = S.Left; X < S.Right; ++X)
                if (E->LabelInfo()->IsAnchor(TPoint(X, Y), URL))
                    return TPoint(X, Y);
        // No point of the label has negative window coordinates, so callers can compare with this
        // value to see that nothing was found.
        return TPoint(-1, -1);
    }
};

// Strip is the result of RectGetLabel, Text of RectGetCorectLabel and Rest of RectDecLabel, all in
// window coordinates for a 250 x 60 control.
struct TStripCase
{
    TLabelPosition Position;
    TRect Strip, Text, Rest;
    int ClientWidth, ClientHeight;
};

// On the left the strip is 100 + 4 = 104 wide, so 146 remain and the bevel leaves 142 x 56. On the
// right it starts at 146 and the text at 150, behind the spacing. Above or below, the strip is
// only the label's 16, without spacing: 60 - 16 - 4 = 40 high and 250 - 4 = 246 wide.
TEST_F(ZpLabeledEditLabel, StripsOnEachSideAndTheClientArea)
{
    // 250 x 60, label 100 wide and 16 high, spacing 4, text 2 lower beside the control; the flat
    // bevel takes 2 on every side of what remains.
    const TStripCase Cases[] = {
        {lpLeft, {0, 0, 104, 60}, {0, 2, 100, 60}, {104, 0, 250, 60}, 142, 56},
        {lpRight, {146, 0, 250, 60}, {150, 2, 250, 60}, {0, 0, 146, 60}, 142, 56},
        {lpTop, {0, 0, 250, 16}, {0, 0, 250, 16}, {0, 16, 250, 60}, 246, 40},
        {lpDown, {0, 44, 250, 60}, {0, 44, 250, 60}, {0, 0, 250, 44}, 246, 40},
    };
    for (const TStripCase &K : Cases) {
        SCOPED_TRACE(int(K.Position));
        auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 60), QStringLiteral("Popisek"));
        E->SetLabelPosition(K.Position);
        // Each method changes the rectangle it is given, so each gets its own copy of the whole
        // window.
        TRect S(0, 0, 250, 60), T(0, 0, 250, 60), R(0, 0, 250, 60);
        E->RectGetLabel(S);
        E->RectGetCorectLabel(T);
        E->RectDecLabel(R);
        EXPECT_EQ(S, K.Strip);
        EXPECT_EQ(T, K.Text);
        EXPECT_EQ(R, K.Rest);
        EXPECT_EQ(E->ClientWidth(), K.ClientWidth);
        EXPECT_EQ(E->ClientHeight(), K.ClientHeight);
        // The strip in client coordinates lies before the client origin on the left and top.
        TRect InClient = K.Strip;
        E->RectWinToClient(InClient);
        // Both mappings to the screen must agree for such a point too.
        EXPECT_EQ(E->ClientToScreen(InClient.TopLeft()), E->OriginalClientToScreen(InClient.TopLeft()));
        delete E;
    }
    // An invisible label takes nothing.
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 60));
    E->SetLabelVisible(false);
    TRect S(0, 0, 250, 60), R(0, 0, 250, 60);
    E->RectGetLabel(S);
    E->RectDecLabel(R);
    EXPECT_TRUE(S.IsEmpty());
    EXPECT_EQ(R, TRect(0, 0, 250, 60));
    // Only the bevel is taken: 250 - 2 * 2.
    EXPECT_EQ(E->ClientWidth(), 246);
}

TEST_F(ZpLabeledEditLabel, EditingPartSizeAndLabelSize)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21));
    ASSERT_EQ(E->LabelInfo()->LabelWidth(), 100);
    // The editing part is what the label and the spacing leave: 250 - 100 - 4.
    EXPECT_EQ(E->SubComponentWidth(), 146);
    // The setter works backwards and resizes the label, not the control: 250 - 200 - 4 = 46.
    E->SetSubComponentWidth(200);
    EXPECT_EQ(E->LabelInfo()->LabelWidth(), 46);
    // 250 - 300 - 4 would be negative, so the label ends at 0.
    E->SetSubComponentWidth(300);
    EXPECT_EQ(E->LabelInfo()->LabelWidth(), 0);
    EXPECT_EQ(E->SubComponentHeight(), 21) << "a side label leaves the height";
    E->LabelInfo()->SetWidth(-5);
    EXPECT_EQ(E->LabelInfo()->LabelWidth(), 0) << "negative sizes are stored as 0";

    E->SetLabelPosition(lpTop);
    E->SetHeight(50);
    // For a top label no spacing is counted: 50 - 16 = 34.
    EXPECT_EQ(E->SubComponentHeight(), 34);
    // The label gets the rest of the unchanged height, 50 - 30 = 20; the 80 below exceeds the 50
    // and gives 0.
    E->SetSubComponentHeight(30);
    EXPECT_EQ(E->LabelInfo()->LabelHeight(), 20);
    E->SetSubComponentHeight(80);
    EXPECT_EQ(E->LabelInfo()->LabelHeight(), 0);
    E->SetSubComponentWidth(100);
    // The 0 is the width left over from the side label above; the call did not touch it.
    EXPECT_EQ(E->LabelInfo()->LabelWidth(), 0) << "a top label has no width to set";
}

TEST_F(ZpLabeledEditLabel, AutosizeFixesTheHeight)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 60));
    E->SetAutosize(true);
    EXPECT_EQ(E->Height(), 21);
    E->SetLabelPosition(lpTop);
    // A top label adds its height to the 21 of the editing part, while a side label, as above,
    // adds nothing.
    EXPECT_EQ(E->Height(), E->LabelInfo()->LabelHeight() + 21);
    E->SetHeight(100);
    // The requested 100 is overridden by 16 + 21.
    EXPECT_EQ(E->Height(), 37);
    E->LabelInfo()->SetHeight(20);
    // A change of the label's height resizes the control at once, to 20 + 21.
    EXPECT_EQ(E->Height(), 41);
    E->SetLabelVisible(false);
    E->SetHeight(5);
    // A hidden label no longer counts, and the 5 asked for is raised to the fixed height.
    EXPECT_EQ(E->Height(), 21);
    E->SetAutosize(false);
    E->SetHeight(5);
    // With the automatic height off, the same request stands.
    EXPECT_EQ(E->Height(), 5);
}

TEST_F(ZpLabeledEditLabel, AlignmentFollowsTheSideAndFontTheState)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 40), QStringLiteral("Jméno"));
    THTMLTextString *T = E->LabelInfo()->CaptionText();
    // A label on the left is aligned right, so its text ends next to the editing part; on the
    // other sides tested here it starts at the left.
    EXPECT_EQ(T->AlignH(), afRight);
    E->SetLabelPosition(lpTop);
    EXPECT_EQ(E->LabelInfo()->CaptionText()->AlignH(), afLeft);
    E->SetLabelPosition(lpRight);
    EXPECT_EQ(E->LabelInfo()->CaptionText()->AlignH(), afLeft);

    // Switching to markup keeps the text and the settings.
    E->LabelInfo()->SetWordWrap(true);
    E->LabelInfo()->SetHTMLEnabled(true);
    EXPECT_TRUE(E->LabelInfo()->HTMLEnabled());
    EXPECT_TRUE(E->LabelInfo()->WordWrap());
    EXPECT_EQ(E->LabelInfo()->CaptionText()->Value(), QStringLiteral("Jméno"));

    // The font is worked out from the control's state by DoUpdateFont, so that is called before
    // the colour and the bold style are read. The text object is fetched anew on each call.
    auto Font = [&] {
        E->LabelInfo()->DoUpdateFont(false);
        THTMLTextString *X = E->LabelInfo()->CaptionText();
        return std::make_pair(X->InitFontColor(), X->InitFontStyle().Contains(fsBold));
    };
    EXPECT_EQ(Font(), std::make_pair(TColor(0), false));
    E->SetRequiredValue(true);
    // The two states act on different attributes: a required value makes the label bold, checking
    // sets its colour, and together both apply.
    EXPECT_EQ(Font(), std::make_pair(TColor(0), true));
    E->SetCheckingValue(true);
    EXPECT_EQ(Font(), std::make_pair(TColor(0xFF0000), true));
    E->SetRequiredValue(false);
    E->SetCheckingValue(false);
    QString Name;
    int Height = 0;
    E->GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
    EXPECT_EQ(E->LabelInfo()->CaptionText()->InitFontName(), Name);
    EXPECT_EQ(E->LabelInfo()->CaptionText()->InitFontHeight(), Height);
}

TEST_F(ZpLabeledEditLabel, HotLabelUnderTheMouseAndLeavingIntoTheEditingPart)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21), QStringLiteral("Obec"));
    int Enters = 0, Leaves = 0;
    E->OnMouseEnter = [&](TObject *) { ++Enters; };
    E->OnMouseLeave = [&](TObject *) { ++Leaves; };
    // The label covers X from 0 to 100, and the editing part starts at 104.
    const TPoint InLabel(30, 10), InEdit(180, 10);
    // The real cursor is moved along with the event, so code that reads either one finds the same
    // place.
    QCursor::setPos(E->mapToGlobal(QPoint(InLabel.X, InLabel.Y)));
    SendMouse(E, QEvent::MouseMove, InLabel);
    EXPECT_TRUE(E->LabelHot());
    EXPECT_EQ(E->LabelInfo()->CaptionText()->InitFontColor(), E->LabelInfo()->LabelFontEnterColor());
    EXPECT_EQ(Enters, 1);
    EXPECT_EQ(Leaves, 0);

    QCursor::setPos(E->mapToGlobal(QPoint(InEdit.X, InEdit.Y)));
    SendMouse(E, QEvent::MouseMove, InEdit);
    EXPECT_FALSE(E->LabelHot());
    // The pointer is still over the same control: leaving the label for the editing part already
    // counts as leaving.
    EXPECT_EQ(Leaves, 1);
    SendMouse(E, QEvent::MouseMove, InEdit + TPoint(5, 0));
    EXPECT_EQ(Leaves, 2) << "every move inside the editing part fires it again";

    // A disabled control's label does not become hot.
    E->SetEnabled(false);
    QCursor::setPos(E->mapToGlobal(QPoint(InLabel.X, InLabel.Y)));
    SendMouse(E, QEvent::MouseMove, InLabel);
    EXPECT_FALSE(E->LabelHot());
}

TEST_F(ZpLabeledEditLabel, LinkClickWithoutHandlerGoesToTheCoreAndFocusesNothing)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21), QStringLiteral("Viz <a href=\"app:napoveda\">nápověda</a>"));
    // Without markup the anchor would be plain text and LinkPoint would find nothing.
    E->LabelInfo()->SetHTMLEnabled(true);
    auto *Other = MakeEdit(Form.get(), Bounds(10, 60, 250, 21));
    // Another control holds the focus, so a click on the link that moved it would show.
    Other->SetFocus();
    Form->SetFocusedControl(Other);
    std::vector<QString> Executed;
    // The lambda refers to a local vector and the handler is stored in the core, so it has to be
    // cleared before the test ends.
    GetZpCore()->OnExecuteAnchor = [&](TObject *, const QString &URL) { Executed.push_back(URL); };

    const TPoint Link = LinkPoint(E);
    ASSERT_NE(Link, TPoint(-1, -1));
    const TPoint LinkOnScreen = TPoint::FromQPoint(E->mapToGlobal(QPoint(Link.X, Link.Y)));
    EXPECT_EQ(E->Perform(WM_NCHITTEST, 0, PointToLParam(LinkOnScreen)), HTCLIENT)
        << "a link makes the frame client area";
    // The same message at (2, 2), in the label's corner and off the link, gives the border. The
    // message carries screen coordinates, hence the mapping.
    EXPECT_EQ(E->Perform(WM_NCHITTEST, 0, PointToLParam(TPoint::FromQPoint(E->mapToGlobal(QPoint(2, 2))))), HTBORDER);

    QCursor::setPos(E->mapToGlobal(QPoint(Link.X, Link.Y)));
    // The move comes before the press: it is what sets the hand cursor and HotURL.
    SendMouse(E, QEvent::MouseMove, Link);
    EXPECT_EQ(E->Cursor(), crHandPoint);
    EXPECT_EQ(E->HotURL(), QStringLiteral("app:napoveda"));
    SendMouse(E, QEvent::MouseButtonPress, Link);
    SendMouse(E, QEvent::MouseButtonRelease, Link);
    EXPECT_EQ(Executed, (std::vector<QString>{QStringLiteral("app:napoveda")}));
    EXPECT_FALSE(E->Focused());
    EXPECT_EQ(Form->FocusedControl(), Other);

    // With a handler the click is the handler's.
    std::vector<QString> Clicked;
    E->OnAnchorClick = [&](TObject *, const QString &URL) { Clicked.push_back(URL); };
    SendMouse(E, QEvent::MouseButtonPress, Link);
    SendMouse(E, QEvent::MouseButtonRelease, Link);
    EXPECT_EQ(Clicked.size(), 1u);
    // Still the one entry from the first click: once OnAnchorClick is set, the core is not asked.
    EXPECT_EQ(Executed.size(), 1u);

    // Off the link the cursor is the default one again.
    SendMouse(E, QEvent::MouseMove, TPoint(180, 10));
    EXPECT_EQ(E->Cursor(), crDefault);
    GetZpCore()->OnExecuteAnchor = nullptr;
}

TEST_F(ZpLabeledEditLabel, AltWithTheAcceleratorFocusesTheControl)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21), QStringLiteral("&Jméno"));
    auto *Other = MakeEdit(Form.get(), Bounds(10, 60, 250, 21), QStringLiteral("Příjmení"));
    Other->SetFocus();
    Form->SetFocusedControl(Other);
    // The modifiers are given twice, as the keyboard state for the duration of the call and in the
    // key data of the message. The result is 1 when a control took the key.
    auto Press = [&](char16_t Key, Qt::KeyboardModifiers Mods) {
        const TKeyboardStateScope Scope(Mods);
        return Form->Perform(CM_DIALOGCHAR, Key, MakeKeyData(Mods));
    };
    // The letter matches but Shift is held as well, so it is refused; below, a lower-case j with
    // Alt alone matches the capital in the caption.
    EXPECT_EQ(Press(u'J', Qt::AltModifier | Qt::ShiftModifier), 0);
    EXPECT_NE(Form->FocusedControl(), E);
    EXPECT_EQ(Press(u'x', Qt::AltModifier), 0);
    EXPECT_EQ(Press(u'j', Qt::AltModifier), 1);
    EXPECT_EQ(Form->FocusedControl(), E);

    // Disabled: the notice goes on without focusing.
    Other->SetFocus();
    Form->SetFocusedControl(Other);
    E->SetEnabled(false);
    EXPECT_EQ(Press(u'j', Qt::AltModifier), 0);
    EXPECT_EQ(Form->FocusedControl(), Other);
}

TEST_F(ZpLabeledEditLabel, HintOfALinkAndHintsInTheClientArea)
{
    auto *E = MakeEdit(Form.get(), Bounds(10, 10, 250, 21), QStringLiteral("Viz <a href=\"https://example.org/\">web</a>"));
    E->LabelInfo()->SetHTMLEnabled(true);
    E->SetHint(QStringLiteral("Nápověda"));
    // Keeps the value out, so the hint is exactly the user's text.
    E->HasHintData = false;
    THintInfo Info;
    // Client coordinates: X 20 lies in the editing part, while the -20 used later lies in the
    // strip before it.
    Info.CursorPos = TPoint(20, 5);
    // The result 0 lets the hint be shown, 1 suppresses it.
    EXPECT_EQ(E->Perform(CM_HINTSHOW, 0, LPARAM(&Info)), 0);
    EXPECT_EQ(Info.HintStr, QStringLiteral("Nápověda"));
    EXPECT_EQ(E->HintsInClientArea, 1);
    Info.CursorPos = TPoint(-20, 5);
    E->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
    EXPECT_EQ(E->HintsInClientArea, 1) << "over the label";

    const TPoint Link = LinkPoint(E);
    ASSERT_NE(Link, TPoint(-1, -1));
    QCursor::setPos(E->mapToGlobal(QPoint(Link.X, Link.Y)));
    SendMouse(E, QEvent::MouseMove, Link);
    // The handler receives the URL and changes it in place; the result replaces even the user's
    // hint, which is still set.
    E->OnAnchorHint = [](TObject *, QString &Anchor) { Anchor = QStringLiteral("Otevře ") + Anchor; };
    THintInfo LinkInfo;
    EXPECT_EQ(E->Perform(CM_HINTSHOW, 0, LPARAM(&LinkInfo)), 0);
    EXPECT_EQ(LinkInfo.HintStr, QStringLiteral("Otevře https://example.org/"));
    // The hint of a link is placed relative to the mouse, 10 to the right and 10 up.
    EXPECT_EQ(LinkInfo.HintPos, TPoint::FromQPoint(QCursor::pos()) + TPoint(10, -10));

    E->SetHint(QString());
    // Leaving the link matters as much as clearing the hint, as a hot link has a hint of its own.
    SendMouse(E, QEvent::MouseMove, TPoint(180, 10));
    THintInfo None;
    EXPECT_EQ(E->Perform(CM_HINTSHOW, 0, LPARAM(&None)), 1) << "nothing to show";
}

} // namespace
