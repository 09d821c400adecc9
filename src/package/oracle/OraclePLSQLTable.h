#pragma once
// TPLSQLTable: the values of a PL/SQL index-by table that queries and package calls bind as an
// array variable; TPLSQLRecord: the base of the classes that stand for PL/SQL record types in
// package calls.
#include "platform/Component.h"
#include "platform/Variants.h"

#include <QString>

class TOracleSession;

class TPLSQLTable : public TObject
{
    ZP_CLASSNAME(TPLSQLTable)
public:
    // TableSize: the most elements bound (at least 1); StringSize: the longest text element.
    TPLSQLTable(int ATableSize, int AStringSize);

    void Assign(const TPLSQLTable *Source);
    Variant GetValue(int Index) const;
    // An index beyond the end grows the table to Index + 1 first.
    void SetValue(int Index, const Variant &Value);

    int TableSize() const { return FTableSize; }
    void SetTableSize(int Value);
    int StringSize() const { return FStringSize; }
    void SetStringSize(int Value) { FStringSize = Value; }
    int Count() const;
    void SetCount(int Value);
    // The elements as lines joined with CR LF; written, one element per line.
    QString AsString() const;
    void SetAsString(const QString &Value);
    const Variant &ValueArray() const { return FValues; }
    void SetValueArray(const Variant &Value) { FValues = Value; }

private:
    Variant FValues;
    int FTableSize = 1;
    int FStringSize = 0;
};

class TPLSQLRecord : public TObject
{
    ZP_CLASSNAME(TPLSQLRecord)
public:
    TPLSQLRecord() = default; // CreateEmpty
    explicit TPLSQLRecord(TOracleSession *Session);
    // Raises "<class name>: Cannot assign nil source" for nil; descendants copy their fields.
    virtual void Assign(const TPLSQLRecord *Source);
};
