/*
 * Gives the encoders one shared way to refuse unusable text.
 */
#include "package/foundation/ZpBarCode.h"

void RaiseInvalidBarCodeData()
{
    throw EInvalidData(QStringLiteral("Invalid data!"));
}
