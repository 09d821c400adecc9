/*
 * Feeds the inflater with bits, whole bytes and decoded symbols, taken from a source stream by way
 * of a byte buffer and a 64-bit word. Bit reads draw on the word; when it runs short, RefillSlow
 * tops it up, and FillBuffer reloads the buffer once fewer than eight bytes are left there. Stored
 * data bypasses the word: the copy methods align to a byte, empty the word, then move bytes
 * straight from the buffer. The end of the source is an error only when a read needs bits beyond
 * it.
 */
#include "package/foundation/ZpBitStream.h"

#include "package/foundation/ZpBinaryTree.h"
#include "package/foundation/ZpWriteBufferForStream.h"

#include <algorithm>

// The floor of 16 bytes lets FillBuffer keep a tail of up to 7 bytes and still have room to read.
TZpBitStream::TZpBitStream(TStream *Stream, int BufferSize)
    : FStream(Stream), FBufferLength(size_t(std::max(BufferSize, 16)))
{
    FBuffer.reset(new uint8_t[FBufferLength]);
    // Nothing read yet: the first read fills the buffer.
    FByteUk = FBuffer.get() + FBufferLength;
    FByteEndUk = FByteUk;
}

TZpBitStream::~TZpBitStream() = default;

void TZpBitStream::RaiseEndOfData()
{
    throw EZpBitStream(QStringLiteral("Unexpected end of compressed data!"));
}

bool TZpBitStream::FillBuffer()
{
    // Once the source has given nothing, it is not asked again.
    if (FEndOfSource)
        return false;
    // Keep the unread tail, then top the buffer up from the source.
    uint8_t *begin = FBuffer.get();
    const size_t rest = size_t(FByteEndUk - FByteUk);
    if (rest && FByteUk != begin)
        std::memmove(begin, FByteUk, rest);
    FByteUk = begin;
    FByteEndUk = begin + rest;
    const qint64 room = qint64(FBufferLength - rest);
    const qint64 got = room > 0 ? FStream->Read(begin + rest, room) : 0;
    if (got <= 0) {
        FEndOfSource = true;
        return false;
    }
    FByteEndUk += got;
    return true;
}

// Loops because one Read may deliver fewer than eight bytes. After the source ends, the last bytes
// go in singly and the word may stay shorter than the caller wants, so callers must check
// FBitCount.
void TZpBitStream::RefillSlow()
{
    for (;;) {
        if (FByteEndUk - FByteUk >= 8) {
            Refill();
            return;
        }
        if (FillBuffer())
            continue;
        while (FBitCount <= 56 && FByteUk < FByteEndUk) {
            FBitBuf |= uint64_t(*FByteUk++) << FBitCount;
            FBitCount += 8;
        }
        return;
    }
}

void TZpBitStream::Need(unsigned Count)
{
    RefillSlow();
    if (FBitCount < Count)
        RaiseEndOfData();
}

void TZpBitStream::SkipRemainingBitsInByte()
{
    // Bytes enter the word whole, so the count modulo 8 is what is left of the current byte: with
    // 61 bits in hand, 5 go and 56 stay.
    const unsigned drop = FBitCount & 7;
    FBitBuf >>= drop;
    FBitCount -= drop;
}

uint8_t TZpBitStream::Read5BitsMSB()
{
    const uint32_t v = ReadBits(5);
    // Mirrors the five bits: 00110, read as 6, becomes 01100, which is 12.
    return uint8_t(((v & 1) << 4) | ((v & 2) << 2) | (v & 4) | ((v & 8) >> 2) | ((v & 16) >> 4));
}

uint32_t TZpBitStream::ReadVarLengthInt(int BitLength)
{
    if (BitLength <= 0)
        return 0;
    return ReadBits(std::min(BitLength, 32));
}

// Consumes the bits only on a match; they stay in hand on a mismatch or when the source is too
// short. The first bit of the stream counts as the highest, so 1, 1, 0 gives 6.
bool TZpBitStream::ReadVarLengthIntMSBIfValueIsSame(int BitLength, uint32_t ValueMustBe)
{
    if (BitLength <= 0)
        return ValueMustBe == 0;
    BitLength = std::min(BitLength, 16);
    if (FBitCount < unsigned(BitLength))
        RefillSlow();
    if (FBitCount < unsigned(BitLength))
        return false;
    uint32_t reversed = 0;
    uint64_t bits = FBitBuf;
    for (int i = 0; i < BitLength; ++i) {
        reversed = (reversed << 1) | uint32_t(bits & 1);
        bits >>= 1;
    }
    if (reversed != ValueMustBe)
        return false;
    FBitBuf >>= BitLength;
    FBitCount -= unsigned(BitLength);
    return true;
}

