// Oracle object instances: the type described once into attribute items with their value and
// indicator offsets, the null state along dotted paths, attribute values converted between their
// slots and variants, and companion objects of embedded object attributes.
#include "package/oracle/OracleObject.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleLOB.h"
#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleReference.h"
#include "package/oracle/OracleXMLType.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleTypes.h"
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <cstring>

using namespace OracleCI;

namespace {

const QString cObjectClassText = QStringLiteral("A TOracleObject instance");
constexpr ub1 cOTypeName = 1;
constexpr ub1 cOTypeRef = 2;
constexpr ub4 cAttrNumTypeAttrs = 228;
constexpr ub4 cAttrListTypeAttrs = 229;
constexpr ub4 cAttrIsFinalType = 279;
constexpr int cNamedCollection = 122;
constexpr ub4 cAttrCollectionTypecode = 217;
constexpr ub4 cAttrCollectionElement = 227;

// Text of a describe attribute: at most 30 bytes, else a range error.
QString ShortName(const OraText *P, ub4 Size, bool Utf8)
{
    // The limit is checked before the bytes are copied: a size of 30 passes and 31 raises
    // ERangeError. Type, schema and attribute names all come through here, so a longer name stops
    // the whole description of the type instead of being cut.
    if (Size > 30)
        throw ERangeError(QStringLiteral("Name longer than 30 bytes"));
    const QByteArray Bytes(reinterpret_cast<const char *>(P), qsizetype(Size));
    return Utf8 ? QString::fromUtf8(Bytes) : QString::fromLatin1(Bytes);
}

} // namespace

// Each step runs only if the one before it succeeded, and the first failing status is what the
// caller gets back, to be raised through OCICall. On success RefTDO holds a reference of its own
// and TDO a pinned type descriptor, both for the session's duration. The caller owns them:
// Release() frees the reference and unpins the descriptor. RefTDO can already be set when a later
// step fails, so it has to be a field that the clean-up looks at.
sword TDOByName(TOracleSession *Session, void *ErrorHandle, const QString &TypeName, void *&TDO, void *&RefTDO)
{
    auto *Err = static_cast<OCIError *>(ErrorHandle);
    void *Describe = nullptr;
    sword Status = OCIHandleAlloc(Session->EnvHandle(), &Describe, OCI_HTYPE_DESCRIBE, 0, nullptr);
    if (Status != OCI_SUCCESS)
        return Status;
    // The lookup uses the upper-case name, so "scott.address" is described as "SCOTT.ADDRESS".
    QByteArray Name = TypeName.toUpper().toLatin1();
    Status = OCIDescribeAny(static_cast<OCISvcCtx *>(Session->SvcHandle()), Err, Name.data(), ub4(Name.size()), cOTypeName,
                            OCI_DEFAULT, OCI_PTYPE_TYPE, static_cast<OCIDescribe *>(Describe));
    void *Param = nullptr, *Ref = nullptr;
    if (Status == OCI_SUCCESS)
        Status = OCIAttrGet(Describe, OCI_HTYPE_DESCRIBE, &Param, nullptr, OCI_ATTR_PARAM, Err);
    if (Status == OCI_SUCCESS)
        Status = OCIAttrGet(Param, OCI_DTYPE_PARAM, &Ref, nullptr, OCI_ATTR_REF_TDO, Err);
    // The reference found by the describe call belongs to the describe handle, which is freed
    // below. It is therefore copied into a new reference object that outlives the handle.
    if (Status == OCI_SUCCESS)
        Status = OCIObjectNew(static_cast<OCIEnv *>(Session->EnvHandle()), Err, static_cast<OCISvcCtx *>(Session->SvcHandle()),
                              OCI_TYPECODE_REF, nullptr, nullptr, OCI_DURATION_SESSION, 1, &RefTDO);
    if (Status == OCI_SUCCESS)
        Status = OCIRefAssign(static_cast<OCIEnv *>(Session->EnvHandle()), Err, static_cast<OCIRef *>(Ref),
                              reinterpret_cast<OCIRef **>(&RefTDO));
    if (Status == OCI_SUCCESS)
        Status = OCIObjectPin(static_cast<OCIEnv *>(Session->EnvHandle()), Err, static_cast<OCIRef *>(RefTDO), nullptr,
                              OCI_PIN_ANY, OCI_DURATION_SESSION, OCI_LOCK_NONE, &TDO);
    OCIHandleFree(Describe, OCI_HTYPE_DESCRIBE);
    return Status;
}

// ---- TObjectAttribute -------------------------------------------------------------------------------------------

bool TObjectAttribute::IsUTF8() const
{
    return IsUTF8CharSet(FCharSetID);
}

bool TObjectAttribute::IsUTF16() const
{
    return IsUTF16CharSet(FCharSetID);
}

// An inline value is addressed by its slot: with ValueOffset 24 the result is the instance plus 24
// bytes. A collection, a type that is not final and an XMLType hold a pointer in the slot, and
// that pointer is the result, so it can be null. Either result belongs to the instance set at the
// time of the call and must be fetched again after SetInstance().
void *TObjectAttribute::ValuePtr() const
{
    char *Slot = static_cast<char *>(Owner->Instance()) + ValueOffset;
    if (FIsCollection || NotFinal || FTypeName == QStringLiteral("SYS.XMLTYPE")) {
        void *P = nullptr;
        std::memcpy(&P, Slot, sizeof P);
        return P;
    }
    return Slot;
}

// NullOffset counts bytes, not indicators, hence the detour over char. The first attribute has
// offset 2, because the indicator at 0 is the null state of the whole object.
int16_t *TObjectAttribute::NullPtr() const
{
    return reinterpret_cast<int16_t *>(reinterpret_cast<char *>(Owner->FNullStruct) + NullOffset);
}

// Each value other than zero counts as null, not just OCI_IND_NULL.
bool TObjectAttribute::IsNull() const
{
    return *NullPtr() != 0;
}

Variant TObjectAttribute::Value() const
{
    return Owner->InternalGetAttr(*this, ValuePtr(), NullPtr());
}

// A null attribute gives an empty string, so callers who must tell it from empty text have to ask
// IsNull(). A date shows its time only if it has one: 2.5 is formatted with "ddddd tt", 2.0 with
// "ddddd". Types outside the listed cases, such as LOBs, objects and references, raise.
QString TObjectAttribute::AsString() const
{
    if (IsNull())
        return QString();
    const Variant V = Value();
    switch (FDataType) {
    case 3: return QString::number(V.AsInteger());
    case 4: return FloatToStr(V.AsDouble());
    case 5: return V.AsString();
    case 12: {
        const TDateTime D = VarToDateTime(V);
        return FormatDateTime(Frac(D) != 0 ? QStringLiteral("ddddd tt") : QStringLiteral("ddddd"), D);
    }
    default: throw Exception(QStringLiteral("Cannot convert attribute ") + FName + QStringLiteral(" to a String"));
    }
}

// Text in a Unicode character set is returned as it was decoded. Everything else, numbers and
// dates included, takes the formatting of AsString().
QString TObjectAttribute::AsWideString() const
{
    if (IsNull())
        return QString();
    return (IsUTF8() || IsUTF16()) ? Value().AsString() : AsString();
}

// ---- life ----------------------------------------------------------------------------------------------------

void TOracleObject::Bind(TOracleSession *ASession, int AParentMonID, const QString &AName)
{
    FSession = ASession;
    FParentMonID = AParentMonID;
    FName = AName;
    FSession->Objects.Add(this);
    if (!FSession->Connected()) {
        // The object entered itself in the session's list just above, so it has to leave it before
        // raising. Otherwise the session would keep a pointer to an object that is never finished.
        // With FSession null, a later Release() also skips all calls on handles.
        FSession->Objects.Remove(this);
        FSession = nullptr;
        throw Exception(QStringLiteral("Not logged on"));
    }
    SendToMonitor(true, true);
    // The error handle comes first among the OCI objects, since OCICall() reads the error text of
    // later failures from it.
    OCICall(OCIHandleAlloc(FSession->EnvHandle(), &errhp, OCI_HTYPE_ERROR, 0, nullptr));
    OCICall(OCIHandleAlloc(FSession->EnvHandle(), &dschp, OCI_HTYPE_DESCRIBE, 0, nullptr));
}

