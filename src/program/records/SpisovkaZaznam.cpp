/*
 * Keeps the bar code equal to the source id followed by the value id after each change, and keeps
 * a person id in step with its cached user name for the owner and the handler alike. Two helpers
 * serve both roles: a getter fills an empty name from the id, and a changed id empties the name so
 * that the next getter looks it up again.
 */
#include "program/records/SpisovkaZaznam.h"

#include "program/records/SpisovkaIdentity.h"

#include "platform/SysUtils.h"

namespace {

// The cached records-service user of a person id, looked up when not known.
QString ZaznamKdo(QString &Kdo, int &PerID)
{
    if (Kdo.isEmpty()) {
        Kdo = PerIDToEspisUser(PerID);
        // With no person id (-1) the id is taken back from the name just found, so reading a name
        // can also set the id.
        if (PerID == -1)
            PerID = EspisUserToPerID(Kdo);
    }
    return Kdo;
}

void ZaznamNastavPerID(QString &Kdo, int &PerID, int APerID)
{
    if (APerID == PerID)
        return;
    PerID = APerID;
    Kdo.clear();
}

} // namespace

void TSpisovkaZaznam::SetZdrojID(const QString &AZdrojID)
{
    FZdrojID = AZdrojID;
    FBarCode = FZdrojID + FHodnotaID;
}

void TSpisovkaZaznam::SetHodnotaID(const QString &AHodnotaID)
{
    FHodnotaID = AHodnotaID;
    FBarCode = FZdrojID + FHodnotaID;
}

void TSpisovkaZaznam::SetBarCode(const QString &ABarCode)
{
    // For example "ABCDEF123" gives source id "ABCDEF" and value id "123".
    SetZdrojID(Trim(ABarCode.left(6)));
    SetHodnotaID(Trim(ABarCode.mid(6)));
}

QString TSpisovkaZaznam::GetVlastniKdo()
{
    return ZaznamKdo(FVlastniKdo, FVlastniKdoPerID);
}

QString TSpisovkaZaznam::GetProvedlKdo()
{
    return ZaznamKdo(FProvedlKdo, FProvedlKdoPerID);
}

void TSpisovkaZaznam::SetVlastniKdoPerID(int APerID)
{
    ZaznamNastavPerID(FVlastniKdo, FVlastniKdoPerID, APerID);
}

void TSpisovkaZaznam::SetProvedlKdoPerID(int APerID)
{
    ZaznamNastavPerID(FProvedlKdo, FProvedlKdoPerID, APerID);
}

void TSpisovkaZaznam::NastavKompletVlastniKdo(int AVlastniKdoPerID, const QString &AVlastniKdo)
{
    FVlastniKdoPerID = AVlastniKdoPerID;
    FVlastniKdo = AVlastniKdo;
}

void TSpisovkaZaznam::NastavKompletProvedlKdo(int AProvedlKdoPerID, const QString &AProvedlKdo)
{
    FProvedlKdoPerID = AProvedlKdoPerID;
    FProvedlKdo = AProvedlKdo;
}
