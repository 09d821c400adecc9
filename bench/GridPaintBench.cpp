// The data grid painting its rows beside a QTableView over a QAbstractTableModel of the same rows
// (its rich cells painted by a QTextDocument delegate).
//
// Repaint: a full repaint of 60 rows × 30 columns of 64 × 18 pixels, every third column rich
// text, each cell its own text (the grid's back buffer; the view's viewport rendered into an
// image of the same size).
// Paging: 100,000 rows paged through a screen at a time and then 200 thumb jumps, each step
// painted at once. The grid's cache of laid-out texts reports its hit rate.
#include "GridBenchSupport.h"
#include "WidgetBenchSupport.h"

#include "package/dataset/MemoryDS.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/Utils.h"
#include "platform/ScrollBars.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>

#include <memory>
#include <random>
#include <vector>

namespace {

// Times painting and scrolling of a TCoolDBGrid against a QTableView with equal texts and cell
// sizes. CellText is the single source of content: it fills the grid's dataset in advance, while
// the Qt model calls it for each display request. Rich decides which columns hold markup, and the
// grid's column types, the texts and the delegate all follow it. The repaint benchmarks draw one
// unchanged screen, and the paging ones walk through a large row set and then replay a shared list
// of jumps.
constexpr int cCols = 30, cRows = 60, cCellW = 64, cRowH = 18;
constexpr int cBigRows = 100000;

// True for columns 2, 5, 8 and so on up to 29, which is 10 of the 30.
bool Rich(int C)
{
    return C % 3 == 2;
}

// Depends on nothing but R and C, so both sides get the same text for a cell. Row 0, column 2 is
// rich and even, giving "Dvořák" in italics and a coloured 2; row 1, column 1 is plain and odd,
// giving "Dvořák 31" from 1 * 30 + 1.
QString CellText(int R, int C)
{
    static const char *Names[] = {"Novák", "Svobodová", "Dvořák", "Černá", "Procházka", "Kučerová", "Veselý", "Horák"};
    const QString Name = QString::fromUtf8(Names[(R + C) % 8]);
    if (Rich(C))
        return C % 2 ? QStringLiteral("<b>%1</b> %2").arg(R).arg(Name)
                     : QStringLiteral("<i>%1</i> <font color=\"#C00000\">%2</font>").arg(Name).arg(R + C);
    return C % 2 ? QStringLiteral("%1 %2").arg(Name).arg(R * cCols + C) : QStringLiteral("%1,%2").arg(R).arg(C);
}

// The rows, shared by the dataset and the model.
struct TData
{
    int Rows;
    std::unique_ptr<TMemoryDS> DS;
    explicit TData(int ARows) : Rows(ARows), DS(GridBench::TextDataset(ARows, cCols, 80, CellText)) {}
};

class TModel : public QAbstractTableModel
{
public:
    explicit TModel(int Rows) : FRows(Rows) {}
    int rowCount(const QModelIndex &) const override { return FRows; }
    int columnCount(const QModelIndex &) const override { return cCols; }
    // Builds the text anew on each request and stores nothing. The background role serves both the
    // base delegate and TRichDelegate, which reads it to fill its cells.
    QVariant data(const QModelIndex &I, int Role) const override
    {
        if (Role == Qt::DisplayRole)
            return CellText(I.row(), I.column());
        if (Role == Qt::BackgroundRole)
            return QColor(I.row() % 2 ? QColor(0xFF, 0xFF, 0xDF) : QColor(0xFF, 0xFF, 0xF2));
        return {};
    }
    QVariant headerData(int Section, Qt::Orientation O, int Role) const override
    {
        if (Role == Qt::DisplayRole && O == Qt::Horizontal)
            return QStringLiteral("C%1").arg(Section);
        return {};
    }

private:
    int FRows;
};

// Rich cells through a QTextDocument, as an item delegate does.
class TRichDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *P, const QStyleOptionViewItem &Opt, const QModelIndex &I) const override
    {
        if (!Rich(I.column())) {
            QStyledItemDelegate::paint(P, Opt, I);
            return;
        }
        // The base paint is skipped for rich cells, so the row colour has to be filled here; the
        // document draws only its contents over it.
        P->fillRect(Opt.rect, I.data(Qt::BackgroundRole).value<QColor>());
        QTextDocument Doc;
        Doc.setDefaultFont(Opt.font);
        Doc.setDocumentMargin(1);
        Doc.setHtml(I.data().toString());
        Doc.setTextWidth(Opt.rect.width());
        // The document draws from its own origin, so the painter is moved to the cell's corner and
        // the clip is given in those moved coordinates. The clip cuts off text that wraps below
        // the 18 pixel row, and restore keeps the shift from reaching the next cell.
        P->save();
        P->translate(Opt.rect.topLeft());
        P->setClipRect(QRect(0, 0, Opt.rect.width(), Opt.rect.height()));
        Doc.drawContents(P);
        P->restore();
    }
};

struct TGridSide
{
    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TCoolDBGrid *Grid;
    TZpDataSource Src;
    explicit TGridSide(TMemoryDS *DS)
    {
        Form = std::make_unique<WidgetBench::TBenchForm>(96);
        Form->SetBounds(0, 0, cCols * cCellW + 60, cRows * cRowH + 80);
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        // Indicator and vertical bar beside the columns, titles and the bottom line around the rows.
        Grid->SetBounds(0, 0, 16 + cCols * cCellW + 16, 20 + cRows * cRowH + 16);
        Src.SetDataSet(DS);
        Grid->SetDataSource(&Src);
        // Runs after the data source is set because it needs the columns to exist. The visible
        // rectangle and scroll bars are recalculated afterwards, from the final widths.
        for (int C = 0; C < cCols; ++C) {
            TCoolColumn *Col = Grid->Columns()->GetColumn(C);
            Col->SetWidth(cCellW);
            if (Rich(C))
                Col->SetDataType(cdtHtml);
        }
        Grid->RecalculateFVisibleRect();
        Grid->UpdateScrollBarsGeometry(true, true);
        WidgetBench::Settle(Form.get());
    }
    ~TGridSide()
    {
        // Deleted in the destructor body, while Src and the form still exist; the grid holds a
        // pointer to Src, which is destroyed only after the body ends.
        delete Grid;
        Form.reset();
    }
};

