// The memory grid over 1,000,000 rows beside a QTableView over a QSortFilterProxyModel of the
// same rows.
//
// FilterF5: three conditions stand in the filter row (surname contains "nov", field of study
// starts with "inf", year at least 3; text compared without case and accents), F5 is pressed,
// and the first screen is painted. The proxy side sets the same conditions (the texts folded
// with the same accent table), filters again and paints its first screen.
//
// Reported over 100,000 rows, grouped on field and year: the grouping reload, ExpandAll,
// CollapseAll and select-all.
#include "WidgetBenchSupport.h"

#include "package/dataset/MemoryDS.h"
#include "package/foundation/ZpUStr.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/MemoryDBGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <memory>
#include <vector>

namespace {

// Times filtering, grouping and selecting in a TMemoryDBGrid, and the same filter in a
// QSortFilterProxyModel. MakeRows computes the rows, MakeSource copies them into a dataset, and
// function-local statics keep both alive for the benchmarks that share them. The grid reads the
// dataset while the proxy's model reads the vector, so both sides filter equal values. A benchmark
// builds its widgets before the loop, restores the starting state with the timer paused, then
// times one operation together with the paint that follows it.
constexpr int cCols = 5, cRows = 30, cCellW = 120, cRowH = 18;
constexpr int cBigRows = 1000000;
constexpr int cGroupRows = 100000;

struct TRow
{
    int Id;
    QString Prijmeni, Obor;
    int Rocnik;
    double Body;
};

const char *const cSurnames[] = {"Novák", "Svobodová", "Dvořák", "Černá", "Procházka", "Kučerová", "Veselý",
    "Horák", "Nováková", "Marek", "Pokorná", "Růžička", "Beneš", "Fiala", "Sedláčková", "Doležal"};
const char *const cFields[] = {"Informatika", "Matematika", "Fyzika", "Chemie", "Informační studia", "Biologie"};

// Every value is computed from R, so a run always gets the same rows. R * 7 % 16 visits all 16
// surnames because 7 and 16 share no factor, and with R % 997 appended the texts repeat after 16 *
// 997 = 15,952 rows. R = 48 gives surname 0 (Novák), field 16 % 6 = 4 (Informační studia) and year
// 1 + 624 % 5 = 5, which meets all three filter conditions. R = 32 has the same surname and field
// but year 2, so it fails.
std::vector<TRow> MakeRows(int N)
{
    std::vector<TRow> Rows;
    Rows.reserve(size_t(N));
    for (int R = 0; R < N; ++R)
        Rows.push_back(TRow{R + 1, QStringLiteral("%1 %2").arg(QString::fromUtf8(cSurnames[(R * 7) % 16])).arg(R % 997),
            QString::fromUtf8(cFields[(R / 3) % 6]), 1 + (R * 13) % 5, double((R * 31) % 120)});
    return Rows;
}

// The field order here must match the indexes 0 to 4 used in the append loop, the column numbers
// of TModel and its header names.
std::unique_ptr<TMemoryDS> MakeSource(const std::vector<TRow> &Rows)
{
    auto DS = std::make_unique<TMemoryDS>();
    DS->FieldDefs()->Add(QStringLiteral("id"), ftInteger, 0);
    DS->FieldDefs()->Add(QStringLiteral("prijmeni"), ftString, 40);
    DS->FieldDefs()->Add(QStringLiteral("obor"), ftString, 40);
    DS->FieldDefs()->Add(QStringLiteral("rocnik"), ftInteger, 0);
    DS->FieldDefs()->Add(QStringLiteral("body"), ftFloat, 0);
    DS->Open();
    // Controls stay disabled through the whole fill and are enabled again only after First, so the
    // two calls must remain paired around the loop.
    DS->DisableControls();
    for (const TRow &R : Rows) {
        DS->Append();
        DS->Fields()->Fields(0)->SetAsInteger(R.Id);
        DS->Fields()->Fields(1)->SetAsString(R.Prijmeni);
        DS->Fields()->Fields(2)->SetAsString(R.Obor);
        DS->Fields()->Fields(3)->SetAsInteger(R.Rocnik);
        DS->Fields()->Fields(4)->SetAsFloat(R.Body);
        DS->Post();
    }
    DS->First();
    DS->EnableControls();
    return DS;
}

struct TData
{
    // Must be declared before Source: members initialize in declaration order, and Source is built
    // by reading Rows.
    std::vector<TRow> Rows = MakeRows(cBigRows);
    std::unique_ptr<TMemoryDS> Source = MakeSource(Rows);
};

// Built on the first call, which both filter benchmarks make before their timed loop, so filling a
// million rows is never measured. The static also outlives the grids and models that keep pointers
// or references into it.
TData &BigData()
{
    static TData D;
    return D;
}

// ---- the memory grid

struct TGridSide
{
    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TMemoryDBGrid *Grid;
    explicit TGridSide(TMemoryDS *Source)
    {
        Form = std::make_unique<WidgetBench::TBenchForm>(96);
        Form->SetBounds(0, 0, cCols * cCellW + 60, cRows * cRowH + 120);
        Grid = new TMemoryDBGrid(Form.get());
        Grid->SetParent(Form.get());
        // With the constants above this gives 16 + 600 + 16 = 632 by 20 + 21 + 540 + 16 = 597
        // pixels, which fits inside the 660 by 660 form.
        Grid->SetBounds(0, 0, 16 + cCols * cCellW + 16, 20 + 21 + cRows * cRowH + 16);
        Grid->SetSourceDataSet(Source);
        Grid->Open();
        Grid->SetCreateColumnsFromDataset(false);
        // Touches columns 0 to 4 by index, so it has to come after the source is set and opened.
        // The visible rectangle is recalculated below, once the widths and the filter row are
        // settled.
        for (int C = 0; C < cCols; ++C)
            Grid->Columns()->GetColumn(C)->SetWidth(cCellW);
        Grid->SetFilterVisible(true);
        Grid->RecalculateFVisibleRect();
        Form->Show();
        WidgetBench::Settle(Form.get());
        QApplication::setActiveWindow(Form.get());
        Grid->SetFocus();
        Grid->PaintNow();
    }
    ~TGridSide()
    {
        // The grid goes first, while the form that is its parent still exists.
        delete Grid;
        Form.reset();
    }
    // Field must name an existing column, since the lookup result is dereferenced directly.
    TColumnFilter *Filter(const char *Field)
    {
        return Grid->Columns()->GetColumnByFieldName(QString::fromLatin1(Field))->Filter();
    }
    // What typing the three conditions leaves in the filter row.
    void TypeConditions()
    {
        Filter("prijmeni")->SetFilterText(QStringLiteral("nov"));
        Filter("prijmeni")->SetFilterType(cft_contain);
        Filter("obor")->SetFilterText(QStringLiteral("inf"));
        Filter("obor")->SetFilterType(cft_starting);
        Filter("rocnik")->SetFilterText(QStringLiteral("3"));
        Filter("rocnik")->SetFilterType(cft_greaterEqual);
    }
    // Applies the emptied conditions at once, so the next pass filters from the full set of rows
    // and not from the previous result.
    void ClearConditions()
    {
        for (const char *F : {"prijmeni", "obor", "rocnik"}) {
            Filter(F)->SetFilterText(QString());
            Filter(F)->SetFilterType(cft_none);
        }
        Grid->Filter_Apply();
    }
};

// sendEvent delivers synchronously, so the key handler has finished when this returns, and the
// events can live on the stack. They go straight to W, whatever widget has the focus.
void PressF5(QWidget *W)
{
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(W, &Down);
    QKeyEvent Up(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(W, &Up);
}

void MemoryGridFilterF5(benchmark::State &State)
{
    TData &D = BigData();
    TGridSide G(D.Source.get());
    for (auto _ : State) {
        State.PauseTiming();
        G.ClearConditions();
        G.TypeConditions();
        // Paints the unfiltered grid with the timer paused, so that pending drawing from the reset
        // is not charged to F5.
        G.Grid->PaintNow();
        State.ResumeTiming();
        PressF5(G.Grid);
        G.Grid->PaintNow();
    }
    State.counters["rows"] = G.Grid->GetRecordCount();
}

// ---- the proxy model under a QTableView

class TModel : public QAbstractTableModel
{
public:
    // Keeps a reference and copies nothing, so the vector must outlive the model; the static from
    // BigData does.
    explicit TModel(const std::vector<TRow> &Rows) : FRows(Rows) {}
    int rowCount(const QModelIndex &) const override { return int(FRows.size()); }
    int columnCount(const QModelIndex &) const override { return cCols; }
    QVariant data(const QModelIndex &I, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        const TRow &R = FRows[size_t(I.row())];
        switch (I.column()) {
        case 0: return R.Id;
        case 1: return R.Prijmeni;
        case 2: return R.Obor;
        case 3: return R.Rocnik;
        default: return R.Body;
        }
    }
    QVariant headerData(int Section, Qt::Orientation O, int Role) const override
    {
        static const char *Names[] = {"id", "prijmeni", "obor", "rocnik", "body"};
        if (Role == Qt::DisplayRole && O == Qt::Horizontal)
            return QString::fromLatin1(Names[Section]);
        return {};
    }

private:
    const std::vector<TRow> &FRows;
};

class TProxy : public QSortFilterProxyModel
{
public:
    // While false every row is accepted, which gives the untimed starting state of each pass.
    bool On = false;
    void Apply(bool Value)
    {
        // Set before invalidateFilter, because the filtering it triggers reads this flag.
        On = Value;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int Row, const QModelIndex &Parent) const override
    {
        if (!On)
            return true;
        const QAbstractItemModel *M = sourceModel();
        // The integer test runs first and drops two rows in five (years 1 and 2) before any text
        // is folded. The calls go through QAbstractItemModel, whose data defaults to the display
        // role; TModel's own override declares no default.
        if (M->data(M->index(Row, 3, Parent)).toInt() < 3)
            return false;
        if (!RemoveCzAccents(M->data(M->index(Row, 2, Parent)).toString()).startsWith(QLatin1String("inf"), Qt::CaseInsensitive))
            return false;
        // Folding turns "Novák" into "Novak", and the case-insensitive search then finds "nov".
        // Surnames 0 and 8 match, which is every eighth row.
        return RemoveCzAccents(M->data(M->index(Row, 1, Parent)).toString()).contains(QLatin1String("nov"), Qt::CaseInsensitive);
    }
};

struct TQtSide
{
    // Model, Proxy and View are declared in this order so that they are destroyed in reverse: the
    // view goes before the proxy it shows, and the proxy before its source.
    TModel Model;
    TProxy Proxy;
    QTableView View;
    QImage Image;
    explicit TQtSide(const std::vector<TRow> &Rows) : Model(Rows)
    {
        Proxy.setSourceModel(&Model);
        View.setModel(&Proxy);
        View.verticalHeader()->setDefaultSectionSize(cRowH);
        View.verticalHeader()->setMinimumSectionSize(cRowH);
        View.verticalHeader()->setFixedWidth(16);
        View.horizontalHeader()->setDefaultSectionSize(cCellW);
        View.horizontalHeader()->setFixedHeight(20);
        View.resize(16 + cCols * cCellW + 18, 20 + cRows * cRowH + 18);
        WidgetBench::Settle(&View);
        // Sized only after Settle, when the viewport has its laid-out size. The image is then
        // reused, so its allocation stays out of the timed paints.
        Image = QImage(View.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        Paint();
    }
    void Paint() { View.viewport()->render(&Image); }
};

void QSortFilterProxyFilter(benchmark::State &State)
{
    TData &D = BigData();
    TQtSide Q(D.Rows);
    for (auto _ : State) {
        State.PauseTiming();
        Q.Proxy.Apply(false);
        Q.Paint();
        State.ResumeTiming();
        Q.Proxy.Apply(true);
        Q.Paint();
    }
    // Read after the last Apply(true), so it counts matching rows: one in thirty, or 33,333 of the
    // million. The grid's counter of the same name can be checked against it.
    State.counters["rows"] = Q.Proxy.rowCount();
}

// ---- groups over 100,000 rows

struct TGroupData
{
    std::vector<TRow> Rows = MakeRows(cGroupRows);
    std::unique_ptr<TMemoryDS> Source = MakeSource(Rows);
};

TGroupData &GroupData()
{
    static TGroupData D;
    return D;
}

// Starts out grouped and painted, so the expand, collapse and select benchmarks do not time the
// grouping itself. Six fields and five years occur in all 30 combinations. The base constructor
// has already opened the grid, which the calls here rely on.
struct TGroupedSide : TGridSide
{
    explicit TGroupedSide(TMemoryDS *Source) : TGridSide(Source)
    {
        Grid->SetOptions2(Grid->Options2() | TCoolGridOptions2{cgoShowGroupFooter, cgoMultiSort});
        Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
        Grid->SetGroupFieldNames(QStringLiteral("obor;rocnik"));
        Grid->InitSortFlags();
        Grid->DataSetReactive();
        Grid->PaintNow();
    }
};

// Uses the plain TGridSide, because the grouping that TGroupedSide does in its constructor is the
// work measured here.
void MemoryGridGroupTwoFields(benchmark::State &State)
{
    TGroupData &D = GroupData();
    TGridSide G(D.Source.get());
    G.Grid->SetOptions2(G.Grid->Options2() | TCoolGridOptions2{cgoShowGroupFooter});
    for (auto _ : State) {
        State.PauseTiming();
        // The previous pass left the columns grouped, so both the group names and the two sort
        // types are cleared before the next timed grouping.
        G.Grid->SetGroupFieldNames(QString());
        G.Grid->Columns()->GetColumnByFieldName(QStringLiteral("obor"))->SetSortType(csrtNo);
        G.Grid->Columns()->GetColumnByFieldName(QStringLiteral("rocnik"))->SetSortType(csrtNo);
        G.Grid->PaintNow();
        State.ResumeTiming();
        G.Grid->SetGroupFieldNames(QStringLiteral("obor;rocnik"));
        G.Grid->InitSortFlags();
        G.Grid->DataSetReactive();
        G.Grid->PaintNow();
    }
    State.counters["rows"] = G.Grid->GetRecordCount();
}

void MemoryGridExpandAll(benchmark::State &State)
{
    TGroupedSide G(GroupData().Source.get());
    for (auto _ : State) {
        State.PauseTiming();
        // Collapsing untimed gives each ExpandAll closed groups to open; without it the second
        // pass would find them already expanded.
        G.Grid->CollapseAll();
        G.Grid->PaintNow();
        State.ResumeTiming();
        G.Grid->ExpandAll();
        G.Grid->PaintNow();
    }
    State.counters["rows"] = G.Grid->GetRecordCount();
}

void MemoryGridCollapseAll(benchmark::State &State)
{
    TGroupedSide G(GroupData().Source.get());
    for (auto _ : State) {
        State.PauseTiming();
        G.Grid->ExpandAll();
        G.Grid->PaintNow();
        State.ResumeTiming();
        G.Grid->CollapseAll();
        G.Grid->PaintNow();
    }
    State.counters["rows"] = G.Grid->GetRecordCount();
}

void MemoryGridSelectAll(benchmark::State &State)
{
    TGroupedSide G(GroupData().Source.get());
    // Once is enough, since selecting and unselecting in the loop do not call CollapseAll. The
    // multi-select option comes from TGroupedSide.
    G.Grid->ExpandAll();
    for (auto _ : State) {
        State.PauseTiming();
        G.Grid->Select_UnSelectAll();
        G.Grid->PaintNow();
        State.ResumeTiming();
        G.Grid->Select_SelectAll();
        G.Grid->PaintNow();
    }
    State.counters["rows"] = G.Grid->GetRecordCount();
}

} // namespace

// The iteration counts are fixed, so the library does not search for one; each pass also carries
// untimed reset work that such a search would repeat many times.
BENCHMARK(MemoryGridFilterF5)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(QSortFilterProxyFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MemoryGridGroupTwoFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MemoryGridExpandAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MemoryGridCollapseAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MemoryGridSelectAll)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
