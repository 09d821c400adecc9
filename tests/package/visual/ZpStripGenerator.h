#pragma once
// Numbered placeholder icon strips for tests and benchmarks: every cell is filled with a colour
// that names its index (red = index mod 256, green = 0x40 + 0x30 × (index div 256), blue 0xC0),
// with a transparent one-pixel frame and the index written in the lower half.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>

inline QRgb PlaceholderColor(int Index)
{
    return qRgb(Index & 0xFF, 0x40 + 0x30 * ((Index >> 8) & 3), 0xC0);
}

// Count cells of Size pixels, Columns cells a row.
inline QImage MakePlaceholderStrip(int Size, int Count = 700, int Columns = 32)
{
    const int Rows = (Count + Columns - 1) / Columns;
    QImage Img(Size * Columns, Size * Rows, QImage::Format_ARGB32_Premultiplied);
    Img.fill(0);
    QPainter P(&Img);
    QFont Font;
    Font.setPixelSize(std::max(Size / 3, 4));
    P.setFont(Font);
    for (int i = 0; i < Count; ++i) {
        const int x = i % Columns * Size, y = i / Columns * Size;
        P.fillRect(x + 1, y + 1, Size - 2, Size - 2, QColor::fromRgb(PlaceholderColor(i)));
        if (Size >= 16) {
            P.setPen(Qt::black);
            P.drawText(QRect(x + 1, y + Size / 2 + 1, Size - 2, Size / 2 - 2), Qt::AlignCenter, QString::number(i));
        }
    }
    P.end();
    return Img;
}

// An empty (transparent) strip of Count cells of Size pixels, 32 a row, for a gallery to draw
// its glyphs into.
inline QImage MakeEmptyStrip(int Size, int Count)
{
    constexpr int Columns = 32;
    QImage Img(Size * Columns, Size * ((Count + Columns - 1) / Columns), QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::transparent);
    return Img;
}

// Moves P to cell Index of a strip of 32 cells a row, scaled so that the cell is 16 units wide.
inline void EnterStripCell(QPainter &P, int Index, int Size)
{
    P.resetTransform();
    P.translate(Index % 32 * Size, Index / 32 * Size);
    P.scale(Size / 16.0, Size / 16.0);
}

// Empties cell Index of a strip of 32 cells a row that P paints on, for a gallery to draw a real
// glyph there; the cell's rectangle.
inline QRectF ClearStripCell(QPainter &P, int Index, int Size)
{
    const QRectF R(Index % 32 * Size, Index / 32 * Size, Size, Size);
    const QPainter::CompositionMode Old = P.compositionMode();
    P.setCompositionMode(QPainter::CompositionMode_Clear);
    P.fillRect(R, Qt::transparent);
    P.setCompositionMode(Old);
    return R;
}

inline QByteArray EncodePNG(const QImage &Img)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Img.save(&Buffer, "png", 1);
    return Bytes;
}

inline QByteArray MakePlaceholderStripPNG(int Size, int Count = 700, int Columns = 32)
{
    return EncodePNG(MakePlaceholderStrip(Size, Count, Columns));
}
