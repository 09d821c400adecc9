/*
 * Holds parameter values as variants with a field type beside them, and groups the parameters in
 * lists that are searched by name. New values pass through SetAsVariant; the typed setters fix
 * FDataType beforehand, so the type is deduced from the value just when it is still ftUnknown. The
 * typed getters test IsNull first and return a neutral default for a null value. A parameter
 * reaches its dataset through the owner of its collection, and that link decides whether
 * SetDataType may keep a value. Set the type before the value, because changing the type can clear
 * it.
 */
#include "package/dataset/ZpDatasetParams.h"

#include "package/dataset/ZpDataset.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "platform/Streams.h"

#include <cstring>

// ---------------------------------------------------------------------------------------------
// TZpParam

static TZpParam *CreateParamItem(TCollection *Collection)
{
    return new TZpParam(Collection);
}

static TZpParams *CreateParams(TPersistent *Owner)
{
    return new TZpParams(Owner);
}

TZpParamClass DefaultParamClass = CreateParamItem;
TZpParamsClass DefaultParamsClass = CreateParams;

TZpParam::TZpParam(TCollection *Collection) : TCollectionItem(Collection) {}

TZpParam::TZpParam(TZpParams *Params, TZpParamType ParamType) : TCollectionItem(Params)
{
    FParamType = ParamType;
}

bool TZpParam::IsNull() const
{
    // The flag alone is not enough: a variant that is Null or Unassigned counts as null too,
    // whatever FNull says.
    return FNull || FData.IsNull() || FData.IsEmpty();
}

TZpDataSet *TZpParam::GetDataSet() const
{
    // Gives nullptr for a parameter in no collection, and for one whose list is not owned by a
    // dataset.
    auto *params = dynamic_cast<TZpParams *>(Collection());
    return params ? params->GetDataSet() : nullptr;
}

namespace {

// The variant type a value is converted to when the parameter's data type changes;
// varError where no value survives.
TVarType ParamVarType(TZpFieldType Type)
{
    // Text, binary and time stamp types share varOleStr, so SetDataType turns their value into
    // text. ftVariant gets a code of its own, which SetDataType takes as a sign to leave the value
    // alone.
    switch (Type) {
    case ftString: case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic_deprecated:
    case ftFmtMemo: case ftParadoxOle_deprecated: case ftDBaseOle_deprecated: case ftTypedBinary:
    case ftFixedChar: case ftWideString: case ftOraBlob: case ftOraClob: case ftGuid_deprecated:
    case ftTimeStamp: case ftFMTBcd_deprecated: case ftFixedWideChar: case ftWideMemo:
    case ftOraTimeStamp: case ftOraInterval: case ftTimeStampOffset:
        return varOleStr;
    case ftSmallint: case ftWord: return varSmallint;
    case ftInteger: case ftAutoInc: return varInteger;
    case ftBoolean: return varBoolean;
    case ftFloat: case ftExtended_deprecated: return varDouble;
    case ftCurrency: case ftBCD_deprecated: return varCurrency;
    case ftDate: case ftTime: case ftDateTime: return varDate;
    case ftVariant: return varVariant;
    case ftInterface_deprecated: return varUnknown;
    case ftIDispatch_deprecated: return varDispatch;
    case ftLongWord: return varUInt32;
    case ftShortint: return varShortInt;
    case ftByte: return varByte;
    case ftSingle: return varSingle;
    default: return varError;
    }
}

bool IsUnicodeVar(const Variant &v)
{
    return v.VarType() == varOleStr || v.VarType() == varUString;
}

} // namespace

void TZpParam::SetDataType(TZpFieldType Value)
{
    FDataType = Value;
    auto *params = dynamic_cast<TZpParams *>(Collection());
    // An old value is converted just for a parameter that belongs to a dataset. For a loose one,
    // changing the type, even to the same type, clears the value.
    if (!params || !params->GetDataSet() || IsNull()) {
        Clear();
        return;
    }
    const TVarType vt = ParamVarType(Value);
    if (vt == varError) {
        Clear();
        return;
    }
    if (vt == varVariant)
        return;
    // A value that cannot be converted, such as the text "abc" for ftInteger, is dropped and the
    // parameter becomes null. The new type stays, and the exception does not reach the caller.
    try {
        FData = VarAsType(FData, vt);
    } catch (const Exception &) {
        Clear();
    }
}

