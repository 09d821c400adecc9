// Unpacking packed rows into the messaging dataset against a plain copy of the same bytes and,
// when built with libpq, against libpq fetching the same rows from a throw-away local PostgreSQL.
#include "BenchRows.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOUnpack.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/Streams.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#ifdef ZP_BENCH_HAVE_LIBPQ
#include "PgBenchSupport.h"
#include "fixtures/TestCertificates.h"

#include <memory>
#include <string>
#endif

namespace {
using BenchRows::Cols;
using BenchRows::Rows;

// The control parameters of a named query with a result set, as the query client writes them.
void AddQueryParams(TZpParams *P)
{
    P->CreateParam(ftString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("B_ROWS"));
    P->CreateParam(ftSmallint, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsSmallInt(64);
    // The four ptInputOutput parameters belong to the kinds BM_FirstScreenReply takes back from
    // the reply. The name and the action above are ptInput, which is not among the kinds it passes
    // to AssignParamValues.
    P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(-1);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_RIGHTS"), ptInputOutput)->SetAsInteger(0);
    P->CreateParam(ftString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
    P->CreateParam(ftInteger, QStringLiteral("QUERY_ROWS"), ptInputOutput)->SetAsInteger(-1);
}

// One record per column: name, type number, size and three zeros, each ended by \x02, and the
// record ended by \x04. Column 1 becomes C1, 1, 20, 0, 0, 0.
QByteArray Defs()
{
    QByteArray d;
    for (int c = 0; c < Cols; ++c) {
        // The types repeat every four columns as 3, 1, 6, 25. They have to agree with
        // BenchRows::KindOf, because Packed chooses the form of each value by that kind and not by
        // the number written here.
        const int type = c % 4 == 0 ? 3 : (c % 4 == 1 ? 1 : (c % 4 == 2 ? 6 : 25));
        // The literals stay split because a hex escape takes in every hex digit after it: "\x020"
        // would be one character, not a separator followed by a zero.
        d += "C" + QByteArray::number(c) + '\x02' + QByteArray::number(type) + '\x02' + (type == 1 ? "20" : "0") +
             "\x02" "0\x02" "0\x02" "0\x02\x04";
    }
    return d;
}

// Builds all Rows x Cols values in one buffer, row by row. A value ends with \x02 and a row with
// \x04, the same separators Defs uses.
QByteArray Packed()
{
    QByteArray p;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            switch (BenchRows::KindOf(c)) {
            case BenchRows::Integer: p += QByteArray::number(BenchRows::IntegerOf(r, c)); break;
            case BenchRows::Text: {
                const QByteArray s = BenchRows::TextOf(r);
                // A text is preceded by five bytes: the marker 11 and its length in bytes as a
                // little-endian 32-bit number. "abc" is written as 0B 03 00 00 00 61 62 63, then
                // the \x02 that follows every value.
                QByteArray len(5, '\0');
                len[0] = 11;
                WriteLE<std::int32_t>(len.data() + 1, std::int32_t(s.size()));
                p += len + s;
                break;
            }
            case BenchRows::Double: p += RudeFloatString(BenchRows::DoubleOf(r, c)); break;
            default: p += QByteArray::number(BenchRows::BigIntOf(r)); break;
            }
            p += '\x02';
        }
        p += '\x04';
    }
    return p;
}
} // namespace

// The buffers are built once, outside the timed loop. Each round starts from an empty dataset and
// sets the definitions before the rows, so the time also covers creating and destroying the
// dataset.
static void BM_Unpack(benchmark::State &State)
{
    const QByteArray defs = Defs(), packed = Packed();
    for (auto _ : State) {
        TRudeIOCustomDataset ds;
        DataSetSetFieldDefs(&ds, defs);
        RudeUnPackDataSet(false, packed, &ds);
        benchmark::DoNotOptimize(ds.RudeList()->Count());
    }
    // kIsRate divides the total number of rows by the measured time, which UseRealTime below makes
    // wall-clock time.
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetBytesProcessed(std::int64_t(State.iterations()) * packed.size());
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond)->UseRealTime(); // the unpack may use helper threads

