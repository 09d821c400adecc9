// A keystroke in the HTML editor's source memo holding about 20 KB of markup (the memo's change
// purifies the text and reloads the view) beside QTextEdit::setHtml of the same document, each
// with and without painting the view into an image afterwards.
#include "package/controls/ZpMemo.h"
#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using TClockT = std::chrono::steady_clock;
// Keys sent, or documents set, in one iteration; each gives one sample to TTimes.
constexpr int cKeys = 40;

double MsSince(TClockT::time_point T0)
{
    return std::chrono::duration<double, std::milli>(TClockT::now() - T0).count();
}

// The thread's own processor time: on a loaded machine the wall time of a single keystroke
// also holds the time the thread waited for a processor.
double CpuMsNow()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    // Seconds and nanoseconds are joined into milliseconds: 1 s and 500,000,000 ns give 1000 + 500
    // = 1500.
    return T.tv_sec * 1e3 + T.tv_nsec / 1e6;
}

// Collects one wall and one processor sample for each Start and Stop pair. Stop relies on the
// values left by the last Start, so pairs must not be nested.
struct TTimes
{
    std::vector<double> Wall, Cpu;
    TClockT::time_point T0;
    double C0 = 0;
    void Start()
    {
        // The processor clock is read first here and last in Stop, so the wall interval lies
        // inside the processor interval and does not include the cost of reading the other clock.
        C0 = CpuMsNow();
        T0 = TClockT::now();
    }
    void Stop()
    {
        Wall.push_back(MsSince(T0));
        Cpu.push_back(CpuMsNow() - C0);
    }
};

// Sorts the samples in place, so their time order is lost, and needs at least one sample in each
// vector. With 40 samples the median is Ms[20] and the 90th percentile is Ms[min(39, 36)] =
// Ms[36]. The counters are assigned, not added up, so after several iterations they show the last
// one.
void Report(benchmark::State &State, TTimes &T)
{
    auto Put = [&State](std::vector<double> &Ms, const char *Median, const char *P90) {
        std::sort(Ms.begin(), Ms.end());
        State.counters[Median] = Ms[Ms.size() / 2];
        State.counters[P90] = Ms[std::min(Ms.size() - 1, Ms.size() * 9 / 10)];
    };
    Put(T.Wall, "median_ms", "p90_ms");
    Put(T.Cpu, "cpu_median_ms", "cpu_p90_ms");
}

// About 20 KB of markup as it is typed into the source memo: a paragraph with formatting, a link
// and a list on each line.
QString Remark()
{
    QString S;
    // Whole lines are added until the text reaches 20,000 characters, so the markup never ends in
    // the middle of a tag. One arg() call fills all three %1 places of a line with the same
    // number.
    for (int I = 0; S.size() < 20000; ++I)
        S += QStringLiteral("<p><b>Student %1</b>: <i>zápočet</i> udělen, <u>zkouška</u> dne 12. 6. v učebně "
                            "A<sub>2</sub>, kapacita 30 m<sup>2</sup>, <a href=\"https://is.example.cz/zkouska/%1\">"
                            "podrobnosti</a><br><strong class=\"xneg\">nesplněno</strong> / "
                            "<strong class=\"xpos\">splněno</strong></p><ul><li>poznámka %1</li></ul>\r\n")
                 .arg(I);
    return S;
}

const QString cHead = QStringLiteral(
    "<!DOCTYPE html> <html> <head> <style> strong.xneg {   color: red; } strong.xpos {  color: green; } </style> "
    "</head> <body>");

