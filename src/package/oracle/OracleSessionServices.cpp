// What a session offers on an open connection: transactions and savepoints, its internal query,
// the character sizes and the date-format length of the database, the session id, number buffers,
// object-cache values, error texts and the reports to the SQL monitor.
#include "package/oracle/OracleSession.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OraclePackage.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleTypes.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

#include <cstring>

// ---- transactions ----------------------------------------------------------------------------------

void TOracleSession::InternalCommit()
{
    // The cached state is dropped before the call, so InTransaction asks the server again even
    // when the commit raises.
    FInTransaction = itUnknown;
    OCICallWithException(OracleCI::OCITransCommit(static_cast<OCISvcCtx *>(FSvcHP), static_cast<OCIError *>(FErrHP), OCI_DEFAULT));
}

void TOracleSession::InternalRollback()
{
    // A closed session has nothing to roll back, so direct callers that bypass RunMonitored get a
    // silent return too.
    if (!FConnected)
        return;
    FInTransaction = itUnknown;
    OCICallWithException(
        OracleCI::OCITransRollback(static_cast<OCISvcCtx *>(FSvcHP), static_cast<OCIError *>(FErrHP), OCI_DEFAULT));
}

// Commit and Rollback pass their bare form as a member pointer, so the connection test and the
// paired start and end reports are written once. On a closed session neither the command nor a
// report is sent.
void TOracleSession::RunMonitored(const QString &Activity, void (TOracleSession::*Command)())
{
    if (!FConnected)
        return;
    // Asked once and kept, so that one command reports both its start and its end or neither, even
    // if the monitor comes or goes meanwhile.
    const bool Monitor = MonitorPresent();
    if (Monitor)
        SendStartActivity(Activity, nullptr);
    try {
        (this->*Command)();
    } catch (const Exception &E) {
        // A failed command still closes its activity, with the error text as the result; the
        // exception then goes on to the caller unchanged.
        if (Monitor)
            SendEndActivity(QString(), E.Message, nullptr);
        throw;
    }
    if (Monitor)
        SendEndActivity(QString(), QString(), nullptr);
}

void TOracleSession::Commit()
{
    RunMonitored(QStringLiteral("Session.Commit"), &TOracleSession::InternalCommit);
}

void TOracleSession::Rollback()
{
    RunMonitored(QStringLiteral("Session.Rollback"), &TOracleSession::InternalRollback);
}

// The name goes into the statement's text: only a name, never more SQL, is accepted.
void TOracleSession::Savepoint(const QString &ASavepoint)
{
    CheckSQLIdentifier(ASavepoint);
    DoInternalSQL(QStringLiteral("savepoint ") + ASavepoint);
}

void TOracleSession::RollbackToSavepoint(const QString &ASavepoint)
{
    // The name is concatenated into the statement, as in Savepoint, so it has to pass the same
    // check first.
    CheckSQLIdentifier(ASavepoint);
    DoInternalSQL(QStringLiteral("rollback to savepoint ") + ASavepoint);
}

void TOracleSession::SetTransaction(TTransactionMode ATransactionMode)
{
    // Indexed by TTransactionMode, so the order must follow the enum: tmReadCommitted is 2 and
    // picks "isolation level read committed".
    static const char *const Texts[] = {"read only", "read write", "isolation level read committed",
                                        "isolation level serializable"};
    DoInternalSQL(QStringLiteral("set transaction ") + QLatin1String(Texts[ATransactionMode]));
}

bool TOracleSession::InTransaction()
{
    if (!FConnected)
        return false;
    // A known answer saves the round trip; commit, rollback and ForgetTransactionState put the
    // state back to itUnknown.
    if (FInTransaction != itUnknown)
        return FInTransaction == itTrue;
    TOracleQuery *Query = GetInternalQuery();
    Query->DeclareVariable(QStringLiteral("id"), 5);
    Query->SQL()->SetText(QStringLiteral("begin :id := sys.dbms_transaction.local_transaction_id; end;"));
    Query->Execute();
    const Variant Id = Query->GetVariable(QStringLiteral("id"));
    // The server gives a null id when no transaction is open, and an empty text is taken the same
    // way.
    const bool Open = !(Id.IsNull() || Id.IsEmpty() || Id.AsString().isEmpty());
    // Stored only after the query has succeeded: if it raises, the state is still unknown and the
    // next call asks again.
    FInTransaction = Open ? itTrue : itFalse;
    return Open;
}

