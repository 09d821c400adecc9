#include "server/ReportQueries.h"

#include "server/Database.h"

#include <QString>

namespace zs {

namespace {

// The session's user holds the report-administrator right.
#define ZS_TISKAR "(SELECT COALESCE(MAX(zephroTiskar), 0) FROM user_rights WHERE user_id = :XXXUID)"

// A list parameter ('a', 'b', with inner quotes doubled) holds the SQL text form of a value:
// quote() gives that same form, so the list is only compared with, never run.
#define ZS_IN_LIST(list, value) "instr(', ' || COALESCE(" list ", '') || ', ', ', ' || quote(" value ") || ', ') > 0"

#define ZS_REPORT_COLUMNS                                                                                   \
    "r.tiskova_sestava_id, r.tiskova_skupina, r.tiskova_skupina_id, r.nazev_tisku, r.nazev_espis, "         \
    "r.nazev_souboru, r.kategorie_tisku, r.popis_tisku, r.poznamka, r.viditelna, r.status, r.rozhodnuti, "  \
    "r.spisova_sluzba, r.seznam, r.spis_typ_id, r.spis_oblast_id, r.tiskova_sestava_smer_id, "              \
    "r.dokument_typ_id, r.tiskove_prikazy, r.odpovedna_orgunit_id, r.podpis_strana, r.podpis_x, "           \
    "r.podpis_y, r.podpis_sirka, r.podpis_vyska, r.podpis_zarovnani_x, r.podpis_zarovnani_y, "              \
    "r.prebrat_drzeni_spisu, r.volny_dokument"

const char *const cTables = R"sql(
CREATE TABLE IF NOT EXISTS print_groups (
    tiskova_skupina_id INTEGER PRIMARY KEY,
    modul TEXT NOT NULL,
    nazev TEXT NOT NULL,
    UNIQUE (modul, nazev)
);
CREATE TABLE IF NOT EXISTS print_reports (
    tiskova_sestava_id INTEGER PRIMARY KEY,
    modul TEXT NOT NULL,
    tiskova_skupina TEXT NOT NULL,
    tiskova_skupina_id INTEGER,
    nazev_tisku TEXT NOT NULL,
    nazev_espis TEXT NOT NULL DEFAULT '',
    nazev_souboru TEXT NOT NULL,
    kategorie_tisku TEXT NOT NULL DEFAULT '',
    popis_tisku TEXT NOT NULL DEFAULT '',
    poznamka TEXT NOT NULL DEFAULT '',
    viditelna INTEGER NOT NULL DEFAULT 1,
    status INTEGER NOT NULL DEFAULT 9,
    rozhodnuti INTEGER NOT NULL DEFAULT 0,
    spisova_sluzba INTEGER NOT NULL DEFAULT 0,
    seznam INTEGER NOT NULL DEFAULT 0,
    spis_typ_id INTEGER,
    spis_oblast_id INTEGER,
    tiskova_sestava_smer_id INTEGER,
    dokument_typ_id INTEGER,
    tiskove_prikazy TEXT NOT NULL DEFAULT '',
    odpovedna_orgunit_id INTEGER,
    podpis_strana INTEGER, podpis_x INTEGER, podpis_y INTEGER, podpis_sirka INTEGER, podpis_vyska INTEGER,
    podpis_zarovnani_x INTEGER NOT NULL DEFAULT 0,
    podpis_zarovnani_y INTEGER NOT NULL DEFAULT 0,
    prebrat_drzeni_spisu INTEGER NOT NULL DEFAULT 0,
    volny_dokument INTEGER NOT NULL DEFAULT 0,
    sablona BLOB
);
CREATE TABLE IF NOT EXISTS faculties (
    fakulta_id INTEGER PRIMARY KEY,
    zkratka TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS faculty_reports (
    poradi INTEGER PRIMARY KEY,
    zkratka TEXT NOT NULL,
    nazev_souboru TEXT NOT NULL,
    nazev_sestavy TEXT NOT NULL,
    popis TEXT NOT NULL DEFAULT ''
);
)sql";

// The demo reports of the demo modules: a category with a sub-category, a decision, a report of
// the records service, an unpublished and a deleted one.
const char *const cDemo = R"sql(
INSERT INTO faculties (fakulta_id, zkratka) VALUES (1, 'FF'), (2, 'PřF'), (3, 'LF');
INSERT INTO print_reports (tiskova_sestava_id, modul, tiskova_skupina, nazev_tisku, nazev_souboru,
    kategorie_tisku, popis_tisku, poznamka, viditelna, status, rozhodnuti, spisova_sluzba, sablona) VALUES
 (1, 'exDemoGrid', 'osoby', 'Seznam osob', 'Seznam osob', 'Přehledy', 'Všechny osoby seznamu.', '', 1, 9, 0, 0, X'3C7265706F72742F3E'),
 (2, 'exDemoGrid', 'osoby', 'Rozhodnutí o přijetí', 'Rozhodnutí o přijetí', 'Rozhodnutí', 'Rozhodnutí pro uchazeče.', 'Ověřeno studijním oddělením.', 1, 9, 1, 1, X'3C7265706F72742F3E'),
 (3, 'exDemoGrid', 'osoby', 'Štítky na obálky', 'Štítky na obálky', 'Přehledy|Štítky', 'Adresní štítky.', '', 1, 9, 0, 0, NULL),
 (4, 'exDemoGrid', 'osoby', 'Návrh sestavy', 'Návrh sestavy', 'Přehledy', 'Rozpracovaná sestava.', 'Nezveřejňovat.', 0, 9, 0, 0, NULL),
 (5, 'exDemoGrid', 'osoby', 'Stará sestava', 'Stará sestava', 'Přehledy', 'Nahrazena novější.', '', 1, -1, 0, 0, NULL);
INSERT INTO faculty_reports (zkratka, nazev_souboru, nazev_sestavy, popis) VALUES
 ('FF', 'Seznam osob', 'Seznam osob', 'Seznam pro studijní oddělení FF.'),
 ('PřF', 'Seznam osob', 'Seznam osob', ''),
 ('PřF', 'Rozhodnutí o přijetí', 'Rozhodnutí o přijetí', 'Rozhodnutí děkana PřF.');
)sql";

struct TReportQuery
{
    const char *Name;
    int Action;
    const char *Sql;
    bool Writes;
};

const TReportQuery cReportQueries[] = {
    // The quoted list split at "', '"; inner doubled quotes made single again.
    {"Zephro_TiskoveSkupinyModul2", 16,
     "WITH RECURSIVE s(rest, item) AS (SELECT substr(trim(COALESCE(:SKUPINY, '')), 2, "
     "length(trim(COALESCE(:SKUPINY, ''))) - 2) || ''', ''', NULL UNION ALL "
     "SELECT substr(rest, instr(rest, ''', ''') + 4), substr(rest, 1, instr(rest, ''', ''') - 1) FROM s "
     "WHERE instr(rest, ''', ''') > 0) "
     "INSERT OR IGNORE INTO print_groups (modul, nazev) SELECT :MODUL, replace(item, '''''', '''') FROM s "
     "WHERE item IS NOT NULL AND item <> '' AND " ZS_TISKAR " = 1",
     false},
    {"Zephro_TiskoveSestavy12", 64,
     "SELECT " ZS_TISKAR " AS tiskar, " ZS_REPORT_COLUMNS ", "
     "row_number() OVER (ORDER BY r.kategorie_tisku, r.nazev_tisku, r.tiskova_sestava_id) - 1 AS radek "
     "FROM print_reports r WHERE r.modul = :MODUL AND (:VSE = '1' OR " ZS_IN_LIST(":SKUPINY", "r.tiskova_skupina") ") "
     "AND (r.status = 9 OR " ZS_TISKAR " = 1) ORDER BY radek",
     false},
    {"Zephro_TiskoveSestavy12", 80,
     "SELECT sablona FROM print_reports WHERE tiskova_sestava_id = CAST(:TISKOVA_SESTAVA_ID AS INTEGER) "
     "AND (status = 9 OR " ZS_TISKAR " = 1)",
     false},
    {"Zephro_TiskoveSestavy12", 48,
     "UPDATE print_reports SET status = -1 WHERE tiskova_sestava_id = CAST(:TISKOVA_SESTAVA_ID AS INTEGER) "
     "AND status = 9 AND " ZS_TISKAR " = 1",
     false},
    {"Zephro_FakultniSestavy2", 64,
     "SELECT zkratka, nazev_souboru, nazev_sestavy, popis FROM faculty_reports "
     "WHERE " ZS_IN_LIST(":NAZVY_SOUBORU", "nazev_souboru") " ORDER BY poradi",
     false},
    {"Zephro_FakultniSestavy", 80, "SELECT fakulta_id, zkratka AS \"ZKRATKA\" FROM faculties ORDER BY fakulta_id",
     false},
    {"Zephro_PrenestSestavu", 16,
     "SELECT CASE WHEN " ZS_TISKAR " = 1 AND EXISTS (SELECT 1 FROM print_reports WHERE tiskova_sestava_id = "
     "CAST(:TISKOVA_SESTAVA_ID AS INTEGER)) THEN '0' ELSE '-1' END AS vysledek",
     false},
};

} // namespace

void SeedReportQueries(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cTables));
    for (const auto &q : cReportQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.Writes);
}

void SeedReportDemo(TDatabase &Db)
{
    if (!TableHasRows(Db, QStringLiteral("print_reports")))
        Db.Exec(QString::fromUtf8(cDemo));
}

void GrantReportQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cReportQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

} // namespace zs
