#include "server/NamedQueries.h"

#include "server/Database.h"
#include "server/KeptApartWrites.h"
#include "server/OracleFunctions.h"
#include "server/RowCountCache.h"
#include "server/RowPipeline.h"
#include "server/SqlFilter.h"
#include "server/SqlText.h"
#include "server/StreamedResult.h"

#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetParams.h"
#include "platform/DateUtils.h"
#include "platform/Threads.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zs {

namespace {

// Prepared statements kept per session; filters make the final SQL vary, so the cache is bounded.
constexpr int cMaxCachedStatements = 200;

// Sessions of one database take its write lock in the order they asked. SQLite's own busy wait
// lets a newcomer overtake writers that are sleeping, so under load a few commands waited
// hundreds of milliseconds while others went through. A session holds its place from BEGIN
// until its transaction ends, also across requests when the client commits later.
class TWriterGate
{
public:
    bool Acquire(std::chrono::milliseconds Timeout)
    {
        std::unique_lock<std::mutex> lock(FLock);
        if (!FBusy && FQueue.empty()) {
            FBusy = true;
            return true;
        }
        TWaiter me;
        FQueue.push_back(&me);
        // The lock is handed over to the first waiter directly, so only that one wakes.
        if (me.Wake.wait_for(lock, Timeout, [&] { return me.Granted; }))
            return true;
        FQueue.remove(&me);
        return false;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FQueue.empty()) {
            FBusy = false;
            return;
        }
        TWaiter *next = FQueue.front();
        FQueue.pop_front();
        next->Granted = true;
        next->Wake.notify_one();
    }

private:
    struct TWaiter
    {
        std::condition_variable Wake;
        bool Granted = false;
    };
    std::mutex FLock;
    std::list<TWaiter *> FQueue;
    bool FBusy = false;
};

std::shared_ptr<TWriterGate> WriterGateFor(const QString &DatabasePath)
{
    static std::mutex lock;
    static std::map<QString, std::weak_ptr<TWriterGate>> gates;
    std::lock_guard<std::mutex> guard(lock);
    std::weak_ptr<TWriterGate> &slot = gates[DatabasePath];
    std::shared_ptr<TWriterGate> gate = slot.lock();
    if (!gate) {
        gate = std::make_shared<TWriterGate>();
        slot = gate;
    }
    return gate;
}

// As long as a database connection waits for a concurrent writer (Database.cpp).
constexpr std::chrono::milliseconds cWriterWait{10000};

// Runs its function when the scope ends.
template <typename F>
class TAtScopeEnd
{
public:
    explicit TAtScopeEnd(F Fn) : FFn(std::move(Fn)) {}
    ~TAtScopeEnd() { FFn(); }
    TAtScopeEnd(const TAtScopeEnd &) = delete;
    TAtScopeEnd &operator=(const TAtScopeEnd &) = delete;

private:
    F FFn;
};

// Sessions whose transaction stays open between requests (QUERY_NOCOMMIT), each with the moment
// it becomes idle for too long. One thread of the process rolls such a transaction back then, so
// that a client that never commits cannot keep every other writer out. Times are those of the
// platform clock.
class TIdleTransactions
{
public:
    // Rolls the session's transaction back; called with the session's request lock held.
    using TRollBack = std::function<void()>;

    static TIdleTransactions &Get()
    {
        static TIdleTransactions watch;
        return watch;
    }
    ~TIdleTransactions()
    {
        {
            std::lock_guard<std::mutex> g(FLock);
            FStop = true;
        }
        FWake.SetEvent();
        if (FThread.joinable())
            FThread.join();
    }

    // The session (its request lock and what rolls it back) is idle from now on.
    void Watch(const void *Session, std::mutex *RequestLock, std::uint64_t LimitMs, TRollBack RollBack)
    {
        {
            std::lock_guard<std::mutex> g(FLock);
            FWatched[Session] = {RequestLock, GetTickCount64() + LimitMs, std::move(RollBack)};
            if (!FThread.joinable())
                FThread = std::thread([this] { Run(); });
        }
        FWake.SetEvent();
    }
    void Forget(const void *Session)
    {
        bool Watched = false;
        {
            std::lock_guard<std::mutex> g(FLock);
            Watched = FWatched.erase(Session) > 0;
        }
        // The watch waits for the next deadline anew (or without one).
        if (Watched)
            FWake.SetEvent();
    }

private:
    struct TEntry
    {
        std::mutex *RequestLock;
        std::uint64_t Deadline;
        TRollBack RollBack;
    };

    void Run()
    {
        for (;;) {
            std::uint32_t wait = INFINITE;
            {
                std::lock_guard<std::mutex> g(FLock);
                if (FStop)
                    return;
                FWake.ResetEvent();
                const std::uint64_t now = GetTickCount64();
                for (auto it = FWatched.begin(); it != FWatched.end();) {
                    if (it->second.Deadline > now) {
                        wait = std::uint32_t(std::min<std::uint64_t>(wait, it->second.Deadline - now));
                        ++it;
                        continue;
                    }
                    // A session in the middle of a request is not idle; it is looked at again
                    // when the request ends.
                    std::unique_lock<std::mutex> request(*it->second.RequestLock, std::try_to_lock);
                    if (!request.owns_lock()) {
                        ++it;
                        continue;
                    }
                    it->second.RollBack();
                    it = FWatched.erase(it);
                }
            }
            FWake.WaitFor(wait);
        }
    }

    std::mutex FLock;
    std::map<const void *, TEntry> FWatched;
    TEvent FWake{true, false};
    std::thread FThread;
    bool FStop = false;
};

const QString cParamName = QStringLiteral("QUERY_NAME");
const QString cParamAction = QStringLiteral("QUERY_ACTION");
const QString cParamResult = QStringLiteral("QUERY_RESULT");
const QString cParamError = QStringLiteral("QUERY_ERROR");
const QString cParamNoCommit = QStringLiteral("QUERY_NOCOMMIT");
const QString cParamLastID = QStringLiteral("QUERY_LASTID");
const QString cParamAffectedRows = QStringLiteral("QUERY_AFFECTED_ROWS");
const QString cParamRows = QStringLiteral("QUERY_ROWS");
const QString cParamWhere = QStringLiteral("QUERY_WHERE");
const QString cParamOrder = QStringLiteral("QUERY_ORDER");
const QString cParamHaving = QStringLiteral("QUERY_HAVING");

// A failed request: the QUERY_RESULT code and the QUERY_ERROR text.
struct TQueryFailure
{
    int Code;
    QString Text;
};

[[noreturn]] void RefuseQuery(int Code, const QString &Text)
{
    throw TQueryFailure{Code, Text};
}

[[noreturn]] void DbFailure(sqlite3 *Db, int Rc)
{
    RefuseQuery(cQueryDbErrorBase + (Rc & 0xFF), DatabaseErrorText(Db));
}

bool IsUserIdName(const QString &Name)
{
    return Name.compare(QLatin1String("XXXUID"), Qt::CaseInsensitive) == 0 ||
           Name.compare(QLatin1String("XXXVUID"), Qt::CaseInsensitive) == 0;
}

