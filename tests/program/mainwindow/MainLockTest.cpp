// The lock against zephro-server behind a relay that can drop the connection: the lock command and
// what the server is told, the lock screen's loop unlocking with the password, quitting, and
// unlocking through a reconnection after the connection was lost while locked; a running
// reconnect dialog is closed by the lock; a link that came meanwhile is kept for after the unlock.
#include "MainWindowTestSupport.h"
#include "TcpRelay.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dlgLock.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "platform/ActnList.h"
#include "platform/CodePage.h"
#include "platform/Messages.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Steps run from inside the lock screen's loop (it keeps the events flowing), each once its
// condition holds. Past the ceiling the lock screen is left with a result it does not know, so
// that a broken test fails instead of hanging.
class TLockScript
{
public:
    TLockScript()
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Step(); });
        FTimer.start();
    }
    void Then(std::function<bool()> When, std::function<void()> Do) { FSteps.push_back({std::move(When), std::move(Do)}); }
    bool Finished() const { return FNext == FSteps.size(); }
    bool TimedOut() const { return FTimedOut; }

private:
    void Step()
    {
        if (std::chrono::steady_clock::now() > FDeadline) {
            FTimedOut = true;
            if (dlgLock)
                dlgLock->SetModalResult(99);
            return;
        }
        if (FNext < FSteps.size() && FSteps[FNext].first())
            FSteps[FNext++].second();
    }
    QTimer FTimer;
    std::vector<std::pair<std::function<bool()>, std::function<void()>>> FSteps;
    std::size_t FNext = 0;
    bool FTimedOut = false;
    const std::chrono::steady_clock::time_point FDeadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(zptest::WaitCeilingMs);
};

// What typing and the button run.
void TypeAndUnlock(const QString &Password)
{
    dlgLock->EditPasword->SetText(Password);
    dlgLock->EditPaswordChange(dlgLock->EditPasword);
    dlgLock->ButtonUnLock->Press();
}

// Module exA, loaded and open, and what a link told its frame: "<message id>:<text>".
struct TLinkTarget : TCountingModule
{
    explicit TLinkTarget(TFormMainZephro &W) : TCountingModule(W, QStringLiteral("exA.so"))
    {
        W.DLLNameList.push_back({QStringLiteral("exA.so"), nullptr});
        Rec.Frame->OnMessage = [this](TObject *, int Id, const QString &Text) { Told << QString::number(Id) + u':' + Text; };
    }
    // The parameters a link gave it (message 13).
    QStringList Given() const { return Told.filter(QRegularExpression(QStringLiteral("^13:"))); }
    QStringList Told;
};

class TLockServer : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        Relay = std::make_unique<TTcpRelay>(Server->Port());
        Deployment.PortDevelopment = Relay->Port();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        W().Swallow = {WM_APPDLGCLOSE};
        ASSERT_TRUE(LogInToServer(Dm, *Server, Relay->Port())) << Server->Log().toStdString();
        W().SetMenu(W().ZpMainMenu);
        W().Show();
        W().InitEventCountDown();
    }
    void TearDown() override
    {
        W().ListModule.clear();
        W().DLLNameList.clear();
        gSelectedDatabase.Deployment = nullptr;
        bKerberosOK = false;
        ClientIsDisconnect = false;
        TamsoDBConnect = false;
        LockLink.clear();
    }
    TRecordingMainWindow &W() { return *Scope.Window; }
    bool ServerLogHas(const QString &Text) const { return QString::fromUtf8(Server->Log()).contains(Text); }
    int Posted(UINT Msg, WPARAM WParam, LPARAM LParam) const
    {
        int n = 0;
        for (const TMessage &M : Scope.Window->Seen)
            n += M.Msg == Msg && M.WParam == WParam && M.LParam == LParam;
        return n;
    }
    // Locks, then runs the lock screen with the script until it is left.
    void LockAndRun(TLockScript &Script)
    {
        W().cmdAppLock(QString(), nullptr);
        ASSERT_TRUE(Lock);
        ASSERT_TRUE(PumpUntil([&] { return Script.Finished() && !dlgLock; }));
        ASSERT_FALSE(Script.TimedOut());
    }
    static void SendLink(TFormMainZephro &Window, const QString &Link)
    {
        SendMessage(Window.Handle(), WM_OPENZEPHROLINK, 0, LPARAM(Link.utf16()));
    }
    QString Password() const { return Server->Options().Password; }

    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    std::unique_ptr<TTcpRelay> Relay;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
};

} // namespace