void TZpParam::Clear()
{
    // The data type, name and parameter type survive, so a cleared parameter is a null of a known
    // type.
    FNull = true;
    FData = Unassigned();
}

void TZpParam::SetAsVariant(const Variant &Value)
{
    FNull = Value.IsEmpty() || Value.IsNull();
    // The first value decides the type and later ones do not change it: an int value makes an
    // unknown parameter ftInteger, and a double set afterwards is stored while the type stays
    // ftInteger. A kind missing from the list leaves ftUnknown.
    if (FDataType == ftUnknown) {
        switch (Value.VarType()) {
        case varSmallint: FDataType = ftSmallint; break;
        case varInteger: FDataType = ftInteger; break;
        case varSingle: FDataType = ftSingle; break;
        case varDouble: FDataType = ftFloat; break;
        // A date variant does not tell a pure date or time from a full one, so the general type is
        // chosen. SetAsDateAs lets the caller name a narrower type.
        case varDate: FDataType = ftDateTime; break;
        case varOleStr: case varUString: FDataType = ftWideString; break;
        case varBoolean: FDataType = ftBoolean; break;
        case varShortInt: FDataType = ftShortint; break;
        case varByte: FDataType = ftByte; break;
        case varWord: FDataType = ftWord; break;
        case varUInt32: FDataType = ftLongWord; break;
        case varInt64: FDataType = ftLargeint; break;
        case varString: FDataType = ftString; break;
        case varSQLTimeStampCode: FDataType = ftTimeStamp; break;
        case varSQLTimeStampOffsetCode: FDataType = ftTimeStampOffset; break;
        default: break;
        }
    }
    FData = Value;
}

// --- typed access ---

bool TZpParam::AsBoolean() const
{
    // The null test comes first because the variant would otherwise have to convert Null or
    // Unassigned. The caller cannot tell null from a real false here and must ask IsNull.
    return IsNull() ? false : FData.AsBoolean();
}

void TZpParam::SetAsBoolean(bool Value)
{
    FDataType = ftBoolean;
    SetAsVariant(Variant(Value));
}

double TZpParam::AsFloat() const
{
    return IsNull() ? 0.0 : FData.AsDouble();
}

void TZpParam::SetAsFloat(double Value)
{
    FDataType = ftFloat;
    SetAsVariant(Variant(Value));
}

void TZpParam::SetAsSingle(float Value)
{
    FDataType = ftSingle;
    SetAsVariant(Variant(Value));
}

Currency TZpParam::AsCurrency() const
{
    return IsNull() ? Currency() : FData.AsCurrency();
}

void TZpParam::SetAsCurrency(Currency Value)
{
    FDataType = ftCurrency;
    SetAsVariant(Variant(Value));
}

TSQLTimeStamp TZpParam::AsSQLTimeStamp() const
{
    return IsNull() ? NullSQLTimeStamp : VarToSQLTimeStamp(FData);
}

void TZpParam::SetAsSQLTimeStamp(const TSQLTimeStamp &Value)
{
    FDataType = ftTimeStamp;
    SetAsVariant(VarSQLTimeStampCreate(Value));
}

TSQLTimeStampOffset TZpParam::AsSQLTimeStampOffset() const
{
    return IsNull() ? NullSQLTimeStampOffset : VarToSQLTimeStampOffset(FData);
}

void TZpParam::SetAsSQLTimeStampOffset(const TSQLTimeStampOffset &Value)
{
    FDataType = ftTimeStampOffset;
    SetAsVariant(VarSQLTimeStampOffsetCreate(Value));
}

int32_t TZpParam::AsInteger() const
{
    return IsNull() ? 0 : FData.AsInteger();
}

void TZpParam::SetAsInteger(int32_t Value)
{
    SetAsIntegerAs(ftInteger, Value);
}

void TZpParam::SetAsIntegerAs(TZpFieldType Type, int32_t Value)
{
    // The variant holds a plain int whatever Type says, and the value is not checked against the
    // range of a smaller type.
    FDataType = Type;
    SetAsVariant(Variant(int(Value)));
}

