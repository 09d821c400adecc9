#include "package/messaging/RudeIOPack.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetDefs.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOServerUsers.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"

#include <vector>

namespace {

constexpr char EndOfItem = 0x02;
constexpr char EndOfRecord = 0x04;
constexpr char NullValue = 0x03;
constexpr std::int32_t AllRows = 2500000;

bool IsHidden(const QString &Name)
{
    return Name.toLower() == QLatin1String(RudeHiddenColumnName);
}

TAMPProtocol ProtocolOf(TUserRecord *User)
{
    if (User && User->TheClient())
        return User->TheClient()->DataProtocol;
    return dpMode0;
}

std::int32_t TypeCode(TZpFieldType T, TAMPProtocol Protocol)
{
    switch (T) {
    case ftOraBlob:
    case ftOraClob:
        return ftMemo;
    case ftWideString:
        return Protocol == dpMode0 ? std::int32_t(ftString) : std::int32_t(ftWideString);
    case ftWideMemo:
        return Protocol == dpMode0 ? std::int32_t(ftMemo) : std::int32_t(ftWideMemo);
    default:
        return std::int32_t(T);
    }
}

QByteArray Tagged(QByteArray (*Prefix)(std::int32_t), const QByteArray &Bytes)
{
    return Prefix(std::int32_t(Bytes.size())) + Bytes;
}

// The value writers of both protocols; each gives the value without its closing 0x02.
struct TProtocol0Writers
{
    static QByteArray NullAsString(TZpField *F) { return Tagged(RudeStringString, ToAnsi(F->AsString())); }
    static QByteArray MemoAsString(TZpField *F) { return Tagged(RudeIntegerString, ToAnsi(F->AsString())); }
    // Binary values go as their text in this protocol.
    static QByteArray BlobAsString(TZpField *F) { return MemoAsString(F); }
};

struct TProtocol1Writers
{
    static QByteArray NullAsString(TZpField *F) { return Tagged(RudeStringUString, RudeUTF8Encode(F->AsString())); }
    static QByteArray MemoAsString(TZpField *F) { return Tagged(RudeIntegerUString, RudeUTF8Encode(F->AsString())); }
    static QByteArray BlobAsString(TZpField *F) { return Tagged(RudeIntegerString, F->AsAnsiString()); }
};

// The integer fields' text is the plain decimal of their value: written straight from the
// number; any other field class keeps its own text.
QByteArray NullAsInteger(TZpField *F)
{
    if (dynamic_cast<TZpIntegerField *>(F) || dynamic_cast<TZpLargeintField *>(F))
        return QByteArray::number(qlonglong(F->AsLargeInt()));
    return ToAnsi(F->AsString());
}
QByteArray NullBoolean(TZpField *F) { return IntToAscii(F->AsBoolean() ? 1 : 0); }
QByteArray NullFloatString(TZpField *F) { return RudeFloatString(F->AsFloat()); }
QByteArray NullAsDate(TZpField *F) { return RudeFloatString(F->AsDateTime()); }

template <class W> void AppendValue(TZpField *F, QByteArray &Out, int &InUse)
{
    switch (F->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        TomCat(F->IsNull() ? QByteArray(1, NullValue) : W::NullAsString(F), Out, InUse);
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        TomCat(F->IsNull() ? QByteArray(1, NullValue) : NullAsInteger(F), Out, InUse);
        break;
    case ftBoolean:
        TomCat(F->IsNull() ? QByteArray(1, NullValue) : NullBoolean(F), Out, InUse);
        break;
    case ftFloat:
    case ftCurrency:
        TomCat(F->IsNull() ? QByteArray(1, NullValue) : NullFloatString(F), Out, InUse);
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        TomCat(F->IsNull() ? QByteArray(1, NullValue) : NullAsDate(F), Out, InUse);
        break;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo:
        TomCat(F->IsNull() ? RudeIntegerString(-1) : W::MemoAsString(F), Out, InUse);
        break;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftTypedBinary:
    case ftOraBlob:
        TomCat(F->IsNull() ? RudeIntegerString(-1) : W::BlobAsString(F), Out, InUse);
        break;
    default:
        // No form for this type: the column keeps its place with an empty value.
        break;
    }
}

template <class W>
QByteArray PackRows(TZpDataSet *DataSet, std::int32_t MaxRowsToReturn, bool CallFirst)
{
    QByteArray out;
    int inUse = 0;
    if (CallFirst && !(DataSet->Bof() && DataSet->Eof())) {
        DataSet->DisableControls();
        DataSet->First();
    }
    if (MaxRowsToReturn == -1)
        MaxRowsToReturn = AllRows;
    try {
        TZpFields *fields = DataSet->Fields();
        const int count = fields->Count();
        std::vector<bool> hidden(static_cast<size_t>(count), false);
        for (int i = 0; i < count; ++i)
            hidden[size_t(i)] = IsHidden(fields->Fields(i)->FieldName());
        const QByteArray endItem(1, EndOfItem), endRecord(1, EndOfRecord);
        std::int32_t rows = 0;
        if (!DataSet->Eof() && MaxRowsToReturn != 0 && count > 0) {
            do {
                for (int i = 0; i < count; ++i) {
                    if (hidden[size_t(i)])
                        continue;
                    AppendValue<W>(fields->Fields(i), out, inUse);
                    TomCat(endItem, out, inUse);
                }
                TomCat(endRecord, out, inUse);
                DataSet->Next();
                ++rows;
            } while (!DataSet->Eof() && rows < MaxRowsToReturn);
        }
    } catch (...) {
        DataSet->EnableControls();
        out.truncate(inUse);
        throw;
    }
    DataSet->EnableControls();
    out.truncate(inUse);
    return out;
}

} // namespace

