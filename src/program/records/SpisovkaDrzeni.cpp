/*
 * Tests whether the program holds a document, hands documents and case files to a new owner, and
 * creates new dispatches. A hand-over compares the wanted owner with the recorded one, asks
 * ZmenitZpracovateleDokumentu or ZmenitZpracovateleSpisu for the change, and turns a non-empty
 * answer into a soft error and false. A document inside a case file is handled through that case
 * file, both when its holding is tested and when AktualizujVlastnikaSpisu_Dokument hands it over.
 * Where a method here ends the transaction, it commits on success and rolls back on failure or
 * when an exception passes.
 */
#include "program/records/SpisovkaDrzeni.h"

#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaNacitani.h"
#include "program/records/SpisovkaPravidla.h"
#include "program/records/SpisovkaTypes.h"
#include "program/records/SpisovkaZasilka.h"
#include "program/records/SpisovkaZmeny.h"
#include "program/startup/uTamso.h"

namespace {

// Resolves the owner before any comparison, so that the -1 of the caller is not itself compared
// with a recorded owner id.
int DrzeniNovyVlastnik(int aNovyVlastnikPerID)
{
    return aNovyVlastnikPerID == -1 ? EspisUserToPerID(QString()) : aNovyVlastnikPerID;
}

// Ends the transaction by the result when asked, also when an exception passes.
template <class F>
bool DrzeniVTransakci(bool aDoCommit, F &&aKrok)
{
    bool r = false;
    try {
        r = aKrok();
    } catch (...) {
        // With aDoCommit false the transaction stays open and the caller has to end it; the
        // exception reaches him either way.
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

} // namespace

// The case file decides first: once it loads, its answer is final, even if it is false. The
// document's own record counts only when no case file could be loaded, and a document that does
// not load either counts as not held.
bool DokumentVDrzeniZephra(int aDokumentDbId)
{
    TSpis spis;
    if (NactiParametrySpisuPodleIdDokumentu(aDokumentDbId, &spis))
        return spis.DrzeniZephrem();
    TDokument dok;
    dok.SetDbId(aDokumentDbId);
    if (NactiParametryDokumentuPodleDbId(&dok, false, false))
        return dok.DrzeniZephrem();
    return false;
}

// aDokument must be loaded beforehand, because its recorded owner is compared with the new one. An
// equal owner is a success without a change request.
bool AktualizujVlastnikaDokumentu(TDokument *aDokument, int aNovyVlastnikPerID, bool aDoCommit)
{
    return DrzeniVTransakci(aDoCommit, [&] {
        const int novy = DrzeniNovyVlastnik(aNovyVlastnikPerID);
        if (novy == aDokument->VlastniKdoPerID())
            return true;
        const QString chyba = ZmenitZpracovateleDokumentu(aDokument->DbId(), novy, cSpsAdminPerID, aDoCommit);
        if (chyba.isEmpty())
            return true;
        RaiseEspisError(chyba, false);
        return false;
    });
}

bool AktualizujVlastnikaDokumentu(int aDokumentId, int aNovyVlastnikPerID, bool aDoCommit)
{
    if (aDokumentId == -1)
        return false;
    // The load is part of the wrapped step, so a document that cannot be read ends in a rollback
    // just like a refused change.
    return DrzeniVTransakci(aDoCommit, [&] {
        TDokument dok;
        dok.SetDbId(aDokumentId);
        if (!NactiParametryDokumentuPodleDbId(&dok, false, false)) {
            RaiseEspisError(QStringLiteral("Nepodařilo se načíst parametry dokumentu [dokument_id=%1]!").arg(aDokumentId),
                            false);
            return false;
        }
        return AktualizujVlastnikaDokumentu(&dok, aNovyVlastnikPerID, aDoCommit);
    });
}

// aAlways sends the request even when the case file already has this owner. aSpis must be loaded,
// as its id and its recorded owner are both read.
bool AktualizujVlastnikaSpisu_Spis(TSpis *aSpis, int aNovyVlastnikPerID, bool aAlways)
{
    const int novy = DrzeniNovyVlastnik(aNovyVlastnikPerID);
    if (!aAlways && novy == aSpis->VlastniKdoPerID())
        return true;
    const QString chyba = ZmenitZpracovateleSpisu(aSpis->DbId(), novy, cSpsAdminPerID, true);
    if (chyba.isEmpty())
        return true;
    RaiseEspisError(chyba, false);
    return false;
}

// Only a document outside any case file is handed over alone; otherwise the owner of the whole
// case file changes.
bool AktualizujVlastnikaSpisu_Dokument(int aDokumentId, int aNovyVlastnikPerID)
{
    if (!PatriDokumentDoNejakehoSpisu(aDokumentId))
        return AktualizujVlastnikaDokumentu(aDokumentId, aNovyVlastnikPerID, true);
    TSpis spis;
    if (NactiParametrySpisuPodleIdDokumentu(aDokumentId, &spis))
        return AktualizujVlastnikaSpisu_Spis(&spis, aNovyVlastnikPerID, false);
    RaiseEspisError(
        QStringLiteral("Nepodařilo se určit spis, do kterého dokument [dokument_id=%1] patří!").arg(aDokumentId), false);
    return false;
}

QString VytvorNoveVypraveni(int aDokumentDbId, const QString &aZpusobManipulaceEspis, const QString &aDruhZasilkyEspis,
                            const QString &aPostovniSluzbaEspis, const QString &aZpusobZachazeniEspis,
                            const QString &aVypravnaZkratka, TSubjekt *aSubjekt)
{
    if (aDokumentDbId == -1)
        return QStringLiteral("Neplatné id dokumentu [%1]!").arg(aDokumentDbId);
    QString r;
    TDokument dok;
    TSubjekt subjekt;
    TZasilka zasilka;
    dok.SetDbId(aDokumentDbId);
    try {
        // The order matters: the kind and the name used by the later checks come from this load.
        // The first check that fails fills r and skips the rest.
        if (!NactiParametryVypraveni(&dok, &subjekt, &zasilka)) {
            r = QStringLiteral("Nepodařilo se načíst parametry dokumentu [%1]!").arg(aDokumentDbId);
        } else if (dok.Druh() != ddVlastniSVypravenim) {
            r = QStringLiteral("Nelze vytvořit vypravení, protože dokumentu \"%1\" je druhu \"%2\".")
                    .arg(dok.Nazev(), DruhDokumentuToStr(dok.Druh()));
        } else if (!DokumentVDrzeniZephra(aDokumentDbId)) {
            r = QStringLiteral("Nelze vytvořit vypravení, protože dokument \"%1\" není v držení Zephra.").arg(dok.Nazev());
        } else {
            // The loaded dispatch is the template: an empty argument keeps its value, a filled one
            // replaces it. aVypravnaZkratka is the exception and is set even when empty.
            if (!aZpusobManipulaceEspis.isEmpty())
                zasilka.SetZpusobManipulaceAsString(aZpusobManipulaceEspis);
            if (!aDruhZasilkyEspis.isEmpty())
                zasilka.SetDruhZasilky(aDruhZasilkyEspis);
            if (!aPostovniSluzbaEspis.isEmpty())
                zasilka.SetPostovniSluzba(aPostovniSluzbaEspis);
            if (!aZpusobZachazeniEspis.isEmpty())
                zasilka.SetZpusobZachazeniAsString(aZpusobZachazeniEspis);
            zasilka.SetVypravnaZkratka(aVypravnaZkratka);
            // The ids, barcode, dates and hand-over flag of the loaded dispatch are reset, or the
            // new one would be created with them.
            zasilka.SetVypraveniZdrojID(QString());
            zasilka.SetVypraveniHodnotaID(QString());
            zasilka.SetZasilkaBarcode(QString());
            zasilka.SetVypraveniPredanoVypravne(false);
            zasilka.SetVypraveniDatum(cNullDateTime);
            zasilka.SetVypraveniDatumVypraveno(cNullDateTime);
            zasilka.SetVypraveniDatumDoruceno(cNullDateTime);
            zasilka.SetVypraveniStavId(1);
            // Without aSubjekt the subject loaded with the document is used.
            if (aSubjekt)
                subjekt.Assign(aSubjekt);
            if (!QueryCreateParametryVypraveni(aDokumentDbId, &subjekt, &zasilka))
                r = QStringLiteral("Nepodařilo se vytvořit vypravení! \r\nPopis chyby: %1").arg(TamsoLastQueryError);
        }
    } catch (...) {
        RollBack();
        throw;
    }
    if (r.isEmpty())
        Commit();
    else
        RollBack();
    return r;
}
