// The inflater against zlib: what zlib decodes we decode to the same bytes, what zlib refuses
// we refuse with our own texts.
#include "DeflateWriter.h"

#include "package/foundation/ZpBinaryTree.h"
#include "package/foundation/ZpBitStream.h"
#include "package/foundation/ZpCompressionDeflate.h"
#include "package/foundation/ZpCompressionNone.h"
#include "package/foundation/ZpWriteBufferForStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <functional>
#include <random>
#include <tuple>

using namespace deflatewriter;

namespace {

// ---- corpora -------------------------------------------------------------------------------

QByteArray TextCorpus(int size, unsigned seed)
{
    // The accented words put UTF-8 bytes above 143 into the text. Those literals take 9 bits in
    // the fixed code, the plain ASCII ones 8.
    static const char *words[] = {"the", "of", "inflate", "window", "Huffman", "příliš", "žluťoučký", "kůň",
                                  "úpěl", "ďábelské", "ódy", "block", "distance", "length", "\n", ", ", ". "};
    // The C++ standard fixes the output of mt19937 for a given seed, so the raw draws with % give
    // the same text with each library. The standard distributions do not promise that.
    std::mt19937 rng(seed);
    QByteArray out;
    while (out.size() < size) {
        out += words[rng() % (sizeof(words) / sizeof(*words))];
        out += ' ';
    }
    // The last word may be cut, even inside a UTF-8 sequence. The corpus is handled as bytes, and
    // the size comes out exactly as asked.
    out.truncate(size);
    return out;
}

// Independent random bytes hold next to nothing to compress, so zlib tends to write them as stored
// blocks. Callers also rely on the exact size, as Distance32768 does.
QByteArray RandomCorpus(int size, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out(size, '\0');
    for (char &c : out)
        c = char(rng());
    return out;
}

// Records of small integers and floats, like a data file.
QByteArray BinaryCorpus(int size, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out;
    uint32_t id = 1000;
    while (out.size() < size) {
        // The id grows by 0 to 2 per record, so its upper bytes mostly equal those 9 bytes earlier
        // (4 + 4 + 1 per record), which gives short matches at a small distance.
        id += rng() % 3;
        const float f = float(rng() % 1000) / 8.0f;
        out.append(reinterpret_cast<const char *>(&id), 4);
        out.append(reinterpret_cast<const char *>(&f), 4);
        out.append(char(rng() % 4));
    }
    out.truncate(size);
    return out;
}

// Each round appends one of three shapes until the size is reached. A round may append nothing
// when its random count is 0, and the loop then just draws again.
QByteArray RepetitiveCorpus(int size, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray out;
    while (out.size() < size) {
        switch (rng() % 3) {
        case 0:
            // A run of one byte, up to 2999 long, is coded as matches at distance 1 that overlap
            // their own output.
            out.append(QByteArray(int(rng() % 3000), char(rng())));
            break;
        case 1:
            out.append(QByteArray("abcabcabd").repeated(int(rng() % 400)));
            break;
        default:
            // A copy of something far back: long distances.
            if (out.size() > 40000) {
                // The start lies 32000 to 32699 bytes back, which stays inside deflate's
                // 32768-byte window. The 40000 threshold keeps the index positive.
                const int from = out.size() - 32000 - int(rng() % 700);
                out.append(out.mid(from, 300 + int(rng() % 500)));
            } else {
                // Until enough output exists to reach back into, random bytes are added instead.
                out.append(RandomCorpus(200, rng()));
            }
        }
    }
    out.truncate(size);
    return out;
}

// A file that cannot be opened gives an empty array. Corpora() leaves out empty results, so a
// missing file and an empty one are treated alike.
QByteArray RealFile(const char *path, int limit)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(limit);
}

// Name becomes part of a test name, so it may hold only letters, digits and underscores.
struct TCorpus
{
    const char *Name;
    QByteArray Data;
};

// Built on the first call and shared afterwards. The order matters: tests take Corpora()[6], the
// mixed corpus, by index, so new entries must not go before it. The generator of test names calls
// this too, before the tests run, and the local static is ready whenever that happens.
const std::vector<TCorpus> &Corpora()
{
    static const std::vector<TCorpus> corpora = [] {
        std::vector<TCorpus> c = {
            {"empty", {}},
            {"one_byte", "x"},
            {"text", TextCorpus(150000, 1)},
            {"random", RandomCorpus(90000, 2)},
            {"binary", BinaryCorpus(120000, 3)},
            {"repetitive", RepetitiveCorpus(200000, 4)},
            {"mixed", TextCorpus(40000, 5) + RandomCorpus(30000, 6) + RepetitiveCorpus(60000, 7)},
        };
        // Real files when the machine has them: a licence text and a shared library.
        const QByteArray licence = RealFile("/usr/share/common-licenses/GPL-3", 200000);
        // The optional files come last, so their absence does not move indexes 0 to 6. Without the
        // licence text the library takes index 7 instead of 8.
        if (!licence.isEmpty())
            c.push_back({"licence_file", licence});
        const QByteArray lib = RealFile("/usr/lib/x86_64-linux-gnu/libz.so.1", 200000);
        if (!lib.isEmpty())
            c.push_back({"library_file", lib});
        return c;
    }();
    return corpora;
}

// ---- zlib and our inflater -------------------------------------------------------------------

QByteArray ZlibDeflate(const QByteArray &data, int level, int strategy, int windowBits = -15, int memLevel = 8)
{
    // Zeroed fields make zlib use its own allocators. A negative windowBits asks for a raw deflate
    // stream, with no zlib header or checksum around it; ZlibInflate and Expand both work on that
    // form.
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, windowBits, memLevel, strategy), Z_OK);
    // deflateBound gives the worst case for a single deflate call with these settings, so one
    // Z_FINISH call below can write the whole stream.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))) + 64, '\0');
    // zlib's next_in is not declared const by default. deflate only reads through it, so the cast
    // does not let the caller's data change.
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    // Z_STREAM_END is the only result that means the stream is complete. Z_OK here would mean that
    // the output space ran out.
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.truncate(int(s.total_out));
    deflateEnd(&s);
    return out;
}

// The outcome of one decoding, in a form that both inflaters can fill. Out holds the bytes decoded
// so far even when Ok is false. Class is set by OurInflate alone, and Text may stay empty when
// zlib gives no message, as for a truncated stream.
struct TResult
{
    bool Ok = false;
    QByteArray Out;
    QString Class;
    QString Text;
};

