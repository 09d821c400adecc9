/*
 * Runs a select statement, or a cursor opened by a PL/SQL block, and keeps the rows it returns in
 * an in-memory record store. Opening picks the query, executes it, turns its columns and object
 * attributes into info items and field definitions, works out the record layout and only then
 * copies rows in. FQuery2 ties the steps together: it points at the query whose rows are read,
 * either the main query or the cursor query. Layout and fetch both rely on the info items being
 * linked to live fields, so rebuilding the items means linking and laying out again before the
 * next row is read.
 */
#include "package/oracle/OracleDataSet.h"

#include "package/dataset/ZpDatasetDefs.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The name of a column's database type where the client gives none (scalar columns).
QString DatabaseTypeName(int Type)
{
    switch (Type) {
    case 1: return QStringLiteral("VARCHAR2");
    case 2: return QStringLiteral("NUMBER");
    case 12: return QStringLiteral("DATE");
    case 96: return QStringLiteral("CHAR");
    case 100: return QStringLiteral("BINARY_FLOAT");
    case 101: return QStringLiteral("BINARY_DOUBLE");
    case 104: return QStringLiteral("ROWID");
    case 112: return QStringLiteral("CLOB");
    case 113: return QStringLiteral("BLOB");
    case 187: return QStringLiteral("TIMESTAMP");
    case 188: return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case 232: return QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE");
    // A code without a name comes out as its number, so 999 gives "999".
    default: return QString::number(Type);
    }
}

} // namespace

// ---- life ----------------------------------------------------------------------------------------------

TOracleDataSet::TOracleDataSet(TComponent *AOwner) : TZpDataSet(AOwner)
{
    FMainQuery = std::make_unique<TOracleQuery>(this);
    FMainQuery->SetName(QStringLiteral("MainQuery"));
    FMainQuery->SetParentMonID(GetMonID());
    // FQuery2 owns nothing. It stays on the main query until GetQuery finds a cursor variable.
    FQuery2 = FMainQuery.get();
    FFieldInfoList = std::make_unique<TOracleFieldInfoList>(this);
}

TOracleDataSet::~TOracleDataSet()
{
    // Close needs the queries and the info list, so it runs before they are released. Exceptions
    // are swallowed because one leaving a destructor would end the program.
    Destroying();
    try {
        Close();
    } catch (...) {
    }
    // The session's list holds a plain pointer to this dataset, which would dangle if it were not
    // taken out here.
    if (FJoinedSession)
        FJoinedSession->DataSets.Remove(this);
    FJoinedSession = nullptr;
    FCursorQuery.reset();
    FQuery2 = nullptr;
    FMainQuery.reset();
    FFieldInfoList.reset();
    try {
        // Works without the main query: for a withdrawal SendToMonitor passes no session and never
        // touches FMainQuery.
        SendToMonitor(false, true);
    } catch (...) {
    }
}

void TOracleDataSet::SessionDestroyed()
{
    // Dropping the pointer keeps SetSession and the destructor from reaching into the list of a
    // session that is gone.
    FJoinedSession = nullptr;
}

void TOracleDataSet::SetSession(TOracleSession *Value)
{
    // Both pointers are compared because they can differ, for example after SessionDestroyed
    // cleared only FJoinedSession. The dataset must then still join the list.
    if (Value == FMainQuery->Session() && Value == FJoinedSession)
        return;
    Close();
    if (FJoinedSession)
        FJoinedSession->DataSets.Remove(this);
    // The withdrawal must go out under the old number, so it comes before FMonId is cleared;
    // afterwards GetMonID would draw a new one.
    SendToMonitor(false, true);
    if (FJoinedSession)
        FMonId = 0;
    FMainQuery->SetSession(Value);
    FJoinedSession = Value;
    if (Value)
        Value->DataSets.Add(this);
}

void TOracleDataSet::SetSQL(TStrings *Value)
{
    FMainQuery->SetSQL(Value);
    // Listeners hear of the new text before an open dataset is closed and opened again on it.
    DataEvent(dePropertyChange, 0);
    if (Active()) {
        Close();
        Open();
    }
}

void TOracleDataSet::SetSQLText(const QString &Value)
{
    TStringList Lines;
    Lines.SetText(Value);
    SetSQL(&Lines);
}

