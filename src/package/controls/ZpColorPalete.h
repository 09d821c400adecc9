#pragma once
// Two small colour-picking surfaces. TZpColorPalete shows a fixed 128 × 192 field of colours (six
// hues blended row by row, each row fading to white on the left and to mid grey on the right);
// TZpColorFade shows a 128 × 16 bar fading from ColorTop through ColorCenter to ColorBottom. The
// user picks by clicking or dragging; the picked colour is FocusedColor, marked by a ring (palette)
// or a bar (fade). Both ask OnCanChange before a change, fire OnChange after a pick by the mouse,
// keep their client area at the picture's size plus a 4-pixel margin, and are never recoloured by
// their form.
#include "package/visual/ZpFormSeams.h"
#include "package/visual/ZpLabeledEditControl.h"

#include <memory>

class TBitmap;

// The picture's margin inside the client area, on every side (device pixels, not scaled).
constexpr int cMarginL = 4;
constexpr int cMarginT = 4;
constexpr int cMarginR = 4;
constexpr int cMarginB = 4;

// What the palette and the fade bar share: the picture, the marker, picking and painting.
class TZpColorPickSurface : public TZpLabeledEditControlWithCanvas, public IZpNoRecoloring
{
    ZP_CLASSNAME(TZpColorPickSurface)
public:
    ~TZpColorPickSurface() override;

    TColor FocusedColor() const { return FFocusedColor; }
    // Nothing for the current colour; otherwise the nearest colour of the picture is picked
    // without events (FocusedColor then holds that pixel's colour).
    void SetFocusedColor(TColor Value);
    // Picks the colour at the client point without firing OnChange.
    void SetColorAt(int X, int Y) { iSetColorAt(X, Y, false); }

    // The marker in picture pixels; (-1, -1) before the first pick.
    TPoint Marker() const { return TPoint(FLX, FLY); }
    // The picture (tests read its pixels).
    TBitmap *Picture() const { return FBmp.get(); }
    // The colour of a picture pixel, as $00BBGGRR.
    TColor PictureColor(int X, int Y) const;

    // The client area keeps the picture's size plus the margins, whatever the bounds ask for.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    TZpColorPickSurface(TComponent *AOwner, int PictureHeight);
    // The picture pixel nearest to a colour (column, row).
    virtual TPoint NearestPixel(TColor Value) const = 0;
    // The marker over the picture on the off-screen canvas.
    virtual void PaintMarker(TCanvas *C) = 0;
    // Picks the picture pixel under the client point (clamped to the picture): a different colour
    // that OnCanChange allows moves the marker and, with CallEvents, fires OnChange; the control
    // is repainted at once either way.
    void iSetColorAt(int X, int Y, bool CallEvents);
    // Sets the client size to the picture's plus the margins; true when it had to.
    bool KeepClientSize();
    void Paint() override;
    void WndProc(TMessage &Message) override;

    std::unique_ptr<TBitmap> FBmp;
    int FLX = -1;
    int FLY = -1;
    bool FMouseDown = false;
    TColor FFocusedColor = 0;

private:
    bool FSizing = false;
};

class TZpColorPalete : public TZpColorPickSurface
{
    ZP_CLASSNAME(TZpColorPalete)
public:
    explicit TZpColorPalete(TComponent *AOwner);

protected:
    // The smallest sum of channel differences (system colours resolved), the first found row by row.
    TPoint NearestPixel(TColor Value) const override;
    void PaintMarker(TCanvas *C) override;
};

class TZpColorFade : public TZpColorPickSurface
{
    ZP_CLASSNAME(TZpColorFade)
public:
    explicit TZpColorFade(TComponent *AOwner);

    // A new colour rebuilds the bar and picks again, without events, under the marker.
    TColor ColorTop() const { return FColorTop; }
    void SetColorTop(TColor Value) { SetBarColor(FColorTop, Value); }
    TColor ColorCenter() const { return FColorCenter; }
    void SetColorCenter(TColor Value) { SetBarColor(FColorCenter, Value); }
    TColor ColorBottom() const { return FColorBottom; }
    void SetColorBottom(TColor Value) { SetBarColor(FColorBottom, Value); }

protected:
    // The smallest rounded distance along the first row (system colours resolved).
    TPoint NearestPixel(TColor Value) const override;
    void PaintMarker(TCanvas *C) override;

private:
    void ReCreateFader();
    void SetBarColor(TColor &Field, TColor Value);

    TColor FColorTop = clWhite;
    TColor FColorBottom = clBlack;
    TColor FColorCenter = clRed;
};
