// Decoding and break search of 10 KB of caption markup, beside Qt's own HTML import of the same
// text for scale.
#include <benchmark/benchmark.h>

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCore.h"

#include "WidgetBenchSupport.h"

#include <QGuiApplication>
#include <QTextDocument>

namespace {

// Blocks are appended until the text reaches 10,240 UTF-16 units, and the surplus is then cut off,
// so the size is exact whatever the block's length. The cut ignores tag borders, so the markup may
// end inside a tag or a word.
QString Markup10K()
{
    const QString block = QStringLiteral(
        "<p><b>Studijní plán</b> 2024/2025 – povinné předměty: <i>KIV/PPA1</i>, KMA/M1; "
        "<font color='#C00000' size=+1>termín</font> 14.&nbsp;6. v 9:30, místnost <u>UL-408</u>.</p>"
        "<ul><li>Příliš žluťoučký kůň úpěl ďábelské ódy.<li>Cena: 1&nbsp;250,50 Kč &amp; 20 % sleva"
        "<li><a href='https://portal.example.cz/studium?id=42'>odkaz na portál</a></ul>"
        "<ol start=3><li>The quick brown fox<sup>1</sup> jumps over<sub>2</sub> the lazy dog.<li>Další "
        "položka<br>na dvou řádcích</ol>\n");
    QString s;
    while (s.size() < 10 * 1024)
        s += block;
    return s.left(10 * 1024);
}

void BM_DecodeAndBreak(benchmark::State &state)
{
    const QString markup = Markup10K();
    THTMLString text(nullptr);
    for (auto _ : state) {
        // Emptying the text first makes the next assignment a change of value in each iteration,
        // instead of setting the same markup over itself.
        text.SetValue(QString());
        text.SetValue(markup);
        text.Prepare();
        benchmark::DoNotOptimize(text.BreakActionArr().data());
    }
    // A QChar takes two bytes, so one iteration counts 10,240 * 2 = 20,480 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * markup.size() * 2);
    state.counters["chars"] = double(text.PlainText().size());
    state.counters["styles"] = double(text.StyleCount());
}
BENCHMARK(BM_DecodeAndBreak)->Unit(benchmark::kMicrosecond);

// Decoding happens once, before the loop. The four output containers are also declared outside it,
// so later iterations can reuse the memory they already hold.
void BM_BreakSearchOnly(benchmark::State &state)
{
    THTMLString text(nullptr, Markup10K());
    text.Prepare();
    const QString plain = text.PlainText();
    TBreakClassArray cls;
    TBreakActionArray act;
    std::vector<int> starts, lens;
    for (auto _ : state) {
        ZpDetectBreaks(plain, cls, act, starts, lens);
        benchmark::DoNotOptimize(act.data());
    }
    // The rate is based on the decoded text, not the markup, so its bytes per second are not on
    // the same scale as those of the other two benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations()) * plain.size() * 2);
}
BENCHMARK(BM_BreakSearchOnly)->Unit(benchmark::kMicrosecond);

void BM_QTextDocumentSetHtml(benchmark::State &state)
{
    const QString markup = Markup10K();
    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    doc.setDefaultFont(font);
    for (auto _ : state) {
        doc.setHtml(markup);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * markup.size() * 2);
}
BENCHMARK(BM_QTextDocumentSetHtml)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // This has to precede the QGuiApplication constructor, which picks the platform plug-in. A
    // value already set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The core font pinned, as in the tests: DejaVu Sans 9.75 pt (13 pixels).
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.75);
    GetZpCore()->SetCoreFontNameAndSize(QStringLiteral("DejaVu Sans"), 9.75);
    return WidgetBench::RunBenchmarks(argc, argv);
}
