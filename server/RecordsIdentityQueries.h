#pragma once
// The identity queries of records management, granted to every user:
// - "Zephro_Espis_VratEspisUserName_1" (80): the records-service user name ("provedl_kdo") of a
//   person (PER_ID; none: the session's user);
// - "Zephro_Espis_VratZephroPerID_2" (80): the person ("per_id") of a records-service user name
//   (ESPIS_USER; empty: the session's user's person);
// - "Zephro_Espis_VratHodnotaID" (80): a new value id for the records service ("hodnota_id"):
//   sixteen hexadecimal digits, the milliseconds since 1970 and a random tail, so later ids are
//   greater. It writes nothing, so it also runs inside a transaction the client keeps open.
// The person behind a user is its linked person, else the user itself (as "Global_GetUserData").
#include <QtGlobal>

namespace zs {

class TDatabase;

// Creates the table of records-service users when missing and stores the queries (again).
void SeedRecordsIdentityQueries(TDatabase &Db);
void GrantRecordsIdentityQueries(TDatabase &Db, qint64 UserId);
// Links the user's person to the records-service user name (replacing an earlier link).
void SetRecordsServiceUser(TDatabase &Db, qint64 UserId, const QString &EspisUser);

} // namespace zs
