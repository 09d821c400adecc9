/*
 * Turns Qt's focus-window changes into activation messages for the controls that opted in. The
 * choice is a dynamic property on the control, and the first opt-in creates one tracker for the
 * whole application. The tracker filters the events of those controls to activate them when shown,
 * and compares the previous with the present focus window to decide who hears what.
 */
#include "platform/PopupActivation.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

constexpr const char *PropPopupActivates = "zpPopupActivates";

// A window that is no top-level widget's, or whose widget is no TWinControl, gives nullptr.
TWinControl *ControlOfWindow(QWindow *W)
{
    if (!W)
        return nullptr;
    for (QWidget *T : QApplication::topLevelWidgets())
        if (T->windowHandle() == W)
            return dynamic_cast<TWinControl *>(T);
    return nullptr;
}

// Follows the active window and tells the opted-in pop-ups; activates them when they show.
class TActivationTracker : public QObject
{
public:
    TActivationTracker()
    {
        // The tracker may start with a window already active; without this its first loss would go
        // unreported.
        FPrev = QGuiApplication::focusWindow();
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow *Now) { Changed(Now); });
    }

    void Watch(TWinControl *C)
    {
        C->installEventFilter(this);
    }
    void Unwatch(TWinControl *C)
    {
        C->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *O, QEvent *E) override
    {
        if (E->type() == QEvent::Show) {
            auto *W = qobject_cast<QWidget *>(O);
            if (W && W->isWindow()) {
                W->activateWindow();
                if (QWindow *H = W->windowHandle())
                    H->requestActivate();
            }
        }
        return false;
    }

private:
    static HWND HandleOf(TWinControl *C) { return C ? C->Handle() : 0; }

    // The handlers of these messages may destroy either control, so both are held in QPointers and
    // read again after the first message.
    void Changed(QWindow *Now)
    {
        QPointer<QWindow> Prev = FPrev;
        // Stored before anything is sent, so that a focus change caused by a handler starts from
        // the right window.
        FPrev = Now;
        QPointer<QWidget> Lost = ControlOfWindow(Prev);
        QPointer<QWidget> Gained = ControlOfWindow(Now);
        auto *LostC = dynamic_cast<TWinControl *>(Lost.data());
        auto *GainedC = dynamic_cast<TWinControl *>(Gained.data());
        if (LostC && PopupActivates(LostC) && LostC->HandleAllocated())
            SendMessage(LostC->Handle(), WM_ACTIVATE, WA_INACTIVE, LPARAM(HandleOf(GainedC)));
        GainedC = dynamic_cast<TWinControl *>(Gained.data());
        LostC = dynamic_cast<TWinControl *>(Lost.data());
        if (GainedC && PopupActivates(GainedC))
            SendMessage(GainedC->Handle(), WM_ACTIVATE, WA_ACTIVE, LPARAM(HandleOf(LostC)));
        // True when just one of the two is null. From none to a window sends 1, from a window to
        // none sends 0, and from one window to another sends nothing.
        if (!Prev != !Now) {
            // The application as a whole gained or lost the activation.
            for (QWidget *T : QApplication::topLevelWidgets()) {
                auto *C = dynamic_cast<TWinControl *>(T);
                if (C && PopupActivates(C) && C->HandleAllocated())
                    SendMessage(C->Handle(), WM_ACTIVATEAPP, Now ? 1 : 0, 0);
            }
        }
    }

    QPointer<QWindow> FPrev;
};

TActivationTracker &Tracker()
{
    static auto *T = new TActivationTracker; // lives with the application
    return *T;
}

} // namespace

void SetPopupActivates(TWinControl *Control, bool Value)
{
    // Stopping here when nothing changes avoids a needless new window.
    if (!Control || PopupActivates(Control) == Value)
        return;
    Control->setProperty(PropPopupActivates, Value);
    if (Value)
        Tracker().Watch(Control);
    else
        Tracker().Unwatch(Control);
    if (Control->HandleAllocated())
        Control->RecreateWnd();
}

bool PopupActivates(const TWinControl *Control)
{
    return Control && Control->property(PropPopupActivates).toBool();
}

TWinControl *ActiveTopLevelControl()
{
    return ControlOfWindow(QGuiApplication::focusWindow());
}
