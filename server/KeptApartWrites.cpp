/*
 * Holds write statements as finished SQL text and runs them later, each in its own transaction.
 * WriteAll must be called when the connection has no open transaction, since BEGIN IMMEDIATE fails
 * inside one.
 */
#include "server/KeptApartWrites.h"

#include "server/Database.h"
#include "server/ServerLog.h"

#include <sqlite3.h>

namespace zs {

bool TKeptApartWrites::Keep(sqlite3_stmt *St)
{
    char *Expanded = sqlite3_expanded_sql(St);
    if (!Expanded)
        return false;
    FSql.emplace_back(Expanded);
    sqlite3_free(Expanded);
    return true;
}

void TKeptApartWrites::WriteAll(sqlite3 *Db, const std::function<void()> &TakeWriter,
                                const std::function<void()> &ReleaseWriter) noexcept
{
    std::vector<QByteArray> Kept;
    // The list is emptied first, so a write is tried once and a failed one is not kept for the
    // next call.
    Kept.swap(FSql);
    for (const QByteArray &Sql : Kept) {
        try {
            TakeWriter();
            int Rc = sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (Rc == SQLITE_OK)
                Rc = sqlite3_exec(Db, Sql.constData(), nullptr, nullptr, nullptr);
            if (Rc == SQLITE_OK)
                Rc = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
            if (Rc != SQLITE_OK) {
                // The error text is read before the ROLLBACK, which would replace it on the
                // connection.
                LogError(QStringLiteral("A write kept apart from a transaction failed: %1").arg(DatabaseErrorText(Db)));
                if (!sqlite3_get_autocommit(Db))
                    sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            ReleaseWriter();
        } catch (...) {
            LogError(QStringLiteral("A write kept apart from a transaction was lost (the database was busy)"));
        }
    }
}

} // namespace zs
