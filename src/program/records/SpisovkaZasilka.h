#pragma once
// A consignment of a records document: a dispatch (the document leaves) or a delivery (it came
// in), with its four records-service texts, its addressee or sender and the files that travel
// with it; the owning consignment list with its finders; and the holder of one records-service
// call's XML.
#include "program/records/SpisovkaObjectList.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaTypes.h"

#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <QString>

#include <memory>

// Manner of handling.
enum TZpusobManipulaceEnum : std::uint8_t {
    zmUnknown,
    zmPosta,
    zmOsobne,
    zmVerejnaVyhlaska,
    zmDetasovanaPosta,
    zmKuryr,
    zmDorucovaciSluzba,
    zmElektronickaPosta,
    zmFax,
    zmTelefon,
    zmUstneDoProtokolu,
    zmEPodatelnaNosic,
    zmEPodatelnaWeb,
    zmEPodatelnaMail,
    zmDatovaSchranka,
    zmEWP,
    zmPortalOrko
};

// Manner of treatment (the postal extras).
enum TZpusobZachazeni : std::uint8_t {
    zzUnknown,
    zzBezDoplnkoveSluzby,
    zzDodejka,
    zzDodejkaModra,
    zzDodejkaCervena,
    zzDodejka3D,
    zzDodejkaModra3D,
    zzDodejkaCervena3D,
    zzDodejka10D,
    zzDodejkaModra10D,
    zzDodejkaCervena10D,
    zzDodejka1M,
    zzDodejkaModra1M,
    zzDodejkaCervena1M
};

// The records-service words of the two manners; empty for the unknown member and any other value.
QString ZpusobManipulaceToStr(TZpusobManipulaceEnum Value);
QString ZpusobZachazeniToStr(TZpusobZachazeni Value);

class TZasilka : public TObject
{
    ZP_CLASSNAME(TZasilka)
public:
    TZasilka();
    ~TZasilka() override;

    void Init();
    void Assign(const TZasilka *aSrc);

    // Exact comparison with the words; zmUnknown / zzUnknown for anything else.
    TZpusobManipulaceEnum GetZpusobManipulaceAsEnum() const;
    // ESpisovka for zmUnknown or a value outside the enumeration (the text stays).
    void SetZpusobManipulaceAsEnum(TZpusobManipulaceEnum Value);
    TZpusobZachazeni GetZpusobZachazeniAsEnum() const;
    void SetZpusobZachazeniAsEnum(TZpusobZachazeni Value);
    TZpusobManipulaceEnum ZpusobManipulaceAsEnum() const { return GetZpusobManipulaceAsEnum(); }
    TZpusobZachazeni ZpusobZachazeniAsEnum() const { return GetZpusobZachazeniAsEnum(); }

    // A dispatch has both records-service ids or a dispatch row; a delivery has neither id or a
    // delivery row. ESpisovka when neither holds and only one of the two ids is set.
    bool JeVypraveni() const;
    bool JeDoruceni() const;
    QString GetVypraveniBarcode() const;
    QString GetDoruceniBarcode() const;
    QString VypraveniBarcode() const { return GetVypraveniBarcode(); }
    QString DoruceniBarcode() const { return GetDoruceniBarcode(); }

    bool ZaslanoPostou() const;
    bool ZaslanoEmailem() const;
    bool ZaslanoOrkoZpravou() const;
    bool ZaslanoOrkoPortalem() const;
    bool ZaslanoDatovouSchrankou() const;
    bool ZaslanoOsobne() const;

    QString ToString() const;

