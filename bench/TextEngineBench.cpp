// Typing into a large text: 1,000 characters, one key at a time, into the middle of a 1 MB text
// of 10,000 lines; each key replaces the selection and paints the visible area (800 x 600). The
// package's text engine (through the tests' small host, painting into a 32-bit bitmap) beside
// QPlainTextEdit doing the same (insertText and a render of its viewport). Both without word
// wrap. Reported per key: the median and the 99th percentile in milliseconds.
#include "package/richtext/TextEngineHost.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"

#include "WidgetBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int cLines = 10000, cKeys = 1000, cW = 800, cH = 600;

// 10,000 lines of 98 characters and CR LF: 1,000,000 characters.
QString BigText()
{
    QString Line = QString::fromUtf8("Zápis %1: student si zapsal předmět, termín zkoušky je v pondělí, místnost B-204, kód ");
    QString Text;
    Text.reserve(cLines * 100);
    for (int I = 0; I < cLines; ++I) {
        QString L = Line.arg(I, 5, 10, QLatin1Char('0'));
        while (L.size() < 98)
            L += QLatin1Char('x');
        // Exactly 98 characters whatever the length of the pattern: shorter lines were filled up
        // above, longer ones are cut here. The fixed length lets the benchmarks work out the
        // middle by arithmetic.
        Text += L.left(98);
        Text += QStringLiteral("\r\n");
    }
    return Text;
}

QString TypedText()
{
    static const QString Pattern = QString::fromUtf8("žluťoučký kůň ");
    QString S;
    while (S.size() < cKeys)
        S += Pattern;
    // The pattern is repeated until it is long enough and then cut, so the number of keys is
    // exactly cKeys.
    return S.left(cKeys);
}

// Sorts the caller's times in place and needs at least one. With 1,000 keys the median is the
// entry at index 500, the 99th percentile the one at 990 and the maximum the one at 999.
void Report(benchmark::State &State, std::vector<double> &Ms)
{
    std::sort(Ms.begin(), Ms.end());
    State.counters["median_ms"] = Ms[Ms.size() / 2];
    State.counters["p99_ms"] = Ms[std::min(Ms.size() - 1, Ms.size() * 99 / 100)];
    State.counters["max_ms"] = Ms.back();
}

using TClockT = std::chrono::steady_clock;
double MsSince(TClockT::time_point T0)
{
    return std::chrono::duration<double, std::milli>(TClockT::now() - T0).count();
}

void BM_ZpTextDataTypingIntoMiddle(benchmark::State &State)
{
    const QString Text = BigText(), Typed = TypedText();
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TForm> Form(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, cW + 20, cH + 20);
        auto *Host = new TextEngineTest::TTextHost(Form.get(), true);
        Host->SetParent(Form.get());
        Host->SetBounds(0, 0, cW, cH);
        Host->HandleNeeded();
        TZpTextData &D = *Host->Data;
        D.ReplaceSel(false, false, Text, false, false, true, 0, -1);
        D.SetSelStart(Text.size() / 2 + 50);
        // Rendered once before timing, so the first key does not carry the cost of the first
        // painting.
        Host->Render();
        std::vector<double> Ms;
        Ms.reserve(cKeys);
        State.ResumeTiming();
        for (QChar C : Typed) {
            // One sample covers both the edit and the painting that follows, the delay a user
            // would notice after a key.
            const auto T0 = TClockT::now();
            D.ReplaceSel(true, true, QString(C), true, true, false, 0, 0);
            benchmark::DoNotOptimize(Host->Render().constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        // Each key must have added one character, so 1,001,000 are expected. Otherwise the run is
        // reported as an error, as its times would not be comparable.
        if (D.TextLength() != Text.size() + cKeys)
            State.SkipWithError("lost keys");
        Report(State, Ms);
        // Destroys the form, and with it the host it owns, while the clock is stopped.
        Form.reset();
        State.ResumeTiming();
    }
}
// A single iteration already holds 1,000 samples, and the counters describe just that run.
BENCHMARK(BM_ZpTextDataTypingIntoMiddle)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QPlainTextEditTypingIntoMiddle(benchmark::State &State)
{
    const QString Text = BigText(), Typed = TypedText();
    for (auto _ : State) {
        State.PauseTiming();
        QPlainTextEdit Edit;
        Edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        Edit.resize(cW, cH);
        // QPlainTextEdit gets plain LF line ends, so each line loses one character but remains one
        // block.
        Edit.setPlainText(QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        Edit.show();
        // Block 5000, then 50 characters to the right: the same caret position as in the other
        // benchmark.
        QTextCursor Cur(Edit.document()->findBlockByNumber(cLines / 2));
        Cur.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 50);
        Edit.setTextCursor(Cur);
        Edit.ensureCursorVisible();
        QImage Img(Edit.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        Edit.viewport()->render(&Img);
        std::vector<double> Ms;
        Ms.reserve(cKeys);
        State.ResumeTiming();
        for (QChar C : Typed) {
            const auto T0 = TClockT::now();
            Edit.insertPlainText(QString(C));
            Edit.viewport()->render(&Img);
            benchmark::DoNotOptimize(Img.constBits());
            Ms.push_back(MsSince(T0));
        }
        State.PauseTiming();
        // 1,000,000 characters less 10,000 removed CRs plus 1,000 keys, and one more because the
        // document also counts its final paragraph separator: 991,001.
        if (Edit.document()->characterCount() != Text.size() - cLines + cKeys + 1)
            State.SkipWithError("lost keys");
        Report(State, Ms);
        State.ResumeTiming();
    }
}
BENCHMARK(BM_QPlainTextEditTypingIntoMiddle)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv, [] {
        QFont F(QStringLiteral("DejaVu Sans"));
        // A size in pixels, so the text has the same height whatever the screen's DPI.
        F.setPixelSize(12);
        QApplication::setFont(F);
    });
}
