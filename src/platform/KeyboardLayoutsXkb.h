#pragma once
// The XKB source of the keyboard layouts (inside the platform layer only).
#include "platform/KeyboardLayouts.h"

#include <memory>

// The backend over the X keyboard of the display that the program runs on; nullptr when the
// program does not run on an X display or the display has no XKB.
std::shared_ptr<TKeyboardLayoutBackend> CreateXkbKeyboardLayoutBackend();
