#pragma once
// A dataset over the rows of a select statement (or of a cursor a PL/SQL block opens) run by an
// owned TOracleQuery. Opening executes the statement, maps its columns to field definitions and
// reads the rows into the in-memory store; the execution can be watched with a time-out and a
// caller's break flag while it runs on the query's worker. Edits stay in memory: the dataset
// never writes to the database, and offers the bind variables a caller's own statements need.
#include "package/dataset/ZpDataset.h"
#include "package/oracle/OracleDataStore.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSession.h"
#include "platform/Sets.h"
#include "platform/SysUtils.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TOracleObject;

// A watched execution broken off by its time-out or by the caller's break flag.
ZP_DECLARE_EXCEPTION(EOracleTimeout, Exception);

enum TSearchRecordOption : uint8_t {
    srForward,
    srBackward,
    srFromCurrent,
    srFromBeginning,
    srFromEnd,
    srIgnoreCase,
    srIgnoreTime,
    srPartialMatch,
    srDontNavigate
};
using TSearchRecordOptions = TSet<TSearchRecordOption>;

class TOracleDataSet : public TZpDataSet, public IOracleSessionClient
{
    ZP_CLASSNAME(TOracleDataSet)
public:
    explicit TOracleDataSet(TComponent *AOwner = nullptr);
    ~TOracleDataSet() override;

    // --- published ---
    TStrings *SQL() const { return FMainQuery->SQL(); }
    // A new text; an open dataset opens again on it.
    void SetSQL(TStrings *Value);
    void SetSQLText(const QString &Value);
    const QString &SQL_last() const { return FMainQuery->SQL_last(); }
    int ReadBuffer() const { return FMainQuery->ReadBuffer(); }
    void SetReadBuffer(int Value) { FMainQuery->SetReadBuffer(Value); }
    TVariables *Variables() const { return FMainQuery->Variables(); }
    bool QueryAllRecords() const { return FQueryAllRecords; }
    void SetQueryAllRecords(bool Value) { FQueryAllRecords = Value; }
    TOracleSession *Session() const { return FMainQuery->Session(); }
    virtual void SetSession(TOracleSession *Value);
    const QString &PrefixComment() const { return FPrefixComment; }
    void SetPrefixComment(const QString &Value) { FPrefixComment = Value; }
    bool SharingHint() const { return FSharingHint; }
    void SetSharingHint(bool Value) { FSharingHint = Value; }
    bool RemoveComments() const { return FRemoveComments; }
    void SetRemoveComments(bool Value) { FRemoveComments = Value; }
    bool RemoveEndSpaces() const { return FRemoveEndSpaces; }
    void SetRemoveEndSpaces(bool Value) { FRemoveEndSpaces = Value; }

    // --- public ---
    int TimeoutTimeSecs() const { return FTimeoutTimeSecs; }
    void SetTimeoutTimeSecs(int Value) { FTimeoutTimeSecs = Value; }
    // The caller's break flag; nullptr switches the watched execution off.
    std::atomic<bool> *ThreadExBreakExecutionCheck() const { return FThreadExBreakExecutionCheck; }
    void SetThreadExBreakExecutionCheck(std::atomic<bool> *Value) { FThreadExBreakExecutionCheck = Value; }
    bool InternalTimeoutOccured() const { return FInternalTimeoutOccured; }
    int MonId() { return GetMonID(); }
    TOracleQuery *MainQuery() const { return FMainQuery.get(); }
    TOracleQuery *ResultQuery() const { return FQuery2; }
    TRecordDataList *Records() const { return FRecords.get(); }
    TOracleFieldInfoList *FieldInfoList() const { return FFieldInfoList.get(); }

    void ExecSQL();
    void CloseAll();
    void DataSetChange();
    void SendToMonitor(bool Creation, bool Signal);

