/*
 * Declares the data and calls by which the rows of a dataset are reached in sorted order. An index
 * keeps raw row pointers in FRecs and its key in FFieldList; the collection pairs FSelectedIndex
 * with a single FPosition, so a position has meaning only together with the row list it was taken
 * from. Row events are declared on both classes under the same names, and the private Notify takes
 * a callback of the shape of the index-level handlers: one index in, an int out. The definitions
 * class keeps a pointer to the collection that it maps its entries onto.
 */
#pragma once
// Indexes of the messaging dataset: sorted lists of row references, ordered by one or more
// fields with per-field descending and case-insensitive flags and a tie-break on the bookmark.
// The collection holds the cursor and keeps every maintained index up to date as rows are
// inserted, edited and deleted.
#include "platform/Collections.h"
#include "package/dataset/ZpDatasetIndexDefs.h"
#include "package/dataset/ZpDataset.h"
#include "platform/Sets.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TStream;
class TZpField;
class TRudeDBListItem;
class TRudeIOCustomDataset;
class TRudeIOIndexes;

enum TRudeIOIndexOption : std::uint8_t { ioPrimary, ioUnique, ioDescending, ioCaseInsensitive, ioNonMaintained };
using TRudeIOIndexOptions = TSet<TRudeIOIndexOption>;
enum TRudeIOIndexStatus : std::uint8_t { isActual, isUpdating, isHasCalcs };
using TRudeIOIndexStatuses = TSet<TRudeIOIndexStatus>;
enum TRudeIOLocateOption : std::uint8_t { loNearest, loFiltered, loEnd };
using TRudeIOLocateOptions = TSet<TRudeIOLocateOption>;
// Nearest, filtered and end also exist as locate options, but under other values: loNearest is 0
// while crNearest is 3, and loEnd is 2 while crEnd is 6. One set must therefore be translated flag
// by flag into the other, not cast.
enum TRudeIOIndexCompareRecOption : std::uint8_t {
    crDescending, crPartial, crCaseInsensitive, crNearest, crUseBookmark, crFiltered, crEnd, crExclRec
};
using TRudeIOIndexCompareRecOptions = TSet<TRudeIOIndexCompareRecOption>;
enum TRudeIOIndexReason : std::uint8_t { irNone, irDefinition, irMaintenance, irSelected, irDeleted };

class TRudeIOIndex;
using TRudeIOIndexChangeEvent = std::function<void(TRudeIOIndex *Index, TRudeIOIndexReason Reason)>;

inline const QString RudeDefaultIndexName = QStringLiteral("__ASTAIO__DEFAULT");

class TRudeIOIndex : public TCollectionItem
{
    ZP_CLASSNAME(TRudeIOIndex)
public:
    explicit TRudeIOIndex(TCollection *Collection);
    ~TRudeIOIndex() override;

    // These are plain pointers, so clearing or reordering the vector neither frees nor copies a
    // row. A row that is freed elsewhere must leave this list first, or its entry dangles.
    std::vector<TRudeDBListItem *> FRecs;
    QString FName;
    QString FFields;
    QString FDescendings;
    QString FCaseInsensitives;
    // The name is a value of its own beside a plain pointer to the field, so it stays readable
    // after the field object is gone; the pointer doesn't.
    std::vector<std::pair<QString, TZpField *>> FFieldList;
    TRudeIOIndexOptions FOptions = TRudeIOIndexOptions{ioNonMaintained};
    TRudeIOIndexStatuses FStatuses;
    // -1 lies outside the positions of FRecs, which start at 0, so the initial value can't be
    // mistaken for a row.
    std::int32_t FUpdatingRecordIndex = -1;
    std::int32_t FUpdateCount = 0;

    TRudeIOIndexes *Indexes() const;
    TRudeIOCustomDataset *GetDataSet() const;
    void Changing(TRudeIOIndexReason Reason);
    void Changed(TRudeIOIndexReason Reason);
    void BeginUpdate();
    void EndUpdate();

    const QString &Name() const { return FName; }
    void SetName(const QString &Value);
    const QString &Fields() const { return FFields; }
    void SetFields(const QString &Value);
    // An index without field names is one ordered by bookmark. The mode has no flag of its own, so
    // emptying or filling FFields switches it as well.
    bool GetByBookmark() const { return FFields.isEmpty(); }
    void SetByBookmark(bool Value);
    void SetDescendings(const QString &Value);
    void SetCaseInsensitives(const QString &Value);
    TRudeIOIndexOptions Options() const { return FOptions; }
    void SetOptions(TRudeIOIndexOptions Value);
    bool GetActive() const;
    void SetActive(bool Value);
    bool GetActual() const { return FStatuses.Contains(isActual); }
    // ioPrimary alone is enough to count as unique. Code that needs to know about uniqueness has
    // to ask here and not look for ioUnique by itself.
    bool GetUnique() const { return FOptions.Contains(ioPrimary) || FOptions.Contains(ioUnique); }

    void FieldsDefined();
    void FieldsUnDefined();
    int GetCount() const { return int(FRecs.size()); }
    // The position isn't checked and must lie from 0 to GetCount() - 1; with three rows that is 0
    // to 2. GetFieldNames and GetFieldObj have the same precondition against GetFieldCount().
    TRudeDBListItem *GetRecords(int Position) const { return FRecs[size_t(Position)]; }
    int GetFieldCount() const { return int(FFieldList.size()); }
    QString GetFieldNames(int Position) const { return FFieldList[size_t(Position)].first; }
    TZpField *GetFieldObj(int Position) const { return FFieldList[size_t(Position)].second; }

