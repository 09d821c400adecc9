#pragma once
// Streams: TStream and the memory, handle, file, bytes and string streams, with
// little-endian helpers for the binary formats.
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Little-endian load/store of integers, float and double from raw memory.
template <typename T>
    requires std::is_arithmetic_v<T>
T ReadLE(const unsigned char *p)
{
    unsigned char b[sizeof(T)];
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(b, p, sizeof(T));
    else
        for (std::size_t i = 0; i < sizeof(T); ++i)
            b[i] = p[sizeof(T) - 1 - i];
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

template <typename T>
    requires std::is_arithmetic_v<T>
T ReadLE(const char *p)
{
    return ReadLE<T>(reinterpret_cast<const unsigned char *>(p));
}

template <typename T>
    requires std::is_arithmetic_v<T>
void WriteLE(unsigned char *p, T Value)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, &Value, sizeof(T));
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, b, sizeof(T));
    else
        for (std::size_t i = 0; i < sizeof(T); ++i)
            p[i] = b[sizeof(T) - 1 - i];
}

template <typename T>
    requires std::is_arithmetic_v<T>
void WriteLE(char *p, T Value)
{
    WriteLE<T>(reinterpret_cast<unsigned char *>(p), Value);
}

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject
{
    ZP_CLASSNAME(TStream)
public:
    // Transfer up to Count bytes; return the number transferred (0 at the end, -1 on an
    // OS error for handle streams).
    virtual qint64 Read(void *Buffer, qint64 Count) = 0;
    virtual qint64 Write(const void *Buffer, qint64 Count) = 0;
    // Returns the new position (-1 when the OS refuses it for handle streams).
    virtual qint64 Seek(qint64 Offset, TSeekOrigin Origin) = 0;

    virtual qint64 GetSize();
    // The base refuses (EStreamError): a stream that cannot resize must not pretend to.
    virtual void SetSize(qint64 NewSize);
    qint64 Size() { return GetSize(); }
    qint64 Position() { return Seek(0, soCurrent); }
    void SetPosition(qint64 Pos) { Seek(Pos, soBeginning); }

    // Exactly Count bytes or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void *Buffer, qint64 Count);
    void WriteBuffer(const void *Buffer, qint64 Count);

    // Copies Count bytes from Source's position; Count <= 0 copies all of Source from
    // its start. Returns the number of bytes copied.
    qint64 CopyFrom(TStream *Source, qint64 Count = 0);

    // Little-endian values (int8..int64, unsigned, float, double); a short transfer
    // raises like ReadBuffer/WriteBuffer.
    template <typename T>
        requires std::is_arithmetic_v<T>
    void ReadData(T &Value)
    {
        unsigned char b[sizeof(T)];
        ReadBuffer(b, sizeof(T));
        Value = ReadLE<T>(b);
    }
    template <typename T>
        requires std::is_arithmetic_v<T>
    T ReadValue()
    {
        T v;
        ReadData(v);
        return v;
    }
    template <typename T>
        requires std::is_arithmetic_v<T>
    void WriteData(T Value)
    {
        unsigned char b[sizeof(T)];
        WriteLE<T>(b, Value);
        WriteBuffer(b, sizeof(T));
    }
    // Raw bytes.
    void ReadData(void *Buffer, qint64 Count) { ReadBuffer(Buffer, Count); }
    void WriteData(const void *Buffer, qint64 Count) { WriteBuffer(Buffer, Count); }
    QByteArray ReadBytes(qint64 Count); // exactly Count bytes or EReadError
    void WriteBytes(const QByteArray &Bytes) { WriteBuffer(Bytes.constData(), Bytes.size()); }
};

