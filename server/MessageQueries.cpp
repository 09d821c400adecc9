/*
 * Keeps the SQL of the message queries as data and writes it into the database, where a query
 * session finds it by name and action and runs it with the client's parameters. SeedMessageQueries
 * creates the tables and stores the queries; GrantMessageQueries then opens them to one user, whom
 * the session's lookup refuses without a grant. Both walk the same array, so a new command needs
 * only an entry there.
 */
#include "server/MessageQueries.h"

#include "server/Database.h"

#include <QString>

namespace zs {

namespace {

// The link table refers to fs_soubor, which is not created here. Deleting a message takes its
// links along by the cascade but leaves the fs_soubor records. The index on dokument_id serves the
// deletion of a document's drafts.
const char *const cMessageTables = R"sql(
CREATE TABLE IF NOT EXISTS orko_zprava (
  zprava_id INTEGER PRIMARY KEY, odesilatel_id INTEGER NOT NULL, komu_id INTEGER, un_per_komu_id INTEGER,
  predmet TEXT NOT NULL DEFAULT '', text TEXT NOT NULL DEFAULT '', zprava_stav_id INTEGER NOT NULL,
  zprava_typ_id INTEGER NOT NULL, osobni INTEGER NOT NULL DEFAULT 0, koncept INTEGER NOT NULL DEFAULT 1,
  studium_id INTEGER, prihlaska_id INTEGER, dokument_id INTEGER, poznamka TEXT, priorita INTEGER,
  pocet_priloh INTEGER NOT NULL DEFAULT 0, velikost_priloh INTEGER NOT NULL DEFAULT 0,
  elektronicky_podepsano INTEGER NOT NULL DEFAULT 0, vlozeno TEXT NOT NULL, zmeneno TEXT
);
CREATE INDEX IF NOT EXISTS orko_zprava_dokument ON orko_zprava (dokument_id);
CREATE TABLE IF NOT EXISTS orko_zprava_soubor (
  zprava_id INTEGER NOT NULL REFERENCES orko_zprava(zprava_id) ON DELETE CASCADE,
  soubor_fs_id INTEGER NOT NULL REFERENCES fs_soubor(soubor_fs_id),
  PRIMARY KEY (zprava_id, soubor_fs_id)
);
)sql";

// The message is the session user's own; another's fails the statement with a clear text.
#define ZS_OWN_MESSAGE(alias)                                                                            \
    "(" alias "odesilatel_id = :XXXUID OR zs_refuse('Zpráva ' || :ZPRAVA_ID || "                       \
    "' patří jinému odesílateli, nelze ji změnit.'))"
// The same for a stored file.
#define ZS_OWN_ATTACHMENT(alias, idParam)                                                                \
    "(" alias "vlastnik_user_id IS :XXXUID OR zs_refuse('Příloha ' || " idParam " || "                 \
    "' patří jinému uživateli, nelze ji změnit.'))"

// One stored command; the array below is the single source for seeding and granting.
struct TMessageQuery
{
    const char *Name;
    // Part of the lookup key together with Name: a request with the right name and another action
    // finds no query.
    int Action;
    const char *Sql;
    // Lets a request that carries QUERY_NOCOMMIT leave its transaction open. When false, such a
    // request is refused; without that parameter the command commits at its end in either case.
    bool NoCommit;
};

// The session binds :XXXUID itself and never takes it from the request, so the ownership tests
// rest on it. When user 5 changes message 7 of sender 3, the comparison fails and zs_refuse ends
// the statement with a text naming message 7. An UPDATE whose id matches no row simply changes
// nothing. The deletion of drafts has the sender as a plain condition instead, so other senders'
// drafts are skipped without an error. NULLIF stores an optional id sent as empty text as NULL.
const TMessageQuery cMessageQueries[] = {
    {"OrkoZprava_PoslatZpravu_Zprava", 16,
     "INSERT INTO orko_zprava (odesilatel_id, komu_id, un_per_komu_id, predmet, text, zprava_stav_id, osobni, "
     "studium_id, prihlaska_id, poznamka, priorita, pocet_priloh, velikost_priloh, zprava_typ_id, koncept, "
     "dokument_id, elektronicky_podepsano, vlozeno) "
     "SELECT :XXXUID, NULLIF(:KOMU_ID, ''), NULLIF(:UN_PER_KOMU_ID, ''), COALESCE(:PREDMET, ''), "
     "COALESCE(:TEXT, ''), :ZPRAVA_STAV_ID, :OSOBNI = '1', NULLIF(:STUDIUM_ID, ''), NULLIF(:PRIHLASKA_ID, ''), "
     ":POZNAMKA, :PRIORITA, :POCET_PRILOH, :VELIKOST_PRILOH, :ZPRAVA_TYP_ID, :KONCEPT = '1', "
     "NULLIF(:DOKUMENT_ID, ''), :ELEKTRONICKY_PODEPSANO, datetime('now', 'localtime') "
     "WHERE COALESCE(:KOMU_ID, '') <> '' OR COALESCE(:UN_PER_KOMU_ID, '') <> '' "
     "OR zs_refuse('Zpráva nemá příjemce.')",
     true},
    {"OrkoZprava_PoslatZpravu_Soubor2", 16,
     "INSERT INTO fs_soubor (hash_souboru, velikost_souboru, nazev_souboru, nazev_souboru_fs, mime_type, "
     "podepisujici_id, tiskova_sestava_id, vlastnik_user_id) VALUES (:HASH_SOUBORU, :VELIKOST_SOUBORU, "
     ":NAZEV_SOUBORU, :NAZEV_SOUBORU_FS, :MIME_TYPE, NULLIF(:PODEPISUJICI_ID, ''), "
     "NULLIF(:TISKOVA_SESTAVA_ID, ''), :XXXUID)",
     true},
    {"OrkoZprava_PoslatZpravu_ZpravaSoubor", 16,
     "INSERT INTO orko_zprava_soubor (zprava_id, soubor_fs_id) SELECT z.zprava_id, f.soubor_fs_id "
     "FROM orko_zprava z, fs_soubor f WHERE z.zprava_id = :ZPRAVA_ID AND f.soubor_fs_id = :SOUBOR_FS_ID AND "
     ZS_OWN_MESSAGE("z.") " AND " ZS_OWN_ATTACHMENT("f.", ":SOUBOR_FS_ID"),
     true},
    {"OrkoZprava_PoslatZpravu_SouborPodpis3", 16,
     "INSERT INTO fs_soubor_podpis (soubor_fs_id, certname, gr_podpis_id, casove_razitko, user_id, vlozeno) "
     "SELECT soubor_fs_id, :CERTNAME, NULLIF(:GR_PODPIS_ID, ''), 1, :XXXUID, datetime('now', 'localtime') "
     "FROM fs_soubor WHERE soubor_fs_id = :SOUBOR_FS_ID AND COALESCE(:CERTNAME, '') <> '' AND "
     ZS_OWN_ATTACHMENT("", ":SOUBOR_FS_ID"),
     true},
    {"OrkoZprava_PoslatZpravu3", 48,
     "DELETE FROM orko_zprava WHERE dokument_id = :DOKUMENT_ID AND koncept = 1 AND odesilatel_id = :XXXUID", false},
    {"OrkoZprava_PoslatZpravuSoubor", 32,
     "UPDATE fs_soubor SET hash_souboru = :HASH_SOUBORU, velikost_souboru = :VELIKOST_SOUBORU "
     "WHERE soubor_fs_id = :PRILOHA_ID AND " ZS_OWN_ATTACHMENT("", ":PRILOHA_ID"),
     true},
    {"Posta_PoslatPostu3", 32,
     "UPDATE orko_zprava SET velikost_priloh = (SELECT COALESCE(SUM(f.velikost_souboru), 0) FROM "
     "orko_zprava_soubor s JOIN fs_soubor f ON f.soubor_fs_id = s.soubor_fs_id WHERE s.zprava_id = "
     "orko_zprava.zprava_id), zmeneno = datetime('now', 'localtime') WHERE zprava_id = :ZPRAVA_ID AND "
     ZS_OWN_MESSAGE(""),
     true},
    {"Posta_PoslatPostu4_Podepsano", 32,
     "UPDATE orko_zprava SET elektronicky_podepsano = 1, zmeneno = datetime('now', 'localtime') "
     "WHERE zprava_id = :ZPRAVA_ID AND " ZS_OWN_MESSAGE(""),
     true},
};

#undef ZS_OWN_MESSAGE
#undef ZS_OWN_ATTACHMENT

// A result-set query: the attachment's file-store name, for its owner only.
const char *const cNazevSouboruFS = "SELECT nazev_souboru_fs FROM fs_soubor WHERE soubor_fs_id = :PRILOHA_ID "
                                    "AND vlastnik_user_id IS :XXXUID";

} // namespace

void SeedMessageQueries(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cMessageTables));
    // Nothing here removes a stored query whose entry has left the array or changed its name.
    for (const auto &q : cMessageQueries)
        PutNamedCommand(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.NoCommit);
    // This one returns rows, so it is stored as a result-set query, outside the array; its name is
    // repeated in GrantMessageQueries and the two must stay the same.
    PutNamedQuery(Db, QStringLiteral("OrkoZprava_NazevSouboruFS"), 80, QString::fromUtf8(cNazevSouboruFS));
}

// Grants go by name alone, without the action, so a grant covers every action stored under that
// name.
void GrantMessageQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cMessageQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
    GrantNamedQuery(Db, QStringLiteral("OrkoZprava_NazevSouboruFS"), UserId);
}

} // namespace zs
