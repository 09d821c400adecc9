// The packed field definitions and rows the server end sends, byte for byte in both data
// protocols, the hidden column, row limits and cursor position, and the round trip through the
// client's reader.
#include "package/dataset/MemoryDS.h"
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOPack.h"
#include "package/messaging/RudeIOServerUsers.h"
#include "package/messaging/RudeIOUnpack.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Variants.h"
#include "fixtures/TestLiterals.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace {

// One column for MakeDS. Size matters for the string types, and the others leave it at 0.
struct TCol
{
    const char *Name;
    TZpFieldType Type;
    int Size = 0;
};

std::unique_ptr<TMemoryDS> MakeDS(std::initializer_list<TCol> Cols)
{
    auto ds = std::make_unique<TMemoryDS>();
    ds->SetName(QStringLiteral("Packed"));
    for (const TCol &c : Cols)
        ds->FieldDefs()->Add(QString::fromUtf8(c.Name), c.Type, c.Size);
    // The definitions have to be complete before this call, because opening makes the fields from
    // them.
    ds->Open();
    return ds;
}

// A record of a connection speaking the given protocol, as the wire would have it.
struct TPeer
{
    explicit TPeer(TAMPProtocol P)
    {
        Sock.DataProtocol = P;
    }
    TRudeSocket Sock;
    // The packing functions are given only this record and learn the protocol through its pointer
    // to Sock. Sock is declared first so that it exists when User is built, and the whole TPeer
    // has to live as long as the calls that use it.
    TUserRecord User{&Sock, nullptr};
};

} // namespace

// One value of each kind: its bytes with the closing 0x02 and the row's 0x04.
TEST(RudePack, ValueFormsInBothProtocols)
{
    struct TCase
    {
        const char *Name;
        TZpFieldType Type;
        int Size;
        std::function<void(TZpField *)> Set; // nullptr leaves the value null
        // The expected bytes in hex for each protocol, including the value's closing 02 but not
        // the row's 04, which the loop adds.
        const char *Mode0, *Mode1;
    };
    // Strings carry a marker, a 4-byte little-endian byte count and the text: 0b with code page
    // bytes in dpMode0, 0d with UTF-8 in dpMode1. So "č" is one byte, e8, in the first and two, c4
    // 8d, in the second. Floats and dates are 05 and the 8 bytes of a double, 2024-01-01 being day
    // 45292. Integers are decimal text without a marker, "-42" being 2d 34 32. A null is 03,
    // except for memos and blobs, where it is 06 with a length of -1.
    const std::vector<TCase> cases = {
        {"abc", ftString, 10, [](TZpField *F) { F->SetAsString(QStringLiteral("abc")); }, "0b0300000061626302",
         "0d0300000061626302"},
        {"c caron", ftString, 10, [](TZpField *F) { F->SetAsString(QStringLiteral("č")); }, "0b01000000e802",
         "0d02000000c48d02"},
        {"wide string", ftWideString, 10, [](TZpField *F) { F->SetAsString(QStringLiteral("č")); },
         "0b01000000e802", "0d02000000c48d02"},
        {"null string", ftString, 10, nullptr, "0302", "0302"},
        {"float 1.5", ftFloat, 0, [](TZpField *F) { F->SetAsFloat(1.5); }, "05000000000000f83f02",
         "05000000000000f83f02"},
        {"currency 12.34", ftCurrency, 0, [](TZpField *F) { F->SetAsFloat(12.34); }, "05ae47e17a14ae284002",
         "05ae47e17a14ae284002"},
        {"date", ftDate, 0, [](TZpField *F) { F->SetAsDateTime(EncodeDate(2024, 1, 1)); }, "050000000080" "1de64002",
         "050000000080" "1de64002"},
        {"null memo", ftMemo, 0, nullptr, "06ffffffff02", "06ffffffff02"},
        {"memo", ftMemo, 0, [](TZpField *F) { F->SetAsString(QStringLiteral("č")); }, "0601000000e802",
         "0c02000000c48d02"},
        {"null blob", ftBlob, 0, nullptr, "06ffffffff02", "06ffffffff02"},
        {"blob", ftBlob, 0, [](TZpField *F) { F->SetAsAnsiString(QByteArray("\x01\xff", 2)); }, "060200000001ff02",
         "060200000001ff02"},
        {"null integer", ftInteger, 0, nullptr, "0302", "0302"},
        {"integer", ftInteger, 0, [](TZpField *F) { F->SetAsString(QStringLiteral("-42")); }, "2d343202", "2d343202"},
        {"true", ftBoolean, 0, [](TZpField *F) { F->SetAsBoolean(true); }, "3102", "3102"},
        {"false", ftBoolean, 0, [](TZpField *F) { F->SetAsBoolean(false); }, "3002", "3002"},
        {"long word", ftLongWord, 0, [](TZpField *F) { F->SetAsString(QStringLiteral("7")); }, "02", "02"},
        {"single", ftSingle, 0, [](TZpField *F) { F->SetAsFloat(2.5); }, "02", "02"},
        // The extremes of each integer width and characters of every UTF-8 length.
        {"smallint", ftSmallint, 0, [](TZpField *F) { F->SetAsInteger(-32768); }, "2d333237363802", "2d333237363802"},
        {"word", ftWord, 0, [](TZpField *F) { F->SetAsInteger(65535); }, "363535333502", "363535333502"},
        {"largest integer", ftInteger, 0, [](TZpField *F) { F->SetAsInteger(2147483647); }, "3231343734383336343702",
         "3231343734383336343702"},
        {"smallest largeint", ftLargeint, 0, [](TZpField *F) { F->SetAsLargeInt(INT64_MIN); },
         "2d3932323333373230333638353437373538303802", "2d3932323333373230333638353437373538303802"},
        {"null largeint", ftLargeint, 0, nullptr, "0302", "0302"},
        {"euro sign", ftWideString, 10, [](TZpField *F) { F->SetAsString(QStringLiteral("a€")); }, "0b020000006180" "02",
         "0d0400000061e282ac02"},
        {"outside the basic plane", ftWideString, 10, [](TZpField *F) { F->SetAsString(QStringLiteral("😀")); },
         "0b010000003f02", "0d04000000f09f988002"},
        {"null wide string", ftWideString, 10, nullptr, "0302", "0302"},
    };
    const int acp = GetACP();
    // The dpMode0 bytes depend on the ANSI code page: e8 for "č" and 80 for the euro sign hold in
    // 1250. The setting reaches beyond this test, so the old one is put back at the end.
    SetAnsiCodePage(1250);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto ds = MakeDS({{"V", c.Type, c.Size}});
        ds->Append();
        if (c.Set)
            c.Set(ds->Fields()->Fields(0));
        ds->Post();
        // Both protocols pack the same open dataset. The first pass moves the cursor past the row,
        // and the closing true in the call sends the second back to the first row.
        for (TAMPProtocol p : {dpMode0, dpMode1}) {
            TPeer peer(p);
            const QByteArray want = Hex(p == dpMode0 ? c.Mode0 : c.Mode1) + '\x04';
            EXPECT_EQ(RudePackDataSet(&peer.User, ds.get(), -1, 0, true).toHex(), want.toHex()) << "protocol " << p;
        }
    }
    SetAnsiCodePage(acp);
}

