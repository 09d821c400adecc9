// TOracleDataSet: the framework's record buffers, field values and bookmarks, answered from the
// in-memory store.
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleDataSet.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstring>

// ---- ROWIDs --------------------------------------------------------------------------------------------

void TOracleDataSet::SetRowId(TRecordData *Buffer, const QString &Value)
{
    if (!Buffer)
        return;
    // The old value may be on the heap, so it is released before either form is written. This also
    // clears the inline array.
    FreeRowId(Buffer);
    const qsizetype L = Value.size();
    // The size counts the terminator: 18 characters need 38 bytes and stay inline only if TRowId
    // is larger than that. Longer values go to the heap, where RowIdAllocations counts them until
    // FreeRowId.
    if ((L + 1) * 2 < qsizetype(sizeof(TRowId))) {
        std::memcpy(Buffer->RowId, Value.utf16(), size_t(L) * 2);
        Buffer->RowId[L] = 0;
        return;
    }
    Buffer->PRowid = new char16_t[size_t(L) + 1];
    std::memcpy(Buffer->PRowid, Value.utf16(), size_t(L) * 2);
    Buffer->PRowid[L] = 0;
    ++RowIdAllocations;
}

QString TOracleDataSet::GetRowId(const TRecordData *Buffer)
{
    if (!Buffer)
        return QString();
    // A heap value takes precedence over the inline array, matching SetRowId, which fills only one
    // of the two.
    if (Buffer->PRowid)
        return QString::fromUtf16(Buffer->PRowid);
    qsizetype L = 0;
    // The array bound ends the scan even when no terminator is found.
    while (L < qsizetype(std::size(Buffer->RowId)) && Buffer->RowId[L])
        ++L;
    return QString::fromUtf16(Buffer->RowId, L);
}

// Leaves the record without a ROWID in either form. The pointer is reset, so a second call doesn't
// free or count it again.
void TOracleDataSet::FreeRowId(TRecordData *Buffer)
{
    if (!Buffer)
        return;
    if (Buffer->PRowid) {
        delete[] Buffer->PRowid;
        Buffer->PRowid = nullptr;
        --RowIdAllocations;
    }
    std::memset(Buffer->RowId, 0, sizeof(TRowId));
}

QString TOracleDataSet::RowId()
{
    // With controls disabled the record of the present state answers. Otherwise dsOldValue makes
    // it the stored record at FCurRec.
    if (ControlsDisabled())
        return GetRowId(GetActiveRecBuf());
    QString Result;
    InTempState(dsOldValue, [&] { Result = GetRowId(GetActiveRecBuf()); });
    return Result;
}

// ---- buffers -------------------------------------------------------------------------------------------

TRecordBuffer TOracleDataSet::AllocRecordBuffer()
{
    // One block holds the TRecordData header and the field bytes behind it. Only the header is
    // zeroed here, which leaves its pointers null; the field bytes are undefined until
    // InternalInitRecord or a copy fills them.
    auto *Buffer = reinterpret_cast<TRecordData *>(new char[size_t(FRecBufSize)]);
    std::memset(static_cast<void *>(Buffer), 0, sizeof(TRecordData));
    Buffer->ArraySize = FRecBufSize - int(sizeof(TRecordData));
    return reinterpret_cast<TRecordBuffer>(Buffer);
}

// Has to match the new char[] in AllocRecordBuffer. What BlobList and PRowid point to isn't
// released here.
void TOracleDataSet::FreeRecordBuffer(TRecordBuffer &Buffer)
{
    delete[] Buffer;
    Buffer = nullptr;
}

void TOracleDataSet::InternalInitRecord(TRecordBuffer Buffer)
{
    TRecordData *R = RecData(Buffer);
    // Each field starts with a flag byte in which nonzero means null, so filling with 1 makes
    // every field null.
    std::memset(R->Bytes(), 1, size_t(R->ArraySize));
    R->BlobList = nullptr;
    R->PRowid = nullptr;
    std::memset(R->RowId, 0, sizeof(TRowId));
}

uint16_t TOracleDataSet::GetRecordSize()
{
    // The result has 16 bits; a size of 65536 would come out as 0.
    if (FRecordSize >= 65536)
        throw ERangeError(QStringLiteral("Range check error"));
    return uint16_t(FRecordSize);
}

