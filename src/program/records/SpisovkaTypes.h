#pragma once
// The states and kinds of records management: documents, case files, dispatches, consignments,
// attachments, subjects and the manner in which a consignment travels. Each arrives as a number
// of the program's database or as a fixed word of the records service and leaves as a Czech
// display text; the conversions between these forms are here. Unknown input always gives the
// unknown member (or its text), never an error.
#include <QString>

#include <cstdint>

// State of a document.
enum TDokumentStav : std::uint8_t {
    dsUnknown,
    dsNevyrizen,
    dsVyrizen,
    dsUzavren,
    dsPredanDoSpisovny,
    dsPredanDoArchivuNeboSkartovan,
    dsStornovan,
    dsPripravenoKVypraveni,
    dsVypraveno,
    dsPredanDoArchivu,
    dsSkartovan
};

// State of a case file.
enum TSpisStav : std::uint8_t {
    ssUnknown,
    ssNevyrizen,
    ssVyrizen,
    ssUzavren,
    ssPredanDoSpisovny,
    ssPredanDoArchivuNeboSkartovan,
    ssStornovan
};

// Kind of a document: own (outgoing without dispatch), received, own with dispatch.
enum TDruhDokumentu : std::uint8_t { ddUnknown, ddVlastni, ddDoruceny, ddVlastniSVypravenim };

// Way a document or case file was settled.
enum TZpusobVyrizeni : std::uint8_t {
    zvUndefined,
    zvDokumentem,
    zvPostoupenim,
    zvVzetimNaVedomi,
    zvZaznamemNaDokumentu,
    zvJinyZpusob
};

// Kind of a file of a document; tpMain is the document's body.
enum TTypPrilohy : std::uint8_t { tpUnknown, tpMain, tpEnclosure, tpSignature, tpMeta };

// State of a dispatch; a consignment keeps it as its number.
enum TVypraveniStav : std::uint8_t {
    vsUnknown,
    vsPripravovano,
    vsVypraveno,
    vsDoruceno,
    vsNedoruceno,
    vsNedorucenoAdresatNeznamy,
    vsNedorucenoAdresatNeprevzal,
    vsNedorucenoZpracovano,
    vsZruseno,
    vsVyveseno,
    vsSejmuto,
    vsPredanoVyveska,
    vsPrevzatoVyveska,
    vsPripravovanoVyveska,
    vsPredano,
    vsPrevzato,
    vsVDistribuci,
    vsOdmitnuto,
    vsVracenoJinyDuvodOvereno,
    vsVracenoJinyDuvodNeovereno,
    vsVracenoAdresatNeznamy,
    vsVracenoAdresatSeOdstehoval,
    vsVracenoNeprijato,
    vsVracenoNevyzadano,
    vsVracenoAdresaNedostatecna,
    vsDatovaZpravaDorucenaFikci,
    vsDatovaZpravaDorucenaPrihlasenim,
    vsDatovaZpravaPrectena,
    vsDatovaZpravaNedorucena,
    vsDatovaZpravaSmazana
};

// State of a consignment as the records service reports it; only a step on the way to
// TVypraveniStav.
enum TZasilkaStav : std::uint8_t {
    zsUnknown,
    zsNevypraveno,
    zsVypraveno,
    zsDoruceno,
    zsVracenoJinyDuvodOvereno,
    zsVracenoJinyDuvodNeovereno,
    zsVracenoAdresatNeznamy,
    zsVracenoAdresatSeOdstehoval,
    zsVracenoNeprijato,
    zsVracenoNevyzadano,
    zsNedorucenoZpracovano,
    zsVracenoAdresaNedostatecna,
    zsStornovano
};

// Kind of subject (also carried by the print records).
enum TTypSubjektu : std::uint8_t { tsUnknown, tsNeurceno, tsFyzicka, tsPravnicka, tsOsvc, tsUtvar, tsZamestnanec };

// Manner in which a consignment is sent or received: the 1-based row of the dispatch and delivery
// tables (SpisovkaZasilkaParametry.h); zzpUnknown is no manner.
enum TZasilkaZpusob : std::uint8_t {
    zzpUnknown,
    zzpOsobne,
    zzpOrkoZprava,
    zzpDatovaSchranka,
    zzpPostaObycejne,
    zzpPostaObycejneEvropa,
    zzpPostaObycejneMimoEvropu,
    zzpPostaDoporucene,
    zzpPostaDoporuceneEvropa,
    zzpPostaDoporuceneMimoEvropu,
    zzpDodejkaDoVlastnichRukou,
    zzpDodejkaEvropa,
    zzpDodejkaMimoEvropu,
    zzpEmailem,
    zzpPostaExpress,
    zzpPostaExpressEvropa,
    zzpPostaExpressMimoEvropu,
    zzpEwp,
    zzpPortalOrko
};

// Module area of a link to a module entity; kept in one signed byte. The area of a case file
// comes from the database (its low byte), so other values can occur and then match no area.
enum TOblastModulu : std::int8_t {
    omUnknown = -1,
    omPrihlaska = 1,
    omStudium = 2,
    omZahranicniCesta = 3,
    omPohledavka = 4,
    omStipendiumZadost = 5,
    omZadost = 6,
    omSmlouva = 7,
    omVynalez = 8,
    omZCVyberoveRizeni = 9,
    omZCPrihlaska = 10
};

// Database numbers: the member with that ordinal, the unknown member for any other number.
TSpisStav IntToSpisStav(int Value);
TDokumentStav IntToDokumentStav(int Value);
TDruhDokumentu IntToDruhDokumentu(int Value);
TVypraveniStav IntToVypraveniStav(int Value);

// Words of the records service (exact, case-sensitive); anything else gives the unknown member.
TDokumentStav EspisToDokumentStav(const QString &AEspisDokumentStav);
TZpusobVyrizeni StrToZpusobVyrizeni(const QString &aZpusobVyrizeni);
TZasilkaStav StavZasilkyFromESPIS(const QString &aEspisZasilkaStav);
TVypraveniStav StavZasilkyToStavVypraveni(TZasilkaStav aZasilkaStav);

// Czech display texts ("unknown" for an unknown document state, "neznámý" otherwise).
QString DokumentStavToStr(TDokumentStav ADokumentStav);
QString DruhDokumentuToStr(TDruhDokumentu ADruhDokumentu);
QString VypraveniStavToStr(TVypraveniStav aVypraveniStav);
