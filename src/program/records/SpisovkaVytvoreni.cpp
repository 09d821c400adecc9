// Registering a document and its case file: the records service first, then the database rows
// that depend on its identifiers, then the links to the module entity; one transaction per
// top-level operation, ended by that operation on every way out.
#include "program/records/SpisovkaVytvoreni.h"

#include "program/records/SpisovkaDbCteni.h"
#include "program/records/SpisovkaDbVazby.h"
#include "program/records/SpisovkaDbZapis.h"
#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaDrzeni.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaModelDb.h"
#include "program/records/SpisovkaNacitani.h"
#include "program/records/SpisovkaPravidla.h"
#include "program/records/SpisovkaProfil.h"
#include "program/records/SpisovkaRecords.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaZasilka.h"
#include "program/records/SpisovkaZasilkaParametry.h"
#include "program/records/SpisovkaZmeny.h"
#include "program/startup/uTamso.h"

#include "platform/StringList.h"

#include <memory>

namespace {

// "Not known yet" for the performer to set back after the operation.
constexpr int cVtNicKObnoveni = -2;

// One step of the action log, stopped on every way out.
class TVtAkce
{
public:
    // The step starts when the object is built and stops when its scope is left, by return or by
    // exception. A step that must end before the next one therefore needs a block of its own
    // around it.
    TVtAkce(TStringList *aLog, const QString &aNazev) : FLog(aLog), FIdx(StartAkce(aLog, aNazev)) {}
    ~TVtAkce() { StopAkce(FLog, FIdx); }
    // A copy would stop the same log step a second time from its own destructor.
    TVtAkce(const TVtAkce &) = delete;
    TVtAkce &operator=(const TVtAkce &) = delete;

private:
    TStringList *FLog;
    int FIdx;
};

// The caller's timings: its trimmed text, then the log's lines, each on a line of its own.
void VtPripojCasy(TStringList *aCasy, const TStringList &aLog)
{
    if (!aCasy)
        return;
    // Earlier text is kept in front, which lets several operations add to one list. With "A"
    // already in the list and a log of "B" and "C" the result is "A\r\nB\r\nC"; with an empty list
    // no separator comes before "B".
    QString t = aCasy->Text().trimmed();
    for (int i = 0; i < aLog.Count(); ++i) {
        if (!t.isEmpty())
            t += QStringLiteral("\r\n");
        t += aLog.Strings(i);
    }
    aCasy->SetText(t);
}

// The identifiers a document needs before it is sent to the records service.
void VtPripravIdentifikatory(TDokument *aDokument, TZasilka *aZasilka)
{
    // A value that is already set is kept; here and below only empty identifiers are filled.
    if (aDokument->HodnotaID().isEmpty())
        aDokument->SetHodnotaID(VratHodnotaID());
    const TDruhDokumentu druh = aDokument->Druh();
    if (druh == ddVlastniSVypravenim) {
        // Both parts of the dispatch identifier have to be complete before the bar code below is
        // joined from them.
        if (aZasilka->VypraveniZdrojID().isEmpty())
            aZasilka->SetVypraveniZdrojID(cZdrojIDZephro);
        if (aZasilka->VypraveniHodnotaID().isEmpty())
            aZasilka->SetVypraveniHodnotaID(VratHodnotaID());
    }
    if (druh == ddDoruceny || druh == ddVlastniSVypravenim) {
        // A dispatched document's consignment takes the dispatch identifier as its bar code. A
        // delivered one has no such identifier, so an empty bar code is built from cZdrojIDZephro
        // and a newly drawn value.
        if (druh == ddVlastniSVypravenim && aZasilka->ZasilkaBarcode().isEmpty())
            aZasilka->SetZasilkaBarcode(aZasilka->VypraveniZdrojID() + aZasilka->VypraveniHodnotaID());
        if (aZasilka->ZasilkaBarcode().isEmpty())
            aZasilka->SetZasilkaBarcode(cZdrojIDZephro + VratHodnotaID());
    }
}

// The dispatch or delivery row of a new document.
bool VtVytvorZasilkuDB(TStringList *aLog, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka)
{
    const TDruhDokumentu druh = aDokument->Druh();
    // ddVlastni gets a dispatch row as well, although VtPripravIdentifikatory fills no dispatch
    // identifiers for it. NevytvaretVypraveni suppresses the row for both kinds.
    if ((druh == ddVlastniSVypravenim || druh == ddVlastni) && !aDokument->NevytvaretVypraveni()) {
        TVtAkce a(aLog, QStringLiteral("Vytvářím vypravení dokumentu v DB"));
        return QueryCreateParametryVypraveni(aDokument->DbId(), aSubjekt, aZasilka);
    }
    if (druh == ddDoruceny) {
        TVtAkce a(aLog, QStringLiteral("Vytvářím doručení dokumentu v DB"));
        return QueryCreateParametryDoruceni(aDokument->DbId(), aSubjekt, aZasilka);
    }
    // No row is due here, which counts as success so that the callers go on with their next step.
    return true;
}

// A repeated print of a document the same report registered: its changes and its consignment are
// saved while it is still open and has never gone to the dispatch office.
bool VtOpakovanyTisk(TStringList *aLog, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka)
{
    // Read once, because it both refuses the save and picks the message: when the document was
    // handed over and is closed too, the user is told of the handover.
    const bool predan = DokumentUzNekdyPredanNaVypravnu(aDokument->DbId());
    if (aDokument->StavDokumentu() != dsNevyrizen || predan) {
        if (predan)
            RaiseEspisError(QStringLiteral("Nelze uložit změny v dokumentu \"%s\" protože dokument byl již předán výpravně."),
                            {aDokument->Nazev()}, false);
        else
            RaiseEspisError(QStringLiteral("Nelze uložit změny v dokumentu \"%s\" protože dokument je ve stavu \"%s\"."),
                            {aDokument->Nazev(), aDokument->StavDokumentuNazev()}, false);
        return false;
    }
    bool r;
    {
        TVtAkce a(aLog, QStringLiteral("Ukládám změny v dokumentu v DB a ESPIS"));
        r = UlozZmenyDokumentu(aDokument, false);
    }
    if (!r)
        return false;
    switch (aDokument->Druh()) {
    case ddDoruceny:
        // An id of -1 means that the row was not loaded into the object. If it is still -1 after
        // the load, there is no consignment to update and the changes saved above are the whole
        // result.
        if (aZasilka->DoruceniDbId() == -1)
            DoruceniNactiParametryZasilky(aDokument->DbId(), aZasilka);
        if (aZasilka->DoruceniDbId() == -1)
            return true;
        return UlozZmenyParametruDoruceni(aDokument, aSubjekt, aZasilka, false);
    case ddVlastniSVypravenim:
    case ddVlastni:
        if (aZasilka->VypraveniDbId() == -1)
            VypraveniNactiParametryZasilky(aDokument->DbId(), aZasilka);
        if (aZasilka->VypraveniDbId() == -1)
            return true;
        if (aZasilka->VypraveniPredanoVypravne()) {
            // The dispatch office has the old dispatch: the changes go to a new one.
            const QString chyba = VytvorNoveVypraveni(aDokument->DbId(), aZasilka->ZpusobManipulaceAsString(), aZasilka->DruhZasilky(),
                                                      aZasilka->PostovniSluzba(), aZasilka->ZpusobZachazeniAsString(),
                                                      aZasilka->VypravnaZkratka(), aSubjekt);
            if (chyba.isEmpty()) {
                // The id is dropped and the parameters are read again, so that the save below
                // works with what the database now gives for this document instead of the dispatch
                // already handed over.
                aZasilka->SetVypraveniDbId(-1);
                VypraveniNactiParametryZasilky(aDokument->DbId(), aZasilka);
            }
        }
        return UlozZmenyParametruVypraveni(aDokument, aSubjekt, aZasilka, false);
    default:
        // Reached only with r true, since a failed save has returned above.
        return r;
    }
}

// Commit or roll back by the result; after a rollback the records service's "not held" refusal
// becomes the text for the user.
void VtUkonciTransakci(bool aResult, bool aTriTexty)
{
    if (aResult) {
        Commit();
    } else {
        RollBack();
        PrevedChybuDrzeniZephra(aTriTexty);
    }
}

} // namespace

