#pragma once
// The field base and the field list of a dataset. A field holds no value of its own: every
// read and write goes through the dataset's field-data operations with the field's transfer
// buffer (its IO buffer), which the dataset shares among its bound fields.
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/Component.h"
#include "platform/SqlTimSt.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TStrings;
class TZpFieldDef;
class TZpFields;

using TZpFieldNotifyEvent = std::function<void(TZpField *Sender)>;
// The payload of deFocusControl: the address of a variable holding the field.
using TZpFieldRef = TZpField **;

// Declares the class reference of a field class (name, creation, size check, blob flag).
#define ZP_FIELD_CLASS(Name)                                            \
    ZP_CLASSNAME(Name)                                                  \
public:                                                                 \
    static const TZpFieldClassRec StaticClass;                          \
    TZpFieldClass ClassType() const override { return &StaticClass; }   \
                                                                        \
private:

class TZpField : public TComponent
{
    ZP_CLASSNAME(TZpField)
public:
    static const TZpFieldClassRec StaticClass;
    virtual TZpFieldClass ClassType() const { return &StaticClass; }

    explicit TZpField(TComponent *AOwner = nullptr);
    ~TZpField() override;

    // Class operations: the base accepts size 0 only (any size for blob classes).
    static void CheckTypeSize(int Value);
    static bool IsBlob() { return false; }

    TZpDataSet *DataSet() const { return FDataSet; }
    virtual void SetDataSet(TZpDataSet *ADataSet);
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &Value);
    TZpFieldType DataType() const { return FDataType; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    int Size() const { return GetSize(); }
    virtual void SetSize(int Value);
    int Offset() const { return FOffset; }
    void SetOffset(int Value) { FOffset = Value; }
    int FieldNo() const { return GetFieldNo(); }
    void SetFieldNo(int Value) { FFieldNo = Value; }
    int DisplayWidth() const;
    void SetDisplayWidth(int Value);
    bool IsDisplayWidthStored() const { return FDisplayWidth > 0; }
    int Index() const;
    void SetIndex(int Value);
    QString DisplayName() const { return FFieldName; }
    QString DisplayLabel() const { return FFieldName; }
    QString FullName() const { return FFieldName; }

    TZpFieldNotifyEvent OnChange;

    // Typed access.
    bool AsBoolean() { return GetAsBoolean(); }
    Currency AsCurrency() { return GetAsCurrency(); }
    TDateTime AsDateTime() { return GetAsDateTime(); }
    TSQLTimeStamp AsSQLTimeStamp() { return GetAsSQLTimeStamp(); }
    TSQLTimeStampOffset AsSQLTimeStampOffset() { return GetAsSQLTimeStampOffset(); }
    float AsSingle() { return GetAsSingle(); }
    double AsFloat() { return GetAsFloat(); }
    double AsExtended() { return GetAsExtended(); }
    int32_t AsInteger() { return GetAsInteger(); }
    int64_t AsLargeInt() { return GetAsLargeInt(); }
    uint32_t AsLongWord() { return GetAsLongWord(); }
    QString AsString() { return GetAsString(); }
    // Appends AsString() to Text (a writer of millions of values needs no string of each).
    virtual void AppendAsString(QString &Text) { Text.append(GetAsString()); }
    QString AsWideString() { return GetAsWideString(); }
    QByteArray AsAnsiString() { return GetAsAnsiString(); }
    QByteArray AsBytes() { return GetAsBytes(); }
    Variant AsVariant() { return GetAsVariant(); }
    Variant Value() { return GetAsVariant(); }
    void SetValue(const Variant &Value) { SetAsVariant(Value); }

    virtual void SetAsBoolean(bool Value);
    virtual void SetAsCurrency(Currency Value);
    virtual void SetAsDateTime(TDateTime Value);
    virtual void SetAsSQLTimeStamp(const TSQLTimeStamp &Value);
    virtual void SetAsSQLTimeStampOffset(const TSQLTimeStampOffset &Value);
    virtual void SetAsSingle(float Value);
    virtual void SetAsFloat(double Value);
    virtual void SetAsExtended(double Value);
    virtual void SetAsInteger(int32_t Value);
    virtual void SetAsLargeInt(int64_t Value);
    virtual void SetAsLongWord(uint32_t Value);
    virtual void SetAsString(const QString &Value);
    virtual void SetAsWideString(const QString &Value);
    virtual void SetAsAnsiString(const QByteArray &Value);
    virtual void SetAsBytes(const QByteArray &Value);
    // Null clears the field; every other value, Unassigned included, goes to SetVarValue.
    virtual void SetAsVariant(const Variant &Value);

    // Text of the value for display and for editing.
    QString DisplayText() { return GetText(true); }
    QString Text() { return GetText(false); }
    virtual void SetText(const QString &Value);
    QString WideText() { return GetWideText(); }
    virtual void SetWideText(const QString &Value) { SetText(Value); }

    bool IsNull() { return GetIsNull(); }
    bool CanModify() { return GetCanModify(); }
    bool IsIndexField() const;
    int DataSize() const { return GetDataSize(); }
    int IOSize() const { return GetIOSize(); }

    Variant OldValue();
    Variant CurValue();
    Variant NewValue();
    void SetNewValue(const Variant &Value);

    // Primitive access: the value of the current record from the dataset; false when null.
    bool GetData(QByteArray &Buffer, bool NativeFormat = true);
    // An empty buffer writes null.
    void SetData(const QByteArray &Buffer, bool NativeFormat = true);
    virtual void Clear();
    virtual void CopyData(const QByteArray &Source, QByteArray &Dest);

    // One element of an argument list, by its kind; "Invalid value for field '%s'" for kinds
    // a field cannot take.
    virtual void AssignValue(const TVarRec &Value);
    void AssignValue(bool Value) { SetAsBoolean(Value); }
    void AssignValue(const Variant &Value); // Unassigned: nothing
    void AssignValue(TObject *Value);       // none or a persistent object: Assign
    void Assign(TPersistent *Source) override;

    void PropertyChanged(bool LayoutAffected);
    void FocusControl();
    void DataChanged();
    virtual void Change();
    virtual void FreeBuffers() {}
    void CheckInactive();

    virtual void SetFieldType(TZpFieldType) {}
    virtual void SetFieldProps(TZpFieldDef *FieldDef);
    virtual void SetFieldDefProps(TZpFieldDef *FieldDef);

    // For the dataset: the shared transfer buffer of its bound fields, or nullptr.
    void SetIOBuffer(QByteArray *Buffer) { FIOBuffer = Buffer; }
    QByteArray *IOBuffer() const { return FIOBuffer; }
    // For the field list.
    TZpFields *FieldList() const { return FFields; }

protected:
    virtual bool GetAsBoolean();
    virtual Variant GetAsByteArray();
    virtual Currency GetAsCurrency();
    virtual TDateTime GetAsDateTime();
    virtual float GetAsSingle();
    virtual double GetAsFloat();
    virtual double GetAsExtended();
    virtual int32_t GetAsInteger();
    virtual int64_t GetAsLargeInt();
    virtual uint32_t GetAsLongWord();
    virtual TSQLTimeStamp GetAsSQLTimeStamp();
    virtual TSQLTimeStampOffset GetAsSQLTimeStampOffset();
    virtual QString GetAsString();
    virtual QString GetAsWideString();
    virtual QByteArray GetAsAnsiString();
    virtual QByteArray GetAsBytes();
    virtual Variant GetAsVariant();
    virtual bool GetCanModify();
    virtual QString GetClassDesc();
    virtual int GetDataSize() const { return 0; }
    virtual int GetIOSize() const { return GetDataSize(); }
    virtual int GetDefaultWidth() const { return 10; }
    virtual int GetFieldNo() const { return FFieldNo; }
    virtual bool GetIsNull();
    virtual int GetSize() const { return FSize; }
    virtual QString GetText(bool DisplayText);
    virtual QString GetWideText() { return GetText(false); }
    virtual void SetAsByteArray(const Variant &Value);
    virtual void SetVarValue(const Variant &Value);

    // Builds "Cannot access field '%s' as type %s"; the caller raises it.
    EZpDatabaseError AccessError(const QString &TypeName) const;
    // Raises a message of the field about itself (no component), formatted.
    [[noreturn]] void FieldError(const QString &Message, std::initializer_list<TVarRec> Args) const;

    // The transfer buffer with room for at least Bytes bytes: the shared one while the
    // dataset has bound the field, a field-local one otherwise.
    QByteArray &IOBuf(int Bytes);
    // The first Bytes bytes of a fixed-size native value into Value, which the caller has
    // zeroed (bytes the dataset does not hold stay zero); false when the value is null. Read
    // where the dataset keeps it when it can tell, else through the transfer buffer.
    bool ReadFixed(char *Value, int Bytes);

    TZpFieldType FDataType = ftUnknown;
    int FSize = 0;

private:
    friend class TZpFields;
    friend class TZpDataSet;

    TZpDataSet *FDataSet = nullptr;
    QString FFieldName;
    TZpFields *FFields = nullptr;
    bool FReadOnly = false;
    bool FVisible = true;
    bool FRequired = false;
    int FOffset = 0;
    int FFieldNo = 0;
    int FDisplayWidth = 0;
    QByteArray *FIOBuffer = nullptr;
    QByteArray FLocalIOBuffer;
};

