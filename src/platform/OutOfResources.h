#pragma once
// The class library's error for a window that could not take a row or an item.
#include "platform/Exceptions.h"

ZP_DECLARE_EXCEPTION(EOutOfResources, Exception);

// The text of a timer the system refused.
inline constexpr const char *SNoTimers = "ERROR: no timers";
