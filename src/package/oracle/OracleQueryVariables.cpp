// A query's declared variables: declaring with a type, character-set forms, PL/SQL tables,
// values by name or index, complex variables that hold objects, deleting and clearing.
#include "package/oracle/OracleQuery.h"

#include "package/oracle/OracleConvert.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleSession.h"
#include "package/oracle/OracleTimestamp.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/OracleValueSlots.h"

// Stored names and looked-up names both pass through here, so case and a leading colon do not
// matter: "id", ":Id" and ":ID" all become ":ID".
QString TOracleQuery::NormalizedName(const QString &aName)
{
    const QString Upper = aName.toUpper();
    return Upper.startsWith(QLatin1Char(':')) ? Upper : QLatin1Char(':') + Upper;
}

TVariableData *TOracleQuery::FindVariable(const QString &aName) const
{
    const int Index = VariableIndex(aName);
    return Index < 0 ? nullptr : FVariables->Data(Index);
}

int TOracleQuery::VariableIndex(const QString &aName) const
{
    const QString Name = NormalizedName(aName);
    for (int I = 0; I < FVariables->Count(); ++I)
        if (FVariables->Data(I)->name == Name)
            return I;
    return -1;
}

int TOracleQuery::VariableCount() const
{
    return FVariables->Count();
}

// ForSet changes just the wording of the error. The methods that take an index from outside go
// through here, because the ByIndex methods do not check it.
TVariableData *TOracleQuery::VariableAt(int Index, bool ForSet) const
{
    if (Index < 0 || Index >= FVariables->Count())
        throw Exception(QStringLiteral("Variable ") + QString::number(Index) +
                        (ForSet ? QStringLiteral(" not declared") : QStringLiteral(" does not exist")));
    return FVariables->Data(Index);
}

Variant TOracleQuery::NullVariant() const
{
    // Without a session the result is Unassigned.
    return FSession && FSession->NullValue() == nvNull ? Null() : Unassigned();
}

bool TOracleQuery::UseDefaultVariableCharSet() const
{
    return FUseDefaultVariableCharSet || ForceDefaultVariableCharSet;
}

void TOracleQuery::SetUseDefaultVariableCharSet(bool Value)
{
    if (Value == FUseDefaultVariableCharSet)
        return;
    FUseDefaultVariableCharSet = Value;
    // Forced, because after switching off UseDefaultVariableCharSet may be false, and the unforced
    // call would return before setting the variables back to 0.
    SetDefaultVariableCharSets(true);
}

void TOracleQuery::ApplyDefaultCharSet(TVariableData &Var)
{
    if (!UseDefaultVariableCharSet() || !FSession || Var.buftype != 5)
        return;
    const int Id = FSession->GetCurrentCharSetID();
    // With another character set, or an id that is not positive, the variable keeps the form and
    // id it has.
    if (Id > 0 && (IsUTF8CharSet(Id) || IsUTF16CharSet(Id))) {
        Var.CharSetForm = 1;
        Var.CharSetID = uint16_t(Id);
    }
}

void TOracleQuery::SetDefaultVariableCharSets(bool Force)
{
    // With Force the loop also runs when the default is off; Take then stays false and the
    // variables go back to form 0 and id 0.
    if (!Force && !UseDefaultVariableCharSet())
        return;
    // The session's set is asked for only when a string variable needs it.
    int SessionSet = -1;
    for (int I = 0; I < FVariables->Count(); ++I) {
        TVariableData &Var = *FVariables->Data(I);
        bool Take = false;
        if (UseDefaultVariableCharSet() && FSession && (Var.buftype == 5 || Var.buftype == 10)) {
            // -1 means not asked yet; once a valid id has been read, the later variables reuse it.
            if (SessionSet < 0)
                SessionSet = FSession->GetCurrentCharSetID();
            Take = IsUTF8CharSet(SessionSet) || IsUTF16CharSet(SessionSet);
        }
        // Both fields are written for every variable, so this also replaces what
        // DeclareVariableCharSet has set.
        Var.CharSetForm = Take ? 1 : 0;
        Var.CharSetID = Take ? uint16_t(SessionSet) : 0;
    }
}

