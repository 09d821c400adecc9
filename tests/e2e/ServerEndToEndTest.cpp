// zephro-server as a process: the real client wire over TLS and zlib against the program with a
// fresh SQLite database. Named queries, grants and the test tables are put into the database
// with sqlite3 before the server starts.
#include "fixtures/KdcFixture.h"
#include "fixtures/ZephroServerFixture.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIOClientLeanWire.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/Threads.h"
#include "fixtures/EventPump.h"
#include "fixtures/Waiting.h"
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/StoreCall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <map>
#include <optional>
#include <thread>

namespace {

// Deliberately no multiple of the packet size of 100: the rows arrive as 100, 100 and 50, so the
// last packet is a short one.
constexpr int ItemRows = 250;
// The action goes with the name to pick the SQL. E2E_ITEMS with 16 is the insert into e2e_notes,
// and with 64 the select from e2e_items.
constexpr int QaCreate = 16;
constexpr int QaView = 64;
// The store root whose grant SetupDatabase leaves in place; the tests count on DIR_soubor_fs being
// taken away.
const QString StoreRoot = QStringLiteral("ZephroTest");

// ---- the database, read and prepared beside the server ----

// The test's tables, queries and grants: E2E_ITEMS reads 250 fixed rows and inserts into E2E
// notes; E2E_SECRET has no grant; the user may use the ZephroTest store root only.
QString SetupDatabase(const QString &Db, const QString &Login)
{
    // Makes the login an SQL string literal. It must hold no apostrophe, since none is doubled
    // here.
    const QString L = QStringLiteral("'") + Login + QStringLiteral("'");
    // The user must exist before this runs: the grants are selected from users, and an unknown
    // login would insert none without an error. In the queries, 1 = 1 lets a filter start with
    // AND, and ORDER BY NULL lets a sort start with a comma; the markers are plain comments to
    // SQLite. The single transaction keeps a failed script from leaving half its tables.
    return ExecSql(Db, QStringLiteral(
        "BEGIN;"
        "CREATE TABLE e2e_items(ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        "  INSERT INTO e2e_items(ID, NAME) SELECT i, 'položka ' || i FROM n;"
        "CREATE TABLE e2e_notes(ID INTEGER PRIMARY KEY, TEXT TEXT NOT NULL, OWNER INTEGER NOT NULL);"
        // Czech names in no particular order, for the grid's sort.
        "CREATE TABLE e2e_names(ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL);"
        "INSERT INTO e2e_names(NAME) VALUES ('Žák'), ('Chalupa'), ('Tichý'), ('Řezník'), ('Kralik'), ('Čapek'),"
        "  ('Šimek'), ('Král'), ('Hrubý'), ('Rak'), ('Zach'), ('Cibulka'), ('Sova'), ('Ivan'), ('Kral');"
        "INSERT INTO named_queries(name, action, sql) VALUES"
        "  ('E2E_ITEMS', 64, 'SELECT ID, NAME FROM e2e_items WHERE 1 = 1 /*WHERE*/ ORDER BY ID'),"
        "  ('E2E_SORTED', 64, 'SELECT ID, NAME FROM e2e_items WHERE 1 = 1 /*WHERE*/ /*ORDER*/'),"
        "  ('E2E_NAMES', 64, 'SELECT ID, NAME FROM e2e_names WHERE 1 = 1 /*WHERE*/ ORDER BY NULL /*ORDER*/, ID'),"
        "  ('E2E_ITEMS', 16, 'INSERT INTO e2e_notes(TEXT, OWNER) VALUES (:TEXT, :XXXUID)'),"
        "  ('E2E_SECRET', 64, 'SELECT login, password_hash FROM users'),"
        "  ('E2E_SECRET', 16, 'DELETE FROM users');"
        "INSERT INTO query_grants(query_name, user_id) SELECT 'E2E_ITEMS', id FROM users WHERE login = %2;"
        "INSERT INTO query_grants(query_name, user_id) SELECT 'E2E_SORTED', id FROM users WHERE login = %2;"
        "INSERT INTO query_grants(query_name, user_id) SELECT 'E2E_NAMES', id FROM users WHERE login = %2;"
        // Every user has both store roots; this one keeps "ZephroTest" only.
        "DELETE FROM query_grants WHERE query_name = 'DIR_soubor_fs' AND user_id IN (SELECT id FROM users WHERE login = %2);"
        "COMMIT;").arg(ItemRows).arg(L));
}

TZephroServerFixture::TOptions ServerOptions()
{
    TZephroServerFixture::TOptions o;
    // The same version that TClient reports, and the one the trial connection expects as the
    // answer to message 1001.
    o.ClientVersion = QStringLiteral("29.4.1");
    // The login is captured by value, because the function object is called after this function's
    // local options are gone.
    o.Setup = [login = o.Login](const QString &Db) { return SetupDatabase(Db, login); };
    return o;
}

// ---- the client ----

struct TClient
{
    std::unique_ptr<TRudeIONativeClientWire> Wire = std::make_unique<TRudeIONativeClientWire>();
    // Empty until the server has answered, which keeps a refusal apart from no answer at all.
    std::optional<bool> Verdict;
    // Atomic because the wire is also used from a second thread in the killed server test, while
    // the test's own thread reads the count.
    std::atomic<int> Disconnects{0};
    QStringList Errors;

