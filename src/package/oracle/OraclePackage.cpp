// Stored package calls: the argument list from Variants, the generated block, its bind variables
// (declared again only when a type or name changed) and the results read back.
#include "package/oracle/OraclePackage.h"

#include "package/oracle/OracleMonitor.h"
#include "package/oracle/OracleQuery.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"

namespace {

// SetQuery declares a function's result under this name and CallFunction reads it back by it;
// SetVariable binds the assigned value under the same name.
const QString cValue = QStringLiteral("vud__value");

bool IsIdentifier(const QString &S, qsizetype &I)
{
    if (I >= S.size() || !S[I].isLetter())
        return false;
    ++I;
    while (I < S.size() && (S[I].isLetterOrNumber() || S[I] == u'_' || S[I] == u'$' || S[I] == u'#'))
        ++I;
    return true;
}

bool IsQuotedName(const QString &S, qsizetype &I)
{
    if (I >= S.size() || S[I] != u'"')
        return false;
    const qsizetype Close = S.indexOf(u'"', I + 1);
    if (Close <= I + 1)
        return false;
    I = Close + 1;
    return true;
}

// Parts joined by points, from I.
bool IsDottedName(const QString &S, qsizetype &I)
{
    for (;;) {
        // After a point another part must follow, so "a." and "a..b" both fail here.
        if (!IsIdentifier(S, I) && !IsQuotedName(S, I))
            return false;
        if (I < S.size() && S[I] == u'.') {
            ++I;
            continue;
        }
        return true;
    }
}

// The type code of an argument or value: 0 for empty and Null, -1 for a 64-bit marker, -2 for a
// type that cannot be passed.
int TypeCodeOf(TVarType Type)
{
    switch (Type) {
    case varEmpty:
    case varNull: return 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord: return 3;
    case varSingle:
    case varDouble:
    case varCurrency:
    // An unsigned 32-bit value can reach 4294967295, beyond a signed 32-bit integer, so it goes
    // with the floating types.
    case varUInt32: return 4;
    case varDate: return 12;
    case varOleStr:
    case varString:
    case varUString: return 5;
    case varInt64: return -1;
    default: return -2;
    }
}

} // namespace

bool IsPLSQLName(const QString &Name)
{
    qsizetype I = 0;
    if (!IsDottedName(Name, I))
        return false;
    if (I < Name.size() && Name[I] == u'@') {
        ++I;
        if (!IsDottedName(Name, I))
            return false;
    }
    return I == Name.size();
}

void CheckPLSQLName(const QString &Name)
{
    if (!IsPLSQLName(Name))
        throw Exception(QStringLiteral("Invalid identifier: ") + Name);
}

void CheckSQLIdentifier(const QString &Name)
{
    qsizetype I = 0;
    // Points are not followed here, so "a.b" stops at 1 of 3 and is refused.
    if (!(IsIdentifier(Name, I) || IsQuotedName(Name, I)) || I != Name.size())
        throw Exception(QStringLiteral("Invalid identifier: ") + Name);
}

// ---- TOraclePackage ----------------------------------------------------------------------------

TOraclePackage::TOraclePackage(TComponent *AOwner)
    : TComponent(AOwner), FQuery(std::make_unique<TOracleQuery>()),
      FParameterList(std::make_unique<TCollection>([](TCollection *C) { return new TPackageParameter(C); }))
{
    FQuery->SetName(QStringLiteral("Query"));
}

TOraclePackage::~TOraclePackage()
{
    FQuery.reset();
    FParameterList.reset();
    // Leaving the session's list keeps the session from reaching a destroyed package; after
    // SessionDestroyed there is no list to leave.
    if (FSession)
        FSession->Packages.Remove(this);
    // An exception must not escape a destructor, so a failing monitor report is dropped.
    try {
        SendToMonitor(false, true);
    } catch (...) {
    }
}

void TOraclePackage::SetSession(TOracleSession *Value)
{
    FAnnounced.MoveTo(FSession, Value, &TOracleSession::Packages, this, ckPackage, this);
    // The internal query has to follow the package to the new session, because the blocks run on
    // it.
    FQuery->SetSession(Value);
}

void TOraclePackage::SessionDestroyed()
{
    // The session is going away, so the pointer is just dropped; the destructor then skips the
    // removal from its list.
    FSession = nullptr;
}

void TOraclePackage::SendToMonitor(bool Creation, bool Signal)
{
    FAnnounced.Announce(Creation, Signal, ckPackage, this, FSession);
}

TPackageParameter *TOraclePackage::Param(int Index) const
{
    return static_cast<TPackageParameter *>(FParameterList->Items(Index));
}