    // Forwarded to the main query.
    void ClearVariables() { FMainQuery->ClearVariables(); }
    void DeleteVariable(const QString &aName) { FMainQuery->DeleteVariable(aName); }
    void DeleteVariables() { FMainQuery->DeleteVariables(); }
    void DeclareVariable(const QString &aName, int AType) { FMainQuery->DeclareVariable(aName, AType); }
    void DeclareVariableCharSet(const QString &aName, int ACharSetForm, int ACharSetID)
    {
        FMainQuery->DeclareVariableCharSet(aName, ACharSetForm, ACharSetID);
    }
    void DeclareAndSet(const QString &aName, int AType, const Variant &AValue) { FMainQuery->DeclareAndSet(aName, AType, AValue); }
    void DimPLSQLTable(const QString &aName, int TableSize, int StringSize) { FMainQuery->DimPLSQLTable(aName, TableSize, StringSize); }
    void SetVariable(const QString &aName, const Variant &AValue) { FMainQuery->SetVariable(aName, AValue); }
    void SetVariable(int Index, const Variant &AValue) { FMainQuery->SetVariable(Index, AValue); }
    Variant GetVariable(const QString &aName) { return FMainQuery->GetVariable(aName); }
    Variant GetVariable(int Index) { return FMainQuery->GetVariable(Index); }
    void SetComplexVariable(const QString &aName, THandledObject *AValue) { FMainQuery->SetComplexVariable(aName, AValue); }
    THandledObject *GetComplexVariable(const QString &aName) { return FMainQuery->GetComplexVariable(aName); }
    int VariableCount() const { return FMainQuery->VariableCount(); }
    QString VariableName(int Index) const { return FMainQuery->VariableName(Index); }
    int VariableType(int Index) const { return FMainQuery->VariableType(Index); }
    int VariableIndex(const QString &aName) const { return FMainQuery->VariableIndex(aName); }
    QString SubstitutedSQL() { return FMainQuery->SubstitutedSQL(); }
    int ErrorLine() const { return FMainQuery->ErrorLine(); }
    int ErrorPosition() const { return FMainQuery->ErrorPosition(); }
    void SetSafeORA(const std::vector<int> &aSafeORAList, int aMaxRepeats) { FMainQuery->SetSafeORA(aSafeORAList, aMaxRepeats); }

    // --- editing and search ---
    bool SearchRecord(const QString &FieldNames, const Variant &FieldValues, TSearchRecordOptions Options);
    bool Locate(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options) override;
    void DeclareQueryVariables(TOracleQuery *Query);
    void SetQueryVariables(TOracleQuery *Query);
    void GetQueryVariables(TOracleQuery *Query);
    bool CompareQueryVariables(TOracleQuery *Query);
    // A new object of the object column's type from the fields of its attributes; the caller owns it.
    std::unique_ptr<TOracleObject> CreateObject(const QString &FieldName);
    TZpUpdateStatus UpdateStatus() override;
    // True when the field's value (or its value before the edit) equals Value by the column's rule.
    bool CompareFieldToVariant(TZpField *Field, const Variant &Value, bool OldValue);

    // --- buffers and bookmarks ---
    QString RowId();
    bool BookmarkValid(const TBookmark &Bookmark) override;
    int CompareBookmarks(const TBookmark &Bookmark1, const TBookmark &Bookmark2) override;
    TStream *CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode) override;
    void CloseBlob(TZpField *Field) override;
    using TZpDataSet::GetFieldData;
    using TZpDataSet::SetFieldData;
    using TZpDataSet::DataConvert;
    bool GetFieldData(TZpField *Field, QByteArray &Buffer) override;
    void SetFieldData(TZpField *Field, const QByteArray &Buffer) override;
    void DataConvert(TZpField *Field, const QByteArray &Source, QByteArray &Dest, bool ToNative) override;
    void DataEvent(TZpDataEvent Event, int64_t Info) override;

    // The ROWID of a record buffer (nothing for a null buffer).
    static void SetRowId(TRecordData *Buffer, const QString &Value);
    static QString GetRowId(const TRecordData *Buffer);
    static void FreeRowId(TRecordData *Buffer);
    // The record's number that a bookmark carries.
    static int32_t BookmarkNumber(const TBookmark &Bookmark);

    int RecBufSize() const { return FRecBufSize; }
    int RecordDataSize() const { return FRecordSize; }
    bool HasBlobFields() const { return FBlobFieldCount > 0; }
    // The store's position (the record last read or positioned on, -1 before the first).
    int CurRec() const { return FCurRec; }
    // Reads one more row into the store; false when the result has no more.
    bool QueryRecord();

    void SessionDestroyed() override;

