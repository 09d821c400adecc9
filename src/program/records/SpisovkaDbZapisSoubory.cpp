/*
 * Stores files, attachments, signatures, dispatch and delivery of documents by building name and
 * value lists and handing them to the shared write routine. A file is saved in steps:
 * QueryCreateSouborDB inserts its description and puts the new id into the object, the content is
 * then written under that id, and the link to a document or an attachment row refers to it.
 * Dispatch and delivery share two builders, one for the recipient and one for the consignment,
 * which keep their parameter names alike. Creating a dispatch is the one operation made of three
 * queries reported under a single message. The ids stored in TEspisSoubor and TZasilka by the
 * creating methods are what the later updates use to find their rows.
 */
#include "program/records/SpisovkaDbZapisSoubory.h"

#include "program/records/SpisovkaDbZapis.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/startup/uTamsoDir.h"

#include "platform/Streams.h"

namespace {

// Gives 1 or 0 as a number, the same form that the flags of case files and documents use.
inline Variant SpisovkaSouborFlag(bool aValue)
{
    return Variant(aValue ? 1 : 0);
}

// Copies the pairs to the end and keeps their order. The two arguments must be different arrays,
// because inserting a container's own range into itself is not allowed.
void SpisovkaPripoj(TVarArray &aKam, const TVarArray &aCo)
{
    aKam.insert(aKam.end(), aCo.begin(), aCo.end());
}

const QString &SpisovkaHlavickaVypraveni()
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QString s = QStringLiteral("Nepodařilo se uložit parametry vypravení dokumentu do databáze!");
    return s;
}

// Writes the content under the id of the file's description row, so FsDbId must be set first. The
// storage call answers with a plain bool and not a row count, which is why the error is raised
// here and not through SpisovkaZapis.
bool SpisovkaZapisSouborFS(const TEspisSoubor *aSoubor)
{
    if (SouborFsFastWriteFilePP(aSoubor->FsDbId(), aSoubor->NazevFS(), aSoubor->Stream()))
        return true;
    RaiseEspisError(QStringLiteral("Nepodařilo se uložit soubor do FS!") + SpisovkaSupportTail(), {TamsoLastQueryError},
                    true);
    return false;
}

} // namespace

// Builds the recipient's part of the list: person, company, postal address and electronic contact.
// The same pairs are produced for either value of aFirmaNaKonci; only the place of the company
// name and IC changes. False puts them straight after the subject type, true puts them after the
// titles and before the date of birth.
TVarArray SpisovkaParametryPrijemce(TSubjekt *aSubjekt, bool aFirmaNaKonci)
{
    const TSubjekt *s = aSubjekt;
    // Prepared once ahead of the two possible places. The conditions below are exact opposites, so
    // the pair is added exactly once; changing one of them alone would drop or double it.
    const TVarArray firma = {Variant("ESPIS_SUBJ_OBCH_NAZEV"), Variant(s->ObchodniNazev()), Variant("ESPIS_SUBJ_IC"),
                             Variant(s->IC())};
    TVarArray p = {Variant("ESPIS_SUBJ_TYP"), Variant(TypSubjektuToESPIS(s->TypSubjektu()))};
    if (!aFirmaNaKonci)
        SpisovkaPripoj(p, firma);
    SpisovkaPripoj(p, {Variant("ESPIS_SUBJ_JMENO"), Variant(s->Jmeno()), Variant("ESPIS_SUBJ_PRIJM"),
                       Variant(s->Prijmeni()), Variant("ESPIS_SUBJ_TITUL_PRED"), Variant(s->TitulPred()),
                       Variant("ESPIS_SUBJ_TITUL_ZA"), Variant(s->TitulZa())});
    if (aFirmaNaKonci)
        SpisovkaPripoj(p, firma);
    const TAdresaPostovni &a = s->AdrPost();
    SpisovkaPripoj(p, {Variant("ESPIS_SUBJ_NAROZENI"), DateTimeForDB(s->DatumNarozeni()), Variant("ESPIS_ADR_POST_TYP"),
                       Variant(a.TypAdresy), Variant("ESPIS_ADR_POST_OBEC"), Variant(a.Obec),
                       Variant("ESPIS_ADR_POST_CAST_OBCE"), Variant(a.CastObce), Variant("ESPIS_ADR_POST_MESTSKA_CAST"),
                       Variant(a.MestskaCast), Variant("ESPIS_ADR_POST_ULICE"), Variant(a.Ulice),
                       Variant("ESPIS_ADR_POST_EVID_CISLO"), Variant(a.EvidencniCislo),
                       Variant("ESPIS_ADR_POST_ORIENT_CISLO"), Variant(a.OrientacniCislo),
                       Variant("ESPIS_ADR_POST_POPIS_CISLO"), Variant(a.PopisneCislo), Variant("ESPIS_ADR_POST_PSC"),
                       Variant(a.PSC), Variant("ESPIS_ADR_POST_ZEME"), Variant(a.Zeme), Variant("ESPIS_ADR_EL_TYP"),
                       Variant(s->AdrElTypAdresy()), Variant("ESPIS_ADR_EL_KONTAKT"), Variant(s->AdrElKontakt())});
    return p;
}