// The result has a session and handles but neither instance nor type. SetInstance() must be called
// before attributes are used, as ObjAttr() and GetObjElement() do. If Bind() raises, the
// unique_ptr destroys the half-made object.
std::unique_ptr<TOracleObject> TOracleObject::CreateUnbound(TOracleSession *ASession, int AParentMonID, const QString &AName)
{
    CheckNet8(ASession, cObjectClassText);
    std::unique_ptr<TOracleObject> O(new TOracleObject());
    O->Bind(ASession, AParentMonID, AName);
    return O;
}

// The instance will be supplied from outside, so ownership is switched off and Release() leaves
// that instance alone.
std::unique_ptr<TOracleObject> TOracleObject::CreateForColumn(TOracleSession *ASession, int AParentMonID, const QString &AName)
{
    auto O = CreateUnbound(ASession, AParentMonID, AName);
    O->InstanceOwner = false;
    return O;
}

TOracleObject::TOracleObject(TOracleSession *ASession, const QString &ATypeName, const QString &ATable)
{
    CheckNet8(ASession, cObjectClassText);
    Bind(ASession, 0, MonitorPresent() ? ATypeName : QString());
    try {
        Monitored(QStringLiteral("Object.Create('") + ATypeName + QStringLiteral("', '") + ATable + QStringLiteral("')"),
                  [&] { Create(ATypeName, ATable); });
    } catch (...) {
        Release(); // no destructor runs for a constructor that raises
        throw;
    }
}

// Order matters here: the table is pinned first because OCIObjectNew needs it, then the type is
// resolved, then the instance is made from both, and the description comes last since it reads
// RefTDO. What has been acquired when a step raises is held in fields, and the constructor's
// handler lets Release() give it back.
void TOracleObject::Create(const QString &ATypeName, const QString &ATable)
{
    if (ATypeName.isEmpty())
        throw Exception(QStringLiteral("You must supply an object type"));
    FTypeName = ATypeName;
    if (!ATable.isEmpty()) {
        const QString Upper = ATable.toUpper();
        // The table name is split at its first dot: "hr.people" gives schema HR and name PEOPLE,
        // while "people" gives an empty schema of length 0 and name PEOPLE.
        const qsizetype Dot = Upper.indexOf(QLatin1Char('.'));
        const QByteArray Schema = Dot < 0 ? QByteArray() : Upper.left(Dot).toLatin1();
        const QByteArray Name = (Dot < 0 ? Upper : Upper.mid(Dot + 1)).left(255).toLatin1();
        OCICall(OCIObjectPinTable(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCISvcCtx *>(Svc()),
                                  reinterpret_cast<const OraText *>(Schema.constData()), ub4(Schema.size()),
                                  reinterpret_cast<const OraText *>(Name.constData()), ub4(Name.size()), nullptr,
                                  OCI_DURATION_SESSION, &Table));
    }
    OCICall(TDOByName(FSession, errhp, FTypeName, TDO, RefTDO));
    const int TypeCode = FSession->TDOToTypeCode(TDO);
    // With a table the new instance is a persistent object whose row is written by a flush.
    // Without one it is a transient value that exists only on the client. The rest of the class
    // tells the two apart by whether Table or Pinned is set.
    OCICall(OCIObjectNew(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCISvcCtx *>(Svc()),
                         OCITypeCode(TypeCode), static_cast<OCIType *>(TDO), Table, OCI_DURATION_SESSION, Table ? 0 : 1,
                         &FInstance));
    void *Null = nullptr;
    if (OCIObjectGetInd(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance, &Null) == OCI_SUCCESS) {
        FNullStruct = static_cast<int16_t *>(Null);
        FNullStruct[0] = OCI_IND_NULL; // a new object is NULL
    }
    Describe();
}

TOracleObject::TOracleObject() = default;

TOracleObject::~TOracleObject()
{
    Release();
}

// Clean-up runs from the dependents down to what they depend on: companions first, as they point
// into the instance, then the instance, the table, the type references and the descriptor, and the
// OCI handles last because the calls before them use the error handle. A second run finds FSession
// null and skips the block, as does a run after SessionDestroyed().
void TOracleObject::Release()
{
    Query.reset(); // before the handles it was made on
    if (FSession) {
        FReference.reset();
        ClearLists();
        ElemObj.reset();
        ElemRef.reset();
        ElemLOB.reset();
        auto *E = static_cast<OCIEnv *>(FSession->EnvHandle());
        auto *Err = static_cast<OCIError *>(errhp);
        // An instance lent by a column, an attribute slot or an element is left to its holder. Of
        // the owned ones, a persistent instance lives in the object cache and is only unpinned,
        // while a transient one is freed.
        if (FInstance && InstanceOwner) {
            if (Pinned || Table)
                OCIObjectUnpin(E, Err, FInstance);
            else
                OCIObjectFree(E, Err, FInstance, 0);
        }
        if (Table)
            OCIObjectUnpin(E, Err, Table);
        for (const auto &A : AttrList)
            if (A->RefTDO)
                OCIObjectFree(E, Err, A->RefTDO, 0);
        if (ElemAttr && ElemAttr->RefTDO)
            OCIObjectFree(E, Err, ElemAttr->RefTDO, 0);
        if (RefTDO)
            OCIObjectFree(E, Err, RefTDO, 0);
        if (TDO)
            OCIObjectUnpin(E, Err, TDO);
        if (errhp)
            OCIHandleFree(errhp, OCI_HTYPE_ERROR);
        if (dschp)
            OCIHandleFree(dschp, OCI_HTYPE_DESCRIBE);
        FSession->Objects.Remove(this);
        FSession = nullptr;
    }
    // The destructor comes through here, and an exception leaving it would end the program, so a
    // failure to notify the monitor is swallowed.
    try {
        SendToMonitor(false, true);
    } catch (...) {
    }
}

// The news is passed on to every companion, and then the handles are dropped without being freed,
// since no session is left to free them with. The null FSession makes the later Release() skip its
// OCI calls, and CheckSession() then takes its no-session path.
void TOracleObject::SessionDestroyed()
{
    // The session detaches the query itself.
    for (auto &[Name, Companion] : ObjList)
        Companion->SessionDestroyed();
    for (auto &[Name, Companion] : LOBList)
        Companion->SessionDestroyed();
    for (auto &[Name, Companion] : RefList)
        Companion->SessionDestroyed();
    for (auto &[Name, Companion] : TimestampList)
        Companion->SessionDestroyed();
    for (IOracleSessionClient *C :
         std::initializer_list<IOracleSessionClient *>{ElemObj.get(), ElemRef.get(), ElemLOB.get(), FReference.get()})
        if (C)
            C->SessionDestroyed();
    FSession = nullptr;
    errhp = dschp = FInstance = RefTDO = TDO = Table = nullptr;
    FNullStruct = nullptr;
}

// Points the object at another instance, which it does not copy. Companions are dropped first
// because they hold addresses inside the previous instance. The reference and descriptor of the
// type are made on the first call only, and Describe() also works once, so each later instance
// must be of the same type as the first.
void TOracleObject::SetInstance(void *AInstance, int16_t *ANullStruct, void *ARefTDO, const QString &ATypeName)
{
    CheckSession();
    ClearLists();
    FInstance = AInstance;
    FNullStruct = ANullStruct;
    // A caller without the null structure passes null, and it is then asked from the object cache.
    if (!FNullStruct) {
        void *Null = nullptr;
        OCIObjectGetInd(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance, &Null);
        FNullStruct = static_cast<int16_t *>(Null);
    }
    if (!RefTDO) {
        OCICall(OCIObjectNew(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCISvcCtx *>(Svc()),
                             OCI_TYPECODE_REF, nullptr, nullptr, OCI_DURATION_SESSION, 1, &RefTDO));
        OCICall(OCIRefAssign(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIRef *>(ARefTDO),
                             reinterpret_cast<OCIRef **>(&RefTDO)));
        OCICall(OCIObjectPin(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIRef *>(RefTDO), nullptr,
                             OCI_PIN_ANY, OCI_DURATION_SESSION, OCI_LOCK_NONE, &TDO));
        FTypeName = ATypeName;
    }
    Describe();
}

void TOracleObject::ClearLists()
{
    LOBList.clear();
    RefList.clear();
    TimestampList.clear();
    ObjList.clear();
}

// ---- plumbing --------------------------------------------------------------------------------------------------

void TOracleObject::CheckSession() const
{
    if (!FSession)
        CheckNet8(nullptr, cObjectClassText);
}

void *TOracleObject::Env() const
{
    CheckSession();
    return FSession->EnvHandle();
}

void *TOracleObject::Svc() const
{
    CheckSession();
    return FSession->SvcHandle();
}

