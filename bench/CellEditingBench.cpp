// Editing grid cells beside Qt's item delegates, both driven as their views drive them.
// - A catalog cell of 10,000 items: the catalog combo shown by the grid's steps (the list built
//   from the catalog, the value's item selected, the list opened), one completing key, the editor
//   painted, Enter (the report, the editor hidden, the item's value written to the field); beside a
//   QStyledItemDelegate whose editor is an editable QComboBox with an inline completer over the
//   same items (created, given the value, shown, its popup opened, the key, painted, Enter, the
//   value set in the model, the editor deleted).
// - 1,000 text cells: the text editor shown on each, five keys, Enter and the write-back; beside
//   the delegate's own line edit doing the same into a QStandardItemModel. The number editor of an
//   integer field (every key through the number rules) runs the same cells.
#include "package/dataset/MemoryDS.h"
#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/IE_Standart.h"
#include "package/editors/IE_StandartNC.h"
#include "package/grid/CoolCatalog.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"
#include "package/editors/EditorHostDouble.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStringList>
#include <QStyledItemDelegate>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using TClockT = std::chrono::steady_clock;
using EditorsTest::TCellDouble;
using EditorsTest::TEditorHostDouble;
using WidgetBench::MsSince;
using WidgetBench::ReportLatency;

constexpr int cItems = 10000;
constexpr int cCells = 1000;

QString ItemText(int I)
{
    return QStringLiteral("item %1").arg(I, 5, 10, QChar(u'0'));
}

QStringList ManyItems()
{
    QStringList L;
    L.reserve(cItems);
    for (int I = 0; I < cItems; ++I)
        L << ItemText(I);
    return L;
}

// The typed start before the completing key "9": its completion is item 9990.
const QString cTyped = QStringLiteral("item 099");
const QString cCompleted = QStringLiteral("item 09990");

void FocusIn(QWidget *W)
{
    // The offscreen window is never active: the focus is given as the window system would.
    QFocusEvent E(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(W, &E);
}

std::unique_ptr<TMemoryDS> OneFieldDS(TZpFieldType Type, int Size, int Rows, const Variant &Value)
{
    auto DS = std::make_unique<TMemoryDS>();
    DS->FieldDefs()->Add(QStringLiteral("F"), Type, Size);
    DS->Open();
    for (int I = 0; I < Rows; ++I) {
        DS->Append();
        DS->Fields()->Fields(0)->SetValue(Value);
        DS->Post();
    }
    DS->First();
    return DS;
}

void BM_CatalogCombo10000ShowKeyEnter(benchmark::State &State)
{
    std::unique_ptr<WidgetBench::TBenchForm> Form(NewForm<WidgetBench::TBenchForm>(96));
    Form->SetBounds(0, 0, 400, 320);
    Form->Show();
    TCatalog Catalog;
    for (int I = 0; I < cItems; ++I)
        Catalog.FastAdd(ItemText(I), QString::number(I), -1);
    auto DS = OneFieldDS(ftString, 10, 1, Variant(QStringLiteral("990")));
    TEditorHostDouble Host(Form.get());
    Host.React = true;
    auto *Combo = new TCIEStandart(Form.get());
    TCellDouble Cell;
    Cell.Field = DS->Fields()->Fields(0);
    Cell.Catalog = &Catalog;
    Cell.CatalogKind = true;
    Cell.Width = 200;
    QImage Img;
    std::vector<double> Ms;
    for (auto _ : State) {
        const auto T0 = TClockT::now();
        Host.ShowCell(Combo, Cell);
        TCoolEdit *E = Combo->EditX();
        E->SetText(cTyped);
        E->SetSelStart(int(cTyped.size()));
        WidgetBench::Key(E, '9', QStringLiteral("9"));
        if (Img.size() != Combo->size())
            Img = QImage(Combo->size(), QImage::Format_ARGB32_Premultiplied);
        Combo->render(&Img);
        benchmark::DoNotOptimize(Img.constBits());
        WidgetBench::Key(E, Qt::Key_Return, QStringLiteral("\r"));
        Ms.push_back(MsSince(T0));
        State.PauseTiming();
        const bool Done = !Combo->Visible() && Cell.Field->AsString() == QStringLiteral("9990");
        if (DS->State() != dsBrowse)
            DS->Post();
        Cell.Field->DataSet()->Edit();
        Cell.Field->SetAsString(QStringLiteral("990"));
        DS->Post();
        State.ResumeTiming();
        if (!Done) {
            State.SkipWithError("the completed item was not written");
            break;
        }
    }
    ReportLatency(State, Ms);
    Combo->Free();
}
BENCHMARK(BM_CatalogCombo10000ShowKeyEnter)->Unit(benchmark::kMillisecond)->Iterations(40);

// A delegate whose editor is an editable combo of the items, as a view would use it.
class TComboDelegate : public QStyledItemDelegate
{
public:
    explicit TComboDelegate(const QStringList &Items) : FItems(Items) {}
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *Box = new QComboBox(Parent);
        Box->setEditable(true);
        Box->addItems(FItems);
        Box->setMaxVisibleItems(8);
        Box->completer()->setCompletionMode(QCompleter::InlineCompletion);
        Box->completer()->setCaseSensitivity(Qt::CaseSensitive);
        return Box;
    }
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        auto *Box = static_cast<QComboBox *>(Editor);
        Box->setCurrentIndex(Box->findText(Index.data().toString(), Qt::MatchFixedString));
    }
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override
    {
        Model->setData(Index, static_cast<QComboBox *>(Editor)->currentText());
    }

private:
    QStringList FItems;
};