void TOracleQuery::DeclareVariable(const QString &aName, int AType)
{
    if (aName.isEmpty())
        throw Exception(QStringLiteral("You cannot declare a variable with an empty name"));
    const QString Name = NormalizedName(aName);
    const int Old = VariableIndex(Name);
    // Declaring a name again replaces the variable. Value, array size and PL/SQL table state of
    // the old one are lost, and a type refused below leaves the name undeclared.
    if (Old >= 0)
        FVariables->List()->Delete(Old);
    ForgetParsed();
    // buftype is 16 bits wide, so the range is checked before the cast below; 32768 would
    // otherwise turn into -32768.
    if (AType < -32768 || AType > 32767)
        throw ERangeError(QStringLiteral("Range check error"));
    int Size = 0;
    // Complex types take the road of 0 and get no buffer, since they refer to an object through
    // bufobj.
    switch (IsComplexBufferType(AType) ? 0 : AType) {
    case 0:
    case 1: break;
    case 3: Size = 4; break;
    case 4: Size = 8; break;
    // Name is in upper case by now, so the test ignores the caller's spelling: "p_rowid" gets 501
    // bytes, "name" gets 4001. NoRowidFix turns the smaller size off.
    case 5: Size = !NoRowidFix && Name.contains(QStringLiteral("ROWID")) ? 501 : 4001; break;
    case 10: Size = 32513; break;
    case 12: Size = 7; break;
    case 97: Size = 4001; break;
    default: throw Exception(QStringLiteral("Unsupported variable type"));
    }
    auto *Var = static_cast<TVariableData *>(FVariables->List()->Add());
    // Add appends at the end. Moving the new variable to the old place keeps the index of this and
    // the other variables unchanged.
    if (Old >= 0)
        Var->SetIndex(Old);
    Var->name = Name;
    Var->buftype = int16_t(AType);
    // -1 marks null, so a variable that was declared but not set reads back as NullVariant.
    Var->indp.assign(1, -1);
    Var->ArraySize = 1;
    Var->ArrayLowBound = 0;
    // bufsize is the size of one element, not of the whole buffer; GetVariableByIndex multiplies
    // it by the element number.
    Var->bufsize = Size;
    if (Size > 0)
        Var->buf = QByteArray(Size, '\0');
    Var->Complex = IsComplexBufferType(AType);
    Var->BufOwner = !Var->Complex;
    // Runs last because it looks at buftype.
    ApplyDefaultCharSet(*Var);
}

void TOracleQuery::DeclareAndSet(const QString &aName, int AType, const Variant &AValue)
{
    DeclareVariable(aName, AType);
    SetVariable(aName, AValue);
}

void TOracleQuery::DeclareVariableCharSet(const QString &aName, int ACharSetForm, int ACharSetID)
{
    TVariableData *Var = FindVariable(aName);
    if (!Var)
        throw Exception(QStringLiteral("Variable ") + NormalizedName(aName) + QStringLiteral(" not declared"));
    // The fields are 8 and 16 bits wide. Unchecked, a form of 256 would be stored as 0.
    if (ACharSetForm < 0 || ACharSetForm > 255 || ACharSetID < 0 || ACharSetID > 65535)
        throw ERangeError(QStringLiteral("Range check error"));
    Var->CharSetForm = uint8_t(ACharSetForm);
    Var->CharSetID = uint16_t(ACharSetID);
}

// The variable must be declared first. A table of 100 strings of size 30 takes (name, 100, 30), a
// table of 100 integers (name, 100, 0); a string size for another type is refused.
void TOracleQuery::DimPLSQLTable(const QString &aName, int TableSize, int StringSize)
{
    TVariableData *Var = FindVariable(aName);
    if (!Var)
        throw Exception(QStringLiteral("Variable ") + NormalizedName(aName) + QStringLiteral(" not declared"));
    const int Type = Var->buftype;
    if (Type != 3 && Type != 4 && Type != 5 && Type != 12)
        throw Exception(QStringLiteral("Only PL/SQL Tables of strings, integers, floats and dates supported"));
    if (Type == 5 && StringSize <= 0)
        throw Exception(QStringLiteral("You must specify a String size for a PL/SQL Table of strings"));
    if (Type != 5 && StringSize != 0)
        throw Exception(QStringLiteral("You can only specify a String size for a PL/SQL Table of strings"));
    if (TableSize <= 0)
        throw Exception(QStringLiteral("You must specify the size of the PL/SQL Table"));
    Var->IsPLSQLTable = true;
    // TableSize is the capacity, this is the number of elements in use. With 0 the table reads as
    // null until an array is assigned.
    Var->PLSQLTableElemCount = 0;
    Var->ReDim(TableSize, StringSize, FSession);
}

