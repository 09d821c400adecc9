// The server database: schema, password hashes (checked against Python's PBKDF2) and user accounts.
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/Passwords.h"
#include "server/Users.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <thread>
#include <vector>

using namespace zs;

namespace {

// Gives each test its own new database file with the current schema. Db is declared after Dir, so
// the connection closes before the directory is removed.
struct TDbFixture : ::testing::Test
{
    QTemporaryDir Dir;
    QString Path;
    std::unique_ptr<TDatabase> Db;

    void SetUp() override
    {
        // A fatal failure here returns from SetUp, and the test body is then not run, so no test
        // meets a null Db.
        ASSERT_TRUE(Dir.isValid());
        Path = Dir.filePath(QStringLiteral("server.db"));
        // The second argument lets Open create the file. Without it a missing file is an error, as
        // OpenAndSchemaFailuresAreClear shows.
        Db = TDatabase::Open(Path, true);
        Db->InitSchema();
    }

    // Returns the first column of the first row, or -1 if there is no row. A count(*) query always
    // gives a row, so -1 cannot be mistaken for a count.
    qint64 Scalar(const QString &Sql)
    {
        TStatement st(*Db, Sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }
};

} // namespace

TEST_F(TDbFixture, SchemaIsIdempotentAndKeepsData)
{
    const qint64 id = AddUser(*Db, QStringLiteral("novak"), QStringLiteral("heslo"), QStringLiteral("Jan Novák"));
    // Runs over a schema that already holds a user, first on the same connection and then on a
    // second one to the same file. The user must keep its id both times.
    Db->InitSchema();
    auto again = TDatabase::Open(Path);
    again->InitSchema();
    EXPECT_EQ(CountUsers(*again), 1);
    EXPECT_EQ(FindUser(*again, QStringLiteral("novak"))->Id, id);
    EXPECT_EQ(Scalar(QStringLiteral("PRAGMA user_version")), cSchemaVersion);
    for (const char *table : {"users", "named_queries", "query_grants"})
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                             .arg(QLatin1String(table))),
                  1)
            << table;
    // SQLite keeps this setting per connection and not in the file, so it has to be switched on
    // each time a database is opened.
    EXPECT_EQ(Scalar(QStringLiteral("PRAGMA foreign_keys")), 1);
    EXPECT_TRUE(Db->IsHealthy());
}

// A new database holds password hashes: only its owner may read it.
TEST(TDbSchema, ANewDatabaseIsItsOwnersAlone)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("new.db"));
    auto Db = TDatabase::Open(Path, true);
    Db->InitSchema();
    // On Unix Qt reports the owner's rights twice, as Owner and as User for the current user. Both
    // pairs together therefore mean read and write for the owner and nothing for group or others.
    EXPECT_EQ(QFile::permissions(Path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser);
}

// Sessions that open one new file at the same moment (the records service's store at the first
// requests) each get it in WAL mode, however their switches to WAL meet.
TEST(TDbSchema, ConnectionsOpeningANewFileTogetherAllGetIt)
{
    // The clash depends on timing and may not show in one attempt, so it is tried 20 times, each
    // with a new file.
    for (int Round = 0; Round < 20; ++Round) {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("together.db"));
        constexpr int cSessions = 6;
        // Sized before the threads start, and each thread writes only its own element, so no lock
        // is needed. The elements are read after the inner block has joined all threads.
        std::vector<QString> Failures(cSessions);
        std::vector<QString> Modes(cSessions);
        {
            std::vector<std::jthread> Sessions; // joined when the block ends, also on a failed check
            // The index is captured by value because the loop goes on changing it while the
            // threads run. The rest is captured by reference and outlives the threads.
            for (int s = 0; s < cSessions; ++s)
                Sessions.emplace_back([&, s] {
                    // An exception that left the thread function would end the whole program, so
                    // its message is kept and checked in the main thread.
                    try {
                        auto Db = TDatabase::Open(Path, true);
                        TStatement Mode(*Db, QStringLiteral("PRAGMA journal_mode"));
                        Modes[size_t(s)] = Mode.Step() ? Mode.ColumnText(0) : QString();
                    } catch (const Exception &E) {
                        Failures[size_t(s)] = E.Message;
                    }
                });
        }
        for (int s = 0; s < cSessions; ++s) {
            EXPECT_TRUE(Failures[size_t(s)].isEmpty()) << Round << ": " << Failures[size_t(s)].toStdString();
            EXPECT_EQ(Modes[size_t(s)], QStringLiteral("wal")) << Round;
        }
    }
}

