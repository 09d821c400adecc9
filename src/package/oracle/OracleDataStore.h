#pragma once
// The in-memory store behind TOracleDataSet: one record buffer per fetched or locally added row,
// kept in blocks that grow by half of what the store holds, the values of blob fields beside the
// buffers, the stream through which blob fields are read and written, and the description of
// each query column (or object attribute) with its place in the record buffer. Nothing here
// talks to the database.
#include "package/dataset/ZpDataset.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TOracleDataSet;
class TOracleFieldInfoList;
class TBlobList;

// A ROWID of at most 17 characters lives inside the record; a longer one on the heap.
using TRowId = char16_t[19];

// The header of a record buffer; ArraySize bytes of field data follow it. Every field has one
// null-flag byte (1 = null) and then its data bytes at its info item's FieldOffset.
struct TRecordData
{
    int32_t Bookmark;
    TZpBookmarkFlag BookmarkFlag;
    TRowId RowId;
    char16_t *PRowid;
    TBlobList *BlobList;
    int32_t ArraySize;

    char *Bytes() { return reinterpret_cast<char *>(this + 1); }
    const char *Bytes() const { return reinterpret_cast<const char *>(this + 1); }
};
inline TRecordData *RecData(TRecordBuffer Buffer) { return reinterpret_cast<TRecordData *>(Buffer); }
inline TRecordData *RecData(TRecBuf Buffer) { return reinterpret_cast<TRecordData *>(Buffer); }

// Heap ROWID copies that exist now (one for each record holding an 18-character or longer ROWID).
extern std::atomic<int32_t> RowIdAllocations;

class TOracleBlob
{
public:
    explicit TOracleBlob(TZpField *AField) : Field(AField) {}
    ~TOracleBlob() { FreeBlob(); }
    void FreeBlob() { Bytes = QByteArray(); }
    int32_t BlobSize() const { return int32_t(Bytes.size()); }

    QByteArray Bytes;
    TZpField *Field;
};

// The blob values of one record (or the working values of the record being edited), one per blob
// field in field order.
class TBlobList
{
public:
    TOracleBlob *Add(TZpField *Field);
    TOracleBlob *BlobByField(TZpField *Field) const;
    // Empties this list, then copies every value of Other with its field.
    void Copy(const TBlobList &Other);
    int Count() const { return int(FItems.size()); }
    TOracleBlob *Item(int Index) const { return FItems[size_t(Index)].get(); }

private:
    std::vector<std::unique_ptr<TOracleBlob>> FItems;
};

struct TRecordBlock
{
    int32_t MaxRecords = 0;
    int32_t RecordCount = 0;
    int32_t Size = 0;
    std::unique_ptr<char[]> Records;
};

class TRecordDataList
{
public:
    explicit TRecordDataList(TOracleDataSet *ADataSet);
    ~TRecordDataList();
    TRecordDataList(const TRecordDataList &) = delete;
    TRecordDataList &operator=(const TRecordDataList &) = delete;

    TOracleDataSet *DataSet() const { return FDataSet; }
    bool Unidirectional() const { return FUnidirectional; }
    void SetUnidirectional(bool Value) { FUnidirectional = Value; }
    int32_t BlockOffset() const { return FBlockOffset; }
    int BlockCount() const { return int(FBlocks.size()); }
    const TRecordBlock &Block(int Index) const { return *FBlocks[size_t(Index)]; }

    int RecordCount() const { return int(FRecordList.size()) + FBlockOffset; }
    TRecordData *RecordAt(int Index) const { return GetItem(Index); }
    // The next slot not yet handed out (a new block when the last one is full); not counted yet.
    TRecordData *FirstFreeRecord();
    // Counts the next free slot as used and places it at Index (appends for a negative Index or
    // one not below RecordCount).
    TRecordData *NewRecord(int Index);
    // Frees the record's blobs and ROWID copy and takes it out of the order; its slot stays used.
    void DeleteRecord(int Index);
    void FreeRecords();
    void CopyData(const TRecordData *Source, TRecordData *Dest) const;
    static void FreeBlobs(TRecordData *Buffer);

private:
    TRecordData *GetItem(int Index) const;
    void AllocateBlock();
    TRecordData *BlockRecord(const TRecordBlock &Block, int Slot) const;

