#pragma once
// The connection component of the Oracle layer: the log-on data, the OCI handles of one
// connection (environment, two error handles, server, user session, service context), log-on and
// log-off with failover and HA callbacks, the connection probe, and the services on an open
// connection (transactions and savepoints, the session's internal query, character sizes, the
// date-format length, the session id, number buffers, object-cache values, error texts, monitor
// reports). It keeps thread-safe lists of every component that works through it, closes them at
// log-off and detaches them when it is destroyed.
#include "package/oracle/OCIMinimal.h"
#include "package/oracle/OracleSeams.h"
#include "platform/Component.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/Variants.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TOracleQuery;
class TSessionPreferences;
class TStringList;
class TStrings;
class TZpDataSet;

enum TNullValueOption { nvUnAssigned, nvNull };
enum TOptimizerGoalOption { ogUnchanged, ogChoose, ogFirstRows, ogAllRows, ogRule };
enum TBytesPerCharacterOption { bcAutoDetect, bc1Byte, bc2Bytes, bc3Bytes, bc4Bytes };
enum TTransactionMode { tmReadOnly, tmReadWrite, tmReadCommitted, tmSerializable };
enum TCheckConnectionResult { ccOK, ccError, ccReconnected };
// The direction of an argument of a method or a stored subprogram.
enum TParameterMode { pmIn, pmOut, pmInOut };
enum TInTransaction { itUnknown, itTrue, itFalse };

using TOracleSessionEvent = std::function<void(TObject *Sender)>;
// Gives true to ask for a retry.
using TFailoverEvent = std::function<bool(TObject *Sender, uint32_t fo_type, uint32_t fo_event)>;
using THAEvent = std::function<void(TObject *Sender, uint32_t Source)>;

// A component that works through a session (package, script, event, LOB locator, object,
// reference, dataset) and must let go of it when the session is destroyed: afterwards it raises
// "Session undefined" (or its class's " requires a session" text) on its next use.
class IOracleSessionClient
{
public:
    virtual ~IOracleSessionClient() = default;
    virtual void SessionDestroyed() = 0;
    // Announces the component to the SQL monitor (creation or removal); nothing by default.
    virtual void SendToMonitor(bool Creation, bool Signal)
    {
        (void)Creation;
        (void)Signal;
    }
};

class TOracleSession : public TComponent, public IOracleSession, public THandledObject
{
    ZP_CLASSNAME(TOracleSession)
public:
    // Raises what the NLS_LANG check of the client loader raises; the session is then not made.
    explicit TOracleSession(TComponent *AOwner = nullptr);
    ~TOracleSession() override;

    // Log-on data. LogonUsername may hold a whole connect string, user/password@database.
    const QString &LogonUsername() const { return FLogonUsername; }
    void SetLogonUsername(const QString &Value) { FLogonUsername = Value; }
    const QString &LogonPassword() const { return FLogonPassword; }
    void SetLogonPassword(const QString &Value) { FLogonPassword = Value; }
    const QString &LogonDatabase() const { return FLogonDatabase; }
    void SetLogonDatabase(const QString &Value) { FLogonDatabase = Value; }

    bool ThreadSafe() const { return FThreadSafe; }
    // Refused while connected: "Cannot change ThreadSafe property when connected".
    void SetThreadSafe(bool Value);
    TSessionPreferences *Preferences() const override { return FPreferences.get(); }
    void SetPreferences(TSessionPreferences *Value);
    bool RollbackOnDisconnect() const { return FRollbackOnDisconnect; }
    void SetRollbackOnDisconnect(bool Value) { FRollbackOnDisconnect = Value; }
    TNullValueOption NullValue() const { return FNullValue; }
    void SetNullValue(TNullValueOption Value) { FNullValue = Value; }
    TOptimizerGoalOption OptimizerGoal() const { return FOptimizerGoal; }
    // Runs "alter session set optimizer_mode = ..." while connected; the value is stored after it.
    void SetOptimizerGoal(TOptimizerGoalOption Value);
    TBytesPerCharacterOption BytesPerCharacter() const { return FBytesPerCharacter; }
    void SetBytesPerCharacter(TBytesPerCharacterOption Value);
    bool StatementCache() const { return FStatementCacheEnabled; }
    // Refused while connected: "Cannot change StatementCache property when connected".
    void SetStatementCache(bool Value);
    int StatementCacheSize() const { return FStatementCacheSize; }
    void SetStatementCacheSize(int Value);

    TOracleSessionEvent OnReconnected;
    TOracleSessionEvent OnChange;
    TOracleSessionEvent BeforeLogOn;
    TOracleSessionEvent AfterLogOn;
    TFailoverEvent OnFailover;
    THAEvent OnHAEvent;

