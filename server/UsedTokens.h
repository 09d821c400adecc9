#pragma once
// The access tokens that logged in, until they expire: each logs in once. They are kept in the
// database (as digests), so that a token caught on its way or left in a log cannot log in again
// after a restart, nor on another server of the same database.
#include <QString>

namespace zs {

class TDatabase;

// Creates the table when missing; safe to run on every start.
void InitUsedTokens(TDatabase &Db);

// Notes Token as used until ExpiresAt (seconds since the epoch); false when it was used before.
// Tokens expired at Now are forgotten first. Throws EDatabase.
bool FirstUseOfToken(TDatabase &Db, const QString &Token, qint64 ExpiresAt, qint64 Now);

} // namespace zs
