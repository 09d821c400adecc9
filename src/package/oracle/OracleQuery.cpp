// The query's life and the road of one execution: the rewrite of the SQL text, substitution
// variables, the prepare in UTF-8, binding, executing once or as array DML, reading back
// variables, error positions, opening and closing the statement, and the monitor reports.
#include "package/oracle/OracleQuery.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleQueryThreads.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/OracleValueSlots.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"

// Runs a SQL statement or PL/SQL block through OCI. InternalExecute rewrites the text, Parse opens
// the handles and prepares it, BindVariables attaches the buffers, and then a select is described,
// defined and fetched while other statements run once or over an array. Output values are then
// copied back, the row count saved and, where nothing is left to fetch, the handles freed.
// ExecuteArray wraps this and restarts after a failing row. OCICall keeps the last status in
// FLastOCIError, which GetReturnCode turns into an error number, so the status must be read before
// another call replaces it.
QString QueryState2Str(int State)
{
    switch (State) {
    case qsIdle: return QStringLiteral("idle");
    case qsExecuting: return QStringLiteral("executing");
    case qsFetching: return QStringLiteral("fetching");
    default: return QStringLiteral("unknown");
    }
}

QString QueryThState2Str(int State)
{
    switch (State) {
    case qtsIdle: return QStringLiteral("idle");
    case qtsExecuting: return QStringLiteral("executing");
    case qtsDestroy: return QStringLiteral("destroy");
    default: return QStringLiteral("unknown");
    }
}

bool VariantIsString(const Variant &V)
{
    return VarIsString(V);
}

TOracleQuery::TOracleQuery(TComponent *AOwner)
    : TComponent(AOwner), FVariables(std::make_unique<TVariables>(this)),
      FFieldList(std::make_unique<TCollection>([](TCollection *C) { return new TFieldData(C); })),
      FSQL(std::make_unique<TStringList>())
{
}

TOracleQuery::~TOracleQuery()
{
    // The first failing step ends the sequence silently.
    try {
        // The threads end first, before the statement is closed and the variables are destroyed.
        FQueryThreadEx.reset();
        if (FQueryThread) {
            FQueryThread->Terminate();
            FQueryThread.reset();
        }
        // FSession itself stays set, because Close and the last monitor report still need it.
        if (FSession)
            FSession->Queries.Remove(this);
        FFieldList->Clear();
        // A failing close has a handler of its own, so that the variables, the text and the
        // monitor report still get their turn.
        try {
            Close();
        } catch (...) {
        }
        FVariables.reset();
        FSQL.reset();
        SendToMonitor(false, true);
    } catch (...) {
    }
}

void TOracleQuery::SetSQL(TStrings *Value)
{
    // BeginUpdate and EndUpdate must pair up, so a failing Assign ends the update before the
    // exception goes on.
    FSQL->BeginUpdate();
    try {
        FSQL->Assign(Value);
    } catch (...) {
        FSQL->EndUpdate();
        throw;
    }
    FSQL->EndUpdate();
}

QString TOracleQuery::SQLW() const
{
    return FSQL->Text();
}

void TOracleQuery::SetSQLW(const QString &Value)
{
    FSQL->SetText(Value);
}

void TOracleQuery::SetSession(TOracleSession *Value)
{
    if (Value == FSession)
        return;
    if (FSession)
        FSession->Queries.Remove(this);
    // The handles came from the old session's environment, so they are released before FSession
    // changes. The monitor also has to get its removal report while the old session and number are
    // in place.
    Close();
    SendToMonitor(false, true);
    // After leaving a session the query counts as a new object to the monitor; MonID draws a fresh
    // number on its next use.
    if (FSession)
        FMonID = 0;
    FSession = Value;
    if (FSession)
        FSession->Queries.Add(this);
    SetDefaultVariableCharSets(false);
}

void TOracleQuery::SetVariables(TVariables *Value)
{
    // Null and the query's own list are ignored; assigning the list to itself could empty it.
    if (Value && Value != FVariables.get())
        FVariables->Assign(Value);
}

int TOracleQuery::MonID()
{
    // Zero means that no number has been drawn yet.
    if (FMonID == 0)
        FMonID = GetNewMonID();
    return FMonID;
}

// ---- status ------------------------------------------------------------------------------------

bool TOracleQuery::OCICall(sword Status)
{
    // Success with information also returns false here, though GetReturnCode counts it as 0.
    // Callers that want to know about a real error ask GetReturnCode.
    FLastOCIError = Status;
    return Status == OCI_SUCCESS;
}

