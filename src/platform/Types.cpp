/*
 * Rectangle helpers and a rounded multiply-and-divide. Intersection and union return false and
 * reset Dest when nothing is left to cover.
 */
#include "platform/Types.h"

#include <cstdlib>

bool IntersectRect(TRect &Dest, const TRect &R1, const TRect &R2)
{
    TRect R{std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
            std::min(R1.Bottom, R2.Bottom)};
    if (R.IsEmpty() || R1.IsEmpty() || R2.IsEmpty()) {
        Dest = TRect();
        return false;
    }
    // Building the result in R first lets Dest be the same object as R1 or R2.
    Dest = R;
    return true;
}

bool UnionRect(TRect &Dest, const TRect &R1, const TRect &R2)
{
    if (R1.IsEmpty() && R2.IsEmpty()) {
        Dest = TRect();
        return false;
    }
    // An empty rectangle must not stretch the union towards its own position, so the other one is
    // taken alone.
    if (R1.IsEmpty()) {
        Dest = R2;
        return true;
    }
    if (R2.IsEmpty()) {
        Dest = R1;
        return true;
    }
    Dest = {std::min(R1.Left, R2.Left), std::min(R1.Top, R2.Top), std::max(R1.Right, R2.Right),
            std::max(R1.Bottom, R2.Bottom)};
    return true;
}

bool PtInRect(const TRect &R, TPoint P)
{
    return R.Contains(P);
}

void OffsetRect(TRect &R, int DX, int DY)
{
    R.Offset(DX, DY);
}

void InflateRect(TRect &R, int DX, int DY)
{
    R.Inflate(DX, DY);
}

bool IsRectEmpty(const TRect &R)
{
    return R.IsEmpty();
}

int MulDiv(int Number, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return -1;
    // The 64-bit product of two ints cannot overflow.
    const std::int64_t Product = std::int64_t(Number) * Numerator;
    std::int64_t Den = Denominator;
    std::int64_t Num = Product;
    if (Den < 0) {
        Den = -Den;
        Num = -Num;
    }
    // Round half away from zero.
    const std::int64_t Half = Den / 2;
    // 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4.
    std::int64_t Result = Num >= 0 ? (Num + Half) / Den : -((-Num + Half) / Den);
    // A result outside int shares -1 with division by zero, and -1 can also be a genuine quotient.
    if (Result > INT32_MAX || Result < INT32_MIN)
        return -1;
    return int(Result);
}
