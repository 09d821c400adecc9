// The zephro program as a user starts it: against a running zephro-server over TLS, with the
// name and password in a switch file only its owner may read, it logs in without a dialog, says
// so on standard error, runs until SIGTERM closes it as the user would (settings saved, the
// server told) and ends with 0; the password appears nowhere in what it writes.
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <grp.h>
#include <unistd.h>

namespace {

// Starts the zephro program against Server as its user: the deployment and a switch file only
// the owner may read (with the name and password) in Dir, the user's own folders there too.
void StartProgram(QProcess &P, const QTemporaryDir &Dir, const TZephroServerFixture &Server, const QStringList &More)
{
    const QString Deployment = Dir.filePath(QStringLiteral("zephro-deployment.ini"));
    {
        QFile F(Deployment);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n")
                    .arg(Server.Port())
                    .arg(Server.CaCert())
                    .toUtf8());
    }
    const QString Switches = Dir.filePath(QStringLiteral("switches.txt"));
    {
        QFile F(Switches);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        F.write(("/u:" + Server.Options().Login + " /p:" + Server.Options().Password + "\n").toUtf8());
    }
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("ZEPHRO_DEPLOYMENT"), Deployment);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The user's own folders in the test's folder, not in the real home.
    Env.insert(QStringLiteral("XDG_CACHE_HOME"), Dir.filePath(QStringLiteral("cache")));
    Env.insert(QStringLiteral("XDG_STATE_HOME"), Dir.filePath(QStringLiteral("state")));
    P.setProcessEnvironment(Env);
    P.setWorkingDirectory(Dir.path());
    P.start(qEnvironmentVariable("ZP_TEST_BINARY_DIR") + QStringLiteral("/zephro"),
            QStringList{QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), QStringLiteral("/b:") + Switches} + More);
    ASSERT_TRUE(P.waitForStarted(zptest::WaitCeilingMs));
}

} // namespace

TEST(ZephroProgram, ASwitchFileLogsInAndTheProgramEnds)
{
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());

    QProcess P;
    ASSERT_NO_FATAL_FAILURE(StartProgram(P, Dir, Server, {QStringLiteral("/n:o")}));
    QString Err;
    const QString LoggedIn = QStringLiteral("zephro: logged in as %1 on 127.0.0.1:%2").arg(O.Login).arg(Server.Port());
    ASSERT_TRUE(zptest::WaitUntil([&] {
        Err += QString::fromLocal8Bit(P.readAllStandardError());
        return Err.contains(LoggedIn) || P.state() == QProcess::NotRunning;
    }, [&] { P.waitForReadyRead(50); })) << Err.toStdString();
    ASSERT_EQ(P.state(), QProcess::Running) << Err.toStdString();
    P.terminate();
    ASSERT_TRUE(P.waitForFinished(zptest::WaitCeilingMs)) << "still running";
    Err += QString::fromLocal8Bit(P.readAllStandardError());
    const QString Out = QString::fromLocal8Bit(P.readAllStandardOutput());
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), 0) << Err.toStdString();
    EXPECT_TRUE(Err.contains(QStringLiteral("zephro: logged in as %1 on 127.0.0.1:%2").arg(O.Login).arg(Server.Port())))
        << Err.toStdString();
    EXPECT_FALSE((Err + Out).contains(O.Password));
    // The close told the server and stored the settings before the wire went.
    EXPECT_TRUE(zptest::WaitUntil([&] { return Server.Log().contains("log to client 0"); })) << Server.Log().toStdString();
}

