/*
 * Exercises a storage that keeps a block of bytes either plain or as a zlib stream. Bytes enter
 * from a stream through SetData or, already in stored form, through ReadDataStorage; they leave
 * plain through Data, SaveToStream and SaveToFile. The tests switch compression and level in
 * different orders and compare both sides: the plain bytes must come back unchanged, and the
 * stored bytes must match the reported sizes. Damaged input must raise without altering what is
 * stored.
 */
#include "package/dataset/ZpDataStorage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The fixed seed gives the same bytes on every run. One byte in seven is random and the others
// repeat a 13-letter cycle, so the data shrinks but not to almost nothing.
QByteArray SampleBytes(int Size)
{
    QByteArray b(Size, '\0');
    QRandomGenerator rng(1234);
    for (int i = 0; i < Size; ++i)
        b[i] = char(i % 7 == 0 ? rng.bounded(256) : 'a' + i % 13); // compressible, not trivial
    return b;
}

// What zlib itself makes of the stored bytes.
QByteArray ZlibInflate(const QByteArray &Packed, qsizetype Size)
{
    QByteArray out(Size, '\0');
    // Holds the room in the buffer on entry and the inflated length on return. The resize
    // afterwards makes a short result differ from the expected bytes.
    uLongf len = uLongf(Size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &len,
                         reinterpret_cast<const Bytef *>(Packed.constData()), uLong(Packed.size())),
              Z_OK);
    out.resize(qsizetype(len));
    return out;
}

// Reads from the current position, not from the start, so comparing with the whole data also
// proves that the stream was handed over rewound.
QByteArray Rest(TStream *S)
{
    return S->ReadBytes(S->Size() - S->Position());
}

} // namespace

TEST(DataStorage, CompressedOnThenOffGivesTheSameBytes)
{
    const QByteArray plain = SampleBytes(100000);
    for (TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clFastest, TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
        TDataStorage ds;
        TBytesStream src(plain);
        // SetData takes the bytes from the source's position onward, so the position is set
        // explicitly before the call.
        src.SetPosition(0);
        ds.SetData(&src);
        // The level is chosen while the bytes are still plain; turning compression on then packs
        // them at that level.
        ds.SetCompressionLevel(level);
        ds.SetCompressed(true);
        EXPECT_EQ(ds.DecompSize(), plain.size());
        EXPECT_EQ(ds.CompSize(), ds.StoredBytes().size());
        EXPECT_EQ(ds.DataSize(), plain.size());
        // The stored form is an ordinary zlib stream.
        EXPECT_EQ(ZlibInflate(ds.StoredBytes(), plain.size()), plain) << int(level);
        // Level clNone is left out because it wraps the bytes without shrinking them, which makes
        // the result larger than the input.
        if (level != TCompressionLevel::clNone) {
            EXPECT_LT(ds.CompSize(), plain.size());
        }
        EXPECT_EQ(Rest(ds.Data()), plain);

        ds.SetCompressed(false);
        EXPECT_EQ(ds.StoredBytes(), plain);
        EXPECT_EQ(ds.CompSize(), ds.DecompSize());
    }
}

TEST(DataStorage, ChangingLevelRecompresses)
{
    const QByteArray plain = SampleBytes(50000);
    TDataStorage ds;
    TBytesStream src(plain);
    // Compression is on before there is data, so SetData has to pack the incoming bytes itself.
    ds.SetCompressed(true);
    src.SetPosition(0);
    ds.SetData(&src); // new data goes in at the fastest level
    const int fast = ds.CompSize();
    ds.SetCompressionLevel(TCompressionLevel::clMax);
    // Each level change packs the existing data anew. Equal sizes are allowed, as a higher level
    // promises no gain.
    EXPECT_LE(ds.CompSize(), fast);
    ds.SetCompressionLevel(TCompressionLevel::clNone);
    EXPECT_GT(ds.CompSize(), plain.size()); // stored blocks plus framing
    EXPECT_EQ(Rest(ds.Data()), plain);
}

TEST(DataStorage, DataFromTheMiddleOfAStream)
{
    const QByteArray plain = SampleBytes(1000);
    // Both modes run so that the position rule is shown not to depend on how the bytes are kept.
    for (bool compressed : {false, true}) {
        TDataStorage ds;
        ds.SetCompressed(compressed);
        TBytesStream src(plain);
        src.SetPosition(400);
        ds.SetData(&src);
        // From position 400 of 1000 bytes, 600 are left. DecompSize counts these plain bytes in
        // either mode.
        EXPECT_EQ(ds.DecompSize(), 600);
        EXPECT_EQ(Rest(ds.Data()), plain.mid(400));
        // A stream at its end gives all of it.
        src.SetPosition(src.Size());
        ds.SetData(&src);
        // The new data replaces the old: 1000, not 600 + 1000.
        EXPECT_EQ(ds.DecompSize(), 1000);
        // A null source empties the storage, which then reports that it has nothing to save.
        ds.SetData(nullptr);
        EXPECT_EQ(ds.Data()->Size(), 0);
        EXPECT_FALSE(ds.DataStorageStored());
    }
}

