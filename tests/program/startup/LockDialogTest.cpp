// The lock screen against zephro-server: the server's password test unlocks or shows its message
// in the user's language; a reconnection while locked ends with 6 and the password is tested after
// it before the lock is left; five refused passwords or no connection quit; the close rules and
// the window's height.
#include "LoginTestSupport.h"
#include "TamsoTestSupport.h"

#include "program/startup/DmZephro.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/dlgLock.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"
#include "platform/Controls.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tamsotest;

namespace {

using TLockPtr = TFormPtr<TDialogLock>;

// The dialog reads and writes program-wide flags (bReconnectResult, ClientIsDisconnect, LockExit),
// so the fixture sets them before each test and resets them afterwards; otherwise one test's ended
// lock would leak into the next.
class TLockTest : public TTamsoTest
{
protected:
    void SetUp() override
    {
        TTamsoTest::SetUp();
        // With 1 and a connected wire, pressing unlock tests the password at once; 2 or 3 would
        // defer the test and end with 6.
        bReconnectResult = 1;
        ClientIsDisconnect = false;
        LockExit = false;
        FOldBeep = SetMessageBeepHook([this](UINT) { ++Beeps; });
    }
    void TearDown() override
    {
        // The installed hook captures this fixture, so the previous one must be back before the
        // fixture is destroyed.
        SetMessageBeepHook(FOldBeep);
        bReconnectResult = 0;
        ClientIsDisconnect = false;
        LockExit = false;
        TTamsoTest::TearDown();
    }
    TLockPtr NewLock()
    {
        TLockPtr D = MakeForm<TDialogLock>();
        D->Show();
        return D;
    }
    // The order matters: the unlock button is disabled while the field is empty, and the change
    // handler is what updates it, so it has to run between setting the text and the press.
    static void Unlock(TDialogLock &D, const QString &Password)
    {
        // What typing runs (a text set in code raises no change event).
        D.EditPasword->SetText(Password);
        D.EditPaswordChange(D.EditPasword);
        D.ButtonUnLock->Press();
    }
    // Expected heights are written for 96 DPI and scaled by the dialog itself, so the checks do
    // not depend on the resolution the tests run at.
    int Height(TDialogLock &D, int At96) { return D.GetDPIpix(At96); }
    QString Right() const { return Server().Options().Password; }

    // Counts over the whole test, not per dialog.
    int Beeps = 0;

private:
    TMessageBeepHook FOldBeep;
};

} // namespace

TEST_F(TLockTest, TheServerTestsThePasswordAndExplainsARefusalInTheUsersLanguage)
{
    const struct
    {
        const char *Language;
        QString Message;
    } Cases[] = {
        {"cs", QStringLiteral("Zadané heslo není správné.")},
        {"en", QStringLiteral("The password is not correct.")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Language);
        // Without an entry the texts stay Czech; the English case maps "cs" to "en". Clearing
        // first keeps one case's mapping out of the next.
        Host.Dictionary.clear();
        if (QLatin1String(C.Language) != u"cs")
            Host.Dictionary.insert(QStringLiteral("cs"), QString::fromLatin1(C.Language));
        TLockPtr D = NewLock();
        EXPECT_EQ(D->LabelUser->Text(), QStringLiteral("Uživatel: novak"));
        EXPECT_EQ(D->ClientHeight(), Height(*D, 70));
        EXPECT_FALSE(D->ButtonUnLock->Enabled());
        // Enter on an empty field must neither end the lock nor count as a try.
        QChar Enter(13);
        D->EditPaswordKeyPress(D->EditPasword, Enter);
        EXPECT_EQ(D->Modal(), 0);

        Unlock(*D, QStringLiteral("spatne-heslo"));
        EXPECT_EQ(D->Modal(), 0);
        EXPECT_FALSE(LockExit);
        EXPECT_TRUE(D->ZpPanelError->Visible());
        EXPECT_EQ(D->ZpPanelError->Caption(), QStringLiteral("<b>") + C.Message);
        EXPECT_EQ(D->LabelTitle->Text(), QStringLiteral("<font size=4 color=red><b>Chyba přihlášení!"));
        EXPECT_TRUE(D->EditPasword->Text().isEmpty());
        EXPECT_FALSE(D->ButtonUnLock->Enabled()) << "no password to send";
        // The height grows in steps of 35 at 96 DPI: 70 plain, 105 with the error panel, 140 with
        // a waiting link as well.
        EXPECT_EQ(D->ClientHeight(), Height(*D, 105));
        D->SetUrlLink(QStringLiteral("zephro://modul?id=1"));
        EXPECT_EQ(D->ClientHeight(), Height(*D, 140));

        // Typing again restores the title; the right password unlocks and stays for the main
        // window until it takes it.
        Unlock(*D, Right());
        EXPECT_EQ(D->Modal(), 1);
        EXPECT_TRUE(LockExit);
        EXPECT_FALSE(D->ZpPanelError->Visible());
        EXPECT_EQ(D->LabelTitle->Text(), QStringLiteral("<font size=4><b>Aplikace IS Zephro je zamčena!"));
        // Taking the password also empties the field, so it can be taken only once.
        EXPECT_EQ(D->TakePassword(), Right());
        EXPECT_TRUE(D->EditPasword->Text().isEmpty());
        EXPECT_EQ(D->UrlLink, QStringLiteral("zephro://modul?id=1"));
    }
    // One beep for each language's refusal; the empty Enter and the successful unlocks add none.
    EXPECT_EQ(Beeps, 2);
}

