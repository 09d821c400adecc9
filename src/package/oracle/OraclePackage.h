#pragma once
// Calls of stored subprograms and package variables without writing PL/SQL: each call becomes a
// small anonymous block on an internal query, the arguments its bind variables. The custom
// package is the base of typed wrappers generated for one package elsewhere.
#include "package/oracle/OracleAnnounced.h"
#include "package/oracle/OracleSession.h"
#include "platform/Collections.h"
#include "platform/Component.h"
#include "platform/Threads.h"
#include "platform/Variants.h"

#include <QString>

#include <memory>
#include <vector>

class TOracleQuery;
class TStrings;

enum TParameterModeOption { pmNamed, pmPositional };

// One argument of the last call.
class TPackageParameter : public TCollectionItem
{
public:
    explicit TPackageParameter(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    QString ParamName;
    QString BooleanName; // carried, never used
    int DataType = 0;    // 0: written as the literal Null; else a variable type (3, 4, 5, 12)
    Variant ParamValue;
};

// Whether Name may be spliced into PL/SQL as a name: identifiers (a letter, then letters, digits,
// "_", "$", "#") or double-quoted names without a quote inside, joined by points, optionally
// followed by "@" and a database link of the same form.
bool IsPLSQLName(const QString &Name);
// Raises "Invalid identifier: " + Name unless IsPLSQLName.
void CheckPLSQLName(const QString &Name);
// The same for a name of one part (a savepoint): one identifier or double-quoted name.
void CheckSQLIdentifier(const QString &Name);

class TOraclePackage : public TComponent, public IOracleSessionClient
{
    ZP_CLASSNAME(TOraclePackage)
public:
    explicit TOraclePackage(TComponent *AOwner = nullptr);
    ~TOraclePackage() override;

    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Value);
    const QString &PackageName() const { return FPackageName; }
    void SetPackageName(const QString &Value) { FPackageName = Value; }
    TParameterModeOption ParameterMode() const { return FParameterMode; }
    void SetParameterMode(TParameterModeOption Value) { FParameterMode = Value; }
    TOracleQuery *Query() const { return FQuery.get(); }
    TCollection *ParameterList() const { return FParameterList.get(); }
    bool ReDeclareVariables() const { return FReDeclareVariables; }
    int LastObjectType() const { return FLastObjectType; }
    int MonID() { return FAnnounced.MonID(); }

    void CallProcedure(const QString &ProcedureName, const std::vector<Variant> &Parameters);
    Variant CallStringFunction(const QString &FunctionName, const std::vector<Variant> &Parameters);
    Variant CallIntegerFunction(const QString &FunctionName, const std::vector<Variant> &Parameters);
    Variant CallFloatFunction(const QString &FunctionName, const std::vector<Variant> &Parameters);
    Variant CallDateFunction(const QString &FunctionName, const std::vector<Variant> &Parameters);
    Variant GetStringVariable(const QString &VariableName);
    Variant GetIntegerVariable(const QString &VariableName);
    Variant GetFloatVariable(const QString &VariableName);
    Variant GetDateVariable(const QString &VariableName);
    void SetVariable(const QString &VariableName, const Variant &Value);
    Variant GetParameter(int ParameterId) { return GetParameterByIndex(ParameterId); }
    Variant GetParameter(const QString &ParameterId) { return GetParameterByName(ParameterId); }
    void SendToMonitor(bool Creation, bool Signal) override;

    void SessionDestroyed() override;

private:
    Variant CallFunction(const QString &FunctionName, int ReturnType, const std::vector<Variant> &Parameters);
    Variant GetParameterByIndex(int Index);
    Variant GetParameterByName(const QString &Name);
    // The new argument list; true when it differs in count, a type or a name from the last one.
    bool SetParameters(const std::vector<Variant> &Parameters);
    void SetQuery(const QString &ObjectName, int ObjectType);
    TPackageParameter *Param(int Index) const;

    TOracleSession *FSession = nullptr;
    QString FPackageName;
    TParameterModeOption FParameterMode = pmPositional;
    std::unique_ptr<TOracleQuery> FQuery;
    std::unique_ptr<TCollection> FParameterList;
    bool FReDeclareVariables = true;
    int FLastObjectType = -1;
    TOracleAnnounced FAnnounced;
};

class TOracleCustomPackage : public TComponent, public IOracleSessionClient
{
    ZP_CLASSNAME(TOracleCustomPackage)
public:
    explicit TOracleCustomPackage(TComponent *AOwner = nullptr);
    ~TOracleCustomPackage() override;

    int MonID() { return FAnnounced.MonID(); }
    TOracleSession *Session() const { return FSession; }
    void SetSession(TOracleSession *Value);
    TStrings *PackageSpecification() { return GetPackageSpecification(); }
    void SendToMonitor(bool Creation, bool Signal) override;
    void SessionDestroyed() override;

protected:
    // Created empty on first request and cleared on every later one; a wrapper fills it.
    virtual TStrings *GetPackageSpecification();
    // Announces the package and clears OCPQuery (text and variables) for the wrapper to fill.
    void GetQuery();
    Variant BoolToInt(const Variant &Value) const;
    Variant IntToBool(const Variant &Value) const;
    static Variant ConvertVariant(const Variant &Value);
    void ThreadAcquire() { FLock.Enter(); }
    void ThreadRelease() { FLock.Leave(); }

    std::unique_ptr<TOracleQuery> OCPQuery;

private:
    Variant NullOrUnassigned() const;

    TOracleSession *FSession = nullptr;
    std::unique_ptr<TStrings> FPackageSpecification;
    TCriticalSection FLock;
    TOracleAnnounced FAnnounced;
};