    bool Connected() const override { return FConnected; }
    // True logs on, false logs off; the current value changes nothing.
    void SetConnected(bool Value);
    // Statements run with commit-on-success.
    bool AutoCommit() const { return FAutoCommit; }
    void SetAutoCommit(bool Value) { FAutoCommit = Value; }
    // The password-expiry warning of the last log-on; empty otherwise.
    const QString &ExpirationMessage() const { return FExpirationMessage; }
    int CharacterSize() { return GetBytesPerCharacter(); }
    void SetCharacterSize(int Value) { FCurrentBytesPerCharacter = Value; }
    QString AUDSID() { return GetSessionID(); }
    int MonID() const override { return FMonID; }
    // The text of the last statement parsed through this session, before substitution.
    QString LastSQL() const;
    void SetLastSQL(const QString &Value);
    int CurrentCharSetID() override { return GetCurrentCharSetID(); }
    bool CurrentCharSetIsUTF8() { return GetCurrentCharSetIsUTF8(); }
    bool CurrentCharSetIsUTF16() { return GetCurrentCharSetIsUTF16(); }
    // The error text of the last CheckConnection.
    const QString &CheckConnectionResult() const { return FCheckConnectionResult; }
    // Set by the failover callback, never reset.
    bool FailoverActive() const { return FFailoverActive.load(); }
    bool TAFCapable() { return GetTAFCapability(); }

    void LogOn();
    void LogOff();
    TCheckConnectionResult CheckConnection(bool Reconnect);
    void SetPassword(const QString &NewPassword);
    // OCIBreak on the service context: the running call ends with ORA-01013.
    void BreakExecution();
    // The Oracle error number of the last OCI status.
    int ReturnCode();
    // The session lock, taken only for a thread-safe session and OCI7Only false.
    void Acquire(bool OCI7Only);
    void Release(bool OCI7Only);
    void Share(TOracleSession *ToSession);
    void EnableFailover(bool Enable) { FFailoverEnabled = Enable; }

    // Transactions and savepoints. Commit and Rollback report to the monitor; the internal
    // forms are the bare calls.
    void Commit();
    void Rollback();
    void InternalCommit();
    void InternalRollback();
    void Savepoint(const QString &ASavepoint);
    void RollbackToSavepoint(const QString &ASavepoint);
    void SetTransaction(TTransactionMode ATransactionMode);
    // Whether a local transaction is open (asked of the server once, until the next statement
    // or transaction command).
    bool InTransaction();
    void ForgetTransactionState() { FInTransaction = itUnknown; }
    void FlushObjects();

    // The longest string bind in characters.
    int MaxVarchar() override;
    int MaxVarcharN();
    // The longest date text of the session's date format; 40 when it cannot be measured.
    int DateFormatLength();
    // The client's text of an Oracle error number.
    QString ErrorMessage(int ErrorCode);

    void SendToMonitor(bool Creation, bool Signal) override;
    // Username, Password (always empty), Database, AUDSID and OCIDLL lines; refilled on each call.
    TStrings *MonitorParameters();
    void MonitorMessage(const QString &Msg);
    void SendStartActivity(const QString &Description, TStrings *Parameters);
    void SendEndActivity(const QString &Description, const QString &ResultMessage, TStrings *Parameters);
    int GetMonID();

    // Values of the client object cache (object types).
    void *OCIDateCreate();
    void OCIDateFree(void *Date);
    static TDateTime OCIDateToDateTime(const void *Date);
    static void OCIDateFromDateTime(TDateTime Value, void *Date);
    void *OCINumberCreate();
    void OCINumberFree(void *Number);
    double OCINumberToFloat(const void *Number);
    void OCINumberFromFloat(double Value, void *Number);
    int OCINumberToInt(const void *Number);
    void OCINumberFromInt(int Value, void *Number);
    // Buffer type 3 (4 bytes) or 4 (8 bytes) for a NUMBER of that precision and scale.
    void GetNumberDataType(int APrecision, int AScale, int16_t &ADataType, int &ABufSize);
    int TDOToTypeCode(void *TDO);

    int GetBytesPerCharacter();
    int GetCurrentCharSetID();
    bool GetCurrentCharSetIsUTF8();
    bool GetCurrentCharSetIsUTF16();
    QString GetSessionID();
    TOracleQuery *GetInternalQuery();
    void DoInternalSQL(const QString &aSQL);

    // The handles of the connection, for the components that work through it.
    void *EnvHandle() const override { return FEnvHP; }
    void *ErrorHandle() const override { return FErrHP; }
    void *SecondErrorHandle() const override { return FSecErrHP; }
    void *ServerHandle() const { return FSrvHP; }
    void *UserSessionHandle() const { return FAutHP; }
    void *SvcHandle() const { return FSvcHP; }
    TObject *SessionObject() override { return this; }
    // The LOB locator that the XML values of the session share; freed at log-off.
    TObject *XMLCLOB() const { return FXMLCLOB.get(); }
    void SetXMLCLOB(std::unique_ptr<TObject> Value) { FXMLCLOB = std::move(Value); }

