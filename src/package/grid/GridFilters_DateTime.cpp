/*
 * Compares date and time columns with a typed text, which GetSQLDtm turns into the output and
 * GetDtmValues checks beforehand.
 */
#include "package/grid/GridFilters_DateTime.h"


TSetOfFilterType TColumnFilterDateTime::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal, cft_greater, cft_greaterEqual, cft_less, cft_lessEqual, cft_custom};
}

TColumnFilterConditionOptions TColumnFilterDateTime::GetPossibleFilterOptions() const
{
    return {};
}

void TColumnFilterDateTime::iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLDtm(GetConditionType(ConditionIndex), GetConditionText(ConditionIndex), SQLString, SQLFilter);
}

bool TColumnFilterDateTime::GetIsConditionTextValid(int ConditionIndex) const
{
    // The shared check goes first and its answer is final; the text is parsed only when it leaves
    // the matter open.
    if (const std::optional<bool> Decided = TypedTextValidity(ConditionIndex))
        return *Decided;
    // GetDtmValues needs somewhere to put the parts and flags, but only its result is used here.
    QString Y, M, D, HH, MM, SS;
    bool DateOk = false, TimeOk = false, Conversion = false;
    return GetDtmValues(GetConditionText(ConditionIndex), Y, M, D, HH, MM, SS, DateOk, TimeOk, Conversion);
}

void TColumnFilterDateTime::SetFilterByField()
{
    SetFilterEqualToFieldText();
}