TEST_F(TLockServer, AfterKerberosTheBoxTellsToLockTheComputerInstead)
{
    bKerberosOK = true;
    W().cmdAppLock(QString(), nullptr);
    EXPECT_FALSE(Lock);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text,
              QStringLiteral("Jste přihlášeni pomocí automatického přihlášení.<br>Používejte zamykání počítače. <b>WIN+L</b>"));
    Scope.Pump();
    EXPECT_EQ(Posted(WM_CLOSELOCK, 0, 0), 0);
    EXPECT_EQ(W().Menu(), W().ZpMainMenu);
    EXPECT_FALSE(W().ZpPanelZamek->Visible());
    EXPECT_FALSE(ServerLogHas(QStringLiteral("lock state")));
}

// The toolbar's lock button runs the lock command (after an automatic logon it only tells the
// user to lock the computer instead).
TEST_F(TLockServer, TheToolbarButtonLocks)
{
    // After a login with the password the button locks: the lock screen comes, the server hears
    // of it, and the password unlocks.
    bKerberosOK = false;
    TLockScript Script;
    bool Covered = false;
    Script.Then([&] { return dlgLock && ServerLogHas(QStringLiteral("lock state 1")); },
                [&] {
                    Covered = W().ZpPanelZamek->Visible();
                    TypeAndUnlock(Password());
                });
    W().ZpImBtnLock->OnPress(W().ZpImBtnLock);
    ASSERT_TRUE(Lock) << "the button did not lock";
    ASSERT_TRUE(PumpUntil([&] { return Script.Finished() && !dlgLock; }));
    ASSERT_FALSE(Script.TimedOut());
    EXPECT_TRUE(Covered);
    EXPECT_FALSE(Lock);
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_TRUE(PumpUntil([&] { return ServerLogHas(QStringLiteral("lock state 0")); })) << Server->Log().toStdString();

    // After an automatic logon it only tells the user to lock the computer.
    bKerberosOK = true;
    W().ZpImBtnLock->OnPress(W().ZpImBtnLock);
    EXPECT_FALSE(Lock);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Používejte zamykání počítače.")));
}

TEST_F(TLockServer, LockingAndUnlockingWithThePassword)
{
    W().ZpPanelExDebug->SetVisible(true);
    TLinkTarget A(W());
    // The user was typing in a field of the module.
    auto *Field = new TZpEdit(A.Rec.Frame);
    Field->SetParent(A.Rec.Frame);
    W().activateWindow();
    Field->SetFocus();
    Scope.Pump();
    ASSERT_EQ(W().FocusedControl(), Field);
    TLockScript Script;
    const QString Link = QStringLiteral("zephro://exA?per_id=12");
    QString Refusal;
    Script.Then([&] { return dlgLock && ServerLogHas(QStringLiteral("lock state 1")); },
                [&] {
                    // Locked: the window is covered, the menu and the debug panel are gone, the
                    // hash for reconnects is forgotten.
                    EXPECT_TRUE(W().ZpPanelZamek->Visible());
                    EXPECT_EQ(dlgLock->Parent(), W().ZpPanelZamek);
                    EXPECT_FALSE(dlgLock->isWindow());
                    EXPECT_EQ(W().Menu(), nullptr);
                    EXPECT_FALSE(W().ZpPanelExDebug->Visible());
                    EXPECT_TRUE(Dm.Hash.isEmpty());
                    EXPECT_FALSE(W().TimerEventCountDown->Enabled());
                    SendLink(W(), Link);
                    EXPECT_EQ(dlgLock->UrlLink, Link);
                    EXPECT_TRUE(LockLink.isEmpty());
                    EXPECT_TRUE(A.Given().isEmpty());
                    // The password is typed into its box.
                    dlgLock->EditPasword->SetFocus();
                    Scope.Pump();
                    EXPECT_TRUE(dlgLock->isAncestorOf(QApplication::focusWidget()));
                    TypeAndUnlock(QStringLiteral("spatne-heslo"));
                });
    Script.Then([] { return dlgLock->ZpPanelError->Visible(); },
                [&] {
                    Refusal = dlgLock->ZpPanelError->Caption();
                    TypeAndUnlock(Password());
                });
    ASSERT_NO_FATAL_FAILURE(LockAndRun(Script));
    EXPECT_EQ(Refusal, QStringLiteral("<b>Zadané heslo není správné."));
    EXPECT_FALSE(Lock);
    EXPECT_FALSE(W().ZpPanelZamek->Visible());
    EXPECT_EQ(W().Menu(), W().ZpMainMenu);
    EXPECT_TRUE(W().ZpPanelExDebug->Visible());
    EXPECT_TRUE(W().TimerEventCountDown->Enabled());
    EXPECT_EQ(W().EventCountDown, LockMin);
    EXPECT_EQ(W().FocusedControl(), Field);
    EXPECT_TRUE(Field->isAncestorOf(QApplication::focusWidget()) || Field->hasFocus()) << "the keys are back in the field";
    EXPECT_TRUE(PumpUntil([&] { return ServerLogHas(QStringLiteral("lock state 0")); })) << Server->Log().toStdString();
    // The link that came meanwhile reached its module after the unlock.
    EXPECT_EQ(A.Given().size(), 1) << A.Told.join(u'|').toStdString();
    EXPECT_EQ(A.Rec.Frame->Params()->ToStringList(), QStringList{QStringLiteral("per_id:12")});
    // The password's hash for later reconnects comes back from the server.
    EXPECT_TRUE(PumpUntil([&] { return !Dm.Hash.isEmpty(); }));
    EXPECT_EQ(Posted(WM_APPDLGCLOSE, 10, 1), 0);
}

