// The fetch under the grid, end to end: 100,000 rows of 20 columns (BenchRows.h) as a named query
// from the zephro-server program over TLS (and zlib, which the server always uses) into the data
// grid with its last screen painted, beside PostgreSQL 15 over TLS (sslmode=require) with libpq's
// text format and every value read; psql -At on the same rows is reported too. The first screen:
// a named query opened with packets of four screens and the first screen painted, beside a cursor
// FETCH of four screens in a transaction. The server-method grid: opened with its packets sized
// to its own screen, to the first screen painted, beside the same cursor FETCH; and a filter
// applied with F5 (the query re-run with the grid's condition) to the first screen, beside libpq
// running the same condition with every row read. Both servers run on this machine, on loopback.
//
// The first-screen cases open the same rows again and again into the same grid, as a refresh
// (F5) does: the grid's back buffer still shows them, and its paint leaves the rows and titles
// whose inputs did not change as they are (the paint counters tell that part apart).
//
// Each first-screen case also reports, per screen, the processor time of its client (this process,
// all its threads) and of its server (the zephro-server process, or the PostgreSQL backend serving
// the connection): where the time goes when the wall times differ.
//
// Run with --benchmark_enable_random_interleaving=true, both sides pinned to the same two cores
// (taskset -c), and compare the medians. PostgreSQL's side wakes its server and itself twice per
// screen, Zephro's once: on an otherwise idle machine, whose idle cores sleep, each wake-up weighs
// more; under other processes' load the processor time of each side weighs more.
#include "BenchRows.h"
#include "PgBenchSupport.h"
#include "WidgetBenchSupport.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "package/dataset/ZpDataset.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/SMDBGrid.h"
#include "package/messaging/RudeIODBList.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

namespace {

using BenchRows::Cols;
using BenchRows::Rows;
constexpr int ScreenRows = 40; // a grid of 18-pixel rows on a full-height window
constexpr int PacketRows = 4 * ScreenRows;

QString Setup(const QString &Db, const QString &Login)
{
    const QString columns = QString::fromLatin1(BenchRows::ColumnList());
    const QString values = QString::fromLatin1(BenchRows::SqlValues());
    return ExecSql(Db, QStringLiteral(
        "BEGIN;"
        "CREATE TABLE b_rows(%1);"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
        "  INSERT INTO b_rows SELECT %3 FROM n;"
        "INSERT INTO named_queries(name, action, sql) VALUES ('B_ROWS', 64, 'SELECT * FROM b_rows');"
        "INSERT INTO query_grants(query_name, user_id) SELECT 'B_ROWS', id FROM users WHERE login = '%4';"
        "INSERT INTO named_queries(name, action, sql) VALUES ('B_ROWS_GRID', 64,"
        "  'SELECT * FROM b_rows WHERE 1 = 1 /*WHERE*/ ORDER BY rowid /*ORDER*/');"
        "INSERT INTO query_grants(query_name, user_id) SELECT 'B_ROWS_GRID', id FROM users WHERE login = '%4';"
        "COMMIT;").arg(columns).arg(Rows - 1).arg(values).arg(Login));
}

struct TZephroSide
{
    std::unique_ptr<TZephroServerFixture> Server;
    std::unique_ptr<TRudeIONativeClientWire> Wire; // zlib both ways, as the program and the server talk
    QString Error;

    TZephroSide()
    {
        TZephroServerFixture::TOptions o;
        o.Login = QStringLiteral("mereni");
        o.FileStore = false;
        o.Setup = [login = o.Login](const QString &Db) { return Setup(Db, login); };
        Server = std::make_unique<TZephroServerFixture>(o);
        if (!Server->Ok()) {
            Error = QStringLiteral("server did not start: ") + Server->Error();
            return;
        }
        Wire = ZephroServerWire(*Server);
        if (!Wire)
            Error = QStringLiteral("no login");
    }
};

TZephroSide &Zephro()
{
    static TZephroSide Z;
    return Z;
}

// The clock Clock's reading, in milliseconds.
double ClockMs(clockid_t Clock)
{
    timespec T{};
    clock_gettime(Clock, &T);
    return double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
}

// CPU time this thread has had so far: a stage's own work, without the time it was kept off the
// processor on a busy machine.
double ThreadCpuMs()
{
    return ClockMs(CLOCK_THREAD_CPUTIME_ID);
}

// CPU time this process has had so far (all its threads: the requesting one and the socket's
// reader).
double ProcessCpuMs()
{
    return ClockMs(CLOCK_PROCESS_CPUTIME_ID);
}

// CPU time the process Pid has had so far (all its threads), in milliseconds.
double CpuMsOfProcess(qint64 Pid)
{
    double ns = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/%1/task").arg(Pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/%1/task/%2/schedstat").arg(Pid).arg(task));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// The zephro-server process's.
