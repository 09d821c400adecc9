// The LOB locator: reads, writes, sizes and positions of a LOB through the client's LOB calls,
// its text forms, files, buffering, the monitor's record of it, and its role as the value of a
// query's LOB column or variable.
#include "package/oracle/OracleLOB.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleReference.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/OracleXMLType.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Threads.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace OracleCI;

namespace {

const QString cLOBClassText = QStringLiteral("A TLOBLocator instance");
constexpr qint64 cFilePiece = 1048576;

// The client's counts are 32-bit and unsigned: -5 becomes 0 and 5 GiB becomes 4294967295, where a
// plain cast would wrap round.
ub4 Amount(qint64 Count)
{
    return ub4(std::clamp<qint64>(Count, 0, 0xFFFFFFFFLL));
}

} // namespace

// The locator starts with a descriptor of its own, FLOB, and PLOB pointing at it. FollowSlot can
// later point PLOB into a query's buffer; the LOB calls go through PLOB, so they then work on that
// row.
TLOBLocator::TLOBLocator(TOracleSession *ASession, int ALOBType)
{
    CheckNet8(ASession, cLOBClassText);
    FCharSetForm = 1;
    // Tests the type as passed in: -112 is turned into 112 further down and therefore does not get
    // this character set.
    if (ALOBType == 112 && ForceDefaultVariableCharSet && ASession->CurrentCharSetID() > 0 &&
        (IsUTF8CharSet(ASession->CurrentCharSetID()) || IsUTF16CharSet(ASession->CurrentCharSetID())))
        FCharSetID = 1000;
    // -112 is the request for a national CLOB: type 112 with character set form 2. The value
    // classes at the end pass it for a column of that form.
    if (ALOBType == -112) {
        ALOBType = 112;
        FCharSetForm = 2;
    }
    if (ALOBType != 112 && ALOBType != 113)
        throw Exception(QStringLiteral("Type must be otCLOB or otBLOB"));
    FLOBType = ALOBType;
    FSession = ASession;
    PLOB = &FLOB;
    FSession->LOBLocators.Add(this);
    try {
        OCICall(OCIDescriptorAlloc(Env(), &FLOB, OCI_DTYPE_LOB, 0, nullptr));
        OCICall(OCIHandleAlloc(Env(), &errhp, OCI_HTYPE_ERROR, 0, nullptr));
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the descriptor and the
        // entry in the session's list are undone by hand.
        if (FLOB)
            OCIDescriptorFree(FLOB, OCI_DTYPE_LOB);
        FSession->LOBLocators.Remove(this);
        throw;
    }
}

// The caller owns the locator. The temporary LOB lives until the destructor frees it, or at the
// latest until the session ends.
std::unique_ptr<TLOBLocator> TLOBLocator::CreateTemporary(TOracleSession *ASession, int ALOBType, bool Cache)
{
    CheckNet8(ASession, cLOBClassText);
    auto L = std::make_unique<TLOBLocator>(ASession, ALOBType);
    L->OCICall(OCILobCreateTemporary(static_cast<OCISvcCtx *>(L->Svc()), static_cast<OCIError *>(L->errhp),
                                     static_cast<OCILobLocator *>(L->FLOB), 0, L->FCharSetForm,
                                     L->FLOBType == 112 ? OCI_TEMP_CLOB : OCI_TEMP_BLOB, Cache ? 1 : 0,
                                     OCI_DURATION_SESSION));
    return L;
}

TLOBLocator::~TLOBLocator()
{
    // The handles went with a destroyed session; nothing of them is touched then.
    if (FSession) {
        try {
            FlushBuffer();
        } catch (...) {
        }
        if (FLOB) {
            // After FollowSlot, PLOB points at a locator in a query's buffer, which is not this
            // object's to free. The flush above still needed that pointer, so it is reset only
            // now.
            PLOB = &FLOB;
            // Only a temporary LOB is freed with its contents. For a stored LOB just the
            // descriptor goes and the data in the table stays.
            boolean Temp = 0;
            if (OCILobIsTemporary(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp),
                                  static_cast<OCILobLocator *>(FLOB), &Temp) == OCI_SUCCESS &&
                Temp)
                OCILobFreeTemporary(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                                    static_cast<OCILobLocator *>(FLOB));
            OCIDescriptorFree(FLOB, ub4(LOBDType));
        }
        if (errhp)
            OCIHandleFree(errhp, OCI_HTYPE_ERROR);
        FSession->LOBLocators.Remove(this);
    }
    try {
        SendToMonitor(false, true);
    } catch (...) {
    }
}