void TOracleSession::FlushObjects()
{
    if (!FConnected)
        return;
    // With no callback given, the client flushes every object marked as changed in the cache, not
    // a chosen set.
    OCICallWithException(OracleCI::OCICacheFlush(static_cast<OCIEnv *>(FEnvHP), static_cast<OCIError *>(FErrHP),
                                                 static_cast<OCISvcCtx *>(FSvcHP), nullptr, nullptr, nullptr));
}

// ---- internal statements --------------------------------------------------------------------------

TOracleQuery *TOracleSession::GetInternalQuery()
{
    // One query is made on first use and shared by all internal statements. The session owns it,
    // so callers must not delete it, and must read their results before anything else calls this
    // method, because the next call clears the query.
    if (!FInternalQuery) {
        FInternalQuery = std::make_unique<TOracleQuery>(nullptr);
        FInternalQuery->SetName(QStringLiteral("Query"));
        FInternalQuery->SetSession(this);
    } else {
        FInternalQuery->Clear();
    }
    return FInternalQuery.get();
}

void TOracleSession::DoInternalSQL(const QString &aSQL)
{
    TOracleQuery *Query = GetInternalQuery();
    Query->SQL()->SetText(aSQL);
    Query->Execute();
}

QString TOracleSession::GetSessionID()
{
    // The id is fetched once and then kept; an empty id means not fetched yet. Without a
    // connection the held value is returned as it is. The fetch goes through the shared internal
    // query and so clears it.
    if (FSessionID.isEmpty() && FConnected) {
        TOracleQuery *Query = GetInternalQuery();
        Query->SQL()->SetText(QStringLiteral("select to_char(userenv('SESSIONID')) from dual"));
        Query->Execute();
        FSessionID = Query->Eof() ? QString() : Query->FieldAsString(0);
        Query->Close();
    }
    return FSessionID;
}

void TOracleSession::SetOptimizerGoal(TOptimizerGoalOption Value)
{
    if (Value == FOptimizerGoal)
        return;
    // Indexed by TOptimizerGoalOption. ogUnchanged has no text: choosing it sends no statement, so
    // the server keeps the mode it was last given.
    static const char *const Texts[] = {nullptr, "choose", "first_rows", "all_rows", "rule"};
    if (FConnected && Texts[Value])
        DoInternalSQL(QStringLiteral("alter session set optimizer_mode = ") + QLatin1String(Texts[Value]));
    // Set last, so a statement that raises leaves the old goal in place and the same value can be
    // tried again.
    FOptimizerGoal = Value;
}

// ---- what the database is like ---------------------------------------------------------------------