double ServerCpuMs()
{
    return CpuMsOfProcess(Zephro().Server ? Zephro().Server->Pid() : 0);
}

struct TPgSide
{
    TTestCertificates Certs;
    PgCluster Cluster;
    PGconn *Conn = nullptr; // over TLS
    std::string Error;

    TPgSide()
    {
        Error = Certs.Ok() ? Cluster.Start(Certs.ServerCert().toStdString(), Certs.ServerKey().toStdString())
                           : "no test certificates: " + Certs.Error().toStdString();
        if (Error.empty())
            Error = Cluster.LoadBenchRows("t");
        if (Error.empty())
            Conn = Cluster.Connect(true, Error);
    }
    ~TPgSide()
    {
        if (Conn)
            PQfinish(Conn);
    }
};

TPgSide &Pg()
{
    static TPgSide P;
    return P;
}

std::size_t WalkResult(const PGresult *Res, int From, int To)
{
    std::size_t sum = 0;
    for (int r = From; r < To; ++r)
        for (int c = 0; c < Cols; ++c)
            sum += std::uint8_t(PQgetvalue(Res, r, c)[0]) + std::size_t(PQgetlength(Res, r, c));
    return sum;
}

// The grid the rows arrive in: a screen of ScreenRows rows of 20 columns on a form at 96 DPI,
// painted into its back buffer.
struct TGridHost
{
    std::unique_ptr<WidgetBench::TBenchForm> Form = std::make_unique<WidgetBench::TBenchForm>(96);
    TCoolDBGrid *Grid;
    TZpDataSource Src;
    TGridHost()
    {
        Form->SetBounds(0, 0, 1300, 20 + ScreenRows * 18 + 60);
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 1280, 20 + ScreenRows * 18 + 16);
        Grid->SetDataSource(&Src);
        WidgetBench::Settle(Form.get());
    }
    ~TGridHost()
    {
        Src.SetDataSet(nullptr);
        delete Grid;
        Form.reset();
    }
    // Shows the dataset; Last: its last screen, else its first; paints it now.
    void Show(TZpDataSet *DS, bool Last)
    {
        Src.SetDataSet(DS);
        if (Last)
            DS->Last();
        Grid->PaintNow();
        benchmark::DoNotOptimize(Grid->BackBuffer().constBits());
    }
};

// Opens the named query with packets of RowsToReturn rows (-1: all at once).
bool OpenNamedQuery(TRemoteQuery &Q, int RowsToReturn)
{
    AddNamedQueryControls(Q.DS.Params(), QStringLiteral("B_ROWS"), 64, true);
    Q.DS.SetRowsToReturn(RowsToReturn);
    if (RowsToReturn > 0)
        Q.DS.SetOptions(TRudeDataSetOptionSet{soPackets});
    Q.DS.Open();
    return Q.DS.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger() == 0;
}

void ZephroFetchAll(benchmark::State &State, TRudeIONativeClientWire *Wire)
{
    TZephroSide &Z = Zephro();
    if (!Z.Error.isEmpty()) {
        State.SkipWithError(Z.Error.toStdString().c_str());
        return;
    }
    TGridHost G;
    double openMs = 0;
    const double serverCpu0 = ServerCpuMs();
    for (auto _ : State) {
        const auto t0 = std::chrono::steady_clock::now();
        TRemoteQuery Q(Wire);
        if (!OpenNamedQuery(Q, -1) || Q.DS.RecordCount() != Rows || Q.DS.FieldCount() != Cols) {
            State.SkipWithError("wrong answer");
            return;
        }
        openMs += WidgetBench::MsSince(t0);
        G.Show(&Q.DS, true);
        G.Src.SetDataSet(nullptr); // before the dataset goes
    }
    State.counters["open_ms"] = benchmark::Counter(openMs, benchmark::Counter::kAvgIterations);
    State.counters["server_cpu_ms"] = benchmark::Counter(ServerCpuMs() - serverCpu0, benchmark::Counter::kAvgIterations);
    State.SetItemsProcessed(State.iterations() * Rows);
}

void BM_ZephroFetchAll(benchmark::State &State) { ZephroFetchAll(State, Zephro().Wire.get()); }

