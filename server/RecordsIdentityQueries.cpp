#include "server/RecordsIdentityQueries.h"

#include "server/Database.h"

#include <QString>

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

const TRecordsIdentityQuery cRecordsIdentityQueries[] = {
    {"Zephro_Espis_VratEspisUserName_1", 80,
     "SELECT espis_user AS provedl_kdo FROM espis_users WHERE per_id = COALESCE(:PER_ID, "
     ZS_ESPIS_CURRENT_PERSON ")"},
    {"Zephro_Espis_VratZephroPerID_2", 80,
     "SELECT per_id FROM espis_users WHERE COALESCE(:ESPIS_USER, '') <> '' AND espis_user = :ESPIS_USER "
     "UNION ALL SELECT " ZS_ESPIS_CURRENT_PERSON " AS per_id WHERE COALESCE(:ESPIS_USER, '') = ''"},
    {"Zephro_Espis_VratHodnotaID", 80,
     "SELECT printf('%011X%05X', CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER), "
     "abs(random() % 1048576)) AS hodnota_id"},
};

#undef ZS_ESPIS_CURRENT_PERSON

} // namespace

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
    TStatement Put(Db, QStringLiteral("INSERT OR REPLACE INTO espis_users (per_id, espis_user) "
                                      "SELECT COALESCE(person_id, id), ?2 FROM users WHERE id = ?1"));
    Put.Bind(1, UserId).Bind(2, EspisUser).Run();
}

} // namespace zs
