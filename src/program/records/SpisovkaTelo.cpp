/*
 * Stores, replaces, attaches and removes the files of a document across the database, the server
 * file store and the records service. VlozTeloDokumentu and AktualizujTeloDokumentu are the two
 * composite operations; they chain the smaller routines, most of which take aDoCommit so that they
 * can run alone or inside a caller's transaction. The TEspisSoubor passed along carries the state
 * between steps: its FsDbId is set to -1 before storing, and its ZdrojID and HodnotaID identify it
 * to the records service. In both composite operations the local storage is committed before the
 * service is asked for anything, so a service failure does not undo it. Ownership of the document
 * is settled before a body is sent to the service.
 */
#include "program/records/SpisovkaTelo.h"

#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaDrzeni.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaNacitani.h"
#include "program/records/SpisovkaPravidla.h"
#include "program/records/SpisovkaZmeny.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// Default ZdrojID for a new body that brings none; a body that replaces another takes over the
// stored one instead.
inline const QString cTeloZdrojId = QStringLiteral("orkzep");
// No performer was put aside by the owner check.
inline constexpr int cTeloZadnyProvedl = -2;

// Runs aKrok and ends the transaction by its result: true commits, false rolls back, an exception
// rolls back and travels on. With aDoCommit false it neither commits nor rolls back, so nested
// calls leave that decision to the outermost caller.
template <class F>
bool TeloVTransakci(bool aDoCommit, F &&aKrok)
{
    bool r = false;
    try {
        r = aKrok();
    } catch (...) {
        if (aDoCommit)
            RollBack();
        throw;
    }
    if (aDoCommit) {
        if (r)
            Commit();
        else
            RollBack();
    }
    return r;
}

// Accepts null, so callers can test pointer and content in one condition; being first in an && or
// || chain, it also guards the dereferences that follow it.
bool TeloMaObsah(const TEspisSoubor *aSoubor)
{
    return aSoubor && aSoubor->Velikost() > 0;
}

// Before the records service changes a body, the performer must own the document's case file (or
// the document); a report that does not hand the case file over is sent in the administrator's
// name instead, and aPredchozi keeps the performer to set back afterwards.
bool TeloKontrolaVlastnika(int aDokumentId, TEspisSoubor *aSoubor, int &aPredchozi)
{
    aPredchozi = cTeloZadnyProvedl;
    // Work already in the administrator's name skips the ownership update, and aPredchozi stays at
    // the marker so nothing is set back later.
    if (aSoubor->ProvedlKdoPerID() == cSpsAdminPerID)
        return true;
    // An empty report id goes straight to the ownership update. Otherwise the report decides: "12"
    // is looked up as 12, and text that is not a number is looked up as -1.
    if (aSoubor->TiskovaSestavaID().isEmpty() ||
        SestavaPredatVlastnictviSpisu(StrToIntDef(aSoubor->TiskovaSestavaID(), -1)))
        return AktualizujVlastnikaSpisu_Dokument(aDokumentId, aSoubor->ProvedlKdoPerID());
    // The performer must be saved before it is overwritten, because the next line destroys the
    // only copy held by the file.
    aPredchozi = aSoubor->ProvedlKdoPerID();
    aSoubor->SetProvedlKdoPerID(cSpsAdminPerID);
    return true;
}

// Undoes the switch made by TeloKontrolaVlastnika. The marker is -2 and not -1 because -1 already
// means "keep the file's own performer" elsewhere here, so it could not mark "nothing to restore"
// unambiguously.
void TeloVratProvedl(TEspisSoubor *aSoubor, int aPredchozi)
{
    if (aPredchozi != cTeloZadnyProvedl)
        aSoubor->SetProvedlKdoPerID(aPredchozi);
}

