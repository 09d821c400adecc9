#pragma once
// A snapshot of a dataset: all rows read once into a table of variants, then walked and
// searched without the dataset. Every column has an index ordered by the text form of its
// values, so that a search by value is a binary search.
#include "package/dataset/ZpDataset.h"
#include "platform/Component.h"
#include "platform/Variants.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

using TRow = std::vector<Variant>;
using TRowIndex = std::vector<int32_t>;

class TMemoryDataset : public TComponent
{
    ZP_CLASSNAME(TMemoryDataset)
public:
    explicit TMemoryDataset(TComponent *AOwner = nullptr);
    ~TMemoryDataset() override;

    TZpDataSet *DataSet() const { return FDataSource->DataSet(); }
    void SetDataSet(TZpDataSet *Value) { FDataSource->SetDataSet(Value); }

    void LoadDataFromDataSet();
    void FreeData();

    void First() { FActiveRow = 0; }
    void Next();
    void Previous();
    void Last() { FActiveRow = FRowCount ? FRowCount - 1 : 0; }
    // True on the last row, and on an empty snapshot so that a walk until Eof ends.
    bool Eof() const { return FRowCount == 0 || FActiveRow + 1 >= FRowCount; }
    bool Bof() const { return FActiveRow == 0; }
    int FieldCount() const { return int(FColNames.size()); }
    int RecordCount() const { return int(FRowCount); }
    uint32_t RecNo() const { return FActiveRow; }
    void SetRow(uint32_t NewValue); // "Out of range" for a row that does not exist
    void SetRecNo(uint32_t NewValue) { SetRow(NewValue); }

    Variant FieldByName(const QString &field_name) const;
    Variant FieldByName(int field_index) const;
    int32_t SearchRowByValue(const QString &search_field_name, const Variant &search_value) const;
    int32_t SearchRowByValue(int search_field_index, const Variant &search_value) const;
    Variant GetData(const QString &search_field, const Variant &search_value, const QString &result_field) const;
    Variant GetData(const QString &search_field, const Variant &search_value, int result_field) const;
    Variant GetData(int search_field, const Variant &search_value, const QString &result_field) const;
    Variant GetData(int search_field, const Variant &search_value, int result_field) const;

private:
    int ColumnOf(const QString &Name) const;

    TZpDataSource *FDataSource;
    uint32_t FRowCount = 0;
    QStringList FColNames;
    std::vector<TRow> FRows;
    std::vector<TRowIndex> FCols;
    uint32_t FActiveRow = 0;
    QHash<QString, int> FColByName;
    std::vector<std::vector<QString>> FTexts; // text form of every value, per column
};
