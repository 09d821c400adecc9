// Methods of object types: their description, the anonymous PL/SQL block that calls one on the
// object's own query (member methods take the object in and out), the results and output
// parameters, and the object as a bound variable.
#include "package/oracle/OracleObject.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleQuery.h"
#include "package/oracle/OracleTypes.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"

using namespace OracleCI;

// A named namespace: the describe code names some of the same attributes, and a unity batch may
// put both files into one translation unit.
namespace object_methods_detail {

constexpr ub4 cAttrNumTypeMethods = 230;
constexpr ub4 cAttrListTypeMethods = 231;
constexpr ub4 cAttrListArguments = 108;
constexpr ub4 cAttrIOMode = 213;

// Copies a name out of describe memory. Size counts bytes, and more than 30 raises ERangeError
// instead of cutting the name short. Bytes are read as Latin-1, one character each.
QString ShortText(const OraText *P, ub4 Size)
{
    if (Size > 30)
        throw ERangeError(QStringLiteral("Name longer than 30 bytes"));
    return QString::fromLatin1(reinterpret_cast<const char *>(P), qsizetype(Size));
}

} // namespace object_methods_detail

namespace om = object_methods_detail;

// ---- parameters -------------------------------------------------------------------------------------------------

bool TMethodParameter::IsComplex() const
{
    // The test uses the working type, which SetMethodInfo leaves equal to the database type for
    // these four codes. InternalCallMethod relies on it to choose between binding a companion
    // object and setting a plain value.
    return FDataType == 108 || FDataType == 110 || FDataType == 112 || FDataType == 113;
}

// Works from the database type, not the working type. SetMethodInfo folds 1, 9 and 96 into working
// type 5, so only FDBDataType can still tell VARCHAR2 from CHAR.
QString TMethodParameter::TypeString() const
{
    switch (FDBDataType) {
    case 1: return QStringLiteral("VARCHAR2");
    case 2: {
        // Precision 10 with scale 2 builds "10,2" and gives NUMBER(10,2); precision 10 with scale
        // 0 gives NUMBER(10). With scale 0, a precision of 0 or 38 adds nothing, so the result is
        // plain NUMBER.
        QString Suffix;
        if (FPrecision != 0 && FPrecision != 38)
            Suffix = QString::number(FPrecision);
        if (FScale != 0)
            Suffix += QLatin1Char(',') + QString::number(FScale);
        return Suffix.isEmpty() ? QStringLiteral("NUMBER") : QStringLiteral("NUMBER(") + Suffix + QLatin1Char(')');
    }
    case 3: return QStringLiteral("BINARY_INTEGER");
    case 8: return QStringLiteral("LONG");
    case 11: return QStringLiteral("ROWID");
    case 12: return QStringLiteral("DATE");
    case 23: return QStringLiteral("RAW");
    case 24: return QStringLiteral("LONG RAW");
    case 96: return QStringLiteral("CHAR");
    case 102:
    case 116: return QStringLiteral("REF CURSOR");
    case 106: return QStringLiteral("MLSLABEL");
    case 108:
    case 110: {
        const QString Name = FTypeName.isEmpty() ? QStringLiteral("OBJECT") : FTypeName;
        return FDataType == 110 ? QStringLiteral("REF ") + Name : Name;
    }
    case 112: return QStringLiteral("CLOB");
    case 113: return QStringLiteral("BLOB");
    case 114: return QStringLiteral("BFILE");
    case 121:
    case 123: return QStringLiteral("OBJECT");
    case 250: return QStringLiteral("RECORD");
    case 251: return QStringLiteral("TABLE");
    case 252: return QStringLiteral("BOOLEAN");
    // An unlisted code is shown with its number instead of raising, so a description can always be
    // printed.
    default: return QStringLiteral("UNKNOWN TYPE ") + QString::number(FDBDataType);
    }
}

// ---- methods ---------------------------------------------------------------------------------------------------

TMethodParameter *TObjectMethod::GetParameter(int Index) const
{
    // The index is 0-based and skips SELF and the result, which SetMethodInfo keeps out of the
    // list. The method keeps ownership of the parameter returned.
    if (Index < 0 || Index >= ParameterCount())
        throw ERangeError(QStringLiteral("Parameter index %1 out of bounds").arg(Index));
    return ParameterList[std::size_t(Index)].get();
}

