/*
 * Checks what fields share whatever their type: access without a dataset, refused conversions,
 * null handling, assignment by kind of value, byte storage, display width and change events. The
 * first two tests build fields by hand, and the others take theirs from the open dataset of
 * FieldValues. Values are written through one access path and read through another, with DS.Native
 * showing the stored bytes. Refused writes are mostly followed by a read that shows the old value
 * is still there.
 */
#include "TestDataSet.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldBase, DetachedFieldHasNoValue)
{
    TZpStringField field;
    field.SetFieldName(QStringLiteral("X"));
    EXPECT_EQ(DatabaseErrorText([&] { field.AsString(); }), QStringLiteral("Field 'X' has no dataset"));
    EXPECT_EQ(DatabaseErrorText([&] { field.SetAsString(QStringLiteral("a")); }), QStringLiteral("Field 'X' has no dataset"));
    // Properties that need no stored value still work without a dataset; index -1 means the field
    // is in no list.
    EXPECT_EQ(field.DisplayName(), QStringLiteral("X"));
    EXPECT_EQ(field.DisplayWidth(), 20);
    EXPECT_EQ(field.Index(), -1);
    EXPECT_FALSE(field.IsIndexField());
}

TEST(FieldBase, BaseClassRefusesTypedAccess)
{
    TTestDataSet ds;
    auto *field = new TZpField(&ds);
    field->SetFieldName(QStringLiteral("X"));
    field->SetDataSet(&ds);
    // AsCurrency is reported as "Float", the same type name as for AsFloat; the other getters have
    // names of their own. The dataset is never opened, so the refusal comes from the class and not
    // from the state.
    struct Row { std::function<void()> Access; const char *Type; };
    const Row rows[] = {
        {[&] { field->AsInteger(); }, "Integer"},
        {[&] { field->AsLargeInt(); }, "Int64"},
        {[&] { field->AsLongWord(); }, "LongWord"},
        {[&] { field->AsBoolean(); }, "Boolean"},
        {[&] { field->AsDateTime(); }, "DateTime"},
        {[&] { field->AsFloat(); }, "Float"},
        {[&] { field->AsCurrency(); }, "Float"},
        {[&] { field->AsSingle(); }, "Single"},
        {[&] { field->AsSQLTimeStamp(); }, "SQLTimeStamp"},
        {[&] { field->AsSQLTimeStampOffset(); }, "SQLTimeStampOffset"},
        {[&] { field->AsVariant(); }, "Variant"},
        {[&] { field->SetAsString(QStringLiteral("1")); }, "String"},
        {[&] { field->SetAsVariant(Variant(1)); }, "Variant"},
        {[&] { field->SetAsLargeInt(1); }, "Int64"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DatabaseErrorText(r.Access), QStringLiteral("Cannot access field 'X' as type %1").arg(QString::fromUtf8(r.Type)));
    // The base reads its class description as text.
    EXPECT_EQ(field->AsString(), QStringLiteral("(Zp)"));
}

// The field pointers are looked up while the fixture is built, so DS has to be declared before
// them. They stay valid when a test closes and reopens DS, because the fields are not recreated.
class FieldValues : public ::testing::Test
{
protected:
    void SetUp() override { DS.Open(); }
    TTestDataSet DS{QStringLiteral("Q"),
                    {{"I", ftInteger}, {"S", ftString, 5}, {"B", ftBytes, 4}, {"V", ftVarBytes, 16}}};
    TZpField *I = DS.FieldByName(QStringLiteral("I"));
    TZpField *S = DS.FieldByName(QStringLiteral("S"));
    TZpField *B = DS.FieldByName(QStringLiteral("B"));
    TZpField *V = DS.FieldByName(QStringLiteral("V"));
};

TEST_F(FieldValues, NullAndUnassignedVariants)
{
    EXPECT_TRUE(I->AsVariant().IsNull());
    // Null reads as the zero value of the type asked for; IsNull or the variant is needed to tell
    // it from a real 0.
    EXPECT_EQ(I->AsInteger(), 0);
    EXPECT_EQ(I->AsString(), QString());
    I->SetAsInteger(5);
    I->SetAsVariant(Null());
    EXPECT_TRUE(I->IsNull());
    S->SetAsVariant(Unassigned()); // handed to the class: an empty string
    EXPECT_FALSE(S->IsNull());
    EXPECT_EQ(S->AsString(), QString());
}

TEST_F(FieldValues, AssignValueByKind)
{
    I->AssignValue(TVarRec(42));
    EXPECT_EQ(I->AsInteger(), 42);
    I->AssignValue(TVarRec(2.5));
    // 2.5 becomes 2, which both cutting off and rounding half to even would give.
    EXPECT_EQ(I->AsInteger(), 2);
    I->AssignValue(TVarRec(QStringLiteral("17")));
    EXPECT_EQ(I->AsInteger(), 17);
    // A null pointer is skipped and the 17 stays, while a pointer to something is refused.
    I->AssignValue(TVarRec(static_cast<const void *>(nullptr)));
    EXPECT_EQ(I->AsInteger(), 17);
    int dummy = 0;
    EXPECT_EQ(DatabaseErrorText([&] { I->AssignValue(TVarRec(static_cast<const void *>(&dummy))); }),
              QStringLiteral("Invalid value for field 'I'"));
    // An unassigned variant leaves the value alone here, whereas a null object further down clears
    // the field.
    I->AssignValue(Unassigned());
    EXPECT_EQ(I->AsInteger(), 17);
    TObject plain;
    EXPECT_EQ(DatabaseErrorText([&] { I->AssignValue(&plain); }), QStringLiteral("Invalid value for field 'I'"));
    I->AssignValue(static_cast<TObject *>(nullptr));
    EXPECT_TRUE(I->IsNull());
    S->SetAsString(QStringLiteral("9"));
    // Assign converts between field types: the text "9" arrives as the integer 9.
    I->Assign(S);
    EXPECT_EQ(I->AsInteger(), 9);
}

TEST_F(FieldValues, ByteArrayVariants)
{
    B->SetAsVariant(Variant::FromBytes(QByteArray("\x01\x02\x03\x04", 4)));
    EXPECT_EQ(B->AsBytes(), QByteArray("\x01\x02\x03\x04", 4));
    // The field holds four bytes. Refused are five bytes, an array of integers, an array of
    // variants and a plain string; after all four the old bytes must still be there.
    for (const Variant &bad : {Variant::FromBytes(QByteArray(5, 'x')), VarArrayCreate({0, 1}, varInteger),
                               VarArrayOf({Variant(1), Variant(2)}), Variant(QStringLiteral("ab"))})
        EXPECT_EQ(DatabaseErrorText([&] { B->SetAsVariant(bad); }), QStringLiteral("Invalid variant type or size for field 'B'"));
    EXPECT_EQ(B->AsBytes(), QByteArray("\x01\x02\x03\x04", 4));
}

TEST_F(FieldValues, ByteFields)
{
    EXPECT_EQ(B->DisplayText(), QStringLiteral("(ZpBytes)"));
    // Content beyond the size is cut off without an error, so six bytes leave "abcd". Once there
    // is a value, the display text changes to capitals.
    B->SetAsAnsiString(QByteArray("abcdef"));
    EXPECT_EQ(DS.Native(B).value(), QByteArray("abcd"));
    EXPECT_EQ(B->DisplayText(), QStringLiteral("(ZPBYTES)"));
    EXPECT_EQ(B->AsAnsiString(), QByteArray("abcd"));
    // The bytes are read as UTF-16 with the low byte first: 0x61 0x62 gives U+6261 and 0x63 0x64
    // gives U+6463.
    EXPECT_EQ(B->AsString(), QString::fromUtf16(u"\u6261\u6463"));
    EXPECT_EQ(DatabaseErrorText([&] { B->SetText(QStringLiteral("x")); }), QStringLiteral("Cannot access field 'B' as type Text"));
    B->SetAsAnsiString(QByteArray());
    EXPECT_TRUE(B->IsNull());

    DS.Close();
    EXPECT_EQ(DatabaseErrorText([&] { B->SetSize(0); }), QStringLiteral("Invalid field size"));
    // Unlike a field definition, the field does not keep a size it has refused.
    EXPECT_EQ(B->Size(), 4);

    // Var bytes: DataSize bytes carry their own length (native); anything else is transfer form.
    DS.Open();
    // 18 bytes are a two-byte length, low byte first, plus room for 16 bytes of data. The length 3
    // covers x, y and z; the rest is padding.
    QByteArray whole(18, '\0');
    whole[0] = 3;
    whole[2] = 'x';
    whole[3] = 'y';
    whole[4] = 'z';
    V->SetAsBytes(whole);
    EXPECT_EQ(DS.Native(V).value(), whole);
    EXPECT_EQ(V->AsBytes(), QByteArray("xyz"));
    // Ten bytes are not the full 18, so they count as pure data: the length 10 is put in front and
    // the value is padded to 18.
    V->SetAsBytes(QByteArray("0123456789"));
    const QByteArray native = DS.Native(V).value();
    EXPECT_EQ(native.size(), 18);
    EXPECT_EQ(uint8_t(native[0]), 10);
    EXPECT_EQ(native.mid(2, 10), QByteArray("0123456789"));
    EXPECT_EQ(V->AsBytes(), QByteArray("0123456789"));
}

TEST_F(FieldValues, DisplayWidthAndModifiability)
{
    // Zero and negative widths mean no width of its own, so the integer's default of 10 applies.
    for (int stored : {0, -5})
        {
            I->SetDisplayWidth(stored);
            EXPECT_EQ(I->DisplayWidth(), 10);
        }
    DS.Events.clear();
    I->SetDisplayWidth(12);
    EXPECT_EQ(I->DisplayWidth(), 12);
    EXPECT_EQ(DS.CountEvents(deLayoutChange), 1);
    EXPECT_TRUE(I->CanModify()); // bound: field number 1
    DS.Close();
    EXPECT_FALSE(I->CanModify()); // field number 0 again
}

TEST_F(FieldValues, OldValueWhileInserting)
{
    I->SetAsInteger(3);
    EXPECT_EQ(I->OldValue().AsInteger(), 3);
    DS.SetTestState(dsInsert);
    // A record being inserted has no old value, which reads as an empty variant and not as Null.
    EXPECT_TRUE(I->OldValue().IsEmpty());
    DS.SetTestState(dsBrowse);
}

TEST_F(FieldValues, ChangeCallsOnChange)
{
    TZpField *seen = nullptr;
    I->OnChange = [&](TZpField *Sender) { seen = Sender; };
    // DataChanged is called directly, so no value needs to be written. Both the handler and the
    // dataset must hear of it.
    I->DataChanged();
    EXPECT_EQ(seen, I);
    EXPECT_EQ(DS.CountEvents(deFieldChange), 1);
}

} // namespace
