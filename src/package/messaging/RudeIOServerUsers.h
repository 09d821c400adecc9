#pragma once
// The server end's record of each connection (who the client is, its database session, the
// result sets it keeps open for packet fetching, counters for the server program) and the
// wire's list of those records, looked up by the connection's socket.
#include "package/messaging/RudeIOMsgConst.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOSocket.h"
#include "platform/Threads.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class TComponent;
class TRudeMessageReader;
class TZpDataSet;
class TServerUserList;
class TUserRecord;

enum TUserRecordState : std::uint8_t { tuConnect, tuDisconnect, tuLoginSuccess, tuLoginFail };
using TUserLoginMode = TLoginMode;

using TUserRecordEvent = std::function<void(TUserRecord *Sender, TUserRecordState UserState)>;

// The text of any exception, for messages that wrap it.
QString RudeExceptionMessage(const std::exception &E);

// The frame limit of a connection that has logged in.
inline constexpr std::uint32_t RudeLoggedInPacketLimit = 0x6900000;

// What a user record needs of the wire that owns its list: state-change notices, the activity
// log and the peer address of a connection.
class TServerUserListOwner
{
public:
    virtual ~TServerUserListOwner() = default;
    virtual void DoUserListchange(TUserRecord *U, TUserRecordState Action) = 0;
    virtual void RecordServerActivity(TUserRecord *U, const QString &Msg, TRudeSocket *Sock) = 0;
    virtual QString RemoteAddress(TRudeSocket *Client) = 0;
    virtual std::uint16_t RemotePort(TRudeSocket *Client) = 0;
};

// One open result set kept for packet fetching.
struct TQueryRecord
{
    TZpDataSet *FDataSet = nullptr;
    std::int32_t FID = 0;
    std::int32_t FPacketSize = 0;
    TZlibCompressLevel TransferCompressionLevel = 0;
};

// Open result sets of one client; owns the records and their datasets.
class TQueryList
{
public:
    TQueryList() = default;
    ~TQueryList();
    TQueryList(const TQueryList &) = delete;
    TQueryList &operator=(const TQueryList &) = delete;

    void LockList() { FLock.Enter(); }
    void UnLockList() { FLock.Leave(); }
    // A dataset already at its end is not stored (false).
    bool StoreQuery(TZpDataSet *D, std::int32_t DataSetid, TZlibCompressLevel TransferCompressionLevel);
    TZpDataSet *GetQuery(std::int32_t Queryid, TZlibCompressLevel &TransferCompressionLevel);
    // FreeLater: a row source that lets go of its source at once is freed by FreeClosed (a close
    // that came with the next request: the request is answered first).
    void CloseQuery(std::int32_t DataSetId, bool FreeLater = false);
    void CloseQuery(TZpDataSet *DataSet);
    void FreeClosed();
    int Count();

private:
    TCriticalSection FLock;
    std::vector<TQueryRecord *> FItems;
    std::vector<TZpDataSet *> FClosed; // closed, their sources let go of, not freed yet
};

class TUserRecord : public TObject
{
    ZP_CLASSNAME(TUserRecord)
public:
    TUserRecord(TRudeSocket *Client, TServerUserList *UserList);
    ~TUserRecord() override;

    void DoStateChange(TUserRecordState UserState);
    void IncProgress();
    void DecProgress() { --FInProgress; }
    bool InProgress() const { return FInProgress > 0; }
    void ResetIdle();
    void SetIdle(std::int32_t Time) { FIdle = Time; }
    void UserIsDead() { FMustLeaveWorking = true; }
    void UserSessionNotLocked() { FMustLeaveWorking = false; }
    void ModuleOpened(const QString &Name);
    void ModuleClosed(const QString &Name);
    void ModuleActivated(const QString &Name) { FActiveModule = Name; }
    bool CanWriteDebugLog() const { return FDebugLogWritesLeft > 0; }
    void WriteDebugLogEvent();
    TRudeParamItem *ParamByName(const QString &ParamName) const;
    QString IPAddress();
    std::uint16_t Port();
    void Lock() { FLock.Enter(); }
    void Unlock() { FLock.Leave(); }
    TUserRecordState GetCurrentState() const { return FCurrentState; }
    TQueryList *QueryList();
    int QueryCount();
    bool StoreQuery(std::int32_t DataSetid, TZpDataSet *DataSet, TZlibCompressLevel TransferCompressionLevel);
    TZpDataSet *GetStoredQuery(std::int32_t DataSetid, TZlibCompressLevel &TransferCompressionLevel);
    void CloseQuery(std::int32_t DataSetid, bool FreeLater = false);
    void CloseQuery(TZpDataSet *DataSet);
    void FreeClosedQueries();
    // The session's first server-method event manager, looked up once.
    TComponent *DataModuleFindEventMgr();
    // How a session's event manager is recognised; set by the server-method unit.
    static std::function<bool(TComponent *)> IsServerMethodEvents;

