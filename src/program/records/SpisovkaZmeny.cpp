/*
 * Saves changes to documents, case files and consignments in two places: the local database first,
 * then the records service, which is asked only when the database half succeeded. Functions ending
 * in DB or ESPIS do one half each, and the functions that join them decide by the common result
 * whether the transaction is committed. A caller that passes aDoCommit as false to a half must end
 * the transaction itself. Reasons for a failure travel in the shared SpisovkaLastError; the
 * hand-over functions return them as text, where an empty text means success.
 */
#include "program/records/SpisovkaZmeny.h"

#include "program/records/SpisovkaDbCteni.h"
#include "program/records/SpisovkaDbZapis.h"
#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaDrzeni.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaNacitani.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/DateUtils.h"

#include <memory>
#include <utility>

namespace {

// Runs aKrok; with aDoCommit ends the transaction by its result, and rolls back when an exception
// passes.
template <class F>
bool ZmenyVTransakci(bool aDoCommit, F &&aKrok)
{
    bool r = false;
    try {
        r = std::forward<F>(aKrok)();
    } catch (...) {
        if (aDoCommit)
            RollBack();
        throw;
    }
    // Without aDoCommit the transaction is left open whatever the result, which lets one step run
    // inside another; the outer caller must then act on the returned value.
    if (aDoCommit) {
        if (r)
            Commit();
        else
            RollBack();
    }
    return r;
}

QString ZmenyTextDrzeni(const QString &aCo)
{
    return aCo + QStringLiteral(" není v držení Zephra.\r\nKontaktujte administrátory spisové služby na adrese <b>") +
           cSpisovkaSupportEmail + QStringLiteral("</b>.");
}

// The hand-over as a text result: the reason when a half failed. A half that fails without
// saying why must not look like success.
QString ZmenyDuvodSelhani(const QString &aVychozi)
{
    // The caller has to clear SpisovkaLastError before it runs the halves, otherwise the text of
    // an earlier operation would be given as the reason.
    return SpisovkaLastError.isEmpty() ? aVychozi : SpisovkaLastError;
}

// Who hands over in the database: the records service takes the change in its administrator's
// name, but the database records the person who is logged in, and the server accepts no one else.
int ZmenyPredalKdo(int aProvedlKdoPerID)
{
    // The administrator and a missing person (-1) are both replaced by the person found for an
    // empty user name. When that look-up gives -1 as well, the id passed in is returned unchanged.
    if (aProvedlKdoPerID == cSpsAdminPerID || aProvedlKdoPerID == -1) {
        const int ja = EspisUserToPerID(QString());
        if (ja != -1)
            return ja;
    }
    return aProvedlKdoPerID;
}

} // namespace

// Replaces SpisovkaLastError by a readable text, but only when it contains "9999" and, after that,
// "neni v drzeni"; other errors stay as they are. For example "9999 Spis neni v drzeni" becomes
// the case-file text with aTriTexty and the document text without it.
void PrevedChybuDrzeniZephra(bool aTriTexty)
{
    const int i = SpisovkaLastError.indexOf(QStringLiteral("9999"));
    if (i < 0)
        return;
    // Only the part from the code onwards is searched, so words in front of it do not influence
    // the choice.
    const QString cast = SpisovkaLastError.mid(i);
    if (!cast.contains(QStringLiteral("neni v drzeni")))
        return;
    // The document is tested first, so a message naming both a document and a case file gets the
    // document text.
    if (!aTriTexty || cast.contains(QStringLiteral("Dokument")))
        SpisovkaLastError = ZmenyTextDrzeni(QStringLiteral("Dokument"));
    else if (cast.contains(QStringLiteral("Spis")))
        SpisovkaLastError = ZmenyTextDrzeni(QStringLiteral("Spis"));
    else
        SpisovkaLastError = ZmenyTextDrzeni(QStringLiteral("Spis nebo dokument"));
}