    // Prepares the wire without connecting; Login does that. The handlers hold this, so the object
    // has to stay where it was built, which is why LoggedIn hands it out through a unique_ptr.
    TClient(const TZephroServerFixture &S, const QString &Login, const QString &Password)
    {
        Wire->SetAddress(S.Address());
        Wire->SetPort(S.Port());
        Wire->SetUseSSL(true);
        // The server's certificate comes from the fixture's own CA, which no system store knows,
        // so the client has to be told to accept it.
        Wire->ClientSocket()->SetSSLCAFile(S.CaCert().toLocal8Bit());
        Wire->SetCompression(acRudeZLib);
        Wire->SetApplicationName(QStringLiteral("zephro"));
        Wire->SetApplicationVersion(QStringLiteral("29.4.1"));
        Wire->SetUserName(ToAnsi(Login));
        Wire->SetPassword(ToAnsi(Password));
        Wire->OnClientLogin = [this](TObject *, bool Verified, TRudeParamList *) { Verdict = Verified; };
        Wire->OnDisconnect = [this](TObject *) { ++Disconnects; };
        Wire->OnError = [this](TObject *, const QString &Msg, std::int32_t &Code) {
            Errors << Msg;
            Code = 0;
        };
    }
    // True when the server accepted the login within the time.
    bool Login()
    {
        // The verdict arrives through OnClientLogin while events are pumped, not as a result of
        // SetActive. When the time runs out Verdict is still empty.
        Wire->SetActive(true);
        PumpUntil([&] { return Verdict.has_value(); });
        // The event and the wire's own state must agree; an empty Verdict counts as not logged in.
        return Verdict.value_or(false) && Wire->Authenticated();
    }
};

// The tests read 0 as done and 2 as a query without a grant; other refusals are checked just for
// being nonzero.
int Result(TZpParams *P) { return P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger(); }
QString ErrorText(TZpParams *P) { return P->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString(); }

// The size of a listed file the way the client's chunked download finds it: separator, size,
// separator, one more field, separator, name.
qint64 ListedSize(const QString &Listing, const QString &FileName)
{
    // Worked example: in |3000000|x|příloha.bin the name starts at 11. The text before its
    // separator is |3000000|x, cutting at the last bar leaves |3000000, and what follows the bar
    // in that is the size.
    const qsizetype at = Listing.indexOf(FileName);
    if (Listing.trimmed().isEmpty() || at < 1)
        return -1;
    // A position below 1 was turned away above, as there would be no separator in front of the
    // name to drop.
    QString head = Listing.left(at - 1);
    head = head.left(head.lastIndexOf(QLatin1Char('|')));
    const qsizetype bar = head.lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return -1;
    bool ok = false;
    const qint64 size = head.mid(bar + 1).toLongLong(&ok);
    // Text that is no number gives -1 like a missing file, never a size of 0.
    return ok ? size : -1;
}

// ---- one server for the tests that leave it running ----

class ServerEndToEnd : public ::testing::Test
{
protected:
    // One process and one database serve the whole suite, because a start for each test would cost
    // time. Tests therefore see each other's rows and compare with counts they took themselves,
    // not with fixed totals.
    static void SetUpTestSuite() { Server = new TZephroServerFixture(ServerOptions()); }
    static void TearDownTestSuite()
    {
        // A server that never came up or has already ended has no exit code to check here; it is
        // just deleted.
        if (Server && Server->Running()) {
            const int code = Server->Terminate();
            EXPECT_EQ(code, 0) << "SIGTERM should end the server cleanly\n" << Server->Log().toStdString();
        }
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies use Server
        // unchecked. Asking Running as well catches a server that went down during an earlier
        // test.
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        ASSERT_TRUE(Server->Running()) << Server->Error().toStdString();
    }
    // A client of the fixture's user, logged in.
    std::unique_ptr<TClient> LoggedIn()
    {
        auto c = std::make_unique<TClient>(*Server, Server->Options().Login, Server->Options().Password);
        // An EXPECT, since the fatal form cannot be used in a function that returns a value. The
        // client is returned even after a failed login.
        EXPECT_TRUE(c->Login()) << Server->Log().toStdString();
        return c;
    }
    QString Db() const { return Server->DatabasePath(); }
    // Looked up in the database, as the id is assigned there when the fixture's user is created.
    qint64 UserId() const
    {
        return QueryInt(Db(), QStringLiteral("SELECT id FROM users WHERE login = '%1'").arg(Server->Options().Login));
    }

