/*
 * Fills the records service's model objects (documents, case files, consignments, attachments)
 * from the program's database and makes a few small updates to stored rows. Apart from the reprint
 * filler, which reads a frame the caller supplies, a loader opens its query through a TSpisovkaDm
 * of its own and lets a Nac helper copy the current row into the object's setters. Loading a case
 * file can go on to its documents, and loading a document to its consignments and attachments; a
 * list that fails to load makes the outer load return false. An id of -1 stands for not set. The
 * updating functions take aDoCommit, which decides whether they end the caller's transaction or
 * leave it open.
 */
#include "program/records/SpisovkaNacitani.h"

#include "program/records/SpisovkaDbCteni.h"
#include "program/records/SpisovkaDbVazby.h"
#include "program/records/SpisovkaDbZapis.h"
#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"

#include <memory>

namespace {

// Column names are passed as plain literals and converted here, so the row readers below stay a
// list of column and setter pairs. Text has an empty string as its fallback, while numbers and
// dates take theirs from the caller.
QString NacStr(TdmZpFrame *dm, const char *aSloupec)
{
    return GetStrField(dm, QString::fromUtf8(aSloupec), QString());
}
int NacInt(TdmZpFrame *dm, const char *aSloupec, int aVychozi)
{
    return GetIntField(dm, QString::fromUtf8(aSloupec), aVychozi);
}
TDateTime NacDatum(TdmZpFrame *dm, const char *aSloupec, TDateTime aVychozi)
{
    return GetDateTimeField(dm, QString::fromUtf8(aSloupec), aVychozi);
}
// A flag is set exactly when its column reads 1.
bool NacFlag(TdmZpFrame *dm, const char *aSloupec, int aVychozi = 0)
{
    // Only the value 1 gives true, so a fallback of 0 and one of -1 both end up as false; the -1
    // passed by some callers does not make a third state.
    return NacInt(dm, aSloupec, aVychozi) == 1;
}
// Asks whether the result set has the column at all, not whether the current row has a value in
// it. That lets one reader serve queries with different column lists.
bool NacMaSloupec(TdmZpFrame *dm, const char *aSloupec)
{
    return dm->smResultSet && dm->smResultSet->FindField(QString::fromUtf8(aSloupec));
}

// Ends the caller's transaction by the result when asked to.
bool NacUkonci(bool aVysledek, bool aDoCommit)
{
    // With aDoCommit false nothing happens to the transaction, and the caller must end it
    // according to the returned value. With it true, a false result undoes everything done in the
    // open transaction, not just the last statement.
    if (aDoCommit) {
        if (aVysledek)
            Commit();
        else
            RollBack();
    }
    return aVysledek;
}

// The document columns of the current row, in their order.
void NacDokumentZRadku(TDokument *d, TdmZpFrame *dm)
{
    d->SetDbId(NacInt(dm, "dokument_id", -1));
    d->SetDrzeniZephrem(NacFlag(dm, "drzeni_zephrem"));
    // The column must read exactly 1; the -1 fallback gives false just as 0 would.
    d->SetVolnyDokument(NacFlag(dm, "volny_dokument", -1));
    d->SetDruh(IntToDruhDokumentu(NacInt(dm, "dokument_druh_id", 0)));
    d->SetZdrojID(NacStr(dm, "zdroj_id"));
    d->SetHodnotaID(NacStr(dm, "hodnota_id"));
    d->SetExistujeVeSpisovce(NacFlag(dm, "existuje_v_espis"));
    d->SetNazev(NacStr(dm, "dokument_nazev"));
    d->SetNazevEspis(NacStr(dm, "dokument_nazev_espis"));
    d->SetPopis(NacStr(dm, "dokument_popis"));
    d->SetPoznamka(NacStr(dm, "dokument_poznamka"));
    d->SetPocetListu(NacInt(dm, "pocet_listu", 0));
    d->SetPocetPriloh(NacInt(dm, "pocet_priloh", 0));
    d->SetDruhPriloh(NacStr(dm, "druh_priloh"));
    d->SetPocetListuPriloh(NacInt(dm, "pocet_listu_priloh", 0));
    d->SetTypDokumentuId(NacInt(dm, "dokument_typ_id", -1));
    d->SetTypDokumentuNazev(NacStr(dm, "dokument_typ_nazev"));
    d->SetTypDokumentuPopis(NacStr(dm, "dokument_typ_popis"));
    d->SetSpisovaZnacka(NacStr(dm, "spisova_znacka"));
    d->SetVecnaSkupinaId(NacInt(dm, "vs_id", -1));
    d->SetVecnaSkupinaSpisovyPlan(NacStr(dm, "vs_spisovy_plan"));
    d->SetVecnaSkupinaSpisovyZnak(NacStr(dm, "vs_spisovy_znak"));
    d->SetVecnaSkupinaSkartacniZnak(NacStr(dm, "vs_skartacni_znak"));
    d->SetVecnaSkupinaSkartacniLhuta(NacInt(dm, "vs_skartacni_lhuta", -1));
    d->SetCisloJednaci(NacStr(dm, "dokument_cislo_jednaci"));
    d->SetDatumVyrizeni(NacDatum(dm, "datum_vyrizeni", cNullDateTime));
    d->SetZpusobVyrizeni(StrToZpusobVyrizeni(NacStr(dm, "zpusob_vyrizeni")));
    d->SetObsahVyrizeni(NacStr(dm, "obsah_vyrizeni"));
    d->SetOduvodneniVyrizeni(NacStr(dm, "oduvodneni_vyrizeni"));
    d->SetDatumUzavreni(NacDatum(dm, "datum_uzavreni", cNullDateTime));
    d->SetDatumExtUdalost(NacDatum(dm, "datum_ext_udalost", cNullDateTime));
    // The owner's id and name go in through one call, so the two always come from the same row.
    d->NastavKompletVlastniKdo(NacInt(dm, "vlastni_kdo_id", -1), NacStr(dm, "vlastni_kdo"));
    d->SetStavDokumentu(IntToDokumentStav(NacInt(dm, "dokument_stav_id", -1)));
    d->SetStavDokumentuNazev(NacStr(dm, "dokument_stav_nazev"));
    d->SetStavDokumentuEspis(NacStr(dm, "espis_dokument_stav_nazev"));
    // The fallback for the creation date is 0, while the other dates of this row fall back to
    // cNullDateTime.
    d->SetDatumVytvoreni(NacDatum(dm, "datum_vytvoreni", 0));
    d->SetOrkoZpravaId(NacInt(dm, "orko_zprava_id", -1));
    d->SetOrkoZpravaRozepsana(NacFlag(dm, "orko_zprava_rozepsana"));
    d->SetElektronickyPodepsano(NacFlag(dm, "elektronicky_podepsano"));
    d->SetRozlisovaciKlic(NacStr(dm, "rozlisovaci_klic"));
    // This has to stay ahead of the membership flag, which reads the id back from the object. With
    // dokument_spis_id at -1 the flag becomes false even if ds_existuje_v_espis reads 1.
    d->SetSpisDokumentVazbaDbId(NacInt(dm, "dokument_spis_id", -1));
    // A document outside any case file has no membership to be in the records service.
    d->SetSpisDokumentVazbaExistujeVeSpisovce(d->SpisDokumentVazbaDbId() != -1 && NacFlag(dm, "ds_existuje_v_espis"));
}

// aStav tells whether the query behind the row delivers the state columns. The search by case file
// id passes true; the two searches through a document pass false.
void NacSpisZRadku(TSpis *s, TdmZpFrame *dm, bool aStav)
{
    s->SetDbId(NacInt(dm, "spis_id", -1));
    s->SetZdrojID(NacStr(dm, "zdroj_id"));
    s->SetHodnotaID(NacStr(dm, "hodnota_id"));
    s->SetDrzeniZephrem(NacFlag(dm, "drzeni_zephrem", -1));
    s->SetExistujeVeSpisovce(NacFlag(dm, "existuje_v_espis"));
    s->SetNazev(NacStr(dm, "spis_nazev"));
    s->SetPopis(NacStr(dm, "spis_popis"));
    s->SetPoznamka(NacStr(dm, "spis_poznamka"));
    // The subject group of a case file comes from the spis_typ columns, whereas a document takes
    // its group from the vs_ columns.
    s->SetVecnaSkupinaId(NacInt(dm, "spis_typ_id", -1));
    s->SetVecnaSkupinaNazev(NacStr(dm, "spis_typ_nazev"));
    s->SetVecnaSkupinaSpisovyPlan(NacStr(dm, "spisovy_plan"));
    s->SetVecnaSkupinaSpisovyZnak(NacStr(dm, "spisovy_znak"));
    s->SetAgendoveCislo(NacStr(dm, "agendove_cislo"));
    s->SetZnacka(NacStr(dm, "znacka"));
    s->SetCisloJednaci(NacStr(dm, "spis_cislo_jednaci"));
    s->SetSpisovaZnacka(NacStr(dm, "spisova_znacka"));
    s->SetPodaciDenikNazev(NacStr(dm, "podaci_denik"));
    s->SetPodaciDenikRok(NacInt(dm, "podaci_denik_rok", -1));
    s->SetPodaciDenikPoradi(NacInt(dm, "podaci_denik_poradi", -1));
    s->SetDatumVytvoreni(NacDatum(dm, "datum_vytvoreni", cNullDateTime));
    s->NastavKompletVlastniKdo(NacInt(dm, "vlastni_kdo_id", -1), NacStr(dm, "vlastni_kdo"));
    s->SetDatumVyrizeni(NacDatum(dm, "datum_vyrizeni", cNullDateTime));
    s->SetZpusobVyrizeniAsEnum(StrToZpusobVyrizeni(NacStr(dm, "zpusob_vyrizeni")));
    s->SetObsahVyrizeni(NacStr(dm, "obsah_vyrizeni"));
    s->SetOduvodneniVyrizeni(NacStr(dm, "oduvodneni_vyrizeni"));
    s->SetDatumUzavreni(NacDatum(dm, "datum_uzavreni", cNullDateTime));
    s->SetDatumExtUdalost(NacDatum(dm, "datum_ext_udalost", cNullDateTime));
    s->SetPocetDokumentuVeSpisu(NacInt(dm, "pocet_dokumentu", -1));
    // When the state is not asked for, the three state fields are not touched and keep whatever
    // the object held before the load.
    if (aStav) {
        s->SetStavSpisu(IntToSpisStav(NacInt(dm, "spis_stav_id", -1)));
        s->SetStavSpisuNazev(NacStr(dm, "spis_stav_nazev"));
        s->SetStavSpisuEspis(NacStr(dm, "espis_spis_stav_nazev"));
    }
}

// The six handling columns that delivery and dispatch share.
void NacZasilkaZpusoby(TZasilka *z, TdmZpFrame *dm)
{
    z->SetZpusobManipulaceAsString(NacStr(dm, "espis_zas_zpusob_manipulace"));
    z->SetZpusobZachazeniAsString(NacStr(dm, "espis_zas_zpusob_zachazeni"));
    z->SetDruhZasilky(NacStr(dm, "espis_zas_druh_zasilky"));
    z->SetPostovniSluzba(NacStr(dm, "espis_zas_post_sluzba"));
    z->SetZasilkaBarcode(NacStr(dm, "espis_zas_uid"));
    z->SetDatovaSchrankaZpravaID(NacStr(dm, "espis_zas_ds_zpravaid"));
}

// The addressee of a consignment row.
void NacPrijemceZRadku(TSubjekt *s, TdmZpFrame *dm)
{
    // The type arrives as the records service's text and is converted to the program's own value;
    // the remaining columns are copied as they are.
    s->SetTypSubjektu(TypSubjektuFromESPIS(NacStr(dm, "espis_subj_typ")));
    s->SetObchodniNazev(NacStr(dm, "espis_subj_obch_nazev"));
    s->SetIC(NacStr(dm, "espis_subj_ic"));
    s->SetJmeno(NacStr(dm, "espis_subj_jmeno"));
    s->SetPrijmeni(NacStr(dm, "espis_subj_prijm"));
    s->SetDatumNarozeni(NacDatum(dm, "espis_subj_narozeni", cNullDateTime));
    s->SetTitulPred(NacStr(dm, "espis_subj_titul_pred"));
    s->SetTitulZa(NacStr(dm, "espis_subj_titul_za"));
    s->SetAdrPostObec(NacStr(dm, "espis_adr_post_obec"));
    s->SetAdrPostCastObce(NacStr(dm, "espis_adr_post_cast_obce"));
    s->SetAdrPostMestskaCast(NacStr(dm, "espis_adr_post_mestska_cast"));
    s->SetAdrPostUlice(NacStr(dm, "espis_adr_post_ulice"));
    s->SetAdrPostEvidencniCislo(NacStr(dm, "espis_adr_post_evid_cislo"));
    s->SetAdrPostOrientacniCislo(NacStr(dm, "espis_adr_post_orient_cislo"));
    s->SetAdrPostPopisneCislo(NacStr(dm, "espis_adr_post_popis_cislo"));
    s->SetAdrPostPSC(NacStr(dm, "espis_adr_post_psc"));
    s->SetAdrPostZeme(NacStr(dm, "espis_adr_post_zeme"));
    s->SetAdrPostTypAdresy(NacStr(dm, "espis_adr_post_typ"));
    s->SetAdrElTypAdresy(NacStr(dm, "espis_adr_el_typ"));
    s->SetAdrElKontakt(NacStr(dm, "espis_adr_el_kontakt"));
    // The data box id comes from a consignment column (espis_zas_), unlike the postal and
    // electronic address columns, yet it is stored with the addressee.
    s->SetAdrDatovaSchrankaId(NacStr(dm, "espis_zas_dat_schranka"));
}

// Reads a row of either the delivery list or the dispatch list. Which of the two it is shows only
// in the columns present, so the queries must keep doruceni_id and vypraveni_id as their
// distinguishing columns.
void NacZasilkuZeSeznamu(TZasilka *z, TdmZpFrame *dm)
{
    // Without this column the delivery fields are skipped and stay as the caller's Init left them.
    if (NacMaSloupec(dm, "doruceni_id")) {
        z->SetDoruceniDbId(NacInt(dm, "doruceni_id", -1));
        z->SetDoruceniDatum(NacDatum(dm, "datum_doruceni", cNullDateTime));
    }
    // The same test for dispatch. The two tests are independent, so a row that had both id columns
    // would fill both groups.
    if (NacMaSloupec(dm, "vypraveni_id")) {
        z->SetVypraveniDbId(NacInt(dm, "vypraveni_id", -1));
        z->SetVypraveniDatum(NacDatum(dm, "datum_vypraveni", cNullDateTime));
        z->SetVypraveniZdrojID(NacStr(dm, "espis_vypraveni_zdroj"));
        z->SetVypraveniHodnotaID(NacStr(dm, "espis_vypraveni_hodnotaid"));
        z->SetVypraveniDatumVypraveno(NacDatum(dm, "datum_vypraveno", cNullDateTime));
        z->SetVypraveniDatumDoruceno(NacDatum(dm, "datum_doruceno", cNullDateTime));
        z->SetVypraveniStavId(NacInt(dm, "vypraveni_stav_id", -1));
        z->SetVypraveniPredanoVypravne(NacFlag(dm, "predano_vypravne", -1));
        z->SetVypraveniAktualni(NacFlag(dm, "aktualni", -1));
        z->SetVypravnaKod(NacStr(dm, "vypravna_kod"));
        z->SetVypravnaZkratka(NacStr(dm, "vypravna_zkratka"));
    }
    // From here on the columns are common to both lists, so they are read without a presence test.
    z->SetZasilkaBarcode(NacStr(dm, "espis_zas_uid"));
    z->SetExistujeVeSpisovce(NacFlag(dm, "existuje_v_espis", -1));
    z->SetDruhZasilky(NacStr(dm, "espis_zas_druh_zasilky"));
    z->SetPostovniSluzba(NacStr(dm, "espis_zas_post_sluzba"));
    z->SetZpusobManipulaceAsString(NacStr(dm, "espis_zas_zpusob_manipulace"));
    z->SetZpusobZachazeniAsString(NacStr(dm, "espis_zas_zpusob_zachazeni"));
    z->SetDatovaSchrankaZpravaID(NacStr(dm, "espis_zas_ds_zpravaid"));
    // The addressee is written into the subject held by the consignment itself, so each entry of
    // the list has its own.
    NacPrijemceZRadku(z->Subjekt(), dm);
}

// Fills after the document row: consignments, then attachments with their content.
bool NacDoplnDokument(TDokument *aDokument, bool aNactiZasilkyDokumentu, bool aNactiPrilohyDokumentu)
{
    // NactiZasilkyDokumentu answers with a message and an empty text means success, hence the
    // negated test. Any message stops the work before the attachments are read.
    if (aNactiZasilkyDokumentu && !NactiZasilkyDokumentu(aDokument).isEmpty())
        return false;
    // The second argument asks for the file contents too, so a load with attachments also reads
    // the stored files and costs more than the rows alone.
    if (aNactiPrilohyDokumentu && !NactiPrilohyDokumentuDB(aDokument, true))
        return false;
    return true;
}

} // namespace

