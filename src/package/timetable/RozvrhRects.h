#pragma once
// Small rectangle and rounding helpers of the timetable view's geometry, painting and fitting.
#include "platform/Types.h"

#include <climits>
#include <cmath>

namespace RozvrhRects {

// Rounded to the nearest integer, halves to the even one, kept inside the integers (an
// undefined value gives 0).
inline int RoundHalfEven(double V)
{
    if (!std::isfinite(V))
        return 0;
    const double R = std::nearbyint(V);
    if (R >= double(INT_MAX))
        return INT_MAX;
    if (R <= double(INT_MIN))
        return INT_MIN;
    return int(R);
}

// R shares pixels with Clip (an empty or reversed R meets nothing).
inline bool RectsMeet(const TRect &R, const TRect &Clip)
{
    return R.Left < R.Right && R.Top < R.Bottom && R.Left < Clip.Right && Clip.Left < R.Right && R.Top < Clip.Bottom &&
           Clip.Top < R.Bottom;
}

inline TRect MovedRect(TRect R, int DX, int DY)
{
    R.Offset(DX, DY);
    return R;
}

inline TRect MovedRect(const TRect &R, const TPoint &P)
{
    return MovedRect(R, P.X, P.Y);
}

// The common part of A and B; empty (all 0) when they do not meet.
inline TRect CutRect(const TRect &A, const TRect &B)
{
    TRect R;
    if (!IntersectRect(R, A, B))
        return TRect();
    return R;
}

inline TRect DeflatedRect(TRect R, int By)
{
    R.Inflate(-By, -By);
    return R;
}

} // namespace RozvrhRects
