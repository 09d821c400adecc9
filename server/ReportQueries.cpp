/*
 * Keeps the SQL of the printed reports: the tables, some demo rows with two report templates, and
 * two arrays of named statements that clients call by name and action. SeedReportQueries creates
 * the tables and registers the statements, SeedReportDemo fills an empty print_reports, and
 * GrantReportQueries gives one user access to every name in both arrays. The demo step reads and
 * fills the tables, so they must exist by then. Access has two layers: the grant by name, and in
 * statements that depend on administrator rights a test inside the SQL against the session's user,
 * bound as :XXXUID.
 */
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

// The columns carry the prefix r, so a statement using this list must alias print_reports as r.
// The text starts and ends without a comma or space, so the surrounding SQL supplies both. The
// template bytes in sablona are left out: the listing stays small, and a statement that wants them
// names the column itself, as Zephro_TiskoveSestavyDirect does.
#define ZS_REPORT_COLUMNS                                                                                   \
    "r.tiskova_sestava_id, r.tiskova_skupina, r.tiskova_skupina_id, r.nazev_tisku, r.nazev_espis, "         \
    "r.nazev_souboru, r.kategorie_tisku, r.popis_tisku, r.poznamka, r.viditelna, r.status, r.rozhodnuti, "  \
    "r.spisova_sluzba, r.seznam, r.spis_typ_id, r.spis_oblast_id, r.tiskova_sestava_smer_id, "              \
    "r.dokument_typ_id, r.tiskove_prikazy, r.odpovedna_orgunit_id, r.podpis_strana, r.podpis_x, "           \
    "r.podpis_y, r.podpis_sirka, r.podpis_vyska, r.podpis_zarovnani_x, r.podpis_zarovnani_y, "              \
    "r.prebrat_drzeni_spisu, r.volny_dokument"

// IF NOT EXISTS keeps existing data, but it also leaves an older table as it was, so a column
// added here must be added in SeedReportQueries too. In print_reports a status of 9 opens a report
// to every granted user, while -1 marks it deleted and keeps its row. UNIQUE (modul, nazev) lets
// INSERT OR IGNORE skip a known group; it also covers an empty modul, so two unlinked groups can't
// share a name. Reports store both the group's name and its id, and no foreign key keeps them in
// step.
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
    sablona BLOB,
    datum DATETIME,
    kontrolni_soucet TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS print_statistics (
    id INTEGER PRIMARY KEY,
    tiskova_sestava_id INTEGER NOT NULL,
    pocet_stran INTEGER NOT NULL DEFAULT 0,
    user_id INTEGER,
    vytisknuto DATETIME NOT NULL
);
CREATE TABLE IF NOT EXISTS case_file_types (
    spis_typ_id INTEGER PRIMARY KEY,
    nazev TEXT NOT NULL,
    spisovy_znak TEXT NOT NULL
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

// The demo reports of the demo modules: a category with a sub-category, the list of persons (one
// document for all rows printed), a decision, a report of the records service, an unpublished and
// a deleted one; the person card of the demo form.
const char *const cDemo = R"sql(
INSERT INTO faculties (fakulta_id, zkratka) VALUES (1, 'FF'), (2, 'PřF'), (3, 'LF');
INSERT INTO print_reports (tiskova_sestava_id, modul, tiskova_skupina, nazev_tisku, nazev_souboru,
    kategorie_tisku, popis_tisku, poznamka, viditelna, status, rozhodnuti, spisova_sluzba, seznam, sablona) VALUES
 (1, 'exDemoGrid', 'osoby', 'Seznam osob', 'Seznam osob', 'Přehledy', 'Všechny osoby seznamu.', '', 1, 9, 0, 0, 1, X'3C7265706F72742F3E'),
 (2, 'exDemoGrid', 'osoby', 'Rozhodnutí o přijetí', 'Rozhodnutí o přijetí', 'Rozhodnutí', 'Rozhodnutí pro uchazeče.', 'Ověřeno studijním oddělením.', 1, 9, 1, 1, 0, X'3C7265706F72742F3E'),
 (3, 'exDemoGrid', 'osoby', 'Štítky na obálky', 'Štítky na obálky', 'Přehledy|Štítky', 'Adresní štítky.', '', 1, 9, 0, 0, 0, NULL),
 (4, 'exDemoGrid', 'osoby', 'Návrh sestavy', 'Návrh sestavy', 'Přehledy', 'Rozpracovaná sestava.', 'Nezveřejňovat.', 0, 9, 0, 0, 0, NULL),
 (5, 'exDemoGrid', 'osoby', 'Stará sestava', 'Stará sestava', 'Přehledy', 'Nahrazena novější.', '', 1, -1, 0, 0, 0, NULL),
 (6, 'exDemoForm', 'osoba', 'Karta osoby', 'Karta osoby', 'Osoby', 'Osoba z formuláře na jedné stránce.', '', 1, 9, 0, 0, 0, NULL);
INSERT INTO faculty_reports (zkratka, nazev_souboru, nazev_sestavy, popis) VALUES
 ('FF', 'Seznam osob', 'Seznam osob', 'Seznam pro studijní oddělení FF.'),
 ('PřF', 'Seznam osob', 'Seznam osob', ''),
 ('PřF', 'Rozhodnutí o přijetí', 'Rozhodnutí o přijetí', 'Rozhodnutí děkana PřF.');
)sql";

