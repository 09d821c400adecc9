// The data grid driven by the keyboard and the wheel beside a QTableView over a
// QAbstractTableModel of the same 100,000 rows, both getting the same events as the window system
// delivers them and painting after every step (the grid into its back buffer, the view's viewport
// into an image of the same size).
//
// DownHeld: Down held (auto-repeated) through 10,000 rows, then released.
// PageDownToEnd: Page Down pressed until the last row is current.
// Wheel: 1,000 wheel notches down.
#include "GridBenchSupport.h"
#include "WidgetBenchSupport.h"

#include "package/dataset/MemoryDS.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "platform/ScrollBars.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <memory>

namespace {

// Both sides take these sizes, so the grid and the view lay out the same 8 columns of 90 pixels
// and about 30 rows of 18, and a step paints a like amount of text on each.
constexpr int cCols = 8, cRows = 30, cCellW = 90, cRowH = 18;
constexpr int cBigRows = 100000;
constexpr int cHeld = 10000;
constexpr int cNotches = 1000;

// The text depends on row and column alone, so the filled dataset and the computing model show
// equal cells. Row 10, column 2 gives 10 * 8 + 2 = "82"; row 10, column 3 takes name 13 % 8 = 5
// and gives "Kučerová 10".
QString CellText(int R, int C)
{
    static const char *Names[] = {"Novák", "Svobodová", "Dvořák", "Černá", "Procházka", "Kučerová", "Veselý", "Horák"};
    return C % 2 ? QStringLiteral("%1 %2").arg(QString::fromUtf8(Names[(R + C) % 8])).arg(R) : QString::number(R * cCols + C);
}

struct TData
{
    std::unique_ptr<TMemoryDS> DS = GridBench::TextDataset(cBigRows, cCols, 40, CellText);
};

// Filled on the first call and then shared by the grid benchmarks, which call it ahead of their
// timed loops. The current row carries over from one to the next, so each pass has to go back to
// the first row itself.
TData &BigData()
{
    static TData D;
    return D;
}

// Stores nothing: each request for a cell's text runs CellText again, while the grid reads strings
// already stored in its dataset.
class TModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &) const override { return cBigRows; }
    int columnCount(const QModelIndex &) const override { return cCols; }
    QVariant data(const QModelIndex &I, int Role) const override
    {
        if (Role == Qt::DisplayRole)
            return CellText(I.row(), I.column());
        // Roles other than the display text get an invalid QVariant, which leaves font, colours
        // and alignment to the view's defaults.
        return {};
    }
    QVariant headerData(int Section, Qt::Orientation O, int Role) const override
    {
        if (Role == Qt::DisplayRole && O == Qt::Horizontal)
            return QStringLiteral("C%1").arg(Section);
        return {};
    }
};

struct TGridSide
{
    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TCoolDBGrid *Grid;
    TZpDataSource Src;
    explicit TGridSide(TMemoryDS *DS)
    {
        DS->First();
        Form = std::make_unique<WidgetBench::TBenchForm>(96);
        Form->SetBounds(0, 0, cCols * cCellW + 60, cRows * cRowH + 80);
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        // The 16 on the left and the 20 on top are the same figures TQtSide gives its view's
        // headers; the cells take 720 by 540 pixels.
        Grid->SetBounds(0, 0, 16 + cCols * cCellW + 16, 20 + cRows * cRowH + 16);
        Src.SetDataSet(DS);
        Grid->SetDataSource(&Src);
        // The widths come after the data source is set, because the loop needs the columns to
        // exist by then.
        for (int C = 0; C < cCols; ++C)
            Grid->Columns()->GetColumn(C)->SetWidth(cCellW);
        Grid->RecalculateFVisibleRect();
        Grid->UpdateScrollBarsGeometry(true, true);
        Form->Show();
        WidgetBench::Settle(Form.get());
        // The form gives the wheel to its focused control.
        QApplication::setActiveWindow(Form.get());
        Grid->SetFocus();
        Grid->PaintNow();
    }
    ~TGridSide()
    {
        // The grid goes before the form that owns it, and both before Src, which as a member
        // outlives the destructor's body.
        delete Grid;
        Form.reset();
    }
};

struct TQtSide
{
    TModel Model;
    QTableView View;
    QImage Image;
    TQtSide()
    {
        View.setModel(&Model);
        View.verticalHeader()->setDefaultSectionSize(cRowH);
        View.verticalHeader()->setMinimumSectionSize(cRowH);
        View.verticalHeader()->setFixedWidth(16);
        View.horizontalHeader()->setDefaultSectionSize(cCellW);
        View.horizontalHeader()->setFixedHeight(20);
        View.resize(16 + cCols * cCellW + 18, 20 + cRows * cRowH + 18);
        View.setCurrentIndex(Model.index(0, 0));
        WidgetBench::Settle(&View);
        // Sized only after the view has settled, since the image must match the viewport's final
        // size; it is not resized later.
        Image = QImage(View.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        Paint();
    }
    // Renders at once instead of waiting for a paint event. The headers are not children of the
    // viewport, so only the cells are drawn.
    void Paint() { View.viewport()->render(&Image); }
};

void Press(QWidget *W, int Key, bool Repeat)
{
    QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier, QString(), Repeat);
    // sendEvent returns after the widget has handled the key, so the event can live on the stack
    // and the paint that follows shows its effect.
    QApplication::sendEvent(W, &Down);
}

