// The grid keeps all its named views in one settings store, loaded when the grid opens and
// saved on every change of a view; the data storage inflates its pictures on every read.
#include "package/dataset/ZpDataStorage.h"
#include "package/dataset/ZpIniFile.h"

#include <benchmark/benchmark.h>

namespace {

// Views × 60 columns × 5 values each, as the grid writes them.
QString GridSettings(int Views)
{
    QString s;
    for (int v = 0; v < Views; ++v) {
        s += QStringLiteral("[set.Pohled %1]\r\n").arg(v);
        for (int c = 0; c < 60; ++c)
            for (const char *name : {"Width", "Index", "Visible", "Title", "Sort"})
                s += QStringLiteral("C.%1.%2=%3\r\n").arg(c).arg(QLatin1String(name)).arg(c * 7 + v);
        s += QStringLiteral("\r\n");
    }
    return s;
}

void BM_IniLoad(benchmark::State &state)
{
    const QString text = GridSettings(int(state.range(0)));
    for (auto _ : state) {
        TZpIniFile ini;
        ini.LoadFromString(text);
        benchmark::DoNotOptimize(ini.TopLevelSectionsCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_IniLoad)->Arg(1)->Arg(20);

void BM_IniSave(benchmark::State &state)
{
    TZpIniFile ini;
    ini.LoadFromString(GridSettings(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.SaveToString());
}
BENCHMARK(BM_IniSave)->Arg(1)->Arg(20);

void BM_IniReadValue(benchmark::State &state)
{
    TZpIniFile ini;
    ini.LoadFromString(GridSettings(20));
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadIntValue(QStringLiteral("set.pohled 13"), QStringLiteral("c.42.width"), 0));
}
BENCHMARK(BM_IniReadValue);

void BM_DataStorageRead(benchmark::State &state)
{
    QByteArray plain(1 << 20, '\0');
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char((i * 31) ^ (i >> 7));
    TDataStorage ds;
    TBytesStream src(plain);
    src.SetPosition(0);
    ds.SetData(&src);
    ds.SetCompressionLevel(TCompressionLevel(state.range(0)));
    ds.SetCompressed(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.Data()->Size());
    state.SetBytesProcessed(int64_t(state.iterations()) * plain.size());
}
BENCHMARK(BM_DataStorageRead)->Arg(int(TCompressionLevel::clFastest))->Arg(int(TCompressionLevel::clMax));

} // namespace

BENCHMARK_MAIN();
