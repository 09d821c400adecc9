// zephro-server's command line as an operator meets it: what it accepts, what it refuses with
// which exit code and message, and that a refused command changes nothing.
#include "fixtures/SqliteTestDb.h"
#include "fixtures/TestCertificates.h"
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

// Outcome of one run of the program. A Code of -1 means there was no exit code to report: the
// program did not start, ran past the wait ceiling and was killed, or crashed. The tests expect 0,
// 1 or 2, so such a run cannot pass for a refusal.
struct TRun
{
    int Code = -1;
    QString Output;
};

// The program run in Folder with Args and Input on its standard input. With FileBytes the files it
// writes are limited to that many bytes each (RLIMIT_FSIZE): a write beyond it fails as on a full
// disk, in the middle of what the command does.
TRun RunServerTool(const QString &Folder, const QStringList &Args, const QByteArray &Input = {},
                   std::optional<rlim_t> FileBytes = std::nullopt)
{
    QProcess p;
    p.setWorkingDirectory(Folder);
    // Both output streams arrive as one text, so a check on Output holds whichever stream the
    // program wrote its message to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child between fork and exec, so the test process keeps its own
    // limits. By default SIGXFSZ would kill the program at the limit; ignored, which lasts across
    // exec, it leaves the write to fail with an error the program can report.
    if (FileBytes)
        p.setChildProcessModifier([Bytes = *FileBytes] {
            ::signal(SIGXFSZ, SIG_IGN);
            // The hard limit equals the soft one, so a program without privileges cannot raise it
            // again.
            const rlimit Limit{Bytes, Bytes};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
        });
    p.start(TZephroServerFixture::Program(), Args);
    if (!p.waitForStarted(zptest::WaitCeilingMs))
        return {};
    p.write(Input);
    // Closing the channel gives the program end of file once Input is written. With an empty Input
    // a command that reads a password sees the end at once instead of waiting until the ceiling.
    p.closeWriteChannel();
    if (!p.waitForFinished(zptest::WaitCeilingMs)) {
        // A serve that starts although it should refuse would run on for ever. It ends here after
        // the ceiling; the second wait collects the killed process before p is destroyed.
        p.kill();
        p.waitForFinished();
        return {};
    }
    // QProcess has a meaningful exit code just for a normal exit, so a crash is mapped to -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// Puts the limit ahead of Input, so that a command needing no input can leave it out. The value
// always arrives as a filled optional, so a limit of 0 would still be a limit.
TRun RunServerToolWithFileLimit(const QString &Folder, const QStringList &Args, rlim_t FileBytes,
                                const QByteArray &Input = {})
{
    return RunServerTool(Folder, Args, Input, FileBytes);
}

} // namespace