// PLOB returns to the object's own field, now null, so no pointer into a query's buffer is left.
// Later calls meet the null FSession in CheckSession.
void TLOBLocator::SessionDestroyed()
{
    FSession = nullptr;
    FLOB = nullptr;
    errhp = nullptr;
    PLOB = &FLOB;
}

// ---- plumbing --------------------------------------------------------------------------------------------------

void TLOBLocator::CheckSession() const
{
    if (!FSession)
        CheckNet8(nullptr, cLOBClassText);
}

IOracleSession *TLOBLocator::SessionOf() const
{
    return FSession;
}

void *TLOBLocator::Svc() const
{
    CheckSession();
    return FSession->SvcHandle();
}

void *TLOBLocator::Env() const
{
    CheckSession();
    return FSession->EnvHandle();
}

// Two statuses raise; others, such as success with information, count as success. The error text
// is read from errhp, so a call passed in here has to use that same handle for its errors.
void TLOBLocator::OCICall(sword Status)
{
    if (Status == OCI_INVALID_HANDLE)
        throw Exception(QStringLiteral("TLOBLocator: Invalid handle"));
    if (Status == OCI_ERROR)
        throw EOracleError(FSession, errhp, this);
}

// The number is drawn on first use, and an unnamed locator is named after it: id 7 gives
// LOBLocator7.
int TLOBLocator::MonID()
{
    if (FMonID == 0) {
        FMonID = GetNewMonID();
        if (FName.isEmpty())
            FName = QStringLiteral("LOBLocator") + QString::number(FMonID);
    }
    return FMonID;
}

void TLOBLocator::SendToMonitor(bool Creation, bool Signal)
{
    // With Signal set, an unchanged state is not sent twice; without it the record is repeated.
    // With no monitor listening nothing is recorded, and SentToMonitor keeps its value.
    if ((Creation == SentToMonitor && Signal) || !MonitorListening())
        return;
    SentToMonitor = Creation;
    AddMonObject(Creation, ckLOBLocator, MonID(), FParentMonID, this, FSession, nullptr, Signal);
}

void TLOBLocator::SendStartActivity(const QString &Description)
{
    SendToMonitor(true, true);
    AddMonActivity(ckLOBLocator, FSession ? FSession->MonID() : 0, MonID(), FParentMonID, this, afStart, 0, Description,
                   QString(), QString(), nullptr, nullptr, 0);
    MonActivityStartTime = GetTickCount();
}

void TLOBLocator::SendEndActivity(const QString &Description, const QString &ResultMessage)
{
    // A start time of 0 means that no activity is open. It is cleared before the end is sent, so
    // one start yields at most one end.
    if (MonActivityStartTime == 0)
        return;
    const uint32_t Start = MonActivityStartTime;
    MonActivityStartTime = 0;
    SendToMonitor(true, true);
    AddMonActivity(ckLOBLocator, FSession ? FSession->MonID() : 0, MonID(), FParentMonID, this, afEnd, 0, Description,
                   QString(), ResultMessage, nullptr, nullptr, Start);
}

// Wraps a client call between the start and end records and hands back what the body returns, so
// callers can return it directly.
template <typename TBody>
auto TLOBLocator::Monitored(const QString &Description, TBody &&Body) -> decltype(Body())
{
    return RunMonitored(
        Description, [&](const QString &D) { SendStartActivity(D); },
        [&](const QString &Result) { SendEndActivity(QString(), Result); }, std::forward<TBody>(Body));
}

ub4 TLOBLocator::OCIOffset() const
{
    // The client counts characters where the stream counts two bytes for each.
    return ub4((IsUTF16() ? FPosition / 2 : FPosition) + 1);
}

// A UTF-8 character set counts as well, because Read and Write then exchange UTF-16 with the
// client. Sizes and positions rely on two bytes per unit.
bool TLOBLocator::IsUTF16() const
{
    return IsUTF16CharSet(FCharSetID) || IsUTF8CharSet(FCharSetID);
}

