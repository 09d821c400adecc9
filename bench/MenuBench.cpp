// A popup menu of 500 items measured and drawn: the package's popup menu, whose items are sized and
// painted by the menu painter through rich text, beside a plain QMenu with the same captions,
// shortcuts and icons. Each step builds the menu window, lays it out (sizeHint measures every
// item) and renders all of it; the repaint cases render a laid-out window again.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpMenu.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include <memory>
#include <vector>

namespace {

// One fixed list of item descriptions feeds both menus, so the two sides hold the same content:
// Specs makes it, and FillZp and FillQt turn it into calls on the package menu or on a QMenu.
// LayOutAndRender then sizes the window and paints it into an image kept between iterations. The
// package menu is filled once before the timed loop, which creates windows from it, while the
// QMenu measuring cases fill a new menu inside the loop. LoadIcons, handed to the shared main,
// fills the package's image list, and QtIcons makes the matching icons for Qt.
constexpr int cItems = 500, cIcons = 12;

// Index 3 gives number 4 with the longer ending and index 4 gives number 5 with the shorter one,
// so the captions differ in width.
QString Caption(int i)
{
    return QStringLiteral("Položka číslo %1 – %2").arg(i + 1).arg(i % 3 == 0 ? QStringLiteral("export do Excelu")
                                                                         : QStringLiteral("tisk"));
}

// Every twenty-fifth item a separator, every fiftieth a title; images and shortcuts on some.
struct TItemSpec
{
    QString Caption;
    int Image = -1;
    TShortCut Short = 0;
    bool Line = false, Title = false, Checked = false;
};

std::vector<TItemSpec> Specs()
{
    std::vector<TItemSpec> S;
    for (int i = 0; i < cItems; ++i) {
        TItemSpec Spec;
        // This test must come before the one for 25, which every multiple of 50 also passes: index
        // 50 becomes the title "Skupina 2", index 75 a separator. The list ends up with 10 titles,
        // 10 separators and 480 ordinary items.
        if (i % 50 == 0) {
            Spec.Title = true;
            Spec.Caption = QStringLiteral("Skupina %1").arg(i / 50 + 1);
        } else if (i % 25 == 0) {
            Spec.Line = true;
        } else {
            Spec.Caption = Caption(i);
            // Index 13 takes image 1 and index 16 takes none. The remainder stays below cIcons
            // because FillQt uses it to index its icon vector.
            Spec.Image = i % 4 == 0 ? -1 : i % cIcons;
            // Index 7 gets Ctrl+H, and so does index 189, so shortcuts are not unique. Zero stands
            // for no shortcut, which FillQt tests.
            Spec.Short = i % 7 == 0 ? ShortCut(WORD('A' + i % 26), {ssCtrl}) : 0;
            Spec.Checked = i % 11 == 0;
        }
        S.push_back(Spec);
    }
    return S;
}

void LoadIcons()
{
    TZpImageList *IL = GetZpCore()->GetDPIInfoForDPI(0)->GetCoreZpImageList(ilt16, false);
    const int Size = IL->Width();
    QImage Strip(Size * 200, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the gaps around the squares are made transparent
    // first.
    Strip.fill(0);
    QPainter P(&Strip);
    for (int i = 0; i < 200; ++i)
        P.fillRect(i * Size + 2, 2, Size - 4, Size - 4, QColor::fromHsv(i * 29 % 360, 160, 200));
    P.end();
    IL->LoadFromImage(Strip);
}

void FillZp(TZpPopupMenu &Menu)
{
    for (const TItemSpec &S : Specs()) {
        if (S.Title) {
            Menu.ItemFastAddTitle(S.Caption);
        } else if (S.Line) {
            Menu.ItemFastAddSeparator();
        } else {
            TMenuItem *I = Menu.ItemFastAdd(S.Caption, S.Image);
            I->SetShortCut(S.Short);
            I->SetChecked(S.Checked);
        }
    }
    Menu.RefreshMenu();
}

void FillQt(QMenu &Menu, const std::vector<QIcon> &Icons)
{
    for (const TItemSpec &S : Specs()) {
        if (S.Title) {
            Menu.addSection(S.Caption);
        } else if (S.Line) {
            Menu.addSeparator();
        } else {
            QAction *A = Menu.addAction(S.Caption);
            // An image of -1 would turn into a huge index in the cast, so such items must not
            // reach the vector.
            if (S.Image >= 0)
                A->setIcon(Icons[size_t(S.Image)]);
            if (S.Short)
                A->setShortcut(QKeySequence(ShortCutToText(S.Short)));
            if (S.Checked) {
                // A QAction shows a check mark only when it is checkable.
                A->setCheckable(true);
                A->setChecked(true);
            }
        }
    }
}

std::vector<QIcon> QtIcons()
{
    std::vector<QIcon> Icons;
    for (int i = 0; i < cIcons; ++i) {
        QPixmap Pix(16, 16);
        Pix.fill(Qt::transparent);
        QPainter P(&Pix);
        // The hue formula is the one in LoadIcons, so both sides draw square i in the same colour.
        P.fillRect(2, 2, 12, 12, QColor::fromHsv(i * 29 % 360, 160, 200));
        P.end();
        Icons.emplace_back(Pix);
    }
    return Icons;
}

// Lays the window out and renders all of it; the pixel count keeps the work from being dropped.
std::int64_t LayOutAndRender(QMenu &W, QImage &Target)
{
    const QSize S = W.sizeHint();
    W.resize(S);
    // The image is replaced only when the size changes, so iterations of equal size paint without
    // paying for a new one.
    if (Target.size() != S)
        Target = QImage(S, QImage::Format_ARGB32_Premultiplied);
    W.render(&Target);
    // One side is widened before the multiplication, so the product is computed in 64 bits.
    return std::int64_t(S.width()) * S.height();
}

void BM_ZpPopupMenu_MeasureAndDraw(benchmark::State &state)
{
    TZpPopupMenu Menu(nullptr);
    FillZp(Menu);
    QImage Target;
    std::int64_t Pixels = 0;
    for (auto _ : state) {
        // The window is destroyed at the end of the iteration, so its teardown is timed too.
        std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
        Pixels = LayOutAndRender(*W, Target);
        benchmark::DoNotOptimize(Target.constBits());
    }
    state.counters["pixels"] = double(Pixels);
}
BENCHMARK(BM_ZpPopupMenu_MeasureAndDraw)->Unit(benchmark::kMillisecond);

void BM_QMenu_MeasureAndDraw(benchmark::State &state)
{
    const std::vector<QIcon> Icons = QtIcons();
    QImage Target;
    std::int64_t Pixels = 0;
    for (auto _ : state) {
        QMenu W;
        // Filling is timed here, including the making of the item descriptions; the icons are
        // ready beforehand.
        FillQt(W, Icons);
        Pixels = LayOutAndRender(W, Target);
        benchmark::DoNotOptimize(Target.constBits());
    }
    state.counters["pixels"] = double(Pixels);
}
BENCHMARK(BM_QMenu_MeasureAndDraw)->Unit(benchmark::kMillisecond);

// Building the window and measuring every item, without drawing.
void BM_ZpPopupMenu_Measure(benchmark::State &state)
{
    TZpPopupMenu Menu(nullptr);
    FillZp(Menu);
    for (auto _ : state) {
        std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
        benchmark::DoNotOptimize(W->sizeHint());
    }
}
BENCHMARK(BM_ZpPopupMenu_Measure)->Unit(benchmark::kMillisecond);

void BM_QMenu_Measure(benchmark::State &state)
{
    const std::vector<QIcon> Icons = QtIcons();
    for (auto _ : state) {
        QMenu W;
        FillQt(W, Icons);
        benchmark::DoNotOptimize(W.sizeHint());
    }
}
BENCHMARK(BM_QMenu_Measure)->Unit(benchmark::kMillisecond);

void BM_ZpPopupMenu_Repaint(benchmark::State &state)
{
    TZpPopupMenu Menu(nullptr);
    FillZp(Menu);
    std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
    QImage Target;
    // This first pass gives the window its size and Target a matching image, so the loop times
    // painting alone.
    LayOutAndRender(*W, Target);
    for (auto _ : state) {
        W->render(&Target);
        benchmark::DoNotOptimize(Target.constBits());
    }
}
BENCHMARK(BM_ZpPopupMenu_Repaint)->Unit(benchmark::kMillisecond);

void BM_QMenu_Repaint(benchmark::State &state)
{
    const std::vector<QIcon> Icons = QtIcons();
    QMenu W;
    FillQt(W, Icons);
    QImage Target;
    LayOutAndRender(W, Target);
    for (auto _ : state) {
        W.render(&Target);
        benchmark::DoNotOptimize(Target.constBits());
    }
}
BENCHMARK(BM_QMenu_Repaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] {
        LoadIcons();
    });
}
