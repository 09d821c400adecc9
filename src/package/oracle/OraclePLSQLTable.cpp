// PL/SQL tables: a variant array whose count and table size move together, and its text form;
// PL/SQL records: the empty base of record types.
#include "package/oracle/OraclePLSQLTable.h"

#include "package/oracle/OracleSQLText.h"
#include "platform/Exceptions.h"

#include <QRegularExpression>
#include <QStringList>

// Holds a PL/SQL table's values in one variant array that starts at 0, or in an empty variant when
// there are no elements. Both writers, by index and as text, size the array through SetCount,
// which raises the table size when the count passes it. SetTableSize works the other way and cuts
// elements off. The record base adds just a nil check for its descendants.
TPLSQLTable::TPLSQLTable(int ATableSize, int AStringSize) : FTableSize(ATableSize < 1 ? 1 : ATableSize), FStringSize(AStringSize)
{
}

void TPLSQLTable::Assign(const TPLSQLTable *Source)
{
    CheckAssign(Source, QStringLiteral("TPLSQLTable"));
    FValues = Source->FValues;
    FTableSize = Source->FTableSize;
    FStringSize = Source->FStringSize;
}

int TPLSQLTable::Count() const
{
    return FValues.IsArray() ? VarArrayHighBound(FValues, 1) + 1 : 0;
}

void TPLSQLTable::SetCount(int Value)
{
    if (Value == Count())
        return;
    // Zero or less drops the array but keeps FTableSize.
    if (Value <= 0) {
        FValues = Variant();
        return;
    }
    if (FValues.IsArray())
        VarArrayRedim(FValues, Value - 1);
    else
        FValues = VarArrayCreate({0, Value - 1}, varVariant);
    if (Value > FTableSize)
        FTableSize = Value;
}

void TPLSQLTable::SetTableSize(int Value)
{
    if (Value == FTableSize)
        return;
    FTableSize = Value < 1 ? 1 : Value;
    // Lowering the size to 2 with 5 elements held drops the last three.
    if (FTableSize < Count())
        SetCount(FTableSize);
}

Variant TPLSQLTable::GetValue(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw ERangeError(QStringLiteral("PL/SQL Table index %1 out of bounds").arg(Index));
    return FValues.GetElement(Index);
}

void TPLSQLTable::SetValue(int Index, const Variant &Value)
{
    if (Index < 0)
        throw ERangeError(QStringLiteral("PL/SQL Table index %1 out of bounds").arg(Index));
    // Writing index 4 into an empty table makes five elements, the first four unassigned.
    if (Index >= Count())
        SetCount(Index + 1);
    FValues.PutElement(Index, Value);
}

QString TPLSQLTable::AsString() const
{
    QStringList Lines;
    for (int I = 0; I < Count(); ++I) {
        const Variant V = FValues.GetElement(I);
        Lines << (V.IsNull() || V.IsEmpty() ? QString() : VarToStr(V));
    }
    return Lines.join(QStringLiteral("\r\n"));
}

void TPLSQLTable::SetAsString(const QString &Value)
{
    // CR LF comes first in the pattern, so the pair counts as one break.
    static const QRegularExpression Breaks(QStringLiteral("\r\n|\r|\n"));
    // Splitting empty text would give one empty element instead of none.
    const QStringList Lines = Value.isEmpty() ? QStringList() : Value.split(Breaks);
    SetCount(int(Lines.size()));
    for (int I = 0; I < int(Lines.size()); ++I)
        FValues.PutElement(I, Variant(Lines[I]));
}

TPLSQLRecord::TPLSQLRecord(TOracleSession *)
{
}

void TPLSQLRecord::Assign(const TPLSQLRecord *Source)
{
    if (!Source)
        throw Exception(QString::fromLatin1(ClassName()) + QStringLiteral(": Cannot assign nil source"));
}
