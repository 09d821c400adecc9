/*
 * Gives each field its link to a dataset and keeps the dataset's ordered field list and its name
 * dictionary in step. A field holds no record data itself: reads and writes go through GetData and
 * SetData to the dataset, and the typed accessors of the base mostly refuse with an error. Joining
 * or leaving a list needs an inactive dataset, and the name is checked before anything is altered.
 * Changes to properties, order or membership end in a DataEvent on the dataset, so that listeners
 * can follow.
 */
#include "package/dataset/ZpDatasetFields.h"

#include "package/dataset/ZpDataset.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// TZpField

const TZpFieldClassRec TZpField::StaticClass = {
    "TZpField", [](TComponent *Owner) -> TZpField * { return new TZpField(Owner); },
    &TZpField::CheckTypeSize, &TZpField::IsBlob};

TZpField::TZpField(TComponent *AOwner) : TComponent(AOwner) {}

TZpField::~TZpField()
{
    if (FDataSet) {
        // A field leaving an open dataset closes it first; a failing close must not escape.
        try {
            FDataSet->Close();
        } catch (...) {
        }
        if (FFields)
            FFields->Remove(this);
    }
}

// The base accepts no size but 0. SetSize reaches this check through the class record, so another
// field class can put its own rule there.
void TZpField::CheckTypeSize(int Value)
{
    if (Value != 0)
        DatabaseError(QStringLiteral("Invalid field size"));
}

void TZpField::FieldError(const QString &Message, std::initializer_list<TVarRec> Args) const
{
    DatabaseErrorFmt(Message, Args);
}

EZpDatabaseError TZpField::AccessError(const QString &TypeName) const
{
    // The exception is returned, not thrown, so that the callers write the throw themselves and
    // their non-void bodies need no return value.
    return EZpDatabaseError(QStringLiteral("Cannot access field '%1' as type %2").arg(DisplayName(), TypeName));
}

void TZpField::SetDataSet(TZpDataSet *ADataSet)
{
    if (ADataSet == FDataSet)
        return;
    // Every check first, so that a refused move changes nothing.
    if (FDataSet)
        FDataSet->CheckInactive();
    if (ADataSet) {
        ADataSet->CheckInactive();
        ADataSet->Fields()->CheckFieldName(FFieldName);
    }
    // Remove resets FFields and Add sets it again, so neither is assigned here. FDataSet changes
    // last, which means the list events raised by both calls run while the field still points to
    // its previous dataset.
    if (FDataSet && FFields)
        FFields->Remove(this);
    if (ADataSet)
        ADataSet->Fields()->Add(this);
    FDataSet = ADataSet;
}

void TZpField::SetFieldName(const QString &Value)
{
    if (FDataSet)
        FDataSet->CheckInactive();
    // The comparison ignores case, so assigning "Id" to a field named "ID" returns here and the
    // old spelling stays.
    if (AnsiSameText(Value, FFieldName))
        return;
    if (FFields) {
        // The check raises before the old key is removed, so a refused name leaves the dictionary
        // intact. The old key must go while FFieldName still holds the old name, and the new one
        // is inserted after the assignment.
        FFields->CheckFieldName(Value);
        FFields->FDict.remove(TZpFields::Key(FFieldName));
    }
    FFieldName = Value;
    if (FFields)
        FFields->FDict.insert(TZpFields::Key(FFieldName), this);
    if (FDataSet)
        FDataSet->Fields()->Changed();
}

void TZpField::SetReadOnly(bool Value)
{
    if (FReadOnly != Value) {
        FReadOnly = Value;
        PropertyChanged(true);
    }
}

void TZpField::SetVisible(bool Value)
{
    if (FVisible != Value) {
        FVisible = Value;
        PropertyChanged(true);
    }
}

int TZpField::DisplayWidth() const
{
    // A width of zero or less means "not set" and falls back to the class default.
    return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth();
}

void TZpField::SetDisplayWidth(int Value)
{
    if (FDisplayWidth != Value) {
        FDisplayWidth = Value;
        PropertyChanged(true);
    }
}

int TZpField::Index() const
{
    return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1;
}

