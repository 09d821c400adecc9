#pragma once
// The link of a document or a case file to the module entity it belongs to: the module area and
// the ten entity ids. Each id is taken only while the area is its own; the document and the case
// file share these setters and differ only in what a change of the area keeps and in what a case
// file derives from some of the ids (SetOblastModulu, VazbaNastavena).
#include "program/records/SpisovkaRecords.h"

#include <QString>

#include <cstdint>

// The ten ids, in the order of the link record.
enum TVazbaPole : std::uint8_t {
    vpPrihlaska,
    vpStudium,
    vpZahranicniCesta,
    vpPohledavka,
    vpStipendiumZadost,
    vpZadost,
    vpSmlouva,
    vpVynalez,
    vpZCVyberoveRizeni,
    vpZCPrihlaska,
};

// The application and the study share their ids: both areas take both.
bool DokumentOblastPrihlasky(TOblastModulu Oblast);

class TVazbaObjektu
{
public:
    virtual ~TVazbaObjektu() = default;

    const TVazbaSpisu &Vazba() const { return FVazba; }
    TOblastModulu OblastModulu() const { return FVazba.OblastModulu; }
    virtual void SetOblastModulu(TOblastModulu aOblastModulu) = 0;

    const QString &Vazba_Prihlaska_ID() const { return FVazba.PrihlaskaID; }
    void SetVazba_Prihlaska_ID(const QString &aPrihlaskaId) { NastavId(vpPrihlaska, aPrihlaskaId); }
    const QString &Vazba_Studium_ID() const { return FVazba.StudiumID; }
    void SetVazba_Studium_ID(const QString &aStudiumId) { NastavId(vpStudium, aStudiumId); }
    const QString &Vazba_Zahranicni_Cesta_ID() const { return FVazba.ZahranicniCestaID; }
    void SetVazba_Zahranicni_Cesta_ID(const QString &aId) { NastavId(vpZahranicniCesta, aId); }
    const QString &Vazba_Pohledavka_ID() const { return FVazba.PohledavkaID; }
    void SetVazba_Pohledavka_ID(const QString &aPohledavkaId) { NastavId(vpPohledavka, aPohledavkaId); }
    const QString &Vazba_Stipendium_Zadost_ID() const { return FVazba.StipendiumZadostID; }
    void SetVazba_Stipendium_Zadost_ID(const QString &aId) { NastavId(vpStipendiumZadost, aId); }
    const QString &Vazba_Zadost_ID() const { return FVazba.ZadostID; }
    void SetVazba_Zadost_ID(const QString &aZadostId) { NastavId(vpZadost, aZadostId); }
    const QString &Vazba_Smlouva_ID() const { return FVazba.SmlouvaID; }
    void SetVazba_Smlouva_ID(const QString &aSmlouvaId) { NastavId(vpSmlouva, aSmlouvaId); }
    const QString &Vazba_Vynalez_ID() const { return FVazba.VynalezID; }
    void SetVazba_Vynalez_ID(const QString &aVynalezId) { NastavId(vpVynalez, aVynalezId); }
    const QString &Vazba_ZC_VyberoveRizeni_ID() const { return FVazba.ZahrCestaVyberoveRizeniID; }
    void SetVazba_ZC_VyberoveRizeni_ID(const QString &aId) { NastavId(vpZCVyberoveRizeni, aId); }
    const QString &Vazba_ZC_Prihlaska_ID() const { return FVazba.ZahrCestaPrihlaskaID; }
    void SetVazba_ZC_Prihlaska_ID(const QString &aId) { NastavId(vpZCPrihlaska, aId); }

protected:
    // Takes the id when the area is its own; VazbaNastavena hears of every attempt.
    void NastavId(TVazbaPole aPole, const QString &aId);
    // The area and the ten ids of aZdroj, through the setters (as a copy of the object does).
    void PrevezmiVazbu(const TVazbaSpisu &aZdroj);
    // After each setter: aNastaveno tells whether the id was taken.
    virtual void VazbaNastavena(TVazbaPole /*aPole*/, bool /*aNastaveno*/, const QString & /*aId*/) {}

    TVazbaSpisu FVazba;
};
