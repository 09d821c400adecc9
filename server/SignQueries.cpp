/*
 * Keeps the tables and SQL behind PDF signing in the database and limits changes to a stored file
 * to its owner. The SQL sits in one static table, which SeedSignQueries stores as named commands
 * and GrantSignQueries walks again to grant them to a user. The ownership rule lives inside the
 * SQL itself and calls zs_refuse, so a connection needs RegisterSignFunctions before it runs a
 * guarded write. SeedSignDemo fills a table that SeedSignQueries creates, so it has to come after
 * it.
 */
#include "server/SignQueries.h"

#include "server/Database.h"

#include <QString>

#include <sqlite3.h>

namespace zs {

namespace {

// zs_refuse(text): fails the statement with the text, so that a refused write tells the client why
// instead of merely changing no row.
void SignRefuseFunction(sqlite3_context *Ctx, int, sqlite3_value **Argv)
{
    // A NULL argument gives a null pointer here, hence the fallback text below. SQLite copies the
    // message, so the text need not outlive the call.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(Argv[0]));
    sqlite3_result_error(Ctx, text ? text : "refused", -1);
}

// The CHECK on id holds sign_parameters to a single row, which "Zephro_Sign1" reads as id 1. IF
// NOT EXISTS leaves an older table as it stands, so a column added to this text also needs an
// ALTER TABLE step in SeedSignQueries.
const char *const cSignTables = R"sql(
CREATE TABLE IF NOT EXISTS sign_parameters (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  http_username TEXT, http_password TEXT,
  http_url1 TEXT, http_url2 TEXT, http_url3 TEXT,
  podepisujici_id INTEGER, signature_extra_space INTEGER,
  ca_pem1 TEXT, ca_pem2 TEXT, ca_pem3 TEXT, ca_pem4 TEXT, ca_pem5 TEXT, ca_pem6 TEXT, ca_pem7 TEXT,
  ca_pem8 TEXT, ca_pem9 TEXT,
  ignore_chain_validation_errors_in_handler INTEGER
);
CREATE TABLE IF NOT EXISTS sign_pictures (
  gr_podpis_id INTEGER PRIMARY KEY, per_id INTEGER NOT NULL UNIQUE, data BLOB NOT NULL,
  podpis_sirka INTEGER, podpis_vyska INTEGER
);
CREATE TABLE IF NOT EXISTS fs_soubor (
  soubor_fs_id INTEGER PRIMARY KEY, nazev_souboru TEXT NOT NULL, nazev_souboru_fs TEXT NOT NULL,
  hash_souboru TEXT, velikost_souboru INTEGER, mime_type TEXT, tiskova_sestava_id TEXT, podepisujici_id TEXT,
  podpis_strana INTEGER, podpis_x INTEGER, podpis_y INTEGER, podpis_sirka INTEGER, podpis_vyska INTEGER,
  podpis_zarovnani_x INTEGER, podpis_zarovnani_y INTEGER, podpis_per_id INTEGER,
  vlastnik_user_id INTEGER
);
CREATE TABLE IF NOT EXISTS fs_soubor_podpis (
  soubor_fs_podpis_id INTEGER PRIMARY KEY, soubor_fs_id INTEGER NOT NULL REFERENCES fs_soubor(soubor_fs_id),
  certname TEXT NOT NULL, gr_podpis_id TEXT, podepsal_per_id TEXT, casove_razitko INTEGER NOT NULL,
  user_id INTEGER, vlozeno TEXT NOT NULL
);
)sql";

// The stored file belongs to the session's user; another user's file (or one of nobody's, stored
// before files had owners) fails the statement with a clear text.
#define ZS_OWN_FILE(idParam)                                                                          \
    "(vlastnik_user_id IS :XXXUID OR zs_refuse('Soubor ' || " idParam " || "                          \
    "' patří jinému uživateli, jeho změnu nelze uložit.'))"

// One stored command. Name and Action together tell entries apart: "PodpisovaKniha_FS_Soubor_1"
// inserts under 16 and updates under 32.
struct TSignQuery
{
    const char *Name;
    int Action;
    const char *Sql;
    // Set on the entries that write; the SELECTs keep the default.
    bool NoCommit = false;
};

// In the guarded writes the owner test comes first: for a file of user 7, session user 7 passes
// and zs_refuse is not reached, while user 9 gets the error and nothing is written. An id with no
// record matches no row, so it changes nothing and raises no error. The signature insert selects
// from fs_soubor so that both the file's existence and its owner are checked in the same
// statement. NULLIF stores an empty optional id as NULL.
const TSignQuery cSignQueries[] = {
    {"Zephro_Sign1", 64,
     "SELECT http_username, http_password, http_url1, http_url2, http_url3, podepisujici_id, signature_extra_space, "
     "ca_pem1, ca_pem2, ca_pem3, ca_pem4, ca_pem5, ca_pem6, ca_pem7, ca_pem8, ca_pem9, "
     "ignore_chain_validation_errors_in_handler FROM sign_parameters WHERE id = 1"},
    {"Zephro_GrSign1", 64,
     "SELECT data, gr_podpis_id, podpis_sirka, podpis_vyska FROM sign_pictures WHERE per_id = :PER_ID "
     "AND :XXXUID IS NOT NULL"},
    {"PodpisovaKniha_NazevPodleSouborFsId", 80,
     "SELECT nazev_souboru FROM fs_soubor WHERE soubor_fs_id = :SOUBOR_FS_ID"},
    {"PodpisovaKniha_FsNazevPodleSouborFsId", 80,
     "SELECT nazev_souboru_fs FROM fs_soubor WHERE soubor_fs_id = :SOUBOR_FS_ID"},
    {"PodpisovaKniha_FS_Soubor_1", 16,
     "INSERT INTO fs_soubor (hash_souboru, velikost_souboru, nazev_souboru, nazev_souboru_fs, mime_type, "
     "tiskova_sestava_id, podepisujici_id, vlastnik_user_id) VALUES (:HASH_SOUBORU, :VELIKOST_SOUBORU, "
     ":NAZEV_SOUBORU, :NAZEV_SOUBORU_FS, :MIME_TYPE, NULLIF(:TISKOVA_SESTAVA_ID, ''), NULLIF(:PODEPISUJICI_ID, ''), "
     ":XXXUID)",
     true},
    {"PodpisovaKniha_FS_Soubor_1", 32,
     "UPDATE fs_soubor SET nazev_souboru = :NAZEV_SOUBORU, hash_souboru = :HASH_SOUBORU, mime_type = :MIME_TYPE, "
     "velikost_souboru = :VELIKOST_SOUBORU WHERE soubor_fs_id = :SOUBOR_FS_ID AND " ZS_OWN_FILE(":SOUBOR_FS_ID"),
     true},
    {"PodpisovaKniha_Soubor_PridatPodpis2", 16,
     "INSERT INTO fs_soubor_podpis (certname, soubor_fs_id, gr_podpis_id, podepsal_per_id, casove_razitko, user_id, "
     "vlozeno) SELECT :CERTNAME, soubor_fs_id, NULLIF(:GR_PODPIS_ID, ''), NULLIF(:PODEPSAL_PER_ID, ''), "
     ":CASOVE_RAZITKO, :XXXUID, datetime('now', 'localtime') FROM fs_soubor WHERE soubor_fs_id = :SOUBOR_FS_ID "
     "AND " ZS_OWN_FILE(":SOUBOR_FS_ID"),
     true},
    {"OrkoZprava_NazevSouboruFSaDetailTSE", 80,
     "SELECT nazev_souboru_fs, podpis_strana, podpis_x, podpis_y, podpis_sirka, podpis_vyska, podpis_zarovnani_x, "
     "podpis_zarovnani_y, podpis_per_id FROM fs_soubor WHERE soubor_fs_id = :PRILOHA_ID AND :XXXUID IS NOT NULL"},
};

#undef ZS_OWN_FILE

} // namespace