// Field reads and writes get their record here, so a temporary change of state is enough to
// redirect them. A null result means there is no record, and callers have to check for it.
TRecordData *TOracleDataSet::GetActiveRecBuf()
{
    switch (State()) {
    case dsBrowse:
    case dsCurValue:
        return !FBuffers.empty() && FActiveRecord < FRecordCount ? RecData(ActiveBuffer()) : nullptr;
    case dsEdit:
    case dsInsert: return FBuffers.empty() ? nullptr : RecData(ActiveBuffer());
    case dsFilter: return FFilterBuffer;
    // Both states give the stored record at FCurRec. Until a post it still holds the values from
    // before the edit.
    case dsNewValue:
    case dsOldValue: {
        if (!FRecords)
            return nullptr;
        // A position before the first record counts as record 0. Positions below BlockOffset or
        // past the end give null.
        const int Position = std::max(FCurRec, 0);
        return Position < FRecords->RecordCount() && Position >= FRecords->BlockOffset() ? FRecords->RecordAt(Position) : nullptr;
    }
    default: return nullptr;
    }
}

// Moves FCurRec as asked and copies that record into Buffer, so edits reach the store only when
// posted. Rows are fetched on demand.
TZpGetResult TOracleDataSet::GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool DoCheck)
{
    TZpGetResult Result = grOK;
    switch (GetMode) {
    case gmCurrent:
        if (FCurRec < 0 || FCurRec >= FRecords->RecordCount())
            Result = QueryRecord() ? grOK : grError;
        break;
    case gmNext:
        // FCurRec advances only if there is a record to move to: with 10 records and FCurRec 9,
        // QueryRecord must deliver another before it becomes 10.
        if (FCurRec < FRecords->RecordCount() - 1 || QueryRecord())
            ++FCurRec;
        else
            Result = grEOF;
        break;
    case gmPrior:
        if (FCurRec > 0)
            --FCurRec;
        else
            Result = grBOF;
        break;
    }
    if (Result == grOK) {
        // A successful fetch for gmCurrent doesn't move FCurRec, so it can still be -1 here.
        if (FCurRec < 0)
            Result = grError;
        else {
            FRecords->CopyData(FRecords->RecordAt(FCurRec), RecData(Buffer));
            RecData(Buffer)->BookmarkFlag = bfCurrent;
            return grOK;
        }
    }
    // Reaching either end is a normal result and is returned; only grError raises, and only when
    // DoCheck is set.
    if (Result == grError && DoCheck)
        DatabaseError(QStringLiteral("No Records"), this);
    return Result;
}

void TOracleDataSet::InternalLast()
{
    while (QueryRecord()) {
    }
    // One past the last record, so that the next gmPrior delivers the last one.
    FCurRec = FRecords->RecordCount();
}

// Counts the records in memory, which may be fewer than the query will return.
int TOracleDataSet::GetRecordCount()
{
    if (!FRecords)
        CheckActive();
    return FRecords ? FRecords->RecordCount() : 0;
}

int TOracleDataSet::GetRecNo()
{
    UpdateCursorPos();
    // Before the first record the number is 1 if there are records, and 0 if there are none.
    if (FCurRec == -1 && RecordCount() > 0)
        return 1;
    return FCurRec + 1;
}

void TOracleDataSet::SetRecNo(int Value)
{
    // Numbers beyond the records in memory are ignored; no rows are fetched to reach them.
    if (Value < 0 || Value > RecordCount() || Value == FCurRec + 1)
        return;
    CheckBrowseMode();
    FCurRec = Value - 1;
    Resync({});
}

// ---- field values --------------------------------------------------------------------------------------

int TOracleDataSet::FieldOffset(TZpField *Field) const
{
    const TOracleFieldInfo *Info = FFieldInfoList->ForField(Field);
    return Info ? Info->FieldOffset : -1;
}

int TOracleDataSet::RealFieldDataSize(TZpField *Field) const
{
    if (const TOracleFieldInfo *Info = FFieldInfoList->ForField(Field))
        return Info->RealDataSize();
    // Two bytes per character plus a two-byte terminator: a wide string of size 10 takes 22.
    return Field->DataType() == ftWideString ? Field->Size() * 2 + 2 : Field->DataSize();
}

