#pragma once
// Pop-up windows that take the activation. A WS_POPUP control normally never becomes the active
// window (the focus stays where it is); one that opts in is activated when shown, so a child
// editor in it gets the keyboard, and it hears the window system's activation as messages:
// WM_ACTIVATE (WParam WA_ACTIVE or WA_INACTIVE, LParam the handle of the window that lost or
// gains the activation, 0 when none or not one of ours) and WM_ACTIVATEAPP (WParam 1 when the
// application becomes active, 0 when it loses the activation).
#include "platform/Controls.h"

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// Set before the control's window is made (in its constructor); later the window is made anew.
void SetPopupActivates(TWinControl *Control, bool Value);
bool PopupActivates(const TWinControl *Control);
// The windowed control of the active window (nullptr when none or not one of ours).
TWinControl *ActiveTopLevelControl();
