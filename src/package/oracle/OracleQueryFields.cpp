// The current row of a query: column metadata by position or name, the null test, the values as
// variant, text, wide text, integer, float and date, the value objects of complex columns, nested
// cursors, and the steps that keep those objects in step with the current row.
#include "package/oracle/OracleQuery.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/OracleValueSlots.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Streams.h"

#include <cmath>
#include <cstring>

namespace {

// Groups the buffer types whose slots hold a timestamp descriptor. PrepareColumnBuffers allocates
// descriptors for the same three types, so a type added here has to be added there, in
// TimestampField and in SetComplexFields as well.
bool IsTimestampType(int BufferType)
{
    return BufferType == 187 || BufferType == 188 || BufferType == 232;
}

// Marked noreturn, so the value getters can end on this call without a return statement after it.
[[noreturn]] void CannotConvert(const QString &Name, const char *Target)
{
    throw Exception(QStringLiteral("Cannot convert field ") + Name + QLatin1String(Target));
}

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The range is checked after the cut, which
// lets 2147483647.9 through as 2147483647.
int32_t TruncatedToInt(double Value)
{
    const double T = std::trunc(Value);
    // Written as a negated test so that NaN, for which both comparisons are false, also raises the
    // range error instead of reaching the cast.
    if (!(T >= -2147483648.0 && T <= 2147483647.0))
        throw ERangeError(QStringLiteral("Range check error"));
    return int32_t(T);
}

// Copies up to the first zero byte. A slot that is filled to its end has no terminator, and then
// all Size bytes are taken.
QByteArray ZeroTerminated(const char *P, int Size)
{
    const void *End = std::memchr(P, 0, std::size_t(std::max(Size, 0)));
    return QByteArray(P, End ? static_cast<const char *>(End) - P : Size);
}

} // namespace

// ---- positions and names ------------------------------------------------------------------------------

int TOracleQuery::FieldCount() const
{
    return FFieldList->Count();
}

// Positions count from 0, so a query with three columns accepts 0 to 2. With no described columns
// each position is refused.
void TOracleQuery::CheckFieldId(int FieldId) const
{
    if (FieldId < 0 || FieldId >= FFieldList->Count())
        throw Exception(QStringLiteral("Field ") + QString::number(FieldId) + QStringLiteral(" does not exist"));
}

void TOracleQuery::CheckEof() const
{
    if (FEof)
        throw Exception(QStringLiteral("You cannot access field data beyond Eof"));
}

// The checked way to a column by position. The reference points into the field list, which
// InternalDescribe clears, so it must not be kept across a new describe.
TFieldData &TOracleQuery::Column(int FieldId) const
{
    CheckFieldId(FieldId);
    return *static_cast<TFieldData *>(FFieldList->Items(FieldId));
}

TFieldData *TOracleQuery::FieldData(int FieldId) const
{
    return &Column(FieldId);
}

// Ignores case by comparing upper-case forms. When two columns share a name the lower position
// wins, and an unknown name gives -1 rather than an exception.
int TOracleQuery::FieldIndex(const QString &FieldId) const
{
    const QString Upper = FieldId.toUpper();
    for (int I = 0; I < FFieldList->Count(); ++I)
        if (static_cast<TFieldData *>(FFieldList->Items(I))->ColumnNameUpper == Upper)
            return I;
    return -1;
}

// The raising counterpart of FieldIndex, for callers that cannot go on without the column.
int TOracleQuery::StringFieldIndex(const QString &FieldId) const
{
    const int Index = FieldIndex(FieldId);
    if (Index < 0)
        throw Exception(QStringLiteral("Field ") + FieldId + QStringLiteral(" does not exist"));
    return Index;
}

// Rows of a column lie one after another in a single array, so with a BufferSize of 7 and cache
// index 3 the value starts at byte 21. The pointer refers to the live buffer, and the next block
// fetch overwrites what it shows.
const char *TOracleQuery::FieldBuffer(int FieldId) const
{
    const TFieldData &F = Column(FieldId);
    CheckEof();
    return F.buf.constData() + qsizetype(FCacheIndex) * F.BufferSize;
}

