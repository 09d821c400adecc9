/*
 * Serves records held in memory through the TZpDataSet interface. Calls enter by the base class's
 * virtual methods, which are answered from shared state: the row list, the blob list, the indexes
 * with their cursor, and the field offsets that locate a value inside a row image. The blob stream
 * and the data link each keep a pointer back to the dataset they work for. Direct reads, direct
 * writes and batches are opened by a Begin call and have to be closed by the matching End.
 */
#pragma once
// The in-memory dataset of the message layer: rows as fixed-width images with a null bitmap in
// a row list, blob and memo contents in a blob list, natural or indexed order, direct reads and
// writes for fast filling, batches without index maintenance, copying from other datasets and
// a saved form for streams, strings and files.
#include "package/dataset/ZpDataset.h"
#include "package/messaging/RudeIODBList.h"
#include "package/messaging/RudeIOIndexes.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

// The two helper classes below point to the dataset before it is defined, so their inline code may
// store the pointer but not call through it.
class TRudeIOCustomDataset;

class TRudeBlobStream : public TMemoryStream
{
    ZP_CLASSNAME(TRudeBlobStream)
public:
    TRudeBlobStream(TZpField *Field, TZpBlobStreamMode Mode);
    ~TRudeBlobStream() override;
    qint64 Write(const void *Buffer, qint64 Count) override;

    TZpField *FField;
    int FFieldNo;
    // A new stream counts as unmodified, so one that was merely opened can be told from one that
    // was written to.
    bool FModified = false;
    TRudeIOCustomDataset *FDataSet;
};

class TRudeIODataLink : public TZpDataLink
{
    ZP_CLASSNAME(TRudeIODataLink)
public:
    // The link borrows the dataset: a raw pointer frees nothing, so the dataset has to live for as
    // long as the link uses it.
    explicit TRudeIODataLink(TRudeIOCustomDataset *DataSet) : FDataSet(DataSet) {}
    void CheckBrowseMode() override;
    // A layout change takes the same path as a change of the active state, so work added to
    // ActiveChanged runs for both.
    void LayoutChanged() override { ActiveChanged(); }
    TRudeIOCustomDataset *FDataSet;
};

// The values 0 and 1 match the two slots of FKeyBuffers; a third kind of key would need a larger
// array there.
enum TRudeIOKeyIndex : std::uint8_t { kiLookup, kiSave };

class TRudeIOCustomDataset : public TZpDataSet
{
    ZP_CLASSNAME(TRudeIOCustomDataset)
public:
    explicit TRudeIOCustomDataset(TComponent *AOwner = nullptr);
    ~TRudeIOCustomDataset() override;

    // --- structure and row store ---
    TRudeDBList *RudeList() const { return FRudeList; }
    TRudeBlobList *BlobList() const { return FBlobList; }
    bool DisposeRudeListOnClose() const { return FDisposeRudeListOnClose; }
    void SetDisposeRudeListOnClose(bool Value) { FDisposeRudeListOnClose = Value; }
    void RudeFieldCreate();
    void DisposeRudeList();
    void ClearAllFieldInfo();
    void AddField(const QByteArray &Name, TZpFieldType FieldType, int Size, bool Required);
    void SetActive(bool Value) override;
    void CheckActive() override;

