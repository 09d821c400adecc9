// Cost of the edit masks per keystroke: the whole text is matched on every change, so each mask
// must answer in well under a millisecond, also on texts that almost match.
#include "package/foundation/RegexEngine.h"
#include "package/foundation/ZpRegExpr.h"

#include <benchmark/benchmark.h>

namespace {

QString WebNearMiss()
{
    QString text = QStringLiteral("a");
    for (int i = 0; i < 18; ++i)
        text += QStringLiteral("/a");
    return text + u'!';
}

void RunMask(benchmark::State &state, TZpMask mask, const QString &text)
{
    const TRegex re(GetRegMask(mask));
    for (auto _ : state)
        benchmark::DoNotOptimize(re.Exec(text));
}

void BM_WebNearMiss(benchmark::State &state)
{
    RunMask(state, exmWeb, WebNearMiss());
}

void BM_WebValid(benchmark::State &state)
{
    RunMask(state, exmWeb, QStringLiteral("https://is.example.cz/auth/student/studium.pl?id=12345&lang=cz"));
}

void BM_TelNearMiss(benchmark::State &state)
{
    RunMask(state, exmTel, QStringLiteral("+420 123 456 789 123 456 789 123 456 789 x"));
}

void BM_EMailValid(benchmark::State &state)
{
    RunMask(state, exmEMail, QStringLiteral("jan.novak@mail.example.cz"));
}

// The same near miss against the nested form the web mask replaces: it ends only because the
// match limit stops it.
void BM_NestedWebUntilMatchLimit(benchmark::State &state)
{
    const TRegex re(QStringLiteral(
        R"(^(?i)((FTP|HTTP|HTTPS|ZEPHRO|FILE)://)?([_a-z\d\-]+(\.[_a-z\d\-]+)*)((/[\~]?[ _a-z\d\-\%\&\?\=\+\\\.\,\$\/~]+)+)*$)"));
    const QString text = WebNearMiss();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(re.Exec(text));
        } catch (const ERegExprLimit &) {
        }
    }
}

// Constructing a TRegex for a known pattern is a cache lookup.
void BM_CachedCompile(benchmark::State &state)
{
    const QString pattern = GetRegMask(exmWeb);
    for (auto _ : state)
        benchmark::DoNotOptimize(TRegex(pattern).SubExprCount());
}

} // namespace

BENCHMARK(BM_WebNearMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebValid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TelNearMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EMailValid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NestedWebUntilMatchLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedCompile)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
