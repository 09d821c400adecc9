// The requests of documents and case files: registering (alone, with a new case file, or a case
// file around a registered document), the profile, owners, filing into a case file and changes.
#include "program/records/SpisovkaEspisRequests.h"

#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisCore.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaZasilka.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"

namespace {

QString EdPath(const QString &aBase, const QString &aRest)
{
    return aBase + QLatin1Char('|') + aRest;
}

// The subject and consignment of a full registration below the document profile aP.
void EdSubjectAndConsignment(TZpParams *P, const QString &aP, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                             bool aCutNotes)
{
    const TDruhDokumentu Druh = aDokument->Druh();
    switch (Druh) {
    case ddVlastni:
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_DORUCENI"), EdPath(aP, QStringLiteral("Doruceni")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_VYPRAVENI"), EdPath(aP, QStringLiteral("Vypraveni")));
        break;
    case ddDoruceny:
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SOUVISEJICI_SUBJEKTY"), EdPath(aP, QStringLiteral("SouvisejiciSubjekty")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_VYPRAVENI"), EdPath(aP, QStringLiteral("Vypraveni")));
        break;
    case ddVlastniSVypravenim:
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SOUVISEJICI_SUBJEKTY"), EdPath(aP, QStringLiteral("SouvisejiciSubjekty")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_DORUCENI"), EdPath(aP, QStringLiteral("Doruceni")));
        break;
    default:
        break;
    }
    const bool Zasilka = Druh == ddDoruceny || Druh == ddVlastniSVypravenim;
    const QString S = Druh == ddDoruceny ? EdPath(aP, QStringLiteral("Doruceni|Odesilatel|Subjekt"))
                      : Druh == ddVlastniSVypravenim ? EdPath(aP, QStringLiteral("Vypraveni|Adresat|Subjekt"))
                                                     : EdPath(aP, QStringLiteral("SouvisejiciSubjekty|SouvisejiciSubjekt|Subjekt"));
    const QString A = Druh == ddDoruceny ? EdPath(aP, QStringLiteral("Doruceni|Odesilatel|Adresa"))
                                         : EdPath(aP, QStringLiteral("Vypraveni|Adresat|Adresa"));
    const QString Z = Druh == ddDoruceny ? EdPath(aP, QStringLiteral("Doruceni|ZasilkaInfo"))
                                         : EdPath(aP, QStringLiteral("Vypraveni|ZasilkaInfo"));
    const auto Note = [aCutNotes](const QString &aText) {
        return aCutNotes ? EspisEscapedCut(aText, 255) : EncodeXmlElements(aText);
    };

    if (Zasilka || (Druh == ddVlastni && aSubjekt->SubjektJeVyplnen())) {
        const TTypSubjektu Typ = aSubjekt->TypSubjektu();
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_TYP"), TypSubjektuToESPIS(Typ));
        if (aSubjekt->DatumNarozeni() != cNullDateTime)
            EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_DATUM_NAROZENI"), DatumProXml(aSubjekt->DatumNarozeni()));
        else
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_DATUM_NAROZENI"), EdPath(S, QStringLiteral("DatumNarozeni")));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_JMENO"), EncodeXmlElements(aSubjekt->Jmeno()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_PRIJMENI"), EncodeXmlElements(aSubjekt->Prijmeni()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_TITUL_PRED"), EncodeXmlElements(aSubjekt->TitulPred()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_TITUL_ZA"), EncodeXmlElements(aSubjekt->TitulZa()));
        EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_POZNAMKA"), Note(aSubjekt->Poznamka()));
        const bool Firma = Typ == tsPravnicka || Typ == tsOsvc;
        if (Firma) {
            EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_OBCHODNI_NAZEV"), EncodeXmlElements(aSubjekt->ObchodniNazev()));
            if (!aSubjekt->IC().isEmpty())
                EspisAddStr(P, QStringLiteral("ESPIS_SUBJEKT_IC"), aSubjekt->IC());
            else
                EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_IC"), EdPath(S, QStringLiteral("IC")));
        } else {
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_OBCHODNI_NAZEV"), EdPath(S, QStringLiteral("ObchodniNazev")));
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_IC"), EdPath(S, QStringLiteral("IC")));
        }
        if (!aSubjekt->PripojitPostovniAdresu() && !aSubjekt->PripojitElektronickouAdresu() && !aSubjekt->PripojitDatovouSchranku()) {
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_ADRESY"), EdPath(S, QStringLiteral("Adresy")));
        } else {
            if (aSubjekt->PripojitPostovniAdresu()) {
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_OBEC"), EncodeXmlElements(aSubjekt->AdrPostObec()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_CAST_OBCE"), EncodeXmlElements(aSubjekt->AdrPostCastObce()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_MESTSKA_CAST"), EncodeXmlElements(aSubjekt->AdrPostMestskaCast()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_ULICE"), EncodeXmlElements(aSubjekt->AdrPostUlice()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_EVIDENCNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostEvidencniCislo()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_ORIENTACNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostOrientacniCislo()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_POPISNE_CISLO"), EncodeXmlElements(aSubjekt->AdrPostPopisneCislo()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_PSC"), EncodeXmlElements(aSubjekt->AdrPostPSC()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_ZEME"), EncodeXmlElements(aSubjekt->AdrPostZeme()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_POZNAMKA"), Note(aSubjekt->AdrPostPoznamka()));
                EspisAddStr(P, QStringLiteral("ESPIS_SUBADR_TYP"), aSubjekt->AdrPostTypAdresy());
                if (aSubjekt->AdrPostZeme().isEmpty())
                    EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_ADRESY_POSTOVNI_ZEME"),
                                EdPath(S, QStringLiteral("Adresy|AdresaPostovni|Zeme")));
            } else {
                EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_ADRESA_POSTOVNI"), EdPath(S, QStringLiteral("Adresy|AdresaPostovni")));
            }
            if (aSubjekt->PripojitDatovouSchranku())
                EspisAddStr(P, QStringLiteral("ESPIS_DSSUBADR_DSID"), EncodeXmlElements(aSubjekt->AdrDatovaSchrankaId()));
            else
                EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_ADRESA_DAT_SCHRANKA"), EdPath(S, QStringLiteral("Adresy|AdresaDS")));
            if (aSubjekt->PripojitElektronickouAdresu()) {
                EspisAddStr(P, QStringLiteral("ESPIS_ELSUBADR_TYP"), aSubjekt->AdrElTypAdresy());
                EspisAddStr(P, QStringLiteral("ESPIS_ELSUBADR_KONTAKT"), EncodeXmlElements(aSubjekt->AdrElKontakt()));
            } else {
                EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SUBJEKT_ADRESA_EL"), EdPath(S, QStringLiteral("Adresy|AdresaElektronicka")));
            }
        }
    } else {
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_SOUVISEJICI_SUBJEKTY"), EdPath(aP, QStringLiteral("SouvisejiciSubjekty")));
    }

    if (!Zasilka)
        return;
    if (aZasilka->ZaslanoPostou() || aZasilka->ZaslanoOsobne()) {
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_OBEC"), EncodeXmlElements(aSubjekt->AdrPostObec()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_CAST_OBCE"), EncodeXmlElements(aSubjekt->AdrPostCastObce()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_MESTSKA_CAST"), EncodeXmlElements(aSubjekt->AdrPostMestskaCast()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_ULICE"), EncodeXmlElements(aSubjekt->AdrPostUlice()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_EVIDENCNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostEvidencniCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_ORIENTACNI_CISLO"), EncodeXmlElements(aSubjekt->AdrPostOrientacniCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_POPISNE_CISLO"), EncodeXmlElements(aSubjekt->AdrPostPopisneCislo()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_PSC"), EncodeXmlElements(aSubjekt->AdrPostPSC()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_ZEME"), EncodeXmlElements(aSubjekt->AdrPostZeme()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_POZNAMKA"), Note(aSubjekt->AdrPostPoznamka()));
        EspisAddStr(P, QStringLiteral("ESPIS_ADR_TYP"), aSubjekt->AdrPostTypAdresy());
        if (aSubjekt->AdrPostZeme().isEmpty())
            EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADRESA_POSTOVNI_ZEME"), EdPath(A, QStringLiteral("AdresaPostovni|Zeme")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADRESA_DS"), EdPath(A, QStringLiteral("AdresaDS")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADRESA_EL"), EdPath(A, QStringLiteral("AdresaElektronicka")));
    } else if (aZasilka->ZaslanoDatovouSchrankou()) {
        EspisAddStr(P, QStringLiteral("ESPIS_DSADR_DSID"), EncodeXmlElements(aSubjekt->AdrDatovaSchrankaId()));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADRESA_POSTOVNI"), EdPath(A, QStringLiteral("AdresaPostovni")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADRESA_EL"), EdPath(A, QStringLiteral("AdresaElektronicka")));
    } else if (aZasilka->ZaslanoEmailem() || aZasilka->ZaslanoOrkoZpravou() || aZasilka->ZaslanoOrkoPortalem()) {
        EspisAddStr(P, QStringLiteral("ESPIS_ELADR_TYP"), aSubjekt->AdrElTypAdresy());
        EspisAddStr(P, QStringLiteral("ESPIS_ELADR_KONTAKT"), EncodeXmlElements(aSubjekt->AdrElKontakt()));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADRESA_POSTOVNI"), EdPath(A, QStringLiteral("AdresaPostovni")));
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_ADRESA_DS"), EdPath(A, QStringLiteral("AdresaDS")));
    }
    EspisAddZpusobZasilky(P, aZasilka, Z);
    if (aZasilka->DoruceniDatum() != cNullDateTime)
        EspisAddStr(P, QStringLiteral("ESPIS_ZAS_DATUM_DORUCENI"), DatumProXml(aZasilka->DoruceniDatum()));
    if (Druh == ddVlastniSVypravenim) {
        EspisAddStr(P, QStringLiteral("ESPIS_VYPRAVENI_ZDROJ_ID"), aZasilka->VypraveniZdrojID());
        EspisAddStr(P, QStringLiteral("ESPIS_VYPRAVENI_HODNOTA_ID"), aZasilka->VypraveniHodnotaID());
    }
    EspisAddStr(P, QStringLiteral("ESPIS_ZAS_ESPIS_UID"), aZasilka->ZasilkaBarcode());
}

