/*
 * Checks the parts that dataset definitions rest on: error texts, name hashing, the field
 * definition collection, variants kept in raw buffers, and the general collection class. Most
 * tests use FieldDefsTest, where each definition made with Add, AddFieldDef or its constructor
 * joins the collection of a closed dataset, and fields are then created from it. Refusals are
 * compared by their full message, mostly followed by a check of what the failed call left behind.
 * The collection tests use small item and collection classes that record change notices.
 */
#include "TestDataSet.h"

#include "platform/StringList.h"
#include "DatabaseErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(DatabaseErrors, TextCarriesTheComponentName)
{
    TComponent named;
    named.SetName(QStringLiteral("Q"));
    TComponent unnamed;
    // The name and colon are put in front only when there is a component and its name is not
    // empty; a null component is allowed.
    struct Row { TComponent *Component; const char *Expected; };
    const Row rows[] = {
        {&named, "Q: Record not found"},
        {&unnamed, "Record not found"},
        {nullptr, "Record not found"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DatabaseErrorText([&] { DatabaseError(QStringLiteral("Record not found"), r.Component); }),
                  QString::fromUtf8(r.Expected));
    EXPECT_EQ(DatabaseErrorText([&] { DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {QStringLiteral("X")}, &named); }),
              QStringLiteral("Q: Field 'X' not found"));
}

TEST(NamedItems, HashIgnoresLetterCase)
{
    EXPECT_EQ(TZpNamedItem::HashName(QStringLiteral("city")), TZpNamedItem::HashName(QStringLiteral("CITY")));
    EXPECT_EQ(TZpNamedItem::HashName(QString::fromUtf8("žluťoučký")),
              TZpNamedItem::HashName(QString::fromUtf8("ŽLUŤOUČKÝ")));
    EXPECT_EQ(TZpNamedItem::HashName(QString()), 0);
    // The order of the letters counts, so a plain sum of character codes would not do.
    EXPECT_NE(TZpNamedItem::HashName(QStringLiteral("ab")), TZpNamedItem::HashName(QStringLiteral("ba")));
    // Plain ASCII names, names with other letters, and the signs next to the letters, which have
    // no capitals: each hashes as its capitals.
    for (const char *name : {"c0", "Cena_Bez_DPH", "a`z{Z[@", "x1y2", "čas_od", "Straße", "ﬁle", "A"}) {
        const QString n = QString::fromUtf8(name);
        // Capitals can be longer than the original: "Straße" becomes "STRASSE" and the ligature in
        // "ﬁle" becomes two letters. The hash therefore has to follow the capitals of the whole
        // string, not a character by character replacement.
        EXPECT_EQ(TZpNamedItem::HashName(n), TZpNamedItem::HashName(n.toUpper())) << name;
        EXPECT_EQ(TZpNamedItem::HashName(n), TZpNamedItem::HashName(n.toLower().toUpper())) << name;
    }
    // These signs differ from each other by 0x20, just as small letters differ from capitals: 0x60
    // and 0x40 here, 0x7B and 0x5B below. Clearing that bit without checking for a letter first
    // would make the hashes equal.
    EXPECT_NE(TZpNamedItem::HashName(QStringLiteral("a`")), TZpNamedItem::HashName(QStringLiteral("A@")));
    EXPECT_NE(TZpNamedItem::HashName(QStringLiteral("x{")), TZpNamedItem::HashName(QStringLiteral("X[")));
}

// Defs refers to the collection inside DS, so DS has to stay declared first: members are
// initialised in the order of their declaration.
class FieldDefsTest : public ::testing::Test
{
protected:
    TTestDataSet DS{QStringLiteral("Q")};
    TZpFieldDefs &Defs = *DS.FieldDefs();
};

