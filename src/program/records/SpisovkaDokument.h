/*
 * Declares a chain of ownership: a case file owns its document list, the list owns its documents,
 * and each document owns its case-file link and its lists of files, subjects and consignments.
 * Accessors hand out plain pointers to these owned parts, which stay valid only as long as the
 * owner lives and must not be deleted by the caller. Most setters store a single value and neither
 * check it nor adjust related ones, so length limits show up only when JeValidniProESPIS is
 * called. The exception is the module area, whose change clears linked ids and must therefore come
 * before them. Objects are copied with Assign, since their unique_ptr members rule out the
 * ordinary copy.
 */
#pragma once
// The two central objects of records management: the document and the case file, with the
// membership of a document in its case file and the owning document list. They are plain value
// holders; only the owner and handler names are looked up on demand.
#include "program/records/SpisovkaObjectList.h"
#include "program/records/SpisovkaRecords.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaTypes.h"
#include "program/records/SpisovkaVazba.h"
#include "program/records/SpisovkaZaznam.h"
#include "program/records/SpisovkaZasilka.h"

#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <QString>

#include <memory>

class TDokumentList;

// Membership of a document in a case file.
class TSpisDokumentVazba : public TObject
{
    ZP_CLASSNAME(TSpisDokumentVazba)
public:
    TSpisDokumentVazba() { Init(); }
    // Also called by TDokument::Init to reset the link without replacing the object. An id of -1
    // stands for a link with no database id.
    void Init()
    {
        FDbId = -1;
        FInEspis = false;
    }
    int DbId() const { return FDbId; }
    void SetDbId(int Value) { FDbId = Value; }
    bool ExistujeVeSpisovce() const { return FInEspis; }
    // Concerns the membership only; the document has a separate flag of its own in TDokument, and
    // setting one does not touch the other.
    void SetExistujeVeSpisovce(bool Value) { FInEspis = Value; }

private:
    int FDbId = -1;
    bool FInEspis = false;
};

// One document with everything that hangs off it. The module link, source ids, barcode, owner,
// handler and dates of settlement are inherited, so Init and Assign in the source file also handle
// fields that are not declared below. A new field has to be added to both methods by hand, and to
// ToString if it should show in the dump.
class TDokument : public TObject, public TVazbaObjektu, public TSpisovkaZaznam
{
    ZP_CLASSNAME(TDokument)
public:
    TDokument();
    ~TDokument() override;

    void Init();
    // A copy of aDok (not nil): names of owner and handler are looked up again on demand.
    void Assign(const TDokument *aDok);

    // Clears the linked ids when the area really changes, the new area's own id among them, and
    // does nothing when it stays the same. Call it before setting an id.
    void SetOblastModulu(TOblastModulu aOblastModulu) override;

    // Empty when the object may be sent to the records service; else the messages, each ended by
    // CR LF.
    QString JeValidniProESPIS() const;
    // The diagnostic text dump (owner and handler names may be looked up).
    QString ToString();