// The template of the demo's list of persons: every person of the module's list ("Seznam"), with
// the page count in the footer.
const char *const cDemoSeznamOsob = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<zephroReport version="1" name="Seznam osob" description="Všechny osoby seznamu." author="Zephro" doublePass="1">
 <page name="Strana" width="210" height="297" left="15" top="15" right="15" bottom="15">
  <band type="reportTitle" name="Titulek" height="14">
   <text name="Nadpis" left="0" top="0" width="180" height="10" font="DejaVu Sans" size="16" bold="1">Seznam osob</text>
  </band>
  <band type="pageHeader" name="Hlavicka" height="8">
   <text name="HPrijmeni" left="0" top="1" width="50" height="6" font="DejaVu Sans" size="10" bold="1">Příjmení</text>
   <text name="HJmeno" left="50" top="1" width="40" height="6" font="DejaVu Sans" size="10" bold="1">Jméno</text>
   <text name="HNarozen" left="90" top="1" width="30" height="6" font="DejaVu Sans" size="10" bold="1">Narozen</text>
   <text name="HObor" left="120" top="1" width="45" height="6" font="DejaVu Sans" size="10" bold="1">Obor</text>
   <text name="HRocnik" left="165" top="1" width="15" height="6" font="DejaVu Sans" size="10" bold="1" align="right">Ročník</text>
   <line name="Cara" left="0" top="7.5" width="180" height="0" lineWidth="0.3"/>
  </band>
  <band type="masterData" name="Osoby" height="6" dataset="Seznam">
   <text name="Prijmeni" left="0" top="0.5" width="50" height="5" font="DejaVu Sans" size="10" wrap="0">[Seznam."prijmeni"]</text>
   <text name="Jmeno" left="50" top="0.5" width="40" height="5" font="DejaVu Sans" size="10" wrap="0">[Seznam."jmeno"]</text>
   <text name="Narozen" left="90" top="0.5" width="30" height="5" font="DejaVu Sans" size="10" wrap="0">[Seznam."narozen"]</text>
   <text name="Obor" left="120" top="0.5" width="45" height="5" font="DejaVu Sans" size="10" wrap="0">[Seznam."obor"]</text>
   <text name="Rocnik" left="165" top="0.5" width="15" height="5" font="DejaVu Sans" size="10" align="right">[Seznam."rocnik"]</text>
  </band>
  <band type="pageFooter" name="Paticka" height="8">
   <text name="Strana" left="0" top="2" width="180" height="5" font="DejaVu Sans" size="8" align="right">Strana [Page] z [TotalPages]</text>
  </band>
 </page>
</zephroReport>
)xml";

