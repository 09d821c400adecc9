// The editable combo with 10,000 items and its list open: a key typed, completed and the edit and
// the list painted, over a cycle of three letters and three Backspaces; beside it a QLineEdit with
// a QCompleter over the same items (popup completion), typed and painted the same way.
#include "package/controls/ZpComboEdit.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>

#include <memory>

namespace {

// Two benchmarks feed the same six-key cycle to two editable fields holding the same generated
// items, and render the field and its open list into images after each key. Forms, items and field
// images are built before the timed loop, so only key handling, painting and the popup's image
// changes are measured. main fixes platform, font and DPI first, then runs whatever the BENCHMARK
// lines registered, and frees the core last.
constexpr int cItems = 10000;

class TBenchForm : public TForm, public IZpForm, public TZpCoreClient
{
public:
    TBenchForm() : TForm(nullptr) {}
    // The form takes itself out of the core's structures before it dies; when GetZpCore(true)
    // returns null there is nothing to leave.
    ~TBenchForm() override
    {
        if (TZpCore *Core = GetZpCore(true))
            Core->RemoveFromStructures(this);
    }
    TZpDPIInfo *ZpCoreGetDPIInfo() override { return GetZpCore()->GetDPIInfoForDPI(96); }
};

// The number makes each text distinct: ItemText(7) takes name 7 % 5 = 2 and gives "Brno-venkov 7".
// The name is put in before the number, so a name containing a % marker would spoil the second
// arg.
QString ItemText(int i)
{
    static const char *Names[] = {"Jantar Novátor", "Dvořiště", "Brno-venkov", "Praha západ", "Olomouc"};
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(Names[i % 5])).arg(i);
}

// Three letters, then three Backspaces: the text returns to where it began.
struct TKey
{
    int Key;
    const char *Text;
};
// "pra" is, ignoring case, the start of "Praha západ", the name of each fifth item, so 2,000 of
// the 10,000 match. Keep letters and Backspaces balanced, or the text would grow from one
// iteration to the next.
constexpr TKey cKeys[] = {{Qt::Key_P, "p"}, {Qt::Key_R, "r"}, {Qt::Key_A, "a"},
    {Qt::Key_Backspace, "\b"}, {Qt::Key_Backspace, "\b"}, {Qt::Key_Backspace, "\b"}};

void Type(QWidget *W, const TKey &K)
{
    // sendEvent runs the handlers before it returns and takes no ownership, so the event can live
    // on the stack and the next render shows its effect.
    QKeyEvent Down(QEvent::KeyPress, K.Key, Qt::NoModifier, QString::fromLatin1(K.Text));
    QApplication::sendEvent(W, &Down);
    QKeyEvent Up(QEvent::KeyRelease, K.Key, Qt::NoModifier, QString::fromLatin1(K.Text));
    QApplication::sendEvent(W, &Up);
}

void BM_ZpComboEditTypeAndPaint(benchmark::State &State)
{
    SetComboBoxAnimation(false);
    auto Form = std::make_unique<TBenchForm>();
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
    auto *C = new TZpComboEdit(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(10, 10, 250, 21);
    C->Items()->BeginUpdate();
    for (int i = 0; i < cItems; ++i)
        C->Items()->Add(ItemText(i));
    C->Items()->EndUpdate();
    C->SetFocus();
    C->SetDroppedDown(true);
    // The panel is taken after the list has opened, because its size fixes the List image for the
    // whole run.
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
    // One item is one key, so an iteration counts six, each with two renders.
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
    // The typed letters are lower case and the items start with capitals; a case-sensitive
    // completer would find nothing and the popup would not be painted.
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
                // List starts as a null image and is allocated again only when the popup's size
                // changes, not for each key.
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
    // A platform chosen in the environment wins; the default must be set before QApplication is
    // constructed, since that loads the platform plugin.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetDefaultFontName(QStringLiteral("DejaVu Sans"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks have destroyed their forms, whose destructors still ask for the
    // core.
    FreeZpCore();
    return 0;
}
