// The main block in-process against zephro-server over TLS: the login loop with switches from a
// file, a refused password answered in the dialog, no server at all, the main window's start-up
// calls in order, and the wait for the probes' threads at the end.
#include "LoginTestSupport.h"
#include "SessionServerFixture.h"
#include "fixtures/KdcFixture.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "program/startup/AccountIdentity.h"
#include "program/startup/ZpFormWaitForTermination.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "platform/Application.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

class TZephroMain : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        gSelectedDatabase.Deployment = &Deployment;
    }

    QStringList Args(const QString &Switches, const QStringList &More = {})
    {
        return QStringList{QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"),
                           QStringLiteral("/b:") + SwitchFile(Folder.path(), Switches)} +
               More;
    }
    QString Right() const { return QStringLiteral("/u:novak /p:") + Server->Options().Password; }

    TLoginGuard Guard;
    TXdgFoldersGuard Xdg;
    QTemporaryDir Folder;
};

const QStringList cLoggedIn = {
    QStringLiteral("GOCreate"),           QStringLiteral("ShowLoginSplash"), QStringLiteral("SetTamsoServerInfo"),
    QStringLiteral("GetHash"),            QStringLiteral("GOShow"),          QStringLiteral("ShowMainWindow"),
    QStringLiteral("SetSizeAndPosition"), QStringLiteral("Start"),           QStringLiteral("Start2"),
};

} // namespace

