#pragma once
// Named items and the definition collections of a dataset; the field definitions from which
// a dataset creates its fields.
#include "platform/Collections.h"
#include "package/dataset/ZpDatasetTypes.h"

#include <QString>
#include <cstdint>
#include <functional>

class TStrings;
class TZpDefCollection;
class TZpFieldDefs;

class TZpNamedItem : public TCollectionItem
{
    ZP_CLASSNAME(TZpNamedItem)
public:
    explicit TZpNamedItem(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}

    const QString &Name() const { return FName; }
    // Refuses a name another item of the collection has ("Duplicate name '%s' in %s").
    void SetName(const QString &Value);
    int32_t NameHash() const { return FHashName; }

    // Names differing only in letter case hash alike; the empty name hashes to 0.
    static int32_t HashName(const QString &Name);

protected:
    QString GetDisplayName() const override { return FName; }
    // For constructors that name an item before it joins a collection.
    void StoreName(const QString &Value);

private:
    QString FName;
    int32_t FHashName = 0;
};

using TZpDefUpdateMethod = std::function<void()>;

class TZpDefCollection : public TOwnedCollection
{
    ZP_CLASSNAME(TZpDefCollection)
public:
    TZpDefCollection(TZpDataSet *DataSet, TPersistent *AOwner, TItemFactory ItemClass);

    TZpDataSet *DataSet() const { return FDataSet; }
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }

    int IndexOf(const QString &Name) const; // case-insensitive; -1 when absent
    // The same with the name's HashName already at hand.
    int IndexOf(const QString &Name, int32_t Hash) const;
    TZpNamedItem *Find(const QString &Name) const;
    void GetItemNames(TStrings *List) const;
    // Runs Method unless the collection is already up to date; changes it makes do not count.
    void UpdateDefs(const TZpDefUpdateMethod &Method);

    void Update(TCollectionItem *Item) override;

protected:
    void SetItemName(TCollectionItem *Item) override;
    // Names Item (when unnamed) from Prefix, the item's class name and its id.
    static void NameItem(TCollectionItem *Item, const QString &Prefix);
    void DoUpdate(TCollectionItem *Item);

private:
    friend class TZpDataSet; // builds definitions from fields without marking them changed
    TZpDataSet *FDataSet;
    bool FUpdated = false;
    std::function<void(TCollectionItem *)> FOnUpdate;
    int FInternalUpdateCount = 0;
};

class TZpFieldDef : public TZpNamedItem
{
    ZP_CLASSNAME(TZpFieldDef)
public:
    // An empty definition; joins Owner (when given) as its last item.
    explicit TZpFieldDef(TZpFieldDefs *Owner = nullptr);
    // A complete definition. A size the field class refuses raises "Invalid field size" and
    // the definition is not created.
    TZpFieldDef(TZpFieldDefs *Owner, const QString &Name, TZpFieldType DataType, int Size,
                bool Required, int FieldNo);

    TZpFieldType DataType() const { return FDataType; }
    void SetDataType(TZpFieldType Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    TZpFieldAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TZpFieldAttributes Value);
    bool Required() const { return FAttributes.Contains(faRequired); }
    void SetRequired(bool Value);
    int FieldNo() const;
    void SetFieldNo(int Value) { FFieldNo = Value; }

    TZpDataSet *DataSet() const;
    TZpFieldClass FieldClass() const;
    TZpFieldDefs *FieldDefs() const;

    void Assign(TPersistent *Source) override;
    // Creates the field of this definition and attaches it to the dataset.
    TZpField *CreateField(TComponent *Owner, const QString &FieldName = QString());

private:
    void CheckSize(int Value) const;

    TZpFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FPrecision = 0;
    TZpFieldAttributes FAttributes;
    int FFieldNo = 0;
};

using TZpFieldDefClass = TZpFieldDef *(*)(TZpFieldDefs *Owner);
using TZpFieldDefsClass = TZpFieldDefs *(*)(TZpDataSet *Owner);
extern TZpFieldDefClass DefaultFieldDefClass;
extern TZpFieldDefsClass DefaultFieldDefsClass;

class TZpFieldDefs : public TZpDefCollection
{
    ZP_CLASSNAME(TZpFieldDefs)
public:
    explicit TZpFieldDefs(TZpDataSet *Owner);

    static TZpFieldDefClass GetFieldDefClass() { return DefaultFieldDefClass; }

    // "Field name missing" (with the dataset) for an empty name; a taken name raises the
    // duplicate-name error and nothing is added.
    void Add(const QString &Name, TZpFieldType DataType, int Size = 0, bool Required = false);
    TZpFieldDef *AddFieldDef();
    // "Field '%s' not found" (with the dataset) for a missing name.
    TZpFieldDef *Find(const QString &Name) const;
    TZpFieldDef *Items(int Index) const;
    void SetItems(int Index, TZpFieldDef *Value);
    // Rebuilds the definitions from the dataset unless they are current.
    void Update();
    using TZpDefCollection::Update;

protected:
    void SetItemName(TCollectionItem *Item) override;
};
