#pragma once
// The lookup list of a grid column: it translates the values stored in the database into the
// texts (and images) shown in the cells, and back. Two indexes, by database value and by display
// text, are rebuilt when a lookup follows a change of the items; the catalog also finds the item
// of the database NULL ("(null)") and the fallback for unknown values ("(undef)"), and works out
// from the display texts whether it is numeric.
#include "package/dataset/GridColumnTypes.h"
#include "package/visual/ZpUDef.h"
#include "platform/Collections.h"

#include <QCollator>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCatalog;

class TCatalogItem : public TCollectionItem
{
    ZP_CLASSNAME(TCatalogItem)
public:
    explicit TCatalogItem(TCollection *Collection = nullptr);

    const QString &DisplayText() const { return FDisplayText; }
    void SetDispText(const QString &Value);
    const QString &DBValue() const { return FDBValue; }
    void SetDBValue(const QString &Value);
    // A picture alone does not change what the catalog has worked out.
    TZpImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TZpImageIndex Value) { FImageIndex = Value; }
    bool ImageIndexStored() const { return FImageIndex != -1; }

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    // The catalog's indexes no longer describe the items.
    void MarkStale();

    QString FDisplayText;
    QString FDBValue;
    TZpImageIndex FImageIndex = -1;
};

// What the display texts are: none that matter (images only), whole numbers, decimal numbers,
// arbitrary texts.
enum TCatalogType { catIconsOnly, catInts, catFloats, catStrings };

inline constexpr TFieldDataKind CatalogTypeToFieldKind[] = {fdk_unknown, fdk_integer, fdk_float, fdk_string};

class TCatalog : public TCollection
{
    ZP_CLASSNAME(TCatalog)
public:
    explicit TCatalog(TItemFactory ItemClass = nullptr);
    ~TCatalog() override;

    TCatalogItem *Add();
    TCatalogItem *FastAdd(const QString &DisplayText, const QString &DBValue, TZpImageIndex ImgIdx);
    TCatalogItem *GetItem(int Index) const;
    TCatalogItem *Items(int Index) const { return GetItem(Index); }
    // Copies Value's texts and picture into the item at Index.
    void SetItem(int Index, TCatalogItem *Value);

    void UpdateIndexes();
    // The display text of DBValue; not found: the "(undef)" item's text when there is one, else
    // defaultValue (TranslationState false in both cases).
    QString TranslateToDisplayText(const QString &DBValue, const QString &defaultValue);
    // The database value of DisplayText; not found: defaultValue.
    QString TranslateToDBValue(const QString &DisplayText, const QString &defaultValue);
    // Whether the last translation found an item.
    bool TranslationState() const { return FTranslationState; }
    // With null the "(null)" item (nullptr when none) whatever DBValue is.
    TCatalogItem *LocateItemByDBValue(const QString &DBValue, bool null);
    TCatalogItem *LocateItemByDisplayText(const QString &DisplayText);
    TCatalogItem *NullItem();
    TCatalogItem *UndefItem();
    bool CatalogHasIcons();
    TCatalogType CatalogType();
    TFieldDataKind CatalogFieldKind() { return CatalogTypeToFieldKind[CatalogType()]; }

    bool Stale() const { return FStale; }

protected:
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
    friend class TCatalogItem;
    // The texts of one index as they are, in one flat table: a text found here is one the search
    // would find equal (the first of equal texts in collection order), without collating the
    // sought text. A slot keeps a short text itself, so that a lookup mostly reads one slot and
    // the item.
    class TExactTexts
    {
    public:
        void Build(const TCatalog &Catalog, bool ByDBValue);
        // The item of exactly Text, nullptr when none.
        TCatalogItem *Find(QStringView Text) const;

    private:
        static constexpr int cInline = 8;
        struct TSlot
        {
            TCatalogItem *Item = nullptr; // nullptr: free
            std::uint32_t Hash = 0;
            std::uint32_t Length = 0;
            char16_t Inline[cInline] = {}; // the text, when it is this short
        };
        bool Holds(const TSlot &Slot, QStringView Text, std::uint32_t Hash) const;
        // Where the search for a hash starts, and the slot after At.
        std::size_t Home(std::uint32_t Hash) const { return std::size_t((std::uint64_t(Hash) * FSlots.size()) >> 32); }
        std::size_t Next(std::size_t At) const { return At + 1 < FSlots.size() ? At + 1 : 0; }
        std::vector<TSlot> FSlots; // at most four fifths used
        bool FByDBValue = false;
    };
    // One index: item numbers in key order and every item's key.
    struct TIndex
    {
        std::vector<std::int32_t> Order;
        // The sort keys of the items, one after another (each ends with its zero), and where
        // each item's key starts (by item number, one more for the end).
        std::string Keys;
        std::vector<std::size_t> KeyAt;
        TExactTexts Exact;
        void Build(const TCatalog &Catalog, bool ByDBValue);
        // The item of Text, nullptr when none.
        TCatalogItem *Find(const TCatalog &Catalog, const QString &Text) const;
        std::string_view Key(std::int32_t Item) const
        {
            return std::string_view(Keys).substr(KeyAt[std::size_t(Item)],
                                                 KeyAt[std::size_t(Item) + 1] - KeyAt[std::size_t(Item)]);
        }
    };
    void RebuildWhenStale();

    TIndex FByDBValue;
    TIndex FByDisplayText;
    bool FStale = false;
    bool FTranslationState = false;
    TCatalogItem *FNullItem = nullptr;
    TCatalogItem *FUndefItem = nullptr;
    TCatalogType FCatalogType = catIconsOnly;
    bool FHasIcons = false;
};
