/*
 * Checks a dataset's field list: lookup, order, renaming, attaching and detaching, and what each
 * change reports. Tests clear ds.Events after the setup and then count the notices of a single
 * step, so the clearing has to stay right before that step. Several operations behave differently
 * on an open dataset, and these tests open it partway through to cover both cases. The last tests
 * cover the brief state switch behind NewValue and CurValue, and the freeing of a field in use.
 */
#include "TestDataSet.h"

#include "platform/StringList.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

namespace {

// Gives the names in list order, so a test can compare a whole arrangement at once.
QStringList Names(const TZpFields &fields)
{
    QStringList names;
    for (TZpField *f : fields)
        names << f->FieldName();
    return names;
}

TEST(FieldList, LooksUpNamesWithoutRegardToCase)
{
    TTestDataSet ds(QStringLiteral("Q"), {{"ID", ftInteger}, {"Name", ftString, 10}});
    TZpFields &fields = *ds.Fields();
    EXPECT_EQ(fields.FieldByName(QStringLiteral("NAME")), fields[1]);
    // Part of a name is no match. FindField answers with null where FieldByName raises an error.
    EXPECT_EQ(fields.FindField(QStringLiteral("Nam")), nullptr);
    EXPECT_EQ(DatabaseErrorText([&] { fields.FieldByName(QStringLiteral("X")); }), QStringLiteral("Q: Field 'X' not found"));
    // The list is split at semicolons and the blank before "name" is dropped, so X is the first
    // name to fail.
    EXPECT_EQ(DatabaseErrorText([&] { fields.CheckFieldNames(QStringLiteral("id; name;X")); }),
              QStringLiteral("Q: Field 'X' not found"));
    // With two fields the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int bad : {2, -1})
        EXPECT_EQ(DatabaseErrorText([&] { fields.Fields(bad); }), QStringLiteral("Q: List index out of bounds (%1)").arg(bad));

    auto *dup = new TZpIntegerField(&ds);
    dup->SetFieldName(QStringLiteral("name"));
    ds.Events.clear();
    // The clash has to be found before anything is linked: the field stays detached, the list
    // keeps its two entries and no notice goes out.
    EXPECT_EQ(DatabaseErrorText([&] { dup->SetDataSet(&ds); }), QStringLiteral("Q: Duplicate field name 'name'"));
    EXPECT_EQ(dup->DataSet(), nullptr);
    EXPECT_EQ(fields.Count(), 2);
    EXPECT_TRUE(ds.Events.empty());
    delete dup;
}

TEST(FieldList, ClearFreesEveryFieldWithOneNotice)
{
    TTestDataSet ds(QStringLiteral("Q"), {{"A", ftInteger}, {"B", ftInteger}, {"C", ftInteger}});
    ds.Events.clear();
    ds.Fields()->Clear();
    EXPECT_EQ(ds.CountEvents(deFieldListChange), 1);
    EXPECT_EQ(ds.ComponentCount(), 0); // freed, so gone from their owner too
    ds.Events.clear();
    // Clearing an empty list changes nothing and so sends no notice.
    ds.Fields()->Clear();
    EXPECT_TRUE(ds.Events.empty());
    TZpFieldsEnumerator e = ds.Fields()->GetEnumerator();
    // The enumerator starts in front of the first field, so MoveNext comes before Current, also on
    // an empty list.
    EXPECT_FALSE(e.MoveNext());
}

TEST(FieldList, MovingAField)
{
    TTestDataSet ds(QStringLiteral("Q"), {{"A", ftInteger}, {"B", ftInteger}, {"C", ftInteger}, {"D", ftInteger}, {"E", ftInteger}});
    TZpFields &fields = *ds.Fields();
    TZpField *a = fields[0];
    ds.Events.clear();
    // The index is limited to the list, so -3 becomes 0. A is there already, and a move to the
    // same place is not reported.
    a->SetIndex(-3);
    EXPECT_EQ(a->Index(), 0);
    EXPECT_TRUE(ds.Events.empty());
    // 100 is limited to the last index, 4, and the other fields move up by one.
    a->SetIndex(100);
    EXPECT_EQ(Names(fields), QStringList({"B", "C", "D", "E", "A"}));
    EXPECT_EQ(ds.CountEvents(deFieldListChange), 1);

    ds.Open();
    ds.Events.clear();
    a->SetIndex(0);
    // On an open dataset a move is reported as a layout change, not as the list change seen above.
    EXPECT_EQ(ds.CountEvents(deLayoutChange), 1);
}

TEST(FieldList, SortByFieldNoAndLookUpByNumber)
{
    TTestDataSet ds(QStringLiteral("Q"), {{"A", ftInteger}, {"B", ftInteger}, {"C", ftInteger}, {"D", ftInteger}});
    TZpFields &fields = *ds.Fields();
    // A gets 3, B 0, C 1 and D 2. The order C, D, A, B shows that a field without a number sorts
    // behind the numbered ones.
    const int numbers[] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
        fields[i]->SetFieldNo(numbers[i]);
    fields.SortByFieldNo();
    EXPECT_EQ(Names(fields), QStringList({"C", "D", "A", "B"}));
    EXPECT_EQ(fields.FieldByNumber(7), nullptr);
    fields[3]->SetFieldNo(2); // B now claims 2 as well; D comes first
    EXPECT_EQ(fields.FieldByNumber(2)->FieldName(), QStringLiteral("D"));

    auto list = std::make_unique<TStringList>();
    fields.GetFieldNames(list.get());
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Strings(0), QStringLiteral("C"));
    int n = 0;
    TZpFieldsEnumerator e = fields.GetEnumerator();
    while (e.MoveNext())
        EXPECT_EQ(e.Current(), fields[n++]);
    EXPECT_EQ(n, 4);
}