void TOracleSession::DetectCharacterSizes()
{
    // Defaults come first because errors below are swallowed: whatever is not reached stays at one
    // byte per character and character set id 0.
    FCurrentBytesPerCharacter = FCurrentBytesPerNCharacter = 1;
    FCurrentCharSetID = FCurrentNCharSetID = 0;
    try {
        // A query of its own, so that a caller still reading from the shared internal query does
        // not lose its result.
        TOracleQuery Query(nullptr);
        Query.SetName(QStringLiteral("BytesPerCharacterQuery"));
        Query.SetSession(this);
        // As binary numbers the three codes need four, three and two bytes: 2000000000 is
        // 0x77359400, 2000000 is 0x1E8480 and 20000 is 0x4E20. The plain 'c' column is there for
        // its character set id.
        Query.SQL()->SetText(QStringLiteral("select length(chr(2000000000)) l4, length(chr(2000000)) l3,  "
                                            "length(chr(20000)) l2, 'c' c1 from dual"));
        Query.Execute();
        FCurrentBytesPerCharacter = Query.FieldAsInteger(0);
        // A result of 1 means this code did not show a wider character, so the next smaller one is
        // tried. Lengths 1, 1 and 2 give 2; three times 1 leaves 1.
        if (FCurrentBytesPerCharacter == 1)
            FCurrentBytesPerCharacter = Query.FieldAsInteger(1);
        if (FCurrentBytesPerCharacter == 1)
            FCurrentBytesPerCharacter = Query.FieldAsInteger(2);
        FCurrentCharSetID = Query.FieldCharSetId(3);
        // The national character set is measured second; if this fails, the database character set
        // values found above remain.
        Query.SQL()->SetText(QStringLiteral("select lengthb(nchr(20)), nchr(20) from dual"));
        Query.Execute();
        FCurrentBytesPerNCharacter = Query.FieldAsInteger(0);
        FCurrentNCharSetID = Query.FieldCharSetId(1);
        // Character 20 takes a single byte in UTF-8, so the measured length says nothing about
        // wider characters; 3 is set instead.
        if (FCurrentNCharSetID == OCI_UTF8ID)
            FCurrentBytesPerNCharacter = 3;
    } catch (...) {
        // The values reached so far stay.
    }
}

int TOracleSession::GetBytesPerCharacter()
{
    // Zero stands for not determined yet; any other value, also one from SetCharacterSize, is
    // returned without asking the database.
    if (FCurrentBytesPerCharacter != 0)
        return FCurrentBytesPerCharacter;
    if (FBytesPerCharacter == bcAutoDetect && FConnected) {
        DetectCharacterSizes();
    } else {
        // The enum values equal the byte counts, so bc3Bytes gives 3. A fixed setting skips
        // detection altogether, which also leaves both character set ids at 0.
        FCurrentBytesPerCharacter = FBytesPerCharacter == bcAutoDetect ? 1 : int(FBytesPerCharacter);
        FCurrentBytesPerNCharacter = FCurrentBytesPerCharacter;
        FCurrentCharSetID = FCurrentNCharSetID = 0;
    }
    // Zero would count as undetermined on the next call and would make MaxVarchar divide by zero.
    if (FCurrentBytesPerCharacter == 0)
        FCurrentBytesPerCharacter = 1;
    // Saved before the fields are cleared below, so the caller still gets the width that was
    // worked out.
    const int Result = FCurrentBytesPerCharacter;
    // Nothing is kept without a connection.
    if (!FConnected)
        FCurrentBytesPerCharacter = FCurrentBytesPerNCharacter = FCurrentCharSetID = FCurrentNCharSetID = 0;
    return Result;
}

int TOracleSession::GetCurrentCharSetID()
{
    // Called for its side effect: it fills the character set id together with the width on first
    // use.
    GetBytesPerCharacter();
    return FCurrentCharSetID;
}

bool TOracleSession::GetCurrentCharSetIsUTF8()
{
    return IsUTF8CharSet(GetCurrentCharSetID());
}

bool TOracleSession::GetCurrentCharSetIsUTF16()
{
    return IsUTF16CharSet(GetCurrentCharSetID());
}

int TOracleSession::MaxVarchar()
{
    // For a UTF-8 character set the limit is not divided by the width. Otherwise 2 bytes per
    // character give 2000 and 4 bytes give 1000.
    if (IsUTF8CharSet(GetCurrentCharSetID()))
        return 4000;
    return 4000 / GetBytesPerCharacter();
}

int TOracleSession::MaxVarcharN()
{
    // Called for its side effect on the national width, which has no getter of its own.
    GetBytesPerCharacter();
    int National = FCurrentBytesPerNCharacter;
    // Without a connection the call above has cleared the national width again, so the property
    // decides here and the division below never sees zero. A width of 3 gives 4000 / 3 = 1333.
    if (National <= 0)
        National = FBytesPerCharacter == bcAutoDetect ? 1 : int(FBytesPerCharacter);
    return 4000 / National;
}

