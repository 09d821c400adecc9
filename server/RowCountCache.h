#pragma once
// Row counts of a session's counting statements (QUERY_ROWS), kept for its connection while the
// database provably holds the same data: counting a large table walks all its pages, and a grid
// opens the same query again and again.
//
// A kept count is answered only in the state it was counted in: the same data version of "main"
// (SQLite changes it for every commit, this connection's or another's, and in WAL mode it is the
// version of the open read transaction's snapshot), the same version of "temp", and no change
// made by this connection since (sqlite3_total_changes64). A schema change is a change of one of
// the versions. Nothing is kept or answered inside a write transaction (its changes may still be
// rolled back) nor outside a read transaction of "main", nor with another database attached, nor
// for a statement that calls a function whose value is not given by its arguments alone (the time,
// random numbers, the session's state).
#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

struct sqlite3;

namespace zs {

class TRowCountCache
{
public:
    explicit TRowCountCache(sqlite3 *Db) : FDb(Db) {}

    // The connection's data as far as a count can tell; Known false when it cannot be told.
    struct TState
    {
        bool Known = false;
        std::uint32_t Main = 0;
        std::int64_t Temp = -1; // -1: the connection has no temporary database yet
        std::int64_t Changes = 0;
        bool operator==(const TState &) const = default;
    };
    // Read in the read transaction the count runs in.
    TState State() const;

    // A kept count of the statement Sql with the bound values Values (as BindKey writes them) in
    // the state State; none when it was not kept for that state.
    std::optional<std::int64_t> Find(const QString &Sql, const QByteArray &Values, const TState &State) const;
    // Keeps a count taken in State, when State is known and Sql was last compiled pure.
    void Keep(const QString &Sql, const QByteArray &Values, const TState &State, std::int64_t Count);
    // The functions that a compile of Sql (its preparation, or SQLite's preparing it anew at a
    // step after the schema changed) called, as the authorizer names them.
    void Learn(const QString &Sql, const QByteArrayList &Functions);

    // Whether every function in Functions gives a value that its arguments alone decide.
    static bool PureFunctions(const QByteArrayList &Functions);

    // Values appended to a key: each with its kind and, for texts and blobs, its size, so that
    // different values never give the same bytes.
    static void KeyNull(QByteArray &Key);
    static void KeyInt(QByteArray &Key, std::int64_t Value);
    static void KeyFloat(QByteArray &Key, double Value);
    static void KeyText(QByteArray &Key, const char *Data, int Size);
    static void KeyBlob(QByteArray &Key, const char *Data, int Size);

private:
    struct TEntry
    {
        TState State;
        std::int64_t Count = 0;
    };
    // Bounded: a grid's filters give counting statements without end.
    static constexpr int cMaxEntries = 64;
    static constexpr int cMaxStatements = 256; // more than a session keeps prepared
    sqlite3 *FDb;
    QHash<QByteArray, TEntry> FCounts;
    QHash<QString, bool> FPure;
};

} // namespace zs
