#include "package/grid/GridFilters_DateTime.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolColumn.h"

TSetOfFilterType TColumnFilterDateTime::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal, cft_greater, cft_greaterEqual, cft_less, cft_lessEqual, cft_custom};
}

TColumnFilterConditionOptions TColumnFilterDateTime::GetPossibleFilterOptions() const
{
    return {};
}

QString TColumnFilterDateTime::iGetSQLWhereString(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    GetSQLDtm(GetConditionType(ConditionIndex), GetConditionText(ConditionIndex), S, F);
    return S;
}

QByteArray TColumnFilterDateTime::iGetSQLWhereFilter(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    GetSQLDtm(GetConditionType(ConditionIndex), GetConditionText(ConditionIndex), S, F);
    return F;
}

bool TColumnFilterDateTime::GetIsConditionTextValid(int ConditionIndex) const
{
    if (GetConditionTextType(ConditionIndex) != cttText)
        return false;
    const TFilterType t = GetConditionType(ConditionIndex);
    const QString Text = GetConditionText(ConditionIndex);
    if (Text.isEmpty())
        return t == cft_none || t == cft_equal || t == cft_unequal;
    if (!(iGetPossibleFilterTypesFor() - cft_custom).Contains(t))
        return false;
    QString Y, M, D, HH, MM, SS;
    bool DateOk = false, TimeOk = false, Conversion = false;
    return GetDtmValues(Text, Y, M, D, HH, MM, SS, DateOk, TimeOk, Conversion);
}

void TColumnFilterDateTime::SetFilterByField()
{
    TCoolColumn *C = Column();
    TZpField *Field = C ? C->Field() : nullptr;
    if (!Field)
        return;
    SetFilterType(cft_equal);
    SetFilterText(Field->AsString());
}
