// Binary, blob and memo fields, and the variant field.
#include "package/dataset/ZpDatasetFieldTypes.h"

#include "package/dataset/FieldBytes.h"
#include "package/dataset/ZpDataset.h"
#include "platform/CodePage.h"
#include "platform/SaveFile.h"
#include "platform/Streams.h"
#include "platform/StringList.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QString &NoDataSet() { static const QString s = QStringLiteral("Field '%s' has no dataset"); return s; }

// 1 MiB per pass, so copying a large blob needs one such buffer instead of the whole content in
// memory.
constexpr qint64 BlobChunk = 1048576;

// Reads From to its end in chunks of BlobChunk bytes, handing each to Write.
template <class TWrite>
void CopyInChunks(TStream *From, TWrite &&Write)
{
    QByteArray chunk;
    for (;;) {
        // The buffer is reused; after the first pass this resize changes nothing.
        chunk.resize(BlobChunk);
        const qint64 n = From->Read(chunk.data(), BlobChunk);
        // Zero ends the copy at the end of the stream, and a negative count ends it the same way
        // without an error. A short read does not end it: just the n bytes read are handed on and
        // the loop asks again.
        if (n <= 0)
            break;
        Write(chunk.constData(), n);
    }
}

} // namespace

// =============================================================================================
// TZpBinaryField, TZpBytesField, TZpVarBytesField

TZpBinaryField::TZpBinaryField(TComponent *AOwner) : TZpField(AOwner)
{
    // Default size in bytes, which the bytes and var-bytes fields inherit through their
    // constructors.
    FSize = 16;
}

TZpBytesField::TZpBytesField(TComponent *AOwner) : TZpBinaryField(AOwner)
{
    FDataType = ftBytes;
}

TZpVarBytesField::TZpVarBytesField(TComponent *AOwner) : TZpBytesField(AOwner)
{
    FDataType = ftVarBytes;
}

// Zero and negative sizes are refused; there is no upper limit here.
void TZpBinaryField::CheckTypeSize(int Value)
{
    if (Value <= 0)
        DatabaseError(QStringLiteral("Invalid field size"));
}

QByteArray TZpBinaryField::GetAsAnsiString() { return GetAsBytes(); }

// An empty value becomes null through Clear. A longer one is cut to FSize bytes without an error,
// and a negative FSize counts as 0.
void TZpBinaryField::SetAsAnsiString(const QByteArray &Value)
{
    if (Value.isEmpty())
        Clear();
    else
        SetAsBytes(Value.left(std::max(FSize, 0)));
}

QString TZpBinaryField::GetAsString() { return FromUtf16Bytes(GetAsBytes()); }

void TZpBinaryField::SetAsString(const QString &Value)
{
    // The cut is made in bytes, after the conversion to UTF-16, not in characters. With FSize 16
    // the first 8 UTF-16 units are kept; an odd FSize would keep half a unit at the end.
    if (Value.isEmpty())
        Clear();
    else
        SetAsBytes(Utf16Bytes(Value).left(std::max(FSize, 0)));
}

Variant TZpBinaryField::GetAsVariant() { return GetAsByteArray(); }
void TZpBinaryField::SetVarValue(const Variant &Value) { SetAsByteArray(Value); }
// Display text is the class description, not the bytes, so there is nothing to parse back; SetText
// therefore raises.
QString TZpBinaryField::GetText(bool) { return GetClassDesc(); }
void TZpBinaryField::SetText(const QString &) { throw AccessError(QStringLiteral("Text")); }

// Dest grows when it is too short but is not shrunk. Copying 4 bytes into a 10-byte Dest leaves
// its bytes 4 to 9 as they were, so the caller can't take Dest.size() as the length copied.
void TZpBinaryField::CopyData(const QByteArray &Source, QByteArray &Dest)
{
    if (Dest.size() < Source.size())
        Dest.resize(Source.size());
    std::memcpy(Dest.data(), Source.constData(), size_t(Source.size()));
}

void TZpVarBytesField::SetAsBytes(const QByteArray &Value)
{
    // The length decides the path: a value of exactly DataSize() bytes is passed to SetData as it
    // stands, any other length goes through the inherited setter. SetAsByteArray makes the same
    // distinction for variants.
    if (Value.size() == DataSize())
        SetData(Value, true);
    else
        TZpBytesField::SetAsBytes(Value);
}

void TZpVarBytesField::SetAsByteArray(const Variant &Value)
{
    // Taken directly only for a one-dimensional byte array of the full data size. The high bound
    // plus one is the length of a zero-based array: bounds 0 to 17 mean 18 bytes.
    if (Value.VarType() == (varArray | varByte) && VarArrayDimCount(Value) == 1
        && VarArrayHighBound(Value, 1) + 1 == DataSize()) {
        SetData(Value.AsBytes(), true);
        return;
    }
    TZpBytesField::SetAsByteArray(Value);
}

