/*
 * Keeps an ordered list of items in step with each item's pointer back to its collection. Joining
 * goes through InsertItem and leaving through RemoveItem, whether the item, the collection or a
 * delete starts it. The collection owns its items, and a dying item takes itself off the list.
 * While FUpdateCount is above zero no Update is sent; the EndUpdate that brings it back to zero
 * sends one for the whole collection.
 */
#include "platform/Collections.h"

#include <algorithm>

TCollectionItem::TCollectionItem(TCollection *Collection)
{
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem()
{
    // The derived parts of the item are already gone here, so a Notify reached this way can use it
    // only as a plain TCollectionItem.
    if (FCollection)
        FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection *Value)
{
    if (FCollection == Value)
        return;
    if (FCollection)
        FCollection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this);
}

void TCollectionItem::SetCollectionAt(TCollection *Value, int Index)
{
    // Unlike SetCollection this does not stop when Value is the present collection: the item
    // leaves, rejoins at Index and gets a new ID.
    if (FCollection)
        FCollection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this, Index);
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto &items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    const int cur = Index();
    if (cur < 0 || Value < 0 || cur == Value)
        return;
    auto &items = FCollection->FItems;
    // Value is the final position, counted after the item is taken out: moving A to 2 in A B C D
    // gives B C D, then B C A D.
    Value = std::min(Value, int(items.size()) - 1);
    items.erase(items.begin() + cur);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

void TCollectionItem::SetDisplayName(const QString &)
{
    Changed(false);
}

QString TCollectionItem::GetDisplayName() const
{
    return ClassNameStr();
}

void TCollectionItem::Changed(bool AllItems)
{
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory ItemClass) : FItemClass(std::move(ItemClass)) {}

TCollection::~TCollection()
{
    FUpdateCount = 1; // no notifications while dying
    while (!FItems.empty()) {
        TCollectionItem *item = FItems.back();
        // The item's destructor calls RemoveItem, which shortens FItems; the loop ends only
        // because of that.
        delete item;
    }
}

TCollectionItem *TCollection::Add()
{
    // The factory makes an item without collection; joining it names it and announces it.
    TCollectionItem *item = FItemClass(nullptr);
    item->SetCollection(this);
    return item;
}

TCollectionItem *TCollection::Insert(int Index)
{
    // Joins at its place at once, so that Notify sees the index it was inserted at.
    TCollectionItem *item = FItemClass(nullptr);
    InsertItem(item, Index);
    return item;
}

void TCollection::Delete(int Index)
{
    delete Items(Index);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    try {
        while (!FItems.empty())
            delete FItems.back();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem *TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[size_t(Index)];
}

TCollectionItem *TCollection::FindItemID(int ID) const
{
    for (TCollectionItem *item : FItems)
        if (item->FID == ID)
            return item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the count cannot go below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TCollection *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        Clear();
        // The items are made by this collection's own factory and get fresh IDs; only what the
        // item's Assign copies comes from the source.
        for (TCollectionItem *item : src->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Update(TCollectionItem *) {}

void TCollection::SetItemName(TCollectionItem *) {}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem *Item, int Index)
{
    if (Index < 0 || Index > int(FItems.size()))
        Index = int(FItems.size());
    FItems.insert(FItems.begin() + Index, Item);
    // The item is in the list with its owner and ID set before SetItemName and Notify run, so both
    // can use its Index and ID. IDs only count up and are not reused.
    Item->FCollection = this;
    Item->FID = FNextID++;
    SetItemName(Item);
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem *Item)
{
    // From the back: a collection that goes or is cleared removes its last item first.
    auto Find = [&] {
        const auto r = std::find(FItems.rbegin(), FItems.rend(), Item);
        return r == FItems.rend() ? FItems.end() : std::prev(r.base());
    };
    auto it = Find();
    if (it == FItems.end())
        return;
    Notify(Item, cnExtracting);
    // Notify may have changed the list, which makes the old iterator unusable, or may have removed
    // the item itself; then there is nothing left to do.
    it = Find();
    if (it == FItems.end())
        return;
    FItems.erase(it);
    Item->FCollection = nullptr;
    Changed();
}
