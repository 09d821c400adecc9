#pragma once
// Interleaved 2 of 5 (ISO/IEC 16390): digits only, no check digit, one matrix row with both
// quiet zones.
#include "package/foundation/ZpBarCode.h"

#include <QString>

// Raises EInvalidData for a character other than 0-9. A text of odd length gets a leading 0.
// The matrices are emptied first.
void CreateBarCode2of5Interleaved(const QString &Value, int &LineMul, TArrOfArrOfBoolean &BitFree,
                                  TArrOfArrOfBoolean &BitData);
