#pragma once
// Bit reader of the inflater: bits least-significant first from a source stream, read ahead
// through a byte buffer. The bits in hand live in a 64-bit word that is refilled eight bytes
// at a time while the buffer holds that many, so the decoder seldom touches the buffer.
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <memory>

class TZpBinaryTree;
class TZpWriteBufferForStream;

ZP_DECLARE_EXCEPTION(EZpBitStream, Exception);

class TZpBitStream : public TObject
{
    ZP_CLASSNAME(TZpBitStream)
public:
    TZpBitStream(TStream *Stream, int BufferSize);
    ~TZpBitStream() override;

    void SkipRemainingBitsInByte();
    bool ReadBit() { return ReadBits(1) != 0; }
    uint8_t Read2Bits() { return uint8_t(ReadBits(2)); }
    uint8_t Read3Bits() { return uint8_t(ReadBits(3)); }
    uint8_t Read4Bits() { return uint8_t(ReadBits(4)); }
    uint8_t Read5Bits() { return uint8_t(ReadBits(5)); }
    uint8_t Read7Bits() { return uint8_t(ReadBits(7)); }
    uint8_t Read5BitsMSB();
    uint32_t ReadVarLengthInt(int BitLength);
    bool ReadVarLengthIntMSBIfValueIsSame(int BitLength, uint32_t ValueMustBe);
    uint16_t ReadWord();
    void CopyDataToStream(int Length, TStream *DestStream);
    void CopyDataToStreamBuffer(int Length, TZpWriteBufferForStream *Buffer);
    // One symbol of the code (its table value: the symbol itself for a plain code); raises
    // EZpBinaryTree for bits that no code starts with.
    uint32_t ReadCodeFromTree(const TZpBinaryTree &Tree);
    // The whole table entry of the next symbol.
    uint32_t ReadEntry(const TZpBinaryTree &Tree);

    // The next Count bits (0 to 32); EZpBitStream when the source ends first.
    uint32_t ReadBits(int Count)
    {
        if (FBitCount < unsigned(Count))
            Need(unsigned(Count));
        const uint32_t v = uint32_t(FBitBuf & ((uint64_t(1) << Count) - 1));
        FBitBuf >>= Count;
        FBitCount -= unsigned(Count);
        return v;
    }

private:
    friend class TZpCompressionDeflate;

    // Brings at least 56 bits into the word when the source still has them.
    void Refill()
    {
        if (FByteEndUk - FByteUk >= 8) {
            uint64_t w;
            std::memcpy(&w, FByteUk, 8);
            w = ReadLE<uint64_t>(reinterpret_cast<const unsigned char *>(&w));
            FBitBuf |= w << FBitCount;
            FByteUk += (63 - FBitCount) >> 3;
            FBitCount |= 56;
        } else {
            RefillSlow();
        }
    }
    void RefillSlow();
    void Need(unsigned Count);
    bool FillBuffer();
    [[noreturn]] static void RaiseEndOfData();

    TStream *FStream;
    // Left uncleared, as only what the source filled in is read.
    std::unique_ptr<uint8_t[]> FBuffer;
    std::size_t FBufferLength;
    const uint8_t *FByteUk;
    const uint8_t *FByteEndUk;
    // Bits in hand; bits above FBitCount are zero or equal to the bytes at FByteUk.
    uint64_t FBitBuf = 0;
    unsigned FBitCount = 0;
    bool FEndOfSource = false;
};