TEST_F(FieldDefsTest, RenamingToATakenNameIsRefused)
{
    Defs.Add(QStringLiteral("ID"), ftInteger);
    Defs.Add(QStringLiteral("Name"), ftString, 30);
    TZpFieldDef *id = Defs.Items(0);
    // A clash is found without regard to case, and the refused rename keeps the old name. The
    // item's own name is no clash, so changing "ID" to "id" below goes through.
    EXPECT_EQ(DatabaseErrorText([&] { id->SetName(QStringLiteral("NAME")); }),
              QStringLiteral("Duplicate name 'NAME' in TZpFieldDefs"));
    EXPECT_EQ(id->Name(), QStringLiteral("ID"));
    id->SetName(QStringLiteral("id"));
    EXPECT_EQ(id->Name(), QStringLiteral("id"));
    EXPECT_EQ(Defs.IndexOf(QStringLiteral("NAME")), 1);
    EXPECT_EQ(Defs.IndexOf(QStringLiteral("nope")), -1);

    EXPECT_EQ(DatabaseErrorText([&] { Defs.Add(QStringLiteral("name"), ftInteger); }),
              QStringLiteral("Duplicate name 'name' in TZpFieldDefs"));
    EXPECT_EQ(DatabaseErrorText([&] { Defs.Add(QString(), ftInteger); }), QStringLiteral("Q: Field name missing"));
    EXPECT_EQ(Defs.Count(), 2); // the failed additions left nothing behind
    // Find raises an error for an unknown name where IndexOf returns -1.
    EXPECT_EQ(DatabaseErrorText([&] { Defs.Find(QStringLiteral("X")); }), QStringLiteral("Q: Field 'X' not found"));
}

TEST_F(FieldDefsTest, DataTypeResetsSizeAndPrecision)
{
    TZpFieldDef *def = Defs.AddFieldDef();
    struct Row { TZpFieldType Type; int Size; };
    const Row rows[] = {{ftString, 20}, {ftFixedWideChar, 40}, {ftInteger, 0}, {ftBytes, 16}, {ftArray_deprecated, 10}};
    for (const Row &r : rows) {
        // Precision is set to 7 before each type change, so the 0 read afterwards proves that the
        // change reset it.
        def->SetPrecision(7);
        def->SetDataType(r.Type);
        EXPECT_EQ(def->Size(), r.Size) << FieldTypeNames[r.Type];
        EXPECT_EQ(def->Precision(), 0);
    }
}

TEST_F(FieldDefsTest, SizesTheFieldClassRefuses)
{
    // The class check runs on creation (nothing is created) and on a later size change (the
    // size is stored, then refused).
    EXPECT_EQ(DatabaseErrorText([&] { new TZpFieldDef(&Defs, QStringLiteral("S"), ftString, -1, false, 0); }),
              QStringLiteral("Invalid field size"));
    EXPECT_EQ(Defs.Count(), 0);
    // The constructor puts the definition into the collection, so the pointer is not deleted here.
    // Bytes need a size above zero, as the refused "B0" shows.
    auto *bytes = new TZpFieldDef(&Defs, QStringLiteral("B"), ftBytes, 4, true, 0);
    EXPECT_TRUE(bytes->Required());
    EXPECT_EQ(DatabaseErrorText([&] { new TZpFieldDef(&Defs, QStringLiteral("B0"), ftBytes, 0, false, 0); }),
              QStringLiteral("Invalid field size"));
    // An integer takes no size: 0 is accepted and 4 is refused, although 4 can be read back
    // afterwards.
    auto *integer = new TZpFieldDef(&Defs, QStringLiteral("I"), ftInteger, 0, false, 0);
    EXPECT_EQ(DatabaseErrorText([&] { integer->SetSize(4); }), QStringLiteral("Invalid field size"));
    EXPECT_EQ(integer->Size(), 4);
    // Only "B" and "I" are left, so the refused "B0" did not stay in the collection.
    EXPECT_EQ(Defs.Count(), 2);
}

TEST_F(FieldDefsTest, FieldNoFallsBackToThePosition)
{
    for (int i = 0; i < 3; ++i)
        new TZpFieldDef(&Defs, QStringLiteral("F%1").arg(i), ftInteger, 0, false, 10 + i);
    // A field number of 0 means none was given. F3 stands at index 3 and so reports 3 + 1 = 4,
    // while F1 keeps its explicit 11.
    auto *def = new TZpFieldDef(&Defs, QStringLiteral("F3"), ftInteger, 0, false, 0);
    EXPECT_EQ(def->FieldNo(), 4);
    EXPECT_EQ(Defs.Items(1)->FieldNo(), 11);
}

TEST_F(FieldDefsTest, UnnamedDefinitionsAreNamedAfterTheDataSet)
{
    TZpFieldDef *first = Defs.AddFieldDef();
    TZpFieldDef *second = Defs.AddFieldDef();
    // The made-up name starts with the dataset's name and ends in a number that keeps it unique
    // within the collection.
    EXPECT_EQ(first->Name(), QStringLiteral("QZpFie1"));
    EXPECT_EQ(second->Name(), QStringLiteral("QZpFie2"));
    auto names = std::make_unique<TStringList>();
    Defs.GetItemNames(names.get());
    EXPECT_EQ(names->Count(), 2);
}

