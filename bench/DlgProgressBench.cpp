// Per-row cost of the batch-job dialog over 100,000 empty rows (the job does nothing; what is left
// is the dialog's own work: the row step, the message pump after every row and the throttled
// refresh of its fields), beside a bare loop that drives a modal QProgressDialog one row at a time.
// Both runs check that their counters end exact; the dialog's run also counts the paints of its bar.
#include "DialogPartsTestSupport.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpDlgProgress.h"
#include "platform/Application.h"
#include "platform/Graphics.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

#include <chrono>

namespace {

constexpr int cRows = 100000;

using TClockT = std::chrono::steady_clock;

class TPaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

void BM_ZpDlgProgressEmptyRows(benchmark::State &State)
{
    DialogPartsTest::DialogPartsScope Parts;
    double Seconds = 0;
    int BarPaints = 0;
    for (auto _ : State) {
        TZpDlgProgress P;
        TPaintCounter Counter;
        int Next = 0, EveryX = 0, AktAtEnd = 0;
        QString HotovoAtEnd, LogAtEnd;
        int BarAtEnd = 0;
        P.OnStart = [&](TObject *) { P.Dlg()->ProgressBarProgress()->Control()->installEventFilter(&Counter); };
        P.OnRowCount = [](TObject *, int &Count) { Count = cRows; };
        P.OnNext = [&](TObject *) { ++Next; };
        P.OnEveryXRow = [&](TObject *) { ++EveryX; };
        P.OnEnd = [&](TObject *) {
            AktAtEnd = P.GetAkt();
            HotovoAtEnd = P.Dlg()->ZpEditHotovo()->GetTextValue();
            BarAtEnd = P.Dlg()->ProgressBarProgress()->Position();
            LogAtEnd = P.GetSatusLog();
        };
        const auto T0 = TClockT::now();
        const bool Ok = P.Execute();
        Seconds += std::chrono::duration<double>(TClockT::now() - T0).count();
        BarPaints += Counter.Paints;
        if (!Ok || Next != cRows || EveryX != cRows / 10 || AktAtEnd != cRows ||
            HotovoAtEnd != QString::number(cRows) || BarAtEnd != cRows ||
            !LogAtEnd.contains(QString::fromUtf16(u"Bylo zpracováno %1 řádků").arg(cRows))) {
            State.SkipWithError("the counters are not exact");
            return;
        }
    }
    State.counters["us_per_row"] = Seconds * 1e6 / (double(cRows) * double(State.iterations()));
    State.counters["bar_paints_per_run"] = double(BarPaints) / double(State.iterations());
}
BENCHMARK(BM_ZpDlgProgressEmptyRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QProgressDialogEmptyRows(benchmark::State &State)
{
    double Seconds = 0;
    for (auto _ : State) {
        QProgressDialog Dlg(QStringLiteral("Zpracování dat"), QStringLiteral("Přerušit"), 0, cRows);
        Dlg.setWindowModality(Qt::ApplicationModal);
        Dlg.setMinimumDuration(0);
        Dlg.resize(562, 120);
        Dlg.show();
        int Next = 0;
        const auto T0 = TClockT::now();
        // Modal: setValue delivers the waiting events itself, as the dialog's pump does.
        for (int Row = 1; Row <= cRows && !Dlg.wasCanceled(); ++Row) {
            ++Next;
            Dlg.setValue(Row);
        }
        Seconds += std::chrono::duration<double>(TClockT::now() - T0).count();
        if (Next != cRows) {
            State.SkipWithError("the counters are not exact");
            return;
        }
    }
    State.counters["us_per_row"] = Seconds * 1e6 / (double(cRows) * double(State.iterations()));
}
BENCHMARK(BM_QProgressDialogEmptyRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
