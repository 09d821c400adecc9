// The parameter list: typed values kept as text, the transport form both ends of the protocol
// read and write, and the bridge to dataset parameters and fields.
#include "package/dataset/TestDataSet.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOParams.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "fixtures/ErrorText.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// One record of the transport form, built by hand: the pieces as given, DataLen as given.
QByteArray Record(const QByteArray &Name, const QByteArray &Type, const QByteArray &ParamType,
                  const QByteArray &Null, const QByteArray &DataLen, const QByteArray &Data)
{
    // DataLen is passed in apart from Data, so a test can make the two disagree. Type, ParamType,
    // Null and DataLen travel as decimal text, not as binary numbers.
    const QByteArray body = Name + '\6' + Type + '\6' + ParamType + '\6' + Null + '\6' + DataLen + '\6' + Data;
    QByteArray len(4, '\0');
    // The length is a 32-bit little-endian count of the body without its own four bytes. For ID
    // holding 42 the body is 2 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 2 = 13 bytes, which gives 0d
    // 00 00 00.
    qToLittleEndian<std::int32_t>(std::int32_t(body.size()), len.data());
    return len + body;
}

// Shorthand for a well-formed record: an input parameter (1), not null (0), with DataLen counted
// from Data. The count is in bytes, so text has to be encoded before it is passed in.
QByteArray Record(const QByteArray &Name, TZpFieldType Type, const QByteArray &Data)
{
    return Record(Name, QByteArray::number(int(Type)), "1", "0", QByteArray::number(Data.size()), Data);
}

// The mode has to match the one the bytes were written in, because the bytes themselves do not
// tell which encoding their text uses. The result belongs to the caller.
std::unique_ptr<TRudeParamList> Read(const QByteArray &S, TAMPProtocol Mode = dpMode0)
{
    return TRudeParamList::CreateFromTokenizedString(S, Mode);
}

std::unique_ptr<TRudeParamList> RoundTrip(const TRudeParamList &List)
{
    // Passing false writes parameters of every type, not just inputs. The list's own mode is
    // handed to the reader so that text is decoded the way it was encoded.
    return Read(List.AsTokenizedString(false), List.DataProtocol());
}

// Comparing bits is stricter than comparing doubles: -0.0 == 0.0 holds, yet their sign bits
// differ. Copying through memcpy reads the representation without breaking the aliasing rules.
std::uint64_t BitsOfDouble(double D)
{
    std::uint64_t b;
    std::memcpy(&b, &D, sizeof b);
    return b;
}

// Restores the process's ANSI code page.
struct TCodePageGuard
{
    // The page is read when the guard is constructed, so a guard must be declared before the first
    // SetAnsiCodePage of its test; declared later, it would restore the wrong page.
    int Saved = GetACP();
    // Being a destructor, this also runs when a failed ASSERT returns early from the test, so
    // later tests do not inherit the changed page.
    ~TCodePageGuard() { SetAnsiCodePage(Saved); }
};

} // namespace

// Pins the exact bytes, so a change of layout shows up here even if writer and reader change
// together and round trips still pass. The sample is plain ASCII, which is why both modes must
// give the same bytes.
TEST(RudeParamList, TheDocumentedBytesInBothModes)
{
    for (TAMPProtocol mode : {dpMode0, dpMode1}) {
        TRudeParamList list;
        list.SetDataProtocol(mode);
        list.Add(QStringLiteral("ID"))->SetAsInteger(42);
        list.Add(QStringLiteral("NAME"))->SetAsString(QStringLiteral("tea"));
        EXPECT_EQ(list.AsTokenizedString(false).toHex(' '),
                  QByteArray("0d 00 00 00 49 44 06 33 06 31 06 30 06 32 06 34 32 10 00 00 00 4e 41 4d 45 06 31 "
                             "06 31 06 30 06 33 06 74 65 61"))
            << int(mode);

        // A null value keeps its type and parameter type. Null is 1, DataLen is 0 and the last
        // separator is still written, so the body is ten bytes: 58 06 33 06 31 06 31 06 30 06.
        TRudeParamList nulls;
        nulls.SetDataProtocol(mode);
        nulls.CreateParam(ftInteger, QStringLiteral("X"), ptInput);
        EXPECT_EQ(nulls.AsTokenizedString(false).toHex(' '), QByteArray("0a 00 00 00 58 06 33 06 31 06 31 06 30 06"));

        auto back = Read(list.AsTokenizedString(false), mode);
        ASSERT_EQ(back->Count(), 2);
        // The name was sent as ID and is looked up as id, so lookup after reading ignores case.
        EXPECT_EQ(back->ParamByName(QStringLiteral("id"))->AsInteger(), 42);
        EXPECT_EQ(back->Items(1)->AsString(), QStringLiteral("tea"));
        EXPECT_EQ(back->Items(1)->ParamType(), ptInput);
        EXPECT_EQ(back->DataProtocol(), mode);
    }
    // There is no header or count in front of the records. An empty list is therefore zero bytes,
    // and zero bytes read back as an empty list instead of raising an error.
    EXPECT_EQ(TRudeParamList().AsTokenizedString(false), QByteArray());
    EXPECT_EQ(Read({})->Count(), 0);
}

