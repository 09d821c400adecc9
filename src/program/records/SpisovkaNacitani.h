#pragma once
// Filling the records objects from the program's own copy of its records: documents by id or
// barcode, case files by id, by a document's id or barcode, the ids linked to a module entity,
// the facts of a repeated print, a case file's documents, a document's consignments and
// attachments, one dispatch with its document and addressee; and the small updates of a single
// document (an attachment's name, a file's signature, the signed flag, the file mark).
// A loader that finds nothing answers false (or -1, or the consignment error text) and shows
// nothing.
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaZasilka.h"

#include "platform/Variants.h"

#include <QString>

class TdmZpFrame;

inline const QString cNepodariloSeNacistZasilky = QStringLiteral("Nepodařilo se načíst zásilky dokumentu!");

bool NactiParametryDokumentuPodleBarcodeDokumentu(TDokument *aDokument, bool aNactiZasilkyDokumentu,
                                                  bool aNactiPrilohyDokumentu);
bool NactiParametryDokumentuPodleDbId(TDokument *aDokument, bool aNactiZasilkyDokumentu, bool aNactiPrilohyDokumentu);
bool NastavParametryDokumentuProOpakovanyTisk(TDokument *aDokument, TdmZpFrame *aData);

bool NactiParametrySpisuPodleBarcodeDokumentu(const QString &aDokumentBarCode, TSpis *aSpis);
bool NactiParametrySpisuPodleIdDokumentu(int aDokumentDbId, TSpis *aSpis);
bool NactiParametrySpisuPodleDbId(TSpis *aSpis, bool aNacistSeznamDokumentu, bool aNactiZasilkyDokumentu,
                                  bool aNactiPrilohyDokumentu);

int SpisIdPodleVazby(const TVazbaSpisu &aVazba);
int VolnyDokumentIdPodleVazby(const TVazbaSpisu &aVazba);

bool OpakovanyTiskDokumentu(const TSpis *aSpis, TDokument *aDokument);
bool OpakovanyTiskVolnehoDokumentu(TDokument *aDokument);

QString NactiZasilkyDokumentu(TDokument *aDokument);
bool DoruceniNactiParametryZasilky(int aDokumentId, TZasilka *aZasilka);
bool VypraveniNactiParametryZasilky(int aDokumentId, TZasilka *aZasilka);

bool NactiPrilohyDokumentuDB(TDokument *aDokument, bool aNactistDataZFS);
bool NactiParametrySouboruPrilohy(TEspisSoubor *aEspisSoubor, bool AReadFileFromFS);
bool ExistujeTeloDokumentu(int aDokumentDbId, TEspisSoubor *aEspisSoubor);
bool AktualizujNazevPrilohyDokumentuDB(const TEspisSoubor *aSoubor, bool aDoCommit);
bool UlozPodpisSouboru(int aSouborFsId, const QString &aCertName, const Variant &GrPodpisID, bool aDoCommit);
bool DokumentNastavElektronickyPodepsan(int aDokumentId, bool aElektronickyPodepsan, bool aDoCommit);
bool DoplnSpisovouZnackuDokumentuDB(int aDokumentId, bool aDoCommit);

// A case file's documents into the list (emptied first); with the two flags also each document's
// consignments and attachments. False when the query or a sub-load fails; documents read before
// stay in the list.
bool NactiDokumentySpisu(TDokumentList *aDokList, int aSpisId, bool aNactiZasilkyDokumentu,
                         bool aNactiPrilohyDokumentu);
// One dispatch with its document, addressee and consignment.
bool NactiParametryVypraveni(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka);