// The data box id comes from the recipient while the message id comes from the consignment, so
// both objects must belong to the same shipment. Dispatch writes ask for the postal service; the
// delivery writes leave that parameter out altogether instead of sending it empty.
TVarArray SpisovkaParametryZasilky(const TZasilka *aZasilka, const TSubjekt *aSubjekt, bool aPostovniSluzba)
{
    TVarArray p = {Variant("ESPIS_ZAS_ZPUSOB_MANIPULACE"), Variant(aZasilka->ZpusobManipulaceAsString()),
                   Variant("ESPIS_ZAS_ZPUSOB_ZACHAZENI"), Variant(aZasilka->ZpusobZachazeniAsString()),
                   Variant("ESPIS_ZAS_DRUH_ZASILKY"), Variant(aZasilka->DruhZasilky())};
    if (aPostovniSluzba)
        SpisovkaPripoj(p, {Variant("ESPIS_ZAS_POST_SLUZBA"), Variant(aZasilka->PostovniSluzba())});
    SpisovkaPripoj(p, {Variant("ESPIS_ZAS_UID"), Variant(aZasilka->ZasilkaBarcode()), Variant("ESPIS_ZAS_DAT_SCHRANKA"),
                       Variant(aSubjekt->AdrDatovaSchrankaId()), Variant("ESPIS_ZAS_DS_ZPRAVAID"),
                       Variant(aZasilka->DatovaSchrankaZpravaID())});
    return p;
}

// First step of saving a file. It records name, size, hash and type but not the content, which
// QueryCreateSouborFS writes afterwards. Hash and size are taken as the object reports them and
// are not compared with the stream here.
bool QueryCreateSouborDB(TEspisSoubor *aSoubor)
{
    const TVarArray p = {Variant("XXXUID"), Variant(0), Variant("TISKOVA_SESTAVA_ID"),
                         Variant(aSoubor->TiskovaSestavaID()), Variant("PODEPISUJICI_ID"),
                         IntForDB(aSoubor->PodepisujiciId()), Variant("HASH_SOUBORU"), Variant(aSoubor->Hash()),
                         Variant("VELIKOST_SOUBORU"), Variant(qint64(aSoubor->Velikost())), Variant("NAZEV_SOUBORU"),
                         Variant(aSoubor->Nazev()), Variant("NAZEV_SOUBORU_FS"), Variant(aSoubor->NazevFS()),
                         Variant("MIME_TYPE"), Variant(aSoubor->MimeType())};
    int id = -1;
    if (!SpisovkaZapis(QStringLiteral("Zephro_Espis_FS_Soubor_2"), qaCreate, p, spNeNeuspech,
                       QStringLiteral("Nepodařilo se uložit informace o souboru do databáze!"), &id))
        return false;
    // From here on the object can be used for writing the content, linking it to a document or
    // creating an attachment; each of these reads FsDbId.
    aSoubor->SetFsDbId(id);
    return true;
}

