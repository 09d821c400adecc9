#include "server/Database.h"

#include "server/ClientQueries.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "server/FileStoreRights.h"
#include "server/OracleFunctions.h"
#include "server/Passwords.h"
#include "server/RecordsIdentityQueries.h"
#include "server/SearchQueries.h"
#include "server/SignQueries.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace zs {

namespace {

// Long enough for a concurrent writer's transaction to finish, short enough that a stuck session
// shows up as an error instead of a hang.
constexpr int cBusyTimeoutMs = 10000;

QString StripPath(QString Text, sqlite3 *Db)
{
    if (Db) {
        const char *file = sqlite3_db_filename(Db, "main");
        if (file && *file)
            Text.replace(QString::fromUtf8(file), QStringLiteral("<database>"));
    }
    return Text;
}

// Text with the system's reason for Errno after it (none when Errno is 0).
QString WithSystemReason(const QString &Text, int Errno)
{
    if (Errno == 0)
        return Text;
    return Text + QStringLiteral(": ") + qt_error_string(Errno);
}

[[noreturn]] void Fail(sqlite3 *Db, const QString &What)
{
    throw EDatabase(What + QStringLiteral(": ") + DatabaseErrorText(Db));
}

const char *const cSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY,
    login TEXT UNIQUE NOT NULL COLLATE NOCASE,
    password_hash TEXT,
    descr TEXT,
    descr_pr TEXT,
    person_id INTEGER,
    one_time_password INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS named_queries (
    name TEXT NOT NULL COLLATE NOCASE,
    action INTEGER NOT NULL CHECK (action IN (16, 32, 33, 48, 64, 80)),
    sql TEXT NOT NULL,
    writes INTEGER NOT NULL DEFAULT 0 CHECK (writes IN (0, 1)),
    nocommit INTEGER NOT NULL DEFAULT 0 CHECK (nocommit IN (0, 1)),
    PRIMARY KEY (name, action)
);
CREATE TABLE IF NOT EXISTS query_grants (
    query_name TEXT NOT NULL COLLATE NOCASE,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    PRIMARY KEY (query_name, user_id)
);
CREATE INDEX IF NOT EXISTS query_grants_user ON query_grants(user_id);
)sql";

// Schema 2 linked every user to the person of its own row id; a person number of the identity
// provider then named a user by chance. Users are linked to persons only when told now. A command
// may leave its transaction open (QUERY_NOCOMMIT) only when its row says so.
const char *const cSchemaFrom2 = R"sql(
UPDATE users SET person_id = NULL WHERE person_id = id;
)sql";
const char *const cNoCommitColumn =
    "ALTER TABLE named_queries ADD COLUMN nocommit INTEGER NOT NULL DEFAULT 0 CHECK (nocommit IN (0, 1))";

const char *const cSchemaFrom1 = R"sql(
ALTER TABLE users ADD COLUMN one_time_password INTEGER NOT NULL DEFAULT 0;
ALTER TABLE named_queries ADD COLUMN writes INTEGER NOT NULL DEFAULT 0 CHECK (writes IN (0, 1));
)sql";

// Called by SQLite with the number of earlier tries while another connection holds the lock; a
// non-zero answer tries again. 0.2 ms steps at first, then 1 ms, for cBusyTimeoutMs in all.
int BusyWait(void *, int Count)
{
    constexpr int cFastTries = 50;
    const long long waitedUs =
        Count <= cFastTries ? Count * 200LL : cFastTries * 200LL + (Count - cFastTries) * 1000LL;
    if (waitedUs >= cBusyTimeoutMs * 1000LL)
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(Count < cFastTries ? 200 : 1000));
    return 1;
}

} // namespace

QString DatabaseErrorText(sqlite3 *Db)
{
    if (!Db)
        return QStringLiteral("no database connection");
    const QString text = StripPath(QString::fromUtf8(sqlite3_errmsg(Db)), Db);
    // "disk I/O error" alone does not say whether the disk is full, a file too large or the
    // medium failing: the system's reason does.
    switch (sqlite3_errcode(Db) & 0xFF) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
        return WithSystemReason(text, sqlite3_system_errno(Db));
    default:
        return text;
    }
}

std::unique_ptr<TDatabase> TDatabase::Open(const QString &Path, bool Create)
{
    return OpenWith(Path, Create, SQLITE_OPEN_FULLMUTEX);
}

std::unique_ptr<TDatabase> TDatabase::OpenForOneThread(const QString &Path)
{
    auto db = OpenWith(Path, false, SQLITE_OPEN_NOMUTEX);
    db->Exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
    return db;
}