// The mode alone does not pick the encoding; the data type takes part too. Both ends must agree on
// which types are UTF-8 in dpMode1, or text outside ASCII arrives garbled.
TEST(RudeParamList, TextTravelsAsAnsiInMode0AndAsUtf8InMode1)
{
    const QString text = QStringLiteral("čaj €");
    const QByteArray ansi = ToAnsi(text);
    // The expected bytes hold when the ANSI code page is 1250, and the ASSERT stops the test under
    // another one. The literal is split because "\xe8aj" would take the a as a further hex digit.
    ASSERT_EQ(ansi, QByteArray("\xe8" "aj \x80"));
    // Utf8InMode1 says whether dpMode1 sends this type as UTF-8. For the sample that means 8 bytes
    // instead of 5, since č takes two bytes and € three.
    struct Row { TZpFieldType Type; bool Utf8InMode1; };
    const Row rows[] = {
        {ftString, true}, {ftMemo, true}, {ftFmtMemo, true}, {ftWideString, true}, {ftOraClob, true},
        {ftFixedChar, false}, {ftWideMemo, false}, {ftBlob, false},
    };
    for (const Row &r : rows) {
        for (TAMPProtocol mode : {dpMode0, dpMode1}) {
            TRudeParamList list;
            list.SetDataProtocol(mode);
            TRudeParamItem *item = list.Add(QStringLiteral("T"));
            item->SetAsString(text);
            // The type is set after the text, because SetAsString gives the new item a type of its
            // own, ftString. SetDataType leaves the stored text as it is.
            item->SetDataType(r.Type);
            const QByteArray wire = list.AsTokenizedString(false);
            const QByteArray want = (mode == dpMode1 && r.Utf8InMode1) ? text.toUtf8() : ansi;
            // The separator is part of the match, so the data must begin right after it and run to
            // the end of the record. Extra bytes in front of the value would fail the check.
            EXPECT_TRUE(wire.endsWith('\6' + want)) << r.Type << " mode " << int(mode) << " " << wire.toHex().constData();
            // Read back in the sender's mode: the text is whole either way.
            auto back = Read(wire, mode);
            EXPECT_EQ(back->Items(0)->Data(), text) << r.Type << " mode " << int(mode);
        }
    }
}

// Each row sets a value near the edge of its type, sends it and checks both the value and the type
// on arrival. Type is what the setter itself must have given the item, as Add is called without
// one.
TEST(RudeParamList, TypedValuesRoundTripThroughTheTransportForm)
{
    TSQLTimeStamp ts{2023, 11, 30, 8, 5, 59, 123};
    // The neighbour of 0.1 just above it. Text with too few digits would turn it back into 0.1, so
    // equal bits show that the text form keeps full precision.
    const double awkward = std::nextafter(0.1, 1.0);
    struct Row {
        const char *Name;
        std::function<void(TRudeParamItem *)> Set;
        std::function<void(const TRudeParamItem *)> Check;
        TZpFieldType Type;
    };
    const Row rows[] = {
        {"B", [](TRudeParamItem *i) { i->SetAsBoolean(true); }, [](const TRudeParamItem *i) { EXPECT_TRUE(i->AsBoolean()); }, ftBoolean},
        {"S16", [](TRudeParamItem *i) { i->SetAsSmallint(-32768); }, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsSmallint(), -32768); }, ftSmallint},
        {"W", [](TRudeParamItem *i) { i->SetAsWord(65535); }, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsWord(), 65535); }, ftWord},
        {"I", [](TRudeParamItem *i) { i->SetAsInteger(std::numeric_limits<std::int32_t>::min()); },
         [](const TRudeParamItem *i) { EXPECT_EQ(i->AsInteger(), std::numeric_limits<std::int32_t>::min()); }, ftInteger},
        {"L", [](TRudeParamItem *i) { i->SetAsLargeInt(std::int64_t(1) << 40); },
         [](const TRudeParamItem *i) {
             EXPECT_EQ(i->AsLargeInt(), std::int64_t(1) << 40);
             EXPECT_EQ(i->AsInteger(), 0); // more than 32 bits do not parse as a 32-bit integer
         }, ftLargeint},
        {"F", [&](TRudeParamItem *i) { i->SetAsFloat(awkward); }, [&](const TRudeParamItem *i) { EXPECT_EQ(BitsOfDouble(i->AsFloat()), BitsOfDouble(awkward)); }, ftFloat},
        {"NZ", [](TRudeParamItem *i) { i->SetAsFloat(-0.0); }, [](const TRudeParamItem *i) { EXPECT_EQ(BitsOfDouble(i->AsFloat()), BitsOfDouble(-0.0)); }, ftFloat},
        {"C", [](TRudeParamItem *i) { i->SetAsCurrency(Currency::FromScaled(std::numeric_limits<std::int64_t>::min())); },
         [](const TRudeParamItem *i) { EXPECT_EQ(i->AsCurrency().Value, std::numeric_limits<std::int64_t>::min()); }, ftCurrency},
        {"D", [](TRudeParamItem *i) { i->SetAsDate(45000); }, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsDate(), 45000.0); }, ftDate},
        {"T", [](TRudeParamItem *i) { i->SetAsTime(0.25); }, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsTime(), 0.25); }, ftTime},
        {"DT", [&](TRudeParamItem *i) { i->SetAsDateTime(45000 + awkward); },
         [&](const TRudeParamItem *i) { EXPECT_EQ(BitsOfDouble(i->AsDateTime()), BitsOfDouble(45000 + awkward)); }, ftDateTime},
        {"TS", [&](TRudeParamItem *i) { i->SetAsTimeStamp(ts); }, [&](const TRudeParamItem *i) { EXPECT_EQ(i->AsTimeStamp(), ts); }, ftTimeStamp},
        {"M", [](TRudeParamItem *i) { i->SetAsMemo(QStringLiteral("ř\r\nž")); }, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsMemo(), QStringLiteral("ř\r\nž")); }, ftMemo},
    };
    for (TAMPProtocol mode : {dpMode0, dpMode1}) {
        TRudeParamList list;
        list.SetDataProtocol(mode);
        for (const Row &r : rows)
            r.Set(list.Add(QString::fromLatin1(r.Name)));
        auto back = RoundTrip(list);
        // An ASSERT, since a lost item would make the lookups below fail for a reason that has
        // nothing to do with the row being checked.
        ASSERT_EQ(back->Count(), int(std::size(rows)));
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.Name) + " mode " + std::to_string(int(mode)));
            const TRudeParamItem *item = back->ParamByName(QString::fromLatin1(r.Name));
            EXPECT_EQ(item->DataType(), r.Type);
            EXPECT_FALSE(item->IsNull());
            r.Check(item);
            // The stored text has to match the sender's too, not just the value parsed from it, so
            // a received item can be sent on unchanged.
            EXPECT_EQ(item->Data(), list.ParamByName(QString::fromLatin1(r.Name))->Data());
        }
    }
}

