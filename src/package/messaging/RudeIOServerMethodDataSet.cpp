/*
 * Runs a server method over the client wire and loads its rows into the dataset, then fetches
 * further packets while the server still holds the query open. FOpenQueryOnServer links the two
 * phases: replies set it, CloseQueryOnServer clears it, and the navigation methods read it to
 * decide whether to ask for more. Local edits are tracked beside the rows: the before and after
 * hooks save original values through PushDelta into a second dataset keyed by bookmark, which
 * UpdateStatus compares with the current row. A separate component calls methods that return
 * parameters only. Both need a client wire before they can run.
 */
#include "package/messaging/RudeIOServerMethodDataSet.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOConst.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOUnpack.h"
#include "platform/Streams.h"

namespace {

const char *const SNoOpenQueryOnServer = "No Open Query On Server";
const char *const SServerInfoPrefix = "Informace serveru";
constexpr std::int32_t DefaultQueryWait = 120;

// Gives 120 when no QUERY_TIMEOUT parameter exists. The value is returned unchecked, and the two
// callers bound it differently: LoadResultSet lifts anything below 1 to 1, while Execute lets 0
// through and lifts only negatives.
std::int32_t QueryWait(TZpParams *Params)
{
    TZpParam *p = Params->FindParam(QStringLiteral("QUERY_TIMEOUT"));
    return p ? p->AsInteger() : DefaultQueryWait;
}

// Restores the indexes and the re-entry guard of an open however it ends.
struct TOpenGuard
{
    TRudeIOIndexes *Indexes;
    bool Active;
    // A reference to the dataset's own FOpening, so clearing it here reaches the member itself.
    bool &Opening;
    // Runs on return and on a throw alike. If FOpening stayed true after a failed load, every
    // later open would return early without data.
    ~TOpenGuard()
    {
        Opening = false;
        Indexes->SetActive(Active);
    }
};

} // namespace

TRudeIOServerMethodDataSet::TRudeIOServerMethodDataSet(TComponent *AOwner)
    : TRudeIOCustomDataset(AOwner), FParams(std::make_unique<TZpParams>(this))
{
}

TRudeIOServerMethodDataSet::~TRudeIOServerMethodDataSet()
{
    // Close has to run here, while this class's InternalClose is still the one called and the wire
    // is still set, so that the server query can be closed too. An exception leaving a destructor
    // would end the program, hence the empty catch.
    try {
        Close();
    } catch (...) {
    }
    if (FClientWire)
        FClientWire->RemoveFreeNotification(this);
}

void TRudeIOServerMethodDataSet::Notification(TComponent *AComponent, TOperation Operation)
{
    TRudeIOCustomDataset::Notification(AComponent, Operation);
    // Once the wire is gone the pointer must be null, because Connected uses it as its test. An
    // inserted wire is adopted only while none is set, so a later one does not replace the first.
    if (Operation == opRemove && AComponent == FClientWire)
        FClientWire = nullptr;
    else if (Operation == opInsert && !FClientWire)
        if (auto *wire = dynamic_cast<TRudeIONativeClientWire *>(AComponent))
            FClientWire = wire;
}

void TRudeIOServerMethodDataSet::SetClientWire(TRudeIONativeClientWire *Wire)
{
    if (Wire == FClientWire)
        return;
    // The old wire must forget this dataset before the pointer is overwritten, since afterwards
    // nothing here could reach it to withdraw the registration.
    if (FClientWire)
        FClientWire->RemoveFreeNotification(this);
    FClientWire = Wire;
    if (Wire) {
        try {
            Wire->FreeNotification(this);
        } catch (...) {
        }
    }
}

// Also serves as the null check for the wire: InternalOpen calls it before LoadResultSet uses
// FClientWire without testing it.
bool TRudeIOServerMethodDataSet::Connected()
{
    return FClientWire && FClientWire->Authenticated();
}

// Clears the flag on every path, including a failed send and a lost connection, so the close of
// one query is not tried twice and no more packets are requested for it.
void TRudeIOServerMethodDataSet::CloseQueryOnServer()
{
    try {
        // Nothing waits for the close: it goes out with the wire's next message (often the next
        // open), so the server is not woken for it alone.
        if (FOpenQueryOnServer && Connected())
            FClientWire->SendMessageStringWithNext(
                FClientWire->MessageToString(ATDBCloseQuery, FClientWire->DataSetID(this), {QString()}));
    } catch (...) {
        FOpenQueryOnServer = false;
        throw;
    }
    FOpenQueryOnServer = false;
}