    // --- indexes ---
    TRudeIOIndexes *Indexes() const { return FIndexes; }
    void SetIndexes(TRudeIOIndexes *Value);
    TRudeIOIndexDefs *IndexDefs() const { return FIndexDefs; }
    QString IndexName() const;
    void SetIndexName(const QString &Value);
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString &Value);
    int IndexFieldCount() const;
    TZpField *GetIndexField(int Position) const;
    bool GetIsIndexField(TZpField *Field) override;
    // Orders two rows by one field: nulls first, doubles within 1e-13, time stamps within 1 ms.
    int CompareField(TZpField *Field, const TRudeDBListItem *A, const TRudeDBListItem *B, bool Partial,
                     bool CaseInsensitive);
    // The selected index or the cursor changed under the buffers.
    void IndexCursorMoved();

    // --- bookmarks ---
    bool BookmarkValid(const TBookmark &Bookmark) override;
    int CompareBookmarks(const TBookmark &A, const TBookmark &B) override;
    // The answer comes from the indexes, not from FLastBookmark, so FIndexes must be set before
    // this is called.
    std::int32_t CurrentBookMark() const { return FIndexes->GetBookmark(); }
    std::int32_t GetBookmarkAsInteger();
    std::int32_t GetUniqueBookMark() const;

    // --- fields ---
    static bool IsBlobField(TZpField *Field);
    bool IsABlobField(const QString &Name) const;
    int FieldSizeFromField(TZpField *Field) const;
    void SetFieldDataNoDataEvent(TZpField *Field, const QByteArray &Buffer);
    void SetChangedFlag(TZpField *Field, bool HasValue, char *Buffer);
    bool GetChangedFlag(TZpField *Field, const char *Buffer) const;
    // This version reports that there is no old value and leaves the buffer as it was. A
    // descendant that keeps earlier values has to override it.
    virtual bool GetOldFieldData(TZpField *, QByteArray &) { return false; }
    // Does nothing here, so the flag keeps whatever value the caller put in it unless a descendant
    // overrides this.
    virtual void RecordStatusFilter(TZpDataSet *, bool &) {}
    const QByteArray *GetMemoryStream(TZpField *Field);
    void StoreMemoryStream(TZpField *Field, const QByteArray &Text);
    TStream *CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode) override;
    using TZpDataSet::DataConvert;
    // The using line above keeps the other DataConvert overloads visible, because declaring one in
    // a derived class hides the base methods of that name.
    void DataConvert(TZpField *Field, const void *Source, void *Dest, bool ToNative) override;

    // --- search ---
    bool Locate(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options) override;
    bool LocateRecord(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options);
    bool GotoKey();
    bool GotoNearest();

    // --- direct access and batches ---
    void BeginDirectRead(TRudeDBListItem *Row);
    void EndDirectRead();
    Variant ReadField(TRudeDBListItem *Row, TZpField *Field);
    void BeginDirectWrite(TRudeDBListItem *Row);
    // Appending has no End of its own; EndDirectWrite is the closing call for direct writes.
    TRudeDBListItem *BeginDirectAppend();
    void EndDirectWrite();
    void BeginBatch(bool AllowActivate);
    void EndBatch();
    // States are kept in a vector so that batches can nest: the dataset counts as being in a batch
    // until the last entry is gone.
    bool InBatch() const { return !FBatchStates.empty(); }
    // A count instead of a flag keeps nested callers from switching constraints back on too early:
    // after two disables, one enable leaves the count at 1 and constraints stay off.
    void DisableConstraints() { ++FConstDisableCount; }
    // The floor at zero absorbs a surplus enable: from 0 it gives max(0, -1) = 0. Without it the
    // count would be -1, and the next disable would only reach 0 and have no effect.
    void EnableConstraints() { FConstDisableCount = std::max(0, FConstDisableCount - 1); }
    bool ConstraintsDisabled() const { return FConstDisableCount > 0; }

    // --- emptying, fetching, copying, saving ---
    virtual void Empty();
    virtual void FetchAll();
    void RetrieveFieldsFromDataSet(TZpDataSet *DataSet, bool WithRequired);
    void CleanCloneFromDataSet(TZpDataSet *DataSet, bool AddData, bool CopyBookmarks, const QStringList &FieldsToSkip);
    void DataTransfer(TZpDataSet *DataSet, bool IncludeBlobs, bool IncludeBookmarks);
    void AppendSingleRecordFromSource(TZpDataSet *DataSet);
    virtual void SaveToStream(TStream *Stream);
    virtual void LoadFromStream(TStream *Stream);
    void LoadFromStreamwithFields(TStream *Stream);
    QByteArray SaveToString();
    void LoadFromString(const QByteArray &S);
    virtual void SaveToFile(const QByteArray &FileName);
    virtual void LoadFromFile(const QByteArray &FileName);

    bool FSuspendEvents = false;
    std::int32_t LastBookmark() const { return FLastBookmark; }
    // Stores the value without comparing it to the current one, so a lower number is accepted as
    // well.
    void SetLastBookmark(std::int32_t Value) { FLastBookmark = Value; }
    // Works one way only; to turn disposal off again, call SetDisposeRudeListOnClose with false.
    void SetDisposeOnClose() { FDisposeRudeListOnClose = true; }

