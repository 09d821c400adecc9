// A query's declared variables: their buffers, the conversion of a Variant into them, and the
// stored form of the list.
#include "package/oracle/OracleTypes.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleSeams.h"
#include "package/oracle/OracleTimestamp.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Filer.h"
#include "platform/Streams.h"

#include <cstring>

namespace {

// In OCI an indicator of -1 marks a null and 0 a value that is present. An element's bytes count
// only while its indicator is not negative.
constexpr int16_t cNullIndicator = -1;

[[noreturn]] void RaisePassObject(const QString &Name)
{
    throw Exception(QStringLiteral("Pass LongInt(Object) to complex variable ") + Name);
}

// Narrower than IsCharType, which also takes 9, 96 and 112. For these four types the stored data
// ends at the terminator and a table's string size is written as bufsize - 1.
bool IsTextBufferType(int BufferType)
{
    return BufferType == 1 || BufferType == 5 || BufferType == 10 || BufferType == 97;
}

// Variables of these types keep a plain date in tsv or name a TOracleTimestamp through bufobj, and
// SetValueOf leaves buf empty for them.
bool IsTimestampBufferType(int BufferType)
{
    return BufferType == 187 || BufferType == 188 || BufferType == 232;
}

} // namespace

TVariableData::TVariableData(TCollection *Collection) : TCollectionItem(Collection)
{
}

// Defined here because the header only forward-declares TOracleTimestamp, and the unique_ptr
// member needs the complete class to delete it.
TVariableData::~TVariableData() = default;

// The indicators, len and ArraySize stay as they are, so a caller that goes on using the variable
// must set them itself. Until bufsize is positive again, element access in SetValueOf raises.
void TVariableData::FreeBuffer()
{
    buf.clear();
    bufobj = 0;
    bufsize = 0;
}

void TVariableData::ReDim(int NewDim, int NewSize, IOracleSession *Session)
{
    // bufsize counts the terminator, so a string size of 20 matches a bufsize of 21. A NewSize of
    // 0 or less asks for no change of element size. On this early return the old values and
    // indicators survive.
    if (NewDim == ArraySize && (NewSize <= 0 || NewSize + 1 == bufsize))
        return;
    indp.assign(std::size_t(std::max(NewDim, 0)), cNullIndicator);
    // A variable without a buffer of its own, such as one that names an object, only gets new
    // indicators, and its bufsize stays.
    if (!buf.isEmpty() && BufOwner) {
        const int Max = Session ? Session->MaxVarchar() : 2000;
        buf.clear();
        // The limit applies to the size kept from the declaration, and an explicit NewSize then
        // replaces it. With Max 2000, bufsize 4001 and 10 elements, NewSize 0 gives 2001 bytes
        // each and 20010 in all, while NewSize 30 gives 31 each and 310 in all.
        if ((buftype == 5 || buftype == 97) && bufsize > Max + 1)
            bufsize = Max + 1;
        if (NewSize > 0)
            bufsize = NewSize + 1;
        // The count is widened before the multiplication, so on a 64-bit platform a large table
        // does not overflow 32 bits.
        buf = QByteArray(qsizetype(std::max(NewDim, 0)) * bufsize, '\0');
    }
    ArraySize = NewDim;
}

void TVariableData::SetObject(const Variant &AValue)
{
    THandledObject *Found = nullptr;
    // Only a live object is taken, and for a timestamp only a timestamp.
    if (!AValue.TryGetObject(Found) || (Found && IsTimestampBufferType(buftype) && !dynamic_cast<TOracleTimestamp *>(Found)))
        RaisePassObject(name);
    // Keeping a handle instead of a pointer lets Object() return null once the object has died. A
    // null reference is accepted and clears the variable.
    bufobj = Found ? Found->ObjectHandle() : 0;
    // An object variable carries one object, so only the first indicator follows it.
    if (!indp.empty())
        indp[0] = Found ? 0 : cNullIndicator;
}

void TVariableData::SetValue(int Index, const Variant &AValue, IOracleSession *Session)
{
    // Only EVariantError is replaced by a message that names the variable. Errors such as the
    // EListError of the range check pass through unchanged.
    try {
        SetValueOf(Index, AValue, Session);
    } catch (const EVariantError &) {
        throw Exception(QStringLiteral("Variant conversion error for variable ") + name);
    }
}

