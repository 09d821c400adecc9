// libociemu against the public OCI contract: handles, error records, attach and log-on, the
// client character set, datetime texts, the call trace and injected errors. Its own code runs
// under the sanitizers, so a handle freed twice or read after freeing would stop the test.
#include "OracleTestDoubles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace OracleCI;

// Gives a test its own database and a list of the environments it made. Tests build connections
// through the helpers and free little themselves, because an environment releases the handles and
// descriptors allocated from it.
class OciEmuEmulatedClient : public ::testing::Test
{
protected:
    void SetUp() override { Database = std::make_unique<TOciEmuDatabase>(); }
    void TearDown() override
    {
        // Runs before Database and Sandbox are destroyed, so the handles go while both still
        // exist. A test that frees an environment itself must also clear Envs, or it would be
        // freed again here.
        for (void *Env : Envs)
            OCIHandleFree(Env, OCI_HTYPE_ENV);
    }

    // Returns null when the creation is expected to fail. A created environment is remembered for
    // TearDown and must not be freed by the caller without removing it from Envs.
    OCIEnv *NewEnv(sword Expected = OCI_SUCCESS)
    {
        OCIEnv *Env = nullptr;
        EXPECT_EQ(OCIEnvCreate(&Env, OCI_OBJECT | OCI_EVENTS, nullptr, nullptr, nullptr, nullptr, 0, nullptr), Expected);
        if (Env)
            Envs.push_back(Env);
        return Env;
    }
    // T and Type must belong together: the cast is unchecked, and a mismatch would show only when
    // a later call refuses the handle.
    template <class T>
    T *Alloc(OCIEnv *Env, ub4 Type)
    {
        void *H = nullptr;
        EXPECT_EQ(OCIHandleAlloc(Env, &H, Type, 0, nullptr), OCI_SUCCESS);
        return static_cast<T *>(H);
    }
    // The code and text of the error handle's record.
    std::pair<sb4, QString> Record(void *Handle, ub4 Type = OCI_HTYPE_ERROR)
    {
        // Zeroed, so the buffer is a terminated string even if nothing is written to it.
        char Buffer[512] = {};
        sb4 Code = 0;
        // Reads record 1 and expects it to exist, so Record is for use after a failed or warning
        // call. Type must be the real type of the handle.
        EXPECT_EQ(OCIErrorGet(Handle, 1, nullptr, &Code, reinterpret_cast<OraText *>(Buffer), sizeof Buffer, Type), OCI_SUCCESS);
        return {Code, QString::fromUtf8(Buffer)};
    }

    // A connection's handles; Attach and Begin give the statuses.
    struct TConnection
    {
        OCIEnv *Env;
        OCIError *Err;
        OCIServer *Srv;
        OCISession *Ses;
        OCISvcCtx *Svc;
    };
    // The service context is tied to its server and session before any attach, so Attach and Begin
    // work on the right handles. Nothing is connected yet when this returns.
    TConnection Connection()
    {
        OCIEnv *Env = NewEnv();
        // The initialisers follow the order of the fields in TConnection and are evaluated from
        // left to right; a new field must be added in both places.
        TConnection C{Env, Alloc<OCIError>(Env, OCI_HTYPE_ERROR), Alloc<OCIServer>(Env, OCI_HTYPE_SERVER),
                      Alloc<OCISession>(Env, OCI_HTYPE_SESSION), Alloc<OCISvcCtx>(Env, OCI_HTYPE_SVCCTX)};
        OCIAttrSet(C.Svc, OCI_HTYPE_SVCCTX, C.Srv, 0, OCI_ATTR_SERVER, C.Err);
        OCIAttrSet(C.Svc, OCI_HTYPE_SVCCTX, C.Ses, 0, OCI_ATTR_SESSION, C.Err);
        return C;
    }
    sword Attach(const TConnection &C, const QString &Alias)
    {
        // The local keeps the UTF-8 bytes alive for the call. The length passed is that of the
        // bytes, not of the characters.
        const QByteArray A = Alias.toUtf8();
        return OCIServerAttach(C.Srv, C.Err, reinterpret_cast<const OraText *>(A.constData()), sb4(A.size()), OCI_DEFAULT);
    }
    // Name and password are set again on each call, so one connection can try several users in
    // turn. An empty string sets a length of 0. The two attribute calls appear in the trace that
    // TraceAndInjectionsAreCountedExactly compares, so another OCI call here would change its
    // expected text.
    sword Begin(const TConnection &C, const QString &User, const QString &Password, ub4 Credentials = OCI_CRED_RDBMS)
    {
        QByteArray U = User.toUtf8(), P = Password.toUtf8();
        OCIAttrSet(C.Ses, OCI_HTYPE_SESSION, U.data(), ub4(U.size()), OCI_ATTR_USERNAME, C.Err);
        OCIAttrSet(C.Ses, OCI_HTYPE_SESSION, P.data(), ub4(P.size()), OCI_ATTR_PASSWORD, C.Err);
        return OCISessionBegin(C.Svc, C.Err, C.Ses, Credentials, OCI_DEFAULT);
    }

