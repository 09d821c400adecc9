#pragma once
// The texts of prepared pages as rows and columns, for the exports that have no positions
// (spreadsheets, CSV, RTF): texts whose tops are (nearly) equal form a row, ordered left to
// right; columns are the distinct left edges over the whole report.
#include "report/ReportPages.h"

#include <QStringList>
#include <vector>

struct TfrxTextCell
{
    double Left = 0;
    QString Text;
    TfrxFontSpec Font;
};

struct TfrxTextRow
{
    double Top = 0, Bottom = 0; // millimetres
    std::vector<TfrxTextCell> Cells;
};

using TfrxTextTable = std::vector<TfrxTextRow>;

// The text rows of one page, top to bottom.
TfrxTextTable frxPageTextRows(const TfrxPreparedPage &Page);
// The rows of every page, each cell in the column of its left edge (empty cells between).
std::vector<QStringList> frxReportGrid(const TfrxPreparedPages &Pages);
