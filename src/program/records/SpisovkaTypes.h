#pragma once
// The records enumerations that the print records carry: the kind of an addressee and the manner
// in which a consignment is sent or received, with the conversions of a consignment's four
// records-service texts to and from that manner. The conversions belong to the records tables of
// dispatch and delivery; until those are installed (SetZasilkaConversions) no texts are known:
// every lookup answers zzpUnknown and every manner gives four empty texts.
#include <QString>

#include <cstdint>

enum TTypSubjektu : std::uint8_t { tsUnknown, tsNeurceno, tsFyzicka, tsPravnicka, tsOsvc, tsUtvar, tsZamestnanec };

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

// The four texts of a consignment: handling, treatment, postal service, consignment kind.
struct TZasilkaParametry
{
    QString ZpusobManipulace, ZpusobZachazeni, PostovniSluzba, DruhZasilky;
};

// The delivery tables: texts to manner, and manner to texts.
class IZasilkaConversions
{
public:
    virtual ~IZasilkaConversions() = default;
    virtual TZasilkaZpusob DoruceniZasilkyPodleParametruZasilky(const TZasilkaParametry &P) = 0;
    virtual TZasilkaParametry VratParametryZasilkyPodleDoruceni(TZasilkaZpusob ADoruceni) = 0;
};

// Not owned; nullptr removes it.
void SetZasilkaConversions(IZasilkaConversions *Conversions);
TZasilkaZpusob DoruceniZasilkyPodleParametruZasilky(const TZasilkaParametry &P);
TZasilkaParametry VratParametryZasilkyPodleDoruceni(TZasilkaZpusob ADoruceni);