// Finds the document by its barcode and overwrites its fields from the row found. A false result
// can mean that nothing was changed (missing ids or no row) or that the row was copied and a later
// list failed, so the caller must not take the object as untouched.
bool NactiParametryDokumentuPodleBarcodeDokumentu(TDokument *aDokument, bool aNactiZasilkyDokumentu,
                                                  bool aNactiPrilohyDokumentu)
{
    // Both parts of the records service's identifier must be filled before the barcode is used as
    // a key; with either one empty no query is opened.
    if (aDokument->ZdrojID().isEmpty() || aDokument->HodnotaID().isEmpty())
        return false;
    {
        // The inner block destroys this reader before the consignments and attachments are loaded
        // through readers of their own.
        TSpisovkaDm q;
        if (!QueryOpenDokumentPodleBarcode(q.dm, Variant(aDokument->BarCode())))
            return false;
        NacDokumentZRadku(aDokument, q.dm);
    }
    return NacDoplnDokument(aDokument, aNactiZasilkyDokumentu, aNactiPrilohyDokumentu);
}

// Works like the barcode variant but searches by DbId, which the caller must set beforehand. Here
// too the document's own fields may already be replaced when a list fails and the result is false.
bool NactiParametryDokumentuPodleDbId(TDokument *aDokument, bool aNactiZasilkyDokumentu, bool aNactiPrilohyDokumentu)
{
    if (aDokument->DbId() == -1)
        return false;
    {
        TSpisovkaDm q;
        if (!QueryOpenDokumentPodleDbId(q.dm, Variant(aDokument->DbId())))
            return false;
        NacDokumentZRadku(aDokument, q.dm);
    }
    return NacDoplnDokument(aDokument, aNactiZasilkyDokumentu, aNactiPrilohyDokumentu);
}

