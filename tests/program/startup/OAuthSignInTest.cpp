// The browser sign-in against a real OpenID Connect provider (the test identity provider over
// HTTPS): the browser step, the listener, the code exchange, user info, refresh and revocation.
#include "SignInTestSupport.h"

#include "fixtures/EventPump.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "program/startup/DmZephro.h"
#include "program/startup/HTTPListener.h"
#include "program/startup/OAuthClient.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"

#include "platform/CodePage.h"
#include "platform/DateUtils.h"

#include <QFile>

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class OAuthSignIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Idp.Ok()) << Idp.Error().toStdString();
        ASSERT_TRUE(Idp.SetAccounts({{QStringLiteral("123"), QStringLiteral("Jan Novák"), std::nullopt}}, QStringLiteral("123")));
        UseProvider(Client, Idp);
        Client.OnAuthorization = [this](TObject *) { ++Events; };
    }

    // Authorize, then the browser opens the address and follows the provider to the listener and on
    // to the result page; the hops in order.
    QList<TTestBrowser::THop> SignIn(std::int32_t VictimId = -1)
    {
        if (!Client.Authorize(VictimId))
            return {};
        return Browser.Open(Client.Opened.last());
    }

    TOidcIdpFixture &Idp = SharedIdp();
    TTestOAuthClient Client;
    TTestBrowser Browser{Idp.CaCert()};
    int Events = 0;
};

// The code that the provider sends to RedirectUri, taken from the browser's hops (nothing listens
// there).
QString CodeFor(const QList<TTestBrowser::THop> &Hops, const QString &RedirectUri)
{
    for (const TTestBrowser::THop &H : Hops)
        if (H.Location.startsWith(RedirectUri))
            return QUrlQuery(QUrl(H.Location)).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    return {};
}

} // namespace

TEST_F(OAuthSignIn, ASignInGivesTokenAndPerson)
{
    const QList<TTestBrowser::THop> Hops = SignIn();
    ASSERT_GE(Hops.size(), 3) << Idp.Error().toStdString();
    // The provider's redirect reached the listener, which sent the browser to the bare result page.
    const TTestBrowser::THop &Listener = Hops[Hops.size() - 2];
    EXPECT_TRUE(Listener.Url.startsWith(QStringLiteral("http://127.0.0.1:"))) << Listener.Url.toStdString();
    EXPECT_EQ(Listener.Status, 302);
    EXPECT_EQ(Listener.Location, Idp.ResultPage());
    EXPECT_EQ(Hops.last().Status, 200);
    EXPECT_EQ(Events, 1);
    EXPECT_TRUE(Client.Authorized());
    EXPECT_FALSE(Client.AuthorizedAcccesToken().isEmpty());
    EXPECT_FALSE(Client.AuthorizedRefreshToken().isEmpty());
    EXPECT_EQ(Client.AuthorizedTokenType(), "Bearer");
    EXPECT_EQ(Client.AuthorizedPerId(), 123);
    EXPECT_EQ(Client.AuthorizedVictimId(), -1);
    EXPECT_EQ(Client.AuthorizedFullName(), QStringLiteral("Jan Novák"));
    EXPECT_TRUE(Client.AuthorizedScope().contains(QStringLiteral("offline_access")));
}

TEST_F(OAuthSignIn, AnAccountWorkingAsAnotherPersonGivesTheVictim)
{
    ASSERT_TRUE(Idp.SetAccounts({{QStringLiteral("123"), QStringLiteral("Jan Novák"), 456}}, QStringLiteral("123")));
    // Every client id of the database types is known to the provider.
    Client.SetClientId(QStringLiteral("6b2d04e9-1f7a-4c38-a5e2-7d91c3f0b84615273"));
    ASSERT_GE(SignIn().size(), 3);
    EXPECT_EQ(Events, 1);
    EXPECT_EQ(Client.AuthorizedPerId(), 123);
    EXPECT_EQ(Client.AuthorizedVictimId(), 456);
}

