#pragma once
// What a window manager says about a client window of an X server: its frame on the screen (the
// client's place and size with the edges of _NET_FRAME_EXTENTS around it), whether it is in the
// full-screen state (_NET_WM_STATE), and whether a manager runs at all.
#include <QRect>
#include <QString>

namespace zptest {

struct TXWindowState
{
    bool Read = false;       // the window could be read
    QRect Client;            // on the screen
    QRect Frame;             // the client with the manager's edges around it
    bool Framed = false;     // the manager has told its edges (_NET_FRAME_EXTENTS)
    bool FullScreen = false; // _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN
};

// Window is the decimal id that xdotool prints.
TXWindowState XWindowState(const QString &Display, const QString &Window);
// Whether a window manager that follows the freedesktop hints runs on the display.
bool XWindowManagerRuns(const QString &Display);

} // namespace zptest