// Decodes a raw stream with zlib as the reference. Only Z_STREAM_END counts as success, so a
// stream that simply stops is a refusal, just like a corrupted one.
TResult ZlibInflate(const QByteArray &raw)
{
    TResult r;
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK)
        return r;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    s.avail_in = uInt(raw.size());
    int ret;
    char buf[16384];
    // The loop goes on while input is left or the buffer came back full, since a full buffer may
    // mean more output is waiting. Truncated input ends it with Z_OK or Z_BUF_ERROR. Bytes after
    // the final block stay unread, because Z_STREAM_END stops the loop first.
    do {
        s.next_out = reinterpret_cast<Bytef *>(buf);
        s.avail_out = sizeof buf;
        ret = inflate(&s, Z_NO_FLUSH);
        // Appended before the result is looked at, so the output that came ahead of an error is
        // kept.
        r.Out.append(buf, int(sizeof buf - s.avail_out));
    } while (ret == Z_OK && (s.avail_in > 0 || s.avail_out == 0));
    r.Ok = ret == Z_STREAM_END;
    if (!r.Ok && s.msg)
        r.Text = QString::fromLatin1(s.msg);
    inflateEnd(&s);
    return r;
}

// Runs our inflater and turns its exceptions into a class name and a text to compare. An exception
// of some other type is not caught here and fails the test through gtest.
TResult OurInflate(const QByteArray &raw)
{
    TResult r;
    TBytesStream src(raw);
    // Declared outside the try block so that it outlives an exception and its partial content can
    // still be read below.
    TBytesStream dst;
    try {
        TZpCompressionDeflate().Expand(&src, &dst);
        r.Ok = true;
    } catch (const EZpBinaryTree &e) {
        r.Class = "EZpBinaryTree";
        r.Text = e.Message;
    } catch (const EZpWriteBufferForStream &e) {
        r.Class = "EZpWriteBufferForStream";
        r.Text = e.Message;
    } catch (const EZpCompressionDeflate &e) {
        r.Class = "EZpCompressionDeflate";
        r.Text = e.Message;
    } catch (const EZpBitStream &e) {
        r.Class = "EZpBitStream";
        r.Text = e.Message;
    }
    r.Out = dst.Bytes();
    return r;
}

// ---- zlib-compressed corpora: every level and strategy ------------------------------------------

struct TStrategy
{
    const char *Name;
    int Value;
};
// The position in this table is the third parameter of InflateCorpusTest. A new entry also needs
// the upper end of the last Range raised from 5, and its name must be valid inside a test name.
const TStrategy Strategies[] = {{"default", Z_DEFAULT_STRATEGY}, {"filtered", Z_FILTERED},
                                {"huffman_only", Z_HUFFMAN_ONLY}, {"rle", Z_RLE}, {"fixed", Z_FIXED}};

// The parameters are the corpus index, the compression level and the index into Strategies.
// Indexes keep the corpora themselves out of the parameter values that gtest copies and prints.
class InflateCorpusTest : public ::testing::TestWithParam<std::tuple<size_t, int, int>>
{
};

TEST_P(InflateCorpusTest, DecodesWhatZlibWrites)
{
    const auto [corpusIndex, level, strategyIndex] = GetParam();
    // The instantiation uses nine indexes whatever the machine holds: seven made corpora and two
    // optional files. An index without a corpus is skipped and not failed.
    if (corpusIndex >= Corpora().size())
        GTEST_SKIP() << "file not on this machine";
    const TCorpus &corpus = Corpora()[corpusIndex];
    const QByteArray raw = ZlibDeflate(corpus.Data, level, Strategies[strategyIndex].Value);
    const TResult r = OurInflate(raw);
    ASSERT_TRUE(r.Ok) << r.Class.toStdString() << ": " << r.Text.toStdString();
    EXPECT_EQ(r.Out.size(), corpus.Data.size());
    // The comparison is wrapped in EXPECT_TRUE so that a mismatch does not print two arrays of up
    // to 200000 bytes. The size check above already gives a readable hint.
    EXPECT_TRUE(r.Out == corpus.Data);
}

// Range excludes its end, so this makes 9 x 10 x 5 = 450 tests, with levels 0 to 9. Level 0 makes
// zlib write stored blocks only.
INSTANTIATE_TEST_SUITE_P(
    LevelsAndStrategies, InflateCorpusTest,
    ::testing::Combine(::testing::Range<size_t>(0, 9), ::testing::Range(0, 10), ::testing::Range(0, 5)),
    [](const ::testing::TestParamInfo<InflateCorpusTest::ParamType> &info) {
        const size_t c = std::get<0>(info.param);
        // gtest needs a unique name for each parameter, also for a corpus that is absent, hence
        // the fallback such as "corpus8". A full name reads "text_level6_default".
        const std::string name = c < Corpora().size() ? Corpora()[c].Name : "corpus" + std::to_string(c);
        return name + "_level" + std::to_string(std::get<1>(info.param)) + "_" +
               Strategies[std::get<2>(info.param)].Name;
    });

// Small windows and memory levels make zlib choose other block shapes and code sets.
TEST(InflateZlibTest, WindowAndMemoryLevelsDecodeIdentically)
{
    // The mixed corpus has 40000 bytes of text, 30000 random and 60000 repetitive ones, so one
    // stream brings together data that compresses well and data that does not.
    const QByteArray data = Corpora()[6].Data;
    for (int windowBits : {9, 12, 15})
        for (int memLevel : {1, 5, 9}) {
            SCOPED_TRACE(testing::Message() << "window " << windowBits << " memLevel " << memLevel);
            // The window bits are negated for the raw form. Expand gets only the streams and is
            // not told the window size; with 9 bits the distances simply stay within 512.
            const TResult r = OurInflate(ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY, -windowBits, memLevel));
            ASSERT_TRUE(r.Ok) << r.Text.toStdString();
            EXPECT_TRUE(r.Out == data);
        }
}

// Many small blocks: zlib's Z_FULL_FLUSH/Z_SYNC_FLUSH points leave empty stored blocks between
// dynamic and fixed ones.
TEST(InflateZlibTest, FlushPointsAndMixedBlocksDecode)
{
    const QByteArray data = Corpora()[6].Data;
    z_stream s{};
    ASSERT_EQ(deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray raw;
    char buf[65536];
    std::mt19937 rng(9);
    int pos = 0;
    while (pos < data.size()) {
        // Pieces of 1 to 5000 bytes, the last one cut to what is left.
        const int n = std::min(int(rng() % 5000) + 1, int(data.size()) - pos);
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()) + pos);
        s.avail_in = uInt(n);
        pos += n;
        // Z_FINISH goes with the last piece only. The other pieces end in a flush: both kinds
        // byte-align the output, and Z_FULL_FLUSH also keeps later matches from reaching back
        // across that point.
        const int flush = pos == data.size() ? Z_FINISH : (rng() % 2 ? Z_SYNC_FLUSH : Z_FULL_FLUSH);
        if (rng() % 3 == 0) {
            // Changing parameters may flush a block: keep what it writes.
            s.next_out = reinterpret_cast<Bytef *>(buf);
            s.avail_out = sizeof buf;
            // The input pointer is already set, so a change of settings may compress the piece
            // just supplied under the old ones. The 64 KB buffer leaves ample room for that, since
            // a piece has at most 5000 bytes and deflateParams reports Z_BUF_ERROR when space is
            // short.
            ASSERT_EQ(deflateParams(&s, int(rng() % 10), rng() % 2 ? Z_FIXED : Z_DEFAULT_STRATEGY), Z_OK);
            raw.append(buf, int(sizeof buf - s.avail_out));
        }
        // A buffer that comes back full may hide pending output, so zlib wants to be called again
        // with the same flush value until some space stays free.
        do {
            s.next_out = reinterpret_cast<Bytef *>(buf);
            s.avail_out = sizeof buf;
            deflate(&s, flush);
            raw.append(buf, int(sizeof buf - s.avail_out));
        } while (s.avail_out == 0);
    }
    deflateEnd(&s);
    const TResult r = OurInflate(raw);
    ASSERT_TRUE(r.Ok) << r.Text.toStdString();
    EXPECT_TRUE(r.Out == data);
}

