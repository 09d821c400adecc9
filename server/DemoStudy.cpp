/*
 * Fills a database with one demo user's timetable and study plan, and stores the queries that read
 * and change them. SeedDemoStudy makes the tables first, because the two seeding functions ask
 * each table whether it has rows, and then passes on every query with a grant for the same user.
 * Most rows are copied from constant arrays, while the lesson blocks are computed from a running
 * index by remainders. A later run leaves filled tables alone but hands the query texts over
 * again. The owner ID written into blocks and subjects is what both write queries compare with
 * :XXXUID.
 */
#include "server/DemoStudy.h"

#include "server/Database.h"

#include <QStringList>

namespace zs {

namespace {

// IF NOT EXISTS leaves a table that is already there untouched, so a column added here does not
// reach an older database. No foreign keys are declared: the seeding code and the EXISTS tests of
// the writes have to keep den_id, semestr_id and pv_skupina_id pointing at real rows.
// vlastnik_user_id may be NULL, and such a row is out of reach of both writes, because a
// comparison with NULL is never true.
const char *const cStudyTables = R"sql(
CREATE TABLE IF NOT EXISTS demo_rozvrh_tydny (
    id TEXT PRIMARY KEY,
    text TEXT NOT NULL,
    datum_od DATE,
    datum_do DATE,
    poradi INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS demo_rozvrh_dny (
    id TEXT PRIMARY KEY,
    zkratka TEXT NOT NULL,
    poradi INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS demo_rozvrh_hodiny (
    id TEXT PRIMARY KEY,
    cislo INTEGER NOT NULL,
    cas_od TEXT NOT NULL,
    cas_do TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS demo_rozvrh_skupiny (
    id TEXT PRIMARY KEY,
    obor TEXT NOT NULL,
    rocnik INTEGER NOT NULL,
    rocnik_nazev TEXT NOT NULL,
    zkratka TEXT NOT NULL,
    poradi INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS demo_rozvrh_bloky (
    id INTEGER PRIMARY KEY,
    den_id TEXT NOT NULL,
    skupina_id TEXT NOT NULL,
    cas_od TEXT NOT NULL,
    cas_do TEXT NOT NULL,
    predmet TEXT NOT NULL,
    predmet_nazev TEXT NOT NULL,
    mistnost TEXT NOT NULL,
    ucitel TEXT NOT NULL,
    typ_tydne TEXT NOT NULL DEFAULT 'K',
    barva INTEGER NOT NULL,
    vlastnik_user_id INTEGER
);
CREATE TABLE IF NOT EXISTS demo_plan_semestry (
    id TEXT PRIMARY KEY,
    cislo INTEGER NOT NULL,
    nazev TEXT NOT NULL,
    rocnik_id TEXT NOT NULL,
    rocnik_cislo INTEGER NOT NULL,
    stupen_id TEXT NOT NULL,
    stupen_cislo INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS demo_plan_skupiny (
    id TEXT PRIMARY KEY,
    nazev TEXT NOT NULL,
    min_predmetu INTEGER,
    max_predmetu INTEGER,
    min_kreditu INTEGER,
    max_kreditu INTEGER,
    rezim INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS demo_plan_predmety (
    id INTEGER PRIMARY KEY,
    predmet_id TEXT NOT NULL,
    semestr_id TEXT NOT NULL,
    zkratka TEXT NOT NULL,
    nazev TEXT NOT NULL,
    garant TEXT,
    kredity INTEGER,
    pv_skupina_id TEXT,
    povinnost TEXT NOT NULL,
    typ_predmetu TEXT,
    zakonceni TEXT,
    stav INTEGER NOT NULL DEFAULT 0,
    vlastnik_user_id INTEGER
);
)sql";

// Serves both query arrays. The array an entry stands in, not its Action, decides whether
// SeedDemoStudy stores it with PutNamedQuery or with PutNamedCommand.
struct TStudyQuery
{
    const char *Name;
    int Action;
    // Parameters go by name, so one value can appear several times: the block write both stores
    // :DEN_ID and looks it up in demo_rozvrh_dny.
    const char *Sql;
};

// What the two modules read.
const TStudyQuery cStudyReadQueries[] = {
    {"Demo_Rozvrh_Tydny", 64, "SELECT id, text, datum_od, datum_do FROM demo_rozvrh_tydny ORDER BY poradi, id"},
    {"Demo_Rozvrh_Dny", 64, "SELECT id AS den_id, zkratka FROM demo_rozvrh_dny ORDER BY poradi"},
    // The lesson periods as the time line reads them: four digits, hours and minutes.
    {"Demo_Rozvrh_Hodiny", 64,
     "SELECT id, cislo, replace(cas_od, ':', '') AS cas_od, replace(cas_do, ':', '') AS cas_do FROM "
     "demo_rozvrh_hodiny ORDER BY cislo"},
    // One row per seminar group, in runs of one study year (programme and year are its key).
    {"Demo_Rozvrh_Skupiny", 64,
     "SELECT obor, rocnik, rocnik_nazev, id AS skupina_id, zkratka AS skupina_zkratka, '1' AS casova_osa, "
     "'' AS casova_osa_sub FROM demo_rozvrh_skupiny ORDER BY poradi, id"},
    {"Demo_Rozvrh_Bloky", 64,
     "SELECT id, den_id, skupina_id, cas_od, cas_do, predmet, predmet_nazev, mistnost, ucitel, typ_tydne, barva "
     "FROM demo_rozvrh_bloky ORDER BY id"},
    {"Demo_StudPlan_Semestry", 64,
     "SELECT stupen_id, stupen_cislo, rocnik_id, rocnik_cislo, id AS semestr_id, cislo AS semestr_cislo, nazev "
     "FROM demo_plan_semestry ORDER BY cislo"},
    {"Demo_StudPlan", 64,
     "SELECT id AS predmet_planu_id, predmet_id, semestr_id, zkratka, nazev, garant, kredity, pv_skupina_id, "
     "povinnost, typ_predmetu, zakonceni, stav FROM demo_plan_predmety ORDER BY id"},
    {"Demo_StudPlan_Skupiny", 64,
     "SELECT id, nazev, min_predmetu, max_predmetu, min_kreditu, max_kreditu, rezim FROM demo_plan_skupiny "
     "ORDER BY id"},
};

// The writes reach the owner's rows only, and only with values the tables can hold: a day that
// exists, times of day as "hh:mm" with the start before the end; a semester of the plan, a type of
// the plan and a group that exists (the no-group ID "1" stores none). Anything else changes no row,
// which the module reports.
const TStudyQuery cStudyWriteQueries[] = {
    {cDemoRozvrhWrite, 32,
     "UPDATE demo_rozvrh_bloky SET den_id = :DEN_ID, cas_od = :CAS_OD, cas_do = :CAS_DO WHERE id = :ID AND "
     "vlastnik_user_id = :XXXUID AND EXISTS (SELECT 1 FROM demo_rozvrh_dny WHERE id = :DEN_ID) AND "
     "length(:CAS_OD) = 5 AND :CAS_OD GLOB '[0-2][0-9]:[0-5][0-9]' AND length(:CAS_DO) = 5 AND "
     ":CAS_DO GLOB '[0-2][0-9]:[0-5][0-9]' AND :CAS_OD < :CAS_DO AND :CAS_DO <= '24:00'"},
    {cDemoPlanWrite, 32,
     "UPDATE demo_plan_predmety SET semestr_id = :SEMESTR_ID, pv_skupina_id = NULLIF(:PV_SKUPINA_ID, '1'), "
     "povinnost = CASE WHEN :POVINNOST IN ('P', 'V', 'D', 'O') THEN :POVINNOST ELSE povinnost END WHERE "
     "id = :ID AND vlastnik_user_id = :XXXUID AND EXISTS (SELECT 1 FROM demo_plan_semestry WHERE id = "
     ":SEMESTR_ID) AND (COALESCE(:POVINNOST, '') IN ('P', 'V', 'D', 'O', ' ')) AND (NULLIF(:PV_SKUPINA_ID, "
     "'1') IS NULL OR EXISTS (SELECT 1 FROM demo_plan_skupiny WHERE id = :PV_SKUPINA_ID))"},
};

// ---- the timetable

struct TRozvrhPeriod
{
    // Both times need five characters with the leading zero. The period read only drops the colon,
    // "08:50" becoming "0850", and the block write compares times as text, where "8:50" would come
    // after "10:30".
    const char *From;
    const char *To;
};
// The block seeding takes these two by two, entries 2 * pair and 2 * pair + 1 with pair from 0 to
// 4, so it needs ten of them in order of time. Pair 1 is entries 2 and 3, a double lesson from
// 09:45 to 11:20.
const TRozvrhPeriod cRozvrhPeriods[] = {{"08:00", "08:45"}, {"08:50", "09:35"}, {"09:45", "10:30"}, {"10:35", "11:20"},
                            {"11:30", "12:15"}, {"12:20", "13:05"}, {"13:15", "14:00"}, {"14:05", "14:50"},
                            {"15:00", "15:45"}, {"15:50", "16:35"}};

// The study year is repeated in each of its groups, as in the table. Rows of one Obor and Rocnik
// must stay next to each other here, because their position becomes poradi and the group read
// relies on it for its runs.
struct TRozvrhGroupRow
{
    // Also written into the blocks as skupina_id, the one link between a block and its group.
    const char *Id;
    // The block seeding compares this with "INF": that text picks the informatics subjects, any
    // other the mathematics ones.
    const char *Obor;
    int Rocnik;
    const char *RocnikNazev;
    const char *Zkratka;
};
// Two study years, each of its programme, with their seminar groups.
const TRozvrhGroupRow cRozvrhGroups[] = {
    {"INF1-01", "INF", 1, "Informatika 1", "101"}, {"INF1-02", "INF", 1, "Informatika 1", "102"},
    {"INF1-03", "INF", 1, "Informatika 1", "103"}, {"MAT1-01", "MAT", 1, "Matematika 1", "201"},
    {"MAT1-02", "MAT", 1, "Matematika 1", "202"}, {"MAT1-03", "MAT", 1, "Matematika 1", "203"},
};

struct TRozvrhSubject
{
    // Read with fromLatin1, unlike Nazev and Ucitel, so it must stay plain ASCII. An accented
    // letter takes two bytes in UTF-8 and would come out as two wrong characters.
    const char *Zkratka;
    const char *Nazev;
    const char *Ucitel;
    // For example 0xF5D6B0 is blue 245, green 214 and red 176, a light blue; read as RRGGBB it
    // would turn into a light orange.
    qint64 Barva; // TColor, $BBGGRR
};
// Picked by a remainder of 6, so this list and the next need six entries each; a seventh would
// never be used.
const TRozvrhSubject cRozvrhInfSubjects[] = {
    {"PRG1", "Programování 1", "Novotný", 0xF5D6B0}, {"DMA", "Diskrétní matematika", "Hájek", 0xB8E0C8},
    {"LAL", "Lineární algebra", "Benešová", 0xA8D8F0}, {"ARC", "Architektura počítačů", "Kovář", 0xD8C0E8},
    {"MAN1", "Matematická analýza 1", "Fiala", 0xB0E8E8}, {"ANG", "Angličtina pro informatiky", "Sedláčková", 0xC8C8F0},
};
// MAN1 and LAL stand in both lists with the same teacher and colour. Change them in both places to
// keep a shared subject alike across the programmes.
const TRozvrhSubject cRozvrhMatSubjects[] = {
    {"MAN1", "Matematická analýza 1", "Fiala", 0xB0E8E8}, {"LAL", "Lineární algebra", "Benešová", 0xA8D8F0},
    {"ALGB", "Algebra", "Růžička", 0xF0C8B8},           {"GEOM", "Geometrie", "Čermák", 0xC0E8B0},
    {"PST", "Pravděpodobnost a statistika", "Dvořáková", 0xE0D0B0}, {"ANG", "Angličtina pro matematiky", "Sedláčková", 0xC8C8F0},
};
// Indexed by a remainder of 6 as well, so the list must not get shorter.
const char *const cRozvrhRooms[] = {"A101", "A102", "B204", "C013", "S1", "S3"};

// Every table is tested by itself, so a database that lacks only some of the data gets just that
// part. A table emptied by hand is filled again by the next run, while one with a single row left
// is not topped up.
void SeedDemoRozvrh(TDatabase &Db, qint64 OwnerId)
{
    if (!TableHasRows(Db, QStringLiteral("demo_rozvrh_tydny")))
        Db.Exec(QStringLiteral("INSERT INTO demo_rozvrh_tydny (id, text, datum_od, datum_do, poradi) VALUES "
                               "('ZS', 'Zimní semestr', '2025-09-22', '2025-12-19', 1)"));
    if (!TableHasRows(Db, QStringLiteral("demo_rozvrh_dny")))
        Db.Exec(QString::fromUtf8("INSERT INTO demo_rozvrh_dny (id, zkratka, poradi) VALUES ('1', 'Po', 1), "
                                  "('2', 'Út', 2), ('3', 'St', 3), ('4', 'Čt', 4), ('5', 'Pá', 5)"));
    if (!TableHasRows(Db, QStringLiteral("demo_rozvrh_hodiny"))) {
        // One prepared statement serves all the rows, so it has to be reset before each new set of
        // values.
        TStatement ins(Db, QStringLiteral("INSERT INTO demo_rozvrh_hodiny (id, cislo, cas_od, cas_do) VALUES "
                                          "(?1, ?2, ?3, ?4)"));
        int n = 0;
        for (const TRozvrhPeriod &p : cRozvrhPeriods) {
            // Raised before use, so the numbers run from 1 to 10; the id is the same number as
            // text.
            ++n;
            ins.Reset();
            ins.Bind(1, QString::number(n)).Bind(2, qint64(n)).Bind(3, QString::fromLatin1(p.From))
                .Bind(4, QString::fromLatin1(p.To)).Run();
        }
    }
    if (!TableHasRows(Db, QStringLiteral("demo_rozvrh_skupiny"))) {
        TStatement ins(Db, QStringLiteral("INSERT INTO demo_rozvrh_skupiny (id, obor, rocnik, rocnik_nazev, zkratka, "
                                          "poradi) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        // Counts the position in cRozvrhGroups from 1; the group read sorts by it.
        qint64 order = 0;
        for (const TRozvrhGroupRow &g : cRozvrhGroups) {
            ins.Reset();
            ins.Bind(1, QString::fromLatin1(g.Id)).Bind(2, QString::fromLatin1(g.Obor)).Bind(3, qint64(g.Rocnik))
                .Bind(4, QString::fromUtf8(g.RocnikNazev)).Bind(5, QString::fromLatin1(g.Zkratka)).Bind(6, ++order)
                .Run();
        }
    }
    // The blocks come last because this test leaves the function; a table seeded below it would be
    // skipped once blocks exist.
    if (TableHasRows(Db, QStringLiteral("demo_rozvrh_bloky")))
        return;
    // Double lessons (two periods each): every group has two a day; no two blocks of one group and
    // day overlap.
    TStatement ins(Db, QStringLiteral(
        "INSERT INTO demo_rozvrh_bloky (id, den_id, skupina_id, cas_od, cas_do, predmet, predmet_nazev, mistnost, "
        "ucitel, typ_tydne, barva, vlastnik_user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
    // Six groups times five days make 30 slots, so the 60 blocks pass through them exactly twice,
    // which gives each group its two blocks a day.
    const int groupDays = int(std::size(cRozvrhGroups)) * 5;
    for (int i = 0; i < cDemoRozvrhBlocks; ++i) {
        // The index splits into round, group and day. For i = 37, gd is 7 and round 1, then g is 1
        // and d is 2: the second block of INF1-02 on day "3".
        const int gd = i % groupDays, round = i / groupDays;
        const int g = gd / 5, d = gd % 5;
        // A new round moves the block by two pairs modulo 5, so a group's blocks of one day stay
        // apart for up to five rounds. Group 0 on day 0 gets pair 0 in the first round and pair 2
        // in the second, that is 08:00 to 09:35 and 11:30 to 13:05.
        const int pair = (g + 2 * d + 2 * round) % 5;
        // The QByteArray makes this compare the text; two plain char pointers would be compared by
        // address.
        const bool inf = QByteArray(cRozvrhGroups[g].Obor) == "INF";
        // The step of 3 gives a group two different subjects on one day. A third round would add 6
        // and bring the first round's subject back.
        const int subject = (2 * d + g + 3 * round) % 6;
        const TRozvrhSubject &s = inf ? cRozvrhInfSubjects[subject] : cRozvrhMatSubjects[subject];
        // In every seven consecutive blocks one gets "L", one "S" and the other five "K": i = 3 is
        // "L", i = 5 is "S".
        const char *parity = i % 7 == 3 ? "L" : i % 7 == 5 ? "S" : "K";
        ins.Reset();
        // The start comes from the first period of the pair and the end from the second, so the
        // break between them belongs to the block. For i = 37 this stores id 38, day "3", 11:30 to
        // 13:05, subject LAL in room A101.
        ins.Bind(1, qint64(i + 1))
            .Bind(2, QString::number(d + 1))
            .Bind(3, QString::fromLatin1(cRozvrhGroups[g].Id))
            .Bind(4, QString::fromLatin1(cRozvrhPeriods[2 * pair].From))
            .Bind(5, QString::fromLatin1(cRozvrhPeriods[2 * pair + 1].To))
            .Bind(6, QString::fromLatin1(s.Zkratka))
            .Bind(7, QString::fromUtf8(s.Nazev))
            .Bind(8, QString::fromLatin1(cRozvrhRooms[(3 * g + d + round) % 6]))
            .Bind(9, QString::fromUtf8(s.Ucitel))
            .Bind(10, QString::fromLatin1(parity))
            .Bind(11, s.Barva)
            .Bind(12, OwnerId)
            .Run();
    }
}

// ---- the study plan

struct TDemoPlanSubject
{
    // From 1 to 6; stored as "S1" to "S6", which must match the semester ids that SeedDemoPlan
    // makes.
    int Semestr;
    // ASCII only, as it is read with fromLatin1. It also makes the subject's key: "PRG1" gives
    // predmet_id "I-PRG1".
    const char *Zkratka;
    const char *Nazev;
    const char *Garant;
    int Kredity;
    // Otherwise an id from demo_plan_skupiny, here "JAZ" or "VOL".
    const char *Skupina; // nullptr: in no group
    // One of P, V, D and O, the types the plan write can store. That write also takes a single
    // space, which keeps the stored type, while NULL or any other text changes no row.
    const char *Povinnost;
    const char *Typ;
    const char *Zakonceni;
    int Stav; // 0 open, 1 chosen, 2 done
};

// These texts hold accented letters, so the seeding reads Typ and Zakonceni with fromUtf8.
const char *const cPlanLecture = "Přednáška a cvičení";
const char *const cPlanSeminar = "Seminář";
const char *const cPlanExam = "Zápočet a zkouška";
const char *const cPlanCredit = "Zápočet";
const char *const cPlanGraded = "Klasifikovaný zápočet";

// A bachelor's programme in informatics over six semesters; the first year is done, two
// subjects of the third semester are chosen.
const TDemoPlanSubject cDemoPlan[] = {
    {1, "PRG1", "Programování 1", "doc. Novotný", 6, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {1, "DMA", "Diskrétní matematika", "prof. Hájek", 5, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {1, "LAL", "Lineární algebra", "doc. Benešová", 5, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {1, "MAN1", "Matematická analýza 1", "prof. Fiala", 6, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {1, "ARC", "Architektura počítačů", "Ing. Kovář", 4, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {1, "UVI", "Úvod do informatiky", "doc. Sedláčková", 3, nullptr, "D", cPlanSeminar, cPlanCredit, 2},
    {1, "TV1", "Tělesná výchova 1", "Mgr. Marek", 1, nullptr, "O", cPlanSeminar, cPlanCredit, 2},
    {2, "PRG2", "Programování 2", "doc. Novotný", 6, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {2, "ALG1", "Algoritmy a datové struktury 1", "prof. Hájek", 6, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {2, "MAN2", "Matematická analýza 2", "prof. Fiala", 6, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {2, "OS", "Operační systémy", "Ing. Kovář", 5, nullptr, "P", cPlanLecture, cPlanExam, 2},
    {2, "LOG", "Matematická logika", "doc. Benešová", 4, nullptr, "V", cPlanLecture, cPlanGraded, 2},
    {2, "TV2", "Tělesná výchova 2", "Mgr. Marek", 1, nullptr, "O", cPlanSeminar, cPlanCredit, 2},
    {3, "ALG2", "Algoritmy a datové struktury 2", "prof. Hájek", 6, nullptr, "P", cPlanLecture, cPlanExam, 1},
    {3, "DBS", "Databázové systémy", "doc. Růžička", 5, nullptr, "P", cPlanLecture, cPlanExam, 1},
    {3, "PST", "Pravděpodobnost a statistika", "doc. Dvořáková", 5, nullptr, "P", cPlanLecture, cPlanExam, 0},
    {3, "SIT", "Počítačové sítě", "Ing. Kovář", 5, nullptr, "P", cPlanLecture, cPlanExam, 0},
    {3, "ANG", "Angličtina pro informatiky", "Mgr. Sedláčková", 3, "JAZ", "P", cPlanSeminar, cPlanGraded, 0},
    {3, "NEM", "Němčina pro informatiky", "Mgr. Sedláčková", 3, "JAZ", "P", cPlanSeminar, cPlanGraded, 0},
    {3, "FIL", "Filozofie vědy", "doc. Čermák", 2, nullptr, "V", cPlanSeminar, cPlanCredit, 0},
    {4, "SWI", "Softwarové inženýrství", "doc. Novotný", 6, nullptr, "P", cPlanLecture, cPlanExam, 0},
    {4, "UIN", "Umělá inteligence", "prof. Hájek", 5, nullptr, "P", cPlanLecture, cPlanExam, 0},
    {4, "GRA", "Počítačová grafika", "doc. Čermák", 5, "VOL", "P", cPlanLecture, cPlanExam, 0},
    {4, "KRY", "Kryptografie", "doc. Benešová", 5, "VOL", "P", cPlanLecture, cPlanExam, 0},
    {4, "WEB", "Webové aplikace", "Ing. Kovář", 4, nullptr, "V", cPlanLecture, cPlanGraded, 0},
    {4, "NUM", "Numerické metody", "prof. Fiala", 5, nullptr, "P", cPlanLecture, cPlanExam, 0},
    {4, "PRX", "Odborná praxe", "doc. Růžička", 3, nullptr, "D", cPlanSeminar, cPlanCredit, 0},
    {5, "PRK", "Překladače", "doc. Novotný", 5, nullptr, "P", cPlanLecture, cPlanExam, 0},
    {5, "PAR", "Paralelní programování", "Ing. Kovář", 5, "VOL", "P", cPlanLecture, cPlanExam, 0},
    {5, "STR", "Strojové učení", "prof. Hájek", 5, "VOL", "P", cPlanLecture, cPlanExam, 0},
    {5, "BEZ", "Bezpečnost systémů", "doc. Benešová", 5, "VOL", "P", cPlanLecture, cPlanExam, 0},
    {5, "MOB", "Mobilní aplikace", "Ing. Kovář", 4, nullptr, "V", cPlanLecture, cPlanGraded, 0},
    {5, "SEM1", "Seminář k bakalářské práci 1", "doc. Růžička", 3, nullptr, "P", cPlanSeminar, cPlanCredit, 0},
    {6, "BP", "Bakalářská práce", "doc. Růžička", 10, nullptr, "P", cPlanSeminar, cPlanCredit, 0},
    {6, "SEM2", "Seminář k bakalářské práci 2", "doc. Růžička", 3, nullptr, "P", cPlanSeminar, cPlanCredit, 0},
    {6, "PRA", "Právo v informatice", "JUDr. Dvořák", 3, nullptr, "P", cPlanLecture, cPlanExam, 0},
    {6, "ETI", "Etika v informatice", "doc. Čermák", 2, nullptr, "V", cPlanSeminar, cPlanCredit, 0},
    {6, "MAN", "Manažerské dovednosti", "Ing. Veselá", 3, nullptr, "D", cPlanSeminar, cPlanGraded, 0},
    {6, "SZZ", "Státní závěrečná zkouška", "prof. Hájek", 4, nullptr, "P", cPlanSeminar, cPlanExam, 0},
    {6, "TYM", "Týmový projekt", "doc. Novotný", 4, nullptr, "V", cPlanSeminar, cPlanGraded, 0},
};
// Ties the count published in the header to the array: adding or removing a subject without
// changing cDemoPlanSubjects stops the build.
static_assert(std::size(cDemoPlan) == cDemoPlanSubjects);

// Works like SeedDemoRozvrh: each table is filled only while it is empty, and the owned rows come
// last because their test ends the function.
void SeedDemoPlan(TDatabase &Db, qint64 OwnerId)
{
    if (!TableHasRows(Db, QStringLiteral("demo_plan_semestry"))) {
        TStatement ins(Db, QStringLiteral("INSERT INTO demo_plan_semestry (id, cislo, nazev, rocnik_id, rocnik_cislo, "
                                          "stupen_id, stupen_cislo) VALUES (?1, ?2, ?3, ?4, ?5, 'BC', 1)"));
        // Two semesters make a study year by integer division, and odd ones are "ZS", even ones
        // "LS". For n = 3 the row is S3, ZS, R2 and year 2.
        for (int n = 1; n <= 6; ++n) {
            ins.Reset();
            ins.Bind(1, QStringLiteral("S%1").arg(n))
                .Bind(2, qint64(n))
                .Bind(3, n % 2 ? QStringLiteral("ZS") : QStringLiteral("LS"))
                .Bind(4, QStringLiteral("R%1").arg((n + 1) / 2))
                .Bind(5, qint64((n + 1) / 2))
                .Run();
        }
    }
    // The limits fit the subjects in cDemoPlan: "VOL" has five subjects of 5 credits, so choosing
    // 2 or 3 of them gives the 10 to 15 credits asked for. No group may get the id "1", because
    // the plan write turns that value into NULL.
    if (!TableHasRows(Db, QStringLiteral("demo_plan_skupiny")))
        Db.Exec(QString::fromUtf8(
            "INSERT INTO demo_plan_skupiny (id, nazev, min_predmetu, max_predmetu, min_kreditu, max_kreditu, rezim) "
            "VALUES ('JAZ', 'Cizí jazyk', 1, 1, NULL, NULL, 0), ('VOL', 'Volitelné informatické předměty', 2, 3, "
            "10, 15, 2)"));
    if (TableHasRows(Db, QStringLiteral("demo_plan_predmety")))
        return;
    TStatement ins(Db, QStringLiteral(
        "INSERT INTO demo_plan_predmety (id, predmet_id, semestr_id, zkratka, nazev, garant, kredity, pv_skupina_id, "
        "povinnost, typ_predmetu, zakonceni, stav, vlastnik_user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11, ?12, ?13)"));
    // Ids follow the order of cDemoPlan from 1 to 40, and the plan read sorts by id, so the
    // array's order is the order in which subjects are returned.
    qint64 id = 0;
    for (const TDemoPlanSubject &s : cDemoPlan) {
        ins.Reset();
        ins.Bind(1, ++id)
            .Bind(2, QStringLiteral("I-") + QString::fromLatin1(s.Zkratka))
            .Bind(3, QStringLiteral("S%1").arg(s.Semestr))
            .Bind(4, QString::fromLatin1(s.Zkratka))
            .Bind(5, QString::fromUtf8(s.Nazev))
            .Bind(6, QString::fromUtf8(s.Garant))
            .Bind(7, qint64(s.Kredity));
        // Both branches bind parameter 8, so a subject without a group cannot end up with the
        // group of the row before it. NULL is also what the plan write stores for no group.
        if (s.Skupina)
            ins.Bind(8, QString::fromLatin1(s.Skupina));
        else
            ins.BindNull(8);
        ins.Bind(9, QString::fromLatin1(s.Povinnost))
            .Bind(10, QString::fromUtf8(s.Typ))
            .Bind(11, QString::fromUtf8(s.Zakonceni))
            .Bind(12, qint64(s.Stav))
            .Bind(13, OwnerId)
            .Run();
    }
}

} // namespace

// Opens no transaction of its own. The tables must exist before the seeding functions run, since
// those query them at once.
void SeedDemoStudy(TDatabase &Db, qint64 OwnerId)
{
    Db.Exec(QString::fromUtf8(cStudyTables));
    SeedDemoRozvrh(Db, OwnerId);
    SeedDemoPlan(Db, OwnerId);
    // The grant goes by name alone, so it follows the call that stores the query under that name.
    for (const TStudyQuery &q : cStudyReadQueries) {
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql));
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), OwnerId);
    }
    // The names of these two are constants in the header, so other code can refer to them without
    // repeating the text.
    for (const TStudyQuery &q : cStudyWriteQueries) {
        PutNamedCommand(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), false);
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), OwnerId);
    }
}

} // namespace zs
