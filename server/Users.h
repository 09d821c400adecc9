#pragma once
// The server's user accounts: login name, password hash and the texts the client shows.
#include "platform/Exceptions.h"

#include <QString>
#include <optional>

namespace zs {

class TDatabase;

ZP_DECLARE_EXCEPTION(EUsers, Exception);

struct TUserInfo
{
    qint64 Id = 0;
    QString Login, Descr, DescrPr;
    qint64 PersonId = 0;
};

// Throws EUsers on an empty login or password and on a login that exists; EDatabase on other
// database failures. Returns the new user's id.
qint64 AddUser(TDatabase &Db, const QString &Login, const QString &Password, const QString &Descr);
// The user when the password is right. An unknown login costs the same hash work as a known one.
std::optional<TUserInfo> CheckLogin(TDatabase &Db, const QString &Login, const QString &Password);
// By login; a Kerberos principal "name@REALM" is looked up by its name.
std::optional<TUserInfo> FindUser(TDatabase &Db, const QString &Login);
// The user linked to a person record (the first one when several are).
std::optional<TUserInfo> FindUserByPerson(TDatabase &Db, qint64 PersonId);
int CountUsers(TDatabase &Db);

} // namespace zs
