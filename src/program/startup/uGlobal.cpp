/*
 * Keeps the logged-in user's id, login and display name in four globals, so that repeated calls
 * need no server query. GetUserData answers from them while they are fresh; otherwise it opens a
 * query on a temporary TdmZpFrame, and a successful open refills both the outputs and the globals.
 * GetUserName goes the same way and passes on just the name.
 */
#include "program/startup/uGlobal.h"

#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

QString UserDataID;
QString UserDataLogin;
QString UserDataName;
TDateTime UserDataTS = 0;

void uGlobalFinalization()
{
    UserDataID.clear();
    UserDataLogin.clear();
    UserDataName.clear();
    UserDataTS = 0;
}

void GetUserData(std::int32_t &UserID, QString &UserLogin, QString &UserName, bool Label_pr)
{
    UserID = cErrorValue;
    UserLogin.clear();
    UserName.clear();
    // A stamp ahead of the clock, as after the clock was set back, counts as stale.
    if (!UserDataID.isEmpty() && HoursBetween(Now(), UserDataTS) < 1 && Now() >= UserDataTS) {
        int Id = 0;
        UserID = TryStrToInt(UserDataID, Id) ? Id : cErrorValue;
        UserLogin = UserDataLogin;
        UserName = UserDataName;
        return;
    }
    TdmZpFrame *dm = new TdmZpFrame(nullptr);
    try {
        if (FastQueryOpen(dm, QStringLiteral("Global_GetUserData"), qaViewDetail, {Variant("XXXUID"), Variant(0)},
                          QString(), cFetchAll, false)) {
            UserDataTS = Now();
            UserID = GetIntField(dm, QStringLiteral("id_person"), cErrorValue);
            UserDataID = QString::number(UserID);
            UserLogin = GetStrField(dm, QStringLiteral("login"), QString());
            UserDataLogin = UserLogin;
            UserName = GetStrField(dm, Label_pr ? QStringLiteral("descr_pr") : QStringLiteral("descr"), QString());
            UserDataName = UserName;
        }
    } catch (...) {
        // The frame has no owner, so it must be freed here before the exception goes on.
        DMCloseFreeAndNil(dm);
        throw;
    }
    DMCloseFreeAndNil(dm);
}

QString GetUserName(bool Label_pr)
{
    std::int32_t Id = 0;
    QString Login, Name;
    GetUserData(Id, Login, Name, Label_pr);
    return Name;
}
