/*
 * Turns a dataset into the bytes a client receives: PackFieldDefs describes the columns, and the
 * RudePackDataSet functions write the rows. The user's data protocol selects a set of value
 * writers, with which PackRows is instantiated. For each visible value PackRows first tries
 * AppendPeeked, which reads the dataset's own storage, and falls back to AppendValue, which goes
 * through the field object. Both append to one buffer that is larger than its content, with a
 * separate count of the bytes in use, so the buffer must be cut to that count at the end. A
 * TRudeRowSource packs its own rows instead.
 */
#include "package/messaging/RudeIOPack.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetDefs.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOServerUsers.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"
#include "platform/Streams.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// A value ends with EndOfItem and a record with EndOfRecord. NullValue stands in place of a short
// value that is null, which keeps null apart from an empty string.
constexpr char EndOfItem = 0x02;
constexpr char EndOfRecord = 0x04;
constexpr char NullValue = 0x03;
constexpr std::int32_t AllRows = 2500000;

bool IsHidden(const QString &Name)
{
    // An ASCII name, the common case, without a lowered copy.
    const QLatin1StringView hidden(RudeHiddenColumnName);
    if (std::all_of(Name.begin(), Name.end(), [](QChar C) { return C.unicode() < 0x80; }))
        return Name.size() == hidden.size() && Name.compare(hidden, Qt::CaseInsensitive) == 0;
    // Names with other characters need full Unicode lowering, which can change their length, so
    // the size test above would not do for them.
    return Name.toLower() == hidden;
}

TAMPProtocol ProtocolOf(TUserRecord *User)
{
    // Without a user or a client the older form, dpMode0, is assumed.
    if (User && User->TheClient())
        return User->TheClient()->DataProtocol;
    return dpMode0;
}

std::int32_t TypeCode(TZpFieldType T, TAMPProtocol Protocol)
{
    // The announced type has to agree with how the values are written. Protocol 0 writes wide text
    // in the ANSI code page, so its wide columns are announced as plain string or memo columns.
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
    // The prefix is given the length in bytes after encoding, not in characters: a single é in
    // UTF-8 counts as 2. With the length known, a value may itself contain 0x02 or 0x04.
    return Prefix(std::int32_t(Bytes.size())) + Bytes;
}

// The value writers of both protocols; each gives the value without its closing 0x02.
struct TProtocol0Writers
{
    static constexpr bool Utf8Strings = false;
    static QByteArray NullAsString(TZpField *F) { return Tagged(RudeStringString, ToAnsi(F->AsString())); }
    static QByteArray MemoAsString(TZpField *F) { return Tagged(RudeIntegerString, ToAnsi(F->AsString())); }
    // Binary values go as their text in this protocol.
    static QByteArray BlobAsString(TZpField *F) { return MemoAsString(F); }
};

struct TProtocol1Writers
{
    static constexpr bool Utf8Strings = true;
    static QByteArray NullAsString(TZpField *F) { return Tagged(RudeStringUString, RudeUTF8Encode(F->AsString())); }
    static QByteArray MemoAsString(TZpField *F) { return Tagged(RudeIntegerUString, RudeUTF8Encode(F->AsString())); }
    // Binary values are not encoded as UTF-8, which would alter bytes from 0x80 up, so they take
    // the integer prefix and not the one used for UTF-8 memos.
    static QByteArray BlobAsString(TZpField *F) { return Tagged(RudeIntegerString, F->AsAnsiString()); }
};

// The integer fields' text is the plain decimal of their value: written straight from the
// number; any other field class keeps its own text.
QByteArray NullAsInteger(TZpField *F)
{
    // AsLargeInt holds the full range of both classes, so a 64-bit value is not cut.
    if (dynamic_cast<TZpIntegerField *>(F) || dynamic_cast<TZpLargeintField *>(F))
        return QByteArray::number(qlonglong(F->AsLargeInt()));
    return ToAnsi(F->AsString());
}
QByteArray NullBoolean(TZpField *F) { return IntToAscii(F->AsBoolean() ? 1 : 0); }
QByteArray NullFloatString(TZpField *F) { return RudeFloatString(F->AsFloat()); }
QByteArray NullAsDate(TZpField *F) { return RudeFloatString(F->AsDateTime()); }