int TOracleDataSet::GetMonID()
{
    // Zero means no number yet; it is drawn on first use and kept until SetSession clears it.
    if (FMonId == 0)
        FMonId = GetNewMonID();
    return FMonId;
}

void TOracleDataSet::SendToMonitor(bool Creation, bool Signal)
{
    // With Signal set, a message that repeats the last state sent is dropped, so a second
    // SendToMonitor(true, true) does nothing. While nobody listens FSentToMonitor stays unchanged,
    // and a later call can still announce the dataset.
    if ((Creation == FSentToMonitor && Signal) || !MonitorListening())
        return;
    FSentToMonitor = Creation;
    AddMonObject(Creation, ckDataSet, GetMonID(), 0, this, Creation && FMainQuery ? FMainQuery->Session() : nullptr, nullptr,
                 Signal);
}

void TOracleDataSet::DataSetChange()
{
    DataEvent(deDataSetChange, 0);
}

void TOracleDataSet::DataEvent(TZpDataEvent Event, int64_t Info)
{
    if (Event == deFieldListChange && ComponentState().Contains(csDesigning))
        SetFieldProperties();
    TZpDataSet::DataEvent(Event, Info);
}

void TOracleDataSet::InternalHandleException()
{
    CallApplicationHandleException(this);
}

// ---- statements ----------------------------------------------------------------------------------------

void TOracleDataSet::InternalSetParamsOfQuery(TOracleQuery *Query)
{
    Query->SetPrefixComment(FPrefixComment);
    Query->SetSharingHint(FSharingHint);
    Query->SetRemoveComments(FRemoveComments);
    Query->SetRemoveEndSpaces(FRemoveEndSpaces);
    // The prefix comment and both remove options hold for one execution only: once handed over
    // they fall back to their defaults. The sharing hint stays set.
    FPrefixComment.clear();
    FRemoveComments = true;
    FRemoveEndSpaces = true;
}

void TOracleDataSet::ExecSQL()
{
    CheckInactive();
    SendToMonitor(true, true);
    InternalSetParamsOfQuery(FMainQuery.get());
    FMainQuery->SetParentMonID(GetMonID());
    // Runs directly and not through WatchedExecute, so the time-out and the break flag have no
    // effect here.
    FMainQuery->Execute();
}

void TOracleDataSet::CloseAll()
{
    Close();
    // InternalClose leaves the main query as it is, so it is closed separately.
    FMainQuery->Close();
    DataEvent(dePropertyChange, 0);
}

bool TOracleDataSet::IsCursorDataSet() const
{
    // Variable type 116 marks a cursor; one such variable is enough.
    for (int I = 0; I < FMainQuery->VariableCount(); ++I)
        if (FMainQuery->VariableType(I) == 116)
            return true;
    return false;
}

// Chooses the query that delivers the rows. For a cursor variable it binds the cursor query to it
// and executes the main query at once, since the cursor has no columns or rows before the block
// has opened it.
TOracleQuery *TOracleDataSet::GetQuery()
{
    SendToMonitor(true, true);
    FQuery2 = FMainQuery.get();
    FMainQuery->SetParentMonID(GetMonID());
    for (int I = 0; I < FMainQuery->VariableCount(); ++I) {
        if (FMainQuery->VariableType(I) != 116)
            continue;
        // Created on first need and reused until InternalClose releases it; the read buffer and
        // session are copied again on each use because they may have changed.
        if (!FCursorQuery) {
            FCursorQuery = std::make_unique<TOracleQuery>();
            FCursorQuery->SetName(QStringLiteral("CursorQuery"));
            FCursorQuery->SetParentMonID(GetMonID());
        }
        FCursorQuery->SetReadBuffer(FMainQuery->ReadBuffer());
        FCursorQuery->SetSession(FMainQuery->Session());
        FMainQuery->SetComplexVariable(FMainQuery->VariableName(I), FCursorQuery.get());
        FQuery2 = FCursorQuery.get();
        FMainQuery->Execute();
        // Tells QueryRecords that the block has just run, so it does not run a second time while
        // opening.
        FCursorValid = true;
        // Only the first cursor variable supplies rows; later ones are not bound here.
        break;
    }
    return FQuery2;
}

