/*
 * Builds one table in a SQLite file, then reads it back through the Oracle layer to measure rows
 * per second. RunBenchmarks creates the fixture, whose constructor fills the file and logs the
 * session on, and hands it to the benches through the caller's pointer. WalkQuery can run only in
 * between, since the pointer is null again once the benches are done.
 */
#pragma once
// The rows of the Oracle benches: 100,000 rows of ten columns (three integers, two decimals, four
// texts and a date) in a database of the emulated Oracle client, and a session logged on to it.
#include "OciEmuClient.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSession.h"
#include "platform/StringList.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace oraclebench {

constexpr int cRows = 100000;
// The readers take columns by position, so a change of order here must be followed in each of
// them.
const char *const cSelect = "select id, a, b, x, y, s1, s2, s3, s4, d from bench_rows";

// The database with its rows and a session logged on to it.
struct TFixture
{
    // Destruction runs in reverse order: the session goes first, while the database it is logged
    // on to still exists.
    TOracleLoaderSandbox Sandbox;
    TOciEmuDatabase Database;
    TOracleSession Session;

    TFixture()
    {
        Fill();
        Session.SetLogonUsername(Database.User);
        Session.SetLogonPassword(Database.Password);
        Session.SetLogonDatabase(Database.Alias);
        Session.LogOn();
    }

    void Fill()
    {
        sqlite3 *Db = nullptr;
        if (sqlite3_open(Database.File.toUtf8().constData(), &Db) != SQLITE_OK)
            throw std::runtime_error("cannot open the bench database");
        // The BEGIN left open here puts all inserts into one transaction; otherwise SQLite would
        // commit each row by itself.
        sqlite3_exec(Db,
                     "CREATE TABLE bench_rows (ID NUMBER(9), A NUMBER(9), B NUMBER(9), X NUMBER(12,2), Y NUMBER(12,2), "
                     "S1 VARCHAR2(30), S2 VARCHAR2(30), S3 VARCHAR2(30), S4 VARCHAR2(30), D DATE);"
                     "BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *Insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO bench_rows VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &Insert, nullptr);
        static const char *const Words[] = {"Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý", "Horák"};
        for (int I = 0; I < cRows; ++I) {
            // IDs run from 1 to cRows, so the last row's ID equals cRows. That row (I = 99999)
            // gets A = 89, B = -99999, X = 124998.75 and Y = 10.
            sqlite3_bind_int(Insert, 1, I + 1);
            sqlite3_bind_int(Insert, 2, I % 97);
            sqlite3_bind_int(Insert, 3, -I);
            sqlite3_bind_double(Insert, 4, I * 1.25);
            sqlite3_bind_double(Insert, 5, 1000000.0 / (I + 1));
            char Text[4][40];
            for (int K = 0; K < 4; ++K) {
                std::snprintf(Text[K], sizeof Text[K], "%s %d", Words[(I + K) % 8], I * (K + 1));
                // SQLITE_TRANSIENT makes SQLite copy the text, as the buffer ends with this turn
                // of the loop.
                sqlite3_bind_text(Insert, 6 + K, Text[K], -1, SQLITE_TRANSIENT);
            }
            char Date[32];
            // Days stop at 28, so the date exists in every month: I = 99999 gives 2009-04-12
            // 15:39:33.
            std::snprintf(Date, sizeof Date, "20%02d-%02d-%02d %02d:%02d:%02d", I % 30, I % 12 + 1, I % 28 + 1, I % 24, I % 60,
                          (I * 7) % 60);
            sqlite3_bind_text(Insert, 10, Date, -1, SQLITE_TRANSIENT);
            sqlite3_step(Insert);
            // A stepped statement must be reset before its parameters can be bound again.
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(Db);
    }
};

// The rows through TOracleQuery: each value as its type's accessor gives it.
inline void WalkQuery(benchmark::State &State, TFixture &Fixture)
{
    int64_t Rows = 0;
    for (auto _ : State) {
        TOracleQuery Query;
        Query.SetSession(&Fixture.Session);
        Query.SQL()->SetText(QString::fromLatin1(cSelect));
        Query.Execute();
        int64_t Sum = 0;
        double Real = 0;
        qsizetype Length = 0;
        while (!Query.Eof()) {
            Sum += Query.FieldAsInteger(0) + Query.FieldAsInteger(1) + Query.FieldAsInteger(2);
            Real += Query.FieldAsFloat(3) + Query.FieldAsFloat(4);
            for (int C = 5; C < 9; ++C)
                Length += Query.FieldAsString(C).size();
            Real += Query.FieldAsDate(9);
            ++Rows;
            Query.Next();
        }
        // Handing over the totals keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(Sum);
        benchmark::DoNotOptimize(Real);
        benchmark::DoNotOptimize(Length);
    }
    // Rows adds up over all iterations; kIsRate divides it by the measured time.
    State.counters["rows/s"] = benchmark::Counter(double(Rows), benchmark::Counter::kIsRate);
}
// Runs the benchmarks of the program with the rows in place.
inline int RunBenchmarks(int argc, char **argv, TFixture *&Fixture)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Filling happens here, outside any timed loop.
    Fixture = new TFixture();
    benchmark::RunSpecifiedBenchmarks();
    delete Fixture;
    Fixture = nullptr;
    benchmark::Shutdown();
    return 0;
}

} // namespace oraclebench
