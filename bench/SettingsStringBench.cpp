// Reading a settings string grows with its length only: time per KB from 1 KB to 1 MB, beside the
// splitting that copied the rest of the text for every item (up to 64 KB: its time per KB grows
// with the length) and a plain split at blanks as the floor.
#include "package/foundation/ZpClasses.h"

#include "fixtures/SettingsSplitReference.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// About 2.2 characters an item, as in a 64 KB string of 30,000 items; every tenth item quoted
// with a blank and a doubled quote inside.
QString SettingsText(qsizetype kilobytes)
{
    QString text = QStringLiteral("\"HandlerVersion=1.0\" \"DataVersion=CB1\"");
    const qsizetype size = kilobytes * 1024;
    for (int i = 0; text.size() < size; ++i)
        text += (i % 10 == 9) ? QStringLiteral(" \"q=a \"\"b\"\"\"") : QStringLiteral(" v");
    return text;
}

void TimePerKB(benchmark::State &State)
{
    State.SetBytesProcessed(State.iterations() * State.range(0) * 1024);
    State.counters["per_KB"] = benchmark::Counter(double(State.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SetSettingsStr(benchmark::State &State)
{
    const QString text = SettingsText(State.range(0));
    for (auto _ : State) {
        TSettingsStringHandler h("CB1");
        h.SetSettingsStr(text);
        benchmark::DoNotOptimize(h.GetVarDef(QStringLiteral("q"), 0));
    }
    TimePerKB(State);
}

void BM_SplitItems(benchmark::State &State)
{
    const QString text = SettingsText(State.range(0));
    for (auto _ : State) {
        qsizetype items = 0;
        for (qsizetype pos = 0; pos < text.size(); ++items)
            benchmark::DoNotOptimize(SplitItem(text, pos, u'"'));
        benchmark::DoNotOptimize(items);
    }
    TimePerKB(State);
}

void BM_SplitItemsCopyingRest(benchmark::State &State)
{
    const QString text = SettingsText(State.range(0));
    for (auto _ : State) {
        QString rest = text;
        while (!rest.isEmpty())
            benchmark::DoNotOptimize(SplitItemCopyingRest(rest, u'"'));
    }
    TimePerKB(State);
}

void BM_PlainSplitAtBlanks(benchmark::State &State)
{
    const QString text = SettingsText(State.range(0));
    for (auto _ : State)
        benchmark::DoNotOptimize(text.split(u' '));
    TimePerKB(State);
}

} // namespace

BENCHMARK(BM_SetSettingsStr)->RangeMultiplier(4)->Range(1, 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitItems)->RangeMultiplier(4)->Range(1, 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitItemsCopyingRest)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSplitAtBlanks)->RangeMultiplier(4)->Range(1, 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
