#pragma once
// The filter of catalog columns, whose stored values the column's catalog translates into texts
// and pictures. A condition holds a catalog item (by index) or a typed text; either stands for
// the list of stored values it matches (a text by the display texts), and the outputs ask for
// the column to equal any of them. The kinds below say how one stored value is compared.
#include "package/grid/GridFilterBase.h"

#include <QStringList>

class TColumnFilterCatalog : public TColumnFilter
{
    ZP_CLASSNAME(TColumnFilterCatalog)
public:
    using TColumnFilter::TColumnFilter;

    // Text comparisons unless the catalog shows pictures only.
    TSetOfFilterType iGetPossibleFilterTypesFor() const override;
    TColumnFilterConditionOptions GetPossibleFilterOptions() const override;
    bool iGetDirectTextEditationPossible(int ConditionIndex) const override;
    // The picture column's width when the catalog has pictures.
    int iGetConditionEditMarginLeft(int ConditionIndex, int MaxMargin) const override;
    // The OR of the column equal to each value of the list ("(0 = 1)" for none).
    QString iGetSQLWhereString(int ConditionIndex) const override;
    QByteArray iGetSQLWhereFilter(int ConditionIndex) const override;
    // -1 none of the catalog's values, -2 any of them, -(i + 20) catalog item i, -7 empty.
    int GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const override;
    bool GetIsConditionTextValid(int ConditionIndex) const override;
    TCatalogItem *GetHistoricalConditionsCatalogItemExtra(TFilterType FilterType, int ConditionIndex, int ComboItemID,
        TConditionTextType FilterTextType) const override;
    // The item's picture and display text.
    void iDrawCondition(TCanvas *Canvas, TFilterType FilterType, int ConditionIndex, int ComboItemID, TRect &Rect,
        QString &Text) const override;
    bool iCanDropDown(int ConditionIndex) const override;
    // The catalog's items, the empty value, and "(neznámá hodnota)" as none or any of them.
    void UpdateComboItemsFor(TStrings *Items, int ConditionIndex) const override;
    // The item of the current row's value, or none of the catalog's values.
    void SetFilterByField() override;

    // The SQL text and encoded record of the column equal to one stored value.
    virtual void GetSQLxxx(const QString &Value, QString &SQLString, QByteArray &SQLFilter) const = 0;
    // The stored values the value at ConditionIndex stands for ("" for the empty value); with
    // RevertUnequal an unequal condition counts as equal.
    QStringList iGetValueList(int ConditionIndex, bool RevertUnequal) const;
};
