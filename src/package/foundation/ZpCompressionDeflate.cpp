/*
 * Decodes raw deflate block by block. MakeExpand reads each block header, then either copies
 * stored bytes or hands two trees to InflateCodes, which ReadDynamicTrees has filled first when
 * the block carries its own. InflateCodes works directly on the fields of the bit reader and the
 * output buffer: a fast loop on local copies while input and room are ample, a checked step for
 * one symbol otherwise. The output buffer is also the history that matches copy from, so stored
 * blocks go through it too.
 */
#include "package/foundation/ZpCompressionDeflate.h"

#include "package/foundation/ZpBinaryTree.h"
#include "package/foundation/ZpBitStream.h"
#include "package/foundation/ZpWriteBufferForStream.h"

#include <cstring>

namespace {

constexpr int BufferSize = 65536;
// Symbols in the order their lengths are sent: with hclen 4, only 16, 17, 18 and 0 get one.
const uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

[[noreturn]] void RaiseCorrupted()
{
    throw EZpCompressionDeflate(QStringLiteral("Corrupted compressed stream for DEFLATE!!!!"));
}

[[noreturn]] void RaiseTooFarBack()
{
    throw EZpWriteBufferForStream(QStringLiteral("Cannot move behind buffer begining!"));
}

// A table entry that is not a literal, length or distance: say what is wrong with the data.
[[noreturn]] void RaiseBadEntry(uint32_t Entry, const TZpBinaryTree &Tree)
{
    if (TZpBinaryTree::EntryOp(Entry) == TZpBinaryTree::opNoCode) {
        if (Tree.IsEmpty())
            throw EZpBinaryTree(QStringLiteral("Tree is empty!"));
        throw EZpBinaryTree(QStringLiteral("Invalid data for this tree!"));
    }
    RaiseCorrupted();
}

} // namespace

void TZpCompressionDeflate::MakeExpand(TStream *SourceStream, TStream *DestStream)
{
    TZpBitStream in(SourceStream, BufferSize);
    TZpWriteBufferForStream out(DestStream, BufferSize);
    TZpBinaryTree codeTree(19, 7, TZpBinaryTree::TSymbolKind::skPlain, 7);
    codeTree.AllowSingleCode = false;
    TZpBinaryTree literalTree(288, 15, TZpBinaryTree::TSymbolKind::skLiteralLength, 10);
    TZpBinaryTree distanceTree(32, 15, TZpBinaryTree::TSymbolKind::skDistance, 8);
    try {
        bool last;
        do {
            last = in.ReadBit();
            switch (in.Read2Bits()) {
            case 0: {
                const uint16_t len = in.ReadWord();
                const uint16_t nlen = in.ReadWord();
                // The cast is needed because ~ works on int: for len 5, nlen is 0xFFFA, ~nlen is
                // 0xFFFF0005, and only its low 16 bits equal 5.
                if (uint16_t(~nlen) != len)
                    throw EZpCompressionDeflate(QStringLiteral("Corrupted compressed stream for DEFLATE."));
                in.CopyDataToStreamBuffer(len, &out);
                break;
            }
            case 1:
                InflateCodes(in, out, TZpBinaryTree::FixedLiteralLengthTree(), TZpBinaryTree::FixedDistanceTree());
                break;
            case 2:
                ReadDynamicTrees(in, codeTree, literalTree, distanceTree);
                InflateCodes(in, out, literalTree, distanceTree);
                break;
            default:
                throw EZpCompressionDeflate(
                    QStringLiteral("Corrupted compressed stream for DEFLATE (invalid block type) ."));
            }
        } while (!last);
        out.Flush();
    } catch (...) {
        // What was decoded before the fault still reaches the destination.
        try {
            // A second failure here is swallowed, so that the throw below passes on the original
            // fault.
            out.Flush();
        } catch (...) {
        }
        throw;
    }
}

