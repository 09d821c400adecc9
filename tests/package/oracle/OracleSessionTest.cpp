// The Oracle session: log-on with its credentials and connect strings, the expiry warning, a
// failed log-on, the connection probe, failover and HA callbacks, the statement cache, what the
// session does with its dependents, and its services (transactions, character sizes, the
// date-format length, number buffers, error texts, monitor data).
#include "OracleSessionFixture.h"
#include "fixtures/Waiting.h"
#include "package/dataset/MemoryDS.h"
#include "package/oracle/OracleCI.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Each test gets a new client whose session is prepared but not logged on. Tests can therefore set
// options, inject failures or count handles first and then call LogOn themselves.
class OracleSessionEmulated : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString Reason;
        ASSERT_TRUE(Client.Prepare(Reason));
    }
    TOracleSession &Session() { return *Client.Session; }

    // The OCIAttrSet calls between the server attach and the session begin of the trace.
    static int AttrSetsBeforeSessionBegin(const QString &Trace)
    {
        // Counting starts at the attach line and ends at the first session begin, so attributes
        // set in other phases, such as those of later statements, do not disturb the number.
        const QStringList Lines = Trace.split(QLatin1Char('\n'));
        int Count = 0;
        bool Attached = false;
        for (const QString &Line : Lines) {
            if (Line.startsWith(QStringLiteral("OCIServerAttach")))
                Attached = true;
            else if (Line.startsWith(QStringLiteral("OCISessionBegin")))
                return Count;
            else if (Attached && Line.startsWith(QStringLiteral("OCIAttrSet")))
                ++Count;
        }
        // A trace without a session begin gives -1. That differs from a log-on that set no
        // attributes, so a log-on that never got this far cannot match an expected count.
        return -1;
    }

    TSessionUnderTest Client{TSessionUnderTest::Emulated};
};

// ---- log-on ---------------------------------------------------------------------------------------

TEST_F(OracleSessionEmulated, EmptyUserAndPasswordLogOnWithExternalCredentials)
{
    // External credentials identify the user by operating system account, so the name is looked up
    // at run time instead of being fixed here.
    const passwd *Me = getpwuid(geteuid());
    ASSERT_NE(Me, nullptr);
    // OPS$ is Oracle's usual prefix for accounts authenticated by the operating system. The
    // password given here is never typed into the session, whose user name and password both stay
    // empty.
    TOciEmu::AddUser(Client.Database->File, QStringLiteral("OPS$") + QString::fromLocal8Bit(Me->pw_name), QStringLiteral("x"));
    Session().SetLogonUsername(QString());
    Session().SetLogonPassword(QString());
    TOciEmu::Trace(true);
    Session().LogOn();
    EXPECT_TRUE(Session().Connected());
    // The server, session, failover and two event attributes: no user name, no password.
    EXPECT_EQ(AttrSetsBeforeSessionBegin(TOciEmu::TraceText()), 5);

    Session().LogOff();
    Session().SetLogonUsername(Client.User);
    Session().SetLogonPassword(Client.Password);
    // The alias is mapped and the trace switched on again after the reset, because the next log-on
    // needs both. The trace then holds that log-on alone.
    TOciEmu::Reset();
    TOciEmu::MapAlias(Client.Alias, Client.Database->File);
    TOciEmu::Trace(true);
    Session().LogOn();
    // Two more than above: the five common attributes plus the user name and the password.
    EXPECT_EQ(AttrSetsBeforeSessionBegin(TOciEmu::TraceText()), 7);
}

