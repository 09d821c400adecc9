#pragma once
// Writes that take no part in a session's open transaction: a writing query marked for it runs
// inside the transaction in a savepoint (so that its checks and its rows answer at once) and is
// undone there; the same statement with the same values is written once the transaction has
// ended, committed or rolled back, in a transaction of its own. A notice that reports the failure
// a rollback follows is kept that way.
#include <QByteArray>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zs {

class TKeptApartWrites
{
public:
    // The statement with its values bound, to be written later; false when memory is short.
    bool Keep(sqlite3_stmt *St);
    // Each kept write in a transaction of its own, the writer taken around each; a failure is
    // logged (the values were checked when the write was asked for).
    void WriteAll(sqlite3 *Db, const std::function<void()> &TakeWriter,
                  const std::function<void()> &ReleaseWriter) noexcept;

private:
    std::vector<QByteArray> FSql;
};

} // namespace zs
