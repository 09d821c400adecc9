/*
 * Checks the tables and helpers that describe field types. A table of expected rows is compared
 * with parallel arrays that are all indexed by the TZpFieldType value: display name, default size,
 * variant type and field class. The other tests walk a semicolon-separated field list through a
 * position that the callee advances, and turn variant type codes back into field types and data
 * sizes. No changeable state is shared, so the tests can run in any order.
 */
#include "package/dataset/ZpDataset.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One expected row per field type. The row repeats the ordinal as a plain number beside the
// enumerator, so moving an enumerator shows up as a mismatch instead of shifting both sides
// together.
struct TypeRow
{
    int Ordinal;
    TZpFieldType Type;
    const char *FieldClass; // nullptr: no field class
    const char *TypeName;
    // Expected entry of TypeSizes: 20 for ftString, for example, and 0 for ftInteger.
    int Size;
    // Expected entry of FieldTypeVarMap. Several types may share one code: ftDate, ftTime and
    // ftDateTime all have 7, so the map cannot be reversed without loss.
    int VarType;
};

// Ordinals travel on the wire, so every row is pinned, deprecated ones included.
const TypeRow TypeTable[] = {
    {0, ftUnknown, nullptr, "Unknown", 0, 0},
    {1, ftString, "TZpStringField", "String", 20, 256},
    {2, ftSmallint, "TZpSmallintField", "SmallInt", 0, 2},
    {3, ftInteger, "TZpIntegerField", "Integer", 0, 3},
    {4, ftWord, "TZpWordField", "Word", 0, 18},
    {5, ftBoolean, "TZpBooleanField", "Boolean", 0, 11},
    {6, ftFloat, "TZpFloatField", "Float", 0, 5},
    {7, ftCurrency, "TZpCurrencyField", "Currency", 0, 6},
    {8, ftBCD_deprecated, nullptr, "BCD", 4, 6},
    {9, ftDate, "TZpDateField", "Date", 0, 7},
    {10, ftTime, "TZpTimeField", "Time", 0, 7},
    {11, ftDateTime, "TZpDateTimeField", "DateTime", 0, 7},
    {12, ftBytes, "TZpBytesField", "Bytes", 16, 0},
    {13, ftVarBytes, "TZpVarBytesField", "VarBytes", 16, 0},
    {14, ftAutoInc, nullptr, "AutoInc", 0, 3},
    {15, ftBlob, "TZpBlobField", "Blob", 0, 0},
    {16, ftMemo, "TZpMemoField", "Memo", 0, 256},
    {17, ftGraphic_deprecated, nullptr, "Graphic", 0, 0},
    {18, ftFmtMemo, "TZpBlobField", "FmtMemo", 0, 0},
    {19, ftParadoxOle_deprecated, "TZpBlobField", "ParadoxOle", 0, 0},
    {20, ftDBaseOle_deprecated, "TZpBlobField", "dBaseOle", 0, 0},
    {21, ftTypedBinary, "TZpBlobField", "TypedBinary", 0, 0},
    {22, ftCursor, nullptr, "Cursor", 0, 0},
    {23, ftFixedChar, "TZpStringField", "FixedChar", 20, 256},
    {24, ftWideString, "TZpWideStringField", "WideString", 20, 258},
    {25, ftLargeint, "TZpLargeintField", "LargeInt", 0, 20},
    {26, ftADT_deprecated, nullptr, "ADT", 0, 0},
    {27, ftArray_deprecated, nullptr, "Array", 10, 0},
    {28, ftReference_deprecated, nullptr, "Reference", 0, 0},
    {29, ftDataSet_deprecated, nullptr, "DataSet", 0, 0},
    {30, ftOraBlob, "TZpBlobField", "HugeBlob", 0, 0},
    {31, ftOraClob, "TZpMemoField", "HugeClob", 0, 0},
    {32, ftVariant, "TZpVariantField", "Variant", 0, 12},
    {33, ftInterface_deprecated, nullptr, "Interface", 0, 13},
    {34, ftIDispatch_deprecated, nullptr, "Dispatch", 0, 9},
    {35, ftGuid_deprecated, nullptr, "Guid", 0, 256},
    {36, ftTimeStamp, "TZpSQLTimeStampField", "SQLTimeStamp", 0, 0},
    {37, ftFMTBcd_deprecated, nullptr, "FMTBcdField", 4, 0},
    {38, ftFixedWideChar, "TZpWideStringField", "FixedWideChar", 40, 258},
    {39, ftWideMemo, "TZpWideMemoField", "WideMemo", 0, 258},
    {40, ftOraTimeStamp, "TZpSQLTimeStampField", "SQLTimeStamp", 0, 0},
    {41, ftOraInterval, "TZpStringField", "String", 20, 256},
    {42, ftLongWord, "TZpLongWordField", "LongWord", 0, 19},
    {43, ftShortint, "TZpShortintField", "ShortInt", 0, 16},
    {44, ftByte, "TZpByteField", "Byte", 0, 17},
    {45, ftExtended_deprecated, nullptr, "Extended", 0, 5},
    {46, ftConnection_deprecated, nullptr, "Connection", 0, 0},
    {47, ftParams_deprecated, nullptr, "Params", 0, 0},
    {48, ftStream_deprecated, nullptr, "Stream", 0, 0},
    {49, ftTimeStampOffset, "TZpSQLTimeStampOffsetField", "SQLTimeStampOffset", 0, 0},
    {50, ftObject_deprecated, nullptr, "Object", 0, 0},
    {51, ftSingle, "TZpSingleField", "Single", 0, 4},
};