// The query runs on its worker while this thread watches the time and the caller's break flag.
void TOracleDataSet::WatchedExecute(TOracleQuery *Query)
{
    FInternalTimeoutOccured = false;
    std::atomic<bool> *Flag = FThreadExBreakExecutionCheck;
    // Without a break flag the query runs in this thread, and the time-out is not watched either.
    Query->SetThreadedEx(Flag != nullptr);
    if (!Flag) {
        Query->Execute();
        return;
    }
    // A break asked for before the start: the statement is not run at all.
    if (Flag->load()) {
        Query->SetThreadedEx(false);
        // The request is used up here, otherwise the next execution would be refused as well.
        Flag->store(false);
        throw EOracleTimeout(QStringLiteral("Detekován požadavek na přerušení dotazu."));
    }
    Query->Execute();
    const uint64_t Start = GetTickCount64();
    while (Query->ThreadExState() != qtsIdle && !Flag->load()) {
        // Elapsed time counts in whole seconds: with a limit of 2, 1999 ms gives 1 and waiting
        // goes on, while 2000 ms gives 2 and ends it.
        if (int64_t((GetTickCount64() - Start) / 1000) >= int64_t(FTimeoutTimeSecs))
            break;
        Sleep(1);
    }
    if (Query->ThreadExState() != qtsIdle) {
        // Read before the flag is cleared below, as it decides between the two errors.
        // FInternalTimeoutOccured becomes true only when time ran out, not when the caller asked
        // for the break.
        const bool Requested = Flag->load();
        FInternalTimeoutOccured = !Requested;
        Query->BreakThread(true);
        Flag->store(false);
        if (Requested)
            throw EOracleTimeout(QStringLiteral("Detekován požadavek na přerušení dotazu."));
        throw EOracleTimeout(QStringLiteral("Vypršel čas dovolený pro provedení dotazu ") + QString::number(FTimeoutTimeSecs) +
                             QStringLiteral(" sekund."));
    }
    // An error met by the worker arrives as text and is raised here, in the caller's thread.
    const QString Error = Query->InternalErrorString();
    if (!Error.isEmpty())
        throw Exception(Error);
}

// ---- opening -------------------------------------------------------------------------------------------

void TOracleDataSet::InternalOpen()
{
    // While this is set, InternalInitFieldDefs executes the statement instead of describing it,
    // and QueryRecords does not execute it again. It is cleared on failure too, so that a later
    // describe does not run the statement.
    FActivating = true;
    try {
        SendToMonitor(true, true);
        FCurRec = -1;
        // Four bytes hold the 32-bit record number counted in FLastBookmark.
        FBookmarkSize = 4;
        InternalInitFieldDefs();
        CreateFields();
        BindFields(true);
        SetOracleFieldInfo();
        CreateBlobList();
        FRecords = std::make_unique<TRecordDataList>(this);
        FRecords->SetUnidirectional(false);
        // Offsets come from the linked fields and are used by each fetch, so this stands after
        // SetOracleFieldInfo and before QueryRecords.
        ComputeRecordLayout();
        QueryRecords();
    } catch (...) {
        FActivating = false;
        throw;
    }
    FActivating = false;
}

bool TOracleDataSet::IsWideItem(bool UTF16, bool UTF8) const
{
    TOracleSession *S = FQuery2 ? FQuery2->Session() : nullptr;
    const TConvertUTFOption Convert = S && S->Preferences() ? S->Preferences()->ConvertUTF() : cuUTF8ToUTF16;
    // With cuUTF8ToUTF16, also the default without a session or preferences, both encodings are
    // wide; with cuUTF16ToUTF8 neither is; with another setting only UTF-16 is.
    return (UTF16 && Convert != cuUTF16ToUTF8) || (UTF8 && Convert == cuUTF8ToUTF16);
}