protected:
    // The indexes and the blob stream can reach protected members directly, so a change to the
    // fields or helpers below may affect them as well as descendants.
    friend class TRudeIOIndexes;
    friend class TRudeBlobStream;

    void DoAfterCancel() override;
    void DoAfterClose() override;
    void DoAfterDelete() override;
    void DoAfterEdit() override;
    void DoAfterInsert() override;
    void DoAfterOpen() override;
    void DoAfterPost() override;
    void DoBeforeCancel() override;
    void DoBeforeDelete() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforePost() override;
    bool FindRecord(bool Restart, bool GoForward) override;
    int GetRecordCount() override;
    int GetRecNo() override;
    void InternalCancel() override;
    void InternalEdit() override;
    void InternalInsert() override;
    void SetRecNo(int Value) override;
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer &Buffer) override;
    // Reports FRawBufSize, so callers must not take the result for FRecBufSize.
    uint16_t GetRecordSize() override { return uint16_t(FRawBufSize); }
    using TZpDataSet::GetBookmarkData;
    using TZpDataSet::GetBookmarkFlag;
    using TZpDataSet::GetRecord;
    using TZpDataSet::InternalAddRecord;
    using TZpDataSet::InternalGotoBookmark;
    using TZpDataSet::InternalInitRecord;
    using TZpDataSet::InternalSetToRecord;
    using TZpDataSet::SetBookmarkData;
    using TZpDataSet::SetBookmarkFlag;
    void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data) override;
    TZpBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
    void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
    void InternalDelete() override;
    void InternalFirst() override;
    void InternalGotoBookmark(const char *Bookmark) override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    void InternalLast() override;
    void InternalPost() override;
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    void SetBookmarkFlag(TRecordBuffer Buffer, TZpBookmarkFlag Value) override;
    void SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Data) override;
    TZpGetResult GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool DoCheck) override;
    void InternalClose() override;
    void InternalHandleException() override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    // FIsOpen starts false, so a new dataset reports a closed cursor. Opening and closing must
    // keep the flag in step.
    bool IsCursorOpen() override { return FIsOpen; }

public:
    using TZpDataSet::GetFieldData;
    using TZpDataSet::SetFieldData;
    bool GetFieldData(TZpField *Field, QByteArray &Buffer) override;
    // Hands out a pointer and a size where GetFieldData fills a QByteArray. Present is separate
    // from Size, so a missing value need not be expressed as length zero.
    bool PeekFieldData(TZpField *Field, const char *&Data, int &Size, bool &Present) override;
    void SetFieldData(TZpField *Field, const QByteArray &Buffer) override;

protected:
    // Starts as null, so users of RudeList() have to allow for a dataset without a row list.
    TRudeDBList *FRudeList = nullptr;
    bool FDisposeRudeListOnClose = false;
    // This pointer and the two after it have no initialiser, so the constructor must set them
    // before a getter or CurrentBookMark reads them.
    TRudeBlobList *FBlobList;
    TRudeIOIndexes *FIndexes;
    TRudeIOIndexDefs *FIndexDefs;
    std::vector<std::pair<QString, TZpField *>> FBlobRollBackList;
    std::vector<std::int32_t> FFldOffs;
    std::int32_t FRawBufSize = 0;
    std::int32_t FRecInfoOfs = 0;
    std::int32_t FRecBufSize = 0;
    std::int32_t FLastBookmark = 0;
    bool FIsOpen = false;
    bool FDirectRead = false;
    bool FDirectWrite = false;
    TRudeDBListItem *FDirectWriteRec = nullptr;
    QByteArray FScratch;
    std::vector<std::pair<bool, bool>> FBatchStates;
    QByteArray FKeyBuffers[2];
    bool FKeyBuffersAllocated = false;
    int FConstDisableCount = 0;

    char *ActiveRecBuf();
    int FieldOffset(int FieldIndex) const;
    int FieldWidth(int FieldIndex) const;
    bool FieldFits(int FieldIndex) const;
    bool FieldFits(int FieldIndex, int Width) const;
    void BuildFieldOffsets();
    TRudeDBListItem *NewRow(bool Insert, int Position);
};
