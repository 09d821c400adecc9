/*
 * Answers the client's server-method requests: runs the handler registered in the session's data
 * module and sends back rows or output parameters. For each request a short-lived component turns
 * the client's parameters into dataset parameters, calls the handler and writes the results back
 * into the same list, which then goes into the reply. A result set not sent in full is stored in
 * the user record under the client's dataset id; packet requests continue it until its end or
 * until the client closes it. Whoever holds the dataset at that point, the request or the stored
 * query, decides who frees it.
 */
#include "package/messaging/RudeIOServerMethods.h"

#include "package/dataset/ZpDataset.h"
#include "package/messaging/RudeIODBConst.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOPack.h"

#include <memory>
#include <mutex>

namespace {

// Lets the user record find a session's events component without knowing this unit. Set when
// the first events component is made, not at load time, where the order of statics is unknown.
std::once_flag EventsHookSet;

// The options arrive as one integer with a bit for each option, so membership is tested with this
// mask.
constexpr std::int32_t PacketsOption = 1 << soPackets;

bool IsOutput(TZpParamType T)
{
    return T == ptOutput || T == ptInputOutput || T == ptResult;
}

TRudeIOServerMethodEvents *FindEvents(TUserRecord *U)
{
    // A null result and a component of another class both give null from the cast, so either one
    // raises the error below.
    auto *events = dynamic_cast<TRudeIOServerMethodEvents *>(U->DataModuleFindEventMgr());
    if (!events)
        throw Exception(QStringLiteral("Řídící komponenta nebyla v datovém modulu nalezena."));
    return events;
}

} // namespace

TRudeIOServerMethodEvents::TRudeIOServerMethodEvents(TComponent *AOwner) : TComponent(AOwner)
{
    // The hook is shared by all sessions, whose components may be made on several threads at once;
    // call_once lets one of them set it while the others wait.
    std::call_once(EventsHookSet, [] {
        TUserRecord::IsServerMethodEvents = [](TComponent *C) {
            return dynamic_cast<TRudeIOServerMethodEvents *>(C) != nullptr;
        };
    });
}

// ---------------------------------------------------------------- per-request components

TRudeIOBaseServerMethod::TRudeIOBaseServerMethod(TComponent *AOwner) : TComponent(AOwner), FParams(new TZpParams()) {}

// Only the parameters are owned here. The dataset is left alone because it may live on as a stored
// query, so DoProcessServerMethod frees it when it was not kept.
TRudeIOBaseServerMethod::~TRudeIOBaseServerMethod()
{
    delete FParams;
}

void TRudeIOBaseServerMethod::SetParams(TZpParams *Value)
{
    FParams->Assign(Value);
}

// Runs one call in fixed order: close a dataset left open, load the inputs, run the handler, write
// the outputs. ClientParams is both source and destination, so afterwards it holds the reply's
// parameters.
void TRudeIOBaseServerMethod::DoAction(TRudeParamList *ClientParams)
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Close();
    SetClientInputParams(ClientParams);
    try {
        DoEventAction();
    } catch (...) {
        // Outputs are written back on failure too, before the exception goes on to the caller.
        SetClientOutputParams(ClientParams);
        throw;
    }
    SetClientOutputParams(ClientParams);
}

// Closes the dataset but does not free it.
void TRudeIOBaseServerMethod::EndAction(TRudeParamList *)
{
    if (FDataSet && FDataSet->Active())
        FDataSet->Close();
}

void TRudeIOBaseServerMethod::SetClientInputParams(TRudeParamList *ClientParams)
{
    FParams->Clear();
    for (int i = 0; i < ClientParams->Count(); ++i) {
        TRudeParamItem *p = ClientParams->Items(i);
        // Every parameter is created first, outputs included, so the handler can find them by
        // name. Values are then copied only for inputs and for those of unknown kind.
        FParams->CreateParam(p->DataType(), p->Name(), p->ParamType());
    }
    ClientParams->AssignParamValues(FParams, {ptUnknown, ptInput, ptInputOutput});
}

void TRudeIOBaseServerMethod::SetClientOutputParams(TRudeParamList *ClientParams)
{
    for (int i = 0; i < FParams->Count(); ++i) {
        TZpParam *p = FParams->Items(i);
        // Unlike IsOutput, this lets parameters of unknown kind through, so their values are
        // copied as well.
        if (p->ParamType() != ptUnknown && !IsOutput(p->ParamType()))
            continue;
        TRudeParamItem *c = ClientParams->FindParam(p->Name());
        // A parameter the handler added that the client did not send is not returned.
        if (!c)
            continue;
        c->SetName(p->Name());
        c->SetParamType(p->ParamType());
        if (p->IsNull())
            c->SetIsNull(true);
        else
            c->SetValue(p->Value());
        TZpFieldType type = p->DataType();
        // Wide strings keep their type only under dpMode1; in the other protocols the client is
        // told ftString.
        if (type == ftWideString && ClientParams->DataProtocol() != dpMode1)
            type = ftString;
        c->SetDataType(type);
        c->SetSize(p->Size());
    }
    // Runs from the end so that a deletion does not shift items still to be visited. Item 0 stays
    // whatever its kind: input, input, output leaves the first and the third. Items of unknown
    // kind after the first are removed as well.
    for (int i = ClientParams->Count() - 1; i >= 1; --i)
        if (!IsOutput(ClientParams->Items(i)->ParamType()))
            delete ClientParams->Items(i);
}