    int TiskovaSkupinaID() const { return FTiskovaSkupinaID; }
    void SetTiskovaSkupinaID(int Value) { FTiskovaSkupinaID = Value; }
    int TiskovaSestavaID() const { return FTiskovaSestavaID; }
    void SetTiskovaSestavaID(int Value) { FTiskovaSestavaID = Value; }
    bool ExistujeVeSpisovce() const { return FInESPIS; }
    // Marks the document itself as present in the records service. Its place in the case file is
    // tracked separately through SetSpisDokumentVazbaExistujeVeSpisovce.
    void SetExistujeVeSpisovce(bool Value) { FInESPIS = Value; }
    int DbId() const { return FDbId; }
    void SetDbId(int Value) { FDbId = Value; }
    TDruhDokumentu Druh() const { return FDruh; }
    void SetDruh(TDruhDokumentu Value) { FDruh = Value; }
    int TypDokumentuId() const { return FTyp.DbId; }
    // Id, name and description of the type are independent values here: a new id leaves the old
    // name and description in place until they are set too.
    void SetTypDokumentuId(int Value) { FTyp.DbId = Value; }
    const QString &TypDokumentuNazev() const { return FTyp.Nazev; }
    void SetTypDokumentuNazev(const QString &Value) { FTyp.Nazev = Value; }
    const QString &TypDokumentuPopis() const { return FTyp.Popis; }
    void SetTypDokumentuPopis(const QString &Value) { FTyp.Popis = Value; }
    TDokumentStav StavDokumentu() const { return FStav.Stav; }
    // Changes the enum value alone. After Init the names read as unsettled, so moving to another
    // state without the two name setters leaves texts that belong to the previous one.
    void SetStavDokumentu(TDokumentStav Value) { FStav.Stav = Value; }
    const QString &StavDokumentuNazev() const { return FStav.Nazev; }
    void SetStavDokumentuNazev(const QString &Value) { FStav.Nazev = Value; }
    const QString &StavDokumentuEspis() const { return FStav.EspisNazev; }
    void SetStavDokumentuEspis(const QString &Value) { FStav.EspisNazev = Value; }
    const QString &Nazev() const { return FNazev; }
    void SetNazev(const QString &Value) { FNazev = Value; }
    // The text that the validity check requires and limits to 100 characters. It is stored apart
    // from Nazev, and setting one does not fill the other.
    const QString &NazevEspis() const { return FNazevEspis; }
    void SetNazevEspis(const QString &Value) { FNazevEspis = Value; }
    const QString &Popis() const { return FPopis; }
    // Any length is accepted here; JeValidniProESPIS reports a description over 255 characters.
    // The same holds for the note.
    void SetPopis(const QString &Value) { FPopis = Value; }
    const QString &SpisovaZnacka() const { return FSpisovaZnacka; }
    void SetSpisovaZnacka(const QString &Value) { FSpisovaZnacka = Value; }
    const QString &Poznamka() const { return FPoznamka; }
    void SetPoznamka(const QString &Value) { FPoznamka = Value; }
    TDateTime DatumVytvoreni() const { return FDatumVytvoreni; }
    void SetDatumVytvoreni(TDateTime Value) { FDatumVytvoreni = Value; }
    TDateTime DatumProvedeni() const { return FDatumProvedeni; }
    void SetDatumProvedeni(TDateTime Value) { FDatumProvedeni = Value; }
    int PoradiVeSpisu() const { return FPoradiVeSpisu; }
    void SetPoradiVeSpisu(int Value) { FPoradiVeSpisu = Value; }
    const QString &StavZarazeniDokumentu() const { return FStavZarazeniDokumentuDoSpisu; }
    void SetStavZarazeniDokumentu(const QString &Value) { FStavZarazeniDokumentuDoSpisu = Value; }
    int PocetListu() const { return FPocetListu; }
    void SetPocetListu(int Value) { FPocetListu = Value; }
    int PocetPriloh() const { return FPocetPriloh; }
    // A stored number, not worked out from the file list, so code that adds or removes attachments
    // has to keep it up to date itself.
    void SetPocetPriloh(int Value) { FPocetPriloh = Value; }
    const QString &DruhPriloh() const { return FDruhPriloh; }
    void SetDruhPriloh(const QString &Value) { FDruhPriloh = Value; }
    int PocetListuPriloh() const { return FPocetListuPriloh; }
    void SetPocetListuPriloh(int Value) { FPocetListuPriloh = Value; }
    const QString &SouvisejiciDokumentDuvodID() const { return FSouvisejiciDokumentDuvodID; }
    void SetSouvisejiciDokumentDuvodID(const QString &Value) { FSouvisejiciDokumentDuvodID = Value; }
    TZpusobVyrizeni ZpusobVyrizeni() const { return FVyrizeni.Zpusob; }
    // Sets the manner of settlement only; the settlement date lies in the same inherited structure
    // and is not changed.
    void SetZpusobVyrizeni(TZpusobVyrizeni Value) { FVyrizeni.Zpusob = Value; }
    int OrkoZpravaId() const { return FOrkoZpravaId; }
    void SetOrkoZpravaId(int Value) { FOrkoZpravaId = Value; }
    bool OrkoZpravaRozepsana() const { return FOrkoZpravaRozepsana; }
    void SetOrkoZpravaRozepsana(bool Value) { FOrkoZpravaRozepsana = Value; }
    bool ElektronickyPodepsano() const { return FElektronickyPodepsano; }
    void SetElektronickyPodepsano(bool Value) { FElektronickyPodepsano = Value; }
    bool OpakovanyTisk() const { return FOpakovanyTisk; }
    void SetOpakovanyTisk(bool Value) { FOpakovanyTisk = Value; }
    const QString &RozlisovaciKlic() const { return FRozlisovaciKlic; }
    void SetRozlisovaciKlic(const QString &Value) { FRozlisovaciKlic = Value; }
    bool ZalozitNovy() const { return FZalozitNovy; }
    void SetZalozitNovy(bool Value) { FZalozitNovy = Value; }
    bool NevytvaretVypraveni() const { return FNevytvaretVypraveni; }
    void SetNevytvaretVypraveni(bool Value) { FNevytvaretVypraveni = Value; }
    bool VolnyDokument() const { return FVolnyDokument; }
    void SetVolnyDokument(bool Value) { FVolnyDokument = Value; }
    bool DrzeniZephrem() const { return FDrzeniZephrem; }
    void SetDrzeniZephrem(bool Value) { FDrzeniZephrem = Value; }