void TOracleQuery::SetVariable(const QString &aName, const Variant &AValue)
{
    const int Index = VariableIndex(aName);
    if (Index < 0)
        throw Exception(QStringLiteral("Variable ") + NormalizedName(aName) + QStringLiteral(" not declared"));
    SetVariableByIndex(Index, AValue);
}

void TOracleQuery::SetVariable(int Index, const Variant &AValue)
{
    // Called for its range check; the result is not needed.
    VariableAt(Index, true);
    SetVariableByIndex(Index, AValue);
}

// Expects a checked index. An array fills elements, a PL/SQL table takes nothing but an array or
// null, and a plain value makes the variable a single element again.
void TOracleQuery::SetVariableByIndex(int Index, const Variant &AValue)
{
    TVariableData &Var = *FVariables->Data(Index);
    if (AValue.IsArray()) {
        if (Var.Complex)
            throw Exception(Var.name + QStringLiteral(" is a complex variable and cannot be an array"));
        if (Var.buftype == 1)
            throw Exception(Var.name + QStringLiteral(" is a substitution variable and cannot be an array"));
        const int Low = AValue.ArrayLowBound(), High = AValue.ArrayHighBound();
        const int Count = High - Low + 1;
        if (Var.IsPLSQLTable) {
            // A PL/SQL table keeps the capacity given to DimPLSQLTable and just counts what is
            // filled, while an ordinary variable is resized to the array.
            if (Count > Var.ArraySize)
                throw Exception(QStringLiteral("Array is larger than PL/SQL Table (%1 > %2)").arg(Count).arg(Var.ArraySize));
            Var.PLSQLTableElemCount = Count;
        } else {
            Var.ReDim(Count, -1, FSession);
        }
        Var.ArrayLowBound = Low;
        // Slots count from 0 whatever the array's bounds are: an array 5..7 has Count 3 and fills
        // slots 0, 1 and 2. ArrayLowBound keeps the 5, so reading gives the same bounds back.
        for (int I = Low; I <= High; ++I)
            Var.SetValue(I - Low, AValue.GetElement(I), FSession);
        return;
    }
    if (Var.IsPLSQLTable) {
        // Null or empty empties the table; its capacity stays for the next array.
        if (!AValue.IsNull() && !AValue.IsEmpty())
            throw Exception(Var.name + QStringLiteral(" is a PL/SQL Table, assign a variant array to it"));
        Var.PLSQLTableElemCount = 0;
        return;
    }
    // An earlier array may have left several elements. Back at one element with low bound 0, the
    // variable reads as a plain value.
    Var.ReDim(1, -1, FSession);
    Var.ArrayLowBound = 0;
    Var.SetValue(0, AValue, FSession);
}

Variant TOracleQuery::GetVariable(const QString &aName)
{
    const int Index = VariableIndex(aName);
    if (Index < 0)
        throw Exception(QStringLiteral("Unknown variable: ") + NormalizedName(aName));
    return GetVariableByIndex(Index);
}

Variant TOracleQuery::GetVariable(int Index)
{
    VariableAt(Index, false);
    return GetVariableByIndex(Index);
}

Variant TOracleQuery::GetVariableByIndex(int Index)
{
    TVariableData &Var = *FVariables->Data(Index);
    auto Element = [&](int I) -> Variant {
        // A missing indicator counts as null, like -1.
        if (I >= int(Var.indp.size()) || Var.indp[std::size_t(I)] == -1)
            return NullVariant();
        const qsizetype Start = qsizetype(I) * Var.bufsize;
        // Element 2 of 4-byte values starts at byte 8 and needs a buffer of at least 12 bytes. If
        // the buffer is shorter the element reads as null instead of running past the end.
        if (Var.bufsize <= 0 || Start + Var.bufsize > Var.buf.size())
            return NullVariant();
        return OracleToVariantData(QByteArrayView(Var.buf).sliced(Start, Var.bufsize), Var.buftype, Var.CharSetID, Var.len,
                                   FSession);
    };
    // An ordinary variable with one element comes back as a bare value, even if an array of one
    // was assigned. A PL/SQL table comes back as an array, also with one element.
    if (Var.ArraySize != 1 || Var.IsPLSQLTable) {
        const int Count = Var.IsPLSQLTable ? Var.PLSQLTableElemCount : Var.ArraySize;
        if (Count <= 0)
            return NullVariant();
        // The upper bound is inclusive: low bound 5 and three elements give 5..7.
        Variant Result = VarArrayCreate({Var.ArrayLowBound, Var.ArrayLowBound + Count - 1}, varVariant);
        for (int I = 0; I < Count; ++I)
            Result.PutElement(Var.ArrayLowBound + I, Element(I));
        return Result;
    }
    if (Var.Complex) {
        THandledObject *Object = Var.Object();
        const bool Timestamp = Var.buftype == 187 || Var.buftype == 188 || Var.buftype == 232;
        // A timestamp variable can hold its value in tsv without an object, so a missing object
        // does not yet mean null here.
        if (Timestamp && !Object)
            return Var.indp[0] == -1 ? NullVariant() : Variant::FromDateTime(Var.tsv);
        // The object as a checked reference, never its address.
        return Object ? Variant::FromObject(Object) : NullVariant();
    }
    return Element(0);
}