void BM_QComboBoxDelegate10000ShowKeyEnter(benchmark::State &State)
{
    const QStringList Items = ManyItems();
    QWidget Viewport;
    Viewport.resize(400, 320);
    Viewport.show();
    QStandardItemModel Model(1, 1);
    const QModelIndex Index = Model.index(0, 0);
    TComboDelegate Delegate(Items);
    QStyleOptionViewItem Option;
    Option.rect = QRect(0, 0, 200, 20);
    QImage Img;
    std::vector<double> Ms;
    for (auto _ : State) {
        State.PauseTiming();
        Model.setData(Index, ItemText(990));
        State.ResumeTiming();
        const auto T0 = TClockT::now();
        auto *Box = static_cast<QComboBox *>(Delegate.createEditor(&Viewport, Option, Index));
        Delegate.setEditorData(Box, Index);
        Delegate.updateEditorGeometry(Box, Option, Index);
        Box->show();
        FocusIn(Box->lineEdit());
        Box->showPopup();
        Box->lineEdit()->setText(cTyped);
        Box->lineEdit()->setCursorPosition(int(cTyped.size()));
        WidgetBench::Key(Box->lineEdit(), '9', QStringLiteral("9"));
        if (Img.size() != Box->size())
            Img = QImage(Box->size(), QImage::Format_ARGB32_Premultiplied);
        Box->render(&Img);
        benchmark::DoNotOptimize(Img.constBits());
        Box->hidePopup();
        Delegate.setModelData(Box, &Model, Index);
        delete Box;
        Ms.push_back(MsSince(T0));
        if (Model.data(Index).toString() != cCompleted) {
            State.SkipWithError("the completed item was not written");
            break;
        }
    }
    ReportLatency(State, Ms);
}
BENCHMARK(BM_QComboBoxDelegate10000ShowKeyEnter)->Unit(benchmark::kMillisecond)->Iterations(40);

// 1,000 cells, each: shown, five keys, Enter, written back. Field type and keys by the arguments.
void TextEditorCells(benchmark::State &State, TZpFieldType Type, const QString &Keys)
{
    std::unique_ptr<WidgetBench::TBenchForm> Form(NewForm<WidgetBench::TBenchForm>(96));
    Form->SetBounds(0, 0, 400, 320);
    Form->Show();
    TEditorHostDouble Host(Form.get());
    Host.React = true;
    auto *Text = new TCIEStandartNC(Form.get());
    std::vector<double> Ms;
    for (auto _ : State) {
        State.PauseTiming();
        auto DS = OneFieldDS(Type, Type == ftString ? 40 : 0, cCells, Type == ftString ? Variant(QStringLiteral("x")) : Variant(1));
        TCellDouble Cell;
        Cell.Field = DS->Fields()->Fields(0);
        State.ResumeTiming();
        const auto T0 = TClockT::now();
        for (int Row = 0; Row < cCells; ++Row) {
            Host.ShowCell(Text, Cell);
            for (QChar C : Keys)
                WidgetBench::Key(Text, C.toUpper().unicode(), QString(C));
            WidgetBench::Key(Text, Qt::Key_Return, QStringLiteral("\r"));
            DS->Next();
        }
        Ms.push_back(MsSince(T0));
        State.PauseTiming();
        DS->First();
        const bool Written = Cell.Field->AsString() == Keys;
        DS.reset();
        State.ResumeTiming();
        if (!Written) {
            State.SkipWithError("the typed text was not written");
            break;
        }
    }
    ReportLatency(State, Ms);
    Text->Free();
}

void BM_TextEditor1000CellsFiveKeysEnter(benchmark::State &State)
{
    TextEditorCells(State, ftString, QStringLiteral("Praha"));
}
BENCHMARK(BM_TextEditor1000CellsFiveKeysEnter)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NumberEditor1000CellsFiveKeysEnter(benchmark::State &State)
{
    TextEditorCells(State, ftInteger, QStringLiteral("42719"));
}
BENCHMARK(BM_NumberEditor1000CellsFiveKeysEnter)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QLineEditDelegate1000CellsFiveKeysEnter(benchmark::State &State)
{
    const QString Keys = QStringLiteral("Praha");
    QWidget Viewport;
    Viewport.resize(400, 320);
    Viewport.show();
    QStyledItemDelegate Delegate;
    QStyleOptionViewItem Option;
    Option.rect = QRect(0, 0, 120, 20);
    std::vector<double> Ms;
    for (auto _ : State) {
        State.PauseTiming();
        QStandardItemModel Model(cCells, 1);
        for (int Row = 0; Row < cCells; ++Row)
            Model.setData(Model.index(Row, 0), QStringLiteral("x"));
        State.ResumeTiming();
        const auto T0 = TClockT::now();
        for (int Row = 0; Row < cCells; ++Row) {
            const QModelIndex Index = Model.index(Row, 0);
            QWidget *Editor = Delegate.createEditor(&Viewport, Option, Index);
            Delegate.setEditorData(Editor, Index);
            Delegate.updateEditorGeometry(Editor, Option, Index);
            Editor->show();
            FocusIn(Editor);
            static_cast<QLineEdit *>(Editor)->selectAll();
            for (QChar C : Keys)
                WidgetBench::Key(Editor, C.toUpper().unicode(), QString(C));
            WidgetBench::Key(Editor, Qt::Key_Return, QStringLiteral("\r"));
            Delegate.setModelData(Editor, &Model, Index);
            delete Editor;
        }
        Ms.push_back(MsSince(T0));
        if (Model.data(Model.index(0, 0)).toString() != Keys) {
            State.SkipWithError("the typed text was not written");
            break;
        }
    }
    ReportLatency(State, Ms);
}
BENCHMARK(BM_QLineEditDelegate1000CellsFiveKeysEnter)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
