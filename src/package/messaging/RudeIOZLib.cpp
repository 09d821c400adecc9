#include "package/messaging/RudeIOZLib.h"

#include "package/messaging/RudeIOMsgConst.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <libdeflate.h>
#include <thread>
#include <utility>
#include <vector>
#include <zlib.h>

const std::int64_t AQPFreq = 1000000000; // nanoseconds of the steady clock
std::atomic<std::int64_t> AOutBytes{0};
std::atomic<std::int64_t> AOutCompressedBytes{0};
std::atomic<std::int64_t> ACompressTime{0};
std::atomic<std::int64_t> AInBytes{0};
std::atomic<std::int64_t> AInDecompressedBytes{0};
std::atomic<std::int64_t> ADecompressTime{0};
std::int32_t RudeZLibCompressionSetting = 1;

namespace {

std::int64_t QueryCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void ZError(const char *Prefix, int Code)
{
    throw Exception(QLatin1String(Prefix) + QString::fromLatin1(zError(Code)));
}

std::int64_t RoundUp256(std::int64_t n)
{
    return (n + 255) / 256 * 256;
}

// zlib counts in uInt; feed and drain in pieces it can hold.
constexpr std::int64_t MaxChunk = 1 << 30;

// A deflate state is about 256 KB; setting one up per message made the allocator the cost of a
// small message. Each thread keeps one per direction and resets it, which gives the same bytes.
struct TThreadDeflater
{
    z_stream Stream{};
    int Level = 0;
    bool Ready = false;
    ~TThreadDeflater()
    {
        if (Ready)
            deflateEnd(&Stream);
    }
    z_stream &Get(int ALevel)
    {
        if (Ready && Level == ALevel && deflateReset(&Stream) == Z_OK) {
            // A reset keeps the buffers of the last call, which may have ended in an error.
            Stream.next_in = nullptr;
            Stream.avail_in = 0;
            Stream.next_out = nullptr;
            Stream.avail_out = 0;
            return Stream;
        }
        if (Ready)
            deflateEnd(&Stream);
        Ready = false;
        Stream = z_stream{};
        const int rc = deflateInit(&Stream, ALevel);
        if (rc != Z_OK)
            ZError("Compression error: ", rc);
        Ready = true;
        Level = ALevel;
        return Stream;
    }
};

// Adler-32 as a zlib stream sums its data, by libdeflate: several times faster than zlib's own,
// which was the largest single cost of reading a large reply.
uLong Adler32(uLong Adler, const void *Data, std::int64_t Size)
{
    return libdeflate_adler32(std::uint32_t(Adler), Data, size_t(Size));
}

// The inflater of a thread, reset for each stream. zlib's check of the stream's Adler-32 is off:
// the output is summed here as it is made, and compared with the trailer, the last four bytes the
// inflater took in.
struct TThreadInflater
{
    z_stream Stream{};
    bool Ready = false;
    uLong Adler = 1;        // of the output so far
    unsigned char Tail[4]{}; // the last four bytes taken in, the oldest first
    ~TThreadInflater()
    {
        if (Ready)
            inflateEnd(&Stream);
    }
    z_stream &Get()
    {
        Adler = 1;
        std::memset(Tail, 0, sizeof Tail);
        if (Ready && inflateReset(&Stream) == Z_OK && inflateValidate(&Stream, 0) == Z_OK) {
            Stream.next_in = nullptr;
            Stream.avail_in = 0;
            Stream.next_out = nullptr;
            Stream.avail_out = 0;
            return Stream;
        }
        if (Ready)
            inflateEnd(&Stream);
        Ready = false;
        Stream = z_stream{};
        int rc = inflateInit(&Stream);
        if (rc == Z_OK)
            rc = inflateValidate(&Stream, 0);
        if (rc != Z_OK)
            ZError("Decompression error: ", rc);
        Ready = true;
        return Stream;
    }
    // After an inflate call that took In (N bytes) and made Out (M bytes).
    void Took(const unsigned char *In, std::int64_t N, const char *Out, std::int64_t M)
    {
        if (M > 0)
            Adler = Adler32(Adler, Out, M);
        if (N >= 4) {
            std::memcpy(Tail, In + N - 4, 4);
        } else if (N > 0) {
            std::memmove(Tail, Tail + N, size_t(4 - N));
            std::memcpy(Tail + 4 - N, In, size_t(N));
        }
    }
    // At the stream's end: the trailer is the last four bytes taken in, big-endian.
    void CheckSum() const
    {
        const uLong trailer = (uLong(Tail[0]) << 24) | (uLong(Tail[1]) << 16) | (uLong(Tail[2]) << 8) | uLong(Tail[3]);
        if (trailer != Adler)
            ZError("Decompression error: ", Z_DATA_ERROR); // what zlib's own check raises
    }
};

thread_local TThreadDeflater ThreadDeflater;
thread_local TThreadInflater ThreadInflater;

// A large message (a result set of many rows) is deflated in pieces on a few threads into one
// zlib stream: each piece is primed with the 32 KB before it and ends on a byte boundary (a
// sync flush), the last one finishes the stream, and the checksum is of the whole input. Any
// inflater reads it as one stream; it is only a little larger than a single pass. Level 0 (stored
// blocks) goes in pieces too: the copy and the checksum are what take its time.
constexpr std::int64_t ParallelPiece = std::int64_t(1) << 20;
constexpr std::int64_t ParallelFrom = 4 * ParallelPiece;
constexpr int ParallelThreads = 4;

// Runs Work(i) for every i below Count on up to ParallelThreads threads, the calling one among
// them. Work must not throw.
template <class TWork> void OnFewThreads(size_t Count, TWork &&Work)
{
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next++) < Count;)
            Work(i);
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t t = 1; t < std::min<size_t>(Count, ParallelThreads); ++t)
            helpers.emplace_back(run);
    } catch (...) { // no thread to be had: the ones there are do the work
    }
    run();
    for (std::thread &t : helpers)
        t.join();
}

