#pragma once
// The exceptions of the grid family: internal-consistency failures ("Internal error" and a
// twelve-digit stamp), and a filter cell whose stored condition cannot be drawn (the filter-line
// painter absorbs it for that cell).
#include "platform/Exceptions.h"

ZP_DECLARE_EXCEPTION(EGridException, Exception);
ZP_DECLARE_EXCEPTION(EGridInvalidFilterException, EGridException);
