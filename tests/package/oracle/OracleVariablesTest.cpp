// A query's variables: values into buffers, re-dimensioning, the copies to and from parameters and
// other queries, and the stored form; the column buffers' release of what they hold.
#include "OracleTestDoubles.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleTypes.h"
#include "platform/DateUtils.h"
#include "platform/Filer.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A scalar variable of a type and element size, as a query declares it.
std::unique_ptr<TVariableData> Scalar(int Type, int Size, int CharSetID = 0, const char *Name = ":V")
{
    auto Var = std::make_unique<TVariableData>();
    Var->name = QString::fromLatin1(Name);
    Var->buftype = int16_t(Type);
    Var->bufsize = Size;
    // The filler is neither zero nor text used in the tests, so a terminator or padding byte found
    // later must have been written by the code under test.
    Var->buf = QByteArray(Size, '\x55');
    // One element, null at the start: an indicator of 0 later shows that a value was stored.
    Var->indp.assign(1, -1);
    Var->CharSetID = uint16_t(CharSetID);
    Var->Complex = IsComplexBufferType(Type);
    // Complex types refer to objects, so the variable does not own their buffer.
    Var->BufOwner = !Var->Complex;
    return Var;
}

// Runs the body and returns the message of its exception. When nothing is thrown the result is a
// fixed text that matches no expected message, so a missing exception fails the comparison.
// Exceptions not derived from Exception pass through.
QString ExceptionText(const std::function<void()> &Body)
{
    try {
        Body();
    } catch (const Exception &E) {
        return E.Message;
    }
    return QStringLiteral("(no exception)");
}

// Adds nothing to its bases. It serves as a live object that is not a timestamp: type 108 accepts
// it and type 187 refuses it.
class THandledThing : public TObject, public THandledObject
{
};

TEST(OracleVariables, DatesTextAndNumbersIntoTheBuffer)
{
    // A DATE of 30 December 1899 at midnight is null, as a number or as text.
    for (const Variant &Zero : {Variant(0.0), Variant::FromDateTime(0), Variant(QStringLiteral("30.12.1899"))}) {
        auto Date = Scalar(12, 7);
        // Scalar starts with a null element, so the indicator is set to not-null first. Otherwise
        // the check would pass even if SetValue did nothing.
        Date->indp[0] = 0;
        Date->SetValue(0, Zero, nullptr);
        EXPECT_EQ(Date->indp[0], -1) << Zero.AsString().toStdString();
    }
    auto Date = Scalar(12, 7);
    Date->SetValue(0, Variant::FromDateTime(EncodeDateTime(2024, 2, 1, 10, 20, 30, 0)), nullptr);
    EXPECT_EQ(Date->indp[0], 0);
    // Oracle's seven-byte DATE: century and year plus 100 (0x78 is 120 for 20, 0x7C is 124 for
    // 24), then month 2 and day 1, then hour, minute and second plus 1 (11, 21 and 31 for
    // 10:20:30).
    EXPECT_EQ(Date->buf, QByteArray("\x78\x7C\x02\x01\x0B\x15\x1F", 7));

    auto Int = Scalar(3, 4);
    Int->SetValue(0, Variant(QStringLiteral("-17")), nullptr);
    // The text is converted to a number before it is stored, as four bytes in little-endian order.
    EXPECT_EQ(ReadLE<int32_t>(Int->buf.constData()), -17);
    auto Float = Scalar(4, 8);
    Float->SetValue(0, Variant(1.25), nullptr);
    EXPECT_DOUBLE_EQ(ReadLE<double>(Float->buf.constData()), 1.25);
    EXPECT_EQ(ExceptionText([&] { Int->SetValue(0, Variant(QStringLiteral("abc")), nullptr); }),
              QStringLiteral("Variant conversion error for variable :V"));

    // Type 1 takes a buffer of the text's own size.
    auto Long = Scalar(1, 4);
    // The text has ten characters. Dropping the CR leaves nine bytes, and the terminator makes
    // ten, so bufsize grows from 4 to 10 while len counts only the nine.
    Long->SetValue(0, Variant(QStringLiteral("line\r\nnext")), nullptr);
    EXPECT_EQ(Long->buf, QByteArray("line\nnext\0", 10));
    EXPECT_EQ(Long->bufsize, 10);
    EXPECT_EQ(Long->len, 9);

    // Null and unassigned values make the element null.
    Int->SetValue(0, Null(), nullptr);
    EXPECT_EQ(Int->indp[0], -1);
    EXPECT_EQ(ExceptionText([&] { Scalar(999, 4)->SetValue(0, Variant(1), nullptr); }),
              QStringLiteral("Unsupported variable type for :V"));
    // The variable has a single element, so index 1 is already out of range.
    EXPECT_THROW(Int->SetValue(1, Variant(1), nullptr), EListError);
}

