/*
 * Draws a 128-pixel-wide colour picture into a bitmap and lets the user pick from it by mouse. The
 * mouse messages in WndProc and the programmatic SetFocusedColor both end in iSetColorAt, which
 * takes client coordinates, reads the colour back from the bitmap and stores it together with the
 * marker. The bitmap is therefore the single source of pickable colours, and the fade bar must
 * rebuild it before picking again. Paint composes background, picture and marker off screen and
 * restores the fixed client size.
 */
#include "package/controls/ZpColorPalete.h"

#include "platform/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int cPictureWidth = 128;
constexpr int cPaleteHeight = 192;
constexpr int cFadeHeight = 16;

struct TRGB
{
    double R, G, B;
};

// The six hues the palette's rows run through.
constexpr std::array<TRGB, 6> ColTab{{
    {255, 0, 0},
    {255, 255, 0},
    {0, 255, 0},
    {0, 255, 255},
    {0, 0, 255},
    {255, 0, 255},
}};

// Rounded to nearest, a half to the even neighbour.
int RoundEven(double V)
{
    // nearbyint follows the current floating-point rounding mode; under the default mode 2.5 gives
    // 2 and 3.5 gives 4.
    return int(std::nearbyint(V));
}

TRGB ToRGB(TColor C)
{
    return {double(GetRValue(COLORREF(C))), double(GetGValue(COLORREF(C))), double(GetBValue(COLORREF(C)))};
}

// From A toward B by Step / Steps of the way (rounded when the pixel is written).
TRGB Toward(const TRGB &A, const TRGB &B, int Step, int Steps)
{
    // The callers stop at Steps - 1, so B itself is never quite reached: from 255 to 0, step 63 of
    // 64 gives 3.98, written as 4.
    return {A.R + Step * (B.R - A.R) / Steps, A.G + Step * (B.G - A.G) / Steps, A.B + Step * (B.B - A.B) / Steps};
}

void PutPixel(TBitmap *Bmp, int X, int Y, const TRGB &C)
{
    // A pixel holds red in the high colour byte under an opaque alpha, the reverse of TColor,
    // where red is the lowest byte.
    Bmp->ScanLine(Y)[X] =
        0xFF000000u | (std::uint32_t(RoundEven(C.R)) << 16) | (std::uint32_t(RoundEven(C.G)) << 8) | std::uint32_t(RoundEven(C.B));
}

std::unique_ptr<TBitmap> NewPicture(int Height)
{
    auto Bmp = std::make_unique<TBitmap>();
    Bmp->SetPixelFormat(pf32bit);
    Bmp->SetSize(cPictureWidth, Height);
    return Bmp;
}

} // namespace

// ---- shared

TZpColorPickSurface::TZpColorPickSurface(TComponent *AOwner, int PictureHeight)
    : TZpLabeledEditControlWithCanvas(AOwner), FBmp(NewPicture(PictureHeight))
{
    // The surface paints its own background; the state colours do not repaint it.
    FDontUseSetAColor = true;
    SetColor(clBlack);
    SetShowHint(true);
}

TZpColorPickSurface::~TZpColorPickSurface()
{
    Destroying();
}

TColor TZpColorPickSurface::PictureColor(int X, int Y) const
{
    const std::uint32_t P = FBmp->ScanLine(Y)[X];
    // Swaps the byte order on the way out: pixel $FFFF8000 (red 255, green 128, blue 0) becomes
    // the TColor $000080FF.
    return TColor(RGB(int((P >> 16) & 0xFF), int((P >> 8) & 0xFF), int(P & 0xFF)));
}

void TZpColorPickSurface::SetFocusedColor(TColor Value)
{
    if (Value == FFocusedColor)
        return;
    const TPoint P = NearestPixel(Value);
    // NearestPixel answers in picture pixels while iSetColorAt expects a client point, so the
    // margins are added here and taken off again there.
    iSetColorAt(P.X + cMarginL, P.Y + cMarginT, false);
}