// Updates hash, size and name of the row given by FsDbId. Once the content changes, this call and
// QueryModifySouborFS belong together, otherwise the stored hash and size describe the old
// content.
bool QueryModifySouborDB(const TEspisSoubor *aSoubor)
{
    // TISKOVA_SESTAVA_ID, NAZEV_SOUBORU_FS, MIME_TYPE and PODEPISUJICI_ID are sent as empty
    // strings and not read from aSoubor, so setting them on the object before this call does not
    // alter what is sent.
    const TVarArray p = {Variant("HASH_SOUBORU"), Variant(aSoubor->Hash()), Variant("VELIKOST_SOUBORU"),
                         Variant(qint64(aSoubor->Velikost())), Variant("NAZEV_SOUBORU"), Variant(aSoubor->Nazev()),
                         Variant("SOUBOR_FS_ID"), Variant(aSoubor->FsDbId()), Variant("XXXUID"), Variant(0),
                         Variant("TISKOVA_SESTAVA_ID"), Variant(QString()), Variant("NAZEV_SOUBORU_FS"),
                         Variant(QString()), Variant("MIME_TYPE"), Variant(QString()), Variant("PODEPISUJICI_ID"),
                         Variant(QString())};
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_FS_Soubor_2"), qaModify, p, spNeNeuspech,
                         QStringLiteral("Nepodařilo se uložit informace o souboru do databáze!"));
}

// Needs the id stored by QueryCreateSouborDB; it does not create the description row itself.
bool QueryCreateSouborFS(const TEspisSoubor *aSoubor)
{
    return SpisovkaZapisSouborFS(aSoubor);
}

// Does the same write as the create variant: the name and the whole stream are handed over again
// under the existing id.
bool QueryModifySouborFS(const TEspisSoubor *aSoubor)
{
    return SpisovkaZapisSouborFS(aSoubor);
}

// Ties the file to the document itself, not to an attachment, by updating the document's side. The
// sheet count is sent as a fixed 0. A result of 0 passes, so the call does not show by itself that
// the document was found.
bool QueryModifyPropojeniDokumentSoubor(int aDokumentId, const TEspisSoubor *aSoubor)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_FS_DokumentSoubor"), qaModify,
                         {Variant("XXXUID"), Variant(0), Variant("SOUBOR_FS_ID"), Variant(aSoubor->FsDbId()),
                          Variant("POCET_LISTU"), Variant(0), Variant("DOKUMENT_ID"), Variant(aDokumentId)},
                         spNeNeuspech, QStringLiteral("Nepodařilo se propojit soubor s dokumentem!"));
}

// Inserts the attachment row that joins a document and a stored file. The file needs its FsDbId
// beforehand. Afterwards the object holds two separate ids: FsDbId for the content and PrilohaDbId
// for this attachment.
bool QueryCreatePriloha(const Variant &aDokumentId, TTypPrilohy aTypPrilohy, TEspisSoubor *aSoubor)
{
    // Two flags are kept apart: whether the file exists in the records system, and whether its
    // link to the document does.
    const TVarArray p = {Variant("DOKUMENT_ID"), aDokumentId, Variant("PRILOHA_TYP_ID"), Variant(int(aTypPrilohy)),
                         Variant("ESPIS_FILE_NAME"), Variant(aSoubor->Nazev()), Variant("ZDROJ_ID"),
                         Variant(aSoubor->ZdrojID()), Variant("HODNOTA_ID"), Variant(aSoubor->HodnotaID()),
                         Variant("EXISTUJE_V_ESPIS"), SpisovkaSouborFlag(aSoubor->ExistujeVeSpisovce()),
                         Variant("VAZBA_EXISTUJE_V_ESPIS"), SpisovkaSouborFlag(aSoubor->VazbaExistujeVeSpisovce()),
                         Variant("SOUBOR_FS_ID"), Variant(aSoubor->FsDbId()), Variant("XXXUID"), Variant(0)};
    int id = -1;
    if (!SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentPriloha_4"), qaCreate, p, spNeNeuspech,
                       QStringLiteral("Nepodařilo se uložit přílohu dokumentu do databáze!"), &id))
        return false;
    aSoubor->SetPrilohaDbId(id);
    return true;
}

