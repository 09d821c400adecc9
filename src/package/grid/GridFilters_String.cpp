/*
 * Compares text columns with a typed text through the string template, and offers the case and
 * diacritics options to the user.
 */
#include "package/grid/GridFilters_String.h"


TSetOfFilterType TColumnFilterString::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal, cft_starting, cft_contain, cft_ending, cft_notstarting, cft_notcontain,
        cft_notending, cft_custom};
}

TColumnFilterConditionOptions TColumnFilterString::GetPossibleFilterOptions() const
{
    return {coIgnoreCZChars, coCaseSensitive};
}

void TColumnFilterString::iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLStrAt(ConditionIndex, GetConditionText(ConditionIndex), SQLString, SQLFilter);
}

bool TColumnFilterString::GetIsConditionTextValid(int ConditionIndex) const
{
    const TFilterType t = GetConditionType(ConditionIndex);
    // An empty text has a meaning only when the filter is off or asks for empty or not empty; a
    // prefix, substring or suffix test needs something to look for.
    return !GetConditionText(ConditionIndex).isEmpty() || t == cft_none || t == cft_equal || t == cft_unequal;
}

void TColumnFilterString::SetFilterByField()
{
    SetFilterEqualToFieldText();
}
