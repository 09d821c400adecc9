// The inactivity count-down on the manual clock: the lock on the last tick and the restart by
// input, the panel's time, colour and hint, the sessions that are never locked, the echo to
// zephro-server on each tick, and the small checks of the window (remote-desktop server, the
// UTF-8 code page, the browser runtime, the buttons by rights).
#include "MainWindowTestSupport.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpProgressBar.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"
#include "program/browser/BrowserEngine.h"

#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/Graphics.h"
#include "platform/Messages.h"
#include "platform/Threads.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A shown window with LockMin minutes of a minute each; the lock screen's loop is recorded, not
// run. The count-down's globals go back at the end.
struct TCountDownScope : TMainWindowScope
{
    explicit TCountDownScope(int Minutes = 30)
    {
        LockMin = Minutes;
        LockSec = 60000;
        Window->Swallow = {WM_CLOSELOCK};
        Window->Show();
    }
    ~TCountDownScope()
    {
        LockMin = 30;
        bKerberosOK = bOAuth2OK = SERVER = TERM = MSG1005 = false;
    }
    TZpProgressBar &Panel() const { return *Window->ZpPanelCountDown; }
    void Input(UINT Message) const
    {
        TMsg Msg{};
        Msg.message = Message;
        bool Handled = false;
        Window->DoMessage(Msg, Handled);
    }
    int LockScreens() const
    {
        Pump();
        int n = 0;
        for (const TMessage &M : Window->Seen)
            n += M.Msg == WM_CLOSELOCK;
        return n;
    }
};

const QString cMinute = QStringLiteral("Zamknutí aplikace proběhne za %1\r\nDelší čas si můžete nastavit v nastavení Zephra.");

} // namespace

TEST(MainCountDown, TheLastTickLocksAndAKeyOrAClickRestartsTheFullTime)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TCountDownScope S;
    S.Window->InitEventCountDown();
    EXPECT_EQ(S.Window->TimerEventCountDown->Interval(), 60000u);
    for (UINT Input : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN)}) {
        SCOPED_TRACE(Input);
        for (int i = 0; i < 29; ++i)
            Clock.Advance(60000);
        EXPECT_EQ(S.Window->EventCountDown, 1);
        EXPECT_EQ(S.Panel().Position(), 29);
        EXPECT_FALSE(Lock);
        S.Input(Input);
        EXPECT_EQ(S.Window->EventCountDown, 30);
        EXPECT_EQ(S.Panel().Position(), 0);
    }
    for (int i = 0; i < 29; ++i)
        Clock.Advance(60000);
    EXPECT_FALSE(Lock);
    EXPECT_EQ(S.LockScreens(), 0);
    Clock.Advance(60000);
    EXPECT_TRUE(Lock);
    EXPECT_FALSE(S.Window->TimerEventCountDown->Enabled());
    EXPECT_TRUE(S.Window->ZpPanelZamek->Visible());
    EXPECT_EQ(S.Window->Menu(), nullptr);
    EXPECT_EQ(S.LockScreens(), 1);
    // Stopped: no further tick counts or locks again.
    Clock.Advance(5 * 60000);
    EXPECT_EQ(S.Window->EventCountDown, 0);
    EXPECT_EQ(S.LockScreens(), 1);
}

TEST(MainCountDown, ThePanelShowsHoursAndMinutesInTheColourOfWhatIsLeft)
{
    TCountDownScope S(200);
    S.Window->InitEventCountDown();
    const struct
    {
        int Left;
        const char *Time;
        TColor Colour;
    } Cases[] = {
        {200, "3h 20m", clLime}, {125, "2h 05m", clLime}, {30, "0h 30m", clLime}, {11, "0h 11m", clLime},
        {10, "0h 10m", clYellow}, {4, "0h 04m", clYellow}, {3, "0h 03m", clRed}, {1, "0h 01m", clRed},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Left);
        S.Window->EventCountDown = C.Left;
        S.Window->UpdateCountDownPanel();
        const QString Time = QString::fromLatin1(C.Time);
        EXPECT_EQ(S.Panel().Caption(), QStringLiteral("<ico src=\"idx:11\">") + Time);
        EXPECT_EQ(S.Panel().Hint(), cMinute.arg(Time));
        EXPECT_EQ(S.Panel().ProgressColor(), C.Colour);
        EXPECT_EQ(S.Panel().MaxValue(), 200);
        EXPECT_EQ(S.Panel().Position(), 200 - C.Left);
    }
}