// Only an invalid handle and OCI_ERROR raise. Other statuses, such as OCI_SUCCESS_WITH_INFO or
// OCI_NO_DATA, pass without a sign, so code that cares about them must look at the status itself.
void TOracleObject::OCICall(sword Status)
{
    if (Status == OCI_INVALID_HANDLE)
        throw Exception(QStringLiteral("TOracleObject: Invalid handle"));
    if (Status == OCI_ERROR)
        throw EOracleError(FSession, errhp, this);
}

int TOracleObject::MonID()
{
    // The number is drawn at first use and then kept. A nameless object takes its name from it,
    // for example "OracleObject7" for number 7, whereas a name given to Bind() stays.
    if (FMonID == 0) {
        FMonID = GetNewMonID();
        if (FName.isEmpty())
            FName = QStringLiteral("OracleObject") + QString::number(FMonID);
    }
    return FMonID;
}

void TOracleObject::SendToMonitor(bool Creation, bool Signal)
{
    if (FMonitor.Announce(Creation, Signal))
        AddMonObject(Creation, ckObject, MonID(), FParentMonID, this, FSession, nullptr, Signal);
}

void TOracleObject::SendStartActivity(const QString &Description)
{
    // The object is announced before its activity, so that the monitor already knows the id the
    // activity refers to.
    SendToMonitor(true, true);
    FMonitor.Start(ckObject, FSession, MonID(), FParentMonID, this, Description);
}

void TOracleObject::SendEndActivity(const QString &ResultMessage)
{
    // Nothing is sent for an activity whose start was not reported, for example when monitoring
    // began in the middle of it.
    if (!FMonitor.Started())
        return;
    SendToMonitor(true, true);
    FMonitor.End(ckObject, FSession, MonID(), FParentMonID, this, ResultMessage);
}

// Runs the body between a start and an end message and returns what the body returns, including
// void. The body is called by reference to the caller's locals, so it must finish before the
// caller does.
template <typename TBody>
auto TOracleObject::Monitored(const QString &Description, TBody &&Body) -> decltype(Body())
{
    return RunMonitored(
        Description, [&](const QString &D) { SendStartActivity(D); },
        [&](const QString &Result) { SendEndActivity(Result); }, std::forward<TBody>(Body));
}

// ---- description ----------------------------------------------------------------------------------------------

void TOracleObject::Describe()
{
    // The layout is worked out once per object. The pointers to attribute items that are handed
    // out rely on this, because a second description would replace the items.
    if (Described)
        return;
    CheckSession();
    Described = true;
    AttrList.clear();
    int Value = 0;
    // The count starts at 2 bytes for the object's own indicator, and DescribeType() adds 2 for
    // each attribute it meets. Clear() later uses the total to know how many indicators there are.
    FNullStructSize = 2;
    DescribeType(QString(), RefTDO, Value, FNullStructSize);
}

// Value and Null are running offsets shared by all levels of the recursion, so nested attributes
// are laid out depth first. Take a NUMBER a and an embedded b with a NUMBER x and a VARCHAR2 y.
// The value offsets become a 0, b 24 (22 rounded up), b.x 24 and b.y 48 (46 rounded up). The null
// offsets become 2, 4, 6 and 8, and the null structure ends at 10 bytes.
void TOracleObject::DescribeType(const QString &Prefix, void *Ref, int &Value, int &Null)
{
    auto *Err = static_cast<OCIError *>(errhp);
    void *Describe = nullptr;
    OCICall(OCIHandleAlloc(Env(), &Describe, OCI_HTYPE_DESCRIBE, 0, nullptr));
    // The guard frees the describe handle on each way out, including the exceptions OCICall()
    // raises in the middle of the loop or in a nested level.
    struct TFree
    {
        void *H;
        ~TFree() { OCIHandleFree(H, OCI_HTYPE_DESCRIBE); }
    } Free{Describe};
    OCICall(OCIDescribeAny(static_cast<OCISvcCtx *>(Svc()), Err, Ref, 0, cOTypeRef, OCI_DEFAULT, OCI_PTYPE_TYPE,
                           static_cast<OCIDescribe *>(Describe)));
    void *Type = nullptr;
    OCICall(OCIAttrGet(Describe, OCI_HTYPE_DESCRIBE, &Type, nullptr, OCI_ATTR_PARAM, Err));
    // An empty prefix marks the outermost type. Nested levels skip this part, or an embedded
    // object would overwrite the object's own type code and element description.
    if (Prefix.isEmpty()) {
        OCICall(OCIAttrGet(Type, OCI_DTYPE_PARAM, &ObjectType, nullptr, OCI_ATTR_TYPECODE, Err));
        if (ObjectType == cNamedCollection) {
            OCICall(OCIAttrGet(Type, OCI_DTYPE_PARAM, &CollType, nullptr, cAttrCollectionTypecode, Err));
            void *Element = nullptr;
            OCICall(OCIAttrGet(Type, OCI_DTYPE_PARAM, &Element, nullptr, cAttrCollectionElement, Err));
            // An element needs neither name nor offsets: its address and indicator come from the
            // collection call each time and are passed to InternalGetAttr() and InternalSetAttr()
            // directly.
            ElemAttr = std::make_unique<TObjectAttribute>();
            ElemAttr->Owner = this;
            SetAttrInfo(*ElemAttr, Element, true);
        }
    }
    ub2 Count = 0;
    OCICall(OCIAttrGet(Type, OCI_DTYPE_PARAM, &Count, nullptr, cAttrNumTypeAttrs, Err));
    if (Count == 0)
        return;
    void *List = nullptr;
    OCICall(OCIAttrGet(Type, OCI_DTYPE_PARAM, &List, nullptr, cAttrListTypeAttrs, Err));
    // OCI numbers the parameters of a list from 1, while AttrList is indexed from 0.
    for (ub4 I = 1; I <= Count; ++I) {
        void *Param = nullptr;
        OCICall(OCIParamGet(List, OCI_DTYPE_PARAM, Err, &Param, I));
        auto A = std::make_unique<TObjectAttribute>();
        A->Owner = this;
        SetAttrInfo(*A, Param, false);
        A->FName = Prefix + A->FName;
        A->NullOffset = Null;
        Null += 2;
        // Embedded means that the attributes lie inside the instance itself. Collections, types
        // that are not final and XMLType are reached through a pointer and take a slot of 8 bytes.
        const bool Embedded = A->FDataType == 108 && !A->FIsCollection && !A->NotFinal &&
                              A->FTypeName != QStringLiteral("SYS.XMLTYPE");
        // An embedded object takes no room of its own, because the recursion below advances Value
        // by its attributes. A number fills the 22 bytes of an OCINumber, and everything else gets
        // 8.
        const int Size = Embedded ? 0 : (A->FDataType == 3 || A->FDataType == 4) ? 22 : 8;
        // Slots of 8 bytes and embedded objects start at a multiple of 4 of the outermost instance.
        if (Size == 8 || Embedded)
            Value = (Value + 3) & ~3;
        A->ValueOffset = Value;
        Value += Size;
        // A is moved into the list on the next line, so the item is kept by plain pointer. It
        // stays valid while the recursion makes the list grow, since the list holds pointers and
        // not the items themselves.
        TObjectAttribute *Item = A.get();
        AttrList.push_back(std::move(A));
        if (Embedded)
            DescribeType(Item->FName + QLatin1Char('.'), Item->RefTDO, Value, Null);
    }
}

