// The combos with 10,000 items. The combo box with a FindString of two words: opening the panel
// and 100 wheel steps, each painted, beside a QComboBox with the same items whose popup is shown
// and wheeled the same way (its view painted after each step). The editable combo with its list
// open: a key typed, completed and the edit and the list painted, over a cycle of three letters
// and three Backspaces, beside a QLineEdit with a QCompleter over the same items (popup
// completion), typed and painted the same way.
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpComboEdit.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <memory>

namespace {

constexpr int cItems = 10000, cSteps = 100;

using WidgetBench::TBenchForm;

QString ItemText(int i)
{
    static const char *Names[] = {"Jantar Novátor", "Dvořiště", "Brno-venkov", "Praha západ", "Olomouc"};
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(Names[i % 5])).arg(i);
}

// A shown form with a combo of the 10,000 items, focused.
template <class TCombo>
TCombo *FilledCombo(std::unique_ptr<TBenchForm> &Form)
{
    SetComboBoxAnimation(false);
    Form = std::make_unique<TBenchForm>(96);
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
    auto *C = new TCombo(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(10, 10, 250, 21);
    C->Items()->BeginUpdate();
    for (int i = 0; i < cItems; ++i)
        C->Items()->Add(ItemText(i));
    C->Items()->EndUpdate();
    C->SetFocus();
    return C;
}

void BM_ZpComboBoxOpenAndWheel(benchmark::State &State)
{
    std::unique_ptr<TBenchForm> Form;
    auto *C = FilledCombo<TZpComboBox>(Form);
    C->SetFindString(QStringLiteral("nov dvor"));
    QImage Img;
    for (auto _ : State) {
        C->SetDroppedDown(true);
        TCustomZpComboBoxPanel *P = C->Panel();
        Img = QImage(P->width(), P->height(), QImage::Format_ARGB32_Premultiplied);
        P->render(&Img);
        for (int s = 0; s < cSteps; ++s) {
            C->Perform(CM_MOUSEWHEEL, WPARAM(MAKELPARAM(0, -120)), 0);
            P->render(&Img);
        }
        C->SetDroppedDown(false);
    }
    benchmark::DoNotOptimize(Img.constBits());
}
BENCHMARK(BM_ZpComboBoxOpenAndWheel)->Unit(benchmark::kMillisecond);

void BM_QComboBoxPopupOpenAndWheel(benchmark::State &State)
{
    QWidget Window;
    Window.resize(400, 300);
    auto *C = new QComboBox(&Window);
    C->setGeometry(10, 10, 250, 21);
    C->setMaxVisibleItems(8);
    QStringList Items;
    for (int i = 0; i < cItems; ++i)
        Items << ItemText(i);
    C->addItems(Items);
    Window.show();
    QImage Img;
    for (auto _ : State) {
        C->showPopup();
        QAbstractItemView *V = C->view();
        QWidget *Port = V->viewport();
        Img = QImage(V->width(), V->height(), QImage::Format_ARGB32_Premultiplied);
        V->render(&Img);
        for (int s = 0; s < cSteps; ++s) {
            QWheelEvent E(QPointF(10, 10), Port->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(Port, &E);
            V->render(&Img);
        }
        C->hidePopup();
    }
    benchmark::DoNotOptimize(Img.constBits());
}
BENCHMARK(BM_QComboBoxPopupOpenAndWheel)->Unit(benchmark::kMillisecond);

// Three letters, then three Backspaces: the text returns to where it began.
struct TKey
{
    int Key;
    const char *Text;
};
constexpr TKey cKeys[] = {{Qt::Key_P, "p"}, {Qt::Key_R, "r"}, {Qt::Key_A, "a"},
    {Qt::Key_Backspace, "\b"}, {Qt::Key_Backspace, "\b"}, {Qt::Key_Backspace, "\b"}};

void Type(QWidget *W, const TKey &K)
{
    QKeyEvent Down(QEvent::KeyPress, K.Key, Qt::NoModifier, QString::fromLatin1(K.Text));
    QApplication::sendEvent(W, &Down);
    QKeyEvent Up(QEvent::KeyRelease, K.Key, Qt::NoModifier, QString::fromLatin1(K.Text));
    QApplication::sendEvent(W, &Up);
}

void BM_ZpComboEditTypeAndPaint(benchmark::State &State)
{
    std::unique_ptr<TBenchForm> Form;
    auto *C = FilledCombo<TZpComboEdit>(Form);
    C->SetDroppedDown(true);
    QWidget *P = C->DropDownPanel();
    QImage Face(C->width(), C->height(), QImage::Format_ARGB32_Premultiplied);
    QImage List(P->width(), P->height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        for (const TKey &K : cKeys) {
            Type(C, K);
            C->render(&Face);
            P->render(&List);
        }
    }
    State.SetItemsProcessed(State.iterations() * std::size(cKeys));
    benchmark::DoNotOptimize(List.constBits());
}
BENCHMARK(BM_ZpComboEditTypeAndPaint)->Unit(benchmark::kMillisecond);

void BM_QLineEditCompleterTypeAndPaint(benchmark::State &State)
{
    QWidget Window;
    Window.resize(400, 300);
    auto *E = new QLineEdit(&Window);
    E->setGeometry(10, 10, 250, 21);
    QStringList Items;
    for (int i = 0; i < cItems; ++i)
        Items << ItemText(i);
    auto *Completer = new QCompleter(Items, E);
    Completer->setCaseSensitivity(Qt::CaseInsensitive);
    Completer->setCompletionMode(QCompleter::PopupCompletion);
    Completer->setMaxVisibleItems(8);
    E->setCompleter(Completer);
    Window.show();
    E->setFocus();
    QImage Face(E->width(), E->height(), QImage::Format_ARGB32_Premultiplied);
    QImage List;
    for (auto _ : State) {
        for (const TKey &K : cKeys) {
            // The popup takes the keys while it is open, as it does for the user.
            QWidget *Target = Completer->popup()->isVisible() ? static_cast<QWidget *>(Completer->popup()) : E;
            Type(Target, K);
            E->render(&Face);
            QAbstractItemView *V = Completer->popup();
            if (V->isVisible()) {
                if (List.size() != V->size())
                    List = QImage(V->size(), QImage::Format_ARGB32_Premultiplied);
                V->render(&List);
            }
        }
    }
    State.SetItemsProcessed(State.iterations() * std::size(cKeys));
    benchmark::DoNotOptimize(Face.constBits());
}
BENCHMARK(BM_QLineEditCompleterTypeAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    });
}
