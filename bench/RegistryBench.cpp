// Costs of the file-backed registry for a file of N keys: a read served from the parsed file, a
// read after another process replaced the file (parse), and a write (lock, re-read, write,
// rename).
#include "platform/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void Fill(int Keys)
{
    TRegistry Reg;
    for (int i = 0; i < Keys; ++i) {
        Reg.OpenKey(QStringLiteral("\\Software\\Bench\\Key%1").arg(i), true);
        Reg.WriteString("Name", QStringLiteral("value %1").arg(i));
    }
}

void BM_ReadCached(benchmark::State &State)
{
    QTemporaryDir Dir;
    SetRegistryDirectory(Dir.path());
    Fill(int(State.range(0)));
    TRegistry Reg;
    Reg.OpenKey("Software\\Bench\\Key0", false);
    for (auto _ : State)
        benchmark::DoNotOptimize(Reg.ReadString("Name"));
    SetRegistryDirectory(QString());
}

void BM_ReadAfterChange(benchmark::State &State)
{
    QTemporaryDir Dir;
    SetRegistryDirectory(Dir.path());
    Fill(int(State.range(0)));
    TRegistry Reg;
    Reg.OpenKey("Software\\Bench\\Key0", false);
    const QString File = GetRegistryFileName(HKEY_CURRENT_USER);
    for (auto _ : State) {
        // Replaced as another process would replace it, so that nothing parsed here is reused.
        State.PauseTiming();
        QFile::remove(File + ".copy");
        QFile::copy(File, File + ".copy");
        QFile::remove(File);
        QFile::rename(File + ".copy", File);
        State.ResumeTiming();
        benchmark::DoNotOptimize(Reg.ReadString("Name"));
    }
    SetRegistryDirectory(QString());
}

void BM_Write(benchmark::State &State)
{
    QTemporaryDir Dir;
    SetRegistryDirectory(Dir.path());
    Fill(int(State.range(0)));
    TRegistry Reg;
    Reg.OpenKey("Software\\Bench\\Key0", false);
    int i = 0;
    for (auto _ : State)
        Reg.WriteInteger("Tick", ++i);
    SetRegistryDirectory(QString());
}

} // namespace

BENCHMARK(BM_ReadCached)->Arg(10)->Arg(1000);
BENCHMARK(BM_ReadAfterChange)->Arg(10)->Arg(1000);
BENCHMARK(BM_Write)->Arg(10)->Arg(1000);
BENCHMARK_MAIN();