// Decides between four paths: a free document, a document for an existing case file, a new case
// file around a document already in the database, and both new. The first two are handed to
// VytvorDokumentBezSpisu and VytvorDokument; the other two do their steps here. The inner lambda
// only sets Result and the error text, and zavri turns them into a commit or a rollback.
bool VytvorSpisADokument(TSpis *aSpis, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, int aNovyVlastnikSpisuId,
                         int aProvedlKdoPerId, TStringList *aCasy)
{
    bool Result = false;
    SpisovkaLastError.clear();
    // The marker is -2 because -1 already stands for "no person given" in the person ids handled
    // here.
    int provedlObnovit = cVtNicKObnoveni;

    // The three checks return texts that are joined, so one message can hold the complaints about
    // the case file, the document and the subject together. An empty string means that all passed;
    // otherwise the function leaves before anything is written.
    SpisovkaLastError = aSpis->JeValidniProESPIS() + aDokument->JeValidniProESPIS() +
                        JeValidniProESPIS(aSubjekt, UrciZpusobZasilky(aDokument->Druh(), aZasilka));
    if (!SpisovkaLastError.isEmpty())
        return false;

    // Both flags start from the ids the caller supplied and may turn true below when a lookup
    // finds the row. From then on they, and not the original ids, choose the path.
    bool dokumentVDB = aDokument->DbId() != -1;
    bool spisVDB = aSpis->DbId() != -1;
    TSpisovkaDm d;
    TStringList log;

    // Captures by reference, so it sees the values of Result, provedlObnovit and log at the moment
    // it is called. aException keeps it from raising an error of its own while the catch block is
    // passing on another exception.
    const auto zavri = [&](bool aException) {
        if (Result) {
            Commit();
        } else {
            RollBack();
            PrevedChybuDrzeniZephra(true);
            if (!aException && !SpisovkaLastError.isEmpty())
                RaiseExceptionESpisovkaSoft();
        }
        if (provedlObnovit != cVtNicKObnoveni) {
            aSpis->SetProvedlKdoPerID(provedlObnovit);
            aDokument->SetProvedlKdoPerID(provedlObnovit);
        }
        VtPripojCasy(aCasy, log);
    };

    try {
        // The lambda is called at once. A return inside it leaves only the lambda, so every early
        // exit still reaches zavri, and with Result still false it ends in a rollback.
        [&] {
            // A document the records service already has (a delivered one, as a rule).
            if (!dokumentVDB && !aDokument->ZdrojID().isEmpty() && !aDokument->HodnotaID().isEmpty()) {
                // The database is asked first by bar code. Only when it does not know the
                // document, and the document is not yet marked as existing in the records service,
                // is the profile loaded from there.
                if (ExistujeDokumentBarcode(aDokument->BarCode())) {
                    dokumentVDB = true;
                    NactiParametryDokumentuPodleBarcodeDokumentu(aDokument, false, false);
                    // Worked out again after the load, because the load may have changed the
                    // identifiers: the document counts as existing there only with both of them
                    // filled.
                    aDokument->SetExistujeVeSpisovce(!aDokument->ZdrojID().isEmpty() && !aDokument->HodnotaID().isEmpty());
                    // The document is already filed, so its own case file replaces what the caller
                    // put into aSpis, and the search by module entity below is skipped.
                    if (ExistujeSpisDokumentBarcode(aDokument->BarCode())) {
                        spisVDB = true;
                        NactiParametrySpisuPodleBarcodeDokumentu(aDokument->BarCode(), aSpis);
                    }
                } else if (!aDokument->ExistujeVeSpisovce() && NactiProfilDokumentu(aDokument, false)) {
                    // The caller passes one consignment and one subject, so a profile can fill
                    // them only when it holds exactly one. With 2 the operation is refused, with 1
                    // both objects are overwritten, and with 0 the caller's values stay.
                    const int pocet = aDokument->Zasilky()->Count();
                    if (pocet > 1) {
                        RaiseEspisError(QStringLiteral("Dokument \"%s\" nelze v Zephru zaevidovat, protože obsahuje více zásilek (%d)!"),
                                        {aDokument->BarCode(), QString::number(pocet)}, true);
                        return;
                    }
                    if (pocet == 1) {
                        aZasilka->Assign(aDokument->Zasilky()->Items(0));
                        aSubjekt->Assign(aDokument->Zasilky()->Items(0)->Subjekt());
                    }
                    aDokument->SetExistujeVeSpisovce(true);
                }
            }

            // A report that files free documents.
            if (aDokument->TiskovaSestavaID() != -1 && SestavaVytvoritDokumentBezSpisu(aDokument->TiskovaSestavaID())) {
                // A free document has no case file to give it a subject group, so it takes the
                // group from aSpis before that object is left aside.
                aDokument->SetVecnaSkupinaId(aSpis->VecnaSkupinaId());
                aDokument->SetVecnaSkupinaSpisovyZnak(aSpis->VecnaSkupinaSpisovyZnak());
                TVtAkce a(&log, QStringLiteral("Vytvarim dokument bez spisu"));
                // The call ends the transaction itself and gets this log as its aCasy, so its
                // steps appear among the caller's timings too.
                Result = VytvorDokumentBezSpisu(aDokument, aSubjekt, aZasilka, &log);
                return;
            }

            // The case file of the module entity, and its owner.
            if (!spisVDB && QueryOpenSpisPodleVazby(d.dm, aSpis)) {
                aSpis->SetDbId(GetIntField(d.dm, QStringLiteral("spis_id"), -1));
                aSpis->SetHodnotaID(GetStrField(d.dm, QStringLiteral("hodnota_id"), QString()));
                aSpis->SetZdrojID(GetStrField(d.dm, QStringLiteral("zdroj_id"), QString()));
                aSpis->SetNazev(GetStrField(d.dm, QStringLiteral("spis_nazev"), QString()));
                aSpis->SetAgendoveCislo(GetStrField(d.dm, QStringLiteral("agendove_cislo"), QString()));
                aSpis->SetPodaciDenikNazev(GetStrField(d.dm, QStringLiteral("podaci_denik"), QString()));
                aSpis->SetPodaciDenikRok(GetIntField(d.dm, QStringLiteral("podaci_denik_rok"), -1));
                aSpis->SetPodaciDenikPoradi(GetIntField(d.dm, QStringLiteral("podaci_denik_poradi"), -1));
                aSpis->NastavKompletVlastniKdo(GetIntField(d.dm, QStringLiteral("vlastni_kdo_id"), -1),
                                               GetStrField(d.dm, QStringLiteral("vlastni_kdo"), QString()));
                aSpis->SetCisloJednaci(GetStrField(d.dm, QStringLiteral("spis_cislo_jednaci"), QString()));
                aSpis->SetSpisovaZnacka(GetStrField(d.dm, QStringLiteral("spisova_znacka"), QString()));
                // Only 1 means held; a missing value reads as -1 and so counts as not held.
                aSpis->SetDrzeniZephrem(GetIntField(d.dm, QStringLiteral("drzeni_zephrem"), -1) == 1);
                spisVDB = true;
            }
            int provedl = aProvedlKdoPerId;
            // An owner of -1 means that the caller named none, and EspisUserToPerID then supplies
            // the person.
            int novyVlastnik = aNovyVlastnikSpisuId != -1 ? aNovyVlastnikSpisuId : EspisUserToPerID(QString());
            if (spisVDB) {
                // Checked before the change of owner and the filing, since both work on a case
                // file that has to be held.
                if (!SpisVDrzeniZephra(aSpis->DbId())) {
                    RaiseErrorSpisNeniVDrzeniZephra(aSpis->DbId());
                    return;
                }
                // The special account does not take over an existing case file. Setting -1 skips
                // the transfer below, the administrator becomes the performer, and the document
                // takes the owner the case file already has.
                if (novyVlastnik == cSpecialniUcetPerID) {
                    novyVlastnik = -1;
                    provedl = cSpsAdminPerID;
                    aDokument->NastavKompletVlastniKdo(aSpis->VlastniKdoPerID(), aSpis->GetVlastniKdo());
                }
                if (novyVlastnik > 0 && novyVlastnik != aSpis->VlastniKdoPerID()) {
                    // Without a report the transfer goes ahead; with one, the report's setting
                    // decides.
                    if (aDokument->TiskovaSestavaID() == -1 || SestavaPredatVlastnictviSpisu(aDokument->TiskovaSestavaID())) {
                        const QString chyba = ZmenitZpracovateleSpisu(aSpis->DbId(), novyVlastnik, cSpsAdminPerID, true);
                        if (!chyba.isEmpty()) {
                            SpisovkaLastError = chyba;
                            return;
                        }
                        aSpis->SetProvedlKdoPerID(novyVlastnik);
                        aDokument->SetProvedlKdoPerID(novyVlastnik);
                    } else {
                        // The owner stays, and the administrator performs the operation instead.
                        // The document's performer is remembered here so that zavri can put it
                        // back into both objects afterwards.
                        provedlObnovit = aDokument->ProvedlKdoPerID();
                        provedl = cSpsAdminPerID;
                    }
                }
            } else if (novyVlastnik == cSpecialniUcetPerID) {
                // A new case file has no earlier owner to keep, so for the special account the
                // administrator becomes both performer and owner.
                provedl = cSpsAdminPerID;
                aSpis->SetVlastniKdoPerID(cSpsAdminPerID);
                aDokument->SetVlastniKdoPerID(cSpsAdminPerID);
            } else {
                aSpis->SetProvedlKdoPerID(novyVlastnik);
                aDokument->SetProvedlKdoPerID(novyVlastnik);
                aSpis->SetVlastniKdoPerID(novyVlastnik);
                aDokument->SetVlastniKdoPerID(novyVlastnik);
            }
            // A performer chosen above or given by the caller has the last word, while the owner
            // is left alone. For a new case file with new owner 12 and aProvedlKdoPerId 7 the
            // owner is 12 and the performer 7; with -1 the performer stays 12.
            if (provedl != -1) {
                aSpis->SetProvedlKdoPerID(provedl);
                aDokument->SetProvedlKdoPerID(provedl);
            }

            if (spisVDB) {
                if (!dokumentVDB && aDokument->SpisovaZnacka().isEmpty())
                    aDokument->SetSpisovaZnacka(aSpis->SpisovaZnacka());
                TVtAkce a(&log, QStringLiteral("Vytvarim dokument"));
                // The owner is passed as -1 because any transfer was settled above;
                // VlozDokumentDoSpisu changes the owner only for ids from 1 up. This call ends the
                // transaction itself.
                Result = VytvorDokument(aDokument, aSubjekt, aZasilka, aSpis->DbId(), -1, &log);
                return;
            }

            if (dokumentVDB) {
                {
                    TVtAkce a(&log, QStringLiteral("Kontroluji, jestli dokument patri do nejakeho jineho spisu"));
                    // The document would otherwise end up in two case files, so this is checked
                    // before the records service is asked to create anything.
                    if (PatriDokumentDoNejakehoSpisu(aDokument->DbId())) {
                        SpisovkaLastError =
                            QStringLiteral("Dokument \"%1\" nelze vložit do nového spisu, protože už je do nějakého spisu zařazen!")
                                .arg(aDokument->Nazev());
                        return;
                    }
                }
                if (aSpis->HodnotaID().isEmpty())
                    aSpis->SetHodnotaID(VratHodnotaID());
                {
                    TVtAkce a(&log, QStringLiteral("Vytvářím spis s vloženým dokumentem v ESPIS"));
                    // Zero means success. Any other code leaves with Result still false, before a
                    // database row for the case file is written.
                    if (FastEDocCreateSpisSDokumentVlozeny(d.dm->smExec, aSpis, aDokument) != 0)
                        return;
                }
                {
                    TVtAkce a(&log, QStringLiteral("Vytvářím spis v DB"));
                    // The case file's row comes first, because the assignment of the document
                    // below needs aSpis->DbId().
                    if (!QueryCreateSpis(aSpis))
                        return;
                }
                {
                    TVtAkce a(&log, QStringLiteral("Propojuji dokument se spisem v DB"));
                    if (!QueryCreatePrirazeniDokumentuDoSpisu(aSpis->DbId(), aDokument))
                        return;
                }
                {
                    TVtAkce a(&log, QStringLiteral("Vytvářím vazbu spisu na modul v DB"));
                    if (!QueryCreateVazbaSpisuNaModul(aSpis))
                        return;
                }
                TVtAkce a(&log, QStringLiteral("Aktualizuji spisovou značku dokumentu v DB"));
                Result = DoplnSpisovouZnackuDokumentuDB(aDokument->DbId(), false);
                return;
            }

            // Neither exists: the case file with the whole document, in the records service first.
            if (aSpis->HodnotaID().isEmpty())
                aSpis->SetHodnotaID(VratHodnotaID());
            // A document the records service already has keeps its identifiers; new ones would no
            // longer match its record there.
            if (!aDokument->ExistujeVeSpisovce())
                VtPripravIdentifikatory(aDokument, aZasilka);
            // An existing document is only put into the new case file. An unknown one is sent
            // whole, together with its subject and consignment, in the same request.
            if (aDokument->ExistujeVeSpisovce()) {
                TVtAkce a(&log, QStringLiteral("Vytvářím spis s vloženým dokumentem v ESPIS"));
                if (FastEDocCreateSpisSDokumentVlozeny(d.dm->smExec, aSpis, aDokument) != 0)
                    return;
            } else {
                TVtAkce a(&log, QStringLiteral("Vytvářím spis s úplným dokumentem v ESPIS"));
                if (FastEDocCreateSpisSDokumentUplny(d.dm->smExec, aSpis, aDokument, aSubjekt, aZasilka) != 0)
                    return;
            }
            {
                TVtAkce a(&log, QStringLiteral("Vytvářím spis v DB"));
                if (!QueryCreateSpis(aSpis))
                    return;
            }
            {
                TVtAkce a(&log, QStringLiteral("Vytvářím dokument v DB"));
                // The document's row has to precede the consignment row, which is written with
                // aDokument->DbId().
                if (!QueryCreateDokument(aDokument))
                    return;
            }
            {
                TVtAkce a(&log, QStringLiteral("Aktualizuji spisovou značku dokumentu v DB"));
                if (!QueryModifySpisovaZnackaDokumentu(aSpis->DbId(), aDokument))
                    return;
            }
            if (!VtVytvorZasilkuDB(&log, aDokument, aSubjekt, aZasilka))
                return;
            {
                TVtAkce a(&log, QStringLiteral("Propojuji dokument se spisem v DB"));
                if (!QueryCreatePrirazeniDokumentuDoSpisu(aSpis->DbId(), aDokument))
                    return;
            }
            {
                TVtAkce a(&log, QStringLiteral("Vytvářím vazbu spisu na modul v DB"));
                if (!QueryCreateVazbaSpisuNaModul(aSpis))
                    return;
            }
            if (aDokument->ExistujeVeSpisovce() && aDokument->TypDokumentuNazev() != cTypDokumentuNazev_Zephro) {
                TVtAkce a(&log, QStringLiteral("Nastavuji typ dokumentu na ZEPHRO v DB a ESPIS"));
                // Here the change of type decides the result: if it fails, zavri rolls back the
                // rows written above. VytvorDokument ignores the same result.
                Result = NastavTypDokumentuZephro(aDokument, cSpsAdminPerID, false);
                return;
            }
            Result = true;
        }();
    } catch (...) {
        // Result may have been set before the exception came, and zavri would then commit.
        Result = false;
        zavri(true);
        throw;
    }
    // Stands outside the try, so an exception raised while closing does not enter the catch block
    // and end the transaction a second time.
    zavri(false);
    return Result;
}

