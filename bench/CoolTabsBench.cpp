// The tab strip with 50 tabs (caption, close icon) at 144 DPI on a single scrolling line:
// the layout after a resize, a whole paint, and the repaint after one mouse move over a tab,
// beside a QTabBar with the same tabs (closable, scroll buttons, the font and icons at 144 DPI).
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <memory>

namespace {

// Three pairs of benchmarks put the same work on the two tab controls: a width change, a full
// render and a mouse move followed by a render. Each one builds its setup struct before the timed
// loop, so creating the tabs is not measured. The sizes here are device pixels shared by both
// setups, which also use the same captions and selected tab; change them together to keep the
// pairs comparable.
constexpr int cDPI = 144, cTabs = 50, cWidth = 1800, cHeight = 40;

using WidgetBench::TBenchForm;

// A 24-pixel icon strip with the close icon and the button arrows.
QImage Icons(int Size)
{
    QImage Img(Size * 32, Size * 19, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the cells that get no drawing must be cleared.
    Img.fill(Qt::transparent);
    QPainter P(&Img);
    P.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
    for (int Index : {106, 107, 359, 573}) {
        // The sheet has 32 cells in a row: index 573 is column 29, row 17, so with 24-pixel cells
        // its corner is at 696, 408. An index of 608 or more would fall outside the 19 rows.
        const int X = Index % 32 * Size, Y = Index / 32 * Size;
        P.drawLine(X + 6, Y + 6, X + Size - 6, Y + Size - 6);
        P.drawLine(X + Size - 6, Y + 6, X + 6, Y + Size - 6);
    }
    return Img;
}

// Builds the form first, as the strip needs it for owner and parent, then loads the icons for this
// DPI, fills the strip and shows the form last.
struct TStripSetup
{
    std::unique_ptr<TBenchForm> Form;
    TZpCoolTabs *Strip;
    TStripSetup()
    {
        Form = std::make_unique<TBenchForm>(cDPI);
        Form->SetBounds(0, 0, cWidth + 20, 200);
        Form->SetColor(TColor(0xF0F0F0));
        TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(cDPI);
        E->GetCoreZpImageList(ilt16, true)->LoadFromImage(Icons(E->GetDPIpix(16)));
        Strip = new TZpCoolTabs(Form.get());
        Strip->SetParent(Form.get());
        // Scales from 96 to 144 DPI, a factor of 1.5. The bounds are set afterwards because cWidth
        // and cHeight are already final pixels and must not be scaled again.
        Strip->ChangeScale(cDPI, 96);
        Strip->SetBounds(0, 0, cWidth, cHeight);
        for (int I = 0; I < cTabs; ++I)
            Strip->Tabs()->Add(QStringLiteral("Záložka %1").arg(I + 1));
        Strip->SetSelectedTabIndex(3);
        Form->Show();
    }
};

// Gives the QTabBar by hand what the strip gets from its DPI info, as the bar is not scaled here.
struct TBarSetup
{
    std::unique_ptr<QTabBar> Bar;
    TBarSetup()
    {
        Bar = std::make_unique<QTabBar>();
        QFont F(QStringLiteral("DejaVu Sans"));
        // 12 * 144 / 96 = 18 pixels, the height of a 9-point font at 144 DPI.
        F.setPixelSize(MulDiv(12, cDPI, 96));
        Bar->setFont(F);
        Bar->setIconSize(QSize(24, 24));
        Bar->setTabsClosable(true);
        Bar->setUsesScrollButtons(true);
        // Without this the bar could stretch its tabs to fill spare room instead of keeping their
        // own widths.
        Bar->setExpanding(false);
        for (int I = 0; I < cTabs; ++I)
            Bar->addTab(QStringLiteral("Záložka %1").arg(I + 1));
        Bar->setCurrentIndex(3);
        Bar->setAttribute(Qt::WA_Hover);
        Bar->resize(cWidth, cHeight);
        Bar->show();
    }
};

void BM_CoolTabsLayout(benchmark::State &state)
{
    TStripSetup S;
    int I = 0;
    // The width alternates between 1799 and 1800. The strip starts at 1800, so even the first step
    // is a real change; setting an unchanged width could skip the layout.
    for (auto _ : state)
        S.Strip->SetWidth(cWidth - (++I & 1));
}
BENCHMARK(BM_CoolTabsLayout)->Unit(benchmark::kMillisecond);

void BM_QTabBarLayout(benchmark::State &state)
{
    TBarSetup S;
    int I = 0;
    for (auto _ : state) {
        S.Bar->resize(cWidth - (++I & 1), cHeight);
        // A tab rectangle needs a finished layout, so any layout the resize left pending is done
        // inside the iteration.
        benchmark::DoNotOptimize(S.Bar->tabRect(0));
    }
}
BENCHMARK(BM_QTabBarLayout)->Unit(benchmark::kMillisecond);

void BM_CoolTabsPaint(benchmark::State &state)
{
    TStripSetup S;
    QImage Img(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        S.Strip->render(&Img);
}
BENCHMARK(BM_CoolTabsPaint)->Unit(benchmark::kMillisecond);

void BM_QTabBarPaint(benchmark::State &state)
{
    TBarSetup S;
    QImage Img(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        S.Bar->render(&Img);
}
BENCHMARK(BM_QTabBarPaint)->Unit(benchmark::kMillisecond);

// One mouse move onto the next tab and the repaint it asks for.
void BM_CoolTabsMouseMoveRepaint(benchmark::State &state)
{
    TStripSetup S;
    QImage Img(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    int I = 0;
    for (auto _ : state) {
        // The index runs 1 to 7, then 0, so each move lands on another tab than the one before.
        const TRect R = S.Strip->Tabs()->Items(++I % 8)->TabRect();
        S.Strip->Perform(WM_MOUSEMOVE, 0, PointToLParam({R.Left + 5, R.Top + 5}));
        // render draws the whole strip, however small the area the move invalidated.
        S.Strip->render(&Img);
    }
}
BENCHMARK(BM_CoolTabsMouseMoveRepaint)->Unit(benchmark::kMillisecond);

void BM_QTabBarMouseMoveRepaint(benchmark::State &state)
{
    TBarSetup S;
    QImage Img(cWidth, cHeight, QImage::Format_ARGB32_Premultiplied);
    int I = 0;
    for (auto _ : state) {
        const QRect R = S.Bar->tabRect(++I % 8);
        const QPointF P(R.left() + 5, R.top() + 5);
        QMouseEvent Move(QEvent::MouseMove, P, S.Bar->mapToGlobal(P), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(S.Bar.get(), &Move);
        // QTabBar follows the highlighted tab through hover events, so the mouse move alone would
        // not change it.
        QHoverEvent Hover(QEvent::HoverMove, P, S.Bar->mapToGlobal(P), P);
        QApplication::sendEvent(S.Bar.get(), &Hover);
        S.Bar->render(&Img);
    }
}
BENCHMARK(BM_QTabBarMouseMoveRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The font is set in a callback, because this function creates no QApplication itself.
    return WidgetBench::Main(argc, argv, [] {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    });
}
