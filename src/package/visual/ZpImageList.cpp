/*
 * Holds an icon twice, as its own image in FImages and as a cell of the strip in FBMP, with one
 * index naming both. Loading stores a whole strip and cuts it into cells row by row. The add
 * methods bring one picture to cell size and pass it to AppendCell, which grows the strip when
 * needed and writes both copies. DrawBetter takes plain enabled icons from the strip, but computes
 * the disabled, hot and gray looks from the single images at each call. Cells are premultiplied
 * 32-bit pixels, which the look formulas and the raw row copies depend on.
 */
#include "package/visual/ZpImageList.h"

#include "package/foundation/ZpUtils.h"
#include "platform/Streams.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// Strips grown by Add stay at most this wide and grow by rows.
constexpr int cGrowWidthLimit = 4000;

QImage NewImage(int W, int H)
{
    QImage Img(std::max(W, 0), std::max(H, 0), QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised; zero makes them transparent.
    Img.fill(0);
    return Img;
}

// Raw 32-bit row copy of a W × H block (clipped to both images).
void CopyBlock(const QImage &Src, int SX, int SY, QImage &Dst, int DX, int DY, int W, int H)
{
    // Only the right and bottom edges are clipped: 16 columns asked from SX 40 of a 48 wide source
    // become 8. A negative offset is not shifted but cancels the whole copy. Both images need 4
    // bytes a pixel.
    W = std::min({W, Src.width() - SX, Dst.width() - DX});
    H = std::min({H, Src.height() - SY, Dst.height() - DY});
    if (W <= 0 || H <= 0 || SX < 0 || SY < 0 || DX < 0 || DY < 0)
        return;
    for (int y = 0; y < H; ++y)
        std::memcpy(reinterpret_cast<std::uint32_t *>(Dst.scanLine(DY + y)) + DX,
            reinterpret_cast<const std::uint32_t *>(Src.constScanLine(SY + y)) + SX, size_t(W) * 4);
}

bool RunsUnderWine()
{
    // The static asks for the emulator once and keeps the answer for the rest of the process.
    static const bool Wine = ZpuGetOSEmulatorVersionClass() == TZpuOSEmulatorVersionClass::WINE;
    return Wine;
}

} // namespace

