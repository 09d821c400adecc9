#pragma once
// What the widget benchmarks share: the program's main, a shown widget settled, its pending paints
// done now, and a key pressed and released as the window system delivers it.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <vector>

namespace WidgetBench {

// A package form that keeps the DPI entry of its DPI.
class TBenchForm : public TForm, public IZpForm, public TZpCoreClient
{
public:
    explicit TBenchForm(int DPI) : TForm(nullptr), FDPI(DPI) {}
    ~TBenchForm() override
    {
        if (TZpCore *Core = GetZpCore(true))
            Core->RemoveFromStructures(this);
    }
    TZpDPIInfo *ZpCoreGetDPIInfo() override { return GetZpCore()->GetDPIInfoForDPI(FDPI); }

private:
    int FDPI;
};

// Runs the benchmarks the command line names, then frees the package's core; the exit code.
inline int RunBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeZpCore();
    return 0;
}

// The benchmark program: offscreen unless the caller chose a platform, DejaVu Sans 9 pt at 96 DPI
// as in the tests, then the benchmarks the command line names. Prepare runs once the application
// exists (an application font, icons).
inline int Main(int argc, char **argv, void (*Prepare)() = nullptr)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    SetDefaultFontName(QStringLiteral("DejaVu Sans"));
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    if (Prepare)
        Prepare();
    return RunBenchmarks(argc, argv);
}

inline void FlushPaints(QWidget *Window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QEvent Update(QEvent::UpdateRequest);
    QApplication::sendEvent(Window, &Update);
}

inline void Settle(QWidget *W)
{
    W->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

inline void Key(QWidget *W, int K, const QString &Text = {})
{
    QKeyEvent Down(QEvent::KeyPress, K, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &Down);
    QKeyEvent Up(QEvent::KeyRelease, K, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &Up);
}

// Milliseconds of the steady clock since T0.
inline double MsSince(std::chrono::steady_clock::time_point T0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
}

// The median and the 99th percentile of the latencies as the benchmark's counters.
inline void ReportLatency(benchmark::State &State, std::vector<double> &Ms)
{
    if (Ms.empty())
        return;
    std::sort(Ms.begin(), Ms.end());
    State.counters["median_ms"] = Ms[Ms.size() / 2];
    State.counters["p99_ms"] = Ms[std::min(Ms.size() - 1, Ms.size() * 99 / 100)];
}

} // namespace WidgetBench