bool UlozZmenyDokumentu(TDokument *aDokument, bool aDoCommit)
{
    SpisovkaLastError.clear();
    bool r = false;
    try {
        // Unless the handler is the administrator, the owner of the case file is brought up to
        // date first; if that fails, neither half of the save is tried.
        if (aDokument->ProvedlKdoPerID() != cSpsAdminPerID &&
            !AktualizujVlastnikaSpisu_Dokument(aDokument->DbId(), aDokument->ProvedlKdoPerID()))
            r = false;
        else
            r = UlozZmenyDokumentuDB(aDokument, false) && UlozZmenyDokumentuESPIS(aDokument, false);
    } catch (...) {
        if (aDoCommit)
            RollBack();
        throw;
    }
    if (aDoCommit) {
        if (r) {
            Commit();
        } else {
            RollBack();
            // The error is reworded only here, where this call ends the transaction. A caller that
            // passed false for aDoCommit finds the original text in SpisovkaLastError.
            PrevedChybuDrzeniZephra(true);
        }
    }
    return r;
}

bool UlozZmenyDokumentuDB(TDokument *aDokument, bool aDoCommit)
{
    // An id of -1 marks a document with no database row, so the query is not run for it.
    return ZmenyVTransakci(aDoCommit, [&] { return aDokument->DbId() != -1 && QueryModifyDokument(aDokument); });
}

bool UlozZmenyDokumentuESPIS(TDokument *aDokument, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        // The records service needs both parts of the identity; with either one empty the request
        // is not sent and the result is false.
        if (aDokument->ZdrojID().isEmpty() || aDokument->HodnotaID().isEmpty())
            return false;
        TSpisovkaDm q;
        // The request functions report success as 0, hence the comparison that turns it into true.
        return FastEDocUpdateDocument(q.dm->smExec, aDokument) == 0;
    });
}

bool UlozZmenuTypuDokumentuESPIS(TDokument *aDokument, bool aDoCommit)
{
    // A change of type has no request of its own: the ordinary document update is sent.
    return UlozZmenyDokumentuESPIS(aDokument, aDoCommit);
}

bool NastavTypDokumentuZephro(TDokument *aDokument, int aProvedlKdoPerID, bool aDoCommit)
{
    // This early return neither commits nor rolls back, even with aDoCommit, so an open
    // transaction remains the caller's concern.
    if (!aDokument || aDokument->DbId() == -1)
        return false;
    aDokument->SetTypDokumentuId(cTypDokumentuZephroId);
    aDokument->SetTypDokumentuNazev(cTypDokumentuZephroNazev);
    return NastavTypDokumentu(aDokument, aProvedlKdoPerID, aDoCommit);
}

bool NastavTypDokumentu(TDokument *aDokument, int aProvedlKdoPerID, bool aDoCommit)
{
    if (!aDokument || aDokument->DbId() == -1)
        return false;
    // The save runs under aProvedlKdoPerID when one is given. With a handler of 12 and an argument
    // of 40, both halves see 40 and the object is back at 12 when the function returns.
    const int predchozi = aDokument->ProvedlKdoPerID();
    if (aProvedlKdoPerID != -1)
        aDokument->SetProvedlKdoPerID(aProvedlKdoPerID);
    // The destructor puts the handler back on each way out, including an exception. It runs after
    // the transaction has been ended, so both halves still work with the temporary handler.
    struct TVratProvedl
    {
        TDokument *d;
        int per;
        bool zmenen;
        ~TVratProvedl()
        {
            if (zmenen)
                d->SetProvedlKdoPerID(per);
        }
    } vrat{aDokument, predchozi, aProvedlKdoPerID != -1};
    return ZmenyVTransakci(aDoCommit, [&] {
        return UlozZmenyDokumentuDB(aDokument, false) && UlozZmenuTypuDokumentuESPIS(aDokument, false);
    });
}

bool SpisVDrzeniZephra(int aSpisId)
{
    TSpisovkaDm q;
    // A failed query gives the same false as a case file that is not held, so false alone does not
    // tell the two apart.
    if (!QueryOpenSpisPodleDbID(q.dm, Variant(aSpisId), Variant(QString())) || !DMCheck(q.dm))
        return false;
    // Only the value 1 counts as held; a field without a value falls back to -1 and so to false.
    return GetIntField(q.dm, QStringLiteral("drzeni_zephrem"), -1) == 1;
}

