#pragma once
// Whole-message zlib compression (RFC 1950 streams) with process-wide statistics.
#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

// Statistics only; nothing in the system reads them. Times are in ticks of AQPFreq per second.
extern const std::int64_t AQPFreq;
extern std::atomic<std::int64_t> AOutBytes;
extern std::atomic<std::int64_t> AOutCompressedBytes;
extern std::atomic<std::int64_t> ACompressTime;
extern std::atomic<std::int64_t> AInBytes;
extern std::atomic<std::int64_t> AInDecompressedBytes;
extern std::atomic<std::int64_t> ADecompressTime;
extern std::int32_t RudeZLibCompressionSetting;

// The largest output decompression produces; a stream that would inflate beyond it fails.
std::int64_t ZLibMaxDecompressedSize();

// Buffer forms: Out receives the produced bytes. Raise "Compression error: ..." /
// "Decompression error: ..." with zlib's text; Out is then left empty.
void ZLibCompressBuf(const char *In, std::int64_t InLength, int Level, QByteArray &Out);
void ZLibDecompressBuf(const char *In, std::int64_t InLength, QByteArray &Out);

// In place; on failure Data is left as it was.
void ZLibCompressString(QByteArray &Data, int Level);
void ZLibDecompressString(QByteArray &Data);
// As ZLibDecompressString, with the output bounded by Limit bytes, and Grow asked for each
// growth of the output's room before it is taken (false: "Decompression error: no memory left
// for ..." is raised). Grow's sum is the room taken; the caller gives it back when done.
void ZLibDecompressStringBounded(QByteArray &Data, std::int64_t Limit, const std::function<bool(std::int64_t)> &Grow);

// Inflates a zlib stream handed over in pieces as they arrive, with the limits, checks and error
// texts of ZLibDecompressBuf, into one buffer. The pieces may be cut anywhere. Uses the calling
// thread's inflater: Begin, Write and End on one thread.
class TZLibPiecewiseInflater
{
public:
    // A stream of InLength bytes begins (the size guesses the output's).
    void Begin(std::int64_t InLength);
    // The next bytes of the stream; bytes after its end are ignored. Raises "Decompression
    // error: ..." on damage; nothing more may be written then.
    void Write(const char *In, std::int64_t Size);
    // The inflated bytes; raises when the stream did not end.
    QByteArray End();

    // For a reader on another thread that works on the output while it grows: from now on the
    // output moves (grows, is begun or handed out) only under Lock, which that reader holds
    // while it reads.
    void SetMoveLock(std::mutex *Lock) { FMoveLock = Lock; }
    // The output so far (Length bytes of it); read it only under the move lock.
    const char *Made(std::int64_t &Length) const
    {
        Length = FShown.load(std::memory_order_acquire);
        return FOut.constData();
    }

private:
    QByteArray FOut;
    std::int64_t FProduced = 0;
    std::atomic<std::int64_t> FShown{0}; // FProduced as another thread may see it
    std::mutex *FMoveLock = nullptr;
    std::int64_t FInLength = 0;
    std::int64_t FStartTime = 0;
    bool FEnded = false;
};

// What level 0 makes of the concatenation of Parts (a zlib stream of stored blocks), without
// copying the parts: Pieces, in order, are the stream; the stream's own bytes (its header, the
// block headers, the checksum) are in Framing, which some pieces point into. The parts must
// outlive the pieces.
struct TZLibStoredStream
{
    QByteArray Framing;
    std::vector<std::string_view> Pieces;
    std::int64_t Size = 0;
};
// ChecksumLater leaves the stream's last piece, its Adler-32, to ZLibStoredStreamChecksum (over
// the same parts), so that the blocks can go out while it is summed.
void ZLibStoredStream(const std::vector<QByteArray> &Parts, TZLibStoredStream &Out, bool ChecksumLater = false);
void ZLibStoredStreamChecksum(const std::vector<QByteArray> &Parts, TZLibStoredStream &Out);
