/*
 * Presents an in-memory table through the TZpDataSet interface. Rows live in FRudeList, blob
 * contents in FBlobList under ids stored in the rows, and FIndexes holds the cursor FPosition and
 * the row order. GetRecord copies a row into a record buffer, field reads and writes reach that
 * buffer through ActiveRecBuf and the offsets in FFldOffs, and InternalPost copies it back into a
 * row. Direct reads and writes point the same field code at FScratch instead, so a row can be read
 * or filled without moving the cursor. InternalOpen has to run first, because it sets the buffer
 * sizes and offsets.
 */
#include "package/messaging/RudeIODataset.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/messaging/RudeIOStrUtil.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/SaveFile.h"
#include "platform/SqlTimSt.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {
// Raised by CheckActive when the dataset is closed. The Czech text tells the user that the
// operation failed and asks for a table refresh with F5.
const QString InactiveText = QStringLiteral(
    "Požadovanou operaci se nepodařilo úspěšně vykonat. Prosím, obnovte tabulku stiskem klávesy F5.");

// Selects the fields whose row bytes hold a blob id, which InternalDelete uses to free the blobs
// of a row. ftBytes and ftVarBytes are left out because their values sit in the row itself, and
// the first four bytes of such a value must not be taken for an id.
bool IsBlobStoreType(TZpFieldType T)
{
    switch (T) {
    case ftBlob:
    case ftMemo:
    case ftFmtMemo:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

// Reads four bytes without looking at the length, so the bookmark must hold at least that many.
// CompareBookmarks and BookmarkValid test the size before they call it.
std::int32_t BookmarkNumber(const TBookmark &B) { return ReadLE<std::int32_t>(B.constData()); }
} // namespace

// --- TRudeBlobStream ---

TRudeBlobStream::TRudeBlobStream(TZpField *Field, TZpBlobStreamMode Mode)
    : FField(Field), FFieldNo(Field->FieldNo()), FDataSet(static_cast<TRudeIOCustomDataset *>(Field->DataSet()))
{
    // A write stream starts empty and already counts as modified, so opening and closing it
    // without writing anything stores an empty blob.
    if (Mode == bmWrite) {
        FModified = true;
        return;
    }
    // The existing content is copied in through the base class Write, because the overridden one
    // would set FModified and make a mere read store the blob again on destruction. The position
    // then returns to 0 so that reading starts at the first byte.
    if (const QByteArray *content = FDataSet->GetMemoryStream(Field)) {
        TMemoryStream::Write(content->constData(), content->size());
        SetPosition(0);
    }
}

// The blob is stored when the stream is destroyed, not on each Write, so the new content reaches
// the dataset only once the caller deletes the stream. The field and its dataset must therefore
// outlive it.
TRudeBlobStream::~TRudeBlobStream()
{
    if (!FModified)
        return;
    // Outside edit, insert and direct write there is no record that may be changed, so the written
    // content is dropped without an error.
    const TZpDataSetState st = FDataSet->State();
    if (!FDataSet->FDirectWrite && st != dsEdit && st != dsInsert)
        return;
    // An exception must not leave a destructor, so it goes to the application's handler instead of
    // the caller.
    try {
        FDataSet->StoreMemoryStream(FField, TRudeBlobList::MemoryStream2String(this));
        if (auto *blob = dynamic_cast<TZpBlobField *>(FField))
            blob->SetModified(true);
        // During a direct write the target is FScratch and not the record shown to the user, so
        // attached controls are not told.
        if (!FDataSet->FDirectWrite)
            FDataSet->DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(FField)));
    } catch (...) {
        FDataSet->InternalHandleException();
    }
}

qint64 TRudeBlobStream::Write(const void *Buffer, qint64 Count)
{
    FModified = true;
    return TMemoryStream::Write(Buffer, Count);
}

void TRudeIOCustomDataset::InternalHandleException() { CallApplicationHandleException(this); }

void TRudeIODataLink::CheckBrowseMode()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->CheckBrowseMode();
}

// --- construction ---

TRudeIOCustomDataset::TRudeIOCustomDataset(TComponent *AOwner)
    : TZpDataSet(AOwner), FBlobList(new TRudeBlobList), FIndexes(new TRudeIOIndexes(this)),
      FIndexDefs(new TRudeIOIndexDefs(this, FIndexes))
{
    // A change in the indexes marks the index definitions as stale. The callback uses FIndexDefs,
    // which is why the destructor clears the indexes while FIndexDefs still exists.
    FIndexes->FOnChanging = [this](TRudeIOIndex *, TRudeIOIndexReason) { FIndexDefs->SetUpdated(false); };
}

// The order matters here. The indexes are switched off and cleared before Close so that nothing is
// sorted during teardown, FIndexDefs goes before the FIndexes it was built on, and the rows and
// blobs are freed only after Close has finished with them.
TRudeIOCustomDataset::~TRudeIOCustomDataset()
{
    Destroying();
    FBatchStates.clear();
    FIndexes->FActive = false;
    FIndexes->FSelectedIndex = -1;
    FIndexes->Clear();
    Close();
    delete FIndexDefs;
    FBlobRollBackList.clear();
    delete FBlobList;
    FBlobList = nullptr;
    delete FRudeList;
    FRudeList = nullptr;
    delete FIndexes;
}

// While a form is loading or being designed, a request to open is turned into a request to stay
// closed.
void TRudeIOCustomDataset::SetActive(bool Value)
{
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning))
        Value = false;
    TZpDataSet::SetActive(Value);
}

void TRudeIOCustomDataset::CheckActive()
{
    if (!Active())
        DatabaseError(InactiveText, this);
}

// --- structure ---

void TRudeIOCustomDataset::RudeFieldCreate()
{
    // Builds the row layout from the field definitions, creating the row list if there is none
    // yet. FieldsDefined comes last, once the list knows all the fields.
    FIsOpen = false;
    if (!FRudeList)
        FRudeList = new TRudeDBList;
    for (int i = 0; i < FieldDefs()->Count(); ++i) {
        TZpFieldDef *d = FieldDefs()->Items(i);
        FRudeList->AddField(d->Name(), d->DataType(), d->Size(), d->Precision());
    }
    FRudeList->FieldsDefined();
}

// Drops the rows and their blobs together, since the blob ids in the rows mean nothing without
// FBlobList. The indexes are told first, while the rows they refer to still exist.
void TRudeIOCustomDataset::DisposeRudeList()
{
    FIndexes->DBListDestroyed();
    delete FRudeList;
    FRudeList = nullptr;
    FDisposeRudeListOnClose = false;
    FBlobList->Clear();
}

// Takes the dataset back to having no fields, indexes, rows or blobs. It closes first because the
// later steps remove structures that an open dataset is using.
void TRudeIOCustomDataset::ClearAllFieldInfo()
{
    Close();
    FIndexes->FSelectedIndex = -1;
    FIndexes->Clear();
    DestroyFields();
    FieldDefs()->Clear();
    DisposeRudeList();
}

void TRudeIOCustomDataset::AddField(const QByteArray &Name, TZpFieldType FieldType, int Size, bool Required)
{
    FieldDefs()->Add(FromAnsi(Name), FieldType, Size, Required);
}

// Works in the opposite direction to RudeFieldCreate: it derives the field definitions from the
// row list. Without a list, or with one that has no fields, the current definitions stay as they
// are.
void TRudeIOCustomDataset::InternalInitFieldDefs()
{
    if (!FRudeList || FRudeList->FFieldList->Count() == 0)
        return;
    FieldDefs()->Clear();
    for (int i = 0; i < FRudeList->FFieldList->Count(); ++i) {
        const TRudeFieldItem *f = FRudeList->FFieldList->GetFieldItem(i);
        // Only text and byte types carry a size in their definition. The other types are added
        // with 0, as their width follows from the type.
        int size = 0;
        switch (f->FFieldType) {
        case ftString:
        case ftBytes:
        case ftVarBytes:
        case ftFixedChar:
        case ftWideString:
            size = f->FFieldSize;
            break;
        default:
            break;
        }
        FieldDefs()->Add(f->FFieldName, f->FFieldType, size, false);
    }
}

// Width in bytes within the row. The size of an ftWideString field counts 16-bit units, so a size
// of 11 takes 22 bytes.
int TRudeIOCustomDataset::FieldWidth(int FieldIndex) const
{
    const TRudeFieldItem *f = FRudeList->FFieldList->GetFieldItem(FieldIndex);
    return f->FFieldType == ftWideString ? 2 * f->FFieldSize : f->FFieldSize;
}