template <class W> void AppendValue(TZpField *F, QByteArray &Out, int &InUse)
{
    // Null has two forms. Short types write the single byte 0x03, while memo and binary types
    // write a length of -1, which differs from the length 0 of an empty value. The closing 0x02 is
    // left to PackRows.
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

void Append(const char *Bytes, int Len, QByteArray &Out, int &InUse)
{
    // Doubling the larger of the two sizes is enough in one step, since InUse never exceeds the
    // current size. With 100 bytes allocated, 90 used and 30 to add, the buffer grows to 200; an
    // empty buffer given 5 bytes grows to 10.
    if (InUse + qsizetype(Len) > Out.size())
        Out.resize(2 * std::max<qsizetype>(Out.size(), Len));
    std::memcpy(Out.data() + InUse, Bytes, size_t(Len));
    InUse += Len;
}

// A wide string's UTF-16 characters (up to the first zero) as UTF-8 behind its tag, the bytes
// QString::toUtf8 gives; false for a surrogate, which goes the general way.
bool AppendWideUtf8(const char *Data, int Chars, QByteArray &Out, int &InUse)
{
    // The first pass only measures, because the tag with the byte length has to stand before the
    // text. It also finds surrogates before anything is written, so a false result leaves Out and
    // InUse untouched. For "aé€" the sum is 1 + 2 + 3 = 6 bytes.
    int n = 0, bytes = 0;
    for (; n < Chars; ++n) {
        const std::uint16_t c = ReadLE<std::uint16_t>(Data + 2 * n);
        if (c == 0)
            break;
        if (c >= 0xD800 && c <= 0xDFFF)
            return false;
        bytes += c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
    }
    const QByteArray tag = RudeStringUString(bytes);
    Append(tag.constData(), int(tag.size()), Out, InUse);
    if (InUse + qsizetype(bytes) > Out.size())
        Out.resize(2 * std::max<qsizetype>(Out.size(), bytes));
    // Taken only after the resize, which may have moved the buffer.
    char *d = Out.data() + InUse;
    for (int i = 0; i < n; ++i) {
        const std::uint16_t c = ReadLE<std::uint16_t>(Data + 2 * i);
        // One, two or three bytes, by the same limits as the measuring pass; the two must agree,
        // or InUse would be wrong. For é, 0x00E9, the middle branch gives 0xC3 0xA9; for €,
        // 0x20AC, the last one gives 0xE2 0x82 0xAC.
        if (c < 0x80) {
            *d++ = char(c);
        } else if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
        } else {
            *d++ = char(0xE0 | (c >> 12));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
        }
    }
    InUse += bytes;
    return true;
}