// Callers run this before they count the reply's fields, so that the server's own text is reported
// and not the general message about missing data.
void TRudeIOServerMethodDataSet::CheckServerException(TRudeMessageReader *Reader)
{
    if (Reader->Token() == ATDBException)
        throw ERudeDataSetException(
            ServerExceptionMessage(Reader->ReadWideString(0), QString::fromUtf8(SServerInfoPrefix)));
}

void TRudeIOServerMethodDataSet::RunFetchEvent(const TOnFetchData &Event)
{
    if (!Event)
        return;
    try {
        Event(this);
    } catch (...) {
        // a handler's failure must not stop the fetch
    }
}

// Sends the parameters and options, takes definitions and rows from the reply, then copies back
// output parameters and the open flag. InternalOpen has already checked the wire and cleared the
// old definitions.
void TRudeIOServerMethodDataSet::LoadResultSet()
{
    std::int32_t wait = QueryWait(FParams.get());
    // A QUERY_TIMEOUT of 0 or -5 becomes 1 here, so the open is always sent with a positive wait.
    if (wait <= 0)
        wait = 1;
    // The same protocol value encodes the request's parameters and decodes those of the reply, so
    // both sides of the exchange agree.
    const TAMPProtocol protocol = FClientWire->DataProtocol();
    auto list = TParamsToRudeParams(FParams.get(), protocol);
    const QByteArray request = FClientWire->MessageToString(
        ATDBServerMethod, FClientWire->DataSetID(this),
        {QString(), QString(), list->AsTokenizedString(true), FRowsToReturn,
         std::int32_t(DataSetOptionsToInteger(FOptions))});
    // A reply that never completes leaves no definitions taken from its first bytes (cleared once
    // the feed below has stopped).
    struct TDefsOfAFailedReply
    {
        TRudeIOServerMethodDataSet *DataSet;
        bool Clear;
        // Locals are destroyed in reverse order, so this runs after the destructor of feed, which
        // is declared below it. Moving the declaration under feed would clear the definitions
        // while the feed still exists.
        ~TDefsOfAFailedReply()
        {
            if (Clear)
                DataSet->FieldDefs()->Clear();
        }
    } defsBack{this, FieldDefs()->Count() == 0};
    // The rows are unpacked while the reply still arrives, the definitions before them.
    TRudeRowsFeed feed(this, true, 0, 1, 4, [this](const QByteArray &Defs) {
        // Definitions that were there before the call win over those in the reply.
        if (FieldDefs()->Count() == 0)
            DataSetSetFieldDefs(this, Defs);
    });
    // The callback holds feed by reference, so feed must be declared before the send and outlive
    // it.
    auto reader = FClientWire->SendStringGetReader(request, true, wait, [&feed](const char *Message, qint64 Available) {
        feed.Arrived(Message, Available);
    });
    CheckServerException(reader.get());
    // The fields are 0 definitions, 1 rows, 2 parameters and, last, the open flag. With exactly
    // four fields the flag is field 3.
    if (reader->Count() < 4)
        throw ERudeDataSetException(QString::fromUtf8(SRudeNoDataFromServer));
    // From here on the definitions stay, even if a later step throws.
    defsBack.Clear = false;
    // The complete reply supplies the definitions only when the feed took none and the dataset had
    // none of its own.
    if (feed.DefsTaken())
        feed.RethrowDefs();
    else if (FieldDefs()->Count() == 0)
        DataSetSetFieldDefs(this, reader->ReadString(0));
    feed.Finish(reader->ReadStringInPlace(1));
    auto out = TRudeParamList::CreateFromTokenizedString(reader->ReadString(2), protocol);
    // Input parameters are left out, so the values the caller set for them survive for the next
    // open.
    out->AssignParamValues(FParams.get(), TZpParamTypes{ptOutput, ptInputOutput, ptResult});
    // Read last: InternalOpen cleared the flag before the load, so a throw in any step above
    // leaves it false.
    FOpenQueryOnServer = reader->ReadBoolean(reader->Count() - 1);
}