// Prepares a document for printing again from the current row of a frame the caller owns; no query
// is opened and the frame is not moved to another row. Only the fields named here are written, the
// others keep their values.
bool NastavParametryDokumentuProOpakovanyTisk(TDokument *aDokument, TdmZpFrame *aData)
{
    if (!DMCheck(aData))
        return false;
    TDokument *d = aDokument;
    d->SetOpakovanyTisk(true);
    // Missing numbers fall back to -999 in this function, not to the -1 used by the row readers
    // above; only the owner id below keeps -1.
    d->SetDbId(NacInt(aData, "dokument_id", -999));
    d->SetZdrojID(NacStr(aData, "zdroj_id"));
    d->SetHodnotaID(NacStr(aData, "hodnota_id"));
    d->SetExistujeVeSpisovce(NacFlag(aData, "existuje_v_espis"));
    d->SetDatumVytvoreni(NacDatum(aData, "datum_vytvoreni", 0));
    d->SetTypDokumentuId(NacInt(aData, "dokument_typ_id", -999));
    d->SetStavDokumentu(IntToDokumentStav(NacInt(aData, "dokument_stav_id", -999)));
    d->SetStavDokumentuNazev(NacStr(aData, "dokument_stav_nazev"));
    d->SetCisloJednaci(NacStr(aData, "dokument_cislo_jednaci"));
    d->SetPodaciDenikRok(NacInt(aData, "podaci_denik_rok", -999));
    d->SetPodaciDenikPoradi(NacInt(aData, "podaci_denik_poradi", -999));
    // Ids the caller has set already win.
    if (d->VlastniKdoPerID() == -1)
        d->NastavKompletVlastniKdo(NacInt(aData, "vlastni_kdo_id", -1), NacStr(aData, "vlastni_kdo"));
    // Both persons are filled from the same vlastni_kdo columns but tested separately. If the
    // caller has set VlastniKdo to 15 and left ProvedlKdo at -1, the first stays 15 and the second
    // takes the row's vlastni_kdo_id.
    if (d->ProvedlKdoPerID() == -1)
        d->NastavKompletProvedlKdo(NacInt(aData, "vlastni_kdo_id", -1), NacStr(aData, "vlastni_kdo"));
    return true;
}