// Gives the length stored for the current row by the fetch, counted in bytes; FieldAsWideString
// halves it to get UTF-16 units.
int TOracleQuery::FieldLength(int FieldId) const
{
    const TFieldData &F = Column(FieldId);
    CheckEof();
    return F.rlen[std::size_t(FCacheIndex)];
}

bool TOracleQuery::HasCursorColumn() const
{
    for (int I = 0; I < FFieldList->Count(); ++I)
        if (static_cast<TFieldData *>(FFieldList->Items(I))->BufferType == 116)
            return true;
    return false;
}

// ---- metadata ---------------------------------------------------------------------------------------

QString TOracleQuery::FieldName(int FieldId) const
{
    return Column(FieldId).ColumnName();
}

QString TOracleQuery::FieldNameAsWideString(int FieldId) const
{
    return Column(FieldId).ColumnName();
}

// This is the type the value is fetched as, while FieldDBType gives the type the server described.
// They can differ: a column described as 104 is fetched as 5.
int TOracleQuery::FieldType(int FieldId) { return Column(FieldId).BufferType; }
int TOracleQuery::FieldDBType(int FieldId) { return Column(FieldId).TypeOfData; }
QString TOracleQuery::FieldTypeName(int FieldId) { return Column(FieldId).TypeName; }
bool TOracleQuery::FieldIsNChar(int FieldId) { return Column(FieldId).CharSetForm == 2; }
int TOracleQuery::FieldCharSize(int FieldId) { return Column(FieldId).SizeInChars; }
int TOracleQuery::FieldPrecision(int FieldId) { return Column(FieldId).NumericPrecision; }
int TOracleQuery::FieldScale(int FieldId) { return Column(FieldId).NumericScale; }
bool TOracleQuery::FieldOptional(int FieldId) { return Column(FieldId).NullIsOk != 0; }
// For character columns in neither UTF-8 nor UTF-16 this gives the UTF-8 id that DescribeColumn
// put in place, not the described one. FieldIsUTF8 is true for them for the same reason.
int TOracleQuery::FieldCharSetId(int FieldId) { return Column(FieldId).CharSetID; }
int TOracleQuery::FieldCharSetForm(int FieldId) { return Column(FieldId).CharSetForm; }
bool TOracleQuery::FieldIsUTF8(int FieldId) { return Column(FieldId).CharSetIsUTF8; }
bool TOracleQuery::FieldIsUTF16(int FieldId) { return Column(FieldId).CharSetIsUTF16; }

int TOracleQuery::FieldSize(int FieldId)
{
    const TFieldData &F = Column(FieldId);
    // Text buffers have a byte added for the terminator, which is taken off again: a described
    // size of 30 without UTF-16 gives a 31-byte buffer and a result of 30. Columns not fetched as
    // text report 0.
    return F.BufferType == 5 ? F.BufferSize - 1 : 0;
}

// ---- values --------------------------------------------------------------------------------------------

bool TOracleQuery::FieldIsNull(int FieldId)
{
    const TFieldData &F = Column(FieldId);
    CheckEof();
    return RowIsNull(F);
}

// Does the same arithmetic as FieldBuffer but checks nothing. Callers must have passed CheckEof
// first, or the cache index may point behind the last slot.
const char *TOracleQuery::RowSlot(const TFieldData &F) const
{
    return F.buf.constData() + qsizetype(FCacheIndex) * F.BufferSize;
}