    static TZephroServerFixture *Server;
};
// Null until SetUpTestSuite runs, and null again after TearDownTestSuite.
TZephroServerFixture *ServerEndToEnd::Server = nullptr;

TEST_F(ServerEndToEnd, LoginTakesOnlyTheRightPassword)
{
    const QString login = Server->Options().Login;
    struct TCase
    {
        const char *Name;
        QString Login, Password;
        bool Verified;
    } cases[] = {
        {"right password", login, Server->Options().Password, true},
        {"wrong password", login, QStringLiteral("Heslo-pro-testy-2"), false},
        {"empty password", login, QString(), false},
        {"unknown user", QStringLiteral("nikdo"), Server->Options().Password, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TClient client(*Server, c.Login, c.Password);
        EXPECT_EQ(client.Login(), c.Verified);
        // Login returns false for a refusal and for silence alike. Without this check a server
        // that never answers would pass the three cases that expect false.
        ASSERT_TRUE(client.Verdict.has_value()) << "no login answer\n" << Server->Log().toStdString();
        EXPECT_EQ(*client.Verdict, c.Verified);
    }
}

TEST_F(ServerEndToEnd, NamedQueryArrivesInPacketsOfOneHundred)
{
    auto c = LoggedIn();
    TRemoteQuery query(c->Wire.get());
    TRudeIOServerMethodDataSet &ds = query.DS;
    // With packets on, Open fetches just the first 100 rows and leaves the query open on the
    // server; the rest are requested while the cursor moves.
    ds.SetOptions(TRudeDataSetOptionSet{soPackets});
    ds.SetRowsToReturn(100);
    AddNamedQueryControls(ds.Params(), QStringLiteral("E2E_ITEMS"), QaView, true);
    ds.Open();
    ASSERT_EQ(Result(ds.Params()), 0) << ErrorText(ds.Params()).toStdString();
    // The server reports the full number of rows although only the first packet has been sent.
    EXPECT_EQ(ds.Params()->ParamByName(QStringLiteral("QUERY_ROWS"))->AsInteger(), ItemRows);
    // Counts the records that have reached the client so far, and gives 0 while there is no list.
    const auto held = [&] { return ds.RudeList() ? ds.RudeList()->Count() : 0; };
    EXPECT_EQ(held(), 100);
    EXPECT_TRUE(ds.OpenQueryOnServer());
    // Every row once, in order; the next packet comes as the cursor reaches the end.
    struct
    {
        // The cursor's row and the number of records the client holds at that moment. Row 100
        // still needs nothing new, row 101 brings the second packet to make 200, and row 201
        // brings the last 50.
        int Row, Held;
        // False from row 201 on: the short third packet ended the result, so nothing is left open
        // on the server.
        bool Open;
    } marks[] = {{100, 100, true}, {101, 200, true}, {200, 200, true}, {201, 250, false}};
    // One index is enough because the marks stand in rising order of rows.
    int row = 0, mark = 0;
    for (; !ds.Eof(); ds.Next()) {
        ++row;
        // Asserted, because after one lost or doubled row every later comparison would fail too.
        ASSERT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), row);
        ASSERT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("položka %1").arg(row));
        if (mark < int(std::size(marks)) && marks[mark].Row == row) {
            EXPECT_EQ(held(), marks[mark].Held) << "at row " << row;
            EXPECT_EQ(ds.OpenQueryOnServer(), marks[mark].Open) << "at row " << row;
            ++mark;
        }
    }
    EXPECT_EQ(row, ItemRows);
    // A mark whose row never came would otherwise be skipped in silence.
    EXPECT_EQ(mark, int(std::size(marks)));
    ds.Close();
}

TEST_F(ServerEndToEnd, CommandQueryInsertsForTheSessionUserAndReturnsTheNewId)
{
    auto c = LoggedIn();
    // The table is empty if no other test has inserted, and MAX is then NULL; COALESCE makes it 0,
    // so that the first id expected is 1.
    const qint64 before = QueryInt(Db(), QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM e2e_notes"));
    // The second insert shows that the returned id belongs to the current command and is not a
    // leftover of the first.
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        TRudeIOExecServerMethod m;
        m.SetRudeClientWire(c->Wire.get());
        AddNamedQueryControls(m.Params(), QStringLiteral("E2E_ITEMS"), QaCreate, false);
        // Starts at a value no inserted row gets, so a parameter the server never filled in cannot
        // look like an id.
        m.Params()->CreateParam(ftInteger, QStringLiteral("QUERY_LASTID"), ptInputOutput)->SetAsInteger(-1);
        m.Params()->CreateParam(ftString, QStringLiteral("TEXT"), ptInput)->SetAsString(QStringLiteral("poznámka %1").arg(i));
        // Whatever the client claims, XXXUID is the session's user.
        m.Params()->CreateParam(ftInteger, QStringLiteral("XXXUID"), ptInput)->SetAsInteger(999);
        m.Execute();
        ASSERT_EQ(Result(m.Params()), 0) << ErrorText(m.Params()).toStdString();
        const qint64 id = m.Params()->ParamByName(QStringLiteral("QUERY_LASTID"))->AsInteger();
        // SQLite gives an INTEGER PRIMARY KEY the largest id plus one. This holds as long as
        // nothing else writes to the table during the test.
        EXPECT_EQ(id, before + i);
        // Read from the database file and not through the server, so the row must be committed by
        // the time the answer arrives.
        EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT TEXT FROM e2e_notes WHERE ID = %1").arg(id)),
                  QStringLiteral("poznámka %1").arg(i));
        // The owner is the id of the logged-in user, not the 999 sent by the client.
        EXPECT_EQ(QueryInt(Db(), QStringLiteral("SELECT OWNER FROM e2e_notes WHERE ID = %1").arg(id)), UserId());
    }
}

