/*
 * Keeps one record per connected socket, with its login data, database session and open result
 * sets. TServerUserList creates a record in AddClient or AddUser, finds it by socket and frees it
 * in DeleteClient or Clear. Each record owns a TQueryList, created on first use, through which
 * datasets are stored, fetched by id and closed. State changes go from DoStateChange to the
 * record's own handler and then to the wire. Each list has its own lock, and the user list takes
 * its lock again in nested calls, so that lock must be re-entrant.
 */
#include "package/messaging/RudeIOServerUsers.h"

#include "package/messaging/RudeIOPack.h"

#include "package/dataset/ZpDataset.h"
#include "package/messaging/RudeIOSSLSocket.h"
#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <new>

// The program's own Exception carries its text as a QString; for other exceptions what() is
// decoded in the local 8-bit encoding.
QString RudeExceptionMessage(const std::exception &E)
{
    if (auto *e = dynamic_cast<const Exception *>(&E))
        return e->Message;
    return QString::fromLocal8Bit(E.what());
}

// ---------------------------------------------------------------- TQueryList

TQueryList::~TQueryList()
{
    std::lock_guard<TCriticalSection> g(FLock);
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        delete (*it)->FDataSet;
        delete *it;
    }
    FItems.clear();
    for (TZpDataSet *ds : FClosed)
        delete ds;
}

int TQueryList::Count()
{
    std::lock_guard<TCriticalSection> g(FLock);
    return int(FItems.size());
}

bool TQueryList::StoreQuery(TZpDataSet *D, std::int32_t DataSetid, TZlibCompressLevel TransferCompressionLevel)
{
    std::lock_guard<TCriticalSection> g(FLock);
    // On false the list has not taken the dataset, which stays with the caller; on true the list
    // frees it. The id should be unique among the open queries, because lookups stop at the first
    // match.
    if (!D || RudeDataSetAtEnd(D))
        return false;
    FItems.push_back(new TQueryRecord{D, DataSetid, 0, TransferCompressionLevel});
    return true;
}

// The returned dataset still belongs to the list and is gone after CloseQuery. When the id is
// unknown, TransferCompressionLevel is left as it was.
TZpDataSet *TQueryList::GetQuery(std::int32_t Queryid, TZlibCompressLevel &TransferCompressionLevel)
{
    std::lock_guard<TCriticalSection> g(FLock);
    for (TQueryRecord *r : FItems)
        if (r->FID == Queryid) {
            TransferCompressionLevel = r->TransferCompressionLevel;
            return r->FDataSet;
        }
    return nullptr;
}

void TQueryList::CloseQuery(std::int32_t DataSetId, bool FreeLater)
{
    std::lock_guard<TCriticalSection> g(FLock);
    // The trace tells how far a failing close got.
    QString trace = QStringLiteral("A") + QString::number(FItems.size()) + QStringLiteral("B");
    try {
        auto it = std::find_if(FItems.begin(), FItems.end(), [&](TQueryRecord *r) { return r->FID == DataSetId; });
        if (it == FItems.end())
            return;
        TQueryRecord *r = *it;
        trace += QLatin1Char('1');
        // Cleared so that freeing the dataset does not call a handler set by its former user.
        if (r->FDataSet)
            r->FDataSet->AfterClose = nullptr;
        trace += QLatin1Char('2');
        TZpDataSet *ds = r->FDataSet;
        // The list may still hold this record if a later step throws; with a null pointer its
        // destructor will not free the dataset a second time.
        r->FDataSet = nullptr;
        bool later = false;
        // Only a TRudeRowSource can be put off, and only when the caller asked for it. Other
        // datasets give a null pointer here and are deleted at once.
        if (auto *source = FreeLater ? dynamic_cast<TRudeRowSource *>(ds) : nullptr) {
            try {
                FClosed.reserve(FClosed.size() + 1); // the push below cannot fail then
                later = true;
            } catch (const std::bad_alloc &) {
                // Freed at once instead.
            }
            // Comes after the reserve: once the source is let go of, the dataset has to reach
            // FClosed. If ReleaseSource returns false, it is deleted right away.
            later = later && source->ReleaseSource();
        }
        if (later)
            FClosed.push_back(ds);
        else
            delete ds;
        trace += QLatin1Char('3');
        delete r;
        trace += QLatin1Char('4');
        FItems.erase(it);
        trace += QLatin1Char('5');
    } catch (const std::exception &E) {
        throw Exception(QStringLiteral("QLCloseQuery(%1) [%2]: %3").arg(DataSetId).arg(trace, RudeExceptionMessage(E)));
    }
}

