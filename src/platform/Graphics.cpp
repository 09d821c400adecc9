/*
 * Turns the colour, font, pen, brush and region settings of the drawing code into Qt objects.
 * Changes that alter a font, pen or brush end in Changed, which raises OnChange; a font also drops
 * its cached QFont and metrics there and builds them again when next asked. Regions live in one
 * process-wide table under a mutex, and callers hold only numeric handles, so a region stays until
 * DeleteObject is called. The default font name is shared too, but has no lock.
 */
#include "platform/Graphics.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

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
    // Any negative value counts as a system colour and only its low byte is used: clBtnFace is
    // 0xFF00000F, so index 15 gives RGB(240, 240, 240).
    if (Color < 0)
        return TColor(GetSysColor(Color & 0xFF));
    return Color;
}

QColor ToQColor(TColor Color)
{
    // Tested before resolving, because ColorToRGB leaves clNone unchanged and its three low bytes
    // are all 0xFF, which would come out as opaque white.
    if (Color == clNone)
        return QColor(0, 0, 0, 0);
    const COLORREF C = COLORREF(ColorToRGB(Color));
    return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

TColor FromQColor(const QColor &Color)
{
    // Alpha is dropped, so the transparent colour made from clNone comes back as black, not as
    // clNone.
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
        // The application's family is returned without being stored, so a later change of the
        // application font is still seen. Without a QGuiApplication there is no font to ask for,
        // hence the fixed name.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QGuiApplication::font().family();
        return QStringLiteral("DejaVu Sans");
    }
    return Name;
}

void SetDefaultFontName(const QString &Name)
{
    // An empty name goes back to the application's font. Fonts that exist already keep their name,
    // since the TFont constructor copies the default once.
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
    // Negative, so it means character height and not cell height: 9 points at 96 DPI give -12.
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
        // The target keeps its own pixels per inch and the height is scaled to it, so the point
        // size stays: -12 at 96 becomes -18 at 144.
        FHeight = MulDiv(F->FHeight, FPixelsPerInch, F->FPixelsPerInch);
        FColor = F->FColor;
        FStyle = F->FStyle;
        FPitch = F->FPitch;
        FCharset = F->FCharset;
        FQuality = F->FQuality;
        FOrientation = F->FOrientation;
        // Must run before the cached font is copied below, because it clears both caches.
        Changed();
        // The same settings at the same pixels per inch make the same Qt font: the one built
        // already (with its resolved engine) is taken along.
        if (F->FPixelsPerInch == FPixelsPerInch) {
            FQFont = F->FQFont;
            FMetrics = F->FMetrics;
        }
        return;
    }
    TPersistent::Assign(Source);
}