    // Not nil once the constructor has finished, and the same object for the document's whole
    // life, as Init resets it in place. The shortcuts below rely on this and do not test the
    // pointer.
    TSpisDokumentVazba *SpisDokumentVazba() const { return FSpisDokumentVazba.get(); }
    int SpisDokumentVazbaDbId() const { return FSpisDokumentVazba->DbId(); }
    void SetSpisDokumentVazbaDbId(int Value) { FSpisDokumentVazba->SetDbId(Value); }
    bool SpisDokumentVazbaExistujeVeSpisovce() const { return FSpisDokumentVazba->ExistujeVeSpisovce(); }
    void SetSpisDokumentVazbaExistujeVeSpisovce(bool Value) { FSpisDokumentVazba->SetExistujeVeSpisovce(Value); }
    // A reference to the live field, not a snapshot: a later setter, Init or Assign shows through
    // it. Copy the structure if the old values are needed.
    const TTypDokumentu &Typ() const { return FTyp; }
    const TStavDokumentu &Stav() const { return FStav; }
    // The lists can be changed even through a const document, because constness stops at the
    // pointer. Callers that only read have to take care themselves not to alter them.
    TEspisSouborList *Soubory() const { return FSoubory.get(); }
    TSubjektList *Subjekty() const { return FSubjekty.get(); }
    TZasilkaList *Zasilky() const { return FZasilky.get(); }

private:
    // The constructor runs Init after these initialisers, so where both give a value, the one in
    // Init holds. FStavZarazeniDokumentuDoSpisu, for example, looks empty here but starts as
    // "Vlozen".
    int FTiskovaSkupinaID = -1;
    int FTiskovaSestavaID = -1;
    bool FInESPIS = false;
    std::unique_ptr<TSpisDokumentVazba> FSpisDokumentVazba;
    int FDbId = -1;
    TDruhDokumentu FDruh = ddVlastni;
    TTypDokumentu FTyp;
    TStavDokumentu FStav;
    QString FNazev;
    QString FNazevEspis;
    QString FPopis;
    QString FSpisovaZnacka;
    QString FPoznamka;
    TDateTime FDatumVytvoreni = 0;
    TDateTime FDatumProvedeni = 0;
    int FPoradiVeSpisu = 1;
    QString FStavZarazeniDokumentuDoSpisu;
    int FPocetListu = 0;
    int FPocetPriloh = 0;
    QString FDruhPriloh;
    int FPocetListuPriloh = 0;
    QString FSouvisejiciDokumentDuvodID;
    int FOrkoZpravaId = -1;
    bool FOrkoZpravaRozepsana = false;
    bool FElektronickyPodepsano = false;
    std::unique_ptr<TEspisSouborList> FSoubory;
    std::unique_ptr<TSubjektList> FSubjekty;
    std::unique_ptr<TZasilkaList> FZasilky;
    bool FOpakovanyTisk = false;
    QString FRozlisovaciKlic;
    bool FZalozitNovy = false;
    bool FNevytvaretVypraveni = false;
    bool FVolnyDokument = false;
    bool FDrzeniZephrem = true;
};