// The status area (count-down and pictures) stands at the right end of the tab row over the row's
// whole height, with the hint line shown or not, and the tabs keep out of its way.
TEST(MainCountDown, TheStatusAreaStandsBesideTheTabsOverTheirWholeRow)
{
    TCountDownScope S;
    TFormMainZephro &W = *S.Window;
    W.ShowMainWindow();
    // No module open: the strip has no tabs, but the row keeps the height of one, so the
    // count-down and the pictures stay readable.
    PostMessage(W.Handle(), WM_RESIZETASKBAR, 0, 0);
    TMainWindowScope::Pump();
    EXPECT_GE(W.PanelStatus->Height(), W.GetDPIpix(20) + 2);
    EXPECT_EQ(W.ZpPanelCountDown->Height(), W.PanelStatus->Height());
    EXPECT_EQ(W.PanelISDoc->Height(), W.PanelStatus->Height());
    W.CoolTabsDoc->Tabs()->Add(QStringLiteral("Seznam osob"));
    W.CoolTabsDoc->Tabs()->Add(QStringLiteral("Nová osoba"));
    for (const bool Hint : {false, true}) {
        SCOPED_TRACE(Hint);
        W.ZpHintPanel->SetVisible(Hint);
        PostMessage(W.Handle(), WM_RESIZETASKBAR, 0, 0);
        TMainWindowScope::Pump();
        const TZpPanel &P = *W.PanelStatus;
        EXPECT_GE(W.CoolTabsDoc->Height(), W.GetDPIpix(20));
        EXPECT_EQ(W.PanelISDoc->Height(), W.CoolTabsDoc->Height() + 2 + (Hint ? W.ZpHintPanel->Height() : 0));
        EXPECT_EQ(P.Top(), 0);
        EXPECT_EQ(P.Height(), W.CoolTabsDoc->Height() + 2);
        EXPECT_EQ(P.Left() + P.Width(), W.PanelISDoc->ClientWidth());
        EXPECT_EQ(W.ZpPanelCountDown->Height(), P.Height());
        EXPECT_EQ(static_cast<TZpCoolTabs *>(W.CoolTabsDoc)->RightSpace(), P.Width());
    }
}

// Module tabs that no longer fit the row between the module-menu button and the status area go
// onto a new line below, the row growing with them; none is scrolled out of sight or lies under
// the status area, and each is at least 50 pixels wide (scaled) and shows its whole caption.
TEST(MainCountDown, TabsThatDoNotFitTheRowWrapOntoANewLine)
{
    TCountDownScope S;
    TFormMainZephro &W = *S.Window;
    W.ShowMainWindow();
    for (const char *Caption : {"Úvod", "Nová osoba", "Seznam osob", "Podle oborů", "Rozvrh", "Studijní plán"})
        W.CoolTabsDoc->Tabs()->Add(QString::fromUtf8(Caption));
    W.CoolTabsDoc->SetSelTabIndexWithNoEvent(4);
    const struct
    {
        int Width;
        int Lines; // at least, or exactly one
    } Cases[] = {{1600, 1}, {700, 2}, {450, 3}, {1600, 1}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Width);
        W.SetBounds(0, 0, W.GetDPIpix(C.Width), W.Height());
        PostMessage(W.Handle(), WM_RESIZETASKBAR, 0, 0);
        TMainWindowScope::Pump();
        TZpTaskBarPanel &Bar = *W.CoolTabsDoc;
        // What the row leaves the tabs: the strip up to the status area.
        const int Room = Bar.Width() - W.PanelStatus->Width();
        int Lines = 0, Bottom = 0;
        for (int i = 0; i < Bar.Tabs()->Count(); ++i) {
            const TRect R = Bar.Tabs()->Items(i)->TabRect();
            SCOPED_TRACE(i);
            EXPECT_GE(R.Left, 0);
            EXPECT_LE(R.Right, Room);
            EXPECT_GE(R.Width(), W.GetDPIpix(50));
            EXPECT_GE(R.Width(), QFontMetrics(Bar.Font()->ToQFont()).horizontalAdvance(Bar.Tabs()->Items(i)->Caption()));
            Lines = std::max(Lines, Bar.Tabs()->Items(i)->TabLine());
            Bottom = std::max(Bottom, int(R.Bottom));
        }
        if (C.Lines == 1) {
            EXPECT_EQ(Lines, 1);
        } else {
            EXPECT_GE(Lines, C.Lines);
        }
        // The lines keep their order whichever tab is selected: the first tab stays on the first.
        EXPECT_EQ(Bar.Tabs()->Items(0)->TabLine(), 1);
        // The row is as tall as its lines, the status area over its whole height.
        EXPECT_EQ(Bar.Height(), Bottom);
        EXPECT_EQ(W.PanelISDoc->Height(), Bar.Height() + 2 + (W.ZpHintPanel->Visible() ? W.ZpHintPanel->Height() : 0));
        EXPECT_EQ(W.PanelStatus->Height(), Bar.Height() + 2);
    }
}

