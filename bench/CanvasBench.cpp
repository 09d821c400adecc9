// Costs of the drawing layer: Lanczos resampling of icon strips, DrawText layout with word
// breaks, filling rectangles through the canvas, and a panel's opaque buffer drawn.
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

// A panel paints its caption into a buffer of its whole client area, makes it opaque and draws it
// opaque (the module area at 144 DPI, 1200 x 560): the buffer is opaque all over, so it is drawn
// as it is.
void BM_PanelBufferDrawnOpaque(benchmark::State &State)
{
    TBitmap32 Target(1200, 560);
    Target.Clear(clWhite32);
    for (auto _ : State) {
        TBitmap32 Buffer(1200, 560);
        Buffer.Clear(Color32(0xFA, 0xFA, 0xFA, 255));
        Buffer.ResetAlpha();
        Buffer.SetDrawMode(dmOpaque);
        Buffer.DrawTo(Target.Canvas(), 0, 0);
        Target.Canvas()->Flush();
    }
}
BENCHMARK(BM_PanelBufferDrawnOpaque)->Unit(benchmark::kMicrosecond);

// The counterpart: every pixel looked at alone to reset its alpha, and the buffer converted to
// RGB32 and back before it is drawn, whatever its alpha.
void BM_PanelBufferDrawnOpaqueConvertingEachTime(benchmark::State &State)
{
    TBitmap32 Target(1200, 560);
    Target.Clear(clWhite32);
    for (auto _ : State) {
        TBitmap32 Buffer(1200, 560);
        Buffer.Clear(Color32(0xFA, 0xFA, 0xFA, 255));
        std::uint32_t *Bits = Buffer.Bits();
        for (int i = 0; i < 1200 * 560; ++i) {
            if ((Bits[i] >> 24) == 255)
                continue;
            const QRgb C = qUnpremultiply(Bits[i]);
            Bits[i] = qPremultiply(qRgba(qRed(C), qGreen(C), qBlue(C), 255));
        }
        benchmark::DoNotOptimize(Bits);
        const QImage Img =
            Buffer.Image().convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        Target.Canvas()->DrawImage(Rect(0, 0, 1200, 560), Img, Rect(0, 0, 1200, 560), false, 255);
        Target.Canvas()->Flush();
    }
}
BENCHMARK(BM_PanelBufferDrawnOpaqueConvertingEachTime)->Unit(benchmark::kMicrosecond);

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
