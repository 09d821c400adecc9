/*
 * Keeps digests of the reconnect hashes issued to each login and decides whether one presented
 * later still counts. KeepReconnectHash adds a row and trims the login's oldest;
 * CheckReconnectHash first deletes what has expired or belongs to another password, then compares
 * with what is left. Both need the table made by InitReconnectHashes.
 */
#include "server/ReconnectHashes.h"

#include "server/Database.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>

namespace zs {

namespace {

// A hash is salted afresh each time it is issued, so its SHA-256 is as hard to turn back as the
// hash itself is to guess.
QByteArray Digest(const QByteArray &Bytes)
{
    return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256);
}

bool SameDigest(const QByteArray &A, const QByteArray &B)
{
    // The sizes are compared first because CRYPTO_memcmp reads the given length from both buffers.
    return A.size() == B.size() && CRYPTO_memcmp(A.constData(), B.constData(), size_t(A.size())) == 0;
}

} // namespace

void InitReconnectHashes(TDatabase &Db)
{
    // NOCASE makes the login comparisons below ignore the case of ASCII letters. AUTOINCREMENT
    // does not hand out a used number again, so a higher "issued" means a newer row.
    Db.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS reconnect_hashes ("
                           " login TEXT NOT NULL COLLATE NOCASE,"
                           " hash_digest BLOB NOT NULL,"
                           " stored_digest BLOB NOT NULL,"
                           " expires_at INTEGER NOT NULL,"
                           " issued INTEGER PRIMARY KEY AUTOINCREMENT);"
                           "CREATE INDEX IF NOT EXISTS reconnect_hashes_login ON reconnect_hashes(login)"));
}

void KeepReconnectHash(TDatabase &Db, const QString &Login, const QByteArray &Hash, const QByteArray &ForStored,
                       qint64 ExpiresAt, int KeepPerLogin)
{
    TTransaction Tr(Db);
    TStatement(Db, QStringLiteral("INSERT INTO reconnect_hashes (login, hash_digest, stored_digest, expires_at) "
                                  "VALUES (?, ?, ?, ?)"))
        .Bind(1, Login)
        .BindBlob(2, Digest(Hash))
        .BindBlob(3, Digest(ForStored))
        .Bind(4, ExpiresAt)
        .Run();
    // The row just added counts towards the limit. With KeepPerLogin 3 and rows 4, 5, 7 and 9, the
    // subquery picks 9, 7 and 5, and row 4 goes.
    TStatement(Db, QStringLiteral("DELETE FROM reconnect_hashes WHERE login = ?1 AND issued NOT IN "
                                  "(SELECT issued FROM reconnect_hashes WHERE login = ?1 "
                                  "ORDER BY issued DESC LIMIT ?2)"))
        .Bind(1, Login)
        .Bind(2, qint64(KeepPerLogin))
        .Run();
    Tr.Commit();
}

bool CheckReconnectHash(TDatabase &Db, const QString &Login, const QByteArray &Given, const QByteArray &Stored,
                        qint64 Now)
{
    const QByteArray storedDigest = Digest(Stored);
    // Expired ones, and those of a password that has been changed since, are gone.
    {
        // This covers all logins, not just the one asked about. A hash whose expiry equals Now is
        // already expired.
        TStatement expired(Db, QStringLiteral("DELETE FROM reconnect_hashes WHERE expires_at <= ?"));
        expired.Bind(1, Now).Run();
    }
    // A login without a stored password loses its kept hashes and cannot reconnect with one.
    if (Stored.isEmpty()) {
        TStatement(Db, QStringLiteral("DELETE FROM reconnect_hashes WHERE login = ?")).Bind(1, Login).Run();
        return false;
    }
    // What remains for the login is unexpired and belongs to the current password, so the query
    // below filters by login alone.
    TStatement(Db, QStringLiteral("DELETE FROM reconnect_hashes WHERE login = ? AND stored_digest <> ?"))
        .Bind(1, Login)
        .BindBlob(2, storedDigest)
        .Run();
    const QByteArray givenDigest = Digest(Given);
    TStatement kept(Db, QStringLiteral("SELECT hash_digest FROM reconnect_hashes WHERE login = ?"));
    kept.Bind(1, Login);
    // The loop does not stop at a match, so its length does not show which row matched.
    bool found = false;
    while (kept.Step())
        found |= SameDigest(kept.ColumnBytes(0), givenDigest);
    return found;
}

} // namespace zs