namespace {
constexpr int FirstScreenRows = 160; // the first-screen bench's packet of four screens

// A named query's first reply as zephro-server sends it: the field definitions of the server's
// column types (integer, a wide string of 20, float, 64-bit integer), the packet's rows with the
// strings in UTF-8 and the doubles as their bytes, the output parameters, the cursor left open.
QByteArray FirstScreenReply()
{
    QByteArray defs;
    for (int c = 0; c < Cols; ++c) {
        // The second type is 24 here where Defs has 1, and the size of 20 goes with it. The text
        // marker and the form of the doubles below differ from Packed as well, so the two packets
        // can't be swapped without their definitions.
        static const int types[] = {3, 24, 6, 25};
        const int type = types[c % 4];
        defs += 'c' + QByteArray::number(c) + '\x02' + QByteArray::number(type) + '\x02' + (type == 24 ? "20" : "0") +
                "\x02" "0\x02" "0\x02" "0\x02\x04";
    }
    QByteArray rows;
    for (int r = 0; r < FirstScreenRows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            switch (BenchRows::KindOf(c)) {
            case BenchRows::Text: {
                const QByteArray t = BenchRows::TextOf(r);
                // All five bytes start as the marker, then the length overwrites bytes 1 to 4 and
                // leaves the marker in byte 0 alone.
                QByteArray head(5, '\x0d');
                WriteLE<std::int32_t>(head.data() + 1, std::int32_t(t.size()));
                rows += head + t;
                break;
            }
            case BenchRows::Double: {
                // The same trick with nine bytes: the marker stays in byte 0 and the eight bytes
                // of the double, little-endian, replace the rest.
                QByteArray v(9, '\x05');
                WriteLE<double>(v.data() + 1, BenchRows::DoubleOf(r, c));
                rows += v;
                break;
            }
            default: rows += BenchRows::ValueText(r, c); break;
            }
            rows += '\x02';
        }
        rows += '\x04';
    }
    TZpParams params;
    AddQueryParams(&params);
    const QByteArray out = TParamsToRudeParams(&params, dpMode1)->AsTokenizedString(true);
    // The order of this list is a contract with BM_FirstScreenReply, which reads the definitions
    // at index 0, the rows at 1 and the parameters at 2.
    return ServerMessageToString(1, 7, {defs, rows, out, true});
}
} // namespace