// The person on the demo form ("Osoba", one record) on one page.
const char *const cDemoKartaOsoby = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<zephroReport version="1" name="Karta osoby" description="Osoba z formuláře na jedné stránce." author="Zephro">
 <page name="Strana" width="210" height="297" left="20" top="20" right="20" bottom="20">
  <band type="reportTitle" name="Titulek" height="16">
   <text name="Nadpis" left="0" top="0" width="170" height="10" font="DejaVu Sans" size="16" bold="1">Karta osoby</text>
   <line name="Cara" left="0" top="12" width="170" height="0" lineWidth="0.3"/>
  </band>
  <band type="masterData" name="Udaje" height="60" dataset="Osoba">
   <text name="LPrijmeni" left="0" top="0" width="40" height="6" font="DejaVu Sans" size="10" bold="1">Příjmení</text>
   <text name="Prijmeni" left="40" top="0" width="130" height="6" font="DejaVu Sans" size="10">[Osoba."prijmeni"]</text>
   <text name="LJmeno" left="0" top="8" width="40" height="6" font="DejaVu Sans" size="10" bold="1">Jméno</text>
   <text name="Jmeno" left="40" top="8" width="130" height="6" font="DejaVu Sans" size="10">[Osoba."jmeno"]</text>
   <text name="LNarozen" left="0" top="16" width="40" height="6" font="DejaVu Sans" size="10" bold="1">Narozen</text>
   <text name="Narozen" left="40" top="16" width="130" height="6" font="DejaVu Sans" size="10">[Osoba."narozen"]</text>
   <text name="LObor" left="0" top="24" width="40" height="6" font="DejaVu Sans" size="10" bold="1">Obor</text>
   <text name="Obor" left="40" top="24" width="130" height="6" font="DejaVu Sans" size="10">[Osoba."obor"]</text>
   <text name="LRocnik" left="0" top="32" width="40" height="6" font="DejaVu Sans" size="10" bold="1">Ročník</text>
   <text name="Rocnik" left="40" top="32" width="130" height="6" font="DejaVu Sans" size="10">[Osoba."rocnik"]</text>
   <text name="LPoznamka" left="0" top="40" width="40" height="6" font="DejaVu Sans" size="10" bold="1">Poznámka</text>
   <text name="Poznamka" left="40" top="40" width="130" height="18" font="DejaVu Sans" size="10">[Osoba."poznamka"]</text>
  </band>
 </page>
</zephroReport>
)xml";

// One SQL statement under the key Name plus Action. The name alone is not unique:
// Zephro_TiskoveSestavy12 has actions 64, 80 and 48 among the queries and 16 and 32 among the
// commands. The pointers refer to string literals, which live as long as the program, so nothing
// here is owned or freed. Writes reaches registration only for cReportQueries; in the shown rows
// just Global_Datum_Aktualni sets it, a statement that changes a row and returns it.
struct TReportQuery
{
    // Changing a name affects both registration and the grant, and clients have to send the new
    // one. The grant receives the name without an action, so rows that share a name can't be
    // granted separately from here.
    const char *Name;
    int Action;
    const char *Sql;
    bool Writes;
};

// Zephro_TiskoveSkupinyModul2 peels a quoted list from the front. From 'a', 'b' the outer quotes
// are cut and one separator is appended; the first step finds the separator at position 2, takes a
// and continues at position 6, the next takes b and leaves an empty rest, which ends the
// recursion. An empty list yields one empty item, which the WHERE drops. ZS_IN_LIST puts
// separators round both list and value, so osoby can't match inside a longer name. For
// administrators, who also see deleted reports, Zephro_TiskoveSestavyDirect sorts by status
// descending so that 9 wins over -1.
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
    // One report of the module by its group and name (or file name) joined by a slash, with its
    // template.
    {"Zephro_TiskoveSestavyDirect", 80,
     "SELECT r.sablona AS soubor, " ZS_REPORT_COLUMNS " FROM print_reports r WHERE r.modul = :MODUL "
     "AND (r.tiskova_skupina || '/' || r.nazev_tisku = :SKUPINA_SESTAVA OR "
     "r.tiskova_skupina || '/' || r.nazev_souboru = :SKUPINA_SESTAVA) "
     "AND (r.status = 9 OR " ZS_TISKAR " = 1) ORDER BY r.status DESC, r.tiskova_sestava_id LIMIT 1",
     false},
    {"Zephro_Tisk_TypySpisu", 80,
     "SELECT spis_typ_id, nazev, spisovy_znak FROM case_file_types "
     "WHERE spis_typ_id = CAST(NULLIF(:spis_typ_id, '') AS INTEGER)",
     false},
    // The server's local date and time as a date column.
    {"Global_Datum_Aktualni", 80,
     "INSERT INTO server_clock (id, datum) VALUES (1, datetime('now', 'localtime')) ON CONFLICT (id) DO UPDATE "
     "SET datum = excluded.datum RETURNING datum",
     true},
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

