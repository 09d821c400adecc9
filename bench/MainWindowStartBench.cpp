// From a verified login to a usable main window, against zephro-server with the demo menu over
// TLS on loopback: the window's steps after the login (settings from the server, the old settings
// record, the menu built and shown, the password checks, the automatic start that opens exLogin
// with its own query), the window painted and one key handled by the search box. Warm: the module
// library is already in "Lib"; cold: "Lib" is empty, so exLogin is fetched from the server first.
// The window itself exists before the login (it is the login splash) and is not timed.
#include "MainWindowBenchSupport.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/DmZephro.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpEdit.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

namespace {

struct TBench : TMainWindowBenchWire
{
    QString Error;

    TBench()
    {
        Error = Start({"exLogin", "exDemoGrid", "exDemoForm"});
        if (Error.isEmpty())
            ClientIsLogged = true;
    }

    void EmptyLib()
    {
        QDir Lib(DiskDirLib);
        for (const QString &F : Lib.entryList(QDir::Files))
            Lib.remove(F);
    }
};

TBench &Bench()
{
    static TBench *B = new TBench; // lives to the end: its wire outlasts the runs
    return *B;
}

// The window's steps from the verified login to a usable window; false when it did not open
// exLogin or take the key.
bool Start(TFormMainZephro &W)
{
    W.GOShow();
    W.ShowMainWindow();
    W.SetSizeAndPosition();
    W.Start();
    spousteniAplikace = false;
    W.Start2();
    W.Repaint();
    TZpEdit *Edit = W.ZpEditNewSearch;
    Edit->SetFocus();
    QKeyEvent Key(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QApplication::sendEvent(Edit, &Key);
    Application->ProcessMessages();
    return W.ListModule.size() == 1 && Edit->Text() == QLatin1String("d");
}

std::unique_ptr<TFormMainZephro> Splash()
{
    auto W = std::make_unique<TFormMainZephro>();
    W->GOCreate();
    W->ShowLoginSplash();
    spousteniAplikace = true;
    return W;
}

void Run(benchmark::State &state, bool Cold)
{
    TBench &B = Bench();
    if (!B.Error.isEmpty()) {
        state.SkipWithError(B.Error.toStdString().c_str());
        return;
    }
    // Warm: one start before the runs brings exLogin into "Lib".
    if (!Cold) {
        auto W = Splash();
        if (!Start(*W)) {
            state.SkipWithError("the first start failed");
            return;
        }
        W->CloseAllFrame(false);
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (Cold)
            B.EmptyLib();
        auto W = Splash();
        state.ResumeTiming();
        const bool Ok = Start(*W);
        state.PauseTiming();
        if (!Ok) {
            state.SkipWithError("the window did not open exLogin or take the key");
            return;
        }
        W->CloseAllFrame(false);
        W.reset();
        state.ResumeTiming();
    }
}

void BM_LoginToUsableWindowWarm(benchmark::State &state)
{
    Run(state, false);
}
BENCHMARK(BM_LoginToUsableWindowWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_LoginToUsableWindowCold(benchmark::State &state)
{
    Run(state, true);
}
BENCHMARK(BM_LoginToUsableWindowCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return RunMainWindowBenches(argc, argv, []() -> TMainWindowBenchWire & { return Bench(); });
}
