// Named queries of a session over a real SQLite database seeded with the demo data.
#include "server/Database.h"
#include "server/ClientQueries.h"
#include "server/DemoData.h"
#include "server/NamedQueries.h"
#include "server/StreamedResult.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOPack.h"
#include "platform/DateUtils.h"
#include "platform/Threads.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/Waiting.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace zs;

namespace {

using TArgs = std::vector<std::pair<QString, Variant>>;

// A command gets parameters for the new row's id and the number of affected rows; a result set
// instead hands its kind to AddNamedQueryControls and reports its size in QUERY_ROWS. The same
// query name can serve both kinds under different action numbers.
enum TKind { kCommand, kResultSet };

// The parameters as the query client builds them.
std::unique_ptr<TZpParams> Request(const QString &Name, int Action, TKind Kind, const TArgs &Args = {},
                                   bool NoCommit = false)
{
    // The caller owns the parameters and must keep them past Execute or Open, because the session
    // writes the result code, the error text and the counts back into them.
    auto p = std::make_unique<TZpParams>(nullptr);
    AddNamedQueryControls(p.get(), Name, Action, Kind == kResultSet);
    if (Kind == kCommand) {
        // The value sent is 0 and the transaction still stays open in the tests below, so it is
        // the presence of the parameter that asks for it. A request without NoCommit must
        // therefore leave it out altogether.
        if (NoCommit)
            p->CreateParam(ftInteger, QStringLiteral("QUERY_NOCOMMIT"), ptInput)->SetValue(Variant(0));
        // Both start at -1, a value that no successful insert or count gives. A refused command
        // leaves them as they are, so a test can tell "not set" from "no row affected", which is
        // 0.
        p->CreateParam(ftInteger, QStringLiteral("QUERY_LASTID"), ptInputOutput)->SetValue(Variant(-1));
        p->CreateParam(ftInteger, QStringLiteral("QUERY_AFFECTED_ROWS"), ptInputOutput)->SetValue(Variant(-1));
    }
    for (const auto &[name, value] : Args) {
        // The grid's QUERY_WHERE, QUERY_ORDER and QUERY_HAVING travel as memos; values for the
        // SQL's own parameters start with an unknown type and then take a value. The comparison
        // heeds letter case, so query_where would count as an ordinary parameter.
        const bool memo = name.startsWith(QLatin1String("QUERY_"));
        TZpParam *q = p->CreateParam(memo ? ftMemo : ftUnknown, name, ptInput);
        q->SetValue(value);
    }
    return p;
}

// 0 is success. The cases below expect 2 for a missing grant, 3 for a name and action that match
// no query, and 4 for a request that cannot be run as sent. 20019 and 20001 are SQLite's own codes
// 19 (constraint) and 1 (error) with 20000 added.
int Result(TZpParams *P)
{
    return P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
}

// The text that goes with Result: empty after a success and filled after each refusal checked
// here. Most assertions print it, so a failing test shows what the server said.
QString Error(TZpParams *P)
{
    return P->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString();
}

// Each test gets a new fixture and with it a database file of its own. Members are destroyed in
// reverse order: the session and the admin connection close first, and the temporary directory
// with the file goes last. Keep Dir declared before both, or the file would be removed under open
// connections.
struct TQueriesFixture : ::testing::Test
{
    QTemporaryDir Dir;
    QString Path;
    // A second connection to the same file, used to prepare data and to look at it from outside.
    // It sees what the session has committed and nothing of an open transaction, which is what
    // makes its counts a proof of a commit.
    std::unique_ptr<TDatabase> Admin;
    // Demo gets the grants that AddQuery gives; the other user gets none from it, which the tests
    // on refusals and on separate users build on.
    qint64 DemoId = 0, OtherId = 0;
    std::unique_ptr<TNamedQuerySession> Session;

    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and the test body does not run, so no test goes on with
        // a path in a directory that does not exist.
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("q.db"));
        // The first open of the file and the one place that passes true; the sessions open the
        // same path later without it. Schema, demo data and users follow in this order, because
        // each step needs the tables or rows of the one before.
        Admin = TDatabase::Open(Path, true);
        Admin->InitSchema();
        SeedDemo(*Admin, QStringLiteral("demo-heslo"));
        // FindUser gives an optional that is read without a check, so SeedDemo must have made the
        // demo user by now. The id is needed before the first AddQuery, which grants to it.
        DemoId = FindUser(*Admin, QStringLiteral("demo"))->Id;
        OtherId = AddUser(*Admin, QStringLiteral("jiny"), QStringLiteral("x"), QString());
        // The id is SQLite's row id without AUTOINCREMENT, so a new row takes the highest id plus
        // one; CommandQueries relies on that. NOT NULL on owner is there to be broken by
        // T_NullOwner and T_WritingFails.
        Admin->Exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, owner INTEGER NOT NULL, text TEXT)"));
        // XXXUID is filled by the session with its own user, whatever the client sends.
        // T_InsertOther below takes its owner from the client instead and is not marked for
        // NOCOMMIT, so it can show that refusal.
        AddQuery("T_Insert", 16, "INSERT INTO notes (owner, text) VALUES (:XXXUID, :TEXT)");
        AddQuery("T_InsertOther", 16, "INSERT INTO notes (owner, text) VALUES (:OWNER, :TEXT)");
        // The user's id under a second name and in lower case. CommandQueries sends no value for
        // it and still expects the new row to belong to demo.
        AddQuery("T_Returning", 16, "INSERT INTO notes (owner, text) VALUES (:xxxvuid, :TEXT) RETURNING id");
        AddQuery("T_Update", 32, "UPDATE notes SET text = :TEXT WHERE owner = :XXXUID");
        AddQuery("T_NullOwner", 16, "INSERT INTO notes (owner, text) VALUES (NULL, :TEXT)");
        AddQuery("T_Syntax", 32, "UPDATE notes SET text = WHERE");
        // Two statements in one text. The second would empty the users table, so the count of
        // users at the end of CommandQueries shows that it did not run.
        AddQuery("T_Two", 48, "DELETE FROM notes; DELETE FROM users");
        AddQuery("T_NoGrant", 48, "DELETE FROM notes", false);
        // A SELECT run as a command. Its affected rows must be 0 even right after an update on the
        // same connection, where a count left over from that update could show through.
        AddQuery("T_Count", 32, "SELECT count(*) FROM notes WHERE owner = :XXXUID");
        AddQuery("T_Notes", 64, "SELECT id, owner, text FROM notes WHERE owner = :XXXUID ORDER BY id");
        // A write posing as a result set with its writes flag left at 0, which the session has to
        // refuse. The two queries after it carry the flag and may write, one with success and one
        // against the NOT NULL.
        AddQuery("T_DeleteAsView", 64, "DELETE FROM notes RETURNING id");
        AddQuery("T_WritingView", 32, "INSERT INTO notes (owner, text) VALUES (:XXXUID, :TEXT) RETURNING id, text", true,
                 true);
        AddQuery("T_WritingFails", 32, "INSERT INTO notes (owner, text) VALUES (NULL, :TEXT) RETURNING id", true, true);
        AddQuery("T_Persons", 64, "SELECT id, prijmeni FROM demo_osoby WHERE rocnik = :ROCNIK AND prijmeni = :PRIJMENI "
                                  "ORDER BY id");
        // One column for each kind a value can have: small and big integers, a float, text, a
        // blob, NULL, a declared date column and two bound parameters. The name i comes twice, so
        // the second one must be renamed.
        AddQuery("T_Types", 64,
                 "SELECT 7 AS i, 5000000000 AS big, 1.5 AS f, 'Žluťoučký' AS s, x'00ff41' AS b, NULL AS n, "
                 "narozen, :D AS d_in, :BIN AS bin_in, 2 AS i FROM demo_osoby WHERE id = 1");
        // SQLite's printf repeats the character 5000 times, which gives a text too long for an
        // ordinary string field.
        AddQuery("T_Long", 64, "SELECT printf('%.5000c', 'x') AS memo");
        // The commands that may leave their transaction open for the client's commit.
        Admin->Exec(QStringLiteral("UPDATE named_queries SET nocommit = 1 WHERE name IN ('T_Insert', 'T_NullOwner')"));
        // Queries that a test adds after this point are found too, since several tests call
        // AddQuery and then open the new name through this same session.
        Session = NewSession(DemoId);
    }

    // A session owns its connection, so two sessions meet in the database file like two clients.
    // Just the id is filled in; the login and the name that Global_GetUserData returns therefore
    // come from the database, not from this record.
    std::unique_ptr<TNamedQuerySession> NewSession(qint64 UserId)
    {
        TUserInfo u;
        u.Id = UserId;
        return std::make_unique<TNamedQuerySession>(TDatabase::Open(Path), u);
    }

    // The grant goes to demo and is stored by name, so it covers every action under that name.
    // Writes set to true marks a result-set query as one that may change data.
    void AddQuery(const char *Name, int Action, const char *Sql, bool Grant = true, bool Writes = false)
    {
        // The values are bound, not pasted into the text, because the stored SQL holds quotes of
        // its own, as in T_Types.
        TStatement(*Admin, QStringLiteral("INSERT INTO named_queries (name, action, sql, writes) VALUES (?1, ?2, ?3, ?4)"))
            .Bind(1, QString::fromUtf8(Name))
            .Bind(2, qint64(Action))
            .Bind(3, QString::fromUtf8(Sql))
            .Bind(4, qint64(Writes ? 1 : 0))
            .Run();
        if (Grant)
            TStatement(*Admin, QStringLiteral("INSERT INTO query_grants VALUES (?1, ?2)"))
                .Bind(1, QString::fromUtf8(Name))
                .Bind(2, DemoId)
                .Run();
    }

    // Reads through Admin, so it counts committed rows and leaves the session's open work out.
    // Without a row the answer is -1, which cannot be taken for a count.
    qint64 Scalar(const QString &Sql)
    {
        TStatement st(*Admin, Sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }

    // Takes over the result set, which is null when the query was refused; the reason is then in
    // P. No delivery is passed, so this is the general way that the streaming tests compare with.
    std::unique_ptr<TZpDataSet> Open(TZpParams *P) { return std::unique_ptr<TZpDataSet>(Session->Open(P)); }
};

} // namespace

