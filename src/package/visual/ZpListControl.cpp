// What the list-control bases implement of their contract: moves and emptiness, the same for
// the list boxes and for the combos.
#include "package/visual/ZpListControl.h"

namespace {

template <class TList, class TDestination>
void MoveSelectionOf(TList *List, TDestination *Destination)
{
    // Copies first: a copy that fails leaves the source whole.
    List->CopySelection(Destination);
    List->DeleteSelected();
}

template <class TList>
bool IsEmptyList(TList *List)
{
    return List->GetTextValue().isEmpty() && List->GetItemIndex() == -1;
}

} // namespace

void TCustomZpListControl::MoveSelection(TCustomZpListControl *Destination)
{
    MoveSelectionOf(this, Destination);
}

void TCustomZpListControl::MoveSelection(TCustomZpComboListControl *Destination)
{
    MoveSelectionOf(this, Destination);
}

bool TCustomZpListControl::IsEmpty()
{
    return IsEmptyList(this);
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
    MoveSelectionOf(this, Destination);
}

void TCustomZpComboListControl::MoveSelection(TCustomZpComboListControl *Destination)
{
    MoveSelectionOf(this, Destination);
}

bool TCustomZpComboListControl::IsEmpty()
{
    return IsEmptyList(this);
}

void TCustomZpComboListControl::SetEmpty(bool Value)
{
    if (!Value)
        return;
    SetItemIndexPrg(-1);
    SetTextValue(QString());
}
