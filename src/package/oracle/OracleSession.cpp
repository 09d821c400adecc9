// The session's life: construction and destruction with its dependents, the environment and the
// server attach, log-on and log-off, the connection probe, the password change, the break, the
// failover and HA callbacks, and the unit's start-up and shut-down.
#include "package/oracle/OracleSession.h"

#include "package/dataset/ZpDataset.h"
#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

#include <cstdlib>
#include <mutex>

// The sessions alive at the moment. It is null before the first start-up and after the last
// shut-down, so the constructor and destructor test it before each use.
TThreadList<TOracleSession> *AllSessions = nullptr;
QString otNotLoggedOn;
Variant parNone, parString, parInteger, parFloat, parDate;

namespace {

// Start-ups not yet matched by a shut-down. The first start-up creates the globals and only the
// last shut-down clears them: after two start-ups, the first shut-down just lowers the count to 1.
int UnitUseCount = 0;
std::once_flag ExitHookOnce;

// The list's items as they are now, taken under its lock; a walk over the copy may free items.
template <class T>
std::vector<T *> Snapshot(TThreadList<T> &List)
{
    // The returned vector is copied while the guard still holds the lock. An item in the copy may
    // have left the list since, so callers whose steps can free other items ask Contains before
    // touching the next one.
    typename TThreadList<T>::ListGuard Guard(List);
    return Guard.Items();
}

void ShutDownAtExit()
{
    OracleSessionUnitShutDown();
}

// Starts the unit when the package loads.
struct TUnitStart
{
    TUnitStart() { OracleSessionUnitStartUp(); }
} UnitStart;

} // namespace

void OracleSessionUnitStartUp()
{
    if (UnitUseCount++ > 0)
        return;
    AllSessions = new TThreadList<TOracleSession>();
    otNotLoggedOn = QStringLiteral("Not logged on");
    parNone = Variant(int64_t(0));
    parString = Variant(int64_t(5));
    parInteger = Variant(int64_t(3));
    parFloat = Variant(int64_t(4));
    parDate = Variant(int64_t(12));
}

void OracleSessionUnitShutDown()
{
    // A call without a matching start-up stops at the first test, so the count cannot drop below
    // zero.
    if (UnitUseCount == 0 || --UnitUseCount > 0)
        return;
    if (AllSessions) {
        {
            // The inner block releases the guard before the list it locks is deleted.
            TThreadList<TOracleSession>::ListGuard Guard(*AllSessions);
            // The loop runs over a copy, so a change to the list during a log-off does not
            // invalidate the iteration.
            for (TOracleSession *Session : std::vector<TOracleSession *>(Guard.Items())) {
                try {
                    // A failed log-off is swallowed, so the remaining sessions still get theirs.
                    Session->LogOff();
                } catch (...) {
                }
            }
        }
        // Sessions created or destroyed from now on skip the list.
        delete AllSessions;
        AllSessions = nullptr;
    }
    // The log-offs above still make client calls, so this has to come after them.
    DLLExit();
    if (InternalMonitorFinalize)
        InternalMonitorFinalize();
    parNone = parString = parInteger = parFloat = parDate = Unassigned();
    otNotLoggedOn.clear();
}

// ---------------------------------------------------------------------------------------------

TOracleSession::TOracleSession(TComponent *AOwner) : TComponent(AOwner)
{
    TestNLS_LANG_UTF8();
    FPreferences = std::make_unique<TSessionPreferences>(this);
    if (AllSessions)
        AllSessions->Add(this);
    // The log-off of the sessions still alive at the end of the program runs before the
    // program's own objects go.
    std::call_once(ExitHookOnce, [] {
        if (UnitUseCount > 0)
            std::atexit(ShutDownAtExit);
    });
}