// Under design or while loading it returns without contacting the server. Otherwise the order
// matters: close the old query, drop old definitions and rows, check the connection, load, and
// only then let the base class open over the loaded data.
void TRudeIOServerMethodDataSet::InternalOpen()
{
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading))
        return;
    const bool indexesActive = FIndexes->FActive;
    FIndexes->SetActive(false);
    // A nested open, for example from a fetch event, puts back the index state it found and leaves
    // the work to the outer open.
    if (FOpening) {
        FIndexes->SetActive(indexesActive);
        return;
    }
    FOpening = true;
    TOpenGuard guard{FIndexes, indexesActive, FOpening};
    // The close and the new request carry the same DataSetID, so the close must be queued first;
    // sent later it would name the new query.
    CloseQueryOnServer();
    FieldDefs()->Clear();
    DisposeRudeList();
    if (!Connected())
        throw ERudeDataSetException(QString::fromUtf8(SRudeNotConnected));
    // The two fetch events are paired only on success: when LoadResultSet throws, OnEndFetchData
    // does not run.
    RunFetchEvent(OnBeginFetchData);
    LoadResultSet();
    RunFetchEvent(OnEndFetchData);
    TRudeIOCustomDataset::InternalOpen();
}

// Closing discards the saved original values and restarts the save points at 0, so changes made
// before a reopen can no longer be told from loaded data.
void TRudeIOServerMethodDataSet::InternalClose()
{
    CloseQueryOnServer();
    TRudeIOCustomDataset::InternalClose();
    FSavePoint = 0;
    FOldValuesDataSet.reset();
}

// Requires an open server query and throws otherwise. The wait is the fixed 120, not
// QUERY_TIMEOUT.
void TRudeIOServerMethodDataSet::GetNextPacket()
{
    if (!FOpenQueryOnServer)
        throw ERudeDataSetException(QString::fromUtf8(SNoOpenQueryOnServer));
    const QByteArray request =
        FClientWire->MessageToString(ATDBGetNextPacket, FClientWire->DataSetID(this),
                                     {FRowsToReturn, std::int32_t(DataSetOptionsToInteger(FOptions))});
    auto reader = FClientWire->SendStringGetReader(request, true, DefaultQueryWait);
    CheckServerException(reader.get());
    // A packet reply has no parameters, so it is one field shorter than the open reply: 0
    // definitions, which are not read here, 1 rows, 2 the open flag.
    if (reader->Count() < 3)
        throw ERudeDataSetException(QString::fromUtf8(SRudeNoDataFromServer));
    RudeUnPackDataSet(false, reader->ReadStringInPlace(1), this);
    // A false flag ends the loops in FetchAll and GotoRecNo. If a step above throws, the flag
    // keeps its earlier value.
    FOpenQueryOnServer = reader->ReadBoolean(2);
}

void TRudeIOServerMethodDataSet::FetchAll()
{
    const int before = FRudeList ? FRudeList->Count() : 0;
    while (FOpenQueryOnServer)
        GetNextPacket();
    // Controls are notified once after all packets, and only if the row count changed while the
    // dataset is active. A missing row list counts as 0 rows.
    if ((FRudeList ? FRudeList->Count() : 0) != before && Active())
        DataEvent(deDataSetChange, 0);
}

bool TRudeIOServerMethodDataSet::GetNextRecord()
{
    // Rows already held are used first. Only when they run out is one packet fetched and the base
    // asked again; for example, with 50 rows loaded, the step past the fiftieth triggers the
    // request. A packet without rows yields false.
    if (TRudeIOCustomDataset::GetNextRecord())
        return true;
    if (!FOpenQueryOnServer || !Active())
        return false;
    RunFetchEvent(OnBeginFetchData);
    GetNextPacket();
    const bool found = TRudeIOCustomDataset::GetNextRecord();
    RunFetchEvent(OnEndFetchData);
    return found;
}

void TRudeIOServerMethodDataSet::InternalLast()
{
    if (FOpenQueryOnServer)
        GetNextPacket();
    TRudeIOCustomDataset::InternalLast();
}

// Ends packet fetching before the local change. Rows not yet fetched stay unloaded until the next
// open, so a caller who needs them must use FetchAll first. Insert and Delete do the same.
void TRudeIOServerMethodDataSet::Append()
{
    CloseQueryOnServer();
    TRudeIOCustomDataset::Append();
}