// ---- state -----------------------------------------------------------------------------------------------------

void TLOBLocator::CheckNilLOB()
{
    CheckSession();
    if (PLOB && !*PLOB)
        OCICall(OCIObjectNew(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCISvcCtx *>(Svc()),
                             OCITypeCode(FLOBType), nullptr, nullptr, OCI_DURATION_SESSION, 1, PLOB));
}

bool TLOBLocator::IsInit()
{
    CheckNilLOB();
    boolean Flag = 0;
    OCICall(OCILobLocatorIsInit(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp),
                                static_cast<OCILobLocator *>(Locator()), &Flag));
    return Flag != 0;
}

// A null indicator, where there is one, decides first. Otherwise an uninitialised locator is null;
// an empty LOB is initialised and therefore not null.
bool TLOBLocator::IsNull()
{
    if (NullStruct && *NullStruct != 0)
        return true;
    return !IsInit();
}

// Brings the null indicator into line with the locator, 0 for a value and -1 for null, and tells
// the owning object that its attribute changed.
void TLOBLocator::LOBModified()
{
    if (NullStruct)
        *NullStruct = IsInit() ? 0 : -1;
    if (Owner)
        Owner->AttrModified(OwnerAttrName);
}

bool TLOBLocator::Temporary()
{
    boolean Flag = 0;
    OCICall(OCILobIsTemporary(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp),
                              static_cast<OCILobLocator *>(Locator()), &Flag));
    return Flag != 0;
}

// Makes the value null, not empty. The locator is replaced in the way it was obtained: an
// attribute of an object through the object cache, any other as a descriptor.
void TLOBLocator::Clear()
{
    CheckSession();
    if (Owner) {
        // The instance's slot: a fresh, uninitialised locator of the object cache.
        if (*PLOB)
            OCICall(OCIObjectFree(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), *PLOB, 0));
        *PLOB = nullptr;
        CheckNilLOB();
    } else {
        if (*PLOB)
            OCICall(OCIDescriptorFree(*PLOB, ub4(LOBDType)));
        *PLOB = nullptr;
        OCICall(OCIDescriptorAlloc(Env(), PLOB, ub4(LOBDType), 0, nullptr));
    }
    LOBModified();
    // Set once more by hand, because LOBModified goes by the locator's state and the result of
    // Clear has to be null in each case.
    if (NullStruct)
        *NullStruct = -1;
}

void TLOBLocator::SetEmpty()
{
    CheckSession();
    FSession->ForgetTransactionState();
    Clear();
    // This attribute makes the descriptor an empty LOB, with length 0 instead of null.
    if (!Owner) {
        ub4 Zero = 0;
        OCICall(OCIAttrSet(*PLOB, OCI_DTYPE_LOB, &Zero, 4, OCI_ATTR_LOBEMPTY, static_cast<OCIError *>(errhp)));
    }
    // Clear left the indicator at -1; this call sets it to 0 once the locator is initialised.
    LOBModified();
}

// Copies the locator, not the contents: for a stored LOB both objects then lead to the same data.
// A null source makes this one null too. The position restarts at 0.
void TLOBLocator::Assign(TLOBLocator *Source)
{
    CheckAssign(Source, QStringLiteral("TLOBLocator"));
    CheckSession();
    FSession->ForgetTransactionState();
    if (Source->IsNull()) {
        Clear();
    } else {
        OCICall(OCILobAssign(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp),
                             static_cast<OCILobLocator *>(Source->Locator()), reinterpret_cast<OCILobLocator **>(PLOB)));
    }
    FLOBType = Source->FLOBType;
    LOBDType = Source->LOBDType;
    FPosition = 0;
    LOBModified();
}

// ---- stream ----------------------------------------------------------------------------------------------------