    void Clear();
    void EmptyRecs();
    void AddRecords();
    void Rebuild();
    void UpToDate();
    int CompareRecs(const TRudeDBListItem *A, const TRudeDBListItem *B, int FieldCount,
                    TRudeIOIndexCompareRecOptions Options) const;
    void Sort();
    int LocateRecord(const TRudeDBListItem *Key, int FieldCount, TRudeIOLocateOptions Options,
                     TZpLocateOptions DSOptions, int &Position) const;
    int LocateByBookmark(std::int32_t Bookmark, TRudeIOLocateOptions Options, TZpLocateOptions DSOptions,
                         int &Position) const;

    int RecordInserting(TRudeDBListItem *Row);
    int RecordInserted(TRudeDBListItem *Row);
    int RecordUpdating(TRudeDBListItem *Row);
    int RecordCheckUpdate(TZpField *Field);
    int RecordUpdated(TRudeDBListItem *Row);
    int RecordCancel(TRudeDBListItem *Row);
    int RecordDeleted(TRudeDBListItem *Row);

    bool GetSelected() const;
    void SetSelected(bool Value);
    void Assign(TPersistent *Source) override;
    void SaveToStream(TStream *Stream) const;
    void LoadFromStream(TStream *Stream);

protected:
    QString GetDisplayName() const override;

private:
    void SplitFields();
    bool FieldFlag(const QString &Flags, int Position) const;
    int InsertSorted(TRudeDBListItem *Row);
};

class TRudeIOIndexes : public TOwnedCollection
{
    ZP_CLASSNAME(TRudeIOIndexes)
public:
    explicit TRudeIOIndexes(TRudeIOCustomDataset *Owner);

    TRudeIOCustomDataset *FDataSet;
    std::int32_t FSelectedIndex = -1;
    std::int32_t FPosition = 0;
    bool FActive = true;
    bool FBMKActive = false;
    std::int32_t FBmk = -1;
    TRudeIOIndexChangeEvent FOnChanging;
    TRudeIOIndexChangeEvent FOnChanged;

    // The cast is unchecked and relies on the items of this collection being TRudeIOIndex objects.
    TRudeIOIndex *GetIndex(int Position) const { return static_cast<TRudeIOIndex *>(Items(Position)); }
    // The base class must be named here: a plain Add() would find this method again and recurse
    // without end.
    TRudeIOIndex *Add() { return static_cast<TRudeIOIndex *>(TCollection::Add()); }
    bool IsOrdered() const { return GetSelectedIndex() != nullptr; }
    void SetActive(bool Value);
    TRudeIOIndex *FindIndex(const QString &Name) const;
    TRudeIOIndex *IndexByName(const QString &Name) const;
    TRudeIOIndex *IndexSure(const QString &Name);
    TRudeIOIndex *IndexForFields(const QString &FieldNames, TRudeIOIndexOptions Options, int &MatchingFields,
                                 int Activity) const;
    TRudeIOIndex *GetSelectedIndex() const;
    QString GetSelectedIndexName() const;
    QString GetSelectedIndexFields() const;
    void SetSelectedIndexNo(int Position, bool Force);
    void SetSelectedIndexName(const QString &Name);
    void SetSelectedIndexFields(const QString &Fields);

    int GetRecsCount() const;
    // FPosition starts at 0 even when there are no rows, so this test belongs before a row is read
    // at it. With a count of 0 nothing passes; with a count of 3 positions 0 to 2 pass and 3
    // doesn't.
    bool GetIsPositionValid() const { return FPosition >= 0 && FPosition < GetRecsCount(); }
    TRudeDBListItem *GetRec() const;
    std::int32_t GetBookmark() const;
    void SetBookmark(std::int32_t Bookmark);
    void SetPosition(int Position);
    // Being const, this can't assign FPosition; the place found goes back through Position, and
    // moving the cursor is left to the caller.
    int LocateByBookmark(std::int32_t Bookmark, TRudeIOLocateOptions Options, TZpLocateOptions DSOptions,
                         int &Position) const;
    int LocateRecord(const TRudeDBListItem *Key, const QString &FieldNames, TRudeIOLocateOptions Options,
                     TZpLocateOptions DSOptions, int &Position) const;

    void RecordCancel(TRudeDBListItem *Row);
    void RecordDeleted(TRudeDBListItem *Row);
    void RecordInserting(TRudeDBListItem *Row);
    void RecordInserted(TRudeDBListItem *Row);
    void RecordUpdating(TRudeDBListItem *Row);
    void RecordUpdated(TRudeDBListItem *Row);
    void RecordCheckUpdate(TZpField *Field);
    void Rebuild();
    void UpToDate();
    void FieldsDefined();
    void FieldsUnDefined();
    void DBListDestroyed();
    void EmptyRecs();
    void IndexChanging(TRudeIOIndex *Index, TRudeIOIndexReason Reason);
    void IndexChanged(TRudeIOIndex *Index, TRudeIOIndexReason Reason);
    void SaveToStream(TStream *Stream) const;
    void LoadFromStream(TStream *Stream);
    // Walks an index section without taking anything from it and puts the stream back;
    // raises EReadError when the section is there but damaged.
    static void CheckSection(TStream *Stream);

private:
    void Notify(const std::function<int(TRudeIOIndex *)> &Op);
};

class TRudeIOIndexDefs : public TZpIndexDefs
{
    ZP_CLASSNAME(TRudeIOIndexDefs)
public:
    TRudeIOIndexDefs(TRudeIOCustomDataset *DataSet, TRudeIOIndexes *Indexes);
    // Maps the definitions onto indexes.
    void DoUpdate();
    void Update(TCollectionItem *Item) override; // runs DoUpdate after every change

    TRudeIOIndexes *FIndexes;
    bool FSelfUpdating = false;
};