TEST(FieldList, RenamingAField)
{
    TTestDataSet ds(QStringLiteral("Q"), {{"ID", ftInteger}, {"Name", ftString}});
    TZpField *name = ds.FieldByName(QStringLiteral("name"));
    ds.Events.clear();
    name->SetFieldName(QStringLiteral("NAME")); // same name in other case: nothing happens
    EXPECT_EQ(name->FieldName(), QStringLiteral("Name"));
    EXPECT_TRUE(ds.Events.empty());
    // The new name is compared with the other fields without regard to case, so "id" clashes with
    // "ID".
    EXPECT_EQ(DatabaseErrorText([&] { name->SetFieldName(QStringLiteral("id")); }), QStringLiteral("Q: Duplicate field name 'id'"));
    name->SetFieldName(QStringLiteral("Title"));
    // Lookup has to follow the rename at once: the old name is gone and the new one is found.
    EXPECT_EQ(ds.FindField(QStringLiteral("name")), nullptr);
    EXPECT_EQ(ds.FindField(QStringLiteral("TITLE")), name);
    EXPECT_EQ(ds.CountEvents(deFieldListChange), 1);

    // Binding looks the field up among the definitions by its name.
    EXPECT_EQ(DatabaseErrorText([&] { ds.Open(); }), QStringLiteral("Q: Field 'Title' not found"));
    ds.FieldDefs()->Find(QStringLiteral("Name"))->SetName(QStringLiteral("Title"));
    ds.Open();
    // The field number is the position of the matching definition, counted from 1.
    EXPECT_EQ(name->FieldNo(), 2);
    // The new name differs in case alone, which was ignored while closed; the check for an open
    // dataset comes first.
    EXPECT_EQ(DatabaseErrorText([&] { name->SetFieldName(QStringLiteral("TITLE")); }),
              QStringLiteral("Q: Cannot perform this operation on an open dataset"));
}

TEST(FieldList, MovingAFieldBetweenDataSets)
{
    TTestDataSet from(QStringLiteral("P"), {{"A", ftInteger}});
    TTestDataSet to(QStringLiteral("Q"), {{"B", ftInteger}});
    TZpField *a = from.FieldByName(QStringLiteral("A"));
    to.Open();
    // The target is checked before the field leaves its old dataset, so a refused move does not
    // strand it between the two.
    EXPECT_EQ(DatabaseErrorText([&] { a->SetDataSet(&to); }), QStringLiteral("Q: Cannot perform this operation on an open dataset"));
    EXPECT_EQ(a->DataSet(), &from);
    EXPECT_EQ(from.FieldCount(), 1);
    to.Close();
    a->SetDataSet(&to);
    EXPECT_EQ(from.FieldCount(), 0);
    EXPECT_EQ(to.FieldByName(QStringLiteral("a")), a);
    // The moved field goes to the end of the list, after B.
    EXPECT_EQ(a->Index(), 1);
    a->SetDataSet(nullptr);
    EXPECT_EQ(to.FieldCount(), 1);
    // The field is in no dataset's list by now, and the test frees it itself.
    delete a;
}

TEST(FieldList, StateValuesSwitchTheDataSetBriefly)
{
    // Notes the dataset's state at each read of field data, as the switch is already over when the
    // getter returns. Overriding one GetFieldData hides the inherited overloads, so the using line
    // brings them back.
    class TStateDataSet : public TTestDataSet
    {
    public:
        using TTestDataSet::TTestDataSet;
        std::vector<TZpDataSetState> Seen;
        bool GetFieldData(TZpField *Field, QByteArray &Buffer) override
        {
            Seen.push_back(State());
            return TTestDataSet::GetFieldData(Field, Buffer);
        }
        using TTestDataSet::GetFieldData;
    };
    TStateDataSet ds(QStringLiteral("Q"), {{"A", ftInteger}});
    ds.Open();
    TZpField *a = ds.FieldByName(QStringLiteral("A"));
    a->SetAsInteger(4);
    ds.Seen.clear();
    EXPECT_EQ(a->NewValue().AsInteger(), 4);
    EXPECT_EQ(a->CurValue().AsInteger(), 4);
    EXPECT_EQ(ds.Seen, (std::vector<TZpDataSetState>{dsNewValue, dsCurValue}));
    // The former state has to be restored after each read, or later calls would work on the wrong
    // values.
    EXPECT_EQ(ds.State(), dsBrowse);
    a->SetNewValue(Variant(9));
    EXPECT_EQ(a->AsInteger(), 9);
}

TEST(FieldList, FreeingAFieldOfAnOpenDataSetClosesIt)
{
    TTestDataSet ds(QStringLiteral("Q"), {{"A", ftInteger}, {"B", ftInteger}});
    ds.Open();
    // The field takes itself out of the list when it is deleted, and the dataset closes because
    // its open state relied on that field.
    delete ds.FieldByName(QStringLiteral("A"));
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 1);
}

} // namespace
