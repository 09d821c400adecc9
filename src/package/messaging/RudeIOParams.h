#pragma once
// The typed parameter list that crosses the wire (server-method parameters, login parameters,
// coded parameter lists) and its transport form, which client and server end both read and
// write. Each item keeps its value as text: decimal text for integers, "True"/"False", tagged
// binary forms for floats, dates, currency and time stamps, the bytes of binary values.
#include "platform/Collections.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/messaging/RudeIOMsgConst.h"
#include "platform/SqlTimSt.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class TZpField;
class TRudeParamList;

class TRudeParamItem : public TCollectionItem
{
    ZP_CLASSNAME(TRudeParamItem)
public:
    explicit TRudeParamItem(TCollection *Collection = nullptr);

    // No check: the display name is the checked way to rename.
    const QString &Name() const { return FName; }
    void SetName(const QString &Value) { FName = Value; }
    TZpParamType ParamType() const { return FParamType; }
    void SetParamType(TZpParamType Value) { FParamType = Value; }
    TZpFieldType DataType() const { return FDataType; }
    void SetDataType(TZpFieldType Value) { FDataType = Value; }
    bool IsNull() const { return FNull; }
    void SetIsNull(bool Value);
    std::int32_t Size() const { return FSize; }
    // Taken only for the sized (text and binary) types and sizes not below 0.
    void SetSize(std::int32_t Value);
    bool IsInput() const { return FParamType == ptInput || FParamType == ptInputOutput; }
    bool IsOutput() const;
    int GetDataSize() const { return int(FData.size()); }
    // The value's text form as held (binary forms one character per byte).
    const QString &Data() const { return FData; }
    // The stored value of an ftVariant item.
    const Variant &VariantValue() const { return FVariant; }
    TRudeParamList *ParamList() const;

    void Clear();

    Variant Value() const;
    void SetValue(const Variant &Value);
    void SetAsVariant(const Variant &Value) { SetValue(Value); }
    QString Text() const { return AsString(); }
    // "Unable to call SetAsText for <name>" when the text does not parse for the item's type.
    void SetText(const QString &Value);
    void SetAsText(const QString &Value) { SetText(Value); }

    QString AsString() const;
    void SetAsString(const QString &Value);
    QString AsMemo() const { return AsString(); }
    void SetAsMemo(const QString &Value);
    QString AsBlob() const { return AsString(); }
    void SetAsBlob(const QString &Value);
    // The bytes of a binary value (what SetBlobData stored, a tagged form...).
    QByteArray AsBlobData() const;
    void SetBlobData(const void *Buffer, int Count);
    void SetBlobData(const QByteArray &Bytes) { SetBlobData(Bytes.constData(), int(Bytes.size())); }

    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    double AsFloat() const;
    void SetAsFloat(double Value);
    std::int16_t AsSmallint() const;
    void SetAsSmallint(std::int16_t Value);
    std::uint16_t AsWord() const;
    void SetAsWord(std::uint16_t Value);
    std::int32_t AsInteger() const;
    void SetAsInteger(std::int32_t Value);
    std::int64_t AsLargeInt() const;
    void SetAsLargeInt(std::int64_t Value);
    TDateTime AsDate() const { return AsDateTime(); }
    void SetAsDate(TDateTime Value) { SetTaggedDate(ftDate, Value); }
    TDateTime AsTime() const { return AsDateTime(); }
    void SetAsTime(TDateTime Value) { SetTaggedDate(ftTime, Value); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value) { SetTaggedDate(ftDateTime, Value); }
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value);
    TSQLTimeStamp AsTimeStamp() const;
    void SetAsTimeStamp(const TSQLTimeStamp &Value);
    // An in-process reference: kept beside the data, so it never enters the transport form
    // (the item travels as an empty blob).
    TObject *AsObject() const { return FObject; }
    void SetAsObject(TObject *Value);

    // "Duplicate Param Name" when another item of the list has the name (any letter case).
    void SetDisplayName(const QString &Value) override;

    void Assign(TPersistent *Source) override;
    void AssignToStdParam(TZpParam *Param);
    void AssignStdParam(TZpParam *Param);
    void AssignField(TZpField *Field);

protected:
    void AssignTo(TPersistent *Dest) override;
    QString GetDisplayName() const override { return FName; }

private:
    friend class TRudeParamList;
    void CopyFrom(const TRudeParamItem *Source);
    void SetTextValue(TZpFieldType Type, const QString &Value);
    void SetTaggedDate(TZpFieldType Type, TDateTime Value);
    void SetPlain(TZpFieldType Type, const QString &Data);

    QString FName;
    QString FData;
    TZpParamType FParamType = ptUnknown;
    TZpFieldType FDataType = ftUnknown;
    bool FNull = true;
    std::int32_t FSize = 0;
    Variant FVariant = Null();
    TObject *FObject = nullptr;
};

class TRudeParamList : public TCollection
{
    ZP_CLASSNAME(TRudeParamList)
public:
    TRudeParamList();

    TAMPProtocol DataProtocol() const { return FDataProtocol; }
    void SetDataProtocol(TAMPProtocol Value) { FDataProtocol = Value; }

    // "Index <n> Out of bounds".
    TRudeParamItem *GetParamItem(int Index) const;
    void SetParamItem(int Index, TRudeParamItem *Value);
    TRudeParamItem *Items(int Index) const { return GetParamItem(Index); }

    TRudeParamItem *Add(const QString &Name = {});
    TRudeParamItem *CreateParam(TZpFieldType FieldType, const QString &Name, TZpParamType ParamType);
    TRudeParamItem *FastAdd(const QString &Name, const Variant &Value);
    TRudeParamItem *FindParam(const QString &Name) const;
    // "Parameter '<name>' not found".
    TRudeParamItem *ParamByName(const QString &Name) const;
    bool DeleteParam(const QString &Name);

    void CopyParams(TZpParams *Dest) const;
    void CopyParams(TRudeParamList *Dest) const;
    // Items whose parameter type is in TargetTypes (all when empty) give their values to the
    // same-named parameters of Dest.
    void AssignParamValues(TZpParams *Dest, TZpParamTypes TargetTypes = {}) const;
    // Empties Dest and creates one valueless parameter per item.
    void CreateParamValues(TZpParams *Dest) const;

    // The transport form; "Packing error" when an item cannot be packed.
    QByteArray AsTokenizedString(bool InputsOnly) const;
    // Reads a transport form. A record or data length that runs past the bytes there are, or a
    // record without its separators, raises "Invalid parameter list data".
    static std::unique_ptr<TRudeParamList> CreateFromTokenizedString(const QByteArray &S,
                                                                     TAMPProtocol Protocol);

    // How many items the list has created (default names count on from it).
    int CreatedCount() const { return FCreatedCount; }

protected:
    void SetItemName(TCollectionItem *Item) override;

private:
    TAMPProtocol FDataProtocol = dpMode0;
    int FCreatedCount = 0;
};

// A list in that mode with one item per parameter, assigned from it; the caller owns it.
std::unique_ptr<TRudeParamList> TParamsToRudeParams(TZpParams *Params, TAMPProtocol Protocol);
// Sets a dataset parameter from a field's value.
void ParamItemAssignField(TZpParam *Param, TZpField *Field);