// The cases share one database and their rows add up, so each is measured against counts taken
// just before it. Every case sends its command without NOCOMMIT and must leave no transaction
// behind, whether it succeeds or fails.
TEST_F(TQueriesFixture, CommandQueries)
{
    // The first argument fills both places marked %1, so demo owns a and b and the other user owns
    // c. The row c must not be counted when demo updates its own notes.
    Admin->Exec(QStringLiteral("INSERT INTO notes (owner, text) VALUES (%1, 'a'), (%1, 'b'), (%2, 'c')")
                    .arg(DemoId)
                    .arg(OtherId));
    struct
    {
        const char *What;
        const char *Name;
        // A query is found by its name together with this number. T_Insert exists with 16, so
        // asking for it with 32 gives 3, just as an unknown name does.
        int Action;
        TArgs Args;
        // The code expected in QUERY_RESULT. It also decides about the error text, which must be
        // empty for 0 and filled for anything else.
        int Code;
        int NotesDelta;    // rows added to notes
        qint64 Affected;   // QUERY_AFFECTED_ROWS, -1 when not set, -2 for every note of the user
        bool LastIdIsNew;  // QUERY_LASTID is the new row's id
        const char *ErrorHas;
    } cases[] = {
        {"insert", "T_Insert", 16, {{"TEXT", Variant("d")}}, 0, 1, 1, true, ""},
        {"insert returning", "T_Returning", 16, {{"TEXT", Variant("e")}}, 0, 1, 1, true, ""},
        {"client's user id ignored", "T_Insert", 16, {{"TEXT", Variant("f")}, {"XXXUID", Variant(OtherId)}}, 0, 1, 1,
         true, ""},
        {"update", "T_Update", 32, {{"TEXT", Variant("g")}}, 0, 0, -2, false, ""},
        {"name case", "t_update", 32, {{"text", Variant("h")}}, 0, 0, -2, false, ""},
        {"reading command after a write", "T_Count", 32, {}, 0, 0, 0, false, ""},
        {"no grant", "T_NoGrant", 48, {}, 2, 0, -1, false, "T_NoGrant"},
        {"unknown name", "T_Nothing", 16, {}, 3, 0, -1, false, "T_Nothing"},
        {"unknown action", "T_Insert", 32, {{"TEXT", Variant("i")}}, 3, 0, -1, false, "T_Insert"},
        {"missing parameter", "T_Insert", 16, {}, 4, 0, -1, false, "TEXT"},
        {"constraint", "T_NullOwner", 16, {{"TEXT", Variant("j")}}, 20019, 0, -1, false, "NOT NULL"},
        {"syntax", "T_Syntax", 32, {{"TEXT", Variant("k")}}, 20001, 0, -1, false, "syntax"},
        {"two statements", "T_Two", 48, {}, 1, 0, -1, false, "one statement"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const qint64 before = Scalar(QStringLiteral("SELECT count(*) FROM notes"));
        const qint64 maxBefore = Scalar(QStringLiteral("SELECT max(id) FROM notes"));
        // Stands in for the -2 in the table. When "update" runs, demo owns a and b and the three
        // rows inserted before it, so 5 rows must be reported although the table holds 6.
        const qint64 own = Scalar(QStringLiteral("SELECT count(*) FROM notes WHERE owner = %1").arg(DemoId));
        auto p = Request(QString::fromUtf8(c.Name), c.Action, kCommand, c.Args);
        Session->Execute(p.get());
        EXPECT_EQ(Result(p.get()), c.Code) << Error(p.get()).toStdString();
        EXPECT_EQ(Error(p.get()).isEmpty(), c.Code == 0);
        EXPECT_TRUE(Error(p.get()).contains(QString::fromUtf8(c.ErrorHas))) << Error(p.get()).toStdString();
        // The text goes to the client, so it must not give away where the database lies on the
        // server.
        EXPECT_FALSE(Error(p.get()).contains(Dir.path()));
        // Counted on the other connection, so a row shows here only after its commit. For a failed
        // command the difference is 0: nothing of it may stay.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), before + c.NotesDelta);
        // For a refused command this checks that the -1 from Request is still there. The reading
        // command must have written 0 over it.
        EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_AFFECTED_ROWS"))->AsLargeInt(), c.Affected == -2 ? own : c.Affected);
        const qint64 lastId = p->ParamByName(QStringLiteral("QUERY_LASTID"))->AsLargeInt();
        // With ids 1 to 3 in the table the first insert must report 4. This holds because the rows
        // with the highest ids are not deleted between the cases.
        if (c.LastIdIsNew) {
            EXPECT_EQ(lastId, maxBefore + 1);
            // Whatever the client sent, the row belongs to the session's user.
            EXPECT_EQ(Scalar(QStringLiteral("SELECT owner FROM notes WHERE id = %1").arg(lastId)), DemoId);
        } else {
            // An update must not report the id of an earlier insert, although SQLite still
            // remembers that id on the connection.
            EXPECT_EQ(lastId, -1);
        }
        EXPECT_FALSE(Session->InTransaction());
    }
    // Demo and the other user are both still there, so the second statement of T_Two was not
    // carried out.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM users")), 2);
}

// Two inserts share one transaction, which then ends in three ways: by a rollback, by a commit,
// and by closing the session, which counts as a rollback.
TEST_F(TQueriesFixture, NoCommitWaitsForCommitOrRollBack)
{
    struct
    {
        const char *End;
        // The rows another connection finds afterwards. Both inserts stay or neither does.
        int Kept;
    } cases[] = {{"Global_RollBack", 0}, {"Global_Commit", 2}, {nullptr, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.End ? c.End : "session closed");
        // Admin can write here because the case before left no transaction open; SQLite lets one
        // connection write at a time. The counts below then start from 0.
        Admin->Exec(QStringLiteral("DELETE FROM notes"));
        for (const char *text : {"x", "y"}) {
            // The second insert joins the transaction that the first one opened. T_Insert may ask
            // for this because SetUp set its nocommit column.
            auto p = Request(QStringLiteral("T_Insert"), 16, kCommand, {{"TEXT", Variant(text)}}, true);
            Session->Execute(p.get());
            ASSERT_EQ(Result(p.get()), 0) << Error(p.get()).toStdString();
            EXPECT_TRUE(Session->InTransaction());
        }
        // Uncommitted work is the session's own; its own result sets see it.
        auto view = Request(QStringLiteral("T_Notes"), 64, kResultSet);
        EXPECT_EQ(Open(view.get())->RecordCount(), 2);
        // The same two rows are hidden from the other connection until the commit, so this 0
        // beside the 2 above shows that the transaction is really open.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), 0);
        if (c.End) {
            // Commit and rollback travel as named queries like any other, but no test adds a row
            // or a grant for them.
            auto end = Request(QString::fromUtf8(c.End), 32, kCommand, {}, true);
            Session->Execute(end.get());
            EXPECT_EQ(Result(end.get()), 0);
        } else {
            // The new session is made before the old one is destroyed by the assignment, so for a
            // moment both are connected. The new one has no transaction of its own; what proves
            // the rollback is the count of 0 read through Admin.
            Session = NewSession(DemoId);
        }
        EXPECT_FALSE(Session->InTransaction());
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), c.Kept);
    }
    // With nothing open both are harmless.
    auto end = Request(QStringLiteral("Global_Commit"), 32, kCommand, {}, true);
    // The last case left a new session without a transaction, so this commit has nothing to do and
    // must still answer 0.
    Session->Execute(end.get());
    EXPECT_EQ(Result(end.get()), 0);
}

// A transaction left open is rolled back once it has waited its limit for the next request: the
// writer's place goes to the next session, and the idle session's next request hears of it.
TEST_F(TQueriesFixture, AnIdleOpenTransactionIsRolledBackAndItsSessionIsTold)
{
    // The guard puts the manual clock in place for this test, and the session is made after it.
    // Time then moves only through Advance, which lets the test stand exactly one step before the
    // limit.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    // A limit of 30000 replaces the default that NewSession would give. The old session is
    // destroyed by this assignment, and value() throws if the demo user is missing.
    Session = std::make_unique<TNamedQuerySession>(TDatabase::Open(Path), FindUser(*Admin, QStringLiteral("demo")).value(),
                                                   30000);
    // Shows that the writer's place is free again. It writes without NOCOMMIT and so leaves no
    // open transaction for a watch to wait on.
    auto Other = NewSession(DemoId);
    // The sessions go before the clock: the watch then waits on it no more.
    const zptest::TScopeExit Cleanup([&] {
        // Session belongs to the fixture and would outlive the local Clock, so it has to be closed
        // here. Cleanup is declared after the clock, the guard and Other and therefore runs before
        // they go, also when an ASSERT leaves the test early.
        Session.reset();
        Other.reset();
        // Returns once no thread is waiting on the clock any more; only then may the clock be
        // destroyed.
        zptest::WaitUntil([&] { return Clock.Waiters() == 0; });
    });
    const auto Insert = [](TNamedQuerySession &S, const char *Text, bool NoCommit) {
        // The session is a parameter because the idle session and its neighbour run the same
        // insert. The request lives for this one call, so just the code is handed back.
        auto p = Request(QStringLiteral("T_Insert"), 16, kCommand, {{"TEXT", Variant(Text)}}, NoCommit);
        S.Execute(p.get());
        return Result(p.get());
    };
    ASSERT_EQ(Insert(*Session, "idle", true), 0);
    ASSERT_TRUE(Session->InTransaction());
    // The watch waits for the deadline on the clock; just before it nothing happens.
    ASSERT_TRUE(zptest::WaitUntil([&] { return Clock.Waiters() == 1; }));
    // One step short of the limit. The waiter count was checked first, because moving the clock
    // before the watch had gone to wait on it would make the result depend on the threads' timing.
    Clock.Advance(29999);
    // The watch may have been woken by the move, so the test lets it settle on the clock again
    // before it concludes that nothing was rolled back.
    ASSERT_TRUE(zptest::WaitUntil([&] { return Clock.Waiters() == 1; }));
    EXPECT_TRUE(Session->InTransaction());
    // The last step completes 29999 + 1 = 30000. The rollback happens on another thread, so its
    // effect is waited for and not read at once.
    Clock.Advance(1);
    ASSERT_TRUE(zptest::WaitUntil([&] { return !Session->InTransaction(); }));

    // The other session writes at once; the idle one's work is gone.
    EXPECT_EQ(Insert(*Other, "other", false), 0);
    // Had the idle transaction been committed instead of rolled back, its row would show here.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes WHERE text = 'idle'")), 0);
    // Its next request (here the commit) is told and not carried out; the one after goes on.
    auto Commit = Request(QStringLiteral("Global_Commit"), 32, kCommand, {}, true);
    // Reporting success for this commit would tell the client that its work was saved. It gets a
    // code of its own instead, and the session's state is clear again after this one message.
    Session->Execute(Commit.get());
    EXPECT_EQ(Result(Commit.get()), cQueryIdleRolledBack);
    EXPECT_TRUE(Error(Commit.get()).contains(QStringLiteral("rolled back"))) << Error(Commit.get()).toStdString();
    EXPECT_EQ(Insert(*Session, "again", false), 0);
    // The rows are "other" and "again"; the idle one is missing.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), 2);

    // A transaction that ends in time is left alone: no rollback, no message.
    ASSERT_EQ(Insert(*Session, "in time", true), 0);
    ASSERT_TRUE(zptest::WaitUntil([&] { return Clock.Waiters() == 1; }));
    // A third of the limit passes, then the commit ends the transaction. Commit is the same
    // parameter object as before and still holds the old error code, so the 0 below also shows
    // that each Execute writes its result anew.
    Clock.Advance(10000);
    Session->Execute(Commit.get());
    EXPECT_EQ(Result(Commit.get()), 0);
    // The clock now stands 40000 past the insert, beyond the deadline it had. The next request
    // must succeed, since a watch that ignored the commit would make it answer with the idle code.
    Clock.Advance(30000);
    EXPECT_EQ(Insert(*Session, "after", false), 0);
    // The row was committed in time and the later passing of the deadline took nothing away.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes WHERE text = 'in time'")), 1);
}

// Only a query marked for it may leave its transaction open.
TEST_F(TQueriesFixture, NoCommitIsRefusedForAQueryNotMarkedForIt)
{
    auto p = Request(QStringLiteral("T_InsertOther"), 16, kCommand,
                     {{"OWNER", Variant(static_cast<long long>(DemoId))}, {"TEXT", Variant("x")}}, true);
    // The refusal must come before the insert runs. Running it and committing at once would also
    // leave no open transaction, but the count of 0 below rules that out.
    Session->Execute(p.get());
    EXPECT_EQ(Result(p.get()), cQueryBadRequest);
    EXPECT_FALSE(Session->InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), 0);
}

// A constraint error undoes its own statement and not the transaction around it. The session must
// keep to that and not roll back by itself, or the client would lose work that was already
// reported as done.
TEST_F(TQueriesFixture, FailedCommandInOpenTransactionKeepsEarlierWork)
{
    auto first = Request(QStringLiteral("T_Insert"), 16, kCommand, {{"TEXT", Variant("ok")}}, true);
    Session->Execute(first.get());
    auto bad = Request(QStringLiteral("T_NullOwner"), 16, kCommand, {{"TEXT", Variant("bad")}}, true);
    Session->Execute(bad.get());
    EXPECT_EQ(Result(bad.get()), 20019);
    // The transaction of the first insert is still open after the failure, so the commit below has
    // something to save: the row "ok" alone.
    EXPECT_TRUE(Session->InTransaction());
    auto commit = Request(QStringLiteral("Global_Commit"), 32, kCommand, {}, true);
    Session->Execute(commit.get());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), 1);
}

TEST_F(TQueriesFixture, ResultSetWithParametersAndUserData)
{
    // One parameter name is given in lower case while the SQL says :PRIJMENI; the two must still
    // meet.
    auto p = Request(QStringLiteral("T_Persons"), 64, kResultSet,
                     {{"ROCNIK", Variant(2)}, {"prijmeni", Variant(QStringLiteral("Svoboda"))}});
    auto ds = Open(p.get());
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    EXPECT_EQ(Result(p.get()), 0);
    // Must be fatal: with an empty result the loop over the surnames would check nothing and the
    // test would pass without meaning.
    ASSERT_GT(ds->RecordCount(), 0);
    // The client learns the size from QUERY_ROWS, so it has to agree with the dataset, and the
    // count below compares both with the table itself.
    EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), ds->RecordCount());
    EXPECT_EQ(ds->RecordCount(),
              Scalar(QStringLiteral("SELECT count(*) FROM demo_osoby WHERE rocnik = 2 AND prijmeni = 'Svoboda'")));
    for (ds->First(); !ds->Eof(); ds->Next())
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PRIJMENI"))->AsString(), QStringLiteral("Svoboda"));

    // The client's start: its own record, whatever XXXUID it sends.
    auto u = Request(QStringLiteral("Global_GetUserData"), 80, kResultSet, {{"XXXUID", Variant(0)}});
    // The request sent 0 as XXXUID. One row with demo's id shows that the session put its own user
    // in its place.
    auto user = Open(u.get());
    ASSERT_TRUE(user) << Error(u.get()).toStdString();
    ASSERT_EQ(user->RecordCount(), 1);
    EXPECT_EQ(user->FieldByName(QStringLiteral("id_person"))->AsLargeInt(), DemoId);
    EXPECT_EQ(user->FieldByName(QStringLiteral("login"))->AsString(), QStringLiteral("demo"));
    EXPECT_EQ(user->FieldByName(QStringLiteral("descr"))->AsString(), QStringLiteral("Demo Uživatel"));
    EXPECT_EQ(user->FieldByName(QStringLiteral("descr_pr"))->AsString(), QStringLiteral("Demo Uživatel"));
}

