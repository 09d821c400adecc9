// Message packer and reader: the byte layout, the appended items of client messages, and the
// refusal of damaged messages.
#include "package/messaging/RudeIOMessage.h"
#include "platform/CodePage.h"
#include "platform/Streams.h"
#include "fixtures/ErrorText.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

namespace {

// A header and table written by hand, so that the reader can be fed what no packer writes.
QByteArray RawMessage(std::int32_t size, std::int32_t headerSize, std::int32_t count,
                      const std::vector<std::pair<std::int32_t, std::int32_t>> &table, qsizetype total)
{
    // The buffer is first made large enough for the 24-byte header and 8 bytes per table row, so
    // the writes below stay inside it even when total is smaller. The last step cuts it to total,
    // which lets a test claim a table that is not there. Fields not written here, the flags, token
    // and signature, stay zero.
    QByteArray m(std::max<qsizetype>(total, 24 + 8 * qsizetype(table.size())), '\0');
    char *p = m.data();
    WriteLE<std::int32_t>(p, size);
    WriteLE<std::int32_t>(p + 4, headerSize);
    WriteLE<std::int32_t>(p + 16, count);
    for (std::size_t i = 0; i < table.size(); ++i) {
        WriteLE<std::int32_t>(p + 24 + 8 * i, table[i].first);
        WriteLE<std::int32_t>(p + 28 + 8 * i, table[i].second);
    }
    return m.left(total);
}

} // namespace

TEST(RudeIOMessage, CodedMessageExampleBytes)
{
    // Each item adds an 8-byte table row to the 24-byte header, so two items give a header size of
    // 24 + 2 * 8 = 40 (0x28). The data is 4 bytes for 1005 (0x3ed) and 2 for "ab", hence a size of
    // 46 (0x2e). The words are little-endian: size, header size, flags, token, count, signature,
    // then a type and a length per item.
    const QByteArray msg = ClientMessageToString(ATCodedMessage, 1, 0, {1005, "ab"}, TAMPInfo(), {}, {});
    const QByteArray expected = Hex("2e000000 28000000 00000000 d18affff 02000000 01000000"
                                    "01000000 04000000 04000000 02000000"
                                    "ed030000 6162");
    EXPECT_EQ(msg.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(GetSignatureFromMessage(msg), 1);

    TRudeMessageReader r;
    r.StringSetup(msg);
    EXPECT_EQ(r.Token(), ATCodedMessage);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Size(), 46);
    EXPECT_EQ(r.MsgHeaderSize(), 40);
    EXPECT_EQ(r.ReadInteger(0), 1005);
    EXPECT_EQ(r.ReadString(1), "ab");
    // The offset counts from the start of the data area, not of the message: "ab" follows the 4
    // bytes of the integer.
    EXPECT_EQ(r.DataOffSet(1), 4);
    EXPECT_EQ(r.DataType(1), atString);
    EXPECT_FALSE(r.NoData());
}