// Takes the session apart in a fixed order: log off, detach the dependents, drop the internal
// query, free the handles, report to the monitor. The inner try blocks let the next step run after
// a failure; the outer one keeps exceptions inside the destructor, where an escaping one would end
// the program.
TOracleSession::~TOracleSession()
{
    // Comes before LogOff, which fires OnChange only while csDestroying is not set.
    Destroying();
    try {
        try {
            LogOff();
        } catch (...) {
        }
        // Every dependent lets go of the session: queries and the components on them are
        // detached, datasets closed and detached.
        for (TOracleQuery *Query : Snapshot(Queries)) {
            try {
                Query->SetSession(nullptr);
            } catch (...) {
            }
        }
        for (TZpDataSet *DataSet : Snapshot(DataSets)) {
            try {
                DataSet->Close();
            } catch (...) {
            }
            // A dataset reaches the client interface by a cross-cast; one that does not implement
            // it is only closed.
            if (auto *Client = dynamic_cast<IOracleSessionClient *>(DataSet))
                Client->SessionDestroyed();
        }
        for (TThreadList<IOracleSessionClient> *List :
             {&Packages, &Scripts, &CustomPackages, &Events, &LOBLocators, &Objects, &References})
            for (IOracleSessionClient *Client : Snapshot(*List)) {
                try {
                    Client->SessionDestroyed();
                } catch (...) {
                }
            }
        // Released while the environment still exists, because freeing an OCI environment also
        // frees the handles allocated under it.
        FInternalQuery.reset();
        // LogOff frees the handles as its last step, so they are still here only when it threw on
        // the way, for example at the session end.
        if (FEnvHP)
            FreeHandles();
        FMonitorParameters.reset();
        SendToMonitor(false, true);
    } catch (...) {
    }
    if (AllSessions)
        AllSessions->Remove(this);
}

void TOracleSession::SetThreadSafe(bool Value)
{
    if (Value == FThreadSafe)
        return;
    // CreateEnv picks the threading mode once, when it makes the environment, so a change during a
    // connection could not reach the environment in use.
    if (FConnected)
        throw Exception(QStringLiteral("Cannot change ThreadSafe property when connected"));
    FThreadSafe = Value;
}

void TOracleSession::SetPreferences(TSessionPreferences *Value)
{
    // Copies the values into the session's own object and leaves Value with the caller. Null and
    // the session's own object are ignored.
    if (Value && Value != FPreferences.get())
        FPreferences->Assign(Value);
}

void TOracleSession::SetBytesPerCharacter(TBytesPerCharacterOption Value)
{
    if (Value == FBytesPerCharacter)
        return;
    FBytesPerCharacter = Value;
    // Zero means not known, so figures worked out under the old option are dropped.
    FCurrentBytesPerCharacter = FCurrentBytesPerNCharacter = FCurrentCharSetID = FCurrentNCharSetID = 0;
}

void TOracleSession::SetStatementCache(bool Value)
{
    if (Value == FStatementCacheEnabled)
        return;
    // LogOn hands the cache flag to the client when the session begins, so a later change would
    // not affect an open connection.
    if (FConnected)
        throw Exception(QStringLiteral("Cannot change StatementCache property when connected"));
    FStatementCacheEnabled = Value;
}

void TOracleSession::SetStatementCacheSize(int Value)
{
    // The size is kept while disconnected too, and LogOn sends it after the session has begun.
    FStatementCacheSize = Value;
    if (FConnected && FStatementCacheEnabled) {
        // A negative size is stored as given but sent as 0.
        ub4 Size = ub4(std::max(Value, 0));
        // A failure here is only recorded, not raised. The second error handle keeps it from
        // overwriting the main error.
        OCICall(OracleCI::OCIAttrSet(FSvcHP, OCI_HTYPE_SVCCTX, &Size, 4, OCI_ATTR_STMTCACHESIZE,
                                     static_cast<OCIError *>(FSecErrHP)));
    }
}

void TOracleSession::SetConnected(bool Value)
{
    // Setting true on a connected session does nothing, whereas a direct call of LogOn drops the
    // connection and makes a new one.
    if (Value == FConnected)
        return;
    if (Value)
        LogOn();
    else
        LogOff();
}

