#pragma once
// The filter of text data: equality, prefix, substring and suffix tests and their negations,
// optionally case-sensitive and with or without diacritics.
#include "package/grid/GridFilterBase.h"

class TColumnFilterString : public TColumnFilter
{
    ZP_CLASSNAME(TColumnFilterString)
public:
    using TColumnFilter::TColumnFilter;

    TColumnFilterClass FilterClass() const override { return cfcString; }
    TSetOfFilterType iGetPossibleFilterTypesFor() const override;
    TColumnFilterConditionOptions GetPossibleFilterOptions() const override;
    // A typed text looks for a part of the value.
    TFilterType GetDefaultFilterType() const override { return cft_contain; }
    // The string template.
    void iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const override;
    // A text, or an empty one for "off", "is empty" and "is not empty".
    bool GetIsConditionTextValid(int ConditionIndex) const override;
    void SetFilterByField() override;
};