// The document's own parameters up to its state (both full registrations).
void EdDocumentHead(TZpParams *P, TDokument *aDokument)
{
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), aDokument->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_BARCODE"), aDokument->BarCode());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_NAZEV"), EspisEscapedCut(aDokument->NazevEspis(), 100));
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_POPIS"), EspisEscapedCut(aDokument->Popis(), 255));
}

void EdDocumentCounts(TZpParams *P, TDokument *aDokument)
{
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_POZNAMKA"), EspisEscapedCut(aDokument->Poznamka(), 255));
    EspisAddInt(P, QStringLiteral("ESPIS_DOKUMENT_POCET_LISTU"), aDokument->PocetListu());
    EspisAddInt(P, QStringLiteral("ESPIS_DOKUMENT_POCET_PRILOH"), aDokument->PocetPriloh());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_DRUH_PRILOH"), aDokument->DruhPriloh());
    EspisAddInt(P, QStringLiteral("ESPIS_DOKUMENT_POCET_LISTU_PRILOH"), aDokument->PocetListuPriloh());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_STAV"), aDokument->StavDokumentuEspis());
}

void EdSpisParams(TZpParams *P, TSpis *aSpis)
{
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), aSpis->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_BARCODE"), aSpis->BarCode());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_NAZEV"), EspisEscapedCut(aSpis->Nazev(), 100));
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_POPIS"), EspisEscapedCut(aSpis->Popis(), 255));
    if (!aSpis->SpisovaZnacka().isEmpty())
        EspisAddStr(P, QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA"), aSpis->SpisovaZnacka());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_AGENDOVE_CISLO"), EncodeXmlElements(aSpis->AgendoveCislo()));
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_ZNACKA"), EncodeXmlElements(aSpis->Znacka()));
    if (aSpis->DatumVytvoreni() != cNullDateTime)
        EspisAddDateTime(P, QStringLiteral("ESPIS_SPIS_DATUM_CAS_VYTVORENI"), aSpis->DatumVytvoreni());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_SPISOVY_ZNAK"), aSpis->VecnaSkupinaSpisovyZnak());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_POZNAMKA"), EspisEscapedCut(aSpis->Poznamka(), 255));
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_ZPUSOB_VEDENI"), aSpis->ZpusobVedeniEspis());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_STAV"), aSpis->StavSpisuEspis());
    if (aSpis->VlastniKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_SPIS_VLASTNI_KDO"), aSpis->GetVlastniKdo());
}

