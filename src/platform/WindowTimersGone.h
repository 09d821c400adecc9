#pragma once
// Internal to the platform: DeallocateHWnd ends the window's timers.
#include "platform/Messages.h"

void ZpWindowTimersGone(HWND Wnd);
