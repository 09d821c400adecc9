#pragma once
// The in-memory dataset behind the data grid: every row is a TMemoryRecord in one ordered list,
// with a private copy of its stored values, its blobs and the grid's system data (groups,
// footers, tree nodes, visibility). It loads from another dataset through a client filter
// program, writes back, sorts, groups, builds trees and computes summaries.
#include "package/dataset/Cool_Types.h"
#include "package/dataset/GridColumnTypes.h"
#include "package/dataset/ZpDataset.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class TMemoryDS;

ZP_DECLARE_EXCEPTION(EMemoryDS, Exception);
// Failures caught inside the dataset and not shown.
ZP_DECLARE_EXCEPTION(EMemoryDSSilent, EMemoryDS);

enum TSaveLoadState : uint8_t { slsNone, slsLoading, slsSaving };
enum TLoadMode : uint8_t { lmCopy, lmAppend, lmFilterCopy, lmFilterAppend };

// The stored values of one row or record buffer: the slots of the data block, the values of
// variant slots (kept beside the bytes so that they own their strings), and the blobs.
struct TMemoryValues
{
    QByteArray Data;
    std::vector<Variant> Vars;
    std::vector<QByteArray> Blobs;
};

// A record buffer: the stored values, the bookmark and the list position it was filled from.
struct TMemRecBuf
{
    TMemoryValues V;
    int32_t BookmarkID = 0;
    TZpBookmarkFlag Flag = bfCurrent;
    int32_t RowIndex = -1;
};
inline TMemRecBuf *MemRecBuf(TRecBuf Buffer) { return reinterpret_cast<TMemRecBuf *>(Buffer); }

class TMemoryRecord : public TPersistent
{
    ZP_CLASSNAME(TMemoryRecord)
public:
    // Create: a new row, appended to the dataset's list with the next identifier.
    explicit TMemoryRecord(TMemoryDS *MemoryData);
    // CreateEx: without UpdateParent the row is neither listed nor numbered.
    TMemoryRecord(TMemoryDS *MemoryData, bool UpdateParent);
    // A new row appended with the given values (no blank values made first).
    TMemoryRecord(TMemoryDS *MemoryData, const TMemoryValues &Values);
    ~TMemoryRecord() override;

    TMemoryDS *MemoryData() const { return FMemoryData; }
    int32_t ID() const { return FID; }
    void SetID(int32_t Value);
    int Index() const;
    virtual void SetIndex(int Value);
    TMemoryValues &Values() { return FValues; }
    const QByteArray &Data() const { return FValues.Data; }
    PSysData GetPSysData() { return &FSysData; }

protected:
    // Values: the new row's values; blank ones when null.
    void SetMemoryData(TMemoryDS *Value, bool UpdateParent, const TMemoryValues *Values = nullptr);

private:
    friend class TMemoryDS;
    friend class TMemoryBlobStream;
    TMemoryDS *FMemoryData = nullptr;
    int32_t FID = 0;
    TMemoryValues FValues;
    TSysData FSysData;
    mutable int FPosHint = -1; // last known list position; checked before use
};

class TMemoryBlobStream : public TStream
{
    ZP_CLASSNAME(TMemoryBlobStream)
public:
    TMemoryBlobStream(TZpField *Field, TZpBlobStreamMode Mode);
    ~TMemoryBlobStream() override;
    qint64 Read(void *Buffer, qint64 Count) override;
    qint64 Write(const void *Buffer, qint64 Count) override;
    qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
    qint64 GetSize() override;
    void Truncate();

private:
    const QByteArray *Source();

    TZpField *FField;
    TMemoryDS *FDataSet;
    TRecBuf FBuffer = 0;
    TZpBlobStreamMode FMode;
    bool FOpened = false;
    bool FModified = false;
    int32_t FPosition = 0;
    bool FCached = false;
};

