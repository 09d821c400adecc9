#pragma once
// Saving the changes of records that already exist: a document's own data and type, the hand-over
// of a case file or a document to another person, the dispatch and delivery parameters of a
// consignment and the sheet count. Each change goes to the database and, where the object exists
// there, to the records service, inside the connection's one transaction; with aDoCommit the
// operation ends it by its result on every way out. The reason of a failure is in
// SpisovkaLastError (or is the returned text of the two hand-overs).
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaZasilka.h"

#include <QString>

// The document type the program gives its own documents.
inline constexpr int cTypDokumentuZephroId = 1;
inline const QString cTypDokumentuZephroNazev = QStringLiteral("ZEPHRO");

// After a rollback: a records-service refusal because the program does not hold the case file or
// document (code 9999, "neni v drzeni") becomes the text for the user with the help desk's
// address. With aTriTexty the text names the document, the case file or either; else it always
// names the document.
void PrevedChybuDrzeniZephra(bool aTriTexty);

bool UlozZmenyDokumentu(TDokument *aDokument, bool aDoCommit);
bool UlozZmenyDokumentuDB(TDokument *aDokument, bool aDoCommit);
bool UlozZmenyDokumentuESPIS(TDokument *aDokument, bool aDoCommit);
bool UlozZmenuTypuDokumentuESPIS(TDokument *aDokument, bool aDoCommit);
bool NastavTypDokumentuZephro(TDokument *aDokument, int aProvedlKdoPerID, bool aDoCommit);
bool NastavTypDokumentu(TDokument *aDokument, int aProvedlKdoPerID, bool aDoCommit);

bool SpisVDrzeniZephra(int aSpisId);

QString ZmenitZpracovateleSpisu(int aSpisId, int aKomuPerID, int aProvedlKdoPerID, bool aDoCommit);
bool ZmenitZpracovateleSpisuDB(TSpis *aSpis, int aKomuPerID, const QString &aKomuEspisUser, bool aDoCommit);
bool ZmenitZpracovateleSpisuESPIS(TSpis *aSpis, const QString &aKomuEspisUser, bool aDoCommit);
QString ZmenitZpracovateleDokumentu(int aDokumentId, int aKomuPerID, int aProvedlKdoPerID, bool aDoCommit);
bool ZmenitZpracovateleDokumentuDB(TDokument *aDokument, int aKomuPerID, const QString &aKomuEspisUser, bool aDoCommit);
bool ZmenitZpracovateleDokumentuESPIS(TDokument *aDokument, const QString &aKomuEspisUser, bool aDoCommit);

bool UlozZmenyParametruVypraveni(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit);
bool UlozZmenyParametruVypraveniDB(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit);
bool UlozZmenyParametruVypraveniESPIS(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit);
bool UlozZmenyParametruDoruceni(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit);
bool UlozZmenyParametruDoruceniDB(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit);
bool UlozZmenyParametruDoruceniESPIS(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, bool aDoCommit);

bool AktualizujPocetListuDokumentu(int aDokumentId, int aPocetListu, int aProvedlKdoPerID, bool aProvedVzdy,
                                   bool aDoCommit);

// The document's body files as the database knows them (attachments of kind tpMain), into the
// emptied list; false when the query failed.
bool NactiSouboryTelaDokumentuDB(int aDokumentId, TEspisSouborList *aSeznam);
