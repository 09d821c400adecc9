#pragma once
// Shared set-up of the GUI platform tests: pinned fonts and image helpers.
#include "platform/Controls.h"
#include "platform/Graphics.h"

#include <QImage>
#include <QString>

namespace GuiTest {

// Text metrics are stable only with a known face.
inline void PinFonts()
{
    SetDefaultFontName(QStringLiteral("DejaVu Sans"));
}

// An opaque white bitmap of the size, fonts pinned.
inline TBitmap *WhiteBitmap(TBitmap &B, int W, int H)
{
    B.SetPixelFormat(pf24bit);
    B.SetSize(W, H);
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(Rect(0, 0, W, H));
    B.Canvas()->Font()->SetName(QStringLiteral("DejaVu Sans"));
    return &B;
}

// The colour of a pixel as a TColor (BGR).
inline TColor PixelAt(const QImage &Img, int X, int Y)
{
    const QRgb C = qUnpremultiply(Img.pixel(X, Y));
    return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
}

// Whether any pixel of the rectangle differs from Background.
inline bool HasInk(const QImage &Img, const TRect &R, TColor Background = clWhite)
{
    for (int y = std::max(0, R.Top); y < std::min(Img.height(), R.Bottom); ++y)
        for (int x = std::max(0, R.Left); x < std::min(Img.width(), R.Right); ++x)
            if (PixelAt(Img, x, y) != Background)
                return true;
    return false;
}

// The bounding box of the pixels that differ from Background (empty when none).
inline TRect InkBox(const QImage &Img, TColor Background = clWhite)
{
    TRect Box;
    bool Any = false;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x)
            if (PixelAt(Img, x, y) != Background) {
                if (!Any)
                    Box = Rect(x, y, x + 1, y + 1);
                Box.Left = std::min(Box.Left, x);
                Box.Top = std::min(Box.Top, y);
                Box.Right = std::max(Box.Right, x + 1);
                Box.Bottom = std::max(Box.Bottom, y + 1);
                Any = true;
            }
    return Box;
}

inline TRect BoundsOf(TControl *C)
{
    return C->BoundsRect();
}

} // namespace GuiTest
