/*
 * Tells a token's first login from a repeat by its SHA-256 digest, which is the primary key of
 * used_tokens. InitUsedTokens must have created that table before FirstUseOfToken runs.
 */
#include "server/UsedTokens.h"

#include "server/Database.h"

#include <QCryptographicHash>

namespace zs {

void InitUsedTokens(TDatabase &Db)
{
    Db.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS used_tokens ("
                           " token_digest BLOB PRIMARY KEY,"
                           " expires_at INTEGER NOT NULL) WITHOUT ROWID"));
}

bool FirstUseOfToken(TDatabase &Db, const QString &Token, qint64 ExpiresAt, qint64 Now)
{
    const QByteArray Digest = QCryptographicHash::hash(Token.toUtf8(), QCryptographicHash::Sha256);
    TTransaction Tr(Db);
    // The bound is inclusive: at Now = 1000 a row expiring at 1000 goes, one expiring at 1001
    // stays.
    TStatement(Db, QStringLiteral("DELETE FROM used_tokens WHERE expires_at <= ?1")).Bind(1, Now).Run();
    // The insert and its answer are one step: two logins with one token cannot both be first.
    TStatement Ins(Db, QStringLiteral("INSERT INTO used_tokens (token_digest, expires_at) VALUES (?1, ?2) "
                                      "ON CONFLICT DO NOTHING RETURNING 1"));
    Ins.BindBlob(1, Digest).Bind(2, ExpiresAt);
    // A digest already stored makes the insert do nothing and return no row, so Step gives false.
    const bool First = Ins.Step();
    Ins.Run();
    Tr.Commit();
    return First;
}

} // namespace zs
