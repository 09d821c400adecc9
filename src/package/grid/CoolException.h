#pragma once
// The grid family's operation error and the one way it is raised.
#include "platform/Exceptions.h"

#include <QString>

ZP_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

// Raises EInvalidGridOperation with the message S.
[[noreturn]] void RaiseError(const QString &S);