void BM_PgFetchAllText(benchmark::State &State)
{
    TPgSide &P = Pg();
    if (!P.Error.empty()) {
        State.SkipWithError(("PostgreSQL side skipped: " + P.Error).c_str());
        return;
    }
    for (auto _ : State) {
        PGresult *res = PQexecParams(P.Conn, "SELECT * FROM t", 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != Rows || PQnfields(res) != Cols) {
            State.SkipWithError((std::string("SELECT failed: ") + PQerrorMessage(P.Conn)).c_str());
            PQclear(res);
            return;
        }
        benchmark::DoNotOptimize(WalkResult(res, 0, Rows));
        PQclear(res);
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}

// psql's own unaligned output of the same rows, thrown away; a new process and connection each time.
void BM_PsqlAt(benchmark::State &State)
{
    TPgSide &P = Pg();
    if (!P.Error.empty()) {
        State.SkipWithError(("PostgreSQL side skipped: " + P.Error).c_str());
        return;
    }
    const QStringList args = {QStringLiteral("-At"), QStringLiteral("-c"), QStringLiteral("SELECT * FROM t"),
                              QString::fromStdString(P.Cluster.ConnInfo(true))};
    for (auto _ : State) {
        QProcess psql;
        psql.setStandardOutputFile(QProcess::nullDevice());
        psql.start(QString::fromStdString(P.Cluster.Psql()), args);
        if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
            State.SkipWithError("psql failed");
            return;
        }
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}

// The grid's first screen painted, its wall and thread CPU times added to the counters' sums.
void PaintTimed(TCustomCoolDBGridImp *Grid, double &PaintMs, double &PaintCpuMs)
{
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    Grid->PaintNow();
    benchmark::DoNotOptimize(Grid->BackBuffer().constBits());
    PaintMs += WidgetBench::MsSince(t0);
    PaintCpuMs += ThreadCpuMs() - c0;
}

void BM_ZephroFirstScreen(benchmark::State &State)
{
    TZephroSide &Z = Zephro();
    if (!Z.Error.isEmpty()) {
        State.SkipWithError(Z.Error.toStdString().c_str());
        return;
    }
    TGridHost G;
    double openMs = 0, openCpuMs = 0, linkMs = 0, linkCpuMs = 0, paintMs = 0, paintCpuMs = 0;
    const double serverCpu0 = ServerCpuMs();
    const double clientCpu0 = ProcessCpuMs();
    for (auto _ : State) {
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        TRemoteQuery Q(Z.Wire.get());
        if (!OpenNamedQuery(Q, PacketRows) || Q.DS.RecordCount() != PacketRows) {
            State.SkipWithError(("wrong answer: " + std::to_string(Q.DS.RecordCount()) + " rows").c_str());
            return;
        }
        openMs += WidgetBench::MsSince(t0);
        const double c1 = ThreadCpuMs();
        openCpuMs += c1 - c0;
        const auto t1 = std::chrono::steady_clock::now();
        G.Src.SetDataSet(&Q.DS);
        linkMs += WidgetBench::MsSince(t1);
        linkCpuMs += ThreadCpuMs() - c1;
        PaintTimed(G.Grid, paintMs, paintCpuMs);
        G.Src.SetDataSet(nullptr);
    }
    // The part that paints nothing: the request, the server's first packet, the unpack.
    State.counters["open_ms"] = benchmark::Counter(openMs, benchmark::Counter::kAvgIterations);
    // Of it, the requesting thread's own work (building the request, unpacking the reply).
    State.counters["open_cpu_ms"] = benchmark::Counter(openCpuMs, benchmark::Counter::kAvgIterations);
    // The grid taking the open dataset (columns made from it), then the first screen's paint.
    State.counters["link_ms"] = benchmark::Counter(linkMs, benchmark::Counter::kAvgIterations);
    State.counters["link_cpu_ms"] = benchmark::Counter(linkCpuMs, benchmark::Counter::kAvgIterations);
    State.counters["paint_ms"] = benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
    State.counters["paint_cpu_ms"] = benchmark::Counter(paintCpuMs, benchmark::Counter::kAvgIterations);
    // The server's work for an open and the close of the one before.
    State.counters["server_cpu_ms"] = benchmark::Counter(ServerCpuMs() - serverCpu0, benchmark::Counter::kAvgIterations);
    // The client's, all its threads.
    State.counters["client_cpu_ms"] = benchmark::Counter(ProcessCpuMs() - clientCpu0, benchmark::Counter::kAvgIterations);
    State.SetItemsProcessed(State.iterations() * ScreenRows);
}

void BM_PgCursorFirstScreen(benchmark::State &State)
{
    TPgSide &P = Pg();
    if (!P.Error.empty()) {
        State.SkipWithError(("PostgreSQL side skipped: " + P.Error).c_str());
        return;
    }
    const std::string fetch = "BEGIN; DECLARE c NO SCROLL CURSOR FOR SELECT * FROM t; FETCH " +
                              std::to_string(PacketRows) + " FROM c";
    const qint64 backend = PQbackendPID(P.Conn);
    const double serverCpu0 = CpuMsOfProcess(backend);
    const double clientCpu0 = ProcessCpuMs();
    for (auto _ : State) {
        PGresult *res = PQexec(P.Conn, fetch.c_str());
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == PacketRows;
        if (ok)
            benchmark::DoNotOptimize(WalkResult(res, 0, ScreenRows));
        PQclear(res);
        res = PQexec(P.Conn, "CLOSE c; COMMIT");
        if (!ok || PQresultStatus(res) != PGRES_COMMAND_OK) {
            State.SkipWithError((std::string("cursor failed: ") + PQerrorMessage(P.Conn)).c_str());
            PQclear(res);
            return;
        }
        PQclear(res);
    }
    // The same two as Zephro's side gives: the backend serving this connection, and this process.
    State.counters["server_cpu_ms"] = benchmark::Counter(CpuMsOfProcess(backend) - serverCpu0, benchmark::Counter::kAvgIterations);
    State.counters["client_cpu_ms"] = benchmark::Counter(ProcessCpuMs() - clientCpu0, benchmark::Counter::kAvgIterations);
    State.SetItemsProcessed(State.iterations() * ScreenRows);
}

// The server-method grid of a module: a screen of ScreenRows rows, packets of four screens.
struct TSMGridHost
{
    std::unique_ptr<WidgetBench::TBenchForm> Form = std::make_unique<WidgetBench::TBenchForm>(96);
    TSMDBGrid *Grid;
    TSMGridHost()
    {
        Form->SetBounds(0, 0, 1300, 20 + ScreenRows * 18 + 60);
        Grid = new TSMDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 1280, 20 + ScreenRows * 18 + 16);
        Grid->SetSMPackets(true);
        WidgetBench::Settle(Form.get());
    }
    ~TSMGridHost()
    {
        delete Grid;
        Form.reset();
    }
};