// Lays the fields end to end in list order, with no padding. Widths of 4, 22 and 8 give the
// offsets 0, 4 and 26.
void TRudeIOCustomDataset::BuildFieldOffsets()
{
    FFldOffs.clear();
    int off = 0;
    for (int i = 0; i < FRudeList->FFieldList->Count(); ++i) {
        FFldOffs.push_back(off);
        off += FieldWidth(i);
    }
}

// Falls back to adding up the widths when FFldOffs does not cover the field, for example after
// InternalClose has cleared it. Both ways give the same number.
int TRudeIOCustomDataset::FieldOffset(int FieldIndex) const
{
    if (FieldIndex < int(FFldOffs.size()))
        return FFldOffs[size_t(FieldIndex)];
    int off = 0;
    for (int i = 0; i < FieldIndex; ++i)
        off += FieldWidth(i);
    return off;
}

// Prepares everything the record code depends on. A record buffer holds the field area with the
// null bits, FRawBufSize bytes in all, then a 4-byte bookmark and a 1-byte bookmark flag, which
// are the 5 bytes added below. With FRawBufSize at 40, the bookmark is at 40, the flag at 44 and
// FRecBufSize is 45.
void TRudeIOCustomDataset::InternalOpen()
{
    if (!FRudeList || FieldDefs()->Count() == 0)
        RudeFieldCreate();
    FIndexes->FPosition = -1;
    // A loaded list may have gaps in its bookmarks: never hand out one already held.
    FLastBookmark = std::max<std::int32_t>(FRudeList->Count(), FRudeList->GetLastBookMark());
    // Still no definitions means that the caller gave none, so they are taken from the row list.
    // This has to happen before CreateFields.
    if (FieldDefs()->Count() == 0)
        InternalInitFieldDefs();
    FRawBufSize = FRudeList->FBufferSize + FRudeList->CalcNullSize();
    CreateFields();
    BindFields(true);
    BuildFieldOffsets();
    FRecInfoOfs = FRawBufSize;
    FRecBufSize = FRawBufSize + 5;
    FBookmarkSize = 4;
    FIsOpen = FieldCount() > 0;
    // Each key buffer is a 6-byte header followed by a full record buffer. GotoKey reads a field
    // count at offset 2 of the header and skips all 6 bytes to reach the record.
    FKeyBuffers[kiLookup] = QByteArray(6 + FRecBufSize, '\0');
    FKeyBuffers[kiSave] = QByteArray(6 + FRecBufSize, '\0');
    FKeyBuffersAllocated = true;
    FScratch = QByteArray(FRecBufSize, '\0');
}

// The rows stay in FRudeList after closing unless FDisposeRudeListOnClose is set, so reopening
// finds the same data. The index definitions, by contrast, are cleared here every time.
void TRudeIOCustomDataset::InternalClose()
{
    FKeyBuffers[kiLookup].clear();
    FKeyBuffers[kiSave].clear();
    FKeyBuffersAllocated = false;
    FFldOffs.clear();
    if (FDisposeRudeListOnClose)
        DisposeRudeList();
    FLastBookmark = 0;
    FIndexes->FPosition = -1;
    FIndexes->FSelectedIndex = -1;
    FIndexes->Clear();
    BindFields(false);
    DestroyFields();
    FIsOpen = false;
}

// The index work runs even when events are suspended, because FSuspendEvents is meant to silence
// only the inherited notification. FieldsDefined precedes UpToDate, as an index needs its fields
// before it can be brought up to date.
void TRudeIOCustomDataset::DoAfterOpen()
{
    FIndexes->FieldsDefined();
    FIndexes->UpToDate();
    if (!FSuspendEvents)
        TZpDataSet::DoAfterOpen();
}

void TRudeIOCustomDataset::DoAfterClose()
{
    FIndexes->FieldsUnDefined();
    if (!FSuspendEvents)
        TZpDataSet::DoAfterClose();
}

// --- navigation ---

void TRudeIOCustomDataset::InternalFirst() { FIndexes->FPosition = -1; }
// Places the cursor one past the last row, so that a following gmPrior lands on the last one.
// InternalFirst uses -1 in the same way for gmNext.
void TRudeIOCustomDataset::InternalLast() { FIndexes->FPosition = FIndexes->GetRecsCount(); }

// Moves the cursor as GetMode asks and copies the row found there into Buffer, followed by its
// bookmark and flag. At either end the cursor stays put: with 3 rows and pos at 2, gmNext returns
// grEOF and pos remains 2. An empty table answers grEOF in every mode.
TZpGetResult TRudeIOCustomDataset::GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool)
{
    if (!Buffer)
        return grError;
    const int n = FIndexes->GetRecsCount();
    if (n == 0)
        return grEOF;
    int &pos = FIndexes->FPosition;
    switch (GetMode) {
    case gmNext:
        if (pos >= n - 1)
            return grEOF;
        ++pos;
        break;
    case gmPrior:
        if (pos < 1)
            return grBOF;
        --pos;
        break;
    case gmCurrent:
        if (pos >= n)
            return grEOF;
        if (pos < 0)
            return grBOF;
        break;
    }
    const TRudeDBListItem *row = FIndexes->GetRec();
    // The buffer is cleared first because a row may hold fewer bytes than FRawBufSize, and
    // leftovers from the previous record would otherwise show up as values or null bits.
    std::memset(Buffer, 0, size_t(FRawBufSize));
    std::memcpy(Buffer, row->FData.constData(), size_t(std::min<qsizetype>(row->FData.size(), FRawBufSize)));
    // The flag byte and the bookmark lie behind the raw area. InternalSetToRecord later uses this
    // bookmark to find the row again.
    Buffer[FRecInfoOfs + 4] = char(bfCurrent);
    WriteLE<std::int32_t>(Buffer + FRecInfoOfs, row->FBookMark);
    return grOK;
}

int TRudeIOCustomDataset::GetRecordCount() { return FIsOpen ? FIndexes->GetRecsCount() : 0; }

// Record numbers count from 1, while FPosition counts from 0. UpdateCursorPos comes first, since
// the cursor may have run ahead of the active record while other buffers were being filled.
int TRudeIOCustomDataset::GetRecNo()
{
    UpdateCursorPos();
    CheckActive();
    return FIndexes->FPosition + 1;
}

// Pending edits are settled by CheckBrowseMode before the move. Asking for the current number does
// nothing and so causes no refresh.
void TRudeIOCustomDataset::SetRecNo(int Value)
{
    CheckBrowseMode();
    if (Value == GetRecNo())
        return;
    FIndexes->SetPosition(Value - 1);
    CursorPosChanged();
    Resync(TZpResyncMode{rmExact, rmCenter});
}

// Goes to the first, last, next or prior row depending on the two flags, and resyncs only if there
// is such a row. Restart puts the cursor just outside the table, so a backward search over 3 rows
// starts at 3 and ends on 2.
bool TRudeIOCustomDataset::FindRecord(bool Restart, bool GoForward)
{
    CheckBrowseMode();
    UpdateCursorPos();
    const int n = FIndexes->GetRecsCount();
    int &pos = FIndexes->FPosition;
    bool ok = false;
    if (GoForward) {
        if (Restart)
            pos = -1;
        if (pos + 1 < n) {
            ++pos;
            ok = true;
        }
    } else {
        if (Restart)
            pos = n;
        if (pos - 1 >= 0 && n > 0) {
            // The cursor may stand beyond the end, so it is limited to n before stepping back.
            pos = std::min(pos, n) - 1;
            ok = true;
        }
    }
    if (ok) {
        CursorPosChanged();
        Resync(TZpResyncMode{rmExact, rmCenter});
    }
    return ok;
}

void TRudeIOCustomDataset::InternalSetToRecord(TRecordBuffer Buffer)
{
    InternalGotoBookmark(Buffer + FRecInfoOfs);
}

// Sets the cursor by bookmark number and then reads the number back, because only a match proves
// that the row was found. On an empty table there is nothing to compare and no error is raised.
void TRudeIOCustomDataset::InternalGotoBookmark(const char *Bookmark)
{
    const std::int32_t b = ReadLE<std::int32_t>(Bookmark);
    FIndexes->SetBookmark(b);
    if (FIndexes->GetRecsCount() > 0 && FIndexes->GetBookmark() != b)
        DatabaseError(QStringLiteral("Bookmark not found"));
}

