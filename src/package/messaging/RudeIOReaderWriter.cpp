/*
 * Turns integers, byte strings and list marks into tagged values on a stream, and reads them back.
 * Writes collect in a buffer that goes out when the next value does not fit, on a flush or on
 * destruction, while reads go straight to the stream and so take no bytes beyond the value asked
 * for. Strings and memory blocks share one tagged form, and text passes through the ANSI code page
 * on its way in and out. A wrong tag or an impossible length ends in an exception.
 */
#include "package/messaging/RudeIOReaderWriter.h"

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <limits>

TWriter::TWriter(TStream *Stream, int BufSize) : FStream(Stream), FBufSize(BufSize > 0 ? BufSize : 1024)
{
    FBuffer.reserve(FBufSize);
}

TWriter::~TWriter()
{
    // An exception leaving a destructor would end the program, so a failed flush is swallowed
    // here.
    try {
        FlushBuffer();
    } catch (...) {
    }
}

void TWriter::Write(const void *Buf, qint64 Count)
{
    if (Count <= 0)
        return;
    // Older bytes must go out first to keep the order. With a 1024-byte buffer holding 1000, a
    // write of 100 flushes and is then buffered, while a write of 2000 flushes and goes straight
    // to the stream.
    if (FBuffer.size() + Count > FBufSize) {
        FlushBuffer();
        if (Count >= FBufSize) {
            FStream->WriteBuffer(Buf, Count);
            return;
        }
    }
    FBuffer.append(static_cast<const char *>(Buf), Count);
}

void TWriter::WriteValue(TValueType Value)
{
    const auto b = static_cast<std::uint8_t>(Value);
    Write(&b, 1);
}

void TWriter::WriteInteger(std::int32_t Value)
{
    unsigned char b[5];
    qint64 n;
    // The value picks the width: 100 takes 2 bytes with its tag, 200 takes 3 and 40000 takes 5.
    if (Value >= -128 && Value <= 127) {
        b[0] = vaInt8;
        b[1] = static_cast<unsigned char>(static_cast<std::int8_t>(Value));
        n = 2;
    } else if (Value >= -32768 && Value <= 32767) {
        b[0] = vaInt16;
        WriteLE<std::int16_t>(b + 1, static_cast<std::int16_t>(Value));
        n = 3;
    } else {
        b[0] = vaInt32;
        WriteLE<std::int32_t>(b + 1, Value);
        n = 5;
    }
    Write(b, n);
}

void TWriter::FlushBuffer()
{
    if (FBuffer.isEmpty())
        return;
    // Emptied before the write, so that if the stream throws, the destructor's flush does not send
    // the same bytes again.
    const QByteArray pending = FBuffer;
    FBuffer.clear();
    FStream->WriteBuffer(pending.constData(), pending.size());
}

TReader::TReader(TStream *Stream, int /*BufSize*/) : FStream(Stream)
{
}

void TReader::PropValueError()
{
    throw EReadError(QStringLiteral("Invalid property value"));
}

void TReader::Read(void *Buf, qint64 Count)
{
    FStream->ReadBuffer(Buf, Count);
}

TValueType TReader::ReadValue()
{
    std::uint8_t b;
    Read(&b, 1);
    return static_cast<TValueType>(b);
}

TValueType TReader::NextValue()
{
    const TValueType v = ReadValue();
    // Stepping back needs a stream that can seek.
    FStream->Seek(-1, soCurrent);
    return v;
}

std::int32_t TReader::ReadInteger()
{
    switch (ReadValue()) {
    case vaInt8: {
        std::int8_t v;
        FStream->ReadData(v);
        return v;
    }
    case vaInt16: {
        std::int16_t v;
        FStream->ReadData(v);
        return v;
    }
    case vaInt32: {
        std::int32_t v;
        FStream->ReadData(v);
        return v;
    }
    default:
        PropValueError();
    }
}

void TReader::ReadListBegin()
{
    if (ReadValue() != vaList)
        PropValueError();
}

void TReader::ReadListEnd()
{
    if (ReadValue() != vaNull)
        PropValueError();
}

void TRudeIOWriter::WriteString(const QString &Text)
{
    WriteString(ToAnsi(Text));
}

void TRudeIOWriter::WriteString(const QByteArray &Bytes)
{
    WriteMem(Bytes.constData(), Bytes.size());
}

void TRudeIOWriter::WriteMem(const void *Buf, qint64 Length)
{
    // The long form holds its length as a signed 32-bit number, so nothing larger can be
    // described.
    if (Length < 0 || Length > std::numeric_limits<std::int32_t>::max())
        throw EWriteError(QStringLiteral("Stream write error"));
    // 255 bytes still get the 2-byte header, 256 get the 5-byte one. Length 0 writes the header
    // alone.
    if (Length <= 255) {
        const unsigned char h[2] = {vaString, static_cast<unsigned char>(Length)};
        Write(h, 2);
    } else {
        unsigned char h[5];
        h[0] = vaLString;
        WriteLE<std::int32_t>(h + 1, static_cast<std::int32_t>(Length));
        Write(h, 5);
    }
    Write(Buf, Length);
}

QByteArray TRudeIOReader::ReadStringBytes()
{
    qint64 len;
    switch (ReadValue()) {
    case vaString: {
        std::uint8_t l;
        Stream()->ReadData(l);
        len = l;
        break;
    }
    case vaLString: {
        // Read as signed, so a length with the top bit set turns negative and is refused below.
        std::int32_t l;
        Stream()->ReadData(l);
        len = l;
        break;
    }
    default:
        PropValueError();
    }
    // A length from a damaged stream must not make us allocate what is not there.
    if (len < 0 || len > Stream()->Size() - Stream()->Position())
        throw EReadError(QStringLiteral("Stream read error"));
    return Stream()->ReadBytes(len);
}

QString TRudeIOReader::ReadString()
{
    return FromAnsi(ReadStringBytes());
}

void TRudeIOReader::ReadMem(QByteArray &Buffer)
{
    // Emptied first, so a read that throws does not leave the old bytes looking like the new
    // value.
    Buffer = QByteArray();
    Buffer = ReadStringBytes();
}
