// Parameters: data types derived from values, typed setters and getters, data sizes, the
// conversion on a data-type change and the collection's look-ups.
#include "ArrayDataSet.h"

#include "platform/StringList.h"
#include "DatabaseErrorText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

} // namespace

// A new parameter has no name, type or value. Setting a value while the type is unknown derives
// the type from the kind of variant, and a type once set is not derived again.
TEST(Params, FreshParameterAndValueDerivedTypes)
{
    TZpParam p;
    EXPECT_TRUE(p.Name().isEmpty());
    EXPECT_EQ(p.ParamType(), ptUnknown);
    EXPECT_EQ(p.DataType(), ftUnknown);
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.Size(), 0);
    EXPECT_TRUE(p.Value().IsEmpty());

    // Each pair is a value and the type expected for it. The width and sign of integers are kept
    // apart, so a short, an int and an unsigned int give three different types. Currency and null
    // have no derived type and leave it unknown.
    const std::vector<std::pair<Variant, TZpFieldType>> cases = {
        {Variant(short(1)), ftSmallint},
        {Variant(1), ftInteger},
        {Variant(1.5f), ftSingle},
        {Variant(1.5), ftFloat},
        {Variant::FromDateTime(2.0), ftDateTime},
        {Variant("x"), ftWideString},
        {Variant::FromOleStr("x"), ftWideString},
        {Variant(true), ftBoolean},
        {Variant(static_cast<signed char>(1)), ftShortint},
        {Variant(static_cast<unsigned char>(1)), ftByte},
        {Variant(static_cast<unsigned short>(1)), ftWord},
        {Variant(1u), ftLongWord},
        {Variant(1LL), ftLargeint},
        {Variant(QByteArray("x")), ftString},
        {VarSQLTimeStampCreate(2.0), ftTimeStamp},
        {VarSQLTimeStampOffsetCreate(2.0), ftTimeStampOffset},
        {Variant(Currency::FromScaled(10000)), ftUnknown},
        {Null(), ftUnknown},
    };
    for (const auto &[value, type] : cases) {
        // A new parameter for each case, since the type derived from one value would be kept for
        // the next.
        TZpParam q;
        q.SetValue(value);
        EXPECT_EQ(q.DataType(), type) << VarTypeAsText(value.VarType()).toStdString();
        EXPECT_EQ(q.IsNull(), value.IsNull());
    }
    // A type once known is kept.
    TZpParam q;
    q.SetValue(Variant(1));
    q.SetValue(Variant("text"));
    EXPECT_EQ(q.DataType(), ftInteger);
}

// Unlike SetValue, a typed setter replaces the type the parameter already has.
TEST(Params, TypedSettersSetTheirType)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TZpParam &)> Set;
        TZpFieldType Type;
        // The kind of variant stored is checked apart from the data type, because the two differ:
        // the word, small, short and byte setters all store a plain integer, and the type alone
        // tells them apart.
        TVarType VarType;
    };
    const std::vector<TCase> cases = {
        {"AsBoolean", [](TZpParam &p) { p.SetAsBoolean(true); }, ftBoolean, varBoolean},
        {"AsSingle", [](TZpParam &p) { p.SetAsSingle(1.5f); }, ftSingle, varSingle},
        {"AsFloat", [](TZpParam &p) { p.SetAsFloat(1.5); }, ftFloat, varDouble},
        {"AsCurrency", [](TZpParam &p) { p.SetAsCurrency(Currency::FromScaled(15000)); }, ftCurrency, varCurrency},
        {"AsSQLTimeStamp", [](TZpParam &p) { p.SetAsSQLTimeStamp(VarToSQLTimeStamp(VarSQLTimeStampCreate(2.0))); },
         ftTimeStamp, varSQLTimeStampCode},
        {"AsInteger", [](TZpParam &p) { p.SetAsInteger(7); }, ftInteger, varInteger},
        {"AsWord", [](TZpParam &p) { p.SetAsWord(7); }, ftWord, varInteger},
        {"AsSmallInt", [](TZpParam &p) { p.SetAsSmallInt(7); }, ftSmallint, varInteger},
        {"AsShortInt", [](TZpParam &p) { p.SetAsShortInt(7); }, ftShortint, varInteger},
        {"AsByte", [](TZpParam &p) { p.SetAsByte(7); }, ftByte, varInteger},
        {"AsLongWord", [](TZpParam &p) { p.SetAsLongWord(7); }, ftLongWord, varUInt32},
        {"AsLargeInt", [](TZpParam &p) { p.SetAsLargeInt(7); }, ftLargeint, varInt64},
        {"AsString", [](TZpParam &p) { p.SetAsString("s"); }, ftWideString, varUString},
        {"AsBytes", [](TZpParam &p) { p.SetAsBytes("ab"); }, ftVarBytes, varArray | varByte},
        {"AsDate", [](TZpParam &p) { p.SetAsDate(3.0); }, ftDate, varDate},
        {"AsTime", [](TZpParam &p) { p.SetAsTime(0.5); }, ftTime, varDate},
        {"AsDateTime", [](TZpParam &p) { p.SetAsDateTime(3.5); }, ftDateTime, varDate},
        {"AsMemo", [](TZpParam &p) { p.SetAsMemo("m"); }, ftMemo, varUString},
        {"AsBlob", [](TZpParam &p) { p.SetAsBlob("ab"); }, ftBlob, varArray | varByte},
    };
    for (const TCase &c : cases) {
        TZpParam p;
        p.SetAsString("before"); // the setters replace a known type
        c.Set(p);
        EXPECT_EQ(p.DataType(), c.Type) << c.Name;
        EXPECT_EQ(p.Value().VarType(), c.VarType) << c.Name;
        EXPECT_FALSE(p.IsNull()) << c.Name;
    }
    // The exception to the replacing: a fixed wide character type is itself text, so SetAsString
    // and SetText keep it instead of changing it to ftWideString.
    TZpParam fixed;
    fixed.SetDataType(ftFixedWideChar);
    fixed.SetAsString("kept");
    EXPECT_EQ(fixed.DataType(), ftFixedWideChar);
    fixed.SetText("t");
    EXPECT_EQ(fixed.DataType(), ftFixedWideChar);
}

