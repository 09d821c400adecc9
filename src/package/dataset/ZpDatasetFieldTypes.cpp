/*
 * Implements the typed fields of a dataset, from strings and numbers to booleans, dates and SQL
 * timestamps, and the table that maps field types to their classes. A getter has the raw
 * little-endian bytes read from the dataset, decodes them and converts the result; a setter checks
 * the value, encodes it into the field's buffer and passes that to SetData. In most classes the
 * conversions funnel into one native getter and setter, so limits are checked there. Null reads as
 * zero, false or empty text in the plain getters, and GetAsVariant keeps it apart as Null.
 */
#include "package/dataset/ZpDatasetFieldTypes.h"

#include "package/dataset/FieldBytes.h"
#include "package/dataset/ZpDataset.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/SqlTimSt.h"
#include "platform/Streams.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Builds the class record of one field class: its name as text, a function that creates an
// instance, its size check and its blob test. The last two are found by name lookup, so a class
// without its own uses the inherited one. The order must match the members of TZpFieldClassRec.
#define ZP_DEFINE_FIELD_CLASS(Name)                                                     \
    const TZpFieldClassRec Name::StaticClass = {                                        \
        #Name, [](TComponent *Owner) -> TZpField * { return new Name(Owner); },         \
        &Name::CheckTypeSize, &Name::IsBlob}

ZP_DEFINE_FIELD_CLASS(TZpStringField);
ZP_DEFINE_FIELD_CLASS(TZpWideStringField);
ZP_DEFINE_FIELD_CLASS(TZpNumericField);
ZP_DEFINE_FIELD_CLASS(TZpIntegerField);
ZP_DEFINE_FIELD_CLASS(TZpSmallintField);
ZP_DEFINE_FIELD_CLASS(TZpShortintField);
ZP_DEFINE_FIELD_CLASS(TZpByteField);
ZP_DEFINE_FIELD_CLASS(TZpWordField);
ZP_DEFINE_FIELD_CLASS(TZpLongWordField);
ZP_DEFINE_FIELD_CLASS(TZpLargeintField);
ZP_DEFINE_FIELD_CLASS(TZpFloatField);
ZP_DEFINE_FIELD_CLASS(TZpCurrencyField);
ZP_DEFINE_FIELD_CLASS(TZpSingleField);
ZP_DEFINE_FIELD_CLASS(TZpBooleanField);
ZP_DEFINE_FIELD_CLASS(TZpDateTimeField);
ZP_DEFINE_FIELD_CLASS(TZpDateField);
ZP_DEFINE_FIELD_CLASS(TZpTimeField);
ZP_DEFINE_FIELD_CLASS(TZpSQLTimeStampField);
ZP_DEFINE_FIELD_CLASS(TZpSQLTimeStampOffsetField);
ZP_DEFINE_FIELD_CLASS(TZpBinaryField);
ZP_DEFINE_FIELD_CLASS(TZpBytesField);
ZP_DEFINE_FIELD_CLASS(TZpVarBytesField);
ZP_DEFINE_FIELD_CLASS(TZpBlobField);
ZP_DEFINE_FIELD_CLASS(TZpMemoField);
ZP_DEFINE_FIELD_CLASS(TZpWideMemoField);
ZP_DEFINE_FIELD_CLASS(TZpVariantField);

// Indexed by the field type's number, so the rows must keep the order of the enumeration. Null
// means that the type has no default field class. Types may share a class: ftFixedChar and
// ftOraInterval both give a TZpStringField. The table holds addresses only, so it does not depend
// on when the records themselves are set up.
const TZpFieldClass DefaultFieldClasses[ZpFieldTypeCount] = {
    nullptr,                                // ftUnknown
    &TZpStringField::StaticClass,           // ftString
    &TZpSmallintField::StaticClass,         // ftSmallint
    &TZpIntegerField::StaticClass,          // ftInteger
    &TZpWordField::StaticClass,             // ftWord
    &TZpBooleanField::StaticClass,          // ftBoolean
    &TZpFloatField::StaticClass,            // ftFloat
    &TZpCurrencyField::StaticClass,         // ftCurrency
    nullptr,                                // ftBCD_deprecated
    &TZpDateField::StaticClass,             // ftDate
    &TZpTimeField::StaticClass,             // ftTime
    &TZpDateTimeField::StaticClass,         // ftDateTime
    &TZpBytesField::StaticClass,            // ftBytes
    &TZpVarBytesField::StaticClass,         // ftVarBytes
    nullptr,                                // ftAutoInc
    &TZpBlobField::StaticClass,             // ftBlob
    &TZpMemoField::StaticClass,             // ftMemo
    nullptr,                                // ftGraphic_deprecated
    &TZpBlobField::StaticClass,             // ftFmtMemo
    &TZpBlobField::StaticClass,             // ftParadoxOle_deprecated
    &TZpBlobField::StaticClass,             // ftDBaseOle_deprecated
    &TZpBlobField::StaticClass,             // ftTypedBinary
    nullptr,                                // ftCursor
    &TZpStringField::StaticClass,           // ftFixedChar
    &TZpWideStringField::StaticClass,       // ftWideString
    &TZpLargeintField::StaticClass,         // ftLargeint
    nullptr,                                // ftADT_deprecated
    nullptr,                                // ftArray_deprecated
    nullptr,                                // ftReference_deprecated
    nullptr,                                // ftDataSet_deprecated
    &TZpBlobField::StaticClass,             // ftOraBlob
    &TZpMemoField::StaticClass,             // ftOraClob
    &TZpVariantField::StaticClass,          // ftVariant
    nullptr,                                // ftInterface_deprecated
    nullptr,                                // ftIDispatch_deprecated
    nullptr,                                // ftGuid_deprecated
    &TZpSQLTimeStampField::StaticClass,     // ftTimeStamp
    nullptr,                                // ftFMTBcd_deprecated
    &TZpWideStringField::StaticClass,       // ftFixedWideChar
    &TZpWideMemoField::StaticClass,         // ftWideMemo
    &TZpSQLTimeStampField::StaticClass,     // ftOraTimeStamp
    &TZpStringField::StaticClass,           // ftOraInterval
    &TZpLongWordField::StaticClass,         // ftLongWord
    &TZpShortintField::StaticClass,         // ftShortint
    &TZpByteField::StaticClass,             // ftByte
    nullptr,                                // ftExtended_deprecated
    nullptr,                                // ftConnection_deprecated
    nullptr,                                // ftParams_deprecated
    nullptr,                                // ftStream_deprecated
    &TZpSQLTimeStampOffsetField::StaticClass, // ftTimeStampOffset
    nullptr,                                // ftObject_deprecated
    &TZpSingleField::StaticClass,           // ftSingle
};

