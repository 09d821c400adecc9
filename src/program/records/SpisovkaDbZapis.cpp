/*
 * Turns case files, documents, their membership and their hand-over into named parameter lists and
 * sends each list through one shared routine, SpisovkaZapis. That routine runs the query, judges
 * the returned number against a rule and turns a miss into an error. The two row-creating methods
 * for case files and documents write the new id back into the object they were given. The
 * membership, update and hand-over writes then identify rows by those ids, so creation has to come
 * first. No state is held here: what passes between calls lives in the TSpis and TDokument objects
 * and in the open transaction.
 */
#include "program/records/SpisovkaDbZapis.h"

#include "program/records/SpisovkaErrors.h"

namespace {

// Flags are sent as the numbers 1 and 0, not as a boolean Variant. New flag parameters should go
// through here too, so that they reach the queries in the same form.
inline Variant SpisovkaFlag(bool aValue)
{
    return Variant(aValue ? 1 : 0);
}

// Shared parameter list of the three hand-over writes. Only the name of the key differs: SPIS_ID
// for a case file and for its documents, DOKUMENT_ID for a single document. The caller must pair
// the key name with an id of the same kind, because both are plain values here and a mix-up would
// compile.
TVarArray SpisovkaPredani(const char *aIdNazev, int aId, int aProvedKdoPerId, int aKomuPerId,
                          const QString &aKomuEspisUser)
{
    // The array alternates name and value, so entries must be added or removed in pairs; one stray
    // element would shift each later value onto a wrong name.
    return {Variant(aIdNazev), Variant(aId), Variant("PREDAL_KDO_PER_ID"), Variant(aProvedKdoPerId),
            Variant("PREDAT_KOMU_PER_ID"), Variant(aKomuPerId), Variant("PREDAT_KOMU_ESPIS"), Variant(aKomuEspisUser),
            Variant("XXXUID"), Variant(0)};
}

} // namespace

// The rules differ on an empty result. A result of 0 passes spNeNeuspech but fails the other two;
// 1 passes all three; 3 passes spNeNeuspech and spAsponJeden but fails spPresneJeden; -999 fails
// all three.
bool SpisovkaPravidloSplneno(int aVysledek, TSpisovkaPravidlo aPravidlo)
{
    switch (aPravidlo) {
    case spNeNeuspech:
        // Only the failure code is refused, so a write that touched no row counts as success under
        // this rule.
        return aVysledek != -999;
    case spPresneJeden:
        return aVysledek == 1;
    case spAsponJeden:
        return aVysledek >= 1;
    }
    // Reached only with a value outside the enum; such a write is treated as failed.
    return false;
}

// The presence of aNoveId chooses the call: with it the query also reports the id of the new row,
// without it only the result number comes back. Both variants are judged by the same rule.
bool SpisovkaZapis(const QString &aDotaz, TQueryAction aAkce, const TVarArray &aParams, TSpisovkaPravidlo aPravidlo,
                   const QString &aHlavicka, int *aNoveId)
{
    // The id is collected in a local first, so the caller's variable stays untouched when the rule
    // is not met.
    int noveId = -1;
    const int vysledek = aNoveId ? FastQueryExecWithLastID(aDotaz, aAkce, noveId, aParams, QString(), false, true)
                                 : FastQueryExec(aDotaz, aAkce, aParams, QString(), false, true);
    if (!SpisovkaPravidloSplneno(vysledek, aPravidlo)) {
        // The error carries the text of the last query error, so no other query may run between
        // the write and this line, or its text would replace the one that belongs here.
        RaiseEspisError(aHlavicka + SpisovkaSupportTail(), {TamsoLastQueryError}, true);
        // Matters only when the raise comes back; callers therefore still have to test the result
        // and must not go on to use an id.
        return false;
    }
    if (aNoveId)
        *aNoveId = noveId;
    return true;
}