TEST(RudeIOMessage, EveryItemTypeRoundTrips)
{
    TRudeMessagePacker p;
    p.SetToken(ATCodedStream);
    p.Signature = -7;
    // These two flags come back below as 0b1100, bits 2 and 3 of the header's flag word.
    p.Flags = {itUnicode, itAllowMode1};
    p.Write(std::uint8_t(200));
    p.Write(std::int32_t(-123456));
    p.Write(2.5);
    p.Write(true);
    // The length is given because the constructor would otherwise stop at the zero byte. The item
    // must come back with all 3 bytes, so its length has to come from the table and not from a
    // terminator.
    p.Write(QByteArray("x\0y", 3));
    TMemoryStream ms;
    ms.WriteBuffer("stream", 6);
    p.Write(&ms);
    p.Write(u"wide");
    p.Write(QStringLiteral("Žluťoučký"));
    p.Write(QByteArray()); // empty items keep their table entry
    const QByteArray msg = p.PackAndPlay();

    TRudeMessageReader r;
    r.StringSetup(msg);
    ASSERT_EQ(r.Count(), 9);
    EXPECT_EQ(r.Signature, -7);
    EXPECT_EQ(r.GetFlagsAsInteger(), 0b1100);
    EXPECT_EQ(r.DataType(0), atByte);
    // Plain char may be signed, in which case 200 would compare as -56 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(*r.DataPointer(0)), 200);
    EXPECT_EQ(r.ReadInteger(1), -123456);
    double d = 0;
    r.Read(2, d);
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(r.ReadBoolean(3));
    EXPECT_EQ(r.ReadString(4), QByteArray("x\0y", 3));
    EXPECT_EQ(r.ReadStringInPlace(4), QByteArray("x\0y", 3));
    // Equal pointers prove that the result looks straight into the message, so it must not be used
    // after the reader's bytes are gone.
    EXPECT_EQ(r.ReadStringInPlace(4).constData(), r.DataPointer(4)); // no copy
    // Item 7 is stored as wide text, so its raw bytes are not the answer here: the in-place read
    // has to give the same converted text as ReadString.
    EXPECT_EQ(r.ReadStringInPlace(7), r.ReadString(7));
    auto s = r.ReadStream(5);
    // The stream is handed over rewound, so a caller can read it from the start without seeking
    // first.
    EXPECT_EQ(s->Position(), 0);
    EXPECT_EQ(s->ReadBytes(s->Size()), "stream");
    EXPECT_EQ(r.DataType(6), atWideChar);
    std::u16string w;
    r.Read(6, w);
    EXPECT_EQ(w, u"wide");
    EXPECT_EQ(r.ReadWideString(7), QStringLiteral("Žluťoučký"));
    EXPECT_EQ(r.ReadString(7), ToAnsi(u"Žluťoučký")); // converted to the ANSI code page
    // The ninth item has no data, yet it counts and can be read by index. Dropping empty items
    // would shift the index of whatever follows them.
    EXPECT_EQ(r.DataChunkSize(8), 0);
    EXPECT_EQ(r.ReadString(8), QByteArray());
}

TEST(RudeIOMessage, EmptyMessageIsTheHeaderAlone)
{
    TRudeMessagePacker p;
    const QByteArray msg = p.PackAndPlay();
    EXPECT_EQ(msg.size(), 24);
    TRudeMessageReader r;
    r.StringSetup(msg);
    EXPECT_EQ(r.Size(), 24);
    EXPECT_EQ(r.MsgHeaderSize(), 24);
    EXPECT_TRUE(r.NoData());

    TRudeMessageReader none;
    // No bytes at all is a valid empty message, unlike 1 to 23 bytes, which are refused as too
    // short for a header. Reading an item still fails, and the number ending the text is the item
    // count.
    none.StringSetup(QByteArray());
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(none.NoData());
    EXPECT_EQ(ErrorText([&] { none.ReadInteger(0); }), "RudeMessageReader Index=0 out of range 0");
}

TEST(RudeIOMessage, AssembleOnlyOnceAndClearStartsOver)
{
    TRudeMessagePacker p;
    p.Write(std::int32_t(1));
    p.AssembleForTransport();
    // Assembling is a one-time step for a set of items. Clear is what makes the packer usable
    // again.
    EXPECT_EQ(ErrorText([&] { p.AssembleForTransport(); }), "Assemble has already been called!");
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.HeaderSize(), 0);
    p.Write(std::int32_t(2));
    // 36 bytes are the header, one table row and one integer, which shows that the item written
    // before Clear is gone.
    EXPECT_EQ(p.PackAndPlay().size(), 24 + 8 + 4);
}

