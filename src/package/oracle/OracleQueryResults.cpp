// The columns of a query and its rows: describe, the buffers per column type, define, the row
// cache that Next walks, the end-of-data rules, scrollable cursors and whole LOB values.
#include "package/oracle/OracleQuery.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/OracleValueSlots.h"

#include <cstring>

// Works in two passes: first all columns are described, then their buffers are allocated. A
// failure in either pass empties the list and forgets the parse, so that no half-described query
// remains.
void TOracleQuery::InternalDescribe()
{
    using namespace OracleCI;
    // The block size is fixed here. Buffers, define and fetch all use FUsedCache, so changing
    // FCache later cannot make a fetch larger than the arrays.
    FUsedCache = FCache;
    FFieldList->Clear();
    ub4 Count = 0;
    OCICall(OCIAttrGet(FStmtHP, OCI_HTYPE_STMT, &Count, nullptr, OCI_ATTR_PARAM_COUNT, static_cast<OCIError *>(FErrHP)));
    if (GetReturnCode() != 0)
        RaiseException();
    try {
        // OCI counts columns from 1 while the field list counts from 0; InternalDefine makes the
        // same shift with I + 1.
        for (ub4 Position = 1; Position <= Count; ++Position) {
            auto *Column = static_cast<TFieldData *>(FFieldList->Add());
            void *Param = nullptr;
            OCICall(OCIParamGet(FStmtHP, OCI_HTYPE_STMT, static_cast<OCIError *>(FErrHP), &Param, Position));
            if (GetReturnCode() != 0)
                RaiseException();
            DescribeColumn(*Column, Param);
        }
        FComplexColumns = false;
        for (int I = 0; I < FFieldList->Count(); ++I) {
            auto &Column = *static_cast<TFieldData *>(FFieldList->Items(I));
            PrepareColumnBuffers(Column);
            // Lets SetComplexFields, ResetLOBs and FreeFetchedObjects return at once for queries
            // with plain columns only.
            FComplexColumns = FComplexColumns || IsComplexBufferType(Column.BufferType);
        }
    } catch (...) {
        FFieldList->Clear();
        GetErrorLocation();
        ForgetParsed();
        throw;
    }
    // Set last, so a describe that raised is not taken for a finished one.
    FDescribed = true;
}