int TOracleSession::DateFormatLength()
{
    // A negative length means not measured yet; a measured one is kept and returned without
    // another query.
    if (FDateFormatLength < 0 && FConnected) {
        int Longest = 0;
        try {
            TOracleQuery Query(nullptr);
            Query.SetName(QStringLiteral("DateFormatLengthQuery"));
            Query.SetSession(this);
            // One row for each month, because a format that spells out month names gives texts of
            // different lengths. to_char has no format argument, so the session's own date format
            // applies.
            for (int Month = 1; Month <= 12; ++Month) {
                if (Month > 1)
                    Query.SQL()->Add(QStringLiteral("union all"));
                Query.SQL()->Add(
                    QStringLiteral("select to_char(to_date('10-%1-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from dual").arg(Month));
            }
            Query.Execute();
            while (!Query.Eof()) {
                Longest = std::max(Longest, int(Query.FieldAsString(0).size()));
                Query.Next();
            }
        } catch (...) {
        }
        // If the query failed before the first row, this is 0 and becomes 40 below.
        FDateFormatLength = Longest;
    }
    if (FDateFormatLength < 1)
        FDateFormatLength = 40;
    return FDateFormatLength;
}

QString TOracleSession::ErrorMessage(int ErrorCode)
{
    // The client call takes a 16-bit number. Without this test the cast would wrap silently: 40000
    // would turn into -25536 and fetch the text of another error.
    if (ErrorCode < -32768 || ErrorCode > 32767)
        throw ERangeError(QStringLiteral("Range check error"));
    TCDA Lda;
    // A blank log-on area stands in for a real one, so the text is looked up without the session's
    // handles.
    std::memset(&Lda, 0, sizeof Lda);
    char Buffer[2001] = {};
    OracleCI::oerhms(reinterpret_cast<Lda_Def *>(&Lda), sb2(ErrorCode), reinterpret_cast<OraText *>(Buffer), sizeof Buffer);
    // The call is told the full buffer size, so the last byte is set again to guarantee an end for
    // the conversion.
    Buffer[sizeof Buffer - 1] = 0;
    return FromAnsi(QByteArray(Buffer));
}

void TOracleSession::GetNumberDataType(int APrecision, int AScale, int16_t &ADataType, int &ABufSize)
{
    // Scale -127 is how Oracle describes a floating NUMBER. Scale 1 is put in only to force the
    // 8-byte type below.
    if (AScale == -127) {
        APrecision = 38;
        AScale = 1;
    } else if (AScale == 0 && APrecision == 0) {
        // A NUMBER with neither precision nor scale may hold anything, so it counts as the widest.
        APrecision = 38;
    }
    // Nine digits reach 999999999 and fit in 4 bytes; ten digits may exceed 2147483647. So
    // precision 9 with scale 0 gives type 3, while precision 10, or 5 with scale 2, gives type 4.
    if (AScale > 0 || APrecision > 9) {
        ADataType = 4;
        ABufSize = 8;
    } else {
        ADataType = 3;
        ABufSize = 4;
    }
}

