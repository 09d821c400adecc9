// TOracleDataSet: local editing (posted records stay in memory), the in-memory search, the bind
// variables a caller's own statements take from the current record, and objects built from the
// fields of an object column.
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleDataSet.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleSQLText.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

// The fixed-width types belong in this list, though NullField leaves them out.
// CompareFieldToVariant relies on it to let a value of nothing but blanks count as null.
bool IsTextField(TZpField *Field)
{
    switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftWideString:
    case ftWideMemo:
    case ftFixedWideChar: return true;
    default: return false;
    }
}

// Only the space character is stripped, and only at the end: "AB  " gives "AB", while a string of
// three blanks gives an empty one.
QString WithoutTrailingBlanks(const QString &S)
{
    qsizetype N = S.size();
    while (N > 0 && S.at(N - 1) == QLatin1Char(' '))
        --N;
    return S.left(N);
}

// Oracle stores an empty string as null, so an empty value in these four text types counts as null
// too. Binding and searching both depend on this reading.
bool NullField(TZpField *Field)
{
    if (Field->IsNull())
        return true;
    switch (Field->DataType()) {
    case ftString:
    case ftMemo:
    case ftWideString:
    case ftWideMemo: return Field->AsString().isEmpty();
    default: return false;
    }
}

// The tolerance is relative to Value, so it scales with large numbers: 1000000.00001 against
// 1000000 differs by 1e-11 and is equal, 1000000.001 differs by 1e-9 and is not. A Value of zero
// can't be divided by, so there the limit is absolute.
bool AlmostEqual(double FieldValue, double Value)
{
    if (Value != 0)
        return std::fabs((FieldValue - Value) / Value) < 1e-10;
    return std::fabs(FieldValue) < 1e-10;
}

// Latin-1 maps each byte to the character with the same code, so toLatin1 later gives back exactly
// the same bytes.
QString BytesAsText(const Variant &V)
{
    return QString::fromLatin1(VarToBytes(V));
}

// Variable names may arrive with or without the colon, but fields are looked up by the bare name.
QString StripColon(const QString &Name)
{
    return Name.startsWith(QLatin1Char(':')) ? Name.mid(1) : Name;
}

enum TSearchKind { skNull, skInteger, skFloat, skDate, skText, skRowId };

// One search value, converted once before the scan so that testing a record needs only a
// comparison. Kind starts as skNull, which makes a value that is never filled in match null
// fields. Float also carries dates, and Field stays null for a ROWID search, so skRowId must not
// touch it.
struct TSearchValue
{
    TZpField *Field = nullptr;
    TSearchKind Kind = skNull;
    int32_t Integer = 0;
    double Float = 0;
    QString Text;
};

} // namespace

// ---- posting -------------------------------------------------------------------------------------------

void TOracleDataSet::InternalPost()
{
    TZpDataSet::InternalPost();
    // Storing the record must not change the modified flag, so it is read here and put back at the
    // end.
    const bool WasModified = Modified();
    if (State() == dsEdit)
        InternalInsertUpdate();
    else
        InternalAddRecord(reinterpret_cast<TRecordBuffer>(RecData(ActiveBuffer())), false);
    SetModified(WasModified);
}

// Works only on the active buffer: another buffer raises an exception, and without an active
// record nothing happens. With Append, InternalLast first fetches all remaining rows and puts
// FCurRec past the last one, so the record is added at the end.
void TOracleDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append)
{
    TRecordData *Active = GetActiveRecBuf();
    if (!Active)
        return;
    if (RecData(Buffer) != Active)
        throw Exception(QStringLiteral("InternalAddRecord: b <> buffer"));
    if (Append)
        InternalLast();
    InternalInsertUpdate();
}

void TOracleDataSet::InternalInsertUpdate()
{
    TRecordData *B = GetActiveRecBuf();
    // In dsEdit the record keeps its place and bookmark and only its contents are replaced.
    if (State() == dsEdit) {
        SaveRecordData(B, FCurRec);
        return;
    }
    const int Before = FCurRec;
    FRecords->NewRecord(Before);
    // The count is read after NewRecord. With 5 records and FCurRec -1, the count becomes 6 and
    // FCurRec 5, the new last record. With FCurRec 5, as InternalLast leaves it, the index is
    // already right and stays.
    if (Before < 0 || Before >= FRecords->RecordCount())
        FCurRec = FRecords->RecordCount() - 1;
    // The new record takes no blobs or ROWID of the record it was inserted before.
    B->BlobList = nullptr;
    B->PRowid = nullptr;
    std::memset(B->RowId, 0, sizeof(TRowId));
    SaveRecordData(B, FCurRec);
    TRecordData *Stored = FRecords->RecordAt(FCurRec);
    // Numbered after SaveRecordData, so the copy can't leave another record's bookmark in place.
    // The number comes from a running counter and says nothing about position. The buffer gets the
    // same one, since InternalSetToRecord finds the stored record through it.
    Stored->Bookmark = ++FLastBookmark;
    Stored->BookmarkFlag = bfCurrent;
    B->Bookmark = FLastBookmark;
}