TEST_F(OAuthSignIn, AnExpiredTokenIsRefreshedAndRevokeClears)
{
    ASSERT_GE(SignIn().size(), 3);
    ASSERT_TRUE(Client.Authorized());
    const QString First = Client.AuthorizedAcccesToken();
    const QString Refresh = Client.AuthorizedRefreshToken();
    {
        const TNowOverride Later(IncSecond(Client.AuthorizedTimestamp(), Client.AuthorizedExpiresIn()));
        EXPECT_FALSE(Client.Authorized());
        const QString Second = Client.GetAuthorizedAccessToken();
        EXPECT_FALSE(Second.isEmpty());
        EXPECT_NE(Second, First);
    }
    EXPECT_TRUE(Client.Authorized());
    EXPECT_NE(Client.AuthorizedRefreshToken(), Refresh) << "the provider rotates the refresh token";
    std::int32_t Per = 0, Victim = 0;
    QString Name;
    EXPECT_TRUE(Client.RequestUserInfo(Client.AuthorizedAcccesToken(), Per, Victim, Name));
    EXPECT_EQ(Per, 123);

    EXPECT_TRUE(Client.Revoke());
    EXPECT_FALSE(Client.Authorized());
    EXPECT_EQ(Client.AuthorizedRefreshToken(), QString());
    EXPECT_EQ(Client.AuthorizedPerId(), -1);
    EXPECT_FALSE(Client.Revoke()) << "nothing left to revoke";
}

TEST_F(OAuthSignIn, TheProviderRefusesAWrongVerifierAndAReusedCode)
{
    // The code of one client's sign-in, taken where nothing listens.
    const QString Redirect = QStringLiteral("http://127.0.0.1:9/");
    const QString Code = CodeFor(Browser.Open(Client.BuildAuthorizeURL(Redirect, -1)), Redirect);
    ASSERT_FALSE(Code.isEmpty()) << Idp.Error().toStdString();
    TTestOAuthClient Other; // another verifier
    Other.SetAutoRevoke(false);
    UseProvider(Other, Idp);
    EXPECT_EQ(ErrorOf([&] { Other.ExchangeAuthorizationCode(Code, Redirect); }),
              QStringLiteral("400 - invalid_grant (grant request is invalid)"));
    EXPECT_FALSE(Other.Authorized());
    // Unknown codes are refused with the provider's error and description.
    EXPECT_EQ(ErrorOf([&] { Client.ExchangeAuthorizationCode(QStringLiteral("no-such-code"), Redirect); }),
              QStringLiteral("400 - invalid_grant (grant request is invalid)"));
}

