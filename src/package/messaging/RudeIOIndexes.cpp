/*
 * Keeps sorted lists of row pointers for an in-memory dataset and translates a cursor position
 * into a row of the current order. The collection holds the selected index, the cursor position
 * and a remembered bookmark; with no index selected, the order is that of the dataset's own list.
 * Row edits reach each index through the collection: the old place is noted first, then touched
 * key fields, and only then is the row moved. Other changes run between a changing and a changed
 * notice, which save and restore the cursor by bookmark. The indexes can also be streamed, or
 * mirrored from a set of index definitions.
 */
#include "package/messaging/RudeIOIndexes.h"

#include "package/messaging/RudeIODBList.h"
#include "package/messaging/RudeIODataset.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <algorithm>

namespace {
[[noreturn]] void IndexError(const QString &Text) { throw EZpDatabaseError(Text); }

// The index stream form: 32-bit little-endian integers, texts as a count and 8-bit bytes.
void PutInt(TStream *S, std::int32_t V) { S->WriteData(V); }
// The count is that of the converted 8-bit bytes, not of the characters in Text, because GetText
// reads exactly that many bytes back.
void PutText(TStream *S, const QString &Text)
{
    const QByteArray b = ToAnsi(Text);
    PutInt(S, std::int32_t(b.size()));
    S->WriteBytes(b);
}
std::int32_t GetInt(TStream *S)
{
    std::int32_t v;
    S->ReadData(v);
    return v;
}
QString GetText(TStream *S)
{
    const std::int32_t n = GetInt(S);
    // The count is checked against the bytes left before reading, so a damaged length raises
    // EReadError rather than requesting an impossible block.
    if (n < 0 || n > S->Size() - S->Position())
        throw EReadError(QStringLiteral("Stream read error"));
    return FromAnsi(S->ReadBytes(n));
}
} // namespace

// --- TRudeIOIndex ---

TRudeIOIndex::TRudeIOIndex(TCollection *Collection) : TCollectionItem(Collection) {}

TRudeIOIndex::~TRudeIOIndex() = default;

// The cast relies on items being created by TRudeIOIndexes; an item without a collection gives
// null, which the callers test.
TRudeIOIndexes *TRudeIOIndex::Indexes() const { return static_cast<TRudeIOIndexes *>(Collection()); }

TRudeIOCustomDataset *TRudeIOIndex::GetDataSet() const { return Indexes() ? Indexes()->FDataSet : nullptr; }

QString TRudeIOIndex::GetDisplayName() const { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }

// Silent while an update is open, so nested steps do not each save and restore the cursor.
void TRudeIOIndex::Changing(TRudeIOIndexReason Reason)
{
    if (FUpdateCount == 0 && Indexes())
        Indexes()->IndexChanging(this, Reason);
}

void TRudeIOIndex::Changed(TRudeIOIndexReason Reason)
{
    if (FUpdateCount == 0 && Indexes())
        Indexes()->IndexChanged(this, Reason);
}

void TRudeIOIndex::BeginUpdate()
{
    // Announced before the counter rises: the outermost call gets through, while nested ones find
    // the counter above zero and stay silent.
    Changing(irMaintenance);
    ++FUpdateCount;
}

void TRudeIOIndex::EndUpdate()
{
    // Lowered before the notice, so only the end of the outermost update is announced. The test
    // keeps a surplus call from driving the counter below zero.
    if (FUpdateCount > 0)
        --FUpdateCount;
    Changed(irMaintenance);
}

void TRudeIOIndex::SetName(const QString &Value)
{
    Changing(irDefinition);
    FName = Value;
    Changed(irDefinition);
}

// Leaves the field pointers null; FieldsDefined looks them up later. The loop ends because
// ExtractFieldName moves the one-based pos past each name, and empty names are dropped.
void TRudeIOIndex::SplitFields()
{
    FFieldList.clear();
    int pos = 1;
    while (pos <= FFields.size()) {
        const QString name = ExtractFieldName(FFields, pos);
        if (!name.isEmpty())
            FFieldList.emplace_back(name, nullptr);
    }
}

void TRudeIOIndex::SetFields(const QString &Value)
{
    if (Value == FFields)
        return;
    Changing(irDefinition);
    FFields = Value;
    // Splitting discards the old field pointers, so FieldsDefined must follow to bind the new
    // names and, if the index is active, sort again.
    SplitFields();
    FieldsDefined();
    Changed(irDefinition);
}

// Bookmark order is expressed by having no fields, so true empties the field list. False does
// nothing, as there are no fields to go back to.
void TRudeIOIndex::SetByBookmark(bool Value)
{
    if (Value)
        SetFields(QString());
}

void TRudeIOIndex::SetDescendings(const QString &Value)
{
    if (Value == FDescendings)
        return;
    Changing(irDefinition);
    FDescendings = Value;
    Changed(irDefinition);
}

void TRudeIOIndex::SetCaseInsensitives(const QString &Value)
{
    if (Value == FCaseInsensitives)
        return;
    Changing(irDefinition);
    FCaseInsensitives = Value;
    Changed(irDefinition);
}

void TRudeIOIndex::SetOptions(TRudeIOIndexOptions Value)
{
    if (Value == FOptions)
        return;
    Changing(irDefinition);
    FOptions = Value;
    // GetActive already sees the new options here, so clearing ioNonMaintained leads straight to a
    // rebuild.
    if (GetActive()) {
        try {
            Rebuild();
        } catch (...) {
            // A failed rebuild, such as duplicates under a new unique option, switches the index
            // off instead of leaving it active with an unusable list. The exception still reaches
            // the caller.
            FOptions.Include(ioNonMaintained);
            FStatuses.Exclude(isActual);
            Changed(irDefinition);
            throw;
        }
    } else {
        FStatuses.Exclude(isActual);
    }
    Changed(irDefinition);
}

