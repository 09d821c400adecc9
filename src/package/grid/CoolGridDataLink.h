#pragma once
// The grid's link to its data source: the dataset's notices reach the grid's abstract
// operations (while the link is enabled), and an optional map gives each grid field position
// the index of its field in the dataset's field list.
#include "package/dataset/ZpDataset.h"

#include <QString>

#include <vector>

class TCustomCoolDBGrid;

class TZpGridDataLink : public TZpDataLink
{
    ZP_CLASSNAME(TZpGridDataLink)
public:
    // The most positions the map holds.
    static constexpr int MaxMapSize = 0x0FFFFFFF;

    // Enabled, and notified after the data source's non-visual links.
    explicit TZpGridDataLink(TCustomCoolDBGrid *aGrid);
    ~TZpGridDataLink() override;

    TCustomCoolDBGrid *Grid() const { return FGrid; }

    // Maps the next position to FieldName's index in the dataset's field list. A missing field
    // maps to -1 with SparseMap, else raises the dataset's "Field 'X' not found"; the map grows
    // to 8, then doubles. Past MaxMapSize: EInvalidGridOperation with STooManyColumns.
    bool AddMapping(const QString &FieldName);
    void ClearMapping();
    // The stored index, -1 outside the map.
    int GetMappedIndex(int ColIndex) const;
    int FieldCount() const { return FFieldCount; }
    // The capacity of the map (at least FieldCount).
    int MapCapacity() const { return int(FFieldMap.size()); }
    // The dataset field of position I; nullptr out of range or when the position maps to -1.
    TZpField *Fields(int I) const;
    // Without SparseMap always; with it when every position found its field.
    bool DefaultFields() const;

    bool SparseMap() const { return FSparseMap; }
    void SetSparseMap(bool Value) { FSparseMap = Value; }
    // While False the grid hears no notices (focus requests still select).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }

    // The grid changed data of the current record.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    // Pending grid changes are dropped: modified, the record is redrawn from the fields;
    // otherwise the dataset's edit is cancelled.
    void Reset();
    // Whether the row at Value is an aggregate row; no plain link has such rows.
    virtual bool IsAggRow(int Value);

    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void EditingChanged() override;
    void FocusControl(TZpFieldRef Field) override;
    void LayoutChanged() override;
    void RecordChanged(TZpField *Field) override;
    // Has the grid write its pending edits; re-entry from that write does nothing.
    void UpdateData() override;

private:
    TCustomCoolDBGrid *FGrid;
    int FFieldCount = 0;
    std::vector<int> FFieldMap;
    bool FModified = false;
    bool FInUpdateData = false;
    bool FSparseMap = false;
    bool FEnabled = true;
};
