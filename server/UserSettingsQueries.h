#pragma once
// The queries of the settings pages over all of a user's stored settings (table user_settings),
// granted to every user: the list of the records and their removal ("Zephro_User_ININEW2", 64 and
// 48), whether one record exists and writing one back from a backup ("Zephro_User_ININEW", 80,
// 16 and 32). A record written here gets an empty hash, so the program's next save of it stores
// it again.
#include <QtGlobal>

namespace zs {

class TDatabase;

// Stores the queries (again). Safe to run again; call inside the caller's transaction.
void SeedUserSettingsQueries(TDatabase &Db);
// Grants them to the user. Safe to run again.
void GrantUserSettingsQueries(TDatabase &Db, qint64 UserId);

} // namespace zs
