#pragma once
// Descriptions of stored PL/SQL code through the client's describe call: the arguments (and
// result) of a standalone subprogram or of every overload of a package subprogram, and the
// subprograms of a package.
#include "package/oracle/OracleSession.h"
#include "platform/Collections.h"

#include <QString>

#include <memory>

enum TSubprogramType { stFunction, stProcedure };

// One argument or result.
class TProcedureParameter : public TCollectionItem
{
public:
    explicit TProcedureParameter(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    int OverloadIndex = 0;
    int Position = 0;
    QString TypeName, TypeSchema, SubName, Name;
    int DataType = 0, DataSize = 0, DataPrec = 0, DataScale = 0;
    TParameterMode Mode = pmIn;
    bool HasDefault = false;
    bool IsTable = false;
    // The PL/SQL type text: "NUMBER(10,2)", "TABLE OF VARCHAR2(30)", "REF SCOTT.T", ...
    QString TypeString() const;
};

class TProcedureDescription
{
public:
    // A standalone subprogram (empty SubName) or subprogram SubName of package ObjectName.
    TProcedureDescription(TOracleSession *ASession, const QString &ObjectOwner, const QString &ObjectName,
                          const QString &SubName);
    ~TProcedureDescription();
    TProcedureDescription(const TProcedureDescription &) = delete;
    TProcedureDescription &operator=(const TProcedureDescription &) = delete;

    TCollection *Parameters() const { return FParameters.get(); }
    TOracleSession *Session() const { return FSession; }
    void *Desc() const { return FDesc; }
    int Overloadings() const { return FOverloadings; }
    int ParameterCount(int OverloadIndex) const;
    TProcedureParameter *ReturnType(int OverloadIndex) const;
    TProcedureParameter *Parameter(int OverloadIndex, int ParameterIndex) const;

private:
    TProcedureParameter *Item(int Index) const;
    void ReadArguments(void *Subprogram, int OverloadIndex, bool Function);

    std::unique_ptr<TCollection> FParameters;
    TOracleSession *FSession;
    void *FDesc = nullptr;
    int FOverloadings = 0;
};

class TPackageSubprogram : public TCollectionItem
{
public:
    explicit TPackageSubprogram(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    QString SubprogramName;
    TSubprogramType SubprogramType = stProcedure;
};

class TPackageDescription
{
public:
    TPackageDescription(TOracleSession *ASession, const QString &ObjectOwner, const QString &ObjectName);
    ~TPackageDescription();
    TPackageDescription(const TPackageDescription &) = delete;
    TPackageDescription &operator=(const TPackageDescription &) = delete;

    TCollection *Subprograms() const { return FSubprograms.get(); }
    TOracleSession *Session() const { return FSession; }
    void *Desc() const { return FDesc; }
    int SubprogramCount() const { return FSubprograms->Count(); }
    TPackageSubprogram *Subprogram(int Index) const;
    int FindSubprogram(const QString &AName) const;

private:
    std::unique_ptr<TCollection> FSubprograms;
    TOracleSession *FSession;
    void *FDesc = nullptr;
};