void TZpCompressionDeflate::ReadDynamicTrees(TZpBitStream &In, TZpBinaryTree &CodeTree, TZpBinaryTree &LiteralTree,
                                             TZpBinaryTree &DistanceTree)
{
    // Each field counts from a minimum: 257 to 288 literal/length lengths, 1 to 32 distance
    // lengths, 4 to 19 code lengths. Five bits can ask for more than the lengths array holds, so
    // the check below keeps the total within 316.
    const int hlit = int(In.Read5Bits()) + 257;
    const int hdist = int(In.Read5Bits()) + 1;
    const int hclen = int(In.Read4Bits()) + 4;
    // 286 literal/length and 30 distance codes are all the format has.
    if (hlit > 286 || hdist > 30)
        RaiseCorrupted();

    CodeTree.Clear();
    CodeTree.SetExactLength(19);
    for (int i = 0; i < hclen; ++i)
        CodeTree.InsertBitLength(CodeLengthOrder[i], In.Read3Bits());
    CodeTree.DecodeLengthToCodesDeflate();

    // Literal/length and distance lengths form one sequence: a repeat may cross from one into
    // the other, but not run past the end of both.
    uint8_t lengths[286 + 30];
    const int total = hlit + hdist;
    int n = 0;
    while (n < total) {
        const uint32_t symbol = In.ReadCodeFromTree(CodeTree);
        // Below 16 the symbol is itself a code length; 16 repeats the previous length 3 to 6
        // times, 17 gives 3 to 10 zeros and 18 gives 11 to 138.
        if (symbol < 16) {
            lengths[n++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (symbol == 16) {
            if (n == 0)
                RaiseCorrupted(); // nothing to repeat
            value = lengths[n - 1];
            repeat = 3 + In.Read2Bits();
        } else if (symbol == 17) {
            repeat = 3 + In.Read3Bits();
        } else if (symbol == 18) {
            repeat = 11 + In.Read7Bits();
        } else {
            RaiseCorrupted();
        }
        // Must come before the memset, which would otherwise write beyond the array: at n 310 of
        // 316, a repeat of 6 just fits and 7 raises.
        if (n + repeat > total)
            RaiseCorrupted();
        std::memset(lengths + n, value, size_t(repeat));
        n += repeat;
    }
    // A block must be able to end.
    if (lengths[256] == 0)
        RaiseCorrupted();

    LiteralTree.Clear();
    for (int i = 0; i < hlit; ++i)
        LiteralTree.AddBitLength(lengths[i]);
    LiteralTree.DecodeLengthToCodesDeflate();
    DistanceTree.Clear();
    for (int i = 0; i < hdist; ++i)
        DistanceTree.AddBitLength(lengths[hlit + i]);
    DistanceTree.DecodeLengthToCodesDeflate();
}

// Returns just behind the end-of-block symbol, where MakeExpand reads the next header. Each round
// of the outer loop makes room, runs the fast loop as far as it can, then goes round again or
// decodes one symbol the checked way.
void TZpCompressionDeflate::InflateCodes(TZpBitStream &In, TZpWriteBufferForStream &Out,
                                         const TZpBinaryTree &LiteralTree, const TZpBinaryTree &DistanceTree)
{
    using T = TZpBinaryTree;
    const uint32_t *lt = LiteralTree.Table();
    const uint64_t lmask = LiteralTree.RootMask();
    const uint32_t *dt = DistanceTree.Table();
    const uint64_t dmask = DistanceTree.RootMask();
    const ptrdiff_t window = Out.FBufferSize;

    for (;;) {
        // Room for the longest match, plus the slack of word-wide copies, behind the write position.
        if (Out.FBufLast - Out.FDataUk < 258)
            Out.Slide();

        // Fast loop: enough input in the buffer for a whole length/distance pair and enough
        // output room for the longest match, so nothing is checked per bit.
        uint64_t bitbuf = In.FBitBuf;
        unsigned bitcnt = In.FBitCount;
        const uint8_t *ip = In.FByteUk;
        const uint8_t *const iend = In.FByteEndUk;
        uint8_t *op = Out.FDataUk;
        uint8_t *const obase = Out.FBufFirst;
        uint8_t *const olast = Out.FBufLast - 258;
        uint32_t fault = 0;         // entry that stopped the loop with an error
        const T *faultTree = nullptr;
        bool tooFar = false;
        bool endOfBlock = false;

        while (iend - ip >= 8 && op <= olast) {
            // Refills to at least 56 bits without a branch: with bitcnt 13, ip moves (63 - 13) >>
            // 3 = 6 bytes and 13 | 56 gives 61, which is 13 + 48. Bits of w beyond the count stay
            // in bitbuf, and the next refill ORs the same bits onto the same places. A
            // length/distance pair takes at most 15 + 5 + 15 + 13 = 48 bits, so one refill lasts a
            // whole round.
            uint64_t w;
            std::memcpy(&w, ip, 8);
            w = ReadLE<uint64_t>(reinterpret_cast<const unsigned char *>(&w));
            bitbuf |= w << bitcnt;
            ip += (63 - bitcnt) >> 3;
            bitcnt |= 56;

            uint32_t e = lt[bitbuf & lmask];
            uint32_t eop = T::EntryOp(e);
            if (eop == T::opLiteral) {
                bitbuf >>= T::EntryBits(e);
                bitcnt -= T::EntryBits(e);
                *op++ = uint8_t(T::EntryValue(e));
                // A second literal fits in the bits still in hand.
                e = lt[bitbuf & lmask];
                // The first literal may leave only 41 bits and a pair can need 48, so an entry of
                // another kind keeps its bits and is looked up again after the next refill.
                if (T::EntryOp(e) != T::opLiteral)
                    continue;
                bitbuf >>= T::EntryBits(e);
                bitcnt -= T::EntryBits(e);
                *op++ = uint8_t(T::EntryValue(e));
                continue;
            }
            // The code is longer than the root index. The entry's value is the start of a
            // second-level table, and the low four bits of its op say how many further bits index
            // it: 3 picks one of 8 entries. The root bits must be dropped first. Entries other
            // than literals fall through to the tests below.
            if ((eop & 0xF0) == T::opLink) {
                bitbuf >>= T::EntryBits(e);
                bitcnt -= T::EntryBits(e);
                e = lt[T::EntryValue(e) + (bitbuf & ((uint64_t(1) << (eop & 0x0F)) - 1))];
                eop = T::EntryOp(e);
                if (eop == T::opLiteral) {
                    bitbuf >>= T::EntryBits(e);
                    bitcnt -= T::EntryBits(e);
                    *op++ = uint8_t(T::EntryValue(e));
                    continue;
                }
            }
            if (eop & T::opBase && !(eop & 0xC0)) {
                bitbuf >>= T::EntryBits(e);
                bitcnt -= T::EntryBits(e);
                unsigned extra = eop & 0x0F;
                const unsigned length = T::EntryValue(e) + unsigned(bitbuf & ((uint64_t(1) << extra) - 1));
                bitbuf >>= extra;
                bitcnt -= extra;

                uint32_t d = dt[bitbuf & dmask];
                uint32_t dop = T::EntryOp(d);
                if ((dop & 0xF0) == T::opLink) {
                    bitbuf >>= T::EntryBits(d);
                    bitcnt -= T::EntryBits(d);
                    d = dt[T::EntryValue(d) + (bitbuf & ((uint64_t(1) << (dop & 0x0F)) - 1))];
                    dop = T::EntryOp(d);
                }
                if (!(dop & T::opBase) || (dop & 0xC0)) {
                    fault = d;
                    faultTree = &DistanceTree;
                    break;
                }
                bitbuf >>= T::EntryBits(d);
                bitcnt -= T::EntryBits(d);
                extra = dop & 0x0F;
                const ptrdiff_t dist = ptrdiff_t(T::EntryValue(d)) + ptrdiff_t(bitbuf & ((uint64_t(1) << extra) - 1));
                bitbuf >>= extra;
                bitcnt -= extra;
                // A match may start neither before the buffer's first byte nor farther back than
                // the window; otherwise src would point outside the decoded data.
                if (dist > op - obase || dist > window) {
                    tooFar = true;
                    break;
                }
                const uint8_t *src = op - dist;
                uint8_t *const end = op + length;
                // From distance 8 on, the 8 bytes read never overlap the 8 written, as memcpy
                // requires. The last step may run over: a length of 10 writes 16 bytes, and op =
                // end steps back so that later output replaces the 6 surplus ones.
                if (dist >= 8) {
                    do {
                        std::memcpy(op, src, 8);
                        op += 8;
                        src += 8;
                    } while (op < end);
                } else if (dist == 1) {
                    std::memset(op, *src, length);
                } else {
                    // Distances 2 to 7 read bytes this same match has just written, so the copy
                    // goes byte by byte: distance 3 after abc with length 7 gives abcabca.
                    do {
                        *op++ = *src++;
                    } while (op < end);
                }
                op = end;
                continue;
            }
            if (eop == T::opEndOfBlock) {
                bitbuf >>= T::EntryBits(e);
                bitcnt -= T::EntryBits(e);
                endOfBlock = true;
                break;
            }
            fault = e;
            faultTree = &LiteralTree;
            break;
        }

        // Handed back before every exit below, faults included: MakeExpand flushes the buffer
        // after a fault, and FDataUk must then cover all bytes decoded so far.
        In.FBitBuf = bitbuf;
        In.FBitCount = bitcnt;
        In.FByteUk = ip;
        Out.FDataUk = op;
        if (endOfBlock)
            return;
        if (faultTree)
            RaiseBadEntry(fault, *faultTree);
        if (tooFar)
            RaiseTooFarBack();
        // Lack of room goes back to Slide. The checked step below is therefore reached only when
        // fewer than 8 input bytes are left in the buffer.
        if (Out.FBufLast - Out.FDataUk < 258)
            continue;

        // Near the end of the input buffer: one symbol with every read checked.
        const uint32_t e = In.ReadEntry(LiteralTree);
        const uint32_t eop = T::EntryOp(e);
        if (eop == T::opLiteral) {
            Out.WriteByte(uint8_t(T::EntryValue(e)));
        } else if (eop == T::opEndOfBlock) {
            return;
        } else if ((eop & T::opBase) && !(eop & 0xC0)) {
            const int length = int(T::EntryValue(e) + In.ReadBits(int(eop & 0x0F)));
            const uint32_t d = In.ReadEntry(DistanceTree);
            const uint32_t dop = T::EntryOp(d);
            if (!(dop & T::opBase) || (dop & 0xC0))
                RaiseBadEntry(d, DistanceTree);
            const int dist = int(T::EntryValue(d) + In.ReadBits(int(dop & 0x0F)));
            Out.CopyString(dist, length);
        } else {
            RaiseBadEntry(e, LiteralTree);
        }
    }
}
