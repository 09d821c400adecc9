#include "platform/Graphics.h"

#include "platform/Streams.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

// ---------------------------------------------------------------------------------------------
// Colours

namespace {

// The light palette of a Windows 10 desktop, by COLOR_* index.
const COLORREF SysColors[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
};

} // namespace

COLORREF GetSysColor(int Index)
{
    if (Index < 0 || Index >= int(std::size(SysColors)))
        return 0;
    return SysColors[Index];
}

TColor ColorToRGB(TColor Color)
{
    if (Color < 0)
        return TColor(GetSysColor(Color & 0xFF));
    return Color;
}

QColor ToQColor(TColor Color)
{
    if (Color == clNone)
        return QColor(0, 0, 0, 0);
    const COLORREF C = COLORREF(ColorToRGB(Color));
    return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

TColor FromQColor(const QColor &Color)
{
    return TColor(RGB(Color.red(), Color.green(), Color.blue()));
}

// ---------------------------------------------------------------------------------------------
// Fonts, pens, brushes

namespace {
QString &DefaultFontNameRef()
{
    static QString Name;
    return Name;
}
} // namespace

QString DefaultFontName()
{
    QString &Name = DefaultFontNameRef();
    if (Name.isEmpty()) {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QGuiApplication::font().family();
        return QStringLiteral("DejaVu Sans");
    }
    return Name;
}

void SetDefaultFontName(const QString &Name)
{
    DefaultFontNameRef() = Name;
}

static int ScreenLogicalDpi()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *S = QGuiApplication::primaryScreen())
            return qRound(S->logicalDotsPerInchY());
    return 96;
}

bool GetIconTitleLogFont(TLogFont &LogFont)
{
    LogFont = TLogFont();
    LogFont.lfFaceName = DefaultFontName();
    LogFont.lfHeight = -MulDiv(9, ScreenLogicalDpi(), 72);
    return true;
}

void TGraphicsObject::Changed()
{
    if (OnChange)
        OnChange(this);
}

TFont::TFont() : FName(DefaultFontName()) {}

void TFont::Assign(TPersistent *Source)
{
    if (auto *F = dynamic_cast<TFont *>(Source)) {
        if (F == this)
            return;
        FName = F->FName;
        FHeight = MulDiv(F->FHeight, FPixelsPerInch, F->FPixelsPerInch);
        FColor = F->FColor;
        FStyle = F->FStyle;
        FPitch = F->FPitch;
        FCharset = F->FCharset;
        FQuality = F->FQuality;
        FOrientation = F->FOrientation;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

#define ZP_SETTER(Class, Name, Type, Field)                                                                            \
    void Class::Set##Name(Type Value)                                                                                  \
    {                                                                                                                  \
        if (Field == Value)                                                                                            \
            return;                                                                                                    \
        Field = Value;                                                                                                 \
        Changed();                                                                                                     \
    }

ZP_SETTER(TFont, Name, const QString &, FName)
ZP_SETTER(TFont, Height, int, FHeight)
ZP_SETTER(TFont, Color, TColor, FColor)
ZP_SETTER(TFont, Style, TFontStyles, FStyle)
ZP_SETTER(TFont, Pitch, TFontPitch, FPitch)
ZP_SETTER(TFont, Charset, TFontCharset, FCharset)
ZP_SETTER(TFont, Quality, TFontQuality, FQuality)
ZP_SETTER(TFont, Orientation, int, FOrientation)
ZP_SETTER(TPen, Color, TColor, FColor)
ZP_SETTER(TPen, Style, TPenStyle, FStyle)
ZP_SETTER(TPen, Mode, TPenMode, FMode)
ZP_SETTER(TBrush, Style, TBrushStyle, FStyle)

int TFont::Size() const
{
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int Value)
{
    SetHeight(-MulDiv(Value, FPixelsPerInch, 72));
}

TLogFont TFont::LogFont() const
{
    TLogFont L;
    L.lfHeight = FHeight;
    L.lfEscapement = FOrientation;
    L.lfOrientation = FOrientation;
    L.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    L.lfItalic = FStyle.Contains(fsItalic);
    L.lfUnderline = FStyle.Contains(fsUnderline);
    L.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    L.lfCharSet = FCharset;
    L.lfFaceName = FName.left(31);
    return L;
}

void TFont::SetLogFont(const TLogFont &Value)
{
    FName = Value.lfFaceName.left(31);
    FHeight = Value.lfHeight;
    FOrientation = Value.lfEscapement;
    TFontStyles S;
    if (Value.lfWeight >= 600)
        S.Include(fsBold);
    if (Value.lfItalic)
        S.Include(fsItalic);
    if (Value.lfUnderline)
        S.Include(fsUnderline);
    if (Value.lfStrikeOut)
        S.Include(fsStrikeOut);
    FStyle = S;
    FCharset = Value.lfCharSet;
    Changed();
}

void TFont::SetPixelsPerInch(int Value)
{
    const int V = Value > 0 ? Value : 96;
    if (V != FPixelsPerInch) {
        FPixelsPerInch = V;
        FQFont.reset();
        FMetrics.reset();
    }
}

void TFont::Changed()
{
    FQFont.reset();
    FMetrics.reset();
    TGraphicsObject::Changed();
}

const QFont &TFont::ToQFont() const
{
    if (!FQFont)
        FQFont = BuildQFont();
    return *FQFont;
}

const QFontMetrics &TFont::Metrics() const
{
    if (!FMetrics)
        FMetrics.emplace(ToQFont());
    return *FMetrics;
}

QFont TFont::BuildQFont() const
{
    QFont F(FName);
    F.setStyleStrategy(QFont::PreferDefault);
    F.setBold(FStyle.Contains(fsBold));
    F.setItalic(FStyle.Contains(fsItalic));
    F.setUnderline(FStyle.Contains(fsUnderline));
    F.setStrikeOut(FStyle.Contains(fsStrikeOut));
    if (FPitch == fpFixed)
        F.setFixedPitch(true);
    if (FQuality == fqNonAntialiased)
        F.setStyleStrategy(QFont::NoAntialias);
    int H = FHeight == 0 ? -MulDiv(8, FPixelsPerInch, 72) : FHeight;
    if (H < 0) {
        F.setPixelSize(std::max(1, -H));
    } else {
        // A positive height is the cell height (ascent + descent): find the em size that gives it.
        F.setPixelSize(100);
        QFontMetrics M(F);
        const int Cell = M.ascent() + M.descent();
        F.setPixelSize(std::max(1, Cell > 0 ? qRound(H * 100.0 / Cell) : H));
    }
    return F;
}

bool TFont::SameAs(const TFont &Other) const
{
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor && FStyle == Other.FStyle &&
           FPitch == Other.FPitch && FOrientation == Other.FOrientation;
}

void TPen::Assign(TPersistent *Source)
{
    if (auto *P = dynamic_cast<TPen *>(Source)) {
        FColor = P->FColor;
        FWidth = P->FWidth;
        FStyle = P->FStyle;
        FMode = P->FMode;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TPen::SetWidth(int Value)
{
    if (Value < 1)
        Value = 1;
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed();
}

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent *Source)
{
    if (auto *B = dynamic_cast<TBrush *>(Source)) {
        if (B == this)
            return;
        FColor = B->FColor;
        FStyle = B->FStyle;
        FBitmap.reset();
        if (B->FBitmap) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(B->FBitmap.get());
        }
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TBrush::SetColor(TColor Value)
{
    if (FColor == Value && FStyle != bsClear)
        return;
    FColor = Value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Changed();
}

void TBrush::SetBitmap(TBitmap *Value)
{
    FBitmap.reset();
    if (Value) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->Assign(Value);
    }
    Changed();
}

// ---------------------------------------------------------------------------------------------
// Regions

namespace {
struct TRegionTable
{
    std::mutex Lock;
    std::map<HRGN, QRegion> Regions;
    HRGN Next = 1;
};
TRegionTable &Regions()
{
    static TRegionTable T;
    return T;
}
int RegionType(const QRegion &R)
{
    if (R.isEmpty())
        return NULLREGION;
    return R.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
} // namespace

HRGN CreateRegionFrom(const QRegion &Region)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    const HRGN H = T.Next++;
    T.Regions[H] = Region;
    return H;
}

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom)
{
    const TRect R = Rect(std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom));
    return CreateRegionFrom(R.IsEmpty() ? QRegion() : QRegion(R.ToQRect()));
}

HRGN CreateRectRgnIndirect(const TRect &R)
{
    return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
}

int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    auto D = T.Regions.find(Dest);
    auto S1 = T.Regions.find(Src1);
    if (D == T.Regions.end() || S1 == T.Regions.end())
        return RGN_ERROR;
    if (Mode == RGN_COPY) {
        D->second = S1->second;
        return RegionType(D->second);
    }
    auto S2 = T.Regions.find(Src2);
    if (S2 == T.Regions.end())
        return RGN_ERROR;
    QRegion R;
    switch (Mode) {
    case RGN_AND: R = S1->second.intersected(S2->second); break;
    case RGN_OR: R = S1->second.united(S2->second); break;
    case RGN_XOR: R = S1->second.xored(S2->second); break;
    case RGN_DIFF: R = S1->second.subtracted(S2->second); break;
    default: return RGN_ERROR;
    }
    D->second = R;
    return RegionType(R);
}