TEST(TDbSchema, ADatabaseOfSchemaOneGainsTheNewColumns)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("old.db"));
    {
        // Builds the old tables by hand, without the columns one_time_password and writes. The
        // version number of 1 tells InitSchema where to begin. The block closes this connection
        // before the file is opened again.
        auto Db = TDatabase::Open(Path, true);
        Db->Exec(QStringLiteral(
            "CREATE TABLE users (id INTEGER PRIMARY KEY, login TEXT UNIQUE NOT NULL COLLATE NOCASE, password_hash TEXT, "
            "descr TEXT, descr_pr TEXT, person_id INTEGER);"
            "CREATE TABLE named_queries (name TEXT NOT NULL COLLATE NOCASE, action INTEGER NOT NULL, sql TEXT NOT NULL, "
            "PRIMARY KEY (name, action));"
            "INSERT INTO users (login) VALUES ('novak');"
            "INSERT INTO named_queries VALUES ('Q', 64, 'SELECT 1');"
            "PRAGMA user_version = 1;"));
    }
    auto Db = TDatabase::Open(Path);
    Db->InitSchema();
    // Both tables hold one row, so the join without a condition gives exactly one row, with both
    // new columns in it. The old rows must have received 0 as their value.
    TStatement St(*Db, QStringLiteral("SELECT u.one_time_password, q.writes FROM users u, named_queries q"));
    ASSERT_TRUE(St.Step());
    EXPECT_EQ(St.ColumnInt(0), 0);
    EXPECT_EQ(St.ColumnInt(1), 0);
    TStatement V(*Db, QStringLiteral("PRAGMA user_version"));
    ASSERT_TRUE(V.Step());
    EXPECT_EQ(V.ColumnInt(0), cSchemaVersion);
}

TEST_F(TDbFixture, OpenAndSchemaFailuresAreClear)
{
    EXPECT_THROW(TDatabase::Open(Dir.filePath(QStringLiteral("missing.db"))), EDatabase);
    // A failed Open must not leave an empty file behind, or the next attempt would find a database
    // without tables.
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("missing.db"))));
    // SQLite itself accepts an empty name and opens a temporary database that is lost on closing,
    // so the refusal has to come from Open.
    EXPECT_THROW(TDatabase::Open(QString()), EDatabase);

    // A database from a newer server is not touched.
    Db->Exec(QStringLiteral("PRAGMA user_version = 99"));
    EXPECT_THROW(Db->InitSchema(), EDatabase);
    // The refusal has to come before the version is written; otherwise the newer database would be
    // marked as an older one.
    EXPECT_EQ(Scalar(QStringLiteral("PRAGMA user_version")), 99);

    try {
        Db->Exec(QStringLiteral("SELECT * FROM no_such_table"));
        FAIL();
    } catch (const EDatabase &e) {
        // The message has to name the cause, here the missing table, but not the directory where
        // the database lies.
        EXPECT_TRUE(e.Message.contains(QLatin1String("no_such_table"))) << e.Message.toStdString();
        EXPECT_FALSE(e.Message.contains(Dir.path()));
    }
}