struct TIndexListItem
{
    TZpField *Field = nullptr;
    uint64_t BuffOffset = 0;
    bool Asc = true;
};
using TIndexList = std::vector<TIndexListItem>;

struct TBuildTreeDataRecord
{
    bool SearchDirectionAsc = true;
    int32_t SortedListPos = 0;
    uint64_t BufferOffsetID = 0;
    uint64_t BufferOffsetParentID = 0;
    int32_t MaxLevel = 0;
    std::vector<TMemoryRecord *> OldRecordListUnused;
    std::vector<TMemoryRecord *> OldRecordListAll;
    std::vector<TMemoryRecord *> NewRecordList;
};

using TRes = std::vector<double>;

class TMemoryDS : public TZpDataSet
{
    ZP_CLASSNAME(TMemoryDS)
public:
    explicit TMemoryDS(TComponent *AOwner = nullptr);
    ~TMemoryDS() override;

    // --- properties ---
    int Capacity() const { return int(FRecords.capacity()); }
    void SetCapacity(int Value) { FRecords.reserve(size_t(std::max(0, Value))); }
    const QByteArray &FilterString() const { return FFilterString; }
    void SetFilterString(const QByteArray &Value) { FFilterString = Value; }
    int RecordCountOfs() const { return FRecordCountOfs; }
    void SetRecordCountOfs(int Value)
    {
        if (Value != FRecordCountOfs)
            NotifyRowsChanging();
        FRecordCountOfs = Value;
    }
    int FilteredRecordCount() const { return int(FRecords.size()) + FRecordCountOfs; }
    TSaveLoadState SaveLoadState() const { return FSaveLoadState; }
    int RecordPos() const { return FRecordPos; }
    PSysData SysDATA() { return GetSysData(); }
    PSysData SysDATAi(int Index) { return GetIdxSysData(Index); }
    const TIndexList &IndexList() const { return FIndexList; }
    TMemoryRecord *Records(int Index) const { return GetMemoryRecord(Index); }
    int32_t LastID() const { return FLastID; }

    TZpDataSetNotifyEvent AfterDataLoadFromDataSet;
    TZpDataSetNotifyEvent AfterPostInsertedRow;

    // --- rows ---
    using TZpDataSet::InsertRecord;
    TMemoryRecord *AddRecord();
    TMemoryRecord *InsertRecord(int Index);
    TMemoryRecord *GetMemoryRecord(int Index) const;
    TMemoryRecord *GetMemoryRecordPtr(int Index) const { return GetMemoryRecord(Index); }
    TMemoryRecord *FindRecordID(int32_t ID) const;
    void RecordToBuffer(TMemoryRecord *Rec, TRecBuf Buffer);
    void AssignMemoryRecord(TMemoryRecord *Rec, TRecBuf Buffer);
    virtual void SetMemoryRecordData(TRecBuf Buffer, int Pos);
    void InsertTempBuffer(int Index);
    void EmptyTable();
    void RefreshBuffers(bool gotoFirst);
    // The list position of a row of this dataset, -1 for another; amortised constant time.
    int PositionOf(const TMemoryRecord *Rec) const;

    // --- record buffers and values ---
    virtual bool GetActiveRecBuf(TRecBuf &Buffer);
    QByteArray GetBlobData(TZpField *Field, TRecBuf Buffer);
    void SetBlobData(TZpField *Field, TRecBuf Buffer, const QByteArray &Value);
    Variant GetBuffFieldValue(const QString &fieldName, int rowidx);
    virtual void SetAutoIncFields(TRecBuf Buffer);
    void SetTempInsertState(bool Value, TZpDataSetState &SaveState);
    bool TempInsertState() const { return FIntTempInsertState; }