void TQueryList::FreeClosed()
{
    std::vector<TZpDataSet *> closed;
    {
        std::lock_guard<TCriticalSection> g(FLock);
        // Swapped out so that the deletes run without the lock and do not hold up other threads
        // that use the list.
        closed.swap(FClosed);
    }
    for (TZpDataSet *ds : closed)
        delete ds;
}

void TQueryList::CloseQuery(TZpDataSet *DataSet)
{
    std::int32_t id = 0;
    {
        std::lock_guard<TCriticalSection> g(FLock);
        auto it = std::find_if(FItems.begin(), FItems.end(), [&](TQueryRecord *r) { return r->FDataSet == DataSet; });
        if (it == FItems.end())
            return;
        id = (*it)->FID;
    }
    // Closes by id with FreeLater false, so the dataset is freed before this returns and the
    // caller's pointer is dead.
    CloseQuery(id);
}

// ---------------------------------------------------------------- TUserRecord

std::function<bool(TComponent *)> TUserRecord::IsServerMethodEvents;

TUserRecord::TUserRecord(TRudeSocket *Client, TServerUserList *UserList)
    : FUserList(UserList), FClient(Client), FParamList(new TRudeParamList)
{
    FConnectTime = Now();
    FLastActivity = FConnectTime;
}

TUserRecord::~TUserRecord()
{
    // Stored datasets go before the session they were stored under.
    delete FQueryList;
    FQueryList = nullptr;
    delete FParamList;
    FParamList = nullptr;
    // The session is deleted only while FDisposeOfSession is set, which is the default; otherwise
    // someone else has to free it. Both fields are reset first, so code reached from the session's
    // destructor no longer finds it here.
    if (FDisposeOfSession && FDatabaseModule) {
        FDisposeOfSession = false;
        TComponent *session = FDatabaseModule;
        FDatabaseModule = nullptr;
        delete session;
    }
    WipePassword();
}

// Forgets the event manager found in the former session, so the next DataModuleFindEventMgr
// searches the new one. The former session is not freed here.
void TUserRecord::SetDatabaseSession(TComponent *V)
{
    FDatabaseModule = V;
    FDataModuleFindEventMgr = nullptr;
    FEventMgrLookedUp = false;
}

void TUserRecord::DoStateChange(TUserRecordState UserState)
{
    FCurrentState = UserState;
    if (OnStateChange) {
        // Exceptions from the handler are dropped so that the login flag and the wire's notice
        // below still follow. The handler runs before FLoggedIn changes, while the wire is told
        // after it.
        try {
            OnStateChange(this, UserState);
        } catch (...) {
        }
    }
    if (UserState == tuDisconnect)
        FLoggedIn = false;
    else if (UserState == tuLoginSuccess) {
        // The larger frame limit is granted only now, after the login succeeded.
        if (FClient)
            FClient->SetPacketLimit(RudeLoggedInPacketLimit);
        FLoggedIn = true;
    }
    if (FUserList && FUserList->ServerWire()) {
        try {
            FUserList->ServerWire()->DoUserListchange(this, UserState);
        } catch (...) {
        }
    }
}

void TUserRecord::IncProgress()
{
    ++FInProgress;
    // The flag is never reset: once two calls have overlapped, each later call is logged too, even
    // one that runs alone. Each IncProgress needs its DecProgress, or the count stays raised.
    if (FInProgress > 1)
        FParallelProgress = true;
    if (FParallelProgress && FUserList && FUserList->ServerWire())
        FUserList->ServerWire()->RecordServerActivity(this, QStringLiteral("Parallel progress detected"), nullptr);
}

void TUserRecord::ResetIdle()
{
    FIdle = 0;
    // Set on every message, read seldom: the system clock alone, made a local time when asked
    // for, without the time-zone work of a local time (which looks at the zone's file each time)
    // on every message.
    FActivityMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
}

TDateTime TUserRecord::LastActivity() const
{
    // 0 means that SetLastActivity or the constructor set the time directly; after ResetIdle the
    // millisecond value takes precedence.
    if (FActivityMs == 0)
        return FLastActivity;
    return EncodeQDateTime(QDateTime::fromMSecsSinceEpoch(FActivityMs));
}