void AddGridQueryControls(TZpParams *P)
{
    AddNamedQueryControls(P, QStringLiteral("B_ROWS_GRID"), 64, true);
    P->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput);
    P->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput);
}

void BM_SMGridFirstScreen(benchmark::State &State)
{
    TZephroSide &Z = Zephro();
    if (!Z.Error.isEmpty()) {
        State.SkipWithError(Z.Error.toStdString().c_str());
        return;
    }
    TSMGridHost G;
    double openMs = 0, paintMs = 0, paintCpuMs = 0;
    const double serverCpu0 = ServerCpuMs();
    const double clientCpu0 = ProcessCpuMs();
    for (auto _ : State) {
        const auto t0 = std::chrono::steady_clock::now();
        TRemoteQuery Q(Z.Wire.get());
        AddGridQueryControls(Q.DS.Params());
        G.Grid->SetServerMethod(&Q.DS);
        Q.DS.Open();
        if (Q.DS.RecordCount() != 4 * G.Grid->VisibleRowCountMax() || G.Grid->GetRecordCount() != Rows) {
            State.SkipWithError(("wrong answer: " + std::to_string(Q.DS.RecordCount()) + " rows").c_str());
            return;
        }
        openMs += WidgetBench::MsSince(t0);
        PaintTimed(G.Grid, paintMs, paintCpuMs);
        G.Grid->SetServerMethod(nullptr);
    }
    State.counters["packet"] = 4 * G.Grid->VisibleRowCountMax();
    State.counters["open_ms"] = benchmark::Counter(openMs, benchmark::Counter::kAvgIterations);
    State.counters["paint_ms"] = benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
    State.counters["paint_cpu_ms"] = benchmark::Counter(paintCpuMs, benchmark::Counter::kAvgIterations);
    State.counters["server_cpu_ms"] = benchmark::Counter(ServerCpuMs() - serverCpu0, benchmark::Counter::kAvgIterations);
    State.counters["client_cpu_ms"] = benchmark::Counter(ProcessCpuMs() - clientCpu0, benchmark::Counter::kAvgIterations);
    State.SetItemsProcessed(State.iterations() * ScreenRows);
}

