/*
 * Keeps a named, typed parameter as one text string and converts it to and from variants, dataset
 * fields, standard parameters and the packed string of a whole list. The typed setters store type,
 * text and null flag together; the getters parse the text themselves when the stored type matches
 * and otherwise go through Value(), which picks the reading by type. Bytes that are no text pass
 * through BytesToData on the way in and DataToBytes on the way out, so these two must stay exact
 * inverses. AsTokenizedString and CreateFromTokenizedString are the two ends of one record format.
 * The list's data protocol must be set before parameters are assigned or packed, as both steps
 * read it.
 */
#include "package/messaging/RudeIOParams.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOStrUtil.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Ends each header piece of a packed record. A name may not contain it, while the data may,
// because the data is cut out by its length and not searched.
constexpr char Sep = 6;
// Bytes that the ANSI code page cannot carry through text are held as these private-use
// characters, so that binary values (tagged doubles above all) come back byte for byte.
constexpr char16_t EscapeBase = 0xF700;

// The character for each single byte under one code page. CodePage starts at -1, which matches no
// real code page, so the first use fills the table.
struct TAnsiTable
{
    int CodePage = -1;
    std::array<char16_t, 256> Chars{};
};

// One table per thread, so no lock is needed. It is filled again when GetACP() gives another code
// page than the one it was built for, and the returned reference shows the new contents from then
// on.
const TAnsiTable &AnsiTable()
{
    thread_local TAnsiTable table;
    const int cp = GetACP();
    if (table.CodePage != cp) {
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            const QString s = FromAnsi(one);
            // A byte keeps its ANSI character only if it gives exactly one UTF-16 unit, converts
            // back to the same byte and lies outside the escape range. Otherwise it becomes an
            // escape: a byte 0x81 that fails the round trip is held as U+F781. Without the way
            // back being tested, two bytes could end up as one character and the value would
            // change.
            table.Chars[size_t(b)] = (s.size() == 1 && ToAnsi(s) == one && (s[0].unicode() & 0xFF00) != EscapeBase)
                                         ? s[0].unicode()
                                         : char16_t(EscapeBase + b);
        }
        table.CodePage = cp;
    }
    return table;
}