// Decides null for one column of the current row, also without an Eof check. Object columns keep
// their null state in a separate structure, the others in the indicator array.
bool TOracleQuery::RowIsNull(const TFieldData &F) const
{
    if (F.BufferType == 108) {
        const void *NullStruct = std::size_t(FCacheIndex) < F.NullStructs.size() ? F.NullStructs[std::size_t(FCacheIndex)] : nullptr;
        int16_t Indicator = 0;
        // The indicator of the object as a whole comes first in its null structure, so reading two
        // bytes is enough whatever attributes follow.
        if (NullStruct)
            std::memcpy(&Indicator, NullStruct, sizeof Indicator);
        // A row without a null structure counts as null, which is also the state
        // PrepareColumnBuffers starts with.
        return !NullStruct || Indicator != OCI_IND_NOTNULL;
    }
    // Only -1 means null. OCI uses other nonzero indicators for truncated values, and those still
    // count as values here.
    return F.ind[std::size_t(FCacheIndex)] == -1;
}

Variant TOracleQuery::Field(int FieldId)
{
    // The position is taken straight from the list: a bad one raises the list's own error.
    FFieldList->Items(FieldId);
    return FieldByIndex(FieldId);
}

Variant TOracleQuery::FieldByIndex(int FieldId)
{
    TFieldData &F = *static_cast<TFieldData *>(FFieldList->Items(FieldId));
    CheckEof();
    const std::size_t Row = std::size_t(FCacheIndex);
    // A nested cursor has no variant form and reads as null here even when the row holds one;
    // GetCursor is the way to reach it.
    if (F.ind[Row] == -1 || F.BufferType == 116)
        return NullVariant();
    switch (F.BufferType) {
    case 108:
    case 110: {
        // An object gives a value only when it is an XML document; a REF gives its hexadecimal text.
        auto *Slot = dynamic_cast<IOracleSlotValue *>(F.Obj.get());
        // A column without a slot object, or one whose object has no whole value, ends up as Null,
        // so callers do not meet an empty variant.
        const Variant Value = Slot ? Slot->WholeValue() : Unassigned();
        return Value.IsEmpty() ? NullVariant() : Value;
    }
    case 112:
    case 113: return FetchLOB(FieldId);
    default:
        // The slot has a fixed size whatever the row holds, so the row's own length goes along
        // with it.
        return OracleToVariantData(QByteArrayView(F.buf.constData() + qsizetype(Row) * F.BufferSize, F.BufferSize),
                                   F.BufferType, F.CharSetID, F.rlen[Row], FSession);
    }
}

// Null gives an empty string, the same result as empty text, so FieldIsNull is needed to tell them
// apart. UTF-16 columns are handed to FieldAsWideString before the switch on the buffer type.
QString TOracleQuery::FieldAsString(int FieldId)
{
    TFieldData &F = Column(FieldId);
    CheckEof();
    if (RowIsNull(F))
        return QString();
    // Without a session or its preferences, text is decoded to UTF-16.
    const TConvertUTFOption Convert = FSession && FSession->Preferences() ? FSession->Preferences()->ConvertUTF() : cuUTF8ToUTF16;
    if (F.CharSetIsUTF16) {
        const QString Wide = FieldAsWideString(FieldId);
        // With another conversion setting the caller gets the UTF-8 bytes carried as ANSI text, in
        // line with the undecoded branch for type 5 below.
        return Convert == cuUTF8ToUTF16 ? Wide : FromAnsi(Utf8Encode(Wide));
    }
    const char *Slot = RowSlot(F);
    switch (F.BufferType) {
    case 3: return QString::number(ReadLE<int32_t>(Slot));
    case 4: return FloatToStr(ReadLE<double>(Slot));
    case 5: {
        // The length search stops at the end of the slot, so text that fills it without a
        // terminator does not run into the next row.
        const QByteArrayView Text(Slot, qsizetype(strnlen(Slot, std::size_t(std::max(F.BufferSize, 0)))));
        const bool Decode = F.CharSetIsUTF8 && Convert == cuUTF8ToUTF16;
        // Text without line breaks needs no copy before it is decoded.
        if (Decode && !Text.contains('\n') && !Text.contains('\r'))
            return Utf8Decode(Text);
        const QByteArray Bytes = AddCR(Text.toByteArray(), FSession);
        return Decode ? Utf8Decode(Bytes) : FromAnsi(Bytes);
    }
    case 12: {
        const TDateTime Value = OracleDateToDateTime(reinterpret_cast<const unsigned char *>(Slot));
        // A value at exactly midnight has no fraction and is shown as a date alone; 13:30 on the
        // same day is shown with its time.
        return FormatDateTime(Frac(Value) == 0 ? QStringLiteral("ddddd") : QStringLiteral("ddddd tt"), Value);
    }
    case 108:
    case 110: {
        auto *Value = dynamic_cast<IOracleSlotValue *>(F.Obj.get());
        if (!Value)
            CannotConvert(F.ColumnName(), " to a String");
        return Value->AsText();
    }
    // Goes through Field, FieldByIndex and FetchLOB, so the complete LOB is read into memory for
    // one string.
    case 112: return Field(FieldId).AsString();
    case 113: return ByteArrayToString(Field(FieldId));
    case 187:
    case 188:
    case 232: return FormatDateTime(QStringLiteral("ddddd tt.zzz"), TimestampSlot(Slot));
    default: CannotConvert(F.ColumnName(), " to a String");
    }
}