// Finds the case file a document belongs to, starting from the document's barcode. aSpis is
// written only after a row was found, so on false it is as the caller passed it.
bool NactiParametrySpisuPodleBarcodeDokumentu(const QString &aDokumentBarCode, TSpis *aSpis)
{
    if (aDokumentBarCode.isEmpty())
        return false;
    TSpisovkaDm q;
    if (!QueryOpenSpisPodleDokumentBarcode(q.dm, Variant(aDokumentBarCode)))
        return false;
    // The false leaves out the state columns, so a caller that needs the case file's state has to
    // load it by id.
    NacSpisZRadku(aSpis, q.dm, false);
    return true;
}

// The same search by the document's database id, with the same limits: no state is read and aSpis
// is left alone on failure.
bool NactiParametrySpisuPodleIdDokumentu(int aDokumentDbId, TSpis *aSpis)
{
    if (aDokumentDbId == -1)
        return false;
    TSpisovkaDm q;
    if (!QueryOpenSpisPodleDokumentId(q.dm, Variant(aDokumentDbId)))
        return false;
    NacSpisZRadku(aSpis, q.dm, false);
    return true;
}

// Loads the case file's row including its state and, when asked, its documents. The last two flags
// are handed on to the documents, so they have no effect while aNacistSeznamDokumentu is false.
bool NactiParametrySpisuPodleDbId(TSpis *aSpis, bool aNacistSeznamDokumentu, bool aNactiZasilkyDokumentu,
                                  bool aNactiPrilohyDokumentu)
{
    if (aSpis->DbId() == -1)
        return false;
    {
        TSpisovkaDm q;
        if (!QueryOpenSpisPodleDbID(q.dm, Variant(aSpis->DbId()), Variant(QString())))
            return false;
        NacSpisZRadku(aSpis, q.dm, true);
    }
    if (!aNacistSeznamDokumentu)
        return true;
    // The row is already copied at this point. A false from here therefore means the case file's
    // own fields are filled but its document list is not complete.
    return NactiDokumentySpisu(aSpis->Dokumenty(), aSpis->DbId(), aNactiZasilkyDokumentu, aNactiPrilohyDokumentu);
}