struct TQtSide
{
    TModel Model;
    QTableView View;
    TRichDelegate Delegate;
    QImage Image;
    explicit TQtSide(int Rows) : Model(Rows)
    {
        View.setModel(&Model);
        // The view does not take ownership of the delegate or the model, which is why both are
        // members here.
        View.setItemDelegate(&Delegate);
        View.verticalHeader()->setDefaultSectionSize(cRowH);
        View.verticalHeader()->setMinimumSectionSize(cRowH);
        View.verticalHeader()->setFixedWidth(16);
        View.horizontalHeader()->setDefaultSectionSize(cCellW);
        View.horizontalHeader()->setFixedHeight(20);
        View.resize(16 + cCols * cCellW + 18, 20 + cRows * cRowH + 18);
        WidgetBench::Settle(&View);
        Image = QImage(View.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void Paint() { View.viewport()->render(&Image); }
};

// Hits and Misses are running totals, so the values saved before the loop are subtracted. With 900
// new hits and 100 new misses the rate is 0.9; with no lookups at all it is reported as 0,
// avoiding a division by zero.
void SetCacheCounters(benchmark::State &State, int Hits0, int Misses0)
{
    const double H = CellTextCache::Hits() - Hits0, M = CellTextCache::Misses() - Misses0;
    State.counters["cache_hit_rate"] = H + M > 0 ? H / (H + M) : 0.0;
}

void GridRepaint(benchmark::State &State)
{
    TData D(cRows);
    TGridSide G(D.DS.get());
    // This paint comes before the counters are read, so the texts laid out for the first screen do
    // not count as misses in the reported rate.
    G.Grid->PaintNow();
    const int H0 = CellTextCache::Hits(), M0 = CellTextCache::Misses();
    for (auto _ : State) {
        G.Grid->PaintNow();
        // Keeps the painted buffer observable, so the optimizer cannot treat the result as unused.
        benchmark::DoNotOptimize(G.Grid->BackBuffer().constBits());
    }
    State.counters["rows"] = G.Grid->RowCount();
    SetCacheCounters(State, H0, M0);
}

void QTableViewRepaint(benchmark::State &State)
{
    TQtSide Q(cRows);
    Q.Paint();
    for (auto _ : State) {
        Q.Paint();
        benchmark::DoNotOptimize(Q.Image.constBits());
    }
}

// The thumb targets, the same for both sides.
std::vector<int> Jumps()
{
    // The fixed seed makes each call return the same 200 rows, so the grid and the view jump to
    // identical targets in the same order.
    std::mt19937 Rng(78);
    std::uniform_int_distribution<int> Pos(0, cBigRows - 1);
    std::vector<int> J(200);
    for (int &P : J)
        P = Pos(Rng);
    return J;
}

TData &BigData()
{
    static TData D(cBigRows);
    return D;
}

void GridPaging(benchmark::State &State)
{
    TData &D = BigData();
    D.DS->First();
    TGridSide G(D.DS.get());
    const std::vector<int> J = Jumps();
    const int H0 = CellTextCache::Hits(), M0 = CellTextCache::Misses();
    int Steps = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // Returns the shared dataset to its first row, since the jumps of an earlier pass leave it
        // elsewhere and the loop below runs until the end is reached.
        D.DS->First();
        State.ResumeTiming();
        TScrollInfo I;
        // Ends only because paging down moves the dataset's own cursor; a scroll that left the
        // cursor in place would never reach Eof.
        while (!D.DS->Eof()) {
            G.Grid->ScrollEvent(1, SB_PAGEDOWN, I);
            G.Grid->PaintNow();
            ++Steps;
        }
        for (int P : J) {
            I.nTrackPos = P;
            G.Grid->ScrollEvent(1, SB_THUMBPOSITION, I);
            G.Grid->PaintNow();
            ++Steps;
        }
    }
    // Steps adds up over all iterations, so it is divided to give the paints of a single pass.
    State.counters["steps"] = Steps / double(State.iterations());
    SetCacheCounters(State, H0, M0);
}

void QTableViewPaging(benchmark::State &State)
{
    TQtSide Q(cBigRows);
    const std::vector<int> J = Jumps();
    int Steps = 0;
    for (auto _ : State) {
        QScrollBar *Bar = Q.View.verticalScrollBar();
        Bar->setValue(0);
        // The page step is clamped at the maximum, so the last step lands exactly on it and the
        // loop ends.
        while (Bar->value() < Bar->maximum()) {
            Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            Q.Paint();
            ++Steps;
        }
        for (int P : J) {
            // The view scrolls by item by default, so the bar's value is the top row. A target
            // within the last screen is clamped to the maximum.
            Bar->setValue(P);
            Q.Paint();
            ++Steps;
        }
    }
    State.counters["steps"] = Steps / double(State.iterations());
}

} // namespace

BENCHMARK(GridRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(QTableViewRepaint)->Unit(benchmark::kMillisecond);
// One iteration is enough here, as a single pass already paints well over a thousand screens; the
// repaint benchmarks above leave the count to the library.
BENCHMARK(GridPaging)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(QTableViewPaging)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