// Needs maintenance switched on and an active collection; for bookmark order FBMKActive also
// suffices. An index with fields must be bound as well, and testing the first pointer is enough
// because FieldsDefined binds from the front.
bool TRudeIOIndex::GetActive() const
{
    if (FOptions.Contains(ioNonMaintained) || !Indexes())
        return false;
    if (!(Indexes()->FActive || (GetByBookmark() && Indexes()->FBMKActive)))
        return false;
    return GetByBookmark() || (!FFieldList.empty() && FFieldList.front().second != nullptr);
}

// Being active is stored as the absence of ioNonMaintained. Going through SetOptions makes
// switching on rebuild the list.
void TRudeIOIndex::SetActive(bool Value)
{
    TRudeIOIndexOptions o = FOptions;
    if (Value)
        o.Exclude(ioNonMaintained);
    else
        o.Include(ioNonMaintained);
    SetOptions(o);
}

void TRudeIOIndex::FieldsDefined()
{
    // A bound first field means the work is done, so repeated calls do not rebuild again.
    if (FFieldList.empty() || FFieldList.front().second)
        return;
    TRudeIOCustomDataset *ds = GetDataSet();
    // Without dataset fields the names stay unbound, and a later call can finish the job.
    if (!ds || ds->FieldCount() == 0)
        return;
    FStatuses.Exclude(isHasCalcs);
    for (auto &f : FFieldList)
        f.second = ds->FieldByName(f.first);
    // Asked only after binding, since an index with fields cannot be active before its first
    // pointer is set.
    if (GetActive())
        Rebuild();
    else
        FStatuses.Exclude(isActual);
}

// Drops pointers that could outlive the field objects. The names stay, so FieldsDefined can bind
// them again, and until then an index with fields counts as inactive.
void TRudeIOIndex::FieldsUnDefined()
{
    for (auto &f : FFieldList)
        f.second = nullptr;
}

// Forgets the row pointers only; the rows themselves are not freed here.
void TRudeIOIndex::Clear()
{
    Changing(irMaintenance);
    FRecs.clear();
    FStatuses.Exclude(isActual);
    Changed(irMaintenance);
}

void TRudeIOIndex::EmptyRecs()
{
    // With irDeleted the collection does not save the cursor's bookmark, as an emptied list has no
    // row to return to.
    Changing(irDeleted);
    FRecs.clear();
    FStatuses.Exclude(isActual);
    Changed(irDeleted);
    Changing(irMaintenance);
    Changed(irMaintenance);
}

void TRudeIOIndex::AddRecords()
{
    TRudeIOCustomDataset *ds = GetDataSet();
    if (!ds)
        return;
    // All rows are fetched before the list is copied, otherwise the index would lack those not yet
    // loaded.
    ds->FetchAll();
    Changing(irMaintenance);
    if (TRudeDBList *list = ds->RudeList()) {
        FRecs.clear();
        FRecs.reserve(size_t(list->Count()));
        for (int i = 0; i < list->Count(); ++i)
            FRecs.push_back(list->GetFieldItem(i));
        // The rows are in list order at this point. Rebuild marks the index actual only after Sort
        // has succeeded.
        FStatuses.Exclude(isActual);
    }
    Changed(irMaintenance);
}