// Returns an empty text on success and the reason otherwise. The case file is loaded, checked and
// only then handed over, so a refusal by the checks comes before anything is written.
QString ZmenitZpracovateleSpisu(int aSpisId, int aKomuPerID, int aProvedlKdoPerID, bool aDoCommit)
{
    QString r;
    SpisovkaLastError.clear();
    if (aSpisId == -1)
        return QStringLiteral("Neplatné id spisu [%1]!").arg(aSpisId);
    try {
        TSpis spis;
        spis.SetDbId(aSpisId);
        if (!NactiParametrySpisuPodleDbId(&spis, false, false, false)) {
            r = QStringLiteral("Nepodařilo se načíst parametry spisu [%1]!").arg(aSpisId);
        } else {
            // Set after the loading, so that the person passed in takes precedence over the one
            // read with the case file.
            if (aProvedlKdoPerID != -1)
                spis.SetProvedlKdoPerID(aProvedlKdoPerID);
            // The special account never becomes the new handler; the administrator takes its
            // place, and the user name below is looked up for the replaced id.
            if (aKomuPerID == cSpecialniUcetPerID)
                aKomuPerID = cSpsAdminPerID;
            const QString komu = PerIDToEspisUser(aKomuPerID);
            // A case file can be handed over only while Zephr holds it and its state is
            // ssNevyrizen.
            if (!spis.DrzeniZephrem())
                r = QStringLiteral("Spis \"%1\" nelze předat ke zpracování jiné osobě, protože není v držení Zephra.")
                        .arg(spis.Nazev());
            else if (spis.StavSpisu() != ssNevyrizen)
                r = QStringLiteral("Spis \"%1\" nelze předat ke zpracování jiné osobě, protože je ve stavu \"%2\".")
                        .arg(spis.Nazev(), spis.StavSpisuNazev());
            else if (!ZmenitZpracovateleSpisuDB(&spis, aKomuPerID, komu, false) ||
                     !ZmenitZpracovateleSpisuESPIS(&spis, komu, false))
                r = ZmenyDuvodSelhani(QStringLiteral("Nepodařilo se změnit zpracovatele spisu!"));
        }
    } catch (...) {
        if (aDoCommit)
            RollBack();
        throw;
    }
    if (aDoCommit) {
        // The text alone decides between commit and rollback, so each failing branch above has to
        // leave a non-empty one.
        if (r.isEmpty())
            Commit();
        else
            RollBack();
    }
    return r;
}

bool ZmenitZpracovateleSpisuDB(TSpis *aSpis, int aKomuPerID, const QString &aKomuEspisUser, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        // The user name is tested as well as the id, because a person without a records-service
        // name could not be passed on to the second half.
        if (aSpis->DbId() == -1 || aKomuPerID == -1 || aKomuEspisUser.isEmpty()) {
            SpisovkaLastError =
                QStringLiteral("Nelze změnit zpracovatele spisu, protože není zadáno id spisu nebo id osoby!");
            return false;
        }
        const int predal = ZmenyPredalKdo(aSpis->ProvedlKdoPerID());
        // The case file is handed over first and its documents after it, with the same two
        // persons. If the second query fails, the first change is undone only by the rollback of
        // whoever ends the transaction.
        return QueryModifySpisPredani(aSpis->DbId(), predal, aKomuPerID, aKomuEspisUser) &&
               QueryModifyDokumentySpisuPredani(aSpis->DbId(), predal, aKomuPerID, aKomuEspisUser);
    });
}

bool ZmenitZpracovateleSpisuESPIS(TSpis *aSpis, const QString &aKomuEspisUser, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        // No reason is set here; the joint hand-over then uses its own default text.
        if (aSpis->DbId() == -1 || aKomuEspisUser.isEmpty())
            return false;
        TSpisovkaDm q;
        if (FastEDocChangeSpisOwner(q.dm->smExec, aSpis, aKomuEspisUser) == 0)
            return true;
        SpisovkaLastError = QStringLiteral("Nepodařilo se změnit zpracovatele spisu!");
        return false;
    });
}