// Appended items: Kerberos token size, origin, credentials, and the positions the reader
// takes them from.
// Room reserved for the header, rightly or wrongly guessed, changes no byte of the message; the
// message taken leaves the packer empty for the next.
TEST(RudeIOMessage, ReservedRoomChangesNoByte)
{
    const QByteArray rows(100000, 'r');
    const auto fill = [&](TRudeMessagePacker &P) {
        P.SetToken(ATCodedMessage);
        P.Signature = 9;
        P.Write(std::int32_t(-1));
        P.Write(rows);
        P.Write(QStringLiteral("Žluťoučký"));
        P.Write(true);
    };
    TRudeMessagePacker plain;
    fill(plain);
    const QByteArray expected = plain.PackAndPlay();
    // The guesses cover a close fit, the right count with no bytes, too many items, too few of
    // both, nothing at all, and far too many bytes with no room for the table. A wrong guess may
    // cost time or memory but must not show in the message.
    const struct
    {
        std::int32_t Items;
        qint64 Bytes;
    } cases[] = {{4, rows.size() + 64}, {4, 0}, {7, rows.size()}, {2, 10}, {0, 0}, {0, 5 * rows.size()}};
    // One packer serves all the cases, so anything left over from an earlier message would show up
    // as a difference in the next one.
    TRudeMessagePacker p;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Items << " items, " << c.Bytes << " bytes");
        p.Reserve(c.Items, c.Bytes);
        fill(p);
        const QByteArray msg = p.TakeMessage();
        // Comparing inside EXPECT_TRUE keeps a failure from printing two messages of over 100000
        // bytes each.
        EXPECT_TRUE(msg == expected);
        EXPECT_EQ(p.Count(), 0);
        EXPECT_EQ(p.HeaderSize(), 0);
    }
    TMemoryStream ms;
    ms.WriteBuffer("abc", 3);
    EXPECT_EQ(ms.TakeBytes(), "abc");
    EXPECT_EQ(ms.Size(), 0);
    // Taking the bytes must also reset the write position. Had it stayed at 3, "de" would land
    // behind a gap instead of at the start.
    ms.WriteBuffer("de", 2);
    EXPECT_EQ(ms.TakeBytes(), "de");
    EXPECT_EQ(ms.TakeBytes(), "");
}

// Large byte items kept apart: the parts join to the very message, and such an item is not copied.
TEST(RudeIOMessage, PartsJoinToTheSameMessage)
{
    const QByteArray rows(100000, 'r'), small("defs");
    const auto fill = [&](TRudeMessagePacker &P) {
        P.SetToken(ATDBServerMethodExec);
        P.Signature = 9;
        P.Write(small);
        P.Write(rows);
        P.Write(QByteArray());
        P.Write(rows.left(70000));
        P.Write(true);
    };
    TRudeMessagePacker plain;
    fill(plain);
    const QByteArray expected = plain.PackAndPlay();
    const auto joined = [](const std::vector<QByteArray> &Parts) {
        QByteArray all;
        for (const QByteArray &p : Parts)
            all += p;
        return all;
    };
    // An item is kept apart when its length is at least PartFrom, and 0 turns this off. The bound
    // is inclusive: at 70000 both large items stand apart, at 70001 only the one of 100000, and at
    // 100001 neither. Two items apart give 5 parts, since the stretches before, between and after
    // them are parts too, even though the one between holds only an empty item. One item apart
    // gives 3 parts and none gives 1.
    const struct
    {
        qint64 PartFrom;
        size_t Parts; // 0: not checked
    } cases[] = {{0, 1}, {1, 0}, {4, 0}, {5, 5}, {70000, 5}, {70001, 3}, {100000, 3}, {100001, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "parts from " << c.PartFrom);
        TRudeMessagePacker p;
        p.PartFrom = c.PartFrom;
        p.Reserve(5, 64);
        fill(p);
        const std::vector<QByteArray> parts = p.TakeParts();
        EXPECT_TRUE(joined(parts) == expected);
        if (c.Parts) {
            EXPECT_EQ(parts.size(), c.Parts);
        }
        // QByteArray shares its buffer when copied, so finding the address of rows among the parts
        // proves that the large item was passed on without copying its bytes.
        if (c.PartFrom > 0 && c.PartFrom <= rows.size()) {
            EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                                    [&](const QByteArray &P) { return P.constData() == rows.constData(); }));
        }
        EXPECT_EQ(p.Count(), 0);
        // The whole message the other ways.
        p.PartFrom = c.PartFrom;
        fill(p);
        EXPECT_TRUE(p.PackAndPlay() == expected);
        // Clear drops the items just packed, so the next fill starts from none. TakeMessage needs
        // no such call afterwards.
        p.Clear();
        fill(p);
        EXPECT_TRUE(p.TakeMessage() == expected);
    }
    const std::vector<QByteArray> parts = ServerMessageToParts(ATDBServerMethodExec, 9, {small, rows, QByteArray(), rows.left(70000), true});
    EXPECT_TRUE(joined(parts) == expected);
    // Without an explicit PartFrom the function still keeps both large items apart and leaves
    // "defs" in the joined part, so the count is the same as for a limit between 5 and 70000.
    EXPECT_EQ(parts.size(), 5u);
    EXPECT_TRUE(joined(parts) == ServerMessageToString(ATDBServerMethodExec, 9, {small, rows, QByteArray(), rows.left(70000), true}));
}

