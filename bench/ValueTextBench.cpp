// Cost of turning values into text and back: grids and packed rows format and parse every cell,
// so each conversion should stay in the low microseconds.
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <benchmark/benchmark.h>

namespace {

// The value moves a little each round (1234.5678, 1234.5688, ...), so the conversion works on
// changing digits instead of one repeated number.
void BM_FloatToStr(benchmark::State &state)
{
    double v = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(v));
        v += 0.001;
    }
}
BENCHMARK(BM_FloatToStr);

void BM_FormatFloatThousands(benchmark::State &state)
{
    const QString format = QStringLiteral("#,##0.00");
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(format, v));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatFloatThousands);

void BM_StrToFloat(benchmark::State &state)
{
    // Covers a sign, a decimal comma and an exponent at once. With the comma as decimal separator
    // the value is -123.45678.
    const QString text = QStringLiteral("-12345,678E-2");
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToFloat(text));
}
BENCHMARK(BM_StrToFloat);

void BM_FormatDateTime(benchmark::State &state)
{
    const QString format = QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz");
    TDateTime v = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDateTime(format, v));
        // A TDateTime counts days, so 0.0001 is 8.64 seconds: 14:07:09.045 is followed by
        // 14:07:17.685, and seconds and milliseconds change every round.
        v += 0.0001;
    }
}
BENCHMARK(BM_FormatDateTime);

void BM_StrToDateTime(benchmark::State &state)
{
    // Day and month have no leading zero, so the parser can't rely on fixed positions.
    const QString text = QStringLiteral("5.3.2024 14:07:09");
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToDateTime(text));
}
BENCHMARK(BM_StrToDateTime);

void BM_VariantToString(benchmark::State &state)
{
    const Variant v(1234.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(VarToStr(v));
}
BENCHMARK(BM_VariantToString);

void BM_VariantCompare(benchmark::State &state)
{
    // A number against a text, so this times the comparison of mixed types and not that of two
    // integers.
    const Variant a(42), b(QStringLiteral("42"));
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_VariantCompare);

} // namespace

BENCHMARK_MAIN();