int TOracleQuery::GetReturnCode()
{
    switch (FLastOCIError) {
    case OCI_SUCCESS_WITH_INFO:
    case OCI_NEED_DATA: return 0;
    // No data is a status of its own in OCI and is given the number of ORA-01403.
    case OCI_NO_DATA: return 1403;
    case OCI_ERROR:
    case OCI_INVALID_HANDLE: {
        sb4 Code = 0;
        char Buffer[512] = {};
        // Reads the first error record. Without an error handle, or when the record cannot be
        // read, the raw negative status is returned, which is still not 0.
        if (FErrHP && OracleCI::OCIErrorGet(FErrHP, 1, nullptr, &Code, reinterpret_cast<OraText *>(Buffer), sizeof Buffer,
                                            OCI_HTYPE_ERROR) == OCI_SUCCESS)
            return Code;
        return FLastOCIError;
    }
    default: return FLastOCIError;
    }
}

uint8_t TOracleQuery::GetWarningFlags() const
{
    return FLastOCIError == OCI_SUCCESS_WITH_INFO ? 33 : 0;
}

int TOracleQuery::GetRowsProcessed()
{
    if (!FSession || !FSession->Connected() || !FStmtHP)
        return 0;
    ub4 Rows = 0;
    // The second error handle is used so that the message in FErrHP survives; ExecuteArray asks
    // for the count right after a failure.
    OracleCI::OCIAttrGet(FStmtHP, OCI_HTYPE_STMT, &Rows, nullptr, OCI_ATTR_ROW_COUNT, static_cast<OCIError *>(FSecErrHP));
    return int(Rows);
}

void TOracleQuery::GetCursorData()
{
    // These values must be saved while the statement handle exists: once it is released
    // GetRowsProcessed returns 0.
    FRowsProcessed = GetRowsProcessed();
    FReturnCode = GetReturnCode();
    FWarningFlags = GetWarningFlags();
}

void TOracleQuery::FireAfterQuery()
{
    if (!FCallAfterQuery)
        return;
    // The flag is cleared before the handler runs, so a handler that leads back here does not fire
    // the event twice.
    FCallAfterQuery = false;
    if (AfterQuery)
        AfterQuery(this);
}

void TOracleQuery::RaiseException()
{
    // AfterQuery fires for a failed execution too, before the exception leaves.
    FireAfterQuery();
    throw EOracleError(FSession, FErrHP, this);
}

void TOracleQuery::CheckSession()
{
    if (!FSession)
        throw Exception(QStringLiteral("Session undefined"));
    if (!FSession->Connected())
        throw Exception(otNotLoggedOn);
}

void TOracleQuery::ForgetParsed()
{
    FParsedSQLTextUTF8.clear();
}

// ---- execution ----------------------------------------------------------------------------------

int TOracleQuery::ExecuteArray(int Index, int Count)
{
    if (Count == 0)
        return 0;
    int Result = 0;
    FState = qsExecuting;
    SetInternalErrorString(QString());
    try {
        if (BeforeQuery)
            BeforeQuery(this);
        FCallAfterQuery = true;
        const bool Whole = Index == -1 && Count == -1;
        // ArraySize is the end of the range and not its length: Index 10 and Count 5 give 15 with
        // offset 10, so rows 10 to 14 run. Zero lets InternalExecute take the full bound size.
        int ArraySize = Whole ? 0 : Index + Count;
        int Offset = Whole ? 0 : Index;
        for (;;) {
            try {
                InternalExecute(false, ArraySize, Offset);
                Result += FRowsProcessed;
                break;
            } catch (const EOracleError &E) {
                // The restart needs a real end, because InternalExecute ignores the offset when
                // the size is 0.
                if (ArraySize == 0)
                    ArraySize = FArrayBindSize;
                // The failing row is skipped; the rows before it stay done.
                const int Rows = GetRowsProcessed();
                // For an insert that adds one row per element: if element 3 fails, Rows is 3,
                // Offset becomes 4 for the restart, and the handler gets Offset - 1, which is 3.
                Offset += Rows + 1;
                Result += Rows;
                if (OnArrayError) {
                    bool Continue = true;
                    OnArrayError(this, Offset - 1, E.ErrorCode(), E.Message, Continue);
                    if (!Continue)
                        break;
                } else {
                    // The rethrow passes through the outer handler, which sets the state back to
                    // idle.
                    if (Whole)
                        throw;
                    // A range ends without an exception: the result (below Count) tells that
                    // rows are missing, and the error stays readable as the query's last one.
                    SetInternalErrorString(E.Message);
                    break;
                }
                if (Offset >= ArraySize)
                    break;
            }
        }
        // While FEof is false, rows are still to be fetched and FCallAfterQuery stays set for
        // later.
        if (FEof)
            FireAfterQuery();
    } catch (...) {
        FState = qsIdle;
        throw;
    }
    FState = qsIdle;
    return Result;
}

void TOracleQuery::Describe()
{
    // A running thread may be using the same handles and variables.
    if (ThreadIsRunning())
        throw Exception(QStringLiteral("Query thread is still in progress"));
    InternalExecute(true, 0, 0);
}