void TVariableData::SetValueOf(int Index, const Variant &AValue, IOracleSession *Session)
{
    // Index counts from 0, and ArrayLowBound is not applied here. The limit is the size of indp,
    // so the indicators must be allocated before any value is set, even a null.
    if (Index < 0 || Index >= int(indp.size()))
        throw EListError(QStringLiteral("Element %1 out of range for variable %2").arg(Index).arg(name));
    // A null changes only the indicator and, for a complex variable, the handle. The element's old
    // bytes stay in buf, so readers have to check the indicator first.
    if (AValue.IsNull() || AValue.IsEmpty()) {
        indp[std::size_t(Index)] = cNullIndicator;
        if (Complex)
            bufobj = 0;
        return;
    }
    // The element's bytes; the types that replace or do without the buffer do not use it.
    auto Element = [&]() -> char * {
        // The whole element must lie inside buf. With bufsize 21, element 2 starts at byte 42 and
        // needs 63 bytes.
        if (bufsize <= 0 || buf.size() < qsizetype(Index + 1) * bufsize)
            throw EListError(QStringLiteral("Variable %1 has no buffer for element %2").arg(name).arg(Index));
        return buf.data() + qsizetype(Index) * bufsize;
    };
    switch (buftype) {
    case 1: {
        // This type has no fixed size: the buffer is rebuilt to fit the text, so nothing is cut.
        // For "abc" bufsize becomes 4 and len 3, as len leaves out the terminator. Pointers taken
        // into buf earlier are no longer valid.
        FreeBuffer();
        const QByteArray Text = RemoveCR(AValue.AsAnsiString(), Session);
        buf = Text + '\0';
        bufsize = int32_t(buf.size());
        len = int32_t(Text.size());
        indp[0] = 0;
        return;
    }
    case 3:
        WriteLE<int32_t>(Element(), AValue.AsInteger());
        // The indicator is set after the conversion, so a value that fails to convert does not
        // turn a null element into a present one.
        indp[std::size_t(Index)] = 0;
        return;
    case 4:
        WriteLE<double>(Element(), AValue.AsDouble());
        indp[std::size_t(Index)] = 0;
        return;
    case 5:
    case 10:
    case 97: {
        char *Target = Element();
        if (IsUTF16CharSet(CharSetID)) {
            // 8-bit text is decoded as UTF-8 on its way to UTF-16. CRs are removed before the byte
            // swap, while the units still compare as ordinary characters.
            QString Text = VarIsWideString(AValue) ? AValue.AsString() : Utf8Decode(AValue.AsAnsiString());
            Text = RemoveCRW(Text, Session);
            SwapWideString(Text, CharSetID);
            // Two bytes per unit, with the last byte of the element kept back: "abc" gives 6
            // bytes, and an element of 4001 bytes takes at most 4000. Longer text is cut without
            // an error.
            const int Bytes = std::min<int>(int(Text.size()) * 2, std::max(bufsize - 1, 0));
            // Clearing the element first removes the tail of a longer earlier value, which the
            // shorter copy would leave behind.
            std::memset(Target, 0, std::size_t(std::max(bufsize - 1, 0)));
            std::memcpy(Target, Text.constData(), std::size_t(Bytes));
            indp[std::size_t(Index)] = 0;
            len = Bytes;
            return;
        }
        QByteArray Bytes;
        // Only wide text is encoded to UTF-8. 8-bit text is copied as it is apart from its CRs, so
        // it has to be in the variable's character set already.
        if (IsUTF8CharSet(CharSetID) && VarIsWideString(AValue))
            Bytes = Utf8Encode(RemoveCRW(AValue.AsString(), Session));
        else
            Bytes = RemoveCR(AValue.AsAnsiString(), Session);
        // One byte is reserved for the terminator, and longer text is cut silently. With bufsize
        // 21, a value of 30 bytes keeps 20 and the terminator goes to offset 20.
        const int N = std::min<int>(int(Bytes.size()), std::max(bufsize - 1, 0));
        std::memcpy(Target, Bytes.constData(), std::size_t(N));
        Target[N] = '\0';
        indp[std::size_t(Index)] = 0;
        return;
    }
    case 12: {
        const TDateTime Value = VarIsString(AValue) ? StrToDateTime(AValue.AsString()) : AValue.AsDateTime();
        // The zero date stands for null. The element's buffer is not touched in that case.
        if (Value == 0) {
            indp[std::size_t(Index)] = cNullIndicator;
            return;
        }
        DateTimeToOracleDate(Value, reinterpret_cast<unsigned char *>(Element()));
        indp[std::size_t(Index)] = 0;
        return;
    }
    case 187:
    case 188:
    case 232:
        // The earlier value is dropped in both its forms, so that a new date cannot stand beside
        // an old object or the reverse.
        buf.clear();
        bufobj = 0;
        tsv = 0;
        // Ordinals are sent to SetObject to be refused there, which keeps them away from the date
        // conversion below.
        if (AValue.IsObjectHandle() || VarIsOrdinal(AValue)) {
            // An integer is no object here: objects come as checked references.
            SetObject(AValue);
            return;
        }
        tsv = VarIsString(AValue) ? StrToDateTime(AValue.AsString()) : AValue.AsDateTime();
        indp[std::size_t(Index)] = tsv != 0 ? 0 : cNullIndicator;
        return;
    default:
        // Any remaining type is accepted only as a complex variable, whose value must be an object
        // reference.
        if (!Complex)
            throw Exception(QStringLiteral("Unsupported variable type for ") + name);
        SetObject(AValue);
        return;
    }
}