// Updates the document when this is a repeated print, otherwise registers what is still absent in
// the records service and then in the database, and files it if a case file is given. The lambda's
// result alone decides between commit and rollback.
bool VytvorDokument(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, int aSpisDbId, int aNovyVlastnikSpisuId,
                    TStringList *aCasy)
{
    bool Result = false;
    TStringList log;
    TSpisovkaDm d;
    try {
        Result = [&]() -> bool {
            // ZalozitNovy forces a new document. Otherwise a document found in this case file for
            // the same print group is updated, and no second one is created.
            if (aSpisDbId != -1 && !aDokument->ZalozitNovy() && QueryOpenDokumentVeSpisuPodleTiskoveSkupiny(d.dm, aSpisDbId, aDokument)) {
                NastavParametryDokumentuProOpakovanyTisk(aDokument, d.dm);
                return VtOpakovanyTisk(&log, aDokument, aSubjekt, aZasilka);
            }
            if (!aDokument->ExistujeVeSpisovce()) {
                VtPripravIdentifikatory(aDokument, aZasilka);
                TVtAkce a(&log, QStringLiteral("Vytvářím dokument v ESPIS"));
                if (FastEDocCreateDokument(d.dm->smExec, aDokument, aSubjekt, aZasilka) != 0)
                    return false;
            }
            // A document that already has its row skips the consignment row too and goes straight
            // to filing.
            if (aDokument->DbId() == -1) {
                {
                    TVtAkce a(&log, QStringLiteral("Vytvářím dokument v DB"));
                    if (!QueryCreateDokument(aDokument))
                        return false;
                }
                if (!VtVytvorZasilkuDB(&log, aDokument, aSubjekt, aZasilka))
                    return false;
            }
            if (aSpisDbId < 1)
                return true;
            if (aDokument->ExistujeVeSpisovce() && aDokument->TypDokumentuNazev() != cTypDokumentuNazev_Zephro) {
                // The type does not decide the filing.
                TVtAkce a(&log, QStringLiteral("Nastavuji typ dokumentu na ZEPHRO v DB a ESPIS"));
                NastavTypDokumentuZephro(aDokument, cSpsAdminPerID, false);
            }
            TVtAkce a(&log, QStringLiteral("Vkládám dokument do spisu v DB a ESPIS"));
            // Filed without a commit of its own, so that the document's rows and its place in the
            // case file are committed or rolled back together below.
            return VlozDokumentDoSpisu(aSpisDbId, aDokument, false, aNovyVlastnikSpisuId);
        }();
    } catch (...) {
        VtUkonciTransakci(false, true);
        VtPripojCasy(aCasy, log);
        throw;
    }
    VtUkonciTransakci(Result, true);
    VtPripojCasy(aCasy, log);
    return Result;
}

