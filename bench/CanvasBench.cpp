// Costs of the drawing layer: Lanczos resampling of icon strips, DrawText layout with word
// breaks, and filling rectangles through the canvas.
#include "platform/Graphics.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

QImage Strip(int W, int H)
{
    QImage Img(W, H, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            Img.setPixel(x, y, qPremultiply(qRgba(x * 7 % 256, y * 13 % 256, (x + y) % 256, (x * y) % 256)));
    return Img;
}

void BM_LanczosShrinkStrip(benchmark::State &State)
{
    // A strip of 20 icons of 64 pixels scaled to the 24-pixel size class at 144 DPI (36 pixels).
    const QImage Src = Strip(64 * 20, 64);
    for (auto _ : State) {
        QImage Dst = ResampleLanczos(Src, Rect(0, 0, Src.width(), Src.height()), 36 * 20, 36);
        benchmark::DoNotOptimize(Dst.constBits());
    }
    State.SetItemsProcessed(State.iterations() * 20);
}
BENCHMARK(BM_LanczosShrinkStrip)->Unit(benchmark::kMillisecond);

void BM_LanczosEnlargeIcon(benchmark::State &State)
{
    const QImage Src = Strip(16, 16);
    for (auto _ : State) {
        QImage Dst = ResampleLanczos(Src, Rect(0, 0, 16, 16), 40, 40);
        benchmark::DoNotOptimize(Dst.constBits());
    }
}
BENCHMARK(BM_LanczosEnlargeIcon)->Unit(benchmark::kMicrosecond);

void BM_DrawTextWordBreak(benchmark::State &State)
{
    SetDefaultFontName(QStringLiteral("DejaVu Sans"));
    TBitmap B(300, 200);
    TCanvas *C = B.Canvas();
    C->Font()->SetHeight(-12);
    const QString Text = QStringLiteral("Zápis předmětu do studijního plánu proběhne po potvrzení garantem; "
                                        "do té doby zůstává předmět ve stavu čekající na schválení.");
    for (auto _ : State) {
        TRect R(0, 0, 200, 0);
        benchmark::DoNotOptimize(DrawText(C, Text, -1, R, DT_WORDBREAK | DT_CALCRECT));
    }
}
BENCHMARK(BM_DrawTextWordBreak)->Unit(benchmark::kMicrosecond);

void BM_CanvasFillRect(benchmark::State &State)
{
    TBitmap B(256, 256);
    TCanvas *C = B.Canvas();
    C->Brush()->SetColor(clBtnFace);
    for (auto _ : State)
        C->FillRect(Rect(0, 0, 256, 1 + int(State.iterations() % 255)));
}
BENCHMARK(BM_CanvasFillRect)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