// False means null or no record. An empty Buffer asks only whether there is a value. For a blob
// field that is all this answers, and Buffer is not filled.
bool TOracleDataSet::GetFieldData(TZpField *Field, QByteArray &Buffer)
{
    TRecordData *R = GetActiveRecBuf();
    if (!R)
        return false;
    if (Field->ClassType()->IsBlob()) {
        if (!R->BlobList)
            return false;
        const TOracleBlob *Blob = R->BlobList->BlobByField(Field);
        return !Blob || Blob->BlobSize() > 0;
    }
    const int Offset = FieldOffset(Field);
    if (Offset < 0)
        return false;
    const char *Place = R->Bytes() + Offset;
    if (Place[0])
        return false;
    // The value follows its flag byte; the smaller of field and buffer size limits the copy.
    if (!Buffer.isEmpty())
        std::memcpy(Buffer.data(), Place + 1, size_t(std::min<qsizetype>(RealFieldDataSize(Field), Buffer.size())));
    return true;
}

void TOracleDataSet::SetFieldData(TZpField *Field, const QByteArray &Buffer)
{
    TRecordData *R = GetActiveRecBuf();
    if (!R)
        return;
    const TOracleFieldInfo *Info = FFieldInfoList->ForField(Field);
    const int Offset = Info ? Info->FieldOffset : -1;
    if (Offset < 0 || Field->ClassType()->IsBlob())
        return;
    char *Place = R->Bytes() + Offset;
    // Empty strings are stored as null. In UTF-16 both bytes of the first character must be zero,
    // since U+0100 has one zero byte and is still a character.
    bool Null = Buffer.isEmpty();
    if (!Null && Field->DataType() == ftString)
        Null = Buffer.at(0) == '\0';
    if (!Null && Field->DataType() == ftWideString)
        Null = Info->IsUTF16 ? (Buffer.size() < 2 || (Buffer.at(0) == '\0' && Buffer.at(1) == '\0')) : Buffer.at(0) == '\0';
    if (Null) {
        Place[0] = 1;
    } else {
        Place[0] = 0;
        const int Size = RealFieldDataSize(Field);
        const qsizetype N = std::min<qsizetype>(Size, Buffer.size());
        std::memcpy(Place + 1, Buffer.constData(), size_t(N));
        // Zeroing the rest keeps the tail of a longer old value from showing: with a size of 22
        // and 8 bytes given, 14 are cleared.
        std::memset(Place + 1 + N, 0, size_t(Size - N));
    }
    // Filtering and writes to the stored record don't notify.
    if (State() != dsFilter && State() != dsNewValue)
        DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(Field)));
}

void TOracleDataSet::DataConvert(TZpField *Field, const QByteArray &Source, QByteArray &Dest, bool ToNative)
{
    // Only wide strings stored as UTF-8 or ANSI need converting here; everything else goes to the
    // base class.
    const TOracleFieldInfo *Info = Field->DataType() == ftWideString ? FFieldInfoList->ForField(Field) : nullptr;
    if (!Info || Info->IsUTF16) {
        TZpDataSet::DataConvert(Field, Source, Dest, ToNative);
        return;
    }
    if (ToNative) {
        // Counts whole characters up to a zero pair or the end of the source, so a missing
        // terminator doesn't lead past the buffer.
        qsizetype Chars = 0;
        while (2 * Chars + 1 < Source.size() && (Source.at(2 * Chars) || Source.at(2 * Chars + 1)))
            ++Chars;
        QString Text(reinterpret_cast<const QChar *>(Source.constData()), Chars);
        QByteArray Encoded = Info->IsUTF8 ? Utf8Encode(Text) : ToAnsi(Text);
        // Whole characters only: the last ones go until the bytes fit the field.
        while (Encoded.size() > Field->Size() && !Text.isEmpty()) {
            // A surrogate pair goes as one. Encoding again after each cut is needed because
            // characters differ in length: "caféé" takes 7 bytes in UTF-8 and, for a size of 5,
            // becomes "café".
            Text.chop(Text.size() > 1 && Text.at(Text.size() - 1).isLowSurrogate() ? 2 : 1);
            Encoded = Info->IsUTF8 ? Utf8Encode(Text) : ToAnsi(Text);
        }
        if (Dest.size() < Encoded.size() + 1)
            Dest.resize(Encoded.size() + 1);
        std::memcpy(Dest.data(), Encoded.constData(), size_t(Encoded.size()));
        Dest[Encoded.size()] = '\0';
    } else {
        const qsizetype Length = qstrnlen(Source.constData(), size_t(Source.size()));
        const QByteArrayView Bytes(Source.constData(), Length);
        const QString Text = Info->IsUTF8 ? Utf8Decode(Bytes) : FromAnsi(Bytes);
        const qsizetype Need = (Text.size() + 1) * 2;
        if (Dest.size() < Need)
            Dest.resize(Need);
        std::memcpy(Dest.data(), Text.utf16(), size_t(Text.size()) * 2);
        Dest[Need - 2] = '\0';
        Dest[Need - 1] = '\0';
    }
}

