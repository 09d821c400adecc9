/*
 * Keeps a list of one-shot calls and runs them when an application-wide event filter sees an event
 * that may have shifted the pointer. Registering puts an entry in the list and, the first time,
 * installs the filter; the filter empties the list before it runs the calls. A call that wants to
 * go on watching must therefore register again.
 */
#include "platform/PointerRest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

#include <utility>
#include <vector>

namespace {

struct TSleeper
{
    // Turns null when the object is destroyed, which marks the entry as dead.
    QPointer<QObject> Context;
    std::function<void()> Wake;
};

// User-interface thread only.
std::vector<TSleeper> GSleepers;

bool MayMoveThePointer(QEvent::Type Type)
{
    switch (Type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TabletMove:
    case QEvent::GrabMouse:
    case QEvent::UngrabMouse:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
        return true;
    default: return false;
    }
}

class TPointerRestFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!GSleepers.empty() && MayMoveThePointer(Event->type())) {
            // A wake may put itself to sleep again at once: it then waits for the next event.
            std::vector<TSleeper> Woken;
            // The list is swapped out first, so a Wake that registers again adds to the fresh list
            // and does not upset this loop.
            Woken.swap(GSleepers);
            // Context is tested at each turn, because an earlier Wake may have destroyed a later
            // one's object.
            for (TSleeper &S : Woken)
                if (S.Context)
                    S.Wake();
        }
        return QObject::eventFilter(Watched, Event);
    }
};

} // namespace

void WhenPointerMayHaveMoved(QObject *Context, std::function<void()> Wake)
{
    // The application owns the filter; when it goes, the pointer turns null and the next
    // application gets a filter of its own.
    static QPointer<TPointerRestFilter> Filter;
    // A refused call leaves an earlier one of the same context waiting.
    if (!Context || !Wake || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (!Filter) {
        Filter = new TPointerRestFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(Filter);
    }
    // Dead contexts go with each new sleeper, so the list never outgrows the live ones.
    std::erase_if(GSleepers, [Context](const TSleeper &S) { return !S.Context || S.Context == Context; });
    GSleepers.push_back({Context, std::move(Wake)});
}

void ForgetPointerRestWake(QObject *Context)
{
    std::erase_if(GSleepers, [Context](const TSleeper &S) { return !S.Context || S.Context == Context; });
}

int PointerRestSleepers()
{
    std::erase_if(GSleepers, [](const TSleeper &S) { return !S.Context; });
    return int(GSleepers.size());
}