// Fills one item from its describe parameter. TypeCode keeps the code the server reports, while
// FDataType is the simplified code that reading and writing switch on. The order counts: FDataType
// starts as a copy and is then replaced for text and numbers.
void TOracleObject::SetAttrInfo(TObjectAttribute &A, void *Param, bool Element)
{
    auto *Err = static_cast<OCIError *>(errhp);
    auto Get = [&](auto &Target, ub4 Attr) { OCICall(OCIAttrGet(Param, OCI_DTYPE_PARAM, &Target, nullptr, Attr, Err)); };
    auto Text = [&](ub4 Attr, bool Utf8) {
        OraText *P = nullptr;
        ub4 Size = 0;
        OCICall(OCIAttrGet(Param, OCI_DTYPE_PARAM, &P, &Size, Attr, Err));
        return ShortName(P, Size, Utf8);
    };
    if (!Element)
        A.FName = Text(OCI_ATTR_NAME, true);
    Get(A.TypeCode, OCI_ATTR_DATA_TYPE);
    A.FDataType = A.TypeCode;
    if (A.TypeCode == 1 || A.TypeCode == 9 || A.TypeCode == 96)
        A.FDataType = 5;
    Get(A.FCharSetID, OCI_ATTR_CHARSET_ID);
    Get(A.FCharSetForm, OCI_ATTR_CHARSET_FORM);
    // Text in another character set is labelled AL32UTF8, because InternalGetAttr() and
    // InternalSetAttr() know just two forms: UTF-16 if the item says so, and UTF-8 otherwise.
    if (IsCharType(A.TypeCode) && !IsUTF8CharSet(A.FCharSetID) && !IsUTF16CharSet(A.FCharSetID))
        A.FCharSetID = OCI_AL32UTF8ID;
    if (A.TypeCode == 187 || A.TypeCode == 188 || A.TypeCode == 189 || A.TypeCode == 190 || A.TypeCode == 232) {
        if (A.TypeCode == 189 || A.TypeCode == 190) {
            A.FDataType = 5;
            A.FIsTimestamp = true;
        }
        Get(A.FScale, OCI_ATTR_SCALE);
    }
    if (A.TypeCode == 108 || A.TypeCode == 110) {
        QString Type = Text(OCI_ATTR_TYPE_NAME, false);
        QString Schema = Text(OCI_ATTR_SCHEMA_NAME, false);
        // The schema is fixed so that the comparisons with "SYS.XMLTYPE" in ValuePtr(),
        // DescribeType() and ObjAttr() match whatever schema is reported.
        if (Type == QStringLiteral("XMLTYPE"))
            Schema = QStringLiteral("SYS");
        A.FTypeName = Schema + QLatin1Char('.') + Type;
        void *Ref = nullptr;
        Get(Ref, OCI_ATTR_REF_TDO);
        // The item gets a reference of its own, since the described one goes away with the
        // describe handle. Release() frees it for each item, and companions of the attribute are
        // made from it.
        OCICall(OCIObjectNew(static_cast<OCIEnv *>(Env()), Err, static_cast<OCISvcCtx *>(Svc()), OCI_TYPECODE_REF, nullptr,
                             nullptr, OCI_DURATION_SESSION, 1, &A.RefTDO));
        OCICall(OCIRefAssign(static_cast<OCIEnv *>(Env()), Err, static_cast<OCIRef *>(Ref), reinterpret_cast<OCIRef **>(&A.RefTDO)));
        if (A.TypeCode == 108) {
            void *Describe = nullptr;
            OCICall(OCIHandleAlloc(Env(), &Describe, OCI_HTYPE_DESCRIBE, 0, nullptr));
            QByteArray Name = A.FTypeName.toLatin1();
            void *TypeParam = nullptr;
            ub1 Final = 255;
            // Finality is found by describing the type by name, and no failure here raises.
            // NotFinal is changed only if all three calls succeed. The last call reports to the
            // session's second error handle, so a server that does not know the attribute leaves
            // the object's own error handle undisturbed.
            if (OCIDescribeAny(static_cast<OCISvcCtx *>(Svc()), Err, Name.data(), ub4(Name.size()), cOTypeName, OCI_DEFAULT,
                               OCI_PTYPE_TYPE, static_cast<OCIDescribe *>(Describe)) == OCI_SUCCESS &&
                OCIAttrGet(Describe, OCI_HTYPE_DESCRIBE, &TypeParam, nullptr, OCI_ATTR_PARAM, Err) == OCI_SUCCESS &&
                OCIAttrGet(TypeParam, OCI_DTYPE_PARAM, &Final, nullptr, cAttrIsFinalType,
                           static_cast<OCIError *>(FSession->SecondErrorHandle())) == OCI_SUCCESS)
                A.NotFinal = Final == 0;
            OCIHandleFree(Describe, OCI_HTYPE_DESCRIBE);
            Get(A.ObjectType, OCI_ATTR_TYPECODE);
            A.FIsCollection = A.ObjectType == cNamedCollection;
        }
    }
    Get(A.FSize, OCI_ATTR_DATA_SIZE);
    if (A.TypeCode == 2) {
        ub2 Precision = 0;
        Get(Precision, OCI_ATTR_PRECISION);
        A.FPrecision = uint8_t(Precision);
        Get(A.FScale, OCI_ATTR_SCALE);
        // Scale -127 with precision 0 is how a plain NUMBER is described. Setting the scale to 0
        // lets the next line recognise it by both being zero.
        if (A.FScale == -127 && A.FPrecision == 0)
            A.FScale = 0;
        // Code 3 stands for numbers that fit a 32-bit integer, at most 9 digits without decimals,
        // and 4 for the rest. So NUMBER(9) gives 3, while NUMBER(10), NUMBER(5,2) and a plain
        // NUMBER give 4.
        A.FDataType = (A.FScale > 0 || A.FPrecision > 9 || (A.FScale == 0 && A.FPrecision == 0)) ? 4 : 3;
    }
}

// ---- null state -------------------------------------------------------------------------------------------------

TObjectAttribute *TOracleObject::FindAttr(const QString &Name, bool Raise)
{
    // The first lookup triggers the description. Nested attributes are found by their full dotted
    // path in any case, such as "address.city", and the result belongs to AttrList.
    Describe();
    for (const auto &A : AttrList)
        if (A->FName.compare(Name, Qt::CaseInsensitive) == 0)
            return A.get();
    if (Raise)
        throw Exception(QStringLiteral("Unknown attribute: ") + Name);
    return nullptr;
}

TObjectAttribute *TOracleObject::AttrByName(const QString &Name)
{
    return FindAttr(Name, false);
}

TObjectAttribute *TOracleObject::GetAttrDef(int Index)
{
    Describe();
    if (Index < 0 || Index >= int(AttrList.size()))
        throw ERangeError(QStringLiteral("Attribute index %1 out of bounds").arg(Index));
    return AttrList[std::size_t(Index)].get();
}

int TOracleObject::AttrCount()
{
    // Nested attributes count too: an object with a number and an embedded object of two
    // attributes has four items, the embedded object itself being one of them.
    Describe();
    return int(AttrList.size());
}

bool TOracleObject::AttrIsNull(const QString &Name)
{
    return FindAttr(Name, true)->IsNull();
}

// Only the indicator changes, and the old value stays in its slot unread. The objects around the
// attribute are then marked as holding a value, so clearing "address.city" leaves "address" not
// null.
void TOracleObject::ClearAttr(const QString &Name)
{
    *FindAttr(Name, true)->NullPtr() = OCI_IND_NULL;
    AttrModified(Name);
}

void TOracleObject::AttrModified(const QString &Name)
{
    // A persistent object is marked updated in the object cache, so that a flush writes it.
    if (FInstance && (Pinned || Table))
        OCICall(OCIObjectMarkUpdate(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance));
    // Set for transient objects as well, which the object cache does not track, so that Modified()
    // can report the change.
    FModified = true;
    // Every embedded object on the path holds a value now, and so does this object.
    for (qsizetype Dot = Name.lastIndexOf(QLatin1Char('.')); Dot > 0; Dot = Name.lastIndexOf(QLatin1Char('.'), Dot - 1))
        if (TObjectAttribute *Embedded = FindAttr(Name.left(Dot), false))
            *Embedded->NullPtr() = OCI_IND_NOTNULL;
    if (FNullStruct)
        FNullStruct[0] = OCI_IND_NOTNULL;
    // The change climbs to the owner under the full path. If "city" changes in the companion of
    // "address", the owner sees "address.city" and in turn marks "address", itself and its own
    // owner. Without this the owner's value could still count as null as a whole.
    if (Owner)
        Owner->AttrModified(OwnerAttrName + QLatin1Char('.') + Name);
}

bool TOracleObject::IsNull()
{
    CheckSession();
    // A missing null structure counts as null too.
    return !FNullStruct || FNullStruct[0] != 0;
}

void TOracleObject::Clear()
{
    CheckSession();
    // Elements are not covered by the indicators, so a collection has to be emptied separately.
    if (IsCollection())
        TrimElements(0);
    // The size is in bytes and an indicator takes two: 10 bytes make 5 indicators, the first of
    // them for the object itself.
    for (int I = 0; I < FNullStructSize / 2; ++I)
        FNullStruct[I] = OCI_IND_NULL;
    if (Owner)
        Owner->AttrModified(OwnerAttrName);
    else
        FModified = true;
}

bool TOracleObject::Modified()
{
    boolean Dirty = 0;
    OCICall(OCIObjectIsDirty(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance, &Dirty));
    return Dirty != 0 || FModified;
}

