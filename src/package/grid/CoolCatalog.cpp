/*
 * Holds a list of items, each pairing a database value with a display text and an image number,
 * and translates either text into the other. A changed text, or an item that comes or goes, marks
 * the catalog stale; the next lookup rebuilds both indexes and the facts drawn from the items and
 * then answers from them. A lookup first tries a hash table of the exact texts, then a binary
 * search over locale sort keys, which also matches texts that collate equal. The indexes keep item
 * pointers, so the staleness check must run before they are read.
 */
#include "package/grid/CoolCatalog.h"

#include "package/grid/GridTextHash.h"
#include "package/grid/Utils.h"
#include "platform/LocaleCollation.h"

#include <algorithm>
#include <cstring>

namespace {

const QString cCatalogNullValue = QStringLiteral("(null)");
const QString cCatalogUndefValue = QStringLiteral("(undef)");

} // namespace

// =============================================================================================
// TCatalogItem

TCatalogItem::TCatalogItem(TCollection *Collection) : TCollectionItem(Collection) {}

// The cast yields null for an item in no collection or in one of another kind; there is then no
// index to mark.
void TCatalogItem::MarkStale()
{
    if (auto *C = dynamic_cast<TCatalog *>(Collection()))
        C->FStale = true;
}

void TCatalogItem::SetDispText(const QString &Value)
{
    // Writing the same text again keeps the indexes, so an assignment that changes nothing costs
    // no rebuild.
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
    // Here the virtual Notify still reaches TCatalog; in the base destructor this part of the
    // object would already be gone.
    Clear();
}

void TCatalog::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    TCollection::Notify(Item, Action);
    // This also covers the item pointers in the slots, FNullItem and FUndefItem: after a removal
    // they are rebuilt before the next lookup reads them.
    FStale = true;
}

TCatalogItem *TCatalog::Add()
{
    // The cast holds only while the item factory creates TCatalogItem or a class derived from it,
    // so a factory given to the constructor must do so.
    return static_cast<TCatalogItem *>(TCollection::Add());
}