qint64 TLOBLocator::Read(void *Buffer, qint64 Count)
{
    // A null LOB reads as 0 bytes and the buffer is left untouched.
    if (Count <= 0 || IsNull())
        return 0;
    return Monitored(QStringLiteral("LOB.Read(") + QString::number(Count) + QStringLiteral(")"), [&]() -> qint64 {
        FSession->ForgetTransactionState();
        const bool Wide = IsUTF16();
        ub4 Amt = Amount(Count);
        ub2 Csid = FCharSetID;
        const ub4 Offset = OCIOffset();
        if (FLOBType == 112) {
            if (Wide) {
                // Here the amount counts characters while the buffer length passed below stays in
                // bytes: a Count of 10 asks for 5 characters.
                Amt = Amount(Count / 2);
            } else {
                // The amount that comes back can count characters, which does not tell how many
                // bytes arrived. Zeros laid down beforehand let the end of the text be found
                // afterwards.
                std::memset(Buffer, 0, std::size_t(Count));
            }
            // The client converts UTF-8 text to UTF-16 on the way, so the buffer matches the
            // two-byte units that FPosition is counted in.
            if (IsUTF8CharSet(Csid))
                Csid = OCI_UTF16ID;
        }
        OCICall(OCILobRead(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                           static_cast<OCILobLocator *>(Locator()), &Amt, Offset, Buffer, Amount(Count), nullptr, nullptr,
                           Csid, FCharSetForm));
        qint64 Done = Amt;
        if (FLOBType == 112) {
            if (Wide) {
                Done = qint64(Amt) * 2; // the bytes of the characters read
            } else if (qint64(Amt) != Count) {
                // With Count 10 and three characters of two bytes, Amt is 3 while bytes 0 to 5 are
                // filled. The scan steps back over the zeros from byte 9 and stops with Done at 6.
                const auto *P = static_cast<const unsigned char *>(Buffer);
                Done = Count;
                while (Done > 0 && P[Done - 1] == 0)
                    --Done;
            } else {
                Done = Count;
            }
        }
        FPosition += Done;
        return Done;
    });
}

// Sends the buffer in a single piece at the current position and then moves on by Count bytes. A
// Count of 0 or less is returned as it came, without a client call.
qint64 TLOBLocator::Write(const void *Buffer, qint64 Count)
{
    if (Count <= 0)
        return Count;
    Monitored(QStringLiteral("LOB.Write(") + QString::number(Count) + QStringLiteral(")"), [&] {
        CheckSession();
        FSession->ForgetTransactionState();
        const bool Wide = IsUTF16();
        ub4 Amt = Wide ? Amount(Count / 2) : Amount(Count);
        const ub4 Offset = OCIOffset();
        ub2 Csid = FCharSetID;
        if (IsUTF8CharSet(Csid))
            Csid = OCI_UTF16ID;
        OCICall(OCILobWrite(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                            static_cast<OCILobLocator *>(Locator()), &Amt, Offset, const_cast<void *>(Buffer), Amount(Count),
                            OCI_ONE_PIECE, nullptr, nullptr, Csid, FCharSetForm));
        FPosition += Count;
        // Without buffering the data has already gone out, so FlushBuffer would have nothing to
        // do.
        if (FBuffering)
            Modified = true;
    });
    return Count;
}

// Positions are bytes and are not checked against the length: from the end of a 10-byte LOB, -2
// gives 8. Seeking from the end costs a length call to the client.
qint64 TLOBLocator::Seek(qint64 Offset, TSeekOrigin Origin)
{
    switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition += Offset; break;
    case soEnd: FPosition = Offset + GetLength(); break;
    }
    return FPosition;
}

qint64 TLOBLocator::GetLength()
{
    if (IsNull())
        return 0;
    return Monitored(QStringLiteral("LOB.Length"), [&]() -> qint64 {
        ub4 Length = 0;
        OCICall(OCILobGetLength(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                                static_cast<OCILobLocator *>(Locator()), &Length));
        // The client reports characters for a CLOB: 5 characters are 10 bytes in UTF-16 mode,
        // which keeps the result comparable with FPosition.
        return IsUTF16() ? qint64(Length) * 2 : qint64(Length);
    });
}

qint64 TLOBLocator::GetSize()
{
    return GetLength();
}