QByteArray PackFieldDefs(TUserRecord *User, TZpDataSet *DataSet)
{
    QByteArray out;
    if (!DataSet || !DataSet->FieldDefs())
        return out;
    const TAMPProtocol protocol = ProtocolOf(User);
    try {
        TZpFieldDefs *defs = DataSet->FieldDefs();
        TZpFields *fields = DataSet->Fields();
        for (int i = 0; i < defs->Count(); ++i) {
            TZpFieldDef *d = defs->Items(i);
            if (IsHidden(d->Name()))
                continue;
            if (!fields || i >= fields->Count())
                throw EZpDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
            TZpField *f = fields->Fields(i);
            const char end = EndOfItem;
            out += ToAnsi(d->Name()) + end;
            out += IntToAscii(TypeCode(d->DataType(), protocol)) + end;
            out += IntToAscii(d->Size()) + end;
            out += IntToAscii(d->Precision()) + end;
            out += IntToAscii(f->Required() ? 1 : 0) + end;
            out += IntToAscii(f->ReadOnly() ? 1 : 0) + end;
            out += EndOfRecord;
        }
    } catch (const EZpDatabaseError &) {
        throw;
    } catch (const std::exception &E) {
        throw EZpDatabaseError(RudeExceptionMessage(E));
    }
    return out;
}

QByteArray RudePackDataSet_Protocol0(TUserRecord *, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t, bool CallFirst)
{
    return PackRows<TProtocol0Writers>(DataSet, MaxRowsToReturn, CallFirst);
}

QByteArray RudePackDataSet_Protocol1(TUserRecord *, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t, bool CallFirst)
{
    return PackRows<TProtocol1Writers>(DataSet, MaxRowsToReturn, CallFirst);
}

QByteArray RudePackDataSet(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                           std::int32_t SQLOptionInteger, bool CallFirst)
{
    switch (ProtocolOf(User)) {
    case dpMode0:
        return RudePackDataSet_Protocol0(User, DataSet, MaxRowsToReturn, SQLOptionInteger, CallFirst);
    case dpMode1:
        return RudePackDataSet_Protocol1(User, DataSet, MaxRowsToReturn, SQLOptionInteger, CallFirst);
    default:
        return {};
    }
}
