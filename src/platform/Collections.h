#pragma once
// Collections of persistent items (the class library's TCollection): the item list with ids,
// update nesting and change notification. Field, index and parameter definitions, parameter
// lists, tabs and task-bar items are built on it.
#include "platform/Component.h"

#include <QString>
#include <functional>
#include <vector>

class TCollection;

// What a collection tells its Notify: an item joined, or an item is about to leave.
enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent
{
    ZP_CLASSNAME(TCollectionItem)
public:
    // Joins Collection (when given) as its last item.
    explicit TCollectionItem(TCollection *Collection = nullptr);
    ~TCollectionItem() override;

    TCollection *Collection() const { return FCollection; }
    void SetCollection(TCollection *Value);
    int ID() const { return FID; }
    int Index() const;
    void SetIndex(int Value);
    QString DisplayName() const { return GetDisplayName(); }
    virtual void SetDisplayName(const QString &Value);

protected:
    // Joins Value at position Index (clamped to the list; -1: last), leaving any other first.
    void SetCollectionAt(TCollection *Value, int Index);
    virtual QString GetDisplayName() const;
    // Tells the collection (unless it is updating) that this item or all items changed.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection *FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent
{
    ZP_CLASSNAME(TCollection)
public:
    using TItemFactory = std::function<TCollectionItem *(TCollection *)>;
    explicit TCollection(TItemFactory ItemClass);
    ~TCollection() override;

    TCollectionItem *Add();
    TCollectionItem *Insert(int Index);
    void Delete(int Index);
    void Clear();
    int Count() const { return int(FItems.size()); }
    // EListError for a position outside the list.
    TCollectionItem *Items(int Index) const;
    TCollectionItem *FindItemID(int ID) const;
    int NextID() const { return FNextID; }

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    virtual TPersistent *GetOwner() const { return nullptr; }
    void Assign(TPersistent *Source) override;

protected:
    // Item is the changed item, or nullptr when the whole collection changed.
    virtual void Update(TCollectionItem *Item);
    // Called when an item joins; descendants name unnamed items here.
    virtual void SetItemName(TCollectionItem *Item);
    // An item has joined (cnAdded, already at its place) or is about to leave (cnExtracting,
    // still at its place); once per removal, whatever removes it.
    virtual void Notify(TCollectionItem *, TCollectionNotification) {}
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem *Item, int Index = -1);
    void RemoveItem(TCollectionItem *Item);

    TItemFactory FItemClass;
    std::vector<TCollectionItem *> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
};

class TOwnedCollection : public TCollection
{
    ZP_CLASSNAME(TOwnedCollection)
public:
    TOwnedCollection(TPersistent *AOwner, TItemFactory ItemClass)
        : TCollection(std::move(ItemClass)), FOwner(AOwner) {}
    TPersistent *GetOwner() const override { return FOwner; }

private:
    TPersistent *FOwner;
};