TEST_F(TLockTest, AfterAReconnectionThePasswordIsStillTestedBeforeTheLockIsLeft)
{
    // Each row is enough by itself to defer the test: a result of 2 or 3 while connected, or a
    // disconnected wire although the result is still 1.
    const struct
    {
        const char *What;
        std::uint8_t ReconnectResult;
        bool Disconnected;
    } Cases[] = {
        {"reconnected while locked", 2, false},
        {"a reconnection failed", 3, false},
        {"the wire is disconnected", 1, true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        bReconnectResult = C.ReconnectResult;
        ClientIsDisconnect = C.Disconnected;
        TLockPtr D = NewLock();
        Unlock(*D, QStringLiteral("spatne-heslo"));
        // Not tested yet: the main window reconnects with it first.
        EXPECT_EQ(D->Modal(), 6);
        EXPECT_TRUE(D->bReconect);
        EXPECT_FALSE(D->ZpPanelError->Visible());
        // Kept in a local because the field is empty from here on; the caller has to hand the
        // password back to ConfirmAfterReconnect.
        QString Typed = D->TakePassword();
        EXPECT_EQ(Typed, QStringLiteral("spatne-heslo"));

        // The reconnection is done: the wrong password keeps the lock.
        ClientIsDisconnect = false;
        bReconnectResult = 2;
        EXPECT_FALSE(D->ConfirmAfterReconnect(Typed));
        // A refusal takes Modal from 6 back to 0, so the dialog is open for another try.
        EXPECT_EQ(D->Modal(), 0);
        EXPECT_FALSE(LockExit);
        EXPECT_TRUE(D->ZpPanelError->Visible());
        // The right one, typed again, leaves it.
        EXPECT_TRUE(D->ConfirmAfterReconnect(Right()));
        // The result is 6 again, not the 1 of a plain unlock, so the caller can still tell that a
        // reconnection took place.
        EXPECT_EQ(D->Modal(), 6);
        EXPECT_TRUE(LockExit);
    }
}

TEST_F(TLockTest, FiveRefusedPasswordsEndTheSession)
{
    TLockPtr D = NewLock();
    // Stops one short of the limit: with five allowed, tries 1 to 4 leave the lock open without a
    // box, and the fifth below ends it.
    for (int I = 1; I < cLockMaxFailedTests; ++I) {
        Unlock(*D, QStringLiteral("spatne-heslo"));
        EXPECT_EQ(D->Modal(), 0) << "try " << I;
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
    Unlock(*D, QStringLiteral("spatne-heslo"));
    EXPECT_EQ(D->Modal(), 3);
    EXPECT_TRUE(LockExit);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text,
              QStringLiteral("Heslo bylo 5× zadáno špatně. Z bezpečnostních důvodů bude Zephro ukončeno."));
    EXPECT_EQ(Boxes.Boxes[0].Type, mtError);
    EXPECT_TRUE(D->CloseQuery());
}

TEST_F(TLockTest, WithoutAConnectionTheProgramEnds)
{
    // Even the right password ends with 3 here, since there is no wire to test it on.
    Host.Wire = nullptr;
    TLockPtr D = NewLock();
    Unlock(*D, Right());
    EXPECT_EQ(D->Modal(), 3);
    EXPECT_TRUE(LockExit);
}

TEST_F(TLockTest, OnlyAnEndedLockCloses)
{
    TLockPtr D = NewLock();
    // While Modal is 0 a close request is refused and the window stays visible.
    D->Close();
    EXPECT_TRUE(D->Visible());
    EXPECT_EQ(D->Modal(), 0);
    // The quit button asks first.
    Boxes.Queue = {mrNo, mrYes};
    // The queued answers are used in order: No leaves the lock as it was, Yes on the second press
    // ends it with 3.
    D->ZpImBtnClose->Press();
    EXPECT_EQ(D->Modal(), 0);
    D->ZpImBtnClose->Press();
    EXPECT_EQ(D->Modal(), 3);
    EXPECT_TRUE(LockExit);
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Má se aplikace ukončit bez možnosti uložit změny?"));
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Otázka"));
    EXPECT_TRUE(D->CloseQuery());
    // On a remote-desktop server there is no minimise button.
    Host.RemoteDesktop = true;
    TLockPtr Remote = NewLock();
    EXPECT_FALSE(Remote->ZpImBtnMinimalize->Visible());
    // The first dialog was made before the flag was set and keeps its button, so a later change of
    // the flag does not reach a lock already shown.
    EXPECT_TRUE(D->ZpImBtnMinimalize->Visible());
}
