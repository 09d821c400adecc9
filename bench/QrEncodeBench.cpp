// QR encoding of 10,000 short alphanumeric texts: the package's encoder against libqrencode.
#include "package/foundation/ZpBarCodeQR.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int cTextCount = 10000;

// Texts of 1 to 46 characters (all fit versions 1 and 2 at level L), the same on every run.
const std::vector<QString> &Texts()
{
    // Built on the first call and then kept. Both benchmarks call this before their loops, so
    // generating the texts is not timed.
    static const std::vector<QString> texts = [] {
        std::vector<QString> result;
        result.reserve(cTextCount);
        uint32_t seed = 2029;
        auto next = [&seed] {
            // A linear congruential generator that wraps at 32 bits. The lowest bits of such a
            // sequence repeat quickly, so the shift drops eight of them.
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < cTextCount; ++i) {
            // The remainder is 0 to 45, so 100 % 46 = 8 gives a text of 9 characters.
            const int length = 1 + static_cast<int>(next() % 46);
            QString text;
            for (int k = 0; k < length; ++k)
                text += QLatin1Char(cChar[next() % 45]);
            result.push_back(text);
        }
        return result;
    }();
    return texts;
}

void BM_CreateBarCodeQR(benchmark::State &state)
{
    const auto &texts = Texts();
    int lineMul = 0;
    TArrOfArrOfBoolean bitFree, bitData;
    for (auto _ : state)
        for (const QString &text : texts) {
            CreateBarCodeQR(text, lineMul, bitFree, bitData, qeL, 0);
            benchmark::DoNotOptimize(bitData.data());
        }
    state.SetItemsProcessed(state.iterations() * cTextCount);
}

void BM_QRencode(benchmark::State &state)
{
    // Converted to bytes ahead of the loop, leaving only the encoding in the time.
    std::vector<QByteArray> texts;
    for (const QString &text : Texts())
        texts.push_back(text.toLatin1());
    long modules = 0;
    for (auto _ : state)
        for (const QByteArray &text : texts) {
            // Version 0 lets the library choose the smallest symbol that fits, and the final 1
            // keeps the case of letters.
            QRcode *code = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
            // SkipWithError does not leave the function, so the return is needed before code is
            // read.
            if (!code) {
                state.SkipWithError("libqrencode refused a text");
                return;
            }
            modules += code->width;
            QRcode_free(code);
        }
    // Using the summed widths keeps the compiler from dropping the results.
    benchmark::DoNotOptimize(modules);
    state.SetItemsProcessed(state.iterations() * cTextCount);
}

} // namespace

BENCHMARK(BM_CreateBarCodeQR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QRencode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