TEST(MainCountDown, SessionsThatTheComputersOwnLockGuardAreNeverLocked)
{
    const QString Win = QStringLiteral("<br>Používejte zamykání počítače. <b>WIN+L</b>");
    const struct
    {
        const char *Name;
        bool *Flag;
        QString Hint; // empty: the panel counts as usual
    } Cases[] = {
        {"Kerberos", &bKerberosOK, QStringLiteral("Jste přihlášeni pomocí automatického přihlášení.") + Win},
        {"browser sign-in", &bOAuth2OK, QStringLiteral("Jste přihlášeni pomocí jednotného přihlášení.") + Win},
        {"application server", &SERVER, QStringLiteral("Jste přihlášeni jako aplikační server.")},
        {"terminal", &TERM, QString()},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TManualClock Clock;
        TClockGuard Guard(Clock);
        TCountDownScope S;
        *C.Flag = true;
        S.Window->InitEventCountDown();
        for (int i = 0; i < 40; ++i)
            Clock.Advance(60000);
        EXPECT_EQ(S.Window->EventCountDown, 30);
        EXPECT_FALSE(Lock);
        EXPECT_EQ(S.LockScreens(), 0);
        EXPECT_TRUE(S.Window->TimerEventCountDown->Enabled());
        if (C.Hint.isEmpty()) {
            EXPECT_EQ(S.Panel().Caption(), QStringLiteral("<ico src=\"idx:11\">0h 30m"));
            continue;
        }
        EXPECT_EQ(S.Panel().Caption(), QStringLiteral("<ico src=\"idx:166\">vyp."));
        EXPECT_EQ(S.Panel().Hint(), C.Hint);
        EXPECT_EQ(S.Panel().Position(), S.Panel().MaxValue());
        EXPECT_EQ(S.Panel().ProgressColor(), clYellow);
        // The lock command itself refuses too: the two sign-ins with a box, the modes silently.
        TMsgBoxResponder Boxes;
        S.Window->cmdAppLock(QString(), nullptr);
        EXPECT_FALSE(Lock);
        EXPECT_EQ(S.LockScreens(), 0);
        const bool Box = C.Flag == &bKerberosOK || C.Flag == &bOAuth2OK;
        ASSERT_EQ(Boxes.Boxes.size(), Box ? 1u : 0u);
        if (Box) {
            EXPECT_EQ(Boxes.Boxes[0].Text, C.Hint);
        }
    }
}

TEST(MainCountDown, RemoteDesktopServerIsANameAmongTheBlankSeparatedNames)
{
    TMainWindowScope S;
    const QString Me = GetComputerName();
    const struct
    {
        QString List;
        bool Remote;
    } Cases[] = {
        {QString(), false},
        {Me, true},
        {QStringLiteral("alfa ") + Me + QStringLiteral(" beta"), true},
        {QStringLiteral("  alfa   ") + Me + QStringLiteral("  "), true},
        {QStringLiteral("alfa ") + Me + QStringLiteral("x beta"), false},
        {QStringLiteral("x") + Me, false},
        {Me.left(Me.size() - 1), false},
    };
    for (const auto &C : Cases) {
        S.Window->RemoteServer = C.List;
        EXPECT_EQ(S.Window->IsRemoteDesktopServer(), C.Remote) << C.List.toStdString();
    }
}

TEST(MainCountDown, TheUtf8CodePageIsReportedAndTheBrowserRuntimeLogged)
{
    TMainWindowScope S;
    TMsgBoxResponder Boxes;
    EXPECT_FALSE(S.Window->TestBETAUTF8());
    EXPECT_TRUE(Boxes.Boxes.empty());
    const int Was = GetACP();
    SetAnsiCodePage(65001);
    const bool Reported = S.Window->TestBETAUTF8();
    SetAnsiCodePage(Was);
    EXPECT_TRUE(Reported);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Type, mtError);
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Unicode UTF-8"))) << Boxes.Boxes[0].Text.toStdString();

    // The engine the browser frame opens on is what is logged: the built-in one when its helper can
    // start, the frame with its own history ("IE") when it cannot.
    const QByteArray Helper = qgetenv("QTWEBENGINEPROCESS_PATH");
    const zptest::TScopeExit RestoreHelper([&] {
        if (Helper.isNull())
            qunsetenv("QTWEBENGINEPROCESS_PATH");
        else
            qputenv("QTWEBENGINEPROCESS_PATH", Helper);
    });
    const QString Engine = BrowserRuntimeVersion();
    ASSERT_FALSE(Engine.isEmpty()) << "the web engine is installed with the program";
    const struct
    {
        const char *Name;
        bool HelperThere;
        bool Edge;
        QString Logged;
    } Cases[] = {
        {"engine", true, true, QStringLiteral("Edge: ") + Engine},
        {"no engine", false, false, QStringLiteral("IE")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        if (!C.HelperThere)
            qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
        const qsizetype Before = S.Debug().size();
        S.Window->TestEdgeBrowser();
        EXPECT_EQ(S.Window->NewEdgeBrowser, C.Edge);
        ASSERT_EQ(S.Debug().size(), Before + 1);
        EXPECT_TRUE(S.Debug().last().startsWith(QStringLiteral("#Info ")));
        EXPECT_TRUE(S.Debug().last().endsWith(QStringLiteral(": <b>edge test: </b>") + C.Logged)) << S.Debug().last().toStdString();
    }
}

