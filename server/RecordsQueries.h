#pragma once
// The records management of the program in the server's database: its tables (case files,
// documents, attachments, stored files of documents, dispatch and delivery, the links of case files
// and documents to the agendas' entities, the code lists) and its named queries "Zephro_Espis_...".
//
// Reading and writing records is a right of its own: the queries are granted only to the users
// given it (GrantRecordsQueries: the demo user, "user set --records yes"); everyone else is refused
// by the query server. The writes leave their transaction to the client (nocommit), which ends the
// whole filing with Commit or RollBack. Where a row says who did something, the server takes it
// from the session (XXXUID) and checks what the client claims against it: a hand-over names its
// sender, who must be the caller's own person (the linked person, else the user itself, as the
// identity look-ups of RecordsIdentityQueries count it).
#include <QtGlobal>

namespace zs {

class TDatabase;

// One stored query: name, action code, SQL; Writes: a result-set query that writes (RETURNING);
// NoCommit: a command that may leave its transaction open, or a writing result-set query whose
// write stays out of the session's open transaction (made once that transaction has ended).
struct TRecordsQuery
{
    const char *Name;
    int Action;
    const char *Sql;
    bool Writes = false;
    bool NoCommit = false;
};

// The queries, split by concern (RecordsQueriesRead.cpp, RecordsQueriesWrite.cpp,
// RecordsQueriesLinks.cpp). Each list ends with a row whose Name is nullptr.
extern const TRecordsQuery cRecordsReadQueries[];
extern const TRecordsQuery cRecordsWriteQueries[];
extern const TRecordsQuery cRecordsLinkQueries[];

// Creates the tables and the code lists when missing and stores the queries (again). Safe to run
// again.
void SeedRecordsQueries(TDatabase &Db);
// A few case files, documents, persons and agenda entities for trying the program; a database
// that has records already is left alone.
void SeedRecordsDemo(TDatabase &Db);
// Grants, resp. takes away, the records queries. Safe to run again.
void GrantRecordsQueries(TDatabase &Db, qint64 UserId);
void RevokeRecordsQueries(TDatabase &Db, qint64 UserId);
// Whether the user holds the records right (all of its queries).
bool HasRecordsRight(TDatabase &Db, qint64 UserId);

} // namespace zs
