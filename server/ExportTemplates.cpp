/*
 * Keeps RTF export templates in one table and stores the two queries that list them and fetch a
 * template's text. SeedExportTemplates has to run before SeedDemoExportTemplates, which already
 * queries the table it creates. The grant is a separate step for each user and covers the shared
 * query name.
 */
#include "server/ExportTemplates.h"

#include "server/Database.h"

#include <QString>

#include <utility>

namespace zs {

namespace {

// Both queries share this name and differ only in their action number, 64 for the list and 80 for
// the text, so one grant by name is enough.
const char *const cExportTemplateQuery = "Zephro_ExportniSablony";

// NOCASE makes the list's test of lib_name ignore the case of ASCII letters. A NULL in org_unit_id
// marks a template offered to every unit.
const char *const cExportTemplateTable = R"sql(
CREATE TABLE IF NOT EXISTS exportni_sablony (
    exportni_sablona_id INTEGER PRIMARY KEY,
    lib_name TEXT NOT NULL COLLATE NOCASE,
    skupina TEXT NOT NULL DEFAULT '',
    org_unit_id INTEGER,
    poradi INTEGER NOT NULL DEFAULT 0,
    nazev TEXT NOT NULL,
    kategorie TEXT NOT NULL DEFAULT '',
    soubor TEXT NOT NULL DEFAULT '',
    popis TEXT NOT NULL DEFAULT '',
    sablona TEXT NOT NULL,
    vlozeno DATETIME NOT NULL,
    vlozil TEXT NOT NULL DEFAULT '',
    zmeneno DATETIME,
    zmenil TEXT NOT NULL DEFAULT ''
)
)sql";

// A group's templates of the library: ORGUNITID -2 (no unit chosen) lists them all, a unit its
// own and those of no unit. One category's rows follow one another.
const char *const cExportListSql =
    "SELECT exportni_sablona_id, nazev, kategorie, soubor, popis, vlozeno, vlozil, zmeneno, zmenil "
    "FROM exportni_sablony WHERE lib_name = :LIB_NAME AND skupina = COALESCE(:SKUPINA, '') AND "
    "(CAST(:ORGUNITID AS INTEGER) = -2 OR org_unit_id IS NULL OR org_unit_id = CAST(:ORGUNITID AS INTEGER)) "
    "ORDER BY kategorie, poradi, exportni_sablona_id";
// The cast lets an ID that arrives as text, such as '3', match the integer key; a NULL matches no
// row.
const char *const cExportTemplateSql =
    "SELECT sablona FROM exportni_sablony WHERE exportni_sablona_id = CAST(:EXPORTNI_SABLONA_ID AS INTEGER)";

struct TDemoExportTemplate
{
    int Id;
    // Orders templates inside their category only, so the numbers start from 1 again in the next
    // one.
    int Poradi;
    const char *Nazev;
    const char *Kategorie;
    // May be empty, as in the second template.
    const char *Soubor;
    const char *Popis;
    const char *Sablona;
};

// RTF in the Central European code page; the placeholders name the list's columns without accents
// ("[prijmeni]") and
// the record's number ("[[RowNo]]").
#define ZS_RTF_HEAD "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs22 "
// ZS_RTF_HEAD leaves the outermost RTF brace open, so each template text has to end with the "}"
// that closes it.
const TDemoExportTemplate cDemoExportTemplates[] = {
    {1, 1, "Potvrzení o studiu", "Potvrzení", "potvrzeni_[[RowNo]].rtf",
     "Potvrzení o studiu pro úřady, jedno na osobu.",
     ZS_RTF_HEAD "{\\b Potvrzení o studiu}\\par [jmeno] [prijmeni]\\par Obor: [obor]\\par Narozen: [narozen]\\par "
                 "Pořadí: [[RowNo]]\\par }"},
    {2, 2, "Potvrzení pro dopravce", "Potvrzení", "",
     "Sleva na jízdné, <b>tučně</b> a <a href=\"zephro://exDemoForm\">odkaz</a> jako text.",
     ZS_RTF_HEAD "Potvrzení pro dopravce: [jmeno] [prijmeni], obor [obor]\\par }"},
    {3, 1, "Karta osoby", "Přehledy", "karta_[[RowNo]]_[prijmeni].rtf",
     "Karta jedné osoby s oborem a datem narození.",
     ZS_RTF_HEAD "{\\b Karta osoby [[RowNo]]}\\par [prijmeni] [jmeno]\\par [obor], [narozen]\\par }"},
};
#undef ZS_RTF_HEAD

} // namespace

void SeedExportTemplates(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cExportTemplateTable));
    // Each pair holds an action and its query text.
    for (const auto &[Action, Sql] : {std::pair{64, cExportListSql}, std::pair{80, cExportTemplateSql}})
        PutNamedQuery(Db, QString::fromLatin1(cExportTemplateQuery), Action, QString::fromUtf8(Sql));
}

void GrantExportTemplateQueries(TDatabase &Db, qint64 UserId)
{
    GrantNamedQuery(Db, QString::fromLatin1(cExportTemplateQuery), UserId);
}

void SeedDemoExportTemplates(TDatabase &Db)
{
    // A single row of any library or group is enough to skip the demo templates, so a deleted one
    // does not come back while others remain.
    if (TableHasRows(Db, QStringLiteral("exportni_sablony")))
        return;
    for (const TDemoExportTemplate &T : cDemoExportTemplates) {
        // The statement is made anew for each row and needs no reset. org_unit_id is left out and
        // stays NULL, so the list returns these templates whichever unit is chosen.
        TStatement put(Db, QStringLiteral(
            "INSERT INTO exportni_sablony (exportni_sablona_id, lib_name, skupina, poradi, nazev, kategorie, soubor, "
            "popis, sablona, vlozeno, vlozil, zmeneno, zmenil) VALUES (?1, 'exDemoGrid.so', 'ExportSeznam', ?2, ?3, "
            "?4, ?5, ?6, ?7, '2026-09-01 08:00:00', 'Demo Uživatel', '2026-10-15 13:30:00', 'Demo Uživatel')"));
        put.Bind(1, qint64(T.Id))
            .Bind(2, qint64(T.Poradi))
            .Bind(3, QString::fromUtf8(T.Nazev))
            .Bind(4, QString::fromUtf8(T.Kategorie))
            .Bind(5, QString::fromUtf8(T.Soubor))
            .Bind(6, QString::fromUtf8(T.Popis))
            .Bind(7, QString::fromUtf8(T.Sablona))
            .Run();
    }
}

} // namespace zs