bool DeleteObject(HRGN Rgn)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    return T.Regions.erase(Rgn) > 0;
}

int GetRgnBox(HRGN Rgn, TRect &R)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    auto It = T.Regions.find(Rgn);
    if (It == T.Regions.end()) {
        R = TRect();
        return RGN_ERROR;
    }
    R = It->second.isEmpty() ? TRect() : TRect::FromQRect(It->second.boundingRect());
    return RegionType(It->second);
}

bool PtInRegion(HRGN Rgn, int X, int Y)
{
    return RegionOf(Rgn).contains(QPoint(X, Y));
}

int OffsetRgn(HRGN Rgn, int DX, int DY)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    auto It = T.Regions.find(Rgn);
    if (It == T.Regions.end())
        return RGN_ERROR;
    It->second.translate(DX, DY);
    return RegionType(It->second);
}

bool IsRegion(HRGN Rgn)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    return T.Regions.count(Rgn) > 0;
}

QRegion RegionOf(HRGN Rgn)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    auto It = T.Regions.find(Rgn);
    return It == T.Regions.end() ? QRegion() : It->second;
}

unsigned TextFormatToFlags(TTextFormat Format)
{
    static const std::pair<TTextFormats, unsigned> Map[] = {
        {tfBottom, DT_BOTTOM},           {tfCalcRect, DT_CALCRECT},         {tfCenter, DT_CENTER},
        {tfEditControl, DT_EDITCONTROL}, {tfEndEllipsis, DT_END_ELLIPSIS},  {tfPathEllipsis, DT_PATH_ELLIPSIS},
        {tfExpandTabs, DT_EXPANDTABS},   {tfExternalLeading, DT_EXTERNALLEADING}, {tfLeft, DT_LEFT},
        {tfModifyString, DT_MODIFYSTRING}, {tfNoClip, DT_NOCLIP},           {tfNoPrefix, DT_NOPREFIX},
        {tfRight, DT_RIGHT},             {tfRtlReading, DT_RTLREADING},     {tfSingleLine, DT_SINGLELINE},
        {tfTop, DT_TOP},                 {tfVerticalCenter, DT_VCENTER},    {tfWordBreak, DT_WORDBREAK},
        {tfHidePrefix, DT_HIDEPREFIX},   {tfNoFullWidthCharBreak, DT_NOFULLWIDTHCHARBREAK},
        {tfPrefixOnly, DT_PREFIXONLY},   {tfTabStop, DT_TABSTOP},           {tfWordEllipsis, DT_WORD_ELLIPSIS},
    };
    unsigned F = 0;
    for (const auto &[Item, Flag] : Map)
        if (Format.Contains(Item))
            F |= Flag;
    return F;
}

