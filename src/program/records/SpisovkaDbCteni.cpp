/*
 * Runs named server queries for documents, files, attachments and subject addresses into a data
 * module that the caller passes in. Each routine pairs a query name with its parameters and hands
 * them to SpisovkaCti, which opens the query and, on request, also demands a row. The open result
 * stays in the caller's module, so the caller reads the columns after a true answer. Subject
 * addresses take a longer path: AdresniDotaz picks the query from a table by subject and address
 * kind, and kind 4 may run a second query into the same module.
 */
#include "program/records/SpisovkaDbCteni.h"

#include "program/records/SpisovkaErrors.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include <QStringList>

namespace {

// FastQueryOpen with an empty user text, all rows and the error box; with Check also DMCheck.
bool SpisovkaCti(TdmZpFrame *dm, const QString &aDotaz, TQueryAction aAkce, const TVarArray &aParams, bool aCheck)
{
    // The answer is kept apart from the row check so that a caller can tell a failed query from
    // one that ran and found nothing.
    const bool ok = FastQueryOpen(dm, aDotaz, aAkce, aParams, QString(), cFetchAll, true);
    // Without the check, an empty result still counts as success. With it, DMCheck is asked only
    // after the query ran, so a failed query gives false without looking at the module.
    return aCheck ? ok && DMCheck(dm) : ok;
}

} // namespace

// Goes through a fixed list of kinds and asks the set about each, so the order of the text comes
// from the list and a kind outside it is left out. An empty set gives an empty text.
QString TypyPrilohText(const TTypyPriloh &aTypy)
{
    // Joining a list puts the comma only between entries: one kind gives "1", two give "1, 3".
    QStringList l;
    for (TTypPrilohy t : {tpMain, tpEnclosure, tpSignature, tpMeta})
        if (aTypy.count(t))
            l << QString::number(int(t));
    return l.join(QStringLiteral(", "));
}

// Uses the subject kind as the row and the address kind as the column of a query table. The
// subject kind must be one of the three enum values, since it indexes the table without a range
// test, while the address kind may be any number.
QString AdresniDotaz(TSpisovkaDruhSubjektu aDruh, std::uint8_t aDruhAdresy)
{
    // Applicants and outside persons repeat their first query in the third column, so for them
    // kind 3 reads the same as kind 1; only a person has a query of its own there.
    static const char *const cDotazy[3][3] = {
        {"Zephro_Espis_ParametrySubjektu_1", "Zephro_Espis_ParametrySubjektu_AdrTrvaleBydliste",
         "Zephro_Espis_ParametrySubjektu_AdrSoukroma"},
        {"Zephro_Espis_ParametrySubjektu_Uchazec_1", "Zephro_Espis_ParametrySubjektu_Uchazec_AdrTrvaleBydliste",
         "Zephro_Espis_ParametrySubjektu_Uchazec_1"},
        {"Zephro_Espis_ParametrySubjektu_Unperson_1", "Zephro_Espis_ParametrySubjektu_Unperson_AdrTrvaleBydliste",
         "Zephro_Espis_ParametrySubjektu_Unperson_1"},
    };
    // Kinds 1 to 3 have their own query; kind 4 starts with kind 1, any other is kind 1.
    const int k = aDruhAdresy >= 1 && aDruhAdresy <= 3 ? aDruhAdresy - 1 : 0;
    // Both kinds count from 1 and the table from 0: sdsUchazec (2) with address kind 2 reads
    // cDotazy[1][1], the applicant's permanent residence.
    return QString::fromUtf8(cDotazy[int(aDruh) - 1][k]);
}

// Asks for no row check: a document without matching attachments gives true and an open, empty
// result, so the caller must test for rows itself.
bool QueryOpenPrilohyDokumentu(TdmZpFrame *dm, int aDokumentId, const TTypyPriloh &aTypy)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_DokumentPriloha_4"), qaView,
                       {Variant("DOKUMENT_ID"), Variant(aDokumentId), Variant("*TYPY_PRILOH"),
                        Variant(TypyPrilohText(aTypy))},
                       false);
}

// Sends both the name and the id of the document's type, whatever they hold; no choice between
// them is made here. The document is read at once and must not be null.
bool QueryOpenTypDokumentu(TdmZpFrame *dm, const TDokument *aDokument)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_TypDokumentu_2"), qaViewDetail,
                       {Variant("DOKUMENT_TYP_NAZEV"), Variant(aDokument->TypDokumentuNazev()),
                        Variant("DOKUMENT_TYP_ID"), Variant(aDokument->TypDokumentuId())},
                       true);
}

bool QueryOpenVecnaSkupina(TdmZpFrame *dm, const TDokument *aDokument)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_VecnaSkupina"), qaViewDetail,
                       {Variant("SPISOVY_ZNAK"), Variant(aDokument->VecnaSkupinaSpisovyZnak()),
                        Variant("VECNA_SKUPINA_ID"), Variant(aDokument->VecnaSkupinaId())},
                       true);
}