void TZpField::SetIndex(int Value)
{
    if (FFields)
        FFields->SetFieldIndex(this, Value);
}

void TZpField::SetSize(int Value)
{
    if (FDataSet)
        FDataSet->CheckInactive();
    // Validation comes before the assignment, so a rejected size leaves FSize as it was.
    ClassType()->CheckTypeSize(Value);
    FSize = Value;
}

bool TZpField::IsIndexField() const
{
    return FDataSet ? FDataSet->GetIsIndexField(const_cast<TZpField *>(this)) : false;
}

bool TZpField::GetCanModify()
{
    // A field whose number is below 1 cannot be modified, whatever its read-only flag says.
    return FieldNo() >= 1 && !FReadOnly;
}

// --- primitive access ---

bool TZpField::GetData(QByteArray &Buffer, bool NativeFormat)
{
    // FieldError has to leave by exception, because the next statement dereferences FDataSet. The
    // other accessors with this test rely on the same thing.
    if (!FDataSet)
        FieldError(QStringLiteral("Field '%s' has no dataset"), {DisplayName()});
    return FDataSet->GetFieldData(this, Buffer, NativeFormat);
}

void TZpField::SetData(const QByteArray &Buffer, bool NativeFormat)
{
    if (!FDataSet)
        FieldError(QStringLiteral("Field '%s' has no dataset"), {DisplayName()});
    FDataSet->SetFieldData(this, Buffer, NativeFormat);
}

bool TZpField::GetIsNull()
{
    // Only the result of GetData matters here: false means null. The empty buffer is a throwaway,
    // so no value is wanted back.
    QByteArray none;
    return !GetData(none);
}

void TZpField::Clear()
{
    // Null is written as an empty buffer. SetAsBytes with an empty array hands over the same empty
    // buffer, though with NativeFormat false.
    SetData(QByteArray());
}

void TZpField::CopyData(const QByteArray &Source, QByteArray &Dest)
{
    // Dest grows to DataSize but is never shrunk. With a DataSize of 8 and a Source of 5 bytes, 5
    // bytes are copied and the last 3 of the 8 are not written by the copy.
    const int n = DataSize();
    if (Dest.size() < n)
        Dest.resize(n);
    std::copy_n(Source.constData(), std::min<qsizetype>(n, Source.size()), Dest.data());
}

QByteArray &TZpField::IOBuf(int Bytes)
{
    // A buffer supplied through FIOBuffer takes precedence over the field's own. The returned
    // reference is to reused storage, so its contents last only until the next read that uses the
    // same buffer.
    QByteArray &b = FIOBuffer ? *FIOBuffer : FLocalIOBuffer;
    const int need = std::max(Bytes, IOSize());
    if (b.size() < need)
        b.resize(need);
    return b;
}

bool TZpField::ReadFixed(char *Value, int Bytes)
{
    const char *Data = nullptr;
    int Size = 0;
    bool Present = false;
    // The fast path copies straight from the dataset's memory and skips the buffer. When peeking
    // is not possible, the code below does an ordinary GetData.
    if (FDataSet && FDataSet->PeekFieldData(this, Data, Size, Present)) {
        if (!Present)
            return false;
        // The clamp keeps the copy inside Value. For Bytes = 8, a Size of 12 copies 8 bytes, while
        // a Size of 4 copies 4 and leaves the other 4 as the caller set them.
        std::memcpy(Value, Data, size_t(std::clamp(Size, 0, Bytes)));
        return true;
    }
    QByteArray &buf = IOBuf(Bytes);
    // The buffer is reused between reads, so it is zeroed first; otherwise a short read would
    // return leftovers of an earlier value.
    std::memset(buf.data(), 0, size_t(Bytes));
    if (!GetData(buf))
        return false;
    std::memcpy(Value, buf.constData(), size_t(Bytes));
    return true;
}

// --- typed access of the base: convert or refuse ---