// Copies the buffer into the store, then takes over the blobs edited in FWorkBlobs. Without a work
// list the plain copy is all there is to do.
void TOracleDataSet::SaveRecordData(TRecordData *Buffer, int RecNo)
{
    TRecordData *Stored = FRecords->RecordAt(RecNo);
    FRecords->CopyData(Buffer, Stored);
    if (!FWorkBlobs)
        return;
    // A stored record without blobs gets a list with one entry per work blob, in the same order,
    // because the loop below pairs the two lists by index. The buffer then points to that very
    // list, not to a copy of it.
    if (!Stored->BlobList) {
        Stored->BlobList = new TBlobList;
        for (int I = 0; I < FWorkBlobs->Count(); ++I)
            Stored->BlobList->Add(FWorkBlobs->Item(I)->Field);
        Buffer->BlobList = Stored->BlobList;
    }
    for (int I = 0; I < Stored->BlobList->Count() && I < FWorkBlobs->Count(); ++I) {
        TOracleBlob *Blob = Stored->BlobList->Item(I);
        // Only fields changed by the user hand over their bytes. The others keep what the record
        // already holds.
        if (auto *Field = dynamic_cast<TZpBlobField *>(Blob->Field); Field && Field->Modified())
            Blob->Bytes = FWorkBlobs->Item(I)->Bytes;
    }
}

// Removes the record from memory only; no statement is sent. FCurRec isn't adjusted here.
void TOracleDataSet::InternalDelete()
{
    if (GetActiveRecBuf())
        FRecords->DeleteRecord(FCurRec);
}

// The answer comes from the dataset state alone and nothing is kept per record, so a posted insert
// reads as unmodified once the dataset is browsing again.
TZpUpdateStatus TOracleDataSet::UpdateStatus()
{
    if (FActiveRecord >= FRecordCount)
        return usUnmodified;
    if (State() == dsInsert)
        return usInserted;
    if (State() == dsEdit)
        return usModified;
    return usUnmodified;
}

// ---- a caller's bind variables -------------------------------------------------------------------------

int TOracleDataSet::FieldOracleType(TZpField *Field)
{
    // A field that is no column of the query itself has type 0, which sends CompareFieldToVariant
    // to its default branch.
    const TOracleFieldInfo *Info = FFieldInfoList->ForField(Field);
    return Info && Info->FieldIndex >= 0 ? FQuery2->FieldType(Info->FieldIndex) : 0;
}

// GetActiveRecBuf picks the record by state, so reading under dsOldValue during an edit yields the
// stored value and not the one being typed.
Variant TOracleDataSet::FieldValueIn(TZpDataSetState InState, TZpField *Field)
{
    Variant V;
    InTempState(InState, [&] { V = Field->AsVariant(); });
    return V;
}

void TOracleDataSet::DeclareQueryVariables(TOracleQuery *Query)
{
    for (const TSQLVariable &Var : FindVariables(Query->SQL()->Text(), false)) {
        const QString Name = StripColon(Var.Name);
        // This name stands for the record's ROWID and is tested before the fields, so a field of
        // the same name is not bound.
        if (Name.compare(QStringLiteral("VUD__ROWID"), Qt::CaseInsensitive) == 0) {
            Query->DeclareVariable(Name, 5);
            continue;
        }
        TZpField *Field = FindField(Name);
        // The full name is tried first, so a field really called OLD_SAL wins. Otherwise OLD_SAL
        // falls back to the field SAL. SetQueryVariables must resolve names in the same way, or a
        // variable would be declared for one field and filled from another.
        if (!Field && Name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive))
            Field = FindField(Name.mid(4, 251));
        // A variable that matches no field is left for the caller to declare.
        if (Field)
            Query->DeclareVariable(Name, FieldOracleType(Field));
    }
}

