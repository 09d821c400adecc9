#pragma once
// The dataset base: a window of record buffers over the rows a descendant delivers, the state
// machine, open and close, navigation, editing with its fixed order of events, bookmarks, field
// binding and the conversion between the descendant's native record values and the fields'
// transfer form. Data sources and data links connect consumers to it.
//
// A descendant implements GetRecord, InternalOpen, InternalClose, InternalHandleException,
// InternalInitFieldDefs and IsCursorOpen, allocates its record buffers, keeps bookmark data and
// flags in them and answers the native field-data operations. Overloads come in two buffer
// forms (handle and pointer); the handle form forwards to the pointer form, so a descendant
// overrides either, and brings the other into scope with `using`.
//
// C++ note: the base destructor cannot reach a descendant's cursor any more. A descendant calls
// `Destroying(); Close();` in its own destructor while its overrides still exist.
#include "package/dataset/ZpDatasetDefs.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetIndexDefs.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/Component.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TStream;
class TStrings;
class TZpDataSource;
class TZpDataLink;

enum TZpGetMode : uint8_t { gmCurrent, gmNext, gmPrior };
enum TZpGetResult : uint8_t { grOK, grBOF, grEOF, grError };
enum TZpBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TZpResyncModeItem : uint8_t { rmExact, rmCenter };
using TZpResyncMode = TSet<TZpResyncModeItem>;
enum TZpLocateOption : uint8_t { loCaseInsensitive, loPartialKey };
using TZpLocateOptions = TSet<TZpLocateOption>;
enum TZpFilterOption : uint8_t { foCaseInsensitive, foNoPartialCompare };
using TZpFilterOptions = TSet<TZpFilterOption>;
enum TZpUpdateStatus : uint8_t { usUnmodified, usModified, usInserted, usDeleted };

using TZpDataSetNotifyEvent = std::function<void(TZpDataSet *DataSet)>;
using TZpDataOperation = void (TZpDataSet::*)();
using TZpDataChangeEvent = std::function<void(TObject *Sender, TZpField *Field)>;

// A record buffer as the window stores it, and the same buffer as bytes.
using TRecBuf = intptr_t;
using TRecordBuffer = char *;
// A bookmark: FBookmarkSize opaque bytes; empty means none.
using TBookmark = QByteArray;

class TZpDataSet : public TComponent
{
    ZP_CLASSNAME(TZpDataSet)
public:
    explicit TZpDataSet(TComponent *AOwner = nullptr);
    ~TZpDataSet() override;

    // In design mode the fields named after the dataset follow a new name.
    void SetName(const QString &NewName) override;

    // --- fields ---
    TZpFields *Fields() const { return FFields; }
    TZpFieldDefs *FieldDefs() const { return FFieldDefs; }
    void SetFieldDefs(TZpFieldDefs *Value) { FFieldDefs->Assign(Value); }
    int FieldCount() const;
    TZpField *FindField(const QString &FieldName) const;
    TZpField *FieldByName(const QString &FieldName) const; // "Field '%s' not found"
    TZpField *FieldByNumber(int FieldNo) const;
    // Appends the fields named in the ";"-separated list; a missing name raises.
    void GetFieldList(std::vector<TZpField *> *List, const QString &FieldNames) const;
    virtual void GetFieldNames(TStrings *List);
    Variant GetFieldValue(const QString &FieldName);
    void SetFieldValue(const QString &FieldName, const Variant &Value);
    void InitFieldDefsFromFields();
    // A copy of IndexDefs filtered by IndexTypes and by fields that exist; nullptr when empty.
    // The caller owns the result.
    TZpIndexDefs *GetIndexDefs(TZpIndexDefs *IndexDefs, TZpIndexOptions IndexTypes);

    // --- state, open and close ---
    TZpDataSetState State() const { return FState; }
    bool Active() const { return FState != dsInactive && FState != dsOpening; }
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // "Cannot perform this operation on an open dataset" / "... on a closed dataset".
    virtual void CheckInactive();
    virtual void CheckActive();
    TZpDataSetState SetTempState(TZpDataSetState Value);
    void RestoreState(TZpDataSetState Value);