// ---- hand-made streams: accepted forms ---------------------------------------------------------

struct TStreamCase
{
    const char *Name;
    // A function pointer, so the stream is built when the test runs and not while gtest registers
    // the cases.
    QByteArray (*Make)();
};

// An end block without data is legal. The stream is 00 03 00 FC FF 'a' 'b' 'c' and then 01 00 00
// FF FF: the second length is 0 and its complement FFFF.
QByteArray EmptyFinalStored()
{
    TBitWriter w;
    StoredBlock(w, false, "abc");
    StoredBlock(w, true, {});
    return w.Finish();
}

// One literal and then the longest match at the shortest distance. Match picks symbol 285 for 258
// (no extra bits) and distance code 0, and the copy reads bytes that it has itself just written.
QByteArray Length258AtDistance1()
{
    TBitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    TBlockWriter b(w);
    b.Literal('q');
    b.Match(258, 1);
    b.End();
    return w.Finish();
}

// The two stored blocks hold 30000 + 2768 = 32768 bytes, so the first match starts at the very
// first byte of output. Distance 32768 is code 29 with base 24577 and the 13 extra bits all set
// (8191). Distance32768TooEarly is the same with one byte less.
QByteArray Distance32768()
{
    TBitWriter w;
    const QByteArray data = RandomCorpus(32768, 11);
    StoredBlock(w, false, data.left(30000));
    StoredBlock(w, false, data.mid(30000));
    w.Bits(1, 1);
    w.Bits(1, 2);
    TBlockWriter b(w);
    b.Match(258, 32768);
    b.Match(3, 32768);
    b.End();
    return w.Finish();
}

// Code 16 repeats the last literal/length length into the distance lengths.
QByteArray RepeatAcrossCodeSets()
{
    // Both sets are complete. Literals: 256 codes of 9 bits fill one half and two codes of 2 bits
    // the other. Distances: 3/4 + 2/8 = 1. Any change to a length must keep these sums at 1.
    std::vector<int> lit(258, 9);
    lit[256] = 2;
    lit[257] = 2;
    const std::vector<int> dist = {2, 2, 2, 3, 3};
    std::vector<TLengthItem> items;
    for (int s = 0; s < 256; ++s)
        items.push_back({9});
    items.push_back({2});     // 256
    items.push_back({16, 1}); // 4 more: 257 and distances 0, 1, 2
    items.push_back({3});
    items.push_back({3});
    // Four codes of 2 bits, one for each symbol that the items use (2, 3, 9 and 16), again make a
    // complete code.
    std::vector<int> cl(19, 0);
    cl[2] = 2;
    cl[3] = 2;
    cl[9] = 2;
    cl[16] = 2;
    TBitWriter w;
    // The items give 256 + 1 + 4 + 2 = 263 lengths, which must equal 258 + 5. A decoder that
    // handled the two sets apart would find the repeat running past the end of the first.
    DynamicHeader(w, true, 258, 5, cl, items);
    TBlockWriter b(w);
    b.SetCodes(lit, dist);
    b.Literal('A');
    b.Literal('B');
    // "AB" grows to "ABABA" here, and the match at distance 1 then adds "AAA".
    b.Match(3, 2);
    b.Match(3, 1);
    b.End();
    return w.Finish();
}

// A zero run of code 18 covers the last literal/length lengths and the first distance lengths.
QByteArray ZeroRunCrossesIntoDistances()
{
    std::vector<int> lit(270, 0);
    for (int s = 0; s < 260; ++s)
        lit[size_t(s)] = 8;
    // The 260 codes do not fit in the 256 slots of 8 bits. Giving eight of them 9 bits frees four
    // slots: 252/256 + 8/512 = 1.
    for (int s : {int('a'), int('b'), int('c'), int('d'), 256, 257, 258, 259})
        lit[size_t(s)] = 9;
    std::vector<TLengthItem> items;
    for (int s = 0; s < 260; ++s)
        items.push_back({lit[size_t(s)]});
    items.push_back({18, 15 - 11}); // 260..269 and distance codes 0..4
    items.push_back({1});           // distance code 5
    items.push_back({1});           // distance code 6
    std::vector<int> cl(19, 0);
    // No item uses symbol 0, since the zeros come from the run. Its code is needed to make the set
    // complete: 2/8 + 3/4 = 1.
    cl[0] = 3;
    cl[1] = 3;
    cl[8] = 2;
    cl[9] = 2;
    cl[18] = 2;
    TBitWriter w;
    // 260 + 15 + 2 = 277 lengths, equal to 270 + 7.
    DynamicHeader(w, true, 270, 7, cl, items);
    std::vector<int> d(7, 0);
    d[5] = 1;
    d[6] = 1;
    TBlockWriter b(w);
    b.SetCodes(lit, d);
    for (char c : QByteArray("hello, world"))
        b.Literal(uint8_t(c));
    b.Match(4, 7); // distance code 5: base 7, one extra bit
    // Distance 8 is code 5 again, with its extra bit set. The whole output is "hello, world", then
    // ", wo", then "orl".
    b.Match(3, 8);
    b.End();
    return w.Finish();
}

// One distance code of length 1 is a legal (incomplete) code.
QByteArray SingleDistanceCode()
{
    std::vector<int> lit(257, 0);
    // Lengths 1, 2 and 2 make a complete literal code, so the single distance code is the one
    // unusual thing in this stream.
    lit['x'] = 1;
    lit[256] = 2;
    lit.resize(258);
    lit[257] = 2; // length 3
    std::vector<int> cl(19, 0);
    cl[0] = 2;
    cl[1] = 2;
    cl[2] = 2;
    cl[18] = 2;
    std::vector<TLengthItem> items;
    items.push_back({18, 120 - 11 - 0});   // symbols 0..119 zero (x is 120)
    items.push_back({1});                  // 'x'
    // The 135 zeros from 121 to 255 would fit in one run, whose limit is 138. Sent as 127 + 8 they
    // use the plain symbol 0 as well.
    items.push_back({18, 127 - 11});       // 121..247 zero
    items.push_back({0});                  // 248..255 zero, one at a time
    for (int i = 0; i < 7; ++i)
        items.push_back({0});
    items.push_back({2}); // 256
    items.push_back({2}); // 257
    items.push_back({1}); // the only distance code
    TBitWriter w;
    DynamicHeader(w, true, 258, 1, cl, items);
    TBlockWriter b(w);
    b.SetCodes(lit, std::vector<int>{1});
    b.Literal('x');
    b.Match(3, 1);
    b.End();
    return w.Finish();
}