bool TZpField::GetAsBoolean() { throw AccessError(QStringLiteral("Boolean")); }
TDateTime TZpField::GetAsDateTime() { throw AccessError(QStringLiteral("DateTime")); }
double TZpField::GetAsFloat() { throw AccessError(QStringLiteral("Float")); }
int32_t TZpField::GetAsInteger() { throw AccessError(QStringLiteral("Integer")); }
int64_t TZpField::GetAsLargeInt() { throw AccessError(QStringLiteral("Int64")); }
uint32_t TZpField::GetAsLongWord() { throw AccessError(QStringLiteral("LongWord")); }
float TZpField::GetAsSingle() { throw AccessError(QStringLiteral("Single")); }
TSQLTimeStamp TZpField::GetAsSQLTimeStamp() { throw AccessError(QStringLiteral("SQLTimeStamp")); }
TSQLTimeStampOffset TZpField::GetAsSQLTimeStampOffset() { throw AccessError(QStringLiteral("SQLTimeStampOffset")); }
Variant TZpField::GetAsVariant() { throw AccessError(QStringLiteral("Variant")); }

void TZpField::SetAsBoolean(bool) { throw AccessError(QStringLiteral("Boolean")); }
void TZpField::SetAsDateTime(TDateTime) { throw AccessError(QStringLiteral("DateTime")); }
void TZpField::SetAsFloat(double) { throw AccessError(QStringLiteral("Float")); }
void TZpField::SetAsInteger(int32_t) { throw AccessError(QStringLiteral("Integer")); }
void TZpField::SetAsLargeInt(int64_t) { throw AccessError(QStringLiteral("Int64")); }
void TZpField::SetAsLongWord(uint32_t) { throw AccessError(QStringLiteral("LongWord")); }
void TZpField::SetAsSingle(float) { throw AccessError(QStringLiteral("Single")); }
void TZpField::SetAsSQLTimeStamp(const TSQLTimeStamp &) { throw AccessError(QStringLiteral("SQLTimeStamp")); }
void TZpField::SetAsSQLTimeStampOffset(const TSQLTimeStampOffset &)
{
    throw AccessError(QStringLiteral("SQLTimeStampOffset"));
}
void TZpField::SetAsString(const QString &) { throw AccessError(QStringLiteral("String")); }
void TZpField::SetVarValue(const Variant &) { throw AccessError(QStringLiteral("Variant")); }

// The Extended and Currency forms go through the Float accessors, so with the base versions of
// those they end in the Float access error.
double TZpField::GetAsExtended() { return GetAsFloat(); }
void TZpField::SetAsExtended(double Value) { SetAsFloat(Value); }

Currency TZpField::GetAsCurrency() { return Currency::FromDouble(GetAsFloat()); }
void TZpField::SetAsCurrency(Currency Value) { SetAsFloat(Value.ToDouble()); }

// Reading as text does not raise in the base: it yields the class description instead of a value.
// Writing text still raises through SetAsString.
QString TZpField::GetAsString() { return GetClassDesc(); }
QString TZpField::GetAsWideString() { return GetAsString(); }
void TZpField::SetAsWideString(const QString &Value) { SetAsString(Value); }
QByteArray TZpField::GetAsAnsiString() { return ToAnsi(GetAsString()); }
void TZpField::SetAsAnsiString(const QByteArray &Value) { SetAsString(FromAnsi(Value)); }

QByteArray TZpField::GetAsBytes()
{
    QByteArray buf(DataSize(), '\0');
    // A null field comes back as an empty array, not as DataSize zero bytes.
    if (!GetData(buf, false))
        return QByteArray();
    return buf;
}

void TZpField::SetAsBytes(const QByteArray &Value)
{
    SetData(Value, false);
}

Variant TZpField::GetAsByteArray()
{
    // The buffer is sized by Size here, whereas GetAsBytes uses DataSize. Null gives a Null
    // variant.
    QByteArray buf(Size(), '\0');
    if (!GetData(buf, false))
        return Null();
    return Variant::FromBytes(buf);
}

void TZpField::SetAsByteArray(const Variant &Value)
{
    if (Value.VarType() == (varArray | varByte) && VarArrayDimCount(Value) == 1) {
        // Bounds need not start at 0: low 1 and high 4 give 4 elements. An array longer than
        // DataSize falls through to the error, as does anything that is not a one-dimensional byte
        // array.
        const int n = VarArrayHighBound(Value, 1) - VarArrayLowBound(Value, 1) + 1;
        if (n <= DataSize()) {
            SetData(Value.AsBytes(), false);
            return;
        }
    }
    FieldError(QStringLiteral("Invalid variant type or size for field '%s'"), {DisplayName()});
}

