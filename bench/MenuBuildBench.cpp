// The module menu from 5,000 server rows in random order, four levels deep: the records, the
// hidden tree, the main menu (with its menu bar) and the tree menu, beside a QStandardItemModel
// and a QMenu tree made of the same rows.
#include "WidgetBenchSupport.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uZephro.h"

#include "package/lists/ZpTreeView.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QMenu>
#include <QStandardItemModel>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// One shuffled table of rows, made once, is turned into menus in two ways. For the program's
// window, Records copies the rows into fresh records for each fill, FillTreeMenu builds the tree
// from them and CreateISMenu makes the menus from that tree, so the fill has to come first. The Qt
// case reads the same rows directly and places them in repeated passes. The window is shared by
// the benchmarks and keeps its tree from one to the next.
constexpr int cRows = 5000;

// A Parent of 0 means the top level, which is free for that use because ids start at 1. Groups
// have an empty Text.
struct TRow
{
    int Id;
    int Parent;
    QString Caption;
    QString Text;
};

// Ten groups of ten groups of ten groups, the rest leaves below those (every seventh a separator),
// shuffled.
std::vector<TRow> MakeRows()
{
    std::vector<TRow> Rows;
    int Id = 1;
    std::vector<int> Level{0};
    // The three rounds give groups 1 to 10, 11 to 110 and 111 to 1110, and Level ends up holding
    // the last thousand.
    for (int Depth = 0; Depth < 3; ++Depth) {
        std::vector<int> Next;
        for (int Parent : Level)
            for (int i = 0; i < 10; ++i) {
                Rows.push_back({Id, Parent, QStringLiteral("Skupina %1").arg(Id), QString()});
                Next.push_back(Id++);
            }
        Level = Next;
    }
    // The 3,890 leaves are dealt out to the third-level groups in turn: the first, id 1111, goes
    // under 111, and so does the one a thousand later. Each of those groups therefore has at least
    // three children.
    for (int i = 0; int(Rows.size()) < cRows; ++i) {
        const int Parent = Level[std::size_t(i) % Level.size()];
        Rows.push_back({Id, Parent, i % 7 == 3 ? QStringLiteral("-") : QStringLiteral("Modul %1").arg(Id),
                        QStringLiteral("cmdModLoad exDemoGrid id:%1").arg(Id)});
        ++Id;
    }
    // The fixed seed gives the same order on each run with the same standard library, so results
    // stay comparable.
    std::mt19937 Random(86);
    std::shuffle(Rows.begin(), Rows.end(), Random);
    return Rows;
}

// The table stays in place after the first call, so pointers to its rows remain valid.
const std::vector<TRow> &Rows()
{
    static const std::vector<TRow> R = MakeRows();
    return R;
}

struct TBench
{
    TBench()
    {
        // The log lists are set before the window is constructed, so they exist for whatever it
        // runs.
        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
        Window = std::make_unique<TFormMainZephro>();
        Window->Show();
    }
    std::unique_ptr<TFormMainZephro> Window;
};

TBench &Bench()
{
    // It is never deleted, so the window is not destroyed among the static objects at exit.
    static TBench *B = new TBench;
    return *B;
}

std::vector<std::unique_ptr<TRecTMI>> Records()
{
    std::vector<std::unique_ptr<TRecTMI>> Recs;
    Recs.reserve(Rows().size());
    for (const TRow &R : Rows()) {
        auto Rec = std::make_unique<TRecTMI>();
        Rec->ID_TreeMenuItem = R.Id;
        Rec->ID_Parent = R.Parent;
        Rec->Caption = R.Caption;
        Rec->Text = R.Text;
        // Groups get -999 and leaves 0. Separators count as leaves here, since they carry a
        // command text as well.
        Rec->ID_Library = R.Text.isEmpty() ? -999 : 0;
        Rec->Icon_Index = 24;
        Recs.push_back(std::move(Rec));
    }
    return Recs;
}

// The parts: the hidden tree alone; the main menu, bar and tree menu from it.
void BM_ZephroMenuParts(benchmark::State &State)
{
    TBench &B = Bench();
    for (auto _ : State) {
        if (State.range(0) == 0) {
            B.Window->FillTreeMenu(Records());
        } else {
            State.PauseTiming();
            // The tree may still be there from an earlier run; it is filled only when empty, with
            // the clock stopped, so that CreateISMenu alone is timed.
            if (!B.Window->ZpTreeView->Items()->Count())
                B.Window->FillTreeMenu(Records());
            State.ResumeTiming();
            B.Window->CreateISMenu();
        }
    }
}
BENCHMARK(BM_ZephroMenuParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZephroMenu(benchmark::State &State)
{
    TBench &B = Bench();
    for (auto _ : State) {
        // Making the records is part of the measured time, as it is in the tree-only case above.
        B.Window->FillTreeMenu(Records());
        B.Window->CreateISMenu();
    }
    State.counters["nodes"] = B.Window->ZpTreeView->Items()->Count();
    State.counters["passes"] = B.Window->MenuBuildPasses;
}
BENCHMARK(BM_ZephroMenu)->Unit(benchmark::kMillisecond);

void BM_QStandardItemModelAndQMenu(benchmark::State &State)
{
    for (auto _ : State) {
        QStandardItemModel Model;
        QMenu Menu;
        QHash<int, QStandardItem *> Items;
        QHash<int, QMenu *> Menus;
        // Children may come before their parents: placed in passes, as the rows arrive.
        std::vector<const TRow *> Left;
        for (const TRow &R : Rows())
            Left.push_back(&R);
        // Which rows have children (those become sub-menus).
        QHash<int, bool> HasChildren;
        for (const TRow &R : Rows())
            HasChildren.insert(R.Parent, true);
        while (!Left.empty()) {
            std::vector<const TRow *> Later;
            for (const TRow *R : Left) {
                // A parent not yet placed is missing from the hashes, and value() then returns
                // null, which sends the row to the next pass.
                QStandardItem *ParentItem = R->Parent ? Items.value(R->Parent) : Model.invisibleRootItem();
                QMenu *ParentMenu = R->Parent ? Menus.value(R->Parent) : &Menu;
                if (!ParentItem || !ParentMenu) {
                    Later.push_back(R);
                    continue;
                }
                auto *Item = new QStandardItem(R->Caption);
                Item->setData(R->Text);
                ParentItem->appendRow(Item);
                Items.insert(R->Id, Item);
                // Having children decides first, so a sub-menu is registered for each group and
                // its rows can find it later.
                if (HasChildren.contains(R->Id)) {
                    Menus.insert(R->Id, ParentMenu->addMenu(R->Caption));
                } else if (R->Caption == QLatin1String("-")) {
                    ParentMenu->addSeparator();
                } else {
                    ParentMenu->addAction(R->Caption)->setData(R->Text);
                }
            }
            // Each pass completes at least one more level, so four passes are enough. The loop
            // ends because every parent is itself among the rows.
            Left.swap(Later);
        }
        benchmark::DoNotOptimize(Model.rowCount());
    }
}
BENCHMARK(BM_QStandardItemModelAndQMenu)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
