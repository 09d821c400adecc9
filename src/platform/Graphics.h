#pragma once
// Colours, fonts, pens, brushes, the canvas and the bitmaps of the drawing code, on QPainter and
// QImage, with the device-context conventions the drawing code was written for:
// - TColor is the BGR integer (red in the lowest byte); a negative value (high byte $FF) names a
//   system colour by its low byte, resolved through a fixed light palette (GetSysColor).
// - A pen line excludes its end point; Rectangle/FillRect/FrameRect exclude the right column and
//   the bottom row.
// - A negative font height is the character height in pixels (without internal leading); a
//   positive one is the cell height.
// - HDC is a canvas pointer, HRGN a handle of a region kept by this layer.
// All of it is for the user-interface thread, except that TBitmap32 and TPngImage without a canvas
// may be used on any thread.
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Sets.h"
#include "platform/Types.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QRegion>
#include <QTransform>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class TStream;
class TCanvas;
class TShapedText;

ZP_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
ZP_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// ---------------------------------------------------------------------------------------------
// Colours

using TColor = std::int32_t;
using COLORREF = std::uint32_t;

constexpr TColor clSystemColor = TColor(0xFF000000u);

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION;
constexpr TColor clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION;
constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// "No colour": nothing is painted in it.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr COLORREF RGB(int R, int G, int B) { return COLORREF((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16)); }
constexpr int GetRValue(COLORREF C) { return int(C & 0xFF); }
constexpr int GetGValue(COLORREF C) { return int((C >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF C) { return int((C >> 16) & 0xFF); }

// The system colour of an index (COLOR_*), from the fixed light palette; 0 for unknown indexes.
COLORREF GetSysColor(int Index);
// A system colour resolved (low byte as index); other values unchanged. clNone and clDefault
// stay as they are (callers test for them first).
TColor ColorToRGB(TColor Color);
// Qt's colour of a resolved TColor (opaque); clNone gives a transparent colour.
QColor ToQColor(TColor Color);
TColor FromQColor(const QColor &Color);

// ---------------------------------------------------------------------------------------------
// Fonts, pens, brushes

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };
using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// The default face of new fonts and of the system's icon-title font: a process setting (tests pin
// it to "DejaVu Sans" so that metrics stay stable). Initially the Qt application's font family.
QString DefaultFontName();
void SetDefaultFontName(const QString &Name);

// A logical font record, for code that edits fonts field by field.
struct TLogFont
{
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;  // tenths of a degree, counter-clockwise
    int lfOrientation = 0; // tenths of a degree
    int lfWeight = 400;    // 700 = bold
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    std::uint8_t lfCharSet = DEFAULT_CHARSET;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    QString lfFaceName; // at most 31 characters are kept
};

constexpr std::uint8_t OUT_TT_ONLY_PRECIS = 7;
constexpr std::uint8_t CLIP_TT_ALWAYS = 2 << 4;
constexpr std::uint8_t PROOF_QUALITY = 2;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct TTextMetric
{
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    int tmOverhang = 0;
    bool tmItalic = false;
    bool tmUnderlined = false;
    bool tmStruckOut = false;
};

// The system's icon-title font: the default face at 9 points of the screen's DPI.
bool GetIconTitleLogFont(TLogFont &LogFont);

class TGraphicsObject : public TPersistent
{
    ZP_CLASSNAME(TGraphicsObject)
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

class TFont : public TGraphicsObject
{
    ZP_CLASSNAME(TFont)
public:
    TFont();
    void Assign(TPersistent *Source) override;

    const QString &Name() const { return FName; }
    void SetName(const QString &Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Points at PixelsPerInch: Size = -Height × 72 / PixelsPerInch (rounded).
    int Size() const;
    void SetSize(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality Value);
    // Rotation in tenths of a degree, counter-clockwise.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int Value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);

    TLogFont LogFont() const;
    void SetLogFont(const TLogFont &Value);
    // Qt's font of these settings (pixel sized); built once per change of any setting.
    const QFont &ToQFont() const;
    // Metrics of that font, cached the same way.
    const QFontMetrics &Metrics() const;
    bool SameAs(const TFont &Other) const;

protected:
    void Changed() override;

private:
    QFont BuildQFont() const;
    QFont BuildQFontNow() const;

    mutable std::optional<QFont> FQFont;
    mutable std::optional<QFontMetrics> FMetrics;
    QString FName;
    int FHeight = -11;
    TColor FColor = clWindowText;
    TFontStyles FStyle;
    TFontPitch FPitch = fpDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontQuality FQuality = fqDefault;
    int FOrientation = 0;
    int FPixelsPerInch = 96;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };

class TPen : public TGraphicsObject
{
    ZP_CLASSNAME(TPen)
public:
    void Assign(TPersistent *Source) override;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

class TBrush : public TGraphicsObject
{
    ZP_CLASSNAME(TBrush)
public:
    TBrush();
    ~TBrush() override;
    void Assign(TPersistent *Source) override;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value); // also makes a clear brush solid
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // Pattern brush: the brush paints the bitmap tiled from the device origin. A monochrome
    // bitmap paints its black pixels in the canvas's text colour and its white ones in the
    // background colour. The brush keeps its own copy; nullptr ends the pattern.
    TBitmap *Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap *Value);

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    std::unique_ptr<TBitmap> FBitmap;
};

// ---------------------------------------------------------------------------------------------
// Regions: handles of rectangular-union regions kept by this layer (0 = none).

using HRGN = std::uintptr_t;
using HDC = TCanvas *;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const TRect &R);
HRGN CreateRegionFrom(const QRegion &Region);
// Dest := Src1 op Src2 (Src2 unused with RGN_COPY); the region type, RGN_ERROR for unknown handles.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
// Frees the region; false for an unknown handle (also a second delete).
bool DeleteObject(HRGN Rgn);
int GetRgnBox(HRGN Rgn, TRect &R);
bool PtInRegion(HRGN Rgn, int X, int Y);
int OffsetRgn(HRGN Rgn, int DX, int DY);
bool IsRegion(HRGN Rgn);
// The region's area; empty for an unknown handle.
QRegion RegionOf(HRGN Rgn);

// ---------------------------------------------------------------------------------------------
// Text formats of DrawText (the Windows flag values).

constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_TABSTOP = 0x80;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_EXTERNALLEADING = 0x200;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_INTERNAL = 0x1000;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_MODIFYSTRING = 0x10000;
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;
constexpr unsigned DT_HIDEPREFIX = 0x100000;
constexpr unsigned DT_PREFIXONLY = 0x200000;

// The canvas form of the same flags.
enum TTextFormats {
    tfBottom,
    tfCalcRect,
    tfCenter,
    tfEditControl,
    tfEndEllipsis,
    tfPathEllipsis,
    tfExpandTabs,
    tfExternalLeading,
    tfLeft,
    tfModifyString,
    tfNoClip,
    tfNoPrefix,
    tfRight,
    tfRtlReading,
    tfSingleLine,
    tfTop,
    tfVerticalCenter,
    tfWordBreak,
    tfHidePrefix,
    tfNoFullWidthCharBreak,
    tfPrefixOnly,
    tfTabStop,
    tfWordEllipsis,
    tfComposited,
};
using TTextFormat = TSet<TTextFormats>;
unsigned TextFormatToFlags(TTextFormat Format);

// Draws (or with DT_CALCRECT measures) Text in R in the canvas's font and text colour, the
// background filled in the brush colour unless the background mode is transparent (TRANSPARENT).
// Count -1 means the whole text. With DT_CALCRECT, R gets the needed size (its Right and Bottom
// change) and nothing is drawn. "&" marks the next character as accelerator (underlined) unless
// DT_NOPREFIX; "&&" is a literal "&". DT_VCENTER and DT_BOTTOM act only with DT_SINGLELINE.
// The result is the text height, or with DT_VCENTER/DT_BOTTOM the offset from R.Top to the bottom
// of the text; 0 when Canvas is nullptr.
int DrawText(HDC Canvas, const QString &Text, int Count, TRect &R, unsigned Format);
// The same; with DT_MODIFYSTRING and an ellipsis format a single line that had to be shortened
// comes back in Text as it was drawn (ending in "...").
int DrawText(HDC Canvas, QString &Text, int Count, TRect &R, unsigned Format);
// Both of the above: Shown (when given) receives the shortened line.
int DrawTextShown(HDC Canvas, const QString &Text, int Count, TRect &R, unsigned Format, QString *Shown);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// Raster operations of BitBlt (any ternary code works).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// ---------------------------------------------------------------------------------------------
// Graphics

class TGraphic : public TPersistent
{
    ZP_CLASSNAME(TGraphic)
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual void SetSize(int AWidth, int AHeight) = 0;
    bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value) { FTransparent = Value; }

    // The picture as premultiplied ARGB (opaque for pictures without alpha).
    virtual QImage ToImage() const = 0;
    // Draws the picture stretched into R (alpha-blended where the picture has alpha).
    virtual void Draw(TCanvas *ACanvas, const TRect &R) const;

    virtual void LoadFromStream(TStream &Stream) = 0;
    virtual void SaveToStream(TStream &Stream) const = 0;
    // EFOpenError / EFCreateError for files that cannot be opened; EInvalidGraphic for data
    // that cannot be decoded (the picture is then unchanged).
    void LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName) const;

    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    bool FTransparent = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };

// A bitmap on a premultiplied-ARGB QImage. The pixel format only says how the alpha channel is
// treated: below pf32bit, and with AlphaFormat afIgnored, the bitmap draws opaque; pf1bit is a
// monochrome bitmap (black and white only). Scan lines are always 32 bits a pixel.
class TBitmap : public TGraphic
{
    ZP_CLASSNAME(TBitmap)
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight);
    ~TBitmap() override;
    void Assign(TPersistent *Source) override;

    int Width() const override;
    int Height() const override;
    void SetWidth(int Value);
    void SetHeight(int Value);
    void SetSize(int AWidth, int AHeight) override;
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat Value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    void SetAlphaFormat(TAlphaFormat Value);
    bool Monochrome() const { return FPixelFormat == pf1bit; }
    void SetMonochrome(bool Value);
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value) { FTransparentColor = Value; }

    // The canvas drawing on this bitmap; owned by it.
    TCanvas *Canvas();
    // Raw row y (premultiplied ARGB, 32 bits a pixel); pending canvas drawing is finished first.
    std::uint32_t *ScanLine(int Y);
    const std::uint32_t *ScanLine(int Y) const;
    // The pixels (pending canvas drawing finished first).
    const QImage &Image() const;
    QImage &Image();
    void SetImage(const QImage &Value);

    QImage ToImage() const override;
    void Draw(TCanvas *ACanvas, const TRect &R) const override;
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) const override;