// Inserts the case file from the object's current values, so these must be final before the call.
// Nothing here checks whether the object already has an id; a second call would send a second
// insert.
bool QueryCreateSpis(TSpis *aSpis)
{
    const TVarArray p = {
        Variant("ZDROJ_ID"), Variant(aSpis->ZdrojID()), Variant("HODNOTA_ID"), Variant(aSpis->HodnotaID()),
        Variant("BARCODE"), Variant(aSpis->BarCode()), Variant("EXISTUJE_V_ESPIS"),
        SpisovkaFlag(aSpis->ExistujeVeSpisovce()), Variant("SPIS_CISLO_JEDNACI"), Variant(aSpis->CisloJednaci()),
        Variant("AGENDOVE_CISLO"), Variant(aSpis->AgendoveCislo()), Variant("ZNACKA"), Variant(aSpis->Znacka()),
        Variant("SPIS_NAZEV"), Variant(aSpis->Nazev()), Variant("SPIS_POPIS"), Variant(aSpis->Popis()),
        Variant("SPIS_POZNAMKA"), Variant(aSpis->Poznamka()), Variant("DATUM_VYTVORENI"),
        DateTimeForDB(aSpis->DatumVytvoreni()), Variant("SPIS_STAV_ID"), Variant(int(aSpis->StavSpisu())),
        Variant("SPIS_TYP_ID"), Variant(aSpis->VecnaSkupinaId()), Variant("SPIS_ZPUSOB_VEDENI_ID"),
        Variant(aSpis->ZpusobVedeniId()), Variant("SPISOVA_ZNACKA"), Variant(aSpis->SpisovaZnacka()),
        Variant("PODACI_DENIK_ROK"), IntForDB(aSpis->PodaciDenikRok()), Variant("PODACI_DENIK_PORADI"),
        IntForDB(aSpis->PodaciDenikPoradi()), Variant("VLASTNI_KDO"), Variant(aSpis->VlastniKdo()),
        Variant("VLASTNI_KDO_ID"), IntForDB(aSpis->VlastniKdoPerID()), Variant("XXXVUID"), Variant(0),
        Variant("XXXUID"), Variant(0)};
    int id = -1;
    if (!SpisovkaZapis(QStringLiteral("Zephro_Espis_Spis_10"), qaCreate, p, spNeNeuspech,
                       QStringLiteral("Nepodařilo se založit spis v databázi!"), &id))
        return false;
    // Set only after the insert has passed, so a failed creation leaves the object with its
    // earlier id. The new id is valid only if the surrounding transaction is later committed; a
    // rollback does not reset it in the object.
    aSpis->SetDbId(id);
    return true;
}

// Inserts the document alone. Its place in a case file is a separate row, written by
// QueryCreatePrirazeniDokumentuDoSpisu, which needs the id that this method stores.
bool QueryCreateDokument(TDokument *aDokument)
{
    TDokument *d = aDokument;
    const TVarArray p = {
        Variant("DOKUMENT_DRUH_ID"), Variant(int(d->Druh())), Variant("DOKUMENT_TYP_ID"), IntForDB(d->TypDokumentuId()),
        Variant("DOKUMENT_STAV_ID"), Variant(int(d->StavDokumentu())), Variant("DRZENI_ZEPHREM"),
        SpisovkaFlag(d->DrzeniZephrem()), Variant("EXISTUJE_V_ESPIS"), SpisovkaFlag(d->ExistujeVeSpisovce()),
        Variant("VOLNY_DOKUMENT"), SpisovkaFlag(d->VolnyDokument()), Variant("VECNA_SKUPINA_ID"),
        IntForDB(d->VecnaSkupinaId()), Variant("SPISOVA_ZNACKA"), Variant(d->SpisovaZnacka()),
        Variant("DOKUMENT_CISLO_JEDNACI"), Variant(d->CisloJednaci()), Variant("ROZLISOVACI_KLIC"),
        Variant(d->RozlisovaciKlic()), Variant("ZDROJ_ID"), Variant(d->ZdrojID()), Variant("HODNOTA_ID"),
        Variant(d->HodnotaID()), Variant("BARCODE"), Variant(d->BarCode()), Variant("DOKUMENT_NAZEV"),
        Variant(d->Nazev()), Variant("DOKUMENT_NAZEV_ESPIS"), Variant(d->NazevEspis()), Variant("DOKUMENT_POPIS"),
        Variant(d->Popis()), Variant("DOKUMENT_POZNAMKA"), Variant(d->Poznamka()), Variant("DATUM_VYTVORENI"),
        DateTimeForDB(d->DatumVytvoreni()), Variant("POCET_LISTU"), Variant(d->PocetListu()), Variant("POCET_PRILOH"),
        Variant(d->PocetPriloh()), Variant("DRUH_PRILOH"), Variant(d->DruhPriloh()), Variant("POCET_LISTU_PRILOH"),
        Variant(d->PocetListuPriloh()), Variant("PODACI_DENIK_ROK"), IntForDB(d->PodaciDenikRok()),
        Variant("PODACI_DENIK_PORADI"), IntForDB(d->PodaciDenikPoradi()), Variant("VLASTNI_KDO"),
        Variant(d->VlastniKdo()), Variant("VLASTNI_KDO_ID"), IntForDB(d->VlastniKdoPerID()), Variant("XXXVUID"),
        Variant(0), Variant("XXXUID"), Variant(0)};
    int id = -1;
    if (!SpisovkaZapis(QStringLiteral("Zephro_Espis_Dokument_16"), qaCreate, p, spNeNeuspech,
                       QStringLiteral("Nepodařilo se založit dokument spisu v databázi!"), &id))
        return false;
    d->SetDbId(id);
    return true;
}

