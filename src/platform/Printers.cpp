/*
 * Asks Qt's print support afresh at each call, caching nothing.
 */
#include "platform/Printers.h"

#include <QPrinterInfo>

QStringList PrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString DefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}