// The cases run one after another on the same prepared database, each as a new process. In the
// table, 2 answers arguments that are missing, unknown or malformed, 1 a well-formed command that
// cannot be carried out, and 0 the repeated init. What the cases must not change is queried once
// after the last of them.
TEST(ServerCommandLine, RefusesWhatItCannotDoWithAClearMessageAndItsExitCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TTestCertificates certs;
    const QString db = dir.filePath(QStringLiteral("zephro.db"));
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    {
        // Opening for writing creates a file of zero bytes, and the block's end closes it. SQLite
        // takes such a file for a database without tables, which makes this a different case from
        // a missing file.
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(RunServerTool(dir.path(), {QStringLiteral("init"), QStringLiteral("--database"), db}).Code, 0);
    // The password goes in on standard input, ended by a newline. This user is the one the
    // duplicate case collides with and the one the final queries expect to find alone.
    ASSERT_EQ(RunServerTool(dir.path(), {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"), db,
                               QStringLiteral("--login"), QStringLiteral("eva")},
                  "Heslo-1\n")
                  .Code,
              0);

    struct TCase
    {
        const char *Name;
        QStringList Args;
        QByteArray Input;
        int Code;
        // Text the output must contain, compared without regard to case.
        const char *Says;
    };
    // A matching pair for the serve cases, so that the database, address or time-out under test is
    // the one thing wrong in them.
    const QString cert = certs.ServerCert(), key = certs.ServerKey();
    // Port 0 lets the system pick a free port, so the serve cases cannot fail merely because a
    // port is taken. The time-out is given both as a separate argument and in the form with an
    // equals sign, so both spellings are parsed here.
    const TCase cases[] = {
        {"no command", {}, {}, 2, "usage:"},
        {"unknown command", {QStringLiteral("frob")}, {}, 2, "unknown command: frob"},
        {"init without a database", {QStringLiteral("init")}, {}, 2, "--database is required"},
        {"unknown option", {QStringLiteral("init"), QStringLiteral("--database"), db, QStringLiteral("--force")}, {}, 2,
         "unknown argument: --force"},
        {"init twice keeps the data", {QStringLiteral("init"), QStringLiteral("--database"), db}, {}, 0, "ready"},
        {"init in a missing folder", {QStringLiteral("init"), QStringLiteral("--database"),
                                      dir.filePath(QStringLiteral("no/such/folder/z.db"))}, {}, 1, "database"},
        {"user without a password",
         {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"), db, QStringLiteral("--login"),
          QStringLiteral("ada")},
         {}, 1, "no password on standard input"},
        {"user twice, in other letters",
         {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"), db, QStringLiteral("--login"),
          QStringLiteral("EVA")},
         "Jine-heslo-2\n", 1, "exists already"},
        {"user without a login", {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"), db},
         "Heslo-3\n", 2, "--login is required"},
        {"serve a missing database",
         {QStringLiteral("serve"), QStringLiteral("--database"), dir.filePath(QStringLiteral("missing.db")),
          QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--tls-cert"), cert,
          QStringLiteral("--tls-key"), key},
         {}, 1, "cannot open the database"},
        {"serve a database that was never initialised",
         {QStringLiteral("serve"), QStringLiteral("--database"), empty, QStringLiteral("--listen"),
          QStringLiteral("127.0.0.1:0"), QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key},
         {}, 1, ""},
        {"serve without a certificate file",
         {QStringLiteral("serve"), QStringLiteral("--database"), db, QStringLiteral("--listen"),
          QStringLiteral("127.0.0.1:0"), QStringLiteral("--tls-cert"), dir.filePath(QStringLiteral("none.pem")),
          QStringLiteral("--tls-key"), key},
         {}, 1, "none.pem"},
        {"serve with the CA's certificate and the server's key",
         {QStringLiteral("serve"), QStringLiteral("--database"), db, QStringLiteral("--listen"),
          QStringLiteral("127.0.0.1:0"), QStringLiteral("--tls-cert"), certs.CaCert(), QStringLiteral("--tls-key"), key},
         {}, 1, ""},
        {"serve on a bad address",
         {QStringLiteral("serve"), QStringLiteral("--database"), db, QStringLiteral("--listen"),
          QStringLiteral("1.2.3"), QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key},
         {}, 2, "--listen takes ADDR:PORT"},
        {"serve with no time for the handshake",
         {QStringLiteral("serve"), QStringLiteral("--database"), db, QStringLiteral("--listen"),
          QStringLiteral("127.0.0.1:0"), QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key,
          QStringLiteral("--tls-handshake-timeout"), QStringLiteral("0")},
         {}, 2, "--tls-handshake-timeout takes 1 to 3600 seconds, not 0"},
        {"serve with a handshake time that is no number",
         {QStringLiteral("serve"), QStringLiteral("--database"), db, QStringLiteral("--listen"),
          QStringLiteral("127.0.0.1:0"), QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key,
          QStringLiteral("--tls-handshake-timeout=5s")},
         {}, 2, "--tls-handshake-timeout takes 1 to 3600 seconds, not 5s"},
    };
    // The checks inside are EXPECTs, so one wrong answer does not hide the cases after it; the
    // trace names the case that failed.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun r = RunServerTool(dir.path(), c.Args, c.Input);
        EXPECT_EQ(r.Code, c.Code) << r.Output.toStdString();
        EXPECT_TRUE(r.Output.contains(QString::fromUtf8(c.Says), Qt::CaseInsensitive)) << r.Output.toStdString();
        EXPECT_FALSE(r.Output.contains(QStringLiteral("Heslo"))) << "a password reached the output";
    }
    // Nothing refused changed the users: eva alone, with her first password.
    EXPECT_EQ(QueryInt(db, QStringLiteral("SELECT COUNT(*) FROM users")), 1);
    // No row at all becomes an empty string here, which fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(QueryValue(db, QStringLiteral("SELECT login FROM users")).value_or(QString()), QStringLiteral("eva"));
    // SQLite can create a file that it is asked to open, so a refused serve must also be shown to
    // have left none behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
}

// The program's own named queries are in every database that init makes, with or without the demo
// data, and every user that "user add" creates (and the demo user) may run them.
TEST(ServerCommandLine, InitSeedsTheProgramsQueriesAndUsersGetThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Pairs of name and action in the order that Queries sorts them. Zephro_UserMenu stands after
    // Zephro_User_ININEW2, as in an order that ignores case, where the underscore comes before m;
    // in plain byte order the capital M would come first. A new entry has to go in at its sorted
    // place.
    const QString Expected = QStringLiteral(
        "Global_GetUserData/80,Zephro_User_INI/48,Zephro_User_INI/80,Zephro_User_ININEW/16,Zephro_User_ININEW/32,"
        "Zephro_User_ININEW/64,Zephro_User_ININEW/80,Zephro_User_ININEW2/16,Zephro_User_ININEW2/32,"
        "Zephro_User_ININEW2/48,Zephro_User_ININEW2/64,Zephro_User_ININEW2/80,Zephro_UserMenu/32,Zephro_UserMenu/48,"
        "Zephro_UserMenu2/16,Zephro_UserMenu2/64");
    // Folds the whole set into one string, so a missing, extra or renamed query shows as a
    // difference. The inner select does the sorting, because group_concat is given no order of its
    // own.
    const QString Queries = QStringLiteral(
        "SELECT group_concat(q, ',') FROM (SELECT name || '/' || action AS q FROM named_queries WHERE name LIKE "
        "'Zephro_User%' OR name = 'Global_GetUserData' ORDER BY name, action)");
    // A grant names a query and a user but no action, so the full count is 4, one for each name in
    // the list, however many actions a name has. The placeholder takes the login.
    const QString Granted = QStringLiteral(
        "SELECT COUNT(*) FROM query_grants g JOIN users u ON u.id = g.user_id WHERE u.login = '%1' AND "
        "g.query_name IN ('Global_GetUserData', 'Zephro_User_INI', 'Zephro_User_ININEW', 'Zephro_User_ININEW2')");
    // Each round has its own file, so the demo round cannot profit from what the plain one
    // created.
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        const QString db = dir.filePath(demo ? QStringLiteral("demo.db") : QStringLiteral("plain.db"));
        // Kept as a list because the same command runs again at the end of the round.
        QStringList init{QStringLiteral("init"), QStringLiteral("--database"), db};
        if (demo)
            init << QStringLiteral("--demo");
        ASSERT_EQ(RunServerTool(dir.path(), init).Code, 0);
        EXPECT_EQ(QueryValue(db, Queries), Expected);
        EXPECT_EQ(QueryInt(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('user_settings', "
                                              "'user_ini_blobs')")),
                  2);
        ASSERT_EQ(RunServerTool(dir.path(), {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"),
                                             db, QStringLiteral("--login"), QStringLiteral("petr")},
                                "Heslo-2\n")
                      .Code,
                  0);
        EXPECT_EQ(QueryInt(db, Granted.arg(QStringLiteral("petr"))), 4);
        if (demo) {
            // The demo user comes from init with --demo, not from user add, so its grants are
            // checked separately.
            EXPECT_EQ(QueryInt(db, Granted.arg(QStringLiteral("demo"))), 4);
        }
        // init again changes nothing that is there.
        ASSERT_EQ(RunServerTool(dir.path(), init).Code, 0);
        // Had the second init inserted its queries again, the string would hold doubled entries,
        // such as Global_GetUserData/80 twice.
        EXPECT_EQ(QueryValue(db, Queries), Expected);
    }
}