// A name and password from a switch file log in without a dialog; the window's start-up runs in
// order and ends with the message loop unless the window reports a start-up error; with "/n:a"
// the server's version is never asked, so the search does not wait for it.
TEST_F(TZephroMain, SwitchFileLogsInWithoutADialogAndTheWindowStartsInOrder)
{
    struct
    {
        const char *Name;
        QStringList More;
        bool StartError;
        bool VersionWait;
    } Cases[] = {
        {"plain", {}, false, true},
        {"no version check", {QStringLiteral("/n:a")}, false, false},
        {"start-up error in the window", {}, true, true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TZephroHostDouble Host;
        TMsgBoxResponder Boxes;
        TModalForms Modal([](TCustomForm *F) {
            ADD_FAILURE() << "a modal form: " << F->Name().toStdString();
            F->SetModalResult(mrCancel);
        });
        std::optional<bool> VersionWait;
        Host.OnCall = [&](const QString &Name) {
            if (Name == u"SetTamsoServerInfo")
                VersionWait = DialogLogin->TimerAppServer->Enabled();
            if (Name == u"GOShow" && C.StartError)
                StartZephroError = true;
        };
        ASSERT_EQ(ZephroMain(Args(Right(), C.More), Host, Folder.path()), 0);

        QStringList Expected = cLoggedIn;
        if (!C.StartError)
            Expected << QStringLiteral("RunMessageLoop");
        Expected << QStringLiteral("FreeMainWindow");
        EXPECT_EQ(Host.Calls, Expected);
        EXPECT_EQ(VersionWait, C.VersionWait);
        EXPECT_TRUE(isLoggedAndVerified);
        EXPECT_FALSE(spousteniAplikace);
        EXPECT_FALSE(ZephroLoginProgress);
        EXPECT_TRUE(Boxes.Boxes.empty());
        EXPECT_TRUE(Modal.Seen.isEmpty());
        // Everything the main block made is gone.
        EXPECT_EQ(DialogLogin, nullptr);
        EXPECT_EQ(dmZephro, nullptr);
        EXPECT_EQ(ListDebugLog, nullptr);
        EXPECT_EQ(ThreadCount.load(), 0);
        // "Lang" beside the program, the user's own folders in the user's cache and state.
        EXPECT_TRUE(QDir(Folder.filePath(QStringLiteral("Lang"))).exists());
        for (const char *Dir : {"Lib", "Temp", "Update", "CustomCache"})
            EXPECT_TRUE(QDir(Xdg.Cache() + u'/' + QLatin1String(Dir)).exists()) << Dir;
        EXPECT_TRUE(QDir(Xdg.State() + QStringLiteral("/Log")).exists());
        EXPECT_FALSE((Host.DebugLog + Host.ErrorLog).join(u'\n').contains(Server->Options().Password));
        // The login used the password: the program keeps no copy of it.
        EXPECT_TRUE(LoginPassword.isEmpty());
        StartZephroError = false;
    }
}

// A refused password brings the dialog with the name kept (from the switch file, or as the user
// typed it) and the password empty; the right one typed there logs in.
TEST_F(TZephroMain, ARefusedPasswordShowsTheDialogAndTheRightOneLogsIn)
{
    struct
    {
        const char *Name;
        QString Switches;
        // The dialog of the first attempt, where the user types name and a wrong password.
        bool TypedFirst;
    } Cases[] = {
        {"name and password from the switch file", QStringLiteral("/u:novak /p:spatne-heslo"), false},
        {"both typed in the dialog", QString(), true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TLoginGuard Again;
        gSelectedDatabase.Deployment = &Deployment;
        TZephroHostDouble Host;
        TMsgBoxResponder Boxes;
        int Shown = 0;
        TModalForms Modal([&](TCustomForm *F) {
            auto *D = dynamic_cast<TDialogLogin *>(F);
            ASSERT_TRUE(D);
            ++Shown;
            EXPECT_EQ(D->ActivePage(), D->PageSheetLogin);
            if (C.TypedFirst && Shown == 1) {
                EXPECT_EQ(D->EditName->Text(), QString());
                D->EditName->SetText(QStringLiteral("novak"));
                D->EditPassword->SetText(QStringLiteral("spatne-heslo"));
            } else {
                EXPECT_EQ(D->EditName->Text(), QStringLiteral("novak"));
                EXPECT_EQ(D->EditPassword->Text(), QString());
                EXPECT_TRUE(D->LabelError->Visible());
                EXPECT_TRUE(D->LabelError->Text().contains(QStringLiteral("Chyba přihlášení!")));
                EXPECT_FALSE(D->ZpImBtnOK->Enabled());
                D->EditPassword->SetText(Server->Options().Password);
            }
            D->EditNameChange(D->EditPassword);
            EXPECT_TRUE(D->ZpImBtnOK->Enabled());
            D->ZpImBtnOK->Press();
        });
        ASSERT_EQ(ZephroMain(Args(C.Switches), Host, Folder.path()), 0);
        EXPECT_EQ(Shown, C.TypedFirst ? 2 : 1);
        EXPECT_TRUE(isLoggedAndVerified);
        EXPECT_TRUE(Host.Calls.contains(QStringLiteral("Start2")));
        EXPECT_TRUE(LoginPassword.isEmpty());
        EXPECT_FALSE(LoginPasswordB);
    }
}

// The dialog that asks for name and password comes once, modal: what a user types the moment it
// appears (here at its first showing) stays in it, and it is never hidden and shown again before
// the user has answered it (keys typed while its window is away would go nowhere).
TEST_F(TZephroMain, WhatTheUserTypesAtOnceIntoTheFirstDialogStays)
{
    class TWatch : public QObject
    {
    public:
        int Shown = 0, HiddenBeforeAnswer = 0;
        bool Answered = false;

    protected:
        bool eventFilter(QObject *Object, QEvent *Event) override
        {
            auto *D = dynamic_cast<TDialogLogin *>(Object);
            if (D && Event->type() == QEvent::Show && ++Shown == 1)
                D->EditName->SetText(QStringLiteral("novak"));
            if (D && Event->type() == QEvent::Hide && !Answered)
                ++HiddenBeforeAnswer;
            return false;
        }
    } Watch;
    qApp->installEventFilter(&Watch);
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    QString NameInTheModalDialog;
    TModalForms Modal([&](TCustomForm *F) {
        auto *D = dynamic_cast<TDialogLogin *>(F);
        ASSERT_TRUE(D);
        NameInTheModalDialog = D->EditName->Text();
        D->EditName->SetText(QStringLiteral("novak"));
        D->EditPassword->SetText(Server->Options().Password);
        D->EditNameChange(D->EditPassword);
        Watch.Answered = true;
        D->ZpImBtnOK->Press();
    });
    const int Result = ZephroMain(Args(QString()), Host, Folder.path());
    qApp->removeEventFilter(&Watch);
    ASSERT_EQ(Result, 0);
    EXPECT_EQ(NameInTheModalDialog, QStringLiteral("novak"));
    EXPECT_EQ(Watch.HiddenBeforeAnswer, 0);
    EXPECT_EQ(Modal.Seen.size(), 1);
    EXPECT_TRUE(isLoggedAndVerified);
}

// Without a server: the box "Nebyl nalezen Aplikační server!" within a few seconds, and the
// program ends through the whole shutdown; the database-error page, which would blame the
// server's database, is not shown.
TEST_F(TZephroMain, NoServerEndsWithTheMessageAndTheWholeShutdown)
{
    TZephroDeployment Nowhere = Deployment;
    Nowhere.PortDevelopment = TLoopbackListener::RefusedPort();
    gSelectedDatabase.Deployment = &Nowhere;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    QElapsedTimer Clock;
    qint64 MessageAfter = -1;
    Boxes.Default = [&](const TMsgBoxResponder::TBox &B) {
        MessageAfter = Clock.elapsed();
        return TMsgBoxResponder::ResultOf(B.Default);
    };
    TModalForms Modal([&](TCustomForm *F) {
        ADD_FAILURE() << "a modal form: " << F->Name().toStdString();
        F->SetModalResult(mrCancel);
    });
    Clock.start();
    // Ended without a server: the exit code says the start failed.
    ASSERT_EQ(ZephroMain(Args(Right()), Host, Folder.path()), 1);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Nebyl nalezen Aplikační server!")));
    std::printf("no server: message after %lld ms, end after %lld ms\n", static_cast<long long>(MessageAfter),
                static_cast<long long>(Clock.elapsed()));
    // Refused connections are answers: well before the probes' 15-second time-out (about 2 s on a
    // quiet machine: the probes end at once, then two ticks of the search).
    EXPECT_LT(MessageAfter, 14000);
    EXPECT_TRUE(Modal.Seen.isEmpty());
    EXPECT_EQ(Host.Calls, (QStringList{QStringLiteral("GOCreate"), QStringLiteral("ShowLoginSplash"),
                                       QStringLiteral("SetTamsoServerInfo"), QStringLiteral("FreeMainWindow")}));
    EXPECT_FALSE(isLoggedAndVerified);
    EXPECT_EQ(DialogLogin, nullptr);
    EXPECT_EQ(dmZephro, nullptr);
    EXPECT_EQ(ThreadCount.load(), 0);
}

// A probe's thread still alive at the end keeps the wait window up, animated and refusing to
// close, until the thread count falls to 0.
TEST_F(TZephroMain, ALiveProbeThreadKeepsTheWaitWindowUntilItEnds)
{
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    bool Seen = false, Refused = false;
    QTimer Watch;
    QElapsedTimer Since;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        // Never a hang: the thread ends after a while whatever was seen.
        if (Since.elapsed() > zptest::WaitCeilingMs && ThreadCount.load() > 0) {
            ADD_FAILURE() << "no animated wait window";
            ThreadCount.fetch_sub(1);
        }
        for (QWidget *W : QApplication::topLevelWidgets()) {
            auto *Wait = dynamic_cast<TZpFormWaitForTermination *>(W);
            if (!Wait || !Wait->Visible())
                continue;
            Seen = true;
            EXPECT_EQ(Wait->ClientWidth(), Wait->GetDPIpix(361));
            EXPECT_EQ(Wait->ClientHeight(), Wait->GetDPIpix(84));
            Wait->Close();
            Refused = Wait->Visible();
            // The animation has moved on: the thread may end.
            if (Wait->AnimationStep != 0 && ThreadCount.load() > 0)
                ThreadCount.fetch_sub(1);
        }
    });
    Host.OnCall = [&](const QString &Name) {
        if (Name == u"FreeMainWindow") {
            ThreadCount.fetch_add(1);
            Since.start();
            Watch.start(20);
        }
    };
    ASSERT_EQ(ZephroMain(Args(Right()), Host, Folder.path()), 0);
    Watch.stop();
    EXPECT_TRUE(Seen);
    EXPECT_TRUE(Refused);
    EXPECT_EQ(ThreadCount.load(), 0);
}

