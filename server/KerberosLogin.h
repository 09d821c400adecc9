#pragma once
// Kerberos logins: a verified principal "name@REALM" logs in as the user "name" only when REALM is
// the server's own realm; a principal of another realm (trusted by the KDC or not) is no user
// here, whatever its name.
#include <QString>

namespace zs {

// The realm of the keytab's first entry; empty when the keytab cannot be read or is empty.
QString KeytabRealm(const QString &Keytab);
// The login of a principal of Realm (compared exactly, as Kerberos does); empty for a principal
// without a realm, of another realm, or without a name.
QString KerberosLoginName(const QString &Principal, const QString &Realm);

} // namespace zs