// ---- blob fields ---------------------------------------------------------------------------------------

TStream *TOracleDataSet::CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode)
{
    return new TOracleBlobStream(Field, Mode);
}

// Frees the working copy only; blobs of stored records are untouched.
void TOracleDataSet::CloseBlob(TZpField *Field)
{
    if (FWorkBlobs)
        if (TOracleBlob *Blob = FWorkBlobs->BlobByField(Field))
            Blob->FreeBlob();
}

// ---- bookmarks -----------------------------------------------------------------------------------------

int32_t TOracleDataSet::BookmarkNumber(const TBookmark &Bookmark)
{
    int32_t Number = 0;
    // Bytes missing from a short bookmark count as zero, and those beyond four are ignored.
    std::memcpy(&Number, Bookmark.constData(), std::min<size_t>(sizeof Number, size_t(Bookmark.size())));
    return Number;
}

void TOracleDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data)
{
    Data.resize(4);
    std::memcpy(Data.data(), &RecData(Buffer)->Bookmark, 4);
}

void TOracleDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Data)
{
    RecData(Buffer)->Bookmark = BookmarkNumber(Data);
}

TZpBookmarkFlag TOracleDataSet::GetBookmarkFlag(TRecordBuffer Buffer)
{
    return RecData(Buffer)->BookmarkFlag;
}

void TOracleDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TZpBookmarkFlag Value)
{
    RecData(Buffer)->BookmarkFlag = Value;
}

int TOracleDataSet::FindBookmark(int32_t Bookmark) const
{
    if (!FRecords)
        return -1;
    const int Count = FRecords->RecordCount();
    const int Guess = Bookmark - 1;
    // Tries the place the number suggests first, N at index N - 1, and accepts it only if the
    // bookmark there agrees. Once record 3 is deleted, bookmark 5 sits at index 3, the guess fails
    // and the scan below finds it.
    if (Guess > 0 && Guess < Count && Guess >= FRecords->BlockOffset() && FRecords->RecordAt(Guess)->Bookmark == Bookmark)
        return Guess;
    for (int I = FRecords->BlockOffset(); I < Count; ++I)
        if (FRecords->RecordAt(I)->Bookmark == Bookmark)
            return I;
    return -1;
}

// Reads four bytes, so the pointer must lead to at least that many. If the record is gone this
// raises an error and FCurRec keeps its value.
void TOracleDataSet::InternalGotoBookmark(const char *Bookmark)
{
    int32_t Number = 0;
    std::memcpy(&Number, Bookmark, sizeof Number);
    const int Found = FindBookmark(Number);
    if (Found < 0)
        DatabaseError(QStringLiteral("Bookmark not found (") + QString::number(Number) + QStringLiteral(")"), this);
    FCurRec = Found;
}

void TOracleDataSet::InternalSetToRecord(TRecordBuffer Buffer)
{
    InternalGotoBookmark(reinterpret_cast<const char *>(&RecData(Buffer)->Bookmark));
}

bool TOracleDataSet::BookmarkValid(const TBookmark &Bookmark)
{
    return !Bookmark.isEmpty() && FindBookmark(BookmarkNumber(Bookmark)) >= 0;
}

// Empty bookmarks sort last. The others compare by number, not by position, so a record inserted
// at the top still sorts after those numbered before it.
int TOracleDataSet::CompareBookmarks(const TBookmark &Bookmark1, const TBookmark &Bookmark2)
{
    if (Bookmark1.isEmpty() && Bookmark2.isEmpty())
        return 0;
    if (Bookmark1.isEmpty())
        return 1;
    if (Bookmark2.isEmpty())
        return -1;
    const int32_t A = BookmarkNumber(Bookmark1), B = BookmarkNumber(Bookmark2);
    return A < B ? -1 : A > B ? 1 : 0;
}
