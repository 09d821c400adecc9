#pragma once
// The queries of internal messages with attachments, granted to every user. The sender is always
// the session's user: a message, an attachment's record and a signature record are written for
// that user only, and only the sender's own messages and files may be linked, changed or deleted.
// - "OrkoZprava_PoslatZpravu_Zprava" (16, id): a new message to a person (KOMU_ID or
//   UN_PER_KOMU_ID; one of them is needed);
// - "OrkoZprava_PoslatZpravu_Soubor2" (16, id): the record of a new attachment in fs_soubor;
// - "OrkoZprava_PoslatZpravu_ZpravaSoubor" (16): links an attachment to a message;
// - "OrkoZprava_PoslatZpravu_SouborPodpis3" (16, id): the record of an attachment's signature;
// - "OrkoZprava_PoslatZpravu3" (48, commits): deletes the draft messages of a records document;
// - "OrkoZprava_PoslatZpravuSoubor" (32): an attachment's new hash and size;
// - "Posta_PoslatPostu3" (32): a message's attachments changed (their total size again);
// - "Posta_PoslatPostu4_Podepsano" (32): a message marked electronically signed;
// - "OrkoZprava_NazevSouboruFS" (80): an attachment's file-store name.
// The writes but the deletion leave their transaction to the client (nocommit).
#include <QtGlobal>

namespace zs {

class TDatabase;

// Creates the tables when missing and stores the queries (again). Needs the signature tables
// (SeedSignQueries) first. Safe to run again.
void SeedMessageQueries(TDatabase &Db);
// Grants the queries to the user. Safe to run again.
void GrantMessageQueries(TDatabase &Db, qint64 UserId);

} // namespace zs
