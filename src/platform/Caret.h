#pragma once
// The system caret: one per user-interface thread, owned by one windowed control. CreateCaret
// gives it to a window (hidden, as a fresh caret is), ShowCaret and HideCaret nest as hide
// levels, SetCaretPos moves it in the owner's client coordinates, DestroyCaret ends it. The
// owner draws it over its client area after every paint, inverting the pixels, and it blinks at
// the desktop's cursor flash time (a flash time of 0 keeps it steady). A control that has the
// caret takes input-method text: committed text arrives as WM_CHAR, one UTF-16 unit each.
#include "platform/Messages.h"
#include "platform/Types.h"

class QPainter;

// A new caret of Width × Height pixels (Width 0: one pixel) for Wnd, replacing any caret of any
// window; false for an unknown window or a non-positive height.
bool CreateCaret(HWND Wnd, int Width, int Height);
// Ends the caret; false when there is none.
bool DestroyCaret();
// False without a caret.
bool SetCaretPos(int X, int Y);
bool GetCaretPos(TPoint &P);
// One hide level less (shown at level 0) / one more; false when Wnd does not own the caret
// (Wnd 0 means the owner).
bool ShowCaret(HWND Wnd);
bool HideCaret(HWND Wnd);
// Half the cursor flash time: the time the caret stays in one phase (0: it does not blink).
unsigned GetCaretBlinkTime();

namespace ZpCaret {

// The owner (0 without a caret), whether it is shown and in its visible phase, and its rectangle
// in the owner's client coordinates.
HWND Owner();
bool Shown();
bool PhaseOn();
TRect CaretRect();
// The next blink phase (the blink timer's tick; tests call it to step the phase).
void Blink();
// Draws the caret onto the owner's client area (P in client coordinates) when Wnd owns it and it
// is visible now.
void Paint(HWND Wnd, QPainter &P);

} // namespace ZpCaret
