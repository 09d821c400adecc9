#pragma once
// The dataset framework. TZpDataSet here is the part of the dataset base that fields and field
// definitions call: the field list and definitions, the state, the field-data operations with
// the conversion between a descendant's native record values and the fields' transfer form,
// blob streams and the data events. Record buffers, navigation and editing build on it.
#include "package/dataset/ZpDatasetDefs.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/Component.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <cstdint>

class TStream;

class TZpDataSet : public TComponent
{
    ZP_CLASSNAME(TZpDataSet)
public:
    explicit TZpDataSet(TComponent *AOwner = nullptr);
    ~TZpDataSet() override;

    TZpFields *Fields() const { return FFields; }
    TZpFieldDefs *FieldDefs() const { return FFieldDefs; }
    int FieldCount() const;
    TZpField *FindField(const QString &FieldName) const;
    TZpField *FieldByName(const QString &FieldName) const; // "Field '%s' not found"
    TZpField *FieldByNumber(int FieldNo) const;

    TZpDataSetState State() const { return FState; }
    bool Active() const { return FState != dsInactive && FState != dsOpening; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // "Cannot perform this operation on an open dataset" / "... on a closed dataset".
    virtual void CheckInactive();
    virtual void CheckActive();

    virtual void DataEvent(TZpDataEvent Event, int64_t Info);

    virtual TZpFieldClass GetFieldClass(TZpFieldType FieldType);
    virtual TZpFieldClass GetFieldClass(TZpFieldDef *FieldDef);
    virtual void SetFieldProps(TZpField *Field, TZpFieldDef *FieldDef);
    virtual void SetFieldDefProps(TZpField *Field, TZpFieldDef *FieldDef);
    virtual void InitFieldDefs();
    virtual bool GetIsIndexField(TZpField *Field);

    // Field values in the current record. With NativeFormat, or with an empty buffer (which
    // only asks whether there is a value / writes null), the descendant's operation is
    // called directly; otherwise the value is converted between transfer and native form.
    virtual bool GetFieldData(TZpField *Field, QByteArray &Buffer, bool NativeFormat);
    virtual void SetFieldData(TZpField *Field, const QByteArray &Buffer, bool NativeFormat);
    // The descendant's side, in native form: the base holds no records. Values of ftVariant
    // fields travel as TZpDBBitConverter handles: take them out with UnsafeInToVariant when
    // storing, put a copy in with UnsafeFromVariant when answering.
    virtual bool GetFieldData(TZpField *Field, QByteArray &Buffer);
    virtual void SetFieldData(TZpField *Field, const QByteArray &Buffer);
    virtual void DataConvert(TZpField *Field, const QByteArray &Source, QByteArray &Dest, bool ToNative);

    // The caller owns the stream; the base creates none.
    virtual TStream *CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode);
    virtual void CloseBlob(TZpField *Field);

    // Reads or writes the field's value with the dataset briefly in State.
    virtual Variant GetStateFieldValue(TZpDataSetState State, TZpField *Field);
    virtual void SetStateFieldValue(TZpDataSetState State, TZpField *Field, const Variant &Value);

    // Index of the active record's buffer (the blob fields remember which record they changed).
    int ActiveRecord() const { return FActiveRecord; }

protected:
    void SetState(TZpDataSetState Value);
    // Binding gives every field its number and the shared transfer buffer; unbinding takes them.
    virtual void BindFields(bool Binding);
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    virtual void InternalInitFieldDefs() {}
    virtual void FreeFieldBuffers();

    TZpFields *FFields = nullptr;
    TZpFieldDefs *FFieldDefs = nullptr;
    TZpDataSetState FState = dsInactive;
    int FActiveRecord = 0;
    int FFieldNoOfs = 1;
    int FIOBufferSize = 0;
    QByteArray FIOSharedBuffer;
    QByteArray FIOTempBuffer;
};
