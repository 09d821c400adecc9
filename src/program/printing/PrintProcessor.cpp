/*
 * Starts and ends a print job, chooses its report and holds the installed report factory, filing
 * and information dialog, which are shared by the whole process. The constructor parses the
 * request and announces the job to the module, Print settles the report choice and then hands over
 * to PrintMultiple, and the destructor announces the end. The choice travels in FPrintActions,
 * FPrintInfo and the template stream, so it must be made before any printing step.
 */
#include "program/printing/PrintProcessor.h"

#include "program/printing/PrintFiling.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintValuesActual.h"

#include "report/ReportDataSet.h"
#include "package/visual/ZpDlgProgress.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// The installed report layer, filing and report information dialog

namespace {

TPrintReportFactory &ReportFactoryStore()
{
    // Built on first use, so a factory can be installed even while other static objects are still
    // being initialised.
    static TPrintReportFactory Factory;
    return Factory;
}

// Not owned: whoever installs the filing must keep it alive until it is replaced or set to null.
IPrintFiling *gPrintFilingImpl = nullptr;
TPrintInfoDialogExecute gPrintInfoDialogImpl = nullptr;

} // namespace

void SetPrintReportFactory(TPrintReportFactory Factory)
{
    ReportFactoryStore() = std::move(Factory);
}

const TPrintReportFactory &PrintReportFactory()
{
    // Returns a reference to the store, so a later installation changes what a kept reference
    // sees.
    return ReportFactoryStore();
}

void SetPrintFiling(IPrintFiling *Filing)
{
    gPrintFilingImpl = Filing;
}

IPrintFiling *PrintFiling()
{
    return gPrintFilingImpl;
}

void SetPrintInfoDialog(TPrintInfoDialogExecute Execute)
{
    gPrintInfoDialogImpl = Execute;
}

TPrintInfoDialogExecute PrintInfoDialog()
{
    return gPrintInfoDialogImpl;
}

// ---------------------------------------------------------------------------------------------
// The job

TPrintProcessor::TPrintProcessor(IPrintHost *aHost, TComponent *aForm, TRecLMB *aDestMod, TRecLMB *aRecLMB,
                                 const QString &aActiveFrameLibName, TZpDlgProgress *aDlgProgress,
                                 const QString &aParams, TObject *aObjParam)
    : FHost(aHost)
{
    FPrintParams = std::make_unique<TPrintParams>(Trim(aParams));
    FPrintInfoGrPodpisID = Null();
    FPrintValuesActual = std::make_unique<TPrintValuesActual>(QString());
    FPrintInfo = std::make_unique<TPrintInfo>(QString());
    // Report files of the older engine produce no output here: they are dropped at once.
    FPrintParams->ListRAVFilenames()->Clear();
    FForm = aForm;
    FDestMod = aDestMod;
    FRecLMB = aRecLMB;
    FActiveFrameLibName = aActiveFrameLibName;
    FObjParam = aObjParam;
    FDlgProgress = aDlgProgress;
    FStreamReportTemplateFromDlg = std::make_unique<TMemoryStream>();
    // Tested after the Rave list is cleared, so a request naming only "a.rav" counts as empty and
    // is refused.
    if (FPrintParams->ListFRXSkupiny()->Count() == 0 && FPrintParams->ListFRXSestavy()->Count() == 0) {
        // The destructor does not run for a constructor that raises: the module hears the end here.
        const QString Text = QStringLiteral("Není žádný tiskový soubor, skupina ani sestava.");
        FHost->cmdAppPrintAfter(QString(), FDestMod);
        throw EPrintProcessorFatalError(Text);
    }
    // Sent last, once the checks have passed, so the destructor supplies the matching end notice.
    FHost->cmdAppPrintBefore(QString(), FDestMod);
}

TPrintProcessor::~TPrintProcessor()
{
    // Goes out first, while the job's records still exist for a module that asks about them.
    FHost->cmdAppPrintAfter(QString(), FDestMod);
    FRLIdx = -1;
    FRowList.clear();
    FPrintInfoSingleFromDlg.reset();
    FPrintInfoSestavaFromDlg.reset();
    FGrid = nullptr;
    FStepCount = 0;
    FfrxReport.reset();
    // Owned through a raw pointer, since the report does not own its data sources; it is freed
    // after the report that may refer to it.
    delete FfrxDatasetSpisovka;
    FfrxDatasetSpisovka = nullptr;
    FPrintInfoGrPodpisID = Null();
}

QString TPrintProcessor::InfoText() const
{
    return FPrintInfo->GetAsString();
}

void TPrintProcessor::Print()
{
    TryShowDialog();
    PrintMultiple();
}

void TPrintProcessor::TryShowDialog()
{
    if (FPrintParams->ListFRXSestavy()->Count() > 0)
        FPrintActions |= TPrintActions{paFRX, paCreateReport};
    // Without groups there is nothing to choose: the first single report is read with no template
    // stream, and the dialog stays closed.
    if (FPrintParams->ListFRXSkupiny()->Count() == 0) {
        if (FPrintParams->ListFRXSestavy()->Count() > 0)
            DoReadReport(true, FPrintParams->ListFRXSestavy()->Strings(0), nullptr);
        FPrintInfo->PrintInfoMultiple()->PrvniZaznam = true;
        return;
    }
    // The host receives the actions by reference and the other records as pointers, so its choices
    // land directly in this job.
    FHost->ShowReportList(FRecLMB, FActiveFrameLibName, FPrintParams.get(), FPrintActions, FPrintInfo.get(),
                          FStreamReportTemplateFromDlg.get());
    FPrintInfo->PrintInfoMultiple()->PrvniZaznam = true;
}

void TPrintProcessor::ErrorLogAndShow(const QString &ErrorStr, bool aFatal)
{
    if (!FDlgProgress || !aFatal)
        throw EPrintProcessorFatalError(ErrorStr);
    try {
        // Raised so that the exception log records it with its stack, then the job goes on.
        throw EPrintProcessorFatalError(ErrorStr);
    } catch (const EPrintProcessorFatalError &) {
        QString Line = ErrorStr;
        // Keeps the entry on one line: "A\r\nB" is added as "A B".
        Line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        FDlgProgress->AddError(Line);
    }
}
