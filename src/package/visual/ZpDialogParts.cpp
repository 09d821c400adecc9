/*
 * Holds one factory pointer for the whole program; registering overwrites the previous one without
 * deleting it, and fetching throws while it is null.
 */
#include "package/visual/ZpDialogParts.h"

namespace {
IZpDialogParts *GDialogParts = nullptr;
}

void ZpRegisterDialogParts(IZpDialogParts *Parts)
{
    GDialogParts = Parts;
}

IZpDialogParts *ZpDialogParts()
{
    if (!GDialogParts)
        throw EZpDialogParts(QStringLiteral("The parts of the package's dialogs are not registered"));
    return GDialogParts;
}

bool ZpDialogPartsRegistered()
{
    return GDialogParts != nullptr;
}