// On a computer of the deployment's realm the automatic-logon box is checked: the first login is
// a Kerberos one with the ticket of the user, no password is asked for nor hashed, and the main
// window records the consent.
TEST(ZephroMainKerberos, TheDeploymentsRealmLogsInWithoutAPassword)
{
    TLoginGuard Guard;
    TKdcFixture Kdc;
    ASSERT_TRUE(Kdc.Ok()) << Kdc.Error().toStdString();
    const QString Service = QStringLiteral("zephro/localhost");
    ASSERT_TRUE(Kdc.AddUser(QStringLiteral("novak"), QStringLiteral("krb-heslo-1")));
    ASSERT_TRUE(Kdc.AddService(Service));
    ASSERT_TRUE(Kdc.Kinit(QStringLiteral("novak"))) << Kdc.Error().toStdString();
    TZephroServerFixture::TOptions O;
    O.ClientVersion = QStringLiteral("2025.1.3");
    O.Keytab = Kdc.Folder() + QStringLiteral("/service.keytab");
    TZephroServerFixture Server(O);
    ASSERT_TRUE(Server.Ok()) << Server.Error().toStdString();
    const TZephroDeployment Deployment = TZephroDeployment::LoadFromText(
        QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[tls]\nca-file = %2\n"
                       "[identity]\nkerberos-service = %3\ndomain = %4\n")
            .arg(Server.Port())
            .arg(Server.CaCert(), Service, QLatin1String(TKdcFixture::Realm)),
        QStringLiteral("test"));
    gSelectedDatabase.Deployment = &Deployment;
    ASSERT_EQ(GetDomain(), QLatin1String(TKdcFixture::Realm));
    QTemporaryDir Folder;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    TModalForms Modal([](TCustomForm *F) {
        ADD_FAILURE() << "a modal form: " << F->Name().toStdString();
        F->SetModalResult(mrCancel);
    });
    bool Checked = false;
    Host.OnCall = [&](const QString &Name) {
        if (Name == u"SetTamsoServerInfo") {
            Checked = DialogLogin->ZpCheckBoxAutomaticLogon->Checked();
            EXPECT_EQ(DialogLogin->EditPassword->Text(), QStringLiteral("********************"));
        }
    };
    ASSERT_EQ(ZephroMain({QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv")}, Host, Folder.path()), 0);
    EXPECT_TRUE(Checked);
    EXPECT_TRUE(isLoggedAndVerified);
    EXPECT_TRUE(bKerberosOK);
    EXPECT_EQ(LoginTimeOutSec, 30);
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("SetAutomaticLogon")));
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("GetHash")));
    EXPECT_TRUE(Boxes.Boxes.empty());

    // "/u:" or "/noautologin" leave the box unchecked.
    for (const QString &Switch : {QStringLiteral("/u:novak"), QStringLiteral("/noautologin")}) {
        SCOPED_TRACE(Switch.toStdString());
        TZephroHostDouble Other;
        bool Box = true;
        // No password given: the dialog asks for one; leaving it ends the program.
        SetModalLoopHook([&](TCustomForm *F) {
            Box = DialogLogin->ZpCheckBoxAutomaticLogon->Checked();
            F->SetModalResult(mrCancel);
        });
        EXPECT_EQ(ZephroMain({QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), Switch}, Other, Folder.path()), 0);
        SetModalLoopHook(nullptr);
        EXPECT_FALSE(Box);
    }
}