namespace {

// Reads from the start of the array without a length check: the caller must have sized it for T.
template <typename T>
T Decode(const QByteArray &b)
{
    return ReadLE<T>(b.constData());
}

// Overwrites the first bytes in place and does not grow the array, so the caller asks IOBuf for
// the size first.
template <typename T>
void Encode(QByteArray &b, T v)
{
    WriteLE<T>(b.data(), v);
}

// Lays the timestamp out in 16 bytes: six 16-bit parts from year to second at 0 to 10, then the
// 32-bit fractions at 12. The year alone is signed. DecodeTimeStamp reads the same offsets, so the
// two must change together.
void EncodeTimeStamp(QByteArray &b, const TSQLTimeStamp &ts)
{
    char *p = b.data();
    WriteLE<int16_t>(p, ts.Year);
    WriteLE<uint16_t>(p + 2, ts.Month);
    WriteLE<uint16_t>(p + 4, ts.Day);
    WriteLE<uint16_t>(p + 6, ts.Hour);
    WriteLE<uint16_t>(p + 8, ts.Minute);
    WriteLE<uint16_t>(p + 10, ts.Second);
    WriteLE<uint32_t>(p + 12, ts.Fractions);
}

TSQLTimeStamp DecodeTimeStamp(const QByteArray &b)
{
    const char *p = b.constData();
    TSQLTimeStamp ts;
    ts.Year = ReadLE<int16_t>(p);
    ts.Month = ReadLE<uint16_t>(p + 2);
    ts.Day = ReadLE<uint16_t>(p + 4);
    ts.Hour = ReadLE<uint16_t>(p + 6);
    ts.Minute = ReadLE<uint16_t>(p + 8);
    ts.Second = ReadLE<uint16_t>(p + 10);
    ts.Fractions = ReadLE<uint32_t>(p + 12);
    return ts;
}

// The low 32 bits of a 64-bit value.
int32_t Low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

} // namespace

// =============================================================================================
// TZpStringField

TZpStringField::TZpStringField(TComponent *AOwner) : TZpField(AOwner)
{
    FDataType = ftString;
    // Until another size is set, SetAsAnsiString cuts values to 20 bytes.
    FSize = 20;
}

// Reached through the class record when a definition gets its size. Zero passes; a negative size
// is refused.
void TZpStringField::CheckTypeSize(int Value)
{
    if (Value < 0)
        DatabaseError(QStringLiteral("Invalid field size"));
}

int TZpStringField::GetIOSize() const
{
    // A short field still reads through 8193 bytes; a field whose data size is larger gets a
    // buffer of that size.
    return std::max(GetDataSize(), 8193);
}

bool TZpStringField::ReadValue(QByteArray &Value)
{
    QByteArray &buf = IOBuf(IOSize());
    if (!GetData(buf))
        return false;
    // The value ends at the first zero byte, and what follows in the buffer is ignored. Without a
    // zero the whole buffer is the value. The bytes are copied out, since the buffer is used again
    // by the next read or write.
    const qsizetype nul = buf.indexOf('\0');
    Value = buf.left(nul < 0 ? buf.size() : nul);
    return true;
}

// Null and an empty value both give an empty array here; GetAsVariant tells them apart.
QByteArray TZpStringField::GetAsAnsiString()
{
    QByteArray v;
    ReadValue(v);
    return v;
}

void TZpStringField::SetAsAnsiString(const QByteArray &Value)
{
    // Cuts the value to the field's size, a negative size counting as zero, and adds a zero byte:
    // size 3 and "ABCDE" store "ABC" and the zero, four bytes.
    const int n = int(std::min<qsizetype>(Value.size(), std::max(FSize, 0)));
    QByteArray &buf = IOBuf(n + 1);
    std::memcpy(buf.data(), Value.constData(), size_t(n));
    buf[n] = '\0';
    SetData(buf);
}

// Converted straight from where the dataset keeps the value, or else from the field's buffer:
// grids and exports read millions of values.
QString TZpStringField::GetAsString()
{
    const char *Data = nullptr;
    int Size = 0;
    bool Present = false;
    if (TZpDataSet *DS = DataSet(); DS && DS->PeekFieldData(this, Data, Size, Present)) {
        if (!Present)
            return QString();
        // The search for the zero byte stops at Size, so a value that fills its place without a
        // terminator is not overrun.
        return FromAnsi(QByteArrayView(Data, qsizetype(qstrnlen(Data, uint(Size)))));
    }
    QByteArray &buf = IOBuf(IOSize());
    if (!GetData(buf))
        return QString();
    const qsizetype nul = buf.indexOf('\0');
    return FromAnsi(QByteArrayView(buf.constData(), nul < 0 ? buf.size() : nul));
}

void TZpStringField::AppendAsString(QString &Text)
{
    const char *Data = nullptr;
    int Size = 0;
    bool Present = false;
    if (TZpDataSet *DS = DataSet(); DS && DS->PeekFieldData(this, Data, Size, Present)) {
        // The text is converted straight onto the end of Text. Null adds nothing, and the return
        // keeps it from being read a second time.
        if (Present)
            AppendFromAnsi(Text, QByteArrayView(Data, qsizetype(qstrnlen(Data, uint(Size)))));
        return;
    }
    Text.append(GetAsString());
}

void TZpStringField::SetAsString(const QString &Value) { SetAsAnsiString(ToAnsi(Value)); }

bool TZpStringField::GetAsBoolean()
{
    const QString s = GetAsString();
    // Only the first character counts: "Yes", "true" and "T" are true, while "1", "on" and null
    // are false. SetAsBoolean writes T or F, which this reads back.
    return !s.isEmpty() && QStringLiteral("TtYy").contains(s.at(0));
}

void TZpStringField::SetAsBoolean(bool Value) { SetAsString(Value ? QStringLiteral("T") : QStringLiteral("F")); }
// These conversions have no null test of their own: null reaches the parser as an empty text.
int32_t TZpStringField::GetAsInteger() { return StrToInt(GetAsString()); }
// Parsed as 64 bits, because values such as 4294967295 do not fit a signed 32-bit integer.
uint32_t TZpStringField::GetAsLongWord() { return uint32_t(StrToInt64(GetAsString())); }
int64_t TZpStringField::GetAsLargeInt() { return StrToInt64(GetAsString()); }
double TZpStringField::GetAsFloat() { return StrToFloat(GetAsString()); }
double TZpStringField::GetAsExtended() { return StrToFloat(GetAsString()); }
float TZpStringField::GetAsSingle() { return float(StrToFloat(GetAsString())); }
TDateTime TZpStringField::GetAsDateTime() { return StrToDateTime(GetAsString()); }
TSQLTimeStamp TZpStringField::GetAsSQLTimeStamp() { return StrToSQLTimeStamp(GetAsString()); }

// The setters store the value as text, which is cut to the field's size like other text: 12345 in
// a field of size 3 is kept as "123".
void TZpStringField::SetAsInteger(int32_t Value) { SetAsString(IntToStr(Value)); }
void TZpStringField::SetAsLargeInt(int64_t Value) { SetAsString(IntToStr(Value)); }
void TZpStringField::SetAsLongWord(uint32_t Value) { SetAsString(UIntToStr(Value)); }
void TZpStringField::SetAsFloat(double Value) { SetAsString(FloatToStr(Value)); }
void TZpStringField::SetAsExtended(double Value) { SetAsString(FloatToStr(Value)); }
void TZpStringField::SetAsSingle(float Value) { SetAsString(FloatToStr(Value)); }
void TZpStringField::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }
void TZpStringField::SetAsSQLTimeStamp(const TSQLTimeStamp &Value)
{
    SetAsString(SQLTimeStampToStr(QString(), Value));
}

QByteArray TZpStringField::GetAsBytes()
{
    return GetAsAnsiString();
}

Variant TZpStringField::GetAsVariant()
{
    QByteArray v;
    // The variant holds the ANSI bytes, not a QString; an empty value stays an empty array and
    // only a missing one becomes Null.
    return ReadValue(v) ? Variant(v) : Null();
}

void TZpStringField::SetVarValue(const Variant &Value) { SetAsString(Value.AsString()); }
QString TZpStringField::GetText(bool) { return GetAsString(); }

