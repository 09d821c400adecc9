/*
 * Turns prepared pages into the bytes of a PDF, RTF, HTML, spreadsheet or CSV document, built in
 * memory except for the workbook, which goes through a temporary file. PDF and HTML keep the
 * objects at their positions in millimetres. RTF rebuilds rows of text with tab stops, and the
 * spreadsheets and CSV share the cell grid from frxReportGrid. PDF, RTF and HTML refuse an empty
 * report with an exception. frxCreateExportFilter picks the filter for a file format.
 */
#include "report/ReportExport.h"

#include "package/export/ZpExportWorkbook.h"
#include "platform/CodePage.h"
#include "report/ReportTable.h"
#include "report/ReportZip.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <optional>

// ---- PDF

QString TfrxPDFExport::GetDescription() const
{
    return QStringLiteral("Adobe PDF Files");
}

namespace {
// Escapes <, >, & and the double quote but not the apostrophe, so the result belongs in element
// text or in attributes with double quotes.
QString FrxXmlEscape(const QString &Text)
{
    return Text.toHtmlEscaped();
}

// TDateTime counts days from 30 December 1899, with the time of day as the fraction: 1.5 is
// 129600000 ms, noon on 31 December. Half a millisecond is added away from zero because the cast
// cuts off the fraction. Zero means no time was set and gives the current one.
QString FrxIsoTime(TDateTime Value)
{
    const QDateTime Base(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime T = Value == 0 ? QDateTime::currentDateTime()
                                   : Base.addMSecs(qint64(Value * 86400000.0 + (Value >= 0 ? 0.5 : -0.5)));
    return T.toString(Qt::ISODate);
}
} // namespace

QByteArray TfrxPDFExport::ExportPages(const TfrxPreparedPages &Pages)
{
    if (Pages.empty())
        throw EfrxExportError(QStringLiteral("Tisková sestava nemá žádnou stranu k exportu."));
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is gone before Bytes is returned. Painter is
        // declared after it and is therefore destroyed first, also when an exception leaves the
        // block.
        QPdfWriter Writer(&Buffer);
        Writer.setResolution(600);
        Writer.setPdfVersion(PDFStandard == psPDFA ? QPagedPaintDevice::PdfVersion_A1b : QPagedPaintDevice::PdfVersion_1_4);
        Writer.setTitle(Title);
        Writer.setCreator(Creator);
        // The document information the writer has no setter for goes into its XMP metadata.
        QString Xmp = QStringLiteral(
                          "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                          "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                          "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
                          " xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'"
                          " xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'>"
                          "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                          "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                          "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>"
                          "<xmp:CreatorTool>%4</xmp:CreatorTool><xmp:CreateDate>%5</xmp:CreateDate>"
                          "<pdf:Producer>%6</pdf:Producer>%7"
                          "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
                          .arg(FrxXmlEscape(Title), FrxXmlEscape(Author), FrxXmlEscape(Subject), FrxXmlEscape(Creator),
                               FrxIsoTime(CreationTime), FrxXmlEscape(Producer.isEmpty() ? Creator : Producer),
                               PDFStandard == psPDFA
                                   ? QStringLiteral("<pdfaid:part>1</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>")
                                   : QString());
        // Qt keeps this metadata apart from setTitle and setCreator, so title and creator are
        // repeated in it, and the PDF/A marks have to be in it too. The values were filled in by
        // one arg call, which leaves a "%2" inside a title as it is; chained calls would replace
        // it.
        Writer.setDocumentXmpMetadata(Xmp.toUtf8());
        QPainter Painter;
        for (size_t i = 0; i < Pages.size(); ++i) {
            const TfrxPreparedPage &Page = Pages[i];
            const QPageSize Size(QSizeF(Page.Width, Page.Height), QPageSize::Millimeter);
            const QPageLayout::Orientation Orientation =
                Page.Width > Page.Height ? QPageLayout::Landscape : QPageLayout::Portrait;
            Writer.setPageLayout(QPageLayout(Size, Orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
            // The layout has to be set before its page is started. Painter.begin opens the first
            // page itself, so newPage is called from the second page on; calling it for the first
            // would leave a blank page in front.
            if (i == 0) {
                if (!Painter.begin(&Writer))
                    throw EfrxExportError(QStringLiteral("PDF nelze vytvořit."));
            } else if (!Writer.newPage()) {
                throw EfrxExportError(QStringLiteral("PDF nelze vytvořit (strana %1).").arg(i + 1));
            }
            // Converts the page's millimetres to device pixels: at 600 dpi one millimetre is about
            // 23.62 pixels, so a width of 210 mm becomes about 4961.
            const double PxPerMm = Writer.resolution() / 25.4;
            frxRenderPage(Page, Painter, QRectF(0, 0, Page.Width * PxPerMm, Page.Height * PxPerMm));
        }
        Painter.end();
    }
    return Bytes;
}

// ---- RTF

QString TfrxRTFExport::GetDescription() const
{
    return QStringLiteral("Rich Text Format");
}

namespace {
// Text for RTF: control characters escaped, everything beyond ASCII as \uN followed by the
// character in the document's code page (1250) for readers without Unicode.
QByteArray FrxRtfText(const QString &Text)
{
    QByteArray Out;
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        // These three characters form RTF's own syntax and need a backslash before them to appear
        // as text.
        if (U == '\\' || U == '{' || U == '}') {
            Out += '\\';
            Out += char(U);
        } else if (U == '\n') {
            // The space ends the control word and isn't printed. A carriage return is dropped
            // below, so a CR LF pair gives one line break.
            Out += "\\line ";
        } else if (U == '\r') {
        } else if (U == '\t') {
            Out += "\\tab ";
        } else if (U < 0x80) {
            Out += char(U);
        } else {
            const QByteArray Ansi = ToAnsi(QStringView(&C, 1));
            Out += "\\u" + QByteArray::number(qint16(U));
            if (Ansi.size() == 1 && uchar(Ansi[0]) >= 0x80)
                Out += "\\'" + QByteArray::number(uchar(Ansi[0]), 16).rightJustified(2, '0');
            else
                Out += '?';
        }
    }
    return Out;
}

// RTF measures in twips, 1440 to the inch. 210 mm gives 11905.5 and is rounded to 11906; adding
// 0.5 rounds correctly for lengths that aren't negative.
int FrxTwips(double Mm)
{
    return int(Mm * 1440 / 25.4 + 0.5);
}
} // namespace

QByteArray TfrxRTFExport::ExportPages(const TfrxPreparedPages &Pages)
{
    if (Pages.empty())
        throw EfrxExportError(QStringLiteral("Tisková sestava nemá žádnou stranu k exportu."));
    // Fonts of the report in a table.
    QStringList Fonts;
    for (const auto &P : Pages)
        for (const auto &O : P.Objects)
            if (O.Kind == vkText && !Fonts.contains(O.Font.Name))
                Fonts << O.Font.Name;
    // A report without texts still needs one entry, because \deff0 in the header refers to font 0.
    if (Fonts.isEmpty())
        Fonts << QStringLiteral("DejaVu Sans");
    QByteArray Out = "{\\rtf1\\ansi\\ansicpg1250\\uc1\\deff0{\\fonttbl";
    // A font's position in the list is its \f number, and the cells below look it up in the same
    // list, so the list mustn't change after this.
    for (int i = 0; i < Fonts.size(); ++i)
        Out += "{\\f" + QByteArray::number(i) + "\\fnil " + FrxRtfText(Fonts[i]) + ";}";
    Out += "}\n{\\colortbl;\\red0\\green0\\blue0;}\n";
    if (!Creator.isEmpty())
        Out += "{\\info{\\author " + FrxRtfText(Creator) + "}{\\operator " + FrxRtfText(Creator) + "}}\n";
    // Each prepared page is one page of the document; each row of texts one paragraph with tab
    // stops at the texts' left edges.
    for (size_t p = 0; p < Pages.size(); ++p) {
        const TfrxPreparedPage &Page = Pages[p];
        // The paper size comes from the first page. The margins are zero because rows and cells
        // are measured from the edge of the page.
        if (p == 0)
            Out += "\\paperw" + QByteArray::number(FrxTwips(Page.Width)) + "\\paperh" +
                   QByteArray::number(FrxTwips(Page.Height)) + "\\margl0\\margr0\\margt0\\margb0\n";
        else
            Out += "\\page\n";
        const TfrxTextTable Table = frxPageTextRows(Page);
        double LastBottom = 0;
        for (const auto &Row : Table) {
            // Resets paragraph and character formatting, or the tab stops of earlier rows would
            // carry over into this one.
            Out += "\\pard\\plain";
            // Vertical position is expressed as space before the paragraph. A row at 25 mm after
            // one that ended at 24 mm gets \sb57. Rows that touch or overlap get none, and the
            // first row of a page is measured from the page's top.
            const double Gap = Row.Top - LastBottom;
            if (Gap > 0)
                Out += "\\sb" + QByteArray::number(FrxTwips(Gap));
            // Starts at the second cell, since the first is placed by the left indent \li. The
            // number of stops thus equals the number of \tab words written below.
            for (size_t c = 1; c < Row.Cells.size(); ++c)
                Out += "\\tx" + QByteArray::number(FrxTwips(Row.Cells[c].Left));
            Out += "\\li" + QByteArray::number(FrxTwips(Row.Cells.empty() ? 0 : Row.Cells[0].Left)) + ' ';
            for (size_t c = 0; c < Row.Cells.size(); ++c) {
                const auto &Cell = Row.Cells[c];
                if (c > 0)
                    Out += "\\tab ";
                // Sizes are in half-points, so 10.5 pt becomes \fs21. A font missing from the
                // table falls back to entry 0. The braces keep bold, italic and underline within
                // the cell.
                Out += "{\\f" + QByteArray::number(std::max<qsizetype>(0, Fonts.indexOf(Cell.Font.Name))) + "\\fs" +
                       QByteArray::number(int(Cell.Font.Size * 2 + 0.5));
                if (Cell.Font.Bold)
                    Out += "\\b";
                if (Cell.Font.Italic)
                    Out += "\\i";
                if (Cell.Font.Underline)
                    Out += "\\ul";
                // The space ends the last control word. Without it a text beginning with a digit
                // would be read as part of the number: \fs20 followed by "5" would become \fs205.
                Out += ' ' + FrxRtfText(Cell.Text) + '}';
            }
            Out += "\\par\n";
            LastBottom = Row.Bottom;
        }
    }
    Out += "}\n";
    return Out;
}

// ---- HTML

QString TfrxHTMLExport::GetDescription() const
{
    return QStringLiteral("HyperText Markup Language");
}

QByteArray TfrxHTMLExport::ExportPages(const TfrxPreparedPages &Pages)
{
    if (Pages.empty())
        throw EfrxExportError(QStringLiteral("Tisková sestava nemá žádnou stranu k exportu."));
    QString Out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Tisková sestava</title>\n"
                                 "<style>\nbody{background:#808080;margin:0;padding:8px}\n"
                                 ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden}\n"
                                 ".page div{position:absolute;overflow:hidden;white-space:pre-wrap;box-sizing:border-box;"
                                 "padding:0 0.5mm}\n</style>\n</head>\n<body>\n");
    // QString::number writes a decimal point whatever the locale, as CSS requires; a decimal comma
    // would make the length invalid.
    auto Mm = [](double V) { return QString::number(V, 'f', 2) + QStringLiteral("mm"); };
    for (const auto &Page : Pages) {
        Out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(Mm(Page.Width), Mm(Page.Height));
        for (const auto &O : Page.Objects) {
            const QString Box = QStringLiteral("left:%1;top:%2;width:%3;height:%4")
                                    .arg(Mm(O.Rect.left()), Mm(O.Rect.top()), Mm(O.Rect.width()), Mm(O.Rect.height()));
            if (O.Kind == vkText) {
                // The colour is cut to its low 24 bits and padded to six digits, so 0x80 becomes
                // 000080. Without the padding CSS would reject it or read another colour.
                QString Style = Box + QStringLiteral(";font-family:'%1';font-size:%2pt;color:#%3")
                                          .arg(O.Font.Name.toHtmlEscaped())
                                          .arg(O.Font.Size)
                                          .arg(O.Font.Color & 0xFFFFFF, 6, 16, QLatin1Char('0'));
                if (O.Font.Bold)
                    Style += QStringLiteral(";font-weight:bold");
                if (O.Font.Italic)
                    Style += QStringLiteral(";font-style:italic");
                if (O.Font.Underline)
                    Style += QStringLiteral(";text-decoration:underline");
                if (O.HAlign == haRight)
                    Style += QStringLiteral(";text-align:right");
                else if (O.HAlign == haCenter)
                    Style += QStringLiteral(";text-align:center");
                // Overrides the pre-wrap of the style sheet: long lines no longer wrap, but line
                // breaks and repeated spaces in the text are kept.
                if (!O.WordWrap)
                    Style += QStringLiteral(";white-space:pre");
                // With border-box sizing the frame is drawn inside the given width and height, so
                // a framed object takes no more room than a plain one.
                if (O.Frame)
                    Style += QStringLiteral(";border:%1 solid #000").arg(Mm(O.LineWidth));
                // Both values go into one arg call, so a "%1" within the report's text is printed
                // and not replaced.
                Out += QStringLiteral("<div style=\"%1\">%2</div>\n").arg(Style, O.Text.toHtmlEscaped());
            } else if (O.Kind == vkPicture && !O.Picture.isEmpty()) {
                Out += QStringLiteral("<div style=\"%1\"><img style=\"width:100%;height:100%;object-fit:contain\" "
                                      "src=\"data:image;base64,%2\" alt=\"\"></div>\n")
                           .arg(Box, QString::fromLatin1(O.Picture.toBase64()));
            } else if (O.Kind == vkLine) {
                // Horizontal and vertical lines as thin boxes; others as their bounding box's edge.
                const QRectF R = O.Rect.normalized();
                Out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:#000;padding:0\"></div>\n")
                           .arg(Mm(R.left()), Mm(R.top()), Mm(std::max(R.width(), O.LineWidth)),
                                Mm(std::max(R.height(), O.LineWidth)));
            }
        }
        Out += QStringLiteral("</div>\n");
    }
    Out += QStringLiteral("</body>\n</html>\n");
    return Out.toUtf8();
}

