#pragma once
// Named queries of one logged-in session: the request's QUERY_NAME and QUERY_ACTION select a stored
// SQL statement, the caller's parameters bind to it by name and the control parameters carry the
// results back.
//
// QUERY_RESULT codes: 0 success; 1 server failure (stored SQL unusable, result too large);
// 2 no grant for the query; 3 unknown query name/action;
// 4 bad request (missing or mistyped control parameter, a filter or order the gate refuses, a
// statement that is not one statement, a write in a result-set query whose
// named_queries row does not let it write);
// 5 the session's open transaction was rolled back for being idle (told once, to the next request,
// which is not carried out);
// 20000 + SQLite's primary result code for a database error (e.g. 20019 a constraint failed).
#include "server/Passwords.h"
#include "server/Users.h"

#include <QString>
#include <memory>

class TZpParams;
class TZpDataSet;

namespace zs {

class TDatabase;

inline constexpr int cQueryOk = 0;
inline constexpr int cQueryServerError = 1;
inline constexpr int cQueryNoRights = 2;
inline constexpr int cQueryUnknown = 3;
inline constexpr int cQueryBadRequest = 4;
inline constexpr int cQueryIdleRolledBack = 5;
// How long a transaction left open by QUERY_NOCOMMIT may wait for the session's next request.
inline constexpr int cIdleTransactionLimitMs = 30000;
// How long such a transaction may stay open at all, however busy its session: well above the
// longest work of the client between its begin and its commit.
inline constexpr int cTransactionAgeLimitMs = 300000;
inline constexpr int cQueryDbErrorBase = 20000;

// The server end serves one request of a session at a time; a transaction that a request leaves
// open is rolled back once it has waited IdleLimitMs (on the platform clock) for the next one.
class TNamedQuerySession
{
public:
    // PasswordCheck (when given) decides the stored queries' password tests (zs_password_test).
    TNamedQuerySession(std::unique_ptr<TDatabase> Db, const TUserInfo &User,
                       int IdleLimitMs = cIdleTransactionLimitMs, TPasswordCheck PasswordCheck = {});
    // Rolls back a transaction left open by QUERY_NOCOMMIT.
    ~TNamedQuerySession();
    // A transaction left open is rolled back this long after its begin, requests or not.
    void SetTransactionAgeLimit(int Ms);
    // The work of one request, or of one packet of a result set's rows, is stopped past Ms (0: no
    // budget) and answered with a result that says so.
    void SetStatementBudget(int Ms);
    TNamedQuerySession(const TNamedQuerySession &) = delete;
    TNamedQuerySession &operator=(const TNamedQuerySession &) = delete;

    // Result-set query: sets QUERY_RESULT, QUERY_ERROR and QUERY_ROWS (where present) and returns
    // the rows as an open in-memory dataset without owner that the caller frees, or nullptr when
    // QUERY_RESULT is not 0.
    TZpDataSet *Open(TZpParams *Params);
    // How a result set's rows leave the server: UTF-8 rows (the client's data protocol) are
    // packed straight from the statement, all at once or, with Packets, a packet at a time.
    struct TResultDelivery
    {
        bool Utf8Rows = false;
        bool Packets = false;
        // Rows of the first packet, when known: they are read at the open, so that a value that
        // breaks its column's declared type there still lets the open learn the definitions.
        int FirstRows = 0;
    };
    // As Open; the dataset may instead be a row source (TStreamedResult) that holds no rows and
    // packs them as the server end asks. One that reads in packets keeps a statement of the
    // session open until it ends or is freed; the session's writes read its rows ahead first.
    TZpDataSet *Open(TZpParams *Params, const TResultDelivery &Delivery);
    // Command query: sets QUERY_RESULT, QUERY_ERROR, QUERY_LASTID and QUERY_AFFECTED_ROWS where
    // present. A request carrying QUERY_NOCOMMIT (the client sends it as 0 when its caller ends the
    // work itself) leaves the transaction open for "Global_Commit"/"Global_RollBack", when the
    // query's named_queries row is marked nocommit; otherwise it is refused (4).
    void Execute(TZpParams *Params);
    bool HasGrant(const QString &QueryName);

    const TUserInfo &User() const;
    const QString &DatabasePath() const;
    bool InTransaction() const;
    // The session's own database while its queries hold a transaction open (nullptr otherwise):
    // the file store records on it then, since another connection would wait for that transaction
    // to end, which only this session's next request can do.
    TDatabase *TransactionDatabase() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace zs
