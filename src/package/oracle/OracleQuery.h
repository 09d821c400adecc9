#pragma once
// One SQL statement or PL/SQL block on a TOracleSession: the rewrite of the text before each run,
// substitution variables, preparing in UTF-8, binding the declared variables, executing once or
// as array DML, reading back variable values, error positions, the three roads of Execute
// (direct with repeats on listed errors, the Threaded worker, the ThreadedEx worker), the
// columns of a query with their row cache and scrolling, the values of the current row, and the
// reports to the SQL monitor. Every other statement component of the layer executes through it.
#include "package/oracle/OCIMinimal.h"
#include "package/oracle/OracleSeams.h"
#include "platform/Component.h"
#include "platform/Sets.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCollection;
class TFieldData;
class TOracleSession;
class TOracleTimestamp;
class TQueryThread;
class TQueryThreadEx;
class TStrings;
class TVariableData;
class TVariables;

enum TQueryState { qsIdle, qsExecuting, qsFetching };
enum TQueryThreadState { qtsIdle, qtsExecuting, qtsDestroy };
enum TMoveToOption { mtLast, mtBackward };
using TMoveToOptions = TSet<TMoveToOption>;

// "idle", "executing", "fetching"; "unknown" otherwise.
QString QueryState2Str(int State);
// "idle", "executing", "destroy"; "unknown" otherwise.
QString QueryThState2Str(int State);

using TOracleQueryEvent = std::function<void(TObject *Sender)>;
using TArrayErrorEvent =
    std::function<void(TObject *Sender, int Index, int ErrorCode, const QString &ErrorMessage, bool &Continue)>;
using TThreadErrorEvent = std::function<void(TObject *Sender, int ErrorCode, const QString &ErrorMessage)>;

// True when V holds an 8-bit or a wide string.
bool VariantIsString(const Variant &V);

class TOracleQuery : public TComponent, public IOracleVariableQuery, public THandledObject
{
    ZP_CLASSNAME(TOracleQuery)
public:
    explicit TOracleQuery(TComponent *AOwner = nullptr);
    ~TOracleQuery() override;

