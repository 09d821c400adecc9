#pragma once
// A component that keeps a block of bytes, plain or zlib-compressed, and hands it out as a
// stream. Stored forms carry the bytes as the binary property "DataStorage": an int32
// little-endian count followed by the stored bytes as they are.
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <QString>
#include <cstdint>
#include <memory>

ZP_DECLARE_EXCEPTION(EZLibError, Exception);
ZP_DECLARE_EXCEPTION(EZCompressionError, EZLibError);
ZP_DECLARE_EXCEPTION(EZDecompressionError, EZLibError);

// Scoped: the graphics layer's colours clNone and clDefault are in the same global namespace.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

class TDataStorage : public TComponent
{
    ZP_CLASSNAME(TDataStorage)
public:
    explicit TDataStorage(TComponent *AOwner = nullptr);
    ~TDataStorage() override;

    // The plain data, positioned at 0. The stream stays the component's: refilled at every
    // read, never freed by the caller.
    TStream *Data();
    // The bytes of Stream from its position to its end (all of it when it stands at its
    // end) replace the stored ones; none empties the storage.
    void SetData(TStream *Stream);

    bool Compressed() const { return FCompresed; }
    void SetCompressed(bool Value);
    TCompressionLevel CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(TCompressionLevel Value);
    int32_t DataSize() const;
    // Stored forms write DataSize before the bytes, which then replace everything, so the
    // value has nothing to act on: it is accepted and ignored.
    void SetDataSize(int32_t) {}
    int32_t DecompSize() const { return FDecompSize; }
    void SetDecompSize(int32_t Value) { FDecompSize = Value; }
    int32_t CompSize() const { return FCompSize; }
    void SetCompSize(int32_t Value) { FCompSize = Value; }

    void SaveToFile(const QString &FileName);
    void SaveToStream(TStream *Stream);

    // The "DataStorage" binary property of stored forms.
    static const char *DataStoragePropertyName() { return "DataStorage"; }
    bool DataStorageStored() const { return FStream->Size() != 0; }
    void ReadDataStorage(TStream *Stream);
    void WriteDataStorage(TStream *Stream) const;

    // The stored bytes as they are (compressed when Compressed).
    QByteArray StoredBytes() const;

private:
    QByteArray DecompressedBytes() const;

    std::unique_ptr<TBytesStream> FStream;
    bool FCompresed = false;
    int32_t FCompSize = 0;
    int32_t FDecompSize = 0;
    TCompressionLevel FCompressionLevel = TCompressionLevel::clFastest;
    std::unique_ptr<TBytesStream> FOutStream;
};

// zlib (RFC 1950) at a level, and inflation of exactly Size plain bytes (more than the
// data holds, or damaged data, raises EZDecompressionError).
QByteArray ZpZLibCompress(QByteArrayView Data, TCompressionLevel Level);
QByteArray ZpZLibDecompress(QByteArrayView Data, qint64 Size);