void TZpColorPickSurface::iSetColorAt(int X, int Y, bool CallEvents)
{
    if (!FBmp)
        return;
    // A drag that leaves the picture goes on along its edge: client X 200 is 196 in the picture
    // and is held at column 127.
    const int PX = std::clamp(X - cMarginL, 0, FBmp->Width() - 1);
    const int PY = std::clamp(Y - cMarginT, 0, FBmp->Height() - 1);
    const TColor C = PictureColor(PX, PY);
    // The comparison comes first, so CanChange is not asked when the colour stays the same; the
    // marker then stays where it was too. Marker and colour are both stored before DoChange, so a
    // handler reads the new state.
    if (C != FFocusedColor && CanChange()) {
        FLX = PX;
        FLY = PY;
        FFocusedColor = C;
        if (CallEvents)
            DoChange();
    }
    Repaint();
}

void TZpColorPickSurface::WndProc(TMessage &Message)
{
    TZpLabeledEditControlWithCanvas::WndProc(Message);
    switch (Message.Msg) {
    // Set after the inherited call so that its result cannot replace it; 1 reports the background
    // as erased, since Paint covers the whole client area itself.
    case WM_ERASEBKGND: Message.Result = 1; break;
    case WM_LBUTTONDOWN:
        if (!FMouseDown) {
            FMouseDown = true;
            const TPoint P = SmallPointToPoint(Message.LParam);
            iSetColorAt(P.X, P.Y, true);
        }
        break;
    case WM_MOUSEMOVE:
        if (FMouseDown) {
            const TPoint P = SmallPointToPoint(Message.LParam);
            iSetColorAt(P.X, P.Y, true);
        }
        break;
    case WM_LBUTTONUP: FMouseDown = false; break;
    default: break;
    }
}

bool TZpColorPickSurface::KeepClientSize()
{
    if (!FBmp || FSizing)
        return false;
    const int W = FBmp->Width() + cMarginL + cMarginR;
    const int H = FBmp->Height() + cMarginT + cMarginB;
    if (ClientWidth() == W && ClientHeight() == H)
        return false;
    // If SetClientSize comes back through SetBounds, this flag ends the recursion; it is cleared
    // on an exception too, otherwise the size would never be corrected again.
    FSizing = true;
    try {
        SetClientSize(W, H);
    } catch (...) {
        FSizing = false;
        throw;
    }
    FSizing = false;
    return true;
}

void TZpColorPickSurface::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TZpLabeledEditControlWithCanvas::SetBounds(ALeft, ATop, AWidth, AHeight);
    KeepClientSize();
}

void TZpColorPickSurface::Paint()
{
    if (!FBmp)
        return;
    const int W = FBmp->Width() + cMarginL + cMarginR;
    const int H = FBmp->Height() + cMarginT + cMarginB;
    // The size is fixed: whatever happened to the bounds, the paint brings it back.
    KeepClientSize();
    TBitmap Buf;
    Buf.SetSize(W, H);
    TCanvas *C = Buf.Canvas();
    C->Brush()->SetColor(Colors()->Color());
    C->FillRect(TRect(0, 0, W, H));
    C->Draw(cMarginL, cMarginT, FBmp.get());
    // A clear brush leaves the picture visible inside the marker's outline.
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetWidth(1);
    PaintMarker(C);
    Canvas()->Draw(0, 0, &Buf);
}

// ---- palette

TZpColorPalete::TZpColorPalete(TComponent *AOwner) : TZpColorPickSurface(AOwner, cPaleteHeight)
{
    // Six hues of 32 rows fill the 192 rows, and the last hue blends back to the first through %
    // 6. Columns 63 and 64 both hold the pure row colour. Row 16 is (255, 127.5, 0), kept
    // unrounded for the second blend; its column 0 is written as (255, 253, 251).
    for (int K = 0; K < 6; ++K)
        for (int N = 0; N < 32; ++N) {
            const int Row = 32 * K + N;
            const TRGB A = Toward(ColTab[K], ColTab[(K + 1) % 6], N, 32);
            for (int J = 0; J < 64; ++J) {
                PutPixel(FBmp.get(), 63 - J, Row, Toward(A, {255, 255, 255}, J, 64));
                PutPixel(FBmp.get(), 64 + J, Row, Toward(A, {128, 128, 128}, J, 64));
            }
        }
}

