#pragma once
// One print job of a module: chooses the report (the report list dialog or the report the module
// named), prints once or once per selected grid row, and for each document reads and fills the
// report, files it when asked, previews, prints or exports it, and tells the module about every
// stage through the main window's print notices. The main window makes one job per print request,
// runs Print and frees it.
//
// The job's parts: PrintProcessor.cpp (the job, the report choice, the error report),
// PrintRows.cpp (one document or one per grid row), PrintSingle.cpp (one document and its final
// output), PrintReportRead.cpp (report records, filling, statistics), PrintOutput.cpp (preview,
// file choice, export, print), PrintDesignerSave.cpp (the designer's save).
#include "program/printing/PrintActions.h"
#include "program/printing/PrintReportEngine.h"
#include "program/records/SpisovkaTypes.h"

#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Variants.h"

#include <QString>

#include <memory>
#include <vector>

class TComponent;
class TCustomCoolDBGridImp;
class TFormMainZephro;
class TMemoryStream;
class TPrintInfo;
class TPrintInfoSestava;
class TPrintInfoSingle;
class TPrintParams;
class TPrintValuesActual;
class TRecLMB;
class TZpDlgProgress;
class TfrxDataSet;

ZP_DECLARE_EXCEPTION(EPrintProcessorFatalError, Exception);

enum TPrintResult : std::uint8_t { prSuccess, prEspisError, prActivateEmergencyBreak };

struct TPrintResultRec
{
    TPrintResult Result = prSuccess;
    bool NewDocument = true;
    QString EspisError;
    void Clear()
    {
        Result = prSuccess;
        NewDocument = true;
        EspisError.clear();
    }
};

// The addressee of the document being printed, as the reports print it.
struct TPrintSubjekt
{
    TTypSubjektu TypSubjektu = tsNeurceno;
    QString ObchodniNazev, IC, Jmeno, Prijmeni;
    TDateTime DatumNarozeni = 0;
    QString TitulPred, TitulZa;
    QString Obec, CastObce, MestskaCast, Ulice, EvidencniCislo, OrientacniCislo, PopisneCislo, PSC, Zeme,
        Poznamka;
    bool PridatPostovniAdresu = false;
    QString ElKontakt;
    bool PridatElKontakt = false;
    QString DatovaSchrankaId;
    bool PridatDatovouSchranku = false;
};

