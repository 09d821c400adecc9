/*
 * Keeps a dataset's rows in memory as separate objects, listed in display order in FRecords and
 * found by number through FByID. Opening lays out a byte slot per plain field; variants and blobs
 * lie beside the bytes. GetRecord moves the cursor FRecordPos and copies a row into a record
 * buffer, field reads and writes work on that buffer, and posting copies the values back into the
 * row. Bookmarks carry row numbers, so they outlast a reordering. While the dataset is filtered, a
 * flag in the row's system data decides whether the cursor stops there.
 */
#include "package/dataset/MemoryDS.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "platform/Application.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>


namespace {

const QString NotEditing = QStringLiteral("Dataset not in edit or insert mode");
const QString CannotModify = QStringLiteral("Field '%s' cannot be modified");

TMemRecBuf *Buf(TRecBuf Buffer) { return MemRecBuf(Buffer); }

TSysData NewSysData() { return TSysData{}; }

} // namespace

// ---------------------------------------------------------------------------------------------
// TMemoryRecord

TMemoryRecord::TMemoryRecord(TMemoryDS *MemoryData) : TMemoryRecord(MemoryData, true) {}

// With UpdateParent false the row gets blank values in the dataset's layout but joins neither
// FRecords nor FByID, so PositionOf answers -1 for it and it has drawn no number from FLastID.
TMemoryRecord::TMemoryRecord(TMemoryDS *MemoryData, bool UpdateParent)
{
    FSysData = NewSysData();
    SetMemoryData(MemoryData, UpdateParent);
}

TMemoryRecord::TMemoryRecord(TMemoryDS *MemoryData, const TMemoryValues &Values)
{
    FSysData = NewSysData();
    SetMemoryData(MemoryData, true, &Values);
}

// Passing a null dataset takes the row out of FRecords and FByID, so deleting a row is enough to
// remove it. Rows freed through FreeRows have no dataset any more and skip that work.
TMemoryRecord::~TMemoryRecord()
{
    FSysData.groupfooter.reset();
    SetMemoryData(nullptr, false);
}

void TMemoryRecord::SetID(int32_t Value)
{
    // The table is rekeyed only if it holds this row under its present number; a row that is not
    // registered just changes its own FID. Inserting replaces an entry that already stands under
    // the new number.
    if (FMemoryData && FMemoryData->FByID.value(FID) == this) {
        FMemoryData->FByID.remove(FID);
        FMemoryData->FByID.insert(Value, this);
    }
    FID = Value;
}

// Moves the row from its present dataset, if any, to Value. Leaving drops the row's values, as
// their layout belongs to the old dataset; joining gives it a new number and either a copy of
// Values or blanks. A null Value just detaches.
void TMemoryRecord::SetMemoryData(TMemoryDS *Value, bool UpdateParent, const TMemoryValues *Values)
{
    // A load announces itself once, at its start.
    if (FMemoryData && FMemoryData->FSaveLoadState != slsLoading)
        FMemoryData->NotifyRowsChanging();
    // The test against FMemoryData keeps a row that rejoins its own dataset from announcing the
    // change twice.
    if (Value && UpdateParent && Value != FMemoryData && Value->FSaveLoadState != slsLoading)
        Value->NotifyRowsChanging();
    if (FMemoryData) {
        TMemoryDS *old = FMemoryData;
        // Must come before FMemoryData is cleared: PositionOf answers -1 for a row that does not
        // name this dataset as its own.
        const int pos = old->PositionOf(this);
        if (pos >= 0) {
            old->FRecords.erase(old->FRecords.begin() + pos);
            old->FPositionsValid = false;
        }
        if (old->FByID.value(FID) == this)
            old->FByID.remove(FID);
        FValues = TMemoryValues();
        FMemoryData = nullptr;
    }
    if (!Value)
        return;
    FMemoryData = Value;
    if (UpdateParent) {
        // Taken before the row is added, the size is the row's coming position: with 5 rows
        // present the new one gets 5, and PositionOf finds it without renumbering.
        FPosHint = int(Value->FRecords.size());
        Value->FRecords.push_back(this);
        FID = ++Value->FLastID;
        Value->FByID.insert(FID, this);
    }
    FValues = Values ? *Values : Value->NewValues();
}

int TMemoryRecord::Index() const
{
    return FMemoryData ? FMemoryData->PositionOf(this) : -1;
}

// Moves the row within the list so that it ends at position Value. A position out of range, or the
// present one, is ignored without announcing a change; InsertRecord relies on this to leave a new
// row at the end.
void TMemoryRecord::SetIndex(int Value)
{
    if (!FMemoryData)
        return;
    std::vector<TMemoryRecord *> &list = FMemoryData->FRecords;
    const int cur = FMemoryData->PositionOf(this);
    if (cur < 0 || cur == Value || Value < 0 || Value >= int(list.size()))
        return;
    FMemoryData->NotifyRowsChanging();
    // Rotating shifts just the rows between the two positions. With A B C D, moving B from 1 to 3
    // gives A C D B; moving D from 3 to 1 gives A D B C.
    if (cur < Value)
        std::rotate(list.begin() + cur, list.begin() + cur + 1, list.begin() + Value + 1);
    else
        std::rotate(list.begin() + Value, list.begin() + cur, list.begin() + cur + 1);
    FMemoryData->FPositionsValid = false;
}

// ---------------------------------------------------------------------------------------------
// TMemoryBlobStream

TMemoryBlobStream::TMemoryBlobStream(TZpField *Field, TZpBlobStreamMode Mode)
    : FField(Field), FDataSet(dynamic_cast<TMemoryDS *>(Field->DataSet())), FMode(Mode)
{
    if (!FDataSet)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // Without a buffer, as in browsing an empty dataset, the constructor ends before FOpened is
    // set. Such a stream has size 0, reads nothing and ignores writes.
    if (!FDataSet->GetActiveRecBuf(FBuffer))
        return;
    auto *blob = dynamic_cast<TZpBlobField *>(Field);
    // True if the buffer is the active one and really holds a record, not just an allocated place.
    const bool active = FDataSet->FRecordCount > FDataSet->FActiveRecord && FBuffer == FDataSet->ActiveBuffer();
    // FCached decides where Source looks: in the record buffer, which may hold unposted changes,
    // or in the stored row at the cursor. A field already modified takes this path in the writing
    // modes too.
    if ((blob && blob->Modified()) || Mode == bmRead) {
        FCached = active || FDataSet->FIntTempInsertState || FDataSet->State() == dsFilter;
    } else {
        if (Field->ReadOnly())
            DatabaseErrorFmt(CannotModify, {Field->DisplayName()}, FDataSet);
        // A first write needs a state in which the buffer may change; in browse state the change
        // would never reach a row by a post.
        const TZpDataSetState s = FDataSet->State();
        if (s != dsEdit && s != dsInsert && s != dsNewValue)
            DatabaseError(NotEditing, FDataSet);
        FCached = true;
    }
    FOpened = true;
    // Plain write mode replaces the value, so it starts empty; a mode for reading and writing
    // keeps the present bytes.
    if (Mode == bmWrite)
        Truncate();
}

