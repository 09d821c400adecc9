#pragma once
// A document's body (the file that is the document itself, as a rule the printed PDF) and its
// attachments: storing a body in the database, the server file store and the records service,
// replacing its content in place, attaching and removing files, keeping the attachment counts and
// fetching a file's content from the records service. Results are Boolean; the reason of a failure
// is in SpisovkaLastError. With aDoCommit a routine ends the transaction by its result.
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaTypes.h"

bool VlozTeloDokumentu(int aDokumentId, TEspisSoubor *aSoubor, bool aDoEspis);
bool AktualizujTeloDokumentu(int aDokumentId, TEspisSoubor *aSoubor, bool aDoEspis);

bool VlozSouborDoDBaFS(TEspisSoubor *aSoubor, bool aDoCommit);
bool UpravSouborVDBaFS(TEspisSoubor *aSoubor, bool aDoCommit);
bool PropojTeloDokumentuSeSouboremFS(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit);
bool VlozSouborDoESPIS(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit);
bool PrilozSouborKDokumentuESPIS(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit, TTypPrilohy aTypPrilohy);
bool PrilozSouborKDokumentuDB(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit, TTypPrilohy aTypPrilohy);
bool NovaVerzeSouboruDoESPIS(int aDokumentId, TEspisSoubor *aSoubor, bool aDoCommit);
bool OdeberSouborOdDokumentuDB(int aPrilohaId, bool aDoCommit);

bool AktualizujPocetPrilohDokumentu(int aDokumentId, int aProvedlKdoPerID, bool aDoCommit, bool aDoESPIS);
bool AktualizujPocetPrilohDokumentuDB(int aDokumentId, bool aDoCommit);
bool AktualizujPocetPrilohDokumentuESPIS(int aDokumentId, int aProvedlKdoPerID, bool aDoCommit);

// -1 keeps the file's own performer for the request.
bool StahniSouborZESPIS(TEspisSoubor *aEspisSoubor, int aProvedlKdoPerID);