// The list without a filter or an order from the grid. The row count, QUERY_ROWS and the last
// row's ID must all be 250.
TEST_F(TQueriesFixture, DemoListGivesAllRows)
{
    auto p = Request(QString::fromLatin1(cDemoListQuery), 64, kResultSet);
    auto ds = Open(p.get());
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    EXPECT_EQ(ds->RecordCount(), 250);
    EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), 250);
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 250);
}

// The development server runs init at every start: a database made by an older server, which
// lacked some of today's queries, their grants and carried an older text of one, gains them all
// and its own rows stay.
TEST_F(TQueriesFixture, InitBringsAnOlderServersDatabaseUpToDate)
{
    // Takes the database back: two queries go with their grants, Zephro_GetVer loses just its
    // grant, Demo_Seznam gets an old text, and the version number falls to 2. The changed surname
    // in row 7 stands for a user's own data that init has to leave alone.
    Admin->Exec(QStringLiteral(
        "DELETE FROM named_queries WHERE name IN ('Demo_Osoba', 'Zephro_PASSWD_TEST2');"
        "DELETE FROM query_grants WHERE query_name IN ('Demo_Osoba', 'Zephro_PASSWD_TEST2', 'Zephro_GetVer');"
        "UPDATE named_queries SET sql = 'SELECT 1 AS stare' WHERE name = 'Demo_Seznam';"
        "UPDATE demo_osoby SET prijmeni = 'Zachovaný' WHERE id = 7;"
        "PRAGMA user_version = 2;"));
    // The session was opened before the grant was deleted on another connection, and it must
    // notice. Without this check the test could pass although nothing had been taken away.
    ASSERT_FALSE(Session->HasGrant(QStringLiteral("Demo_Osoba")));

    // What "zephro-server init --demo" does.
    Admin->InitSchema();
    // The tables come up to date first, then the client's queries, then the demo data with its
    // own. The demo user exists already and is given another password here; what the end of the
    // test checks is that it keeps its id.
    SeedClientQueries(*Admin);
    SeedDemo(*Admin, QStringLiteral("jine-heslo"));

    Session = NewSession(DemoId);
    for (const char *name : {"Demo_Osoba", "Zephro_PASSWD_TEST2", "Zephro_GetVer", "Demo_Seznam"})
        EXPECT_TRUE(Session->HasGrant(QString::fromLatin1(name))) << name;
    // The form's insert and its update, each once.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM named_queries WHERE name = 'Demo_Osoba'")), 2);
    // The version is read from the file, so it shows that InitSchema went on from 2 and did not
    // stop at seeing a database that already exists.
    EXPECT_EQ(Scalar(QStringLiteral("PRAGMA user_version")), cSchemaVersion);

    auto list = Request(QString::fromLatin1(cDemoListQuery), 64, kResultSet);
    auto ds = Open(list.get());
    ASSERT_TRUE(ds) << Error(list.get()).toStdString();
    // The outdated text of Demo_Seznam would give a single row, so 250 rows show that the query's
    // text was replaced. The surname read below shows that the table's rows were not.
    EXPECT_EQ(ds->RecordCount(), 250);
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), Variant(7), {}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PRIJMENI"))->AsString(), QStringLiteral("Zachovaný"));

    // The insert among the two queries named Demo_Osoba. Empty Variants send NULL for the birth
    // date and the note; leaving such a parameter out would be an error, as the case "missing
    // parameter" shows.
    auto add = Request(QStringLiteral("Demo_Osoba"), 16, kCommand,
                       {{"PRIJMENI", Variant("Nový")}, {"JMENO", Variant("Karel")}, {"NAROZEN", Variant()},
                        {"OBOR", Variant("Fyzika")}, {"ROCNIK", Variant(1)},
                        {"AKTIVNI", Variant(1)}, {"POZNAMKA", Variant()}});
    Session->Execute(add.get());
    EXPECT_EQ(Result(add.get()), 0) << Error(add.get()).toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM demo_osoby")), 251);
    // The demo user is the one it was.
    EXPECT_EQ(FindUser(*Admin, QStringLiteral("demo"))->Id, DemoId);
}

// Every refusal must give no result set, its code, a text, and an untouched database. They all run
// in one session, and the last part checks that none of them has damaged it.
TEST_F(TQueriesFixture, ResultSetRefusals)
{
    // One note, so that T_DeleteAsView would have something to delete if it were carried out. The
    // loop expects this row and both users after each case.
    Admin->Exec(QStringLiteral("INSERT INTO notes (owner, text) VALUES (%1, 'a')").arg(DemoId));
    struct
    {
        const char *What;
        const char *Name;
        int Action;
        TArgs Args;
        // 4 covers what the request itself gets wrong: a write in a reading query, or a filter,
        // order or HAVING that the server does not accept. The grant and the name have their own
        // codes, 2 and 3.
        int Code;
        const char *ErrorHas;
    } cases[] = {
        {"write in a result-set query", "T_DeleteAsView", 64, {}, 4, "read"},
        {"no grant", "Demo_BezOpravneni", 64, {}, 2, "Demo_BezOpravneni"},
        {"unknown", "T_Nothing", 64, {}, 3, "T_Nothing"},
        {"injection in the filter", cDemoListQuery, 64,
         {{"QUERY_WHERE", Variant(QStringLiteral(" AND 1 = 1; DROP TABLE users"))}}, 4, ""},
        {"injection alone", cDemoListQuery, 64, {{"QUERY_WHERE", Variant(QStringLiteral("; DROP TABLE users"))}}, 4,
         ""},
        {"unknown column in the filter", cDemoListQuery, 64,
         {{"QUERY_WHERE", Variant(QStringLiteral(" AND password_hash IS NOT NULL"))}}, 4, ""},
        {"subquery in the order", cDemoListQuery, 64,
         {{"QUERY_ORDER", Variant(QStringLiteral(" , (SELECT login FROM users)"))}}, 4, ""},
        {"having", cDemoListQuery, 64, {{"QUERY_HAVING", Variant(QStringLiteral(" HAVING 1 = 1"))}}, 4, "HAVING"},
        {"filter on a query without marker", "T_Notes", 64, {{"QUERY_WHERE", Variant(QStringLiteral(" AND id > 0"))}},
         4, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        auto p = Request(QString::fromUtf8(c.Name), c.Action, kResultSet, c.Args);
        auto ds = Open(p.get());
        // Callers test for null, so a refusal must not come as an empty result set, which would
        // look like a query that found nothing.
        EXPECT_FALSE(ds);
        EXPECT_EQ(Result(p.get()), c.Code) << Error(p.get()).toStdString();
        EXPECT_FALSE(Error(p.get()).isEmpty());
        EXPECT_TRUE(Error(p.get()).contains(QString::fromUtf8(c.ErrorHas))) << Error(p.get()).toStdString();
        // Stays at -1, since 0 would mean a query that ran and found no rows.
        EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), -1);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM users")), 2);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), 1);
    }
    // The session still works after the refusals.
    auto p = Request(QStringLiteral("T_Notes"), 64, kResultSet);
    auto ds = Open(p.get());
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST_F(TQueriesFixture, FilterAndOrderFromTheGrid)
{
    // The grid sends fragments and not whole clauses: the filter starts with AND and the order
    // with a comma, each to be joined to what the query already has. The LIKE on lower(obor) must
    // be let through, unlike the fragments in the refusals.
    auto p = Request(QString::fromLatin1(cDemoListQuery), 64, kResultSet,
                     {{"QUERY_WHERE", Variant(QStringLiteral(" AND rocnik = 2 AND lower(obor) LIKE 'fyz%'"))},
                      {"QUERY_ORDER", Variant(QStringLiteral(" , prijmeni DESC"))}});
    auto ds = Open(p.get());
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    // Worked out by a plain comparison in place of the LIKE, so the expected number does not
    // depend on the filter code. The loop checks that fyz% has matched Fyzika and nothing else.
    const qint64 expected =
        Scalar(QStringLiteral("SELECT count(*) FROM demo_osoby WHERE rocnik = 2 AND obor = 'Fyzika'"));
    // At least two rows are needed, or no pair would be compared and the order would go unchecked.
    ASSERT_GT(expected, 1);
    EXPECT_EQ(ds->RecordCount(), expected);
    EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), expected);
    // The server sorts names the Czech way (Čížek before Dvořák, Němec before Novák).
    const QCollator Czech{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    QString previous;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ROCNIK"))->AsInteger(), 2);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("OBOR"))->AsString(), QStringLiteral("Fyzika"));
        const QString name = ds->FieldByName(QStringLiteral("PRIJMENI"))->AsString();
        // The first row has nothing before it. From then on the order is descending, so each name
        // must sort before the previous one or be equal to it: Němec after Novák gives a negative
        // result and passes.
        if (!previous.isEmpty()) {
            EXPECT_LE(Czech.compare(name, previous), 0) << name.toStdString() << " after " << previous.toStdString();
        }
        previous = name;
    }
}

TEST_F(TQueriesFixture, ResultTypes)
{
    // The year is a leap year and each part of the time differs from the others, so a swapped or
    // dropped part would show in the text compared below.
    auto p = Request(QStringLiteral("T_Types"), 64, kResultSet,
                     {{"D", Variant::FromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0))}});
    // Made apart from the other arguments because it must be a blob from the start. The length is
    // given so that the bytes are taken by count and not as a C string.
    p->CreateParam(ftBlob, QStringLiteral("BIN"), ptInput)->SetAsBlob(QByteArray("\x01\x02", 2));
    auto ds = Open(p.get());
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    ASSERT_EQ(ds->RecordCount(), 1);
    // 7 fits 32 bits and 5000000000 does not, which separates the two integer types. The column
    // narozen is a date by its declaration, while the bound date has no declared type and comes
    // back as text. The second i must appear as i_1.
    struct
    {
        const char *Field;
        TZpFieldType Type;
    } types[] = {
        {"i", ftInteger},     {"big", ftLargeint}, {"f", ftFloat},   {"s", ftWideString}, {"b", ftBlob},
        {"narozen", ftDateTime}, {"d_in", ftWideString}, {"bin_in", ftBlob}, {"i_1", ftInteger},
    };
    for (const auto &t : types)
        EXPECT_EQ(ds->FieldByName(QString::fromUtf8(t.Field))->DataType(), t.Type) << t.Field;
    EXPECT_EQ(ds->FieldByName(QStringLiteral("i"))->AsInteger(), 7);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("big"))->AsLargeInt(), 5000000000LL);
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("f"))->AsFloat(), 1.5);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("Žluťoučký"));
    // The expected value starts with a zero byte, so the length 3 has to be given; without it the
    // array would end up empty.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("b"))->AsBytes(), QByteArray("\x00\xff\x41", 3));
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("n"))->IsNull());
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("narozen"))->AsDateTime(), EncodeDate(1995, 1, 1));
    // A date parameter binds as the server's date text.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("d_in"))->AsString(), QStringLiteral("2024-02-29 13:05:09"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("bin_in"))->AsBytes(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("i_1"))->AsInteger(), 2);

    // 5000 characters turn the field into a memo. Its type and its full length are both checked,
    // so a text cut to the size of a string field would fail.
    auto l = Request(QStringLiteral("T_Long"), 64, kResultSet);
    auto memo = Open(l.get());
    ASSERT_TRUE(memo) << Error(l.get()).toStdString();
    EXPECT_EQ(memo->FieldByName(QStringLiteral("memo"))->DataType(), ftWideMemo);
    EXPECT_EQ(memo->FieldByName(QStringLiteral("memo"))->AsString().size(), 5000);
}

// The same requests go through a session with the grant and one without it. The second must get
// code 2 for reading and for writing alike.
TEST_F(TQueriesFixture, GrantsArePerUser)
{
    auto other = NewSession(OtherId);
    EXPECT_TRUE(Session->HasGrant(QStringLiteral("T_Notes")));
    EXPECT_FALSE(other->HasGrant(QStringLiteral("T_Notes")));
    // The name is matched without regard to letter case, for the query and for its grant alike.
    for (TNamedQuerySession *s : {Session.get(), other.get()}) {
        auto q = Request(QStringLiteral("t_NOTES"), 64, kResultSet);
        std::unique_ptr<TZpDataSet> ds(s->Open(q.get()));
        // A result set comes exactly for the session that holds the grant. Both requests write the
        // name as t_NOTES, so the refusal of the other user is not due to the spelling.
        EXPECT_EQ(bool(ds), s == Session.get());
        EXPECT_EQ(Result(q.get()), s == Session.get() ? 0 : 2) << Error(q.get()).toStdString();
    }
    auto p = Request(QStringLiteral("T_Insert"), 16, kCommand, {{"TEXT", Variant("x")}});
    other->Execute(p.get());
    EXPECT_EQ(Result(p.get()), 2);
    // The refused insert has left nothing behind; the code alone would not show that.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), 0);
}

