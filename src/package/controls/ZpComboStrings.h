#pragma once
// The item list of the combo box and of the editable combo: the list's own storage of records
// (text, object, two icons, indent, colours, tag, hint, identifier, disabled flag), with the
// string list's sorting, duplicates, binary search, update counting and change events. Every
// completed change tells the owner to rebuild its view list and refit an open panel; a deletion
// keeps the owner's selected index naming the same item. TZpComboStrings<Owner> binds the list
// to its owner's class.
#include "platform/StringList.h"
#include "platform/Variants.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

using TZpImageIndex = std::int32_t;

// The colour value that means none (the painter's default).
constexpr std::int32_t cZpNoColor = 0x1FFFFFFF;

struct TZpStringItem
{
    QString FString;
    TObject *FObject = nullptr;
    TZpImageIndex FIcon1Index = -1;
    TZpImageIndex FIcon2Index = -1;
    std::int32_t FIndent = 0;
    std::int32_t FFontColor = cZpNoColor;
    std::int32_t FColor = cZpNoColor;
    bool FChecked = false;
    std::int32_t FTag = 0;
    QString FHint;
    bool FHTML = false;
    Variant FID;
    bool FDisabled = false;
};
using PZpStringItem = TZpStringItem *;
using TZpStringItemList = std::vector<TZpStringItem>;

class TZpComboStringsBase;
using TZpStringListSortCompare = std::function<int(TZpComboStringsBase *List, int Index1, int Index2)>;

class TZpComboStringsBase : public TStrings
{
    ZP_CLASSNAME(TZpComboStringsBase)
public:
    ~TZpComboStringsBase() override;

    // ---- overrides of TStrings
    void Assign(TPersistent *Source) override;
    int CompareStrings(const QString &S1, const QString &S2) const override;
    int Add(const QString &S) override;
    int AddObject(const QString &S, TObject *AObject) override;
    void Clear() override;
    void Delete(int Index) override;
    void Exchange(int Index1, int Index2) override;
    int IndexOf(const QString &S) const override;
    void Insert(int Index, const QString &S) override;
    void InsertObject(int Index, const QString &S, TObject *AObject) override;
    void SetCapacity(int NewCapacity) override;

    // ---- introduced, in order
    virtual void Changed();
    virtual void Changing();
    virtual void InsertIconsIDItem(int Index, const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index,
        const Variant &ID, TObject *AObject);
    virtual void iDelete(int Index);
    virtual void Sort();
    virtual void CustomSort(const TZpStringListSortCompare &Compare);
    virtual bool Find(const QString &S, int &Index) const;
    virtual int AddIcon(const QString &S, TZpImageIndex IconIndex);
    virtual int AddIcons(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index);
    virtual int AddIconID(const QString &S, TZpImageIndex IconIndex, const Variant &ID);
    virtual int AddIconsID(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index, const Variant &ID);
    virtual int AddIconObject(const QString &S, TZpImageIndex IconIndex, TObject *AObject);
    virtual int AddIconsObject(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index, TObject *AObject);
    virtual int AddIconIDObject(const QString &S, TZpImageIndex IconIndex, const Variant &ID, TObject *AObject);
    virtual int AddIconsIDObject(const QString &S, TZpImageIndex IconIndex, TZpImageIndex Icon2Index,
        const Variant &ID, TObject *AObject);

    // The last item whose identifier equals ID; -1 for none.
    int IndexOfID(const Variant &ID) const;