// Works as the hand-over of a case file does, with an empty text for success, but the checks
// differ: the state alone decides, and holding by Zephr is not tested.
QString ZmenitZpracovateleDokumentu(int aDokumentId, int aKomuPerID, int aProvedlKdoPerID, bool aDoCommit)
{
    QString r;
    SpisovkaLastError.clear();
    if (aDokumentId == -1)
        return QStringLiteral("Neplatné id dokumentu [%1]!").arg(aDokumentId);
    try {
        TDokument dok;
        dok.SetDbId(aDokumentId);
        if (!NactiParametryDokumentuPodleDbId(&dok, false, false)) {
            r = QStringLiteral("Nepodařilo se načíst parametry dokumentu [%1]!").arg(aDokumentId);
        } else {
            if (aProvedlKdoPerID != -1)
                dok.SetProvedlKdoPerID(aProvedlKdoPerID);
            if (aKomuPerID == cSpecialniUcetPerID)
                aKomuPerID = cSpsAdminPerID;
            const QString komu = PerIDToEspisUser(aKomuPerID);
            // Two states allow the hand-over, dsNevyrizen and dsVyrizen, whereas a case file has
            // to be in ssNevyrizen.
            if (dok.StavDokumentu() != dsNevyrizen && dok.StavDokumentu() != dsVyrizen)
                r = QStringLiteral("Dokument \"%1\" nelze předat ke zpracování jiné osobě.").arg(dok.Nazev());
            else if (!ZmenitZpracovateleDokumentuDB(&dok, aKomuPerID, komu, false) ||
                     !ZmenitZpracovateleDokumentuESPIS(&dok, komu, false))
                r = ZmenyDuvodSelhani(QStringLiteral("Nepodařilo se změnit zpracovatele dokumentu!"));
        }
    } catch (...) {
        if (aDoCommit)
            RollBack();
        throw;
    }
    if (aDoCommit) {
        if (r.isEmpty())
            Commit();
        else
            RollBack();
    }
    return r;
}

bool ZmenitZpracovateleDokumentuDB(TDokument *aDokument, int aKomuPerID, const QString &aKomuEspisUser, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        // Without this text the hand-over would answer with an empty text, that is success.
        if (aDokument->DbId() == -1 || aKomuPerID == -1 || aKomuEspisUser.isEmpty()) {
            SpisovkaLastError =
                QStringLiteral("Nelze změnit zpracovatele dokumentu, protože není zadáno id dokumentu nebo id osoby!");
            return false;
        }
        return QueryModifyDokumentPredani(aDokument->DbId(), ZmenyPredalKdo(aDokument->ProvedlKdoPerID()), aKomuPerID,
                                          aKomuEspisUser);
    });
}

bool ZmenitZpracovateleDokumentuESPIS(TDokument *aDokument, const QString &aKomuEspisUser, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        // Either the database id or a complete records-service identity is enough to name the
        // document; half of the identity is not.
        const bool maId =
            aDokument->DbId() != -1 || (!aDokument->ZdrojID().isEmpty() && !aDokument->HodnotaID().isEmpty());
        if (!maId || aKomuEspisUser.isEmpty())
            return false;
        TSpisovkaDm q;
        if (FastEDocChangeDocumentOwner(q.dm->smExec, aDokument, aKomuEspisUser) == 0)
            return true;
        // The general sentence goes in front of the reason already stored, so the user sees both.
        SpisovkaLastError = QStringLiteral("Nepodařilo se změnit zpracovatele dokumentu!\r\n") + SpisovkaLastError;
        return false;
    });
}

