/*
 * Implements the session and variable-query interfaces of the Oracle layer, so its conversion,
 * error and variable code can run without the full classes. ZP_CLIENT_TEST builds a
 * TClientUnderTest, whose Connect picks the emulator or the real client and logs its TTestSession
 * on before the test body runs. The session owns the OCI handles and lends them out through its
 * getters, so they are valid only from LogOn to LogOff. TTestQuery is independent of this path and
 * passes no session when it converts values.
 */
#pragma once
// Stand-ins for the Oracle session and query in the layer's tests: a session that logs on through
// the loader's call table as the real one will (environment, two error handles, server, user
// session, service context), and a query that keeps its declared variables in memory.
//
// Client-neutral tests run twice: on libociemu (suites ...EmulatedClient) and, when
// ORACLE_TEST_DSN names user/password@alias, on the real client the loader finds (suites
// ...RealClient, skipped without it).
#include "OciEmuClient.h"
#include "package/oracle/OracleCI.h"
#include "package/oracle/OracleError.h"
#include "package/oracle/OracleSQLText.h"
#include "package/oracle/OracleSeams.h"
#include "package/oracle/OracleTypes.h"
#include "package/oracle/SessionPreferences.h"
#include "platform/CodePage.h"
#include "platform/Component.h"
#include "platform/PrintQt.h"

#include <gtest/gtest.h>

#include <memory>

// Owns six OCI handles. FAttached and FConnected record how far a log-on got, so LogOff can undo a
// complete log-on as well as one that failed halfway.
class TTestSession : public TObject, public IOracleSession
{
public:
    TTestSession() : FPreferences(this) {}
    ~TTestSession() override
    {
        // LogOff raises when the server refuses to end the session or to detach, and an exception
        // that leaves a destructor would end the program.
        try {
            LogOff();
        } catch (...) {
        }
    }

    // Logs on as the session will: raises EOracleError with the client's message.
    void LogOn(const QString &User, const QString &Password, const QString &Alias)
    {
        // The call table must be filled before any OCI function is used. LogOff then clears the
        // remains of an earlier or failed log-on, so LogOn may be called repeatedly.
        InitOCI();
        LogOff();
        using namespace OracleCI;
        // OCI_OBJECT is needed for object types and OCI_EVENTS for event notification; both can be
        // chosen only when the environment is created. Check is used here because there is no
        // error handle yet from which Raise could read a message.
        Check(OCIEnvCreate(reinterpret_cast<OCIEnv **>(&FEnv), OCI_OBJECT | OCI_EVENTS, nullptr, nullptr, nullptr, nullptr, 0,
                           nullptr),
              "OCIEnvCreate");
        OCIHandleAlloc(FEnv, &FErr, OCI_HTYPE_ERROR, 0, nullptr);
        OCIHandleAlloc(FEnv, &FSecErr, OCI_HTYPE_ERROR, 0, nullptr);
        OCIHandleAlloc(FEnv, &FSrv, OCI_HTYPE_SERVER, 0, nullptr);
        OCIHandleAlloc(FEnv, &FAut, OCI_HTYPE_SESSION, 0, nullptr);
        OCIHandleAlloc(FEnv, &FSvc, OCI_HTYPE_SVCCTX, 0, nullptr);
        // Named locals keep the bytes alive while the client holds pointers to them. The lengths
        // passed below are those of the converted bytes, which can differ from the number of
        // characters in the QString.
        const QByteArray Db = ToAnsi(Alias), U = ToAnsi(User), P = ToAnsi(Password);
        Raise(OCIServerAttach(static_cast<OCIServer *>(FSrv), static_cast<OCIError *>(FErr),
                              reinterpret_cast<const OraText *>(Db.constData()), sb4(Db.size()), OCI_DEFAULT));
        FAttached = true;
        // The service context ties the server and the user session together. The server must be
        // attached and set in it before OCISessionBegin, which finds its connection there.
        OCIAttrSet(FSvc, OCI_HTYPE_SVCCTX, FSrv, 0, OCI_ATTR_SERVER, static_cast<OCIError *>(FErr));
        OCIAttrSet(FSvc, OCI_HTYPE_SVCCTX, FAut, 0, OCI_ATTR_SESSION, static_cast<OCIError *>(FErr));
        OCIAttrSet(FAut, OCI_HTYPE_SESSION, const_cast<char *>(U.constData()), ub4(U.size()), OCI_ATTR_USERNAME,
                   static_cast<OCIError *>(FErr));
        OCIAttrSet(FAut, OCI_HTYPE_SESSION, const_cast<char *>(P.constData()), ub4(P.size()), OCI_ATTR_PASSWORD,
                   static_cast<OCIError *>(FErr));
        // OCI_CRED_RDBMS makes the server check the user name and password set above. If this
        // raises, FAttached is already true and FConnected still false, so the next LogOff
        // detaches without ending a session that never began.
        Raise(OCISessionBegin(static_cast<OCISvcCtx *>(FSvc), static_cast<OCIError *>(FErr), static_cast<OCISession *>(FAut),
                              OCI_CRED_RDBMS, OCI_DEFAULT));
        FConnected = true;
    }

