// Re-stacking after one panel's resize among 200 top-aligned panels (the step of a collapse, an
// expand or one animation tick) beside a QVBoxLayout placing 200 widgets of the same sizes after
// one of them changed its height. Each step flips the middle panel between two heights; both
// sides place every widget below it again and neither paints.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpResizeRealign.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr int cCount = 200, cW = 400, cH = 24, cBig = 60, cWindowH = cCount * cH + 200;

void ShowAndSettle(QWidget *W)
{
    W->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void BM_ResizePanel(benchmark::State &state)
{
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, cW, cWindowH);
    Form->DisableAlign();
    std::vector<TZpPanel *> Panels;
    for (int i = 0; i < cCount; ++i) {
        auto *P = new TZpPanel(Form.get());
        P->SetParent(Form.get());
        P->SetBounds(0, i * cH, cW, cH);
        P->SetAlign(alTop);
        P->SetCaption(QStringLiteral("Panel %1").arg(i + 1));
        Panels.push_back(P);
    }
    Form->EnableAlign();
    ShowAndSettle(Form.get());
    TZpPanel *Middle = Panels[cCount / 2];
    bool Big = false;
    for (auto _ : state) {
        Big = !Big;
        ResizePanel(Middle, Middle->Width(), Big ? cBig : cH, true);
    }
    state.counters["last_top"] = Panels.back()->Top();
}
BENCHMARK(BM_ResizePanel)->Unit(benchmark::kMicrosecond);

void BM_QVBoxLayout(benchmark::State &state)
{
    QWidget Window;
    Window.resize(cW, cWindowH);
    auto *Layout = new QVBoxLayout(&Window);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->setSizeConstraint(QLayout::SetNoConstraint);
    std::vector<QWidget *> Widgets;
    for (int i = 0; i < cCount; ++i) {
        auto *W = new QWidget(&Window);
        W->setFixedHeight(cH);
        Layout->addWidget(W);
        Widgets.push_back(W);
    }
    Layout->addStretch();
    ShowAndSettle(&Window);
    QWidget *Middle = Widgets[cCount / 2];
    bool Big = false;
    for (auto _ : state) {
        Big = !Big;
        Middle->setFixedHeight(Big ? cBig : cH);
        Layout->activate();
    }
    state.counters["last_top"] = Widgets.back()->y();
}
BENCHMARK(BM_QVBoxLayout)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
