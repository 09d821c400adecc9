/*
 * Converts states and kinds between database numbers, records service words, enum members and
 * Czech display texts. Numbers pass through one shared range check, words are looked up in small
 * tables, and texts are picked by ordinal or by a switch. A consignment word takes two steps:
 * StavZasilkyFromESPIS gives a TZasilkaStav, which StavZasilkyToStavVypraveni turns into the
 * dispatch state. Several tables depend on the order of the enum members in the header, so members
 * and table rows must be changed together.
 */
#include "program/records/SpisovkaTypes.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

// Casts Value when it lies in 0..Highest and otherwise gives member 0, the unknown one in the
// enums used here. For TSpisStav, Highest is 6: 6 gives ssStornovan, while 7 and -1 give
// ssUnknown. The check works only while the members run from 0 without gaps.
template <typename E>
E SpisovkaOrdinalOrUnknown(int Value, int Highest)
{
    return (Value >= 0 && Value <= Highest) ? static_cast<E>(Value) : static_cast<E>(0);
}

} // namespace

TSpisStav IntToSpisStav(int Value)
{
    // The upper bound is the last member by name; a member added after it would be read as unknown
    // until this bound is moved. The same holds for the three conversions below.
    return SpisovkaOrdinalOrUnknown<TSpisStav>(Value, ssStornovan);
}

TDokumentStav IntToDokumentStav(int Value)
{
    return SpisovkaOrdinalOrUnknown<TDokumentStav>(Value, dsSkartovan);
}

TDruhDokumentu IntToDruhDokumentu(int Value)
{
    return SpisovkaOrdinalOrUnknown<TDruhDokumentu>(Value, ddVlastniSVypravenim);
}

TVypraveniStav IntToVypraveniStav(int Value)
{
    return SpisovkaOrdinalOrUnknown<TVypraveniStav>(Value, vsDatovaZpravaSmazana);
}

// Each word is paired with its member, so the row order is free. dsPripravenoKVypraveni and
// dsVypraveno have no word here and cannot result from this conversion.
TDokumentStav EspisToDokumentStav(const QString &AEspisDokumentStav)
{
    static const std::array<std::pair<const char *, TDokumentStav>, 8> Words{{
        {"nevyrizen", dsNevyrizen},
        {"vyrizen", dsVyrizen},
        {"uzavren", dsUzavren},
        {"predanDoSpisovny", dsPredanDoSpisovny},
        {"predanDoArchivuNeboSkartovan", dsPredanDoArchivuNeboSkartovan},
        {"stornovan", dsStornovan},
        {"predanDoArchivu", dsPredanDoArchivu},
        {"skartovan", dsSkartovan},
    }};
    for (const auto &[Word, Stav] : Words)
        if (AEspisDokumentStav == QLatin1String(Word))
            return Stav;
    return dsUnknown;
}

TZpusobVyrizeni StrToZpusobVyrizeni(const QString &aZpusobVyrizeni)
{
    static const std::array<std::pair<const char *, TZpusobVyrizeni>, 5> Words{{
        {"dokumentem", zvDokumentem},
        {"postoupenim", zvPostoupenim},
        {"vzetimNaVedomi", zvVzetimNaVedomi},
        {"zaznamemNaDokumentu", zvZaznamemNaDokumentu},
        {"jinyZpusob", zvJinyZpusob},
    }};
    for (const auto &[Word, Zpusob] : Words)
        if (aZpusobVyrizeni == QLatin1String(Word))
            return Zpusob;
    return zvUndefined;
}

// Here the position is the value: row i gives member i + 1, because member 0 is zsUnknown.
// "doruceno" is row 2 and gives 3, zsDoruceno; "stornovano" is row 11 and gives 12, zsStornovano.
// Inserting or moving a row without the same change in TZasilkaStav would shift the results
// silently.
TZasilkaStav StavZasilkyFromESPIS(const QString &aEspisZasilkaStav)
{
    static const std::array<const char *, 12> Words{
        "nevypraveno",
        "vypraveno",
        "doruceno",
        "vraceno-jiny-duvod-overeno",
        "vraceno-jiny-duvod-neovereno",
        "vraceno-adresat-neznamy",
        "vraceno-adresat-se-odstehoval",
        "vraceno-neprijato",
        "vraceno-nevyzadano",
        "nedoruceno-zpracovano",
        "vraceno-adresa-nedostatecna",
        "stornovano",
    };
    for (std::size_t i = 0; i < Words.size(); ++i)
        if (aEspisZasilkaStav == QLatin1String(Words[i]))
            return static_cast<TZasilkaStav>(i + 1);
    return zsUnknown;
}