TEST_F(TQueriesFixture, ConcurrentSessionsLoseNothing)
{
    // 8 threads with 25 inserts each must give 200 rows. Every insert is followed by a read, so
    // readers and writers meet while other threads commit.
    constexpr int cThreads = 8, cCommands = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread has a session and a connection of its own. What is tested is how
            // sessions share the file, not the use of one session by several threads.
            auto session = NewSession(DemoId);
            for (int i = 0; i < cCommands; ++i) {
                // Thread and round make each text unique, such as 3-17, so the count of distinct
                // texts below finds a lost row that a duplicate would otherwise hide.
                auto p = Request(QStringLiteral("T_Insert"), 16, kCommand,
                                 {{"TEXT", Variant(QStringLiteral("%1-%2").arg(t).arg(i))}});
                session->Execute(p.get());
                auto v = Request(QStringLiteral("T_Notes"), 64, kResultSet);
                std::unique_ptr<TZpDataSet> ds(session->Open(v.get()));
                // Threads count a failure here and the main thread checks the sum. The counter is
                // atomic because several threads may add to it at once.
                if (Result(p.get()) != 0 || !ds)
                    ++failures;
            }
        });
    // The threads use locals of this test by reference, so they must all have ended before the
    // counter is read and before those locals go.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(DISTINCT text) FROM notes")), cThreads * cCommands);
}

// The program's about text and the consent to automatic logon: each user reads and changes only
// their own consent, with the time of the last change; a value other than 0 or 1 is refused.
TEST_F(TQueriesFixture, AboutTextAndAutomaticLogonConsent)
{
    auto about = Request(QStringLiteral("Zephro_O_Programu"), 64, kResultSet, {{"XXXUID", Variant(0)}});
    auto text = Open(about.get());
    ASSERT_TRUE(text) << Error(about.get()).toStdString();
    ASSERT_EQ(text->RecordCount(), 1);
    EXPECT_FALSE(text->FieldByName(QStringLiteral("text"))->AsString().isEmpty());

    // The other user has no grants of its own from SetUp. Without this the question about its
    // consent would fail for a missing grant and say nothing about whose consent is read.
    GrantClientQueries(*Admin, OtherId);
    auto other = NewSession(OtherId);
    // Returns its values through references because ASSERT needs a function without a result. A
    // consent that was not given yet has no date, and the NULL is turned into 0.
    auto consent = [](TNamedQuerySession &S, int &Auto, TDateTime &Changed) {
        auto p = Request(QStringLiteral("Zephro_AutomatickePrihlaseni"), 80, kResultSet, {{"XXXUID", Variant(0)}});
        std::unique_ptr<TZpDataSet> ds(S.Open(p.get()));
        ASSERT_TRUE(ds) << Error(p.get()).toStdString();
        ASSERT_EQ(ds->RecordCount(), 1);
        Auto = ds->FieldByName(QStringLiteral("kerberos_auto"))->AsInteger();
        Changed = ds->FieldByName(QStringLiteral("kerberos_auto_date"))->IsNull()
                      ? 0
                      : ds->FieldByName(QStringLiteral("kerberos_auto_date"))->AsDateTime();
    };
    // The query name is the one used for reading, with action 32 in place of 80. XXXUID is sent as
    // 0 and must not decide whose consent changes.
    auto give = [](TNamedQuerySession &S, const Variant &Value) {
        auto p = Request(QStringLiteral("Zephro_AutomatickePrihlaseni"), 32, kCommand,
                         {{"AUTO", Value}, {"XXXUID", Variant(0)}});
        S.Execute(p.get());
        return Result(p.get());
    };
    // Start values that no answer gives, so a lambda that stops early cannot leave something that
    // looks like "no consent, no date".
    int a = -1;
    TDateTime at = -1;
    consent(*Session, a, at);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(at, 0);

    // A TDateTime counts days, so 2.0 / 86400 is two seconds. The margin on both sides allows for
    // a stored time that has lost its fraction of a second.
    const TDateTime before = Now() - 2.0 / 86400;
    ASSERT_EQ(give(*Session, Variant(1)), 0);
    consent(*Session, a, at);
    EXPECT_EQ(a, 1);
    EXPECT_GE(at, before);
    EXPECT_LE(at, Now() + 2.0 / 86400);
    // The consent was given with XXXUID 0, so a server that used that value or wrote to everybody
    // would show here.
    consent(*other, a, at);
    EXPECT_EQ(a, 0) << "another user's consent";

    // Taking the consent back is a change like giving it: the flag falls to 0 and the time stays
    // filled. The single row below shows that the first one was updated and no second one added.
    ASSERT_EQ(give(*Session, Variant(0)), 0);
    consent(*Session, a, at);
    EXPECT_EQ(a, 0);
    EXPECT_GE(at, before);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM user_auto_logon")), 1);

    // 5 is neither yes nor no. The refusal must also leave the stored value as it was.
    EXPECT_NE(give(*Session, Variant(5)), 0);
    consent(*Session, a, at);
    EXPECT_EQ(a, 0);
}

// Such a query returns rows and changes data at once, so it needs a transaction that is committed
// before the client gets the result, and one that is not mixed with work the client has still to
// commit.
TEST_F(TQueriesFixture, AResultSetQueryWritesOnlyWhenItsRowSaysSoInATransactionOfItsOwn)
{
    auto p = Request(QStringLiteral("T_WritingView"), 32, kResultSet, {{"TEXT", Variant("nová")}});
    auto ds = Open(p.get());
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("text"))->AsString(), QStringLiteral("nová"));
    // The client does not ask for a commit here, so the transaction must be finished by the time
    // Open returns.
    EXPECT_FALSE(Session->InTransaction());
    // Committed: another connection sees it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes WHERE text = 'nová'")), 1);

    const struct
    {
        const char *What;
        const char *Name;
        TArgs Args;
        // The session holds uncommitted work when the query comes. The query must be refused and
        // that work left open, because a commit would save it without the client's word and a
        // rollback would lose it.
        bool InTransaction;
        int Code;
    } Cases[] = {
        {"a failing write is rolled back", "T_WritingFails", {{"TEXT", Variant("x")}}, false, 20019},
        {"a filter", "T_WritingView", {{"TEXT", Variant("x")}, {"QUERY_WHERE", Variant(QStringLiteral(" AND 1 = 1"))}},
         false, 4},
        {"while the session's own transaction is open", "T_WritingView", {{"TEXT", Variant("x")}}, true, 4},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.InTransaction) {
            // An insert with NOCOMMIT opens the transaction. It is rolled back at the end of the
            // case, so its row does not enter the count.
            auto first = Request(QStringLiteral("T_Insert"), 16, kCommand, {{"TEXT", Variant("open")}}, true);
            Session->Execute(first.get());
            ASSERT_TRUE(Session->InTransaction());
        }
        auto q = Request(QString::fromUtf8(C.Name), 32, kResultSet, C.Args);
        EXPECT_FALSE(Open(q.get()));
        EXPECT_EQ(Result(q.get()), C.Code) << Error(q.get()).toStdString();
        // The state is the one from before the request, in both directions: nothing stays open
        // after a failed write, and nothing of the session's own is ended.
        EXPECT_EQ(Session->InTransaction(), C.InTransaction);
        if (C.InTransaction) {
            auto end = Request(QStringLiteral("Global_RollBack"), 32, kCommand, {}, true);
            Session->Execute(end.get());
        }
        // The row "nová" from the first part is the only note that remains after every case.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM notes")), 1);
    }
}

// The parts build on each other: the password test, a change that nothing permits, changes
// permitted by the one-time flag, the flag's removal, and changes decided by an expiry. The order
// matters, since an accepted change ends the validity of the old password.
TEST_F(TQueriesFixture, ThePasswordTestAndTheNewPassword)
{
    // Asks the server's own login check through Admin. A change counts when the new password logs
    // in, not when the query says so.
    auto Login = [&](const QString &Password) { return CheckLogin(*Admin, QStringLiteral("demo"), Password).has_value(); };
    // Gives the number in the field xxx, which is 1 for the right password and -1 for a wrong one.
    // It is a result set with code 0 in both cases: a wrong password is an answer and not an
    // error.
    auto Test = [&](const QString &Password) {
        auto p = Request(QStringLiteral("Zephro_PASSWD_TEST2"), 64, kResultSet,
                         {{"XXXUID", Variant("0")}, {"IPTAMSO", Variant("127.0.0.1")}, {"XXXZEPHROIP", Variant("pc")},
                          {"XXXPSW", Variant(Password)}});
        auto ds = Open(p.get());
        EXPECT_TRUE(ds) << Error(p.get()).toStdString();
        EXPECT_EQ(ds->FieldCount(), 1);
        return ds ? ds->FieldByName(QStringLiteral("xxx"))->AsInteger() : -999;
    };
    EXPECT_EQ(Test(QStringLiteral("demo-heslo")), 1);
    EXPECT_EQ(Test(QStringLiteral("jine")), -1);
    // The same name with action 80 gives the message for a status. The -1 asked for here is what
    // the test above returned for the wrong password.
    auto texts = Request(QStringLiteral("Zephro_PASSWD_TEST2"), 80, kResultSet, {{"LOG_STATUS_ID", Variant(-1)}});
    auto t = Open(texts.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->FieldByName(QStringLiteral("txt_message_en"))->AsString(), QStringLiteral("The password is not correct."));

    // Without the server's mark (a one-time password) no password is set: the request carries no
    // current one.
    {
        auto p = Request(QStringLiteral("Zephro_NastaveniHesla"), 32, kResultSet,
                         {{"XXXPSW", Variant(QStringLiteral("Nove.Heslo-2025"))}, {"XXXUID", Variant(0)}});
        auto ds = Open(p.get());
        ASSERT_TRUE(ds) << Error(p.get()).toStdString();
        // Status 4 says that nothing permits a change. It comes as a row with a message, so the
        // query itself has succeeded, and the old password must still log in.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("change_status_id"))->AsInteger(), 4);
        EXPECT_FALSE(ds->FieldByName(QStringLiteral("txt_message_cz"))->AsString().isEmpty());
        EXPECT_TRUE(Login(QStringLiteral("demo-heslo")));
    }
    // The mark that permits a change without the current password. It is set from outside, and the
    // session must see it at its next request.
    Admin->Exec(QStringLiteral("UPDATE users SET one_time_password = 1 WHERE login = 'demo'"));
    // The first password has 8 characters, the second ends in a space and the third contains the
    // login in capitals; each gets its own status. The accepted one has to come last, because
    // after it demo-heslo no longer logs in and the checks for a refusal would fail.
    const struct
    {
        QString Password;
        int Status;
    } Cases[] = {
        {QStringLiteral("Kratke1."), 1},
        {QStringLiteral("Dlouhe-heslo-1 "), 2},
        {QStringLiteral("Moje-DEMO-heslo-1"), 3},
        {QStringLiteral("Nove.Heslo-2025"), 0},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Password.toStdString());
        auto p = Request(QStringLiteral("Zephro_NastaveniHesla"), 32, kResultSet,
                         {{"XXXPSW", Variant(C.Password)}, {"XXXUID", Variant(0)}});
        auto ds = Open(p.get());
        ASSERT_TRUE(ds) << Error(p.get()).toStdString();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("change_status_id"))->AsInteger(), C.Status);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("txt_message_cz"))->AsString().isEmpty(), C.Status == 0);
        // The two lines belong together: after a refusal the old password works and the new one
        // does not, after an acceptance it is the other way round. At no status do both or neither
        // log in.
        EXPECT_EQ(Login(C.Password), C.Status == 0);
        EXPECT_EQ(Login(QStringLiteral("demo-heslo")), C.Status != 0);
        // Looks through every field for the marker of a stored hash, so a column added to this
        // query later is covered too.
        for (int I = 0; I < ds->FieldCount(); ++I)
            EXPECT_FALSE(ds->Fields()->Fields(I)->AsString().contains(QStringLiteral("pbkdf2")));
    }
    // Ends the one-time state of the session's own user. The request again carries 0 as XXXUID,
    // which the server must not follow.
    auto block = Request(QStringLiteral("Zephro_ZablokovaniJednorazHesla"), 32, kResultSet, {{"XXXUID", Variant(0)}});
    auto b = Open(block.get());
    ASSERT_TRUE(b) << Error(block.get()).toStdString();
    EXPECT_EQ(b->Fields()->Fields(0)->AsInteger(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT one_time_password FROM users WHERE login = 'demo'")), 0);
    // Another user's flag stays.
    Admin->Exec(QStringLiteral("UPDATE users SET one_time_password = 1 WHERE login = 'jiny'"));
    // The same request is run a second time for its effect and its result is dropped at once. Demo
    // has no flag left to clear, so a changed flag could only be the other user's.
    Open(block.get());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT one_time_password FROM users WHERE login = 'jiny'")), 1);

    // An expired password may be changed too, and the change ends the expiry; one that has not
    // expired yet may not.
    const struct
    {
        // The one-time flag is 0 by now, so the expiry alone decides. The date in the future is
        // refused with 4 and the one in the past is accepted. The refusal comes first, since both
        // try the same new password and it must not log in yet.
        const char *Expiration;
        int Status;
    } Expiry[] = {{"2099-01-01 00:00:00", 4}, {"2020-01-01 00:00:00", 0}};
    for (const auto &E : Expiry) {
        SCOPED_TRACE(E.Expiration);
        // Exec takes several statements, so the old row is replaced by one with this case's date
        // in a single call.
        Admin->Exec(QStringLiteral("DELETE FROM password_expiry; INSERT INTO password_expiry SELECT id, '%1', "
                                   "'2099-12-31 00:00:00' FROM users WHERE login = 'demo'")
                        .arg(QString::fromLatin1(E.Expiration)));
        auto p = Request(QStringLiteral("Zephro_NastaveniHesla"), 32, kResultSet,
                         {{"XXXPSW", Variant(QStringLiteral("Jine.Heslo-2026"))}, {"XXXUID", Variant(0)}});
        auto ds = Open(p.get());
        ASSERT_TRUE(ds) << Error(p.get()).toStdString();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("change_status_id"))->AsInteger(), E.Status);
        EXPECT_EQ(Login(QStringLiteral("Jine.Heslo-2026")), E.Status == 0);
        // An accepted change removes the expiry row, so the new password does not count as expired
        // at once. A refused one leaves the row where it was.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM password_expiry")), E.Status == 0 ? 0 : 1);
    }
}

