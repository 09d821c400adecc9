// Load on the server end over loopback: 500 client wires, each on a connection of its own, make
// 200 server-method calls each (100,000 calls) against one server wire with its database
// plug-in. The method echoes a parameter and counts the calls of its session, so every reply
// is checked against its request: a lost, doubled or mismatched reply ends the run with an
// error. Counters: calls per second and the latency percentiles of one call.
// --benchmark_repetitions shows the spread between runs.
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/RudeIOServerMethods.h"
#include "package/messaging/RudeIOServerWire.h"
#include "platform/Messages.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int Wires = 500;
constexpr int CallsPerWire = 200;
constexpr int WarmUpCalls = 5;

using TClock = std::chrono::steady_clock;

// The session data module of one user: the method's events and the session's call count.
class TBenchSession : public TComponent
{
public:
    TBenchSession() : TComponent(nullptr)
    {
        auto *events = new TRudeIOServerMethodEvents(this);
        events->OnExecAction = [this](TObject *, TUserRecord *, TZpParams *Params, TZlibCompressLevel) {
            ++Calls;
            Params->ParamByName(QStringLiteral("B"))->SetAsString(Params->ParamByName(QStringLiteral("A"))->AsString());
            Params->ParamByName(QStringLiteral("N"))->SetAsInteger(Calls);
        };
    }
    int Calls = 0; // used by the worker of the session's connection only
};

// A self-signed certificate for 127.0.0.1, made with the openssl tool.
struct TBenchCertificate
{
    QTemporaryDir Dir;
    QString Key() const { return Dir.filePath(QStringLiteral("key.pem")); }
    QString Cert() const { return Dir.filePath(QStringLiteral("cert.pem")); }
    bool Make()
    {
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), Key(), QStringLiteral("-out"), Cert(),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

struct TServer
{
    TRudeIOSocketServerWire Wire;
    TRudeIODataBasePlugin Plugin;