struct TPiece
{
    QByteArray Out;
    uLong Adler = 1;
    bool Ok = false;
};

void DeflatePiece(const char *In, std::int64_t From, std::int64_t Len, bool Last, int Level, TPiece &P)
{
    z_stream zs{};
    if (deflateInit2(&zs, Level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    const std::int64_t dict = Level == 0 ? 0 : std::min<std::int64_t>(From, 32768);
    bool ok = dict == 0 || deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(In + From - dict), uInt(dict)) == Z_OK;
    if (ok) {
        // Room for the worst case and the flush marker: the piece is done in one call.
        P.Out.resize(qsizetype(deflateBound(&zs, uLong(Len))) + 64);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(In + From));
        zs.avail_in = uInt(Len);
        zs.next_out = reinterpret_cast<Bytef *>(P.Out.data());
        zs.avail_out = uInt(P.Out.size());
        const int rc = deflate(&zs, Last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = (Last ? rc == Z_STREAM_END : rc == Z_OK) && zs.avail_in == 0 && zs.avail_out > 0;
        P.Out.truncate(P.Out.size() - qsizetype(zs.avail_out));
        P.Adler = Adler32(1, In + From, Len);
    }
    deflateEnd(&zs);
    P.Ok = ok;
}

// False when a piece failed (the caller then deflates in one pass).
bool ParallelCompress(const char *In, std::int64_t InLength, int Level, QByteArray &Out)
{
    const int count = int((InLength + ParallelPiece - 1) / ParallelPiece);
    std::vector<TPiece> pieces(static_cast<size_t>(count));
    OnFewThreads(size_t(count), [&](size_t i) {
        const std::int64_t from = std::int64_t(i) * ParallelPiece;
        try {
            DeflatePiece(In, from, std::min(ParallelPiece, InLength - from), int(i) == count - 1, Level, pieces[i]);
        } catch (...) { // no memory for the piece: it stays failed
        }
    });
    std::int64_t size = 6;
    for (const TPiece &p : pieces) {
        if (!p.Ok)
            return false;
        size += p.Out.size();
    }
    // The header zlib writes for the level (32 KB window, no dictionary), then the pieces, then
    // the Adler-32 of everything, big-endian.
    const unsigned flags = Level < 2 ? 0 : (Level < 6 ? 1 : (Level == 6 ? 2 : 3));
    unsigned header = (0x78u << 8) | (flags << 6);
    header += 31 - header % 31;
    QByteArray out;
    out.reserve(qsizetype(size));
    out.append(char(header >> 8)).append(char(header & 0xFF));
    uLong adler = pieces[0].Adler;
    for (size_t i = 0; i < pieces.size(); ++i) {
        out.append(pieces[i].Out);
        if (i > 0)
            adler = adler32_combine64(adler, pieces[i].Adler,
                                      z_off64_t(std::min(ParallelPiece, InLength - std::int64_t(i) * ParallelPiece)));
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((adler >> shift) & 0xFF));
    Out = std::move(out);
    return true;
}

// The Adler-32 of the parts' join.
uLong JoinedAdler(const std::vector<QByteArray> &Parts)
{
    uLong adler = 1;
    for (const QByteArray &p : Parts)
        adler = Adler32(adler, p.constData(), p.size());
    return adler;
}

} // namespace