private:
    void FinishCanvas() const;
    mutable QImage FImage;
    TPixelFormat FPixelFormat = pfDevice;
    TAlphaFormat FAlphaFormat = afIgnored;
    TColor FTransparentColor = clDefault;
    std::unique_ptr<TCanvas> FCanvas;
};

// A picture read and written in one of Qt's image formats, kept as premultiplied ARGB.
class TImageGraphic : public TGraphic
{
    ZP_CLASSNAME(TImageGraphic)
public:
    void Assign(TPersistent *Source) override;
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void SetSize(int AWidth, int AHeight) override;
    QImage ToImage() const override;
    const QImage &Image() const { return FImage; }
    void SetImage(const QImage &Value);
    // Bad data raises EInvalidGraphic and keeps the picture.
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) const override;

protected:
    // Qt's name of the format and the word for it in errors.
    TImageGraphic(const char *Format, const char *What) : FFormat(Format), FWhat(What) {}

private:
    QImage FImage; // premultiplied ARGB
    const char *FFormat;
    const char *FWhat;
};

// A PNG picture with its alpha; draws alpha-blended.
class TPngImage : public TImageGraphic
{
    ZP_CLASSNAME(TPngImage)
public:
    TPngImage() : TImageGraphic("PNG", "PNG") {}
};

// A JPEG picture, read and written by Qt's JPEG reader (opaque).
class TJPEGImage : public TImageGraphic
{
    ZP_CLASSNAME(TJPEGImage)
public:
    TJPEGImage() : TImageGraphic("JPEG", "JPEG") {}
};

// ---------------------------------------------------------------------------------------------
// The canvas

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates>;
enum TFillStyle { fsSurface, fsBorder };

class TCanvas : public TPersistent
{
    ZP_CLASSNAME(TCanvas)
public:
    TCanvas();
    ~TCanvas() override;

