#include "package/grid/CoolBookMarkList.h"

#include "package/grid/CoolColumn.h"
#include "package/grid/CoolException.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "platform/Exceptions.h"

#include <utility>

namespace {

// Sorts by record number: a middle-pivot quicksort; equal numbers keep no particular order.
void QuickSortByRecNo(std::vector<PHashEl> &A, int l, int r)
{
    while (l < r) {
        const int32_t Pivot = A[size_t((l + r) / 2)]->recno;
        int i = l;
        int j = r;
        while (i <= j) {
            while (A[size_t(i)]->recno < Pivot)
                ++i;
            while (Pivot < A[size_t(j)]->recno)
                --j;
            if (i <= j) {
                std::swap(A[size_t(i)], A[size_t(j)]);
                ++i;
                --j;
            }
        }
        // The smaller side recursively, the larger one in the loop: the depth stays logarithmic.
        if (j - l < r - i) {
            if (l < j)
                QuickSortByRecNo(A, l, j);
            l = i;
        } else {
            if (i < r)
                QuickSortByRecNo(A, i, r);
            r = j;
        }
    }
}

} // namespace

TBookmarkList::TBookmarkList(TCustomCoolDBGrid *aGrid) : FGrid(aGrid)
{
}

TBookmarkList::~TBookmarkList()
{
    Clear();
}

TZpDataSet *TBookmarkList::DataSet() const
{
    if (!FGrid || !FGrid->DataLink())
        return nullptr;
    return FGrid->DataLink()->DataSet();
}

void TBookmarkList::LinkActive(bool Value, bool Clearb)
{
    if (Clearb)
        Clear();
    FLinkActive = Value;
}

void TBookmarkList::Clear()
{
    ClearSelCols();
    for (PHashEl &Head : FHashArray) {
        while (Head) {
            PHashEl Next = Head->next;
            delete Head;
            Head = Next;
        }
    }
    FHashCount = 0;
    FCursorBucket = 0;
    FCursorEl = nullptr;
    ClearItems();
}

void TBookmarkList::ClearItems()
{
    FItems.clear();
    FItemsPos = -1;
}

void TBookmarkList::Delete()
{
    ClearSelCols();
    if (TZpDataSet *DS = DataSet()) {
        DS->DisableControls();
        DS->EnableControls();
    }
}

TBookmark TBookmarkList::CurrentRow()
{
    TZpDataSet *DS = DataSet();
    if (!FLinkActive || !DS)
        RaiseError(QString::fromLatin1(ClassName()) + QStringLiteral(": DataSetClosed"));
    return DS->Bookmark();
}

int TBookmarkList::Compare(const TBookmark &Item1, const TBookmark &Item2)
{
    TZpDataSet *DS = DataSet();
    if (!DS)
        RaiseError(QString::fromLatin1(ClassName()) + QStringLiteral(": DataSetClosed"));
    return DS->CompareBookmarks(Item1, Item2);
}

bool TBookmarkList::CurrentRowSelected()
{
    if (FHashCount == 0)
        return false;
    return Hash_Find(CurrentRow());
}

void TBookmarkList::SetCurrentRowSelected(bool Value)
{
    const TBookmark Current = CurrentRow();
    TZpDataSet *DS = DataSet();
    if (DS->IsEmpty())
        return;
    const int Bucket = Hash_Bucket(Current);
    const bool Found = Hash_Find(Current);
    if (Found && !Value)
        Hash_Del(Current, Bucket);
    else if (!Found && Value)
        Hash_Add(Current, DS->RecNo(), Bucket);
}

bool TBookmarkList::IsRowSelected(const TBookmark &rowBook)
{
    TZpDataSet *DS = DataSet();
    if (!DS || DS->IsEmpty())
        return false;
    return Hash_Find(rowBook);
}

int TBookmarkList::Hash_Bucket(const TBookmark &Bookmark)
{
    uint32_t h = 0;
    for (char b : Bookmark)
        h = (h << 5) + uint8_t(b);
    return int(h % uint32_t(cBookmarkHashSize));
}

bool TBookmarkList::Hash_Find(const TBookmark &vstup)
{
    if (FHashCount == 0)
        return false;
    TZpDataSet *DS = DataSet();
    for (PHashEl E = FHashArray[size_t(Hash_Bucket(vstup))]; E; E = E->next)
        if ((DS ? DS->CompareBookmarks(E->bookmark, vstup) : Compare(E->bookmark, vstup)) == 0)
            return true;
    return false;
}

void TBookmarkList::Hash_Add(const TBookmark &Bookmark, int recno, int bucket)
{
    if (bucket < 0 || bucket >= cBookmarkHashSize)
        bucket = Hash_Bucket(Bookmark);
    PHashEl *Slot = &FHashArray[size_t(bucket)];
    while (*Slot)
        Slot = &(*Slot)->next;
    *Slot = new THashEl{nullptr, Bookmark, recno};
    ++FHashCount;
}

