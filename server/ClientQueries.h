#pragma once
// The program's own named queries (settings store, user data, the about text, the consent to
// automatic logon, the lock screen's password test, the new password, the used one-time password,
// the module libraries' archives, the core icon strips, the translations, the web portal's sign-in
// keys, the export templates) with the tables they use: put into every database by init, and granted to each user that
// "user add" creates and to the demo user. Writing the translations' source texts is for
// translators only.
#include <QByteArray>
#include <QString>

struct sqlite3;

namespace zs {

class TDatabase;

// Creates the tables when missing and stores the queries (again). Safe to run again.
void SeedClientQueries(TDatabase &Db);
// Grants every query of the list but the translators' and the file store's roots "soubor_fs" and
// "ZephroTest" to the user. Safe to run again.
void GrantClientQueries(TDatabase &Db, qint64 UserId);
// Grants the translators' queries (the language scan's writes) to the user. Safe to run again.
void GrantTranslatorQueries(TDatabase &Db, qint64 UserId);
// Takes the translators' queries from the user again. Safe to run again.
void RevokeTranslatorQueries(TDatabase &Db, qint64 UserId);
// Keeps a module library's archive under its file name with the archive's SHA-256 (lower-case
// hex), replacing an earlier one of that name.
void AddModule(TDatabase &Db, const QString &Name, const QByteArray &Zip, const QString &Sha256);
// The library's current version, the Base64 SHA-256 of the library file and the note of a
// restriction (empty: none), replacing earlier ones of that name.
void SetModuleVersion(TDatabase &Db, const QString &Name, const QString &Version, const QString &Hash,
                      const QString &Note);
// The user may run the library (its version is answered to them). Safe to run again.
void GrantModule(TDatabase &Db, const QString &Name, qint64 UserId);
// The program version that "Zephro_GetVer" answers in this process.
void SetClientVersion(const QString &Version);
// The database instance name that "Zephro_GetInstanceName" answers in this process.
void SetInstanceName(const QString &Instance);
// zs_client_version(), zs_instance_name(), zs_module_list(text) and zs_portal_key() on a connection.
void RegisterClientQueryFunctions(sqlite3 *Db);

} // namespace zs