TEST_F(OracleSessionEmulated, ConnectStringFillsTheThreeLogOnProperties)
{
    // The wrong password and database are set after the connect string. The log-on can succeed
    // only if LogOn itself splits the string and lets its parts replace both values.
    Session().SetLogonUsername(Client.User + QLatin1Char('/') + Client.Password + QLatin1Char('@') + Client.Alias);
    Session().SetLogonPassword(QStringLiteral("wrong"));
    Session().SetLogonDatabase(QStringLiteral("ELSEWHERE"));
    Session().LogOn();
    EXPECT_TRUE(Session().Connected());
    EXPECT_EQ(Session().LogonUsername(), Client.User);
    EXPECT_EQ(Session().LogonPassword(), Client.Password);
    EXPECT_EQ(Session().LogonDatabase(), Client.Alias);

    // Without the database part the database stays.
    Session().SetLogonUsername(Client.User + QLatin1Char('/') + Client.Password);
    // LogOn is called while still connected, without a LogOff. The string has only user and
    // password, so the alias from the first log-on has to survive.
    Session().LogOn();
    EXPECT_EQ(Session().LogonDatabase(), Client.Alias);
    EXPECT_EQ(Session().LogonPassword(), Client.Password);
}

TEST_F(OracleSessionEmulated, PasswordExpiryWarningConnectsAndTheNextCleanLogOnForgetsIt)
{
    // OCI_SUCCESS_WITH_INFO is a success that carries a message, so LogOn must keep the message
    // and not raise. The injection holds for one call, which leaves the second log-on clean.
    TOciEmu::Inject("OCISessionBegin", "", OCI_SUCCESS_WITH_INFO, 28002, "the password will expire within 7 days", 1);
    Session().LogOn();
    EXPECT_TRUE(Session().Connected());
    EXPECT_TRUE(Session().ExpirationMessage().startsWith(QStringLiteral("ORA-28002: the password will expire")))
        << Session().ExpirationMessage().toStdString();
    // Logging on again without logging off must clear the old warning, or a session whose password
    // was renewed would go on reporting it.
    Session().LogOn();
    EXPECT_TRUE(Session().Connected());
    EXPECT_TRUE(Session().ExpirationMessage().isEmpty());
}

TEST_F(OracleSessionEmulated, FailedLogOnFiresAfterLogOnAndOnChangeDisconnectedThenRaises)
{
    // Each entry records Connected() at the moment of the callback, so the list checks both the
    // order of the callbacks and the state they see. "after 0" means AfterLogOn ran while the
    // session was not connected.
    QStringList Events;
    Session().BeforeLogOn = [&](TObject *) { Events << QStringLiteral("before"); };
    Session().AfterLogOn = [&](TObject *) { Events << QStringLiteral("after %1").arg(Session().Connected()); };
    Session().OnChange = [&](TObject *) { Events << QStringLiteral("change %1").arg(Session().Connected()); };
    Session().SetLogonPassword(QStringLiteral("not the password"));
    try {
        Session().LogOn();
        FAIL() << "the log-on succeeded";
    } catch (const EOracleError &E) {
        EXPECT_EQ(E.ErrorCode(), 1017);
        // Comparing the list inside the handler shows that both later callbacks had already run
        // when the exception arrived. AfterLogOn and OnChange therefore cannot be taken as signs
        // of success; a handler has to ask Connected().
        EXPECT_EQ(Events, QStringList({QStringLiteral("before"), QStringLiteral("after 0"), QStringLiteral("change 0")}));
    }
    EXPECT_FALSE(Session().Connected());
    // The next log-on frees what the failed one left.
    Events.clear();
    Session().SetLogonPassword(Client.Password);
    Session().LogOn();
    EXPECT_EQ(Events, QStringList({QStringLiteral("before"), QStringLiteral("after 1"), QStringLiteral("change 1")}));
}

