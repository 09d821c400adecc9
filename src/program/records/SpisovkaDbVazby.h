#pragma once
// The links of case files and documents to the agendas' entities (an application, a study, a
// foreign trip ...): finding a case file or a free document by them, creating and deleting the
// link rows, and the small reads around them (a study's relations and validity, the case-file
// areas). Lookups never raise; creation and deletion are writes with the commit off.
#include "program/records/SpisovkaDokument.h"

#include "platform/Variants.h"

#include <QString>

class TdmZpFrame;

// One area of the link table: its number, parameter and the case-file and document queries.
struct TSpisovkaOblastVazby
{
    TOblastModulu Oblast;
    const char *Parametr;
    const char *DotazSpisu;
    const char *DotazDokumentu;
};
// The ten areas in the order every routine walks them.
extern const TSpisovkaOblastVazby cSpisovkaOblastiVazby[10];
// The link id of an area in the record.
const QString &SpisovkaIdVazby(const TVazbaSpisu &aVazba, TOblastModulu aOblast);

bool QueryOpenSpisPodleVazby(TdmZpFrame *dm, const TSpis *aSpis);
bool QueryOpenVolnyDokumentPodleVazby(TdmZpFrame *dm, const TDokument *aDokument);
bool QueryCreateVazbaSpisuNaModul(TSpis *aSpis);
bool QueryCreateVazbaVolnehoDokumentuNaModul(TDokument *aDokument);
bool QueryDeleteVazbaDokumentu(const TDokument *aDokument);

bool QueryOpenVazbaPrihlaskaStudium(TdmZpFrame *dm, const Variant &aPrihlaskaID, const Variant &aStudiumID);
bool QueryOpenVazbaZahranicniCestaStudium(TdmZpFrame *dm, const Variant &aZahranicniCestaID);
bool QueryOpenVazbaPohledavkaStudium(TdmZpFrame *dm, const Variant &aPohledavkaID);
bool QueryOpenVazbaStipendiumStudium(TdmZpFrame *dm, const Variant &aStipendiumZadostID);
bool QueryOpenVazbaZadostStudium(TdmZpFrame *dm, const Variant &aZadostID);
bool QueryOpenVazbaOblast(TdmZpFrame *dm, const Variant &aSpisOblastID);
// Raise like writes: a study whose validity cannot be read is a hard error.
bool QueryGetStudiumJePlatne(const QString &aStudiumId);
QString QueryGetPrihlaskaPodleStudia(const QString &aStudiumId);
