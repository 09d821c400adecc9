// The records e-mail check on contacts that make its pattern backtrack: "a@b." and a run of
// letters ending in "!" (5,000 letters should be answered within 20 ms), beside a valid contact.
#include "program/records/SpisovkaAdresaValidace.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

void BM_EmailCheckBacktracking(benchmark::State &State)
{
    TAdresaElektronicka A;
    A.TypAdresy = QStringLiteral("mail");
    A.Kontakt = QStringLiteral("a@b.") + QString(int(State.range(0)), QLatin1Char('x')) + u'!';
    for (auto _ : State)
        benchmark::DoNotOptimize(JeElektronickaAdreaValidniProEspis(A));
}
BENCHMARK(BM_EmailCheckBacktracking)->Arg(40)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_EmailCheckValid(benchmark::State &State)
{
    TAdresaElektronicka A;
    A.TypAdresy = QStringLiteral("mail");
    A.Kontakt = QStringLiteral("jana.novakova@fakulta.example.cz;petr.svoboda@example.com");
    for (auto _ : State)
        benchmark::DoNotOptimize(JeElektronickaAdreaValidniProEspis(A));
}
BENCHMARK(BM_EmailCheckValid)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
