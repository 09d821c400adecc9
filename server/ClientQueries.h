#pragma once
// The program's own named queries (settings store, user data, the about text, the consent to
// automatic logon, the lock screen's password test, the new password, the used one-time password)
// with the tables they use: put into
// every database by init, and granted to each user that "user add" creates and to the demo user.
#include <QString>

namespace zs {

class TDatabase;

// Creates the tables when missing and stores the queries (again). Safe to run again.
void SeedClientQueries(TDatabase &Db);
// Grants every query of the list to the user. Safe to run again.
void GrantClientQueries(TDatabase &Db, qint64 UserId);

} // namespace zs
