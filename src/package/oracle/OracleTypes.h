#pragma once
// The memory a statement exchanges with the Oracle client: the column buffers of a select list
// (TFieldData), a query's declared variables (TVariableData in TVariables) with the conversion of
// a Variant into a variable's buffer and their stored form, and the line-break and character-set
// routines of the layer.
//
// Buffer types are Oracle external type codes: 1 VARCHAR2, 3 integer, 4 float, 5 zero-terminated
// string, 9, 10, 12 DATE, 96 CHAR, 97, 108 named object, 110 REF, 112 CLOB, 113 BLOB, 116
// cursor, 187 TIMESTAMP, 188 WITH TIME ZONE, 232 WITH LOCAL TIME ZONE.
#include "platform/Collections.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IOracleSession;
class IOracleVariableQuery;
class TComponent;
class TOracleTimestamp;
class TStream;

// Buffer types whose variables hold an object, not bytes.
bool IsComplexBufferType(int BufferType);

// ---------------------------------------------------------------------------------------------
// Line breaks and character sets

// CR characters removed, unless the session's ConvertCRLF is off.
QByteArray RemoveCR(const QByteArray &S, IOracleSession *Session);
QString RemoveCR(const QString &S, IOracleSession *Session);
QString RemoveCRW(const QString &S, IOracleSession *Session);
// Every line break as CR LF, unless the session's ConvertCRLF is off (no session: on).
QByteArray AddCR(const QByteArray &S, IOracleSession *Session);
QString AddCR(const QString &S, IOracleSession *Session);
QString AddCRW(const QString &S, IOracleSession *Session);
// LF → CR LF, a lone CR → CR LF, CR LF stays.
QString AdjustLineBreaksW(const QString &S);
// Exchanges the two bytes of every UTF-16 unit for character set 2000 (AL16UTF16, big-endian).
void SwapWideString(QString &S, int CharSetID);
void SwapWideString(QByteArray &Bytes, int CharSetID);
bool IsUTF8CharSet(int CharSetID);  // 870, 871, 873
bool IsUTF16CharSet(int CharSetID); // 1000, 2000
// Text buffer types: 1, 5, 9, 10, 96, 97, 112.
bool IsCharType(int BufferType);
// Upper case of 8-bit text (through the system code page).
QByteArray OraUpperCase(const QByteArray &S);
bool VarIsWideString(const Variant &V); // OLE or Unicode string
bool VarIsString(const Variant &V);     // 8-bit, OLE or Unicode string

// ---------------------------------------------------------------------------------------------
// Column buffers

// One select-list column and its fetch buffers: Cache row slots of BufferSize bytes each; for
// descriptor, object, cursor and LOB types each slot holds one pointer.
class TFieldData : public TCollectionItem
{
    ZP_CLASSNAME(TFieldData)
public:
    explicit TFieldData(TCollection *Collection = nullptr);
    // Frees every slot's descriptors, handles and objects, then the arrays.
    ~TFieldData() override;

    const QString &ColumnName() const { return FColumnName; }
    void SetColumnName(const QString &Value);
    void SetTDO(void *ATDO, void *ARefTDO, void *SessionEnvhp, void *SessionErrhp);
    // Releases the object instances and temporary LOBs of the batch.
    void FreeObjects();
    // The pointer a descriptor, object, cursor or LOB slot holds.
    void *SlotPointer(int Row) const;

    QString ColumnNameUpper;
    int32_t SizeOfData = 0;
    uint16_t SizeInChars = 0;
    uint8_t CharSetForm = 0;
    uint16_t CharSetID = 0;
    bool CharSetIsUTF16 = false;
    bool CharSetIsUTF8 = false;
    int16_t TypeOfData = 0;
    int16_t NumericPrecision = 0;
    int16_t NumericScale = 0;
    int16_t NullIsOk = 0;
    int16_t BufferType = 0;
    int32_t BufferSize = 0;
    int32_t cache = 0;
    QByteArray buf;
    std::vector<int16_t> ind;
    std::vector<uint16_t> rlen;
    void *TDO = nullptr;
    void *RefTDO = nullptr;
    void *Senvhp = nullptr;
    void *Ssvchp = nullptr;
    void *Serrhp = nullptr;
    std::vector<void *> NullStructs;
    QString TypeName;
    uint16_t ObjectTypeCode = 0;
    std::unique_ptr<TObject> Obj;

private:
    QString FColumnName;
};