// --- bookmarks ---

void TRudeIOCustomDataset::GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data)
{
    // Copies the raw four bytes stored by GetRecord. A longer bookmark keeps its length and only
    // its first four bytes change.
    if (Data.size() < 4)
        Data.resize(4);
    std::memcpy(Data.data(), Buffer + FRecInfoOfs, 4);
}

void TRudeIOCustomDataset::SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Data)
{
    if (Data.size() >= 4)
        std::memcpy(Buffer + FRecInfoOfs, Data.constData(), 4);
}

TZpBookmarkFlag TRudeIOCustomDataset::GetBookmarkFlag(TRecordBuffer Buffer)
{
    return TZpBookmarkFlag(Buffer[FRecInfoOfs + 4]);
}

void TRudeIOCustomDataset::SetBookmarkFlag(TRecordBuffer Buffer, TZpBookmarkFlag Value)
{
    Buffer[FRecInfoOfs + 4] = char(Value);
}

// Orders bookmarks by number, not by the position of their rows. A bookmark shorter than 4 bytes
// sorts after a usable one, and two such bookmarks are equal.
int TRudeIOCustomDataset::CompareBookmarks(const TBookmark &A, const TBookmark &B)
{
    const bool a = A.size() >= 4, b = B.size() >= 4;
    if (!a && !b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    const std::int32_t x = BookmarkNumber(A), y = BookmarkNumber(B);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Looks in the row list itself, so a bookmark is valid as long as its row exists, whatever the
// current index shows.
bool TRudeIOCustomDataset::BookmarkValid(const TBookmark &Bookmark)
{
    return Bookmark.size() >= 4 && FRudeList && FRudeList->GetIndexFromBookMark(BookmarkNumber(Bookmark)) >= 0;
}

// While a record is being inserted it may have no bookmark yet, and the last number handed out is
// returned instead. In other states without a bookmark the result is 0.
std::int32_t TRudeIOCustomDataset::GetBookmarkAsInteger()
{
    if (BookmarkAvailable())
        return BookmarkNumber(GetBookmark());
    if (State() == dsInsert)
        return FLastBookmark;
    return 0;
}

// Starts one above the last bookmark and steps over numbers that are taken. If the last one is 7
// and a row already holds 8, the result is 9. Nothing is reserved: the caller has to record the
// number.
std::int32_t TRudeIOCustomDataset::GetUniqueBookMark() const
{
    if (!FRudeList)
        return 1;
    std::int32_t b = FRudeList->GetLastBookMark() + 1;
    while (FRudeList->GetIndexFromBookMark(b) >= 0)
        ++b;
    return b;
}

// --- record buffers and field data ---

TRecordBuffer TRudeIOCustomDataset::AllocRecordBuffer()
{
    // At least 5 bytes are allocated, enough for a bookmark and its flag even if the sizes have
    // not been computed yet.
    auto *b = new char[size_t(std::max(FRecBufSize, 5))];
    std::memset(b, 0, size_t(std::max(FRecBufSize, 5)));
    return b;
}

void TRudeIOCustomDataset::FreeRecordBuffer(TRecordBuffer &Buffer)
{
    delete[] Buffer;
    Buffer = nullptr;
}

// Clears values and null bits, which makes every field null. The bookmark and flag behind the raw
// area are left alone.
void TRudeIOCustomDataset::InternalInitRecord(TRecordBuffer Buffer) { std::memset(Buffer, 0, size_t(FRawBufSize)); }

// Picks the buffer that field access works on. A direct read or write takes precedence over the
// dataset state and yields FScratch. Otherwise it is the active buffer, or null when there is no
// record to work on, and callers have to check for that.
char *TRudeIOCustomDataset::ActiveRecBuf()
{
    if (FDirectRead || FDirectWrite)
        return FScratch.data();
    if (!FIsOpen || FBuffers.empty())
        return nullptr;
    switch (State()) {
    case dsBrowse:
    case dsNewValue:
    case dsCurValue:
        // An empty table in a browsing state still has buffers but no record in them. Edit and
        // insert need no such test, because they always work on a record.
        return IsEmpty() ? nullptr : reinterpret_cast<char *>(ActiveBuffer());
    case dsEdit:
    case dsInsert:
        return reinterpret_cast<char *>(ActiveBuffer());
    default:
        return nullptr;
    }
}

bool TRudeIOCustomDataset::FieldFits(int FieldIndex) const
{
    if (!FRudeList || FieldIndex < 0 || FieldIndex >= int(FFldOffs.size()))
        return false;
    return FieldFits(FieldIndex, FieldWidth(FieldIndex));
}

bool TRudeIOCustomDataset::FieldFits(int FieldIndex, int Width) const
{
    // A row list loaded from a stream keeps the layout it was given; a field list that does not
    // fit that layout must not lead reads or writes outside the record buffer.
    if (!FRudeList || FieldIndex < 0 || FieldIndex >= int(FFldOffs.size()))
        return false;
    // The value must end before the null bits begin, and the 32-bit word holding the field's bit
    // must lie inside the raw area. The sums are done in 64 bits so that large offsets cannot wrap
    // around.
    const qint64 end = qint64(FFldOffs[size_t(FieldIndex)]) + Width;
    const qint64 word = qint64(FRudeList->FStartNull) + 4 * (FieldIndex / 32);
    return FFldOffs[size_t(FieldIndex)] >= 0 && end <= FRudeList->FStartNull && FRudeList->FStartNull >= 0 &&
           word + 4 <= FRawBufSize;
}

// A set bit means that the field has a value; a clear one means null. The bits sit in
// little-endian 32-bit words from FStartNull on: field number 36 has index 35, so its flag is bit
// 3 of the second word. Call FieldFits first, as there is no range check here.
bool TRudeIOCustomDataset::GetChangedFlag(TZpField *Field, const char *Buffer) const
{
    const int i = Field->FieldNo() - 1;
    const char *w = Buffer + FRudeList->FStartNull + 4 * (i / 32);
    return (ReadLE<std::uint32_t>(w) >> (i % 32)) & 1;
}

void TRudeIOCustomDataset::SetChangedFlag(TZpField *Field, bool HasValue, char *Buffer)
{
    const int i = Field->FieldNo() - 1;
    char *w = Buffer + FRudeList->FStartNull + 4 * (i / 32);
    std::uint32_t bits = ReadLE<std::uint32_t>(w);
    const std::uint32_t bit = std::uint32_t(1) << (i % 32);
    WriteLE<std::uint32_t>(w, HasValue ? bits | bit : bits & ~bit);
}

int TRudeIOCustomDataset::FieldSizeFromField(TZpField *Field) const
{
    const int i = Field->FieldNo() - 1;
    return FRudeList && i >= 0 && i < FRudeList->FFieldList->Count() ? FRudeList->FieldSize(i) : 0;
}

// Returns whether the field has a value and, if Buffer is not empty, copies the value into it. An
// empty Buffer only asks the null question. The size of Buffer limits the copy, and text is
// shortened to fit.
bool TRudeIOCustomDataset::GetFieldData(TZpField *Field, QByteArray &Buffer)
{
    if (State() == dsOldValue)
        return GetOldFieldData(Field, Buffer);
    const int i = Field->FieldNo() - 1;
    char *rec = ActiveRecBuf();
    if (!rec || !FieldFits(i))
        return false;
    const bool has = GetChangedFlag(Field, rec);
    if (Buffer.isEmpty())
        return has;
    const char *area = rec + FFldOffs[size_t(i)];
    const int width = FieldWidth(i);
    int n = 0;
    switch (Field->DataType()) {
    case ftString:
    case ftFixedChar: {
        n = int(strnlen(area, size_t(width)));
        // One byte is kept for the terminator. The text "abc" read into a 3-byte buffer comes back
        // as "ab" plus the zero.
        n = std::min<int>(n, int(Buffer.size()) - 1);
        if (n < 0)
            return has;
        std::memcpy(Buffer.data(), area, size_t(n));
        Buffer[n] = '\0';
        return has;
    }
    case ftWideString: {
        // The count is in 16-bit units, less one for the terminator. A 22-byte field read into a
        // 22-byte buffer yields at most 10 characters.
        const int chars = std::min<int>(width / 2, int(Buffer.size()) / 2 - 1);
        int c = 0;
        while (c < chars && ReadLE<std::uint16_t>(area + 2 * c) != 0)
            ++c;
        std::memcpy(Buffer.data(), area, size_t(2 * c));
        if (Buffer.size() >= 2 * c + 2) {
            Buffer[2 * c] = '\0';
            Buffer[2 * c + 1] = '\0';
        }
        return has;
    }
    default:
        // Fixed-size values: as wide as the field list lays them out.
        n = TRudeFieldList::CalcSize(Field->DataType(), width);
        if (n <= 0)
            return false;
        break;
    }
    n = std::min<int>({n, width, int(Buffer.size())});
    std::memcpy(Buffer.data(), area, size_t(std::max(0, n)));
    return has;
}

// Where GetFieldData copies from: the bytes of the value in the active record. Whatever
// GetFieldData answers otherwise (old values, a field outside the layout) is left to it.
bool TRudeIOCustomDataset::PeekFieldData(TZpField *Field, const char *&Data, int &Size, bool &Present)
{
    if (State() == dsOldValue)
        return false;
    // Repeats the range test of FieldFits because FieldWidth is called before it and needs a valid
    // index.
    const int i = Field->FieldNo() - 1;
    if (!FRudeList || i < 0 || i >= int(FFldOffs.size()))
        return false;
    const char *rec = ActiveRecBuf();
    const int width = FieldWidth(i);
    if (!rec || !FieldFits(i, width))
        return false;
    switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        // For text this is the full field width and not the text length, so the caller has to stop
        // at the terminator itself.
        Size = width;
        break;
    default: {
        const int n = TRudeFieldList::CalcSize(Field->DataType(), width);
        if (n <= 0)
            return false;
        Size = std::min(n, width);
        break;
    }
    }
    // Data points into the live record buffer. It must be used before the record changes or
    // another direct access refills FScratch.
    Data = rec + FFldOffs[size_t(i)];
    Present = GetChangedFlag(Field, rec);
    return true;
}

// Writes a value into the active record and sets or clears its null bit. An empty Buffer makes the
// field null but leaves the old bytes in place, so readers have to go by the bit. Outside direct
// write, the indexes hear of the change first and attached controls after them.
void TRudeIOCustomDataset::SetFieldData(TZpField *Field, const QByteArray &Buffer)
{
    const TZpDataSetState st = State();
    if (!FDirectWrite && st != dsEdit && st != dsInsert && st != dsFilter && st != dsNewValue)
        DatabaseError(QStringLiteral("Not in edit or Insert Mode"));
    const int i = Field->FieldNo() - 1;
    char *rec = ActiveRecBuf();
    if (!rec || !FieldFits(i))
        return;
    char *area = rec + FFldOffs[size_t(i)];
    const int width = FieldWidth(i);
    bool has = !Buffer.isEmpty();
    if (has) {
        // The whole area is cleared so that a shorter value leaves no tail of the previous one. It
        // also supplies the terminator for wide text.
        std::memset(area, 0, size_t(width));
        const TZpFieldType t = Field->DataType();
        if (t == ftWideString) {
            int c = 0;
            // Copies whole 16-bit units up to the terminator, the end of Buffer or the last free
            // place. A width of 22 bytes holds 10 characters plus the terminator.
            while (c < width / 2 - 1 && 2 * c + 1 < Buffer.size() && ReadLE<std::uint16_t>(Buffer.constData() + 2 * c) != 0)
                ++c;
            std::memcpy(area, Buffer.constData(), size_t(2 * c));
            // Empty text counts as null, for wide text here and for narrow text below.
            has = c > 0;
        } else {
            std::memcpy(area, Buffer.constData(), size_t(std::min<qsizetype>(width, Buffer.size())));
            if ((t == ftString || t == ftFixedChar) && Buffer.at(0) == '\0')
                has = false;
            // Text that fills the field loses its last byte to the terminator, so a width of 11
            // keeps 10 characters.
            if ((t == ftString || t == ftFixedChar) && width > 0)
                area[width - 1] = '\0';
        }
    }
    SetChangedFlag(Field, has, rec);
    if (!FDirectWrite) {
        FIndexes->RecordCheckUpdate(Field);
        // Filter and new-value states work on a temporary view of the record, so no field change
        // is announced for them.
        if (st != dsFilter && st != dsNewValue)
            DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(Field)));
    }
}