    // Binds the canvas to a painter that someone else opened (a widget's paint event) or to a
    // paint device for which the canvas opens its own painter when it first draws. Unbinding
    // ends the canvas's own painter. Drawing on an unbound canvas does nothing.
    void BindPainter(QPainter *Painter);
    // Binds to what another canvas draws on (with its origins and clip), as setting a canvas's
    // handle to a device context does; nullptr unbinds.
    void SetHandle(HDC DC);
    HDC Handle() { return this; }
    void BindDevice(QPaintDevice *Device);
    void Unbind();
    bool HandleAllocated() const;
    // The painter in use (opened on demand for a bound device); nullptr when unbound. Code that
    // changes the painter's state asks for it again (or restores it) before the canvas draws on.
    QPainter *Painter();
    // Whether the canvas draws with its own painter (opened here when needed) with nothing set on
    // it: no base transform, clip, opacity or composition mode.
    bool OwnPainterPlain();
    // Ends the canvas's own painter so that the device can be read; the next drawing opens it again.
    void Flush();
    // A monochrome bitmap's canvas: as a BitBlt source its black pixels take the destination's
    // text colour and its white ones the background colour.
    bool Monochrome() const { return FMonochrome; }
    void SetMonochrome(bool Value) { FMonochrome = Value; }
    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    int LockCount() const { return FLockCount; }

    TFont *Font() { return &FFont; }
    void SetFont(TFont *Value) { FFont.Assign(Value); }
    TPen *Pen() { return &FPen; }
    void SetPen(TPen *Value) { FPen.Assign(Value); }
    TBrush *Brush() { return &FBrush; }
    void SetBrush(TBrush *Value) { FBrush.Assign(Value); }

    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint Value) { FPenPos = Value; }
    void MoveTo(int X, int Y) { FPenPos = {X, Y}; }
    // A line from the pen position to (X, Y) without the end point; the pen moves there.
    void LineTo(int X, int Y);
    void Polyline(const std::vector<TPoint> &Points);
    // Outline in the pen, inside in the brush; right column and bottom row excluded.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect &R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    // Part of the ellipse in the box (X1, Y1)-(X2, Y2), counter-clockwise from the ray through
    // (X3, Y3) to the ray through (X4, Y4): the curve (Arc, pen only), closed by its chord (Chord)
    // or by two radii (Pie), filled in the brush. Equal rays give the whole ellipse.
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Polygon(const std::vector<TPoint> &Points);
    // Fills R in the brush (a pattern brush tiles from the device origin); the pen is not used.
    void FillRect(const TRect &R);
    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect &R);
    void DrawFocusRect(const TRect &R);
    void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);

    // Text at (X, Y) as the text alignment says (TA_TOP|TA_LEFT: the top left of the text
    // cell; TA_BASELINE: Y is the baseline). The background is filled in the brush colour unless
    // the brush is clear. The pen moves when TA_UPDATECP-like behaviour is not asked (never here).
    void TextOut(int X, int Y, const QString &Text);
    // Text at (X, Y), clipped to R.
    void TextRect(const TRect &R, int X, int Y, const QString &Text);
    // DrawText with the canvas form of the flags; R changes as DrawText changes it.
    void TextRect(TRect &R, QString &Text, TTextFormat TextFormat);
    TSize TextExtent(const QString &Text);
    int TextWidth(const QString &Text);
    int TextHeight(const QString &Text);
    unsigned TextAlign() const { return FTextAlign; }
    void SetTextAlign(unsigned Value) { FTextAlign = Value; }
    bool GetTextMetrics(TTextMetric &TM);

    // Device-context colours and modes (used by text and monochrome patterns).
    TColor TextColor() const;        // the font colour unless set explicitly since
    void SetTextColor(TColor Value); // changes the font colour too
    TColor BkColor() const;          // the brush colour unless set explicitly since
    void SetBkColor(TColor Value);
    int BkMode() const;              // OPAQUE unless the brush is clear or set explicitly
    void SetBkMode(int Value);

    void Draw(int X, int Y, const TGraphic *Graphic);
    void Draw(int X, int Y, const TGraphic *Graphic, std::uint8_t Opacity);
    void StretchDraw(const TRect &R, const TGraphic *Graphic);
    // Copies Source's rectangle into Dest of this canvas (stretched, nearest pixel).
    void CopyRect(const TRect &Dest, TCanvas *Canvas, const TRect &Source);
    // Draws Source of Image (premultiplied ARGB) stretched into Dest (nearest pixel): blended
    // source-over with Opacity, or copied (alpha included) without Blend.
    void DrawImage(const TRect &Dest, const QImage &Image, const TRect &Source, bool Blend, std::uint8_t Opacity = 255);
    // The pixels of the bound image device (pending drawing finished); null for other devices.
    QImage *BoundImage();
    // The image bound with BindDevice, which the canvas draws on with a painter of its own
    // (pending drawing finished); null for other devices and for painters of others.
    QImage *OwnImage();
    // The same image, for reading and writing its pixels in place between drawings: the
    // canvas's own painter stays open (a painter draws straight into an image's pixels), unless
    // the image shares its pixels with a copy (writing them would detach the image from the
    // painter). Null where OwnImage is null.
    QImage *OwnImagePixels();
    // Drawing does nothing until ResumeDrawing, as on an unbound canvas, while the canvas keeps
    // its device and its painter open: for walks that only want the state drawing leaves.
    void SuspendDrawing();
    void ResumeDrawing();

    TColor Pixels(int X, int Y);
    void SetPixels(int X, int Y, TColor Color);

    // Clipping and coordinates. The clip region is kept in device coordinates; rectangles given
    // to IntersectClipRect and ExcludeClipRect are logical (the window origin applies).
    TRect ClipRect();
    void SetClipRect(const TRect &R); // a new clip region of R (logical)
    int IntersectClipRect(const TRect &R);
    int ExcludeClipRect(const TRect &R);
    // HRGN 0 removes the clip region; the region is in device coordinates.
    int SelectClipRgn(HRGN Rgn);
    bool HasClipRegion() const { return FHasClip; }
    QRegion ClipRegion() const { return FClip; }
    // The part of the device a paint renews (its update region, in the clip region's
    // coordinates); ClipRect stays within it, as the clip box of a paint does. An empty region
    // ends it. Canvases bound with SetHandle take it over.
    void SetPaintRegion(const QRegion &Region) { FPaintRegion = Region; }
    const QRegion &PaintRegion() const { return FPaintRegion; }
    TPoint WindowOrg() const { return FWindowOrg; }
    void SetWindowOrg(TPoint Value);
    TPoint ViewportOrg() const { return FViewportOrg; }
    void SetViewportOrg(TPoint Value);
    // Saves clip, origins, colours and modes; RestoreDC(-1) restores the last saved state.
    int SaveDC();
    bool RestoreDC(int SavedDC);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

