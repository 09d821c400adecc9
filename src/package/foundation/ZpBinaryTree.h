#pragma once
// Canonical Huffman code of the deflate format, held as a lookup table: the low bits of the
// bit buffer index a root table directly, longer codes continue in one sub-table per root
// prefix. Each entry already says what the symbol means to the inflater (literal, length or
// distance base with its extra bits, end of block), so the hot loop needs one lookup a symbol.
// A bit-at-a-time cursor (ResetPosition / MoveToIsLeaf) walks the same code canonically.
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <vector>

ZP_DECLARE_EXCEPTION(EZpBinaryTree, Exception);

class TZpBinaryTree : public TObject
{
    ZP_CLASSNAME(TZpBinaryTree)
public:
    // What the symbols of the code stand for; decides how table entries are decorated.
    enum class TSymbolKind { skPlain, skLiteralLength, skDistance };

    // Table entry: bits 0-7 bits to consume, 8-15 operation, 16-31 value.
    static constexpr uint32_t opLiteral = 0x00;   // value = literal byte (or symbol of a plain code)
    static constexpr uint32_t opBase = 0x10;      // | extra bit count; value = length or distance base
    static constexpr uint32_t opEndOfBlock = 0x20;
    static constexpr uint32_t opLink = 0x40;      // | sub-table index bits; value = sub-table offset
    static constexpr uint32_t opBadSymbol = 0x80; // a code the format reserves (286, 287, distance 30, 31)
    static constexpr uint32_t opNoCode = 0xC0;    // bits that no code starts with

    static constexpr uint32_t EntryBits(uint32_t e) { return e & 0xFF; }
    static constexpr uint32_t EntryOp(uint32_t e) { return (e >> 8) & 0xFF; }
    static constexpr uint32_t EntryValue(uint32_t e) { return e >> 16; }

    TZpBinaryTree(int MaxLeafCount, int MaxBitLength, TSymbolKind Kind = TSymbolKind::skPlain,
                  int RootBits = 0);
    ~TZpBinaryTree() override;

    void Clear();
    void SetExactLength(int NewLength);
    void AddBitLength(int BitLength);
    void InsertBitLength(int Index, int BitLength);
    // Checks the code lengths, assigns canonical codes and builds the table. Over-subscribed
    // and incomplete codes are refused, except a single code of length 1 where AllowSingleCode.
    void DecodeLengthToCodesDeflate();
    void RebuildTree();

    void ResetPosition();
    bool MoveToIsLeaf(bool One, uint32_t &Index);

    int LeafCount() const { return int(FLengths.size()); }
    bool IsEmpty() const { return FMaxBitLength == 0 || !FBuilt; }
    // A lone code of length 1 is legal for literal/length and distance codes, not for the
    // code-length code.
    bool AllowSingleCode = true;

    const uint32_t *Table() const { return FTable.data(); }
    int RootBits() const { return FRootBits; }
    uint32_t RootMask() const { return (1u << FRootBits) - 1; }

    // Ready-made codes of fixed-code blocks, built once.
    static const TZpBinaryTree &FixedLiteralLengthTree();
    static const TZpBinaryTree &FixedDistanceTree();

private:
    uint32_t Decorate(uint32_t Symbol, uint32_t Bits) const;

    TSymbolKind FKind;
    int FRootBits;
    int FMaxLeafCount;
    int FMaxBitLength = 0;        // longest non-zero length since the last Clear
    int FMaxAllowedBitLength;
    bool FBuilt = false;
    std::vector<uint8_t> FLengths;          // code length of every symbol, in symbol order
    std::vector<uint16_t> FCodes;           // canonical code of every symbol
    std::vector<int> FBitLengthCount;       // codes per length
    std::vector<uint16_t> FSorted;          // symbols ordered by (length, symbol)
    std::vector<uint32_t> FTable;

    // Canonical cursor.
    int FAktLength = 0;
    int FAktCode = 0;
    int FAktFirst = 0;
    int FAktIndex = 0;
};
