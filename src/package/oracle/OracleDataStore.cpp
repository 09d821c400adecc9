/*
 * Hands out fixed-size record slots from raw memory blocks and keeps row order apart from them, as
 * a list of pointers into those blocks, so inserting or deleting a row moves pointers and no
 * record bytes. A record may own heap data through its header (a blob list, a long ROWID), so that
 * data has to be released before its block goes. The blob stream works on either the active
 * record's blob list or the dataset's working list, and announces a change when it is destroyed.
 * Column descriptions are searched by linked field or by unique name.
 */
#include "package/oracle/OracleDataStore.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/oracle/OracleDataSet.h"
#include "platform/Exceptions.h"
#include "platform/Application.h"

#include <algorithm>
#include <climits>
#include <cstring>

std::atomic<int32_t> RowIdAllocations{0};

// ---- blob values ---------------------------------------------------------------------------------------

TOracleBlob *TBlobList::Add(TZpField *Field)
{
    // Each blob is a separate heap object, so the returned pointer stays valid when the vector
    // grows; Copy or destruction of the list ends it.
    FItems.push_back(std::make_unique<TOracleBlob>(Field));
    return FItems.back().get();
}

TOracleBlob *TBlobList::BlobByField(TZpField *Field) const
{
    for (const auto &Item : FItems)
        if (Item->Field == Field)
            return Item.get();
    return nullptr;
}

void TBlobList::Copy(const TBlobList &Other)
{
    // Without this test a self-copy would clear the very values it is about to read.
    if (&Other == this)
        return;
    FItems.clear();
    for (const auto &Item : Other.FItems)
        Add(Item->Field)->Bytes = Item->Bytes;
}

// ---- the record store ----------------------------------------------------------------------------------

TRecordDataList::TRecordDataList(TOracleDataSet *ADataSet) : FDataSet(ADataSet) {}

TRecordDataList::~TRecordDataList()
{
    FreeRecords();
}

TRecordData *TRecordDataList::BlockRecord(const TRecordBlock &Block, int Slot) const
{
    // The slot stride is the dataset's record buffer size, so that size must not change while
    // blocks exist. The factors are widened before multiplying to keep a large block's offset from
    // overflowing int.
    return reinterpret_cast<TRecordData *>(Block.Records.get() + size_t(Slot) * size_t(FDataSet->RecBufSize()));
}

void TRecordDataList::AllocateBlock()
{
    int Capacity = 0;
    // In unidirectional mode a full block is replaced, not kept. The capacity is read before
    // FreeRecords destroys the block, and the offset then advances by it so that row numbers go
    // on: after a block of 26, the next record has index 26 at list position 0.
    if (FUnidirectional && !FBlocks.empty()) {
        Capacity = FBlocks.front()->MaxRecords;
        FreeRecords();
        FBlockOffset += Capacity;
    } else {
        FBlockOffset = 0;
        // With 200 records held and a read buffer of 25 the new block gets max(100, 26) = 100
        // slots; an empty store gets 26.
        Capacity = std::max(int(FRecordList.size()) / 2, FDataSet->ReadBuffer() + 1);
    }
    auto Block = std::make_unique<TRecordBlock>();
    const size_t Bytes = size_t(Capacity) * size_t(FDataSet->RecBufSize());
    // Value-initialised: a new slot reads as zeros (no blobs, no ROWID).
    Block->Records = std::make_unique<char[]>(Bytes);
    Block->MaxRecords = Capacity;
    Block->Size = int32_t(std::min<size_t>(Bytes + 12, INT32_MAX));
    FBlocks.push_back(std::move(Block));
}

TRecordData *TRecordDataList::FirstFreeRecord()
{
    // May call AllocateBlock, which in unidirectional mode frees the records held so far, so
    // pointers to them end here. Repeated calls without NewRecord return the same slot.
    if (FBlocks.empty() || FBlocks.back()->RecordCount >= FBlocks.back()->MaxRecords)
        AllocateBlock();
    const TRecordBlock &Last = *FBlocks.back();
    return BlockRecord(Last, Last.RecordCount);
}

TRecordData *TRecordDataList::NewRecord(int Index)
{
    TRecordData *Record = FirstFreeRecord();
    ++FBlocks.back()->RecordCount;
    // Computed after FirstFreeRecord, because a new block can change FBlockOffset. A negative
    // position means the index belongs to rows already discarded, and the record is appended
    // instead.
    const int Position = Index - FBlockOffset;
    if (Index < 0 || Index >= RecordCount() || Position < 0)
        FRecordList.push_back(Record);
    else
        FRecordList.insert(FRecordList.begin() + Position, Record);
    return Record;
}