TEST(MainCountDown, ButtonsFollowTheRights)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    for (int Mask = 0; Mask < 16; ++Mask) {
        W.bPravoPrekladyA = Mask & 1;
        W.bPravoAdm = Mask & 2;
        W.bPravoInformaceOModulu = Mask & 4;
        W.bPravoCreateRequest = Mask & 8;
        W.UpdatePodlePrav();
        EXPECT_EQ(W.ZpImBtnTranslator->Visible(), bool(Mask & 1)) << Mask;
        EXPECT_EQ(W.ZpImBtnDebug->Visible(), bool(Mask & 2)) << Mask;
        EXPECT_EQ(W.ZpImBtnDebugWindow->Visible(), bool(Mask & 2)) << Mask;
        EXPECT_EQ(W.ZpImBtnInfo->Visible(), bool(Mask & 4)) << Mask;
        EXPECT_EQ(W.ZpImBtnCreateRequest->Visible(), bool(Mask & 8)) << Mask;
    }
}

namespace {

// A window that keeps the texts of the server's coded messages as they arrive.
class TEchoWindow : public TRecordingMainWindow
{
public:
    QStringList Echoes;

protected:
    void Dispatch(TMessage &Message) override
    {
        if (Message.Msg == WM_TamsoMsg && Message.WParam == 1005 && Message.LParam)
            Echoes << QString::fromUtf16(reinterpret_cast<const char16_t *>(Message.LParam));
        TRecordingMainWindow::Dispatch(Message);
    }
};

class TCountDownServer : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
    }
    void TearDown() override
    {
        MSG1005 = PROXY = bKerberosOK = false;
        TamsoDBConnect = false;
        gSelectedDatabase.Deployment = nullptr;
    }
    TLoginGuard Guard;
    TdmZephro Dm{nullptr};
};

} // namespace

TEST_F(TCountDownServer, EachTickSendsTheEchoWithGOrYWhetherOrNotTheCountDownRuns)
{
    TMainWindowScope S;
    S.Window.reset();
    auto Owned = std::make_unique<TEchoWindow>();
    TEchoWindow &W = *Owned;
    S.Window = std::move(Owned);
    W.loginAplikace = false;
    // The ticks run down a long count-down; a lock screen would not be run here.
    W.Swallow = {WM_CLOSELOCK};
    W.EventCountDown = 1000;
    ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port())) << Server->Log().toStdString();
    const QRegularExpression Echo(QStringLiteral("^ECHO\\d{1,6}$"));
    const struct
    {
        const char *Name;
        bool G, Y, Kerberos;
        bool Sent;
    } Cases[] = {
        {"no switch", false, false, false, false},
        {"/g", true, false, false, true},
        {"/y", false, true, false, true},
        {"/g after Kerberos", true, false, true, true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        MSG1005 = C.G;
        PROXY = C.Y;
        bKerberosOK = C.Kerberos;
        W.Echoes.clear();
        QStringList Sent;
        for (int Tick = 0; Tick < 3; ++Tick) {
            W.TimerEventCountDownTimer(nullptr);
            EXPECT_TRUE(Echo.match(TamsoLastEchoOut).hasMatch()) << TamsoLastEchoOut.toStdString();
            Sent << TamsoLastEchoOut;
        }
        if (C.Sent) {
            // The server answers each echo with its text, in order.
            ASSERT_TRUE(PumpUntil([&] { return W.Echoes.size() >= 3; })) << W.Echoes.join(u',').toStdString();
            EXPECT_EQ(W.Echoes, Sent);
        } else {
            // A round trip after the ticks: had an echo gone, its answer would have come first.
            W.Echoes.clear();
            MSG1005 = true;
            W.TimerEventCountDownTimer(nullptr);
            ASSERT_TRUE(PumpUntil([&] { return !W.Echoes.isEmpty(); }));
            EXPECT_EQ(W.Echoes, QStringList{TamsoLastEchoOut});
        }
    }
}