// Registers a document linked straight to the module entity, without a case file. A repeated print
// is looked for first; failing that, the document goes to the records service, then its row, its
// module link and its consignment are written, in that order.
bool VytvorDokumentBezSpisu(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, TStringList *aCasy)
{
    bool Result = false;
    TStringList log;
    TSpisovkaDm d;
    try {
        Result = [&]() -> bool {
            // The flag also matters later: when the document is filed after all,
            // VlozDokumentDoSpisu_DB uses it to decide whether the free document's settings and
            // link must be removed.
            aDokument->SetVolnyDokument(true);
            if (aDokument->DbId() == -1 && !aDokument->ZalozitNovy())
                aDokument->SetDbId(VolnyDokumentIdPodleVazby(aDokument->Vazba()));
            if (!aDokument->ZalozitNovy() && QueryOpenDokumentVolnyVazbaTiskovaSkupina(d.dm, aDokument)) {
                NastavParametryDokumentuProOpakovanyTisk(aDokument, d.dm);
                return VtOpakovanyTisk(&log, aDokument, aSubjekt, aZasilka);
            }
            // The id found through the module link belongs to a document that did not match this
            // print, so it is dropped and the steps below work on a new document.
            aDokument->SetDbId(-1);
            if (!aDokument->ExistujeVeSpisovce()) {
                VtPripravIdentifikatory(aDokument, aZasilka);
                TVtAkce a(&log, QStringLiteral("Vytvářím dokument v ESPIS"));
                if (FastEDocCreateDokument(d.dm->smExec, aDokument, aSubjekt, aZasilka) != 0)
                    return false;
            }
            {
                TVtAkce a(&log, QStringLiteral("Vytvářím dokument v DB"));
                if (!QueryCreateDokument(aDokument))
                    return false;
            }
            {
                TVtAkce a(&log, QStringLiteral("Vytvářím vazbu dokumentu na modul v DB"));
                if (!QueryCreateVazbaVolnehoDokumentuNaModul(aDokument))
                    return false;
            }
            return VtVytvorZasilkuDB(&log, aDokument, aSubjekt, aZasilka);
        }();
    } catch (...) {
        VtUkonciTransakci(false, false);
        VtPripojCasy(aCasy, log);
        throw;
    }
    VtUkonciTransakci(Result, false);
    VtPripojCasy(aCasy, log);
    return Result;
}