TEST_F(ServerEndToEnd, QueryWithoutGrantAnswersTwoAndDoesNothing)
{
    auto c = LoggedIn();
    const qint64 users = QueryInt(Db(), QStringLiteral("SELECT COUNT(*) FROM users"));
    // With no users to begin with, a DELETE that did run could not be told from one that was
    // refused.
    ASSERT_GT(users, 0);
    // A result set.
    {
        TRemoteQuery query(c->Wire.get());
        TRudeIOServerMethodDataSet &ds = query.DS;
        AddNamedQueryControls(ds.Params(), QStringLiteral("E2E_SECRET"), QaView, true);
        // The refusal has to come as a result code in the parameters; an exception from Open
        // counts as a failure of its own.
        try {
            ds.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << "the open should complete with its result code: " << e.Message.toStdString();
        }
        EXPECT_EQ(Result(ds.Params()), 2);
        // The data set may or may not be open after a refusal. If it is, it must not hold rows
        // with the query's column.
        if (ds.Active()) {
            EXPECT_FALSE(ds.FindField(QStringLiteral("password_hash")) && ds.RecordCount() > 0)
                << "rows of the query went out";
            ds.Close();
        }
    }
    // A command.
    {
        TRudeIOExecServerMethod m;
        m.SetRudeClientWire(c->Wire.get());
        // Action 16 of this query is DELETE FROM users, so the count at the end shows whether it
        // ran.
        AddNamedQueryControls(m.Params(), QStringLiteral("E2E_SECRET"), QaCreate, false);
        m.Execute();
        EXPECT_EQ(Result(m.Params()), 2);
    }
    EXPECT_EQ(QueryInt(Db(), QStringLiteral("SELECT COUNT(*) FROM users")), users);
}

TEST_F(ServerEndToEnd, FilterIsCheckedBeforeItReachesTheDatabase)
{
    auto c = LoggedIn();
    const qint64 users = QueryInt(Db(), QStringLiteral("SELECT COUNT(*) FROM users"));
    // Where and Order go into the places marked in E2E_SORTED. The pattern with 1_ matches položka
    // 10 to 19, ten rows; with the underscore escaped it matches none, as no name contains one. ID
    // > 247 leaves 248, 249 and 250, of which the descending sort puts 250 first.
    struct TCase
    {
        const char *Name;
        QString Where, Order;
        int Rows;      // -1: refused
        // A value of 0 leaves the first row unchecked.
        int FirstId;   // of the first row, when the order decides it
    } cases[] = {
        {"plain condition", QStringLiteral(" AND ID <= 3 AND NAME LIKE 'polo%'"), {}, 3, 0},
        {"the grid's functions", QStringLiteral(" AND lower(NAME) LIKE 'položka 1_' AND convert(NAME, 'US7ASCII') LIKE 'polozka%'"),
         {}, 10, 0},
        // Unescaped, the same pattern matches ten rows (above).
        {"escaped wildcard", QStringLiteral(" AND NAME LIKE 'položka 1!_' ESCAPE '!'"), {}, 0, 0},
        {"sort order", QStringLiteral(" AND ID > 247"), QStringLiteral(" ORDER BY NAME DESC"), 3, 250},
        {"second statement", QStringLiteral(" AND ID > 0; DROP TABLE users"), {}, -1, 0},
        {"statement alone", QStringLiteral("; DROP TABLE users"), {}, -1, 0},
        {"comment cuts the rest", QStringLiteral(" AND ID > 0 --"), {}, -1, 0},
        {"sub-select of another table", QStringLiteral(" AND ID IN (SELECT id FROM users)"), {}, -1, 0},
        {"unknown column", QStringLiteral(" AND password_hash IS NOT NULL"), {}, -1, 0},
        {"statement in the order", {}, QStringLiteral(" ORDER BY ID; DROP TABLE users"), -1, 0},
        {"sub-select in the order", {}, QStringLiteral(" ORDER BY (SELECT COUNT(*) FROM users)"), -1, 0},
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        // A new query for each case, so that no filter or error text is carried over from the one
        // before.
        TRemoteQuery query(c->Wire.get());
        TRudeIOServerMethodDataSet &ds = query.DS;
        AddNamedQueryControls(ds.Params(), QStringLiteral("E2E_SORTED"), QaView, true);
        ds.Params()->CreateParam(ftMemo, QStringLiteral("QUERY_WHERE"), ptInput)->SetAsMemo(tc.Where);
        ds.Params()->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput)->SetAsMemo(tc.Order);
        try {
            ds.Open();
        } catch (const Exception &e) {
            ADD_FAILURE() << "the open should complete with its result code: " << e.Message.toStdString();
            // After an exception there is no result to judge, so the remaining checks of this case
            // are left out.
            continue;
        }
        if (tc.Rows >= 0) {
            EXPECT_EQ(Result(ds.Params()), 0) << ErrorText(ds.Params()).toStdString();
            EXPECT_EQ(ds.RecordCount(), tc.Rows);
            if (tc.FirstId > 0 && tc.Rows > 0) {
                ds.First();
                EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsInteger(), tc.FirstId);
            }
        } else {
            EXPECT_NE(Result(ds.Params()), 0);
            // The client needs a text it can show, so a bare error code is not enough.
            EXPECT_FALSE(ErrorText(ds.Params()).trimmed().isEmpty()) << "the refusal needs a reason";
            EXPECT_FALSE(ds.Active() && ds.FindField(QStringLiteral("NAME")) && ds.RecordCount() > 0)
                << "rows of a refused filter";
        }
        ds.Close();
    }
    // Several of the refused texts carry DROP TABLE users; had one been executed, this count could
    // not match.
    EXPECT_EQ(QueryInt(Db(), QStringLiteral("SELECT COUNT(*) FROM users")), users);
    EXPECT_EQ(QueryInt(Db(), QStringLiteral("SELECT COUNT(*) FROM e2e_items")), ItemRows);
}

