// The search box's Search over 100,000 records of the in-memory dataset (fold, three keys, the
// three tiers, the rows, the drop-down updated) beside a QSortFilterProxyModel filtering the same
// texts by a fixed substring; and one paint of a search panel holding 200 entries.
#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/lists/ZpSearchBox.h"
#include "package/lists/ZpSearchPanel.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <memory>

namespace {

constexpr int cRecords = 100000;

// NameOf indexes this table modulo 16 and the next one modulo 11. Those literals must follow the
// number of entries: a shorter table would be read past its end, and added entries would go
// unused.
const char *const Surnames[] = {"Novák", "Svoboda", "Novotný", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý",
    "Horák", "Němec", "Pokorný", "Marek", "Pospíšil", "Hájek", "Jelínek", "Král"};
const char *const Names[] = {"Jan", "Petr", "Jana", "Marie", "Tomáš", "Eva", "Pavel", "Lucie", "Jakub", "Anna", "Martin"};

// The surname changes with each record and the first name after every 16, so a pair comes back
// after 176 records. The number at the end keeps the texts distinct. Record 35, for example, has
// surname 3 and first name 35 / 16 = 2, giving "Dvořák Jana 35".
QString NameOf(int i)
{
    return QString::fromUtf8(Surnames[i % 16]) + QLatin1Char(' ') + QString::fromUtf8(Names[(i / 16) % 11]) +
           QStringLiteral(" %1").arg(i);
}

// The folded texts are stored twice, in the searchtext field and in Folded, so that the search box
// and the Qt proxy work on the same strings.
struct TData
{
    TMemoryDS DS;
    QStringList Folded;

    TData()
    {
        // The order of these definitions sets the field indexes 0 to 3 used in the loop below, so
        // the two must change together.
        DS.FieldDefs()->Add(QStringLiteral("id"), ftInteger);
        DS.FieldDefs()->Add(QStringLiteral("text"), ftString, 40);
        DS.FieldDefs()->Add(QStringLiteral("searchtext"), ftString, 40);
        DS.FieldDefs()->Add(QStringLiteral("status"), ftString, 2);
        DS.Open();
        Folded.reserve(cRecords);
        for (int i = 0; i < cRecords; ++i) {
            const QString Text = NameOf(i);
            Folded << SearchBoxFoldText(Text);
            DS.Append();
            DS.Fields()->Fields(0)->SetAsInteger(i);
            DS.Fields()->Fields(1)->SetAsString(Text);
            DS.Fields()->Fields(2)->SetAsString(Folded.last());
            DS.Fields()->Fields(3)->SetAsString(QStringLiteral("9"));
            DS.Post();
        }
    }
};

// The records are built on the first call and then shared, so the 100,000 inserts are paid once.
// Both callers fetch them before their timed loop starts.
TData &Data()
{
    static TData D;
    return D;
}

void BM_Zp_SearchBox(benchmark::State &state)
{
    TData &D = Data();
    std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
    auto *Box = new TZpSearchBox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(10, 10, 300, 24);
    Box->SetDataSet(&D.DS);
    // Typed text: the program's SetText would select by text instead.
    Box->SetTextValue(QString());
    for (QChar C : QStringLiteral("nov ja")) {
        // Qt's key codes for Latin letters are those of the capitals, hence toUpper for the code,
        // while the event's text carries the character as typed.
        QKeyEvent Down(QEvent::KeyPress, C.toUpper().unicode(), Qt::NoModifier, QString(C));
        QApplication::sendEvent(Box, &Down);
    }
    // The typed text stays the same, so each iteration repeats the whole search for "nov ja".
    for (auto _ : state)
        Box->Search();
    state.counters["rows"] = Box->RowCount();
    Box->SetDroppedDown(false);
}
BENCHMARK(BM_Zp_SearchBox)->Unit(benchmark::kMillisecond);

// The proxy looks for the one substring "nov", whereas the search box is given two words, so the
// two "rows" counters answer different queries.
void BM_Qt_ProxySubstringFilter(benchmark::State &state)
{
    TData &D = Data();
    QStringListModel Model(D.Folded);
    QSortFilterProxyModel Proxy;
    Proxy.setSourceModel(&Model);
    Proxy.setFilterFixedString(QStringLiteral("nov"));
    for (auto _ : state) {
        // Invalidating drops the proxy's row mapping, and asking for rowCount builds it again.
        // Without the second call the filter would not have to run inside the loop.
        Proxy.invalidate();
        benchmark::DoNotOptimize(Proxy.rowCount());
    }
    state.counters["rows"] = Proxy.rowCount();
}
BENCHMARK(BM_Qt_ProxySubstringFilter)->Unit(benchmark::kMillisecond);

void BM_Zp_SearchPanelPaint200(benchmark::State &state)
{
    std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
    Form->SetBounds(0, 0, 400, 700);
    Form->Show();
    auto *Panel = new TZpSearchPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(10, 10, 300, 600);
    // Multiples of 20 become headings, giving 10 groups and 190 buttons. Among the buttons,
    // multiples of 7 get two extra texts: button 7 receives "7" and "Q_MENU". 0 and 140 are
    // multiples of both, and the heading test comes first, so they stay headings.
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 0)
            Panel->AddItemGroup(QStringLiteral("Skupina %1").arg(i / 20), -1);
        else
            Panel->AddItemButton(QStringLiteral("Modul <b>%1</b> %2").arg(i).arg(NameOf(i)), QStringLiteral("tip"),
                QStringLiteral("link%1").arg(i), i % 7 == 0 ? QStringLiteral("%1").arg(i) : QString(),
                i % 7 == 0 ? QStringLiteral("Q_MENU") : QString(), 20);
    }
    // The image takes the panel's size and is reused, so the loop times rendering without
    // allocating the target.
    QImage Target(Panel->width(), Panel->height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Panel->render(&Target);
    state.counters["entries"] = Panel->Count();
}
BENCHMARK(BM_Zp_SearchPanelPaint200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