// Reports a mismatch of the given file with the stored body (given value, stored value, document).
bool TeloNesouhlasi(const QString &aSablona, const QString &aDany, const QString &aUlozeny, int aDokumentId)
{
    // Fills %1 with the given value, %2 with the stored one and %3 with the document id. The
    // result is always true, so callers write return !TeloNesouhlasi(...) to report and fail in
    // one statement.
    RaiseEspisError(aSablona.arg(aDany, aUlozeny, QString::number(aDokumentId)), false);
    return true;
}

} // namespace

// Stores a new file: the database record first, then the content in the file store, which is
// skipped when the record fails. Null is refused before the transaction helper runs, so that case
// causes no rollback even with aDoCommit.
bool VlozSouborDoDBaFS(TEspisSoubor *aSoubor, bool aDoCommit)
{
    if (!aSoubor)
        return false;
    return TeloVTransakci(aDoCommit, [&] {
        // Cleared before the checks, so a refused file is left with -1, the value the other
        // routines read as not stored, and not with an id from earlier use.
        aSoubor->SetFsDbId(-1);
        if (!TeloMaObsah(aSoubor) || aSoubor->NazevFS().isEmpty() || aSoubor->Nazev().isEmpty() ||
            aSoubor->Hash().isEmpty())
            return false;
        return QueryCreateSouborDB(aSoubor) && QueryCreateSouborFS(aSoubor);
    });
}

// Replaces the content of a file that is already stored, hence the refusal of FsDbId -1. The file
// store is written first and the database record only after that succeeded, the reverse of the
// order in VlozSouborDoDBaFS.
bool UpravSouborVDBaFS(TEspisSoubor *aSoubor, bool aDoCommit)
{
    return TeloVTransakci(aDoCommit, [&] {
        if (!TeloMaObsah(aSoubor) || aSoubor->FsDbId() == -1 || aSoubor->NazevFS().isEmpty() ||
            aSoubor->Nazev().isEmpty())
            return false;
        return QueryModifySouborFS(aSoubor) && QueryModifySouborDB(aSoubor);
    });
}

bool PropojTeloDokumentuSeSouboremFS(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit)
{
    return TeloVTransakci(aDoCommit, [&] {
        // The link needs a real stored id, so 0 is refused here as well as -1. The && order also
        // keeps a null aSoubor from being dereferenced.
        return aDokumentId > 0 && aSoubor && aSoubor->FsDbId() > 0 &&
               QueryModifyPropojeniDokumentSoubor(aDokumentId, aSoubor);
    });
}

// Creates the file in the records service without tying it to a document;
// PrilozSouborKDokumentuESPIS does that as a second step. A missing HodnotaID is generated and
// stays on aSoubor, so the caller can store the same identifier in the database.
bool VlozSouborDoESPIS(int /*aDokumentId*/, TEspisSoubor *aSoubor, bool aDoCommit)
{
    return TeloVTransakci(aDoCommit, [&] {
        if (!TeloMaObsah(aSoubor) || aSoubor->FsDbId() == -1)
            return false;
        if (aSoubor->HodnotaID().isEmpty())
            aSoubor->SetHodnotaID(VratHodnotaID());
        TSpisovkaDm q;
        // The service calls return 0 for success; any other number becomes false here.
        return FastEDocCreateFile(q.dm->smExec, aSoubor) == 0;
    });
}

// Sends the content as a new version of a file the service already knows, so aSoubor should carry
// the ZdrojID and HodnotaID of the stored body. VlozTeloDokumentu copies them from the old body
// before calling this.
bool NovaVerzeSouboruDoESPIS(int /*aDokumentId*/, TEspisSoubor *aSoubor, bool aDoCommit)
{
    return TeloVTransakci(aDoCommit, [&] {
        if (!TeloMaObsah(aSoubor))
            return false;
        if (aSoubor->HodnotaID().isEmpty())
            aSoubor->SetHodnotaID(VratHodnotaID());
        TSpisovkaDm q;
        return FastEDocFileNewVersion(q.dm->smExec, aSoubor) == 0;
    });
}