TEST_F(ServerEndToEnd, GridSortFollowsCzechOrder)
{
    // ch after h, Č after C, Ř after R, Š after S, Ž after Z; an accent decides only between
    // otherwise equal names.
    const QStringList Czech = {
        QStringLiteral("Cibulka"), QStringLiteral("Čapek"), QStringLiteral("Hrubý"), QStringLiteral("Chalupa"),
        QStringLiteral("Ivan"),    QStringLiteral("Kral"),  QStringLiteral("Král"),  QStringLiteral("Kralik"),
        QStringLiteral("Rak"),     QStringLiteral("Řezník"), QStringLiteral("Sova"), QStringLiteral("Šimek"),
        QStringLiteral("Tichý"),   QStringLiteral("Zach"),  QStringLiteral("Žák")};
    // Descending order is the exact mirror because no two of the names sort as equal, not even
    // Kral and Král. The ID at the end of the query's order never has to decide.
    QStringList Reversed(Czech.rbegin(), Czech.rend());
    auto c = LoggedIn();
    const struct
    {
        // Begins with a comma because the query already has ORDER BY NULL in front of the marker.
        // In the last case 2 is the second selected column, NAME.
        const char *Order;
        const QStringList &Expected;
    } cases[] = {
        {" , NAME ASC", Czech},
        {" , NAME DESC", Reversed},
        {" , 2", Czech}, // the column by its position
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.Order);
        TRemoteQuery query(c->Wire.get());
        TRudeIOServerMethodDataSet &ds = query.DS;
        AddNamedQueryControls(ds.Params(), QStringLiteral("E2E_NAMES"), QaView, true);
        ds.Params()->CreateParam(ftMemo, QStringLiteral("QUERY_ORDER"), ptInput)->SetAsMemo(QString::fromLatin1(tc.Order));
        ds.Open();
        ASSERT_EQ(Result(ds.Params()), 0) << ErrorText(ds.Params()).toStdString();
        QStringList Names;
        for (ds.First(); !ds.Eof(); ds.Next())
            Names << ds.FieldByName(QStringLiteral("NAME"))->AsString();
        // Joined into one string, so a failure shows the whole order and not merely the first name
        // out of place.
        EXPECT_EQ(Names.join(u' ').toStdString(), tc.Expected.join(u' ').toStdString());
        ds.Close();
    }
}

TEST_F(ServerEndToEnd, StoreTakesAndGivesBackALargeFileInParts)
{
    auto c = LoggedIn();
    // The 3000000 bytes make two full parts and a last one of 902848, so a short final part is
    // covered in both directions.
    constexpr int Part = 1048576;
    QByteArray content(3000000, Qt::Uninitialized);
    // A fixed seed gives the same content in each run, so a failure can be repeated. Bytes over
    // the whole range show up text conversion on the way.
    QRandomGenerator gen(19);
    for (char &b : content)
        b = char(gen.bounded(256));
    const QString folder = QStringLiteral("\\9\\1\\");
    // A name beyond ASCII, so its encoding has to survive the create, write, list and read calls
    // alike.
    const QString name = QStringLiteral("příloha.bin");

    // The file is created first with its full size; the parts are then written into it at their
    // offsets.
    TDirCall r = DirCall(c->Wire.get(), StoreRoot, QStringLiteral("CREATEFILE"), name, folder, {},
                         {{QStringLiteral("DIR_FILESIZE"), content.size()}});
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    for (int offset = 0; offset < content.size(); offset += Part) {
        // Near the end mid returns what is left, so the last part needs no length of its own.
        r = DirCall(c->Wire.get(), StoreRoot, QStringLiteral("WRITEPART"), name, folder, content.mid(offset, Part),
                    {{QStringLiteral("DIR_WRITEOFFSET"), offset}});
        ASSERT_EQ(r.Result, 0) << "part at " << offset << ": " << r.Error.toStdString();
    }
    // The listing is the server's own account of the size, checked before anything is read back.
    r = DirCall(c->Wire.get(), StoreRoot, QStringLiteral("DIR"), QStringLiteral("*.*"), folder);
    ASSERT_EQ(r.Result, 0) << r.Error.toStdString();
    EXPECT_EQ(ListedSize(r.Text, name), content.size()) << r.Text.left(500).toStdString();

    QByteArray back;
    for (int offset = 0; offset < content.size(); offset += Part) {
        // The requested length must not reach past the end: at offset 2097152 it is 902848 instead
        // of a full part.
        const int len = std::min(Part, int(content.size()) - offset);
        r = DirCall(c->Wire.get(), StoreRoot, QStringLiteral("READPART"), name, folder, {},
                    {{QStringLiteral("DIR_READOFFSET"), offset}, {QStringLiteral("DIR_READLEN"), len}});
        ASSERT_EQ(r.Result, 0) << "part at " << offset << ": " << r.Error.toStdString();
        ASSERT_EQ(r.Data.size(), len) << "part at " << offset;
        back += r.Data;
    }
    // Compared as a truth value, because EXPECT_EQ would print both arrays of three million bytes
    // on a failure.
    EXPECT_TRUE(back == content) << "the file came back changed";
}