void TZpField::SetAsVariant(const Variant &Value)
{
    // Null is diverted to Clear, so SetVarValue does not receive it from here.
    if (Value.IsNull())
        Clear();
    else
        SetVarValue(Value);
}

QString TZpField::GetClassDesc()
{
    // A class named TBlobField loses its "T" and "Field" and becomes "(Blob)" for a null field and
    // "(BLOB)" for one with data, so the letter case shows whether there is a value.
    QString name = ClassNameStr();
    if (name.startsWith(u'T'))
        name.remove(0, 1);
    if (name.endsWith(QStringLiteral("Field"), Qt::CaseInsensitive))
        name.chop(5);
    name = u'(' + name + u')';
    return IsNull() ? name : AnsiUpperCase(name);
}

QString TZpField::GetText(bool)
{
    return GetAsString();
}

void TZpField::SetText(const QString &Value)
{
    SetAsString(Value);
}

void TZpField::AssignValue(const TVarRec &Value)
{
    switch (Value.VType()) {
    case TVarRec::vtInteger:
        SetAsInteger(int32_t(Value.AsInt64()));
        return;
    case TVarRec::vtInt64:
        // 64-bit values travel as variants, because SetAsInteger would cut them to 32 bits.
        SetAsVariant(Variant(static_cast<long long>(Value.AsInt64())));
        return;
    case TVarRec::vtUInt64:
        SetAsVariant(Variant(static_cast<unsigned long long>(Value.AsUInt64())));
        return;
    case TVarRec::vtExtended:
        SetAsExtended(Value.AsDouble());
        return;
    case TVarRec::vtCurrency:
        SetAsCurrency(Currency::FromScaled(Value.AsInt64()));
        return;
    case TVarRec::vtString:
    case TVarRec::vtChar:
        SetAsString(Value.AsString());
        return;
    case TVarRec::vtPointer:
        // A null pointer leaves the field unchanged, while any other pointer goes on to the error.
        // This differs from the TObject overload, where null clears the field.
        if (Value.AsUInt64() == 0)
            return;
        break;
    }
    FieldError(QStringLiteral("Invalid value for field '%s'"), {DisplayName()});
}

void TZpField::AssignValue(const Variant &Value)
{
    // An empty variant means "no change"; a Null variant is not empty and clears the field through
    // SetAsVariant.
    if (!Value.IsEmpty())
        SetAsVariant(Value);
}

void TZpField::AssignValue(TObject *Value)
{
    if (!Value) {
        Assign(nullptr);
        return;
    }
    auto *p = dynamic_cast<TPersistent *>(Value);
    if (!p)
        FieldError(QStringLiteral("Invalid value for field '%s'"), {DisplayName()});
    Assign(p);
}

void TZpField::Assign(TPersistent *Source)
{
    if (!Source) {
        Clear();
        return;
    }
    if (auto *src = dynamic_cast<TZpField *>(Source)) {
        // The value is copied as a variant, so the two fields may differ in type, and a Null
        // source clears this field.
        SetAsVariant(src->AsVariant());
        return;
    }
    TComponent::Assign(Source);
}

// --- notifications ---

void TZpField::PropertyChanged(bool LayoutAffected)
{
    // Nothing is sent while the dataset is closed, so properties can be set up beforehand without
    // raising events.
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TZpField::FocusControl()
{
    if (FDataSet && FDataSet->Active()) {
        TZpField *field = this;
        // The event carries the address of the local pointer, not the field itself as in
        // DataChanged. That address is valid only until DataEvent returns, so a handler must not
        // keep it.
        FDataSet->DataEvent(deFocusControl, int64_t(reinterpret_cast<intptr_t>(&field)));
    }
}

void TZpField::DataChanged()
{
    // Unlike the other notifications, this one needs an attached dataset and raises the event
    // without testing Active.
    FDataSet->DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(this)));
}

void TZpField::Change()
{
    if (OnChange)
        OnChange(this);
}

