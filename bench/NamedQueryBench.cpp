// Named queries of one session on a file database seeded with the demo data: the 250-row list as
// the grid opens it (plain and with a filter and order), the client's user-data query, and an
// insert command with its own commit.
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/NamedQueries.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetParams.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

struct TBenchDb
{
    QTemporaryDir Dir;
    std::unique_ptr<zs::TNamedQuerySession> Session;

    TBenchDb()
    {
        const QString path = Dir.filePath(QStringLiteral("bench.db"));
        auto db = zs::TDatabase::Open(path, true);
        db->InitSchema();
        zs::SeedDemo(*db, QStringLiteral("bench"));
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