// Values are kept as text, so raw bytes must pass through characters and back without loss.
// Single-byte pages have unassigned bytes, such as 0x81 in 1250 and 1252 or 0x98 in 1251, and in
// 65001 (UTF-8) most runs of high bytes are not valid text.
TEST(RudeParamList, EveryByteValueOfABlobSurvivesInEachCodePage)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // These six bytes are the UTF-8 of U+F700 and U+F7FF, the two ends of the escape range. They
    // must come back as six bytes and not be taken for escapes of the single bytes 00 and FF.
    all += "\xef\x9c\x80\xef\x9f\xbf"; // UTF-8 of the characters that stand for raw bytes
    TCodePageGuard guard;
    for (int cp : {1250, 1252, 1251, 65001}) {
        SetAnsiCodePage(cp);
        TRudeParamList list;
        list.Add(QStringLiteral("B"))->SetBlobData(all);
        // A second record after the blob shows that the reader finds its start. The blob contains
        // the byte 6 itself, so the end of the data has to come from the length and not from a
        // search for separators.
        list.Add(QStringLiteral("F"))->SetAsFloat(-1.0 / 3);
        const QByteArray wire = list.AsTokenizedString(false);
        EXPECT_TRUE(wire.contains('\6' + all)) << cp; // the bytes as they are
        auto back = Read(wire);
        EXPECT_EQ(back->Items(0)->AsBlobData(), all) << cp;
        EXPECT_EQ(BitsOfDouble(back->Items(1)->AsFloat()), BitsOfDouble(-1.0 / 3)) << cp;
    }
}

// The text form a received value keeps in the UTF-8 code page: each whole, valid sequence as its
// character (runs of them, ASCII or not), every other byte and each byte of a character of the
// escape range as the character standing for it.
TEST(RudeParamList, ReceivedBytesReadAsTheirCharactersOrEscapesInUtf8)
{
    TCodePageGuard guard;
    SetAnsiCodePage(65001);
    // A raw byte B is kept as the character U+F700 + B, so FF becomes U+F7FF. A real character of
    // that range arriving as UTF-8 is split into three such escapes, because kept whole it could
    // not be told from an escaped byte.
    const auto esc = [](unsigned B) { return QString(QChar(char16_t(0xF700 + B))); };
    // Bytes that do not form a whole valid sequence are escaped one by one, and reading goes on
    // with the next byte. For "a", FF, "b" the result is a, U+F7FF, b, so one bad byte does not
    // spoil its neighbours.
    const struct
    {
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        {"plain ascii", QStringLiteral("plain ascii")},
        {"", QString()},
        {"ab\xc3\xa9" "cd", QStringLiteral("ab\u00e9cd")},
        {"\xc5\x98" "ada \xf0\x9f\x98\x80!", QStringLiteral("\u0158ada \U0001F600!")},
        {"a\xff" "b", "a" + esc(0xFF) + "b"},
        {"\xed\xa0\x80z", esc(0xED) + esc(0xA0) + esc(0x80) + "z"},        // a surrogate
        {"\xc0\xafx", esc(0xC0) + esc(0xAF) + "x"},                         // overlong
        {"y\xef\x9c\x80\xc3\xa9", "y" + esc(0xEF) + esc(0x9C) + esc(0x80) + QStringLiteral("\u00e9")},
        {"cut \xe2\x82", "cut " + esc(0xE2) + esc(0x82)},
        {QByteArray("nul\0in", 6), QString::fromLatin1("nul\0in", 6)},
    };
    for (const auto &c : cases) {
        // Default mode dpMode0 is used, so the text is decoded by the ANSI code page, which is
        // UTF-8 here.
        auto list = Read(Record("V", ftVarBytes, c.Bytes));
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ(list->Items(0)->Data(), c.Text) << c.Bytes.toHex().constData();
    }
}

// A binary parameter of a server call, from the caller's parameters through the transport form to
// the parameters a server handler (or, for outputs, the caller) reads: the same bytes, not text.
TEST(RudeParamList, BlobParametersReachTheOtherEndAsBytes)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    for (const TAMPProtocol mode : {dpMode0, dpMode1}) {
        TZpParams out;
        out.CreateParam(ftBlob, QStringLiteral("DATA"), ptInputOutput)->SetAsBlob(all);
        // The list is a temporary that goes at the end of this statement; the bytes are a value of
        // their own and outlive it.
        const QByteArray wire = TParamsToRudeParams(&out, mode)->AsTokenizedString(false);
        auto received = TRudeParamList::CreateFromTokenizedString(wire, mode);
        TZpParams in;
        received->CopyParams(&in);
        ASSERT_EQ(in.Count(), 1);
        EXPECT_EQ(in.Items(0)->DataType(), ftBlob);
        EXPECT_EQ(in.Items(0)->AsBytes(), all) << int(mode);
        // The answer's value goes back into the caller's parameter of that name.
        TZpParams caller;
        caller.CreateParam(ftBlob, QStringLiteral("DATA"), ptInputOutput);
        // An empty set of types means no filter: the ptInputOutput parameter still gets its value.
        // Matching is by name, so the caller has to have created DATA beforehand.
        received->AssignParamValues(&caller, {});
        EXPECT_EQ(caller.Items(0)->AsBytes(), all) << int(mode);
    }
}

TEST(RudeParamList, ReceivedNamesDifferingOnlyInCaseKeepTheFirst)
{
    TCodePageGuard guard;
    SetAnsiCodePage(1250);
    // Names travel in the ANSI code page as well, so the hand-made records encode them before use.
    auto name = [](const char *N) { return ToAnsi(QString::fromUtf8(N)); };
    // The values 1 to 4 tell which record was kept. Kód, KÓD and kód count as one name, so the
    // comparison must fold ó as well as ASCII letters; the first wins with 1, and records 2 and 4
    // are dropped without an error.
    auto list = Read(Record(name("Kód"), ftInteger, "1") + Record(name("KÓD"), ftInteger, "2")
                     + Record("other", ftInteger, "3") + Record(name("kód"), ftInteger, "4"));
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0)->Name(), QStringLiteral("Kód"));
    EXPECT_EQ(list->Items(0)->AsInteger(), 1);
    EXPECT_EQ(list->Items(1)->Name(), QStringLiteral("other"));
    // The dropped items were created too: default names count on after them.
    EXPECT_EQ(list->Add()->Name(), QStringLiteral("Param5"));
}

