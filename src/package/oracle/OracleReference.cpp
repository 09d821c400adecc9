// References: a REF of the object cache, its hexadecimal form, its null state and the pin of
// the object it names.
#include "package/oracle/OracleReference.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleObject.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleTypes.h"
#include "platform/Exceptions.h"

using namespace OracleCI;

TOracleReference::TOracleReference(TOracleSession *ASession, const QString &ATypeName)
{
    CheckNet8(ASession, QStringLiteral("A TOracleReference instance"));
    if (ATypeName.isEmpty())
        throw Exception(QStringLiteral("You must supply an object type"));
    // No type descriptor is at hand, so Init looks it up by name; that is why an empty name is
    // refused above.
    Init(ASession, nullptr, ATypeName, 0, QString());
}

std::unique_ptr<TOracleReference> TOracleReference::CreateWithTDO(TOracleSession *ASession, void *ARefTDO,
                                                                  const QString &ATypeName, int AParentMonID,
                                                                  const QString &AName)
{
    // For callers that already hold a REF to the type descriptor. If Init throws, R's destructor
    // calls Release a second time, which then finds no session and frees nothing.
    std::unique_ptr<TOracleReference> R(new TOracleReference());
    R->Init(ASession, ARefTDO, ATypeName, AParentMonID, AName);
    return R;
}

void TOracleReference::Init(TOracleSession *ASession, void *ARefTDO, const QString &ATypeName, int AParentMonID,
                            const QString &AName)
{
    // Checked before the reference enters the session's list, so a failure here leaves nothing to
    // undo.
    if (!ASession || !ASession->Connected())
        throw Exception(QStringLiteral("Not logged on"));
    FSession = ASession;
    FSession->References.Add(this);
    // The other methods reach the REF through PRef. It points at the reference's own FRef until
    // FollowSlot turns it to a row of a column.
    PRef = &FRef;
    FParentMonID = AParentMonID;
    FName = AName;
    try {
        Monitored(QStringLiteral("Reference.Create") +
                      (ATypeName.isEmpty() ? QString() : QStringLiteral("('") + ATypeName + QStringLiteral("')")),
                  [&] {
                      auto *E = static_cast<OCIEnv *>(FSession->EnvHandle());
                      // The error handle comes first, because the calls below report their errors
                      // through it.
                      OCICall(OCIHandleAlloc(E, &errhp, OCI_HTYPE_ERROR, 0, nullptr));
                      auto *Err = static_cast<OCIError *>(errhp);
                      auto *Svc = static_cast<OCISvcCtx *>(FSession->SvcHandle());
                      OCICall(OCIObjectNew(E, Err, Svc, OCI_TYPECODE_REF, nullptr, nullptr, OCI_DURATION_SESSION, 1, &FRef));
                      if (ARefTDO) {
                          // The caller's REF is copied into one of our own, so Release can free
                          // RefTDO without touching the caller's.
                          OCICall(OCIObjectNew(E, Err, Svc, OCI_TYPECODE_REF, nullptr, nullptr, OCI_DURATION_SESSION, 1, &RefTDO));
                          OCICall(OCIRefAssign(E, Err, static_cast<OCIRef *>(ARefTDO), reinterpret_cast<OCIRef **>(&RefTDO)));
                          OCICall(OCIObjectPin(E, Err, static_cast<OCIRef *>(RefTDO), nullptr, OCI_PIN_ANY, OCI_DURATION_SESSION,
                                               OCI_LOCK_NONE, &TDO));
                      } else {
                          OCICall(TDOByName(FSession, errhp, ATypeName, TDO, RefTDO));
                      }
                      FTypeName = ATypeName;
                  });
    } catch (...) {
        // When a constructor throws, its destructor does not run, so whatever was allocated so far
        // must be freed here.
        Release();
        throw;
    }
}

TOracleReference::~TOracleReference()
{
    Release();
}

void TOracleReference::Release()
{
    // Reached on a second call or after SessionDestroyed, when there are no handles left to free.
    if (!FSession) {
        AnnounceRemoval();
        return;
    }
    auto *E = static_cast<OCIEnv *>(FSession->EnvHandle());
    auto *Err = static_cast<OCIError *>(errhp);
    // Init may have failed halfway, so each handle is tested. FRef is freed, not *PRef, as a
    // followed slot belongs to the column. The descriptor is unpinned before its REF goes, and the
    // error handle is last because the calls before it use it.
    if (FRef)
        OCIObjectFree(E, Err, FRef, 0);
    if (TDO)
        OCIObjectUnpin(E, Err, TDO);
    if (RefTDO)
        OCIObjectFree(E, Err, RefTDO, 0);
    if (errhp)
        OCIHandleFree(errhp, OCI_HTYPE_ERROR);
    FSession->References.Remove(this);
    FSession = nullptr;
    AnnounceRemoval();
}

