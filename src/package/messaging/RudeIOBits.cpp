/*
 * Tests, sets and clears single bits through one shared mask, kept unsigned so that bit 31 needs
 * no signed shift.
 */
#include "package/messaging/RudeIOBits.h"

namespace {
std::uint32_t Mask(int Bit)
{
    // Bit 33 gives 33 & 31 = 1, so mask 2; bit -1 gives bit 31.
    return std::uint32_t(1) << (unsigned(Bit) & 31u);
}
} // namespace

bool TestBit(std::int32_t Value, int Bit)
{
    return (std::uint32_t(Value) & Mask(Bit)) != 0;
}

void SetBit(std::int32_t &Value, int Bit)
{
    Value = std::int32_t(std::uint32_t(Value) | Mask(Bit));
}

void ClearBit(std::int32_t &Value, int Bit)
{
    Value = std::int32_t(std::uint32_t(Value) & ~Mask(Bit));
}