private:
    struct TState;
    // Prepares the painter for one operation (clip, origins); EndOp puts it back.
    QPainter *BeginOp();
    // The canvas's own open painter with nothing set on it (no base transform, clip, opacity or
    // composition): a plain fill on it needs no saved state.
    bool PlainOwnPainter() const;
    void EndOp(QPainter *P);
    void FillBrushRect(QPainter *P, const QRect &R);
    void PenLine(QPainter *P, int X0, int Y0, int X1, int Y1);
    // Kind 0 arc, 1 chord, 2 pie.
    void ArcShape(int Kind, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    // Shaped: the same text shaped before in the canvas's font, drawn without shaping it again.
    void DrawTextAt(QPainter *P, int X, int Y, const QString &Text, const TShapedText *Shaped = nullptr);
    QPoint ToDevice(int X, int Y) const;
    QRect ToDevice(const TRect &R) const;

    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
    unsigned FTextAlign = TA_LEFT | TA_TOP;
    TColor FTextColor = clDefault;
    TColor FBkColor = clDefault;
    int FBkMode = 0;
    bool FHasClip = false;
    QRegion FClip;
    QRegion FPaintRegion;
    TPoint FWindowOrg;
    TPoint FViewportOrg;
    std::vector<std::shared_ptr<TState>> FSaved;
    QPainter *FPainter = nullptr;
    std::unique_ptr<QPainter> FOwnPainter;
    QPaintDevice *FDevice = nullptr;
    QTransform FBase; // transform of a bound painter at binding
    bool FSuspended = false;
    QPainter *FSuspendedPainter = nullptr;
    QPaintDevice *FSuspendedDevice = nullptr;
    int FLockCount = 0;
    bool FMonochrome = false;
    // What PlainOwnPainter found (-1: not asked since the painter was last handed out or restored).
    mutable int FPlainKnown = -1;

    friend int DrawText(HDC, const QString &, int, TRect &, unsigned);
    friend int DrawTextShown(HDC, const QString &, int, TRect &, unsigned, QString *);
    // ExtTextOut on this canvas.
    void ExtTextOutAt(int X, int Y, UINT Options, const TRect *R, const QString &Text, const TShapedText *Shaped);
    friend bool ExtTextOut(HDC, int, int, UINT, const TRect *, const QString &);
    friend bool ExtTextOut(HDC, int, int, UINT, const TRect *, const TShapedText &);
};