// Puts the hint behind the first word when that word is "select" in any case; text that starts
// with another word comes back unchanged.
QString TOracleQuery::AddHint(const QString &aQueryText, const QString &aNewHint)
{
    auto IsBlank = [](QChar C) { return C == u'\t' || C == u'\n' || C == u'\r' || C == u' '; };
    const qsizetype N = aQueryText.size();
    qsizetype I = 0;
    while (I < N) {
        const QChar C = aQueryText[I];
        if (IsBlank(C)) {
            ++I;
        } else if (C == u'/') {
            if (I + 1 < N && aQueryText[I + 1] == u'*') {
                I += 2;
                while (I < N && aQueryText[I] != u'*')
                    ++I;
                while (I < N && aQueryText[I] != u'/')
                    ++I;
                ++I;
            } else {
                I += 2;
            }
        } else if (C == u'-') {
            if (I + 1 < N && aQueryText[I + 1] == u'-') {
                // Stops at the line break, which the blank branch then consumes.
                while (I < N && aQueryText[I] != u'\r' && aQueryText[I] != u'\n')
                    ++I;
            } else {
                I += 2;
            }
        } else {
            break;
        }
    }
    qsizetype End = I;
    // The word ends at a blank, so "select*from t" does not match and gets no hint.
    while (End < N && !IsBlank(aQueryText[End]))
        ++End;
    if (I >= N || aQueryText.mid(I, End - I).toLower() != QStringLiteral("select"))
        return aQueryText;
    return aQueryText.left(End) + QLatin1Char(' ') + aNewHint + QLatin1Char(' ') + aQueryText.mid(End);
}

void TOracleQuery::ReplaceSubstVariables(QString &Text)
{
    bool AnySubstitution = false;
    for (int I = 0; I < FVariables->Count(); ++I)
        AnySubstitution = AnySubstitution || FVariables->Data(I)->buftype == 1;
    // Text without substitution variables stays as it is, unless bind variables are switched off
    // and have to be written out as literals.
    if (!AnySubstitution && !(FNoBindVariables && FVariables->Count() > 0))
        return;
    const std::vector<TSQLVariable> Found = FindVariables(Text, true);
    // Going from the last hit to the first keeps the positions of the remaining hits valid, since
    // a replacement shifts only the text behind it.
    for (auto It = Found.rbegin(); It != Found.rend(); ++It) {
        TVariableData *Var = FindVariable(It->Name);
        if (!Var || (Var->buftype != 1 && !FNoBindVariables))
            continue;
        const Variant Value = GetVariable(Var->name);
        // Null, unassigned and array values give empty text: a substitution variable then simply
        // vanishes, while a bind variable becomes the word null below.
        QString S = Value.IsNull() || Value.IsEmpty() || Value.IsArray() ? QString() : Value.AsString();
        if (Var->buftype != 1) {
            if (S.isEmpty()) {
                S = QStringLiteral("null");
            } else {
                switch (Var->buftype) {
                case 3: break;
                case 4: {
                    S = FloatToStr(Value.AsDouble());
                    // A decimal comma from the regional settings would separate two values in SQL,
                    // so it becomes a point.
                    const qsizetype Comma = S.indexOf(QLatin1Char(','));
                    if (Comma >= 0)
                        S[Comma] = QLatin1Char('.');
                    break;
                }
                case 12:
                    // The format is spelled out, so the date does not depend on the session's own
                    // date format.
                    S = QStringLiteral("to_date('") + FormatDateTime(QStringLiteral("dd-mm-yyyy hh:mm:ss"), Value.AsDateTime()) +
                        QStringLiteral("', 'DD-MM-YYYY HH24:MI:SS')");
                    break;
                default: S = QuotedStr(S); break;
                }
            }
        }
        // Position counts from 1 and points at the colon, and Name does not include it. In "where
        // id = :id" Position is 12, so three characters go from index 11.
        Text.replace(It->Position - 1, 1 + It->Name.size(), S);
    }
}

QString TOracleQuery::SubstitutedSQL()
{
    QString Text = FSQL->Text();
    // Works on a copy, so the query's own text keeps its placeholders for the next run.
    ReplaceSubstVariables(Text);
    return Text;
}