TEST(OracleVariables, TextIsCutToTheBufferAndLosesCR)
{
    // The buffer has six bytes, five of them for text. In UTF-8 "žá" takes four, so only "b" still
    // fits. In UTF-16 the cut goes by bytes and can split a character: of "C" only the first byte
    // is left. Byte arrays are taken as UTF-8 and converted, so "ž" becomes 7E 01, followed by
    // zeros in place of the filler.
    struct Case
    {
        int CharSetID;
        Variant Value;
        QByteArray Stored; // the bytes before the terminator (or the bufsize - 1 bytes for UTF-16)
    } Cases[] = {
        {178, Variant(QStringLiteral("abcdefgh")), "abcde"},
        {OCI_AL32UTF8ID, Variant(QStringLiteral("ab\r\ncd")), "ab\ncd"},
        {OCI_AL32UTF8ID, Variant(QStringLiteral("žába")), QByteArray("\xC5\xBE\xC3\xA1" "b")},
        {OCI_AL32UTF8ID, Variant(QByteArray("a\r\nb")), "a\nb"},
        // UTF-16: the characters as they go to the client, cut to bufsize - 1 bytes.
        {OCI_AL16UTF16ID, Variant(QStringLiteral("AžCD")), QByteArray("\x00\x41\x01\x7E\x00", 5)},
        {OCI_UTF16ID, Variant(QStringLiteral("A\r\nB")), QByteArray("\x41\x00\x0A\x00\x42", 5)},
        {OCI_UTF16ID, Variant(QStringLiteral("ž").toUtf8()), QByteArray("\x7E\x01\x00\x00\x00", 5)},
    };
    for (const Case &C : Cases) {
        auto Var = Scalar(5, 6, C.CharSetID);
        Var->SetValue(0, C.Value, nullptr);
        EXPECT_EQ(Var->indp[0], 0);
        // Only the expected bytes are compared, since what follows the terminator is not part of
        // the value.
        EXPECT_EQ(Var->buf.left(C.Stored.size()), C.Stored) << C.CharSetID << " " << C.Value.AsString().toStdString();
        if (!IsUTF16CharSet(C.CharSetID)) {
            EXPECT_EQ(Var->buf[C.Stored.size()], '\0');
        }
    }

    // CR stays when the session keeps line breaks, and goes without a session or with it on.
    TTestSession Session;
    for (bool Convert : {true, false}) {
        Session.Preferences()->SetConvertCRLF(Convert);
        auto Var = Scalar(5, 10, 178);
        Var->SetValue(0, Variant(QStringLiteral("a\r\nb")), &Session);
        // Building the array from a plain pointer stops at the first zero byte, so this also
        // checks that the terminator stands right after the text.
        EXPECT_EQ(QByteArray(Var->buf.constData()), Convert ? QByteArray("a\nb") : QByteArray("a\r\nb"));
    }
}