// The program installed in a folder of the super-user's, which an ordinary user may not write
// to: it runs for that user, with the user's own state in private folders of the user's home.
TEST(ZephroProgram, InstalledForEveryoneItRunsForAnOrdinaryUserWithPrivateState)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user can run the program as another user";
    const QString Program = qEnvironmentVariable("ZP_TEST_BINARY_DIR") + QStringLiteral("/zephro");
    const QFileInfo Installed(Program);
    ASSERT_EQ(Installed.ownerId(), 0u);
    ASSERT_FALSE(QFileInfo(Installed.path()).permissions() & QFileDevice::WriteOther) << "others may not write there";
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();

    // The ordinary user's home, with what the user brings: the deployment, the authority and a
    // switch file of the user's own.
    constexpr uid_t cUser = 65534;
    QTemporaryDir Home;
    ASSERT_TRUE(Home.isValid());
    const auto Give = [&](const QString &Path, QFileDevice::Permissions Rights) {
        EXPECT_TRUE(QFile::setPermissions(Path, Rights));
        EXPECT_EQ(::chown(QFile::encodeName(Path).constData(), cUser, cUser), 0);
    };
    const auto Write = [&](const QString &Name, const QByteArray &Bytes) {
        const QString Path = Home.filePath(Name);
        QFile F(Path);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        F.close();
        Give(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return Path;
    };
    Give(Home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile Ca(Server.CaCert());
    ASSERT_TRUE(Ca.open(QIODevice::ReadOnly));
    const QString CaCopy = Write(QStringLiteral("ca.pem"), Ca.readAll());
    const QString Deployment = Write(QStringLiteral("zephro-deployment.ini"),
                                     QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n"
                                                    "[tls]\nca-file = %2\n")
                                         .arg(Server.Port())
                                         .arg(CaCopy)
                                         .toUtf8());
    const QString Switches = Write(QStringLiteral("switches.txt"), ("/u:" + O.Login + " /p:" + O.Password + "\n").toUtf8());

    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (const char *Name : {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        Env.remove(QLatin1String(Name));
    Env.insert(QStringLiteral("HOME"), Home.path());
    Env.insert(QStringLiteral("ZEPHRO_DEPLOYMENT"), Deployment);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    P.setProcessEnvironment(Env);
    P.setWorkingDirectory(Home.path());
    P.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(cUser) != 0 || ::setuid(cUser) != 0)
            ::_exit(97);
    });
    P.start(Program, {QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), QStringLiteral("/b:") + Switches,
                      QStringLiteral("/n:o")});
    ASSERT_TRUE(P.waitForStarted(zptest::WaitCeilingMs));
    QString Err;
    ASSERT_TRUE(zptest::WaitUntil([&] {
        Err += QString::fromLocal8Bit(P.readAllStandardError());
        return Err.contains(QStringLiteral("zephro: logged in as ")) || P.state() == QProcess::NotRunning;
    }, [&] { P.waitForReadyRead(50); }));
    P.terminate();
    ASSERT_TRUE(P.waitForFinished(zptest::WaitCeilingMs)) << "still running";
    Err += QString::fromLocal8Bit(P.readAllStandardError());
    EXPECT_EQ(P.exitCode(), 0) << Err.toStdString();
    EXPECT_TRUE(Err.contains(QStringLiteral("zephro: logged in as %1").arg(O.Login))) << Err.toStdString();

    // The user's state, private.
    for (const char *Folder : {".cache/zephro/Temp", ".cache/zephro/Lib", ".cache/zephro/Update", ".local/state/zephro/Log"}) {
        const QFileInfo F(Home.filePath(QString::fromLatin1(Folder)));
        EXPECT_TRUE(F.isDir()) << Folder;
        EXPECT_EQ(F.ownerId(), cUser) << Folder;
        EXPECT_EQ(F.permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser) << Folder;
    }
}

// With the demo menu and the welcome module on the server: the program opens exLogin after the
// login and runs until SIGTERM, which closes it as the task bar's "Zavřít" would: the module
// closes (the server logs it), the server hears the close, and the program ends with 0.
TEST(ZephroProgram, SigtermClosesTheRunningProgramLikeTheUser)
{
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    O.Demo = true;
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    ASSERT_TRUE(Server.AddModule(QStringLiteral("exLogin.so"),
                                 TZephroServerFixture::BuiltModuleArchive(QStringLiteral("exLogin.so")), O.Login))
        << Server.Error().toStdString();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QProcess P;
    ASSERT_NO_FATAL_FAILURE(StartProgram(P, Dir, Server, {}));
    QString Err;
    ASSERT_TRUE(zptest::WaitUntil([&] {
        Err += QString::fromLocal8Bit(P.readAllStandardError());
        return Server.Log().contains("module 1:exLogin") || P.state() == QProcess::NotRunning;
    }, [&] { P.waitForReadyRead(50); })) << Err.toStdString() << Server.Log().toStdString();
    ASSERT_EQ(P.state(), QProcess::Running) << Err.toStdString();
    EXPECT_TRUE(Err.contains(QStringLiteral("zephro: logged in as %1 on 127.0.0.1:%2").arg(O.Login).arg(Server.Port())))
        << Err.toStdString();
    P.terminate();
    ASSERT_TRUE(P.waitForFinished(zptest::WaitCeilingMs)) << "still running";
    Err += QString::fromLocal8Bit(P.readAllStandardError());
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), 0) << Err.toStdString();
    EXPECT_TRUE(zptest::WaitUntil([&] {
        return Server.Log().contains("module 0:exLogin") && Server.Log().contains("log to client 0");
    })) << Server.Log().toStdString();
    EXPECT_FALSE(Err.contains(QStringLiteral("Sanitizer"))) << Err.toStdString();
}
