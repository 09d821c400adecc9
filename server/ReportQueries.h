#pragma once
// The queries of the client's report catalogue (the print reports a module may print), granted
// to every user; what a report administrator (user_rights.zephroTiskar) may do more is decided in
// the queries themselves through the session's user:
// - "Zephro_TiskoveSkupinyModul2" (16, administrators only): registers the module's print groups
//   (MODUL, *SKUPINY: a list of quoted texts 'a', 'b');
// - "Zephro_TiskoveSestavy12" (64): the module's reports of those groups (every group with VSE
//   "1"); deleted ones only for administrators; "radek" is the row's zero-based position.
//   (80): the stored template of one report (TISKOVA_SESTAVA_ID). (48, administrators only):
//   marks a live report deleted;
// - "Zephro_FakultniSestavy2" (64): which faculty uses which report (*NAZVY_SOUBORU, a list of
//   quoted file names);
// - "Zephro_FakultniSestavy" (80): the faculties ("fakulta_id", "ZKRATKA");
// - "Zephro_PrenestSestavu" (16, result): "0" when the report may be handed to the other
//   databases; this server has no other database, so there is nothing more to do.
#include <QtGlobal>

namespace zs {

class TDatabase;

// Stores the queries (again) and the tables. Safe to run again.
void SeedReportQueries(TDatabase &Db);
// The demo modules' reports and the faculties, into an empty report table (demo data only).
void SeedReportDemo(TDatabase &Db);
// Grants the queries to the user. Safe to run again.
void GrantReportQueries(TDatabase &Db, qint64 UserId);

} // namespace zs
