// Line scrolling of the package's scrolling container holding 1,000 captioned panels beside a
// QScrollArea holding 1,000 labels of the same size and text: one step is a line down (a line
// step of 20 pixels, no smoothing) and the paint of what it uncovered, on both sides through the
// same flush of the window's pending paints. At the end of the content both go back to the top.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpScrollingWinControl.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace {

constexpr int cCount = 1000, cCols = 4, cW = 180, cH = 24, cGap = 6, cViewW = 800, cViewH = 400, cLine = 20;

QPoint CellAt(int i)
{
    return {cGap + i % cCols * (cW + cGap), cGap + i / cCols * (cH + cGap)};
}

// The window's pending paints, now.
void FlushPaints(QWidget *Window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QEvent Update(QEvent::UpdateRequest);
    QApplication::sendEvent(Window, &Update);
}

void ShowAndSettle(QWidget *W)
{
    W->show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void BM_ZpScrollingContainer(benchmark::State &state)
{
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, cViewW, cViewH);
    auto *S = new TZpScrollingWinControl(Form.get());
    S->SetParent(Form.get());
    S->SetAlign(alClient);
    S->SetColor(clWhite);
    S->DisableAutoRange();
    for (int i = 0; i < cCount; ++i) {
        auto *P = new TZpPanel(S);
        P->SetParent(S);
        P->SetBounds(CellAt(i).x(), CellAt(i).y(), cW, cH);
        P->SetCaption(QStringLiteral("Položka %1").arg(i + 1));
    }
    S->EnableAutoRange();
    S->VertScrollBar()->SetSmooth(false);
    S->VertScrollBar()->SetIncrement(cLine);
    ShowAndSettle(Form.get());
    const int Max = S->VertScrollBar()->CalcRange();
    for (auto _ : state) {
        if (S->VertScrollBar()->Position() >= Max)
            S->Perform(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        S->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        FlushPaints(Form.get());
    }
    state.counters["range"] = Max;
}
BENCHMARK(BM_ZpScrollingContainer)->Unit(benchmark::kMicrosecond);

void BM_QScrollArea(benchmark::State &state)
{
    QScrollArea Area;
    Area.resize(cViewW, cViewH);
    auto *Content = new QWidget;
    Content->setStyleSheet(QStringLiteral("background: white"));
    Content->resize(cGap + cCols * (cW + cGap), CellAt(cCount - 1).y() + cH + cGap);
    for (int i = 0; i < cCount; ++i) {
        auto *L = new QLabel(QStringLiteral("Položka %1").arg(i + 1), Content);
        L->setAlignment(Qt::AlignCenter);
        L->setAutoFillBackground(true);
        L->setStyleSheet(QStringLiteral("background: #F0F0F0"));
        L->setGeometry(QRect(CellAt(i), QSize(cW, cH)));
    }
    Area.setWidget(Content);
    Area.verticalScrollBar()->setSingleStep(cLine);
    ShowAndSettle(&Area);
    QScrollBar *Bar = Area.verticalScrollBar();
    for (auto _ : state) {
        if (Bar->value() >= Bar->maximum())
            Bar->triggerAction(QAbstractSlider::SliderToMinimum);
        Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        FlushPaints(&Area);
    }
    state.counters["range"] = Bar->maximum();
}
BENCHMARK(BM_QScrollArea)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
