/*
 * Creates, changes and looks up rows of the users table, and turns bad input into EUsers. The
 * lookups that return a user share one column list and ReadUser, so the password hash never gets
 * into a TUserInfo. Logins are matched trimmed and without regard to letter case, and AddUser
 * refuses names that FindUser could not find again.
 */
#include "server/Users.h"

#include "server/Database.h"
#include "server/Passwords.h"

#include <sqlite3.h>

namespace zs {

namespace {

// ReadUser and CheckLogin read these columns by position, so a new column belongs at the end. The
// trailing space lets a WHERE clause follow directly.
const char *const cUserColumns = "SELECT id, login, descr, descr_pr, person_id, password_hash FROM users ";

// Needs a statement whose Step has just returned a row. PeerAddress stays empty, as no column
// holds it.
TUserInfo ReadUser(const TStatement &St)
{
    TUserInfo u;
    u.Id = St.ColumnInt(0);
    u.Login = St.ColumnText(1);
    u.Descr = St.ColumnText(2);
    u.DescrPr = St.ColumnText(3);
    u.PersonId = St.ColumnInt(4);
    return u;
}

// A hash of the current form for a password nobody knows: an unknown login is checked against it
// so that it takes as long as a known one.
const QByteArray &DummyHash()
{
    // Hashed once, at the first call, and reused for the life of the process.
    static const QByteArray hash = HashPassword(QStringLiteral("no such user"));
    return hash;
}

// A person is linked to one user at most.
void CheckPersonFree(TDatabase &Db, qint64 PersonId, const QString &Login)
{
    if (PersonId <= 0)
        throw EUsers(QStringLiteral("A person number is a whole number above 0"));
    // The user's own row is left out, so linking the same person again passes. The comparison is
    // exact, which is why SetUser hands over the stored spelling of the login.
    TStatement find(Db, QStringLiteral("SELECT login FROM users WHERE person_id = ?1 AND login <> ?2"));
    find.Bind(1, PersonId).Bind(2, Login);
    if (find.Step())
        throw EUsers(QStringLiteral("The person %1 is linked to the user \"%2\" already").arg(PersonId).arg(find.ColumnText(0)));
}

} // namespace

qint64 AddUser(TDatabase &Db, const QString &Login, const QString &Password, const QString &Descr,
               std::optional<qint64> PersonId)
{
    const QString login = Login.trimmed();
    if (login.isEmpty())
        throw EUsers(QStringLiteral("A user needs a login name"));
    // FindUser cuts a name at the first "@", so such a login could never be found.
    if (login.contains(QLatin1Char('@')))
        throw EUsers(QStringLiteral("A login name cannot contain \"@\""));
    if (Password.isEmpty())
        throw EUsers(QStringLiteral("A user needs a password"));
    const QByteArray hash = HashPassword(Password);
    if (hash.isEmpty())
        throw EUsers(QStringLiteral("The password could not be hashed"));
    {
        // The letter case makes no other login (see TLoginThrottle::Canonical).
        TStatement find(Db, QStringLiteral("SELECT 1 FROM users WHERE login = ?1 COLLATE NOCASE"));
        find.Bind(1, login);
        if (find.Step())
            throw EUsers(QStringLiteral("The user \"%1\" exists already").arg(login));
    }
    // A given 0 is refused here, while in SetUser it removes the link.
    if (PersonId)
        CheckPersonFree(Db, *PersonId, login);
    // Linked to a person only when told: a person number of the identity provider must never
    // name a user by chance.
    TStatement ins(Db, QStringLiteral("INSERT INTO users (login, password_hash, descr, descr_pr, person_id) "
                                      "VALUES (?1, ?2, ?3, ?3, ?4) RETURNING id"));
    ins.Bind(1, login).Bind(2, hash).Bind(3, Descr);
    if (PersonId)
        ins.Bind(4, *PersonId);
    else
        ins.BindNull(4);
    qint64 id = 0;
    try {
        if (ins.Step())
            id = ins.ColumnInt(0);
        ins.Run();
    } catch (const EDatabase &) {
        // The low byte of an extended code is the primary one: SQLITE_CONSTRAINT_UNIQUE, 2067,
        // gives 19, SQLITE_CONSTRAINT. This catches a login added after the check above.
        if ((sqlite3_extended_errcode(Db.Handle()) & 0xFF) == SQLITE_CONSTRAINT)
            throw EUsers(QStringLiteral("The user \"%1\" exists already").arg(login));
        throw;
    }
    return id;
}

void SetUser(TDatabase &Db, const QString &Login, std::optional<qint64> PersonId, const std::optional<QString> &Descr)
{
    const std::optional<TUserInfo> user = FindUser(Db, Login);
    // FindUser would accept "name@REALM" and find the user "name"; changes take the plain login
    // only.
    if (!user || Login.contains(QLatin1Char('@')))
        throw EUsers(QStringLiteral("No user \"%1\"").arg(Login));
    // Three cases: no value leaves the link alone, 0 stores NULL, and a positive number is checked
    // and then stored.
    if (PersonId) {
        if (*PersonId != 0)
            CheckPersonFree(Db, *PersonId, user->Login);
        TStatement upd(Db, QStringLiteral("UPDATE users SET person_id = ?1 WHERE id = ?2"));
        if (*PersonId != 0)
            upd.Bind(1, *PersonId);
        else
            upd.BindNull(1);
        upd.Bind(2, user->Id).Run();
    }
    if (Descr) {
        TStatement upd(Db, QStringLiteral("UPDATE users SET descr = ?1, descr_pr = ?1 WHERE id = ?2"));
        upd.Bind(1, *Descr).Bind(2, user->Id).Run();
    }
}

std::optional<TUserInfo> CheckLogin(TDatabase &Db, const QString &Login, const QString &Password)
{
    TStatement st(Db, QString::fromLatin1(cUserColumns) + QStringLiteral("WHERE login = ?1 COLLATE NOCASE"));
    st.Bind(1, Login.trimmed());
    // The order matters: column 5 may be read only after Step has found a row. The result of
    // VerifyPassword is dropped here, since only the time it takes counts.
    if (Login.trimmed().isEmpty() || !st.Step() || st.ColumnIsNull(5)) {
        VerifyPassword(Password, DummyHash());
        return std::nullopt;
    }
    if (!VerifyPassword(Password, st.ColumnBytes(5)))
        return std::nullopt;
    return ReadUser(st);
}

std::optional<TUserInfo> FindUser(TDatabase &Db, const QString &Login)
{
    // "eva@REALM" gives "eva"; "@REALM" gives an empty name and so no user.
    const QString name = Login.section(QLatin1Char('@'), 0, 0).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    TStatement st(Db, QString::fromLatin1(cUserColumns) + QStringLiteral("WHERE login = ?1 COLLATE NOCASE"));
    st.Bind(1, name);
    if (!st.Step())
        return std::nullopt;
    return ReadUser(st);
}

std::optional<TUserInfo> FindUserByPerson(TDatabase &Db, qint64 PersonId)
{
    if (PersonId <= 0)
        return std::nullopt;
    // Should several rows carry the number, the lowest id wins, so the answer stays the same from
    // call to call.
    TStatement st(Db, QString::fromLatin1(cUserColumns) + QStringLiteral("WHERE person_id = ?1 ORDER BY id LIMIT 1"));
    st.Bind(1, PersonId);
    if (!st.Step())
        return std::nullopt;
    return ReadUser(st);
}

// Does not cut the login at "@" as FindUser does, so a principal has to be reduced to its name
// first.
QByteArray StoredPasswordHash(TDatabase &Db, const QString &Login)
{
    TStatement st(Db, QStringLiteral("SELECT password_hash FROM users WHERE login = ?1 COLLATE NOCASE"));
    st.Bind(1, Login.trimmed());
    return st.Step() ? st.ColumnBytes(0) : QByteArray();
}

int CountUsers(TDatabase &Db)
{
    TStatement st(Db, QStringLiteral("SELECT count(*) FROM users"));
    return st.Step() ? int(st.ColumnInt(0)) : 0;
}

} // namespace zs