// A write transaction keeps what it committed; one left by an exception, or whose COMMIT failed, is
// rolled back and leaves the connection free for the next one.
TEST_F(TDbFixture, ATransactionCommitsOrRollsBackAndNeverStaysOpen)
{
    // The reference is deferred, so a row in c without its parent passes the INSERT and is refused
    // only at COMMIT. That makes a failing COMMIT possible below.
    Db->Exec(QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY);"
                            "CREATE TABLE c (p_id INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"));
    {
        TTransaction Tr(*Db);
        Db->Exec(QStringLiteral("INSERT INTO p VALUES (1)"));
        Tr.Commit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM p")), 1);

    // SQLite undoes only the statement that breaks the key, so row 2 would still be pending. The
    // exception skips Commit and destroys Tr, which rolls row 2 back, and the count stays 1.
    EXPECT_THROW(
        {
            TTransaction Tr(*Db);
            Db->Exec(QStringLiteral("INSERT INTO p VALUES (2)"));
            Db->Exec(QStringLiteral("INSERT INTO p VALUES (1)")); // taken
            Tr.Commit();
        },
        EDatabase);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM p")), 1);

    // A deferred foreign key fails the COMMIT itself, which leaves SQLite's transaction open.
    EXPECT_THROW(
        {
            TTransaction Tr(*Db);
            Db->Exec(QStringLiteral("INSERT INTO c VALUES (7)"));
            Tr.Commit();
        },
        EDatabase);
    // The row with parent 7 is gone, so the rollback also happens when Commit was called but
    // failed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM c")), 0);
    {
        TTransaction Tr(*Db); // would throw "cannot start a transaction within a transaction"
        // Parent 1 was committed in the first block, so this time the deferred check passes.
        Db->Exec(QStringLiteral("INSERT INTO c VALUES (1)"));
        Tr.Commit();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM c")), 1);
}

TEST(Passwords, HashFormatMatchesIndependentPbkdf2)
{
    // The accented letters make the encoding matter: the hash agrees with Python's only if both
    // sides derive it from the UTF-8 bytes.
    const QString password = QStringLiteral("Příliš žluťoučký kůň");
    const QByteArray stored = HashPassword(password);
    // The stored form is scheme, count, salt and hash. Base64 has no dollar sign, so the split
    // cannot cut through the salt or the hash.
    const QList<QByteArray> parts = stored.split('$');
    ASSERT_EQ(parts.size(), 4) << stored.toStdString();
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_GE(parts[1].toInt(), 100000);
    EXPECT_EQ(QByteArray::fromBase64(parts[2]).size(), 16);
    // 32 bytes is the full output of SHA-256, which is also the length Python derives when none is
    // given.
    EXPECT_EQ(QByteArray::fromBase64(parts[3]).size(), 32);

    // Python's hashlib computes the same derivation from the stored salt and count.
    QProcess py;
    // The values go in as separate arguments without a shell, so nothing in the password needs
    // quoting. The script expects password, salt and count, hence part 2 before part 1.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import hashlib,base64,sys;"
                             "print(base64.b64encode(hashlib.pbkdf2_hmac('sha256',sys.argv[1].encode(),"
                             "base64.b64decode(sys.argv[2]),int(sys.argv[3]))).decode())"),
              password, QString::fromLatin1(parts[2]), QString::fromLatin1(parts[1])});
    // Also false when the interpreter cannot be started, so the test fails on a machine without
    // Python at this path.
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), parts[3]);
}

TEST(Passwords, VerifyAcceptsOnlyTheRightPasswordAndWellFormedHashes)
{
    const QByteArray stored = HashPassword(QStringLiteral("tajne"));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("tajne"), stored));
    EXPECT_NE(HashPassword(QStringLiteral("tajne")), stored) << "salt must differ";

    // Most cases below are built from the parts of one valid hash with a single part altered, so a
    // refusal can be traced to that part.
    const QList<QByteArray> p = stored.split('$');
    struct
    {
        const char *What;
        QString Password;
        QByteArray Stored;
    } cases[] = {
        {"wrong password", QStringLiteral("tajnE"), stored},
        {"empty password", QString(), stored},
        {"empty stored", QStringLiteral("tajne"), QByteArray()},
        {"plain text stored", QStringLiteral("tajne"), QByteArray("tajne")},
        {"other scheme", QStringLiteral("tajne"), "pbkdf2-sha1$" + p[1] + '$' + p[2] + '$' + p[3]},
        {"count changed", QStringLiteral("tajne"), p[0] + "$120001$" + p[2] + '$' + p[3]},
        {"count too small", QStringLiteral("tajne"), p[0] + "$1$" + p[2] + '$' + p[3]},
        {"count not a number", QStringLiteral("tajne"), p[0] + "$x$" + p[2] + '$' + p[3]},
        {"bad base64", QStringLiteral("tajne"), p[0] + '$' + p[1] + "$!!$" + p[3]},
        {"short hash", QStringLiteral("tajne"), p[0] + '$' + p[1] + '$' + p[2] + "$AAAA"},
        {"extra part", QStringLiteral("tajne"), stored + "$x"},
    };
    // Malformed values must give false and not an exception. "AAAA", for example, is valid base64
    // but decodes to three bytes instead of 32.
    for (const auto &c : cases)
        EXPECT_FALSE(VerifyPassword(c.Password, c.Stored)) << c.What;
}

