// The report layer's report object behind the print processor's report interface.
#include "program/printing/PrintReportFrx.h"

#include "program/printing/PrintReportEngine.h"

#include "platform/Forms.h"
#include "platform/Streams.h"
#include "report/Report.h"
#include "report/ReportDesigner.h"
#include "report/ReportExport.h"
#include "report/frmPreviewFRX.h"

#include <memory>

namespace {

// Modes without a case here, zdmDefault among them, go out as dmNone, and ZpDuplexOf turns dmNone
// back into zdmDefault, so the setting survives the trip through Print() and back.
TfrxDuplexMode FrxDuplexOf(TZpDuplexMode M)
{
    switch (M) {
    case zdmVertical: return dmVertical;
    case zdmHorizontal: return dmHorizontal;
    case zdmSimplex: return dmSimplex;
    default: return dmNone;
    }
}

TZpDuplexMode ZpDuplexOf(TfrxDuplexMode M)
{
    switch (M) {
    case dmVertical: return zdmVertical;
    case dmHorizontal: return zdmHorizontal;
    case dmSimplex: return zdmSimplex;
    default: return zdmDefault;
    }
}

// The preview's buttons go back to the job as its actions.
class TPreviewOutput : public IPreviewPrintProcessor
{
public:
    // Keeps a reference and no copy, so the function has to outlive this object; in
    // ShowPreviewModal both last for the whole modal call.
    explicit TPreviewOutput(const std::function<void(int)> &Output) : FOutput(Output) {}
    void PreviewPrintFinal(std::uint16_t PrintActions) override { FOutput(PrintActions); }

private:
    const std::function<void(int)> &FOutput;
};

// Owns one report and forwards the simple calls straight to it. Print options are the exception:
// they wait in FOptions and reach the report when Print() runs.
class TPrintReportFrx : public IPrintReport
{
public:
    explicit TPrintReportFrx(TComponent *Owner) : R(std::make_unique<TfrxReport>(Owner)) {}
    ~TPrintReportFrx() override = default;