// Length of the valid UTF-8 sequence at P (at most N bytes there), 0 when there is none.
int Utf8SequenceLength(const unsigned char *P, qsizetype N)
{
    const unsigned c = P[0];
    int len;
    unsigned min;
    if (c < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, and F5 and above would lie past U+10FFFF, so
    // neither counts as a lead byte. A continuation byte (80 to BF) in first place also falls
    // through to 0.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (N < len)
        return 0;
    // The shift leaves just the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    unsigned cp = c & (0x7Fu >> len);
    for (int i = 1; i < len; ++i) {
        if ((P[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (P[i] & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 80 gives 0, below 0x800. Surrogates such as ED A0
    // 80 (U+D800) are refused too. Decoding either would give replacement characters, from which
    // the bytes could not be recovered.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// The text form of bytes: ANSI characters, escapes for what the code page cannot carry.
QString BytesToData(QByteArrayView Bytes)
{
    QString r;
    r.reserve(Bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(Bytes.data());
    const qsizetype n = Bytes.size();
    // 65001 is the UTF-8 code page, where a character may take several bytes, so the byte-by-byte
    // table below cannot serve it.
    if (GetACP() == 65001) {
        for (qsizetype i = 0; i < n;) {
            // A run of whole, valid sequences decodes as one: the characters each gives alone.
            qsizetype j = i;
            bool ascii = true;
            while (j < n) {
                // U+F700 to U+F7FF encode as EF 9C 80 to EF 9F BF, which is what the test after
                // this call matches. If such a character were decoded, DataToBytes would take it
                // for an escape: EF 9C 81 would come back as the single byte 01. With the length
                // set to 0, its three bytes are escaped one by one.
                int len = Utf8SequenceLength(p + j, n - j);
                // A character of the escape range itself is kept as its bytes.
                if (len == 3 && p[j] == 0xEF && (p[j + 1] & 0xFC) == 0x9C)
                    len = 0;
                if (len == 0)
                    break;
                ascii = ascii && len == 1;
                j += len;
            }
            if (j > i) {
                const char *run = reinterpret_cast<const char *>(p + i);
                if (ascii)
                    r += QLatin1StringView(run, j - i);
                else
                    r += QString::fromUtf8(run, j - i);
                i = j;
            } else {
                // No valid sequence starts here, so just this one byte is escaped (FF becomes
                // U+F7FF) and the search for a run starts again at the next byte.
                r += QChar(char16_t(EscapeBase + p[i]));
                ++i;
            }
        }
        return r;
    }
    const TAnsiTable &table = AnsiTable();
    // The table gives exactly one character per byte, so the result has its final length at once
    // and can be filled by index.
    r.resize(n);
    QChar *out = r.data();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = QChar(table.Chars[p[i]]);
    return r;
}

bool IsEscape(QChar C)
{
    return (C.unicode() & 0xFF00) == EscapeBase;
}

// The bytes of a text form (the inverse of BytesToData; other text goes through ANSI).
QByteArray DataToBytes(const QString &Data)
{
    // Text without escapes, the usual case, is converted in one call. Otherwise the part before
    // the first escape is converted here and the loop below takes turns between escapes and text:
    // "A", U+F7FF, "B" gives 41 FF 42.
    qsizetype i = 0;
    while (i < Data.size() && !IsEscape(Data[i]))
        ++i;
    if (i == Data.size())
        return ToAnsi(Data);
    QByteArray r = ToAnsi(QStringView(Data).left(i));
    while (i < Data.size()) {
        if (IsEscape(Data[i])) {
            r += char(Data[i].unicode() & 0xFF);
            ++i;
            continue;
        }
        // Text up to the next escape is converted as one run, so that a surrogate pair is not
        // split between two ToAnsi calls.
        qsizetype j = i;
        while (j < Data.size() && !IsEscape(Data[j]))
            ++j;
        r += ToAnsi(QStringView(Data).mid(i, j - i));
        i = j;
    }
    return r;
}

bool SameName(const QString &A, const QString &B)
{
    return AnsiUpperCase(A) == AnsiUpperCase(B);
}

// Text that does not parse as an int gives 0 instead of raising, so the integer getters that read
// the stored text through it do not fail on odd data from the other end.
std::int32_t DecimalOf(const QString &S)
{
    int v = 0;
    return TryStrToInt(S, v) ? v : 0;
}

// Types whose text travels as UTF-8 in dpMode1 and is read back from UTF-8 in either mode.
bool IsUtf8Type(TZpFieldType T)
{
    return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftWideString || T == ftOraClob;
}

// Types whose value is FData itself for AsString and Text.
bool IsPlainTextType(TZpFieldType T)
{
    switch (T) {
    case ftString: case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftFixedChar:
    case ftWideString: case ftOraBlob: case ftOraClob:
        return true;
    default:
        return false;
    }
}

// The types whose text holds the bytes of RudeFloatString and must be read with RudeStringFloat.
// Currency and time stamps have byte forms of their own and do not belong here.
bool IsTaggedDoubleType(TZpFieldType T)
{
    return T == ftFloat || T == ftDate || T == ftTime || T == ftDateTime;
}

[[noreturn]] void FormatError()
{
    throw Exception(QStringLiteral("Invalid parameter list data"));
}

// The stored value of an ftVariant item from its data: the variant type (high byte first),
// then the value's text.
Variant MakeStoredVariant(const QByteArray &Data)
{
    // Without both type bytes there is nothing to tell how to read the rest, so the value is Null.
    if (Data.size() < 2)
        return Null();
    // For an integer 42 the data is 00 03 '4' '2': the type is 3 (varInteger) and the remaining
    // text "42" is parsed as an int. Text that does not parse, or a type not listed below, gives
    // Null. Single and currency values come back as double variants.
    const int vt = (std::uint8_t(Data[0]) << 8) | std::uint8_t(Data[1]);
    const QByteArray rest = Data.mid(2);
    const QString text = FromAnsi(rest);
    try {
        switch (vt) {
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: {
            int v = 0;
            return TryStrToInt(text, v) ? Variant(v) : Null();
        }
        case varSingle: case varDouble: case varCurrency: {
            double v = 0;
            return TryStrToFloat(text, v) ? Variant(v) : Null();
        }
        case varDate: {
            TDateTime v = 0;
            return TryStrToDateTime(text, v) ? Variant::FromDateTime(v) : Null();
        }
        case varOleStr: case varString: case varUString:
            return Variant(rest);
        default:
            return Null();
        }
    } catch (const Exception &) {
        return Null();
    }
}

// The bytes that follow the separator of a piece; FormatError when the separator is missing.
QByteArray NextPiece(const QByteArray &Record, qsizetype &Pos)
{
    // The search starts at Pos, and Pos is left just behind the separator, so successive calls
    // walk through the header and finally leave Pos at the first data byte.
    const qsizetype end = Record.indexOf(Sep, Pos);
    if (end < 0)
        FormatError();
    QByteArray piece = Record.mid(Pos, end - Pos);
    Pos = end + 1;
    return piece;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TRudeParamItem

TRudeParamItem::TRudeParamItem(TCollection *Collection) : TCollectionItem(Collection) {}

// Null when the item stands in no TRudeParamList, so callers have to test the result before they
// use it.
TRudeParamList *TRudeParamItem::ParamList() const
{
    return dynamic_cast<TRudeParamList *>(Collection());
}

bool TRudeParamItem::IsOutput() const
{
    return FParamType == ptOutput || FParamType == ptInputOutput || FParamType == ptResult;
}

// Setting false only drops the flag and brings no value back: after a Clear() the text is still
// empty, so an integer parameter then reads 0.
void TRudeParamItem::SetIsNull(bool Value)
{
    if (Value)
        Clear();
    else
        FNull = false;
}

// Only the text and binary types listed take a size here; for others, and for a negative value,
// the call changes nothing. Code that takes over another item or a field writes FSize directly and
// so gets round this filter.
void TRudeParamItem::SetSize(std::int32_t Value)
{
    if (Value < 0 || Value == FSize)
        return;
    switch (FDataType) {
    case ftString: case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftFixedChar:
    case ftWideString: case ftOraBlob: case ftOraClob: case ftWideMemo:
        FSize = Value;
        break;
    default:
        break;
    }
}

// Takes away the value only: name, type, direction and size stay. SetText and AssignField depend
// on this, as they need the type to outlive the call.
void TRudeParamItem::Clear()
{
    FNull = true;
    FData.clear();
    FVariant = Null();
    FObject = nullptr;
}

// Stores type and text as a value that is not null, even when the text is empty. That is the
// difference from SetTextValue. FObject is reset because an item holds either text or an object.
void TRudeParamItem::SetPlain(TZpFieldType Type, const QString &Data)
{
    FDataType = Type;
    FData = Data;
    FNull = false;
    FObject = nullptr;
}

// Empty text counts as null here, so a parameter set to "" is packed with null flag 1 and no data.
void TRudeParamItem::SetTextValue(TZpFieldType Type, const QString &Value)
{
    FDataType = Type;
    FObject = nullptr;
    FData = Value;
    FNull = Value.isEmpty();
}

void TRudeParamItem::SetAsString(const QString &Value)
{
    SetTextValue(ftString, Value);
}

void TRudeParamItem::SetAsMemo(const QString &Value)
{
    SetTextValue(ftMemo, Value);
}

void TRudeParamItem::SetAsBlob(const QString &Value)
{
    SetTextValue(ftBlob, Value);
}

QByteArray TRudeParamItem::AsBlobData() const
{
    return FNull ? QByteArray() : DataToBytes(FData);
}

void TRudeParamItem::SetBlobData(const void *Buffer, int Count)
{
    FDataType = ftBlob;
    if (Count <= 0 || !Buffer) {
        FNull = true;
        FData.clear();
        FObject = nullptr;
        return;
    }
    SetPlain(ftBlob, BytesToData(QByteArrayView(static_cast<const char *>(Buffer), Count)));
}

// Keeps just the pointer, under ftBlob with empty text and not null. AsTokenizedString does not
// send the object, and Clear() and the other setters drop the pointer without deleting what it
// points to.
void TRudeParamItem::SetAsObject(TObject *Value)
{
    SetPlain(ftBlob, QString());
    FObject = Value;
}

void TRudeParamItem::SetAsBoolean(bool Value)
{
    SetPlain(ftBoolean, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TRudeParamItem::SetAsSmallint(std::int16_t Value)
{
    SetPlain(ftSmallint, QString::number(Value));
}

void TRudeParamItem::SetAsWord(std::uint16_t Value)
{
    SetPlain(ftWord, QString::number(Value));
}

void TRudeParamItem::SetAsInteger(std::int32_t Value)
{
    SetPlain(ftInteger, QString::number(Value));
}

void TRudeParamItem::SetAsLargeInt(std::int64_t Value)
{
    SetPlain(ftLargeint, QString::number(Value));
}

// RudeFloatString gives bytes and not readable digits, so they go through BytesToData to fit into
// the text member; AsFloat takes the same two steps backwards.
void TRudeParamItem::SetAsFloat(double Value)
{
    SetPlain(ftFloat, BytesToData(RudeFloatString(Value)));
}

void TRudeParamItem::SetTaggedDate(TZpFieldType Type, TDateTime Value)
{
    SetPlain(Type, BytesToData(RudeFloatString(Value)));
}

void TRudeParamItem::SetAsCurrency(Currency Value)
{
    SetPlain(ftCurrency, BytesToData(RudeCurrencyString(Value)));
}

void TRudeParamItem::SetAsTimeStamp(const TSQLTimeStamp &Value)
{
    SetPlain(ftTimeStamp, BytesToData(RudeTimeStampString(Value)));
}

// The plain text types return the stored text as it is, so binary content comes out with its
// escape characters. Use AsBlobData to get the bytes.
QString TRudeParamItem::AsString() const
{
    if (FNull)
        return {};
    if (IsPlainTextType(FDataType))
        return FData;
    return VarToStr(Value());
}

bool TRudeParamItem::AsBoolean() const
{
    if (FNull)
        return false;
    if (FDataType == ftBoolean)
        return FData.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return Value().AsBoolean();
}

double TRudeParamItem::AsFloat() const
{
    if (FNull)
        return 0;
    // This branch must not go through Value(): for ftFloat that calls AsFloat() again and would
    // never end. The same holds for the own-type branches of AsBoolean, AsLargeInt, AsDateTime,
    // AsCurrency and AsTimeStamp.
    if (IsTaggedDoubleType(FDataType))
        return RudeStringFloat(DataToBytes(FData));
    return Value().AsDouble();
}

std::int16_t TRudeParamItem::AsSmallint() const
{
    if (FNull)
        return 0;
    if (FDataType == ftSmallint)
        return std::int16_t(DecimalOf(FData));
    return std::int16_t(Value().AsInteger());
}

std::uint16_t TRudeParamItem::AsWord() const
{
    if (FNull)
        return 0;
    if (FDataType == ftWord)
        return std::uint16_t(DecimalOf(FData));
    return std::uint16_t(Value().AsInteger());
}

std::int32_t TRudeParamItem::AsInteger() const
{
    if (FNull)
        return 0;
    // A large integer that does not fit into 32 bits fails to parse and reads 0; it is not cut
    // down to its low bits. AsLargeInt gives the full value.
    if (FDataType == ftInteger || FDataType == ftLargeint)
        return DecimalOf(FData);
    return Value().AsInteger();
}

std::int64_t TRudeParamItem::AsLargeInt() const
{
    if (FNull)
        return 0;
    if (FDataType == ftLargeint) {
        std::int64_t v = 0;
        return TryStrToInt64(FData, v) ? v : 0;
    }
    return Value().AsInt64();
}

TDateTime TRudeParamItem::AsDateTime() const
{
    if (FNull)
        return 0;
    if (IsTaggedDoubleType(FDataType))
        return RudeStringFloat(DataToBytes(FData));
    return Value().AsDateTime();
}

Currency TRudeParamItem::AsCurrency() const
{
    if (FNull)
        return Currency();
    if (FDataType == ftCurrency)
        return RudeStringCurrency(DataToBytes(FData));
    return Value().AsCurrency();
}

TSQLTimeStamp TRudeParamItem::AsTimeStamp() const
{
    if (FNull)
        return NullSQLTimeStamp;
    if (FDataType == ftTimeStamp) {
        // Starts as the null time stamp, so the result is defined even if the stored text fills
        // nothing in.
        TSQLTimeStamp ts = NullSQLTimeStamp;
        RudeStringTimeStamp(DataToBytes(FData), ts);
        return ts;
    }
    return VarToSQLTimeStamp(Value());
}

// Turns the stored text into a variant by FDataType, the way back from SetValue. Types without a
// case give Null even when the item is not null; ftFmtMemo is one of them, and AssignParamValues
// makes up for it.
Variant TRudeParamItem::Value() const
{
    if (FNull)
        return Null();
    switch (FDataType) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftOraClob:
        return Variant(FData);
    case ftBlob: case ftOraBlob:
        // Binary content: the bytes as they travelled, so a reader's AsBytes gets them one to one.
        return Variant::FromBytes(DataToBytes(FData));
    case ftSmallint:
        return Variant(short(DecimalOf(FData)));
    case ftInteger: case ftAutoInc:
        return Variant(int(DecimalOf(FData)));
    case ftWord:
        return Variant((unsigned short)(DecimalOf(FData)));
    case ftBoolean:
        return Variant(AsBoolean());
    case ftFloat:
        return Variant(AsFloat());
    case ftCurrency:
        return Variant(AsCurrency());
    case ftDate: case ftTime: case ftDateTime:
        return Variant::FromDateTime(AsDateTime());
    case ftBytes: case ftVarBytes:
        return Variant::FromBytes(DataToBytes(FData));
    case ftLargeint:
        return Variant((long long)AsLargeInt());
    case ftVariant:
        return FVariant;
    case ftTimeStamp:
        return VarSQLTimeStampCreate(AsTimeStamp());
    default:
        return Null();
    }
}

// The type follows the value, not the other way round: a double makes the parameter ftFloat
// whatever it was before. Two cases look at the old type, byte arrays and small integers. A caller
// that wants a certain type has to set it afterwards, as AssignStdParam does.
void TRudeParamItem::SetValue(const Variant &Value)
{
    const TVarType vt = Value.VarType();
    if (Value.IsArray()) {
        QByteArray bytes;
        if (vt == (varArray | varByte)) {
            bytes = VarToBytes(Value);
        } else {
            // An array of another element type is read element by element, and only the low eight
            // bits of each remain: 258 becomes 02.
            for (int i = Value.ArrayLowBound(); i <= Value.ArrayHighBound(); ++i)
                bytes += char(Value.GetElement(i).AsInteger());
        }
        // Binary content keeps a blob or memo type that is already there and becomes ftBytes
        // otherwise.
        SetPlain(FDataType == ftBlob || FDataType == ftMemo ? FDataType : ftBytes, BytesToData(bytes));
        return;
    }
    switch (vt) {
    case varNull:
        Clear();
        break;
    case varSmallint: case varShortInt: case varByte:
        // A small number given to an ftInteger parameter leaves it ftInteger. Otherwise the value
        // 5 held in a byte variant would turn the parameter into ftSmallint.
        if (FDataType == ftInteger)
            SetAsInteger(Value.AsInteger());
        else
            SetAsSmallint(std::int16_t(Value.AsInteger()));
        break;
    case varInteger:
        SetAsInteger(Value.AsInteger());
        break;
    case varSingle: case varDouble:
        SetAsFloat(Value.AsDouble());
        break;
    case varCurrency:
        SetAsCurrency(Value.AsCurrency());
        break;
    case varDate:
        SetAsDateTime(Value.AsDateTime());
        break;
    case varOleStr: case varString: case varUString:
        SetAsString(Value.AsString());
        break;
    case varBoolean:
        SetAsBoolean(Value.AsBoolean());
        break;
    case varWord:
        SetAsWord(std::uint16_t(Value.AsInteger()));
        break;
    // An unsigned 32-bit value needs the 64-bit form: 3000000000 is above the int maximum of
    // 2147483647.
    case varUInt32: case varInt64:
        SetAsLargeInt(Value.AsInt64());
        break;
    case varSQLTimeStampCode:
        SetAsTimeStamp(Value.SQLTimeStampRef());
        break;
    default:
        // An unsupported variant loses the type as well as the value, whereas varNull above keeps
        // the type.
        FDataType = ftUnknown;
        Clear();
        break;
    }
}

// Parses the text by the type the parameter already has, the reverse of SetValue. Clearing comes
// first, so empty text leaves a null of the same type. An untyped parameter becomes ftString.
void TRudeParamItem::SetText(const QString &Value)
{
    if (FDataType == ftUnknown)
        FDataType = ftString;
    Clear();
    if (Value.isEmpty())
        return;
    try {
        switch (FDataType) {
        case ftString: case ftBytes: case ftVarBytes: case ftFixedChar: case ftWideString:
            SetAsString(Value);
            break;
        case ftSmallint:
            SetAsSmallint(std::int16_t(StrToInt(Value)));
            break;
        case ftInteger: case ftAutoInc:
            SetAsInteger(StrToInt(Value));
            break;
        case ftWord:
            SetAsWord(std::uint16_t(StrToInt(Value)));
            break;
        case ftBoolean:
            SetAsBoolean(Value.trimmed().toUpper() == QLatin1String("TRUE"));
            break;
        case ftFloat:
            SetAsFloat(StrToFloat(Value));
            break;
        case ftCurrency:
            SetAsCurrency(StrToCurr(Value));
            break;
        case ftDate:
            SetAsDate(StrToDate(Value));
            break;
        case ftTime:
            SetAsTime(StrToTime(Value));
            break;
        case ftDateTime:
            SetAsDateTime(StrToDateTime(Value));
            break;
        case ftLargeint:
            SetAsLargeInt(StrToInt64(Value));
            break;
        case ftTimeStamp:
            SetAsTimeStamp(StrToSQLTimeStamp(Value));
            break;
        case ftBlob:
            SetAsBlob(Value);
            break;
        case ftMemo:
            SetAsMemo(Value);
            break;
        case ftOraBlob:
            SetAsBlob(Value);
            // SetAsBlob leaves ftBlob behind, so the Oracle type is put back after the call; set
            // before it, the type would be lost. The ftOraClob case below does the same.
            FDataType = ftOraBlob;
            break;
        case ftOraClob:
            SetAsMemo(Value);
            FDataType = ftOraClob;
            break;
        default:
            break;
        }
    } catch (const Exception &) {
        // After a failed conversion the parameter is null and does not keep its former value. The
        // caller gets one message with the parameter's name in place of the parser's own.
        Clear();
        throw Exception(QStringLiteral("Unable to call SetAsText for ") + FName);
    }
}

// Copies the members one by one without conversion, so text and escapes arrive unchanged. The
// object pointer is then shared by both items, and nobody checks whether the name is already used
// in the target list.
void TRudeParamItem::CopyFrom(const TRudeParamItem *Source)
{
    FName = Source->FName;
    FData = Source->FData;
    FParamType = Source->FParamType;
    FDataType = Source->FDataType;
    FNull = Source->FNull;
    FSize = Source->FSize;
    FVariant = Source->FVariant;
    FObject = Source->FObject;
}

void TRudeParamItem::Assign(TPersistent *Source)
{
    if (auto *item = dynamic_cast<TRudeParamItem *>(Source)) {
        if (item != this)
            CopyFrom(item);
    } else if (auto *field = dynamic_cast<TZpField *>(Source)) {
        AssignField(field);
    } else if (auto *param = dynamic_cast<TZpParam *>(Source)) {
        AssignStdParam(param);
    } else {
        TCollectionItem::Assign(Source);
    }
}

void TRudeParamItem::AssignTo(TPersistent *Dest)
{
    if (auto *field = dynamic_cast<TZpField *>(Dest))
        field->SetValue(Value());
    else if (auto *item = dynamic_cast<TRudeParamItem *>(Dest))
        item->CopyFrom(this);
    else if (auto *param = dynamic_cast<TZpParam *>(Dest))
        AssignToStdParam(param);
    else
        TCollectionItem::AssignTo(Dest);
}

// Name, type and direction are set before the null test, so a null parameter still tells the
// receiver what type it has.
void TRudeParamItem::AssignToStdParam(TZpParam *Param)
{
    Param->SetName(FName);
    Param->SetDataType(FDataType);
    Param->SetParamType(FParamType);
    if (FNull)
        Param->Clear();
    else
        Param->SetAsVariant(Value());
    Param->SetSize(FSize);
}

void TRudeParamItem::AssignStdParam(TZpParam *Param)
{
    FName = Param->Name();
    FParamType = Param->ParamType();
    if (Param->IsNull())
        Clear();
    else
        SetValue(Param->Value());
    // SetValue has picked a type from the variant, so the parameter's declared type has to be put
    // in after it. ftWideString is kept only in a dpMode1 list and becomes ftString otherwise; an
    // item outside a TRudeParamList counts as not dpMode1.
    const TRudeParamList *list = ParamList();
    const bool mode1 = list && list->DataProtocol() == dpMode1;
    FDataType = (Param->DataType() == ftWideString && !mode1) ? ftString : Param->DataType();
    FSize = Param->Size();
}

// Name, type and size are taken over before the null test, so a null field still gives a typed
// parameter. Where a setter would leave a broader type, such as ftString for an ftFixedChar field,
// the field's type is written again after the call.
void TRudeParamItem::AssignField(TZpField *Field)
{
    const TZpFieldType type = Field->DataType();
    FName = Field->FieldName();
    FDataType = type;
    FSize = Field->Size();
    if (Field->IsNull()) {
        Clear();
        return;
    }
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString:
        SetAsString(Field->AsString());
        FDataType = type;
        break;
    case ftSmallint:
        SetAsSmallint(std::int16_t(Field->AsInteger()));
        break;
    case ftInteger:
        SetAsInteger(Field->AsInteger());
        break;
    case ftWord:
        SetAsWord(std::uint16_t(Field->AsInteger()));
        break;
    case ftBoolean:
        SetAsBoolean(Field->AsBoolean());
        break;
    case ftFloat:
        SetAsFloat(Field->AsFloat());
        break;
    case ftCurrency:
        SetAsCurrency(Field->AsCurrency());
        break;
    case ftDate:
        SetAsDate(Field->AsDateTime());
        break;
    case ftTime:
        SetAsTime(Field->AsDateTime());
        break;
    case ftDateTime:
        SetAsDateTime(Field->AsDateTime());
        break;
    case ftLargeint:
        SetAsLargeInt(Field->AsLargeInt());
        break;
    case ftTimeStamp:
        SetAsTimeStamp(Field->AsSQLTimeStamp());
        break;
    case ftBytes: case ftVarBytes:
        SetValue(Field->Value());
        FDataType = type;
        break;
    case ftBlob: case ftOraBlob:
        // The field's bytes, not its text: binary content must survive byte for byte.
        SetBlobData(Field->AsBytes());
        FDataType = type;
        break;
    case ftMemo: case ftOraClob: case ftWideMemo:
        SetAsMemo(Field->AsString());
        FDataType = type;
        break;
    default:
        SetValue(Field->Value());
        break;
    }
}

void TRudeParamItem::SetDisplayName(const QString &Value)
{
    // A name that differs only in case counts as the same and is not stored: renaming "id" to "ID"
    // leaves "id". This also keeps the item from finding itself as a duplicate below.
    if (SameName(Value, FName))
        return;
    if (TRudeParamList *list = ParamList(); list && list->FindParam(Value))
        throw Exception(QStringLiteral("Duplicate Param Name"));
    FName = Value;
    TCollectionItem::SetDisplayName(Value);
}

// ---------------------------------------------------------------------------------------------
// TRudeParamList

TRudeParamList::TRudeParamList()
    : TCollection([](TCollection *C) -> TCollectionItem * { return new TRudeParamItem(C); })
{
}

// The counter goes up with each call, also for items that already have a name, and deleting does
// not lower it. After Param1 and Param2 the next unnamed item is Param3 even if Param1 is gone.
void TRudeParamList::SetItemName(TCollectionItem *Item)
{
    ++FCreatedCount;
    if (auto *item = dynamic_cast<TRudeParamItem *>(Item); item && item->FName.isEmpty())
        item->FName = QStringLiteral("Param") + QString::number(FCreatedCount);
}

TRudeParamItem *TRudeParamList::GetParamItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw Exception(QStringLiteral("Index ") + QString::number(Index) + QStringLiteral(" Out of bounds"));
    // The cast needs no check because the factory given to TCollection in the constructor creates
    // nothing but TRudeParamItem.
    return static_cast<TRudeParamItem *>(TCollection::Items(Index));
}

void TRudeParamList::SetParamItem(int Index, TRudeParamItem *Value)
{
    GetParamItem(Index)->Assign(Value);
}

// An empty name leaves the item with the name it already has. Duplicate names are not looked for
// here; FastAdd is the way to reuse an existing parameter.
TRudeParamItem *TRudeParamList::Add(const QString &Name)
{
    auto *item = static_cast<TRudeParamItem *>(TCollection::Add());
    if (!Name.isEmpty())
        item->FName = Name;
    item->FParamType = ptInput;
    return item;
}

TRudeParamItem *TRudeParamList::CreateParam(TZpFieldType FieldType, const QString &Name,
                                            TZpParamType ParamType)
{
    TRudeParamItem *item = Add(Name);
    item->FDataType = FieldType;
    item->FParamType = ParamType;
    return item;
}

// Updates the parameter of that name or adds one. With an empty name it always adds, so unnamed
// values do not overwrite each other.
TRudeParamItem *TRudeParamList::FastAdd(const QString &Name, const Variant &Value)
{
    TRudeParamItem *item = Name.isEmpty() ? nullptr : FindParam(Name);
    if (!item)
        item = Add(Name);
    item->SetValue(Value);
    return item;
}

// Looks through the list in order, ignoring case, and returns the first match or null. ParamByName
// raises instead.
TRudeParamItem *TRudeParamList::FindParam(const QString &Name) const
{
    const QString key = AnsiUpperCase(Name);
    for (int i = 0; i < Count(); ++i) {
        auto *item = static_cast<TRudeParamItem *>(TCollection::Items(i));
        if (AnsiUpperCase(item->FName) == key)
            return item;
    }
    return nullptr;
}

TRudeParamItem *TRudeParamList::ParamByName(const QString &Name) const
{
    TRudeParamItem *item = FindParam(Name);
    if (!item)
        throw Exception(QStringLiteral("Parameter '%1' not found").arg(Name));
    return item;
}

bool TRudeParamList::DeleteParam(const QString &Name)
{
    TRudeParamItem *item = FindParam(Name);
    if (!item)
        return false;
    // Deleting a collection item also takes it out of its list. Pointers to it that were fetched
    // earlier are no longer valid.
    delete item;
    return true;
}

// Appends to Dest without clearing it or matching names, so a second call gives every parameter
// twice. AssignParamValues fills parameters that exist, and CreateParamValues starts Dest afresh.
void TRudeParamList::CopyParams(TZpParams *Dest) const
{
    for (int i = 0; i < Count(); ++i) {
        auto *param = static_cast<TZpParam *>(Dest->Add());
        GetParamItem(i)->AssignToStdParam(param);
    }
}

void TRudeParamList::CopyParams(TRudeParamList *Dest) const
{
    for (int i = 0; i < Count(); ++i)
        Dest->Add()->CopyFrom(GetParamItem(i));
}

void TRudeParamList::AssignParamValues(TZpParams *Dest, TZpParamTypes TargetTypes) const
{
    for (int i = 0; i < Count(); ++i) {
        TRudeParamItem *item = GetParamItem(i);
        // An empty set means no filter. Otherwise items with another direction are passed over,
        // and so, further down, are names that Dest does not have; neither raises.
        if (!TargetTypes.Empty() && !TargetTypes.Contains(item->FParamType))
            continue;
        TZpParam *param = Dest->FindParam(item->FName);
        if (!param)
            continue;
        item->AssignToStdParam(param);
        // The variant of a formatted memo reads Null; its text still reaches the parameter.
        if (item->FDataType == ftFmtMemo)
            param->SetAsVariant(Variant(item->FData));
    }
}

// Replaces what Dest holds with parameters of the same type, name and direction. Values are not
// carried over; AssignParamValues can bring them in afterwards.
void TRudeParamList::CreateParamValues(TZpParams *Dest) const
{
    Dest->Clear();
    for (int i = 0; i < Count(); ++i) {
        const TRudeParamItem *item = GetParamItem(i);
        Dest->CreateParam(item->FDataType, item->FName, item->FParamType);
    }
}

// Each record is a 32-bit little-endian length, then name, type, direction, null flag and data
// length, each ended by Sep, then the data. Name "ID" with one-digit type and direction and data
// "42" takes 3+2+2+2+2+2 = 13 bytes, 17 with the length in front.
QByteArray TRudeParamList::AsTokenizedString(bool InputsOnly) const
{
    QByteArray buffer(256, Qt::Uninitialized);
    qint64 used = 0;
    try {
        for (int i = 0; i < Count(); ++i) {
            const TRudeParamItem *item = GetParamItem(i);
            if (InputsOnly && !item->IsInput())
                continue;
            const QByteArray name = ToAnsi(item->FName);
            if (name.contains(Sep)) // the name would end early and shift every later piece
                throw Exception(QStringLiteral("separator in a name"));
            QByteArray data;
            if (!item->FNull) {
                if (item->FDataType == ftVariant) {
                    // The variant type goes ahead of the text, high byte first, as
                    // MakeStoredVariant expects it. These two bytes count in the data length.
                    const TVarType vt = item->FVariant.VarType();
                    data.append(char(vt >> 8)).append(char(vt & 0xFF)).append(DataToBytes(item->FData));
                } else if (FDataProtocol == dpMode1 && IsUtf8Type(item->FDataType)) {
                    data = item->FData.toUtf8();
                } else {
                    data = DataToBytes(item->FData);
                }
            }
            QByteArray record;
            record.reserve(name.size() + data.size() + 24);
            record.append(name).append(Sep);
            record.append(QByteArray::number(int(item->FDataType))).append(Sep);
            record.append(QByteArray::number(int(item->FParamType))).append(Sep);
            record.append(item->FNull ? '1' : '0').append(Sep);
            record.append(QByteArray::number(data.size())).append(Sep);
            record.append(data);

            const qint64 needed = used + 4 + record.size();
            // The length in front is a signed 32-bit number and the whole string is held to the
            // same limit. The sums are made in 64 bits, so they cannot wrap before this
            // comparison.
            if (record.size() > std::numeric_limits<std::int32_t>::max()
                || needed > std::numeric_limits<std::int32_t>::max())
                throw Exception(QStringLiteral("too long"));
            if (needed > buffer.size()) {
                qint64 grown;
                // The first growth goes from 256 straight to 32768 bytes. Beyond that it takes the
                // next power of two and doubles it, so that long lists are seldom copied: 40000
                // needed bytes give 65536 and then 131072.
                if (needed < 32768 && buffer.size() <= 32768) {
                    grown = 32768;
                } else {
                    grown = 1;
                    while (grown < needed)
                        grown <<= 1;
                    grown *= 2;
                }
                buffer.resize(qsizetype(grown));
            }
            qToLittleEndian(std::int32_t(record.size()), buffer.data() + used);
            std::memcpy(buffer.data() + used + 4, record.constData(), size_t(record.size()));
            used = needed;
        }
    } catch (const std::exception &) {
        // Any std::exception from the loop, the two messages raised there included, reaches the
        // caller as this one text.
        throw Exception(QStringLiteral("Packing error"));
    }
    // The buffer was created uninitialized and grows ahead of need, so the unused tail has to be
    // cut off. An empty list gives an empty string.
    buffer.truncate(qsizetype(used));
    return buffer;
}

// Gives back a complete list or raises: on a format error the unique_ptr frees the items read so
// far. An empty string gives an empty list.
std::unique_ptr<TRudeParamList> TRudeParamList::CreateFromTokenizedString(const QByteArray &S,
                                                                         TAMPProtocol Protocol)
{
    auto list = std::make_unique<TRudeParamList>();
    list->FDataProtocol = Protocol;
    std::vector<QString> names; // a list has a few parameters: a look along them is the cheapest
    qsizetype pos = 0;
    while (pos < S.size()) {
        if (S.size() - pos < 4)
            FormatError();
        const std::int32_t len = qFromLittleEndian<std::int32_t>(S.constData() + pos);
        pos += 4;
        // The length is compared with what is left and not added to pos first, so a huge value
        // cannot overflow the sum. A negative one is refused before it could reach mid().
        if (len < 0 || len > S.size() - pos)
            FormatError();
        const QByteArray record = S.mid(pos, len);
        pos += len;

        qsizetype p = 0;
        const QByteArray name = NextPiece(record, p);
        const QByteArray fieldType = NextPiece(record, p);
        const QByteArray paramType = NextPiece(record, p);
        const QByteArray nullFlag = NextPiece(record, p);
        const QByteArray dataLenText = NextPiece(record, p);
        const std::int32_t dataLen = StringToInteger(dataLenText);
        // p now stands behind the fifth separator. The data may be shorter than the rest of the
        // record, in which case the bytes after it are ignored; it may not be longer.
        if (dataLen < 0 || dataLen > record.size() - p)
            FormatError();
        const QByteArray data = record.mid(p, dataLen);

        // A type beyond the enumerations is no parameter this end could hold.
        const std::int32_t dataType = StringToInteger(fieldType);
        const std::int32_t direction = StringToInteger(paramType);
        if (dataType < 0 || dataType > ftSingle || direction < 0 || direction > ptResult)
            FormatError();

        TRudeParamItem *item = list->Add();
        item->FName = FromAnsi(name);
        item->FDataType = TZpFieldType(dataType);
        item->FParamType = TZpParamType(direction);
        item->FNull = std::uint8_t(StringToInteger(nullFlag)) != 0;
        if (item->FDataType == ftVariant) {
            item->FVariant = MakeStoredVariant(data);
            // The text is kept without the two type bytes, since AsTokenizedString puts them in
            // front again from FVariant.
            item->FData = BytesToData(data.mid(2));
        } else if (IsUtf8Type(item->FDataType)) {
            // Text that is not UTF-8 is read as ANSI: what a peer without UTF-8 support sends.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // The conversion runs when the result is assigned to the QString, so hasError() may be
            // asked only after this line. Being stateless, the decoder reports a sequence cut off
            // at the end as an error and does not wait for more input.
            item->FData = decoder.decode(data);
            if (decoder.hasError())
                item->FData = BytesToData(data);
        } else {
            item->FData = BytesToData(data);
        }
        QString key = AnsiUpperCase(item->FName);
        // Names are compared in upper case, as FindParam does, so "Id" and "ID" are one parameter.
        // The item is in the list already, and deleting it takes it out again.
        if (std::find(names.begin(), names.end(), key) != names.end())
            delete item; // the first record of a name wins
        else
            names.push_back(std::move(key));
    }
    return list;
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TRudeParamList> TParamsToRudeParams(TZpParams *Params, TAMPProtocol Protocol)
{
    auto list = std::make_unique<TRudeParamList>();
    // Must come before the loop: AssignStdParam asks the owning list for its protocol to decide
    // whether ftWideString is kept.
    list->SetDataProtocol(Protocol);
    for (int i = 0; i < Params->Count(); ++i)
        list->Add()->AssignStdParam(Params->Items(i));
    return list;
}

void ParamItemAssignField(TZpParam *Param, TZpField *Field)
{
    // A null field returns before its type is taken over, unlike in TRudeParamItem::AssignField.
    // The parameter's name is not changed in either case.
    if (Field->IsNull()) {
        Param->Clear();
        return;
    }
    const TZpFieldType type = Field->DataType();
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString:
        Param->SetDataType(type);
        Param->SetText(Field->AsString());
        break;
    case ftSmallint:
        Param->SetAsSmallInt(Field->AsInteger());
        break;
    case ftInteger:
        Param->SetAsInteger(Field->AsInteger());
        break;
    case ftWord:
        Param->SetAsWord(Field->AsInteger());
        break;
    case ftBoolean:
        Param->SetAsBoolean(Field->AsBoolean());
        break;
    case ftFloat:
        Param->SetAsFloat(Field->AsFloat());
        break;
    case ftCurrency:
        Param->SetAsCurrency(Field->AsCurrency());
        break;
    case ftDate:
        Param->SetAsDate(Field->AsDateTime());
        break;
    case ftTime:
        Param->SetAsTime(Field->AsDateTime());
        break;
    case ftDateTime:
        Param->SetAsDateTime(Field->AsDateTime());
        break;
    case ftBytes: case ftVarBytes:
        Param->SetDataType(type);
        Param->SetAsVariant(Field->Value());
        break;
    case ftBlob: case ftOraBlob:
        Param->SetDataType(type);
        Param->SetBlobData(Field->AsBytes(), int(Field->AsBytes().size()));
        break;
    case ftMemo: case ftOraClob:
        Param->SetDataType(type);
        Param->SetAsMemo(Field->AsString());
        break;
    case ftLargeint: {
        // A 32-bit parameter as before, unless the value needs more bits: cutting it to 32
        // would send another number.
        const std::int64_t v = Field->AsLargeInt();
        // 2147483647 still goes as a 32-bit integer, while 3000000000 takes the large form.
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            Param->SetAsInteger(std::int32_t(v));
        else
            Param->SetAsLargeInt(v);
        break;
    }
    case ftTimeStamp:
        Param->SetAsDateTime(Field->AsDateTime());
        break;
    default:
        Param->SetAsVariant(Field->Value());
        break;
    }
}