uint32_t TZpParam::AsLongWord() const
{
    // Goes through 64 bits and keeps the low 32, so a stored -1 reads as 4294967295, and a value
    // above the signed 32-bit range comes back whole.
    return IsNull() ? 0u : uint32_t(uint64_t(FData.AsInt64()) & 0xFFFFFFFFu);
}

void TZpParam::SetAsLongWord(uint32_t Value)
{
    FDataType = ftLongWord;
    SetAsVariant(Variant(unsigned(Value)));
}

int64_t TZpParam::AsLargeInt() const
{
    return IsNull() ? 0 : FData.AsInt64();
}

void TZpParam::SetAsLargeInt(int64_t Value)
{
    FDataType = ftLargeint;
    SetAsVariant(Variant(static_cast<long long>(Value)));
}

QString TZpParam::AsString() const
{
    if (IsNull())
        return QString();
    // The wording is fixed here, so it does not depend on how the variant writes a boolean. The
    // test is on the data type: a boolean parameter holding the number 1 also reads as "True".
    if (FDataType == ftBoolean)
        return FData.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    return FData.AsString();
}

void TZpParam::SetAsString(const QString &Value)
{
    // ftFixedWideChar is kept because it already is a wide text type. Every other type, ftString
    // included, becomes ftWideString.
    if (FDataType != ftFixedWideChar)
        FDataType = ftWideString;
    SetAsVariant(Variant(Value));
}

void TZpParam::SetText(const QString &Value)
{
    // Unlike SetAsString this leaves a known data type alone: an ftInteger parameter stays
    // ftInteger and holds the text as given.
    SetAsVariant(Variant(Value));
}

QString TZpParam::AsWideString() const
{
    // Unicode text is returned unchanged, even for ftBoolean, where AsString would answer "True"
    // or "False".
    if (!IsNull() && IsUnicodeVar(FData))
        return FData.AsString();
    return AsString();
}

QByteArray TZpParam::AsAnsiString() const
{
    // A byte string is handed out as stored. Taking it through QString and back could change
    // characters that the code page cannot represent.
    if (!IsNull() && FData.VarType() == varString)
        return FData.AnsiStringRef();
    return ToAnsi(AsString());
}

QByteArray TZpParam::AsBytes() const
{
    if (IsNull())
        return QByteArray();
    const TVarType vt = FData.VarType();
    // Arrays are tested before the scalar kinds, because an array has no single payload for the
    // switch below.
    if (FData.IsArray())
        return VarToBytes(FData);
    if (vt == varString)
        return FData.AnsiStringRef();
    if (IsUnicodeVar(FData)) {
        const QString s = FData.AsString();
        // Two bytes for each UTF-16 unit and no terminator, so "AB" gives 4 bytes. The constructor
        // copies them, which matters because s ends with this block.
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    }
    // Any other value: the little-endian bytes of its payload.
    const int size = VarTypeDataSize(vt);
    // Kinds without a fixed payload size give an empty result.
    if (size < 1)
        return QByteArray();
    QByteArray out(size, '\0');
    switch (vt) {
    case varSingle: {
        const float f = FData.AsSingle();
        std::memcpy(out.data(), &f, 4);
        break;
    }
    case varDouble: case varDate: {
        const double d = FData.AsDouble();
        std::memcpy(out.data(), &d, 8);
        break;
    }
    case varCurrency: {
        // Copies the integer inside the Currency, not a floating-point form, so no digit is lost
        // to rounding.
        const int64_t c = FData.AsCurrency().Value;
        std::memcpy(out.data(), &c, 8);
        break;
    }
    case varBoolean: {
        // True is stored as -1, both bytes 0xFF, as a variant boolean is.
        const int16_t b = FData.AsBoolean() ? -1 : 0;
        std::memcpy(out.data(), &b, 2);
        break;
    }
    default: {
        // varUInt64 is read unsigned so that values above the signed 64-bit maximum survive. The
        // loop then writes the lowest byte first: 0x1234 with size 2 becomes 34 12.
        const uint64_t u = vt == varUInt64 ? FData.AsUInt64() : uint64_t(FData.AsInt64());
        for (int i = 0; i < size; ++i)
            out[i] = char((u >> (8 * i)) & 0xFF);
        break;
    }
    }
    return out;
}

