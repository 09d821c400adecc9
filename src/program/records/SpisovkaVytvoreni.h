#pragma once
// Filing a document the program produces: the document, and where needed its case file, are
// registered in the records service and in the database and linked to the module entity; a
// repeated print of the same report updates what the first print registered. Each top-level
// operation ends the connection's transaction itself (commit on success) and leaves the reason of
// a failure in SpisovkaLastError; the objects are updated in place (ids, identifiers, bar codes,
// owners). aCasy, when given, receives one "[n ms] step" line per step.
class TDokument;
class TSpis;
class TSubjekt;
class TZasilka;
class TStringList;

// Hard records errors (a document with several consignments in the records service, a case file
// the program does not hold) raise ESpisovka after the transaction was ended.
bool VytvorSpisADokument(TSpis *aSpis, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, int aNovyVlastnikSpisuId,
                         int aProvedlKdoPerId, TStringList *aCasy);
// aSpisDbId below 1: no case file.
bool VytvorDokument(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, int aSpisDbId, int aNovyVlastnikSpisuId,
                    TStringList *aCasy);
bool VytvorDokumentBezSpisu(TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka, TStringList *aCasy);
// These end the transaction only with aDoCommit.
bool VlozDokumentDoSpisu(int aSpisId, TDokument *aDokument, bool aDoCommit, int aNovyVlastnikSpisuId);
bool VlozDokumentDoSpisu_DB(TSpis *aSpis, TDokument *aDokument, bool aDoCommit);
bool VlozDokumentDoSpisu_ESPIS(TSpis *aSpis, TDokument *aDokument, bool aDoCommit);
