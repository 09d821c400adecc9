// The demo menu's built-in browser against zephro-server with the demo data: the program's own
// module, whose version is the program's.
#include "DemoModulesFixture.h"

#include "fixtures/SqliteTestDb.h"
#include "program/startup/uZephroVer.h"

namespace {

class MainBrowserModule : public TDemoModulesFixture
{
protected:
    MainBrowserModule() : TDemoModulesFixture(false) {}
};

// The menu row of "Prohlížeč" carries the program's version, and the title names it with the
// browser module active.
TEST_F(MainBrowserModule, TheBuiltInBrowserCarriesTheProgramsVersion)
{
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO module_grants (name, user_id) SELECT 'exBrowser.so', id FROM users "
                                     "WHERE login = '%1'")
                          .arg(Server->Options().Login)),
              QString());
    auto W = std::make_unique<TFormMainZephro>();
    W->GOCreate();
    W->loginAplikace = false;
    ASSERT_TRUE(W->ReCreateMenu()) << Boxes().toStdString();
    TRecTMI *Browser = nullptr;
    for (const auto &Rec : W->MenuRecords)
        if (Rec->FileName == u"exBrowser")
            Browser = Rec.get();
    ASSERT_NE(Browser, nullptr);
    EXPECT_EQ(Browser->exType, extBrowser);
    EXPECT_EQ(Browser->Ver, ZephroVer);

    // Hosted as the loader hosts the browser's frame (the frame itself is the browser tests').
    auto *Frame = new TZpFrame(W->PanelDock, nullptr);
    Frame->SetName(QStringLiteral("fraBrowser"));
    TRecLMB *R = W->CreateNewDockFrame(Frame->Name(), Frame, Browser, true);
    ASSERT_NE(R, nullptr);
    W->ShowDockFrame(R);
    W->ApplicatinTitle();
    EXPECT_TRUE(W->Caption().contains(QStringLiteral(", ") + R->Caption + QStringLiteral(" (ver.: ") + ZephroVer +
                                      QStringLiteral("), Orko login: ")))
        << W->Caption().toStdString();
    EXPECT_FALSE(W->Caption().contains(QStringLiteral("(ver.: )"))) << W->Caption().toStdString();
    CloseWindow(W);
}

} // namespace
