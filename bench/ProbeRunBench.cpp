// How long the server search takes when no server answers, beside the run that must give a slow
// server its first second. The probe run (two candidates on loopback, as the development instance
// has a direct and a proxied one): both refused; one reachable and one refused; one reachable and
// one silent (a listener whose backlog is full, so its connect never completes), which keeps the
// first second and the poll after it. Then the reconnect dialog of a locked session with no
// server, from showing to its result 7; and the whole program without a server, from the start of
// its main block to its end, with the moment the box "Nebyl nalezen Aplikační server!" appears as
// a counter. Wall-clock time on the real clock.
#include "LoginTestSupport.h"
#include "fixtures/LoopbackListener.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/DmZephro.h"
#include "program/startup/Network.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/dlgTamsoLogin.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpPanel.h"
#include "platform/Threads.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QString Local(std::uint16_t Port)
{
    return QStringLiteral("127.0.0.1:%1").arg(Port);
}

// One probe run as the pool makes it (time-out 15 s, first second 1 s); waits for its time-out
// thread only when every probe has ended (a silent one keeps it for the whole time-out).
void ProbeRun(benchmark::State &State, const QStringList &Servers, bool Expected, TLoopbackListener *Open)
{
    for (auto _ : State) {
        const bool Reached = PingByConnect(Servers, {}, {}, QString(), {}, {}, 15000, 1000);
        if (Reached != Expected)
            State.SkipWithError("unexpected result");
        State.PauseTiming();
        if (Open)
            Open->Drain();
        State.ResumeTiming();
    }
}

void BM_ProbeRun_BothRefused(benchmark::State &State)
{
    const QStringList Servers = {Local(TLoopbackListener::RefusedPort()), Local(TLoopbackListener::RefusedPort())};
    ProbeRun(State, Servers, false, nullptr);
    while (ThreadCount.load() > 0)
        Sleep(10);
}

void BM_ProbeRun_ReachableAndRefused(benchmark::State &State)
{
    TLoopbackListener Open(false);
    ProbeRun(State, {Local(Open.Port), Local(TLoopbackListener::RefusedPort())}, true, &Open);
    while (ThreadCount.load() > 0)
        Sleep(10);
}

void BM_ProbeRun_ReachableAndSilent(benchmark::State &State)
{
    TLoopbackListener Open(false);
    TLoopbackListener Silent(true);
    ProbeRun(State, {Local(Open.Port), Local(Silent.Port)}, true, &Open);
    // The silent probes are stopped by their time-out threads, 15 s after each run.
    while (ThreadCount.load() > 0)
        Sleep(100);
}

// The reconnect dialog of a locked session with no server: shown modally until it ends with 7.
void BM_ReconnectWithoutServer(benchmark::State &State)
{
    TZephroDeployment Nowhere = TZephroDeployment::LoadFromText(
        QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n")
            .arg(TLoopbackListener::RefusedPort()),
        QStringLiteral("bench"));
    gSelectedDatabase.Deployment = &Nowhere;
    GetParamsZephro({QStringLiteral("/tv")});
    TZephroHostDouble Host;
    TdmZephro Dm(nullptr);
    for (auto _ : State) {
        auto *D = new TDialogTamsoLogin(nullptr);
        D->AfterConstruction();
        D->ZpPanelButtons->SetVisible(false);
        if (D->ShowModal() != 7)
            State.SkipWithError("the reconnect did not end with 7");
        State.PauseTiming();
        D->BeforeDestruction();
        delete D;
        State.ResumeTiming();
    }
    while (ThreadCount.load() > 0)
        Sleep(10);
    gSelectedDatabase.Deployment = nullptr;
}

// The program's main block with a name and password from a switch file and no server: the search
// gives up with the box, the database-error page is left with "Ukončit Zephro", the program shuts
// down.
void BM_ZephroMainWithoutServer(benchmark::State &State)
{
    QTemporaryDir Folder;
    const QStringList Args = {QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"),
                              QStringLiteral("/b:") + SwitchFile(Folder.path(), QStringLiteral("/u:novak /p:heslo"))};
    TZephroDeployment Nowhere = TZephroDeployment::LoadFromText(
        QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n")
            .arg(TLoopbackListener::RefusedPort()),
        QStringLiteral("bench"));
    double MessageMs = 0;
    for (auto _ : State) {
        TLoginGuard Guard;
        gSelectedDatabase.Deployment = &Nowhere;
        TZephroHostDouble Host;
        TMsgBoxResponder Boxes;
        QElapsedTimer Clock;
        Boxes.Default = [&](const TMsgBoxResponder::TBox &B) {
            MessageMs += double(Clock.elapsed());
            return TMsgBoxResponder::ResultOf(B.Default);
        };
        TModalForms Modal([](TCustomForm *F) {
            if (auto *D = dynamic_cast<TDialogLogin *>(F))
                D->ZpImBtnCloseApp->Press();
        });
        Clock.start();
        ZephroMain(Args, Host, Folder.path());
        if (Boxes.Boxes.size() != 1)
            State.SkipWithError("no box about the missing server");
    }
    State.counters["message_ms"] = benchmark::Counter(MessageMs / double(State.iterations()));
}

} // namespace

BENCHMARK(BM_ProbeRun_BothRefused)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_ProbeRun_ReachableAndRefused)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_ProbeRun_ReachableAndSilent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReconnectWithoutServer)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_ZephroMainWithoutServer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