TEST(FieldTypes, EveryTypeMatchesItsTableRow)
{
    // The row count is compared first, and fatally: a field type added without a row here would
    // otherwise go unnoticed, since the loop visits only the rows that exist.
    ASSERT_EQ(std::size(TypeTable), size_t(ZpFieldTypeCount));
    for (const TypeRow &row : TypeTable) {
        SCOPED_TRACE(row.TypeName);
        EXPECT_EQ(int(row.Type), row.Ordinal);
        EXPECT_STREQ(FieldTypeNames[row.Type], row.TypeName);
        EXPECT_EQ(TypeSizes[row.Type], row.Size);
        EXPECT_EQ(FieldTypeVarMap[row.Type], row.VarType);
        TZpFieldClass cls = DefaultFieldClasses[row.Type];
        // Types without a field class must hold a null entry. There is nothing to create for them,
        // so the rest of the loop body is skipped.
        if (!row.FieldClass) {
            EXPECT_EQ(cls, nullptr);
            continue;
        }
        // This has to be the fatal form, because cls is dereferenced on the next lines.
        ASSERT_NE(cls, nullptr);
        EXPECT_STREQ(cls->ClassName, row.FieldClass);
        // The class really makes a field of that class, taking a type it accepts.
        std::unique_ptr<TZpField> field(cls->Create(nullptr));
        EXPECT_EQ(field->ClassName(), QString::fromLatin1(row.FieldClass));
    }
    // Checked at compile time: the enum must stay one byte wide.
    static_assert(sizeof(TZpFieldType) == 1);
}

// Positions are 1-based and passed by reference; a call returns the trimmed name and leaves the
// position just after the separator it stopped at.
TEST(FieldTypes, ExtractFieldNameWalksAList)
{
    const QString list = QStringLiteral("A; B ;;C");
    struct Step { const char *Name; int PosAfter; };
    // The list has 8 characters. "A" ends at the separator in position 2, so the next start is 3;
    // " B " is trimmed and ends at 6, giving 7; the separator at 7 yields an empty name and 8; "C"
    // runs to the end and leaves 9.
    const Step steps[] = {{"A", 3}, {"B", 7}, {"", 8}, {"C", 9}};
    int pos = 1;
    for (const Step &s : steps) {
        EXPECT_EQ(ExtractFieldName(list, pos), QString::fromLatin1(s.Name));
        EXPECT_EQ(pos, s.PosAfter);
    }
    // A position beyond the length, here 9 against 8, is how a caller's loop knows the list is
    // used up.
    EXPECT_GT(pos, list.size());

    // Zero is below the first valid position and raises, while a position past the end or an empty
    // list merely gives an empty name.
    int zero = 0;
    EXPECT_THROW(ExtractFieldName(list, zero), Exception);
    int past = 20;
    EXPECT_EQ(ExtractFieldName(list, past), QString());
    int one = 1;
    EXPECT_EQ(ExtractFieldName(QString(), one), QString());
}

// This direction is not the inverse of FieldTypeVarMap: ftCurrency maps to 6 there, but 6 gives
// ftUnknown here, and 7 gives ftDateTime and never ftDate or ftTime.
TEST(FieldTypes, VariantTypeMapping)
{
    struct Row { int VarType; TZpFieldType Type; int DataSize; };
    const Row rows[] = {
        {2, ftSmallint, 2}, {3, ftInteger, 4}, {4, ftSingle, 4}, {5, ftFloat, 8},
        {6, ftUnknown, 8}, {7, ftDateTime, 8}, {8, ftWideString, 0}, {11, ftBoolean, 2},
        {16, ftShortint, 1}, {17, ftByte, 1}, {18, ftWord, 2}, {19, ftLongWord, 4},
        {20, ftLargeint, 8}, {21, ftUnknown, 8}, {256, ftString, 0}, {258, ftWideString, 0},
        {0x2000 | 17, ftBlob, 0}, {0x2000 | 3, ftUnknown, 0}, {0, ftUnknown, 0}, {12, ftUnknown, 0},
    };
    // An unknown type may still have a size: 6 and 21 give ftUnknown with 8 bytes. With 0x2000
    // set, only the combination with 17 becomes ftBlob; the one with 3 stays unknown.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.VarType);
        EXPECT_EQ(VarTypeToDataType(r.VarType), r.Type);
        EXPECT_EQ(VarTypeDataSize(r.VarType), r.DataSize);
    }
    // These two codes are obtained by calls, so they are checked apart from the table of literal
    // codes.
    EXPECT_EQ(VarTypeToDataType(VarSQLTimeStamp()), ftTimeStamp);
    EXPECT_EQ(VarTypeToDataType(VarSQLTimeStampOffset()), ftTimeStampOffset);
}

} // namespace