// =============================================================================================
// TZpBlobField, TZpMemoField, TZpWideMemoField

TZpBlobField::TZpBlobField(TComponent *AOwner) : TZpField(AOwner)
{
    FDataType = ftBlob;
}

TZpMemoField::TZpMemoField(TComponent *AOwner) : TZpBlobField(AOwner)
{
    FDataType = ftMemo;
}

TZpWideMemoField::TZpWideMemoField(TComponent *AOwner) : TZpBlobField(AOwner)
{
    FDataType = ftWideMemo;
}

// A type that is not a blob type is ignored silently, and the field keeps the one it had.
void TZpBlobField::SetFieldType(TZpFieldType Value)
{
    if (IsZpBlobType(Value))
        FDataType = Value;
}

void TZpBlobField::SetDisplayValue(TZpBlobDisplayValue Value)
{
    if (FDisplayValue != Value) {
        FDisplayValue = Value;
        PropertyChanged(false);
    }
}

// The flag counts just for the buffer index it was set on. Set at index 2, it reads false while
// index 3 is active, though FModified itself stays true; FreeBuffers relies on that raw flag.
bool TZpBlobField::Modified() const
{
    return FModified && DataSet() && FModifiedRecord == DataSet()->ActiveRecord();
}

void TZpBlobField::SetModified(bool Value)
{
    FModified = Value;
    if (Value && DataSet())
        FModifiedRecord = DataSet()->ActiveRecord();
}

// The caller owns the returned stream, and the methods here hold it in a unique_ptr. The result is
// not null: a missing dataset or a null stream ends in FieldError, which must not return, since
// the next statement uses DataSet().
TStream *TZpBlobField::OpenStream(TZpBlobStreamMode Mode)
{
    if (!DataSet())
        FieldError(NoDataSet(), {DisplayName()});
    TStream *s = DataSet()->CreateBlobStream(this, Mode);
    if (!s)
        FieldError(QStringLiteral("Field '%s' has no blob stream"), {DisplayName()});
    return s;
}

QByteArray TZpBlobField::ReadContent()
{
    std::unique_ptr<TStream> s(OpenStream(bmRead));
    // Reads from the stream's current position to its end, while GetBlobSize reports the full
    // size.
    const qint64 size = s->Size() - s->Position();
    return s->ReadBytes(size);
}

void TZpBlobField::WriteContent(const QByteArray &Bytes)
{
    std::unique_ptr<TStream> s(OpenStream(bmWrite));
    s->WriteBytes(Bytes);
}

int TZpBlobField::GetBlobSize()
{
    std::unique_ptr<TStream> s(OpenStream(bmRead));
    return int(s->Size());
}

QByteArray TZpBlobField::GetAsBytes() { return ReadContent(); }
QByteArray TZpBlobField::GetAsAnsiString() { return ReadContent(); }
// The same bytes are read as UTF-16 here but as ANSI text in GetAsString, so the two agree only if
// the content was written for the accessor used. The memo fields override one of the pair to
// remove this difference.
QString TZpBlobField::GetAsWideString() { return FromUtf16Bytes(ReadContent()); }
QString TZpBlobField::GetAsString() { return FromAnsi(ReadContent()); }

Variant TZpBlobField::GetAsVariant()
{
    const QByteArray content = ReadContent();
    // An empty blob and a null one look alike through the variant.
    return content.isEmpty() ? Null() : Variant::FromBytes(content);
}

void TZpBlobField::SetAsBytes(const QByteArray &Value) { WriteContent(Value); }
void TZpBlobField::SetAsString(const QString &Value) { WriteContent(ToAnsi(Value)); }
void TZpBlobField::SetAsWideString(const QString &Value) { WriteContent(Utf16Bytes(Value)); }
void TZpBlobField::SetAsAnsiString(const QByteArray &Value) { WriteContent(Value); }

void TZpBlobField::Clear()
{
    // Opening for writing and closing without a write is the whole operation; it relies on a
    // bmWrite stream starting out empty. The unused variable must stay.
    std::unique_ptr<TStream> s(OpenStream(bmWrite));
}

void TZpBlobField::SetVarValue(const Variant &Value)
{
    if (Value.IsEmpty() || Value.IsNull()) {
        Clear();
    } else if (Value.IsArray()) {
        SetAsBytes(Value.AsBytes());
    } else {
        // The kind of string selects the stored bytes. In a plain blob field "ab" is stored as 4
        // bytes from varOleStr (UTF-16) and as 2 from varUString (ANSI); varString bytes go in
        // unchanged. Other kinds, such as numbers, are stored as their text.
        switch (Value.VarType()) {
        case varOleStr: SetAsWideString(Value.AsString()); break;
        case varString: SetAsAnsiString(Value.AnsiStringRef()); break;
        case varUString: SetAsString(Value.StringRef()); break;
        default: SetAsString(Value.AsString()); break;
        }
    }
}