namespace {

// A result set's definitions and rows as the server end sends them to a UTF-8 client; Packet
// above 0 packs it that many rows at a time (and counts the packets).
struct TSent
{
    // The packed bytes are kept as they are, so two ways of sending can be compared without
    // unpacking, and a difference in a single length or mark shows.
    QByteArray Defs, Rows;
    int RowCount = -1;
    int Packets = 0;
    // Tells which way the session chose. Equal bytes alone would not show that the streaming path
    // had been used at all.
    bool Streamed = false;
};

// Reads the result set to its end, and a stream cannot be sent twice. Callers that need the field
// definitions themselves must take them before this.
TSent Send(TZpDataSet *DS, TZpParams *P, int Packet)
{
    TSent s;
    // Taken from the request before any row is packed, as a client would see it. For a stream this
    // number comes from a separate count and so has to be compared with the rows.
    s.RowCount = P->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger();
    s.Streamed = dynamic_cast<TStreamedResult *>(DS) != nullptr;
    s.Defs = PackFieldDefs(nullptr, DS);
    if (Packet <= 0) {
        // Rows packed all at once go out in the pieces they were packed in.
        if (auto *streamed = dynamic_cast<TStreamedResult *>(DS)) {
            for (const QByteArray &part : streamed->PackRowParts(dpMode1, -1))
                s.Rows += part;
        } else {
            // The general way packs all rows in one call: -1 stands for no limit, and the last
            // argument marks the first packet.
            s.Rows = RudePackDataSet_Protocol1(nullptr, DS, -1, 0, true);
        }
        return s;
    }
    // The first round always runs, so an empty result still sends one packet. With 5 rows and a
    // size of 2 the packets hold 2, 2 and 1 rows, and Packets becomes 3.
    for (bool first = true; first || !RudeDataSetAtEnd(DS); first = false) {
        s.Rows += RudePackDataSet_Protocol1(nullptr, DS, Packet, 0, first);
        ++s.Packets;
    }
    return s;
}

} // namespace

// Rows packed straight from the statement are byte for byte those of the general way (an
// in-memory dataset packed field by field), with the same definitions, at once and in packets;
// kinds the one pass cannot settle, or that only the general way packs, go that way.
TEST_F(TQueriesFixture, RowsPackedStraightFromTheQueryEqualTheGeneralWay)
{
    // The rows hold what each declared kind may meet: dates with and without a time, a word where
    // a date belongs, whole and broken numbers in a REAL column, a text longer than its declared
    // 10 characters, and NULL in most columns.
    Admin->Exec(QStringLiteral(
        "CREATE TABLE kinds (id INTEGER, d DATE, bad_d DATE, r REAL, b BLOB, v VARCHAR(10), t TEXT);"
        "INSERT INTO kinds VALUES (1, '2024-01-31', '2024-01-31', 2, x'0102', 'a', 'Žluťoučký kůň'),"
        " (2, '2024-02-29 13:45:10.5', 'zítra', 2.25, NULL, NULL, '😀 č'),"
        " (3, NULL, NULL, NULL, x'03', 'delší než deklarace', ''),"
        " (4, '1999-12-31T23:59', '1999-12-31', -1e300, x'04', 'x', NULL),"
        " (5, '2000-01-01', NULL, 0.1, x'05', 'y', 'konec')"));
    // Results of many batches of rows (packed on several threads): what decides a column comes
    // early or late.
    Admin->Exec(QStringLiteral(
        "CREATE TABLE early_d (i INTEGER, d DATE); CREATE TABLE late_d (i INTEGER, d DATE);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
        "  INSERT INTO early_d SELECT i, printf('2024-%02d-%02d', i % 12 + 1, i % 28 + 1) FROM n;"
        "INSERT INTO late_d SELECT * FROM early_d;"
        "UPDATE early_d SET d = 'zítra' WHERE i = 1; UPDATE late_d SET d = 'zítra' WHERE i = 9000;"));
    // Both are put before a SELECT. This one gives 10000 rows, enough for many batches; the next
    // one gives the numbers 1 to 5, so a packet size of 2 leaves a last packet that is not full.
    const char *const many = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) ";
    const char *const r = "WITH r(i) AS (VALUES (1), (2), (3), (4), (5)) ";
    struct TCase
    {
        const char *Name;
        QString Sql;
        // Whether a stream is expected, for each kind of sending. The two differ where the values
        // disagree with each other: mixed integers and floats stream in packets and not at once,
        // while blobs with NULLs stream at once and not in packets.
        bool StreamedAtOnce, StreamedInPackets;
        // A declared column broken late ends a stream in packets (DeclaredTypesGiveAStreamItsDefinitions).
        bool AtOnceOnly = false;
    } cases[] = {
        {"numbers and texts", QString::fromLatin1(r) + "SELECT i, i * 5000000000 AS big, i * 0.5 AS f, "
                                                        "'Řádek ' || i AS s, NULL AS n FROM r",
         true, true},
        {"ints and floats mixed", QString::fromLatin1(r) + "SELECT CASE WHEN i % 2 THEN i ELSE i * 0.5 END AS m FROM r",
         false, true},
        {"ints and texts mixed", QString::fromLatin1(r) + "SELECT CASE WHEN i % 2 THEN i ELSE 'x' || i END AS m FROM r",
         false, false},
        {"an int past 32 bits late", QString::fromLatin1(r) + "SELECT CASE WHEN i = 5 THEN 3000000000 ELSE i END AS m FROM r",
         true, true},
        {"declared kinds", QStringLiteral("SELECT id, d, r, v, t FROM kinds ORDER BY id"), true, true},
        {"a date column with a non-date", QStringLiteral("SELECT id, bad_d FROM kinds ORDER BY id"), false, true},
        {"blobs and nulls", QStringLiteral("SELECT id, b FROM kinds ORDER BY id"), true, false},
        {"an empty blob", QString::fromLatin1(r) + "SELECT i, CASE WHEN i = 3 THEN x'' ELSE x'41' END AS b FROM r", false,
         false},
        {"a memo", QString::fromLatin1(r) + "SELECT i, printf('%.*c', 3000 + i * 300, 'x') AS m FROM r", false, false},
        {"integers of every length",
         QStringLiteral("WITH v(m) AS (VALUES (0), (-1), (9), (10), (-99), (100), (2147483647), (-2147483648),"
                        " (4294967295), (4294967296), (-4294967296), (99999999999999999), (100000000000000000),"
                        " (9223372036854775807), (-9223372036854775808)) SELECT m, m % 1000 AS small FROM v"),
         true, true},
        {"texts around eight bytes",
         QStringLiteral("WITH v(s) AS (VALUES ('abcdefg'), ('abcdefgh'), ('abcdefghi'), ('abcdefghijklmnopq'),"
                        " ('abcdefghč'), ('abcdefghijklmnop😀')) SELECT s FROM v"),
         true, true},
        {"a zero inside a text", QString::fromLatin1(r) + "SELECT i, CAST(x'610062' AS TEXT) AS z FROM r", false, false},
        {"malformed UTF-8", QString::fromLatin1(r) + "SELECT i, CAST(x'ff41' AS TEXT) AS z FROM r", false, false},
        {"a hidden column and twin names",
         QString::fromLatin1(r) + "SELECT i, i AS xxxcnt_HIDDEN, 'a' AS i, 'b' AS I_1, '' FROM r", true, true},
        {"no rows", QString::fromLatin1(r) + "SELECT i, 'x' AS s FROM r WHERE i > 100", true, true},
        {"megabytes of rows",
         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
                        "SELECT i, 'Řádek ' || i || printf('%.60c', 'x') AS s, i * 0.5 AS f FROM n"),
         true, true},
        {"many rows, a non-date before the dates", QStringLiteral("SELECT i, d FROM early_d ORDER BY i"), true, true},
        {"many rows, a non-date after the dates", QStringLiteral("SELECT i, d FROM late_d ORDER BY i"), false, false,
         true},
        {"many rows, an int past 32 bits late",
         QString::fromLatin1(many) + "SELECT CASE WHEN i = 9000 THEN 3000000000 ELSE i END AS m FROM n", true, true},
        {"many rows, the longest text late",
         QString::fromLatin1(many) + "SELECT i, CASE WHEN i = 9000 THEN printf('%.50c', 'x') ELSE 'a' END AS s FROM n",
         true, true},
        {"many rows, a text among ints late",
         QString::fromLatin1(many) + "SELECT CASE WHEN i = 9000 THEN 'x' ELSE i END AS m FROM n", false, false},
    };
    // Gives each case a query name of its own, so no statement or learned definition of one case
    // can serve the next.
    int n = 0;
    for (const TCase &c : cases) {
        const QString name = QStringLiteral("T_Kinds%1").arg(++n);
        AddQuery(name.toLatin1().constData(), 64, c.Sql.toUtf8().constData());
        auto general = Request(name, 64, kResultSet);
        auto expectedDs = Open(general.get());
        ASSERT_TRUE(expectedDs) << c.Name << ": " << Error(general.get()).toStdString();
        // The general way in the same session, packed all at once. It is the measure for all three
        // sizes below, because cutting rows into packets must not change the joined bytes.
        const TSent expected = Send(expectedDs.get(), general.get(), 0);
        // 0 sends everything at once, 2 cuts even the short results into several packets, and 100
        // is more than the short results have, so these go out in a single one.
        for (int packet : {0, 2, 100}) {
            if (packet > 0 && c.AtOnceOnly)
                continue;
            // The second member asks for a stream in packets and the third gives the rows of each.
            // With size 0 the delivery still allows a stream, but one that is packed in a single
            // pass.
            const TNamedQuerySession::TResultDelivery delivery{true, packet > 0, packet};
            auto p = Request(name, 64, kResultSet);
            std::unique_ptr<TZpDataSet> ds(Session->Open(p.get(), delivery));
            ASSERT_TRUE(ds) << c.Name << ": " << Error(p.get()).toStdString();
            const TSent sent = Send(ds.get(), p.get(), packet);
            // Checked in both directions: a case that stops streaming loses its speed without any
            // other sign, and one that starts streaming must be known to give the same bytes.
            EXPECT_EQ(sent.Streamed, packet > 0 ? c.StreamedInPackets : c.StreamedAtOnce) << c.Name << " " << packet;
            EXPECT_EQ(sent.Defs, expected.Defs) << c.Name << " " << packet;
            EXPECT_EQ(sent.Rows, expected.Rows) << c.Name << " " << packet;
            EXPECT_EQ(sent.RowCount, expected.RowCount) << c.Name << " " << packet;
            if (packet == 2) {
                // The number of rows halved and rounded up, and at least 1: 5 rows give (5 + 1) /
                // 2 = 3 packets, 15 give 8, and the query without rows gives 1.
                EXPECT_EQ(sent.Packets, std::max(1, (expected.RowCount + 1) / 2)) << c.Name;
            }
        }
    }
}