int TVariableData::StoredDataSize() const
{
    // Only the first element is ever measured, so the stored form of an array carries at most its
    // element 0.
    if (indp.empty() || indp[0] < 0 || Complex)
        return 0;
    if (IsTextBufferType(buftype)) {
        const qsizetype Limit = std::min<qsizetype>(buf.size(), bufsize);
        // The search stays inside the first element. "abc" in a 21-byte element gives End 3 and a
        // size of 4; without a terminator the whole element counts.
        const qsizetype End = QByteArrayView(buf.constData(), Limit).indexOf('\0');
        return int(End < 0 ? Limit : End + 1);
    }
    return std::min<int>(bufsize, int(buf.size()));
}

QString TVariableData::DisplayString(IOracleVariableQuery *AQuery) const
{
    // The shape is tested before the type, so an array of any type shows as an array and its
    // elements are not read.
    if (IsPLSQLTable)
        return QStringLiteral("(PL/SQL Table)");
    if (ArraySize >= 2)
        return QStringLiteral("(Array)");
    switch (buftype) {
    case 108: return QStringLiteral("(Object)");
    case 110: return QStringLiteral("(Reference)");
    case 112: return QStringLiteral("(CLOB)");
    case 113: return QStringLiteral("(BLOB)");
    case 116: return QStringLiteral("(Cursor)");
    default: break;
    }
    const Variant Value = AQuery ? AQuery->GetVariable(name) : Unassigned();
    return Value.IsNull() || Value.IsEmpty() ? QStringLiteral("Null") : Value.AsString();
}

// ---------------------------------------------------------------------------------------------

TVariables::TVariables(TComponent *AOwner)
    : FOwner(AOwner), FList(std::make_unique<TCollection>([](TCollection *C) { return new TVariableData(C); }))
{
}

TVariables::~TVariables() = default;

TVariableData *TVariables::Data(int Index) const
{
    // The cast holds because the list's factory creates nothing but TVariableData.
    return static_cast<TVariableData *>(FList->Items(Index));
}

TVariableData *TVariables::FindVariable(const QString &Name) const
{
    // The search runs from the end, so of several variables with one name the last added is found.
    for (int I = Count() - 1; I >= 0; --I)
        if (Data(I)->name.compare(Name, Qt::CaseInsensitive) == 0)
            return Data(I);
    return nullptr;
}

IOracleVariableQuery *TVariables::OwnerQuery() const
{
    // The constructor takes any component as owner, so the query interface is checked only when it
    // is needed.
    auto *Query = dynamic_cast<IOracleVariableQuery *>(FOwner);
    if (!Query)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return Query;
}

void TVariables::Assign(TPersistent *Source)
{
    auto *Params = dynamic_cast<TZpParams *>(Source);
    if (!Params) {
        TPersistent::Assign(Source);
        return;
    }
    // The old list goes before any value is examined. If a later parameter has an unsupported
    // type, the exception leaves the variables converted up to then in the list.
    FList->Clear();
    for (int I = 0; I < Params->Count(); ++I) {
        TZpParam *Param = Params->Items(I);
        const Variant Value = Param->Value();
        int Type = 0, Size = 0;
        // The type of the current value decides, not a declared parameter type. A value of a type
        // not listed, null included, raises.
        switch (Value.VarType()) {
        case varSmallint:
        case varInteger:
        case varBoolean:
        case varByte:
            Type = 3;
            Size = 4;
            break;
        case varSingle:
        case varDouble:
        case varCurrency:
            Type = 4;
            Size = 8;
            break;
        case varDate:
            Type = 12;
            Size = 7;
            break;
        case varString:
        case varOleStr:
        case varUString:
            Type = 5;
            // 4000 bytes of text and the terminator; SetValue cuts anything longer.
            Size = 4001;
            break;
        default: throw Exception(QStringLiteral("Unsupported variable type"));
        }
        auto *Var = static_cast<TVariableData *>(FList->Add());
        Var->name = QLatin1Char(':') + Param->Name();
        Var->buftype = int16_t(Type);
        Var->bufsize = Size;
        Var->ArraySize = 1;
        Var->ArrayLowBound = 0;
        // The indicator and the buffer must exist before SetValue, which checks both.
        Var->indp.assign(1, cNullIndicator);
        Var->buf = QByteArray(Size, '\0');
        Var->Complex = IsComplexBufferType(Type);
        Var->BufOwner = !Var->Complex;
        Var->SetValue(0, Value, nullptr);
    }
}

