/*
 * Keeps a block of bytes in FStream, plain or as a zlib stream, and converts it when compression
 * is switched or the level changes. FCompresed tells which form is stored. FDecompSize must equal
 * the plain length, since inflation yields exactly that many bytes. Reads go through
 * DecompressedBytes, and Data copies the result into FOutStream so that callers do not touch the
 * stored form.
 */
#include "package/dataset/ZpDataStorage.h"

#include <zlib.h>

#include <limits>

namespace {

constexpr qint64 CopyBufferSize = 1048576;

int ZLibLevel(TCompressionLevel Level)
{
    switch (Level) {
    case TCompressionLevel::clNone:
        return 0;
    case TCompressionLevel::clFastest:
        return 1;
    case TCompressionLevel::clDefault:
        return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::clMax:
        return 9;
    }
    return 1;
}

QByteArray StreamRest(TStream *Stream)
{
    qint64 pos = Stream->Position();
    const qint64 size = Stream->Size();
    // A 100-byte stream at position 40 gives its last 60 bytes; at position 100 it gives all 100.
    if (pos >= size)
        pos = 0;
    Stream->SetPosition(pos);
    return Stream->ReadBytes(size - pos);
}

void Replace(TBytesStream &Stream, QByteArrayView Bytes)
{
    Stream.Clear();
    if (!Bytes.isEmpty())
        Stream.WriteBuffer(Bytes.data(), Bytes.size());
    Stream.SetPosition(0);
}

int32_t Int32Size(qint64 Size)
{
    if (Size > std::numeric_limits<int32_t>::max())
        throw EZCompressionError(QStringLiteral("Data too large for a data storage"));
    return int32_t(Size);
}

} // namespace

QByteArray ZpZLibCompress(QByteArrayView Data, TCompressionLevel Level)
{
    z_stream zs{};
    if (deflateInit(&zs, ZLibLevel(Level)) != Z_OK)
        throw EZCompressionError(QStringLiteral("Compression error"));
    QByteArray out;
    // The chunk stays between 4096 bytes and CopyBufferSize: 100 input bytes get 4096, five
    // million get 1048576.
    QByteArray chunk(int(std::min<qint64>(CopyBufferSize, std::max<qint64>(Data.size() + 64, 4096))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.data()));
    zs.avail_in = uInt(Data.size());
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(chunk.data());
        zs.avail_out = uInt(chunk.size());
        // All input is supplied at once, so each pass only empties more output into the chunk
        // until Z_STREAM_END.
        rc = deflate(&zs, Z_FINISH);
        if (rc == Z_STREAM_ERROR) {
            deflateEnd(&zs);
            throw EZCompressionError(QStringLiteral("Compression error"));
        }
        out.append(chunk.constData(), chunk.size() - qsizetype(zs.avail_out));
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

QByteArray ZpZLibDecompress(QByteArrayView Data, qint64 Size)
{
    if (Size < 0)
        throw EZDecompressionError(QStringLiteral("Decompression error"));
    QByteArray out(qsizetype(Size), '\0');
    // Returns before looking at Data, so an empty storage marked compressed reads as empty
    // although it holds no zlib stream.
    if (Size == 0)
        return out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw EZDecompressionError(QStringLiteral("Decompression error"));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.data()));
    zs.avail_in = uInt(Data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(Size);
    int rc = Z_OK;
    while (zs.avail_out > 0) {
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || rc == Z_BUF_ERROR || rc < 0)
            break;
    }
    // The damage a bit flip does may still inflate to enough bytes: read on to the end of
    // the stream so that its checksum is checked too. Bytes beyond Size are not kept.
    if (zs.avail_out == 0 && rc != Z_STREAM_END && rc >= 0) {
        char scratch[4096];
        do {
            zs.next_out = reinterpret_cast<Bytef *>(scratch);
            zs.avail_out = sizeof scratch;
            rc = inflate(&zs, Z_NO_FLUSH);
        } while (rc == Z_OK);
        // The scratch loop overwrote avail_out; zero records again that all Size bytes arrived,
        // which the last check relies on.
        zs.avail_out = 0;
    }
    inflateEnd(&zs);
    if (rc < 0 && rc != Z_BUF_ERROR)
        throw EZDecompressionError(QStringLiteral("Decompression error (damaged data)"));
    if (zs.avail_out > 0) // the data ended early or is damaged
        throw EZDecompressionError(rc < 0 && rc != Z_BUF_ERROR ? QStringLiteral("Decompression error (damaged data)")
                                                                : QStringLiteral("Decompression error (data ends early)"));
    return out;
}