// Columns whose declared types bound their values give a stream its definitions at once (the rows
// are only counted). A value that breaks its declaration in the first packet makes the open learn
// the definitions from the values; a later one ends the stream with an error, never a cut or short
// result, and the query learns its definitions from then on.
// A session keeps 200 prepared statements and empties a full cache for the next one. An open in
// packets holds its query's statement while it prepares the count, and after a declaration broken
// in the first packet it starts again with that statement: the count filling the cache must not
// free it under the open.
TEST_F(TQueriesFixture, AFullStatementCacheSparesTheStatementsOfTheRequest)
{
    // The second row has 5 characters in a VARCHAR(4). With packets of two rows it lies in the
    // first one, which is what makes the open start again with the statement it holds.
    Admin->Exec(QStringLiteral("CREATE TABLE decl2 (id INTEGER, v VARCHAR(4));"
                               "INSERT INTO decl2 VALUES (1, 'a'), (2, 'delší'), (3, 'c'), (4, 'd');"));
    AddQuery("T_Decl2", 64, "SELECT id, v FROM decl2 ORDER BY rowid");
    auto general = Request(QStringLiteral("T_Decl2"), 64, kResultSet);
    auto expectedDs = Open(general.get());
    ASSERT_TRUE(expectedDs) << Error(general.get()).toStdString();
    const TSent expected = Send(expectedDs.get(), general.get(), 0);

    // A session with an empty cache, so the number of statements in it is known. The expected
    // bytes above came through the fixture's session and put nothing into this one.
    auto session = NewSession(DemoId);
    // Each query has a text of its own, SELECT 0 to SELECT 198, and so a statement of its own: 199
    // of them are kept. The number must follow the size of the cache, or the count would no longer
    // be the statement that fills it.
    for (int i = 0; i < 199; ++i) {
        const QByteArray name = "T_Fill" + QByteArray::number(i);
        AddQuery(name.constData(), 64, ("SELECT " + QByteArray::number(i) + " AS x").constData());
        auto p = Request(QString::fromLatin1(name), 64, kResultSet);
        std::unique_ptr<TZpDataSet> ds(session->Open(p.get()));
        ASSERT_TRUE(ds) << i << ": " << Error(p.get()).toStdString();
    }
    // Its query's statement is the 200th, the count's fills the cache.
    auto p = Request(QStringLiteral("T_Decl2"), 64, kResultSet);
    std::unique_ptr<TZpDataSet> ds(session->Open(p.get(), TNamedQuerySession::TResultDelivery{true, true, 2}));
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    const TSent sent = Send(ds.get(), p.get(), 2);
    // The definitions must be those learned from the values, so the check covers the second start
    // as well as the statement's survival.
    EXPECT_EQ(sent.Defs, expected.Defs);
    EXPECT_EQ(sent.Rows, expected.Rows);
    EXPECT_EQ(sent.RowCount, 4);
}

TEST_F(TQueriesFixture, AStreamOpenedAgainGivesItsOwnRows)
{
    // A closed stream's statement serves the next open of the same query: each open gives the
    // general way's rows for its own parameters, also after new rows came, and a stream still
    // open keeps its own statement.
    Admin->Exec(QStringLiteral("CREATE TABLE again (id INTEGER, v VARCHAR(8));"
                               "INSERT INTO again VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e'), (6, 'f')"));
    // A parameter decides the first row, so a statement used again with the values of an earlier
    // open would give the wrong rows.
    AddQuery("T_Again", 64, "SELECT * FROM again WHERE id >= :FROM ORDER BY id");
    const TNamedQuerySession::TResultDelivery packets{true, true, 2};
    auto session = NewSession(DemoId);
    // Compares with the general way in the fixture's session, not in the one under test. Opening
    // the query there for comparison would disturb the very statements whose reuse is checked.
    auto expect = [&](int From, const TSent &Sent, const char *What) {
        auto general = Request(QStringLiteral("T_Again"), 64, kResultSet, {{"FROM", Variant(From)}});
        auto expectedDs = Open(general.get());
        ASSERT_TRUE(expectedDs) << What << ": " << Error(general.get()).toStdString();
        const TSent expected = Send(expectedDs.get(), general.get(), 0);
        EXPECT_EQ(Sent.Rows, expected.Rows) << What;
        EXPECT_EQ(Sent.RowCount, expected.RowCount) << What;
    };
    auto open = [&](int From) {
        // The request is returned with the result set, since the error text and QUERY_ROWS are
        // read from it later. In the pair the result set comes second and is therefore destroyed
        // first.
        auto p = Request(QStringLiteral("T_Again"), 64, kResultSet, {{"FROM", Variant(From)}});
        std::unique_ptr<TZpDataSet> ds(session->Open(p.get(), packets));
        return std::make_pair(std::move(p), std::move(ds));
    };
    {
        // Closed after its first packet, rows still pending.
        auto [p, ds] = open(1);
        ASSERT_TRUE(ds) << Error(p.get()).toStdString();
        // Two of six rows are read and the stream closes at the end of this block. Its statement
        // stands in the middle of its rows, and the next open must not go on from there.
        EXPECT_FALSE(RudePackDataSet_Protocol1(nullptr, ds.get(), 2, 0, true).isEmpty());
    }
    {
        auto [p, ds] = open(3);
        ASSERT_TRUE(ds) << Error(p.get()).toStdString();
        // A second stream of the same query while the first is open.
        auto [p2, ds2] = open(2);
        // The second stream starts at 2 while the first, from 3, has not sent a row yet. Were they
        // to share a statement, the new value would be bound under the first one, and its 4 rows
        // would come out as 5.
        ASSERT_TRUE(ds2) << Error(p2.get()).toStdString();
        expect(3, Send(ds.get(), p.get(), 2), "opened again");
        expect(2, Send(ds2.get(), p2.get(), 2), "beside it");
    }
    // Both streams are closed by now and their statements wait for the next open. It must find ids
    // 4 to 8, including the two new rows.
    Admin->Exec(QStringLiteral("INSERT INTO again VALUES (7, 'g'), (8, 'h')"));
    {
        auto [p, ds] = open(4);
        ASSERT_TRUE(ds) << Error(p.get()).toStdString();
        expect(4, Send(ds.get(), p.get(), 2), "after new rows");
    }
}

TEST_F(TQueriesFixture, AColumnAddedToATableShowsAtTheNextOpen)
{
    // A session keeps its statements; one prepared before a column was added must not describe
    // the result with the old column set (SQLite prepares it again only when it is stepped).
    Admin->Exec(QStringLiteral("CREATE TABLE grows (id INTEGER, v VARCHAR(8));"
                               "INSERT INTO grows VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
    AddQuery("T_Grows", 64, "SELECT * FROM grows ORDER BY id");
    // All three ways of delivery prepare and describe a statement, so each is tried against a
    // table that changes between two opens of the same session.
    const struct
    {
        const char *Name;
        TNamedQuerySession::TResultDelivery Delivery;
        int Packet;
    } cases[] = {
        {"general way", {false, false, 0}, 0},
        {"all at once", {true, false, 0}, 0},
        {"in packets", {true, true, 2}, 2},
    };
    int added = 0;
    for (const auto &c : cases) {
        // The session must have opened the query before the column is added, so each case starts
        // with a session of its own that knows the table as it is now.
        auto session = NewSession(DemoId);
        // Sent: every row read (a stream then ends); else a stream is closed with rows pending.
        auto open = [&](TNamedQuerySession &S, bool Sent) {
            auto p = Request(QStringLiteral("T_Grows"), 64, kResultSet);
            std::unique_ptr<TZpDataSet> ds(S.Open(p.get(), c.Delivery));
            EXPECT_TRUE(ds) << c.Name << ": " << Error(p.get()).toStdString();
            if (!ds)
                return std::make_pair(-1, TSent());
            // The columns are counted before anything is sent. -1 stands for a failed open and
            // cannot match a real count.
            return std::make_pair(ds->FieldDefs()->Count(), Sent ? Send(ds.get(), p.get(), c.Packet) : TSent());
        };
        const int before = open(*session, false).first;
        // The counter fills both places: w1 with default 1, then w2 with 2. The table keeps its
        // new columns from case to case, so it has 2 columns before the first case and 3 before
        // the second, and the check compares with the count just taken.
        Admin->Exec(QStringLiteral("ALTER TABLE grows ADD COLUMN w%1 INTEGER DEFAULT %1").arg(++added));
        const auto [columns, sent] = open(*session, true);
        EXPECT_EQ(columns, before + 1) << c.Name;
        // A session that never saw the old table gives the same answer.
        auto fresh = NewSession(DemoId);
        // Equal counts would not be enough: the new column's values must be there too, so the
        // definitions and rows are compared with those of a session that prepared its statement
        // after the change.
        const auto [freshColumns, expected] = open(*fresh, true);
        EXPECT_EQ(columns, freshColumns) << c.Name;
        EXPECT_EQ(sent.Defs, expected.Defs) << c.Name;
        EXPECT_EQ(sent.Rows, expected.Rows) << c.Name;
        EXPECT_EQ(sent.RowCount, 3) << c.Name;
    }
}

TEST_F(TQueriesFixture, DeclaredTypesGiveAStreamItsDefinitions)
{
    Admin->Exec(QStringLiteral("CREATE TABLE decl (id INTEGER, v VARCHAR(4), r DOUBLE PRECISION, d DATE, b BIGINT)"));
    // Filters by row id, so LAST sets the number of rows. The table is emptied before each case
    // and its row ids start again at 1.
    AddQuery("T_Decl", 64, "SELECT id, v, r, d, b FROM decl WHERE rowid <= :LAST ORDER BY rowid");
    const TNamedQuerySession::TResultDelivery packets{true, true, 2};
    struct TCase
    {
        // Six rows in packets of two: ids 1 and 2 go first, 3 and 4 second, 5 and 6 third. A
        // broken value in row 5 therefore fails the third packet, and one in row 2 is met while
        // the stream is still being opened.
        const char *Name;
        const char *Breaking; // an UPDATE that breaks a declaration
        // When the session writes after the first packet, all the remaining rows are read at once.
        // The long text in row 5 is then found early, and the error comes with packet 2 instead of
        // 3.
        bool WriteBetween;    // the session writes after the first packet: the rest is read ahead
        int Last;
        int FailingPacket; // of two rows; 0: none
    } cases[] = {
        {"every value fits", nullptr, false, 100, 0},
        {"every value fits, fewer rows", nullptr, false, 3, 0},
        {"every row in the first packet", nullptr, false, 2, 0},
        {"fewer rows than the first packet holds", nullptr, false, 1, 0},
        {"a long text in a first packet that holds every row", "UPDATE decl SET v = 'delší' WHERE id = 2", false, 2, 0},
        {"a long text in the first packet", "UPDATE decl SET v = 'delší' WHERE id = 2", false, 100, 0},
        {"a long text later", "UPDATE decl SET v = 'delší' WHERE id = 5", false, 100, 3},
        {"an int past 32 bits later", "UPDATE decl SET id = 3000000000 WHERE id = 4", false, 100, 2},
        {"a text among doubles later", "UPDATE decl SET r = 'x' WHERE id = 6", false, 100, 3},
        {"a non-date later", "UPDATE decl SET d = 'zítra' WHERE id = 3", false, 100, 2},
        {"a blob among big ints later", "UPDATE decl SET b = x'01' WHERE id = 5", false, 100, 3},
        {"a long text read ahead", "UPDATE decl SET v = 'delší' WHERE id = 5", true, 100, 2},
    };
    for (const TCase &c : cases) {
        Admin->Exec(QStringLiteral(
            "DELETE FROM decl;"
            "INSERT INTO decl VALUES (1, 'a', 0.5, '2024-01-31', 1), (2, 'bb', 1, NULL, 2),"
            " (3, NULL, NULL, '2024-02-29', 3), (4, 'čtyř', -2.5, '1999-12-31 10:30', 4),"
            " (5, 'e', 3, '2000-01-01', NULL), (6, 'f', 4.25, '2001-02-03', 6)"));
        const TArgs last = {{"LAST", Variant(c.Last)}};
        // The rows in their declared forms before the change: what a failing stream sent before
        // the breaking value is the start of them.
        QByteArray before;
        // Taken before the UPDATE and in a separate session, so the session under test has neither
        // seen the query nor learned its definitions.
        if (c.FailingPacket) {
            auto fresh = NewSession(DemoId);
            auto p = Request(QStringLiteral("T_Decl"), 64, kResultSet, last);
            std::unique_ptr<TZpDataSet> ds(fresh->Open(p.get(), packets));
            ASSERT_TRUE(ds) << c.Name << ": " << Error(p.get()).toStdString();
            before = Send(ds.get(), p.get(), 2).Rows;
        }
        if (c.Breaking)
            Admin->Exec(QString::fromUtf8(c.Breaking));
        auto general = Request(QStringLiteral("T_Decl"), 64, kResultSet, last);
        auto expectedDs = Open(general.get());
        ASSERT_TRUE(expectedDs) << c.Name << ": " << Error(general.get()).toStdString();
        const TSent expected = Send(expectedDs.get(), general.get(), 0);

        auto session = NewSession(DemoId); // each case with a session that has learned nothing
        auto p = Request(QStringLiteral("T_Decl"), 64, kResultSet, last);
        std::unique_ptr<TZpDataSet> ds(session->Open(p.get(), packets));
        ASSERT_TRUE(ds) << c.Name << ": " << Error(p.get()).toStdString();
        // The count has to be right even for a stream that will fail: it is taken when the query
        // is opened, and what breaks a declaration later is no part of it.
        EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), expected.RowCount) << c.Name;
        if (!c.Breaking) {
            // The types follow the declarations and not the values: b holds nothing above 6 and is
            // still a big integer, and v has its declared size 4. The general way may define these
            // columns otherwise, so for these cases just the rows are compared with it.
            const struct
            {
                TZpFieldType Type;
                int Size;
            } declared[] = {{ftInteger, 0}, {ftWideString, 4}, {ftFloat, 0}, {ftDateTime, 0}, {ftLargeint, 0}};
            ASSERT_EQ(ds->FieldDefs()->Count(), 5) << c.Name;
            for (int f = 0; f < 5; ++f) {
                EXPECT_EQ(ds->FieldDefs()->Items(f)->DataType(), declared[f].Type) << c.Name << " " << f;
                EXPECT_EQ(ds->FieldDefs()->Items(f)->Size(), declared[f].Size) << c.Name << " " << f;
            }
            EXPECT_EQ(Send(ds.get(), p.get(), 2).Rows, expected.Rows) << c.Name;
            continue;
        }
        // The value was met in the first packet, before any definition had gone out, so the open
        // could still change its mind. Nothing of this is visible to the client: definitions and
        // rows are the general way's.
        if (c.FailingPacket == 0) {
            const TSent sent = Send(ds.get(), p.get(), 2);
            EXPECT_EQ(sent.Defs, expected.Defs) << c.Name;
            EXPECT_EQ(sent.Rows, expected.Rows) << c.Name;
            continue;
        }
        QByteArray rows;
        // Takes the packets that must still succeed, two of them when the third is to fail. Just
        // the first one is marked as the first.
        for (int k = 1; k < c.FailingPacket; ++k) {
            rows += RudePackDataSet_Protocol1(nullptr, ds.get(), 2, 0, k == 1);
            if (c.WriteBetween) {
                auto ins =
                    Request(QStringLiteral("T_Insert"), 16, kCommand, {{"TEXT", Variant(QStringLiteral("mezi"))}});
                // The write forces the rows to be read ahead and comes upon the broken value. It
                // must succeed all the same: the fault belongs to the stream and is reported at
                // its next packet.
                session->Execute(ins.get());
                EXPECT_EQ(Result(ins.get()), 0) << c.Name << ": " << Error(ins.get()).toStdString();
            }
        }
        EXPECT_FALSE(rows.isEmpty()) << c.Name;
        // What the client received so far is a true beginning of the result in its declared form,
        // so the failure has not spoiled rows already sent.
        EXPECT_TRUE(before.startsWith(rows)) << c.Name;
        try {
            // Ending the stream quietly here would give the client a short result that looks
            // complete. The packet must throw, and reaching the next line is the failure.
            RudePackDataSet_Protocol1(nullptr, ds.get(), 2, 0, false);
            ADD_FAILURE() << c.Name << ": the packet with the breaking value went";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.contains(QLatin1String("declared type")))
                << c.Name << ": " << e.Message.toStdString();
        }
        ds.reset();
        // Opened again, the query learns its definitions: the general way's, every row.
        auto again = Request(QStringLiteral("T_Decl"), 64, kResultSet, last);
        // The same session as before, which now knows that the declaration cannot be relied on for
        // this query. A new session would fail at the same packet again.
        std::unique_ptr<TZpDataSet> ds2(session->Open(again.get(), packets));
        ASSERT_TRUE(ds2) << c.Name << ": " << Error(again.get()).toStdString();
        const TSent sent = Send(ds2.get(), again.get(), 2);
        EXPECT_EQ(sent.Defs, expected.Defs) << c.Name;
        EXPECT_EQ(sent.Rows, expected.Rows) << c.Name;
        EXPECT_EQ(sent.RowCount, expected.RowCount) << c.Name;
    }
}