// Reads the attributes of one column, settles its character set, creates its value object if the
// type needs one, and then chooses the fetch type and slot size. PrepareColumnBuffers relies on
// these last two.
void TOracleQuery::DescribeColumn(TFieldData &F, void *Param)
{
    using namespace OracleCI;
    // Optional attributes are read with the second error handle, so a missing one leaves the
    // handle of the checked calls alone.
    auto *Err = static_cast<OCIError *>(FSecErrHP);
    // Each attribute has its value when the client cannot give it.
    auto Read = [&](auto Fallback, ub4 Attr) {
        // The type of the fallback sets the width of the variable OCI writes into, so it must
        // match the attribute: ub2 for sizes, ub1 for precision, sb1 for scale.
        auto Value = Fallback;
        if (OCIAttrGet(Param, OCI_DTYPE_PARAM, &Value, nullptr, Attr, Err) != OCI_SUCCESS)
            Value = Fallback;
        return Value;
    };
    OraText *Name = nullptr;
    ub4 NameLength = 0;
    // The name comes with a length and is not relied on to end in a zero byte.
    if (OCIAttrGet(Param, OCI_DTYPE_PARAM, &Name, &NameLength, OCI_ATTR_NAME, Err) == OCI_SUCCESS && Name)
        F.SetColumnName(QString::fromUtf8(reinterpret_cast<const char *>(Name), qsizetype(NameLength)));
    else
        F.SetColumnName(QString());
    F.TypeOfData = int16_t(Read(ub2(0), OCI_ATTR_DATA_TYPE));
    F.SizeOfData = Read(ub2(0), OCI_ATTR_DATA_SIZE);
    F.SizeInChars = Read(ub2(0), OCI_ATTR_CHAR_SIZE);
    F.CharSetForm = Read(ub1(1), OCI_ATTR_CHARSET_FORM);
    F.CharSetID = Read(ub2(1), OCI_ATTR_CHARSET_ID);
    F.NumericPrecision = Read(ub1(0), OCI_ATTR_PRECISION);
    F.NumericScale = Read(sb1(0), OCI_ATTR_SCALE);
    F.NullIsOk = Read(ub1(0), OCI_ATTR_IS_NULL);
    if (F.TypeOfData == 108 || F.TypeOfData == 110) {
        // The type of an object or REF column: SCHEMA.NAME, the name alone without a schema.
        auto Text = [&](ub4 Attr) {
            OraText *P = nullptr;
            ub4 Length = 0;
            return OCIAttrGet(Param, OCI_DTYPE_PARAM, &P, &Length, Attr, Err) == OCI_SUCCESS && P
                       ? QString::fromUtf8(reinterpret_cast<const char *>(P), qsizetype(Length))
                       : QString();
        };
        const QString Schema = Text(OCI_ATTR_SCHEMA_NAME);
        // Schema HR and type ADDRESS_T give HR.ADDRESS_T. XMLField compares with this form, so a
        // change here affects its test.
        F.TypeName = (Schema.isEmpty() ? QString() : Schema + QStringLiteral(".")) + Text(OCI_ATTR_TYPE_NAME);
    }
    // All attributes must be read before this point, as the descriptor is gone afterwards.
    OCIDescriptorFree(Param, OCI_DTYPE_PARAM);

    F.CharSetIsUTF16 = IsUTF16CharSet(F.CharSetID);
    F.CharSetIsUTF8 = IsUTF8CharSet(F.CharSetID);
    // A NUMBER declared without precision can be described as precision 0 and scale -127, and is
    // treated as scale 0. A FLOAT has a nonzero precision and keeps its -127.
    if (F.NumericScale == -127 && F.NumericPrecision == 0)
        F.NumericScale = 0;
    // The client speaks UTF-8: text of a single-byte database set arrives as UTF-8.
    if (IsCharType(F.TypeOfData) && !F.CharSetIsUTF8 && !F.CharSetIsUTF16) {
        F.CharSetIsUTF8 = true;
        // InternalDefine passes this id to OCI, so the flag and the id have to change together.
        F.CharSetID = OCI_AL32UTF8ID;
    }
    // Comes after the type name and character set are settled. BufferType and BufferSize are
    // assigned only further down, so the new object cannot take them from the column yet.
    if (IsSlotValueType(F.TypeOfData)) {
        const TOracleSlotValueClasses *Classes = OracleSlotValueClasses();
        if (!Classes)
            throw Exception(QStringLiteral("Unsupported variable type for ") + F.ColumnName());
        F.Obj = Classes->CreateColumnValue(*this, F);
    }
    // Complex values are slots of one pointer each.
    switch (IsComplexBufferType(F.TypeOfData) ? 1000 : F.TypeOfData) {
    case 2:
    case 100:
    case 101: {
        int16_t Type = 0;
        int Size = 0;
        // The session chooses how numbers are fetched from precision and scale, which decides
        // whether the getters later read an integer, a double or text.
        FSession->GetNumberDataType(F.NumericPrecision, F.NumericScale, Type, Size);
        F.BufferType = Type;
        F.BufferSize = Size;
        break;
    }
    case 12:
        F.BufferType = 12;
        F.BufferSize = 7;
        break;
    case 104:
        F.BufferType = 5;
        // At least 19 bytes are reserved however small the described size is: 10 gives 19, and 30
        // gives 31.
        F.BufferSize = std::max<int32_t>(F.SizeOfData + 1, 19);
        break;
    case 1000:
        F.BufferType = F.TypeOfData;
        F.BufferSize = int32_t(sizeof(void *));
        break;
    case 189:
    case 190:
        F.BufferType = 5;
        // Leaves room for 20 characters at the session's character width, so 4 bytes per character
        // give 80.
        F.BufferSize = 20 * FSession->GetBytesPerCharacter();
        break;
    case -1: break;
    default:
        F.BufferType = 5;
        // One byte is added for the terminator, two for UTF-16: a size of 100 becomes 101 or 102.
        F.BufferSize = F.SizeOfData + 1 + (F.CharSetIsUTF16 ? 1 : 0);
        break;
    }
}