// Looks the file up by the database id of its attachment, so that id must already be set in
// aSoubor.
bool QueryOpenParametrySouboruPrilohy(TdmZpFrame *dm, const TEspisSoubor *aSoubor)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_SouborPodlePrilohaId1"), qaViewDetail,
                       {Variant("PRILOHA_ID"), Variant(aSoubor->PrilohaDbId())}, true);
}

bool QueryOpenIdFsTeloPriloha(TdmZpFrame *dm, int aDokumentDbId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_TeloPrilohaIdPodleDokumnetId"), qaViewDetail,
                       {Variant("DOKUMENT_ID"), Variant(aDokumentDbId)}, true);
}

// The barcode arrives as a Variant and goes to the query unchanged, so its type is the caller's
// concern.
bool QueryOpenSpisPodleDokumentBarcode(TdmZpFrame *dm, const Variant &aDokumentBarCode)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_SpisPodleDokumentBarcode_8"), qaViewDetail,
                       {Variant("DOKUMENT_BARCODE"), aDokumentBarCode}, true);
}

bool QueryOpenSpisPodleDokumentId(TdmZpFrame *dm, const Variant &aDokumentDbId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_SpisPodleDokumentId_7"), qaViewDetail,
                       {Variant("DOKUMENT_ID"), aDokumentDbId}, true);
}

bool QueryOpenDokumentPodleBarcode(TdmZpFrame *dm, const Variant &aDokumentBarCode)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_DokumentPodleBarcode_10"), qaViewDetail,
                       {Variant("DOKUMENT_BARCODE"), aDokumentBarCode}, true);
}

bool QueryOpenSpisPodleDbID(TdmZpFrame *dm, const Variant &aSpisDbId, const Variant &aDokumentBarcode)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_SpisPodleDbId_10"), qaViewDetail,
                       {Variant("SPIS_ID"), aSpisDbId, Variant("DOKUMENT_BARCODE"), aDokumentBarcode}, true);
}

bool QueryOpenDokumentPodleDbId(TdmZpFrame *dm, const Variant &aDokumentDbId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_Dokument_16"), qaViewDetail,
                       {Variant("DOKUMENT_ID"), aDokumentDbId, Variant("XXXVUID"), Variant(0)}, true);
}

// The answer to the question is the row check itself: true when the query returned a row. False
// covers both no row and a failed query.
bool QueryOpenDokumentNekdyUspesneVypraven(TdmZpFrame *dm, const Variant &aDokumentId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_Dokument_VypraveniEspisNesmazano_2"), qaViewDetail,
                       {Variant("DOKUMENT_ID"), aDokumentId}, true);
}

// Opens the same query that AdresniDotaz gives for a person with address kind 1, but with qaView
// where the address read uses qaViewDetail. A new version of that query name has to be changed in
// both places.
bool QueryOpenParametrySubjectuPersonJmeno(TdmZpFrame *dm, const Variant &aSubjektPersonId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_ParametrySubjektu_1"), qaView,
                       {Variant("PER_ID"), aSubjektPersonId}, true);
}

// Kinds other than 4 run one query and need a row. Kind 4 first runs the kind 1 query and keeps
// its row only if that holds a town or a postcode; otherwise it reads the permanent residence.
bool QueryOpenParametrySubjectuPersonAdresa(TdmZpFrame *dm, const Variant &aSubjektPersonId, std::uint8_t aDruhAdresy)
{
    const TVarArray p = {Variant("PER_ID"), aSubjektPersonId};
    // The row check is put off because, for kind 4, a missing row leads to the second query and
    // not to a false answer.
    const bool ok = SpisovkaCti(dm, AdresniDotaz(sdsPerson, aDruhAdresy), qaViewDetail, p, false);
    if (aDruhAdresy != 4)
        return ok && DMCheck(dm);
    // The contact address, or the permanent residence when there is none worth the name.
    if (ok && DMCheck(dm)) {
        // The two fields are joined so that either one is enough: an empty town with postcode
        // "60200" is kept, while blanks in both count as no address.
        const QString obecPsc =
            GetStrField(dm, QStringLiteral("obec"), QString()) + GetStrField(dm, QStringLiteral("psc"), QString());
        if (!obecPsc.trimmed().isEmpty())
            return true;
    }
    // Reached when the first query failed, found no row or gave a blank address. It opens into the
    // same module, so the caller finds the permanent residence there.
    return SpisovkaCti(dm, AdresniDotaz(sdsPerson, 2), qaViewDetail, p, true);
}