// 65535 is the most that the 16-bit length field can say. 200000 bytes give three full blocks and
// one of 3395, and only that last one gets the final flag, at position 196605.
QByteArray ManyStoredBlocks()
{
    TBitWriter w;
    const QByteArray data = RandomCorpus(200000, 12);
    for (int pos = 0; pos < data.size(); pos += 65535)
        StoredBlock(w, pos + 65535 >= data.size(), data.mid(pos, 65535));
    return w.Finish();
}

// Decoding ends with the final block, whatever follows it. Both decoders must return "end" and
// take no notice of the two extra bytes.
QByteArray TrailingBytesAfterFinalBlock()
{
    TBitWriter w;
    StoredBlock(w, true, "end");
    w.Byte(0xFF);
    w.Byte(0x07);
    return w.Finish();
}

class InflateAcceptTest : public ::testing::TestWithParam<TStreamCase>
{
};

// zlib is asked first: if it refuses, the hand-made stream itself is wrong and our result would
// say nothing.
TEST_P(InflateAcceptTest, DecodesLikeZlib)
{
    const QByteArray raw = GetParam().Make();
    const TResult z = ZlibInflate(raw);
    ASSERT_TRUE(z.Ok) << "zlib refuses the case: " << z.Text.toStdString();
    const TResult r = OurInflate(raw);
    ASSERT_TRUE(r.Ok) << r.Class.toStdString() << ": " << r.Text.toStdString();
    // Shows the first 100 bytes as hex, so a mismatch near the start can be read in the log. The
    // next check covers the whole output.
    EXPECT_EQ(r.Out.toHex().left(200).toStdString(), z.Out.toHex().left(200).toStdString());
    EXPECT_TRUE(r.Out == z.Out);
}

// A maker runs only if it is listed here, and its name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(HandMade, InflateAcceptTest,
                         ::testing::Values(TStreamCase{"EmptyFinalStored", EmptyFinalStored},
                                           TStreamCase{"Length258AtDistance1", Length258AtDistance1},
                                           TStreamCase{"Distance32768", Distance32768},
                                           TStreamCase{"RepeatAcrossCodeSets", RepeatAcrossCodeSets},
                                           TStreamCase{"ZeroRunCrossesIntoDistances", ZeroRunCrossesIntoDistances},
                                           TStreamCase{"SingleDistanceCode", SingleDistanceCode},
                                           TStreamCase{"ManyStoredBlocks", ManyStoredBlocks},
                                           TStreamCase{"TrailingBytesAfterFinalBlock", TrailingBytesAfterFinalBlock}),
                         [](const auto &info) { return std::string(info.param.Name); });

// Checks against a fixed value instead of zlib: one literal and 258 copies make 259 bytes.
TEST(InflateAcceptTest, Length258AtDistance1RepeatsTheByte)
{
    const TResult r = OurInflate(Length258AtDistance1());
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Out == QByteArray(259, 'q'));
}

// ---- hand-made streams: refused forms ----------------------------------------------------------

struct TErrorCase
{
    const char *Name;
    // Must give a stream that zlib refuses as well; the test checks that too.
    QByteArray (*Make)();
    // The name of the exception class as OurInflate spells it. It tells which layer has to notice
    // the fault: tree, write buffer, bit stream or the inflater itself.
    const char *Class;
    // Compared character for character, so spelling, spaces and exclamation marks count.
    const char *Text;
};

// Writes the final flag and block type 1, the fixed codes. The empty return value is not used by
// the callers.
QByteArray FixedHeader(TBitWriter &w)
{
    w.Bits(1, 1);
    w.Bits(1, 2);
    return {};
}

// Type 3 is reserved. The whole stream is the single byte 07: the final flag plus 3 in the next
// two bits.
QByteArray BlockType3()
{
    TBitWriter w;
    w.Bits(1, 1);
    w.Bits(3, 2);
    return w.Finish();
}

QByteArray StoredWrongNlen()
{
    TBitWriter w;
    // One call writes the final flag and type 0, as the lowest bit goes first.
    w.Bits(1, 3);
    w.AlignByte();
    w.Bits(5, 16);
    // The complement of 5 would be FFFA. Only one data byte follows although the length says 5, so
    // the expected error appears only if the two fields are compared before the data is read.
    w.Bits(0x1234, 16);
    w.Byte('a');
    return w.Finish();
}

// The fixed distance code has 32 codes of 5 bits, but 30 and 31 stand for no distance. Symbol 257
// has no extra bits, so the distance code follows it directly. As a template, each value gives a
// plain function that fits TErrorCase::Make.
template <int Code>
QByteArray FixedDistanceCode()
{
    TBitWriter w;
    FixedHeader(w);
    TBlockWriter b(w);
    b.Literal('a');
    b.LiteralSymbol(257);
    b.DistanceSymbol(Code);
    b.End();
    return w.Finish();
}

// Symbols 286 and 287 have codes in the fixed set but no length. Taken as a length, 286 would be
// index 29 of a table that ends at 28.
template <int Symbol>
QByteArray FixedLiteralSymbol()
{
    TBitWriter w;
    FixedHeader(w);
    TBlockWriter b(w);
    b.Literal('a');
    b.LiteralSymbol(Symbol);
    b.End();
    return w.Finish();
}

// Five bits can say up to 288 codes, while 286 is the limit. No items follow, so the count has to
// be refused before any length is read, or the error would be the end of data.
QByteArray TooManyLiteralCodes()
{
    TBitWriter w;
    DynamicHeader(w, true, 287, 1, UniformCodeLengthCode(), {});
    return w.Finish();
}

// The same for distances: the field can say up to 32, and 30 is the limit.
QByteArray TooManyDistanceCodes()
{
    TBitWriter w;
    DynamicHeader(w, true, 257, 31, UniformCodeLengthCode(), {});
    return w.Finish();
}

// 257 literal/length lengths of 8 bits: 257 codes in a space for 256.
QByteArray OversubscribedLiterals()
{
    TBitWriter w;
    std::vector<int> lengths(257, 8);
    // The item list covers both sets, so the 258th length belongs to the only distance code.
    // SingleDistanceCode shows that this form is accepted, which leaves the literals as the sole
    // fault.
    lengths.push_back(1);
    // UniformCodeLengthCode gives each symbol from 0 to 18 a code, so PlainItems can send whatever
    // lengths a case needs.
    DynamicHeader(w, true, 257, 1, UniformCodeLengthCode(), PlainItems(lengths));
    return w.Finish();
}

