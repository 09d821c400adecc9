#pragma once
// Stands in for records management's filing around a print: registering the case file and the
// document before the report is filled, storing the printed body afterwards, sending a decision
// to the person concerned, and the addressee worked out from the module's ids. Records management
// installs its implementation with SetPrintFiling; until then nothing is filed or sent, and a
// print that asks for filing or sending stops with a message that says so.
#include <QString>

class TPrintProcessor;
class TMemoryStream;

class IPrintFiling
{
public:
    virtual ~IPrintFiling() = default;
    // Before the report is filled. False: the print of this document must not go on (the
    // implementation has reported why through the job's error report, or the user declined).
    // Records-management errors may raise; the job reports them.
    virtual bool DoESSSWorkBefore(TPrintProcessor &Job) = 0;
    // After the export: the body, its signed flag and signature record. Success: the print
    // succeeded (the body goes to the records service too).
    virtual void DoESSSWorkAfter(TPrintProcessor &Job, TMemoryStream *Result, bool Success) = 0;
    // The decision as an internal message to the addressee.
    virtual void DoSendMail(TPrintProcessor &Job, TMemoryStream *Result) = 0;
    // The addressee from the module's person ids into the job's subject; the cut flags tell which
    // addresses had to be shortened for the records service.
    virtual void NaplnSubjekt(TPrintProcessor &Job, bool &PostCut, bool &ElCut, bool &DsCut) = 0;
    // The current user is the technical person (no warnings about shortened addresses).
    virtual bool TechnickaOsoba() = 0;
};

// Not owned; nullptr removes it.
void SetPrintFiling(IPrintFiling *Filing);
IPrintFiling *PrintFiling();

// The report information dialog ("Informace o tiskové sestavě") of the designer's save: its
// result 1 "Uložit", 2 "Uložit jako novou", 3 "Uložit do souboru...", 0 otherwise. Installed by
// the dialog's unit; without it a save that needs the dialog writes nothing and says so.
class TPrintInfo;
class TStringList;
class IPrintReport;
using TPrintInfoDialogExecute = int (*)(const QString &ActiveFrameLibName, TStringList *ListFRXSkupiny,
                                        bool NovaSestava, bool SaveAs, TPrintInfo *PrintInfo, IPrintReport *Report);
void SetPrintInfoDialog(TPrintInfoDialogExecute Execute);
TPrintInfoDialogExecute PrintInfoDialog();