void TOracleDataSet::InternalInitFieldDefs()
{
    SendToMonitor(true, true);
    FieldDefs()->Clear();
    TOracleQuery *Q = GetQuery();
    if (FActivating) {
        InternalSetParamsOfQuery(Q);
        WatchedExecute(Q);
    } else {
        Q->Describe();
    }
    // A column named ROWID wins; failing that, the first column of database type 104 is taken.
    FRowIdIndex = Q->FieldIndex(QStringLiteral("ROWID"));
    if (FRowIdIndex < 0)
        for (int I = 0; I < Q->FieldCount(); ++I)
            if (Q->FieldDBType(I) == 104) {
                FRowIdIndex = I;
                break;
            }
    FHasRowId = FRowIdIndex >= 0;
    FFieldInfoList->Clear();
    // A placeholder at index 0 lets real items start at 1. An item's index serves as its field
    // number, and SetOracleFieldInfo skips fields numbered 0 or less.
    FFieldInfoList->Add()->InfoType = itOther;
    for (int I = 0; I < Q->FieldCount(); ++I)
        if (I != FRowIdIndex)
            AddColumnInfo(Q, I);
    // Attributes of object columns are the object item's children.
    for (int I = 0; I < FFieldInfoList->Count(); ++I) {
        TOracleFieldInfo *Object = FFieldInfoList->GetFieldInfo(I);
        if (Object->DataType != 108)
            continue;
        const QString Prefix = Object->FullName() + QStringLiteral(".");
        // Attribute items are added after their object's item, so the search starts behind it.
        for (int J = I + 1; J < FFieldInfoList->Count(); ++J) {
            TOracleFieldInfo *Item = FFieldInfoList->GetFieldInfo(J);
            const QString &Name = Item->FullName();
            // Takes direct children only: for the prefix "ADDR." the name "ADDR.CITY" matches,
            // while "ADDR.GEO.LAT" has a further dot and is left out.
            if (Name.startsWith(Prefix, Qt::CaseInsensitive) && !Name.mid(Prefix.size()).contains(QLatin1Char('.'))) {
                Object->FChildList.push_back(Item);
                Item->Parent = Object;
            }
        }
    }
    // The items were just rebuilt and have lost their fields and offsets, so an open dataset links
    // and lays them out again.
    if (Active()) {
        SetOracleFieldInfo();
        ComputeRecordLayout();
    }
}

void TOracleDataSet::AddColumnInfo(TOracleQuery *Q, int Column)
{
    TOracleFieldInfo *Item = FFieldInfoList->Add();
    Item->ColumnName = Q->FieldName(Column);
    Item->SetFullname(Item->ColumnName);
    Item->InfoType = itField;
    Item->DataType = Q->FieldType(Column);
    Item->Size = Q->FieldSize(Column);
    Item->Scale = Q->FieldScale(Column);
    Item->Precision = Q->FieldPrecision(Column);
    Item->TypeName = Q->FieldTypeName(Column);
    if (Item->TypeName.isEmpty())
        Item->TypeName = DatabaseTypeName(Q->FieldDBType(Column));
    Item->Required = !Q->FieldOptional(Column);
    Item->CharSetID = Q->FieldCharSetId(Column);
    Item->CharSetForm = Q->FieldCharSetForm(Column);
    Item->IsUTF16 = IsUTF16CharSet(Item->CharSetID);
    Item->IsUTF8 = IsUTF8CharSet(Item->CharSetID);
    // XML columns are handled as CLOBs from here on, which gives them a memo field instead of
    // splitting them into attributes.
    if (Item->TypeName.compare(QStringLiteral("SYS.XMLTYPE"), Qt::CaseInsensitive) == 0) {
        Item->IsXMLCLOB = true;
        Item->DataType = 112;
    }
    Item->IsWide = IsWideItem(Item->IsUTF16, Item->IsUTF8);
    // The position in the query, not in the item list: without a row id the first column has
    // FieldIndex 0 but item index 1.
    Item->FieldIndex = Column;
    if (Item->DataType == 108)
        AddAttributeInfos(Item);
    else
        AddFieldDef(*Item);
}

