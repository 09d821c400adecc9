// The timetable view under the mouse and the keys over 30,000 lesson blocks (5 days × 40 groups ×
// 150 blocks, the default options): one step of a drag selection (the hit test, the cell's
// rectangle, the block under it, the scroll into view), and moving 50 selected lesson blocks one
// box right and back with their events and the layout; beside them the counterparts they are
// made of, a one-pixel hit test and the layout of the same blocks alone.
#include "package/timetable/RozvrhView.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int cDays = 5, cGroups = 40, cBlocks = 150;

class TBenchRozvrhView : public TRozvrhView
{
public:
    using TRozvrhView::TRozvrhView;
    using TRozvrhView::HandleMouseMove;
};

struct TBenchView
{
    TBenchView()
    {
        Form.reset(NewForm<WidgetBench::TBenchForm>(96));
        Form->SetBounds(0, 0, 1000, 700);
        View = new TBenchRozvrhView(Form.get());
        View->SetParent(Form.get());
        View->SetBounds(0, 0, 960, 660);
        Form->Show();
        View->BeginUpdate();
        View->Clear();
        View->Weeks()->Add()->SetText(QStringLiteral("Týden"));
        for (int D = 0; D < cDays; ++D)
            View->Days()->Add()->SetZkratka(QStringLiteral("D%1").arg(D));
        TRozvrhSuperGroup *Super = View->SuperGroups()->Add();
        for (int G = 0; G < cGroups; ++G)
            Super->Groups()->Add()->SetZkratka(QString::number(G + 1));
        TTimeLine *Line = View->TimeLines()->Add();
        for (int H = 7; H < 19; ++H)
            Line->AddTimeBox(QString::number(H), H - 6, QStringLiteral("%1").arg(H, 2, 10, QLatin1Char('0')) + "00",
                QStringLiteral("%1").arg(H, 2, 10, QLatin1Char('0')) + "45");
        View->AddZeroRozvrh();
        std::mt19937 Random(92);
        int ID = 0;
        for (int D = 0; D < cDays; ++D)
            for (int G = 0; G < cGroups; ++G)
                for (int B = 0; B < cBlocks; ++B) {
                    TRozvrhDataItem *Item = View->AddDataItem(0, D, 0, G, 0);
                    // Whole boxes between 08:00 and 17:45, so that a block can move a box either way.
                    const int Start = 8 + int(Random() % 9);
                    const int Length = Random() % 3 == 0 ? 2 : 1;
                    Item->SetCasOd(EncodeTime(Start, 0, 0, 0));
                    Item->SetCasDo(EncodeTime(Start + Length - 1, 45, 0, 0));
                    TItemIDRec IDRec;
                    IDRec.ItemType = 1;
                    IDRec.ItemID = ++ID;
                    Item->SetItemID(IDRec);
                    Item->SetLineCC(QStringLiteral("Předmět %1").arg(B));
                    Items.push_back(Item);
                }
        View->EndUpdate();
        DispatchPostedMessages();
        View->SetOptions(View->Options() | TRozvrhOptions{rhoEditMode});
        DispatchPostedMessages();
    }
    ~TBenchView()
    {
        Form.reset();
        DispatchPostedMessages();
    }
    // The middle of a cell of day 0 (client coordinates).
    TPoint Cell(int Group, int Box)
    {
        const TRect R = View->GetDefinedRect(
            rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, Box, 0, 0, 0, Group, 0, -2), true);
        return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    }

    std::unique_ptr<WidgetBench::TBenchForm> Form;
    TBenchRozvrhView *View = nullptr;
    std::vector<TRozvrhDataItem *> Items;
};

TBenchView &Shared()
{
    static TBenchView *View = new TBenchView;
    return *View;
}

// One mouse step of a drag selection in edit mode: the pointer goes to the next cell, the
// selection's end follows it.
void BM_DragSelectStep(benchmark::State &State)
{
    TBenchView &B = Shared();
    TRozvrhView *V = B.View;
    V->SetXYOffset(TPoint(0, 0));
    const TPoint A = B.Cell(0, 2), C = B.Cell(0, 3), D = B.Cell(0, 4);
    V->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(A.X, A.Y));
    bool Toggle = false;
    for (auto _ : State) {
        const TPoint P = (Toggle = !Toggle) ? D : C;
        TMessage M{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(P.X, P.Y), 0};
        B.View->HandleMouseMove(M);
    }
    V->Perform(WM_LBUTTONUP, 0, MAKELPARAM(A.X, A.Y));
    V->ClearSelection();
    State.counters["blocks"] = double(cDays * cGroups * cBlocks);
}
BENCHMARK(BM_DragSelectStep)->Unit(benchmark::kMillisecond);

// The hit test alone at the same point: one walk clipped to one pixel.
void BM_HitTestAlone(benchmark::State &State)
{
    TBenchView &B = Shared();
    const TPoint P = B.Cell(0, 3);
    for (auto _ : State)
        B.View->DetectPointPosition(P);
}
BENCHMARK(BM_HitTestAlone)->Unit(benchmark::kMillisecond);

// The rectangle of one cell alone: one walk of the whole layout without its blocks.
void BM_CellRectAlone(benchmark::State &State)
{
    TBenchView &B = Shared();
    for (auto _ : State)
        benchmark::DoNotOptimize(
            B.View->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, 3, 0, 0, 0, 4, 0, -2), true));
}
BENCHMARK(BM_CellRectAlone)->Unit(benchmark::kMillisecond);

// The block of a line under a cell's rectangle alone.
void BM_LineAndRectToItemAlone(benchmark::State &State)
{
    TBenchView &B = Shared();
    const TRect R =
        B.View->GetDefinedRect(rdmToCell, rdmToCell, rdtData, rdtData, FocCoord(0, 3, 0, 0, 0, 4, 0, -2), true);
    for (auto _ : State)
        benchmark::DoNotOptimize(B.View->LineAndRectToItem(R, 0, 0, 0, 4, 0, 0));
}
BENCHMARK(BM_LineAndRectToItemAlone)->Unit(benchmark::kMillisecond);

// 50 selected lesson blocks one box right, then back, each with its events and the layout.
void BM_Move50SelectedBlocks(benchmark::State &State)
{
    TBenchView &B = Shared();
    TRozvrhView *V = B.View;
    V->ClearVyucovaniBlokSelection();
    for (int I = 0; I < 50; ++I)
        V->SelectVyucovaniBlok(B.Items[std::size_t(I) * 577]->ItemID());
    int Events = 0;
    V->OnItemMoved = [&Events](TRozvrhView *, TRozvrhDataItem *, int, TMoveSmer, bool) { ++Events; };
    bool Right = false;
    for (auto _ : State) {
        if ((Right = !Right))
            V->iMoveSelectedItemsToNextTime(true);
        else
            V->iMoveSelectedItemsToPrevTime(true);
    }
    // An odd count leaves the blocks a box to the right: back where the next run expects them.
    if (Right)
        V->MoveSelectedItemsToPrevTime();
    V->OnItemMoved = nullptr;
    V->ClearVyucovaniBlokSelection();
    State.counters["events/op"] = benchmark::Counter(double(Events) / double(State.iterations()));
}
BENCHMARK(BM_Move50SelectedBlocks)->Unit(benchmark::kMillisecond);

// The layout alone of the same blocks.
void BM_LayOutAlone(benchmark::State &State)
{
    TBenchView &B = Shared();
    for (auto _ : State) {
        B.View->BeginUpdate();
        B.View->EndUpdate();
    }
}
BENCHMARK(BM_LayOutAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