bool TOraclePackage::SetParameters(const std::vector<Variant> &Parameters)
{
    std::vector<Variant> Elements = Parameters;
    // A single 64-bit zero stands for no arguments. This test has to come before the loop, where a
    // 64-bit zero would be refused as an unknown output type.
    if (Elements.size() == 1 && VarType(Elements[0]) == varInt64 && Elements[0].AsInt64() == 0)
        Elements.clear();
    else if (Elements.size() == 1 && Elements[0].IsArray()) {
        // The copy keeps the array alive while Elements, which held it, is cleared and refilled
        // with the array's own elements.
        const Variant Array = Elements[0];
        Elements.clear();
        for (int I = Array.ArrayLowBound(); I <= Array.ArrayHighBound(); ++I)
            Elements.push_back(Array.GetElement(I));
    }
    const bool Named = FParameterMode == pmNamed;
    // In named mode the elements come in pairs, a name and then its value.
    if (Named && Elements.size() % 2 != 0)
        throw Exception(QStringLiteral("Even number of parameters required when ParameterMode = pmNamed"));
    // The new list is built aside and replaces FParameterList at the very end, so an exception in
    // the loop leaves the old list whole for the next comparison.
    auto List = std::make_unique<TCollection>([](TCollection *C) { return new TPackageParameter(C); });
    for (std::size_t I = 0; I < Elements.size(); ++I) {
        auto *P = static_cast<TPackageParameter *>(List->Add());
        if (Named) {
            if (!VarIsStr(Elements[I]))
                throw Exception(QStringLiteral("Parameter names must be strings"));
            P->ParamName = Elements[I].AsString();
            CheckPLSQLName(P->ParamName);
            // Steps from the name to its value; the loop's own increment then moves on to the next
            // pair. With "a", 1, "b", 2 the names are taken at 0 and 2, the values at 1 and 3.
            ++I;
        } else {
            // The item is already in the list, so numbering starts at p1.
            P->ParamName = QStringLiteral("p") + QString::number(List->Count());
        }
        const Variant &Value = Elements[I];
        // The mask removes the array flag, so an array among several arguments gets the code of
        // its element type.
        const int Code = TypeCodeOf(VarType(Value) & varTypeMask);
        if (Code == -1) {
            const int64_t Marker = Value.AsInt64();
            // A 64-bit value is no data here but the type code of an output argument: a 64-bit 5
            // declares a variable of type 5 that goes in as Null.
            if (Marker != 3 && Marker != 4 && Marker != 5 && Marker != 12)
                throw Exception(QStringLiteral("Int64 parameters can only be used for output parameter types"));
            P->DataType = int(Marker);
            P->ParamValue = Null();
        } else if (Code == -2) {
            throw Exception(QStringLiteral("Type of parameter ") + P->ParamName + QStringLiteral(" not supported"));
        } else {
            P->DataType = Code;
            P->ParamValue = Value;
        }
    }
    // Values are left out of the comparison. A call with 1 and then with 2 keeps the declared
    // variables; 1 and then a string changes the type from 3 to 5, and 1 and then Null from 3 to
    // 0, so both declare again.
    bool Changed = List->Count() != FParameterList->Count();
    for (int I = 0; !Changed && I < List->Count(); ++I) {
        const auto *New = static_cast<TPackageParameter *>(List->Items(I));
        Changed = New->DataType != Param(I)->DataType || New->ParamName != Param(I)->ParamName;
    }
    FParameterList = std::move(List);
    return Changed;
}

