// The main window's small dialogs as the window runs them: its information box is the real
// dialog, and against zephro-server its tip-of-the-day command shows the demo's first tip, keeps
// the tip's number and the count in the window, and shows nothing when the server has no tips.
#include "MainWindowTestSupport.h"
#include "MainWireLogin.h"

#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"
#include "program/language/dlgDayTip.h"
#include "program/language/dlgInfo.h"
#include "program/language/dlgLogDebug.h"
#include "package/controls/ZpRadioButton.h"
#include "package/tabs/ZpTabPanel.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uZephro.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A modal dialog holds its caller until it closes, so the answer has to be queued before the call
// that opens it. The zero timer then fires in the dialog's own event loop. Act runs once, on the
// first visible dialog of type T; if there is none, nothing happens and nothing is retried, so
// tests set a flag inside Act to notice.
template <typename T>
void WhenShown(std::function<void(T &)> Act)
{
    QTimer::singleShot(0, [Act = std::move(Act)] {
        for (QWidget *W : QApplication::topLevelWidgets())
            if (auto *D = dynamic_cast<T *>(W); D && D->isVisible()) {
                Act(*D);
                return;
            }
    });
}

TEST(MainSmallDialogs, TheInformationBoxIsTheRealDialog)
{
    TMainWindowScope Scope;
    // Both are replaceable hooks, so the test first makes sure that the window has them filled.
    ASSERT_TRUE(Scope.Window->ShowInfo);
    ASSERT_TRUE(Scope.Window->RunDayTip);
    bool Seen = false;
    WhenShown<TDialogInfo>([&Seen](TDialogInfo &D) {
        // Seen becomes true only if the dialog appeared and its box was still unticked.
        Seen = !D.ZpCheckBoxInfo->Checked();
        D.ZpCheckBoxInfo->SetCheckedPlain(true);
        D.ZpImBtnOK->Press();
    });
    // The flag goes in and comes back through the same argument, with the opposite sense of the
    // check box: true opens the dialog unticked, and ticking the box returns false.
    bool ShowNextTime = true;
    EXPECT_TRUE(Scope.Window->ShowInfo(QStringLiteral("Titulek"), QStringLiteral("Text"), ShowNextTime, 60));
    EXPECT_TRUE(Seen);
    EXPECT_FALSE(ShowNextTime);
}

// The debug panel's settings button opens the log settings over the window's types; the choice
// is what the window keeps and stores.
TEST(MainSmallDialogs, TheDebugPanelsSettingsButtonOpensTheLogSettings)
{
    TMainWindowScope Scope;
    TFormMainZephro &W = *Scope.Window;
    // One type is on and one off. Inverting every box in the dialog must swap them, which shows
    // that both ticking and unticking are carried back.
    W.LogDebugTypes = {{QStringLiteral("ZephroMSG"), true, 132, QStringLiteral("Události Zephra")},
                       {QStringLiteral("SQLQuery"), false, 478, QStringLiteral("Doba dotazů na server")}};
    bool Shown = false;
    WhenShown<TDialogLogDebug>([&Shown](TDialogLogDebug &D) {
        Shown = true;
        D.ZpRadioButtonTime->SetCheckedPlain(true);
        // The panel is walked by its controls, and those that are not check boxes are passed over.
        for (int i = 0; i < D.ZpTabPanelType->ControlCount(); ++i)
            if (auto *Box = dynamic_cast<TZpCheckBox *>(D.ZpTabPanelType->Controls(i)))
                Box->SetCheckedPlain(!Box->Checked());
        D.ZpImBtnSelect->Press();
    });
    W.ZpImBtnDebugSet->Press();
    ASSERT_TRUE(Shown);
    EXPECT_FALSE(W.LogDebugTypes[0].odebirat);
    EXPECT_TRUE(W.LogDebugTypes[1].odebirat);
    // The list is stored with separators, so it is trimmed before the comparison. The type
    // switched off must be missing from it.
    EXPECT_EQ(W.ZephroIni->Read(QStringLiteral("LogDebugTyes"), QString()).trimmed(), QStringLiteral("SQLQuery"));
    EXPECT_EQ(W.ZephroIni->Read(QStringLiteral("LogDebugTimeFormat"), QString()), QStringLiteral("hh:nn:ss.zzz"));
}

class MainSmallDialogsServer : public TSessionServerFixture
{
protected:
    // Set in the constructor because the test framework calls SetUp later, and the base SetUp
    // starts the server.
    MainSmallDialogsServer() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from there, so this check stops before
        // Server is used.
        if (HasFatalFailure())
            return;
        Deployment.PortDevelopment = Server->Port();
        gSelectedDatabase.Deployment = &Deployment;
        ASSERT_TRUE(LogInMainWire(Dm, *Server, Server->Port())) << Server->Log().toStdString();
    }
    void TearDown() override
    {
        // The window goes first, while Dm and the server still exist. The language code and the
        // selected deployment are globals and are put back for later tests.
        Scope.Window.reset();
        LngZephroCode = QStringLiteral("cs");
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }

    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
};

TEST_F(MainSmallDialogsServer, TheTipCommandShowsTheNextTipAndNothingWithoutTips)
{
    QString Caption, Title;
    bool Checked = false;
    WhenShown<TDialogDayTip>([&](TDialogDayTip &D) {
        Caption = D.Caption();
        Title = D.ZpPanelName->Caption();
        Checked = D.ZpCheckBoxDayTip->Checked();
        D.ZpImBtnClose->Press();
    });
    // The command returns only after the dialog has closed, so the captured values can be checked
    // right away.
    W().CallFceCMDMain(nullptr, cs_cmdAppDayTip, QString(), nullptr);
    EXPECT_EQ(Caption, QStringLiteral("Tip dne: 1/7"));
    EXPECT_EQ(Title, QStringLiteral("<font size=5>Nastavení Zephra"));
    EXPECT_TRUE(Checked);
    EXPECT_EQ(W().nDayTip, 1);
    EXPECT_EQ(W().nDayTipMax, 7);

    // The stored number goes on from where the user was.
    W().nDayTip = 6;
    WhenShown<TDialogDayTip>([&](TDialogDayTip &D) {
        Caption = D.Caption();
        D.ZpImBtnNext->Press();
        D.ZpImBtnClose->Press();
    });
    W().CallFceCMDMain(nullptr, cs_cmdAppDayTip, QString(), nullptr);
    EXPECT_EQ(Caption, QStringLiteral("Tip dne: 7/7"));
    EXPECT_EQ(W().nDayTip, 1) << "next on the last is the first";

    // ExecSql returns the error text, so an empty string means success.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("DELETE FROM day_tips")), QString());
    bool Shown = false;
    WhenShown<TDialogDayTip>([&Shown](TDialogDayTip &D) {
        Shown = true;
        D.ZpImBtnClose->Press();
    });
    // Called directly this time for its result: without tips it returns 0 and opens neither the
    // tip dialog nor a message box.
    EXPECT_EQ(W().RunDayTip(), 0);
    EXPECT_FALSE(Shown);
    EXPECT_TRUE(Responder.Boxes.empty());
    // Unanswered single shots must not reach a later test.
    QCoreApplication::processEvents();
}

} // namespace
