/*
 * Rebuilds rows and columns from texts that have only positions. frxPageTextRows groups one page's
 * texts by their top edges and orders each row from left to right. frxReportGrid does this for all
 * pages, derives one common set of columns from the left edges, and then places each text in its
 * column.
 */
#include "report/ReportTable.h"

#include <algorithm>
#include <cmath>

namespace {
// Tops within this distance are one row, lefts within it one column (millimetres).
constexpr double FrxRowTolerance = 1.0;
constexpr double FrxColumnTolerance = 1.5;
} // namespace

TfrxTextTable frxPageTextRows(const TfrxPreparedPage &Page)
{
    std::vector<const TfrxPreparedObject *> Texts;
    for (const auto &O : Page.Objects)
        if (O.Kind == vkText)
            Texts.push_back(&O);
    // The grouping below looks only at the last row, so it needs the texts ordered by top. A
    // stable sort keeps the page's order among equal tops.
    std::stable_sort(Texts.begin(), Texts.end(), [](const TfrxPreparedObject *A, const TfrxPreparedObject *B) {
        return A->Rect.top() < B->Rect.top();
    });
    TfrxTextTable Rows;
    for (const TfrxPreparedObject *O : Texts) {
        // The distance is measured from the row's first text, so a row cannot creep downwards:
        // tops 10, 10.8 and 11.5 make two rows, as 11.5 is 1.5 from 10.
        if (Rows.empty() || O->Rect.top() - Rows.back().Top > FrxRowTolerance) {
            TfrxTextRow Row;
            Row.Top = O->Rect.top();
            Row.Bottom = O->Rect.bottom();
            Rows.push_back(Row);
        }
        TfrxTextRow &Row = Rows.back();
        Row.Bottom = std::max(Row.Bottom, O->Rect.bottom());
        Row.Cells.push_back({O->Rect.left(), O->Text, O->Font});
    }
    for (auto &Row : Rows)
        std::stable_sort(Row.Cells.begin(), Row.Cells.end(),
                         [](const TfrxTextCell &A, const TfrxTextCell &B) { return A.Left < B.Left; });
    return Rows;
}

std::vector<QStringList> frxReportGrid(const TfrxPreparedPages &Pages)
{
    std::vector<TfrxTextTable> PageRows;
    std::vector<double> Lefts;
    for (const auto &Page : Pages) {
        PageRows.push_back(frxPageTextRows(Page));
        for (const auto &Row : PageRows.back())
            for (const auto &Cell : Row.Cells)
                Lefts.push_back(Cell.Left);
    }
    std::sort(Lefts.begin(), Lefts.end());
    // A column starts at the first left edge that is more than the tolerance from the previous
    // column's start: 10, 10.4 and 40 give columns at 10 and 40.
    std::vector<double> Columns;
    for (double L : Lefts)
        if (Columns.empty() || L - Columns.back() > FrxColumnTolerance)
            Columns.push_back(L);
    // The rightmost column that starts no more than the tolerance to the right of the text.
    auto ColumnOf = [&](double Left) {
        int Best = 0;
        for (int i = 0; i < int(Columns.size()); ++i)
            if (Columns[size_t(i)] <= Left + FrxColumnTolerance)
                Best = i;
        return Best;
    };
    std::vector<QStringList> Grid;
    for (const auto &Rows : PageRows)
        for (const auto &Row : Rows) {
            QStringList Line;
            for (const auto &Cell : Row.Cells) {
                const int C = ColumnOf(Cell.Left);
                // Only the gaps before a text are filled, so lines end at their last text and may
                // differ in length.
                while (Line.size() < C)
                    Line << QString();
                if (Line.size() == C)
                    Line << Cell.Text;
                else // two texts in one column: side by side in its cell
                    Line[Line.size() - 1] += QLatin1Char(' ') + Cell.Text;
            }
            Grid.push_back(Line);
        }
    return Grid;
}