void TRudeIOServerMethodDataSet::Insert()
{
    CloseQueryOnServer();
    TRudeIOCustomDataset::Insert();
}

void TRudeIOServerMethodDataSet::Delete()
{
    CloseQueryOnServer();
    TRudeIOCustomDataset::Delete();
}

void TRudeIOServerMethodDataSet::Empty()
{
    const TRudeUpdateMethod saved = FUpdateMethod;
    // With umManual TrackDeltas is false, so the removal of rows by the base class is not recorded
    // as deletes. The saved method must come back on both paths, or tracking would stay off.
    FUpdateMethod = umManual;
    try {
        TRudeIOCustomDataset::Empty();
    } catch (...) {
        FUpdateMethod = saved;
        throw;
    }
    FUpdateMethod = saved;
    if (FOldValuesDataSet)
        FOldValuesDataSet->Empty();
}

void TRudeIOServerMethodDataSet::GotoRecNo(int Number)
{
    // Number counts from 0. With 100 rows held and packets of 50, Number 120 fetches one packet
    // and lands on 120; with no query open it lands on 99. An empty dataset is left where it is.
    while (FOpenQueryOnServer && Number >= RecordCount())
        GetNextPacket();
    const int count = RecordCount();
    if (count > 0)
        SetRecNoValue(Number < count ? Number : count - 1);
}

// ---- old values ----

void TRudeIOServerMethodDataSet::CreateOldValuesDataSet()
{
    // Built in a local pointer and handed over only when complete, so a throw leaves the member
    // null and the next PushDelta starts again.
    auto old = std::make_unique<TRudeIOCustomDataset>();
    old->RetrieveFieldsFromDataSet(this, false);
    // These fields sit beside the copied ones: BookMark ties the record to its row, Delta holds
    // the kind of change and SavePoint its order.
    old->AddField("BookMark", ftInteger, 0, false);
    old->AddField("Delta", ftInteger, 0, false);
    old->AddField("SavePoint", ftInteger, 0, false);
    old->AddField("ErrorCode", ftInteger, 0, false);
    old->AddField("ErrorInfo", ftMemo, 0, false);
    old->Open();
    old->SetIndexFieldNames(QStringLiteral("BookMark"));
    FOldValuesDataSet = std::move(old);
}

// Success also moves the old-values dataset to the record of the current row, and callers then
// read, edit or delete that record. False when nothing was saved or this dataset is empty.
bool TRudeIOServerMethodDataSet::LocateOldValues()
{
    if (!FOldValuesDataSet || !FOldValuesDataSet->Active() || IsEmpty())
        return false;
    return FOldValuesDataSet->Locate(QStringLiteral("BookMark"), Variant(GetBookmarkAsInteger()), {});
}

void TRudeIOServerMethodDataSet::PushDelta(TDeltaType Delta)
{
    if (!FOldValuesDataSet)
        CreateOldValuesDataSet();
    TRudeIOCustomDataset *old = FOldValuesDataSet.get();
    // A row already recorded keeps its first values: after 1 is changed to 2 and then to 3, the
    // saved value is still 1. Only a delete updates the record.
    if ((Delta == dtEdit || Delta == dtDelete) && LocateOldValues()) {
        if (Delta == dtDelete) {
            TZpField *delta = old->FieldByName(QStringLiteral("Delta"));
            const int was = delta->AsInteger();
            old->Edit();
            // A row that was appended locally and then deleted gets dtAppendAndDelete, which sets
            // it apart from the delete of a row that came from the server.
            delta->SetAsInteger(was == dtEdit || was == dtDelete ? dtDelete : dtAppendAndDelete);
            old->Post();
        }
        return;
    }
    old->Append();
    // An appended row is recorded under the bookmark expected for it: one above the last, so 8
    // after 7.
    old->FieldByName(QStringLiteral("BookMark"))
        ->SetAsInteger(Delta == dtAppend ? LastBookmark() + 1 : GetBookmarkAsInteger());
    old->FieldByName(QStringLiteral("Delta"))->SetAsInteger(Delta);
    ++FSavePoint;
    old->FieldByName(QStringLiteral("SavePoint"))->SetAsInteger(FSavePoint);
    // An appended row has no earlier values to save. For the others, fields without a counterpart
    // of the same name are skipped.
    if (Delta != dtAppend) {
        for (int i = 0; i < FieldCount(); ++i) {
            TZpField *source = Fields()->Fields(i);
            if (TZpField *dest = old->FindField(source->FieldName()))
                DBFieldsAssign(dest, source);
        }
    }
    old->Post();
}

