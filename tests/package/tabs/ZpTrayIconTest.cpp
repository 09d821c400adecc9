// The notification-area icon on a recording backend and on the real QSystemTrayIcon (no tray
// offscreen), and its balloons as desktop notifications on a private session bus.
#include "DesktopTestSupport.h"

#include "package/tabs/ZpShellText.h"
#include "package/tabs/ZpTrayIcon.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Application.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

#include <memory>

using namespace DesktopTest;

namespace {

// Checks the tray icon through a backend that writes each request into a log instead of reaching a
// desktop. Tests set properties on the icon or call the backend's OnActivated as the desktop
// would, then compare the log, the events and the main form's visibility. Timer handlers are
// called directly, so no test has to sit out an interval. The bus tests put a notification or
// watcher double on a private session bus and wait for messages, since those arrive
// asynchronously. Icon owns the backend, so the plain Backend pointer is good only while Icon
// lives.
struct TTray
{
    std::shared_ptr<TTrayLog> Log = std::make_shared<TTrayLog>();
    TRecordingTrayBackend *Backend = nullptr;
    std::unique_ptr<TZpTrayIcon> Icon;
    TTray()
    {
        auto B = std::make_unique<TRecordingTrayBackend>(Log);
        // The plain pointer has to be taken before the move, which leaves B empty.
        Backend = B.get();
        Icon = std::make_unique<TZpTrayIcon>(nullptr, std::move(B));
    }
};

TEST(TrayIconTest, TheShortHintIsTheTip)
{
    TTray T;
    T.Icon->SetHint(QStringLiteral("a|b"));
    // A hint set while the icon is not shown is stored without a request; it travels with the
    // later add.
    EXPECT_TRUE(T.Log->Calls.isEmpty());
    T.Icon->SetVisibleInIconTray(true);
    // The part before the bar goes out as the tip, while AcceptedHint below still returns the
    // whole "a|b".
    EXPECT_EQ(T.Log->Calls, QStringList{"add a"});
    EXPECT_TRUE(T.Icon->VisibleInIconTray());
    EXPECT_EQ(T.Icon->AcceptedHint(), QStringLiteral("a|b"));
    T.Icon->SetHint(QStringLiteral("c|d"));
    EXPECT_EQ(T.Log->Calls.last(), QStringLiteral("modify c"));
    // The same accepted hint again changes nothing.
    T.Icon->SetHint(QStringLiteral("c|d"));
    EXPECT_EQ(T.Log->Calls.size(), 2);
    // A long tip is cut to its field without splitting a character.
    T.Icon->SetHint(QString(127, QChar('x')) + QString::fromUtf8("😀"));
    // The input is 129 UTF-16 units: 127 letters and a surrogate pair. The pair is dropped whole,
    // which leaves 127.
    EXPECT_EQ(T.Log->Tip, QString(127, QChar('x')));
}

TEST(TrayIconTest, DisablingRemovesTheIconAndEnablingAddsItAgain)
{
    TTray T;
    T.Icon->SetVisibleInIconTray(true);
    T.Icon->SetEnabled(false);
    // VisibleInIconTray tells what the desktop shows, WantedVisibleInIconTray what was asked for.
    // Keeping the wish apart is what lets SetEnabled(true) bring the icon back without another
    // request.
    EXPECT_FALSE(T.Icon->VisibleInIconTray());
    EXPECT_TRUE(T.Icon->WantedVisibleInIconTray());
    // Disabled: wishes are kept, nothing reaches the desktop.
    T.Icon->SetHint(QStringLiteral("x"));
    T.Icon->SetEnabled(true);
    // There is no "modify x" in between: the hint changed while disabled appears first in the new
    // add.
    EXPECT_EQ(T.Log->Calls, (QStringList{"add ", "delete", "add x"}));
    EXPECT_TRUE(T.Icon->VisibleInIconTray());
}

TEST(TrayIconTest, ARefusingDesktopIsAskedAgainEverySecond)
{
    TTray T;
    T.Log->Refuse = true;
    T.Icon->SetVisibleInIconTray(true);
    EXPECT_FALSE(T.Icon->VisibleInIconTray());
    TTimer *Retry = T.Icon->RetryTimer();
    ASSERT_TRUE(Retry->Enabled());
    EXPECT_EQ(Retry->Interval(), 1000u);
    // Runs the timer's handler at once instead of waiting out the second.
    Retry->OnTimer()(Retry);
    // One tick makes two requests, a modify and then, as that is refused too, an add. The timer
    // stays on until an add succeeds.
    EXPECT_EQ(T.Log->Calls, (QStringList{"add ", "modify ", "add "}));
    EXPECT_TRUE(Retry->Enabled());
    T.Log->Refuse = false;
    Retry->OnTimer()(Retry);
    EXPECT_TRUE(T.Icon->VisibleInIconTray());
    EXPECT_FALSE(Retry->Enabled());
    EXPECT_EQ(T.Log->Calls.last(), QStringLiteral("add "));
}

class TrayApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Main.reset(new TForm(nullptr));
        // ApplicationVisible and the restore and minimise paths work on the application's main
        // form, so a form has to be registered before an icon is made.
        GuiApplication()->SetMainForm(Main.get());
    }
    void TearDown() override
    {
        // The application must let go of the form before it is freed. The show flag belongs to the
        // whole process and is put back to true for the tests that follow.
        GuiApplication()->SetMainForm(nullptr);
        GuiApplication()->SetShowMainForm(true);
        Main.reset();
    }
    std::unique_ptr<TForm> Main;
};