// One complete run, or just the preparation and description when DescribeOnly is set. Iters is the
// end of the array range and RowOff its start; both matter only for array DML.
void TOracleQuery::InternalExecute(bool DescribeOnly, int Iters, int RowOff)
{
    using namespace OracleCI;
    if (!FSession)
        throw Exception(QStringLiteral("Session undefined"));
    FSession->ForgetTransactionState();
    // Fixed for this run, so a later change of the property does not alter how ImplicitClose
    // treats the open statement.
    FUsedScrollable = FScrollable;

    QString Text = FSQL->Text();
    if (FRemoveComments)
        Text = RemoveSQLComment(Text, true);
    if (FRemoveEndSpaces)
        Text = RemoveSQLEndSpaces(Text);
    bool AnyBind = false;
    for (int I = 0; I < FVariables->Count(); ++I)
        AnyBind = AnyBind || FVariables->Data(I)->buftype != 1;
    // Variables of type 1 are replaced in the text and do not count as binds. The sharing hint
    // goes only to statements without a real bind variable.
    if (!AnyBind && FSharingHint)
        Text = AddHint(Text, QStringLiteral("/*+ CURSOR_SHARING_EXACT */"));
    if (!FPrefixComment.isEmpty())
        Text = QStringLiteral("/* ") + FPrefixComment + QStringLiteral(" */\r\n") + Text;
    // The rewritten text becomes the query's text, so the caller sees it and the next run starts
    // from it.
    FSQL->SetText(Text);
    FSQL_last = Text;
    // The prefix is now part of the stored text and would be added twice if it were kept. The two
    // removal switches also hold for one run and return to true.
    FPrefixComment.clear();
    FRemoveComments = FRemoveEndSpaces = true;

    const bool Monitor = MonitorPresent();
    if (Monitor)
        SendStartActivity(DescribeOnly ? QStringLiteral("Query.Describe") : QStringLiteral("Query.Execute"), SubstitutedSQL());
    try {
        // With automatic commit the server commits together with the statement, without a separate
        // call. A describe takes precedence and commits nothing.
        const ub4 Mode = DescribeOnly ? OCI_DESCRIBE_ONLY : FSession->AutoCommit() ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
        // A statement that fetches nothing thus counts as finished, which lets ExecuteArray fire
        // AfterQuery at once.
        FEof = true;
        if (!DLLLoaded())
            InitOCI();
        if (!FSession->Connected())
            throw Exception(otNotLoggedOn);
        Parse();
        // The handles are read after Parse, because Parse opens the error handles and replaces the
        // statement handle.
        auto *Svc = static_cast<OCISvcCtx *>(FSession->SvcHandle());
        auto *Stmt = static_cast<OCIStmt *>(FStmtHP);
        auto *Err = static_cast<OCIError *>(FErrHP);
        bool Executed = false;
        if (FStatementType == 4) {
            BindVariables();
            // A cursor filled by another statement has been executed there already; it just needs
            // its columns described and defined.
            if (!FResultSet) {
                // The commit flag is removed for a select. Zero iterations execute it without
                // fetching, since the output buffers are defined only after the description below.
                const ub4 QueryMode = (Mode & ~ub4(OCI_COMMIT_ON_SUCCESS)) | (FUsedScrollable ? OCI_STMT_SCROLLABLE_READONLY : 0);
                OCICall(OCIStmtExecute(Svc, Stmt, Err, 0, 0, nullptr, nullptr, QueryMode));
                const int Code = GetReturnCode();
                // 1403 (no data) and 1406 (a truncated column value) do not stop a select.
                if (Code != 0 && Code != 1403 && Code != 1406) {
                    // The order matters: GetErrorLocation scans the parsed text that ForgetParsed
                    // clears, and RaiseException does not return.
                    GetErrorLocation();
                    ForgetParsed();
                    RaiseException();
                }
            }
            InternalDescribe();
            InternalDefine();
            if (!DescribeOnly) {
                FirstFetch();
                Executed = true;
            }
        } else {
            BindVariables();
            ub4 Iterations = 1, Offset = 0;
            if (FArrayBindSize > 1) {
                Iterations = ub4(std::max(Iters, 0));
                Offset = ub4(std::max(RowOff, 0));
                // No range given means the whole array. Otherwise OCI runs Iterations minus Offset
                // rows: 15 and 10 give five.
                if (Iters <= 0) {
                    Iterations = ub4(FArrayBindSize);
                    Offset = 0;
                }
            }
            // A describe of anything but a select is prepared and bound, yet not executed.
            if (!DescribeOnly) {
                OCICall(OCIStmtExecute(Svc, Stmt, Err, Iterations, Offset, nullptr, nullptr, Mode));
                const sword Status = FLastOCIError;
                ub2 Code = 0;
                // The code of the executed statement replaces the type found by Parse, which knows
                // just a few kinds. It is read through the second error handle, so an execution
                // error in FErrHP stays readable.
                OCIAttrGet(FStmtHP, OCI_HTYPE_STMT, &Code, nullptr, OCI_ATTR_SQLFNCODE, static_cast<OCIError *>(FSecErrHP));
                FStatementType = int16_t(Code);
                FLastOCIError = Status;
                Executed = true;
                // Unlike in the select branch, 1403 counts as an error here.
                if (GetReturnCode() != 0) {
                    GetErrorLocation();
                    ForgetParsed();
                    RaiseException();
                }
            }
        }
        PostProcessVariables();
        if (Monitor) {
            const bool Counted = Executed && (FStatementType == 3 || FStatementType == 4 || FStatementType == 5 ||
                                              FStatementType == 9);
            // Info packs two values into one number: the optimizer goal times 256 plus the
            // statement type, so goal 1 with a select (4) gives 260.
            SendEndActivity(int(FSession->OptimizerGoal()) * 256 + FStatementType,
                            Counted ? QStringLiteral(" (") + CountStr(GetRowsProcessed(), QStringLiteral("record")) +
                                          QStringLiteral(" processed)")
                                    : QString(),
                            QString());
        }
        // The count and codes are saved first, because ImplicitClose may free the statement handle
        // they come from.
        GetCursorData();
        ImplicitClose();
    } catch (const Exception &E) {
        if (Monitor)
            SendEndActivity(0, QString(), E.Message);
        // Rethrows the same object, so ExecuteArray can still catch it as an EOracleError.
        throw;
    }
}