// Fills the list with the attachments of type tpMain, which the dispatch and delivery requests
// send along. Earlier content is dropped first, so after a failed query the list is empty and the
// result false.
bool NactiSouboryTelaDokumentuDB(int aDokumentId, TEspisSouborList *aSeznam)
{
    aSeznam->Clear();
    TSpisovkaDm q;
    if (!QueryOpenPrilohyDokumentu(q.dm, aDokumentId, {tpMain}))
        return false;
    // No result set counts as a document without body files, which is a success with an empty
    // list.
    if (!q.dm->smResultSet)
        return true;
    for (q.dm->smResultSet->First(); !q.dm->smResultSet->Eof(); q.dm->smResultSet->Next()) {
        auto s = std::make_unique<TEspisSoubor>();
        s->SetZdrojID(GetStrField(q.dm, QStringLiteral("zdroj_id"), QString()));
        s->SetHodnotaID(GetStrField(q.dm, QStringLiteral("hodnota_id"), QString()));
        s->SetExistujeVeSpisovce(GetIntField(q.dm, QStringLiteral("existuje_v_espis"), 0) == 1);
        s->SetNazev(GetStrField(q.dm, QStringLiteral("espis_file_name"), QString()));
        s->SetTypPrilohy(TypPrilohyFromESPIS(GetStrField(q.dm, QStringLiteral("meta_type"), QString())));
        // The list takes over the ownership of the entry; s must not be used after this.
        aSeznam->Add(std::move(s));
    }
    return true;
}

bool UlozZmenyParametruVypraveni(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit)
{
    // A dispatch the dispatch office has is never changed; the caller's transaction stays open.
    if (aZasilka->VypraveniPredanoVypravne())
        return false;
    // Each flag follows its address in both directions: a filled address switches it on and an
    // empty one switches it off.
    aSubjekt->SetPripojitPostovniAdresu(aSubjekt->PostovniAdresaVyplnena());
    aSubjekt->SetPripojitElektronickouAdresu(aSubjekt->ElektronickaAdresaVyplnena());
    aSubjekt->SetPripojitDatovouSchranku(aSubjekt->DatovaSchrankaVyplnena());
    return ZmenyVTransakci(aDoCommit, [&] {
        bool r = UlozZmenyParametruVypraveniDB(aDokument, aSubjekt, aZasilka, false);
        // A dispatch without both records-service ids is saved in the database only, and that
        // counts as success.
        if (r && !aZasilka->VypraveniHodnotaID().isEmpty() && !aZasilka->VypraveniZdrojID().isEmpty())
            r = UlozZmenyParametruVypraveniESPIS(aDokument, aSubjekt, aZasilka, true);
        return r;
    });
}

bool UlozZmenyParametruVypraveniDB(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        if (aDokument->DbId() == -1 || aZasilka->VypraveniDbId() == -1)
            return false;
        return QueryModifyDokumentVypraveni(aDokument, aSubjekt, aZasilka);
    });
}

bool UlozZmenyParametruVypraveniESPIS(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        if (aDokument->DbId() == -1 || aZasilka->VypraveniDbId() == -1 || aZasilka->VypraveniZdrojID().isEmpty() ||
            aZasilka->VypraveniHodnotaID().isEmpty() || aZasilka->VypraveniPredanoVypravne())
            return false;
        // A missing date is filled with the current time, and the consignment object keeps it
        // after the call.
        if (aZasilka->VypraveniDatum() == cNullDateTime)
            aZasilka->SetVypraveniDatum(Now());
        TEspisSouborList soubory;
        // If the body files cannot be read, the request is not sent, rather than being sent with
        // an incomplete list.
        if (!NactiSouboryTelaDokumentuDB(aDokument->DbId(), &soubory))
            return false;
        TSpisovkaDm q;
        return FastEDocUpdateDispatch(q.dm->smExec, aDokument, aSubjekt, aZasilka, &soubory) == 0;
    });
}

