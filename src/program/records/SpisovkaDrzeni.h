#pragma once
// The rules of holding and hand-over: whether the program still holds a document in the records
// service, the hand-over of a document or case file to a new owner (a document in a case file
// follows its case file), and a new dispatch of an own document.
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaSubjekt.h"

#include <QString>

bool DokumentVDrzeniZephra(int aDokumentDbId);

// -1 as the new owner means the current user. Failures are soft records errors: false, with the
// reason in SpisovkaLastError.
bool AktualizujVlastnikaDokumentu(int aDokumentId, int aNovyVlastnikPerID, bool aDoCommit);
bool AktualizujVlastnikaDokumentu(TDokument *aDokument, int aNovyVlastnikPerID, bool aDoCommit);
bool AktualizujVlastnikaSpisu_Spis(TSpis *aSpis, int aNovyVlastnikPerID, bool aAlways);
bool AktualizujVlastnikaSpisu_Dokument(int aDokumentId, int aNovyVlastnikPerID);

// Empty on success, else the reason; the transaction is always ended (rolled back on failure).
QString VytvorNoveVypraveni(int aDokumentDbId, const QString &aZpusobManipulaceEspis, const QString &aDruhZasilkyEspis,
                            const QString &aPostovniSluzbaEspis, const QString &aZpusobZachazeniEspis,
                            const QString &aVypravnaZkratka, TSubjekt *aSubjekt);