TEST_F(ServerEndToEnd, StoreRefusesPathsOutsideItsRootsAndRootsWithoutGrant)
{
    auto c = LoggedIn();
    // Where ../x would end up if it were resolved against the server's folder.
    const QString above = QDir(Server->Folder()).absoluteFilePath(QStringLiteral("../x"));
    // The folder above does not belong to the test and may already hold an x, so its state before
    // and after is compared.
    const bool aboveBefore = QFileInfo::exists(above);
    struct TCase
    {
        const char *Name;
        // The file meant is called x in each case, so one search at the end can find whatever a
        // write left anywhere under the server's folder.
        QString Root, FileName, Folder;
    } cases[] = {
        {"parent in the name", StoreRoot, QStringLiteral("../x"), QString()},
        {"parents in the name", StoreRoot, QStringLiteral("..\\..\\x"), QStringLiteral("\\")},
        {"parents in the folder", StoreRoot, QStringLiteral("x"), QStringLiteral("\\..\\..\\")},
        {"parent folder with slashes", StoreRoot, QStringLiteral("x"), QStringLiteral("../..")},
        {"absolute name", StoreRoot, Server->Folder() + QStringLiteral("/x"), QString()},
        {"absolute folder", StoreRoot, QStringLiteral("x"), Server->Folder()},
        {"root as a path", QStringLiteral("../ZephroTest"), QStringLiteral("x"), QString()},
        {"root without a grant", QStringLiteral("soubor_fs"), QStringLiteral("x"), QStringLiteral("\\1\\")},
        {"unknown root", QStringLiteral("jinde"), QStringLiteral("x"), QString()},
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.Name);
        // WRITE could leave a file outside the root and READ could give one away, so each path is
        // tried with both.
        for (const char *action : {"WRITE", "READ"}) {
            SCOPED_TRACE(action);
            const TDirCall r = DirCall(c->Wire.get(), tc.Root, QString::fromLatin1(action), tc.FileName, tc.Folder,
                                       QByteArray("nepatří sem"));
            EXPECT_NE(r.Result, 0);
            EXPECT_FALSE(r.Error.trimmed().isEmpty()) << "the refusal needs a reason";
        }
    }
    EXPECT_EQ(QFileInfo::exists(above), aboveBefore);
    // Nothing named x anywhere in the server's folder, the store included.
    QDirIterator it(Server->Folder(), QDir::Files, QDirIterator::Subdirectories);
    // Goes through all subfolders, so a path that was bent back into the store instead of being
    // refused is found as well.
    while (it.hasNext())
        EXPECT_NE(QFileInfo(it.next()).fileName(), QStringLiteral("x")) << it.filePath().toStdString();
}

TEST_F(ServerEndToEnd, ConnectionWithoutCredentialsRunsNoQueries)
{
    // The server search signs on without a name; such a connection may ask its questions only.
    const QString countNotes = QStringLiteral("SELECT COUNT(*) FROM e2e_notes");
    const qint64 notes = QueryInt(Db(), countNotes);
    TClient c(*Server, QString(), QString());
    // The result is ignored on purpose: whether such a connection counts as logged in is not
    // decided here, just that it cannot run queries.
    c.Login();
    {
        TRudeIOExecServerMethod m;
        m.SetRudeClientWire(c.Wire.get());
        AddNamedQueryControls(m.Params(), QStringLiteral("E2E_ITEMS"), QaCreate, false);
        m.Params()->CreateParam(ftString, QStringLiteral("TEXT"), ptInput)->SetAsString(QStringLiteral("anonym"));
        // A result code and an exception are both accepted as a refusal, since the server may
        // answer or drop the connection.
        bool refused = false;
        try {
            m.Execute();
            refused = Result(m.Params()) != 0;
        } catch (const Exception &) {
            refused = true;
        }
        EXPECT_TRUE(refused) << "a command ran without a login";
    }
    {
        TRemoteQuery query(c.Wire.get());
        AddNamedQueryControls(query.DS.Params(), QStringLiteral("E2E_ITEMS"), QaView, true);
        bool refused = false;
        try {
            query.DS.Open();
            // An error code alone is not enough: the answer must also carry no rows.
            refused = Result(query.DS.Params()) != 0 && query.DS.RecordCount() == 0;
        } catch (const Exception &) {
            refused = true;
        }
        EXPECT_TRUE(refused) << "rows went out without a login";
    }
    // The database is asked too, as a command could have run in spite of the refusal the client
    // saw.
    EXPECT_EQ(QueryInt(Db(), countNotes), notes);
}

TEST_F(ServerEndToEnd, TrialConnectionGetsItsCodedAnswers)
{
    // The login dialog's trial wire: TLS, zlib, no credentials.
    TRudeIOClientLeanWire wire;
    wire.SetAddress(Server->Address());
    wire.SetPort(Server->Port());
    wire.SetUseSSL(true);
    wire.ClientSocket()->SetSSLCAFile(Server->CaCert().toLocal8Bit());
    wire.SetCompression(acRudeZLib);
    wire.SetZlibCompressLevel(TZlibCompressLevel(9));
    // Kept by message id, so the answers may arrive in any order.
    std::map<std::int32_t, QString> answers;
    wire.OnCodedMessage = [&](TObject *, std::int32_t Id, const QString &Msg) { answers[Id] = Msg; };
    wire.SetActive(true);
    ASSERT_TRUE(wire.Active()) << Server->Log().toStdString();
    for (std::int32_t id : {1012, 1002, 1001})
        wire.SendCodedMessage(id, QByteArray());
    // The map's size counts different ids, so an answer that came twice does not end the wait
    // early.
    EXPECT_TRUE(PumpUntil([&] { return answers.size() >= 3; })) << Server->Log().toStdString();
    // The count is asked first because reading a missing id with square brackets would insert an
    // empty answer.
    ASSERT_EQ(answers.count(1012), 1u);
    EXPECT_EQ(answers[1012], QStringLiteral("1")) << "the database is open";
    ASSERT_EQ(answers.count(1001), 1u);
    EXPECT_EQ(answers[1001], Server->Options().ClientVersion);
    // How the server counts its users is its own; the client ranks servers by the number.
    ASSERT_EQ(answers.count(1002), 1u);
    bool number = false;
    EXPECT_GE(answers[1002].toInt(&number), 0);
    // For text that is no number toInt returns 0, which passes the comparison above; this flag is
    // what catches it.
    EXPECT_TRUE(number) << answers[1002].toStdString();
    wire.SetActive(false);
}

