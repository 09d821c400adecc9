#pragma once
// Export filters over prepared pages: PDF, RTF, HTML, Excel workbook (an Office Open XML
// workbook, whatever the name's extension), OpenDocument spreadsheet and CSV. A filter writes
// into its Stream when it has one (the stream is emptied first), else into its file, which is
// written whole or not at all.
#include "platform/Component.h"
#include "platform/DateUtils.h"
#include "report/ReportFileFormat.h"
#include "report/ReportPages.h"

#include <QString>

class TStream;

class TfrxCustomExportFilter : public TComponent
{
    ZP_CLASSNAME(TfrxCustomExportFilter)
public:
    explicit TfrxCustomExportFilter(TComponent *AOwner = nullptr) : TComponent(AOwner) {}

    TStream *Stream = nullptr; // not owned
    QString FileName;
    bool ShowDialog = false;   // no options dialog of its own here; kept for callers that set it
    bool UseFileCache = false; // pages are held in memory either way
    bool ShowProgress = false;
    bool OpenAfterExport = false;

    // The format's name as a file dialog shows it and its extension with the dot.
    virtual QString GetDescription() const = 0;
    virtual QString DefaultExt() const = 0;
    // The bytes of the export. EfrxExportError when the pages cannot be written.
    virtual QByteArray ExportPages(const TfrxPreparedPages &Pages) = 0;
};

ZP_DECLARE_EXCEPTION(EfrxExportError, Exception);

enum TfrxPDFStandard : std::uint8_t { psNone, psPDFA };

class TfrxPDFExport : public TfrxCustomExportFilter
{
    ZP_CLASSNAME(TfrxPDFExport)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    // Fonts are always embedded (as subsets) in what we write: a PDF without them shows other
    // glyphs on other machines. The flag is kept for callers that set it.
    bool EmbeddedFonts = true;
    QString Title, Subject, Author, Creator, Producer;
    TDateTime CreationTime = 0; // 0: now
    // Written as PDF 1.4; psPDFA makes it a PDF/A (part 1, level B) document.
    TfrxPDFStandard PDFStandard = psNone;
    QString GetDescription() const override;
    QString DefaultExt() const override { return QStringLiteral(".pdf"); }
    QByteArray ExportPages(const TfrxPreparedPages &Pages) override;
};

class TfrxRTFExport : public TfrxCustomExportFilter
{
    ZP_CLASSNAME(TfrxRTFExport)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    QString Creator;
    QString GetDescription() const override;
    QString DefaultExt() const override { return QStringLiteral(".rtf"); }
    QByteArray ExportPages(const TfrxPreparedPages &Pages) override;
};

class TfrxHTMLExport : public TfrxCustomExportFilter
{
    ZP_CLASSNAME(TfrxHTMLExport)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    QString GetDescription() const override;
    QString DefaultExt() const override { return QStringLiteral(".htm"); }
    QByteArray ExportPages(const TfrxPreparedPages &Pages) override;
};

class TfrxXLSExport : public TfrxCustomExportFilter
{
    ZP_CLASSNAME(TfrxXLSExport)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    QString GetDescription() const override;
    QString DefaultExt() const override { return QStringLiteral(".xls"); }
    QByteArray ExportPages(const TfrxPreparedPages &Pages) override;
};

class TfrxODSExport : public TfrxCustomExportFilter
{
    ZP_CLASSNAME(TfrxODSExport)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    QString Creator;
    QString GetDescription() const override;
    QString DefaultExt() const override { return QStringLiteral(".ods"); }
    QByteArray ExportPages(const TfrxPreparedPages &Pages) override;
};

class TfrxCSVExport : public TfrxCustomExportFilter
{
    ZP_CLASSNAME(TfrxCSVExport)
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    QString Separator = QStringLiteral(";");
    QString GetDescription() const override;
    QString DefaultExt() const override { return QStringLiteral(".csv"); }
    QByteArray ExportPages(const TfrxPreparedPages &Pages) override;
};

// The filter for a format, owned by AOwner; ffXLS and ffXLSX both get the workbook filter; none
// for ffUnknown.
TfrxCustomExportFilter *frxCreateExportFilter(TFileFormat Format, TComponent *AOwner);
