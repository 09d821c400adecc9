/*
 * Finds, stores and deletes the links that tie a file or a document to a record of another module,
 * such as an application, a study or a claim. One table gives each area its parameter and its
 * queries, and two switches read and set the matching id on the object, so the shared templates
 * can treat files and documents alike. Before links are created, an inactive study is replaced on
 * the object itself, and only then are the remaining ids stored. The later reads look up links to
 * studies and areas, and two lookups serve the replacement step.
 */
#include "program/records/SpisovkaDbVazby.h"

#include "program/records/SpisovkaErrors.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

// The order matters: the search by link tries the areas from top to bottom and stops at the first
// hit. Each query name serves several actions: reading and creating, and for documents deleting
// too. A new area also needs a case in both switches below, a place in the replacement list and a
// higher count in QueryDeleteVazbaDokumentu.
const TSpisovkaOblastVazby cSpisovkaOblastiVazby[10] = {
    {omPrihlaska, "PRIHLASKA_ID", "Zephro_Espis_Vazba_Prihlaska_2", "Zephro_Espis_Dokument_Vazba_Prihlaska_2"},
    {omStudium, "STUDIUM_ID", "Zephro_Espis_Vazba_Studium_2", "Zephro_Espis_Dokument_Vazba_Studium_2"},
    {omZahranicniCesta, "ZAHRANICNI_CESTA_ID", "Zephro_Espis_Vazba_ZahrCesta_2",
     "Zephro_Espis_Dokument_Vazba_ZahrCesta_2"},
    {omPohledavka, "POHLEDAVKA_ID", "Zephro_Espis_Vazba_Pohledavka_2", "Zephro_Espis_Dokument_Vazba_Pohledavka_2"},
    {omStipendiumZadost, "STIPENDIUM_ZADOST_ID", "Zephro_Espis_Vazba_Stipendium_2",
     "Zephro_Espis_Dokument_Vazba_Stipendium_2"},
    {omZadost, "ZADOST_ID", "Zephro_Espis_Vazba_Zadost_2", "Zephro_Espis_Dokument_Vazba_Zadost_2"},
    {omSmlouva, "SMLOUVA_ID", "Zephro_Espis_Vazba_Smlouva_2", "Zephro_Espis_Dokument_Vazba_Smlouva_2"},
    {omVynalez, "VYNALEZ_ID", "Zephro_Espis_Vazba_Vynalez_2", "Zephro_Espis_Dokument_Vazba_Vynalez_2"},
    {omZCVyberoveRizeni, "ZC_VYBEROVE_RIZENI_ID", "Zephro_Espis_Vazba_ZC_VyberoveRizeni1",
     "Zephro_Espis_Dokument_Vazba_ZC_VyberoveRizeni"},
    {omZCPrihlaska, "ZC_PRIHLASKA_ID", "Zephro_Espis_Vazba_ZC_Prihlaska1", "Zephro_Espis_Dokument_Vazba_ZC_Prihlaska"},
};

// Returns a reference into aVazba, so it lives no longer than that object and shows later changes
// to the field. A caller that is about to change the ids must take a copy.
const QString &SpisovkaIdVazby(const TVazbaSpisu &aVazba, TOblastModulu aOblast)
{
    switch (aOblast) {
    case omPrihlaska:
        return aVazba.PrihlaskaID;
    case omStudium:
        return aVazba.StudiumID;
    case omZahranicniCesta:
        return aVazba.ZahranicniCestaID;
    case omPohledavka:
        return aVazba.PohledavkaID;
    case omStipendiumZadost:
        return aVazba.StipendiumZadostID;
    case omZadost:
        return aVazba.ZadostID;
    case omSmlouva:
        return aVazba.SmlouvaID;
    case omVynalez:
        return aVazba.VynalezID;
    // The two omZC areas are kept in fields whose names begin with ZahrCesta.
    case omZCVyberoveRizeni:
        return aVazba.ZahrCestaVyberoveRizeniID;
    case omZCPrihlaska:
        return aVazba.ZahrCestaPrihlaskaID;
    default:
        break;
    }
    // Static, so that the returned reference stays valid after the call. Callers see an empty id
    // and treat the area as not linked.
    static const QString empty;
    return empty;
}