// Writes a block of three lines around one statement. For package "pkg", function "f" and
// positional arguments 7 and Null the middle line is ":vud__value := pkg.f(:p1, Null);".
// FParameterList and FReDeclareVariables must be up to date before this runs.
void TOraclePackage::SetQuery(const QString &ObjectName, int ObjectType)
{
    FQuery->SetSession(FSession);
    FQuery->SetParentMonID(MonID());
    SendToMonitor(true, true);
    FQuery->SQL()->Clear();
    // Variables from the last call stay declared when types and names are the same; only the text
    // is rebuilt.
    if (FReDeclareVariables)
        FQuery->DeleteVariables();
    QString Line = QStringLiteral("  ");
    // A type of 0 means a procedure, which has no result to assign.
    if (ObjectType > 0) {
        Line += QStringLiteral(":") + cValue + QStringLiteral(" := ");
        if (FReDeclareVariables)
            FQuery->DeclareVariable(cValue, ObjectType);
        else
            FQuery->SetVariable(cValue, Null());
    }
    if (!FPackageName.isEmpty())
        Line += FPackageName + QStringLiteral(".");
    Line += ObjectName;
    if (FParameterList->Count() > 0) {
        QStringList Arguments;
        for (int I = 0; I < FParameterList->Count(); ++I) {
            TPackageParameter *P = Param(I);
            QString A = FParameterMode == pmNamed ? P->ParamName + QStringLiteral(" => ") : QString();
            if (P->DataType != 0) {
                A += QStringLiteral(":") + P->ParamName;
                if (FReDeclareVariables)
                    FQuery->DeclareVariable(P->ParamName, P->DataType);
                // The value is set on every call, declared again or not, since SetParameters
                // reports no change when only values differ.
                FQuery->SetVariable(P->ParamName, P->ParamValue);
            } else {
                A += QStringLiteral("Null");
            }
            Arguments << A;
        }
        Line += QStringLiteral("(") + Arguments.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    Line += QStringLiteral(";");
    FQuery->SQL()->Add(QStringLiteral("begin"));
    FQuery->SQL()->Add(Line);
    FQuery->SQL()->Add(QStringLiteral("end;"));
}

// The path of a call: names are checked, since they go into the block as plain text, then
// SetParameters compares the arguments with the last call, SetQuery writes the block and its
// variables, and the result is read after execution. FLastObjectType starts at -1, which none of
// the callers passes, so the first call declares its variables.
Variant TOraclePackage::CallFunction(const QString &FunctionName, int ReturnType, const std::vector<Variant> &Parameters)
{
    if (!FPackageName.isEmpty())
        CheckPLSQLName(FPackageName);
    CheckPLSQLName(FunctionName);
    // A refused argument list changes nothing, so the next call compares with what was sent.
    const bool TypeChanged = ReturnType != FLastObjectType;
    const bool ListChanged = SetParameters(Parameters);
    FReDeclareVariables = TypeChanged || ListChanged;
    FLastObjectType = ReturnType;
    SetQuery(FunctionName, ReturnType);
    FQuery->Execute();
    return FQuery->GetVariable(cValue);
}

void TOraclePackage::CallProcedure(const QString &ProcedureName, const std::vector<Variant> &Parameters)
{
    if (!FPackageName.isEmpty())
        CheckPLSQLName(FPackageName);
    CheckPLSQLName(ProcedureName);
    // Type 0 stands for no result. Going from a function to a procedure therefore declares the
    // variables again, which also removes the result variable the new block no longer mentions.
    const bool TypeChanged = FLastObjectType != 0;
    const bool ListChanged = SetParameters(Parameters);
    FReDeclareVariables = TypeChanged || ListChanged;
    FLastObjectType = 0;
    SetQuery(ProcedureName, 0);
    FQuery->Execute();
}

Variant TOraclePackage::CallStringFunction(const QString &FunctionName, const std::vector<Variant> &Parameters)
{
    return CallFunction(FunctionName, 5, Parameters);
}

Variant TOraclePackage::CallIntegerFunction(const QString &FunctionName, const std::vector<Variant> &Parameters)
{
    return CallFunction(FunctionName, 3, Parameters);
}

Variant TOraclePackage::CallFloatFunction(const QString &FunctionName, const std::vector<Variant> &Parameters)
{
    return CallFunction(FunctionName, 4, Parameters);
}

Variant TOraclePackage::CallDateFunction(const QString &FunctionName, const std::vector<Variant> &Parameters)
{
    return CallFunction(FunctionName, 12, Parameters);
}

Variant TOraclePackage::GetStringVariable(const QString &VariableName)
{
    // With an empty argument list SetQuery writes no parentheses, so reading a package variable
    // takes the same block as calling a function: ":vud__value := pkg.name;".
    return CallFunction(VariableName, 5, {parNone});
}

Variant TOraclePackage::GetIntegerVariable(const QString &VariableName)
{
    return CallFunction(VariableName, 3, {parNone});
}

Variant TOraclePackage::GetFloatVariable(const QString &VariableName)
{
    return CallFunction(VariableName, 4, {parNone});
}

Variant TOraclePackage::GetDateVariable(const QString &VariableName)
{
    return CallFunction(VariableName, 12, {parNone});
}

void TOraclePackage::SetVariable(const QString &VariableName, const Variant &Value)
{
    // The package name is required here: when it is empty the checked name starts with a point and
    // is refused.
    CheckPLSQLName(FPackageName + QStringLiteral(".") + VariableName);
    int Type = 0;
    const bool IsNull = Value.IsNull() || Value.IsEmpty();
    if (!IsNull) {
        Type = TypeCodeOf(VarType(Value));
        // This refuses 64-bit values (-1) and unsupported types (-2). The array flag is not masked
        // off as in SetParameters, so arrays end up here too.
        if (Type <= 0)
            throw Exception(QStringLiteral("Type of value not supported"));
    }
    FQuery->SetSession(FSession);
    FQuery->SetParentMonID(MonID());
    SendToMonitor(true, true);
    // The query loses its variables below, so the list must be emptied as well; otherwise the next
    // call with equal arguments would find no change and declare nothing.
    FParameterList->Clear();
    FQuery->Clear();
    FQuery->SQL()->Add(QStringLiteral("begin"));
    FQuery->SQL()->Add(QStringLiteral("  ") + FPackageName + QStringLiteral(".") + VariableName + QStringLiteral(" := ") +
                       (IsNull ? QStringLiteral("Null;") : QStringLiteral(":") + cValue + QStringLiteral(";")));
    FQuery->SQL()->Add(QStringLiteral("end;"));
    // Matches what is declared below. A function call of the same type without arguments can reuse
    // the variable, while after a Null, with type 0, a function call declares its own.
    FLastObjectType = Type;
    if (!IsNull) {
        FQuery->DeclareVariable(cValue, Type);
        FQuery->SetVariable(cValue, Value);
    }
    FQuery->Execute();
}

Variant TOraclePackage::GetParameterByIndex(int Index)
{
    // The index starts at 0, while generated names start at 1: index 0 reads p1.
    if (Index < 0 || Index >= FParameterList->Count())
        throw Exception(QStringLiteral("Parameter ") + QString::number(Index) + QStringLiteral(" does not exist"));
    return FQuery->GetVariable(Param(Index)->ParamName);
}

Variant TOraclePackage::GetParameterByName(const QString &Name)
{
    // In positional mode the names are generated ones such as p1, which the caller did not choose.
    if (FParameterMode != pmNamed)
        throw Exception(QStringLiteral("Parameters can only be retrieved by name if\r\nnamed parameter mode is used."));
    for (int I = 0; I < FParameterList->Count(); ++I)
        if (Param(I)->ParamName.compare(Name, Qt::CaseInsensitive) == 0)
            return FQuery->GetVariable(Param(I)->ParamName);
    throw Exception(QStringLiteral("Parameter ") + Name + QStringLiteral(" does not exist"));
}

// ---- TOracleCustomPackage ----------------------------------------------------------------------

TOracleCustomPackage::TOracleCustomPackage(TComponent *AOwner) : TComponent(AOwner), OCPQuery(std::make_unique<TOracleQuery>())
{
    OCPQuery->SetName(QStringLiteral("Query"));
}

TOracleCustomPackage::~TOracleCustomPackage()
{
    try {
        // Reported while FSession is still set, because the announcement passes the session along.
        SendToMonitor(false, true);
    } catch (...) {
    }
    if (FSession)
        FSession->CustomPackages.Remove(this);
    OCPQuery.reset();
}

void TOracleCustomPackage::SetSession(TOracleSession *Value)
{
    FAnnounced.MoveTo(FSession, Value, &TOracleSession::CustomPackages, this, ckPackage, this);
    OCPQuery->SetSession(Value);
}

void TOracleCustomPackage::SessionDestroyed()
{
    FSession = nullptr;
}

void TOracleCustomPackage::SendToMonitor(bool Creation, bool Signal)
{
    FAnnounced.Announce(Creation, Signal, ckPackage, this, FSession);
}

TStrings *TOracleCustomPackage::GetPackageSpecification()
{
    // The same list object is reused and stays owned by the package, so a pointer from an earlier
    // request shows the newly filled content.
    if (!FPackageSpecification)
        FPackageSpecification = std::make_unique<TStringList>();
    else
        FPackageSpecification->Clear();
    return FPackageSpecification.get();
}

void TOracleCustomPackage::GetQuery()
{
    // The package is announced before its number becomes the parent of the query.
    SendToMonitor(true, true);
    OCPQuery->SetParentMonID(MonID());
    OCPQuery->Clear();
}

Variant TOracleCustomPackage::NullOrUnassigned() const
{
    // Without a session the answer is Unassigned, the same as for a setting other than nvNull.
    return FSession && FSession->NullValue() == nvNull ? Null() : Unassigned();
}

Variant TOracleCustomPackage::BoolToInt(const Variant &Value) const
{
    if (Value.IsNull() || Value.IsEmpty())
        return NullOrUnassigned();
    // Null has been handled above, so False gives 0 and does not mix with a missing value.
    return Variant(Value.AsBoolean() ? 1 : 0);
}

Variant TOracleCustomPackage::IntToBool(const Variant &Value) const
{
    if (Value.IsNull() || Value.IsEmpty())
        return NullOrUnassigned();
    // Any number other than 0 counts as True.
    return Variant(Value.AsInteger() != 0);
}

Variant TOracleCustomPackage::ConvertVariant(const Variant &Value)
{
    // The method is static and cannot ask the session, so Null becomes Unassigned whatever
    // NullValue says.
    if (Value.IsNull())
        return Unassigned();
    if (VarType(Value) == (varArray | varByte)) {
        QByteArray Bytes;
        // Counting starts at 0, so the byte array passed in must have 0 as its low bound.
        for (int I = 0; I <= Value.ArrayHighBound(); ++I)
            Bytes.append(char(Value.GetElement(I).AsInteger()));
        return Variant(Bytes);
    }
    return Value;
}
