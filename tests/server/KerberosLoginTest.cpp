// Which principal names which user: only one of the server's own realm.
#include "server/KerberosLogin.h"

#include <gtest/gtest.h>

// The realm must match as a whole and in letter case: zephro.test and ZEPHRO.TEST.EVIL both fail
// against ZEPHRO.TEST. A principal without a realm, one without a name before the @ and a server
// with no realm set name nobody either.
TEST(KerberosLogin, OnlyAPrincipalOfTheServersRealmNamesAUser)
{
    const struct
    {
        const char *Principal, *Realm, *Login;
    } Cases[] = {
        {"alice@ZEPHRO.TEST", "ZEPHRO.TEST", "alice"},
        {"alice@OTHER.TEST", "ZEPHRO.TEST", ""},
        {"alice@zephro.test", "ZEPHRO.TEST", ""},
        {"alice@ZEPHRO.TEST.EVIL", "ZEPHRO.TEST", ""},
        {"alice", "ZEPHRO.TEST", ""},
        {"@ZEPHRO.TEST", "ZEPHRO.TEST", ""},
        {"alice@ZEPHRO.TEST", "", ""},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(zs::KerberosLoginName(QString::fromLatin1(C.Principal), QString::fromLatin1(C.Realm)),
                  QString::fromLatin1(C.Login))
            << C.Principal << " in " << C.Realm;
}
