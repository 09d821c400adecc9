#pragma once
// Records management's filing around a print: before the report is filled the case file and the
// document of the module entity are registered (or a repeated print found and resolved) and the
// answers go into the single-document print information; after the export the printed file is
// stored as the document's body with its signature record. Installed into the print processor
// with InstallPrintFilingSpisovka.
#include "program/printing/PrintFiling.h"

class TPrintFilingSpisovka : public IPrintFiling
{
public:
    bool DoESSSWorkBefore(TPrintProcessor &Job) override;
    void DoESSSWorkAfter(TPrintProcessor &Job, TMemoryStream *Result, bool Success) override;
    void DoSendMail(TPrintProcessor &Job, TMemoryStream *Result) override;
    void NaplnSubjekt(TPrintProcessor &Job, bool &PostCut, bool &ElCut, bool &DsCut) override;
    bool TechnickaOsoba() override;
};

// A when A trimmed is not empty, otherwise B.
QString GetFirstSet(const QString &A, const QString &B);

// The program's one filing object becomes the print processor's filing.
void InstallPrintFilingSpisovka();