// 'a' and the end code with 2 bits each: half the space is unused.
QByteArray IncompleteLiterals()
{
    std::vector<int> lengths(257, 0);
    lengths['a'] = 2;
    lengths[256] = 2;
    lengths.push_back(1);
    TBitWriter w;
    DynamicHeader(w, true, 257, 1, UniformCodeLengthCode(), PlainItems(lengths));
    return w.Finish();
}

// A code-length code with a single code is refused even though it is of length 1.
QByteArray SingleCodeLengthCode()
{
    std::vector<int> cl(19, 0);
    // The exception made for a single distance code does not hold here. The items are left out
    // because building this tree must fail before one is read.
    cl[8] = 1;
    TBitWriter w;
    DynamicHeader(w, true, 257, 1, cl, {});
    return w.Finish();
}

QByteArray RepeatWithoutPrevious()
{
    TBitWriter w;
    // Code 16 repeats the previous length, and as the first item it has none.
    std::vector<TLengthItem> items = {{16, 0}};
    DynamicHeader(w, true, 257, 1, UniformCodeLengthCode(), items);
    return w.Finish();
}

QByteArray RepeatPastTheEnd()
{
    std::vector<TLengthItem> items;
    for (int i = 0; i < 256; ++i)
        items.push_back({8});
    items.push_back({8}); // 256: over-subscribed anyway, but the repeat is seen first
    // The run is 11 + 20 = 31 zeros, but after 257 of the 258 lengths there is room for one. Had
    // the trees been built first, the error would be of class EZpBinaryTree.
    items.push_back({18, 20});
    TBitWriter w;
    DynamicHeader(w, true, 257, 1, UniformCodeLengthCode(), items);
    return w.Finish();
}

QByteArray NoEndOfBlockCode()
{
    std::vector<int> lengths(257, 0);
    // Two codes of 1 bit are a complete set, so the tree itself could be built. The only fault is
    // that symbol 256 has no code and the block could never end.
    lengths['a'] = 1;
    lengths['b'] = 1;
    lengths.push_back(1);
    TBitWriter w;
    DynamicHeader(w, true, 257, 1, UniformCodeLengthCode(), PlainItems(lengths));
    return w.Finish();
}

QByteArray DistanceBeyondOutput()
{
    TBitWriter w;
    FixedHeader(w);
    TBlockWriter b(w);
    b.Literal('a');
    // Only one byte of output exists, so distance 2 points before its start. The stream's codes
    // are all valid, and the write buffer is what refuses it.
    b.Match(3, 2);
    b.End();
    return w.Finish();
}

QByteArray Distance32768TooEarly()
{
    TBitWriter w;
    // One byte short of the 32768 that the match below needs.
    StoredBlock(w, false, RandomCorpus(32767, 13));
    FixedHeader(w);
    TBlockWriter b(w);
    b.Match(3, 32768);
    b.End();
    return w.Finish();
}

// All distance lengths zero, then a length symbol.
QByteArray LengthWithoutDistanceCodes()
{
    std::vector<int> lengths(258, 0);
    lengths['a'] = 1;
    lengths[256] = 2;
    lengths[257] = 2;
    // The only distance length is 0. The header itself is legal, for a block of literals alone, so
    // the error has to come when symbol 257 asks for a distance.
    lengths.push_back(0);
    TBitWriter w;
    DynamicHeader(w, true, 258, 1, UniformCodeLengthCode(), PlainItems(lengths));
    TBlockWriter b(w);
    std::vector<int> lit(lengths.begin(), lengths.begin() + 258);
    // The distance code given to the writer does not appear in the stream, as no distance symbol
    // is written; SetCodes just takes both lists.
    b.SetCodes(lit, {1});
    b.Literal('a');
    b.LiteralSymbol(257);
    // Filler bits, so that the decoder meets the empty tree and not the end of the data.
    w.Bits(0, 8);
    return w.Finish();
}

// The only distance code is 0; the stream sends the unused code 1.
QByteArray UnusedHalfOfSingleCode()
{
    std::vector<int> lengths(258, 0);
    lengths['a'] = 1;
    lengths[256] = 2;
    lengths[257] = 2;
    lengths.push_back(1);
    TBitWriter w;
    DynamicHeader(w, true, 258, 1, UniformCodeLengthCode(), PlainItems(lengths));
    TBlockWriter b(w);
    std::vector<int> lit(lengths.begin(), lengths.begin() + 258);
    b.SetCodes(lit, {1});
    b.Literal('a');
    b.LiteralSymbol(257);
    // Written as a raw bit, because the writer's distance set has no code that starts with 1. The
    // zeros after it keep the end of data out of the way.
    w.Bits(1, 1);
    w.Bits(0, 8);
    return w.Finish();
}

// The block is whole but not marked final, so the decoder looks for another header and finds
// nothing.
QByteArray MissingFinalBlock()
{
    TBitWriter w;
    StoredBlock(w, false, "abc");
    return w.Finish();
}

QByteArray TruncatedInStoredData()
{
    TBitWriter w;
    StoredBlock(w, true, "abcdef");
    // Cuts off "ef" while the length field still says 6.
    return w.Finish().chopped(2);
}

QByteArray TruncatedInCodes()
{
    // The end code has at most 15 bits and the padding at most 7, so dropping 3 bytes always
    // removes the whole end code.
    return ZlibDeflate(TextCorpus(5000, 3), 9, Z_DEFAULT_STRATEGY).chopped(3);
}

class InflateErrorTest : public ::testing::TestWithParam<TErrorCase>
{
};

// The refusal by zlib shows that the case is really invalid; its own text is not compared. Class
// and text are then checked against the table.
TEST_P(InflateErrorTest, RefusedLikeZlibWithOurText)
{
    const QByteArray raw = GetParam().Make();
    const TResult z = ZlibInflate(raw);
    EXPECT_FALSE(z.Ok) << "zlib accepts the case";
    const TResult r = OurInflate(raw);
    ASSERT_FALSE(r.Ok);
    EXPECT_EQ(r.Class.toStdString(), GetParam().Class);
    EXPECT_EQ(r.Text.toStdString(), GetParam().Text);
}

