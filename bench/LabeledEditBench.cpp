// One repaint of 200 labeled edits with rich labels (a bold and an italic word, the label left of
// the editing part inside the control's frame) beside 200 pairs of a rich-text QLabel and a
// QLineEdit of the same size and text, each set rendered whole into the same kind of image; and
// the construction of each set.
#include "package/controls/ZpEdit.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <memory>

namespace {

// Two builders, one for the package's form and one for a plain Qt container, place their controls
// on the same grid and show them. The repaint benchmarks build a set once before the timed loop
// and hand it to one shared render loop, so both sides are drawn by the same code. The creation
// benchmarks call the builder inside the loop instead. Each builder returns a unique_ptr to the
// top-level widget, which the caller then owns.
constexpr int cCount = 200, cCols = 5, cW = 250, cH = 21, cLabelW = 100, cGapX = 8, cGapY = 6;
const char *const cCaption = "<b>Příjmení</b> a <i>jméno</i>";
const char *const cValue = "Nováková Jana";

// Cells fill row by row: i % 5 is the column and i / 5 the row. Cell 7 is column 2 of row 1, so
// with a pitch of 258 by 27 pixels it starts at (516, 27).
QPoint CellAt(int i)
{
    return {i % cCols * (cW + cGapX), i / cCols * (cH + cGapY)};
}

// Gives 1290 by 1080 pixels for 5 columns and 40 rows. cCount must stay a multiple of cCols, or
// the division drops the last, partly filled row from the image.
QSize WholeSize()
{
    return {cCols * (cW + cGapX), (cCount / cCols) * (cH + cGapY)};
}

std::unique_ptr<TForm> PackageForm()
{
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, WholeSize().width(), WholeSize().height());
    Form->SetColor(TColor(0xF0F0F0));
    for (int i = 0; i < cCount; ++i) {
        auto *E = new TZpEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(CellAt(i).x(), CellAt(i).y(), cW, cH);
        E->LabelInfo()->SetWidth(cLabelW);
        E->LabelInfo()->SetHTMLEnabled(true);
        E->SetCaption(QString::fromUtf8(cCaption));
        E->SetText(QString::fromUtf8(cValue));
        E->SetValueToEnter();
    }
    Form->Show();
    return Form;
}

std::unique_ptr<QWidget> QtForm()
{
    auto Container = std::make_unique<QWidget>();
    Container->resize(WholeSize());
    Container->setAutoFillBackground(true);
    for (int i = 0; i < cCount; ++i) {
        auto *L = new QLabel(QString::fromUtf8(cCaption), Container.get());
        L->setTextFormat(Qt::RichText);
        L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        L->setGeometry(QRect(CellAt(i), QSize(cLabelW, cH)));
        auto *E = new QLineEdit(QString::fromUtf8(cValue), Container.get());
        // Label and editor together fill the 250 pixels of one labeled edit: 100 for the label, a
        // gap of 4 and 146 for the editor.
        E->setGeometry(QRect(CellAt(i) + QPoint(cLabelW + 4, 0), QSize(cW - cLabelW - 4, cH)));
    }
    Container->show();
    return Container;
}

// Renders the whole set into one image per iteration.
void RenderRepeatedly(benchmark::State &state, QWidget *Whole)
{
    QImage Img(WholeSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Whole->render(&Img);
        benchmark::DoNotOptimize(Img.constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCount);
}

void BM_ZpLabeledEditRepaint(benchmark::State &state)
{
    std::unique_ptr<TForm> Form = PackageForm();
    RenderRepeatedly(state, Form.get());
}
BENCHMARK(BM_ZpLabeledEditRepaint)->Unit(benchmark::kMillisecond);

void BM_QLabelQLineEditRepaint(benchmark::State &state)
{
    std::unique_ptr<QWidget> Container = QtForm();
    RenderRepeatedly(state, Container.get());
}
BENCHMARK(BM_QLabelQLineEditRepaint)->Unit(benchmark::kMillisecond);

void BM_ZpLabeledEditCreateAndShow(benchmark::State &state)
{
    // The set is destroyed at the end of the loop body, so the time includes the teardown, here
    // and in the Qt benchmark below.
    for (auto _ : state) {
        std::unique_ptr<TForm> Form = PackageForm();
        benchmark::DoNotOptimize(Form.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCount);
}
BENCHMARK(BM_ZpLabeledEditCreateAndShow)->Unit(benchmark::kMillisecond);

void BM_QLabelQLineEditCreateAndShow(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> Container = QtForm();
        benchmark::DoNotOptimize(Container.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cCount);
}
BENCHMARK(BM_QLabelQLineEditCreateAndShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
