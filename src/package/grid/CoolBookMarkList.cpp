/*
 * Tells whether a row is selected by hashing its bookmark to a chain and letting the dataset's
 * comparison settle equal hashes. SetCurrentRowSelected marks and unmarks rows through Hash_Add
 * and Hash_Del, which keep FHashCount in step with the chains. A select-all can wait as a count
 * and a callback; lookups, changes and the start of a walk first call FillPending, which turns it
 * into real entries. Items_First copies the chains into a sorted snapshot that later marking
 * leaves alone. Column bits are kept apart from the rows, but Clear empties both.
 */
#include "package/grid/CoolBookMarkList.h"

#include "package/grid/CoolColumn.h"
#include "package/grid/CoolException.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "platform/Exceptions.h"

#include <cstddef>
#include <utility>

namespace {

// Sorts by record number: a middle-pivot quicksort; equal numbers keep no particular order.
template <class TItems>
void QuickSortByRecNo(TItems &A, int l, int r)
{
    while (l < r) {
        // The pivot is copied by value because the swaps below may move its element. For 3, 1, 2
        // it is 1: one swap gives 1, 3, 2 with j = 0 and i = 1, and the next round sorts the right
        // side.
        const int32_t Pivot = A[size_t((l + r) / 2)].recno;
        int i = l;
        int j = r;
        while (i <= j) {
            while (A[size_t(i)].recno < Pivot)
                ++i;
            while (Pivot < A[size_t(j)].recno)
                --j;
            // Equal positions are swapped too, so that i and j pass each other and the loop ends.
            // Afterwards l..j holds nothing above the pivot and i..r nothing below it.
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
    // A select-all still pending is dropped here; its walk is not run for a list that is going
    // away.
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
    // Clearing drops a pending select-all without running it. Closing without clearing must run it
    // now, before FLinkActive turns false, because CurrentRow raises from then on.
    if (Clearb)
        Clear();
    else if (!Value)
        FillPending(); // the walk needs the open dataset
    // The link may now lead to another dataset. One that announces its changes is heard from
    // now on, so that a select-all needs no registration of its own.
    FRowsListener.reset();
    FListenedDataSet = nullptr;
    FLinkActive = Value;
    if (TZpDataSet *DS = Value ? DataSet() : nullptr; DS && DS->AnnouncesRowChanges())
        ListenTo(DS);
}

void TBookmarkList::ListenTo(TZpDataSet *DS)
{
    // A select-all on the dataset already heard keeps the registration made when the link was
    // activated.
    if (FRowsListener && FListenedDataSet == DS)
        return;
    FRowsListener = DS->ListenBeforeRowsChange([this] { FillPending(); });
    FListenedDataSet = DS;
}

// Nothing here empties the list, so the caller must have done so: Count reports AllCount alone
// while the select-all is pending.
void TBookmarkList::SetAllSelectedPending(int AllCount, std::function<void()> Fill, TZpDataSet *DataSet)
{
    ListenTo(DataSet);
    FAllPending = true;
    FPendingCount = AllCount;
    FPendingFill = std::move(Fill);
}

void TBookmarkList::FillPending()
{
    if (!FAllPending)
        return;
    // Leave the pending state first: the walk marks rows through this list.
    FAllPending = false;
    FPendingCount = 0;
    // The callback is moved to a local so that it stays alive while it runs, even if the walk
    // clears this list or sets a new pending select-all. A moved-from function has no defined
    // content, hence the explicit reset.
    const std::function<void()> Fill = std::move(FPendingFill);
    FPendingFill = nullptr;
    if (Fill)
        Fill();
}

void TBookmarkList::Clear()
{
    FAllPending = false;
    FPendingCount = 0;
    FPendingFill = nullptr;
    ClearSelCols();
    // A table never filled since the last clearing has nothing to give back (a pending
    // select-all has no entries yet).
    if (FChainsUsed)
        for (THashChain &Chain : FHashArray)
            THashChain().swap(Chain);
    FChainsUsed = false;
    FHashCount = 0;
    FCursorBucket = 0;
    FCursorIdx = -1;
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
    if (FAllPending) {
        CurrentRow(); // raises while the link is inactive
        return true;
    }
    if (FHashCount == 0)
        return false;
    return Hash_Find(CurrentRow());
}

void TBookmarkList::SetCurrentRowSelected(bool Value)
{
    // Marking a row of a pending select-all changes nothing: every row is marked.
    if (FAllPending && Value) {
        CurrentRow();
        return;
    }
    // Unmarking one row of a pending select-all needs the other rows as real entries, so the walk
    // runs before the current row is read.
    FillPending();
    const TBookmark Current = CurrentRow();
    TZpDataSet *DS = DataSet();
    if (DS->IsEmpty())
        return;
    // One hash serves both the lookup and the bucket. A row already in the wanted state is left
    // alone, which keeps duplicates out of the chains.
    const uint32_t Hash = Hash_Value(Current);
    const int Bucket = int(Hash % uint32_t(cBookmarkHashSize));
    const bool Found = FHashCount > 0 && FindEl(Current, Hash) >= 0;
    if (Found && !Value)
        Hash_Del(Current, Bucket);
    else if (!Found && Value)
        Hash_Add(Current, DS->RecNo(), Bucket);
}

bool TBookmarkList::IsRowSelected(const TBookmark &rowBook)
{
    FillPending();
    TZpDataSet *DS = DataSet();
    if (!DS || DS->IsEmpty())
        return false;
    return Hash_Find(rowBook);
}

uint32_t TBookmarkList::Hash_Value(const TBookmark &Bookmark)
{
    // Unsigned arithmetic wraps at 32 bits. The bytes 1, 2 give 1 * 32 + 2 = 34, which is also the
    // bucket, being below 1021.
    uint32_t h = 0;
    for (char b : Bookmark)
        h = (h << 5) + uint8_t(b);
    return h;
}

int TBookmarkList::Hash_Bucket(const TBookmark &Bookmark)
{
    return int(Hash_Value(Bookmark) % uint32_t(cBookmarkHashSize));
}

// Only the bucket given by the hash is searched. Without a dataset, a matching hash leads to
// Compare, which raises; with no matching hash the answer is simply -1.
int TBookmarkList::FindEl(const TBookmark &Bookmark, uint32_t Hash)
{
    TZpDataSet *DS = DataSet();
    const THashChain &Chain = FHashArray[size_t(Hash % uint32_t(cBookmarkHashSize))];
    for (size_t i = 0; i < Chain.size(); ++i)
        if (Chain[i].hash == Hash &&
            (DS ? DS->CompareBookmarks(Chain[i].bookmark, Bookmark) : Compare(Chain[i].bookmark, Bookmark)) == 0)
            return int(i);
    return -1;
}

bool TBookmarkList::Hash_Find(const TBookmark &vstup)
{
    FillPending();
    if (FHashCount == 0)
        return false;
    return FindEl(vstup, Hash_Value(vstup)) >= 0;
}

void TBookmarkList::Hash_Add(const TBookmark &Bookmark, int recno, int bucket)
{
    FillPending();
    const uint32_t Hash = Hash_Value(Bookmark);
    if (bucket < 0 || bucket >= cBookmarkHashSize)
        bucket = int(Hash % uint32_t(cBookmarkHashSize));
    // A bucket passed in must be the one the hash gives, or FindEl will not see the element.
    // Appending leaves the table cursor's index valid.
    FHashArray[size_t(bucket)].push_back(THashEl{Bookmark, recno, Hash});
    FChainsUsed = true;
    ++FHashCount;
}

void TBookmarkList::Hash_Del(const TBookmark &Bookmark, int bucket)
{
    FillPending();
    const uint32_t Hash = Hash_Value(Bookmark);
    if (bucket < 0 || bucket >= cBookmarkHashSize)
        bucket = int(Hash % uint32_t(cBookmarkHashSize));
    THashChain &Chain = FHashArray[size_t(bucket)];
    for (size_t i = 0; i < Chain.size(); ++i) {
        if (Chain[i].hash != Hash || Compare(Chain[i].bookmark, Bookmark) != 0)
            continue;
        Chain.erase(Chain.begin() + std::ptrdiff_t(i));
        --FHashCount;
        // The table walk stays on the element after the one removed.
        if (FCursorBucket == bucket && FCursorIdx > int(i))
            --FCursorIdx;
        else if (FCursorBucket == bucket && FCursorIdx == int(i) && FCursorIdx >= int(Chain.size())) {
            ++FCursorBucket;
            FCursorIdx = 0;
            SkipEmptyBuckets();
        }
        return;
    }
}

void TBookmarkList::SkipEmptyBuckets()
{
    // The walk stops on an existing element or past the last bucket, where index -1 marks the end.
    while (FCursorBucket < cBookmarkHashSize && FCursorIdx >= int(FHashArray[size_t(FCursorBucket)].size())) {
        ++FCursorBucket;
        FCursorIdx = 0;
    }
    if (FCursorBucket >= cBookmarkHashSize)
        FCursorIdx = -1;
}

void TBookmarkList::HashItems_First()
{
    FillPending();
    FCursorBucket = 0;
    FCursorIdx = 0;
    SkipEmptyBuckets();
}

void TBookmarkList::HashItems_Next()
{
    if (FCursorIdx < 0)
        return;
    ++FCursorIdx;
    SkipEmptyBuckets();
}

TBookmark TBookmarkList::HashItems_GetBookMark() const
{
    if (FCursorIdx < 0)
        return TBookmark();
    return FHashArray[size_t(FCursorBucket)][size_t(FCursorIdx)].bookmark;
}

void TBookmarkList::Items_First()
{
    FillPending();
    ClearItems();
    FItems.reserve(size_t(FHashCount));
    // Bucket by bucket, as the table walk goes (its own cursor is left where it is).
    for (const THashChain &Chain : FHashArray)
        for (const THashEl &E : Chain)
            FItems.push_back(TItem{E.recno, E.bookmark});
    // The snapshot is emptied before raising, so that Items_Eof holds afterwards.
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

// Stepping back from the first row gives -1, so Items_Eof ends a backward walk as well.
void TBookmarkList::Items_Prior()
{
    if (FItemsPos >= 0)
        --FItemsPos;
}

TBookmark TBookmarkList::Items_GetBookMark() const
{
    if (FItemsPos < 0 || FItemsPos >= int(FItems.size()))
        return TBookmark();
    return FItems[size_t(FItemsPos)].bookmark;
}

// Column 271 is bit 15 of word 16, the last one; 272 / 16 is 17 and raises.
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
            // With onlyvisible, an index that has no column is skipped; without it, the index goes
            // to SetSelCol, which raises outside the bits.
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

// An empty range gives -1. Indexes are checked as they are reached, so a bad one beyond the first
// selected column does not raise.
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
    // Both bits are read before either is written, so a bad index raises with nothing changed.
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