// Setters that do nothing for an equal value, so OnChange is raised only by a real change. The
// field is stored before Changed runs, so a handler already reads the new value.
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
    // The inverse of SetSize: -12 at 96 pixels per inch gives 9. A positive cell height gives a
    // negative size.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int Value)
{
    // Rounding makes neighbouring sizes approximate: 8 points at 96 are 10.67 pixels, stored as
    // -11, and Size turns that back into 8.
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

// Writes the fields directly so that the whole record causes a single Changed, even when nothing
// differs. Colour, pitch and quality are not taken from the record and stay as they were; the
// rotation comes from lfEscapement alone.
void TFont::SetLogFont(const TLogFont &Value)
{
    FName = Value.lfFaceName.left(31);
    FHeight = Value.lfHeight;
    FOrientation = Value.lfEscapement;
    TFontStyles S;
    // Weights collapse to two: 600 is taken as bold and comes back from LogFont as 700, while 500
    // comes back as 400.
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
    // Falling back to 96 keeps the divisor in Size and Assign above zero.
    const int V = Value > 0 ? Value : 96;
    if (V != FPixelsPerInch) {
        FPixelsPerInch = V;
        // The caches go because a height of 0 is resolved through the pixels per inch. FHeight is
        // not rescaled and OnChange is not raised, so -12 read as 9 points at 96 reads as 6 points
        // at 144.
        FQFont.reset();
        FMetrics.reset();
    }
}

void TFont::Changed()
{
    // Cleared before the notification, so a handler that asks for ToQFont or Metrics gets the new
    // font.
    FQFont.reset();
    FMetrics.reset();
    TGraphicsObject::Changed();
}

const QFont &TFont::ToQFont() const
{
    // The reference points into the cache: use it before the next change of a setting, which
    // destroys the cached object.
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
    // Qt finds a font's engine once per QFont object: equal fonts are handed out as copies of one
    // (fonts are few), so a font set again and again (cell after cell) is found only once.
    struct TBuilt
    {
        // The key holds exactly the settings BuildQFontNow reads; colour, charset and orientation
        // do not affect the QFont. A setting newly used there must be added here, to the
        // comparison and to the push_back, whose values follow the field order.
        QString Name;
        int Height, PixelsPerInch;
        std::uint64_t Style;
        TFontPitch Pitch;
        TFontQuality Quality;
        QFont Font;
    };
    // One list per thread, so no lock is needed.
    thread_local std::vector<TBuilt> Built;
    for (const TBuilt &B : Built)
        if (B.Height == FHeight && B.PixelsPerInch == FPixelsPerInch && B.Style == FStyle.ToInt() &&
            B.Pitch == FPitch && B.Quality == FQuality && B.Name == FName)
            return B.Font;
    // The 65th different font empties the list. Fonts handed out before are copies and stay valid.
    if (Built.size() >= 64)
        Built.clear();
    Built.push_back({FName, FHeight, FPixelsPerInch, FStyle.ToInt(), FPitch, FQuality, BuildQFontNow()});
    return Built.back().Font;
}

QFont TFont::BuildQFontNow() const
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
    // Height 0 stands for 8 points, which is -11 at 96 pixels per inch.
    int H = FHeight == 0 ? -MulDiv(8, FPixelsPerInch, 72) : FHeight;
    if (H < 0) {
        F.setPixelSize(std::max(1, -H));
    } else {
        // A positive height is the cell height (ascent + descent): find the em size that gives it.
        F.setPixelSize(100);
        // Measured at 100 pixels and scaled: if the cell is 116 there, a wanted height of 29 gives
        // 25 pixels. The floor of 1 keeps the size valid for Qt.
        QFontMetrics M(F);
        const int Cell = M.ascent() + M.descent();
        F.setPixelSize(std::max(1, Cell > 0 ? qRound(H * 100.0 / Cell) : H));
    }
    return F;
}

bool TFont::SameAs(const TFont &Other) const
{
    // Charset, quality and pixels per inch are not compared, so equal here does not mean the same
    // QFont.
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
    // Clamped before the comparison, so setting 0 on a pen of width 1 changes nothing and raises
    // no OnChange.
    if (Value < 1)
        Value = 1;
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed();
}

// Defined here, where TBitmap is a complete type; the class in the header sees only its forward
// declaration, and unique_ptr needs the full type to delete it.
TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent *Source)
{
    if (auto *B = dynamic_cast<TBrush *>(Source)) {
        // Without this test, the reset below would destroy the very bitmap that is to be copied.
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
    // A clear brush goes on even when the colour is equal, since setting a colour must also make
    // it solid. Other styles, such as bsCross, are kept.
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
// Handles count up from 1, which leaves 0 free for "none". Deleting does not give a number back,
// so an old handle is unknown instead of naming a newer region.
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
    // An empty region is NULLREGION (1), which callers can tell from RGN_ERROR (0) for an unknown
    // handle.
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
    // Corners may come in any order: (10, 10, 0, 0) gives the same region as (0, 0, 10, 10). An
    // empty rectangle still gets a handle, which must be deleted too.
    const TRect R = Rect(std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom));
    return CreateRegionFrom(R.IsEmpty() ? QRegion() : QRegion(R.ToQRect()));
}

HRGN CreateRectRgnIndirect(const TRect &R)
{
    return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
}

// Dest must be an existing region, as its content is replaced and no handle is created; it may
// also be one of the sources.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode)
{
    auto &T = Regions();
    std::lock_guard G(T.Lock);
    auto D = T.Regions.find(Dest);
    auto S1 = T.Regions.find(Src1);
    if (D == T.Regions.end() || S1 == T.Regions.end())
        return RGN_ERROR;
    // Handled before Src2 is looked up, so a copy works with any value there.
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
    // Returns before Dest is written, so an unknown mode leaves it unchanged.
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
    // RegionOf takes the lock itself. The mutex is not recursive, so locking here as well would
    // deadlock. An unknown handle gives an empty region and thus false.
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
    // Returns a copy, which stays usable after the lock is released and the handle deleted.
    return It == T.Regions.end() ? QRegion() : It->second;
}

unsigned TextFormatToFlags(TTextFormat Format)
{
    // Centre, vertical centre and single line give 0x1 | 0x4 | 0x20 = 0x25. tfLeft and tfTop add
    // 0, being the defaults, and tfComposited has no entry, so it is ignored.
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
