// The whole program in-process: the main block with the main window as its host against
// zephro-server with the demo menu and the three demo modules. The switch file logs in; the
// window opens exLogin, a menu click opens the list with its rows, "demo" and Enter in the search
// opens the form, and the close asks, closes every module, tells the server and stores the
// settings before the main block ends with 0.
#include "MainWindowTestSupport.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "package/controls/ControlsTestSupport.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"
#include "program/startup/StartupTestSupport.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/dataset/ZpDataset.h"
#include "package/lists/ZpSearchPanel.h"
#include "platform/Application.h"
#include "platform/Menus.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class MainProgram : public TSessionServerFixture
{
protected:
    MainProgram() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Folder.isValid());
        ASSERT_EQ(AddDemoModules(*Server), QString());
        gSelectedDatabase.Deployment = &Deployment;
    }
    void TearDown() override
    {
        gSelectedDatabase.Deployment = nullptr;
        ActiveLMB = nullptr;
        ListLMB.clear();
        spousteniAplikace = true;
        ukoncovaniAplikace = false;
        Application->ResetTerminated();
    }
    QStringList Args(const QStringList &More = {})
    {
        return QStringList{QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"),
                           QStringLiteral("/b:") + SwitchFile(Folder.path(), QStringLiteral("/u:%1 /p:%2")
                                                                                  .arg(Server->Options().Login,
                                                                                       Server->Options().Password))} +
               More;
    }
    static TRecLMB *Open(TFormMainZephro &W, const QString &Lib)
    {
        for (TRecLMB *R : W.ListModule)
            if (R->Lib == Lib)
                return R;
        return nullptr;
    }
    // The rows of the first dataset of a module's frame.
    static int Rows(TRecLMB *R)
    {
        if (!R || !R->Frame)
            return -1;
        for (int i = 0; i < R->Frame->ComponentCount(); ++i)
            if (auto *D = dynamic_cast<TZpDataSet *>(R->Frame->Components(i)))
                return D->Active() ? D->RecordCount() : -1;
        return -1;
    }

    TLoginGuard Guard;
    TXdgFoldersGuard Xdg;
    QTemporaryDir Folder;
    TMsgBoxResponder Responder;
};

TEST_F(MainProgram, LoginModulesSearchAndClose)
{
    VisualTest::PinFontAndFreshCore();
    TFormMainZephro W;
    QString Caption, Welcome;
    int GridRows = -1;
    bool FormOpened = false, Done = false;
    std::size_t OpenAtClose = 0;
    // The steps run from the window's message loop, once the start-up has opened its module.
    int Step = 0;
    QTimer Steps;
    Steps.setInterval(20);
    QObject::connect(&Steps, &QTimer::timeout, [&] {
        if (spousteniAplikace || !Open(W, QStringLiteral("exLogin.so")) || Done)
            return;
        switch (Step++) {
        case 0: {
            Caption = W.Caption();
            if (TRecLMB *Login = Open(W, QStringLiteral("exLogin.so")))
                if (auto *L = dynamic_cast<TZpLabel *>(Login->Frame->FindComponent(QStringLiteral("LabelWelcome"))))
                    Welcome = L->Text();
            // The list from its menu item.
            for (auto &R : W.MenuRecords)
                if (R->FileName == QLatin1String("exDemoGrid") && R->MI)
                    R->MI->Click();
            GridRows = Rows(Open(W, QStringLiteral("exDemoGrid.so")));
            break;
        }
        case 1: {
            TZpEdit *Edit = W.ZpEditNewSearch;
            Edit->SetFocus();
            Edit->SetText(QStringLiteral("demo"));
            W.DoSearch();
            ControlsTest::PressKey(Edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            FormOpened = Open(W, QStringLiteral("exDemoForm.so")) != nullptr;
            break;
        }
        default:
            Done = true;
            OpenAtClose = W.ListModule.size();
            Responder.Queue = {mrYes};
            W.Close();
            break;
        }
    });
    Steps.start();
    const int Result = ZephroMain(Args(), W, Folder.path());
    Steps.stop();
    EXPECT_EQ(Result, 0);
    EXPECT_EQ(W.StartedModules, QStringList{QStringLiteral("exLogin")});
    EXPECT_TRUE(Caption.contains(QStringLiteral("(ver.: 2025.1.3)"))) << Caption.toStdString();
    EXPECT_TRUE(Caption.contains(QStringLiteral(", Orko login: ") + Server->Options().Login)) << Caption.toStdString();
    EXPECT_TRUE(Welcome.contains(QStringLiteral("Vítejte"))) << Welcome.toStdString();
    EXPECT_EQ(GridRows, 250);
    EXPECT_TRUE(FormOpened);
    EXPECT_EQ(OpenAtClose, 3u);
    // The close asked once, closed every module, told the server and stored the bounds.
    ASSERT_GE(Responder.Boxes.size(), 1u);
    EXPECT_TRUE(Responder.Boxes.back().ButtonCaptions.join(u'|').contains(QStringLiteral("Ano, příště se neptat")));
    EXPECT_TRUE(W.ListModule.empty());
    const QByteArray Log = Server->Log();
    EXPECT_TRUE(Log.contains("module 0:exLogin")) << Log.toStdString();
    EXPECT_TRUE(Log.contains("module 0:exDemoGrid")) << Log.toStdString();
    EXPECT_TRUE(Log.contains("log to client 0")) << Log.toStdString();
    const QString Settings =
        QueryValue(Server->DatabasePath(),
                   QStringLiteral("SELECT text FROM user_settings WHERE module = 'Zephro' AND computer = ''"))
            .value_or(QString());
    EXPECT_TRUE(Settings.contains(QStringLiteral("MF_Width=%1").arg(W.Width()))) << Settings.toStdString();
}

// "/n:o": no module opens by itself.
TEST_F(MainProgram, NoLoginModuleWithTheSwitch)
{
    VisualTest::PinFontAndFreshCore();
    TFormMainZephro W;
    bool Closed = false;
    std::size_t Open = 99;
    QTimer Steps;
    Steps.setInterval(20);
    QObject::connect(&Steps, &QTimer::timeout, [&] {
        if (spousteniAplikace || Closed || !W.MainFormAlive() || W.ZpEditNewSearch == nullptr || !isLoggedAndVerified)
            return;
        Closed = true;
        Open = W.ListModule.size();
        W.bUkoncitBezPtani = true;
        W.Close();
    });
    Steps.start();
    EXPECT_EQ(ZephroMain(Args({QStringLiteral("/n:o")}), W, Folder.path()), 0);
    Steps.stop();
    EXPECT_TRUE(Closed);
    EXPECT_EQ(Open, 0u);
    EXPECT_TRUE(W.StartedModules.isEmpty());
    EXPECT_TRUE(Responder.Boxes.empty());
}

} // namespace