// Calls FieldAsString only for columns that are neither UTF-8 nor UTF-16, while FieldAsString
// calls back only for UTF-16 columns. That split keeps the two from recursing without end.
QString TOracleQuery::FieldAsWideString(int FieldId)
{
    TFieldData &F = Column(FieldId);
    if (FieldIsNull(FieldId))
        return QString();
    if (F.CharSetIsUTF16 || (F.CharSetIsUTF8 && F.TypeOfData == 112)) {
        if (F.TypeOfData == 112) {
            auto *Slot = dynamic_cast<IOracleSlotValue *>(F.Obj.get());
            // The slot of a LOB holds a locator, not characters, so the text has to come from the
            // value object.
            return Slot ? Slot->WholeValue().AsString() : QString();
        }
        // The length is capped at the slot size so that the copy stays inside this row. It is in
        // bytes, so 10 bytes give 5 UTF-16 units.
        const int Length = std::min(FieldLength(FieldId), std::max(F.BufferSize, 0));
        QString Text(reinterpret_cast<const QChar *>(FieldBuffer(FieldId)), Length / 2);
        SwapWideString(Text, F.CharSetID);
        return AddCRW(Text, FSession);
    }
    if (F.CharSetIsUTF8)
        return AddCRW(Utf8Decode(ZeroTerminated(FieldBuffer(FieldId), F.BufferSize)), FSession);
    return FieldAsString(FieldId);
}

// Shared by the integer, float and date getters. False means the type has no direct number, and
// Value is left untouched so the caller can try text or timestamp.
bool TOracleQuery::NumericSlot(const TFieldData &Column, const char *Slot, double &Value)
{
    switch (Column.BufferType) {
    case 3: Value = ReadLE<int32_t>(Slot); return true;
    case 4: Value = ReadLE<double>(Slot); return true;
    // A date counts as a number of days with the time as fraction, so FieldAsFloat can give 2.5
    // for noon on 1 January 1900 and FieldAsInteger gives 2.
    case 12: Value = OracleDateToDateTime(reinterpret_cast<const unsigned char *>(Slot)); return true;
    default: return false;
    }
}

TDateTime TOracleQuery::TimestampSlot(const char *Slot)
{
    void *Descriptor = nullptr;
    // The slot holds a descriptor pointer, not the timestamp itself. It is copied out bytewise
    // because the slots sit in a plain byte array.
    std::memcpy(&Descriptor, Slot, sizeof Descriptor);
    TDateTime Value = 0;
    TimestampToDateTime(FSession, FErrHP, Descriptor, Value);
    return Value;
}

