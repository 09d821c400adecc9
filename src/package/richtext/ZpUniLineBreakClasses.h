#pragma once
// Line-break classes of the UTF-16 code units. The first 26 classes are the rows and columns of
// the pair table; the rest are resolved by the search before any table lookup.
#include <array>
#include <cstdint>
#include <vector>

enum TBreakClass : uint8_t {
    bcOP, bcCL, bcQU, bcGL, bcNS, bcEX, bcSY, bcIS, bcPR, bcPO, bcNU, bcAL, bcID, bcIN, bcHY, bcBA,
    bcBB, bcB2, bcZW, bcCM, bcWJ, bcH2, bcH3, bcJL, bcJV, bcJT,
    bcSA, bcBK, bcSP, bcLF, bcNL, bcCR, bcSG, bcCB, bcAI, bcXX
};

using TBreakClassArray = std::vector<TBreakClass>;

// One byte per UTF-16 code unit: the TBreakClass ordinal. Surrogates are looked up one by one.
extern const std::array<uint8_t, 65536> cTabLineBreak;

inline TBreakClass ZpLineBreakClassOf(char16_t Ch) { return TBreakClass(cTabLineBreak[Ch]); }