TEST_F(OracleSessionEmulated, ThreadSafeAndStatementCacheCannotChangeWhileConnected)
{
    // The cache can only be switched on before the log-on, while its size may change at any time,
    // as the second size below shows.
    Session().SetStatementCache(true);
    Session().SetStatementCacheSize(7);
    Session().LogOn();
    ub4 Size = 0;
    // The size is read from the service context, not from the session's property, to prove that it
    // reached the client library.
    OracleCI::OCIAttrGet(Session().SvcHandle(), OCI_HTYPE_SVCCTX, &Size, nullptr, OCI_ATTR_STMTCACHESIZE,
                         static_cast<OCIError *>(Session().ErrorHandle()));
    EXPECT_EQ(Size, 7u);
    // A new size on a connected session goes to the live service context at once, without a new
    // log-on.
    Session().SetStatementCacheSize(3);
    OracleCI::OCIAttrGet(Session().SvcHandle(), OCI_HTYPE_SVCCTX, &Size, nullptr, OCI_ATTR_STMTCACHESIZE,
                         static_cast<OCIError *>(Session().ErrorHandle()));
    EXPECT_EQ(Size, 3u);
    // Statements run through the cache.
    EXPECT_EQ(Client.Count(QStringLiteral("select 1 from dual")), 1);
    // OCIStmtPrepare2 is the call that searches the statement cache, while OCIStmtPrepare bypasses
    // it. Zero calls of the latter show that no statement took the uncached way.
    EXPECT_GE(TOciEmu::CallCount("OCIStmtPrepare2"), 1);
    EXPECT_EQ(TOciEmu::CallCount("OCIStmtPrepare"), 0);

    try {
        // Both calls ask for a real change, the cache being on and thread safety off. Only a
        // changed value is refused, as the last line of the test confirms.
        Session().SetStatementCache(false);
        FAIL();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Cannot change StatementCache property when connected"));
    }
    try {
        Session().SetThreadSafe(true);
        FAIL();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Cannot change ThreadSafe property when connected"));
    }
    Session().SetStatementCache(true); // the current value changes nothing
}

// ---- the connection probe ------------------------------------------------------------------------------

TEST_F(OracleSessionEmulated, ProbeErrorsDecideTheConnectionResult)
{
    Session().LogOn();
    int Reconnected = 0;
    Session().OnReconnected = [&](TObject *) { ++Reconnected; };
    // Too many open cursors and a missing dual say nothing about the connection.
    for (int Code : {1000, 942}) {
        TOciEmu::Inject("OCIStmtExecute", "FROM DUAL", OCI_ERROR, Code, "", 1);
        EXPECT_EQ(Session().CheckConnection(false), ccOK) << Code;
        EXPECT_TRUE(Session().Connected());
    }
    // ORA-03113 means the connection itself is lost. Without leave to reconnect, the probe reports
    // ccError and the session counts as disconnected. The result text stays empty, since no
    // reconnect was tried.
    TOciEmu::Inject("OCIStmtExecute", "FROM DUAL", OCI_ERROR, 3113, "end-of-file on communication channel", 1);
    EXPECT_EQ(Session().CheckConnection(false), ccError);
    EXPECT_FALSE(Session().Connected());
    EXPECT_TRUE(Session().CheckConnectionResult().isEmpty());

    Session().LogOn();
    // The same loss with reconnecting allowed: the session logs on again within CheckConnection,
    // returns ccReconnected and calls OnReconnected once.
    TOciEmu::Inject("OCIStmtExecute", "FROM DUAL", OCI_ERROR, 3113, "end-of-file on communication channel", 1);
    EXPECT_EQ(Session().CheckConnection(true), ccReconnected);
    EXPECT_TRUE(Session().Connected());
    EXPECT_EQ(Reconnected, 1);

    // Not connected: a reconnect that fails keeps its error text.
    Session().LogOff();
    Session().SetLogonPassword(QStringLiteral("wrong"));
    EXPECT_EQ(Session().CheckConnection(true), ccError);
    EXPECT_TRUE(Session().CheckConnectionResult().startsWith(QStringLiteral("ORA-01017"))) << Session().CheckConnectionResult().toStdString();
    // The count is still 1, because OnReconnected fires for a reconnect that worked and not for a
    // mere attempt.
    EXPECT_EQ(Reconnected, 1);
    EXPECT_EQ(Session().CheckConnection(false), ccError);
}

// ---- failover and HA events ------------------------------------------------------------------------------