TEST(RudePack, FieldDefinitionsAndTypeCodes)
{
    auto ds = MakeDS({{"Name", ftString, 20},
                      {"W", ftWideString, 5},
                      {"WM", ftWideMemo},
                      {"OB", ftOraBlob},
                      {"OC", ftOraClob},
                      {"XxxCnt_Hidden", ftInteger},
                      {"N", ftInteger}});
    ds->Append();
    ds->Fields()->Fields(0)->SetAsString(QStringLiteral("a"));
    ds->Fields()->Fields(5)->SetAsString(QStringLiteral("99"));
    ds->Fields()->Fields(6)->SetAsString(QStringLiteral("5"));
    ds->Post();
    // The flags are set on the fields after the row is posted and still appear in the definitions,
    // so they are taken from the live fields at packing time and not from the definitions used for
    // opening.
    ds->Fields()->Fields(0)->SetRequired(true);
    ds->Fields()->Fields(6)->SetReadOnly(true);
    // Builds one definition as it is sent: name, type code, size, a constant 0, required and
    // read-only, each closed by 02, with 04 ending the field.
    auto def = [](const char *Name, const char *Type, const char *Size, const char *Req, const char *RO) {
        return QByteArray(Name) + '\x02' + Type + '\x02' + Size + '\x02' + "0\x02" + Req + '\x02' + RO + "\x02\x04";
    };
    // These three look the same in both protocols. The hidden column stands between OC and N in
    // the dataset and is missing here on purpose.
    const QByteArray tail = def("OB", "16", "0", "0", "0") + def("OC", "16", "0", "0", "0") + def("N", "3", "0", "0", "1");
    TPeer p0(dpMode0), p1(dpMode1);
    EXPECT_EQ(PackFieldDefs(&p0.User, ds.get()),
              def("Name", "1", "20", "1", "0") + def("W", "1", "5", "0", "0") + def("WM", "16", "0", "0", "0") + tail);
    // Only the wide types depend on the protocol: dpMode0 presents them as plain string and memo,
    // codes 1 and 16, while dpMode1 has 24 and 39 for them.
    EXPECT_EQ(PackFieldDefs(&p1.User, ds.get()),
              def("Name", "1", "20", "1", "0") + def("W", "24", "5", "0", "0") + def("WM", "39", "0", "0", "0") + tail);

    // The hidden column has no value either, in any letter case.
    const QByteArray row = RudePackDataSet(&p0.User, ds.get(), -1, 0, true);
    // In order: "a", a null W, three null memo or blob values, then N. The 99 of the hidden column
    // leaves no trace, not even a closing 02. The literal is split before the 5 because a hex
    // escape swallows every hex digit after it, so "\x025" would be read as a single escape.
    EXPECT_EQ(row, Hex("0b0100000061") + "\x02\x03\x02" + Hex("06ffffffff") + "\x02" + Hex("06ffffffff") + "\x02" +
                       Hex("06ffffffff") + "\x02" "5\x02\x04");
}

