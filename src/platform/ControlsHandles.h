#pragma once
// Internal to the control files: the windowed control of each window handle.
#include "platform/Controls.h"

#include <unordered_map>

std::unordered_map<HWND, TWinControl *> &ZpControlsHandleTable();
