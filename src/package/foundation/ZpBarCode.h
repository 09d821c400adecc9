#pragma once
// Types and exceptions shared by the bar-code encoders: a symbol is a pair of module matrices
// indexed [row][column].
#include "platform/Exceptions.h"

#include <vector>

using TArrOfBoolean = std::vector<bool>;
using TArrOfArrOfBoolean = std::vector<TArrOfBoolean>;

// The text does not fit the symbol.
ZP_DECLARE_EXCEPTION(ETooBigData, Exception);
// The text holds characters that the symbology cannot take.
ZP_DECLARE_EXCEPTION(EInvalidData, Exception);
// A symbology that is not implemented.
ZP_DECLARE_EXCEPTION(EInternalError, Exception);

// Raises EInvalidData with the common text.
[[noreturn]] void RaiseInvalidBarCodeData();
