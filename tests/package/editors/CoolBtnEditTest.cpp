// The edit with a button: its layout from the cell button, the 12-pixel floor, the border lines,
// the order of the click events and a press dragged off the button, the hit test the grid
// uses, the Alt accelerators it keeps from the form, focus and enabling, the change event and the
// scaling of its top margin.
#include "EditorsTestSupport.h"

#include "package/editors/CoolBtnEdit.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace EditorsTest;

namespace {

// Records the click slots and events in the order they come.
class TRecordingBtnEdit : public TCoolBtnEdit
{
public:
    // The event is set here while the two slots are overridden, so all three write to one list and
    // their relative order can be compared.
    explicit TRecordingBtnEdit(TComponent *AOwner) : TCoolBtnEdit(AOwner)
    {
        OnButtonXClick = [this](TObject *Sender) {
            Calls.push_back("OnButtonXClick");
            EXPECT_EQ(Sender, this);
        };
    }
    // The overrides record and do not call the base class, so no other action of the slots can
    // disturb the order.
    void ButtonClick() override { Calls.push_back("ButtonClick"); }
    void ButtonBeforeClick() override { Calls.push_back("ButtonBeforeClick"); }
    std::vector<std::string> Calls;
};

// A control after the edit on the form that would act on dialog characters.
class TDialogCharCounter : public TWinControl
{
public:
    explicit TDialogCharCounter(TComponent *AOwner) : TWinControl(AOwner) {}
    int Count = 0;

protected:
    // A result of 1 marks the character as handled. Count therefore tells how often a dialog
    // character got past the edit and reached this control.
    void CMDialogChar(TMessage &Message) override
    {
        ++Count;
        Message.Result = 1;
    }
};

class CoolBtnEditTest : public BaseTest::TFormTest
{
protected:
    // All tests share these bounds. Mouse points and rectangles are relative to the control's own
    // corner, so the 10, 10 offset does not enter them.
    template <class T = TCoolBtnEdit>
    T *NewBtnEdit()
    {
        auto *E = new T(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 140, 21);
        return E;
    }
};

TEST_F(CoolBtnEditTest, TheButtonIsTheCellButtonAndTheEditFillsTheRest)
{
    TCoolBtnEdit *E = NewBtnEdit();
    EXPECT_EQ(E->Color(), clWhite);
    EXPECT_FALSE(E->TabStop());
    EXPECT_FALSE(E->ButtonVisible());
    // In a control of 140 by 21 the 13-pixel square ends one pixel before the right edge (139) and
    // starts at (21 - 13) / 2 = 4 from the top.
    EXPECT_EQ(E->ButtonRect(), TRect(126, 4, 139, 17)) << "placed whether shown or not";
    EXPECT_EQ(E->EditX()->Width(), 140) << "no button: the whole width";
    E->SetButtonVisible(true);
    // One pixel stays free between the inner edit and the button at 126.
    EXPECT_EQ(E->EditX()->BoundsRect().Right, 125);
    EXPECT_EQ(E->EditX()->BorderStyle(), ebsNone);
    EXPECT_FALSE(E->EditX()->AutoSize());

    // The edit's top: the middle only for a font much lower than the control; it ends at the
    // bottom of the client area.
    struct TCase
    {
        int FontHeight, MarginTop, Top, Height;
    };
    // Top and height add up to 21 in each row. The low font of 8 is moved down to 6, but a margin
    // of 3 replaces that centring and leaves 18 for the edit.
    for (const TCase &C : {TCase{-13, 0, 0, 21}, TCase{-8, 0, 6, 15}, TCase{-8, 3, 3, 18}}) {
        SCOPED_TRACE(C.FontHeight);
        E->Font()->SetHeight(C.FontHeight);
        E->SetEditMarginTop(C.MarginTop);
        E->SetWidth(140);
        EXPECT_EQ(E->EditX()->Top(), C.Top);
        EXPECT_EQ(E->EditX()->Height(), C.Height);
    }
    E->SetEditMarginLeft(4);
    EXPECT_EQ(E->EditX()->Left(), 4);
    // The button's left side less the left margin and the one-pixel gap: 121.
    EXPECT_EQ(E->EditX()->Width(), 126 - 4 - 1);

    E->SetHeight(8);
    EXPECT_EQ(E->Height(), 12);
}

TEST_F(CoolBtnEditTest, BorderLinesTakeTheirSidesAndArePaintedInTheirColour)
{
    TCoolBtnEdit *E = NewBtnEdit();
    // TColor keeps red in the lowest byte, so this is red.
    E->SetBorderColor(TColor(0x0000FF));
    E->SetBorderLines({cblLeft, cblBottom});
    EXPECT_EQ(E->ClientWidth(), 140) << "lines only with cbsSingle";
    E->SetBorderStyle(cbsSingle);
    // Each line takes one pixel from its own side: the left one makes 140 into 139, the bottom one
    // makes 21 into 20.
    EXPECT_EQ(E->ClientWidth(), 139);
    EXPECT_EQ(E->ClientHeight(), 20);
    EXPECT_EQ(E->EditX()->Width(), 139);
    const QImage Img = BaseTest::Grab(E);
    // Two probes lie on the chosen sides and two on the sides left out, which must keep the white
    // background.
    EXPECT_EQ(BaseTest::PixelAt(Img, 0, 5), TColor(0x0000FF));
    EXPECT_EQ(BaseTest::PixelAt(Img, 70, 20), TColor(0x0000FF));
    EXPECT_EQ(BaseTest::PixelAt(Img, 139, 5), clWhite);
    EXPECT_EQ(BaseTest::PixelAt(Img, 70, 0), clWhite);
}

TEST_F(CoolBtnEditTest, AClickGivesButtonClickAtDownThenTheClickEventsAtUp)
{
    auto *E = NewBtnEdit<TRecordingBtnEdit>();
    E->SetButtonVisible(true);
    // The point (132, 10) lies inside the button, which spans 126 to 139 and 4 to 17.
    SendMouse(E, QEvent::MouseButtonPress, QPoint(132, 10));
    EXPECT_EQ(E->Calls, std::vector<std::string>{"ButtonClick"});
    EXPECT_TRUE(E->ButtonPressed());
    EXPECT_TRUE(E->EditX()->Focused()) << "the inner edit takes the focus";
    // Pressed: the face moves one pixel right and down.
    EXPECT_EQ(BaseTest::PixelAt(BaseTest::Grab(E), 125, 10), clWhite);
    SendMouse(E, QEvent::MouseButtonRelease, QPoint(132, 10));
    // ButtonClick comes twice in one full click, at the press and again after the event, so an
    // override has to cope with both calls.
    EXPECT_EQ(E->Calls, (std::vector<std::string>{"ButtonClick", "ButtonBeforeClick", "OnButtonXClick", "ButtonClick"}));
    EXPECT_FALSE(E->ButtonPressed());
    EXPECT_EQ(BaseTest::PixelAt(BaseTest::Grab(E), 125, 10), TColor(0xE8E8E8));

    // Anywhere on the container's own area a press is ButtonClick alone.
    E->Calls.clear();
    // This point is left of the button and above it, and the inner edit ends before column 125, so
    // the press goes to the container itself.
    SendMouse(E, QEvent::MouseButtonPress, QPoint(125, 2));
    SendMouse(E, QEvent::MouseButtonRelease, QPoint(125, 2));
    EXPECT_EQ(E->Calls, std::vector<std::string>{"ButtonClick"});
}

TEST_F(CoolBtnEditTest, PressedMovedOffAndReleasedFiresNothing)
{
    auto *E = NewBtnEdit<TRecordingBtnEdit>();
    E->SetButtonVisible(true);
    SendMouse(E, QEvent::MouseButtonPress, QPoint(132, 10));
    E->Calls.clear();
    SendMouse(E, QEvent::MouseMove, QPoint(60, 10));
    // Two states are kept apart during a drag: pressed lasts until the release, while inside
    // follows the pointer. The face is drawn down when both hold.
    EXPECT_FALSE(E->MouseInsideButton());
    EXPECT_TRUE(E->ButtonPressed());
    EXPECT_EQ(BaseTest::PixelAt(BaseTest::Grab(E), 125, 10), TColor(0xE8E8E8)) << "drawn up again";
    SendMouse(E, QEvent::MouseMove, QPoint(133, 11));
    EXPECT_TRUE(E->MouseInsideButton());
    SendMouse(E, QEvent::MouseMove, QPoint(139, 11));
    EXPECT_FALSE(E->MouseInsideButton()) << "the edge is outside";
    // Even the closing ButtonClick is left out when the release is off the button, but the pressed
    // state is still cleared.
    SendMouse(E, QEvent::MouseButtonRelease, QPoint(60, 10));
    EXPECT_TRUE(E->Calls.empty());
    EXPECT_FALSE(E->ButtonPressed());

    // Disabled: a press never presses the button.
    E->SetEnabled(false);
    EXPECT_FALSE(E->EditX()->Enabled());
    SendMouse(E, QEvent::MouseButtonPress, QPoint(132, 10));
    EXPECT_FALSE(E->ButtonPressed());
}

TEST_F(CoolBtnEditTest, TheHitTestOfAPaintedCellIncludesTheBounds)
{
    TCoolBtnEdit *E = NewBtnEdit();
    // The cell has another size than the control, so the hit test must work from the rectangle
    // passed in. For this one the button is 86, 4, 99, 17.
    const TRect Cell(0, 0, 100, 20);
    EXPECT_FALSE(E->PointIsInButton(90, 10, Cell)) << "hidden";
    E->SetButtonVisible(true);
    struct TCase
    {
        int X, Y;
        bool In;
    };
    // Here 99 and 17 count as inside, unlike in the mouse tracking above, where the right bound is
    // already outside. One pixel further, at 100 or 18, the answer is false.
    for (const TCase &C : {TCase{86, 4, true}, TCase{99, 17, true}, TCase{92, 10, true}, TCase{85, 10, false},
             TCase{92, 3, false}, TCase{100, 10, false}, TCase{92, 18, false}}) {
        SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
        EXPECT_EQ(E->PointIsInButton(C.X, C.Y, Cell), C.In);
    }
}

TEST_F(CoolBtnEditTest, AltWithAnAcceleratorCharacterNeverReachesTheForm)
{
    TCoolBtnEdit *E = NewBtnEdit();
    auto *Other = new TDialogCharCounter(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 60, 50, 20);
    // The filter is a set of single characters, f and n, not a word.
    E->SetFilterAccelsChars(QStringLiteral("fn"));
    E->SetFocus();
    ASSERT_TRUE(E->EditX()->Focused()) << "the container hands the focus to its edit";
    PressKey(E->EditX(), Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    PressKey(E->EditX(), Qt::Key_N, Qt::AltModifier, QStringLiteral("n"));
    EXPECT_EQ(Other->Count, 0);
    // A filtered key is swallowed altogether: the form does not see it and the edit does not type
    // it.
    EXPECT_EQ(E->Text(), QString());
    PressKey(E->EditX(), Qt::Key_G, Qt::AltModifier, QStringLiteral("g"));
    EXPECT_EQ(Other->Count, 1) << "any other goes the usual way";
    // The character is in the filter, yet Shift beside Alt lets it through.
    PressKey(E->EditX(), Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("F"));
    EXPECT_EQ(Other->Count, 2) << "only with Alt alone";
}

TEST_F(CoolBtnEditTest, ChangeEventComesFromTheContainerAndSurvivesAThrowingHandler)
{
    TCoolBtnEdit *E = NewBtnEdit();
    std::vector<TObject *> Senders;
    bool Throw = true;
    // The sender is noted before the throw, so the failing call is counted as well.
    E->OnChangeX = [&](TObject *Sender) {
        Senders.push_back(Sender);
        if (Throw)
            throw std::runtime_error("handler");
    };
    // The exception passes through to the caller of SetText. The second call shows that nothing
    // stays blocked behind it, because its change is reported too.
    EXPECT_THROW(E->SetText(QStringLiteral("a")), std::runtime_error);
    Throw = false;
    E->SetText(QStringLiteral("ab"));
    // Two texts give exactly two events, and the sender is the container, not its inner edit.
    EXPECT_EQ(Senders, (std::vector<TObject *>{E, E}));
    EXPECT_EQ(E->Text(), QStringLiteral("ab"));

    E->SetEditableX(false);
    EXPECT_TRUE(E->EditX()->ReadOnly());
    EXPECT_FALSE(E->EditableX());
}

TEST_F(CoolBtnEditTest, ScalingScalesTheTopMarginOnly)
{
    TCoolBtnEdit *E = NewBtnEdit();
    E->SetEditMarginLeft(3);
    E->SetEditMarginTop(4);
    // A factor of 3 / 2 makes the top margin 4 into 6, while the left margin keeps its 3.
    E->ScaleBy(3, 2);
    EXPECT_EQ(E->EditMarginTop(), 6);
    EXPECT_EQ(E->EditMarginLeft(), 3);
    EXPECT_EQ(E->EditX()->Top(), 6);
}

} // namespace
