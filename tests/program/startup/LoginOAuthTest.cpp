// The browser sign-in in the login and reconnect dialogs, end to end: the sign-in link, the
// browser at the test identity provider, the listener, the login by token on zephro-server (which
// checks the token at the same provider), and a reconnect with a refreshed token.
#include "LoginTestSupport.h"
#include "SignInTestSupport.h"
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/dlgTamsoLogin.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "platform/DateUtils.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs BeforeDestruction before the delete, as the counterpart of the AfterConstruction call in
// NewForm; a default deleter would skip that step.
template <typename T>
struct TFormDeleter
{
    void operator()(T *D) const
    {
        D->BeforeDestruction();
        delete D;
    }
};

// The constructor alone does not run AfterConstruction, so it is called here before the form is
// handed out, and the returned pointer carries the matching deleter.
template <typename T>
std::unique_ptr<T, TFormDeleter<T>> NewForm()
{
    auto *D = new T(nullptr);
    D->AfterConstruction();
    return std::unique_ptr<T, TFormDeleter<T>>(D);
}

class TLoginOAuth : public ::testing::Test
{
protected:
    // The order follows the data: the provider's accounts come first, the server is started with
    // the provider's address and CA, and the deployment text then needs the port of the running
    // server. A failed ASSERT here ends the set-up and gtest skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(Idp.Ok()) << Idp.Error().toStdString();
        // The server's one user is person 1, who works as person 456.
        ASSERT_TRUE(Idp.SetAccounts({{QStringLiteral("1"), QStringLiteral("Jan Novák"), 456}}, QStringLiteral("1")));
        TZephroServerFixture::TOptions O;
        O.ClientVersion = QStringLiteral("2025.1.3");
        O.PersonId = 1;
        // The development database's client: the one the dialog signs in with.
        O.ExtraServeArgs = {QStringLiteral("--oidc-issuer"), Idp.BaseAddress(), QStringLiteral("--oidc-ca"), Idp.CaCert(),
                            QStringLiteral("--oidc-client-id"), QStringLiteral("6b2d04e9-1f7a-4c38-a5e2-7d91c3f0b84615273")};
        Server = std::make_unique<TZephroServerFixture>(O);
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        // The first arg puts the port into %1; the two-argument arg then fills %2 and %3 in one
        // pass, so a percent sign in the provider's address cannot be taken for a marker.
        Deployment = TZephroDeployment::LoadFromText(
            QStringLiteral("[servers]\ndevelopment = 127.0.0.1\n[ports]\ndevelopment = %1\n[identity]\nprovider = %2\n"
                           "[tls]\nca-file = %3\n")
                .arg(Server->Port())
                .arg(Idp.BaseAddress(), Server->CaCert()),
            QStringLiteral("test"));
        // The global holds the address of the fixture's member, so Deployment has to stay in place
        // while a dialog may read it; Guard clears the pointer at the end.
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        SelectedTamsoAddress = Server->Address();
        SelectedTamsoPort = Server->Port();
        // Host takes ownership of the client, so the raw pointer is kept before the move and is
        // valid as long as Host holds the object.
        auto C = std::make_unique<TTestOAuthClient>();
        Client = C.get();
        UseProvider(*Client, Idp);
        Client->SetAutoRevoke(false);
        Host.SetOAuthClient(std::move(C));
    }

    // The sign-in link, then the browser through the provider to the listener.
    void SignInFrom(TDialogLogin &D)
    {
        // An ASSERT in here returns from this helper alone, which is why the tests wrap the call
        // in ASSERT_NO_FATAL_FAILURE. The emptiness checks protect the calls of last() below them.
        D.ZpLabelOAuthAnchorClick(nullptr);
        EXPECT_EQ(D.ActivePage(), D.PageSheetOAuth2);
        ASSERT_FALSE(Client->Opened.isEmpty());
        // The development database's client id.
        EXPECT_EQ(QUrlQuery(QUrl(Client->Opened.last())).queryItemValue(QStringLiteral("client_id")),
                  QStringLiteral("6b2d04e9-1f7a-4c38-a5e2-7d91c3f0b84615273"));
        TTestBrowser Browser(Idp.CaCert());
        const QList<TTestBrowser::THop> Hops = Browser.Open(Client->Opened.last());
        ASSERT_FALSE(Hops.isEmpty());
        EXPECT_EQ(Hops.last().Url, Idp.ResultPage());
    }

    // A reference to a shared provider: accounts set by one test would carry over, so SetUp sets
    // them anew each time.
    TOidcIdpFixture &Idp = SharedIdp();
    // Declared before Server, Deployment and Host, so it is destroyed after them and resets the
    // session's globals last.
    TLoginGuard Guard;
    std::unique_ptr<TZephroServerFixture> Server;
    TZephroDeployment Deployment;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
    TTestOAuthClient *Client = nullptr;
};

} // namespace