TCatalogItem *TCatalog::FastAdd(const QString &DisplayText, const QString &DBValue, TZpImageIndex ImgIdx)
{
    // Adding only sets the stale flag, so filling a list of 1000 items costs one rebuild, at the
    // first lookup afterwards.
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

// ---------------------------------------------------------------------------------------------
// The exact texts

namespace {

// The grid's text hash, finished into 32 bits.
std::uint32_t CatalogTextHash(QStringView Text)
{
    std::uint64_t H = GridTextHash(Text, 0x9E3779B97F4A7C15ull);
    // The shifts bring upper bits of H down into the 32 that are kept. Home scales these to the
    // table size: with 5 slots the hash 0x80000000 starts at slot 2.
    H ^= H >> 32;
    H *= 0xC4CEB9FE1A85EC53ull;
    H ^= H >> 29;
    return std::uint32_t(H);
}

} // namespace

bool TCatalog::TExactTexts::Holds(const TSlot &Slot, QStringView Text, std::uint32_t Hash) const
{
    if (Slot.Hash != Hash || Slot.Length != std::uint32_t(Text.size()))
        return false;
    if (Slot.Length == 0)
        return true;
    if (Slot.Length <= std::uint32_t(cInline))
        return std::memcmp(Slot.Inline, Text.utf16(), Slot.Length * sizeof(char16_t)) == 0;
    // A longer text is read from the item. It is still the text that was hashed, because a changed
    // one makes the catalog stale and forces a rebuild first.
    return QStringView(FByDBValue ? Slot.Item->DBValue() : Slot.Item->DisplayText()) == Text;
}

void TCatalog::TExactTexts::Build(const TCatalog &Catalog, bool ByDBValue)
{
    FByDBValue = ByDBValue;
    // Ten items get 10 + 2 + 1 = 13 slots. The added one leaves a free slot for every N, without
    // which the probe loops here and in Find might not end.
    const std::size_t N = std::size_t(Catalog.Count());
    // About four slots in five used: the probes stay short and the table small.
    FSlots.assign(N + N / 4 + 1, TSlot());
    // In collection order: of equal texts the first stays.
    for (std::size_t i = 0; i < N; ++i) {
        TCatalogItem *Item = Catalog.GetItem(int(i));
        const QStringView Text(ByDBValue ? Item->DBValue() : Item->DisplayText());
        const std::uint32_t Hash = CatalogTextHash(Text);
        std::size_t At = Home(Hash);
        while (FSlots[At].Item && !Holds(FSlots[At], Text, Hash))
            At = Next(At);
        TSlot &Slot = FSlots[At];
        // The probe ended on an equal text and not on a free slot, so this later duplicate is left
        // out.
        if (Slot.Item)
            continue;
        Slot.Item = Item;
        Slot.Hash = Hash;
        Slot.Length = std::uint32_t(Text.size());
        if (Text.size() > 0 && Text.size() <= cInline)
            std::memcpy(Slot.Inline, Text.utf16(), std::size_t(Text.size()) * sizeof(char16_t));
    }
}

TCatalogItem *TCatalog::TExactTexts::Find(QStringView Text) const
{
    // Before the first Build there are no slots, and Home would point at slot 0 of an empty table.
    if (FSlots.empty())
        return nullptr;
    const std::uint32_t Hash = CatalogTextHash(Text);
    for (std::size_t At = Home(Hash);; At = Next(At)) {
        const TSlot &Slot = FSlots[At];
        // Slots are not freed one by one, so a text in the table lies before the first free slot
        // of its probe.
        if (!Slot.Item)
            return nullptr;
        if (Holds(Slot, Text, Hash))
            return Slot.Item;
    }
}

// ---------------------------------------------------------------------------------------------
// The indexes

namespace {

// Orders two sort keys as the texts they come from.
int CompareCatalogKeys(std::string_view A, std::string_view B)
{
    const int C = std::memcmp(A.data(), B.data(), std::min(A.size(), B.size()));
    return C != 0 ? C : (A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0);
}

// Eight bytes of Key from At as one number that orders as the bytes (zeros past the end).
std::uint64_t CatalogKeyWord(std::string_view Key, std::size_t At)
{
    // The first byte ends up highest: the key "AB" read from 0 gives 0x4142000000000000, so
    // comparing the numbers compares the bytes.
    std::uint64_t W = 0;
    for (std::size_t i = 0; i < 8; ++i)
        W = (W << 8) | (At + i < Key.size() ? std::uint8_t(Key[At + i]) : 0u);
    return W;
}

} // namespace

void TCatalog::TIndex::Build(const TCatalog &Catalog, bool ByDBValue)
{
    const int N = Catalog.Count();
    Keys.clear();
    // Only a first guess at the space. Keys may move as it grows, so KeyAt holds offsets and not
    // pointers.
    Keys.reserve(std::size_t(N) * 24);
    KeyAt.resize(std::size_t(N) + 1);
    for (int i = 0; i < N; ++i) {
        const TCatalogItem *Item = Catalog.GetItem(i);
        KeyAt[std::size_t(i)] = Keys.size();
        AppendUserLocaleSortKey(ByDBValue ? Item->DBValue() : Item->DisplayText(), Keys);
    }
    KeyAt[std::size_t(N)] = Keys.size();
    // The keys are sorted by the eight bytes after what all of them share (items of a catalog
    // often start alike) and, only where those are equal, by the rest; equal keys keep their
    // collection order.
    std::size_t Common = N > 0 ? Key(0).size() : 0;
    // Common shrinks to the start that every key shares with the first: "ab1" and "ab2" give 2. At
    // 0 nothing is shared and the loop can stop.
    for (int i = 1; i < N && Common > 0; ++i) {
        const std::string_view First = Key(0), K = Key(i);
        Common = std::size_t(std::mismatch(First.begin(), First.begin() + std::ptrdiff_t(std::min(Common, K.size())),
                                           K.begin())
                                 .first -
                             First.begin());
    }
    struct TEntry
    {
        std::uint64_t Word;
        std::int32_t Item;
    };
    std::vector<TEntry> Entries(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i)
        Entries[std::size_t(i)] = {CatalogKeyWord(Key(i), Common), i};
    const std::size_t Rest = Common + 8;
    std::sort(Entries.begin(), Entries.end(), [this, Rest](const TEntry &A, const TEntry &B) {
        if (A.Word != B.Word)
            return A.Word < B.Word;
        // Keys end with their only zero: equal words that hold the end are equal keys.
        const std::string_view KA = Key(A.Item), KB = Key(B.Item);
        if (KA.size() > Rest && KB.size() > Rest)
            if (const int C = CompareCatalogKeys(KA.substr(Rest), KB.substr(Rest)); C != 0)
                return C < 0;
        // std::sort is not stable, so the item number has to settle ties.
        return A.Item < B.Item;
    });
    Order.resize(std::size_t(N));
    for (int i = 0; i < N; ++i)
        Order[std::size_t(i)] = Entries[std::size_t(i)].Item;
    Exact.Build(Catalog, ByDBValue);
}

TCatalogItem *TCatalog::TIndex::Find(const TCatalog &Catalog, const QString &Text) const
{
    if (Order.empty())
        return nullptr;
    // The exact table comes first because it needs no sort key for the sought text; only a miss
    // there pays for collating.
    if (TCatalogItem *Item = Exact.Find(Text))
        return Item;
    thread_local std::string Sought;
    Sought.clear();
    AppendUserLocaleSortKey(Text, Sought);
    int Lo = 0, Hi = int(Order.size()) - 1;
    bool Found = false;
    while (Lo <= Hi) {
        const int Mid = int((unsigned(Lo) + unsigned(Hi)) / 2);
        const int C = CompareCatalogKeys(Key(Order[size_t(Mid)]), Sought);
        if (C < 0)
            Lo = Mid + 1;
        else {
            // A hit puts Hi below Lo and Lo on Mid, so the loop ends there. Among items with equal
            // keys the result is the one the halving meets.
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
        // Of several such items the last one wins, since each match overwrites the pointer.
        if (Item->DBValue() == cCatalogNullValue)
            FNullItem = Item;
        else if (Item->DBValue() == cCatalogUndefValue)
            FUndefItem = Item;
        const QString &Text = Item->DisplayText();
        if (Text.isEmpty() || FCatalogType == catStrings)
            continue;
        // The type only widens: "1", "2.5" and "x" take it from catInts through catFloats to
        // catStrings. Once it is catFloats, a whole number is left to is_real and cannot bring
        // catInts back.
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
    // Cleared first, so that both the fallback item and defaultValue leave it false.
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
    // Needed before the null case too, because FNullItem is itself a result of the rebuild.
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
