// The main window's debug panel over a long log: the newest 30 typed lines of 100,000 (all types
// shown, and one type of thirteen shown), and the panel's refresh beside QTextEdit::setHtml of the
// same text.
#include "WidgetBenchSupport.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uZephro.h"

#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/richtext/ZpHtmlPurify.h"
#include "package/visual/ZpCoolPanel.h"
#include "platform/StringList.h"

#include <benchmark/benchmark.h>

#include <QTextEdit>

#include <memory>

namespace {

// One shared TBench fills the global debug log, opens the main window with its debug panel and
// shows a QTextEdit beside it. The first benchmarks time the fetching of the last lines and the
// whole refresh. The others fetch the HTML once before the loop and time a single stage on it:
// purifying, setting it in the panel's view, or setting it in the QTextEdit. As the window is
// shared, a type selection made by one benchmark is still in force for those that run after it.
constexpr int cLines = 100000;

// The number 13 is repeated in both loops of TBench, so a tag added or removed here must be
// followed there, and in the list of names in BM_GetLastLogs30.
const char *const cTags[] = {"ZephroMSG", "TamsoMSG", "WindowsMSG", "Info",  "Connection", "ZephroModOpen", "ZephroModClose",
                             "SQLQuery",  "SQLFile",  "TICK",       "ERRORX", "LNGScan",   "Browser"};

struct TBench
{
    TBench()
    {
        ListDebugLog = new TStringList();
        ListTamsoLog = new TStringList();
        ListErrorLog = new TStringList();
        for (int i = 0; i < cLines; ++i) {
            const QString Tag = QString::fromLatin1(cTags[i % 13]);
            ListDebugLog->Add(u'#' + Tag + QStringLiteral(" 15.12.2026 10:15:%1.%2: <b>FCEcmd: cmdAppGetDate</b> řádek %3")
                                             .arg(i / 1000 % 60, 2, 10, QLatin1Char('0'))
                                             .arg(i % 1000, 3, 10, QLatin1Char('0'))
                                             .arg(i));
        }
        Window = std::make_unique<TFormMainZephro>();
        for (int t = 0; t < 13; ++t)
            Window->LogDebugTypes.push_back({QString::fromLatin1(cTags[t]), true, 10 + t, QString()});
        Window->cmdAppDebugWindow(QString(), nullptr);
        Window->Show();
        // The same size as the panel's editor, so that both wrap the text to a similar width.
        Edit.resize(Window->ZpHtmlEditorDebug->Width(), Window->ZpHtmlEditorDebug->Height());
        Edit.show();
    }
    std::unique_ptr<TFormMainZephro> Window;
    QTextEdit Edit;
};

// Made once and left to the process's end (its widgets must not outlive the application).
TBench &Bench()
{
    static TBench *B = new TBench;
    return *B;
}

void BM_GetLastLogs30(benchmark::State &State)
{
    TBench &B = Bench();
    // Argument 0 selects all thirteen types, so the newest 30 lines are simply the last 30.
    // Argument 1 selects only Connection, every thirteenth line, so its newest 30 are spread over
    // the last 390 lines, from 99,610 on.
    B.Window->ApplyLogDebugTyes(State.range(0) ? QStringLiteral("Connection") : QStringLiteral("ZephroMSG TamsoMSG "
        "WindowsMSG Info Connection ZephroModOpen ZephroModClose SQLQuery SQLFile TICK ERRORX LNGScan Browser"));
    for (auto _ : State)
        benchmark::DoNotOptimize(B.Window->GetLastLogs(30));
}
BENCHMARK(BM_GetLastLogs30)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PanelRefresh(benchmark::State &State)
{
    TBench &B = Bench();
    B.Window->ApplyLogDebugTyes(QStringLiteral("-"));
    for (auto _ : State)
        B.Window->RefreshDebugLog();
}
BENCHMARK(BM_PanelRefresh)->Unit(benchmark::kMillisecond);

void BM_QTextEditSetHtml(benchmark::State &State)
{
    TBench &B = Bench();
    const QString Html = B.Window->GetLastLogs(30);
    for (auto _ : State)
        B.Edit.setHtml(Html);
}
BENCHMARK(BM_QTextEditSetHtml)->Unit(benchmark::kMillisecond);

void BM_Purify(benchmark::State &State)
{
    TBench &B = Bench();
    const QString Html = B.Window->GetLastLogs(30);
    for (auto _ : State)
        benchmark::DoNotOptimize(PurifyHTML(Html, htmlTypeStandardZephro));
}
BENCHMARK(BM_Purify)->Unit(benchmark::kMillisecond);

void BM_ViewSetSource(benchmark::State &State)
{
    TBench &B = Bench();
    const QString Html = B.Window->GetLastLogs(30);
    for (auto _ : State)
        B.Window->ZpHtmlEditorDebug->View()->SetDocumentSource(Html);
}
BENCHMARK(BM_ViewSetSource)->Unit(benchmark::kMillisecond);

void BM_ViewSetSourceNoImages(benchmark::State &State)
{
    TBench &B = Bench();
    const QString Html = B.Window->GetLastLogs(30);
    auto Saved = B.Window->ZpHtmlEditorDebug->View()->OnImage;
    // Taking the image handler away leaves the view's own work; the difference from
    // BM_ViewSetSource is the handler's share.
    B.Window->ZpHtmlEditorDebug->View()->OnImage = nullptr;
    for (auto _ : State)
        B.Window->ZpHtmlEditorDebug->View()->SetDocumentSource(Html);
    // The view belongs to the shared window, so the handler must be put back, or later runs of the
    // other benchmarks would go without it.
    B.Window->ZpHtmlEditorDebug->View()->OnImage = Saved;
}
BENCHMARK(BM_ViewSetSourceNoImages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