TEST_F(TrayApplicationTest, ADoubleClickRestoresUnlessOnDblClickIsSet)
{
    TTray T;
    T.Icon->SetVisibleInIconTray(true);
    // The main form has not been shown yet, so the first double click finds a hidden application.
    ASSERT_FALSE(T.Icon->ApplicationVisible());
    int DblClicks = 0;
    T.Icon->OnDblClick = [&](TObject *, TMouseButton B, TShiftState, int, int) {
        EXPECT_EQ(B, mbLeft);
        ++DblClicks;
    };
    // With a handler set, the double click goes to it alone and the form stays hidden.
    T.Backend->OnActivated(TZpTrayActivation::DoubleClick);
    EXPECT_EQ(DblClicks, 1);
    EXPECT_FALSE(Main->Visible());

    // An empty handler gives the double click its built-in effect again, which toggles the form
    // between shown and hidden.
    T.Icon->OnDblClick = nullptr;
    int Shown = 0;
    T.Icon->OnShowApplication = [&](TObject *) { ++Shown; };
    T.Backend->OnActivated(TZpTrayActivation::DoubleClick);
    EXPECT_TRUE(Main->Visible());
    EXPECT_EQ(Shown, 1);
    // Restored by the restore parameters: on the task bar and in the tray.
    EXPECT_TRUE(T.Icon->VisibleInIconTray());
    // Visible: the next double click minimises to the tray.
    T.Backend->OnActivated(TZpTrayActivation::DoubleClick);
    EXPECT_FALSE(Main->Visible());
    EXPECT_TRUE(T.Icon->VisibleInIconTray());
}

TEST_F(TrayApplicationTest, LoadingPutsTheIconInTheTrayAndMinimisingGoesThere)
{
    Main->Show();
    TTray T;
    T.Icon->SetHint(QStringLiteral("Zephro"));
    T.Icon->BeginLoading();
    T.Icon->EndLoading();
    // Restored by default: in the tray as well as on the task bar.
    EXPECT_EQ(T.Log->Calls, QStringList{"add Zephro"});
    EXPECT_TRUE(Main->Visible());
    TMessage M{WM_SYSCOMMAND, 0xF020, 0, 0};
    // The hook hides the form, yet CallHooks returns false, so a false result does not mean that
    // nothing was done.
    EXPECT_FALSE(GuiApplication()->CallHooks(M));
    EXPECT_FALSE(Main->Visible());
    EXPECT_FALSE(T.Icon->ApplicationVisible());
    EXPECT_TRUE(T.Icon->VisibleInIconTray());
    // Without AutoMinimize the request is the window's own.
    T.Icon->ApplicationRestore();
    EXPECT_TRUE(Main->Visible());
    T.Icon->SetAutoMinimize(false);
    // The same message is sent again with AutoMinimize off; this time the hook leaves the form
    // showing.
    GuiApplication()->CallHooks(M);
    EXPECT_TRUE(Main->Visible());
    // Initially minimised: only in the tray.
    TTray Second;
    Second.Icon->SetInitiallyMinimized(true);
    Second.Icon->BeginLoading();
    Second.Icon->EndLoading();
    EXPECT_EQ(Second.Log->Calls, QStringList{"add "});
    EXPECT_FALSE(Second.Icon->VisibleInTaskBar());
    EXPECT_FALSE(Main->Visible());
}

