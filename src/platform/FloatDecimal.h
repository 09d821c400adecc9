#pragma once
// Internal to the number formatting: a double or a scaled integer as a decimal digit string,
// and the half-away-from-zero rounding of that string that the formatters share.
#include <cstdint>

namespace zp {

// The significant digits a double is taken at before any further rounding.
inline constexpr int ModelDigits = 15;
inline constexpr int NoDecimalLimit = 1 << 20;

// value = ±0.Digits[0]Digits[1]... × 10^Exponent; no trailing zero digits; Count 0 means zero.
struct TDecimal
{
    enum Kind { Finite, NaN, Infinite };
    Kind Special = Finite;
    bool Negative = false;
    int Exponent = 0;
    int Count = 0;
    uint8_t Digits[24] = {};
};

// The value at `precision` significant digits, but never fewer than ModelDigits (at most 17).
TDecimal DecimalOf(double value, int precision);
// An integer scaled by 10^scale (a currency amount), exactly.
TDecimal DecimalOfScaled(int64_t scaled, int scale);
// Keeps at most `significant` digits and at most `decimals` digits after the point, rounding
// half away from zero on the decimal digits.
void RoundDecimal(TDecimal &d, int significant, int decimals);

} // namespace zp