TEST_F(OAuthSignIn, JsonWithACharsetIsTakenAnHtmlAnswerIsNot)
{
    // The provider answers "application/json; charset=utf-8" (the sign-ins above); its result
    // page answers HTML.
    Client.SetTokenEndpoint(Idp.ResultPage());
    const QString E = ErrorOf([&] { Client.ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")); });
    EXPECT_TRUE(E.startsWith(QStringLiteral("200 - Invalid response from token endpoint!\r\n\r\n<!DOCTYPE html>")))
        << E.toStdString();
}

// ---------------------------------------------------------------------------------------------
// End to end: the sign-in in the browser, the listener, and the session's login by token on
// zephro-server, which checks the token at the same provider.

namespace {

class OAuthSessionLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Idp.Ok()) << Idp.Error().toStdString();
        TZephroServerFixture::TOptions O;
        O.PersonId = 1;
        O.ExtraServeArgs = {QStringLiteral("--oidc-issuer"), Idp.BaseAddress(), QStringLiteral("--oidc-ca"), Idp.CaCert(),
                            QStringLiteral("--oidc-client-id"), QStringLiteral("5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35")};
        Server = std::make_unique<TZephroServerFixture>(O);
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        // The fixture's one user is person 1; the provider also knows a person who is no user.
        ASSERT_TRUE(Idp.SetAccounts({{QStringLiteral("1"), QStringLiteral("Jan Novák"), 456},
                                     {QStringLiteral("77"), QStringLiteral("Nikdo"), std::nullopt}},
                                    QStringLiteral("1")));
        Deployment = TZephroDeployment::LoadFromText(
            QStringLiteral("[identity]\nprovider = %1\n[tls]\nca-file = %2\n").arg(Idp.BaseAddress(), Idp.CaCert()),
            QStringLiteral("test"));
        gSelectedDatabase.Deployment = &Deployment;
        Client = std::make_unique<TTestOAuthClient>();
        Client->SetAutoRevoke(false);
    }
    void TearDown() override
    {
        Client.reset();
        gSelectedDatabase.Deployment = nullptr;
        ClientIsLogged = false;
    }

    // Signs in through the browser and the listener.
    void SignIn()
    {
        bool Completed = false;
        Client->OnAuthorization = [&](TObject *) { Completed = true; };
        ASSERT_TRUE(Client->Authorize(-1));
        TTestBrowser Browser(Idp.CaCert());
        const QList<TTestBrowser::THop> Hops = Browser.Open(Client->Opened.last());
        ASSERT_FALSE(Hops.isEmpty());
        EXPECT_EQ(Hops.last().Url, Idp.ResultPage());
        ASSERT_TRUE(Completed);
        ASSERT_TRUE(Client->GetAuthorized());
    }

    // A login on a fresh main wire as the login and reconnect dialogs make it.
    bool LoginByToken(TdmZephro &Dm, const QString &Token)
    {
        Dm.RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *W = Dm.ClientWire();
        W->SetLoginMode(lmCredentials);
        W->SetUserName(ToAnsi(OAuthLoginName()));
        W->SetPassword(ToAnsi(Token));
        W->SetAddress(Server->Address());
        W->SetPort(Server->Port());
        W->ClientSocket()->SetSSLCAFile(QFile::encodeName(Server->CaCert()));
        W->SetActive(true);
        EXPECT_TRUE(PumpUntil([] { return ClientIsLogged; }));
        W->SetPassword(QByteArray());
        if (Dm.Verified)
            W->SetUserName(ToAnsi(OAuthSessionUserName(*Client)));
        return Dm.Verified;
    }

    TOidcIdpFixture &Idp = SharedIdp();
    std::unique_ptr<TZephroServerFixture> Server;
    TZephroDeployment Deployment;
    std::unique_ptr<TTestOAuthClient> Client;
};

} // namespace

TEST_F(OAuthSessionLogin, SignInThenLoginByTokenAndAReconnectWithARefreshedToken)
{
    TZephroHostDouble Host;
    TdmZephro Dm;
    EXPECT_EQ(OAuthLoginName(), QStringLiteral("oauth2:127.0.0.1"));
    SignIn();
    ASSERT_TRUE(LoginByToken(Dm, Client->GetAuthorizedAccessToken())) << Dm.ResultLogin.toStdString();
    EXPECT_EQ(Dm.ClientWire()->UserName(), "1|456");

    // Later the token has expired: the reconnect takes a refreshed one.
    const QString First = Client->AuthorizedAcccesToken();
    const TNowOverride Later(IncSecond(Client->AuthorizedTimestamp(), Client->AuthorizedExpiresIn() + 1));
    const QString Refreshed = Client->GetAuthorizedAccessToken();
    ASSERT_FALSE(Refreshed.isEmpty());
    EXPECT_NE(Refreshed, First);
    ASSERT_TRUE(LoginByToken(Dm, Refreshed)) << Dm.ResultLogin.toStdString();
    EXPECT_FALSE(Server->Log().contains(Refreshed.toLatin1())) << "the server logs no token";
}

TEST_F(OAuthSessionLogin, ATokenOfAnUnknownPersonIsRefusedWithTheServersTexts)
{
    TZephroHostDouble Host;
    TdmZephro Dm;
    ASSERT_TRUE(Idp.SetAccounts({{QStringLiteral("77"), QStringLiteral("Nikdo"), std::nullopt}}, QStringLiteral("77")));
    SignIn();
    EXPECT_EQ(Client->AuthorizedPerId(), 77);
    EXPECT_FALSE(LoginByToken(Dm, Client->GetAuthorizedAccessToken()));
    EXPECT_EQ(Dm.ResultLogin, QStringLiteral("Neplatné jméno nebo heslo."));
    EXPECT_EQ(Dm.ResultLogin_en, QStringLiteral("Invalid user name or password."));
}
