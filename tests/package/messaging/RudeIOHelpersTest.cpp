// Bit operations, the value writer and reader of the stream form, and string/stream conversions.
#include "package/messaging/RudeIOBits.h"
#include "package/messaging/RudeIOReaderWriter.h"
#include "package/messaging/RudeIOStrUtil.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

// Bit numbers wrap at 32: 33 means bit 1, which is set in 0b10, and 32 means bit 0, which is not.
// Bit 31 is the sign bit and must work like the others.
TEST(RudeIOBits, BitNumbersModulo32AndOtherBitsKept)
{
    EXPECT_TRUE(TestBit(0b10, 33));
    EXPECT_FALSE(TestBit(0b10, 32));
    EXPECT_TRUE(TestBit(std::int32_t(0x80000000u), 31));
    std::int32_t w = 0x5A5A5A5A;
    SetBit(w, 0);
    EXPECT_EQ(w, 0x5A5A5A5B);
    // 35 - 32 = 3, and clearing bit 3 turns the low byte 0x5B (0101 1011) into 0x53 (0101 0011).
    ClearBit(w, 35); // bit 3
    EXPECT_EQ(w, 0x5A5A5A53);
    SetBit(w, 31);
    // With bit 31 set the value is negative as a signed number, so it is compared as unsigned.
    EXPECT_EQ(std::uint32_t(w), 0xDA5A5A53u);
    ClearBit(w, 31);
    EXPECT_EQ(w, 0x5A5A5A53);
}

TEST(RudeIOReaderWriter, IntegerTags)
{
    struct Case
    {
        std::int32_t value;
        QByteArray bytes;
    };
    // The writer picks the narrowest signed form: tag 02 for one byte, 03 for two and 04 for four,
    // low byte first. 128 no longer fits a signed byte and becomes 03 80 00; 40000 is above 32767
    // and takes four bytes, 0x9c40 written as 40 9c 00 00.
    const Case cases[] = {
        {0, QByteArray::fromHex("0200")},
        {127, QByteArray::fromHex("027f")},
        {-128, QByteArray::fromHex("0280")},
        {128, QByteArray::fromHex("038000")},
        {-129, QByteArray::fromHex("037fff")},
        {32767, QByteArray::fromHex("03ff7f")},
        {40000, QByteArray::fromHex("04409c0000")},
        {INT32_MIN, QByteArray::fromHex("0400000080")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        TBytesStream s;
        {
            // The writer buffers, so its scope has to end before the stream's bytes are looked at.
            TRudeIOWriter w(&s, 1024);
            w.WriteInteger(c.value);
        }
        EXPECT_EQ(s.Bytes().toHex(), c.bytes.toHex());
        s.SetPosition(0);
        TRudeIOReader r(&s, 1024);
        EXPECT_EQ(r.ReadInteger(), c.value);
        EXPECT_EQ(s.Position(), s.Size());
    }
}

TEST(RudeIOReaderWriter, StringForms)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QByteArray prefix;
    };
    // Tag 06 has a one-byte length and so reaches up to 255; from 256 on, tag 0c carries a
    // four-byte length, low byte first. The length alone marks the end, so a zero byte inside the
    // text is ordinary data.
    const Case cases[] = {
        {"empty", QByteArray(), QByteArray::fromHex("0600")},
        {"255 bytes", QByteArray(255, 'a'), QByteArray::fromHex("06ff")},
        {"256 bytes", QByteArray(256, 'b'), QByteArray::fromHex("0c00010000")},
        {"with zero byte", QByteArray("a\0b", 3), QByteArray::fromHex("0603")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBytesStream s;
        {
            TRudeIOWriter w(&s, 1024);
            w.WriteString(c.text);
        }
        EXPECT_EQ(s.Bytes(), c.prefix + c.text);
        s.SetPosition(0);
        TRudeIOReader r(&s, 1024);
        // The old content shows that ReadMem replaces what was there, also when the string read is
        // empty.
        QByteArray mem("old");
        r.ReadMem(mem);
        EXPECT_EQ(mem, c.text);
    }
}

