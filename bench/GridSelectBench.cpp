// The grid's select-all and its Excel copy over an in-memory dataset of 100,000 rows × 10 columns,
// beside a QTableView over a model of the same texts.
//
// SelectAll: every row selected (the grid marks every row of its dataset, which announces its
// changes, so the rows are walked only when the selection is read; the view's selectAll), both
// widgets shown. CopyExcel: 10,000 selected rows × 10 columns copied for Excel (columns/rows list,
// HTML table with its styles, TSV and CSV) beside a TSV built from the view's selected indexes,
// both put on the clipboard.
#include "BenchRows.h"
#include "GridBenchSupport.h"
#include "WidgetBenchSupport.h"

#include "package/dataset/MemoryDS.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CustomCoolDBGridImp.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace {

constexpr int cCols = 10;
constexpr int cRows = BenchRows::Rows;
constexpr int cCopied = 10000;

// The shared bench rows' values as the cells' texts.
QString CellText(int R, int C)
{
    return QString::fromLatin1(BenchRows::ValueText(R, C));
}

// The dataset of the grid side, filled once.
std::unique_ptr<TMemoryDS> MakeData()
{
    return GridBench::TextDataset(cRows, cCols, 40, CellText);
}

TMemoryDS *Data()
{
    static std::unique_ptr<TMemoryDS> DS = MakeData();
    return DS.get();
}

class TModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &) const override { return cRows; }
    int columnCount(const QModelIndex &) const override { return cCols; }
    QVariant data(const QModelIndex &I, int Role) const override
    {
        return Role == Qt::DisplayRole ? QVariant(CellText(I.row(), I.column())) : QVariant();
    }
};

struct TGridSide
{
    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TCoolDBGrid *Grid;
    TZpDataSource Src;
    TGridSide()
    {
        TMemoryDS *DS = Data();
        DS->First();
        Form = std::make_unique<WidgetBench::TBenchForm>(96);
        Form->SetBounds(0, 0, 900, 600);
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 880, 580);
        Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
        Src.SetDataSet(DS);
        Grid->SetDataSource(&Src);
        Form->Show();
        WidgetBench::Settle(Form.get());
    }
    ~TGridSide()
    {
        delete Grid;
        Form.reset();
    }
};

void GridSelectAll(benchmark::State &State)
{
    TGridSide G;
    for (auto _ : State) {
        State.PauseTiming();
        G.Grid->Select_UnSelectAll();
        State.ResumeTiming();
        G.Grid->Select_SelectAll();
    }
    State.counters["selected"] = G.Grid->BookMarks()->Count();
}

void QTableViewSelectAll(benchmark::State &State)
{
    TModel Model;
    QTableView View;
    View.setModel(&Model);
    View.resize(880, 580);
    // Shown like the grid, so that marking its rows schedules a repaint as the grid's does.
    WidgetBench::Settle(&View);
    for (auto _ : State) {
        State.PauseTiming();
        View.clearSelection();
        State.ResumeTiming();
        View.selectAll();
    }
    State.counters["selected_ranges"] = View.selectionModel()->selection().size();
}

void GridCopyExcel(benchmark::State &State)
{
    TGridSide G;
    TMemoryDS *DS = Data();
    G.Grid->Select_SetSelColsRangeCheck(0, cCols - 1, true);
    DS->DisableControls();
    DS->First();
    for (int R = 0; R < cCopied; ++R) {
        G.Grid->BookMarks()->SetCurrentRowSelected(true);
        DS->Next();
    }
    DS->First();
    DS->EnableControls();
    for (auto _ : State)
        G.Grid->InternalCopy(cfExcel, true);
    State.counters["tsv_chars"] = double(QApplication::clipboard()->text().size());
}

void QTableViewCopyTSV(benchmark::State &State)
{
    TModel Model;
    QTableView View;
    View.setModel(&Model);
    View.selectionModel()->select(QItemSelection(Model.index(0, 0), Model.index(cCopied - 1, cCols - 1)),
        QItemSelectionModel::Select);
    for (auto _ : State) {
        QModelIndexList L = View.selectionModel()->selectedIndexes();
        std::sort(L.begin(), L.end());
        QString Tsv;
        int Row = -1;
        for (const QModelIndex &I : L) {
            if (I.row() != Row) {
                if (Row >= 0)
                    Tsv += QStringLiteral("\r\n");
                Row = I.row();
            } else
                Tsv += QLatin1Char('\t');
            Tsv += I.data().toString();
        }
        QApplication::clipboard()->setText(Tsv);
    }
    State.counters["tsv_chars"] = double(QApplication::clipboard()->text().size());
}

} // namespace

BENCHMARK(GridSelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QTableViewSelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GridCopyExcel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QTableViewCopyTSV)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