// Class and text together pin down the order in which the inflater checks a stream. Moving a check
// earlier or later can change which error is seen for the same bytes.
INSTANTIATE_TEST_SUITE_P(
    HandMade, InflateErrorTest,
    ::testing::Values(
        TErrorCase{"BlockType3", BlockType3, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE (invalid block type) ."},
        TErrorCase{"StoredWrongNlen", StoredWrongNlen, "EZpCompressionDeflate", "Corrupted compressed stream for DEFLATE."},
        TErrorCase{"FixedDistance30", FixedDistanceCode<30>, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"FixedDistance31", FixedDistanceCode<31>, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"FixedLiteral286", FixedLiteralSymbol<286>, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"FixedLiteral287", FixedLiteralSymbol<287>, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"TooManyLiteralCodes", TooManyLiteralCodes, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"TooManyDistanceCodes", TooManyDistanceCodes, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"OversubscribedLiterals", OversubscribedLiterals, "EZpBinaryTree", "Tree creation error!"},
        TErrorCase{"IncompleteLiterals", IncompleteLiterals, "EZpBinaryTree", "Tree creation error!"},
        TErrorCase{"SingleCodeLengthCode", SingleCodeLengthCode, "EZpBinaryTree", "Tree creation error!"},
        TErrorCase{"RepeatWithoutPrevious", RepeatWithoutPrevious, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"RepeatPastTheEnd", RepeatPastTheEnd, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"NoEndOfBlockCode", NoEndOfBlockCode, "EZpCompressionDeflate",
                   "Corrupted compressed stream for DEFLATE!!!!"},
        TErrorCase{"DistanceBeyondOutput", DistanceBeyondOutput, "EZpWriteBufferForStream",
                   "Cannot move behind buffer begining!"},
        TErrorCase{"Distance32768TooEarly", Distance32768TooEarly, "EZpWriteBufferForStream",
                   "Cannot move behind buffer begining!"},
        TErrorCase{"LengthWithoutDistanceCodes", LengthWithoutDistanceCodes, "EZpBinaryTree", "Tree is empty!"},
        TErrorCase{"UnusedHalfOfSingleCode", UnusedHalfOfSingleCode, "EZpBinaryTree", "Invalid data for this tree!"},
        TErrorCase{"MissingFinalBlock", MissingFinalBlock, "EZpBitStream", "Unexpected end of compressed data!"},
        TErrorCase{"TruncatedInStoredData", TruncatedInStoredData, "EZpBitStream", "Unexpected end of compressed data!"},
        TErrorCase{"TruncatedInCodes", TruncatedInCodes, "EZpBitStream", "Unexpected end of compressed data!"}),
    [](const auto &info) { return std::string(info.param.Name); });

// Every proper prefix of a stream is incomplete; zlib agrees and neither hands out a result.
TEST(InflateErrorTest, EveryPrefixIsRefused)
{
    QByteArray data = TextCorpus(3000, 21) + RandomCorpus(500, 22);
    TBitWriter w;
    StoredBlock(w, false, "stored");
    QByteArray raw = w.Finish();
    z_stream s{};
    ASSERT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray z(100000, '\0');
    s.next_in = reinterpret_cast<Bytef *>(data.data());
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(z.data());
    s.avail_out = uInt(z.size());
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    z.truncate(int(s.total_out));
    deflateEnd(&s);
    // Bytes of a stored block start byte-aligned, so a zlib stream can follow it directly.
    raw += z;
    // The complete stream has to pass in both decoders first. Otherwise the loop below would
    // succeed with a stream that was broken from the start.
    ASSERT_TRUE(ZlibInflate(raw).Ok);
    ASSERT_TRUE(OurInflate(raw).Ok);
    // Begins with the empty input and stops one byte before the full length.
    for (int len = 0; len < raw.size(); ++len) {
        const QByteArray prefix = raw.left(len);
        ASSERT_FALSE(ZlibInflate(prefix).Ok) << len;
        const TResult r = OurInflate(prefix);
        ASSERT_FALSE(r.Ok) << "prefix of " << len << " bytes accepted";
    }
}

// Damaged streams: we accept exactly when zlib does, and then with the same bytes.
TEST(InflateErrorTest, DamagedStreamsAgreeWithZlib)
{
    std::mt19937 rng(77);
    // Five starting streams: three of the default strategy at different levels, one with fixed
    // codes and one with run-length matches only.
    std::vector<QByteArray> seeds;
    for (int level : {1, 6, 9})
        seeds.push_back(ZlibDeflate(Corpora()[6].Data.left(20000), level, Z_DEFAULT_STRATEGY));
    seeds.push_back(ZlibDeflate(TextCorpus(4000, 8), 6, Z_FIXED));
    seeds.push_back(ZlibDeflate(RepetitiveCorpus(8000, 8), 6, Z_RLE));
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray raw = seeds[rng() % seeds.size()];
        const int flips = 1 + int(rng() % 3);
        for (int k = 0; k < flips; ++k) {
            // The damage stays in the first 200 bytes, where the block header and its code lengths
            // lie, so many flips change the codes themselves. Two flips may hit the same bit and
            // cancel out, and the stream is then valid again.
            const int pos = int(rng() % uint32_t(std::min<qsizetype>(raw.size(), 200)));
            raw[pos] = char(raw[pos] ^ char(1 << (rng() % 8)));
        }
        const TResult z = ZlibInflate(raw);
        const TResult r = OurInflate(raw);
        // When both refuse, only the verdict is compared; the partial output and the reasons may
        // differ.
        ASSERT_EQ(r.Ok, z.Ok) << "round " << round << ": zlib " << z.Text.toStdString() << " / ours "
                              << r.Text.toStdString();
        if (z.Ok) {
            ++accepted;
            ASSERT_TRUE(r.Out == z.Out) << "round " << round;
        }
    }
    // Stored in gtest's report only. It tells how many rounds really compared output, as a refused
    // stream checks the verdict alone.
    RecordProperty("accepted", accepted);
}

// ---- the parts on their own -----------------------------------------------------------------

// What was decoded before a fault is in the destination when the exception arrives.
TEST(InflateStreamTest, OutputBeforeFaultReachesDestination)
{
    TBitWriter w;
    StoredBlock(w, false, "hello");
    // A final block of the reserved type 3 follows the intact one and causes the fault.
    w.Bits(1, 1);
    w.Bits(3, 2);
    const TResult r = OurInflate(w.Finish());
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Out, QByteArray("hello"));
}

// The source is read from its position; output goes after what the destination holds.
TEST(InflateStreamTest, ReadsFromPositionAndAppends)
{
    const QByteArray data = TextCorpus(10000, 4);
    TBytesStream src("JUNK" + ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY));
    // Skips the four bytes of "JUNK". A decoder that went back to the start would read them as a
    // block header.
    src.SetPosition(4);
    TBytesStream dst("head");
    // Moves to the end so that the output follows "head" instead of overwriting it.
    dst.Seek(0, soEnd);
    TZpCompressionDeflate().Expand(&src, &dst);
    EXPECT_TRUE(dst.Bytes() == "head" + data);
}

// A source that hands out a few bytes per read exercises every refill path.
class TTrickleStream : public TBytesStream
{
public:
    using TBytesStream::TBytesStream;
    // Returns 1 to 7 bytes in turn, never more than asked for. A reader that takes a short read
    // for the end of the source would stop too early.
    qint64 Read(void *Buffer, qint64 Count) override
    {
        return TBytesStream::Read(Buffer, std::min<qint64>(Count, 1 + (FCalls++ % 7)));
    }

private:
    int FCalls = 0;
};