// Links an existing document to a case file. DbId is read from the document, so
// QueryCreateDokument, or a load that fills the id, must have run before.
bool QueryCreatePrirazeniDokumentuDoSpisu(const Variant &aSpisId, const TDokument *aDokument)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentSpisPrirazeni1"), qaCreate,
                         {Variant("SPIS_ID"), aSpisId, Variant("DOKUMENT_ID"), Variant(aDokument->DbId()),
                          Variant("PORADI_DOKUMENTU_VE_SPISU"), IntForDB(aDokument->PoradiVeSpisu()), Variant("XXXUID"),
                          Variant(0)},
                         spNeNeuspech, QStringLiteral("Nepodařilo se propojit dokument se spisem v databázi!"));
}

// The new file mark is not passed as text: only the document, the case file and the document's
// order in it are sent, and the query works from those.
bool QueryModifySpisovaZnackaDokumentu(int aSpisId, const TDokument *aDokument)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_Dokument_SpisovaZnacka"), qaModify,
                         {Variant("DOKUMENT_ID"), Variant(aDokument->DbId()), Variant("SPIS_ID"), Variant(aSpisId),
                          Variant("PORADI_DOKUMENTU_VE_SPISU"), Variant(aDokument->PoradiVeSpisu()), Variant("XXXUID"),
                          Variant(0)},
                         spNeNeuspech, QStringLiteral("Nepodařilo se aktualizovat spisovou značku dokumentu!"));
}

// Changes the database row only. The document is const here, so its in-memory values stay as they
// were and the caller has to bring them into line.
bool QueryModifyVymazNastaveniVolnehoDokumentu(const TDokument *aDokument)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_Dokument_VycistiNastaveniVolnyDokument"), qaModify,
                         {Variant("DOKUMENT_ID"), Variant(aDokument->DbId()), Variant("XXXUID"), Variant(0)},
                         spNeNeuspech, QStringLiteral("Nepodařilo se vyčistit parametry volného dokumentu!"));
}

// Uses the same query name as the insert but with qaModify and a shorter list. Kind, state, the
// flags, reference numbers, barcode, registry numbers and owner are not sent, so changing them on
// the object has no effect on what this call passes.
bool QueryModifyDokument(const TDokument *aDokument)
{
    const TDokument *d = aDokument;
    const TVarArray p = {
        Variant("DOKUMENT_NAZEV"), Variant(d->Nazev()), Variant("DOKUMENT_NAZEV_ESPIS"), Variant(d->NazevEspis()),
        Variant("DOKUMENT_POPIS"), Variant(d->Popis()), Variant("DOKUMENT_POZNAMKA"), Variant(d->Poznamka()),
        Variant("DATUM_VYTVORENI"), DateTimeForDB(d->DatumVytvoreni()), Variant("DOKUMENT_TYP_ID"),
        IntForDB(d->TypDokumentuId()), Variant("VECNA_SKUPINA_ID"), IntForDB(d->VecnaSkupinaId()),
        Variant("POCET_LISTU"), Variant(d->PocetListu()), Variant("POCET_PRILOH"), Variant(d->PocetPriloh()),
        Variant("DRUH_PRILOH"), Variant(d->DruhPriloh()), Variant("POCET_LISTU_PRILOH"), Variant(d->PocetListuPriloh()),
        Variant("DOKUMENT_ID"), Variant(d->DbId()), Variant("XXXVUID"), Variant(0), Variant("XXXUID"), Variant(0)};
    // A result of 0 still passes, so success does not prove that a row with this DOKUMENT_ID was
    // changed.
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_Dokument_16"), qaModify, p, spNeNeuspech,
                         QStringLiteral("Nepodařilo se uložit změny dokumentu do databáze!"));
}

