#pragma once
// The records-service requests: each fills smExec's parameters for one request template of the
// server, runs it through FastEDocCore and copies the status and, on success, the request's own
// outputs into the model objects. Every request returns 0 on success, -1 when the objects lack the
// identity it needs (nothing is sent then) and the server's result otherwise; the text for the user
// is in SpisovkaLastError. An exception of the server call itself passes to the caller.
#include <QString>

class TRudeIOExecServerMethod;
class TDokument;
class TSpis;
class TSubjekt;
class TZasilka;
class TEspisSoubor;
class TEspisSouborList;
class TEspisXml;

// Documents and case files.
int FastEDocCreateDokument(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                           TEspisXml *aEspisXml = nullptr);
int FastEDocCreateSpisSDokumentUplny(TRudeIOExecServerMethod *smExec, TSpis *aSpis, TDokument *aDokument, TSubjekt *aSubjekt,
                                     TZasilka *aZasilka, TEspisXml *aEspisXml = nullptr);
int FastEDocCreateSpisSDokumentVlozeny(TRudeIOExecServerMethod *smExec, TSpis *aSpis, TDokument *aDokument,
                                       TEspisXml *aEspisXml = nullptr);
int FastEDocGetDocumentProfile(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TEspisXml *aEspisXml = nullptr);
int FastEDocChangeSpisOwner(TRudeIOExecServerMethod *smExec, TSpis *aSpis, const QString &aNewEspisOwner,
                            TEspisXml *aEspisXml = nullptr);
int FastEDocChangeDocumentOwner(TRudeIOExecServerMethod *smExec, TDokument *aDokument, const QString &aNewEspisOwner,
                                TEspisXml *aEspisXml = nullptr);
int FastEDocInsertDocumentIntoSpis(TRudeIOExecServerMethod *smExec, TSpis *aSpis, TDokument *aDokument,
                                   TEspisXml *aEspisXml = nullptr);
int FastEDocUpdateDocument(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TEspisXml *aEspisXml = nullptr);

// Files: the content of a new file or version is named by its id in the server file store.
int FastEDocCreateFile(TRudeIOExecServerMethod *smExec, TEspisSoubor *aSoubor, TEspisXml *aEspisXml = nullptr);
int FastEDocFileNewVersion(TRudeIOExecServerMethod *smExec, TEspisSoubor *aSoubor, TEspisXml *aEspisXml = nullptr);
int FastEDocFileAddToDocument(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TEspisSoubor *aSoubor,
                              TEspisXml *aEspisXml = nullptr);
int FastEDocDownloadFile(TRudeIOExecServerMethod *smExec, TEspisSoubor *aEspisSoubor, TEspisXml *aEspisXml = nullptr);

// Dispatch and delivery of a document the records service holds.
int FastEDocUpdateDispatch(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                           TEspisSouborList *aSouborList, TEspisXml *aEspisXml = nullptr);
int FastEDocUpdateDelivery(TRudeIOExecServerMethod *smExec, TDokument *aDokument, TSubjekt *aSubjekt, TZasilka *aZasilka,
                           TEspisSouborList *aSouborList, TEspisXml *aEspisXml = nullptr);