void TVariables::AssignTo(TPersistent *Dest)
{
    if (auto *Params = dynamic_cast<TZpParams *>(Dest)) {
        Params->Clear();
        for (int I = 0; I < Count(); ++I) {
            const TVariableData *Var = Data(I);
            auto *Param = new TZpParam(nullptr);
            // The leading colon that Assign adds is taken off again, so names survive a round
            // trip.
            Param->SetName(Var->name.startsWith(QLatin1Char(':')) ? Var->name.mid(1) : Var->name);
            // Only the first bufsize bytes are converted, so an array passes on its first element.
            // A null variable still yields a parameter, one without a value.
            if (!Var->indp.empty() && Var->indp[0] != cNullIndicator)
                Param->SetValue(OracleToVariantData(QByteArrayView(Var->buf).first(std::min<qsizetype>(Var->buf.size(), std::max(Var->bufsize, 0))),
                                                    Var->buftype, Var->CharSetID, Var->len, nullptr));
            Params->AddParam(Param);
        }
        return;
    }
    if (auto *Other = dynamic_cast<TVariables *>(Dest)) {
        auto *Source = dynamic_cast<IOracleVariableQuery *>(FOwner);
        auto *Target = dynamic_cast<IOracleVariableQuery *>(Other->FOwner);
        if (!Source || !Target)
            throw EConvertError(QStringLiteral("Can only Assign TVariables owned by a TOracleQuery"));
        Target->DeleteVariables();
        for (int I = 0; I < Count(); ++I) {
            const TVariableData *Var = Data(I);
            Target->DeclareVariable(Var->name, Var->buftype);
            // A table passes on only its dimensions, not its elements. The string size excludes
            // the terminator, so bufsize 21 is handed over as 20; types other than 5 pass 0.
            if (Var->IsPLSQLTable)
                Target->DimPLSQLTable(Var->name, Var->ArraySize, Var->buftype == 5 ? Var->bufsize - 1 : 0);
            else
                Target->SetVariable(Var->name, Source->GetVariable(Var->name));
        }
        return;
    }
    TPersistent::AssignTo(Dest);
}

// The order and widths of these fields must match ReadBinaryData, and a change of layout needs a
// higher GetVersion.
void TVariables::WriteBinaryData(TStream *Stream) const
{
    Stream->WriteData<int32_t>(GetVersion());
    Stream->WriteData<int32_t>(Count());
    for (int I = 0; I < Count(); ++I) {
        const TVariableData *Var = Data(I);
        // The length counts bytes, two per UTF-16 unit: ":ID" is written as 6.
        Stream->WriteData<int32_t>(int32_t(Var->name.size() * 2));
        for (const QChar C : Var->name)
            Stream->WriteData<uint16_t>(C.unicode());
        Stream->WriteData<int32_t>(Var->buftype);
        const int Size = Var->StoredDataSize();
        // A null value and a complex variable write size 0 and no bytes, and reading then leaves
        // the variable as it was declared.
        Stream->WriteData<int32_t>(Size);
        Stream->WriteBuffer(Var->buf.constData(), Size);
        Stream->WriteData<int32_t>(Var->IsPLSQLTable ? 1 : 0);
        if (Var->IsPLSQLTable) {
            Stream->WriteData<int32_t>(Var->ArraySize);
            // A text table of 10 elements with bufsize 21 is written as 10 and 20.
            Stream->WriteData<int32_t>(IsTextBufferType(Var->buftype) ? Var->bufsize - 1 : 0);
        }
    }
}

