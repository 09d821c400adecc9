#pragma once
// The reads of the records database: one routine per named server query. Each runs its query into
// the caller's data module, answers whether it ran (and, where marked, whether a row came back)
// and leaves the open result for the caller, who reads the columns and frees the module. A read
// never raises: a failed query shows the query client's box and gives false.
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaTypes.h"

#include "platform/Variants.h"

#include <QString>
#include <cstdint>
#include <set>

class TdmZpFrame;

using TTypyPriloh = std::set<TTypPrilohy>;

// "1, 3": the ordinals of the kinds from tpMain to tpMeta that the set holds, ascending.
QString TypyPrilohText(const TTypyPriloh &aTypy);
// The address query of a person (1), an applicant (2) or an outside person (3) for an address kind.
enum TSpisovkaDruhSubjektu : std::uint8_t { sdsPerson = 1, sdsUchazec = 2, sdsUnperson = 3 };
QString AdresniDotaz(TSpisovkaDruhSubjektu aDruh, std::uint8_t aDruhAdresy);

bool QueryOpenPrilohyDokumentu(TdmZpFrame *dm, int aDokumentId, const TTypyPriloh &aTypy);
bool QueryOpenTypDokumentu(TdmZpFrame *dm, const TDokument *aDokument);
bool QueryOpenVecnaSkupina(TdmZpFrame *dm, const TDokument *aDokument);
bool QueryOpenParametrySouboruPrilohy(TdmZpFrame *dm, const TEspisSoubor *aSoubor);
bool QueryOpenIdFsTeloPriloha(TdmZpFrame *dm, int aDokumentDbId);
bool QueryOpenSpisPodleDokumentBarcode(TdmZpFrame *dm, const Variant &aDokumentBarCode);
bool QueryOpenSpisPodleDokumentId(TdmZpFrame *dm, const Variant &aDokumentDbId);
bool QueryOpenDokumentPodleBarcode(TdmZpFrame *dm, const Variant &aDokumentBarCode);
bool QueryOpenSpisPodleDbID(TdmZpFrame *dm, const Variant &aSpisDbId, const Variant &aDokumentBarcode);
bool QueryOpenDokumentPodleDbId(TdmZpFrame *dm, const Variant &aDokumentDbId);
bool QueryOpenDokumentNekdyUspesneVypraven(TdmZpFrame *dm, const Variant &aDokumentId);
bool QueryOpenParametrySubjectuPersonJmeno(TdmZpFrame *dm, const Variant &aSubjektPersonId);
bool QueryOpenParametrySubjectuPersonAdresa(TdmZpFrame *dm, const Variant &aSubjektPersonId, std::uint8_t aDruhAdresy);
bool QueryOpenParametrySubjectuUchazece(TdmZpFrame *dm, const Variant &aSubjektUchazecId, std::uint8_t aDruhAdresy);
bool QueryOpenParametrySubjectuUnperson(TdmZpFrame *dm, const Variant &aSubjektUnpersonId, std::uint8_t aDruhAdresy);
bool QueryOpenDokumentVeSpisuPodleTiskoveSkupiny(TdmZpFrame *dm, const Variant &aSpisDbId, const TDokument *aDokument);
bool QueryOpenDokumentVolnyVazbaTiskovaSkupina(TdmZpFrame *dm, const TDokument *aDokument);
bool QueryOpenPosliZpravuProgramatorovi(TdmZpFrame *dm, const QString &aPredmet, const QString &aShrnuti,
                                        const QString &aText);
bool QueryOpenDokumentDoruceni(TdmZpFrame *dm, int aDokumentId, int aDoruceniId);
bool QueryOpenDokumentVypraveni(TdmZpFrame *dm, int aDokumentId, int aVypraveniId);
bool QueryOpenDokumentDoruceniSeznam(TdmZpFrame *dm, int aDokumentId);
bool QueryOpenDokumentVypraveniSeznam(TdmZpFrame *dm, int aDokumentId);
bool QueryOpenDokumentySpisu(TdmZpFrame *dm, int aSpisId);