QString TOracleSession::LastSQL() const
{
    // The string is copied for the caller while the lock is held, so another thread can set a new
    // text meanwhile.
    std::lock_guard<TCriticalSection> Guard(FLastSQLLock);
    return FLastSQL;
}

void TOracleSession::SetLastSQL(const QString &Value)
{
    std::lock_guard<TCriticalSection> Guard(FLastSQLLock);
    FLastSQL = Value;
}

// ---- status ------------------------------------------------------------------------------------

bool TOracleSession::OCICall(sword Status)
{
    // ReturnCode reads the status from here, so it must be asked before the next OCICall.
    // OCI_SUCCESS_WITH_INFO gives false as well.
    FLastOCIError = Status;
    return Status == OCI_SUCCESS;
}

int TOracleSession::ReturnCode()
{
    // Only these two statuses have a record behind them in the main error handle. The others are
    // returned as they are: 0 for success, -2 for an invalid handle. After an OCI_ERROR for a
    // refused log-on, the result is the Oracle number, such as 1017.
    if (FLastOCIError != OCI_ERROR && FLastOCIError != OCI_SUCCESS_WITH_INFO)
        return FLastOCIError;
    sb4 Code = 0;
    char Buffer[512] = {};
    // Without a readable record the raw status is returned, -1 or 1, so the failure still shows as
    // a nonzero code.
    if (!FErrHP ||
        OracleCI::OCIErrorGet(FErrHP, 1, nullptr, &Code, reinterpret_cast<OraText *>(Buffer), sizeof Buffer, OCI_HTYPE_ERROR) !=
            OCI_SUCCESS)
        return FLastOCIError;
    return Code;
}

void TOracleSession::RaiseError()
{
    throw EOracleError(this, FErrHP, this);
}

void TOracleSession::OCICallWithException(sword Status)
{
    OCICall(Status);
    // A success with information raises too when its code is not 0. LogOn therefore uses plain
    // OCICall to begin the session and sorts out the password warnings itself.
    if (ReturnCode() != 0)
        RaiseError();
}

// ---- environment and attach ----------------------------------------------------------------------

