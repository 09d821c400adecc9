#pragma once
// What the input-control tests share: a shown package form (from the control-base tests), keys
// as the window system delivers them, and a default button that counts the Enter keys it takes.
#include "package/visual/ZpWinControlTestSupport.h"

#include "platform/Controls.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ControlsTest {

using BaseTest::Grab;
using BaseTest::PixelAt;

// A key press and release sent to the control's window, with the text the key types.
inline void PressKey(QWidget *W, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {})
{
    QKeyEvent Down(QEvent::KeyPress, Key, Mods, Text);
    QApplication::sendEvent(W, &Down);
    QKeyEvent Up(QEvent::KeyRelease, Key, Mods, Text);
    QApplication::sendEvent(W, &Up);
}

// A left-button event at a client point as the window system delivers it, the pointer moved
// there first (the controls read it back).
inline void SendMouse(QWidget *W, QEvent::Type Type, QPoint P)
{
    ::Mouse->SetCursorPos(TPoint::FromQPoint(W->mapToGlobal(P)));
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent E(Type, QPointF(P), QPointF(W->mapToGlobal(P)), Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &E);
}

inline void TypeText(QWidget *W, const QString &Text)
{
    for (QChar C : Text)
        PressKey(W, C.toUpper().unicode(), Qt::NoModifier, QString(C));
}

// "Item 0" .. "Item N-1".
inline QStringList NumberedItems(int N)
{
    QStringList L;
    for (int i = 0; i < N; ++i)
        L << QStringLiteral("Item %1").arg(i);
    return L;
}

// The system's combo-box animation setting for a test's time, restored after it.
class TComboAnimationSetting
{
public:
    explicit TComboAnimationSetting(bool On) : FOld(GetComboBoxAnimation()) { SetComboBoxAnimation(On); }
    ~TComboAnimationSetting() { SetComboBoxAnimation(FOld); }
    TComboAnimationSetting(const TComboAnimationSetting &) = delete;
    TComboAnimationSetting &operator=(const TComboAnimationSetting &) = delete;

private:
    bool FOld;
};

// A default button: it answers Enter as a dialog key.
class TDefaultButton : public TWinControl
{
public:
    explicit TDefaultButton(TComponent *AOwner) : TWinControl(AOwner) {}
    int Clicks = 0;

protected:
    void Dispatch(TMessage &Message) override
    {
        if (Message.Msg == CM_DIALOGKEY && Message.WParam == 0x0D) {
            ++Clicks;
            Message.Result = 1;
            return;
        }
        TWinControl::Dispatch(Message);
    }
};

} // namespace ControlsTest