void TZpStringField::SetFieldProps(TZpFieldDef *FieldDef)
{
    TZpField::SetFieldProps(FieldDef);
    // Either sign is enough, the attribute or the type, as a definition may carry just one of
    // them. SetFieldDefProps takes the same two signs on the way back.
    SetFixedChar(FieldDef->Attributes().Contains(faFixed) || FieldDef->DataType() == ftFixedChar);
}

void TZpStringField::SetFieldDefProps(TZpFieldDef *FieldDef)
{
    TZpField::SetFieldDefProps(FieldDef);
    if (FFixedChar || DataType() == ftFixedChar)
        FieldDef->SetAttributes(FieldDef->Attributes() | TZpFieldAttributes{faFixed});
}

// =============================================================================================
// TZpWideStringField

TZpWideStringField::TZpWideStringField(TComponent *AOwner) : TZpStringField(AOwner)
{
    // The inherited size of 20 now counts 16-bit characters instead of bytes.
    FDataType = ftWideString;
}

int TZpWideStringField::GetIOSize() const
{
    // Twice the 8193 of the ANSI field: 8192 two-byte characters and a terminator.
    return std::max(GetDataSize(), 16386);
}

bool TZpWideStringField::ReadValue(QString &Value)
{
    QByteArray &buf = IOBuf(IOSize());
    // The false passed here matches the one SetAsString passes to SetData; reading and writing
    // must use the same form.
    if (!GetData(buf, false))
        return false;
    // Up to the first zero character, in one allocation.
    qsizetype n = 0;
    // Testing the second byte of the pair keeps the loop inside the buffer: with five bytes it
    // stops after two characters.
    while (2 * n + 1 < buf.size() && ReadLE<uint16_t>(buf.constData() + 2 * n) != 0)
        ++n;
    Value.resize(n);
    QChar *d = Value.data();
    for (qsizetype i = 0; i < n; ++i)
        d[i] = QChar(ReadLE<uint16_t>(buf.constData() + 2 * i));
    return true;
}

// Straight from where the dataset keeps the value when it can tell: the characters up to the
// first zero, no more than the copy through the field's buffer would give (the field's size and a
// terminator). False when the buffer would cut the value shorter: then the copy is read.
bool TZpWideStringField::PeekValue(const char *&Chars, qsizetype &Count, bool &Present)
{
    int Size = 0;
    TZpDataSet *DS = DataSet();
    // False means that the dataset cannot show the value in place, which is not the same as null:
    // null returns true with Present false.
    if (!DS || !DS->PeekFieldData(this, Chars, Size, Present))
        return false;
    // For a field of size 20 at most 21 characters are looked at, fewer if the stored place is
    // smaller. Size is in bytes, hence the half.
    const qsizetype Limit = std::min<qsizetype>(Size / 2, qsizetype(FSize) + 1);
    // At its minimum of 16386 bytes the buffer holds 8192 characters before the terminator. A
    // limit of 8193 goes beyond that, so the caller must read through the buffer to get the same
    // text as ReadValue.
    if (IOSize() / 2 - 1 < Limit)
        return false;
    // Stays zero for null. Chars points into the dataset's own storage, so the callers copy the
    // characters at once and do not keep the pointer.
    Count = 0;
    if (Present)
        while (Count < Limit && ReadLE<uint16_t>(Chars + 2 * Count) != 0)
            ++Count;
    return true;
}

namespace {

// Copies exactly Count characters without looking for a terminator; the target must already have
// room for them.
void PutWideChars(QChar *To, const char *From, qsizetype Count)
{
    for (qsizetype i = 0; i < Count; ++i)
        To[i] = QChar(ReadLE<uint16_t>(From + 2 * i));
}

} // namespace

// Grids and exports read millions of values.
QString TZpWideStringField::GetAsString()
{
    const char *Chars = nullptr;
    qsizetype n = 0;
    bool Present = false;
    if (PeekValue(Chars, n, Present)) {
        if (!Present)
            return QString();
        // The characters need no initial value, because PutWideChars writes all n of them.
        QString s(n, Qt::Uninitialized);
        PutWideChars(s.data(), Chars, n);
        return s;
    }
    QString s;
    ReadValue(s);
    return s;
}

void TZpWideStringField::AppendAsString(QString &Text)
{
    const char *Chars = nullptr;
    qsizetype n = 0;
    bool Present = false;
    if (PeekValue(Chars, n, Present)) {
        const qsizetype At = Text.size();
        // The pointer is taken after the resize, which may move the text. Null needs no branch of
        // its own here: its count is zero and nothing is added.
        Text.resize(At + n);
        PutWideChars(Text.data() + At, Chars, n);
        return;
    }
    Text.append(GetAsString());
}

QString TZpWideStringField::GetAsWideString() { return GetAsString(); }

void TZpWideStringField::SetAsString(const QString &Value)
{
    // The size limits characters, not bytes: size 3 and "ABCDE" keep "ABC", in eight bytes with
    // the two-byte terminator.
    const int n = int(std::min<qsizetype>(Value.size(), std::max(FSize, 0)));
    QByteArray &buf = IOBuf(2 * n + 2);
    for (int i = 0; i < n; ++i)
        WriteLE<uint16_t>(buf.data() + 2 * i, Value.at(i).unicode());
    WriteLE<uint16_t>(buf.data() + 2 * n, 0);
    SetData(buf, false);
}

QByteArray TZpWideStringField::GetAsAnsiString() { return ToAnsi(GetAsString()); }
// Converted before it is cut, so the size counts characters here and not ANSI bytes.
void TZpWideStringField::SetAsAnsiString(const QByteArray &Value) { SetAsString(FromAnsi(Value)); }

QByteArray TZpWideStringField::GetAsBytes()
{
    QString s;
    // The bytes are the UTF-16 text without a terminator; null gives an empty array.
    if (!ReadValue(s))
        return QByteArray();
    return Utf16Bytes(s);
}

Variant TZpWideStringField::GetAsVariant()
{
    QString s;
    if (!ReadValue(s))
        return Null();
    return Variant(s);
}

void TZpWideStringField::SetVarValue(const Variant &Value) { SetAsString(Value.AsString()); }
QString TZpWideStringField::GetText(bool) { return GetAsString(); }

// Copies a raw value up to its first zero character and ends it with one. The offset n moves in
// bytes, two at a time: 41 00 00 00 42 00 stops at 2 and gives 41 00 00 00. Dest grows when too
// small but is not shortened, so bytes after the terminator may be old ones.
void TZpWideStringField::CopyData(const QByteArray &Source, QByteArray &Dest)
{
    qsizetype n = 0;
    while (n + 1 < Source.size() && ReadLE<uint16_t>(Source.constData() + n) != 0)
        n += 2;
    if (Dest.size() < n + 2)
        Dest.resize(n + 2);
    std::memcpy(Dest.data(), Source.constData(), size_t(n));
    WriteLE<uint16_t>(Dest.data() + n, 0);
}

// =============================================================================================
// TZpNumericField

void TZpNumericField::SetDisplayFormat(const QString &Value)
{
    // The notice is sent for a real change only, so setting the same format again costs no
    // refresh.
    if (FDisplayFormat != Value) {
        FDisplayFormat = Value;
        PropertyChanged(false);
    }
}

void TZpNumericField::SetEditFormat(const QString &Value)
{
    if (FEditFormat != Value) {
        FEditFormat = Value;
        PropertyChanged(false);
    }
}