std::int64_t ZLibMaxDecompressedSize()
{
    return RudeMaxPacketSize;
}

void ZLibCompressBuf(const char *In, std::int64_t InLength, int Level, QByteArray &Out)
{
    Out.clear();
    if (InLength >= ParallelFrom && Level >= 0 && Level <= 9 && ParallelCompress(In, InLength, Level, Out))
        return;
    z_stream &zs = ThreadDeflater.Get(Level);
    int rc = Z_OK;
    QByteArray buf(RoundUp256(InLength + InLength / 10 + 12), Qt::Uninitialized);
    std::int64_t produced = 0;
    std::int64_t consumed = 0;
    for (;;) {
        if (zs.avail_in == 0 && consumed < InLength) {
            const std::int64_t n = std::min(InLength - consumed, MaxChunk);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(In + consumed));
            zs.avail_in = uInt(n);
            consumed += n;
        }
        if (produced == buf.size())
            buf.resize(buf.size() + std::max<std::int64_t>(256, buf.size() / 2));
        zs.next_out = reinterpret_cast<Bytef *>(buf.data() + produced);
        zs.avail_out = uInt(std::min<std::int64_t>(buf.size() - produced, MaxChunk));
        const uInt before = zs.avail_out;
        rc = deflate(&zs, consumed == InLength ? Z_FINISH : Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc < 0 && rc != Z_BUF_ERROR)
            ZError("Compression error: ", rc);
    }
    buf.truncate(produced);
    Out = std::move(buf);
}

namespace {

// The move lock, where one is set.
std::unique_lock<std::mutex> LockIfSet(std::mutex *Lock)
{
    return Lock ? std::unique_lock<std::mutex>(*Lock) : std::unique_lock<std::mutex>();
}

// Inflates In into Out from Produced on, Out growing as it must up to the limit (a small stream
// must not expand into gigabytes); true once the stream has ended (bytes after its end are left).
// Damage raises "Decompression error: ...".
using TGrow = std::function<bool(std::int64_t)>;

void GrowOrFail(const TGrow *Grow, std::int64_t By)
{
    if (Grow && *Grow && !(*Grow)(By))
        throw Exception(QStringLiteral("Decompression error: no memory left for %1 more bytes").arg(By));
}

bool InflateInto(TThreadInflater &Inflater, const char *In, std::int64_t Size, QByteArray &Out, std::int64_t &Produced,
                 std::mutex *MoveLock = nullptr, std::int64_t limit = ZLibMaxDecompressedSize(),
                 const TGrow *Grow = nullptr)
{
    z_stream &Zs = Inflater.Stream;
    for (std::int64_t consumed = 0; consumed < Size;) {
        const std::int64_t n = std::min(Size - consumed, MaxChunk);
        Zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(In + consumed));
        Zs.avail_in = uInt(n);
        consumed += n;
        // All of this piece goes in before the next is read; the output grows as it must.
        while (Zs.avail_in > 0) {
            if (Produced == Out.size()) {
                if (Produced > limit)
                    throw Exception(QStringLiteral("Decompression error: data exceeds %1 bytes").arg(limit));
                const std::int64_t room = std::min<std::int64_t>(Out.size() * 2, limit + 1);
                GrowOrFail(Grow, room - Out.size());
                const std::unique_lock<std::mutex> guard = LockIfSet(MoveLock);
                Out.resize(room);
            }
            Zs.next_out = reinterpret_cast<Bytef *>(Out.data() + Produced);
            Zs.avail_out = uInt(std::min<std::int64_t>(Out.size() - Produced, MaxChunk));
            const uInt before = Zs.avail_out;
            const Bytef *taken = Zs.next_in;
            int rc = inflate(&Zs, Z_NO_FLUSH);
            Inflater.Took(taken, Zs.next_in - taken, Out.constData() + Produced, before - Zs.avail_out);
            Produced += before - Zs.avail_out;
            if (rc == Z_STREAM_END) {
                Inflater.CheckSum();
                return true;
            }
            if (rc == Z_NEED_DICT)
                rc = Z_DATA_ERROR;
            // Z_BUF_ERROR with the output full only asks for room, which it gets above.
            if (rc < 0 && !(rc == Z_BUF_ERROR && Zs.avail_out == 0))
                ZError("Decompression error: ", rc);
        }
    }
    return false;
}