TEST(InflateStreamTest, ShortReadsOfTheSourceDecodeAlike)
{
    const QByteArray data = Corpora()[6].Data;
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        // Level 0 gives stored blocks, whose data is copied in bulk, while level 6 below goes
        // through the codes bit by bit. Each has its own source, since decoding uses it up.
        TTrickleStream src(ZlibDeflate(data, 0, strategy));
        TBytesStream dst;
        TZpCompressionDeflate().Expand(&src, &dst);
        EXPECT_TRUE(dst.Bytes() == data);
        TTrickleStream src2(ZlibDeflate(data, 6, strategy));
        TBytesStream dst2;
        TZpCompressionDeflate().Expand(&src2, &dst2);
        EXPECT_TRUE(dst2.Bytes() == data);
    }
}

// Makes the time field reachable from the test. The value -1 cannot come from a measurement, so a
// value of 0 or more later proves that Expand wrote it.
class TTimedDeflate : public TZpCompressionDeflate
{
public:
    void Poison() { FTimeOfLastOperationMS = -1; }
};

TEST(InflateStreamTest, TimeIsRecordedAfterAFailureToo)
{
    TTimedDeflate d;
    d.Poison();
    // The reserved block type makes Expand throw, and the time must have been stored on that way
    // out too.
    TBytesStream src(BlockType3());
    TBytesStream dst;
    EXPECT_THROW(d.Expand(&src, &dst), EZpCompressionDeflate);
    EXPECT_GE(d.TimeOfLastOperationMS(), 0);
}

TEST(InflateStreamTest, StoredMethodCopiesTheWholeSourceFromItsStart)
{
    const QByteArray data = RandomCorpus(1500000, 5);
    TBytesStream src(data);
    // Unlike the deflate method, this one ignores the source's position: the result must hold the
    // 700 bytes before it as well.
    src.SetPosition(700);
    TBytesStream dst("x");
    dst.Seek(0, soEnd);
    TZpCompressionNone().Expand(&src, &dst);
    EXPECT_TRUE(dst.Bytes() == "x" + data);
}

TEST(WriteBufferTest, ReferencesReachExactlyOneWindowBack)
{
    TBytesStream dst;
    // Five windows and 123 bytes, so the buffer has to write out and move its window several times
    // during one call.
    const QByteArray data = RandomCorpus(65536 * 5 + 123, 6);
    QByteArray expected = data;
    {
        TZpWriteBufferForStream out(&dst, 65536);
        out.CopyStringFromBuffer(reinterpret_cast<const uint8_t *>(data.constData()), int(data.size()));
        EXPECT_EQ(out.Limit(), 65536);
        out.CopyString(65536, 300); // from a window that was moved to the front of the buffer
        expected += expected.mid(expected.size() - 65536, 300);
        // 65536 back is the last distance allowed, and one more is refused. The refused calls must
        // leave the buffer as it was, because the copies below continue from the same state.
        EXPECT_THROW(out.CopyString(65537, 1), EZpWriteBufferForStream);
        try {
            out.CopyString(65537, 1);
        } catch (const EZpWriteBufferForStream &e) {
            EXPECT_EQ(e.Message, "Cannot move behind buffer begining!");
        }
        try {
            // The count has to be refused before the null pointer is used.
            out.CopyStringFromBuffer(nullptr, -1);
            ADD_FAILURE();
        } catch (const EZpWriteBufferForStream &e) {
            EXPECT_EQ(e.Message, "Cannot copy negative count of bytes!");
        }
        // A run across the point where the buffer is full, longer than its distance.
        for (int i = 0; i < 2000; ++i) {
            // 2000 rounds of 257 bytes are 514000 bytes, so these copies cross the buffer's end
            // again and again at different offsets.
            out.CopyString(3, 257);
            // The expected bytes are built one at a time because length 257 exceeds distance 3:
            // later bytes repeat ones that this same copy has just added.
            for (int k = 0; k < 257; ++k)
                expected.append(expected[expected.size() - 3]);
        }
    } // freeing it writes out the rest
    EXPECT_EQ(dst.Size(), expected.size());
    EXPECT_TRUE(dst.Bytes() == expected);
}

TEST(WriteBufferTest, NothingToReferenceAtTheStart)
{
    TBytesStream dst;
    TZpWriteBufferForStream out(&dst, 65536);
    // With nothing written, even distance 1 is too far. The buffer stays usable afterwards, as the
    // next calls show.
    EXPECT_THROW(out.CopyString(1, 1), EZpWriteBufferForStream);
    out.WriteByte('a');
    out.CopyString(1, 3);
    // Needed because the buffer still exists when the destination is compared.
    out.Flush();
    EXPECT_EQ(dst.Bytes(), QByteArray("aaaa"));
}

struct TBitCase
{
    const char *Name;
    // Does the reads of one case on a fresh stream and folds their results into one number.
    std::function<uint32_t(TZpBitStream &)> Read;
    uint32_t Expected;
};

// Bytes B5 6C 01 80 ...: the first bits read are 1,0,1,0,1,1,0,1 (0xB5 from its lowest bit).
TEST(BitStreamTest, ReadFormsTable)
{
    const QByteArray bytes = QByteArray::fromHex("B56C0180FFEE12345678");
    // Two cases pack two results as first * 16 + second. With 0b101 the three bits match and are
    // consumed, so the next two give 0b10 and the total is 18. With 0b100 nothing is consumed and
    // the first two bits give 0b01. The last case skips 7 * 7 + 3 = 52 bits and reads from the
    // middle of byte 12: 0x6341.
    const std::vector<TBitCase> cases = {
        {"bit", [](TZpBitStream &s) { return uint32_t(s.ReadBit()); }, 1},
        {"2 bits", [](TZpBitStream &s) { return uint32_t(s.Read2Bits()); }, 0b01},
        {"3 bits", [](TZpBitStream &s) { return uint32_t(s.Read3Bits()); }, 0b101},
        {"4 bits", [](TZpBitStream &s) { return uint32_t(s.Read4Bits()); }, 0b0101},
        {"5 bits", [](TZpBitStream &s) { return uint32_t(s.Read5Bits()); }, 0b10101},
        {"7 bits", [](TZpBitStream &s) { return uint32_t(s.Read7Bits()); }, 0x35},
        {"5 bits MSB first", [](TZpBitStream &s) { return uint32_t(s.Read5BitsMSB()); }, 0b10101},
        {"25 bits", [](TZpBitStream &s) { return s.ReadVarLengthInt(25); }, 0x0016CB5},
        {"0 bits", [](TZpBitStream &s) { return s.ReadVarLengthInt(0); }, 0},
        {"word after one bit", [](TZpBitStream &s) { s.ReadBit(); return uint32_t(s.ReadWord()); }, 0x016C},
        {"word on a boundary", [](TZpBitStream &s) { return uint32_t(s.ReadWord()); }, 0x6CB5},
        {"skip then bits", [](TZpBitStream &s) { s.Read3Bits(); s.SkipRemainingBitsInByte(); return s.ReadVarLengthInt(8); }, 0x6C},
        {"MSB match consumes", [](TZpBitStream &s) { return uint32_t(s.ReadVarLengthIntMSBIfValueIsSame(3, 0b101)) * 16 + s.Read2Bits(); }, 16 + 0b10},
        {"MSB mismatch keeps", [](TZpBitStream &s) { return uint32_t(s.ReadVarLengthIntMSBIfValueIsSame(3, 0b100)) * 16 + s.Read2Bits(); }, 0b01},
        {"far word across buffer refills", [](TZpBitStream &s) { for (int i = 0; i < 7; ++i) s.Read7Bits(); s.Read3Bits(); return s.ReadVarLengthInt(16); }, 0x6341},
    };
    for (const TBitCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TBytesStream src(bytes);
        TZpBitStream in(&src, 4); // tiny buffer: refills all the time
        EXPECT_EQ(c.Read(in), c.Expected);
    }
}

