#pragma once
// Summary kinds of grid columns and group footers.
#include <cstdint>

enum TSummaryType : uint8_t { cstNone = 0, cstSum = 1, cstMin = 2, cstMax = 3, cstAvg = 4, cstCount = 5 };