bool UlozZmenyParametruDoruceni(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit)
{
    // Unlike for a dispatch, the flags are only switched on here: one already set stays set
    // although its address is empty. The data box flag is not touched.
    if (aSubjekt->PostovniAdresaVyplnena())
        aSubjekt->SetPripojitPostovniAdresu(true);
    if (aSubjekt->ElektronickaAdresaVyplnena())
        aSubjekt->SetPripojitElektronickouAdresu(true);
    return ZmenyVTransakci(aDoCommit, [&] {
        // The owner of the case file comes first, as when a document is saved, and a failure stops
        // both halves.
        if (aDokument->ProvedlKdoPerID() != cSpsAdminPerID &&
            !AktualizujVlastnikaSpisu_Dokument(aDokument->DbId(), aDokument->ProvedlKdoPerID()))
            return false;
        bool r = UlozZmenyParametruDoruceniDB(aDokument, aSubjekt, aZasilka, false);
        // The records service is asked only for a consignment that has a bar code; without one the
        // database result stands alone.
        if (r && aZasilka->DoruceniDbId() != -1 && !aZasilka->ZasilkaBarcode().isEmpty())
            r = UlozZmenyParametruDoruceniESPIS(aDokument, aSubjekt, aZasilka, true);
        return r;
    });
}

bool UlozZmenyParametruDoruceniDB(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        if (aZasilka->DoruceniDbId() == -1)
            return false;
        return QueryModifyDokumentDoruceni(aDokument, aSubjekt, aZasilka);
    });
}

bool UlozZmenyParametruDoruceniESPIS(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit)
{
    return ZmenyVTransakci(aDoCommit, [&] {
        if (aDokument->DbId() == -1 || aZasilka->DoruceniDbId() == -1)
            return false;
        // As for a dispatch, a missing date becomes the current time and stays in the object.
        if (aZasilka->DoruceniDatum() == cNullDateTime)
            aZasilka->SetDoruceniDatum(Now());
        TEspisSouborList soubory;
        if (!NactiSouboryTelaDokumentuDB(aDokument->DbId(), &soubory))
            return false;
        TSpisovkaDm q;
        return FastEDocUpdateDelivery(q.dm->smExec, aDokument, aSubjekt, aZasilka, &soubory) == 0;
    });
}

// Loads the document by its id and saves it whole with the new number of sheets, through the same
// path as any other change of a document.
bool AktualizujPocetListuDokumentu(int aDokumentId, int aPocetListu, int aProvedlKdoPerID, bool aProvedVzdy,
                                   bool aDoCommit)
{
    SpisovkaLastError.clear();
    TDokument dok;
    if (aProvedlKdoPerID != -1)
        dok.SetProvedlKdoPerID(aProvedlKdoPerID);
    return ZmenyVTransakci(aDoCommit, [&] {
        // The owner is updated before the document is loaded, and therefore also when the number
        // of sheets turns out to be the same.
        if (dok.ProvedlKdoPerID() != cSpsAdminPerID &&
            !AktualizujVlastnikaSpisu_Dokument(aDokumentId, dok.ProvedlKdoPerID())) {
            SpisovkaLastError =
                QStringLiteral("Nepodařilo se aktualizovat vlastníka dokumentu [dokument_id=%1]!").arg(aDokumentId);
            return false;
        }
        dok.SetDbId(aDokumentId);
        if (!NactiParametryDokumentuPodleDbId(&dok, false, false)) {
            SpisovkaLastError =
                QStringLiteral("Nepodařilo se načíst parametry dokumentu [dokument_id=%1]!").arg(aDokumentId);
            return false;
        }
        // With 3 sheets stored and 3 requested nothing more is saved and the result is true, so
        // the owner update above is still committed; aProvedVzdy forces the save.
        if (!aProvedVzdy && dok.PocetListu() == aPocetListu)
            return true;
        dok.SetPocetListu(aPocetListu);
        // Passing false keeps the transaction open for the enclosing step, which ends it by the
        // result returned here.
        if (UlozZmenyDokumentu(&dok, false))
            return true;
        // This text takes the place of the reason left by the save and names the document by its
        // id.
        SpisovkaLastError =
            QStringLiteral("Nepodařilo se aktualizovat počet listů dokumentu [dokument_id=%1]!").arg(aDokumentId);
        return false;
    });
}
