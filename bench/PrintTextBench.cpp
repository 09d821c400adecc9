// Cutting a print record's one-line text into items: the time grows with the text's length alone,
// from a few items to 40,000 of them, bare and quoted.
#include "program/printing/PrintText.h"

#include <benchmark/benchmark.h>

namespace {

QString PrintTextOf(int Items)
{
    QString Text;
    for (int i = 0; i < Items; ++i)
        Text += i % 2 ? QStringLiteral(" klic%1:hodnota").arg(i) : QStringLiteral(" \"klic%1:a \"\"b\"\" c\"").arg(i);
    return Text;
}

void BM_PrintTextItems(benchmark::State &State)
{
    const QString Text = PrintTextOf(int(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(PrintTextItems(Text));
    State.SetItemsProcessed(State.iterations() * State.range(0));
    State.SetBytesProcessed(State.iterations() * Text.size() * 2);
}
BENCHMARK(BM_PrintTextItems)->RangeMultiplier(10)->Range(40, 40000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