TEST(Params, GettersOfNullAndOfValues)
{
    // Getters of a null parameter return zero, false or empty values and raise nothing, so a
    // caller who must tell null from zero has to ask IsNull.
    TZpParam p;
    EXPECT_FALSE(p.AsBoolean());
    EXPECT_EQ(p.AsInteger(), 0);
    EXPECT_EQ(p.AsFloat(), 0.0);
    EXPECT_EQ(p.AsLargeInt(), 0);
    EXPECT_TRUE(p.AsString().isEmpty());
    EXPECT_TRUE(p.AsBytes().isEmpty());
    EXPECT_EQ(p.AsDateTime(), 0.0);
    EXPECT_TRUE(IsSQLTimeStampBlank(p.AsSQLTimeStamp()));

    p.SetAsBoolean(true);
    EXPECT_EQ(p.AsString(), "True");
    p.SetAsBoolean(false);
    EXPECT_EQ(p.Text(), "False");

    // The value is 2 to the power of 32 plus 5. Reading it as a 32-bit number keeps the low half,
    // which is 5.
    p.SetAsLargeInt((int64_t(1) << 32) + 5);
    EXPECT_EQ(p.AsLongWord(), 5u);

    p.SetAsString("Žluť");
    EXPECT_EQ(p.AsWideString(), "Žluť");
    EXPECT_EQ(p.AsAnsiString(), ToAnsi(u"Žluť"));
    // Text becomes UTF-16 little-endian bytes without a terminator: Ž is U+017D and gives 7D 01, ť
    // is U+0165 and gives 65 01. Four characters make eight bytes, and the length is explicit
    // because of the zero bytes.
    EXPECT_EQ(p.AsBytes(), QByteArray("\x7d\x01l\x00u\x00\x65\x01", 8));

    // A byte string passes through as it is. The byte FF would show up any conversion on the way.
    p.SetValue(Variant(QByteArray("raw\xff")));
    EXPECT_EQ(p.AsAnsiString(), QByteArray("raw\xff"));
    EXPECT_EQ(p.AsBytes(), QByteArray("raw\xff"));

    // The bytes are the value's memory in little-endian order: 0x0102 gives 02 01 00 00 and -2 as
    // a short gives FE FF. A true boolean takes two bytes with all bits set.
    const std::vector<std::pair<Variant, QByteArray>> payloads = {
        {Variant(0x0102), QByteArray("\x02\x01\x00\x00", 4)},
        {Variant(short(-2)), QByteArray("\xfe\xff", 2)},
        {Variant(true), QByteArray("\xff\xff", 2)},
        {Variant(static_cast<unsigned char>(9)), QByteArray("\x09", 1)},
        {Variant(1.0), QByteArray("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8)},
    };
    for (const auto &[value, bytes] : payloads) {
        TZpParam q;
        q.SetValue(value);
        EXPECT_EQ(q.AsBytes(), bytes) << VarTypeAsText(value.VarType()).toStdString();
    }
    TZpParam stamp;
    stamp.SetValue(VarSQLTimeStampCreate(2.0));
    EXPECT_TRUE(stamp.AsBytes().isEmpty()); // no payload size for a time stamp
}

TEST(Params, DataSizeByType)
{
    struct TCase
    {
        TZpFieldType Type;
        Variant Value;
        int Size;
    };
    // Text sizes include a terminator: "abc" is 3 × 2 + 2 = 8 bytes as wide text and 3 + 1 = 4 as
    // ftString. Blobs have none, so the same text counts 3, or 6 when it is held as a wide OLE
    // string. Fixed-size types ignore the value, and text under ftBytes counts 0.
    const std::vector<TCase> cases = {
        {ftWideString, Variant("abc"), 8},
        {ftFixedWideChar, Variant("abc"), 8},
        {ftString, Variant("abc"), 4},
        {ftMemo, Variant("Žá"), 3},
        {ftBlob, Variant("abc"), 3},
        {ftBlob, Variant::FromOleStr("abc"), 6},
        {ftBlob, Variant(QByteArray("abcd")), 4},
        {ftBlob, Variant::FromBytes("12345"), 5},
        {ftVarBytes, Variant::FromBytes("12"), 2},
        {ftBytes, Variant("12"), 0},
        {ftSmallint, Variant(1), 2},
        {ftBoolean, Variant(true), 2},
        {ftInteger, Variant(1), 4},
        {ftDate, Variant(1), 4},
        {ftSingle, Variant(1), 4},
        {ftFloat, Variant(1), 8},
        {ftLargeint, Variant(1), 8},
        {ftByte, Variant(1), 1},
        {ftTimeStamp, Variant(1), 16},
        {ftTimeStampOffset, Variant(1), 20},
        {ftCursor, Variant(1), 0},
    };
    for (const TCase &c : cases) {
        TZpParam p;
        p.SetValue(c.Value);
        p.SetDataType(c.Type); // free-standing: the value is cleared...
        p.SetValue(c.Value);   // ...and set again under the type
        EXPECT_EQ(p.GetDataSize(), c.Size) << FieldTypeNames[c.Type];
    }

    // The message begins with the name of the dataset that owns the collection. The loose
    // parameter at the end has no owner, so its message starts with the field.
    TArrayDataSet ds;
    TZpParams params(&ds);
    TZpParam *unknown = params.CreateParam(ftUnknown, "U", ptInput);
    EXPECT_EQ(ErrorText([&] { unknown->GetDataSize(); }), "Rows: Field 'U' is of an unknown type");
    TZpParam *variant = params.CreateParam(ftVariant, "V", ptInput);
    EXPECT_EQ(ErrorText([&] { variant->GetDataSize(); }), "Rows: Field 'V' is of an unsupported type");
    TZpParam loose;
    loose.SetName("L");
    EXPECT_EQ(ErrorText([&] { loose.GetDataSize(); }), "Field 'L' is of an unknown type");
}

TEST(Params, DataTypeChangeConvertsOnlyInADatasetsCollection)
{
    // A collection made without a dataset: changing the type here drops the value instead of
    // converting it.
    TZpParams loose;
    TZpParam *p = loose.CreateParam(ftInteger, "P", ptInput);
    p->SetAsInteger(5);
    p->SetDataType(ftFloat);
    EXPECT_TRUE(p->IsNull());

    TArrayDataSet ds;
    TZpParams owned(&ds);
    EXPECT_EQ(owned.GetDataSet(), &ds);
    TZpParam *q = owned.CreateParam(ftInteger, "Q", ptInput);
    q->SetAsInteger(5);
    // The integer 5 is converted to the double 5.0, and the steps below take it on to the text "5"
    // and back to an integer. Each conversion starts from the result of the one before.
    q->SetDataType(ftFloat);
    EXPECT_EQ(q->Value().VarType(), varDouble);
    EXPECT_EQ(q->AsFloat(), 5.0);
    q->SetDataType(ftString);
    EXPECT_EQ(q->Value().VarType(), varOleStr);
    EXPECT_EQ(q->AsString(), "5");
    q->SetDataType(ftInteger);
    EXPECT_EQ(q->AsInteger(), 5);
    q->SetDataType(ftLargeint); // no variant type for it: cleared
    EXPECT_TRUE(q->IsNull());
    q->SetAsString("not a number");
    q->SetDataType(ftInteger); // the conversion fails: cleared, no error
    EXPECT_TRUE(q->IsNull());
    EXPECT_EQ(q->DataType(), ftInteger);
}

TEST(Params, CollectionLookUpsAndValueLists)
{
    TArrayDataSet ds;
    TZpParams params(&ds);
    // The names differ in case from those searched for below, since look-ups ignore case.
    params.CreateParam(ftInteger, "query_where", ptInput)->SetAsInteger(1);
    params.CreateParam(ftString, "Name", ptInput)->SetAsString("n");
    EXPECT_EQ(params.FindParam("QUERY_WHERE"), params.Items(0));
    // FindParam reports a missing name with a null pointer, while ParamByName raises an error.
    EXPECT_EQ(params.FindParam("missing"), nullptr);
    EXPECT_EQ(ErrorText([&] { params.ParamByName("missing"); }), "Rows: Parameter 'missing' not found");
    TZpParams loose;
    EXPECT_EQ(ErrorText([&] { loose.ParamByName("x"); }), "Parameter 'x' not found");

    // Names joined by semicolons give an array in the order of the names. A single name, as below,
    // gives the plain value and no array.
    const Variant both = params.GetParamValue("query_where;Name");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both.GetElement(0).AsInteger(), 1);
    EXPECT_EQ(both.GetElement(1).AsString(), "n");
    EXPECT_EQ(params.GetParamValue("name").AsString(), "n");
    // The array must follow the order of the names: 2 goes to the first one, "m" to the second.
    params.SetParamValue("query_where;Name", VarArrayOf({Variant(2), Variant("m")}));
    EXPECT_EQ(params.Items(0)->AsInteger(), 2);
    EXPECT_EQ(params.Items(1)->AsString(), "m");
    std::vector<TZpParam *> list;
    // One unknown name fails the whole call, even though the name before it exists.
    EXPECT_EQ(ErrorText([&] { params.GetParamList(&list, "Name;nope"); }), "Rows: Parameter 'nope' not found");

    // A free-standing parameter moves into and out of a collection.
    auto *free = new TZpParam;
    free->SetName("Free");
    // Joining the collection also links the parameter to the collection's dataset, and removing it
    // clears that link.
    params.AddParam(free);
    EXPECT_EQ(params.Count(), 3);
    EXPECT_EQ(free->GetDataSet(), &ds);
    params.RemoveParam(free);
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(free->GetDataSet(), nullptr);
    // RemoveParam takes the parameter out without destroying it, so the caller has to delete it.
    delete free;
}

TEST(Params, AssignmentAndEquality)
{
    TZpParams a;
    TZpParam *src = a.CreateParam(ftInteger, "Src", ptOutput);
    src->SetAsInteger(3);
    src->SetSize(4);

    TZpParams b;
    // The target has a direction of its own but no name or type, to show which of its properties
    // Assign takes over.
    TZpParam *input = b.CreateParam(ftUnknown, "", ptInput);
    input->Assign(src);
    EXPECT_EQ(input->ParamType(), ptInput); // kept: only an unknown one is taken
    EXPECT_EQ(input->Name(), "Src");
    EXPECT_EQ(input->AsInteger(), 3);
    EXPECT_EQ(input->Size(), 4);
    // AddParameter creates a parameter of unknown direction, so this time the source's ptOutput is
    // copied.
    TZpParam *unknown = b.AddParameter();
    unknown->Assign(src);
    EXPECT_EQ(unknown->ParamType(), ptOutput);

    TZpParams copy;
    copy.Assign(&a);
    // Stops the test before Items(0) is used on a collection that has no items.
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_TRUE(copy.IsEqual(&a));
    // Changing one value is enough to make two collections unequal, although names and types still
    // agree.
    copy.Items(0)->SetAsInteger(4);
    EXPECT_FALSE(copy.IsEqual(&a));
    EXPECT_FALSE(copy.IsEqual(&b));

    TStringList lines;
    lines.Add("one");
    lines.Add("two");
    TZpParam memo;
    // A string list is stored as one memo, with the line breaks that its Text gives.
    memo.Assign(&lines);
    EXPECT_EQ(memo.DataType(), ftMemo);
    EXPECT_EQ(memo.AsMemo(), lines.Text());

    TZpParam nulled;
    nulled.SetAsInteger(1);
    TZpParam empty;
    empty.SetDataType(ftString);
    // A null source still hands over its type: the integer value goes and the parameter becomes a
    // null ftString.
    nulled.Assign(&empty);
    EXPECT_TRUE(nulled.IsNull());
    EXPECT_EQ(nulled.DataType(), ftString);
}

// A parameter can take its name, type, value and size from a field. The type may depend on more
// than the field's class: a fixed-length flag or the declared size can change it.
TEST(Params, FieldsGiveTypeValueAndSize)
{
    TArrayDataSet ds({{"ID", ftInteger}, {"NAME", ftString, 20}, {"WIDE", ftWideMemo}, {"MEMO", ftMemo}});
    ds.AddRow(7, "seven");
    ds.Open();
    TZpParams params(&ds);
    TZpParam *id = params.AddParameter();
    id->Assign(ds.FieldByName("ID"));
    EXPECT_EQ(id->Name(), "ID");
    EXPECT_EQ(id->DataType(), ftInteger);
    EXPECT_EQ(id->AsInteger(), 7);
    // The size is that of the field's data, four bytes for an integer.
    EXPECT_EQ(id->Size(), 4);

    TZpParam *name = params.AddParameter();
    auto *nameField = static_cast<TZpStringField *>(ds.FieldByName("NAME"));
    name->AssignField(nameField);
    EXPECT_EQ(name->DataType(), ftString);
    EXPECT_EQ(name->AsString(), "seven");
    // Twenty characters and one byte for the terminator.
    EXPECT_EQ(name->Size(), 21);
    nameField->SetFixedChar(true);
    TZpParam fixed;
    // AssignFieldValue takes the type from the field but the value from its argument, so the
    // result is null although the field holds "seven".
    fixed.AssignFieldValue(nameField, Null());
    EXPECT_EQ(fixed.DataType(), ftFixedChar);
    EXPECT_TRUE(fixed.IsNull());

    // A memo field with a large declared size is passed as a string of the same width: 300 turns
    // ftWideMemo into ftWideString and ftMemo into ftString. With sizes 0 and 10 the memo type
    // stays.
    const std::vector<std::tuple<const char *, int, TZpFieldType>> memos = {
        {"WIDE", 0, ftWideMemo}, {"WIDE", 300, ftWideString}, {"MEMO", 300, ftString}, {"MEMO", 10, ftMemo}};
    for (const auto &[field, size, type] : memos) {
        // The size is changed in the field definition while the dataset is closed and takes effect
        // on opening. The field is then looked up again by name.
        ds.Close();
        ds.FieldDefs()->Find(field)->SetSize(size);
        ds.Open();
        TZpParam p;
        p.AssignFieldValue(ds.FieldByName(field), Variant("v"));
        EXPECT_EQ(p.DataType(), type) << field << " " << size;
    }

    // A parameter hands its value to a field.
    ds.Edit();
    TZpParam value;
    value.SetAsInteger(9);
    ds.FieldByName("ID")->Assign(&value);
    // The value arrives in the row being edited, and the Cancel below drops it.
    EXPECT_EQ(ds.CurrentId(), 9);
    ds.Cancel();
}

TEST(Params, BlobDataFromBytesStreamsAndFiles)
{
    TZpParam p;
    // The given length decides, not the size of the source: three of six bytes are taken.
    p.SetBlobData(QByteArray("abcdef"), 3);
    EXPECT_EQ(p.DataType(), ftBlob);
    EXPECT_EQ(p.AsBlob(), "abc");
    // A zero byte in the middle shows that the data is copied by length and does not end at a
    // terminator.
    const char raw[] = {'x', '\0', 'y'};
    p.SetBlobData(static_cast<const void *>(raw), 3);
    EXPECT_EQ(p.AsBlob(), QByteArray(raw, 3));

    TMemoryStream stream;
    // Leaves the stream's position at 6, its end, so reading from the current position would give
    // nothing.
    stream.WriteBuffer("stream", 6);
    p.LoadFromStream(&stream, ftMemo); // read from position 0, whatever the position was
    EXPECT_EQ(p.DataType(), ftMemo);
    EXPECT_EQ(p.AsBytes(), "stream");

    QTemporaryDir dir;
    const QString path = dir.filePath("blob.bin");
    {
        // The inner block closes the file, so its content is complete before LoadFromFile opens
        // it.
        TFileStream f(path, fmCreate);
        f.WriteBuffer("file\x01", 5);
    }
    p.LoadFromFile(path, ftBlob);
    EXPECT_EQ(p.AsBlob(), QByteArray("file\x01"));
    EXPECT_THROW(p.LoadFromFile(dir.filePath("missing.bin"), ftBlob), EFOpenError);
    EXPECT_EQ(p.AsBlob(), QByteArray("file\x01")); // a failed load keeps the value
}
