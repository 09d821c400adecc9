#pragma once
// What a document and a case file both keep of themselves: their identity in the records service
// (source id, value id and the bar code made of them), their owner and handler (person ids with
// the records-service user names, looked up on demand), the subject group of the filing plan and
// the filing-register entry, the reference number, the settlement and closing, and the last answer
// of the records service.
#include "program/records/SpisovkaRecords.h"

#include "platform/DateUtils.h"

#include <QString>

class TSpisovkaZaznam
{
public:
    virtual ~TSpisovkaZaznam() = default;

    const QString &ZdrojID() const { return FZdrojID; }
    const QString &HodnotaID() const { return FHodnotaID; }
    const QString &BarCode() const { return FBarCode; }
    void SetZdrojID(const QString &AZdrojID);
    void SetHodnotaID(const QString &AHodnotaID);
    // The first six characters are the source id, the rest the value id, both trimmed.
    void SetBarCode(const QString &ABarCode);

    // The records-service user names of the owner and the handler, looked up from the person ids
    // when not known yet.
    QString GetVlastniKdo();
    QString GetProvedlKdo();
    QString VlastniKdo() { return GetVlastniKdo(); }
    QString ProvedlKdo() { return GetProvedlKdo(); }
    int VlastniKdoPerID() const { return FVlastniKdoPerID; }
    int ProvedlKdoPerID() const { return FProvedlKdoPerID; }
    // A changed person id forgets the cached name.
    void SetVlastniKdoPerID(int APerID);
    void SetProvedlKdoPerID(int APerID);
    // Both from the database, no look-up.
    void NastavKompletVlastniKdo(int AVlastniKdoPerID, const QString &AVlastniKdo);
    void NastavKompletProvedlKdo(int AProvedlKdoPerID, const QString &AProvedlKdo);

    const TVecnaSkupina &VecnaSkupina() const { return FVecnaSkupina; }
    int VecnaSkupinaId() const { return FVecnaSkupina.DbId; }
    void SetVecnaSkupinaId(int Value) { FVecnaSkupina.DbId = Value; }
    const QString &VecnaSkupinaNazev() const { return FVecnaSkupina.Nazev; }
    void SetVecnaSkupinaNazev(const QString &Value) { FVecnaSkupina.Nazev = Value; }
    const QString &VecnaSkupinaSpisovyPlan() const { return FVecnaSkupina.SpisovyPlan; }
    void SetVecnaSkupinaSpisovyPlan(const QString &Value) { FVecnaSkupina.SpisovyPlan = Value; }
    const QString &VecnaSkupinaSpisovyZnak() const { return FVecnaSkupina.SpisovyZnak; }
    void SetVecnaSkupinaSpisovyZnak(const QString &Value) { FVecnaSkupina.SpisovyZnak = Value; }
    const QString &VecnaSkupinaSkartacniZnak() const { return FVecnaSkupina.SkartacniZnak; }
    void SetVecnaSkupinaSkartacniZnak(const QString &Value) { FVecnaSkupina.SkartacniZnak = Value; }
    int VecnaSkupinaSkartacniLhuta() const { return FVecnaSkupina.SkartacniLhuta; }
    void SetVecnaSkupinaSkartacniLhuta(int Value) { FVecnaSkupina.SkartacniLhuta = Value; }

    const TPodaciDenik &PodaciDenik() const { return FPodaciDenik; }
    const QString &PodaciDenikNazev() const { return FPodaciDenik.Nazev; }
    void SetPodaciDenikNazev(const QString &Value) { FPodaciDenik.Nazev = Value; }
    int PodaciDenikRok() const { return FPodaciDenik.Rok; }
    void SetPodaciDenikRok(int Value) { FPodaciDenik.Rok = Value; }
    int PodaciDenikPoradi() const { return FPodaciDenik.Poradi; }
    void SetPodaciDenikPoradi(int Value) { FPodaciDenik.Poradi = Value; }

    const QString &CisloJednaci() const { return FCisloJednaci; }
    void SetCisloJednaci(const QString &Value) { FCisloJednaci = Value; }
    const QString &ObsahVyrizeni() const { return FVyrizeni.Obsah; }
    void SetObsahVyrizeni(const QString &Value) { FVyrizeni.Obsah = Value; }
    const QString &OduvodneniVyrizeni() const { return FVyrizeni.Oduvodneni; }
    void SetOduvodneniVyrizeni(const QString &Value) { FVyrizeni.Oduvodneni = Value; }
    TDateTime DatumVyrizeni() const { return FVyrizeni.Datum; }
    void SetDatumVyrizeni(TDateTime Value) { FVyrizeni.Datum = Value; }
    TDateTime DatumUzavreni() const { return FDatumUzavreni; }
    void SetDatumUzavreni(TDateTime Value) { FDatumUzavreni = Value; }
    TDateTime DatumExtUdalost() const { return FDatumExtUdalost; }
    void SetDatumExtUdalost(TDateTime Value) { FDatumExtUdalost = Value; }
    // The last answer of the records service.
    const QString &OdpovedKod() const { return FEspisOdpoved.Kod; }
    void SetOdpovedKod(const QString &Value) { FEspisOdpoved.Kod = Value; }
    const QString &OdpovedPopis() const { return FEspisOdpoved.Popis; }
    void SetOdpovedPopis(const QString &Value) { FEspisOdpoved.Popis = Value; }

protected:
    QString FZdrojID;
    QString FHodnotaID;
    QString FBarCode;
    QString FVlastniKdo;
    int FVlastniKdoPerID = -1;
    QString FProvedlKdo;
    int FProvedlKdoPerID = -1;
    TVecnaSkupina FVecnaSkupina;
    TPodaciDenik FPodaciDenik;
    QString FCisloJednaci;
    TVyrizeni FVyrizeni;
    TDateTime FDatumUzavreni = 0;
    TDateTime FDatumExtUdalost = 0;
    TEspisOdpoved FEspisOdpoved;
};