void TOracleReference::AnnounceRemoval()
{
    // This runs inside the destructor, where an escaping exception would end the program.
    try {
        SendToMonitor(false, true);
    } catch (...) {
    }
}

void TOracleReference::SessionDestroyed()
{
    FSession = nullptr;
    // The handles are dropped without being freed, because the session they were used with is
    // gone. With FSession null a later Release takes its short road.
    FRef = TDO = RefTDO = errhp = nullptr;
    // PRef may still point into a column's buffer.
    PRef = &FRef;
}

void TOracleReference::CheckSession() const
{
    // CheckNet8 is relied on to throw for a null session: Env dereferences FSession straight after
    // this check.
    if (!FSession)
        CheckNet8(nullptr, QStringLiteral("A TOracleReference instance"));
}

void *TOracleReference::Env() const
{
    CheckSession();
    return FSession->EnvHandle();
}

void TOracleReference::OCICall(sword Status)
{
    // The same text as objects: the two share their handling.
    if (Status == OCI_INVALID_HANDLE)
        throw Exception(QStringLiteral("TOracleObject: Invalid handle"));
    // Other statuses, such as success with information, pass without an exception.
    if (Status == OCI_ERROR)
        throw EOracleError(FSession, errhp, this);
}

int TOracleReference::MonID()
{
    // The id is drawn on first use, 0 meaning none yet. An unnamed reference takes its name from
    // it, for example OracleReference7 for id 7.
    if (FMonID == 0) {
        FMonID = GetNewMonID();
        if (FName.isEmpty())
            FName = QStringLiteral("OracleReference") + QString::number(FMonID);
    }
    return FMonID;
}

void TOracleReference::SendToMonitor(bool Creation, bool Signal)
{
    if (FMonitor.Announce(Creation, Signal))
        AddMonObject(Creation, ckReference, MonID(), FParentMonID, this, FSession, nullptr, Signal);
}

// Its activities are reported as the object's.
void TOracleReference::SendStartActivity(const QString &Description)
{
    // The reference is announced before its activity, so that the monitor knows the id the
    // activity carries.
    SendToMonitor(true, true);
    FMonitor.Start(ckObject, FSession, MonID(), FParentMonID, this, Description);
}

void TOracleReference::SendEndActivity(const QString &ResultMessage)
{
    // An end without a start is not sent.
    if (!FMonitor.Started())
        return;
    SendToMonitor(true, true);
    FMonitor.End(ckObject, FSession, MonID(), FParentMonID, this, ResultMessage);
}

template <typename TBody>
auto TOracleReference::Monitored(const QString &Description, TBody &&Body) -> decltype(Body())
{
    return RunMonitored(
        Description, [&](const QString &D) { SendStartActivity(D); },
        [&](const QString &Result) { SendEndActivity(Result); }, std::forward<TBody>(Body));
}

bool TOracleReference::RefIsNull()
{
    return OCIRefIsNull(static_cast<OCIEnv *>(Env()), static_cast<OCIRef *>(*PRef)) != 0;
}

bool TOracleReference::IsNull()
{
    // With a column slot the indicator decides first: a nonzero value means null whatever the REF
    // holds. With 0, or without an indicator, the REF itself is asked.
    if (NullStruct && *NullStruct != 0)
        return true;
    return RefIsNull();
}

// SetHex, Clear and Assign end here. The indicator must follow the new REF, or IsNull would go on
// answering from the old state, and an owning object must learn that its attribute changed.
void TOracleReference::RefModified()
{
    if (NullStruct)
        *NullStruct = RefIsNull() ? -1 : 0;
    if (Owner)
        Owner->AttrModified(OwnerAttrName);
}

QString TOracleReference::Hex()
{
    auto *E = static_cast<OCIEnv *>(Env());
    // Length goes in as the size of the buffer and comes back as the number of characters written,
    // hence the truncate below.
    ub4 Length = OCIRefHexSize(E, static_cast<OCIRef *>(*PRef));
    QByteArray Buffer(qsizetype(Length), '\0');
    OCICall(OCIRefToHex(E, static_cast<OCIError *>(errhp), static_cast<OCIRef *>(*PRef),
                        reinterpret_cast<OraText *>(Buffer.data()), &Length));
    Buffer.truncate(qsizetype(Length));
    return QString::fromLatin1(Buffer);
}

void TOracleReference::SetHex(const QString &Value)
{
    const QByteArray Text = Value.toLatin1();
    OCICall(OCIRefFromHex(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCISvcCtx *>(FSession->SvcHandle()),
                          reinterpret_cast<const OraText *>(Text.constData()), ub4(Text.size()), reinterpret_cast<OCIRef **>(PRef)));
    RefModified();
}

