// The logs of the main window: the debug panel's lines by log type, the separator, error entries
// with the log file, exceptions seen as they are thrown, the debug time format.
#include "MainWindowTestSupport.h"

#include "package/richtext/ZpHtmlEditor.h"
#include "package/visual/ZpCoolPanel.h"
#include "program/mainwindow/ExceptionLog.h"

#include <cstdint>
#include "program/startup/DmZephro.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ZephroEnvironment.h"

#include "platform/DateUtils.h"
#include "platform/PrintQt.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

std::vector<TLogDebugType> Types()
{
    return {{QStringLiteral("Connection"), true, 10, QStringLiteral("Spojení")},
            {QStringLiteral("ZephroMSG"), true, 132, QStringLiteral("Zephro")},
            {QStringLiteral("TICK"), true, 42, QStringLiteral("Časy")}};
}

TEST(MainLogs, PanelShowsTheChosenTypesWithTheirIcons)
{
    TMainWindowScope S;
    S.Window->LogDebugTypes = Types();
    S.Window->ApplyLogDebugTyes(QStringLiteral("Connection"));
    for (const char *L : {"#Connection 10:00: a", "volný text", "#ZephroMSG 10:01: b", "#Connection 10:02: c", "",
                          "#Unknown 10:03: d", "#TICK 10:04: e", "#Connection 10:05: d"})
        ListDebugLog->Add(QString::fromUtf8(L));
    // Newest first; untagged lines do not count against the limit.
    EXPECT_EQ(S.Window->GetLastLogs(2), QStringLiteral("<ico src=\"idx:10\">  10:05: d<br><ico src=\"idx:10\">  10:02: c<br>"));
    EXPECT_EQ(S.Window->GetLastLogs(3), QStringLiteral("<ico src=\"idx:10\">  10:05: d<br><ico src=\"idx:10\">  10:02: c<br>"
                                                       "volný text<br><ico src=\"idx:10\">  10:00: a<br>"));
    // "-" keeps the choice as it is; the user's choice of two types shows both.
    S.Window->ApplyLogDebugTyes(QStringLiteral("-"));
    EXPECT_EQ(S.Window->GetLastLogs(2), QStringLiteral("<ico src=\"idx:10\">  10:05: d<br><ico src=\"idx:10\">  10:02: c<br>"));
    S.Window->ApplyLogDebugTyes(QStringLiteral("TICK ZephroMSG "));
    EXPECT_EQ(S.Window->GetLastLogs(-1), QStringLiteral("<ico src=\"idx:42\">  10:04: e<br>"
                                                        "<ico src=\"idx:132\">  10:01: b<br>volný text<br>"));
    // Line breaks inside an entry become breaks of the panel.
    ListDebugLog->Add(QStringLiteral("#TICK 10:06: x\r\ny"));
    EXPECT_TRUE(S.Window->GetLastLogs(1).startsWith(QStringLiteral("<ico src=\"idx:42\">  10:06: x<br>y<br>")));
}

TEST(MainLogs, ClearButtonLeavesThePanelEmptyUntilTheNextLine)
{
    TMainWindowScope S;
    S.Window->LogDebugTypes = Types();
    S.Window->cmdAppDebugWindow(QString(), nullptr);
    ASSERT_TRUE(S.Window->ZpPanelExDebug->Visible());
    S.Window->cmdAppDebugAddToLog(QStringLiteral("#Connection 10:00: a"), nullptr);
    EXPECT_TRUE(S.Window->PanelHtml().contains(QStringLiteral("10:00: a")));
    S.Window->ZpImBtnDebugClearClick(nullptr);
    EXPECT_EQ(S.Window->GetLastLogs(30), QString());
    EXPECT_FALSE(S.Window->PanelHtml().contains(QStringLiteral("10:00: a")));
    S.Window->cmdAppDebugAddToLog(QStringLiteral("#Connection 10:01: b"), nullptr);
    EXPECT_EQ(S.Window->GetLastLogs(30), QStringLiteral("<ico src=\"idx:10\">  10:01: b<br>"));
    // The older lines stay in the log; a cleared log is indexed anew.
    EXPECT_EQ(ListDebugLog->Count(), 3);
    S.Window->cmdAppDebugClearLog(QString(), nullptr);
    S.Window->cmdAppDebugAddToLog(QStringLiteral("#Connection 10:02: c"), nullptr);
    EXPECT_EQ(S.Window->GetLastLogs(30), QStringLiteral("<ico src=\"idx:10\">  10:02: c<br>"));
    // With a parameter the window command does nothing; without one it hides the panel again.
    S.Window->cmdAppDebugWindow(QStringLiteral("1"), nullptr);
    EXPECT_TRUE(S.Window->ZpPanelExDebug->Visible());
    S.Window->cmdAppDebugWindow(QString(), nullptr);
    EXPECT_FALSE(S.Window->ZpPanelExDebug->Visible());
}