bool PrilozSouborKDokumentuESPIS(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit, TTypPrilohy aTypPrilohy)
{
    return TeloVTransakci(aDoCommit, [&] {
        if (!TeloMaObsah(aSoubor))
            return false;
        // The kind is set on the file itself because the request below receives only the document
        // and the file. It stays set after the call.
        aSoubor->SetTypPrilohy(aTypPrilohy);
        TDokument dok;
        dok.SetDbId(aDokumentId);
        // The request gets a document loaded from its database id, so an id that cannot be loaded
        // ends the step before the service is called.
        if (!NactiParametryDokumentuPodleDbId(&dok, false, false))
            return false;
        TSpisovkaDm q;
        return FastEDocFileAddToDocument(q.dm->smExec, &dok, aSoubor) == 0;
    });
}

bool PrilozSouborKDokumentuDB(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit, TTypPrilohy aTypPrilohy)
{
    return TeloVTransakci(aDoCommit, [&] {
        return TeloMaObsah(aSoubor) && aSoubor->FsDbId() != -1 &&
               QueryCreatePriloha(Variant(aDokumentId), aTypPrilohy, aSoubor);
    });
}

bool OdeberSouborOdDokumentuDB(int aPrilohaId, bool aDoCommit)
{
    // The file is found through its attachment row, so it goes first: with the row removed first
    // the file would stay behind, named by nothing.
    return TeloVTransakci(aDoCommit, [&] {
        return aPrilohaId > 0 && QueryDeleteSmazSouborPrilohy(Variant(aPrilohaId)) &&
               QueryDeleteOdeberPrilohu(Variant(aPrilohaId));
    });
}

// Recounts in the database first and informs the records service only if that succeeded. Both
// inner calls get false for aDoCommit, so the two steps end together by the single result returned
// here.
bool AktualizujPocetPrilohDokumentu(int aDokumentId, int aProvedlKdoPerID, bool aDoCommit, bool aDoESPIS)
{
    return TeloVTransakci(aDoCommit, [&] {
        if (aDokumentId <= 0)
            return false;
        bool r = AktualizujPocetPrilohDokumentuDB(aDokumentId, false);
        if (r && aDoESPIS)
            r = AktualizujPocetPrilohDokumentuESPIS(aDokumentId, aProvedlKdoPerID, false);
        return r;
    });
}

bool AktualizujPocetPrilohDokumentuDB(int aDokumentId, bool aDoCommit)
{
    return TeloVTransakci(aDoCommit, [&] { return QueryModifyPocetPriloh(Variant(aDokumentId)); });
}

bool AktualizujPocetPrilohDokumentuESPIS(int aDokumentId, int aProvedlKdoPerID, bool aDoCommit)
{
    return TeloVTransakci(aDoCommit, [&] {
        TDokument dok;
        dok.SetDbId(aDokumentId);
        if (!NactiParametryDokumentuPodleDbId(&dok, false, false))
            return false;
        // -1 keeps the performer loaded with the document; any other value replaces it for this
        // request.
        if (aProvedlKdoPerID != -1)
            dok.SetProvedlKdoPerID(aProvedlKdoPerID);
        return UlozZmenyDokumentuESPIS(&dok, false);
    });
}

// Fetches the content into aEspisSoubor, optionally in another performer's name. The change is
// temporary: the original performer is set back after success, after an error code and before an
// exception travels on. aEspisSoubor must not be null.
bool StahniSouborZESPIS(TEspisSoubor *aEspisSoubor, int aProvedlKdoPerID)
{
    const int predchozi = aEspisSoubor->ProvedlKdoPerID();
    if (aProvedlKdoPerID != -1)
        aEspisSoubor->SetProvedlKdoPerID(aProvedlKdoPerID);
    int r = -1;
    try {
        TSpisovkaDm q;
        r = FastEDocDownloadFile(q.dm->smExec, aEspisSoubor);
    } catch (...) {
        aEspisSoubor->SetProvedlKdoPerID(predchozi);
        throw;
    }
    aEspisSoubor->SetProvedlKdoPerID(predchozi);
    return r == 0;
}

