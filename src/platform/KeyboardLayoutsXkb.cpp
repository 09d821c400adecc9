#include "platform/KeyboardLayoutsXkb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <cstdint>

// Xlib last: its macros (None, Bool, Status) clash with names above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The groups of the core keyboard: the rules' layout list names them, the keyboard state gives
// the active one and a lock switches it. Group changes arrive as XKB state notices among the
// events of Qt's connection.
class TXkbBackend : public TKeyboardLayoutBackend, public QAbstractNativeEventFilter
{
public:
    TXkbBackend(Display *ADisplay, int AEventBase) : FDisplay(ADisplay), FEventBase(AEventBase)
    {
        XkbSelectEventDetails(FDisplay, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
        XFlush(FDisplay);
        FLastGroup = ActiveGroup();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TXkbBackend() override
    {
        if (QCoreApplication *App = QCoreApplication::instance())
            App->removeNativeEventFilter(this);
    }

    QStringList Layouts() override
    {
        const Atom Names = XInternAtom(FDisplay, "_XKB_RULES_NAMES", True);
        if (Names == 0)
            return {};
        Atom Type = 0;
        int Format = 0;
        unsigned long Count = 0, After = 0;
        unsigned char *Data = nullptr;
        const int Got = XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay), Names, 0, 1024, False,
            XA_STRING, &Type, &Format, &Count, &After, &Data);
        QByteArray Value;
        if (Got == Success && Data && Format == 8)
            Value = QByteArray(reinterpret_cast<const char *>(Data), int(Count));
        if (Data)
            XFree(Data);
        return XkbRulesLayouts(Value);
    }

    int ActiveGroup() override
    {
        XkbStateRec State{};
        if (XkbGetState(FDisplay, XkbUseCoreKbd, &State) != Success)
            return 0;
        return State.group;
    }

    bool ActivateGroup(int Group) override
    {
        if (Group < 0 || Group >= XkbNumKbdGroups)
            return false;
        const bool Done = XkbLockGroup(FDisplay, XkbUseCoreKbd, unsigned(Group));
        XFlush(FDisplay);
        return Done;
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
        if (EventType != "xcb_generic_event_t" || !Message)
            return false;
        // An XKB event: the extension's event number, its kind in the second byte; a state
        // notice carries the effective group in byte 13.
        const auto *Bytes = static_cast<const std::uint8_t *>(Message);
        if ((Bytes[0] & 0x7F) != FEventBase || Bytes[1] != XkbStateNotify)
            return false;
        const int Group = Bytes[13];
        if (Group != FLastGroup) {
            FLastGroup = Group;
            Changed();
        }
        return false;
    }

private:
    Display *FDisplay;
    int FEventBase;
    int FLastGroup = 0;
};

} // namespace

std::shared_ptr<TKeyboardLayoutBackend> CreateXkbKeyboardLayoutBackend()
{
    auto *App = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!App || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *X11 = App->nativeInterface<QNativeInterface::QX11Application>();
    Display *Dpy = X11 ? X11->display() : nullptr;
    if (!Dpy)
        return nullptr;
    int Opcode = 0, EventBase = 0, ErrorBase = 0, Major = XkbMajorVersion, Minor = XkbMinorVersion;
    if (!XkbQueryExtension(Dpy, &Opcode, &EventBase, &ErrorBase, &Major, &Minor))
        return nullptr;
    return std::make_shared<TXkbBackend>(Dpy, EventBase);
}