// Owns its documents and answers questions about them as a group. The yes-or-no queries return
// false for an empty list.
class TDokumentList : public TSpisovkaObjectList<TDokument>
{
public:
    // Appends a copy of each document of aList (the list is not emptied first); a copy that
    // fails is dropped.
    void Assign(const TDokumentList *aList);
    // Depends on the consignments the documents hold, whereas ObsahujeOdchoziDokumenty looks at
    // their kind. The two can disagree, for instance for an own document with no consignment yet.
    bool VypraveniExistuje() const;
    bool DoruceniExistuje() const;
    bool ObsahujeOdchoziDokumenty() const;
    bool ObsahujePrichoziDokumentu() const;
    // The one state all documents share (documents in an unknown state at the start skipped);
    // dsUnknown when they differ or there are none.
    TDokumentStav StavVsechDokumentu() const;
    // The first document with this barcode, or nil when there is none. The list keeps ownership,
    // so the pointer must not be deleted and ends with the document.
    TDokument *VratDokument(const QString &aBarCode) const;
};

// One case file and the documents in it. It shares the link and record bases with TDokument, but
// it also keeps two marks that can follow linked ids, which makes the order of its setters matter
// more.
class TSpis : public TObject, public TVazbaObjektu, public TSpisovkaZaznam
{
    ZP_CLASSNAME(TSpis)
public:
    TSpis();
    ~TSpis() override;

    void Init();
    // A copy of aSpis with owner and handler names; a nil source leaves the object initialised.
    void Assign(TSpis *aSpis);

    // On a real change, keeps the id that belongs to the new area, clears the ids of the other
    // areas it handles, and empties the file mark and the agenda number. Set the area first, then
    // the ids, then any mark that should differ from its id.
    void SetOblastModulu(TOblastModulu aOblastModulu) override;

    // Empty when the object may be sent to the records service; else the messages, each ended by
    // CR LF.
    QString JeValidniProESPIS() const;
    // The diagnostic text dump (owner and handler names may be looked up).
    QString ToString();