TEST(RudePack, OnlyHiddenColumnAndFailures)
{
    auto ds = MakeDS({{"xxxcnt_hidden", ftInteger}});
    for (int i = 0; i < 3; ++i) {
        ds->Append();
        ds->Fields()->Fields(0)->SetAsString(QString::number(i));
        ds->Post();
    }
    TPeer p(dpMode1);
    EXPECT_EQ(PackFieldDefs(&p.User, ds.get()), QByteArray());
    // With its only column hidden, a row shrinks to its end mark, but each of the three rows still
    // sends one.
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), -1, 0, true), QByteArray("\x04\x04\x04"));

    // Definitions without fields: the definitions cannot be described.
    TMemoryDS closed;
    closed.FieldDefs()->Add(QStringLiteral("A"), ftInteger);
    // A plain dataset that was never opened has no fields to describe, so this throws instead of
    // falling back on the definitions. The row source below is the exception.
    EXPECT_THROW(PackFieldDefs(&p.User, &closed), EZpDatabaseError);

    // A row source is described from its definitions before it is opened: the same bytes as the
    // fields it makes once open give, flags included.
    struct TSource : TMemoryDS, TRudeRowSource
    {
        // These two only complete the interface, since the test asks this source for its
        // definitions and never for rows.
        QByteArray PackRows(TAMPProtocol, std::int32_t) override { return {}; }
        bool AtEnd() override { return true; }
    } source;
    // The last argument makes the field required, which is the flag looked for in the packed bytes
    // below.
    source.FieldDefs()->Add(QStringLiteral("A"), ftInteger, 0, true);
    source.FieldDefs()->Add(QStringLiteral("W"), ftWideString, 5);
    source.FieldDefs()->Add(QStringLiteral("xxxcnt_hidden"), ftInteger);
    source.FieldDefs()->Add(QStringLiteral("N"), ftLargeint);
    TZpFieldAttributes readOnly;
    readOnly.Include(faReadonly);
    // Index 3 is N, because the hidden column takes up index 2 in the definitions even though it
    // is not sent.
    source.FieldDefs()->Items(3)->SetAttributes(readOnly);
    for (TAMPProtocol protocol : {dpMode0, dpMode1}) {
        TPeer peer(protocol);
        const QByteArray unopened = PackFieldDefs(&peer.User, &source);
        source.Open();
        EXPECT_EQ(unopened, PackFieldDefs(&peer.User, &source)) << "protocol " << protocol;
        // Two equally wrong results would also compare equal, so this checks that A comes first
        // and that a required, writable field is described.
        EXPECT_TRUE(unopened.startsWith(QByteArray("A\x02")) && unopened.contains("\x02" "1\x02" "0\x02\x04"));
        // Closing returns the source to its unopened state, so that the next protocol again starts
        // from the definitions alone.
        source.Close();
    }

    // An unknown protocol sends no rows.
    TPeer odd(TAMPProtocol(7));
    // The dataset still holds its three rows, so the empty result comes from the protocol alone.
    EXPECT_EQ(RudePackDataSet(&odd.User, ds.get(), -1, 0, true), QByteArray());
}

