// zephro-server under load: the program as a process with a fresh database, 200 clients logged in
// over TLS and zlib on loopback, each running 100 named queries at once with the others (result
// sets and inserting commands in turn). Every answer is checked and every insert counted in the
// database afterwards; a lost or wrong answer stops the run with an error. Reports the rate and
// the latency percentiles of one query.
#include "fixtures/EventPump.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One run makes 200 x 100 = 20000 queries, half of them result sets and half inserts.
constexpr int Clients = 200;
constexpr int QueriesPerClient = 100;
constexpr int ItemRows = 20;
constexpr int QueryWaitSeconds = 60; // bounds every request

// Prepares the database in one transaction. LOAD_ITEMS is registered twice, as action 64 for the
// SELECT and action 16 for the INSERT, and the action sent by RunQuery picks between them. The IDs
// run from 1 to ItemRows without a gap, and RunQuery relies on that: ID <= 12 must give exactly 12
// rows, the last with ID 12.
QString Setup(const QString &Db, const QString &Login)
{
    return ExecSql(Db, QStringLiteral(
        "BEGIN;"
        "CREATE TABLE load_items(ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        "  INSERT INTO load_items(ID, NAME) SELECT i, 'položka ' || i FROM n;"
        "CREATE TABLE load_notes(ID INTEGER PRIMARY KEY, CLIENT INTEGER NOT NULL, SEQ INTEGER NOT NULL,"
        "  OWNER INTEGER NOT NULL);"
        "INSERT INTO named_queries(name, action, sql) VALUES"
        "  ('LOAD_ITEMS', 64, 'SELECT ID, NAME FROM load_items WHERE ID <= :MAXID /*WHERE*/ ORDER BY ID'),"
        "  ('LOAD_ITEMS', 16, 'INSERT INTO load_notes(CLIENT, SEQ, OWNER) VALUES (:CLIENT, :SEQ, :XXXUID)');"
        "INSERT INTO query_grants(query_name, user_id) SELECT 'LOAD_ITEMS', id FROM users WHERE login = '%2';"
        "COMMIT;").arg(ItemRows).arg(Login));
}

// Control parameters common to both kinds of query; the caller adds the parameters of its own SQL
// afterwards.
void AddControlParams(TZpParams *P, int Action, bool ResultSet)
{
    AddNamedQueryControls(P, QStringLiteral("LOAD_ITEMS"), Action, ResultSet);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_TIMEOUT"), ptInput)->SetAsInteger(QueryWaitSeconds);
}

