/*
 * Builds Huffman decoding tables for deflate from a list of code lengths. Lengths are collected
 * first, then DecodeLengthToCodesDeflate checks them, assigns canonical codes and has RebuildTree
 * spread the codes over a root table with linked sub-tables. A second way to decode walks bit by
 * bit through ResetPosition and MoveToIsLeaf, using the length counts and the sorted symbols
 * instead of the table. Changing a length marks the tree as not built, so the codes must be
 * decoded again before the walk is used.
 */
#include "package/foundation/ZpBinaryTree.h"

#include <algorithm>

namespace {

// Indexed by symbol - 257. The match length is the base plus the value of the extra bits: symbol
// 266 has base 13 and one extra bit, so it means 13 or 14.
const uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance symbol 10 has base 33 and 4 extra bits, so it covers 33 to 48.
const uint16_t DistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                   33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                   1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
const uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Packs the bit count into bits 0 to 7, the operation into 8 to 15 and the value into 16 to 31, so
// the value must fit 16 bits.
constexpr uint32_t MakeEntry(uint32_t Bits, uint32_t Op, uint32_t Value)
{
    return Bits | (Op << 8) | (Value << 16);
}

// Deflate sends a Huffman code from its top bit, while a table index has the first bit read at the
// bottom. The code 110 of length 3 is therefore stored under 011.
uint32_t Reverse(uint32_t Code, int Length)
{
    uint32_t r = 0;
    for (int i = 0; i < Length; ++i) {
        r = (r << 1) | (Code & 1);
        Code >>= 1;
    }
    return r;
}

} // namespace

TZpBinaryTree::TZpBinaryTree(int MaxLeafCount, int MaxBitLength, TSymbolKind Kind, int RootBits)
    : FKind(Kind), FMaxLeafCount(std::max(MaxLeafCount, 1)), FMaxAllowedBitLength(std::clamp(MaxBitLength, 1, 15))
{
    // A root wider than the longest allowed code would only repeat entries. Zero or less selects
    // the default of at most 9 bits.
    FRootBits = RootBits > 0 ? std::min(RootBits, FMaxAllowedBitLength) : std::min(9, FMaxAllowedBitLength);
    FLengths.reserve(size_t(FMaxLeafCount));
    FCodes.reserve(size_t(FMaxLeafCount));
    FSorted.reserve(size_t(FMaxLeafCount));
    FBitLengthCount.assign(size_t(FMaxAllowedBitLength) + 1, 0);
    // Root table plus room for the usual sub-tables: building a table allocates nothing later.
    FTable.reserve((size_t(1) << FRootBits) + 1024);
}

TZpBinaryTree::~TZpBinaryTree() = default;

void TZpBinaryTree::Clear()
{
    FLengths.clear();
    std::fill(FBitLengthCount.begin(), FBitLengthCount.end(), 0);
    FMaxBitLength = 0;
    FBuilt = false;
    FAktLength = 0;
}

void TZpBinaryTree::SetExactLength(int NewLength)
{
    if (NewLength < 0)
        NewLength = 0;
    // New places get length 0, which means that the symbol has no code. InsertBitLength can then
    // fill them in any order.
    FLengths.resize(size_t(NewLength), 0);
    FBuilt = false;
}

void TZpBinaryTree::AddBitLength(int BitLength)
{
    // The bound also protects the length counts, which are indexed by this value.
    if (BitLength < 0 || BitLength > FMaxAllowedBitLength)
        throw EZpBinaryTree(QStringLiteral("Tree creation error!"));
    FLengths.push_back(uint8_t(BitLength));
    FBuilt = false;
}

void TZpBinaryTree::InsertBitLength(int Index, int BitLength)
{
    if (Index < 0 || Index >= int(FLengths.size()) || BitLength < 0 || BitLength > FMaxAllowedBitLength)
        throw EZpBinaryTree(QStringLiteral("Tree creation error!"));
    // Overwrites the length at Index; nothing is shifted.
    FLengths[size_t(Index)] = uint8_t(BitLength);
    FBuilt = false;
}