void TOracleDataSet::AddAttributeInfos(TOracleFieldInfo *ObjectItem)
{
    // This object serves only to read the attribute definitions of the type.
    TOracleObject Object(FQuery2->Session(), ObjectItem->TypeName);
    // A collection gets neither attribute items nor a field definition, only its own item.
    if (Object.IsCollection()) {
        ObjectItem->IsCollection = true;
        return;
    }
    for (int A = 0; A < Object.AttrCount(); ++A) {
        const TObjectAttribute *Attr = Object.GetAttrDef(A);
        TOracleFieldInfo *Item = FFieldInfoList->Add();
        Item->ColumnName = ObjectItem->ColumnName;
        Item->AttrName = Attr->Name();
        Item->SetFullname(ObjectItem->ColumnName + QStringLiteral(".") + Attr->Name());
        Item->InfoType = itAttr;
        Item->DataType = Attr->DataType();
        Item->Size = Attr->Size();
        Item->Scale = Attr->Scale();
        Item->Precision = Attr->Precision();
        Item->TypeName = Attr->TypeName();
        Item->CharSetID = Attr->CharSetID();
        Item->CharSetForm = Attr->CharSetForm();
        Item->IsUTF16 = Attr->IsUTF16();
        Item->IsUTF8 = Attr->IsUTF8();
        Item->IsCollection = Attr->IsCollection();
        if (Item->TypeName.compare(QStringLiteral("SYS.XMLTYPE"), Qt::CaseInsensitive) == 0) {
            Item->IsXMLCLOB = true;
            Item->DataType = 112;
        }
        Item->IsWide = IsWideItem(Item->IsUTF16, Item->IsUTF8);
        // Attributes share the column of their object; AttrIndex then selects the value inside it.
        Item->FieldIndex = ObjectItem->FieldIndex;
        Item->AttrIndex = A;
        // A nested object keeps its item but gets no field, and its own attributes are not
        // expanded.
        if (Item->DataType != 108)
            AddFieldDef(*Item);
    }
}

// Must be called while Item is the last one in the list, because the field number is taken as
// Count() - 1.
void TOracleDataSet::AddFieldDef(const TOracleFieldInfo &Item)
{
    TZpFieldType Type = ftUnknown;
    int Size = 0;
    switch (Item.DataType) {
    case 3: Type = ftInteger; break;
    case 4: Type = ftFloat; break;
    case 5:
        Type = Item.IsWide ? ftWideString : ftString;
        Size = Item.Size;
        // UTF-16 text shown through a narrow field gets double the size: 10 becomes 20.
        if (Item.IsUTF16 && !Item.IsWide)
            Size *= 2;
        // Keeps a column that reports size 0 from getting a string field of no length.
        Size = std::max(Size, 1);
        break;
    case 12:
    case 187:
    case 188:
    case 232: Type = ftDateTime; break;
    case 110:
        Type = ftString;
        Size = 256;
        break;
    case 112: Type = Item.IsWide ? ftWideMemo : ftOraClob; break;
    case 113: Type = ftOraBlob; break;
    // Other types get no definition, so their columns stay without a field.
    default: return;
    }
    new TZpFieldDef(FieldDefs(), Item.FullName(), Type, Size, Item.Required, FFieldInfoList->Count() - 1);
}

void TOracleDataSet::SetFieldProperties()
{
    // Hides fields of types 108 and 110, but only while a session is connected.
    TOracleSession *S = FMainQuery->Session();
    if (!S || !S->Connected())
        return;
    for (TZpField *Field : *Fields())
        if (TOracleFieldInfo *Info = FFieldInfoList->ForField(Field); Info && (Info->DataType == 108 || Info->DataType == 110))
            Field->SetVisible(false);
}

void TOracleDataSet::SetOracleFieldInfo()
{
    SetFieldProperties();
    // Old links are cleared first, so that an item whose field has gone does not keep pointing at
    // it.
    for (int I = 0; I < FFieldInfoList->Count(); ++I)
        FFieldInfoList->GetFieldInfo(I)->Field = nullptr;
    for (TZpField *Field : *Fields()) {
        if (Field->FieldNo() <= 0)
            continue;
        TOracleFieldInfo *Info = FFieldInfoList->ForField(Field);
        // Every field shows a column or an attribute: the store has room for nothing else.
        if (!Info || (Info->InfoType != itField && Info->InfoType != itAttr))
            DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {Field->FieldName()}, this);
        Info->Field = Field;
        // From here the field's own settings replace what the column reported, including whether a
        // value is required.
        Info->ReadOnly = Field->ReadOnly();
        Info->Required = Field->Required();
    }
    for (int I = 0; I < FFieldInfoList->Count(); ++I) {
        TOracleFieldInfo *Info = FFieldInfoList->GetFieldInfo(I);
        // Marks columns that no field shows. Attribute items keep their kind even without a field.
        if (Info->InfoType == itField && !Info->Field)
            Info->InfoType = itUnusedField;
    }
    // Pairs fields with items once, sparing a lookup per row. The plain pointers hold only as long
    // as the fields and items do, so the list is refilled whenever they are linked anew.
    FFetchFields.clear();
    for (TZpField *Field : *Fields())
        FFetchFields.emplace_back(Field, FFieldInfoList->ForField(Field));
}