// While locked only the lock screen takes the keys and the clicks: it covers the whole window,
// toolbar and tab row too; nothing else of the window can take the focus; Tab goes round the lock
// screen; and the window's shortcuts run nothing (no settings, no quick-start search, no export,
// no closing of the module). After the unlock all of it works again.
TEST_F(TLockServer, WhileLockedOnlyTheLockScreenTakesKeysAndClicks)
{
    TLinkTarget A(W());
    auto *Field = new TZpEdit(A.Rec.Frame);
    Field->SetParent(A.Rec.Frame);
    int Setups = 0;
    int Exports = 0;
    W().RunSetupDialog = [&Setups](TFormMainZephro::TSetupRequest &) { ++Setups; };
    A.Rec.Frame->OnDBExport = [&Exports](TObject *) { ++Exports; };
    W().activateWindow();
    Field->SetFocus();
    Scope.Pump();
    ASSERT_TRUE(Field->CanFocus());
    ASSERT_TRUE(W().CoolTabsDoc->CanFocus());
    const auto InLock = [] { return dlgLock && dlgLock->isAncestorOf(QApplication::focusWidget()); };
    TLockScript Script;
    Script.Then([] { return dlgLock && dlgLock->Visible(); },
                [&] {
                    EXPECT_EQ(W().ZpPanelZamek->BoundsRect(), W().ClientRect());
                    for (TWinControl *C : {static_cast<TWinControl *>(W().ZpEditNewSearch),
                                           static_cast<TWinControl *>(W().CoolTabsDoc), static_cast<TWinControl *>(Field)})
                        EXPECT_FALSE(C->CanFocus()) << C->Name().toStdString();
                    W().activateWindow();
                    dlgLock->EditPasword->SetFocus();
                    Scope.Pump();
                    EXPECT_TRUE(InLock());
                    const std::pair<Qt::Key, Qt::KeyboardModifiers> Keys[] = {
                        {Qt::Key_T, Qt::ControlModifier},     {Qt::Key_Space, Qt::ControlModifier},
                        {Qt::Key_E, Qt::ControlModifier},     {Qt::Key_F4, Qt::ControlModifier},
                        {Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier}};
                    for (const auto &[Key, Modifiers] : Keys) {
                        if (QWidget *Focus = QApplication::focusWidget())
                            QTest::keyClick(Focus, Key, Modifiers);
                        Scope.Pump();
                        EXPECT_TRUE(InLock()) << QKeySequence(QKeyCombination(Modifiers, Key)).toString().toStdString();
                    }
                    for (int i = 0; i < 8; ++i) {
                        if (QWidget *Focus = QApplication::focusWidget())
                            QTest::keyClick(Focus, Qt::Key_Tab);
                        Scope.Pump();
                        EXPECT_TRUE(InLock()) << "Tab " << i;
                    }
                    TypeAndUnlock(Password());
                });
    ASSERT_NO_FATAL_FAILURE(LockAndRun(Script));
    EXPECT_EQ(Setups, 0);
    EXPECT_EQ(Exports, 0);
    EXPECT_EQ(W().ListModule.size(), 1u);
    // Unlocked: the window takes the keys and runs its shortcuts again.
    EXPECT_TRUE(W().CoolTabsDoc->CanFocus());
    ASSERT_TRUE(Field->CanFocus());
    W().activateWindow();
    Field->SetFocus();
    Scope.Pump();
    QTest::keyClick(Field, Qt::Key_T, Qt::ControlModifier);
    Scope.Pump();
    EXPECT_EQ(Setups, 1);
    EXPECT_EQ(W().ActionList->State(), asNormal);
}