void Release(QWidget *W, int Key)
{
    QKeyEvent Up(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &Up);
}

void Notch(QWidget *W)
{
    const QPoint P(W->width() / 2, W->height() / 2);
    // An angle delta of -120 is one standard notch towards the user; the pixel delta stays empty,
    // as with a plain mouse wheel.
    QWheelEvent E(QPointF(P), QPointF(W->mapToGlobal(P)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(W, &E);
}

// ---- Down held

void GridDownHeld(benchmark::State &State)
{
    TData &D = BigData();
    TGridSide G(D.DS.get());
    for (auto _ : State) {
        State.PauseTiming();
        // Rewinding and the paint after it stay outside the measured time.
        D.DS->First();
        G.Grid->PaintNow();
        State.ResumeTiming();
        for (int i = 0; i < cHeld; ++i) {
            // Only the first press is a fresh one; the other 9,999 carry the auto-repeat flag, and
            // a single release ends the pass.
            Press(G.Grid, Qt::Key_Down, i > 0);
            G.Grid->PaintNow();
        }
        Release(G.Grid, Qt::Key_Down);
    }
    State.counters["rec_no"] = D.DS->RecNo();
}

void QTableViewDownHeld(benchmark::State &State)
{
    TQtSide Q;
    for (auto _ : State) {
        State.PauseTiming();
        Q.View.setCurrentIndex(Q.Model.index(0, 0));
        Q.Paint();
        State.ResumeTiming();
        for (int i = 0; i < cHeld; ++i) {
            Press(&Q.View, Qt::Key_Down, i > 0);
            Q.Paint();
        }
        Release(&Q.View, Qt::Key_Down);
    }
    // Model rows count from 0 and RecNo from 1, so the added 1 makes this counter comparable with
    // the grid's.
    State.counters["rec_no"] = Q.View.currentIndex().row() + 1;
}

// ---- Page Down to the end

void GridPageDownToEnd(benchmark::State &State)
{
    TData &D = BigData();
    TGridSide G(D.DS.get());
    int Steps = 0;
    for (auto _ : State) {
        State.PauseTiming();
        D.DS->First();
        G.Grid->PaintNow();
        State.ResumeTiming();
        // The number of presses is not fixed, as it depends on how far one page moves: at 30 rows
        // a press, the 99,999 rows below the first would take 3,334.
        while (D.DS->RecNo() < cBigRows) {
            Press(G.Grid, Qt::Key_PageDown, false);
            Release(G.Grid, Qt::Key_PageDown);
            G.Grid->PaintNow();
            ++Steps;
        }
    }
    State.counters["steps"] = Steps / double(State.iterations());
}

void QTableViewPageDownToEnd(benchmark::State &State)
{
    TQtSide Q;
    int Steps = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Q.View.setCurrentIndex(Q.Model.index(0, 0));
        Q.Paint();
        State.ResumeTiming();
        // Row 99,999 is the last one here, the same stopping point as RecNo 100,000 in the grid's
        // loop.
        while (Q.View.currentIndex().row() < cBigRows - 1) {
            Press(&Q.View, Qt::Key_PageDown, false);
            Release(&Q.View, Qt::Key_PageDown);
            Q.Paint();
            ++Steps;
        }
    }
    State.counters["steps"] = Steps / double(State.iterations());
}

// ---- The wheel

void GridWheel(benchmark::State &State)
{
    TData &D = BigData();
    TGridSide G(D.DS.get());
    for (auto _ : State) {
        State.PauseTiming();
        D.DS->First();
        G.Grid->PaintNow();
        State.ResumeTiming();
        for (int i = 0; i < cNotches; ++i) {
            Notch(G.Grid);
            G.Grid->PaintNow();
        }
    }
    State.counters["rec_no"] = D.DS->RecNo();
}

void QTableViewWheel(benchmark::State &State)
{
    TQtSide Q;
    for (auto _ : State) {
        State.PauseTiming();
        // The wheel scrolls this view without moving its current index, so the scroll bar is what
        // has to be reset.
        Q.View.verticalScrollBar()->setValue(0);
        Q.Paint();
        State.ResumeTiming();
        for (int i = 0; i < cNotches; ++i) {
            Notch(Q.View.viewport());
            Q.Paint();
        }
    }
    // Reports the row at the viewport's upper edge, counted from 1, whereas GridWheel reports the
    // dataset's current record; the two counters are different measures.
    State.counters["top_row"] = Q.View.rowAt(0) + 1;
}

} // namespace

// The fixed iteration counts keep the library from choosing its own; three passes here already
// mean 30,000 key presses, each with a paint.
BENCHMARK(GridDownHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QTableViewDownHeld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GridPageDownToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(QTableViewPageDownToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GridWheel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QTableViewWheel)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
