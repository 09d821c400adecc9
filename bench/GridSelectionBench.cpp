// The selected rows of a grid over 100,000 rows of an in-memory dataset: every row selected one
// by one (each then tested), then the selection walked in record order. Beside it the same
// navigation collecting the bookmarks into a QSet, testing them there and sorting the rows by
// record number with std::sort; and that QSet and sort alone over bookmarks read beforehand.
#include "WidgetBenchSupport.h"

#include "package/dataset/MemoryDS.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolDBGridDouble.h"
#include "package/grid/CoolGridDataLink.h"

#include <benchmark/benchmark.h>

#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int cRows = 100000;

// Owns what the three benchmarks share: the dataset, the data source, the grid and the rows read
// in advance. The dataset is filled before Src gets it, so none of the appends pass through the
// grid's data link.
struct TRows
{
    TRows()
    {
        DS = std::make_unique<TMemoryDS>();
        DS->SetName(QStringLiteral("Rows"));
        DS->FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
        DS->Open();
        for (int i = 0; i < cRows; ++i) {
            DS->Append();
            DS->Fields()->Fields(0)->SetValue(Variant(i));
            DS->Post();
        }
        Src.SetDataSet(DS.get());
        Grid = std::make_unique<GridTest::TCoolDBGridDouble>(nullptr);
        Grid->DataLink()->SetDataSource(&Src);
        // Keeps each row's record number and bookmark, so that BM_QSetAndStdSortReadRows can run
        // without moving the dataset.
        for (DS->First(); !DS->Eof(); DS->Next())
            Read.emplace_back(DS->RecNo(), DS->Bookmark());
    }
    // Members are destroyed in reverse order, Grid before Src and Src before DS. The link is cut
    // first, so the grid is already detached when that starts.
    ~TRows() { Grid->DataLink()->SetDataSource(nullptr); }
    std::unique_ptr<TMemoryDS> DS;
    TZpDataSource Src;
    std::unique_ptr<GridTest::TCoolDBGridDouble> Grid;
    std::vector<std::pair<int, QByteArray>> Read;
};

TRows &Rows()
{
    // Built on the first call and then reused. The benchmarks share one dataset cursor, so a loop
    // that walks it must start with First().
    static TRows R;
    return R;
}

void BM_BookmarkListSelectTestWalk(benchmark::State &State)
{
    TRows &R = Rows();
    for (auto _ : State) {
        // The list is created inside the timed loop, so its construction and destruction count
        // towards each iteration.
        TBookmarkList List(R.Grid.get());
        List.LinkActive(true, true);
        int Selected = 0;
        for (R.DS->First(); !R.DS->Eof(); R.DS->Next()) {
            List.SetCurrentRowSelected(true);
            // The bool adds 1 for a row that reports itself selected, so a full pass ends at
            // 100000.
            Selected += List.CurrentRowSelected();
        }
        int Walked = 0;
        for (List.Items_First(); !List.Items_Eof(); List.Items_Next())
            Walked += !List.Items_GetBookMark().isEmpty();
        // Both counts must match: the first shows that every row tested as selected, the second
        // that the walk met as many non-empty bookmarks as there are rows.
        if (Selected != cRows || Walked != cRows)
            State.SkipWithError("selection lost rows");
        benchmark::DoNotOptimize(Walked);
    }
    State.SetItemsProcessed(State.iterations() * cRows);
}
BENCHMARK(BM_BookmarkListSelectTestWalk)->Unit(benchmark::kMillisecond);

void BM_QSetAndStdSortSameRows(benchmark::State &State)
{
    TRows &R = Rows();
    for (auto _ : State) {
        QSet<QByteArray> Set;
        std::vector<std::pair<int, QByteArray>> Order;
        int Selected = 0;
        for (R.DS->First(); !R.DS->Eof(); R.DS->Next()) {
            const QByteArray B = R.DS->Bookmark();
            // The test before the insert keeps Order free of duplicates: a bookmark met twice
            // would still give one entry to sort and walk.
            if (!Set.contains(B)) {
                Set.insert(B);
                Order.emplace_back(R.DS->RecNo(), B);
            }
            // The bookmark is fetched from the dataset a second time, so each row pays for two
            // reads here. BM_QSetAndStdSortReadRows pays for none.
            Selected += Set.contains(R.DS->Bookmark());
        }
        std::sort(Order.begin(), Order.end(),
            [](const auto &A, const auto &B) { return A.first < B.first; });
        int Walked = 0;
        for (const auto &E : Order)
            Walked += !E.second.isEmpty();
        if (Selected != cRows || Walked != cRows)
            State.SkipWithError("selection lost rows");
        benchmark::DoNotOptimize(Walked);
    }
    State.SetItemsProcessed(State.iterations() * cRows);
}
BENCHMARK(BM_QSetAndStdSortSameRows)->Unit(benchmark::kMillisecond);

void BM_QSetAndStdSortReadRows(benchmark::State &State)
{
    TRows &R = Rows();
    for (auto _ : State) {
        QSet<QByteArray> Set;
        std::vector<std::pair<int, QByteArray>> Order;
        int Selected = 0;
        for (const auto &[RecNo, B] : R.Read) {
            if (!Set.contains(B)) {
                Set.insert(B);
                Order.emplace_back(RecNo, B);
            }
            Selected += Set.contains(B);
        }
        std::sort(Order.begin(), Order.end(),
            [](const auto &A, const auto &B) { return A.first < B.first; });
        // There is no walk in this variant, so the size of Order takes the place of the walked
        // count.
        if (Selected != cRows || int(Order.size()) != cRows)
            State.SkipWithError("selection lost rows");
        benchmark::DoNotOptimize(Order.data());
    }
    State.SetItemsProcessed(State.iterations() * cRows);
}
BENCHMARK(BM_QSetAndStdSortReadRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The rows are made before any timing starts.
    return WidgetBench::Main(argc, argv, [] { Rows(); });
}