// Lays out one slot per row of the block, with null indicators and lengths in arrays beside them.
// InternalDefine gives OCI the addresses of all three, so none may be resized once the column is
// defined.
void TOracleQuery::PrepareColumnBuffers(TFieldData &F)
{
    using namespace OracleCI;
    F.cache = FUsedCache;
    // With 7-byte slots and a block of 25 rows this is one array of 175 bytes.
    if (F.BufferSize >= 1)
        F.buf = QByteArray(qsizetype(F.BufferSize) * F.cache, '\0');
    auto PutSlot = [&](int Row, void *P) { std::memcpy(F.buf.data() + qsizetype(Row) * F.BufferSize, &P, sizeof P); };
    switch (F.BufferType) {
    case 112:
    case 113:
        F.Senvhp = FSession->EnvHandle();
        F.Ssvchp = FSession->SvcHandle();
        F.Serrhp = FSession->ErrorHandle();
        // Each row needs its own locator, since one fetch fills the whole block and all its rows
        // must stay readable.
        for (int Row = 0; Row < F.cache; ++Row) {
            void *Locator = nullptr;
            OCIDescriptorAlloc(FSession->EnvHandle(), &Locator, OCI_DTYPE_LOB, 0, nullptr);
            PutSlot(Row, Locator);
        }
        break;
    case 187:
    case 188:
    case 232:
        for (int Row = 0; Row < F.cache; ++Row) {
            void *Descriptor = nullptr;
            OCIDescriptorAlloc(FSession->EnvHandle(), &Descriptor, TimestampDTYPE(F.BufferType), 0, nullptr);
            PutSlot(Row, Descriptor);
        }
        // One wrapper serves the whole column; SetComplexFields attaches it to the descriptor of
        // the current row.
        F.Obj = std::make_unique<TOracleTimestamp>(FSession, F.BufferType);
        break;
    case 116:
        // Each slot gets a statement handle before the fetch, which then fills it. GetCursor takes
        // a handle out and puts a new one in its place.
        for (int Row = 0; Row < F.cache; ++Row) {
            void *Stmt = nullptr;
            OCIHandleAlloc(FSession->EnvHandle(), &Stmt, OCI_HTYPE_STMT, 0, nullptr);
            PutSlot(Row, Stmt);
        }
        break;
    case 108:
        F.NullStructs.assign(std::size_t(F.cache), nullptr);
        break;
    default: break;
    }
    F.ind.assign(std::size_t(F.cache), 0);
    F.rlen.assign(std::size_t(F.cache), 0);
}

// Binds each column to its arrays, so that a fetch writes rows straight into them. It needs the
// buffers from InternalDescribe.
void TOracleQuery::InternalDefine()
{
    using namespace OracleCI;
    defhp = nullptr;
    auto *Err = static_cast<OCIError *>(FErrHP);
    for (int I = 0; I < FFieldList->Count(); ++I) {
        TFieldData &F = *static_cast<TFieldData *>(FFieldList->Items(I));
        OCICall(OCIDefineByPos(static_cast<OCIStmt *>(FStmtHP), reinterpret_cast<OCIDefine **>(&defhp), Err, ub4(I + 1),
                               F.buf.isEmpty() ? nullptr : F.buf.data(), F.BufferSize, ub2(F.BufferType), F.ind.data(),
                               F.rlen.data(), nullptr, OCI_DEFAULT));
        if (FLastOCIError == OCI_SUCCESS && F.BufferType == 5 && (F.CharSetIsUTF8 || F.CharSetIsUTF16)) {
            ub1 Form = F.CharSetForm;
            ub2 Id = F.CharSetID;
            // The form goes first because setting it can reset the character set id in OCI; in the
            // other order the chosen id could be lost.
            OCIAttrSet(defhp, OCI_HTYPE_DEFINE, &Form, 1, OCI_ATTR_CHARSET_FORM, Err);
            OCIAttrSet(defhp, OCI_HTYPE_DEFINE, &Id, 2, OCI_ATTR_CHARSET_ID, Err);
        }
        // Object and REF columns need a second define step on the handle just made. The return
        // code checked below then covers both steps.
        if (FLastOCIError == OCI_SUCCESS && (F.BufferType == 108 || F.BufferType == 110))
            OCICall(OracleSlotValueClasses()->DefineColumn(*this, F, defhp));
        if (GetReturnCode() != 0)
            RaiseException();
    }
}

