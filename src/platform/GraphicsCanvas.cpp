// The canvas on QPainter, its device-context wrappers and block transfers.
#include "platform/Graphics.h"
#include "platform/GraphicsPixels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Canvas

struct TCanvas::TState
{
    // Kept apart from Clip because an empty region with HasClip set hides everything, whereas
    // HasClip false means no clipping.
    bool HasClip = false;
    QRegion Clip;
    TPoint WindowOrg;
    TPoint ViewportOrg;
    // clDefault here and in BkColor, and 0 in BkMode, mean that nothing explicit was set: the font
    // or brush then decides.
    TColor TextColor = clDefault;
    TColor BkColor = clDefault;
    int BkMode = 0;
    unsigned TextAlign = 0;
    TPoint PenPos;
    TFont Font;
    TPen Pen;
    TBrush Brush;
};

// Because of these handlers the order of calls matters: a text colour has to be set after the font
// is changed, and a background colour or mode after the brush.
TCanvas::TCanvas()
{
    // An explicit text or background colour lasts until the font or brush changes.
    FFont.OnChange = [this](TObject *) { FTextColor = clDefault; };
    FBrush.OnChange = [this](TObject *) {
        FBkColor = clDefault;
        FBkMode = 0;
    };
}

TCanvas::~TCanvas()
{
    Unbind();
}

// Draws through a painter owned by someone else, which the canvas does not end. The transform the
// painter has now becomes the base under every later operation. Null leaves the canvas unbound.
void TCanvas::BindPainter(QPainter *Painter)
{
    Unbind();
    FPainter = Painter;
    FBase = Painter ? Painter->transform() : QTransform();
}

// Makes this canvas draw through another one's painter, with its own origin where the other's
// currently is. The other's origins, clip and paint region are taken as they are at this moment;
// later changes there are not followed. Passing the canvas itself changes nothing.
void TCanvas::SetHandle(HDC DC)
{
    if (!DC || DC == this) {
        if (!DC)
            Unbind();
        return;
    }
    BindPainter(DC->Painter());
    // In Qt's product the left factor applies first: a point is moved by the other canvas's
    // origin, then by its base. With a viewport origin of (10, 5) and a window origin of (0, 0),
    // our (0, 0) lands on (10, 5) there.
    FBase = QTransform::fromTranslate(DC->FViewportOrg.X - DC->FWindowOrg.X, DC->FViewportOrg.Y - DC->FWindowOrg.Y) * DC->FBase;
    FHasClip = false;
    FClip = QRegion();
    if (DC->FHasClip) {
        // The other canvas's clip is in its device coordinates; ours start at its origin.
        FClip = DC->FClip.translated(-(DC->FViewportOrg.X - DC->FWindowOrg.X), -(DC->FViewportOrg.Y - DC->FWindowOrg.Y));
        FHasClip = true;
    }
    FPaintRegion = DC->FPaintRegion.translated(-(DC->FViewportOrg.X - DC->FWindowOrg.X),
                                               -(DC->FViewportOrg.Y - DC->FWindowOrg.Y));
}

// Only remembers the device; Painter opens a painter on it at the first drawing. The device has to
// outlive the binding.
void TCanvas::BindDevice(QPaintDevice *Device)
{
    Unbind();
    FDevice = Device;
    FBase = QTransform();
}

// Flush runs before the pointers are cleared, so an own painter is ended while its device is still
// bound. Suspension is dropped too, so a later ResumeDrawing does not bring back the old target.
void TCanvas::Unbind()
{
    FPlainKnown = -1;
    FSuspended = false;
    FPaintRegion = QRegion();
    Flush();
    FPainter = nullptr;
    FDevice = nullptr;
}

// True for a bound device even before a painter is open on it, and false while drawing is
// suspended.
bool TCanvas::HandleAllocated() const
{
    return FPainter || FDevice;
}

// Gives the painter to draw with, opening one on the bound device on demand. Null means nothing
// can be drawn: no target, a device without area, or a painter that did not start. Callers treat
// that as nothing to do.
QPainter *TCanvas::Painter()
{
    // Whoever takes the painter may change its state: whether it is plain is asked again.
    FPlainKnown = -1;
    if (FPainter)
        return FPainter;
    if (!FDevice)
        return nullptr;
    if (FDevice->width() <= 0 || FDevice->height() <= 0)
        return nullptr;
    FOwnPainter = std::make_unique<QPainter>(FDevice);
    if (!FOwnPainter->isActive()) {
        FOwnPainter.reset();
        return nullptr;
    }
    FPainter = FOwnPainter.get();
    return FPainter;
}

// Ends the canvas's own painter, after which the device can be read or replaced. A painter bound
// from outside is left alone. The device stays bound, so drawing can go on.
void TCanvas::Flush()
{
    FPlainKnown = -1;
    if (FOwnPainter) {
        FOwnPainter->end();
        FOwnPainter.reset();
        FPainter = nullptr;
    }
}

// The image behind the canvas, for reading or writing pixels. For a bound device the own painter
// is ended first; for an outside painter its image is returned with that painter still active.
// Null when the target is not an image.
QImage *TCanvas::BoundImage()
{
    if (FDevice && FDevice->devType() == QInternal::Image) {
        Flush();
        return static_cast<QImage *>(FDevice);
    }
    if (FPainter && FPainter->device() && FPainter->device()->devType() == QInternal::Image)
        return static_cast<QImage *>(FPainter->device());
    return nullptr;
}

// As BoundImage, but only for an image the canvas was bound to itself: an outside painter gives
// null. The own painter is always ended.
QImage *TCanvas::OwnImage()
{
    if (!FDevice || FDevice->devType() != QInternal::Image || (FPainter && FPainter != FOwnPainter.get()))
        return nullptr;
    Flush();
    return static_cast<QImage *>(FDevice);
}

// As OwnImage, but the own painter stays open unless the image shares its pixels with another
// QImage. That saves reopening it when pixel access and drawing alternate.
QImage *TCanvas::OwnImagePixels()
{
    if (!FDevice || FDevice->devType() != QInternal::Image || (FPainter && FPainter != FOwnPainter.get()))
        return nullptr;
    auto *Img = static_cast<QImage *>(FDevice);
    if (!Img->isDetached())
        Flush();
    return Img;
}

// Takes the target away so that drawing calls do nothing until ResumeDrawing, while the pen
// position, font and origins still follow the calls. A second call is ignored, because it would
// overwrite the remembered target with null.
void TCanvas::SuspendDrawing()
{
    if (FSuspended)
        return;
    FSuspended = true;
    FPlainKnown = -1;
    FSuspendedPainter = FPainter;
    FSuspendedDevice = FDevice;
    FPainter = nullptr;
    FDevice = nullptr;
}

void TCanvas::ResumeDrawing()
{
    if (!FSuspended)
        return;
    FSuspended = false;
    FPlainKnown = -1;
    FDevice = FSuspendedDevice;
    // A device's painter is the canvas's own, as it is now (ended meanwhile: opened on demand).
    FPainter = FDevice ? FOwnPainter.get() : FSuspendedPainter;
}

