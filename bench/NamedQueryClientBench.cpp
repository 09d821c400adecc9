// The query client's open of a result set against zephro-server, beside a bare remote result set
// opening the same named query on the same logged-in wire: 250 rows of four columns fetched at
// once over TLS and zlib on loopback. The query client's case includes everything one call does:
// its own data module (given the wire by the main window), the control and caller parameters, the
// busy cursor and timing requests to the main window (here one that ignores them), the result
// check, and freeing the module.
#include "fixtures/EventPump.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/CodePage.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <optional>

namespace {

constexpr int Rows = 250;

QString Setup(const QString &Db, const QString &Login)
{
    return ExecSql(Db, QStringLiteral(
        "BEGIN;"
        "CREATE TABLE b_items(ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL, BORN DATE, SCORE REAL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        "  INSERT INTO b_items SELECT i, 'Příjmení Jméno ' || i, date('2000-01-01', '+' || i || ' days'), i * 1.5"
        "  FROM n;"
        "INSERT INTO named_queries(name, action, sql) VALUES"
        "  ('B_ITEMS', 64, 'SELECT ID, NAME, BORN, SCORE FROM b_items ORDER BY ID');"
        "INSERT INTO query_grants(query_name, user_id) SELECT 'B_ITEMS', id FROM users WHERE login = '%2';"
        "COMMIT;").arg(Rows).arg(Login));
}

// The main window as the query client needs it here: it gives each data module the wire and
// ignores the busy and timing requests.
class TBenchHost : public IZephroHost
{
public:
    explicit TBenchHost(TRudeIONativeClientWire *Wire)
        : FWire(Wire), FHandle(AllocateHWnd([this](TMessage &M) { Receive(M); }))
    {
        SetZephroHost(this);
    }
    ~TBenchHost() override
    {
        SetZephroHost(nullptr);
        DeallocateHWnd(FHandle);
    }
    HWND MainFormHandle() const override { return FHandle; }
    bool MainFormAlive() const override { return true; }
    void AddErrorLog(const QString &) override {}
    void AddDebugLog(const QString &) override {}
    QString GetZephroVer() override { return {}; }
    void SaveLogToFile(const QString &) override {}
    // The start-up and session operations play no part here.
    void GOCreate() override {}
    void ShowLoginSplash() override {}
    void SetTamsoServerInfo(const QString &) override {}
    void GOShow() override {}
    void ShowMainWindow() override {}
    void SetSizeAndPosition() override {}
    void SetAutomaticLogon() override {}
    void Start() override {}
    void Start2() override {}
    void RunMessageLoop() override {}
    void FreeMainWindow() override {}
    void GetHash(const QByteArray &) override {}
    void cmdAppSetIcon(const QString &) override {}
    void SetModuleColor(std::int32_t) override {}
    void InitEventCountDown() override {}

private:
    void Receive(TMessage &M)
    {
        if (M.Msg == WM_DMCREATE) {
            auto *Module = reinterpret_cast<TdmZpFrame *>(M.WParam);
            Module->smExec->SetRudeClientWire(FWire);
            Module->smResultSet->SetClientWire(FWire);
        }
    }
    TRudeIONativeClientWire *FWire;
    HWND FHandle;
};

struct TBench
{
    std::unique_ptr<TZephroServerFixture> Server;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    QString Error;

    TBench()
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
        Wire = std::make_unique<TRudeIONativeClientWire>();
        Wire->SetAddress(Server->Address());
        Wire->SetPort(Server->Port());
        Wire->SetUseSSL(true);
        Wire->ClientSocket()->SetSSLCAFile(Server->CaCert().toLocal8Bit());
        Wire->SetCompression(acRudeZLib);
        Wire->SetUserName(ToAnsi(o.Login));
        Wire->SetPassword(ToAnsi(o.Password));
        Wire->SetActive(true);
        if (!PumpUntil([&] { return Wire->Authenticated(); }))
            Error = QStringLiteral("no login");
    }
};

TBench &Bench()
{
    static TBench B;
    return B;
}

void BM_BareResultSetOpen(benchmark::State &state)
{
    TBench &B = Bench();
    if (!B.Error.isEmpty()) {
        state.SkipWithError(B.Error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        TRemoteQuery Q(B.Wire.get());
        TZpParams *P = Q.DS.Params();
        P->Clear();
        P->CreateParam(ftString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("B_ITEMS"));
        P->CreateParam(ftSmallint, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsSmallInt(64);
        P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(-1);
        P->CreateParam(ftInteger, QStringLiteral("QUERY_RIGHTS"), ptInputOutput)->SetAsInteger(0);
        P->CreateParam(ftString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
        Q.DS.SetOptions(TRudeDataSetOptionSet{soFetchBlobs});
        Q.DS.Open();
        if (Q.DS.RecordCount() != Rows || P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger() != 0) {
            state.SkipWithError("wrong answer");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_FastQueryOpen(benchmark::State &state)
{
    TBench &B = Bench();
    if (!B.Error.isEmpty()) {
        state.SkipWithError(B.Error.toStdString().c_str());
        return;
    }
    TBenchHost Host(B.Wire.get());
    for (auto _ : state) {
        TdmZpFrame *dm = new TdmZpFrame();
        const bool Ok = FastQueryOpen(dm, QStringLiteral("B_ITEMS"), qaView, {}, QString(), cFetchAll, true);
        const int Count = dm->smResultSet->RecordCount();
        DMCloseFreeAndNil(dm);
        if (!Ok || Count != Rows) {
            state.SkipWithError("wrong answer");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Run with --benchmark_enable_random_interleaving=true on a busy machine, so that both cases meet
// the same load; compare the medians.
BENCHMARK(BM_BareResultSetOpen)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(10);
BENCHMARK(BM_FastQueryOpen)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(10);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("ZP_TEST_BINARY_DIR"))
        qputenv("ZP_TEST_BINARY_DIR", ZP_BENCH_BINARY_DIR);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench().Wire.reset();
    Bench().Server.reset();
    return 0;
}