bool ZpDecodeStripPNG(const QByteArray &Data, QImage &Image)
{
    Image = QImage();
    QByteArray Copy = Data;
    QBuffer Buffer(&Copy);
    if (!Buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader Reader(&Buffer, "png");
    // The size comes from the PNG header, so an oversized strip is refused before memory for its
    // pixels is allocated. A side of exactly 16384 still passes.
    const QSize Size = Reader.size();
    if (!Size.isValid() || Size.width() <= 0 || Size.height() <= 0 || Size.width() > cMaxStripSide ||
        Size.height() > cMaxStripSide)
        return false;
    QImage Decoded;
    if (!Reader.read(&Decoded) || Decoded.isNull())
        return false;
    // In place: a strip is tens of megabytes at high DPI, and fresh memory costs its page faults.
    Decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    Image = std::move(Decoded);
    return true;
}

TZpImageList::TZpImageList(TComponent *AOwner) : TComponent(AOwner), FBMP(std::make_unique<TBitmap32>())
{
    FBMP->SetDrawMode(dmBlend);
}

TZpImageList::TZpImageList(int aWidth, int aHeight) : TZpImageList(nullptr)
{
    // Here and in the setters a side is at least 1, because the cell arithmetic divides by FWidth
    // and FHeight.
    FWidth = std::max(aWidth, 1);
    FHeight = std::max(aHeight, 1);
}

TZpImageList::~TZpImageList() = default;

void TZpImageList::SetWidth(int Value)
{
    Value = std::max(Value, 1);
    // Setting the present size keeps the icons; only a real change clears them.
    if (Value == FWidth)
        return;
    FWidth = Value;
    Clear();
}

void TZpImageList::SetHeight(int Value)
{
    Value = std::max(Value, 1);
    if (Value == FHeight)
        return;
    FHeight = Value;
    Clear();
}

QImage TZpImageList::Image(int Index) const
{
    if (Index < 0 || Index >= Count())
        return QImage();
    return FImages[size_t(Index)];
}

void TZpImageList::Clear()
{
    // With a count of 0 both drawing methods reject any index, so the strip left behind is not
    // painted.
    FImages.clear();
}

void TZpImageList::Assign(TPersistent *Source)
{
    // A null source empties the strip as well, which Clear does not do.
    if (!Source) {
        FBMP->SetSize(0, 0);
        Clear();
        return;
    }
    auto *Src = dynamic_cast<TZpImageList *>(Source);
    if (!Src)
        throw EZpImageList(QStringLiteral("Assign is allowed only from TZpImageList"));
    if (Src == this)
        return;
    // The strip's pixels are copied at once, while the images in the vector stay implicitly shared
    // until one of them is written.
    FBMP->SetImage(Src->FBMP->Image().copy());
    FImages = Src->FImages;
    FWidth = Src->FWidth;
    FHeight = Src->FHeight;
    FDrawingStyle = Src->FDrawingStyle;
    FImageType = Src->FImageType;
    FColorDepth = Src->FColorDepth;
    FMasked = Src->FMasked;
    FAllocBy = Src->FAllocBy;
    FBkColor = Src->FBkColor;
    FBlendColor = Src->FBlendColor;
}

void TZpImageList::AssignTo(TPersistent *Dest)
{
    // A null Dest fails the cast too and raises. The copying itself is left to Assign, so the list
    // of copied fields exists once.
    auto *D = dynamic_cast<TZpImageList *>(Dest);
    if (!D)
        throw EZpImageList(QStringLiteral("AssignTo is allowed only to TZpImageList"));
    D->Assign(this);
}

void TZpImageList::LoadFromBytesAsPNG(const QByteArray &SourceData)
{
    TPngImage Png;
    TBytesStream Stream(SourceData);
    // A decoding error leaves the method here, before LoadFromPNG touches the list, so the earlier
    // icons survive.
    Png.LoadFromStream(Stream);
    LoadFromPNG(&Png);
}

void TZpImageList::LoadFromStringAsPNG(const QByteArray &SourceData)
{
    LoadFromBytesAsPNG(SourceData);
}

void TZpImageList::LoadFromFileAsPNG(const QString &FileName)
{
    TPngImage Png;
    Png.LoadFromFile(FileName);
    LoadFromPNG(&Png);
}

void TZpImageList::LoadFromPNG(const TPngImage *SourcePNG)
{
    LoadFromImage(SourcePNG ? SourcePNG->Image() : QImage());
}

void TZpImageList::LoadFromBitmap(const TBitmap *SourceBitmap)
{
    // The bitmap's alpha counts as defined whatever its pixel format says.
    LoadFromImage(SourceBitmap ? SourceBitmap->Image() : QImage());
}

void TZpImageList::LoadFromImage(const QImage &Source)
{
    const QImage Src = Source.isNull() ? QImage() : Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FBMP->SetImage(Src); // shared until either side writes
    Clear();
    FMasked = false;
    FDrawingStyle = dsTransparent;
    FColorDepth = cd32Bit;
    // An empty source ends here with no icons and an empty strip, but with the mask, style and
    // depth settings above already changed.
    if (Src.isNull() || Src.width() <= 0 || Src.height() <= 0)
        return;
    const int S = FWidth;
    FHeight = S;
    // Whole cells only: with a width of 16, a 100 × 20 strip gives 1 row of 6 icons, and the 4
    // spare columns and rows are ignored. FHeight follows the width because the cells are square.
    const int Rows = Src.height() / S;
    const int Cols = Src.width() / S;
    FAllocBy = Rows * Cols;
    FImages.reserve(size_t(std::max(Rows * Cols, 0)));
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            // The new image is uninitialised, but the cell lies wholly inside the strip, so the
            // copy overwrites all of it. Going through rows first gives the order that the index
            // arithmetic of DrawBetter expects.
            QImage Cell(S, S, QImage::Format_ARGB32_Premultiplied);
            CopyBlock(Src, c * S, r * S, Cell, 0, 0, S, S);
            FImages.push_back(std::move(Cell));
        }
}

void TZpImageList::CheckAndRepairSize(int Cnt)
{
    const int W = FBMP->Width();
    const int H = FBMP->Height();
    // Cnt is an index, so it has a cell when it is below the capacity. A 48 × 16 strip of 16 pixel
    // cells holds 3, and Cnt 3 makes it grow to 48 × 32.
    const int Capacity = (H / FHeight) * (W / FWidth);
    if (Cnt < Capacity)
        return;
    // A list wider than the limit still gets one cell a row.
    const int NewW = W > 0 ? W : std::max(cGrowWidthLimit / FWidth * FWidth, FWidth);
    // An existing strip keeps its width, since another column count would move the icons already
    // stored to other indexes. Only an empty strip gets a new width: 4000 for cells of 16, 3984
    // for cells of 24.
    const int Needed = Cnt / std::max(NewW / FWidth, 1) + 1;
    const int NewH = std::max(H + FHeight, Needed * FHeight);
    // The added rows start transparent, and AddMasked relies on that for pixels of the mask
    // colour.
    QImage Grown = NewImage(NewW, NewH);
    if (W > 0 && H > 0)
        CopyBlock(FBMP->Image(), 0, 0, Grown, 0, 0, W, H);
    FBMP->SetImage(Grown);
}