TEST_F(OracleSessionEmulated, FailoverErrorAnsweredTrueRetriesThreeSecondsAfterTheFailure)
{
    Session().LogOn();
    // The clock moves only when the test advances it, so the three-second wait takes no real time
    // and the elapsed time can be compared exactly.
    TManualClock Clock(1000);
    TClockGuard Guard(Clock);
    struct TCase
    {
        // How long the OnFailover handler takes, simulated by advancing the clock inside it.
        uint64_t HandlerMs;
        bool Enabled;
        int Answer;
        uint64_t EndMs; // clock time at the answer, from the failure
    };
    // The three seconds run from the failure, not from the handler's return. A handler that takes
    // 500 ms leaves 2500 ms to sleep and the answer comes at 3000. One that takes 4000 ms is
    // already past the due time, so the answer comes at once, at 4000. With failover disabled the
    // handler is not called and the answer is 0.
    for (const TCase &Case : {TCase{500, true, OCI_FO_RETRY, 3000}, TCase{4000, true, OCI_FO_RETRY, 4000},
                              TCase{500, false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << Case.HandlerMs << " ms, enabled " << Case.Enabled);
        Session().EnableFailover(Case.Enabled);
        int Calls = 0;
        Session().OnFailover = [&](TObject *, uint32_t Type, uint32_t Event) {
            ++Calls;
            EXPECT_EQ(Type, uint32_t(OCI_FO_SESSION));
            EXPECT_EQ(Event, uint32_t(OCI_FO_ERROR));
            Clock.Advance(Case.HandlerMs);
            return true;
        };
        const uint64_t Start = Clock.NowMs();
        // -1 stands for "not answered yet" and is none of the expected answers. It is atomic
        // because the failing thread writes it while this one polls.
        std::atomic<int> Answer{-1};
        // The callback blocks on the manual clock, so it needs a thread of its own; on this thread
        // nobody would be left to advance the time.
        std::thread Failing([&] { Answer = TOciEmu::FireFailover(Session().ServerHandle(), OCI_FO_SESSION, OCI_FO_ERROR); });
        // The callback sleeps on the clock until the retry is due.
        zptest::ReleaseUntil([&] { return Answer.load() != -1; },
                             [&] {
                                 // The clock is advanced only once the callback is really asleep,
                                 // and by exactly the rest. In the first case the start is 1000
                                 // and the handler ends at 1500, so 1000 + 3000 - 1500 = 2500. In
                                 // the 4000 ms case there is no sleeper, so this unsigned
                                 // difference is never formed after the due time.
                                 if (Clock.Sleepers() == 1)
                                     Clock.Advance(Start + 3000 - Clock.NowMs());
                                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             });
        // Calls is a plain int written on the other thread, so it may be read only after the join.
        Failing.join();
        EXPECT_EQ(Answer.load(), Case.Answer);
        EXPECT_EQ(Calls, Case.Enabled ? 1 : 0);
        if (Case.Enabled) {
            EXPECT_EQ(Clock.NowMs() - Start, Case.EndMs);
        }
        // The failover counts as active in all three cases, even where failover is disabled and no
        // handler ran.
        EXPECT_TRUE(Session().FailoverActive());
    }
    // Other events than an error are answered at once.
    Session().EnableFailover(true);
    Session().OnFailover = [](TObject *, uint32_t, uint32_t) { return true; };
    // The handler returns true here too, yet the answer is 0: a retry is asked for only after
    // OCI_FO_ERROR. No wait is involved, so the call can run on this thread.
    EXPECT_EQ(TOciEmu::FireFailover(Session().ServerHandle(), OCI_FO_SELECT, OCI_FO_END), 0);
}

TEST_F(OracleSessionEmulated, HAEventsReachTheSessionWhoseServerTheyName)
{
    Session().LogOn();
    // A second session with the same user and database has a server handle of its own. Only that
    // handle can tell the two apart when an event arrives.
    TOracleSession Other;
    Other.SetLogonUsername(Client.User);
    Other.SetLogonPassword(Client.Password);
    Other.SetLogonDatabase(Client.Alias);
    Other.LogOn();
    std::vector<uint32_t> Sources;
    Session().OnHAEvent = [&](TObject *Sender, uint32_t Source) {
        EXPECT_EQ(Sender, &Session());
        Sources.push_back(Source);
    };
    // The first event names both servers and the second only the other one. The handler must
    // therefore run once, with source 3, and Sources must not contain 1.
    EXPECT_EQ(TOciEmu::FireHAEvent(Session().EnvHandle(), 3, {Other.ServerHandle(), Session().ServerHandle()}), 0);
    EXPECT_EQ(TOciEmu::FireHAEvent(Session().EnvHandle(), 1, {Other.ServerHandle()}), 0);
    EXPECT_EQ(Sources, std::vector<uint32_t>({3}));
    // A handler that raises is swallowed.
    Session().OnHAEvent = [](TObject *, uint32_t) { throw Exception(QStringLiteral("handler failed")); };
    EXPECT_EQ(TOciEmu::FireHAEvent(Session().EnvHandle(), 0, {Session().ServerHandle()}), 0);
    EXPECT_FALSE(Session().TAFCapable());
}

TEST(OracleSessionTexts, FailoverAndHACodes)
{
    // Types and events are bit masks, listed from the lowest bit up: 6 is 2 + 4 and gives
    // "[session,select]", 17 is 1 + 16 and gives "[end,error]". An unknown bit becomes "?", and an
    // empty type mask gives an empty text without brackets. The HA source is a plain number, not a
    // mask, so 9 is one unknown value and not 8 + 1.
    const struct
    {
        QString Got, Expected;
    } Cases[] = {
        {FO_Type2Str(6), QStringLiteral("[session,select]")},
        {FO_Type2Str(0), QString()},
        {FO_Type2Str(1 | 8), QStringLiteral("[none,txnal]")},
        {FO_Type2Str(16), QStringLiteral("[?]")},
        {FO_Event2Str(17), QStringLiteral("[end,error]")},
        {FO_Event2Str(32), QStringLiteral("[?]")},
        {FO_Event2Str(2 | 4 | 8), QStringLiteral("[abort,reauth,begin]")},
        {HA_Source2Str(0), QStringLiteral("instance")},
        {HA_Source2Str(4), QStringLiteral("service member")},
        {HA_Source2Str(6), QStringLiteral("service preconnect")},
        {HA_Source2Str(9), QStringLiteral("unknown 9")},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(C.Got, C.Expected);
}

// ---- dependents ----------------------------------------------------------------------------------------

class TDependent : public IOracleSessionClient
{
public:
    // Counts instead of setting a flag, so that a dependent told twice would fail the tests, which
    // expect exactly 1.
    void SessionDestroyed() override { ++Detached; }
    int Detached = 0;
};

TEST_F(OracleSessionEmulated, DestroyingASessionLogsOffAndDetachesEveryDependent)
{
    Session().LogOn();
    auto Query = NewQuery(Session(), QStringLiteral("select 1 from dual"));
    Query->Execute();
    TMemoryDS DataSet;
    DataSet.FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
    DataSet.Open();
    Session().DataSets.Add(&DataSet);
    // These dependents must outlive the session, because its destructor calls back into them.
    TDependent Lob, Package;
    Session().LOBLocators.Add(&Lob);
    Session().Packages.Add(&Package);
    // Taken with the query executed, so the number includes the handles of the connection and of
    // the statement.
    const int Before = TOciEmu::LiveHandles();
    int Changes = 0;
    Session().OnChange = [&](TObject *) { ++Changes; };

    Client.Session.reset();
    // The query outlives its session and must lose its pointer to it. That is why the later
    // Execute ends in "Session undefined" and does not reach for a destroyed object.
    EXPECT_EQ(Query->Session(), nullptr);
    EXPECT_FALSE(DataSet.Active());
    EXPECT_EQ(Lob.Detached, 1);
    EXPECT_EQ(Package.Detached, 1);
    EXPECT_EQ(Changes, 0) << "no change notice while being destroyed";
    EXPECT_LT(TOciEmu::LiveHandles(), Before);
    try {
        Query->Execute();
        FAIL();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Session undefined"));
    }
}

TEST_F(OracleSessionEmulated, LogOffClosesQueriesAndDataSetsAndFreesEveryHandle)
{
    // Counted before the log-on. The equal count after LogOff proves that the environment, the
    // connection and the open query left nothing behind.
    const int Before = TOciEmu::LiveHandles();
    Session().LogOn();
    auto Query = NewQuery(Session(), QStringLiteral("select 1 from dual union all select 2 from dual"));
    Query->Execute();
    // The two-row select makes sure the query still has a current row when LogOff closes it.
    ASSERT_FALSE(Query->Eof());
    TMemoryDS DataSet;
    DataSet.FieldDefs()->Add(QStringLiteral("ID"), ftInteger, 0);
    DataSet.Open();
    Session().DataSets.Add(&DataSet);
    Session().LogOff();
    EXPECT_EQ(Query->FieldCount(), 0);
    EXPECT_FALSE(DataSet.Active());
    EXPECT_EQ(TOciEmu::LiveHandles(), Before);
    // The data set is a local and is destroyed before the fixture's session, so it has to leave
    // the list first, or the list would keep a pointer to a destroyed object.
    Session().DataSets.Remove(&DataSet);
    try {
        Query->Execute();
        FAIL();
    } catch (const Exception &E) {
        // The query still belongs to the session here, so the message differs from the "Session
        // undefined" of a query whose session was destroyed.
        EXPECT_EQ(E.Message, QStringLiteral("Not logged on"));
    }
}

TEST_F(OracleSessionEmulated, ShutDownLogsOffEverySession)
{
    Session().LogOn();
    // Start-ups are counted. With this second one, the first shutdown only takes back a use and
    // leaves the session connected; the next one is the last and does the real work.
    OracleSessionUnitStartUp(); // a second user of the unit
    OracleSessionUnitShutDown();
    EXPECT_TRUE(Session().Connected());
    OracleSessionUnitShutDown();
    EXPECT_FALSE(Session().Connected());
    EXPECT_EQ(AllSessions, nullptr);
    EXPECT_TRUE(otNotLoggedOn.isEmpty());
    // The unit's globals, cleared by the last shutdown, are needed by the fixture's teardown and
    // by later tests. Starting it again also checks that texts and parameter variables are filled
    // anew.
    OracleSessionUnitStartUp();
    EXPECT_EQ(otNotLoggedOn, QStringLiteral("Not logged on"));
    EXPECT_EQ(parString.AsInteger(), 5);
    EXPECT_EQ(parDate.VarType(), varInt64);
}

// ---- services ------------------------------------------------------------------------------------------

TEST_F(OracleSessionEmulated, DateFormatLengthTakenBeforeLogOnStaysUntilTheNextLogOff)
{
    EXPECT_EQ(Session().DateFormatLength(), 40);
    Session().LogOn();
    // The first call stored the default of 40, and a log-on alone does not discard it. Only the
    // log-off does, after which the length is taken from the server: 10 for the date, 1 for the
    // blank and 8 for the time make 19.
    EXPECT_EQ(Session().DateFormatLength(), 40);
    Session().LogOff();
    Session().LogOn();
    // The emulated server's date text is "1999-01-10 10:10:10".
    EXPECT_EQ(Session().DateFormatLength(), 19);
}

TEST_F(OracleSessionEmulated, MaxVarcharFollowsTheDatabaseSetAndTheCharacterOption)
{
    // A fixed size needs no connection. 4000 bytes at 3 per character give 1333, rounded down.
    Session().SetBytesPerCharacter(bc3Bytes);
    EXPECT_EQ(Session().MaxVarcharN(), 1333);
    EXPECT_EQ(Session().MaxVarchar(), 1333);
    Session().SetBytesPerCharacter(bcAutoDetect);
    Session().LogOn();
    EXPECT_EQ(Session().CurrentCharSetID(), OCI_AL32UTF8ID);
    EXPECT_TRUE(Session().CurrentCharSetIsUTF8());
    // With UTF-8 detected the full 4000 stays, although one character may take several bytes. The
    // national set is divided by its two bytes.
    EXPECT_EQ(Session().MaxVarchar(), 4000);
    EXPECT_EQ(Session().MaxVarcharN(), 2000); // AL16UTF16: two bytes
    // A fixed option leaves the set unknown.
    Session().SetBytesPerCharacter(bc2Bytes);
    // 4000 / 2, effective at once on the connected session.
    EXPECT_EQ(Session().MaxVarchar(), 2000);
    EXPECT_EQ(Session().CurrentCharSetID(), 0);
}

TEST_F(OracleSessionEmulated, InTransactionAsksAgainAfterEveryStatementAndTransactionCommand)
{
    Session().LogOn();
    Client.Recreate(QStringLiteral("T_TX"), QStringLiteral("ID NUMBER(9)"));
    Session().CurrentCharSetID(); // the character sizes are detected once per connection
    // Each real question to the server costs one OCIStmtExecute, so the calls can be counted from
    // here. The first InTransaction makes 1 and the second is answered from the stored value. The
    // insert makes 2, the question after it 3, the commit adds none, and the question after the
    // commit makes 4.
    const int Probes0 = TOciEmu::CallCount("OCIStmtExecute");
    EXPECT_FALSE(Session().InTransaction());
    EXPECT_FALSE(Session().InTransaction()); // cached
    EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute"), Probes0 + 1);
    Client.Exec(QStringLiteral("insert into t_tx values (1)"));
    EXPECT_TRUE(Session().InTransaction());
    Session().Commit();
    EXPECT_FALSE(Session().InTransaction());
    EXPECT_EQ(TOciEmu::CallCount("OCIStmtExecute"), Probes0 + 4);
    Client.Exec(QStringLiteral("update t_tx set id = 2"));
    EXPECT_TRUE(Session().InTransaction());
    Session().Rollback();
    EXPECT_FALSE(Session().InTransaction());
    // The value read is the id itself: the insert of 1 was committed, and the update to 2 was
    // rolled back.
    EXPECT_EQ(Client.Count(QStringLiteral("select id from t_tx")), 1);
}

ZP_SESSION_TEST(OracleSessionServices, SavepointsAndTransactionModes)
{
    Client.Recreate(QStringLiteral("T_SP"), QStringLiteral("ID NUMBER(9)"));
    Session.SetTransaction(tmReadWrite);
    Client.Exec(QStringLiteral("insert into t_sp values (1)"));
    Session.Savepoint(QStringLiteral("A"));
    Client.Exec(QStringLiteral("insert into t_sp values (2)"));
    // Undoes the second row but keeps the transaction open, so the commit saves the first row
    // alone.
    Session.RollbackToSavepoint(QStringLiteral("A"));
    Session.Commit();
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_sp")), 1);
    // Only a name goes into the statement: anything else is refused before it is sent.
    for (const QString &Bad : {QStringLiteral("b; drop table t_sp"), QStringLiteral("a b"), QString(),
                               QStringLiteral("1a"), QStringLiteral("a.b"), QStringLiteral("a--"),
                               QStringLiteral("\"a\"\" b\"")}) {
        // Both methods put the name into a statement's text, so each needs the same check.
        for (bool Rollback : {false, true}) {
            SCOPED_TRACE(Bad.toStdString());
            try {
                Rollback ? Session.RollbackToSavepoint(Bad) : Session.Savepoint(Bad);
                ADD_FAILURE() << "accepted";
            } catch (const EOracleError &E) {
                // An EOracleError would mean that the name had reached the server. Its handler
                // stands before the general one so that it is not taken for the local refusal.
                ADD_FAILURE() << "sent to the server: " << E.Message.toStdString();
            } catch (const Exception &E) {
                EXPECT_EQ(E.Message, QStringLiteral("Invalid identifier: ") + Bad);
            }
        }
    }
    // Digits, an underscore and a dollar sign are accepted after the first letter.
    Session.Savepoint(QStringLiteral("SP_2$"));
    Client.Exec(QStringLiteral("insert into t_sp values (3)"));
    Session.RollbackToSavepoint(QStringLiteral("SP_2$"));
    try {
        // This name is well formed and passes the local check, so here the server itself must
        // answer, with ORA-01086 for a savepoint that was never set.
        Session.RollbackToSavepoint(QStringLiteral("NEVER"));
        FAIL();
    } catch (const EOracleError &E) {
        EXPECT_EQ(E.ErrorCode(), 1086);
    }
    EXPECT_EQ(Client.Count(QStringLiteral("select count(*) from t_sp")), 1);
}

ZP_SESSION_TEST(OracleSessionServices, SessionIdOptimizerGoalAndErrorTexts)
{
    bool Numeric = false;
    Session.GetSessionID().toLongLong(&Numeric);
    EXPECT_TRUE(Numeric) << Session.AUDSID().toStdString();
    Session.SetOptimizerGoal(ogFirstRows);
    EXPECT_EQ(Session.OptimizerGoal(), ogFirstRows);
    // The goal is set again on every log-on.
    Session.LogOn();
    EXPECT_EQ(Session.OptimizerGoal(), ogFirstRows);
    EXPECT_TRUE(Session.ErrorMessage(1017).contains(QStringLiteral("invalid username/password")))
        << Session.ErrorMessage(1017).toStdString();
    // A code outside the accepted range raises an error and does not return an empty text.
    EXPECT_THROW(Session.ErrorMessage(40000), ERangeError);
    // The text alternates a line for the name and a line for the value. The password's value stays
    // blank, so the monitor never shows it.
    const QStringList Parameters = Session.MonitorParameters()->Text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(Parameters.mid(0, 4),
              QStringList({QStringLiteral("Username"), Client.User, QStringLiteral("Password"), QString()}));
}

TEST(OracleSessionServices, NumberBuffersByPrecisionAndScale)
{
    const struct
    {
        int Precision, Scale, Type, Size;
    } Cases[] = {{10, 0, 4, 8}, {0, 0, 4, 8}, {0, -127, 4, 8}, {9, 0, 3, 4}, {5, 2, 4, 8}, {1, 0, 3, 4}};
    // Declared before the session so that it is destroyed after it. The session never logs on,
    // since choosing the buffer needs no connection.
    TOracleLoaderSandbox Sandbox;
    TOracleSession Session;
    for (const auto &C : Cases) {
        int16_t Type = 0;
        int Size = 0;
        Session.GetNumberDataType(C.Precision, C.Scale, Type, Size);
        EXPECT_EQ(Type, C.Type) << C.Precision << "," << C.Scale;
        EXPECT_EQ(Size, C.Size) << C.Precision << "," << C.Scale;
    }
    // Object-cache values need a connected session.
    try {
        Session.OCINumberCreate();
        FAIL();
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("OCINumberCreate requires a connected session"));
    }
}

TEST_F(OracleSessionEmulated, SetPasswordChangesItOnTheServer)
{
    Session().LogOn();
    // Unlike SetLogonPassword, which only sets the property for the next log-on, this changes the
    // account and the property together. The next LogOn therefore works unaided, and the old
    // password is refused at the end.
    Session().SetPassword(QStringLiteral("New#2"));
    EXPECT_EQ(Session().LogonPassword(), QStringLiteral("New#2"));
    Session().LogOn();
    EXPECT_TRUE(Session().Connected());
    Session().SetLogonPassword(Client.Password);
    EXPECT_THROW(Session().LogOn(), EOracleError);
}

} // namespace