void EdSpisOutputs(TZpParams *P)
{
    for (const char *Name : {"ESPIS_SPIS_CISLO_JEDNACI", "ESPIS_SPIS_SPISOVA_ZNACKA", "ESPIS_SPIS_DENIK_ROK", "ESPIS_SPIS_DENIK_PORADI",
                             "ESPIS_SPIS_VLASTNI_KDO_OUT"})
        EspisAddOutput(P, QLatin1String(Name));
}

void EdDocumentOutputs(TZpParams *P)
{
    for (const char *Name : {"ESPIS_DOKUMENT_CISLO_JEDNACI", "ESPIS_DOKUMENT_DENIK_ROK", "ESPIS_DOKUMENT_DENIK_PORADI",
                             "ESPIS_DOKUMENT_VLASTNI_KDO_OUT"})
        EspisAddOutput(P, QLatin1String(Name));
}

// The registered case file's numbers and, when it had none, its owner.
void EdSpisFromOutputs(TZpParams *P, TSpis *aSpis)
{
    aSpis->SetCisloJednaci(EspisOutput(P, QStringLiteral("ESPIS_SPIS_CISLO_JEDNACI")));
    aSpis->SetSpisovaZnacka(EspisOutput(P, QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA")));
    aSpis->SetPodaciDenikRok(EspisOutput(P, QStringLiteral("ESPIS_SPIS_DENIK_ROK")).toInt());
    aSpis->SetPodaciDenikPoradi(EspisOutput(P, QStringLiteral("ESPIS_SPIS_DENIK_PORADI")).toInt());
    if (aSpis->VlastniKdoPerID() == -1) {
        const QString User = EspisOutput(P, QStringLiteral("ESPIS_SPIS_VLASTNI_KDO_OUT"));
        aSpis->NastavKompletVlastniKdo(EspisUserToPerID(User), User);
    }
}

void EdDocumentFromOutputs(TZpParams *P, TDokument *aDokument)
{
    aDokument->SetCisloJednaci(EspisOutput(P, QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI")));
    aDokument->SetPodaciDenikRok(EspisOutput(P, QStringLiteral("ESPIS_DOKUMENT_DENIK_ROK")).toInt());
    aDokument->SetPodaciDenikPoradi(EspisOutput(P, QStringLiteral("ESPIS_DOKUMENT_DENIK_PORADI")).toInt());
    if (aDokument->VlastniKdoPerID() == -1) {
        const QString User = EspisOutput(P, QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO_OUT"));
        aDokument->NastavKompletVlastniKdo(EspisUserToPerID(User), User);
    }
}

template <typename T> void EdStatus(TZpParams *P, T *aObject)
{
    aObject->SetOdpovedKod(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_KOD")));
    aObject->SetOdpovedPopis(EspisOutput(P, QStringLiteral("ESPIS_OPERACE_STATUS_POPIS")));
}

template <typename T> void EdClearStatus(T *aObject)
{
    aObject->SetOdpovedKod(QString());
    aObject->SetOdpovedPopis(QString());
}

template <typename T> bool EdHasIdentity(const T *aObject)
{
    return !aObject->ZdrojID().isEmpty() && !aObject->HodnotaID().isEmpty();
}

} // namespace

int FastEDocCreateDokument(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                           TEspisXml *aEspisXml)
{
    aDokument->SetCisloJednaci(QString());
    EdClearStatus(aDokument);
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("DokumentZalozeni_6"));
    const QString Profil = QStringLiteral("Body|DokumentZalozeniRequest|ProfilDokumentu");
    EdDocumentHead(P, aDokument);
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_SPISOVA_ZNACKA"), aDokument->SpisovaZnacka());
    if (aDokument->DatumVytvoreni() != cNullDateTime)
        EspisAddDateTime(P, QStringLiteral("ESPIS_DOKUMENT_DATUM_CAS_VYTVORENI"), aDokument->DatumVytvoreni());
    if (aDokument->VolnyDokument())
        EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_SPISOVY_ZNAK"), aDokument->VecnaSkupinaSpisovyZnak());
    EdDocumentCounts(P, aDokument);
    if (aDokument->VlastniKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO"), aDokument->GetVlastniKdo());
    if (aDokument->ProvedlKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aDokument->GetProvedlKdo());
    if (!aDokument->VolnyDokument())
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_DOKUMENT_VECNA_SKUPINA"), EdPath(Profil, QStringLiteral("VecnaSkupina")));
    EdSubjectAndConsignment(P, Profil, aDokument, aSubjekt, aZasilka, true);
    EdDocumentOutputs(P);
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    EdStatus(P, aDokument);
    if (Result == 0)
        EdDocumentFromOutputs(P, aDokument);
    return Result;
}

int FastEDocCreateSpisSDokumentUplny(TRudeIOExecServerMethod *smExec, TSpis *aSpis, TDokument *aDokument, TSubjekt *aSubjekt,
                                     TZasilka *aZasilka, TEspisXml *aEspisXml)
{
    aSpis->SetCisloJednaci(QString());
    EdClearStatus(aSpis);
    aDokument->SetCisloJednaci(QString());
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("SpisDokumentZalozeniUplny_6"));
    EdSpisParams(P, aSpis);
    EdDocumentHead(P, aDokument);
    if (aDokument->SpisovaZnacka().isEmpty())
        aDokument->SetSpisovaZnacka(aSpis->SpisovaZnacka());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_SPISOVA_ZNACKA"), aDokument->SpisovaZnacka());
    if (aDokument->DatumVytvoreni() != cNullDateTime)
        EspisAddDateTime(P, QStringLiteral("ESPIS_DOKUMENT_DATUM_CAS_VYTVORENI"), aDokument->DatumVytvoreni());
    EdDocumentCounts(P, aDokument);
    EspisAddInt(P, QStringLiteral("ESPIS_DOKUMENT_PORADI_VE_SPISU"), aDokument->PoradiVeSpisu());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_STAV_ZARAZENI"), aDokument->StavZarazeniDokumentu());
    if (aDokument->VlastniKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO"), aDokument->GetVlastniKdo());
    if (aSpis->ProvedlKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aSpis->GetProvedlKdo());
    else if (aDokument->ProvedlKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aDokument->GetProvedlKdo());
    EdSubjectAndConsignment(P,
                            QStringLiteral("Body|SpisZalozeniRequest|ProfilSpisu|DokumentyVlozene|DokumentUplnyVlozeny|ProfilDokumentu"),
                            aDokument, aSubjekt, aZasilka, false);
    EdSpisOutputs(P);
    EdDocumentOutputs(P);
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    EdStatus(P, aSpis);
    if (Result == 0) {
        EdSpisFromOutputs(P, aSpis);
        EdDocumentFromOutputs(P, aDokument);
    }
    return Result;
}

int FastEDocCreateSpisSDokumentVlozeny(TRudeIOExecServerMethod *smExec, TSpis *aSpis, TDokument *aDokument, TEspisXml *aEspisXml)
{
    aSpis->SetCisloJednaci(QString());
    EdClearStatus(aSpis);
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("SpisDokumentZalozeniVlozeny_2"));
    EdSpisParams(P, aSpis);
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), aDokument->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddInt(P, QStringLiteral("ESPIS_DOKUMENT_PORADI_VE_SPISU"), aDokument->PoradiVeSpisu());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_STAV_ZARAZENI"), aDokument->StavZarazeniDokumentu());
    if (aSpis->ProvedlKdoPerID() != -1)
        EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aSpis->GetProvedlKdo());
    EdSpisOutputs(P);
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    EdStatus(P, aSpis);
    if (Result == 0)
        EdSpisFromOutputs(P, aSpis);
    return Result;
}

int FastEDocGetDocumentProfile(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TEspisXml *aEspisXml)
{
    if (!EdHasIdentity(aDokument))
        return -1;
    aDokument->SetCisloJednaci(QString());
    EdClearStatus(aDokument);
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("ProfilDokumentuZadost_1"));
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENTID_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENTID_HODNOTA_ID"), aDokument->HodnotaID());
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, false);
    EdStatus(P, aDokument);
    // A document the service does not know ("0010") is an answer, not an error to log.
    if (!SpisovkaLastError.isEmpty() && aDokument->OdpovedKod() != QLatin1String("0010"))
        RaiseExceptionESpisovkaSoft();
    return Result;
}