    using TZpDataSet::GetFieldData;
    using TZpDataSet::SetFieldData;
    bool GetFieldData(TZpField *Field, QByteArray &Buffer) override;
    bool PeekFieldData(TZpField *Field, const char *&Data, int &Size, bool &Present) override;
    void SetFieldData(TZpField *Field, const QByteArray &Buffer) override;
    TStream *CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode) override;
    void CloseBlob(TZpField *Field) override;
    bool BookmarkValid(const TBookmark &Bookmark) override;
    int CompareBookmarks(const TBookmark &Bookmark1, const TBookmark &Bookmark2) override;
    bool Locate(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options) override;
    void SetFiltered(bool Value) override;
    // Every change of the rows' set, order or visibility is announced before it is made.
    bool AnnouncesRowChanges() const override { return true; }
    bool GetIsIndexField(TZpField *Field) override;

    PSysData GetSysData();
    PSysData GetIdxSysData(int Index);
    int GetActiveRecordIndex();

    // --- loading, saving, filtering ---
    int LoadFromDataSet(TZpDataSet *Source, TLoadMode Mode);
    int LoadFromDataSet(TZpDataSet *Source, int RecordCount, TLoadMode Mode);
    int SaveToDataSet(TZpDataSet *Dest, int RecordCount);
    void CopyStructure(TZpDataSet *Source, bool UseAutoIncAsInteger);
    void FixReadOnlyFields(bool MakeReadOnly);

    // --- sorting, summaries, groups, trees ---
    void SortOnFields(const QString &FieldNames, bool CaseInsensitive);
    void Sort();
    virtual int CompareRecords1(TMemoryRecord *Item1, TMemoryRecord *Item2);
    int CompareRecords2(TMemoryRecord *Item1, TMemoryRecord *Item2);
    TRes CalcSummary(const QString &FieldNames, const std::vector<TSummaryType> &SummaryType, int startRecNo,
                     int endRecNo);
    void CalcGroupSummary(const QString &FieldNames, const std::vector<TSummaryType> &SummaryType, int maxLevel,
                          int startRecNo, int endRecNo);
    void CreateGroups(const std::vector<TZpField *> &GroupFields, bool footer);
    void CreateGroupsRev(const std::vector<TZpField *> &GroupFields);
    void CreateTree(TZpField *FieldID, TZpField *FieldParentID);