void TOracleReference::Clear()
{
    OCIRefClear(static_cast<OCIEnv *>(Env()), static_cast<OCIRef *>(*PRef));
    RefModified();
}

void TOracleReference::Assign(TOracleReference *Source)
{
    CheckAssign(Source, QStringLiteral("TOracleReference"));
    // IsNull also respects the source's indicator, which OCIRefAssign does not see. A source that
    // is null by its indicator alone therefore clears this REF instead of copying leftover
    // contents.
    if (Source->IsNull())
        OCIRefClear(static_cast<OCIEnv *>(Env()), static_cast<OCIRef *>(*PRef));
    else
        OCICall(OCIRefAssign(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIRef *>(*Source->PRef),
                             reinterpret_cast<OCIRef **>(PRef)));
    RefModified();
}

std::unique_ptr<TOracleObject> TOracleReference::Pin(int PinOption, int LockOption)
{
    // A null REF names no object, so the result is null. This comes before the options are looked
    // at, so a wrong option goes unnoticed then.
    if (IsNull())
        return nullptr;
    OCIPinOpt Pin = OCI_PIN_ANY;
    switch (PinOption) {
    case poAny: Pin = OCI_PIN_ANY; break;
    case poLatest: Pin = OCI_PIN_LATEST; break;
    case poRecent: Pin = OCI_PIN_RECENT; break;
    default: throw Exception(QStringLiteral("Unexpected PinOption"));
    }
    OCILockOpt Lock = OCI_LOCK_NONE;
    switch (LockOption) {
    case plNone: Lock = OCI_LOCK_NONE; break;
    case plExclusive: Lock = OCI_LOCK_X; break;
    default: throw Exception(QStringLiteral("Unexpected PinLockOption"));
    }
    void *Instance = nullptr;
    Monitored(QStringLiteral("Reference.Pin"), [&] {
        // A pin with plExclusive locks the row and so can open a transaction; what the session
        // remembered about its transaction state may no longer hold.
        FSession->ForgetTransactionState();
        OCICall(OCIObjectPin(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIRef *>(*PRef), nullptr,
                             Pin, OCI_DURATION_SESSION, Lock, &Instance));
    });
    auto Object = TOracleObject::CreateUnbound(FSession, MonID(), QStringLiteral("PinnedObject"));
    Object->SetInstance(Instance, nullptr, RefTDO, FTypeName);
    Object->Pinned = true; // persistent: it unpins its instance when it goes
    return Object;
}

// ---- a query's column or variable -------------------------------------------------------------------------------

void TOracleReference::FollowSlot(TFieldData &Column, int Row)
{
    // The whole element must lie inside the buffer: with BufferSize 8, row 2 starts at byte 16 and
    // needs 24 bytes. For a row out of range the reference stays on its former target.
    if (Row < 0 || Row >= Column.cache || Column.buf.size() < qsizetype(Row + 1) * Column.BufferSize)
        return;
    // Nothing is copied. PRef points into the column's buffer, so changes made here land in the
    // row, and the slot must be followed again once that buffer moves.
    PRef = reinterpret_cast<void **>(Column.buf.data() + qsizetype(Row) * Column.BufferSize);
    NullStruct = std::size_t(Row) < Column.ind.size() ? &Column.ind[std::size_t(Row)] : nullptr;
}

Variant TOracleReference::WholeValue()
{
    // Null gives an empty Variant, so the caller can tell it from a hexadecimal text.
    return IsNull() ? Variant() : Variant(Hex());
}

QString TOracleReference::AsText()
{
    return IsNull() ? QString() : Hex();
}

void *TOracleReference::BindAddress(int16_t &Indicator)
{
    CheckSession();
    Indicator = IsNull() ? -1 : 0;
    // The address of the REF pointer is handed over, not the REF, so a statement can put another
    // REF in its place.
    return PRef;
}

sword TOracleReference::AfterBind(void *BindHandle, void *ErrorHandle)
{
    // A REF needs this second step after the ordinary bind, to tell OCI its type through TDO. The
    // status goes back to the caller unchecked.
    return OCIBindObject(static_cast<OCIBind *>(BindHandle), static_cast<OCIError *>(ErrorHandle), static_cast<OCIType *>(TDO), PRef,
                         nullptr, nullptr, nullptr);
}

void TOracleReference::AfterExecute(int16_t &Indicator)
{
    // The statement may have changed the null state, and IsNull looks at this indicator first. A
    // reference without one is judged by its REF alone.
    if (NullStruct)
        *NullStruct = Indicator;
}
