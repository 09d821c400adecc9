#pragma once
// The class library's error for a window that could not take a row or an item.
#include "platform/Exceptions.h"

ZP_DECLARE_EXCEPTION(EOutOfResources, Exception);
