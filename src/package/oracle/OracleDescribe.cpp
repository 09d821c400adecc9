// Stored-code descriptions: the describe call by name, the subprogram and argument lists and the
// argument attributes, and the PL/SQL type text of an argument.
#include "package/oracle/OracleDescribe.h"

#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleSession.h"
#include "platform/Exceptions.h"

#include <cstring>

using namespace OracleCI;

namespace {

// Object kinds as the describe call takes and reports them. They are ub1 because the kind
// attribute is read into one byte and compared with them directly.
constexpr ub1 cPTypeUnk = 0, cPTypeProc = 3, cPTypeFunc = 4, cPTypePkg = 5;
constexpr ub4 cDTypeParam = 53;
// Attribute codes passed to OCIAttrGet. Each code fixes the width of the value written back, so
// the type given to Attr has to fit the code.
constexpr ub4 cAttrDataSize = 1, cAttrDataType = 2, cAttrName = 4, cAttrPrecision = 5, cAttrScale = 6, cAttrTypeName = 8,
              cAttrSchemaName = 9, cAttrSubName = 10, cAttrListArguments = 108, cAttrListSubprograms = 109,
              cAttrNumParams = 121, cAttrPType = 123, cAttrParam = 124, cAttrHasDefault = 212, cAttrIOMode = 213;

// The describe, attribute and list calls of one session: OCI_ERROR raises the session's error.
class TDescriber
{
public:
    // Both checks run before a handle is allocated, so a failure here leaves nothing to free. The
    // object borrows the session and owns no handles, which makes it cheap to create again in
    // ReadArguments.
    explicit TDescriber(TOracleSession *S) : FSession(S)
    {
        CheckNet8(S, QStringLiteral("A description"));
        if (!S->Connected())
            throw Exception(otNotLoggedOn);
    }

    void Check(sword Status) const
    {
        if (Status == OCI_ERROR)
            throw EOracleError(FSession, FSession->ErrorHandle(), nullptr);
    }
    OCIError *Err() const { return static_cast<OCIError *>(FSession->ErrorHandle()); }

    // The caller owns the returned handle and must free it with OCIHandleFree.
    void *Alloc() const
    {
        void *Desc = nullptr;
        Check(OCIHandleAlloc(FSession->EnvHandle(), &Desc, OCI_HTYPE_DESCRIBE, 0, nullptr));
        return Desc;
    }
    void *Describe(void *Desc, const QString &Name, ub1 Type) const
    {
        // The length passed is the byte count of the UTF-8 text, which differs from the QString
        // length for non-ASCII names. The array is a named local so that its data outlives the
        // call.
        QByteArray Utf8 = Name.toUtf8();
        Check(OCIDescribeAny(static_cast<OCISvcCtx *>(FSession->SvcHandle()), Err(), Utf8.data(), ub4(Utf8.size()), 1,
                             OCI_DEFAULT, Type, static_cast<OCIDescribe *>(Desc)));
        // The returned descriptor belongs to the describe handle. It must not be freed separately
        // and is of no use once that handle is freed.
        void *Top = nullptr;
        Check(OCIAttrGet(Desc, OCI_HTYPE_DESCRIBE, &Top, nullptr, cAttrParam, Err()));
        return Top;
    }
    template <typename T>
    T Attr(void *Param, ub4 Attribute) const
    {
        // OCI writes straight through this pointer, so T must be exactly as wide as the attribute:
        // ub1 for a kind, ub2 for a count, void * for a list.
        T Value{};
        Check(OCIAttrGet(Param, cDTypeParam, &Value, nullptr, Attribute, Err()));
        return Value;
    }
    // At most 30 bytes of UTF-8; a longer name is a range error.
    QString Name(void *Param, ub4 Attribute) const
    {
        // OCI returns a pointer to its own text plus a length. The text is copied by that length,
        // since a terminator is not promised.
        OraText *Text = nullptr;
        ub4 Size = 0;
        Check(OCIAttrGet(Param, cDTypeParam, &Text, &Size, Attribute, Err()));
        if (Size > 30)
            throw ERangeError(QStringLiteral("Range check error"));
        char Buffer[31] = {};
        if (Text && Size)
            std::memcpy(Buffer, Text, Size);
        return QString::fromUtf8(Buffer, qsizetype(Size));
    }
    // The base of Position depends on the list: subprograms count from 0, while arguments count
    // from 1 with 0 kept for a function's result.
    void *Item(void *List, ub4 Position) const
    {
        void *Param = nullptr;
        Check(OCIParamGet(List, cDTypeParam, Err(), &Param, Position));
        return Param;
    }
    // Precision and scale through the secondary error handle; a failed read gives 0.
    int Quiet(void *Param, ub4 Attribute, bool Signed) const
    {
        // The secondary handle keeps a failed read from disturbing the session's main error
        // handle. A scale comes back as a raw byte, so with Signed a byte of 254 is returned as
        // -2.
        ub1 Raw = 0;
        if (OCIAttrGet(Param, cDTypeParam, &Raw, nullptr, Attribute, static_cast<OCIError *>(FSession->SecondErrorHandle())) !=
            OCI_SUCCESS)
            return 0;
        return Signed ? int(sb1(Raw)) : int(Raw);
    }

private:
    TOracleSession *FSession;
};

} // namespace

