/*
 * Maps persons to their records-service user names and issues growing value ids, both reached
 * through SQL stored as named queries. RegisterRecordsIdentityFunctions has to run on a connection
 * before that connection can execute the query calling zs_hodnota_id. SeedRecordsIdentityQueries
 * creates the table and stores the query texts, GrantRecordsIdentityQueries opens them to one
 * user, and SetRecordsServiceUser fills the table that the two look-ups read. The last issued id
 * is state of the whole process, shared by its connections, and therefore atomic.
 */
#include "server/RecordsIdentityQueries.h"

#include "server/Database.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace zs {

namespace {

const char *const cRecordsIdentityTables = R"sql(
CREATE TABLE IF NOT EXISTS espis_users (
  per_id INTEGER PRIMARY KEY, espis_user TEXT NOT NULL UNIQUE CHECK (espis_user <> '')
);
)sql";

// The session's person.
#define ZS_ESPIS_CURRENT_PERSON "(SELECT COALESCE(person_id, id) FROM users WHERE id = :XXXVUID)"

struct TRecordsIdentityQuery
{
    const char *Name;
    int Action;
    const char *Sql;
};

// The two halves of the second query exclude each other: a given name runs only the first and may
// find no row, while an empty or NULL name runs only the second.
const TRecordsIdentityQuery cRecordsIdentityQueries[] = {
    {"Zephro_Espis_VratEspisUserName_1", 80,
     "SELECT espis_user AS provedl_kdo FROM espis_users WHERE per_id = COALESCE(:PER_ID, "
     ZS_ESPIS_CURRENT_PERSON ")"},
    {"Zephro_Espis_VratZephroPerID_2", 80,
     "SELECT per_id FROM espis_users WHERE COALESCE(:ESPIS_USER, '') <> '' AND espis_user = :ESPIS_USER "
     "UNION ALL SELECT " ZS_ESPIS_CURRENT_PERSON " AS per_id WHERE COALESCE(:ESPIS_USER, '') = ''"},
    {"Zephro_Espis_VratHodnotaID", 80, "SELECT zs_hodnota_id() AS hodnota_id"},
};

#undef ZS_ESPIS_CURRENT_PERSON

// The last value id issued by this process (every connection of the server).
std::atomic<quint64> LastHodnotaID{0};

// With the counter still at 0, two calls in millisecond 1000 give 1001 * 2^20 = 1049624576 and
// then 1049624577. Counting on from the last id also keeps the ids growing when the system clock
// is set back.
void HodnotaIDFunction(sqlite3_context *Ctx, int, sqlite3_value **)
{
    // Above every id made from this millisecond or an earlier one, whatever its tail.
    const quint64 Floor = (quint64(QDateTime::currentMSecsSinceEpoch()) + 1) << 20;
    // A failed exchange reloads Last with the current value, so the next round starts from the
    // newest id and two threads cannot be given the same one.
    quint64 Last = LastHodnotaID.load();
    quint64 Next;
    do
        Next = std::max(Last + 1, Floor);
    while (!LastHodnotaID.compare_exchange_weak(Last, Next));
    // The fixed width makes text order equal numeric order; unpadded, "FF" would sort after "100".
    const QByteArray Hex = QByteArray::number(Next, 16).toUpper().rightJustified(16, '0');
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because Hex is destroyed on return.
    sqlite3_result_text(Ctx, Hex.constData(), int(Hex.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterRecordsIdentityFunctions(sqlite3 *Db)
{
    // SQLITE_DIRECTONLY refuses the function inside triggers and views, so only SQL run directly
    // can use up an id.
    sqlite3_create_function_v2(Db, "zs_hodnota_id", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, HodnotaIDFunction,
                               nullptr, nullptr, nullptr);
}

void SeedRecordsIdentityQueries(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cRecordsIdentityTables));
    for (const auto &q : cRecordsIdentityQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql));
}

void GrantRecordsIdentityQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cRecordsIdentityQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

void SetRecordsServiceUser(TDatabase &Db, qint64 UserId, const QString &EspisUser)
{
    // REPLACE removes a row that collides on either unique column. If person 5 holds a name that
    // is now given to person 7, the row of person 5 disappears along with any earlier name of
    // person 7. An unknown UserId selects no row and changes nothing; an empty name breaks the
    // table's CHECK and the statement fails.
    TStatement Put(Db, QStringLiteral("INSERT OR REPLACE INTO espis_users (per_id, espis_user) "
                                      "SELECT COALESCE(person_id, id), ?2 FROM users WHERE id = ?1"));
    Put.Bind(1, UserId).Bind(2, EspisUser).Run();
}

} // namespace zs
