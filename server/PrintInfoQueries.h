#pragma once
// The lists of the print-information dialog, granted to every user (each row: id, text):
// - "Zephro_TiskoveKategorie" (64): the categories the module's reports use (MODUL);
// - "Zephro_TiskoveSkupiny" (64): the module's print groups (MODUL);
// - "Zephro_Tisk_TypySpisu", "Zephro_Tisk_OblastiSpisu2", "Zephro_Tisk_SmeryDokumentu" (64): the
//   records service's subject groups, case-file areas and document directions;
// - "Zephro_CSoucasti" (64): the organisational units for the search box (id, text, text2, hint,
//   searchtext, status, iconindex).
#include <QtGlobal>

namespace zs {

class TDatabase;

// Creates the tables when missing and stores the queries (again). Needs the report tables
// (SeedReportQueries) first. Safe to run again.
void SeedPrintInfoQueries(TDatabase &Db);
// The demo's subject groups, areas, directions and units, into empty tables.
void SeedPrintInfoDemo(TDatabase &Db);
// Grants the queries to the user. Safe to run again.
void GrantPrintInfoQueries(TDatabase &Db, qint64 UserId);

} // namespace zs