TEST_F(TDbFixture, UsersAddCheckAndFind)
{
    const qint64 id = AddUser(*Db, QStringLiteral("novak"), QStringLiteral("heslo1"), QStringLiteral("Jan Novák"));
    EXPECT_GT(id, 0);
    TStatement st(*Db, QStringLiteral("SELECT password_hash FROM users WHERE id = ?1"));
    st.Bind(1, id);
    ASSERT_TRUE(st.Step());
    // Reads the column directly, past the user functions, to see that the password is not stored
    // in readable form.
    EXPECT_FALSE(st.ColumnText(0).contains(QLatin1String("heslo1")));

    struct
    {
        const char *What;
        QString Login, Password;
        bool Ok;
    } logins[] = {
        {"right", QStringLiteral("novak"), QStringLiteral("heslo1"), true},
        {"login case", QStringLiteral("NOVAK"), QStringLiteral("heslo1"), true},
        {"wrong password", QStringLiteral("novak"), QStringLiteral("heslo2"), false},
        {"unknown login", QStringLiteral("svoboda"), QStringLiteral("heslo1"), false},
        {"empty login", QString(), QStringLiteral("heslo1"), false},
    };
    for (const auto &c : logins) {
        const auto user = CheckLogin(*Db, c.Login, c.Password);
        // A fatal check, so a login that wrongly succeeds or fails ends the test here. The user is
        // looked at only in the cases that succeed.
        ASSERT_EQ(user.has_value(), c.Ok) << c.What;
        if (user) {
            EXPECT_EQ(user->Id, id);
            // The login comes back as stored, also when it was typed as "NOVAK".
            EXPECT_EQ(user->Login, QStringLiteral("novak"));
            EXPECT_EQ(user->Descr, QStringLiteral("Jan Novák"));
            EXPECT_EQ(user->PersonId, 0) << "linked to no person unless told";
        }
    }

    // The realm after the at sign is ignored in the search. With nothing before the sign, no login
    // is left and no user is found.
    EXPECT_EQ(FindUser(*Db, QStringLiteral("novak@ZEPHRO.TEST"))->Id, id);
    EXPECT_FALSE(FindUser(*Db, QStringLiteral("@ZEPHRO.TEST")));
    EXPECT_FALSE(FindUser(*Db, QStringLiteral("svoboda")));
}

// A person number names a user only through an explicit link, one user per person.
TEST_F(TDbFixture, UsersAreLinkedToPersonsOnlyWhenTold)
{
    const qint64 novak = AddUser(*Db, QStringLiteral("novak"), QStringLiteral("heslo"), QString());
    const qint64 svoboda = AddUser(*Db, QStringLiteral("svoboda"), QStringLiteral("heslo"), QString(), 4711);
    EXPECT_FALSE(FindUserByPerson(*Db, novak)) << "a row id is no person";
    // 0 stands for no person, so it must not find the users that have no link.
    EXPECT_FALSE(FindUserByPerson(*Db, 0));
    EXPECT_EQ(FindUserByPerson(*Db, 4711)->Id, svoboda);

    // The login is matched without regard to case here as well, and the call sets the link and the
    // description together.
    SetUser(*Db, QStringLiteral("NOVAK"), 815, QStringLiteral("Jan Novák"));
    EXPECT_EQ(FindUserByPerson(*Db, 815)->Id, novak);
    EXPECT_EQ(FindUser(*Db, QStringLiteral("novak"))->Descr, QStringLiteral("Jan Novák"));
    // One person, one user; an unknown login and a person number below 1 are refused.
    EXPECT_THROW(SetUser(*Db, QStringLiteral("novak"), 4711, std::nullopt), EUsers);
    EXPECT_THROW(AddUser(*Db, QStringLiteral("dvorak"), QStringLiteral("heslo"), QString(), 4711), EUsers);
    EXPECT_THROW(AddUser(*Db, QStringLiteral("dvorak"), QStringLiteral("heslo"), QString(), -3), EUsers);
    EXPECT_THROW(SetUser(*Db, QStringLiteral("nikdo"), 1, std::nullopt), EUsers);
    // The refused attempts must leave the link that was there before.
    EXPECT_EQ(FindUserByPerson(*Db, 815)->Id, novak);
    // Linked to no person again.
    SetUser(*Db, QStringLiteral("novak"), 0, std::nullopt);
    // Setting the person to 0 removes the link, and the number no longer finds anyone.
    EXPECT_FALSE(FindUserByPerson(*Db, 815));
}

