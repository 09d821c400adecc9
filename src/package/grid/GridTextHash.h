#pragma once
// A quick hash of UTF-16 text for the grid's own hash tables (cell texts, catalogs): four
// characters a step, folded into Seed with the text's length.
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>

inline std::uint64_t GridTextHash(QStringView Text, std::uint64_t Seed)
{
    constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
    const char16_t *P = Text.utf16();
    std::size_t N = std::size_t(Text.size());
    std::uint64_t H = Seed ^ (N * 0xFF51AFD7ED558CCDull);
    for (; N >= 4; N -= 4, P += 4) {
        std::uint64_t W;
        std::memcpy(&W, P, sizeof W);
        H = (H ^ W) * M;
        H ^= H >> 29;
    }
    if (N > 0) {
        std::uint64_t W = 0;
        std::memcpy(&W, P, N * sizeof(char16_t));
        H = (H ^ W) * M;
        H ^= H >> 29;
    }
    return H;
}