// ---- TProcedureParameter ----------------------------------------------------------------------

QString TProcedureParameter::TypeString() const
{
    // The text is built in a fixed order: base name, then the TABLE OF prefix, then the size in
    // parentheses. For a table, DataType already holds the element type, so a VARCHAR2 element of
    // size 30 gives "TABLE OF VARCHAR2(30)".
    QString Base;
    switch (DataType) {
    case 1: Base = QStringLiteral("VARCHAR2"); break;
    case 2: Base = QStringLiteral("NUMBER"); break;
    case 3: Base = QStringLiteral("BINARY_INTEGER"); break;
    case 8: Base = QStringLiteral("LONG"); break;
    case 11: Base = QStringLiteral("ROWID"); break;
    case 12: Base = QStringLiteral("DATE"); break;
    case 23: Base = QStringLiteral("RAW"); break;
    case 24: Base = QStringLiteral("LONG RAW"); break;
    case 96: Base = QStringLiteral("CHAR"); break;
    case 102:
    case 116: Base = QStringLiteral("REF CURSOR"); break;
    case 106: Base = QStringLiteral("MLSLABEL"); break;
    case 108:
    case 110:
        // A named type is qualified by what is known: schema SCOTT and type T give "SCOTT.T", and
        // a SubName is added behind another dot. An empty schema leaves the bare type name. Type
        // 110 then puts "REF " in front of the result.
        if (TypeName.isEmpty()) {
            Base = QStringLiteral("OBJECT");
        } else {
            Base = TypeName;
            if (!TypeSchema.trimmed().isEmpty())
                Base = TypeSchema + QStringLiteral(".") + Base;
            if (!SubName.trimmed().isEmpty())
                Base += QStringLiteral(".") + SubName;
        }
        if (DataType == 110)
            Base = QStringLiteral("REF ") + Base;
        break;
    case 112: Base = QStringLiteral("CLOB"); break;
    case 113: Base = QStringLiteral("BLOB"); break;
    case 114: Base = QStringLiteral("BFILE"); break;
    case 121:
    case 123: Base = QStringLiteral("OBJECT"); break;
    case 187: Base = QStringLiteral("TIMESTAMP"); break;
    case 188: Base = QStringLiteral("TIMESTAMP WITH TIME ZONE"); break;
    case 189: Base = QStringLiteral("INTERVAL YEAR TO MONTH"); break;
    case 190: Base = QStringLiteral("INTERVAL DAY TO SECOND"); break;
    case 232: Base = QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE"); break;
    case 250: Base = QStringLiteral("RECORD"); break;
    case 251: Base = QStringLiteral("TABLE"); break;
    case 252: Base = QStringLiteral("BOOLEAN"); break;
    // An unlisted code still yields readable text containing its number, so a new server type does
    // not cause an error here.
    default: Base = QStringLiteral("UNKNOWN TYPE ") + QString::number(DataType);
    }
    if (IsTable)
        Base = QStringLiteral("TABLE OF ") + Base;
    QString SizeText;
    // A size of 0 means that none was reported, and the plain type name is kept.
    if ((DataType == 1 || DataType == 23 || DataType == 96) && DataSize != 0)
        SizeText = QString::number(DataSize);
    // Precision 10 with scale 2 gives "10,2", and precision 10 with scale 0 gives "10". Precision
    // 38 is left out, so with scale 0 the text is just NUMBER.
    if (DataType == 2) {
        if (DataPrec != 0 && DataPrec != 38)
            SizeText = QString::number(DataPrec);
        if (DataScale != 0)
            SizeText += QStringLiteral(",") + QString::number(DataScale);
    }
    if (!SizeText.isEmpty())
        Base += QStringLiteral("(") + SizeText + QStringLiteral(")");
    return Base;
}

// ---- TProcedureDescription ---------------------------------------------------------------------