void TOracleDataSet::CreateBlobList()
{
    // Stays null when the dataset has no blob fields.
    FWorkBlobs.reset();
    for (TZpField *Field : *Fields())
        if (Field->ClassType()->IsBlob()) {
            if (!FWorkBlobs)
                FWorkBlobs = std::make_unique<TBlobList>();
            FWorkBlobs->Add(Field);
        }
}

void TOracleDataSet::ComputeRecordLayout()
{
    int Offset = 0;
    for (TZpField *Field : *Fields()) {
        TOracleFieldInfo *Info = FFieldInfoList->ForField(Field);
        if (!Info)
            DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {Field->FieldName()}, this);
        Info->FieldOffset = Offset;
        // A field takes one byte for its null flag and then its data. Two fields with data sizes 4
        // and 8 lie at offsets 0 and 5 and make a record of 14 bytes.
        Offset += 1 + Info->RealDataSize();
    }
    FRecordSize = Offset;
    // Records lie back to back in their blocks: each starts aligned for its header.
    const size_t Unit = alignof(TRecordData);
    // Rounds up to a multiple of Unit: with a Unit of 8, 61 bytes give (61 + 7) / 8 * 8 = 64.
    FRecBufSize = int((sizeof(TRecordData) + size_t(FRecordSize) + Unit - 1) / Unit * Unit);
}

// ---- fetching ------------------------------------------------------------------------------------------

void TOracleDataSet::QueryRecords()
{
    if (FRecords)
        FRecords->FreeRecords();
    FLastBookmark = 0;
    // On a refresh the block has to run again to open a new cursor; while opening, GetQuery has
    // already done it.
    if (IsCursorDataSet() && !FCursorValid)
        FMainQuery->Execute();
    FCursorValid = false;
    // When opening, InternalInitFieldDefs has already executed the query; doing it here too would
    // run the statement twice.
    if (!FActivating)
        WatchedExecute(FQuery2);
    // The executed query already stands on its first row, so the first QueryRecord must not call
    // Next or that row would be lost.
    FFirstFetch = true;
    // No yield between rows: on a busy machine each one gives the time slice away (reading
    // 100,000 rows took twice as long), and the caller waits for the whole read either way.
    if (FQueryAllRecords)
        while (QueryRecord()) {
        }
}

bool TOracleDataSet::QueryRecord()
{
    if (!FRecords)
        return false;
    TRecordData *Slot = FRecords->FirstFreeRecord();
    // The space behind the header, against which FieldToRecord checks its offsets.
    Slot->ArraySize = FRecBufSize - int(sizeof(TRecordData));
    // The slot may still hold blobs and a row id from earlier use.
    TRecordDataList::FreeBlobs(Slot);
    FreeRowId(Slot);
    FFilterBuffer = Slot;
    if (!FFirstFetch)
        FQuery2->Next();
    FFirstFetch = false;
    if (FQuery2->Eof())
        return false;
    try {
        for (const auto &[Field, Info] : FFetchFields)
            FetchField(Field, Info, Slot);
    } catch (...) {
        // The slot stays free: it keeps nothing of the row that failed.
        TRecordDataList::FreeBlobs(Slot);
        throw;
    }
    // Only now does the row count as part of the store, after all its fields were read.
    FRecords->NewRecord(-1);
    if (FHasRowId)
        SetRowId(Slot, FQuery2->FieldAsString(FRowIdIndex));
    // Numbers start at 1 after each query run and grow by one per row.
    Slot->Bookmark = ++FLastBookmark;
    Slot->BookmarkFlag = bfCurrent;
    return true;
}