// The output of an ended stream, checked against the limit; a stream that did not end raises
// what zlib says of a short one.
QByteArray InflatedOutput(bool Ended, QByteArray &Out, std::int64_t Produced,
                          std::int64_t limit = ZLibMaxDecompressedSize())
{
    if (!Ended)
        ZError("Decompression error: ", Z_BUF_ERROR);
    if (Produced > limit)
        throw Exception(QStringLiteral("Decompression error: data exceeds %1 bytes").arg(limit));
    Out.truncate(Produced);
    return std::exchange(Out, QByteArray());
}

// Room for the output of a stream of InLength bytes, as a first guess.
QByteArray InflateRoom(std::int64_t InLength, std::int64_t limit = ZLibMaxDecompressedSize())
{
    return QByteArray(std::min(std::max<std::int64_t>(RoundUp256(InLength), 256), limit + 1), Qt::Uninitialized);
}

} // namespace

void ZLibDecompressBuf(const char *In, std::int64_t InLength, QByteArray &Out)
{
    Out.clear();
    ThreadInflater.Get();
    QByteArray buf = InflateRoom(InLength);
    std::int64_t produced = 0;
    const bool ended = InflateInto(ThreadInflater, In, InLength, buf, produced);
    Out = InflatedOutput(ended, buf, produced);
}

void ZLibDecompressStringBounded(QByteArray &Data, std::int64_t Limit, const std::function<bool(std::int64_t)> &Grow)
{
    Limit = std::min(Limit, ZLibMaxDecompressedSize());
    AInBytes += Data.size();
    const std::int64_t t0 = QueryCounter();
    ThreadInflater.Get();
    GrowOrFail(&Grow, std::min(std::max<std::int64_t>(RoundUp256(Data.size()), 256), Limit + 1));
    QByteArray buf = InflateRoom(Data.size(), Limit);
    std::int64_t produced = 0;
    const bool ended = InflateInto(ThreadInflater, Data.constData(), Data.size(), buf, produced, nullptr, Limit, &Grow);
    QByteArray out = InflatedOutput(ended, buf, produced, Limit);
    const std::int64_t dt = QueryCounter() - t0;
    if (dt > 0)
        ADecompressTime += dt;
    AInDecompressedBytes += out.size();
    Data = std::move(out);
}

void TZLibPiecewiseInflater::Begin(std::int64_t InLength)
{
    FStartTime = QueryCounter();
    FInLength = InLength;
    ThreadInflater.Get();
    QByteArray room = InflateRoom(InLength);
    const std::unique_lock<std::mutex> guard = LockIfSet(FMoveLock);
    FOut = std::move(room);
    FProduced = 0;
    FShown.store(0, std::memory_order_release);
    FEnded = false;
}

void TZLibPiecewiseInflater::Write(const char *In, std::int64_t Size)
{
    if (!FEnded) {
        FEnded = InflateInto(ThreadInflater, In, Size, FOut, FProduced, FMoveLock);
        FShown.store(FProduced, std::memory_order_release);
    }
}