TEST(RudeParamList, MalformedFormsRaiseAndNeverReadPastTheEnd)
{
    const QByteArray good = Record("A", ftInteger, "1");
    QByteArray tooLong = good;
    // The whole of good is 15 bytes and its body 11, so writing 15 claims four bytes that are not
    // there. This is what a sender would produce if it counted the length field itself.
    qToLittleEndian<std::int32_t>(std::int32_t(good.size()), tooLong.data()); // L counts 4 bytes too many
    QByteArray negative = good;
    // Stored as FF FF FF FF. The length has to be checked as a signed number before it is used to
    // move on through the buffer.
    qToLittleEndian<std::int32_t>(-1, negative.data());
    // Sizes are given explicitly where a row contains zero bytes, since a plain literal would end
    // at the first one. Of the bad types, 300 matters because 300 - 256 = 44 would pass as valid
    // if the number were cut to a byte before the range check.
    const QByteArray rows[] = {
        good.left(3),                                    // not even a length
        good + QByteArray("\1\0", 2),                    // a cut length after a good record
        tooLong,
        negative,
        good.left(good.size() - 1),                      // L runs past the end
        Record("A", "3", "1", "0", "5", "1"),            // DataLen beyond the record
        Record("A", "3", "1", "0", "-1", "1"),           // negative DataLen
        QByteArray("\3\0\0\0A\6B", 7),                   // pieces without separators
        QByteArray("\0\0\0\0", 4),                       // an empty record
        Record("A", "52", "1", "0", "1", "1"),           // a data type beyond the last
        Record("A", "300", "1", "0", "1", "1"),          // ... also where a byte would wrap it into range
        Record("A", "-1", "1", "0", "1", "1"),
        Record("A", "3", "5", "0", "1", "1"),            // a parameter type beyond the last
        Record("A", "3", "120", "0", "1", "1"),
        Record("A", "3", "-1", "0", "1", "1"),
    };
    // All of these give the same message, so a caller cannot tell from the text which check
    // failed. A good record ahead of the damage does not help: the read raises and returns no
    // partial list.
    for (const QByteArray &bad : rows)
        EXPECT_EQ(ErrorText([&] { Read(bad); }), QStringLiteral("Invalid parameter list data")) << bad.toHex().constData();
    // The last of each enumeration is still a type.
    auto last = Read(Record("A", "51", "4", "0", "1", "1"));
    EXPECT_EQ(last->Items(0)->DataType(), ftSingle);
    EXPECT_EQ(last->Items(0)->ParamType(), ptResult);
}

// Text that is no number at all is treated as 0, unlike a readable number out of range, which
// raises. So x, y and z give ftUnknown, ptUnknown and not null, while the readable DataLen of 2
// still delivers 42.
TEST(RudeParamList, UnreadablePiecesReadAsZero)
{
    auto list = Read(Record("A", "x", "y", "z", "2", "42") + Record("B", "3", "1", "0", "2", "42xx"));
    ASSERT_EQ(list->Count(), 2);
    const TRudeParamItem *a = list->Items(0);
    EXPECT_EQ(a->DataType(), ftUnknown);
    EXPECT_EQ(a->ParamType(), ptUnknown);
    EXPECT_FALSE(a->IsNull());
    EXPECT_EQ(a->Data(), QStringLiteral("42"));
    EXPECT_EQ(list->Items(1)->AsInteger(), 42); // bytes after the data are not part of it
}

TEST(RudeParamList, InputsOnlyAndNullValues)
{
    TRudeParamList list;
    // One parameter of each type, with the type's number in both name and value. P1 is ptInput and
    // P3 is ptInputOutput.
    for (TZpParamType t : {ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult})
        list.CreateParam(ftInteger, QStringLiteral("P%1").arg(int(t)), t)->SetAsInteger(int(t));
    // Passing true keeps parameters that carry something to the server: ptInput and ptInputOutput.
    // The other three, ptUnknown among them, are left out, so 2 of 5 remain.
    auto inputs = Read(list.AsTokenizedString(true));
    ASSERT_EQ(inputs->Count(), 2);
    EXPECT_EQ(inputs->Items(0)->Name(), QStringLiteral("P1"));
    EXPECT_EQ(inputs->Items(1)->Name(), QStringLiteral("P3"));
    EXPECT_EQ(Read(list.AsTokenizedString(false))->Count(), 5);

    // An empty value and a null are the same thing here: setting empty text or an empty blob makes
    // the item null at once, before any transport. A null pointer with length 0 is accepted as an
    // empty blob.
    TRudeParamList empties;
    empties.Add(QStringLiteral("S"))->SetAsString({});
    empties.Add(QStringLiteral("M"))->SetAsMemo({});
    empties.Add(QStringLiteral("B"))->SetAsBlob({});
    empties.Add(QStringLiteral("D"))->SetBlobData(nullptr, 0);
    auto back = RoundTrip(empties);
    const char *types[] = {"1", "16", "15", "15"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(empties.Items(i)->IsNull());
        EXPECT_TRUE(back->Items(i)->IsNull());
        // Looks for type, ptInput, null 1 and length 0 in a row. The literals are split because
        // "\61" would be read as one octal escape, the digit 1, and the separator would be lost.
        EXPECT_TRUE(empties.AsTokenizedString(false).contains(QByteArray(types[i]) + "\6" "1\6" "1\6" "0\6"));
    }
}

// A pointer means nothing in another process, so an item holding an object is written as a blob
// that is not null but has length 0. The receiver gets no object.
TEST(RudeParamList, AnObjectReferenceNeverTravels)
{
    TRudeParamList list;
    TRudeParamItem *item = list.Add(QStringLiteral("O"));
    // The list refers to itself here, and it lives on the stack. The item must therefore not own
    // or delete the object it points to.
    item->SetAsObject(&list);
    EXPECT_EQ(item->AsObject(), &list);
    EXPECT_EQ(item->DataType(), ftBlob);
    EXPECT_FALSE(item->IsNull());
    const QByteArray wire = list.AsTokenizedString(false);
    EXPECT_EQ(wire.mid(4), QByteArray("O\6" "15\6" "1\6" "0\6" "0\6"));
    auto back = Read(wire);
    EXPECT_EQ(back->Items(0)->AsObject(), nullptr);

    TRudeParamList copy;
    list.CopyParams(&copy);
    EXPECT_EQ(copy.Items(0)->AsObject(), &list); // in-process copies keep it
    // Setting another kind of value drops the reference, so an item does not hold an object and a
    // plain value at once.
    item->SetAsInteger(1);
    EXPECT_EQ(item->AsObject(), nullptr);
}