TEST_F(FieldDefsTest, CreateFieldNeedsAFieldClass)
{
    // The first two types have no field class, so CreateField fails for them even though the
    // definitions themselves are accepted.
    Defs.Add(QStringLiteral("X"), ftAutoInc);
    Defs.Add(QStringLiteral("Y"), ftBCD_deprecated);
    Defs.Add(QStringLiteral("Z"), ftMemo);
    for (const char *name : {"X", "Y"})
        EXPECT_EQ(DatabaseErrorText([&] { Defs.Find(QString::fromUtf8(name))->CreateField(&DS); }),
                  QStringLiteral("Field '%1' is of an unknown type").arg(QString::fromUtf8(name)));
    // The lookup ignores case, but the field gets its name in the definition's spelling, "Z".
    TZpField *memo = Defs.Find(QStringLiteral("z"))->CreateField(&DS);
    EXPECT_EQ(memo->ClassNameStr(), QStringLiteral("TZpMemoField"));
    EXPECT_EQ(memo->FieldName(), QStringLiteral("Z"));
    EXPECT_EQ(memo->DataSet(), &DS);
    EXPECT_EQ(DS.FieldCount(), 1);
    // A second field of the same name is refused and freed.
    EXPECT_EQ(DatabaseErrorText([&] { Defs.Find(QStringLiteral("Z"))->CreateField(&DS); }),
              QStringLiteral("Q: Duplicate field name 'Z'"));
    EXPECT_EQ(DS.FieldCount(), 1);
    // The dataset is the owner of the fields created here, so a count of 1 shows that the refused
    // field is not left among its components.
    EXPECT_EQ(DS.ComponentCount(), 1);
}

TEST_F(FieldDefsTest, FieldPropsTravelBothWays)
{
    auto *def = new TZpFieldDef(&Defs, QStringLiteral("S"), ftFixedChar, 8, true, 0);
    // faRequired is already set by the constructor's true argument; or-ing keeps it while
    // faReadonly is added.
    def->SetAttributes(def->Attributes() | TZpFieldAttributes{faReadonly});
    auto *field = static_cast<TZpStringField *>(def->CreateField(&DS));
    EXPECT_EQ(field->Size(), 8);
    EXPECT_TRUE(field->Required());
    EXPECT_TRUE(field->ReadOnly());
    EXPECT_TRUE(field->FixedChar());

    TZpFieldDef *back = Defs.AddFieldDef();
    field->SetFieldDefProps(back);
    // The way back is not an exact mirror: the fixed char type returns as ftString, and the fixed
    // length survives as the faFixed attribute.
    EXPECT_EQ(back->DataType(), ftString);
    EXPECT_EQ(back->Size(), 8);
    EXPECT_EQ(back->Attributes(), (TZpFieldAttributes{faRequired, faReadonly, faFixed}));
}

TEST_F(FieldDefsTest, UpdateDefsRunsOnlyWhenOutOfDate)
{
    int runs = 0;
    auto fill = [&] {
        ++runs;
        // The second run finds "A" still there; adding it again would raise the duplicate name
        // error.
        if (Defs.Count() == 0)
            Defs.Add(QStringLiteral("A"), ftInteger);
    };
    Defs.UpdateDefs(fill);
    EXPECT_TRUE(Defs.Updated());
    Defs.UpdateDefs(fill);
    EXPECT_EQ(runs, 1);
    // The size of an integer is 0 already, so even writing an unchanged value marks the
    // definitions as out of date.
    Defs.Items(0)->SetSize(0); // any later change makes them stale
    EXPECT_FALSE(Defs.Updated());
    Defs.UpdateDefs(fill);
    EXPECT_EQ(runs, 2);
    Defs.SetUpdated(false);
    EXPECT_THROW(Defs.UpdateDefs([] { throw EZpDatabaseError(QStringLiteral("x")); }), EZpDatabaseError);
    EXPECT_FALSE(Defs.Updated()); // a failed run leaves them stale
    Defs.Items(0)->SetSize(0);
    // The count is back at 0 although one run threw, so an exception does not leave the collection
    // locked in an update.
    EXPECT_EQ(Defs.UpdateCount(), 0);
}