const QString &TZpNumericField::TextFormat(bool DisplayText) const
{
    // Editing falls back to the display format when there is no edit format, but display does not
    // fall back to the edit format. The result refers to the member itself, so do not keep it
    // across a change of format.
    return (DisplayText || FEditFormat.isEmpty()) ? FDisplayFormat : FEditFormat;
}

// Callers go straight on to store the value after this call, so FieldError must not return.
void TZpNumericField::RangeError(double Value, double Min, double Max) const
{
    FieldError(QStringLiteral("%g is not a valid value for field '%s'. The allowed range is %g to %g"),
               {Value, DisplayName(), Min, Max});
}

void TZpNumericField::InvalidIntegerError(const QString &Value) const
{
    FieldError(QStringLiteral("'%s' is not a valid integer value for field '%s'"), {Value, DisplayName()});
}

void TZpNumericField::InvalidFloatValue(const QString &Value) const
{
    FieldError(QStringLiteral("'%s' is not a valid floating point value for field '%s'"),
               {Value, DisplayName()});
}

// =============================================================================================
// TZpIntegerField and descendants

TZpIntegerField::TZpIntegerField(TComponent *AOwner) : TZpNumericField(AOwner)
{
    FDataType = ftInteger;
}

TZpSmallintField::TZpSmallintField(TComponent *AOwner) : TZpIntegerField(AOwner)
{
    // The type chooses how GetValue decodes the bytes, and the two ranges bound both the stored
    // values and the limits that may be set. The classes below differ from TZpIntegerField in
    // these three settings.
    FDataType = ftSmallint;
    FMinRange = -32768;
    FMaxRange = 32767;
}

TZpShortintField::TZpShortintField(TComponent *AOwner) : TZpIntegerField(AOwner)
{
    FDataType = ftShortint;
    FMinRange = -128;
    FMaxRange = 127;
}

TZpByteField::TZpByteField(TComponent *AOwner) : TZpIntegerField(AOwner)
{
    FDataType = ftByte;
    FMinRange = 0;
    FMaxRange = 255;
}

TZpWordField::TZpWordField(TComponent *AOwner) : TZpIntegerField(AOwner)
{
    FDataType = ftWord;
    FMinRange = 0;
    FMaxRange = 65535;
}

void TZpIntegerField::SetMinValue(int64_t Value)
{
    // Tested at 64 bits, before the cast, so that a limit too large for 32 bits is refused rather
    // than wrapped.
    if (Value < FMinRange || Value > FMaxRange)
        RangeError(double(Value), FMinRange, FMaxRange);
    FMinValue = int32_t(Value);
}

void TZpIntegerField::SetMaxValue(int64_t Value)
{
    if (Value < FMinRange || Value > FMaxRange)
        RangeError(double(Value), FMinRange, FMaxRange);
    FMaxValue = int32_t(Value);
}

void TZpIntegerField::CheckRange(int64_t Value) const
{
    // Both limits at zero mean that none are set, and the range of the type applies. One limit
    // alone leaves the other at zero: a maximum of 10 allows 0 to 10. The ends belong to the
    // range.
    const bool own = FMinValue != 0 || FMaxValue != 0;
    const int64_t lo = own ? FMinValue : FMinRange;
    const int64_t hi = own ? FMaxValue : FMaxRange;
    if (Value < lo || Value > hi)
        RangeError(double(Value), double(lo), double(hi));
}

bool TZpIntegerField::GetValue(int32_t &Value)
{
    char b[4] = {};
    if (!ReadFixed(b, 4))
        return false;
    // The same bytes mean different numbers by type: FF FF is -1 for ftSmallint and 65535 for
    // ftWord. Reading only as many bytes as the type has also leaves out the padding that
    // SetAsInteger writes.
    switch (DataType()) {
    case ftSmallint: Value = ReadLE<int16_t>(b); break;
    case ftWord: Value = ReadLE<uint16_t>(b); break;
    case ftShortint: Value = ReadLE<int8_t>(b); break;
    case ftByte: Value = ReadLE<uint8_t>(b); break;
    default: Value = ReadLE<int32_t>(b); break;
    }
    return true;
}

// Null gives zero; the other plain numeric getters build on this one and do the same.
int32_t TZpIntegerField::GetAsInteger()
{
    int32_t v = 0;
    return GetValue(v) ? v : 0;
}

int64_t TZpIntegerField::GetAsLargeInt() { return GetAsInteger(); }
double TZpIntegerField::GetAsFloat() { return GetAsInteger(); }
float TZpIntegerField::GetAsSingle() { return float(GetAsInteger()); }
// A negative value wraps: -1 reads as 4294967295.
uint32_t TZpIntegerField::GetAsLongWord() { return uint32_t(GetAsInteger()); }

void TZpIntegerField::SetAsInteger(int32_t Value)
{
    CheckRange(Value);
    QByteArray &buf = IOBuf(4);
    // Four bytes are written for the narrow types too. The low bytes come first, so a -1 written
    // as FF FF FF FF still reads as -1 from its first two bytes or its first one.
    Encode<int32_t>(buf, Value);
    SetData(buf);
}

void TZpIntegerField::SetAsLargeInt(int64_t Value)
{
    // Must come before the cast: 4294967296 would become 0 and pass the second check in
    // SetAsInteger.
    CheckRange(Value);
    SetAsInteger(int32_t(Value));
}

void TZpIntegerField::SetAsLongWord(uint32_t Value) { SetAsLargeInt(int64_t(Value)); }
void TZpIntegerField::SetAsFloat(double Value) { SetAsLargeInt(Round(Value)); }
void TZpIntegerField::SetAsSingle(float Value) { SetAsFloat(Value); }

QString TZpIntegerField::GetAsString()
{
    int32_t v = 0;
    return GetValue(v) ? IntToStr(v) : QString();
}

void TZpIntegerField::AppendAsString(QString &Text)
{
    int32_t v = 0;
    if (GetValue(v))
        AppendIntToStr(Text, v);
}

void TZpIntegerField::SetAsString(const QString &Value)
{
    // An empty text makes the field null; it does not store a zero.
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    int v = 0;
    if (!TryStrToInt(Value, v))
        InvalidIntegerError(Value);
    SetAsInteger(v);
}

Variant TZpIntegerField::GetAsVariant()
{
    int32_t v = 0;
    return GetValue(v) ? Variant(int(v)) : Null();
}

void TZpIntegerField::SetVarValue(const Variant &Value) { SetAsInteger(Value.AsInteger()); }

QString TZpIntegerField::GetText(bool DisplayText)
{
    // Null shows as empty text even when a format is set, since the format is looked at only for a
    // value.
    int32_t v = 0;
    if (!GetValue(v))
        return QString();
    const QString &fmt = TextFormat(DisplayText);
    return fmt.isEmpty() ? IntToStr(v) : FormatFloat(fmt, v);
}

// =============================================================================================
// TZpLongWordField

TZpLongWordField::TZpLongWordField(TComponent *AOwner) : TZpNumericField(AOwner)
{
    FDataType = ftLongWord;
}

void TZpLongWordField::SetMinValue(int64_t Value)
{
    // Limits arrive as 64-bit numbers so that negative ones and those above 4294967295 can be
    // refused before the cast.
    if (Value < 0 || Value > int64_t(UINT32_MAX))
        RangeError(double(Value), 0, double(UINT32_MAX));
    FMinValue = uint32_t(Value);
}