void TOracleQuery::SetComplexVariable(const QString &aName, THandledObject *AValue)
{
    TVariableData *Var = FindVariable(aName);
    if (!Var)
        throw Exception(QStringLiteral("Unknown variable: ") + NormalizedName(aName));
    if (!Var->Complex)
        throw Exception(Var->name + QStringLiteral(" is not a complex variable"));
    // The class is checked before anything is stored, so a refused object leaves the old value in
    // place. Null needs no check.
    if (AValue) {
        switch (Var->buftype) {
        case 116:
            if (!dynamic_cast<TOracleQuery *>(AValue))
                throw Exception(QStringLiteral("Assign TOracleQuery instance to variable ") + Var->name);
            break;
        case 187:
        case 188:
        case 232:
            if (!dynamic_cast<TOracleTimestamp *>(AValue))
                throw Exception(QStringLiteral("Assign TOracleTimestamp instance to variable ") + Var->name);
            break;
        default: {
            // The remaining types are judged by the registered value classes; with none registered
            // they cannot be assigned. CheckVariableObject answers with an empty string when the
            // object fits.
            const TOracleSlotValueClasses *Classes = OracleSlotValueClasses();
            if (!Classes)
                throw Exception(QStringLiteral("Unsupported variable type for ") + Var->name);
            const QString Error = Classes->CheckVariableObject(Var->buftype, AValue, Var->name);
            if (!Error.isEmpty())
                throw Exception(Error);
            break;
        }
        }
    }
    // The variable keeps the object's handle, not its pointer. Null stores handle 0 together with
    // the null indicator, so the two always agree here.
    Var->bufobj = AValue ? AValue->ObjectHandle() : 0;
    Var->indp.assign(1, AValue ? 0 : -1);
}

THandledObject *TOracleQuery::GetComplexVariable(const QString &aName)
{
    TVariableData *Var = FindVariable(aName);
    if (!Var)
        throw Exception(QStringLiteral("Unknown variable: ") + NormalizedName(aName));
    if (!Var->Complex)
        throw Exception(Var->name + QStringLiteral(" is not a complex variable"));
    return Var->Object();
}

// This and the other readers by index below throw "does not exist" for an index out of range.
QString TOracleQuery::VariableName(int Index) const
{
    return VariableAt(Index, false)->name;
}

int TOracleQuery::VariableType(int Index) const
{
    return VariableAt(Index, false)->buftype;
}

int TOracleQuery::VariableCharSetID(int Index) const
{
    return VariableAt(Index, false)->CharSetID;
}

int TOracleQuery::VariableCharSetForm(int Index) const
{
    return VariableAt(Index, false)->CharSetForm;
}

bool TOracleQuery::VariableCharSetIsUTF8(int Index) const
{
    return IsUTF8CharSet(VariableAt(Index, false)->CharSetID);
}

bool TOracleQuery::VariableCharSetIsUTF16(int Index) const
{
    return IsUTF16CharSet(VariableAt(Index, false)->CharSetID);
}

void TOracleQuery::DeleteVariable(const QString &aName)
{
    const int Index = VariableIndex(aName);
    if (Index < 0)
        throw Exception(QStringLiteral("Variable ") + NormalizedName(aName) + QStringLiteral(" not declared"));
    // Variables behind this one move down by one index, unlike a repeated declaration, which keeps
    // the places.
    FVariables->List()->Delete(Index);
    ForgetParsed();
}

void TOracleQuery::DeleteVariables()
{
    FVariables->List()->Clear();
    ForgetParsed();
}

// The declarations stay and just the values go: an array shrinks to one null element, and a PL/SQL
// table gets an element count of 0 but keeps its capacity.
void TOracleQuery::ClearVariables()
{
    for (int I = 0; I < FVariables->Count(); ++I)
        SetVariable(FVariables->Data(I)->name, Null());
}
