// Opening TOracleDataSet over 100,000 rows of ten columns (all rows read into its store) beside
// the same rows read with SQLite's own C API from the same file, every value copied out into
// rows of its own; the walk through TOracleQuery alone is reported beside them. And Locate of
// the last record of the open dataset.
#include "OracleBenchRows.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/oracle/OracleDataSet.h"
#include "package/oracle/OracleQuery.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <sqlite3.h>

#include <vector>

namespace {

using oraclebench::cRows;
using oraclebench::cSelect;
using oraclebench::TFixture;

TFixture *Fixture = nullptr;

void Open_TOracleDataSet(benchmark::State &State)
{
    int64_t Rows = 0;
    for (auto _ : State) {
        TOracleDataSet DS;
        DS.SetSession(&Fixture->Session);
        DS.SetSQLText(QString::fromLatin1(cSelect));
        DS.Open();
        Rows += DS.RecordCount();
        DS.Close();
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows), benchmark::Counter::kIsRate);
}
BENCHMARK(Open_TOracleDataSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One row copied out of SQLite.
struct TRow
{
    int Id, A, B;
    double X, Y;
    QString S[4];
    QString D;
};

void Read_SqliteStep(benchmark::State &State)
{
    sqlite3 *Db = nullptr;
    sqlite3_open_v2(Fixture->Database.File.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
    int64_t Rows = 0;
    for (auto _ : State) {
        std::vector<TRow> Out;
        sqlite3_stmt *Stmt = nullptr;
        sqlite3_prepare_v2(Db, cSelect, -1, &Stmt, nullptr);
        auto Text = [&](int C) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Stmt, C)), sqlite3_column_bytes(Stmt, C));
        };
        while (sqlite3_step(Stmt) == SQLITE_ROW) {
            TRow R{sqlite3_column_int(Stmt, 0), sqlite3_column_int(Stmt, 1), sqlite3_column_int(Stmt, 2),
                   sqlite3_column_double(Stmt, 3), sqlite3_column_double(Stmt, 4), {Text(5), Text(6), Text(7), Text(8)}, Text(9)};
            Out.push_back(std::move(R));
        }
        sqlite3_finalize(Stmt);
        Rows += int64_t(Out.size());
        benchmark::DoNotOptimize(Out.data());
    }
    sqlite3_close(Db);
    State.counters["rows/s"] = benchmark::Counter(double(Rows), benchmark::Counter::kIsRate);
}
BENCHMARK(Read_SqliteStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Walk_TOracleQuery(benchmark::State &State)
{
    oraclebench::WalkQuery(State, *Fixture);
}
BENCHMARK(Walk_TOracleQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Locate of the last record from the first: the search compares every record on the way.
void Locate_LastRecord(benchmark::State &State)
{
    TOracleDataSet DS;
    DS.SetSession(&Fixture->Session);
    DS.SetSQLText(QString::fromLatin1(cSelect));
    DS.Open();
    for (auto _ : State) {
        DS.First();
        if (!DS.Locate(QStringLiteral("ID"), Variant(cRows), {}))
            State.SkipWithError("the last record was not found");
    }
}
BENCHMARK(Locate_LastRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return oraclebench::RunBenchmarks(argc, argv, Fixture);
}
