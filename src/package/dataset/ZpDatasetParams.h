/*
 * Holds the values that go into and come back from a server call as a collection of named items.
 * TZpParams makes and finds the items; each TZpParam keeps its value in one variant, FData, beside
 * a data type, a direction, a size and a null flag. The setters for narrow integers and for dates
 * funnel into two private helpers that take the data type as an argument, while the matching
 * getters forward to a wider one. SetAsVariant settles a data type that is still unknown, so what
 * a parameter becomes can depend on which setter runs first.
 */
#pragma once
// Parameters of server calls and queries: a typed, named variant value with a direction.
#include "platform/Collections.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/SqlTimSt.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class TStream;
class TZpField;
class TZpParams;

enum TZpParamType : uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
using TZpParamTypes = TSet<TZpParamType>;

class TZpParam : public TCollectionItem
{
    ZP_CLASSNAME(TZpParam)
public:
    explicit TZpParam(TCollection *Collection = nullptr);
    TZpParam(TZpParams *Params, TZpParamType ParamType);

    const QString &Name() const { return FName; }
    // Stores the name as given; a second parameter of the same name is not noticed here.
    void SetName(const QString &Value) { FName = Value; }
    TZpParamType ParamType() const { return FParamType; }
    void SetParamType(TZpParamType Value) { FParamType = Value; }
    TZpFieldType DataType() const { return FDataType; }
    // In a dataset's collection a set value is converted to the new type (cleared when it does
    // not convert); anywhere else the value is cleared.
    void SetDataType(TZpFieldType Value);
    int Size() const { return FSize; }
    // A plain store that leaves value and data type as they are, unlike SetDataType, which may
    // convert or clear the value.
    void SetSize(int Value) { FSize = Value; }
    bool IsNull() const;

    Variant Value() const { return FData; }
    // Derives the data type from the value while it is still ftUnknown.
    void SetAsVariant(const Variant &Value);
    // Same path as SetAsVariant, so it too can fix the data type of a parameter that has none yet.
    void SetValue(const Variant &Value) { SetAsVariant(Value); }
    void Clear();

    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    double AsFloat() const;
    void SetAsFloat(double Value);
    // Narrows the double, so precision beyond a float is lost: if AsFloat gives 16777217.0, this
    // gives 16777216.
    float AsSingle() const { return float(AsFloat()); }
    void SetAsSingle(float Value);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value);
    TSQLTimeStamp AsSQLTimeStamp() const;
    void SetAsSQLTimeStamp(const TSQLTimeStamp &Value);
    TSQLTimeStampOffset AsSQLTimeStampOffset() const;
    void SetAsSQLTimeStampOffset(const TSQLTimeStampOffset &Value);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t Value);
    // The narrow integer getters return AsInteger without reducing it: if that gives 70000,
    // AsSmallInt, AsWord and AsByte give 70000 as well.
    int32_t AsSmallInt() const { return AsInteger(); }
    // Passes the full 32-bit number on with ftSmallint beside it; the word, short and byte setters
    // differ in that tag alone.
    void SetAsSmallInt(int32_t Value) { SetAsIntegerAs(ftSmallint, Value); }
    int32_t AsWord() const { return AsInteger(); }
    void SetAsWord(int32_t Value) { SetAsIntegerAs(ftWord, Value); }
    int32_t AsShortInt() const { return AsInteger(); }
    void SetAsShortInt(int32_t Value) { SetAsIntegerAs(ftShortint, Value); }
    int32_t AsByte() const { return AsInteger(); }
    void SetAsByte(int32_t Value) { SetAsIntegerAs(ftByte, Value); }
    uint32_t AsLongWord() const;
    void SetAsLongWord(uint32_t Value);
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t Value);
    QString AsString() const;
    void SetAsString(const QString &Value);
    QString Text() const { return AsString(); }
    void SetText(const QString &Value);
    QString AsWideString() const;
    void SetAsWideString(const QString &Value) { SetAsString(Value); }
    QByteArray AsAnsiString() const;
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &Value);
    QByteArray AsBlob() const { return AsBytes(); }
    void SetAsBlob(const QByteArray &Value);
    TDateTime AsDateTime() const;
    // Date, time and date-time writes share one helper and differ in the type tag. AsDate and
    // AsTime return the whole AsDateTime value, so a caller who wants one part has to cut it out.
    void SetAsDateTime(TDateTime Value) { SetAsDateAs(ftDateTime, Value); }
    TDateTime AsDate() const { return AsDateTime(); }
    void SetAsDate(TDateTime Value) { SetAsDateAs(ftDate, Value); }
    TDateTime AsTime() const { return AsDateTime(); }
    void SetAsTime(TDateTime Value) { SetAsDateAs(ftTime, Value); }
    QString AsMemo() const;
    void SetAsMemo(const QString &Value);

    // Bytes of the value as the data type stores it. "Field '%s' is of an unknown type" for
    // ftUnknown, "Field '%s' is of an unsupported type" for types without a size.
    int GetDataSize() const;

    void SetBlobData(const QByteArray &Bytes, int Size);
    // Buffer must hold at least Size bytes, since a bare pointer carries no length to check
    // against.
    void SetBlobData(const void *Buffer, int Size);
    void LoadFromFile(const QString &FileName, TZpBlobType BlobType);
    void LoadFromStream(TStream *Stream, TZpBlobType BlobType);

    void Assign(TPersistent *Source) override;
    void AssignParam(TZpParam *Param);
    void AssignField(TZpField *Field);
    void AssignFieldValue(TZpField *Field, const Variant &Value);

    TZpDataSet *GetDataSet() const;
    bool IsEqual(const TZpParam *Value) const;

