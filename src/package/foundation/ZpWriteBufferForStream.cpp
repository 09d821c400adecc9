#include "package/foundation/ZpWriteBufferForStream.h"

#include <algorithm>
#include <cstring>

namespace {
// Room for eight-byte copies that run past the end of a reference.
constexpr size_t Slack = 64;
// The room a stream starts with; doubled as its output grows.
constexpr size_t InitialRoom = 16384;
} // namespace

TZpWriteBufferForStream::TZpWriteBufferForStream(TStream *Stream, int BufferSize)
    : FStream(Stream),
      FBufferSize(std::max(BufferSize, 1)),
      // Four windows' room at the most: the window is moved to the front once for every three
      // windows of output. A short stream never needs that much, so the room starts small.
      FMaxRoom(size_t(FBufferSize) * 4 + 1024)
{
    FRoom = std::min(FMaxRoom, InitialRoom);
    FBuffer.reset(new uint8_t[FRoom + Slack]);
    FBufFirst = FBuffer.get();
    FBufLast = FBufFirst + FRoom;
    FDataUk = FBufFirst;
    FFlushedUk = FBufFirst;
}

TZpWriteBufferForStream::~TZpWriteBufferForStream()
{
    try {
        Flush();
    } catch (...) {
    }
}

void TZpWriteBufferForStream::Flush()
{
    if (FDataUk > FFlushedUk) {
        const qint64 n = FDataUk - FFlushedUk;
        // Counted as written before the attempt: a failing stream is not retried by the destructor.
        uint8_t *from = FFlushedUk;
        FFlushedUk = FDataUk;
        FFlushedTotal += n;
        FStream->WriteBuffer(from, n);
    }
}

void TZpWriteBufferForStream::Slide()
{
    if (FRoom < FMaxRoom) {
        // Still growing: twice the room, everything kept where it is relative to the start.
        const size_t room = std::min(FRoom * 2, FMaxRoom);
        std::unique_ptr<uint8_t[]> bigger(new uint8_t[room + Slack]);
        const ptrdiff_t data = FDataUk - FBufFirst;
        const ptrdiff_t flushed = FFlushedUk - FBufFirst;
        std::memcpy(bigger.get(), FBufFirst, size_t(data));
        FBuffer = std::move(bigger);
        FRoom = room;
        FBufFirst = FBuffer.get();
        FBufLast = FBufFirst + FRoom;
        FDataUk = FBufFirst + data;
        FFlushedUk = FBufFirst + flushed;
        return;
    }
    Flush();
    const ptrdiff_t keep = std::min<ptrdiff_t>(FDataUk - FBufFirst, FBufferSize);
    if (FDataUk - keep != FBufFirst)
        std::memmove(FBufFirst, FDataUk - keep, size_t(keep));
    FDataUk = FBufFirst + keep;
    FFlushedUk = FDataUk;
}

void TZpWriteBufferForStream::CopyStringFromBuffer(const uint8_t *Buffer, int StringLength)
{
    if (StringLength < 0)
        throw EZpWriteBufferForStream(QStringLiteral("Cannot copy negative count of bytes!"));
    while (StringLength > 0) {
        if (FDataUk == FBufLast)
            Slide();
        const int chunk = int(std::min<ptrdiff_t>(StringLength, FBufLast - FDataUk));
        std::memcpy(FDataUk, Buffer, size_t(chunk));
        FDataUk += chunk;
        Buffer += chunk;
        StringLength -= chunk;
    }
}

void TZpWriteBufferForStream::CopyString(int BackwardDistance, int StringLength)
{
    if (StringLength < 0)
        throw EZpWriteBufferForStream(QStringLiteral("Cannot copy negative count of bytes!"));
    if (BackwardDistance < 1 || BackwardDistance > Limit())
        throw EZpWriteBufferForStream(QStringLiteral("Cannot move behind buffer begining!"));
    while (StringLength > 0) {
        if (FDataUk == FBufLast)
            Slide(); // keeps at least BackwardDistance bytes behind the write position
        const int chunk = int(std::min<ptrdiff_t>(StringLength, FBufLast - FDataUk));
        const uint8_t *src = FDataUk - BackwardDistance;
        if (BackwardDistance >= chunk) {
            std::memcpy(FDataUk, src, size_t(chunk));
        } else {
            // Overlapping: a run longer than its distance repeats the last BackwardDistance bytes.
            for (int i = 0; i < chunk; ++i)
                FDataUk[i] = src[i];
        }
        FDataUk += chunk;
        StringLength -= chunk;
    }
}