    // ---- item attributes (a set changes the field only: no notice, no repaint)
    TZpImageIndex GetIcon1Index(int Index) const { return Item(Index).FIcon1Index; }
    void SetIcon1Index(int Index, TZpImageIndex Value) { ItemRef(Index).FIcon1Index = Value; }
    TZpImageIndex GetIcon2Index(int Index) const { return Item(Index).FIcon2Index; }
    void SetIcon2Index(int Index, TZpImageIndex Value) { ItemRef(Index).FIcon2Index = Value; }
    Variant GetID(int Index) const { return Item(Index).FID; }
    void SetID(int Index, const Variant &Value) { ItemRef(Index).FID = Value; }
    bool GetItemDisabled(int Index) const { return Item(Index).FDisabled; }
    void SetItemDisabled(int Index, bool Value) { ItemRef(Index).FDisabled = Value; }
    std::int32_t GetItemTag(int Index) const { return Item(Index).FTag; }
    void SetItemTag(int Index, std::int32_t Value) { ItemRef(Index).FTag = Value; }
    std::int32_t GetItemFontColor(int Index) const { return Item(Index).FFontColor; }
    void SetItemFontColor(int Index, std::int32_t Value) { ItemRef(Index).FFontColor = Value; }
    std::int32_t GetItemColor(int Index) const { return Item(Index).FColor; }
    void SetItemColor(int Index, std::int32_t Value) { ItemRef(Index).FColor = Value; }
    std::int32_t GetItemIndent(int Index) const { return Item(Index).FIndent; }
    void SetItemIndent(int Index, std::int32_t Value) { ItemRef(Index).FIndent = Value; }
    QString GetItemHint(int Index) const { return Item(Index).FHint; }
    void SetItemHint(int Index, const QString &Value) { ItemRef(Index).FHint = Value; }
    TZpImageIndex IconIndex(int Index) const { return GetIcon1Index(Index); }
    TZpImageIndex Icon2Index(int Index) const { return GetIcon2Index(Index); }
    Variant ItemID(int Index) const { return GetID(Index); }
    // The whole record (index checked).
    const TZpStringItem &Item(int Index) const;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    TZpComboStringsBase() = default;

    // ---- what the owner does
    // The owner's selected-index field (no notice when written).
    virtual int &OwnerItemIndex() = 0;
    // The owner's user path of selecting (may refuse).
    virtual void OwnerSelectItemIndex(int Index) = 0;
    // After a completed change: rebuild the view list and refit an open panel.
    virtual void OwnerItemsChanged() = 0;
    // After Clear.
    virtual void OwnerItemsCleared() {}

    QString Get(int Index) const override;
    int GetCount() const override { return int(FList.size()); }
    TObject *GetObject(int Index) const override;
    void Put(int Index, const QString &S) override;
    void PutObject(int Index, TObject *AObject) override;
    QString GetTextStr() const override;
    void SetTextStr(const QString &Value) override;
    void SetUpdateState(bool Updating) override;
    int GetCapacity() const override { return FCapacity; }

    TZpStringItem &ItemRef(int Index);
    // Frees the objects and empties the list without notices (the destructor).
    void ClearForDestroy();

private:
    void CheckIndex(int Index) const;
    void Grow();
    void QuickSort(int L, int R, const TZpStringListSortCompare &Compare);
    void ExchangeItems(int Index1, int Index2);

    TZpStringItemList FList;
    int FCapacity = 0;
    bool FOwnsObjects = false;
    bool FCaseSensitive = false;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
};

// The list bound to its owner's class. The owner provides ItemIndexField(), DoSelectItemIndex(int),
// ItemsChanged() and ItemsCleared().
template <class TOwner>
class TZpComboStrings : public TZpComboStringsBase
{
public:
    explicit TZpComboStrings(TOwner *Owner) : FOwner(Owner) {}
    ~TZpComboStrings() override { ClearForDestroy(); }
    TOwner *ParentOwner() const { return FOwner; }

protected:
    int &OwnerItemIndex() override { return FOwner->ItemIndexField(); }
    void OwnerSelectItemIndex(int Index) override { FOwner->DoSelectItemIndex(Index); }
    void OwnerItemsChanged() override { FOwner->ItemsChanged(); }
    void OwnerItemsCleared() override { FOwner->ItemsCleared(); }

private:
    TOwner *FOwner;
};