// Used by StoreMemoryStream to put a blob id into the record. It marks the field as having a value
// and raises no deFieldChange, since the blob stream sends that event itself. Unlike SetFieldData
// it does not clear the area first.
void TRudeIOCustomDataset::SetFieldDataNoDataEvent(TZpField *Field, const QByteArray &Buffer)
{
    const int i = Field->FieldNo() - 1;
    char *rec = ActiveRecBuf();
    if (!rec || !FieldFits(i))
        return;
    std::memcpy(rec + FFldOffs[size_t(i)], Buffer.constData(), size_t(std::min<qsizetype>(FieldWidth(i), Buffer.size())));
    SetChangedFlag(Field, true, rec);
    if (!FDirectWrite)
        FIndexes->RecordCheckUpdate(Field);
}

// A stored ftDateTime of 0 is handed out as eight zero bytes without going through the base
// conversion. All other values are converted by the base class.
void TRudeIOCustomDataset::DataConvert(TZpField *Field, const void *Source, void *Dest, bool ToNative)
{
    if (!ToNative && Field->DataType() == ftDateTime) {
        double v;
        std::memcpy(&v, Source, 8);
        if (v == 0) {
            std::memset(Dest, 0, 8);
            return;
        }
    }
    TZpDataSet::DataConvert(Field, Source, Dest, ToNative);
}

// Wider than IsBlobStoreType, as it includes ftBytes and ftVarBytes. It decides which fields
// DoBeforeEdit saves and which ones DataTransfer leaves out when blobs are not wanted. A null
// field counts as not a blob.
bool TRudeIOCustomDataset::IsBlobField(TZpField *Field)
{
    switch (Field ? Field->DataType() : ftUnknown) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic_deprecated:
    case ftFmtMemo:
    case ftParadoxOle_deprecated:
    case ftDBaseOle_deprecated:
    case ftTypedBinary:
    case ftCursor:
        return true;
    default:
        return false;
    }
}

bool TRudeIOCustomDataset::IsABlobField(const QString &Name) const { return IsBlobField(FindField(Name)); }

// --- blobs ---

TStream *TRudeIOCustomDataset::CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode)
{
    return new TRudeBlobStream(Field, Mode);
}

// Looks up the content by the id stored in the active record together with the field number. The
// result is null if there is no usable record. It belongs to FBlobList, so TRudeBlobStream copies
// it instead of keeping the pointer.
const QByteArray *TRudeIOCustomDataset::GetMemoryStream(TZpField *Field)
{
    if (!Active() && !FDirectRead && !FDirectWrite)
        return nullptr;
    const TZpDataSetState st = State();
    if (!FDirectRead && !FDirectWrite && st != dsEdit && st != dsInsert && FIndexes->GetRecsCount() == 0)
        return nullptr;
    const int i = Field->FieldNo() - 1;
    char *rec = ActiveRecBuf();
    if (!rec || !FieldFits(i))
        return nullptr;
    return FBlobList->GetBlob(ReadLE<std::int32_t>(rec + FFldOffs[size_t(i)]), Field->FieldNo());
}

// Stores blob content for the active record and keeps id and null bit in step with it. A field
// without an id, or a record being inserted, gets a new blob; otherwise the blob under the present
// id is overwritten in place.
void TRudeIOCustomDataset::StoreMemoryStream(TZpField *Field, const QByteArray &Text)
{
    const int i = Field->FieldNo() - 1;
    char *rec = ActiveRecBuf();
    if (!rec || !FieldFits(i))
        return;
    const std::int32_t id = ReadLE<std::int32_t>(rec + FFldOffs[size_t(i)]);
    const bool inserting = State() == dsInsert;
    if (id <= 0 || inserting) {
        // An empty blob in a new record needs no entry, so the id becomes 0 and the field null.
        if (Text.isEmpty() && inserting) {
            WriteLE<std::int32_t>(rec + FFldOffs[size_t(i)], 0);
            SetChangedFlag(Field, false, rec);
            return;
        }
        const std::int32_t fresh = FBlobList->AddBlobAutoInc(Text, Field->FieldNo());
        char b[4];
        WriteLE<std::int32_t>(b, fresh);
        SetFieldDataNoDataEvent(Field, QByteArray(b, 4));
    } else {
        // An id that the blob list does not know is left alone, and the text is not stored.
        const int at = FBlobList->Lookup(id, Field->FieldNo());
        if (at < 0)
            return;
        FBlobList->SetFieldItem(at, Text);
    }
    // SetFieldDataNoDataEvent has just marked the field as filled, so the bit is set again
    // according to the text. An emptied blob keeps its id but reads as null.
    SetChangedFlag(Field, !Text.isEmpty(), rec);
}