TEST(MainLogs, ErrorOfflineGoesToTheListAndTwiceToTheFile)
{
    QTemporaryDir Dir;
    TMainWindowScope S;
    const QString SavedLog = DiskDirLog;
    DiskDirLog = Dir.path();
    LOGTOFILE = true;
    ClientIsDisconnect = true;
    TRecLMB Rec;
    Rec.Lib = QStringLiteral("exA.so");
    S.Window->cmdAppErrorAddToLog(QStringLiteral("Chyba <1>"), &Rec);
    ClientIsDisconnect = false;
    DiskDirLog = SavedLog;
    EXPECT_EQ(S.Errors(), QStringList{QStringLiteral("Chyba <1>")});
    ASSERT_FALSE(LogFileName.isEmpty());
    EXPECT_TRUE(LogFileName.startsWith(Dir.path() + QStringLiteral("/Zephro")));
    EXPECT_TRUE(LogFileName.endsWith(QStringLiteral(".log")));
    QFile F(LogFileName);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(F.readAll()),
              QStringLiteral("#EXCEPT Chyba <1>\n[exA]! Zephro: Chyba <1>\n"));
}

TEST(MainLogs, QuotedTimeFormat)
{
    TMainWindowScope S;
    TNowOverride Fixed(EncodeDateTime(2026, 12, 15, 10, 15, 42, 0));
    struct TCase
    {
        QString Setting;
        QString Time;
    } Cases[] = {{QStringLiteral("\"hh:nn\""), QStringLiteral("10:15")},
                 {QString(), QStringLiteral("15.12.2026 10:15:42.000")}};
    for (const TCase &C : Cases) {
        S.Window->ZephroIni->Write(QStringLiteral("LogDebugTimeFormat"), C.Setting);
        S.Window->SetDebugTimeFormat();
        EXPECT_EQ(GetStrNow(), C.Time);
    }
}

// The error log's entries that came from exceptions, after the posted hand-over ran.
QStringList ExceptionEntries(TMainWindowScope &S)
{
    S.Pump();
    QStringList R;
    for (const QString &E : S.Errors())
        if (E.contains(QStringLiteral("! ")))
            R << E;
    return R;
}

[[gnu::noinline]] void ThrowDeep(int Depth)
{
    if (Depth == 0)
        throw EConvertError(QStringLiteral("'abc' is not a valid integer value"));
    ThrowDeep(Depth - 1);
}

TEST(MainLogs, ACaughtExceptionIsLoggedWithItsStack)
{
    TMainWindowScope S;
    try {
        ThrowDeep(2);
    } catch (const EConvertError &) {
    }
    const QStringList E = ExceptionEntries(S);
    ASSERT_EQ(E.size(), 1) << S.Errors().join(u'\n').toStdString();
    EXPECT_TRUE(E[0].startsWith(QStringLiteral("[]! EConvertError: 'abc' is not a valid integer value\r\n\r\n: --(T: ")))
        << E[0].toStdString();
    // The throwing routine is named at every optimisation (not a part the optimiser split off);
    // its source is named where the build keeps the debug information (not in Release).
    EXPECT_TRUE(E[0].contains(QStringLiteral(">> M: \"test_mainwindow\", P: \"(anonymous namespace)::ThrowDeep(int)\", U: ")))
        << E[0].toStdString();
    const QString Known =
        ExceptionStackText({reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(&ThrowDeep) + 1)}, 1);
    EXPECT_EQ(E[0].contains(QStringLiteral("U: \"MainLogsTest.cpp\"")), Known.contains(QStringLiteral("U: \"MainLogsTest.cpp\"")))
        << E[0].toStdString();
    EXPECT_TRUE(E[0].contains(QStringLiteral(" (MAIN THREAD:")));
    // While logging is stopped nothing is logged; other types than the platform's are named.
    S.Window->StopLogException();
    try {
        throw EConvertError(QStringLiteral("quiet"));
    } catch (const Exception &) {
    }
    S.Window->StartLogException();
    try {
        throw 42;
    } catch (int) {
    }
    const QStringList After = ExceptionEntries(S);
    ASSERT_EQ(After.size(), 2);
    EXPECT_TRUE(After[1].startsWith(QStringLiteral("[]! int (MAIN THREAD:"))) << After[1].toStdString();
}

TEST(MainLogs, AWorkerThreadsExceptionArrivesThroughThePost)
{
    TMainWindowScope S;
    std::thread Worker([] {
        try {
            throw std::runtime_error("disk full");
        } catch (const std::exception &) {
        }
    });
    Worker.join();
    const QStringList E = ExceptionEntries(S);
    ASSERT_EQ(E.size(), 1);
    EXPECT_TRUE(E[0].startsWith(QStringLiteral("[]! std::runtime_error: disk full")));
    EXPECT_TRUE(E[0].contains(QStringLiteral(" (THREAD:"))) << E[0].toStdString();
    EXPECT_FALSE(E[0].contains(QStringLiteral("MAIN THREAD")));
}

} // namespace