void TVariables::ReadBinaryData(TStream *Stream)
{
    FList->Clear();
    auto ReadError = [] { throw EReadError(QStringLiteral("Stream read error")); };
    const int32_t Version = Stream->ReadValue<int32_t>();
    // Older layouts are still read: version 2 added the data, version 3 the table shape and
    // version 4 the UTF-16 names. A newer one is refused, as its fields are unknown here.
    if (Version > GetVersion())
        throw Exception(QStringLiteral("Invalid version of Query variables"));
    const int32_t Items = Stream->ReadValue<int32_t>();
    for (int32_t N = 0; N < Items; ++N) {
        const int32_t Length = Stream->ReadValue<int32_t>();
        // The length is compared with the bytes left before anything is allocated, so a damaged
        // length raises a read error.
        if (Length < 0 || Length > Stream->Size() - Stream->Position())
            ReadError();
        const QByteArray NameBytes = Stream->ReadBytes(Length);
        QString Name;
        if (Version >= 4) {
            for (int32_t C = 0; C + 1 < Length; C += 2)
                Name += QChar(ReadLE<uint16_t>(NameBytes.constData() + C));
        } else {
            Name = FromAnsi(NameBytes);
        }
        const int32_t Type = Stream->ReadValue<int32_t>();
        IOracleVariableQuery *Query = OwnerQuery();
        // The owner query makes the declaration, and the variable is then looked up in this list
        // by name. If it is not there, stored data for it raises a read error.
        Query->DeclareVariable(Name, Type);
        TVariableData *Var = FindVariable(Name);
        if (Version >= 2) {
            const int32_t Size = Stream->ReadValue<int32_t>();
            if (Size < 0 || Size > Stream->Size() - Stream->Position())
                ReadError();
            if (Size > 0) {
                if (!Var)
                    ReadError();
                // A variable declared without a buffer gets one of exactly the stored size.
                if (Var->buf.isEmpty()) {
                    Var->buf = QByteArray(Size, '\0');
                    Var->bufsize = Size;
                    Var->len = Size;
                }
                // A value larger than the declared buffer is refused, never read past it.
                if (Size > Var->buf.size())
                    ReadError();
                Stream->ReadBuffer(Var->buf.data(), Size);
                if (Var->indp.empty())
                    Var->indp.assign(1, cNullIndicator);
                // Data is written only for a value that is not null, so its presence marks the
                // first element as set.
                Var->indp[0] = 0;
            }
        }
        // The two sizes follow only when the flag is 1; reading them otherwise would shift every
        // later field.
        if (Version >= 3 && Stream->ReadValue<int32_t>() == 1) {
            const int32_t TableSize = Stream->ReadValue<int32_t>();
            const int32_t StringSize = Stream->ReadValue<int32_t>();
            Query->DimPLSQLTable(Name, TableSize, StringSize);
        }
    }
}

QByteArray TVariables::SaveToString() const
{
    TBytesStream Stream;
    WriteBinaryData(&Stream);
    return Stream.Bytes();
}

void TVariables::LoadFromString(const QByteArray &Bytes)
{
    TBytesStream Stream(Bytes);
    ReadBinaryData(&Stream);
}

bool TVariables::SameAs(const TVariables &Other) const
{
    if (Count() != Other.Count())
        return false;
    for (int I = 0; I < Count(); ++I) {
        const TVariableData *A = Data(I), *B = Other.Data(I);
        const int16_t IndA = A->indp.empty() ? cNullIndicator : A->indp[0];
        const int16_t IndB = B->indp.empty() ? cNullIndicator : B->indp[0];
        // Variables are compared position by position, so order matters, and names are
        // case-sensitive here, unlike in FindVariable.
        if (A->name != B->name || A->buftype != B->buftype || IndA != IndB || A->IsPLSQLTable != B->IsPLSQLTable)
            return false;
        if (A->IsPLSQLTable && (A->ArraySize != B->ArraySize || A->bufsize != B->bufsize))
            return false;
        if (IndA >= 0) {
            // Text is compared up to its terminator, so leftovers behind it make no difference.
            // Complex variables have size 0 and count as equal whichever objects they name.
            const int Size = A->StoredDataSize();
            if (Size != B->StoredDataSize() || A->buf.left(Size) != B->buf.left(Size))
                return false;
        }
    }
    return true;
}

void TVariables::DefineProperties(TFiler *Filer)
{
    auto *Ancestor = dynamic_cast<TVariables *>(Filer->Ancestor());
    // An ancestor that is not a TVariables counts as none. The property holds the complete list,
    // not the differences, because reading it clears the list first.
    const bool HasData = Ancestor ? !SameAs(*Ancestor) : Count() > 0;
    Filer->DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream *S) { ReadBinaryData(S); }, [this](TStream *S) { WriteBinaryData(S); },
        HasData);
}
