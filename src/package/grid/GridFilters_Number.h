#pragma once
// The filter of integer, positive-integer, float and currency data: comparisons with a typed
// number; keys and pasted text are kept to what a number of the column's kind can hold.
#include "package/grid/GridFilterBase.h"

class TColumnFilterNumber : public TColumnFilter
{
    ZP_CLASSNAME(TColumnFilterNumber)
public:
    using TColumnFilter::TColumnFilter;

    TColumnFilterClass FilterClass() const override { return cfcNumber; }
    TSetOfFilterType iGetPossibleFilterTypesFor() const override;
    TColumnFilterConditionOptions GetPossibleFilterOptions() const override;
    // The number template.
    void iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const override;
    // A number the column's kind holds, or an empty text for "off", "is empty", "is not empty".
    bool GetIsConditionTextValid(int ConditionIndex) const override;
    // Digits and Backspace; "-" at the start but not for positive integers; the decimal
    // separator for floats and currency.
    bool IsPressedKeyValid(const QString &Text, int SelStart, QChar Key) const override;
    // Keeps a sign at the start, the digits and (for floats and currency) the first separator.
    void ModifyPastedText(const QString &PastedText, QString &NewText) const override;
    void SetFilterByField() override;
};