// Sends only the name, found by PrilohaDbId. The file's own description has its name in another
// row, which QueryModifySouborDB updates, so a rename that should show in both places needs both
// calls.
bool QueryModifyDokumentPrilohaDB(const TEspisSoubor *aSoubor)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentPriloha_4"), qaModify,
                         {Variant("ESPIS_FILE_NAME"), Variant(aSoubor->Nazev()), Variant("PRILOHA_ID"),
                          Variant(aSoubor->PrilohaDbId()), Variant("XXXUID"), Variant(0)},
                         spPresneJeden, QStringLiteral("Nepodařilo se uložit informace o příloze dokumentu do databáze!"));
}

// No number is passed in, so the count has to be worked out on the database side. Nothing in the
// attachment methods calls this; the caller has to do it when attachments change.
bool QueryModifyPocetPriloh(const Variant &aDokumentId)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentPocetPriloh"), qaModify,
                         {Variant("XXXUID"), Variant(0), Variant("DOKUMENT_ID"), aDokumentId}, spNeNeuspech,
                         QStringLiteral("Nepodařilo se aktualizovat počet příloh dokumentu!"));
}

// A result of 0 passes, so removing an attachment that is already gone does not raise.
bool QueryDeleteOdeberPrilohu(const Variant &aPrilohaId)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentPriloha_4"), qaDelete,
                         {Variant("XXXUID"), Variant(0), Variant("PRILOHA_ID"), aPrilohaId}, spNeNeuspech,
                         QStringLiteral("Nepodařilo se odebrat přílohu dokumentu!"));
}

// Expects the attachment's id, not FsDbId; the two are different numbers for the same
// TEspisSoubor.
bool QueryDeleteSmazSouborPrilohy(const Variant &aPrilohaId)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_PrilohaSoubor"), qaDelete,
                         {Variant("XXXUID"), Variant(0), Variant("PRILOHA_ID"), aPrilohaId}, spNeNeuspech,
                         QStringLiteral("Nepodařilo se smazat soubor přílohy!"));
}

// Records a signature for a stored file and does not touch its content. Exactly one row must
// result. The id of the record is not asked for, so the caller has no handle to it afterwards.
bool QueryCreatePridejPodpisSouboru(int aSouborFsId, const Variant &aGrPodpisId, const QString &aCertName)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_Soubor_PridatPodpis2"), qaCreate,
                         {Variant("CERTNAME"), Variant(aCertName), Variant("GR_PODPIS_ID"), aGrPodpisId,
                          Variant("SOUBOR_FS_ID"), Variant(aSouborFsId), Variant("XXXUID"), Variant(0)},
                         spPresneJeden,
                         QStringLiteral("Nepodařilo se uložit záznam o elektronickém podpisu souboru do databáze!"));
}