// The field is marked modified and the change announced once, when the stream is freed, however
// many writes came before. A caller that keeps the stream alive delays both.
TMemoryBlobStream::~TMemoryBlobStream()
{
    if (FOpened && FModified) {
        if (auto *blob = dynamic_cast<TZpBlobField *>(FField))
            blob->SetModified(true);
    }
    if (FModified) {
        // An exception from an event handler must not leave a destructor, which would end the
        // program, so it goes to the application's handler.
        try {
            FDataSet->DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(FField)));
        } catch (...) {
            CallApplicationHandleException(FDataSet);
        }
    }
}

// Gives the bytes the stream works on, or null if there are none. The pointer leads into the
// buffer or row itself and must not be kept across a write.
const QByteArray *TMemoryBlobStream::Source()
{
    if (!FOpened)
        return nullptr;
    const int off = FField->Offset();
    if (FCached) {
        const TMemRecBuf *b = Buf(FBuffer);
        return off >= 0 && size_t(off) < b->V.Blobs.size() ? &b->V.Blobs[size_t(off)] : nullptr;
    }
    const int n = int(FDataSet->FRecords.size());
    if (n == 0)
        return nullptr;
    // A cursor before the first row (-1) reads row 0, and one past the end reads the last row.
    const int pos = std::clamp(FDataSet->FRecordPos, 0, n - 1);
    const TMemoryValues &v = FDataSet->FRecords[size_t(pos)]->FValues;
    return off >= 0 && size_t(off) < v.Blobs.size() ? &v.Blobs[size_t(off)] : nullptr;
}

qint64 TMemoryBlobStream::GetSize()
{
    const QByteArray *s = Source();
    return s ? s->size() : 0;
}

qint64 TMemoryBlobStream::Read(void *Buffer, qint64 Count)
{
    const QByteArray *s = Source();
    if (!s || Count <= 0 || FPosition < 0 || FPosition >= s->size())
        return 0;
    // A read across the end is shortened: with 10 bytes, position 8 and Count 5, it returns 2 and
    // leaves the position at 10.
    const qint64 n = std::min<qint64>(Count, s->size() - FPosition);
    std::memcpy(Buffer, s->constData() + FPosition, size_t(n));
    FPosition += int32_t(n);
    return n;
}

// Takes the whole value, changes the copy and stores it back, so the cost of a write grows with
// the blob's size. It can lengthen the value but not shorten it. The result 0 means nothing was
// written.
qint64 TMemoryBlobStream::Write(const void *Buffer, qint64 Count)
{
    if (!FOpened || !FCached || FMode == bmRead || Count <= 0)
        return 0;
    if (FPosition < 0)
        throw EWriteError(QStringLiteral("Stream write error"));
    QByteArray value = FDataSet->GetBlobData(FField, FBuffer);
    // Example: 3 bytes present, position 5, Count 2. The end is 7, so the value grows to 7 bytes,
    // of which bytes 3 and 4 are zero.
    const qint64 end = qint64(FPosition) + Count;
    if (value.size() < end)
        value.resize(end, '\0'); // a gap before the position reads as zeros
    std::memcpy(value.data() + FPosition, Buffer, size_t(Count));
    FDataSet->SetBlobData(FField, FBuffer, value);
    FPosition = int32_t(end);
    FModified = true;
    return Count;
}

// The position is not checked against the size. Beyond the end Read returns 0 and Write fills the
// gap; before the start Read returns 0 and Write raises an error. From the end of 10 bytes, an
// Offset of -4 gives 6.
qint64 TMemoryBlobStream::Seek(qint64 Offset, TSeekOrigin Origin)
{
    switch (Origin) {
    case soBeginning:
        FPosition = int32_t(Offset);
        break;
    case soCurrent:
        FPosition = int32_t(FPosition + Offset);
        break;
    case soEnd:
        FPosition = int32_t(GetSize() + Offset);
        break;
    }
    return FPosition;
}

// Empties the value but leaves the position alone, so a later write continues at the old position
// after a zero-filled gap.
void TMemoryBlobStream::Truncate()
{
    if (FOpened && FCached && FMode != bmRead) {
        FDataSet->SetBlobData(FField, FBuffer, QByteArray());
        FModified = true;
    }
}

// ---------------------------------------------------------------------------------------------
// TMemoryDS: life and structure

TMemoryDS::TMemoryDS(TComponent *AOwner) : TZpDataSet(AOwner) {}

// The order matters: closing still needs the dataset's own methods, clearing may start the freeing
// thread, and parked rows may start another. The final wait is needed because destroying a thread
// object that has not been joined ends the program.
TMemoryDS::~TMemoryDS()
{
    Destroying();
    Close();
    FreeIndexList();
    ClearRecords();
    FreeParkedRowsAside();
    WaitForFreedRows();
}

// Called before a new thread is put into FFreeRows as well, since assigning over a running one
// ends the program. Thus at most one freeing thread exists per dataset.
void TMemoryDS::WaitForFreedRows()
{
    if (FFreeRows.joinable())
        FFreeRows.join();
}

// Types that get a place in the row's byte block. Blob and memo types are missing here because
// their values lie in Blobs.
bool TMemoryDS::HasSlot(TZpFieldType Type)
{
    switch (Type) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat:
    case ftCurrency: case ftDate: case ftTime: case ftDateTime: case ftBytes: case ftVarBytes:
    case ftAutoInc: case ftFixedChar: case ftWideString: case ftLargeint: case ftVariant:
        return true;
    default:
        return false;
    }
}