    // --- navigation ---
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    virtual int MoveBy(int Distance);
    void Refresh();
    virtual void Resync(TZpResyncMode Mode);
    bool IsEmpty() const { return FActiveRecord >= FRecordCount; }
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    int RecordCount() { return GetRecordCount(); }
    int RecNo() { return GetRecNo(); }
    void SetRecNoValue(int Value) { SetRecNo(Value); }
    uint16_t RecordSize() { return GetRecordSize(); }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // --- editing ---
    void Edit();
    virtual void Insert();
    virtual void Append();
    virtual void Post();
    virtual void Cancel();
    void Delete();
    void InsertRecord(std::initializer_list<TVarRec> Values) { AddRecord(Values, false); }
    void AppendRecord(std::initializer_list<TVarRec> Values) { AddRecord(Values, true); }
    void SetFields(std::initializer_list<TVarRec> Values);
    void ClearFields();
    void CheckBrowseMode();
    void UpdateRecord();
    void CheckRequiredFields();

    // --- data events ---
    virtual void DataEvent(TZpDataEvent Event, int64_t Info);
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount != 0; }

    // --- bookmarks, search, filter ---
    bool BookmarkAvailable();
    virtual TBookmark GetBookmark();
    void GotoBookmark(const TBookmark &Bookmark);
    TBookmark Bookmark() { return GetBookmark(); }
    void SetBookmark(const TBookmark &Value) { GotoBookmark(Value); }
    virtual void FreeBookmark(TBookmark &) {}
    virtual bool BookmarkValid(const TBookmark &) { return false; }
    virtual int CompareBookmarks(const TBookmark &, const TBookmark &) { return 0; }
    bool FindFirst() { return FindRecord(true, true); }
    bool FindLast() { return FindRecord(true, false); }
    bool FindNext() { return FindRecord(false, true); }
    bool FindPrior() { return FindRecord(false, false); }
    virtual bool Locate(const QString &KeyFields, const Variant &KeyValues, TZpLocateOptions Options);
    // Change announcements for those who answer questions about "every row" without reading
    // the rows (a grid's select-all): Handler is called before a row is added, removed,
    // reordered or hidden and before the dataset leaves browsing, for as long as the returned
    // token is held. Only a dataset whose AnnouncesRowChanges is true calls it; others give
    // no announcement, and their listeners must read the rows at once.
    virtual bool AnnouncesRowChanges() const { return false; }
    std::shared_ptr<void> ListenBeforeRowsChange(std::function<void()> Handler);
    // Calls the listeners still held (each at most once per call; a listener may drop itself).
    void NotifyRowsChanging();
    const QString &Filter() const { return FFilterText; }
    virtual void SetFilterText(const QString &Value) { FFilterText = Value; }
    bool Filtered() const { return FFiltered; }
    virtual void SetFiltered(bool Value) { FFiltered = Value; }
    TZpFilterOptions FilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(TZpFilterOptions Value) { FFilterOptions = Value; }
    virtual TZpUpdateStatus UpdateStatus() { return usUnmodified; }

    // --- field data, used by the fields ---
    virtual TZpFieldClass GetFieldClass(TZpFieldType FieldType);
    virtual TZpFieldClass GetFieldClass(TZpFieldDef *FieldDef);
    virtual void SetFieldProps(TZpField *Field, TZpFieldDef *FieldDef);
    virtual void SetFieldDefProps(TZpField *Field, TZpFieldDef *FieldDef);
    virtual void InitFieldDefs();
    virtual bool GetIsIndexField(TZpField *Field);
    virtual QString GetFieldFullName(TZpField *Field);

    // Field values in the current record. With NativeFormat, or with an empty buffer (which
    // only asks whether there is a value / writes null), the descendant's operation is
    // called directly; otherwise the value is converted between transfer and native form.
    virtual bool GetFieldData(TZpField *Field, QByteArray &Buffer, bool NativeFormat);
    virtual void SetFieldData(TZpField *Field, const QByteArray &Buffer, bool NativeFormat);
    // The descendant's side, in native form. Values of ftVariant fields travel as
    // TZpDBBitConverter handles: take them out with UnsafeInToVariant when storing, put a copy
    // in with UnsafeFromVariant when answering.
    virtual bool GetFieldData(TZpField *Field, QByteArray &Buffer);
    virtual void SetFieldData(TZpField *Field, const QByteArray &Buffer);
    virtual bool GetFieldData(int FieldNo, QByteArray &Buffer);
    // The native value of Field in the current record without a copy, where the descendant
    // keeps it as the bytes that GetFieldData(Field, Buffer) would copy: Data points at them
    // (Size bytes) until the record or its values change, and Present is what GetFieldData
    // would answer. False when the descendant keeps no such bytes (the caller reads with
    // GetFieldData). A descendant that answers GetFieldData otherwise answers this too.
    virtual bool PeekFieldData(TZpField *Field, const char *&Data, int &Size, bool &Present);
    virtual void DataConvert(TZpField *Field, const QByteArray &Source, QByteArray &Dest, bool ToNative);
    // The raw form: Source and Dest hold the field's data size (8 bytes for a transfer
    // date-time); ftBytes and ftVarBytes transfer values are variant byte arrays (a Variant *).
    virtual void DataConvert(TZpField *Field, const void *Source, void *Dest, bool ToNative);
    // Reads the blob numbered FieldNo into Buffer (grown when too small); returns its size.
    virtual int GetBlobFieldData(int FieldNo, QByteArray &Buffer);

    // The caller owns the stream; the base creates none.
    virtual TStream *CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode);
    virtual void CloseBlob(TZpField *Field);

    // Reads or writes the field's value with the dataset briefly in State.
    virtual Variant GetStateFieldValue(TZpDataSetState State, TZpField *Field);
    virtual void SetStateFieldValue(TZpDataSetState State, TZpField *Field, const Variant &Value);

    // Index of the active record's buffer (the blob fields remember which record they changed).
    int ActiveRecord() const { return FActiveRecord; }

    // --- events ---
    TZpDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
        BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;

