#include "package/grid/GridFilters_NULL.h"

#include "package/controls/ZpComboStrings.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterConsts.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "platform/StringList.h"

TSetOfFilterType TColumnFilterNULL::iGetPossibleFilterTypesFor() const
{
    return {cft_none, cft_equal, cft_unequal};
}

TColumnFilterConditionOptions TColumnFilterNULL::GetPossibleFilterOptions() const
{
    return {};
}

bool TColumnFilterNULL::iGetDirectTextEditationPossible(int) const
{
    return false;
}

void TColumnFilterNULL::Outputs(int c, QString &SQLString, QByteArray &SQLFilter) const
{
    GetSQLStr(OptionAt(c, coIgnoreCZChars), OptionAt(c, coCaseSensitive), GetConditionType(c), GetConditionText(c),
        SQLString, SQLFilter);
}

QString TColumnFilterNULL::iGetSQLWhereString(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    Outputs(ConditionIndex, S, F);
    return S;
}

QByteArray TColumnFilterNULL::iGetSQLWhereFilter(int ConditionIndex) const
{
    QString S;
    QByteArray F;
    Outputs(ConditionIndex, S, F);
    return F;
}

int TColumnFilterNULL::GetHistoricalComboItemIDFor(int Index, int ConditionIndex) const
{
    const TFilterType t = GetHistoricalConditionType(Index, ConditionIndex);
    const bool Empty = GetHistoricalConditionText(Index, ConditionIndex).isEmpty();
    switch (t) {
    case cft_none: return Empty ? cFilterIndexNoneFilter : cFilterIndexTextFilter;
    case cft_equal: return Empty ? cFilterIndexCheckBoxEQNULL : cFilterIndexTextFilter;
    case cft_unequal: return Empty ? cFilterIndexCheckBoxUQNULL : cFilterIndexTextFilter;
    default: return cFilterIndexTextFilter;
    }
}

bool TColumnFilterNULL::GetIsConditionTextValid(int ConditionIndex) const
{
    return GetConditionTextType(ConditionIndex) == cttText && GetConditionText(ConditionIndex).isEmpty();
}

bool TColumnFilterNULL::iCanDropDown(int) const
{
    return true;
}

void TColumnFilterNULL::UpdateComboItemsFor(TStrings *Items, int) const
{
    Items->BeginUpdate();
    Items->Clear();
    const struct
    {
        int ID;
        TFilterType Icon;
    } List[] = {{cFilterIndexNoneFilter, cft_none}, {cFilterIndexCheckBoxEQNULL, cft_equal},
        {cFilterIndexCheckBoxUQNULL, cft_unequal}};
    auto *Combo = dynamic_cast<TZpComboStringsBase *>(Items);
    for (const auto &I : List) {
        const int Index = Items->AddObject(QString(), ComboItemObject(I.ID));
        if (Combo)
            Combo->SetIcon1Index(Index, FilterType2ImageIndex(I.Icon));
    }
    Items->EndUpdate();
}

bool TColumnFilterNULL::IsPressedKeyValid(const QString &, int, QChar Key) const
{
    return Key == QChar(8);
}

void TColumnFilterNULL::SetFilterByField()
{
    TCoolColumn *C = Column();
    TZpField *Field = C ? C->Field() : nullptr;
    if (!Field)
        return;
    SetFilterType(Field->IsNull() ? cft_equal : cft_unequal);
    SetFilterText(QString());
}
