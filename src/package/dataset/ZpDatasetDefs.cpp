/*
 * Gives the items of a dataset's definition lists their names and hashes, keeps the lists in step
 * with the dataset, and turns field definitions into fields. Setting a name stores its hash beside
 * it, and lookups compare hashes before text. Changing a definition calls Changed; when that
 * notice reaches the collection's Update, it clears the updated flag, and the next
 * TZpFieldDefs::Update has the dataset rebuild the definitions through UpdateDefs. CreateField
 * goes the other way: it asks the dataset for a field class, makes the field and attaches it.
 */
#include "package/dataset/ZpDatasetDefs.h"

#include "package/dataset/ZpDataset.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <bit>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// TZpNamedItem

int32_t TZpNamedItem::HashName(const QString &Name)
{
    if (Name.isEmpty())
        return 0;
    // Field names are nearly always ASCII: their capitals without an upper-cased copy. Any other
    // letter goes the general way, whose capitals may differ in number (a sharp s).
    uint32_t h = 0;
    // Each step turns the hash left by five bits and mixes in one capital: for "id", I (0x49)
    // gives 0x49, turned to 0x920, and D (0x44) gives 0x964. Both routes must mix alike, or equal
    // names could hash apart and IndexOf would miss them.
    for (QChar c : Name) {
        char16_t u = c.unicode();
        if (u >= 0x80) {
            const QString upper = AnsiUpperCase(Name);
            // The letters already mixed in are dropped, because the upper-cased copy is hashed
            // from its start.
            h = 0;
            for (QChar d : upper)
                h = std::rotl(h, 5) ^ d.unicode();
            return int32_t(h);
        }
        if (u >= u'a' && u <= u'z')
            u = char16_t(u - (u'a' - u'A'));
        h = std::rotl(h, 5) ^ u;
    }
    return int32_t(h);
}

// Makes no duplicate check and sends no notice, since the item has no collection yet. The name
// must be in place before SetCollection, so that NameItem finds it filled and makes up none.
void TZpNamedItem::StoreName(const QString &Value)
{
    FName = Value;
    FHashName = HashName(Value);
}

void TZpNamedItem::SetName(const QString &Value)
{
    const int32_t hash = HashName(Value);
    // A change of case alone, "ID" to "Id", skips the search, which would otherwise find this very
    // item and refuse the name. The empty name is not checked, so several items may be unnamed.
    if (!Value.isEmpty() && !AnsiSameText(Value, FName)) {
        if (auto *defs = dynamic_cast<TZpDefCollection *>(Collection()); defs && defs->IndexOf(Value, hash) >= 0)
            DatabaseErrorFmt(QStringLiteral("Duplicate name '%s' in %s"), {Value, defs->ClassNameStr()});
    }
    // Name and hash change together and only after the check, so a refused name leaves the item as
    // it was.
    FName = Value;
    FHashName = hash;
    SetDisplayName(Value);
}

// ---------------------------------------------------------------------------------------------
// TZpDefCollection

TZpDefCollection::TZpDefCollection(TZpDataSet *DataSet, TPersistent *AOwner, TItemFactory ItemClass)
    : TOwnedCollection(AOwner, std::move(ItemClass)), FDataSet(DataSet)
{
    // The handler captures this, so it stays tied to this one collection object.
    FOnUpdate = [this](TCollectionItem *Item) { DoUpdate(Item); };
}

int TZpDefCollection::IndexOf(const QString &Name) const
{
    if (Count() == 0)
        return -1;
    return IndexOf(Name, TZpNamedItem::HashName(Name));
}

int TZpDefCollection::IndexOf(const QString &Name, int32_t Hash) const
{
    const int32_t hash = Hash;
    for (int i = 0; i < Count(); ++i) {
        auto *item = static_cast<TZpNamedItem *>(Items(i));
        // The hash is a cheap filter; different names can share one, so the text comparison
        // decides. The first match in list order wins.
        if (item->NameHash() == hash && AnsiSameText(item->Name(), Name))
            return i;
    }
    return -1;
}

TZpNamedItem *TZpDefCollection::Find(const QString &Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : static_cast<TZpNamedItem *>(Items(i));
}

