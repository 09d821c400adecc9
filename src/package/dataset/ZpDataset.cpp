#include "package/dataset/ZpDataset.h"

#include "platform/DateUtils.h"
#include "platform/Streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TZpDataSet::TZpDataSet(TComponent *AOwner) : TComponent(AOwner)
{
    FFieldDefs = DefaultFieldDefsClass(this);
    FFields = DefaultFieldsClass(this);
}

TZpDataSet::~TZpDataSet()
{
    Destroying();
    try {
        Close();
    } catch (...) {
    }
    delete FFields;
    FFields = nullptr;
    delete FFieldDefs;
    FFieldDefs = nullptr;
}

int TZpDataSet::FieldCount() const
{
    return FFields->Count();
}

TZpField *TZpDataSet::FindField(const QString &FieldName) const
{
    return FFields->FindField(FieldName);
}

TZpField *TZpDataSet::FieldByName(const QString &FieldName) const
{
    TZpField *field = FindField(FieldName);
    if (!field)
        DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FieldName}, const_cast<TZpDataSet *>(this));
    return field;
}

TZpField *TZpDataSet::FieldByNumber(int FieldNo) const
{
    return FFields->FieldByNumber(FieldNo);
}

void TZpDataSet::SetState(TZpDataSetState Value)
{
    if (FState != Value) {
        FState = Value;
        DataEvent(deUpdateState, 0);
    }
}

void TZpDataSet::SetActive(bool Value)
{
    if (Value == Active())
        return;
    if (Value) {
        InternalOpen();
        SetState(dsBrowse);
    } else {
        SetState(dsInactive);
        FreeFieldBuffers();
        InternalClose();
    }
}

void TZpDataSet::CheckInactive()
{
    if (Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), this);
}

void TZpDataSet::CheckActive()
{
    if (FState == dsInactive)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
}

void TZpDataSet::DataEvent(TZpDataEvent Event, int64_t Info)
{
    if (Event == deFieldChange && Info)
        reinterpret_cast<TZpField *>(intptr_t(Info))->Change();
}

TZpFieldClass TZpDataSet::GetFieldClass(TZpFieldType FieldType)
{
    return DefaultFieldClasses[FieldType];
}

TZpFieldClass TZpDataSet::GetFieldClass(TZpFieldDef *FieldDef)
{
    return GetFieldClass(FieldDef->DataType());
}

void TZpDataSet::SetFieldProps(TZpField *Field, TZpFieldDef *FieldDef)
{
    Field->SetFieldProps(FieldDef);
}

void TZpDataSet::SetFieldDefProps(TZpField *Field, TZpFieldDef *FieldDef)
{
    Field->SetFieldDefProps(FieldDef);
}

void TZpDataSet::InitFieldDefs()
{
    InternalInitFieldDefs();
}

bool TZpDataSet::GetIsIndexField(TZpField *)
{
    return false;
}

void TZpDataSet::FreeFieldBuffers()
{
    for (TZpField *field : *FFields)
        field->FreeBuffers();
}

void TZpDataSet::BindFields(bool Binding)
{
    FIOBufferSize = 0;
    int blobs = 0;
    for (TZpField *field : *FFields) {
        if (Binding) {
            const int index = FFieldDefs->IndexOf(field->FullName());
            if (index < 0)
                DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {field->DisplayName()}, this);
            field->SetFieldNo(index + FFieldNoOfs);
            if (field->ClassType()->IsBlob()) {
                field->FSize = FFieldDefs->Items(index)->Size();
                field->SetOffset(blobs++);
            }
            FIOBufferSize = std::max(FIOBufferSize, field->IOSize());
        } else {
            field->SetFieldNo(0);
            field->SetIOBuffer(nullptr);
        }
    }
    if (Binding) {
        FIOSharedBuffer = QByteArray(FIOBufferSize, '\0');
        FIOTempBuffer = QByteArray(FIOBufferSize, '\0');
        for (TZpField *field : *FFields)
            field->SetIOBuffer(&FIOSharedBuffer);
    } else {
        FIOSharedBuffer.clear();
        FIOTempBuffer.clear();
    }
}

bool TZpDataSet::GetFieldData(TZpField *, QByteArray &)
{
    return false;
}

void TZpDataSet::SetFieldData(TZpField *, const QByteArray &) {}

bool TZpDataSet::GetFieldData(TZpField *Field, QByteArray &Buffer, bool NativeFormat)
{
    if (NativeFormat || Buffer.isEmpty())
        return GetFieldData(Field, Buffer);
    const int need = std::max(FIOBufferSize, Field->IOSize());
    if (FIOTempBuffer.size() < need)
        FIOTempBuffer.resize(need);
    if (Field->DataType() == ftBytes)
        std::memset(FIOTempBuffer.data(), 0, size_t(Field->IOSize()));
    const bool result = GetFieldData(Field, FIOTempBuffer);
    if (result)
        DataConvert(Field, FIOTempBuffer, Buffer, false);
    return result;
}

void TZpDataSet::SetFieldData(TZpField *Field, const QByteArray &Buffer, bool NativeFormat)
{
    if (NativeFormat || Buffer.isEmpty()) {
        SetFieldData(Field, Buffer);
        return;
    }
    const int need = std::max(FIOBufferSize, Field->IOSize());
    if (FIOTempBuffer.size() < need)
        FIOTempBuffer.resize(need);
    if (Field->DataType() == ftBytes)
        std::memset(FIOTempBuffer.data(), 0, size_t(Field->IOSize()));
    DataConvert(Field, Buffer, FIOTempBuffer, true);
    SetFieldData(Field, FIOTempBuffer);
}

