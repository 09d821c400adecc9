/*
 * Offers no comparison at all, so the filter can only be off with an empty text.
 */
#include "package/grid/GridFilters_None.h"

TSetOfFilterType TColumnFilterNone::iGetPossibleFilterTypesFor() const
{
    return {cft_none};
}

TColumnFilterConditionOptions TColumnFilterNone::GetPossibleFilterOptions() const
{
    return {};
}

bool TColumnFilterNone::iGetDirectTextEditationPossible(int) const
{
    return false;
}

bool TColumnFilterNone::GetIsConditionTextValid(int ConditionIndex) const
{
    return GetConditionTextType(ConditionIndex) == cttText && GetConditionText(ConditionIndex).isEmpty();
}

bool TColumnFilterNone::IsPressedKeyValid(const QString &, int, QChar Key) const
{
    return Key == QChar(8);
}

// Does nothing, since off is the only filter type offered and the row's value could not be used.
void TColumnFilterNone::SetFilterByField()
{
}