TRecordData *TRecordDataList::GetItem(int Index) const
{
    // Offset 26 makes indexes 0 to 25 unreachable. With offset 0 this test still catches negative
    // indexes, so the subtraction below cannot give a negative position.
    if (Index < FBlockOffset)
        throw Exception(FDataSet->Name() + QStringLiteral(": Record ") + QString::number(Index) +
                        QStringLiteral(" not accessible in Unidirectional mode"));
    const int Position = Index - FBlockOffset;
    if (Position >= int(FRecordList.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Position));
    return FRecordList[size_t(Position)];
}

void TRecordDataList::DeleteRecord(int Index)
{
    // GetItem also checks the range, so a bad index throws before anything is freed. The block's
    // RecordCount is left as it is, which is why the slot is not handed out again.
    TRecordData *Record = GetItem(Index);
    FreeBlobs(Record);
    TOracleDataSet::FreeRowId(Record);
    FRecordList.erase(FRecordList.begin() + (Index - FBlockOffset));
}

void TRecordDataList::FreeBlobs(TRecordData *Buffer)
{
    delete Buffer->BlobList;
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    Buffer->BlobList = nullptr;
}

void TRecordDataList::FreeRecords()
{
    // Blobs and ROWIDs of every slot handed out: a deleted record has already let go of its own.
    for (auto It = FRecordList.rbegin(); It != FRecordList.rend(); ++It) {
        FreeBlobs(*It);
        TOracleDataSet::FreeRowId(*It);
    }
    // The list points into the blocks, so it is emptied before they are destroyed. FBlockOffset is
    // left alone here because AllocateBlock still needs it to advance.
    FRecordList.clear();
    while (!FBlocks.empty())
        FBlocks.pop_back();
}

void TRecordDataList::CopyData(const TRecordData *Source, TRecordData *Dest) const
{
    // A flat copy of header and field data: the PRowid and BlobList pointers are copied as well,
    // so both buffers then refer to the same heap objects and the caller has to settle which one
    // owns them.
    if (Source != Dest)
        std::memcpy(static_cast<void *>(Dest), Source, size_t(FDataSet->RecBufSize()));
}

// ---- the blob stream -----------------------------------------------------------------------------------

TOracleBlobStream::TOracleBlobStream(TZpField *Field, TZpBlobStreamMode Mode)
    : FField(Field), FDataSet(dynamic_cast<TOracleDataSet *>(Field->DataSet())), FMode(Mode)
{
    if (!FDataSet || !dynamic_cast<TZpBlobField *>(Field))
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // Without an active record the stream stays unopened: reads and writes return 0 and the size
    // is 0.
    FBuffer = FDataSet->GetActiveRecBuf();
    if (!FBuffer)
        return;
    auto *Blob = static_cast<TZpBlobField *>(Field);
    const TZpDataSetState State = FDataSet->State();
    // Writing, or reading a field already modified, goes to the working values, so the record's
    // own blobs keep their stored content during an edit. The old-value and new-value states look
    // at the record itself.
    if ((Blob->Modified() || Mode != bmRead) && State != dsNewValue && State != dsOldValue)
        FOracleBlob = FDataSet->FWorkBlobs ? FDataSet->FWorkBlobs->BlobByField(Field) : nullptr;
    else
        FOracleBlob = FBuffer->BlobList ? FBuffer->BlobList->BlobByField(Field) : nullptr;
    if (!Blob->Modified() && Mode != bmRead && State != dsEdit && State != dsInsert && State != dsNewValue)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), FDataSet);
    FOpened = true;
    if (Mode == bmWrite)
        Truncate();
}

TOracleBlobStream::~TOracleBlobStream()
{
    // The field is marked before the event is sent, so handlers already see it as modified.
    if (FOpened && FModified)
        static_cast<TZpBlobField *>(FField)->SetModified(true);
    if (FModified) {
        // An exception leaving a destructor would end the program, so a failing handler is
        // reported to the application instead.
        try {
            FDataSet->DataEvent(deFieldChange, int64_t(reinterpret_cast<intptr_t>(FField)));
        } catch (...) {
            CallApplicationHandleException(FDataSet);
        }
    }
}

bool TOracleBlobStream::Editing() const
{
    return FDataSet->State() == dsEdit || FDataSet->State() == dsInsert;
}