// Loads the first block and stands on its first row. LOB objects are rewound and old objects freed
// before the fetch overwrites the slots they refer to.
void TOracleQuery::FirstFetch()
{
    ResetLOBs();
    FreeFetchedObjects();
    OCICall(OracleCI::OCIStmtFetch2(static_cast<OCIStmt *>(FStmtHP), static_cast<OCIError *>(FErrHP), ub4(FUsedCache),
                                    OCI_FETCH_NEXT, 0, OCI_DEFAULT));
    FResultSet = false;
    const int Code = GetReturnCode();
    // 1403 reports the end of the data and can come along with a last, short block; 1406 reports a
    // truncated value. Neither stops the query, and Eof is decided by the row count alone.
    if (Code != 0 && Code != 1403 && Code != 1406)
        RaiseException();
    FCacheIndex = 0;
    // On the first fetch the running total equals the size of the block; Next has to subtract the
    // earlier rows.
    FCached = GetRowsProcessed();
    FEof = FCached == 0;
    if (!FEof)
        SetComplexFields();
}

// Steps inside the cached block without a server call and fetches only when the block is used up.
// At Eof it does nothing, so extra calls do no harm.
void TOracleQuery::Next()
{
    if (FEof)
        return;
    CheckSession();
    FState = qsFetching;
    const bool Monitor = MonitorPresent();
    bool Fetched = false;
    try {
        ++FCacheIndex;
        ResetLOBs();
        if (FCacheIndex >= FCached) {
            // A short block was the last one.
            if (FCached < FUsedCache) {
                FEof = true;
            } else {
                // The total must be read before the fetch changes it: 25 before and 50 after mean
                // that 25 new rows arrived.
                const int Kept = GetRowsProcessed();
                if (Monitor)
                    SendStartActivity(QStringLiteral("Query.Next for up to ") + CountStr(FUsedCache, QStringLiteral("record")),
                                      QString());
                FreeFetchedObjects();
                OCICall(OracleCI::OCIStmtFetch2(static_cast<OCIStmt *>(FStmtHP), static_cast<OCIError *>(FErrHP),
                                                ub4(FUsedCache), OCI_FETCH_NEXT, 0, OCI_DEFAULT));
                Fetched = true;
                const int Code = GetReturnCode();
                if (Code != 0 && Code != 1403 && Code != 1406)
                    RaiseException();
                FCacheIndex = 0;
                // A scrollable cursor counts its rows by position, not by the rows fetched so far:
                // after moving back its count would not grow, and the block would read as empty.
                if (FUsedScrollable) {
                    ub4 Fetched = 0;
                    OracleCI::OCIAttrGet(FStmtHP, OCI_HTYPE_STMT, &Fetched, nullptr, OCI_ATTR_ROWS_FETCHED,
                                         static_cast<OCIError *>(FSecErrHP));
                    FCached = int(Fetched);
                } else {
                    FCached = GetRowsProcessed() - Kept;
                }
                // An empty block means that the row before it was the last one.
                FEof = FCached == 0;
                if (Monitor)
                    SendEndActivity(0, QStringLiteral(" (") + CountStr(FCached, QStringLiteral("record")) + QStringLiteral(" processed)"),
                                    QString());
            }
        }
        // The value objects move only to a real row. Reaching the end fires the after-query step
        // instead, and the early return at the top keeps later calls from firing it again.
        if (!FEof)
            SetComplexFields();
        else
            FireAfterQuery();
        // The statement's status changes only with a fetch; within a block it stays as copied.
        if (Fetched)
            GetCursorData();
        ImplicitClose();
    } catch (const Exception &E) {
        FetchStepFailed(Monitor, E);
    }
    FState = qsIdle;
}

