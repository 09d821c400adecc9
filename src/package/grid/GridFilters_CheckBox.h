#pragma once
// The filter of check-box columns: equal or unequal to the value stored for a ticked or an
// unticked box (the column's Check_ValueChecked and Check_ValueUnChecked), chosen from the
// drop-down or typed as "0" or "1"; the cell shows the box.
#include "package/grid/GridFilterBase.h"

class TColumnFilterCheckBox : public TColumnFilter
{
    ZP_CLASSNAME(TColumnFilterCheckBox)
public:
    using TColumnFilter::TColumnFilter;

    TColumnFilterClass FilterClass() const override { return cfcCheckBox; }
    TSetOfFilterType iGetPossibleFilterTypesFor() const override;
    TColumnFilterConditionOptions GetPossibleFilterOptions() const override;
    // 20 when the box is shown, else 0.
    int iGetConditionEditMarginLeft(int ConditionIndex, int MaxMargin) const override;
    // The number template on numeric data, else the string template, on the stored value.
    void iGetSQLWhere(int ConditionIndex, QString &SQLString, QByteArray &SQLFilter) const override;
    // -6 / -5 equal to ticked / unticked, -3 / -4 unequal to ticked / unticked, 0 off, -9 else.
    int GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const override;
    bool GetIsConditionTextValid(int ConditionIndex) const override;
    // The box (469 grey, 466 ticked, 465 unticked) at the cell's left; the text moves 20 pixels.
    // Identifiers and values it cannot show raise EGridInvalidFilterException.
    void iDrawCondition(TCanvas *Canvas, TFilterType FilterType, int ConditionIndex, int ComboItemID, TRect &Rect,
        QString &Text) const override;
    bool iCanDropDown(int ConditionIndex) const override;
    // Off, equal to ticked, equal to unticked, unequal to ticked, unequal to unticked.
    void UpdateComboItemsFor(TStrings *Items, int ConditionIndex) const override;
    // Backspace, and "0" or "1" into an empty text.
    bool IsPressedKeyValid(const QString &Text, int SelStart, QChar Key) const override;
    void SetFilterByField() override;

    // The stored value the value at c stands for.
    QString CheckValueAt(int c) const;

private:
    QString ValueChecked() const;
    QString ValueUnChecked() const;
};