// Only the name asked for is converted to upper case; the stored name is compared as the describe
// call gave it. Null means no match: InternalCallMethod uses that to rule out name-value pairs,
// while GetParameter turns it into an exception.
TMethodParameter *TObjectMethod::ParameterByName(const QString &Name) const
{
    const QString Upper = Name.toUpper();
    for (const auto &P : ParameterList)
        if (P->FName == Upper)
            return P.get();
    return nullptr;
}

// Reads one method from its describe parameter. Argument position 0 is the result and the declared
// arguments start at 1. Everything is copied into the method's own fields, so nothing here keeps
// pointing into the describe handle. AOwner supplies the error handle and the status check.
void TObjectMethod::SetMethodInfo(void *Param, TOracleObject *AOwner)
{
    Owner = AOwner;
    FIsStatic = true;
    auto *Err = static_cast<OCIError *>(AOwner->errhp);
    // The attribute comes back as a pointer plus a byte length, and ShortText makes the copy that
    // outlives the handle.
    auto Text = [&](void *From, ub4 Attr) {
        OraText *P = nullptr;
        ub4 Size = 0;
        AOwner->OCICall(OCIAttrGet(From, OCI_DTYPE_PARAM, &P, &Size, Attr, Err));
        return om::ShortText(P, Size);
    };
    FName = Text(Param, OCI_ATTR_NAME);
    ParameterList.clear();
    void *Arguments = nullptr;
    AOwner->OCICall(OCIAttrGet(Param, OCI_DTYPE_PARAM, &Arguments, nullptr, om::cAttrListArguments, Err));
    // The arguments are not counted beforehand: the loop ends at the first position after 0 that
    // cannot be fetched. A failure at position 0 must not end it, or a procedure would lose all
    // its arguments.
    for (ub4 Position = 0;; ++Position) {
        void *Arg = nullptr;
        if (OCIParamGet(Arguments, OCI_DTYPE_PARAM, Err, &Arg, Position) != OCI_SUCCESS) {
            if (Position == 0) // a procedure has no result
                continue;
            break;
        }
        ub2 TypeCode = 0, Raw = 0;
        AOwner->OCICall(OCIAttrGet(Arg, OCI_DTYPE_PARAM, &TypeCode, nullptr, OCI_ATTR_TYPECODE, Err));
        AOwner->OCICall(OCIAttrGet(Arg, OCI_DTYPE_PARAM, &Raw, nullptr, OCI_ATTR_DATA_TYPE, Err));
        // The working type decides how the value is bound. Types 1, 9 and 96 all become 5; other
        // types except 2, which is refined below, keep their database code.
        int Working = (Raw == 1 || Raw == 9 || Raw == 96) ? 5 : Raw;
        ub2 Precision = 0;
        sb1 Scale = 0;
        if (Raw == 2) {
            const bool HasPrecision = OCIAttrGet(Arg, OCI_DTYPE_PARAM, &Precision, nullptr, OCI_ATTR_PRECISION, Err) == OCI_SUCCESS;
            if (HasPrecision)
                OCIAttrGet(Arg, OCI_DTYPE_PARAM, &Scale, nullptr, OCI_ATTR_SCALE, Err);
            // Type 3 is chosen only for whole numbers of at most 9 digits, which fit a 32-bit
            // integer. NUMBER(9) gives 3, while NUMBER(10), NUMBER(10,2) and a NUMBER without
            // precision give 4.
            Working = (!HasPrecision || Scale > 0 || Precision > 9 || (Scale == 0 && Precision == 0)) ? 4 : 3;
        }
        auto P = std::make_unique<TMethodParameter>();
        if (Position > 0) {
            const QString Name = Text(Arg, OCI_ATTR_NAME);
            // SELF only marks the method as a member and is not listed, since InternalCallMethod
            // passes the object itself. With arguments SELF, A and B, index 1 is therefore B.
            if (Name == QStringLiteral("SELF")) {
                FIsStatic = false; // a member method
                continue;
            }
            P->FName = Name;
        }
        P->FDataType = Working;
        P->FDBDataType = Raw;
        P->FScale = Scale;
        P->FPrecision = uint8_t(Precision);
        ub4 Mode = 0;
        // The status is not checked: Mode starts at 0, so a parameter whose mode cannot be read
        // counts as pmIn. Values other than 0 and 1 become pmInOut.
        OCIAttrGet(Arg, OCI_DTYPE_PARAM, &Mode, nullptr, om::cAttrIOMode, Err);
        P->FMode = Mode == 0 ? pmIn : Mode == 1 ? pmOut : pmInOut;
        // Only objects and REFs carry a type name, stored as schema.type. The 30-byte limit
        // applies to each half separately.
        if (Working == 108 || Working == 110) {
            P->FTypeName = Text(Arg, OCI_ATTR_SCHEMA_NAME) + QLatin1Char('.') + Text(Arg, OCI_ATTR_TYPE_NAME);
            P->FIsCollection = Working == 108 && TypeCode == 122;
        }
        if (Position == 0)
            FResultParameter = std::move(P);
        else
            ParameterList.push_back(std::move(P));
    }
}