void TOracleDataSet::SetQueryVariables(TOracleQuery *Query)
{
    for (int I = 0; I < Query->VariableCount(); ++I) {
        const QString Name = StripColon(Query->VariableName(I));
        if (Name.compare(QStringLiteral("VUD__ROWID"), Qt::CaseInsensitive) == 0) {
            Query->SetVariable(I, Variant(RowId()));
            continue;
        }
        TZpField *Field = FindField(Name);
        bool Old = false;
        if (!Field && Name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive)) {
            Field = FindField(Name.mid(4, 251));
            Old = true;
        }
        // A variable without a field keeps whatever value the caller gave it.
        if (!Field)
            continue;
        auto Read = [&] {
            // A null or empty field binds Null: the previous record's value must not stay bound.
            Query->SetVariable(I, NullField(Field) ? Null() : Field->AsVariant());
        };
        // During an edit that changes SAL from 100 to 120, :SAL binds 120 from the edit buffer and
        // :OLD_SAL binds 100 from the store.
        if (Old)
            InTempState(dsOldValue, Read);
        else
            Read();
    }
}

// Brings values a statement has changed back into the record. OLD_ names aren't resolved here, so
// such a variable is written back only if a field bears its full name. Blob fields are skipped.
void TOracleDataSet::GetQueryVariables(TOracleQuery *Query)
{
    for (int I = 0; I < Query->VariableCount(); ++I) {
        TZpField *Field = FindField(StripColon(Query->VariableName(I)));
        if (!Field || Field->ClassType()->IsBlob())
            continue;
        const Variant V = Query->GetVariable(I);
        if (CompareFieldToVariant(Field, V, true))
            continue;
        // Under dsNewValue the write goes directly to the stored record, and SetFieldData raises
        // no field change event.
        InTempState(dsNewValue, [&] {
            if (V.IsNull() || V.IsEmpty())
                Field->Clear();
            else
                Field->SetAsVariant(V);
        });
    }
}

// True when no variable differs from the stored value of its field; the first difference ends the
// check. Blob fields and variables without a field don't count.
bool TOracleDataSet::CompareQueryVariables(TOracleQuery *Query)
{
    for (int I = 0; I < Query->VariableCount(); ++I) {
        TZpField *Field = FindField(StripColon(Query->VariableName(I)));
        if (Field && !Field->ClassType()->IsBlob() && !CompareFieldToVariant(Field, Query->GetVariable(I), true))
            return false;
    }
    return true;
}

// With OldValue the field is read from the stored record, otherwise in the present state. Nulls
// are settled first, and after that the Oracle type of the column decides how exact the match has
// to be.
bool TOracleDataSet::CompareFieldToVariant(TZpField *Field, const Variant &Value, bool OldValue)
{
    if (OldValue && Field->DataType() == ftWideMemo)
        return true;
    Variant FieldValue = OldValue ? FieldValueIn(dsOldValue, Field) : Field->AsVariant();
    // Raw bytes become text so that the blank test and the byte comparison below can treat them
    // like any other string.
    if (FieldValue.IsArray())
        FieldValue = Variant(BytesAsText(FieldValue));
    bool FieldNull = FieldValue.IsNull();
    if (!FieldNull && (IsTextField(Field) || Field->DataType() == ftBlob || Field->DataType() == ftOraBlob))
        FieldNull = WithoutTrailingBlanks(VarToStr(FieldValue)).isEmpty();
    const bool ValueNull = Value.IsNull() || Value.IsEmpty() || (VarIsStr(Value) && WithoutTrailingBlanks(VarToStr(Value)).isEmpty());
    // Null equals only null, and text of blanks only has been counted as null on both sides by
    // now.
    if (FieldNull || ValueNull)
        return FieldNull && ValueNull;
    switch (FieldOracleType(Field)) {
    case 4: return AlmostEqual(FieldValue.AsDouble(), Value.AsDouble());
    case 5: {
        // The value is cut to what the field can hold, one less than its data size: with a size of
        // 11, ten characters are compared. Trailing blanks are dropped on both sides, so padding
        // makes no difference.
        QString Text = VarToStr(Value);
        if (Field->DataType() != ftWideString && Text.size() > Field->DataSize() - 1)
            Text.truncate(std::max(Field->DataSize() - 1, 0));
        return WithoutTrailingBlanks(VarToStr(FieldValue)) == WithoutTrailingBlanks(Text);
    }
    // Dates count in days, so this allows a difference of one second. The types further down allow
    // one millisecond.
    case 12: return std::fabs(VarToDateTime(FieldValue) - VarToDateTime(Value)) <= 1.0 / 86400;
    case 112: return VarSameValue(FieldValue, Value);
    case 113: {
        const QByteArray Bytes = VarToBytes(Value);
        const QByteArray Text = VarToStr(FieldValue).toLatin1();
        return Bytes == Text;
    }
    case 187:
    case 188:
    case 232: return std::fabs(VarToDateTime(FieldValue) - VarToDateTime(Value)) <= 1.0 / 86400000;
    default: return VarSameValue(FieldValue, Value);
    }
}

