/*
 * Builds the table of request texts for the records service: SOAP envelopes in which each variable
 * value is a placeholder such as {ESPIS_SPIS_NAZEV}. Small functions return XML fragments as
 * strings, larger ones nest them, and every finished request passes through the envelope function,
 * which declares the prefixes that the fragments use. Each table entry joins a template name with
 * its text and with the list of values to take from the answer. The table is built on the first
 * request for it and then stays unchanged, so lookups can hand out references and pointers into
 * it.
 */
#include "server/RecordsTemplates.h"

namespace zs {

namespace {

// Makes a leaf element whose text is a placeholder in braces, not a value: RtEl("Obec",
// "ESPIS_ADR_OBEC") gives <v:Obec>{ESPIS_ADR_OBEC}</v:Obec>. The element is always written,
// whether or not a value will exist for it.
QString RtEl(const QString &Name, const QString &Param)
{
    // The two-argument arg() replaces both markers in one pass, and %1 fills the opening and the
    // closing tag alike, so the two cannot differ.
    return QStringLiteral("<v:%1>{%2}</v:%1>").arg(Name, Param);
}

// Makes an element around ready XML. Content goes in as it is, without escaping, so it must
// already be well-formed; several sibling fragments may be passed joined together.
QString RtWrap(const QString &Name, const QString &Content)
{
    // One arg() call with both strings matters here: chained calls would search the inserted
    // Content again and replace a percent marker found in it.
    return QStringLiteral("<v:%1>%2</v:%1>").arg(Name, Content);
}

// Derives both placeholder names of an identifier from one prefix: "ESPIS_SOUBOR" gives
// ESPIS_SOUBOR_ZDROJ_ID and ESPIS_SOUBOR_HODNOTA_ID. The prefix carries no trailing underscore,
// since the suffixes bring their own.
QString RtId(const QString &Prefix)
{
    return RtWrap(QStringLiteral("Identifikator"),
                  RtEl(QStringLiteral("ZdrojID"), Prefix + QStringLiteral("_ZDROJ_ID")) +
                      RtEl(QStringLiteral("HodnotaID"), Prefix + QStringLiteral("_HODNOTA_ID")));
}

// The postal address of a subject ("ESPIS_SUBADR") or of a consignment ("ESPIS_ADR").
QString RtPostalAddress(const QString &P, bool WithNote)
{
    // P is only the front of each name, so one list serves both addresses: with "ESPIS_ADR" the
    // town becomes {ESPIS_ADR_OBEC}, with "ESPIS_SUBADR" it becomes {ESPIS_SUBADR_OBEC}.
    QString s = RtEl(QStringLiteral("TypAdresy"), P + QStringLiteral("_TYP")) +
                RtEl(QStringLiteral("Obec"), P + QStringLiteral("_OBEC")) +
                RtEl(QStringLiteral("CastObce"), P + QStringLiteral("_CAST_OBCE")) +
                RtEl(QStringLiteral("MestskaCast"), P + QStringLiteral("_MESTSKA_CAST")) +
                RtEl(QStringLiteral("Ulice"), P + QStringLiteral("_ULICE")) +
                RtEl(QStringLiteral("EvidencniCislo"), P + QStringLiteral("_EVIDENCNI_CISLO")) +
                RtEl(QStringLiteral("OrientacniCislo"), P + QStringLiteral("_ORIENTACNI_CISLO")) +
                RtEl(QStringLiteral("PopisneCislo"), P + QStringLiteral("_POPISNE_CISLO")) +
                RtEl(QStringLiteral("Psc"), P + QStringLiteral("_PSC")) +
                RtEl(QStringLiteral("Zeme"), P + QStringLiteral("_ZEME"));
    // The note belongs to registrations only; callers pass !Update here, so the change requests
    // end with the country.
    if (WithNote)
        s += RtEl(QStringLiteral("Poznamka"), P + QStringLiteral("_POZNAMKA"));
    return RtWrap(QStringLiteral("AdresaPostovni"), s);
}

// Placeholder names for the data box and the electronic address. These cannot be formed from a
// prefix as the postal ones are, because registrations and changes order the parts of the name
// differently.
struct TRtAddressNames
{
    QString Ds, ElTyp, ElKontakt;
};

// The subject of a registration (Updates false) or of a dispatch or delivery change.
QString RtSubject(bool Update)
{
    // The same data box identifier is called ESPIS_SUBADR_DS_DSID in a change and
    // ESPIS_DSSUBADR_DSID in a registration. The initializers are positional, so their order must
    // follow the fields: data box, type, contact.
    const TRtAddressNames n = Update ? TRtAddressNames{QStringLiteral("ESPIS_SUBADR_DS_DSID"), QStringLiteral("ESPIS_SUBADR_EL_TYP"),
                                                       QStringLiteral("ESPIS_SUBADR_EL_KONTAKT")}
                                     : TRtAddressNames{QStringLiteral("ESPIS_DSSUBADR_DSID"), QStringLiteral("ESPIS_ELSUBADR_TYP"),
                                                       QStringLiteral("ESPIS_ELSUBADR_KONTAKT")};
    QString s = RtEl(QStringLiteral("TypSubjektu"), QStringLiteral("ESPIS_SUBJEKT_TYP")) +
                RtEl(QStringLiteral("DatumNarozeni"), QStringLiteral("ESPIS_SUBJEKT_DATUM_NAROZENI")) +
                RtEl(QStringLiteral("Jmeno"), QStringLiteral("ESPIS_SUBJEKT_JMENO")) +
                RtEl(QStringLiteral("Prijmeni"), QStringLiteral("ESPIS_SUBJEKT_PRIJMENI")) +
                RtEl(QStringLiteral("TitulPred"), QStringLiteral("ESPIS_SUBJEKT_TITUL_PRED")) +
                RtEl(QStringLiteral("TitulZa"), QStringLiteral("ESPIS_SUBJEKT_TITUL_ZA"));
    // Registrations carry a note on the subject itself, placed between the titles and the business
    // name, besides the note inside its postal address. Changes carry neither.
    if (!Update)
        s += RtEl(QStringLiteral("Poznamka"), QStringLiteral("ESPIS_SUBJEKT_POZNAMKA"));
    s += RtEl(QStringLiteral("ObchodniNazev"), QStringLiteral("ESPIS_SUBJEKT_OBCHODNI_NAZEV")) +
         RtEl(QStringLiteral("IC"), QStringLiteral("ESPIS_SUBJEKT_IC"));
    // All three kinds of address are always written, postal first, then data box, then electronic;
    // nothing here chooses between them by the subject's type.
    s += RtWrap(QStringLiteral("Adresy"),
                RtPostalAddress(QStringLiteral("ESPIS_SUBADR"), !Update) +
                    RtWrap(QStringLiteral("AdresaDS"), RtEl(QStringLiteral("IdDb"), n.Ds)) +
                    RtWrap(QStringLiteral("AdresaElektronicka"),
                           RtEl(QStringLiteral("Typ"), n.ElTyp) + RtEl(QStringLiteral("Kontakt"), n.ElKontakt)));
    return RtWrap(QStringLiteral("Subjekt"), s);
}

// The consignment's own address, a sibling of the subject next to which callers put it. Update
// works as in RtSubject, and the names say ADR where the subject's say SUBADR, so the two
// addresses can hold different values within one request.
QString RtAddress(bool Update)
{
    const TRtAddressNames n = Update ? TRtAddressNames{QStringLiteral("ESPIS_ADR_DS_DSID"), QStringLiteral("ESPIS_ADR_EL_TYP"),
                                                       QStringLiteral("ESPIS_ADR_EL_KONTAKT")}
                                     : TRtAddressNames{QStringLiteral("ESPIS_DSADR_DSID"), QStringLiteral("ESPIS_ELADR_TYP"),
                                                       QStringLiteral("ESPIS_ELADR_KONTAKT")};
    return RtWrap(QStringLiteral("Adresa"),
                  RtPostalAddress(QStringLiteral("ESPIS_ADR"), !Update) +
                      RtWrap(QStringLiteral("AdresaDS"), RtEl(QStringLiteral("IdDb"), n.Ds)) +
                      RtWrap(QStringLiteral("AdresaElektronicka"),
                             RtEl(QStringLiteral("Typ"), n.ElTyp) + RtEl(QStringLiteral("Kontakt"), n.ElKontakt)));
}

// The consignment's information; Dates are the date and time elements of the request.
QString RtConsignmentInfo(const QString &Dates, bool FileLink)
{
    // Dates is inserted as ready elements between the kind of consignment and its identifier. The
    // caller thereby decides which dates appear, and whether a time goes with them, without
    // changing the order of the rest.
    QString s = RtEl(QStringLiteral("ZpusobManipulaceId"), QStringLiteral("ESPIS_ZAS_MANIPULACE_ID")) +
                RtEl(QStringLiteral("ZpusobManipulaceText"), QStringLiteral("ESPIS_ZAS_MANIPULACE_TEXT")) +
                RtEl(QStringLiteral("PostovniSluzby"), QStringLiteral("ESPIS_ZAS_POSTOVNI_SLUZBY")) +
                RtEl(QStringLiteral("DruhZasilkyId"), QStringLiteral("ESPIS_ZAS_DRUH_ID")) +
                RtEl(QStringLiteral("DruhZasilkyText"), QStringLiteral("ESPIS_ZAS_DRUH_TEXT")) + Dates +
                RtEl(QStringLiteral("IdZasilky"), QStringLiteral("ESPIS_ZAS_ESPIS_UID"));
    // The link element is written by hand because RtEl and RtWrap cannot produce attributes. Its
    // four attribute placeholders stand inside double quotes, so a value put there must have its
    // quotes escaped as well as the usual markup characters. Only the dispatch and delivery
    // changes ask for this block.
    if (FileLink)
        s += RtWrap(QStringLiteral("OdkazyNaSoubory"),
                    QStringLiteral("<v:dmFileLink dmFileMetaType=\"{ESPIS_SOUBOR_META}\" dmFileDescr=\"{ESPIS_SOUBOR_DESC}\" "
                                   "dmFileGuid=\"{ESPIS_SOUBOR_GUID}\" dmUpFileGuid=\"{ESPIS_SOUBOR_UP_GUID}\">") +
                        RtId(QStringLiteral("ESPIS_SOUBOR")) + QStringLiteral("</v:dmFileLink>"));
    return RtWrap(QStringLiteral("ZasilkaInfo"), s);
}

// The profile of a new document (the registering requests).
QString RtDocumentProfile(bool InSpis)
{
    // The identifier and the descriptive fields come first; the parts that depend on InSpis and
    // the nested subjects are appended below, so the order of these statements is the order of
    // elements in the request.
    QString s = RtId(QStringLiteral("ESPIS_DOKUMENT")) + RtEl(QStringLiteral("CarovyKod"), QStringLiteral("ESPIS_DOKUMENT_BARCODE")) +
                RtEl(QStringLiteral("Nazev"), QStringLiteral("ESPIS_DOKUMENT_NAZEV")) +
                RtEl(QStringLiteral("Popis"), QStringLiteral("ESPIS_DOKUMENT_POPIS")) +
                RtEl(QStringLiteral("SpisovaZnacka"), QStringLiteral("ESPIS_DOKUMENT_SPISOVA_ZNACKA")) +
                RtEl(QStringLiteral("DatumCasVytvoreni"), QStringLiteral("ESPIS_DOKUMENT_DATUM_CAS_VYTVORENI"));
    // A document registered together with a case file has no classification of its own in the
    // request; there RtSpisProfile writes the VecnaSkupina, from ESPIS_SPIS_SPISOVY_ZNAK.
    if (!InSpis)
        s += RtWrap(QStringLiteral("VecnaSkupina"), RtEl(QStringLiteral("SpisovyZnak"), QStringLiteral("ESPIS_DOKUMENT_SPISOVY_ZNAK")));
    s += RtEl(QStringLiteral("Poznamka"), QStringLiteral("ESPIS_DOKUMENT_POZNAMKA")) +
         RtEl(QStringLiteral("PocetListu"), QStringLiteral("ESPIS_DOKUMENT_POCET_LISTU")) +
         RtEl(QStringLiteral("PocetPriloh"), QStringLiteral("ESPIS_DOKUMENT_POCET_PRILOH")) +
         RtEl(QStringLiteral("DruhPriloh"), QStringLiteral("ESPIS_DOKUMENT_DRUH_PRILOH")) +
         RtEl(QStringLiteral("PocetListuPriloh"), QStringLiteral("ESPIS_DOKUMENT_POCET_LISTU_PRILOH")) +
         RtEl(QStringLiteral("StavDokumentu"), QStringLiteral("ESPIS_DOKUMENT_STAV")) +
         RtEl(QStringLiteral("VlastniKdo"), QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO"));
    // RtSubject(false) is used three times in this profile: for the related subject, the sender
    // and the addressee. The placeholders are identical each time, so the three share one set of
    // names and cannot be told apart by name.
    s += RtWrap(QStringLiteral("SouvisejiciSubjekty"), RtWrap(QStringLiteral("SouvisejiciSubjekt"), RtSubject(false)));
    // Registrations give a date without a time, and this one element goes into both consignment
    // blocks below. The change requests pass a date and time pair instead.
    const QString deliveryDate = RtEl(QStringLiteral("DatumDoruceni"), QStringLiteral("ESPIS_ZAS_DATUM_DORUCENI"));
    s += RtWrap(QStringLiteral("Doruceni"), RtWrap(QStringLiteral("Odesilatel"), RtSubject(false) + RtAddress(false)) +
                                                RtConsignmentInfo(deliveryDate, false));
    // Unlike the delivery, a dispatch has an identifier of its own, under the ESPIS_VYPRAVENI
    // prefix. The dispatch change uses the same prefix to name the dispatch it alters.
    s += RtWrap(QStringLiteral("Vypraveni"), RtId(QStringLiteral("ESPIS_VYPRAVENI")) +
                                                 RtWrap(QStringLiteral("Adresat"), RtSubject(false) + RtAddress(false)) +
                                                 RtConsignmentInfo(deliveryDate, false));
    return RtWrap(QStringLiteral("ProfilDokumentu"), s);
}

// Completes a request. The fragments use the prefix v without declaring it, so they become valid
// namespaced XML only inside this envelope, which binds v to cRecordsNamespace. It must be applied
// exactly once, outermost.
QString RtEnvelope(const QString &Request)
{
    return QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:v=\"") +
           cRecordsNamespace + QStringLiteral("\"><soapenv:Header/><soapenv:Body>") + Request +
           QStringLiteral("</soapenv:Body></soapenv:Envelope>");
}

// Names who performs the operation. Callers put it last in the request element; the document
// profile query is the one template that goes without it.
QString RtPerformer()
{
    return RtEl(QStringLiteral("ProvedlKdo"), QStringLiteral("ESPIS_PROVEDL_KDO"));
}

// Wraps a single event as a whole request. The performer stands beside Udalosti, not inside it, so
// event builders must not add one themselves.
QString RtEvent(const QString &Event)
{
    return RtEnvelope(RtWrap(QStringLiteral("UdalostiRequest"), RtWrap(QStringLiteral("Udalosti"), Event) + RtPerformer()));
}

// Documents is the ready content of DokumentyVlozene: either a full new document profile or just
// the identifier of an existing document, each with its placement.
QString RtSpisProfile(const QString &Documents)
{
    // The identifier is written out here instead of through RtId because a new case file sends
    // HodnotaID alone, with no ZdrojID.
    return RtWrap(QStringLiteral("ProfilSpisu"),
                  RtWrap(QStringLiteral("Identifikator"), RtEl(QStringLiteral("HodnotaID"), QStringLiteral("ESPIS_SPIS_HODNOTA_ID"))) +
                      RtEl(QStringLiteral("CarovyKod"), QStringLiteral("ESPIS_SPIS_BARCODE")) +
                      RtEl(QStringLiteral("Nazev"), QStringLiteral("ESPIS_SPIS_NAZEV")) +
                      RtEl(QStringLiteral("Popis"), QStringLiteral("ESPIS_SPIS_POPIS")) +
                      RtEl(QStringLiteral("SpisovaZnacka"), QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA")) +
                      RtEl(QStringLiteral("AgendoveCislo"), QStringLiteral("ESPIS_SPIS_AGENDOVE_CISLO")) +
                      RtEl(QStringLiteral("Znacka"), QStringLiteral("ESPIS_SPIS_ZNACKA")) +
                      RtEl(QStringLiteral("DatumCasVytvoreni"), QStringLiteral("ESPIS_SPIS_DATUM_CAS_VYTVORENI")) +
                      RtWrap(QStringLiteral("VecnaSkupina"), RtEl(QStringLiteral("SpisovyZnak"), QStringLiteral("ESPIS_SPIS_SPISOVY_ZNAK"))) +
                      RtEl(QStringLiteral("Poznamka"), QStringLiteral("ESPIS_SPIS_POZNAMKA")) +
                      RtEl(QStringLiteral("ZpusobVedeni"), QStringLiteral("ESPIS_SPIS_ZPUSOB_VEDENI")) +
                      RtEl(QStringLiteral("StavSpisu"), QStringLiteral("ESPIS_SPIS_STAV")) +
                      RtEl(QStringLiteral("VlastniKdo"), QStringLiteral("ESPIS_SPIS_VLASTNI_KDO")) +
                      RtWrap(QStringLiteral("DokumentyVlozene"), Documents));
}

// Returns two sibling elements without a common parent, so the caller has to put them inside one.
// They hold the document's order in the case file and the state of its placement.
QString RtPlacement()
{
    return RtEl(QStringLiteral("PoradiVeSpisu"), QStringLiteral("ESPIS_DOKUMENT_PORADI_VE_SPISU")) +
           RtEl(QStringLiteral("StavZarazeni"), QStringLiteral("ESPIS_DOKUMENT_STAV_ZARAZENI"));
}

// Request is the name of the root element, the only difference between founding a file and storing
// a new version of it; both send the identifier, type, name and content.
QString RtFileRequest(const QString &Request)
{
    return RtEnvelope(RtWrap(Request, RtWrap(QStringLiteral("Soubor"), RtId(QStringLiteral("ESPIS_SOUBOR")) +
                                                                            RtEl(QStringLiteral("MimeType"), QStringLiteral("ESPIS_SOUBOR_MIMETYPE")) +
                                                                            RtEl(QStringLiteral("Nazev"), QStringLiteral("ESPIS_SOUBOR_FILEDESC")) +
                                                                            RtEl(QStringLiteral("Obsah"), QStringLiteral("ESPIS_SOUBOR_CONTENT"))) +
                                          RtPerformer()));
}

// Assembles the whole table. Fragments that several entries need are prepared first, and the
// entries then differ in the wrapping and in their lists of outputs.
std::vector<TRecordsTemplate> MakeRecordsTemplates()
{
    // Each pair gives an output name and the place of its value in the answer, parent and child
    // element separated by a bar. The owner gets the suffix _OUT because
    // ESPIS_DOKUMENT_VLASTNI_KDO is already the owner sent in the request.
    const std::vector<std::pair<QString, QString>> docOut = {
        {QStringLiteral("ESPIS_DOKUMENT_CISLO_JEDNACI"), QStringLiteral("Dokument|CisloJednaci")},
        {QStringLiteral("ESPIS_DOKUMENT_DENIK_ROK"), QStringLiteral("Dokument|PodaciDenikRok")},
        {QStringLiteral("ESPIS_DOKUMENT_DENIK_PORADI"), QStringLiteral("Dokument|PodaciDenikPoradi")},
        {QStringLiteral("ESPIS_DOKUMENT_VLASTNI_KDO_OUT"), QStringLiteral("Dokument|VlastniKdo")}};
    // ESPIS_SPIS_SPISOVA_ZNACKA is also a placeholder in RtSpisProfile, so this one name serves
    // both the value sent and the value answered, whereas the owner has separate names.
    const std::vector<std::pair<QString, QString>> spisOut = {
        {QStringLiteral("ESPIS_SPIS_CISLO_JEDNACI"), QStringLiteral("Spis|CisloJednaci")},
        {QStringLiteral("ESPIS_SPIS_SPISOVA_ZNACKA"), QStringLiteral("Spis|SpisovaZnacka")},
        {QStringLiteral("ESPIS_SPIS_DENIK_ROK"), QStringLiteral("Spis|PodaciDenikRok")},
        {QStringLiteral("ESPIS_SPIS_DENIK_PORADI"), QStringLiteral("Spis|PodaciDenikPoradi")},
        {QStringLiteral("ESPIS_SPIS_VLASTNI_KDO_OUT"), QStringLiteral("Spis|VlastniKdo")}};
    // Founding a case file with a new document yields results for both: five pairs for the case
    // file followed by four for the document, nine in all. Founding one around an existing
    // document uses spisOut alone.
    std::vector<std::pair<QString, QString>> spisDocOut = spisOut;
    spisDocOut.insert(spisDocOut.end(), docOut.begin(), docOut.end());

    // Dispatch and delivery changes share RtConsignmentInfo and differ there only in these
    // elements, so each pair must go to its own event.
    const QString dispatchDates = RtEl(QStringLiteral("DatumVypraveni"), QStringLiteral("ESPIS_ZAS_DATUM_VYPRAVENI")) +
                                  RtEl(QStringLiteral("CasVypraveni"), QStringLiteral("ESPIS_ZAS_CAS_VYPRAVENI"));
    const QString deliveryDates = RtEl(QStringLiteral("DatumDoruceni"), QStringLiteral("ESPIS_ZAS_DATUM_DORUCENI")) +
                                  RtEl(QStringLiteral("CasDoruceni"), QStringLiteral("ESPIS_ZAS_CAS_DORUCENI"));

    // Each entry holds the name, the request text and the outputs, in that order; empty braces
    // mean that no value is taken from the answer. Names are written exactly as they are looked
    // up, including endings such as _6, which some entries lack. Placeholder names are not uniform
    // between entries: the number of sheets is ESPIS_DOKUMENT_POCET_LISTU when registering but
    // ESPIS_POCET_LISTU in DokumentUprava_1, so a name cannot be carried over from one template to
    // another unchecked.
    return {
        {QStringLiteral("DokumentZalozeni_6"),
         RtEnvelope(RtWrap(QStringLiteral("DokumentZalozeniRequest"), RtDocumentProfile(false) + RtPerformer())), docOut},
        {QStringLiteral("SpisDokumentZalozeniUplny_6"),
         RtEnvelope(RtWrap(QStringLiteral("SpisZalozeniRequest"),
                           RtSpisProfile(RtWrap(QStringLiteral("DokumentUplnyVlozeny"), RtPlacement() + RtDocumentProfile(true))) +
                               RtPerformer())),
         spisDocOut},
        {QStringLiteral("SpisDokumentZalozeniVlozeny_2"),
         RtEnvelope(RtWrap(QStringLiteral("SpisZalozeniRequest"),
                           RtSpisProfile(RtWrap(QStringLiteral("DokumentVlozeny"), RtId(QStringLiteral("ESPIS_DOKUMENT")) + RtPlacement())) +
                               RtPerformer())),
         spisOut},
        {QStringLiteral("ProfilDokumentuZadost_1"),
         RtEnvelope(RtWrap(QStringLiteral("ProfilDokumentuZadostRequest"), RtId(QStringLiteral("ESPIS_DOKUMENTID")))),
         {}},
        {QStringLiteral("SpisZmenaZpracovatele_1"),
         RtEvent(RtWrap(QStringLiteral("SpisZmenaZpracovatele"),
                        RtWrap(QStringLiteral("Spis"), RtId(QStringLiteral("ESPIS_SPIS"))) +
                            RtEl(QStringLiteral("NovyZpracovatel"), QStringLiteral("ESPIS_NOVY_ZPRACOVATEL")))),
         {}},
        {QStringLiteral("DokumentZmenaZpracovatele_1"),
         RtEvent(RtWrap(QStringLiteral("DokumentZmenaZpracovatele"),
                        RtWrap(QStringLiteral("Dokument"), RtId(QStringLiteral("ESPIS_DOKUMENT"))) +
                            RtEl(QStringLiteral("NovyZpracovatel"), QStringLiteral("ESPIS_NOVY_ZPRACOVATEL")))),
         {}},
        {QStringLiteral("DokumentVlozeniDoSpisu"),
         RtEvent(RtWrap(QStringLiteral("DokumentVlozeniDoSpisu"), RtWrap(QStringLiteral("Spis"), RtId(QStringLiteral("ESPIS_SPIS"))) +
                                                                      RtWrap(QStringLiteral("Dokument"), RtId(QStringLiteral("ESPIS_DOKUMENT"))) +
                                                                      RtPlacement())),
         {}},
        {QStringLiteral("DokumentUprava_1"),
         RtEvent(RtWrap(
             QStringLiteral("DokumentUprava"),
             RtWrap(QStringLiteral("Dokument"), RtId(QStringLiteral("ESPIS_DOKUMENT"))) +
                 RtWrap(QStringLiteral("ProfilDokumentuUprava"),
                        RtEl(QStringLiteral("Nazev"), QStringLiteral("ESPIS_DOKUMENT_NAZEV")) +
                            RtEl(QStringLiteral("Popis"), QStringLiteral("ESPIS_DOKUMENT_POPIS")) +
                            RtEl(QStringLiteral("DatumCasVytvoreni"), QStringLiteral("ESPIS_DATUMCASVYTVORENI")) +
                            RtEl(QStringLiteral("TypDokumentu"), QStringLiteral("ESPIS_DOKUMENT_TYP")) +
                            RtWrap(QStringLiteral("VecnaSkupina"), RtEl(QStringLiteral("SpisovyZnak"), QStringLiteral("ESPIS_DOKUMENT_SPISOVY_ZNAK"))) +
                            RtEl(QStringLiteral("Poznamka"), QStringLiteral("ESPIS_DOKUMENT_POZNAMKA")) +
                            RtEl(QStringLiteral("PocetListu"), QStringLiteral("ESPIS_POCET_LISTU")) +
                            RtEl(QStringLiteral("PocetPriloh"), QStringLiteral("ESPIS_POCET_PRILOH")) +
                            RtEl(QStringLiteral("DruhPriloh"), QStringLiteral("ESPIS_DRUH_PRILOH")) +
                            RtEl(QStringLiteral("PocetListuPriloh"), QStringLiteral("ESPIS_POCET_LISTU_PRILOH"))))),
         {}},
        {QStringLiteral("SouborZalozeni"), RtFileRequest(QStringLiteral("SouborZalozeniRequest")), {}},
        {QStringLiteral("SouborNovaVerze"), RtFileRequest(QStringLiteral("SouborNovaVerzeRequest")), {}},
        {QStringLiteral("SouborVlozitKDokumentu"),
         RtEnvelope(RtWrap(QStringLiteral("SouborVlozitKDokumentuRequest"),
                           RtWrap(QStringLiteral("Dokument"), RtId(QStringLiteral("ESPIS_DOKUMENT"))) +
                               RtWrap(QStringLiteral("Soubor"), RtId(QStringLiteral("ESPIS_SOUBOR"))) +
                               RtEl(QStringLiteral("TypPrilohy"), QStringLiteral("ESPIS_SOUBOR_META_TYPE")) +
                               RtEl(QStringLiteral("Popis"), QStringLiteral("ESPIS_SOUBOR_DESCRIPTION")) + RtPerformer())),
         {}},
        {QStringLiteral("SouborZadost_1"),
         RtEnvelope(RtWrap(QStringLiteral("SouborZadostRequest"),
                           RtWrap(QStringLiteral("Soubor"), RtId(QStringLiteral("ESPIS_SOUBOR"))) + RtPerformer())),
         {{QStringLiteral("ESPIS_SOUBOR_TELO_BASE64"), QStringLiteral("Soubor|Obsah")}}},
        {QStringLiteral("VypraveniUprava_1"),
         RtEvent(RtWrap(QStringLiteral("VypraveniUprava"),
                        RtWrap(QStringLiteral("DokumentUpravaVypraveni"),
                               RtId(QStringLiteral("ESPIS_DOKUMENT")) +
                                   RtWrap(QStringLiteral("Vypraveni"), RtId(QStringLiteral("ESPIS_VYPRAVENI")) +
                                                                           RtWrap(QStringLiteral("Adresat"), RtSubject(true) + RtAddress(true)) +
                                                                           RtConsignmentInfo(dispatchDates, true))))),
         {}},
        {QStringLiteral("DoruceniUprava_1"),
         RtEvent(RtWrap(QStringLiteral("DoruceniUprava"),
                        RtWrap(QStringLiteral("DokumentDoruceni"),
                               RtId(QStringLiteral("ESPIS_DOKUMENT")) +
                                   RtWrap(QStringLiteral("Doruceni"), RtWrap(QStringLiteral("Odesilatel"), RtSubject(true) + RtAddress(true)) +
                                                                          RtConsignmentInfo(deliveryDates, true))))),
         {}},
    };
}

} // namespace

// Gives read access to the one shared table. The reference stays valid until the program's static
// objects are destroyed at exit.
const std::vector<TRecordsTemplate> &RecordsTemplates()
{
    // A local static is built once, on the first call, and C++ makes simultaneous first calls wait
    // for that one construction.
    static const std::vector<TRecordsTemplate> all = MakeRecordsTemplates();
    return all;
}

// Looks a template up by its full name and returns a pointer into the shared table, which the
// caller must not delete. The table never changes after it is built, so the pointer does not go
// stale while the program runs.
const TRecordsTemplate *FindRecordsTemplate(const QString &Name)
{
    // The comparison is exact and case-sensitive: "DokumentUprava_1" is found, "DokumentUprava" is
    // not. A linear search is enough for so short a table.
    for (const TRecordsTemplate &t : RecordsTemplates())
        if (t.Name == Name)
            return &t;
    // An unknown name is reported by a null pointer, not an exception, so callers must test the
    // result before using it.
    return nullptr;
}

} // namespace zs