// --- editing ---

void TRudeIOCustomDataset::InternalInsert()
{
    // Tells the indexes which row the insertion starts from. With no valid position, for example
    // in an empty table, any pending state is cancelled instead.
    if (FIndexes->GetIsPositionValid())
        FIndexes->RecordInserting(FIndexes->GetRec());
    else
        FIndexes->RecordCancel(nullptr);
}

// UpdateCursorPos moves the cursor to the active record first, so that the indexes are told about
// the right row.
void TRudeIOCustomDataset::InternalEdit()
{
    UpdateCursorPos();
    FIndexes->RecordUpdating(FIndexes->GetRec());
}

void TRudeIOCustomDataset::InternalCancel()
{
    FIndexes->RecordCancel(FIndexes->GetIsPositionValid() ? FIndexes->GetRec() : nullptr);
}

// Creates a row in natural order with the next bookmark number. The position is clamped, so -1
// inserts at the front. If indexing fails, the callers delete the row and lower FLastBookmark
// again so that the number is reused.
TRudeDBListItem *TRudeIOCustomDataset::NewRow(bool Insert, int Position)
{
    ++FLastBookmark;
    if (Insert)
        return FRudeList->InsertRow(std::clamp(Position, 0, FRudeList->Count()), FLastBookmark);
    return FRudeList->AppendRow(FLastBookmark);
}

// Copies the active buffer into the edited row or into a new one, and lets the indexes update. The
// blob copies kept for a cancel are dropped only after all of that has succeeded.
void TRudeIOCustomDataset::InternalPost()
{
    TZpDataSet::InternalPost();
    UpdateCursorPos();
    char *rec = reinterpret_cast<char *>(ActiveBuffer());
    if (State() == dsEdit) {
        TRudeDBListItem *row = FIndexes->GetRec();
        row->GetFromBuffer(rec);
        FIndexes->RecordUpdated(row);
    } else {
        // A true insertion point matters only in natural order. Under a sorting index, and for an
        // append, the row simply goes to the end of the list.
        const bool insert = GetBookmarkFlag(rec) == bfInserted && !FIndexes->IsOrdered();
        TRudeDBListItem *row = NewRow(insert, FIndexes->FPosition);
        row->GetFromBuffer(rec);
        try {
            // If an index rejects the row, it must not stay in the table: the row and its bookmark
            // number are withdrawn before the error goes on to the caller.
            FIndexes->RecordInserted(row);
        } catch (...) {
            delete row;
            --FLastBookmark;
            throw;
        }
        if (!FIndexes->IsOrdered())
            FIndexes->FPosition = row->GetIndex();
    }
    FBlobRollBackList.clear();
}

// Adds a finished record buffer in one step, without the edit cycle of InternalPost but with the
// same undo when an index rejects the row. Under a sorting index the row is stored at the end even
// if Append is false.
void TRudeIOCustomDataset::InternalAddRecord(TRecordBuffer Buffer, bool Append)
{
    InternalInsert();
    const bool atEnd = Append || FIndexes->IsOrdered();
    if (atEnd)
        FIndexes->FPosition = FIndexes->GetRecsCount();
    TRudeDBListItem *row = NewRow(!atEnd, FIndexes->FPosition);
    row->GetFromBuffer(Buffer);
    try {
        FIndexes->RecordInserted(row);
    } catch (...) {
        delete row;
        --FLastBookmark;
        throw;
    }
    if (!FIndexes->IsOrdered())
        FIndexes->FPosition = row->GetIndex();
}

// Frees the row's blobs, takes the row out of the indexes and only then deletes it. The ids have
// to be read while the row data still exists.
void TRudeIOCustomDataset::InternalDelete()
{
    UpdateCursorPos();
    TRudeDBListItem *row = FIndexes->GetRec();
    for (int i = 0; i < FieldCount() && i < int(FFldOffs.size()); ++i) {
        TZpField *f = Fields()->Fields(i);
        if (!IsBlobStoreType(f->DataType()) || f->FieldNo() < 1 || f->FieldNo() > int(FFldOffs.size()))
            continue;
        const int at = FFldOffs[size_t(f->FieldNo() - 1)];
        // A row can be shorter than the field layout, so the id is read only if all four of its
        // bytes are there.
        if (at + 4 <= row->FData.size())
            FBlobList->BlobDelete(ReadLE<std::int32_t>(row->FData.constData() + at), f->FieldNo());
    }
    // The index is read now because the row is gone by the time the new cursor position is worked
    // out.
    const int natural = row->GetIndex();
    FIndexes->RecordDeleted(row);
    delete row;
    // The cursor stays at the same place, which is now the following row, or moves to the new last
    // one. With natural at 4 and 4 rows left it becomes 3; with none left it becomes -1.
    if (!FIndexes->IsOrdered())
        FIndexes->FPosition = std::min(natural, FRudeList->Count() - 1);
}

// Keeps a copy of each writable blob field. StoreMemoryStream overwrites blobs in place, so
// restoring the record buffer alone would not undo a change. The copies are Base64 text because
// the list holds strings.
void TRudeIOCustomDataset::DoBeforeEdit()
{
    if (!FSuspendEvents)
        TZpDataSet::DoBeforeEdit();
    FBlobRollBackList.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        TZpField *f = Fields()->Fields(i);
        if (IsBlobField(f) && !f->ReadOnly())
            FBlobRollBackList.emplace_back(QString::fromLatin1(f->AsBytes().toBase64()), f);
    }
}

void TRudeIOCustomDataset::DoBeforeCancel()
{
    TZpDataSet::DoBeforeCancel();
    // Bytes, not text: a binary blob must come back unchanged whatever the code page.
    const auto saved = std::move(FBlobRollBackList);
    // A vector that has been moved from has no guaranteed content, so it is emptied explicitly
    // before the fields are written.
    FBlobRollBackList.clear();
    for (const auto &s : saved)
        s.second->SetAsBytes(QByteArray::fromBase64(s.first.toLatin1()));
}

void TRudeIOCustomDataset::DoBeforeInsert() { if (!FSuspendEvents) TZpDataSet::DoBeforeInsert(); }
void TRudeIOCustomDataset::DoBeforePost() { if (!FSuspendEvents) TZpDataSet::DoBeforePost(); }
void TRudeIOCustomDataset::DoBeforeDelete() { if (!FSuspendEvents) TZpDataSet::DoBeforeDelete(); }
void TRudeIOCustomDataset::DoAfterDelete() { if (!FSuspendEvents) TZpDataSet::DoAfterDelete(); }
void TRudeIOCustomDataset::DoAfterEdit() { if (!FSuspendEvents) TZpDataSet::DoAfterEdit(); }
void TRudeIOCustomDataset::DoAfterInsert() { if (!FSuspendEvents) TZpDataSet::DoAfterInsert(); }
void TRudeIOCustomDataset::DoAfterPost() { if (!FSuspendEvents) TZpDataSet::DoAfterPost(); }
void TRudeIOCustomDataset::DoAfterCancel() { TZpDataSet::DoAfterCancel(); }

// --- indexes ---

void TRudeIOCustomDataset::SetIndexes(TRudeIOIndexes *Value)
{
    // Copies the index definitions from Value after closing the dataset. A null Value just removes
    // the present ones.
    Close();
    FIndexes->Clear();
    for (int i = 0; Value && i < Value->Count(); ++i)
        FIndexes->Add()->Assign(Value->GetIndex(i));
}

// The default index is reported as an empty name. For that index IndexFieldNames supplies the
// fields instead, so no more than one of the two properties is filled at a time.
QString TRudeIOCustomDataset::IndexName() const
{
    const QString n = FIndexes->GetSelectedIndexName();
    return n.compare(RudeDefaultIndexName, Qt::CaseInsensitive) == 0 ? QString() : n;
}