namespace {

// Copies the area and the ten link ids onto the object that serves as the search key. Being a
// template, it fits TSpis and TDokument alike as long as both offer these setters; a link added to
// TVazbaSpisu must be copied here as well, or the searches will not see it.
template <typename T>
void NacNastavVazbu(T *aObjekt, const TVazbaSpisu &aVazba)
{
    aObjekt->SetOblastModulu(aVazba.OblastModulu);
    aObjekt->SetVazba_Prihlaska_ID(aVazba.PrihlaskaID);
    aObjekt->SetVazba_Studium_ID(aVazba.StudiumID);
    aObjekt->SetVazba_Zahranicni_Cesta_ID(aVazba.ZahranicniCestaID);
    aObjekt->SetVazba_Pohledavka_ID(aVazba.PohledavkaID);
    aObjekt->SetVazba_Stipendium_Zadost_ID(aVazba.StipendiumZadostID);
    aObjekt->SetVazba_Zadost_ID(aVazba.ZadostID);
    aObjekt->SetVazba_Smlouva_ID(aVazba.SmlouvaID);
    aObjekt->SetVazba_Vynalez_ID(aVazba.VynalezID);
    aObjekt->SetVazba_ZC_VyberoveRizeni_ID(aVazba.ZahrCestaVyberoveRizeniID);
    aObjekt->SetVazba_ZC_Prihlaska_ID(aVazba.ZahrCestaPrihlaskaID);
}

} // namespace

// A temporary TSpis carries the links into the query and is then dropped; only the id is returned.
// The result is -1 when no row was found, so callers must test for it before using the id.
int SpisIdPodleVazby(const TVazbaSpisu &aVazba)
{
    TSpis s;
    NacNastavVazbu(&s, aVazba);
    TSpisovkaDm q;
    return QueryOpenSpisPodleVazby(q.dm, &s) ? NacInt(q.dm, "spis_id", -1) : -1;
}

// The counterpart for documents outside a case file, with a temporary TDokument as the key and -1
// again for nothing found.
int VolnyDokumentIdPodleVazby(const TVazbaSpisu &aVazba)
{
    TDokument d;
    NacNastavVazbu(&d, aVazba);
    TSpisovkaDm q;
    return QueryOpenVolnyDokumentPodleVazby(q.dm, &d) ? NacInt(q.dm, "dokument_id", -1) : -1;
}

// Looks for a document already stored in the case file that matches the given one. A hit gives the
// document the stored rozlisovaci_klic; without a hit its key is not changed here and the result
// is false.
bool OpakovanyTiskDokumentu(const TSpis *aSpis, TDokument *aDokument)
{
    TSpisovkaDm q;
    if (!QueryOpenDokumentVeSpisuPodleTiskoveSkupiny(q.dm, Variant(aSpis->DbId()), aDokument))
        return false;
    aDokument->SetRozlisovaciKlic(NacStr(q.dm, "rozlisovaci_klic"));
    return true;
}

// The same lookup for a document outside any case file, so no case file id goes into the query.
bool OpakovanyTiskVolnehoDokumentu(TDokument *aDokument)
{
    TSpisovkaDm q;
    if (!QueryOpenDokumentVolnyVazbaTiskovaSkupina(q.dm, aDokument))
        return false;
    aDokument->SetRozlisovaciKlic(NacStr(q.dm, "rozlisovaci_klic"));
    return true;
}