// ---- spreadsheets

QString TfrxXLSExport::GetDescription() const
{
    return QStringLiteral("Microsoft Excel Workbook");
}

QByteArray TfrxXLSExport::ExportPages(const TfrxPreparedPages &Pages)
{
    // The workbook library writes files: the workbook is made in a private folder and read back.
    std::optional<QTemporaryDir> Dir;
    // The name pattern is appended directly, so the folder must end with a separator for the new
    // one to be created inside it. QTemporaryDir replaces the six X and deletes the folder with
    // its contents when Dir is destroyed.
    Dir.emplace(ExportTempFolder() + QStringLiteral("frxXXXXXX"));
    // If the configured folder can't be used, a second attempt is made in the system's temporary
    // folder before giving up.
    if (!Dir->isValid())
        Dir.emplace();
    if (!Dir->isValid())
        throw EfrxExportError(QStringLiteral("Pro export sešitu nelze vytvořit dočasnou složku."));
    const QString FileName = Dir->filePath(QStringLiteral("export.xlsx"));
    TZpExportWorkbook Book;
    if (!Book.Create(FileName) || !Book.AddSheet())
        throw EfrxExportError(QStringLiteral("Sešit nelze vytvořit: %1").arg(Book.Error()));
    std::vector<QStringList> Rows;
    for (const auto &Row : frxReportGrid(Pages))
        Rows.push_back(Row);
    Book.WriteRows(Rows);
    // The workbook has to be closed before it is read back, or the file could still be incomplete.
    if (!Book.Close())
        throw EfrxExportError(QStringLiteral("Sešit nelze zapsat: %1").arg(Book.Error()));
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EfrxExportError(QStringLiteral("Sešit nelze přečíst: %1").arg(F.errorString()));
    // The bytes are read before the local objects are destroyed. F is declared after Dir, so the
    // file is closed before its folder is deleted.
    return F.readAll();
}