// The steps build on each other: the names, counts and default numbers expected further down
// depend on the items added, renamed and deleted above.
TEST(RudeParamList, NamesLookupsAndErrors)
{
    TRudeParamList list;
    TRudeParamItem *first = list.Add();
    EXPECT_EQ(first->Name(), QStringLiteral("Param1"));
    EXPECT_EQ(list.Add(QStringLiteral("Čas"))->Name(), QStringLiteral("Čas"));
    EXPECT_EQ(list.FindParam(QStringLiteral("čAS")), list.Items(1));
    EXPECT_EQ(ErrorText([&] { list.ParamByName(QStringLiteral("nic")); }), QStringLiteral("Parameter 'nic' not found"));
    EXPECT_EQ(ErrorText([&] { list.Items(2); }), QStringLiteral("Index 2 Out of bounds"));
    EXPECT_EQ(ErrorText([&] { list.Items(-1); }), QStringLiteral("Index -1 Out of bounds"));

    // SetDisplayName refuses a name another item has, ignoring case, and the refusal leaves the
    // old name in place.
    EXPECT_EQ(ErrorText([&] { first->SetDisplayName(QStringLiteral("čas")); }), QStringLiteral("Duplicate Param Name"));
    EXPECT_EQ(first->Name(), QStringLiteral("Param1"));
    first->SetDisplayName(QStringLiteral("PARAM1")); // the same name in other letters: nothing changes
    EXPECT_EQ(first->DisplayName(), QStringLiteral("Param1"));
    first->SetDisplayName(QStringLiteral("Nový"));
    EXPECT_EQ(first->Name(), QStringLiteral("Nový"));
    // Two items now share a name up to case, čas and Čas. Uniqueness is therefore not guaranteed
    // by the list itself, only by the paths that check it.
    first->SetName(QStringLiteral("čas")); // no check on Name
    EXPECT_EQ(first->Name(), QStringLiteral("čas"));

    // One call removes one item: of the two with this name, one stays. The item pointers taken
    // above are not used after this point, as one of them belongs to the deleted item.
    EXPECT_TRUE(list.DeleteParam(QStringLiteral("ČAS")));
    EXPECT_FALSE(list.DeleteParam(QStringLiteral("missing")));
    EXPECT_EQ(list.Count(), 1);
    // Default names come from a count of items created, not from the current Count. Two were
    // created and one deleted, so the next is Param3 and not Param2.
    EXPECT_EQ(list.Add()->Name(), QStringLiteral("Param3"));

    TRudeParamItem *fast = list.FastAdd(QStringLiteral("čas"), Variant(7));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(fast->AsInteger(), 7);
    EXPECT_EQ(fast->ParamType(), ptInput);

    TRudeParamItem *sized = list.CreateParam(ftInteger, QStringLiteral("Z"), ptOutput);
    sized->SetSize(10);
    EXPECT_EQ(sized->Size(), 0); // integers have no size
    sized->SetDataType(ftString);
    sized->SetSize(10);
    // A negative size is ignored, so the 10 set before it stays.
    sized->SetSize(-1);
    EXPECT_EQ(sized->Size(), 10);
    EXPECT_TRUE(sized->IsOutput());
    EXPECT_FALSE(sized->IsInput());
}

// With a 6 in the name, "A\6B" would read back as the name A followed by the type B and shift
// every later piece. The list accepts such a name, and the error comes when it is packed.
TEST(RudeParamList, NamesCannotCarryTheSeparator)
{
    TRudeParamList list;
    list.Add(QStringLiteral("A\6B"))->SetAsInteger(1);
    EXPECT_EQ(ErrorText([&] { list.AsTokenizedString(false); }), QStringLiteral("Packing error"));
}