std::unique_ptr<TDatabase> TDatabase::OpenWith(const QString &Path, bool Create, int Threading)
{
    if (Path.isEmpty())
        throw EDatabase(QStringLiteral("No database file given"));
    // What is wrong with the path itself is said in words an operator acts on; SQLite would only
    // say that it cannot open it.
    const QFileInfo info(Path);
    if (info.isDir())
        throw EDatabase(QStringLiteral("it is a folder, not a file"));
    if (!Create && !info.exists())
        throw EDatabase(QStringLiteral("the file does not exist (init makes it)"));
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (Create ? SQLITE_OPEN_CREATE : 0) | Threading;
    // A new database holds password hashes: it is made readable by its owner alone (its journal
    // files take the same rights).
    const bool isNew = Create && !info.exists();
    if (isNew) {
        const int fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Another connection may have made it since the check: then it is simply opened.
        if (fd < 0 && errno != EEXIST)
            throw EDatabase(WithSystemReason(QStringLiteral("the file cannot be made"), errno));
        if (fd >= 0)
            ::close(fd);
    }
    const int rc = sqlite3_open_v2(Path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = WithSystemReason(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)),
                                              db ? sqlite3_system_errno(db) : 0);
        sqlite3_close_v2(db);
        throw EDatabase(text);
    }
    std::unique_ptr<TDatabase> result(new TDatabase(db, Path));
    // SQLite opens a file it may not write read-only and fails only at the first write, with a
    // text that does not tell why.
    if (sqlite3_db_readonly(db, "main") == 1) {
        const int why = ::access(QFile::encodeName(Path).constData(), W_OK) == 0 ? 0 : errno;
        throw EDatabase(WithSystemReason(QStringLiteral("the file cannot be written"), why));
    }
    sqlite3_extended_result_codes(db, 1);
    // SQLite's own busy wait backs off up to 100 ms between tries, so a writer that queues behind
    // another waits far longer than the other holds the lock; poll briefly instead.
    sqlite3_busy_handler(db, &BusyWait, nullptr);
    // A double-quoted name that matches no column must be an error, not a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    for (int Tries = 0;; ++Tries) {
        try {
            result->Exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            // WAL lets sessions read while one writes; NORMAL sync is durable enough with WAL.
            result->Exec(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL"));
            break;
        } catch (const EDatabase &E) {
            // The first statements read the file's header and make the journal beside it: a file of
            // another kind, or a folder that takes no new file, fails here.
            const int code = sqlite3_extended_errcode(db);
            // Another connection switching a new file to WAL at the same moment holds it a little;
            // SQLite does not wait for that one itself.
            if (((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) && BusyWait(nullptr, Tries))
                continue;
            if ((code & 0xFF) == SQLITE_NOTADB)
                throw EDatabase(QStringLiteral("the file is not an SQLite database"));
            if ((code & 0xFF) == SQLITE_CANTOPEN)
                throw EDatabase(WithSystemReason(QStringLiteral("its journal cannot be made in its folder"),
                                                 sqlite3_system_errno(db)));
            throw;
        }
    }
    RegisterOracleFunctions(db);
    RegisterPasswordFunctions(db);
    RegisterClientQueryFunctions(db);
    RegisterSearchFunctions(db);
    RegisterSignFunctions(db);
    RegisterRecordsIdentityFunctions(db);
    return result;
}

TDatabase::~TDatabase()
{
    sqlite3_close_v2(FDb);
}

void TDatabase::Exec(const QString &Sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(FDb, Sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QString text = err ? StripPath(QString::fromUtf8(err), FDb) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        if ((rc & 0xFF) == SQLITE_IOERR || (rc & 0xFF) == SQLITE_FULL)
            text = WithSystemReason(text, sqlite3_system_errno(FDb));
        throw EDatabase(text);
    }
}

TTransaction::TTransaction(TDatabase &Db) : FDb(Db)
{
    // Inside another transaction this one is a savepoint of it: a command that makes several steps
    // of their own commits them together or not at all.
    FNested = !sqlite3_get_autocommit(FDb.Handle());
    FDb.Exec(FNested ? QStringLiteral("SAVEPOINT zs_step") : QStringLiteral("BEGIN IMMEDIATE"));
}