// Runs on first need, and each method lookup calls it first, so an object whose methods are not
// used does not pay for the round trip.
void TOracleObject::DescribeMethods()
{
    if (MethodsDescribed)
        return;
    CheckSession();
    MethodsDescribed = true;
    auto *Err = static_cast<OCIError *>(errhp);
    // The type is described through the REF to its descriptor, so no type name has to be resolved
    // here. The parameter handles read below belong to dschp.
    OCICall(OCIDescribeAny(static_cast<OCISvcCtx *>(Svc()), Err, RefTDO, 0, 2, OCI_DEFAULT, OCI_PTYPE_TYPE,
                           static_cast<OCIDescribe *>(dschp)));
    void *Type = nullptr;
    OCICall(OCIAttrGet(dschp, OCI_HTYPE_DESCRIBE, &Type, nullptr, OCI_ATTR_PARAM, Err));
    ub2 Count = 0;
    OCICall(OCIAttrGet(Type, OCI_DTYPE_PARAM, &Count, nullptr, om::cAttrNumTypeMethods, Err));
    if (Count == 0)
        return;
    void *List = nullptr;
    OCICall(OCIAttrGet(Type, OCI_DTYPE_PARAM, &List, nullptr, om::cAttrListTypeMethods, Err));
    // Method positions start at 1, unlike the arguments of a method, where position 0 is the
    // result.
    for (ub4 I = 1; I <= Count; ++I) {
        void *Param = nullptr;
        OCICall(OCIParamGet(List, OCI_DTYPE_PARAM, Err, &Param, I));
        auto M = std::make_unique<TObjectMethod>();
        M->SetMethodInfo(Param, this);
        MethodList.push_back(std::move(M));
    }
}

int TOracleObject::MethodCount()
{
    DescribeMethods();
    return int(MethodList.size());
}

TObjectMethod *TOracleObject::GetMethod(int Index)
{
    DescribeMethods();
    if (Index < 0 || Index >= int(MethodList.size()))
        throw ERangeError(QStringLiteral("Method index %1 out of bounds").arg(Index));
    return MethodList[std::size_t(Index)].get();
}

// Overload counts matches from 1 in list order, ignoring case. Both 0 and 1 give the first match,
// 2 gives the second, and null comes back when there are fewer.
TObjectMethod *TOracleObject::MethodByName(const QString &Name, int Overload)
{
    DescribeMethods();
    int Count = 0;
    for (const auto &M : MethodList)
        if (M->Name().compare(Name, Qt::CaseInsensitive) == 0 && ++Count >= Overload)
            return M.get();
    return nullptr;
}