    // The statement. Every execution writes the rewritten text back into it.
    TStrings *SQL() const { return FSQL.get(); }
    void SetSQL(TStrings *Value);
    // The SQL text as one wide string.
    QString SQLW() const;
    void SetSQLW(const QString &Value);
    // The text the last execution started from, after the rewrite.
    const QString &SQL_last() const { return FSQL_last; }
    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Value);
    // Rows per fetch; values below 1 are stored as 1.
    int ReadBuffer() const { return FCache; }
    void SetReadBuffer(int Value) { FCache = Value < 1 ? 1 : Value; }
    TVariables *Variables() const { return FVariables.get(); }
    void SetVariables(TVariables *Value);
    bool Threaded() const { return FThreaded; }
    void SetThreaded(bool Value) { FThreaded = Value; }
    bool ThreadedEx() const { return FThreadedEx.load(); }
    void SetThreadedEx(bool Value) { FThreadedEx = Value; }
    bool ThreadSynchronized() const { return FThreadSynchronized.load(); }
    void SetThreadSynchronized(bool Value) { FThreadSynchronized = Value; }
    bool Scrollable() const { return FScrollable; }
    void SetScrollable(bool Value) { FScrollable = Value; }
    // One-shot: emptied by every execution.
    const QString &PrefixComment() const { return FPrefixComment; }
    void SetPrefixComment(const QString &Value) { FPrefixComment = Value; }
    bool SharingHint() const { return FSharingHint; }
    void SetSharingHint(bool Value) { FSharingHint = Value; }
    // Set back to true by every execution.
    bool RemoveComments() const { return FRemoveComments; }
    void SetRemoveComments(bool Value) { FRemoveComments = Value; }
    bool RemoveEndSpaces() const { return FRemoveEndSpaces; }
    void SetRemoveEndSpaces(bool Value) { FRemoveEndSpaces = Value; }
    // Variables written into the text as literals instead of being bound.
    bool NoBindVariables() const { return FNoBindVariables; }
    void SetNoBindVariables(bool Value) { FNoBindVariables = Value; }
    // String variables take the session's character set when it is UTF-8 or UTF-16.
    bool UseDefaultVariableCharSet() const;
    void SetUseDefaultVariableCharSet(bool Value);
    int ParentMonID() const { return FParentMonID; }
    void SetParentMonID(int Value) { FParentMonID = Value; }
    int MonID();

    TOracleQueryEvent BeforeQuery;
    TOracleQueryEvent AfterQuery;
    TArrayErrorEvent OnArrayError;
    TOracleQueryEvent OnThreadExecuted;
    TOracleQueryEvent OnThreadRecord;
    TOracleQueryEvent OnThreadFinished;
    TThreadErrorEvent OnThreadError;

    // ---- execution
    // Direct (with repeats on listed errors), or on the Threaded or ThreadedEx worker.
    virtual void Execute();
    // One execution, or array DML over Count rows from Index; the rows processed.
    int ExecuteArray(int Index, int Count);
    // Prepares and binds; a query is executed describe-only and its columns described.
    void Describe();
    QString SubstitutedSQL();
    // The text with " " + aNewHint + " " after a leading SELECT.
    static QString AddHint(const QString &aQueryText, const QString &aNewHint);
    void Clear();
    void Close();
    int RowsProcessed() const { return FRowsProcessed; }
    int ReturnCode() const { return FReturnCode; }
    uint8_t WarningFlags() const { return FWarningFlags; }
    int ErrorLine() const { return FErrorLine; }
    int ErrorPosition() const { return FErrorPosition; }
    TQueryState State() const { return FState.load(); }
    // The kind of the last statement (4 query, 3 insert, 34 PL/SQL, the SQL function code after
    // other statements; 0 while preparing).
    int16_t StatementKind() const { return FStatementType; }
    void SendToMonitor(bool Creation, bool Signal);

    // ---- variables
    void DeclareVariable(const QString &aName, int AType) override;
    void DeclareAndSet(const QString &aName, int AType, const Variant &AValue);
    void DeclareVariableCharSet(const QString &aName, int ACharSetForm, int ACharSetID);
    void DimPLSQLTable(const QString &aName, int TableSize, int StringSize) override;
    void SetVariable(const QString &aName, const Variant &AValue) override;
    void SetVariable(int Index, const Variant &AValue);
    Variant GetVariable(const QString &aName) override;
    Variant GetVariable(int Index);
    // Objects of complex variables stay the caller's.
    void SetComplexVariable(const QString &aName, THandledObject *AValue);
    THandledObject *GetComplexVariable(const QString &aName);
    int VariableCount() const;
    QString VariableName(int Index) const;
    int VariableType(int Index) const;
    int VariableCharSetID(int Index) const;
    int VariableCharSetForm(int Index) const;
    bool VariableCharSetIsUTF8(int Index) const;
    bool VariableCharSetIsUTF16(int Index) const;
    int VariableIndex(const QString &aName) const;
    void DeleteVariable(const QString &aName);
    void DeleteVariables() override;
    void ClearVariables();
    void SetDefaultVariableCharSets(bool Force);

    // ---- threads and repeats
    void ExecuteSafe();
    int ExecuteArraySafe(int Index, int Count);
    void SetSafeORA(const std::vector<int> &aSafeORAList, int aMaxRepeats);
    int SafeRepeats() const { return FSafeRepeats; }
    const std::vector<int> &SafeORAList() const { return FSafeORAList; }
    bool ThreadIsRunning() const;
    void BreakThread(bool aWaitFor);
    TQueryThreadState ThreadExState() const { return FQueryThreadState.load(); }
    void SetQueryThreadState(TQueryThreadState Value) { FQueryThreadState = Value; }
    // The query's last error: that of a background run, or the one that ended an array run over
    // an explicit range (which raises none); emptied when an execution starts.
    QString InternalErrorString() const;
    void SetInternalErrorString(const QString &Value);

    // ---- result sets
    bool Eof() const { return FEof; }
    void Next();
    // The 1-based number of the current row; after the end, the rows fetched.
    int RowCount() const;
    void Cancel() { FEof = true; }
    void First();
    void Last();
    void Prior();
    int MoveBy(int Distance);
    void MoveTo(int Position);
    int ScrollPosition();
    void SetScrollPosition(int Value) { MoveTo(Value); }
    Variant FetchLOB(int FieldId);

    // ---- the current row's values
    int FieldCount() const;
    QString FieldName(int FieldId) const;
    QString FieldNameAsWideString(int FieldId) const;
    // -1 when no column has the name (letter case ignored).
    int FieldIndex(const QString &FieldId) const;
