// Named queries of one session on a file database seeded with the demo data: the 250-row list as
// the grid opens it (plain and with a filter and order), the client's user-data query, and an
// insert command with its own commit. And the server's own share of a grid's first screen
// without the network: the fetch benches' 100,000 rows opened in packets of 160 with their row
// count, the definitions and the first packet packed as the server end sends them, and closed.
#include "BenchRows.h"

#include "server/Database.h"
#include "server/DemoData.h"
#include "server/NamedQueries.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOPack.h"
#include "package/messaging/RudeIOZLib.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// A new database at Path with the server's schema and the demo data.
std::unique_ptr<zs::TDatabase> SeededDb(const QString &Path)
{
    auto db = zs::TDatabase::Open(Path, true);
    db->InitSchema();
    zs::SeedDemo(*db, QStringLiteral("bench"));
    return db;
}

struct TBenchDb
{
    QTemporaryDir Dir;
    std::unique_ptr<zs::TNamedQuerySession> Session;

    TBenchDb()
    {
        const QString path = Dir.filePath(QStringLiteral("bench.db"));
        auto db = SeededDb(path);
        Session = std::make_unique<zs::TNamedQuerySession>(zs::TDatabase::Open(path),
                                                           *zs::FindUser(*db, QStringLiteral("demo")));
    }
};

TBenchDb &Db()
{
    static TBenchDb db;
    return db;
}