// Loads the case file by id, changes its owner if asked, files the document in the database and
// then in the records service, and finally marks the link as existing there. VytvorDokument calls
// it without aDoCommit and ends the transaction itself.
bool VlozDokumentDoSpisu(int aSpisId, TDokument *aDokument, bool aDoCommit, int aNovyVlastnikSpisuId)
{
    auto spis = std::make_unique<TSpis>();
    spis->SetDbId(aSpisId);
    bool Result = false;
    {
        TSpisovkaDm d;
        if (!QueryOpenSpisPodleDbID(d.dm, aSpisId, aDokument->BarCode())) {
            RaiseErrorNepodariloSeZiskatInformaceOSpisu(aSpisId);
            return false;
        }
        spis->SetZdrojID(GetStrField(d.dm, QStringLiteral("zdroj_id"), QString()));
        spis->SetHodnotaID(GetStrField(d.dm, QStringLiteral("hodnota_id"), QString()));
        spis->SetExistujeVeSpisovce(GetIntField(d.dm, QStringLiteral("existuje_v_espis"), 0) == 1);
        spis->SetDrzeniZephrem(GetIntField(d.dm, QStringLiteral("drzeni_zephrem"), -1) == 1);
        spis->NastavKompletVlastniKdo(GetIntField(d.dm, QStringLiteral("vlastni_kdo_id"), -1),
                                      GetStrField(d.dm, QStringLiteral("vlastni_kdo"), QString()));
        // The document's position in the case file, needed before either filing step runs; it
        // falls back to 1 when the query gives no value.
        aDokument->SetPoradiVeSpisu(GetIntField(d.dm, QStringLiteral("dalsi_poradi"), 1));
    }
    // Ends the transaction only on request and hands the result back, so the exits below can
    // return through it.
    const auto konec = [&](bool aResult) {
        if (aDoCommit) {
            if (aResult)
                Commit();
            else
                RollBack();
        }
        return aResult;
    };
    // The owner changes only for a real person id that differs from the present owner, and only
    // while the case file is held. The default of -1 passes straight by.
    if (aNovyVlastnikSpisuId >= 1 && aNovyVlastnikSpisuId != spis->VlastniKdoPerID() && spis->DrzeniZephrem()) {
        const QString chyba = ZmenitZpracovateleSpisu(spis->DbId(), aNovyVlastnikSpisuId, cSpsAdminPerID, false);
        if (!chyba.isEmpty()) {
            RaiseEspisError(chyba, false);
            return konec(false);
        }
    }
    // The database goes first: if the assignment fails there, the records service is not asked at
    // all.
    if (!VlozDokumentDoSpisu_DB(spis.get(), aDokument, false)) {
        RaiseErrorNepodariloSeVlozitDokumentDoSpisu(spis->DbId(), aDokument->DbId());
        return konec(false);
    }
    Result = VlozDokumentDoSpisu_ESPIS(spis.get(), aDokument, false);
    // Only this refusal is retried, and only once. Any other failure keeps its text and goes on to
    // the end with Result false.
    if (!Result && SpisovkaLastError.contains(QStringLiteral("C-30012"))) {
        // Without rights to the case file: it goes to the current user once more and the filing is retried.
        RaiseEspisError(QStringLiteral("Problém při vkládání dokumentu do spisu => ") + SpisovkaLastError, false);
        if (AktualizujVlastnikaSpisu_Spis(spis.get(), -1, true)) {
            // Cleared so that the text left afterwards comes from the second attempt and not from
            // the refusal already reported.
            SpisovkaLastError.clear();
            Result = VlozDokumentDoSpisu_ESPIS(spis.get(), aDokument, false);
        }
    }
    // The mark is written only after the records service has accepted the document. If it cannot
    // be written, the whole filing counts as failed.
    if (Result && !QueryModifyVazbaDokumentuNaSpisExistujeVeSpisovce(spis->DbId(), aDokument->DbId(), true)) {
        RaiseEspisError(QStringLiteral("Nepodařilo se aktualizovat existenci vazby dokumentu [%d] na spis [%d] v DB!"),
                        {QString::number(aDokument->DbId()), QString::number(spis->DbId())}, false);
        Result = false;
    }
    return konec(Result);
}