#define ZP_ORACLE_FIELD_PAIR(Type, Name)                                                                               \
    Type Name(int FieldId);                                                                                            \
    Type Name(const QString &FieldId) { return Name(StringFieldIndex(FieldId)); }
    ZP_ORACLE_FIELD_PAIR(int, FieldType)
    ZP_ORACLE_FIELD_PAIR(int, FieldDBType)
    ZP_ORACLE_FIELD_PAIR(QString, FieldTypeName)
    ZP_ORACLE_FIELD_PAIR(bool, FieldIsNChar)
    ZP_ORACLE_FIELD_PAIR(int, FieldCharSize)
    ZP_ORACLE_FIELD_PAIR(int, FieldPrecision)
    ZP_ORACLE_FIELD_PAIR(int, FieldScale)
    ZP_ORACLE_FIELD_PAIR(int, FieldSize)
    ZP_ORACLE_FIELD_PAIR(bool, FieldOptional)
    ZP_ORACLE_FIELD_PAIR(int, FieldCharSetId)
    ZP_ORACLE_FIELD_PAIR(int, FieldCharSetForm)
    ZP_ORACLE_FIELD_PAIR(bool, FieldIsUTF8)
    ZP_ORACLE_FIELD_PAIR(bool, FieldIsUTF16)
    ZP_ORACLE_FIELD_PAIR(bool, FieldIsNull)
    ZP_ORACLE_FIELD_PAIR(Variant, Field)
    ZP_ORACLE_FIELD_PAIR(QString, FieldAsString)
    ZP_ORACLE_FIELD_PAIR(QString, FieldAsWideString)
    ZP_ORACLE_FIELD_PAIR(int32_t, FieldAsInteger)
    ZP_ORACLE_FIELD_PAIR(double, FieldAsFloat)
    ZP_ORACLE_FIELD_PAIR(TDateTime, FieldAsDate)
    ZP_ORACLE_FIELD_PAIR(TObject *, LOBField)
    ZP_ORACLE_FIELD_PAIR(TObject *, ObjField)
    ZP_ORACLE_FIELD_PAIR(TObject *, RefField)
    ZP_ORACLE_FIELD_PAIR(TObject *, XMLField)
    ZP_ORACLE_FIELD_PAIR(TOracleTimestamp *, TimestampField)
#undef ZP_ORACLE_FIELD_PAIR
    // A new query (the caller owns it) on the nested cursor of the current row.
    std::unique_ptr<TOracleQuery> GetCursor(int FieldId);
    std::unique_ptr<TOracleQuery> GetCursor(const QString &FieldId) { return GetCursor(StringFieldIndex(FieldId)); }

    // ---- for the components built on the query
    // Allocates the query's two error handles once.
    void Open();
    // Marks the statement as filled by a cursor of another statement (executing it describes
    // and fetches without parsing).
    void SetResultSet(bool Value) { FResultSet = Value; }
    bool ResultSet() const { return FResultSet; }
    void *StatementHandle() const { return FStmtHP; }
    void *QueryErrorHandle() const { return FErrHP; }
    TCollection *FieldList() const { return FFieldList.get(); }
    TFieldData *FieldData(int FieldId) const;
    // The column's slot in the current row (checked) and its returned length.
    const char *FieldBuffer(int FieldId) const;
    int FieldLength(int FieldId) const;

