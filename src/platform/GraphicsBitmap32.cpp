// The 32-bit bitmap of the style and icon code and Lanczos resampling.
#include "platform/Graphics.h"
#include "platform/GraphicsIO.h"

#include "platform/Streams.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace GraphicsIO;

// ---------------------------------------------------------------------------------------------
// 32-bit bitmap

TColor32 Color32(TColor Color)
{
    // COLORREF keeps red in its low byte, while TColor32 has red in bits 16 to 23, so the channels
    // are taken apart and put together again rather than copied as one word.
    const COLORREF C = COLORREF(ColorToRGB(Color));
    return ::Color32(GetRValue(C), GetGValue(C), GetBValue(C), 255);
}

TColor WinColor(TColor32 C)
{
    // The alpha is dropped, not blended: 0x80FF0000 gives plain red, the same as 0xFFFF0000.
    return TColor(RGB(int((C >> 16) & 0xFF), int((C >> 8) & 0xFF), int(C & 0xFF)));
}

namespace {

// Every pixel of the row at full alpha: one pass that the compiler vectorises.
bool RowOpaque(const std::uint32_t *Row, int Width)
{
    // An alpha bit survives the AND only if it is set in each pixel, so a single pixel with alpha
    // 0xFE clears bit 24 and the test fails. A row of width 0 counts as opaque.
    std::uint32_t All = 0xFF000000u;
    for (int x = 0; x < Width; ++x)
        All &= Row[x];
    return (All & 0xFF000000u) == 0xFF000000u;
}

bool AllOpaque(const QImage &Image)
{
    // Only these two formats have the alpha byte where RowOpaque looks for it. For other formats
    // the answer is false, which merely costs the caller a conversion.
    if (Image.format() != QImage::Format_ARGB32_Premultiplied && Image.format() != QImage::Format_ARGB32)
        return false;
    const int W = Image.width(), H = Image.height();
    for (int y = 0; y < H; ++y)
        if (!RowOpaque(reinterpret_cast<const std::uint32_t *>(Image.constScanLine(y)), W))
            return false;
    return true;
}

} // namespace

TBitmap32::TBitmap32() = default;

TBitmap32::TBitmap32(int AWidth, int AHeight) : FImage(NewImage(AWidth, AHeight)) {}

TBitmap32::~TBitmap32() = default;

void TBitmap32::FinishCanvas() const
{
    // Methods here call this before they read, change or replace FImage, so that drawing still
    // pending in the canvas is not lost or applied to the wrong picture. It does nothing until
    // Canvas() has been called.
    if (FCanvas)
        FCanvas->Flush();
}

void TBitmap32::Assign(TPersistent *Source)
{
    if (auto *B = dynamic_cast<TBitmap32 *>(Source)) {
        if (B == this)
            return;
        // Both canvases are flushed first: the source's so that the copy contains its latest
        // drawing, this one's so that nothing pending lands on the new pixels.
        B->FinishCanvas();
        FinishCanvas();
        // QImage::copy takes the pixels at once, so the two bitmaps share no data afterwards.
        // FCanvas is not copied; it belongs to its own bitmap.
        FImage = B->FImage.copy();
        FDrawMode = B->FDrawMode;
        FCombineMode = B->FCombineMode;
        FMasterAlpha = B->FMasterAlpha;
        FOuterColor = B->FOuterColor;
        FResampler = B->FResampler;
        return;
    }
    if (auto *G = dynamic_cast<TGraphic *>(Source)) {
        FinishCanvas();
        // Only the picture is taken from a graphic; draw mode, master alpha, outer colour and
        // resampler keep their values.
        FImage = G->ToImage();
        return;
    }
    TPersistent::Assign(Source);
}

void TBitmap32::SetSize(int AWidth, int AHeight)
{
    FinishCanvas();
    // The old pixels are dropped, not scaled or carried over. An existing canvas stays bound,
    // since it holds the address of the FImage member, which does not change.
    FImage = NewImage(AWidth, AHeight);
}