QString TfrxODSExport::GetDescription() const
{
    return QStringLiteral("Formát ODS (OpenDocument Spreadsheet)");
}

// Writes the sheet as OpenDocument XML and packs it with its metadata and manifest into a zip
// archive, all in memory.
QByteArray TfrxODSExport::ExportPages(const TfrxPreparedPages &Pages)
{
    QString Content = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">\n"
        "<office:body><office:spreadsheet><table:table table:name=\"Sestava\">\n");
    const auto Grid = frxReportGrid(Pages);
    // The widest row sets the column count. It starts at 1 because the repeat attribute needs a
    // positive number, even for an empty grid.
    int Columns = 1;
    for (const auto &Row : Grid)
        Columns = std::max(Columns, int(Row.size()));
    Content += QStringLiteral("<table:table-column table:number-columns-repeated=\"%1\"/>\n").arg(Columns);
    for (const auto &Row : Grid) {
        Content += QStringLiteral("<table:table-row>");
        for (const QString &Cell : Row) {
            // An empty cell still has to be written, or the cells after it would move one column
            // to the left.
            if (Cell.isEmpty()) {
                Content += QStringLiteral("<table:table-cell/>");
                continue;
            }
            // The workbook class decides what counts as a number, so a text that looks numeric is
            // judged by its rule and not by a second one here.
            const auto V = TZpExportWorkbook::CellValue(Cell);
            // Seventeen significant digits are enough to restore a double exactly. The paragraph
            // below keeps the text as it was printed, beside the value used for calculation.
            if (V.Kind == TZpExportWorkbook::TCellKind::ckNumber)
                Content += QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\">")
                               .arg(QString::number(V.Number, 'g', 17));
            else
                Content += QStringLiteral("<table:table-cell office:value-type=\"string\">");
            // Each line of a cell becomes its own paragraph, since a plain line feed in XML text
            // would be shown as a space.
            for (const QString &Line : Cell.split(QLatin1Char('\n')))
                Content += QStringLiteral("<text:p>%1</text:p>").arg(Line.toHtmlEscaped());
            Content += QStringLiteral("</table:table-cell>");
        }
        Content += QStringLiteral("</table:table-row>\n");
    }
    Content += QStringLiteral("</table:table></office:spreadsheet></office:body></office:document-content>\n");
    const QByteArray Meta =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                       " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.2\">"
                       "<office:meta><meta:generator>%1</meta:generator><meta:initial-creator>%1</meta:initial-creator>"
                       "</office:meta></office:document-meta>\n")
            .arg(Creator.toHtmlEscaped())
            .toUtf8();
    // The media type of the root entry must match the content of the mimetype entry, and the other
    // paths must match the names given to the archive below.
    const QByteArray Manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        " <manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n";
    TfrxZipWriter Zip;
    // OpenDocument requires this entry to come first and uncompressed, so that programs can
    // recognise the type from the start of the archive. Keep it ahead of the other entries.
    Zip.AddStored(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    Zip.AddDeflated(QStringLiteral("META-INF/manifest.xml"), Manifest);
    Zip.AddDeflated(QStringLiteral("content.xml"), Content.toUtf8());
    Zip.AddDeflated(QStringLiteral("meta.xml"), Meta);
    return Zip.Finish();
}