// Takes the bare id and sends no mark, so the value to fill in has to be found on the database
// side.
bool QueryModifyDokumentSpisovaZnackaDopln(int aDokumentId)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentSpisovaZnackaDopln_1"), qaModify,
                         {Variant("DOKUMENT_ID"), Variant(aDokumentId), Variant("XXXUID"), Variant(0)}, spNeNeuspech,
                         QStringLiteral("Nepodařilo se uložit změny spisové značku dokumentu do databáze!"));
}

bool QueryModifyVazbaDokumentuNaSpisExistujeVeSpisovce(int aSpisId, int aDokumentId, bool aExistujeVeSpisovce)
{
    // The head names the document first, then the case file.
    const QString hlavicka = QStringLiteral("Nepodařilo se uložit změny vazby dokumentu [%1] na spis [%2] do databáze!")
                                 .arg(aDokumentId)
                                 .arg(aSpisId);
    // The pair of ids must hit exactly one membership row. With document 12 and case file 7, a
    // result of 0 (no such link) or 2 raises, and the message reads "[12] na spis [7]".
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_ExistujeVEspis_VazbaSpisDokument_1"), qaModify,
                         {Variant("SPIS_ID"), Variant(aSpisId), Variant("DOKUMENT_ID"), Variant(aDokumentId),
                          Variant("EXISTUJE_V_ESPIS"), SpisovkaFlag(aExistujeVeSpisovce), Variant("XXXUID"),
                          Variant(0)},
                         spPresneJeden, hlavicka);
}

// Exactly one row must change, so an unknown document id is reported as an error and not passed
// over.
bool QueryModifyDokumentElektronickyPodepsano(int aDokumentId, bool aElektronickyPodepsan)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_Dokument_ElektronickyPodepsan"), qaModify,
                         {Variant("ELEKTRONICKY_PODEPSANO"), SpisovkaFlag(aElektronickyPodepsan), Variant("DOKUMENT_ID"),
                          Variant(aDokumentId), Variant("XXXUID"), Variant(0)},
                         spPresneJeden,
                         QStringLiteral("Nepodařilo se aktualizovat informaci o elekronickém podpisu dokumentu!"));
}

// Hands over the case file row only; its documents are moved by QueryModifyDokumentySpisuPredani,
// and nothing here calls that.
bool QueryModifySpisPredani(int aSpisId, int aProvedKdoPerId, int aKomuPerId, const QString &aKomuEspisUser)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_SpisPredani"), qaModify,
                         SpisovkaPredani("SPIS_ID", aSpisId, aProvedKdoPerId, aKomuPerId, aKomuEspisUser), spPresneJeden,
                         QStringLiteral("Nepodařilo se předat spis ke zpracování jiné osobě!"));
}

// Keyed by the case file, so one call covers many documents and any count from 1 up is accepted. A
// case file for which no document row is changed gives 0 and raises, so callers have to expect
// that for an empty one.
bool QueryModifyDokumentySpisuPredani(int aSpisId, int aProvedKdoPerId, int aKomuPerId, const QString &aKomuEspisUser)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_SpisPredaniDokumenty_1"), qaModify,
                         SpisovkaPredani("SPIS_ID", aSpisId, aProvedKdoPerId, aKomuPerId, aKomuEspisUser), spAsponJeden,
                         QStringLiteral("Nepodařilo se předat dokumenty spisu ke zpracování jiné osobě!"));
}

// For one document, so exactly one row is required, unlike the hand-over of a whole case file's
// documents.
bool QueryModifyDokumentPredani(int aDokumentId, int aProvedlKdoPerId, int aKomuPerId, const QString &aKomuEspisUser)
{
    return SpisovkaZapis(QStringLiteral("Zephro_Espis_DokumentPredani"), qaModify,
                         SpisovkaPredani("DOKUMENT_ID", aDokumentId, aProvedlKdoPerId, aKomuPerId, aKomuEspisUser),
                         spPresneJeden, QStringLiteral("Nepodařilo se předat dokument ke zpracování jiné osobě!"));
}
