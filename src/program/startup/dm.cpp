/*
 * Builds the module for one query call, announces it to the main window and takes it apart again.
 * The constructor creates both carriers, routes their events to member handlers and only then
 * sends WM_DMCREATE. While a query runs, those handlers turn execute and fetch events into
 * activity messages and note returned parameters in fpost. Teardown closes the result set and
 * takes both carriers off their wire before it sends WM_DMDESTROY.
 */
#include "program/startup/dm.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"

namespace {

// A synchronous send to the main window while it exists and is not being destroyed.
void SendToMainForm(UINT Msg, WPARAM W, LPARAM L)
{
    if (const HWND Form = ZephroMainForm())
        SendMessage(Form, Msg, W, L);
}

} // namespace

TdmZpFrame::TdmZpFrame(TComponent *AOwner) : TComponent(AOwner)
{
    smExec = new TRudeIOExecServerMethod(this);
    smExec->SetName(QStringLiteral("smExec"));
    smExec->OnReceiveParams = [this](TObject *S) { smExecReceiveParams(S); };
    smExec->OnBeforeExecute = [this](TObject *S) { smExecBeforeExecute(S); };
    smExec->OnAfterExecute = [this](TObject *S) { smExecAfterExecute(S); };
    // The stored parameters; every query run replaces them.
    smExec->Params()->CreateParam(ftString, QStringLiteral("QUERY_NAME"), ptInput);
    smExec->Params()->CreateParam(ftString, QStringLiteral("QUERY_ACTION"), ptInput);
    smExec->Params()->CreateParam(ftSmallint, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsSmallInt(0);

    smResultSet = new TRudeIOServerMethodDataSet(this);
    smResultSet->SetName(QStringLiteral("smResultSet"));
    smResultSet->SetOptions(TRudeDataSetOptionSet{soPackets});
    smResultSet->OnBeginFetchData = [this](TObject *S) { smResultSetBeginFetchData(S); };
    smResultSet->OnEndFetchData = [this](TObject *S) { smResultSetEndFetchData(S); };
    DataModuleCreate();
}

TdmZpFrame::~TdmZpFrame()
{
    DataModuleDestroy();
}

void TdmZpFrame::DataModuleCreate()
{
    if (!ZephroMainForm())
        return;
    // SendMessage returns only after the main window has handled the message, so a wire assigned
    // there can be read on the next line.
    SendToMainForm(WM_DMCREATE, WPARAM(this), 0);
    if (TRudeIONativeClientWire *Wire = smResultSet->RudeClientWire())
        Wire->DataSetID(smResultSet);
}

void TdmZpFrame::DataModuleDestroy()
{
    if (TRudeIONativeClientWire *Wire = smExec->RudeClientWire())
        Wire->RemoveDataSet(smExec);
    // The destructor calls this, and an exception leaving a destructor would end the program.
    // Closing comes before RemoveDataSet because the close may still need the wire.
    try {
        smResultSet->Close();
    } catch (...) {
        // A close request that cannot reach the server leaves nothing to clean up here.
    }
    if (TRudeIONativeClientWire *Wire = smResultSet->RudeClientWire())
        Wire->RemoveDataSet(smResultSet);
    SendToMainForm(WM_DMDESTROY, WPARAM(this), 0);
}

void TdmZpFrame::smExecBeforeExecute(TObject *)
{
    SendToMainForm(WM_cmdAppAnimEXEC, WPARAM(cAnimExecColor), 0);
}

void TdmZpFrame::smExecAfterExecute(TObject *)
{
    SendToMainForm(WM_cmdAppAnimOFF, WPARAM(cAnimIdleColor), 0);
}

void TdmZpFrame::smExecReceiveParams(TObject *)
{
    // Nothing in this class sets the flag back, so a caller that runs smExec again must clear it
    // to recognise the second reply.
    fpost = true;
}

void TdmZpFrame::smResultSetBeginFetchData(TObject *)
{
    SendToMainForm(WM_cmdAppAnimON, WPARAM(cAnimFetchColor), 0);
}

void TdmZpFrame::smResultSetEndFetchData(TObject *)
{
    SendToMainForm(WM_cmdAppAnimOFF, WPARAM(cAnimIdleColor), 0);
}

bool CheckDMZephro(TdmZpFrame *dm)
{
    if (!dm || !dm->smResultSet)
        return false;
    TRudeIONativeClientWire *Wire = dm->smResultSet->RudeClientWire();
    return Wire && Wire->GetActive();
}

void DMCloseFreeAndNil(TdmZpFrame *&dm)
{
    TdmZpFrame *Module = dm;
    // Emptied before closing, so the caller's reference is null even when Close raises.
    dm = nullptr;
    if (!Module)
        return;
    try {
        if (Module->smResultSet)
            Module->smResultSet->Close();
    } catch (...) {
        delete Module;
        throw;
    }
    delete Module;
}