// Opens the handles if needed, prepares the text and sets FStatementType, on which the rest of
// InternalExecute depends.
void TOracleQuery::Parse()
{
    using namespace OracleCI;
    FDescribed = false;
    FErrorPosition = FErrorLine = 0;
    Open();
    // A cursor filled elsewhere has no text to prepare and is treated as a select. Returning here
    // also keeps the statement handle that was bound for it.
    if (FResultSet) {
        FStatementType = 4;
        FSession->SetLastSQL(QString());
        return;
    }
    FSession->SetLastSQL(FSQL->Text());
    QString Text = FSQL->Text();
    ReplaceSubstVariables(Text);
    QByteArray Utf8 = Text.toUtf8();
    // Lines are sent with a bare LF, the character GetErrorLocation counts.
    Utf8.replace("\r", "");
    // The prepare call gets at least one character, even for an empty query.
    if (Utf8.isEmpty())
        Utf8 = " ";
    FFieldList->Clear();
    // Kept exactly as sent, because the server reports an error as an offset into this text.
    FParsedSQLTextUTF8 = Utf8;
    FStatementType = 0;
    AllocStmtHP();
    auto *Err = static_cast<OCIError *>(FErrHP);
    if (FSession->StatementCache()) {
        OCICall(OCIStmtPrepare2(static_cast<OCISvcCtx *>(FSession->SvcHandle()), reinterpret_cast<OCIStmt **>(&FStmtHP), Err,
                                reinterpret_cast<const OraText *>(Utf8.constData()), ub4(Utf8.size()), nullptr, 0,
                                OCI_NTV_SYNTAX, OCI_DEFAULT));
        // Records where the handle came from, since ReleaseStmtHP must return a cached handle and
        // free an own one.
        FStmtFromCache = FStmtHP != nullptr;
    } else {
        OCICall(OCIStmtPrepare(static_cast<OCIStmt *>(FStmtHP), Err, reinterpret_cast<const OraText *>(Utf8.constData()),
                               ub4(Utf8.size()), OCI_NTV_SYNTAX, OCI_DEFAULT));
    }
    if (GetReturnCode() != 0) {
        ForgetParsed();
        RaiseException();
    }
    ub4 Zero = 0;
    // Both limits at zero turn off prefetching in the client, so rows arrive only by the query's
    // own fetches.
    OCIAttrSet(FStmtHP, OCI_HTYPE_STMT, &Zero, 4, OCI_ATTR_PREFETCH_ROWS, Err);
    OCIAttrSet(FStmtHP, OCI_HTYPE_STMT, &Zero, 4, OCI_ATTR_PREFETCH_MEMORY, Err);
    ub2 Type = 0;
    OCIAttrGet(FStmtHP, OCI_HTYPE_STMT, &Type, nullptr, OCI_ATTR_STMT_TYPE, Err);
    // The numbers agree with the SQL function codes that InternalExecute reads after execution, so
    // 3, 4, 5 and 9 mean the same from either source.
    switch (Type) {
    case OCI_STMT_SELECT: FStatementType = 4; break;
    case OCI_STMT_UPDATE: FStatementType = 5; break;
    case OCI_STMT_DELETE: FStatementType = 9; break;
    case OCI_STMT_INSERT: FStatementType = 3; break;
    case OCI_STMT_BEGIN:
    case OCI_STMT_DECLARE: FStatementType = 34; break;
    default: FStatementType = -1; break;
    }
}

// Must run while FErrHP still exists, because returning a handle to the statement cache uses it.
void TOracleQuery::ReleaseStmtHP()
{
    if (!FStmtHP)
        return;
    // A handle of the statement cache goes back to it; one of our own is freed.
    if (FStmtFromCache)
        OracleCI::OCIStmtRelease(static_cast<OCIStmt *>(FStmtHP), static_cast<OCIError *>(FErrHP), nullptr, 0, OCI_DEFAULT);
    else
        OracleCI::OCIHandleFree(FStmtHP, OCI_HTYPE_STMT);
    FStmtHP = nullptr;
    FStmtFromCache = false;
}