TDataStorage::TDataStorage(TComponent *AOwner)
    : TComponent(AOwner), FStream(std::make_unique<TBytesStream>()), FOutStream(std::make_unique<TBytesStream>())
{
}

TDataStorage::~TDataStorage() = default;

QByteArray TDataStorage::StoredBytes() const
{
    return FStream->Bytes();
}

QByteArray TDataStorage::DecompressedBytes() const
{
    return FCompresed ? ZpZLibDecompress(FStream->Bytes(), FDecompSize) : FStream->Bytes();
}

TStream *TDataStorage::Data()
{
    // Cleared first, so when decompression raises, a stream handed out earlier is empty and holds
    // no old data.
    FOutStream->Clear();
    const QByteArray plain = DecompressedBytes();
    Replace(*FOutStream, plain);
    return FOutStream.get();
}

void TDataStorage::SetData(TStream *Stream)
{
    FStream->Clear();
    if (!Stream) {
        // FCompresed keeps its value; a plain size of 0 makes the empty storage readable in either
        // mode.
        FCompSize = 0;
        FDecompSize = 0;
        return;
    }
    const QByteArray bytes = StreamRest(Stream);
    if (FCompresed) {
        // New data always goes in at the fastest level; the chosen level applies on changes.
        Replace(*FStream, ZpZLibCompress(bytes, TCompressionLevel::clFastest));
        FDecompSize = Int32Size(bytes.size());
        FCompSize = Int32Size(FStream->Size());
    } else {
        Replace(*FStream, bytes);
        FDecompSize = FCompSize = Int32Size(FStream->Size());
    }
}

void TDataStorage::SetCompressed(bool Value)
{
    // While loading, the bytes come from the form already in the flagged state, so converting them
    // here would be wrong.
    if (ComponentState().Contains(csLoading)) {
        FCompresed = Value;
        return;
    }
    if (Value == FCompresed)
        return;
    if (Value) {
        const QByteArray plain = FStream->Bytes();
        // Compression finishes before FStream is touched; if it raises, the stored bytes and the
        // flag stay as they were.
        const QByteArray packed = ZpZLibCompress(plain, FCompressionLevel);
        FDecompSize = Int32Size(plain.size());
        FCompSize = Int32Size(packed.size());
        Replace(*FStream, packed);
    } else {
        const QByteArray plain = ZpZLibDecompress(FStream->Bytes(), FDecompSize);
        Replace(*FStream, plain);
        FCompSize = FDecompSize;
    }
    FCompresed = Value;
}

void TDataStorage::SetCompressionLevel(TCompressionLevel Value)
{
    // The level matters only to compressed bytes, so for plain ones it is just remembered for a
    // later SetCompressed.
    if (ComponentState().Contains(csLoading) || Value == FCompressionLevel || !FCompresed) {
        FCompressionLevel = Value;
        return;
    }
    // The bytes are unpacked and packed again at the new level; the plain size does not change, so
    // FDecompSize stays.
    const QByteArray plain = ZpZLibDecompress(FStream->Bytes(), FDecompSize);
    const QByteArray packed = ZpZLibCompress(plain, Value);
    Replace(*FStream, packed);
    FCompSize = Int32Size(packed.size());
    FCompressionLevel = Value;
}

int32_t TDataStorage::DataSize() const
{
    return FCompresed ? FDecompSize : int32_t(FStream->Size());
}

void TDataStorage::SaveToFile(const QString &FileName)
{
    TBytesStream plain(DecompressedBytes());
    plain.SaveToFile(FileName); // written whole, then renamed into place
}

void TDataStorage::SaveToStream(TStream *Stream)
{
    // Data refills the shared output stream and leaves it at 0, so the copy is complete, but an
    // earlier result of Data is overwritten.
    TStream *data = Data();
    Stream->CopyFrom(data, data->Size());
}

void TDataStorage::ReadDataStorage(TStream *Stream)
{
    int32_t n = 0;
    // Only the bytes are read here. FDecompSize and FCompSize have their own setters, and
    // compressed bytes cannot be inflated until FDecompSize matches them.
    Stream->ReadData(n);
    if (n < 0)
        throw EReadError(QStringLiteral("Invalid DataStorage size"));
    const QByteArray bytes = Stream->ReadBytes(n); // raises when the form holds fewer bytes
    Replace(*FStream, bytes);
}

void TDataStorage::WriteDataStorage(TStream *Stream) const
{
    const QByteArray bytes = FStream->Bytes();
    Stream->WriteData(Int32Size(bytes.size()));
    Stream->WriteBytes(bytes);
}
