// Scaling through a DPI entry runs on every layout and paint: the table lookup for the common
// sizes against the computation outside the table, and the "*" settings sizes written and read.
#include "package/visual/ZpCore.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

TZpDPIInfo *Entry144()
{
    return GetZpCore()->GetDPIInfoForDPI(144);
}

void BM_DPIpixTable(benchmark::State &state)
{
    TZpDPIInfo *e = Entry144();
    int n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e->GetDPIpix(n));
        n = n == 450 ? 1 : n + 1;
    }
}
BENCHMARK(BM_DPIpixTable);

void BM_DPIpixOutsideTable(benchmark::State &state)
{
    TZpDPIInfo *e = Entry144();
    int n = 451;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e->GetDPIpix(n));
        n = n == 2000 ? 451 : n + 1;
    }
}
BENCHMARK(BM_DPIpixOutsideTable);

void BM_SettingsSizeWrite(benchmark::State &state)
{
    TZpDPIInfo *e = Entry144();
    for (auto _ : state)
        benchmark::DoNotOptimize(e->GetSettPix2DPI96(150));
}
BENCHMARK(BM_SettingsSizeWrite);

void BM_SettingsSizeRead(benchmark::State &state)
{
    TZpDPIInfo *e = Entry144();
    const QString text = QStringLiteral("*100.000000000");
    for (auto _ : state)
        benchmark::DoNotOptimize(e->GetSettDPI962Pix(text, 10));
}
BENCHMARK(BM_SettingsSizeRead);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    FreeZpCore();
    return 0;
}