// Device-context style wrappers over a canvas (HDC is a TCanvas pointer); nullptr does nothing.
int SaveDC(HDC DC);
bool RestoreDC(HDC DC, int SavedDC);
int SelectClipRgn(HDC DC, HRGN Rgn);
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint *Old);
bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint *Old);
bool GetViewportOrgEx(HDC DC, TPoint *Point);
TColor SetTextColor(HDC DC, TColor Color);
TColor SetBkColor(HDC DC, TColor Color);
int SetBkMode(HDC DC, int Mode);
bool GetTextMetrics(HDC DC, TTextMetric &TM);
// Options of ExtTextOut.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// Text at (X, Y) as TextOut draws it (font, text colour, alignment, its background in the
// background mode and colour); with ETO_OPAQUE R is first filled in the background colour
// (whatever the mode), with ETO_CLIPPED the text is clipped to R. The pen stays. False when
// DC is nullptr.
bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect *R, const QString &Text);

// One line of text shaped once in a font, for text drawn again and again (shaping costs more
// than drawing the glyphs). Drawn on a canvas whose font is that font it gives the pixels of the
// text drawn as a string; in any other font, turned or decorated, it is drawn as the string.
class TShapedText
{
public:
    TShapedText() = default;
    TShapedText(const QString &Text, const QFont &Font);
    const QString &Text() const { return FText; }
    const QFont &Font() const { return FFont; }
    // The advance of the whole line, as the font's metrics measure the string, and the font's
    // ascent and descent.
    int Width() const { return FWidth; }
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    // False when the text is left to the string's drawing.
    bool Shaped() const { return FShaped; }
    // The glyphs, placed relative to the start of the baseline; empty unless Shaped.
    const std::vector<QGlyphRun> &Runs() const { return FRuns; }

private:
    friend class TCanvas;
    QString FText;
    QFont FFont;
    int FWidth = 0;
    int FAscent = 0;
    int FDescent = 0;
    // Glyph positions relative to the start of the baseline; empty when the font is decorated.
    std::vector<QGlyphRun> FRuns;
    bool FShaped = false;
};
// ExtTextOut of a shaped line.
bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect *R, const TShapedText &Text);
// The lines DrawText draws are kept shaped, by text and font (each thread keeps its own; beyond
// cCapacity lines all go), and drawn from there with the pixels of the line drawn as a string;
// off, every line is shaped anew (turning it off empties it). Counts of lines drawn from there and
// lines shaped.
namespace DrawTextShapes {
void SetEnabled(bool Value);
bool Enabled();
void Clear();
int Hits();
int Misses();
constexpr int cCapacity = 1024;
} // namespace DrawTextShapes
// Edges of DrawEdge: the inner line pairs of a raised or sunken frame, and the sides to draw.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_ADJUST = 0x2000;
// A one-pixel 3-D edge inside R on the sides Flags names: raised inner is white at the top and
// left and grey (clBtnShadow) at the bottom and right, sunken inner the reverse; the outer
// kinds use the light face colour and dark grey. With BF_ADJUST R shrinks by the edge drawn.
// False when DC is nullptr.
bool DrawEdge(HDC DC, TRect &R, UINT Edge, UINT Flags);
// Copies a block with a raster operation (SRCCOPY and any other ternary code; the pattern is
// the destination canvas's brush colour, a monochrome source maps black to the destination's
// text colour and white to its background colour).
bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, DWORD Rop);

// Source-over blend of SrcRect of Src into DestRect of Dest (stretched with nearest pixels),
// with a constant alpha on top of the per-pixel alpha when PerPixelAlpha.
bool AlphaBlend(HDC Dest, const TRect &DestRect, const QImage &Src, const TRect &SrcRect, std::uint8_t ConstantAlpha,
                bool PerPixelAlpha);

// The shared 8 × 8 checkerboard of the two colours (rows $AA / $55), owned by this layer.
TBitmap *AllocPatternBitmap(TColor BkColor, TColor FgColor);

// ---------------------------------------------------------------------------------------------
// The 32-bit bitmap of the style and icon code