// One query of the mix; an empty text when its answer is right.
QString RunQuery(TRudeIONativeClientWire *Wire, int Client, int Seq)
{
    try {
        // Even numbers read and odd ones insert, so each client alternates, beginning with a read.
        if (Seq % 2 == 0) {
            // Stays within 1 to ItemRows, so no result set is empty, and varies between clients:
            // client 7 with query 4 asks for 1 + 11 % 20 = 12 rows.
            const int maxId = 1 + (Client + Seq) % ItemRows;
            TRemoteQuery query(Wire);
            TRudeIOServerMethodDataSet &ds = query.DS;
            AddControlParams(ds.Params(), 64, true);
            ds.Params()->CreateParam(ftInteger, QStringLiteral("MAXID"), ptInput)->SetAsInteger(maxId);
            ds.Open();
            // An open that returns normally can still carry a refusal in the parameters, so the
            // result code is checked before the rows.
            const int result = ds.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
            if (result != 0)
                return QStringLiteral("result set: QUERY_RESULT %1 %2")
                    .arg(result)
                    .arg(ds.Params()->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString());
            if (ds.RecordCount() != maxId)
                return QStringLiteral("result set: %1 rows instead of %2").arg(ds.RecordCount()).arg(maxId);
            // The row count alone would not notice wrong rows. With ORDER BY ID the last one has
            // to carry the limit itself.
            ds.Last();
            if (ds.FieldByName(QStringLiteral("ID"))->AsInteger() != maxId)
                return QStringLiteral("result set: wrong last row");
            return {};
        }
        TRudeIOExecServerMethod m;
        m.SetRudeClientWire(Wire);
        AddControlParams(m.Params(), 16, false);
        // Starts at -1, so the check for a positive ID below also catches an answer that never
        // filled it in.
        m.Params()->CreateParam(ftInteger, QStringLiteral("QUERY_LASTID"), ptInputOutput)->SetAsInteger(-1);
        m.Params()->CreateParam(ftInteger, QStringLiteral("CLIENT"), ptInput)->SetAsInteger(Client);
        m.Params()->CreateParam(ftInteger, QStringLiteral("SEQ"), ptInput)->SetAsInteger(Seq);
        m.Execute();
        const int result = m.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
        if (result != 0)
            return QStringLiteral("command: QUERY_RESULT %1 %2")
                .arg(result)
                .arg(m.Params()->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString());
        if (m.Params()->ParamByName(QStringLiteral("QUERY_LASTID"))->AsInteger() <= 0)
            return QStringLiteral("command: no QUERY_LASTID");
        return {};
    } catch (const Exception &e) {
        // RunQuery runs on plain std::thread workers, where an exception leaving the thread
        // function would end the whole program. It becomes an error text like any other wrong
        // answer.
        return QStringLiteral("exception: ") + e.Message;
    }
}