void TBitmap32::Clear(TColor32 FillColor)
{
    FinishCanvas();
    // Pixels are stored premultiplied while callers pass plain colours, so 0x80FF0000 is written
    // as 0x80800000.
    FImage.fill(qPremultiply(FillColor));
}

void TBitmap32::FillRect(const TRect &R, TColor32 Color)
{
    FinishCanvas();
    TRect C;
    // Clipping to the bitmap keeps the raw writes below inside the rows. Right and Bottom are
    // exclusive, and the fill replaces pixels, alpha included, instead of blending.
    if (!IntersectRect(C, R, BoundsRect()))
        return;
    const std::uint32_t P = qPremultiply(Color);
    for (int y = C.Top; y < C.Bottom; ++y) {
        auto *Line = reinterpret_cast<std::uint32_t *>(FImage.scanLine(y));
        std::fill(Line + C.Left, Line + C.Right, P);
    }
}

TColor32 TBitmap32::Pixel(int X, int Y) const
{
    FinishCanvas();
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return 0;
    // Premultiplying rounds, so a faint pixel may not read back as it was set: 0x01C80000 is
    // stored as 0x01010000 and returned as 0x01FF0000. At alpha 0 the colour is gone altogether.
    return qUnpremultiply(reinterpret_cast<const std::uint32_t *>(FImage.constScanLine(Y))[X]);
}

void TBitmap32::SetPixel(int X, int Y, TColor32 Value)
{
    FinishCanvas();
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return;
    reinterpret_cast<std::uint32_t *>(FImage.scanLine(Y))[X] = qPremultiply(Value);
}

