/*
 * Filters a column only by whether its value is empty. The whole condition lies in the filter
 * type, with an empty text beside it: equal means empty and unequal means not empty. The drop-down
 * identifiers, the validity check and SetFilterByField all rely on that pairing, so a change to
 * one must be carried into the others.
 */
#include "package/grid/GridFilters_NULL.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/GridFilterConsts.h"

TSetOfFilterType TColumnFilterNULL::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal};
}

TColumnFilterConditionOptions TColumnFilterNULL::GetPossibleFilterOptions() const
{
    return {};
}

bool TColumnFilterNULL::iGetDirectTextEditationPossible(int) const
{
    return false;
}

void TColumnFilterNULL::iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLStrAt(ConditionIndex, GetConditionText(ConditionIndex), SQLString, SQLFilter);
}

int TColumnFilterNULL::GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const
{
    const TFilterType t = GetHistoricalConditionType(Index, ConditionIndex);
    // Only an empty text gives a type its own drop-down item; unequal with the text "abc", for
    // example, is reported as cFilterIndexTextFilter.
    const bool Empty = GetHistoricalConditionText(Index, ConditionIndex).isEmpty();
    switch (t) {
    case cft_none: return Empty ? cFilterIndexNoneFilter : cFilterIndexTextFilter;
    case cft_equal: return Empty ? cFilterIndexCheckBoxEQNULL : cFilterIndexTextFilter;
    case cft_unequal: return Empty ? cFilterIndexCheckBoxUQNULL : cFilterIndexTextFilter;
    default: return cFilterIndexTextFilter;
    }
}

bool TColumnFilterNULL::GetIsConditionTextValid(int ConditionIndex) const
{
    // The text type is checked as well, so a condition holding a box state is invalid whatever its
    // text is.
    return GetConditionTextType(ConditionIndex) == cttText && GetConditionText(ConditionIndex).isEmpty();
}

bool TColumnFilterNULL::iCanDropDown(int) const
{
    return true;
}

void TColumnFilterNULL::UpdateComboItemsFor(TStrings *Items, int) const
{
    SetComboItems(Items, {{cFilterIndexNoneFilter, cft_none}, {cFilterIndexCheckBoxEQNULL, cft_equal},
                             {cFilterIndexCheckBoxUQNULL, cft_unequal}});
}

bool TColumnFilterNULL::IsPressedKeyValid(const QString &, int, QChar Key) const
{
    return Key == QChar(8);
}

void TColumnFilterNULL::SetFilterByField()
{
    if (TZpField *Field = ColumnField()) {
        // Clearing the text is part of the choice: with an old text left in place the condition
        // would be invalid and would not show as empty or not empty. Without a field the filter
        // stays as it was.
        SetFilterType(Field->IsNull() ? cft_equal : cft_unequal);
        SetFilterText(QString());
    }
}
