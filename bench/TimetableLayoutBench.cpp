// The timetable view's layout at the end of an update batch over 30,000 lesson blocks (5 days ×
// 40 groups × 150 blocks, with the default options: stretching and vertical joining on), and
// 1,000 block-text changes made without a batch (each one posts a full update that runs on its
// own) beside the same changes inside one batch.
#include "package/timetable/RozvrhView.h"

#include "TimetableBenchSupport.h"
#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int cDays = 5, cGroups = 40, cBlocks = 150;

struct TBenchView
{
    TBenchView()
    {
        Form.reset(NewForm<WidgetBench::TBenchForm>(96));
        Form->SetBounds(0, 0, 1000, 700);
        View = new TRozvrhView(Form.get());
        View->SetParent(Form.get());
        View->SetBounds(0, 0, 960, 660);
        Form->Show();
        View->BeginUpdate();
        TimetableBench::AddWeekHeaders(View, cDays, cGroups);
        // Lessons of 45 or 90 minutes starting on the quarter hours of the day, many overlapping.
        std::mt19937 Random(90);
        for (int D = 0; D < cDays; ++D)
            for (int G = 0; G < cGroups; ++G)
                for (int B = 0; B < cBlocks; ++B) {
                    TRozvrhDataItem *Item = View->AddDataItem(0, D, 0, G, 0);
                    const int Start = 7 * 60 + int(Random() % 44) * 15;
                    const int Length = Random() % 3 == 0 ? 90 : 45;
                    Item->SetCasOd(EncodeTime(Start / 60, Start % 60, 0, 0));
                    Item->SetCasDo(EncodeTime((Start + Length) / 60 % 24, (Start + Length) % 60, 0, 0));
                    TItemIDRec ID;
                    ID.ItemType = 1;
                    ID.ItemID = int(Random() % 400);
                    ID.ItemBlokID = B;
                    Item->SetItemID(ID);
                    Item->SetLineCC(QStringLiteral("Předmět %1").arg(B));
                    Items.push_back(Item);
                }
        View->EndUpdate();
        DispatchPostedMessages();
    }
    ~TBenchView()
    {
        Form.reset();
        DispatchPostedMessages();
    }

    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TRozvrhView *View = nullptr;
    std::vector<TRozvrhDataItem *> Items;
};

TBenchView &Shared()
{
    static TBenchView *View = new TBenchView;
    return *View;
}

void BM_LayOut30000Blocks(benchmark::State &State)
{
    TBenchView &B = Shared();
    for (auto _ : State) {
        B.View->BeginUpdate();
        B.View->EndUpdate();
    }
    State.counters["blocks"] = double(cDays * cGroups * cBlocks);
}
BENCHMARK(BM_LayOut30000Blocks)->Unit(benchmark::kMillisecond);

// Every change outside a batch: 1,000 posted full updates, each laid out on its own.
void BM_TextChanges1000Unbatched(benchmark::State &State)
{
    TBenchView &B = Shared();
    int Round = 0;
    for (auto _ : State) {
        ++Round;
        for (int I = 0; I < 1000; ++I) {
            B.Items[std::size_t(I) * 7]->SetLineLT(QStringLiteral("%1/%2").arg(Round).arg(I));
            DispatchPostedMessages();
        }
    }
}
BENCHMARK(BM_TextChanges1000Unbatched)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 1,000 changes inside one batch: one layout at its end.
void BM_TextChanges1000Batched(benchmark::State &State)
{
    TBenchView &B = Shared();
    int Round = 0;
    for (auto _ : State) {
        ++Round;
        B.View->BeginUpdate();
        for (int I = 0; I < 1000; ++I)
            B.Items[std::size_t(I) * 7]->SetLineLT(QStringLiteral("b%1/%2").arg(Round).arg(I));
        B.View->EndUpdate();
        DispatchPostedMessages();
    }
}
BENCHMARK(BM_TextChanges1000Batched)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