// Returns an empty text on success and a message otherwise, the reverse of the bool loaders around
// it. The list is rebuilt from scratch, not added to.
QString NactiZasilkyDokumentu(TDokument *aDokument)
{
    if (aDokument->DbId() == -1)
        return cNepodariloSeNacistZasilky;
    // Clearing comes after the id check: a document without an id keeps its old list, while one
    // whose queries give nothing ends up with an empty list.
    aDokument->Zasilky()->Clear();
    // Two separate readers are needed because both result sets are open together until one is
    // chosen.
    TSpisovkaDm doruceni, vypraveni;
    const bool maDoruceni = QueryOpenDokumentDoruceniSeznam(doruceni.dm, aDokument->DbId());
    const bool maVypraveni = QueryOpenDokumentVypraveniSeznam(vypraveni.dm, aDokument->DbId());
    if (!maDoruceni && !maVypraveni)
        return cNepodariloSeNacistZasilky;
    // A document has deliveries or dispatches; deliveries win.
    TdmZpFrame *dm = maDoruceni ? doruceni.dm : vypraveni.dm;
    // Only the chosen result set is walked. With two deliveries and one dispatch the list gets two
    // entries and the dispatch row is ignored.
    for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
        auto z = std::make_unique<TZasilka>();
        z->Init();
        NacZasilkuZeSeznamu(z.get(), dm);
        // The list takes over ownership; z is empty after the move and must not be used any more.
        aDokument->Zasilky()->Add(std::move(z));
    }
    return QString();
}

// Searches by the document id, by the delivery id already in the consignment, or by both; one of
// them is enough and the other may be -1. Nothing is written to the consignment unless a row is
// found.
bool DoruceniNactiParametryZasilky(int aDokumentId, TZasilka *aZasilka)
{
    if (aDokumentId == -1 && aZasilka->DoruceniDbId() == -1)
        return false;
    TSpisovkaDm q;
    if (!QueryOpenDokumentDoruceni(q.dm, aDokumentId, aZasilka->DoruceniDbId()))
        return false;
    NacZasilkaZpusoby(aZasilka, q.dm);
    aZasilka->SetDoruceniDbId(NacInt(q.dm, "doruceni_id", -1));
    aZasilka->SetDoruceniDatum(NacDatum(q.dm, "datum_doruceni", cNullDateTime));
    // In this query the flag is named dor_existuje_v_espis, while the list reader takes it from
    // existuje_v_espis.
    aZasilka->SetExistujeVeSpisovce(NacFlag(q.dm, "dor_existuje_v_espis"));
    // A consignment object may be reused, so its dispatch ids are reset and it is identified as a
    // delivery alone.
    aZasilka->SetVypraveniDbId(-1);
    aZasilka->SetVypraveniZdrojID(QString());
    aZasilka->SetVypraveniHodnotaID(QString());
    return true;
}

// The mirror of the delivery loader: the document id or the dispatch id must be known, and the
// dispatch fields are filled from the row found.
bool VypraveniNactiParametryZasilky(int aDokumentId, TZasilka *aZasilka)
{
    if (aDokumentId == -1 && aZasilka->VypraveniDbId() == -1)
        return false;
    TSpisovkaDm q;
    if (!QueryOpenDokumentVypraveni(q.dm, aDokumentId, aZasilka->VypraveniDbId()))
        return false;
    NacZasilkaZpusoby(aZasilka, q.dm);
    aZasilka->SetVypraveniDbId(NacInt(q.dm, "vypraveni_id", -1));
    aZasilka->SetVypraveniZdrojID(NacStr(q.dm, "espis_vypraveni_zdroj"));
    aZasilka->SetVypraveniHodnotaID(NacStr(q.dm, "espis_vypraveni_hodnotaid"));
    aZasilka->SetExistujeVeSpisovce(NacFlag(q.dm, "v_existuje_v_espis"));
    aZasilka->SetVypraveniPredanoVypravne(NacFlag(q.dm, "predano_vypravne"));
    aZasilka->SetVypraveniDatum(NacDatum(q.dm, "datum_vypraveni", cNullDateTime));
    aZasilka->SetVypravnaKod(NacStr(q.dm, "vypravna_kod"));
    aZasilka->SetVypravnaZkratka(NacStr(q.dm, "vypravna_zkratka"));
    aZasilka->SetVypraveniStavId(NacInt(q.dm, "vypraveni_stav_id", -1));
    aZasilka->SetVypraveniStav(NacStr(q.dm, "vypraveni_stav"));
    aZasilka->SetVypraveniDatumVypraveno(NacDatum(q.dm, "datum_vypraveno", cNullDateTime));
    aZasilka->SetVypraveniDatumDoruceno(NacDatum(q.dm, "datum_doruceno", cNullDateTime));
    // The delivery id and date are reset for the same reason as above, so the object does not
    // point to a delivery and a dispatch at once.
    aZasilka->SetDoruceniDbId(-1);
    aZasilka->SetDoruceniDatum(cNullDateTime);
    return true;
}