// The requesting thread's work on that reply once it is in: the definitions, the rows, the
// parameters back, the fields of the open dataset; the network left out.
static void BM_FirstScreenReply(benchmark::State &State)
{
    // The reply is built once, so only reading it is timed. The parameters also live across the
    // rounds, and each round assigns to them again.
    const QByteArray reply = FirstScreenReply();
    TZpParams params;
    AddQueryParams(&params);
    for (auto _ : State) {
        TRudeIOCustomDataset ds;
        TRudeMessageReader reader;
        reader.StringSetup(reply);
        // The feed keeps references to the dataset and is declared after it and the reader, so it
        // is destroyed before both.
        TRudeRowsFeed feed(&ds, true, 0, 1, 4, [&ds](const QByteArray &Defs) { DataSetSetFieldDefs(&ds, Defs); });
        // The definitions go in before Finish hands over the rows, and the dataset is opened only
        // once both are there.
        DataSetSetFieldDefs(&ds, reader.ReadString(0));
        feed.Finish(reader.ReadStringInPlace(1));
        TRudeParamList::CreateFromTokenizedString(reader.ReadString(2), dpMode1)
            ->AssignParamValues(&params, TZpParamTypes{ptOutput, ptInputOutput, ptResult});
        ds.Open();
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    State.counters["rows/s"] =
        benchmark::Counter(double(FirstScreenRows) * double(State.iterations()), benchmark::Counter::kIsRate);
}
// Without UseRealTime the rows/s rate is taken over the CPU time of this thread, unlike that of
// BM_Unpack.
BENCHMARK(BM_FirstScreenReply)->Unit(benchmark::kMicrosecond);

// Uses the same packed buffer and the same two counters as BM_Unpack, so their rows/s and bytes
// per second compare directly. The destination is allocated before the loop and its cost stays out
// of the result.
static void BM_CopySameBytes(benchmark::State &State)
{
    const QByteArray packed = Packed();
    std::vector<char> dest(size_t(packed.size()));
    for (auto _ : State) {
        std::memcpy(dest.data(), packed.constData(), size_t(packed.size()));
        benchmark::ClobberMemory();
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetBytesProcessed(std::int64_t(State.iterations()) * packed.size());
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ZP_BENCH_HAVE_LIBPQ
namespace {
// Shared by the libpq cases. Cluster is null until the first of them asks for a connection and
// again after a failed start; ClusterError then holds the reason.
std::unique_ptr<PgCluster> Cluster;
std::string ClusterError;
bool ClusterTried = false;

// Starts the server on the first call only, so a run whose filter leaves out the libpq cases never
// pays for it. A failure is remembered too: later calls return null at once and don't try again.
PGconn *ClusterConnection()
{
    if (!ClusterTried) {
        ClusterTried = true;
        // Static, so the certificates outlive this call and still exist when main resets Cluster.
        static TTestCertificates certs;
        Cluster = std::make_unique<PgCluster>();
        // An empty text means success. The rows are loaded only after a clean start, and an error
        // from either step drops the cluster below.
        ClusterError = certs.Ok() ? Cluster->Start(certs.ServerCert().toStdString(), certs.ServerKey().toStdString())
                                  : "no test certificates: " + certs.Error().toStdString();
        if (ClusterError.empty())
            ClusterError = Cluster->LoadBenchRows("t");
        if (!ClusterError.empty())
            Cluster.reset();
    }
    return Cluster ? Cluster->Connection() : nullptr;
}

// ResultFormat goes straight to libpq: 0 asks for values as text, 1 for binary.
void FetchAll(benchmark::State &State, int ResultFormat)
{
    PGconn *conn = ClusterConnection();
    if (!conn) {
        State.SkipWithError(("libpq case skipped: " + ClusterError).c_str());
        return;
    }
    for (auto _ : State) {
        PGresult *res = PQexecParams(conn, "SELECT * FROM t", 0, nullptr, nullptr, nullptr, nullptr, ResultFormat);
        // A result of the wrong shape would make the rate meaningless, so it stops the case. The
        // result is cleared on this path as well, since libpq leaves freeing it to the caller.
        if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != Rows || PQnfields(res) != Cols) {
            State.SkipWithError((std::string("SELECT failed: ") + PQerrorMessage(conn)).c_str());
            PQclear(res);
            return;
        }
        std::size_t sum = 0;
        // Touches the first byte and the length of every value, so that the fetched data is really
        // read. Byte 0 is readable even for an empty or null value, as libpq puts a zero byte
        // after each one.
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                sum += std::uint8_t(PQgetvalue(res, r, c)[0]) + std::size_t(PQgetlength(res, r, c));
        benchmark::DoNotOptimize(sum);
        PQclear(res);
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

static void BM_LibpqText(benchmark::State &State) { FetchAll(State, 0); }
BENCHMARK(BM_LibpqText)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LibpqBinary(benchmark::State &State) { FetchAll(State, 1); }
BENCHMARK(BM_LibpqBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the options it knows, so whatever is left is a mistake. No
    // server has been started at this point.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef ZP_BENCH_HAVE_LIBPQ
    Cluster.reset(); // stops the server and removes its folder
#endif
    return 0;
}