    // Members are destroyed from the last to the first, so the database goes before the sandbox.
    TOracleLoaderSandbox Sandbox;
    std::unique_ptr<TOciEmuDatabase> Database;
    std::vector<void *> Envs;
};

TEST_F(OciEmuEmulatedClient, HandlesAreFreedOnceAndCheckedByType)
{
    const int Before = TOciEmu::LiveHandles();
    OCIEnv *Env = NewEnv();
    auto *Err = Alloc<OCIError>(Env, OCI_HTYPE_ERROR);
    // The refused free must leave the handle alive, which the successful free on the next line
    // proves.
    EXPECT_EQ(OCIHandleFree(Err, OCI_HTYPE_SERVER), OCI_INVALID_HANDLE); // wrong type: kept
    EXPECT_EQ(OCIHandleFree(Err, OCI_HTYPE_ERROR), OCI_SUCCESS);
    EXPECT_EQ(OCIHandleFree(Err, OCI_HTYPE_ERROR), OCI_INVALID_HANDLE); // freed already
    int Local = 0;
    // The address of a local variable was never handed out by the library and is refused like a
    // handle freed before.
    EXPECT_EQ(OCIHandleFree(&Local, OCI_HTYPE_ERROR), OCI_INVALID_HANDLE);
    EXPECT_EQ(OCIHandleFree(nullptr, OCI_HTYPE_ERROR), OCI_INVALID_HANDLE);
    void *Ts = nullptr;
    EXPECT_EQ(OCIDescriptorAlloc(Env, &Ts, OCI_DTYPE_TIMESTAMP_TZ, 0, nullptr), OCI_SUCCESS);
    EXPECT_EQ(OCIHandleFree(Ts, OCI_DTYPE_TIMESTAMP_TZ), OCI_INVALID_HANDLE); // a descriptor is no handle
    // The two timestamp types count as different: a descriptor with time zone cannot be freed as
    // one without.
    EXPECT_EQ(OCIDescriptorFree(Ts, OCI_DTYPE_TIMESTAMP), OCI_INVALID_HANDLE);
    // A new handle needs an environment as its parent; a descriptor is refused.
    EXPECT_EQ(OCIHandleAlloc(Ts, reinterpret_cast<void **>(&Err), OCI_HTYPE_ERROR, 0, nullptr), OCI_INVALID_HANDLE);

    // Extra user memory comes with a handle and goes with it.
    void *Extra = nullptr;
    void *Srv = nullptr;
    ASSERT_EQ(OCIHandleAlloc(Env, &Srv, OCI_HTYPE_SERVER, 64, &Extra), OCI_SUCCESS);
    ASSERT_NE(Extra, nullptr);
    // Writes all 64 bytes, so the sanitizers would stop the test if the block were shorter.
    std::memset(Extra, 0xAB, 64);

    // An environment takes what it holds with it.
    Alloc<OCIError>(Env, OCI_HTYPE_ERROR);
    // The four are the environment, the timestamp descriptor, the server handle and the second
    // error handle. The first error handle was freed above, and the extra memory does not count as
    // a handle.
    EXPECT_EQ(TOciEmu::LiveHandles(), Before + 4);
    EXPECT_EQ(OCIHandleFree(Env, OCI_HTYPE_ENV), OCI_SUCCESS);
    // TearDown must not free the environment a second time.
    Envs.clear();
    EXPECT_EQ(TOciEmu::LiveHandles(), Before);
    // Both went with the environment, so their old addresses are refused even with the right type.
    EXPECT_EQ(OCIDescriptorFree(Ts, OCI_DTYPE_TIMESTAMP_TZ), OCI_INVALID_HANDLE);
    EXPECT_EQ(OCIHandleFree(Srv, OCI_HTYPE_SERVER), OCI_INVALID_HANDLE);
}

