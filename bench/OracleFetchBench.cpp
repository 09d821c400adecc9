// 100,000 rows of ten columns read through TOracleQuery on the emulated Oracle client, beside a
// bare sqlite3_step loop that copies the same values from the same database file: three
// integers, two decimals, four texts and a date per row.
#include "OracleBenchRows.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSession.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

using oraclebench::cRows;
using oraclebench::cSelect;
using oraclebench::TFixture;

TFixture *Fixture = nullptr;

// The rows through the Oracle layer: each value as its type's accessor gives it.
void Fetch_TOracleQuery(benchmark::State &State)
{
    oraclebench::WalkQuery(State, *Fixture);
}
BENCHMARK(Fetch_TOracleQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same rows from the same file with SQLite alone, copied into the same kinds of values.
void Fetch_SqliteStep(benchmark::State &State)
{
    sqlite3 *Db = nullptr;
    sqlite3_open_v2(Fixture->Database.File.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
    int64_t Rows = 0;
    for (auto _ : State) {
        sqlite3_stmt *Stmt = nullptr;
        sqlite3_prepare_v2(Db, cSelect, -1, &Stmt, nullptr);
        int64_t Sum = 0;
        double Real = 0;
        qsizetype Length = 0;
        while (sqlite3_step(Stmt) == SQLITE_ROW) {
            Sum += sqlite3_column_int(Stmt, 0) + sqlite3_column_int(Stmt, 1) + sqlite3_column_int(Stmt, 2);
            Real += sqlite3_column_double(Stmt, 3) + sqlite3_column_double(Stmt, 4);
            for (int C = 5; C < 10; ++C)
                Length += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(Stmt, C)),
                                            sqlite3_column_bytes(Stmt, C))
                              .size();
            ++Rows;
        }
        sqlite3_finalize(Stmt);
        benchmark::DoNotOptimize(Sum);
        benchmark::DoNotOptimize(Real);
        benchmark::DoNotOptimize(Length);
    }
    sqlite3_close(Db);
    State.counters["rows/s"] = benchmark::Counter(double(Rows), benchmark::Counter::kIsRate);
}
BENCHMARK(Fetch_SqliteStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return oraclebench::RunBenchmarks(argc, argv, Fixture);
}