// ---- searching -----------------------------------------------------------------------------------------

bool TOracleDataSet::SearchRecord(const QString &FieldNames, const Variant &FieldValues, TSearchRecordOptions Options)
{
    CheckActive();
    CheckBrowseMode();
    auto Has = [&](TSearchRecordOption O) { return Options.Contains(O); };
    // Rejects two starting points, two directions, and a direction that would leave the data at
    // once, such as forward from the end.
    if ((Has(srFromBeginning) && Has(srFromEnd)) || (Has(srFromBeginning) && Has(srFromCurrent)) ||
        (Has(srFromEnd) && Has(srFromCurrent)) || (Has(srForward) && Has(srBackward)) || (Has(srForward) && Has(srFromEnd)) ||
        (Has(srBackward) && Has(srFromBeginning)))
        throw Exception(Name() + QStringLiteral(".SearchRecord options invalid"));
    const bool ByRowId = FieldNames.toUpper() == QStringLiteral("ROWID");
    std::vector<TZpField *> Fields;
    if (ByRowId) {
        if (!FHasRowId)
            throw Exception(QStringLiteral("You cannot search a rowid if it is not included in the select list"));
    } else {
        GetFieldList(&Fields, FieldNames);
    }
    const int FieldCount = ByRowId ? 1 : int(Fields.size());
    // A single value counts as one, so several fields need an array. ValueAt adds the lower bound,
    // so the array may start at any index.
    const int ValueCount = FieldValues.IsArray() ? VarArrayHighBound(FieldValues, 1) - VarArrayLowBound(FieldValues, 1) + 1 : 1;
    if (ValueCount != FieldCount || FieldCount > 10000)
        throw Exception(Name() + QStringLiteral(".SearchRecord: number of fields and values do not match"));
    auto ValueAt = [&](int I) {
        return FieldValues.IsArray() ? VarArrayGet(FieldValues, VarArrayLowBound(FieldValues, 1) + I) : FieldValues;
    };
    const QLocale Locale;
    // In dsFilter the field accessors read FFilterBuffer. Pointing that at a stored record lets
    // the scan test it without moving the cursor or filling the dataset's buffers.
    const TZpDataSetState Saved = SetTempState(dsFilter);
    TRecordData *SavedFilter = FFilterBuffer;
    int Found = -1;
    // Converting a value or fetching a row can throw. The state and filter buffer have to be put
    // back even then, or later field reads would still go to the record last tested.
    try {
        std::vector<TSearchValue> Values(static_cast<size_t>(FieldCount));
        for (int I = 0; I < FieldCount; ++I) {
            TSearchValue &S = Values[size_t(I)];
            const Variant V = ValueAt(I);
            if (ByRowId) {
                S.Kind = skRowId;
                S.Text = VarToStr(V);
                continue;
            }
            S.Field = Fields[size_t(I)];
            // Kind remains skNull, so a null value finds records where the field is null.
            if (V.IsNull() || V.IsEmpty())
                continue;
            // A partial match compares every field as text, whatever its type: 12 finds a number
            // field holding 1234.
            switch (Has(srPartialMatch) ? ftString : S.Field->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftWord:
                S.Kind = skInteger;
                S.Integer = V.AsInteger();
                break;
            case ftFloat:
            case ftCurrency:
                S.Kind = skFloat;
                S.Float = V.AsDouble();
                break;
            case ftDate:
            case ftTime:
            case ftDateTime:
                S.Kind = skDate;
                S.Float = VarIsStr(V) ? StrToDateTime(V.AsString()) : V.AsDouble();
                if (Has(srIgnoreTime))
                    S.Float = std::trunc(S.Float);
                break;
            default:
                S.Text = V.AsString();
                if (Has(srIgnoreCase))
                    S.Text = Locale.toUpper(S.Text);
                // Empty text searches for null fields. As a prefix in a partial match it would
                // otherwise fit every record.
                S.Kind = S.Text.isEmpty() ? skNull : skText;
                break;
            }
        }
        // The loop steps before it tests, so the record at FCurRec itself is passed over, and a
        // start of -1 makes record 0 the first one tested.
        int Position = FCurRec;
        bool Forward = true;
        if (Has(srFromBeginning))
            Position = -1;
        // All rows must be in memory before the last one is known. Position then starts one past
        // it.
        if (Has(srFromEnd)) {
            while (QueryRecord()) {
            }
            Position = FRecords->RecordCount();
            Forward = false;
        }
        if (Has(srForward))
            Forward = true;
        if (Has(srBackward))
            Forward = false;
        for (;;) {
            Position += Forward ? 1 : -1;
            if (Position < 0)
                break;
            // Rows not yet fetched are brought in only when the scan reaches them, so an early
            // match leaves the rest on the server.
            if (Position >= FRecords->RecordCount() && !QueryRecord())
                break;
            FFilterBuffer = FRecords->RecordAt(Position);
            bool Match = true;
            for (const TSearchValue &S : Values) {
                switch (S.Kind) {
                case skRowId: Match = GetRowId(FFilterBuffer) == S.Text; break;
                case skNull: Match = NullField(S.Field); break;
                case skInteger: Match = !S.Field->IsNull() && S.Field->AsInteger() == S.Integer; break;
                case skFloat: Match = !S.Field->IsNull() && S.Field->AsFloat() == S.Float; break;
                case skDate: {
                    double D = S.Field->AsDateTime();
                    if (Has(srIgnoreTime))
                        D = std::trunc(D);
                    Match = !S.Field->IsNull() && D == S.Float;
                    break;
                }
                case skText: {
                    QString Text = S.Field->AsString();
                    if (Has(srIgnoreCase))
                        Text = Locale.toUpper(Text);
                    // Cutting the field to the length of the search text turns equality into a
                    // prefix test: "SMITH" becomes "SMI" for "SMI".
                    if (Has(srPartialMatch))
                        Text.truncate(S.Text.size());
                    Match = Text == S.Text;
                    break;
                }
                }
                if (!Match)
                    break;
            }
            if (Match) {
                Found = Position;
                break;
            }
        }
    } catch (...) {
        FFilterBuffer = SavedFilter;
        RestoreState(Saved);
        throw;
    }
    const int32_t Bookmark = Found >= 0 ? FRecords->RecordAt(Found)->Bookmark : 0;
    FFilterBuffer = SavedFilter;
    RestoreState(Saved);
    if (Found < 0)
        return false;
    // Navigation waits until the former state is back, since it must not run in dsFilter. The mark
    // holds the same four raw bytes that GetBookmarkData writes.
    if (!Has(srDontNavigate)) {
        TBookmark Mark(4, '\0');
        std::memcpy(Mark.data(), &Bookmark, 4);
        GotoBookmark(Mark);
    }
    return true;
}