TEST_F(TLoginOAuth, TheSignInLinkLeadsToALoginByTokenAndAReconnectTakesARefreshedToken)
{
    // Lives outside the block below, so that its connection outlasts the login dialog and can be
    // lost and restored by the reconnect dialog.
    TdmZephro Dm(nullptr);
    {
        auto D = NewForm<TDialogLogin>();
        // Without a token the sign-in login does not start.
        Dm.RecreateClientWire();
        D->Login(ltOAuth2);
        EXPECT_TRUE(D->LabelError->Text().contains(QStringLiteral("Chyba při připojování! [1]")));
        EXPECT_FALSE(Dm.Verified);

        // The same dialog goes on after its failed attempt. The sign-in just ends the dialog with
        // mrOk; the login by token is the separate Login call below, on a recreated wire.
        ASSERT_NO_FATAL_FAILURE(SignInFrom(*D));
        EXPECT_TRUE(D->bPressOAuth2);
        EXPECT_EQ(D->ModalResult(), mrOk);
        EXPECT_EQ(D->ZpLabelOAuth2Title->Text(), QStringLiteral("<font size=5><b>Spouští se Zephro..."));
        EXPECT_FALSE(D->ZpImBtn6->Visible());

        Dm.RecreateClientWire();
        D->Login(ltOAuth2);
        ASSERT_TRUE(Dm.Verified) << D->LabelError->Text().toStdString();
        EXPECT_EQ(LoginTimeOutSec, 120);
        EXPECT_TRUE(bOAuth2OK);
        // The name joins the account's id and the person it works as, both from SetUp: account 1
        // and person 456 give "1|456".
        EXPECT_EQ(Dm.ClientWire()->UserName(), "1|456");
        EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
        EXPECT_FALSE(Host.Calls.contains(QStringLiteral("GetHash"))) << "a token is no password to hash";
    }
    // Checked after the block has destroyed the dialog, while Host still keeps the client alive.
    EXPECT_EQ(Client->Listener(), nullptr) << "the dialog stops its sign-in when it goes";

    // The connection is lost after the token expired: the reconnect refreshes it.
    Dm.ClientWire()->SetActive(false);
    const QString First = Client->AuthorizedAcccesToken();
    // One second past the token's lifetime: a token valid for 300 seconds would be seen 301
    // seconds after its issue. The override has to be in place before ShowModal, and First is read
    // beforehand to prove that the token changed.
    const TNowOverride Later(IncSecond(Client->AuthorizedTimestamp(), Client->AuthorizedExpiresIn() + 1));
    auto R = NewForm<TDialogTamsoLogin>();
    R->ZpPanelButtons->SetVisible(false);
    EXPECT_EQ(R->ShowModal(), 1) << LogOf(*R).join(u'\n').toStdString();
    EXPECT_TRUE(Dm.Verified);
    EXPECT_NE(Client->AuthorizedAcccesToken(), First);
    EXPECT_EQ(Dm.ClientWire()->UserName(), "1|456");
    EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
    EXPECT_FALSE(Server->Log().contains(Client->AuthorizedAcccesToken().toLatin1())) << "the server logs no token";
}

TEST_F(TLoginOAuth, ATokenOfAPersonWhoIsNoUserIsRefusedWithTheServersTexts)
{
    // Replaces the account from SetUp while the server still knows just person 1. The provider
    // accepts 77, so the browser part succeeds and the refusal comes from the login at the server.
    ASSERT_TRUE(Idp.SetAccounts({{QStringLiteral("77"), QStringLiteral("Nikdo"), std::nullopt}}, QStringLiteral("77")));
    TdmZephro Dm(nullptr);
    auto D = NewForm<TDialogLogin>();
    ASSERT_NO_FATAL_FAILURE(SignInFrom(*D));
    ASSERT_TRUE(D->bPressOAuth2);
    Dm.RecreateClientWire();
    D->Login(ltOAuth2);
    EXPECT_FALSE(Dm.Verified);
    // Compares the whole text, so the markup and both the Czech and the English wording have to
    // match.
    EXPECT_EQ(D->LabelError->Text(), QStringLiteral("<font color=red size=+1><b>Chyba přihlášení! </b>/ Error login!<br><b>"
                                                    "Neplatné jméno nebo heslo. </b>/ Invalid user name or password."));
}
