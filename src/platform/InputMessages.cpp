/*
 * Shows key and mouse button events to the application's OnMessage hook as Windows messages before
 * Qt delivers them. InstallInputMessageFilter puts one filter on the application object; the
 * filter translates each matching event into a TMsg and calls the hook. If the hook sets Handled,
 * the event stops there, otherwise it goes on as usual.
 */
#include "platform/InputMessages.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

UINT MouseMessage(QEvent::Type Type, Qt::MouseButton Button)
{
    // The down, up and double-click messages of a button have consecutive numbers, so a release of
    // the left button gives WM_LBUTTONDOWN + 1, which is WM_LBUTTONUP. Other buttons give 0, which
    // the filter passes over.
    const int Kind = Type == QEvent::MouseButtonPress ? 0 : Type == QEvent::MouseButtonRelease ? 1 : 2;
    switch (Button) {
    case Qt::LeftButton: return UINT(WM_LBUTTONDOWN + Kind);
    case Qt::RightButton: return UINT(WM_RBUTTONDOWN + Kind);
    case Qt::MiddleButton: return UINT(WM_MBUTTONDOWN + Kind);
    default: return 0;
    }
}

// Input reaches a top-level window first and is then handed to the control: watching the
// windows sees each key or click once, however far it propagates among the controls.
class TInputMessageFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!Watched->isWindowType() || !Application || !Application->OnMessage)
            return false;
        TMsg Msg{};
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *K = static_cast<QKeyEvent *>(Event);
            Msg.message = Event->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            Msg.wParam = QtKeyToVirtualKey(K->key(), K->modifiers().testFlag(Qt::KeypadModifier));
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto *M = static_cast<QMouseEvent *>(Event);
            Msg.message = MouseMessage(Event->type(), M->button());
            const QPoint P = M->position().toPoint();
            // x goes into the low 16 bits and y into the high ones: (10, 20) becomes 0x14000A. The
            // masks keep a negative x from overwriting y.
            Msg.lParam = LPARAM((P.x() & 0xFFFF) | ((P.y() & 0xFFFF) << 16));
            break;
        }
        default: return false;
        }
        if (!Msg.message)
            return false;
        Msg.time = DWORD(QDateTime::currentMSecsSinceEpoch());
        bool Handled = false;
        // A copy: the hook may replace itself.
        TMessageEvent Hook = Application->OnMessage;
        Hook(Msg, Handled);
        return Handled;
    }
};

} // namespace

void InstallInputMessageFilter()
{
    static QPointer<TInputMessageFilter> Filter;
    // The application owns the filter, so the QPointer is null again once that object is gone and
    // a later application gets a new filter. Repeated calls add nothing, and without an
    // application nothing is installed.
    if (!Filter && QCoreApplication::instance()) {
        Filter = new TInputMessageFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(Filter);
    }
}
