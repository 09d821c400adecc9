// The package's list box with 100,000 rows beside a QListView on a QStringListModel (uniform
// item sizes) with the same rows, each step on both through the same route a user takes: fill
// (stored and virtual rows), paint a screen, 1,000 page-downs, the wheel from the top to the
// bottom, type-ahead to the last row. Also the layout of the view control over 100,000 nodes.
#include "package/lists/ZpItemsDrawer.h"
#include "package/lists/ZpListBox.h"
#include "package/lists/ZpViewControl.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"
#include "platform/ScrollBars.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QWheelEvent>

#include <memory>

namespace {

// The list benchmarks build one side, TZpSide or TQtSide, before the timed loop, filled or empty
// as the step needs. Loops that move the selection or the scroll position first put the list back
// to the top, so that iterations repeat the same path. Counters written after the loop report
// where the list ended or how much it holds, which shows whether both sides did comparable work.
// The last benchmark uses neither side: it times RecalcRects on a small view class whose drawer
// gives fixed sizes.
constexpr int cRows = 100000, cViewW = 300, cViewH = 400;

// The numbered rows run from 000000 to 099998, padded to six digits, and one row with another
// first letter brings the list to 100,000. That last row is the target of the type-ahead
// benchmarks.
QStringList Rows()
{
    QStringList L;
    L.reserve(cRows);
    for (int i = 0; i < cRows - 1; ++i)
        L << QStringLiteral("Položka %1").arg(i, 6, 10, QLatin1Char('0'));
    L << QStringLiteral("Zcela poslední");
    return L;
}

using WidgetBench::FlushPaints;
using WidgetBench::Key;
using WidgetBench::Settle;

// A notch of the wheel as the control under the pointer takes it.
void ZpWheel(TControl *C)
{
    C->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
}

// Qt counts 120 units of angle delta to a notch, and a negative value scrolls down. sendEvent
// delivers the event before it returns, so the caller can read the new scroll position at once.
void Wheel(QWidget *W)
{
    const QPointF P(W->width() / 2.0, W->height() / 2.0);
    QWheelEvent E(P, W->mapToGlobal(P), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(W, &E);
}

struct TZpSide
{
    std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
    TZpListBox *List = nullptr;
    TZpSide(bool Fill)
    {
        Form->SetBounds(0, 0, cViewW, cViewH);
        List = new TZpListBox(Form.get());
        List->SetParent(Form.get());
        List->SetLabelVisible(false);
        List->SetAlign(alClient);
        if (Fill) {
            const QStringList L = Rows();
            List->Items()->BeginUpdate();
            for (const QString &S : L)
                List->Items()->Add(S);
            List->Items()->EndUpdate();
        }
        Settle(Form.get());
        List->SetFocus();
    }
};

// Model is declared before View and so destroyed after it, which keeps the view from outliving its
// model. The rows go into the model before setModel, so the view meets them all at once.
struct TQtSide
{
    QStringListModel Model;
    QListView View;
    TQtSide(bool Fill)
    {
        // Lets the view take one item's size for all of them instead of asking for 100,000 sizes.
        View.setUniformItemSizes(true);
        View.resize(cViewW, cViewH);
        if (Fill)
            Model.setStringList(Rows());
        View.setModel(&Model);
        Settle(&View);
        View.setFocus();
        View.setCurrentIndex(Model.index(0));
    }
};

// ---- fill

void BM_Zp_FillStored(benchmark::State &state)
{
    TZpSide Z(false);
    const QStringList L = Rows();
    for (auto _ : state) {
        Z.List->Items()->BeginUpdate();
        // From the second iteration on this also drops the 100,000 rows of the previous fill, and
        // that is part of the measured time.
        Z.List->Items()->Clear();
        for (const QString &S : L)
            Z.List->Items()->Add(S);
        Z.List->Items()->EndUpdate();
    }
    state.counters["rows"] = Z.List->Count();
}
BENCHMARK(BM_Zp_FillStored)->Unit(benchmark::kMillisecond);

void BM_Zp_FillVirtual(benchmark::State &state)
{
    TZpSide Z(false);
    Z.List->SetStyle(lbVirtual);
    const QStringList L = Rows();
    // No text is stored in the list: it is looked up in L, captured by reference, when the list
    // asks for a row. The index must lie within 0 to 99,999 for at().
    Z.List->OnData = [&L](TWinControl *, int Index, QString &Data) { Data = L.at(Index); };
    for (auto _ : state) {
        Z.List->SetCount(0);
        Z.List->SetCount(cRows);
    }
    state.counters["rows"] = Z.List->Count();
}
BENCHMARK(BM_Zp_FillVirtual)->Unit(benchmark::kMillisecond);

void BM_Qt_Fill(benchmark::State &state)
{
    TQtSide Q(false);
    const QStringList L = Rows();
    for (auto _ : state) {
        // The rows are put in one by one, as the list box takes them.
        QStringList Copy;
        Copy.reserve(L.size());
        for (const QString &S : L)
            Copy << S;
        // Emptying the model first is the counterpart of the Clear in the list box's fill. Both
        // calls reset the model.
        Q.Model.setStringList(QStringList());
        Q.Model.setStringList(Copy);
    }
    state.counters["rows"] = Q.Model.rowCount();
}
BENCHMARK(BM_Qt_Fill)->Unit(benchmark::kMillisecond);

// ---- paint a screen

void BM_Zp_PaintScreen(benchmark::State &state)
{
    TZpSide Z(true);
    Z.List->SetTopIndex(cRows / 2);
    for (auto _ : state) {
        // Without marking the list dirty again, the flush would have nothing to paint after the
        // first iteration.
        Z.List->Invalidate();
        FlushPaints(Z.Form.get());
    }
}
BENCHMARK(BM_Zp_PaintScreen)->Unit(benchmark::kMicrosecond);

void BM_Qt_PaintScreen(benchmark::State &state)
{
    TQtSide Q(true);
    Q.View.scrollTo(Q.Model.index(cRows / 2), QAbstractItemView::PositionAtTop);
    for (auto _ : state) {
        Q.View.viewport()->update();
        FlushPaints(&Q.View);
    }
}
BENCHMARK(BM_Qt_PaintScreen)->Unit(benchmark::kMicrosecond);

// ---- 1,000 page-downs from the top

void BM_Zp_PageDown1000(benchmark::State &state)
{
    TZpSide Z(true);
    for (auto _ : state) {
        Z.List->SetItemIndex(0);
        for (int i = 0; i < 1000; ++i)
            Key(Z.List, Qt::Key_PageDown);
        FlushPaints(Z.Form.get());
    }
    // The row reached in the last iteration. Pages of different heights on the two sides show up
    // here as different rows.
    state.counters["row"] = Z.List->ItemIndex();
}
BENCHMARK(BM_Zp_PageDown1000)->Unit(benchmark::kMillisecond);

void BM_Qt_PageDown1000(benchmark::State &state)
{
    TQtSide Q(true);
    for (auto _ : state) {
        Q.View.setCurrentIndex(Q.Model.index(0));
        for (int i = 0; i < 1000; ++i)
            Key(&Q.View, Qt::Key_PageDown);
        FlushPaints(&Q.View);
    }
    state.counters["row"] = Q.View.currentIndex().row();
}
BENCHMARK(BM_Qt_PageDown1000)->Unit(benchmark::kMillisecond);

// ---- the wheel from the top to the bottom

void BM_Zp_WheelToBottom(benchmark::State &state)
{
    TZpSide Z(true);
    int Notches = 0;
    for (auto _ : state) {
        Z.List->SetTopIndex(0);
        Notches = 0;
        // No top index is -1, so the loop is entered at least once. It ends when a notch no longer
        // moves the list, and that notch is counted too: tops of 0, 3, 6 and 6 give 3 notches.
        int Last = -1;
        while (Z.List->TopIndex() != Last) {
            Last = Z.List->TopIndex();
            ZpWheel(Z.List);
            ++Notches;
        }
        FlushPaints(Z.Form.get());
    }
    state.counters["notches"] = Notches;
}
BENCHMARK(BM_Zp_WheelToBottom)->Unit(benchmark::kMillisecond);

void BM_Qt_WheelToBottom(benchmark::State &state)
{
    TQtSide Q(true);
    int Notches = 0;
    for (auto _ : state) {
        Q.View.scrollToTop();
        Notches = 0;
        int Last = -1;
        QScrollBar *Bar = Q.View.verticalScrollBar();
        while (Bar->value() != Last) {
            Last = Bar->value();
            Wheel(Q.View.viewport());
            ++Notches;
        }
        FlushPaints(&Q.View);
    }
    state.counters["notches"] = Notches;
}
BENCHMARK(BM_Qt_WheelToBottom)->Unit(benchmark::kMillisecond);

// ---- type-ahead to the last row (the only one starting with "Z")

void BM_Zp_TypeAheadToLast(benchmark::State &state)
{
    TZpSide Z(true);
    Z.List->SetSearchFilterTimeout(0);
    for (auto _ : state) {
        // Back at row 0, the search has 99,999 rows ahead of its match; left on the last row, the
        // next one would start on the match itself.
        Z.List->SetItemIndex(0);
        Key(Z.List, Qt::Key_Z, QStringLiteral("z"));
    }
    state.counters["row"] = Z.List->ItemIndex();
}
BENCHMARK(BM_Zp_TypeAheadToLast)->Unit(benchmark::kMicrosecond);

void BM_Qt_TypeAheadToLast(benchmark::State &state)
{
    TQtSide Q(true);
    // Each search starts anew, as the list box's with its time-out 0.
    QApplication::setKeyboardInputInterval(0);
    for (auto _ : state) {
        Q.View.setCurrentIndex(Q.Model.index(0));
        // Called directly and not through a key event, so this time leaves out the event delivery
        // that the list box's time includes.
        Q.View.keyboardSearch(QStringLiteral("z"));
    }
    state.counters["row"] = Q.View.currentIndex().row();
}
BENCHMARK(BM_Qt_TypeAheadToLast)->Unit(benchmark::kMicrosecond);

// ---- the view control's layout of 100,000 nodes

class TRowDrawer : public TZpItemsDrawer
{
public:
    // Gives a node a bar of 200 by 18 pixels from the left top corner it receives, with the
    // content equal to the bar. No text is measured, so the time is that of the control's own
    // layout.
    void PrepareItem(std::int64_t, TZpNode *, TRect &Bar, TRect &Content) override
    {
        Bar.Right = Bar.Left + 200;
        Bar.Bottom = Bar.Top + 18;
        Content = Bar;
    }
};

class TBenchView : public TCustomZpViewControl
{
public:
    // InitItemsAndDrawer runs in this constructor because virtual calls made during the base's
    // constructor would not yet reach the CreateDrawer below.
    explicit TBenchView(TComponent *AOwner) : TCustomZpViewControl(AOwner) { InitItemsAndDrawer(); }
    TZpItemsDrawer *CreateDrawer() override { return new TRowDrawer(); }
};

void BM_Zp_ViewRecalcRects(benchmark::State &state)
{
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, cViewW, cViewH);
    auto *V = new TBenchView(Form.get());
    V->SetParent(Form.get());
    V->SetAlign(alClient);
    V->Items()->BeginUpdate();
    for (int i = 0; i < cRows; ++i)
        V->Items()->Add(nullptr);
    V->Items()->EndUpdate();
    for (auto _ : state)
        V->RecalcRects();
    state.counters["rows"] = double(V->VisibleItems().size());
}
BENCHMARK(BM_Zp_ViewRecalcRects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
