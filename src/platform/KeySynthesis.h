#pragma once
// Key synthesis (keybd_event): a key press (or, with KEYEVENTF_KEYUP, a release) of a virtual key
// queued for the control that has the keyboard focus, as if typed; the modifier keys held at the
// moment (and those pressed through this routine and not yet released) go with it. Like typed
// input it arrives when the queue is processed. Scan code and extra information are kept for the
// callers and ignored. Kept beside VirtualKeys.h, whose codes it takes.
#include "platform/VirtualKeys.h"

#include <cstdint>

using BYTE = std::uint8_t;
using DWORD = std::uint32_t;
constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
void keybd_event(BYTE Vk, BYTE Scan, DWORD Flags, std::uintptr_t ExtraInfo);
