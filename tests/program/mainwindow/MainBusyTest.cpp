// Busy periods, timings and the activity indicator of the main window, on the manual clock.
#include "MainWindowTestSupport.h"

#include "package/controls/ZpImage.h"
#include "program/startup/DmZephro.h"
#include "program/startup/dm.h"

#include "platform/Forms.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

namespace {

// Each start pushes the cursor that was there and each stop puts one back. The inner arrow must
// not hide the hourglass of the outer work, so the cursor changes only at the last stop, when the
// stack index is 0 again.
TEST(MainBusy, HourglassStaysUnderANestedArrow)
{
    TMainWindowScope S;
    Screen->SetCursor(crDefault);
    DoStartWorking(crHourGlass);
    DoStartWorking(crArrow);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    DoStopWorking();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    DoStopWorking();
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(LastCursorIdx, 0);
}

TEST(MainBusy, StackGrowsByHundredAndAnExtraEndIsReported)
{
    TMainWindowScope S;
    Screen->SetCursor(crDefault);
    for (int i = 0; i < 101; ++i)
        DoStartWorking(i == 0 ? crHourGlass : crDefault);
    // The room grows in whole hundreds: the 101st entry does not fit into the first hundred, so
    // the size is 200 while only 101 entries are in use.
    EXPECT_EQ(LastCursor.size(), 200u);
    EXPECT_EQ(LastCursorIdx, 101);
    for (int i = 0; i < 101; ++i)
        DoStopWorking();
    EXPECT_EQ(Screen->Cursor(), crDefault);
    try {
        // SendMessage runs the handler before it returns, so the exception it raises arrives in
        // this try block.
        SendMessage(S.Window->Handle(), WM_DOSTOPWORKING, 0, 0);
        ADD_FAILURE() << "an unmatched end passed";
    } catch (const EAssertionFailed &E) {
        EXPECT_EQ(E.Message, QStringLiteral("StopWorking je tu navíc!!!"));
    }
    // The failed end must leave the index at 0 and not below it, or the next start would write
    // outside the stack.
    EXPECT_EQ(LastCursorIdx, 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

// The typed lines of the debug log without their times: tag, icon and the rest after the time.
QStringList TickLines(const QStringList &Log)
{
    QStringList R;
    for (const QString &L : Log) {
        // "#TAG <ico src="idx:N"> dd.mm.yyyy hh:nn:ss.zzz: rest"
        const int Colon = L.indexOf(QStringLiteral(": "));
        const int TimeAt = L.indexOf(QStringLiteral("> ")) + 2;
        R << L.left(TimeAt) + L.mid(Colon + 2);
    }
    return R;
}

TEST(MainBusy, TimingLines)
{
    TManualClock Clock;
    // The guard is declared before the window, so the manual clock stays in place until the window
    // is gone.
    TClockGuard Guard(Clock);
    TMainWindowScope S;
    // A plain timing is written when the next one starts, the next at its end; an extra end
    // writes nothing.
    DoStartTick(QStringLiteral("první"), false);
    Clock.Advance(120);
    DoStartTick(QStringLiteral("#SQLQuery <font color=#0000FF>Zephro_Menu6</font> (View)"), false);
    Clock.Advance(500);
    DoStopTick();
    DoStopTick();
    // A recursive timing with one inside: start line, the inner line, end line.
    DoStartTick(QStringLiteral("vnější"), true);
    Clock.Advance(1000);
    DoStartTick(QStringLiteral("vnitřní"), false);
    Clock.Advance(1000);
    DoStopTick();
    DoStopTick();
    EXPECT_EQ(TickLines(S.Debug()),
              QStringList({QStringLiteral("#TICK <ico src=\"idx:169\"> 0.120s  první"),
                           QStringLiteral("#SQLQuery <ico src=\"idx:170\"> 0.500s <font color=#0000FF>Zephro_Menu6</font> (View)"),
                           QStringLiteral("#TICK <ico src=\"idx:170\"> 1.000s <ico src=\"idx:103\"> Start vnější"),
                           QStringLiteral("#TICK <ico src=\"idx:170\"> 1.000s  vnitřní"),
                           QStringLiteral("#TICK <ico src=\"idx:168\"> 2.000s <ico src=\"idx:102\"> Stop vnější")}));
    EXPECT_EQ(LastTickIdx, 0);
}

// The text may hold anything, such as an SQL pattern, so it must be added to the line as data and
// never be used as a format itself.
TEST(MainBusy, TimingTextWithFormatCharactersStaysAsItIs)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TMainWindowScope S;
    DoStartTick(QStringLiteral("100% %s %d %n"), false);
    Clock.Advance(2500);
    DoStopTick();
    ASSERT_EQ(S.Debug().size(), 1);
    EXPECT_TRUE(S.Debug()[0].endsWith(QStringLiteral(": 2.500s  100% %s %d %n"))) << S.Debug()[0].toStdString();
}

TEST(MainBusy, ActivityIndicator)
{
    TMainWindowScope S;
    // The byte counters are global and appear in the hint, so they are cleared before the first
    // comparison and again at the end for the tests that follow.
    cntBytesReaded = cntBytesReadedComp = cntBytesWritted = cntBytesWrittedComp = 0;
    struct TCase
    {
        UINT Msg;
        std::int32_t Image;
    } Cases[] = {{WM_cmdAppAnimON, 169}, {WM_cmdAppAnimEXEC, 168}, {WM_cmdAppAnimOFF, 171}};
    for (const TCase &C : Cases) {
        SendMessage(S.Window->Handle(), C.Msg, 0, 0);
        EXPECT_EQ(S.Window->ZpImageAction->ImageIndex(), C.Image);
    }
    // With no data yet both percentages are 100.
    EXPECT_EQ(S.Window->ZpImageAction->Hint(),
              QStringLiteral("Informace o komunikaci Zephra\r\npříchozí 0/0 KB [100%], odchozí 0/0 KB [100%]<br>status: "
                             "<ico src=\"idx:169\"> čtení, <ico src=\"idx:168\"> zápis<br>čtení 1, zápisů 1, ukončení 1"));
    // The hint shows compressed over full size, and the percentage is full by compressed: 10240 /
    // 4096 gives "4/10 KB [250%]", and 2048 / 2048 gives "2/2 KB [100%]".
    cntBytesReadedComp = 4096;
    cntBytesReaded = 10240;
    cntBytesWrittedComp = 2048;
    cntBytesWritted = 2048;
    const struct
    {
        TZephroAction Action;
        std::int32_t Image;
    } States[] = {{apaLock, 11}, {apaError, 3}, {apaOK, 115}, {apaEnd, 2}, {TZephroAction(99), 170}};
    for (const auto &C : States) {
        S.Window->InfoPanel(C.Action, QStringLiteral("Stav"));
        EXPECT_EQ(S.Window->ZpImageAction->ImageIndex(), C.Image);
    }
    EXPECT_TRUE(S.Window->ZpImageAction->Hint().startsWith(
        QStringLiteral("Stav\r\npříchozí 4/10 KB [250%], odchozí 2/2 KB [100%]")));
    // A translated overview that does not fit the numbers gives way to the built-in one.
    const QString Saved = txtKonunikacePrehled;
    txtKonunikacePrehled = QStringLiteral("%d %d %d %d %d %d %d %d %d %d");
    S.Window->InfoPanel(apaNone, QString());
    // The global text is restored before the check, so a failure there does not leave the
    // unsuitable format behind.
    txtKonunikacePrehled = Saved;
    EXPECT_TRUE(S.Window->ZpImageAction->Hint().contains(QStringLiteral("příchozí 4/10 KB [250%]")));
    cntBytesReaded = cntBytesReadedComp = cntBytesWritted = cntBytesWrittedComp = 0;
}

} // namespace