// May be called only from inside a catch block, because the bare throw passes on the exception
// being handled with its original type. E supplies just the message for the monitor.
void TOracleQuery::FetchStepFailed(bool Monitor, const Exception &E)
{
    FState = qsIdle;
    if (Monitor)
        SendEndActivity(0, QString(), E.Message);
    throw;
}

// Gives the number of the current row counted from 1, or the total once at Eof. With 50 rows
// processed, a block of 25 and cache index 0, it is 50 + 0 - 25 + 1 = 26.
int TOracleQuery::RowCount() const
{
    if (FEof)
        return FRowsProcessed;
    return FRowsProcessed + FCacheIndex - FCached + 1;
}

// ---- scrollable cursors ---------------------------------------------------------------------------

void TOracleQuery::CheckScrollable(const QString &Action)
{
    // FUsedScrollable tells what the query really runs with and FScrollable what was asked for.
    // Asked for but not in use leads to the version message, not asked for to the property
    // message.
    if (FUsedScrollable)
        return;
    if (FScrollable)
        throw Exception(QStringLiteral("TOracleQuery.") + Action + QStringLiteral(" only possible on Oracle Net 9.0 and later."));
    throw Exception(QStringLiteral("TOracleQuery.") + Action + QStringLiteral(" only possible if Scrollable = True."));
}

// Gives the position of the first cached row. OCI reports that of the last row fetched, so
// position 30 with 10 rows cached gives 21.
int TOracleQuery::CachePosition()
{
    ub4 Position = 0;
    if (FStmtHP)
        OracleCI::OCIAttrGet(FStmtHP, OCI_HTYPE_STMT, &Position, nullptr, OCI_ATTR_CURRENT_POSITION,
                             static_cast<OCIError *>(FSecErrHP));
    return int(Position) - FCached + 1;
}

// Turns an absolute position into a cache index. If the block covers rows 21 to 30, position 25
// gives 4 and 31 gives -1; an empty block gives -1 for each position.
int TOracleQuery::CacheIndexOf(int Position)
{
    const int First = CachePosition();
    if (Position >= First && Position <= First + FCached - 1)
        return Position - First;
    return -1;
}

int TOracleQuery::ScrollPosition()
{
    CheckScrollable(QStringLiteral("ScrollPosition"));
    return CachePosition() + FCacheIndex;
}

void TOracleQuery::First()
{
    CheckScrollable(QStringLiteral("First"));
    InternalMoveTo(1, {});
}

void TOracleQuery::Last()
{
    CheckScrollable(QStringLiteral("Last"));
    // The 1 only gets past the test for positions of zero or less; mtLast makes the fetch go to
    // the last row, even if row 1 is cached.
    InternalMoveTo(1, {mtLast});
}

void TOracleQuery::MoveTo(int Position)
{
    CheckScrollable(QStringLiteral("MoveTo"));
    InternalMoveTo(Position, {});
}

void TOracleQuery::Prior()
{
    CheckScrollable(QStringLiteral("Prior"));
    MoveBy(-1);
}

// Returns the distance really covered, worked out from the positions before and after the move.
int TOracleQuery::MoveBy(int Distance)
{
    CheckScrollable(QStringLiteral("MoveBy"));
    const int Old = CachePosition() + FCacheIndex;
    // Only a single step back asks for a block that ends at the target. Other distances, such as
    // -5, load a block that starts there.
    InternalMoveTo(Old + Distance, Distance == -1 ? TMoveToOptions{mtBackward} : TMoveToOptions{});
    int Moved = CachePosition() + FCacheIndex - Old;
    // After an empty fetch the computed position lies one behind the last fetched row. Standing on
    // row 30 with nothing after it gives 31 - 30 = 1, which is corrected to 0.
    if (Moved > 0 && FEof)
        --Moved;
    return Moved;
}