bool TMemoryDS::IsStoredType(TZpFieldType Type)
{
    switch (Type) {
    case ftBlob: case ftMemo: case ftFmtMemo: case ftTypedBinary: case ftOraBlob: case ftOraClob:
    case ftWideMemo:
        return true;
    default:
        return HasSlot(Type);
    }
}

// Bytes of a value without its null flag. Texts have room for a terminating zero: a string of size
// 10 takes 11 bytes, a wide string of size 10 takes 22.
int TMemoryDS::SlotWidth(TZpFieldType Type, int Size)
{
    switch (Type) {
    case ftString: case ftFixedChar: return Size + 1;
    case ftWideString: return 2 * Size + 2;
    case ftSmallint: case ftWord: case ftBoolean: return 2;
    case ftInteger: case ftDate: case ftTime: case ftAutoInc: return 4;
    case ftFloat: case ftCurrency: case ftDateTime: case ftLargeint: return 8;
    case ftBytes: return Size;
    case ftVarBytes: return Size + 2;
    default: return 0; // ftVariant keeps its value beside the bytes
    }
}

// Zero bytes mean a null flag of 0 in each slot, so a new row starts with null fields and empty
// blobs. The sizes come from the current layout, which must therefore be settled before rows or
// buffers are made.
TMemoryValues TMemoryDS::NewValues() const
{
    TMemoryValues v;
    v.Data = QByteArray(qsizetype(FRecordSize), '\0');
    v.Vars.resize(size_t(FVarCount));
    v.Blobs.resize(size_t(FBlobFieldCount));
    return v;
}

// A slot's null flag, and for texts a first character (an empty text is no value).
bool TMemoryDS::SlotPresent(const TSlot &s, const char *slot)
{
    if (slot[0] == 0)
        return false;
    if (s.Type == ftString || s.Type == ftFixedChar)
        return slot[1] != 0;
    // Both bytes count, as a character such as U+0100 has a zero low byte and would otherwise pass
    // for an empty text.
    if (s.Type == ftWideString)
        return slot[1] != 0 || slot[2] != 0;
    return true;
}

// Field numbers start at 1, slots at 0. Null is returned for a field without a definition number
// and for blob fields, which is how callers tell the two ways of storage apart.
const TMemoryDS::TSlot *TMemoryDS::SlotOf(TZpField *Field) const
{
    const int i = Field->FieldNo() - 1;
    if (i < 0 || size_t(i) >= FSlots.size())
        return nullptr;
    const TSlot &s = FSlots[size_t(i)];
    return s.Stored ? &s : nullptr;
}

void TMemoryDS::OpenCursor(bool InfoQuery)
{
    // The definitions are rebuilt from existing fields, so the slot layout follows the fields as
    // they are now. A mere information query leaves the layout untouched.
    if (!InfoQuery) {
        if (FieldCount() > 0)
            FieldDefs()->Clear();
        InitFieldDefsFromFields();
    }
    FActive = true;
    TZpDataSet::OpenCursor(InfoQuery);
}

// Computes the slot table from the field definitions. Rows and buffers made under an earlier
// layout do not fit the new one, so it has to run before rows are filled.
void TMemoryDS::InitFieldDefsFromFields()
{
    if (FieldDefs()->Count() == 0) {
        for (TZpField *f : *Fields())
            if (!IsStoredType(f->DataType()))
                DatabaseErrorFmt(QStringLiteral("Field '%s' is of an unknown type"), {f->DisplayName()}, this);
        FreeIndexList();
    }
    TZpDataSet::InitFieldDefsFromFields();
    FSlots.assign(size_t(FieldDefs()->Count()), TSlot());
    FOffsets.assign(size_t(FieldDefs()->Count()), 0);
    // Example: an integer followed by a string of size 10. The integer lies at 0 and takes 1 + 4
    // bytes, the string starts at 5 and takes 1 + 11, and the record size is 17.
    uint64_t pos = 0;
    FVarCount = 0;
    for (int i = 0; i < FieldDefs()->Count(); ++i) {
        TZpFieldDef *def = FieldDefs()->Items(i);
        TSlot &s = FSlots[size_t(i)];
        s.Type = def->DataType();
        // Types without a slot get the running offset too but do not advance it; Stored stays
        // false and keeps SlotOf from using it.
        s.Offset = pos;
        FOffsets[size_t(i)] = pos;
        if (HasSlot(s.Type)) {
            s.Stored = true;
            s.Width = SlotWidth(s.Type, def->Size());
            if (s.Type == ftVariant)
                s.VarIndex = FVarCount++;
            // The flag byte comes first and nothing is padded, so numbers may lie at odd
            // addresses. They have to be copied byte by byte or through the LE helpers, not read
            // through a typed pointer.
            pos += uint64_t(1 + s.Width);
        }
    }
    FRecordSize = pos;
}

void TMemoryDS::InternalOpen()
{
    FBookmarkSize = 4;
    CreateFields();
    BindFields(true);
    // The slot table may predate the fields (definitions given directly).
    if (FSlots.size() != size_t(FieldDefs()->Count()))
        InitFieldDefsFromFields();
    // With a record size of 17 the bookmark lies at 17, the index at 22 and the blobs at 26. The
    // methods below reach these parts as members of TMemRecBuf, not through the offsets.
    FBookmarkOffset = FRecordSize;
    FIndexOffset = FBookmarkOffset + 5;
    FBlobOffset = FIndexOffset + 4;
    FRecBufSize = FBlobOffset + uint64_t(FBlobFieldCount) * sizeof(QByteArray);
    // The cursor stands before the first row, so the first step forward lands on row 0.
    FRecordPos = -1;
}

// Closing discards the rows and restarts the automatic numbers at 1; nothing is kept for the next
// opening.
void TMemoryDS::InternalClose()
{
    ClearRecords();
    FAutoInc = 1;
    BindFields(false);
    DestroyFields();
    FreeIndexList();
    FActive = false;
}

// Frees rows already out of the list; their freeing must not reach back into the dataset.
void TMemoryDS::FreeRows(std::vector<TMemoryRecord *> &Rows)
{
    for (TMemoryRecord *r : Rows) {
        // Without a dataset the destructor searches no list and sends no notice. This also lets
        // the loop run on another thread while the dataset is in use.
        r->FMemoryData = nullptr;
        delete r;
    }
}

