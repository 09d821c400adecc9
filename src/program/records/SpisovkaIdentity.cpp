/*
 * Looks up identities through named server queries. The QueryOpen wrappers open a query on a
 * module given by the caller, and the functions below them create a module, open it and read one
 * field of the row. A person id and a user name are translated in opposite directions, with the
 * administrator answered from constants.
 */
#include "program/records/SpisovkaIdentity.h"

#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaErrors.h"
#include "program/startup/uTamso.h"

bool QueryOpenEspisUserName(TdmZpFrame *dm, int aPerID)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_VratEspisUserName_1"), qaViewDetail,
                         {Variant("PER_ID"), IntForDB(aPerID), Variant("XXXVUID"), Variant(0)}, QString(), cFetchAll,
                         true) &&
           DMCheck(dm);
}

bool QueryOpenPerIDPodleEspisUserName(TdmZpFrame *dm, const QString &aEspisUserName)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_VratZephroPerID_2"), qaViewDetail,
                         {Variant("ESPIS_USER"), Variant(aEspisUserName), Variant("XXXVUID"), Variant(0)}, QString(),
                         cFetchAll, true) &&
           DMCheck(dm);
}

bool QueryOpenNewHodnotaID(TdmZpFrame *dm)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_VratHodnotaID"), qaViewDetail, {}, QString(), cFetchAll,
                         true) &&
           DMCheck(dm);
}

QString VratHodnotaID()
{
    TSpisovkaDm Q;
    if (!QueryOpenNewHodnotaID(Q.dm))
        return QString();
    return GetStrField(Q.dm, QStringLiteral("hodnota_id"), QString());
}

QString PerIDToEspisUser(int aPerID)
{
    // The administrator needs no query, so this pair works without the server.
    if (aPerID == cSpsAdminPerID)
        return cSpsAdminUser;
    TSpisovkaDm Q;
    if (!QueryOpenEspisUserName(Q.dm, aPerID))
        return QString();
    return GetStrField(Q.dm, QStringLiteral("provedl_kdo"), QString());
}

int EspisUserToPerID(const QString &aEspisUserName)
{
    // The name is lowered first, so "SpsAdmin" matches too; the constant must therefore stay in
    // lower case.
    if (aEspisUserName.toLower() == cSpsAdminUser)
        return cSpsAdminPerID;
    TSpisovkaDm Q;
    if (!QueryOpenPerIDPodleEspisUserName(Q.dm, aEspisUserName))
        return -1;
    return GetIntField(Q.dm, QStringLiteral("per_id"), -1);
}