TEST_F(TrayApplicationTest, AClickWaitsForAPossibleDoubleClick)
{
    TTray T;
    int Clicks = 0, Downs = 0, Ups = 0;
    T.Icon->OnClick = [&](TObject *, TMouseButton, TShiftState, int, int) { ++Clicks; };
    T.Icon->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { ++Downs; };
    T.Icon->OnMouseUp = [&](TObject *, TMouseButton, TShiftState, int, int) { ++Ups; };
    // One activation reports button down and up at once, but holds the click back until the
    // double-click interval has passed.
    T.Backend->OnActivated(TZpTrayActivation::Click);
    EXPECT_EQ(Downs, 1);
    EXPECT_EQ(Ups, 1);
    EXPECT_EQ(Clicks, 0);
    TTimer *Wait = T.Icon->ClickTimer();
    ASSERT_TRUE(Wait->Enabled());
    EXPECT_EQ(Wait->Interval(), unsigned(QApplication::doubleClickInterval()));
    Wait->OnTimer()(Wait);
    EXPECT_EQ(Clicks, 1);
    // The handler must switch its timer off itself, or the one click would be reported again at
    // each interval.
    EXPECT_FALSE(Wait->Enabled());
    // A double click drops the waiting click.
    T.Backend->OnActivated(TZpTrayActivation::Click);
    // An empty handler is enough to keep the double click from restoring the main form, so the
    // waiting click is all that changes.
    T.Icon->OnDblClick = [](TObject *, TMouseButton, TShiftState, int, int) {};
    T.Backend->OnActivated(TZpTrayActivation::DoubleClick);
    EXPECT_FALSE(Wait->Enabled());
    EXPECT_EQ(Clicks, 1);
}

TEST_F(TrayApplicationTest, TheShellRoutinesShowAndHideWithoutAnimation)
{
    EXPECT_FALSE(IsApplicationMinimized());
    EXPECT_TRUE(GetAnimation());
    ShowWinNoAnimate(Main->Handle(), 1);
    EXPECT_TRUE(Main->Visible());
    // Animation reads as on before and after each call, so showing without it must not leave the
    // setting changed.
    EXPECT_TRUE(GetAnimation());
    ShowWinNoAnimate(Main->Handle(), 0);
    EXPECT_FALSE(Main->Visible());
    EXPECT_EQ(GetTrayHandle(), 0u);
}

TEST(TrayIconTest, TheMenuIsFilledFromThePopupMenuWhenItOpens)
{
    TTray T;
    TZpPopupMenu Popup(nullptr);
    int Clicked = 0;
    TMenuItem *Open = Popup.ItemFastAdd(QStringLiteral("Otevřít"), -1);
    Open->OnClick = [&](TObject *) { ++Clicked; };
    T.Icon->SetPopupMenu(&Popup);
    // The menu is already filled when the popup menu is assigned, not first at its opening. The
    // two assertions guard the index on the next line.
    ASSERT_NE(T.Log->Menu, nullptr);
    ASSERT_EQ(T.Log->Menu->actions().size(), 1);
    EXPECT_EQ(T.Log->Menu->actions()[0]->text(), QStringLiteral("Otevřít"));
    // The action is kept on purpose. Popup.Clear() frees the menu item behind it, while the
    // desktop's menu holds the old action until its next opening, so a trigger in between must
    // find out that the item is gone.
    QAction *Stale = T.Log->Menu->actions()[0];
    Stale->trigger();
    EXPECT_EQ(Clicked, 1);
    // An item freed after the menu was filled is not clicked.
    Popup.Clear();
    Stale->trigger();
    EXPECT_EQ(Clicked, 1);
    // Emitting aboutToShow stands for the user opening the menu. It is rebuilt from the popup
    // menu, which is empty by now.
    emit T.Log->Menu->aboutToShow();
    EXPECT_TRUE(T.Log->Menu->actions().isEmpty());
    // The popup menu goes: the desktop's menu goes with it.
    T.Icon->SetPopupMenu(nullptr);
    EXPECT_EQ(T.Log->Menu, nullptr);
}

TEST(TrayIconTest, TheRealTrayOffscreenHasNoTrayAndTheWishStays)
{
    // No backend is passed, so the icon makes its own, the one on the real system tray.
    TZpTrayIcon Icon(nullptr);
    Icon.SetHint(QStringLiteral("Zephro"));
    Icon.SetVisibleInIconTray(true);
    EXPECT_TRUE(Icon.WantedVisibleInIconTray());
    EXPECT_FALSE(Icon.VisibleInIconTray());
    EXPECT_TRUE(Icon.RetryTimer()->Enabled());
    // A further try must fail quietly as well and leave the wish standing.
    Icon.RetryTimer()->OnTimer()(Icon.RetryTimer());
    EXPECT_FALSE(Icon.VisibleInIconTray());
    EXPECT_TRUE(Icon.WantedVisibleInIconTray());
}

