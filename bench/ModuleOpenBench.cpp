// Opening a module library in the main window against zephro-server over TLS on loopback, beside
// the bare load of the same library and its "CreateFrame". The main window's opening includes
// everything one click does: the program and module version queries, the file hash against the
// server's, the private copy, the load, "GetVer" and "GetType", hosting the frame as a tab with
// its settings read from the server and its notices, the module's grid opening its query on the
// server, and the paint of the window with the grid's first rows. The library is already in "Lib" (the first opening fetched it).
#include "MainWindowBenchSupport.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroServerFixture.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/DmZephro.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"

#include "package/dataset/ZpDataset.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "platform/CodePage.h"
#include "platform/DynLib.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString cLib = QStringLiteral("exDemoGrid");

struct TBench : TMainWindowBenchWire
{
    std::unique_ptr<TFormMainZephro> Window;
    TRecTMI *Rec = nullptr;
    QString Error;

    TBench()
    {
        Error = Start({"exDemoGrid"});
        if (!Error.isEmpty())
            return;
        // The demo list is the demo user's; the bench's user may read it too.
        Error = ExecSql(Server->DatabasePath(), QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT "
                                                               "'Demo_Seznam', id FROM users WHERE login = '%1'")
                                                    .arg(Options.Login));
        if (!Error.isEmpty())
            return;
        Window = std::make_unique<TFormMainZephro>();
        Window->loginAplikace = false;
        Window->SetClientWidth(Window->GetDPIpix(1000));
        Window->SetClientHeight(Window->GetDPIpix(700));
        Window->Show();
        auto Menu = std::make_unique<TRecTMI>();
        Menu->ID_Library = 1;
        Menu->Uni_Load = 3;
        Menu->FileName = cLib;
        Menu->WinFileName = cLib + QStringLiteral(".so");
        Menu->Ver = QStringLiteral("2025.1.3.0");
        Menu->Caption = QStringLiteral("Seznam osob");
        Rec = Menu.get();
        Window->MenuRecords.push_back(std::move(Menu));
        // The first opening fetches the library into "Lib".
        if (TRecLMB *R = Window->LoadDLLFrame(Rec->WinFileName, Rec, true, true, nullptr))
            Window->cmdModClose(QStringLiteral("CallCanClose:0 CloseModIndex:%1").arg(R->MID), nullptr);
        else
            Error = QStringLiteral("the first opening failed");
    }
};

TBench &Bench()
{
    static TBench *B = new TBench; // lives to the end: its window and wire outlast the runs
    return *B;
}

void BM_MainWindowOpensExDemoGrid(benchmark::State &state)
{
    TBench &B = Bench();
    if (!B.Error.isEmpty()) {
        state.SkipWithError(B.Error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        TRecLMB *R = B.Window->LoadDLLFrame(B.Rec->WinFileName, B.Rec, true, true, nullptr);
        if (!R) {
            state.SkipWithError("the opening failed");
            return;
        }
        B.Window->Repaint();
        state.PauseTiming();
        // The painted tab shows the module's grid over its first rows.
        TZpDataSet *Rows = R->Frame ? R->Frame->MainDataSet() : nullptr;
        if (!Rows || !Rows->Active() || Rows->RecordCount() == 0) {
            state.SkipWithError("the module's grid shows no rows");
            return;
        }
        state.counters["rows"] = double(Rows->RecordCount());
        if (auto *Grid = dynamic_cast<TCustomCoolDBGridImp *>(R->Frame->FindComponent(QStringLiteral("GridSeznam"))))
            state.counters["grid_rows"] = double(Grid->RowCount());
        B.Window->cmdModClose(QStringLiteral("CallCanClose:0 CloseModIndex:%1").arg(R->MID), nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowOpensExDemoGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

using TCreateFrame = void (*)(TWinControl *, TZpFrame **);

void BM_DynLibLoadAndCreateFrame(benchmark::State &state)
{
    TBench &B = Bench();
    if (!B.Error.isEmpty()) {
        state.SkipWithError(B.Error.toStdString().c_str());
        return;
    }
    const QString File = QDir(DiskDirLib).filePath(cLib + QStringLiteral(".so"));
    for (auto _ : state) {
        TDynLib Lib(File);
        TZpFrame *Frame = nullptr;
        Lib.RequireProcAs<TCreateFrame>("CreateFrame")(B.Window->PanelDock, &Frame);
        benchmark::DoNotOptimize(Frame);
        state.PauseTiming();
        delete Frame;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DynLibLoadAndCreateFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunMainWindowBenches(argc, argv, []() -> TMainWindowBenchWire & { return Bench(); });
}