void TUserRecord::ModuleOpened(const QString &Name)
{
    // Names are compared in upper case, so Main and MAIN count as one module. Opening is not
    // counted per name: a module opened twice is gone after one ModuleClosed.
    const QString n = Name.toUpper();
    if (!FOpenedModules.contains(n))
        FOpenedModules.append(n);
    FOpenedModulesCount = int(FOpenedModules.size());
}

void TUserRecord::ModuleClosed(const QString &Name)
{
    FOpenedModules.removeAll(Name.toUpper());
    FOpenedModulesCount = int(FOpenedModules.size());
}

void TUserRecord::WriteDebugLogEvent()
{
    // Starts at 50, so CanWriteDebugLog turns false after 50 calls. The test keeps the unsigned
    // counter from wrapping from 0 to 255.
    if (FDebugLogWritesLeft > 0)
        --FDebugLogWritesLeft;
}

TRudeParamItem *TUserRecord::ParamByName(const QString &ParamName) const
{
    return FParamList ? FParamList->FindParam(ParamName) : nullptr;
}

QString TUserRecord::IPAddress()
{
    // The wire's answer is preferred; the socket is asked directly only when the record has no
    // list or the list has no wire.
    if (FUserList && FUserList->ServerWire())
        return FUserList->ServerWire()->RemoteAddress(FClient);
    return FClient ? FClient->GetRemoteAddr() : QString();
}

std::uint16_t TUserRecord::Port()
{
    if (FUserList && FUserList->ServerWire())
        return FUserList->ServerWire()->RemotePort(FClient);
    return FClient ? FClient->GetRemotePort() : 0;
}

TQueryList *TUserRecord::QueryList()
{
    if (!FQueryList)
        FQueryList = new TQueryList;
    return FQueryList;
}

int TUserRecord::QueryCount()
{
    // Does not go through QueryList(), so asking for the count creates no list.
    return FQueryList ? FQueryList->Count() : 0;
}

bool TUserRecord::StoreQuery(std::int32_t DataSetid, TZpDataSet *DataSet, TZlibCompressLevel TransferCompressionLevel)
{
    // Without a session nothing is stored, and the dataset stays with the caller.
    if (!FDatabaseModule)
        return false;
    return QueryList()->StoreQuery(DataSet, DataSetid, TransferCompressionLevel);
}

TZpDataSet *TUserRecord::GetStoredQuery(std::int32_t DataSetid, TZlibCompressLevel &TransferCompressionLevel)
{
    if (!FDatabaseModule)
        return nullptr;
    return QueryList()->GetQuery(DataSetid, TransferCompressionLevel);
}

void TUserRecord::CloseQuery(std::int32_t DataSetid, bool FreeLater)
{
    try {
        QueryList()->CloseQuery(DataSetid, FreeLater);
    } catch (const std::exception &E) {
        // Adds a second prefix to the list's own, so a failure reads like "CloseQuery(7):
        // QLCloseQuery(7) [A3B12]: text".
        throw Exception(QStringLiteral("CloseQuery(%1): %2").arg(DataSetid).arg(RudeExceptionMessage(E)));
    }
}

void TUserRecord::CloseQuery(TZpDataSet *DataSet)
{
    QueryList()->CloseQuery(DataSet);
}

// Frees what CloseQuery put aside with FreeLater; meant to run once the request that brought the
// close has been answered.
void TUserRecord::FreeClosedQueries()
{
    if (FQueryList)
        FQueryList->FreeClosed();
}

TComponent *TUserRecord::DataModuleFindEventMgr()
{
    if (!FDatabaseModule)
        return nullptr;
    if (!FEventMgrLookedUp) {
        // Set before the search, so a search without a match is remembered too.
        // IsServerMethodEvents must therefore be set before the first call, and a manager added to
        // the session later is not found until SetDatabaseSession runs again.
        FEventMgrLookedUp = true;
        if (IsServerMethodEvents)
            for (int i = 0; i < FDatabaseModule->ComponentCount(); ++i) {
                TComponent *c = FDatabaseModule->Components(i);
                if (IsServerMethodEvents(c)) {
                    FDataModuleFindEventMgr = c;
                    break;
                }
            }
    }
    return FDataModuleFindEventMgr;
}

QByteArray TUserRecord::SSLClientCert_SubjectName() const
{
    // Only an SSL socket has a peer certificate; a plain or null socket fails the cast and gives
    // an empty array.
    if (auto *s = dynamic_cast<TRudeSSLSocketT<TRudeSocket> *>(FClient))
        return s->SSLPeerCertSubjectName();
    return {};
}