// Starts one drawing operation: saves the painter's state and sets base, clip and origin, with no
// pen or brush. A non-null result has to be passed to EndOp, which restores the state; on null the
// caller draws nothing and skips EndOp.
QPainter *TCanvas::BeginOp()
{
    QPainter *P = Painter();
    if (!P || !P->isActive())
        return nullptr;
    P->save();
    P->setTransform(FBase);
    // The clip is set before the origin is applied because FClip is already in device coordinates.
    // Intersecting keeps any clip that an outside painter arrived with.
    if (FHasClip)
        P->setClipRegion(FClip, Qt::IntersectClip);
    P->translate(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
    P->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    P->setPen(Qt::NoPen);
    P->setBrush(Qt::NoBrush);
    return P;
}

// Turns a colour into the word a 32-bit image stores: alpha 255 on top, then red, green and blue.
// Red 0x12, green 0x34 and blue 0x56 give 0xFF123456. False for clNone, which has no pixel; V is
// then unchanged.
bool OpaquePixel(TColor Color, std::uint32_t &V)
{
    if (Color == clNone)
        return false;
    const COLORREF C = COLORREF(ColorToRGB(Color));
    V = 0xFF000000u | std::uint32_t(GetRValue(C)) << 16 | std::uint32_t(GetGValue(C)) << 8 | std::uint32_t(GetBValue(C));
    return true;
}

namespace {

// The device as a 32-bit image whose pixels may be written straight in place of the raster
// engine's opaque writes: scale 1, not shared (the canvas's open painter has it detached and
// writable, so its pixels are read through constBits without detaching it again, which would
// count as a change of the image).
QImage *PlainImage(QPaintDevice *Device)
{
    if (!Device || Device->devType() != QInternal::Image)
        return nullptr;
    auto *Img = static_cast<QImage *>(Device);
    // For an opaque pixel these three formats store the same 32-bit word, so one value serves them
    // all.
    const QImage::Format F = Img->format();
    if ((F != QImage::Format_RGB32 && F != QImage::Format_ARGB32 && F != QImage::Format_ARGB32_Premultiplied) ||
        Img->devicePixelRatio() != 1.0 || !Img->isDetached())
        return nullptr;
    return Img;
}

#if defined(__x86_64__)
// Rows of W pixels (W >= 16), Line bytes apart, set to V in 64-byte stores. A back buffer is
// larger than the caches and every line a fill writes has to be fetched first: a grid cell's fill
// is then a few dozen stores waiting for their lines instead of a few hundred, and the processor
// stalls less before it can go on. The last store of a row overlaps the one before it.
__attribute__((target("avx512f"))) void FillRows512(std::uint8_t *Row, std::size_t Line, int Rows, int W, std::uint32_t V)
{
    const __m512i P = _mm512_set1_epi32(int(V));
    for (int Y = 0; Y < Rows; ++Y, Row += Line) {
        auto *R = reinterpret_cast<std::uint32_t *>(Row);
        for (int X = 0; X + 16 <= W; X += 16)
            _mm512_storeu_si512(R + X, P);
        // Covers what is left when W is not a multiple of 16, without writing past the row. For W
        // = 20 the loop stores pixels 0 to 15 and this store 4 to 19. It needs W >= 16, or it
        // would start before the row.
        _mm512_storeu_si512(R + W - 16, P);
    }
}

// The same in 32-byte stores (W >= 8).
__attribute__((target("avx2"))) void FillRows256(std::uint8_t *Row, std::size_t Line, int Rows, int W, std::uint32_t V)
{
    const __m256i P = _mm256_set1_epi32(int(V));
    for (int Y = 0; Y < Rows; ++Y, Row += Line) {
        auto *R = reinterpret_cast<std::uint32_t *>(Row);
        for (int X = 0; X + 8 <= W; X += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(R + X), P);
        // The same overlap with eight pixels: for W = 10 the loop stores 0 to 7 and this store 2
        // to 9.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(R + W - 8), P);
    }
}

#endif

// Picks the widest store the processor and the row allow. Rows too narrow for the vector versions,
// whose last store would start before the row, go to the plain fill.
void FillRows(std::uint8_t *Row, std::size_t Line, int Rows, int W, std::uint32_t V)
{
#if defined(__x86_64__)
    // The processor is asked once, at the first call, and the answer kept: 2 for AVX-512F, 1 for
    // AVX2, 0 for neither.
    static const int Wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") ? 2 : __builtin_cpu_supports("avx2") ? 1 : 0;
    }();
    if (Wide == 2 && W >= 16)
        return FillRows512(Row, Line, Rows, W, V);
    if (Wide >= 1 && W >= 8)
        return FillRows256(Row, Line, Rows, W, V);
#endif
    for (int Y = 0; Y < Rows; ++Y, Row += Line)
        std::fill_n(reinterpret_cast<std::uint32_t *>(Row), W, V);
}

// An opaque solid fill of D (device pixels, clipped to the image) written straight into the
// canvas's own image, as the raster engine writes it into a 32-bit image: the pixel V (an opaque
// colour). Spares the engine's per-call set-up and per-row dispatch, which outweigh the pixels of
// a grid's one-pixel cell lines. False, with nothing done, where it would not be the same.
bool FillOwnImage(QPaintDevice *Device, QRect D, std::uint32_t V)
{
    QImage *Img = PlainImage(Device);
    if (!Img)
        return false;
    // Clipped to the image (QRect's own intersection is a call for every cell's fill and line).
    D = QRect(QPoint(std::max(D.left(), 0), std::max(D.top(), 0)),
        QPoint(std::min(D.right(), Img->width() - 1), std::min(D.bottom(), Img->height() - 1)));
    // A rectangle wholly outside the image counts as done, so the caller does not repeat it
    // through the painter.
    if (D.isEmpty())
        return true;
    const std::size_t Line = std::size_t(Img->bytesPerLine());
    auto *Row = const_cast<std::uint8_t *>(Img->constBits()) + std::size_t(D.top()) * Line + std::size_t(D.left()) * 4;
    FillRows(Row, Line, D.height(), D.width(), V);
    return true;
}

} // namespace

// Tells whether a drawing may skip BeginOp and write device pixels directly: no clip, the canvas's
// own painter already open, and nothing in its state that would move, blend or cut the result. The
// origins are not part of the test, so callers have to apply them through ToDevice or a
// translation.
bool TCanvas::PlainOwnPainter() const
{
    if (FHasClip || !FPainter || FPainter != FOwnPainter.get())
        return false;
    // The painter's state is read once for a run of drawings that nobody else had the painter
    // in between: a grid asks before every fill and line of every cell.
    if (FPlainKnown < 0)
        FPlainKnown = FBase.isIdentity() && FPainter->isActive() && FPainter->transform().isIdentity() &&
                              !FPainter->hasClipping() && FPainter->opacity() == 1.0 &&
                              FPainter->compositionMode() == QPainter::CompositionMode_SourceOver
                          ? 1
                          : 0;
    return FPlainKnown == 1;
}

// Opens the painter first if none is there. PlainOwnPainter alone answers false until some
// operation has opened it.
bool TCanvas::OwnPainterPlain()
{
    if (!FPainter && !Painter())
        return false;
    return PlainOwnPainter();
}

// Undoes what BeginOp and the operation changed in the painter, including its clip and composition
// mode.
void TCanvas::EndOp(QPainter *P)
{
    if (P)
        P->restore();
    FPlainKnown = -1;
}

// Maps logical to device coordinates: the window origin is the logical point that lands on the
// viewport origin. With window origin 10 and viewport origin 3, X = 12 gives 5. FBase is not
// applied here.
QPoint TCanvas::ToDevice(int X, int Y) const
{
    return QPoint(X - FWindowOrg.X + FViewportOrg.X, Y - FWindowOrg.Y + FViewportOrg.Y);
}