void TZpImageList::AppendCell(const QImage &Cell)
{
    const int n = Count();
    CheckAndRepairSize(n);
    // Taken after the growth, because an empty strip has no columns before it.
    const int C = FBMP->Width() / FWidth;
    QImage Strip = FBMP->Image();
    FBMP->SetImage(QImage()); // keep the strip unshared while it is written
    // With 4 columns of 16 pixels, image 5 goes to column 1, row 1, that is to (16, 16).
    CopyBlock(Cell, 0, 0, Strip, (n % C) * FWidth, (n / C) * FHeight, FWidth, FHeight);
    FBMP->SetImage(Strip);
    FImages.push_back(Cell);
}

int TZpImageList::Add(const TBitmap *Image)
{
    if (!Image || Image->Empty())
        return -1;
    // The count before appending is the index of the new image.
    const int n = Count();
    QImage Cell = Image->ToImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (Cell.width() != FWidth || Cell.height() != FHeight)
        Cell = Cell.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    AppendCell(Cell);
    return n;
}

int TZpImageList::AddMasked(const TBitmap *Image, TColor MaskColor)
{
    if (!Image || Image->Empty())
        return -1;
    const int n = Count();
    QImage Src = Image->Image().convertToFormat(QImage::Format_RGB32);
    // Fast scaling repeats or drops pixels without mixing colours, so the exact comparison with
    // the mask colour still works on a stretched image.
    if (Src.width() != FWidth || Src.height() != FHeight)
        Src = Src.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QRgb Key = ToQColor(MaskColor).rgb() & 0x00FFFFFFu;
    // The strip must have the cell before its old content is read below. The same call inside
    // AppendCell then finds enough room and does nothing.
    CheckAndRepairSize(n);
    const int C = FBMP->Width() / FWidth;
    // Pixels of the mask colour keep what the cell held.
    QImage Cell(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    CopyBlock(FBMP->Image(), (n % C) * FWidth, (n / C) * FHeight, Cell, 0, 0, FWidth, FHeight);
    for (int y = 0; y < FHeight; ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(Src.constScanLine(y));
        auto *d = reinterpret_cast<QRgb *>(Cell.scanLine(y));
        // The comparison ignores alpha. Copied pixels become opaque, and an opaque colour is the
        // same in premultiplied form.
        for (int x = 0; x < FWidth; ++x)
            if ((s[x] & 0x00FFFFFFu) != Key)
                d[x] = s[x] | 0xFF000000u;
    }
    AppendCell(Cell);
    return n;
}

QImage TZpImageList::CellImage(int Index, int CX, int CY) const
{
    // A request larger than the cell is cut to the cell, a smaller one gets its top left part.
    // Index is not checked here; DrawBetter does that first.
    QImage Out = NewImage(std::min(CX, FWidth), std::min(CY, FHeight));
    CopyBlock(FImages[size_t(Index)], 0, 0, Out, 0, 0, Out.width(), Out.height());
    return Out;
}

QImage TZpImageList::DisabledLook(const QImage &Icon)
{
    QImage Img = Icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Img.height(); ++y) {
        auto *p = reinterpret_cast<QRgb *>(Img.scanLine(y));
        for (int x = 0; x < Img.width(); ++x) {
            const int a = qAlpha(p[x]);
            // In premultiplied form white equals alpha, so this is three parts icon and one part
            // white: opaque black becomes 63. The result cannot exceed alpha.
            const auto Mix = [a](int v) { return (v * 3 + a) / 4; };
            p[x] = qRgba(Mix(qRed(p[x])), Mix(qGreen(p[x])), Mix(qBlue(p[x])), a);
        }
    }
    return Img;
}

QImage TZpImageList::HotLook(const QImage &Icon)
{
    const QImage Src = Icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The result needs its own image, because each pixel reads its neighbours from the unchanged
    // source.
    QImage Img = NewImage(Src.width(), Src.height());
    const int W = Src.width(), H = Src.height();
    for (int y = 0; y < H; ++y) {
        auto *d = reinterpret_cast<QRgb *>(Img.scanLine(y));
        for (int x = 0; x < W; ++x) {
            int Halo = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < W && yy < H)
                        Halo = std::max(Halo, qAlpha(reinterpret_cast<const QRgb *>(Src.constScanLine(yy))[xx]));
                }
            // The halo is half the strongest alpha among the pixel and its neighbours. A clear
            // pixel beside an opaque one becomes white with alpha 127, while an opaque pixel stays
            // as it is.
            Halo /= 2;
            const QRgb s = reinterpret_cast<const QRgb *>(Src.constScanLine(y))[x];
            const int sa = qAlpha(s);
            // The icon source-over a white halo (premultiplied).
            const auto Over = [&](int sv) { return sv + Halo * (255 - sa) / 255; };
            d[x] = qRgba(Over(qRed(s)), Over(qGreen(s)), Over(qBlue(s)), sa + Halo * (255 - sa) / 255);
        }
    }
    return Img;
}