TEST(DataStorage, DataIsTheSameStreamRefilled)
{
    TDataStorage ds;
    TBytesStream src(QByteArray("abcdef"));
    src.SetPosition(0);
    ds.SetData(&src);
    // The returned stream belongs to the storage and is not freed here. It is a working copy: the
    // next call to Data refills and rewinds it, so "XY" is lost and a position held by an earlier
    // caller is reset.
    TStream *first = ds.Data();
    first->SetPosition(4);
    first->WriteBytes("XY");
    TStream *second = ds.Data();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->Position(), 0);
    EXPECT_EQ(Rest(second), QByteArray("abcdef"));

    TBytesStream out;
    out.WriteBytes("<<");
    ds.SaveToStream(&out);
    // Saving writes at the target's current position and keeps what is already there.
    EXPECT_EQ(out.Bytes(), QByteArray("<<abcdef"));
}

TEST(DataStorage, StoredFormPropertyRoundTrip)
{
    const QByteArray plain = SampleBytes(26041);
    TDataStorage ds;
    ds.SetCompressionLevel(TCompressionLevel::clMax);
    TBytesStream src(plain);
    src.SetPosition(0);
    ds.SetData(&src);
    ds.SetCompressed(true);

    TBytesStream form;
    ds.WriteDataStorage(&form);
    // The form is a 4-byte little-endian count followed by the stored bytes. The count is the
    // compressed size.
    EXPECT_EQ(form.Size(), 4 + ds.CompSize());
    const QByteArray bytes = form.Bytes();
    EXPECT_EQ(ReadLE<int32_t>(bytes.constData()), ds.CompSize());

    // Loading a form: the setters only take the values, the bytes arrive as stored.
    TDataStorage loaded;
    loaded.BeginLoading();
    loaded.SetCompressed(true);
    loaded.SetCompressionLevel(TCompressionLevel::clMax);
    // The plain size is not part of the form, so it must be supplied separately before the data
    // can be unpacked.
    loaded.SetDecompSize(ds.DecompSize());
    loaded.SetCompSize(ds.CompSize());
    // Writing left the position at the end of the form, so it is rewound before loading.
    form.SetPosition(0);
    loaded.ReadDataStorage(&form);
    loaded.EndLoading();
    EXPECT_EQ(loaded.StoredBytes(), ds.StoredBytes());
    EXPECT_EQ(Rest(loaded.Data()), plain);

    TDataStorage empty;
    EXPECT_FALSE(empty.DataStorageStored());
    EXPECT_EQ(empty.Data()->Size(), 0);
}

TEST(DataStorage, DamagedOrShortDataRaisesAndKeepsTheStoredBytes)
{
    const QByteArray plain = SampleBytes(5000);
    TDataStorage good;
    TBytesStream src(plain);
    src.SetPosition(0);
    good.SetData(&src);
    good.SetCompressed(true);
    TBytesStream form;
    good.WriteDataStorage(&form);

    struct Case
    {
        const char *What;
        // Counted from the start of the form, whose first 4 bytes are the count: 4 hits the first
        // byte of the zlib header and 40 is byte 36 of the stored data.
        int FlipAt; // -1: no byte changed
        int DecompSize;
    };
    const Case cases[] = {
        {"damaged deflate data", 40, 5000},
        {"damaged header", 4, 5000},
        {"more bytes asked than held", -1, 5001},
    };
    for (const Case &c : cases) {
        QByteArray bytes = form.Bytes();
        if (c.FlipAt >= 0)
            bytes[c.FlipAt] = char(bytes[c.FlipAt] ^ 0x5A);
        TDataStorage ds;
        ds.BeginLoading();
        ds.SetCompressed(true);
        ds.SetDecompSize(c.DecompSize);
        TBytesStream in(bytes);
        in.SetPosition(0);
        ds.ReadDataStorage(&in);
        // Loading accepts the damaged bytes without an error; the damage shows only when something
        // has to unpack them.
        ds.EndLoading();
        const QByteArray stored = ds.StoredBytes();
        EXPECT_THROW(ds.Data(), EZDecompressionError) << c.What;
        EXPECT_THROW(ds.SetCompressed(false), EZDecompressionError) << c.What;
        // Changing the level fails too, because the old data must be unpacked before it can be
        // packed again.
        EXPECT_THROW(ds.SetCompressionLevel(TCompressionLevel::clMax), EZDecompressionError) << c.What;
        TBytesStream out;
        EXPECT_THROW(ds.SaveToStream(&out), EZDecompressionError) << c.What;
        // The failed switch to plain form must leave the flag on, or the packed bytes would be
        // taken for plain ones.
        EXPECT_TRUE(ds.Compressed());
        EXPECT_EQ(ds.StoredBytes(), stored) << c.What;
    }

    // A form value shorter than its count is a read error.
    TBytesStream truncated(form.Bytes().left(100));
    truncated.SetPosition(0);
    TDataStorage ds;
    EXPECT_THROW(ds.ReadDataStorage(&truncated), EReadError);
}

TEST(DataStorage, SaveToFileWritesThePlainData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray plain = SampleBytes(3000);
    TDataStorage ds;
    TBytesStream src(plain);
    src.SetPosition(0);
    ds.SetData(&src);
    // Compression is on, so the test would fail if the stored bytes were written to the file as
    // they are.
    ds.SetCompressed(true);
    const QString name = dir.filePath(QStringLiteral("out.bin"));
    ds.SaveToFile(name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), plain);
}