void TOracleQuery::AllocStmtHP()
{
    ReleaseStmtHP();
    // With the statement cache OCIStmtPrepare2 gives the next handle; a cursor filled by another
    // statement needs one of its own.
    if (!FSession->StatementCache() || FResultSet)
        OracleCI::OCIHandleAlloc(FSession->EnvHandle(), &FStmtHP, OCI_HTYPE_STMT, 0, nullptr);
    // The bind handles belonged to the statement just released, so pointers to them must not be
    // used again.
    for (int I = 0; I < FVariables->Count(); ++I) {
        FVariables->Data(I)->bindhp = nullptr;
        FVariables->Data(I)->bindbuf = nullptr;
    }
}

// Binds the variables and finds FArrayBindSize: 0 with nothing to bind, 1 with PL/SQL tables
// alone, otherwise the size shared by the other variables. Sizes 100 and 100 give 100; 100 and 50
// raise an exception.
void TOracleQuery::BindVariables()
{
    if (FResultSet || FNoBindVariables)
        return;
    FArrayBindSize = 0;
    bool SizeTaken = false;
    for (int I = 0; I < FVariables->Count(); ++I) {
        TVariableData &Var = *FVariables->Data(I);
        // Substitution variables are already part of the text.
        if (Var.buftype == 1)
            continue;
        if (Var.IsPLSQLTable) {
            // A PL/SQL table goes to the server as a single value in one execution, so its size
            // does not set the number of iterations.
            if (!SizeTaken)
                FArrayBindSize = 1;
        } else if (!SizeTaken) {
            FArrayBindSize = Var.ArraySize;
            SizeTaken = true;
        } else if (Var.ArraySize != FArrayBindSize) {
            throw Exception(QStringLiteral("All arrays must be of equal size for Array DML"));
        }
        BindVariable(Var);
    }
}