// Schema 2 linked each user to the person of its own row id; the upgrade undoes those links and
// keeps the others.
TEST_F(TDbFixture, TheUpgradeDropsTheLinksToTheRowId)
{
    const qint64 novak = AddUser(*Db, QStringLiteral("novak"), QStringLiteral("heslo"), QString());
    AddUser(*Db, QStringLiteral("svoboda"), QStringLiteral("heslo"), QString(), 4711);
    // Recreates the state of schema 2: novak is linked to its own row id, and the version is set
    // back so that InitSchema runs the upgrade. The link to 4711 differs from svoboda's row id and
    // has to survive.
    Db->Exec(QStringLiteral("UPDATE users SET person_id = id WHERE login = 'novak'; PRAGMA user_version = 2"));
    Db->InitSchema();
    EXPECT_FALSE(FindUserByPerson(*Db, novak));
    EXPECT_EQ(FindUserByPerson(*Db, 4711)->Login, QStringLiteral("svoboda"));
}

TEST_F(TDbFixture, UsersRefuseDuplicatesAndEmptyValues)
{
    AddUser(*Db, QStringLiteral("novak"), QStringLiteral("heslo"), QString());
    // Logins are compared without surrounding blanks and without regard to case, so the first
    // three cases all collide with "novak". An at sign is refused because FindUser takes what
    // follows it for a realm.
    struct
    {
        const char *What;
        QString Login, Password;
    } bad[] = {
        {"duplicate", QStringLiteral("novak"), QStringLiteral("jine")},
        {"duplicate in other case", QStringLiteral("Novak"), QStringLiteral("jine")},
        {"duplicate with blanks", QStringLiteral(" novak "), QStringLiteral("jine")},
        {"empty login", QString(), QStringLiteral("heslo")},
        {"blank login", QStringLiteral("   "), QStringLiteral("heslo")},
        {"realm in login", QStringLiteral("a@B"), QStringLiteral("heslo")},
        {"empty password", QStringLiteral("svoboda"), QString()},
    };
    for (const auto &c : bad)
        EXPECT_THROW(AddUser(*Db, c.Login, c.Password, QString()), EUsers) << c.What;
    // Counts the rows as well, so a refusal that still left a row behind would show.
    EXPECT_EQ(CountUsers(*Db), 1);
}

// Every item of the demo menu but the separators has a picture, so the menu tree shows no empty gap
// before a caption; a database seeded before the pictures gets them when it is seeded again.
TEST_F(TDbFixture, TheDemoMenuGivesEveryItemAPicture)
{
    SeedDemo(*Db, QStringLiteral("demo-heslo"));
    // Counts the items that lack a picture. A negative index means none, and a module name of "-"
    // marks a separator, which needs none.
    const QString Without = QStringLiteral("SELECT count(*) FROM tree_menu WHERE module_name <> '-' AND icon_index < 0");
    // Makes sure there is a menu at all, since an empty table would also give 0 items without a
    // picture.
    EXPECT_GT(Scalar(QStringLiteral("SELECT count(*) FROM tree_menu WHERE id_parent = 0")), 0);
    EXPECT_EQ(Scalar(Without), 0);
    // Imitates a database seeded before the pictures by clearing those of the top-level items.
    // Item 203 then gets an index of its own to stand for a later change. This order keeps the 5
    // whatever the parent of item 203 is.
    Db->Exec(QStringLiteral("UPDATE tree_menu SET icon_index = -1 WHERE id_parent = 0"));
    Db->Exec(QStringLiteral("UPDATE tree_menu SET icon_index = 5 WHERE id_treemenuitem = 203"));
    // The second run has to fill only the missing pictures: the count returns to 0 while item 203
    // keeps its 5.
    SeedDemo(*Db, QStringLiteral("demo-heslo"));
    EXPECT_EQ(Scalar(Without), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT icon_index FROM tree_menu WHERE id_treemenuitem = 203")), 5)
        << "a picture set since stays";
}