QImage TZpImageList::GrayLook(const QImage &Icon)
{
    QImage Img = Icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Img.height(); ++y) {
        auto *p = reinterpret_cast<QRgb *>(Img.scanLine(y));
        for (int x = 0; x < Img.width(); ++x) {
            // The weights add up to 256, so the shift by 8 maps white to 255 and keeps the gray
            // within alpha.
            const int g = (qRed(p[x]) * 77 + qGreen(p[x]) * 151 + qBlue(p[x]) * 28) >> 8;
            p[x] = qRgba(g, g, g, qAlpha(p[x]));
        }
    }
    return Img;
}

QImage TZpImageList::PaleLook(const QImage &Icon)
{
    QImage Img = Icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Img.height(); ++y) {
        auto *p = reinterpret_cast<QRgb *>(Img.scanLine(y));
        for (int x = 0; x < Img.width(); ++x) {
            const int a = qAlpha(p[x]);
            if (a == 0)
                continue;
            // At alpha 255 black becomes 204 and white 42 + 204 = 246, so the sum stays below
            // alpha.
            const auto Pale = [a](int v) { return v / 6 + (a * 4 / 5); };
            p[x] = qRgba(Pale(qRed(p[x])), Pale(qGreen(p[x])), Pale(qBlue(p[x])), a);
        }
    }
    return Img;
}

void TZpImageList::DrawBetter(TCanvas *DestCanvas, int X, int Y, int CX, int CY, int Index, bool Enabled, bool Hot,
    bool Gray) const
{
    if (!DestCanvas || Index < 0 || Index >= Count() || FBMP->Width() <= 0 || FBMP->Height() <= 0)
        return;
    if (CX == 0)
        CX = FWidth;
    if (CY == 0)
        CY = FHeight;
    if (CX < 0 || CY < 0)
        return;
    // This branch ignores CX and CY and draws the whole cell.
    if (!Enabled && RunsUnderWine()) {
        const QImage Pale = PaleLook(CellImage(Index, FWidth, FHeight));
        DestCanvas->DrawImage(Bounds(X, Y, FWidth, FHeight), Pale, Rect(0, 0, Pale.width(), Pale.height()), true);
        return;
    }
    // Disabled wins over hot, and hot over gray. These looks come from CellImage and so never
    // reach into a neighbouring cell.
    QImage Look;
    if (!Enabled)
        Look = DisabledLook(CellImage(Index, CX, CY));
    else if (Hot)
        Look = HotLook(CellImage(Index, CX, CY));
    else if (Gray)
        Look = GrayLook(CellImage(Index, CX, CY));
    if (!Look.isNull()) {
        DestCanvas->DrawImage(Bounds(X, Y, Look.width(), Look.height()), Look, Rect(0, 0, Look.width(), Look.height()),
            true);
        return;
    }
    const int C = FBMP->Width() / FWidth;
    // A strip narrower than one cell would make the modulo and division below divide by zero.
    if (C == 0)
        return;
    // Straight from the strip, unscaled: a CX wider than a cell shows its neighbour too.
    const int SX = Index % C * FWidth;
    const int SY = Index / C * FHeight;
    DestCanvas->DrawImage(Bounds(X, Y, CX, CY), FBMP->Image(), Bounds(SX, SY, CX, CY), true);
}

void TZpImageList::DrawBetter(TCanvas *DestCanvas, int X, int Y, int Index, bool Enabled, bool Hot, bool Gray) const
{
    DrawBetter(DestCanvas, X, Y, 0, 0, Index, Enabled, Hot, Gray);
}

void TZpImageList::xDoDraw(int Index, TCanvas *Canvas, int X, int Y, TDrawingStyle Style, bool Enabled) const
{
    if (!Canvas || Index < 0 || Index >= Count())
        return;
    QImage Img = FImages[size_t(Index)];
    if (!Enabled) {
        Img = GrayLook(Img);
    } else if (FBkColor != clNone && FBkColor != clDefault && Style != dsTransparent) {
        QImage Under = NewImage(Img.width(), Img.height());
        Under.fill(ToQColor(FBkColor));
        QPainter P(&Under);
        P.drawImage(0, 0, Img);
        // Qt copies an image in full while a painter is active on it, so the painter ends before
        // Under is assigned.
        P.end();
        Img = Under;
    }
    Canvas->DrawImage(Bounds(X, Y, Img.width(), Img.height()), Img, Rect(0, 0, Img.width(), Img.height()), true);
}