// A text fits a declared VARCHAR(n) by its length in UTF-16 units; one that does not, or that a
// string field would not give back byte for byte, in the first packet makes the open learn the
// definitions from the values (and pack as the general way does).
TEST_F(TQueriesFixture, ADeclaredStringLengthCountsUtf16Units)
{
    // The limit of 12 is longer than eight bytes, so values below, at and above both lengths can
    // be tried, with the characters that need more than one byte placed near the ends.
    Admin->Exec(QStringLiteral("CREATE TABLE dtext (id INTEGER, v VARCHAR(12))"));
    AddQuery("T_DText", 64, "SELECT id, v FROM dtext ORDER BY rowid");
    const TNamedQuerySession::TResultDelivery packets{true, true, 2};
    // An emoji takes two UTF-16 units and č takes one: 'abcdefgh😀ab' has 8 + 2 + 2 = 12 and fits,
    // one letter more does not. The values made by CAST are short enough but hold a zero byte or
    // malformed UTF-8, which a string field would not give back.
    const struct
    {
        const char *Value; // an SQL expression
        bool Fits;
    } cases[] = {
        {"'abcdefghijkl'", true},         {"'abcdefghijklm'", false},      {"'abcdefgh'", true},
        {"''", true},                     {"'abcdefghijč'", true},         {"'abcdefghijkč'", true},
        {"'abcdefghijklč'", false},       {"'abcdefgh😀ab'", true},        {"'abcdefgh😀abc'", false},
        {"'😀😀😀😀😀😀'", true},          {"'čččččččččččč'", true},       {"'ččččččččččččč'", false},
        {"CAST(x'616263646566676800' AS TEXT)", false}, {"CAST(x'6162636465666768ff' AS TEXT)", false},
        {"CAST(x'6162006465666768' AS TEXT)", false},   {"CAST(x'ff62636465666768' AS TEXT)", false},
        {"CAST(x'61626364656667c3' AS TEXT)", false},
    };
    for (const auto &c : cases) {
        // The value is pasted in as SQL because some cases are expressions. It goes into row 2, so
        // that it is met in the first packet of two rows, where the open can still learn other
        // definitions.
        Admin->Exec(QStringLiteral("DELETE FROM dtext; INSERT INTO dtext VALUES (1, 'a'), (2, %1), (3, 'c')")
                        .arg(QString::fromUtf8(c.Value)));
        auto general = Request(QStringLiteral("T_DText"), 64, kResultSet);
        auto expectedDs = Open(general.get());
        ASSERT_TRUE(expectedDs) << c.Value << ": " << Error(general.get()).toStdString();
        const TSent expected = Send(expectedDs.get(), general.get(), 0);

        auto session = NewSession(DemoId); // learns nothing from the case before
        auto p = Request(QStringLiteral("T_DText"), 64, kResultSet);
        std::unique_ptr<TZpDataSet> ds(session->Open(p.get(), packets));
        ASSERT_TRUE(ds) << c.Value << ": " << Error(p.get()).toStdString();
        // A string field of size 12 can come from the declaration; a definition learned from the
        // values would get a different one. This tells from outside which way the open went.
        const bool declared = ds->FieldDefs()->Items(1)->DataType() == ftWideString &&
                              ds->FieldDefs()->Items(1)->Size() == 12;
        EXPECT_EQ(declared, c.Fits) << c.Value;
        const TSent sent = Send(ds.get(), p.get(), 2);
        // For a value that fits, the stream has the declared size while the general way may give
        // another, so the definitions are compared only where both were learned from the values.
        // The rows must agree in every case.
        if (!c.Fits) {
            EXPECT_EQ(sent.Defs, expected.Defs) << c.Value;
        }
        EXPECT_EQ(sent.Rows, expected.Rows) << c.Value;
        EXPECT_EQ(sent.RowCount, 3) << c.Value;
    }
}

// A stream's row count (QUERY_ROWS) leaves the query's outer order out; an order that names a
// parameter, a LIMIT after it and an order inside a subquery still give the general way's count
// and rows.
TEST_F(TQueriesFixture, AnOrderedStreamCountsTheGeneralWaysRows)
{
    // Seven rows, so that a wrong count is told apart from a right one in each query: with LAST 2
    // and FIRST 4 they yield 6, 4 and 5 rows.
    Admin->Exec(QStringLiteral("CREATE TABLE ord (id INTEGER, v VARCHAR(4));"
                               "INSERT INTO ord VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e'), (6, 'f'), (7, 'g')"));
    // Dropping the order must not drop what hangs on it. The first query gives id 4 and then 7, 6,
    // 5, 3, 2; its parameter FIRST occurs in the order alone. The second skips 7 and stops after
    // 6, 5, 4, 3, so its LIMIT has to be counted.
    const char *const queries[] = {
        "SELECT id, v FROM ord WHERE id >= :LAST ORDER BY CASE WHEN id = :FIRST THEN 0 ELSE 1 END, id DESC",
        "SELECT id, v FROM ord WHERE id >= :LAST ORDER BY id DESC LIMIT 4 OFFSET 1",
        "SELECT * FROM (SELECT id, v FROM ord ORDER BY id DESC LIMIT 5) WHERE id >= :LAST",
    };
    const TNamedQuerySession::TResultDelivery packets{true, true, 2};
    int n = 0;
    for (const char *sql : queries) {
        const QString name = QStringLiteral("T_Ord%1").arg(++n);
        AddQuery(name.toUtf8().constData(), 64, sql);
        // Both values go to all three queries, though the last two do not name FIRST; a value
        // without a place in the SQL is no error.
        const TArgs args = {{"LAST", Variant(2)}, {"FIRST", Variant(4)}};
        auto general = Request(name, 64, kResultSet, args);
        auto expectedDs = Open(general.get());
        ASSERT_TRUE(expectedDs) << sql << ": " << Error(general.get()).toStdString();
        const TSent expected = Send(expectedDs.get(), general.get(), 0);
        auto p = Request(name, 64, kResultSet, args);
        std::unique_ptr<TZpDataSet> ds(Session->Open(p.get(), packets));
        ASSERT_TRUE(ds) << sql << ": " << Error(p.get()).toStdString();
        EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), expected.RowCount) << sql;
        // More than one packet is needed, or the stream would end with its first packet and the
        // order across packets would not be tested.
        EXPECT_GT(expected.RowCount, 2) << sql;
        EXPECT_EQ(Send(ds.get(), p.get(), 2).Rows, expected.Rows) << sql;
    }
}