void TZpField::CheckInactive()
{
    if (FDataSet)
        FDataSet->CheckInactive();
}

Variant TZpField::NewValue()
{
    if (!FDataSet)
        FieldError(QStringLiteral("Field '%s' has no dataset"), {DisplayName()});
    return FDataSet->GetStateFieldValue(dsNewValue, this);
}

void TZpField::SetNewValue(const Variant &Value)
{
    if (!FDataSet)
        FieldError(QStringLiteral("Field '%s' has no dataset"), {DisplayName()});
    FDataSet->SetStateFieldValue(dsNewValue, this, Value);
}

Variant TZpField::OldValue()
{
    if (!FDataSet)
        FieldError(QStringLiteral("Field '%s' has no dataset"), {DisplayName()});
    // A record being inserted has no earlier version, so the dataset is not asked.
    if (FDataSet->State() == dsInsert)
        return Unassigned();
    return FDataSet->GetStateFieldValue(dsOldValue, this);
}

Variant TZpField::CurValue()
{
    if (!FDataSet)
        FieldError(QStringLiteral("Field '%s' has no dataset"), {DisplayName()});
    return FDataSet->GetStateFieldValue(dsCurValue, this);
}

void TZpField::SetFieldProps(TZpFieldDef *FieldDef)
{
    SetFieldType(FieldDef->DataType());
    // SetSize demands an inactive dataset and checks the size against the field class, so a
    // definition can be refused here after the type has already been set.
    SetSize(FieldDef->Size());
    SetRequired(FieldDef->Attributes().Contains(faRequired));
    SetReadOnly(FieldDef->Attributes().Contains(faReadonly));
}

void TZpField::SetFieldDefProps(TZpFieldDef *FieldDef)
{
    FieldDef->SetDataType(DataType());
    FieldDef->SetSize(Size());
    // The set is built from nothing and replaces the definition's own, so attributes other than
    // these two do not survive.
    TZpFieldAttributes attrs;
    if (Required())
        attrs.Include(faRequired);
    if (ReadOnly())
        attrs.Include(faReadonly);
    FieldDef->SetAttributes(attrs);
}

// ---------------------------------------------------------------------------------------------
// TZpFields

static TZpFields *CreateFields(TZpDataSet *DataSet)
{
    return new TZpFields(DataSet);
}
// A variable and not a constant, so it can be pointed at a function that builds a derived list.
TZpFieldsClass DefaultFieldsClass = CreateFields;

bool TZpFieldsEnumerator::MoveNext()
{
    // With 3 fields the index moves up to 2 and the next call returns false. The count is read
    // again at each step.
    if (FIndex < FFields->Count() - 1) {
        ++FIndex;
        return true;
    }
    return false;
}

TZpField *TZpFieldsEnumerator::Current() const
{
    return FFields->Fields(FIndex);
}

TZpFields::TZpFields(TZpDataSet *DataSet) : FDataSet(DataSet) {}

TZpFields::~TZpFields()
{
    Clear();
}

QString TZpFields::Key(const QString &FieldName)
{
    // Every insert, removal and lookup in the dictionary must use this key; it is what makes field
    // names case-insensitive.
    return AnsiLowerCase(FieldName);
}

TZpField *TZpFields::Fields(int Index) const
{
    if (Index < 0 || Index >= Count())
        DatabaseErrorFmt(QStringLiteral("List index out of bounds (%d)"), {Index}, FDataSet);
    return FList[size_t(Index)];
}

void TZpFields::SetFields(int Index, TZpField *Value)
{
    // Copies the value into the field already at that position; the list keeps its own object. A
    // null Value clears that field.
    Fields(Index)->Assign(Value);
}

void TZpFields::Add(TZpField *Field)
{
    // Duplicates are not tested here, so the caller runs CheckFieldName first, as SetDataSet does.
    // A repeated name would take over the dictionary entry while both fields stayed in the list.
    FDict.insert(Key(Field->FieldName()), Field);
    FList.push_back(Field);
    Field->FFields = this;
    Changed();
}