void TRudeIOServerMethodResultSet::DoEventAction()
{
    // With no handler nothing is produced; DoProcessServerMethod checks for a missing dataset
    // afterwards and reports it to the client.
    if (OnAction)
        OnAction(this, FUserRecord, FDataSet, FParams, FOutCompressionLevel);
}

void TRudeIOServerMethodExec::DoEventAction()
{
    if (OnAction)
        OnAction(this, FUserRecord, FParams, FOutCompressionLevel);
}

// ---------------------------------------------------------------- the plug-in

void TRudeIODataBasePlugin::ProcessServerMethod(TUserRecord *U)
{
    // Field 2 holds the parameters, 3 the row limit and 4 the options; the client sends 0 and 1 as
    // empty strings. The component origin is the client's dataset id, under which an unfinished
    // result set is stored.
    TRudeMessageReader *r = U->Reader();
    DoProcessServerMethod(U, r->ReadString(2), r->ReadInteger(3), r->ReadInteger(4), r->ComponentOrigin());
}

void TRudeIODataBasePlugin::ProcessServerMethodExec(TUserRecord *U)
{
    DoProcessServerMethodExec(U, U->Reader()->ReadString(2));
}

void TRudeIODataBasePlugin::ProcessGetNextPacket(TUserRecord *U)
{
    TRudeMessageReader *r = U->Reader();
    DoProcessGetNextPacket(U, r->ReadInteger(0), r->ReadInteger(1), r->ComponentOrigin());
}

void TRudeIODataBasePlugin::ProcessPacketQueryClose(TUserRecord *U)
{
    DoProcessPacketQueryClose(U, U->Reader()->ComponentOrigin());
}

// True also guarantees that FServerWire is set, since a missing wire returns false before the
// session is looked at.
bool TRudeIODataBasePlugin::HasSession(TUserRecord *U)
{
    if (!FServerWire)
        return false;
    FServerWire->UserRecordValid(U, true);
    return U->DatabaseSession() != nullptr;
}

void TRudeIODataBasePlugin::DoProcessServerMethod(TUserRecord *U, const QByteArray &ParamListString,
                                                  std::int32_t RowsToReturn, std::int32_t SQLOptions,
                                                  std::int32_t RemoteDataSetId)
{
    auto params = TRudeParamList::CreateFromTokenizedString(ParamListString, U->TheClient()->DataProtocol);
    // Without the packets option the client's limit is ignored. The -1 also keeps
    // SendResultSetToClient from leaving the query open, which needs a limit above 0.
    if (!(SQLOptions & PacketsOption))
        RowsToReturn = -1;
    TRudeIOServerMethodEvents *events = FindEvents(U);
    std::unique_ptr<TRudeIOServerMethodResultSet> method(new TRudeIOServerMethodResultSet(U->DatabaseSession()));
    method->OnAction = events->OnResultSetAction;
    method->SetUserRecord(U);
    method->SetOutCompressionLevel(FServerWire ? FServerWire->ZlibCompressLevel : 0);
    // Decides who owns the dataset: while false it is deleted here on every way out, and once true
    // it belongs to the stored query and must not be touched.
    bool stillOpen = false;
    try {
        method->DoAction(params.get());
        if (U->SocketErrorPresented()) {
            // The connection has already failed, so no answer is attempted; the dataset is still
            // freed below.
            U->SetRequireResponse(false);
        } else if (!method->DataSet()) {
            // The client waits for an answer; a method that produced nothing must say so.
            throw Exception(QStringLiteral("Server method returned no result set"));
        } else {
            stillOpen = SendResultSetToClient(U, method->DataSet(), 1, RowsToReturn, SQLOptions, RemoteDataSetId,
                                              params->AsTokenizedString(false), method->OutCompressionLevel());
            // A fully sent result set is closed now. One still open must stay active, because the
            // next packet reads on from its current position.
            if (!stillOpen || !U->DatabaseSession())
                method->EndAction(params.get());
        }
    } catch (...) {
        if (!stillOpen)
            delete method->DataSet();
        throw;
    }
    // A null dataset is harmless here, as delete ignores it.
    if (!stillOpen)
        delete method->DataSet();
}