bool TZpBlobField::GetIsNull()
{
    // For a blob changed in the active record the stream answers instead of the inherited check,
    // so content that was emptied counts as null.
    if (Modified()) {
        std::unique_ptr<TStream> s(OpenStream(bmRead));
        return s->Size() == 0;
    }
    return TZpField::GetIsNull();
}

void TZpBlobField::FreeBuffers()
{
    // Tests FModified, not Modified(): a change made while another buffer index was active has to
    // be closed too. The flag is dropped after CloseBlob, so it survives if that throws.
    if (FModified) {
        DataSet()->CloseBlob(this);
        FModified = false;
    }
}

QString TZpBlobField::GetClassDesc()
{
    const QString desc = u'(' + QString::fromLatin1(FieldTypeNames[DataType()]) + u')';
    // Letter case tells the user whether there is data: a type name "Memo" would show as (Memo)
    // when null and as (MEMO) otherwise.
    return IsNull() ? desc : AnsiUpperCase(desc);
}

QString TZpBlobField::GetText(bool DisplayText)
{
    // Answered before the content is read, which spares loading a blob that won't be shown.
    if (FDisplayValue == dvClass)
        return GetClassDesc();
    const QString text = GetAsString();
    const int w = DisplayWidth();
    if (FDisplayValue == dvFull || !DisplayText || text.size() <= w)
        return text;
    // The dots come on top of the width: 25 characters at width 10 give 10 plus 3, so 13. The
    // remaining display mode replaces text that is too long with the class description.
    if (FDisplayValue == dvClip)
        return text.left(w) + QStringLiteral("...");
    return GetClassDesc();
}

void TZpBlobField::Assign(TPersistent *Source)
{
    if (auto *blob = dynamic_cast<TZpBlobField *>(Source))
        LoadFromBlob(blob);
    else
        TZpField::Assign(Source);
}

void TZpBlobField::LoadFromBlob(TZpBlobField *Blob)
{
    std::unique_ptr<TStream> s(OpenStream(bmWrite));
    // Copies stream to stream in chunks, so the source's content is not held in memory as a whole.
    Blob->SaveToStream(s.get());
}

void TZpBlobField::LoadFromStream(TStream *Stream)
{
    std::unique_ptr<TStream> s(OpenStream(bmWrite));
    // The source is rewound, so its content is loaded from the start whatever its position was,
    // and it is left at its end. SaveToStream, by contrast, writes at the target's current
    // position.
    Stream->SetPosition(0);
    CopyInChunks(Stream, [&s](const char *Data, qint64 n) { s->WriteBuffer(Data, n); });
}

void TZpBlobField::SaveToStream(TStream *Stream)
{
    std::unique_ptr<TStream> s(OpenStream(bmRead));
    CopyInChunks(s.get(), [Stream](const char *Data, qint64 n) { Stream->WriteBuffer(Data, n); });
}

void TZpBlobField::LoadFromFile(const QString &FileName)
{
    // Others may read the file during the load but not write to it.
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TZpBlobField::SaveToFile(const QString &FileName)
{
    // Written beside the target and moved over it at the end: a failure leaves the old file.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
    std::unique_ptr<TStream> s(OpenStream(bmRead));
    CopyInChunks(s.get(), [&file](const char *Data, qint64 n) {
        // Throwing here skips the commit, and the QSaveFile destructor then discards the temporary
        // file.
        if (file.write(Data, n) != n)
            throw EWriteError(QStringLiteral("Stream write error"));
    });
    if (!CommitSaveFile(file))
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file.errorString()));
}

void TZpBlobField::LoadFromStrings(TStrings *Strings)
{
    // SaveToStrings must choose the encoding by the same test, or text would not survive the round
    // trip.
    WriteContent(Strings->SaveToBytes(DataType() == ftWideMemo ? TStringsEncoding::seUnicode
                                                               : TStringsEncoding::seDefault));
}

void TZpBlobField::SaveToStrings(TStrings *Strings)
{
    Strings->LoadFromBytes(ReadContent(), DataType() == ftWideMemo ? TStringsEncoding::seUnicode
                                                                   : TStringsEncoding::seDefault);
}

