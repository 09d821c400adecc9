/*
 * Keeps an ordered list of items that it owns, linked both ways: the list points to the item and
 * the item to its collection. InsertItem and RemoveItem change both sides together, whether the
 * call comes from SetCollection, Add or an item's destructor. Changes are reported through Update,
 * with null for the whole list or a pointer to one item. Between BeginUpdate and EndUpdate reports
 * are held back, and a single one follows at the end.
 */
#include "package/dataset/ZpCollections.h"

#include <algorithm>

TZpCollectionItem::TZpCollectionItem(TZpCollection *Collection)
{
    SetCollection(Collection);
}

TZpCollectionItem::~TZpCollectionItem()
{
    if (FCollection)
        FCollection->RemoveItem(this);
}

void TZpCollectionItem::SetCollection(TZpCollection *Value)
{
    if (FCollection == Value)
        return;
    if (FCollection)
        FCollection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this);
}

int TZpCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto &items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TZpCollectionItem::SetIndex(int Value)
{
    const int cur = Index();
    if (cur < 0 || Value < 0 || cur == Value)
        return;
    auto &items = FCollection->FItems;
    // Clamped before the erase, so the target also fits the shortened list: moving item 0 of 4 to
    // 9 gives 3, the end of the remaining three.
    Value = std::min(Value, int(items.size()) - 1);
    items.erase(items.begin() + cur);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

void TZpCollectionItem::SetDisplayName(const QString &)
{
    Changed(false);
}

QString TZpCollectionItem::GetDisplayName() const
{
    return ClassNameStr();
}

void TZpCollectionItem::Changed(bool AllItems)
{
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(AllItems ? nullptr : this);
}

TZpCollection::TZpCollection(TItemFactory ItemClass) : FItemClass(std::move(ItemClass)) {}

TZpCollection::~TZpCollection()
{
    FUpdateCount = 1; // no notifications while dying
    // The item's destructor calls RemoveItem, which shrinks FItems and so ends the loop.
    while (!FItems.empty()) {
        TZpCollectionItem *item = FItems.back();
        delete item;
    }
}

TZpCollectionItem *TZpCollection::Add()
{
    // The factory makes an item without collection; joining it names it and announces it.
    TZpCollectionItem *item = FItemClass(nullptr);
    item->SetCollection(this);
    return item;
}

TZpCollectionItem *TZpCollection::Insert(int Index)
{
    // Add reports the item at the end of the list; SetIndex reports again if it moves. A negative
    // Index leaves it at the end.
    TZpCollectionItem *item = Add();
    item->SetIndex(Index);
    return item;
}

void TZpCollection::Delete(int Index)
{
    delete Items(Index);
}

void TZpCollection::Clear()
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

TZpCollectionItem *TZpCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[size_t(Index)];
}

TZpCollectionItem *TZpCollection::FindItemID(int ID) const
{
    for (TZpCollectionItem *item : FItems)
        if (item->FID == ID)
            return item;
    return nullptr;
}

void TZpCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TZpCollection::EndUpdate()
{
    // Calls nest: only the one that brings the count back to 0 reports, and a surplus EndUpdate
    // does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TZpCollection::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TZpCollection *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        // Clear nests its own update, so the count goes 1, 2, 1 and nothing is reported before the
        // last EndUpdate.
        Clear();
        for (TZpCollectionItem *item : src->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TZpCollection::Update(TZpCollectionItem *) {}

void TZpCollection::SetItemName(TZpCollectionItem *) {}

void TZpCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TZpCollection::InsertItem(TZpCollectionItem *Item)
{
    FItems.push_back(Item);
    Item->FCollection = this;
    // Numbers only rise, so an item that leaves and joins again gets a new ID.
    Item->FID = FNextID++;
    SetItemName(Item);
    Changed();
}

void TZpCollection::RemoveItem(TZpCollectionItem *Item)
{
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    Item->FCollection = nullptr;
    Changed();
}