// ---------------------------------------------------------------------------------------------
// Canvas

struct TCanvas::TState
{
    bool HasClip = false;
    QRegion Clip;
    TPoint WindowOrg;
    TPoint ViewportOrg;
    TColor TextColor = clDefault;
    TColor BkColor = clDefault;
    int BkMode = 0;
    unsigned TextAlign = 0;
    TPoint PenPos;
    TFont Font;
    TPen Pen;
    TBrush Brush;
};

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

void TCanvas::BindPainter(QPainter *Painter)
{
    Unbind();
    FPainter = Painter;
    FBase = Painter ? Painter->transform() : QTransform();
}

void TCanvas::SetHandle(HDC DC)
{
    if (!DC || DC == this) {
        if (!DC)
            Unbind();
        return;
    }
    BindPainter(DC->Painter());
    FBase = QTransform::fromTranslate(DC->FViewportOrg.X - DC->FWindowOrg.X, DC->FViewportOrg.Y - DC->FWindowOrg.Y) * DC->FBase;
    FHasClip = false;
    FClip = QRegion();
    if (DC->FHasClip) {
        // The other canvas's clip is in its device coordinates; ours start at its origin.
        FClip = DC->FClip.translated(-(DC->FViewportOrg.X - DC->FWindowOrg.X), -(DC->FViewportOrg.Y - DC->FWindowOrg.Y));
        FHasClip = true;
    }
}

void TCanvas::BindDevice(QPaintDevice *Device)
{
    Unbind();
    FDevice = Device;
    FBase = QTransform();
}

void TCanvas::Unbind()
{
    Flush();
    FPainter = nullptr;
    FDevice = nullptr;
}

bool TCanvas::HandleAllocated() const
{
    return FPainter || FDevice;
}