QByteArray TUserRecord::SSLClientCert_IssuerName() const
{
    if (auto *s = dynamic_cast<TRudeSSLSocketT<TRudeSocket> *>(FClient))
        return s->SSLPeerCertIssuerName();
    return {};
}

void TUserRecord::SetCredentials(const QString &UName, const QString &Password, TUserLoginMode Mode)
{
    FUserName = UName;
    FPassword = Password;
    // The application's name and version are cleared, so they have to be set after the
    // credentials.
    FAppName.clear();
    FAppVersion.clear();
    FConnectTime = Now();
    FLastActivity = FConnectTime;
    FUserLoginMode = Mode;
}

void TUserRecord::WipePassword()
{
    // Overwrites the characters first, because clear() alone would release the memory with the
    // text still in it.
    FPassword.fill(QChar(0));
    FPassword.clear();
}

// ---------------------------------------------------------------- TServerUserList

TServerUserList::TServerUserList(TServerUserListOwner *ServerWire) : FServerWire(ServerWire) {}

TServerUserList::~TServerUserList()
{
    Clear();
}

void TServerUserList::Clear()
{
    std::lock_guard<TCriticalSection> g(FLock);
    // Records are freed without a tuDisconnect notice, unlike in DeleteClient. An exception from
    // one is dropped so that the rest are still freed.
    for (TUserRecord *u : FItems) {
        try {
            delete u;
        } catch (...) {
        }
    }
    FItems.clear();
}

int TServerUserList::Count()
{
    std::lock_guard<TCriticalSection> g(FLock);
    return int(FItems.size());
}

int TServerUserList::IndexOfClient(TRudeSocket *Client)
{
    std::lock_guard<TCriticalSection> g(FLock);
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->TheClient() == Client)
            return int(i);
    return -1;
}

TUserRecord *TServerUserList::AddClient(TRudeSocket *Client)
{
    if (!Client)
        return nullptr;
    std::lock_guard<TCriticalSection> g(FLock);
    // A socket that already has a record gets that same one back, with no second tuConnect notice.
    int i = IndexOfClient(Client);
    if (i >= 0)
        return FItems[size_t(i)];
    auto *u = new TUserRecord(Client, this);
    // Listed before the notice goes out, so the wire can already look the record up by its socket.
    FItems.push_back(u);
    u->DoStateChange(tuConnect);
    return u;
}

TUserRecord *TServerUserList::AddUser(TRudeSocket *Client, const QString &UName, const QString &Password,
                                      TUserLoginMode LoginMode)
{
    try {
        // Held across both steps, so no other thread finds a new record through the list before
        // its credentials are set. A known socket has its credentials replaced.
        std::lock_guard<TCriticalSection> g(FLock);
        TUserRecord *u = AddClient(Client);
        if (u)
            u->SetCredentials(UName, Password, LoginMode);
        return u;
    } catch (...) {
        return nullptr;
    }
}

void TServerUserList::DeleteClient(TRudeSocket *Client)
{
    TUserRecord *u = nullptr;
    {
        std::lock_guard<TCriticalSection> g(FLock);
        int i = IndexOfClient(Client);
        if (i < 0)
            return;
        u = FItems[size_t(i)];
        try {
            // Set before the notice, so handlers of tuDisconnect already see MustLeaveWorking,
            // while the record can still be found in the list.
            u->UserIsDead();
            u->DoStateChange(tuDisconnect);
        } catch (...) {
        }
        FItems.erase(FItems.begin() + i);
    }
    // Freed outside the lock, since deleting the record may also delete its database session, and
    // other threads need not wait for that.
    delete u;
}

TUserRecord *TServerUserList::Lookup(TRudeSocket *Client)
{
    std::lock_guard<TCriticalSection> g(FLock);
    int i = IndexOfClient(Client);
    // The list keeps ownership, and the lock is released on return: the pointer is valid only
    // until DeleteClient or Clear frees the record.
    return i < 0 ? nullptr : FItems[size_t(i)];
}

TUserRecord *TServerUserList::GetUserRecord(int Index)
{
    std::lock_guard<TCriticalSection> g(FLock);
    // Indexes shift down when an earlier record is deleted, so a loop over Count() should hold
    // LockList throughout; an index out of range gives null.
    if (Index < 0 || Index >= int(FItems.size()))
        return nullptr;
    return FItems[size_t(Index)];
}