void TRudeIOIndex::Rebuild()
{
    // Folds the notices of Clear, AddRecords and Sort into one pair, so the cursor is restored
    // once, in the finished order. Both exits must call EndUpdate or the index would stay silent
    // for good.
    BeginUpdate();
    try {
        Clear();
        TRudeIOCustomDataset *ds = GetDataSet();
        if (ds && ds->Active()) {
            AddRecords();
            Sort();
            FStatuses.Include(isActual);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TRudeIOIndex::UpToDate()
{
    if (!GetActual())
        Rebuild();
}

// Flags holds one character per field, and a non-blank one sets the flag. With " 1" position 0 is
// off, position 1 is on, and position 2 is off because it lies past the end.
bool TRudeIOIndex::FieldFlag(const QString &Flags, int Position) const
{
    return Position < Flags.size() && Flags.at(Position) != QLatin1Char(' ');
}

// Returns -1, 0 or 1 for A before, equal to or after B in index order. The first differing field
// decides; a negative FieldCount compares all fields, and a smaller count compares only the
// leading ones.
int TRudeIOIndex::CompareRecs(const TRudeDBListItem *A, const TRudeDBListItem *B, int FieldCount,
                              TRudeIOIndexCompareRecOptions Options) const
{
    int r = 0;
    if (!GetByBookmark()) {
        TRudeIOCustomDataset *ds = GetDataSet();
        const int n = FieldCount < 0 ? GetFieldCount() : std::min(FieldCount, GetFieldCount());
        for (int i = 0; i < n && r == 0; ++i) {
            TZpField *f = FFieldList[size_t(i)].second;
            // A field not bound yet is looked up by name, without storing the result in this const
            // method.
            if (!f)
                f = ds->FieldByName(FFieldList[size_t(i)].first);
            const bool ci = Options.Contains(crCaseInsensitive) || FieldFlag(FCaseInsensitives, i);
            r = ds->CompareField(f, A, B, Options.Contains(crPartial), ci);
            if (r != 0 && FieldFlag(FDescendings, i))
                r = -r;
        }
    }
    // The bookmark breaks ties, so rows with equal keys still get a definite order. Comparing
    // instead of subtracting avoids integer overflow.
    if (r == 0 && (Options.Contains(crUseBookmark) || GetByBookmark()))
        r = A->FBookMark < B->FBookMark ? -1 : (A->FBookMark > B->FBookMark ? 1 : 0);
    // Applied last, so it reverses the tie-break too: with equal keys, bookmarks 3 and 7 give -1,
    // which becomes 1, and 7 comes first. Per-field flags in FDescendings take the place of this
    // overall reversal.
    if (Options.Contains(crDescending) && FDescendings.isEmpty())
        r = -r;
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void TRudeIOIndex::Sort()
{
    if (FRecs.size() < 2)
        return;
    TRudeIOIndexCompareRecOptions o{crUseBookmark};
    if (FOptions.Contains(ioDescending))
        o.Include(crDescending);
    if (FOptions.Contains(ioCaseInsensitive))
        o.Include(crCaseInsensitive);
    Changing(irMaintenance);
    // A merge sort: the tolerant comparisons of doubles are not transitive, which must not
    // make the sort run off the list.
    std::stable_sort(FRecs.begin(), FRecs.end(),
              [&](const TRudeDBListItem *a, const TRudeDBListItem *b) { return CompareRecs(a, b, -1, o) < 0; });
    Changed(irMaintenance);
    // Sorting puts equal keys side by side, so comparing neighbours finds duplicates. The bookmark
    // must be left out here: keys 5 and 5 with bookmarks 1 and 2 compare as -1 with it and as 0
    // without it.
    if (GetUnique()) {
        o.Exclude(crUseBookmark);
        for (size_t i = 1; i < FRecs.size(); ++i)
            if (CompareRecs(FRecs[i - 1], FRecs[i], -1, o) == 0)
                IndexError(QStringLiteral("Duplicate record in unique index %1(%2)").arg(FName, FFields));
    }
}

// Binary search, so FRecs must be sorted by this index. Returns 0 with the position of a match,
// else 1. Position is then -1, unless loNearest asks for a neighbouring place in a list that is
// not empty.
int TRudeIOIndex::LocateRecord(const TRudeDBListItem *Key, int FieldCount, TRudeIOLocateOptions Options,
                               TZpLocateOptions DSOptions, int &Position) const
{
    Position = -1;
    const int count = GetCount();
    if (count == 0)
        return 1;
    TRudeIOIndexCompareRecOptions o;
    if (FOptions.Contains(ioDescending))
        o.Include(crDescending);
    if (DSOptions.Contains(loCaseInsensitive) || FOptions.Contains(ioCaseInsensitive))
        o.Include(crCaseInsensitive);
    if (DSOptions.Contains(loPartialKey))
        o.Include(crPartial);
    const bool nearest = Options.Contains(loNearest);
    int l = 0, r = count - 1, probe = 0;
    bool found = false;
    while (l <= r) {
        // Rounds up; the loop still ends because each miss moves l or r past the probe.
        probe = (l + r + 1) / 2;
        const int c = CompareRecs(Key, FRecs[size_t(probe)], FieldCount, o);
        if (c == 0) {
            found = true;
            break;
        }
        if (c < 0)
            r = probe - 1;
        else
            l = probe + 1;
    }
    if (!found) {
        if (!nearest)
            return 1;
        // The last probe may lie on either side of the gap, so the loops below settle on one side.
        int p = probe;
        // Descending stops at the last row before the key. For 25 in 40, 30, 20, 10 the probes are
        // 2 and 1, and the result is 1, the place of 30. A key ahead of all rows gives -1.
        if (o.Contains(crDescending)) {
            while (p >= 0 && p < count && CompareRecs(Key, FRecs[size_t(p)], FieldCount, o) < 0)
                --p;
        } else {
            // Ascending stops at the first row not before the key. For 25 in 10, 20, 30, 40 the
            // probes are 2 and 1, then one step gives 2, the place of 30. A key beyond all rows
            // gives count.
            while (p >= 0 && p < count && CompareRecs(Key, FRecs[size_t(p)], FieldCount, o) > 0)
                ++p;
        }
        Position = p;
        return 1;
    }
    // The probe can hit the middle of a run of equal keys, so it is moved to one end. In 5, 7, 7,
    // 7, 9 a search for 7 hits position 2; loEnd yields 3, otherwise 1.
    int p = probe;
    if (Options.Contains(loEnd)) {
        while (p + 1 < count && CompareRecs(Key, FRecs[size_t(p + 1)], FieldCount, o) == 0)
            ++p;
    } else {
        while (p > 0 && CompareRecs(Key, FRecs[size_t(p - 1)], FieldCount, o) == 0)
            --p;
    }
    Position = p;
    return 0;
}

// A linear scan, as the rows are generally ordered by fields rather than by bookmark. The results
// follow LocateRecord: 0 when found, 1 with Position -1 when not.
int TRudeIOIndex::LocateByBookmark(std::int32_t Bookmark, TRudeIOLocateOptions, TZpLocateOptions,
                                   int &Position) const
{
    for (size_t i = 0; i < FRecs.size(); ++i)
        if (FRecs[i]->FBookMark == Bookmark) {
            Position = int(i);
            return 0;
        }
    Position = -1;
    return 1;
}

int TRudeIOIndex::InsertSorted(TRudeDBListItem *Row)
{
    int pos = -1;
    const int res = LocateRecord(Row, -1, TRudeIOLocateOptions{loNearest, loEnd}, TZpLocateOptions(), pos);
    // Raised before FRecs is touched, which RecordUpdated relies on when it puts the row back.
    if (res == 0 && GetUnique())
        IndexError(QStringLiteral("Violation of unique index %1(%2)").arg(FName, FFields));
    // For a descending index LocateRecord returned the last row before the new one, so the
    // insertion point is one further. A result of -1 becomes 0, the front of the list.
    if (FOptions.Contains(ioDescending))
        ++pos;
    // Covers the empty list and a key beyond the last row.
    if (pos < 0 || pos >= GetCount()) {
        FRecs.push_back(Row);
        return GetCount() - 1;
    }
    FRecs.insert(FRecs.begin() + pos, Row);
    return pos;
}

int TRudeIOIndex::RecordInserting(TRudeDBListItem *)
{
    // A change noted while inserting must not follow the row into its next edit.
    FStatuses.Exclude(isUpdating);
    FUpdatingRecordIndex = -1;
    return -1;
}

int TRudeIOIndex::RecordInserted(TRudeDBListItem *Row)
{
    FStatuses.Exclude(isUpdating);
    TRudeIOCustomDataset *ds = GetDataSet();
    if (!GetActive() || !ds || !ds->Active()) {
        // An index that is not maintained skips the row and is only marked as out of date, so
        // UpToDate will rebuild it.
        FStatuses.Exclude(isActual);
        return -1;
    }
    return InsertSorted(Row);
}

// Notes where the row stands before the edit, so that RecordUpdated can find it quickly and
// RecordCancel can report it. FRecs itself stays unchanged.
int TRudeIOIndex::RecordUpdating(TRudeDBListItem *Row)
{
    TRudeIOCustomDataset *ds = GetDataSet();
    FUpdatingRecordIndex = -1;
    FStatuses.Exclude(isUpdating);
    if (GetActive() && ds && ds->Active()) {
        auto it = std::find(FRecs.begin(), FRecs.end(), Row);
        if (it != FRecs.end()) {
            FUpdatingRecordIndex = int(it - FRecs.begin());
            return FUpdatingRecordIndex;
        }
    }
    FStatuses.Exclude(isActual);
    return -1;
}

// Only notes that a key field was touched; the row moves later, in RecordUpdated. An unbound entry
// is matched by name, ignoring case.
int TRudeIOIndex::RecordCheckUpdate(TZpField *Field)
{
    for (const auto &f : FFieldList)
        if (f.second == Field || (f.second == nullptr && Field && f.first.compare(Field->FieldName(), Qt::CaseInsensitive) == 0)) {
            FStatuses.Include(isUpdating);
            break;
        }
    return -1;
}

int TRudeIOIndex::RecordUpdated(TRudeDBListItem *Row)
{
    // If no key field was touched the row keeps its place, and -1 leaves the cursor alone.
    // isHasCalcs forces the move even without a noted change.
    if (!FStatuses.Contains(isUpdating) && !FStatuses.Contains(isHasCalcs))
        return -1;
    FStatuses.Exclude(isUpdating);
    TRudeIOCustomDataset *ds = GetDataSet();
    if (!GetActive() || !ds || !ds->Active()) {
        FStatuses.Exclude(isActual);
        return -1;
    }
    int old = FUpdatingRecordIndex;
    // Other rows may have come or gone since RecordUpdating, so the remembered place counts only
    // if it still holds this row; otherwise the list is searched.
    if (old < 0 || old >= GetCount() || FRecs[size_t(old)] != Row) {
        auto it = std::find(FRecs.begin(), FRecs.end(), Row);
        old = it == FRecs.end() ? -1 : int(it - FRecs.begin());
    }
    // The row must be out before the search, or a unique index would find the row itself and
    // report a violation.
    if (old >= 0)
        FRecs.erase(FRecs.begin() + old);
    try {
        const int pos = InsertSorted(Row);
        FUpdatingRecordIndex = -1;
        return pos;
    } catch (...) {
        // When the insertion is refused the row returns to its former place, so the index does not
        // lose it.
        if (old >= 0)
            FRecs.insert(FRecs.begin() + old, Row);
        throw;
    }
}

// The row never left its place during the edit, so nothing is moved back. The remembered position
// goes to Notify, which returns the cursor there if this index is selected.
int TRudeIOIndex::RecordCancel(TRudeDBListItem *)
{
    const int pos = FUpdatingRecordIndex;
    FUpdatingRecordIndex = -1;
    FStatuses.Exclude(isUpdating);
    return pos;
}

int TRudeIOIndex::RecordDeleted(TRudeDBListItem *Row)
{
    TRudeIOCustomDataset *ds = GetDataSet();
    if (!ds || !ds->Active()) {
        FRecs.clear();
        FStatuses.Exclude(isActual);
        return -1;
    }
    // Done without asking GetActive, so that even an index that is not maintained drops its
    // pointer to the deleted row.
    auto it = std::find(FRecs.begin(), FRecs.end(), Row);
    if (it == FRecs.end()) {
        FStatuses.Exclude(isActual);
        return -1;
    }
    int pos = int(it - FRecs.begin());
    FRecs.erase(it);
    // The cursor takes the row that moved up, or the new last one: deleting position 2 of three
    // rows gives 1. Deleting the only row gives -1.
    if (pos >= GetCount())
        pos = GetCount() - 1;
    return pos;
}

bool TRudeIOIndex::GetSelected() const { return Indexes() && Indexes()->GetSelectedIndex() == this; }

void TRudeIOIndex::SetSelected(bool Value)
{
    if (!Indexes())
        return;
    // Deselecting acts only if this index is the selected one, so it cannot cancel the selection
    // of another.
    if (Value)
        Indexes()->SetSelectedIndexNo(Index(), false);
    else if (GetSelected())
        Indexes()->SetSelectedIndexNo(-1, false);
}

// The rows are not copied, since they belong to the source's dataset; the setters rebuild from the
// target's own dataset where the index is active.
void TRudeIOIndex::Assign(TPersistent *Source)
{
    if (auto *src = dynamic_cast<TRudeIOIndex *>(Source)) {
        SetName(src->FName);
        SetFields(src->FFields);
        SetOptions(src->FOptions);
        return;
    }
    TCollectionItem::Assign(Source);
}

// Rows are written as bookmarks, because pointers mean nothing when read back. LoadFromStream and
// CheckSection step through the same sequence and must change with it. An index named A on field B
// with two rows takes 16 + 5 + 5 + 12 + 8 = 46 bytes.
void TRudeIOIndex::SaveToStream(TStream *Stream) const
{
    PutText(Stream, QStringLiteral("TRudeIOIndex"));
    PutText(Stream, FName);
    PutText(Stream, FFields);
    PutInt(Stream, std::int32_t(FOptions.ToInt() & 0xFF));
    PutInt(Stream, std::int32_t(FStatuses.ToInt() & 0xFF));
    PutInt(Stream, std::int32_t(FRecs.size()));
    for (const TRudeDBListItem *r : FRecs)
        PutInt(Stream, r->FBookMark);
}

void TRudeIOIndex::LoadFromStream(TStream *Stream)
{
    FRecs.clear();
    FieldsUnDefined();
    // The class name is read only to move past it.
    GetText(Stream);
    FName = GetText(Stream);
    FFields = GetText(Stream);
    // The masks keep five option bits and three status bits; other bits in the stream are ignored.
    FOptions = TRudeIOIndexOptions::FromInt(std::uint32_t(GetInt(Stream)) & 0x1F);
    FStatuses = TRudeIOIndexStatuses::FromInt(std::uint32_t(GetInt(Stream)) & 0x07);
    const std::int32_t n = GetInt(Stream);
    // Each bookmark takes four bytes, so with 40 bytes left a count above 10 is refused before the
    // loop starts.
    if (n < 0 || n > (Stream->Size() - Stream->Position()) / 4)
        throw EReadError(QStringLiteral("Stream read error"));
    TRudeIOCustomDataset *ds = GetDataSet();
    TRudeDBList *list = ds ? ds->RudeList() : nullptr;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t bmk = GetInt(Stream);
        // A bookmark without a row in the present list is skipped, and the index then no longer
        // counts as actual.
        const int at = list ? list->GetIndexFromBookMark(bmk) : -1;
        if (at >= 0)
            FRecs.push_back(list->GetFieldItem(at));
        else
            FStatuses.Exclude(isActual);
    }
    SplitFields();
    if (!FFieldList.empty() && !(ds && ds->Active()))
        FStatuses.Exclude(isActual);
    // For an active index with fields this rebuilds and replaces the order just read. An index
    // without fields returns early there and keeps the loaded rows.
    FieldsDefined();
}

// --- TRudeIOIndexes ---

TRudeIOIndexes::TRudeIOIndexes(TRudeIOCustomDataset *Owner)
    : TOwnedCollection(Owner, [](TCollection *c) { return new TRudeIOIndex(c); }), FDataSet(Owner)
{
}

void TRudeIOIndexes::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    // Set before UpToDate, because each index asks for this flag in GetActive. Switching off
    // leaves the lists as they are.
    FActive = Value;
    if (Value)
        UpToDate();
}

TRudeIOIndex *TRudeIOIndexes::FindIndex(const QString &Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetIndex(i)->FName.compare(Name, Qt::CaseInsensitive) == 0)
            return GetIndex(i);
    return nullptr;
}

TRudeIOIndex *TRudeIOIndexes::IndexByName(const QString &Name) const
{
    TRudeIOIndex *i = FindIndex(Name);
    if (!i)
        IndexError(QStringLiteral("Index '%1' not found").arg(Name));
    return i;
}

TRudeIOIndex *TRudeIOIndexes::IndexSure(const QString &Name)
{
    if (TRudeIOIndex *i = FindIndex(Name))
        return i;
    TRudeIOIndex *i = Add();
    // Written directly rather than through SetName, so creating the entry sends no definition
    // notice.
    i->FName = Name;
    return i;
}

// Finds a unique index that begins with the given fields. MatchingFields is written only on
// success.
TRudeIOIndex *TRudeIOIndexes::IndexForFields(const QString &FieldNames, TRudeIOIndexOptions Options,
                                             int &MatchingFields, int Activity) const
{
    if (!Options.Contains(ioPrimary) && !Options.Contains(ioUnique))
        return nullptr;
    TRudeIOIndexOptions want = Options;
    want.Exclude(ioNonMaintained);
    for (int i = 0; i < Count(); ++i) {
        TRudeIOIndex *ix = GetIndex(i);
        // The index must have every requested flag, while extra flags do no harm. ioNonMaintained
        // is left out of the comparison.
        if (!ix->GetUnique() || (ix->FOptions & want) != want)
            continue;
        // Positive Activity accepts only an active collection, negative only an inactive one, and
        // zero either.
        if ((Activity > 0 && !FActive) || (Activity < 0 && FActive))
            continue;
        const QString &f = ix->FFields;
        if (!f.startsWith(FieldNames, Qt::CaseInsensitive))
            continue;
        // The match must end at a field boundary: Id fits Id;Name but not IdNo.
        if (f.size() != FieldNames.size() && f.at(FieldNames.size()) != QLatin1Char(';'))
            continue;
        // -1 means the whole key, as FieldCount does in CompareRecs. Otherwise it is the number of
        // leading fields: A;B against A;B;C gives 1 + 1 = 2.
        MatchingFields = f.size() == FieldNames.size() ? -1 : 1 + int(FieldNames.count(QLatin1Char(';')));
        return ix;
    }
    return nullptr;
}

TRudeIOIndex *TRudeIOIndexes::GetSelectedIndex() const
{
    return FSelectedIndex >= 0 && FSelectedIndex < Count() ? GetIndex(FSelectedIndex) : nullptr;
}

QString TRudeIOIndexes::GetSelectedIndexName() const
{
    TRudeIOIndex *i = GetSelectedIndex();
    return i ? i->FName : QString();
}

QString TRudeIOIndexes::GetSelectedIndexFields() const
{
    TRudeIOIndex *i = GetSelectedIndex();
    return i ? i->FFields : QString();
}

void TRudeIOIndexes::SetSelectedIndexNo(int Position, bool Force)
{
    if (!Force && Position == FSelectedIndex)
        return;
    // The bookmark is read while the old order still applies, and IndexChanged looks it up in the
    // new one. Changing FSelectedIndex outside this pair would leave the cursor on a different
    // row.
    IndexChanging(GetSelectedIndex(), irSelected);
    FSelectedIndex = Position;
    IndexChanged(GetSelectedIndex(), irSelected);
}

void TRudeIOIndexes::SetSelectedIndexName(const QString &Name)
{
    if (Name == GetSelectedIndexName())
        return;
    if (Name.isEmpty())
        SetSelectedIndexNo(-1, false);
    else
        SetSelectedIndexNo(IndexByName(Name)->Index(), false);
}

void TRudeIOIndexes::SetSelectedIndexFields(const QString &Fields)
{
    if (Fields == GetSelectedIndexFields())
        return;
    if (Fields.isEmpty()) {
        SetSelectedIndexNo(-1, false);
        return;
    }
    // Sorting by a plain field list reuses one index of a fixed name, so repeated calls do not
    // pile up entries.
    TRudeIOIndex *ix = IndexSure(RudeDefaultIndexName);
    ix->SetFields(Fields);
    ix->SetOptions(TRudeIOIndexOptions());
    // Forced, because the same index may already be selected under its old fields and the number
    // alone would show no change.
    SetSelectedIndexNo(ix->Index(), true);
}

int TRudeIOIndexes::GetRecsCount() const
{
    if (TRudeIOIndex *i = GetSelectedIndex())
        return i->GetCount();
    TRudeDBList *list = FDataSet ? FDataSet->RudeList() : nullptr;
    return list ? list->Count() : 0;
}

TRudeDBListItem *TRudeIOIndexes::GetRec() const
{
    if (!GetIsPositionValid())
        IndexError(QStringLiteral("No record at position %1").arg(FPosition));
    if (TRudeIOIndex *i = GetSelectedIndex())
        return i->GetRecords(FPosition);
    return FDataSet->RudeList()->GetFieldItem(FPosition);
}

std::int32_t TRudeIOIndexes::GetBookmark() const { return GetIsPositionValid() ? GetRec()->FBookMark : -1; }

// An unknown bookmark leaves the cursor where it was.
void TRudeIOIndexes::SetBookmark(std::int32_t Bookmark)
{
    if (Bookmark == GetBookmark())
        return;
    int pos = -1;
    if (LocateByBookmark(Bookmark, TRudeIOLocateOptions(), TZpLocateOptions(), pos) == 0)
        FPosition = pos;
}

void TRudeIOIndexes::SetPosition(int Position)
{
    const int n = GetRecsCount();
    // The range runs from -1, before the first row, to n, after the last. With five rows, -4
    // becomes -1 and 9 becomes 5.
    FPosition = Position < 0 ? -1 : (Position >= n ? n : Position);
}

int TRudeIOIndexes::LocateByBookmark(std::int32_t Bookmark, TRudeIOLocateOptions Options, TZpLocateOptions DSOptions,
                                     int &Position) const
{
    if (TRudeIOIndex *i = GetSelectedIndex())
        return i->LocateByBookmark(Bookmark, Options, DSOptions, Position);
    TRudeDBList *list = FDataSet ? FDataSet->RudeList() : nullptr;
    Position = list ? list->GetIndexFromBookMark(Bookmark) : -1;
    return Position >= 0 ? 0 : 1;
}

int TRudeIOIndexes::LocateRecord(const TRudeDBListItem *Key, const QString &FieldNames, TRudeIOLocateOptions,
                                 TZpLocateOptions DSOptions, int &Position) const
{
    // The dataset never asks for a unique index, so keys are found by a scan in the current order.
    Position = -1;
    std::vector<TZpField *> fields;
    FDataSet->GetFieldList(&fields, FieldNames);
    const bool partial = DSOptions.Contains(loPartialKey);
    const bool ci = DSOptions.Contains(loCaseInsensitive);
    const int n = GetRecsCount();
    TRudeIOIndex *sel = GetSelectedIndex();
    // The first match in the current order wins, and all listed fields must agree. If the field
    // list is empty, the first row with a bookmark of zero or more matches.
    for (int p = 0; p < n; ++p) {
        const TRudeDBListItem *row = sel ? sel->GetRecords(p) : FDataSet->RudeList()->GetFieldItem(p);
        if (row->FBookMark < 0)
            continue;
        bool match = true;
        for (TZpField *f : fields)
            if (FDataSet->CompareField(f, Key, row, partial, ci) != 0) {
                match = false;
                break;
            }
        if (match) {
            Position = p;
            return 0;
        }
    }
    return 1;
}

// Passes one row event to the indexes in turn. Only the selected index may move the cursor, and
// its result of -1 means leave it alone.
void TRudeIOIndexes::Notify(const std::function<int(TRudeIOIndex *)> &Op)
{
    TRudeIOIndex *sel = GetSelectedIndex();
    for (int i = 0; i < Count(); ++i) {
        const int pos = Op(GetIndex(i));
        if (GetIndex(i) == sel && pos != -1)
            FPosition = pos;
    }
}

void TRudeIOIndexes::RecordCancel(TRudeDBListItem *Row) { Notify([Row](TRudeIOIndex *i) { return i->RecordCancel(Row); }); }
void TRudeIOIndexes::RecordDeleted(TRudeDBListItem *Row) { Notify([Row](TRudeIOIndex *i) { return i->RecordDeleted(Row); }); }
void TRudeIOIndexes::RecordInserting(TRudeDBListItem *Row) { Notify([Row](TRudeIOIndex *i) { return i->RecordInserting(Row); }); }
void TRudeIOIndexes::RecordInserted(TRudeDBListItem *Row) { Notify([Row](TRudeIOIndex *i) { return i->RecordInserted(Row); }); }
void TRudeIOIndexes::RecordUpdating(TRudeDBListItem *Row) { Notify([Row](TRudeIOIndex *i) { return i->RecordUpdating(Row); }); }
void TRudeIOIndexes::RecordUpdated(TRudeDBListItem *Row) { Notify([Row](TRudeIOIndex *i) { return i->RecordUpdated(Row); }); }

void TRudeIOIndexes::RecordCheckUpdate(TZpField *Field)
{
    for (int i = 0; i < Count(); ++i)
        GetIndex(i)->RecordCheckUpdate(Field);
}

void TRudeIOIndexes::Rebuild()
{
    for (int i = 0; i < Count(); ++i)
        GetIndex(i)->Rebuild();
}

void TRudeIOIndexes::UpToDate()
{
    for (int i = 0; i < Count(); ++i)
        if (GetIndex(i)->GetActive())
            GetIndex(i)->UpToDate();
}

void TRudeIOIndexes::FieldsDefined()
{
    bool fetched = false;
    for (int i = 0; i < Count(); ++i) {
        // An active index will need complete data, so the rows are fetched once, before the first
        // such index is handled.
        if (!fetched && GetIndex(i)->GetActive()) {
            fetched = true;
            FDataSet->FetchAll();
        }
        GetIndex(i)->FieldsDefined();
    }
}

void TRudeIOIndexes::FieldsUnDefined()
{
    for (int i = 0; i < Count(); ++i)
        GetIndex(i)->FieldsUnDefined();
}

// The indexes point to rows of the dataset's list, so they must let go of them when that list
// disappears.
void TRudeIOIndexes::DBListDestroyed()
{
    for (int i = 0; i < Count(); ++i)
        GetIndex(i)->Clear();
}

void TRudeIOIndexes::EmptyRecs()
{
    for (int i = 0; i < Count(); ++i)
        GetIndex(i)->EmptyRecs();
}

void TRudeIOIndexes::IndexChanging(TRudeIOIndex *Index, TRudeIOIndexReason Reason)
{
    // A null Index stands for the dataset's own order. Changes to an index that is not selected do
    // not affect the cursor, so the saved bookmark is left alone.
    if ((!Index || Index->GetSelected()) && Reason != irDeleted)
        FBmk = GetBookmark();
    if (FOnChanging)
        FOnChanging(Index, Reason);
}

void TRudeIOIndexes::IndexChanged(TRudeIOIndex *Index, TRudeIOIndexReason Reason)
{
    if (!Index || Index->GetSelected()) {
        // With the selected index gone or the dataset being destroyed, the cursor is not looked up
        // again; only the selection is dropped.
        if (Reason == irDeleted || (FDataSet && FDataSet->ComponentState().Contains(csDestroying))) {
            FSelectedIndex = -1;
        } else {
            int pos = -1;
            // Puts the cursor back on the same row, wherever the new order has it. If the row is
            // no longer found, the position stays as it is.
            if (FBmk >= 0 && LocateByBookmark(FBmk, TRudeIOLocateOptions(), TZpLocateOptions(), pos) == 0)
                FPosition = pos;
            if (FDataSet)
                FDataSet->IndexCursorMoved();
        }
    } else if (Reason == irDeleted && Index->Index() < FSelectedIndex) {
        --FSelectedIndex;
    }
    if (FOnChanged)
        FOnChanged(Index, Reason);
}

void TRudeIOIndexes::SaveToStream(TStream *Stream) const
{
    PutText(Stream, QStringLiteral("TRudeIOIndexes"));
    const std::uint8_t active = FActive ? 1 : 0;
    Stream->WriteData(active);
    // The selection is stored by name and looked up again on loading, instead of relying on a
    // number.
    PutText(Stream, GetSelectedIndexName());
    PutInt(Stream, Count());
    for (int i = 0; i < Count(); ++i)
        GetIndex(i)->SaveToStream(Stream);
}

void TRudeIOIndexes::LoadFromStream(TStream *Stream)
{
    // Dropped before Clear, so the old number cannot point into the newly loaded entries.
    FSelectedIndex = -1;
    Clear();
    const qint64 start = Stream->Position();
    const QByteArray tag = "TRudeIOIndexes";
    bool ours = false;
    // Four bytes of count and fourteen of tag make 18, the least a section can begin with.
    if (Stream->Size() - start >= 4 + tag.size()) {
        const std::int32_t n = GetInt(Stream);
        ours = n == tag.size() && Stream->ReadBytes(n) == tag;
    }
    // Foreign data is not an error: the stream goes back to where it was for the next reader, and
    // the collection stays empty.
    if (!ours) {
        Stream->SetPosition(start);
        return;
    }
    std::uint8_t active = 1;
    Stream->ReadData(active);
    const QString selected = GetText(Stream);
    const std::int32_t n = GetInt(Stream);
    // Each entry takes more than one byte, so a count above the bytes left cannot be genuine.
    if (n < 0 || n > Stream->Size() - Stream->Position())
        throw EReadError(QStringLiteral("Stream read error"));
    // Set before the entries load, because each of them asks GetActive to decide whether to
    // rebuild.
    FActive = active != 0;
    for (std::int32_t i = 0; i < n; ++i)
        Add()->LoadFromStream(Stream);
    // Comes last, as the name can be found only once the entries exist; an unknown name raises an
    // error.
    if (!selected.isEmpty())
        SetSelectedIndexName(selected);
}

// A trial walk over the section that builds nothing. Damage raises an exception, data with another
// tag is accepted silently, and the stream is returned to its starting position, so LoadFromStream
// can follow.
void TRudeIOIndexes::CheckSection(TStream *Stream)
{
    const qint64 start = Stream->Position();
    const QByteArray tag = "TRudeIOIndexes";
    if (Stream->Size() - start < 4 + tag.size())
        return;
    const std::int32_t n = GetInt(Stream);
    if (n != tag.size() || Stream->ReadBytes(n) != tag) {
        Stream->SetPosition(start);
        return;
    }
    try {
        std::uint8_t active;
        Stream->ReadData(active);
        GetText(Stream);
        const std::int32_t count = GetInt(Stream);
        if (count < 0 || count > Stream->Size() - Stream->Position())
            throw EReadError(QStringLiteral("Stream read error"));
        for (std::int32_t i = 0; i < count; ++i) {
            GetText(Stream);
            GetText(Stream);
            GetText(Stream);
            GetInt(Stream);
            GetInt(Stream);
            const std::int32_t refs = GetInt(Stream);
            if (refs < 0 || refs > (Stream->Size() - Stream->Position()) / 4)
                throw EReadError(QStringLiteral("Stream read error"));
            // The bookmarks are skipped, not read. The product is taken in 64 bits so that a large
            // count cannot overflow.
            Stream->SetPosition(Stream->Position() + 4 * qint64(refs));
        }
    } catch (...) {
        Stream->SetPosition(start);
        throw;
    }
    Stream->SetPosition(start);
}

// --- TRudeIOIndexDefs ---

TRudeIOIndexDefs::TRudeIOIndexDefs(TRudeIOCustomDataset *DataSet, TRudeIOIndexes *Indexes)
    : TZpIndexDefs(DataSet), FIndexes(Indexes)
{
}

void TRudeIOIndexDefs::Update(TCollectionItem *Item)
{
    TZpIndexDefs::Update(Item);
    // During a batch of changes the mirroring waits until the update counter is back at zero.
    if (UpdateCount() == 0)
        DoUpdate();
}

void TRudeIOIndexDefs::DoUpdate()
{
    // Keeps a notice raised by the work below from starting the same work again.
    if (FSelfUpdating)
        return;
    FSelfUpdating = true;
    try {
        for (int i = 0; i < Count(); ++i) {
            TZpIndexDef *def = Items(i);
            TRudeIOIndex *ix = FIndexes->IndexSure(def->Name());
            // IndexSure ignores case when it finds an existing index, so the name is set again to
            // take over the definition's exact spelling.
            ix->SetName(def->Name());
            ix->SetFields(def->Fields());
            ix->SetDescendings(def->DescFields());
            ix->SetCaseInsensitives(def->CaseInsFields());
            TRudeIOIndexOptions o;
            const TZpIndexOptions d = def->Options();
            if (d.Contains(ixPrimary)) o.Include(ioPrimary);
            if (d.Contains(ixUnique)) o.Include(ioUnique);
            if (d.Contains(ixDescending)) o.Include(ioDescending);
            if (d.Contains(ixCaseInsensitive)) o.Include(ioCaseInsensitive);
            if (d.Contains(ixNonMaintained)) o.Include(ioNonMaintained);
            // Set after the fields and flags, so that a rebuild started here sorts by the final
            // definition.
            ix->SetOptions(o);
        }
        // Indexes without a definition are removed. Going backwards keeps the numbers still to be
        // visited valid after each deletion.
        for (int i = FIndexes->Count() - 1; i >= 0; --i)
            if (IndexOf(FIndexes->GetIndex(i)->FName) < 0) {
                TRudeIOIndex *ix = FIndexes->GetIndex(i);
                // Must be read before the delete, as ix cannot be asked afterwards.
                const bool sel = ix->GetSelected();
                delete ix;
                // Removing an earlier entry shifts the selected one down: with 3 selected,
                // deleting 1 makes it 2.
                if (sel)
                    FIndexes->FSelectedIndex = -1;
                else if (i < FIndexes->FSelectedIndex)
                    --FIndexes->FSelectedIndex;
            }
    } catch (...) {
        // Without this reset a single failure would make all later updates return at once.
        FSelfUpdating = false;
        throw;
    }
    FSelfUpdating = false;
}