// A dialog open when the lock comes (the count-down runs on under it) goes out of sight with the
// lock, so that the lock screen takes the keys, and comes back still open after the unlock.
TEST_F(TLockServer, ADialogOpenAtTheLockHidesUntilTheUnlock)
{
    TZpForm Dialog(&W());
    Dialog.SetCaption(QStringLiteral("Nastavení"));
    auto *Field = new TZpEdit(&Dialog);
    Field->SetParent(&Dialog);
    TLockScript Script;
    Script.Then([] { return dlgLock && dlgLock->Visible(); },
                [&] {
                    EXPECT_FALSE(Dialog.isVisible());
                    W().activateWindow();
                    dlgLock->EditPasword->SetFocus();
                    Scope.Pump();
                    EXPECT_TRUE(dlgLock->isAncestorOf(QApplication::focusWidget()));
                    TypeAndUnlock(Password());
                });
    Script.Then([] { return !dlgLock; },
                [&] {
                    EXPECT_TRUE(Dialog.isVisible());
                    EXPECT_FALSE(Lock);
                    Dialog.SetModalResult(mrOk);
                });
    // The lock comes while the dialog waits for the user; a broken lock leaves the dialog open,
    // so it is given up at the ceiling instead of hanging the test.
    QTimer::singleShot(0, &W(), [this] { W().cmdAppLock(QString(), nullptr); });
    QTimer::singleShot(2 * zptest::WaitCeilingMs, &Dialog, [&Dialog] { Dialog.SetModalResult(mrAbort); });
    EXPECT_EQ(Dialog.ShowModal(), mrOk);
    EXPECT_TRUE(Script.Finished());
    EXPECT_FALSE(Script.TimedOut());
}

TEST_F(TLockServer, QuittingFromTheLockScreenEndsTheProgramAndDropsTheLink)
{
    TLinkTarget A(W());
    TLockScript Script;
    Script.Then([] { return dlgLock != nullptr; },
                [&] {
                    // The link that came before the lock screen was up went to it.
                    EXPECT_EQ(dlgLock->UrlLink, QStringLiteral("zephro://exA"));
                    EXPECT_TRUE(LockLink.isEmpty());
                    Boxes.Queue = {mrYes};
                    dlgLock->ZpImBtnClose->Press();
                });
    W().cmdAppLock(QString(), nullptr);
    SendLink(W(), QStringLiteral("zephro://exA"));
    EXPECT_EQ(LockLink, QStringLiteral("zephro://exA"));
    ASSERT_TRUE(PumpUntil([&] { return Script.Finished() && !dlgLock; }));
    ASSERT_FALSE(Script.TimedOut());
    EXPECT_FALSE(Lock);
    EXPECT_TRUE(PumpUntil([&] { return ServerLogHas(QStringLiteral("lock state 2")); })) << Server->Log().toStdString();
    EXPECT_TRUE(PumpUntil([&] { return Posted(WM_APPDLGCLOSE, 10, 1) == 1; }));
    EXPECT_TRUE(A.Given().isEmpty()) << A.Told.join(u'|').toStdString();
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Má se aplikace ukončit bez možnosti uložit změny?"));
}

// The program asked to end from outside (SIGTERM) while locked: the locked window refuses a close,
// so the lock screen ends the session as its confirmed quit does, without a question: the server
// hears the quit and the window's shutdown follows. Also when the request comes before the lock
// dialog is up.
TEST_F(TLockServer, AnEndRequestWhileLockedEndsTheSessionAsTheLocksQuit)
{
    for (const bool BeforeTheDialog : {false, true}) {
        SCOPED_TRACE(BeforeTheDialog ? "before the lock dialog" : "with the lock dialog up");
        W().Seen.clear();
        TLockScript Script;
        if (BeforeTheDialog) {
            W().cmdAppLock(QString(), nullptr);
            ASSERT_EQ(dlgLock, nullptr);
            W().EndOnRequest();
        } else {
            Script.Then([] { return dlgLock && dlgLock->Visible(); }, [this] { W().EndOnRequest(); });
            W().cmdAppLock(QString(), nullptr);
        }
        ASSERT_TRUE(PumpUntil([&] { return Script.Finished() && !dlgLock && !Lock; }));
        ASSERT_FALSE(Script.TimedOut());
        EXPECT_TRUE(PumpUntil([&] { return Posted(WM_APPDLGCLOSE, 10, 1) == 1; }));
        EXPECT_TRUE(Boxes.Boxes.empty()) << Boxes.Boxes.size();
        EXPECT_FALSE(W().FEndRequested);
    }
    EXPECT_TRUE(PumpUntil([&] { return QString::fromUtf8(Server->Log()).count(QStringLiteral("lock state 2")) == 2; }))
        << Server->Log().toStdString();
}

