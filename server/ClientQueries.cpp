#include "server/ClientQueries.h"

#include "server/Database.h"
#include "server/RecordsQueries.h"
#include "server/DayTips.h"
#include "server/ExportTemplates.h"
#include "server/PanelQueries.h"
#include "server/MessageQueries.h"
#include "server/PrintInfoQueries.h"
#include "server/ReportQueries.h"
#include "server/SearchQueries.h"
#include "server/RecordsIdentityQueries.h"
#include "server/SignQueries.h"
#include "server/ShellQueries.h"
#include "server/TreeMenu.h"
#include "server/UserSettingsQueries.h"

#include <QRegularExpression>
#include <QStringList>

#include <openssl/rand.h>
#include <sqlite3.h>

namespace zs {

namespace {

struct TClientQuery
{
    const char *Name;
    int Action;
    const char *Sql;
    // A result-set query that writes (in a transaction of its own).
    bool Writes = false;
    // Granted to translators only (GrantTranslatorQueries), not to every user.
    bool Translators = false;
};

// A settings record is addressed by the session's user and the four parts the client sends; an
// empty part arrives as null and is kept as an empty text.
#define ZS_SETTINGS_RECORD                                                                          \
    "user_id = :XXXUID AND computer = COALESCE(:POCITAC, '') AND library = COALESCE(:ID_LIBRARY, '') " \
    "AND module = COALESCE(:MODUL, '') AND parameter = COALESCE(:PARAMETR, '')"

// The session user may set a password without giving the current one: a one-time password, or
// one that has expired (the expiry's times are the server's local time, as the client shows them).
#define ZS_MUST_CHANGE_PASSWORD                                                                       \
    "(one_time_password = 1 OR EXISTS (SELECT 1 FROM password_expiry e WHERE e.user_id = users.id "   \
    "AND e.expiration <= datetime('now', 'localtime')))"

const TClientQuery cQueries[] = {
    // The logged-in user's id, login and display names; a user not linked to a person is its own.
    {"Global_GetUserData", 80,
     "SELECT COALESCE(person_id, id) AS id_person, login, descr, COALESCE(descr_pr, descr) AS descr_pr FROM users "
     "WHERE id = :XXXUID"},
    // The stored settings text: always one row, "hodnota" null when there is no record.
    {"Zephro_User_ININEW", 64, "SELECT (SELECT text FROM user_settings WHERE " ZS_SETTINGS_RECORD ") AS hodnota"},
    // The stored hash, or "-1" when there is no record. A record restored from a backup has an
    // empty hash, given as "*" (an empty text reaches the client as null): no text has that hash,
    // so the program's next save writes the record again.
    {"Zephro_User_ININEW2", 80,
     "SELECT COALESCE((SELECT CASE hash WHEN '' THEN '*' ELSE hash END FROM user_settings WHERE " ZS_SETTINGS_RECORD
     "), '-1') AS hash"},
    {"Zephro_User_ININEW2", 16,
     "INSERT INTO user_settings (user_id, computer, library, module, parameter, text, hash) VALUES (:XXXUID, "
     "COALESCE(:POCITAC, ''), COALESCE(:ID_LIBRARY, ''), COALESCE(:MODUL, ''), COALESCE(:PARAMETR, ''), "
     "COALESCE(:HODNOTA, ''), :HASH)"},
    {"Zephro_User_ININEW2", 32,
     "UPDATE user_settings SET text = COALESCE(:HODNOTA, ''), hash = :HASH WHERE " ZS_SETTINGS_RECORD},
    // The user's older settings blob: one row, "iniblob" null when there is none.
    {"Zephro_User_INI", 80, "SELECT (SELECT iniblob FROM user_ini_blobs WHERE user_id = :XXXUID) AS iniblob"},
    // The old blob goes once its sections are in the per-module stores.
    {"Zephro_User_INI", 48, "DELETE FROM user_ini_blobs WHERE user_id = :XXXUID"},
    // 1 when the session's user logged in with a one-time password (its flag stays set until a new
    // password is stored); the client names its session (XXXSID), whose user is the one asked about.
    {"Zephro_AccessOnceUsed", 80, "SELECT one_time_password AS used FROM users WHERE id = :XXXUID AND :XXXSID IS NOT NULL"},
    // When the user's password expires and how long the change may wait ("YYYY-MM-DD HH:MM:SS"):
    // always one row, both null when no expiry is set.
    {"Zephro_PasswdExpired", 80,
     "SELECT (SELECT expiration FROM password_expiry WHERE user_id = :XXXUID) AS expiration, "
     "(SELECT expiration_end FROM password_expiry WHERE user_id = :XXXUID) AS expiration_end"},
    // The server's text for the program's about page: one row, one text.
    {"Zephro_O_Programu", 64, "SELECT text FROM program_about WHERE id = 1"},
    // The user's consent to automatic (Kerberos) logon, given (AUTO 1) or withdrawn (AUTO 0; any
    // other value is refused), with the time it was last changed; read back as one row (never
    // given: 0 and no time).
    {"Zephro_AutomatickePrihlaseni", 32,
     "INSERT INTO user_auto_logon (user_id, auto, changed) VALUES (:XXXUID, CASE :AUTO WHEN 0 THEN 0 WHEN 1 THEN 1 END, "
     "datetime('now', 'localtime')) ON CONFLICT (user_id) DO UPDATE SET auto = excluded.auto, changed = excluded.changed"},
    // A module library's archive and the SHA-256 (hex) that "module add" stored with it.
    // Only to a user granted the module.
    {"Zephro_DownloadModul64", 80,
     "SELECT m.zip AS archive, m.sha256 FROM modules m WHERE m.name = :FILE_NAME AND EXISTS (SELECT 1 FROM "
     "module_grants g WHERE g.name = m.name AND g.user_id = :XXXUID)"},
    // The program version the server offers (serve --client-version).
    {"Zephro_GetVer", 80, "SELECT zs_client_version() AS ver"},
    // The same as the program's row (id_library 0) and the current version of each library the
    // client names in DLLLIST ('a.so','b.so'): each name is checked and bound, never put into SQL.
    {"Zephro_GetVer", 64,
     "WITH RECURSIVE l(name, rest) AS (SELECT '', zs_module_list(:DLLLIST) || ',' UNION ALL "
     "SELECT substr(rest, 1, instr(rest, ',') - 1), substr(rest, instr(rest, ',') + 1) FROM l WHERE rest <> '') "
     "SELECT 0 AS id_library, zs_client_version() AS ver, '' AS winfilename UNION ALL "
     "SELECT v.rowid, v.version, v.name FROM module_versions v JOIN l ON v.name = l.name"},
    // A library's version for the user: none without a grant; "version:note" while it is restricted.
    {"Zephro_GetModVer", 80,
     "SELECT CASE WHEN v.note = '' THEN v.version ELSE v.version || ':' || v.note END AS ver FROM module_versions v "
     "WHERE v.name = :MODUL || '.so' AND EXISTS (SELECT 1 FROM module_grants g WHERE g.name = v.name AND "
     "g.user_id = :XXXUID)"},
    // The Base64 SHA-256 of the library file itself (not of its archive).
    {"Zephro_GetModHash64", 80, "SELECT hash FROM module_versions WHERE name = :MODUL || '.so'"},
    {"Zephro_AutomatickePrihlaseni", 80,
     "SELECT COALESCE(a.auto, 0) AS kerberos_auto, a.changed AS kerberos_auto_date FROM users u "
     "LEFT JOIN user_auto_logon a ON a.user_id = u.id WHERE u.id = :XXXUID"},
    // The lock screen's test of the session user's password: "xxx" 1 when right, else the status
    // whose texts action 80 gives (-3: too many wrong ones lately, not tested). The other
    // parameters the client sends are not needed here.
    {"Zephro_PASSWD_TEST2", 64, "SELECT zs_password_test(password_hash, :XXXPSW) AS xxx FROM users WHERE id = :XXXUID"},
    {"Zephro_PASSWD_TEST2", 80,
     "SELECT txt_message_cz, txt_message_en FROM login_status_messages WHERE id = :LOG_STATUS_ID"},
    // A new password for the session user: stored (salted hash) when the server accepts it; one
    // row with the status (0 stored) and its texts either way. The request carries no current
    // password, so only an account that must change its password may set one here: one the server
    // marked (a one-time password, the flag goes with "Zephro_ZablokovaniJednorazHesla") or one
    // whose password has expired (status 4 otherwise). A stored password ends the expiry.
    {"Zephro_NastaveniHesla", 32,
     // The status is taken once, before the row changes: the change and the end of the one-time
     // password go together, so that a second change needs the server's leave again.
     "WITH s AS MATERIALIZED (SELECT CASE WHEN " ZS_MUST_CHANGE_PASSWORD " THEN zs_password_status(:XXXPSW, login) "
     "ELSE 4 END AS st FROM users WHERE id = :XXXUID) "
     "UPDATE users SET password_hash = CASE WHEN (SELECT st FROM s) = 0 THEN zs_password_hash(:XXXPSW, login) "
     "ELSE password_hash END, one_time_password = CASE WHEN (SELECT st FROM s) = 0 THEN 0 ELSE one_time_password "
     "END WHERE id = :XXXUID RETURNING (SELECT st FROM s) AS change_status_id, "
     "(SELECT m.txt_message_cz FROM password_change_messages m WHERE m.id = (SELECT st FROM s)) AS txt_message_cz, "
     "(SELECT m.txt_message_en FROM password_change_messages m WHERE m.id = (SELECT st FROM s)) AS txt_message_en",
     true},
    // The core icon strip of a size (table icon_strips, see IconStrips.h): its hash, a line break
    // and the time it changed; and the PNG itself.
    {"Zephro_IkonyHash2", 80,
     "SELECT hash || char(13, 10) || changed AS hash_changed FROM icon_strips WHERE size = :ROZMER"},
    {"Zephro_IkonyData", 80, "SELECT data FROM icon_strips WHERE size = :ROZMER"},
    // The one-time password is used up: one value, 0.
    {"Zephro_ZablokovaniJednorazHesla", 32,
     "UPDATE users SET one_time_password = 0 WHERE id = :XXXUID RETURNING 0 AS result", true},
    // The translation sentences of a library (the program "Zephro" or a module library) in source
    // order, each with its translation into the language (null when there is none).
    {"Zephro_Preklady_Modul_1", 64,
     "SELECT o.jazyk_original_id, o.formframe, o.komponenta, o.trida_komponenty, o.parametr, o.original, "
     "p.preklad, o.ignorovat, o.vlastnost FROM jazyk_original o LEFT JOIN jazyk_preklad p "
     "ON p.jazyk_original_id = o.jazyk_original_id AND p.kod_jazyka = :KOD_JAZYKA "
     "WHERE o.modul_libname = :MODUL_LIBNAME ORDER BY o.jazyk_original_id"},
    // A Czech source text that the language scan found (the client reads its id back); an empty
    // part arrives as null and is kept as an empty text.
    {"Zephro_Preklady_Veta", 16,
     "INSERT INTO jazyk_original (modul_libname, formframe, komponenta, trida_komponenty, parametr, original, "
     "vlastnost, vlozil) VALUES (:MODUL_LIBNAME, COALESCE(:FORMFRAME, ''), COALESCE(:KOMPONENTA, ''), "
     "COALESCE(:TRIDA_KOMPONENTY, ''), COALESCE(:PARAMETR, ''), :HODNOTA, COALESCE(:VLASTNOST, ''), :XXXUID)",
     false, true},
    // A changed source text or layout of a known sentence.
    {"Zephro_Preklady_Veta", 32,
     "UPDATE jazyk_original SET original = :HODNOTA, vlastnost = COALESCE(:VLASTNOST, ''), zmenil = :XXXUID "
     "WHERE jazyk_original_id = CAST(:JAZYK_ORIGINAL_ID AS INTEGER)",
     false, true},
    // The translators' mark: the source text changed since its translations were made.
    {"Zephro_Preklady_VetaZmena", 32,
     "UPDATE jazyk_original SET zmena = 1, zmenil = :XXXUID WHERE jazyk_original_id = CAST(:JAZYK_ORIGINAL_ID AS "
     "INTEGER)",
     false, true},
    // The debug panel's log types (tag, shown by default, core icon, description).
    {"Zephro_LogDebugTypes", 64, "SELECT typ, odebirat, ikona, text FROM log_debug_types ORDER BY poradi"},
    // The description of a client session (one row per session and user), whether it exists, and
    // the client's detailed report added to it.
    {"Zephro_Debug8", 16,
     "INSERT OR REPLACE INTO client_debug (user_id, sess_id, operating_system, zephro_path, parameters, charset, ip, "
     "monitor0_bounds, monitor0_workarea, monitor1_bounds, monitor1_workarea, monitor2_bounds, monitor2_workarea, "
     "ppi, dpi2, proxy, system_font, mac, lang_code, build64, build_bit, os_base_name, os_full_name, os_version, "
     "darkmode, created) VALUES (:XXXUID, COALESCE(:SESS_ID, ''), :OPERATING_SYSTEM, :ZEPHRO_PATH, :PARAMETERS, "
     ":CHARSET, :IP, :MONITOR0_BOUNDS, :MONITOR0_WORKAREA, :MONITOR1_BOUNDS, :MONITOR1_WORKAREA, :MONITOR2_BOUNDS, "
     ":MONITOR2_WORKAREA, :PPI, :DPI2, :PROXY, :SYSTEM_FONT, :MAC, :LANG_CODE, :BUILD64, :BUILD_BIT, :OS_BASE_NAME, "
     ":OS_FULL_NAME, :OS_VERSION, :DARKMODE, datetime('now', 'localtime'))"},
    {"Zephro_Debug8", 80,
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM client_debug WHERE user_id = :XXXUID AND sess_id = COALESCE(:SESS_ID, '')) "
     "THEN 1 ELSE 0 END AS result"},
    {"Zephro_Debug8", 32,
     "UPDATE client_debug SET podrobnosti = :PODROBNOSTI WHERE user_id = :XXXUID AND sess_id = COALESCE(:SESS_ID, '')"},
    // The web portal's sign-in hand-over: a fresh random key, then that key registered for the
    // session's user for 60 seconds (the portal takes it once); the module hand-over also names
    // the person and the study. The outside applications' key is made and registered at once.
    {"Zephro_OpenPortal", 80, "SELECT zs_portal_key() AS klic"},
    {"Zephro_OpenPortal", 16,
     "INSERT INTO portal_keys (klic, user_id, kind, expires) VALUES (:KLIC, :XXXUID, 'portal', "
     "datetime('now', '+60 seconds'))"},
    {"Zephro_OpenPortalModul", 80, "SELECT zs_portal_key() AS klic"},
    {"Zephro_OpenPortalModul", 16,
     "INSERT INTO portal_keys (klic, user_id, kind, per_id, studium_id, expires) VALUES (:KLIC, :XXXUID, 'modul', "
     "NULLIF(:PER_ID, ''), NULLIF(:STUDIUM_ID, ''), datetime('now', '+60 seconds'))"},
    // The diagnostic report: the database instance this server serves, and the client's address as
    // the server sees it (the server fills XXXZEPHROIP in, whatever the client sends).
    {"Zephro_GetInstanceName", 80, "SELECT zs_instance_name() AS instance_name"},
    {"Global_XXXZEPHROIP", 80, "SELECT :XXXZEPHROIP AS ip"},
    // The browser's home menu: the rows of every database instance in order ("dbx" names the
    // instances a row belongs to; the client keeps those of its own).
    {"Browser_home2", 64, "SELECT dbx, www, ikona, redir, link FROM browser_home ORDER BY poradi, id"},
    {"Zephro_OpenPortalCDBX", 16,
     "INSERT INTO portal_keys (klic, user_id, kind, expires) VALUES (zs_portal_key(), :XXXUID, 'extapp', "
     "datetime('now', '+60 seconds')) RETURNING klic",
     true},
};

#undef ZS_SETTINGS_RECORD

// The file store's roots that every user may use (a grant named "DIR_" and the root).
const char *const cStoreGrants[] = {"DIR_soubor_fs", "DIR_ZephroTest"};

const char *const cTables = R"sql(
CREATE TABLE IF NOT EXISTS user_settings (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    computer TEXT NOT NULL,
    library TEXT NOT NULL,
    module TEXT NOT NULL,
    parameter TEXT NOT NULL,
    text TEXT NOT NULL,
    hash TEXT NOT NULL,
    UNIQUE (user_id, computer, library, module, parameter)
);
CREATE TABLE IF NOT EXISTS user_ini_blobs (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    iniblob BLOB
);
CREATE TABLE IF NOT EXISTS password_expiry (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    expiration TEXT NOT NULL,
    expiration_end TEXT NOT NULL
);
CREATE TRIGGER IF NOT EXISTS password_expiry_ends AFTER UPDATE OF password_hash ON users
WHEN NEW.password_hash IS NOT OLD.password_hash
BEGIN
    DELETE FROM password_expiry WHERE user_id = NEW.id;
END;
CREATE TABLE IF NOT EXISTS user_auto_logon (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    auto INTEGER NOT NULL,
    changed DATETIME NOT NULL
);
CREATE TABLE IF NOT EXISTS modules (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    zip BLOB NOT NULL,
    sha256 TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS module_versions (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    version TEXT NOT NULL CHECK (version <> ''),
    hash TEXT NOT NULL,
    note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS module_grants (
    name TEXT NOT NULL COLLATE NOCASE,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    PRIMARY KEY (name, user_id)
);
CREATE TABLE IF NOT EXISTS icon_strips (
    size INTEGER PRIMARY KEY,
    data BLOB NOT NULL,
    hash TEXT NOT NULL,
    changed TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS jazyk_original (
    jazyk_original_id INTEGER PRIMARY KEY,
    modul_libname TEXT NOT NULL,
    formframe TEXT NOT NULL DEFAULT '',
    komponenta TEXT NOT NULL DEFAULT '',
    trida_komponenty TEXT NOT NULL DEFAULT '',
    parametr TEXT NOT NULL DEFAULT '',
    original TEXT NOT NULL CHECK (original <> ''),
    vlastnost TEXT NOT NULL DEFAULT '',
    ignorovat INTEGER NOT NULL DEFAULT 0,
    zmena INTEGER NOT NULL DEFAULT 0,
    vlozil INTEGER REFERENCES users(id) ON DELETE SET NULL,
    zmenil INTEGER REFERENCES users(id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS jazyk_original_modul ON jazyk_original (modul_libname);
CREATE TABLE IF NOT EXISTS jazyk_preklad (
    jazyk_original_id INTEGER NOT NULL REFERENCES jazyk_original(jazyk_original_id) ON DELETE CASCADE,
    kod_jazyka TEXT NOT NULL,
    preklad TEXT NOT NULL,
    PRIMARY KEY (jazyk_original_id, kod_jazyka)
);
CREATE TABLE IF NOT EXISTS program_about (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    text TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS login_status_messages (
    id INTEGER PRIMARY KEY,
    txt_message_cz TEXT NOT NULL,
    txt_message_en TEXT NOT NULL
);
INSERT OR IGNORE INTO login_status_messages (id, txt_message_cz, txt_message_en) VALUES
    (-1, 'Zadané heslo není správné.', 'The password is not correct.'),
    (-2, 'Účet nemá nastavené heslo.', 'The account has no password.'),
    (-3, 'Příliš mnoho chybných pokusů, heslo teď nelze ověřit. Zkuste to znovu později.',
         'Too many wrong attempts, the password cannot be tested now. Try again later.');
CREATE TABLE IF NOT EXISTS password_change_messages (
    id INTEGER PRIMARY KEY,
    txt_message_cz TEXT NOT NULL,
    txt_message_en TEXT NOT NULL
);
INSERT OR IGNORE INTO password_change_messages (id, txt_message_cz, txt_message_en) VALUES
    (1, 'Heslo musí mít alespoň 10 znaků.', 'The password must have at least 10 characters.'),
    (2, 'Heslo nesmí začínat ani končit mezerou ani obsahovat řídicí znaky.',
        'The password must not begin or end with a blank or hold control characters.'),
    (3, 'Heslo nesmí obsahovat přihlašovací jméno.', 'The password must not contain the login name.'),
    (4, 'Heslo lze takto změnit jen po přihlášení jednorázovým heslem.',
        'The password can be changed here only after a login with a one-time password.');
CREATE TABLE IF NOT EXISTS browser_home (
    id INTEGER PRIMARY KEY,
    poradi INTEGER NOT NULL,
    dbx TEXT NOT NULL,
    www TEXT NOT NULL,
    ikona INTEGER,
    redir INTEGER NOT NULL DEFAULT 0,
    link TEXT NOT NULL
);
INSERT OR IGNORE INTO browser_home (id, poradi, dbx, www, ikona, redir, link) VALUES
    (1, 1, 'CDBX ZUQD ZUQV', 'Informační systém', 33, 1, '/auth/'),
    (2, 2, 'CDBX ZUQD ZUQV', 'Elektronický index', 45, 1, '/auth/student/'),
    (3, 3, 'CDBX ZUQD ZUQV', '-', NULL, 0, ''),
    (4, 4, 'ZUQD ZUQV', 'Nápověda k Zephru', 9, 1, '/dabrelwiki/Zephro'),
    (5, 5, 'CDBX', 'Hlavní stránky univerzity', 98, 0, 'https://www.orko.example/');
CREATE TABLE IF NOT EXISTS log_debug_types (
    typ TEXT PRIMARY KEY,
    poradi INTEGER NOT NULL,
    odebirat INTEGER NOT NULL DEFAULT 1,
    ikona INTEGER NOT NULL,
    text TEXT NOT NULL
);
INSERT OR IGNORE INTO log_debug_types (typ, poradi, odebirat, ikona, text) VALUES
    ('ZephroMSG', 1, 1, 132, 'Události Zephra a příkazy modulů'),
    ('TamsoMSG', 2, 1, 40, 'Kódované zprávy aplikačního serveru'),
    ('WindowsMSG', 3, 1, 13, 'Zprávy systému'),
    ('Info', 4, 1, 4, 'Informace'),
    ('Connection', 5, 1, 10, 'Spojení se serverem'),
    ('ZephroModOpen', 6, 1, 24, 'Otevření modulu'),
    ('ZephroModClose', 7, 1, 17, 'Zavření modulu'),
    ('SQLQuery', 8, 1, 478, 'Doba dotazů na server'),
    ('SQLFile', 9, 1, 80, 'Doba práce se soubory na serveru'),
    ('TICK', 10, 1, 42, 'Ostatní měření času'),
    ('ERRORX', 11, 1, 3, 'Ztráta spojení'),
    ('LNGScan', 12, 0, 650, 'Překlady'),
    ('Browser', 13, 1, 45, 'Prohlížeč');
CREATE TABLE IF NOT EXISTS client_debug (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    sess_id TEXT NOT NULL,
    operating_system TEXT, zephro_path TEXT, parameters TEXT, charset TEXT, ip TEXT,
    monitor0_bounds TEXT, monitor0_workarea TEXT, monitor1_bounds TEXT, monitor1_workarea TEXT,
    monitor2_bounds TEXT, monitor2_workarea TEXT, ppi TEXT, dpi2 TEXT, proxy TEXT, system_font TEXT,
    mac TEXT, lang_code TEXT, build64 TEXT, build_bit INTEGER, os_base_name TEXT, os_full_name TEXT,
    os_version TEXT, darkmode INTEGER, podrobnosti TEXT, created TEXT NOT NULL,
    PRIMARY KEY (user_id, sess_id)
);
CREATE TABLE IF NOT EXISTS portal_keys (
    klic TEXT PRIMARY KEY CHECK (length(klic) = 48 AND klic NOT GLOB '*[^0-9a-f]*'),
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('portal', 'modul', 'extapp')),
    per_id TEXT,
    studium_id TEXT,
    expires TEXT NOT NULL
);
CREATE TRIGGER IF NOT EXISTS portal_keys_expire AFTER INSERT ON portal_keys
BEGIN
    DELETE FROM portal_keys WHERE expires < datetime('now');
END;
INSERT OR IGNORE INTO program_about (id, text) VALUES (1,
    'Aplikační server zephro-server: vývojová a předváděcí instance. / Development and demo instance.');
)sql";

} // namespace

void SeedClientQueries(TDatabase &Db)
{
    TTransaction Tr(Db);
    Db.Exec(QString::fromUtf8(cTables));
    SeedTreeMenu(Db);
    for (const auto &q : cQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql), q.Writes);
    SeedSearchQueries(Db);
    SeedShellQueries(Db);
    SeedExportTemplates(Db);
    SeedPanelQueries(Db);
    SeedSignQueries(Db);
    SeedRecordsIdentityQueries(Db);
    // After the signing tables: records keep their stored files in fs_soubor.
    SeedRecordsQueries(Db);
    SeedMessageQueries(Db);
    SeedReportQueries(Db);
    SeedPrintInfoQueries(Db);
    SeedDayTips(Db);
    SeedUserSettingsQueries(Db);
    Tr.Commit();
}

namespace {

// Runs Sql (?1 the query's name, ?2 the user) for each query of the list that is a translators'
// one or, with Translators false, an everyday one.
void ForQueries(TDatabase &Db, qint64 UserId, bool Translators, const QString &Sql)
{
    for (const auto &q : cQueries) {
        if (q.Translators != Translators)
            continue;
        TStatement st(Db, Sql);
        st.Bind(1, QString::fromUtf8(q.Name)).Bind(2, UserId).Run();
    }
}

const QString cGrantSql = QStringLiteral("INSERT OR IGNORE INTO query_grants (query_name, user_id) VALUES (?1, ?2)");

} // namespace

void GrantClientQueries(TDatabase &Db, qint64 UserId)
{
    ForQueries(Db, UserId, false, cGrantSql);
    GrantTreeMenuQueries(Db, UserId);
    for (const char *root : cStoreGrants) {
        TStatement grant(Db, cGrantSql);
        grant.Bind(1, QString::fromUtf8(root)).Bind(2, UserId).Run();
    }
    GrantSearchQueries(Db, UserId);
    GrantShellQueries(Db, UserId);
    GrantExportTemplateQueries(Db, UserId);
    GrantPanelQueries(Db, UserId);
    GrantSignQueries(Db, UserId);
    // Requests of the records service (the server method with ESPIS_SQLNAME).
    GrantNamedQuery(Db, QStringLiteral("ESPIS"), UserId);
    GrantRecordsIdentityQueries(Db, UserId);
    GrantMessageQueries(Db, UserId);
    GrantReportQueries(Db, UserId);
    GrantPrintInfoQueries(Db, UserId);
    GrantDayTipQueries(Db, UserId);
    GrantUserSettingsQueries(Db, UserId);
}

void GrantTranslatorQueries(TDatabase &Db, qint64 UserId)
{
    ForQueries(Db, UserId, true, cGrantSql);
}

void RevokeTranslatorQueries(TDatabase &Db, qint64 UserId)
{
    ForQueries(Db, UserId, true, QStringLiteral("DELETE FROM query_grants WHERE query_name = ?1 AND user_id = ?2"));
}

void AddModule(TDatabase &Db, const QString &Name, const QByteArray &Zip, const QString &Sha256)
{
    TStatement put(Db, QStringLiteral("INSERT OR REPLACE INTO modules (name, zip, sha256) VALUES (?1, ?2, ?3)"));
    put.Bind(1, Name).BindBlob(2, Zip).Bind(3, Sha256).Run();
}

void SetModuleVersion(TDatabase &Db, const QString &Name, const QString &Version, const QString &Hash,
                      const QString &Note)
{
    TStatement put(Db, QStringLiteral("INSERT OR REPLACE INTO module_versions (name, version, hash, note) VALUES "
                                      "(?1, ?2, ?3, ?4)"));
    put.Bind(1, Name).Bind(2, Version).Bind(3, Hash).Bind(4, Note).Run();
}

void GrantModule(TDatabase &Db, const QString &Name, qint64 UserId)
{
    TStatement put(Db, QStringLiteral("INSERT OR IGNORE INTO module_grants (name, user_id) VALUES (?1, ?2)"));
    put.Bind(1, Name).Bind(2, UserId).Run();
}

namespace {

QString &ClientVersionValue()
{
    static QString Value;
    return Value;
}

QString &InstanceNameValue()
{
    static QString Value;
    return Value;
}

void InstanceNameFunction(sqlite3_context *Ctx, int, sqlite3_value **)
{
    const QByteArray v = InstanceNameValue().toUtf8();
    sqlite3_result_text(Ctx, v.constData(), int(v.size()), SQLITE_TRANSIENT);
}

void ClientVersionFunction(sqlite3_context *Ctx, int, sqlite3_value **)
{
    const QByteArray v = ClientVersionValue().toUtf8();
    sqlite3_result_text(Ctx, v.constData(), int(v.size()), SQLITE_TRANSIENT);
}

// 'a.so','b.so' as the names joined by commas; an error for anything else, so that no name can
// carry more than a file name.
void ModuleListFunction(sqlite3_context *Ctx, int, sqlite3_value **Argv)
{
    const unsigned char *text = sqlite3_value_text(Argv[0]);
    const QString list = text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
    static const QRegularExpression item(QStringLiteral("^'([A-Za-z0-9._-]+)'$"));
    QStringList names;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = item.match(part.trimmed());
        if (!m.hasMatch()) {
            sqlite3_result_error(Ctx, "DLLLIST holds a name that is not a library file name", -1);
            return;
        }
        names << m.captured(1);
    }
    const QByteArray joined = names.join(QLatin1Char(',')).toUtf8();
    sqlite3_result_text(Ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
}

// 24 random bytes as 48 lower-case hex digits: a sign-in key nobody can guess.
void PortalKeyFunction(sqlite3_context *Ctx, int, sqlite3_value **)
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, int(sizeof bytes)) != 1) {
        sqlite3_result_error(Ctx, "no random bytes for a portal key", -1);
        return;
    }
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(bytes), int(sizeof bytes)).toHex();
    sqlite3_result_text(Ctx, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

} // namespace

void SetClientVersion(const QString &Version)
{
    ClientVersionValue() = Version;
}

void SetInstanceName(const QString &Instance)
{
    InstanceNameValue() = Instance;
}

void RegisterClientQueryFunctions(sqlite3 *Db)
{
    sqlite3_create_function_v2(Db, "zs_client_version", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                               ClientVersionFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(Db, "zs_module_list", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY | SQLITE_DETERMINISTIC,
                               nullptr, ModuleListFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(Db, "zs_instance_name", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                               InstanceNameFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(Db, "zs_portal_key", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, PortalKeyFunction,
                               nullptr, nullptr, nullptr);
}

} // namespace zs