// A persistent object gets or loses its mark in the object cache, which decides whether a flush
// writes it. The flag is also passed up the chain of owners, so that an outer object knows of
// changes made through a companion.
void TOracleObject::SetModified(bool Value)
{
    if (Pinned || Table) {
        if (Value)
            OCICall(OCIObjectMarkUpdate(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance));
        else
            OCICall(OCIObjectUnmark(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance));
    }
    FModified = Value;
    if (Owner)
        Owner->SetModified(Value);
}

TOracleObject *TOracleObject::BaseObject()
{
    TOracleObject *O = this;
    while (O->Owner)
        O = O->Owner;
    return O;
}

bool TOracleObject::IsPersistent() const
{
    // A companion is never persistent by itself, even inside a persistent object, because it has
    // an owner. Code that works on a nested slot must therefore ask BaseObject()->IsPersistent().
    return !Owner && (Pinned || Table);
}

void TOracleObject::CheckPersistent(const QString &Action) const
{
    if (!IsPersistent())
        throw Exception(Action + QStringLiteral(" is only valid for persistent standalone objects"));
}

void TOracleObject::Flush()
{
    CheckPersistent(QStringLiteral("Flush"));
    // What the session remembers about the transaction is dropped before the call, so it is not
    // relied on even if the flush fails halfway.
    FSession->ForgetTransactionState();
    Monitored(QStringLiteral("Object.Flush"),
              [&] { OCICall(OCIObjectFlush(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance)); });
}

// Local changes are given up: the update mark is removed first, then the instance is read again.
// Pointers obtained earlier from ObjAttr(), LOBAttr(), RefAttr() or TimestampAttr() are invalid
// afterwards, because ClearLists() destroys those companions. They have to be requested anew.
void TOracleObject::Refresh()
{
    CheckPersistent(QStringLiteral("Refresh"));
    SetModified(false);
    FSession->ForgetTransactionState();
    Monitored(QStringLiteral("Object.Refresh"), [&] {
        ClearLists();
        OCICall(OCIObjectRefresh(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance));
    });
}

void TOracleObject::Lock()
{
    CheckPersistent(QStringLiteral("Lock"));
    FSession->ForgetTransactionState();
    Monitored(QStringLiteral("Object.Lock"),
              [&] { OCICall(OCIObjectLock(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance)); });
}

void TOracleObject::Delete()
{
    CheckPersistent(QStringLiteral("Delete"));
    FSession->ForgetTransactionState();
    // This only marks the object in the cache. The row is deleted when the object is flushed.
    OCICall(OCIObjectMarkDelete(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance));
}

bool TOracleObject::Exists()
{
    boolean Flag = 0;
    OCICall(OCIObjectExists(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance, &Flag));
    return Flag != 0;
}

bool TOracleObject::IsLocked()
{
    boolean Flag = 0;
    OCICall(OCIObjectIsLocked(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance, &Flag));
    return Flag != 0;
}

// ---- attribute values ------------------------------------------------------------------------------------------

Variant TOracleObject::GetAttr(const QString &Name)
{
    if (TObjectAttribute *A = FindAttr(Name, false))
        return InternalGetAttr(*A, A->ValuePtr(), A->NullPtr());
    // A name that is no attribute is tried as a method of the object type without parameters, so a
    // misspelt attribute name also ends up here.
    return CallMethod(Name, parNone);
}

void TOracleObject::SetAttr(const QString &Name, const Variant &Value)
{
    TObjectAttribute *A = FindAttr(Name, true);
    InternalSetAttr(*A, A->ValuePtr(), A->NullPtr(), Value);
    // The described spelling is passed on rather than the caller's. This comes after the write, so
    // a value that is refused leaves the modified state as it was.
    AttrModified(A->FName);
}

// Works on an address and an indicator instead of a name, which lets GetAttr() use it for slots
// and GetElement() for elements. Objects and references have no variant form and read as the null
// value even when set; ObjAttr() and RefAttr() are the way to them.
Variant TOracleObject::InternalGetAttr(const TObjectAttribute &Attr, void *Value, int16_t *Null)
{
    CheckSession();
    // The session's setting decides whether a null is reported as a Null variant or as an empty
    // one.
    auto NullValue = [&] { return FSession->NullValue() == nvNull ? Variant::MakeNull() : Variant(); };
    if (*Null != 0)
        return NullValue();
    auto *Err = static_cast<OCIError *>(errhp);
    switch (Attr.FDataType) {
    case 3:
    case 4: {
        int16_t Type = 0;
        int Size = 0;
        // The session has the last word on the variant's type, based on precision and scale: code
        // 3 gives a 32-bit integer, anything else a double.
        FSession->GetNumberDataType(Attr.FPrecision, Attr.FScale, Type, Size);
        if (Type == 3) {
            int32_t I = 0;
            OCICall(OCINumberToInt(Err, static_cast<const OCINumber *>(Value), 4, OCI_NUMBER_SIGNED, &I));
            return Variant(I);
        }
        double D = 0;
        OCICall(OCINumberToReal(Err, static_cast<const OCINumber *>(Value), 8, &D));
        return Variant(D);
    }
    case 5: {
        void *S = nullptr;
        std::memcpy(&S, Value, sizeof S);
        auto *Env = static_cast<OCIEnv *>(this->Env());
        const auto *P = OCIStringPtr(Env, static_cast<OCIString *>(S));
        // The slot may hold no string at all. The size is then taken as 0 and the result is empty
        // text instead of a read through a null pointer.
        const QByteArray Bytes(reinterpret_cast<const char *>(P), P ? qsizetype(OCIStringSize(Env, static_cast<OCIString *>(S))) : 0);
        if (Attr.IsUTF16()) {
            // The size is in bytes and a UTF-16 unit takes two, so 6 bytes give 3 characters. The
            // byte order is then adapted to the character set.
            QString Text(reinterpret_cast<const QChar *>(Bytes.constData()), Bytes.size() / 2);
            SwapWideString(Text, Attr.FCharSetID);
            return Variant(AddCRW(Text, FSession));
        }
        return Variant(AddCRW(QString::fromUtf8(Bytes), FSession));
    }
    case 12: {
        ROCIDate D{};
        std::memcpy(&D, Value, sizeof D);
        return Variant::FromDateTime(ROCIDateToDateTime(D));
    }
    case 108:
    case 110: return NullValue();
    case 187:
    case 188:
    case 232: {
        void *Descriptor = nullptr;
        std::memcpy(&Descriptor, Value, sizeof Descriptor);
        TDateTime D = 0;
        OCICall(TimestampToDateTime(FSession, errhp, Descriptor, D));
        return Variant::FromDateTime(D);
    }
    case 112:
    case 113: {
        void *Locator = nullptr;
        std::memcpy(&Locator, Value, sizeof Locator);
        if (!Locator) // no LOB in the slot: an empty value
            return NullValue();
        const auto L = SlotLocator(Attr, Value, nullptr, Attr.FName);
        const qint64 Size = L->Size();
        // An empty LOB reads the same as a null one, so callers cannot tell the two apart through
        // the variant.
        if (Size == 0)
            return NullValue();
        if (Attr.FDataType == 112)
            return Variant(L->AsString());
        QByteArray Bytes(qsizetype(Size), '\0');
        // The buffer was made for the full size, and is cut to what was really read.
        Bytes.truncate(qsizetype(L->Read(Bytes.data(), Size)));
        return Variant::FromBytes(Bytes);
    }
    default:
        throw Exception(QStringLiteral("Attribute type not supported (") + QString::number(Attr.FDataType) + QStringLiteral(")."));
    }
}

