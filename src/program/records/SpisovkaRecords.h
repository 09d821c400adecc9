#pragma once
// The small value records that documents, case files and files are built from.
#include "program/records/SpisovkaTypes.h"

#include "platform/DateUtils.h"

#include <QString>

// The source id of every object the program makes in the records service.
inline const QString cZdrojIDZephro = QStringLiteral("orkzep");
// The program's own document type.
inline constexpr int cTypDokumentuId_Zephro = 1;
inline const QString cTypDokumentuNazev_Zephro = QStringLiteral("ZEPHRO");

// Link to an entity of a study-administration module. The area says which id is the entity's own.
struct TVazbaSpisu
{
    TOblastModulu OblastModulu = omUnknown;
    QString PrihlaskaID;
    QString StudiumID;
    QString ZahranicniCestaID;
    QString PohledavkaID;
    QString StipendiumZadostID;
    QString ZadostID;
    QString SmlouvaID;
    QString VynalezID;
    QString ZahrCestaVyberoveRizeniID;
    QString ZahrCestaPrihlaskaID;
};

// Subject group of the filing plan.
struct TVecnaSkupina
{
    int DbId = 0;
    QString Nazev, SpisovyPlan, SpisovyZnak, SkartacniZnak;
    int SkartacniLhuta = 0;
};

struct TTypDokumentu
{
    int DbId = 0;
    QString Nazev, Popis;
};

struct TStavDokumentu
{
    TDokumentStav Stav = dsUnknown;
    QString Nazev, EspisNazev;
};

struct TStavSpisu
{
    TSpisStav Stav = ssUnknown;
    QString Nazev, EspisNazev;
};

// Way a case file is kept.
struct TZpusobVedeni
{
    int DbId = 0;
    QString Nazev, EspisNazev;
};

// Registry book entry.
struct TPodaciDenik
{
    QString Nazev;
    int Rok = 0;
    int Poradi = 0;
};

// Settlement.
struct TVyrizeni
{
    TZpusobVyrizeni Zpusob = zvUndefined;
    QString Obsah, Oduvodneni;
    TDateTime Datum = 0;
};

// The last answer of the records service about an object.
struct TEspisOdpoved
{
    QString Kod, Popis;
};