protected:
    friend class TZpDataSource;
    friend class TZpDataLink;

    void Loaded() override;
    void SetState(TZpDataSetState Value);

    // --- buffer window ---
    TRecBuf ActiveBuffer() const { return FBuffers[size_t(FActiveRecord)]; }
    TRecBuf TempBuffer() const { return FBuffers[size_t(FRecordCount)]; }
    TRecBuf GetBuffer(int Index) const;
    void MoveBuffer(int CurIndex, int NewIndex);
    void UpdateCursorPos();
    void CursorPosChanged() { FCurrentRecord = -1; }
    void UpdateBufferCount();
    void SetBufferCount(int Value);
    void AddDataSource(TZpDataSource *DataSource);
    void RemoveDataSource(TZpDataSource *DataSource);
    void CheckOperation(TZpDataOperation Operation);
    void AddRecord(std::initializer_list<TVarRec> Values, bool Append);
    void DoInternalOpen();
    void OpenCursorComplete();

    // --- virtual operations ---
    virtual void BindFields(bool Binding);
    virtual void CheckFieldCompatibility(TZpField *Field, TZpFieldDef *FieldDef);
    virtual void ClearBuffers();
    virtual void CloseCursor();
    virtual void CreateFields();
    virtual void DestroyFields();
    virtual void DoAfterCancel();
    virtual void DoAfterClose();
    virtual void DoAfterDelete();
    virtual void DoAfterEdit();
    virtual void DoAfterInsert();
    virtual void DoAfterOpen();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoBeforeClose();
    virtual void DoBeforeDelete();
    virtual void DoBeforeEdit();
    virtual void DoBeforeInsert();
    virtual void DoBeforeOpen();
    virtual void DoBeforePost();
    virtual void DoOnNewRecord() {}
    virtual bool FindRecord(bool Restart, bool GoForward);
    virtual void FreeFieldBuffers();
    virtual void ActivateBuffers();
    virtual int GetNextRecords();
    virtual bool GetNextRecord();
    virtual int GetPriorRecords();
    virtual bool GetPriorRecord();
    virtual int GetRecordCount() { return -1; }
    virtual int GetRecNo() { return -1; }
    virtual void InitRecord(TRecBuf Buffer);
    virtual void InitRecord(TRecordBuffer Buffer);
    virtual void InternalCancel() {}
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalRefresh() {}
    virtual void OpenCursor(bool InfoQuery);
    virtual void SetBufListSize(int Value);
    virtual void SetCurrentRecord(int Index);
    virtual void SetRecNo(int) {}
    virtual TRecordBuffer AllocRecordBuffer() { return nullptr; }
    virtual void FreeRecordBuffer(TRecordBuffer &) {}
    virtual void GetBookmarkData(TRecBuf Buffer, TBookmark &Data);
    virtual TZpBookmarkFlag GetBookmarkFlag(TRecBuf Buffer);
    virtual uint16_t GetRecordSize() { return 0; }
    virtual void InternalAddRecord(TRecBuf Buffer, bool Append);
    virtual void GetBookmarkData(TRecordBuffer, TBookmark &) {}
    virtual TZpBookmarkFlag GetBookmarkFlag(TRecordBuffer) { return bfCurrent; }
    virtual void InternalAddRecord(TRecordBuffer, bool) {}
    virtual void InternalDelete() {}
    virtual void InternalFirst() {}
    virtual void InternalGotoBookmark(const TBookmark &Bookmark);
    virtual void InternalInitRecord(TRecBuf Buffer);
    virtual void InternalGotoBookmark(const char *) {}
    virtual void InternalInitRecord(TRecordBuffer) {}
    virtual void InternalLast() {}
    virtual void InternalPost();
    virtual void InternalSetToRecord(TRecBuf Buffer);
    virtual void InternalSetToRecord(TRecordBuffer) {}
    virtual void SetBookmarkFlag(TRecBuf Buffer, TZpBookmarkFlag Value);
    virtual void SetBookmarkData(TRecBuf Buffer, const TBookmark &Data);
    virtual void SetBookmarkFlag(TRecordBuffer, TZpBookmarkFlag) {}
    virtual void SetBookmarkData(TRecordBuffer, const TBookmark &) {}
    virtual TZpGetResult GetRecord(TRecBuf Buffer, TZpGetMode GetMode, bool DoCheck);
    virtual TZpGetResult GetRecord(TRecordBuffer Buffer, TZpGetMode GetMode, bool DoCheck) = 0;
    virtual void InternalClose() = 0;
    virtual void InternalHandleException() = 0;
    virtual void InternalInitFieldDefs() = 0;
    virtual void InternalOpen() = 0;
    virtual bool IsCursorOpen() = 0;
    virtual TZpFieldDefsClass GetFieldDefsClass() { return DefaultFieldDefsClass; }
    virtual TZpFieldsClass GetFieldsClass() { return DefaultFieldsClass; }
    virtual TZpIndexDefsClass GetIndexDefsClass() { return DefaultIndexDefsClass; }
    virtual TZpParamsClass GetParamsClass() { return DefaultParamsClass; }

    TZpFields *FFields = nullptr;
    TZpFieldDefs *FFieldDefs = nullptr;
    std::vector<TZpDataSource *> FDataSources;
    TZpDataLink *FFirstDataLink = nullptr;
    int FBufferCount = 0;
    int FRecordCount = 0;
    int FActiveRecord = 0;
    int FCurrentRecord = -1;
    std::vector<TRecBuf> FBuffers;
    int FBookmarkSize = 0;
    int FDisableCount = 0;
    int FBlobFieldCount = 0;
    QString FFilterText;
    int FFieldNoOfs = 1;
    TZpFilterOptions FFilterOptions;
    TZpDataSetState FState = dsInactive;
    TZpDataEvent FEnableEvent = deDataSetChange;
    TZpDataSetState FDisableState = dsInactive;
    bool FBOF = false;
    bool FEOF = false;
    bool FModified = false;
    bool FStreamedActive = false;
    bool FFiltered = false;
    bool FInternalOpenComplete = false;
    int FIOBufferSize = 0;
    QByteArray FIOSharedBuffer;
    QByteArray FIOTempBuffer;