// Inserts a dispatch, ties it to the document and retires the document's earlier dispatches. The
// first query returns the id that the other two need, so their order is fixed.
bool QueryCreateParametryVypraveni(int aDokumentDbId, TSubjekt *aSubjekt, TZasilka *aZasilka)
{
    // An id of -1 means the document has no row to attach to. This exit raises nothing, so callers
    // must test the result; 0 or other negative ids are not caught here.
    if (aDokumentDbId == -1)
        return false;
    TVarArray p = {Variant("DOKUMENT_ID"), Variant(aDokumentDbId), Variant("VYPRAVENI_ZDROJ"),
                   Variant(aZasilka->VypraveniZdrojID()), Variant("VYPRAVENI_HODNOTAID"),
                   Variant(aZasilka->VypraveniHodnotaID()), Variant("EXISTUJE_V_ESPIS"),
                   SpisovkaSouborFlag(aZasilka->ExistujeVeSpisovce()), Variant("PREDANO_VYPRAVNE"),
                   SpisovkaSouborFlag(aZasilka->VypraveniPredanoVypravne()), Variant("DATUM_VYPRAVENI"),
                   DateTimeForDB(aZasilka->VypraveniDatum())};
    SpisovkaPripoj(p, SpisovkaParametryPrijemce(aSubjekt, false));
    SpisovkaPripoj(p, SpisovkaParametryZasilky(aZasilka, aSubjekt, true));
    SpisovkaPripoj(p, {Variant("VYPRAVNA_ZKRATKA"), Variant(aZasilka->VypravnaZkratka()), Variant("VYPRAVENI_STAV_ID"),
                       IntForDB(aZasilka->VypraveniStavId()), Variant("DATUM_VYPRAVENO"),
                       DateTimeForDB(aZasilka->VypraveniDatumVypraveno()), Variant("DATUM_DORUCENO"),
                       DateTimeForDB(aZasilka->VypraveniDatumDoruceno()), Variant("XXXUID"), Variant(0)});
    // The row, its tie to the document, and the document's other dispatches made not current: one
    // message for any of the three.
    int id = -1;
    // The queries are run directly and not through SpisovkaZapis, which would raise its own error
    // at each step. Each counts as done unless it returns -999, so a first dispatch, with no older
    // ones to retire, passes as well.
    bool ok = FastQueryExecWithLastID(QStringLiteral("Zephro_Espis_DokumentVypraveni_14"), qaCreate, id, p, QString(),
                                      false, true) != -999;
    // Serves both following queries. For document 12 and new dispatch 57 it carries 12 and 57,
    // which ties the new row and also tells it apart from the older ones. It is built even after a
    // failed insert, but the checks on ok then keep it from being sent.
    const TVarArray tie = {Variant("DOKUMENT_ID"), Variant(aDokumentDbId), Variant("VYPRAVENI_ID"), Variant(id),
                           Variant("XXXUID"), Variant(0)};
    ok = ok && FastQueryExec(QStringLiteral("Zephro_Espis_VypraveniVazba"), qaCreate, tie, QString(), false, true) != -999;
    ok = ok &&
         FastQueryExec(QStringLiteral("Zephro_Espis_VypraveniNeaktualni"), qaModify, tie, QString(), false, true) != -999;
    if (!ok) {
        // Rows already written by the earlier steps are not removed here; they stay in the open
        // transaction, and its owner has to roll it back.
        RaiseEspisError(SpisovkaHlavickaVypraveni() + SpisovkaSupportTail(), {TamsoLastQueryError}, true);
        return false;
    }
    // Stored only once all three queries have passed, so the consignment does not get the id of a
    // half-finished dispatch.
    aZasilka->SetVypraveniDbId(id);
    return true;
}

