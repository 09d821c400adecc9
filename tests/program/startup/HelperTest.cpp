// The helper modes: other start-up tests run this test program again (often from a link in a
// folder of their own) with ZP_STARTUP_HELPER naming what the process does. Skipped when run
// on its own.
#include "StartupTestSupport.h"

#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"

#include "program/startup/AccountIdentity.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uZephro.h"

#include "platform/CommandLine.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void Say(const QString &Line)
{
    HelperSay(Line);
}

// Blocks until the test that started this helper closes its standard input.
void WaitForStdinClosed()
{
    char Buf[64];
    while (std::fread(Buf, 1, sizeof Buf, stdin) > 0) {
    }
}

// KillProcess on Wnd with a manual clock that lets its five seconds pass at once. When it comes
// back (the window was not ended with the process), says "returned" and leaves with exit code 3.
[[noreturn]] void KillWithTimePassing(HWND Wnd)
{
    TManualClock Clock;
    TClock *Old = SetClock(&Clock);
    {
        std::atomic<bool> Stop{false};
        std::jthread Advancer([&] {
            while (!Stop.load()) {
                if (Clock.Sleepers() > 0)
                    Clock.Advance(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        KillProcess(Wnd);
        Stop.store(true);
    }
    SetClock(Old);
    Say(QStringLiteral("returned"));
    DeallocateHWnd(Wnd);
    std::fflush(stdout);
    std::_Exit(3);
}

} // namespace

// The link hand-over's instance (ZephroLinkTest.cpp).
void RunHandOverHelper();

TEST(StartupHelper, Run)
{
    const QString Mode = qEnvironmentVariable(StartupHelperModeVar);
    if (Mode.isEmpty())
        GTEST_SKIP() << "helper mode of the start-up tests";
    const QString Dir = qEnvironmentVariable(StartupHelperDirVar);

    if (Mode == u"wait") {
        // An instance that runs until the test lets it go.
        Say(QStringLiteral("ready"));
        WaitForStdinClosed();
    } else if (Mode == u"count") {
        Say(QString::number(CntZephro()));
    } else if (Mode == u"deployment") {
        // The deployment of the run, asked twice: a bad file is reported at every call.
        if (!Dir.isEmpty())
            qputenv("ZEPHRO_DEPLOYMENT", QFile::encodeName(Dir));
        else
            qunsetenv("ZEPHRO_DEPLOYMENT");
        for (int i = 0; i < 2; ++i) {
            try {
                Say(QString::number(ZephroDeployment().PortTest));
            } catch (const EZephroDeployment &E) {
                Say(QStringLiteral("error: ") + E.Message);
            }
        }
    } else if (Mode == u"startdeployment") {
        // The program started with the deployment file Dir (and the user's cache and state
        // folders ZP_STARTUP_HELPER_CACHE and ZP_STARTUP_HELPER_STATE, the "/n:" letters
        // ZP_STARTUP_HELPER_LETTERS when set): what the user is shown, and how far the start goes.
        qputenv("ZEPHRO_DEPLOYMENT", QFile::encodeName(Dir));
        const QString Folder = qEnvironmentVariable("ZP_STARTUP_HELPER_FOLDER");
        const QString Cache = qEnvironmentVariable("ZP_STARTUP_HELPER_CACHE");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Cache.isEmpty() ? Folder + QStringLiteral("/cache") : Cache));
        const QString State = qEnvironmentVariable("ZP_STARTUP_HELPER_STATE");
        qputenv("XDG_STATE_HOME", QFile::encodeName(State.isEmpty() ? Folder + QStringLiteral("/state") : State));
        const QString Letters = qEnvironmentVariable("ZP_STARTUP_HELPER_LETTERS");
        TMsgBoxResponder Boxes;
        TZephroHostDouble Host;
        int Code = -1;
        try {
            Code = ZephroMain({QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"),
                               QStringLiteral("/n:") + (Letters.isEmpty() ? QStringLiteral("d") : Letters)},
                              Host, Folder);
        } catch (const Exception &E) {
            Say(QStringLiteral("raised: ") + E.Message);
        }
        for (const TMsgBoxResponder::TBox &B : Boxes.Boxes)
            Say(QStringLiteral("box %1: %2 | title \"%3\" | window icon %4")
                    .arg(int(B.Type))
                    .arg(B.Text.simplified(), B.Caption, B.WindowIcon ? QStringLiteral("yes") : QStringLiteral("none")));
        Say(QStringLiteral("calls: ") + Host.Calls.join(u' '));
        Say(QStringLiteral("code: %1").arg(Code));
        std::fflush(stdout);
        std::_Exit(0);
    } else if (Mode == u"admin") {
        Say(IsWindowsAdmin() ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (Mode == u"deletetemps") {
        // The program's folder, and the user's folders below it.
        xDirMain = Dir;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Dir + QStringLiteral("/cache")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(Dir + QStringLiteral("/state")));
        CreateSysDirs();
        DeleteTemps();
        ReleaseTempFolder();
        Say(QStringLiteral("done"));
    } else if (Mode == u"instance") {
        // An instance that starts as the program does, keeps a file in its temporary folder
        // until the test lets it go, and ends as the program does.
        xDirMain = Dir;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(Dir + QStringLiteral("/cache")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(Dir + QStringLiteral("/state")));
        CreateSysDirs();
        DeleteTemps();
        QFile Work(DiskDirTemp + QStringLiteral("/work"));
        if (!Work.open(QIODevice::WriteOnly))
            Say(QStringLiteral("cannot write ") + Work.fileName());
        Work.close();
        Say(DiskDirTemp);
        WaitForStdinClosed();
        DeleteTemps();
        ReleaseTempFolder();
    } else if (Mode == u"params") {
        // Reads this process's own command line, then reports what the switches gave while
        // the test looks at what other processes see.
        GetParamsZephro();
        Say(QStringLiteral("%1|%2|%3|%4").arg(LoginUser, LoginPassword, PIN, QPIN));
        // What stays after the login: the password, and the secret values of both kept
        // command lines (the program's and the one read), followed by both.
        ForgetLoginSecrets();
        QStringList Secrets;
        for (const QString &A : ParamList() + ZephroCommandLine)
            if (A.startsWith(QLatin1String("/p")) || A.startsWith(QLatin1String("/q")))
                Secrets << A;
        Say(QStringLiteral("%1|%2|%3|%4").arg(LoginPassword, PIN, QPIN, Secrets.join(u' ')));
        WaitForStdinClosed();
    } else if (Mode == u"handover") {
        RunHandOverHelper();
    } else if (Mode == u"kill") {
        // A window that ignores the close request: KillProcess must end the process with
        // exit code 0 after its five seconds.
        KillWithTimePassing(AllocateHWnd([](TMessage &) {}));
    } else if (Mode == u"killrefused") {
        // A window that refuses its close and, as the main window's shutdown does when its
        // closing question is answered "no", posts a request that asks for the end once more.
        const UINT EndAgain = WM_APP + 101;
        static HWND Wnd = 0;
        Wnd = AllocateHWnd([EndAgain](TMessage &M) {
            if (M.Msg == WM_CLOSE) {
                Say(QStringLiteral("close asked"));
                PostMessage(Wnd, EndAgain);
            } else if (M.Msg == EndAgain) {
                KillProcess(Wnd);
            }
        });
        KillWithTimePassing(Wnd);
    } else {
        FAIL() << "unknown helper mode " << Mode.toStdString();
    }
}