    int DbId() const { return FDbId; }
    void SetDbId(int Value) { FDbId = Value; }
    int TypDokumentuId() const { return FTyp.DbId; }
    void SetTypDokumentuId(int Value) { FTyp.DbId = Value; }
    const QString &TypDokumentuNazev() const { return FTyp.Nazev; }
    void SetTypDokumentuNazev(const QString &Value) { FTyp.Nazev = Value; }
    TSpisStav StavSpisu() const { return FStav.Stav; }
    // Touches the enum value only; the two state names need their own setters, as with the
    // document.
    void SetStavSpisu(TSpisStav Value) { FStav.Stav = Value; }
    const QString &StavSpisuNazev() const { return FStav.Nazev; }
    void SetStavSpisuNazev(const QString &Value) { FStav.Nazev = Value; }
    const QString &StavSpisuEspis() const { return FStav.EspisNazev; }
    void SetStavSpisuEspis(const QString &Value) { FStav.EspisNazev = Value; }
    int ZpusobVedeniId() const { return FZpusobVedeni.DbId; }
    void SetZpusobVedeniId(int Value) { FZpusobVedeni.DbId = Value; }
    const QString &ZpusobVedeniNazev() const { return FZpusobVedeni.Nazev; }
    void SetZpusobVedeniNazev(const QString &Value) { FZpusobVedeni.Nazev = Value; }
    const QString &ZpusobVedeniEspis() const { return FZpusobVedeni.EspisNazev; }
    void SetZpusobVedeniEspis(const QString &Value) { FZpusobVedeni.EspisNazev = Value; }
    bool ExistujeVeSpisovce() const { return FInESPIS; }
    void SetExistujeVeSpisovce(bool Value) { FInESPIS = Value; }
    const QString &Nazev() const { return FNazev; }
    void SetNazev(const QString &Value) { FNazev = Value; }
    const QString &Popis() const { return FPopis; }
    void SetPopis(const QString &Value) { FPopis = Value; }
    const QString &Poznamka() const { return FPoznamka; }
    void SetPoznamka(const QString &Value) { FPoznamka = Value; }
    int PocetDokumentuVeSpisu() const { return FPocetDokumentuVeSpisu; }
    // Kept separately from the list: adding to Dokumenty() does not raise it, so whoever loads or
    // adds documents sets it too.
    void SetPocetDokumentuVeSpisu(int Value) { FPocetDokumentuVeSpisu = Value; }
    TDateTime DatumVytvoreni() const { return FDatumVytvoreni; }
    void SetDatumVytvoreni(TDateTime Value) { FDatumVytvoreni = Value; }
    TDateTime DatumProvedeni() const { return FDatumProvedeni; }
    void SetDatumProvedeni(TDateTime Value) { FDatumProvedeni = Value; }
    bool DrzeniZephrem() const { return FDrzeniZephrem; }
    void SetDrzeniZephrem(bool Value) { FDrzeniZephrem = Value; }
    const QString &AgendoveCislo() const { return FAgendoveCislo; }
    // A value set here is replaced as soon as a study id is reported to VazbaNastavena, and
    // emptied by a change of area. Znacka has no such tie and keeps what it was given until Init
    // or Assign.
    void SetAgendoveCislo(const QString &Value) { FAgendoveCislo = Value; }
    const QString &Znacka() const { return FZnacka; }
    void SetZnacka(const QString &Value) { FZnacka = Value; }
    const QString &SpisovaZnacka() const { return FSpisovaZnacka; }
    void SetSpisovaZnacka(const QString &Value) { FSpisovaZnacka = Value; }
    TZpusobVyrizeni ZpusobVyrizeniAsEnum() const { return FVyrizeni.Zpusob; }
    void SetZpusobVyrizeniAsEnum(TZpusobVyrizeni Value) { FVyrizeni.Zpusob = Value; }

    const TTypDokumentu &Typ() const { return FTyp; }
    const TVyrizeni &Vyrizeni() const { return FVyrizeni; }
    // The live, owned list, never nil after construction. Init destroys the documents in it but
    // keeps the list object.
    TDokumentList *Dokumenty() const { return FDokumenty.get(); }

    // The name mask of the case-file area and the label that fills its "[label_pr]".
    QString FMaskaNazvu;
    QString FLabelPr;

protected:
    // The hook through which a linked id that has been set reaches the marks. It is the reason
    // Assign copies the marks only after the link has been taken over.
    void VazbaNastavena(TVazbaPole aPole, bool aNastaveno, const QString &aId) override;

private:
    // As in TDokument, Init runs after these initialisers and decides the start state for the
    // fields it sets; the way of keeping the file, for example, starts with id 2 and its two
    // names.
    int FDbId = -1;
    TTypDokumentu FTyp;
    TStavSpisu FStav;
    TZpusobVedeni FZpusobVedeni;
    bool FInESPIS = false;
    QString FNazev;
    QString FPopis;
    QString FPoznamka;
    int FPocetDokumentuVeSpisu = 0;
    TDateTime FDatumVytvoreni = 0;
    TDateTime FDatumProvedeni = 0;
    bool FDrzeniZephrem = true;
    QString FAgendoveCislo;
    QString FZnacka;
    QString FSpisovaZnacka;
    std::unique_ptr<TDokumentList> FDokumenty;
};
