// A 10 MiB BLOB written and read back in 1-MiB pieces through TLOBLocator on the emulated Oracle
// client, beside sqlite3_blob_write and sqlite3_blob_read on a row of the same database file.
// Both size the value first (SetSize; zeroblob), write the ten pieces, read them back and roll
// the change back, so every round starts from an empty value.
#include "OciEmuClient.h"
#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSession.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Ten pieces of 1,048,576 bytes make 10,485,760, and the zeroblob call in Lob_SqliteBlob repeats
// that total as a literal. Change both together, because sqlite3_blob_write cannot make a value
// longer.
constexpr int cPiece = 1048576;
constexpr int cPieces = 10;
constexpr int cTotal = cPiece * cPieces;

struct TFixture
{
    // Members are destroyed in reverse order, so the session goes before the database it is logged
    // on to, and the sandbox goes last.
    TOracleLoaderSandbox Sandbox;
    TOciEmuDatabase Database;
    TOracleSession Session;
    std::vector<char> Piece = std::vector<char>(cPiece);

    TFixture()
    {
        // The pattern repeats every 253 bytes, which does not divide a power of two, so data
        // displaced by a block of 512 or 4096 bytes fails the comparison. For I = 9 the byte is
        // 279 % 253 = 26.
        for (int I = 0; I < cPiece; ++I)
            Piece[std::size_t(I)] = char(I * 31 % 253);
        sqlite3 *Db = nullptr;
        if (sqlite3_open(Database.File.toUtf8().constData(), &Db) != SQLITE_OK)
            throw std::runtime_error("cannot open the bench database");
        // INTEGER PRIMARY KEY makes ID the rowid of bench_raw, which is how sqlite3_blob_open
        // finds the row by the number 1.
        sqlite3_exec(Db,
                     "CREATE TABLE bench_lob (ID NUMBER(9), PIC BLOB); INSERT INTO bench_lob VALUES (1, x'');"
                     "CREATE TABLE bench_raw (ID INTEGER PRIMARY KEY, PIC BLOB); INSERT INTO bench_raw VALUES (1, x'');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(Db);
        Session.SetLogonUsername(Database.User);
        Session.SetLogonPassword(Database.Password);
        Session.SetLogonDatabase(Database.Alias);
        Session.LogOn();
    }
};

// Set by main before the benchmarks run and deleted after them; the benchmark functions only
// borrow it.
TFixture *Fixture = nullptr;

void Lob_TLOBLocator(benchmark::State &State)
{
    std::vector<char> In(cPiece);
    int64_t Bytes = 0;
    for (auto _ : State) {
        TOracleQuery Query;
        Query.SetSession(&Fixture->Session);
        // Oracle lets a LOB be written through its locator only while the row is locked, hence
        // "for update".
        Query.SQL()->SetText(QStringLiteral("select pic from bench_lob where id = 1 for update"));
        Query.Execute();
        auto &Lob = *dynamic_cast<TLOBLocator *>(Query.LOBField(0));
        Lob.SetSize(cTotal);
        Lob.Seek(0, soBeginning);
        for (int I = 0; I < cPieces; ++I)
            Lob.WriteBuffer(Fixture->Piece.data(), cPiece);
        // The writes leave the position at the end of the value, so reading has to start with a
        // rewind.
        Lob.Seek(0, soBeginning);
        for (int I = 0; I < cPieces; ++I) {
            Lob.ReadBuffer(In.data(), cPiece);
            benchmark::DoNotOptimize(In.data());
        }
        // In holds just the tenth piece by now, so this compares the last one read.
        if (std::memcmp(In.data(), Fixture->Piece.data(), cPiece) != 0)
            State.SkipWithError("the value read back differs");
        Fixture->Session.Rollback();
        // A round counts 20,971,520 bytes, once written and once read; 2LL makes the sum 64-bit.
        Bytes += 2LL * cTotal;
    }
    State.SetBytesProcessed(Bytes);
}
BENCHMARK(Lob_TLOBLocator)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Lob_SqliteBlob(benchmark::State &State)
{
    sqlite3 *Db = nullptr;
    sqlite3_open_v2(Fixture->Database.File.toUtf8().constData(), &Db, SQLITE_OPEN_READWRITE, nullptr);
    // The fixture's session uses the same file, so wait up to 10 s for a lock instead of failing
    // at once.
    sqlite3_busy_timeout(Db, 10000);
    std::vector<char> In(cPiece);
    int64_t Bytes = 0;
    for (auto _ : State) {
        sqlite3_exec(Db, "BEGIN; UPDATE bench_raw SET pic = zeroblob(10485760) WHERE id = 1", nullptr, nullptr, nullptr);
        sqlite3_blob *Blob = nullptr;
        // The two ones are the rowid and the flag that opens the value for writing.
        sqlite3_blob_open(Db, "main", "bench_raw", "PIC", 1, 1, &Blob);
        for (int I = 0; I < cPieces; ++I)
            sqlite3_blob_write(Blob, Fixture->Piece.data(), cPiece, I * cPiece);
        for (int I = 0; I < cPieces; ++I) {
            sqlite3_blob_read(Blob, In.data(), cPiece, I * cPiece);
            benchmark::DoNotOptimize(In.data());
        }
        // The handle is closed before the ROLLBACK that takes away the value it points into.
        sqlite3_blob_close(Blob);
        if (std::memcmp(In.data(), Fixture->Piece.data(), cPiece) != 0)
            State.SkipWithError("the value read back differs");
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        Bytes += 2LL * cTotal;
    }
    sqlite3_close(Db);
    State.SetBytesProcessed(Bytes);
}
BENCHMARK(Lob_SqliteBlob)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture = new TFixture();
    benchmark::RunSpecifiedBenchmarks();
    delete Fixture;
    benchmark::Shutdown();
    return 0;
}