// The document argument is unnamed and unused: the row is found by VypraveniDbId alone, which must
// have been set by creation or loading. The company pair goes at the end of the names here, unlike
// in the insert.
bool QueryModifyDokumentVypraveni(const TDokument *, TSubjekt *aSubjekt, const TZasilka *aZasilka)
{
    TVarArray p = {Variant("VYPRAVENI_ZDROJ"), Variant(aZasilka->VypraveniZdrojID()), Variant("VYPRAVENI_HODNOTAID"),
                   Variant(aZasilka->VypraveniHodnotaID()), Variant("PREDANO_VYPRAVNE"),
                   SpisovkaSouborFlag(aZasilka->VypraveniPredanoVypravne()), Variant("DATUM_VYPRAVENI"),
                   DateTimeForDB(aZasilka->VypraveniDatum())};
    SpisovkaPripoj(p, SpisovkaParametryPrijemce(aSubjekt, true));
    SpisovkaPripoj(p, SpisovkaParametryZasilky(aZasilka, aSubjekt, true));
    SpisovkaPripoj(p, {Variant("VYPRAVENI_ID"), Variant(aZasilka->VypraveniDbId()), Variant("VYPRAVNA_ZKRATKA"),
                       Variant(aZasilka->VypravnaZkratka()), Variant("VYPRAVENI_STAV_ID"),
                       IntForDB(aZasilka->VypraveniStavId()), Variant("DATUM_VYPRAVENO"),
                       DateTimeForDB(aZasilka->VypraveniDatumVypraveno()), Variant("DATUM_DORUCENO"),
                       DateTimeForDB(aZasilka->VypraveniDatumDoruceno()), Variant("XXXUID"), Variant(0)});
    // Exactly one row is required, so a consignment whose dispatch id matches nothing raises.
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentVypraveni_14"), qaModify, p, spPresneJeden,
                         QStringLiteral("Nepodařilo se aktualizovat parametry vypravení dokumentu!"));
}

// Works like the creation of a dispatch but with a single insert that carries the document id
// itself, so no separate tie or retiring of older rows follows. A document id of -1 again returns
// false without an error.
bool QueryCreateParametryDoruceni(int aDokumentDbId, TSubjekt *aSubjekt, TZasilka *aZasilka)
{
    if (aDokumentDbId == -1)
        return false;
    TVarArray p = {Variant("DOKUMENT_ID"), Variant(aDokumentDbId), Variant("DORUCENI_ZDROJ"), Variant(QString()),
                   Variant("DORUCENI_HODNOTAID"), Variant(QString()), Variant("EXISTUJE_V_ESPIS"),
                   SpisovkaSouborFlag(aZasilka->ExistujeVeSpisovce()), Variant("DATUM_DORUCENI"),
                   DateTimeForDB(aZasilka->DoruceniDatum())};
    SpisovkaPripoj(p, SpisovkaParametryPrijemce(aSubjekt, false));
    // False leaves out the postal service, which is part of the dispatch lists only.
    SpisovkaPripoj(p, SpisovkaParametryZasilky(aZasilka, aSubjekt, false));
    SpisovkaPripoj(p, {Variant("XXXUID"), Variant(0)});
    int id = -1;
    if (!SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentDoruceni_4"), qaCreate, p, spNeNeuspech,
                       QStringLiteral("Nepodařilo se uložit parametry doručení dokumentu do databáze!"), &id))
        return false;
    // Delivery and dispatch ids are separate fields of the same TZasilka, so storing one does not
    // disturb the other.
    aZasilka->SetDoruceniDbId(id);
    return true;
}

// Finds its row by DoruceniDbId and ignores the document argument. The flag EXISTUJE_V_ESPIS, sent
// by the insert, is not part of this update, so a change to it on the consignment is not passed
// on.
bool QueryModifyDokumentDoruceni(const TDokument *, TSubjekt *aSubjekt, const TZasilka *aZasilka)
{
    TVarArray p = {Variant("DORUCENI_ZDROJ"), Variant(QString()), Variant("DORUCENI_HODNOTAID"), Variant(QString()),
                   Variant("DATUM_DORUCENI"), DateTimeForDB(aZasilka->DoruceniDatum())};
    SpisovkaPripoj(p, SpisovkaParametryPrijemce(aSubjekt, false));
    SpisovkaPripoj(p, SpisovkaParametryZasilky(aZasilka, aSubjekt, false));
    SpisovkaPripoj(p, {Variant("DORUCENI_ID"), Variant(aZasilka->DoruceniDbId()), Variant("XXXUID"), Variant(0)});
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentDoruceni_4"), qaModify, p, spPresneJeden,
                         QStringLiteral("Nepodařilo se aktualizovat parametry doručení dokumentu!"));
}
