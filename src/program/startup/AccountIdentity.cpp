/*
 * Answers who runs a process by going from its id to the owner's uid and on to the account name,
 * with the default Kerberos realm as the domain. GetUser and GetDomain ask this for the program's
 * own process; the administrator check works separately, from the effective user and group names.
 */
#include "program/startup/AccountIdentity.h"

#include "platform/Processes.h"

#include <QStringList>

#include <krb5.h>
#include <unistd.h>

namespace {

// The computer's default Kerberos realm (from the Kerberos configuration); empty when none.
QString DefaultKerberosRealm()
{
    krb5_context Context = nullptr;
    if (krb5_init_context(&Context) != 0)
        return QString();
    QString Realm;
    char *Name = nullptr;
    // A realm is optional: without one the result stays empty, and the context is still freed.
    if (krb5_get_default_realm(Context, &Name) == 0 && Name) {
        Realm = QString::fromUtf8(Name);
        krb5_free_default_realm(Context, Name);
    }
    krb5_free_context(Context);
    return Realm;
}

} // namespace

bool GetProcessUser(std::uint32_t dwPID, QString &Domain, QString &User)
{
    if (dwPID == 0)
        return false;
    std::uint32_t Uid = 0;
    if (!GetProcessOwner(dwPID, Uid))
        return false;
    const QString Name = GetUserNameOfUid(Uid);
    if (Name.isEmpty())
        return false;
    // The outputs are set only once everything was found, so on false they keep the caller's
    // values.
    Domain = DefaultKerberosRealm();
    User = Name;
    return true;
}

bool IsWindowsAdmin()
{
    if (GetEffectiveUserId() == 0)
        return true;
    const QStringList Groups = GetCurrentGroupNames();
    // Whole names are compared: a group "sudoers" does not count.
    for (const char *Admin : {"sudo", "wheel", "admin"})
        if (Groups.contains(QLatin1String(Admin)))
            return true;
    return false;
}

QString GetUser()
{
    QString Domain, User;
    return GetProcessUser(std::uint32_t(getpid()), Domain, User) ? User : QString();
}

QString GetDomain()
{
    QString Domain, User;
    return GetProcessUser(std::uint32_t(getpid()), Domain, User) ? Domain : QString();
}
