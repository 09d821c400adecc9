#pragma once
// The export dialog's RTF templates kept on the server: each belongs to a module library and an
// export group, optionally to one organisational unit, and sits in a category. "Zephro_ExportniSablony"
// lists a group's templates (View) and gives one template's text (ViewDetail); granted to every
// user.
#include <QtGlobal>

namespace zs {

class TDatabase;

// Creates the table when missing and stores the two queries (again). Safe to run again.
void SeedExportTemplates(TDatabase &Db);
// Grants the queries to the user. Safe to run again.
void GrantExportTemplateQueries(TDatabase &Db, qint64 UserId);
// The demo list's templates, in two categories, when none are there yet.
void SeedDemoExportTemplates(TDatabase &Db);

} // namespace zs
