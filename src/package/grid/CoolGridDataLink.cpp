/*
 * Forwards dataset notices to the grid and translates grid field positions into dataset field
 * indexes. A disabled link, or one without a grid, swallows the notices, yet the modified flag is
 * still cleared where a notice ends the pending edit. That flag, set by the grid, decides whether
 * UpdateData has anything to write and what Reset does.
 */
#include "package/grid/CoolGridDataLink.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/grid/CoolException.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "platform/Exceptions.h"

#include <algorithm>

TZpGridDataLink::TZpGridDataLink(TCustomCoolDBGrid *aGrid) : FGrid(aGrid)
{
    SetVisualControl(true);
}

TZpGridDataLink::~TZpGridDataLink()
{
    ClearMapping();
}

bool TZpGridDataLink::AddMapping(const QString &FieldName)
{
    if (FFieldCount >= MaxMapSize)
        RaiseError(QString::fromLatin1(STooManyColumns));
    TZpDataSet *DS = DataSet();
    TZpField *Field = nullptr;
    // The lookup comes before the map is touched, so a missing field that raises leaves the map as
    // it was.
    if (FSparseMap)
        Field = DS ? DS->FindField(FieldName) : nullptr;
    else if (DS)
        Field = DS->FieldByName(FieldName);
    else
        DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FieldName});
    if (FFieldCount == int(FFieldMap.size())) {
        // A full map grows 0 to 8, 8 to 16 and so on; the clamp stops the doubling at MaxMapSize
        // while leaving room for this entry.
        int64_t NewSize = FFieldMap.empty() ? 8 : int64_t(FFieldMap.size()) * 2;
        NewSize = std::clamp<int64_t>(NewSize, FFieldCount + 1, MaxMapSize);
        FFieldMap.resize(size_t(NewSize));
    }
    FFieldMap[size_t(FFieldCount)] = Field ? DS->Fields()->IndexOf(Field) : -1;
    ++FFieldCount;
    return true;
}

void TZpGridDataLink::ClearMapping()
{
    FFieldMap.clear();
    FFieldMap.shrink_to_fit();
    FFieldCount = 0;
}

int TZpGridDataLink::GetMappedIndex(int ColIndex) const
{
    if (ColIndex >= 0 && ColIndex < FFieldCount)
        return FFieldMap[size_t(ColIndex)];
    return -1;
}

TZpField *TZpGridDataLink::Fields(int I) const
{
    const int Index = GetMappedIndex(I);
    TZpDataSet *DS = DataSet();
    // The map keeps indexes, not pointers, so one past the end of a field list that has since
    // shrunk gives nullptr.
    if (Index < 0 || !DS || Index >= DS->Fields()->Count())
        return nullptr;
    return DS->Fields()->Fields(Index);
}

bool TZpGridDataLink::DefaultFields() const
{
    if (!FSparseMap)
        return true;
    return std::none_of(FFieldMap.begin(), FFieldMap.begin() + FFieldCount, [](int I) { return I < 0; });
}

void TZpGridDataLink::Reset()
{
    // RecordChanged also clears FModified, so a second Reset in a row reaches the dataset's
    // Cancel.
    if (FModified)
        RecordChanged(nullptr);
    else if (TZpDataSet *DS = DataSet())
        DS->Cancel();
}

bool TZpGridDataLink::IsAggRow(int)
{
    return false;
}

void TZpGridDataLink::ActiveChanged()
{
    if (FEnabled && FGrid)
        FGrid->LinkActive(Active());
    FModified = false;
}

void TZpGridDataLink::DataSetChanged()
{
    if (FEnabled && FGrid)
        FGrid->DataSetChanged();
    FModified = false;
}

void TZpGridDataLink::DataSetScrolled(int Distance)
{
    if (FEnabled && FGrid)
        FGrid->Scroll(Distance);
}

void TZpGridDataLink::EditingChanged()
{
    if (FEnabled && FGrid)
        FGrid->EditingChanged();
}

void TZpGridDataLink::FocusControl(TZpFieldRef Field)
{
    // A focus request is served even while notices are off.
    if (!Field || !*Field || !FGrid)
        return;
    FGrid->SetSelectedField(*Field);
    // The caller's reference is cleared only if the grid really landed on the field.
    if (FGrid->GetSelectedField() == *Field)
        *Field = nullptr;
}

void TZpGridDataLink::LayoutChanged()
{
    if (FEnabled && FGrid)
        FGrid->LayoutChanged();
    TZpDataLink::LayoutChanged();
}

void TZpGridDataLink::RecordChanged(TZpField *Field)
{
    if (FEnabled && FGrid)
        FGrid->RecordChanged(Field);
    FModified = false;
}

void TZpGridDataLink::UpdateData()
{
    if (FInUpdateData)
        return;
    FInUpdateData = true;
    // If the grid's write throws, FModified stays set, but the guard is lifted so a later call can
    // try again.
    TryFinally(
        [&] {
            if (FModified && FGrid && FEnabled)
                FGrid->UpdateData();
            FModified = false;
        },
        [&] { FInUpdateData = false; });
}