QString TfrxCSVExport::GetDescription() const
{
    return QStringLiteral("CSV (Textový soubor s oddělovači)");
}

QByteArray TfrxCSVExport::ExportPages(const TfrxPreparedPages &Pages)
{
    // With a byte order mark, so that spreadsheet programs read the Czech letters as UTF-8.
    QString Out = QStringLiteral("\uFEFF");
    for (const auto &Row : frxReportGrid(Pages)) {
        for (int c = 0; c < Row.size(); ++c) {
            if (c > 0)
                Out += Separator;
            const QString &Cell = Row[c];
            // A cell with a quote, the separator or a line break is put in quotes, and its own
            // quotes are doubled: 5" disk becomes "5"" disk". The replacement works on a copy
            // because replace changes the string it is called on.
            if (Cell.contains(QLatin1Char('"')) || Cell.contains(Separator) || Cell.contains(QLatin1Char('\n')) ||
                Cell.contains(QLatin1Char('\r')))
                Out += QLatin1Char('"') + QString(Cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            else
                Out += Cell;
        }
        // The last row gets a line end too. An empty grid leaves just the byte order mark.
        Out += QStringLiteral("\r\n");
    }
    return Out.toUtf8();
}

// Creates a new filter for the format and hands it the owner. The result is null for ffUnknown, so
// callers must check it before use.
TfrxCustomExportFilter *frxCreateExportFilter(TFileFormat Format, TComponent *AOwner)
{
    switch (Format) {
    case ffPDF:
        return new TfrxPDFExport(AOwner);
    case ffRTF:
        return new TfrxRTFExport(AOwner);
    case ffHTML:
        return new TfrxHTMLExport(AOwner);
    // Both spreadsheet formats share one filter, whose output is an .xlsx workbook in either case.
    case ffXLS:
    case ffXLSX:
        return new TfrxXLSExport(AOwner);
    case ffODS:
        return new TfrxODSExport(AOwner);
    case ffCSV:
        return new TfrxCSVExport(AOwner);
    case ffUnknown:
        break;
    }
    return nullptr;
}
