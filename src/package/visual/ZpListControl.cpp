// What the list-control bases implement of their contract: moves and emptiness.
#include "package/visual/ZpListControl.h"

void TCustomZpListControl::MoveSelection(TCustomZpListControl *Destination)
{
    CopySelection(Destination);
    DeleteSelected();
}

void TCustomZpListControl::MoveSelection(TCustomZpComboListControl *Destination)
{
    CopySelection(Destination);
    DeleteSelected();
}

bool TCustomZpListControl::IsEmpty()
{
    return GetTextValue().isEmpty() && GetItemIndex() == -1;
}

void TCustomZpListControl::SetEmpty(bool Value)
{
    if (!Value)
        return;
    SetItemIndex(-1);
    SetTextValue(QString());
}

void TCustomZpComboListControl::MoveSelection(TCustomZpListControl *Destination)
{
    CopySelection(Destination);
    DeleteSelected();
}

void TCustomZpComboListControl::MoveSelection(TCustomZpComboListControl *Destination)
{
    CopySelection(Destination);
    DeleteSelected();
}

bool TCustomZpComboListControl::IsEmpty()
{
    return GetTextValue().isEmpty() && GetItemIndex() == -1;
}

void TCustomZpComboListControl::SetEmpty(bool Value)
{
    if (!Value)
        return;
    SetItemIndexPrg(-1);
    SetTextValue(QString());
}