// The list and the number table are swapped out first, so the dataset is already empty while the
// rows are being freed. What happens to them then depends on their count and on whether a load is
// running.
void TMemoryDS::ClearRecords()
{
    std::vector<TMemoryRecord *> rows;
    rows.swap(FRecords);
    QHash<int32_t, TMemoryRecord *> ids;
    ids.swap(FByID);
    if (rows.size() < cFreeRowsAside) {
        FreeRows(rows);
    } else if (FSaveLoadState == slsLoading) {
        // A load fills the dataset again: the rows are freed aside once it is done, so that
        // freeing and filling do not contend for the allocator.
        FParkedRows.insert(FParkedRows.end(), rows.begin(), rows.end());
        FParkedIds.push_back(std::move(ids));
    } else {
        // Many rows are freed aside: nothing refers to them any more, and a reload (a filter
        // applied to a large copy) need not wait for them.
        WaitForFreedRows();
        FFreeRows = std::thread([rows = std::move(rows), ids = std::move(ids)]() mutable { FreeRows(rows); });
    }
    // Row numbers start again at 1, so a bookmark from before the clearing may later name a
    // different row.
    FRecordPos = -1;
    FLastID = 0;
    FPositionsValid = true;
}

void TMemoryDS::FreeParkedRowsAside()
{
    if (FParkedRows.empty() && FParkedIds.empty())
        return;
    WaitForFreedRows();
    FFreeRows = std::thread([rows = std::move(FParkedRows), ids = std::move(FParkedIds)]() mutable { FreeRows(rows); });
    FParkedRows.clear();
    FParkedIds.clear();
}

// Empties by closing and opening again, which also restarts the automatic numbers. A closed
// dataset is left as it is.
void TMemoryDS::EmptyTable()
{
    if (ControlsDisabled())
        throw EMemoryDS(QStringLiteral("DataSet controls disabled!"));
    if (Active()) {
        Close();
        Open();
    }
}

void TMemoryDS::InternalHandleException()
{
    CallApplicationHandleException(this);
}

// ---------------------------------------------------------------------------------------------
// Rows

TMemoryRecord *TMemoryDS::AddRecord()
{
    // The constructor enters the row in FRecords, so the dataset owns it and the returned pointer
    // is for use only, not for deletion by the caller.
    return new TMemoryRecord(this);
}

// The row is appended and then moved; an Index out of range leaves it at the end.
TMemoryRecord *TMemoryDS::InsertRecord(int Index)
{
    TMemoryRecord *r = AddRecord();
    r->SetIndex(Index);
    return r;
}

TMemoryRecord *TMemoryDS::GetMemoryRecord(int Index) const
{
    if (Index < 0 || size_t(Index) >= FRecords.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FRecords[size_t(Index)];
}

TMemoryRecord *TMemoryDS::FindRecordID(int32_t ID) const
{
    return FByID.value(ID, nullptr);
}

// Finds a row's position without a search in the usual case. The remembered position is just a
// guess, accepted only if the list really has this row there, so changes to the list need not
// update the other rows.
int TMemoryDS::PositionOf(const TMemoryRecord *Rec) const
{
    if (!Rec || Rec->FMemoryData != this)
        return -1;
    const int hint = Rec->FPosHint;
    if (hint >= 0 && size_t(hint) < FRecords.size() && FRecords[size_t(hint)] == Rec)
        return hint;
    // Renumber once; every row is found directly again until the list changes.
    for (size_t i = 0; i < FRecords.size(); ++i)
        FRecords[i]->FPosHint = int(i);
    FPositionsValid = true;
    const int pos = Rec->FPosHint;
    return pos >= 0 && size_t(pos) < FRecords.size() && FRecords[size_t(pos)] == Rec ? pos : -1;
}

// The buffer receives a copy of the values, so edits stay there until they are posted. RowIndex is
// the position at this moment; after rows move it is out of date until the buffer is filled again.
void TMemoryDS::RecordToBuffer(TMemoryRecord *Rec, TRecBuf Buffer)
{
    TMemRecBuf *b = Buf(Buffer);
    b->V = Rec->FValues;
    b->BookmarkID = Rec->FID;
    b->Flag = bfCurrent;
    b->RowIndex = PositionOf(Rec);
}

// Copies values only: the row keeps its number and system data, so bookmarks and group information
// survive an edit.
void TMemoryDS::AssignMemoryRecord(TMemoryRecord *Rec, TRecBuf Buffer)
{
    Rec->FValues = Buf(Buffer)->V;
}

void TMemoryDS::SetMemoryRecordData(TRecBuf Buffer, int Pos)
{
    if (State() == dsFilter)
        DatabaseError(NotEditing, this);
    AssignMemoryRecord(GetMemoryRecord(Pos), Buffer);
}

void TMemoryDS::InsertTempBuffer(int Index)
{
    // The row is first appended and moved only for an Index inside the list; any other Index
    // leaves it at the end. Its values come from the temporary buffer.
    TMemoryRecord *r = AddRecord();
    if (Index >= 0 && Index < int(FRecords.size()))
        r->SetIndex(Index);
    AssignMemoryRecord(r, TempBuffer());
}

// ---------------------------------------------------------------------------------------------
// Cursor

bool TMemoryDS::IsAccepted() const
{
    // No filter condition is evaluated here. Whoever filters must have set sdfVisible in the rows
    // beforehand.
    if (!Filtered())
        return true;
    return FRecordPos >= 0 && size_t(FRecordPos) < FRecords.size() &&
           (FRecords[size_t(FRecordPos)]->FSysData.Flags & sdfVisible);
}

TZpGetResult TMemoryDS::GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool DoCheck)
{
    return GetRecord(reinterpret_cast<TRecBuf>(Buffer), GetMode, DoCheck);
}

