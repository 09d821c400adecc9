#pragma once
// The server's user accounts: login name, password hash and the texts the client shows.
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace zs {

class TDatabase;

ZP_DECLARE_EXCEPTION(EUsers, Exception);

struct TUserInfo
{
    qint64 Id = 0;
    QString Login, Descr, DescrPr;
    qint64 PersonId = 0; // the person record the user is linked to; 0: none
    QString PeerAddress;  // of a session: the client's address as this server sees it
};

// Throws EUsers on an empty login or password, on a login that exists and on a person linked to
// another user; EDatabase on other database failures. Returns the new user's id. A user is linked
// to a person (whose sign-in at the identity provider logs the user in) only when PersonId is
// given.
qint64 AddUser(TDatabase &Db, const QString &Login, const QString &Password, const QString &Descr,
               std::optional<qint64> PersonId = std::nullopt);
// Links the user to a person (0: no person any more) and, when given, sets the description.
// Throws EUsers for an unknown login and for a person linked to another user.
void SetUser(TDatabase &Db, const QString &Login, std::optional<qint64> PersonId, const std::optional<QString> &Descr);
// The user when the password is right. An unknown login costs the same hash work as a known one.
std::optional<TUserInfo> CheckLogin(TDatabase &Db, const QString &Login, const QString &Password);
// By login; a Kerberos principal "name@REALM" is looked up by its name.
std::optional<TUserInfo> FindUser(TDatabase &Db, const QString &Login);
// The user explicitly linked to a person record; none for 0 or a negative number.
std::optional<TUserInfo> FindUserByPerson(TDatabase &Db, qint64 PersonId);
int CountUsers(TDatabase &Db);
// The stored password hash of a login; empty when there is none (or no such user).
QByteArray StoredPasswordHash(TDatabase &Db, const QString &Login);

} // namespace zs