// The print processor's commands: statistics of every filled report, and the designer's writes,
// which only a report administrator may make.
const TReportQuery cReportCommands[] = {
    {"Zephro_TiskStatistika2", 16,
     "INSERT INTO print_statistics (tiskova_sestava_id, pocet_stran, user_id, vytisknuto) "
     "SELECT r.tiskova_sestava_id, CAST(:POCET_STRAN AS INTEGER), :XXXUID, datetime('now', 'localtime') "
     "FROM print_reports r WHERE r.tiskova_sestava_id = CAST(:TISKOVA_SESTAVA_ID AS INTEGER) "
     "AND (r.status = 9 OR " ZS_TISKAR " = 1)",
     false},
    // A new report belongs to the module of its print group.
    {"Zephro_TiskoveSestavy12", 16,
     "INSERT INTO print_reports (modul, tiskova_skupina, tiskova_skupina_id, nazev_tisku, nazev_espis, "
     "nazev_souboru, kategorie_tisku, popis_tisku, poznamka, viditelna, status, rozhodnuti, spisova_sluzba, seznam, "
     "spis_typ_id, spis_oblast_id, tiskova_sestava_smer_id, dokument_typ_id, tiskove_prikazy, "
     "odpovedna_orgunit_id, podpis_strana, podpis_x, podpis_y, podpis_sirka, podpis_vyska, podpis_zarovnani_x, "
     "podpis_zarovnani_y, prebrat_drzeni_spisu, volny_dokument, sablona, datum, kontrolni_soucet) "
     "SELECT g.modul, g.nazev, g.tiskova_skupina_id, COALESCE(:NAZEV_TISKU, ''), COALESCE(:NAZEV_ESPIS, ''), "
     "COALESCE(:NAZEV_SOUBORU, ''), COALESCE(:KATEGORIE_TISKU, ''), COALESCE(:POPIS_TISKU, ''), "
     "COALESCE(:POZNAMKA, ''), :VIDITELNA = '1', 9, :ROZHODNUTI = '1', :SPISOVA_SLUZBA = '1', "
     ":SEZNAM = '1', NULLIF(:SPIS_TYP_ID, ''), NULLIF(:SPIS_OBLAST_ID, ''), NULLIF(:TISKOVA_SESTAVA_SMER_ID, ''), "
     "NULLIF(:DOKUMENT_TYP_ID, ''), COALESCE(:TISKOVE_PRIKAZY, ''), NULLIF(:ODPOVEDNA_ORGUNIT_ID, ''), "
     ":PODPIS_STRANA, "
     ":PODPIS_X, :PODPIS_Y, :PODPIS_SIRKA, :PODPIS_VYSKA, :PODPIS_ZAROVNANI_X, :PODPIS_ZAROVNANI_Y, "
     ":PREBRAT_DRZENI_SPISU = '1', :VOLNY_DOKUMENT = '1', :SOUBOR, :DATUM, COALESCE(:KONTROLNI_SOUCET, '') "
     "FROM print_groups g WHERE g.tiskova_skupina_id = CAST(NULLIF(:TISKOVA_SKUPINA_ID, '') AS INTEGER) "
     "AND " ZS_TISKAR " = 1",
     false},
    // A replaced report keeps its group when none is given.
    {"Zephro_TiskoveSestavy12", 32,
     "UPDATE print_reports SET nazev_tisku = COALESCE(:NAZEV_TISKU, ''), "
     "nazev_espis = COALESCE(:NAZEV_ESPIS, ''), nazev_souboru = COALESCE(:NAZEV_SOUBORU, ''), "
     "kategorie_tisku = COALESCE(:KATEGORIE_TISKU, ''), popis_tisku = COALESCE(:POPIS_TISKU, ''), "
     "poznamka = COALESCE(:POZNAMKA, ''), viditelna = :VIDITELNA = '1', rozhodnuti = :ROZHODNUTI = '1', "
     "spisova_sluzba = :SPISOVA_SLUZBA = '1', seznam = :SEZNAM = '1', spis_typ_id = NULLIF(:SPIS_TYP_ID, ''), "
     "spis_oblast_id = NULLIF(:SPIS_OBLAST_ID, ''), "
     "tiskova_sestava_smer_id = NULLIF(:TISKOVA_SESTAVA_SMER_ID, ''), dokument_typ_id = NULLIF(:DOKUMENT_TYP_ID, ''), "
     "tiskove_prikazy = COALESCE(:TISKOVE_PRIKAZY, ''), odpovedna_orgunit_id = NULLIF(:ODPOVEDNA_ORGUNIT_ID, ''), "
     "podpis_strana = :PODPIS_STRANA, podpis_x = :PODPIS_X, podpis_y = :PODPIS_Y, podpis_sirka = :PODPIS_SIRKA, "
     "podpis_vyska = :PODPIS_VYSKA, podpis_zarovnani_x = :PODPIS_ZAROVNANI_X, "
     "podpis_zarovnani_y = :PODPIS_ZAROVNANI_Y, prebrat_drzeni_spisu = :PREBRAT_DRZENI_SPISU = '1', "
     "volny_dokument = :VOLNY_DOKUMENT = '1', sablona = :SOUBOR, datum = :DATUM, "
     "kontrolni_soucet = COALESCE(:KONTROLNI_SOUCET, ''), "
     "tiskova_skupina_id = COALESCE((SELECT g.tiskova_skupina_id FROM print_groups g WHERE g.tiskova_skupina_id = "
     "CAST(NULLIF(:TISKOVA_SKUPINA_ID, '') AS INTEGER)), tiskova_skupina_id), "
     "tiskova_skupina = COALESCE((SELECT g.nazev FROM print_groups g WHERE g.tiskova_skupina_id = "
     "CAST(NULLIF(:TISKOVA_SKUPINA_ID, '') AS INTEGER)), tiskova_skupina) "
     "WHERE tiskova_sestava_id = CAST(:TISKOVA_SESTAVA_ID AS INTEGER) AND " ZS_TISKAR " = 1",
     false},
    // A new print group has no module until it is linked to one.
    {"Zephro_TiskoveSkupiny", 16,
     "INSERT INTO print_groups (modul, nazev) SELECT '', :NAZEV WHERE " ZS_TISKAR " = 1 AND trim(:NAZEV) <> ''",
     false},
    {"Zephro_TiskoveSkupinyModul", 16,
     "UPDATE print_groups SET modul = :MODUL WHERE tiskova_skupina_id = CAST(:TISKOVA_SKUPINA_ID AS INTEGER) "
     "AND modul = '' AND " ZS_TISKAR " = 1",
     false},
};

} // namespace

