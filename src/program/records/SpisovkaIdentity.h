#pragma once
// Who is who in records management: person ids of the information system against user names of
// the records service, and new value ids issued by the server. Each look-up runs one named query
// on a query module of its own; a failed look-up gives the "none" value (empty text or -1).
#include <QString>

class TdmZpFrame;

// The records-service administrator.
inline constexpr int cSpsAdminPerID = 1003110;
inline const QString cSpsAdminUser = QStringLiteral("spsadmin");
// The person id the server gives the special unattended account.
inline constexpr int cSpecialniUcetPerID = 888888;

// Read wrappers: open the query on dm and say whether a row came back.
bool QueryOpenEspisUserName(TdmZpFrame *dm, int aPerID);
bool QueryOpenPerIDPodleEspisUserName(TdmZpFrame *dm, const QString &aEspisUserName);
bool QueryOpenNewHodnotaID(TdmZpFrame *dm);

// A new value id of the records service; empty when the server gave none.
QString VratHodnotaID();
// The records-service user of a person; empty when not found.
QString PerIDToEspisUser(int aPerID);
// The person of a records-service user (an empty name: the current user); -1 when not found.
int EspisUserToPerID(const QString &aEspisUserName);