void TRudeIOCustomDataset::SetIndexName(const QString &Value)
{
    if (Value != IndexName())
        FIndexes->SetSelectedIndexName(Value);
}

QString TRudeIOCustomDataset::IndexFieldNames() const
{
    return FIndexes->GetSelectedIndexName().compare(RudeDefaultIndexName, Qt::CaseInsensitive) == 0
               ? FIndexes->GetSelectedIndexFields()
               : QString();
}

void TRudeIOCustomDataset::SetIndexFieldNames(const QString &Value)
{
    if (Value != IndexFieldNames())
        FIndexes->SetSelectedIndexFields(Value);
}

int TRudeIOCustomDataset::IndexFieldCount() const
{
    TRudeIOIndex *i = FIndexes->GetSelectedIndex();
    return i ? i->GetFieldCount() : 0;
}

TZpField *TRudeIOCustomDataset::GetIndexField(int Position) const
{
    TRudeIOIndex *i = FIndexes->GetSelectedIndex();
    return i ? i->GetFieldObj(Position) : nullptr;
}

bool TRudeIOCustomDataset::GetIsIndexField(TZpField *Field)
{
    TRudeIOIndex *ix = FIndexes->GetSelectedIndex();
    if (!ix || !Field)
        return false;
    for (int i = 0; i < ix->GetFieldCount(); ++i)
        if (AnsiCompareText(ix->GetFieldNames(i), Field->FieldName()) == 0)
            return true;
    return false;
}

// Refreshes the buffers after the indexes have moved the cursor. Nothing happens during an edit or
// insert, where a resync would disturb the record being worked on.
void TRudeIOCustomDataset::IndexCursorMoved()
{
    if (Active() && State() == dsBrowse && FBufferCount > 0 && FIndexes->GetRecsCount() > 0) {
        CursorPosChanged();
        Resync(TZpResyncMode());
    }
}

// Compares one field of two rows and returns a negative number, 0 or a positive number. The type
// is checked before the nulls, so an unsupported type throws even if both values are null. With
// Partial, A has to be the search key, because B is cut to the length of A.
int TRudeIOCustomDataset::CompareField(TZpField *Field, const TRudeDBListItem *A, const TRudeDBListItem *B,
                                       bool Partial, bool CaseInsensitive)
{
    const int i = Field->FieldNo() - 1;
    if (!FRudeList || i < 0 || i >= FRudeList->FFieldList->Count())
        throw EZpDatabaseError(QStringLiteral("Comparison is not supported for field '%1'").arg(Field->FieldName()));
    const int off = FieldOffset(i);
    const int width = FieldWidth(i);
    auto area = [&](const TRudeDBListItem *R) -> const char * {
        // A row too short to contain the field is treated like one where the field is null.
        if (off + width > R->FData.size() || R->IsNullField(i))
            return nullptr;
        return R->FData.constData() + off;
    };
    const char *a = area(A), *b = area(B);
    const TZpFieldType t = Field->DataType();
    switch (t) {
    case ftString: case ftFixedChar: case ftWideString: case ftSmallint: case ftInteger: case ftAutoInc:
    case ftWord: case ftBoolean: case ftFloat: case ftCurrency: case ftDate: case ftTime: case ftDateTime:
    case ftBytes: case ftVarBytes: case ftLargeint: case ftTimeStamp:
        break;
    default:
        throw EZpDatabaseError(QStringLiteral("Comparison is not supported for field '%1'").arg(Field->FieldName()));
    }
    // Null sorts before any value, and two nulls are equal.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    auto num = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    // Compares with a tolerance so that rounding does not separate equal values: 0.1 + 0.2 and 0.3
    // come out equal at 1e-13. NaN needs its own branch, as every ordinary comparison with it is
    // false and the sort order would become inconsistent.
    auto dbl = [](double x, double y, double tol) {
        if (std::isnan(x) || std::isnan(y))
            return int(!std::isnan(x)) - int(!std::isnan(y)); // NaN first, like a null
        return std::fabs(x - y) <= tol ? 0 : (x < y ? -1 : 1);
    };
    switch (t) {
    case ftString:
    case ftFixedChar:
    case ftBytes:
    case ftVarBytes: {
        // Only the bytes before the first zero count, for the byte types as well as for text.
        QByteArray x(a, qsizetype(strnlen(a, size_t(width))));
        QByteArray y(b, qsizetype(strnlen(b, size_t(width))));
        // Cutting B to the length of the key turns equality into a prefix match: the key "No"
        // matches "Novak".
        if (Partial)
            y.truncate(x.size());
        if (CaseInsensitive && t != ftBytes && t != ftVarBytes) {
            x = x.toUpper();
            y = y.toUpper();
        }
        const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        // When the common part is equal, the shorter value comes first, so "ab" sorts before
        // "abc".
        return c != 0 ? (c < 0 ? -1 : 1) : num(x.size(), y.size());
    }
    case ftWideString: {
        auto text = [&](const char *p) {
            QString s;
            for (int c = 0; c < width / 2; ++c) {
                const std::uint16_t u = ReadLE<std::uint16_t>(p + 2 * c);
                if (!u)
                    break;
                s.append(QChar(u));
            }
            return s;
        };
        QString x = text(a), y = text(b);
        if (Partial)
            y.truncate(x.size());
        return CaseInsensitive ? AnsiCompareText(x, y) : AnsiCompareStr(x, y);
    }
    case ftSmallint:
        return num(ReadLE<std::int16_t>(a), ReadLE<std::int16_t>(b));
    case ftWord:
        return num(ReadLE<std::uint16_t>(a), ReadLE<std::uint16_t>(b));
    // Any nonzero value is true, so 1 and -1 compare as equal.
    case ftBoolean:
        return num(ReadLE<std::int16_t>(a) != 0, ReadLE<std::int16_t>(b) != 0);
    case ftInteger:
    case ftAutoInc:
        return num(ReadLE<std::int32_t>(a), ReadLE<std::int32_t>(b));
    case ftLargeint:
        return num(ReadLE<std::int64_t>(a), ReadLE<std::int64_t>(b));
    case ftFloat:
    case ftCurrency:
        return dbl(ReadLE<double>(a), ReadLE<double>(b), 1e-13);
    case ftDate:
        return dbl(ReadLE<std::int32_t>(a), ReadLE<std::int32_t>(b), 1e-13);
    case ftTime:
        // Times are stored in milliseconds and compared as fractions of a day: 43200000 becomes
        // 0.5. One millisecond is about 1.2e-8 of a day, far above the tolerance, so distinct
        // times stay distinct.
        return dbl(ReadLE<std::int32_t>(a) / 86400000.0, ReadLE<std::int32_t>(b) / 86400000.0, 1e-13);
    case ftDateTime:
        return dbl(ReadLE<double>(a) / 86400000.0, ReadLE<double>(b) / 86400000.0, 1e-13);
    case ftTimeStamp: {
        // Reads the 16-byte timestamp field by field and turns it into a day number. An all-zero
        // date and one that cannot be converted both become 0.0, so a bad value does not break off
        // a sort.
        auto ts = [](const char *p) {
            TSQLTimeStamp s;
            s.Year = ReadLE<std::int16_t>(p);
            s.Month = ReadLE<std::uint16_t>(p + 2);
            s.Day = ReadLE<std::uint16_t>(p + 4);
            s.Hour = ReadLE<std::uint16_t>(p + 6);
            s.Minute = ReadLE<std::uint16_t>(p + 8);
            s.Second = ReadLE<std::uint16_t>(p + 10);
            s.Fractions = ReadLE<std::uint32_t>(p + 12);
            if (s.Year == 0 && s.Month == 0 && s.Day == 0)
                return 0.0;
            try {
                return SQLTimeStampToDateTime(s);
            } catch (...) {
                return 0.0;
            }
        };
        // The tolerance is one millisecond expressed in days, so timestamps that differ only in
        // finer fractions are equal.
        return dbl(ts(a), ts(b), 1.0 / 86400000.0);
    }
    default:
        return 0;
    }
}

// --- search ---

bool TRudeIOCustomDataset::Locate(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options)
{
    // LocateRecord only moves FPosition; the record buffers are brought into line here. When
    // nothing is found, neither of them changes.
    CheckBrowseMode();
    const bool found = LocateRecord(KeyFields, KeyValues, Options);
    if (found) {
        CursorPosChanged();
        Resync(TZpResyncMode{rmExact, rmCenter});
    }
    return found;
}