// A connection whose TLS handshake fails never gets in, and the server's log tells of it: the
// peer's address and port and the library's reason.
TEST_F(ServerEndToEnd, FailedHandshakeIsLoggedWithItsPeer)
{
    // A bare socket, because the client's wire would begin a proper handshake.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // Closes the descriptor on every way out, including the returns hidden in the ASSERTs below.
    const zptest::TScopeExit closeIt([fd] { ::close(fd); });
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Server->Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    // The port of this end is the peer's port as the server sees it. Having it in the expected
    // text keeps the log lines of other connections from matching.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len), 0);
    // A plain frame, no TLS record.
    const QByteArray frame(34, '\0');
    // If the server has already closed the connection, the flag turns a SIGPIPE that would end the
    // test program into an error return.
    ASSERT_EQ(::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL), frame.size());
    const QByteArray note =
        QStringLiteral("TLS handshake with 127.0.0.1:%1 failed: ").arg(ntohs(local.sin_port)).toUtf8();
    EXPECT_TRUE(PumpUntil([&] { return Server->Log().contains(note); })) << Server->Log().toStdString();
    const QByteArray log = Server->Log();
    const qsizetype at = log.indexOf(note);
    ASSERT_GE(at, 0);
    // Cut down to the one line, so that the reason has to belong to this peer and not to a later
    // entry.
    const QByteArray line = log.mid(at, log.indexOf('\n', at) - at);
    EXPECT_TRUE(line.contains("wrong version number")) << line.toStdString();
}

// A port probe (the demo script waiting for the server, the client's server search) connects and
// closes before any TLS record: the log tells it as an information line with the peer, never as a
// failed handshake warning.
TEST_F(ServerEndToEnd, AConnectionClosedBeforeItsHandshakeIsAnInformationLine)
{
    // Declared outside the block because the port is needed after the socket has been closed.
    sockaddr_in local{};
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        // The close at the end of this block is the event under test, so the address has to be
        // read before it.
        const zptest::TScopeExit closeIt([fd] { ::close(fd); });
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(Server->Port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        socklen_t len = sizeof local;
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len), 0);
    }
    const QByteArray peer = QStringLiteral("127.0.0.1:%1").arg(ntohs(local.sin_port)).toUtf8();
    EXPECT_TRUE(PumpUntil([&] { return Server->Log().contains(peer); })) << Server->Log().toStdString();
    const QByteArray log = Server->Log();
    const qsizetype at = log.indexOf(peer);
    ASSERT_GE(at, 0);
    // The level may stand in front of the peer, so the line is taken from its beginning. On the
    // log's first line lastIndexOf gives -1, which makes the start 0.
    const qsizetype from = log.lastIndexOf('\n', at) + 1;
    const QByteArray line = log.mid(from, log.indexOf('\n', at) - from);
    EXPECT_TRUE(line.contains("closed before its TLS handshake")) << line.toStdString();
    EXPECT_FALSE(line.contains("WARN") || line.contains("warn")) << line.toStdString();
}

// ---- servers of their own ----

// Whether the process is stopped (its state in /proc: T). A stop signal is only pending until one
// of the process's threads takes it; on a busy machine that has been seen to take a while, and a
// request sent meanwhile is answered.
bool ProcessStopped(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(Pid));
    // A process that is gone has no such file and counts as not stopped.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    const qsizetype end = stat.lastIndexOf(')'); // the name may hold anything, itself in brackets
    // The state letter follows the closing bracket and a blank: in 1234 (zephro) T 1 the bracket
    // is at 12 and the T at 14. The length check keeps a truncated text from being read past its
    // end.
    return end > 0 && stat.size() > end + 2 && stat.at(end + 2) == 'T';
}

