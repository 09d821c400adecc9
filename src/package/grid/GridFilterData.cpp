/*
 * Holds filter conditions as plain data and keeps each condition's value kind and its three value
 * fields in step: the value setters reset the two fields that do not count, and the getters throw
 * when asked for another kind. A filter owns its conditions and hands out raw pointers, which stay
 * usable only until that condition is deleted or replaced. Copies run from the source side: Assign
 * ends in AssignTo, which fills the destination.
 */
#include "package/grid/GridFilterData.h"

#include "package/grid/GridTypes.h"
#include "platform/Exceptions.h"

// =============================================================================================
// TColumnFilterCondition

TColumnFilterCondition::~TColumnFilterCondition()
{
    FType = cft_none;
    FConditionTextType = cttText;
    FText.clear();
    FIndex = -1;
    FCheckBoxState = false;
}

void TColumnFilterCondition::SetType(TFilterType Value)
{
    FType = Value;
    if (Value == cft_none) {
        FConditionTextType = cttText;
        FText.clear();
        FIndex = -1;
        FCheckBoxState = false;
    }
}

const QString &TColumnFilterCondition::GetText() const
{
    if (FConditionTextType != cttText)
        throw EGridException(QStringLiteral("Internal error 201110190902 !"));
    return FText;
}

int32_t TColumnFilterCondition::GetIndex() const
{
    if (FConditionTextType != cttCatalog)
        throw EGridException(QStringLiteral("Internal error 201110190917 !"));
    return FIndex;
}

bool TColumnFilterCondition::GetCheckBoxState() const
{
    if (FConditionTextType != cttCheckBox)
        throw EGridException(QStringLiteral("Internal error 201110190918 !"));
    return FCheckBoxState;
}

void TColumnFilterCondition::SetText(const QString &Value)
{
    FConditionTextType = cttText;
    FText = Value;
    FIndex = -1;
    FCheckBoxState = false;
}

void TColumnFilterCondition::SetIndex(int32_t Value)
{
    FConditionTextType = cttCatalog;
    FText.clear();
    FIndex = Value;
    FCheckBoxState = false;
}

void TColumnFilterCondition::SetCheckBoxState(bool Value)
{
    FConditionTextType = cttCheckBox;
    FText.clear();
    FIndex = -1;
    FCheckBoxState = Value;
}

// The kind and all three values travel together, so the copy obeys the same rule as the source. A
// null or foreign Dest fails the cast and is left to the base class.
void TColumnFilterCondition::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TColumnFilterCondition *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    D->FType = FType;
    D->FConditionTextType = FConditionTextType;
    D->FText = FText;
    D->FIndex = FIndex;
    D->FCheckBoxState = FCheckBoxState;
    D->FOptions = FOptions;
}

// =============================================================================================
// TColumnFilterData

TColumnFilterData::~TColumnFilterData() = default;

void TColumnFilterData::SetConditionsCount(int N)
{
    while (int(FConditions.size()) > N)
        FConditions.pop_back();
    while (int(FConditions.size()) < N)
        AddCondition();
}

TColumnFilterCondition *TColumnFilterData::GetCondition(int i) const
{
    if (i < 0 || i >= int(FConditions.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    return FConditions[size_t(i)].get();
}

TColumnFilterCondition *TColumnFilterData::AddCondition()
{
    FConditions.push_back(std::make_unique<TColumnFilterCondition>());
    return FConditions.back().get();
}

void TColumnFilterData::DeleteAllConditions()
{
    FConditions.clear();
}

void TColumnFilterData::ClearCondition(int i)
{
    if (i < 0 || i >= int(FConditions.size()))
        throw EGridException(QStringLiteral("Internal error 201110071513 !"));
    // A new object, not a reset one: pointers fetched earlier for i dangle, and the options return
    // to their default, which SetType(cft_none) would not do.
    FConditions[size_t(i)] = std::make_unique<TColumnFilterCondition>();
}

void TColumnFilterData::DeleteCondition(int i)
{
    if (i < 0 || i >= int(FConditions.size()))
        throw EGridException(QStringLiteral("Internal error 201110120850 !"));
    FConditions.erase(FConditions.begin() + i);
}

void TColumnFilterData::SetSimpleCondition(TFilterType Type)
{
    if (FConditions.empty())
        AddCondition();
    FConditions.front()->SetType(Type);
    // The list has at least one entry by now, so this only cuts; growing here would add null
    // pointers.
    FConditions.resize(1);
}

void TColumnFilterData::ReduceConditions()
{
    // Backwards, so an erase does not shift entries still to be visited. Types none, A, none
    // shrink to A, and the loop below then adds one new condition.
    for (int i = int(FConditions.size()) - 1; i >= 0; --i)
        if (FConditions[size_t(i)]->ConditionType() == cft_none)
            FConditions.erase(FConditions.begin() + i);
    while (FConditions.size() < 2)
        AddCondition();
}

void TColumnFilterData::PrepareCustomFilter()
{
    if (FConditions.size() >= 2)
        return;
    SetConditionsCount(2);
    // A former simple condition is switched off too and loses its value, but keeps its options.
    for (auto &C : FConditions)
        C->SetType(cft_none);
}

void TColumnFilterData::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TColumnFilterData *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Without this check the clear below would destroy the very conditions about to be copied.
    if (D == this)
        return;
    D->FName = FName;
    D->FConjuction = FConjuction;
    D->FConditions.clear();
    for (const auto &C : FConditions)
        D->AddCondition()->Assign(C.get());
}