// Gives OCI the address of the variable's buffer. OCI reads and writes that address during
// execution, so whatever is bound must stay in place until then and cannot be a local of this
// method.
void TOracleQuery::BindVariable(TVariableData &Var)
{
    using namespace OracleCI;
    ub2 BufferType = ub2(Var.buftype);
    ub2 *Length = nullptr;
    // UTF-16 text contains zero bytes, so it cannot end at a zero; its length is passed
    // separately, limited to what 16 bits can hold.
    if (IsUTF16CharSet(Var.CharSetID)) {
        BufferType = 1;
        Var.alen = uint16_t(std::clamp(Var.len, 0, 65535));
        Length = &Var.alen;
    }
    // An indicator of -1 means Null, so a variable that was not given a value goes in as Null.
    if (Var.indp.empty())
        Var.indp.assign(1, -1);
    void *Value = nullptr;
    sb4 Size = Var.bufsize;
    IOracleSlotValue *Slot = nullptr;
    switch (Var.buftype) {
    case 10:
        if (!Length)
            BufferType = 5;
        Value = Var.buf.data();
        break;
    case 108:
    case 110:
    case 112:
    case 113: {
        if (!OracleSlotValueClasses())
            throw Exception(QStringLiteral("Unsupported variable type for ") + Var.name);
        Slot = dynamic_cast<IOracleSlotValue *>(Var.Object());
        if (!Slot) {
            const QString Kind = Var.buftype == 108   ? QStringLiteral("Object variable ")
                                 : Var.buftype == 110 ? QStringLiteral("Reference variable ")
                                                      : QStringLiteral("LOB variable ");
            throw Exception(Kind + Var.name + QStringLiteral(" cannot be nil"));
        }
        Value = Slot->BindAddress(Var.indp[0]);
        break;
    }
    case 116: {
        auto *Cursor = dynamic_cast<TOracleQuery *>(Var.Object());
        if (!Cursor)
            throw Exception(QStringLiteral("Cursor variable ") + Var.name + QStringLiteral(" cannot be nil"));
        // The order matters: Clear resets the result set mark, so the mark is set after it, and
        // AllocStmtHP needs the mark to allocate a handle even when the statement cache is on.
        Cursor->Close();
        Cursor->Clear();
        Cursor->SetResultSet(true);
        Cursor->Open();
        Cursor->AllocStmtHP();
        ub4 Zero = 0;
        // Set here because Parse returns early for a result set and does not reach its own
        // prefetch settings.
        OCIAttrSet(Cursor->FStmtHP, OCI_HTYPE_STMT, &Zero, 4, OCI_ATTR_PREFETCH_ROWS, static_cast<OCIError *>(FErrHP));
        OCIAttrSet(Cursor->FStmtHP, OCI_HTYPE_STMT, &Zero, 4, OCI_ATTR_PREFETCH_MEMORY, static_cast<OCIError *>(FErrHP));
        Var.indp[0] = 0;
        // The address of the other query's handle is bound, so that query must live until this
        // statement has run.
        Value = &Cursor->FStmtHP;
        break;
    }
    case 187:
    case 188:
    case 232: {
        auto *Timestamp = dynamic_cast<TOracleTimestamp *>(Var.Object());
        if (!Timestamp) {
            // A variable without a timestamp of its own binds one made for its date-time.
            Var.tsp = std::make_unique<TOracleTimestamp>(FSession, Var.buftype);
            if (Var.indp[0] == -1)
                Var.tsp->Clear();
            else
                Var.tsp->SetAsDateTime(Var.tsv);
            Timestamp = Var.tsp.get();
        }
        Var.tsdesc = Timestamp->Handle();
        Var.indp[0] = Timestamp->IsNull() ? -1 : 0;
        // OCI expects the address of the descriptor pointer, which is why the pointer is kept in
        // the variable and the size is that of a pointer.
        Value = &Var.tsdesc;
        Size = sb4(sizeof(void *));
        break;
    }
    default: Value = Var.buf.isEmpty() ? nullptr : Var.buf.data(); break;
    }
    ub4 MaxElements = 0;
    ub4 *CurrentElements = nullptr;
    if (Var.IsPLSQLTable) {
        // A non-zero maximum tells OCI that this is a PL/SQL table. The count goes in and comes
        // back through the same field, so the new number of elements needs no copying.
        MaxElements = ub4(Var.ArraySize);
        CurrentElements = reinterpret_cast<ub4 *>(&Var.PLSQLTableElemCount);
    }
    if ((BufferType == 1 || BufferType == 5 || BufferType == 97) && Var.buftype != 10) {
        // The bound size of text is held to one more than the session's limit: with a limit of
        // 4000, a buffer of 5000 is bound as 4001. National text has its own limit.
        const int Max = (Var.CharSetForm == 2 ? FSession->MaxVarcharN() : FSession->MaxVarchar()) + 1;
        Size = std::min(Size, sb4(Max));
    }
    Var.bindbuf = Value;
    const QByteArray Name = ToAnsi(Var.name);
    OCICall(OCIBindByName(static_cast<OCIStmt *>(FStmtHP), reinterpret_cast<OCIBind **>(&Var.bindhp),
                          static_cast<OCIError *>(FErrHP), reinterpret_cast<const OraText *>(Name.constData()), -1, Value,
                          Size, BufferType, Var.indp.data(), Length, nullptr, MaxElements, CurrentElements, OCI_DEFAULT));
    if (FLastOCIError == OCI_SUCCESS) {
        if (Var.CharSetID != 0) {
            // OCI wants the character set form set before the character set itself.
            ub1 Form = ub1(Var.CharSetForm);
            ub2 Id = ub2(Var.CharSetID);
            OCIAttrSet(Var.bindhp, OCI_HTYPE_BIND, &Form, 1, OCI_ATTR_CHARSET_FORM, static_cast<OCIError *>(FErrHP));
            OCIAttrSet(Var.bindhp, OCI_HTYPE_BIND, &Id, 2, OCI_ATTR_CHARSET_ID, static_cast<OCIError *>(FErrHP));
        }
        // The object, reference or LOB finishes its binding here, since it needs the bind handle
        // that now exists.
        if (Slot)
            OCICall(Slot->AfterBind(Var.bindhp, FErrHP));
    }
    // Covers both the bind and AfterBind, because each leaves its status in FLastOCIError.
    if (GetReturnCode() != 0)
        RaiseException();
}

// Brings results back into the variables after execution, where the bound buffer is not already
// the final place.
void TOracleQuery::PostProcessVariables()
{
    for (int I = 0; I < FVariables->Count(); ++I) {
        TVariableData &Var = *FVariables->Data(I);
        // BindVariable fills the indicators, so an empty list means there is nothing to read back.
        if (Var.indp.empty())
            continue;
        switch (Var.buftype) {
        case 108:
        case 110:
        case 112:
        case 113:
            if (auto *Slot = dynamic_cast<IOracleSlotValue *>(Var.Object()))
                Slot->AfterExecute(Var.indp[0]);
            break;
        case 187:
        case 188:
        case 232: {
            auto *Assigned = dynamic_cast<TOracleTimestamp *>(Var.Object());
            TOracleTimestamp *Timestamp = Assigned ? Assigned : Var.tsp.get();
            if (!Timestamp)
                break;
            if (Var.indp[0] != 0) {
                if (!Timestamp->IsNull())
                    Timestamp->Clear();
                if (Assigned)
                    Var.indp[0] = 0;
            } else {
                Timestamp->SetIsNull(false);
            }
            if (!Assigned) {
                // The timestamp made for binding is temporary: its value moves into the date-time
                // field, and the object then goes.
                Var.tsv = Timestamp->AsDateTime();
                Var.tsp.reset();
            }
            break;
        }
        default:
            // The length that OCI wrote replaces the one sent, so output text has its new size.
            if (IsUTF16CharSet(Var.CharSetID) && Var.bindhp)
                Var.len = Var.alen;
            break;
        }
    }
}