void TZpParam::SetAsBytes(const QByteArray &Value)
{
    FDataType = ftVarBytes;
    SetAsVariant(Variant::FromBytes(Value));
}

void TZpParam::SetAsBlob(const QByteArray &Value)
{
    FDataType = ftBlob;
    SetAsVariant(Variant::FromBytes(Value));
}

TDateTime TZpParam::AsDateTime() const
{
    // Null reads as 0.0, which is also a valid date value, so IsNull has to be asked where the
    // difference matters.
    return IsNull() ? 0.0 : FData.AsDateTime();
}

void TZpParam::SetAsDateAs(TZpFieldType Type, TDateTime Value)
{
    FDataType = Type;
    SetAsVariant(Variant::FromDateTime(Value));
}

QString TZpParam::AsMemo() const
{
    return IsNull() ? QString() : FData.AsString();
}

void TZpParam::SetAsMemo(const QString &Value)
{
    FDataType = ftMemo;
    SetAsVariant(Variant(Value));
}

int TZpParam::GetDataSize() const
{
    // The size follows the data type first and the value second. Fixed types answer even when the
    // parameter is null, while text types count the terminator: "abc" needs 4 bytes as ftString
    // and 2 * (3 + 1) = 8 as ftWideString.
    switch (FDataType) {
    case ftUnknown:
        // No return follows, so this case and the default one depend on the call raising its
        // error.
        DatabaseErrorFmt(QStringLiteral("Field '%s' is of an unknown type"), {FName}, GetDataSet());
    case ftString: case ftMemo: case ftFixedChar:
        return int(AsAnsiString().size()) + 1;
    case ftSmallint: case ftWord: case ftBoolean:
        return 2;
    case ftInteger: case ftDate: case ftTime: case ftAutoInc: case ftLongWord: case ftSingle:
        return 4;
    case ftFloat: case ftCurrency: case ftDateTime: case ftLargeint:
        return 8;
    case ftShortint: case ftByte:
        return 1;
    case ftTimeStamp:
        return 16;
    case ftTimeStampOffset:
        return 20;
    case ftBytes: case ftVarBytes:
        // Both bounds are inclusive: an array from 0 to 9 holds 10 bytes. A value that is not an
        // array counts as 0.
        return FData.IsArray() ? FData.ArrayHighBound() - FData.ArrayLowBound() + 1 : 0;
    case ftBlob: case ftFmtMemo: case ftParadoxOle_deprecated: case ftDBaseOle_deprecated:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
        // Blob data is measured without a terminator, and an array is again counted by its bounds.
        if (FData.IsArray())
            return FData.ArrayHighBound() - FData.ArrayLowBound() + 1;
        if (FData.VarType() == varOleStr)
            return int(FData.StringRef().size()) * 2;
        if (FData.VarType() == varString)
            return int(FData.AnsiStringRef().size());
        return int(AsString().size());
    case ftCursor:
        return 0;
    case ftWideString: case ftFixedWideChar: case ftWideMemo:
        return 2 * (int(AsWideString().size()) + 1);
    default:
        DatabaseErrorFmt(QStringLiteral("Field '%s' is of an unsupported type"), {FName}, GetDataSet());
    }
}

void TZpParam::SetBlobData(const QByteArray &Bytes, int Size)
{
    // A Size beyond the end of Bytes takes all of it, and a negative one takes nothing.
    SetAsBlob(Bytes.left(std::max(Size, 0)));
}

void TZpParam::SetBlobData(const void *Buffer, int Size)
{
    // The clamp matters: QByteArray treats a negative length as a request to search for a
    // terminating zero, which binary data need not have. Buffer must hold at least Size readable
    // bytes, and they are copied.
    SetAsBlob(QByteArray(static_cast<const char *>(Buffer), std::max(Size, 0)));
}

void TZpParam::LoadFromFile(const QString &FileName, TZpBlobType BlobType)
{
    // Other programs may read the file meanwhile but not write to it. The stream is a local
    // object, so the file is closed even when loading raises.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream, BlobType);
}

