#pragma once
// The program's fixed message texts for the language scan.
#include <QStringList>

// The Czech texts that the program shows through its translation (TrA), in a fixed order.
QStringList ZephroLngScanTexts();
// Passes every text of the list through TrA and drops the results: in scan mode the program's
// table registers those it does not hold yet; otherwise nothing changes.
void ZephroLngScan();
