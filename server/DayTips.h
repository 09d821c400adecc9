#pragma once
// The tips of the day, one list per language. "Zephro_DayTip2" (View) gives one tip of the
// session's language by its number (LANG_CODE, ROWX): its title NAME, its HTML TEXT, the number
// X it really has and the count CNT of the list. A number below 1 gives the last tip, one past the
// end the first; a language without tips gets the Czech ones. Granted to every user.
#include <QtGlobal>

namespace zs {

class TDatabase;

// Creates the table when missing and stores the query (again). Safe to run again.
void SeedDayTips(TDatabase &Db);
// Grants the query to the user. Safe to run again.
void GrantDayTipQueries(TDatabase &Db, qint64 UserId);
// The demo's tips in Czech and English, when none are there yet.
void SeedDemoDayTips(TDatabase &Db);

} // namespace zs