void TZpLongWordField::SetMaxValue(int64_t Value)
{
    if (Value < 0 || Value > int64_t(UINT32_MAX))
        RangeError(double(Value), 0, double(UINT32_MAX));
    FMaxValue = uint32_t(Value);
}

// Raises the error for a value already known not to fit 32 unsigned bits. It names the field's own
// limits when there are any; as RangeError does not return, the last line is reached only without
// them.
void TZpLongWordField::RangeErrorFor(int64_t Value) const
{
    if (FMinValue != 0 || FMaxValue != 0)
        RangeError(double(Value), FMinValue, FMaxValue);
    RangeError(double(Value), 0, double(UINT32_MAX));
}

bool TZpLongWordField::GetValue(uint32_t &Value)
{
    QByteArray &buf = IOBuf(4);
    // Cleared first, so that no bytes of an earlier value are left if fewer than four are filled
    // in.
    std::memset(buf.data(), 0, 4);
    if (!GetData(buf))
        return false;
    Value = Decode<uint32_t>(buf);
    return true;
}

uint32_t TZpLongWordField::GetAsLongWord()
{
    uint32_t v = 0;
    return GetValue(v) ? v : 0;
}

int32_t TZpLongWordField::GetAsInteger()
{
    const uint32_t v = GetAsLongWord();
    // A value above 2147483647 raises an error here instead of turning negative.
    if (v > uint32_t(INT32_MAX))
        RangeError(double(v), 0, double(INT32_MAX));
    return int32_t(v);
}

int64_t TZpLongWordField::GetAsLargeInt() { return GetAsLongWord(); }
double TZpLongWordField::GetAsFloat() { return GetAsLongWord(); }
float TZpLongWordField::GetAsSingle() { return float(GetAsLongWord()); }

void TZpLongWordField::SetAsLongWord(uint32_t Value)
{
    // Without limits of its own the field takes every value of the parameter's type, so no further
    // check is needed.
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        RangeError(double(Value), FMinValue, FMaxValue);
    QByteArray &buf = IOBuf(4);
    Encode<uint32_t>(buf, Value);
    SetData(buf);
}

void TZpLongWordField::SetAsInteger(int32_t Value)
{
    // Tested before the cast, which would turn -1 into 4294967295.
    if (Value < 0)
        RangeErrorFor(Value);
    SetAsLongWord(uint32_t(Value));
}

void TZpLongWordField::SetAsLargeInt(int64_t Value)
{
    if (Value < 0 || Value > int64_t(UINT32_MAX))
        RangeErrorFor(Value);
    SetAsLongWord(uint32_t(Value));
}

void TZpLongWordField::SetAsFloat(double Value) { SetAsLargeInt(Round(Value)); }
void TZpLongWordField::SetAsSingle(float Value) { SetAsFloat(Value); }

QString TZpLongWordField::GetAsString()
{
    uint32_t v = 0;
    return GetValue(v) ? UIntToStr(v) : QString();
}

void TZpLongWordField::SetAsString(const QString &Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    int64_t v = 0;
    // Parsed as 64 bits for two reasons: the upper half of the range does not fit a signed 32-bit
    // integer, and "-1" is then reported as out of range rather than as no number.
    if (!TryStrToInt64(Value, v))
        InvalidIntegerError(Value);
    SetAsLargeInt(v);
}

Variant TZpLongWordField::GetAsVariant()
{
    uint32_t v = 0;
    return GetValue(v) ? Variant(unsigned(v)) : Null();
}

void TZpLongWordField::SetVarValue(const Variant &Value) { SetAsLargeInt(Value.AsInt64()); }

QString TZpLongWordField::GetText(bool DisplayText)
{
    uint32_t v = 0;
    if (!GetValue(v))
        return QString();
    const QString &fmt = TextFormat(DisplayText);
    return fmt.isEmpty() ? UIntToStr(v) : FormatFloat(fmt, v);
}

void TZpLongWordField::AssignValue(const TVarRec &Value)
{
    // An integer argument arrives signed, and its 32 bits are taken over as they are: -1 stores
    // 4294967295, where SetAsInteger would raise a range error.
    if (Value.VType() == TVarRec::vtInteger)
        SetAsLongWord(uint32_t(int32_t(Value.AsInt64())));
    else
        TZpField::AssignValue(Value);
}

// =============================================================================================
// TZpLargeintField

TZpLargeintField::TZpLargeintField(TComponent *AOwner) : TZpNumericField(AOwner)
{
    FDataType = ftLargeint;
}

// Leaves Value untouched and returns false for null, which lets the callers choose between zero,
// empty text and Null.
bool TZpLargeintField::GetValue(int64_t &Value)
{
    char b[8] = {};
    if (!ReadFixed(b, 8))
        return false;
    Value = ReadLE<int64_t>(b);
    return true;
}

int64_t TZpLargeintField::GetAsLargeInt()
{
    int64_t v = 0;
    return GetValue(v) ? v : 0;
}

// Keeps the low 32 bits without a range error: 4294967297 reads as 1. The unsigned getter below
// cuts in the same way.
int32_t TZpLargeintField::GetAsInteger() { return Low32(GetAsLargeInt()); }
uint32_t TZpLargeintField::GetAsLongWord() { return uint32_t(uint64_t(GetAsLargeInt())); }
double TZpLargeintField::GetAsFloat() { return double(GetAsLargeInt()); }
double TZpLargeintField::GetAsExtended() { return double(GetAsLargeInt()); }
float TZpLargeintField::GetAsSingle() { return float(GetAsLargeInt()); }

void TZpLargeintField::SetAsLargeInt(int64_t Value)
{
    // The limits count only when one of them is not zero, and both ends are allowed. The error
    // text shows them as doubles, so very large limits may appear rounded.
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        RangeError(double(Value), double(FMinValue), double(FMaxValue));
    QByteArray &buf = IOBuf(8);
    Encode<int64_t>(buf, Value);
    SetData(buf);
}

void TZpLargeintField::SetAsInteger(int32_t Value) { SetAsLargeInt(Value); }
void TZpLargeintField::SetAsLongWord(uint32_t Value) { SetAsLargeInt(Value); }
// Floating values are rounded to a whole number first, so the limits apply to the rounded value.
void TZpLargeintField::SetAsFloat(double Value) { SetAsLargeInt(Round(Value)); }
void TZpLargeintField::SetAsExtended(double Value) { SetAsLargeInt(Round(Value)); }
void TZpLargeintField::SetAsSingle(float Value) { SetAsLargeInt(Round(Value)); }

QString TZpLargeintField::GetAsString()
{
    int64_t v = 0;
    return GetValue(v) ? IntToStr(v) : QString();
}

void TZpLargeintField::AppendAsString(QString &Text)
{
    int64_t v = 0;
    if (GetValue(v))
        AppendIntToStr(Text, v);
}

void TZpLargeintField::SetAsString(const QString &Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    int64_t v = 0;
    if (!TryStrToInt64(Value, v))
        InvalidIntegerError(Value);
    SetAsLargeInt(v);
}

Variant TZpLargeintField::GetAsVariant()
{
    int64_t v = 0;
    // The cast picks one variant constructor on every platform, as int64_t may be long or long
    // long.
    return GetValue(v) ? Variant(static_cast<long long>(v)) : Null();
}

void TZpLargeintField::SetVarValue(const Variant &Value) { SetAsLargeInt(Value.AsInt64()); }