// A command that fails half-way says why and leaves the database as it was: no user without the
// program's queries, no half-made database file, no half the demo data.
TEST(ServerCommandLine, ACommandThatFailsHalfWayLeavesNothingHalfDone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("zephro.db"));
    ASSERT_EQ(RunServerTool(dir.path(), {QStringLiteral("init"), QStringLiteral("--database"), db}).Code, 0);
    ASSERT_EQ(RunServerTool(dir.path(), {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"), db,
                                         QStringLiteral("--login"), QStringLiteral("eva")},
                            "Heslo-1\n")
                  .Code,
              0);
    // Taken after eva was added, so her grants are part of the number that must still stand after
    // the failed command.
    const qint64 Grants = QueryInt(db, QStringLiteral("SELECT COUNT(*) FROM query_grants"));

    // The grant of one of the program's queries fails (as a write does on a disk that is full),
    // after the user and the first grants were written.
    ExecSql(db, QStringLiteral("CREATE TRIGGER fail_grant BEFORE INSERT ON query_grants "
                               "WHEN NEW.query_name = 'Zephro_UserMenu' AND NEW.user_id > 1 "
                               "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    // RAISE(ABORT) undoes just the statement that fired the trigger and leaves an open transaction
    // open. The user row and the grants written before it therefore go away only if the program
    // rolls the whole command back.
    const TRun Add = RunServerTool(dir.path(),
                                   {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"), db,
                                    QStringLiteral("--login"), QStringLiteral("ada")},
                                   "Heslo-2\n");
    EXPECT_EQ(Add.Code, 1) << Add.Output.toStdString();
    // The trigger's own text must reach the operator; it also proves that the command failed at
    // the planned place and not earlier.
    EXPECT_TRUE(Add.Output.contains(QStringLiteral("the disk is full"))) << Add.Output.toStdString();
    EXPECT_EQ(QueryInt(db, QStringLiteral("SELECT COUNT(*) FROM users WHERE login = 'ada'")), 0);
    EXPECT_EQ(QueryInt(db, QStringLiteral("SELECT COUNT(*) FROM query_grants")), Grants);
    ExecSql(db, QStringLiteral("DROP TRIGGER fail_grant"));
    // The same command succeeds once the trigger is gone, so the failed attempt did not leave the
    // login taken. From here the database has two users, eva and ada.
    EXPECT_EQ(RunServerTool(dir.path(), {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("--database"),
                                         db, QStringLiteral("--login"), QStringLiteral("ada")},
                            "Heslo-2\n")
                  .Code,
              0);

    // Writes that stop at 64 KiB a file (RLIMIT_FSIZE), as on a full disk.
    const rlim_t Limit = 64 * 1024;
    // Both rounds use this one name, which works because the first has to leave nothing behind for
    // the second to find.
    const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        QStringList init{QStringLiteral("init"), QStringLiteral("--database"), fresh};
        if (demo)
            init << QStringLiteral("--demo");
        const TRun Init = RunServerToolWithFileLimit(dir.path(), init, Limit);
        EXPECT_EQ(Init.Code, 1) << Init.Output.toStdString();
        // This is the system's wording for a write beyond the file size limit, so the run failed
        // for the intended reason.
        EXPECT_TRUE(Init.Output.contains(QStringLiteral("File too large"))) << Init.Output.toStdString();
        // The pattern also catches the files SQLite keeps beside a database, such as
        // fresh.db-journal or fresh.db-wal.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("fresh.db*")}, QDir::Files), QStringList());
    }
    // init again on a database that was there keeps it, whatever fails.
    const TRun Again = RunServerToolWithFileLimit(
        dir.path(), {QStringLiteral("init"), QStringLiteral("--database"), db, QStringLiteral("--demo")}, Limit);
    EXPECT_EQ(Again.Code, 1) << Again.Output.toStdString();
    // The two are eva and ada from above; a file that was deleted or made anew could not give this
    // count.
    EXPECT_EQ(QueryInt(db, QStringLiteral("SELECT COUNT(*) FROM users")), 2);
    EXPECT_EQ(QueryInt(db, QStringLiteral("SELECT COUNT(*) FROM users WHERE login = 'demo'")), 0);
}