// The variant that goes in picks the item's type, and that type picks the variant that comes out,
// so the two can differ: a float goes in and a varDouble comes out, a byte string goes in and a
// varUString comes out.
TEST(RudeParamList, ValuesAndTextByType)
{
    TRudeParamList list;
    TRudeParamItem *i = list.Add(QStringLiteral("V"));
    // Type is the type chosen for In, and Out is the variant type read back. The unsigned
    // 4000000000 is above 2147483647, the largest 32-bit signed integer, so it needs ftLargeint.
    struct Row { Variant In; TZpFieldType Type; TVarType Out; };
    const Row rows[] = {
        {Variant(short(-5)), ftSmallint, varSmallint},
        {Variant(7), ftInteger, varInteger},
        {Variant((unsigned short)9), ftWord, varWord},
        {Variant(1.5), ftFloat, varDouble},
        {Variant(float(2.5)), ftFloat, varDouble},
        {Variant(Currency::FromScaled(15000)), ftCurrency, varCurrency},
        {Variant::FromDateTime(45000.5), ftDateTime, varDate},
        {Variant(QStringLiteral("x")), ftString, varUString},
        {Variant(QByteArray("y")), ftString, varUString},
        {Variant(true), ftBoolean, varBoolean},
        {Variant((long long)1 << 33), ftLargeint, varInt64},
        {Variant(unsigned(4000000000u)), ftLargeint, varInt64},
        {VarSQLTimeStampCreate(TSQLTimeStamp{2020, 1, 2, 3, 4, 5, 6}), ftTimeStamp, varSQLTimeStampCode},
        {Variant::FromBytes(QByteArray("\0\1\xff", 3)), ftBytes, varArray | varByte},
    };
    for (const Row &r : rows) {
        // The current type influences the choice made by SetValue, so it is reset for each row.
        // Otherwise a row could be decided by the one before it.
        i->SetDataType(ftUnknown);
        i->SetValue(r.In);
        EXPECT_EQ(i->DataType(), r.Type) << VarTypeAsText(r.In.VarType()).toStdString();
        const Variant out = i->Value();
        EXPECT_EQ(out.VarType(), r.Out) << VarTypeAsText(r.In.VarType()).toStdString();
        // The array row is left out of this comparison. Its bytes are checked right after the
        // loop, which works because that row is the last one.
        if (!r.In.IsArray()) {
            EXPECT_TRUE(VarSameValue(out, r.In)) << VarTypeAsText(r.In.VarType()).toStdString();
        }
    }
    EXPECT_EQ(i->AsBlobData(), QByteArray("\0\1\xff", 3));

    // A small integer goes in as an integer when the item is one already.
    i->SetAsInteger(0);
    i->SetValue(Variant(short(3)));
    EXPECT_EQ(i->DataType(), ftInteger);
    // A byte array keeps a blob or memo type.
    i->SetAsBlob(QStringLiteral("x"));
    i->SetValue(Variant::FromBytes("ab"));
    EXPECT_EQ(i->DataType(), ftBlob);
    EXPECT_EQ(i->AsString(), QStringLiteral("ab"));
    // Null removes the value and keeps the type, while Unassigned below resets the type to
    // ftUnknown as well.
    i->SetValue(Null());
    EXPECT_TRUE(i->IsNull());
    EXPECT_EQ(i->DataType(), ftBlob);
    i->SetValue(Unassigned());
    EXPECT_EQ(i->DataType(), ftUnknown);
    EXPECT_TRUE(i->IsNull());

    // Types without a variant read Null and an empty text, though they hold their text.
    i->SetAsMemo(QStringLiteral("formátovaný"));
    // The type is changed after the text because SetAsMemo sets a type itself. AsString goes
    // through the variant and so comes out empty, and Data is the way to reach the text of such an
    // item.
    i->SetDataType(ftFmtMemo);
    EXPECT_TRUE(i->Value().IsNull());
    EXPECT_EQ(i->AsString(), QString());
    EXPECT_EQ(i->Data(), QStringLiteral("formátovaný"));

    // Other getters go through the variant.
    i->SetAsFloat(2.75);
    // The text uses a decimal comma, as the parsing tests below do. The currency 27500 is 2.75
    // scaled by 10000.
    EXPECT_EQ(i->AsString(), QStringLiteral("2,75"));
    EXPECT_EQ(i->AsCurrency().Value, 27500);
    i->SetAsInteger(3);
    EXPECT_EQ(i->AsFloat(), 3.0);
    EXPECT_TRUE(i->AsBoolean());
    i->Clear();
    EXPECT_EQ(i->AsInteger(), 0);
    EXPECT_EQ(i->AsTimeStamp(), NullSQLTimeStamp);
    EXPECT_EQ(i->AsString(), QString());
}

// SetText parses by the type the item already has, and After shows the type it ends with:
// ftUnknown and ftBytes become ftString, ftAutoInc becomes ftInteger. Dates are read day first, so
// 2.1.2024 is 2 January, and 6:00:00 is a quarter of a day.
TEST(RudeParamList, SetAsTextByType)
{
    // Check may be empty where the resulting type is all that is tested. An unknown boolean word
    // such as ano gives false without an error, and ftCursor takes no text and stays null.
    struct Row { TZpFieldType Type; const char *Text; TZpFieldType After; std::function<void(const TRudeParamItem *)> Check; };
    const Row rows[] = {
        {ftUnknown, "abc", ftString, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsString(), QStringLiteral("abc")); }},
        {ftBytes, "abc", ftString, nullptr},
        {ftSmallint, "-12", ftSmallint, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsSmallint(), -12); }},
        {ftAutoInc, "12", ftInteger, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsInteger(), 12); }},
        {ftWord, "$FF", ftWord, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsWord(), 255); }},
        {ftBoolean, " true ", ftBoolean, [](const TRudeParamItem *i) { EXPECT_TRUE(i->AsBoolean()); }},
        {ftBoolean, "ano", ftBoolean, [](const TRudeParamItem *i) { EXPECT_FALSE(i->AsBoolean()); }},
        {ftFloat, "1,25", ftFloat, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsFloat(), 1.25); }},
        {ftCurrency, "3,5", ftCurrency, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsCurrency().Value, 35000); }},
        {ftDate, "2.1.2024", ftDate, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsDate(), EncodeDate(2024, 1, 2)); }},
        {ftTime, "6:00:00", ftTime, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsTime(), 0.25); }},
        {ftDateTime, "2.1.2024 6:00:00", ftDateTime, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsDateTime(), EncodeDate(2024, 1, 2) + 0.25); }},
        {ftLargeint, "-9000000000", ftLargeint, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsLargeInt(), -9000000000LL); }},
        {ftTimeStamp, "2.1.2024 6:00:00", ftTimeStamp, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsTimeStamp(), (TSQLTimeStamp{2024, 1, 2, 6, 0, 0, 0})); }},
        {ftOraBlob, "b", ftOraBlob, nullptr},
        {ftOraClob, "c", ftOraClob, nullptr},
        {ftMemo, "m", ftMemo, nullptr},
        {ftCursor, "x", ftCursor, [](const TRudeParamItem *i) { EXPECT_TRUE(i->IsNull()); }},
    };
    TRudeParamList list;
    TRudeParamItem *i = list.Add(QStringLiteral("P"));
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.Text) + " type " + std::to_string(int(r.Type)));
        i->SetDataType(r.Type);
        i->SetText(QString::fromUtf8(r.Text));
        EXPECT_EQ(i->DataType(), r.After);
        if (r.Check)
            r.Check(i);
    }
    for (TZpFieldType t : {ftInteger, ftFloat, ftDate, ftTimeStamp}) {
        i->SetDataType(t);
        i->SetAsInteger(5);
        // Set again because SetAsInteger turns the item into ftInteger. The 5 is there so that the
        // item holds a value before the parse fails.
        i->SetDataType(t);
        EXPECT_EQ(ErrorText([&] { i->SetText(QStringLiteral("abc")); }), QStringLiteral("Unable to call SetAsText for P"));
        // A failed parse does not keep the old value: the 5 is gone and the item is null. Code
        // that catches the error must not count on the previous value.
        EXPECT_TRUE(i->IsNull());
    }
    // Empty text is not a parse error; it raises nothing and leaves the item null.
    i->SetText({});
    EXPECT_TRUE(i->IsNull());
}