void TBookmarkList::Hash_Del(const TBookmark &Bookmark, int bucket)
{
    if (bucket < 0 || bucket >= cBookmarkHashSize)
        bucket = Hash_Bucket(Bookmark);
    for (PHashEl *Slot = &FHashArray[size_t(bucket)]; *Slot; Slot = &(*Slot)->next) {
        if (Compare((*Slot)->bookmark, Bookmark) == 0) {
            PHashEl Gone = *Slot;
            if (FCursorEl == Gone)
                FCursorEl = nullptr;
            *Slot = Gone->next;
            delete Gone;
            --FHashCount;
            return;
        }
    }
}

void TBookmarkList::HashItems_First()
{
    FCursorBucket = 0;
    FCursorEl = FHashArray[0];
    while (!FCursorEl && ++FCursorBucket < cBookmarkHashSize)
        FCursorEl = FHashArray[size_t(FCursorBucket)];
}

void TBookmarkList::HashItems_Next()
{
    if (!FCursorEl)
        return;
    FCursorEl = FCursorEl->next;
    while (!FCursorEl && ++FCursorBucket < cBookmarkHashSize)
        FCursorEl = FHashArray[size_t(FCursorBucket)];
}

TBookmark TBookmarkList::HashItems_GetBookMark() const
{
    return FCursorEl ? FCursorEl->bookmark : TBookmark();
}

void TBookmarkList::Items_First()
{
    const int SavedBucket = FCursorBucket;
    const PHashEl SavedEl = FCursorEl;
    ClearItems();
    FItems.reserve(size_t(FHashCount));
    for (HashItems_First(); !HashItems_Eof(); HashItems_Next())
        FItems.push_back(FCursorEl);
    FCursorBucket = SavedBucket;
    FCursorEl = SavedEl;
    if (int(FItems.size()) != FHashCount) {
        ClearItems();
        RaiseError(QString::fromLatin1(ClassName()) + QStringLiteral(": Items_First"));
    }
    if (FItems.size() > 1)
        QuickSortByRecNo(FItems, 0, int(FItems.size()) - 1);
    FItemsPos = FItems.empty() ? -1 : 0;
}

void TBookmarkList::Items_Next()
{
    if (FItemsPos < 0)
        return;
    if (++FItemsPos >= int(FItems.size()))
        FItemsPos = -1;
}

void TBookmarkList::Items_Prior()
{
    if (FItemsPos >= 0)
        --FItemsPos;
}

TBookmark TBookmarkList::Items_GetBookMark() const
{
    if (FItemsPos < 0 || FItemsPos >= int(FItems.size()))
        return TBookmark();
    return FItems[size_t(FItemsPos)]->bookmark;
}

void TBookmarkList::CheckColIdx(int colidx) const
{
    // Negative indexes are refused as well: they would reach outside the bits.
    if (colidx < 0 || colidx / 16 > 16)
        throw Exception(QString::fromLatin1(ClassName()) + QStringLiteral(": Mnoho sloupcu!"));
}

void TBookmarkList::SetSelCol(int colidx)
{
    CheckColIdx(colidx);
    FSelColBitArray[size_t(colidx / 16)] |= uint16_t(1u << (colidx % 16));
}

void TBookmarkList::ClearSelCol(int colidx)
{
    CheckColIdx(colidx);
    FSelColBitArray[size_t(colidx / 16)] &= uint16_t(~(1u << (colidx % 16)));
}

bool TBookmarkList::SelCol(int colidx) const
{
    CheckColIdx(colidx);
    return (FSelColBitArray[size_t(colidx / 16)] >> (colidx % 16)) & 1u;
}

void TBookmarkList::ClearSelCols()
{
    FSelColBitArray.fill(0);
}

void TBookmarkList::SetSelColsRange(int fromidx, int toidx, bool onlyvisible)
{
    if (!FGrid)
        throw Exception(QString::fromLatin1(ClassName()) + QStringLiteral(": Grid nil"));
    TCoolColumns *Columns = FGrid->GetColumns();
    for (int i = fromidx; i <= toidx; ++i) {
        if (onlyvisible) {
            TCoolColumn *C = Columns && i >= 0 && i < Columns->Count() ? Columns->GetColumn(i) : nullptr;
            if (!C || !C->Visible())
                continue;
        }
        SetSelCol(i);
    }
}

bool TBookmarkList::SelColInRange(int fromidx, int toidx) const
{
    return MinSelColIdx(fromidx, toidx) >= 0;
}

int TBookmarkList::MinSelColIdx(int fromidx, int toidx) const
{
    for (int i = fromidx; i <= toidx; ++i)
        if (SelCol(i))
            return i;
    return -1;
}

int TBookmarkList::MaxSelColIdx(int fromidx, int toidx) const
{
    for (int i = toidx; i >= fromidx; --i)
        if (SelCol(i))
            return i;
    return -1;
}

void TBookmarkList::SwapSelCol(int colidx, int colidx2)
{
    const bool A = SelCol(colidx);
    const bool B = SelCol(colidx2);
    if (A)
        SetSelCol(colidx2);
    else
        ClearSelCol(colidx2);
    if (B)
        SetSelCol(colidx);
    else
        ClearSelCol(colidx);
}