// Gives a document its body, replacing an existing one. The file is stored and linked, sent to the
// records service if asked, and then the attachment row is exchanged and the count renewed. False
// can therefore mean two things: a database step failed, or the database holds the body but the
// service refused it.
bool VlozTeloDokumentu(int aDokumentId, TEspisSoubor *aSoubor, bool aDoEspis)
{
    if (aDokumentId <= 0 || !TeloMaObsah(aSoubor))
        return false;
    TEspisSoubor stare;
    int predchozi = cTeloZadnyProvedl;
    // The records service's failure: the database steps still run and are kept, but the body is
    // not where the caller asked for it, so the result is False with this reason.
    QString chybaEspis;
    // The reason is copied at once because later steps can report errors of their own and replace
    // SpisovkaLastError.
    const auto espisChyba = [&](const QString &aText) {
        RaiseEspisError(aText, false);
        chybaEspis = SpisovkaLastError;
    };
    const bool vysledek = TeloVTransakci(true, [&] {
        const bool existuje = ExistujeTeloDokumentu(aDokumentId, &stare);
        if (existuje) {
            // The new body takes over the identity of the old one, so the service receives a new
            // version of the same file and not a second file.
            aSoubor->SetZdrojID(stare.ZdrojID());
            aSoubor->SetHodnotaID(stare.HodnotaID());
        } else {
            if (aSoubor->ZdrojID().isEmpty())
                aSoubor->SetZdrojID(cTeloZdrojId);
            if (aSoubor->HodnotaID().isEmpty())
                aSoubor->SetHodnotaID(VratHodnotaID());
        }
        // A file that already has a store id is reused as it is; only one with -1 is stored now.
        if (aSoubor->FsDbId() == -1 && !VlozSouborDoDBaFS(aSoubor, false))
            return false;
        // Called with aDoCommit true, so the stored file and its link are committed here. A
        // rollback by the steps below reaches only what happens after this point.
        if (!PropojTeloDokumentuSeSouboremFS(aDokumentId, aSoubor, true))
            return false;
        const QString popis = QStringLiteral("\"%1\"(soubor_fs_id=%2) dokumentu(dokument_id=%3)")
                                  .arg(aSoubor->ZdrojID() + aSoubor->HodnotaID())
                                  .arg(aSoubor->FsDbId())
                                  .arg(aDokumentId);
        if (aDoEspis) {
            // A failure here is reported; the database steps still follow.
            if (!TeloKontrolaVlastnika(aDokumentId, aSoubor, predchozi)) {
                // A failed ownership update skips the upload altogether, since each later branch
                // hangs on this check.
                espisChyba(QStringLiteral("Chyba aktualizace vlastnika dokumentu (%1) v ESPIS!").arg(aDokumentId));
            } else if (existuje) {
                if (!NovaVerzeSouboruDoESPIS(aDokumentId, aSoubor, false))
                    espisChyba(QStringLiteral("Chyba nahravani nove verze souboru ") + popis + QStringLiteral(" do ESPIS!"));
            } else if (VlozSouborDoESPIS(aDokumentId, aSoubor, false)) {
                // A new body needs two service calls, create and attach; each has its own message
                // so the reason shows which one failed.
                if (!PrilozSouborKDokumentuESPIS(aDokumentId, aSoubor, false, tpMain))
                    espisChyba(QStringLiteral("Chyba propojovani souboru \"%1\"(soubor_fs_id=%2) s "
                                              "dokumentem(dokument_id=%3) v ESPIS!")
                                   .arg(aSoubor->ZdrojID() + aSoubor->HodnotaID())
                                   .arg(aSoubor->FsDbId())
                                   .arg(aDokumentId));
            } else {
                espisChyba(QStringLiteral("Chyba nahravani souboru ") + popis + QStringLiteral(" do ESPIS!"));
            }
        }
        // The old attachment is removed only now, after the new file is stored and linked, and its
        // id comes from the record read at the start.
        if (existuje && !OdeberSouborOdDokumentuDB(stare.PrilohaDbId(), false))
            return false;
        // This message is informative: it notes that the body was stored without the service and
        // does not change the result.
        if (!aDoEspis)
            RaiseEspisError(QStringLiteral("Tělo (soubor_fs_id=%1) bylo k dokumentu(dokument_id=%2) přidáno bez UID z "
                                           "ESPISu (doESPIS=FALSE)!")
                                .arg(aSoubor->FsDbId())
                                .arg(aDokumentId),
                            false);
        if (!PrilozSouborKDokumentuDB(aDokumentId, aSoubor, false, tpMain))
            return false;
        // A service that missed the body is not told its new count either.
        const bool r = AktualizujPocetPrilohDokumentu(aDokumentId, aSoubor->ProvedlKdoPerID(), false,
                                                      aDoEspis && chybaEspis.isEmpty());
        if (aDoEspis)
            TeloVratProvedl(aSoubor, predchozi);
        return r;
    });
    // The database steps succeeded but the service did not, so the saved reason is put back and
    // the caller gets false. When a database step failed, its own error is left in place.
    if (vysledek && !chybaEspis.isEmpty()) {
        SpisovkaLastError = chybaEspis;
        return false;
    }
    return vysledek;
}