TTransaction::~TTransaction()
{
    // A failed COMMIT may have ended the transaction already (SQLite rolls back on some errors).
    if (!FOpen || sqlite3_get_autocommit(FDb.Handle()))
        return;
    if (FNested)
        sqlite3_exec(FDb.Handle(), "ROLLBACK TO zs_step; RELEASE zs_step", nullptr, nullptr, nullptr);
    else
        sqlite3_exec(FDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TTransaction::Commit()
{
    FDb.Exec(FNested ? QStringLiteral("RELEASE zs_step") : QStringLiteral("COMMIT"));
    FOpen = false;
}

void TDatabase::InitSchema()
{
    TTransaction Tr(*this);
    int version = 0;
    {
        TStatement st(*this, QStringLiteral("PRAGMA user_version"));
        if (st.Step())
            version = int(st.ColumnInt(0));
    }
    if (version > cSchemaVersion)
        throw EDatabase(QStringLiteral("The database was made by a newer server (schema %1, this server knows %2)")
                            .arg(version)
                            .arg(cSchemaVersion));
    // Schema 1 knew neither the one-time password flag nor result-set queries that write.
    if (version == 1)
        Exec(QString::fromUtf8(cSchemaFrom1));
    if (version == 1 || version == 2) {
        Exec(QString::fromUtf8(cSchemaFrom2));
        TStatement column(*this, QStringLiteral("SELECT 1 FROM pragma_table_info('named_queries') WHERE name = 'nocommit'"));
        if (!column.Step())
            Exec(QString::fromUtf8(cNoCommitColumn));
    }
    Exec(QString::fromUtf8(cSchema));
    Exec(QString::fromUtf8(cFileStoreSchema));
    Exec(QStringLiteral("PRAGMA user_version = %1").arg(cSchemaVersion));
    Tr.Commit();
}

bool TDatabase::IsHealthy()
{
    try {
        TStatement st(*this, QStringLiteral("SELECT 1"));
        return st.Step() && st.ColumnInt(0) == 1;
    } catch (const EDatabase &) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

TStatement::TStatement(TDatabase &Db, const QString &Sql) : FDb(Db.Handle())
{
    const QByteArray sql = Sql.toUtf8();
    if (sqlite3_prepare_v2(FDb, sql.constData(), int(sql.size()), &FStmt, nullptr) != SQLITE_OK)
        Fail(FDb, QStringLiteral("Cannot prepare a statement"));
}

TStatement::~TStatement()
{
    sqlite3_finalize(FStmt);
}

TStatement &TStatement::Bind(int Index, const QString &Value)
{
    const QByteArray v = Value.toUtf8();
    sqlite3_bind_text(FStmt, Index, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}

TStatement &TStatement::Bind(int Index, const QByteArray &Value)
{
    sqlite3_bind_text(FStmt, Index, Value.constData(), int(Value.size()), SQLITE_TRANSIENT);
    return *this;
}

TStatement &TStatement::BindBlob(int Index, const QByteArray &Value)
{
    sqlite3_bind_blob(FStmt, Index, Value.constData(), int(Value.size()), SQLITE_TRANSIENT);
    return *this;
}

TStatement &TStatement::Bind(int Index, qint64 Value)
{
    sqlite3_bind_int64(FStmt, Index, Value);
    return *this;
}

TStatement &TStatement::BindNull(int Index)
{
    sqlite3_bind_null(FStmt, Index);
    return *this;
}

bool TStatement::Step()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(FDb, QStringLiteral("Statement failed"));
}

void TStatement::Run()
{
    while (Step()) {
    }
}

void TStatement::Reset()
{
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

qint64 TStatement::ColumnInt(int Column) const
{
    return sqlite3_column_int64(FStmt, Column);
}

QString TStatement::ColumnText(int Column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, Column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(FStmt, Column)) : QString();
}

QByteArray TStatement::ColumnBytes(int Column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_blob(FStmt, Column));
    return p ? QByteArray(p, sqlite3_column_bytes(FStmt, Column)) : QByteArray();
}

bool TStatement::ColumnIsNull(int Column) const
{
    return sqlite3_column_type(FStmt, Column) == SQLITE_NULL;
}

void PutNamedQuery(TDatabase &Db, const QString &Name, int Action, const QString &Sql, bool Writes, bool KeptApart)
{
    // A writing result-set query never leaves a transaction open: its nocommit column says that it
    // stays out of the session's.
    TStatement Put(Db, QStringLiteral("INSERT OR REPLACE INTO named_queries (name, action, sql, writes, nocommit) "
                                      "VALUES (?1, ?2, ?3, ?4, ?5)"));
    Put.Bind(1, Name)
        .Bind(2, qint64(Action))
        .Bind(3, Sql)
        .Bind(4, qint64(Writes ? 1 : 0))
        .Bind(5, qint64(Writes && KeptApart ? 1 : 0))
        .Run();
}

void PutNamedCommand(TDatabase &Db, const QString &Name, int Action, const QString &Sql, bool NoCommit)
{
    TStatement Put(Db, QStringLiteral("INSERT OR REPLACE INTO named_queries (name, action, sql, nocommit) "
                                      "VALUES (?1, ?2, ?3, ?4)"));
    Put.Bind(1, Name).Bind(2, qint64(Action)).Bind(3, Sql).Bind(4, qint64(NoCommit ? 1 : 0)).Run();
}

void GrantNamedQuery(TDatabase &Db, const QString &Name, qint64 UserId)
{
    TStatement Grant(Db, QStringLiteral("INSERT OR IGNORE INTO query_grants (query_name, user_id) VALUES (?1, ?2)"));
    Grant.Bind(1, Name).Bind(2, UserId).Run();
}

bool TableHasRows(TDatabase &Db, const QString &Table)
{
    TStatement count(Db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(Table));
    return count.Step() && count.ColumnInt(0) > 0;
}

} // namespace zs