QString IsoDateTime(TDateTime Value)
{
    uint16_t y, mo, d, h, mi, s, ms;
    DecodeDateTime(Value, y, mo, d, h, mi, s, ms);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(mo, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(mi, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

// Rows of a result read into one flat buffer: cells with their SQLite type and value, texts and
// blobs in one byte arena, so reading costs no allocation per row.
struct TResultBuffer
{
    struct TCell
    {
        int Type;
        union {
            qint64 Int;
            double Float;
            struct
            {
                qint32 Offset, Size;
            } Bytes;
        };
    };
    std::vector<TResultColumn> Columns;
    std::vector<TCell> Cells;
    QByteArray Arena;
    int Rows = 0;
};

// A result set read a packet at a time from a statement of its own.
struct TLiveStream
{
    sqlite3_stmt *St = nullptr; // null once ended or read ahead
    std::vector<TResultColumn> Columns;
    std::vector<TZpFieldType> Types;
    std::vector<int> Sizes;
    TPackForms Forms; // of Columns, Types and Sizes
    bool RowPending = false; // the statement stands on a row not yet packed
    // Rows read ahead (the first packet at the open, the rest before the session writes), each
    // ending at its offset; they go before the statement's.
    QByteArray Ahead;
    std::vector<qsizetype> AheadEnds;
    size_t AheadNext = 0;
    qsizetype AheadFrom = 0;
    QString Error; // the read failed; every later packet says so
    QString DeclaredSql; // the definitions are the declared ones of this SQL
    QString Sql;         // of the statement, which was prepared with the read-only check on
};

} // namespace

struct TNamedQuerySession::TImpl
{
    std::unique_ptr<TDatabase> Db;
    TUserInfo User;
    // The client's result-set queries are prepared and run with the read-only check on; their
    // statements are kept apart from those prepared with it off, so that each runs as checked.
    std::unique_ptr<TReadOnlySwitch> ReadOnly;
    QHash<QString, sqlite3_stmt *> Statements, ReadOnlyStatements;
    // Names a filter or order may use, per stored SQL.
    QHash<QString, QStringList> Columns;

    std::shared_ptr<TWriterGate> Writers;
    bool HoldsWriter = false;

    // One request at a time; the idle watch takes it to roll an idle transaction back.
    std::mutex RequestLock;
    std::uint64_t IdleLimitMs = cIdleTransactionLimitMs;
    // The open transaction was rolled back for being idle; the next request hears of it.
    bool RolledBackIdle = false;
    // Writes of queries kept apart from the open transaction, made when it has ended.
    TKeptApartWrites KeptApart;
    TPasswordCheck PasswordCheck;

    // Result sets read a packet at a time, by id; the anchor keeps their datasets (which the
    // server end frees, maybe after the session) from reaching a session that is gone.
    struct TAnchor
    {
        std::mutex Lock;
        TImpl *Impl = nullptr;
    };
    std::shared_ptr<TAnchor> Anchor = std::make_shared<TAnchor>();
    std::map<int, TLiveStream> Streams;
    int NextStreamId = 1;
    // Statements of result sets read a packet at a time that have been closed, reset, by their
    // SQL: the next open of the same query takes one instead of compiling it again. All were
    // prepared with the read-only check on and are only taken with it on.
    QHash<QString, sqlite3_stmt *> SpareStreamStatements;
    static constexpr int cSpareStreamStatements = 8;
    // Queries a value of which broke its columns' declared types: they learn their definitions.
    QSet<QString> BrokenDeclarations;
    // Counts of QUERY_ROWS while the data stays the same.
    std::unique_ptr<TRowCountCache> Counts;

    sqlite3 *H() const { return Db->Handle(); }

    // The idle watch is made before the session, so that it is destroyed after it even when the
    // session lives in static storage (its destructor forgets the session there).
    TImpl()
    {
        TIdleTransactions::Get();
        Anchor->Impl = this;
    }
    ~TImpl()
    {
        {
            std::lock_guard<std::mutex> anchor(Anchor->Lock);
            Anchor->Impl = nullptr;
        }
        // After the idle watch lets go of the session (a rollback it runs ends first).
        TIdleTransactions::Get().Forget(this);
        for (auto &[id, stream] : Streams)
            sqlite3_finalize(stream.St);
        Streams.clear();
        ClearStatements();
        if (Db && !sqlite3_get_autocommit(H()))
            sqlite3_exec(H(), "ROLLBACK", nullptr, nullptr, nullptr);
        ReleaseWriterWhenDone();
        if (Db)
            WriteKeptApart();
    }

    void TakeWriter()
    {
        if (HoldsWriter)
            return;
        if (!Writers)
            Writers = WriterGateFor(Db->Path());
        if (!Writers->Acquire(cWriterWait))
            RefuseQuery(cQueryDbErrorBase + SQLITE_BUSY, QStringLiteral("database is locked"));
        HoldsWriter = true;
    }

    // The place in the queue goes with the transaction.
    void ReleaseWriterWhenDone()
    {
        if (HoldsWriter && (!Db || sqlite3_get_autocommit(H()))) {
            HoldsWriter = false;
            Writers->Release();
        }
    }

    // The statements handed out last: a request holds a few at once (the lookup, the grant, its
    // query, the count), so a full cache that is emptied mid-request spares them.
    std::array<sqlite3_stmt *, 8> Recent{};
    std::size_t RecentAt = 0;
    sqlite3_stmt *ReadingLookup = nullptr; // see Lookup

    void ClearStatements()
    {
        EndLookup();
        Recent.fill(nullptr);
        ClearStatements(Statements);
        ClearStatements(ReadOnlyStatements);
        ClearStatements(SpareStreamStatements);
    }
    // A stream's own statement of Sql, prepared with the read-only check on (which must be on).
    sqlite3_stmt *TakeStreamStatement(const QString &Sql)
    {
        if (sqlite3_stmt *st = SpareStreamStatements.take(Sql)) {
            sqlite3_clear_bindings(st);
            return st;
        }
        const QByteArray sql = Sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        const int rc = sqlite3_prepare_v3(H(), sql.constData(), int(sql.size()), 0, &st, nullptr);
        if (rc != SQLITE_OK)
            DbFailure(H(), rc);
        return st;
    }
    // A closed stream's statement, kept reset for the next open of its SQL while there is room.
    void GiveBackStreamStatement(const QString &Sql, sqlite3_stmt *St)
    {
        if (!St)
            return;
        sqlite3_reset(St);
        if (Sql.isEmpty() || SpareStreamStatements.contains(Sql) ||
            SpareStreamStatements.size() >= cSpareStreamStatements) {
            sqlite3_finalize(St);
            return;
        }
        SpareStreamStatements.insert(Sql, St);
    }
    static void ClearStatements(QHash<QString, sqlite3_stmt *> &Cache)
    {
        for (sqlite3_stmt *st : std::as_const(Cache))
            sqlite3_finalize(st);
        Cache.clear();
    }
    // Empties a full cache but for the statements handed out last.
    void EvictStatements(QHash<QString, sqlite3_stmt *> &Cache)
    {
        for (auto it = Cache.begin(); it != Cache.end();) {
            if (it.value() == ReadingLookup || std::find(Recent.begin(), Recent.end(), it.value()) != Recent.end()) {
                ++it;
                continue;
            }
            sqlite3_finalize(it.value());
            it = Cache.erase(it);
        }
    }
    sqlite3_stmt *HandOut(sqlite3_stmt *St)
    {
        Recent[RecentAt++ % Recent.size()] = St;
        return St;
    }

    // A cached statement, reset and without bindings. A stored SQL must be exactly one statement
    // with named parameters only.
    sqlite3_stmt *Prepare(const QString &Sql)
    {
        QHash<QString, sqlite3_stmt *> &cache = ReadOnly && ReadOnly->On() ? ReadOnlyStatements : Statements;
        if (sqlite3_stmt *st = cache.value(Sql)) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            return HandOut(st);
        }
        const QByteArray sql = Sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        const char *tail = nullptr;
        int rc = sqlite3_prepare_v3(H(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
        if (rc != SQLITE_OK) {
            if ((rc & 0xFF) == SQLITE_AUTH)
                RefuseQuery(cQueryBadRequest, QStringLiteral("A result-set query may only read data"));
            DbFailure(H(), rc);
        }
        if (!st)
            RefuseQuery(cQueryServerError, QStringLiteral("The stored SQL of the query is empty"));
        // Whatever follows the statement must be empty (blanks, comments, a semicolon).
        if (tail && *tail) {
            sqlite3_stmt *next = nullptr;
            rc = sqlite3_prepare_v2(H(), tail, -1, &next, nullptr);
            sqlite3_finalize(next);
            if (rc != SQLITE_OK || next) {
                sqlite3_finalize(st);
                RefuseQuery(cQueryServerError, QStringLiteral("The stored SQL of the query is more than one statement"));
            }
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
            const char *name = sqlite3_bind_parameter_name(st, i);
            if (!name || name[0] == '?') {
                sqlite3_finalize(st);
                RefuseQuery(cQueryServerError, QStringLiteral("The stored SQL of the query uses unnamed parameters"));
            }
        }
        if (cache.size() >= cMaxCachedStatements)
            EvictStatements(cache);
        cache.insert(Sql, st);
        return HandOut(st);
    }

    // Binds every parameter the SQL names: XXXUID/XXXVUID to the session's user, XXXZEPHROIP to the
    // client's address, the others to the
    // request's parameter of that name (case-insensitive). A name the request lacks is refused
    // rather than bound NULL, so that a misspelt parameter cannot silently widen a query.
    // Key (when given) gets every bound value, in order (TRowCountCache).
    void Bind(sqlite3_stmt *St, TZpParams *Params, QByteArray *Key = nullptr)
    {
        for (int i = 1; i <= sqlite3_bind_parameter_count(St); ++i) {
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(St, i) + 1);
            int rc = SQLITE_OK;
            if (IsUserIdName(name)) {
                rc = sqlite3_bind_int64(St, i, User.Id);
                if (Key)
                    TRowCountCache::KeyInt(*Key, User.Id);
            } else if (name.compare(QLatin1String("XXXZEPHROIP"), Qt::CaseInsensitive) == 0) {
                const QByteArray v = User.PeerAddress.toUtf8();
                rc = sqlite3_bind_text(St, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                if (Key)
                    TRowCountCache::KeyText(*Key, v.constData(), int(v.size()));
            } else {
                TZpParam *p = Params->FindParam(name);
                // A list parameter ("*NAME", a list of quoted texts) is bound as one text: the
                // stored query compares with it and never runs it.
                if (!p)
                    p = Params->FindParam(QLatin1Char('*') + name);
                if (!p)
                    RefuseQuery(cQueryBadRequest, QStringLiteral("The query needs the parameter \"%1\"").arg(name));
                rc = BindParam(St, i, p, Key);
            }
            if (rc != SQLITE_OK)
                DbFailure(H(), rc);
        }
    }

    static int BindParam(sqlite3_stmt *St, int I, TZpParam *P, QByteArray *Key)
    {
        const auto integer = [&](qint64 V) {
            if (Key)
                TRowCountCache::KeyInt(*Key, V);
            return sqlite3_bind_int64(St, I, V);
        };
        const auto text = [&](const QByteArray &V) {
            if (Key)
                TRowCountCache::KeyText(*Key, V.constData(), int(V.size()));
            return sqlite3_bind_text(St, I, V.constData(), int(V.size()), SQLITE_TRANSIENT);
        };
        if (P->IsNull()) {
            if (Key)
                TRowCountCache::KeyNull(*Key);
            return sqlite3_bind_null(St, I);
        }
        switch (P->DataType()) {
        case ftBoolean:
            return integer(P->AsBoolean() ? 1 : 0);
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
        case ftShortint: case ftByte:
            return integer(P->AsLargeInt());
        case ftFloat: case ftCurrency: case ftSingle: {
            const double v = P->AsFloat();
            if (Key)
                TRowCountCache::KeyFloat(*Key, v);
            return sqlite3_bind_double(St, I, v);
        }
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
            return text(IsoDateTime(P->AsDateTime()).toUtf8());
        case ftBlob: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftOraBlob: {
            const QByteArray v = P->AsBytes();
            if (Key)
                TRowCountCache::KeyBlob(*Key, v.constData(), int(v.size()));
            return sqlite3_bind_blob(St, I, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        default:
            return text(P->AsString().toUtf8());
        }
    }

    // Before a request: one whose open transaction was rolled back for idleness hears of it, and
    // the request is not carried out (its work would go on where the rolled back work is missing).
    void BeginRequest()
    {
        TIdleTransactions::Get().Forget(this);
        if (RolledBackIdle) {
            RolledBackIdle = false;
            RefuseQuery(cQueryIdleRolledBack,
                        QStringLiteral("The open transaction was rolled back after %1 s without a request; its work "
                                       "is lost")
                            .arg(IdleLimitMs / 1000.0));
        }
    }

    // After a request: a transaction left open is watched for idleness.
    void EndRequest() noexcept
    {
        try {
            if (HoldsWriter || !sqlite3_get_autocommit(H()))
                TIdleTransactions::Get().Watch(this, &RequestLock, IdleLimitMs, [this] { RollBackIdle(); });
        } catch (...) {
            // Without memory for the watch the transaction waits for its commit or the session's end.
        }
    }

    void RollBackIdle()
    {
        ReadStreamsAhead();
        if (!sqlite3_get_autocommit(H()))
            sqlite3_exec(H(), "ROLLBACK", nullptr, nullptr, nullptr);
        ReleaseWriterWhenDone();
        RolledBackIdle = true;
        WriteKeptApart();
    }

    void WriteKeptApart() noexcept
    {
        KeptApart.WriteAll(H(), [this] { TakeWriter(); }, [this] { ReleaseWriterWhenDone(); });
    }

    // The stored SQL of (name, action), checked against the user's grant; Writes: whether the row
    // lets the result-set query write; NoCommit: whether a command may leave its transaction open.
    // KeepReading: a granted query's statement stays on its row until EndLookup, so that a result
    // read right after it shares its read transaction instead of beginning one of its own.
    QString Lookup(const QString &Name, int Action, bool *Writes = nullptr, bool *NoCommit = nullptr,
                   bool KeepReading = false)
    {
        // The row and the user's grant in one statement: one read of the database, not two.
        sqlite3_stmt *st = Prepare(QStringLiteral(
            "SELECT sql, writes, nocommit, EXISTS (SELECT 1 FROM query_grants WHERE query_name = :name AND "
            "user_id = :user) FROM named_queries WHERE name = :name AND action = :action"));
        const QByteArray name = Name.toUtf8();
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":name"), name.constData(), int(name.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":user"), User.Id);
        sqlite3_bind_int(st, sqlite3_bind_parameter_index(st, ":action"), Action);
        const int rc = sqlite3_step(st);
        QString sql;
        bool granted = false;
        if (rc == SQLITE_ROW) {
            sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                    sqlite3_column_bytes(st, 0));
            if (Writes)
                *Writes = sqlite3_column_int(st, 1) == 1;
            if (NoCommit)
                *NoCommit = sqlite3_column_int(st, 2) == 1;
            granted = sqlite3_column_int(st, 3) == 1;
        }
        if (KeepReading && rc == SQLITE_ROW && granted) {
            EndLookup();
            ReadingLookup = st;
        } else {
            sqlite3_reset(st);
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            DbFailure(H(), rc);
        if (rc == SQLITE_DONE)
            RefuseQuery(cQueryUnknown, QStringLiteral("Unknown query \"%1\" with action %2").arg(Name).arg(Action));
        if (!granted)
            RefuseQuery(cQueryNoRights, QStringLiteral("No rights for the query \"%1\"").arg(Name));
        return sql;
    }

    void EndLookup() noexcept
    {
        if (ReadingLookup)
            sqlite3_reset(std::exchange(ReadingLookup, nullptr));
    }

    bool HasGrant(const QString &Name)
    {
        sqlite3_stmt *st = Prepare(QStringLiteral("SELECT 1 FROM query_grants WHERE query_name = :name AND user_id = :user"));
        const QByteArray name = Name.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, User.Id);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            DbFailure(H(), rc);
        return rc == SQLITE_ROW;
    }

    // The names a filter may use: the result's column names and the table columns they come from.
    const QStringList &ColumnsOf(const QString &StoredSql)
    {
        auto it = Columns.constFind(StoredSql);
        if (it != Columns.constEnd())
            return *it;
        sqlite3_stmt *st = Prepare(StoredSql);
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            names << QString::fromUtf8(sqlite3_column_name(st, i));
            if (const char *origin = sqlite3_column_origin_name(st, i))
                names << QString::fromUtf8(origin);
        }
        names.removeDuplicates();
        return *Columns.insert(StoredSql, names);
    }

    // The stored SQL with the request's filter and order put in through the filter gate.
    QString FinalSql(const QString &StoredSql, TZpParams *Params)
    {
        QString where, order;
        for (int i = 0; i < Params->Count(); ++i) {
            TZpParam *p = Params->Items(i);
            if (p->IsNull())
                continue;
            if (p->Name().left(11).compare(cParamWhere, Qt::CaseInsensitive) == 0) {
                const QString text = p->AsString();
                if (!text.trimmed().isEmpty())
                    where += TranslateWhere(text, ColumnsOf(StoredSql));
            } else if (p->Name().compare(cParamOrder, Qt::CaseInsensitive) == 0) {
                const QString text = p->AsString();
                if (!text.trimmed().isEmpty())
                    order += TranslateOrder(text, ColumnsOf(StoredSql));
            } else if (p->Name().compare(cParamHaving, Qt::CaseInsensitive) == 0) {
                if (!p->AsString().trimmed().isEmpty())
                    RefuseQuery(cQueryBadRequest, QStringLiteral("QUERY_HAVING is not accepted"));
            }
        }
        if (where.isEmpty() && order.isEmpty())
            return StoredSql;
        return InsertAtMarkers(StoredSql, where, order);
    }

    void ReadRows(sqlite3_stmt *St, TResultBuffer &B)
    {
        // Described once stepped: a statement prepared before the schema changed is prepared
        // again only at its first step, and describes the old columns until then.
        int rc = sqlite3_step(St);
        B.Columns = DescribeColumns(St);
        const int n = int(B.Columns.size());
        for (; rc == SQLITE_ROW; rc = sqlite3_step(St)) {
            ++B.Rows;
            for (int c = 0; c < n; ++c) {
                NoteValue(St, c, B.Columns[size_t(c)]);
                TResultBuffer::TCell cell{};
                cell.Type = sqlite3_column_type(St, c);
                switch (cell.Type) {
                case SQLITE_INTEGER:
                    cell.Int = sqlite3_column_int64(St, c);
                    break;
                case SQLITE_FLOAT:
                    cell.Float = sqlite3_column_double(St, c);
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const void *p = cell.Type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(St, c))
                                                             : sqlite3_column_blob(St, c);
                    const int size = sqlite3_column_bytes(St, c);
                    if (B.Arena.size() + size > INT32_MAX)
                        RefuseQuery(cQueryServerError, QStringLiteral("The result is too large"));
                    cell.Bytes.Offset = qint32(B.Arena.size());
                    cell.Bytes.Size = size;
                    if (size > 0)
                        B.Arena.append(static_cast<const char *>(p), size);
                    break;
                }
                default:
                    break;
                }
                B.Cells.push_back(cell);
            }
        }
        if (rc != SQLITE_DONE)
            DbFailure(H(), rc);
    }

    static TZpDataSet *MakeDataSet(const TResultBuffer &B)
    {
        auto ds = std::make_unique<TMemoryDS>(nullptr);
        std::vector<TZpFieldType> types;
        const QStringList names = FieldNamesOf(B.Columns);
        for (size_t c = 0; c < B.Columns.size(); ++c) {
            int size = 0;
            const TZpFieldType type = FieldTypeOf(B.Columns[c], size);
            types.push_back(type);
            ds->FieldDefs()->Add(names[qsizetype(c)], type, size);
        }
        ds->SetCapacity(B.Rows);
        ds->Open();
        // Nothing is bound to the new dataset yet: no data events per value.
        ds->DisableControls();
        const size_t n = B.Columns.size();
        for (int r = 0; r < B.Rows; ++r) {
            ds->Append();
            for (size_t c = 0; c < n; ++c) {
                const auto &cell = B.Cells[size_t(r) * n + c];
                TZpField *f = ds->Fields()->Fields(int(c));
                const char *bytes = B.Arena.constData() + (cell.Type == SQLITE_TEXT || cell.Type == SQLITE_BLOB
                                                               ? cell.Bytes.Offset
                                                               : 0);
                switch (cell.Type) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    if (types[c] == ftInteger || types[c] == ftLargeint)
                        f->SetAsLargeInt(cell.Int);
                    else if (types[c] == ftFloat)
                        f->SetAsFloat(double(cell.Int));
                    else
                        f->SetAsString(QString::number(cell.Int));
                    break;
                case SQLITE_FLOAT:
                    if (types[c] == ftFloat)
                        f->SetAsFloat(cell.Float);
                    else
                        f->SetAsString(QString::number(cell.Float, 'g', 17));
                    break;
                case SQLITE_TEXT:
                    if (types[c] == ftDateTime) {
                        TDateTime dt = 0;
                        ParseIsoDateTime(bytes, cell.Bytes.Size, dt);
                        f->SetAsDateTime(dt);
                    } else if (types[c] == ftBlob) {
                        f->SetAsBytes(QByteArray(bytes, cell.Bytes.Size));
                    } else {
                        f->SetAsString(QString::fromUtf8(bytes, cell.Bytes.Size));
                    }
                    break;
                case SQLITE_BLOB:
                    f->SetAsBytes(QByteArray(bytes, cell.Bytes.Size));
                    break;
                default:
                    break;
                }
            }
            ds->Post();
        }
        ds->First();
        ds->EnableControls();
        return ds.release();
    }

    // A result set whose rows the client reads in UTF-8 is packed straight from the statement.
    // All at once: one pass packs and learns the field definitions; should a value not have
    // gone in the form its field's type gives (a column of mixed kinds), the general way reads
    // it again. In packets: a first pass over a second statement in the same read transaction
    // learns the definitions, and the rows are then packed from the first a packet at a time.
    TZpDataSet *RunResultSet(TZpParams *Params, const QString &StoredSql, const TResultDelivery &Delivery)
    {
        const QString sql = FinalSql(StoredSql, Params);
        TReadOnlyGuard guard(*ReadOnly);
        sqlite3_stmt *st = Prepare(sql);
        if (!sqlite3_stmt_readonly(st))
            RefuseQuery(cQueryBadRequest, QStringLiteral("A result-set query may only read data"));
        Bind(st, Params);
        TResultBuffer buffer;
        try {
            if (Delivery.Utf8Rows) {
                TZpDataSet *ds =
                    Delivery.Packets ? OpenStream(st, sql, Params, Delivery.FirstRows) : PackEverything(st);
                if (ds)
                    return ds;
                sqlite3_reset(st); // the general way, from the start
            }
            ReadRows(st, buffer);
        } catch (const TQueryFailure &f) {
            sqlite3_reset(st);
            if (f.Code == cQueryDbErrorBase + SQLITE_AUTH)
                RefuseQuery(cQueryBadRequest, QStringLiteral("A result-set query may only read data"));
            throw;
        }
        sqlite3_reset(st);
        return MakeDataSet(buffer);
    }

    // Every row at once; nullptr when the general way must decide the forms. A large result is
    // read on this thread and packed on a few (PackAllRows).
    TZpDataSet *PackEverything(sqlite3_stmt *St)
    {
        int rc = SQLITE_DONE;
        TPackedResult packed = PackAllRows(St, cAllRowsLimit, rc);
        if (rc != SQLITE_DONE)
            DbFailure(H(), rc);
        sqlite3_reset(St);
        if (packed.DatesUndecided) {
            packed = TPackedResult();
            return PackInOnePass(St);
        }
        return PackedDataSet(packed.Columns, std::move(packed.Parts), packed.Count);
    }

    // The same in one pass in row order on this thread.
    TZpDataSet *PackInOnePass(sqlite3_stmt *St)
    {
        int rc = sqlite3_step(St);
        std::vector<TResultColumn> columns = DescribeColumns(St);
        TPackedRows rows;
        int count = 0;
        for (; rc == SQLITE_ROW; rc = sqlite3_step(St)) {
            if (count < cAllRowsLimit) {
                rows.AppendLearning(St, columns);
            } else {
                // Rows past what one reply carries still count, and still decide the definitions.
                NoteRow(St, columns);
            }
            ++count;
        }
        if (rc != SQLITE_DONE)
            DbFailure(H(), rc);
        sqlite3_reset(St);
        return PackedDataSet(columns, rows.TakeParts(), count);
    }

    // The result set of rows packed in the forms the findings give; nullptr when a value went in
    // another form.
    static TZpDataSet *PackedDataSet(const std::vector<TResultColumn> &Columns, std::vector<QByteArray> Parts,
                                     int Count)
    {
        std::vector<TZpFieldType> types;
        for (const TResultColumn &col : Columns) {
            int size = 0;
            types.push_back(FieldTypeOf(col, size));
        }
        if (!TPackedRows::LearnedFormsHold(Columns, types))
            return nullptr;
        auto ds = std::make_unique<TStreamedResult>(Columns, Count);
        ds->SetRows(std::move(Parts));
        return ds.release();
    }

    // A statement that counts the rows a query yields, bound, with its text and bound values.
    struct TCounter
    {
        sqlite3_stmt *St = nullptr;
        QString Sql;
        QByteArray Values;
    };

    // The statement that counts the rows a query yields, bound; St nullptr when the count cannot
    // be put around it (a trailing semicolon or the like). Counted in the form SQLite counts
    // fastest where that prepares. Prepared with the read-only check on.
    TCounter PrepareCount(const QString &Sql, TZpParams *Params)
    {
        TCounter counter;
        const auto prepareCount = [&](const QString &Counted) {
            counter.Sql = QStringLiteral("SELECT count(*) FROM (\n%1\n)").arg(Counted);
            QByteArrayList called;
            ReadOnly->NoteFunctions(&called);
            const TAtScopeEnd noted([this] { ReadOnly->NoteFunctions(nullptr); });
            try {
                counter.St = Prepare(counter.Sql);
            } catch (const TQueryFailure &) {
                counter.St = nullptr;
            }
            // Compiled now (a compile always names count).
            if (counter.St && !called.isEmpty())
                Counts->Learn(counter.Sql, called);
        };
        const QString counting = CountingSql(Sql);
        prepareCount(counting);
        if (!counter.St && counting != Sql)
            prepareCount(Sql);
        if (counter.St)
            Bind(counter.St, Params, &counter.Values);
        return counter;
    }

    // The count of a statement PrepareCount made, in the open read transaction: the one kept for
    // the same statement and values while the data is the same, else counted (and kept).
    qint64 CountRows(const TCounter &Counter)
    {
        const TRowCountCache::TState state = Counts->State();
        // An expired statement (a function or collation defined anew) compiles anew at its step.
        if (!sqlite3_expired(Counter.St))
            if (const std::optional<qint64> kept = Counts->Find(Counter.Sql, Counter.Values, state)) {
                sqlite3_reset(Counter.St);
                return *kept;
            }
        QByteArrayList called;
        ReadOnly->NoteFunctions(&called);
        const int rc = sqlite3_step(Counter.St);
        ReadOnly->NoteFunctions(nullptr);
        if (rc != SQLITE_ROW) {
            sqlite3_reset(Counter.St);
            DbFailure(H(), rc);
        }
        // Compiled anew at the step (the schema changed): what it calls now decides.
        if (!called.isEmpty())
            Counts->Learn(Counter.Sql, called);
        const qint64 count = sqlite3_column_int64(Counter.St, 0);
        sqlite3_reset(Counter.St);
        Counts->Keep(Counter.Sql, Counter.Values, state, count);
        return count;
    }

    // Stands the result set's own statement on its first row with definitions that hold for every
    // row: the declared ones when every column declares a bounding type (the rows are then only
    // counted), else learned from the values in the same snapshot. nullptr when a column is of a
    // kind the general way packs.
    TZpDataSet *OpenStream(sqlite3_stmt *St, const QString &Sql, TZpParams *Params, int FirstRows)
    {
        // A statement of its own, apart from the cache: it stays open between requests.
        int rc = SQLITE_OK;
        sqlite3_stmt *own = TakeStreamStatement(Sql);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> ownGuard(own, sqlite3_finalize);
        Bind(own, Params);
        // Its first step begins the read transaction the count or the learning pass then shares.
        const int first = sqlite3_step(own);
        if (first != SQLITE_ROW && first != SQLITE_DONE)
            DbFailure(H(), first);
        // Described from the stepped statement: one prepared before the schema changed (the
        // session's cached one, a kept stream statement) is prepared again only at its first
        // step and describes the old columns until then.
        std::vector<TResultColumn> columns = DescribeColumns(own);
        std::vector<TZpFieldType> types;
        std::vector<int> sizes;
        qint64 count = -1;
        const bool declared = AllDeclared(columns) && !BrokenDeclarations.contains(Sql);
        // Counted only when the first packet leaves rows behind: a result it holds whole is
        // counted by packing it.
        const TCounter counter = declared && first == SQLITE_ROW ? PrepareCount(Sql, Params) : TCounter{};
        if (declared && (counter.St || first == SQLITE_DONE)) {
            count = 0;
            for (const TResultColumn &col : columns) {
                int size = 0;
                types.push_back(col.DeclField != ftUnknown ? col.DeclField : FieldTypeOf(col, size));
                sizes.push_back(col.DeclField != ftUnknown ? col.DeclSize : size);
            }
        } else {
            count = 0;
            if (first == SQLITE_ROW) {
                while ((rc = sqlite3_step(St)) == SQLITE_ROW) {
                    NoteRow(St, columns);
                    ++count;
                }
                if (rc != SQLITE_DONE)
                    DbFailure(H(), rc);
            }
            sqlite3_reset(St);
            for (const TResultColumn &col : columns)
                if (!PacksAsItsType(col))
                    return nullptr;
            for (const TResultColumn &col : columns) {
                int size = 0;
                types.push_back(FieldTypeOf(col, size));
                sizes.push_back(size);
            }
        }
        if (first == SQLITE_DONE || (!counter.St && count == 0)) {
            auto ds = std::make_unique<TStreamedResult>(columns, types, sizes, 0);
            ds->SetRows(QByteArray());
            return ds.release();
        }
        TLiveStream stream;
        stream.Columns = std::move(columns);
        stream.Types = std::move(types);
        stream.Sizes = std::move(sizes);
        stream.Forms = TPackForms(stream.Columns, stream.Types, stream.Sizes);
        stream.RowPending = true;
        if (declared) {
            stream.DeclaredSql = Sql;
            // The first packet now: a value there that breaks its declaration has not left yet, and
            // the open starts again learning the definitions.
            TPackedRows rows;
            for (int n = 0; n < FirstRows && stream.RowPending; ++n) {
                if (!rows.AppendAs(own, stream.Forms)) {
                    BrokenDeclarations.insert(Sql);
                    ownGuard.reset();
                    return OpenStream(St, Sql, Params, FirstRows);
                }
                stream.AheadEnds.push_back(rows.Size());
                rc = sqlite3_step(own);
                if (rc == SQLITE_DONE)
                    stream.RowPending = false;
                else if (rc != SQLITE_ROW)
                    DbFailure(H(), rc);
            }
            stream.Ahead = rows.Take();
            if (counter.St)
                count = stream.RowPending ? CountRows(counter) : qint64(stream.AheadEnds.size());
            if (!stream.RowPending) {
                ownGuard.reset();
                own = nullptr;
            }
        }
        auto ds = std::make_unique<TStreamedResult>(stream.Columns, stream.Types, stream.Sizes,
                                                    int(std::min<qint64>(count, INT32_MAX)));
        stream.St = ownGuard.release();
        stream.Sql = Sql;
        const int id = NextStreamId++;
        Streams.emplace(id, std::move(stream));
        // Nothing may fail past this point: the dataset's release takes the request lock.
        std::shared_ptr<TAnchor> anchor = Anchor;
        ds->SetPacker(
            [anchor, id](std::int32_t MaxRows, bool &AtEnd) {
                std::lock_guard<std::mutex> a(anchor->Lock);
                if (!anchor->Impl)
                    throw Exception(QStringLiteral("The query's session has ended"));
                std::lock_guard<std::mutex> request(anchor->Impl->RequestLock);
                return anchor->Impl->PackStream(id, MaxRows, AtEnd);
            },
            [anchor, id] {
                std::lock_guard<std::mutex> a(anchor->Lock);
                if (!anchor->Impl)
                    return;
                std::lock_guard<std::mutex> request(anchor->Impl->RequestLock);
                anchor->Impl->CloseStream(id);
            });
        return ds.release();
    }

    // A value that does not fit the definitions the stream began with. Declared ones: the session
    // learns that query's definitions from its values from then on.
    QString Misfit(const TLiveStream &S)
    {
        if (S.DeclaredSql.isEmpty())
            return QStringLiteral("The query's rows changed while they were sent; open it again");
        if (BrokenDeclarations.size() >= 256)
            BrokenDeclarations.clear();
        BrokenDeclarations.insert(S.DeclaredSql);
        return QStringLiteral("A value of the query does not fit its column's declared type; open it again");
    }

    void EndStream(TLiveStream &S, const QString &Error = QString())
    {
        sqlite3_finalize(S.St);
        S.St = nullptr;
        S.RowPending = false;
        if (S.Error.isEmpty())
            S.Error = Error;
    }

    // The next packet of the stream; AtEnd once no row is left.
    QByteArray PackStream(int Id, std::int32_t MaxRows, bool &AtEnd)
    {
        auto it = Streams.find(Id);
        if (it == Streams.end())
            throw Exception(QStringLiteral("The query's rows are no longer open"));
        TLiveStream &s = it->second;
        if (MaxRows < 0)
            MaxRows = cAllRowsLimit;
        if (!s.Error.isEmpty())
            throw Exception(s.Error);
        // Rows read ahead first.
        const size_t last = std::min(s.AheadEnds.size(), s.AheadNext + size_t(MaxRows));
        const qsizetype to = last > s.AheadNext ? s.AheadEnds[last - 1] : s.AheadFrom;
        QByteArray ahead = s.Ahead.mid(s.AheadFrom, to - s.AheadFrom);
        std::int32_t packed = std::int32_t(last - s.AheadNext);
        s.AheadNext = last;
        s.AheadFrom = to;
        if (s.AheadNext >= s.AheadEnds.size()) {
            s.Ahead.clear();
            s.AheadEnds.clear();
            s.AheadNext = 0;
            s.AheadFrom = 0;
        }
        TPackedRows rows;
        while (s.St && s.RowPending && packed < MaxRows) {
            if (!rows.AppendAs(s.St, s.Forms)) {
                EndStream(s, Misfit(s));
                throw Exception(s.Error);
            }
            ++packed;
            // One row ahead: the packet that takes the last row says that it is the last.
            const int rc = sqlite3_step(s.St);
            if (rc == SQLITE_DONE) {
                EndStream(s);
            } else if (rc != SQLITE_ROW) {
                EndStream(s, DatabaseErrorText(H()));
                throw Exception(s.Error);
            }
        }
        AtEnd = !s.St && s.AheadEnds.empty();
        return ahead.isEmpty() ? rows.Take() : ahead + rows.Take();
    }

    void CloseStream(int Id)
    {
        auto it = Streams.find(Id);
        if (it == Streams.end())
            return;
        GiveBackStreamStatement(it->second.Sql, it->second.St);
        Streams.erase(it);
    }

    // Before the session writes, commits or rolls back: open result sets read their remaining rows
    // ahead, so that they neither see the change nor hold a snapshot the write cannot pass.
    void ReadStreamsAhead()
    {
        for (auto &[id, s] : Streams) {
            if (!s.St)
                continue;
            TPackedRows rows;
            const qsizetype base = s.Ahead.size();
            while (s.RowPending) {
                if (!rows.AppendAs(s.St, s.Forms)) {
                    EndStream(s, Misfit(s));
                    break;
                }
                s.AheadEnds.push_back(base + rows.Size());
                const int rc = sqlite3_step(s.St);
                if (rc == SQLITE_DONE) {
                    EndStream(s);
                } else if (rc != SQLITE_ROW) {
                    EndStream(s, DatabaseErrorText(H()));
                }
            }
            s.Ahead += rows.Take();
            EndStream(s);
        }
    }

    // A result-set query whose row lets it write (a statement with RETURNING): in a transaction of
    // its own, committed when every row was read and rolled back on any failure. Filters and
    // orders are refused, and so is a request while the session's own transaction is open, unless
    // the query is kept apart from it.
    TZpDataSet *RunWritingResultSet(TZpParams *Params, const QString &StoredSql, bool KeptApartQuery)
    {
        if (FinalSql(StoredSql, Params) != StoredSql)
            RefuseQuery(cQueryBadRequest, QStringLiteral("A writing query takes no filter or order"));
        ReadStreamsAhead();
        if (!sqlite3_get_autocommit(H()) && !KeptApartQuery)
            RefuseQuery(cQueryBadRequest, QStringLiteral("A writing query needs a transaction of its own"));
        sqlite3_stmt *st = Prepare(StoredSql);
        Bind(st, Params);
        if (!sqlite3_get_autocommit(H()))
            return RunKeptApart(st);
        TakeWriter();
        int rc = sqlite3_exec(H(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            ReleaseWriterWhenDone();
            DbFailure(H(), rc);
        }
        TResultBuffer buffer;
        try {
            ReadRows(st, buffer);
            sqlite3_reset(st);
            EndTransaction(true);
        } catch (...) {
            sqlite3_reset(st);
            if (!sqlite3_get_autocommit(H()))
                sqlite3_exec(H(), "ROLLBACK", nullptr, nullptr, nullptr);
            ReleaseWriterWhenDone();
            throw;
        }
        return MakeDataSet(buffer);
    }

    // Inside the session's open transaction: the statement runs in a savepoint, so that its checks
    // and its rows answer now, and is undone there; the same statement with the same values is
    // written when the transaction has ended.
    TZpDataSet *RunKeptApart(sqlite3_stmt *St)
    {
        int rc = sqlite3_exec(H(), "SAVEPOINT kept_apart", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_reset(St);
            DbFailure(H(), rc);
        }
        TResultBuffer buffer;
        try {
            ReadRows(St, buffer);
        } catch (...) {
            sqlite3_reset(St);
            sqlite3_exec(H(), "ROLLBACK TO kept_apart; RELEASE kept_apart", nullptr, nullptr, nullptr);
            throw;
        }
        sqlite3_reset(St);
        rc = sqlite3_exec(H(), "ROLLBACK TO kept_apart; RELEASE kept_apart", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            DbFailure(H(), rc);
        if (!KeptApart.Keep(St))
            RefuseQuery(cQueryServerError, QStringLiteral("Out of memory for a write kept apart"));
        return MakeDataSet(buffer);
    }

    void EndTransaction(bool Commit)
    {
        if (sqlite3_get_autocommit(H()))
            return;
        const int rc = sqlite3_exec(H(), Commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        ReleaseWriterWhenDone();
        if (sqlite3_get_autocommit(H()))
            WriteKeptApart();
        if (rc != SQLITE_OK)
            DbFailure(H(), rc);
    }

    static bool IsInsert(const QString &Sql)
    {
        const QString s = Sql.trimmed();
        return s.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) ||
               s.startsWith(QLatin1String("REPLACE"), Qt::CaseInsensitive);
    }

    void RunCommand(TZpParams *Params, const QString &StoredSql, bool MayStayOpen, qint64 &LastId, qint64 &Affected)
    {
        // The client sends QUERY_NOCOMMIT (as 0) exactly when the caller ends the work itself;
        // only a query marked for it may leave its transaction open.
        const bool noCommit = Params->FindParam(cParamNoCommit) != nullptr;
        if (noCommit && !MayStayOpen)
            RefuseQuery(cQueryBadRequest, QStringLiteral("The query may not leave its transaction open (QUERY_NOCOMMIT)"));
        const QString sql = FinalSql(StoredSql, Params);
        sqlite3_stmt *st = Prepare(sql);
        Bind(st, Params);
        const bool startedHere = sqlite3_get_autocommit(H());
        if (startedHere) {
            TakeWriter();
            const int rc = sqlite3_exec(H(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                ReleaseWriterWhenDone();
                DbFailure(H(), rc);
            }
        }
        try {
            const qint64 rowidBefore = sqlite3_last_insert_rowid(H());
            bool returned = false;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                // A writing statement's RETURNING: the first row's first integer is the id.
                if (!returned && !sqlite3_stmt_readonly(st) && sqlite3_column_type(st, 0) == SQLITE_INTEGER) {
                    LastId = sqlite3_column_int64(st, 0);
                    returned = true;
                }
            }
            if (rc != SQLITE_DONE)
                DbFailure(H(), rc);
            // SQLite keeps the count of the last writing statement; a reading one changed nothing.
            Affected = sqlite3_stmt_readonly(st) ? 0 : sqlite3_changes64(H());
            sqlite3_reset(st);
            if (!returned && IsInsert(StoredSql) && (Affected > 0 || sqlite3_last_insert_rowid(H()) != rowidBefore))
                LastId = sqlite3_last_insert_rowid(H());
            if (!noCommit)
                EndTransaction(true);
        } catch (...) {
            sqlite3_reset(st);
            // Work of earlier uncommitted commands stays for the client's commit or rollback; only
            // a transaction begun for this command alone is undone here.
            if (startedHere && !noCommit && !sqlite3_get_autocommit(H()))
                sqlite3_exec(H(), "ROLLBACK", nullptr, nullptr, nullptr);
            ReleaseWriterWhenDone();
            throw;
        }
    }
};

namespace {

void SetOutput(TZpParams *Params, const QString &Name, const Variant &Value)
{
    // The value only: the parameter keeps the type the client gave it.
    if (TZpParam *p = Params->FindParam(Name))
        p->SetValue(Value);
}

void SetResult(TZpParams *Params, int Code, const QString &Error)
{
    SetOutput(Params, cParamResult, Variant(Code));
    SetOutput(Params, cParamError, Variant(Error));
}

Variant IdValue(qint64 V)
{
    if (V >= INT32_MIN && V <= INT32_MAX)
        return Variant(int(V));
    return Variant(static_cast<long long>(V));
}

// QUERY_NAME and QUERY_ACTION of a request.
void ReadControl(TZpParams *Params, QString &Name, int &Action)
{
    TZpParam *name = Params->FindParam(cParamName);
    TZpParam *action = Params->FindParam(cParamAction);
    if (!name || name->IsNull() || name->AsString().isEmpty())
        RefuseQuery(cQueryBadRequest, QStringLiteral("The request has no QUERY_NAME"));
    if (!action || action->IsNull())
        RefuseQuery(cQueryBadRequest, QStringLiteral("The request has no QUERY_ACTION"));
    Name = name->AsString();
    try {
        Action = action->AsInteger();
    } catch (const Exception &) {
        RefuseQuery(cQueryBadRequest, QStringLiteral("QUERY_ACTION is not a number"));
    }
}

} // namespace

TNamedQuerySession::TNamedQuerySession(std::unique_ptr<TDatabase> Db, const TUserInfo &User, int IdleLimitMs,
                                       TPasswordCheck PasswordCheck)
    : FImpl(std::make_unique<TImpl>())
{
    if (!Db)
        throw EDatabase(QStringLiteral("A query session needs a database connection"));
    FImpl->Db = std::move(Db);
    FImpl->ReadOnly = std::make_unique<TReadOnlySwitch>(FImpl->H());
    FImpl->Counts = std::make_unique<TRowCountCache>(FImpl->H());
    FImpl->User = User;
    FImpl->IdleLimitMs = std::uint64_t(std::max(IdleLimitMs, 1));
    if (PasswordCheck) {
        FImpl->PasswordCheck = std::move(PasswordCheck);
        RegisterPasswordTest(FImpl->H(), &FImpl->PasswordCheck);
    }
}

TNamedQuerySession::~TNamedQuerySession() = default;

const TUserInfo &TNamedQuerySession::User() const
{
    return FImpl->User;
}

const QString &TNamedQuerySession::DatabasePath() const
{
    return FImpl->Db->Path();
}

TDatabase *TNamedQuerySession::TransactionDatabase() const
{
    return InTransaction() ? FImpl->Db.get() : nullptr;
}

bool TNamedQuerySession::InTransaction() const
{
    std::lock_guard<std::mutex> request(FImpl->RequestLock);
    return !sqlite3_get_autocommit(FImpl->H());
}

bool TNamedQuerySession::HasGrant(const QString &QueryName)
{
    std::lock_guard<std::mutex> request(FImpl->RequestLock);
    try {
        return FImpl->HasGrant(QueryName);
    } catch (const TQueryFailure &) {
        return false;
    }
}

TZpDataSet *TNamedQuerySession::Open(TZpParams *Params)
{
    return Open(Params, TResultDelivery{});
}

TZpDataSet *TNamedQuerySession::Open(TZpParams *Params, const TResultDelivery &Delivery)
{
    if (!Params)
        return nullptr;
    std::lock_guard<std::mutex> request(FImpl->RequestLock);
    const TAtScopeEnd idle([this] { FImpl->EndRequest(); });
    const TAtScopeEnd endLookup([this] { FImpl->EndLookup(); });
    try {
        FImpl->BeginRequest();
        QString name;
        int action = 0;
        ReadControl(Params, name, action);
        bool writes = false, keptApart = false;
        const QString stored = FImpl->Lookup(name, action, &writes, &keptApart, true);
        if (writes)
            FImpl->EndLookup(); // a write must not begin from the lookup's snapshot
        TZpDataSet *ds = writes ? FImpl->RunWritingResultSet(Params, stored, keptApart)
                                : FImpl->RunResultSet(Params, stored, Delivery);
        FImpl->EndLookup();
        auto *streamed = dynamic_cast<TStreamedResult *>(ds);
        SetOutput(Params, cParamRows, Variant(streamed ? streamed->ResultRows() : ds->RecordCount()));
        SetResult(Params, cQueryOk, QString());
        return ds;
    } catch (const TQueryFailure &f) {
        SetResult(Params, f.Code, f.Text);
    } catch (const ESqlFilter &e) {
        SetResult(Params, cQueryBadRequest, e.Message);
    } catch (const Exception &e) {
        SetResult(Params, cQueryServerError, e.Message);
    }
    return nullptr;
}

void TNamedQuerySession::Execute(TZpParams *Params)
{
    if (!Params)
        return;
    std::lock_guard<std::mutex> request(FImpl->RequestLock);
    const TAtScopeEnd idle([this] { FImpl->EndRequest(); });
    try {
        FImpl->BeginRequest();
        FImpl->ReadStreamsAhead();
        QString name;
        int action = 0;
        ReadControl(Params, name, action);
        // The session's own transaction: no stored SQL and no grant needed.
        const bool commit = name.compare(QLatin1String("Global_Commit"), Qt::CaseInsensitive) == 0;
        if (commit || name.compare(QLatin1String("Global_RollBack"), Qt::CaseInsensitive) == 0) {
            FImpl->EndTransaction(commit);
            SetResult(Params, cQueryOk, QString());
            return;
        }
        bool mayStayOpen = false;
        const QString stored = FImpl->Lookup(name, action, nullptr, &mayStayOpen);
        qint64 lastId = -1, affected = -1;
        FImpl->RunCommand(Params, stored, mayStayOpen, lastId, affected);
        if (lastId != -1)
            SetOutput(Params, cParamLastID, IdValue(lastId));
        SetOutput(Params, cParamAffectedRows, IdValue(affected));
        SetResult(Params, cQueryOk, QString());
    } catch (const TQueryFailure &f) {
        SetResult(Params, f.Code, f.Text);
    } catch (const ESqlFilter &e) {
        SetResult(Params, cQueryBadRequest, e.Message);
    } catch (const Exception &e) {
        SetResult(Params, cQueryServerError, e.Message);
    }
}

} // namespace zs