int FastEDocChangeSpisOwner(TRudeIOExecServerMethod *smExec, TSpis *aSpis, const QString &aNewEspisOwner, TEspisXml *aEspisXml)
{
    if (!EdHasIdentity(aSpis))
        return -1;
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("SpisZmenaZpracovatele_1"));
    EspisAddStr(P, QStringLiteral("ESPIS_NOVY_ZPRACOVATEL"), aNewEspisOwner);
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), aSpis->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_ZDROJ_ID"), aSpis->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aSpis->GetProvedlKdo());
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    EdStatus(P, aSpis);
    return Result;
}

int FastEDocChangeDocumentOwner(TRudeIOExecServerMethod *smExec, TDokument *aDokument, const QString &aNewEspisOwner,
                                TEspisXml *aEspisXml)
{
    if (!EdHasIdentity(aDokument))
        return -1;
    EdClearStatus(aDokument);
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("DokumentZmenaZpracovatele_1"));
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), aDokument->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_NOVY_ZPRACOVATEL"), aNewEspisOwner);
    EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aDokument->GetProvedlKdo());
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    EdStatus(P, aDokument);
    return Result;
}

int FastEDocInsertDocumentIntoSpis(TRudeIOExecServerMethod *smExec, TSpis *aSpis, TDokument *aDokument, TEspisXml *aEspisXml)
{
    if (!EdHasIdentity(aDokument))
        return -1;
    EdClearStatus(aDokument);
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("DokumentVlozeniDoSpisu"));
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_ZDROJ_ID"), aSpis->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_SPIS_HODNOTA_ID"), aSpis->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), aDokument->HodnotaID());
    EspisAddInt(P, QStringLiteral("ESPIS_DOKUMENT_PORADI_VE_SPISU"), aDokument->PoradiVeSpisu());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_STAV_ZARAZENI"), aDokument->StavZarazeniDokumentu());
    EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aDokument->GetProvedlKdo());
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    EdStatus(P, aDokument);
    return Result;
}

