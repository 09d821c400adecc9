#pragma once
// One SQLite connection of the server with the settings every connection needs (WAL journal, a busy
// time-out so that concurrent sessions wait instead of failing, foreign keys, the Oracle-dialect
// functions of the filter gate) and the server's schema.
#include "platform/Exceptions.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace zs {

ZP_DECLARE_EXCEPTION(EDatabase, Exception);

// Schema version that InitSchema brings a database to (PRAGMA user_version and schema_version).
inline constexpr int cSchemaVersion = 1;

class TDatabase
{
public:
    // Opens the file; with Create the file is made when missing, otherwise a missing file fails.
    // Throws EDatabase.
    static std::unique_ptr<TDatabase> Open(const QString &Path, bool Create = false);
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
    sqlite3 *FDb = nullptr;
    QString FPath;
};

// SQLite's text for the connection's last error, without the database's file path.
QString DatabaseErrorText(sqlite3 *Db);

} // namespace zs