qint64 TOracleBlobStream::Read(void *Buffer, qint64 Count)
{
    if (!FOpened)
        return 0;
    const qint64 Size = FOracleBlob ? FOracleBlob->BlobSize() : 0;
    // Nothing is read before the start or past the end.
    if (FPosition < 0 || Count <= 0)
        return 0;
    // With 10 bytes stored, position 8 and Count 5, this gives 2.
    const qint64 N = std::min<qint64>(Count, Size - FPosition);
    if (N > 0) {
        std::memcpy(Buffer, FOracleBlob->Bytes.constData() + FPosition, size_t(N));
        FPosition += int32_t(N);
    }
    return N;
}

qint64 TOracleBlobStream::Write(const void *Buffer, qint64 Count)
{
    // Nothing is written before the start, nor without a value to write to.
    if (!FOpened || !FOracleBlob || FPosition < 0 || Count <= 0)
        return 0;
    const qint64 End = qint64(FPosition) + Count;
    // The position is a 32-bit value, so a write ending beyond its range is refused as a whole.
    if (End > INT32_MAX)
        return 0;
    if (End > FOracleBlob->Bytes.size())
        FOracleBlob->Bytes.resize(End, '\0'); // the gap before the position reads as zeros
    std::memcpy(FOracleBlob->Bytes.data() + FPosition, Buffer, size_t(Count));
    FPosition = int32_t(End);
    if (Editing())
        FModified = true;
    return Count;
}

qint64 TOracleBlobStream::Seek(qint64 Offset, TSeekOrigin Origin)
{
    // The new position is not clipped to the value: Read and Write deal with a negative one
    // themselves, and a Write past the end extends the value.
    switch (Origin) {
    case soBeginning: FPosition = int32_t(Offset); break;
    case soCurrent: FPosition = int32_t(FPosition + Offset); break;
    case soEnd: FPosition = int32_t(Offset + GetSize()); break;
    }
    return FPosition;
}

qint64 TOracleBlobStream::GetSize()
{
    return FOpened && FOracleBlob ? FOracleBlob->BlobSize() : 0;
}

void TOracleBlobStream::Truncate()
{
    if (!FOpened)
        return;
    FPosition = 0;
    if (FOracleBlob)
        FOracleBlob->FreeBlob();
    if (Editing())
        FModified = true;
}

// ---- column descriptions -------------------------------------------------------------------------------

void TOracleFieldInfo::SetFullname(const QString &Name)
{
    // The old name is cleared first so that the item does not collide with itself in the search.
    // If ID and ID_1 are taken, the result is ID_2.
    FFullName.clear();
    QString Candidate = Name;
    for (int N = 1; FList->FieldInfoByName(Candidate); ++N)
        Candidate = Name + QStringLiteral("_") + QString::number(N);
    FFullName = Candidate;
}

int TOracleFieldInfo::RealDataSize() const
{
    if (!Field)
        return 0;
    if (Field->ClassType()->IsBlob())
        return 0;
    // Room for a terminator is included: Size 10 takes 22 bytes as UTF-16 and 11 otherwise.
    if (Field->DataType() == ftWideString)
        return IsUTF16 ? Field->Size() * 2 + 2 : Field->Size() + 1;
    return Field->DataSize();
}

TOracleDataSet *TOracleFieldInfo::DataSet() const
{
    return FList->DataSet();
}

bool TOracleFieldInfo::IsPartOf(const TOracleFieldInfo *Other) const
{
    for (const TOracleFieldInfo *P = Parent; P; P = P->Parent)
        if (P == Other)
            return true;
    return false;
}

TOracleFieldInfo *TOracleFieldInfoList::Add()
{
    FItems.push_back(std::make_unique<TOracleFieldInfo>(this));
    return FItems.back().get();
}

TOracleFieldInfo *TOracleFieldInfoList::ForField(TZpField *Field) const
{
    for (const auto &Item : FItems)
        if (Item->Field == Field)
            return Item.get();
    return FieldInfoByName(Field->FieldName());
}

TOracleFieldInfo *TOracleFieldInfoList::FieldInfoByName(const QString &Name) const
{
    // Items not yet named are skipped, so an empty Name finds nothing.
    for (const auto &Item : FItems)
        if (!Item->FullName().isEmpty() && Item->FullName().compare(Name, Qt::CaseInsensitive) == 0)
            return Item.get();
    return nullptr;
}
