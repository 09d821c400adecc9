// Name look-ups of the dataset framework: fields by name (one hash access) and definitions by
// name (stored hashes compared before any string comparison), with 10 to 1000 columns.
#include "package/dataset/ZpDataset.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// A data set with the requested number of integer columns is built before each look-up loop: first
// the definitions, then a field from each of them. The look-ups then work on these lists alone,
// with no record read. HashName is measured apart, without a data set.
struct TBenchDataSet : TZpDataSet
{
    explicit TBenchDataSet(int Columns)
    {
        for (int i = 0; i < Columns; ++i)
            FieldDefs()->Add(QStringLiteral("COLUMN_%1").arg(i), ftInteger);
        for (int i = 0; i < Columns; ++i)
            FieldDefs()->Items(i)->CreateField(this);
    }

    // Never opened: the cursor operations only have to exist.
    using TZpDataSet::GetRecord;
    TZpGetResult GetRecord(TRecordBuffer, TZpGetMode, bool) override { return grEOF; }
    void InternalClose() override {}
    void InternalHandleException() override {}
    void InternalInitFieldDefs() override {}
    void InternalOpen() override {}
    bool IsCursorOpen() override { return false; }
};

void FieldByName(benchmark::State &state)
{
    TBenchDataSet ds(int(state.range(0)));
    // For 10 columns this is "column_9", the last one, which a linear search would reach last. It
    // is lower case while the columns are upper case, so equal bytes cannot be relied on.
    const QString name = QStringLiteral("column_%1").arg(state.range(0) - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.FieldByName(name));
}
BENCHMARK(FieldByName)->Arg(10)->Arg(100)->Arg(1000);

void FieldDefIndexOf(benchmark::State &state)
{
    TBenchDataSet ds(int(state.range(0)));
    const QString name = QStringLiteral("column_%1").arg(state.range(0) - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.FieldDefs()->IndexOf(name));
}
BENCHMARK(FieldDefIndexOf)->Arg(10)->Arg(100)->Arg(1000);

void HashName(benchmark::State &state)
{
    // The letters outside ASCII make the hash deal with more than plain Latin letters.
    const QString name = QString::fromUtf8("příjmení_studenta");
    for (auto _ : state)
        benchmark::DoNotOptimize(TZpNamedItem::HashName(name));
}
BENCHMARK(HashName);

} // namespace

int main(int argc, char **argv)
{
    // No widget is created, so a core application is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