// Writes the slot and its indicator but does not record the change; SetAttr() does so with
// AttrModified() and SetElement() with SetModified(). The indicator is set to not null after the
// value is stored, except for LOBs, where it is set before the content is written.
void TOracleObject::InternalSetAttr(const TObjectAttribute &Attr, void *Value, int16_t *Null, const Variant &V)
{
    CheckSession();
    // The platform's arrays have one dimension: a BLOB takes exactly an array of bytes (an array
    // of arrays is the two-dimensional case).
    if (Attr.FDataType == 113 && !V.IsEmpty() && !V.IsNull() &&
        (!V.IsArray() || VarArrayDimCount(V) != 1 || V.VarType() != (varArray | varByte)))
        throw Exception(QStringLiteral("Only one-dimensional array of bytes allowed for BLOB"));
    if (V.IsEmpty() || V.IsNull()) {
        *Null = OCI_IND_NULL;
        return;
    }
    auto *Err = static_cast<OCIError *>(errhp);
    switch (Attr.FDataType) {
    case 3:
    case 4: {
        // Whole numbers pass through a double as well, which holds integers exactly up to 2 to the
        // power of 53.
        const double D = V.AsDouble();
        OCICall(OCINumberFromReal(Err, &D, 8, static_cast<OCINumber *>(Value)));
        *Null = OCI_IND_NOTNULL;
        return;
    }
    case 5: {
        if (Attr.FIsTimestamp)
            throw Exception(QStringLiteral("Attribute cannot be set"));
        QByteArray Bytes;
        if (Attr.IsUTF16()) {
            QString Text = RemoveCRW(V.AsString(), FSession);
            SwapWideString(Text, Attr.FCharSetID);
            Bytes = QByteArray(reinterpret_cast<const char *>(Text.constData()), Text.size() * 2);
        } else {
            Bytes = RemoveCRW(V.AsString(), FSession).toUtf8();
        }
        // Oracle does not distinguish an empty string from NULL, so empty text is stored as NULL.
        if (Bytes.isEmpty()) {
            *Null = OCI_IND_NULL;
            return;
        }
        // The address of the slot is passed, not the string in it, because OCI may allocate or
        // enlarge the string and store a new pointer there.
        OCICall(OCIStringAssignText(static_cast<OCIEnv *>(Env()), Err, reinterpret_cast<const OraText *>(Bytes.constData()),
                                    ub4(Bytes.size()), static_cast<OCIString **>(Value)));
        *Null = OCI_IND_NOTNULL;
        return;
    }
    case 12:
    case 187:
    case 188:
    case 232: {
        const TDateTime D = VarIsString(V) ? StrToDateTime(V.AsString()) : VarToDateTime(V);
        // A date value of exactly 0 means "no date" and is stored as NULL.
        if (D == 0) {
            *Null = OCI_IND_NULL;
            return;
        }
        if (Attr.FDataType == 12) {
            ROCIDate R{};
            DateTimeToROCIDate(D, R);
            std::memcpy(Value, &R, sizeof R);
        } else {
            void *Descriptor = nullptr;
            // A timestamp slot holds a pointer to a descriptor. The value is written into that
            // existing descriptor and the pointer stays as it is.
            std::memcpy(&Descriptor, Value, sizeof Descriptor);
            OCICall(DateTimeToTimestamp(FSession, errhp, D, Descriptor));
        }
        *Null = OCI_IND_NOTNULL;
        return;
    }
    case 112:
    case 113: {
        const auto L = SlotLocator(Attr, Value, Null, Attr.FName);
        // The outermost object decides, since a LOB in an embedded object lives in the same row as
        // its owner.
        TOracleObject *Base = BaseObject();
        if (Base->IsPersistent()) {
            // The server's locator comes with the flushed row; a LOB that has one is written in place.
            if (L->IsNull()) {
                if (IsElement())
                    throw Exception(QStringLiteral("Cannot assign value to null-LOB in a collection element"));
                L->SetEmpty();
                Base->Flush();
                Base->Refresh();
            } else {
                // Oracle lets a stored LOB be written only while its row is locked.
                Base->Lock();
            }
        } else {
            // A transient object has no row to hold a LOB, so the content goes to a temporary LOB
            // for the session's duration.
            MakeSlotTemporary(Attr, Value);
        }
        *Null = OCI_IND_NOTNULL;
        if (Attr.FDataType == 112) {
            L->SetAsString(V.AsString());
        } else {
            const QByteArray Bytes = VarToBytes(V);
            // Writing begins at the start and Trim() follows to drop the tail of a longer earlier
            // value. An empty array skips the write and only trims.
            L->Seek(0, soBeginning);
            if (!Bytes.isEmpty())
                L->Write(Bytes.constData(), Bytes.size());
            L->Trim();
        }
        return;
    }
    default: throw Exception(QStringLiteral("Attribute cannot be set"));
    }
}

// The locator works directly on the slot through PLOB, so it must not outlive the instance. Type
// 112 with character set form 2 is passed as -112, which marks national character data.
// CheckNilLOB() comes last because it needs the slot to be attached.
std::unique_ptr<TLOBLocator> TOracleObject::SlotLocator(const TObjectAttribute &Attr, void *Value, int16_t *Null,
                                                       const QString &AName)
{
    auto L = std::make_unique<TLOBLocator>(FSession, Attr.FDataType == 112 && Attr.FCharSetForm == 2 ? -112 : Attr.FDataType);
    L->SetParentMonID(MonID());
    L->SetName(AName);
    L->PLOB = static_cast<void **>(Value);
    L->NullStruct = Null;
    L->Owner = this;
    L->OwnerAttrName = Attr.FName;
    L->CheckNilLOB();
    return L;
}

// Leaves the slot with a temporary LOB in any case. One that is already temporary is kept with its
// content; any other descriptor is freed and replaced by a new, empty one.
void TOracleObject::MakeSlotTemporary(const TObjectAttribute &Attr, void *Value)
{
    auto *E = static_cast<OCIEnv *>(Env());
    auto *Err = static_cast<OCIError *>(errhp);
    void *&Slot = *static_cast<void **>(Value);
    boolean Temporary = 0;
    // If OCI cannot say whether the locator is temporary, it is treated as not temporary and
    // replaced.
    if (Slot && OCILobIsTemporary(E, Err, static_cast<OCILobLocator *>(Slot), &Temporary) != OCI_SUCCESS)
        Temporary = 0;
    if (Temporary)
        return;
    if (Slot)
        OCIDescriptorFree(Slot, OCI_DTYPE_LOB);
    Slot = nullptr;
    OCICall(OCIDescriptorAlloc(E, &Slot, OCI_DTYPE_LOB, 0, nullptr));
    OCICall(OCILobCreateTemporary(static_cast<OCISvcCtx *>(Svc()), Err, static_cast<OCILobLocator *>(Slot), 0,
                                  Attr.FCharSetForm == 2 ? 2 : 1, Attr.FDataType == 112 ? OCI_TEMP_CLOB : OCI_TEMP_BLOB, 1,
                                  OCI_DURATION_SESSION));
}

// Companions are cached under the upper-case name, so "photo" and "Photo" return the same locator.
// The list owns it, and callers must not keep the pointer beyond ClearLists(), which
// SetInstance(), Refresh() and Assign() run.
TLOBLocator *TOracleObject::LOBAttr(const QString &Name)
{
    TObjectAttribute *A = FindAttr(Name, true);
    if (A->FDataType != 112 && A->FDataType != 113)
        throw Exception(QStringLiteral("Attribute ") + Name + QStringLiteral(" is not a LOB"));
    const QString Key = Name.toUpper();
    if (const auto It = LOBList.find(Key); It != LOBList.end())
        return It->second.get();
    auto L = SlotLocator(*A, A->ValuePtr(), A->NullPtr(), A->FName);
    // In a transient object the slot gets a temporary LOB straight away, so that the returned
    // locator can be written to.
    if (!BaseObject()->IsPersistent() && !L->Temporary())
        MakeSlotTemporary(*A, A->ValuePtr());
    TLOBLocator *Result = L.get();
    LOBList[Key] = std::move(L);
    return Result;
}

TOracleObject *TOracleObject::ObjAttr(const QString &Name)
{
    TObjectAttribute *A = FindAttr(Name, true);
    if (A->FDataType != 108)
        throw Exception(QStringLiteral("Attribute ") + Name + QStringLiteral(" is not an object"));
    const QString Key = Name.toUpper();
    if (const auto It = ObjList.find(Key); It != ObjList.end())
        return It->second.get();
    std::unique_ptr<TOracleObject> O;
    if (A->FTypeName == QStringLiteral("SYS.XMLTYPE"))
        O = TXMLType::CreateForColumn(FSession, MonID(), Name);
    else
        O = CreateUnbound(FSession, MonID(), Name);
    O->Owner = this;
    O->OwnerAttrName = A->FName;
    O->InstanceOwner = false;
    // The companion of an embedded object works in the owner's memory and describes the same bytes
    // from its own zero. If b has value offset 24 and null offset 4, its attribute x has 0 and 2
    // in the companion, which are 24 and 6 in the owner. The indicator of b is at the same time
    // the companion's own null state.
    O->SetInstance(A->ValuePtr(), A->NullPtr(), A->RefTDO, A->FTypeName);
    TOracleObject *Result = O.get();
    // Stored only after SetInstance() succeeded, so a failed attempt is not found in the cache
    // next time.
    ObjList[Key] = std::move(O);
    return Result;
}