// Searches with a temporary row that holds the wanted values. A direct write fills it through the
// ordinary field setters, so each value is converted exactly as a stored one would be. A single
// value that is not an array is applied to every key field.
bool TRudeIOCustomDataset::LocateRecord(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options)
{
    CheckActive();
    std::unique_ptr<TRudeDBListItem> key(new TRudeDBListItem(FRudeList, 0));
    std::vector<TZpField *> fields;
    GetFieldList(&fields, KeyFields);
    BeginDirectWrite(key.get());
    try {
        if (fields.size() > 1) {
            for (size_t i = 0; i < fields.size(); ++i)
                fields[i]->SetValue(KeyValues.IsArray() ? KeyValues.GetElement(int(i)) : KeyValues);
        } else if (!fields.empty()) {
            fields[0]->SetValue(KeyValues.IsArray() ? KeyValues.GetElement(0) : KeyValues);
        }
    } catch (...) {
        // The flags are reset by hand instead of through EndDirectWrite, so the half-filled key is
        // not copied into the row.
        FDirectWrite = false;
        FDirectWriteRec = nullptr;
        throw;
    }
    // Copies the scratch buffer into the key row, which has to happen before the search reads it.
    EndDirectWrite();
    int pos = -1;
    if (FIndexes->LocateRecord(key.get(), KeyFields, TRudeIOLocateOptions{loFiltered}, Options, pos) != 0)
        return false;
    FIndexes->FPosition = pos;
    return true;
}

// Searches the selected index for the values in the lookup key buffer. It needs an open dataset,
// since InternalOpen allocates that buffer, and a selected index.
bool TRudeIOCustomDataset::GotoKey()
{
    TRudeIOIndex *ix = FIndexes->GetSelectedIndex();
    if (!ix || !FKeyBuffersAllocated)
        return false;
    TRudeDBListItem key(FRudeList, 0);
    key.FData = FKeyBuffers[kiLookup].mid(6);
    const std::int32_t n = ReadLE<std::int32_t>(FKeyBuffers[kiLookup].constData() + 2);
    int pos = -1;
    // A count of 0 or less in the buffer header means that all fields of the index take part.
    if (ix->LocateRecord(&key, n > 0 ? n : ix->GetFieldCount(), TRudeIOLocateOptions{loFiltered}, TZpLocateOptions(), pos) != 0)
        return false;
    FIndexes->FPosition = pos;
    CursorPosChanged();
    Resync(TZpResyncMode{rmExact, rmCenter});
    return true;
}

bool TRudeIOCustomDataset::GotoNearest() { return GotoKey(); }

// --- direct access and batches ---

void TRudeIOCustomDataset::BeginDirectRead(TRudeDBListItem *Row)
{
    // Accepts a row of field data alone or one of full record length; other lengths would shift
    // the null bits. FScratch is shared by all direct access, so only one read or write can be
    // under way at a time.
    if (Row->FData.size() != FRudeList->FBufferSize && Row->FData.size() != FRecBufSize)
        throw EZpDatabaseError(QStringLiteral("Direct read buffer length mismatch"));
    FScratch.fill('\0', FRecBufSize);
    std::memcpy(FScratch.data(), Row->FData.constData(), size_t(std::min<qsizetype>(Row->FData.size(), FRecBufSize)));
    FDirectRead = true;
}

void TRudeIOCustomDataset::EndDirectRead() { FDirectRead = false; }

// Reads a field from any row, using the normal field conversion and leaving the cursor alone.
// Direct reading is switched off on the error path too, otherwise later field access would keep
// going to FScratch.
Variant TRudeIOCustomDataset::ReadField(TRudeDBListItem *Row, TZpField *Field)
{
    BeginDirectRead(Row);
    try {
        Variant v = Field->Value();
        EndDirectRead();
        return v;
    } catch (...) {
        EndDirectRead();
        throw;
    }
}

// From here on field writes go to a zeroed FScratch, in which every field is null, and they are
// allowed in any dataset state. Row receives nothing until EndDirectWrite.
void TRudeIOCustomDataset::BeginDirectWrite(TRudeDBListItem *Row)
{
    FScratch.fill('\0', std::max(FRecBufSize, 1));
    FDirectWriteRec = Row;
    FDirectWrite = true;
}

// The row is already in the list when this returns, but it is empty. Each call needs a matching
// EndDirectWrite to copy the values in.
TRudeDBListItem *TRudeIOCustomDataset::BeginDirectAppend()
{
    TRudeDBListItem *row = NewRow(false, 0);
    BeginDirectWrite(row);
    return row;
}

// Leaves direct mode and copies FScratch into the row given to BeginDirectWrite. A duplicate row
// takes the full record length, including the bookmark and flag bytes.
void TRudeIOCustomDataset::EndDirectWrite()
{
    FDirectWrite = false;
    if (!FDirectWriteRec)
        return;
    if (FDirectWriteRec->IsDuplicate())
        FDirectWriteRec->GetFromBufferExt(FScratch.constData(), FRecBufSize);
    else
        FDirectWriteRec->GetFromBuffer(FScratch.constData());
    FDirectWriteRec = nullptr;
}

// Suspends controls, constraints and index maintenance for bulk work. The index settings go onto a
// stack, so batches can be nested, and every call has to be matched by EndBatch.
void TRudeIOCustomDataset::BeginBatch(bool AllowActivate)
{
    DisableControls();
    if (AllowActivate && !Active())
        Open();
    DisableConstraints();
    FBatchStates.emplace_back(FIndexes->FActive, FIndexes->FBMKActive);
    FIndexes->FActive = false;
    FIndexes->FBMKActive = true;
}

// Restores the settings saved by the matching BeginBatch. SetActive may throw while the indexes
// are being switched on again, so controls and constraints are re-enabled on that path as well.
// Without an open batch the call does nothing.
void TRudeIOCustomDataset::EndBatch()
{
    if (FBatchStates.empty())
        return;
    const auto saved = FBatchStates.back();
    FBatchStates.pop_back();
    FIndexes->FBMKActive = saved.second;
    try {
        FIndexes->SetActive(saved.first);
    } catch (...) {
        EnableConstraints();
        EnableControls();
        throw;
    }
    EnableConstraints();
    EnableControls();
}

// --- emptying and fetching ---

void TRudeIOCustomDataset::Empty()
{
    if (!Active())
        return;
    // Settles any edit first, then clears rows, blobs and index entries together so that none
    // refers to something already removed. Bookmark numbers start from 1 again, and the fields
    // stay defined.
    CheckBrowseMode();
    if (FRudeList)
        FRudeList->Clear();
    FBlobList->Clear();
    FBlobRollBackList.clear();
    FIndexes->EmptyRecs();
    FIndexes->FSelectedIndex = -1;
    FIndexes->Rebuild();
    FLastBookmark = 0;
    FIndexes->FPosition = -1;
    CursorPosChanged();
    Resync(TZpResyncMode());
}

void TRudeIOCustomDataset::FetchAll()
{
    if (Active())
        CheckBrowseMode();
}

// --- copying ---

void TRudeIOCustomDataset::RetrieveFieldsFromDataSet(TZpDataSet *DataSet, bool WithRequired)
{
    if (FieldCount() > 0 && FieldCount() == DataSet->FieldCount()) {
        bool same = true;
        for (int i = 0; i < FieldCount() && same; ++i) {
            TZpField *a = Fields()->Fields(i), *b = DataSet->Fields()->Fields(i);
            same = (a->FieldName() == b->FieldName() && a->DataType() == b->DataType()) || a->Size() == b->Size();
        }
        if (same)
            return;
    }
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TZpField *f = DataSet->Fields()->Fields(i);
        FieldDefs()->Add(f->FieldName(), f->DataType(), f->Size(), WithRequired && f->Required());
    }
}