private:
    std::vector<std::weak_ptr<std::function<void()>>> FRowsChangeListeners;
    void EndInsertion();
    TZpGetResult FetchRecord(TZpGetMode GetMode);
    bool IsEditing() const { return FState == dsEdit || FState == dsInsert; }
};

class TZpDataSource : public TComponent
{
    ZP_CLASSNAME(TZpDataSource)
public:
    explicit TZpDataSource(TComponent *AOwner = nullptr);
    ~TZpDataSource() override;

    TZpDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TZpDataSet *ADataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    TZpDataSetState State() const { return FState; }
    int LinkCount() const { return int(FDataLinks.size()); }

    void Edit();
    void AddDataLink(TZpDataLink *DataLink);
    void RemoveDataLink(TZpDataLink *DataLink);
    void NotifyDataLinks(TZpDataEvent Event, int64_t Info);
    void NotifyLinkTypes(TZpDataEvent Event, int64_t Info, bool VisualLinks);
    void DataEvent(TZpDataEvent Event, int64_t Info);
    void UpdateState();
    void SetState(TZpDataSetState Value);

    TNotifyEvent OnStateChange;
    TZpDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

private:
    friend class TZpDataSet;
    TZpDataSet *FDataSet = nullptr;
    std::vector<TZpDataLink *> FDataLinks;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TZpDataSetState FState = dsInactive;
};