// Moves to an absolute position counted from 1, using the cached block where it can. Position 0 or
// less fetches nothing and only sets Eof.
void TOracleQuery::InternalMoveTo(int Position, TMoveToOptions Options)
{
    using namespace OracleCI;
    CheckSession();
    FState = qsFetching;
    const bool Monitor = MonitorPresent();
    try {
        ResetLOBs();
        if (Position <= 0) {
            FEof = true;
        } else {
            // A target inside the block needs just a new index. The -1 for a target outside leads
            // to the fetch below, which sets the index again.
            FCacheIndex = CacheIndexOf(Position);
            if (Options.Contains(mtLast) || FCacheIndex < 0) {
                if (Monitor)
                    SendStartActivity(Options.Contains(mtLast) ? QStringLiteral("Query.ScrollTo(Last)")
                                                               : QStringLiteral("Query.ScrollTo(%1)").arg(Position),
                                      QString());
                FreeFetchedObjects();
                int Correction = 0;
                auto *Stmt = static_cast<OCIStmt *>(FStmtHP);
                auto *Err = static_cast<OCIError *>(FErrHP);
                if (Options.Contains(mtLast)) {
                    OCICall(OCIStmtFetch2(Stmt, Err, ub4(FUsedCache), OCI_FETCH_LAST, 0, OCI_DEFAULT));
                } else {
                    int Start = Position;
                    // Backwards the wanted row ends the block, so that further steps back are cached.
                    if (Options.Contains(mtBackward)) {
                        // Position 40 with a block of 25 starts at row 16 and puts the target at
                        // index 24. Position 10 would start at -14, so Correction becomes 15, the
                        // block starts at row 1 and the index is 25 - 15 - 1 = 9.
                        Start = Position - FUsedCache + 1;
                        if (Start < 1) {
                            Correction = 1 - Start;
                            Start = 1;
                        }
                    }
                    OCICall(OCIStmtFetch2(Stmt, Err, ub4(FUsedCache), OCI_FETCH_ABSOLUTE, Start, OCI_DEFAULT));
                }
                const int Code = GetReturnCode();
                if (Code != 0 && Code != 1403 && Code != 1406)
                    RaiseException();
                ub4 Fetched = 0;
                // Asks for the rows of this fetch alone, because a running total says nothing
                // about the block after a jump.
                OCIAttrGet(FStmtHP, OCI_HTYPE_STMT, &Fetched, nullptr, OCI_ATTR_ROWS_FETCHED, static_cast<OCIError *>(FSecErrHP));
                FCached = int(Fetched);
                FCacheIndex = Options.Contains(mtBackward) ? FUsedCache - Correction - 1 : 0;
                FEof = FCached == 0;
                if (Monitor)
                    SendEndActivity(0, QStringLiteral(" (") + CountStr(FCached, QStringLiteral("record")) + QStringLiteral(" processed)"),
                                    QString());
            } else {
                // An earlier move may have left the query at Eof while its block is still cached,
                // so coming back to a cached row has to clear the flag.
                FEof = false;
            }
        }
        if (!FEof)
            SetComplexFields();
        GetCursorData();
    } catch (const Exception &E) {
        FetchStepFailed(Monitor, E);
    }
    FState = qsIdle;
}

// Reads the complete value into memory for FieldByIndex, which has ruled out null rows before.
// LOBField refuses other column types, and a missing or empty value comes back as Null.
Variant TOracleQuery::FetchLOB(int FieldId)
{
    auto *Slot = dynamic_cast<IOracleSlotValue *>(LOBField(FieldId));
    const Variant Value = Slot ? Slot->WholeValue() : Unassigned();
    return Value.IsEmpty() || Value.IsNull() ? NullVariant() : Value;
}