namespace {

// The applicant's and the outside person's: kind 4 falls back to the permanent residence only
// when the first query ran and found nothing.
bool SpisovkaCtiAdresuSubjektu(TdmZpFrame *dm, TSpisovkaDruhSubjektu aDruh, const char *aParam, const Variant &aId,
                               std::uint8_t aDruhAdresy)
{
    // The parameter list serves both queries, which therefore have to know the subject's id by the
    // same parameter name.
    const TVarArray p = {Variant(aParam), aId};
    // Opened without the row check, so that the next step can tell a failed query from an empty
    // result.
    const bool ok = SpisovkaCti(dm, AdresniDotaz(aDruh, aDruhAdresy), qaViewDetail, p, false);
    // A failed query ends here with false even for kind 4, unlike the person's read, which still
    // tries the permanent residence.
    if (aDruhAdresy != 4 || !ok)
        return ok && DMCheck(dm);
    // A returned row is enough here; its town and postcode are not examined as they are for a
    // person.
    if (DMCheck(dm))
        return true;
    return SpisovkaCti(dm, AdresniDotaz(aDruh, 2), qaViewDetail, p, true);
}

} // namespace

// The subject kind and the parameter name belong together: sdsUchazec selects the queries that are
// given UCHAZEC_ID.
bool QueryOpenParametrySubjectuUchazece(TdmZpFrame *dm, const Variant &aSubjektUchazecId, std::uint8_t aDruhAdresy)
{
    return SpisovkaCtiAdresuSubjektu(dm, sdsUchazec, "UCHAZEC_ID", aSubjektUchazecId, aDruhAdresy);
}

bool QueryOpenParametrySubjectuUnperson(TdmZpFrame *dm, const Variant &aSubjektUnpersonId, std::uint8_t aDruhAdresy)
{
    return SpisovkaCtiAdresuSubjektu(dm, sdsUnperson, "UN_PERSON_ID", aSubjektUnpersonId, aDruhAdresy);
}

// The file's id comes from the caller, while the print group and the document's own id are taken
// from the document, which must not be null.
bool QueryOpenDokumentVeSpisuPodleTiskoveSkupiny(TdmZpFrame *dm, const Variant &aSpisDbId, const TDokument *aDokument)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_DokumentTiskovaSkupinaVeSpisu_10"), qaView,
                       {Variant("SPIS_ID"), aSpisDbId, Variant("TISKOVA_SKUPINA_ID"),
                        Variant(aDokument->TiskovaSkupinaID()), Variant("DOKUMENT_ID"), Variant(aDokument->DbId()),
                        Variant("XXXVUID"), Variant(QString())},
                       true);
}

// Takes the same two ids from the document as the read above, but names no file.
bool QueryOpenDokumentVolnyVazbaTiskovaSkupina(TdmZpFrame *dm, const TDokument *aDokument)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_VolnyDokumentTiskovaSkupina_5"), qaView,
                       {Variant("TISKOVA_SKUPINA_ID"), Variant(aDokument->TiskovaSkupinaID()), Variant("DOKUMENT_ID"),
                        Variant(aDokument->DbId()), Variant("XXXVUID"), Variant(QString())},
                       true);
}

// The three texts travel as query parameters, and the call counts as successful only when the
// server answers with a row.
bool QueryOpenPosliZpravuProgramatorovi(TdmZpFrame *dm, const QString &aPredmet, const QString &aShrnuti,
                                        const QString &aText)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_PosliZpravuProgramatorovi"), qaViewDetail,
                       {Variant("PREDMET"), Variant(aPredmet), Variant("SHRNUTI"), Variant(aShrnuti),
                        Variant("STR_TEXT"), Variant(aText), Variant("XXXUID"), Variant(QString())},
                       true);
}

// Both ids pass through IntForDB here, whereas the list reads below wrap the plain integer in a
// Variant.
bool QueryOpenDokumentDoruceni(TdmZpFrame *dm, int aDokumentId, int aDoruceniId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_DokumentDoruceni_4"), qaViewDetail,
                       {Variant("DOKUMENT_ID"), IntForDB(aDokumentId), Variant("DORUCENI_ID"), IntForDB(aDoruceniId)},
                       true);
}

bool QueryOpenDokumentVypraveni(TdmZpFrame *dm, int aDokumentId, int aVypraveniId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_DokumentVypraveni_14"), qaViewDetail,
                       {Variant("DOKUMENT_ID"), IntForDB(aDokumentId), Variant("VYPRAVENI_ID"),
                        IntForDB(aVypraveniId)},
                       true);
}

// A row is required, so a document with no deliveries gives false just as a failed query does.
bool QueryOpenDokumentDoruceniSeznam(TdmZpFrame *dm, int aDokumentId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_SeznamDoruceniDokumentu_1"), qaView,
                       {Variant("DOKUMENT_ID"), Variant(aDokumentId)}, true);
}

bool QueryOpenDokumentVypraveniSeznam(TdmZpFrame *dm, int aDokumentId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_SeznamVypraveniDokumentu_1"), qaView,
                       {Variant("DOKUMENT_ID"), Variant(aDokumentId), Variant("VYPRAVENI_ID"), Variant(QString())},
                       true);
}

// False also stands for a file without documents, because the row check is on.
bool QueryOpenDokumentySpisu(TdmZpFrame *dm, int aSpisId)
{
    return SpisovkaCti(dm, QStringLiteral("Zephro_Espis_DokumentySpisu_5"), qaView,
                       {Variant("SPIS_ID"), Variant(aSpisId)}, true);
}
