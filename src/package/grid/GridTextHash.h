#pragma once
// A quick hash of UTF-16 text for the grid's own hash tables (cell texts, catalogs): four
// characters a step, folded into Seed with the text's length.
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>

// One step of the grid's hashes: the 64-bit word V folded into H.
inline std::uint64_t GridHashMix(std::uint64_t H, std::uint64_t V)
{
    H = (H ^ V) * 0x9E3779B97F4A7C15ull;
    return H ^ (H >> 29);
}

inline std::uint64_t GridTextHash(QStringView Text, std::uint64_t Seed)
{
    const char16_t *P = Text.utf16();
    std::size_t N = std::size_t(Text.size());
    std::uint64_t H = Seed ^ (N * 0xFF51AFD7ED558CCDull);
    for (; N >= 4; N -= 4, P += 4) {
        std::uint64_t W;
        std::memcpy(&W, P, sizeof W);
        H = GridHashMix(H, W);
    }
    if (N > 0) {
        std::uint64_t W = 0;
        std::memcpy(&W, P, N * sizeof(char16_t));
        H = GridHashMix(H, W);
    }
    return H;
}
