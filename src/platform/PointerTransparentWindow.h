#pragma once
// The window flags of a window that floats over the program and lets the pointer through (a hint,
// a drag image): the control under it gets the clicks and the moves.
#include <Qt>

// Qt's X11 plug-in gives a tool-tip window the stays-on-top hint itself and then makes its X
// window again before showing it; the window made again never gets the empty input shape of
// Qt::WindowTransparentForInput, so the hint would take the click it covers. Asked for from the
// start, the hint changes nothing and the window is made once, input shape included.
inline constexpr Qt::WindowFlags cPointerTransparentWindowFlags =
    Qt::ToolTip | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
    Qt::WindowDoesNotAcceptFocus;
