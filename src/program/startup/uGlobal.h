#pragma once
// The logged-in user's data (id, login, display name) as the server gives it, kept for an hour.
#include "platform/DateUtils.h"

#include <QString>

#include <cstdint>

// The cache: the id as text (empty until the first answer), the login, the display name and the
// time of the last answer.
extern QString UserDataID;
extern QString UserDataLogin;
extern QString UserDataName;
extern TDateTime UserDataTS;

// The user's data: from the cache while it is younger than an hour (then the cached name whatever
// Label_pr says), else from "Global_GetUserData" (no error boxes). Without an answer: -999 and
// empty texts, the cache unchanged. Label_pr picks the name with the title ("descr_pr").
void GetUserData(std::int32_t &UserID, QString &UserLogin, QString &UserName, bool Label_pr);
QString GetUserName(bool Label_pr);
// The cache emptied (the unit's end; tests call it too).
void uGlobalFinalization();