// Diagnostic, outside the comparison: the first screen's paint alone, the same rows painted again
// into the same grid (every row and the titles left as they were).
void BM_ZephroScreenRepaint(benchmark::State &State)
{
    TZephroSide &Z = Zephro();
    if (!Z.Error.isEmpty()) {
        State.SkipWithError(Z.Error.toStdString().c_str());
        return;
    }
    TGridHost G;
    TRemoteQuery Q(Z.Wire.get());
    if (!OpenNamedQuery(Q, PacketRows) || Q.DS.RecordCount() != PacketRows) {
        State.SkipWithError("wrong answer");
        return;
    }
    G.Show(&Q.DS, false);
    const int Reused0 = TCustomCoolDBGridImp::RowsReused();
    for (auto _ : State) {
        G.Grid->PaintNow();
        benchmark::DoNotOptimize(G.Grid->BackBuffer().constBits());
    }
    State.counters["rows_reused"] =
        benchmark::Counter(TCustomCoolDBGridImp::RowsReused() - Reused0, benchmark::Counter::kAvgIterations);
    G.Src.SetDataSet(nullptr);
}

// The condition of the filter cases: the last tenth of the rows by their first column.
const int FilterFrom = BenchRows::IntegerOf(Rows - Rows / 10, 0);

void BM_SMGridFilterF5(benchmark::State &State)
{
    TZephroSide &Z = Zephro();
    if (!Z.Error.isEmpty()) {
        State.SkipWithError(Z.Error.toStdString().c_str());
        return;
    }
    TSMGridHost G;
    TRemoteQuery Q(Z.Wire.get());
    AddGridQueryControls(Q.DS.Params());
    G.Grid->SetServerMethod(&Q.DS);
    Q.DS.Open();
    for (auto _ : State) {
        State.PauseTiming();
        G.Grid->Filter_ClearFilters(false);
        TColumnFilter *F = G.Grid->Columns()->GetColumn(0)->Filter();
        F->SetFilterType(cft_greaterEqual);
        F->SetFilterText(QString::number(FilterFrom));
        State.ResumeTiming();
        G.Grid->Filter_Apply();
        G.Grid->PaintNow();
        benchmark::DoNotOptimize(G.Grid->BackBuffer().constBits());
        if (G.Grid->GetRecordCount() != Rows / 10 ||
            Q.DS.FieldByName(QStringLiteral("c0"))->AsInteger() != FilterFrom) {
            State.SkipWithError(("wrong answer: " + std::to_string(G.Grid->GetRecordCount()) + " rows, where " +
                                 Q.DS.Params()->ParamByName(QStringLiteral("QUERY_WHERE"))->AsString().toStdString())
                                    .c_str());
            return;
        }
    }
    State.SetLabel(Q.DS.Params()->ParamByName(QStringLiteral("QUERY_WHERE"))->AsString().toStdString());
    State.SetItemsProcessed(State.iterations() * ScreenRows);
}

void BM_PgSameCondition(benchmark::State &State)
{
    TPgSide &P = Pg();
    if (!P.Error.empty()) {
        State.SkipWithError(("PostgreSQL side skipped: " + P.Error).c_str());
        return;
    }
    const std::string sql = "SELECT * FROM t WHERE 1 = 1  AND (c0>=" + std::to_string(FilterFrom) + ")";
    for (auto _ : State) {
        PGresult *res = PQexecParams(P.Conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) != Rows / 10) {
            State.SkipWithError((std::string("SELECT failed: ") + PQerrorMessage(P.Conn)).c_str());
            PQclear(res);
            return;
        }
        benchmark::DoNotOptimize(WalkResult(res, 0, PQntuples(res)));
        PQclear(res);
    }
    State.SetLabel(sql);
    State.SetItemsProcessed(State.iterations() * ScreenRows);
}

BENCHMARK(BM_ZephroFetchAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(5);
BENCHMARK(BM_PgFetchAllText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(5);
BENCHMARK(BM_PsqlAt)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(5);
BENCHMARK(BM_ZephroFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_PgCursorFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_SMGridFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_ZephroScreenRepaint)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_SMGridFilterF5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_PgSameCondition)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("ZP_TEST_BINARY_DIR"))
        qputenv("ZP_TEST_BINARY_DIR", ZP_BENCH_BINARY_DIR);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDefaultFontName(QStringLiteral("DejaVu Sans"));
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    const int code = WidgetBench::RunBenchmarks(argc, argv);
    Zephro().Wire.reset();
    Zephro().Server.reset();
    return code;
}