void TOracleSession::CreateEnv()
{
    // An existing environment is kept. A changed ThreadSafe takes effect because LogOff frees the
    // environment and the next log-on creates another.
    if (FEnvHP)
        return;
    using namespace OracleCI;
    // OCI_EVENTS is needed for the HA event callback that ServerAttach registers, and OCI_OBJECT
    // for object types.
    const ub4 Mode = FThreadSafe ? OCI_THREADED | OCI_OBJECT | OCI_EVENTS : OCI_OBJECT | OCI_EVENTS;
    OCICall(OCIEnvCreate(reinterpret_cast<OCIEnv **>(&FEnvHP), Mode, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    OCICall(OCIHandleAlloc(FEnvHP, &FErrHP, OCI_HTYPE_ERROR, 0, nullptr));
    OCICall(OCIHandleAlloc(FEnvHP, &FSecErrHP, OCI_HTYPE_ERROR, 0, nullptr));
    OCICall(OCIHandleAlloc(FEnvHP, &FSrvHP, OCI_HTYPE_SERVER, 0, nullptr));
    OCICall(OCIHandleAlloc(FEnvHP, &FAutHP, OCI_HTYPE_SESSION, 0, nullptr));
    OCICall(OCIHandleAlloc(FEnvHP, &FSvcHP, OCI_HTYPE_SVCCTX, 0, nullptr));
}

void TOracleSession::ServerAttach()
{
    using namespace OracleCI;
    CreateEnv();
    // Read after CreateEnv, since the handle may not exist before it.
    auto *Err = static_cast<OCIError *>(FErrHP);
    if (FServerAttached)
        OCIServerDetach(static_cast<OCIServer *>(FSrvHP), static_cast<OCIError *>(FSecErrHP), OCI_DEFAULT);
    // Cleared before the attempt: if the attach raises, LogOff will not try to detach a server
    // that was never attached.
    FServerAttached = false;
    const QByteArray Database = ToAnsi(FLogonDatabase);
    OCICallWithException(OCIServerAttach(static_cast<OCIServer *>(FSrvHP), Err,
                                         reinterpret_cast<const OraText *>(Database.constData()), sb4(Database.size()),
                                         OCI_DEFAULT));
    FServerAttached = true;
    // The service context ties server and session together. OCISessionBegin needs the server set
    // in it first.
    OCIAttrSet(FSvcHP, OCI_HTYPE_SVCCTX, FSrvHP, 0, OCI_ATTR_SERVER, Err);
    OCIAttrSet(FSvcHP, OCI_HTYPE_SVCCTX, FAutHP, 0, OCI_ATTR_SESSION, Err);
    // The client keeps a copy of the failover record; the session is its context.
    FFailoverRecord = {&TOracleSession::FailoverCallback, this};
    OCIAttrSet(FSrvHP, OCI_HTYPE_SERVER, &FFailoverRecord, 0, OCI_ATTR_FOCBK, static_cast<OCIError *>(FSecErrHP));
    // The context is set only when the callback was accepted; HAEventCallback returns at once
    // while it has no context.
    if (OCIAttrSet(FEnvHP, OCI_HTYPE_ENV, reinterpret_cast<void *>(&TOracleSession::HAEventCallback), 0, OCI_ATTR_EVTCBK,
                   Err) == OCI_SUCCESS)
        OCIAttrSet(FEnvHP, OCI_HTYPE_ENV, this, 0, OCI_ATTR_EVTCTX, Err);
}

// Frees the environment last, since the other handles were allocated from it. The nulls tell
// CreateEnv to build a new set and LogOff that nothing is left to free.
void TOracleSession::FreeHandles()
{
    using namespace OracleCI;
    OCIHandleFree(FSvcHP, OCI_HTYPE_SVCCTX);
    OCIHandleFree(FAutHP, OCI_HTYPE_SESSION);
    OCIHandleFree(FSrvHP, OCI_HTYPE_SERVER);
    OCIHandleFree(FSecErrHP, OCI_HTYPE_ERROR);
    OCIHandleFree(FErrHP, OCI_HTYPE_ERROR);
    OCIHandleFree(FEnvHP, OCI_HTYPE_ENV);
    FSvcHP = FAutHP = FSrvHP = FSecErrHP = FErrHP = FEnvHP = nullptr;
}

void TOracleSession::DecodeUsername()
{
    QString User, Password, Database;
    // A user name holding a whole connect string is split into its parts; otherwise all three
    // fields stay as they are. A string without a database keeps the one already set.
    if (DecodeConnectString(FLogonUsername, User, Password, Database)) {
        FLogonUsername = User;
        FLogonPassword = Password;
        if (!Database.isEmpty())
            FLogonDatabase = Database;
    }
}

// ---- log-on and log-off ----------------------------------------------------------------------------

void TOracleSession::DoBeforeLogon()
{
    if (BeforeLogOn)
        BeforeLogOn(this);
}

void TOracleSession::DoAfterLogon()
{
    if (AfterLogOn)
        AfterLogOn(this);
}

void TOracleSession::LogOn()
{
    using namespace OracleCI;
    FInTransaction = itUnknown;
    FCurrentBytesPerCharacter = FCurrentBytesPerNCharacter = 0;
    DoBeforeLogon();
    const bool Monitor = MonitorPresent();
    if (Monitor)
        SendStartActivity(QStringLiteral("Session.LogOn as ") + FLogonUsername +
                              (FLogonDatabase.isEmpty() ? QString() : QLatin1Char('@') + FLogonDatabase),
                          MonitorParameters());
    // The section is entered and left by hand, so everything up to the Leave runs inside a try
    // that stores the exception instead of letting it out.
    if (FThreadSafe)
        OCISection.Enter();
    QString Failure;
    std::exception_ptr Raised;
    try {
        InitOCI();
        // Drops an existing connection and its handles first. LogOff enters OCISection again when
        // connected, so the section must let the same thread in twice.
        LogOff();
        // Has to precede ServerAttach, because it can replace the database name the attach uses.
        DecodeUsername();
        const ub4 Mode = OCI_DEFAULT | (FStatementCacheEnabled ? OCI_STMT_CACHE : 0);
        ServerAttach();
        auto *Err = static_cast<OCIError *>(FErrHP);
        // With both name and password empty, the client logs on with external credentials, such as
        // the operating system user. If only one is empty, the ordinary database log-on is used.
        if (FLogonUsername.isEmpty() && FLogonPassword.isEmpty()) {
            OCICall(OCISessionBegin(static_cast<OCISvcCtx *>(FSvcHP), Err, static_cast<OCISession *>(FAutHP), OCI_CRED_EXT,
                                    Mode));
        } else {
            QByteArray User = ToAnsi(FLogonUsername), Password = ToAnsi(FLogonPassword);
            OCICall(OCIAttrSet(FAutHP, OCI_HTYPE_SESSION, User.data(), ub4(User.size()), OCI_ATTR_USERNAME, Err));
            OCICall(OCIAttrSet(FAutHP, OCI_HTYPE_SESSION, Password.data(), ub4(Password.size()), OCI_ATTR_PASSWORD, Err));
            OCICall(OCISessionBegin(static_cast<OCISvcCtx *>(FSvcHP), Err, static_cast<OCISession *>(FAutHP),
                                    OCI_CRED_RDBMS, Mode));
        }
        const int Code = ReturnCode();
        if (Code == 28002 || Code == 28011) {
            // The password expires soon: connected, with the warning kept.
            FExpirationMessage = EOracleError(this, FErrHP, this).Message;
            // Without this, a later ReturnCode would still find the warning status and report it
            // as a failure.
            FLastOCIError = 0;
        } else {
            FExpirationMessage.clear();
            if (Code != 0)
                RaiseError();
        }
        if (FStatementCacheEnabled) {
            ub4 Size = ub4(std::max(FStatementCacheSize, 0));
            OCIAttrSet(FSvcHP, OCI_HTYPE_SVCCTX, &Size, 4, OCI_ATTR_STMTCACHESIZE, static_cast<OCIError *>(FSecErrHP));
        }
        FConnected = true;
        {
            const std::vector<TOracleQuery *> List = Snapshot(Queries);
            // Goes from the last query to the first and checks each one again, because handling
            // one query may have removed another from the list.
            for (auto It = List.rbegin(); It != List.rend(); ++It)
                if (Queries.Contains(*It))
                    (*It)->SetDefaultVariableCharSets(false);
        }
        if (FOptimizerGoal != ogUnchanged) {
            const TOptimizerGoalOption Goal = FOptimizerGoal;
            // The field is reset first so that the setter sees a goal different from the current
            // one and applies it to the new session.
            FOptimizerGoal = ogUnchanged;
            SetOptimizerGoal(Goal);
        }
        if (InternalMonitorListening)
            GetSessionID();
    } catch (const Exception &E) {
        Failure = E.Message;
        Raised = std::current_exception();
    } catch (...) {
        // An exception of another type is passed on too, but the monitor then gets no failure
        // text.
        Raised = std::current_exception();
    }
    if (FThreadSafe)
        OCISection.Leave();
    if (Monitor) {
        try {
            // Failing to get the id must not hide the outcome of the log-on itself, so its
            // exception is dropped.
            GetSessionID();
        } catch (...) {
        }
        SendEndActivity(QString(), Failure, MonitorParameters());
    }
    // Handlers stay quiet while the component is being loaded. Otherwise they also run after a
    // failed attempt, before the exception is thrown on, so a handler should look at the connected
    // state.
    if (!ComponentState().Contains(csReading)) {
        DoAfterLogon();
        if (OnChange)
            OnChange(this);
    }
    if (Raised)
        std::rethrow_exception(Raised);
}

// Closes the queries, then the datasets, each from last to first. Closing one may destroy others,
// hence the Contains check on the snapshot, and a failure on one does not stop the rest.
void TOracleSession::CloseChildren()
{
    const std::vector<TOracleQuery *> QueryList = Snapshot(Queries);
    for (auto It = QueryList.rbegin(); It != QueryList.rend(); ++It) {
        try {
            if (Queries.Contains(*It))
                (*It)->Close();
        } catch (...) {
        }
    }
    const std::vector<TZpDataSet *> DataSetList = Snapshot(DataSets);
    for (auto It = DataSetList.rbegin(); It != DataSetList.rend(); ++It) {
        try {
            if (DataSets.Contains(*It))
                (*It)->Close();
        } catch (...) {
        }
    }
}

void TOracleSession::LogOff()
{
    using namespace OracleCI;
    if (FConnected) {
        // Must come before the session end, because OCISessionEnd commits a transaction that is
        // still open.
        if (FRollbackOnDisconnect) {
            try {
                Rollback();
            } catch (...) {
            }
        }
        try {
            FXMLCLOB.reset();
        } catch (...) {
        }
        // Runs while FConnected is still true and the session is alive, so queries and datasets
        // close on a working connection.
        CloseChildren();
        // Cleared before the session end, so the session counts as disconnected even if that call
        // fails; another LogOff then goes straight to the detach.
        FConnected = false;
        // What was learned from the ended session is forgotten, so the next connection, perhaps to
        // another database, does not inherit it.
        FSessionID.clear();
        FDateFormatLength = -1;
        FCurrentBytesPerCharacter = FCurrentBytesPerNCharacter = FCurrentCharSetID = FCurrentNCharSetID = 0;
        const bool Monitor = MonitorPresent();
        if (Monitor)
            SendStartActivity(QStringLiteral("Session.LogOff"), nullptr);
        if (FThreadSafe)
            OCISection.Enter();
        QString Failure;
        std::exception_ptr Raised;
        try {
            OCICallWithException(OCISessionEnd(static_cast<OCISvcCtx *>(FSvcHP), static_cast<OCIError *>(FErrHP),
                                               static_cast<OCISession *>(FAutHP), OCI_DEFAULT));
        } catch (const Exception &E) {
            // Held back until the section is left, the monitor told and OnChange called, then
            // thrown on.
            Failure = E.Message;
            Raised = std::current_exception();
        }
        if (FThreadSafe)
            OCISection.Leave();
        if (Monitor)
            SendEndActivity(QString(), Failure, nullptr);
        if (!ComponentState().Contains(csDestroying) && OnChange)
            OnChange(this);
        if (Raised)
            std::rethrow_exception(Raised);
    }
    // Also reached without a log-on: after a refused one, or after SetPassword, which only
    // attaches. The flag is cleared first so that a failing detach is not repeated.
    if (FServerAttached) {
        FServerAttached = false;
        OCICallWithException(OCIServerDetach(static_cast<OCIServer *>(FSrvHP), static_cast<OCIError *>(FErrHP), OCI_DEFAULT));
    }
    if (FEnvHP)
        FreeHandles();
}

// Tells whether the connection works by running a small query, and can log on again when it does
// not. The text of a failed reconnect is left in FCheckConnectionResult.
TCheckConnectionResult TOracleSession::CheckConnection(bool Reconnect)
{
    FCheckConnectionResult.clear();
    TCheckConnectionResult Result = ccOK;
    auto TryReconnect = [&] {
        try {
            // When LogOn throws, the result stays ccError. An exception from OnReconnected comes
            // after the result is set, so the answer is still ccReconnected, with the handler's
            // message kept.
            LogOn();
            Result = ccReconnected;
            if (OnReconnected)
                OnReconnected(this);
        } catch (const Exception &E) {
            FCheckConnectionResult = E.Message;
        }
    };
    if (!FConnected) {
        Result = ccError;
        if (Reconnect)
            TryReconnect();
        return Result;
    }
    TOracleQuery Probe(nullptr);
    Probe.SetSession(this);
    Probe.SQL()->SetText(QStringLiteral("select 'x' from dual"));
    try {
        Probe.Execute();
    } catch (const EOracleError &E) {
        // Too many open cursors, or no table dual: the connection itself is fine.
        if (E.ErrorCode() != 1000 && E.ErrorCode() != 942) {
            // Other codes, such as 3113 for a broken line, count as a lost connection. LogOff then
            // resets the local state; it may well fail on a dead line, so its exception is ignored
            // before the reconnect.
            Result = ccError;
            try {
                LogOff();
            } catch (...) {
            }
            if (Reconnect)
                TryReconnect();
        }
    }
    return Result;
}

void TOracleSession::SetPassword(const QString &NewPassword)
{
    InitOCI();
    // A server attach is enough here, without a session, so an expired password that prevents the
    // log-on can still be changed.
    if (!FServerAttached) {
        DecodeUsername();
        ServerAttach();
    }
    const QByteArray User = ToAnsi(FLogonUsername), Old = ToAnsi(FLogonPassword), New = ToAnsi(NewPassword);
    OCICallWithException(OracleCI::OCIPasswordChange(
        static_cast<OCISvcCtx *>(FSvcHP), static_cast<OCIError *>(FErrHP), reinterpret_cast<const OraText *>(User.constData()),
        ub4(User.size()), reinterpret_cast<const OraText *>(Old.constData()), ub4(Old.size()),
        reinterpret_cast<const OraText *>(New.constData()), ub4(New.size()), OCI_DEFAULT));
    // Reached only when the server accepted the change; after a failure the old password stays in
    // use for the next log-on.
    FLogonPassword = NewPassword;
}

void TOracleSession::BreakExecution()
{
    // Meant to be called from another thread while a call is running on this session; the
    // interrupted call then ends with an error of its own, normally 1013.
    OCICallWithException(OracleCI::OCIBreak(FSvcHP, static_cast<OCIError *>(FErrHP)));
}

void TOracleSession::Acquire(bool OCI7Only)
{
    // Each Acquire needs a Release with the same argument. With OCI7Only true, or without
    // ThreadSafe, neither touches the section.
    if (FThreadSafe && !OCI7Only)
        FCriticalSection.Enter();
}

void TOracleSession::Release(bool OCI7Only)
{
    if (FThreadSafe && !OCI7Only)
        FCriticalSection.Leave();
}

void TOracleSession::Share(TOracleSession *ToSession)
{
    // Only the log-on data is copied. The target is not connected by this and keeps its own
    // handles.
    if (!ToSession)
        return;
    ToSession->FLogonUsername = FLogonUsername;
    ToSession->FLogonPassword = FLogonPassword;
    ToSession->FLogonDatabase = FLogonDatabase;
}

bool TOracleSession::GetTAFCapability()
{
    if (!FSrvHP)
        return false;
    // Stays 0 when the attribute cannot be read, so a failed call answers false.
    boolean Enabled = 0;
    OCICall(OracleCI::OCIAttrGet(FSrvHP, OCI_HTYPE_SERVER, &Enabled, nullptr, OCI_ATTR_TAF_ENABLED,
                                 static_cast<OCIError *>(FErrHP)));
    return Enabled != 0;
}

// ---- the client's callbacks ----------------------------------------------------------------------

sb4 TOracleSession::FailoverCallback(void *, void *, void *fo_ctx, ub4 fo_type, ub4 fo_event)
{
    // The context is the session that ServerAttach put into the failover record.
    if (!fo_ctx)
        return 0;
    auto *Self = static_cast<TOracleSession *>(fo_ctx);
    const uint64_t Start = GetTickCount64();
    Self->FFailoverActive = true;
    bool Retry = false;
    if (Self->FFailoverEnabled && Self->OnFailover) {
        // The caller is the C client library, so no exception may pass out of the handler; a
        // failing handler counts as no retry.
        try {
            Retry = Self->OnFailover(Self, fo_type, fo_event);
        } catch (...) {
            Retry = false;
        }
    }
    const uint64_t Now = GetTickCount64();
    const uint64_t Elapsed = Now >= Start ? Now - Start : 0;
    // The time spent in the handler counts towards the wait: after 1000 ms it sleeps another 2000,
    // after 3500 ms not at all.
    if ((fo_event & OCI_FO_ERROR) && Retry) {
        // The client tries again at the earliest three seconds after the failure.
        if (Elapsed < 3000)
            Sleep(uint32_t(3000 - Elapsed));
        return OCI_FO_RETRY;
    }
    return 0;
}

void TOracleSession::HAEventCallback(void *evtctx, OCIEvent *eventhp)
{
    if (!evtctx)
        return;
    auto *Self = static_cast<TOracleSession *>(evtctx);
    try {
        using namespace OracleCI;
        auto *Err = static_cast<OCIError *>(Self->FErrHP);
        // This value stays when the source cannot be read, and HA_Source2Str then shows it as an
        // unknown number.
        ub4 Source = 0xFFFFFFFFu;
        OCIAttrGet(eventhp, OCI_HTYPE_EVENT, &Source, nullptr, OCI_ATTR_HA_SOURCE, Err);
        void *Server = nullptr;
        sword Status = OCIAttrGet(eventhp, OCI_HTYPE_EVENT, &Server, nullptr, OCI_ATTR_HA_SRVFIRST, Err);
        // One event can concern several servers, so the list is walked until this session's server
        // handle turns up or the client has no more.
        while (Status == OCI_SUCCESS && Server != Self->FSrvHP)
            Status = OCIAttrGet(eventhp, OCI_HTYPE_EVENT, &Server, nullptr, OCI_ATTR_HA_SRVNEXT, Err);
        if (Self->OnHAEvent && Server)
            Self->OnHAEvent(Self, Source);
    } catch (...) {
    }
}

// ---- texts of failover and HA codes ------------------------------------------------------------------

namespace {

// Gives each name the next bit, starting at 1, and joins those set. Unknown is the first bit past
// the names. With the four failover types, 6 gives "[session,select]", 18 gives "[session,?]" and
// 0 an empty text.
QString Flags(uint32_t Value, std::initializer_list<const char *> Names, uint32_t Unknown)
{
    QString Result;
    uint32_t Bit = 1;
    for (const char *Name : Names) {
        if (Value & Bit)
            Result += QLatin1Char(',') + QLatin1String(Name);
        Bit <<= 1;
    }
    if (Value >= Unknown)
        Result += QStringLiteral(",?");
    // Each part was added with a comma in front, so the first character is dropped.
    if (!Result.isEmpty())
        Result = QLatin1Char('[') + Result.mid(1) + QLatin1Char(']');
    return Result;
}

} // namespace

QString FO_Type2Str(uint32_t fo_type)
{
    return Flags(fo_type, {"none", "session", "select", "txnal"}, 16);
}

QString FO_Event2Str(uint32_t fo_event)
{
    // Five names take the bits 1 to 16, so 32 is the first value beyond them. Keep the limit in
    // step when adding a name.
    return Flags(fo_event, {"end", "abort", "reauth", "begin", "error"}, 32);
}

QString HA_Source2Str(uint32_t ha_source)
{
    switch (ha_source) {
    case 0: return QStringLiteral("instance");
    case 1: return QStringLiteral("database");
    case 2: return QStringLiteral("node");
    case 3: return QStringLiteral("service");
    case 4: return QStringLiteral("service member");
    case 5: return QStringLiteral("ASM instance");
    case 6: return QStringLiteral("service preconnect");
    // The number is kept in the text, so 9 reads "unknown 9".
    default: return QStringLiteral("unknown ") + QString::number(ha_source);
    }
}