TProcedureDescription::TProcedureDescription(TOracleSession *ASession, const QString &ObjectOwner, const QString &ObjectName,
                                             const QString &SubName)
    : FParameters(std::make_unique<TCollection>([](TCollection *C) { return new TProcedureParameter(C); })),
      FSession(ASession)
{
    const TDescriber D(ASession);
    // Allocated outside the try block: if this throws there is no handle to free yet.
    FDesc = D.Alloc();
    try {
        const QString Name = ObjectOwner + QStringLiteral(".") + ObjectName;
        if (SubName.isEmpty()) {
            // The kind is not known in advance, so the first describe asks with the unknown type
            // just to learn whether this is a function. The second one uses the exact kind and
            // replaces Top, and the arguments are read from that result.
            void *Top = D.Describe(FDesc, Name, cPTypeUnk);
            const bool Function = D.Attr<ub1>(Top, cAttrPType) == cPTypeFunc;
            Top = D.Describe(FDesc, Name, Function ? cPTypeFunc : cPTypeProc);
            ReadArguments(Top, 0, Function);
        } else {
            void *Top = D.Describe(FDesc, Name, cPTypePkg);
            void *List = D.Attr<void *>(Top, cAttrListSubprograms);
            const int Count = D.Attr<ub2>(List, cAttrNumParams);
            // The loop does not stop at the first match, because overloads are separate entries
            // with the same name. Each match gets the next number from 1, which its parameters
            // store as OverloadIndex.
            for (int I = 0; I < Count; ++I) {
                void *Sub = D.Item(List, ub4(I));
                if (D.Name(Sub, cAttrName).toUpper() != SubName.toUpper())
                    continue;
                const bool Function = D.Attr<ub1>(Sub, cAttrPType) == cPTypeFunc;
                ++FOverloadings;
                ReadArguments(Sub, FOverloadings, Function);
            }
            if (FOverloadings == 0)
                throw Exception(QStringLiteral("Procedure ") + SubName + QStringLiteral(" within package ") + ObjectName +
                                QStringLiteral(" does not exist"));
            // A single match is not an overload, so its number goes from 1 back to 0, the index a
            // standalone subprogram uses. Callers therefore pass 0 when Overloadings is 0, and 1
            // to Overloadings otherwise; two overloads keep 1 and 2.
            if (FOverloadings == 1) {
                FOverloadings = 0;
                for (int I = 0; I < FParameters->Count(); ++I)
                    Item(I)->OverloadIndex = 0;
            }
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle has to be freed
        // here. The parameter collection is a completed member and is destroyed by itself.
        OCIHandleFree(FDesc, OCI_HTYPE_DESCRIBE);
        throw;
    }
}

TProcedureDescription::~TProcedureDescription()
{
    // Freeing the describe handle also ends the descriptors obtained from it. The parameters hold
    // copied values and do not depend on it.
    if (FDesc)
        OCIHandleFree(FDesc, OCI_HTYPE_DESCRIBE);
}

TProcedureParameter *TProcedureDescription::Item(int Index) const
{
    return static_cast<TProcedureParameter *>(FParameters->Items(Index));
}

void TProcedureDescription::ReadArguments(void *Subprogram, int OverloadIndex, bool Function)
{
    const TDescriber D(FSession);
    void *List = D.Attr<void *>(Subprogram, cAttrListArguments);
    const int Count = D.Attr<ub2>(List, cAttrNumParams);
    // A function's count includes its result at position 0. A function with two arguments has
    // Count 3 and is read from 0 to 2; a procedure with two arguments has Count 2 and is read from
    // 1 to 2.
    const int First = Function ? 0 : 1, Last = Function ? Count - 1 : Count;
    for (int Position = First; Position <= Last; ++Position) {
        auto *P = static_cast<TProcedureParameter *>(FParameters->Add());
        void *Arg = D.Item(List, ub4(Position));
        P->DataType = D.Attr<ub2>(Arg, cAttrDataType);
        P->IsTable = P->DataType == 251;
        // The result has no name or mode of its own to read, so fixed values are set. Real
        // arguments have their name, mode and default read here, before Arg can be switched to a
        // table's element.
        if (Function && Position == 0) {
            P->Mode = pmOut;
            P->Name = QStringLiteral("RESULT");
            P->HasDefault = false;
        } else {
            P->Name = D.Name(Arg, cAttrName);
            const ub4 Mode = D.Attr<ub4>(Arg, cAttrIOMode);
            P->Mode = Mode == 0 ? pmIn : Mode == 1 ? pmOut : pmInOut;
            P->HasDefault = D.Attr<ub1>(Arg, cAttrHasDefault) != 0;
        }
        // A table argument carries a nested list whose entry 1 describes the element. Arg is
        // redirected to it, so the type, size and type name read from here on are the element's,
        // while IsTable keeps the fact that it was a table.
        if (P->IsTable) {
            void *Elements = D.Attr<void *>(Arg, cAttrListArguments);
            Arg = D.Item(Elements, 1);
            P->DataType = D.Attr<ub2>(Arg, cAttrDataType);
        }
        P->DataSize = 0;
        if (P->DataType == 1 || P->DataType == 9 || P->DataType == 96)
            P->DataSize = D.Attr<ub2>(Arg, cAttrDataSize);
        if (P->DataType == 2) {
            // These go through Quiet, so a NUMBER whose precision or scale cannot be read is
            // described with 0 instead of failing the whole description.
            P->DataPrec = D.Quiet(Arg, cAttrPrecision, false);
            P->DataScale = D.Quiet(Arg, cAttrScale, true);
        }
        if (P->DataType == 108 || P->DataType == 110) {
            P->TypeSchema = D.Name(Arg, cAttrSchemaName);
            // Types in the logged-on user's own schema are shown unqualified: for user SCOTT the
            // type SCOTT.T becomes T in TypeString.
            if (P->TypeSchema.toUpper() == FSession->LogonUsername().toUpper())
                P->TypeSchema.clear();
            P->TypeName = D.Name(Arg, cAttrTypeName);
            P->SubName = D.Name(Arg, cAttrSubName);
        }
        P->Position = Position;
        P->OverloadIndex = OverloadIndex;
    }
}

int TProcedureDescription::ParameterCount(int OverloadIndex) const
{
    int Count = 0;
    // Position 0 is the function result and is not counted, so a function and a procedure with the
    // same arguments give the same count.
    for (int I = 0; I < FParameters->Count(); ++I)
        if (Item(I)->OverloadIndex == OverloadIndex && Item(I)->Position > 0)
            ++Count;
    return Count;
}

TProcedureParameter *TProcedureDescription::ReturnType(int OverloadIndex) const
{
    // The result is stored at position 0, so a procedure, or an unknown overload, yields nullptr.
    return Parameter(OverloadIndex, 0);
}

TProcedureParameter *TProcedureDescription::Parameter(int OverloadIndex, int ParameterIndex) const
{
    for (int I = 0; I < FParameters->Count(); ++I)
        if (Item(I)->OverloadIndex == OverloadIndex && Item(I)->Position == ParameterIndex)
            return Item(I);
    return nullptr;
}

// ---- TPackageDescription -----------------------------------------------------------------------

TPackageDescription::TPackageDescription(TOracleSession *ASession, const QString &ObjectOwner, const QString &ObjectName)
    : FSubprograms(std::make_unique<TCollection>([](TCollection *C) { return new TPackageSubprogram(C); })), FSession(ASession)
{
    const TDescriber D(ASession);
    FDesc = D.Alloc();
    try {
        // An empty owner leaves out the dot as well, so the package is described by its bare name.
        const QString Name = ObjectOwner.isEmpty() ? ObjectName : ObjectOwner + QStringLiteral(".") + ObjectName;
        void *Top = D.Describe(FDesc, Name, cPTypePkg);
        void *List = D.Attr<void *>(Top, cAttrListSubprograms);
        const int Count = D.Attr<ub2>(List, cAttrNumParams);
        for (int I = 0; I < Count; ++I) {
            void *Sub = D.Item(List, ub4(I));
            const QString SubName = D.Name(Sub, cAttrName);
            // Overloads share a name and are listed once, with the type of the first one met.
            // Checking against the list being built is what detects them.
            if (FindSubprogram(SubName) >= 0)
                continue;
            auto *S = static_cast<TPackageSubprogram *>(FSubprograms->Add());
            S->SubprogramName = SubName;
            S->SubprogramType = D.Attr<ub1>(Sub, cAttrPType) == cPTypeFunc ? stFunction : stProcedure;
        }
    } catch (...) {
        // As the destructor will not run after a throw, the handle is released before the
        // exception is passed on.
        OCIHandleFree(FDesc, OCI_HTYPE_DESCRIBE);
        throw;
    }
}

TPackageDescription::~TPackageDescription()
{
    if (FDesc)
        OCIHandleFree(FDesc, OCI_HTYPE_DESCRIBE);
}

TPackageSubprogram *TPackageDescription::Subprogram(int Index) const
{
    return static_cast<TPackageSubprogram *>(FSubprograms->Items(Index));
}

int TPackageDescription::FindSubprogram(const QString &AName) const
{
    // Names are compared without regard to letter case, and -1 means not found. The constructor
    // relies on that result while it is still filling the list.
    for (int I = 0; I < FSubprograms->Count(); ++I)
        if (Subprogram(I)->SubprogramName.compare(AName, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}
