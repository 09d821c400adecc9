#pragma once
// Rectangles, points and sizes as the drawing and window code speaks them: a rectangle holds
// Left, Top, Right and Bottom, and its right column and bottom row lie outside it.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cstdint>

struct TPoint
{
    int X = 0;
    int Y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int AX, int AY) : X(AX), Y(AY) {}
    friend constexpr bool operator==(const TPoint &, const TPoint &) = default;
    friend constexpr TPoint operator+(TPoint a, TPoint b) { return {a.X + b.X, a.Y + b.Y}; }
    friend constexpr TPoint operator-(TPoint a, TPoint b) { return {a.X - b.X, a.Y - b.Y}; }

    QPoint ToQPoint() const { return QPoint(X, Y); }
    static TPoint FromQPoint(const QPoint &P) { return {P.x(), P.y()}; }
};

struct TSize
{
    int cx = 0;
    int cy = 0;

    constexpr TSize() = default;
    constexpr TSize(int ACx, int ACy) : cx(ACx), cy(ACy) {}
    friend constexpr bool operator==(const TSize &, const TSize &) = default;
};

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(int ALeft, int ATop, int ARight, int ABottom) : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
    constexpr TRect(TPoint TopLeft, TPoint BottomRight)
        : Left(TopLeft.X), Top(TopLeft.Y), Right(BottomRight.X), Bottom(BottomRight.Y)
    {
    }
    friend constexpr bool operator==(const TRect &, const TRect &) = default;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    // Empty when it has no area (also when inverted).
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Left and top edges inside, right and bottom outside.
    constexpr bool Contains(TPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
    constexpr void Offset(int DX, int DY)
    {
        Left += DX;
        Right += DX;
        Top += DY;
        Bottom += DY;
    }
    constexpr void Inflate(int DX, int DY)
    {
        Left -= DX;
        Right += DX;
        Top -= DY;
        Bottom += DY;
    }

    // Qt's rectangle of the same pixels (an empty rectangle maps to an invalid QRect).
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect &R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
};

// Horizontal alignment of text.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

constexpr TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
constexpr TRect Bounds(int Left, int Top, int Width, int Height) { return {Left, Top, Left + Width, Top + Height}; }
constexpr TPoint Point(int X, int Y) { return {X, Y}; }

// The intersection; false and an all-zero rectangle when they do not overlap.
bool IntersectRect(TRect &Dest, const TRect &R1, const TRect &R2);
// The smallest rectangle holding both; an empty one is ignored. False when both are empty.
bool UnionRect(TRect &Dest, const TRect &R1, const TRect &R2);
bool PtInRect(const TRect &R, TPoint P);
void OffsetRect(TRect &R, int DX, int DY);
void InflateRect(TRect &R, int DX, int DY);
bool IsRectEmpty(const TRect &R);

// Number × Numerator / Denominator in 64 bits, rounded to the nearest integer with halves away
// from zero; -1 when Denominator is 0.
int MulDiv(int Number, int Numerator, int Denominator);