// ---- collections -----------------------------------------------------------------------------------------------

bool TOracleObject::IsCollection()
{
    Describe();
    return ObjectType == cNamedCollection;
}

bool TOracleObject::IsTable()
{
    Describe();
    return CollType == 248;
}

bool TOracleObject::IsArray()
{
    Describe();
    return CollType == 247;
}

bool TOracleObject::IsElement() const
{
    // True for a companion whose owner is itself a collection, as opposed to one made for an
    // attribute.
    return Owner && Owner->ObjectType == cNamedCollection;
}

void TOracleObject::CheckCollection(int Code, const QString &Action)
{
    const QString Kind = Code == 247 ? QStringLiteral("varray") : Code == 248 ? QStringLiteral("nested table")
                                                                                : QStringLiteral("collection");
    // Code 0 accepts both kinds of collection, while 247 and 248 insist on a varray or a nested
    // table. With 248 a varray raises "DeleteElement only valid for a nested table".
    if (!IsCollection() || (Code != 0 && Code != CollType))
        throw Exception(Action + QStringLiteral(" only valid for a ") + Kind);
}

int TOracleObject::ElementCount()
{
    CheckCollection(0, QStringLiteral("ElementCount"));
    sb4 Size = 0;
    // The count includes the gaps that DeleteElement() leaves in a nested table, so a loop up to
    // it has to ask ElementExists() for each index.
    OCICall(OCICollSize(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIColl *>(FInstance), &Size));
    return int(Size);
}

int TOracleObject::MaxElements()
{
    CheckCollection(0, QStringLiteral("MaxElements"));
    return int(OCICollMax(static_cast<OCIEnv *>(Env()), static_cast<OCIColl *>(FInstance)));
}

bool TOracleObject::ElementExists(int Index)
{
    CheckCollection(0, QStringLiteral("ElementExists"));
    boolean Exists = 0;
    void *Elem = nullptr, *Ind = nullptr;
    OCICall(OCICollGetElem(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIColl *>(FInstance),
                           Index, &Exists, &Elem, &Ind));
    return Exists != 0;
}

void TOracleObject::TrimElements(int Count)
{
    CheckCollection(0, QStringLiteral("TrimElements"));
    // Nothing kept: the collection is NULL.
    if (Count == 0 && FNullStruct)
        FNullStruct[0] = OCI_IND_NULL;
    // Elements are removed from the end, by number: with 5 elements and a Count of 2, three are
    // trimmed. A Count at or above the current size removes nothing but still marks the object as
    // modified.
    const int Current = ElementCount();
    if (Current > Count)
        OCICall(OCICollTrim(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), Current - Count,
                            static_cast<OCIColl *>(FInstance)));
    SetModified(true);
}

void TOracleObject::DeleteElement(int Index)
{
    CheckCollection(248, QStringLiteral("DeleteElement"));
    // The other elements keep their indexes. SetElement() can fill the gap again later.
    OCICall(OCITableDelete(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), Index, static_cast<OCITable *>(FInstance)));
    SetModified(true);
}

void TOracleObject::AddElement()
{
    CheckCollection(0, QStringLiteral("AddElement"));
    // The index just past the end makes NewElement() append, and the new element is NULL.
    NewElement(ElementCount());
}

// Builds a NULL element outside the collection and copies it in. A plain element needs one
// indicator, for which the local variable serves; an object element needs the complete null
// structure of its instance, which is therefore fetched from OCI.
void TOracleObject::NewElement(int Index)
{
    auto *E = static_cast<OCIEnv *>(Env());
    auto *Err = static_cast<OCIError *>(errhp);
    void *Elem = nullptr;
    int16_t NullInd = OCI_IND_NULL;
    void *Ind = &NullInd;
    if (ElemAttr->FDataType == 108) {
        void *ElemTDO = nullptr;
        OCICall(OCIObjectPin(E, Err, static_cast<OCIRef *>(ElemAttr->RefTDO), nullptr, OCI_PIN_ANY, OCI_DURATION_SESSION,
                             OCI_LOCK_NONE, &ElemTDO));
        const sword Status = OCIObjectNew(E, Err, static_cast<OCISvcCtx *>(Svc()), 108, static_cast<OCIType *>(ElemTDO), nullptr,
                                          OCI_DURATION_SESSION, 1, &Elem);
        // The type descriptor is unpinned before the status is checked, so that a failed creation
        // does not leave it pinned. The freeing of the element further down is placed before its
        // status check for the same reason.
        OCIObjectUnpin(E, Err, ElemTDO);
        OCICall(Status);
        OCICall(OCIObjectGetInd(E, Err, Elem, &Ind));
        *static_cast<int16_t *>(Ind) = OCI_IND_NULL;
    } else {
        OCICall(OCIObjectNew(E, Err, static_cast<OCISvcCtx *>(Svc()), ElemAttr->TypeCode, nullptr, nullptr, OCI_DURATION_SESSION,
                             1, &Elem));
    }
    sword Status;
    // With 3 elements, index 3 appends and index 1 assigns in place, which also refills a deleted
    // position.
    if (Index == ElementCount())
        Status = OCICollAppend(E, Err, Elem, Ind, static_cast<OCIColl *>(FInstance));
    else
        Status = OCICollAssignElem(E, Err, Index, Elem, Ind, static_cast<OCIColl *>(FInstance));
    OCIObjectFree(E, Err, Elem, 0); // the collection keeps a copy of its own
    OCICall(Status);
    if (FNullStruct)
        FNullStruct[0] = OCI_IND_NOTNULL;
    SetModified(true);
}

Variant TOracleObject::GetElement(int Index)
{
    CheckCollection(0, QStringLiteral("GetElement"));
    boolean Exists = 0;
    void *Elem = nullptr, *Ind = nullptr;
    OCICall(OCICollGetElem(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIColl *>(FInstance),
                           Index, &Exists, &Elem, &Ind));
    // An index without an element, such as a deleted one, gives the null value and does not raise.
    if (!Exists)
        return FSession->NullValue() == nvNull ? Variant::MakeNull() : Variant();
    return InternalGetAttr(*ElemAttr, Elem, static_cast<int16_t *>(Ind));
}

void TOracleObject::SetElement(int Index, const Variant &Value)
{
    CheckCollection(0, QStringLiteral("SetElement"));
    auto Get = [&](boolean &Exists, void *&Elem, void *&Ind) {
        OCICall(OCICollGetElem(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIColl *>(FInstance),
                               Index, &Exists, &Elem, &Ind));
    };
    boolean Exists = 0;
    void *Elem = nullptr, *Ind = nullptr;
    Get(Exists, Elem, Ind);
    if (!Exists) {
        NewElement(Index);
        // The element is fetched a second time because the collection stores a copy; the value
        // must go to that copy's address.
        Get(Exists, Elem, Ind);
        if (!Exists)
            throw Exception(QStringLiteral("BUG: Element does not exist after creation"));
    }
    InternalSetAttr(*ElemAttr, Elem, static_cast<int16_t *>(Ind), Value);
    if (FNullStruct)
        FNullStruct[0] = OCI_IND_NOTNULL;
    SetModified(true);
}


// ---- companions of attributes and elements ---------------------------------------------------------------------

TXMLType *TOracleObject::XMLAttr(const QString &Name)
{
    // ObjAttr() makes a TXMLType only for attributes of type SYS.XMLTYPE, so a failed cast means
    // an attribute of another object type.
    auto *X = dynamic_cast<TXMLType *>(ObjAttr(Name));
    if (!X)
        throw Exception(QStringLiteral("Attribute ") + Name + QStringLiteral(" is not an XMLType"));
    return X;
}

TOracleReference *TOracleObject::RefAttr(const QString &Name)
{
    TObjectAttribute *A = FindAttr(Name, true);
    if (A->FDataType != 110)
        throw Exception(QStringLiteral("Attribute ") + Name + QStringLiteral(" is not a reference"));
    const QString Key = Name.toUpper();
    if (const auto It = RefList.find(Key); It != RefList.end())
        return It->second.get();
    auto R = TOracleReference::CreateWithTDO(FSession, A->RefTDO, A->FTypeName, MonID(), Name);
    // The reference works on the slot and its indicator in place, so a change made through it is a
    // change of this object. Like the other companions it is owned by its list and goes with
    // ClearLists().
    R->PRef = static_cast<void **>(A->ValuePtr());
    R->NullStruct = A->NullPtr();
    R->Owner = this;
    R->OwnerAttrName = A->FName;
    TOracleReference *Result = R.get();
    RefList[Key] = std::move(R);
    return Result;
}