TPoint TZpColorPalete::NearestPixel(TColor Value) const
{
    // A system colour is matched by its current value, as the fade bar does.
    Value = ColorToRGB(Value);
    const int R = Value & 0xFF, G = (Value >> 8) & 0xFF, B = (Value >> 16) & 0xFF;
    // Larger than any possible sum (3 * 255 = 765), so the first pixel is always taken as a start.
    int Best = 10000;
    TPoint Found(0, 0);
    for (int Y = 0; Y < FBmp->Height(); ++Y) {
        const std::uint32_t *Line = FBmp->ScanLine(Y);
        for (int X = 0; X < FBmp->Width(); ++X) {
            const std::uint32_t P = Line[X];
            const int D = std::abs(int((P >> 16) & 0xFF) - R) + std::abs(int((P >> 8) & 0xFF) - G) +
                std::abs(int(P & 0xFF) - B);
            if (D < Best) {
                Best = D;
                Found = TPoint(X, Y);
            }
        }
    }
    return Found;
}

void TZpColorPalete::PaintMarker(TCanvas *C)
{
    const int X = FLX + cMarginL, Y = FLY + cMarginT;
    C->Pen()->SetColor(clBlack);
    // A black ring inside a white one, so that the marker stands out on light and dark colours
    // alike.
    C->Ellipse(X + 1, Y + 1, X + 7, Y + 7);
    C->Pen()->SetColor(clWhite);
    C->Ellipse(X, Y, X + 8, Y + 8);
}

// ---- fade bar

TZpColorFade::TZpColorFade(TComponent *AOwner) : TZpColorPickSurface(AOwner, cFadeHeight)
{
    ReCreateFader();
}

void TZpColorFade::ReCreateFader()
{
    const TRGB Top = ToRGB(FColorTop), Center = ToRGB(FColorCenter), Bottom = ToRGB(FColorBottom);
    // Each half has 64 columns: column 64 is exactly the centre colour, while column 127 stops one
    // step short of the bottom one.
    for (int J = 0; J < 64; ++J) {
        const TRGB Left = Toward(Top, Center, J, 64), Right = Toward(Center, Bottom, J, 64);
        for (int Y = 0; Y < FBmp->Height(); ++Y) {
            PutPixel(FBmp.get(), J, Y, Left);
            PutPixel(FBmp.get(), 64 + J, Y, Right);
        }
    }
}

void TZpColorFade::SetBarColor(TColor &Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    // The rebuild must come before the pick below, which reads the new pixels. That pick still
    // asks CanChange, so a refusal keeps the old FocusedColor. A marker still at -1 is clamped to
    // column 0.
    ReCreateFader();
    Invalidate();
    // The marker stays; the colour under it is taken again.
    iSetColorAt(FLX + cMarginL, FLY + cMarginT, false);
}

TPoint TZpColorFade::NearestPixel(TColor Value) const
{
    const TRGB C = ToRGB(ColorToRGB(Value));
    int Best = 0;
    int Found = 0;
    // ReCreateFader gives every row of a column the same colour, so one row is enough to search.
    const std::uint32_t *Line = FBmp->ScanLine(0);
    for (int X = 0; X < FBmp->Width(); ++X) {
        const std::uint32_t P = Line[X];
        const double DR = double((P >> 16) & 0xFF) - C.R, DG = double((P >> 8) & 0xFF) - C.G, DB = double(P & 0xFF) - C.B;
        const int D = RoundEven(std::sqrt(DR * DR + DG * DG + DB * DB));
        // Column 0 seeds the search; distances that round to the same integer keep the leftmost
        // column.
        if (X == 0 || D < Best) {
            Best = D;
            Found = X;
        }
    }
    return TPoint(Found, 0);
}

void TZpColorFade::PaintMarker(TCanvas *C)
{
    const int X = FLX + cMarginL;
    const int H = FBmp->Height();
    C->Pen()->SetColor(clBlack);
    // The tops 6 and 5 are tied to the margin of 4: with H = 16 the white frame covers client rows
    // 5 to 18, one pixel inside the picture's rows 4 to 19.
    C->Rectangle(X + 1, 6, X + 7, H + 2);
    C->Pen()->SetColor(clWhite);
    C->Rectangle(X, 5, X + 8, H + 3);
}