uint16_t TZpBitStream::ReadWord()
{
    SkipRemainingBitsInByte();
    return uint16_t(ReadBits(16));
}

void TZpBitStream::CopyDataToStream(int Length, TStream *DestStream)
{
    SkipRemainingBitsInByte();
    uint8_t small[8];
    int n = 0;
    while (Length > 0 && FBitCount >= 8) {
        small[n++] = uint8_t(FBitBuf);
        FBitBuf >>= 8;
        FBitCount -= 8;
        --Length;
    }
    if (n)
        DestStream->WriteBuffer(small, n);
    if (Length <= 0)
        return;
    // The word is empty now; the bytes it still mirrors are about to be passed over.
    FBitBuf = 0;
    while (Length > 0) {
        if (FByteUk == FByteEndUk && !FillBuffer())
            RaiseEndOfData();
        const int chunk = int(std::min<ptrdiff_t>(Length, FByteEndUk - FByteUk));
        DestStream->WriteBuffer(FByteUk, chunk);
        FByteUk += chunk;
        Length -= chunk;
    }
}

void TZpBitStream::CopyDataToStreamBuffer(int Length, TZpWriteBufferForStream *Buffer)
{
    SkipRemainingBitsInByte();
    while (Length > 0 && FBitCount >= 8) {
        Buffer->WriteByte(uint8_t(FBitBuf));
        FBitBuf >>= 8;
        FBitCount -= 8;
        --Length;
    }
    if (Length <= 0)
        return;
    // Copies of bytes passed over below would otherwise be ORed into the next refill.
    FBitBuf = 0;
    while (Length > 0) {
        if (FByteUk == FByteEndUk && !FillBuffer())
            RaiseEndOfData();
        const int chunk = int(std::min<ptrdiff_t>(Length, FByteEndUk - FByteUk));
        Buffer->CopyStringFromBuffer(FByteUk, chunk);
        FByteUk += chunk;
        Length -= chunk;
    }
}

uint32_t TZpBitStream::ReadCodeFromTree(const TZpBinaryTree &Tree)
{
    return TZpBinaryTree::EntryValue(ReadEntry(Tree));
}

uint32_t TZpBitStream::ReadEntry(const TZpBinaryTree &Tree)
{
    if (Tree.IsEmpty())
        throw EZpBinaryTree(QStringLiteral("Tree is empty!"));
    // Deflate codes have at most 15 bits. Near the end of the source fewer may be in hand, so the
    // length in the entry is checked before its bits are consumed.
    if (FBitCount < 15)
        RefillSlow();
    const uint32_t *table = Tree.Table();
    uint32_t e = table[FBitBuf & Tree.RootMask()];
    uint32_t op = TZpBinaryTree::EntryOp(e);
    // The whole high nibble is compared because opNoCode (0xC0) shares the 0x40 bit with opLink.
    if ((op & 0xF0) == TZpBinaryTree::opLink) {
        const unsigned rootBits = TZpBinaryTree::EntryBits(e);
        if (FBitCount < rootBits)
            RaiseEndOfData();
        FBitBuf >>= rootBits;
        FBitCount -= rootBits;
        // The low nibble of the operation is the index width: 0x43 masks three bits, added to the
        // sub-table's offset.
        e = table[TZpBinaryTree::EntryValue(e) + (FBitBuf & ((uint64_t(1) << (op & 0x0F)) - 1))];
        op = TZpBinaryTree::EntryOp(e);
    }
    const unsigned bits = TZpBinaryTree::EntryBits(e);
    if (FBitCount < bits)
        RaiseEndOfData();
    if (op == TZpBinaryTree::opNoCode)
        throw EZpBinaryTree(QStringLiteral("Invalid data for this tree!"));
    FBitBuf >>= bits;
    FBitCount -= bits;
    return e;
}