TEST(RudeIOMessage, ClientMessageAppendedItems)
{
    struct Case
    {
        const char *name;
        TAMPInfo info;
        std::int32_t origin;
        int count;          // items in the message (1 caller item)
        std::int32_t flags; // header flags word
        std::int32_t componentOrigin;
        bool credentials;
    };
    // Origins 0 and -1 append nothing, while another origin adds one item and sets bit 1. A login
    // adds the name and password and sets bit 0, so login with origin gives 1 + 1 + 2 = 4 items.
    // The Kerberos flag sets bit 5 by itself, but its token size is appended only together with a
    // login: 1 + 1 + 2 = 4 items again.
    const Case cases[] = {
        {"plain", {}, 0, 1, 0, 0, false},
        {"origin -1", {}, -1, 1, 0, 0, false},
        {"origin 1", {}, 1, 2, 0b10, 1, false},
        {"login", {itAuthenticationInfo}, 0, 3, 0b1, 0, true},
        {"login + origin", {itAuthenticationInfo}, 77, 4, 0b11, 77, true},
        {"kerberos without login", {itAuthenticationKerberos}, 0, 1, 0b100000, 0, false},
        {"kerberos login", {itAuthenticationInfo, itAuthenticationKerberos}, 0, 4, 0b100001, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Name, password and token size are passed in every case, so their absence from the
        // message comes from the flags in info and not from missing arguments.
        const QByteArray msg = ClientMessageToString(ATCodedMessage, 5, c.origin, {std::int32_t(-1)}, c.info,
                                                     "user", "secret", dpMode0, 12000);
        TRudeMessageReader r;
        r.StringSetup(msg);
        EXPECT_EQ(r.Count(), c.count);
        EXPECT_EQ(r.GetFlagsAsInteger(), c.flags);
        EXPECT_EQ(r.ComponentOrigin(), c.componentOrigin);
        EXPECT_EQ(r.UserName(), c.credentials ? "user" : "");
        EXPECT_EQ(r.Password(), c.credentials ? "secret" : "");
        if (c.info.Contains(itAuthenticationKerberos) && c.credentials) {
            // The token size comes directly after the caller's single item, ahead of the name and
            // password.
            EXPECT_EQ(r.ReadInteger(1), 12000);
        }
    }
}

TEST(RudeIOMessage, UnicodeArgumentFollowsDataProtocol)
{
    const QString text = QStringLiteral("Příliš žluťoučký kůň");
    for (TAMPProtocol mode : {dpMode0, dpMode1}) {
        const QByteArray msg = ServerMessageToString(ATDBException, 3, {text}, mode);
        TRudeMessageReader r;
        r.StringSetup(msg);
        // The protocol decides how text is stored: in the ANSI code page for dpMode0, as wide text
        // for dpMode1. The item's type tells the reader which it got, so the flag word stays 0.
        // The dpMode0 round trip needs an active code page that has all these Czech letters, such
        // as 1250.
        EXPECT_EQ(r.DataType(0), mode == dpMode0 ? atString : atWideString);
        EXPECT_EQ(r.ReadWideString(0), text);
        EXPECT_EQ(r.GetFlagsAsInteger(), 0);
    }
    // A character outside the code page does not survive mode 0.
    TRudeMessageReader r;
    r.StringSetup(ServerMessageToString(ATDBException, 3, {QStringLiteral("€→")}, dpMode0));
    // The euro sign has a place in the code page and survives, while the arrow has none and turns
    // into a question mark.
    EXPECT_EQ(r.ReadWideString(0), QStringLiteral("€?"));
}

TEST(RudeIOMessage, FlagWordKeepsBitsZeroToFiveOnly)
{
    QByteArray msg = ClientMessageToString(1, 0, 0, {}, {}, {}, {});
    // The flag word sits at offset 8. The low byte 0x85 is 10000101 in binary, so keeping bits 0
    // to 5 leaves 000101, which is 0x05. Bit 7 and everything above it must be dropped.
    WriteLE<std::int32_t>(msg.data() + 8, std::int32_t(0xFFFFFF85u));
    TRudeMessageReader r;
    r.StringSetup(msg);
    EXPECT_EQ(r.GetFlagsAsInteger(), 0x05);
    EXPECT_TRUE(r.Flags.Contains(itAuthenticationInfo));
    EXPECT_TRUE(r.Flags.Contains(itUnicode));
}

TEST(RudeIOMessage, IndexOutOfRange)
{
    TRudeMessageReader r;
    r.StringSetup(ClientMessageToString(ATCodedMessage, 1, 0, {1005, "ab"}, {}, {}, {}));
    // With 2 items the valid indexes are 0 and 1, so the count itself is the first index refused.
    EXPECT_EQ(ErrorText([&] { r.ReadInteger(2); }), "RudeMessageReader Index=2 out of range 2");
    EXPECT_EQ(ErrorText([&] { r.ReadString(-1); }), "RudeMessageReader Index=-1 out of range 2");
}

// Damaged messages: each is refused with its text and nothing is read beyond the bytes given.
TEST(RudeIOMessage, DamagedMessagesAreRefused)
{
    // The cases below patch this 46-byte message. Its table starts at 24, so the lengths of the
    // two items are at offsets 28 and 36, and the data begins at 40.
    const QByteArray good = ClientMessageToString(ATCodedMessage, 1, 0, {1005, "ab"}, {}, {}, {});
    struct Case
    {
        const char *name;
        QByteArray msg;
        const char *text;
    };
    // StringSetup wants the size field to equal the length received, so 47 bytes with a size of 46
    // are refused, as are 46 bytes with a size of 45. Setup is more lenient and accepts further
    // bytes after the message.
    QByteArray longer = good + 'x';
    QByteArray shortSize = good;
    WriteLE<std::int32_t>(shortSize.data(), 45);
    QByteArray negativeItem = good;
    WriteLE<std::int32_t>(negativeItem.data() + 36, -2);
    QByteArray pastEnd = good;
    // The lengths now add up to 4 + 3 = 7, while only 6 data bytes follow the header.
    WriteLE<std::int32_t>(pastEnd.data() + 36, 3);
    QByteArray hugeItem = good;
    // Added to the 40 header bytes and the other item's 2, this length gives 2147483674, more than
    // a signed 32-bit integer holds. A check done in 32 bits could wrap to a negative end and let
    // the item through.
    WriteLE<std::int32_t>(hugeItem.data() + 28, 0x7FFFFFF0);
    // For the count above the table, the message does have 8 spare bytes, but the header size of
    // 24 ends the header before them. They are data, so no table row fits.
    const Case cases[] = {
        {"shorter than the header", good.left(23), "[Update Header Info] Incorrect size"},
        {"one byte", QByteArray(1, '\x2e'), "[Update Header Info] Incorrect size"},
        {"size one byte more than received", longer, "[Update Header Info] Incorrect size"},
        {"size one byte less than received", shortSize, "[Update Header Info] Incorrect size"},
        {"header size above size", RawMessage(24, 25, 0, {}, 24), "[Update Header Info] Incorrect headersize"},
        {"negative header size", RawMessage(24, -8, 0, {}, 24), "[Update Header Info] Incorrect headersize"},
        {"negative count", RawMessage(24, 24, -1, {}, 24), "[Update Header Info] Incorrect cnt"},
        {"count above table", RawMessage(32, 24, 1, {}, 32), "[Update Header Info] Incorrect cnt (overflow)"},
        {"negative item size", negativeItem, "[Update Header Info] Incorrect datalen (overflow)"},
        {"items past the end", pastEnd, "[Update Header Info] Incorrect datalen (overflow)"},
        {"item size near 2^31", hugeItem, "[Update Header Info] Incorrect datalen (overflow)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRudeMessageReader r;
        EXPECT_EQ(ErrorText([&] { r.StringSetup(c.msg); }), QString::fromLatin1(c.text));
        // Nothing of a refused message can be read.
        EXPECT_TRUE(ErrorText([&] { r.ReadString(0); }).startsWith("RudeMessageReader Index=0 out of range"));
    }
}

TEST(RudeIOMessage, CountLimit)
{
    // Size and header size consistent with the count; only the 24 header bytes are there, so
    // the count must be judged before anything past them is touched.
    struct Case
    {
        std::int32_t count;
        const char *text;
    };
    // The highest count that passes is 134217727, which is 2^27 - 1. It gives a size of 24 + 8 *
    // 134217727 = 1073741840, which then fails against the 24 bytes supplied.
    const Case cases[] = {
        {134217728, "[Update Header Info] Incorrect cnt"},
        {134217727, "[Update Header Info] Incorrect size"}, // passes the count, then the bound
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        const std::int32_t size = std::int32_t(24 + 8 * qint64(c.count));
        const QByteArray hdr = RawMessage(size, size, c.count, {}, 24);
        TRudeMessageReader r;
        EXPECT_EQ(ErrorText([&] { r.Setup(hdr.constData(), hdr.size()); }), QString::fromLatin1(c.text));
        EXPECT_EQ(r.Count(), c.count); // header fields read before the failing check stay
    }
}

TEST(RudeIOMessage, FixedSizeReadsNeedLongEnoughItems)
{
    TRudeMessagePacker p;
    p.Write(std::uint8_t(1));
    p.Write(QByteArray("abcdefgh"));
    TRudeMessageReader r;
    // The packed message is a temporary that ends with this statement, so the reads below depend
    // on StringSetup holding on to the bytes. Setup, given a bare pointer, leaves that to the
    // caller.
    r.StringSetup(p.PackAndPlay());
    EXPECT_EQ(ErrorText([&] { r.ReadInteger(0); }), "RudeMessageReader Index=0 holds 1 bytes, 4 needed");
    EXPECT_TRUE(r.ReadBoolean(0));
    double d;
    // The item was written as a string of 8 characters: fixed-size reads check the length of an
    // item, not its type.
    EXPECT_NO_THROW(r.Read(1, d)); // any item of 8 bytes reads as a double
}

TEST(RudeIOMessage, BorrowedBytesFollowedByOthers)
{
    const QByteArray msg = ClientMessageToString(ATCodedParams, 9, 0, {std::int32_t(-1), "p"}, {}, {}, {});
    const QByteArray buf = msg + QByteArray("trailing");
    TRudeMessageReader r;
    r.Setup(buf.constData(), buf.size());
    EXPECT_EQ(r.Signature, 9);
    EXPECT_EQ(r.ReadString(1), "p");
    // A size beyond the bytes given is refused.
    EXPECT_EQ(ErrorText([&] { r.Setup(msg.constData(), msg.size() - 1); }), "[Update Header Info] Incorrect size");
    // A null pointer counts as an empty message whatever length comes with it, and the items of
    // the earlier message are gone.
    r.Setup(nullptr, 10);
    EXPECT_EQ(r.Count(), 0);
}

TEST(RudeIOMessage, SignatureOfShortMessageIsZero)
{
    // The signature fills the last four header bytes, 20 to 23, so 23 bytes cut it short by one.
    // The filler is not zero, so a result of 0 cannot come from reading the bytes anyway.
    EXPECT_EQ(GetSignatureFromMessage(QByteArray(23, '\x7f')), 0);
    EXPECT_EQ(GetSignatureFromMessage(QByteArray()), 0);
}
