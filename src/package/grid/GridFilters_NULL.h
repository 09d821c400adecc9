#pragma once
// The filter of picture data, which can only be asked whether the value is empty: the user picks
// "empty" or "not empty" from the drop-down and cannot type.
#include "package/grid/GridFilterBase.h"

class TColumnFilterNULL : public TColumnFilter
{
    ZP_CLASSNAME(TColumnFilterNULL)
public:
    using TColumnFilter::TColumnFilter;

    TColumnFilterClass FilterClass() const override { return cfcNULL; }
    TSetOfFilterType iGetPossibleFilterTypesFor() const override;
    TColumnFilterConditionOptions GetPossibleFilterOptions() const override;
    bool iGetDirectTextEditationPossible(int ConditionIndex) const override;
    // The string template (valid filters hold only empty texts, which never reach it).
    void iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const override;
    // 0 off, -7 empty, -8 not empty, -9 anything else.
    int GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const override;
    // Only an empty text.
    bool GetIsConditionTextValid(int ConditionIndex) const override;
    bool iCanDropDown(int ConditionIndex) const override;
    // Off, empty, not empty.
    void UpdateComboItemsFor(TStrings *Items, int ConditionIndex) const override;
    // Backspace only.
    bool IsPressedKeyValid(const QString &Text, int SelStart, QChar Key) const override;
    // Empty or not empty as the current row's value is.
    void SetFilterByField() override;
};