// All text access of a memo goes through its ANSI bytes, the wide accessors included, which
// replaces the inherited reading as UTF-16.
QString TZpMemoField::GetAsString() { return FromAnsi(GetAsAnsiString()); }
QString TZpMemoField::GetAsWideString() { return GetAsString(); }
void TZpMemoField::SetAsString(const QString &Value) { SetAsAnsiString(ToAnsi(Value)); }
void TZpMemoField::SetAsWideString(const QString &Value) { SetAsString(Value); }
int32_t TZpMemoField::GetAsInteger() { return StrToInt(GetAsString()); }
// An empty memo gives an empty string here, not the Null of the inherited method.
Variant TZpMemoField::GetAsVariant() { return Variant(GetAsAnsiString()); }

// The reverse of TZpMemoField: string access forwards to the inherited wide accessors. An override
// of those that called back into GetAsString or SetAsString would recurse without end.
QString TZpWideMemoField::GetAsString() { return GetAsWideString(); }
void TZpWideMemoField::SetAsString(const QString &Value) { SetAsWideString(Value); }
// Converted text, unlike the inherited GetAsBytes, which still returns the stored UTF-16: for "ab"
// 2 bytes against 4.
QByteArray TZpWideMemoField::GetAsAnsiString() { return ToAnsi(GetAsWideString()); }
void TZpWideMemoField::SetAsAnsiString(const QByteArray &Value) { SetAsWideString(FromAnsi(Value)); }
int32_t TZpWideMemoField::GetAsInteger() { return StrToInt(GetAsString()); }
void TZpWideMemoField::SetAsInteger(int32_t Value) { SetAsString(IntToStr(Value)); }
Variant TZpWideMemoField::GetAsVariant() { return Variant(GetAsString()); }
// Bypasses the inherited choice by variant kind; the value's text is what gets stored, as UTF-16.
void TZpWideMemoField::SetVarValue(const Variant &Value) { SetAsWideString(Value.AsString()); }

// =============================================================================================
// TZpVariantField

TZpVariantField::TZpVariantField(TComponent *AOwner) : TZpField(AOwner)
{
    FDataType = ftVariant;
}

Variant TZpVariantField::GetAsVariant()
{
    QByteArray &buf = IOBuf(TZpDBBitConverter::VariantSize);
    if (!GetData(buf))
        return Null();
    // The buffer carries a handle, not the value. The dataset put a copy in when it answered, and
    // this call takes it out, so it must run once for each successful GetData and not after a
    // failed one.
    return TZpDBBitConverter::UnsafeInToVariant(buf, 0);
}

void TZpVariantField::SetVarValue(const Variant &Value)
{
    QByteArray &buf = IOBuf(TZpDBBitConverter::VariantSize);
    // Puts a handle into the buffer; the descendant's SetFieldData takes it out when storing.
    TZpDBBitConverter::UnsafeFromVariant(Value, buf, 0);
    SetData(buf);
}

bool TZpVariantField::GetAsBoolean() { return GetAsVariant().AsBoolean(); }
TDateTime TZpVariantField::GetAsDateTime() { return GetAsVariant().AsDouble(); }
double TZpVariantField::GetAsFloat() { return GetAsVariant().AsDouble(); }
float TZpVariantField::GetAsSingle() { return float(GetAsVariant().AsDouble()); }
int32_t TZpVariantField::GetAsInteger() { return GetAsVariant().AsInteger(); }
int64_t TZpVariantField::GetAsLargeInt() { return GetAsVariant().AsInt64(); }
// Going through 64 bits keeps the low 32: 4294967295 comes back intact, and -1 gives 4294967295 as
// well.
uint32_t TZpVariantField::GetAsLongWord() { return uint32_t(uint64_t(GetAsVariant().AsInt64())); }
TSQLTimeStamp TZpVariantField::GetAsSQLTimeStamp() { return VarToSQLTimeStamp(GetAsVariant()); }
QString TZpVariantField::GetAsString() { return GetAsVariant().AsString(); }

void TZpVariantField::SetAsBoolean(bool Value) { SetVarValue(Variant(Value)); }
void TZpVariantField::SetAsDateTime(TDateTime Value) { SetVarValue(Variant::FromDateTime(Value)); }
void TZpVariantField::SetAsFloat(double Value) { SetVarValue(Variant(Value)); }
void TZpVariantField::SetAsSingle(float Value) { SetVarValue(Variant(double(Value))); }
void TZpVariantField::SetAsInteger(int32_t Value) { SetVarValue(Variant(int(Value))); }
// int64_t is long on some platforms; the cast gives Variant the same argument type on each of
// them.
void TZpVariantField::SetAsLargeInt(int64_t Value) { SetVarValue(Variant(static_cast<long long>(Value))); }
void TZpVariantField::SetAsLongWord(uint32_t Value) { SetVarValue(Variant(unsigned(Value))); }
void TZpVariantField::SetAsSQLTimeStamp(const TSQLTimeStamp &Value) { SetVarValue(Variant(Value)); }
void TZpVariantField::SetAsString(const QString &Value) { SetVarValue(Variant(Value)); }