void TOracleDataSet::FetchField(TZpField *Field, TOracleFieldInfo *Info, TRecordData *Slot)
{
    const bool Blob = Field->ClassType()->IsBlob();
    TOracleBlob *BlobValue = nullptr;
    // The blob entry is added before the null test, so a null blob has one too.
    if (Blob) {
        if (!Slot->BlobList)
            Slot->BlobList = new TBlobList;
        BlobValue = Slot->BlobList->Add(Field);
    }
    TOracleQuery &Q = *FQuery2;
    const bool IsAttr = Info && Info->InfoType == itAttr;
    TOracleObject *Object = nullptr;
    const TObjectAttribute *Attr = nullptr;
    // A field also reads as null when its item is missing or is neither a column nor an attribute.
    bool Null = !Info || (Info->InfoType != itField && !IsAttr) || Q.FieldIsNull(Info->FieldIndex);
    if (!Null && IsAttr) {
        Object = dynamic_cast<TOracleObject *>(Q.ObjField(Info->FieldIndex));
        // A null object makes its attributes null as well.
        Null = !Object || Object->IsNull();
        if (!Null) {
            Attr = Object->GetAttrDef(Info->AttrIndex);
            Null = Attr->IsNull();
        }
    }
    if (Null) {
        FieldToRecord(Field, Info, Slot, nullptr, 0);
        return;
    }
    auto AttrValue = [&] { return Object->GetAttr(Attr->Name()); };
    switch (Info->DataType) {
    case 3: {
        const int32_t V = Attr ? AttrValue().AsInteger() : Q.FieldAsInteger(Info->FieldIndex);
        char Bytes[4];
        std::memcpy(Bytes, &V, 4);
        FieldToRecord(Field, Info, Slot, Bytes, 4);
        return;
    }
    case 4: {
        const double V = Attr ? AttrValue().AsDouble() : Q.FieldAsFloat(Info->FieldIndex);
        char Bytes[8];
        std::memcpy(Bytes, &V, 8);
        FieldToRecord(Field, Info, Slot, Bytes, 8);
        return;
    }
    case 12:
    case 187:
    case 188:
    case 232: {
        const TDateTime D = Attr ? AttrValue().AsDouble() : Q.FieldAsDate(Info->FieldIndex);
        // Dates are stored as a count of milliseconds in a double, not as the day number of
        // TDateTime.
        const double Ms = TimeStampToMSecs(DateTimeToTimeStamp(D));
        char Bytes[8];
        std::memcpy(Bytes, &Ms, 8);
        FieldToRecord(Field, Info, Slot, Bytes, 8);
        return;
    }
    case 5:
    case 110: {
        QByteArray Bytes;
        if (Info->IsUTF16 && Info->IsWide) {
            const QString Text = Attr ? Attr->AsWideString() : Q.FieldAsWideString(Info->FieldIndex);
            // The largest text takes 7999 * 2 = 15998 bytes, or 16000 with the two-byte terminator
            // added by FieldToRecord.
            if (Text.size() > 7999)
                throw ERangeError(QStringLiteral("Range check error"));
            Bytes = QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
        } else if (Info->IsUTF8 && Info->IsWide) {
            // The column's own UTF-8 bytes, unless its line breaks are to be converted.
            const char *Raw = Attr ? nullptr : Q.FieldBuffer(Info->FieldIndex);
            // The scan for the end is bounded: a field size of 10 looks at no more than 11 bytes.
            // A negative size becomes 0 instead of a huge unsigned number.
            const size_t Length = Raw ? qstrnlen(Raw, uint(std::max(Q.FieldSize(Info->FieldIndex) + 1, 0))) : 0;
            if (Raw && !std::memchr(Raw, '\n', Length) && !std::memchr(Raw, '\r', Length))
                Bytes = QByteArray::fromRawData(Raw, qsizetype(Length));
            else
                Bytes = Utf8Encode(Attr ? Attr->AsWideString() : Q.FieldAsWideString(Info->FieldIndex));
        } else {
            Bytes = ToAnsi(Attr ? Attr->AsString() : Q.FieldAsString(Info->FieldIndex));
        }
        if (Blob) {
            BlobValue->Bytes = Bytes;
            return;
        }
        // Longer text in the other encodings is cut to 16000 bytes, while too long UTF-16 text has
        // already raised an error.
        if (!(Info->IsUTF16 && Info->IsWide) && Bytes.size() > 16000)
            Bytes.truncate(16000);
        FieldToRecord(Field, Info, Slot, Bytes.constData(), int(Bytes.size()));
        return;
    }
    case 112: {
        Variant V;
        if (Attr)
            V = AttrValue();
        else if (Info->IsXMLCLOB) {
            auto *Xml = dynamic_cast<IOracleSlotValue *>(Q.XMLField(Info->FieldIndex));
            V = Xml ? Xml->WholeValue() : Variant();
        } else
            V = Q.Field(Info->FieldIndex);
        if (V.IsEmpty() || V.IsNull())
            return FieldToRecord(Field, Info, Slot, nullptr, 0);
        QByteArray Bytes;
        // Wide memos keep UTF-16 units; for the rest, Unicode text is encoded as UTF-8 and
        // anything else keeps its bytes.
        if (Info->IsWide) {
            const QString Text = V.AsString();
            Bytes = QByteArray(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
        } else if (V.VarType() == varOleStr || V.VarType() == varUString) {
            Bytes = Utf8Encode(V.AsString());
        } else {
            Bytes = V.AsAnsiString();
        }
        if (BlobValue)
            BlobValue->Bytes = Bytes;
        // The content lives in the blob list and the record holds only the null flag. Passing ""
        // rather than nullptr marks the value as not null even when it is empty.
        FieldToRecord(Field, Info, Slot, "", 0);
        return;
    }
    case 113: {
        const Variant V = Attr ? AttrValue() : Q.Field(Info->FieldIndex);
        if (V.IsEmpty() || V.IsNull())
            return FieldToRecord(Field, Info, Slot, nullptr, 0);
        if (BlobValue)
            BlobValue->Bytes = VarToBytes(V);
        // As for CLOBs, only the flag that the value is present goes into the record.
        FieldToRecord(Field, Info, Slot, "", 0);
        return;
    }
    default: DatabaseError(QStringLiteral("Unexpected datatype: ") + Field->FieldName(), this);
    }
}

void TOracleDataSet::FieldToRecord(TZpField *Field, TOracleFieldInfo *Info, TRecordData *Buffer, const char *Data, int Size)
{
    if (!Info)
        return;
    char *Place = Buffer->Bytes() + Info->FieldOffset;
    // A null Data means a null value. Only the flag is set and old data bytes stay behind it, so
    // the flag has to be read first.
    if (!Data) {
        Place[0] = 1;
        return;
    }
    if (Field->ClassType()->IsBlob()) {
        Place[0] = 0;
        return;
    }
    const int Room = Info->RealDataSize();
    const bool Text = dynamic_cast<TZpStringField *>(Field) != nullptr;
    // Text needs room for its end mark: two bytes for UTF-16 in a wide field, one for other
    // strings, none for numbers and dates.
    const int Terminator = Text ? (Field->DataType() == ftWideString && Info->IsUTF16 ? 2 : 1) : 0;
    if (Info->FieldOffset + Field->Size() + 1 > Buffer->ArraySize || Size + Terminator > Room) {
        MessageBeep(UINT(-1));
        // With Room 11 and a one-byte terminator, 10 bytes of text fit and 11 raise the error,
        // before anything is written.
        if (Size + Terminator > Room)
            DatabaseErrorFmt(QStringLiteral("Value of field '%s' does not fit its place in the record"), {Field->FieldName()},
                             this);
    }
    Place[0] = 0;
    // The data starts right after the flag byte and may be unaligned, so it is copied as bytes.
    std::memcpy(Place + 1, Data, size_t(Size));
    if (Terminator)
        std::memset(Place + 1 + Size, 0, size_t(Terminator));
}

// ---- closing and refreshing ----------------------------------------------------------------------------

void TOracleDataSet::InternalClose()
{
    FRecords.reset();
    // Pointed into the records just released.
    FFilterBuffer = nullptr;
    // Holds pointers to fields that DestroyFields is about to remove.
    FFetchFields.clear();
    BindFields(false);
    DestroyFields();
    FLastBookmark = 0;
    FCurRec = -1;
    if (FCursorQuery) {
        try {
            FCursorQuery.reset();
        } catch (...) {
        }
    }
    // FQuery2 may still point at the cursor query released above.
    FQuery2 = FMainQuery.get();
    FWorkBlobs.reset();
    // The items outlive the fields, so their links are cleared.
    for (int I = 0; FFieldInfoList && I < FFieldInfoList->Count(); ++I)
        FFieldInfoList->GetFieldInfo(I)->Field = nullptr;
}

void TOracleDataSet::InternalRefresh()
{
    // Makes QueryRecords run a cursor's block again. Fields and record layout stay as they were
    // set up on opening.
    FCursorValid = false;
    QueryRecords();
    // The framework rebuilds its window from the store's position: the first record.
    FCurRec = FRecords && FRecords->RecordCount() > 0 ? 0 : -1;
}
