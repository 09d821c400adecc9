#pragma once
// The identity queries of records management, granted to every user:
// - "Zephro_Espis_VratEspisUserName_1" (80): the records-service user name ("provedl_kdo") of a
//   person (PER_ID; none: the session's user);
// - "Zephro_Espis_VratZephroPerID_2" (80): the person ("per_id") of a records-service user name
//   (ESPIS_USER; empty: the session's user's person);
// - "Zephro_Espis_VratHodnotaID" (80): a new value id for the records service ("hodnota_id"):
//   sixteen hexadecimal digits (zs_hodnota_id), each greater than every id issued before. It
//   writes nothing, so it also runs inside a transaction the client keeps open.
// The person behind a user is its linked person, else the user itself (as "Global_GetUserData").
#include <QtGlobal>

struct sqlite3;

namespace zs {

class TDatabase;

// Creates the table of records-service users when missing and stores the queries (again).
void SeedRecordsIdentityQueries(TDatabase &Db);
void GrantRecordsIdentityQueries(TDatabase &Db, qint64 UserId);
// Links the user's person to the records-service user name (replacing an earlier link).
void SetRecordsServiceUser(TDatabase &Db, qint64 UserId, const QString &EspisUser);

// zs_hodnota_id(): the next value id. The records client takes the greatest id of a consignment's
// dispatches as the current one, so ids only grow: the milliseconds since 1970 plus one, times
// 2^20, or one more than the last id this server issued when that is greater (ids of one
// millisecond). Ids that earlier servers made from the time and a random 20-bit tail stay below.
void RegisterRecordsIdentityFunctions(sqlite3 *Db);

} // namespace zs
