// The buttons of a panel paint the panel under them (their parent shows through): a module's
// name panel of 1200 x 48 with its caption, and 7 buttons of 44 x 44 at its right. One
// paint of all the buttons as a window paints them in one pass (the panel paints once and each
// button takes its part) beside the same buttons each having the panel paint for it.
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpStyleComponent.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <vector>

namespace {

constexpr int cButtons = 7, cSide = 44;

struct TNamePanel
{
    std::unique_ptr<TForm> Form;
    TZpPanel *Panel = nullptr;
    std::vector<TControl *> Buttons;

    TNamePanel()
    {
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 1200, 100);
        Panel = new TZpPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 1200, 48);
        Panel->SetCaption(QStringLiteral("<B>Seznam osob</B> s filtrem a řazením na serveru."));
        for (int i = 0; i < cButtons; ++i) {
            auto *B = new TCustomControl(Form.get());
            B->SetParent(Panel);
            B->SetBounds(1200 - (cButtons - i) * (cSide + 4), 2, cSide, cSide);
            Buttons.push_back(B);
        }
        Form->Show();
    }

    void PaintButtons()
    {
        for (TControl *B : Buttons) {
            TBitmap32 Background(cSide, cSide);
            DrawParentImageOverItsColor(B, Rect(0, 0, cSide, cSide), Background);
            benchmark::DoNotOptimize(Background.Bits());
        }
    }
};

void BM_PanelButtonsBackgroundsInOnePass(benchmark::State &State)
{
    TNamePanel P;
    for (auto _ : State) {
        const TMouse::TPaintPassScope Pass;
        P.PaintButtons();
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * cButtons);
}
BENCHMARK(BM_PanelButtonsBackgroundsInOnePass)->Unit(benchmark::kMicrosecond);

// The counterpart: outside a pass the panel paints for each button.
void BM_PanelButtonsBackgroundsEachPaintingThePanel(benchmark::State &State)
{
    TNamePanel P;
    for (auto _ : State)
        P.PaintButtons();
    State.SetItemsProcessed(int64_t(State.iterations()) * cButtons);
}
BENCHMARK(BM_PanelButtonsBackgroundsEachPaintingThePanel)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    });
}