// What the job asks of the main window: the print notices to the module, the busy cursor and the
// frame message with the exported stream. The main window implements it; tests may replace it.
class IPrintHost
{
public:
    virtual ~IPrintHost() = default;
    virtual void cmdAppPrintBefore(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void cmdAppPrintAfter(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void evtAppPrintBeforeMultiple(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void evtAppPrintAfterMultiple(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void evtAppPrintBeforeSingle(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void evtAppPrintAfterSingle(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void evtAppPrintBeforeSingleFile(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void evtAppPrintAfterSingleFile(const QString &Text, TRecLMB *DestMod) = 0;
    virtual void evtAppPrintUpdateActualValues(const QString &Text, QString &ValuesText, TRecLMB *DestMod) = 0;
    // The exported stream to the frame of Rec (frame message 509).
    virtual void SendPrintStream(TRecLMB *Rec, TMemoryStream *Stream) = 0;
    // The report list dialog; fills Actions, the print information and the template.
    virtual void ShowReportList(TRecLMB *Rec, const QString &LibName, TPrintParams *Params, TPrintActions &Actions,
                                TPrintInfo *Info, TMemoryStream *Template) = 0;
};

// The main window as the job's host.
std::unique_ptr<IPrintHost> NewMainWindowPrintHost(TFormMainZephro *Main);

class TPrintProcessor : public TObject
{
public:
    // Raises EPrintProcessorFatalError when the parameters name nothing to print; the module
    // still gets cmdAppPrintAfter then.
    TPrintProcessor(IPrintHost *aHost, TComponent *aForm, TRecLMB *aDestMod, TRecLMB *aRecLMB,
                    const QString &aActiveFrameLibName, TZpDlgProgress *aDlgProgress, const QString &aParams,
                    TObject *aObjParam);
    ~TPrintProcessor() override;

    void Print();
    void PrintFinal(TPrintResult aPrintSingleResult);
    TPrintActions wPrintActions() const { return FPrintActions; }
    void SetwPrintActions(TPrintActions Value) { FPrintActions = Value; }
    void ErrorLogAndShow(const QString &ErrorStr, bool aFatal);
    void TryShowDialog();

    // The records of the job, for the filing and the tests.
    TPrintParams *PrintParams() const { return FPrintParams.get(); }
    TPrintInfo *PrintInfo() const { return FPrintInfo.get(); }
    TPrintValuesActual *PrintValuesActual() const { return FPrintValuesActual.get(); }
    TPrintSubjekt &Subjekt() { return FSubjekt; }
    Variant &PrintInfoGrPodpisID() { return FPrintInfoGrPodpisID; }
    signed char &OpakovanyTiskAkce() { return FOpakovanyTiskAkce; }
    IPrintReport *frxReport() const { return FfrxReport.get(); }
    bool NovaSestava() const { return FNovaSestava; }

    // Inner steps, public for the preview and the report layer's events.
    void PrintMultiple();
    void PrintSingle();
    void DoReadReport(bool FillAsDialog, const QString &Sestava, TMemoryStream *StreamReportTemplate);
    void DoPrepareSystemFRX();
    void DoSetPrinterByReportSelectDialog();
    void DoOpenReportFRX(TMemoryStream *StreamReportTemplate);
    void DoCreateReport(TMemoryStream *StreamReportTemplate, bool ClearLastReport);
    void DoCreateReportFRX(bool ClearLastReport);
    void DoPreviewFRX();
    void DoSelectFileNameAndType(bool &Cancelled);
    void DoExportFRX(bool CanSaveToFile, TMemoryStream *StreamReportResultInFormat);
    void DoPrintFRX();
    bool frxDesignerSaveReport(IPrintReport *Report, bool SaveAs);
    void frxAfterPrintReport();
    void EventProcDatasetSpisovka(TObject *Sender, const QString &FieldName, Variant &Value);

    // The progress dialog's events of a print per row.
    void PrintMultipleOnRowCount(int &Count) { Count = FStepCount; }
    void PrintMultipleOnStart() { FRLIdx = 0; }
    void PrintMultipleOnGetProgressText(QString &Text) { Text.clear(); }
    void PrintMultipleOnGetData();
    void PrintMultipleOnNext() { ++FRLIdx; }

private:
    QString InfoText() const;
    void FillActualValuesFixed();
    void FillActualValuesFromRow();
    void TestTiskoveSkupiny(TPrintInfo *Copy);
    void ConvertFRXFromStreamToString(IPrintReport *Report, QByteArray &Bytes, QString &Hash);
    void FillSubjekt();
    void CreateDatasetSpisovka();

    IPrintHost *FHost;
    std::unique_ptr<TPrintParams> FPrintParams;
    std::unique_ptr<TPrintInfo> FPrintInfo;
    Variant FPrintInfoGrPodpisID;
    std::unique_ptr<TPrintValuesActual> FPrintValuesActual;
    TComponent *FForm = nullptr;
    TRecLMB *FDestMod = nullptr;
    TRecLMB *FRecLMB = nullptr;
    QString FActiveFrameLibName;
    TObject *FObjParam = nullptr;
    TfrxDataSet *FfrxDatasetSpisovka = nullptr;
    std::unique_ptr<IPrintReport> FfrxReport;
    bool FDesigning = false;
    TPrintSubjekt FSubjekt;
    bool FNovaSestava = false;
    bool FSaveFRXAfterPrintSettings = false;
    // The prepared report of this single print is in the page and sheet counts; its sheets were
    // corrected for a duplex print. Each output of the preview sees the same report.
    bool FPagesCounted = false;
    bool FSheetsDuplexCorrected = false;
    signed char FOpakovanyTiskAkce = -1;
    TPrintActions FPrintActions;
    std::unique_ptr<TMemoryStream> FStreamReportTemplateFromDlg;
    int FStepCount = 0;
    TZpDlgProgress *FDlgProgress = nullptr;
    TCustomCoolDBGridImp *FGrid = nullptr;
    std::unique_ptr<TPrintInfoSingle> FPrintInfoSingleFromDlg;
    std::unique_ptr<TPrintInfoSestava> FPrintInfoSestavaFromDlg;
    std::vector<int> FRowList;
    int FRLIdx = -1;
    TPrintResultRec FPrintResult;
};
