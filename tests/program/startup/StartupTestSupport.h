#pragma once
// Shared by the start-up tests: the shell's globals put back after a test, and helper
// processes (this test program started again in one of the helper modes of HelperTest.cpp).
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/PrintQt.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>
#include <type_traits>
#include <unistd.h>

// The environment variable that selects a helper mode, and the folder a mode works in.
inline const char *const StartupHelperModeVar = "ZP_STARTUP_HELPER";
inline const char *const StartupHelperDirVar = "ZP_STARTUP_HELPER_DIR";
// What starts a line that a helper says to the test.
inline const char *const HelperLinePrefix = "helper: ";

// Says a line to the test that started this helper (see THelperProcess::ReadLine).
inline void HelperSay(const QString &Line)
{
    std::printf("%s%s\n", HelperLinePrefix, Line.toUtf8().constData());
    std::fflush(stdout);
}

// Every global that the command line (with the database selection), the folders and the
// read-only test change.
inline auto ShellGlobals()
{
    TSelectedDatabase &Db = gSelectedDatabase;
    return std::tie(Db.PreselectedDatabaseType, Db.IgnorePreSelectedDatabaseServerAddress,
                    Db.PreselectedDatabaseServerAddress, Db.PreselectedPortVariant, Db.SelectedDatabaseType,
                    Db.IgnoreSelectedDatabaseServerAddress, Db.SelectedDatabaseServerAddress, Db.SelectedPortVariant,
                    LoginUser, LoginUserB, LoginPassword, LoginPasswordB, LockMin, MSG1005, LngZephroCode, PROXY, PROXYSTR,
                    SERVER, NOSIGN, NOAUTOLOGIN, ModFastLoad, CoreFontName, CoreFontSize, VERSING, DEBUGING, EXDEBUGING,
                    NOMODLOGIN, NOMODAUTOMAT, PARAMNOMODULUPDATE, PARAMNOZEPHROUPDATE, NOREADERS, LOGTOFILE, URLZephro,
                    NewPPI, PIN, QPIN, TERM, StartEngine, ParamsUpdate, DiskDirTemp, xDirMain, DiskDirLang, DiskDirLib,
                    DiskDirLog, DiskDirUpdate, DiskDirCache);
}

template <typename... T>
std::tuple<std::decay_t<T>...> CopyOfValues(const std::tuple<T &...> &Refs)
{
    return Refs;
}

// The user's cache and state folders (XDG_CACHE_HOME, XDG_STATE_HOME) in a temporary folder for
// the scope: the working folders the program makes there leave nothing in the real home.
class TXdgFoldersGuard
{
public:
    TXdgFoldersGuard()
    {
        for (TVar &V : FVars) {
            V.Was = qEnvironmentVariableIsSet(V.Name);
            V.Old = qgetenv(V.Name);
            qputenv(V.Name, QFile::encodeName(FDir.filePath(QString::fromLatin1(V.Sub))));
        }
    }
    ~TXdgFoldersGuard()
    {
        for (const TVar &V : FVars) {
            if (V.Was)
                qputenv(V.Name, V.Old);
            else
                qunsetenv(V.Name);
        }
    }
    TXdgFoldersGuard(const TXdgFoldersGuard &) = delete;
    TXdgFoldersGuard &operator=(const TXdgFoldersGuard &) = delete;

    // The program's own folders in them.
    QString Cache() const { return FDir.filePath(QStringLiteral("cache/zephro")); }
    QString State() const { return FDir.filePath(QStringLiteral("state/zephro")); }

private:
    struct TVar
    {
        const char *Name;
        const char *Sub;
        bool Was = false;
        QByteArray Old;
    };
    QTemporaryDir FDir;
    TVar FVars[2] = {{"XDG_CACHE_HOME", "cache", false, {}}, {"XDG_STATE_HOME", "state", false, {}}};
};

// Puts the shell's globals back at the end of the scope; meanwhile the user's folders are the
// test's own (TXdgFoldersGuard).
class TShellGlobalsGuard
{
public:
    TShellGlobalsGuard() : FSaved(CopyOfValues(ShellGlobals())) {}
    ~TShellGlobalsGuard() { ShellGlobals() = FSaved; }
    TShellGlobalsGuard(const TShellGlobalsGuard &) = delete;
    TShellGlobalsGuard &operator=(const TShellGlobalsGuard &) = delete;

    const TXdgFoldersGuard &Xdg() const { return FXdg; }

private:
    decltype(CopyOfValues(ShellGlobals())) FSaved;
    TXdgFoldersGuard FXdg;
};

// A second path to this test program (a hard link, else a copy) in Folder: processes started
// from it count as instances of that program file, apart from every other run of the tests.
inline QString LinkTestProgram(const QString &Folder)
{
    const QString Self = QCoreApplication::applicationFilePath();
    const QString Target = Folder + QStringLiteral("/zephro");
    if (::link(QFile::encodeName(Self).constData(), QFile::encodeName(Target).constData()) != 0)
        if (!QFile::copy(Self, Target))
            return QString();
    return Target;
}

// A helper process: Program (this test program or a link to it) run in Mode with Args, killed
// and reaped when the object goes.
class THelperProcess
{
public:
    THelperProcess(const QString &Program, const QString &Mode, const QStringList &Args = {},
                   const QString &Dir = QString(), const std::function<void(THelperProcess &)> &Prepare = {})
    {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QLatin1String(StartupHelperModeVar), Mode);
        if (!Dir.isEmpty())
            Env.insert(QLatin1String(StartupHelperDirVar), Dir);
        FProcess.setProcessEnvironment(Env);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        if (Prepare)
            Prepare(*this);
        FProcess.start(Program, QStringList{QStringLiteral("--gtest_filter=StartupHelper.Run")} + Args);
    }
    ~THelperProcess()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(30000);
        }
    }
    QProcess &Process() { return FProcess; }
    // The next line the helper says (see HelperSay), passing over the test framework's own
    // output; empty when the helper ends or stays silent.
    QByteArray ReadLine(int TimeoutMs = 60000)
    {
        for (;;) {
            while (!FProcess.canReadLine())
                if (!FProcess.waitForReadyRead(TimeoutMs))
                    return QByteArray();
            const QByteArray Line = FProcess.readLine().trimmed();
            if (Line.startsWith(HelperLinePrefix))
                return Line.mid(qsizetype(std::strlen(HelperLinePrefix)));
        }
    }
    // Ends a waiting helper (it waits for its standard input to close) and gives its exit code.
    int Finish(int TimeoutMs = 60000)
    {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(TimeoutMs))
            return -1;
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }

private:
    QProcess FProcess;
};