// Rebuilds the document's list of files, limited to the main file and its enclosures. With
// aNactistDataZFS false only the descriptions from the rows are filled and no file content is
// asked for.
bool NactiPrilohyDokumentuDB(TDokument *aDokument, bool aNactistDataZFS)
{
    if (aDokument->DbId() == -1)
        return false;
    // From here a failure leaves an empty list; only a document without an id returns with its old
    // list intact.
    aDokument->Soubory()->Clear();
    TSpisovkaDm q;
    if (!QueryOpenPrilohyDokumentu(q.dm, aDokument->DbId(), {tpMain, tpEnclosure}))
        return false;
    for (q.dm->smResultSet->First(); !q.dm->smResultSet->Eof(); q.dm->smResultSet->Next()) {
        auto s = std::make_unique<TEspisSoubor>();
        s->SetPrilohaDbId(NacInt(q.dm, "priloha_id", -1));
        s->SetZdrojID(NacStr(q.dm, "zdroj_id"));
        s->SetHodnotaID(NacStr(q.dm, "hodnota_id"));
        s->SetExistujeVeSpisovce(NacFlag(q.dm, "existuje_v_espis"));
        s->SetNazev(NacStr(q.dm, "espis_file_name"));
        s->SetFsDbId(NacInt(q.dm, "soubor_fs_id", -1));
        s->SetTypPrilohy(TypPrilohyFromESPIS(NacStr(q.dm, "meta_type")));
        if (aNactistDataZFS)
            s->NactiSouborZFS();
        s->SetVazbaExistujeVeSpisovce(NacFlag(q.dm, "vazba_existuje_v_espis"));
        aDokument->Soubory()->Add(std::move(s));
    }
    return true;
}

// Refreshes one attachment by its PrilohaDbId, which must be set beforehand, and reads its content
// into the object's stream when asked.
bool NactiParametrySouboruPrilohy(TEspisSoubor *aEspisSoubor, bool AReadFileFromFS)
{
    if (aEspisSoubor->PrilohaDbId() == -1)
        return false;
    TSpisovkaDm q;
    if (!QueryOpenParametrySouboruPrilohy(q.dm, aEspisSoubor))
        return false;
    aEspisSoubor->SetFsDbId(NacInt(q.dm, "soubor_fs_id", -1));
    aEspisSoubor->SetZdrojID(NacStr(q.dm, "zdroj_id"));
    aEspisSoubor->SetHodnotaID(NacStr(q.dm, "hodnota_id"));
    aEspisSoubor->SetExistujeVeSpisovce(NacFlag(q.dm, "existuje_v_espis"));
    aEspisSoubor->SetNazev(NacStr(q.dm, "espis_file_name"));
    aEspisSoubor->SetNazevFS(NacStr(q.dm, "nazev_souboru_fs"));
    if (!AReadFileFromFS)
        return true;
    // The read needs the storage id and the file name set just above, so it has to come last. If
    // it fails the result is false although the description is already filled.
    return SouborFsFastReadFilePP(aEspisSoubor->FsDbId(), aEspisSoubor->NazevFS(), aEspisSoubor->Stream());
}

// Tells whether the document has a body and, if so, describes it in aEspisSoubor without reading
// its content. When no body is found the object is not touched.
bool ExistujeTeloDokumentu(int aDokumentDbId, TEspisSoubor *aEspisSoubor)
{
    if (aDokumentDbId == -1)
        return false;
    // Declared outside the block so that the id outlives the reader, which is gone before the next
    // query is opened.
    int priloha = -1;
    {
        TSpisovkaDm q;
        if (!QueryOpenIdFsTeloPriloha(q.dm, aDokumentDbId))
            return false;
        priloha = NacInt(q.dm, "priloha_id", -1);
    }
    // Init goes first, so that it cannot overwrite the attachment id set after it. Should that id
    // be -1, the loader called below refuses it and the result is false.
    aEspisSoubor->Init(-1);
    aEspisSoubor->SetPrilohaDbId(priloha);
    return NactiParametrySouboruPrilohy(aEspisSoubor, false);
}

bool AktualizujNazevPrilohyDokumentuDB(const TEspisSoubor *aSoubor, bool aDoCommit)
{
    try {
        // The order of the tests matters: the null test protects the calls after it, and a missing
        // id or an empty name stops before the update runs. Such a refusal counts as a failure
        // and, with aDoCommit, rolls back.
        const bool r = aSoubor && aSoubor->PrilohaDbId() != -1 && !aSoubor->Nazev().isEmpty() &&
                       QueryModifyDokumentPrilohaDB(aSoubor);
        return NacUkonci(r, aDoCommit);
    } catch (...) {
        // Also reached when Commit itself throws, since NacUkonci is called inside the try. The
        // exception is passed on in either case; without aDoCommit the caller has to roll back.
        if (aDoCommit)
            RollBack();
        throw;
    }
}

bool UlozPodpisSouboru(int aSouborFsId, const QString &aCertName, const Variant &GrPodpisID, bool aDoCommit)
{
    // Even a refused id goes through NacUkonci, so with aDoCommit an open transaction is ended and
    // work done earlier in it is undone.
    if (aSouborFsId == -1)
        return NacUkonci(false, aDoCommit);
    // The query takes the signature group before the certificate name, the other way round than
    // this function's own parameters.
    return NacUkonci(QueryCreatePridejPodpisSouboru(aSouborFsId, GrPodpisID, aCertName), aDoCommit);
}

// Writes the flag in either direction, so it can also take the signed mark away. A document id of
// -1 is a failure and ends the transaction like any other.
bool DokumentNastavElektronickyPodepsan(int aDokumentId, bool aElektronickyPodepsan, bool aDoCommit)
{
    if (aDokumentId == -1)
        return NacUkonci(false, aDoCommit);
    return NacUkonci(QueryModifyDokumentElektronickyPodepsano(aDokumentId, aElektronickyPodepsan), aDoCommit);
}

