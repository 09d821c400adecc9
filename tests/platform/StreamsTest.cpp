/*
 * Exercises the stream classes over memory, byte arrays, strings, files and a pipe against one
 * contract: plain Read and Write report how much was moved, while ReadBuffer, ReadValue, ReadBytes
 * and WriteBuffer raise when they cannot move all of it. Helpers write and read the files through
 * QFile, so a file stream is judged by something other than itself. MessageOf turns a throw into
 * its text, which lets an expected error be compared like a value. Files go into a temporary
 * folder that belongs to the fixture, so a test starts with an empty one.
 */
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// A file that cannot be opened gives a marker text, so in a comparison a missing file differs from
// an empty one.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves this helper alone: the test is marked as failed, but the caller goes on.
// The QFile closes on return, so the bytes are written out before a stream opens the path.
void PutFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// E is named by the caller and F deduced. An exception that is not an E passes through and fails
// the test; when nothing is thrown, the marker text comes back and does not match the expected
// message.
template <typename E, typename F>
QString MessageOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.Message;
    }
    return QStringLiteral("<no exception>");
}

class StreamsTest : public ::testing::Test
{
protected:
    QString Path(const char *name) const { return FDir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(StreamsTest, ReadingPastTheEndRaisesStreamReadError)
{
    PutFile(Path("five"), "12345");
    struct Case {
        const char *kind;
        // A factory and not a ready stream, so that the stream is built within its own pass of the
        // loop and gone before the next one.
        std::function<std::unique_ptr<TStream>()> make;
    };
    const Case cases[] = {
        {"memory",
         [] {
             auto s = std::make_unique<TMemoryStream>();
             s->WriteBuffer("12345", 5);
             return std::unique_ptr<TStream>(std::move(s));
         }},
        {"bytes", [] { return std::unique_ptr<TStream>(new TBytesStream("12345")); }},
        {"string", [] { return std::unique_ptr<TStream>(new TStringStream(QStringLiteral("12345"))); }},
        {"file", [this] { return std::unique_ptr<TStream>(new TFileStream(Path("five"), fmOpenRead)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto s = c.make();
        // The memory stream was filled by writing and stands at its end, so the position is set
        // first. From 2 three bytes are left, and asking for four must raise.
        s->SetPosition(2);
        char buf[8] = {};
        EXPECT_EQ(MessageOf<EReadError>([&] { s->ReadBuffer(buf, 4); }), "Stream read error");
        // Where a failed read leaves the position is not relied on; it is set again before the
        // next step.
        s->SetPosition(0);
        EXPECT_EQ(s->Read(buf, 8), 5); // plain Read just says how much there was
        EXPECT_EQ(s->Read(buf, 8), 0);
        // Two bytes are left here and a qint32 needs four.
        s->SetPosition(3);
        EXPECT_EQ(MessageOf<EReadError>([&] { s->ReadValue<qint32>(); }), "Stream read error");
        s->SetPosition(0);
        // A length taken from damaged data must fail, not allocate a terabyte.
        EXPECT_THROW(s->ReadBytes(qint64(1) << 40), EReadError);
        s->SetPosition(1);
        EXPECT_EQ(s->ReadBytes(3), "234");
    }
}

TEST_F(StreamsTest, LittleEndianValuesHaveTheirExactBytes)
{
    TMemoryStream s;
    // The template argument fixes the width written: deduced from the literal, -2 would be an int
    // and take four bytes.
    s.WriteData<qint8>(-2);
    s.WriteData<quint16>(0x1234);
    s.WriteData<qint32>(-1);
    s.WriteData<quint32>(0x01020304u);
    s.WriteData<qint64>(0x0102030405060708LL);
    s.WriteData<float>(1.0f);
    s.WriteData<double>(-2.5);
    s.WriteData("xy", 2);
    // The hex groups follow the writes in order, low byte first, so 0x1234 becomes 3412. As
    // numbers 1.0f is 0x3F800000 and -2.5 is 0xC004000000000000. The widths 1 + 2 + 4 + 4 + 8 + 4
    // + 8 + 2 make 33 bytes.
    const QByteArray expected = QByteArray::fromHex("fe" "3412" "ffffffff" "04030201" "0807060504030201"
                                                    "0000803f" "00000000000004c0" "7879");
    ASSERT_EQ(QByteArray(static_cast<const char *>(s.Memory()), s.Size()).toHex(), expected.toHex());

    s.SetPosition(0);
    EXPECT_EQ(s.ReadValue<qint8>(), -2);
    EXPECT_EQ(s.ReadValue<quint16>(), 0x1234);
    EXPECT_EQ(s.ReadValue<qint32>(), -1);
    EXPECT_EQ(s.ReadValue<quint32>(), 0x01020304u);
    // ReadData takes its width from the variable passed in, where ReadValue takes it from the
    // template argument.
    qint64 big = 0;
    s.ReadData(big);
    EXPECT_EQ(big, 0x0102030405060708LL);
    EXPECT_EQ(s.ReadValue<float>(), 1.0f);
    EXPECT_EQ(s.ReadValue<double>(), -2.5);
    EXPECT_EQ(s.ReadBytes(2), "xy");

    // The free helpers read and write the same layout in plain memory.
    const auto *raw = reinterpret_cast<const unsigned char *>(expected.constData());
    // Offsets are the widths before the value added up: 1 for the qint8, 1 + 2 + 4 + 4 = 11, and
    // 11 + 8 + 4 = 23. All three are odd, so the helpers cannot count on aligned addresses.
    EXPECT_EQ(ReadLE<quint16>(raw + 1), 0x1234);
    EXPECT_EQ(ReadLE<qint64>(raw + 11), 0x0102030405060708LL);
    EXPECT_EQ(ReadLE<double>(expected.constData() + 23), -2.5);
    unsigned char out[4];
    // -129 is 0xFFFFFF7F, hence 7f in front.
    WriteLE<qint32>(out, -129);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 4).toHex(), "7fffffff");
}

TEST_F(StreamsTest, MemoryStreamSizeCapacityAndGaps)
{
    TMemoryStream s;
    s.WriteBuffer("abc", 3);
    // Past the end, then write: the gap reads back as zeros.
    EXPECT_EQ(s.Seek(5, soEnd), 8);
    // Seeking moves the position alone. The size follows with the write at position 8, which makes
    // it 9: three letters, five zeros and the Z.
    EXPECT_EQ(s.Size(), 3);
    s.WriteBuffer("Z", 1);
    EXPECT_EQ(s.Size(), 9);
    EXPECT_EQ(QByteArray(static_cast<const char *>(s.Memory()), 9), QByteArray("abc\0\0\0\0\0Z", 9));

    // SetSize: growing zero-fills, shrinking pulls the position back.
    s.SetSize(2);
    // The position was 9 and would lie beyond the new end, so it drops to 2. Growing to 6
    // afterwards does not move it again.
    EXPECT_EQ(s.Position(), 2);
    s.SetSize(6);
    EXPECT_EQ(QByteArray(static_cast<const char *>(s.Memory()), 6), QByteArray("ab\0\0\0\0", 6));
    EXPECT_EQ(s.Position(), 2);
    EXPECT_GE(s.Capacity(), 6);

    s.SetCapacity(100);
    EXPECT_EQ(s.Capacity(), 100);
    EXPECT_EQ(s.Size(), 6);
    s.SetCapacity(1); // never below the size
    // The request for 1 is raised to the size, 6, so the content stays whole.
    EXPECT_EQ(s.Capacity(), 6);
    EXPECT_EQ(QByteArray(static_cast<const char *>(s.Memory()), 2), "ab");
    EXPECT_THROW(s.SetSize(-1), EStreamError);

    // The position is accepted without an error; Read and Write then return 0 and do not touch
    // memory in front of the block.
    s.SetPosition(-3); // allowed, but nothing moves there
    char c;
    EXPECT_EQ(s.Read(&c, 1), 0);
    EXPECT_EQ(s.Write("q", 1), 0);

    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    // After Clear there is no block at all, so code that uses Memory must be ready for a null
    // pointer when the size is 0.
    EXPECT_EQ(s.Memory(), nullptr);

    // Many small writes grow the block by steps, not by bytes.
    for (int i = 0; i < 10000; ++i)
        s.WriteData<quint8>(quint8(i));
    EXPECT_EQ(s.Size(), 10000);
    // 9999 cut to a byte is 9999 - 39 * 256 = 15.
    EXPECT_EQ(static_cast<const unsigned char *>(s.Memory())[9999], quint8(9999));
}

TEST_F(StreamsTest, CopyFrom)
{
    TBytesStream source(QByteArray("0123456789"));
    TMemoryStream dest;

    // Parks the source at its end: a copy that started from there would find nothing, so the 10
    // bytes prove that a count of 0 rewinds the source.
    source.Seek(0, soEnd);
    EXPECT_EQ(dest.CopyFrom(&source, 0), 10); // 0: the whole source from its start
    EXPECT_EQ(dest.Size(), 10);
    EXPECT_EQ(source.Position(), 10);

    // The destination still stands at 10 after the first copy, so 456 is added behind it.
    source.SetPosition(4);
    EXPECT_EQ(dest.CopyFrom(&source, 3), 3); // from where the source stands
    EXPECT_EQ(QByteArray(static_cast<const char *>(dest.Memory()), dest.Size()), "0123456789456");

    // Two bytes are left from 8 on. A count that is not 0 is binding, so five cannot be satisfied
    // and the copy raises.
    source.SetPosition(8);
    EXPECT_THROW(dest.CopyFrom(&source, 5), EReadError);

    // Larger than one copy chunk, between real files.
    QByteArray big(300000, Qt::Uninitialized);
    // Steps of 7 cut to a byte run through all 256 values, so zero bytes and line ends are copied
    // too.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    PutFile(Path("big"), big);
    {
        // The inner scope closes both files before the copy is read back.
        TFileStream in(Path("big"), fmOpenRead);
        TFileStream out(Path("copy"), fmCreate);
        EXPECT_EQ(out.CopyFrom(&in, 0), big.size());
    }
    EXPECT_EQ(FileBytes(Path("copy")), big);
}

TEST_F(StreamsTest, FileStreamModes)
{
    const QString name = Path("data.bin");
    PutFile(name, "old content that is long");

    {
        TFileStream s(name, fmCreate); // an existing file starts empty
        EXPECT_EQ(s.Size(), 0);
        s.WriteBuffer("new", 3);
    }
    EXPECT_EQ(FileBytes(name), "new");

    {
        TFileStream s(name, fmOpenWrite); // opening for writing keeps the content
        EXPECT_EQ(s.Size(), 3);
        // Moves behind the kept content, so that er is added to new and does not overwrite its
        // start.
        s.Seek(0, soEnd);
        s.WriteBuffer("er", 2);
    }
    EXPECT_EQ(FileBytes(name), "newer");

    {
        TFileStream s(name, fmOpenRead);
        // Opening read-only succeeds and the refusal comes with the write. The stream stays
        // usable: the read after it still starts at the first byte.
        EXPECT_EQ(MessageOf<EWriteError>([&] { s.WriteBuffer("x", 1); }), "Stream write error");
        EXPECT_EQ(s.ReadBytes(5), "newer");
    }
    {
        TFileStream s(name, fmOpenReadWrite);
        // Goes to 1 so that the resize has a position to change: on a file stream SetSize leaves
        // the position at the new end, 3, while the memory stream above kept a position that was
        // still within the size.
        s.SetPosition(1);
        s.SetSize(3);
        EXPECT_EQ(s.Position(), 3);
        EXPECT_EQ(s.Size(), 3);
        EXPECT_EQ(s.FileName(), name);
    }
    EXPECT_EQ(FileBytes(name), "new");
}

TEST_F(StreamsTest, FileStreamErrorsNameTheFileAndTheReason)
{
    const QString missing = Path("missing.bin");
    const QString inMissingDir = Path("no/such/dir/x.bin");
    struct Case {
        const char *what;
        QString file;
        unsigned mode;
        bool create;
        // These are the C library's own texts for ENOENT, EISDIR and EINVAL, so the comparison
        // counts on messages that are not translated.
        const char *reason;
    };
    const Case cases[] = {
        {"open a missing file", missing, fmOpenRead, false, "No such file or directory"},
        {"create in a missing folder", inMissingDir, fmCreate, true, "No such file or directory"},
        {"open a folder", FDir.path(), fmOpenRead, false, "Is a directory"},
        {"bad access mode", missing, 0x0003, false, "Invalid argument"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString msg = c.create ? MessageOf<EFCreateError>([&] { TFileStream s(c.file, c.mode); })
                                     : MessageOf<EFOpenError>([&] { TFileStream s(c.file, c.mode); });
        const char *pattern = c.create ? "Cannot create file \"%1\". %2" : "Cannot open file \"%1\". %2";
        // The message names the absolute path. One arg call fills both places, so a percent sign
        // in the path cannot be taken for the second placeholder.
        EXPECT_EQ(msg, QString::fromLatin1(pattern).arg(QDir(c.file).absolutePath(), c.reason));
    }
    // Neither the failed open nor the bad mode may leave an empty file behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(StreamsTest, ShareModesLockOutOtherOpeners)
{
    const QString name = Path("shared.bin");
    PutFile(name, "keep me");
    struct Case {
        unsigned held;
        unsigned asked;
        bool allowed;
    };
    // Rows with fmShareDenyNone on either side go through, as an opener that takes no lock neither
    // meets one nor stands in the way. Two fmShareDenyWrite openers get along; the other pairs
    // clash.
    const Case cases[] = {
        {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, true}, // advisory: only lockers clash
        {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyWrite, false},
        {fmOpenRead | fmShareExclusive, fmCreate | fmShareExclusive, false},
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareExclusive, false},
        {fmOpenRead | fmShareDenyRead, fmOpenRead | fmShareDenyWrite, false},
        {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareExclusive, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.held << " then " << c.asked);
        TFileStream held(name, c.held);
        if (c.allowed) {
            // The temporary stream closes at the end of its statement, so it is gone before the
            // content is checked.
            EXPECT_NO_THROW(TFileStream(name, c.asked));
        } else if ((c.asked & fmCreate) == fmCreate) {
            // The clash is the same as for an open, but the error type follows what was asked for:
            // creating raises the create error.
            EXPECT_THROW(TFileStream(name, c.asked), EFCreateError);
        } else {
            EXPECT_THROW(TFileStream(name, c.asked), EFOpenError);
        }
        // A refused create must not have emptied the file.
        EXPECT_EQ(FileBytes(name), "keep me");
    }
    // The lock goes with the stream.
    { TFileStream first(name, fmOpenRead | fmShareExclusive); }
    // Succeeds because the stream before it ended with its braces; while that one was open, its
    // exclusive lock would have been in the way.
    EXPECT_NO_THROW(TFileStream(name, fmOpenRead | fmShareExclusive));
}

TEST_F(StreamsTest, MemoryStreamFilesAndStreams)
{
    TMemoryStream s;
    s.WriteBuffer("payload", 7);
    s.SaveToFile(Path("p.bin"));
    EXPECT_EQ(FileBytes(Path("p.bin")), "payload");

    TMemoryStream loaded;
    // Content of its own shows that loading replaces and does not append, and that it ends with
    // the position at 0.
    loaded.WriteBuffer("xx", 2);
    loaded.LoadFromFile(Path("p.bin"));
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_EQ(loaded.ReadBytes(7), "payload");

    // A failed load or save leaves what was there.
    EXPECT_THROW(loaded.LoadFromFile(Path("missing")), EFOpenError);
    EXPECT_EQ(loaded.Size(), 7);
    EXPECT_THROW(s.SaveToFile(Path("no/dir/p.bin")), EFCreateError);

    // A source that claims more than it delivers.
    class TShortStream : public TBytesStream
    {
    public:
        using TBytesStream::TBytesStream;
        // Promises 100 bytes where three can be read. The load therefore meets the end too early
        // and raises, and the old payload may not be given up before the new data has arrived in
        // full.
        qint64 GetSize() override { return 100; }
    } shortSource(QByteArray("abc"));
    EXPECT_THROW(loaded.LoadFromStream(&shortSource), EReadError);
    EXPECT_EQ(loaded.Size(), 7);
    EXPECT_EQ(QByteArray(static_cast<const char *>(loaded.Memory()), 7), "payload");

    // The ReadBytes call above ran to the end of the data, yet saving writes the whole content and
    // not the part behind the position.
    TStringStream target;
    loaded.SaveToStream(&target);
    EXPECT_EQ(target.DataString(), "payload");
}

TEST_F(StreamsTest, BytesAndStringStreams)
{
    QByteArray original("abc");
    TBytesStream b(original);
    // From 1 the three letters replace bc and run one byte past the old end, so the array grows to
    // four.
    b.SetPosition(1);
    b.WriteBuffer("XYZ", 3);
    EXPECT_EQ(b.Bytes(), "aXYZ");
    EXPECT_EQ(original, "abc"); // the caller's array is not written through

    const QString czech = QString::fromUtf8("Žluťoučký kůň");
    TStringStream s(czech);
    EXPECT_EQ(s.Size(), czech.toUtf8().size());
    EXPECT_EQ(s.DataString(), czech);
    // The count is in UTF-8 bytes, not characters: Ž takes two and l takes one, so 3 gives two
    // characters.
    EXPECT_EQ(s.ReadString(3), QString::fromUtf8("Žl"));
    s.Seek(0, soEnd);
    s.WriteString(QString::fromUtf8(" úpěl"));
    EXPECT_EQ(s.DataString(), QString::fromUtf8("Žluťoučký kůň úpěl"));
    // At the end there is nothing left, and ReadString gives an empty string where ReadBuffer
    // would raise.
    EXPECT_EQ(s.ReadString(100), QString());

    // E8 opens a UTF-8 sequence that the zero byte breaks, so decoding and encoding would alter
    // these bytes; DataBytes must hand them back untouched.
    TStringStream raw(QByteArray("\xE8\x00z", 3));
    EXPECT_EQ(raw.DataBytes(), QByteArray("\xE8\x00z", 3));
    EXPECT_EQ(TStringStream().Size(), 0);
}

TEST_F(StreamsTest, HandleStreamOverAPipeReadsWhatArrivesInPieces)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    THandleStream writer(fds[1]);
    THandleStream reader(fds[0]);
    // Both writes fit into the pipe's buffer, so one thread can write first and read afterwards
    // without blocking.
    writer.WriteData<quint32>(0xCAFEBABEu);
    writer.WriteBuffer("tail", 4);
    ::close(fds[1]);
    EXPECT_EQ(reader.ReadValue<quint32>(), 0xCAFEBABEu);
    char buf[8];
    // Four bytes are left and the write end is already closed, so the read meets the end and
    // raises. With that end still open it would wait for more.
    EXPECT_EQ(MessageOf<EReadError>([&] { reader.ReadBuffer(buf, 8); }), "Stream read error");
    EXPECT_EQ(reader.Seek(0, soBeginning), -1); // a pipe cannot seek
    ::close(fds[0]);
}