// Writes the assignment and the file mark, and turns a free document into an ordinary filed one.
// Each step runs only if the one before it succeeded.
bool VlozDokumentDoSpisu_DB(TSpis *aSpis, TDokument *aDokument, bool aDoCommit)
{
    if (!QueryCreatePrirazeniDokumentuDoSpisu(aSpis->DbId(), aDokument))
        return false;
    bool Result = QueryModifySpisovaZnackaDokumentu(aSpis->DbId(), aDokument);
    if (Result && aDokument->VolnyDokument()) {
        Result = QueryModifyVymazNastaveniVolnehoDokumentu(aDokument);
        if (Result) {
            // The object follows the database only after the settings were removed there. From now
            // on it no longer counts as free and has no subject group of its own.
            aDokument->SetVolnyDokument(false);
            aDokument->SetVecnaSkupinaId(-1);
            aDokument->SetVecnaSkupinaNazev(QString());
            aDokument->SetVecnaSkupinaSpisovyPlan(QString());
            aDokument->SetVecnaSkupinaSpisovyZnak(QString());
            aDokument->SetVecnaSkupinaSkartacniLhuta(-1);
            // The free document's own module link goes.
            Result = QueryDeleteVazbaDokumentu(aDokument);
        }
    }
    if (aDoCommit) {
        if (Result)
            Commit();
        else
            RollBack();
    }
    return Result;
}

// Sends the filing to the records service. With any of the four identifiers empty there is nothing
// to name the document or the case file by, so it returns false without a call.
bool VlozDokumentDoSpisu_ESPIS(TSpis *aSpis, TDokument *aDokument, bool aDoCommit)
{
    bool Result = false;
    if (!aDokument->ZdrojID().isEmpty() && !aDokument->HodnotaID().isEmpty() && !aSpis->ZdrojID().isEmpty() &&
        !aSpis->HodnotaID().isEmpty()) {
        // Set before the request, which is handed this same document object.
        aDokument->SetStavZarazeniDokumentu(QStringLiteral("Vlozen"));
        TSpisovkaDm d;
        Result = FastEDocInsertDocumentIntoSpis(d.dm->smExec, aSpis, aDokument) == 0;
    }
    if (aDoCommit) {
        if (Result)
            Commit();
        else
            RollBack();
    }
    return Result;
}
