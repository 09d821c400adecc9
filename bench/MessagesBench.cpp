// Cost of the user-interface thread's traffic: posted messages, sent messages and synchronised
// calls from a worker, and the locks and events the message layer takes on every frame.
#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

constexpr UINT WM_BENCH = WM_APP + 1;

// Posts a batch on the user-interface thread and delivers it.
void BM_PostAndDispatch(benchmark::State &State)
{
    const int Batch = static_cast<int>(State.range(0));
    long Received = 0;
    HWND Wnd = AllocateHWnd([&](TMessage &) { ++Received; });
    for (auto _ : State) {
        for (int I = 0; I < Batch; ++I)
            PostMessage(Wnd, WM_BENCH, WPARAM(I));
        while (PostedMessageCount() > 0)
            DispatchPostedMessages();
    }
    DeallocateHWnd(Wnd);
    State.SetItemsProcessed(State.iterations() * Batch);
    benchmark::DoNotOptimize(Received);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(1000);

// A worker posts, the user-interface thread spins its Qt loop until all arrived.
void BM_PostFromWorkerThroughQtLoop(benchmark::State &State)
{
    const long Batch = State.range(0);
    long Received = 0;
    HWND Wnd = AllocateHWnd([&](TMessage &) { ++Received; });
    for (auto _ : State) {
        Received = 0;
        std::thread Poster([&] {
            for (long I = 0; I < Batch; ++I)
                PostMessage(Wnd, WM_BENCH);
        });
        while (Received < Batch)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        Poster.join();
    }
    DeallocateHWnd(Wnd);
    State.SetItemsProcessed(State.iterations() * Batch);
}
BENCHMARK(BM_PostFromWorkerThroughQtLoop)->Arg(1000)->UseRealTime();

// Round trips of SendMessage from a worker to the user-interface thread.
void BM_SendFromWorker(benchmark::State &State)
{
    const long Batch = State.range(0);
    HWND Wnd = AllocateHWnd([](TMessage &M) { M.Result = LRESULT(M.WParam) + 1; });
    for (auto _ : State) {
        std::atomic<bool> Done{false};
        std::thread Sender([&] {
            for (long I = 0; I < Batch; ++I)
                benchmark::DoNotOptimize(SendMessage(Wnd, WM_BENCH, WPARAM(I)));
            Done = true;
        });
        while (!Done)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        Sender.join();
    }
    DeallocateHWnd(Wnd);
    State.SetItemsProcessed(State.iterations() * Batch);
}
BENCHMARK(BM_SendFromWorker)->Arg(1000)->UseRealTime();

void BM_CriticalSectionUncontended(benchmark::State &State)
{
    TCriticalSection Lock;
    for (auto _ : State) {
        Lock.Enter();
        Lock.Leave();
    }
}
BENCHMARK(BM_CriticalSectionUncontended);

void BM_EventSetAndWait(benchmark::State &State)
{
    TEvent Event(false, false);
    for (auto _ : State) {
        Event.SetEvent();
        benchmark::DoNotOptimize(Event.WaitFor(0));
    }
}
BENCHMARK(BM_EventSetAndWait);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
