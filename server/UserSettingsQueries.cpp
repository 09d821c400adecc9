#include "server/UserSettingsQueries.h"

#include "server/Database.h"

#include <QString>

namespace zs {

namespace {

// One record of the session's user; an empty part arrives as null and is kept as an empty text.
#define ZS_USER_RECORD                                                                              \
    "user_id = :XXXUID AND computer = COALESCE(:POCITAC, '') AND library = COALESCE(:ID_LIBRARY, '') " \
    "AND module = COALESCE(:MODUL, '') AND parameter = COALESCE(:PARAMETR, '')"

struct TUserSettingsQuery
{
    const char *Name;
    int Action;
    const char *Sql;
};

const TUserSettingsQuery cUserSettingsQueries[] = {
    // Every record of the user, oldest first: its text and the three parts of its address that a
    // backup names it by.
    {"Zephro_User_ININEW2", 64,
     "SELECT text AS hodnota, module AS filename, computer AS pocitac, parameter AS parametr FROM user_settings "
     "WHERE user_id = :XXXUID ORDER BY id"},
    {"Zephro_User_ININEW2", 48, "DELETE FROM user_settings WHERE user_id = :XXXUID"},
    // The record's id (1 or more), or -1 when there is none.
    {"Zephro_User_ININEW", 80, "SELECT COALESCE((SELECT id FROM user_settings WHERE " ZS_USER_RECORD "), -1) AS id"},
    {"Zephro_User_ININEW", 16,
     "INSERT INTO user_settings (user_id, computer, library, module, parameter, text, hash) VALUES (:XXXUID, "
     "COALESCE(:POCITAC, ''), COALESCE(:ID_LIBRARY, ''), COALESCE(:MODUL, ''), COALESCE(:PARAMETR, ''), "
     "COALESCE(:HODNOTA, ''), '')"},
    {"Zephro_User_ININEW", 32, "UPDATE user_settings SET text = COALESCE(:HODNOTA, ''), hash = '' WHERE " ZS_USER_RECORD},
};

#undef ZS_USER_RECORD

} // namespace

void SeedUserSettingsQueries(TDatabase &Db)
{
    for (const auto &q : cUserSettingsQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql));
}

void GrantUserSettingsQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cUserSettingsQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

} // namespace zs