    TOracleDataSet *FDataSet;
    std::vector<std::unique_ptr<TRecordBlock>> FBlocks;
    std::vector<TRecordData *> FRecordList;
    bool FUnidirectional = true;
    int32_t FBlockOffset = 0;
};

// A blob field's value in the active record, or the working value of the record being edited.
class TOracleBlobStream : public TStream
{
    ZP_CLASSNAME(TOracleBlobStream)
public:
    TOracleBlobStream(TZpField *Field, TZpBlobStreamMode Mode);
    ~TOracleBlobStream() override;
    qint64 Read(void *Buffer, qint64 Count) override;
    qint64 Write(const void *Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    qint64 GetSize() override;
    void Truncate();

private:
    bool Editing() const;

    TZpField *FField;
    TOracleBlob *FOracleBlob = nullptr;
    TOracleDataSet *FDataSet;
    TRecordData *FBuffer = nullptr;
    TZpBlobStreamMode FMode;
    bool FOpened = false;
    bool FModified = false;
    int32_t FPosition = 0;
};

enum TOracleFieldInfoType : uint8_t { itField, itUnusedField, itAttr, itOther };

class TOracleFieldInfo
{
public:
    explicit TOracleFieldInfo(TOracleFieldInfoList *AList) : FList(AList) {}

    // The first of Name, Name_1, Name_2 ... that no item of the list has (letter case ignored).
    void SetFullname(const QString &Name);
    const QString &FullName() const { return FFullName; }
    // Bytes of the field's value in the record (blob fields none).
    int RealDataSize() const;
    TOracleFieldInfo *GetChild(int Index) const { return FChildList[size_t(Index)]; }
    int GetChildCount() const { return int(FChildList.size()); }
    TOracleDataSet *DataSet() const;
    // True when Other is this item's parent, grandparent and so on.
    bool IsPartOf(const TOracleFieldInfo *Other) const;

    std::vector<TOracleFieldInfo *> FChildList;
    TZpField *Field = nullptr;
    int32_t FieldOffset = 0;
    bool ReadOnly = false;
    bool Required = false;
    TOracleFieldInfoType InfoType = itOther;
    QString ColumnName;
    QString AttrName;
    int32_t DataType = 0;
    QString TypeName;
    int32_t Size = 0;
    int32_t Scale = 0;
    int32_t Precision = 0;
    int32_t FieldIndex = -1;
    int32_t AttrIndex = -1;
    bool IsCollection = false;
    TOracleFieldInfo *Parent = nullptr;
    bool IsXMLCLOB = false;
    int32_t CharSetID = 0;
    int32_t CharSetForm = 0;
    bool IsUTF16 = false;
    bool IsUTF8 = false;
    bool IsWide = false;

private:
    TOracleFieldInfoList *FList;
    QString FFullName;
};

class TOracleFieldInfoList
{
public:
    explicit TOracleFieldInfoList(TOracleDataSet *ADataSet) : FDataSet(ADataSet) {}
    TOracleDataSet *DataSet() const { return FDataSet; }
    TOracleFieldInfo *Add();
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TOracleFieldInfo *GetFieldInfo(int Index) const { return FItems[size_t(Index)].get(); }
    // The item linked to Field, else the item of the field's name; nullptr when none.
    TOracleFieldInfo *ForField(TZpField *Field) const;
    TOracleFieldInfo *FieldInfoByName(const QString &Name) const;

private:
    TOracleDataSet *FDataSet;
    std::vector<std::unique_ptr<TOracleFieldInfo>> FItems;
};