bool DoplnSpisovouZnackuDokumentuDB(int aDokumentId, bool aDoCommit)
{
    try {
        // The id test comes first, so for -1 the update is never run; the false then rolls back if
        // aDoCommit is set.
        const bool r = aDokumentId != -1 && QueryModifyDokumentSpisovaZnackaDopln(aDokumentId);
        return NacUkonci(r, aDoCommit);
    } catch (...) {
        if (aDoCommit)
            RollBack();
        throw;
    }
}

// Fills the list with the case file's documents, each with its consignments and attachments if
// asked. The case file id is not checked here; NactiParametrySpisuPodleDbId tests it before its
// own call.
bool NactiDokumentySpisu(TDokumentList *aDokList, int aSpisId, bool aNactiZasilkyDokumentu,
                         bool aNactiPrilohyDokumentu)
{
    aDokList->Clear();
    TSpisovkaDm q;
    // A false from the query covers both an error and no rows. The two are told apart by the
    // result set: only an open one with query result 0 and no records counts as success.
    if (!QueryOpenDokumentySpisu(q.dm, aSpisId)) {
        // A case file without documents gives no row: that is an empty list, not a failure.
        return q.dm->smResultSet && GetQueryResult(q.dm->smResultSet) == 0 && q.dm->smResultSet->Active() &&
               q.dm->smResultSet->RecordCount() == 0;
    }
    for (q.dm->smResultSet->First(); !q.dm->smResultSet->Eof(); q.dm->smResultSet->Next()) {
        auto d = std::make_unique<TDokument>();
        NacDokumentZRadku(d.get(), q.dm);
        // The reader q stays open in the middle of its rows during this call, which works because
        // the nested loads use readers of their own. If the third of five documents fails, the
        // function returns false with the first two already in the list.
        if (!NacDoplnDokument(d.get(), aNactiZasilkyDokumentu, aNactiPrilohyDokumentu))
            return false;
        aDokList->Add(std::move(d));
    }
    return true;
}

// Fills three objects from one dispatch row: part of the document, the addressee and the
// consignment. The document id or the dispatch id must be set; nothing is written until a row is
// found.
bool NactiParametryVypraveni(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka)
{
    if (aDokument->DbId() == -1 && aZasilka->VypraveniDbId() == -1)
        return false;
    TSpisovkaDm q;
    if (!QueryOpenDokumentVypraveni(q.dm, aDokument->DbId(), aZasilka->VypraveniDbId()))
        return false;
    TdmZpFrame *dm = q.dm;
    // The id is taken back from the row, so a caller that knew only the dispatch id learns its
    // document here.
    aDokument->SetDbId(NacInt(dm, "dokument_id", -1));
    // The kind is fixed, not read from a column, because the row was found through a dispatch.
    aDokument->SetDruh(ddVlastniSVypravenim);
    aDokument->SetZdrojID(NacStr(dm, "zdroj_id"));
    aDokument->SetHodnotaID(NacStr(dm, "hodnota_id"));
    // The row carries two such flags: d_existuje_v_espis belongs to the document and
    // v_existuje_v_espis, read further down, to the dispatch. Swapping them would mark the wrong
    // object as known to the records service.
    aDokument->SetExistujeVeSpisovce(NacFlag(dm, "d_existuje_v_espis"));
    aDokument->SetNazev(NacStr(dm, "dokument_nazev"));
    aDokument->SetNazevEspis(NacStr(dm, "dokument_nazev_espis"));
    aDokument->SetStavDokumentu(IntToDokumentStav(NacInt(dm, "dokument_stav_id", -1)));
    aDokument->SetStavDokumentuNazev(NacStr(dm, "dokument_stav_nazev"));
    aDokument->SetStavDokumentuEspis(NacStr(dm, "espis_dokument_stav_nazev"));
    // The addressee goes to the caller's aSubjekt, not to the subject inside the consignment as in
    // the list reader.
    NacPrijemceZRadku(aSubjekt, dm);
    NacZasilkaZpusoby(aZasilka, dm);
    // These are the same dispatch columns that VypraveniNactiParametryZasilky reads from the same
    // query, so a change to a column has to be made in both places.
    aZasilka->SetVypraveniDbId(NacInt(dm, "vypraveni_id", -1));
    aZasilka->SetVypraveniZdrojID(NacStr(dm, "espis_vypraveni_zdroj"));
    aZasilka->SetVypraveniHodnotaID(NacStr(dm, "espis_vypraveni_hodnotaid"));
    aZasilka->SetExistujeVeSpisovce(NacFlag(dm, "v_existuje_v_espis"));
    aZasilka->SetVypraveniPredanoVypravne(NacFlag(dm, "predano_vypravne"));
    aZasilka->SetVypraveniDatum(NacDatum(dm, "datum_vypraveni", cNullDateTime));
    aZasilka->SetVypravnaKod(NacStr(dm, "vypravna_kod"));
    aZasilka->SetVypravnaZkratka(NacStr(dm, "vypravna_zkratka"));
    aZasilka->SetVypraveniStavId(NacInt(dm, "vypraveni_stav_id", -1));
    aZasilka->SetVypraveniStav(NacStr(dm, "vypraveni_stav"));
    aZasilka->SetVypraveniDatumVypraveno(NacDatum(dm, "datum_vypraveno", cNullDateTime));
    aZasilka->SetVypraveniDatumDoruceno(NacDatum(dm, "datum_doruceno", cNullDateTime));
    return true;
}
