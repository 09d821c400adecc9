/*
 * Wraps one OCI datetime descriptor and its own error handle, and turns its value into parts,
 * date-times and text and back. The setters write the descriptor first, then clear the null flag
 * and call Modified, which passes the change to the null indicator and the owning object. OCICall
 * turns an error status into an exception, so a failed write leaves the flag and the owner as they
 * were. Null lives only in the flag: the getters test it before touching the descriptor, which may
 * still hold an old value. Once SessionDestroyed has run, the handles are gone and the destructor
 * makes no OCI calls.
 */
#include "package/oracle/OracleTimestamp.h"

#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleSeams.h"
#include "platform/CodePage.h"
#include "platform/DateUtils.h"

TOracleTimestamp::TOracleTimestamp(IOracleSession *ASession, int ADataType)
{
    if (!ASession || !ASession->Connected())
        throw Exception(QStringLiteral("Can only create TOracleTimestamp instance if Session is connected"));
    // The session is kept as a plain pointer, not owned; a null one later tells the destructor
    // that the handles have already gone.
    FSession = ASession;
    FDataType = ADataType;
    OracleCI::OCIHandleAlloc(Env(), &errhp, OCI_HTYPE_ERROR, 0, nullptr);
    OracleCI::OCIDescriptorAlloc(Env(), &timestamphp, TimestampDTYPE(FDataType), 0, nullptr);
}

TOracleTimestamp::~TOracleTimestamp()
{
    try {
        // A descriptor given to SetHandle without ownership belongs to someone else and is left
        // alone; the error handle below is always this object's own.
        if (HandleOwner && FSession && timestamphp)
            OracleCI::OCIDescriptorFree(timestamphp, TimestampDTYPE(FDataType));
    } catch (...) {
    }
    timestamphp = nullptr;
    try {
        if (errhp && FSession)
            OracleCI::OCIHandleFree(errhp, OCI_HTYPE_ERROR);
    } catch (...) {
    }
    errhp = nullptr;
}

void TOracleTimestamp::SessionDestroyed()
{
    FSession = nullptr;
    timestamphp = nullptr;
    errhp = nullptr;
}

void *TOracleTimestamp::Env() const
{
    return FSession ? FSession->EnvHandle() : nullptr;
}

// Only these two statuses raise. Others, such as success with information, pass as success. The
// error handle must be the one used in the call, since the message is read from it.
void TOracleTimestamp::OCICall(sword Status)
{
    if (Status == OCI_INVALID_HANDLE)
        throw Exception(QStringLiteral("TOracleTimestamp: Invalid handle"));
    if (Status == OCI_ERROR)
        throw EOracleError(FSession, errhp, this);
}

void TOracleTimestamp::SetValues(int16_t AYear, uint8_t AMonth, uint8_t ADay, uint8_t AHour, uint8_t AMinute,
                                 uint8_t ASecond, uint32_t ANanoSeconds)
{
    // No zone text is passed, so for a type that carries a zone the client uses the session's.
    OCICall(OracleCI::OCIDateTimeConstruct(Env(), ErrorHandle(), Descriptor(), AYear, AMonth, ADay, AHour, AMinute, ASecond,
                                           ANanoSeconds, nullptr, 0));
    FIsNull = false;
    Modified();
}

void TOracleTimestamp::SetValuesTZ(int16_t AYear, uint8_t AMonth, uint8_t ADay, uint8_t AHour, uint8_t AMinute,
                                   uint8_t ASecond, uint32_t ANanoSeconds, int8_t ATZHour, int8_t ATZMinute)
{
    QByteArray Zone = Format(QStringLiteral("%.2d:%.2d"), {int(ATZHour), int(ATZMinute)}).toLatin1();
    OCICall(OracleCI::OCIDateTimeConstruct(Env(), ErrorHandle(), Descriptor(), AYear, AMonth, ADay, AHour, AMinute, ASecond,
                                           ANanoSeconds, reinterpret_cast<OraText *>(Zone.data()), size_t(Zone.size())));
    FIsNull = false;
    Modified();
}

void TOracleTimestamp::Assign(const TOracleTimestamp *Source)
{
    // A missing source counts as null. Clear leaves the descriptor's content as it is and changes
    // only the flag.
    if (!Source || Source->FIsNull) {
        Clear();
        return;
    }
    OCICall(OracleCI::OCIDateTimeAssign(Env(), ErrorHandle(), Source->Descriptor(), Descriptor()));
    FIsNull = false;
    Modified();
}

void TOracleTimestamp::Clear()
{
    FIsNull = true;
    Modified();
}

void TOracleTimestamp::SetHandle(void *Handle, bool AOwner, int ADataType, bool AIsNull)
{
    // The old descriptor must be freed before FDataType changes, because its descriptor type is
    // derived from the old data type.
    if (HandleOwner && timestamphp)
        OracleCI::OCIDescriptorFree(timestamphp, TimestampDTYPE(FDataType));
    timestamphp = Handle;
    FDataType = ADataType;
    HandleOwner = AOwner;
    FIsNull = AIsNull;
}