TEST(OracleVariables, ComplexVariablesTakeLiveObjectsOnly)
{
    auto Obj = Scalar(108, 8, 0, ":O");
    auto *Thing = new THandledThing;
    Obj->SetValue(0, Variant::FromObject(Thing), nullptr);
    EXPECT_EQ(Obj->indp[0], 0);
    EXPECT_EQ(Obj->Object(), Thing);
    Obj->SetValue(0, Variant::FromObject(nullptr), nullptr);
    EXPECT_EQ(Obj->indp[0], -1);
    // The variant is made while the object is alive and used after its deletion. The variable must
    // notice this and refuse it, not store a dangling pointer.
    const Variant Stale = Variant::FromObject(Thing);
    delete Thing;
    const QString Refusal = QStringLiteral("Pass LongInt(Object) to complex variable :O");
    // An address in an integer, a dead object or any other value is refused.
    EXPECT_EQ(ExceptionText([&] { Obj->SetValue(0, Variant(int64_t(0x7fff12345678)), nullptr); }), Refusal);
    EXPECT_EQ(ExceptionText([&] { Obj->SetValue(0, Stale, nullptr); }), Refusal);
    EXPECT_EQ(ExceptionText([&] { Obj->SetValue(0, Variant(QStringLiteral("x")), nullptr); }), Refusal);

    // A timestamp takes a timestamp object, or a date-time as text or number.
    auto Ts = Scalar(187, 8, 0, ":T");
    // Being a live object is not enough for type 187, which also checks the class.
    THandledThing Other;
    EXPECT_EQ(ExceptionText([&] { Ts->SetValue(0, Variant::FromObject(&Other), nullptr); }),
              QStringLiteral("Pass LongInt(Object) to complex variable :T"));
    // An integer is refused here although a floating-point number is taken as a date-time below,
    // so a number that might be meant as an object address cannot slip in as a date.
    EXPECT_EQ(ExceptionText([&] { Ts->SetValue(0, Variant(42), nullptr); }),
              QStringLiteral("Pass LongInt(Object) to complex variable :T"));
    Ts->SetValue(0, Variant(QStringLiteral("1.2.2024 10:20:30")), nullptr);
    // A date-time given as text is kept in tsv, without creating a timestamp object.
    EXPECT_DOUBLE_EQ(Ts->tsv, EncodeDateTime(2024, 2, 1, 10, 20, 30, 0));
    EXPECT_EQ(Ts->indp[0], 0);
    // Zero is the null date here too, as it is for a DATE.
    Ts->SetValue(0, Variant(0.0), nullptr);
    EXPECT_EQ(Ts->indp[0], -1);
    // Text is always tried as a date-time, so bad text gives a conversion error and not the
    // refusal message above.
    EXPECT_THROW(Ts->SetValue(0, Variant(QStringLiteral("not a date")), nullptr), EConvertError);
}

