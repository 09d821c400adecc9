/*
 * Keeps the ids that link an object to a module entity, letting an id in only when it belongs to
 * the module area currently set. The area therefore has to be set before the ids, and
 * PrevezmiVazbu follows that order when it takes over a whole link.
 */
#include "program/records/SpisovkaVazba.h"

// Applications and studies count as one area, so with either of them set NastavId accepts both the
// vpPrihlaska and the vpStudium id.
bool DokumentOblastPrihlasky(TOblastModulu Oblast)
{
    return Oblast == omPrihlaska || Oblast == omStudium;
}

// The switch picks the target field and decides whether the current area owns it. With omSmlouva
// set, vpSmlouva is written while vpZadost leaves its field unchanged.
void TVazbaObjektu::NastavId(TVazbaPole aPole, const QString &aId)
{
    const TOblastModulu Oblast = FVazba.OblastModulu;
    QString *Id = nullptr;
    bool Vlastni = false;
    switch (aPole) {
    case vpPrihlaska: Id = &FVazba.PrihlaskaID; Vlastni = DokumentOblastPrihlasky(Oblast); break;
    case vpStudium: Id = &FVazba.StudiumID; Vlastni = DokumentOblastPrihlasky(Oblast); break;
    case vpZahranicniCesta: Id = &FVazba.ZahranicniCestaID; Vlastni = Oblast == omZahranicniCesta; break;
    case vpPohledavka: Id = &FVazba.PohledavkaID; Vlastni = Oblast == omPohledavka; break;
    case vpStipendiumZadost: Id = &FVazba.StipendiumZadostID; Vlastni = Oblast == omStipendiumZadost; break;
    case vpZadost: Id = &FVazba.ZadostID; Vlastni = Oblast == omZadost; break;
    case vpSmlouva: Id = &FVazba.SmlouvaID; Vlastni = Oblast == omSmlouva; break;
    case vpVynalez: Id = &FVazba.VynalezID; Vlastni = Oblast == omVynalez; break;
    case vpZCVyberoveRizeni: Id = &FVazba.ZahrCestaVyberoveRizeniID; Vlastni = Oblast == omZCVyberoveRizeni; break;
    case vpZCPrihlaska: Id = &FVazba.ZahrCestaPrihlaskaID; Vlastni = Oblast == omZCPrihlaska; break;
    }
    if (Vlastni && Id)
        *Id = aId;
    // Called for refused ids too; Vlastni tells the receiver whether the id was stored.
    VazbaNastavena(aPole, Vlastni, aId);
}

void TVazbaObjektu::PrevezmiVazbu(const TVazbaSpisu &aZdroj)
{
    // A copy, so that a source that is this object itself keeps its ids through the area change.
    const TVazbaSpisu Z = aZdroj;
    SetOblastModulu(Z.OblastModulu);
    SetVazba_Prihlaska_ID(Z.PrihlaskaID);
    SetVazba_Studium_ID(Z.StudiumID);
    SetVazba_Zahranicni_Cesta_ID(Z.ZahranicniCestaID);
    SetVazba_Pohledavka_ID(Z.PohledavkaID);
    SetVazba_Stipendium_Zadost_ID(Z.StipendiumZadostID);
    SetVazba_Zadost_ID(Z.ZadostID);
    SetVazba_Smlouva_ID(Z.SmlouvaID);
    SetVazba_Vynalez_ID(Z.VynalezID);
    SetVazba_ZC_VyberoveRizeni_ID(Z.ZahrCestaVyberoveRizeniID);
    SetVazba_ZC_Prihlaska_ID(Z.ZahrCestaPrihlaskaID);
}