protected:
    void AssignTo(TPersistent *Dest) override;
    QString GetDisplayName() const override;

private:
    void SetAsIntegerAs(TZpFieldType Type, int32_t Value);
    void SetAsDateAs(TZpFieldType Type, TDateTime Value);

    QString FName;
    Variant FData;
    // These defaults stand wherever a constructor sets nothing else. ftUnknown matters most: it is
    // the state in which SetAsVariant may choose the type.
    TZpParamType FParamType = ptUnknown;
    TZpFieldType FDataType = ftUnknown;
    bool FNull = true;
    int FSize = 0;
};

using TZpParamClass = TZpParam *(*)(TCollection *Collection);
using TZpParamsClass = TZpParams *(*)(TPersistent *Owner);
// Program-wide factories in the place of class references. They are variables, so they can be
// pointed at a function that makes a descendant; GetParamClass reads the first one anew at each
// call.
extern TZpParamClass DefaultParamClass;
extern TZpParamsClass DefaultParamsClass;

class TZpParams : public TCollection
{
    ZP_CLASSNAME(TZpParams)
public:
    explicit TZpParams(TPersistent *Owner = nullptr);

    // A descendant overrides this to use a factory of its own while other collections keep the
    // shared default.
    virtual TZpParamClass GetParamClass() const { return DefaultParamClass; }

    TZpParam *Items(int Index) const;
    void SetItems(int Index, TZpParam *Value);
    TPersistent *GetOwner() const override { return FOwner; }
    TZpDataSet *GetDataSet() const;

    TZpParam *AddParameter();
    void AddParam(TZpParam *Value);
    void RemoveParam(TZpParam *Value);
    TZpParam *CreateParam(TZpFieldType FldType, const QString &ParamName, TZpParamType ParamType);
    TZpParam *FindParam(const QString &Value) const;
    // "Parameter '%s' not found".
    TZpParam *ParamByName(const QString &Value) const;
    // One name: that parameter's value; names joined by ";": a variant array of their values.
    Variant GetParamValue(const QString &ParamName) const;
    void SetParamValue(const QString &ParamName, const Variant &Value);
    // The vector receives bare pointers, which go stale once their parameters are destroyed.
    void GetParamList(std::vector<TZpParam *> *List, const QString &ParamNames) const;
    bool IsEqual(const TZpParams *Value) const;

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    // Borrowed, and handed out by GetOwner. It has no initializer here, so the constructor has to
    // set it.
    TPersistent *FOwner;
};