// SQLite keeps functions per connection, so without this call a guarded write fails there as using
// an unknown function.
void RegisterSignFunctions(sqlite3 *Db)
{
    // SQLITE_DIRECTONLY bars the function from triggers, views and other schema expressions; it
    // works only in SQL run directly.
    sqlite3_create_function_v2(Db, "zs_refuse", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, SignRefuseFunction,
                               nullptr, nullptr, nullptr);
}

void SeedSignQueries(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cSignTables));
    // Files stored before files had owners: the column comes later, their owner stays unknown.
    TStatement owner(Db,
                     QStringLiteral("SELECT 1 FROM pragma_table_info('fs_soubor') WHERE name = 'vlastnik_user_id'"));
    // No row means the column is missing. The test is needed because adding an existing column is
    // an error in SQLite. Old rows get NULL as owner, which matches no user's id.
    if (!owner.Step())
        Db.Exec(QStringLiteral("ALTER TABLE fs_soubor ADD COLUMN vlastnik_user_id INTEGER"));
    for (const auto &q : cSignQueries)
        PutNamedCommand(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.NoCommit);
}

void SeedSignDemo(TDatabase &Db)
{
    // OR IGNORE meets the existing id 1 on a repeated run and leaves edited parameters alone. The
    // CA columns are not listed and start as NULL.
    Db.Exec(QStringLiteral("INSERT OR IGNORE INTO sign_parameters (id, http_username, http_password, http_url1, "
                           "http_url2, http_url3, podepisujici_id, signature_extra_space, "
                           "ignore_chain_validation_errors_in_handler) VALUES (1, '', '', 'https://freetsa.org/tsr', "
                           "'https://timestamp.sectigo.com', 'https://timestamp.digicert.com', NULL, 0, NULL)"));
}

void GrantSignQueries(TDatabase &Db, qint64 UserId)
{
    // Grants go by name without the action, so a name listed twice is granted twice and
    // GrantNamedQuery has to accept the repeat.
    for (const auto &q : cSignQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

} // namespace zs