// The common values straight from where the dataset keeps them, without a string a value; the
// same bytes as AppendValue. False leaves the value to AppendValue.
template <class W> bool AppendPeeked(TZpDataSet *DataSet, TZpField *F, QByteArray &Out, int &InUse)
{
    // Every false result is returned before the first byte is appended, so the caller can hand the
    // same value to AppendValue without writing it twice.
    const TZpFieldType type = F->DataType();
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftFloat:
        break;
    case ftWideString:
        // Protocol 0 needs the text converted to the ANSI code page, which only AppendValue does.
        if (!W::Utf8Strings)
            return false;
        break;
    default:
        return false;
    }
    const char *data = nullptr;
    int size = 0;
    bool present = false;
    if (!DataSet->PeekFieldData(F, data, size, present))
        return false;
    // Null is written as the same single byte that AppendValue uses for these types.
    if (!present) {
        const char null = NullValue;
        Append(&null, 1, Out, InUse);
        return true;
    }
    // The longest number is the smallest 64-bit integer, 20 characters with its sign, so the
    // conversions below cannot run out of room and their error code is not tested.
    char text[24];
    std::to_chars_result r{};
    switch (type) {
    case ftSmallint:
        // Here and in the cases below, data shorter than the type is left to AppendValue instead
        // of being read past its end.
        if (size < 2)
            return false;
        r = std::to_chars(text, text + sizeof text, ReadLE<std::int16_t>(data));
        break;
    case ftWord:
        if (size < 2)
            return false;
        r = std::to_chars(text, text + sizeof text, ReadLE<std::uint16_t>(data));
        break;
    case ftInteger:
    case ftAutoInc:
        if (size < 4)
            return false;
        r = std::to_chars(text, text + sizeof text, ReadLE<std::int32_t>(data));
        break;
    case ftLargeint:
        if (size < 8)
            return false;
        r = std::to_chars(text, text + sizeof text, ReadLE<std::int64_t>(data));
        break;
    case ftFloat: {
        if (size < 8)
            return false;
        const QByteArray tagged = RudeFloatString(ReadLE<double>(data));
        Append(tagged.constData(), int(tagged.size()), Out, InUse);
        return true;
    }
    default: // ftWideString
        // The characters looked at are limited both by the bytes present and by the field's size
        // plus one: 40 bytes with a size of 10 give min(20, 11) = 11. A negative size counts as 0.
        return AppendWideUtf8(data, std::min(size / 2, std::max(F->Size(), 0) + 1), Out, InUse);
    }
    Append(text, int(r.ptr - text), Out, InUse);
    return true;
}

