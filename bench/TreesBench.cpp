// The package's tree view with 100,050 nodes on three levels (50 × 40 × 49) beside a QTreeView on
// a QStandardItemModel of the same tree (uniform row heights), each step on both: build (inside
// BeginUpdate/EndUpdate), expand everything, paint a screen, 1,000 page-downs. The node stream's
// write and read have no counterpart and are reported alone.
#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"
#include "platform/Streams.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

namespace {

// 50 + 50 × 40 + 50 × 40 × 49 = 100,050 nodes.
constexpr int cTop = 50, cMid = 40, cLeaf = 49, cViewW = 300, cViewH = 400;

// The number of indices given sets the level: Name(25) is a top node, Name(25, 20) its child
// "Katedra 25.20". Both trees take their texts from here, and the path lookup in BM_Zp_PaintScreen
// relies on them as well.
QString Name(int A, int B = -1, int C = -1)
{
    if (B < 0)
        return QStringLiteral("Fakulta %1").arg(A);
    if (C < 0)
        return QStringLiteral("Katedra %1.%2").arg(A).arg(B);
    return QStringLiteral("Předmět %1.%2.%3").arg(A).arg(B).arg(C);
}

using WidgetBench::FlushPaints;
using WidgetBench::Key;
using WidgetBench::Settle;

struct TZpSide
{
    std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
    TZpTreeView *Tree = nullptr;
    // Fill is false for the build benchmark, which has to fill the tree itself. Otherwise the
    // nodes are in place before the form settles, so the first showing stays out of the
    // measurement.
    explicit TZpSide(bool Fill)
    {
        Form->SetBounds(0, 0, cViewW, cViewH);
        Tree = new TZpTreeView(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetLabelVisible(false);
        Tree->SetAlign(alClient);
        if (Fill)
            Build();
        Settle(Form.get());
        Tree->SetFocus();
    }
    void Build()
    {
        TZpTreeNodes *I = Tree->Items();
        I->BeginUpdate();
        // Clearing inside the batch makes Build repeatable. From the second run on, the time
        // includes removing the previous 100,050 nodes, as it does on the Qt side.
        I->Clear();
        for (int a = 0; a < cTop; ++a) {
            TZpTreeNode *A = I->AddChild(nullptr, Name(a));
            for (int b = 0; b < cMid; ++b) {
                TZpTreeNode *B = I->AddChild(A, Name(a, b));
                for (int c = 0; c < cLeaf; ++c)
                    I->AddChild(B, Name(a, b, c));
            }
        }
        I->EndUpdate();
    }
};

struct TQtSide
{
    // Declared before the view, so that the view is destroyed first.
    QStandardItemModel Model;
    QTreeView View;
    explicit TQtSide(bool Fill)
    {
        // Lets the view take one row height for all rows instead of asking for every row's own.
        View.setUniformRowHeights(true);
        View.setHeaderHidden(true);
        View.resize(cViewW, cViewH);
        View.setModel(&Model);
        if (Fill)
            Build();
        Settle(&View);
        View.setFocus();
    }
    // Puts the branches together while they are detached from the model and attaches them in one
    // call at the end, so the view hears of one insertion. That stands in for BeginUpdate and
    // EndUpdate.
    void Build()
    {
        Model.clear();
        QList<QStandardItem *> Tops;
        for (int a = 0; a < cTop; ++a) {
            auto *A = new QStandardItem(Name(a));
            for (int b = 0; b < cMid; ++b) {
                auto *B = new QStandardItem(Name(a, b));
                QList<QStandardItem *> Leaves;
                for (int c = 0; c < cLeaf; ++c)
                    Leaves << new QStandardItem(Name(a, b, c));
                B->appendRows(Leaves);
                A->appendRow(B);
            }
            Tops << A;
        }
        Model.invisibleRootItem()->appendRows(Tops);
    }
};

void BM_Zp_Build(benchmark::State &state)
{
    TZpSide Z(false);
    for (auto _ : state)
        Z.Build();
    // Read after repeated builds: anything but 100,050 would mean that Build had not replaced the
    // old nodes.
    state.counters["nodes"] = Z.Tree->Items()->Count();
}
BENCHMARK(BM_Zp_Build)->Unit(benchmark::kMillisecond);

void BM_Qt_Build(benchmark::State &state)
{
    TQtSide Q(false);
    for (auto _ : state)
        Q.Build();
}
BENCHMARK(BM_Qt_Build)->Unit(benchmark::kMillisecond);

void BM_Zp_FullExpand(benchmark::State &state)
{
    TZpSide Z(true);
    for (auto _ : state) {
        state.PauseTiming();
        // Every round has to start collapsed. The collapse and its repaint are done off the clock,
        // so that no leftover paint is charged to the expansion.
        Z.Tree->FullCollapse();
        FlushPaints(Z.Form.get());
        state.ResumeTiming();
        Z.Tree->FullExpand();
        // Part of the measured time, so that work a view puts off until it paints is counted too.
        FlushPaints(Z.Form.get());
    }
}
BENCHMARK(BM_Zp_FullExpand)->Unit(benchmark::kMillisecond);

void BM_Qt_FullExpand(benchmark::State &state)
{
    TQtSide Q(true);
    for (auto _ : state) {
        state.PauseTiming();
        Q.View.collapseAll();
        FlushPaints(&Q.View);
        state.ResumeTiming();
        Q.View.expandAll();
        FlushPaints(&Q.View);
    }
}
BENCHMARK(BM_Qt_FullExpand)->Unit(benchmark::kMillisecond);

void BM_Zp_PaintScreen(benchmark::State &state)
{
    TZpSide Z(true);
    Z.Tree->FullExpand();
    // The path joins the node texts with a backslash. With everything expanded this node has index
    // 25 × 2,001 + 1 + 20 × 50 = 51,026, so the painted screen comes from about the middle of the
    // tree.
    Z.Tree->SetTopItem(Z.Tree->Items()->NodeByPath(Name(25) + u'\\' + Name(25, 20)));
    for (auto _ : state) {
        Z.Tree->Invalidate();
        FlushPaints(Z.Form.get());
    }
}
BENCHMARK(BM_Zp_PaintScreen)->Unit(benchmark::kMicrosecond);

void BM_Qt_PaintScreen(benchmark::State &state)
{
    TQtSide Q(true);
    Q.View.expandAll();
    // The same node by its indices, put at the top as on the other side; its parent has to be
    // expanded before it can be scrolled to.
    Q.View.scrollTo(Q.Model.item(25)->child(20)->index(), QAbstractItemView::PositionAtTop);
    for (auto _ : state) {
        Q.View.viewport()->update();
        FlushPaints(&Q.View);
    }
}
BENCHMARK(BM_Qt_PaintScreen)->Unit(benchmark::kMicrosecond);

void BM_Zp_PageDown1000(benchmark::State &state)
{
    TZpSide Z(true);
    Z.Tree->FullExpand();
    for (auto _ : state) {
        // Back to the first node each round, otherwise later rounds would press the key at the end
        // of the tree.
        Z.Tree->SetSelected(Z.Tree->Items()->GetFirstNode());
        for (int i = 0; i < 1000; ++i)
            Key(Z.Tree, Qt::Key_PageDown);
        // The paint is flushed once after the thousand keys, not after each of them; the Qt side
        // does the same.
        FlushPaints(Z.Form.get());
    }
    // The row reached in the last round. The last node has index 100,049; that value would mean
    // the keys had run into the end.
    state.counters["row"] = Z.Tree->Selected()->AbsoluteIndex();
}
BENCHMARK(BM_Zp_PageDown1000)->Unit(benchmark::kMillisecond);

void BM_Qt_PageDown1000(benchmark::State &state)
{
    TQtSide Q(true);
    Q.View.expandAll();
    for (auto _ : state) {
        Q.View.setCurrentIndex(Q.Model.index(0, 0));
        for (int i = 0; i < 1000; ++i)
            Key(&Q.View, Qt::Key_PageDown);
        FlushPaints(&Q.View);
    }
}
BENCHMARK(BM_Qt_PageDown1000)->Unit(benchmark::kMillisecond);

void BM_Zp_StreamWrite(benchmark::State &state)
{
    TZpSide Z(true);
    qint64 Bytes = 0;
    for (auto _ : state) {
        // A fresh stream for each write, so that growing its memory belongs to the measured time.
        TMemoryStream M;
        Z.Tree->Items()->WriteData(&M);
        Bytes = M.Size();
    }
    state.counters["bytes"] = double(Bytes);
}
BENCHMARK(BM_Zp_StreamWrite)->Unit(benchmark::kMillisecond);

void BM_Zp_StreamRead(benchmark::State &state)
{
    TZpSide Z(true);
    TMemoryStream M;
    Z.Tree->Items()->WriteData(&M);
    for (auto _ : state) {
        // Writing leaves the position at the end and so does a read, so it has to go back to the
        // start before each one.
        M.SetPosition(0);
        Z.Tree->Items()->ReadData(&M, true);
    }
    // Shows whether the tree still has its 100,050 nodes after being read over itself again and
    // again.
    state.counters["nodes"] = Z.Tree->Items()->Count();
}
BENCHMARK(BM_Zp_StreamRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] { GetZpCore(); });
}