void BM_HtmlEditorMemoKeystroke(benchmark::State &State)
{
    // The argument is the switch for painting: Arg(0) measures the change alone, Arg(1) adds
    // rendering into the image.
    const bool Paint = State.range(0) != 0;
    const QString Text = Remark();
    for (auto _ : State) {
        // Everything up to ResumeTiming is preparation. Each iteration gets a new form and editor,
        // so the keys typed in one do not lengthen the text of the next.
        State.PauseTiming();
        std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 820, 420);
        Form->Show();
        auto *E = new TZpHtmlEditor(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(8, 8, 800, 400);
        E->SetDisplayStatus(dsSourceAndView);
        E->SetText(Text);
        TZpMemo *M = E->Memo();
        M->SetFocus();
        // Inside the text of the first paragraph.
        M->SetSelStart(12);
        // Allocated once per iteration and outside the timing, at the size of the view, so that a
        // sample holds only the drawing and not the creation of the image.
        QImage Img(E->View()->size(), QImage::Format_ARGB32_Premultiplied);
        TTimes Ms;
        State.ResumeTiming();
        for (int K = 0; K < cKeys; ++K) {
            Ms.Start();
            QKeyEvent Down(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            // sendEvent returns only after the memo has handled the key, so work done directly in
            // its handlers falls inside the sample. Work posted to the event loop for later is not
            // waited for.
            QApplication::sendEvent(M, &Down);
            if (Paint) {
                E->View()->render(&Img);
                benchmark::DoNotOptimize(Img.constBits());
            }
            Ms.Stop();
        }
        State.PauseTiming();
        // The caret stood at 12, which is the length of "<p><b>Studen", so the 40 typed characters
        // must follow exactly there, before the final "t" of the word. A lost key or a moved caret
        // fails this test.
        if (!E->Text().startsWith(QStringLiteral("<p><b>Studen") + QString(cKeys, QLatin1Char('x'))))
            State.SkipWithError("the keys did not reach the text");
        Report(State, Ms);
        Form.reset();
        State.ResumeTiming();
    }
}
// The iteration count is fixed at three because each one builds a form and sends 40 keys. The time
// of an iteration covers all 40 keys, while the counters from Report are per key.
BENCHMARK(BM_HtmlEditorMemoKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QTextEditSetHtml(benchmark::State &State)
{
    const bool Paint = State.range(0) != 0;
    // Wraps the markup in the head and closing tags once, before the loop, so joining the strings
    // is not measured.
    const QString Doc = cHead + Remark() + QStringLiteral("</body> </html>");
    for (auto _ : State) {
        State.PauseTiming();
        QTextEdit Edit;
        Edit.resize(396, 375);
        Edit.show();
        QImage Img(Edit.size(), QImage::Format_ARGB32_Premultiplied);
        TTimes Ms;
        State.ResumeTiming();
        for (int K = 0; K < cKeys; ++K) {
            Ms.Start();
            // The same document is set each time, without a growing run of typed characters, so
            // every sample parses an equal amount of text.
            Edit.setHtml(Doc);
            if (Paint) {
                Edit.render(&Img);
                benchmark::DoNotOptimize(Img.constBits());
            }
            Ms.Stop();
        }
        State.PauseTiming();
        Report(State, Ms);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_QTextEditSetHtml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of a keystroke on their own: the memo's keystroke (as in the editor, labelled, without
// and with its vertical scroll bar), the purifier, loading the view.
void BM_PartMemoKeystroke(benchmark::State &State)
{
    const QString Text = Remark();
    // Follows the same steps as BM_HtmlEditorMemoKeystroke, but the memo stands directly on the
    // form, so neither the purifier nor the view of the HTML editor takes part.
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 820, 420);
        Form->Show();
        auto *M = new TZpMemo(Form.get());
        M->SetParent(Form.get());
        M->SetBounds(8, 8, 452, 375);
        M->LabelInfo()->SetVisible(true);
        M->SetScrollBars(State.range(0) ? WS_VSCROLL : 0);
        M->SetText(Text);
        M->SetFocus();
        M->SetSelStart(12);
        TTimes Ms;
        State.ResumeTiming();
        for (int K = 0; K < cKeys; ++K) {
            Ms.Start();
            QKeyEvent Down(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(M, &Down);
            Ms.Stop();
        }
        State.PauseTiming();
        Report(State, Ms);
        Form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_PartMemoKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PartPurify(benchmark::State &State)
{
    const QString Text = Remark();
    for (auto _ : State)
        benchmark::DoNotOptimize(PurifyHTML(Text, htmlTypeStandard));
}
BENCHMARK(BM_PartPurify)->Unit(benchmark::kMillisecond);

void BM_PartViewLoad(benchmark::State &State)
{
    const QString Doc = cHead + Remark() + QStringLiteral("</body> </html>");
    // The form and view are built once, ahead of the loop. Each iteration therefore replaces a
    // document in an existing view, as a keystroke does, and does not pay for creating the window.
    std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
    Form->SetBounds(0, 0, 820, 420);
    Form->Show();
    auto *V = new THtmlEditor(Form.get());
    V->SetParent(Form.get());
    V->SetBounds(8, 8, 396, 375);
    for (auto _ : State)
        V->SetDocumentSource(Doc);
}
BENCHMARK(BM_PartViewLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
