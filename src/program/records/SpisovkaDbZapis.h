#pragma once
// The writes of the records database: case files, documents, their membership and hand-over
// (this file), stored files, attachments, dispatch and delivery (SpisovkaDbZapisSoubory.h). Each
// runs with the commit off, so that its change stays in the connection's open transaction until
// the operation that owns it commits or rolls back. A failure raises ESpisovka (hard) with the
// write's message, the support tail and the server's text; only for the special account does the
// write return false instead.
#include "program/records/SpisovkaDokument.h"

#include "platform/Variants.h"

#include <QString>

#include "program/startup/uTamso.h"

// How a write's row count is judged.
enum TSpisovkaPravidlo { spNeNeuspech, spPresneJeden, spAsponJeden };

// Runs one write with the commit off and the error box on; NoveId (when given) receives the new
// row's id. On failure: the hard error with Hlavicka (already formatted), the support tail and the
// server's last text. True on success.
bool SpisovkaZapis(const QString &aDotaz, TQueryAction aAkce, const TVarArray &aParams, TSpisovkaPravidlo aPravidlo,
                   const QString &aHlavicka, int *aNoveId = nullptr);
// Whether a write's result meets its rule (-999: the query failed).
bool SpisovkaPravidloSplneno(int aVysledek, TSpisovkaPravidlo aPravidlo);

bool QueryCreateSpis(TSpis *aSpis);
bool QueryCreateDokument(TDokument *aDokument);
bool QueryCreatePrirazeniDokumentuDoSpisu(const Variant &aSpisId, const TDokument *aDokument);
bool QueryModifySpisovaZnackaDokumentu(int aSpisId, const TDokument *aDokument);
bool QueryModifyVymazNastaveniVolnehoDokumentu(const TDokument *aDokument);
bool QueryModifyDokument(const TDokument *aDokument);
bool QueryModifyDokumentSpisovaZnackaDopln(int aDokumentId);
bool QueryModifyVazbaDokumentuNaSpisExistujeVeSpisovce(int aSpisId, int aDokumentId, bool aExistujeVeSpisovce);
bool QueryModifyDokumentElektronickyPodepsano(int aDokumentId, bool aElektronickyPodepsan);
bool QueryModifySpisPredani(int aSpisId, int aProvedKdoPerId, int aKomuPerId, const QString &aKomuEspisUser);
bool QueryModifyDokumentySpisuPredani(int aSpisId, int aProvedKdoPerId, int aKomuPerId, const QString &aKomuEspisUser);
bool QueryModifyDokumentPredani(int aDokumentId, int aProvedlKdoPerId, int aKomuPerId, const QString &aKomuEspisUser);