class TZpDataLink : public TPersistent
{
    ZP_CLASSNAME(TZpDataLink)
public:
    TZpDataLink();
    ~TZpDataLink() override;

    bool Active() const { return FActive; }
    int ActiveRecord() { return GetActiveRecord(); }
    void SetActiveRecordValue(int Value) { SetActiveRecord(Value); }
    bool BOF() { return GetBOF(); }
    bool Eof() { return GetEOF(); }
    int BufferCount() const { return FBufferCount; }
    TZpDataSet *DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    TZpDataSource *DataSource() const { return FDataSource; }
    // "DataSource cannot be changed" for a fixed link.
    void SetDataSource(TZpDataSource *ADataSource);
    bool DataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    int RecordCount() { return GetRecordCount(); }
    int FirstRecord() const { return FFirstRecord; }
    bool Updating() const { return FUpdating; }

    bool Edit();
    void UpdateRecord();

    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataEvent(TZpDataEvent Event, int64_t Info);
    virtual void DataSetChanged();
    virtual void DataSetScrolled(int Distance);
    virtual void EditingChanged() {}
    virtual void FocusControl(TZpFieldRef) {}
    virtual int GetActiveRecord();
    virtual bool GetBOF();
    virtual int GetBufferCount() { return FBufferCount; }
    virtual bool GetEOF();
    virtual int GetRecordCount();
    virtual void LayoutChanged();
    virtual int MoveBy(int Distance);
    virtual void RecordChanged(TZpField *) {}
    virtual void SetActiveRecord(int Value);
    virtual void SetBufferCount(int Value);
    virtual void UpdateData() {}

protected:
    void SetVisualControl(bool Value) { FVisualControl = Value; }

private:
    friend class TZpDataSet;
    friend class TZpDataSource;
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);
    void UpdateRange();

    TZpDataSource *FDataSource = nullptr;
    TZpDataLink *FNext = nullptr;
    int FBufferCount = 1;
    int FFirstRecord = 0;
    bool FReadOnly = false;
    bool FActive = false;
    bool FVisualControl = false;
    bool FEditing = false;
    bool FUpdating = false;
    bool FDataSourceFixed = false;
};