QRect TCanvas::ToDevice(const TRect &R) const
{
    TRect D = R;
    D.Offset(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
    return D.ToQRect();
}

// An explicit colour wins; otherwise the font's colour is used. BkColor does the same with the
// brush.
TColor TCanvas::TextColor() const
{
    return FTextColor != clDefault ? FTextColor : FFont.Color();
}

void TCanvas::SetTextColor(TColor Value)
{
    FTextColor = Value;
}

TColor TCanvas::BkColor() const
{
    return FBkColor != clDefault ? FBkColor : FBrush.Color();
}

void TCanvas::SetBkColor(TColor Value)
{
    FBkColor = Value;
}

// With no explicit mode the brush decides: a clear brush leaves the background alone, any other
// fills it.
int TCanvas::BkMode() const
{
    if (FBkMode)
        return FBkMode;
    return FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE;
}

// Anything but the two known modes returns the choice to the brush.
void TCanvas::SetBkMode(int Value)
{
    FBkMode = Value == TRANSPARENT || Value == OPAQUE ? Value : 0;
}

// The pixels of a thin straight line from (X0, Y0) up to, not including, (X1, Y1).
static QRect StraightLineRect(int X0, int Y0, int X1, int Y1)
{
    return X0 == X1 ? QRect(QPoint(X0, std::min(Y0, Y1 + 1)), QPoint(X0, std::max(Y0, Y1 - 1)))
                    : QRect(QPoint(std::min(X0, X1 + 1), Y0), QPoint(std::max(X0, X1 - 1), Y0));
}

static QPainter::CompositionMode CompositionOf(TPenMode Mode)
{
    switch (Mode) {
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Fills R, in logical coordinates, with the current brush, inside a BeginOp. A brush bitmap takes
// precedence over the style; a hatch is drawn over the background colour when the background mode
// is opaque.
void TCanvas::FillBrushRect(QPainter *P, const QRect &R)
{
    if (R.isEmpty())
        return;
    if (TBitmap *B = FBrush.Bitmap()) {
        QImage Pattern = B->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A monochrome pattern only says where each colour goes: dark pixels take the text colour,
        // light ones the background colour. The recolouring is done on a copy, so the brush's
        // bitmap keeps its pixels.
        if (B->Monochrome()) {
            const QRgb Fg = ToQColor(TextColor()).rgba();
            const QRgb Bg = ToQColor(BkColor()).rgba();
            for (int y = 0; y < Pattern.height(); ++y) {
                auto *Line = reinterpret_cast<QRgb *>(Pattern.scanLine(y));
                for (int x = 0; x < Pattern.width(); ++x)
                    Line[x] = qGray(Line[x]) < 128 ? Fg : Bg;
            }
        }
        if (Pattern.isNull())
            return;
        // The pattern is anchored at the device origin, as a device context's brush origin.
        P->setBrushOrigin(QPointF(FWindowOrg.X - FViewportOrg.X, FWindowOrg.Y - FViewportOrg.Y));
        P->fillRect(R, QBrush(Pattern));
        return;
    }
    switch (FBrush.Style()) {
    case bsClear: return;
    case bsSolid: P->fillRect(R, ToQColor(FBrush.Color())); return;
    default: break;
    }
    if (BkMode() == OPAQUE)
        P->fillRect(R, ToQColor(BkColor()));
    Qt::BrushStyle S = Qt::SolidPattern;
    switch (FBrush.Style()) {
    case bsHorizontal: S = Qt::HorPattern; break;
    case bsVertical: S = Qt::VerPattern; break;
    case bsFDiagonal: S = Qt::BDiagPattern; break;
    case bsBDiagonal: S = Qt::FDiagPattern; break;
    case bsCross: S = Qt::CrossPattern; break;
    case bsDiagCross: S = Qt::DiagCrossPattern; break;
    default: break;
    }
    P->setBrushOrigin(QPointF(FWindowOrg.X - FViewportOrg.X, FWindowOrg.Y - FViewportOrg.Y));
    P->fillRect(R, QBrush(ToQColor(FBrush.Color()), S));
}

// A one-pixel pen line from (X0, Y0) to (X1, Y1) without the end point (Bresenham), in the pen's
// style; wider pens go through Qt with flat ends.
void TCanvas::PenLine(QPainter *P, int X0, int Y0, int X1, int Y1)
{
    if (FPen.Style() == psClear || (X0 == X1 && Y0 == Y1))
        return;
    const QColor C = ToQColor(FPen.Color());
    P->setCompositionMode(CompositionOf(FPen.Mode()));
    // Wide pens are drawn solid, as the system draws geometric pens without a style.
    if (FPen.Width() > 1) {
        QPen Pen(C, FPen.Width(), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        P->setPen(Pen);
        // The half-pixel shift runs the line through pixel centres.
        P->drawLine(QPointF(X0 + 0.5, Y0 + 0.5), QPointF(X1 + 0.5, Y1 + 0.5));
        P->setPen(Qt::NoPen);
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    // Lengths in pixels, alternating drawn and gap. A dotted line draws pixels 0 to 2, leaves 3 to
    // 5 and draws again from 6.
    static const std::vector<int> Dash{18, 6}, Dot{3, 3}, DashDot{9, 6, 3, 6}, DashDotDot{9, 3, 3, 3, 3, 3}, Alt{1, 1};
    const std::vector<int> *Pattern = nullptr;
    switch (FPen.Style()) {
    case psDash: Pattern = &Dash; break;
    case psDot: Pattern = &Dot; break;
    case psDashDot: Pattern = &DashDot; break;
    case psDashDotDot: Pattern = &DashDotDot; break;
    case psAlternate: Pattern = &Alt; break;
    default: break;
    }
    const bool FillGaps = Pattern && BkMode() == OPAQUE;
    const QColor Gap = ToQColor(BkColor());
    // A solid straight line is one rectangle. Slanted and patterned lines go pixel by pixel below.
    if (!Pattern && (X0 == X1 || Y0 == Y1)) {
        P->fillRect(StraightLineRect(X0, Y0, X1, Y1), C);
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    int Dx = std::abs(X1 - X0), Sx = X0 < X1 ? 1 : -1;
    int Dy = -std::abs(Y1 - Y0), Sy = Y0 < Y1 ? 1 : -1;
    // Err weighs the horizontal against the vertical distance still due. Dy is kept negative, so a
    // step in X adds Dy and a step in Y adds Dx. Both can happen in one round, which gives a
    // diagonal step.
    int Err = Dx + Dy;
    int X = X0, Y = Y0;
    size_t Seg = 0;
    int InSeg = 0;
    // The end point is tested before drawing, so it is left out and the next connected line can
    // start on it without drawing the pixel twice.
    while (!(X == X1 && Y == Y1)) {
        bool On = true;
        if (Pattern) {
            On = Seg % 2 == 0;
            // The count runs whether or not the pixel is drawn, so gaps have their full length.
            // Even segments are drawn, odd ones are gaps.
            if (++InSeg >= (*Pattern)[Seg]) {
                InSeg = 0;
                Seg = (Seg + 1) % Pattern->size();
            }
        }
        if (On)
            P->fillRect(QRect(X, Y, 1, 1), C);
        else if (FillGaps)
            P->fillRect(QRect(X, Y, 1, 1), Gap);
        const int E2 = 2 * Err;
        if (E2 >= Dy) {
            Err += Dy;
            X += Sx;
        }
        if (E2 <= Dx) {
            Err += Dx;
            Y += Sy;
        }
    }
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The pen position moves to the end point even when nothing could be drawn. The direct path needs
// exactly one coordinate to be equal, which rules out both slanted and zero-length lines.
void TCanvas::LineTo(int X, int Y)
{
    // A thin solid straight line on the plain own painter is the fill PenLine makes of it, drawn
    // without a saved state: a grid draws two lines in every cell of every frame.
    if (FPen.Style() == psSolid && FPen.Width() <= 1 && FPen.Mode() == pmCopy && (FPenPos.X == X) != (FPenPos.Y == Y) &&
        PlainOwnPainter()) {
        const QRect D = StraightLineRect(FPenPos.X, FPenPos.Y, X, Y)
                            .translated(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
        // The direct pixel write is tried first; the painter fills the same rectangle if the
        // colour has no pixel value or the image does not qualify.
        if (std::uint32_t V = 0; !OpaquePixel(FPen.Color(), V) || !FillOwnImage(FDevice, D, V))
            FPainter->fillRect(D, ToQColor(FPen.Color()));
        FPenPos = {X, Y};
        return;
    }
    if (QPainter *P = BeginOp()) {
        PenLine(P, FPenPos.X, FPenPos.Y, X, Y);
        EndOp(P);
    }
    FPenPos = {X, Y};
}

// Leaves the pen position unchanged, unlike LineTo, and leaves out the last point, since each
// PenLine stops before its end.
void TCanvas::Polyline(const std::vector<TPoint> &Points)
{
    if (Points.size() < 2)
        return;
    if (QPainter *P = BeginOp()) {
        for (size_t i = 1; i < Points.size(); ++i)
            PenLine(P, Points[i - 1].X, Points[i - 1].Y, Points[i].X, Points[i].Y);
        EndOp(P);
    }
}

// The right and bottom edges are exclusive, and corners given in reverse are swapped. The brush
// fills only what lies inside the pen's border, so a pen mode such as pmXor combines with what was
// there before, not with the new fill.
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    QPainter *P = BeginOp();
    if (!P)
        return;
    if (FPen.Style() == psClear) {
        // Without a pen the system fills one pixel less in each direction.
        FillBrushRect(P, TRect(X1, Y1, X2 - 1, Y2 - 1).ToQRect());
        EndOp(P);
        return;
    }
    const int W = FPen.Width();
    FillBrushRect(P, TRect(X1 + W, Y1 + W, X2 - W, Y2 - W).ToQRect());
    if (W == 1) {
        // Each side leaves its end corner to the next, so every border pixel is drawn once, which
        // matters for the combining pen modes. A 4 by 3 rectangle takes 3 + 2 + 3 + 2 = 10 pixels.
        PenLine(P, X1, Y1, X2 - 1, Y1);
        PenLine(P, X2 - 1, Y1, X2 - 1, Y2 - 1);
        PenLine(P, X2 - 1, Y2 - 1, X1, Y2 - 1);
        PenLine(P, X1, Y2 - 1, X1, Y1);
    } else {
        const QColor C = ToQColor(FPen.Color());
        P->setCompositionMode(CompositionOf(FPen.Mode()));
        // The bars do not overlap: top and bottom take the full width, the sides only the rows
        // between them.
        P->fillRect(TRect(X1, Y1, X2, Y1 + W).ToQRect(), C);
        P->fillRect(TRect(X1, Y2 - W, X2, Y2).ToQRect(), C);
        P->fillRect(TRect(X1, Y1 + W, X1 + W, Y2 - W).ToQRect(), C);
        P->fillRect(TRect(X2 - W, Y1 + W, X2, Y2 - W).ToQRect(), C);
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    EndOp(P);
}

static QBrush QtBrushOf(TBrush &B)
{
    if (B.Style() == bsClear)
        return Qt::NoBrush;
    return QBrush(ToQColor(B.Color()));
}

// Pens for shapes that Qt outlines itself; straight lines go through PenLine with its own dash
// lengths. A cosmetic pen stays one pixel wide under a scaling transform.
static QPen QtPenOf(TPen &Pen)
{
    if (Pen.Style() == psClear)
        return Qt::NoPen;
    Qt::PenStyle S = Qt::SolidLine;
    switch (Pen.Style()) {
    case psDash: S = Qt::DashLine; break;
    case psDot: S = Qt::DotLine; break;
    case psDashDot: S = Qt::DashDotLine; break;
    case psDashDotDot: S = Qt::DashDotDotLine; break;
    default: break;
    }
    QPen P(ToQColor(Pen.Color()), Pen.Width(), S, Qt::SquareCap, Qt::MiterJoin);
    if (Pen.Width() <= 1)
        P.setCosmetic(true);
    return P;
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    if (QPainter *P = BeginOp()) {
        P->setPen(QtPenOf(FPen));
        P->setBrush(QtBrushOf(FBrush));
        // Qt's outline runs along the far edge of the rectangle it is given, hence one less in
        // each direction to stay inside the exclusive X2 and Y2. X3 and Y3 are the full size of
        // the corner ellipse, Qt wants radii.
        P->drawRoundedRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1), X3 / 2.0, Y3 / 2.0);
        EndOp(P);
    }
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    if (QPainter *P = BeginOp()) {
        P->setPen(QtPenOf(FPen));
        P->setBrush(QtBrushOf(FBrush));
        P->drawEllipse(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
        EndOp(P);
    }
}

// The direction of a radial point seen from the centre of R, in sixteenths of a degree counter-
// clockwise from three o'clock (y grows downwards on the device).
static int RadialAngle16(const QRectF &R, int X, int Y)
{
    const double A = std::atan2(-(Y - R.center().y()), X - R.center().x()) * 180.0 / M_PI;
    return int(std::lround(A * 16.0));
}

// Shared by Arc, Chord and Pie, with Kind 0, 1 and 2. The shape runs counter-clockwise from the
// radial through (X3, Y3) to the one through (X4, Y4); these points only give directions and need
// not lie on the ellipse.
void TCanvas::ArcShape(int Kind, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    QPainter *P = BeginOp();
    if (!P)
        return;
    const QRectF R(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
    const int Start = RadialAngle16(R, X3, Y3);
    int Span = RadialAngle16(R, X4, Y4) - Start;
    // Makes the sweep positive, that is counter-clockwise in Qt. From 90 to 0 degrees the
    // difference is -1440, which becomes 4320, or 270 degrees. Equal radials give 5760, the whole
    // ellipse.
    while (Span <= 0)
        Span += 360 * 16;
    P->setPen(QtPenOf(FPen));
    P->setBrush(Kind == 0 ? QBrush(Qt::NoBrush) : QtBrushOf(FBrush));
    if (Kind == 0)
        P->drawArc(R, Start, Span);
    else if (Kind == 1)
        P->drawChord(R, Start, Span);
    else
        P->drawPie(R, Start, Span);
    EndOp(P);
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    ArcShape(0, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    ArcShape(1, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    ArcShape(2, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

// The inside is filled without a Qt pen and the edges are then drawn by PenLine, so they get the
// same pixels and dashes as other lines. The modulo closes the figure from the last point to the
// first.
void TCanvas::Polygon(const std::vector<TPoint> &Points)
{
    if (Points.size() < 2)
        return;
    if (QPainter *P = BeginOp()) {
        QPolygon Poly;
        for (const TPoint &Pt : Points)
            Poly << QPoint(Pt.X, Pt.Y);
        P->setPen(Qt::NoPen);
        P->setBrush(QtBrushOf(FBrush));
        if (FBrush.Style() != bsClear)
            P->drawPolygon(Poly, Qt::OddEvenFill);
        for (size_t i = 0; i < Points.size(); ++i) {
            const TPoint &A = Points[i];
            const TPoint &B = Points[(i + 1) % Points.size()];
            PenLine(P, A.X, A.Y, B.X, B.Y);
        }
        EndOp(P);
    }
}

// While the painter is not open yet, the first fill takes the general path and opens it; later
// solid fills can then take the direct one.
void TCanvas::FillRect(const TRect &R)
{
    // A solid fill on the canvas's own painter in its plain state sets up no state of its own: a
    // grid fills every cell of every frame.
    if (FBrush.Style() == bsSolid && !FBrush.Bitmap() && PlainOwnPainter()) {
        if (const QRect D = ToDevice(R); !D.isEmpty())
            if (std::uint32_t V = 0; !OpaquePixel(FBrush.Color(), V) || !FillOwnImage(FDevice, D, V))
                FPainter->fillRect(D, ToQColor(FBrush.Color()));
        return;
    }
    if (QPainter *P = BeginOp()) {
        FillBrushRect(P, R.ToQRect());
        EndOp(P);
    }
}

// Draws a one-pixel frame with the brush, not the pen. The side strips leave out the corner rows
// that the top and bottom strips cover.
void TCanvas::FrameRect(const TRect &R)
{
    if (R.IsEmpty())
        return;
    if (QPainter *P = BeginOp()) {
        FillBrushRect(P, TRect(R.Left, R.Top, R.Right, R.Top + 1).ToQRect());
        FillBrushRect(P, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom).ToQRect());
        FillBrushRect(P, TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1).ToQRect());
        FillBrushRect(P, TRect(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1).ToQRect());
        EndOp(P);
    }
}

// Inverts every second pixel of the border, so drawing the same rectangle again removes it.
void TCanvas::DrawFocusRect(const TRect &R)
{
    if (R.IsEmpty())
        return;
    if (QPainter *P = BeginOp()) {
        P->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        auto Dot = [&](int X, int Y) {
            // The parity of X + Y decides, not the distance along the side, so the dots continue
            // evenly round the corners and a repeated call hits the same pixels.
            if (((X + Y) & 1) == 0)
                P->fillRect(QRect(X, Y, 1, 1), Qt::white);
        };
        for (int X = R.Left; X < R.Right; ++X) {
            Dot(X, R.Top);
            // In a rectangle one pixel high the top and bottom rows are the same; inverting them
            // twice would erase the dots. The same holds for the columns below.
            if (R.Bottom - 1 > R.Top)
                Dot(X, R.Bottom - 1);
        }
        for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
            Dot(R.Left, Y);
            if (R.Right - 1 > R.Left)
                Dot(R.Right - 1, Y);
        }
        EndOp(P);
    }
}

// Spreads from (X, Y) to neighbours on four sides: with fsSurface over pixels equal to Color,
// otherwise up to pixels of Color. It uses the brush colour only, and a stack of its own instead
// of recursion, so a large area does not exhaust the call stack.
void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle)
{
    QImage *Img = BoundImage();
    // BoundImage has ended the canvas's own painter, so one that is still set came from outside;
    // nothing is filled then.
    if (!Img || FPainter)
        return;
    const QPoint Start = ToDevice(X, Y);
    if (!Img->rect().contains(Start))
        return;
    const QRgb Target = ToQColor(Color).rgba() | 0xFF000000u;
    const QRgb Fill = ToQColor(FBrush.Color()).rgba() | 0xFF000000u;
    auto Matches = [&](QPoint P) {
        const QRgb C = Img->pixel(P) | 0xFF000000u;
        return FillStyle == fsSurface ? C == Target : C != Target;
    };
    // Without the second test, a surface already in the fill colour would be searched for nothing.
    if (!Matches(Start) || (FillStyle == fsSurface && Target == Fill))
        return;
    std::vector<QPoint> Stack{Start};
    QRegion Clip = FHasClip ? FClip : QRegion(Img->rect());
    while (!Stack.empty()) {
        QPoint Pt = Stack.back();
        Stack.pop_back();
        // A pixel that has the fill colour counts as done. This ends the search in border mode,
        // where filled pixels would otherwise still match.
        if (!Img->rect().contains(Pt) || !Clip.contains(Pt) || !Matches(Pt) || (Img->pixel(Pt) | 0xFF000000u) == Fill)
            continue;
        Img->setPixel(Pt, Fill);
        Stack.push_back(Pt + QPoint(1, 0));
        Stack.push_back(Pt + QPoint(-1, 0));
        Stack.push_back(Pt + QPoint(0, 1));
        Stack.push_back(Pt + QPoint(0, -1));
    }
}

// Draws one line of text inside a BeginOp, with X and Y read according to the text alignment. With
// Shaped, glyphs and measures come from it and Text is not used, so the caller has to make sure
// that it fits the canvas's font.
void TCanvas::DrawTextAt(QPainter *P, int X, int Y, const QString &Text, const TShapedText *Shaped)
{
    // A shaped text carries its font's measures: the canvas's metrics are not built for it.
    const QFontMetrics *M = Shaped ? nullptr : &FFont.Metrics();
    const int Ascent = Shaped ? Shaped->Ascent() : M->ascent();
    const int Descent = Shaped ? Shaped->Descent() : M->descent();
    // The width is only needed to align right or centre, or to fill an opaque background.
    const bool NeedWidth = (FTextAlign & (TA_CENTER | TA_RIGHT)) != 0 || BkMode() == OPAQUE;
    const int W = NeedWidth ? (Shaped ? Shaped->Width() : M->horizontalAdvance(Text)) : 0;
    const int H = Ascent + Descent;
    int Left = X;
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The wider value
    // is therefore compared in full and tested first, or centred text would be taken for
    // right-aligned.
    if ((FTextAlign & TA_CENTER) == TA_CENTER)
        Left = X - W / 2;
    else if (FTextAlign & TA_RIGHT)
        Left = X - W;
    int Baseline = Y + Ascent;
    if ((FTextAlign & TA_BASELINE) == TA_BASELINE)
        Baseline = Y;
    else if (FTextAlign & TA_BOTTOM)
        Baseline = Y - Descent;
    // Orientation is in tenths of a degree counter-clockwise, and Qt turns clockwise, hence the
    // sign. Moving to (X, Y) and back makes that point the centre: 900 turns the text to read
    // upwards.
    if (FFont.Orientation() != 0) {
        P->translate(X, Y);
        P->rotate(-FFont.Orientation() / 10.0);
        P->translate(-X, -Y);
    }
    if (BkMode() == OPAQUE)
        P->fillRect(QRect(Left, Baseline - Ascent, W, H), ToQColor(BkColor()));
    const TColor TC = TextColor();
    if (TC == clNone)
        return;
    P->setPen(ToQColor(TC));
    if (Shaped) {
        for (const QGlyphRun &Run : Shaped->FRuns)
            P->drawGlyphRun(QPointF(Left, Baseline), Run);
    } else {
        P->setFont(FFont.ToQFont());
        P->drawText(QPoint(Left, Baseline), Text);
    }
    P->setPen(Qt::NoPen);
}

// Moves the pen position to the right by the text's width, even if nothing could be drawn.
void TCanvas::TextOut(int X, int Y, const QString &Text)
{
    if (QPainter *P = BeginOp()) {
        DrawTextAt(P, X, Y, Text);
        EndOp(P);
    }
    FPenPos = {X + TextWidth(Text), Y};
}

void TCanvas::TextRect(const TRect &R, int X, int Y, const QString &Text)
{
    if (QPainter *P = BeginOp()) {
        P->setClipRect(R.ToQRect(), Qt::IntersectClip);
        if (BkMode() == OPAQUE)
            P->fillRect(R.ToQRect(), ToQColor(BkColor()));
        const int OldMode = FBkMode;
        // The whole rectangle has just been filled where needed, so DrawTextAt must not fill the
        // background again. The old value is put back as it was, including 0 for no explicit mode.
        FBkMode = TRANSPARENT;
        DrawTextAt(P, X, Y, Text);
        FBkMode = OldMode;
        EndOp(P);
    }
}

// Fills R first when ETO_OPAQUE is set, then draws the text, cut to R with ETO_CLIPPED. The fill
// does not depend on the background mode. An empty R with ETO_CLIPPED shows no text, and the
// options have no effect when R is null.
void TCanvas::ExtTextOutAt(int X, int Y, UINT Options, const TRect *R, const QString &Text, const TShapedText *Shaped)
{
    if (R && (Options & ETO_OPAQUE) && !R->IsEmpty()) {
        if (QPainter *P = BeginOp()) {
            P->fillRect(R->ToQRect(), ToQColor(BkColor()));
            EndOp(P);
        }
    }
    const TPoint Pen = PenPos();
    if (R && (Options & ETO_CLIPPED)) {
        if (!R->IsEmpty()) {
            if (QPainter *P = BeginOp()) {
                P->setClipRect(R->ToQRect(), Qt::IntersectClip);
                DrawTextAt(P, X, Y, Text, Shaped);
                EndOp(P);
            }
        }
    } else if (QPainter *P = BeginOp()) {
        DrawTextAt(P, X, Y, Text, Shaped);
        EndOp(P);
    }
    SetPenPos(Pen);
}

bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect *R, const QString &Text)
{
    if (!DC)
        return false;
    DC->ExtTextOutAt(X, Y, Options, R, Text, nullptr);
    return true;
}

// Lays the text out once so that it can be drawn repeatedly without shaping. The measures are set
// before the early returns, so they hold even when FShaped stays false and the text has to be
// drawn as a string.
TShapedText::TShapedText(const QString &Text, const QFont &Font) : FText(Text), FFont(Font)
{
    const QFontMetrics Metrics(Font);
    FWidth = Metrics.horizontalAdvance(Text);
    FAscent = Metrics.ascent();
    FDescent = Metrics.descent();
    // Decorations, tabs and line breaks are left to the string's own drawing.
    if (Text.isEmpty() || Font.underline() || Font.overline() || Font.strikeOut())
        return;
    for (const QChar C : Text)
        if (C.unicode() < 0x20 || C == QChar::LineSeparator || C == QChar::ParagraphSeparator)
            return;
    // Shaped as the painter shapes a string: one line, left to right, no wrapping.
    QTextLayout Layout(Text, Font);
    QTextOption Option;
    Option.setWrapMode(QTextOption::NoWrap);
    Option.setTextDirection(Qt::LeftToRight);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    if (!Line.isValid()) {
        Layout.endLayout();
        return;
    }
    Line.setPosition(QPointF(0, 0));
    Layout.endLayout();
    const qreal Ascent = Line.ascent();
    for (QGlyphRun Run : Line.glyphRuns()) {
        QList<QPointF> Positions = Run.positions();
        // The layout places glyphs from the top of the line, while DrawTextAt passes the baseline
        // as origin. With an ascent of 12, a glyph at y = 12 moves to 0.
        for (QPointF &Pos : Positions)
            Pos.ry() -= Ascent;
        Run.setPositions(Positions);
        FRuns.push_back(std::move(Run));
    }
    // Set last, so that a text which left early is never used as shaped.
    FShaped = true;
}

// Draws the prepared glyphs when they still fit the canvas, and otherwise hands on the plain
// string, so a changed font costs speed but not correctness.
bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect *R, const TShapedText &Text)
{
    if (!DC)
        return false;
    // Shaped in another font, or to be turned: drawn as the string.
    const bool Usable = Text.Shaped() && DC->Font()->Orientation() == 0 && DC->Font()->ToQFont() == Text.Font();
    DC->ExtTextOutAt(X, Y, Options, R, Text.Text(), Usable ? &Text : nullptr);
    return true;
}

void TCanvas::TextRect(TRect &R, QString &Text, TTextFormat TextFormat)
{
    DrawText(this, Text, -1, R, TextFormatToFlags(TextFormat));
}

// The height is that of one line in the font, also for an empty text.
TSize TCanvas::TextExtent(const QString &Text)
{
    const QFontMetrics &M = FFont.Metrics();
    return {M.horizontalAdvance(Text), M.ascent() + M.descent()};
}

int TCanvas::TextWidth(const QString &Text)
{
    return TextExtent(Text).cx;
}

int TCanvas::TextHeight(const QString &)
{
    // The height is the font's, whatever the text: no need to lay it out for its width.
    const QFontMetrics &M = FFont.Metrics();
    return M.ascent() + M.descent();
}

bool TCanvas::GetTextMetrics(TTextMetric &TM)
{
    const QFont &F = FFont.ToQFont();
    const QFontMetrics &M = FFont.Metrics();
    TM = TTextMetric();
    TM.tmAscent = M.ascent();
    TM.tmDescent = M.descent();
    TM.tmHeight = TM.tmAscent + TM.tmDescent;
    // The part of the line height beyond the font's pixel size: ascent 13 and descent 3 with a
    // size of 12 give 4. It is kept from going below zero.
    TM.tmInternalLeading = std::max(0, TM.tmHeight - F.pixelSize());
    TM.tmExternalLeading = std::max(0, M.leading());
    TM.tmAveCharWidth = M.averageCharWidth();
    TM.tmMaxCharWidth = M.maxWidth();
    TM.tmWeight = F.bold() ? FW_BOLD : FW_NORMAL;
    TM.tmItalic = F.italic();
    TM.tmUnderlined = F.underline();
    TM.tmStruckOut = F.strikeOut();
    return true;
}

namespace {

// A strip of opaque pixels (and, blended, wholly transparent ones) stretched along its length
// only, as fades are painted: a row strip (one pixel wide, as high as Dest) gives each row of
// Dest one colour, a column strip each column. Written straight into the canvas's own image as
// the raster engine's nearest-pixel stretch writes it, sparing its set-up; false, with nothing
// done, for anything else.
bool StripOwnImage(QPaintDevice *Device, const QRect &Dest, const QImage &Image, const QRect &Source, bool Blend)
{
    // The strip's length has to equal that of Dest, so each strip pixel belongs to exactly one row
    // or column and no scaling is needed along it.
    const bool Rows = Source.width() == 1 && Source.height() == Dest.height();
    const bool Columns = !Rows && Source.height() == 1 && Source.width() == Dest.width();
    if ((!Rows && !Columns) || Image.format() != QImage::Format_ARGB32_Premultiplied ||
        Image.devicePixelRatio() != 1.0 || !Image.rect().contains(Source))
        return false;
    QImage *Img = PlainImage(Device);
    if (!Img)
        return false;
    const int N = Rows ? Source.height() : Source.width();
    // A fixed buffer avoids an allocation for each fade; longer strips go back to the painter.
    std::uint32_t Strip[512];
    if (N > int(std::size(Strip)))
        return false;
    // All pixels are checked before the first write, so that returning false leaves the image
    // untouched for the painter.
    for (int i = 0; i < N; ++i) {
        const std::uint32_t V = reinterpret_cast<const std::uint32_t *>(
            Image.constScanLine(Source.top() + (Rows ? i : 0)))[Source.left() + (Rows ? 0 : i)];
        // Blended, a transparent pixel leaves what is there; copied, it would be written.
        if ((V >> 24) != 0xFF && !(Blend && V == 0))
            return false;
        Strip[i] = V;
    }
    const QRect D = Dest & QRect(0, 0, Img->width(), Img->height());
    if (D.isEmpty())
        return true;
    const std::size_t Line = std::size_t(Img->bytesPerLine());
    auto *Row = const_cast<std::uint8_t *>(Img->constBits()) + std::size_t(D.top()) * Line + std::size_t(D.left()) * 4;
    for (int Y = D.top(); Y <= D.bottom(); ++Y, Row += Line) {
        auto *P = reinterpret_cast<std::uint32_t *>(Row);
        if (Rows) {
            // Indexed from the unclipped Dest, so a strip that starts above the image keeps its
            // colours in place: with Dest.top() at -5, row 0 takes entry 5. Zero marks a
            // transparent entry, which is skipped.
            if (const std::uint32_t V = Strip[Y - Dest.top()]; V != 0)
                std::fill_n(P, D.width(), V);
        } else
            for (int X = D.left(); X <= D.right(); ++X)
                if (const std::uint32_t V = Strip[X - Dest.left()]; V != 0)
                    P[X - D.left()] = V;
    }
    return true;
}

} // namespace

// Stretches Source of Image to Dest. With Blend the image's alpha counts; without it the pixels
// replace what is there, alpha included. Opacity 255 is full strength, and only then is the direct
// strip path tried.
void TCanvas::DrawImage(const TRect &Dest, const QImage &Image, const TRect &Source, bool Blend, std::uint8_t Opacity)
{
    if (Dest.IsEmpty() || Source.IsEmpty() || Image.isNull())
        return;
    if (Opacity == 255 && PlainOwnPainter() && StripOwnImage(FDevice, ToDevice(Dest), Image, Source.ToQRect(), Blend))
        return;
    if (QPainter *P = BeginOp()) {
        P->setCompositionMode(Blend ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
        P->setOpacity(Opacity / 255.0);
        P->drawImage(Dest.ToQRect(), Image, Source.ToQRect());
        EndOp(P);
    }
}

void TCanvas::Draw(int X, int Y, const TGraphic *Graphic)
{
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
}

// Always blends, unlike the overload without Opacity, which leaves that choice to the graphic's
// own Draw.
void TCanvas::Draw(int X, int Y, const TGraphic *Graphic, std::uint8_t Opacity)
{
    if (!Graphic || Graphic->Empty())
        return;
    const QImage Img = Graphic->ToImage();
    DrawImage(Bounds(X, Y, Img.width(), Img.height()), Img, Rect(0, 0, Img.width(), Img.height()), true, Opacity);
}

void TCanvas::StretchDraw(const TRect &R, const TGraphic *Graphic)
{
    if (Graphic && !Graphic->Empty())
        Graphic->Draw(this, R);
}

// Copies without blending, stretching if the sizes differ. Source is in the other canvas's logical
// coordinates and is moved to its image pixels. Nothing happens unless that canvas draws on an
// image.
void TCanvas::CopyRect(const TRect &Dest, TCanvas *Canvas, const TRect &Source)
{
    if (!Canvas)
        return;
    QImage *Src = Canvas->BoundImage();
    if (!Src)
        return;
    QImage Copy = Src->copy(); // the source may be this canvas's own device
    TRect S = Source;
    S.Offset(Canvas->FViewportOrg.X - Canvas->FWindowOrg.X, Canvas->FViewportOrg.Y - Canvas->FWindowOrg.Y);
    DrawImage(Dest, Copy, S, false);
}

// Reads a pixel back, without its premultiplied alpha. Gives clNone outside the image or when the
// target is not an image. On a bound device this ends the own painter, so alternating reads with
// drawing reopens it each time.
TColor TCanvas::Pixels(int X, int Y)
{
    QImage *Img = BoundImage();
    if (!Img)
        return clNone;
    QPoint D = FBase.map(ToDevice(X, Y));
    if (!Img->rect().contains(D))
        return clNone;
    const QRgb C = qUnpremultiply(Img->pixel(D));
    return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
}

void TCanvas::SetPixels(int X, int Y, TColor Color)
{
    if (QPainter *P = BeginOp()) {
        P->fillRect(QRect(X, Y, 1, 1), ToQColor(Color));
        EndOp(P);
    }
}

// The area that can be drawn on, as a bounding box in logical coordinates. Without a clip it is
// the whole device, taken back through FBase; a paint region narrows it further.
TRect TCanvas::ClipRect()
{
    QRect Box;
    if (FHasClip) {
        Box = FClip.boundingRect();
    } else {
        QPaintDevice *D = FPainter ? FPainter->device() : FDevice;
        if (D) {
            Box = QRect(0, 0, D->width(), D->height());
            Box = FBase.inverted().mapRect(Box);
        }
    }
    if (!FPaintRegion.isEmpty())
        Box &= FPaintRegion.boundingRect();
    TRect R = TRect::FromQRect(Box);
    R.Offset(FWindowOrg.X - FViewportOrg.X, FWindowOrg.Y - FViewportOrg.Y);
    return R;
}

// Replaces the clip. It is stored in device coordinates with the origins of this moment, so moving
// an origin later does not move the clip.
void TCanvas::SetClipRect(const TRect &R)
{
    FClip = QRegion(ToDevice(R));
    FHasClip = true;
}

static int TypeOf(const QRegion &R)
{
    return R.isEmpty() ? NULLREGION : (R.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

int TCanvas::IntersectClipRect(const TRect &R)
{
    // An empty rectangle becomes an empty region, so the result hides everything instead of
    // leaving the clip as it was.
    const QRegion Rr = R.IsEmpty() ? QRegion() : QRegion(ToDevice(R));
    FClip = FHasClip ? FClip.intersected(Rr) : Rr;
    FHasClip = true;
    return TypeOf(FClip);
}

int TCanvas::ExcludeClipRect(const TRect &R)
{
    if (!FHasClip) {
        // With no clip there is nothing to subtract from, so a region far larger than a device
        // stands for everything.
        FClip = QRegion(QRect(-0x3FFFFFF, -0x3FFFFFF, 0x7FFFFFE, 0x7FFFFFE));
        FHasClip = true;
    }
    if (!R.IsEmpty())
        FClip = FClip.subtracted(QRegion(ToDevice(R)));
    return TypeOf(FClip);
}

// Takes the region as it is, in device coordinates without the origins. Zero removes the clip; an
// unknown handle leaves it unchanged and returns RGN_ERROR.
int TCanvas::SelectClipRgn(HRGN Rgn)
{
    if (Rgn == 0) {
        FHasClip = false;
        FClip = QRegion();
        return SIMPLEREGION;
    }
    if (!IsRegion(Rgn))
        return RGN_ERROR;
    FClip = RegionOf(Rgn);
    FHasClip = true;
    return TypeOf(FClip);
}

void TCanvas::SetWindowOrg(TPoint Value)
{
    FWindowOrg = Value;
}

void TCanvas::SetViewportOrg(TPoint Value)
{
    FViewportOrg = Value;
}

// Returns the number of states now saved, which RestoreDC takes as a one-based position. The
// binding to a painter or device is not part of the state.
int TCanvas::SaveDC()
{
    auto S = std::make_shared<TState>();
    S->HasClip = FHasClip;
    S->Clip = FClip;
    S->WindowOrg = FWindowOrg;
    S->ViewportOrg = FViewportOrg;
    S->TextColor = FTextColor;
    S->BkColor = FBkColor;
    S->BkMode = FBkMode;
    S->TextAlign = FTextAlign;
    S->PenPos = FPenPos;
    S->Font.Assign(&FFont);
    S->Pen.Assign(&FPen);
    S->Brush.Assign(&FBrush);
    FSaved.push_back(S);
    return int(FSaved.size());
}

bool TCanvas::RestoreDC(int SavedDC)
{
    FPlainKnown = -1;
    // Negative values count from the newest state. With three saved, -1 gives index 2, and 1 gives
    // index 0. Zero gives -1 and is refused.
    int Index = SavedDC < 0 ? int(FSaved.size()) + SavedDC : SavedDC - 1;
    if (Index < 0 || Index >= int(FSaved.size()))
        return false;
    // This reference keeps the state alive, because the resize drops it together with all newer
    // ones.
    std::shared_ptr<TState> S = FSaved[size_t(Index)];
    FSaved.resize(size_t(Index));
    FFont.Assign(&S->Font);
    FPen.Assign(&S->Pen);
    FBrush.Assign(&S->Brush);
    FHasClip = S->HasClip;
    FClip = S->Clip;
    FWindowOrg = S->WindowOrg;
    FViewportOrg = S->ViewportOrg;
    // Put back after the font and brush, whose change handlers reset these values.
    FTextColor = S->TextColor;
    FBkColor = S->BkColor;
    FBkMode = S->BkMode;
    FTextAlign = S->TextAlign;
    FPenPos = S->PenPos;
    return true;
}

int SaveDC(HDC DC)
{
    return DC ? DC->SaveDC() : 0;
}

bool RestoreDC(HDC DC, int SavedDC)
{
    return DC && DC->RestoreDC(SavedDC);
}

int SelectClipRgn(HDC DC, HRGN Rgn)
{
    return DC ? DC->SelectClipRgn(Rgn) : RGN_ERROR;
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
    return DC ? DC->IntersectClipRect(Rect(Left, Top, Right, Bottom)) : RGN_ERROR;
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
    return DC ? DC->ExcludeClipRect(Rect(Left, Top, Right, Bottom)) : RGN_ERROR;
}

bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint *Old)
{
    if (!DC)
        return false;
    if (Old)
        *Old = DC->WindowOrg();
    DC->SetWindowOrg({X, Y});
    return true;
}

bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint *Old)
{
    if (!DC)
        return false;
    if (Old)
        *Old = DC->ViewportOrg();
    DC->SetViewportOrg({X, Y});
    return true;
}

bool GetViewportOrgEx(HDC DC, TPoint *Point)
{
    if (!DC || !Point)
        return false;
    *Point = DC->ViewportOrg();
    return true;
}

// Returns the colour that was in effect, which may have come from the font. Setting it back
// therefore makes it explicit until the font changes.
TColor SetTextColor(HDC DC, TColor Color)
{
    if (!DC)
        return clNone;
    const TColor Old = DC->TextColor();
    DC->SetTextColor(Color);
    return Old;
}

TColor SetBkColor(HDC DC, TColor Color)
{
    if (!DC)
        return clNone;
    const TColor Old = DC->BkColor();
    DC->SetBkColor(Color);
    return Old;
}

// The old mode is the one in effect, derived from the brush if none was set; 0 is returned only
// without a canvas.
int SetBkMode(HDC DC, int Mode)
{
    if (!DC)
        return 0;
    const int Old = DC->BkMode();
    DC->SetBkMode(Mode);
    return Old;
}

bool GetTextMetrics(HDC DC, TTextMetric &TM)
{
    return DC && DC->GetTextMetrics(TM);
}

// ---------------------------------------------------------------------------------------------
// Blocks

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, DWORD Rop)
{
    if (!Dest || Width <= 0 || Height <= 0)
        return false;
    QImage *DImg = Dest->BoundImage();
    if (Rop == SRCCOPY && Src && !Src->Monochrome()) {
        QImage *SImg = Src->BoundImage();
        if (!SImg)
            return false;
        // The source may be the destination's own image, so it is copied before drawing.
        const QImage Copy = SImg->copy();
        TRect S = Bounds(XSrc, YSrc, Width, Height);
        S.Offset(Src->ViewportOrg().X - Src->WindowOrg().X, Src->ViewportOrg().Y - Src->WindowOrg().Y);
        Dest->DrawImage(Bounds(X, Y, Width, Height), Copy, S, false);
        return true;
    }
    // Other raster operations work on image devices, bit by bit: bit (P·4 + S·2 + D) of the
    // operation's index byte is the result for pattern bit P, source bit S and destination bit D.
    if (!DImg)
        return false;
    // For a source inversion the index byte is 0x66, with bits 1, 2, 5 and 6 set: the result is 1
    // where source and destination bits differ, whatever the pattern bit.
    const std::uint8_t Index = std::uint8_t((Rop >> 16) & 0xFF);
    QImage SCopy;
    TPoint SOff;
    if (Src) {
        QImage *SImg = Src->BoundImage();
        if (!SImg)
            return false;
        SCopy = SImg->copy();
        SOff = Src->ViewportOrg() - Src->WindowOrg();
    }
    const COLORREF Pat = COLORREF(ColorToRGB(Dest->Brush()->Color()));
    const std::uint32_t PatBits = 0xFF000000u | (GetRValue(Pat) << 16) | (GetGValue(Pat) << 8) | GetBValue(Pat);
    const COLORREF Fg = COLORREF(ColorToRGB(Dest->TextColor()));
    const COLORREF Bg = COLORREF(ColorToRGB(Dest->BkColor()));
    const std::uint32_t FgBits = 0xFF000000u | (GetRValue(Fg) << 16) | (GetGValue(Fg) << 8) | GetBValue(Fg);
    const std::uint32_t BgBits = 0xFF000000u | (GetRValue(Bg) << 16) | (GetGValue(Bg) << 8) | GetBValue(Bg);
    const TPoint DOff = Dest->ViewportOrg() - Dest->WindowOrg();
    const bool Mono = Src && Src->Monochrome();
    for (int j = 0; j < Height; ++j) {
        const int DY = Y + j + DOff.Y;
        if (DY < 0 || DY >= DImg->height())
            continue;
        auto *DLine = reinterpret_cast<std::uint32_t *>(DImg->scanLine(DY));
        for (int i = 0; i < Width; ++i) {
            const int DX = X + i + DOff.X;
            if (DX < 0 || DX >= DImg->width())
                continue;
            std::uint32_t S = 0;
            if (Src) {
                const int SX = XSrc + i + SOff.X, SY = YSrc + j + SOff.Y;
                if (SX < 0 || SY < 0 || SX >= SCopy.width() || SY >= SCopy.height())
                    continue;
                S = SCopy.pixel(SX, SY);
                // A monochrome source takes the destination's colours: dark pixels its text
                // colour, light ones its background colour. This is why even SRCCOPY from such a
                // source comes through this loop.
                if (Mono)
                    S = qGray(S) < 128 ? FgBits : BgBits;
            }
            const std::uint32_t D = DLine[DX];
            std::uint32_t R = 0;
            // Each set bit of the index adds the colour bits for which pattern, source and
            // destination have just that combination, so all 32 bits are worked out at once.
            for (int Bit = 0; Bit < 8; ++Bit) {
                if (!((Index >> Bit) & 1))
                    continue;
                const std::uint32_t PM = (Bit & 4) ? PatBits : ~PatBits;
                const std::uint32_t SM = (Bit & 2) ? S : ~S;
                const std::uint32_t DM = (Bit & 1) ? D : ~D;
                R |= PM & SM & DM;
            }
            // The operation also ran over the alpha byte, which is set back to opaque here.
            DLine[DX] = (R & 0x00FFFFFFu) | 0xFF000000u;
        }
    }
    return true;
}

bool AlphaBlend(HDC Dest, const TRect &DestRect, const QImage &Src, const TRect &SrcRect, std::uint8_t ConstantAlpha,
                bool PerPixelAlpha)
{
    if (!Dest || Src.isNull())
        return false;
    QImage Img = Src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The round trip through a format without alpha makes every pixel opaque, so only
    // ConstantAlpha weighs the image.
    if (!PerPixelAlpha)
        Img = Img.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Dest->DrawImage(DestRect, Img, SrcRect, true, ConstantAlpha);
    return true;
}

// Gives an 8 by 8 checkerboard with BkColor where x + y is even. The function owns the bitmap and
// keeps just the last one: callers must not delete it, and a call with other colours destroys the
// one returned before.
TBitmap *AllocPatternBitmap(TColor BkColor, TColor FgColor)
{
    static std::unique_ptr<TBitmap> Pattern;
    static TColor LastBk = clNone, LastFg = clNone;
    if (!Pattern || LastBk != BkColor || LastFg != FgColor) {
        Pattern = std::make_unique<TBitmap>(8, 8);
        const QRgb Bk = ToQColor(BkColor).rgba(), Fg = ToQColor(FgColor).rgba();
        QImage &Img = Pattern->Image();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                Img.setPixel(x, y, ((x + y) & 1) == 0 ? Bk : Fg);
        LastBk = BkColor;
        LastFg = FgColor;
    }
    return Pattern.get();
}

// Draws up to two nested one-pixel edges on the sides named in Flags, using the canvas's brush,
// whose colour and style are put back afterwards.
bool DrawEdge(HDC DC, TRect &R, UINT Edge, UINT Flags)
{
    if (!DC)
        return false;
    TRect E = R;
    TBrush *B = DC->Brush();
    const TColor OldColor = B->Color();
    const TBrushStyle OldStyle = B->Style();
    // Outer pair first, then the inner pair one pixel further in.
    auto Pair = [&](TColor TopLeft, TColor BottomRight) {
        if (E.Right - E.Left < 1 || E.Bottom - E.Top < 1)
            return;
        // Bottom and right are drawn at full length and the other two stop short of them, so the
        // top-right and bottom-left corners get the BottomRight colour.
        B->SetColor(BottomRight);
        if (Flags & BF_BOTTOM)
            DC->FillRect(TRect(E.Left, E.Bottom - 1, E.Right, E.Bottom));
        if (Flags & BF_RIGHT)
            DC->FillRect(TRect(E.Right - 1, E.Top, E.Right, E.Bottom));
        B->SetColor(TopLeft);
        if (Flags & BF_TOP)
            DC->FillRect(TRect(E.Left, E.Top, E.Right - ((Flags & BF_RIGHT) ? 1 : 0), E.Top + 1));
        if (Flags & BF_LEFT)
            DC->FillRect(TRect(E.Left, E.Top, E.Left + 1, E.Bottom - ((Flags & BF_BOTTOM) ? 1 : 0)));
        // Only drawn sides move inwards. With four sides and both pairs, (0, 0, 10, 10) ends as
        // (2, 2, 8, 8), which BF_ADJUST returns in R as the space left inside.
        if (Flags & BF_LEFT)
            ++E.Left;
        if (Flags & BF_TOP)
            ++E.Top;
        if (Flags & BF_RIGHT)
            --E.Right;
        if (Flags & BF_BOTTOM)
            --E.Bottom;
    };
    if (Edge & BDR_RAISEDOUTER)
        Pair(cl3DLight, cl3DDkShadow);
    else if (Edge & BDR_SUNKENOUTER)
        Pair(clBtnShadow, clBtnHighlight);
    if (Edge & BDR_RAISEDINNER)
        Pair(clBtnHighlight, clBtnShadow);
    else if (Edge & BDR_SUNKENINNER)
        Pair(clBtnShadow, clBtnHighlight);
    B->SetColor(OldColor);
    B->SetStyle(OldStyle);
    if (Flags & BF_ADJUST)
        R = E;
    return true;
}