class TZpFieldsEnumerator
{
public:
    explicit TZpFieldsEnumerator(const TZpFields *Fields) : FFields(Fields) {}
    bool MoveNext();
    TZpField *Current() const;

private:
    const TZpFields *FFields;
    int FIndex = -1;
};

class TZpFields : public TObject
{
    ZP_CLASSNAME(TZpFields)
public:
    explicit TZpFields(TZpDataSet *DataSet);
    ~TZpFields() override;

    TZpDataSet *DataSet() const { return FDataSet; }
    int Count() const { return int(FList.size()); }
    // "List index out of bounds (%d)" (with the dataset) outside the list.
    TZpField *Fields(int Index) const;
    TZpField *operator[](int Index) const { return Fields(Index); }
    void SetFields(int Index, TZpField *Value); // assigns into the existing field

    void Add(TZpField *Field);
    void Remove(TZpField *Field);
    void Clear();
    int IndexOf(const TZpField *Field) const;
    void CheckFieldName(const QString &FieldName) const;
    void CheckFieldNames(const QString &FieldNames) const;
    TZpField *FindField(const QString &FieldName) const;
    TZpField *FieldByName(const QString &FieldName) const;
    TZpField *FieldByNumber(int FieldNo) const;
    void GetFieldNames(TStrings *List) const;
    TZpFieldsEnumerator GetEnumerator() const { return TZpFieldsEnumerator(this); }
    void SetFieldIndex(TZpField *Field, int Value);
    void SortByFieldNo();
    void Changed();

    // Range-for over the fields in column order.
    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    friend class TZpField;
    static QString Key(const QString &FieldName);

    TZpDataSet *FDataSet;
    std::vector<TZpField *> FList;
    QHash<QString, TZpField *> FDict;
};

using TZpFieldsClass = TZpFields *(*)(TZpDataSet *DataSet);
extern TZpFieldsClass DefaultFieldsClass;