void TZpBinaryTree::DecodeLengthToCodesDeflate()
{
    std::fill(FBitLengthCount.begin(), FBitLengthCount.end(), 0);
    FMaxBitLength = 0;
    for (uint8_t l : FLengths) {
        ++FBitLengthCount[l];
        FMaxBitLength = std::max(FMaxBitLength, int(l));
    }
    // Symbols without a code must not take up code space; left in, they would shift the first code
    // of length 1.
    FBitLengthCount[0] = 0;

    // Kraft sum: more codes than the space holds, or holes in it, make a broken code.
    int left = 1;
    // left is the number of unused codes at the current length. Lengths 2, 1, 3, 3 give 1, 1, 0: a
    // complete code.
    for (int len = 1; len <= FMaxAllowedBitLength; ++len) {
        left <<= 1;
        left -= FBitLengthCount[size_t(len)];
        if (left < 0)
            throw EZpBinaryTree(QStringLiteral("Tree creation error!"));
    }
    // A tree without codes passes. An incomplete one passes only when AllowSingleCode is set and
    // its sole code is one bit long.
    if (FMaxBitLength > 0 && left > 0 && !(AllowSingleCode && FMaxBitLength == 1))
        throw EZpBinaryTree(QStringLiteral("Tree creation error!"));

    // Canonical codes as RFC 1951 3.2.2 assigns them.
    int nextCode[16] = {};
    int code = 0;
    for (int len = 1; len <= FMaxAllowedBitLength; ++len) {
        // For lengths 2, 1, 3, 3 the first codes are 0, 10 and 110, so symbols 0 to 3 get 10, 0,
        // 110 and 111.
        code = (code + FBitLengthCount[size_t(len) - 1]) << 1;
        nextCode[len] = code;
    }
    FCodes.resize(FLengths.size());
    for (size_t s = 0; s < FLengths.size(); ++s)
        FCodes[s] = FLengths[s] ? uint16_t(nextCode[FLengths[s]]++) : 0;
    RebuildTree();
}

uint32_t TZpBinaryTree::Decorate(uint32_t Symbol, uint32_t Bits) const
{
    switch (FKind) {
    case TSymbolKind::skLiteralLength:
        if (Symbol < 256)
            return MakeEntry(Bits, opLiteral, Symbol);
        if (Symbol == 256)
            return MakeEntry(Bits, opEndOfBlock, 0);
        // The low four bits of the operation carry the number of extra bits to read after the
        // code.
        if (Symbol <= 285)
            return MakeEntry(Bits, opBase | LengthExtra[Symbol - 257], LengthBase[Symbol - 257]);
        // Symbols 286 and 287 have codes in the fixed tree but no meaning, so they are marked here
        // instead of indexing past the length tables.
        return MakeEntry(Bits, opBadSymbol, Symbol);
    case TSymbolKind::skDistance:
        if (Symbol < 30)
            return MakeEntry(Bits, opBase | DistanceExtra[Symbol], DistanceBase[Symbol]);
        return MakeEntry(Bits, opBadSymbol, Symbol);
    case TSymbolKind::skPlain:
        break;
    }
    return MakeEntry(Bits, opLiteral, Symbol);
}