QString TZpLargeintField::GetText(bool DisplayText)
{
    int64_t v = 0;
    if (!GetValue(v))
        return QString();
    const QString &fmt = TextFormat(DisplayText);
    // Without a format the digits are exact. With one the value passes through a double, which
    // holds whole numbers exactly only up to 2 to the power 53.
    return fmt.isEmpty() ? IntToStr(v) : FormatFloat(fmt, double(v));
}

// =============================================================================================
// TZpFloatField, TZpCurrencyField

TZpFloatField::TZpFloatField(TComponent *AOwner) : TZpNumericField(AOwner)
{
    FDataType = ftFloat;
}

TZpCurrencyField::TZpCurrencyField(TComponent *AOwner) : TZpFloatField(AOwner)
{
    FDataType = ftCurrency;
    // Changes only how GetText shows the value; it is stored as the same eight-byte double as in
    // TZpFloatField.
    FCurrency = true;
}

void TZpFloatField::SetCurrency(bool Value)
{
    if (FCurrency != Value) {
        FCurrency = Value;
        PropertyChanged(false);
    }
}

void TZpFloatField::SetPrecision(int Value)
{
    // Out-of-range values are adjusted, not refused: 20 becomes 15 and 0 becomes 2. Fifteen is the
    // number of decimal digits a double can be relied on to keep. The comparison comes after, so
    // asking for 20 when 15 is set sends no notice.
    Value = std::clamp(Value, 2, 15);
    if (FPrecision != Value) {
        FPrecision = Value;
        PropertyChanged(false);
    }
}

void TZpFloatField::SetMinValue(double Value)
{
    FMinValue = Value;
    // Worked out from both limits by either setter, so returning both to zero switches the check
    // off again.
    FCheckRange = FMinValue != 0 || FMaxValue != 0;
}

void TZpFloatField::SetMaxValue(double Value)
{
    FMaxValue = Value;
    FCheckRange = FMinValue != 0 || FMaxValue != 0;
}

bool TZpFloatField::GetValue(double &Value)
{
    char b[8] = {};
    if (!ReadFixed(b, 8))
        return false;
    Value = ReadLE<double>(b);
    return true;
}

double TZpFloatField::GetAsFloat()
{
    double v = 0;
    return GetValue(v) ? v : 0.0;
}

// The other setters come through here, so the limits hold for integers and text as well.
void TZpFloatField::SetAsFloat(double Value)
{
    if (FCheckRange && (Value < FMinValue || Value > FMaxValue))
        RangeError(Value, FMinValue, FMaxValue);
    QByteArray &buf = IOBuf(8);
    Encode<double>(buf, Value);
    SetData(buf);
}

// Rounded to 64 bits and then cut to the low 32: 4294967298.0 reads as 2. Use GetAsLargeInt for
// values of that size.
int32_t TZpFloatField::GetAsInteger() { return Low32(Round(GetAsFloat())); }
uint32_t TZpFloatField::GetAsLongWord() { return uint32_t(uint64_t(Round(GetAsFloat()))); }
int64_t TZpFloatField::GetAsLargeInt() { return Round(GetAsFloat()); }
float TZpFloatField::GetAsSingle() { return float(GetAsFloat()); }
void TZpFloatField::SetAsInteger(int32_t Value) { SetAsFloat(Value); }
// Whole numbers beyond 2 to the power 53 may lose their last digit: 9007199254740993 is stored as
// 9007199254740992.
void TZpFloatField::SetAsLargeInt(int64_t Value) { SetAsFloat(double(Value)); }
void TZpFloatField::SetAsLongWord(uint32_t Value) { SetAsFloat(Value); }
void TZpFloatField::SetAsSingle(float Value) { SetAsFloat(Value); }

QString TZpFloatField::GetAsString()
{
    double v = 0;
    // Ignores the formats, the precision and the currency setting; those belong to GetText.
    return GetValue(v) ? FloatToStr(v) : QString();
}

void TZpFloatField::AppendAsString(QString &Text)
{
    double v = 0;
    if (GetValue(v))
        AppendFloatToStr(Text, v);
}

void TZpFloatField::SetAsString(const QString &Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!TryStrToFloat(Value, v))
        InvalidFloatValue(Value);
    SetAsFloat(v);
}

Variant TZpFloatField::GetAsVariant()
{
    double v = 0;
    return GetValue(v) ? Variant(v) : Null();
}

void TZpFloatField::SetVarValue(const Variant &Value) { SetAsFloat(Value.AsDouble()); }

// Chooses the text form for double and single fields alike. An explicit format wins over the
// currency setting, and that over the general form. A currency value is shown in currency form but
// edited in plain fixed form, both with the decimals of the format settings.
static QString FloatText(double v, const QString &fmt, bool isCurrency, bool DisplayText, int precision)
{
    if (!fmt.isEmpty())
        return FormatFloat(fmt, v);
    if (isCurrency)
        return FloatToStrF(v, DisplayText ? ffCurrency : ffFixed, precision, FormatSettings.CurrencyDecimals);
    return FloatToStrF(v, ffGeneral, precision, 0);
}

QString TZpFloatField::GetText(bool DisplayText)
{
    double v = 0;
    if (!GetValue(v))
        return QString();
    return FloatText(v, TextFormat(DisplayText), FCurrency, DisplayText, FPrecision);
}

// =============================================================================================
// TZpSingleField

TZpSingleField::TZpSingleField(TComponent *AOwner) : TZpNumericField(AOwner)
{
    FDataType = ftSingle;
}

void TZpSingleField::SetCurrency(bool Value)
{
    if (FCurrency != Value) {
        FCurrency = Value;
        PropertyChanged(false);
    }
}

void TZpSingleField::SetPrecision(int Value)
{
    // Seven digits at most, as a single keeps no more; a larger request is lowered, not refused.
    Value = std::clamp(Value, 2, 7);
    if (FPrecision != Value) {
        FPrecision = Value;
        PropertyChanged(false);
    }
}

bool TZpSingleField::GetValue(float &Value)
{
    QByteArray &buf = IOBuf(4);
    std::memset(buf.data(), 0, 4);
    if (!GetData(buf))
        return false;
    Value = Decode<float>(buf);
    return true;
}

float TZpSingleField::GetAsSingle()
{
    float v = 0;
    return GetValue(v) ? v : 0.0f;
}

void TZpSingleField::SetAsSingle(float Value)
{
    // Tests the value already narrowed to single precision, as SetAsFloat casts before it calls,
    // so the limits apply to what is stored.
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        RangeError(Value, FMinValue, FMaxValue);
    QByteArray &buf = IOBuf(4);
    Encode<float>(buf, Value);
    SetData(buf);
}

double TZpSingleField::GetAsFloat() { return GetAsSingle(); }
void TZpSingleField::SetAsFloat(double Value) { SetAsSingle(float(Value)); }
int32_t TZpSingleField::GetAsInteger() { return Low32(Round(GetAsSingle())); }
uint32_t TZpSingleField::GetAsLongWord() { return uint32_t(uint64_t(Round(GetAsSingle()))); }
int64_t TZpSingleField::GetAsLargeInt() { return Round(GetAsSingle()); }
// Integers go through a double and then a single, which is exact for whole numbers only up to 2 to
// the power 24: 16777217 is stored as 16777216.
void TZpSingleField::SetAsInteger(int32_t Value) { SetAsFloat(Value); }
void TZpSingleField::SetAsLargeInt(int64_t Value) { SetAsFloat(double(Value)); }
void TZpSingleField::SetAsLongWord(uint32_t Value) { SetAsFloat(Value); }