    void LogOff()
    {
        using namespace OracleCI;
        if (FConnected) {
            // The flag is cleared before the call. If ending the session raises, a second LogOff
            // does not repeat it but goes on with the detach and the freeing.
            FConnected = false;
            Raise(OCISessionEnd(static_cast<OCISvcCtx *>(FSvc), static_cast<OCIError *>(FErr), static_cast<OCISession *>(FAut),
                                OCI_DEFAULT));
        }
        if (FAttached) {
            FAttached = false;
            Raise(OCIServerDetach(static_cast<OCIServer *>(FSrv), static_cast<OCIError *>(FErr), OCI_DEFAULT));
        }
        // The handles go only after both calls above, which still report through FErr, and the
        // environment goes last, as the others were allocated from it. Setting the pointers to
        // null makes another LogOff do nothing.
        if (FEnv) {
            OCIHandleFree(FSvc, OCI_HTYPE_SVCCTX);
            OCIHandleFree(FAut, OCI_HTYPE_SESSION);
            OCIHandleFree(FSrv, OCI_HTYPE_SERVER);
            OCIHandleFree(FSecErr, OCI_HTYPE_ERROR);
            OCIHandleFree(FErr, OCI_HTYPE_ERROR);
            OCIHandleFree(FEnv, OCI_HTYPE_ENV);
            FEnv = FErr = FSecErr = FSrv = FAut = FSvc = nullptr;
        }
    }

    void *EnvHandle() const override { return FEnv; }
    void *ErrorHandle() const override { return FErr; }
    void *SecondErrorHandle() const override { return FSecErr; }
    bool Connected() const override { return FConnected; }
    int CurrentCharSetID() override
    {
        // The client writes this attribute as two bytes, so the variable must have exactly this
        // width. Without an environment the result is 0.
        ub2 Id = 0;
        if (FEnv)
            OracleCI::OCIAttrGet(FEnv, OCI_HTYPE_ENV, &Id, nullptr, OCI_ATTR_ENV_CHARSET_ID, static_cast<OCIError *>(FErr));
        return Id;
    }
    // The getter is const but hands out changeable preferences, hence the cast.
    TSessionPreferences *Preferences() const override { return const_cast<TSessionPreferences *>(&FPreferences); }
    int MaxVarchar() override { return MaxVarcharValue; }
    void SendToMonitor(bool, bool) override { ++MonitorReports; }
    int MonID() const override { return MonIDValue; }
    TObject *SessionObject() override { return this; }