    // What works through the session; each dependent adds and removes itself.
    TThreadList<TOracleQuery> Queries;
    TThreadList<TZpDataSet> DataSets;
    TThreadList<IOracleSessionClient> Packages;
    TThreadList<IOracleSessionClient> Scripts;
    TThreadList<IOracleSessionClient> CustomPackages;
    TThreadList<IOracleSessionClient> Events;
    TThreadList<IOracleSessionClient> LOBLocators;
    TThreadList<IOracleSessionClient> Objects;
    TThreadList<IOracleSessionClient> References;

    // The client's callbacks (C calling convention): the session is their context.
    static sb4 FailoverCallback(void *svchp, void *envhp, void *fo_ctx, ub4 fo_type, ub4 fo_event);
    static void HAEventCallback(void *evtctx, OCIEvent *eventhp);

protected:
    virtual void DoBeforeLogon();
    virtual void DoAfterLogon();

private:
    // A transaction command on a connected session, reported to the monitor as Activity.
    void RunMonitored(const QString &Activity, void (TOracleSession::*Command)());
    bool OCICall(sword Status);
    void OCICallWithException(sword Status);
    void RaiseError();
    void CreateEnv();
    void ServerAttach();
    void FreeHandles();
    void DecodeUsername();
    void CloseChildren();
    void DetachChildren();
    bool GetTAFCapability();
    void DetectCharacterSizes();
    // Raises "<Action> requires a session" / "<Action> requires a connected session".
    void CheckObjectCache(const QString &Action);
    void *NewCacheValue(const QString &Action, OCITypeCode TypeCode);
    void FreeCacheValue(const QString &Action, void *Instance);

    int32_t FLastOCIError = 0;
    QString FExpirationMessage;
    bool FServerAttached = false;
    int32_t FCurrentBytesPerCharacter = 0;
    int32_t FCurrentBytesPerNCharacter = 0;
    int32_t FCurrentCharSetID = 0;
    int32_t FCurrentNCharSetID = 0;
    TBytesPerCharacterOption FBytesPerCharacter = bcAutoDetect;
    std::unique_ptr<TOracleQuery> FInternalQuery;
    bool FConnected = false;
    QString FLogonUsername;
    QString FLogonPassword;
    QString FLogonDatabase;
    bool FThreadSafe = false;
    bool FRollbackOnDisconnect = false;
    TNullValueOption FNullValue = nvUnAssigned;
    TOptimizerGoalOption FOptimizerGoal = ogUnchanged;
    bool FAutoCommit = false;
    TCriticalSection FCriticalSection;
    std::unique_ptr<TSessionPreferences> FPreferences;
    int32_t FDateFormatLength = -1;
    uint32_t FMonActivityStartTime = 0;
    std::unique_ptr<TStringList> FMonitorParameters;
    QString FSessionID;
    int FMonID = 0;
    bool FSentToMonitor = false;
    bool FStatementCacheEnabled = false;
    int FStatementCacheSize = 20;
    QString FLastSQL;
    mutable TCriticalSection FLastSQLLock; // queries on worker threads write LastSQL
    TInTransaction FInTransaction = itUnknown;
    std::unique_ptr<TObject> FXMLCLOB;
    QString FCheckConnectionResult;
    std::atomic<bool> FFailoverActive{false}; // written on the client's thread
    bool FFailoverEnabled = true;
    void *FEnvHP = nullptr;
    void *FErrHP = nullptr;
    void *FSecErrHP = nullptr;
    void *FSrvHP = nullptr;
    void *FAutHP = nullptr;
    void *FSvcHP = nullptr;
    OCIFocbkStruct FFailoverRecord{nullptr, nullptr};
};

// Every live session; nil after the unit's shut-down.
extern TThreadList<TOracleSession> *AllSessions;
// "Not logged on", raised by queries on a closed session.
extern QString otNotLoggedOn;
// Variable type codes as markers for calls that pass parameter types, as 64-bit integers.
extern Variant parNone, parString, parInteger, parFloat, parDate;

// "[session,select]" for 6; empty for 0.
QString FO_Type2Str(uint32_t fo_type);
// "[end,error]" for 17; "[?]" for 32.
QString FO_Event2Str(uint32_t fo_event);
// "instance", "database", ... ; "unknown 9" for 9.
QString HA_Source2Str(uint32_t ha_source);

// The unit's start-up and shut-down, counted: the first start-up makes AllSessions and the
// constants; the last shut-down logs every session off, releases the client library and clears
// them. The unit starts itself when the package loads and shuts itself down when it unloads.
void OracleSessionUnitStartUp();
void OracleSessionUnitShutDown();