TEST(OracleVariables, ReDimAndDisplayString)
{
    // Eleven bytes hold ten characters and the terminator. ReDim takes the length in characters,
    // so 10 means the size is unchanged.
    auto Var = Scalar(5, 11);
    // A new buffer comes with null elements, so an indicator that stays 0 shows that ReDim kept
    // the old one.
    Var->indp[0] = 0;
    Var->ReDim(1, 10, nullptr); // same dimension, same string size: kept
    EXPECT_EQ(Var->indp[0], 0);
    // A length of -1 means the present element size is kept.
    Var->ReDim(1, -1, nullptr);
    EXPECT_EQ(Var->indp[0], 0);
    // A changed dimension does reallocate: three elements of 11 bytes make 33, and the earlier
    // value is lost.
    Var->ReDim(3, -1, nullptr);
    EXPECT_EQ(Var->indp, (std::vector<int16_t>{-1, -1, -1}));
    EXPECT_EQ(Var->buf.size(), 33);
    // A string buffer is limited to the session's longest VARCHAR2.
    auto Big = Scalar(5, 40001);
    TTestSession Session;
    Session.MaxVarcharValue = 4000;
    // 40001 bytes exceed the session's limit, so each element is cut to 4000 characters and a
    // terminator.
    Big->ReDim(2, -1, &Session);
    EXPECT_EQ(Big->bufsize, 4001);
    // The dimension is the same, but 99 characters need 100 bytes, so the buffer is rebuilt as 2 *
    // 100 bytes.
    Big->ReDim(2, 99, &Session);
    EXPECT_EQ(Big->bufsize, 100);
    EXPECT_EQ(Big->buf.size(), 200);

    TTestQuery Query;
    Query.DeclareVariable(QStringLiteral(":N"), 3);
    TVariableData *N = Query.Variables.Data(0);
    EXPECT_EQ(N->DisplayString(&Query), QStringLiteral("Null"));
    N->SetValue(0, Variant(12), nullptr);
    EXPECT_EQ(N->DisplayString(&Query), QStringLiteral("12"));
    // The fields are set directly, without ReDim, since only the choice of text is checked.
    // ArraySize is still 2 when the table flag is set, so the flag takes precedence over the
    // array.
    N->ArraySize = 2;
    EXPECT_EQ(N->DisplayString(&Query), QStringLiteral("(Array)"));
    N->IsPLSQLTable = true;
    EXPECT_EQ(N->DisplayString(&Query), QStringLiteral("(PL/SQL Table)"));
    const struct
    {
        int Type;
        const char *Text;
    } Kinds[] = {{108, "(Object)"}, {110, "(Reference)"}, {112, "(CLOB)"}, {113, "(BLOB)"}, {116, "(Cursor)"}};
    for (const auto &K : Kinds)
        EXPECT_EQ(Scalar(K.Type, 8)->DisplayString(&Query), QString::fromLatin1(K.Text));
}

TEST(OracleVariables, FromAndToParameters)
{
    TZpParams Params(nullptr);
    // The parameters keep the order in which they are added, and the checks below find the
    // variables by that order.
    auto Add = [&](const char *Name, const Variant &Value) {
        auto *P = new TZpParam(nullptr);
        P->SetName(QString::fromLatin1(Name));
        P->SetValue(Value);
        Params.AddParam(P);
    };
    Add("I", Variant(7));
    Add("B", Variant(true));
    Add("F", Variant(2.5));
    Add("D", Variant::FromDateTime(EncodeDate(2024, 2, 1)));
    Add("S", Variant(QStringLiteral("a\r\nb")));
    TVariables Vars(nullptr);
    // Declares one variable for each parameter, with a colon put before the name and the type
    // chosen from the kind of the value.
    Vars.Assign(&Params);
    ASSERT_EQ(Vars.Count(), 5);
    // Integers and booleans share the four-byte type 3, so the variable no longer knows which of
    // the two it was. Text gets 4000 characters and a terminator, whatever its own length.
    const struct
    {
        const char *Name;
        int Type, Size;
    } Shapes[] = {{":I", 3, 4}, {":B", 3, 4}, {":F", 4, 8}, {":D", 12, 7}, {":S", 5, 4001}};
    for (int I = 0; I < 5; ++I) {
        EXPECT_EQ(Vars.Data(I)->name, QString::fromLatin1(Shapes[I].Name));
        EXPECT_EQ(Vars.Data(I)->buftype, Shapes[I].Type);
        EXPECT_EQ(Vars.Data(I)->bufsize, Shapes[I].Size);
        EXPECT_EQ(Vars.Data(I)->indp[0], 0);
    }
    EXPECT_EQ(QByteArray(Vars.Data(4)->buf.constData()), QByteArray("a\nb"));

    // And back: names without the colon, the values read from the buffers.
    Vars.Data(0)->indp[0] = -1;
    TZpParams Back(nullptr);
    Back.Assign(&Vars);
    ASSERT_EQ(Back.Count(), 5);
    EXPECT_EQ(Back.Items(0)->Name(), QStringLiteral("I"));
    EXPECT_TRUE(Back.Items(0)->IsNull());
    // True was stored as the integer -1, and as type 3 has no booleans it comes back as that
    // number.
    EXPECT_EQ(Back.Items(1)->Value().AsInteger(), -1);
    EXPECT_DOUBLE_EQ(Back.Items(2)->Value().AsDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Back.Items(3)->Value().AsDateTime(), EncodeDate(2024, 2, 1));
    EXPECT_EQ(Back.Items(4)->Value().AsString(), QStringLiteral("a\r\nb")); // read back with CR LF

    // A value of another kind is refused.
    TZpParams Odd(nullptr);
    auto *P = new TZpParam(nullptr);
    P->SetName(QStringLiteral("X"));
    // This is 1099511627776, a 64-bit integer. It matches none of the kinds above and would not
    // fit the four bytes of type 3.
    P->SetValue(Variant(int64_t(1) << 40));
    Odd.AddParam(P);
    EXPECT_EQ(ExceptionText([&] { Vars.Assign(&Odd); }), QStringLiteral("Unsupported variable type"));
}