// Null gives 0, so a caller that must tell null from zero asks FieldIsNull first. Text is
// converted through FieldAsString, and fractions are cut, not rounded.
int32_t TOracleQuery::FieldAsInteger(int FieldId)
{
    TFieldData &F = Column(FieldId);
    CheckEof();
    if (RowIsNull(F))
        return 0;
    const char *Slot = RowSlot(F);
    double Value = 0;
    if (F.BufferType == 3)
        return ReadLE<int32_t>(Slot);
    if (NumericSlot(F, Slot, Value))
        return TruncatedToInt(Value);
    if (F.BufferType == 5)
        return StrToInt(FieldAsString(FieldId));
    // Timestamps raise EConvertError, while other unsupported types raise the plain Exception from
    // CannotConvert; handlers may depend on the difference.
    if (IsTimestampType(F.BufferType))
        throw EConvertError(QStringLiteral("Cannot convert field ") + F.ColumnName() + QStringLiteral(" to an Integer"));
    CannotConvert(F.ColumnName(), " to an Integer");
}

double TOracleQuery::FieldAsFloat(int FieldId)
{
    TFieldData &F = Column(FieldId);
    CheckEof();
    if (RowIsNull(F))
        return 0;
    const char *Slot = RowSlot(F);
    double Value = 0;
    if (NumericSlot(F, Slot, Value))
        return Value;
    if (F.BufferType == 5)
        return StrToFloat(FieldAsString(FieldId));
    if (IsTimestampType(F.BufferType))
        throw EConvertError(QStringLiteral("Cannot convert field ") + F.ColumnName() + QStringLiteral(" to a Float"));
    CannotConvert(F.ColumnName(), " to a Float");
}

// A numeric column is taken as a day count, text goes through StrToDate, and null gives 0, which
// is itself a valid date value.
TDateTime TOracleQuery::FieldAsDate(int FieldId)
{
    TFieldData &F = Column(FieldId);
    CheckEof();
    if (RowIsNull(F))
        return 0;
    const char *Slot = RowSlot(F);
    double Value = 0;
    if (NumericSlot(F, Slot, Value))
        return Value;
    if (F.BufferType == 5)
        return StrToDate(FieldAsString(FieldId));
    if (IsTimestampType(F.BufferType))
        return TimestampSlot(Slot);
    CannotConvert(F.ColumnName(), " to a Date");
}

// ---- value objects ---------------------------------------------------------------------------------------

TObject *TOracleQuery::LOBField(int FieldId)
{
    TFieldData &F = Column(FieldId);
    if (F.BufferType != 112 && F.BufferType != 113)
        throw Exception(QStringLiteral("Field ") + F.ColumnName() + QStringLiteral(" is not a LOB"));
    return F.Obj.get();
}

TObject *TOracleQuery::ObjField(int FieldId)
{
    TFieldData &F = Column(FieldId);
    if (F.BufferType != 108)
        throw Exception(QStringLiteral("Field ") + F.ColumnName() + QStringLiteral(" is not an Object"));
    return F.Obj.get();
}

TObject *TOracleQuery::XMLField(int FieldId)
{
    TObject *Object = ObjField(FieldId);
    // Compares with the SCHEMA.NAME form that DescribeColumn builds, exactly and with regard to
    // case.
    if (Column(FieldId).TypeName != QStringLiteral("SYS.XMLTYPE"))
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return Object;
}

TObject *TOracleQuery::RefField(int FieldId)
{
    TFieldData &F = Column(FieldId);
    if (F.BufferType != 110)
        throw Exception(QStringLiteral("Field ") + F.ColumnName() + QStringLiteral(" is not a Reference"));
    return F.Obj.get();
}

TOracleTimestamp *TOracleQuery::TimestampField(int FieldId)
{
    TFieldData &F = Column(FieldId);
    if (F.BufferType != 187 && F.BufferType != 188 && F.BufferType != 232)
        throw Exception(QStringLiteral("Field ") + F.ColumnName() + QStringLiteral(" is not a Timestamp"));
    // The cast relies on PrepareColumnBuffers, which creates a TOracleTimestamp for just these
    // three types.
    auto *Timestamp = static_cast<TOracleTimestamp *>(F.Obj.get());
    // Takes the null state afresh from the indicator. FieldIsNull also raises beyond Eof, which
    // LOBField, ObjField and RefField do not.
    Timestamp->SetIsNull(FieldIsNull(FieldId));
    return Timestamp;
}