QString TZpSingleField::GetAsString()
{
    // Single precision carries about seven digits; more would show conversion noise.
    float v = 0;
    return GetValue(v) ? FloatToStrF(v, ffGeneral, 7, 0) : QString();
}

void TZpSingleField::SetAsString(const QString &Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    double v = 0;
    // Parsed with the double parser and narrowed by SetAsFloat, so extra digits in the text are
    // rounded away and not refused.
    if (!TryStrToFloat(Value, v))
        InvalidFloatValue(Value);
    SetAsFloat(v);
}

Variant TZpSingleField::GetAsVariant()
{
    float v = 0;
    // Widened to a double without rounding to seven digits: a stored 0.1 comes out as about
    // 0.1000000015, while GetAsString gives 0.1.
    return GetValue(v) ? Variant(double(v)) : Null();
}

void TZpSingleField::SetVarValue(const Variant &Value) { SetAsFloat(Value.AsDouble()); }

QString TZpSingleField::GetText(bool DisplayText)
{
    float v = 0;
    if (!GetValue(v))
        return QString();
    return FloatText(v, TextFormat(DisplayText), FCurrency, DisplayText, FPrecision);
}

// =============================================================================================
// TZpBooleanField

TZpBooleanField::TZpBooleanField(TComponent *AOwner) : TZpField(AOwner)
{
    FDataType = ftBoolean;
    // Needed here because the display values start out empty, and SetDisplayValues returns at once
    // when given the value it already has.
    LoadTextValues();
}

void TZpBooleanField::LoadTextValues()
{
    // Index 0 is the text for false and 1 the text for true, the reverse of their order in the
    // display values.
    FTextValues[0] = QStringLiteral("False");
    FTextValues[1] = QStringLiteral("True");
}

void TZpBooleanField::SetDisplayValues(const QString &Value)
{
    if (FDisplayValues == Value)
        return;
    FDisplayValues = Value;
    if (Value.isEmpty()) {
        LoadTextValues();
    } else {
        // The text for true comes first: "Yes;No" has its separator at 3 and gives "Yes" for true
        // and "No" for false. Without a separator the whole is the text for true, and false shows
        // as nothing.
        const qsizetype p = Value.indexOf(u';');
        if (p < 0) {
            FTextValues[1] = Value.left(255);
            FTextValues[0].clear();
        } else {
            FTextValues[1] = Value.left(p);
            FTextValues[0] = Value.mid(p + 1).left(255);
        }
    }
    PropertyChanged(true);
}

bool TZpBooleanField::GetAsBoolean()
{
    QByteArray &buf = IOBuf(2);
    std::memset(buf.data(), 0, 2);
    // Stored as 16 bits, of which any non-zero pattern is true, so both 1 and FFFF count. Null
    // gives false.
    return GetData(buf) && Decode<uint16_t>(buf) != 0;
}

void TZpBooleanField::SetAsBoolean(bool Value)
{
    QByteArray &buf = IOBuf(2);
    Encode<uint16_t>(buf, Value ? 1 : 0);
    SetData(buf);
}

QString TZpBooleanField::GetAsString()
{
    QByteArray &buf = IOBuf(2);
    std::memset(buf.data(), 0, 2);
    if (!GetData(buf))
        return QString();
    return FTextValues[Decode<uint16_t>(buf) != 0 ? 1 : 0];
}

void TZpBooleanField::SetAsString(const QString &Value)
{
    const qsizetype len = Value.size();
    if (len == 0) {
        // An empty input means whichever value has an empty text, with false tried first. Only
        // when both have a text does it make the field null.
        if (FTextValues[0].isEmpty())
            SetAsBoolean(false);
        else if (FTextValues[1].isEmpty())
            SetAsBoolean(true);
        else
            Clear();
        return;
    }
    // A beginning is enough, in either case: "y" matches "Yes". False is tried first, so a
    // beginning shared by both texts gives false. An input longer than the text does not match.
    if (AnsiSameText(Value, FTextValues[0].left(len)))
        SetAsBoolean(false);
    else if (AnsiSameText(Value, FTextValues[1].left(len)))
        SetAsBoolean(true);
    else
        FieldError(QStringLiteral("'%s' is not a valid boolean value for field '%s'"), {Value, DisplayName()});
}

Variant TZpBooleanField::GetAsVariant()
{
    QByteArray &buf = IOBuf(2);
    std::memset(buf.data(), 0, 2);
    if (!GetData(buf))
        return Null();
    // The test against zero makes this a boolean variant rather than a number.
    return Variant(Decode<uint16_t>(buf) != 0);
}

void TZpBooleanField::SetVarValue(const Variant &Value) { SetAsBoolean(Value.AsBoolean()); }

int TZpBooleanField::GetDefaultWidth() const
{
    // In characters, the longer of the two texts: 5 for "False" and "True".
    return int(std::max(FTextValues[0].size(), FTextValues[1].size()));
}

// =============================================================================================
// TZpDateTimeField, TZpDateField, TZpTimeField

TZpDateTimeField::TZpDateTimeField(TComponent *AOwner) : TZpField(AOwner)
{
    FDataType = ftDateTime;
}

TZpDateField::TZpDateField(TComponent *AOwner) : TZpDateTimeField(AOwner)
{
    FDataType = ftDate;
}

TZpTimeField::TZpTimeField(TComponent *AOwner) : TZpDateTimeField(AOwner)
{
    FDataType = ftTime;
}

void TZpDateTimeField::SetDisplayFormat(const QString &Value)
{
    if (FDisplayFormat != Value) {
        FDisplayFormat = Value;
        PropertyChanged(false);
    }
}

bool TZpDateTimeField::GetValue(TDateTime &Value)
{
    QByteArray &buf = IOBuf(8);
    std::memset(buf.data(), 0, 8);
    // The value is a double in eight bytes, read with false as the second argument just as
    // SetAsDateTime writes it; the two must stay alike.
    if (!GetData(buf, false))
        return false;
    Value = Decode<double>(buf);
    return true;
}

TDateTime TZpDateTimeField::GetAsDateTime()
{
    TDateTime v = 0;
    // Null gives the date-time 0, which is also a valid value. Where the difference matters, use
    // GetAsVariant or GetText.
    return GetValue(v) ? v : 0.0;
}

double TZpDateTimeField::GetAsFloat() { return GetAsDateTime(); }
TSQLTimeStamp TZpDateTimeField::GetAsSQLTimeStamp() { return DateTimeToSQLTimeStamp(GetAsDateTime()); }

Variant TZpDateTimeField::GetAsVariant()
{
    TDateTime v = 0;
    // Made with FromDateTime, as a date-time is a plain double here and would otherwise become an
    // ordinary number.
    return GetValue(v) ? Variant::FromDateTime(v) : Null();
}

void TZpDateTimeField::SetAsDateTime(TDateTime Value)
{
    QByteArray &buf = IOBuf(8);
    Encode<double>(buf, Value);
    SetData(buf, false);
}

void TZpDateTimeField::SetAsFloat(double Value) { SetAsDateTime(Value); }
void TZpDateTimeField::SetAsSQLTimeStamp(const TSQLTimeStamp &Value) { SetAsDateTime(SQLTimeStampToDateTime(Value)); }
void TZpDateTimeField::SetVarValue(const Variant &Value) { SetAsDateTime(Value.AsDateTime()); }
// Passing false keeps the display format out, so the text follows the general format settings, not
// how the field is shown.
QString TZpDateTimeField::GetAsString() { return GetText(false); }

