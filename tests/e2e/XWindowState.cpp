/*
 * Answers questions about windows by reading X properties over a connection opened for each call
 * and closed on return. The window query combines the geometry from the server with the hints the
 * manager has set; the manager query needs only a property of the root window.
 */
#include "XWindowState.h"

// Xlib last: its macros (None, Bool, Status) clash with names of other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace {

using TDisplay = std::unique_ptr<::Display, int (*)(::Display *)>;

TDisplay Open(const QString &Display)
{
    const QByteArray Name = Display.toLocal8Bit();
    return TDisplay(XOpenDisplay(Name.constData()), XCloseDisplay);
}

// The 32-bit items of a property (Atoms, Cardinals and Windows come as longs).
std::vector<unsigned long> Property(::Display *D, ::Window W, const char *Name, Atom Type)
{
    std::vector<unsigned long> Out;
    Atom Actual = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char *Data = nullptr;
    // Reads at most 64 items; a missing property or one of another type gives an empty list.
    if (XGetWindowProperty(D, W, XInternAtom(D, Name, False), 0, 64, False, Type, &Actual, &Format, &Count, &After,
                           &Data) == Success &&
        Data && Format == 32)
        Out.assign(reinterpret_cast<unsigned long *>(Data), reinterpret_cast<unsigned long *>(Data) + Count);
    if (Data)
        XFree(Data);
    return Out;
}

} // namespace

zptest::TXWindowState zptest::XWindowState(const QString &Display, const QString &Window)
{
    TXWindowState S;
    TDisplay D = Open(Display);
    bool Ok = false;
    const ::Window W = Window.toULong(&Ok);
    if (!D || !Ok)
        return S;
    XWindowAttributes A{};
    if (!XGetWindowAttributes(D.get(), W, &A))
        return S;
    int X = 0, Y = 0;
    ::Window Child = 0;
    // The attributes give a position relative to the parent, which may be the manager's frame, so
    // the window's origin is translated to the root.
    XTranslateCoordinates(D.get(), W, DefaultRootWindow(D.get()), 0, 0, &X, &Y, &Child);
    S.Read = true;
    S.Client = QRect(X, Y, A.width, A.height);
    S.Frame = S.Client;
    const std::vector<unsigned long> Edges = Property(D.get(), W, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (Edges.size() == 4) {
        S.Framed = true;
        // The extents come as left, right, top, bottom, while adjusted() takes left, top, right,
        // bottom. A 400x300 client at 100,100 with extents 4, 4, 24, 4 gets a 408x328 frame at
        // 96,76.
        S.Frame = S.Client.adjusted(-int(Edges[0]), -int(Edges[2]), int(Edges[1]), int(Edges[3]));
    }
    const Atom Full = XInternAtom(D.get(), "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long A2 : Property(D.get(), W, "_NET_WM_STATE", XA_ATOM))
        S.FullScreen = S.FullScreen || A2 == Full;
    return S;
}

bool zptest::XWindowManagerRuns(const QString &Display)
{
    TDisplay D = Open(Display);
    if (!D)
        return false;
    const std::vector<unsigned long> Check = Property(D.get(), DefaultRootWindow(D.get()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !Check.empty() && Check[0] != 0;
}