// Shrinking trims and leaves the position alone. Growing writes one last unit and leaves the
// position at NewSize: from 4 to 10 bytes in UTF-16 mode it seeks to 8 and writes 2. The client
// fills the gap before it.
void TLOBLocator::SetSize(qint64 NewSize)
{
    const qint64 Current = GetLength();
    if (NewSize < Current) {
        Monitored(QStringLiteral("LOB.SetSize"), [&] {
            FSession->ForgetTransactionState();
            OCICall(OCILobTrim(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                               static_cast<OCILobLocator *>(Locator()), Amount(IsUTF16() ? NewSize / 2 : NewSize)));
        });
    } else if (NewSize > Current) {
        // A blank (CLOB) or a zero byte (BLOB) as the last unit; in UTF-16 mode the unit is a
        // character of two bytes.
        if (IsUTF16()) {
            const char16_t Blank = u' ';
            Seek(NewSize - 2, soBeginning);
            Write(&Blank, 2);
        } else {
            const char Last = FLOBType == 112 ? ' ' : '\0';
            Seek(NewSize - 1, soBeginning);
            Write(&Last, 1);
        }
    }
}

// Cuts the LOB off at the current position. The text setters and LoadFromFile end with it, so that
// a shorter new value leaves no tail of the old one.
void TLOBLocator::Trim()
{
    SetSize(FPosition);
}

// Blanks out data from the current position without shortening the LOB or moving the position.
// Length reaches the client unconverted, so for a CLOB it counts characters, as does the result.
int TLOBLocator::Erase(int Length)
{
    return Monitored(QStringLiteral("LOB.Erase"), [&]() -> int {
        CheckSession();
        FSession->ForgetTransactionState();
        ub4 Amt = Amount(Length);
        OCICall(OCILobErase(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                            static_cast<OCILobLocator *>(Locator()), &Amt, OCIOffset()));
        return int(Amt);
    });
}

// Copies from the source's position to this one's and moves neither. Length is in the client's
// units: characters for a CLOB, bytes for a BLOB.
void TLOBLocator::Copy(TLOBLocator *Source, int Length)
{
    CheckAssign(Source, QStringLiteral("TLOBLocator"));
    Monitored(QStringLiteral("LOB.Copy"), [&] {
        CheckSession();
        FSession->ForgetTransactionState();
        OCICall(OCILobCopy(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                           static_cast<OCILobLocator *>(Locator()), static_cast<OCILobLocator *>(Source->Locator()),
                           Amount(Length), OCIOffset(), Source->OCIOffset()));
    });
}

// The client adds at the end of this LOB, wherever FPosition stands.
void TLOBLocator::Append(TLOBLocator *Source)
{
    CheckAssign(Source, QStringLiteral("TLOBLocator"));
    Monitored(QStringLiteral("LOB.Append"), [&] {
        CheckSession();
        FSession->ForgetTransactionState();
        OCICall(OCILobAppend(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                             static_cast<OCILobLocator *>(Locator()), static_cast<OCILobLocator *>(Source->Locator())));
    });
}

// ---- buffering -------------------------------------------------------------------------------------------------

void TLOBLocator::SetBuffering(bool Value)
{
    if (Value == FBuffering)
        return;
    if (Value) {
        OCICall(OCILobEnableBuffering(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                                      static_cast<OCILobLocator *>(Locator())));
    } else {
        // Disabling does not write the buffer out by itself, so pending writes have to be flushed
        // first. FBuffering changes last and keeps its old value if a call fails.
        FlushBuffer();
        OCICall(OCILobDisableBuffering(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                                       static_cast<OCILobLocator *>(Locator())));
    }
    FBuffering = Value;
}

void TLOBLocator::FlushBuffer()
{
    if (!FBuffering || !Modified)
        return;
    Monitored(QStringLiteral("LOB.FlushBuffer"), [&] { InternalFlushBuffer(); });
}

void TLOBLocator::InternalFlushBuffer()
{
    CheckSession();
    FSession->ForgetTransactionState();
    // The buffer pages are kept for further use, as buffering goes on after the flush.
    OCICall(OCILobFlushBuffer(static_cast<OCISvcCtx *>(Svc()), static_cast<OCIError *>(errhp),
                              static_cast<OCILobLocator *>(Locator()), OCI_LOB_BUFFER_NOFREE));
    Modified = false;
}

// ---- text ------------------------------------------------------------------------------------------------------