TEST(BitStreamTest, ReadingPastTheEndRaises)
{
    // One byte holds exactly the 7 + 1 bits read first. The error must come with the ninth bit and
    // not before, even though the source is already used up.
    TBytesStream src(QByteArray::fromHex("FF"));
    TZpBitStream in(&src, 16);
    EXPECT_EQ(in.Read7Bits(), 0x7F);
    EXPECT_TRUE(in.ReadBit());
    EXPECT_THROW(in.ReadBit(), EZpBitStream);
}

// The example of RFC 1951 3.2.2: A..H with lengths 3,3,3,3,3,2,4,4.
TEST(BinaryTreeTest, CanonicalCodesOfTheRfcExample)
{
    TZpBinaryTree tree(8, 4);
    // A symbol is the position at which its length was added: the 2 belongs to symbol 5.
    for (int l : {3, 3, 3, 3, 3, 2, 4, 4})
        tree.AddBitLength(l);
    tree.DecodeLengthToCodesDeflate();
    // The only 2-bit code is 00. The 3-bit codes start at (0 + 1) << 1 = 010 and run to 110, and
    // the 4-bit ones at (010 + 5) << 1 = 1110.
    const struct
    {
        const char *Bits;
        uint32_t Symbol;
    } codes[] = {{"00", 5}, {"010", 0}, {"011", 1}, {"100", 2}, {"101", 3}, {"110", 4}, {"1110", 6}, {"1111", 7}};
    for (const auto &c : codes) {
        SCOPED_TRACE(c.Bits);
        tree.ResetPosition();
        // 99 is no symbol of this tree, so a walk that never sets the index is noticed.
        uint32_t index = 99;
        const std::string bits = c.Bits;
        // Each step but the last must report an inner node; only the last bit reaches a leaf.
        for (size_t i = 0; i < bits.size(); ++i)
            EXPECT_EQ(tree.MoveToIsLeaf(bits[i] == '1', index), i + 1 == bits.size());
        EXPECT_EQ(index, c.Symbol);
        // The same code through the table: codes go MSB first into an LSB-first stream.
        TBitWriter w;
        uint32_t code = 0;
        for (char b : bits)
            code = code << 1 | uint32_t(b == '1');
        // For 1110 the stream is the single byte 07, the rest of it padding. The lookup has to
        // work although hardly any bits follow the code.
        w.Code(code, int(bits.size()));
        TBytesStream src(w.Finish());
        TZpBitStream in(&src, 16);
        EXPECT_EQ(in.ReadCodeFromTree(tree), c.Symbol);
    }
}

TEST(BinaryTreeTest, BrokenCodesAreRefused)
{
    // A set is complete when the sum of 1/2^length is 1: lengths 1, 2, 3, 3 reach it, 1, 2, 3 stop
    // at 7/8 and 1, 2, 2, 3 come to 9/8. Besides that, an empty set is accepted, and a single code
    // of length 1 if AllowSingle is set.
    const struct
    {
        const char *Name;
        std::vector<int> Lengths;
        bool AllowSingle;
        const char *Text; // nullptr: accepted
    } cases[] = {
        {"two codes of length 1", {1, 1}, true, nullptr},
        {"three codes of length 1", {1, 1, 1}, true, "Tree creation error!"},
        {"single code of length 1", {0, 1, 0}, true, nullptr},
        {"single code where a full code is needed", {0, 1}, false, "Tree creation error!"},
        {"single code of length 2", {2, 0}, true, "Tree creation error!"},
        {"no codes", {0, 0, 0}, true, nullptr},
        {"lengths 1,2,3,3", {1, 2, 3, 3}, true, nullptr},
        {"lengths 1,2,3", {1, 2, 3}, true, "Tree creation error!"},
        {"lengths 1,2,2,3", {1, 2, 2, 3}, true, "Tree creation error!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TZpBinaryTree tree(4, 15);
        tree.AllowSingleCode = c.AllowSingle;
        for (int l : c.Lengths)
            tree.AddBitLength(l);
        if (!c.Text) {
            EXPECT_NO_THROW(tree.DecodeLengthToCodesDeflate());
            continue;
        }
        try {
            tree.DecodeLengthToCodesDeflate();
            ADD_FAILURE() << "accepted";
        } catch (const EZpBinaryTree &e) {
            EXPECT_EQ(e.Message.toStdString(), c.Text);
        }
    }
}

TEST(BinaryTreeTest, EmptyTreeAndMissingChild)
{
    TZpBinaryTree tree(4, 15);
    tree.SetExactLength(3);
    // Building a tree without codes succeeds. The error comes at ResetPosition, when someone wants
    // to decode with it, which is what LengthWithoutDistanceCodes relies on.
    tree.DecodeLengthToCodesDeflate();
    try {
        tree.ResetPosition();
        ADD_FAILURE();
    } catch (const EZpBinaryTree &e) {
        EXPECT_EQ(e.Message, "Tree is empty!");
    }
    // The same tree object is filled and built again. Symbol 1 gets the code 0, and the branch for
    // 1 stays empty.
    tree.InsertBitLength(1, 1);
    tree.DecodeLengthToCodesDeflate();
    tree.ResetPosition();
    uint32_t index = 0;
    EXPECT_TRUE(tree.MoveToIsLeaf(false, index));
    EXPECT_EQ(index, 1u);
    tree.ResetPosition();
    try {
        // Taking the empty branch must raise the error and not return a symbol;
        // UnusedHalfOfSingleCode expects the same text for a whole stream.
        tree.MoveToIsLeaf(true, index);
        ADD_FAILURE();
    } catch (const EZpBinaryTree &e) {
        EXPECT_EQ(e.Message, "Invalid data for this tree!");
    }
}

} // namespace