void BM_ZephroServerLoad(benchmark::State &state)
{
    TZephroServerFixture::TOptions o;
    o.Login = QStringLiteral("zatez");
    o.FileStore = false;
    // The lambda holds its own copy of the login and doesn't depend on the options object.
    o.Setup = [login = o.Login](const QString &Db) { return Setup(Db, login); };
    TZephroServerFixture server(o);
    if (!server.Ok()) {
        state.SkipWithError(("server did not start: " + server.Error()).toStdString().c_str());
        return;
    }
    // Declared after the server, so on an early return the wires are destroyed before the server
    // they talk to.
    std::vector<std::unique_ptr<TRudeIONativeClientWire>> wires;
    for (int i = 0; i < Clients; ++i) {
        auto w = std::make_unique<TRudeIONativeClientWire>();
        w->SetAddress(server.Address());
        w->SetPort(server.Port());
        w->SetUseSSL(true);
        w->ClientSocket()->SetSSLCAFile(server.CaCert().toLocal8Bit());
        w->SetCompression(acRudeZLib);
        w->SetUserName(ToAnsi(o.Login));
        w->SetPassword(ToAnsi(o.Password));
        w->SetActive(true);
        wires.push_back(std::move(w));
    }
    // Logging in stays out of the measured time. The limit of 120000 ms is for all clients
    // together, not for each.
    if (!PumpUntil([&] { return std::all_of(wires.begin(), wires.end(), [](auto &w) { return w->Authenticated(); }); },
                 120000)) {
        state.SkipWithError("not every client logged in");
        return;
    }

    std::vector<double> latencies, reads, writes; // ms
    // Guards the three latency lists and firstError while the client threads run.
    std::mutex lock;
    QString firstError;
    std::atomic<int> failures{0};
    for (auto _ : state) {
        latencies.clear();
        reads.clear();
        writes.clear();
        // Taken before the threads start, so that only the inserts of this round are counted.
        const qint64 notesBefore = QueryInt(server.DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM load_notes"));
        std::atomic<int> finished{0};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < Clients; ++c)
            threads.emplace_back([&, c] {
                // Each client collects its times in its own lists and merges them once at the end,
                // so waiting for the lock never slows its queries or shows up in a latency.
                std::vector<double> mine, mineReads, mineWrites;
                mine.reserve(QueriesPerClient);
                for (int q = 0; q < QueriesPerClient; ++q) {
                    const auto t0 = std::chrono::steady_clock::now();
                    // Thread c uses only wire c, so no wire is shared between threads. A failed
                    // query doesn't stop its client; the remaining ones still run.
                    const QString error = RunQuery(wires[size_t(c)].get(), c, q);
                    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                    mine.push_back(ms);
                    (q % 2 == 0 ? mineReads : mineWrites).push_back(ms);
                    if (!error.isEmpty()) {
                        std::lock_guard g(lock);
                        // The counter is raised under the lock together with the text, so
                        // firstError belongs to the first failure recorded and later ones don't
                        // overwrite it.
                        if (failures++ == 0)
                            firstError = QStringLiteral("client %1 query %2: %3").arg(c).arg(q).arg(error);
                    }
                }
                std::lock_guard g(lock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                reads.insert(reads.end(), mineReads.begin(), mineReads.end());
                writes.insert(writes.end(), mineWrites.begin(), mineWrites.end());
                // Comes after the merge, so once every client is counted all the latencies are in
                // the lists.
                ++finished;
            });
        // Whatever the wires hand to the user-interface thread gets delivered meanwhile.
        PumpUntil([&] { return finished.load() == Clients; }, 24 * 3600 * 1000);
        // After the joins no other thread is left, and the lists are read below without the lock.
        for (auto &t : threads)
            t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // UseManualTime makes this the reported time: from before the first thread starts until
        // the last one is joined.
        state.SetIterationTime(seconds);
        if (failures.load() > 0) {
            state.SkipWithError(QStringLiteral("%1 queries failed; first: %2").arg(failures.load()).arg(firstError)
                                    .toStdString().c_str());
            // Leaves the loop instead of returning, so the wires are still closed and the server
            // is still ended below.
            break;
        }
        const qint64 inserted = QueryInt(server.DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM load_notes")) - notesBefore;
        // Every odd query inserts one row, so 200 x 50 = 10000 new notes are expected. This finds
        // inserts that were acknowledged but never stored, or stored twice.
        if (inserted != qint64(Clients) * (QueriesPerClient / 2)) {
            state.SkipWithError(QStringLiteral("%1 inserts arrived instead of %2")
                                    .arg(inserted).arg(Clients * (QueriesPerClient / 2)).toStdString().c_str());
            break;
        }
        // Sorts the list in place and picks by position: of 20000 latencies p50 is index 10000 and
        // p99 index 19800. The min keeps p = 1 within the list.
        const auto pct = [](std::vector<double> &v, double p) {
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
        };
        state.counters["queries_per_s"] = double(latencies.size()) / seconds;
        state.counters["p50_ms"] = pct(latencies, 0.50);
        state.counters["p99_ms"] = pct(latencies, 0.99);
        // The last element is the maximum only because pct has just sorted this list, so this line
        // has to stay after the percentiles.
        state.counters["max_ms"] = latencies.back();
        // Result sets and inserting commands apart: the commands share SQLite's one writer.
        state.counters["read_p99_ms"] = pct(reads, 0.99);
        state.counters["write_p99_ms"] = pct(writes, 0.99);
    }
    // The clients disconnect before the server is told to stop, so its exit code reflects a
    // shutdown without their connections.
    wires.clear();
    if (server.Terminate() != 0)
        state.SkipWithError("the server did not end cleanly on SIGTERM");
}
// One iteration is already a full load of 20000 queries; the library would otherwise choose the
// number of repeats itself.
BENCHMARK(BM_ZephroServerLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A value set by the caller wins; otherwise the directory built into the program is used. It
    // has to be set before the benchmark creates the server fixture.
    if (!qEnvironmentVariableIsSet("ZP_TEST_BINARY_DIR"))
        qputenv("ZP_TEST_BINARY_DIR", ZP_BENCH_BINARY_DIR);
    // The application object has to exist before the benchmark runs, because this thread delivers
    // events while the clients work.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