// Moves the cursor by GetMode, passes over hidden rows and copies the row reached into Buffer.
// Buffer is filled only on grOK. The cursor also changes when the end or the start is met, so
// callers cannot expect it to stay.
TZpGetResult TMemoryDS::GetRecord(TRecBuf Buffer, TZpGetMode GetMode, bool DoCheck)
{
    const int n = int(FRecords.size());
    TZpGetResult result = grOK;
    switch (GetMode) {
    case gmNext:
        if (FRecordPos < n - 1) {
            do
                ++FRecordPos;
            while (FRecordPos < n && !IsAccepted());
            // At the end the cursor rests on the last row, even a hidden one, so a following step
            // back starts from there and skips the last row itself.
            if (FRecordPos >= n) {
                FRecordPos = n - 1;
                result = grEOF;
            }
        } else {
            result = grEOF;
        }
        break;
    case gmPrior:
        if (FRecordPos > 0) {
            do
                --FRecordPos;
            while (FRecordPos >= 0 && !IsAccepted());
            // Here the cursor is left at -1, before the first row, so the next step forward
            // examines row 0 again.
            if (FRecordPos < 0)
                result = grBOF;
        } else {
            FRecordPos = -1;
            result = grBOF;
        }
        break;
    case gmCurrent:
        // During an edit or insert a hidden row still counts as current; otherwise a row could not
        // be read again while it is being changed.
        if (FRecordPos < 0 || FRecordPos >= n ||
            (State() != dsEdit && State() != dsInsert && Filtered() && !IsAccepted()))
            result = grError;
        break;
    }
    if (result == grOK) {
        TMemoryRecord *r = FRecords[size_t(FRecordPos)];
        // The position is known here, so storing it spares RecordToBuffer a renumbering of the
        // whole list.
        r->FPosHint = FRecordPos;
        RecordToBuffer(r, Buffer);
        // A walk forward reads the records one by one, each a separate object with its values
        // elsewhere: the values (with their shared header just before them) of the record two
        // ahead and the record object four ahead are fetched meanwhile, far enough ahead for a
        // record's own work to hide the memory's delay.
        if (GetMode == gmNext) {
            const size_t Ahead = size_t(FRecordPos) + 2;
            if (Ahead < FRecords.size()) {
                const char *Values = FRecords[Ahead]->FValues.Data.constData();
                // Prefetching is only a hint to the processor and raises no fault, whatever the
                // address.
                __builtin_prefetch(Values - 16);
                __builtin_prefetch(Values + 48);
                if (Ahead + 2 < FRecords.size())
                    __builtin_prefetch(FRecords[Ahead + 2]);
            }
        }
    } else if (result == grError && DoCheck) {
        DatabaseError(QStringLiteral("No data found"), this);
    }
    return result;
}

void TMemoryDS::SetFiltered(bool Value)
{
    if (Active()) {
        CheckBrowseMode();
        // Only a real change announces itself and goes to the first row, since the row at the
        // cursor may be hidden under the new setting.
        if (Filtered() != Value) {
            NotifyRowsChanging();
            TZpDataSet::SetFiltered(Value);
            First();
        }
    } else {
        TZpDataSet::SetFiltered(Value);
    }
}

// The number is the position in the full list plus 1, so hidden rows count. With the cursor before
// the first row the answer is 1, and 0 if there are no rows.
int TMemoryDS::GetRecNo()
{
    CheckActive();
    UpdateCursorPos();
    if (FRecordPos == -1 && !FRecords.empty())
        return 1;
    return FRecordPos + 1;
}

// Takes the same count as GetRecNo, hidden rows included, and ignores numbers outside 1 to the row
// count.
void TMemoryDS::SetRecNo(int Value)
{
    if (Value >= 1 && Value <= int(FRecords.size())) {
        FRecordPos = Value - 1;
        Resync({});
    }
}

void TMemoryDS::RefreshBuffers(bool gotoFirst)
{
    ClearBuffers();
    if (gotoFirst) {
        First();
        return;
    }
    // Refill around the cursor: the current row first, then what follows and what precedes.
    if (FRecordPos >= 0 && FRecordPos < int(FRecords.size())) {
        Resync({});
    } else {
        First();
    }
}

// ---------------------------------------------------------------------------------------------
// Record buffers

TRecordBuffer TMemoryDS::AllocRecordBuffer()
{
    // A buffer is an object with members of its own, handed out as an opaque pointer. It must go
    // back through FreeRecordBuffer and must not be copied or cleared as raw bytes.
    auto *b = new TMemRecBuf;
    b->V = NewValues();
    return reinterpret_cast<TRecordBuffer>(b);
}

void TMemoryDS::FreeRecordBuffer(TRecordBuffer &Buffer)
{
    delete reinterpret_cast<TMemRecBuf *>(Buffer);
    Buffer = nullptr;
}

void TMemoryDS::InternalInitRecord(TRecBuf Buffer)
{
    TMemRecBuf *b = Buf(Buffer);
    b->V = NewValues();
    // Row numbers start at 1 and positions at 0, so these two values refer to no row.
    b->BookmarkID = 0;
    b->RowIndex = -1;
}

void TMemoryDS::InitRecord(TRecBuf Buffer)
{
    InternalInitRecord(Buffer);
    // Set after InternalInitRecord, which writes 0. INT32_MIN is the number BookmarkValid rejects,
    // so a record not yet posted has no valid bookmark.
    Buf(Buffer)->BookmarkID = INT32_MIN;
    Buf(Buffer)->Flag = bfInserted;
}

// Chooses the buffer that field access works on, by the dataset's state. On false Buffer is 0 and
// there is no record to read.
bool TMemoryDS::GetActiveRecBuf(TRecBuf &Buffer)
{
    Buffer = 0;
    if (FBuffers.empty())
        return false;
    // Comes before the state: in this mode the state is dsNewValue, which the switch below would
    // answer with false.
    if (FIntTempInsertState) {
        Buffer = TempBuffer();
        return true;
    }
    switch (State()) {
    case dsBrowse:
        if (FActiveRecord >= FRecordCount)
            return false;
        Buffer = ActiveBuffer();
        return true;
    case dsEdit:
    case dsInsert:
        Buffer = ActiveBuffer();
        return true;
    case dsFilter:
        Buffer = TempBuffer();
        return true;
    default:
        return false;
    }
}

// Calls come in pairs: the first stores the old state in SaveState, and the second needs the same
// variable to restore it. A repeated call with the same Value does nothing and leaves SaveState as
// it was.
void TMemoryDS::SetTempInsertState(bool Value, TZpDataSetState &SaveState)
{
    if (Value == FIntTempInsertState)
        return;
    if (Value) {
        SaveState = SetTempState(dsNewValue);
        FIntTempInsertState = true;
    } else {
        FIntTempInsertState = false;
        RestoreState(SaveState);
    }
}

// ---------------------------------------------------------------------------------------------
// Field values