TEST_F(OciEmuEmulatedClient, ErrorRecordsCarryOracleCodesAndTexts)
{
    const TConnection C = Connection();
    char Buffer[16] = {};
    sb4 Code = -7;
    // A fresh error handle has no record, and that is answered as no data rather than as an error.
    EXPECT_EQ(OCIErrorGet(C.Err, 1, nullptr, &Code, reinterpret_cast<OraText *>(Buffer), sizeof Buffer, OCI_HTYPE_ERROR),
              OCI_NO_DATA);
    EXPECT_EQ(Attach(C, QStringLiteral("NO_SUCH_ALIAS")), OCI_ERROR);
    // The number is padded to five digits and the text ends with a line feed, so both belong to
    // the comparison.
    EXPECT_EQ(Record(C.Err), std::make_pair(sb4(12154), QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified\n")));
    // Records count from 1 and the failed attach left one.
    EXPECT_EQ(OCIErrorGet(C.Err, 2, nullptr, &Code, reinterpret_cast<OraText *>(Buffer), sizeof Buffer, OCI_HTYPE_ERROR),
              OCI_NO_DATA);
    // A short buffer gets the start of the text, terminated.
    EXPECT_EQ(OCIErrorGet(C.Err, 1, nullptr, &Code, reinterpret_cast<OraText *>(Buffer), 10, OCI_HTYPE_ERROR), OCI_SUCCESS);
    // A capacity of 10 includes the terminator: nine characters of text remain.
    EXPECT_STREQ(Buffer, "ORA-12154");
    // The type is checked against the handle before any record is read.
    EXPECT_EQ(OCIErrorGet(C.Err, 1, nullptr, &Code, reinterpret_cast<OraText *>(Buffer), 10, OCI_HTYPE_ENV), OCI_INVALID_HANDLE);
    // An error without a usable error handle is an invalid handle.
    EXPECT_EQ(OCIServerAttach(C.Srv, nullptr, nullptr, 0, OCI_DEFAULT), OCI_INVALID_HANDLE);
    // An attribute the handle does not have.
    ub4 Value = 0;
    EXPECT_EQ(OCIAttrGet(C.Srv, OCI_HTYPE_SERVER, &Value, nullptr, 9999, C.Err), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 24315);

    char Text[128] = {};
    // The return value is the length of the text with its line feed and without the terminator: 11
    // for the prefix and its space, 39 for the message and 1 for the line feed.
    EXPECT_EQ(oerhms(nullptr, 1017, reinterpret_cast<OraText *>(Text), sizeof Text), 51);
    EXPECT_STREQ(Text, "ORA-01017: invalid username/password; logon denied\n");
    // A number without a known text still gets a complete message that names the number.
    oerhms(nullptr, 31337, reinterpret_cast<OraText *>(Text), sizeof Text);
    EXPECT_STREQ(Text, "ORA-31337: Message 31337 not found; product=RDBMS; facility=ORA\n");
}

TEST_F(OciEmuEmulatedClient, AttachAndLogOnAgainstTheUsersTable)
{
    const TConnection C = Connection();
    // The steps of this test share one connection and each builds on the state the earlier ones
    // left, so their order matters.
    EXPECT_EQ(Begin(C, Database->User, Database->Password), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 24327); // no server attached yet
    // The alias can be resolved here but leads to a file that does not exist. That gives 12541,
    // while an unknown alias gives 12154.
    TOciEmu::MapAlias(QStringLiteral("GONE"), Database->File + QStringLiteral(".missing"));
    EXPECT_EQ(Attach(C, QStringLiteral("GONE")), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 12541);
    ASSERT_EQ(Attach(C, Database->Alias.toLower()), OCI_SUCCESS); // aliases ignore case
    // A server handle can be attached once; the second attempt is refused and the first attachment
    // stays usable, as the log-ons below show.
    EXPECT_EQ(Attach(C, Database->Alias), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 24309);

    // A user name with an empty password gives 1005, but an empty name and password together give
    // 1017.
    struct Case
    {
        QString User, Password;
        sb4 Code;
    } Refused[] = {
        {Database->User, QStringLiteral("tiger#1"), 1017}, // passwords are case-sensitive
        {QStringLiteral("nobody"), Database->Password, 1017},
        {Database->User, QString(), 1005},
        {QString(), QString(), 1017},
    };
    // A refused log-on leaves the server attached and the session handle reusable, so the loop
    // needs no new connection.
    for (const Case &R : Refused) {
        EXPECT_EQ(Begin(C, R.User, R.Password), OCI_ERROR) << R.User.toStdString();
        EXPECT_EQ(Record(C.Err).first, R.Code);
    }
    ASSERT_EQ(Begin(C, Database->User.toUpper(), Database->Password), OCI_SUCCESS); // names ignore case
    const OraText *Name = nullptr;
    ub4 NameSize = 0;
    // OCI returns a pointer into its own memory and a length, so the name is compared by that
    // length. The name comes back in the letter case it was set in.
    EXPECT_EQ(OCIAttrGet(C.Ses, OCI_HTYPE_SESSION, &Name, &NameSize, OCI_ATTR_USERNAME, C.Err), OCI_SUCCESS);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(Name), NameSize), Database->User.toUpper().toUtf8());
    // One session handle cannot be begun twice without an end between.
    EXPECT_EQ(Begin(C, Database->User, Database->Password), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 24313);

    // The password changes only with the old one, and not to nothing.
    auto Change = [&](const char *Old, const char *New) {
        // The lengths come from strlen, so an empty new password is passed with length 0 and
        // refused with 988. The call works on the session that is logged on.
        return OCIPasswordChange(C.Svc, C.Err, reinterpret_cast<const OraText *>("scott"), 5,
                                 reinterpret_cast<const OraText *>(Old), ub4(strlen(Old)),
                                 reinterpret_cast<const OraText *>(New), ub4(strlen(New)), OCI_DEFAULT);
    };
    EXPECT_EQ(Change("wrong", "Lion#2"), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 1017);
    EXPECT_EQ(Change("Tiger#1", ""), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 988);
    EXPECT_EQ(Change("Tiger#1", "Lion#2"), OCI_SUCCESS);

    EXPECT_EQ(OCISessionEnd(C.Svc, C.Err, C.Ses, OCI_DEFAULT), OCI_SUCCESS);
    // The session has already ended, so ending it again reports that nobody is logged on.
    EXPECT_EQ(OCISessionEnd(C.Svc, C.Err, C.Ses, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 1012);
    // The change outlives the session: the old password is now refused and the new one accepted.
    EXPECT_EQ(Begin(C, Database->User, Database->Password), OCI_ERROR);
    EXPECT_EQ(Begin(C, Database->User, QStringLiteral("Lion#2")), OCI_SUCCESS);
    // Detaching is accepted although the session was not ended first. The second detach finds no
    // attachment left.
    EXPECT_EQ(OCIServerDetach(C.Srv, C.Err, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(OCIServerDetach(C.Srv, C.Err, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 3114);

    // External credentials: the operating-system user known as OPS$<user>.
    const TConnection X = Connection();
    // A second connection with its own environment, so nothing of the first one's state can help
    // the external log-on.
    ASSERT_EQ(Attach(X, Database->Alias), OCI_SUCCESS);
    // Empty name and password are right for external credentials; this fails because the user is
    // not in the table yet.
    EXPECT_EQ(Begin(X, QString(), QString(), OCI_CRED_EXT), OCI_ERROR);
    // The name is built from the USER variable, or root where that is not set. The password plays
    // no part in an external log-on.
    TOciEmu::AddUser(Database->File, QStringLiteral("OPS$") + qEnvironmentVariable("USER", QStringLiteral("root")),
                     QStringLiteral("unused"));
    EXPECT_EQ(Begin(X, QString(), QString(), OCI_CRED_EXT), OCI_SUCCESS);
}

TEST_F(OciEmuEmulatedClient, CharacterSetFollowsNlsLang)
{
    struct Case
    {
        const char *NlsLang;
        ub2 Charset;
    } Cases[] = {
        {"CZECH_CZECH REPUBLIC.AL32UTF8", 873}, {"AMERICAN_AMERICA.utf8", 871},
        {"AMERICAN_AMERICA.WE8MSWIN1252", 178}, {nullptr, 1},
    };
    // The variable is set before the environment is created, because the character set is fixed at
    // that moment. Each round makes a new environment for this reason.
    for (const Case &C : Cases) {
        // A null entry stands for the variable being absent, which gives character set 1.
        if (C.NlsLang)
            Sandbox.Env.Set("NLS_LANG", QString::fromLatin1(C.NlsLang));
        else
            Sandbox.Env.Unset("NLS_LANG");
        OCIEnv *Env = NewEnv();
        ub2 Charset = 0, NCharset = 0;
        // Read without an error handle, because the test makes none for these environments.
        EXPECT_EQ(OCIAttrGet(Env, OCI_HTYPE_ENV, &Charset, nullptr, OCI_ATTR_ENV_CHARSET_ID, nullptr), OCI_SUCCESS);
        EXPECT_EQ(OCIAttrGet(Env, OCI_HTYPE_ENV, &NCharset, nullptr, OCI_ATTR_ENV_NCHARSET_ID, nullptr), OCI_SUCCESS);
        EXPECT_EQ(Charset, C.Charset) << (C.NlsLang ? C.NlsLang : "(unset)");
        // The national character set stays the same whatever NLS_LANG says.
        EXPECT_EQ(NCharset, 2000);
    }
    Sandbox.Env.Set("NLS_LANG", QStringLiteral("AMERICAN_AMERICA.NOSUCHSET"));
    // An unknown character set makes the creation itself fail, so no environment is returned and
    // none is left to free.
    EXPECT_EQ(NewEnv(OCI_ERROR), nullptr);
}

TEST_F(OciEmuEmulatedClient, TraceAndInjectionsAreCountedExactly)
{
    // Made before tracing starts, so its allocations and attribute calls are not in the expected
    // trace.
    const TConnection C = Connection();
    TOciEmu::Trace(true);
    // The arguments are the export, a filter on the statement text, the status to answer, the
    // error number, its text, and how many calls it applies to. An empty filter matches any call
    // and a count of -1 never runs out.
    const int Refusal = TOciEmu::Inject("OCISessionBegin", "", OCI_ERROR, 28000, "the account is locked", 1);
    ASSERT_EQ(Attach(C, Database->Alias), OCI_SUCCESS);
    EXPECT_EQ(Begin(C, Database->User, Database->Password), OCI_ERROR);
    // The injected text is wrapped as a real message would be, with the padded number in front and
    // a line feed behind.
    EXPECT_EQ(Record(C.Err), std::make_pair(sb4(28000), QStringLiteral("ORA-28000: the account is locked\n")));
    // The single injection is spent, so the same log-on now goes through.
    EXPECT_EQ(Begin(C, Database->User, Database->Password), OCI_SUCCESS);
    EXPECT_EQ(TOciEmu::InjectionHits(Refusal), 1);
    // A trace line is the export's name and its status. The first Begin gives two attribute calls
    // and -1, Record adds the OCIErrorGet, and the second Begin gives two more attribute calls and
    // 0.
    EXPECT_EQ(TOciEmu::TraceText(), QStringLiteral("OCIServerAttach 0\n"
                                                   "OCIAttrSet 0\nOCIAttrSet 0\nOCISessionBegin -1\nOCIErrorGet 0\n"
                                                   "OCIAttrSet 0\nOCIAttrSet 0\nOCISessionBegin 0\n"));
    // The refused call counts as well as the successful one.
    EXPECT_EQ(TOciEmu::CallCount("OCISessionBegin"), 2);
    EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute"), 0);

    // By statement text: only the statements that match, every time.
    const int Deletes = TOciEmu::Inject("OCIStmtPrepare2", "delete", OCI_ERROR, 1031, "", -1);
    auto Prepare = [&](const char *Sql) {
        OCIStmt *Stmt = nullptr;
        // The statement comes from the service context, so a successful prepare is paired with a
        // release, not with a free.
        const sword Status = OCIStmtPrepare2(C.Svc, &Stmt, C.Err, reinterpret_cast<const OraText *>(Sql), ub4(strlen(Sql)),
                                             nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
        // A refused prepare leaves Stmt null, and there is nothing to release.
        if (Stmt) {
            EXPECT_EQ(OCIStmtRelease(Stmt, C.Err, nullptr, 0, OCI_DEFAULT), OCI_SUCCESS);
        }
        return Status;
    };
    EXPECT_EQ(Prepare("select 1 from dual"), OCI_SUCCESS);
    // The filter was given in lower case and matches regardless of case. The select above did not
    // match and used no hit.
    EXPECT_EQ(Prepare("DELETE FROM t"), OCI_ERROR);
    EXPECT_EQ(Record(C.Err).first, 1031);
    EXPECT_EQ(Prepare("delete t where 1 = 0"), OCI_ERROR);
    EXPECT_EQ(TOciEmu::InjectionHits(Deletes), 2);

    // A warning: the call does its work and answers success with info.
    const TConnection W = Connection();
    ASSERT_EQ(Attach(W, Database->Alias), OCI_SUCCESS);
    // Made after the earlier log-ons, so its one use falls on the Begin that follows.
    const int Expiry = TOciEmu::Inject("OCISessionBegin", "", OCI_SUCCESS_WITH_INFO, 28002,
                                       "the password will expire within 7 days", 1);
    EXPECT_EQ(Begin(W, Database->User, Database->Password), OCI_SUCCESS_WITH_INFO);
    EXPECT_EQ(Record(W.Err).first, 28002);
    // Ending succeeds only for a session that was begun, so the warning did not keep the log-on
    // from happening.
    EXPECT_EQ(OCISessionEnd(W.Svc, W.Err, W.Ses, OCI_DEFAULT), OCI_SUCCESS); // it was begun
    EXPECT_EQ(TOciEmu::InjectionHits(Expiry), 1);

    // Any export, twice.
    const int Any = TOciEmu::Inject("*", "", OCI_INVALID_HANDLE, 0, "", 2);
    // The wildcard takes whichever export is called next, so no helper that calls OCI may stand
    // between these lines. The third detach succeeds, which shows that the two answered by the
    // injection never reached the server handle.
    EXPECT_EQ(OCIServerDetach(W.Srv, W.Err, OCI_DEFAULT), OCI_INVALID_HANDLE);
    EXPECT_EQ(OCIServerDetach(W.Srv, W.Err, OCI_DEFAULT), OCI_INVALID_HANDLE);
    EXPECT_EQ(OCIServerDetach(W.Srv, W.Err, OCI_DEFAULT), OCI_SUCCESS);
    EXPECT_EQ(TOciEmu::InjectionHits(Any), 2);
}

TEST_F(OciEmuEmulatedClient, DateTimeTextsAndTheirErrors)
{
    const TConnection C = Connection();
    void *Ts = nullptr;
    ASSERT_EQ(OCIDescriptorAlloc(C.Env, &Ts, OCI_DTYPE_TIMESTAMP_TZ, 0, nullptr), OCI_SUCCESS);
    auto *D = static_cast<OCIDateTime *>(Ts);
    const QByteArray Format = "YYYY-MM-DD HH24:MI:SS.FF3 TZH:TZM";
    // The format length is passed as a ub1, so a format may have at most 255 bytes. All
    // conversions write to the one descriptor, and ToText reads the value the last successful one
    // left.
    auto FromText = [&](const QByteArray &Text, const QByteArray &Fmt) {
        return OCIDateTimeFromText(C.Env, C.Err, reinterpret_cast<const OraText *>(Text.constData()), size_t(Text.size()),
                                   reinterpret_cast<const OraText *>(Fmt.constData()), ub1(Fmt.size()), nullptr, 0, D);
    };
    // Returns the text, or the status as a number on failure, so that both outcomes can be
    // compared with one string; OCI_ERROR shows up as "-1".
    auto ToText = [&](const QByteArray &Fmt, ub4 Capacity = 100) {
        OraText Buffer[101] = {};
        // Goes in as the capacity and comes out as the number of bytes written.
        ub4 Size = Capacity;
        const sword Status = OCIDateTimeToText(C.Env, C.Err, D, reinterpret_cast<const OraText *>(Fmt.constData()),
                                               ub1(Fmt.size()), 9, nullptr, 0, &Size, Buffer);
        return Status == OCI_SUCCESS ? QByteArray(reinterpret_cast<const char *>(Buffer), Size) : QByteArray::number(Status);
    };
    ASSERT_EQ(FromText("2024-02-29 23:59:58.5 +05:45", Format), OCI_SUCCESS);
    // The fraction .5 is filled up to the three digits of FF3.
    EXPECT_EQ(ToText(Format), QByteArray("2024-02-29 23:59:58.500 +05:45"));
    // FF without a digit takes the precision of 9 passed to the call. Hour 23 becomes 11 PM, and
    // TZR writes the offset because the value has no region name.
    EXPECT_EQ(ToText("DD-MON-RR HH.MI.SSXFF AM TZR"), QByteArray("29-FEB-24 11.59.58.500000000 PM +05:45"));
    // Quoted text is copied as it is. The result has six bytes and fits a capacity of six exactly;
    // with five the call fails and nothing is cut.
    EXPECT_EQ(ToText("\"day\" DD", 6), QByteArray("day 29"));
    EXPECT_EQ(ToText("\"day\" DD", 5), QByteArray("-1"));
    EXPECT_EQ(Record(C.Err).first, 1877);

    // The two-digit year 99 is read as 1999, the month name in any letter case, and 01 pm as hour
    // 13.
    ASSERT_EQ(FromText("01-feb-99 01.02.03.000004 pm", "DD-MON-RR HH.MI.SSXFF AM"), OCI_SUCCESS);
    EXPECT_EQ(ToText("YYYY-MM-DD HH24:MI:SS.FF6"), QByteArray("1999-02-01 13:02:03.000004"));

    struct Refused
    {
        // One fault per entry: month 13 gives 1843, 29 February in a year without one gives 1847,
        // and hour 25 gives 1850. Text left over gives 1830, text that ends before the format does
        // gives 1840, and an element the format parser does not know gives 1821. A region name and
        // an offset of 16 hours are refused with different codes.
        QByteArray Text, Fmt;
        sb4 Code;
    } Cases[] = {
        {"2024-13-01", "YYYY-MM-DD", 1843},   {"2023-02-29", "YYYY-MM-DD", 1847}, {"2024-02-01 25", "YYYY-MM-DD HH24", 1850},
        {"2024-02-01 x", "YYYY-MM-DD", 1830}, {"2024-02", "YYYY-MM-DD", 1840},    {"2024-02-01", "YYYY-MM-DD Q", 1821},
        {"2024-02-01 Europe/Prague", "YYYY-MM-DD TZR", 1882}, {"2024-02-01 +16:00", "YYYY-MM-DD TZR", 1874},
        {"24.FOO.2024", "DD.MON.YYYY", 1843}, {"ab-02-01", "YYYY-MM-DD", 1858},
    };
    for (const Refused &R : Cases) {
        // Only the status and the code are checked, so what a refused text does to the descriptor
        // is left open.
        EXPECT_EQ(FromText(R.Text, R.Fmt), OCI_ERROR) << R.Text.toStdString();
        EXPECT_EQ(Record(C.Err).first, R.Code) << R.Text.toStdString();
    }
    // A descriptor without a value has nothing to give.
    void *Empty = nullptr;
    ASSERT_EQ(OCIDescriptorAlloc(C.Env, &Empty, OCI_DTYPE_TIMESTAMP, 0, nullptr), OCI_SUCCESS);
    sb2 Year = 0;
    ub1 Month = 0, Day = 0;
    // The descriptor was allocated but never given a date.
    EXPECT_EQ(OCIDateTimeGetDate(C.Env, C.Err, static_cast<OCIDateTime *>(Empty), &Year, &Month, &Day), OCI_ERROR);
    // An error handle stands where the environment belongs. That is an invalid handle, checked
    // before the descriptor is looked at.
    EXPECT_EQ(OCIDateTimeGetDate(C.Err, C.Err, static_cast<OCIDateTime *>(Empty), &Year, &Month, &Day), OCI_INVALID_HANDLE);
}

TEST_F(OciEmuEmulatedClient, ThreadsWorkOnTheirOwnEnvironments)
{
    const int Before = TOciEmu::LiveHandles();
    constexpr int Threads = 4, Rounds = 50;
    // One counter per thread: no two threads write the same element, so no lock is needed.
    std::vector<int> Failures(Threads, 0);
    {
        // The threads join when this vector is destroyed at the end of the block, so the checks
        // below read finished results.
        std::vector<std::jthread> Workers;
        for (int T = 0; T < Threads; ++T)
            Workers.emplace_back([&Failures, T] {
                // A round makes an environment, an error handle and a timestamp, and frees the
                // environment alone. The years run from 2000 to 2049, all on 1 January. A failing
                // step skips the rest of its round and is counted once.
                for (int R = 0; R < Rounds; ++R) {
                    OCIEnv *Env = nullptr;
                    void *Err = nullptr, *Ts = nullptr;
                    if (OCIEnvCreate(&Env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr) != OCI_SUCCESS ||
                        OCIHandleAlloc(Env, &Err, OCI_HTYPE_ERROR, 0, nullptr) != OCI_SUCCESS ||
                        OCIDescriptorAlloc(Env, &Ts, OCI_DTYPE_TIMESTAMP, 0, nullptr) != OCI_SUCCESS ||
                        OCIDateTimeConstruct(Env, static_cast<OCIError *>(Err), static_cast<OCIDateTime *>(Ts), sb2(2000 + R), 1,
                                             1, 0, 0, 0, 0, nullptr, 0) != OCI_SUCCESS ||
                        OCIHandleFree(Env, OCI_HTYPE_ENV) != OCI_SUCCESS)
                        ++Failures[std::size_t(T)];
                }
            });
    }
    EXPECT_EQ(Failures, std::vector<int>(Threads, 0));
    // The count of live handles is shared by all threads, so a lost update or a forgotten child
    // would show here after 200 rounds.
    EXPECT_EQ(TOciEmu::LiveHandles(), Before);
}

} // namespace
