// One repaint of 300 bordered windowed package controls (120 x 24, the client edge of a single
// border with Ctl3D; and a variant with a bevel, a border width and both scroll bars) beside 300
// QFrame-bordered QWidgets of the same size (a sunken two-pixel panel), each set rendered whole
// into the same kind of image.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QWidget>

#include <memory>

namespace {

// The grid has 300 / 15 = 20 full rows. Keep cCount a multiple of cCols: WholeSize rounds the rows
// down, so a 301st control would start at y = 560, just below the image.
constexpr int cCount = 300, cCols = 15, cW = 120, cH = 24, cGap = 4;

// Fills row by row with a pitch of 124 x 28. Control 17 is in column 2 of row 1, at (248, 28).
QPoint CellAt(int i)
{
    return {i % cCols * (cW + cGap), i / cCols * (cH + cGap)};
}

// 15 x 124 by 20 x 28 gives 1860 x 560, used for both the window and the image.
QSize WholeSize()
{
    return {cCols * (cW + cGap), (cCount / cCols) * (cH + cGap)};
}

// Creates and shows all controls before the loop, so only rendering is timed. Heavy selects the
// bevel, border width and scroll bars; otherwise the controls get the plain single border.
void RepaintPackageControls(benchmark::State &state, bool Heavy)
{
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, WholeSize().width(), WholeSize().height());
    Form->SetColor(TColor(0xF0F0F0));
    for (int i = 0; i < cCount; ++i) {
        auto *C = new TZpWinControlWithCanvas(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(CellAt(i).x(), CellAt(i).y(), cW, cH);
        C->SetColor(clWhite);
        if (Heavy) {
            C->SetBevelKind(bkTile);
            C->SetBevelInner(bvNone);
            C->SetBevelOuter(bvLowered);
            C->SetBorderWidth(2);
            // Adds the scroll bar bits to the style already set and passes the extended style back
            // unchanged.
            C->SetWindowStyle(C->WindowStyle() | WS_VSCROLL | WS_HSCROLL, C->WindowExStyle());
        } else {
            C->SetBorderStyle(bsSingle);
        }
    }
    Form->Show();
    QImage Img(WholeSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Form->render(&Img);
        benchmark::DoNotOptimize(Img.constBits());
    }
    // Counts controls and not repaints, so the rate is per control and comparable with the QFrame
    // case.
    state.SetItemsProcessed(int64_t(state.iterations()) * cCount);
}

void BM_ZpWinControlClientEdge(benchmark::State &state)
{
    RepaintPackageControls(state, false);
}
BENCHMARK(BM_ZpWinControlClientEdge)->Unit(benchmark::kMillisecond);

void BM_ZpWinControlBevelBorderScrollBars(benchmark::State &state)
{
    RepaintPackageControls(state, true);
}
BENCHMARK(BM_ZpWinControlBevelBorderScrollBars)->Unit(benchmark::kMillisecond);

void BM_QFrameSunkenPanel(benchmark::State &state)
{
    QWidget Container;
    Container.resize(WholeSize());
    Container.setAutoFillBackground(true);
    for (int i = 0; i < cCount; ++i) {
        auto *F = new QFrame(&Container);
        F->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        F->setLineWidth(2);
        // Filling the background and the white Window colour below give the frames the same white
        // area to paint as the package controls have.
        F->setAutoFillBackground(true);
        QPalette Pal = F->palette();
        Pal.setColor(QPalette::Window, Qt::white);
        F->setPalette(Pal);
        F->setGeometry(QRect(CellAt(i), QSize(cW, cH)));
    }
    Container.show();
    QImage Img(WholeSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Container.render(&Img);
        benchmark::DoNotOptimize(Img.constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCount);
}
BENCHMARK(BM_QFrameSunkenPanel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
