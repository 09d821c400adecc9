#pragma once
// The printers of the desktop's print system: their names and the default one.
#include <QString>
#include <QStringList>

// The names of the available printers, in the print system's order.
QStringList PrinterNames();
// The default printer's name; empty when there is none.
QString DefaultPrinterName();