protected:
    friend class TMemoryRecord;
    friend class TMemoryBlobStream;

    void DoBeforeInsert() override;
    int GetRecordCount() override { return int(FRecords.size()); }
    int GetRecNo() override;
    using TZpDataSet::InitRecord;
    void InitRecord(TRecBuf Buffer) override;
    void InternalInsert() override;
    void OpenCursor(bool InfoQuery) override;
    void SetRecNo(int Value) override;
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer &Buffer) override;
    uint16_t GetRecordSize() override { return uint16_t(FRecordSize); }
    using TZpDataSet::GetBookmarkData;
    using TZpDataSet::GetBookmarkFlag;
    using TZpDataSet::InternalAddRecord;
    using TZpDataSet::InternalGotoBookmark;
    using TZpDataSet::InternalInitRecord;
    using TZpDataSet::InternalSetToRecord;
    using TZpDataSet::SetBookmarkData;
    using TZpDataSet::SetBookmarkFlag;
    void GetBookmarkData(TRecBuf Buffer, TBookmark &Data) override;
    TZpBookmarkFlag GetBookmarkFlag(TRecBuf Buffer) override;
    void InternalAddRecord(TRecBuf Buffer, bool Append) override;
    void InternalDelete() override;
    void InternalFirst() override { FRecordPos = -1; }
    void InternalGotoBookmark(const TBookmark &Bookmark) override;
    void InternalInitRecord(TRecBuf Buffer) override;
    void InternalLast() override { FRecordPos = int(FRecords.size()); }
    void InternalPost() override;
    void InternalSetToRecord(TRecBuf Buffer) override;
    void SetBookmarkFlag(TRecBuf Buffer, TZpBookmarkFlag Value) override;
    void SetBookmarkData(TRecBuf Buffer, const TBookmark &Data) override;
    TZpGetResult GetRecord(TRecBuf Buffer, TZpGetMode GetMode, bool DoCheck) override;
    TZpGetResult GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool DoCheck) override;
    void InternalClose() override;
    void InternalHandleException() override;
    void InternalInitFieldDefs() override {}
    void InternalOpen() override;
    bool IsCursorOpen() override { return FActive; }

    void InitFieldDefsFromFields();
    void ClearRecords();
    // The rows of a large clearing are freed on a thread of their own; this waits for it.
    void WaitForFreedRows();
    static constexpr size_t cFreeRowsAside = 20000;
    void FreeIndexList() { FIndexList.clear(); }
    bool IsAccepted() const;
    void GotoRecordID(int32_t ID);

    // Slot layout.
    struct TSlot
    {
        uint64_t Offset = 0;   // null-flag byte; the value follows
        int Width = 0;         // value width, 0 for a definition without slot
        int VarIndex = -1;     // ftVariant: index into the values' Vars
        TZpFieldType Type = ftUnknown;
        bool Stored = false;   // the definition has a slot
    };
    const TSlot *SlotOf(TZpField *Field) const;
    static bool SlotPresent(const TSlot &s, const char *slot);
    static int SlotWidth(TZpFieldType Type, int Size);
    static bool HasSlot(TZpFieldType Type);
    static bool IsStoredType(TZpFieldType Type);
    TMemoryValues NewValues() const;

    TSaveLoadState FSaveLoadState = slsNone;
    int32_t FRecordPos = -1;
    uint64_t FRecordSize = 0;
    uint64_t FBookmarkOffset = 0, FIndexOffset = 0, FBlobOffset = 0, FRecBufSize = 0;
    std::vector<uint64_t> FOffsets;
    std::vector<TSlot> FSlots;
    int FVarCount = 0;
    int32_t FLastID = 0;
    int32_t FAutoInc = 1;
    bool FActive = false;
    std::vector<TMemoryRecord *> FRecords;
    QHash<int32_t, TMemoryRecord *> FByID;
    mutable bool FPositionsValid = true;
    int32_t FRecordCountOfs = 0;
    TIndexList FIndexList;
    QByteArray FFilterString;
    bool FCaseInsensitiveSort = false;
    bool FIntTempInsertState = false;
    TZpDataSetState FTempSaveState = dsInactive;
    TIndexList FCompRecList;
    TBuildTreeDataRecord FBuildTreeDataRecord;
    std::thread FFreeRows;
    // Rows cleared while a load fills the dataset again, freed aside when it is done.
    std::vector<TMemoryRecord *> FParkedRows;
    std::vector<QHash<int32_t, TMemoryRecord *>> FParkedIds;
    void FreeParkedRowsAside();
    static void FreeRows(std::vector<TMemoryRecord *> &Rows);

public:
    struct TFilterProgram; // a decoded client filter program

private:
    bool EvaluateFilter(TZpDataSet *Source, TFilterProgram &Program);
    bool EvaluateFilterRow(TMemoryDS *Source, TMemoryRecord *Row, TFilterProgram &Program);
    bool PrepareDirect(TMemoryDS *Source, TFilterProgram &Program);
    int Footer(int from, int to, int maxLevel, const std::vector<TZpField *> &Fields,
               const std::vector<TSummaryType> &Types);
    void RecordRange(int startRecNo, int endRecNo, int &First, int &Last);
    void ReadRowToTemp(int Pos);
    // The frame of both group shapings: checks, controls, the comparison list and the temporary
    // insert state around Build, which turns the rows into the shaped order.
    using TRegroupBuild =
        std::function<void(const std::vector<TMemoryRecord *> &Rows, int Levels, std::vector<TMemoryRecord *> &Out)>;
    void RegroupRows(const std::vector<TZpField *> &GroupFields, const TRegroupBuild &Build);
};

// Copies the values of Source's current record into Dest, which must be editing.
void AssignRecord(TZpDataSet *Source, TZpDataSet *Dest, bool ByName);