namespace {

// Copies a zero-terminated string of Unit-byte characters: at most MaxChars characters, then
// the terminator, never beyond the destination.
void CopyTerminated(const QByteArray &Source, QByteArray &Dest, int Unit, int MaxChars)
{
    const qsizetype destChars = Dest.size() / Unit;
    if (destChars == 0)
        return;
    qsizetype n = 0;
    const qsizetype srcChars = Source.size() / Unit;
    while (n < srcChars && n < MaxChars && n < destChars - 1) {
        bool zero = true;
        for (int b = 0; b < Unit; ++b)
            zero = zero && Source.at(n * Unit + b) == '\0';
        if (zero)
            break;
        ++n;
    }
    std::memcpy(Dest.data(), Source.constData(), size_t(n * Unit));
    std::memset(Dest.data() + n * Unit, 0, size_t(Unit));
}

void PutBytes(QByteArray &Dest, const void *Data, size_t Size)
{
    std::memcpy(Dest.data(), Data, std::min(Size, size_t(Dest.size())));
}

} // namespace

void TZpDataSet::DataConvert(TZpField *Field, const QByteArray &Source, QByteArray &Dest, bool ToNative)
{
    switch (Field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
        if (ToNative) {
            const TDateTime dt = ReadLE<double>(Source.constData());
            const TTimeStamp ts = DateTimeToTimeStamp(dt);
            char native[8];
            if (Field->DataType() == ftDate)
                WriteLE<int32_t>(native, ts.Date);
            else if (Field->DataType() == ftTime)
                WriteLE<int32_t>(native, ts.Time);
            else
                WriteLE<double>(native, TimeStampToMSecs(ts));
            // A destination shorter than 9 bytes takes only what it holds.
            const size_t width = Field->DataType() == ftDateTime ? 8 : 4;
            PutBytes(Dest, native, std::min<size_t>(width, Dest.size() < 9 ? size_t(Dest.size()) : 8));
        } else {
            TTimeStamp ts;
            if (Field->DataType() == ftDate) {
                ts.Date = ReadLE<int32_t>(Source.constData());
                ts.Time = 0;
            } else if (Field->DataType() == ftTime) {
                ts.Date = DateDelta;
                ts.Time = ReadLE<int32_t>(Source.constData());
            } else {
                // A value that does not split into day and milliseconds reads as day 0.
                const double ms = ReadLE<double>(Source.constData());
                try {
                    ts = (std::isfinite(ms) && std::fabs(ms) < 1e17) ? MSecsToTimeStamp(ms) : TTimeStamp{};
                } catch (const Exception &) {
                    ts = TTimeStamp{};
                }
            }
            // Composed directly: day 0 is no valid date for the platform, yet it must read.
            const double day = double(ts.Date) - DateDelta;
            const double frac = double(ts.Time) / MSecsPerDay;
            const TDateTime dt = day < 0 ? day - frac : day + frac;
            char out[8];
            WriteLE<double>(out, dt);
            PutBytes(Dest, out, 8);
        }
        break;
    }
    case ftString:
    case ftFixedChar:
        CopyTerminated(Source, Dest, 1, Field->Size() + 1);
        break;
    case ftWideString:
    case ftFixedWideChar:
        CopyTerminated(Source, Dest, 2, Field->Size() + 1);
        break;
    case ftBytes:
        if (ToNative)
            PutBytes(Dest, Source.constData(), size_t(Source.size()));
        else
            PutBytes(Dest, Source.constData(), std::min<size_t>(Source.size(), size_t(Field->DataSize())));
        break;
    case ftVarBytes:
        if (ToNative) {
            const int size = std::max(Field->Size(), 0);
            const int len = int(std::min<qsizetype>(Source.size(), size));
            if (Dest.size() < size + 2)
                Dest.resize(size + 2);
            WriteLE<uint16_t>(Dest.data(), uint16_t(len));
            std::memcpy(Dest.data() + 2, Source.constData(), size_t(len));
            std::memset(Dest.data() + 2 + len, 0, size_t(size - len));
        } else {
            const int stored = Source.size() >= 2 ? ReadLE<uint16_t>(Source.constData()) : 0;
            const int len = int(std::min<qsizetype>({qsizetype(stored), Source.size() - 2, qsizetype(std::max(Field->Size(), 0))}));
            Dest = Source.mid(2, std::max(len, 0));
        }
        break;
    default:
        PutBytes(Dest, Source.constData(), std::min<size_t>(Source.size(), size_t(Field->DataSize())));
        break;
    }
}

TStream *TZpDataSet::CreateBlobStream(TZpField *, TZpBlobStreamMode)
{
    return nullptr;
}

void TZpDataSet::CloseBlob(TZpField *) {}

Variant TZpDataSet::GetStateFieldValue(TZpDataSetState State, TZpField *Field)
{
    const TZpDataSetState saved = FState;
    FState = State;
    try {
        Variant v = Field->AsVariant();
        FState = saved;
        return v;
    } catch (...) {
        FState = saved;
        throw;
    }
}

void TZpDataSet::SetStateFieldValue(TZpDataSetState State, TZpField *Field, const Variant &Value)
{
    const TZpDataSetState saved = FState;
    FState = State;
    try {
        Field->SetAsVariant(Value);
    } catch (...) {
        FState = saved;
        throw;
    }
    FState = saved;
}
