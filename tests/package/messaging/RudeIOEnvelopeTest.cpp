// The envelope and zlib compression, against python3's zlib as the other end.
#include "MessagingTestUtils.h"
#include "package/messaging/RudeIOEnvelope.h"
#include "package/messaging/RudeIOMessage.h"
#include "package/messaging/RudeIOZLib.h"
#include "fixtures/ErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <thread>
#include <zlib.h>

#include <sys/socket.h>

namespace {

// Small fixture with two parameters, the integer 1005 and the two-byte string "ab".
// SealedFrameExampleOnTheWire spells out its bytes, so a change here changes the hex there.
QByteArray CodedMessage1005()
{
    return ClientMessageToString(ATCodedMessage, 1, 0, {1005, "ab"}, TAMPInfo(), {}, {});
}

// A message large and repetitive enough for compression to matter.
QByteArray BigMessage()
{
    // The numbered entries come to roughly 25 KB. The 42 and the 7 passed with the text are read
    // back as the signature and parameter 0 in WeOpenWhatPythonSealed.
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "řádek " + QByteArray::number(i) + ";";
    return ClientMessageToString(ATCodedMessage, 42, 0, {7, text}, TAMPInfo(), {}, {});
}

} // namespace

TEST(RudeIOEnvelope, SealedFrameExampleOnTheWire)
{
    TRudeEnvelope client;
    QByteArray data = CodedMessage1005();
    client.SealEnvelope(data);

    TLoopbackPair pair;
    pair.Client->WriteString(data);
    QByteArray wire(64, '\0');
    ASSERT_EQ(pair.Server->Recv(wire.data(), 54), 54);
    wire.truncate(54);
    // Read as little-endian words: 0x32 = 50 counts the bytes after itself, which gives the 54
    // received. The next four zero bytes are the prefix a client puts before its message, and 0x2e
    // = 46 is the 50 less that prefix. Near the end 0x3ed is 1005, and 6162 is "ab".
    const QByteArray expected = QByteArray::fromHex("32000000 00000000"
                                                    "2e000000 28000000 00000000 d18affff 02000000 01000000"
                                                    "01000000 04000000 04000000 02000000"
                                                    "ed030000 6162");
    EXPECT_EQ(wire.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST(RudeIOEnvelope, PythonInflatesWhatWeSealAtLevel9)
{
    const QByteArray msg = BigMessage();
    TRudeEnvelope client;
    client.Compression = acRudeZLib;
    client.ZlibCompressLevel = 9;
    QByteArray sealed = msg;
    client.SealEnvelope(sealed);
    // The zero prefix stays outside the zlib stream, which is why the script inflates from d[4:].
    // The size check after it proves that compression took place, since an uncompressed message
    // would pass through with its length kept.
    ASSERT_EQ(sealed.left(4), QByteArray(4, '\0'));
    EXPECT_LT(sealed.size(), msg.size() / 3);
    const QByteArray out = RunPython(QStringLiteral("import sys,zlib\n"
                                                    "d=sys.stdin.buffer.read()\n"
                                                    "sys.stdout.buffer.write(zlib.decompress(d[4:]))"),
                                     sealed);
    EXPECT_EQ(out, msg);
}

TEST(RudeIOEnvelope, WeOpenWhatPythonSealed)
{
    const QByteArray msg = BigMessage();
    // The stream is handed to the client without a zero prefix: only frames from client to server
    // carry one, so a client's OpenEnvelope starts inflating at the first byte.
    QByteArray data =
        RunPython(QStringLiteral("import sys,zlib\n"
                                 "sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), 6))"),
                  msg);
    TRudeEnvelope client;
    client.Compression = acRudeZLib;
    client.OpenEnvelope(data);
    TRudeMessageReader r;
    r.StringSetup(data);
    EXPECT_EQ(r.Signature, 42);
    EXPECT_EQ(r.ReadInteger(0), 7);
    EXPECT_TRUE(r.ReadString(1).startsWith("řádek 0;"));
}

TEST(RudeIOEnvelope, LevelZeroIsStoredBlocks)
{
    const QByteArray msg = CodedMessage1005();
    QByteArray data = msg;
    // Level 0 stores the bytes as they are, with a 2-byte header, 5 bytes before each block and a
    // 4-byte checksum around them, so the result has to be longer than the message.
    ZLibCompressString(data, 0);
    EXPECT_GT(data.size(), msg.size());
    EXPECT_EQ(RunPython(QStringLiteral("import sys,zlib\n"
                                       "sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))"),
                        data),
              msg);
    ZLibDecompressString(data);
    EXPECT_EQ(data, msg);
}

// Stored blocks over parts: what any inflater makes of the pieces is the parts one after the other;
// large parts are sent from where they are.
TEST(RudeIOEnvelope, StoredStreamOverPartsInflatesToTheirJoin)
{
    QByteArray text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "řádek " + QByteArray::number(i) + ";";
    // Megabytes, whose checksum is summed in slices on several threads: parts of a megabyte and
    // less, and one of several megabytes cut into slices itself.
    QByteArray big;
    // The product stays inside a 32-bit int: the loop ends near i = 233,700, where i * 7919 is
    // about 1.85 billion. A much larger size here would need a wider type.
    for (int i = 0; big.size() < 4300000; ++i)
        big += "hodnota " + QByteArray::number(i * 7919) + ";";
    std::vector<QByteArray> bigParts;
    // Cuts of 1 << 20 bytes give four full parts and a shorter fifth, because 4 * 1,048,576 =
    // 4,194,304 is just under the 4,300,000 asked for.
    for (qsizetype at = 0; at < big.size(); at += 1 << 20)
        bigParts.push_back(big.mid(at, 1 << 20));
    // A stored block has a 16-bit length, so 65,535 bytes fill one block and 65,536 need a second
    // for a single byte. No parts at all and one empty part must both still give a complete
    // stream, one that inflates to nothing.
    const struct
    {
        const char *Name;
        std::vector<QByteArray> Parts;
    } cases[] = {
        {"nothing", {}},
        {"one empty part", {QByteArray()}},
        {"small", {QByteArray("abc")}},
        {"one block exactly", {text.left(65535)}},
        {"one byte past a block", {text.left(65536)}},
        {"parts across blocks, empty ones between", {text.left(100), QByteArray(), text.mid(100, 200000), text.mid(200100, 7), QByteArray(), text.mid(200107)}},
        {"megabytes in parts of a megabyte", bigParts},
        {"megabytes, one large part among small ones",
         {big.left(5), big.mid(5, 3000000), QByteArray(), big.mid(3000005)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray whole;
        for (const QByteArray &p : c.Parts)
            whole += p;
        // The pieces are views, and those of large parts point into the parts' own memory, so the
        // parts must outlive this object and stay unchanged until the pieces have been joined or
        // sent.
        TZLibStoredStream z;
        ZLibStoredStream(c.Parts, z);
        QByteArray stream;
        for (const std::string_view &p : z.Pieces)
            stream.append(p.data(), qsizetype(p.size()));
        EXPECT_EQ(stream.size(), z.Size);
        // The same stream with its checksum summed afterwards.
        TZLibStoredStream late;
        // With true the checksum is left to the second call, which has to be given the same parts
        // again. The pieces are joined only after that call and must then match the stream made in
        // one step.
        ZLibStoredStream(c.Parts, late, true);
        ZLibStoredStreamChecksum(c.Parts, late);
        QByteArray lateStream;
        for (const std::string_view &p : late.Pieces)
            lateStream.append(p.data(), qsizetype(p.size()));
        EXPECT_TRUE(lateStream == stream);
        EXPECT_TRUE(RunPython(QStringLiteral("import sys,zlib\n"
                                             "sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))"),
                              stream) == whole);
        QByteArray back = stream;
        ZLibDecompressString(back);
        EXPECT_TRUE(back == whole);
        // A piece that begins at the part's own address shows that the bytes were not copied.
        // Parts of 1000 bytes or less, such as those of 5, 7 and 100 bytes here, are not checked,
        // so they may be copied.
        for (const QByteArray &p : c.Parts) {
            if (p.size() > 1000) {
                EXPECT_TRUE(std::any_of(z.Pieces.begin(), z.Pieces.end(),
                                        [&](const std::string_view &v) { return v.data() == p.constData(); }));
            }
        }
    }
}

TEST(RudeIOEnvelope, CountersGrow)
{
    // The counters are shared by everything that compresses in this process, so the test compares
    // differences from these starting values and not totals.
    const qint64 out0 = AOutBytes, in0 = AInBytes, outc0 = AOutCompressedBytes, ind0 = AInDecompressedBytes;
    QByteArray data = BigMessage();
    const qint64 n = data.size();
    ZLibCompressString(data, 6);
    const qint64 c = data.size();
    ZLibDecompressString(data);
    // The plain names count opposite things in the two directions: AOutBytes grows by the size
    // before compression (n), while AInBytes grows by the compressed size as received (c).
    EXPECT_EQ(AOutBytes - out0, n);
    EXPECT_EQ(AOutCompressedBytes - outc0, c);
    EXPECT_EQ(AInBytes - in0, c);
    EXPECT_EQ(AInDecompressedBytes - ind0, n);
}

// The stream with one bit of the byte at At turned.
QByteArray Flipped(QByteArray Stream, qsizetype At)
{
    // XOR changes the byte whatever it held, whereas writing a fixed value could happen to match
    // it. Stream is passed by value, so the caller's copy stays intact.
    Stream[At] = char(Stream[At] ^ 0x10);
    return Stream;
}

TEST(RudeIOEnvelope, BadStreamsFailAndLeaveTheData)
{
    QByteArray good = CodedMessage1005();
    ZLibCompressString(good, 6);
    struct Case
    {
        const char *name;
        QByteArray data;
        const char *text;
    };
    // Input that runs out is a buffer error; input that contradicts itself is a data error. The
    // text starting "th" fails at once: 0x7468 = 29,800 leaves 9 when divided by 31, and a zlib
    // header must leave 0. Cutting three bytes leaves one of the four checksum bytes, so that
    // stream is merely unfinished.
    const Case cases[] = {
        {"empty", QByteArray(), "Decompression error: buffer error"},
        {"not zlib", QByteArray("this is not a zlib stream"), "Decompression error: data error"},
        {"cut short", good.left(good.size() - 3), "Decompression error: buffer error"},
        // The Adler-32 at the end, each of its bytes wrong in turn.
        {"checksum byte 1", Flipped(good, good.size() - 4), "Decompression error: data error"},
        {"checksum byte 2", Flipped(good, good.size() - 3), "Decompression error: data error"},
        {"checksum byte 3", Flipped(good, good.size() - 2), "Decompression error: data error"},
        {"checksum byte 4", Flipped(good, good.size() - 1), "Decompression error: data error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray d = c.data;
        EXPECT_EQ(ErrorText([&] { ZLibDecompressString(d); }), QString::fromLatin1(c.text));
        // The functions work in place, so a failure must leave the argument as it was passed in
        // and not half inflated.
        EXPECT_EQ(d, c.data);
    }
    QByteArray d = "x";
    // zlib accepts levels up to 9, so 12 is refused before anything is compressed, and the data
    // has to survive that too.
    EXPECT_EQ(ErrorText([&] { ZLibCompressString(d, 12); }), "Compression error: stream error");
    EXPECT_EQ(d, "x");
}

// A frame's zlib stream inflated piece by piece as it arrives: cut anywhere (inside the header,
// a stored block's header, the checksum, or into single bytes) it gives the same message as the
// whole stream; damage and a short stream give the whole stream's error.
TEST(RudeIOEnvelope, PiecewiseInflateMatchesTheWholeStreamWhereverItIsCut)
{
    QByteArray text;
    for (int i = 0; text.size() < 140000; ++i)
        text += "řádek " + QByteArray::number(i * 7919) + ";";
    TZLibStoredStream z;
    const std::vector<QByteArray> parts = {text.left(1000), text.mid(1000)};
    // The text splits into two full blocks of 65,535 bytes and a shorter third, regardless of the
    // part boundary at 1000. The block headers therefore sit at offsets 2, 65,542 and 131,082.
    ZLibStoredStream(parts, z);
    QByteArray stored;
    for (const std::string_view &p : z.Pieces)
        stored.append(p.data(), qsizetype(p.size()));
    QByteArray deflated = text;
    ZLibCompressString(deflated, 6);
    QByteArray small = CodedMessage1005();
    ZLibCompressString(small, 6);
    // Cuts are offsets in ascending order, from 0 to the stream's size. Begin is told the whole
    // compressed size first, each Write continues where the last one stopped, and End gives back
    // the message. A cut at 0 or at the very end makes an empty write, which must be harmless. An
    // error may come from any Write or from End.
    const auto inflate = [](const QByteArray &Stream, const std::vector<qsizetype> &Cuts) {
        TZLibPiecewiseInflater inflater;
        inflater.Begin(Stream.size());
        qsizetype at = 0;
        for (qsizetype cut : Cuts) {
            inflater.Write(Stream.constData() + at, cut - at);
            at = cut;
        }
        inflater.Write(Stream.constData() + at, Stream.size() - at);
        return inflater.End();
    };
    // Every place within a few bytes of the stream's own bytes: its header, each stored block's
    // header (every 65,540 bytes after the header) and the checksum.
    std::vector<qsizetype> awkward;
    // Each block header takes five bytes from head, so -3 to 8 covers cuts before it, inside it
    // and shortly after it. The first head is at 2, which gives offsets of 0 and below; the loop
    // that uses the list skips those.
    for (qsizetype head = 2; head < stored.size(); head += 65540)
        for (qsizetype d = -3; d <= 8; ++d)
            awkward.push_back(head + d);
    for (qsizetype d = 0; d <= 8; ++d) {
        awkward.push_back(d);
        awkward.push_back(stored.size() - d);
    }
    for (qsizetype cut : awkward) {
        if (cut <= 0 || cut >= stored.size())
            continue;
        SCOPED_TRACE(cut);
        ASSERT_TRUE(inflate(stored, {cut}) == text);
        // Two cuts make the inflater carry its state over more than one boundary. For cut = 1 the
        // first piece is empty, because 1 / 2 is 0.
        ASSERT_TRUE(inflate(stored, {cut / 2, cut}) == text);
    }
    std::vector<qsizetype> bytes;
    for (qsizetype i = 1; i < small.size(); ++i)
        bytes.push_back(i);
    EXPECT_TRUE(inflate(small, bytes) == CodedMessage1005()) << "byte by byte";
    std::vector<qsizetype> records; // the 16 KB of TLS records, and odd sizes
    for (qsizetype at = 16384; at < deflated.size(); at += 16384)
        records.push_back(at);
    EXPECT_TRUE(inflate(deflated, records) == text) << "a compressed stream in records";
    records.clear();
    for (qsizetype at = 7; at < stored.size(); at += 16381)
        records.push_back(at);
    EXPECT_TRUE(inflate(stored, records) == text) << "stored blocks in odd pieces";
    // The cut lies at the end of the stream, so everything arrives in the first write and an empty
    // one follows after the stream is already finished.
    EXPECT_TRUE(inflate(stored, {stored.size()}) == text) << "one piece";

    const auto damaged = [](QByteArray Stream, qsizetype At) {
        Stream[At] = char(Stream[At] ^ 0x5A);
        return Stream;
    };
    // The block length case hits byte 3 of the second block's header, at 65,542 + 3. A stored
    // header is one type byte, two length bytes and two bytes holding the length's complement, so
    // the complement no longer fits. The cut at 100,000 falls inside that same second block.
    const struct
    {
        const char *Name;
        QByteArray Stream;
    } bad[] = {
        {"no stream", QByteArray()},
        {"a damaged header", damaged(stored, 1)},
        {"a damaged block length", damaged(stored, 65540 + 2 + 3)},
        {"a damaged checksum", damaged(stored, stored.size() - 2)},
        {"cut short in the checksum", stored.left(stored.size() - 2)},
        {"cut short in a block", stored.left(100000)},
        {"damaged compressed data", damaged(deflated, deflated.size() / 2)},
    };
    // The checksum is checked wherever the pieces cut it, and bytes after the stream's end
    // are left alone: a damaged checksum is the same error as zlib's own check gives.
    for (const QByteArray &stream : {stored, deflated, small}) {
        // Each checksum byte is spoilt in turn and combined with six cuts. Cuts 1 to 3 split the
        // checksum, 4 falls exactly before it, and 5 and 6 leave the last bytes of data in the
        // same piece as the checksum.
        for (qsizetype trailer = 1; trailer <= 4; ++trailer) {
            const QByteArray wrong = Flipped(stream, stream.size() - trailer);
            for (qsizetype cut = 1; cut <= 6; ++cut) {
                SCOPED_TRACE(QStringLiteral("%1 bytes, checksum byte %2 from the end, cut %3 from the end")
                                 .arg(stream.size()).arg(trailer).arg(cut).toStdString());
                const std::vector<qsizetype> cuts = {stream.size() - cut};
                EXPECT_EQ(ErrorText([&] { inflate(wrong, cuts); }), QStringLiteral("Decompression error: data error"));
                std::vector<qsizetype> tailBytes; // the last six bytes one at a time
                for (qsizetype at = stream.size() - 6; at < stream.size(); ++at)
                    tailBytes.push_back(at);
                EXPECT_EQ(ErrorText([&] { inflate(wrong, tailBytes); }), QStringLiteral("Decompression error: data error"));
                // Begin is told a size that includes the 13 extra bytes, so the end must be
                // recognised from the stream itself and not from the announced size. Only small
                // holds the coded message; the other two streams hold text.
                EXPECT_TRUE(inflate(stream + "after the end", cuts) == (stream == small ? CodedMessage1005() : text));
            }
        }
        QByteArray whole = Flipped(stream, stream.size() - 1);
        EXPECT_EQ(ErrorText([&] { ZLibDecompressString(whole); }), QStringLiteral("Decompression error: data error"));
        QByteArray followed = stream + "after the end";
        ZLibDecompressString(followed);
        EXPECT_TRUE(followed == (stream == small ? CodedMessage1005() : text));
    }

    for (const auto &c : bad) {
        SCOPED_TRACE(c.Name);
        QByteArray whole = c.Stream;
        // The expected error is taken from the whole-stream function and not written out, which
        // ties the two ways of inflating together. The assertion after it makes sure there was a
        // decompression error to compare with.
        const QString expected = ErrorText([&] { ZLibDecompressString(whole); });
        ASSERT_TRUE(expected.startsWith(QStringLiteral("Decompression error: "))) << expected.toStdString();
        // In pieces of a TLS record: the same error, whether at a write or at the end.
        std::vector<qsizetype> cuts;
        for (qsizetype at = 16384; at < c.Stream.size(); at += 16384)
            cuts.push_back(at);
        EXPECT_EQ(ErrorText([&] { inflate(c.Stream, cuts); }), expected);
    }
}

// Each thread reuses its zlib states; whatever came before (other levels, failures, a stream cut
// off part-way), the next call must give what a fresh zlib gives.
TEST(RudeIOEnvelope, ReusedStatesGiveFreshResultsAfterFailures)
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "řádek " + QByteArray::number(i * 7919 % 1000) + '\n';
    // The reference for the reused states: compress2 sets up and drops its own state on each call,
    // and compressBound gives a buffer that is large enough at any level.
    const auto fresh = [&](int level) {
        uLongf size = compressBound(uLong(text.size()));
        QByteArray out(int(size), Qt::Uninitialized);
        EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                            reinterpret_cast<const Bytef *>(text.constData()), uLong(text.size()), level),
                  Z_OK);
        out.truncate(int(size));
        return out;
    };
    const auto round = [&] {
        // The order matters: it returns to 9 after 1 and to 6 after stored blocks, so a level left
        // over from the previous call would show. Every turn ends with two failures, which the
        // next turn's compression and decompression have to get over.
        for (int level : {9, 1, 9, 6, 0, 6}) {
            SCOPED_TRACE(level);
            QByteArray d = text;
            ZLibCompressString(d, level);
            // Byte equality with compress2 holds because this text is small. Messages of several
            // megabytes are deflated in pieces, and LargeMessagesAreOneStandardStream compares
            // only their header and content.
            EXPECT_EQ(d, fresh(level));
            ZLibDecompressString(d);
            EXPECT_EQ(d, text);
            // A hundred bytes end in the middle of the stream, so the inflater is abandoned
            // part-way and must start clean the next time.
            QByteArray cut = fresh(level).left(100);
            EXPECT_THROW(ZLibDecompressString(cut), Exception);
            QByteArray bad = "x";
            EXPECT_THROW(ZLibCompressString(bad, 12), Exception);
        }
    };
    round();
    // A new thread begins with zlib states of its own, while the last round goes back to the
    // states the first one left on this thread. The join in between keeps the rounds from
    // overlapping.
    std::thread other(round);
    other.join();
    round();
}

TEST(RudeIOEnvelope, InflateStopsAtTheFrameLimit)
{
    // 120 MB of zeros squeezed by python into about 120 KB.
    const QByteArray bomb = RunPython(QStringLiteral(
        "import sys,zlib\nsys.stdout.buffer.write(zlib.compress(bytes(120000000), 9))"));
    ASSERT_LT(bomb.size(), 1 << 20);
    QByteArray d = bomb;
    // The limit of 110,100,480 bytes is 105 * 1024 * 1024 and applies to the inflated size: the
    // input is under a megabyte and is still refused, and it is left unchanged.
    EXPECT_EQ(ErrorText([&] { ZLibDecompressString(d); }), "Decompression error: data exceeds 110100480 bytes");
    EXPECT_EQ(d, bomb);

    // Exactly the limit still opens.
    QByteArray atLimit = RunPython(QStringLiteral(
        "import sys,zlib\nsys.stdout.buffer.write(zlib.compress(bytes(110100480), 9))"));
    ZLibDecompressString(atLimit);
    EXPECT_EQ(atLimit.size(), 110100480);
}

TEST(RudeIOEnvelope, UserDefinedStepsRunInOrder)
{
    TObject sender;
    TRudeEnvelope client(false, &sender);
    client.Compression = acUserDefined;
    client.Encryption = etUserDefined;
    QStringList calls;
    client.OnWriteMessage = [&](TObject *s, const QByteArray &d) {
        EXPECT_EQ(s, &sender);
        calls << "write:" + QString::fromLatin1(d);
    };
    // The handler works both ways according to its flag. Undoing drops the two characters in front
    // and the one behind: "C(msg)" has 6 characters, so mid(2, 3) gives "msg". Undoing the steps
    // in the wrong order would still cut three characters, so the order is checked through the
    // list of calls.
    client.OnCompression = [&](TObject *, QByteArray &d, bool f) {
        calls << QStringLiteral("compress:%1").arg(f);
        d = f ? "C(" + d + ")" : d.mid(2, d.size() - 3);
    };
    client.OnEncryption = [&](TObject *, QByteArray &d, bool f) {
        calls << QStringLiteral("encrypt:%1").arg(f);
        d = f ? "E(" + d + ")" : d.mid(2, d.size() - 3);
    };
    client.Activate();
    QByteArray d = "msg";
    client.SealEnvelope(d);
    // The write event sees the plain message, compression comes before encryption, and the prefix
    // is added last, outside both.
    EXPECT_EQ(d, QByteArray(4, '\0') + "E(C(msg))");
    EXPECT_EQ(calls, QStringList({"write:msg", "compress:1", "encrypt:1"}));

    // The server end strips the prefix, then decrypts and decompresses.
    TRudeEnvelope server(true);
    server.Compression = acUserDefined;
    server.Encryption = etUserDefined;
    // The server gets the same handlers, which record into the same list; that is why the list is
    // cleared before the server opens the frame.
    server.OnCompression = client.OnCompression;
    server.OnEncryption = client.OnEncryption;
    server.Activate();
    calls.clear();
    server.OpenEnvelope(d);
    EXPECT_EQ(d, "msg");
    EXPECT_EQ(calls, QStringList({"encrypt:0", "compress:0"}));
    // and seals with no prefix
    server.SealEnvelope(d);
    EXPECT_EQ(d, "E(C(msg))");
    client.OpenEnvelope(d);
    EXPECT_EQ(d, "msg");
}

TEST(RudeIOEnvelope, IncomingEncryptionFixedAtActivation)
{
    TRudeEnvelope client;
    int decrypts = 0, encrypts = 0;
    // The flag picks which counter is increased: true while sealing, false while opening. The data
    // is left alone, so the counts are the only trace.
    client.OnEncryption = [&](TObject *, QByteArray &, bool f) { ++(f ? encrypts : decrypts); };
    client.Activate(); // connected without encryption
    client.Encryption = etUserDefined;
    QByteArray d = "x";
    client.SealEnvelope(d);
    client.OpenEnvelope(d);
    EXPECT_EQ(encrypts, 1); // outgoing follows at once
    EXPECT_EQ(decrypts, 0); // incoming keeps the setting of the connect
    // Activating again takes over the current Encryption for incoming data, so the next open
    // decrypts. The count of 1 shows that the open before it did not.
    client.Activate();
    client.OpenEnvelope(d);
    EXPECT_EQ(decrypts, 1);
}

TEST(RudeIOEnvelope, UnassignedEventsPassDataUnchanged)
{
    TRudeEnvelope client;
    client.Compression = acUserDefined;
    client.Encryption = etUserDefined;
    client.Activate();
    QByteArray d = "abc";
    // Without handlers the user-defined steps do nothing, but the client's zero prefix is still
    // added, since it belongs to the envelope and not to either step.
    client.SealEnvelope(d);
    EXPECT_EQ(d, QByteArray(4, '\0') + "abc");
    d = "abc";
    client.OpenEnvelope(d);
    EXPECT_EQ(d, "abc");
}

TEST(RudeIOEnvelope, ServerRefusesFramesWithoutZeroPrefix)
{
    TRudeEnvelope server(true);
    // The lengths are given because the data contains zero bytes, at which a plain literal would
    // end. The first frame is one byte too short for the prefix; the second is long enough, but
    // its third byte is not zero.
    for (const QByteArray &bad : {QByteArray("\0\0\0", 3), QByteArray("\0\0\1\0msg", 7)}) {
        QByteArray d = bad;
        EXPECT_EQ(ErrorText([&] { server.OpenEnvelope(d); }), "Message envelope without its zero prefix");
    }
}

// Large messages are deflated in pieces on several threads; the result is still one standard
// stream with zlib's header for the level, at every size around the piece boundaries.
TEST(RudeIOEnvelope, LargeMessagesAreOneStandardStream)
{
    QByteArray rows;
    for (int i = 0; rows.size() < 10 * 1024 * 1024; ++i)
        rows += "řádek " + QByteArray::number(i) + '\x02' + QByteArray::number(i * 7919 % 100003) + '\x04';
    // The sizes lie exactly on, one below and slightly above whole megabytes, with 4 << 20 tried
    // from both sides. Level 0 is included because it takes the stored form, which must also come
    // out as a single stream.
    const struct
    {
        qsizetype Size;
        int Level;
    } cases[] = {{4 << 20, 1},    {(4 << 20) + 1, 3}, {(5 << 20) - 1, 6}, {rows.size(), 9},
                 {(4 << 20) - 1, 3}, {(6 << 20) + 5, 0}, {4 << 20, 0}};
    for (const auto &c : cases) {
        const QByteArray msg = rows.left(c.Size);
        QByteArray data = msg;
        ZLibCompressString(data, c.Level);
        // For 4 << 20 bytes, 65 stored blocks need 65 * 5 + 6 = 331 extra bytes, well within the
        // 4,258 that the stored bound allows.
        if (c.Level > 0)
            EXPECT_LT(data.size(), msg.size() / 3) << c.Size;
        else // stored blocks: the bytes, a few headers and the checksum
            EXPECT_LT(data.size(), msg.size() + msg.size() / 1000 + 64) << c.Size;
        // The header zlib itself writes at the level.
        QByteArray single(qsizetype(compressBound(uLong(msg.size()))), '\0');
        uLongf singleSize = uLongf(single.size());
        ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(single.data()), &singleSize,
                            reinterpret_cast<const Bytef *>(msg.constData()), uLong(msg.size()), c.Level),
                  Z_OK);
        // Only the two header bytes are compared. The deflated data may differ from a single-pass
        // result, because the pieces are compressed separately.
        EXPECT_EQ(data.left(2).toHex(), single.left(2).toHex()) << c.Size;
        // zlib's own one-call inflater checks the stream and its checksum.
        QByteArray back(msg.size(), '\0');
        uLongf backSize = uLongf(back.size());
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(back.data()), &backSize,
                             reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size())),
                  Z_OK)
            << c.Size;
        EXPECT_EQ(qsizetype(backSize), msg.size()) << c.Size;
        EXPECT_TRUE(back == msg) << c.Size;
        ZLibDecompressString(data);
        EXPECT_TRUE(data == msg) << c.Size;
    }
    // Python's zlib reads it too.
    QByteArray data = rows;
    ZLibCompressString(data, 3);
    EXPECT_TRUE(RunPython(QStringLiteral("import sys,zlib\n"
                                         "sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))"),
                          data) == rows);
}