TEST(RudeIOReaderWriter, ListsAndSectionsReadExactly)
{
    TBytesStream s;
    {
        TRudeIOWriter w(&s, 16); // smaller than the data: the buffer is flushed on the way
        w.WriteListBegin();
        w.WriteString(QStringLiteral("Čeština"));
        w.WriteInteger(300);
        w.WriteListEnd();
        w.WriteMem("tail", 4);
    }
    s.WriteBuffer("\xAA", 1); // another section's byte after ours
    s.SetPosition(0);
    TRudeIOReader r(&s, 1024);
    r.ReadListBegin();
    // EndOfList only looks ahead: the string read next is still complete.
    EXPECT_FALSE(r.EndOfList());
    EXPECT_EQ(r.ReadString(), QStringLiteral("Čeština"));
    EXPECT_EQ(r.ReadInteger(), 300);
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_EQ(r.ReadString(), QStringLiteral("tail"));
    // The reader's buffer could hold the whole stream, yet the stream must be left right after the
    // reader's own data, so that the 0xAA byte is there for whoever reads the next section.
    EXPECT_EQ(s.Position(), s.Size() - 1);
}

TEST(RudeIOReaderWriter, BadInputRaisesReadErrors)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool integer; // read an integer instead of a string
        const char *text;
    };
    // A wrong tag is an invalid value; a right tag with too little behind it is a read error. The
    // length ffffffff is -1, and 00000010 is 0x10000000, about 268 million bytes with none
    // following.
    const Case cases[] = {
        {"string tag expected", QByteArray::fromHex("0205"), false, "Invalid property value"},
        {"integer tag expected", QByteArray::fromHex("0600"), true, "Invalid property value"},
        {"truncated short string", QByteArray::fromHex("0605616263"), false, "Stream read error"},
        {"negative long length", QByteArray::fromHex("0cffffffff"), false, "Stream read error"},
        {"long length beyond the stream", QByteArray::fromHex("0c00000010"), false, "Stream read error"},
        {"truncated integer", QByteArray::fromHex("0401"), true, "Stream read error"},
        {"nothing", QByteArray(), false, "Stream read error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBytesStream s(c.bytes);
        TRudeIOReader r(&s, 1024);
        // The catch makes the message text checkable; an exception of another type is not caught
        // here and fails the test.
        try {
            if (c.integer)
                r.ReadInteger();
            else
                r.ReadString();
            ADD_FAILURE() << "no exception";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message, QString::fromLatin1(c.text));
        }
    }
}

TEST(RudeIOStrUtil, Conversions)
{
    // Text that is not a number and numbers outside 32 bits give 0 instead of an error, so a
    // caller cannot tell them from a real "0".
    EXPECT_EQ(StringToInteger("12"), 12);
    EXPECT_EQ(StringToInteger("-2147483648"), INT32_MIN);
    EXPECT_EQ(StringToInteger("12a"), 0);
    EXPECT_EQ(StringToInteger(""), 0);
    EXPECT_EQ(StringToInteger("2147483648"), 0);
    // Every form reads as the general reader reads it: digits at once or not.
    for (const char *text : {"0", "-0", "+0", "7", "+7", "-7", "007", "-007", "123456789", "-123456789", "999999999",
                             "1234567890", "2147483647", "-2147483647", "-2147483649", "00000000012", "-", "+", "--1",
                             "+-1", " 1", "1 ", "1a", "a1", "$1F", "0x10", "1e3", "1.0", "\x03", "٣"}) {
        // Latin-1 turns each byte into one character, so the two UTF-8 bytes of the Arabic digit
        // become two characters that are not digits.
        const QByteArray bytes(text);
        int general = 0;
        if (!TryStrToInt(QString::fromLatin1(bytes), general))
            general = 0;
        EXPECT_EQ(StringToInteger(bytes), general) << text;
    }
    // The literal is split because \x would otherwise take the following 3 and 4 as further hex
    // digits.
    EXPECT_EQ(StringToInteger(QByteArray("12\x00" "34", 5)), 0); // a zero byte is no digit

    TMemoryStream ms;
    // Filling the stream leaves it at the start, reading leaves it at the end, and reading does
    // not depend on the position. An empty string also clears what the stream held before.
    StringToStream("abc", &ms);
    EXPECT_EQ(ms.Position(), 0);
    EXPECT_EQ(ms.Size(), 3);
    EXPECT_EQ(StreamToAnsiString(&ms), "abc");
    EXPECT_EQ(ms.Position(), 3);
    EXPECT_EQ(StreamToString(&ms), "abc"); // from the end it still gives everything
    StringToStream("", &ms);
    EXPECT_EQ(ms.Size(), 0);
    EXPECT_EQ(StreamToAnsiString(nullptr), "");
}