// The two enums number the same states differently, so a cast would not do:
// zsVracenoJinyDuvodOvereno is 4 but its dispatch state is 18, and zsStornovano, 12, becomes
// vsZruseno, 8.
TVypraveniStav StavZasilkyToStavVypraveni(TZasilkaStav aZasilkaStav)
{
    switch (aZasilkaStav) {
    case zsNevypraveno: return vsPripravovano;
    case zsVypraveno: return vsVypraveno;
    case zsDoruceno: return vsDoruceno;
    case zsVracenoJinyDuvodOvereno: return vsVracenoJinyDuvodOvereno;
    case zsVracenoJinyDuvodNeovereno: return vsVracenoJinyDuvodNeovereno;
    case zsVracenoAdresatNeznamy: return vsVracenoAdresatNeznamy;
    case zsVracenoAdresatSeOdstehoval: return vsVracenoAdresatSeOdstehoval;
    case zsVracenoNeprijato: return vsVracenoNeprijato;
    case zsVracenoNevyzadano: return vsVracenoNevyzadano;
    case zsNedorucenoZpracovano: return vsNedorucenoZpracovano;
    case zsVracenoAdresaNedostatecna: return vsVracenoAdresaNedostatecna;
    case zsStornovano: return vsZruseno;
    default: return vsUnknown;
    }
}

QString DokumentStavToStr(TDokumentStav ADokumentStav)
{
    // The rows follow TDokumentStav from ordinal 1 on; the unknown member has no row.
    static const QStringList Texts{
        QStringLiteral("Nevyřízen"),
        QStringLiteral("Vyřízen"),
        QStringLiteral("Uzavřen"),
        QStringLiteral("Předán do spisovny"),
        QStringLiteral("Předán do archivu nebo skartován"),
        QStringLiteral("Stornován"),
        QStringLiteral("Připraven k vypravení"),
        QStringLiteral("Vypraveno"),
        QStringLiteral("Předán do archivu"),
        QStringLiteral("Skartován"),
    };
    const int i = int(ADokumentStav);
    // Ordinal 1 reads row 0 and ordinal 10 the last row, "Skartován". 0 or anything above 10 fails
    // the range test, so the list is not read outside its bounds.
    return (i >= 1 && i <= Texts.size()) ? Texts.at(i - 1) : QStringLiteral("unknown");
}

QString DruhDokumentuToStr(TDruhDokumentu ADruhDokumentu)
{
    switch (ADruhDokumentu) {
    case ddVlastni: return QStringLiteral("vlastní");
    case ddDoruceny: return QStringLiteral("doručený");
    case ddVlastniSVypravenim: return QStringLiteral("vlastní s vypravením");
    default: return QStringLiteral("neznámý");
    }
}

QString VypraveniStavToStr(TVypraveniStav aVypraveniStav)
{
    // One row for each TVypraveniStav member after vsUnknown, in the same order, 29 in all.
    // Ordinal 8, vsZruseno, reads row 7, "zrušeno". A new member needs its text at the matching
    // place, or the later texts move to the wrong states.
    static const QStringList Texts{
        QStringLiteral("připravováno"),
        QStringLiteral("vypraveno"),
        QStringLiteral("doručeno"),
        QStringLiteral("nedoručeno"),
        QStringLiteral("nedoručeno - adresát neznámý"),
        QStringLiteral("nedoručeno - adresát nepřevzal"),
        QStringLiteral("nedoručeno - zpracováno"),
        QStringLiteral("zrušeno"),
        QStringLiteral("vyvěšeno"),
        QStringLiteral("sejmuto"),
        QStringLiteral("předáno na vývěsku"),
        QStringLiteral("převzato vývěskou"),
        QStringLiteral("připravováno na vývěsku"),
        QStringLiteral("předáno"),
        QStringLiteral("převzato"),
        QStringLiteral("v distribuci"),
        QStringLiteral("odmítnuto"),
        QStringLiteral("vráceno - jiný důvod (ověřeno)"),
        QStringLiteral("vráceno - jiný důvod (neověreno)"),
        QStringLiteral("vráceno - adresát neznámý"),
        QStringLiteral("vráceno - adresát se odstěhoval"),
        QStringLiteral("vráceno - nepřijato"),
        QStringLiteral("vráceno - nevyžádáno"),
        QStringLiteral("vráceno - adresa nedostatečná"),
        QStringLiteral("datová zpráva doručena - fikcí"),
        QStringLiteral("datová zpráva doručena - přihlášením"),
        QStringLiteral("datová zpráva - přečtena"),
        QStringLiteral("datová zpráva - nedoručena"),
        QStringLiteral("datová zpráva - smazána"),
    };
    const int i = int(aVypraveniStav);
    return (i >= 1 && i <= Texts.size()) ? Texts.at(i - 1) : QStringLiteral("neznámý");
}
