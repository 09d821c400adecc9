#pragma once
// Hand-made deflate streams for the inflater's tests: a bit writer and the fixed and dynamic
// block forms, so that a test can say exactly which symbols a stream holds (including the
// ones no encoder would write).
#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

namespace deflatewriter {

class TBitWriter
{
public:
    // Count bits of Value, least significant first.
    void Bits(uint32_t Value, int Count)
    {
        for (int i = 0; i < Count; ++i) {
            if (Value >> i & 1)
                FCur |= uint8_t(1u << FUsed);
            if (++FUsed == 8)
                Flush();
        }
    }
    // A Huffman code: its most significant bit goes first.
    void Code(uint32_t Code, int Length)
    {
        for (int i = Length - 1; i >= 0; --i)
            Bits(Code >> i & 1, 1);
    }
    void AlignByte()
    {
        if (FUsed)
            Flush();
    }
    void Byte(uint8_t b)
    {
        AlignByte();
        FBytes.append(char(b));
    }
    QByteArray Finish()
    {
        AlignByte();
        return FBytes;
    }

private:
    void Flush()
    {
        FBytes.append(char(FCur));
        FCur = 0;
        FUsed = 0;
    }
    QByteArray FBytes;
    uint8_t FCur = 0;
    int FUsed = 0;
};

inline const std::array<uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline const std::array<uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline const std::array<uint16_t, 30> DistBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                  33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline const std::array<uint8_t, 30> DistExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3,  3,  4,  4,  5,  5,  6,
                                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Canonical codes of RFC 1951 3.2.2 for a list of lengths.
inline std::vector<uint32_t> CanonicalCodes(const std::vector<int> &Lengths)
{
    int count[16] = {};
    for (int l : Lengths)
        ++count[l];
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int len = 1; len < 16; ++len) {
        code = (code + uint32_t(count[len - 1])) << 1;
        next[len] = code;
    }
    std::vector<uint32_t> codes(Lengths.size());
    for (size_t i = 0; i < Lengths.size(); ++i)
        if (Lengths[i])
            codes[i] = next[Lengths[i]]++;
    return codes;
}

inline std::vector<int> FixedLiteralLengths()
{
    std::vector<int> l(288);
    for (int s = 0; s < 288; ++s)
        l[size_t(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    return l;
}

// Symbols written with a given pair of codes (fixed codes unless told otherwise).
class TBlockWriter
{
public:
    explicit TBlockWriter(TBitWriter &W) : FW(W)
    {
        SetCodes(FixedLiteralLengths(), std::vector<int>(32, 5));
    }
    void SetCodes(const std::vector<int> &Lit, const std::vector<int> &Dist)
    {
        FLitLen = Lit;
        FLit = CanonicalCodes(Lit);
        FDistLen = Dist;
        FDist = CanonicalCodes(Dist);
    }
    void LiteralSymbol(int Symbol) { FW.Code(FLit[size_t(Symbol)], FLitLen[size_t(Symbol)]); }
    void DistanceSymbol(int Symbol) { FW.Code(FDist[size_t(Symbol)], FDistLen[size_t(Symbol)]); }
    void Literal(uint8_t b) { LiteralSymbol(b); }
    void End() { LiteralSymbol(256); }
    void Match(int Length, int Distance)
    {
        int ls = 28;
        while (LengthBase[size_t(ls)] > Length)
            --ls;
        LiteralSymbol(257 + ls);
        FW.Bits(uint32_t(Length - LengthBase[size_t(ls)]), LengthExtra[size_t(ls)]);
        int ds = 29;
        while (DistBase[size_t(ds)] > Distance)
            --ds;
        DistanceSymbol(ds);
        FW.Bits(uint32_t(Distance - DistBase[size_t(ds)]), DistExtra[size_t(ds)]);
    }

private:
    TBitWriter &FW;
    std::vector<int> FLitLen, FDistLen;
    std::vector<uint32_t> FLit, FDist;
};

inline void StoredBlock(TBitWriter &W, bool Final, const QByteArray &Data)
{
    W.Bits(Final, 1);
    W.Bits(0, 2);
    W.AlignByte();
    const uint16_t len = uint16_t(Data.size());
    W.Bits(len, 16);
    W.Bits(uint16_t(~len), 16);
    for (char c : Data)
        W.Byte(uint8_t(c));
}

// One code-length item of a dynamic header: a symbol 0-18 and its repeat bits.
struct TLengthItem
{
    int Symbol;
    int Extra = 0;
};

// Dynamic block header written raw: counts, code-length code and the items, as given.
inline void DynamicHeader(TBitWriter &W, bool Final, int Hlit, int Hdist, const std::vector<int> &CodeLengthLengths,
                          const std::vector<TLengthItem> &Items)
{
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    W.Bits(Final, 1);
    W.Bits(2, 2);
    W.Bits(uint32_t(Hlit - 257), 5);
    W.Bits(uint32_t(Hdist - 1), 5);
    int hclen = 19;
    while (hclen > 4 && CodeLengthLengths[size_t(order[hclen - 1])] == 0)
        --hclen;
    W.Bits(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        W.Bits(uint32_t(CodeLengthLengths[size_t(order[i])]), 3);
    const std::vector<uint32_t> codes = CanonicalCodes(CodeLengthLengths);
    for (const TLengthItem &it : Items) {
        W.Code(codes[size_t(it.Symbol)], CodeLengthLengths[size_t(it.Symbol)]);
        if (it.Symbol == 16)
            W.Bits(uint32_t(it.Extra), 2);
        else if (it.Symbol == 17)
            W.Bits(uint32_t(it.Extra), 3);
        else if (it.Symbol == 18)
            W.Bits(uint32_t(it.Extra), 7);
    }
}

// The items that spell out a list of lengths one by one (no repeats).
inline std::vector<TLengthItem> PlainItems(const std::vector<int> &Lengths)
{
    std::vector<TLengthItem> items;
    for (int l : Lengths)
        items.push_back({l});
    return items;
}

// A code-length code in which every symbol 0-18 has 5 bits (complete: 19 codes fit in 32 slots
// only with some shorter, so lengths 4 for 13 symbols and 5 for 6 symbols: 13/16 + 6/32 = 1).
inline std::vector<int> UniformCodeLengthCode()
{
    std::vector<int> l(19, 4);
    for (int s = 13; s < 19; ++s)
        l[size_t(s)] = 5;
    return l;
}

} // namespace deflatewriter