TEST(ShellTextTest, CutsAtCharacterBoundaries)
{
    const QString Smile = QString::fromUtf8("😀");
    struct Case
    {
        QString Text;
        int Max;
        QString Cut;
    };
    // The smile takes two UTF-16 units, so "ab" with it has four. A limit of 3 would fall inside
    // the pair and gives "ab"; a limit of 4 keeps the whole text.
    const Case Cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"ab" + Smile, 3, "ab"},
        {"ab" + Smile, 4, "ab" + Smile},
        {"abc", 0, ""},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(ZpCutAtCharBoundary(C.Text, C.Max), C.Cut) << C.Text.toStdString() << " " << C.Max;
}

// On the private session bus ----------------------------------------------------------------------

class TrayBusTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // bus.
    void SetUp() override { ASSERT_TRUE(Bus.Started()) << Bus.Error().toStdString(); }
    TSessionBusFixture Bus;
};

TEST_F(TrayBusTest, TheWatchersReturnPutsTheIconBack)
{
    // The application is minimised to the tray and stays so.
    std::unique_ptr<TForm> Main(new TForm(nullptr));
    GuiApplication()->SetMainForm(Main.get());
    // Declared after Main, so its destructor runs first and clears the application's pointer
    // before the form is freed, also when an ASSERT leaves the test early.
    struct TUnset
    {
        ~TUnset() { GuiApplication()->SetMainForm(nullptr); }
    } Unset;
    TTray T;
    T.Icon->SetVisibleInIconTray(true);
    ASSERT_EQ(T.Log->Calls, QStringList{"add "});
    ASSERT_FALSE(T.Icon->ApplicationVisible());
    QDBusConnection Peer = Bus.Connect();
    // Taking this well-known name on the bus looks to the icon like the tray coming back.
    ASSERT_TRUE(Peer.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    ASSERT_TRUE(WaitFor([&] { return T.Log->Calls.size() >= 3; }));
    // The icon is deleted and then added, as the returned watcher knows nothing of the earlier
    // add. The form must stay hidden through this.
    EXPECT_EQ(T.Log->Calls, (QStringList{"add ", "delete", "add "}));
    EXPECT_TRUE(T.Icon->VisibleInIconTray());
    EXPECT_FALSE(Main->Visible());
}

TEST_F(TrayBusTest, ABalloonIsANotification)
{
    // The server is on the bus before the first balloon, because a balloon without a server is
    // dropped.
    TNotificationsDouble Server(Bus.Connect());
    TTray T;
    ASSERT_TRUE(T.Icon->BalloonsCanBeShowed());
    // The last argument asks for silence: true here gives the suppress-sound hint, while the calls
    // in the loop below pass false and must not carry it.
    T.Icon->ShowBalloonHint(QStringLiteral("Nový <dokument>"), QStringLiteral("a<b & c>"), abtWarning, abtNone, 5000,
        false, true);
    ASSERT_TRUE(WaitFor([&] { return T.Icon->BalloonCount() == 1; }));
    ASSERT_EQ(Server.Notified.size(), 1u);
    const auto &N = Server.Notified[0];
    EXPECT_EQ(N.Summary, QStringLiteral("Nový <dokument>"));
    // The body is read as markup, so its special characters are escaped; the summary above goes
    // out as plain text.
    EXPECT_EQ(N.Body, QStringLiteral("a&lt;b &amp; c&gt;"));
    EXPECT_EQ(N.AppIcon, QStringLiteral("dialog-warning"));
    EXPECT_EQ(N.Timeout, 5000);
    EXPECT_TRUE(N.Hints.value("suppress-sound").toBool());
    EXPECT_FALSE(N.Hints.contains("image-data"));
    EXPECT_EQ(N.Actions.value(0), QStringLiteral("default"));

    struct Case
    {
        TZpBalloonIconType Type;
        const char *Icon;
        bool Image;
    };
    // A custom icon travels as image data with an empty icon name. The image is passed for the
    // other types too, and they must ignore it.
    const Case Cases[] = {
        {abtError, "dialog-error", false},
        {abtInfo, "dialog-information", false},
        {abtNone, "", false},
        {abtCustom, "", true},
    };
    TIcon Custom;
    Custom.SetImage(QImage(16, 16, QImage::Format_ARGB32_Premultiplied));
    for (const Case &C : Cases) {
        SCOPED_TRACE(int(C.Type));
        // Counting from here makes the wait end on this round's notification and not on one left
        // from the round before.
        const std::size_t Before = Server.Notified.size();
        T.Icon->ShowBalloonHint("t", "x", C.Type, abtNone, 1000, false, false, false, &Custom);
        ASSERT_TRUE(WaitFor([&] { return Server.Notified.size() > Before; }));
        EXPECT_EQ(Server.Notified.back().AppIcon, QString::fromLatin1(C.Icon));
        EXPECT_EQ(Server.Notified.back().Hints.contains("image-data"), C.Image);
        EXPECT_FALSE(Server.Notified.back().Hints.contains("suppress-sound"));
    }
    // Title and text are cut to their fields at a character boundary.
    const QString Smile = QString::fromUtf8("😀");
    T.Icon->ShowBalloonHint(QString(63, 'T') + Smile, QString(255, 'x') + Smile, abtInfo);
    // Six in all: the first balloon, four from the loop and this one. The title has 65 units and
    // the text 257, and each loses its closing pair whole.
    ASSERT_TRUE(WaitFor([&] { return Server.Notified.size() == 6; }));
    EXPECT_EQ(Server.Notified.back().Summary, QString(63, 'T'));
    EXPECT_EQ(Server.Notified.back().Body, QString(255, 'x'));
}

TEST_F(TrayBusTest, CancellingClosesEachBalloonOnce)
{
    TNotificationsDouble Server(Bus.Connect());
    TTray T;
    T.Icon->ShowBalloonHint("a", "1", abtInfo);
    T.Icon->ShowBalloonHint("b", "2", abtInfo);
    ASSERT_TRUE(WaitFor([&] { return T.Icon->BalloonCount() == 2; }));
    T.Icon->CancelBalloonHints();
    // The icon's count drops at once, while the close calls reach the server later and have to be
    // waited for.
    EXPECT_EQ(T.Icon->BalloonCount(), 0);
    ASSERT_TRUE(WaitFor([&] { return Server.Closed.size() == 2; }));
    EXPECT_EQ(Server.Closed, (std::vector<uint>{Server.Notified[0].Id, Server.Notified[1].Id}));
    // Nothing left to close.
    T.Icon->CancelBalloonHints();
    T.Icon->ShowBalloonHint("c", "3", abtInfo);
    ASSERT_TRUE(WaitFor([&] { return T.Icon->BalloonCount() == 1; }));
    // The third balloon was sent after the second cancel, so by the time it is counted a repeated
    // close would show here.
    EXPECT_EQ(Server.Closed.size(), 2u);
}

TEST_F(TrayBusTest, AClickOnTheBalloonFiresOnBalloonClick)
{
    TNotificationsDouble Server(Bus.Connect());
    TTray T;
    int Clicks = 0;
    T.Icon->OnBalloonClick = [&](TObject *S) {
        EXPECT_EQ(S, T.Icon.get());
        ++Clicks;
    };
    T.Icon->ShowBalloonHint("a", "1", abtInfo);
    ASSERT_TRUE(WaitFor([&] { return T.Icon->BalloonCount() == 1; }));
    // Another program's notification and another action do nothing.
    Server.Invoke(9999, QStringLiteral("default"));
    Server.Invoke(Server.Notified[0].Id, QStringLiteral("other"));
    Server.Invoke(Server.Notified[0].Id, QStringLiteral("default"));
    ASSERT_TRUE(WaitFor([&] { return Clicks == 1; }));
    EXPECT_EQ(T.Icon->BalloonCount(), 0);
    ASSERT_TRUE(WaitFor([&] { return Server.Closed.size() == 1; }));
    // Checked again after the close has gone through, since closing the balloon must not fire a
    // second click.
    EXPECT_EQ(Clicks, 1);
}

TEST_F(TrayBusTest, WithoutANotificationServerNothingIsSent)
{
    TTray T;
    EXPECT_FALSE(T.Icon->BalloonsCanBeShowed());
    T.Icon->ShowBalloonHint("a", "1", abtInfo);
    // A server that comes later sees nothing of it.
    TNotificationsDouble Server(Bus.Connect());
    QDBusConnection Probe = Bus.Connect();
    ASSERT_TRUE(WaitFor([&] { return Desktop::ServiceRegistered("org.freedesktop.Notifications"); }));
    // Lets pending events run, so a request held back by the icon would have its chance to reach
    // the server before the list is found empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Server.Notified.empty());
    EXPECT_EQ(T.Icon->BalloonCount(), 0);
}

} // namespace
