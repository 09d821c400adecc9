#pragma once
// The rows selected in a grid with several selected rows: a hash table of the dataset's
// bookmarks with the record number of each row, a walk over the selection in record order, and
// a bit per column for column selections. The list reaches the dataset through the grid's data
// link; bookmarks are equal when the dataset's comparison says so. Each bucket keeps its chain
// in one block, in the order the rows were added, so that a lookup reads it at memory speed.
#include "package/dataset/ZpDataset.h"
#include "platform/Component.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomCoolDBGrid;

// One selected row.
struct THashEl
{
    TBookmark bookmark;
    int32_t recno = 0;
    // The bookmark's whole 32-bit hash: rows whose hashes differ are not asked of the dataset.
    uint32_t hash = 0;
};
using PHashEl = THashEl *;

inline constexpr int cBookmarkHashSize = 1021;
// One chain per bucket, oldest first.
using THashChain = std::vector<THashEl>;
using THashArray = std::array<THashChain, cBookmarkHashSize>;

class TBookmarkList : public TObject
{
    ZP_CLASSNAME(TBookmarkList)
public:
    // The columns the bit array holds (0 .. 271).
    static constexpr int MaxSelCols = 272;

    explicit TBookmarkList(TCustomCoolDBGrid *aGrid);
    ~TBookmarkList() override;
    TBookmarkList(const TBookmarkList &) = delete;
    TBookmarkList &operator=(const TBookmarkList &) = delete;

    TCustomCoolDBGrid *Grid() const { return FGrid; }
    // The grid's dataset opened or closed; Clearb empties the list first.
    void LinkActive(bool Value, bool Clearb);
    bool IsLinkActive() const { return FLinkActive; }
    // Empties the selection and the column bits (a pending select-all included).
    void Clear();
    // Clears the column bits and lets the dataset's controls redraw; no row leaves the list.
    void Delete();
    int Count() const { return FAllPending ? FPendingCount : FHashCount; }

    // Select-all without the walk: the list, empty, stands for all AllCount rows of DataSet,
    // which announces its changes, and Fill (the walk that marks each row) runs only when an
    // entry must be read or changed, or before the dataset's rows change. Until Fill runs, Count
    // is AllCount and the current row reads as selected; afterwards the list is what the walk
    // at select-all would have made. The list listens to the linked dataset from the link's
    // activation (or from here) until the link changes.
    void SetAllSelectedPending(int AllCount, std::function<void()> Fill, TZpDataSet *DataSet);
    bool AllSelectedPending() const { return FAllPending; }
    // Runs a pending walk; nothing otherwise.
    void FillPending();

    // The bookmark of the current record; "<class>: DataSetClosed" while the link is inactive.
    TBookmark CurrentRow();
    // The dataset's comparison; 0: the same row.
    int Compare(const TBookmark &Item1, const TBookmark &Item2);
    bool CurrentRowSelected();
    // Selects or unselects the current record (its record number kept for the ordered walk).
    void SetCurrentRowSelected(bool Value);
    bool IsRowSelected(const TBookmark &rowBook);

    // The bucket of a bookmark: h := h * 32 + byte over its bytes (32 bits), modulo 1021.
    static int Hash_Bucket(const TBookmark &Bookmark);
    static uint32_t Hash_Value(const TBookmark &Bookmark);
    bool Hash_Find(const TBookmark &vstup);
    // Appends an element to the bucket's chain (a negative bucket is computed); no check for
    // an equal bookmark.
    void Hash_Add(const TBookmark &Bookmark, int recno, int bucket = -1);
    // Unlinks the first element of the chain that compares equal; nothing when none does.
    void Hash_Del(const TBookmark &Bookmark, int bucket = -1);

    // The walk in table order, bucket by bucket.
    void HashItems_First();
    void HashItems_Next();
    TBookmark HashItems_GetBookMark() const;
    bool HashItems_Eof() const { return FCursorIdx < 0; }

    // The walk in record-number order: a snapshot taken by Items_First, valid until the
    // selection changes. "<class>: Items_First" when the table and its count disagree.
    void Items_First();
    void Items_Next();
    void Items_Prior();
    bool Items_Eof() const { return FItemsPos < 0; }
    // Only while not Items_Eof.
    TBookmark Items_GetBookMark() const;

    // Column bits; an index outside 0 .. 271 raises "<class>: Mnoho sloupcu!".
    void SetSelCol(int colidx);
    void ClearSelCol(int colidx);
    bool SelCol(int colidx) const;
    void ClearSelCols();
    // Sets fromidx .. toidx (only the visible columns with onlyvisible); "<class>: Grid nil"
    // without a grid.
    void SetSelColsRange(int fromidx, int toidx, bool onlyvisible);
    bool SelColInRange(int fromidx, int toidx) const;
    // The lowest / highest selected column of the range, -1 when none.
    int MinSelColIdx(int fromidx, int toidx) const;
    int MaxSelColIdx(int fromidx, int toidx) const;
    // Exchanges two columns' bits (columns moved).
    void SwapSelCol(int colidx, int colidx2);

private:
    TZpDataSet *DataSet() const;
    void ListenTo(TZpDataSet *DS);
    void CheckColIdx(int colidx) const;
    void ClearItems();
    // The position of an equal bookmark in its bucket's chain, -1 when none.
    int FindEl(const TBookmark &Bookmark, uint32_t Hash);
    void SkipEmptyBuckets();

    TCustomCoolDBGrid *FGrid;
    bool FLinkActive = false;
    std::array<uint16_t, 17> FSelColBitArray{};
    THashArray FHashArray{};
    bool FChainsUsed = false;
    int FHashCount = 0;
    int FCursorBucket = 0;
    int FCursorIdx = -1;
    // The ordered walk: a copy of the rows, so that it stays readable after the selection
    // changed (though no longer current).
    struct TItem
    {
        int32_t recno;
        TBookmark bookmark;
    };
    std::vector<TItem> FItems;
    int FItemsPos = -1;
    bool FAllPending = false;
    int FPendingCount = 0;
    std::function<void()> FPendingFill;
    // The announcements of the linked dataset, heard since the first pending select-all.
    std::shared_ptr<void> FRowsListener;
    TZpDataSet *FListenedDataSet = nullptr;
};