void TRudeIODataBasePlugin::DoProcessServerMethodExec(TUserRecord *U, const QByteArray &ParamListString)
{
    auto params = TRudeParamList::CreateFromTokenizedString(ParamListString, U->TheClient()->DataProtocol);
    TRudeIOServerMethodEvents *events = FindEvents(U);
    std::unique_ptr<TRudeIOServerMethodExec> method(new TRudeIOServerMethodExec(U->DatabaseSession()));
    method->OnAction = events->OnExecAction;
    method->SetUserRecord(U);
    method->SetOutCompressionLevel(FServerWire ? FServerWire->ZlibCompressLevel : 0);
    // DoAction strips the input parameters from the list, so the reply below carries little more
    // than outputs.
    method->DoAction(params.get());
    if (U->SocketErrorPresented()) {
        U->SetRequireResponse(false);
        return;
    }
    if (FServerWire)
        FServerWire->SendString(U, ServerMessageToString(ATDBServerMethodExec, U->Reader() ? U->Reader()->Signature : 0,
                                                         {params->AsTokenizedString(false)}),
                                method->OutCompressionLevel());
}

// Serves both the first reply and later packets, told apart by Token. Returns whether the query
// stays open, which for a first reply means that the user record now holds the dataset.
bool TRudeIODataBasePlugin::SendResultSetToClient(TUserRecord *U, TZpDataSet *ADataSet, std::int32_t Token,
                                                  std::int32_t RowsToReturn, std::int32_t SQLOptions,
                                                  std::int32_t RemoteDatasetId, const QByteArray &ParamString,
                                                  TZlibCompressLevel TransferCompressionLevel)
{
    if (!FServerWire)
        return false;
    std::vector<QByteArray> rows;
    try {
        // Packing comes before any part of the reply is built, so a failure can still be answered
        // with an error alone.
        rows = RudePackDataSetParts(U, ADataSet, RowsToReturn, SQLOptions, false);
    } catch (const std::exception &E) {
        // One answer per request: the error replaces the result set.
        throw Exception(FServerWire->DoClientExceptionString(
            &E, U, QStringLiteral("Data pack error (") + RudeExceptionMessage(E) + QLatin1Char(')')));
    }
    // For example, 120 rows with a limit of 50 go out as 50, 50 and 20, and the query is reported
    // open until the end is reached. Without packets or with no positive limit it is never left
    // open.
    bool stillOpen = (SQLOptions & PacketsOption) && RowsToReturn > 0 && !RudeDataSetAtEnd(ADataSet);
    // A later packet comes from a query already stored. If storing is refused, the client is told
    // the query is closed and will not ask again.
    if (stillOpen && Token != ATDBGetNextPacket)
        stillOpen = U->StoreQuery(RemoteDatasetId, ADataSet, TransferCompressionLevel);
    const QByteArray defs = PackFieldDefs(U, ADataSet);
    const std::int32_t signature = U->Reader() ? U->Reader()->Signature : 0;
    // The rows are most of the message: they go from where they were packed.
    const std::vector<QByteArray> msg =
        Token == ATDBGetNextPacket ? ServerMessageToParts(Token, signature, {defs}, rows, {stillOpen, SQLOptions})
                                   : ServerMessageToParts(Token, signature, {defs}, rows, {ParamString, stillOpen});
    // A finished result set is forgotten before the client hears so: it may reuse the id at once.
    if (Token == ATDBGetNextPacket && RudeDataSetAtEnd(ADataSet))
        U->CloseQuery(RemoteDatasetId);
    FServerWire->SendParts(U, msg, TransferCompressionLevel);
    return stillOpen;
}

void TRudeIODataBasePlugin::DoProcessGetNextPacket(TUserRecord *U, std::int32_t RowsToReturn, std::int32_t SQLOptions,
                                                   std::int32_t RemoteDatasetId)
{
    // Checked first, because a stored query can only be continued within a session and
    // SendResultSetToClient needs the wire.
    if (!HasSession(U))
        throw Exception(QStringLiteral("Persistent Session not available for GetNextPacket"));
    TZlibCompressLevel level = 0;
    // Also fills in the compression level kept by StoreQuery, so later packets are sent the same
    // way as the first.
    TZpDataSet *d = U->GetStoredQuery(RemoteDatasetId, level);
    if (!d)
        throw Exception(QStringLiteral("No Query open for packet fetch"));
    // The result is not needed: the stored query owns the dataset, and SendResultSetToClient
    // closes it at its end.
    SendResultSetToClient(U, d, ATDBGetNextPacket, RowsToReturn, SQLOptions, RemoteDatasetId, {}, level);
}

// Sends no reply of its own, which suits a client that queues the close with its next message and
// does not wait for it.
void TRudeIODataBasePlugin::DoProcessPacketQueryClose(TUserRecord *U, std::int32_t RemoteDataSetid)
{
    U->CloseQuery(RemoteDataSetid);
}
