// The address a text typed into a browser frame's box opens, on texts that a backtracking reading
// of the address pattern took a quarter of a second and more for (digits with a colon and a stray
// character, a path of slashes ending in a character no path holds), beside a plain address.
#include "program/browser/BrowserAddress.h"
#include "program/startup/ZephroDeployment.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

void Resolve(benchmark::State &State, const QString &Text)
{
    const TZephroDeployment D;
    for (auto _ : State)
        benchmark::DoNotOptimize(BrowserResolveAddress(Text, D, false));
}

void BM_BrowserAddressDigitsAndColon(benchmark::State &State)
{
    const int N = int(State.range(0));
    Resolve(State, QString(N / 4, u'8') + u':' + QString(N, u'8') + QStringLiteral("&") + QChar(0));
}
BENCHMARK(BM_BrowserAddressDigitsAndColon)->Arg(114)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_BrowserAddressSlashes(benchmark::State &State)
{
    Resolve(State, QStringLiteral("a.b") + QString(int(State.range(0)), u'/') + u'<');
}
BENCHMARK(BM_BrowserAddressSlashes)->Arg(100)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_BrowserAddressPlain(benchmark::State &State)
{
    Resolve(State, QStringLiteral("https://www.example.org/studium/rozvrh?id=12"));
}
BENCHMARK(BM_BrowserAddressPlain)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
