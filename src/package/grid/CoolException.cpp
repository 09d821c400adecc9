/*
 * The throw is unconditional, which the noreturn promise depends on.
 */
#include "package/grid/CoolException.h"

void RaiseError(const QString &S)
{
    throw EInvalidGridOperation(S);
}