template <class W>
QByteArray PackRows(TZpDataSet *DataSet, std::int32_t MaxRowsToReturn, bool CallFirst)
{
    QByteArray out;
    int inUse = 0;
    // A dataset that is at its beginning and its end at once is empty, so there is no first record
    // to go to.
    if (CallFirst && !(DataSet->Bof() && DataSet->Eof())) {
        DataSet->DisableControls();
        DataSet->First();
    }
    // -1 asks for all rows, which in practice means at most AllRows; 0 gives an empty result.
    if (MaxRowsToReturn == -1)
        MaxRowsToReturn = AllRows;
    try {
        TZpFields *fields = DataSet->Fields();
        const int count = fields->Count();
        // The name test is done once per column here, not once per value in the loop below.
        std::vector<bool> hidden(static_cast<size_t>(count), false);
        for (int i = 0; i < count; ++i)
            hidden[size_t(i)] = IsHidden(fields->Fields(i)->FieldName());
        const QByteArray endItem(1, EndOfItem), endRecord(1, EndOfRecord);
        std::int32_t rows = 0;
        if (!DataSet->Eof() && MaxRowsToReturn != 0 && count > 0) {
            do {
                // A row with the integer 7, a null integer and a hidden column becomes the bytes
                // 0x37 0x02 0x03 0x02 0x04: the hidden column leaves no separator either, just as
                // PackFieldDefs leaves out its description.
                for (int i = 0; i < count; ++i) {
                    if (hidden[size_t(i)])
                        continue;
                    TZpField *f = fields->Fields(i);
                    if (!AppendPeeked<W>(DataSet, f, out, inUse))
                        AppendValue<W>(f, out, inUse);
                    TomCat(endItem, out, inUse);
                }
                TomCat(endRecord, out, inUse);
                // Moving on before the row limit is tested leaves the dataset on the first row not
                // yet packed. A later call with CallFirst false carries on from there: 5 rows with
                // a limit of 2 come as 2, 2 and 1.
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
    // Cuts off the spare room left by the doubling, which holds no row data.
    out.truncate(inUse);
    return out;
}

} // namespace

QByteArray PackFieldDefs(TUserRecord *User, TZpDataSet *DataSet)
{
    QByteArray out;
    if (!DataSet || !DataSet->FieldDefs())
        return out;
    // The protocol matters here only for the type codes; the layout of a column is the same in
    // both.
    const TAMPProtocol protocol = ProtocolOf(User);
    try {
        TZpFieldDefs *defs = DataSet->FieldDefs();
        TZpFields *fields = DataSet->Fields();
        // A row source that was never opened has no fields: the flags are those its fields would
        // take from the definitions.
        const bool fromDefs = !DataSet->Active() && dynamic_cast<TRudeRowSource *>(DataSet) &&
                              (!fields || fields->Count() == 0);
        for (int i = 0; i < defs->Count(); ++i) {
            TZpFieldDef *d = defs->Items(i);
            if (IsHidden(d->Name()))
                continue;
            bool required = false, readOnly = false;
            if (fromDefs) {
                required = d->Attributes().Contains(faRequired);
                readOnly = d->Attributes().Contains(faReadonly);
            } else {
                // Definitions and fields are matched by position, so both must be in the same
                // order. A dataset with fewer fields than definitions ends in an error rather than
                // a read past the list.
                if (!fields || i >= fields->Count())
                    throw EZpDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(i));
                TZpField *f = fields->Fields(i);
                required = f->Required();
                readOnly = f->ReadOnly();
            }
            // Appended in place: this runs for every column of every result set.
            const char end = EndOfItem;
            const auto number = [&](std::int32_t V) {
                // A 32-bit number takes at most 11 characters with its sign, so the conversion
                // always fits.
                char text[16];
                const auto r = std::to_chars(text, text + sizeof text, V);
                out.append(text, r.ptr - text);
                out += end;
            };
            // Six values per column, in fixed order: name, type, size, precision, required,
            // read-only. A required column that can be written ends in "1" 0x02 "0" 0x02 0x04.
            out += ToAnsi(d->Name());
            out += end;
            number(TypeCode(d->DataType(), protocol));
            number(d->Size());
            number(d->Precision());
            number(required ? 1 : 0);
            number(readOnly ? 1 : 0);
            out += EndOfRecord;
        }
    } catch (const EZpDatabaseError &) {
        throw;
    } catch (const std::exception &E) {
        // Other standard exceptions are turned into the database error, so that a caller has one
        // type to handle; one that already has it passes through unchanged above.
        throw EZpDatabaseError(RudeExceptionMessage(E));
    }
    return out;
}

bool RudeDataSetAtEnd(TZpDataSet *DataSet)
{
    // A row source hands out its rows through its own packing methods, so it also has to say
    // itself when they are used up.
    if (auto *source = dynamic_cast<TRudeRowSource *>(DataSet))
        return source->AtEnd();
    return DataSet->Eof();
}

QByteArray RudePackDataSet_Protocol0(TUserRecord *, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t, bool CallFirst)
{
    // CallFirst has no effect on a row source, which receives only the protocol and the row limit.
    // DataSet must not be null for the ordinary way below, unlike in PackFieldDefs.
    if (auto *source = dynamic_cast<TRudeRowSource *>(DataSet))
        return source->PackRows(dpMode0, MaxRowsToReturn);
    return PackRows<TProtocol0Writers>(DataSet, MaxRowsToReturn, CallFirst);
}

QByteArray RudePackDataSet_Protocol1(TUserRecord *, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                     std::int32_t, bool CallFirst)
{
    if (auto *source = dynamic_cast<TRudeRowSource *>(DataSet))
        return source->PackRows(dpMode1, MaxRowsToReturn);
    return PackRows<TProtocol1Writers>(DataSet, MaxRowsToReturn, CallFirst);
}

std::vector<QByteArray> RudePackDataSetParts(TUserRecord *User, TZpDataSet *DataSet, std::int32_t MaxRowsToReturn,
                                             std::int32_t SQLOptionInteger, bool CallFirst)
{
    const TAMPProtocol protocol = ProtocolOf(User);
    auto *source = dynamic_cast<TRudeRowSource *>(DataSet);
    // The pieces can go as one item into ServerMessageToParts without being joined first. Any
    // other dataset is packed whole and returned as a single part, even when that part is empty.
    if (source && (protocol == dpMode0 || protocol == dpMode1))
        return source->PackRowParts(protocol, MaxRowsToReturn);
    return {RudePackDataSet(User, DataSet, MaxRowsToReturn, SQLOptionInteger, CallFirst)};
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
        // A protocol value outside the two known ones gives no bytes at all rather than rows in a
        // form the client might misread.
        return {};
    }
}
