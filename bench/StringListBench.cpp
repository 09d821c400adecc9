// String list costs: adding to a sorted list, binary search against a linear IndexOf, and the
// comma text of a list both ways.
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

namespace {

// The multiplier shares no factor with the modulus, so any i below 100003 gives its own number,
// and the numbers come out of order: 0, 7919, 15838, and for i = 13 the product 102947 wraps to
// 2944.
QString Item(int i)
{
    return QStringLiteral("Item %1").arg((i * 7919) % 100003);
}

void BM_SortedAdd(benchmark::State &State)
{
    for (auto _ : State) {
        TStringList L;
        L.SetSorted(true);
        for (int i = 0; i < State.range(0); ++i)
            L.Add(Item(i));
        benchmark::DoNotOptimize(L.Count());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_IndexOf(benchmark::State &State)
{
    TStringList L;
    for (int i = 0; i < State.range(0); ++i)
        L.Add(Item(i));
    // Sorting waits until the list is filled, outside the timed loop. The second argument picks
    // the case: 0 leaves the order of adding, 1 sorts.
    L.SetSorted(State.range(1) != 0);
    // The item added last stands at the end of the unsorted list, so a linear search has to pass
    // all the others first.
    const QString Last = Item(int(State.range(0)) - 1);
    for (auto _ : State)
        benchmark::DoNotOptimize(L.IndexOf(Last));
}

void BM_CommaText(benchmark::State &State)
{
    TStringList L;
    // Every third item holds a comma and double quotes, so both directions must handle quoting as
    // well as plain items.
    for (int i = 0; i < State.range(0); ++i)
        L.Add(i % 3 ? Item(i) : QStringLiteral("quoted, \"%1\"").arg(i));
    TStringList Back;
    for (auto _ : State) {
        Back.SetCommaText(L.CommaText());
        benchmark::DoNotOptimize(Back.Count());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

} // namespace

BENCHMARK(BM_SortedAdd)->Arg(1000)->Arg(10000);
BENCHMARK(BM_IndexOf)->Args({10000, 0})->Args({10000, 1});
BENCHMARK(BM_CommaText)->Arg(1000);
BENCHMARK_MAIN();