void TRudeIOServerMethodDataSet::DoBeforeEdit()
{
    if (!FSuspendEvents)
        TRudeIOCustomDataset::DoBeforeEdit();
    if (!TrackDeltas())
        return;
    // Must be read before PushDelta, after which a record exists in any case. It tells
    // DoAfterCancel that the record is older than this edit and has to stay.
    FBookMarkAccessed = FBookMarkAccessed || LocateOldValues();
    PushDelta(dtEdit);
}

void TRudeIOServerMethodDataSet::DoAfterInsert()
{
    if (!FSuspendEvents)
        TRudeIOCustomDataset::DoAfterInsert();
    if (!TrackDeltas())
        return;
    // The record made by this insert is new, so a cancel may delete it.
    FBookMarkAccessed = false;
    PushDelta(dtAppend);
}

void TRudeIOServerMethodDataSet::DoBeforeDelete()
{
    // The base handler goes first, so if it throws to refuse the delete, nothing is recorded. The
    // values are saved now because they are gone after the delete.
    if (!FSuspendEvents)
        TRudeIOCustomDataset::DoBeforeDelete();
    if (TrackDeltas())
        PushDelta(dtDelete);
}

void TRudeIOServerMethodDataSet::DoBeforePost()
{
    TRudeIOCustomDataset::DoBeforePost();
    // Kept for DoAfterPost, which needs to know whether an edit or an insert was posted when the
    // state has already moved on.
    FBeforePostState = State();
}

void TRudeIOServerMethodDataSet::DoAfterPost()
{
    if (TrackDeltas() && FOldValuesDataSet) {
        if (FBeforePostState == dsEdit) {
            // An edit that put back all original values leaves no change, so its record is
            // dropped. An appended row reports usInserted and keeps its record.
            if (LocateOldValues() && UpdateStatus() == usUnmodified)
                FOldValuesDataSet->Delete();
        } else if (FBeforePostState == dsInsert) {
            TZpField *bookmark = FOldValuesDataSet->FieldByName(QStringLiteral("BookMark"));
            if (LocateOldValues() && bookmark->AsInteger() == 0) {
                FOldValuesDataSet->Edit();
                bookmark->SetAsInteger(GetBookmarkAsInteger());
                FOldValuesDataSet->Post();
            }
        }
    }
    TRudeIOCustomDataset::DoAfterPost();
}

void TRudeIOServerMethodDataSet::DoAfterCancel()
{
    if (FSuspendEvents)
        return;
    TRudeIOCustomDataset::DoAfterCancel();
    // Deletes the record at which PushDelta left the cursor, and only if this edit or insert
    // created it; one from an earlier change still describes a posted row.
    if (TrackDeltas() && FOldValuesDataSet && !FBookMarkAccessed && !FOldValuesDataSet->Eof())
        FOldValuesDataSet->Delete();
    FBookMarkAccessed = false;
}

TZpUpdateStatus TRudeIOServerMethodDataSet::UpdateStatus()
{
    // Tested first, since a row still being inserted is new whatever the saved records say.
    if (State() == dsInsert)
        return usInserted;
    if (!LocateOldValues())
        return usUnmodified;
    switch (FOldValuesDataSet->FieldByName(QStringLiteral("Delta"))->AsInteger()) {
    case dtAppend:
        return usInserted;
    case dtEdit:
        // A dtEdit record alone does not prove a change: the status is usModified only if some
        // field differs from its saved copy now.
        for (int i = 0; i < FieldCount(); ++i) {
            TZpField *field = Fields()->Fields(i);
            if (TZpField *old = FOldValuesDataSet->FindField(field->FieldName()))
                if (DBFieldsAreNotEqual(field, old))
                    return usModified;
        }
        return usUnmodified;
    default:
        return usUnmodified;
    }
}

// Reads from the record on which the old-values dataset stands, so its cursor must be placed
// first, as UpdateStatus does through LocateOldValues.
bool TRudeIOServerMethodDataSet::GetOldFieldData(TZpField *Field, QByteArray &Buffer)
{
    if (!FOldValuesDataSet)
        return false;
    TZpField *old = FOldValuesDataSet->FindField(Field->FieldName());
    return old && FOldValuesDataSet->GetFieldData(old, Buffer);
}