QString TLOBLocator::GetString(qint64 ASize)
{
    // ASize counts characters, so room is made for the widest case: 100 characters at 3 bytes each
    // need 300. The surplus is cut off after reading. A BLOB takes one byte each.
    const int PerChar = FLOBType == 112 ? std::max(FSession ? FSession->GetBytesPerCharacter() : 1, 1) : 1;
    QByteArray Bytes(qsizetype(ASize * PerChar), '\0');
    Seek(0, soBeginning);
    const qint64 Got = Bytes.isEmpty() ? 0 : Read(Bytes.data(), Bytes.size());
    Bytes.truncate(qsizetype(Got));
    const QString Text = FromAnsi(Bytes);
    return FLOBType == 112 ? AddCR(Text, FSession) : Text;
}

QString TLOBLocator::GetWideString(qint64 ASize)
{
    // ASize is in bytes here, unlike in GetString: 10 bytes make 5 characters.
    QString Text(qsizetype(ASize / 2), QChar(0));
    Seek(0, soBeginning);
    const qint64 Got = Text.isEmpty() ? 0 : Read(Text.data(), qint64(Text.size()) * 2);
    Text.truncate(qsizetype(Got / 2));
    // Swapped before line ends are added; SetAsWideString does the reverse, removing them first
    // and swapping last. The line-end functions thus see the text in the same form both ways.
    SwapWideString(Text, FCharSetID);
    return FLOBType == 112 ? AddCRW(Text, FSession) : Text;
}

// AsString and AsWideString call each other, but the same test sends each value one way only, so
// there is no endless recursion. The two setters work alike.
QString TLOBLocator::AsString()
{
    if (IsUTF16())
        return AsWideString();
    return GetString(GetSize());
}

QString TLOBLocator::AsWideString()
{
    if (IsUTF16())
        return GetWideString(GetSize());
    return AsString();
}

void TLOBLocator::SetAsString(const QString &Value)
{
    if (IsUTF16())
        return SetAsWideString(Value);
    Seek(0, soBeginning);
    // Line ends are adapted for a CLOB only; in a BLOB each byte has to stay as given.
    const QByteArray Bytes = ToAnsi(FLOBType == 112 ? RemoveCR(Value, FSession) : Value);
    Write(Bytes.constData(), Bytes.size());
    // An empty value writes nothing, which leaves the position at 0, and this call then empties
    // the LOB.
    Trim();
}

void TLOBLocator::SetAsWideString(const QString &Value)
{
    if (!IsUTF16())
        return SetAsString(Value);
    QString Text = RemoveCRW(Value, FSession);
    Seek(0, soBeginning);
    SwapWideString(Text, FCharSetID);
    Write(Text.constData(), qint64(Text.size()) * 2);
    Trim();
}

// Changes no data. The form is passed along by later reads, writes and binds, so it has to match
// the LOB the locator stands for.
void TLOBLocator::SetNCLOB(bool Value)
{
    if (FLOBType != 112)
        throw Exception(QStringLiteral("NCLOB property only applicable for CLOB"));
    FCharSetForm = Value ? 2 : 1;
}

// ---- files -----------------------------------------------------------------------------------------------------

void TLOBLocator::LoadFromFile(const QString &FileName)
{
    Seek(0, soBeginning);
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    const qint64 Size = File.Size();
    // CopyFrom moves the whole file in pieces; 1 MiB each.
    std::vector<char> Piece(std::size_t(std::min<qint64>(std::max<qint64>(Size, 1), cFilePiece)));
    // A file of 2.5 MiB goes in pieces of 1, 1 and 0.5 MiB. An empty file skips the loop, and Trim
    // below then empties the LOB.
    for (qint64 Left = Size; Left > 0;) {
        const qint64 N = std::min<qint64>(Left, qint64(Piece.size()));
        File.ReadBuffer(Piece.data(), N);
        WriteBuffer(Piece.data(), N);
        Left -= N;
    }
    Trim();
}

void TLOBLocator::SaveToFile(const QString &FileName)
{
    Seek(0, soBeginning);
    // Asked before the file is created, so a failing client call here leaves an existing file as
    // it was.
    const qint64 Size = GetSize();
    TFileStream File(FileName, fmCreate);
    std::vector<char> Piece(std::size_t(std::min<qint64>(std::max<qint64>(Size, 1), cFilePiece)));
    for (qint64 Left = Size; Left > 0;) {
        const qint64 N = std::min<qint64>(Left, qint64(Piece.size()));
        ReadBuffer(Piece.data(), N);
        File.WriteBuffer(Piece.data(), N);
        Left -= N;
    }
}

