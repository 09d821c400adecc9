// Printing and exporting the prepared pages of a report, and opening the designer on it.
#include "platform/Streams.h"
#include "report/Report.h"
#include "report/ReportDesignerForm.h"
#include "report/ReportExport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// dmNone ends up as DuplexAuto, but Print never passes it here: with dmNone it leaves the
// printer's own setting alone.
QPrinter::DuplexMode FrxQtDuplex(TfrxDuplexMode Mode)
{
    switch (Mode) {
    case dmVertical:
        return QPrinter::DuplexLongSide;
    case dmHorizontal:
        return QPrinter::DuplexShortSide;
    case dmSimplex:
        return QPrinter::DuplexNone;
    case dmNone:
        break;
    }
    return QPrinter::DuplexAuto;
}

// The way back from the dialog's choice. DuplexAuto becomes dmNone, so a later Print again leaves
// duplex to the printer.
TfrxDuplexMode FrxDuplexOf(QPrinter::DuplexMode Mode)
{
    switch (Mode) {
    case QPrinter::DuplexLongSide:
        return dmVertical;
    case QPrinter::DuplexShortSide:
        return dmHorizontal;
    case QPrinter::DuplexNone:
        return dmSimplex;
    case QPrinter::DuplexAuto:
        break;
    }
    return dmNone;
}
} // namespace

// False means only that the user cancelled the dialog. An empty report, an unavailable printer and
// a failed output throw EfrxExportError, and true is returned after the after-print event has run.
bool TfrxReport::Print()
{
    if (FPreparedPages.empty())
        throw EfrxExportError(QStringLiteral("Tisková sestava nemá žádnou stranu k tisku."));
    QPrinter Printer(QPrinter::HighResolution);
    // An empty name is not passed on, because QPrinter takes it as a switch to PDF output. Without
    // a name the default printer stays chosen.
    if (!PrintOptions.Printer.isEmpty())
        Printer.setPrinterName(PrintOptions.Printer);
    if (!Printer.isValid())
        throw EfrxExportError(QStringLiteral("Tiskárna \"%1\" není k dispozici.").arg(Printer.printerName()));
    // Zero or negative Copies still print one copy.
    Printer.setCopyCount(std::max(1, PrintOptions.Copies));
    Printer.setCollateCopies(PrintOptions.Collate);
    if (PrintOptions.Duplex != dmNone)
        Printer.setDuplex(FrxQtDuplex(PrintOptions.Duplex));
    // Set before the dialog opens, so that it starts with the whole report as its range.
    Printer.setFromTo(1, PreparedPagesCount());
    if (PrintOptions.ShowDialog) {
        QPrintDialog Dialog(&Printer);
        Dialog.setMinMax(1, PreparedPagesCount());
        Dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (Dialog.exec() != QDialog::Accepted)
            return false;
        // The choice holds for what follows (the after-print event passes it on).
        PrintOptions.Printer = Printer.printerName();
        PrintOptions.Copies = Printer.copyCount();
        PrintOptions.Collate = Printer.collateCopies();
        PrintOptions.Duplex = FrxDuplexOf(Printer.duplex());
    }
    // PrintOn reads the page range back from the Printer, so a range picked in the dialog needs no
    // passing on here.
    if (!PrintOn(Printer))
        throw EfrxExportError(QStringLiteral("Tisk na tiskárnu \"%1\" nelze spustit.").arg(Printer.printerName()));
    if (OnAfterPrintReport)
        OnAfterPrintReport(this);
    return true;
}

// Draws the pages in the printer's range onto a printer that is already set up. False means that
// there are no pages, or that the output could not be started, continued or finished.
bool TfrxReport::PrintOn(QPrinter &Printer)
{
    if (FPreparedPages.empty())
        return false;
    // Prepared positions count from the corner of the paper, so the origin must lie there and not
    // at the printer's margins.
    Printer.setFullPage(true);
    int From = Printer.fromPage(), To = Printer.toPage();
    if (From <= 0 || To <= 0 || Printer.printRange() == QPrinter::AllPages) {
        From = 1;
        To = PreparedPagesCount();
    }
    // From is limited first and To then against it, so at least one page remains. With 5 pages, 3
    // to 9 prints 3 to 5, and 7 to 9 prints page 5 alone.
    From = std::clamp(From, 1, PreparedPagesCount());
    To = std::clamp(To, From, PreparedPagesCount());
    QPainter Painter;
    for (int i = From - 1; i < To; ++i) {
        const TfrxPreparedPage &Page = FPreparedPages[size_t(i)];
        const QPageLayout Layout(QPageSize(QSizeF(Page.Width, Page.Height), QPageSize::Millimeter),
                                 Page.Width > Page.Height ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // Pages may differ in size. The layout has to be set before the page is started, by begin
        // for the first and by newPage for the others.
        Printer.setPageLayout(Layout);
        if (i == From - 1) {
            if (!Painter.begin(&Printer))
                return false;
        } else if (!Printer.newPage()) {
            return false;
        }
        // The scale follows the paper's real width in device pixels, and the height is derived
        // from the page's own proportions.
        const QRectF Paper = Printer.paperRect(QPrinter::DevicePixel);
        frxRenderPage(Page, Painter, QRectF(0, 0, Paper.width(), Paper.width() * Page.Height / Page.Width));
    }
    return Painter.end();
}

bool TfrxReport::Export(TfrxCustomExportFilter *Filter)
{
    if (!Filter)
        throw EfrxExportError(QStringLiteral("Pro tento formát neexistuje exportní filtr."));
    // The pages are converted before any target is touched, so a filter that throws here leaves
    // the old stream or file as it was.
    const QByteArray Bytes = Filter->ExportPages(FPreparedPages);
    // A stream takes precedence over FileName. It is emptied first, or a shorter export would
    // leave the tail of the old content behind.
    if (Filter->Stream) {
        Filter->Stream->SetSize(0);
        Filter->Stream->SetPosition(0);
        Filter->Stream->WriteBytes(Bytes);
        return true;
    }
    if (Filter->FileName.isEmpty())
        throw EfrxExportError(QStringLiteral("Export nemá kam zapsat: chybí jméno souboru."));
    TBytesStream Out(Bytes);
    Out.SaveToFile(Filter->FileName); // whole or not at all
    return true;
}

bool TfrxReport::DesignReport(TfrxDesigner *Designer)
{
    return frxRunDesigner(*this, Designer);
}