namespace {

// Sets the link id of an area through the object's own setter.
template <typename T>
void SpisovkaNastavIdVazby(T *aObjekt, TOblastModulu aOblast, const QString &aId)
{
    // Works for both files and documents because they offer setters of the same names. The cases
    // must mirror those of SpisovkaIdVazby, or an id could be read but not put back.
    switch (aOblast) {
    case omPrihlaska:
        aObjekt->SetVazba_Prihlaska_ID(aId);
        break;
    case omStudium:
        aObjekt->SetVazba_Studium_ID(aId);
        break;
    case omZahranicniCesta:
        aObjekt->SetVazba_Zahranicni_Cesta_ID(aId);
        break;
    case omPohledavka:
        aObjekt->SetVazba_Pohledavka_ID(aId);
        break;
    case omStipendiumZadost:
        aObjekt->SetVazba_Stipendium_Zadost_ID(aId);
        break;
    case omZadost:
        aObjekt->SetVazba_Zadost_ID(aId);
        break;
    case omSmlouva:
        aObjekt->SetVazba_Smlouva_ID(aId);
        break;
    case omVynalez:
        aObjekt->SetVazba_Vynalez_ID(aId);
        break;
    case omZCVyberoveRizeni:
        aObjekt->SetVazba_ZC_VyberoveRizeni_ID(aId);
        break;
    case omZCPrihlaska:
        aObjekt->SetVazba_ZC_Prihlaska_ID(aId);
        break;
    // An area outside the table is passed over without an error, and the object stays as it was.
    default:
        break;
    }
}

// Queries the areas whose id is set, one after another, until one returns a row. With application
// "12" finding nothing and study "34" finding a row, two queries run, the answer is true and the
// study's result stays open in dm.
template <typename T>
bool SpisovkaNajdiPodleVazby(TdmZpFrame *dm, const T *aObjekt, bool aDokument)
{
    bool r = false;
    for (const TSpisovkaOblastVazby &o : cSpisovkaOblastiVazby) {
        const QString &id = SpisovkaIdVazby(aObjekt->Vazba(), o.Oblast);
        // Once a row is found the remaining rounds do nothing; another query would open into the
        // same module over the result the caller needs.
        if (r || id.isEmpty())
            continue;
        // The link id goes under the area's own parameter name; only the document queries get the
        // extra XXXVUID.
        TVarArray p = {Variant(o.Parametr), Variant(id)};
        if (aDokument)
            p.insert(p.end(), {Variant("XXXVUID"), Variant(0)});
        // A failed query and an empty result both leave r false, so the search moves on to the
        // next area.
        r = FastQueryOpen(dm, QString::fromUtf8(aDokument ? o.DotazDokumentu : o.DotazSpisu), qaViewDetail, p,
                          QString(), cFetchAll, true) &&
            DMCheck(dm);
    }
    // Also false when the object has no link id at all; then no query ran and the module was not
    // touched.
    return r;
}

// A study that is no longer active cannot carry the link: the first other set link takes its
// place, else the study's application; without either the study is dropped with a soft error.
// The replacing id is set again after the area changes, since changing a document's area
// empties its ids.
template <typename T>
void SpisovkaNahradNeaktivniStudium(T *aObjekt, const QString &aHlaseni)
{
    // Kept as a copy because the object's study id is emptied below, while the application lookup
    // and the message still need it.
    const QString studium = aObjekt->Vazba().StudiumID;
    if (studium.isEmpty() || QueryGetStudiumJePlatne(studium))
        return;
    // The same order as the table without the study, so the application is preferred and the first
    // id that is set wins.
    for (const TOblastModulu o : {omPrihlaska, omZahranicniCesta, omPohledavka, omStipendiumZadost, omZadost,
                                  omSmlouva, omVynalez, omZCVyberoveRizeni, omZCPrihlaska}) {
        // A copy and not a reference: changing the area can empty the field it comes from, and the
        // id has to be put back afterwards.
        const QString id = SpisovkaIdVazby(aObjekt->Vazba(), o);
        if (id.isEmpty())
            continue;
        // With inactive study "55" and foreign trip "7", the study is emptied, the area becomes
        // omZahranicniCesta and "7" is set again.
        aObjekt->SetVazba_Studium_ID(QString());
        aObjekt->SetOblastModulu(o);
        SpisovkaNastavIdVazby(aObjekt, o, id);
        return;
    }
    // Reached only when the study was the sole link, so the application has to come from the
    // database.
    const QString prihlaska = QueryGetPrihlaskaPodleStudia(studium);
    aObjekt->SetVazba_Studium_ID(QString());
    // The area changes before the application id is set, since the change could empty that id. It
    // changes even if no application was found.
    aObjekt->SetOblastModulu(omPrihlaska);
    // "-999" marks a lookup without a value and an empty text an application without an id;
    // neither may be stored as a link.
    if (prihlaska != QLatin1String("-999") && !prihlaska.isEmpty())
        aObjekt->SetVazba_Prihlaska_ID(prihlaska);
    else
        RaiseEspisError(aHlaseni, {QString::number(aObjekt->DbId()), studium}, false);
}

// Stores one link for each id that is set, so an object may end up linked to several areas. The
// object must already have its database id, because the link is recorded under it.
template <typename T>
bool SpisovkaVytvorVazby(T *aObjekt, bool aDokument)
{
    const QString idNazev = aDokument ? QStringLiteral("DOKUMENT_ID") : QStringLiteral("SPIS_ID");
    for (const TSpisovkaOblastVazby &o : cSpisovkaOblastiVazby) {
        const QString &id = SpisovkaIdVazby(aObjekt->Vazba(), o.Oblast);
        if (id.isEmpty())
            continue;
        // The query receives two pairs: the area's parameter with the linked id, then DOKUMENT_ID
        // or SPIS_ID with the object's own id. A result of -999 means the command failed.
        if (FastQueryExec(QString::fromUtf8(aDokument ? o.DotazDokumentu : o.DotazSpisu), qaCreate,
                          {Variant(o.Parametr), Variant(id), Variant(idNazev), Variant(aObjekt->DbId())}, QString(),
                          false, true) == -999) {
            if (aDokument)
                RaiseErrorNepodariloSeVytvoriVazbuVolnehoDokumentuSModulem();
            else
                RaiseErrorNepodariloSeVytvoriVazbuSpisuSModulem();
            // The first failure ends the loop: areas further down the table are not tried, and
            // links stored in earlier rounds are not taken back here.
            return false;
        }
    }
    // An object without any link id also gets true, with nothing stored.
    return true;
}

} // namespace