// Guards the operations that apply to file locators; for others it raises an error naming the
// operation and the kind of LOB.
void TLOBLocator::CheckType(int DType, const QString &Operation) const
{
    if (LOBDType == DType)
        return;
    const QString Kind = FLOBType == 112 ? QStringLiteral("CLOB") : FLOBType == 113 ? QStringLiteral("BLOB")
                                                                                      : QStringLiteral("<Unknown LOB>");
    throw Exception(Operation + QStringLiteral(" not allowed for ") + Kind);
}

QString TLOBLocator::Filename()
{
    CheckType(OCI_DTYPE_FILE, QStringLiteral("Filename"));
    return QString();
}

void TLOBLocator::SetFilename(const QString &)
{
    CheckNilLOB();
    CheckType(OCI_DTYPE_FILE, QStringLiteral("Filename"));
}

QString TLOBLocator::Directory()
{
    CheckType(OCI_DTYPE_FILE, QStringLiteral("Directory"));
    return QString();
}

void TLOBLocator::SetDirectory(const QString &)
{
    CheckNilLOB();
    CheckType(OCI_DTYPE_FILE, QStringLiteral("Directory"));
}

bool TLOBLocator::FileExists()
{
    CheckType(OCI_DTYPE_FILE, QStringLiteral("FileExists"));
    return false;
}

// ---- the value of a query's column or variable --------------------------------------------------------------------

void TLOBLocator::FollowSlot(TFieldData &Column, int Row)
{
    // Pending writes belong to the locator PLOB points at now, so they are flushed before it moves
    // to another row.
    if (FBuffering) {
        FlushBuffer();
        SetBuffering(false);
    }
    FPosition = 0;
    // With a BufferSize of 8, row 3 starts at byte 24. Nothing is copied: the column's buffer has
    // to stay in place while the object follows it, and likewise the indicators.
    PLOB = reinterpret_cast<void **>(Column.buf.data() + qsizetype(Row) * Column.BufferSize);
    // Without indicators IsNull goes by the locator's state alone.
    NullStruct = Column.ind.empty() ? nullptr : &Column.ind[std::size_t(Row)];
}

void TLOBLocator::Rewind()
{
    FPosition = 0;
}

// Null and empty LOBs both come back as Unassigned, so a caller that must tell them apart needs
// IsNull. A CLOB gives text and a BLOB gives bytes.
Variant TLOBLocator::WholeValue()
{
    if (IsNull())
        return Unassigned();
    const qint64 Size = GetSize();
    if (Size == 0)
        return Unassigned();
    if (FLOBType == 112)
        return Variant(AsString());
    QByteArray Bytes(qsizetype(Size), '\0');
    Seek(0, soBeginning);
    // Cut down to what actually arrived, so that no zeros of the prepared array pass as data.
    Bytes.truncate(qsizetype(Read(Bytes.data(), Size)));
    return Variant::FromBytes(Bytes);
}

QString TLOBLocator::AsText()
{
    return IsNull() ? QString() : AsString();
}

// Hands out the address of the locator pointer, not the locator, so the object has to outlive the
// execution that uses it. The indicator tells the client -1 for a null LOB.
void *TLOBLocator::BindAddress(int16_t &Indicator)
{
    CheckSession();
    Indicator = IsNull() ? -1 : 0;
    return PLOB;
}

// Form 1 is the default and needs no call. A national CLOB must be marked on the bind handle, or
// it would be bound in the database character set.
sword TLOBLocator::AfterBind(void *BindHandle, void *ErrorHandle)
{
    if (FCharSetForm != 2)
        return OCI_SUCCESS;
    ub1 Form = FCharSetForm;
    return OCIAttrSet(BindHandle, OCI_HTYPE_BIND, &Form, 1, OCI_ATTR_CHARSET_FORM, static_cast<OCIError *>(ErrorHandle));
}

void TLOBLocator::AfterExecute(int16_t &)
{
}

// ---- registration with the query --------------------------------------------------------------------------------

