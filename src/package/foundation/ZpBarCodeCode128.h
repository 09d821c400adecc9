#pragma once
// Code 128 (ISO/IEC 15417): starts in code set B and switches to code set C for each run of
// digit pairs. One matrix row with both quiet zones.
#include "package/foundation/ZpBarCode.h"

#include <QString>

// Module patterns of the symbol values 0..106 (the stop pattern, 106, has 13 modules).
extern const char *const cCode128Patterns[107];

// Raises EInvalidData for a character that does not survive the ANSI code page or lies outside
// 32..126. The matrices are emptied first.
void CreateBarCodeCode128(const QString &Value, int &LineMul, TArrOfArrOfBoolean &BitFree,
                          TArrOfArrOfBoolean &BitData);