// Replaces the content of an existing body while keeping its ids. The given file is only checked
// against the stored record and used as a source; the changes go into ulozeny, which is what gets
// saved and sent. With aDoEspis a false result can come after the local commit, so the new content
// may already be stored locally.
bool AktualizujTeloDokumentu(int aDokumentId, TEspisSoubor *aSoubor, bool aDoEspis)
{
    if (aDokumentId <= 0 || !TeloMaObsah(aSoubor))
        return false;
    TEspisSoubor ulozeny;
    TDokument dok;
    return TeloVTransakci(true, [&] {
        if (!ExistujeTeloDokumentu(aDokumentId, &ulozeny)) {
            RaiseEspisError(QStringLiteral("Tělo dokumentu(dokument_id=%1) nebylo nalezeno!").arg(aDokumentId), false);
            return false;
        }
        // The given file must describe the stored body: -1 and empty texts say nothing.
        if (aSoubor->PrilohaDbId() != -1 && aSoubor->PrilohaDbId() != ulozeny.PrilohaDbId())
            return !TeloNesouhlasi(QStringLiteral("Nesouhlasí parametry souboru (PrilohaDbId=%1 != PrilohaDbId=%2) "
                                                  "dokumentu (DokumentDbId=%3)!"),
                                   QString::number(aSoubor->PrilohaDbId()), QString::number(ulozeny.PrilohaDbId()),
                                   aDokumentId);
        if (aSoubor->FsDbId() != -1 && aSoubor->FsDbId() != ulozeny.FsDbId())
            return !TeloNesouhlasi(
                QStringLiteral("Nesouhlasí parametry souboru (FsDbId=%1 != FsDbId=%2) dokumentu (DokumentDbId=%3)!"),
                QString::number(aSoubor->FsDbId()), QString::number(ulozeny.FsDbId()), aDokumentId);
        if (!aSoubor->ZdrojID().isEmpty() && aSoubor->ZdrojID() != ulozeny.ZdrojID())
            return !TeloNesouhlasi(
                QStringLiteral("Nesouhlasí parametry souboru (ZdrojID=%1 != ZdrojID=%2) dokumentu (DokumentDbId=%3)!"),
                aSoubor->ZdrojID(), ulozeny.ZdrojID(), aDokumentId);
        if (!aSoubor->HodnotaID().isEmpty() && aSoubor->HodnotaID() != ulozeny.HodnotaID())
            return !TeloNesouhlasi(QStringLiteral("Nesouhlasí parametry souboru (HodnotaID=%1 != HodnotaID=%2) "
                                                  "dokumentu (DokumentDbId=%3)!"),
                                   aSoubor->HodnotaID(), ulozeny.HodnotaID(), aDokumentId);
        // The type may not change with the content: a stored "a.pdf" accepts "b.pdf" but not
        // "b.doc". A name without an extension passes this check. The comparison is
        // case-sensitive.
        const QString typ = ExtractFileExt(aSoubor->Nazev()), typUlozeny = ExtractFileExt(ulozeny.Nazev());
        if (!typ.isEmpty() && typ != typUlozeny)
            return !TeloNesouhlasi(
                QStringLiteral("Nesouhlasí typ souboru (typ=%1 != typ=%2) dokumentu (DokumentDbId=%3)!"), typ,
                typUlozeny, aDokumentId);

        if (!aSoubor->TiskovaSestavaID().isEmpty())
            ulozeny.SetTiskovaSestavaID(aSoubor->TiskovaSestavaID());
        // Only the content is taken over, under the stored name; a new name is applied separately
        // below.
        if (!ulozeny.LoadFromStreamEx(aSoubor->Stream(), ulozeny.Nazev()))
            return false;
        if (!aSoubor->Nazev().isEmpty()) {
            if (aSoubor->Nazev() != ulozeny.Nazev())
                ulozeny.SetNazev(aSoubor->Nazev());
            if (!AktualizujNazevPrilohyDokumentuDB(&ulozeny, false))
                return false;
        }
        dok.SetDbId(aDokumentId);
        if (!NactiParametryDokumentuPodleDbId(&dok, false, false))
            return false;
        // Remembered before the count is overwritten, because afterwards dok no longer shows
        // whether it changed. With 3 sheets the count goes to 0 and is saved here and later sent
        // to the service; with 0 both saves are skipped.
        const bool listyVynulovany = dok.PocetListu() != 0;
        if (listyVynulovany) {
            dok.SetPocetListu(0);
            if (!UlozZmenyDokumentuDB(&dok, false))
                return false;
        }
        if (!UpravSouborVDBaFS(&ulozeny, false))
            return false;
        // The database and the file store hold the new content before the records service hears.
        Commit();
        if (!aDoEspis)
            return true;
        int predchozi = cTeloZadnyProvedl;
        bool r = TeloKontrolaVlastnika(aDokumentId, aSoubor, predchozi);
        if (r) {
            // The owner check may have switched aSoubor to the administrator, so the performer is
            // copied to both objects only after it; the requests below use these, not aSoubor.
            ulozeny.SetProvedlKdoPerID(aSoubor->ProvedlKdoPerID());
            dok.SetProvedlKdoPerID(aSoubor->ProvedlKdoPerID());
            r = NovaVerzeSouboruDoESPIS(aDokumentId, &ulozeny, false);
            if (!r) {
                RaiseEspisError(QStringLiteral("Chyba nahravani nove verze souboru \"%1\"(%2) dokumentu(%3) do "
                                               "ESPIS!\r\n[%4] %5")
                                    .arg(ulozeny.ZdrojID() + ulozeny.HodnotaID())
                                    .arg(ulozeny.FsDbId())
                                    .arg(aDokumentId)
                                    .arg(ulozeny.OdpovedKod(), ulozeny.OdpovedPopis()),
                                false);
            } else if (listyVynulovany) {
                // Sent only after the new version was accepted, and only if the sheet count was
                // reset.
                r = UlozZmenyDokumentuESPIS(&dok, false);
                if (!r)
                    RaiseEspisError(QStringLiteral("Chyba ukladani zmen dokumentu(%1) do ESPIS!").arg(aDokumentId),
                                    false);
            }
        } else {
            RaiseEspisError(QStringLiteral("Chyba aktualizace vlastnika dokumentu (%1) v ESPIS!").arg(aDokumentId),
                            false);
        }
        // Reached on success and on reported failures alike, so the caller's file gets its own
        // performer back.
        TeloVratProvedl(aSoubor, predchozi);
        return r;
    });
}