private:
    friend class TQueryThread;
    friend class TQueryThreadEx;

    // execution
    void InternalExecute(bool DescribeOnly, int Iters, int RowOff);
    void Parse();
    void AllocStmtHP();
    void ReleaseStmtHP();
    void BindVariables();
    void BindVariable(TVariableData &Var);
    void PostProcessVariables();
    void GetErrorLocation();
    void ReplaceSubstVariables(QString &Text);
    void InternalClose();
    void ImplicitClose();
    void GetCursorData();
    int GetReturnCode();
    uint8_t GetWarningFlags() const;
    int GetRowsProcessed();
    bool OCICall(sword Status);
    [[noreturn]] void RaiseException();
    void FireAfterQuery();
    void CheckSession();
    void SendStartActivity(const QString &Description, const QString &SQLText);
    void SendEndActivity(int Info, const QString &Description, const QString &ResultMessage);
    void ForgetParsed();

    // variables
    static QString NormalizedName(const QString &aName);
    TVariableData *FindVariable(const QString &aName) const;
    TVariableData *VariableAt(int Index, bool ForSet) const;
    void SetVariableByIndex(int Index, const Variant &AValue);
    Variant GetVariableByIndex(int Index);
    Variant NullVariant() const;
    void ApplyDefaultCharSet(TVariableData &Var);

    // result sets
    void InternalDescribe();
    void InternalDefine();
    void DescribeColumn(TFieldData &Column, void *Param);
    void PrepareColumnBuffers(TFieldData &Column);
    void FirstFetch();
    void FetchBlock(ub2 Orientation, sb4 Offset);
    void CheckScrollable(const QString &Action);
    int CachePosition();
    int CacheIndexOf(int Position);
    void InternalMoveTo(int Position, TMoveToOptions Options);
    // Inside the catch of a failed fetch or move: state idle, the monitor told, the error raised on.
    [[noreturn]] void FetchStepFailed(bool Monitor, const Exception &E);
    // The 3, 4 and 12 slots as numbers; false for the other types.
    static bool NumericSlot(const TFieldData &Column, const char *Slot, double &Value);
    TDateTime TimestampSlot(const char *Slot);

    // field access
    void CheckFieldId(int FieldId) const;
    void CheckEof() const;
    // The current row's null test and slot of a column (no checks).
    bool RowIsNull(const TFieldData &Column) const;
    const char *RowSlot(const TFieldData &Column) const;
    int StringFieldIndex(const QString &FieldId) const;
    TFieldData &Column(int FieldId) const;
    Variant FieldByIndex(int FieldId);
    void SetComplexFields();
    void ResetLOBs();
    void FreeFetchedObjects();
    bool HasCursorColumn() const;

    int32_t FLastOCIError = 0;
    void *FErrHP = nullptr;
    void *FSecErrHP = nullptr;
    void *FStmtHP = nullptr;
    bool FStmtFromCache = false; // FStmtHP came from OCIStmtPrepare2 and goes back with OCIStmtRelease
    void *defhp = nullptr;
    int16_t FStatementType = 0;
    std::unique_ptr<TVariables> FVariables;
    std::unique_ptr<TCollection> FFieldList;
    TOracleSession *FSession = nullptr;
    std::unique_ptr<TStrings> FSQL;
    int FCache = 25;
    bool FThreaded = false;
    std::atomic<bool> FThreadedEx{false};
    std::atomic<bool> FThreadSynchronized{true};
    std::unique_ptr<TQueryThread> FQueryThread;
    std::unique_ptr<TQueryThreadEx> FQueryThreadEx;
    int FUsedCache = 0;
    int FCacheIndex = 0;
    int FCached = 0;
    bool FOpened = false;
    bool FDescribed = false;
    bool FComplexColumns = false; // a column holds objects, LOBs, cursors or timestamps
    QByteArray FParsedSQLTextUTF8;
    bool FCallAfterQuery = false;
    int FErrorPosition = 0;
    int FErrorLine = 0;
    bool FResultSet = false;
    int FArrayBindSize = 0;
    std::atomic<TQueryState> FState{qsIdle};
    std::atomic<TQueryThreadState> FQueryThreadState{qtsIdle};
    uint32_t FMonActivityStartTime = 0;
    int FMonID = 0;
    bool FSentToMonitor = false;
    int FParentMonID = 0;
    bool FEof = true;
    bool FScrollable = false;
    bool FUsedScrollable = false;
    int FRowsProcessed = 0;
    uint8_t FWarningFlags = 0;
    int FReturnCode = 0;
    bool FNoBindVariables = false;
    bool FUseDefaultVariableCharSet = false;
    QString FInternalErrorString;
    mutable TCriticalSection FInternalErrorLock; // the ThreadedEx worker writes the text
    QString FPrefixComment;
    bool FSharingHint = false;
    bool FRemoveComments = true;
    bool FRemoveEndSpaces = true;
    std::vector<int> FSafeORAList;
    int FSafeRepeats = 0;
    QString FSQL_last;
};
