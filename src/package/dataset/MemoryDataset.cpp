/*
 * Copies an attached dataset, first record to last, into rows of variants, closes it, and answers
 * later reads from the copy. Loading also keeps, for each column, the texts of its values and a
 * list of row numbers sorted by those texts. Searches turn a column name into an index and bisect
 * that list, leaving the active row where it is. Next, Previous and SetRow move the active row,
 * and FieldByName reads from it.
 */
#include "package/dataset/MemoryDataset.h"

#include <algorithm>

namespace {

// Letters outside a-z stay unchanged, so names that differ only in the case of an accented letter
// count as different columns.
QString AsciiUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

} // namespace

TMemoryDataset::TMemoryDataset(TComponent *AOwner) : TComponent(AOwner), FDataSource(new TZpDataSource(nullptr)) {}

TMemoryDataset::~TMemoryDataset()
{
    FreeData();
    delete FDataSource;
}

void TMemoryDataset::FreeData()
{
    FActiveRow = 0;
    FColNames.clear();
    FColByName.clear();
    FRows.clear();
    FCols.clear();
    FTexts.clear();
    FRowCount = 0;
}

void TMemoryDataset::LoadDataFromDataSet()
{
    TZpDataSet *ds = DataSet();
    if (!ds)
        return;
    FreeData();
    ds->Open();
    std::vector<TZpField *> fields;
    for (TZpField *f : *ds->Fields()) {
        const QString name = AsciiUpper(f->FieldName());
        // With duplicate names the first column keeps the lookup entry; the later one still takes
        // its place in FColNames, so that column numbers match the positions in each row.
        if (!FColByName.contains(name))
            FColByName.insert(name, int(FColNames.size()));
        FColNames << name;
        fields.push_back(f);
    }
    const size_t nc = fields.size();
    FCols.assign(nc, TRowIndex());
    FTexts.assign(nc, std::vector<QString>());
    ds->First();
    while (!ds->Eof()) {
        TRow row(nc);
        for (size_t c = 0; c < nc; ++c) {
            TZpField *f = fields[c];
            if ((f->DataType() == ftString || f->DataType() == ftWideString) && f->IsNull())
                row[c] = Variant(QString());
            else
                row[c] = f->Value();
            // The row is appended after this loop, so FRows.size() is still its own number: 0 for
            // the first record.
            FCols[c].push_back(int32_t(FRows.size()));
            FTexts[c].push_back(VarToStr(row[c]));
        }
        FRows.push_back(std::move(row));
        FRowCount = uint32_t(FRows.size());
        ds->Next();
    }
    for (size_t c = 0; c < nc; ++c) {
        const std::vector<QString> &t = FTexts[c];
        // Order is by text, not by number: "10" comes before "9". SearchRowByValue must compare
        // the same way or its bisection misses rows. Rows with equal text have no guaranteed order
        // among themselves.
        std::sort(FCols[c].begin(), FCols[c].end(), [&t](int32_t a, int32_t b) {
            return QStringView(t[size_t(a)]).compare(QStringView(t[size_t(b)])) < 0;
        });
    }
    ds->Close();
}

void TMemoryDataset::Next()
{
    if (FActiveRow + 1 < FRowCount)
        ++FActiveRow;
}

void TMemoryDataset::Previous()
{
    if (FActiveRow > 0)
        --FActiveRow;
}

void TMemoryDataset::SetRow(uint32_t NewValue)
{
    if (NewValue >= FRowCount)
        throw Exception(QStringLiteral("Out of range"));
    FActiveRow = NewValue;
}

int TMemoryDataset::ColumnOf(const QString &Name) const
{
    return FColByName.value(AsciiUpper(Name), -1);
}

Variant TMemoryDataset::FieldByName(const QString &field_name) const
{
    return FieldByName(ColumnOf(field_name));
}

Variant TMemoryDataset::FieldByName(int field_index) const
{
    // An unknown name arrives as -1 and yields 0, as does an empty snapshot, where FActiveRow is 0
    // but no row exists.
    if (field_index < 0 || field_index >= FieldCount() || FRowCount == 0)
        return Variant(0);
    return FRows[FActiveRow][size_t(field_index)];
}

int32_t TMemoryDataset::SearchRowByValue(const QString &search_field_name, const Variant &search_value) const
{
    return SearchRowByValue(ColumnOf(search_field_name), search_value);
}

int32_t TMemoryDataset::SearchRowByValue(int search_field_index, const Variant &search_value) const
{
    if (search_field_index < 0 || search_field_index >= FieldCount() || FRowCount == 0)
        return -1;
    const TRowIndex &idx = FCols[size_t(search_field_index)];
    const std::vector<QString> &t = FTexts[size_t(search_field_index)];
    const QString wanted = VarToStr(search_value);
    auto it = std::lower_bound(idx.begin(), idx.end(), wanted, [&t](int32_t row, const QString &w) {
        return QStringView(t[size_t(row)]).compare(QStringView(w)) < 0;
    });
    // lower_bound stops at the first text not less than the wanted one: searching "5" among "3"
    // and "7" stops at "7", so equality must decide.
    if (it != idx.end() && t[size_t(*it)] == wanted)
        return *it;
    return -1;
}

Variant TMemoryDataset::GetData(const QString &search_field, const Variant &search_value,
                                const QString &result_field) const
{
    return GetData(ColumnOf(search_field), search_value, ColumnOf(result_field));
}

Variant TMemoryDataset::GetData(const QString &search_field, const Variant &search_value, int result_field) const
{
    return GetData(ColumnOf(search_field), search_value, result_field);
}

Variant TMemoryDataset::GetData(int search_field, const Variant &search_value, const QString &result_field) const
{
    return GetData(search_field, search_value, ColumnOf(result_field));
}

Variant TMemoryDataset::GetData(int search_field, const Variant &search_value, int result_field) const
{
    if (result_field < 0 || result_field >= FieldCount())
        return Variant(QString());
    const int32_t row = SearchRowByValue(search_field, search_value);
    if (row < 0)
        return Variant(QString());
    return FRows[size_t(row)][size_t(result_field)];
}
