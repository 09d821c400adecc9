// Opening a module library in the main window against zephro-server over TLS on loopback, beside
// the bare load of the same library and its "CreateFrame". The main window's opening includes
// everything one click does: the program and module version queries, the file hash against the
// server's, the private copy, the load, "GetVer" and "GetType", hosting the frame as a tab with
// its settings read from the server and its notices, the module's grid opening its query on the
// server, and the paint of the window with the grid's first rows. The library is already in "Lib" (the first opening fetched it).
// The timetable and the study plan of the study views' demo modules are opened the same way, to
// their first painted view: the timetable's five queries loaded in one update batch and its
// blocks' texts fitted, the plan's headers, subjects and groups laid out.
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
#include "package/studyplan/StudPlanView.h"
#include "package/timetable/RozvrhView.h"
#include "package/visual/ZpPanel.h"
#include "platform/CodePage.h"
#include "platform/DynLib.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

const QString cLib = QStringLiteral("exDemoGrid");

struct TBench : TMainWindowBenchWire
{
    std::unique_ptr<TFormMainZephro> Window;
    TRecTMI *Rec = nullptr;
    TRecTMI *RozvrhRec = nullptr;
    TRecTMI *StudPlanRec = nullptr;
    QString Error;

    TBench()
    {
        Error = Start({"exDemoGrid", "exDemoRozvrh", "exDemoStudPlan"});
        if (!Error.isEmpty())
            return;
        // The demo list and the study views' data are the demo user's; the bench's user may read
        // them too.
        Error = ExecSql(Server->DatabasePath(),
                        QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT DISTINCT q.name, u.id FROM "
                                       "users u, named_queries q WHERE u.login = '%1' AND q.action = 64 AND (q.name = "
                                       "'Demo_Seznam' OR q.name LIKE 'Demo_Rozvrh_%' OR q.name LIKE 'Demo_StudPlan%')")
                            .arg(Options.Login));
        if (!Error.isEmpty())
            return;
        Window = std::make_unique<TFormMainZephro>();
        Window->loginAplikace = false;
        Window->SetClientWidth(Window->GetDPIpix(1000));
        Window->SetClientHeight(Window->GetDPIpix(700));
        Window->Show();
        Rec = MenuItem(1, cLib, QStringLiteral("Seznam osob"));
        RozvrhRec = MenuItem(2, QStringLiteral("exDemoRozvrh"), QStringLiteral("Rozvrh"));
        StudPlanRec = MenuItem(3, QStringLiteral("exDemoStudPlan"), QStringLiteral("Studijní plán"));
        // The first opening fetches the library into "Lib".
        for (TRecTMI *Item : {Rec, RozvrhRec, StudPlanRec}) {
            if (TRecLMB *R = Window->LoadDLLFrame(Item->WinFileName, Item, true, true, nullptr)) {
                Window->cmdModClose(QStringLiteral("CallCanClose:0 CloseModIndex:%1").arg(R->MID), nullptr);
            } else {
                Error = QStringLiteral("the first opening of %1 failed").arg(Item->FileName);
                return;
            }
        }
    }

    // The module menu's item of the library.
    TRecTMI *MenuItem(int Id, const QString &Lib, const QString &Caption)
    {
        auto Menu = std::make_unique<TRecTMI>();
        Menu->ID_Library = Id;
        Menu->Uni_Load = 3;
        Menu->FileName = Lib;
        Menu->WinFileName = Lib + QStringLiteral(".so");
        Menu->Ver = QStringLiteral("2025.1.3.0");
        Menu->Caption = Caption;
        TRecTMI *Out = Menu.get();
        Window->MenuRecords.push_back(std::move(Menu));
        return Out;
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

// One of the study views' modules opened as the menu opens it, to the window painted with the view;
// Check tells what the painted view shows (empty: nothing, the bench fails).
template <class TView>
void OpenStudyModule(benchmark::State &state, TRecTMI *TBench::*Item, const QString &ViewName,
                     const std::function<QString(TView *View)> &Check)
{
    TBench &B = Bench();
    if (!B.Error.isEmpty()) {
        state.SkipWithError(B.Error.toStdString().c_str());
        return;
    }
    TRecTMI *Rec = B.*Item;
    for (auto _ : state) {
        TRecLMB *R = B.Window->LoadDLLFrame(Rec->WinFileName, Rec, true, true, nullptr);
        if (!R) {
            state.SkipWithError("the opening failed");
            return;
        }
        // The frame's controls take their places from posted notices; then the window paints.
        Application->ProcessMessages();
        B.Window->Repaint();
        state.PauseTiming();
        auto *View = R->Frame ? dynamic_cast<TView *>(R->Frame->FindComponent(ViewName)) : nullptr;
        const QString Problem = View ? Check(View) : QStringLiteral("the module has no view");
        if (!Problem.isEmpty()) {
            state.SkipWithError(Problem.toStdString().c_str());
            return;
        }
        B.Window->cmdModClose(QStringLiteral("CallCanClose:0 CloseModIndex:%1").arg(R->MID), nullptr);
        state.ResumeTiming();
    }
}

void BM_MainWindowOpensExDemoRozvrh(benchmark::State &state)
{
    OpenStudyModule<TRozvrhView>(state, &TBench::RozvrhRec, QStringLiteral("Rozvrh"), [&](TRozvrhView *V) {
        // The blocks of the first day's first group, their texts fitted by the paint.
        int Blocks = 0, Fitted = 0;
        for (const TRozvrhViewLineData &Line : V->DataGetGroupData(0, 0, 0, 0)->LineData)
            for (TRozvrhDataItem *Item : Line.Items) {
                ++Blocks;
                Fitted += Item->LineTextPaintInfo().Prepared ? 1 : 0;
            }
        state.counters["first_group_blocks"] = Blocks;
        state.counters["fitted"] = Fitted;
        return Fitted > 0 ? QString() : QStringLiteral("no block of the timetable was painted");
    });
}
BENCHMARK(BM_MainWindowOpensExDemoRozvrh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowOpensExDemoStudPlan(benchmark::State &state)
{
    OpenStudyModule<TStudPlanView>(state, &TBench::StudPlanRec, QStringLiteral("StudPlan"), [&](TStudPlanView *V) {
        int Subjects = 0;
        for (int X = 0; X < V->SemesterID().size(); ++X)
            Subjects += int(V->SemesterInfo(X)->Data->size());
        state.counters["semesters"] = double(V->SemesterID().size());
        state.counters["rows"] = Subjects;
        const bool Painted = V->SemesterID().size() > 0 && V->SemesterInfo(0)->LastRect.Right > V->SemesterInfo(0)->LastRect.Left;
        return Painted && Subjects > 0 ? QString() : QStringLiteral("the study plan was not painted");
    });
}
BENCHMARK(BM_MainWindowOpensExDemoStudPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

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
