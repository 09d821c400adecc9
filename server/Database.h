#pragma once
// One SQLite connection of the server with the settings every connection needs (WAL journal, a busy
// time-out so that concurrent sessions wait instead of failing, foreign keys, the Oracle-dialect
// functions of the filter gate) and the server's schema.
#include "platform/Exceptions.h"

#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace zs {

ZP_DECLARE_EXCEPTION(EDatabase, Exception);

// Schema version that InitSchema brings a database to (PRAGMA user_version and schema_version).
inline constexpr int cSchemaVersion = 3;

class TDatabase
{
public:
    // Opens the file; with Create the file is made when missing, otherwise a missing file fails.
    // Throws EDatabase with the cause alone (the caller names the file): a missing file, a folder, a
    // file that is not a database or that cannot be written, a journal that cannot be made.
    static std::unique_ptr<TDatabase> Open(const QString &Path, bool Create = false);
    // A connection its owner uses from one thread at a time (under a lock of its own): SQLite then
    // takes no lock of its own on every call, which is a quarter of reading a large result.
    static std::unique_ptr<TDatabase> OpenForOneThread(const QString &Path);
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    sqlite3 *Handle() const { return FDb; }
    const QString &Path() const { return FPath; }

    // Runs one or more statements without parameters (schema, transactions). Throws EDatabase with
    // SQLite's text.
    void Exec(const QString &Sql);
    // Creates the tables when missing; safe to run on every start.
    void InitSchema();
    // A trivial SELECT works.
    bool IsHealthy();

private:
    explicit TDatabase(sqlite3 *Db, const QString &Path) : FDb(Db), FPath(Path) {}
    static std::unique_ptr<TDatabase> OpenWith(const QString &Path, bool Create, int Threading);
    sqlite3 *FDb = nullptr;
    QString FPath;
};

// A write transaction (BEGIN IMMEDIATE) for the life of the object: Commit ends it; leaving the scope
// without Commit (an exception on the way) rolls it back, keeping the exception that was thrown.
class TTransaction
{
public:
    explicit TTransaction(TDatabase &Db);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    // Throws EDatabase; the transaction is then rolled back by the destructor.
    void Commit();

private:
    TDatabase &FDb;
    bool FOpen = true;
    bool FNested = false;
};

// SQLite's text for the connection's last error, without the database's file path.
QString DatabaseErrorText(sqlite3 *Db);

// Stores a named query, replacing an earlier one of that name and action; Writes marks a
// result-set query that writes (in a transaction of its own). KeptApart (with Writes): the write
// takes no part in the session's open transaction; it is made when that transaction has ended,
// whether committed or rolled back (a notice that reports the failure the rollback follows).
void PutNamedQuery(TDatabase &Db, const QString &Name, int Action, const QString &Sql, bool Writes = false,
                   bool KeptApart = false);
// Stores a named command the same way; NoCommit lets it leave its transaction open for the
// client's commit.
void PutNamedCommand(TDatabase &Db, const QString &Name, int Action, const QString &Sql, bool NoCommit);
// Grants the named query to the user. Safe to run again.
void GrantNamedQuery(TDatabase &Db, const QString &Name, qint64 UserId);
// Whether the table (a name from the server's own code) holds any row: seeding of demo data
// leaves a filled table alone.
bool TableHasRows(TDatabase &Db, const QString &Table);

// A prepared statement owned for one use; values are bound by index. Throws EDatabase.
class TStatement
{
public:
    TStatement(TDatabase &Db, const QString &Sql);
    ~TStatement();
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    sqlite3_stmt *Handle() const { return FStmt; }
    TStatement &Bind(int Index, const QString &Value);
    // UTF-8 bytes as text.
    TStatement &Bind(int Index, const QByteArray &Value);
    TStatement &BindBlob(int Index, const QByteArray &Value);
    TStatement &Bind(int Index, qint64 Value);
    TStatement &BindNull(int Index);
    // True while a row is available; false at the end.
    bool Step();
    // Runs to the end.
    void Run();
    // Ready to run again with new values.
    void Reset();
    qint64 ColumnInt(int Column) const;
    QString ColumnText(int Column) const;
    QByteArray ColumnBytes(int Column) const;
    bool ColumnIsNull(int Column) const;

private:
    sqlite3 *FDb;
    sqlite3_stmt *FStmt = nullptr;
};

} // namespace zs