bool TMemoryDS::GetFieldData(TZpField *Field, QByteArray &Buffer)
{
    TRecBuf rb = 0;
    if (!GetActiveRecBuf(rb))
        return false;
    const TMemRecBuf *b = Buf(rb);
    const TSlot *s = SlotOf(Field);
    if (!s) {
        // An empty Buffer asks only whether there is a value. For a blob that is answered here;
        // its content is read through a blob stream.
        if (Buffer.isEmpty() && Field->ClassType()->IsBlob()) {
                const int off = Field->Offset();
                return off >= 0 && size_t(off) < b->V.Blobs.size() && !b->V.Blobs[size_t(off)].isEmpty();
            }
        return false;
    }
    const char *slot = b->V.Data.constData() + s->Offset;
    const bool present = SlotPresent(*s, slot);
    // The copy is limited by both the slot and the caller's buffer; an empty buffer gets just the
    // null answer.
    if (present && !Buffer.isEmpty()) {
        if (s->Type == ftVariant)
            TZpDBBitConverter::UnsafeFromVariant(b->V.Vars[size_t(s->VarIndex)], Buffer, 0);
        else
            std::memcpy(Buffer.data(), slot + 1, size_t(std::min<qsizetype>(s->Width, Buffer.size())));
    }
    return present;
}

// Reads without copying: Data points into the record buffer and holds only until that buffer
// changes. The result false means the field cannot be read this way and GetFieldData is needed; a
// null value is true with Present false.
bool TMemoryDS::PeekFieldData(TZpField *Field, const char *&Data, int &Size, bool &Present)
{
    TRecBuf rb = 0;
    if (!GetActiveRecBuf(rb)) {
        Data = nullptr;
        Size = 0;
        Present = false;
        return true;
    }
    const TSlot *s = SlotOf(Field);
    if (!s || s->Type == ftVariant)
        return false;
    const char *slot = Buf(rb)->V.Data.constData() + s->Offset;
    Data = slot + 1;
    Size = s->Width;
    Present = SlotPresent(*s, slot);
    return true;
}

// Writes to the record buffer, not to the row; an empty Buffer stores null. The state and the
// buffer are checked before anything is changed.
void TMemoryDS::SetFieldData(TZpField *Field, const QByteArray &Buffer)
{
    const TZpDataSetState st = State();
    if (st != dsEdit && st != dsInsert && st != dsFilter && st != dsNewValue)
        DatabaseError(NotEditing, this);
    TRecBuf rb = 0;
    if (!GetActiveRecBuf(rb))
        DatabaseError(NotEditing, this);
    const TSlot *s = SlotOf(Field);
    if (s) {
        if (st == dsFilter)
            DatabaseError(NotEditing, this);
        if (Field->ReadOnly())
            DatabaseErrorFmt(CannotModify, {Field->DisplayName()}, this);
        TMemRecBuf *b = Buf(rb);
        // Asking for writable data separates the buffer's bytes from those it may share with the
        // stored row, so the row stays unchanged until the post.
        char *slot = b->V.Data.data() + s->Offset;
        char *value = slot + 1;
        slot[0] = Buffer.isEmpty() ? 0 : 1;
        switch (s->Type) {
        case ftString:
        case ftFixedChar: {
            std::memset(value, 0, size_t(s->Width));
            // The text ends at its first zero byte or is cut to leave room for the terminator: 12
            // characters for a size of 10 keep the first 10. A text of length 0 sets the flag, yet
            // SlotPresent still reports it as no value.
            const qsizetype len = qstrnlen(Buffer.constData(), size_t(Buffer.size()));
            std::memcpy(value, Buffer.constData(), size_t(std::min<qsizetype>(len, s->Width - 1)));
            break;
        }
        case ftWideString: {
            std::memset(value, 0, size_t(s->Width));
            qsizetype chars = 0;
            const qsizetype max = Buffer.size() / 2;
            // Looks for a zero character in pairs of bytes, since a single zero byte is an
            // ordinary part of many characters.
            while (chars < max && (Buffer[2 * chars] || Buffer[2 * chars + 1]))
                ++chars;
            std::memcpy(value, Buffer.constData(), size_t(std::min<qsizetype>(2 * chars, s->Width - 2)));
            break;
        }
        case ftVariant: {
            Variant v;
            if (!Buffer.isEmpty()) {
                QByteArray copy = Buffer;
                v = TZpDBBitConverter::UnsafeInToVariant(copy, 0);
            }
            // A variant may itself be null although bytes were passed; then the flag is cleared so
            // that flag and value agree.
            if (VarIsNull(v) || VarIsEmpty(v)) {
                slot[0] = 0;
                v = Variant();
            }
            b->V.Vars[size_t(s->VarIndex)] = v;
            break;
        }
        default:
            if (Buffer.isEmpty())
                std::memset(value, 0, size_t(s->Width));
            else
                std::memcpy(value, Buffer.constData(), size_t(std::min<qsizetype>(s->Width, Buffer.size())));
            break;
        }
    }
    // Temporary values in the filter and new-value states send no change event, so controls do not
    // react to them.
    if (st != dsFilter && st != dsNewValue)
        DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(Field)));
}

// The stream's destructor sends the field's change event, so the caller has to free it for the
// change to become known.
TStream *TMemoryDS::CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode)
{
    return new TMemoryBlobStream(Field, Mode);
}

QByteArray TMemoryDS::GetBlobData(TZpField *Field, TRecBuf Buffer)
{
    const TMemRecBuf *b = Buf(Buffer);
    const int off = Field->Offset();
    return off >= 0 && size_t(off) < b->V.Blobs.size() ? b->V.Blobs[size_t(off)] : QByteArray();
}

void TMemoryDS::SetBlobData(TZpField *Field, TRecBuf Buffer, const QByteArray &Value)
{
    // In temporary insert mode the value goes to the temporary buffer, whichever Buffer was
    // passed. Otherwise only the active buffer is accepted; a call for another one has no effect.
    TRecBuf target = 0;
    if (FIntTempInsertState)
        target = TempBuffer();
    else if (FRecordCount > FActiveRecord && Buffer == ActiveBuffer())
        target = Buffer;
    else if (Buffer == ActiveBuffer() && (State() == dsEdit || State() == dsInsert))
        target = Buffer;
    if (!target)
        return;
    if (State() == dsFilter)
        DatabaseError(NotEditing, this);
    TMemRecBuf *b = Buf(target);
    const int off = Field->Offset();
    if (off >= 0 && size_t(off) < b->V.Blobs.size())
        b->V.Blobs[size_t(off)] = Value;
}