    void Clear() override { R->Clear(); }
    void LoadFromStream(TStream *S) override { R->LoadFromStream(S); }
    void SaveToStream(TStream *S) override { R->SaveToStream(S); }
    void SaveToFile(const QString &FileName) override { R->SaveToFile(FileName); }
    QString FileName() const override { return R->FileName(); }
    void SetDoublePass(bool V) override { R->EngineOptions.DoublePass = V; }
    void SetIgnoreDevByZero(bool V) override { R->EngineOptions.IgnoreDevByZero = V; }
    void SetShowProgress(bool V) override { R->ShowProgress = V; }
    QString OptionsName() const override { return R->ReportOptions.Name; }
    void SetOptionsName(const QString &V) override { R->ReportOptions.Name = V; }
    QString OptionsDescription() const override { return R->ReportOptions.Description; }
    void SetOptionsDescription(const QString &V) override { R->ReportOptions.Description = V; }
    TDateTime OptionsCreateDate() const override { return R->ReportOptions.CreateDate; }
    void SetOptionsCreateDate(TDateTime V) override { R->ReportOptions.CreateDate = V; }
    void SetOptionsAuthor(const QString &V) override { R->ReportOptions.Author = V; }
    int Tag() const override { return R->Tag(); }
    void SetTag(int V) override { R->SetTag(V); }
    void AddDataSet(TfrxDataSet *DataSet) override { R->AddDataSet(DataSet); }
    bool PrepareReport(bool ClearLastReport) override { return R->PrepareReport(ClearLastReport); }
    int PreparedPages() const override { return R->PreparedPagesCount(); }
    // Hands out the stored options for editing. Changes take effect at the next Print(), whose
    // after-print handler overwrites printer, copies, collation and duplex with the values the
    // report ended up with.
    TPrintReportPrintOptions &PrintOptions() override { return FOptions; }
    bool Print() override
    {
        TfrxPrintOptions &O = R->PrintOptions;
        O.ShowDialog = FOptions.ShowDialog;
        O.Printer = FOptions.Printer;
        O.Copies = FOptions.Copies;
        O.Collate = FOptions.Collate;
        O.Duplex = FrxDuplexOf(FOptions.Duplex);
        // Set anew by each Print() and called by the report after printing. The choices are copied
        // back before OnAfterPrint, so its receiver already reads the final values from
        // PrintOptions().
        R->OnAfterPrintReport = [this](TObject *) {
            // What the print dialog chose.
            const TfrxPrintOptions &P = R->PrintOptions;
            FOptions.Printer = P.Printer;
            FOptions.Copies = P.Copies;
            FOptions.Collate = P.Collate;
            FOptions.Duplex = ZpDuplexOf(P.Duplex);
            if (OnAfterPrint)
                OnAfterPrint();
        };
        return R->Print();
    }
    void Export(TFileFormat Format, const TPrintReportExportOptions &Options, TStream *Stream) override
    {
        // The null owner leaves the unique_ptr as the one owner. A null result means there is no
        // filter for the format, and the method raises before it touches the report.
        std::unique_ptr<TfrxCustomExportFilter> Filter(frxCreateExportFilter(Format, nullptr));
        if (!Filter)
            throw EfrxExportError(QStringLiteral("Formát %1 nelze exportovat.").arg(int(Format)));
        Filter->UseFileCache = true;
        Filter->ShowProgress = true;
        Filter->ShowDialog = false;
        Filter->FileName = Options.FileName;
        Filter->Stream = Stream;
        // These properties are set through the concrete filter type, so a format other than PDF,
        // RTF or ODS gets just the common settings above.
        if (auto *Pdf = dynamic_cast<TfrxPDFExport *>(Filter.get())) {
            Pdf->EmbeddedFonts = Options.EmbedFonts;
            Pdf->Subject = Options.Subject;
            Pdf->Author = Options.Author;
            Pdf->Creator = Options.Creator;
            Pdf->CreationTime = Options.CreationTime;
            Pdf->PDFStandard = Options.PdfA ? psPDFA : psNone;
        } else if (auto *Rtf = dynamic_cast<TfrxRTFExport *>(Filter.get())) {
            Rtf->Creator = Options.Creator;
        } else if (auto *Ods = dynamic_cast<TfrxODSExport *>(Filter.get())) {
            Ods->Creator = Options.Creator;
        }
        R->Export(Filter.get());
    }
    // Needs pages prepared beforehand: it shows the result of an earlier PrepareReport() and
    // builds none itself. It blocks until the window closes; meanwhile the preview's buttons reach
    // Output through TPreviewOutput.
    void ShowPreviewModal(const TPreviewSetup &Setup, const std::function<void(int)> &Output) override
    {
        auto *Form = new TfrmPreviewFRForm(nullptr);
        std::unique_ptr<TfrmPreviewFRForm> Own(Form);
        TPreviewOutput Out(Output);
        R->SetPreview(Form->Preview());
        // Declared after Own and therefore destroyed before it: the report lets go of the preview
        // before the form that holds it is deleted, also when a call below raises.
        struct TDetach
        {
            TfrxReport *R;
            ~TDetach() { R->SetPreview(nullptr); }
        } Detach{R.get()};
        R->ShowPreparedReport();
        Form->SetPrintProcessor(&Out);
        Form->SetBorderIcons(Form->BorderIcons() - TBorderIcons{biMinimize});
        Form->SetWindowState(wsMaximized);
        Form->Init(Setup.Rozhodnuti, Setup.PovolitPouzeUlozeniDoSouboru, Setup.PovolitPouzeOdeslatRozhodnutiAStorno);
        Form->ShowModal();
    }
    void DesignReportModal(const std::function<bool(bool SaveAs)> &OnSave) override
    {
        TfrxDesigner Designer(nullptr);
        // Capturing OnSave by reference holds because Designer is a local that ends with this
        // call. The answer of OnSave goes back to the designer as the result of the save.
        Designer.OnSaveReport = [&OnSave](TfrxReport *, bool SaveAs) { return OnSave(SaveAs); };
        R->DesignReport(&Designer);
    }

private:
    std::unique_ptr<TfrxReport> R;
    TPrintReportPrintOptions FOptions;
};

} // namespace

// Has to run before DoPrepareSystemFRX, which reports printing as unavailable while no factory is
// set. The factory makes a new report object at each call.
void InstallPrintReportFrx()
{
    SetPrintReportFactory([](TComponent *Owner) -> std::unique_ptr<IPrintReport> {
        return std::make_unique<TPrintReportFrx>(Owner);
    });
}