void TZpDateTimeField::SetAsString(const QString &Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    // The type decides how the text is read: a date field takes a date alone and a time field a
    // time alone.
    switch (DataType()) {
    case ftDate: SetAsDateTime(StrToDate(Value)); break;
    case ftTime: SetAsDateTime(StrToTime(Value)); break;
    default: SetAsDateTime(StrToDateTime(Value)); break;
    }
}

QString TZpDateTimeField::GetText(bool DisplayText)
{
    TDateTime v = 0;
    if (!GetValue(v))
        return QString();
    QString fmt;
    // The display format applies to display only. Otherwise date and time fields take the short
    // date and the long time format of the settings, and a full date-time leaves the choice to
    // FormatDateTime.
    if (DisplayText && !FDisplayFormat.isEmpty())
        fmt = FDisplayFormat;
    else if (DataType() == ftDate)
        fmt = FormatSettings.ShortDateFormat;
    else if (DataType() == ftTime)
        fmt = FormatSettings.LongTimeFormat;
    return FormatDateTime(fmt, v);
}

// =============================================================================================
// TZpSQLTimeStampField, TZpSQLTimeStampOffsetField

TZpSQLTimeStampField::TZpSQLTimeStampField(TComponent *AOwner) : TZpField(AOwner)
{
    FDataType = ftTimeStamp;
}

void TZpSQLTimeStampField::SetDisplayFormat(const QString &Value)
{
    if (FDisplayFormat != Value) {
        FDisplayFormat = Value;
        PropertyChanged(false);
    }
}

TSQLTimeStamp TZpSQLTimeStampField::GetAsSQLTimeStamp()
{
    QByteArray &buf = IOBuf(16);
    std::memset(buf.data(), 0, 16);
    // Null gives NullSQLTimeStamp, so the callers below test IsNull first where they must tell
    // null from a value.
    return GetData(buf) ? DecodeTimeStamp(buf) : NullSQLTimeStamp;
}

void TZpSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp &Value)
{
    QByteArray &buf = IOBuf(16);
    EncodeTimeStamp(buf, Value);
    SetData(buf);
}

TDateTime TZpSQLTimeStampField::GetAsDateTime()
{
    // Tested before the conversion, so that the null timestamp is not turned into a date.
    if (IsNull())
        return 0;
    return SQLTimeStampToDateTime(GetAsSQLTimeStamp());
}

double TZpSQLTimeStampField::GetAsFloat() { return GetAsDateTime(); }
void TZpSQLTimeStampField::SetAsDateTime(TDateTime Value) { SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(Value)); }
void TZpSQLTimeStampField::SetAsFloat(double Value) { SetAsDateTime(Value); }
QString TZpSQLTimeStampField::GetAsString() { return GetText(false); }

void TZpSQLTimeStampField::SetAsString(const QString &Value)
{
    if (Value.isEmpty())
        Clear();
    else
        SetAsSQLTimeStamp(StrToSQLTimeStamp(Value));
}

Variant TZpSQLTimeStampField::GetAsVariant()
{
    if (IsNull())
        return Null();
    return VarSQLTimeStampCreate(GetAsSQLTimeStamp());
}

void TZpSQLTimeStampField::SetVarValue(const Variant &Value)
{
    // An unassigned variant is refused with an error, rather than being stored as some timestamp.
    if (Value.IsEmpty())
        DatabaseError(QStringLiteral("Unassigned variant value"));
    SetAsSQLTimeStamp(VarToSQLTimeStamp(Value));
}

QString TZpSQLTimeStampField::GetText(bool DisplayText)
{
    if (IsNull())
        return QString();
    // The display format is handed on for display only; GetAsString goes through here with false
    // and gets the default form.
    return SQLTimeStampToStr(DisplayText ? FDisplayFormat : QString(), GetAsSQLTimeStamp());
}

TZpSQLTimeStampOffsetField::TZpSQLTimeStampOffsetField(TComponent *AOwner) : TZpSQLTimeStampField(AOwner)
{
    FDataType = ftTimeStampOffset;
}

TSQLTimeStampOffset TZpSQLTimeStampOffsetField::GetAsSQLTimeStampOffset()
{
    // The 16 bytes of a plain timestamp, then the zone's hour at 16 and its minute at 18, both
    // signed so that zones west of Greenwich fit.
    QByteArray &buf = IOBuf(20);
    std::memset(buf.data(), 0, 20);
    if (!GetData(buf))
        return NullSQLTimeStampOffset;
    const TSQLTimeStamp ts = DecodeTimeStamp(buf);
    TSQLTimeStampOffset v = ConvertToSQLTimeStampOffset(ts);
    // Set after the conversion, so that the stored zone replaces whatever zone the conversion
    // filled in.
    v.TimeZoneHour = ReadLE<int16_t>(buf.constData() + 16);
    v.TimeZoneMinute = ReadLE<int16_t>(buf.constData() + 18);
    return v;
}

void TZpSQLTimeStampOffsetField::SetAsSQLTimeStampOffset(const TSQLTimeStampOffset &Value)
{
    QByteArray &buf = IOBuf(20);
    // Writes the first 16 bytes only; the zone goes into the last four, at the offsets the getter
    // reads.
    EncodeTimeStamp(buf, ConvertFromSQLTimeStampOffset(Value));
    WriteLE<int16_t>(buf.data() + 16, Value.TimeZoneHour);
    WriteLE<int16_t>(buf.data() + 18, Value.TimeZoneMinute);
    SetData(buf);
}

void TZpSQLTimeStampOffsetField::SetAsSQLTimeStamp(const TSQLTimeStamp &Value)
{
    // Converted first, so that a plain timestamp is stored with a zone in the full 20 bytes and
    // not in the shorter form of the base class.
    SetAsSQLTimeStampOffset(ConvertToSQLTimeStampOffset(Value));
}

TDateTime TZpSQLTimeStampOffsetField::GetAsDateTime()
{
    if (IsNull())
        return 0;
    // Converts the value together with its zone, where the base class would use the timestamp
    // alone.
    return SQLTimeStampOffsetToDateTime(GetAsSQLTimeStampOffset());
}

void TZpSQLTimeStampOffsetField::SetAsDateTime(TDateTime Value)
{
    SetAsSQLTimeStampOffset(DateTimeToSQLTimeStampOffset(Value));
}

void TZpSQLTimeStampOffsetField::SetAsString(const QString &Value)
{
    // Empty text makes the field null, as in the base class; other text goes through the parser
    // that knows zones.
    if (Value.isEmpty())
        Clear();
    else
        SetAsSQLTimeStampOffset(StrToSQLTimeStampOffset(Value));
}

Variant TZpSQLTimeStampOffsetField::GetAsVariant()
{
    if (IsNull())
        return Null();
    return VarSQLTimeStampOffsetCreate(GetAsSQLTimeStampOffset());
}

void TZpSQLTimeStampOffsetField::SetVarValue(const Variant &Value)
{
    // The same refusal of an unassigned variant as in the base class, repeated because this
    // version does not call that one.
    if (Value.IsEmpty())
        DatabaseError(QStringLiteral("Unassigned variant value"));
    SetAsSQLTimeStampOffset(VarToSQLTimeStampOffset(Value));
}

QString TZpSQLTimeStampOffsetField::GetText(bool DisplayText)
{
    if (IsNull())
        return QString();
    // Null has already returned empty text above, so the null timestamp is not formatted.
    return SQLTimeStampOffsetToStr(DisplayText ? DisplayFormat() : QString(), GetAsSQLTimeStampOffset());
}