TEST_F(FieldDefsTest, AssignCopiesTheCopiedSize)
{
    auto *src = new TZpFieldDef(&Defs, QStringLiteral("S"), ftString, 55, false, 0);
    src->SetPrecision(3);
    TZpFieldDef *dst = Defs.AddFieldDef();
    dst->SetName(QStringLiteral("T"));
    TTestDataSet other(QStringLiteral("R"));
    // The copy goes into another dataset's collection, where the name "S" is still free. Assign
    // copies the name too, which is why the same call fails for dst.
    auto *copy = other.FieldDefs()->AddFieldDef();
    copy->Assign(src);
    EXPECT_EQ(copy->Name(), QStringLiteral("S"));
    EXPECT_EQ(copy->DataType(), ftString);
    EXPECT_EQ(copy->Size(), 55);
    EXPECT_EQ(copy->Precision(), 3);
    EXPECT_THROW(dst->Assign(src), EZpDatabaseError); // "S" is taken in this collection
}

TEST(BitConverter, VariantLeavesTheBufferOnce)
{
    // The variant is written at offset 4. With the 24 bytes used for junk below it ends at 28,
    // within the 30 bytes here.
    QByteArray buf(30, '\0');
    TZpDBBitConverter::UnsafeFromVariant(Variant(QStringLiteral("abc")), buf, 4);
    TZpDBBitConverter::UnsafeFromVariant(Variant(42), buf, 4); // replaces (and releases) the first
    // Reading moves the value out and leaves the place empty, so one stored variant is not
    // released twice.
    EXPECT_EQ(TZpDBBitConverter::UnsafeInToVariant(buf, 4).AsInteger(), 42);
    EXPECT_TRUE(TZpDBBitConverter::UnsafeInToVariant(buf, 4).IsEmpty());
    // Bytes that were not written by UnsafeFromVariant must read as an empty variant, not be taken
    // for a stored value.
    QByteArray junk(24, '\x7f');
    EXPECT_TRUE(TZpDBBitConverter::UnsafeInToVariant(junk, 0).IsEmpty());
    // Ten bytes are too few, and the write has to throw before it runs past the end of the buffer.
    QByteArray small(10, '\0');
    EXPECT_THROW(TZpDBBitConverter::UnsafeFromVariant(Variant(1), small, 0), Exception);
}

} // namespace

namespace {

class TNote : public TCollectionItem
{
public:
    using TCollectionItem::TCollectionItem;
    QString Text;
    // Text is copied from another note. Any other source, null included, goes to the base class.
    void Assign(TPersistent *Source) override
    {
        if (auto *n = dynamic_cast<TNote *>(Source))
            Text = n->Text;
        else
            TCollectionItem::Assign(Source);
    }
};

class TNotes : public TCollection
{
public:
    // The collection makes its items through this function, so Add and Insert return notes and the
    // static casts in the test hold.
    TNotes() : TCollection([](TCollection *) -> TCollectionItem * { return new TNote(); }) {}
    std::vector<TCollectionItem *> Updates;

protected:
    // Each notice is kept with its argument; a null item stands for a change of the whole
    // collection, not of one item.
    void Update(TCollectionItem *Item) override { Updates.push_back(Item); }
};

TEST(Collections, ItemsKeepIdsAndOrder)
{
    TNotes notes;
    auto *a = static_cast<TNote *>(notes.Add());
    auto *b = static_cast<TNote *>(notes.Add());
    // IDs follow the order of creation, not the position: a is 0, b is 1 and c is 2, though the
    // list now reads c, a, b. Moving b to the front gives b, c, a, so a ends at index 2.
    auto *c = static_cast<TNote *>(notes.Insert(0));
    EXPECT_EQ(notes.Items(0), c);
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(notes.FindItemID(1), b);
    b->SetIndex(0);
    EXPECT_EQ(a->Index(), 2);
    EXPECT_THROW(notes.Items(3), EListError);

    notes.Updates.clear();
    notes.BeginUpdate();
    // Index 0 is b at this point. Deleting a directly also takes it out of the collection, so c
    // alone remains and a and b must not be used again.
    notes.Delete(0);
    delete a;
    EXPECT_TRUE(notes.Updates.empty());
    notes.EndUpdate();
    ASSERT_EQ(notes.Updates.size(), 1u); // one notice for the whole batch
    EXPECT_EQ(notes.Updates[0], nullptr);
    EXPECT_EQ(notes.Count(), 1);

    c->Text = QStringLiteral("kept");
    TNotes copy;
    copy.Add();
    copy.Add();
    // Assign replaces the two items that are already there; it does not append to them.
    copy.Assign(&notes);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(static_cast<TNote *>(copy.Items(0))->Text, QStringLiteral("kept"));
    // Moving the item takes it out of its old collection as well, so it is never held by both.
    c->SetCollection(&copy);
    EXPECT_EQ(notes.Count(), 0);
    EXPECT_EQ(copy.Count(), 2);
}

} // namespace
