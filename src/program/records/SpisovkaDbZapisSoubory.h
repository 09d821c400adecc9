#pragma once
// The writes of what hangs off a document: stored files (a database row and the content in the
// server's file store), attachments, the record of a file's signature, and the dispatch and
// delivery rows with their recipient. Same shape as the writes of SpisovkaDbZapis.h.
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaZasilka.h"

#include "platform/Variants.h"

#include "program/startup/uTamso.h"

// The recipient's parameters in the order of the dispatch and delivery creations; with
// FirmaNaKonci the business name and company number follow the titles (the dispatch update).
TVarArray SpisovkaParametryPrijemce(TSubjekt *aSubjekt, bool aFirmaNaKonci);
// The consignment's handling; with PostovniSluzba also the postal service (dispatch only).
TVarArray SpisovkaParametryZasilky(const TZasilka *aZasilka, const TSubjekt *aSubjekt, bool aPostovniSluzba);

bool QueryCreateSouborDB(TEspisSoubor *aSoubor);
bool QueryModifySouborDB(const TEspisSoubor *aSoubor);
bool QueryCreateSouborFS(const TEspisSoubor *aSoubor);
bool QueryModifySouborFS(const TEspisSoubor *aSoubor);
bool QueryModifyPropojeniDokumentSoubor(int aDokumentId, const TEspisSoubor *aSoubor);
bool QueryCreatePriloha(const Variant &aDokumentId, TTypPrilohy aTypPrilohy, TEspisSoubor *aSoubor);
bool QueryModifyDokumentPrilohaDB(const TEspisSoubor *aSoubor);
bool QueryModifyPocetPriloh(const Variant &aDokumentId);
bool QueryDeleteOdeberPrilohu(const Variant &aPrilohaId);
bool QueryDeleteSmazSouborPrilohy(const Variant &aPrilohaId);
bool QueryCreatePridejPodpisSouboru(int aSouborFsId, const Variant &aGrPodpisId, const QString &aCertName);
bool QueryCreateParametryVypraveni(int aDokumentDbId, TSubjekt *aSubjekt, TZasilka *aZasilka);
bool QueryModifyDokumentVypraveni(const TDokument *aDokument, TSubjekt *aSubjekt, const TZasilka *aZasilka);
bool QueryCreateParametryDoruceni(int aDokumentDbId, TSubjekt *aSubjekt, TZasilka *aZasilka);
bool QueryModifyDokumentDoruceni(const TDokument *aDokument, TSubjekt *aSubjekt, const TZasilka *aZasilka);