protected:
    friend class TOracleBlobStream;

    int GetRecordCount() override;
    int GetRecNo() override;
    void SetRecNo(int Value) override;
    void InternalRefresh() override;
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer &Buffer) override;
    uint16_t GetRecordSize() override;
    using TZpDataSet::GetBookmarkData;
    using TZpDataSet::GetBookmarkFlag;
    using TZpDataSet::InternalAddRecord;
    using TZpDataSet::InternalGotoBookmark;
    using TZpDataSet::InternalInitRecord;
    using TZpDataSet::InternalSetToRecord;
    using TZpDataSet::SetBookmarkData;
    using TZpDataSet::SetBookmarkFlag;
    using TZpDataSet::GetRecord;
    void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Data) override;
    TZpBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
    void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
    void InternalDelete() override;
    void InternalFirst() override { FCurRec = -1; }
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
    bool IsCursorOpen() override { return FRecords != nullptr; }

private:
    // opening and fetching
    TOracleQuery *GetQuery();
    bool IsCursorDataSet() const;
    void InternalSetParamsOfQuery(TOracleQuery *Query);
    void WatchedExecute(TOracleQuery *Query);
    void AddColumnInfo(TOracleQuery *Query, int Column);
    void AddAttributeInfos(TOracleFieldInfo *ObjectItem);
    void AddFieldDef(const TOracleFieldInfo &Item);
    void SetOracleFieldInfo();
    void SetFieldProperties();
    void CreateBlobList();
    void ComputeRecordLayout();
    void QueryRecords();
    void FetchField(TZpField *Field, TOracleFieldInfo *Info, TRecordData *Slot);
    void FieldToRecord(TZpField *Field, TOracleFieldInfo *Info, TRecordData *Buffer, const char *Data, int Size);
    bool IsWideItem(bool UTF16, bool UTF8) const;
    int GetMonID();

    // buffers
    TRecordData *GetActiveRecBuf();
    int FieldOffset(TZpField *Field) const;
    int RealFieldDataSize(TZpField *Field) const;
    int FindBookmark(int32_t Bookmark) const;

    // editing
    void InternalInsertUpdate();
    void SaveRecordData(TRecordData *Buffer, int RecNo);
    int FieldOracleType(TZpField *Field);
    Variant FieldValueIn(TZpDataSetState State, TZpField *Field);
    // Runs Body with the dataset briefly in State (and back, however Body ends).
    template <typename TBody>
    void InTempState(TZpDataSetState State, TBody &&Body)
    {
        const TZpDataSetState Saved = SetTempState(State);
        try {
            Body();
        } catch (...) {
            RestoreState(Saved);
            throw;
        }
        RestoreState(Saved);
    }

    std::unique_ptr<TRecordDataList> FRecords;
    std::unique_ptr<TOracleQuery> FCursorQuery;
    bool FCursorValid = false;
    std::unique_ptr<TOracleFieldInfoList> FFieldInfoList;
    int FRowIdIndex = -1;
    int FRecBufSize = 0;
    int FRecordSize = 0;
    int FCurRec = -1;
    int32_t FLastBookmark = 0;
    std::unique_ptr<TOracleQuery> FMainQuery;
    bool FHasRowId = false;
    TRecordData *FFilterBuffer = nullptr;
    bool FQueryAllRecords = true;
    bool FFirstFetch = false;
    TOracleQuery *FQuery2 = nullptr;
    std::unique_ptr<TBlobList> FWorkBlobs;
    int FMonId = 0;
    bool FSentToMonitor = false;
    bool FActivating = false;
    std::atomic<bool> *FThreadExBreakExecutionCheck = nullptr;
    bool FInternalTimeoutOccured = false;
    int FTimeoutTimeSecs = 999999999;
    QString FPrefixComment;
    bool FSharingHint = false;
    bool FRemoveComments = true;
    bool FRemoveEndSpaces = true;
    // The fields in field order with their info items, for the fetch.
    std::vector<std::pair<TZpField *, TOracleFieldInfo *>> FFetchFields;
    TOracleSession *FJoinedSession = nullptr; // the session whose dataset list holds this dataset
};