QByteArray TZLibPiecewiseInflater::End()
{
    std::unique_lock<std::mutex> guard = LockIfSet(FMoveLock);
    FShown.store(0, std::memory_order_release);
    QByteArray out = InflatedOutput(FEnded, FOut, FProduced);
    guard = {};
    AInBytes += FInLength;
    AInDecompressedBytes += out.size();
    const std::int64_t dt = QueryCounter() - FStartTime;
    if (dt > 0)
        ADecompressTime += dt;
    FProduced = 0;
    return out;
}

void ZLibStoredStream(const std::vector<QByteArray> &Parts, TZLibStoredStream &Out, bool ChecksumLater)
{
    const std::int64_t t0 = QueryCounter();
    std::int64_t total = 0;
    for (const QByteArray &p : Parts)
        total += p.size();
    constexpr std::int64_t Block = 65535; // the most a stored block holds
    const std::int64_t blocks = std::max<std::int64_t>(1, (total + Block - 1) / Block);
    // Room for everything of its own at once: the pieces point into it.
    Out.Framing = QByteArray(qsizetype(2 + 5 * blocks + 4), Qt::Uninitialized);
    Out.Pieces.clear();
    Out.Pieces.reserve(size_t(2 * blocks + Parts.size() + 2));
    Out.Size = 2 + 5 * blocks + total + 4;
    char *f = Out.Framing.data();
    // The header zlib writes for level 0 (32 KB window, no dictionary).
    f[0] = char(0x78);
    f[1] = char(0x01);
    Out.Pieces.emplace_back(f, 2);
    f += 2;
    size_t part = 0;
    std::int64_t at = 0; // in Parts[part]
    std::int64_t left = total;
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t n = std::min(Block, left);
        left -= n;
        f[0] = char(left == 0 ? 1 : 0); // the last block says so; type 00, stored
        f[1] = char(n & 0xFF);
        f[2] = char((n >> 8) & 0xFF);
        f[3] = char(~n & 0xFF);
        f[4] = char((~n >> 8) & 0xFF);
        Out.Pieces.emplace_back(f, 5);
        f += 5;
        for (std::int64_t need = n; need > 0;) {
            while (at == Parts[part].size()) {
                ++part;
                at = 0;
            }
            const std::int64_t take = std::min<std::int64_t>(need, Parts[part].size() - at);
            const char *p = Parts[part].constData() + at;
            Out.Pieces.emplace_back(p, size_t(take));
            at += take;
            need -= take;
        }
    }
    Out.Pieces.emplace_back(f, 4);
    AOutBytes += total;
    AOutCompressedBytes += Out.Size;
    const std::int64_t dt = QueryCounter() - t0;
    if (dt > 0)
        ACompressTime += dt;
    if (!ChecksumLater)
        ZLibStoredStreamChecksum(Parts, Out);
}

void ZLibStoredStreamChecksum(const std::vector<QByteArray> &Parts, TZLibStoredStream &Out)
{
    const std::int64_t t0 = QueryCounter();
    const uLong adler = JoinedAdler(Parts);
    // The last piece is the checksum's room at the end of the framing.
    char *f = Out.Framing.data() + Out.Framing.size() - 4;
    for (int shift = 24; shift >= 0; shift -= 8)
        *f++ = char((adler >> shift) & 0xFF);
    const std::int64_t dt = QueryCounter() - t0;
    if (dt > 0)
        ACompressTime += dt;
}

void ZLibCompressString(QByteArray &Data, int Level)
{
    AOutBytes += Data.size();
    const std::int64_t t0 = QueryCounter();
    QByteArray out;
    ZLibCompressBuf(Data.constData(), Data.size(), Level, out);
    const std::int64_t dt = QueryCounter() - t0;
    if (dt > 0)
        ACompressTime += dt;
    AOutCompressedBytes += out.size();
    Data = std::move(out);
}

void ZLibDecompressString(QByteArray &Data)
{
    AInBytes += Data.size();
    const std::int64_t t0 = QueryCounter();
    QByteArray out;
    ZLibDecompressBuf(Data.constData(), Data.size(), out);
    const std::int64_t dt = QueryCounter() - t0;
    if (dt > 0)
        ADecompressTime += dt;
    AInDecompressedBytes += out.size();
    Data = std::move(out);
}
