#pragma once
// The state of one report as a module sets it for the report list dialog: shown or hidden, with
// an information, a warning or an error text. The main window keeps them for the running print
// job (ReportInfoList); the printing subsystem's report list dialog reads them back.
#include <QString>

enum TReportState { rsInfo, rsError, rsWarning };

struct TReportInfo
{
    TReportState ReportState = rsInfo;
    QString ReportText;
    QString ReportFileName;
    QString ReportName;
    bool ReportVisible = true;
};