void TZpParam::LoadFromStream(TStream *Stream, TZpBlobType BlobType)
{
    // Set before the value, so SetAsVariant does not deduce a type from the byte array.
    FDataType = BlobType;
    // The whole stream is loaded from its start, wherever the caller left the position. The stream
    // stays at its end and still belongs to the caller.
    Stream->SetPosition(0);
    const qint64 size = Stream->Size();
    QByteArray bytes(size, '\0');
    Stream->ReadBuffer(bytes.data(), size);
    SetAsVariant(Variant::FromBytes(bytes));
}

// --- assignment ---

void TZpParam::Assign(TPersistent *Source)
{
    // Parameters, fields and string lists are recognised by their run-time type. A string list
    // becomes one memo text, and any other source is left to the base class.
    if (auto *param = dynamic_cast<TZpParam *>(Source)) {
        AssignParam(param);
    } else if (auto *field = dynamic_cast<TZpField *>(Source)) {
        AssignField(field);
    } else if (auto *list = dynamic_cast<TStrings *>(Source)) {
        SetAsMemo(list->Text());
    } else {
        TCollectionItem::Assign(Source);
    }
}

void TZpParam::AssignTo(TPersistent *Dest)
{
    if (auto *field = dynamic_cast<TZpField *>(Dest)) {
        field->SetValue(FData);
        return;
    }
    TCollectionItem::AssignTo(Dest);
}

void TZpParam::AssignParam(TZpParam *Param)
{
    if (!Param)
        return;
    // Assigned directly, because SetDataType would convert or clear the old value that is replaced
    // next anyway. It must precede SetValue, which would otherwise deduce a type for an unknown
    // parameter.
    FDataType = Param->DataType();
    if (Param->IsNull())
        Clear();
    else
        SetValue(Param->FData);
    FName = Param->Name();
    // A parameter type already set here wins over the one of the source; just ptUnknown is filled
    // in.
    if (FParamType == ptUnknown)
        FParamType = Param->ParamType();
    FSize = Param->Size();
}

void TZpParam::AssignFieldValue(TZpField *Field, const Variant &Value)
{
    if (!Field)
        return;
    TZpFieldType type = Field->DataType();
    auto *str = dynamic_cast<TZpStringField *>(Field);
    // Fixed-length text fields get the fixed type. A memo field with a size above 255 is passed as
    // a plain string: size 300 turns ftMemo into ftString, while 255 leaves it ftMemo.
    if (type == ftString && str && str->FixedChar())
        type = ftFixedChar;
    else if (type == ftMemo && Field->Size() > 255)
        type = ftString;
    else if (type == ftWideString && str && str->FixedChar())
        type = ftFixedWideChar;
    else if (type == ftWideMemo && Field->Size() > 255)
        type = ftWideString;
    // The type has to come before the value: for a parameter without a dataset SetDataType clears
    // the value, so the reverse order would lose the new one.
    SetDataType(type);
    if (Value.IsNull())
        Clear();
    else
        SetValue(Value);
    // The size comes from the field, not from the value just stored, and is set for a null value
    // too.
    FSize = Field->DataSize();
}

void TZpParam::AssignField(TZpField *Field)
{
    if (!Field)
        return;
    // The value is read through the field's own variant access, so it is the one of the current
    // record. The parameter takes the field's name as well, which AssignFieldValue does not do.
    AssignFieldValue(Field, Field->AsVariant());
    FName = Field->FieldName();
}

QString TZpParam::GetDisplayName() const
{
    return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName;
}

bool TZpParam::IsEqual(const TZpParam *Value) const
{
    // The variant kinds must match before the values are compared, so an integer 5 and a double
    // 5.0 are different.
    if (!Value || FData.VarType() != Value->FData.VarType())
        return false;
    // Two Unassigned values are equal without a comparison; the kinds are already known to match.
    bool same = FData.IsEmpty();
    if (!same) {
        try {
            same = VarSameValue(FData, Value->FData);
        } catch (const Exception &) {
            // Values that cannot be compared count as different, so the caller gets an answer and
            // no exception. FSize plays no part in the result.
            same = false;
        }
    }
    return same && FName == Value->FName && FDataType == Value->FDataType &&
           IsNull() == Value->IsNull() && FParamType == Value->FParamType;
}

// ---------------------------------------------------------------------------------------------
// TZpParams