void TOracleQuery::GetErrorLocation()
{
    ub2 Offset = 0;
    OracleCI::OCIAttrGet(FErrHP, OCI_HTYPE_ERROR, &Offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET,
                         static_cast<OCIError *>(FSecErrHP));
    // An offset beyond the text is cut to its length, so the scan stays inside it.
    const int Limit = std::min<int>(Offset, int(FParsedSQLTextUTF8.size()));
    int Line = 0, Position = 0;
    for (int I = 0; I < Limit; ++I) {
        if (FParsedSQLTextUTF8[I] == '\n') {
            ++Line;
            Position = 0;
        } else {
            ++Position;
        }
    }
    FErrorLine = Line + 1;
    FErrorPosition = Position + 1;
}

// ---- opening and closing ------------------------------------------------------------------------------

void TOracleQuery::Open()
{
    // Repeated calls do nothing, so Parse may open a cursor that BindVariable has opened before.
    if (FOpened)
        return;
    if (!FSession)
        throw Exception(QStringLiteral("Session undefined"));
    // Two error handles: FErrHP keeps the error of the statement, while FSecErrHP takes those of
    // the calls that ask about it.
    OracleCI::OCIHandleAlloc(FSession->EnvHandle(), &FErrHP, OCI_HTYPE_ERROR, 0, nullptr);
    OracleCI::OCIHandleAlloc(FSession->EnvHandle(), &FSecErrHP, OCI_HTYPE_ERROR, 0, nullptr);
    FLastOCIError = 0;
    FOpened = true;
}

void TOracleQuery::InternalClose()
{
    if (!FSession || !FSession->Connected() || !FOpened)
        return;
    FOpened = false;
    ForgetParsed();
    FDescribed = false;
    FEof = true;
    // The statement goes before the error handles, because its release may still need FErrHP.
    ReleaseStmtHP();
    OracleCI::OCIHandleFree(FErrHP, OCI_HTYPE_ERROR);
    OracleCI::OCIHandleFree(FSecErrHP, OCI_HTYPE_ERROR);
    FErrHP = FSecErrHP = nullptr;
}

void TOracleQuery::Close()
{
    if (!FSession)
        return;
    // The field list is cleared here and not in InternalClose, so the column descriptions outlast
    // an automatic close.
    FFieldList->Clear();
    if (FSession->Connected() && FOpened)
        InternalClose();
}

void TOracleQuery::ImplicitClose()
{
    // A select stays open while rows remain, and a scrollable one even after the last row, because
    // the caller may go back.
    if (FStatementType == 4 && !(FEof && !FUsedScrollable))
        return;
    // Cursors inside the rows still depend on the open statement.
    if (HasCursorColumn())
        return;
    InternalClose();
}

void TOracleQuery::Clear()
{
    DeleteVariables();
    FSQL->Clear();
    ForgetParsed();
    FDescribed = false;
    // The query returns to running its own text; a caller that wants a result set has to set the
    // mark after Clear.
    FResultSet = false;
}

// ---- monitor ------------------------------------------------------------------------------------------

void TOracleQuery::SendToMonitor(bool Creation, bool Signal)
{
    // With Signal set, a repeated report is dropped, and so is a removal that no creation
    // preceded. When nobody listens the flag stays unchanged, so the query is still announced once
    // a monitor appears.
    if ((Creation == FSentToMonitor && Signal) || !MonitorListening())
        return;
    FSentToMonitor = Creation;
    AddMonObject(Creation, ckQuery, MonID(), FParentMonID, this, FSession, nullptr, Signal);
}

void TOracleQuery::SendStartActivity(const QString &Description, const QString &SQLText)
{
    // The monitor must know the query before it gets an activity for it.
    SendToMonitor(true, true);
    AddMonActivity(ckQuery, FSession ? FSession->GetMonID() : 0, MonID(), FParentMonID, this, afStart, 0, Description,
                   SQLText, QString(), FVariables.get(), nullptr, 0);
    // Also marks an activity as started, which SendEndActivity checks.
    FMonActivityStartTime = GetTickCount();
}

void TOracleQuery::SendEndActivity(int Info, const QString &Description, const QString &ResultMessage)
{
    // An end without a start is ignored, for example when the query was not monitored as it began.
    if (FMonActivityStartTime == 0)
        return;
    const uint32_t Start = FMonActivityStartTime;
    // Cleared before the report, so one start gets one end.
    FMonActivityStartTime = 0;
    AddMonActivity(ckQuery, FSession ? FSession->GetMonID() : 0, MonID(), FParentMonID, this, afEnd, Info, Description,
                   QString(), ResultMessage, FVariables.get(), nullptr, Start);
}