// A close of the locked window (its title bar's close, Alt+F4 of the window manager) asks the lock
// screen's own quit question, as the task-bar menu's "Zavřít" does: No keeps the lock, Yes quits
// the locked session. The general question "end Zephro?" is not asked: its Yes could do nothing.
TEST_F(TLockServer, ClosingTheLockedWindowAsksTheLockScreensQuestion)
{
    // The program has started (a close while starting is granted as it comes); the window is not
    // the application's main form, so that a granted close would not end the test program.
    spousteniAplikace = false;
    GuiApplication()->SetMainForm(nullptr);
    struct TBack
    {
        TFormMainZephro *W;
        ~TBack()
        {
            spousteniAplikace = true;
            GuiApplication()->SetMainForm(W);
        }
    } Back{&W()};
    TLockScript Script;
    bool LockedAfterNo = false;
    Script.Then([] { return dlgLock && dlgLock->Visible(); },
                [&] {
                    Boxes.Queue = {mrNo};
                    W().Close();
                    LockedAfterNo = Lock && dlgLock && dlgLock->Modal() == 0;
                    Boxes.Queue = {mrYes};
                    W().Close();
                });
    ASSERT_NO_FATAL_FAILURE(LockAndRun(Script));
    EXPECT_TRUE(LockedAfterNo);
    EXPECT_FALSE(Lock);
    EXPECT_TRUE(PumpUntil([&] { return Posted(WM_APPDLGCLOSE, 10, 1) == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return ServerLogHas(QStringLiteral("lock state 2")); })) << Server->Log().toStdString();
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    for (const auto &Box : Boxes.Boxes)
        EXPECT_EQ(Box.Text, QStringLiteral("Má se aplikace ukončit bez možnosti uložit změny?"));
}

TEST_F(TLockServer, AfterTheConnectionWentOnlyTheRightPasswordUnlocksThroughAReconnection)
{
    TLockScript Script;
    QString Refusal;
    Script.Then([] { return dlgLock != nullptr; }, [&] { Relay->Cut(); });
    Script.Then([] { return ClientIsDisconnect.load(); }, [] { TypeAndUnlock(QStringLiteral("spatne-heslo")); });
    Script.Then([] { return dlgLock->ZpPanelError->Visible(); },
                [&] {
                    Refusal = dlgLock->ZpPanelError->Caption();
                    EXPECT_TRUE(Lock);
                    TypeAndUnlock(Password());
                });
    ASSERT_NO_FATAL_FAILURE(LockAndRun(Script)) << Server->Log().toStdString();
    // The server refused the wrong password at the reconnection's login.
    EXPECT_EQ(Refusal, QStringLiteral("<b>Chyba připojení aplikačního serveru!"));
    EXPECT_TRUE(ServerLogHas(QStringLiteral("login refused: novak")));
    EXPECT_FALSE(Lock);
    EXPECT_EQ(bReconnectResult, 2);
    EXPECT_FALSE(ClientIsDisconnect);
    EXPECT_TRUE(PumpUntil([&] { return ServerLogHas(QStringLiteral("lock state 0")); })) << Server->Log().toStdString();
    EXPECT_EQ(Posted(WM_APPDLGCLOSE, 10, 1), 0);
}

TEST_F(TLockServer, LockingClosesARunningReconnectDialogWithCancel)
{
    int DialogResult = -1;
    W().RunReconnectDialog = [&](bool, QString &) {
        TZpForm Dialog(nullptr);
        dlgReconnect = &Dialog;
        W().cmdAppLock(QString(), nullptr);
        DialogResult = Dialog.ModalResult();
        dlgReconnect = nullptr;
        return DialogResult;
    };
    SendMessage(W().Handle(), WM_TAMSORECONNECT, 0, 0);
    EXPECT_EQ(DialogResult, 2);
    EXPECT_TRUE(Lock);
    // While the reconnection ran the server was not told; the lock screen comes next.
    TLockScript Script;
    Script.Then([] { return dlgLock != nullptr; },
                [&] {
                    EXPECT_FALSE(ServerLogHas(QStringLiteral("lock state 1")));
                    dlgLock->SetModalResult(99);
                });
    ASSERT_TRUE(PumpUntil([&] { return Script.Finished() && !dlgLock; }));
    EXPECT_EQ(W().Menu(), W().ZpMainMenu);
}
