#include "server/RowCountCache.h"

#include <sqlite3.h>

#include <QLatin1StringView>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zs {

namespace {

// Functions whose value their arguments alone decide: SQLite's own and those of
// RegisterOracleFunctions that are. Left out on purpose: the date and time functions ('now'),
// TO_DATE (fills in today's year and month), random and randomblob, changes and last_insert_rowid,
// and the server's own zs_ functions (they read the session or the system). A name not here is
// taken as impure, so that a count is only kept when it is sure to stay right.
constexpr const char *cPureCountFunctions[] = {
    "abs", "avg", "char", "coalesce", "convert", "count", "format", "glob", "group_concat", "hex",
    "ifnull", "iif", "instr", "length", "like", "likelihood", "likely", "lower", "ltrim", "max",
    "min", "nullif", "octet_length", "printf", "quote", "replace", "round", "rtrim", "sign",
    "string_agg", "substr", "substring", "sum", "to_char", "total", "trim", "typeof", "unhex",
    "unicode", "unlikely", "upper", "zeroblob",
};

bool IsPureFunction(const QByteArray &Name)
{
    return std::any_of(std::begin(cPureCountFunctions), std::end(cPureCountFunctions), [&](const char *Pure) {
        return QLatin1StringView(Name).compare(QLatin1StringView(Pure), Qt::CaseInsensitive) == 0;
    });
}

enum TCountKeyKind : char {
    kCountKeyNull = 'n',
    kCountKeyInt = 'i',
    kCountKeyFloat = 'f',
    kCountKeyText = 't',
    kCountKeyBlob = 'b',
};

void AppendKeyBytes(QByteArray &Key, char Kind, const char *Data, int Size)
{
    Key.append(Kind);
    const std::int32_t size = Size;
    Key.append(reinterpret_cast<const char *>(&size), sizeof size);
    Key.append(Data, Size);
}

} // namespace

TRowCountCache::TState TRowCountCache::State() const
{
    TState s;
    // Only in a read transaction of "main" (the version is its snapshot's then) that writes
    // nothing anywhere (a write may still be rolled back), with nothing attached (another
    // connection could change it unseen).
    if (sqlite3_txn_state(FDb, "main") != SQLITE_TXN_READ || sqlite3_txn_state(FDb, nullptr) != SQLITE_TXN_READ ||
        sqlite3_db_name(FDb, 2) != nullptr)
        return s;
    unsigned int version = 0;
    if (sqlite3_file_control(FDb, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return s;
    s.Main = version;
    // Fails while the connection has no temporary database; it has no temporary schema then.
    if (sqlite3_file_control(FDb, "temp", SQLITE_FCNTL_DATA_VERSION, &version) == SQLITE_OK)
        s.Temp = version;
    s.Changes = sqlite3_total_changes64(FDb);
    s.Known = true;
    return s;
}

std::optional<std::int64_t> TRowCountCache::Find(const QString &Sql, const QByteArray &Values,
                                                 const TState &State) const
{
    if (!State.Known)
        return std::nullopt;
    const auto it = FCounts.constFind(Sql.toUtf8() + '\0' + Values);
    if (it == FCounts.constEnd() || !(it->State == State))
        return std::nullopt;
    return it->Count;
}

void TRowCountCache::Keep(const QString &Sql, const QByteArray &Values, const TState &State, std::int64_t Count)
{
    if (!State.Known || !FPure.value(Sql, false))
        return;
    if (FCounts.size() >= cMaxEntries) {
        // Counts of another state are never answered again.
        FCounts.removeIf([&](const auto &It) { return !(It.value().State == State); });
        if (FCounts.size() >= cMaxEntries)
            FCounts.clear();
    }
    FCounts.insert(Sql.toUtf8() + '\0' + Values, TEntry{State, Count});
}

void TRowCountCache::Learn(const QString &Sql, const QByteArrayList &Functions)
{
    if (FPure.size() >= cMaxStatements && !FPure.contains(Sql))
        FPure.clear();
    FPure.insert(Sql, PureFunctions(Functions));
}

bool TRowCountCache::PureFunctions(const QByteArrayList &Functions)
{
    return std::all_of(Functions.begin(), Functions.end(), IsPureFunction);
}

void TRowCountCache::KeyNull(QByteArray &Key)
{
    Key.append(kCountKeyNull);
}

void TRowCountCache::KeyInt(QByteArray &Key, std::int64_t Value)
{
    Key.append(kCountKeyInt);
    Key.append(reinterpret_cast<const char *>(&Value), sizeof Value);
}

void TRowCountCache::KeyFloat(QByteArray &Key, double Value)
{
    Key.append(kCountKeyFloat);
    Key.append(reinterpret_cast<const char *>(&Value), sizeof Value);
}

void TRowCountCache::KeyText(QByteArray &Key, const char *Data, int Size)
{
    AppendKeyBytes(Key, kCountKeyText, Data, Size);
}

void TRowCountCache::KeyBlob(QByteArray &Key, const char *Data, int Size)
{
    AppendKeyBytes(Key, kCountKeyBlob, Data, Size);
}

} // namespace zs