namespace {

// Three functions that let a query handle object, reference and LOB columns: the first creates the
// value object for a column, the second completes its define step, the third checks an object
// assigned to a variable.
const TOracleSlotValueClasses ValueClasses{
    [](TOracleQuery &Query, TFieldData &Column) -> std::unique_ptr<TObject> {
        if (Column.TypeOfData == 108) {
            TOracleSession *S = Query.Session();
            void *TDO = nullptr, *RefTDO = nullptr;
            // An object column needs its type descriptor before rows can be defined, and a type
            // that cannot be found makes the column unsupported.
            if (TDOByName(S, S->ErrorHandle(), Column.TypeName, TDO, RefTDO) != OCI_SUCCESS)
                throw Exception(QStringLiteral("Unsupported variable type for ") + Column.ColumnName());
            Column.SetTDO(TDO, RefTDO, S->EnvHandle(), S->ErrorHandle());
            // Compared without regard to case, as the name may be spelt either way. This type gets
            // its own class; other object types share TOracleObject.
            if (Column.TypeName.compare(QStringLiteral("SYS.XMLTYPE"), Qt::CaseInsensitive) == 0)
                return TXMLType::CreateForColumn(S, Query.MonID(), Column.ColumnName());
            return TOracleObject::CreateForColumn(S, Query.MonID(), Column.ColumnName());
        }
        if (Column.TypeOfData == 110) {
            TOracleSession *S = Query.Session();
            Column.SetTDO(nullptr, nullptr, S->EnvHandle(), S->ErrorHandle());
            return TOracleReference::CreateWithTDO(S, nullptr, Column.TypeName, Query.MonID(), Column.ColumnName());
        }
        if (Column.TypeOfData != 112 && Column.TypeOfData != 113)
            throw Exception(QStringLiteral("Unsupported variable type for ") + Column.ColumnName());
        // A CLOB column of form 2 becomes -112, which the constructor turns back into 112 with the
        // national form.
        const int Type = Column.TypeOfData == 112 && Column.CharSetForm == 2 ? -112 : Column.TypeOfData;
        auto L = std::make_unique<TLOBLocator>(Query.Session(), Type);
        L->SetParentMonID(Query.MonID());
        L->SetName(Column.ColumnName());
        return L;
    },
    [](TOracleQuery &Query, TFieldData &Column, void *DefineHandle) -> sword {
        // References and objects need this extra define call, which ties the column to its buffer;
        // objects also pass their null structures. For LOB columns nothing is added and success is
        // returned.
        if (Column.BufferType == 110)
            return OCIDefineObject(static_cast<OCIDefine *>(DefineHandle), static_cast<OCIError *>(Query.QueryErrorHandle()),
                                   nullptr, reinterpret_cast<void **>(Column.buf.data()), nullptr, nullptr, nullptr);
        if (Column.BufferType != 108)
            return OCI_SUCCESS;
        return OCIDefineObject(static_cast<OCIDefine *>(DefineHandle), static_cast<OCIError *>(Query.QueryErrorHandle()),
                               static_cast<OCIType *>(Column.TDO), reinterpret_cast<void **>(Column.buf.data()), nullptr,
                               Column.NullStructs.data(), nullptr);
    },
    [](int BufferType, THandledObject *Object, const QString &Name) -> QString {
        // An empty result means the object is acceptable; otherwise the text is the error message.
        // A null object passes for each supported type.
        if (BufferType == 108)
            return !Object || dynamic_cast<TOracleObject *>(Object) ? QString()
                                                                    : QStringLiteral("Assign TOracleObject instance to variable ") + Name;
        if (BufferType == 110)
            return !Object || dynamic_cast<TOracleReference *>(Object)
                       ? QString()
                       : QStringLiteral("Assign TOracleReference instance to variable ") + Name;
        if (BufferType != 112 && BufferType != 113)
            return QStringLiteral("Unsupported variable type for ") + Name;
        if (Object && !dynamic_cast<TLOBLocator *>(Object))
            return QStringLiteral("Assign TLOBLocator instance to variable ") + Name;
        return QString();
    },
};

// Runs during static initialisation, so the table is normally in place before main starts.
const bool Registered = [] {
    SetOracleSlotValueClasses(&ValueClasses);
    return true;
}();

} // namespace

// Registers the same table on request. When the code sits in a static library, a call from outside
// also makes the linker take this object file in, without which the initialiser above might not be
// there to run.
void RegisterOracleValueClasses()
{
    (void)Registered;
    SetOracleSlotValueClasses(&ValueClasses);
}
