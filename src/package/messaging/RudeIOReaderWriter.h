#pragma once
// The value writer and reader of the stream form of the messaging collections: each value is
// one tag byte and its payload (list start/end, 1/2/4-byte integers, short and long strings).
#include "platform/Component.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TStream;

// Tags of the values this form knows.
enum TValueType : std::uint8_t {
    vaNull = 0, // end of list
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,  // 1-byte length
    vaLString = 12 // 4-byte length
};

// Writes values to a stream through a buffer; the stream is complete once the writer has
// flushed (FlushBuffer or destruction).
class TWriter : public TObject
{
    ZP_CLASSNAME(TWriter)
public:
    TWriter(TStream *Stream, int BufSize);
    ~TWriter() override; // flushes; a failing flush is lost here, so call FlushBuffer first

    void Write(const void *Buf, qint64 Count);
    void WriteValue(TValueType Value);
    // The smallest of the three integer forms that holds the value.
    void WriteInteger(std::int32_t Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void FlushBuffer();

    TStream *Stream() const { return FStream; }

private:
    TStream *FStream;
    QByteArray FBuffer;
    int FBufSize;
};

// Reads values from a stream. It reads no further than the values asked for, so that whatever
// follows in the stream stays there for the next reader.
class TReader : public TObject
{
    ZP_CLASSNAME(TReader)
public:
    TReader(TStream *Stream, int BufSize);

    void Read(void *Buf, qint64 Count); // exactly Count bytes or EReadError
    TValueType ReadValue();
    TValueType NextValue(); // the next tag, not consumed
    // Any of the three integer forms; another tag raises EReadError "Invalid property value".
    std::int32_t ReadInteger();
    void ReadListBegin();
    void ReadListEnd();
    bool EndOfList() { return NextValue() == vaNull; }

    TStream *Stream() const { return FStream; }

protected:
    [[noreturn]] static void PropValueError();

private:
    TStream *FStream;
};

class TRudeIOWriter : public TWriter
{
    ZP_CLASSNAME(TRudeIOWriter)
public:
    using TWriter::TWriter;
    // The text in the ANSI code page; bytes as they are.
    void WriteString(const QString &Text);
    void WriteString(const QByteArray &Bytes);
    void WriteMem(const void *Buf, qint64 Length);
};

class TRudeIOReader : public TReader
{
    ZP_CLASSNAME(TRudeIOReader)
public:
    using TReader::TReader;
    // The next string value (tag 6 or 12) decoded from the ANSI code page.
    QString ReadString();
    // The next string value's bytes, replacing whatever Buffer held.
    void ReadMem(QByteArray &Buffer);

private:
    QByteArray ReadStringBytes();
};