int TOracleSession::TDOToTypeCode(void *TDO)
{
    using namespace OracleCI;
    void *Describe = nullptr;
    auto *Err = static_cast<OCIError *>(FErrHP);
    OCICall(OCIHandleAlloc(FEnvHP, &Describe, OCI_HTYPE_DESCRIBE, 0, nullptr));
    ub2 TypeCode = 0;
    // The type is described straight from its descriptor pointer, hence length 0. The type code is
    // then read in two steps, describe handle to parameter to attribute, each taken only if the
    // one before succeeded.
    sword Status = OCIDescribeAny(static_cast<OCISvcCtx *>(FSvcHP), Err, TDO, 0, OCI_OTYPE_PTR, OCI_DEFAULT,
                                  OCI_PTYPE_TYPE, static_cast<OCIDescribe *>(Describe));
    if (Status == OCI_SUCCESS) {
        void *Param = nullptr;
        Status = OCIAttrGet(Describe, OCI_HTYPE_DESCRIBE, &Param, nullptr, OCI_ATTR_PARAM, Err);
        if (Status == OCI_SUCCESS)
            Status = OCIAttrGet(Param, OCI_DTYPE_PARAM, &TypeCode, nullptr, OCI_ATTR_TYPECODE, Err);
    }
    // Freed before the status is checked, because the check may raise and the handle would then be
    // lost. The error details are in the session's error handle, which is untouched by this.
    OCIHandleFree(Describe, OCI_HTYPE_DESCRIBE);
    OCICallWithException(Status);
    return TypeCode;
}

// ---- object-cache values ------------------------------------------------------------------------

void TOracleSession::CheckObjectCache(const QString &Action)
{
    CheckNet8(this, Action);
}

void *TOracleSession::NewCacheValue(const QString &Action, OCITypeCode TypeCode)
{
    CheckObjectCache(Action);
    void *Instance = nullptr;
    // The value lives in the client's cache for the duration of the session unless FreeCacheValue
    // releases it earlier. The 1 asks for a plain value, not a referenceable object.
    OCICallWithException(OracleCI::OCIObjectNew(static_cast<OCIEnv *>(FEnvHP), static_cast<OCIError *>(FErrHP),
                                                static_cast<OCISvcCtx *>(FSvcHP), TypeCode, nullptr, nullptr,
                                                OCI_DURATION_SESSION, 1, &Instance));
    return Instance;
}

void TOracleSession::FreeCacheValue(const QString &Action, void *Instance)
{
    CheckObjectCache(Action);
    OCICallWithException(OracleCI::OCIObjectFree(static_cast<OCIEnv *>(FEnvHP), static_cast<OCIError *>(FErrHP), Instance, 0));
}

void *TOracleSession::OCIDateCreate()
{
    return NewCacheValue(QStringLiteral("OCIDateCreate"), OCI_TYPECODE_DATE);
}

void TOracleSession::OCIDateFree(void *Date)
{
    FreeCacheValue(QStringLiteral("OCIDateFree"), Date);
}

TDateTime TOracleSession::OCIDateToDateTime(const void *Date)
{
    // Static, so it needs no session; the pointer is dereferenced at once and must not be null.
    return ROCIDateToDateTime(*static_cast<const ROCIDate *>(Date));
}

void TOracleSession::OCIDateFromDateTime(TDateTime Value, void *Date)
{
    DateTimeToROCIDate(Value, *static_cast<ROCIDate *>(Date));
}

void *TOracleSession::OCINumberCreate()
{
    return NewCacheValue(QStringLiteral("OCINumberCreate"), OCI_TYPECODE_NUMBER);
}

void TOracleSession::OCINumberFree(void *Number)
{
    FreeCacheValue(QStringLiteral("OCINumberFree"), Number);
}

double TOracleSession::OCINumberToFloat(const void *Number)
{
    CheckObjectCache(QStringLiteral("OCINumberToFloat"));
    double Value = 0;
    OCICallWithException(OracleCI::OCINumberToReal(static_cast<OCIError *>(FErrHP), static_cast<const OCINumber *>(Number),
                                                   sizeof Value, &Value));
    return Value;
}

void TOracleSession::OCINumberFromFloat(double Value, void *Number)
{
    CheckObjectCache(QStringLiteral("OCINumberFromFloat"));
    OCICallWithException(
        OracleCI::OCINumberFromReal(static_cast<OCIError *>(FErrHP), &Value, sizeof Value, static_cast<OCINumber *>(Number)));
}