int FastEDocUpdateDocument(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TEspisXml *aEspisXml)
{
    if (!EdHasIdentity(aDokument))
        return -1;
    EdClearStatus(aDokument);
    TEspisBusy Busy;
    TZpParams *P = smExec->Params();
    EspisStart(P, QStringLiteral("DokumentUprava_1"));
    const QString Uprava = QStringLiteral("Body|UdalostiRequest|Udalosti|DokumentUprava|ProfilDokumentuUprava");
    const bool Admin = aDokument->ProvedlKdoPerID() == cSpsAdminPerID;
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_ZDROJ_ID"), aDokument->ZdrojID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_HODNOTA_ID"), aDokument->HodnotaID());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_NAZEV"), EspisEscapedCut(aDokument->NazevEspis(), 100));
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_POPIS"), EspisEscapedCut(aDokument->Popis(), 255));
    EspisAddDateTime(P, QStringLiteral("ESPIS_DATUMCASVYTVORENI"), aDokument->DatumVytvoreni());
    if (Admin)
        EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_TYP"), aDokument->TypDokumentuNazev());
    if (aDokument->VolnyDokument())
        EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_SPISOVY_ZNAK"), aDokument->VecnaSkupinaSpisovyZnak());
    EspisAddStr(P, QStringLiteral("ESPIS_DOKUMENT_POZNAMKA"), EspisEscapedCut(aDokument->Poznamka(), 255));
    EspisAddInt(P, QStringLiteral("ESPIS_POCET_LISTU"), aDokument->PocetListu());
    EspisAddInt(P, QStringLiteral("ESPIS_POCET_PRILOH"), aDokument->PocetPriloh());
    EspisAddStr(P, QStringLiteral("ESPIS_DRUH_PRILOH"), aDokument->DruhPriloh());
    EspisAddInt(P, QStringLiteral("ESPIS_POCET_LISTU_PRILOH"), aDokument->PocetListuPriloh());
    EspisAddStr(P, QStringLiteral("ESPIS_PROVEDL_KDO"), aDokument->GetProvedlKdo());
    if (!Admin)
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_DOKUMENT_TYP"), EdPath(Uprava, QStringLiteral("TypDokumentu")));
    if (!aDokument->VolnyDokument())
        EspisRemove(P, QStringLiteral("ESPIS_XML_REM_DOKUMENT_VECNA_SKUPINA"), EdPath(Uprava, QStringLiteral("VecnaSkupina")));
    EspisAddStandardOutputs(P);
    const int Result = FastEDocCore(smExec, aEspisXml, true);
    EdStatus(P, aDokument);
    return Result;
}
