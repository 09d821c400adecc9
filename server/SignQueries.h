#pragma once
// The queries of PDF signing, granted to every user:
// - "Zephro_Sign1" (64): the signing parameters (time-stamp servers with their credentials, the
//   signer, the extra space, trusted CA certificates as PEM "ca_pem1" .. "ca_pem9");
// - "Zephro_GrSign1" (64): a person's signature picture (PER_ID);
// - the signature book: a stored file's names (80), its record (16 new, 32 changed) and the
//   record of its signature (16); a stored file belongs to the user who made its record, and only
//   that user may change it or add its signature;
// - "OrkoZprava_NazevSouboruFSaDetailTSE" (80): a stored attachment's file-store name and where
//   its signature goes.
// The writes leave their transaction to the caller (nocommit).
#include <QtGlobal>

struct sqlite3;

namespace zs {

class TDatabase;

// zs_refuse(text): fails the statement with the text (a refused write that says why).
void RegisterSignFunctions(sqlite3 *Db);
// Creates the tables when missing and stores the queries (again). Safe to run again.
void SeedSignQueries(TDatabase &Db);
// Grants the queries to the user. Safe to run again.
void GrantSignQueries(TDatabase &Db, qint64 UserId);
// The demo's signing parameters (public time-stamp servers over https, no credentials), unless the
// database has its own.
void SeedSignDemo(TDatabase &Db);

} // namespace zs
