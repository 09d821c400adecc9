// Our inflater against zlib's on the same 50 MB of mixed data (text, binary records, random
// bytes, repetitive runs), both decoding raw deflate written by zlib at level 6.
#include "package/foundation/ZpCompressionDeflate.h"
#include "platform/Streams.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QByteArray>
#include <random>

namespace {

constexpr int TotalSize = 50 * 1024 * 1024;

QByteArray MixedData()
{
    static const char *words[] = {"the", "of", "inflate", "window", "Huffman", "příliš", "žluťoučký", "kůň",
                                  "úpěl", "ďábelské", "ódy", "block", "distance", "length", "\n", ", ", ". "};
    // The seed is fixed, so every run produces the same bytes and results can be compared between
    // runs.
    std::mt19937 rng(2026);
    QByteArray out;
    out.reserve(TotalSize + 70000);
    while (out.size() < TotalSize) {
        const int kind = int(rng() % 4);
        const int chunk = 16384 + int(rng() % 65536);
        // The target for this chunk only. The loops below stop at the first piece that reaches it,
        // so a chunk can end a little past it.
        const qsizetype end = out.size() + chunk;
        switch (kind) {
        case 0: // text
            while (out.size() < end) {
                out += words[rng() % (sizeof(words) / sizeof(*words))];
                out += ' ';
            }
            break;
        case 1: { // binary records
            // Eight-byte records: an identifier that grows by 0 to 2, then a float in steps of 1/8
            // from 0 to 124.875. Neighbouring records therefore share many bytes without being
            // equal.
            uint32_t id = rng();
            while (out.size() < end) {
                id += rng() % 3;
                const float f = float(rng() % 1000) / 8.0f;
                out.append(reinterpret_cast<const char *>(&id), 4);
                out.append(reinterpret_cast<const char *>(&f), 4);
            }
            break;
        }
        case 2: // random
            while (out.size() < end)
                out.append(char(rng()));
            break;
        default: // repetitive
            // A piece is either one byte repeated up to 1999 times or a nine-byte pattern repeated
            // up to 199 times, 1791 bytes. Either can be empty, and then the loop simply draws
            // again.
            while (out.size() < end) {
                if (rng() % 2)
                    out.append(QByteArray(int(rng() % 2000), char(rng())));
                else
                    out.append(QByteArray("abcabcabd").repeated(int(rng() % 200)));
            }
        }
    }
    // The last chunk usually runs past the target; the cut makes the size exactly 52,428,800
    // bytes.
    out.truncate(TotalSize);
    return out;
}

struct TData
{
    QByteArray Plain;
    QByteArray Raw;
};

// The data is generated and compressed on the first call only. Both benchmarks call this before
// their loops, so that work is not timed, and both decode the same Raw.
const TData &Data()
{
    static const TData data = [] {
        TData d;
        d.Plain = MixedData();
        z_stream s{};
        // The negative window bits select raw deflate, with no zlib header or checksum, and a 32
        // KB window. inflateInit2 below must use the same form.
        deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the largest possible output, so a single deflate call with Z_FINISH
        // can complete. The buffer is then cut to the bytes really written.
        d.Raw.resize(qsizetype(deflateBound(&s, uLong(d.Plain.size()))));
        s.next_in = reinterpret_cast<Bytef *>(d.Plain.data());
        s.avail_in = uInt(d.Plain.size());
        s.next_out = reinterpret_cast<Bytef *>(d.Raw.data());
        s.avail_out = uInt(d.Raw.size());
        deflate(&s, Z_FINISH);
        d.Raw.truncate(qsizetype(s.total_out));
        deflateEnd(&s);
        return d;
    }();
    return data;
}

void BM_ZlibInflate(benchmark::State &state)
{
    const TData &d = Data();
    // Holds exactly the plain size, so one inflate call with Z_FINISH can reach the end of the
    // stream. It is allocated once and overwritten by each pass.
    QByteArray out(d.Plain.size(), '\0');
    for (auto _ : state) {
        z_stream s{};
        inflateInit2(&s, -15);
        // The cast is needed because next_in is not a pointer to const by default; inflate only
        // reads through it.
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(d.Raw.constData()));
        s.avail_in = uInt(d.Raw.size());
        s.next_out = reinterpret_cast<Bytef *>(out.data());
        s.avail_out = uInt(out.size());
        if (inflate(&s, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("zlib failed");
        inflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * d.Plain.size());
}

void BM_ZpInflate(benchmark::State &state)
{
    const TData &d = Data();
    TBytesStream src(d.Raw);
    TMemoryStream dst;
    // The capacity is set ahead of the loop, so growing the stream does not count as decoding
    // time.
    dst.SetCapacity(d.Plain.size());
    TZpCompressionDeflate deflate;
    for (auto _ : state) {
        // Both streams are rewound in every pass: the source to be read again from the start, the
        // target to be overwritten and not appended to.
        src.SetPosition(0);
        dst.SetPosition(0);
        deflate.Expand(&src, &dst);
        benchmark::DoNotOptimize(dst.Memory());
    }
    // Compared once after the loop, where the last pass's output is still in place. The size is
    // tested first, so memcmp never reads past the end of dst.
    if (dst.Size() != d.Plain.size() || memcmp(dst.Memory(), d.Plain.constData(), size_t(d.Plain.size())) != 0)
        state.SkipWithError("output differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * d.Plain.size());
}

} // namespace

BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZpInflate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
