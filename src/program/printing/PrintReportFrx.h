#pragma once
// Makes the report layer's report object the one the print processor fills, shows, prints and
// exports (SetPrintReportFactory).
void InstallPrintReportFrx();
