#pragma once
// The filter of date, time and date-time data: comparisons with a typed date, time or both
// (day.month.year, hour:minute[:second]); a date means its whole day, a time its minute (or its
// second when seconds are given).
#include "package/grid/GridFilterBase.h"

class TColumnFilterDateTime : public TColumnFilter
{
    ZP_CLASSNAME(TColumnFilterDateTime)
public:
    using TColumnFilter::TColumnFilter;

    TColumnFilterClass FilterClass() const override { return cfcDateTime; }
    TSetOfFilterType iGetPossibleFilterTypesFor() const override;
    TColumnFilterConditionOptions GetPossibleFilterOptions() const override;
    // The date and time template.
    void iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const override;
    // A date or time the column's kind reads, or an empty text for "off", "is empty", "is not empty".
    bool GetIsConditionTextValid(int ConditionIndex) const override;
    void SetFilterByField() override;
};