TEST(ServerProcess, KilledServerEndsTheFetchWithADisconnect)
{
    // In the first case the server is dead before the next packet is requested; in the second the
    // request is out and its answer never comes.
    enum TWhen { BetweenPackets, DuringARequest };
    for (TWhen when : {BetweenPackets, DuringARequest}) {
        SCOPED_TRACE(when == BetweenPackets ? "between packets" : "during a request");
        // Each round kills its server, so it needs one of its own and cannot use the suite's.
        TZephroServerFixture server(ServerOptions());
        ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
        TClient c(server, server.Options().Login, server.Options().Password);
        ASSERT_TRUE(c.Login()) << server.Log().toStdString();
        TRemoteQuery query(c.Wire.get());
        TRudeIOServerMethodDataSet &ds = query.DS;
        ds.SetOptions(TRudeDataSetOptionSet{soPackets});
        ds.SetRowsToReturn(100);
        AddNamedQueryControls(ds.Params(), QStringLiteral("E2E_ITEMS"), QaView, true);
        ds.Open();
        ASSERT_EQ(Result(ds.Params()), 0) << ErrorText(ds.Params()).toStdString();
        // With 100 of 250 rows held and the query still open, moving on must go back to the
        // server. Otherwise the fetch could end from memory and prove nothing.
        ASSERT_TRUE(ds.OpenQueryOnServer());

        // Time stands still on this clock: the reply's time-out cannot end the fetch, only the
        // server's death can.
        TManualClock clock;
        // Put in place after login and open, so that those still ran on normal time.
        TClockGuard clockGuard(clock);
        const std::uint64_t start = GetTickCount64();
        // A stopped server takes the packet request and never answers until it is killed.
        if (when == BetweenPackets)
            server.Kill();
        else {
            // SIGSTOP cannot be caught or ignored. The system keeps the connection open for the
            // stopped process, so the client sees no disconnect until the kill.
            ASSERT_EQ(::kill(pid_t(server.Pid()), SIGSTOP), 0);
            ASSERT_TRUE(PumpUntil([&] { return ProcessStopped(server.Pid()); })) << "the server did not stop";
        }
        // Runs on a thread of its own, so that the test can notice a fetch that hangs. It returns
        // true if an exception ended it and false if it ran through the rows.
        auto fetch = std::async(std::launch::async, [&ds] {
            try {
                for (int i = 0; i < ItemRows && !ds.Eof(); ++i)
                    ds.Next();
            } catch (const Exception &) {
                return true;
            }
            return false;
        });
        const auto ended = [&] {
            // After get the future is no longer valid and must not be waited on, so that state
            // counts as ended as well.
            return !fetch.valid() || fetch.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        // However the test ends, the fetch ends before the clock goes.
        const zptest::TScopeExit release([&] {
            if (server.Running())
                server.Kill();
            zptest::ReleaseUntil(ended, [&] { clock.Advance(100000000); });
        });
        if (when == DuringARequest) {
            // Here the wait is meant to run out: a fetch that ended within it did not depend on
            // the server's answer.
            EXPECT_FALSE(PumpUntil(ended, 500)) << "the request did not wait for the stopped server";
            server.Kill();
        }
        // Asserted: waiting for the fetch's result while it still waits would outlast the clock's release.
        ASSERT_TRUE(PumpUntil(ended)) << "the fetch hangs after the server died";
        EXPECT_TRUE(fetch.get()) << "the fetch went on without a server";
        // Nothing has moved the clock up to this point, so an unchanged time shows that the loss
        // of the connection ended the fetch.
        EXPECT_EQ(GetTickCount64(), start) << "ended by its time-out";
        // The event may come after the exception in the fetching thread, so it is waited for.
        EXPECT_TRUE(PumpUntil([&] { return c.Disconnects.load() > 0; })) << "no disconnect event";
        EXPECT_FALSE(c.Wire->Active());
    }
}

TEST(ServerProcess, KerberosLoginMapsThePrincipalToItsUser)
{
    TKdcFixture kdc;
    ASSERT_TRUE(kdc.Ok()) << kdc.Error().toStdString();
    const QString service = QStringLiteral("zephro/localhost");
    ASSERT_TRUE(kdc.AddUser(QStringLiteral("alice"), QStringLiteral("alice-heslo-1"))) << kdc.Error().toStdString();
    ASSERT_TRUE(kdc.AddUser(QStringLiteral("bob"), QStringLiteral("bob-heslo-1"))) << kdc.Error().toStdString();
    ASSERT_TRUE(kdc.AddService(service)) << kdc.Error().toStdString();
    // The server's keytab holds its own key only: a ticket for another service must not get in.
    const QString keytab = kdc.Folder() + QStringLiteral("/zephro-server.keytab");
    // Copied before the second service is added, so the copy cannot contain that service's key.
    // Moving the AddService call above this line would undo the third case.
    ASSERT_TRUE(QFile::copy(kdc.Folder() + QStringLiteral("/service.keytab"), keytab));
    const QString other = QStringLiteral("jina/localhost");
    ASSERT_TRUE(kdc.AddService(other)) << kdc.Error().toStdString();

    TZephroServerFixture::TOptions o;
    // Only alice is named as the server's user. Bob exists in the KDC alone, which is what his
    // case relies on.
    o.Login = QStringLiteral("alice");
    o.Password = QStringLiteral("nepouzite-heslo-1");
    o.Keytab = keytab;
    TZephroServerFixture server(o);
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();

    struct TCase
    {
        const char *Principal;
        QString Service;
        bool Verified;
    } cases[] = {
        {"alice", service, true},
        {"bob", service, false},  // a ticket, but no user of that name
        {"alice", other, false},  // a ticket the server's key cannot open
    };
    for (const TCase &tc : cases) {
        SCOPED_TRACE(std::string(tc.Principal) + " for " + tc.Service.toStdString());
        const QString name = QString::fromLatin1(tc.Principal);
        // Gets the tickets of the principal under test; the client itself is given a name and an
        // empty password.
        ASSERT_TRUE(kdc.Kinit(name)) << kdc.Error().toStdString();
        TClient c(server, name, QString());
        c.Wire->SetLoginMode(lmKerberos);
        // Names the service the ticket is requested for, so the third case brings a valid ticket
        // made for another key.
        c.Wire->SetKerberosTargetServiceName(tc.Service + QStringLiteral("@") + QLatin1String(TKdcFixture::Realm));
        EXPECT_EQ(c.Login(), tc.Verified) << server.Log().toStdString();
        // As with passwords, a refusal has to be an answer from the server and not a wait that ran
        // out.
        ASSERT_TRUE(c.Verdict.has_value()) << "no login answer\n" << server.Log().toStdString();
        // Drops the tickets, so the next case cannot log in with those of this one.
        kdc.Kdestroy();
    }
}

} // namespace
