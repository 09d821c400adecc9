#pragma once
// Output window of the inflater: decoded bytes gather in one buffer that also serves the
// back-references. When the buffer is full its new bytes go to the destination stream and the
// last window's worth moves to the front, so a reference never has to be split.
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <memory>

ZP_DECLARE_EXCEPTION(EZpWriteBufferForStream, Exception);

class TZpWriteBufferForStream : public TObject
{
    ZP_CLASSNAME(TZpWriteBufferForStream)
public:
    // BufferSize is the window: how far back a reference may reach.
    TZpWriteBufferForStream(TStream *Stream, int BufferSize);
    // Writes out what is still held; a failure to write is lost here, so callers Flush first.
    ~TZpWriteBufferForStream() override;

    void WriteByte(uint8_t Value)
    {
        if (FDataUk == FBufLast)
            Slide();
        *FDataUk++ = Value;
    }
    void CopyStringFromBuffer(const uint8_t *Buffer, int StringLength);
    void CopyString(int BackwardDistance, int StringLength);
    // Passes everything decoded so far to the stream.
    void Flush();

    // Bytes behind the write position that a reference may use.
    int Limit() const
    {
        const ptrdiff_t held = FDataUk - FBufFirst;
        return held < FBufferSize ? int(held) : FBufferSize;
    }
    qint64 TotalWritten() const { return FFlushedTotal + (FDataUk - FFlushedUk); }

private:
    friend class TZpCompressionDeflate;

    // Makes room behind the write position: a buffer twice as large while it may still grow,
    // else writes out the new bytes and keeps only the window.
    void Slide();

    TStream *FStream;
    int FBufferSize;
    std::size_t FMaxRoom;
    std::size_t FRoom;
    // Left uncleared: nothing is read before it is written (references reach only as far back
    // as Limit), and clearing a few hundred kilobytes for every stream costs more than a short
    // stream's whole decoding.
    std::unique_ptr<uint8_t[]> FBuffer;
    uint8_t *FBufFirst;
    uint8_t *FBufLast;    // end of the usable room; a little slack follows for word-wide copies
    uint8_t *FDataUk;     // next byte to write
    uint8_t *FFlushedUk;  // first byte not yet written to the stream
    qint64 FFlushedTotal = 0;
};