// What stands in the way of the database file is named with its cause, not as SQLite's "unable to
// open database file".
TEST(ServerCommandLine, ADatabaseThatCannotBeUsedIsNamedWithItsCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notDb = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the 100 bytes of an SQLite header and without its leading signature. The end
        // of the block closes the file, so the content is on disk before the program reads it.
        f.write(QByteArray(4096, 'x'));
    }
    struct TCase
    {
        const char *Name;
        QString Database;
        // The cause expected after the path in the message.
        const char *Says;
    };
    const TCase cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing.db")), "the file does not exist (init makes it)"},
        {"a folder", dir.path(), "it is a folder, not a file"},
        {"not a database", notDb, "the file is not an SQLite database"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Commands of two different groups must give the same explanation. Their other arguments
        // are complete, so that the database is what stops them.
        for (const QStringList &Command :
             {QStringList{QStringLiteral("user"), QStringLiteral("set"), QStringLiteral("--database"), c.Database,
                          QStringLiteral("--login"), QStringLiteral("eva"), QStringLiteral("--descr"), QStringLiteral("x")},
              QStringList{QStringLiteral("module"), QStringLiteral("add"), QStringLiteral("--database"), c.Database,
                          QStringLiteral("--name"), QStringLiteral("exLogin.so"), QStringLiteral("--zip"),
                          TZephroServerFixture::BuiltModuleArchive(QStringLiteral("exLogin.so"))}}) {
            const TRun r = RunServerTool(dir.path(), Command);
            EXPECT_EQ(r.Code, 1) << r.Output.toStdString();
            // This form of arg fills both placeholders in one pass, so a percent sign in the path
            // is not taken for another placeholder.
            EXPECT_TRUE(r.Output.contains(QStringLiteral("cannot open the database %1: %2").arg(c.Database, QString::fromUtf8(c.Says))))
                << r.Output.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
    QFile f(notDb);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A refusal must leave a foreign file byte for byte as it was.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
}
