#pragma once
// Helpers for the column filter tests: a column of given kinds, and a filter set to conditions
// directly (without the setters' own rules).
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterData.h"

#include <QString>

#include <utility>
#include <vector>

// A new column of the collection with its field name, cell kind and data kind (so its filter kind).
inline TCoolColumn *AddFilterColumn(TCoolColumns *Cols, TFieldDataKind Kind, TColumnDataType Type, const char *Field)
{
    TCoolColumn *C = Cols->Add();
    C->SetFieldName(QString::fromLatin1(Field));
    C->SetDataType(Type);
    C->SetFieldDataKind(0, Kind);
    return C;
}

// The filter's conditions of these types and texts, joined by Conj, each with Options.
inline void SetFilterConditions(TColumnFilter *F, TFilterConditionConjuction Conj,
    const std::vector<std::pair<TFilterType, QString>> &Conds, TColumnFilterConditionOptions Options)
{
    TColumnFilterData *D = F->DataActual();
    D->SetConditionsCount(0);
    D->SetConjuction(Conj);
    for (const auto &[t, Text] : Conds) {
        TColumnFilterCondition *C = D->AddCondition();
        C->SetType(t);
        C->SetText(Text);
        C->SetOptions(Options);
    }
}

// The filter as one condition of type t and Text.
inline void SetFilterCondition(TColumnFilter *F, TFilterType t, const QString &Text,
    TColumnFilterConditionOptions Options = {coIgnoreCZChars})
{
    SetFilterConditions(F, ccOr, {{t, Text}}, Options);
}