using TColor32 = std::uint32_t; // ARGB, not premultiplied: alpha in the highest byte
constexpr TColor32 Color32(int R, int G, int B, int A = 255)
{
    return (TColor32(A & 0xFF) << 24) | (TColor32(R & 0xFF) << 16) | (TColor32(G & 0xFF) << 8) | TColor32(B & 0xFF);
}
TColor32 Color32(TColor Color); // opaque
TColor WinColor(TColor32 Color32);
constexpr TColor32 clBlack32 = 0xFF000000;
constexpr TColor32 clWhite32 = 0xFFFFFFFF;
constexpr TColor32 clTransparentWhite32 = 0x00FFFFFF;

enum TDrawMode { dmOpaque, dmBlend, dmCustom, dmTransparent };
enum TCombineMode { cmBlend, cmMerge };
enum TResamplerKind { rkNearest, rkLinear, rkLanczos };

class TBitmap32 : public TPersistent
{
    ZP_CLASSNAME(TBitmap32)
public:
    TBitmap32();
    TBitmap32(int AWidth, int AHeight);
    ~TBitmap32() override;
    void Assign(TPersistent *Source) override; // from TBitmap32, TBitmap, TPngImage

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    bool Empty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }
    TRect BoundsRect() const { return {0, 0, Width(), Height()}; }
    // New size; the pixels become transparent.
    void SetSize(int AWidth, int AHeight);
    void Clear(TColor32 FillColor = clBlack32);
    void FillRect(const TRect &R, TColor32 Color);

    // Pixel access; outside the bitmap the getter gives 0 and the setter does nothing.
    TColor32 Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, TColor32 Value);
    // Raw premultiplied rows.
    std::uint32_t *ScanLine(int Y);
    const std::uint32_t *ScanLine(int Y) const;
    std::uint32_t *Bits();
    // Every pixel's alpha set to 255 (colours unchanged where alpha was 255; others un-premultiplied).
    void ResetAlpha(std::uint8_t Alpha = 255);

    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode Value) { FDrawMode = Value; }
    TCombineMode CombineMode() const { return FCombineMode; }
    void SetCombineMode(TCombineMode Value) { FCombineMode = Value; }
    std::uint8_t MasterAlpha() const { return FMasterAlpha; }
    void SetMasterAlpha(std::uint8_t Value) { FMasterAlpha = Value; }
    TColor32 OuterColor() const { return FOuterColor; }
    void SetOuterColor(TColor32 Value) { FOuterColor = Value; }
    TResamplerKind Resampler() const { return FResampler; }
    void SetResampler(TResamplerKind Value) { FResampler = Value; }

    // Draws Src (its SrcRect) into DstRect of this bitmap: stretched with Src's resampler, then
    // copied (Src's dmOpaque) or blended source-over (dmBlend) with Src's master alpha.
    void Draw(const TRect &DstRect, const TRect &SrcRect, const TBitmap32 &Src);
    void Draw(int DstX, int DstY, const TBitmap32 &Src);
    // Draws this bitmap onto a canvas: blended unless the draw mode is dmOpaque.
    void DrawTo(TCanvas *Dest, int X, int Y) const;
    void DrawTo(TCanvas *Dest, const TRect &DstRect, const TRect &SrcRect) const;

    // Quarter turns (clockwise as the names say); the size swaps for 90 and 270.
    void Rotate90();
    void Rotate180();
    void Rotate270();

    // The canvas drawing on this bitmap (owned); pixel access finishes its drawing first.
    TCanvas *Canvas();
    TFont *Font() { return Canvas()->Font(); }

    // PNG in and out. Reading raises EInvalidGraphic for data that is not a decodable picture
    // (the bitmap is then unchanged), EFOpenError for files that cannot be opened.
    void LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName) const;
    void LoadFromStream(TStream &Stream);
    void SaveToStream(TStream &Stream) const;

    const QImage &Image() const;
    void SetImage(const QImage &Value);

private:
    void FinishCanvas() const;
    mutable QImage FImage;
    TDrawMode FDrawMode = dmOpaque;
    TCombineMode FCombineMode = cmBlend;
    std::uint8_t FMasterAlpha = 255;
    TColor32 FOuterColor = 0;
    TResamplerKind FResampler = rkNearest;
    std::unique_ptr<TCanvas> FCanvas;
};

// Separable Lanczos-3 resampling of premultiplied ARGB: SrcRect of Src into a new image of
// DstWidth × DstHeight. Colour and alpha are resampled together, results clamped to 0..255 and
// colour channels to at most alpha.
QImage ResampleLanczos(const QImage &Src, const TRect &SrcRect, int DstWidth, int DstHeight);
