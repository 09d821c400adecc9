// The dataset base around its life: opening after loading from a stored form, renaming with
// its fields in design mode, field definitions read without an open cursor, blob data and the
// raw form of the value conversion.
#include "ArrayDataSet.h"
#include "TestDataSet.h"

#include "platform/StringList.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// An array dataset that reads its definitions only when asked.
class TLazyDataSet : public TArrayDataSet
{
public:
    TLazyDataSet() : TArrayDataSet({}) {}
    int InitCalls = 0;
    int HandledErrors = 0;

protected:
    void InternalInitFieldDefs() override
    {
        ++InitCalls;
        FieldDefs()->Clear();
        FieldDefs()->Add("ID", ftInteger);
        FieldDefs()->Add("NAME", ftString, 20);
    }
    void InternalHandleException() override { ++HandledErrors; }
};

} // namespace

TEST(DataSetLifecycle, StoredActiveOpensWhenLoaded)
{
    TArrayDataSet ds;
    ds.Fill(2);
    ds.BeginLoading();
    ds.SetActive(true); // only remembered while reading
    EXPECT_FALSE(ds.Active());
    ds.EndLoading();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.CurrentId(), 1);

    TArrayDataSet failing;
    failing.FailOpen = true;
    failing.BeginLoading();
    failing.SetActive(true);
    EXPECT_EQ(ErrorText([&] { failing.EndLoading(); }), "open failed");
    EXPECT_FALSE(failing.Active());

    TLazyDataSet designed;
    designed.FailOpen = true;
    designed.SetDesigning(true);
    designed.BeginLoading();
    designed.SetActive(true);
    designed.EndLoading(); // in design mode the failure is handled, not raised
    EXPECT_EQ(designed.HandledErrors, 1);
    EXPECT_FALSE(designed.Active());

    // In design mode an open dataset closes instead of refusing.
    ds.SetDesigning(true);
    ds.CheckInactive();
    EXPECT_FALSE(ds.Active());
}

TEST(DataSetLifecycle, RenamingInDesignModeRenamesItsFields)
{
    TComponent form;
    auto *ds = new TArrayDataSet({{"ID", ftInteger}, {"NAME", ftString, 20}}, "DS1");
    form.InsertComponent(ds);
    auto fieldNamed = [&](const char *Name, const char *FieldName) {
        TZpField *f = DefaultFieldClasses[ftInteger]->Create(&form);
        f->SetName(Name);
        f->SetFieldName(FieldName);
        f->SetDataSet(ds);
        return f;
    };
    TZpField *id = fieldNamed("DS1ID", "ID");
    TZpField *name = fieldNamed("DS1NAME", "NAME");
    TZpField *other = fieldNamed("OtherX", "X");
    auto *taken = new TComponent(&form);
    taken->SetName("DS2NAME");

    ds->SetName("DS0"); // not in design mode: the fields keep their names
    EXPECT_EQ(id->Name(), "DS1ID");
    ds->SetName("DS1");

    ds->SetDesigning(true);
    ds->SetName("DS2");
    EXPECT_EQ(id->Name(), "DS2ID");
    EXPECT_EQ(name->Name(), "DS1NAME"); // the new name is taken: it keeps its own
    EXPECT_EQ(other->Name(), "OtherX");
}

TEST(DataSetLifecycle, DefinitionsAreReadThroughAnInformationOpen)
{
    TLazyDataSet ds;
    TStringList names;
    ds.GetFieldNames(&names); // no fields: the definitions are brought up to date and listed
    EXPECT_EQ(names.CommaText(), "ID,NAME");
    EXPECT_EQ(ds.InitCalls, 1);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.TakeTrace(), "InternalClose");
    ds.GetFieldNames(&names);
    EXPECT_EQ(ds.InitCalls, 1); // still current

    ds.Fill(1);
    ds.Open();
    EXPECT_EQ(ds.InitCalls, 1);
    ds.DataEvent(dePropertyChange, 0); // marks the definitions out of date
    EXPECT_FALSE(ds.FieldDefs()->Updated());
    ds.InitFieldDefs(); // with an open cursor: read directly
    EXPECT_EQ(ds.InitCalls, 2);
    EXPECT_TRUE(ds.Active());

    TArrayDataSet copy({});
    copy.SetFieldDefs(ds.FieldDefs());
    ASSERT_EQ(copy.FieldDefs()->Count(), 2);
    EXPECT_EQ(copy.FieldDefs()->Items(1)->Size(), 20);
}

TEST(DataSetLifecycle, BlobDataIsReadThroughABlobStream)
{
    TTestDataSet ds(QStringLiteral("Q"), {{"ID", ftInteger}, {"BL", ftBlob}});
    ds.Open();
    TZpField *blob = ds.FieldByName("BL");
    ds.Blob(blob) = QByteArray(40, 'b');
    QByteArray buffer(8, '\0');
    EXPECT_EQ(ds.GetBlobFieldData(blob->FieldNo(), buffer), 40);
    EXPECT_EQ(buffer.size(), 50); // grown with room to spare
    EXPECT_EQ(buffer.left(40), QByteArray(40, 'b'));
    EXPECT_EQ(ds.LiveBlobStreams, 0);

    QByteArray roomy(100, '\0');
    EXPECT_EQ(ds.GetBlobFieldData(blob->FieldNo(), roomy), 40);
    EXPECT_EQ(roomy.size(), 100);
    EXPECT_EQ(ErrorText([&] { ds.GetBlobFieldData(ds.FieldByName("ID")->FieldNo(), roomy); }),
              "Invalid class typecast");
}

TEST(DataSetLifecycle, RawConversionOfBytesStringsAndDates)
{
    TTestDataSet ds(QStringLiteral("Q"),
                    {{"VB", ftVarBytes, 6}, {"B", ftBytes, 4}, {"S", ftString, 3}, {"D", ftDate}});
    ds.Open();
    TZpField *vb = ds.FieldByName("VB");
    TZpField *b = ds.FieldByName("B");

    char native[8] = {};
    const Variant bytes = Variant::FromBytes("abc");
    ds.DataConvert(vb, &bytes, native, true);
    EXPECT_EQ(QByteArray(native, 8), QByteArray("\x03\x00" "abc\0\0\0", 8));
    Variant back;
    ds.DataConvert(vb, native, &back, false);
    EXPECT_EQ(VarToBytes(back), "abc");

    char fixed[4];
    const Variant longer = Variant::FromBytes("123456");
    ds.DataConvert(b, &longer, fixed, true); // cut to the field's size
    EXPECT_EQ(QByteArray(fixed, 4), "1234");
    ds.DataConvert(b, fixed, &back, false);
    EXPECT_EQ(VarToBytes(back), "1234");

    char text[4] = {'x', 'y', 'z', 'w'};
    char copied[4] = {'-', '-', '-', '-'};
    ds.DataConvert(ds.FieldByName("S"), text, copied, true);
    EXPECT_EQ(QByteArray(copied, 4), QByteArray("xyz\0", 4)); // terminated within the field

    double zero = 0.0;
    int32_t day = 0;
    ds.DataConvert(ds.FieldByName("D"), &zero, &day, true);
    EXPECT_EQ(day, 693594);
    double again = -1;
    ds.DataConvert(ds.FieldByName("D"), &day, &again, false);
    EXPECT_EQ(again, 0.0);
}