void TOracleTimestamp::Modified()
{
    // The indicator follows the OCI convention: -1 for null, 0 for a value present.
    if (NullStruct)
        *NullStruct = FIsNull ? -1 : 0;
    if (Owner)
        Owner->AttrModified(OwnerAttrName);
}

// Refreshes the three date fields together, so Year, Month and Day each cost a full read. Null
// gives zeros without a client call.
void TOracleTimestamp::ReadDate()
{
    if (FIsNull) {
        FYear = 0;
        FMonth = FDay = 0;
        return;
    }
    sb2 Y = 0;
    ub1 M = 0, D = 0;
    // The client writes to locals, so a call that raises leaves the fields with their former
    // values.
    OCICall(OracleCI::OCIDateTimeGetDate(Env(), ErrorHandle(), Descriptor(), &Y, &M, &D));
    FYear = Y;
    FMonth = M;
    FDay = D;
}

void TOracleTimestamp::ReadTime()
{
    if (FIsNull) {
        FHour = FMinute = FSecond = 0;
        FNanoSeconds = 0;
        return;
    }
    ub1 H = 0, N = 0, S = 0;
    ub4 F = 0;
    OCICall(OracleCI::OCIDateTimeGetTime(Env(), ErrorHandle(), Descriptor(), &H, &N, &S, &F));
    FHour = H;
    FMinute = N;
    FSecond = S;
    FNanoSeconds = F;
}

void TOracleTimestamp::ReadZone()
{
    if (FIsNull) {
        FTZHour = FTZMinute = 0;
        return;
    }
    sb1 H = 0, M = 0;
    OCICall(OracleCI::OCIDateTimeGetTimeZoneOffset(Env(), ErrorHandle(), Descriptor(), &H, &M));
    FTZHour = H;
    FTZMinute = M;
}

int16_t TOracleTimestamp::Year()
{
    ReadDate();
    return FYear;
}

uint8_t TOracleTimestamp::Month()
{
    ReadDate();
    return FMonth;
}

uint8_t TOracleTimestamp::Day()
{
    ReadDate();
    return FDay;
}

uint8_t TOracleTimestamp::Hour()
{
    ReadTime();
    return FHour;
}

uint8_t TOracleTimestamp::Minute()
{
    ReadTime();
    return FMinute;
}

uint8_t TOracleTimestamp::Second()
{
    ReadTime();
    return FSecond;
}

uint32_t TOracleTimestamp::NanoSeconds()
{
    ReadTime();
    return FNanoSeconds;
}

int8_t TOracleTimestamp::TZHour()
{
    ReadZone();
    return FTZHour;
}

int8_t TOracleTimestamp::TZMinute()
{
    ReadZone();
    return FTZMinute;
}

TDateTime TOracleTimestamp::AsDateTime()
{
    if (FIsNull)
        return 0;
    TDateTime Value = 0;
    OCICall(TimestampToDateTime(FSession, errhp, timestamphp, Value));
    return Value;
}

void TOracleTimestamp::SetAsDateTime(TDateTime Value)
{
    // Zero stands for null here, so the moment that TDateTime counts from, 30 December 1899 at
    // midnight, cannot be stored this way; SetValues can do it.
    if (Value == 0) {
        Clear();
        return;
    }
    uint16_t Y, M, D, H, N, S, Ms;
    DecodeDateTime(Value, Y, M, D, H, N, S, Ms);
    // Milliseconds become nanoseconds: 250 gives 250000000, and the largest, 999, gives 999000000,
    // which fits in 32 bits. Finer fractions are not carried by this route.
    SetValues(int16_t(Y), uint8_t(M), uint8_t(D), uint8_t(H), uint8_t(N), uint8_t(S), uint32_t(Ms) * 1000000u);
}

QString TOracleTimestamp::AsString()
{
    if (FIsNull)
        return QString();
    // The text is made from the date-time, so it shows milliseconds at most; AsOracleString asks
    // for nine fractional digits.
    return FormatDateTime(QStringLiteral("ddddd tt.zzz"), AsDateTime());
}

void TOracleTimestamp::SetAsString(const QString &Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    SetAsDateTime(StrToDateTime(Value));
}

QString TOracleTimestamp::AsOracleString()
{
    if (FIsNull)
        return QString();
    OraText Buffer[151] = {};
    // Size goes in as the room available and comes back as the length written. The buffer has one
    // byte more and starts zeroed, so a terminator always remains.
    ub4 Size = 150;
    OCICall(OracleCI::OCIDateTimeToText(Env(), ErrorHandle(), Descriptor(), nullptr, 0, 9, nullptr, 0, &Size, Buffer));
    return FromAnsi(QByteArrayView(reinterpret_cast<const char *>(Buffer), qMin<qsizetype>(Size, 150)));
}

void TOracleTimestamp::SetAsOracleString(const QString &Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    const QByteArray Text = ToAnsi(Value);
    // No format or language is given, so the client reads the text by its defaults, the same ones
    // AsOracleString writes with.
    OCICall(OracleCI::OCIDateTimeFromText(Env(), ErrorHandle(), reinterpret_cast<const OraText *>(Text.constData()),
                                          size_t(Text.size()), nullptr, 0, nullptr, 0, Descriptor()));
    FIsNull = false;
    Modified();
}
