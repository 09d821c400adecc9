#pragma once
// Mouse clicks and keys on a grid as the window system delivers them, and the posted messages
// settled.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace GridMouse {

// A left click (press, then release) at P of W.
inline void Click(QWidget *W, QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
{
    const QPointF Global = W->mapToGlobal(QPointF(P));
    QMouseEvent Down(QEvent::MouseButtonPress, QPointF(P), Global, Qt::LeftButton, Qt::LeftButton, Mods);
    QApplication::sendEvent(W, &Down);
    QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(P), Global, Qt::LeftButton, Qt::NoButton, Mods);
    QApplication::sendEvent(W, &Up);
}

// A key pressed and released on W, with the text it types.
inline void Press(QWidget *W, int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {})
{
    QKeyEvent Down(QEvent::KeyPress, QtKey, Mods, Text);
    QApplication::sendEvent(W, &Down);
    QKeyEvent Up(QEvent::KeyRelease, QtKey, Mods, Text);
    QApplication::sendEvent(W, &Up);
}

// The messages the grid posted to itself, delivered.
inline void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace GridMouse
