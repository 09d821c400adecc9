#pragma once
// The hashes a client keeps for its reconnect in place of the password (coded message 1030). They
// are kept in the database, so that a reconnect also logs in after the server was restarted, and
// on every server that serves the same database. Only digests are stored: a reader of the database
// cannot log in with what it finds there.
#include <QByteArray>
#include <QString>

namespace zs {

class TDatabase;

// Creates the table when missing; safe to run on every start.
void InitReconnectHashes(TDatabase &Db);

// Keeps Hash for Login until ExpiresAt (seconds since the epoch), tied to the stored password hash
// it was issued for; only the newest KeepPerLogin of a login stay. Throws EDatabase.
void KeepReconnectHash(TDatabase &Db, const QString &Login, const QByteArray &Hash, const QByteArray &ForStored,
                       qint64 ExpiresAt, int KeepPerLogin);

// Whether Given is a kept hash of Login, unexpired at Now and issued for the password the login
// has now (Stored; empty: none). Expired hashes and those of another password are removed first.
// Throws EDatabase.
bool CheckReconnectHash(TDatabase &Db, const QString &Login, const QByteArray &Given, const QByteArray &Stored,
                        qint64 Now);

} // namespace zs