TZpParams::TZpParams(TPersistent *Owner)
    : TCollection([this](TCollection *) -> TCollectionItem * { return GetParamClass()(nullptr); }),
      FOwner(Owner)
{
}

TZpParam *TZpParams::Items(int Index) const
{
    return static_cast<TZpParam *>(TCollection::Items(Index));
}

void TZpParams::SetItems(int Index, TZpParam *Value)
{
    Items(Index)->Assign(Value);
}

TZpDataSet *TZpParams::GetDataSet() const
{
    // The owner may be another persistent object or null; both give nullptr. The parameters of
    // such a list lose their value when their data type changes.
    return dynamic_cast<TZpDataSet *>(FOwner);
}

TZpParam *TZpParams::AddParameter()
{
    return static_cast<TZpParam *>(Add());
}

void TZpParams::AddParam(TZpParam *Value)
{
    Value->SetCollection(this);
}

void TZpParams::RemoveParam(TZpParam *Value)
{
    // The test protects a parameter that sits in another list. A removed parameter is not deleted
    // here.
    if (Value->Collection() == this)
        Value->SetCollection(nullptr);
}

TZpParam *TZpParams::CreateParam(TZpFieldType FldType, const QString &ParamName, TZpParamType ParamType)
{
    // The name is not checked for duplicates. A second parameter of the same name can be reached
    // by index, but FindParam returns the first.
    TZpParam *param = AddParameter();
    param->SetParamType(ParamType);
    param->SetName(ParamName);
    param->SetDataType(FldType);
    return param;
}

TZpParam *TZpParams::FindParam(const QString &Value) const
{
    for (int i = 0; i < Count(); ++i) {
        TZpParam *param = Items(i);
        // Names are compared without regard to case, and the list is walked from the start, so the
        // cost grows with the number of parameters.
        if (AnsiSameText(param->Name(), Value))
            return param;
    }
    return nullptr;
}

TZpParam *TZpParams::ParamByName(const QString &Value) const
{
    TZpParam *param = FindParam(Value);
    if (!param)
        DatabaseErrorFmt(QStringLiteral("Parameter '%s' not found"), {Value}, GetDataSet());
    return param;
}

Variant TZpParams::GetParamValue(const QString &ParamName) const
{
    // One name gives the plain value, a list gives a variant array in the order of the names:
    // "A;B" returns elements 0 and 1. An unknown name raises before an array is created.
    if (!ParamName.contains(QLatin1Char(';')))
        return ParamByName(ParamName)->Value();
    std::vector<TZpParam *> list;
    GetParamList(&list, ParamName);
    Variant result = VarArrayCreate({0, int(list.size()) - 1}, varVariant);
    for (size_t i = 0; i < list.size(); ++i)
        result.PutElement(int(i), list[i]->Value());
    return result;
}

void TZpParams::SetParamValue(const QString &ParamName, const Variant &Value)
{
    if (!ParamName.contains(QLatin1Char(';'))) {
        ParamByName(ParamName)->SetValue(Value);
        return;
    }
    // All names are resolved before the first value is written, so an unknown name changes no
    // parameter. Value must be an array with an element for each name, counted from 0.
    std::vector<TZpParam *> list;
    GetParamList(&list, ParamName);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetValue(Value.GetElement(int(i)));
}

void TZpParams::GetParamList(std::vector<TZpParam *> *List, const QString &ParamNames) const
{
    // The position counts from 1, and ExtractFieldName moves it past the name it returns, which is
    // what ends the loop. With a null List the call still checks that each name exists.
    int pos = 1;
    while (pos <= ParamNames.length()) {
        TZpParam *param = ParamByName(ExtractFieldName(ParamNames, pos));
        if (List)
            List->push_back(param);
    }
}

bool TZpParams::IsEqual(const TZpParams *Value) const
{
    if (!Value || Count() != Value->Count())
        return false;
    // Compared position by position: the same parameters in another order are not equal.
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->IsEqual(Value->Items(i)))
            return false;
    return true;
}

void TZpParams::AssignTo(TPersistent *Dest)
{
    if (auto *params = dynamic_cast<TZpParams *>(Dest)) {
        // Turns the call round so that the target list does the copying with its own Assign.
        params->Assign(this);
        return;
    }
    TCollection::AssignTo(Dest);
}
