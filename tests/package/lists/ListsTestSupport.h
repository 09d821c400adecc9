#pragma once
// What the list tests share: a shown package form, a list box on it with rows, and keys, clicks
// and drags as the window system delivers them.
#include "package/controls/ControlsTestSupport.h"
#include "package/lists/ZpListBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace ListsTest {

using ControlsTest::PressKey;

inline void MouseEvent(QWidget *W, QEvent::Type Type, QPoint P, Qt::MouseButton Button = Qt::LeftButton,
    Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    ::Mouse->SetCursorPos(TPoint::FromQPoint(W->mapToGlobal(P)));
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent E(Type, QPointF(P), QPointF(W->mapToGlobal(P)), Type == QEvent::MouseMove ? Qt::NoButton : Button,
        Type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : Buttons, Mods);
    QApplication::sendEvent(W, &E);
}

// A pointer move with no button held.
inline void Hover(QWidget *W, QPoint P)
{
    ::Mouse->SetCursorPos(TPoint::FromQPoint(W->mapToGlobal(P)));
    QMouseEvent E(QEvent::MouseMove, QPointF(P), QPointF(W->mapToGlobal(P)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W, &E);
}

inline void Click(QWidget *W, QPoint P, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    MouseEvent(W, QEvent::MouseButtonPress, P, Button, Mods);
    MouseEvent(W, QEvent::MouseButtonRelease, P, Button, Mods);
}

inline void Wheel(QWidget *W, int Delta)
{
    const QPoint P(W->width() / 2, W->height() / 2);
    QWheelEvent E(QPointF(P), QPointF(W->mapToGlobal(P)), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(W, &E);
}

// The client point of a row's middle.
inline QPoint RowPoint(TCustomZpListBox *L, int Index)
{
    const TRect R = L->ItemRect(Index);
    const TPoint Origin = L->ClientOrigin();
    const QPoint Global(Origin.X + (R.Left + R.Right) / 2, Origin.Y + (R.Top + R.Bottom) / 2);
    return L->mapFromGlobal(Global);
}

// A gallery's form as grabbed, each shot's control grabbed again after its set-up (the focus
// given or taken) and drawn in its place.
using TGalleryShots = std::vector<std::pair<TControl *, std::function<void()>>>;
inline QImage GrabShots(TWinControl *F, const TGalleryShots &Shots)
{
    QImage Img = BaseTest::Grab(F);
    for (const auto &[C, Setup] : Shots) {
        Setup();
        C->Repaint();
        const QImage Part = BaseTest::Grab(C);
        QPainter P(&Img);
        P.drawImage(C->mapTo(F, QPoint(0, 0)), Part);
    }
    return Img;
}

// Each test with a fresh core and a shown form of 400 x 300.
class TListTest : public BaseTest::TFormTest
{
protected:
    template <class T>
    T *Make(int Rows, const QString &Name = QStringLiteral("ListBox1"))
    {
        auto *L = new T(Form.get());
        L->SetName(Name);
        L->SetParent(Form.get());
        L->SetBounds(10, 10, 200, 150);
        for (int i = 0; i < Rows; ++i)
            L->Items()->Add(QStringLiteral("t%1").arg(i));
        return L;
    }
};

} // namespace ListsTest