    // Read and write.
    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &V) { FUserName = V; }
    const QString &AppName() const { return FAppName; }
    void SetAppName(const QString &V) { FAppName = V; }
    const QString &AppVersion() const { return FAppVersion; }
    void SetAppVersion(const QString &V) { FAppVersion = V; }
    TDateTime LastActivity() const;
    void SetLastActivity(TDateTime V)
    {
        FLastActivity = V;
        FActivityMs = 0;
    }
    TRudeSocket *TheClient() const { return FClient; }
    void SetTheClient(TRudeSocket *V) { FClient = V; }
    TComponent *DatabaseSession() const { return FDatabaseModule; }
    void SetDatabaseSession(TComponent *V);
    TRudeMessageReader *Reader() const { return FReader; }
    void SetReader(TRudeMessageReader *V) { FReader = V; }
    const QByteArray &UserKey() const { return FUserKey; }
    void SetUserKey(const QByteArray &V) { FUserKey = V; }
    std::int32_t SID() const { return FSID; }
    void SetSID(std::int32_t V) { FSID = V; }
    std::int32_t UID() const { return FUID; }
    void SetUID(std::int32_t V) { FUID = V; }
    bool DisposeOfSession() const { return FDisposeOfSession; }
    void SetDisposeOfSession(bool V) { FDisposeOfSession = V; }
    bool RequireResponse() const { return FRequireResponse; }
    void SetRequireResponse(bool V) { FRequireResponse = V; }
    bool SocketErrorPresented() const { return FSocketErrorPresented; }
    void SetSocketErrorPresented(bool V) { FSocketErrorPresented = V; }
    bool LogToZephro() const { return FLogToZephro; }
    void SetLogToZephro(bool V) { FLogToZephro = V; }
    TUserRecordEvent OnStateChange;

    // Read only (the login code of the wire sets them through the setters below).
    const QString &Password() const { return FPassword; }
    TDateTime ConnectTime() const { return FConnectTime; }
    std::int32_t Idle() const { return FIdle; }
    TRudeParamList *ParamList() const { return FParamList; }
    bool MustLeaveWorking() const { return FMustLeaveWorking; }
    bool LoggedIn() const { return FLoggedIn; }
    int OpenedModules() const { return FOpenedModulesCount; }
    const QStringList &OpenedModuleNames() const { return FOpenedModules; }
    const QString &ActiveModule() const { return FActiveModule; }
    TUserLoginMode LoginMode() const { return FUserLoginMode; }
    bool ParallelProgress() const { return FParallelProgress; }
    QByteArray SSLClientCert_SubjectName() const;
    QByteArray SSLClientCert_IssuerName() const;
    TServerUserList *UserList() const { return FUserList; }

    // For the list's AddUser and the wire's login.
    void SetCredentials(const QString &UName, const QString &Password, TUserLoginMode Mode);
    // The password is kept only as long as the login handler needs it.
    void WipePassword();

    QString ZephroTick;
    bool ZephroLocked = false;

private:
    bool FSocketErrorPresented = false;
    TUserRecordState FCurrentState = tuConnect;
    TQueryList *FQueryList = nullptr;
    bool FDisposeOfSession = true;
    TComponent *FDatabaseModule = nullptr;
    TServerUserList *FUserList = nullptr;
    QString FUserName, FPassword;
    QString FAppName, FAppVersion;
    TDateTime FConnectTime = 0, FLastActivity = 0;
    // Milliseconds since 1970 (UTC) of the last activity, made local time only when asked for;
    // 0: FLastActivity holds it.
    std::int64_t FActivityMs = 0;
    TRudeSocket *FClient = nullptr;
    TRudeParamList *FParamList = nullptr;
    TRudeMessageReader *FReader = nullptr;
    bool FRequireResponse = false;
    TCriticalSection FLock;
    QByteArray FUserKey;
    std::int32_t FSID = -1, FUID = -1;
    std::int32_t FIdle = 0;
    std::atomic<bool> FMustLeaveWorking{false}; // set by other threads too (DisconnectUser)
    bool FLoggedIn = false;
    bool FLogToZephro = false;
    std::uint8_t FDebugLogWritesLeft = 50;
    QStringList FOpenedModules;
    int FOpenedModulesCount = 0;
    QString FActiveModule;
    int FInProgress = 0;
    bool FParallelProgress = false;
    TComponent *FDataModuleFindEventMgr = nullptr;
    bool FEventMgrLookedUp = false;
    TUserLoginMode FUserLoginMode = lmCredentials;
};

// The wire's records, one per connection; owns them.
class TServerUserList
{
public:
    explicit TServerUserList(TServerUserListOwner *ServerWire);
    ~TServerUserList();
    TServerUserList(const TServerUserList &) = delete;
    TServerUserList &operator=(const TServerUserList &) = delete;

    void LockList() { FLock.Enter(); }
    void UnLockList() { FLock.Leave(); }
    int IndexOfClient(TRudeSocket *Client);
    TUserRecord *AddClient(TRudeSocket *Client);
    TUserRecord *AddUser(TRudeSocket *Client, const QString &UName, const QString &Password,
                         TUserLoginMode LoginMode);
    void DeleteClient(TRudeSocket *Client);
    TUserRecord *Lookup(TRudeSocket *Client);
    TUserRecord *GetUserRecord(int Index);
    int Count();
    // Frees every record (the wire empties its list when it stops).
    void Clear();
    TServerUserListOwner *ServerWire() const { return FServerWire; }

private:
    TServerUserListOwner *FServerWire;
    TCriticalSection FLock;
    std::vector<TUserRecord *> FItems;
};