void TMemoryDS::CloseBlob(TZpField *Field)
{
    if (FBuffers.empty() || FRecordCount <= FActiveRecord)
        return;
    TMemRecBuf *b = Buf(ActiveBuffer());
    const int off = Field->Offset();
    if (off < 0 || size_t(off) >= b->V.Blobs.size())
        return;
    // In edit state this takes back the stored row's blob and so drops an unposted change; in
    // browse state the buffer's blob is just emptied.
    if ((State() == dsEdit || State() == dsInsert) && FRecordPos >= 0 && FRecordPos < int(FRecords.size()))
        b->V.Blobs[size_t(off)] = FRecords[size_t(FRecordPos)]->FValues.Blobs[size_t(off)];
    else
        b->V.Blobs[size_t(off)].clear();
}

// Reads a field of any row without moving the cursor or the active buffer. An index out of range
// means the last row, and an empty dataset gives null.
Variant TMemoryDS::GetBuffFieldValue(const QString &fieldName, int rowidx)
{
    TZpField *field = FieldByName(fieldName);
    const int n = int(FRecords.size());
    if (n == 0)
        return Null();
    if (rowidx < 0 || rowidx >= n)
        rowidx = n - 1;
    // Controls first: the temporary state counts as disabled, and DisableControls would then keep
    // an older pending event, which EnableControls would send for a mere read.
    DisableControls();
    // In filter state GetActiveRecBuf answers with the temporary buffer, so the field reads the
    // row that is copied there next.
    const TZpDataSetState saved = SetTempState(dsFilter);
    Variant result;
    TryFinally(
        [&] {
            RecordToBuffer(FRecords[size_t(rowidx)], TempBuffer());
            result = field->Value();
        },
        [&] {
            RestoreState(saved);
            EnableControls();
        });
    return result;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TMemoryDS::DoBeforeInsert()
{
    // Reading ahead to fill buffers can leave FRecordPos on another row. The insert position is
    // taken from it, so it must first return to the active row.
    UpdateCursorPos();
    TZpDataSet::DoBeforeInsert();
}

void TMemoryDS::InternalInsert()
{
    // Remembers the row at which the insert began, so that InternalPost can take over its system
    // data.
    Buf(ActiveBuffer())->RowIndex = FRecordPos;
}

// Gives all automatic fields of a record the same number and replaces what they held. With two
// such fields and a counter of 7 both get 7, and the next record gets 8; without such a field the
// counter stands still.
void TMemoryDS::SetAutoIncFields(TRecBuf Buffer)
{
    bool filled = false;
    TMemRecBuf *b = Buf(Buffer);
    for (const TSlot &s : FSlots)
        if (s.Type == ftAutoInc) {
            char *slot = b->V.Data.data() + s.Offset;
            slot[0] = 1;
            WriteLE<int32_t>(slot + 1, FAutoInc);
            filled = true;
        }
    if (filled)
        ++FAutoInc;
}

// An edit is written back to the row at the cursor. Otherwise a new row is made in front of the
// cursor's row, and the cursor moves to it.
void TMemoryDS::InternalPost()
{
    TZpDataSet::InternalPost();
    TMemRecBuf *b = Buf(ActiveBuffer());
    if (State() == dsEdit) {
        SetMemoryRecordData(ActiveBuffer(), FRecordPos);
        return;
    }
    const bool inserting = State() == dsInsert;
    if (inserting)
        SetAutoIncFields(ActiveBuffer());
    const int n = int(FRecords.size());
    TMemoryRecord *rec;
    if (FRecordPos < n) {
        const int pos = std::max(FRecordPos, 0);
        // Fetched before the insertion, which shifts the positions. The pointer stays good because
        // only the list changes, not the row objects.
        TMemoryRecord *at = inserting && b->RowIndex >= 0 && b->RowIndex < n ? FRecords[size_t(b->RowIndex)] : nullptr;
        rec = InsertRecord(pos);
        AssignMemoryRecord(rec, ActiveBuffer());
        FRecordPos = pos;
        // The new row takes the level, kind and visibility of the row it was inserted at, and so
        // belongs to the same group and shares its footer totals.
        rec->FSysData = at ? at->FSysData : NewSysData();
    } else {
        rec = AddRecord();
        AssignMemoryRecord(rec, ActiveBuffer());
        FRecordPos = int(FRecords.size()) - 1;
        rec->FSysData = NewSysData();
    }
    // Called last, when the row is in the list with its values and system data and the cursor
    // stands on it.
    if (AfterPostInsertedRow)
        AfterPostInsertedRow(this);
}

void TMemoryDS::InternalAddRecord(TRecBuf Buffer, bool Append)
{
    // Done first, so the automatic numbers are in the buffer when its values are copied into the
    // new row.
    SetAutoIncFields(Buffer);
    if (Append) {
        // Appended with the buffer's values at once: no blank values made and dropped.
        new TMemoryRecord(this, Buf(Buffer)->V);
        FRecordPos = int(FRecords.size()) - 1;
        return;
    }
    // A cursor of -1 inserts in front of the first row; with an empty list the position is 0.
    const int pos = std::clamp(FRecordPos, 0, int(FRecords.size()));
    TMemoryRecord *rec = InsertRecord(pos);
    FRecordPos = pos;
    AssignMemoryRecord(rec, Buffer);
}

void TMemoryDS::InternalDelete()
{
    if (FRecordPos < 0 || FRecordPos >= int(FRecords.size()))
        return;
    // The destructor takes the row out of FRecords, so the row behind it now stands at the cursor.
    // Deleting the last of 4 rows leaves the cursor at 3 with 3 rows, and the next step sets it to
    // 2.
    delete FRecords[size_t(FRecordPos)];
    if (FRecordPos >= int(FRecords.size()))
        FRecordPos = int(FRecords.size()) - 1;
    // Goes back to the nearest visible row; if there is none the cursor ends at -1.
    while (Filtered() && FRecordPos >= 0 && !IsAccepted())
        --FRecordPos;
    if (FRecords.empty())
        FLastID = 0;
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

void TMemoryDS::GetBookmarkData(TRecBuf Buffer, TBookmark &Data)
{
    // A bookmark is the row's number in four little-endian bytes; a longer one keeps its remaining
    // bytes.
    if (Data.size() < 4)
        Data.resize(4);
    WriteLE<int32_t>(Data.data(), Buf(Buffer)->BookmarkID);
}

void TMemoryDS::SetBookmarkData(TRecBuf Buffer, const TBookmark &Data)
{
    if (Data.size() >= 4)
        Buf(Buffer)->BookmarkID = ReadLE<int32_t>(Data.constData());
}

TZpBookmarkFlag TMemoryDS::GetBookmarkFlag(TRecBuf Buffer) { return Buf(Buffer)->Flag; }
void TMemoryDS::SetBookmarkFlag(TRecBuf Buffer, TZpBookmarkFlag Value) { Buf(Buffer)->Flag = Value; }

// Puts the cursor on the row with this number. If the number is unknown, or the row is hidden and
// no edit is running, the cursor stays where it is and no error is raised.
void TMemoryDS::GotoRecordID(int32_t ID)
{
    TMemoryRecord *r = FindRecordID(ID);
    if (!r)
        return;
    const int pos = PositionOf(r);
    if (pos < 0)
        return;
    if (State() != dsEdit && State() != dsInsert && Filtered() && !(r->FSysData.Flags & sdfVisible))
        return;
    FRecordPos = pos;
}

void TMemoryDS::InternalGotoBookmark(const TBookmark &Bookmark)
{
    if (Bookmark.size() >= 4)
        GotoRecordID(ReadLE<int32_t>(Bookmark.constData()));
}

void TMemoryDS::InternalSetToRecord(TRecBuf Buffer)
{
    // A buffer of a new record carries a number that no row has been given, so the cursor then
    // does not move.
    GotoRecordID(Buf(Buffer)->BookmarkID);
}

bool TMemoryDS::BookmarkValid(const TBookmark &Bookmark)
{
    if (Bookmark.size() < 4 || !FActive)
        return false;
    const int32_t id = ReadLE<int32_t>(Bookmark.constData());
    // This tests the range and looks nothing up: the number of a deleted row still passes, and
    // going to it leaves the cursor in place.
    return id > INT32_MIN && id <= FLastID;
}

// Orders by row number, which is the order in which rows were added, not their present position. A
// bookmark without a number comes before the others.
int TMemoryDS::CompareBookmarks(const TBookmark &Bookmark1, const TBookmark &Bookmark2)
{
    // A bookmark too short to hold a record number points at no record, as an empty one.
    const bool none1 = Bookmark1.size() < 4, none2 = Bookmark2.size() < 4;
    if (none1 && none2)
        return 0;
    if (none1)
        return -1;
    if (none2)
        return 1;
    const int32_t a = ReadLE<int32_t>(Bookmark1.constData());
    const int32_t b = ReadLE<int32_t>(Bookmark2.constData());
    return a < b ? -1 : (a > b ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Search

namespace {

bool FieldMatches(TZpField *Field, const Variant &Value, TZpLocateOptions Options)
{
    // The options take effect for this type alone; other types compare the values as variants, so
    // partial or case-insensitive search does not apply to them.
    if (Field->DataType() == ftString) {
        if (VarIsNull(Value))
            return Field->IsNull();
        QString text = Field->AsString();
        const QString wanted = VarToStr(Value);
        // Cutting the text to the key's length turns the comparison into a prefix test: "Hamburg"
        // with the key "Ham" becomes "Ham". An empty key then matches any text.
        if (Options.Contains(loPartialKey))
            text.truncate(wanted.size());
        if (Options.Contains(loCaseInsensitive))
            return AnsiCompareText(text, wanted) == 0;
        return AnsiCompareStr(text, wanted) == 0;
    }
    return Field->Value() == Value;
}

} // namespace

bool TMemoryDS::Locate(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options)
{
    CheckBrowseMode();
    if (Bof() && Eof())
        return false;
    std::vector<TZpField *> fields;
    GetFieldList(&fields, KeyFields);
    auto matches = [&] {
        // For one key field KeyValues is the value itself; for several it is an array with one
        // element per field, in the order of KeyFields.
        if (fields.size() == 1)
            return FieldMatches(fields[0], KeyValues, Options);
        for (size_t i = 0; i < fields.size(); ++i)
            if (!FieldMatches(fields[i], VarArrayGet(KeyValues, int(i)), Options))
                return false;
        return true;
    };
    // The current row is tried first. If it matches, nothing moves and no event is sent.
    if (matches())
        return true;
    const TBookmark saved = GetBookmark();
    bool found = false;
    DisableControls();
    try {
        // The search walks with First and Next and therefore finds visible rows only while the
        // dataset is filtered.
        First();
        while (!Eof()) {
            if (matches()) {
                found = true;
                break;
            }
            Next();
        }
        // Without a match the dataset returns to the row it came from.
        if (!found && !saved.isEmpty())
            GotoBookmark(saved);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    // Sent after the controls are enabled again, so that they show the row found.
    if (found)
        DataEvent(deDataSetChange, 0);
    return found;
}

// ---------------------------------------------------------------------------------------------
// System data

PSysData TMemoryDS::GetSysData()
{
    if (FBuffers.empty() || FRecordCount <= FActiveRecord)
        return nullptr;
    const int idx = Buf(ActiveBuffer())->RowIndex;
    if (idx < 0 || idx >= int(FRecords.size()))
        return nullptr;
    return &FRecords[size_t(idx)]->FSysData;
}

// Index counts record buffers, not rows; the buffer's RowIndex leads to the row. A grid can so ask
// for the data of a visible line without moving the cursor.
PSysData TMemoryDS::GetIdxSysData(int Index)
{
    if (Index < 0 || Index >= int(FBuffers.size()))
        return nullptr;
    const int idx = Buf(FBuffers[size_t(Index)])->RowIndex;
    if (idx < 0 || idx >= int(FRecords.size()))
        return nullptr;
    return &FRecords[size_t(idx)]->FSysData;
}

// Gives the position remembered when the active buffer was filled, and -1 without buffers. For a
// record being inserted it is the position at which the insert began.
int TMemoryDS::GetActiveRecordIndex()
{
    if (FBuffers.empty())
        return -1;
    return Buf(ActiveBuffer())->RowIndex;
}

bool TMemoryDS::GetIsIndexField(TZpField *Field)
{
    for (const TIndexListItem &k : FIndexList)
        if (k.Field == Field)
            return true;
    return false;
}
