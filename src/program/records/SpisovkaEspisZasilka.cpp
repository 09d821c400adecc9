// The requests of files (registering a stored file and its new versions, attaching it to a
// document, fetching its content) and of the dispatch and delivery of a registered document.
#include "program/records/SpisovkaEspisRequests.h"

#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisCore.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaZasilka.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"

namespace {

// Paths name an element of the request template, outermost first, with "|" between the levels.
// EspisRemove takes them to say which element to leave out.
QString EzPath(const QString &aBase, const QString &aRest)
{
    return aBase + QLatin1Char('|') + aRest;
}

// The common body of FastEDocCreateFile and FastEDocFileNewVersion, whose requests differ only in
// aTemplate. The answer's status ends up in aSoubor, whatever the result.
int EzFileRequest(TRudeIOExecServerMethod *smExec, TEspisSoubor *aSoubor, TEspisXml *aEspisXml, const QString &aTemplate)
{
    // Both parts of the file's identity are needed, and an FsDbId of -1 means there is no stored
    // content to refer to. The test comes before anything is changed, so a refused call leaves the
    // previous answer in aSoubor.
    if (aSoubor->HodnotaID().isEmpty() || aSoubor->ZdrojID().isEmpty() || aSoubor->FsDbId() == -1)
        return -1;
    // Cleared before the call, so that an exception from the server call does not leave the status
    // of an earlier request looking like the answer to this one.
    aSoubor->SetOdpovedKod(QString());
    aSoubor->SetOdpovedPopis(QString());
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, aTemplate);
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_ZDROJ_ID"), aSoubor->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_HODNOTA_ID"), aSoubor->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_MIMETYPE"), aSoubor->MimeType());
    // The name is free text and is escaped, since characters such as "&" would break the XML of
    // the template. The ids and the MIME type go in as they are.
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_FILEDESC"), EncodeXmlElements(aSoubor->Nazev()));
    // Just the number of the stored file travels here, not its bytes: an FsDbId of 42 is sent as
    // the text "42".
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_CONTENT"), QString::number(aSoubor->FsDbId()));
    EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aSoubor->GetProvedlKdo());
    // The outputs have to be declared before the call, as the status is read back from the same
    // parameters after it.
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    // Read before the result is returned and without testing it, so a request the server refused
    // also leaves its code and text in the object.
    aSoubor->SetOdpovedKod(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_KOD")));
    aSoubor->SetOdpovedPopis(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS")));
    return Result;
}

// The changed dispatch (aDispatch) or delivery of a registered document.
int EzConsignment(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                  TEspisSouborList *aSouborList, TEspisXml *aEspisXml, bool aDispatch)
{
    // The barcode is required besides the document's identity because it is sent below as the
    // identifier of the consignment.
    if (aDokument->HodnotaID().isEmpty() || aDokument->ZdrojID().isEmpty() || aZasilka->ZasilkaBarcode().isEmpty())
        return -1;
    // A dispatch is changed under its own pair of ids, which the dispatch template receives below,
    // so both must be known.
    if (aDispatch && (aZasilka->VypraveniZdrojID().isEmpty() || aZasilka->VypraveniHodnotaID().isEmpty()))
        return -1;
    // A delivery has no such pair here; it is enough that the consignment has a delivery record,
    // with -1 meaning none.
    if (!aDispatch && aZasilka->DoruceniDbId() == -1)
        return -1;
    // From here on the document loses its previous answer. The refusals above return earlier and
    // leave it alone.
    aDokument->SetOdpovedKod(QString());
    aDokument->SetOdpovedPopis(QString());
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, aDispatch ? QStringLiteral("VypraveniUprava_1") : QStringLiteral("DoruceniUprava_1"));
    // The path of the consignment element within the template chosen above. Both depend on
    // aDispatch and must change together, or the removals below would name elements of the other
    // template.
    const QString E = aDispatch ? QStringLiteral("Body|UdalostiRequest|Udalosti|VypraveniUprava|DokumentUpravaVypraveni|Vypraveni")
                                : QStringLiteral("Body|UdalostiRequest|Udalosti|DoruceniUprava|DokumentDoruceni|Doruceni");
    // The subject is the recipient of a dispatch but the sender of a delivery. The rest of the
    // structure below that element is addressed in the same way for both.
    const QString Party = aDispatch ? QStringLiteral("Adresat") : QStringLiteral("Odesilatel");
    // S is the subject with its list of addresses, A the single address this consignment uses. For
    // a dispatch the company number is thus at "...|Vypraveni|Adresat|Subjekt|IC".
    const QString S = EzPath(E, Party + QStringLiteral("|Subjekt"));
    const QString A = EzPath(E, Party + QStringLiteral("|Adresa"));
    const QString Z = EzPath(E, QStringLiteral("ZasilkaInfo"));

    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), aDokument->HodnotaID());
    // These two parameters are filled for the dispatch template alone.
    if (aDispatch) {
        EspisAddStr(P, QStringLiteral("ESPIS_VYPRAVENI_ZDROJ_ID"), aZasilka->VypraveniZdrojID());
        EspisAddStr(P, QStringLiteral("ESPIS_VYPRAVENI_HODNOTA_ID"), aZasilka->VypraveniHodnotaID());
    }

    const TTypSubjektu Typ = aSubjekt->TypSubjektu();
    EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_TYP"), TypSubjektuToESPIS(Typ));
    // A missing value is handled by removing its element, not by sending an empty one;
    // cNullDateTime is the mark for no date of birth. The same pattern returns below for the
    // company number, the country and whole addresses.
    if (aSubjekt->DatumNarozeni() != cNullDateTime)
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_DATUM_NAROZENI"), DatumProXml(aSubjekt->DatumNarozeni()));
    else
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_DATUM_NAROZENI"), EzPath(S, QStringLiteral("DatumNarozeni")));
    EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_JMENO"), EncodeXmlElements(aSubjekt->Jmeno()));
    EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_PRIJMENI"), EncodeXmlElements(aSubjekt->Prijmeni()));
    EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_TITUL_PRED"), aSubjekt->TitulPred());
    EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_TITUL_ZA"), aSubjekt->TitulZa());
    // The business name and the company number are sent for tsPravnicka; for the other kinds both
    // elements leave the request.
    if (Typ != tsPravnicka) {
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_OBCHODNI_NAZEV"), EzPath(S, QStringLiteral("ObchodniNazev")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_IC"), EzPath(S, QStringLiteral("IC")));
    } else {
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_OBCHODNI_NAZEV"), EncodeXmlElements(aSubjekt->ObchodniNazev()));
        // A legal person may lack the company number; its element is then removed while the
        // business name stays.
        if (!aSubjekt->IC().isEmpty())
            EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_IC"), aSubjekt->IC());
        else
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_IC"), EzPath(S, QStringLiteral("IC")));
    }

    // The subject's PripojitPostovniAdresu flag decides here, not the address fields themselves,
    // so whoever fills the subject must keep the flag in step with them. The data box and the
    // electronic address below follow flags of their own.
    if (aSubjekt->PripojitPostovniAdresu()) {
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_OBEC"), EncodeXmlElements(aSubjekt->AdrPostObec()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_CAST_OBCE"), EncodeXmlElements(aSubjekt->AdrPostCastObce()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_MESTSKA_CAST"), EncodeXmlElements(aSubjekt->AdrPostMestskaCast()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_ULICE"), EncodeXmlElements(aSubjekt->AdrPostUlice()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_EVIDENCNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostEvidencniCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_ORIENTACNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostOrientacniCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_POPISNE_CISLO"), EncodeXmlElements(aSubjekt->AdrPostPopisneCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_PSC"),
                    aDispatch ? aSubjekt->AdrPostPSC() : EncodeXmlElements(aSubjekt->AdrPostPSC()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_ZEME"), aSubjekt->AdrPostZeme());
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_TYP"), aSubjekt->AdrPostTypAdresy());
        // The address stays but an empty country is taken out of it, so no empty country element
        // is sent.
        if (aSubjekt->AdrPostZeme().isEmpty())
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBADR_POST_ZEME"), EzPath(S, QStringLiteral("Adresy|AdresaPostovni|Zeme")));
    } else {
        // Removes the whole postal address, so its inner elements need no removal of their own.
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBADR_POST"), EzPath(S, QStringLiteral("Adresy|AdresaPostovni")));
    }
    if (aSubjekt->PripojitDatovouSchranku())
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_DS_DSID"), aSubjekt->AdrDatovaSchrankaId());
    else
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBADR_DS"), EzPath(S, QStringLiteral("Adresy|AdresaDS")));
    if (aSubjekt->PripojitElektronickouAdresu()) {
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_EL_TYP"), aSubjekt->AdrElTypAdresy());
        EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_EL_KONTAKT"), EncodeXmlElements(aSubjekt->AdrElKontakt()));
    } else {
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBADR_EL"), EzPath(S, QStringLiteral("Adresy|AdresaElektronicka")));
    }

    // E-mail, Orko message and Orko portal share the electronic address. The data box is kept
    // apart because it has its own address element.
    const bool Elektronicky = aZasilka->ZaslanoEmailem() || aZasilka->ZaslanoOrkoZpravou() || aZasilka->ZaslanoOrkoPortalem();
    // From here the address of the consignment itself is chosen, independently of the PripojitXxx
    // flags above. The first matching way wins: post or personal handover, then data box, then the
    // electronic ways. Each branch fills its own kind of address and removes the other two, so one
    // kind remains.
    if (aZasilka->ZaslanoPostou() || aZasilka->ZaslanoOsobne()) {
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_OBEC"), EncodeXmlElements(aSubjekt->AdrPostObec()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_CAST_OBCE"), EncodeXmlElements(aSubjekt->AdrPostCastObce()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_MESTSKA_CAST"), EncodeXmlElements(aSubjekt->AdrPostMestskaCast()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_ULICE"), EncodeXmlElements(aSubjekt->AdrPostUlice()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_EVIDENCNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostEvidencniCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_ORIENTACNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostOrientacniCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_POPISNE_CISLO"), EncodeXmlElements(aSubjekt->AdrPostPopisneCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_PSC"), aSubjekt->AdrPostPSC());
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_ZEME"), aSubjekt->AdrPostZeme());
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_TYP"), aSubjekt->AdrPostTypAdresy());
        if (aSubjekt->AdrPostZeme().isEmpty())
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADR_POST_ZEME"), EzPath(A, QStringLiteral("AdresaPostovni|Zeme")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADR_DS"), EzPath(A, QStringLiteral("AdresaDS")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADR_EL"), EzPath(A, QStringLiteral("AdresaElektronicka")));
    } else if (aZasilka->ZaslanoDatovouSchrankou()) {
        // The data box id is the whole address in this case, so a single parameter is enough.
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_DS_DSID"), aSubjekt->AdrDatovaSchrankaId());
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADR_POST"), EzPath(A, QStringLiteral("AdresaPostovni")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADR_EL"), EzPath(A, QStringLiteral("AdresaElektronicka")));
    } else if (Elektronicky) {
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_EL_TYP"), aSubjekt->AdrElTypAdresy());
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_EL_KONTAKT"), EncodeXmlElements(aSubjekt->AdrElKontakt()));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADR_POST"), EzPath(A, QStringLiteral("AdresaPostovni")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADR_DS"), EzPath(A, QStringLiteral("AdresaDS")));
    }

    // Z is passed along so that the helper can address elements within the consignment's
    // information.
    EspisAddZpusobZasilky(P, aZasilka, Z);
    // Date and time are both taken from this one value, so they describe the same moment; the
    // parameter names follow the direction in the same way.
    const TDateTime Kdy = aDispatch ? aZasilka->VypraveniDatum() : aZasilka->DoruceniDatum();
    EspisAddStr(P, aDispatch ? QStringLiteral("ESPIS_ZAS_DATUM_VYPRAVENI") : QStringLiteral("ESPIS_ZAS_DATUM_DORUCENI"), DatumProXml(Kdy));
    // With both flags set CasProXml gives the bare local time, such as "08:05:00", without
    // fraction or offset.
    EspisAddStr(P, aDispatch ? QStringLiteral("ESPIS_ZAS_CAS_VYPRAVENI") : QStringLiteral("ESPIS_ZAS_CAS_DORUCENI"),
                CasProXml(Kdy, true, true));
    EspisAddStr(P, QStringLiteral("ESPIS_ZAS_ESPIS_UID"), aZasilka->ZasilkaBarcode());

    // Only an electronic consignment refers to a file, and only to the first one.
    if (!(Elektronicky || aZasilka->ZaslanoDatovouSchrankou()) || !aSouborList || aSouborList->Count() == 0) {
        // Also reached when the caller passes no list or an empty one. The null test stands before
        // Count() in the condition, so nullptr is allowed for aSouborList.
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ZAS_SOUB_ODKAZY"), EzPath(Z, QStringLiteral("OdkazyNaSoubory")));
    } else {
        // The condition above guarantees at least one item, so index 0 exists. Further files in
        // the list are not sent.
        const TEspisSoubor *Soubor = aSouborList->Items(0);
        EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_META"), TypPrilohyToESPIS(Soubor->TypPrilohy()));
        EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_GUID"), QString());
        EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_UP_GUID"), QString());
        EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_DESC"), EncodeXmlElements(Soubor->Nazev()));
        EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_HODNOTA_ID"), Soubor->HodnotaID());
        EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_ZDROJ_ID"), Soubor->ZdrojID());
    }
    // The user who made the change is taken from the document here, not from the consignment or
    // the file.
    EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aDokument->GetProvedlKdo());
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    // The document carries the answer for the consignment too: TZasilka gets no status, so callers
    // look for the code and text in aDokument.
    aDokument->SetOdpovedKod(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_KOD")));
    aDokument->SetOdpovedPopis(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS")));
    return Result;
}

} // namespace

