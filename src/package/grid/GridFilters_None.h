#pragma once
// The placeholder filter of a column whose data kind is not known yet: it can only be cleared and
// gives no output, so a filter restored before the column's field is known has no effect until
// the column replaces it by the right kind.
#include "package/grid/GridFilterBase.h"

class TColumnFilterNone : public TColumnFilter
{
    ZP_CLASSNAME(TColumnFilterNone)
public:
    using TColumnFilter::TColumnFilter;

    TColumnFilterClass FilterClass() const override { return cfcNone; }
    TSetOfFilterType iGetPossibleFilterTypesFor() const override;
    TColumnFilterConditionOptions GetPossibleFilterOptions() const override;
    bool iGetDirectTextEditationPossible(int ConditionIndex) const override;
    // Only an empty text.
    bool GetIsConditionTextValid(int ConditionIndex) const override;
    // Backspace only.
    bool IsPressedKeyValid(const QString &Text, int SelStart, QChar Key) const override;
    void SetFilterByField() override;
};
