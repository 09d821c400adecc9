#pragma once
// The queries of PDF signing, granted to every user:
// - "Zephro_Sign1" (64): the signing parameters (time-stamp servers with their credentials, the
//   signer, the extra space, trusted CA certificates as PEM "ca_pem1" .. "ca_pem9");
// - "Zephro_GrSign1" (64): a person's signature picture (PER_ID);
// - the signature book: a stored file's names (80), its record (16 new, 32 changed) and the
//   record of its signature (16);
// - "OrkoZprava_NazevSouboruFSaDetailTSE" (80): a stored attachment's file-store name and where
//   its signature goes.
// The writes leave their transaction to the caller (nocommit).
#include <QtGlobal>

namespace zs {

class TDatabase;

// Creates the tables when missing and stores the queries (again). Safe to run again.
void SeedSignQueries(TDatabase &Db);
// Grants the queries to the user. Safe to run again.
void GrantSignQueries(TDatabase &Db, qint64 UserId);

} // namespace zs
