// The speed button: a click when a press is released over it (not after the mouse left it), the
// caption's accelerator with Alt, and the flat look's frame only while hot or pressed.
#include "GuiTestSupport.h"

#include "platform/Buttons.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace GuiTest;

namespace {

// Mouse events are built by hand and sent straight to the button, so no real pointer is involved.
// The fixture puts a captioned button on a shown form and counts its OnClick calls in Clicks,
// which the tests compare after each gesture or accelerator. The flat look has no such counter, so
// its test grabs the button's picture and compares pixels.
void Mouse(QWidget *W, QEvent::Type Type, QPoint At)
{
    // Qt reports the buttons held after the event, so a release holds none, while a move keeps the
    // left button held but names no button as its cause.
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent E(Type, QPointF(At), QPointF(W->mapToGlobal(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(W, &E);
}

class SpeedButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PinFonts();
        Form.reset(new TForm(nullptr));
        Form->SetBounds(0, 0, 200, 100);
        Form->Show();
        B = new TSpeedButton(Form.get());
        B->SetParent(Form.get());
        B->SetBounds(10, 10, 60, 22);
        B->SetCaption(QStringLiteral("&OK"));
        B->OnClick = [this](TObject *) { ++Clicks; };
    }
    std::unique_ptr<TForm> Form;
    TSpeedButton *B = nullptr;
    int Clicks = 0;
};

TEST_F(SpeedButtonTest, ReleasedOverItAfterAPressItClicks)
{
    // Both points are in the button's own coordinates: it is 60 wide, so x = 30 lies inside and x
    // = 100 beyond its right edge.
    const QPoint In(30, 11), Out(100, 11);
    struct TCase
    {
        const char *Name;
        QPoint MoveTo;
        int Clicks;
    } Cases[] = {
        {"released where pressed", In, 1},
        {"moved off and released outside", Out, 0},
        {"moved off and back", In, 1},
    };
    for (const TCase &C : Cases) {
        Clicks = 0;
        Mouse(B, QEvent::MouseButtonPress, In);
        EXPECT_TRUE(B->Pressed()) << C.Name;
        // Each row leaves the button before its own move, so a count of 1 also needs the press to
        // survive the excursion and come back down on return.
        Mouse(B, QEvent::MouseMove, Out);
        EXPECT_FALSE(B->Pressed()) << C.Name << ": the face comes up while the mouse is off";
        Mouse(B, QEvent::MouseMove, C.MoveTo);
        Mouse(B, QEvent::MouseButtonRelease, C.MoveTo);
        EXPECT_EQ(Clicks, C.Clicks) << C.Name;
        EXPECT_FALSE(B->Pressed()) << C.Name;
    }
    // Disabled, nothing.
    Clicks = 0;
    B->SetEnabled(false);
    Mouse(B, QEvent::MouseButtonPress, In);
    Mouse(B, QEvent::MouseButtonRelease, In);
    EXPECT_EQ(Clicks, 0);
}

TEST_F(SpeedButtonTest, AltAndTheAcceleratorClickWhileEnabledAndShown)
{
    // The character goes to the form, which has to find the button; the lower-case o matches the O
    // marked in "&OK".
    auto AltO = [&] { return Form->Perform(CM_DIALOGCHAR, 'o', MakeKeyData(Qt::AltModifier)); };
    AltO();
    EXPECT_EQ(Clicks, 1);
    Form->Perform(CM_DIALOGCHAR, 'k', MakeKeyData(Qt::AltModifier));
    EXPECT_EQ(Clicks, 1) << "k is no accelerator";
    B->SetEnabled(false);
    AltO();
    // Enabled again before it is hidden, so the second attempt is refused for being hidden alone.
    B->SetEnabled(true);
    B->SetVisible(false);
    AltO();
    EXPECT_EQ(Clicks, 1);
}

TEST_F(SpeedButtonTest, AFlatButtonIsFramedOnlyWhileHot)
{
    B->SetFlat(true);
    // Without a caption the centre pixel shows the plain face, which the leftmost and rightmost
    // columns, 0 and 59, are compared with.
    B->SetCaption(QString());
    auto Framed = [&] {
        const QImage Img = B->grab().toImage();
        return PixelAt(Img, 0, 11) != PixelAt(Img, 30, 11) || PixelAt(Img, 59, 11) != PixelAt(Img, 30, 11);
    };
    EXPECT_FALSE(Framed());
    B->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(B->MouseInControl());
    EXPECT_TRUE(Framed());
    B->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(Framed());
    B->SetFlat(false);
    EXPECT_TRUE(Framed()) << "a raised button is always framed";
}

} // namespace