QPainter *TCanvas::Painter()
{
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

void TCanvas::Flush()
{
    if (FOwnPainter) {
        FOwnPainter->end();
        FOwnPainter.reset();
        FPainter = nullptr;
    }
}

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

QPainter *TCanvas::BeginOp()
{
    QPainter *P = Painter();
    if (!P || !P->isActive())
        return nullptr;
    P->save();
    P->setTransform(FBase);
    if (FHasClip)
        P->setClipRegion(FClip, Qt::IntersectClip);
    P->translate(FViewportOrg.X - FWindowOrg.X, FViewportOrg.Y - FWindowOrg.Y);
    P->setRenderHint(QPainter::Antialiasing, false);
    P->setRenderHint(QPainter::SmoothPixmapTransform, false);
    P->setPen(Qt::NoPen);
    P->setBrush(Qt::NoBrush);
    return P;
}

void TCanvas::EndOp(QPainter *P)
{
    if (P)
        P->restore();
}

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

int TCanvas::BkMode() const
{
    if (FBkMode)
        return FBkMode;
    return FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE;
}

void TCanvas::SetBkMode(int Value)
{
    FBkMode = Value == TRANSPARENT || Value == OPAQUE ? Value : 0;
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

void TCanvas::FillBrushRect(QPainter *P, const QRect &R)
{
    if (R.isEmpty())
        return;
    if (TBitmap *B = FBrush.Bitmap()) {
        QImage Pattern = B->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
        P->drawLine(QPointF(X0 + 0.5, Y0 + 0.5), QPointF(X1 + 0.5, Y1 + 0.5));
        P->setPen(Qt::NoPen);
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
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
    if (!Pattern && (X0 == X1 || Y0 == Y1)) {
        QRect R = X0 == X1 ? QRect(QPoint(X0, std::min(Y0, Y1 + 1)), QPoint(X0, std::max(Y0, Y1 - 1)))
                           : QRect(QPoint(std::min(X0, X1 + 1), Y0), QPoint(std::max(X0, X1 - 1), Y0));
        P->fillRect(R, C);
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    int Dx = std::abs(X1 - X0), Sx = X0 < X1 ? 1 : -1;
    int Dy = -std::abs(Y1 - Y0), Sy = Y0 < Y1 ? 1 : -1;
    int Err = Dx + Dy;
    int X = X0, Y = Y0;
    size_t Seg = 0;
    int InSeg = 0;
    while (!(X == X1 && Y == Y1)) {
        bool On = true;
        if (Pattern) {
            On = Seg % 2 == 0;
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

void TCanvas::LineTo(int X, int Y)
{
    if (QPainter *P = BeginOp()) {
        PenLine(P, FPenPos.X, FPenPos.Y, X, Y);
        EndOp(P);
    }
    FPenPos = {X, Y};
}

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
        PenLine(P, X1, Y1, X2 - 1, Y1);
        PenLine(P, X2 - 1, Y1, X2 - 1, Y2 - 1);
        PenLine(P, X2 - 1, Y2 - 1, X1, Y2 - 1);
        PenLine(P, X1, Y2 - 1, X1, Y1);
    } else {
        const QColor C = ToQColor(FPen.Color());
        P->setCompositionMode(CompositionOf(FPen.Mode()));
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

void TCanvas::FillRect(const TRect &R)
{
    if (QPainter *P = BeginOp()) {
        FillBrushRect(P, R.ToQRect());
        EndOp(P);
    }
}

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

void TCanvas::DrawFocusRect(const TRect &R)
{
    if (R.IsEmpty())
        return;
    if (QPainter *P = BeginOp()) {
        P->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        auto Dot = [&](int X, int Y) {
            if (((X + Y) & 1) == 0)
                P->fillRect(QRect(X, Y, 1, 1), Qt::white);
        };
        for (int X = R.Left; X < R.Right; ++X) {
            Dot(X, R.Top);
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

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle)
{
    QImage *Img = BoundImage();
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
    if (!Matches(Start) || (FillStyle == fsSurface && Target == Fill))
        return;
    std::vector<QPoint> Stack{Start};
    QRegion Clip = FHasClip ? FClip : QRegion(Img->rect());
    while (!Stack.empty()) {
        QPoint Pt = Stack.back();
        Stack.pop_back();
        if (!Img->rect().contains(Pt) || !Clip.contains(Pt) || !Matches(Pt) || (Img->pixel(Pt) | 0xFF000000u) == Fill)
            continue;
        Img->setPixel(Pt, Fill);
        Stack.push_back(Pt + QPoint(1, 0));
        Stack.push_back(Pt + QPoint(-1, 0));
        Stack.push_back(Pt + QPoint(0, 1));
        Stack.push_back(Pt + QPoint(0, -1));
    }
}

void TCanvas::DrawTextAt(QPainter *P, int X, int Y, const QString &Text)
{
    const QFont &F = FFont.ToQFont();
    const QFontMetrics &M = FFont.Metrics();
    // The width is only needed to align right or centre, or to fill an opaque background.
    const bool NeedWidth = (FTextAlign & (TA_CENTER | TA_RIGHT)) != 0 || BkMode() == OPAQUE;
    const int W = NeedWidth ? M.horizontalAdvance(Text) : 0;
    const int H = M.ascent() + M.descent();
    int Left = X;
    if ((FTextAlign & TA_CENTER) == TA_CENTER)
        Left = X - W / 2;
    else if (FTextAlign & TA_RIGHT)
        Left = X - W;
    int Baseline = Y + M.ascent();
    if ((FTextAlign & TA_BASELINE) == TA_BASELINE)
        Baseline = Y;
    else if (FTextAlign & TA_BOTTOM)
        Baseline = Y - M.descent();
    if (FFont.Orientation() != 0) {
        P->translate(X, Y);
        P->rotate(-FFont.Orientation() / 10.0);
        P->translate(-X, -Y);
    }
    if (BkMode() == OPAQUE)
        P->fillRect(QRect(Left, Baseline - M.ascent(), W, H), ToQColor(BkColor()));
    const TColor TC = TextColor();
    if (TC == clNone)
        return;
    P->setFont(F);
    P->setPen(ToQColor(TC));
    P->drawText(QPoint(Left, Baseline), Text);
    P->setPen(Qt::NoPen);
}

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
        FBkMode = TRANSPARENT;
        DrawTextAt(P, X, Y, Text);
        FBkMode = OldMode;
        EndOp(P);
    }
}

void TCanvas::TextRect(TRect &R, QString &Text, TTextFormat TextFormat)
{
    DrawText(this, Text, -1, R, TextFormatToFlags(TextFormat));
}

TSize TCanvas::TextExtent(const QString &Text)
{
    const QFontMetrics &M = FFont.Metrics();
    return {M.horizontalAdvance(Text), M.ascent() + M.descent()};
}

int TCanvas::TextWidth(const QString &Text)
{
    return TextExtent(Text).cx;
}

int TCanvas::TextHeight(const QString &Text)
{
    return TextExtent(Text).cy;
}

bool TCanvas::GetTextMetrics(TTextMetric &TM)
{
    const QFont &F = FFont.ToQFont();
    const QFontMetrics &M = FFont.Metrics();
    TM = TTextMetric();
    TM.tmAscent = M.ascent();
    TM.tmDescent = M.descent();
    TM.tmHeight = TM.tmAscent + TM.tmDescent;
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

void TCanvas::DrawImage(const TRect &Dest, const QImage &Image, const TRect &Source, bool Blend, std::uint8_t Opacity)
{
    if (Dest.IsEmpty() || Source.IsEmpty() || Image.isNull())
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
    TRect R = TRect::FromQRect(Box);
    R.Offset(FWindowOrg.X - FViewportOrg.X, FWindowOrg.Y - FViewportOrg.Y);
    return R;
}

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
    const QRegion Rr = R.IsEmpty() ? QRegion() : QRegion(ToDevice(R));
    FClip = FHasClip ? FClip.intersected(Rr) : Rr;
    FHasClip = true;
    return TypeOf(FClip);
}

int TCanvas::ExcludeClipRect(const TRect &R)
{
    if (!FHasClip) {
        FClip = QRegion(QRect(-0x3FFFFFF, -0x3FFFFFF, 0x7FFFFFE, 0x7FFFFFE));
        FHasClip = true;
    }
    if (!R.IsEmpty())
        FClip = FClip.subtracted(QRegion(ToDevice(R)));
    return TypeOf(FClip);
}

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
    int Index = SavedDC < 0 ? int(FSaved.size()) + SavedDC : SavedDC - 1;
    if (Index < 0 || Index >= int(FSaved.size()))
        return false;
    std::shared_ptr<TState> S = FSaved[size_t(Index)];
    FSaved.resize(size_t(Index));
    FFont.Assign(&S->Font);
    FPen.Assign(&S->Pen);
    FBrush.Assign(&S->Brush);
    FHasClip = S->HasClip;
    FClip = S->Clip;
    FWindowOrg = S->WindowOrg;
    FViewportOrg = S->ViewportOrg;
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
                if (Mono)
                    S = qGray(S) < 128 ? FgBits : BgBits;
            }
            const std::uint32_t D = DLine[DX];
            std::uint32_t R = 0;
            for (int Bit = 0; Bit < 8; ++Bit) {
                if (!((Index >> Bit) & 1))
                    continue;
                const std::uint32_t PM = (Bit & 4) ? PatBits : ~PatBits;
                const std::uint32_t SM = (Bit & 2) ? S : ~S;
                const std::uint32_t DM = (Bit & 1) ? D : ~D;
                R |= PM & SM & DM;
            }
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
    if (!PerPixelAlpha)
        Img = Img.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Dest->DrawImage(DestRect, Img, SrcRect, true, ConstantAlpha);
    return true;
}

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

// ---------------------------------------------------------------------------------------------
// DrawText

namespace {

struct TTextLine
{
    QString Text;
    int Accel = -1; // index of the underlined character
};

// Removes the "&" marks; the index of the accelerator character (or -1).
TTextLine StripPrefix(const QString &Line, bool NoPrefix)
{
    TTextLine R;
    if (NoPrefix) {
        R.Text = Line;
        return R;
    }
    for (int i = 0; i < Line.size(); ++i) {
        if (Line[i] == QLatin1Char('&')) {
            if (i + 1 < Line.size()) {
                if (Line[i + 1] == QLatin1Char('&')) {
                    R.Text += QLatin1Char('&');
                    ++i;
                    continue;
                }
                if (R.Accel < 0)
                    R.Accel = int(R.Text.size());
            }
            continue;
        }
        R.Text += Line[i];
    }
    return R;
}

QString ExpandTabs(const QString &S)
{
    QString R;
    for (QChar C : S) {
        if (C == QLatin1Char('\t')) {
            const int Spaces = 8 - int(R.size() % 8);
            R += QString(Spaces, QLatin1Char(' '));
        } else {
            R += C;
        }
    }
    return R;
}

// Greedy word wrap at blanks; a word wider than the width stands alone on its line.
std::vector<TTextLine> WrapLine(const TTextLine &Line, int Width, const QFontMetrics &M)
{
    std::vector<TTextLine> Out;
    const QString &T = Line.Text;
    int Start = 0;
    while (Start <= T.size()) {
        if (M.horizontalAdvance(T.mid(Start)) <= Width || Start == T.size()) {
            Out.push_back({T.mid(Start), Line.Accel >= Start ? Line.Accel - Start : -1});
            break;
        }
        // The longest prefix ending before a blank that fits.
        int Break = -1;
        for (int i = Start; i < T.size(); ++i) {
            if (T[i] == QLatin1Char(' ')) {
                if (M.horizontalAdvance(T.mid(Start, i - Start)) <= Width)
                    Break = i;
                else
                    break;
            }
        }
        if (Break < 0) {
            // No blank fits: the first word goes alone.
            int i = int(T.indexOf(QLatin1Char(' '), Start));
            if (i < 0) {
                Out.push_back({T.mid(Start), Line.Accel >= Start ? Line.Accel - Start : -1});
                break;
            }
            Break = i;
        }
        const int Len = Break - Start;
        const int A = Line.Accel >= Start && Line.Accel < Break ? Line.Accel - Start : -1;
        Out.push_back({T.mid(Start, Len), A});
        Start = Break;
        while (Start < T.size() && T[Start] == QLatin1Char(' '))
            ++Start;
        if (Start == T.size())
            break;
    }
    if (Out.empty())
        Out.push_back({QString(), -1});
    return Out;
}

void Ellipsize(TTextLine &Line, int Width, unsigned Format, const QFontMetrics &M)
{
    if (M.horizontalAdvance(Line.Text) <= Width)
        return;
    const QString Dots = QStringLiteral("...");
    const QString &T = Line.Text;
    if (Format & DT_PATH_ELLIPSIS) {
        const int Sep = int(std::max(T.lastIndexOf(QLatin1Char('\\')), T.lastIndexOf(QLatin1Char('/'))));
        if (Sep > 0) {
            const QString Tail = T.mid(Sep);
            int N = Sep;
            while (N > 0 && M.horizontalAdvance(T.left(N) + Dots + Tail) > Width)
                --N;
            Line.Text = T.left(N) + Dots + Tail;
            if (Line.Accel >= N)
                Line.Accel = -1;
            return;
        }
    }
    int N = int(T.size());
    if (Format & DT_WORD_ELLIPSIS) {
        int Cut = int(T.lastIndexOf(QLatin1Char(' ')));
        while (Cut > 0 && M.horizontalAdvance(T.left(Cut) + Dots) > Width)
            Cut = int(T.lastIndexOf(QLatin1Char(' '), Cut - 1));
        if (Cut > 0) {
            Line.Text = T.left(Cut) + Dots;
            if (Line.Accel >= Cut)
                Line.Accel = -1;
            return;
        }
    }
    while (N > 0 && M.horizontalAdvance(T.left(N) + Dots) > Width)
        --N;
    Line.Text = T.left(N) + Dots;
    if (Line.Accel >= N)
        Line.Accel = -1;
}

} // namespace

int DrawText(HDC Canvas, const QString &Text, int Count, TRect &R, unsigned Format)
{
    if (!Canvas)
        return 0;
    QString Src = Count < 0 ? Text : Text.left(Count);
    if (Format & DT_EXPANDTABS)
        Src = ExpandTabs(Src);
    const QFont F = Canvas->Font()->ToQFont();
    const QFontMetrics M(F);
    const int LineHeight = M.ascent() + M.descent() + ((Format & DT_EXTERNALLEADING) ? std::max(0, M.leading()) : 0);
    const bool Single = Format & DT_SINGLELINE;
    const bool NoPrefix = Format & DT_NOPREFIX;
    const int Width = R.Width();

    std::vector<TTextLine> Lines;
    if (Single) {
        QString S = Src;
        S.remove(QLatin1Char('\r'));
        S.replace(QLatin1Char('\n'), QLatin1Char(' '));
        Lines.push_back(StripPrefix(S, NoPrefix));
    } else {
        QString S = Src;
        S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString &Para : S.split(QLatin1Char('\n'))) {
            TTextLine L = StripPrefix(Para, NoPrefix);
            if (Format & DT_WORDBREAK) {
                for (TTextLine &W : WrapLine(L, Width, M))
                    Lines.push_back(std::move(W));
            } else {
                Lines.push_back(std::move(L));
            }
        }
    }
    if (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (TTextLine &L : Lines)
            Ellipsize(L, Width, Format, M);

    int MaxWidth = 0;
    for (const TTextLine &L : Lines)
        MaxWidth = std::max(MaxWidth, M.horizontalAdvance(L.Text));
    const int TotalHeight = LineHeight * int(Lines.size());

    if (Format & DT_CALCRECT) {
        R.Right = R.Left + MaxWidth;
        R.Bottom = R.Top + TotalHeight;
        return TotalHeight;
    }

    int Y = R.Top;
    int Result = TotalHeight;
    if (Single && (Format & DT_VCENTER)) {
        Y = R.Top + (R.Height() - LineHeight) / 2;
        Result = Y - R.Top + LineHeight;
    } else if (Single && (Format & DT_BOTTOM)) {
        Y = R.Bottom - LineHeight;
        Result = Y - R.Top + LineHeight;
    }

    QPainter *P = Canvas->BeginOp();
    if (!P)
        return Result;
    if (!(Format & DT_NOCLIP))
        P->setClipRect(R.ToQRect(), Qt::IntersectClip);
    const TColor TC = Canvas->TextColor();
    const bool Opaque = Canvas->BkMode() == OPAQUE;
    const QColor Bk = ToQColor(Canvas->BkColor());
    P->setFont(F);
    for (const TTextLine &L : Lines) {
        const int W = M.horizontalAdvance(L.Text);
        int X = R.Left;
        if (Format & DT_CENTER)
            X = R.Left + (Width - W) / 2;
        else if (Format & DT_RIGHT)
            X = R.Right - W;
        if (Opaque && W > 0)
            P->fillRect(QRect(X, Y, W, LineHeight), Bk);
        if (TC != clNone) {
            P->setPen(ToQColor(TC));
            if (!(Format & DT_PREFIXONLY))
                P->drawText(QPoint(X, Y + M.ascent()), L.Text);
            if (L.Accel >= 0 && L.Accel < L.Text.size() && !(Format & DT_HIDEPREFIX)) {
                const int AX = X + M.horizontalAdvance(L.Text.left(L.Accel));
                const int AW = M.horizontalAdvance(L.Text.mid(L.Accel, 1));
                const int UY = Y + M.ascent() + std::max(1, M.underlinePos());
                P->fillRect(QRect(AX, UY, AW, std::max(1, M.lineWidth())), ToQColor(TC));
            }
        }
        Y += LineHeight;
    }
    Canvas->EndOp(P);
    return Result;
}

// ---------------------------------------------------------------------------------------------
// Graphics

namespace {

QByteArray ReadRest(TStream &Stream)
{
    const qint64 Left = Stream.Size() - Stream.Position();
    return Left > 0 ? Stream.ReadBytes(Left) : QByteArray();
}

QByteArray ReadFileBytes(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
    return F.readAll();
}

void WriteFileBytes(const QString &FileName, const QByteArray &Bytes)
{
    // Written beside and renamed, so that a failure leaves no half-written picture.
    QFile F(FileName + QStringLiteral(".tmp"));
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
    if (F.write(Bytes) != Bytes.size() || !F.flush()) {
        const QString Reason = F.errorString();
        F.close();
        F.remove();
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, Reason));
    }
    F.close();
    QFile::remove(FileName);
    if (!F.rename(FileName)) {
        F.remove();
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
    }
}

QImage Decode(const QByteArray &Bytes, const char *Format, const char *What)
{
    QImage Img;
    if (Bytes.isEmpty() || !Img.loadFromData(Bytes, Format) || Img.isNull())
        throw EInvalidGraphic(QStringLiteral("Invalid %1 image data").arg(QLatin1String(What)));
    return Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray Encode(const QImage &Img, const char *Format)
{
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    if (!Img.save(&Buf, Format))
        throw EInvalidGraphicOperation(QStringLiteral("Cannot encode the image as %1").arg(QLatin1String(Format)));
    return Bytes;
}

QImage NewImage(int W, int H)
{
    QImage Img(std::max(0, W), std::max(0, H), QImage::Format_ARGB32_Premultiplied);
    Img.fill(0);
    return Img;
}

} // namespace

void TGraphic::Draw(TCanvas *ACanvas, const TRect &R) const
{
    if (!ACanvas || Empty())
        return;
    ACanvas->DrawImage(R, ToImage(), Rect(0, 0, Width(), Height()), true);
}

void TGraphic::LoadFromFile(const QString &FileName)
{
    TBytesStream S(ReadFileBytes(FileName));
    LoadFromStream(S);
}

void TGraphic::SaveToFile(const QString &FileName) const
{
    TBytesStream S;
    SaveToStream(S);
    WriteFileBytes(FileName, S.Bytes());
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int AWidth, int AHeight) : FImage(NewImage(AWidth, AHeight)) {}

TBitmap::~TBitmap() = default;

void TBitmap::FinishCanvas() const
{
    if (FCanvas)
        FCanvas->Flush();
}

void TBitmap::Assign(TPersistent *Source)
{
    if (auto *B = dynamic_cast<TBitmap *>(Source)) {
        if (B == this)
            return;
        B->FinishCanvas();
        FinishCanvas();
        FImage = B->FImage.copy();
        FPixelFormat = B->FPixelFormat;
        FAlphaFormat = B->FAlphaFormat;
        FTransparentColor = B->FTransparentColor;
        SetTransparent(B->Transparent());
        if (FCanvas)
            FCanvas->SetMonochrome(Monochrome());
        Changed();
        return;
    }
    if (auto *G = dynamic_cast<TGraphic *>(Source)) {
        FinishCanvas();
        FImage = G->ToImage();
        FPixelFormat = pf32bit;
        FAlphaFormat = afDefined;
        Changed();
        return;
    }
    if (!Source) {
        FinishCanvas();
        FImage = QImage();
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

int TBitmap::Width() const
{
    return FImage.width();
}

int TBitmap::Height() const
{
    return FImage.height();
}

void TBitmap::SetWidth(int Value)
{
    SetSize(Value, Height());
}

void TBitmap::SetHeight(int Value)
{
    SetSize(Width(), Value);
}

void TBitmap::SetSize(int AWidth, int AHeight)
{
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (AWidth == Width() && AHeight == Height())
        return;
    FinishCanvas();
    QImage Img = NewImage(AWidth, AHeight);
    if (FPixelFormat != pf32bit)
        Img.fill(0xFFFFFFFFu); // a new device bitmap starts white
    if (!FImage.isNull()) {
        QPainter P(&Img);
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(0, 0, FImage);
    }
    FImage = Img;
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value)
{
    if (FPixelFormat == Value)
        return;
    FinishCanvas();
    FPixelFormat = Value;
    if (Value == pf1bit && !FImage.isNull()) {
        for (int y = 0; y < FImage.height(); ++y) {
            auto *Line = reinterpret_cast<QRgb *>(FImage.scanLine(y));
            for (int x = 0; x < FImage.width(); ++x)
                Line[x] = qGray(qUnpremultiply(Line[x])) < 128 ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    if (FCanvas)
        FCanvas->SetMonochrome(Value == pf1bit);
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat Value)
{
    FAlphaFormat = Value;
}

void TBitmap::SetMonochrome(bool Value)
{
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

TCanvas *TBitmap::Canvas()
{
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>();
        FCanvas->BindDevice(&FImage);
        FCanvas->SetMonochrome(Monochrome());
    }
    return FCanvas.get();
}

std::uint32_t *TBitmap::ScanLine(int Y)
{
    FinishCanvas();
    if (Y < 0 || Y >= FImage.height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return reinterpret_cast<std::uint32_t *>(FImage.scanLine(Y));
}

const std::uint32_t *TBitmap::ScanLine(int Y) const
{
    FinishCanvas();
    if (Y < 0 || Y >= FImage.height())
        throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
    return reinterpret_cast<const std::uint32_t *>(FImage.constScanLine(Y));
}

const QImage &TBitmap::Image() const
{
    FinishCanvas();
    return FImage;
}

QImage &TBitmap::Image()
{
    FinishCanvas();
    return FImage;
}

void TBitmap::SetImage(const QImage &Value)
{
    FinishCanvas();
    FImage = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Changed();
}

QImage TBitmap::ToImage() const
{
    FinishCanvas();
    QImage Img = FImage.copy();
    const bool Alpha = FPixelFormat == pf32bit && FAlphaFormat != afIgnored;
    if (Transparent()) {
        QRgb Key;
        if (FTransparentColor == clDefault || FTransparentColor == clNone)
            Key = Img.isNull() ? 0 : Img.pixel(0, Img.height() - 1) | 0xFF000000u;
        else
            Key = ToQColor(FTransparentColor).rgb();
        for (int y = 0; y < Img.height(); ++y) {
            auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(y));
            for (int x = 0; x < Img.width(); ++x)
                Line[x] = (Line[x] | 0xFF000000u) == Key ? 0u : (Alpha ? Line[x] : (Line[x] | 0xFF000000u));
        }
    } else if (!Alpha) {
        for (int y = 0; y < Img.height(); ++y) {
            auto *Line = reinterpret_cast<QRgb *>(Img.scanLine(y));
            for (int x = 0; x < Img.width(); ++x)
                Line[x] |= 0xFF000000u;
        }
    }
    return Img;
}

void TBitmap::Draw(TCanvas *ACanvas, const TRect &R) const
{
    if (!ACanvas || Empty())
        return;
    const bool Blend = Transparent() || (FPixelFormat == pf32bit && FAlphaFormat != afIgnored);
    ACanvas->DrawImage(R, ToImage(), Rect(0, 0, Width(), Height()), Blend);
}

void TBitmap::LoadFromStream(TStream &Stream)
{
    QImage Img = Decode(ReadRest(Stream), "BMP", "bitmap");
    FinishCanvas();
    FImage = Img;
    FPixelFormat = Img.hasAlphaChannel() ? pf32bit : pf24bit;
    Changed();
}

void TBitmap::SaveToStream(TStream &Stream) const
{
    Stream.WriteBytes(Encode(ToImage(), "BMP"));
}

TPngImage::TPngImage() = default;
TPngImage::~TPngImage() = default;

void TPngImage::Assign(TPersistent *Source)
{
    if (auto *G = dynamic_cast<TGraphic *>(Source)) {
        if (G == this)
            return;
        FImage = G->ToImage();
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TPngImage::SetSize(int AWidth, int AHeight)
{
    FImage = NewImage(AWidth, AHeight);
    Changed();
}

QImage TPngImage::ToImage() const
{
    return FImage;
}

void TPngImage::SetImage(const QImage &Value)
{
    FImage = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Changed();
}

void TPngImage::LoadFromStream(TStream &Stream)
{
    FImage = Decode(ReadRest(Stream), "PNG", "PNG");
    Changed();
}

void TPngImage::SaveToStream(TStream &Stream) const
{
    Stream.WriteBytes(Encode(FImage, "PNG"));
}

// ---------------------------------------------------------------------------------------------
// 32-bit bitmap

TColor32 Color32(TColor Color)
{
    const COLORREF C = COLORREF(ColorToRGB(Color));
    return ::Color32(GetRValue(C), GetGValue(C), GetBValue(C), 255);
}

TColor WinColor(TColor32 C)
{
    return TColor(RGB(int((C >> 16) & 0xFF), int((C >> 8) & 0xFF), int(C & 0xFF)));
}

TBitmap32::TBitmap32() = default;

TBitmap32::TBitmap32(int AWidth, int AHeight) : FImage(NewImage(AWidth, AHeight)) {}

TBitmap32::~TBitmap32() = default;

void TBitmap32::FinishCanvas() const
{
    if (FCanvas)
        FCanvas->Flush();
}

void TBitmap32::Assign(TPersistent *Source)
{
    if (auto *B = dynamic_cast<TBitmap32 *>(Source)) {
        if (B == this)
            return;
        B->FinishCanvas();
        FinishCanvas();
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
        FImage = G->ToImage();
        return;
    }
    TPersistent::Assign(Source);
}

void TBitmap32::SetSize(int AWidth, int AHeight)
{
    FinishCanvas();
    FImage = NewImage(AWidth, AHeight);
}

void TBitmap32::Clear(TColor32 FillColor)
{
    FinishCanvas();
    FImage.fill(qPremultiply(FillColor));
}

void TBitmap32::FillRect(const TRect &R, TColor32 Color)
{
    FinishCanvas();
    TRect C;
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
    for (int y = 0; y < Height(); ++y) {
        auto *Line = reinterpret_cast<std::uint32_t *>(FImage.scanLine(y));
        for (int x = 0; x < Width(); ++x) {
            const QRgb C = qUnpremultiply(Line[x]);
            Line[x] = qPremultiply(qRgba(qRed(C), qGreen(C), qBlue(C), Alpha));
        }
    }
}

static QImage ResampleBlock(const QImage &Src, const TRect &SrcRect, int W, int H, TResamplerKind Kind)
{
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
    if (!IntersectRect(S, SrcRect, Src.BoundsRect()) || S != SrcRect)
        S = SrcRect; // parts outside the source read as its outer colour
    Src.FinishCanvas();
    FinishCanvas();
    QImage Source = Src.FImage;
    if (!Src.BoundsRect().Contains(SrcRect.TopLeft()) || SrcRect.Right > Src.Width() || SrcRect.Bottom > Src.Height()) {
        QImage Padded = NewImage(SrcRect.Width(), SrcRect.Height());
        Padded.fill(qPremultiply(Src.FOuterColor));
        QPainter P(&Padded);
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(-SrcRect.Left, -SrcRect.Top, Src.FImage);
        P.end();
        Source = Padded;
        S = Rect(0, 0, SrcRect.Width(), SrcRect.Height());
    }
    const QImage Block = ResampleBlock(Source, S, DstRect.Width(), DstRect.Height(), Src.FResampler);
    QPainter P(&FImage);
    if (Src.FDrawMode == dmOpaque) {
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
    if (FDrawMode == dmOpaque)
        Img = FImage.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (DstRect.Width() != SrcRect.Width() || DstRect.Height() != SrcRect.Height()) {
        Img = ResampleBlock(Img, SrcRect, DstRect.Width(), DstRect.Height(), FResampler);
        Dest->DrawImage(DstRect, Img, Rect(0, 0, Img.width(), Img.height()), FDrawMode != dmOpaque, FMasterAlpha);
        return;
    }
    Dest->DrawImage(DstRect, Img, SrcRect, FDrawMode != dmOpaque, FDrawMode == dmOpaque ? 255 : FMasterAlpha);
}

void TBitmap32::Rotate90()
{
    FinishCanvas();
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

const QImage &TBitmap32::Image() const
{
    FinishCanvas();
    return FImage;
}

void TBitmap32::SetImage(const QImage &Value)
{
    FinishCanvas();
    FImage = Value.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// ---------------------------------------------------------------------------------------------
// Lanczos-3 resampling

namespace {

double Lanczos3(double X)
{
    X = std::fabs(X);
    if (X < 1e-8)
        return 1.0;
    if (X >= 3.0)
        return 0.0;
    const double PiX = M_PI * X;
    return 3.0 * std::sin(PiX) * std::sin(PiX / 3.0) / (PiX * PiX);
}

struct TContrib
{
    int First = 0;
    std::vector<double> Weights;
};

// Weights of the source samples for each destination sample; a shrinking filter is widened by
// the scale so that it averages instead of skipping.
std::vector<TContrib> Contributions(int SrcStart, int SrcLen, int DstLen)
{
    std::vector<TContrib> Out(size_t(std::max(0, DstLen)));
    const double Scale = double(SrcLen) / DstLen;
    const double Support = Scale > 1.0 ? 3.0 * Scale : 3.0;
    const double FilterScale = Scale > 1.0 ? 1.0 / Scale : 1.0;
    for (int i = 0; i < DstLen; ++i) {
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
    const QImage Src = Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int SW = SrcRect.Width(), SH = SrcRect.Height();
    auto Clamp = [](int V, int Lo, int Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); };
    const int MinX = std::max(0, SrcRect.Left), MaxX = std::min(Src.width(), SrcRect.Right) - 1;
    const int MinY = std::max(0, SrcRect.Top), MaxY = std::min(Src.height(), SrcRect.Bottom) - 1;
    if (MaxX < MinX || MaxY < MinY)
        return QImage();

    // Horizontal pass into floating rows (premultiplied channels).
    const std::vector<TContrib> HC = Contributions(SrcRect.Left, SW, DstWidth);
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
            Out[x] = qRgba(std::min(Byte(R), a), std::min(Byte(G), a), std::min(Byte(B), a), a);
        }
    }
    return Dst;
}