TEST(OracleVariables, CopyToAnotherQuery)
{
    TTestQuery Source, Target;
    Source.DeclareVariable(QStringLiteral(":A"), 3);
    Source.SetVariable(QStringLiteral(":A"), Variant(5));
    Source.DeclareVariable(QStringLiteral(":T"), 5);
    Source.DimPLSQLTable(QStringLiteral(":T"), 10, 20);
    // Present only in the target, to show that Assign replaces the variables and does not merge
    // them.
    Target.DeclareVariable(QStringLiteral(":OLD"), 3);
    Target.Variables.Assign(&Source.Variables);
    ASSERT_EQ(Target.Variables.Count(), 2);
    EXPECT_EQ(Target.Variables.FindVariable(QStringLiteral(":OLD")), nullptr);
    EXPECT_EQ(Target.GetVariable(QStringLiteral(":A")).AsInteger(), 5);
    TVariableData *T = Target.Variables.FindVariable(QStringLiteral(":T"));
    ASSERT_NE(T, nullptr);
    EXPECT_TRUE(T->IsPLSQLTable);
    EXPECT_EQ(T->ArraySize, 10);
    // The 20 characters given to DimPLSQLTable plus the terminator.
    EXPECT_EQ(T->bufsize, 21);

    // Assign has to declare variables, which goes through the owning query, so a list without one
    // refuses.
    TVariables Loose(nullptr);
    EXPECT_EQ(ExceptionText([&] { Loose.Assign(&Source.Variables); }),
              QStringLiteral("Can only Assign TVariables owned by a TOracleQuery"));
}

TEST(OracleVariables, StoredFormRoundTripsAndHasItsLayout)
{
    TTestQuery Query;
    Query.DeclareVariable(QStringLiteral(":Č"), 5);
    Query.SetVariable(QStringLiteral(":Č"), Variant(QStringLiteral("xy")));
    const QByteArray Bytes = Query.Variables.SaveToString();
    // The numbers are 32-bit little-endian. The name length counts bytes, not characters: ":Č" is
    // two characters in UTF-16 and so 4.
    const QByteArray Expected = QByteArray::fromHex("04000000"   // version
                                                    "01000000"   // count
                                                    "04000000"   // name length in bytes
                                                    "3a000c01"   // ":Č" in UTF-16LE
                                                    "05000000"   // buffer type
                                                    "03000000"   // data size: "xy" and its terminator
                                                    "787900"     // the data
                                                    "00000000"); // no PL/SQL table
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(Bytes.toHex(), Expected.toHex());

    // Together with ":Č" these cover a value, a null, a PL/SQL table and a binary date in one
    // stream.
    Query.DeclareVariable(QStringLiteral(":NULLED"), 3);
    Query.DeclareVariable(QStringLiteral(":T"), 5);
    Query.DimPLSQLTable(QStringLiteral(":T"), 4, 30);
    Query.DeclareVariable(QStringLiteral(":D"), 12);
    Query.SetVariable(QStringLiteral(":D"), Variant::FromDateTime(EncodeDate(2024, 2, 1)));
    TTestQuery Copy;
    Copy.Variables.LoadFromString(Query.Variables.SaveToString());
    ASSERT_EQ(Copy.Variables.Count(), 4);
    EXPECT_TRUE(Copy.Variables.SameAs(Query.Variables));
    EXPECT_EQ(Copy.GetVariable(QStringLiteral(":Č")).AsString(), QStringLiteral("xy"));
    EXPECT_TRUE(Copy.GetVariable(QStringLiteral(":NULLED")).IsNull());
    EXPECT_DOUBLE_EQ(Copy.GetVariable(QStringLiteral(":D")).AsDateTime(), EncodeDate(2024, 2, 1));
    TVariableData *T = Copy.Variables.FindVariable(QStringLiteral(":T"));
    EXPECT_TRUE(T->IsPLSQLTable);
    // The stream has to carry the table's dimensions as well: 4 entries of 30 characters, each
    // with a terminator.
    EXPECT_EQ(T->ArraySize, 4);
    EXPECT_EQ(T->bufsize, 31);
}