bool QueryOpenSpisPodleVazby(TdmZpFrame *dm, const TSpis *aSpis)
{
    return SpisovkaNajdiPodleVazby(dm, aSpis, false);
}

// The flag selects the document query of each area in place of the file query.
bool QueryOpenVolnyDokumentPodleVazby(TdmZpFrame *dm, const TDokument *aDokument)
{
    return SpisovkaNajdiPodleVazby(dm, aDokument, true);
}

// Changes the file as well as the database: an inactive study may be swapped for another link on
// aSpis, so the caller should expect a different area and ids afterwards.
bool QueryCreateVazbaSpisuNaModul(TSpis *aSpis)
{
    // Must come before the links are stored, as the next step writes every id it finds, an
    // inactive study included.
    SpisovkaNahradNeaktivniStudium(
        aSpis, QStringLiteral("Pro spis [%d] byla nalezena jen vazba na neaktivní studium [%s], kterou nelze použít!"));
    return SpisovkaVytvorVazby(aSpis, false);
}

bool QueryCreateVazbaVolnehoDokumentuNaModul(TDokument *aDokument)
{
    SpisovkaNahradNeaktivniStudium(
        aDokument,
        QStringLiteral("Pro dokument [%d] byla zjištěna pouze vazba na neaktivní studium [%s], která byla zahozena!"));
    return SpisovkaVytvorVazby(aDokument, true);
}

// Deletes in all areas whatever ids the document holds now, so links stored under earlier ids are
// covered too. Only the document's database id is used.
bool QueryDeleteVazbaDokumentu(const TDokument *aDokument)
{
    QStringList dotazy;
    // The bound has to equal the number of rows in the table.
    for (int i = 0; i < 10; ++i) {
        dotazy << QString::fromUtf8(cSpisovkaOblastiVazby[i].DotazDokumentu);
        // The project link has no row in the table, so its query is added by hand right after that
        // of omZadost, making eleven queries in all.
        if (cSpisovkaOblastiVazby[i].Oblast == omZadost)
            dotazy << QStringLiteral("Zephro_Espis_Dokument_Vazba_Projekt_2");
    }
    for (const QString &d : dotazy)
        if (FastQueryExec(d, qaDelete, {Variant("DOKUMENT_ID"), Variant(aDokument->DbId()), Variant("XXXUID"), Variant(0)},
                          QString(), false, true) == -999) {
            // One failed delete stops the run; the queries after it are not sent.
            RaiseEspisError(QStringLiteral("Nepodařilo se zrušit vazby dokumenu [%d]!") + SpisovkaSupportTail(),
                            {QString::number(aDokument->DbId()), TamsoLastQueryError}, true);
            return false;
        }
    return true;
}