    // Public so that a test can choose what the code under test is told about the session, here
    // the longest VARCHAR.
    int MaxVarcharValue = 4000;
    int MonIDValue = 0;
    // Counts the calls of SendToMonitor, whose arguments are ignored.
    int MonitorReports = 0;
    // Pretends a connection (for the routines that only ask whether there is one).
    void SetConnectedForTest(bool Value) { FConnected = Value; }

private:
    void Check(sword Status, const char *What)
    {
        // Stricter than Raise: even OCI_SUCCESS_WITH_INFO is refused, and only the status number
        // can be reported.
        if (Status != OCI_SUCCESS)
            throw Exception(QStringLiteral("%1 returned %2").arg(QString::fromLatin1(What)).arg(Status));
    }
    void Raise(sword Status)
    {
        // With OCI_ERROR the code and text wait in FErr for the exception to fetch. Other
        // failures, such as an invalid handle, are reported by number. OCI_SUCCESS_WITH_INFO
        // passes, so a password about to expire does not stop the log-on.
        if (Status == OCI_ERROR)
            throw EOracleError(this, FErr, this);
        if (Status != OCI_SUCCESS && Status != OCI_SUCCESS_WITH_INFO)
            throw Exception(QStringLiteral("OCI status %1").arg(Status));
    }

    TSessionPreferences FPreferences;
    void *FEnv = nullptr, *FErr = nullptr, *FSecErr = nullptr, *FSrv = nullptr, *FAut = nullptr, *FSvc = nullptr;
    bool FAttached = false, FConnected = false;
};

// A query's variables in memory: declaring makes a scalar of the type's size.
class TTestQuery : public TComponent, public IOracleVariableQuery
{
public:
    TTestQuery() : TComponent(nullptr), Variables(this) {}

    void DeclareVariable(const QString &Name, int BufferType) override
    {
        auto *Var = static_cast<TVariableData *>(Variables.List()->Add());
        Var->name = Name;
        Var->buftype = int16_t(BufferType);
        Var->Complex = IsComplexBufferType(BufferType);
        // Complex types get no buffer here: the variable owns its buffer only when it is a plain
        // scalar.
        Var->BufOwner = !Var->Complex;
        switch (BufferType) {
        case 3: Var->bufsize = 4; break;
        case 4: Var->bufsize = 8; break;
        case 12: Var->bufsize = 7; break;
        case 5:
        // Both are null-terminated string types, so 4001 bytes hold 4000 and the terminator.
        case 97: Var->bufsize = 4001; break;
        default: Var->bufsize = 0; break;
        }
        if (Var->bufsize > 0)
            Var->buf = QByteArray(Var->bufsize, '\0');
        // In OCI an indicator of -1 means NULL. A declared variable therefore reads as Null until
        // a value has been set.
        Var->indp.assign(1, -1);
        ++Declared;
    }
    Variant GetVariable(const QString &Name) override
    {
        TVariableData *Var = Variables.FindVariable(Name);
        // An unknown name gives the same Null as a variable without a value, so a test cannot tell
        // the two apart by the result.
        if (!Var || Var->indp.empty() || Var->indp[0] < 0)
            return Null();
        return OracleToVariantDataOf(*Var);
    }
    void SetVariable(const QString &Name, const Variant &Value) override
    {
        // Sets the first and, for a scalar, only element. An unknown name is ignored without an
        // error.
        if (TVariableData *Var = Variables.FindVariable(Name))
            Var->SetValue(0, Value, nullptr);
    }
    void DimPLSQLTable(const QString &Name, int TableSize, int StringSize) override
    {
        if (TVariableData *Var = Variables.FindVariable(Name)) {
            Var->IsPLSQLTable = true;
            Var->ReDim(TableSize, StringSize, nullptr);
        }
    }
    void DeleteVariables() override { Variables.List()->Clear(); }

    static Variant OracleToVariantDataOf(const TVariableData &Var);

    TVariables Variables;
    // Counts declarations over the object's whole life; DeleteVariables does not set it back.
    int Declared = 0;
};