TEST(OracleVariables, StoredFormVersionsAndBadInput)
{
    // Lets the streams below be written as hex, one literal per field where the field boundaries
    // matter.
    auto Load = [](const QByteArray &Hex, TTestQuery &Query) { Query.Variables.LoadFromString(QByteArray::fromHex(Hex)); };
    TTestQuery Query;
    // SaveToString writes version 4, so 5 is unknown and is refused by its number.
    EXPECT_EQ(ExceptionText([&] { Load("0500000000000000", Query); }), QStringLiteral("Invalid version of Query variables"));
    // Version 3: 8-bit names in the system code page.
    Load("03000000" "01000000" "02000000" "3a8a" "03000000" "04000000" "2a000000" "00000000", Query);
    // The name bytes 3a 8a give ":Š", and the data 2a 00 00 00 is 42.
    ASSERT_EQ(Query.Variables.Count(), 1);
    EXPECT_EQ(Query.Variables.Data(0)->name, QStringLiteral(":Š"));
    EXPECT_EQ(Query.GetVariable(QStringLiteral(":Š")).AsInteger(), 42);
    // Version 1: names and types only.
    Load("01000000" "02000000" "02000000" "3a41" "03000000" "02000000" "3a42" "0c000000", Query);
    // Two and not three: loading drops the variable left from the version 3 stream.
    ASSERT_EQ(Query.Variables.Count(), 2);
    // Type 0c is 12, a date. This version carries no data, so the variable is declared but null.
    EXPECT_TRUE(Query.GetVariable(QStringLiteral(":B")).IsNull());

    // Nothing, a cut stream, or data larger than the declared buffer: the stream's read error.
    EXPECT_THROW(Query.Variables.LoadFromString(QByteArray()), EReadError);
    TTestQuery Cut;
    // The count promises two variables. The first is complete, with no data and no table, and the
    // stream ends two bytes into the second one's name length.
    EXPECT_THROW(Load("04000000" "02000000" "04000000" "3a004100" "03000000" "00000000" "00000000" "0400", Cut), EReadError);
    EXPECT_EQ(Cut.Variables.Count(), 1); // what was read before stays declared
    TTestQuery Large;
    // Type 3 has a four-byte buffer but the stream announces eight bytes of data. Copying them
    // would write past the end of the buffer.
    EXPECT_THROW(Load("04000000" "01000000" "04000000" "3a004100" "03000000" "08000000" "0102030405060708" "00000000", Large),
                 EReadError);
    // A name length of 2147483647 with nothing behind it must end in a read error too.
    EXPECT_THROW(Load("04000000" "01000000" "ffffff7f", Large), EReadError);
    // Reading needs a query to declare into.
    TVariables Loose(nullptr);
    // The stream ends right after the type, the point at which the variable can be declared, so
    // the missing query shows before any further read.
    EXPECT_THROW(Loose.LoadFromString(QByteArray::fromHex("04000000" "01000000" "04000000" "3a004100" "03000000")),
                 EInvalidCast);
}

