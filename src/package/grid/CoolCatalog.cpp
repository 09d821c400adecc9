#include "package/grid/CoolCatalog.h"

#include "package/grid/Utils.h"
#include "platform/LocaleCollation.h"

#include <algorithm>

namespace {

const QString cCatalogNullValue = QStringLiteral("(null)");
const QString cCatalogUndefValue = QStringLiteral("(undef)");

} // namespace

// =============================================================================================
// TCatalogItem

TCatalogItem::TCatalogItem(TCollection *Collection) : TCollectionItem(Collection) {}

void TCatalogItem::MarkStale()
{
    if (auto *C = dynamic_cast<TCatalog *>(Collection()))
        C->FStale = true;
}

void TCatalogItem::SetDispText(const QString &Value)
{
    if (Value != FDisplayText)
        MarkStale();
    FDisplayText = Value;
}

void TCatalogItem::SetDBValue(const QString &Value)
{
    if (Value != FDBValue)
        MarkStale();
    FDBValue = Value;
}

void TCatalogItem::AssignTo(TPersistent *Dest)
{
    auto *D = dynamic_cast<TCatalogItem *>(Dest);
    if (!D) {
        TCollectionItem::AssignTo(Dest);
        return;
    }
    D->SetDispText(FDisplayText);
    D->SetDBValue(FDBValue);
    D->SetImageIndex(FImageIndex);
}

// =============================================================================================
// TCatalog

TCatalog::TCatalog(TItemFactory ItemClass)
    : TCollection(ItemClass ? std::move(ItemClass) : [](TCollection *C) -> TCollectionItem * { return new TCatalogItem(C); })
{
}

TCatalog::~TCatalog()
{
    Clear();
}

void TCatalog::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    TCollection::Notify(Item, Action);
    FStale = true;
}

TCatalogItem *TCatalog::Add()
{
    return static_cast<TCatalogItem *>(TCollection::Add());
}

TCatalogItem *TCatalog::FastAdd(const QString &DisplayText, const QString &DBValue, TZpImageIndex ImgIdx)
{
    TCatalogItem *Item = Add();
    Item->SetDispText(DisplayText);
    Item->SetDBValue(DBValue);
    Item->SetImageIndex(ImgIdx);
    return Item;
}

TCatalogItem *TCatalog::GetItem(int Index) const
{
    return static_cast<TCatalogItem *>(TCollection::Items(Index));
}

void TCatalog::SetItem(int Index, TCatalogItem *Value)
{
    TCatalogItem *Item = GetItem(Index);
    Item->SetDispText(Value->DisplayText());
    Item->SetDBValue(Value->DBValue());
    Item->SetImageIndex(Value->ImageIndex());
}

void TCatalog::TIndex::Build(const TCatalog &Catalog, bool ByDBValue)
{
    const int N = Catalog.Count();
    Keys.clear();
    Keys.reserve(size_t(N));
    for (int i = 0; i < N; ++i) {
        const TCatalogItem *Item = Catalog.GetItem(i);
        Keys.push_back(UserLocaleSortKey(ByDBValue ? Item->DBValue() : Item->DisplayText()));
    }
    Order.resize(size_t(N));
    for (int i = 0; i < N; ++i)
        Order[size_t(i)] = i;
    // Equal keys keep their collection order.
    std::stable_sort(Order.begin(), Order.end(),
        [this](std::int32_t A, std::int32_t B) { return Keys[size_t(A)].compare(Keys[size_t(B)]) < 0; });
    Exact.clear();
    Exact.reserve(N);
    // Equal texts stand in key order as in the collection (the sort keeps their order): going
    // backwards through the collection, the first of them stays.
    for (int i = N - 1; i >= 0; --i) {
        TCatalogItem *Item = Catalog.GetItem(i);
        Exact.insert(QStringView(ByDBValue ? Item->DBValue() : Item->DisplayText()), Item);
    }
}

TCatalogItem *TCatalog::TIndex::Find(const TCatalog &Catalog, const QString &Text) const
{
    if (Order.empty())
        return nullptr;
    if (const auto It = Exact.constFind(QStringView(Text)); It != Exact.cend())
        return It.value();
    const QCollatorSortKey Sought = UserLocaleSortKey(Text);
    int Lo = 0, Hi = int(Order.size()) - 1;
    bool Found = false;
    while (Lo <= Hi) {
        const int Mid = int((unsigned(Lo) + unsigned(Hi)) / 2);
        const int C = Keys[size_t(Order[size_t(Mid)])].compare(Sought);
        if (C < 0)
            Lo = Mid + 1;
        else {
            Hi = Mid - 1;
            if (C == 0) {
                Found = true;
                Lo = Mid;
            }
        }
    }
    return Found ? Catalog.GetItem(Order[size_t(Lo)]) : nullptr;
}

void TCatalog::UpdateIndexes()
{
    FByDBValue.Build(*this, true);
    FByDisplayText.Build(*this, false);
    FNullItem = nullptr;
    FUndefItem = nullptr;
    FCatalogType = catIconsOnly;
    FHasIcons = false;
    for (int i = 0; i < Count(); ++i) {
        TCatalogItem *Item = GetItem(i);
        if (Item->ImageIndex() >= 0)
            FHasIcons = true;
        if (Item->DBValue() == cCatalogNullValue)
            FNullItem = Item;
        else if (Item->DBValue() == cCatalogUndefValue)
            FUndefItem = Item;
        const QString &Text = Item->DisplayText();
        if (Text.isEmpty() || FCatalogType == catStrings)
            continue;
        if (is_num(Text, false) && (FCatalogType == catIconsOnly || FCatalogType == catInts))
            FCatalogType = catInts;
        else if (is_real(Text, true, true))
            FCatalogType = catFloats;
        else
            FCatalogType = catStrings;
    }
    FStale = false;
}

void TCatalog::RebuildWhenStale()
{
    if (FStale)
        UpdateIndexes();
}

QString TCatalog::TranslateToDisplayText(const QString &DBValue, const QString &defaultValue)
{
    FTranslationState = false;
    RebuildWhenStale();
    if (const TCatalogItem *Item = FByDBValue.Find(*this, DBValue)) {
        FTranslationState = true;
        return Item->DisplayText();
    }
    return FUndefItem ? FUndefItem->DisplayText() : defaultValue;
}

QString TCatalog::TranslateToDBValue(const QString &DisplayText, const QString &defaultValue)
{
    FTranslationState = false;
    RebuildWhenStale();
    const TCatalogItem *Item = FByDisplayText.Find(*this, DisplayText);
    if (!Item)
        return defaultValue;
    FTranslationState = true;
    return Item->DBValue();
}

TCatalogItem *TCatalog::LocateItemByDBValue(const QString &DBValue, bool null)
{
    RebuildWhenStale();
    if (null)
        return FNullItem;
    return FByDBValue.Find(*this, DBValue);
}

TCatalogItem *TCatalog::LocateItemByDisplayText(const QString &DisplayText)
{
    RebuildWhenStale();
    return FByDisplayText.Find(*this, DisplayText);
}

TCatalogItem *TCatalog::NullItem()
{
    RebuildWhenStale();
    return FNullItem;
}

TCatalogItem *TCatalog::UndefItem()
{
    RebuildWhenStale();
    return FUndefItem;
}

bool TCatalog::CatalogHasIcons()
{
    RebuildWhenStale();
    return FHasIcons;
}

TCatalogType TCatalog::CatalogType()
{
    RebuildWhenStale();
    return FCatalogType;
}
