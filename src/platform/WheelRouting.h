#pragma once
// Where a wheel turn goes. The form hands it, as CM_MOUSEWHEEL, to the control under the pointer
// (the one the window system gave the wheel to), whether it has the focus or not; a wheel message
// that no pointer brought goes to the form's focused control. From there it climbs through the
// parents until one takes it.
class TControl;

// The control the window system is giving a wheel turn to, while it does (else nullptr).
TControl *WheelUnderPointer();