TEST(RudePack, RowLimitsAndCursor)
{
    auto ds = MakeDS({{"N", ftInteger}});
    for (int i = 1; i <= 25; ++i) {
        ds->Append();
        ds->Fields()->Fields(0)->SetAsString(QString::number(i));
        ds->Post();
    }
    TPeer p(dpMode0);
    // The expected bytes for rows From to To: the number as text, the value's 02 and the row's 04.
    auto rows = [](int From, int To) {
        QByteArray b;
        for (int i = From; i <= To; ++i)
            b += QByteArray::number(i) + "\x02\x04";
        return b;
    };
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), 0, 0, true), QByteArray());
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), 10, 0, true), rows(1, 10));
    // After a full batch the cursor rests on the first row not yet sent. The next call passes
    // false and goes on from there, so nothing is skipped or sent twice between batches.
    EXPECT_EQ(ds->Fields()->Fields(0)->AsString(), "11");
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), 10, 0, false), rows(11, 20));
    // Fewer rows are left than the limit allows, so the batch is short and the dataset reaches its
    // end. A further call then gives no bytes.
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), 10, 0, false), rows(21, 25));
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), 10, 0, false), QByteArray());
    // Any other negative limit packs a single row.
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), -5, 0, true), rows(1, 1));
    // The -5 call left the cursor near the start and earlier ones at the end, but true rewinds in
    // either case. A limit of -1 means every row.
    EXPECT_EQ(RudePackDataSet(&p.User, ds.get(), -1, 0, true), rows(1, 25));

    auto empty = MakeDS({{"N", ftInteger}});
    EXPECT_EQ(RudePackDataSet(&p.User, empty.get(), -1, 0, true), QByteArray());
    // A client can build its columns even when there are no rows to fill them.
    EXPECT_FALSE(PackFieldDefs(&p.User, empty.get()).isEmpty());
}

// What the server packs, the client's reader takes back unchanged.
TEST(RudePack, RoundTripThroughClientReader)
{
    auto ds = MakeDS({{"ID", ftInteger}, {"NAME", ftString, 10}, {"X", ftFloat}, {"NOTE", ftMemo}, {"D", ftDate}});
    const TDateTime day = EncodeDate(2024, 1, 1);
    ds->Append();
    ds->Fields()->Fields(0)->SetAsString(QStringLiteral("1"));
    ds->Fields()->Fields(1)->SetAsString(QStringLiteral("Čapek"));
    ds->Fields()->Fields(2)->SetAsFloat(1.5);
    ds->Fields()->Fields(3)->SetAsString(QStringLiteral("memo č"));
    ds->Fields()->Fields(4)->SetAsDateTime(day);
    ds->Post();
    // The second row is posted without any values, so every field in it travels as null.
    ds->Append();
    ds->Post();
    // In dpMode0 the Czech text passes through the ANSI code page, which this test leaves as it
    // finds it, so that page has to contain these letters.
    for (TAMPProtocol proto : {dpMode0, dpMode1}) {
        SCOPED_TRACE(int(proto));
        TPeer p(proto);
        TRudeIOCustomDataset client;
        // The definitions go in before the rows, because the row bytes name no columns and the
        // client can only match values to fields by their order.
        DataSetSetFieldDefs(&client, PackFieldDefs(&p.User, ds.get()));
        RudeUnPackDataSet(false, RudePackDataSet(&p.User, ds.get(), -1, 0, true), &client);
        client.Open();
        client.First();
        EXPECT_EQ(client.FieldByName(QStringLiteral("ID"))->AsString(), "1");
        EXPECT_EQ(client.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Čapek"));
        EXPECT_EQ(client.FieldByName(QStringLiteral("X"))->AsFloat(), 1.5);
        EXPECT_EQ(client.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("memo č"));
        // Exact comparison works because the date travels as the 8 bytes of its double and not as
        // text. The same holds for the float above.
        EXPECT_EQ(client.FieldByName(QStringLiteral("D"))->AsDateTime(), day);
        client.Next();
        EXPECT_TRUE(client.FieldByName(QStringLiteral("ID"))->IsNull());
        // A null string must come back as null and not as an empty one. The wire keeps them apart,
        // since a null is the 03 marker and not a string of length 0.
        EXPECT_TRUE(client.FieldByName(QStringLiteral("NAME"))->IsNull());
        EXPECT_TRUE(client.FieldByName(QStringLiteral("NOTE"))->IsNull());
    }
}