std::unique_ptr<TZpParams> Request(const QString &Name, int Action, bool ResultSet)
{
    auto p = std::make_unique<TZpParams>(nullptr);
    p->CreateParam(ftString, QStringLiteral("QUERY_NAME"), ptInput)->SetValue(Variant(Name));
    p->CreateParam(ftSmallint, QStringLiteral("QUERY_ACTION"), ptInput)->SetValue(Variant(Action));
    p->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetValue(Variant(ResultSet ? -1 : 0));
    p->CreateParam(ftString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetValue(Variant(QString()));
    p->CreateParam(ftInteger, ResultSet ? QStringLiteral("QUERY_ROWS") : QStringLiteral("QUERY_LASTID"),
                   ptInputOutput)
        ->SetValue(Variant(-1));
    return p;
}

void Check(TZpParams *P, benchmark::State &State)
{
    if (P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger() != 0)
        State.SkipWithError(P->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString().toUtf8().constData());
}

void BM_DemoList(benchmark::State &State)
{
    const bool filtered = State.range(0) != 0;
    for (auto _ : State) {
        auto p = Request(QString::fromLatin1(zs::cDemoListQuery), 64, true);
        if (filtered) {
            p->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput)
                ->SetValue(Variant(QStringLiteral(" AND lower(prijmeni) LIKE '%a%'")));
            p->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput)
                ->SetValue(Variant(QStringLiteral(" , prijmeni DESC")));
        }
        std::unique_ptr<TZpDataSet> ds(Db().Session->Open(p.get()));
        Check(p.get(), State);
        benchmark::DoNotOptimize(ds.get());
    }
}
BENCHMARK(BM_DemoList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UserData(benchmark::State &State)
{
    for (auto _ : State) {
        auto p = Request(QStringLiteral("Global_GetUserData"), 80, true);
        p->CreateParam(ftInteger, QStringLiteral("XXXUID"), ptInput)->SetValue(Variant(0));
        std::unique_ptr<TZpDataSet> ds(Db().Session->Open(p.get()));
        Check(p.get(), State);
    }
}
BENCHMARK(BM_UserData)->Unit(benchmark::kMicrosecond);

void BM_InsertCommand(benchmark::State &State)
{
    for (auto _ : State) {
        auto p = Request(QStringLiteral("Demo_Osoba"), 16, false);
        for (const char *name : {"PRIJMENI", "JMENO", "OBOR"})
            p->CreateParam(ftString, QString::fromLatin1(name), ptInput)->SetValue(Variant(QStringLiteral("Test")));
        p->CreateParam(ftString, QStringLiteral("NAROZEN"), ptInput)->SetValue(Variant(QStringLiteral("2000-01-01 00:00:00")));
        p->CreateParam(ftInteger, QStringLiteral("ROCNIK"), ptInput)->SetValue(Variant(1));
        Db().Session->Execute(p.get());
        Check(p.get(), State);
    }
}
BENCHMARK(BM_InsertCommand)->Unit(benchmark::kMicrosecond);

struct TFirstScreenDb
{
    QTemporaryDir Dir;
    std::unique_ptr<zs::TNamedQuerySession> Session;

    TFirstScreenDb()
    {
        const QString path = Dir.filePath(QStringLiteral("rows.db"));
        auto db = SeededDb(path);
        db->Exec(QStringLiteral("BEGIN; CREATE TABLE b_rows(%1);"
                                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
                                "  INSERT INTO b_rows SELECT %3 FROM n; COMMIT")
                     .arg(QString::fromLatin1(BenchRows::ColumnList()))
                     .arg(BenchRows::Rows - 1)
                     .arg(QString::fromLatin1(BenchRows::SqlValues())));
        const zs::TUserInfo user = *zs::FindUser(*db, QStringLiteral("demo"));
        zs::PutNamedQuery(*db, QStringLiteral("B_ROWS"), 64, QStringLiteral("SELECT * FROM b_rows"));
        zs::GrantNamedQuery(*db, QStringLiteral("B_ROWS"), user.Id);
        // A connection as the server gives a session.
        Session = std::make_unique<zs::TNamedQuerySession>(zs::TDatabase::OpenForOneThread(path), user);
    }
};

constexpr int FirstPacket = 160;

// "B_ROWS" opened for a first packet of FirstPacket rows, as a grid's refresh asks for it
// (nullptr, the bench stopped with the error, when it fails).
std::unique_ptr<TZpDataSet> OpenFirstPacket(TFirstScreenDb &Db, benchmark::State &State)
{
    const zs::TNamedQuerySession::TResultDelivery delivery{true, true, FirstPacket};
    auto p = Request(QStringLiteral("B_ROWS"), 64, true);
    std::unique_ptr<TZpDataSet> ds(Db.Session->Open(p.get(), delivery));
    Check(p.get(), State);
    return ds;
}

void BM_StreamFirstPacket(benchmark::State &State)
{
    static TFirstScreenDb db;
    constexpr int packet = FirstPacket;
    for (auto _ : State) {
        std::unique_ptr<TZpDataSet> ds = OpenFirstPacket(db, State);
        if (!ds)
            break;
        benchmark::DoNotOptimize(PackFieldDefs(nullptr, ds.get()));
        benchmark::DoNotOptimize(RudePackDataSet_Protocol1(nullptr, ds.get(), packet, 0, true));
    }
}
BENCHMARK(BM_StreamFirstPacket)->Unit(benchmark::kMicrosecond);

// The same with the reply put together as the server end sends it: its message in parts and
// their stored zlib stream, ready for the socket.
void BM_StreamFirstReply(benchmark::State &State)
{
    static TFirstScreenDb db;
    constexpr int packet = FirstPacket;
    for (auto _ : State) {
        std::unique_ptr<TZpDataSet> ds = OpenFirstPacket(db, State);
        if (!ds)
            break;
        const std::vector<QByteArray> rows = dynamic_cast<TRudeRowSource &>(*ds).PackRowParts(dpMode1, packet);
        const std::vector<QByteArray> msg =
            ServerMessageToParts(1, 7, {PackFieldDefs(nullptr, ds.get())}, rows, {QByteArray(300, 'p'), true});
        TZLibStoredStream stream;
        ZLibStoredStream(msg, stream, false);
        benchmark::DoNotOptimize(stream.Pieces.data());
    }
}
BENCHMARK(BM_StreamFirstReply)->Unit(benchmark::kMicrosecond);

// That reply's message alone: a first packet's definitions, rows and parameters in its parts.
void BM_FirstReplyMessage(benchmark::State &State)
{
    static TFirstScreenDb db;
    constexpr int packet = FirstPacket;
    std::unique_ptr<TZpDataSet> ds = OpenFirstPacket(db, State);
    if (!ds)
        return;
    const std::vector<QByteArray> rows = dynamic_cast<TRudeRowSource &>(*ds).PackRowParts(dpMode1, packet);
    const QByteArray defs = PackFieldDefs(nullptr, ds.get()), params(300, 'p');
    for (auto _ : State)
        benchmark::DoNotOptimize(ServerMessageToParts(1, 7, {defs}, rows, {params, true}));
    qsizetype bytes = defs.size();
    for (const QByteArray &piece : rows) // the rows may come packed in several pieces
        bytes += piece.size();
    State.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_FirstReplyMessage);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
