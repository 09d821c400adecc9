/*
 * Creates the lookup tables of the print-information dialog, stores the named queries that list
 * them and the report tables, and grants those queries to users. Storing and granting both walk
 * cPrintInfoQueries, so an entry added there is covered by both. SeedPrintInfoQueries has to run
 * before SeedPrintInfoDemo, which fills the tables it creates.
 */
#include "server/PrintInfoQueries.h"

#include "server/Database.h"

#include <QString>

namespace zs {

namespace {

// An existing table is left as it is, so a column added here does not reach a database that
// already has the table.
const char *const cPrintInfoTables = R"sql(
CREATE TABLE IF NOT EXISTS spis_typy (
  spis_typ_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL, platny INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS spis_oblasti (
  spis_oblast_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL, platna INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS tiskova_sestava_smery (
  tiskova_sestava_smer_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS orgunits (
  orgunit_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL, zkratka TEXT NOT NULL DEFAULT '',
  platna INTEGER NOT NULL DEFAULT 1
);
)sql";

// The ids are fixed, so a second run would fail on the primary keys. The validity columns are left
// to their default of 1, which makes the rows show up in the filtered lists.
const char *const cPrintInfoDemo = R"sql(
INSERT INTO spis_typy (spis_typ_id, nazev) VALUES
 (1, '1.1 Přijímací řízení'), (2, '1.2 Studium'), (3, '1.3 Ukončení studia');
INSERT INTO spis_oblasti (spis_oblast_id, nazev) VALUES (1, 'Studijní agenda'), (2, 'Personální agenda');
INSERT INTO tiskova_sestava_smery (tiskova_sestava_smer_id, nazev) VALUES (1, 'odchozí'), (2, 'vlastní');
INSERT INTO orgunits (orgunit_id, nazev, zkratka) VALUES
 (10, 'Rektorát', 'RUK'), (11, 'Studijní oddělení', 'SO'), (12, 'Filozofická fakulta', 'FF'),
 (13, 'Přírodovědecká fakulta', 'PřF'), (14, 'Lékařská fakulta', 'LF');
)sql";

// Pairs of query name and SQL. The unit list keeps invalid units and marks them with status 0
// instead of 9, while the types and areas leave invalid rows out. Unit 12 gives the hint
// "Filozofická fakulta (FF)" and the search text "filozofická fakulta ff".
const char *const cPrintInfoQueries[][2] = {
    {"Zephro_TiskoveKategorie",
     "SELECT DISTINCT kategorie_tisku AS id, kategorie_tisku AS text FROM print_reports WHERE modul = :MODUL "
     "AND kategorie_tisku <> '' AND status <> -1 ORDER BY kategorie_tisku"},
    {"Zephro_TiskoveSkupiny",
     "SELECT tiskova_skupina_id AS id, nazev AS text FROM print_groups WHERE modul = :MODUL ORDER BY nazev"},
    {"Zephro_Tisk_TypySpisu", "SELECT spis_typ_id AS id, nazev AS text FROM spis_typy WHERE platny = 1 ORDER BY nazev"},
    {"Zephro_Tisk_OblastiSpisu2",
     "SELECT spis_oblast_id AS id, nazev AS text FROM spis_oblasti WHERE platna = 1 ORDER BY nazev"},
    {"Zephro_Tisk_SmeryDokumentu",
     "SELECT tiskova_sestava_smer_id AS id, nazev AS text FROM tiskova_sestava_smery ORDER BY tiskova_sestava_smer_id"},
    {"Zephro_CSoucasti",
     "SELECT orgunit_id AS id, nazev AS text, zkratka AS text2, nazev || ' (' || zkratka || ')' AS hint, "
     "lower(nazev || ' ' || zkratka) AS searchtext, CASE WHEN platna = 1 THEN 9 ELSE 0 END AS status, "
     "-1 AS iconindex FROM orgunits ORDER BY nazev"},
};

} // namespace

void SeedPrintInfoQueries(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cPrintInfoTables));
    for (const auto &q : cPrintInfoQueries)
        PutNamedQuery(Db, QString::fromUtf8(q[0]), 64, QString::fromUtf8(q[1]));
}

void SeedPrintInfoDemo(TDatabase &Db)
{
    // spis_typy speaks for all four tables: one row in it keeps the whole script from running.
    if (!TableHasRows(Db, QStringLiteral("spis_typy")))
        Db.Exec(QString::fromUtf8(cPrintInfoDemo));
}

void GrantPrintInfoQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cPrintInfoQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q[0]), UserId);
}

} // namespace zs