// An ftVariant item carries its variant type in front of its text. Just a few types come back as
// values, partly widened: varWord returns as an integer and varCurrency as a double. A type not
// handled, text that does not parse or data too short for the type gives Null.
TEST(RudeParamList, StoredVariantsOfReceivedItems)
{
    // Two bytes of variant type, high byte first, unlike the little-endian record length. For
    // varInteger, which is 3, and the text 42 the data is 00 03 34 32.
    auto data = [](int Vt, const QByteArray &Text) { return QByteArray(1, char(Vt >> 8)) + char(Vt & 0xFF) + Text; };
    struct Row { QByteArray Data; Variant Want; };
    const Row rows[] = {
        {data(varInteger, "42"), Variant(42)},
        {data(varWord, "7"), Variant(7)},
        {data(varDouble, "1,5"), Variant(1.5)},
        {data(varCurrency, "2,5"), Variant(2.5)},
        {data(varDate, "2.1.2024"), Variant::FromDateTime(EncodeDate(2024, 1, 2))},
        {data(varUString, "ab"), Variant(QByteArray("ab"))},
        {data(varString, "cd"), Variant(QByteArray("cd"))},
        {data(varInteger, "x"), Null()},
        {data(varBoolean, "True"), Null()},
        {QByteArray("\3"), Null()},
    };
    for (const Row &r : rows) {
        auto list = Read(Record("V", ftVariant, r.Data));
        const TRudeParamItem *item = list->Items(0);
        const Variant v = item->Value();
        EXPECT_EQ(v.VarType(), r.Want.VarType()) << r.Data.toHex().constData();
        if (!r.Want.IsNull()) {
            EXPECT_TRUE(VarSameValue(v, r.Want)) << r.Data.toHex().constData();
        }
        // Data shows the text without the two type bytes. For the one-byte row nothing is left,
        // and both sides are empty.
        EXPECT_EQ(item->Data(), FromAnsi(r.Data.mid(2)));
    }
    // Sent on, the item carries its variant type and text again.
    auto list = Read(Record("V", ftVariant, data(varInteger, "42")));
    EXPECT_EQ(list->AsTokenizedString(false), Record("V", ftVariant, data(varInteger, "42")));
}

TEST(RudeParamList, DatasetParametersInAndOut)
{
    TZpParams params;
    params.CreateParam(ftWideString, QStringLiteral("W"), ptInput)->SetAsString(QStringLiteral("ďábel"));
    TZpParam *n = params.CreateParam(ftInteger, QStringLiteral("N"), ptInput);
    // The declared type and the held value disagree on purpose. The item travels as ftInteger with
    // the text of 2.5, so AsInteger below cannot parse it and gives 0, while the bytes still show
    // the full number.
    n->SetAsVariant(Variant(2.5)); // declared integer holding a double
    params.CreateParam(ftCurrency, QStringLiteral("C"), ptInputOutput)->SetAsCurrency(Currency::FromScaled(12345));
    params.CreateParam(ftBlob, QStringLiteral("B"), ptInput)->SetAsBlob(QByteArray("\0\x81\xff", 3));
    params.CreateParam(ftInteger, QStringLiteral("Out"), ptOutput);

    for (TAMPProtocol mode : {dpMode0, dpMode1}) {
        SCOPED_TRACE(int(mode));
        auto list = TParamsToRudeParams(&params, mode);
        ASSERT_EQ(list->Count(), 5);
        // In dpMode0 a wide string is turned into a plain ftString, while dpMode1 keeps its type.
        // The wire text follows: ďábel is 5 bytes in code page 1250 and 7 in UTF-8.
        EXPECT_EQ(list->Items(0)->DataType(), mode == dpMode0 ? ftString : ftWideString);
        const QByteArray wire = list->AsTokenizedString(true);
        EXPECT_TRUE(wire.contains(mode == dpMode0 ? ToAnsi(QStringLiteral("ďábel")) : QStringLiteral("ďábel").toUtf8()));

        auto back = Read(wire, mode);
        ASSERT_EQ(back->Count(), 4); // the output parameter stays at home
        EXPECT_EQ(back->ParamByName(QStringLiteral("W"))->AsString(), QStringLiteral("ďábel"));
        EXPECT_EQ(back->ParamByName(QStringLiteral("N"))->DataType(), ftInteger);
        EXPECT_EQ(back->ParamByName(QStringLiteral("N"))->AsInteger(), 0);
        EXPECT_EQ(back->ParamByName(QStringLiteral("N"))->AsBlobData(), RudeFloatString(2.5));
        EXPECT_EQ(back->ParamByName(QStringLiteral("C"))->AsCurrency().Value, 12345);
        EXPECT_EQ(back->ParamByName(QStringLiteral("B"))->AsBlobData(), QByteArray("\0\x81\xff", 3));
    }

    // The reply's parameters: a formatted memo comes back as text, types filter, unknowns skip.
    TRudeParamList reply;
    TRudeParamItem *memo = reply.CreateParam(ftFmtMemo, QStringLiteral("Out"), ptOutput);
    memo->SetAsMemo(QStringLiteral("text"));
    // SetAsMemo has changed the type, so ftFmtMemo is set again. AsString of such an item is
    // empty, so the bridge has to take the stored text for the dataset parameter to receive it.
    memo->SetDataType(ftFmtMemo);
    reply.CreateParam(ftInteger, QStringLiteral("C"), ptInputOutput)->SetAsInteger(9);
    reply.CreateParam(ftInteger, QStringLiteral("Unknown"), ptOutput)->SetAsInteger(1);
    // The set limits which parameters are written: Out is an output and is assigned, C is
    // ptInputOutput and keeps 1.2345. The item named Unknown has no counterpart and is skipped,
    // not added.
    reply.AssignParamValues(&params, TZpParamTypes{ptOutput});
    EXPECT_EQ(params.ParamByName(QStringLiteral("Out"))->DataType(), ftFmtMemo);
    EXPECT_EQ(params.ParamByName(QStringLiteral("Out"))->AsString(), QStringLiteral("text"));
    EXPECT_EQ(params.ParamByName(QStringLiteral("C"))->AsCurrency().Value, 12345); // not an output
    // Without a filter C is assigned too, and takes over the item's type along with its value: the
    // currency parameter becomes an ftInteger holding 9.
    reply.AssignParamValues(&params);
    EXPECT_EQ(params.ParamByName(QStringLiteral("C"))->AsInteger(), 9);
    EXPECT_EQ(params.ParamByName(QStringLiteral("C"))->DataType(), ftInteger);
    EXPECT_EQ(params.Count(), 5);

    TZpParams fresh;
    fresh.CreateParam(ftString, QStringLiteral("old"), ptInput);
    // Replaces what the target held, so old is gone, and sets up name, data type and parameter
    // type. C is null here although the reply holds 9; CopyParams below is the call that brings
    // the value along.
    reply.CreateParamValues(&fresh);
    ASSERT_EQ(fresh.Count(), 3);
    EXPECT_EQ(fresh.Items(0)->Name(), QStringLiteral("Out"));
    EXPECT_EQ(fresh.Items(0)->DataType(), ftFmtMemo);
    EXPECT_EQ(fresh.Items(0)->ParamType(), ptOutput);
    EXPECT_TRUE(fresh.Items(1)->IsNull());

    TZpParams copies;
    reply.CopyParams(&copies);
    ASSERT_EQ(copies.Count(), 3);
    EXPECT_EQ(copies.Items(1)->AsInteger(), 9);
    EXPECT_EQ(copies.Items(1)->ParamType(), ptInputOutput);
}

