#include "package/grid/GridFilters_String.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolColumn.h"

TSetOfFilterType TColumnFilterString::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal, cft_starting, cft_contain, cft_ending, cft_notstarting, cft_notcontain,
        cft_notending, cft_custom};
}

TColumnFilterConditionOptions TColumnFilterString::GetPossibleFilterOptions() const
{
    return {coIgnoreCZChars, coCaseSensitive};
}

void TColumnFilterString::Outputs(int c, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLStr(OptionAt(c, coIgnoreCZChars), OptionAt(c, coCaseSensitive), GetConditionType(c), GetConditionText(c),
        SQLString, SQLFilter);
}

QString TColumnFilterString::iGetSQLWhereString(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    Outputs(ConditionIndex, S, F);
    return S;
}

QByteArray TColumnFilterString::iGetSQLWhereFilter(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    Outputs(ConditionIndex, S, F);
    return F;
}

bool TColumnFilterString::GetIsConditionTextValid(int ConditionIndex) const
{
    const TFilterType t = GetConditionType(ConditionIndex);
    return !GetConditionText(ConditionIndex).isEmpty() || t == cft_none || t == cft_equal || t == cft_unequal;
}

void TColumnFilterString::SetFilterByField()
{
    TCoolColumn *C = Column();
    TZpField *Field = C ? C->Field() : nullptr;
    if (!Field)
        return;
    SetFilterType(cft_equal);
    SetFilterText(Field->AsString());
}
