#pragma once
// The report object: a template loaded from bytes, filled from the report datasets into prepared
// pages, then shown, printed or exported. Prepared pages accumulate: PrepareReport(false)
// appends the pages of another run to those already there.
#include "platform/Component.h"
#include "platform/DateUtils.h"
#include "platform/Variants.h"
#include "report/ReportFileFormat.h"
#include "report/ReportPages.h"
#include "report/ReportTemplate.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TStream;
class TfrxDataSet;
class TfrxPreview;
class TfrxCustomExportFilter;
class TfrxDesigner;

enum TfrxDuplexMode : std::uint8_t { dmNone, dmVertical, dmHorizontal, dmSimplex };

struct TfrxReportOptions
{
    QString Name;
    QString Description;
    QString Author;
    TDateTime CreateDate = 0;
};

struct TfrxEngineOptions
{
    // Two passes: the first counts the pages, so that [TotalPages] is known in the second.
    bool DoublePass = false;
    // A division by zero in an expression gives 0 instead of failing the preparation.
    bool IgnoreDevByZero = false;
};

struct TfrxPrintOptions
{
    bool ShowDialog = true;
    QString Printer; // empty: the default printer
    int Copies = 1;
    bool Collate = true;
    TfrxDuplexMode Duplex = dmNone;
};

// The report's variables. A variable holds an expression (as in a template) evaluated when the
// report is prepared; SetValue stores a plain value.
class TfrxVariables
{
public:
    void SetExpression(const QString &Name, const QString &Expression);
    void SetValue(const QString &Name, const Variant &Value);
    bool Exists(const QString &Name) const;
    void Delete(const QString &Name);
    void Clear();
    int Count() const { return int(FItems.size()); }
    QString NameAt(int Index) const;

    struct TItem
    {
        QString Name;
        QString Expression; // used when !HasValue
        Variant Value;
        bool HasValue = false;
    };
    const TItem *Find(const QString &Name) const; // letter case ignored
    const std::vector<TItem> &Items() const { return FItems; }

private:
    TItem &Item(const QString &Name); // added at the end when missing
    std::vector<TItem> FItems;
    QHash<QString, std::size_t> FIndex;
};

class TfrxReport : public TComponent
{
    ZP_CLASSNAME(TfrxReport)
public:
    explicit TfrxReport(TComponent *AOwner = nullptr);
    ~TfrxReport() override;

    // ---- the template
    // Reads a whole template from the stream's position; EfrxTemplateError when it is not one,
    // and then the report keeps what it had. Options and variables come from the template.
    void LoadFromStream(TStream *Stream);
    // Writes the template at the stream's position.
    void SaveToStream(TStream *Stream);
    void LoadFromFile(const QString &FileName); // FileName() := FileName
    // Writes the file whole or not at all.
    void SaveToFile(const QString &FileName);
    // An empty report: one empty A4 page, no variables, prepared pages dropped.
    void Clear();
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    TfrxTemplate &Template() { return FTemplate; }
    const TfrxTemplate &Template() const { return FTemplate; }
    // The template was changed since it was loaded or saved (the designer sets it).
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // ---- options (loading a template sets them from it, except Tag and the print options)
    TfrxReportOptions ReportOptions;
    TfrxEngineOptions EngineOptions;
    TfrxPrintOptions PrintOptions;
    bool ShowProgress = false;

    TfrxVariables &Variables() { return FVariables; }

    // ---- datasets: the ones the report was given first, then every live TfrxDataSet of the
    // process, found by its user name (letter case ignored); none when there is no such one.
    void AddDataSet(TfrxDataSet *DataSet);
    void RemoveDataSet(TfrxDataSet *DataSet);
    TfrxDataSet *GetDataSet(const QString &UserName) const;

    // ---- preparation
    // Fills the template into prepared pages; ClearLastReport false appends them to the pages
    // already prepared. True when it ran; EfrxTemplateError (with the object at fault) when an
    // expression or a dataset is wrong, and then the pages already prepared stay as they were.
    bool PrepareReport(bool ClearLastReport = true);
    int PreparedPagesCount() const { return int(FPreparedPages.size()); }
    const TfrxPreparedPages &PreparedPages() const { return FPreparedPages; }
    // Draws a prepared page into Target (device coordinates of the painter), scaled to fit it.
    void RenderPage(int PageIndex, QPainter &Painter, const QRectF &Target) const;

    // ---- output
    // Prints the prepared pages with PrintOptions. With ShowDialog the printer dialog comes first
    // and false means the user cancelled it; the dialog's choice is kept in PrintOptions. After a
    // print OnAfterPrintReport is called.
    bool Print();
    // Prints on a printer the caller set up (no dialog); false when it cannot start.
    bool PrintOn(QPrinter &Printer);
    TNotifyEvent OnAfterPrintReport;

    // Runs the filter over the prepared pages (into its Stream, else into its file).
    bool Export(TfrxCustomExportFilter *Filter);

    // The preview control that ShowPreparedReport fills; none detaches it.
    TfrxPreview *Preview() const;
    void SetPreview(TfrxPreview *Value);
    void ShowPreparedReport();

    // Opens the designer window modally on this report. Its save command calls the designer
    // component's OnSaveReport. True when the template was changed.
    bool DesignReport(TfrxDesigner *Designer);

    // The report is being prepared (buttons of a preview are inert then).
    bool Running() const { return FRunning; }
    // Asks a running preparation to stop after the current band.
    void Terminate() { FTerminated = true; }

private:
    TfrxTemplate FTemplate;
    TfrxVariables FVariables;
    TfrxPreparedPages FPreparedPages;
    std::vector<TfrxDataSet *> FDataSets;
    QPointer<TfrxPreview> FPreview; // the preview may be freed first
    QString FFileName;
    bool FModified = false;
    bool FRunning = false;
    bool FTerminated = false;

    void TemplateToOptions();
    void OptionsToTemplate();
};