bool TRudeIOServerMethodDataSet::DBFieldsAreNotEqual(TZpField *A, TZpField *B)
{
    // NULL and an empty string count as different, although both may read as the same text.
    if (A->IsNull() != B->IsNull())
        return true;
    return A->AsString() != B->AsString();
}

// ---- helpers ----

void DBFieldsAssign(TZpField *Dest, TZpField *Source)
{
    // A field with no dataset, or one of another class, fails the cast and takes the general
    // Assign.
    if (dynamic_cast<TRudeIOCustomDataset *>(Dest->DataSet()) &&
        dynamic_cast<TRudeIOCustomDataset *>(Source->DataSet()) && Source->DataType() == ftLargeint)
        Dest->SetAsLargeInt(Source->AsLargeInt());
    else
        Dest->Assign(Source);
}

QByteArray CloneDataSetToString(TZpDataSet *DataSet)
{
    if (!DataSet)
        return {};
    TRudeIOCustomDataset clone;
    clone.CleanCloneFromDataSet(DataSet, true, false, {});
    return clone.SaveToString();
}

// ---- server-method call ----

TRudeIOExecServerMethod::TRudeIOExecServerMethod(TComponent *AOwner)
    : TComponent(AOwner), FParams(std::make_unique<TZpParams>(this))
{
}

TRudeIOExecServerMethod::~TRudeIOExecServerMethod()
{
    if (FClientWire)
        FClientWire->RemoveFreeNotification(this);
}

void TRudeIOExecServerMethod::SetRudeClientWire(TRudeIONativeClientWire *Value)
{
    if (Value == FClientWire)
        return;
    if (FClientWire)
        FClientWire->RemoveFreeNotification(this);
    FClientWire = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TRudeIOExecServerMethod::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // After this Execute reports that it is not connected.
    if (Operation == opRemove && AComponent == FClientWire)
        FClientWire = nullptr;
}

void TRudeIOExecServerMethod::Execute()
{
    // Runs outside the try, so a throw here cancels the call without OnAfterExecute. Parameters
    // are read only later, so the handler can still change them.
    if (OnBeforeExecute)
        OnBeforeExecute(this);
    // Cleared before the call, so ReplyHadParam does not answer from an earlier reply when this
    // one fails.
    FReplyNames.clear();
    try {
        if (!FClientWire)
            throw ERudeDataSetException(QString::fromUtf8(SRudeNotConnected));
        std::int32_t wait = QueryWait(FParams.get());
        if (wait < 0)
            wait = 0; // a negative wait would never end
        const TAMPProtocol protocol = FClientWire->DataProtocol();
        auto list = TParamsToRudeParams(FParams.get(), protocol);
        const QByteArray request =
            FClientWire->MessageToString(ATDBServerMethodExec, FClientWire->DataSetID(this),
                                         {QString(), QString(), list->AsTokenizedString(false)});
        auto reader = FClientWire->SendStringGetReader(request, false, wait);
        // An empty reply is caught before the token is compared or any field is read.
        if (reader->Token() == 0 || reader->Size() == 0)
            throw ERudeDataSetException(QString::fromUtf8(SRudeNoDataFromServer));
        if (reader->Token() == ATDBException)
            throw ERudeDataSetException(
                ServerExceptionMessage(reader->ReadWideString(0), QString::fromUtf8(SServerInfoPrefix)));
        auto out = TRudeParamList::CreateFromTokenizedString(reader->ReadString(0), protocol);
        for (int i = 0; i < out->Count(); ++i)
            FReplyNames << out->Items(i)->Name();
        out->AssignParamValues(FParams.get(), TZpParamTypes{ptOutput, ptInputOutput, ptResult});
        // Still inside the try: a throw from this handler also leads to OnAfterExecute and then
        // reaches the caller.
        if (OnReceiveParams)
            OnReceiveParams(this);
    } catch (...) {
        // If this handler throws, its exception replaces the one being handled.
        if (OnAfterExecute)
            OnAfterExecute(this);
        throw;
    }
    if (OnAfterExecute)
        OnAfterExecute(this);
}