// ---------------------------------------------------------------------------------------------
// Variables

// One declared variable: ArraySize elements of bufsize bytes (owned) with their indicators; a
// complex variable (objects, REFs, LOBs, cursors, timestamps) names its object by a checked
// handle instead.
class TVariableData : public TCollectionItem
{
    ZP_CLASSNAME(TVariableData)
public:
    explicit TVariableData(TCollection *Collection = nullptr);
    ~TVariableData() override;

    // Drops the buffer (and a complex variable's object); bufsize becomes 0.
    void FreeBuffer();
    // New element arrays, every element null; nothing happens when the dimension and the string
    // size stay. Old values are not kept.
    void ReDim(int NewDim, int NewSize, IOracleSession *Session);
    // Converts one value into element Index.
    void SetValue(int Index, const Variant &AValue, IOracleSession *Session);
    // The text monitors and dialogs show for the variable.
    QString DisplayString(IOracleVariableQuery *AQuery) const;
    // The object a complex variable names; null for none and for one that died.
    THandledObject *Object() const { return ResolveObjectHandle(bufobj); }
    // The bytes of the stored form's data: the zero-terminated text plus its terminator for
    // text types, bufsize for the others; 0 for a null value and a complex variable.
    int StoredDataSize() const;

    QString name; // with its leading colon
    int16_t buftype = 0;
    int32_t bufsize = 0;
    QByteArray buf;        // ArraySize × bufsize bytes
    uint64_t bufobj = 0;   // a complex variable's object (a handle, 0 for none)
    std::vector<int16_t> indp;
    int32_t len = 0;
    int32_t ArrayLowBound = 0;
    int32_t ArraySize = 1;
    bool IsPLSQLTable = false;
    int32_t PLSQLTableElemCount = 0;
    bool BufOwner = true;
    bool Complex = false;
    void *bindhp = nullptr;
    void *bindbuf = nullptr; // the value address bound last
    uint16_t alen = 0;       // the actual length a UTF-16 string is bound with
    void *tsdesc = nullptr;  // the descriptor a timestamp variable is bound with
    TDateTime tsv = 0;
    std::unique_ptr<TOracleTimestamp> tsp;
    uint8_t CharSetForm = 0;
    uint16_t CharSetID = 0;

private:
    void SetValueOf(int Index, const Variant &AValue, IOracleSession *Session);
    void SetObject(const Variant &AValue);
};

class TFiler;

// The declared variables of a query. Owner is the query (an IOracleVariableQuery in every use
// that reads the stored form or copies between queries).
class TVariables : public TPersistent
{
    ZP_CLASSNAME(TVariables)
public:
    explicit TVariables(TComponent *AOwner);
    ~TVariables() override;

    TComponent *Owner() const { return FOwner; }
    TCollection *List() const { return FList.get(); }
    int Count() const { return FList->Count(); }
    TVariableData *Data(int Index) const;
    // The variable of that name (case-insensitive, with its colon); null when none.
    TVariableData *FindVariable(const QString &Name) const;

    // From a TZpParams: one scalar variable per parameter (integer, float, DATE or string).
    void Assign(TPersistent *Source) override;
    static int GetVersion() { return 4; }
    QByteArray SaveToString() const;
    // An empty or cut byte array raises the stream's read error.
    void LoadFromString(const QByteArray &Bytes);
    void WriteBinaryData(TStream *Stream) const;
    void ReadBinaryData(TStream *Stream);
    // Stores the list as the binary property "Data" when it differs from the ancestor's (or,
    // without one, holds a variable).
    void DefineProperties(TFiler *Filer);
    // Same count, names, types, first indicators, table shapes and data.
    bool SameAs(const TVariables &Other) const;

protected:
    // To a TZpParams, or to another query's TVariables.
    void AssignTo(TPersistent *Dest) override;

private:
    IOracleVariableQuery *OwnerQuery() const;

    TComponent *FOwner;
    std::unique_ptr<TCollection> FList;
};
