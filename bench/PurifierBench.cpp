// Markup purifier and the memo's tag-pair routines over 1 MB and 2 MB of HTML: the time should
// double with the size.
#include <benchmark/benchmark.h>

#include "package/richtext/ZpHtmlPurify.h"
#include "package/richtext/uHTML.h"

namespace {

// Appends whole blocks, so no tag is cut in half and the result may exceed Chars by less than one
// block; the reserve allows for that excess.
QString MakeHtml(qsizetype Chars)
{
    // Mixes entities, unclosed list items, a script, a comment containing ">" and bare angle
    // brackets, so more than well-formed tags gets measured.
    const QString block = QStringLiteral(
        "<p>Zpráva <B>studentům</B> &amp; učitelům: <a href=\"https://x.cz/a?b=1\" target=\"_blank\" "
        "onclick=\"go()\">odkaz</a><br/>\r\n<ul><li>jedna<li class=x>dvě</ul><font color=red>barva</font>"
        "<strong>silně</strong><strong class=\"xpos\">plus</strong><img src=\"a.png\" alt=\"A\"><ico src=\"idx:3\">"
        "<script>var a = 1 < 2;</script><!-- poznámka > konec --> a < b > c <style>p{}</style></p>\r\n");
    QString s;
    s.reserve(Chars + block.size());
    while (s.size() < Chars)
        s += block;
    return s;
}

void BM_PurifyHTML(benchmark::State &State)
{
    const QString html = MakeHtml(State.range(0));
    const auto level = TZpHtmlType(State.range(1));
    for (auto _ : State)
        benchmark::DoNotOptimize(PurifyHTML(html, level));
    // QString holds two bytes per character, so 1 << 20 characters count as 2 MiB.
    State.SetBytesProcessed(int64_t(State.iterations()) * State.range(0) * 2);
}
BENCHMARK(BM_PurifyHTML)
    ->ArgsProduct({{1 << 20, 2 << 20}, {int(htmlTypeStandard), int(htmlTypeAll)}})
    ->Unit(benchmark::kMillisecond);

// Caret at the end of a long list: the tag-pair scans cover the whole text.
void BM_RemoveListItem(benchmark::State &State)
{
    QString text = QStringLiteral("<ul>");
    while (text.size() < State.range(0))
        text += QStringLiteral("<li>položka</li>");
    text += QStringLiteral("<li>poslední");
    // The caret stands right after the last item's text, with the closing tags behind it and the
    // opening <ul> a whole text away.
    const int caret = int(text.size());
    text += QStringLiteral("</li></ul>");
    for (auto _ : State) {
        // A new memo each round brings the tags back; building it is part of the measured time.
        TStringTagMemo memo(text, caret);
        RemoveTags(memo, QStringLiteral("<ul>"), QStringLiteral("</ul>"), QStringLiteral("<li>"),
                   QStringLiteral("</li>"));
        benchmark::DoNotOptimize(memo.Text());
    }
}
BENCHMARK(BM_RemoveListItem)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