// Hands the caller a query that owns the statement handle of the current row. Take it once per row
// and keep the result, since the slot holds a different handle afterwards.
std::unique_ptr<TOracleQuery> TOracleQuery::GetCursor(int FieldId)
{
    TFieldData &F = Column(FieldId);
    if (F.BufferType != 116)
        throw Exception(QStringLiteral("Field ") + F.ColumnName() + QStringLiteral(" is not a cursor"));
    if (FieldIsNull(FieldId))
        throw Exception(QStringLiteral("Field ") + F.ColumnName() + QStringLiteral(" is NULL, LOBLocator does not exist"));
    char *Slot = F.buf.data() + qsizetype(FCacheIndex) * F.BufferSize;
    auto Nested = std::make_unique<TOracleQuery>(nullptr);
    Nested->SetName(QStringLiteral("NestedCursorQuery"));
    Nested->SetSession(FSession);
    Nested->SetResultSet(true);
    std::memcpy(&Nested->FStmtHP, Slot, sizeof(void *));
    // The handle came from PrepareColumnBuffers or from an earlier call here, not out of a
    // statement cache.
    Nested->FStmtFromCache = false;
    Nested->Open();
    // The nested query keeps the handle it took; the slot gets a fresh one for the next fetch.
    void *Fresh = nullptr;
    // Without a new handle the next fetch would write into the statement that the nested query is
    // still reading.
    OracleCI::OCIHandleAlloc(FSession->EnvHandle(), &Fresh, OCI_HTYPE_STMT, 0, nullptr);
    std::memcpy(Slot, &Fresh, sizeof Fresh);
    return Nested;
}

// ---- keeping the value objects with the current row ----------------------------------------------------------

void TOracleQuery::SetComplexFields()
{
    if (!FComplexColumns)
        return;
    for (int I = 0; I < FFieldList->Count(); ++I) {
        TFieldData &F = *static_cast<TFieldData *>(FFieldList->Items(I));
        switch (F.BufferType) {
        case 108:
        case 110:
        case 112:
        case 113:
            if (auto *Slot = dynamic_cast<IOracleSlotValue *>(F.Obj.get()))
                Slot->FollowSlot(F, FCacheIndex);
            break;
        case 187:
        case 188:
        case 232:
            // The wrapper is given this row's descriptor and null flag; the descriptors themselves
            // stay in the column's buffer.
            if (auto *Timestamp = dynamic_cast<TOracleTimestamp *>(F.Obj.get()))
                Timestamp->SetHandle(F.SlotPointer(FCacheIndex), false, F.BufferType, F.ind[std::size_t(FCacheIndex)] == -1);
            break;
        default: break;
        }
    }
}

// Runs before the row changes, while the LOB objects still stand on the old row.
void TOracleQuery::ResetLOBs()
{
    if (!FComplexColumns)
        return;
    for (int I = 0; I < FFieldList->Count(); ++I) {
        TFieldData &F = *static_cast<TFieldData *>(FFieldList->Items(I));
        if (F.BufferType == 112 || F.BufferType == 113)
            if (auto *Slot = dynamic_cast<IOracleSlotValue *>(F.Obj.get()))
                Slot->Rewind();
    }
}

// Called just before a block fetch, not on each row, because the objects belong to the whole block
// and its rows are still readable until then.
void TOracleQuery::FreeFetchedObjects()
{
    if (!FComplexColumns)
        return;
    for (int I = 0; I < FFieldList->Count(); ++I)
        static_cast<TFieldData *>(FFieldList->Items(I))->FreeObjects();
}