#include "package/oracle/OracleConvert.h"

// Defined down here because the conversion function is declared only by the include just above,
// and inline because the header may be included by several sources. The view covers one element:
// an array of ten 4-byte integers has a 40-byte buffer, of which the first 4 are converted. A
// negative size counts as 0, and the view never reaches past the buffer.
inline Variant TTestQuery::OracleToVariantDataOf(const TVariableData &Var)
{
    return OracleToVariantData(QByteArrayView(Var.buf).first(qMin<qsizetype>(Var.buf.size(), qMax(Var.bufsize, 0))),
                               Var.buftype, Var.CharSetID, Var.len, nullptr);
}

// The user, password and alias of ORACLE_TEST_DSN; false when it is not set.
inline bool RealClientDsn(QString &User, QString &Password, QString &Alias)
{
    const QString Dsn = qEnvironmentVariable("ORACLE_TEST_DSN");
    if (Dsn.isEmpty())
        return false;
    // A string that DecodeConnectString refuses gives false as well, and callers treat it like a
    // missing one.
    return DecodeConnectString(Dsn, User, Password, Alias);
}

// A connected session on a client: libociemu with a database of its own, or the real client.
class TClientUnderTest
{
public:
    // The macro below insists that Emulated connects, but skips the test when Real has no connect
    // string.
    enum TKind { Emulated, Real };
    explicit TClientUnderTest(TKind Kind) : FKind(Kind) {}

    // False (with the reason) when this client cannot run here.
    bool Connect(QString &Reason)
    {
        if (FKind == Emulated) {
            // The sandbox and the database must exist before LogOn, which loads the client library
            // and then needs the database's alias.
            FSandbox = std::make_unique<TOracleLoaderSandbox>();
            FDatabase = std::make_unique<TOciEmuDatabase>();
            Session.LogOn(FDatabase->User, FDatabase->Password, FDatabase->Alias);
            return true;
        }
        QString User, Password, Alias;
        if (!RealClientDsn(User, Password, Alias)) {
            Reason = QStringLiteral("ORACLE_TEST_DSN (user/password@alias) is not set: no real Oracle client to test against");
            return false;
        }
        // With a connect string given, a failed log-on raises and does not return false, so the
        // test fails instead of being skipped.
        Session.LogOn(User, Password, Alias);
        return true;
    }
    bool IsEmulated() const { return FKind == Emulated; }

    std::unique_ptr<TOracleLoaderSandbox> FSandbox; // first: outlives the session
    // Members are destroyed in reverse order, so the session logs off while its database and the
    // loaded library are still there. Keep both pointers above Session.
    std::unique_ptr<TOciEmuDatabase> FDatabase;
    TTestSession Session;

private:
    TKind FKind;
};

// Client-neutral test bodies run on both clients.
#define ZP_CLIENT_TEST(Suite, Name)                                                                                    \
    static void Suite##_##Name##_Body(TClientUnderTest &Client);                                                       \
    TEST(Suite##EmulatedClient, Name)                                                                                  \
    {                                                                                                                  \
        TClientUnderTest Client(TClientUnderTest::Emulated);                                                           \
        QString Reason;                                                                                                \
        ASSERT_TRUE(Client.Connect(Reason));                                                                           \
        Suite##_##Name##_Body(Client);                                                                                 \
    }                                                                                                                  \
    TEST(Suite##RealClient, Name)                                                                                      \
    {                                                                                                                  \
        TClientUnderTest Client(TClientUnderTest::Real);                                                               \
        QString Reason;                                                                                                \
        if (!Client.Connect(Reason))                                                                                   \
            GTEST_SKIP() << Reason.toStdString();                                                                      \
        Suite##_##Name##_Body(Client);                                                                                 \
    }                                                                                                                  \
    static void Suite##_##Name##_Body(TClientUnderTest &Client)
