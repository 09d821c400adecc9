#pragma once
// The application's message hook (Application->OnMessage) sees the user's input too, as the
// program's message loop retrieves it: key presses and releases and mouse-button presses,
// releases and double clicks arrive there as WM_KEYDOWN/WM_KEYUP and WM_xBUTTONxxx before the
// control gets them; a hook that answers Handled keeps the input from the control.

// Installs the input filter on the Qt application once (SetApplicationOnMessage calls it).
void InstallInputMessageFilter();