// The strict lookup behind CallMethod and CallComplexMethod. It goes on after the first match
// because a second one must raise: a name alone cannot tell which overload is meant.
TObjectMethod *TOracleObject::FindMeth(const QString &Name)
{
    DescribeMethods();
    TObjectMethod *Found = nullptr;
    for (const auto &M : MethodList) {
        if (M->Name().compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        if (Found)
            throw Exception(QStringLiteral("Overloaded methods not supported: ") + Name + QLatin1Char('\n') +
                            QStringLiteral("Use a PL/SQL block instead."));
        Found = M.get();
    }
    if (!Found)
        throw Exception(QStringLiteral("Unknown method: ") + Name);
    return Found;
}

// One query serves all method calls of this object. Its text and variables are cleared here, so
// output parameters of a call can be read only until the next call starts.
TOracleQuery *TOracleObject::CreateQuery()
{
    if (!Query) {
        Query = std::make_unique<TOracleQuery>(nullptr);
        Query->SetName(QStringLiteral("Query"));
        Query->SetSession(FSession);
    }
    Query->SQL()->Clear();
    Query->DeleteVariables();
    return Query.get();
}

// A complex result needs an object to receive it, so such methods are refused here. Methods
// without a result are accepted.
Variant TOracleObject::CallMethod(const QString &Name, const Variant &Parameters)
{
    TObjectMethod *M = FindMeth(Name);
    if (M->ResultParameter() && M->ResultParameter()->IsComplex())
        throw Exception(QStringLiteral("Method ") + Name + QStringLiteral(" has a complex Result.") +
                        QStringLiteral("Use CallComplexMethod instead"));
    return InternalCallMethod(*M, Parameters, nullptr);
}

// Result is bound as the block's result variable and receives the value directly, so nothing is
// returned.
void TOracleObject::CallComplexMethod(const QString &Name, const Variant &Parameters, THandledObject *Result)
{
    TObjectMethod *M = FindMeth(Name);
    if (!M->ResultParameter() || !M->ResultParameter()->IsComplex())
        throw Exception(QStringLiteral("Method ") + Name + QStringLiteral(" does not have a complex Result.") +
                        QStringLiteral("Use CallMethod instead"));
    InternalCallMethod(*M, Parameters, Result);
}

// Builds and runs the block. For member function M of type S.T with parameter A, the call line is
// :vud_value := vud_object."M"(A => :A); and a static method has S.T in place of vud_object.
Variant TOracleObject::InternalCallMethod(TObjectMethod &Method, const Variant &Parameters, THandledObject *Result)
{
    TOracleQuery *Q = CreateQuery();
    const bool Member = !Method.IsStatic();
    if (Member) {
        Q->DeclareVariable(QStringLiteral("vud_object"), 108);
        Q->SetComplexVariable(QStringLiteral("vud_object"), this);
    }
    QString Call = QStringLiteral("  ");
    if (TMethodParameter *R = Method.ResultParameter()) {
        Call = QStringLiteral("  :vud_value := ");
        Q->DeclareVariable(QStringLiteral("vud_value"), R->DataType());
        if (Result)
            Q->SetComplexVariable(QStringLiteral("vud_value"), Result);
    }
    Call += (Member ? QStringLiteral("vud_object") : FTypeName) + QStringLiteral(".\"") + Method.Name() + QStringLiteral("\"(");
    // The list: parNone, name-value pairs, or values in the order of the parameters.
    std::vector<Variant> Values;
    if (Parameters.IsArray())
        for (int I = VarArrayLowBound(Parameters, 1); I <= VarArrayHighBound(Parameters, 1); ++I)
            Values.push_back(Parameters.GetElement(I));
    else if (!Parameters.IsEmpty())
        Values.push_back(Parameters);
    // A single varInt64 zero means no parameters; a zero of another integer type is still passed
    // as a value.
    if (Values.size() == 1 && Values[0].VarType() == varInt64 && Values[0].AsInt64() == 0)
        Values.clear();
    // The values count as pairs only if their number is even and each first half is a string
    // naming a parameter. With a parameter A, ("A", 5) is one pair; ("X", 5) without a parameter X
    // is two positional values.
    bool Named = !Values.empty() && Values.size() % 2 == 0;
    for (std::size_t I = 0; Named && I < Values.size(); I += 2)
        Named = VarIsStr(Values[I]) && Method.ParameterByName(Values[I].AsString());
    std::vector<std::pair<TMethodParameter *, Variant>> Given;
    if (Named) {
        for (std::size_t I = 0; I < Values.size(); I += 2)
            Given.emplace_back(Method.ParameterByName(Values[I].AsString()), Values[I + 1]);
    } else {
        // Fewer values than parameters are allowed. IN parameters left out do not appear in the
        // call, so PL/SQL must have defaults for them.
        if (int(Values.size()) > Method.ParameterCount())
            throw Exception(QStringLiteral("Too many parameters for method ") + Method.Name());
        for (std::size_t I = 0; I < Values.size(); ++I)
            Given.emplace_back(Method.GetParameter(int(I)), Values[I]);
    }
    bool First = true;
    // Named notation lets parameters be added in whatever order they come and lets others be left
    // out. The bind variable takes the parameter's name, which is how GetParameter finds it
    // afterwards.
    auto Add = [&](TMethodParameter *P, const Variant &Value) {
        Call += (First ? QString() : QStringLiteral(", ")) + P->Name() + QStringLiteral(" => :") + P->Name();
        First = false;
        Q->DeclareVariable(P->Name(), P->DataType());
        if (P->IsComplex()) {
            THandledObject *Object = nullptr;
            Value.TryGetObject(Object);
            Q->SetComplexVariable(P->Name(), Object);
        } else {
            Q->SetVariable(P->Name(), Value);
        }
    };
    for (const auto &[P, Value] : Given)
        Add(P, Value);
    // Output parameters the caller left out are added as null so their results can be read later.
    // Those already declared are skipped. A complex one cannot be made up here, because the
    // caller's object has to receive the value.
    for (int I = 0; I < Method.ParameterCount(); ++I) {
        TMethodParameter *P = Method.GetParameter(I);
        if (P->Mode() == pmIn || Q->VariableIndex(P->Name()) >= 0)
            continue;
        if (P->IsComplex())
            throw Exception(QStringLiteral("You must include complex output parameter ") + P->Name());
        Add(P, Variant::MakeNull());
    }
    Call += QStringLiteral(");");
    QStringList Lines;
    if (Member)
        Lines << QStringLiteral("declare") << QStringLiteral("  vud_object ") + FTypeName + QLatin1Char(';');
    Lines << QStringLiteral("begin");
    // The method runs on a local copy, and the copy is assigned back after the call so that
    // changes it made to the object return through the bind.
    if (Member)
        Lines << QStringLiteral("  vud_object := :vud_object;");
    Lines << Call;
    if (Member)
        Lines << QStringLiteral("  :vud_object := vud_object;");
    Lines << QStringLiteral("end;");
    Q->SQL()->SetText(Lines.join(QLatin1Char('\n')));
    Q->Execute();
    LastMethod = &Method;
    if (Method.ResultParameter())
        return Result ? Variant() : Q->GetVariable(QStringLiteral("vud_value"));
    // A procedure has no value to give, so the session's setting decides between Null and 0.
    return FSession->NullValue() == nvNull ? Variant::MakeNull() : Variant(0);
}

// Reads a parameter of the last method called, by name or by 0-based index, from the variables
// still held by the query.
Variant TOracleObject::GetParameter(const Variant &IndexOrName)
{
    if (!LastMethod)
        throw Exception(QStringLiteral("You must call a method before getting a parameter"));
    TMethodParameter *P = nullptr;
    if (VarIsStr(IndexOrName)) {
        P = LastMethod->ParameterByName(IndexOrName.AsString());
        if (!P)
            throw Exception(QStringLiteral("Parameter ") + IndexOrName.AsString() + QStringLiteral(" does not exist for method ") +
                            LastMethod->Name());
    } else {
        const int Index = IndexOrName.AsInteger();
        if (Index < 0 || Index >= LastMethod->ParameterCount())
            throw Exception(QStringLiteral("Parameter ") + QString::number(Index) + QStringLiteral(" does not exist for method ") +
                            LastMethod->Name());
        P = LastMethod->GetParameter(Index);
    }
    if (P->IsComplex())
        throw Exception(QStringLiteral("Complex parameter ") + P->Name() + QStringLiteral(" is passed by reference.") +
                        QLatin1Char('\n') + QStringLiteral("Access the object of the complex parameter instead."));
    return Query->GetVariable(P->Name());
}

// ---- the object as a bound variable -----------------------------------------------------------------------------

void TOracleObject::FollowSlot(TFieldData &Column, int Row)
{
    // An empty slot or an unchanged instance leaves the object as it is. Otherwise it is
    // re-pointed at the row's instance, with a null indicator pointer if the row has no entry in
    // NullStructs.
    void *Instance = Column.SlotPointer(Row);
    if (!Instance || Instance == FInstance)
        return;
    auto *Null = std::size_t(Row) < Column.NullStructs.size() ? static_cast<int16_t *>(Column.NullStructs[std::size_t(Row)]) : nullptr;
    SetInstance(Instance, Null, Column.RefTDO, Column.TypeName);
}

Variant TOracleObject::WholeValue()
{
    return Variant();
}

QString TOracleObject::AsText()
{
    throw Exception(QStringLiteral("Cannot convert object ") + FTypeName + QStringLiteral(" to a String"));
}

// Gives the address of the FInstance pointer, not the instance, because OCI binds objects through
// a pointer to a pointer. This object must therefore stay alive while the bind is in use.
void *TOracleObject::BindAddress(int16_t &Indicator)
{
    CheckSession();
    Indicator = IsNull() ? -1 : 0;
    return &FInstance;
}

// Completes the bind with the type descriptor and the addresses of the instance and null structure
// pointers. The status goes back to the caller unchecked.
sword TOracleObject::AfterBind(void *BindHandle, void *ErrorHandle)
{
    return OCIBindObject(static_cast<OCIBind *>(BindHandle), static_cast<OCIError *>(ErrorHandle), static_cast<OCIType *>(TDO),
                         &FInstance, nullptr, reinterpret_cast<void **>(&FNullStruct), nullptr);
}

// Nothing to copy back: OCI works directly through the pointers given in AfterBind.
void TOracleObject::AfterExecute(int16_t &)
{
}