int TOracleSession::OCINumberToInt(const void *Number)
{
    CheckObjectCache(QStringLiteral("OCINumberToInt"));
    int32_t Value = 0;
    // The size and the signed flag describe the target to the client; a number that does not fit
    // comes back as an error status and is raised.
    OCICallWithException(OracleCI::OCINumberToInt(static_cast<OCIError *>(FErrHP), static_cast<const OCINumber *>(Number),
                                                  sizeof Value, OCI_NUMBER_SIGNED, &Value));
    return Value;
}

void TOracleSession::OCINumberFromInt(int Value, void *Number)
{
    CheckObjectCache(QStringLiteral("OCINumberFromInt"));
    // A copy of fixed width, so that the size passed on is 4 bytes whatever int is.
    int32_t V = Value;
    OCICallWithException(OracleCI::OCINumberFromInt(static_cast<OCIError *>(FErrHP), &V, sizeof V, OCI_NUMBER_SIGNED,
                                                    static_cast<OCINumber *>(Number)));
}

// ---- monitor reports --------------------------------------------------------------------------------

int TOracleSession::GetMonID()
{
    // Without a listener there are no ids to give: the id stays 0.
    if (FMonID == 0)
        FMonID = GetNewMonID();
    return FMonID;
}

TStrings *TOracleSession::MonitorParameters()
{
    // Made once and owned by the session. Each call refills the same list, so a caller must not
    // free it or count on its contents after the next call.
    if (!FMonitorParameters)
        FMonitorParameters = std::make_unique<TStringList>();
    TStringList &L = *FMonitorParameters;
    // Names and values alternate, one entry each. The session id is read from its field, not
    // through GetSessionID, so that building a report does not itself run a query.
    L.Clear();
    // The password is never handed to the monitor, which is another process.
    for (const QString &Line : {QStringLiteral("Username"), FLogonUsername, QStringLiteral("Password"), QString(),
                                QStringLiteral("Database"), FLogonDatabase, QStringLiteral("AUDSID"), FSessionID,
                                QStringLiteral("OCIDLL"), OCIDLL})
        L.Add(Line);
    return FMonitorParameters.get();
}

void TOracleSession::SendToMonitor(bool Creation, bool Signal)
{
    // A signalled report that repeats the last one sent is dropped; an unsignalled one passes
    // whenever the monitor listens.
    if ((Creation == FSentToMonitor && Signal) || !MonitorListening())
        return;
    // Recorded only when a listener is there, so a session made earlier is still announced once
    // one appears.
    FSentToMonitor = Creation;
    AddMonObject(Creation, ckSession, GetMonID(), 0, this, nullptr, Creation ? MonitorParameters() : nullptr, Signal);
}

void TOracleSession::SendStartActivity(const QString &Description, TStrings *Parameters)
{
    // Announces the session first if that has not been done, so the activity refers to an object
    // the monitor knows.
    SendToMonitor(true, true);
    AddMonActivity(ckSession, GetMonID(), GetMonID(), 0, this, afStart, 0, Description, QString(), QString(), nullptr,
                   Parameters, 0);
    FMonActivityStartTime = GetTickCount();
}

void TOracleSession::SendEndActivity(const QString &Description, const QString &ResultMessage, TStrings *Parameters)
{
    // Zero means that no activity is open, so an end without a start is dropped.
    if (FMonActivityStartTime == 0)
        return;
    const uint32_t Start = FMonActivityStartTime;
    // Cleared before sending, so a second end for the same start reports nothing; the copy goes
    // along as the activity's start time.
    FMonActivityStartTime = 0;
    SendToMonitor(true, true);
    AddMonActivity(ckSession, GetMonID(), GetMonID(), 0, this, afEnd, 0, Description, QString(), ResultMessage, nullptr,
                   Parameters, Start);
}

void TOracleSession::MonitorMessage(const QString &Msg)
{
    // A single event leaves the start time alone, so it can be sent between the start and the end
    // of an activity.
    AddMonActivity(ckSession, GetMonID(), GetMonID(), 0, this, afSingle, 0, Msg, QStringLiteral(" "), QString(), nullptr,
                   nullptr, 0);
}
