/*
 * Stores the setting before notifying, so the handler reads the new value.
 */
#include "package/editors/Cool_EditorLinkTypes.h"

void TCEL_IE_Btn::SetEditable(bool Value)
{
    FEditable = Value;
    if (OnUpdateState)
        OnUpdateState(this);
}