std::uint32_t *TBitmap32::ScanLine(int Y)
{
    FinishCanvas();
    if (Y < 0 || Y >= Height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    // The pointer gives premultiplied pixels, unlike Pixel and SetPixel. It must not be kept
    // across calls that replace FImage, such as SetSize, Assign or a rotation.
    return reinterpret_cast<std::uint32_t *>(FImage.scanLine(Y));
}

const std::uint32_t *TBitmap32::ScanLine(int Y) const
{
    FinishCanvas();
    if (Y < 0 || Y >= Height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return reinterpret_cast<const std::uint32_t *>(FImage.constScanLine(Y));
}

std::uint32_t *TBitmap32::Bits()
{
    FinishCanvas();
    return Empty() ? nullptr : reinterpret_cast<std::uint32_t *>(FImage.bits());
}

void TBitmap32::ResetAlpha(std::uint8_t Alpha)
{
    FinishCanvas();
    const int W = Width(), H = Height();
    for (int y = 0; y < H; ++y) {
        // A row that is opaque already stays as it is (the usual case), before any pixel is
        // looked at alone.
        if (Alpha == 255 && RowOpaque(reinterpret_cast<const std::uint32_t *>(FImage.constScanLine(y)), W))
            continue;
        // The writable row is fetched only once a change is needed, because the non-const scanLine
        // detaches: a picture sharing its data with another QImage would be copied in full.
        auto *Line = reinterpret_cast<std::uint32_t *>(FImage.scanLine(y));
        for (int x = 0; x < W; ++x) {
            // Opaque pixels made opaque stay as they are (the usual case, and the costly one).
            if (Alpha == 255 && (Line[x] >> 24) == 255)
                continue;
            // The plain colour must be recovered before the new alpha goes in. Half-transparent
            // red, 0x80800000, becomes 0xFFFF0000 at alpha 255, not the dark 0xFF800000. A fully
            // transparent pixel has no colour left and turns black.
            const QRgb C = qUnpremultiply(Line[x]);
            Line[x] = qPremultiply(qRgba(qRed(C), qGreen(C), qBlue(C), Alpha));
        }
    }
}

static QImage ResampleBlock(const QImage &Src, const TRect &SrcRect, int W, int H, TResamplerKind Kind)
{
    // At equal size no filter runs, so the pixels come through exactly.
    if (SrcRect.Width() == W && SrcRect.Height() == H)
        return Src.copy(SrcRect.ToQRect());
    switch (Kind) {
    case rkLanczos: return ResampleLanczos(Src, SrcRect, W, H);
    case rkLinear:
        return Src.copy(SrcRect.ToQRect()).scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    default: return Src.copy(SrcRect.ToQRect()).scaled(W, H, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
}

void TBitmap32::Draw(const TRect &DstRect, const TRect &SrcRect, const TBitmap32 &Src)
{
    if (DstRect.IsEmpty() || SrcRect.IsEmpty() || Src.Empty() || Empty())
        return;
    TRect S;
    // S equals SrcRect after this whichever way the test goes. It is not clipped, because a
    // clipped part would be stretched over the whole destination.
    if (!IntersectRect(S, SrcRect, Src.BoundsRect()) || S != SrcRect)
        S = SrcRect; // parts outside the source read as its outer colour
    Src.FinishCanvas();
    FinishCanvas();
    QImage Source = Src.FImage;
    if (!Src.BoundsRect().Contains(SrcRect.TopLeft()) || SrcRect.Right > Src.Width() || SrcRect.Bottom > Src.Height()) {
        // The padded image is as large as SrcRect, with the source shifted into place. For a
        // SrcRect from -2 to 8 it is 10 wide, the source starts at x = 2, and the first two
        // columns keep the outer colour.
        QImage Padded = NewImage(SrcRect.Width(), SrcRect.Height());
        Padded.fill(qPremultiply(Src.FOuterColor));
        QPainter P(&Padded);
        // Source mode replaces the outer colour, so transparent source pixels stay transparent
        // instead of letting it show through.
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(-SrcRect.Left, -SrcRect.Top, Src.FImage);
        P.end();
        Source = Padded;
        // Padded has its origin at SrcRect's corner, so the rectangle to read now starts at 0, 0.
        S = Rect(0, 0, SrcRect.Width(), SrcRect.Height());
    }
    // Block is a separate image finished before painting starts, so a bitmap can be drawn onto
    // itself without reading pixels already overwritten.
    const QImage Block = ResampleBlock(Source, S, DstRect.Width(), DstRect.Height(), Src.FResampler);
    QPainter P(&FImage);
    if (Src.FDrawMode == dmOpaque) {
        // An opaque draw copies pixels with their alpha and ignores the master alpha, which counts
        // only in the blended branch.
        P.setCompositionMode(QPainter::CompositionMode_Source);
    } else {
        P.setCompositionMode(QPainter::CompositionMode_SourceOver);
        P.setOpacity(Src.FMasterAlpha / 255.0);
    }
    P.drawImage(DstRect.Left, DstRect.Top, Block);
}

void TBitmap32::Draw(int DstX, int DstY, const TBitmap32 &Src)
{
    Draw(Bounds(DstX, DstY, Src.Width(), Src.Height()), Src.BoundsRect(), Src);
}

void TBitmap32::DrawTo(TCanvas *Dest, int X, int Y) const
{
    DrawTo(Dest, Bounds(X, Y, Width(), Height()), BoundsRect());
}

void TBitmap32::DrawTo(TCanvas *Dest, const TRect &DstRect, const TRect &SrcRect) const
{
    if (!Dest || Empty())
        return;
    FinishCanvas();
    QImage Img = FImage;
    // Drawn opaque, a pixel's colour is its unpremultiplied one at full alpha; a bitmap whose
    // pixels are all opaque already (most are: painters reset the alpha before drawing) is drawn
    // as it is, without two conversions of the whole picture.
    if (FDrawMode == dmOpaque && !AllOpaque(FImage))
        Img = FImage.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (DstRect.Width() != SrcRect.Width() || DstRect.Height() != SrcRect.Height()) {
        // The block holds just the resampled part, so it is drawn from its own origin and no
        // longer from SrcRect.
        Img = ResampleBlock(Img, SrcRect, DstRect.Width(), DstRect.Height(), FResampler);
        Dest->DrawImage(DstRect, Img, Rect(0, 0, Img.width(), Img.height()), FDrawMode != dmOpaque, FMasterAlpha);
        return;
    }
    Dest->DrawImage(DstRect, Img, SrcRect, FDrawMode != dmOpaque, FDrawMode == dmOpaque ? 255 : FMasterAlpha);
}

void TBitmap32::Rotate90()
{
    FinishCanvas();
    // A quarter turn clockwise swaps the sides: 30 by 20 becomes 20 by 30.
    FImage = FImage.transformed(QTransform().rotate(90));
}

void TBitmap32::Rotate180()
{
    FinishCanvas();
    FImage = FImage.transformed(QTransform().rotate(180));
}

void TBitmap32::Rotate270()
{
    FinishCanvas();
    FImage = FImage.transformed(QTransform().rotate(270));
}

// The canvas is made on first use, is owned by the bitmap and paints on FImage itself. Callers
// must not delete it or use it after the bitmap is gone.
TCanvas *TBitmap32::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        FCanvas->BindDevice(&FImage);
    }
    return FCanvas.get();
}

void TBitmap32::LoadFromFile(const QString &FileName)
{
    // Decoding comes before FImage is touched, so an exception while reading leaves the present
    // picture as it was.
    QImage Img = Decode(ReadFileBytes(FileName), nullptr, "picture");
    FinishCanvas();
    FImage = Img;
}

void TBitmap32::SaveToFile(const QString &FileName) const
{
    WriteFileBytes(FileName, Encode(Image(), "PNG"));
}

void TBitmap32::LoadFromStream(TStream &Stream)
{
    QImage Img = Decode(ReadRest(Stream), nullptr, "picture");
    FinishCanvas();
    FImage = Img;
}

void TBitmap32::SaveToStream(TStream &Stream) const
{
    Stream.WriteBytes(Encode(Image(), "PNG"));
}

// The reference is to the member itself and changes with later edits; copy the QImage to keep a
// state.
const QImage &TBitmap32::Image() const
{
    FinishCanvas();
    return FImage;
}

void TBitmap32::SetImage(const QImage &Value)
{
    FinishCanvas();
    // The raw pixel access in this class relies on 32-bit premultiplied words, so other formats
    // are converted on entry.
    FImage = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// ---------------------------------------------------------------------------------------------
// Lanczos-3 resampling

namespace {

double Lanczos3(double X)
{
    X = std::fabs(X);
    // The formula below would divide zero by zero here; its limit at 0 is 1.
    if (X < 1e-8)
        return 1.0;
    if (X >= 3.0)
        return 0.0;
    const double PiX = M_PI * X;
    // This is sinc(X) times the window sinc(X / 3), multiplied out. At 0.5 it gives about 0.61, at
    // 1.5 about -0.14; such negative weights sharpen edges but can push results outside 0 to 255.
    return 3.0 * std::sin(PiX) * std::sin(PiX / 3.0) / (PiX * PiX);
}

struct TContrib
{
    // Source index that Weights[0] belongs to. It can be negative or run past the end near the
    // borders, so users clamp each index.
    int First = 0;
    std::vector<double> Weights;
};

// Weights of the source samples for each destination sample; a shrinking filter is widened by
// the scale so that it averages instead of skipping.
std::vector<TContrib> Contributions(int SrcStart, int SrcLen, int DstLen)
{
    std::vector<TContrib> Out(size_t(std::max(0, DstLen)));
    const double Scale = double(SrcLen) / DstLen;
    // Shrinking 8 samples to 4 gives Scale 2, a support of 6 and a filter stretched to twice its
    // width. When enlarging, the support stays at 3.
    const double Support = Scale > 1.0 ? 3.0 * Scale : 3.0;
    const double FilterScale = Scale > 1.0 ? 1.0 / Scale : 1.0;
    for (int i = 0; i < DstLen; ++i) {
        // Pixel centres lie at half positions. With Scale 2, destination 0 is centred on 0.5,
        // midway between source samples 0 and 1, and reads samples -5 to 6.
        const double Center = (i + 0.5) * Scale - 0.5;
        const int Lo = int(std::floor(Center - Support)) + 1;
        const int Hi = int(std::floor(Center + Support));
        TContrib &C = Out[size_t(i)];
        C.First = Lo;
        double Sum = 0;
        for (int j = Lo; j <= Hi; ++j) {
            const double W = Lanczos3((j - Center) * FilterScale);
            C.Weights.push_back(W);
            Sum += W;
        }
        // The sampled weights do not add up to exactly 1. Dividing by their sum keeps a flat area
        // at its own value instead of making it ripple.
        if (Sum != 0)
            for (double &W : C.Weights)
                W /= Sum;
        C.First += SrcStart;
    }
    return Out;
}

} // namespace

QImage ResampleLanczos(const QImage &Source, const TRect &SrcRect, int DstWidth, int DstHeight)
{
    if (DstWidth <= 0 || DstHeight <= 0 || SrcRect.IsEmpty() || Source.isNull())
        return QImage();
    // Filtering premultiplied channels weights each colour by its alpha, so transparent pixels do
    // not bleed their colour into the edges.
    const QImage Src = Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int SW = SrcRect.Width(), SH = SrcRect.Height();
    auto Clamp = [](int V, int Lo, int Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); };
    // The limits are inclusive and cover only the part of SrcRect inside the image. Beyond them
    // the edge pixel repeats, so neighbours outside SrcRect never leak in.
    const int MinX = std::max(0, SrcRect.Left), MaxX = std::min(Src.width(), SrcRect.Right) - 1;
    const int MinY = std::max(0, SrcRect.Top), MaxY = std::min(Src.height(), SrcRect.Bottom) - 1;
    if (MaxX < MinX || MaxY < MinY)
        return QImage();

    // Horizontal pass into floating rows (premultiplied channels).
    const std::vector<TContrib> HC = Contributions(SrcRect.Left, SW, DstWidth);
    // Four floats per pixel, for DstWidth columns and SH source rows. Floats keep negative and
    // overshooting values, so clamping happens once, at the end.
    std::vector<float> Tmp(size_t(DstWidth) * size_t(SH) * 4);
    for (int y = 0; y < SH; ++y) {
        const auto *Line = reinterpret_cast<const QRgb *>(Src.constScanLine(Clamp(SrcRect.Top + y, MinY, MaxY)));
        for (int x = 0; x < DstWidth; ++x) {
            const TContrib &C = HC[size_t(x)];
            double A = 0, R = 0, G = 0, B = 0;
            for (size_t k = 0; k < C.Weights.size(); ++k) {
                const QRgb P = Line[Clamp(C.First + int(k), MinX, MaxX)];
                const double W = C.Weights[k];
                A += W * qAlpha(P);
                R += W * qRed(P);
                G += W * qGreen(P);
                B += W * qBlue(P);
            }
            float *T = &Tmp[(size_t(y) * size_t(DstWidth) + size_t(x)) * 4];
            T[0] = float(A);
            T[1] = float(R);
            T[2] = float(G);
            T[3] = float(B);
        }
    }
    // Vertical pass.
    const std::vector<TContrib> VC = Contributions(0, SH, DstHeight);
    QImage Dst(DstWidth, DstHeight, QImage::Format_ARGB32_Premultiplied);
    auto Byte = [](double V) { return V <= 0 ? 0 : (V >= 255 ? 255 : int(V + 0.5)); };
    for (int y = 0; y < DstHeight; ++y) {
        auto *Out = reinterpret_cast<QRgb *>(Dst.scanLine(y));
        const TContrib &C = VC[size_t(y)];
        for (int x = 0; x < DstWidth; ++x) {
            double A = 0, R = 0, G = 0, B = 0;
            for (size_t k = 0; k < C.Weights.size(); ++k) {
                const int Row = Clamp(C.First + int(k), 0, SH - 1);
                const float *T = &Tmp[(size_t(Row) * size_t(DstWidth) + size_t(x)) * 4];
                const double W = C.Weights[k];
                A += W * T[0];
                R += W * T[1];
                G += W * T[2];
                B += W * T[3];
            }
            const int a = Byte(A);
            // A premultiplied channel may not exceed its alpha, but each is filtered and rounded
            // alone. With alpha 100, a red of 103 is cut to 100.
            Out[x] = qRgba(std::min(Byte(R), a), std::min(Byte(G), a), std::min(Byte(B), a), a);
        }
    }
    return Dst;
}
