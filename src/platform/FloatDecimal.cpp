#include "platform/FloatDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zp {

namespace {

void StripTrailingZeros(TDecimal &d)
{
    while (d.Count > 0 && d.Digits[d.Count - 1] == 0)
        --d.Count;
    if (d.Count == 0)
        d.Exponent = 0;
}

} // namespace

TDecimal DecimalOf(double value, int precision)
{
    TDecimal d;
    if (std::isnan(value)) {
        d.Special = TDecimal::NaN;
        return d;
    }
    d.Negative = std::signbit(value);
    if (std::isinf(value)) {
        d.Special = TDecimal::Infinite;
        return d;
    }
    if (value == 0.0)
        return d;
    const int digits = precision <= ModelDigits ? ModelDigits : std::min(precision, 17);
    if (digits <= ModelDigits) {
        // Most values a grid shows have a few decimals: a value that is n / 10^k for an integer
        // n of at most 15 digits and k <= 4 (the division gives the value back exactly, so the
        // value is the double nearest to that decimal) is read off n. By the reasoning below,
        // the decimal is then also the value rounded to 15 digits.
        static constexpr double Scale[] = {1, 10, 100, 1000, 10000};
        const double a = std::fabs(value);
        for (int k = 0; k < 5; ++k) {
            const double w = a * Scale[k];
            if (w >= 1e15)
                break;
            if (w >= 1 && w == std::floor(w) && w / Scale[k] == a) {
                d = DecimalOfScaled(int64_t(w), k);
                d.Negative = std::signbit(value);
                return d;
            }
        }
    }
    char buf[64];
    // Scientific form "d.ddddde-05". For a normal double the shortest form that reads back as the
    // value is asked first (much cheaper): when it has no more than `digits` digits (at most 15),
    // it is also the value correctly rounded to `digits` digits, padded with zeros, because the
    // double lies within half a unit in its last place of it (at most 2^-53 of the value), which
    // is less than half a unit in the 15th digit. Subnormals have fewer bits: never so.
    std::to_chars_result res{buf, std::errc::value_too_large};
    if (digits <= ModelDigits && std::isnormal(value))
        res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    if (res.ec != std::errc() ||
        std::find(buf, res.ptr, 'e') - buf > digits + 1) // "d.ddd": the digits and the point
        // Correctly rounded to `digits` significant digits.
        res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, digits - 1);
    const char *p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.Digits[d.Count++] = uint8_t(*p - '0');
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp);
    d.Exponent = exp + 1;
    StripTrailingZeros(d);
    return d;
}

TDecimal DecimalOfScaled(int64_t scaled, int scale)
{
    TDecimal d;
    d.Negative = scaled < 0;
    uint64_t mag = d.Negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    if (mag == 0)
        return d;
    uint8_t rev[24];
    int n = 0;
    while (mag > 0) {
        rev[n++] = uint8_t(mag % 10);
        mag /= 10;
    }
    for (int i = 0; i < n; ++i)
        d.Digits[i] = rev[n - 1 - i];
    d.Count = n;
    d.Exponent = n - scale;
    StripTrailingZeros(d);
    return d;
}

void RoundDecimal(TDecimal &d, int significant, int decimals)
{
    if (d.Special != TDecimal::Finite || d.Count == 0)
        return;
    const int keep = decimals >= NoDecimalLimit ? significant : std::min(significant, d.Exponent + decimals);
    if (keep >= d.Count)
        return;
    if (keep < 0) {
        d.Count = 0;
        d.Exponent = 0;
        return;
    }
    const bool up = d.Digits[keep] >= 5;
    d.Count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == 9) {
            d.Digits[i] = 0;
            --i;
        }
        if (i >= 0) {
            ++d.Digits[i];
        } else {
            // all nines (or nothing kept): the value becomes 1 at the next power of ten
            d.Digits[0] = 1;
            d.Count = 1;
            ++d.Exponent;
        }
    }
    StripTrailingZeros(d);
}

} // namespace zp