// Both ids go into one query, and the answer is true only if it ran and gave a row.
bool QueryOpenVazbaPrihlaskaStudium(TdmZpFrame *dm, const Variant &aPrihlaskaID, const Variant &aStudiumID)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Vazba_Prihlaska_Studium_1"), qaView,
                         {Variant("STUDIUM_ID"), aStudiumID, Variant("PRIHLASKA_ID"), aPrihlaskaID}) &&
           DMCheck(dm);
}

// This read and the three after it follow one pattern: a single module id goes in, and true means
// that a row is open in dm for the caller.
bool QueryOpenVazbaZahranicniCestaStudium(TdmZpFrame *dm, const Variant &aZahranicniCestaID)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Vazba_ZahrCesta_Studium"), qaView,
                         {Variant("ZAHRANICNI_CESTA_ID"), aZahranicniCestaID}) &&
           DMCheck(dm);
}

bool QueryOpenVazbaPohledavkaStudium(TdmZpFrame *dm, const Variant &aPohledavkaID)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Vazba_Pohledavka_Studium"), qaView,
                         {Variant("POHLEDAVKA_ID"), aPohledavkaID}) &&
           DMCheck(dm);
}

bool QueryOpenVazbaStipendiumStudium(TdmZpFrame *dm, const Variant &aStipendiumZadostID)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Vazba_Stipendium_Studium"), qaView,
                         {Variant("STIPENDIUM_ZADOST_ID"), aStipendiumZadostID}) &&
           DMCheck(dm);
}

bool QueryOpenVazbaZadostStudium(TdmZpFrame *dm, const Variant &aZadostID)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Vazba_Zadost_Studium"), qaView,
                         {Variant("ZADOST_ID"), aZadostID}) &&
           DMCheck(dm);
}

bool QueryOpenVazbaOblast(TdmZpFrame *dm, const Variant &aSpisOblastID)
{
    return FastQueryOpen(dm, QStringLiteral("Zephro_Espis_Vazba_Oblast"), qaView,
                         {Variant("SPIS_OBLAST_ID"), aSpisOblastID, Variant("XXXVUID"), Variant(0)}) &&
           DMCheck(dm);
}

// Only the value 1 counts as active; with 0 the answer is false, and
// SpisovkaNahradNeaktivniStudium then looks for another link.
bool QueryGetStudiumJePlatne(const QString &aStudiumId)
{
    const int v = GetQueryValue(QStringLiteral("Zephro_Espis_StudiumJeAktivni"), qaViewDetail,
                                {Variant("STUDIUM_ID"), Variant(aStudiumId)}, -999, true);
    // -999 is the default handed to the query above, so here it means that no value was obtained,
    // not that the study is inactive.
    if (v == -999) {
        RaiseEspisError(QStringLiteral("Nepodařilo se ověřit platnost studia!") + SpisovkaSupportTail(),
                        {TamsoLastQueryError}, true);
        return false;
    }
    return v == 1;
}

// Works with text throughout, so the failure mark is the string "-999" and must be compared as
// such by callers.
QString QueryGetPrihlaskaPodleStudia(const QString &aStudiumId)
{
    const QString v = GetQueryValueS(QStringLiteral("Zephro_Espis_PrihlaskaPodleStudia"), qaViewDetail,
                                     {Variant("STUDIUM_ID"), Variant(aStudiumId)}, QStringLiteral("-999"), true);
    if (v == QLatin1String("-999"))
        RaiseEspisError(QStringLiteral("Nepodařilo se dohledat vazbu studia na přihlášku!") + SpisovkaSupportTail(),
                        {TamsoLastQueryError}, true);
    // The mark is passed on unchanged, which is why SpisovkaNahradNeaktivniStudium tests for it
    // before using the id.
    return v;
}