int FastEDocCreateFile(TRudeIOExecServerMethod *smExec, TEspisSoubor *aSoubor, TEspisXml *aEspisXml)
{
    // Needs an FsDbId, so the content must be in the server file store before the file is
    // registered.
    return EzFileRequest(smExec, aSoubor, aEspisXml, QStringLiteral("SouborZalozeni"));
}

int FastEDocFileNewVersion(TRudeIOExecServerMethod *smExec, TEspisSoubor *aSoubor, TEspisXml *aEspisXml)
{
    // Sends the same parameters as a first registration; the template alone tells the server that
    // the identity belongs to a file it already has.
    return EzFileRequest(smExec, aSoubor, aEspisXml, QStringLiteral("SouborNovaVerze"));
}

// Links two objects by their identities and sends no content, which is why FsDbId is not checked
// here. The answer is stored in the document, while the file object stays unchanged.
int FastEDocFileAddToDocument(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TEspisSoubor *aSoubor, TEspisXml *aEspisXml)
{
    if (aDokument->ZdrojID().isEmpty() || aDokument->HodnotaID().isEmpty() || aSoubor->HodnotaID().isEmpty() ||
        aSoubor->ZdrojID().isEmpty())
        return -1;
    aDokument->SetOdpovedKod(QString());
    aDokument->SetOdpovedPopis(QString());
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("SouborVlozitKDokumentu"));
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), aDokument->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_ZDROJ_ID"), aSoubor->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_HODNOTA_ID"), aSoubor->HodnotaID());
    // The file's role in the document is sent as the service's word; kinds without a word of their
    // own go as "enclosure".
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_META_TYPE"), TypPrilohyToESPIS(aSoubor->TypPrilohy()));
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_DESCRIPTION"), EncodeXmlElements(aSoubor->Popis()));
    // Unlike in the consignment requests, the acting user comes from the file, although the answer
    // goes to the document.
    EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aSoubor->GetProvedlKdo());
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    aDokument->SetOdpovedKod(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_KOD")));
    aDokument->SetOdpovedPopis(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS")));
    return Result;
}

// Asks for the content by the file's identity and loads it into the same object. A return of 0
// means that the answer came and its content was decoded.
int FastEDocDownloadFile(TRudeIOExecServerMethod *smExec, TEspisSoubor *aEspisSoubor, TEspisXml *aEspisXml)
{
    if (aEspisSoubor->HodnotaID().isEmpty() || aEspisSoubor->ZdrojID().isEmpty())
        return -1;
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("SouborZadost_1"));
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_ZDROJ_ID"), aEspisSoubor->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_SOUBOR_HODNOTA_ID"), aEspisSoubor->HodnotaID());
    // The user is optional in this request: without a person id (-1) the parameter is not added at
    // all.
    if (aEspisSoubor->ProvedlKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aEspisSoubor->GetProvedlKdo());
    // The content comes back as an additional output, so it is declared before the call along with
    // the standard ones.
    EspisAddOutput(P, QStringLiteral("ESPIS_SOUBOR_TELO_BASE64"));
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    // On failure the method leaves before LoadFromBase64, so content already held by the object is
    // not touched.
    if (Result != 0)
        return Result;
    try {
        // Base64 consists of ASCII characters, so the conversion to Latin-1 loses nothing. An
        // ESpisovka error becomes -1; other exceptions pass to the caller.
        aEspisSoubor->LoadFromBase64(EspisOutput(P, QStringLiteral("ESPIS_SOUBOR_TELO_BASE64")).toLatin1());
    } catch (const ESpisovka &) {
        // The answer came but its content is damaged: the file did not arrive, the reason is in
        // SpisovkaLastError.
        return -1;
    }
    return Result;
}

int FastEDocUpdateDispatch(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                           TEspisSouborList *aSouborList, TEspisXml *aEspisXml)
{
    // The last argument selects the dispatch side: the consignment must have both VypraveniZdrojID
    // and VypraveniHodnotaID.
    return EzConsignment(smExec, aDokument, aSubjekt, aZasilka, aSouborList, aEspisXml, true);
}

int FastEDocUpdateDelivery(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                           TEspisSouborList *aSouborList, TEspisXml *aEspisXml)
{
    // The delivery side: DoruceniDbId must be set, and the subject is written as the sender.
    return EzConsignment(smExec, aDokument, aSubjekt, aZasilka, aSouborList, aEspisXml, false);
}