void TZpDefCollection::GetItemNames(TStrings *List) const
{
    List->BeginUpdate();
    try {
        List->Clear();
        for (int i = 0; i < Count(); ++i) {
            const QString &name = static_cast<TZpNamedItem *>(Items(i))->Name();
            // Unnamed items are left out, so positions in the list can differ from item indexes:
            // items A, unnamed and B give B at 1 in the list but at 2 in the collection.
            if (!name.isEmpty())
                List->Add(name);
        }
    } catch (...) {
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

void TZpDefCollection::UpdateDefs(const TZpDefUpdateMethod &Method)
{
    if (FUpdated)
        return;
    // While this count is above zero, DoUpdate leaves the flag alone, so definitions added by
    // Method do not mark the collection as changed.
    ++FInternalUpdateCount;
    BeginUpdate();
    try {
        Method();
    } catch (...) {
        EndUpdate();
        --FInternalUpdateCount;
        throw;
    }
    // Ends the update before the count drops, so that a change notice sent from here is still
    // ignored. If Method throws, the flag stays false and the next call tries again.
    EndUpdate();
    --FInternalUpdateCount;
    FUpdated = true;
}

void TZpDefCollection::Update(TCollectionItem *Item)
{
    // Changes made while the dataset is being loaded do not clear the flag.
    if (FDataSet && !FDataSet->ComponentState().Contains(csLoading) && FOnUpdate)
        FOnUpdate(Item);
}

void TZpDefCollection::DoUpdate(TCollectionItem *)
{
    if (FInternalUpdateCount == 0)
        FUpdated = false;
}

void TZpDefCollection::NameItem(TCollectionItem *Item, const QString &Prefix)
{
    auto *named = dynamic_cast<TZpNamedItem *>(Item);
    if (!named || !named->Name().isEmpty())
        return;
    // The prefix, five letters of the class name after its first, the item's number: built in
    // place, as every definition added gets such a name first.
    const char *className = Item->ClassName();
    // At most five letters: TZpFieldDef gives ZpFie, so prefix Orders and id 0 make OrdersZpFie1.
    // A one-letter class name gives no letters at all.
    const qsizetype letters = std::clamp<qsizetype>(qsizetype(std::strlen(className)) - 1, 0, 5);
    char number[12];
    const int digits = int(std::to_chars(number, number + sizeof number, Item->ID() + 1).ptr - number);
    QString name;
    name.reserve(Prefix.size() + letters + digits);
    name.append(Prefix).append(QLatin1StringView(className + 1, letters)).append(QLatin1StringView(number, digits));
    named->SetName(name);
}

void TZpDefCollection::SetItemName(TCollectionItem *Item)
{
    if (FDataSet)
        NameItem(Item, FDataSet->Name());
}

// ---------------------------------------------------------------------------------------------
// TZpFieldDef

static TZpFieldDef *CreateFieldDef(TZpFieldDefs *Owner)
{
    return new TZpFieldDef(Owner);
}
static TZpFieldDefs *CreateFieldDefs(TZpDataSet *Owner)
{
    return new TZpFieldDefs(Owner);
}
// Replaceable factories: TZpFieldDefs reads this one anew for each item it makes, so a new value
// affects later items in existing collections too.
TZpFieldDefClass DefaultFieldDefClass = CreateFieldDef;
TZpFieldDefsClass DefaultFieldDefsClass = CreateFieldDefs;

TZpFieldDef::TZpFieldDef(TZpFieldDefs *Owner)
{
    // Joined only now, so that the collection names the item by its full class name.
    SetCollection(Owner);
}

TZpFieldDef::TZpFieldDef(TZpFieldDefs *Owner, const QString &Name, TZpFieldType DataType, int Size,
                         bool Required, int FieldNo)
{
    StoreName(Name);
    SetCollection(Owner);
    // Written straight to the members, without the setters, so no change notice is sent and the
    // type's default size is not applied. The type must be stored before FieldClass is asked, as
    // the dataset gets this definition to choose by.
    FDataType = DataType;
    FSize = Size;
    if (Required)
        FAttributes.Include(faRequired);
    FFieldNo = FieldNo;
    // A throw here unwinds the base, which takes the item out of the collection again.
    if (TZpFieldClass cls = FieldClass())
        cls->CheckTypeSize(Size);
}

TZpFieldDefs *TZpFieldDef::FieldDefs() const
{
    return dynamic_cast<TZpFieldDefs *>(Collection());
}

TZpDataSet *TZpFieldDef::DataSet() const
{
    auto *defs = dynamic_cast<TZpDefCollection *>(Collection());
    return defs ? defs->DataSet() : nullptr;
}

// Null without a TZpFieldDefs collection or without a dataset; a class returned here therefore
// means that DataSet() is not null, which CreateField relies on.
TZpFieldClass TZpFieldDef::FieldClass() const
{
    TZpFieldDefs *defs = FieldDefs();
    if (!defs || !defs->DataSet())
        return nullptr;
    return defs->DataSet()->GetFieldClass(const_cast<TZpFieldDef *>(this));
}

void TZpFieldDef::CheckSize(int Value) const
{
    if (TZpFieldClass cls = FieldClass())
        cls->CheckTypeSize(Value);
}

// Resets precision and size to the defaults of the new type, so set the type before the size and
// precision, as Assign and TZpFieldDefs::Add do.
void TZpFieldDef::SetDataType(TZpFieldType Value)
{
    FDataType = Value;
    FPrecision = 0;
    FSize = TypeSizes[Value];
    Changed(false);
}

void TZpFieldDef::SetSize(int Value)
{
    FSize = Value;
    Changed(false);
    // Zero skips the class's check and is accepted for every type.
    if (Value != 0)
        CheckSize(Value);
}

void TZpFieldDef::SetPrecision(int Value)
{
    FPrecision = Value;
    Changed(false);
}

void TZpFieldDef::SetAttributes(TZpFieldAttributes Value)
{
    FAttributes = Value;
    Changed(false);
}

void TZpFieldDef::SetRequired(bool Value)
{
    TZpFieldAttributes a = FAttributes;
    if (Value)
        a.Include(faRequired);
    else
        a.Exclude(faRequired);
    SetAttributes(a);
}

int TZpFieldDef::FieldNo() const
{
    // Without a number of its own, the definition counts by position from 1: index 2 gives 3.
    return FFieldNo > 0 ? FFieldNo : Index() + 1;
}

void TZpFieldDef::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TZpFieldDef *>(Source);
    if (!src) {
        TZpNamedItem::Assign(Source);
        return;
    }
    // One update bracket around all the setters, closed on the error path too; a duplicate name
    // makes SetName throw.
    TCollection *coll = Collection();
    if (coll)
        coll->BeginUpdate();
    try {
        SetName(src->Name());
        SetDataType(src->DataType());
        SetSize(src->Size());
        SetPrecision(src->Precision());
        SetAttributes(src->Attributes());
    } catch (...) {
        if (coll)
            coll->EndUpdate();
        throw;
    }
    if (coll)
        coll->EndUpdate();
}

TZpField *TZpFieldDef::CreateField(TComponent *Owner, const QString &FieldName)
{
    TZpFieldClass cls = FieldClass();
    if (!cls)
        DatabaseErrorFmt(QStringLiteral("Field '%s' is of an unknown type"), {Name()});
    TZpField *field = cls->Create(Owner);
    try {
        field->SetFieldName(FieldName.isEmpty() ? Name() : FieldName);
        TZpDataSet *ds = DataSet();
        // The properties are copied before the field joins the dataset, so that it arrives with
        // its name and settings. Until the return, a failure deletes the field here.
        ds->SetFieldProps(field, this);
        field->SetDataSet(ds);
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

// ---------------------------------------------------------------------------------------------
// TZpFieldDefs

TZpFieldDefs::TZpFieldDefs(TZpDataSet *Owner)
    : TZpDefCollection(Owner, Owner, [](TCollection *) -> TCollectionItem * {
          // Items are made without a collection, and the argument is ignored. AddFieldDef and
          // Items cast to TZpFieldDef unchecked, so the factory must return that class or a
          // descendant.
          return GetFieldDefClass()(nullptr);
      })
{
}

TZpFieldDef *TZpFieldDefs::AddFieldDef()
{
    return static_cast<TZpFieldDef *>(TCollection::Add());
}

void TZpFieldDefs::Add(const QString &Name, TZpFieldType DataType, int Size, bool Required)
{
    if (Name.isEmpty())
        DatabaseError(QStringLiteral("Field name missing"), DataSet());
    BeginUpdate();
    try {
        TZpFieldDef *def = AddFieldDef();
        try {
            def->SetName(Name);
            def->SetDataType(DataType);
            def->SetSize(Size);
            def->SetRequired(Required);
        } catch (...) {
            // The half-built definition is deleted before EndUpdate runs, so a refused name or
            // size leaves nothing behind for the notice to show.
            delete def;
            throw;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Raises an error where the base Find returns null, so callers can use the result unchecked; use
// IndexOf to test for a name.
TZpFieldDef *TZpFieldDefs::Find(const QString &Name) const
{
    auto *def = static_cast<TZpFieldDef *>(TZpDefCollection::Find(Name));
    if (!def)
        DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {Name}, DataSet());
    return def;
}

TZpFieldDef *TZpFieldDefs::Items(int Index) const
{
    return static_cast<TZpFieldDef *>(TCollection::Items(Index));
}

void TZpFieldDefs::SetItems(int Index, TZpFieldDef *Value)
{
    Items(Index)->Assign(Value);
}

void TZpFieldDefs::Update()
{
    TZpDataSet *ds = DataSet();
    if (!ds)
        return;
    UpdateDefs([ds] { ds->InitFieldDefs(); });
}

void TZpFieldDefs::SetItemName(TCollectionItem *Item)
{
    // Nearly always the dataset's own definitions: known without asking the owner's class.
    if (DataSet() && GetOwner() == static_cast<TPersistent *>(DataSet())) {
        TZpDefCollection::SetItemName(Item);
        return;
    }
    // For another owner the made-up names start with that component's name; an owner that is not a
    // component leaves the item unnamed.
    auto *owner = dynamic_cast<TComponent *>(GetOwner());
    if (owner && owner == static_cast<TComponent *>(DataSet()))
        TZpDefCollection::SetItemName(Item);
    else if (owner)
        NameItem(Item, owner->Name());
}