// A stream over a block of memory that a descendant provides.
class TCustomMemoryStream : public TStream
{
    ZP_CLASSNAME(TCustomMemoryStream)
public:
    qint64 Read(void *Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    qint64 GetSize() override { return FSize; }

    void *Memory() { return FMemory; }
    const void *Memory() const { return FMemory; }

    void SaveToStream(TStream *Stream);
    // Replaces the file as a whole: the content goes to a temporary file that takes
    // the name only once everything is written (EFCreateError otherwise).
    void SaveToFile(const QString &FileName);

protected:
    void SetPointer(void *Ptr, qint64 Size);

    void *FMemory = nullptr;
    qint64 FSize = 0;
    qint64 FPosition = 0;
};

// A growable memory stream. Writing past the end (after a seek beyond it) fills the gap
// with zeros; growing with SetSize zero-fills too.
class TMemoryStream : public TCustomMemoryStream
{
    ZP_CLASSNAME(TMemoryStream)
public:
    TMemoryStream() = default;
    ~TMemoryStream() override = default;

    qint64 Write(const void *Buffer, qint64 Count) override;
    void SetSize(qint64 NewSize) override;

    qint64 Capacity() const { return FCapacity; }
    void SetCapacity(qint64 NewCapacity); // never below Size

    void Clear();
    // The content as a byte array, without a copy where the stream holds its bytes itself; the
    // stream is empty afterwards.
    QByteArray TakeBytes();
    void LoadFromStream(TStream *Stream); // whole Stream from its start; position 0
    void LoadFromFile(const QString &FileName);

protected:
    // Gives the block for NewCapacity bytes (existing content kept). Descendants that
    // keep the bytes elsewhere override it.
    virtual void *Realloc(qint64 &NewCapacity);

    QByteArray FData;
    qint64 FCapacity = 0;
};

// A memory stream whose bytes live in a QByteArray.
class TBytesStream : public TMemoryStream
{
    ZP_CLASSNAME(TBytesStream)
public:
    TBytesStream() = default;
    explicit TBytesStream(const QByteArray &Bytes);
    // The content (Size bytes).
    QByteArray Bytes() const;
};

// A bytes stream built from text: QString through UTF-8, or bytes as they are.
class TStringStream : public TBytesStream
{
    ZP_CLASSNAME(TStringStream)
public:
    TStringStream() = default;
    explicit TStringStream(const QString &Text);
    explicit TStringStream(const QByteArray &Bytes);
    explicit TStringStream(const char *Text) : TStringStream(QByteArray(Text)) {}

    QString DataString() const; // the whole content decoded from UTF-8
    QByteArray DataBytes() const { return Bytes(); }
    QString ReadString(qint64 Count); // up to Count bytes from the position, as UTF-8
    void WriteString(const QString &Text);
};

// Share and access modes. fmCreate creates or truncates; the low byte then holds the
// share mode. On POSIX the share modes become advisory flock() locks between openers
// that use them: fmShareExclusive and fmShareDenyRead take an exclusive lock,
// fmShareDenyWrite a shared one, fmShareDenyNone and fmShareCompat none.
enum : unsigned {
    fmCreate = 0xFF00,
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
};

// A stream over an open POSIX file descriptor; the descriptor stays the caller's.
class THandleStream : public TStream
{
    ZP_CLASSNAME(THandleStream)
public:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}

    qint64 Read(void *Buffer, qint64 Count) override;
    qint64 Write(const void *Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    // Resizes the file and moves the position to NewSize; EStreamError when refused.
    void SetSize(qint64 NewSize) override;

    int Handle() const { return FHandle; }

protected:
    int FHandle = -1;
};

class TFileStream : public THandleStream
{
    ZP_CLASSNAME(TFileStream)
public:
    // EFCreateError "Cannot create file \"%s\". %s" / EFOpenError "Cannot open file \"%s\". %s".
    TFileStream(const QString &AFileName, unsigned Mode, unsigned Rights = 0666);
    ~TFileStream() override; // closes the file

    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
};

// Starts writing a range of an open file (its descriptor) to the disk without waiting for it, so
// that a later fdatasync of a large file finds little left to do. A hint: where the system cannot,
// nothing happens.
void StartFileWriteBack(int Handle, qint64 Offset, qint64 Length);
