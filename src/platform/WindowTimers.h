#pragma once
// Window timers: SetTimer makes the window (a handle-only window of AllocateHWnd or a windowed
// control) receive WM_TIMER with the timer's id in WParam every Elapse milliseconds, until
// KillTimer or the window's end. The ticks come from a plain timer (TTimer) of the user-interface
// thread, so a test's TManualClock drives them: Advance delivers each WM_TIMER that falls due.
// Setting a timer again with the same window and id restarts it with the new elapse; a window
// that sets it again inside its WM_TIMER counts from that tick. As on the system it stands in
// for, an elapse below USER_TIMER_MINIMUM (10 ms) is raised to it.
#include "platform/Messages.h"

#include <cstdint>

using UINT_PTR = std::uintptr_t;

constexpr UINT USER_TIMER_MINIMUM = 10;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Starts or restarts the timer and answers its id (1 for id 0). A timer the system cannot give
// (an unknown window, or a call from another thread than the user-interface thread) raises
// EOutOfResources "ERROR: no timers".
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse);
// Stops the timer; false when the window has no timer of that id.
bool KillTimer(HWND Wnd, UINT_PTR IDEvent);
// The number of timers of the window that run now.
int WindowTimerCount(HWND Wnd);
