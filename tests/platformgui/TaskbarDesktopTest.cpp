// The form's task-bar handler (which hooks a form calls and when, either side going first), the
// icon picture, and the session bus the desktop clients use.
#include "GuiTestSupport.h"

#include "fixtures/SessionBusFixture.h"
#include "fixtures/Waiting.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Forms.h"
#include "platform/Icon.h"
#include "platform/Streams.h"
#include "platform/TaskbarHandler.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>

using namespace GuiTest;

namespace {

// Handlers that record or throw are attached to forms, which call their hooks on showing; the form
// and handler refer to each other, so the tests destroy them in either order and check what
// remains. The icon test sends a picture through a memory stream and back. The bus test moves the
// desktop clients from a private bus to an address where nothing answers.
class TRecordingHandler : public TTaskbarHandler
{
public:
    using TTaskbarHandler::TTaskbarHandler;
    QStringList Calls;
    void Initialize() override { Calls << "Initialize"; }
    void CheckApplyChanges() override { Calls << "CheckApplyChanges"; }
    bool ActivateTab() override
    {
        Calls << "ActivateTab";
        return true;
    }
};

TEST(TaskbarHandlerTest, TheFormInitialisesAtTheFirstShowingAndChecksAtTheNext)
{
    std::unique_ptr<TForm> Form(new TForm(nullptr));
    auto *H = new TRecordingHandler(Form.get());
    Form->SetTaskbarHandler(H);
    EXPECT_EQ(Form->TaskbarHandler(), H);
    // Setting the handler links both sides: the form returns it, and the handler lists the form.
    ASSERT_EQ(H->Forms().size(), 1u);
    Form->Show();
    Form->Hide();
    Form->Show();
    EXPECT_EQ(H->Calls.filter(QStringLiteral("Initialize")).size(), 1);
    // Two showings give one call of each hook: the second showing checks for changes and does not
    // initialise again.
    EXPECT_EQ(H->Calls.filter(QStringLiteral("CheckApplyChanges")).size(), 1);
    EXPECT_EQ(H->Calls.first(), QStringLiteral("Initialize"));
    // The owning form goes first; its handler goes with it and finds no form left.
    Form.reset();
}

TEST(TaskbarHandlerTest, AHandlerThatGoesFirstLeavesEveryFormItServed)
{
    std::unique_ptr<TForm> A(new TForm(nullptr)), B(new TForm(nullptr));
    // With no owner, the handler is the test's to delete, which lets it go while both forms are
    // alive.
    auto *H = new TRecordingHandler(nullptr);
    A->SetTaskbarHandler(H);
    B->SetTaskbarHandler(H);
    EXPECT_EQ(H->Forms().size(), 2u);
    B->SetTaskbarHandler(nullptr);
    EXPECT_EQ(H->Forms().size(), 1u);
    // B is attached again after its removal, so the deletion has two forms to clear, one of them
    // linked for the second time.
    B->SetTaskbarHandler(H);
    delete H;
    EXPECT_EQ(A->TaskbarHandler(), nullptr);
    EXPECT_EQ(B->TaskbarHandler(), nullptr);
    A->Show(); // no hook to call
}

TEST(TaskbarHandlerTest, AFailingHookGoesToTheApplicationsHandler)
{
    class TFailing : public TTaskbarHandler
    {
    public:
        using TTaskbarHandler::TTaskbarHandler;
        void Initialize() override { throw Exception(QStringLiteral("no button")); }
    };
    QStringList Reported;
    // The lambda refers to the local Reported while Application outlives this test, so OnException
    // is cleared before the end.
    Application->OnException = [&](TObject *, const Exception &E) { Reported << E.Message; };
    std::unique_ptr<TForm> Form(new TForm(nullptr));
    Form->SetTaskbarHandler(new TFailing(Form.get()));
    Form->Show();
    // The exception does not escape Show, and the form is still shown in spite of the failed hook.
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Reported, QStringList{QStringLiteral("no button")});
    Application->OnException = nullptr;
}

TEST(IconTest, HoldsAPictureAndAHandleWhileNotEmpty)
{
    TIcon Icon;
    EXPECT_EQ(Icon.Handle(), 0u);
    QImage Img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // At full alpha, premultiplying leaves the colour unchanged, so the pixel can be compared
    // exactly after the round trip.
    Img.fill(QColor(10, 20, 30, 255));
    Icon.SetImage(Img);
    EXPECT_NE(Icon.Handle(), 0u);
    TMemoryStream S;
    Icon.SaveToStream(S);
    // Saving leaves the position behind the written data; loading starts from the current
    // position, so the stream is rewound first.
    S.SetPosition(0);
    TIcon Copy;
    Copy.LoadFromStream(S);
    EXPECT_EQ(Copy.Width(), 16);
    EXPECT_EQ(Copy.Image().pixel(3, 3), Img.pixel(3, 3));
    TIcon Other;
    Other.Assign(&Copy);
    EXPECT_EQ(Other.Height(), 16);
    Other.Assign(nullptr);
    EXPECT_EQ(Other.Handle(), 0u);
    TMemoryStream Bad;
    Bad.WriteBytes(QByteArray("not a picture"));
    Bad.SetPosition(0);
    EXPECT_THROW(Other.LoadFromStream(Bad), EInvalidGraphic);
    // Other was emptied by the null assignment above, and the failed load leaves it empty.
    EXPECT_TRUE(Other.Empty());
}

TEST(DesktopBusTest, TheClientsFollowThePrivateBus)
{
    {
        TSessionBusFixture Bus;
        ASSERT_TRUE(Bus.Started()) << Bus.Error().toStdString();
        EXPECT_TRUE(Desktop::SessionBusConnected());
        EXPECT_FALSE(Desktop::ServiceRegistered(QStringLiteral("org.example.ZephroTest")));
        // The name is registered over a second connection, so the clients learn of it through the
        // bus and not from their own state.
        QDBusConnection Peer = Bus.Connect();
        ASSERT_TRUE(Peer.registerService(QStringLiteral("org.example.ZephroTest")));
        EXPECT_TRUE(Desktop::ServiceRegistered(QStringLiteral("org.example.ZephroTest")));
        EXPECT_TRUE(LauncherEntry::Update({{QStringLiteral("progress"), 0.5}}));
    }
    // The fixture gone, the clients are back on the default bus.
    Desktop::SetSessionBusAddress(QStringLiteral("unix:path=/nonexistent/zephro-test-bus"));
    // No socket exists at that path, so the connection fails, and Update reports it by returning
    // false instead of throwing.
    EXPECT_FALSE(Desktop::SessionBusConnected());
    EXPECT_FALSE(LauncherEntry::Update({}));
    Desktop::SetSessionBusAddress(QString());
    const QString Saved = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(QStringLiteral("zephro"));
    EXPECT_EQ(LauncherEntry::AppUri(), QStringLiteral("application://zephro.desktop"));
    QGuiApplication::setDesktopFileName(Saved);
}

} // namespace
