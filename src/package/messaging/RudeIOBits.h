#pragma once
// Bit operations on 32-bit words; bit numbers are taken modulo 32.
#include <cstdint>

bool TestBit(std::int32_t Value, int Bit);
void SetBit(std::int32_t &Value, int Bit);
void ClearBit(std::int32_t &Value, int Bit);