// Prepares a new database and upgrades an older one by the same path: tables, then late columns,
// then statements. It adds no report rows. A statement added to either array is registered here
// without further code.
void SeedReportQueries(TDatabase &Db)
{
    // The script holds several CREATE TABLE statements run by this one call. On a new database it
    // already creates datum and kontrolni_soucet, so both ALTER TABLE attempts below then fail,
    // which is expected.
    Db.Exec(QString::fromUtf8(cTables));
    // Databases made before the designer's writes lack their two columns.
    for (const char *Column : {"datum DATETIME", "kontrolni_soucet TEXT NOT NULL DEFAULT ''"}) {
        // The try sits inside the loop so that each column is attempted on its own: a table that
        // has datum but not kontrolni_soucet still gets the second. SQLite has no IF NOT EXISTS
        // for ADD COLUMN, hence the attempt and the catch. A NOT NULL column can be added to a
        // table only with a non-null default, so DEFAULT '' must stay; existing rows then read as
        // an empty checksum.
        try {
            Db.Exec(QStringLiteral("ALTER TABLE print_reports ADD COLUMN ") + QString::fromLatin1(Column));
        } catch (const EDatabase &) {
            // The column is there already.
        }
    }
    // Name and action go in together, because three rows share the name Zephro_TiskoveSestavy12
    // and differ only by action.
    for (const auto &q : cReportQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.Writes);
    // The last argument is a fixed false, so Writes in a cReportCommands row has no effect. The
    // designer's commands test the administrator right in their WHERE, so a user without it
    // changes no rows and gets no SQL error. Flags are compared with the text '1'; a NULL flag
    // stays NULL and breaks the NOT NULL column. In the update an empty :TISKOVA_SKUPINA_ID
    // becomes NULL, its subqueries find no group, and COALESCE keeps the old id and name. Both
    // must change together, since listings filter by the group's name.
    for (const auto &q : cReportCommands)
        PutNamedCommand(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), false);
}

