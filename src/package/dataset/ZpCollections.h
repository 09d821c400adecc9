#pragma once
// Collections of persistent items: the item list with ids, update nesting and change
// notification on which the dataset framework's definition collections are built.
#include "platform/Component.h"

#include <QString>
#include <functional>
#include <vector>

class TZpCollection;

class TZpCollectionItem : public TPersistent
{
    ZP_CLASSNAME(TZpCollectionItem)
public:
    // Joins Collection (when given) as its last item.
    explicit TZpCollectionItem(TZpCollection *Collection = nullptr);
    ~TZpCollectionItem() override;

    TZpCollection *Collection() const { return FCollection; }
    void SetCollection(TZpCollection *Value);
    int ID() const { return FID; }
    int Index() const;
    void SetIndex(int Value);
    QString DisplayName() const { return GetDisplayName(); }
    virtual void SetDisplayName(const QString &Value);

protected:
    virtual QString GetDisplayName() const;
    // Tells the collection (unless it is updating) that this item or all items changed.
    void Changed(bool AllItems);

private:
    friend class TZpCollection;
    TZpCollection *FCollection = nullptr;
    int FID = 0;
};

class TZpCollection : public TPersistent
{
    ZP_CLASSNAME(TZpCollection)
public:
    using TItemFactory = std::function<TZpCollectionItem *(TZpCollection *)>;
    explicit TZpCollection(TItemFactory ItemClass);
    ~TZpCollection() override;

    TZpCollectionItem *Add();
    TZpCollectionItem *Insert(int Index);
    void Delete(int Index);
    void Clear();
    int Count() const { return int(FItems.size()); }
    // EListError for a position outside the list.
    TZpCollectionItem *Items(int Index) const;
    TZpCollectionItem *FindItemID(int ID) const;
    int NextID() const { return FNextID; }

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    virtual TPersistent *GetOwner() const { return nullptr; }
    void Assign(TPersistent *Source) override;

protected:
    // Item is the changed item, or nullptr when the whole collection changed.
    virtual void Update(TZpCollectionItem *Item);
    // Called when an item joins; descendants name unnamed items here.
    virtual void SetItemName(TZpCollectionItem *Item);
    void Changed();

private:
    friend class TZpCollectionItem;
    void InsertItem(TZpCollectionItem *Item);
    void RemoveItem(TZpCollectionItem *Item);

    TItemFactory FItemClass;
    std::vector<TZpCollectionItem *> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
};

class TZpOwnedCollection : public TZpCollection
{
    ZP_CLASSNAME(TZpOwnedCollection)
public:
    TZpOwnedCollection(TPersistent *AOwner, TItemFactory ItemClass)
        : TZpCollection(std::move(ItemClass)), FOwner(AOwner) {}
    TPersistent *GetOwner() const override { return FOwner; }

private:
    TPersistent *FOwner;
};