// Takes the place of the form's writer. It notes whether a property would be stored and, if so,
// runs the write procedure into memory to keep its bytes. When there is nothing to store, Written
// keeps its earlier content.
class TRecordingFiler : public TFiler
{
public:
    void DefineBinaryProperty(const QString &Name, TStreamProc, TStreamProc Write, bool Data) override
    {
        PropertyName = Name;
        HasData = Data;
        if (Data) {
            TBytesStream S;
            Write(&S);
            Written = S.Bytes();
        }
    }
    QString PropertyName;
    bool HasData = false;
    QByteArray Written;
};

TEST(OracleVariables, StoredWithAFormOnlyWhenItDiffers)
{
    TTestQuery Query, Ancestor;
    TRecordingFiler Filer;
    Query.Variables.DefineProperties(&Filer);
    EXPECT_EQ(Filer.PropertyName, QStringLiteral("Data"));
    // With no variables there is nothing to store, though the property itself is still defined.
    EXPECT_FALSE(Filer.HasData);
    Query.DeclareVariable(QStringLiteral(":A"), 3);
    Query.Variables.DefineProperties(&Filer);
    EXPECT_TRUE(Filer.HasData);
    EXPECT_EQ(Filer.Written, Query.Variables.SaveToString());

    Ancestor.DeclareVariable(QStringLiteral(":A"), 3);
    // From here on the list is compared with the ancestor's, and equal lists are not stored.
    Filer.SetAncestor(&Ancestor.Variables);
    Query.Variables.DefineProperties(&Filer);
    EXPECT_FALSE(Filer.HasData);
    // Name and type still match the ancestor, so the value alone is enough to make the list
    // differ.
    Query.SetVariable(QStringLiteral(":A"), Variant(1));
    Query.Variables.DefineProperties(&Filer);
    EXPECT_TRUE(Filer.HasData);
}

TEST(OracleVariablesEmulatedClient, ColumnBuffersFreeTheirDescriptorsOnce)
{
    TClientUnderTest Client(TClientUnderTest::Emulated);
    QString Reason;
    ASSERT_TRUE(Client.Connect(Reason));
    // Handles of the connection itself are already counted, so the checks compare with this
    // number.
    const int Before = TOciEmu::LiveHandles();
    {
        TFieldData Column;
        Column.BufferType = 188;
        // Each slot holds one descriptor pointer, not the timestamp itself.
        Column.BufferSize = int(sizeof(void *));
        Column.cache = 3;
        // Zero bytes make every slot a null pointer, which is how the release recognises an empty
        // one.
        Column.buf = QByteArray(Column.cache * Column.BufferSize, '\0');
        for (int Row = 0; Row < 2; ++Row) { // the third slot stays empty
            void *D = nullptr;
            ASSERT_EQ(OracleCI::OCIDescriptorAlloc(Client.Session.EnvHandle(), &D, OCI_DTYPE_TIMESTAMP_TZ, 0, nullptr), OCI_SUCCESS);
            // The buffer is a plain byte array, so the pointer is copied bytewise.
            std::memcpy(Column.buf.data() + Row * Column.BufferSize, &D, sizeof D);
        }
        Column.SetColumnName(QStringLiteral("čas"));
        // Upper-casing must work beyond ASCII, since "č" has to become "Č".
        EXPECT_EQ(Column.ColumnNameUpper, QStringLiteral("ČAS"));
        EXPECT_EQ(TOciEmu::LiveHandles(), Before + 2);
        // Tracing starts after the allocations, so the log holds only what the destructor of
        // Column does at the end of this block.
        TOciEmu::Trace(true);
    }
    EXPECT_EQ(TOciEmu::LiveHandles(), Before);
    // Exactly two calls, each returning 0: one for each filled slot, none for the empty third and
    // no descriptor freed twice.
    EXPECT_EQ(TOciEmu::TraceText(), QStringLiteral("OCIDescriptorFree 0\nOCIDescriptorFree 0\n"));
}

} // namespace