// Fills the demo modules once. The inserted reports have fixed ids from 1 to 6, and the two
// template updates rely on them, so renumbering a row in cDemo means changing the matching update
// as well.
void SeedReportDemo(TDatabase &Db)
{
    // Without this test a second run would insert the same primary keys again and fail. Deleting a
    // report through the named statement only sets its status to -1, so the row still counts and
    // the demo does not return after such deletions.
    if (TableHasRows(Db, QStringLiteral("print_reports")))
        return;
    // These rows give the group by name only and leave tiskova_skupina_id NULL, which is enough
    // for listings because they compare names. Report 5 goes in with status -1, so only an
    // administrator gets it listed. Reports 3, 4 and 5 stay without a template.
    Db.Exec(QString::fromUtf8(cDemo));
    // Has to follow the script, since an UPDATE on a missing row changes nothing and raises no
    // error. Binding the XML as a blob avoids escaping its quotes and line breaks inside SQL, and
    // replaces the short template that the script gave report 1. The temporary QByteArray lives
    // until the end of the whole expression, so its bytes are still there when Run executes.
    TStatement(Db, QStringLiteral("UPDATE print_reports SET sablona = ?1 WHERE tiskova_sestava_id = 1"))
        .BindBlob(1, QByteArray(cDemoSeznamOsob))
        .Run();
    // Report 6 belongs to exDemoForm and has a NULL template until this point. Its XML reads the
    // dataset Osoba, whereas report 1 reads Seznam, so swapping the two ids would leave each
    // report asking for the other's data.
    TStatement(Db, QStringLiteral("UPDATE print_reports SET sablona = ?1 WHERE tiskova_sestava_id = 6"))
        .BindBlob(1, QByteArray(cDemoKartaOsoby))
        .Run();
}

// Gives one user every name in both arrays, the designer's commands included. That does not make
// the user an administrator: ZS_TISKAR still looks up user_rights when a statement runs, and a
// user with no row there counts as 0, because MAX over no rows is NULL and COALESCE turns it into
// 0. Such a user can list reports of status 9, while a delete matches nothing.
void GrantReportQueries(TDatabase &Db, qint64 UserId)
{
    // Goes row by row, not by distinct name, so Zephro_TiskoveSestavy12 is granted three times
    // here and GrantNamedQuery has to accept repeats.
    for (const auto &q : cReportQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
    // Commands use the same grant call as queries. Zephro_TiskoveSestavy12 comes up twice more
    // here, since its insert and update are commands while its listing, template and delete are
    // queries.
    for (const auto &q : cReportCommands)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

} // namespace zs
