/*
 * Reads the server's realm from a keytab and cuts a principal of exactly that realm down to its
 * login name; every failure gives an empty string.
 */
#include "server/KerberosLogin.h"

#include <QFile>

#include <krb5.h>

namespace zs {

QString KeytabRealm(const QString &Keytab)
{
    krb5_context Context = nullptr;
    if (krb5_init_context(&Context) != 0)
        return QString();
    QString Realm;
    krb5_keytab Table = nullptr;
    // The prefix names the keytab type, so the path is not parsed for one.
    const QByteArray Name = "FILE:" + QFile::encodeName(Keytab);
    if (krb5_kt_resolve(Context, Name.constData(), &Table) == 0) {
        krb5_kt_cursor Cursor;
        if (krb5_kt_start_seq_get(Context, Table, &Cursor) == 0) {
            krb5_keytab_entry Entry;
            if (krb5_kt_next_entry(Context, Table, &Entry, &Cursor) == 0) {
                const krb5_data *R = krb5_princ_realm(Context, Entry.principal);
                Realm = QString::fromUtf8(R->data, int(R->length));
                krb5_free_keytab_entry_contents(Context, &Entry);
            }
            krb5_kt_end_seq_get(Context, Table, &Cursor);
        }
        krb5_kt_close(Context, Table);
    }
    krb5_free_context(Context);
    return Realm;
}

QString KerberosLoginName(const QString &Principal, const QString &Realm)
{
    const qsizetype At = Principal.lastIndexOf(QLatin1Char('@'));
    // At is -1 without an "@" and 0 without a name. An empty Realm must be refused here, or
    // "name@" would match it.
    if (At <= 0 || Realm.isEmpty() || Principal.mid(At + 1) != Realm)
        return QString();
    return Principal.left(At);
}

} // namespace zs