TEST(RudeParamList, FieldsInAndOut)
{
    // One field of each kind the assignment has to tell apart. N gets no value, so it serves first
    // as the null case and later as the target of an assignment.
    TTestDataSet ds{QStringLiteral("Q"),
                    {{"S", ftString, 10}, {"I", ftInteger}, {"L", ftLargeint}, {"F", ftFloat},
                     {"D", ftDate}, {"B", ftBlob}, {"M", ftMemo}, {"N", ftInteger}}};
    ds.Open();
    ds.FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("čaj"));
    ds.FieldByName(QStringLiteral("I"))->SetAsInteger(-3);
    // 5 << 32 is 21474836480, whose lower 32 bits are all zero. If a step cut it to 32 bits, the
    // result would be 0 and could not pass.
    ds.FieldByName(QStringLiteral("L"))->SetAsLargeInt(std::int64_t(5) << 32);
    ds.FieldByName(QStringLiteral("F"))->SetAsFloat(0.1);
    ds.FieldByName(QStringLiteral("D"))->SetAsDateTime(45000);
    ds.FieldByName(QStringLiteral("B"))->SetAsBytes(QByteArray("\x81\0z", 3));
    ds.FieldByName(QStringLiteral("M"))->SetAsString(QStringLiteral("ř"));

    TRudeParamList list;
    struct Row { const char *Field; TZpFieldType Type; std::function<void(const TRudeParamItem *)> Check; };
    const Row rows[] = {
        {"S", ftString, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsString(), QStringLiteral("čaj")); EXPECT_EQ(i->Size(), 10); }},
        {"I", ftInteger, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsInteger(), -3); }},
        {"L", ftLargeint, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsLargeInt(), std::int64_t(5) << 32); }},
        {"F", ftFloat, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsFloat(), 0.1); }},
        {"D", ftDate, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsDate(), 45000.0); }},
        {"B", ftBlob, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsBlobData(), QByteArray("\x81\0z", 3)); }},
        {"M", ftMemo, [](const TRudeParamItem *i) { EXPECT_EQ(i->AsMemo(), QStringLiteral("ř")); }},
        {"N", ftInteger, [](const TRudeParamItem *i) { EXPECT_TRUE(i->IsNull()); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Field);
        TRudeParamItem *item = list.Add();
        // Assign overwrites the default name from Add as well as the type and value, and for the
        // string field also the size of 10.
        item->Assign(ds.FieldByName(QString::fromLatin1(r.Field)));
        EXPECT_EQ(item->Name(), QString::fromLatin1(r.Field));
        EXPECT_EQ(item->DataType(), r.Type);
        r.Check(item);
    }
    // And back into a field.
    list.Items(1)->SetAsInteger(77);
    ds.FieldByName(QStringLiteral("N"))->Assign(list.Items(1));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N"))->AsInteger(), 77);

    // A dataset parameter from a field; a value beyond 32 bits is not cut.
    TZpParams params;
    // The same parameter is reused for several fields in turn, so each assignment must replace the
    // type and value left by the one before.
    TZpParam *p = params.CreateParam(ftUnknown, QStringLiteral("P"), ptInput);
    ParamItemAssignField(p, ds.FieldByName(QStringLiteral("L")));
    EXPECT_EQ(p->AsLargeInt(), std::int64_t(5) << 32);
    ParamItemAssignField(p, ds.FieldByName(QStringLiteral("I")));
    EXPECT_EQ(p->DataType(), ftInteger);
    EXPECT_EQ(p->AsInteger(), -3);
    ParamItemAssignField(p, ds.FieldByName(QStringLiteral("S")));
    EXPECT_EQ(p->DataType(), ftString);
    EXPECT_EQ(p->AsString(), QStringLiteral("čaj"));
    ParamItemAssignField(p, ds.FieldByName(QStringLiteral("N")));
    EXPECT_EQ(p->AsInteger(), 77);
    ds.FieldByName(QStringLiteral("N"))->Clear();
    // A null field has to clear the parameter; otherwise the 77 from the previous assignment would
    // remain.
    ParamItemAssignField(p, ds.FieldByName(QStringLiteral("N")));
    EXPECT_TRUE(p->IsNull());
}

// Many small records followed by one big one. The body of BIG is 18 bytes of pieces and separators
// plus 100000 of data, 100018 in all, so its length no longer fits in 16 bits.
TEST(RudeParamList, LargeListsPackWhole)
{
    TRudeParamList list;
    QByteArray big(100000, 'x');
    for (int i = 0; i < 300; ++i)
        list.Add()->SetAsInteger(i);
    list.Add(QStringLiteral("BIG"))->SetBlobData(big);
    const QByteArray wire = list.AsTokenizedString(false);
    auto back = Read(wire);
    ASSERT_EQ(back->Count(), 301);
    // The last small item, named Param300 because default names start at 1, holds 299. Finding it
    // at index 299 shows that the order was kept and no record was lost.
    EXPECT_EQ(back->Items(299)->AsInteger(), 299);
    EXPECT_EQ(back->ParamByName(QStringLiteral("big"))->AsBlobData(), big);
}