// Copies value and null structure into the existing instance, using this object's type descriptor,
// so both objects must be of the same type. This object keeps its own instance, table and owner.
void TOracleObject::Assign(TOracleObject *Source)
{
    CheckAssign(Source, QStringLiteral("TOracleObject"));
    CheckSession();
    OCICall(OCIObjectCopy(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCISvcCtx *>(Svc()),
                          Source->FInstance, Source->FNullStruct, FInstance, FNullStruct, static_cast<OCIType *>(TDO),
                          OCI_DURATION_SESSION, 0));
    if (IsCollection() && ElementCount() != Source->ElementCount()) {
        // The client copied the collection's header only: the elements one by one.
        const int Kind = ElemAttr->FDataType;
        for (int I = 0; I < Source->ElementCount(); ++I) {
            // The element getters reuse one companion per kind, so each element is stored before
            // the next one is fetched.
            if (Kind == 108)
                SetObjElement(I, Source->GetObjElement(I));
            else if (Kind == 110)
                SetRefElement(I, Source->GetRefElement(I));
            else if (Kind == 112 || Kind == 113)
                SetLOBElement(I, Source->GetLOBElement(I));
            else
                SetElement(I, Source->GetElement(I));
        }
    }
    ClearLists(); // companions re-read the copied slots
    if (Owner)
        Owner->AttrModified(OwnerAttrName);
    else
        SetModified(true);
}

// Checks the element type, then fetches address and indicator. False means that the type fits but
// no element exists at the index, which the getters turn into a null pointer; a wrong type raises.
bool TOracleObject::ElementAt(int Index, int Kind, const QString &Action, const QString &Text, void *&Elem, int16_t *&Ind)
{
    CheckCollection(0, Action);
    const int Type = ElemAttr->FDataType;
    // Kind 112 stands for either LOB type here, so type 113 passes as well.
    if (Kind == 112 ? (Type != 112 && Type != 113) : Type != Kind)
        throw Exception(Text);
    boolean Exists = 0;
    void *Null = nullptr;
    OCICall(OCICollGetElem(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), static_cast<OCIColl *>(FInstance),
                           Index, &Exists, &Elem, &Null));
    Ind = static_cast<int16_t *>(Null);
    return Exists != 0;
}

TOracleObject *TOracleObject::GetObjElement(int Index)
{
    void *Elem = nullptr;
    int16_t *Ind = nullptr;
    if (!ElementAt(Index, 108, QStringLiteral("ObjElement"), QStringLiteral("ObjElement only valid for an object collection"),
                   Elem, Ind))
        return nullptr;
    if (!ElemObj) {
        ElemObj = CreateUnbound(FSession, MonID(), QStringLiteral("ObjElement"));
        ElemObj->InstanceOwner = false;
        ElemObj->Owner = this;
    }
    // One companion serves all elements and is pointed at the requested one. The results for index
    // 0 and index 1 are the same pointer, and after the second call both show element 1, so a
    // caller must finish with one element before asking for the next.
    ElemObj->SetInstance(Elem, Ind, ElemAttr->RefTDO, ElemAttr->FTypeName);
    return ElemObj.get();
}

TOracleReference *TOracleObject::GetRefElement(int Index)
{
    void *Elem = nullptr;
    int16_t *Ind = nullptr;
    if (!ElementAt(Index, 110, QStringLiteral("RefElement"), QStringLiteral("RefElement only valid for a reference collection"),
                   Elem, Ind))
        return nullptr;
    if (!ElemRef) {
        ElemRef = TOracleReference::CreateWithTDO(FSession, ElemAttr->RefTDO, ElemAttr->FTypeName, MonID(),
                                                  QStringLiteral("RefElement"));
        ElemRef->Owner = this;
    }
    // Shared in the same way as the object companion: each call moves the single reference to
    // another element.
    ElemRef->PRef = static_cast<void **>(Elem);
    ElemRef->NullStruct = Ind;
    return ElemRef.get();
}

TLOBLocator *TOracleObject::GetLOBElement(int Index)
{
    void *Elem = nullptr;
    int16_t *Ind = nullptr;
    if (!ElementAt(Index, 112, QStringLiteral("LOBElement"), QStringLiteral("LOBElement only valid for a LOB collection"), Elem,
                   Ind))
        return nullptr;
    if (!ElemLOB) {
        ElemLOB = SlotLocator(*ElemAttr, Elem, Ind, QStringLiteral("LOBElement"));
    } else {
        // The existing locator is attached to the new element's slot and checked again, because
        // this slot may hold no LOB although the previous one did.
        ElemLOB->PLOB = static_cast<void **>(Elem);
        ElemLOB->NullStruct = Ind;
        ElemLOB->CheckNilLOB();
    }
    return ElemLOB.get();
}

void TOracleObject::PutElement(int Index, void *Elem, void *Ind)
{
    auto *E = static_cast<OCIEnv *>(Env());
    auto *Err = static_cast<OCIError *>(errhp);
    // An index equal to the element count appends, and another one replaces what is there. Since
    // something is now stored, the collection itself stops being null.
    if (Index == ElementCount())
        OCICall(OCICollAppend(E, Err, Elem, Ind, static_cast<OCIColl *>(FInstance)));
    else
        OCICall(OCICollAssignElem(E, Err, Index, Elem, Ind, static_cast<OCIColl *>(FInstance)));
    if (FNullStruct)
        FNullStruct[0] = OCI_IND_NOTNULL;
    SetModified(true);
}

void TOracleObject::SetObjElement(int Index, TOracleObject *Value)
{
    CheckAssign(Value, QStringLiteral("TOracleObject"));
    PutElement(Index, Value->FInstance, Value->FNullStruct);
}

void TOracleObject::SetRefElement(int Index, TOracleReference *Value)
{
    CheckAssign(Value, QStringLiteral("TOracleReference"));
    PutElement(Index, *Value->PRef, Value->NullStruct);
}

void TOracleObject::SetLOBElement(int Index, TLOBLocator *Value)
{
    CheckAssign(Value, QStringLiteral("TLOBLocator"));
    if (!Value->IsNull()) {
        PutElement(Index, Value->Locator(), Value->NullStruct);
        return;
    }
    // A null locator goes as an empty LOB of the same type, marked NULL.
    TLOBLocator Empty(FSession, Value->NCLOB() ? -112 : Value->LOBType());
    Empty.SetEmpty();
    PutElement(Index, Empty.Locator(), nullptr);
    // The element was stored without an indicator, so its null mark is set afterwards in the
    // collection's own copy, reached through the element companion.
    if (TLOBLocator *Stored = GetLOBElement(Index); Stored && Stored->NullStruct)
        *Stored->NullStruct = OCI_IND_NULL;
}

TOracleTimestamp *TOracleObject::TimestampAttr(const QString &Name)
{
    TObjectAttribute *A = FindAttr(Name, true);
    if (A->FDataType != 187 && A->FDataType != 188 && A->FDataType != 232)
        throw Exception(QStringLiteral("Attribute ") + Name + QStringLiteral(" is not a Timestamp"));
    const QString Key = Name.toUpper();
    if (const auto It = TimestampList.find(Key); It != TimestampList.end())
        return It->second.get();
    auto T = std::make_unique<TOracleTimestamp>(FSession, A->FDataType);
    void *Descriptor = nullptr;
    // The descriptor is taken from the slot when the companion is first made, and later calls
    // return the cached companion. Once ClearLists() has dropped it, the next call reads the slot
    // again.
    std::memcpy(&Descriptor, A->ValuePtr(), sizeof Descriptor);
    T->SetHandle(Descriptor, false, A->FDataType, A->IsNull());
    T->Owner = this;
    T->NullStruct = A->NullPtr();
    T->OwnerAttrName = A->FName;
    TOracleTimestamp *Result = T.get();
    TimestampList[Key] = std::move(T);
    return Result;
}

TOracleReference *TOracleObject::Reference()
{
    if (!FReference) {
        auto R = TOracleReference::CreateWithTDO(FSession, RefTDO, FTypeName, MonID(), QStringLiteral("Reference"));
        // The new reference is filled in place with the one that identifies this instance. It is
        // kept in FReference only if that succeeds, so a failure is tried again at the next call.
        OCICall(OCIObjectGetObjectRef(static_cast<OCIEnv *>(Env()), static_cast<OCIError *>(errhp), FInstance,
                                      static_cast<OCIRef *>(*R->PRef)));
        FReference = std::move(R);
    }
    return FReference.get();
}