// A result set read in packets keeps its statement open between requests: the session's own
// writes read its rows ahead first (it sends the rows as they were), other sessions write as
// usual, and one left early or outliving its session leaves the session well.
TEST_F(TQueriesFixture, APacketStreamAndTheSessionsWrites)
{
    // The table is empty, so the texts n1 to n10 get the ids 1 to 10. The clean-up between the
    // cases depends on that match.
    for (int i = 1; i <= 10; ++i)
        Admin->Exec(QStringLiteral("INSERT INTO notes (owner, text) VALUES (%1, 'n%2')").arg(DemoId).arg(i));
    const TNamedQuerySession::TResultDelivery packets{true, true};
    // The request goes out through P, because the caller reads QUERY_ROWS from it and the result
    // set should not outlive it.
    const auto openNotes = [&](std::unique_ptr<TZpParams> &P) {
        P = Request(QStringLiteral("T_Notes"), 64, kResultSet);
        return std::unique_ptr<TZpDataSet>(Session->Open(P.get(), packets));
    };
    // Picks the texts out of the packed rows: it looks for the byte 0x0d, takes the next byte as
    // the length, and reads the text five bytes after the mark. A mark at 20 has its length at 21
    // and its text from 25. The length is read as a single char, so this serves short texts like
    // these.
    const auto texts = [](const QByteArray &Rows) {
        QStringList out;
        for (qsizetype at = 0; (at = Rows.indexOf('\x0d', at)) >= 0; at += 5)
            out << QString::fromUtf8(Rows.mid(at + 5, Rows.at(at + 1)));
        return out;
    };
    QStringList all;
    for (int i = 1; i <= 10; ++i)
        all << QStringLiteral("n%1").arg(i);

    struct TCase
    {
        const char *Name;
        // Runs with 3 of the 10 rows sent. Whatever it does, the stream must go on and give those
        // ten texts as they were when it was opened.
        std::function<void()> Between; // after the first packet
    } cases[] = {
        {"own write", [&] {
             // Changes every note that the stream has still to send. If the rest were read after
             // this write, it would give "změna" instead of n4 to n10.
             auto u = Request(QStringLiteral("T_Update"), 32, kCommand, {{QStringLiteral("TEXT"), Variant(QStringLiteral("změna"))}});
             Session->Execute(u.get());
             EXPECT_EQ(Result(u.get()), 0) << Error(u.get()).toStdString();
         }},
        {"another session's write", [&] {
             // A writer on another connection, which must not be held up by the open stream. Its
             // session closes before the stream goes on.
             auto other = NewSession(DemoId);
             auto u = Request(QStringLiteral("T_Insert"), 16, kCommand, {{QStringLiteral("TEXT"), Variant(QStringLiteral("nová"))}});
             other->Execute(u.get());
             EXPECT_EQ(Result(u.get()), 0) << Error(u.get()).toStdString();
         }},
        {"own commit", [&] {
             // A commit with nothing to commit, sent while a statement is still being read. The
             // action number is 0 here and 32 elsewhere, and both are accepted.
             auto c = Request(QStringLiteral("Global_Commit"), 0, kCommand);
             Session->Execute(c.get());
             EXPECT_EQ(Result(c.get()), 0);
         }},
    };
    for (const TCase &c : cases) {
        std::unique_ptr<TZpParams> p;
        auto ds = openNotes(p);
        // Without a real stream the rows would already be in memory and the case would pass
        // without testing anything.
        ASSERT_TRUE(dynamic_cast<TStreamedResult *>(ds.get())) << c.Name;
        const int total = p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger();
        QByteArray rows = RudePackDataSet_Protocol1(nullptr, ds.get(), 3, 0, false);
        c.Between();
        while (!RudeDataSetAtEnd(ds.get()))
            rows += RudePackDataSet_Protocol1(nullptr, ds.get(), 3, 0, false);
        const QStringList got = texts(rows);
        // QUERY_ROWS was given at the opening, so the number of rows sent must match it even
        // though the table may have changed since.
        EXPECT_EQ(got.size(), total) << c.Name;
        EXPECT_EQ(got.mid(0, 10), all) << c.Name;
        // Back to the ten rows for the next case.
        Admin->Exec(QStringLiteral("DELETE FROM notes WHERE id > 10"));
        // Undoes the case "own write", which changed all ten texts. The rows added by a case have
        // gone just above.
        for (int i = 1; i <= 10; ++i)
            Admin->Exec(QStringLiteral("UPDATE notes SET text = 'n%1' WHERE id = %1").arg(i));
    }

    // Left after the first packet: the session writes and reads on.
    for (int i = 0; i < 3; ++i) {
        // Each stream is closed at the end of its round with 7 rows unread, three times over. A
        // statement left open or in a bad state would show in the insert or in the full read that
        // follows.
        std::unique_ptr<TZpParams> p;
        auto ds = openNotes(p);
        RudePackDataSet_Protocol1(nullptr, ds.get(), 3, 0, false);
    }
    auto ins = Request(QStringLiteral("T_Insert"), 16, kCommand, {{QStringLiteral("TEXT"), Variant(QStringLiteral("po"))}});
    Session->Execute(ins.get());
    EXPECT_EQ(Result(ins.get()), 0) << Error(ins.get()).toStdString();
    auto whole = Request(QStringLiteral("T_Notes"), 64, kResultSet);
    // The ten notes and the one just added.
    EXPECT_EQ(Open(whole.get())->RecordCount(), 11);

    // The session goes first: the result set says so and goes quietly.
    std::unique_ptr<TZpParams> p;
    auto ds = openNotes(p);
    RudePackDataSet_Protocol1(nullptr, ds.get(), 3, 0, false);
    // The connection and its statements go while the stream still has rows to read. The next
    // packet has to report that and not touch them, and destroying the result set afterwards must
    // work without its session.
    Session.reset();
    EXPECT_THROW(RudePackDataSet_Protocol1(nullptr, ds.get(), 3, 0, false), Exception);
    ds.reset();
}

// A stream's QUERY_ROWS may come from a count the session kept from an earlier open; after each
// change below every query gives the count of the rows it yields then (the general way reads
// them all in the same session): writes of this session and of others, one that moves rows
// between groups but keeps the table's count, uncommitted work and its rollback, a changed view,
// a temporary view of the session that hides it, and different bound values and grid filters.
TEST_F(TQueriesFixture, AKeptRowCountHoldsOnlyWhileTheDataIsTheSame)
{
    // 30 rows in three groups of 10, since i % 3 + 1 gives 1, 2 or 3. The view starts with group 1
    // and later changes to another, so its count depends on its definition as well as on the rows.
    Admin->Exec(QStringLiteral(
        "CREATE TABLE cnt (id INTEGER PRIMARY KEY, grp INTEGER, v VARCHAR(10));"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)"
        "  INSERT INTO cnt SELECT i, i % 3 + 1, 'v' || i FROM n;"
        "CREATE VIEW cnt_view AS SELECT id, grp, v FROM cnt WHERE grp = 1"));
    AddQuery("T_CntAll", 64, "SELECT id, grp, v FROM cnt");
    AddQuery("T_CntGrp", 64, "SELECT id, grp, v FROM cnt WHERE grp = :GRP ORDER BY id DESC");
    AddQuery("T_CntGrid", 64, "SELECT id, grp, v FROM cnt WHERE 1 = 1 /*WHERE*/ ORDER BY id /*ORDER*/");
    AddQuery("T_CntView", 64, "SELECT id, grp, v FROM cnt_view");
    AddQuery("T_CntAdd", 16, "INSERT INTO cnt (grp, v) VALUES (:GRP, 'new')");
    // Moves a whole group, so the table keeps its number of rows while the counts of two groups
    // change. A count kept for as long as the table's size is the same would then be wrong.
    AddQuery("T_CntMove", 32, "UPDATE cnt SET grp = :TO WHERE grp = :FROM");
    // SQLite looks up a name among the temporary objects first, so this view hides the common one
    // for this session alone and changes nothing in the database file.
    AddQuery("T_CntTempView", 48, "CREATE TEMP VIEW cnt_view AS SELECT id, grp, v FROM cnt WHERE grp = 2");
    // Needed by the step with the uncommitted insert; without the mark NOCOMMIT is refused.
    Admin->Exec(QStringLiteral("UPDATE named_queries SET nocommit = 1 WHERE name = 'T_CntAdd'"));
    auto other = NewSession(DemoId);

    // Queries with the same name differ in a bound value or in the grid's filter. Each must keep a
    // count of its own: group 1 answered with the count of group 2 would be caught as soon as the
    // groups differ.
    const struct
    {
        const char *Name;
        TArgs Args;
    } queries[] = {
        {"T_CntAll", {}},
        {"T_CntGrp", {{"GRP", Variant(1)}}},
        {"T_CntGrp", {{"GRP", Variant(2)}}},
        {"T_CntGrp", {{"GRP", Variant(3)}}},
        {"T_CntGrid", {}},
        {"T_CntGrid", {{"QUERY_WHERE", Variant(QStringLiteral(" AND grp = 1"))}}},
        {"T_CntGrid", {{"QUERY_WHERE", Variant(QStringLiteral(" AND grp = 3"))}}},
        {"T_CntGrid", {{"QUERY_WHERE", Variant(QStringLiteral(" AND v LIKE 'v1%'"))}}},
        {"T_CntView", {}},
    };
    const auto run = [](TNamedQuerySession &S, const char *Name, int Action, const TArgs &Args = {},
                        bool NoCommit = false) {
        auto p = Request(QString::fromUtf8(Name), Action, kCommand, Args, NoCommit);
        S.Execute(p.get());
        EXPECT_EQ(Result(p.get()), 0) << Name << ": " << Error(p.get()).toStdString();
    };
    // The steps add up. Group 1 has 10 rows, then 11, then 0 after the move to group 3 and 21
    // after the move back. The delete takes 6 of 32 rows and leaves 17 in group 1 and 9 in group
    // 2.
    struct TStep
    {
        const char *Name;
        std::function<void()> Change;
    } steps[] = {
        {"first opens", [] {}},
        {"another session's insert", [&] { run(*other, "T_CntAdd", 16, {{"GRP", Variant(1)}}); }},
        {"this session's insert", [&] { run(*Session, "T_CntAdd", 16, {{"GRP", Variant(2)}}); }},
        {"another session's update that keeps the table's count",
         [&] { run(*other, "T_CntMove", 32, {{"FROM", Variant(1)}, {"TO", Variant(3)}}); }},
        {"this session's update", [&] { run(*Session, "T_CntMove", 32, {{"FROM", Variant(3)}, {"TO", Variant(1)}}); }},
        {"another connection's delete", [&] { Admin->Exec(QStringLiteral("DELETE FROM cnt WHERE id % 5 = 0")); }},
        {"this session's uncommitted insert", [&] { run(*Session, "T_CntAdd", 16, {{"GRP", Variant(1)}}, true); }},
        {"its rollback", [&] { run(*Session, "Global_RollBack", 32, {}, true); }},
        {"another connection's changed view", [&] {
             // Group 3 is empty by this step, so the view falls from 17 rows to 0 while the table
             // itself does not change.
             Admin->Exec(QStringLiteral("DROP VIEW cnt_view; CREATE VIEW cnt_view AS SELECT id, grp, v FROM cnt WHERE grp = 3"));
         }},
        {"this session's temporary view over it", [&] { run(*Session, "T_CntTempView", 48); }},
    };
    const TNamedQuerySession::TResultDelivery packets{true, true, 2};
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.Name);
        // The change is made once and all queries follow, so each of them meets it with a count
        // that it kept from the step before.
        step.Change();
        for (const auto &q : queries) {
            // Must go through the same session: it alone sees its uncommitted insert and its
            // temporary view, and a count taken on another connection would differ in those steps.
            auto general = Request(QString::fromUtf8(q.Name), 64, kResultSet, q.Args);
            auto all = Open(general.get());
            ASSERT_TRUE(all) << q.Name << ": " << Error(general.get()).toStdString();
            const int expected = all->RecordCount();
            all.reset();
            // Twice: the second open may be answered from what the first kept.
            for (int i = 0; i < 2; ++i) {
                auto p = Request(QString::fromUtf8(q.Name), 64, kResultSet, q.Args);
                std::unique_ptr<TZpDataSet> ds(Session->Open(p.get(), packets));
                // The kept count concerns streams; a result set delivered in the general way would
                // make the check below say nothing about it.
                ASSERT_TRUE(dynamic_cast<TStreamedResult *>(ds.get())) << q.Name << ": " << Error(p.get()).toStdString();
                EXPECT_EQ(p->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), expected) << q.Name << " " << i;
            }
        }
    }
}

// The browser's home menu: every row with the instances it belongs to, in its order; a separator
// row has "-" and no link; the user has the grant.
TEST_F(TQueriesFixture, BrowserHomeMenuRows)
{
    // A missing grant would make the open below fail as well; checked first, it is named as the
    // cause.
    ASSERT_TRUE(Session->HasGrant(QStringLiteral("Browser_home2")));
    auto p = Request(QStringLiteral("Browser_home2"), 64, kResultSet);
    auto ds = Open(p.get());
    ASSERT_TRUE(ds) << Error(p.get()).toStdString();
    // Compared with the table and not with a fixed number, so rows may be added to the menu
    // without a change here. The lower limit of 3 keeps the loop from passing on an empty menu.
    ASSERT_EQ(ds->RecordCount(), Scalar(QStringLiteral("SELECT count(*) FROM browser_home")));
    ASSERT_GE(ds->RecordCount(), 3);
    QStringList Www;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        Www << ds->FieldByName(QStringLiteral("www"))->AsString();
        EXPECT_FALSE(ds->FieldByName(QStringLiteral("dbx"))->AsString().isEmpty());
        // The mark "-" and an empty link go together, checked both ways: a separator leads
        // nowhere, and every other row must lead somewhere.
        if (Www.last() == u"-")
            EXPECT_TRUE(ds->FieldByName(QStringLiteral("link"))->AsString().isEmpty());
        else
            EXPECT_FALSE(ds->FieldByName(QStringLiteral("link"))->AsString().isEmpty());
    }
    // Reads the first row of the result, so it checks the order as well. The line after it makes
    // sure that a separator was among the rows and that its branch was tested.
    EXPECT_EQ(Www.value(0), QStringLiteral("Informační systém"));
    EXPECT_TRUE(Www.contains(QStringLiteral("-")));
}