void TZpBinaryTree::RebuildTree()
{
    FBuilt = false;
    const uint32_t rootSize = 1u << FRootBits;
    FTable.assign(rootSize, MakeEntry(1, opNoCode, 0));

    // Ordering by length and then by symbol is the order of the canonical codes, which
    // MoveToIsLeaf relies on.
    FSorted.clear();
    for (int len = 1; len <= FMaxBitLength; ++len)
        for (size_t s = 0; s < FLengths.size(); ++s)
            if (FLengths[s] == len)
                FSorted.push_back(uint16_t(s));
    if (FMaxBitLength == 0) {
        FBuilt = true;
        return;
    }

    // Longest code behind each root prefix decides the size of that prefix's sub-table.
    std::vector<uint8_t> subLength;
    if (FMaxBitLength > FRootBits)
        subLength.assign(rootSize, 0);
    for (uint16_t s : FSorted) {
        const int len = FLengths[s];
        const uint32_t rev = Reverse(FCodes[s], len);
        if (len <= FRootBits) {
            const uint32_t e = Decorate(s, uint32_t(len));
            // The bits above a short code belong to whatever follows, so each of their
            // combinations needs the entry. A 7-bit code in a 9-bit root fills 4 slots, 128 apart.
            for (uint32_t i = rev; i < rootSize; i += 1u << len)
                FTable[i] = e;
        } else {
            // Codes that share their first FRootBits bits share a sub-table, sized for the
            // longest: a 12-bit code behind a 9-bit root needs 3 more bits, or 8 slots.
            uint8_t &m = subLength[rev & (rootSize - 1)];
            m = uint8_t(std::max(int(m), len - FRootBits));
        }
    }
    if (FMaxBitLength > FRootBits) {
        for (uint32_t prefix = 0; prefix < rootSize; ++prefix) {
            if (!subLength[prefix])
                continue;
            // Taken before the table grows, so it is the start of the new sub-table, counted from
            // the start of FTable.
            const uint32_t offset = uint32_t(FTable.size());
            const uint32_t subBits = subLength[prefix];
            FTable.resize(FTable.size() + (size_t(1) << subBits), MakeEntry(1, opNoCode, 0));
            FTable[prefix] = MakeEntry(uint32_t(FRootBits), opLink | subBits, offset);
        }
        // Needs a second pass, because the links exist only once the sub-tables have been sized.
        for (uint16_t s : FSorted) {
            const int len = FLengths[s];
            if (len <= FRootBits)
                continue;
            const uint32_t rev = Reverse(FCodes[s], len);
            const uint32_t link = FTable[rev & (rootSize - 1)];
            const uint32_t offset = EntryValue(link);
            const uint32_t subBits = EntryOp(link) & 0x0F;
            const int subLen = len - FRootBits;
            // The link already accounts for the root bits, so the entry counts only the rest.
            const uint32_t e = Decorate(s, uint32_t(subLen));
            for (uint32_t i = rev >> FRootBits; i < (1u << subBits); i += 1u << subLen)
                FTable[offset + i] = e;
        }
    }
    FBuilt = true;
}

// Must be called before the first bit of each symbol, since MoveToIsLeaf does not rewind after a
// leaf.
void TZpBinaryTree::ResetPosition()
{
    if (!FBuilt || FMaxBitLength == 0)
        throw EZpBinaryTree(QStringLiteral("Tree is empty!"));
    FAktLength = 0;
    FAktCode = 0;
    FAktFirst = 0;
    FAktIndex = 0;
}

// FAktFirst is the first code of the current length and FAktIndex the place of its symbol in
// FSorted. With lengths 2, 1, 3, 3 the bits 1, 1, 0 move FAktFirst through 0, 2, 6 and FAktIndex
// through 0, 1, 2, and the third bit yields symbol 2.
bool TZpBinaryTree::MoveToIsLeaf(bool One, uint32_t &Index)
{
    if (!FBuilt || FMaxBitLength == 0)
        throw EZpBinaryTree(QStringLiteral("Tree is empty!"));
    if (FAktLength >= FMaxBitLength)
        throw EZpBinaryTree(QStringLiteral("Invalid data for this tree!"));
    FAktCode |= One ? 1 : 0;
    ++FAktLength;
    const int count = FBitLengthCount[size_t(FAktLength)];
    if (FAktCode - FAktFirst < count) {
        Index = FSorted[size_t(FAktIndex + FAktCode - FAktFirst)];
        return true;
    }
    FAktIndex += count;
    FAktFirst = (FAktFirst + count) << 1;
    FAktCode <<= 1;
    // Reached only with a single-code tree, when the bit is not that code; a complete code has a
    // leaf by its longest length.
    if (FAktLength >= FMaxBitLength)
        throw EZpBinaryTree(QStringLiteral("Invalid data for this tree!"));
    return false;
}

const TZpBinaryTree &TZpBinaryTree::FixedLiteralLengthTree()
{
    static TZpBinaryTree tree(288, 15, TSymbolKind::skLiteralLength, 9);
    static const bool built = [] {
        // The last 8-bit group includes 286 and 287, without which the code would be incomplete
        // and refused. The 9-bit root holds every code, so no sub-tables arise.
        for (int s = 0; s < 288; ++s)
            tree.AddBitLength(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
        tree.DecodeLengthToCodesDeflate();
        return true;
    }();
    (void)built;
    return tree;
}

const TZpBinaryTree &TZpBinaryTree::FixedDistanceTree()
{
    static TZpBinaryTree tree(32, 15, TSymbolKind::skDistance, 5);
    static const bool built = [] {
        // All 32 codes are needed to fill the 5-bit space, though 30 and 31 decode to bad symbols.
        for (int s = 0; s < 32; ++s)
            tree.AddBitLength(5);
        tree.DecodeLengthToCodesDeflate();
        return true;
    }();
    (void)built;
    return tree;
}
