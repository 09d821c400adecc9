// The zephro program as a user starts it: against a running zephro-server over TLS, with the
// name and password in a switch file only its owner may read, it logs in without a dialog, says
// so on standard error and ends with 0; the password appears nowhere in what it writes.
#include "fixtures/Waiting.h"
#include "fixtures/ZephroServerFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

TEST(ZephroProgram, ASwitchFileLogsInAndTheProgramEnds)
{
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());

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
        F.write(("/u:" + O.Login + " /p:" + O.Password + "\n").toUtf8());
    }

    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("ZEPHRO_DEPLOYMENT"), Deployment);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    P.setProcessEnvironment(Env);
    P.setWorkingDirectory(Dir.path());
    P.start(qEnvironmentVariable("ZP_TEST_BINARY_DIR") + QStringLiteral("/zephro"),
            {QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), QStringLiteral("/b:") + Switches});
    ASSERT_TRUE(P.waitForStarted(zptest::WaitCeilingMs));
    ASSERT_TRUE(P.waitForFinished(zptest::WaitCeilingMs)) << "still running";
    const QString Err = QString::fromLocal8Bit(P.readAllStandardError());
    const QString Out = QString::fromLocal8Bit(P.readAllStandardOutput());
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), 0) << Err.toStdString();
    EXPECT_TRUE(Err.contains(QStringLiteral("zephro: logged in as %1 on 127.0.0.1:%2").arg(O.Login).arg(Server.Port())))
        << Err.toStdString();
    EXPECT_FALSE((Err + Out).contains(O.Password));
}
