#include "package/grid/GridFilterBase.h"

#include "package/grid/GridTypes.h"

TColumnFilter::TColumnFilter(TCoolColumnBase *ParentColumn, TEventFilterChanged OnChanged)
    : FParentColumn(ParentColumn), FOnChanged(std::move(OnChanged))
{
}

TColumnFilter::~TColumnFilter()
{
    // Nobody hears of a filter that is going.
    FOnChanged = nullptr;
}

void TColumnFilter::DoChanged()
{
    if (FOnChanged)
        FOnChanged(this, false);
}

void TColumnFilter::SetFilterType(TFilterType Value)
{
    if (Value == FType)
        return;
    FType = Value;
    if (Value == cft_none)
        FText.clear();
    DoChanged();
}

void TColumnFilter::SetFilterText(const QString &Value)
{
    const bool Off = FType == cft_none || FType == cft_custom;
    if (Value == FText && !(Off && !Value.isEmpty()))
        return;
    if (Off && !Value.isEmpty())
        FType = Options().Contains(cfo_ReadOnly) ? cft_equal : GetDefaultFilterType();
    FText = Value;
    DoChanged();
}

void TColumnFilter::SetOptions(TFilterOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    DoChanged();
}

bool TColumnFilter::GetChanged() const
{
    if (!FApplied)
        return FType != cft_none;
    if (FType != FAppliedType)
        return true;
    return FType != cft_none && FText != FAppliedText;
}

void TColumnFilter::SetChanged(bool Value)
{
    if (Value)
        throw EGridException(QStringLiteral("Internal error 201109261200 !"));
    FApplied = true;
    FAppliedType = FType;
    FAppliedText = FText;
}

void TColumnFilter::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TColumnFilter *>(Dest);
    if (!D) {
        TPersistent::AssignTo(Dest);
        return;
    }
    D->FType = FType;
    D->FText = FText;
    D->FApplied = FApplied;
    D->FAppliedType = FAppliedType;
    D->FAppliedText = FAppliedText;
}