// Rebuilds this dataset with the structure of another and, if asked, its data. Everything held
// before is discarded. Fields named in FieldsToSkip, in any letter case, are left out.
void TRudeIOCustomDataset::CleanCloneFromDataSet(TZpDataSet *DataSet, bool AddData, bool CopyBookmarks,
                                                 const QStringList &FieldsToSkip)
{
    ClearAllFieldInfo();
    TZpFieldDefs *src = DataSet->FieldDefs();
    for (int i = 0; i < src->Count(); ++i) {
        TZpFieldDef *d = src->Items(i);
        if (FieldsToSkip.contains(d->Name(), Qt::CaseInsensitive))
            continue;
        TZpFieldType t = d->DataType();
        // Fixed-length and wide text become plain ftString in the copy, with the size number
        // unchanged.
        if (t == ftFixedChar || t == ftWideString)
            t = ftString;
        FieldDefs()->Add(d->Name(), t, d->Size(), d->Required());
        FieldDefs()->Items(FieldDefs()->Count() - 1)->SetPrecision(d->Precision());
    }
    RudeFieldCreate();
    Open();
    // Index definitions can be copied only from a dataset of the same kind. They are added after
    // Open because InternalClose, reached through ClearAllFieldInfo, clears the index list.
    if (auto *other = dynamic_cast<TRudeIOCustomDataset *>(DataSet)) {
        for (int i = 0; i < other->Indexes()->Count(); ++i)
            FIndexes->Add()->Assign(other->Indexes()->GetIndex(i));
        FIndexes->FieldsDefined();
    }
    if (AddData)
        DataTransfer(DataSet, true, CopyBookmarks);
}

// Appends all rows of DataSet through direct writes, matching the fields by name. It works inside
// a batch, which opens this dataset if necessary, and afterwards returns the source to the record
// it was on. An inactive or empty source changes nothing.
void TRudeIOCustomDataset::DataTransfer(TZpDataSet *DataSet, bool IncludeBlobs, bool IncludeBookmarks)
{
    if (!DataSet->Active() || DataSet->IsEmpty())
        return;
    BeginBatch(true);
    const TBookmark saved = DataSet->GetBookmark();
    DataSet->DisableControls();
    const bool fromRude = dynamic_cast<TRudeIOCustomDataset *>(DataSet) != nullptr;
    try {
        DataSet->First();
        while (!DataSet->Eof()) {
            TRudeDBListItem *row = BeginDirectAppend();
            try {
                for (int i = 0; i < DataSet->FieldCount(); ++i) {
                    TZpField *sf = DataSet->Fields()->Fields(i);
                    TZpField *df = FindField(sf->FieldName());
                    if (!df || (!IncludeBlobs && IsABlobField(df->FieldName())))
                        continue;
                    // A new row starts with every field null, so nulls need no copying.
                    if (sf->IsNull())
                        continue;
                    if (fromRude && sf->DataType() == ftLargeint)
                        df->SetAsLargeInt(sf->AsLargeInt());
                    else
                        df->Assign(sf);
                }
            } catch (...) {
                EndDirectWrite();
                throw;
            }
            EndDirectWrite();
            if (IncludeBookmarks) {
                const TBookmark b = DataSet->GetBookmark();
                if (b.size() >= 4) {
                    row->FBookMark = BookmarkNumber(b);
                    // The counter follows the highest number taken over, so later rows get unused
                    // ones. If it stands at 3 and the source row has 12, the next new row gets 13.
                    FLastBookmark = std::max(FLastBookmark, row->FBookMark);
                }
            }
            DataSet->Next();
        }
    } catch (...) {
        DataSet->EnableControls();
        EndBatch();
        throw;
    }
    // The rows came in by direct writes, which no index saw.
    for (int i = 0; i < FIndexes->Count(); ++i)
        FIndexes->GetIndex(i)->FStatuses.Exclude(isActual);
    // The order counts: the indexes were marked out of date above, the batch then restores their
    // active state, and only after that does UpToDate rebuild them.
    FIndexes->FPosition = -1;
    EndBatch();
    FIndexes->UpToDate();
    First();
    if (!saved.isEmpty() && DataSet->BookmarkValid(saved))
        DataSet->GotoBookmark(saved);
    DataSet->EnableControls();
}

// Copies only the source's current record, through Append and Post. Unlike DataTransfer, this
// raises the usual events and updates the indexes at once.
void TRudeIOCustomDataset::AppendSingleRecordFromSource(TZpDataSet *DataSet)
{
    DisableControls();
    try {
        if (!Active())
            Open();
        Append();
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            TZpField *sf = DataSet->Fields()->Fields(i);
            if (TZpField *df = FindField(sf->FieldName()))
                df->Assign(sf);
        }
        Post();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

// --- saving and loading ---

void TRudeIOCustomDataset::SaveToStream(TStream *Stream)
{
    // Writes rows, blobs and indexes in that order, which LoadFromStream relies on. Without a row
    // list nothing is written.
    if (!FRudeList)
        return;
    FRudeList->SaveToStream(Stream);
    FBlobList->SaveToStream(Stream);
    FIndexes->SaveToStream(Stream);
}

void TRudeIOCustomDataset::LoadFromStream(TStream *Stream)
{
    if (!FRudeList)
        return;
    // Rows and blobs are read aside first, so that a damaged stream leaves the dataset as it was.
    auto fresh = std::make_unique<TRudeDBList>();
    fresh->LoadFromStream(Stream);
    TRudeBlobList blobs;
    blobs.LoadFromStream(Stream);
    TRudeIOIndexes::CheckSection(Stream);
    // The new rows take over the present layout, because the offsets in FFldOffs and the record
    // buffers were computed for it.
    fresh->FBufferSize = FRudeList->FBufferSize;
    fresh->FStartNull = FRudeList->FStartNull;
    fresh->FNullSize = FRudeList->FNullSize;
    FLastBookmark = 0;
    // The indexes have to let go of the old rows before the list that owns them is deleted.
    FIndexes->DBListDestroyed();
    delete FRudeList;
    FRudeList = fresh.release();
    FBlobList->FDataList = std::move(blobs.FDataList);
    FBlobList->FDataUsed = blobs.FDataUsed;
    FBlobList->FNextID = blobs.FNextID;
    FIndexes->LoadFromStream(Stream);
    // NewRow raises the counter before using it, so it is set one below the first free number. If
    // the highest loaded bookmark is 7, the counter becomes 7 and the next row gets 8.
    FLastBookmark = GetUniqueBookMark() - 1;
    if (Active()) {
        FIndexes->FPosition = -1;
        CursorPosChanged();
        Resync(TZpResyncMode());
    }
}

void TRudeIOCustomDataset::LoadFromStreamwithFields(TStream *Stream)
{
    DisableControls();
    try {
        Close();
        FieldDefs()->Clear();
        FIndexes->DBListDestroyed();
        delete FRudeList;
        // LoadFromStream does nothing without a row list, so an empty one is put in place first.
        FRudeList = new TRudeDBList;
        LoadFromStream(Stream);
        RudeFieldCreate();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

QByteArray TRudeIOCustomDataset::SaveToString()
{
    TMemoryStream s;
    SaveToStream(&s);
    return StreamToString(&s);
}

void TRudeIOCustomDataset::LoadFromString(const QByteArray &S)
{
    TMemoryStream s;
    StringToStream(S, &s);
    LoadFromStream(&s);
}

// The whole content is built in memory before the file is opened, so an error while saving the
// rows does not touch the disk.
void TRudeIOCustomDataset::SaveToFile(const QByteArray &FileName)
{
    if (FileName.isEmpty())
        DatabaseError(QStringLiteral("No FileName specified"), this);
    // Written aside and renamed into place: a failure leaves no half-written file.
    const QByteArray bytes = SaveToString();
    QSaveFile f(FromAnsi(FileName));
    if (!f.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FromAnsi(FileName), f.errorString()));
    // A short write counts as a failure too. Since the QSaveFile is then destroyed without a
    // commit, an existing file under that name keeps its old content.
    if (f.write(bytes) != bytes.size() || !CommitSaveFile(f))
        throw EWriteError(QStringLiteral("Stream write error"));
}

// Only a failure to open the file is reported as a load error with its name. Errors from reading
// the content pass through unchanged. Other programs cannot write to the file while it is being
// read.
void TRudeIOCustomDataset::LoadFromFile(const QByteArray &FileName)
{
    if (FileName.isEmpty())
        DatabaseError(QStringLiteral("No FileName specified"), this);
    std::unique_ptr<TFileStream> f;
    try {
        f = std::make_unique<TFileStream>(FromAnsi(FileName), fmOpenRead | fmShareDenyWrite);
    } catch (const Exception &) {
        throw EZpDatabaseError(QStringLiteral("Unable to load from '%1'").arg(FromAnsi(FileName)));
    }
    LoadFromStream(f.get());
}
