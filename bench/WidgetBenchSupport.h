#pragma once
// What the widget benchmarks share: a shown widget settled, its pending paints done now, and a
// key pressed and released as the window system delivers it.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace WidgetBench {

inline void FlushPaints(QWidget *Window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QEvent Update(QEvent::UpdateRequest);
    QApplication::sendEvent(Window, &Update);
}

inline void Settle(QWidget *W)
{
    W->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

inline void Key(QWidget *W, int K, const QString &Text = {})
{
    QKeyEvent Down(QEvent::KeyPress, K, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &Down);
    QKeyEvent Up(QEvent::KeyRelease, K, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &Up);
}

} // namespace WidgetBench