void TZpFields::Remove(TZpField *Field)
{
    auto it = std::find(FList.begin(), FList.end(), Field);
    if (it == FList.end())
        return;
    // The key comes from the current name, so a rename has to update the dictionary at once, as
    // SetFieldName does. The field is only detached, not deleted, and its FDataSet is left to the
    // caller.
    FDict.remove(Key(Field->FieldName()));
    Field->FFields = nullptr;
    FList.erase(it);
    Changed();
}

void TZpFields::Clear()
{
    // The list owns its fields and deletes them here. One change event follows the whole loop, and
    // an empty list sends none.
    bool freed = false;
    while (!FList.empty()) {
        TZpField *field = FList.back();
        FDict.remove(Key(field->FieldName()));
        // Detached first, so that the field's destructor neither closes the dataset nor
        // removes itself a second time.
        field->FDataSet = nullptr;
        field->FFields = nullptr;
        FList.pop_back();
        delete field;
        freed = true;
    }
    if (freed)
        Changed();
}

int TZpFields::IndexOf(const TZpField *Field) const
{
    auto it = std::find(FList.begin(), FList.end(), Field);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

void TZpFields::CheckFieldName(const QString &FieldName) const
{
    if (FieldName.isEmpty())
        DatabaseError(QStringLiteral("Field name missing"), FDataSet);
    if (FindField(FieldName))
        DatabaseErrorFmt(QStringLiteral("Duplicate field name '%s'"), {FieldName}, FDataSet);
}

void TZpFields::CheckFieldNames(const QString &FieldNames) const
{
    // ExtractFieldName takes pos by reference and moves it past each name, which ends the loop. An
    // unknown name raises in FieldByName; an empty string checks nothing.
    int pos = 1;
    while (pos <= FieldNames.size())
        FieldByName(ExtractFieldName(FieldNames, pos));
}

TZpField *TZpFields::FindField(const QString &FieldName) const
{
    return FDict.value(Key(FieldName), nullptr);
}

TZpField *TZpFields::FieldByName(const QString &FieldName) const
{
    TZpField *field = FindField(FieldName);
    if (!field)
        DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FieldName}, FDataSet);
    return field;
}

TZpField *TZpFields::FieldByNumber(int FieldNo) const
{
    // The first match in list order wins, and a missing number gives nullptr, where FieldByName
    // would raise.
    for (TZpField *field : FList)
        if (field->FieldNo() == FieldNo)
            return field;
    return nullptr;
}

void TZpFields::GetFieldNames(TStrings *List) const
{
    List->BeginUpdate();
    try {
        List->Clear();
        for (TZpField *field : FList)
            List->Add(field->FieldName());
    } catch (...) {
        // EndUpdate must match BeginUpdate even on failure, or the list would stay in its updating
        // state.
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

void TZpFields::SetFieldIndex(TZpField *Field, int Value)
{
    const int cur = IndexOf(Field);
    if (cur < 0)
        return;
    // Out-of-range positions are pulled to the nearest end: with 4 fields, 9 becomes 3.
    Value = std::clamp(Value, 0, Count() - 1);
    if (Value == cur)
        return;
    // Erasing first makes Value the final position. Moving A to 2 in A B C D leaves B C D, and the
    // insert gives B C A D.
    FList.erase(FList.begin() + cur);
    FList.insert(FList.begin() + Value, Field);
    Field->PropertyChanged(true);
    Changed();
}

// Positive numbers come first in ascending order and the rest follow: 3, 0, 1, -1 becomes 1, 3, 0,
// -1. The dictionary needs no update, since no name changes.
void TZpFields::SortByFieldNo()
{
    // Unnumbered fields compare equal among themselves; the stable sort keeps their order.
    std::stable_sort(FList.begin(), FList.end(), [](TZpField *a, TZpField *b) {
        const int na = a->FieldNo(), nb = b->FieldNo();
        if (na > 0 && nb > 0)
            return na < nb;
        return na > 0 && nb <= 0;
    });
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(deLayoutChange, 0);
    Changed();
}

void TZpFields::Changed()
{
    // A dataset under destruction gets no event, for instance when the list's destructor clears
    // its fields at that time.
    if (FDataSet && !FDataSet->ComponentState().Contains(csDestroying))
        FDataSet->DataEvent(deFieldListChange, 0);
}