    TServer(bool Tls, bool Zlib, const TBenchCertificate &Cert)
    {
        Wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        Wire.RudeSocketServer()->SetSoMaxCon(Wires);
        Wire.SetPort(0);
        Wire.SetDataBasePlugin(&Plugin);
        Wire.Compression = Zlib ? acRudeZLib : acNoCompression;
        Wire.UseSSL = Tls;
        Wire.SSLPrivateKeyFile = Cert.Key().toLocal8Bit();
        Wire.SSLCertificateFile = Cert.Cert().toLocal8Bit();
        Wire.OnClientLogin = [](TObject *, TRudeSocket *, TUserRecord *, const QString &, const QString &,
                                bool &Verified, TRudeParamList *) { Verified = true; };
        Wire.OnAssignPersisentSession = [](TObject *, TUserRecord *, TComponent *&Session, TRudeParamList *, bool &) {
            Session = new TBenchSession;
        };
        Wire.SetActive(true);
    }
    ~TServer() { Wire.SetActive(false); }
};

struct TClient
{
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    std::unique_ptr<TRudeIOExecServerMethod> Method;
};

bool PumpUntil(const std::function<bool()> &Done, int Ms)
{
    const auto end = TClock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
        if (TClock::now() > end)
            return false;
        DispatchPostedMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Args: TLS, zlib, client threads (the 500 wires are shared out among them).
void BM_ServerLoad(benchmark::State &state)
{
    const bool tls = state.range(0) != 0;
    const bool zlib = state.range(1) != 0;
    const int threads = int(state.range(2));
    TBenchCertificate cert;
    if (tls && !cert.Make()) {
        state.SkipWithError("openssl could not make the certificate");
        return;
    }
    TServer server(tls, zlib, cert);
    if (!server.Wire.GetActive()) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::vector<TClient> clients(Wires);
    for (int i = 0; i < Wires; ++i) {
        TClient &c = clients[std::size_t(i)];
        c.Wire = std::make_unique<TRudeIONativeClientWire>();
        c.Wire->SetAddress(QStringLiteral("127.0.0.1"));
        c.Wire->SetPort(server.Wire.Port());
        c.Wire->SetUserName(QByteArray("load") + QByteArray::number(i));
        c.Wire->SetAllowPasswordWithoutTLS(true);
        c.Wire->SetCompression(zlib ? acRudeZLib : acNoCompression);
        c.Wire->SetUseSSL(tls);
        c.Wire->ClientSocket()->SetSSLCAFile(cert.Cert().toLocal8Bit());
        c.Wire->SetActive(true);
        c.Method = std::make_unique<TRudeIOExecServerMethod>();
        c.Method->SetRudeClientWire(c.Wire.get());
        TZpParams *p = c.Method->Params();
        p->CreateParam(ftString, QStringLiteral("A"), ptInput);
        p->CreateParam(ftString, QStringLiteral("B"), ptOutput);
        p->CreateParam(ftInteger, QStringLiteral("N"), ptOutput);
        // A lost reply ends the wait after 10 s instead of 2 minutes.
        p->CreateParam(ftInteger, QStringLiteral("QUERY_TIMEOUT"), ptInput)->SetAsInteger(10);
    }
    const bool loggedIn = PumpUntil(
        [&] {
            return std::all_of(clients.begin(), clients.end(), [](const TClient &c) { return c.Wire->Authenticated(); });
        },
        60000);
    if (!loggedIn || server.Wire.UserList()->Count() != Wires) {
        state.SkipWithError("not every client logged in");
        return;
    }

    std::mutex m;
    std::vector<float> latencies; // microseconds
    latencies.reserve(std::size_t(Wires) * CallsPerWire);
    std::atomic<int> failures{0};
    QString firstFailure;
    // Calls First..Last-1 of every wire, shared out among the threads; a session's count of
    // calls must match the call's number. Latencies are kept when Record is set.
    const auto run = [&](int First, int Last, bool Record) {
        std::atomic<int> finished{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                std::vector<float> mine;
                mine.reserve(std::size_t(Wires / threads + 1) * std::size_t(Last - First));
                for (int call = First; call < Last && failures == 0; ++call) {
                    for (int w = t; w < Wires && failures == 0; w += threads) {
                        TClient &c = clients[std::size_t(w)];
                        const QString sent = QStringLiteral("w%1-c%2").arg(w).arg(call);
                        TZpParams *p = c.Method->Params();
                        p->ParamByName(QStringLiteral("A"))->SetAsString(sent);
                        p->ParamByName(QStringLiteral("B"))->Clear();
                        p->ParamByName(QStringLiteral("N"))->Clear();
                        QString failure;
                        const auto before = TClock::now();
                        try {
                            c.Method->Execute();
                            if (p->ParamByName(QStringLiteral("B"))->AsString() != sent ||
                                p->ParamByName(QStringLiteral("N"))->AsInteger() != call + 1)
                                failure = QStringLiteral("wire %1 call %2: sent %3, got %4 as call %5")
                                              .arg(w)
                                              .arg(call)
                                              .arg(sent, p->ParamByName(QStringLiteral("B"))->AsString())
                                              .arg(p->ParamByName(QStringLiteral("N"))->AsInteger());
                        } catch (const std::exception &E) {
                            failure = QStringLiteral("wire %1 call %2: %3").arg(w).arg(call).arg(QString::fromUtf8(E.what()));
                        }
                        if (Record)
                            mine.push_back(std::chrono::duration<float, std::micro>(TClock::now() - before).count());
                        if (!failure.isEmpty()) {
                            std::lock_guard g(m);
                            if (failures++ == 0)
                                firstFailure = failure;
                        }
                    }
                }
                std::lock_guard g(m);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                ++finished;
            });
        }
        // Posted notices of the wires go to this thread; keep delivering them meanwhile.
        while (finished < threads) {
            DispatchPostedMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (auto &th : pool)
            th.join();
    };
    // A few untimed calls first: the first calls of a fresh process pay for the allocator's
    // per-thread set-up.
    int next = 0;
    run(next, next + WarmUpCalls, false);
    next += WarmUpCalls;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = TClock::now();
        run(next, next + CallsPerWire, true);
        next += CallsPerWire;
        seconds += std::chrono::duration<double>(TClock::now() - start).count();
    }
    if (failures > 0) {
        static std::string message;
        message = QStringLiteral("%1 failed calls; first: %2").arg(int(failures)).arg(firstFailure).toStdString();
        state.SkipWithError(message.c_str());
        return;
    }
    const std::size_t calls = latencies.size();
    if (calls != std::size_t(Wires) * CallsPerWire * std::size_t(state.iterations())) {
        state.SkipWithError("not every call was made");
        return;
    }
    const auto percentile = [&](double P) {
        const std::size_t k = std::min(calls - 1, std::size_t(double(calls) * P));
        std::nth_element(latencies.begin(), latencies.begin() + std::ptrdiff_t(k), latencies.end());
        return double(latencies[k]) / 1000.0;
    };
    state.counters["calls"] = double(calls);
    state.counters["req_per_s"] = double(calls) / seconds;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = double(*std::max_element(latencies.begin(), latencies.end())) / 1000.0;
    // Every session counted exactly its own calls.
    int counted = 0;
    server.Wire.UserList()->LockList();
    for (int i = 0; i < server.Wire.UserList()->Count(); ++i)
        if (auto *s = dynamic_cast<TBenchSession *>(server.Wire.UserList()->GetUserRecord(i)->DatabaseSession()))
            counted += s->Calls;
    server.Wire.UserList()->UnLockList();
    if (std::size_t(counted) != std::size_t(next) * Wires)
        state.SkipWithError("the server counted another number of calls");
    for (TClient &c : clients) {
        c.Method.reset();
        c.Wire->SetActive(false);
    }
    PumpUntil([&] { return server.Wire.UserList()->Count() == 0; }, 30000);
}

// plain and zlib, one thread per wire; the same with ten wires per thread; TLS with zlib.
BENCHMARK(BM_ServerLoad)
    ->ArgNames({"tls", "zlib", "threads"})
    ->Args({0, 1, Wires})
    ->Args({0, 1, Wires / 10})
    ->Args({0, 0, Wires})
    ->Args({1, 1, Wires})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // 500 client and 500 server sockets, beside the program's own files.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
