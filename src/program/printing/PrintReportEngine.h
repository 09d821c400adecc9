#pragma once
// What the print processor needs of a report object: load a server template, fill it (with two
// passes, pages appended on request), tell its page count, print, export into a stream in one of
// the output formats, show it in the preview window and open it in the designer. The report layer
// (src/report) supplies the real object through SetPrintReportFactory; until one is installed the
// processor prepares nothing and says so to the user.
#include "program/printing/PrintText.h"

#include "platform/DateUtils.h"

#include <QString>

#include <functional>
#include <memory>

class TComponent;
class TStream;
class TfrxDataSet;

// The print options of a report.
struct TPrintReportPrintOptions
{
    bool ShowDialog = true;
    QString Printer;     // empty: the report's own
    TZpDuplexMode Duplex = zdmDefault;
    int Copies = 1;
    bool Collate = true;
};

// The PDF export's settings; RTF and ODS use Creator only.
struct TPrintReportExportOptions
{
    QString FileName;    // the full path the export is meant for (the filter's own name)
    bool EmbedFonts = true;
    bool PdfA = true;    // PDF/A-2a
    QString Subject = QStringLiteral("PDF export");
    QString Author = QStringLiteral("Zephro");
    QString Creator = QStringLiteral("Zephro");
    TDateTime CreationTime = 0;
};

class IPrintReport
{
public:
    virtual ~IPrintReport() = default;

    // Empties the report (template and prepared pages).
    virtual void Clear() = 0;
    // Loads a template; raises with the cause on a template that cannot be read.
    virtual void LoadFromStream(TStream *Stream) = 0;
    // The template as the designer would store it (children included, no default values).
    virtual void SaveToStream(TStream *Stream) = 0;
    virtual void SaveToFile(const QString &FileName) = 0;
    virtual QString FileName() const = 0;

    // Engine and report options.
    virtual void SetDoublePass(bool Value) = 0;
    virtual void SetIgnoreDevByZero(bool Value) = 0;
    virtual void SetShowProgress(bool Value) = 0;
    virtual QString OptionsName() const = 0;
    virtual void SetOptionsName(const QString &Value) = 0;
    virtual QString OptionsDescription() const = 0;
    virtual void SetOptionsDescription(const QString &Value) = 0;
    virtual TDateTime OptionsCreateDate() const = 0;
    virtual void SetOptionsCreateDate(TDateTime Value) = 0;
    virtual void SetOptionsAuthor(const QString &Value) = 0;
    virtual int Tag() const = 0;
    virtual void SetTag(int Value) = 0;

    // A data source the template may name (by its user name); not owned.
    virtual void AddDataSet(TfrxDataSet *DataSet) = 0;

    // Fills the report; ClearLastReport false appends the pages to those prepared before. False
    // when nothing could be prepared.
    virtual bool PrepareReport(bool ClearLastReport) = 0;
    virtual int PreparedPages() const = 0;

    virtual TPrintReportPrintOptions &PrintOptions() = 0;
    // After a print whose dialog was shown: the options hold what the user chose there.
    std::function<void()> OnAfterPrint;
    // Prints the prepared pages; false when the user cancelled the print dialog.
    virtual bool Print() = 0;
    // Exports the prepared pages into Stream; raises on a failure. ffXLSX and ffUnknown have no
    // export of their own (the caller decides).
    virtual void Export(TFileFormat Format, const TPrintReportExportOptions &Options, TStream *Stream) = 0;

    // The preview window (modal) over the prepared pages. Buttons: the preview's output buttons
    // as the print processor enables them; Output is called for each one the user presses.
    struct TPreviewSetup
    {
        bool Rozhodnuti = false;
        bool PovolitPouzeUlozeniDoSouboru = false;
        bool PovolitPouzeOdeslatRozhodnutiAStorno = false;
    };
    virtual void ShowPreviewModal(const TPreviewSetup &Setup, const std::function<void(int ButtonActions)> &Output) = 0;

    // The designer (modal); OnSave is its save command (SaveAs for save-as), true when saved.
    virtual void DesignReportModal(const std::function<bool(bool SaveAs)> &OnSave) = 0;
};

using TPrintReportFactory = std::function<std::unique_ptr<IPrintReport>(TComponent *Owner)>;

// The report layer installs its report object here; an empty factory removes it.
void SetPrintReportFactory(TPrintReportFactory Factory);
const TPrintReportFactory &PrintReportFactory();
