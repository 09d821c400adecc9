/*
 * Holds the items with their ids in a vector and shows the selected one's text. A selection made
 * by the program and one made by the user share SetItemIndexPrg; only the user's then runs the
 * change handler.
 */
#include "program/startup/LoginDatabaseCombo.h"

#include <utility>

TLoginDatabaseCombo::TLoginDatabaseCombo(TComponent *AOwner) : TZpEdit(AOwner)
{
    SetEditReadOnly(true);
}

void TLoginDatabaseCombo::Clear()
{
    FItems.clear();
    SetItemIndexPrg(-1);
}

QString TLoginDatabaseCombo::ItemText(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[std::size_t(Index)].Text : QString();
}

void TLoginDatabaseCombo::AddID(const QString &Text, const Variant &ID)
{
    FItems.push_back({Text, ID});
}

Variant TLoginDatabaseCombo::ItemID(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[std::size_t(Index)].ID : Variant();
}

void TLoginDatabaseCombo::SetItemIndexPrg(int Index)
{
    // An index outside the list becomes -1, whose ItemText is empty, so the box goes blank.
    FItemIndex = Index >= 0 && Index < Count() ? Index : -1;
    // The text shown is no change of the user's.
    const TNotifyEvent Change = std::exchange(OnChange, nullptr);
    SetText(ItemText(FItemIndex));
    OnChange = Change;
}

void TLoginDatabaseCombo::SelectItem(int Index)
{
    SetItemIndexPrg(Index);
    if (OnChange)
        OnChange(this);
}