// The search starts at the first record wherever the cursor is. Without a match the cursor isn't
// moved to another record.
bool TOracleDataSet::Locate(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options)
{
    TSearchRecordOptions Search = srFromBeginning;
    if (Options.Contains(loCaseInsensitive))
        Search |= srIgnoreCase;
    if (Options.Contains(loPartialKey))
        Search |= srPartialMatch;
    return SearchRecord(KeyFields, KeyValues, Search);
}

// ---- objects -------------------------------------------------------------------------------------------

std::unique_ptr<TOracleObject> TOracleDataSet::CreateObject(const QString &FieldName)
{
    CheckActive();
    TOracleFieldInfo *Item = FFieldInfoList->FieldInfoByName(FieldName);
    if (!Item)
        DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FieldName}, this);
    if (Item->DataType != 108)
        DatabaseErrorFmt(QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s"),
                         {FieldName, QStringLiteral("Object"), Item->TypeName}, this);
    auto Object = std::make_unique<TOracleObject>(FQuery2->Session(), Item->TypeName);
    // Attributes of a nested object carry its path. For an object attribute ADDRESS the prefix is
    // "ADDRESS.", so ADDRESS.CITY is set as CITY. For a column of its own the prefix is empty and
    // names stay whole.
    const QString Own = Item->InfoType == itAttr ? Item->AttrName + QStringLiteral(".") : QString();
    for (int I = 0; I < FFieldInfoList->Count(); ++I) {
        TOracleFieldInfo *Attr = FFieldInfoList->GetFieldInfo(I);
        // Only attributes that belong to this object and have a field are set.
        if (Attr->InfoType != itAttr || !Attr->Field || !Attr->IsPartOf(Item))
            continue;
        QString Name = Attr->AttrName;
        if (!Own.isEmpty() && Name.startsWith(Own))
            Name = Name.mid(Own.size());
        Object->SetAttr(Name, Attr->Field->AsVariant());
    }
    return Object;
}
