#pragma once
// What the variables, conversions, timestamps and error texts need of the Oracle session and of
// the Oracle query. TOracleSession implements IOracleSession and TOracleQuery implements
// IOracleVariableQuery; until they are built, tests implement both on the call table.
#include "platform/Variants.h"

#include <QString>

class TObject;
class TSessionPreferences;

// A session as the lower units of the layer see it: its OCI handles, whether it is connected,
// the client character set, its preferences and its place in the SQL monitor.
class IOracleSession
{
public:
    virtual ~IOracleSession() = default;
    // The session's environment, main error handle and the second error handle (used where a
    // failure must not overwrite the main error).
    virtual void *EnvHandle() const = 0;
    virtual void *ErrorHandle() const = 0;
    virtual void *SecondErrorHandle() const = 0;
    virtual bool Connected() const = 0;
    // The client character set id of the connection (873 for AL32UTF8); 0 when not known.
    virtual int CurrentCharSetID() = 0;
    virtual TSessionPreferences *Preferences() const = 0;
    // The longest VARCHAR2 the database takes (4000 or 32767 bytes).
    virtual int MaxVarchar() = 0;
    // Reports the session to the SQL monitor (once) and gives its monitor id.
    virtual void SendToMonitor(bool Creation, bool Signal) = 0;
    virtual int MonID() const = 0;
    // The session as an object (for the owner of an error, the monitor's reports).
    virtual TObject *SessionObject() = 0;
};

// The operations on a query's declared variables that the variable list uses when it is read
// from its stored form or copied to another query.
class IOracleVariableQuery
{
public:
    virtual ~IOracleVariableQuery() = default;
    // Name with its leading colon; BufferType an Oracle external type code.
    virtual void DeclareVariable(const QString &Name, int BufferType) = 0;
    virtual Variant GetVariable(const QString &Name) = 0;
    virtual void SetVariable(const QString &Name, const Variant &Value) = 0;
    virtual void DimPLSQLTable(const QString &Name, int TableSize, int StringSize) = 0;
    virtual void DeleteVariables() = 0;
};

// An object instance whose attribute a timestamp (or another value wrapper) is: told when the
// wrapper's value changes.
class IOracleAttrOwner
{
public:
    virtual ~IOracleAttrOwner() = default;
    virtual void AttrModified(const QString &AttrName) = 0;
};