    const QString &ZpusobManipulaceAsString() const { return FZpusobManipulace; }
    void SetZpusobManipulaceAsString(const QString &Value) { FZpusobManipulace = Value; }
    const QString &ZpusobZachazeniAsString() const { return FZpusobZachazeni; }
    void SetZpusobZachazeniAsString(const QString &Value) { FZpusobZachazeni = Value; }
    const QString &DruhZasilky() const { return FDruhZasilky; }
    void SetDruhZasilky(const QString &Value) { FDruhZasilky = Value; }
    const QString &PostovniSluzba() const { return FPostovniSluzba; }
    void SetPostovniSluzba(const QString &Value) { FPostovniSluzba = Value; }
    int VypraveniDbId() const { return FVypraveniDbId; }
    void SetVypraveniDbId(int Value) { FVypraveniDbId = Value; }
    TDateTime VypraveniDatum() const { return FDatumVypraveni; }
    void SetVypraveniDatum(TDateTime Value) { FDatumVypraveni = Value; }
    const QString &VypraveniZdrojID() const { return FVypraveniZdrojId; }
    void SetVypraveniZdrojID(const QString &Value) { FVypraveniZdrojId = Value; }
    const QString &VypraveniHodnotaID() const { return FVypraveniHodnotaId; }
    void SetVypraveniHodnotaID(const QString &Value) { FVypraveniHodnotaId = Value; }
    const QString &VypravnaKod() const { return FVypravnaKod; }
    void SetVypravnaKod(const QString &Value) { FVypravnaKod = Value; }
    const QString &VypravnaZkratka() const { return FVypravnaZkratka; }
    void SetVypravnaZkratka(const QString &Value) { FVypravnaZkratka = Value; }
    bool VypraveniPredanoVypravne() const { return FVypraveniPredanoVypravne; }
    void SetVypraveniPredanoVypravne(bool Value) { FVypraveniPredanoVypravne = Value; }
    int VypraveniStavId() const { return FStavVypraveniId; }
    void SetVypraveniStavId(int Value) { FStavVypraveniId = Value; }
    const QString &VypraveniStav() const { return FStavVypraveni; }
    void SetVypraveniStav(const QString &Value) { FStavVypraveni = Value; }
    TDateTime VypraveniDatumVypraveno() const { return FVypraveniDatumVypraveno; }
    void SetVypraveniDatumVypraveno(TDateTime Value) { FVypraveniDatumVypraveno = Value; }
    TDateTime VypraveniDatumDoruceno() const { return FVypraveniDatumDoruceno; }
    void SetVypraveniDatumDoruceno(TDateTime Value) { FVypraveniDatumDoruceno = Value; }
    bool VypraveniAktualni() const { return FVypraveniAktualni; }
    void SetVypraveniAktualni(bool Value) { FVypraveniAktualni = Value; }
    int DoruceniDbId() const { return FDoruceniDbId; }
    void SetDoruceniDbId(int Value) { FDoruceniDbId = Value; }
    TDateTime DoruceniDatum() const { return FDatumDoruceni; }
    void SetDoruceniDatum(TDateTime Value) { FDatumDoruceni = Value; }
    const QString &ZasilkaBarcode() const { return FZasilkaBarcode; }
    void SetZasilkaBarcode(const QString &Value) { FZasilkaBarcode = Value; }
    const QString &StavZasilky() const { return FStavZasilky; }
    void SetStavZasilky(const QString &Value) { FStavZasilky = Value; }
    const QString &DatovaSchrankaZpravaID() const { return FDatovaSchrankaZpravaID; }
    void SetDatovaSchrankaZpravaID(const QString &Value) { FDatovaSchrankaZpravaID = Value; }
    bool ExistujeVeSpisovce() const { return FInESPIS; }
    void SetExistujeVeSpisovce(bool Value) { FInESPIS = Value; }
    TEspisSouborList *Soubory() const { return FSoubory.get(); }
    TSubjekt *Subjekt() const { return FSubjekt.get(); }

private:
    QString FZpusobManipulace;
    QString FZpusobZachazeni;
    QString FDruhZasilky;
    QString FPostovniSluzba;
    int FVypraveniDbId = -1;
    TDateTime FDatumVypraveni = 0;
    QString FVypraveniZdrojId;
    QString FVypraveniHodnotaId;
    QString FVypravnaKod;
    QString FVypravnaZkratka;
    bool FVypraveniPredanoVypravne = false;
    int FStavVypraveniId = -1;
    QString FStavVypraveni;
    TDateTime FVypraveniDatumVypraveno = 0;
    TDateTime FVypraveniDatumDoruceno = 0;
    bool FVypraveniAktualni = false;
    int FDoruceniDbId = -1;
    TDateTime FDatumDoruceni = 0;
    QString FZasilkaBarcode;
    QString FStavZasilky;
    QString FDatovaSchrankaZpravaID;
    bool FInESPIS = false;
    std::unique_ptr<TEspisSouborList> FSoubory;
    std::unique_ptr<TSubjekt> FSubjekt;
};

class TZasilkaList : public TSpisovkaObjectList<TZasilka>
{
public:
    // Empties the list, then copies each consignment of aSrc; a copy that fails is dropped.
    void Assign(const TZasilkaList *aSrc);
    bool VypraveniExistuje() const;
    bool DoruceniExistuje() const;
    bool AktualniVypraveniExistuje() const;
    // Marks the dispatch with the greatest hexadecimal value id as the current one.
    void VypocitejAktualniVypraveni();
    TZasilka *VratAktualniVypraveni() const;
    // The first delivery, or dispatch that is not cancelled.
    TZasilka *VratPrvniPlatnouZasilku() const;
    TZasilka *VratZasilku(const QString &aUID) const;
    // The first new consignment of the same direction with the same texts.
    TZasilka *VratZasilkuPodleParametru(const TZasilka *aZas) const;
    TDruhDokumentu VypocitejDruhDokumentu() const;
    // Deletes every dispatch without a value id; true when any went.
    bool VyradVypraveniBezBarcode();
};

// The XML sent to the records service and the XML received for one call.
class TEspisXml : public TObject
{
    ZP_CLASSNAME(TEspisXml)
public:
    TEspisXml() = default;
    void Clear()
    {
        FXmlReq.clear();
        FXmlRes.clear();
    }
    const QString &Request() const { return FXmlReq; }
    void SetRequest(const QString &Value) { FXmlReq = Value; }
    const QString &Response() const { return FXmlRes; }
    void SetResponse(const QString &Value) { FXmlRes = Value; }

private:
    QString FXmlReq;
    QString FXmlRes;
};
