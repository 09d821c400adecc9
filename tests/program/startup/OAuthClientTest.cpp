// The browser sign-in client on its own: PKCE values, the authorization address, and the token,
// user-info and revocation answers of a scripted peer (the shapes a real provider never sends).
#include "SignInTestSupport.h"

#include "fixtures/ZephroHostDouble.h"
#include "program/startup/HTTPListener.h"
#include "program/startup/OAuthClient.h"
#include "program/startup/ZephroDeployment.h"

#include "platform/DateUtils.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString cTable = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-._~");

bool OfTable(const QString &S)
{
    for (const QChar C : S)
        if (!cTable.contains(C))
            return false;
    return true;
}

// A client whose endpoints are the scripted peer's and that never revokes on its own.
std::unique_ptr<TTestOAuthClient> ClientOf(TScriptedHttpPeer &Peer)
{
    auto C = std::make_unique<TTestOAuthClient>();
    C->SetTokenEndpoint(Peer.Url(QStringLiteral("/token")));
    C->SetUserInfoEndpoint(Peer.Url(QStringLiteral("/userinfo")));
    C->SetRevokeEndpoint(Peer.Url(QStringLiteral("/revoke")));
    C->SetAutoRevoke(false);
    return C;
}

const QByteArray cTokens =
    R"({"token_type":"Bearer","expires_in":3600,"access_token":"AT-1","refresh_token":"RT-1","scope":"openid profile"})";

QUrlQuery FormOf(const QByteArray &Body)
{
    return QUrlQuery(QString::fromLatin1(Body));
}

} // namespace

TEST(OAuthClient, Rfc7636ChallengeAndFreshVerifiers)
{
    TOAuthClient C;
    EXPECT_EQ(C.GenerateCodeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    QSet<QString> Seen;
    for (int i = 0; i < 50; ++i) {
        const QString V = C.GenerateCodeVerifier();
        EXPECT_EQ(V.size(), 43);
        EXPECT_TRUE(OfTable(V)) << V.toStdString();
        Seen.insert(V);
        const QString Ch = C.GenerateCodeChallenge(V);
        EXPECT_EQ(Ch.size(), 43);
        EXPECT_FALSE(Ch.contains(u'=') || Ch.contains(u'+') || Ch.contains(u'/'));
    }
    EXPECT_EQ(Seen.size(), 50);
    // The kept verifier stays until the next sign-in.
    EXPECT_EQ(C.GetCodeVerifier(), C.GetCodeVerifier());
    EXPECT_EQ(C.GetCodeChallenge(), C.GenerateCodeChallenge(C.GetCodeVerifier()));
}

TEST(OAuthClient, CreationValuesUnderTheProvider)
{
    const TZephroDeployment &D = ZephroDeployment();
    TOAuthClient C;
    const QString B = D.IdentityProviderAddress;
    EXPECT_EQ(C.OpenIdConfigurationUrl(), B + "/auth/.well-known/openid-configuration");
    EXPECT_EQ(C.AuthorizationEndpoint(), B + "/auth/common/oauth2/authorize");
    EXPECT_EQ(C.TokenEndpoint(), B + "/auth/common/oauth2/token");
    EXPECT_EQ(C.UserInfoEndpoint(), B + "/auth/oidc/userinfo");
    EXPECT_EQ(C.RevokeEndpoint(), B + "/auth/common/oauth2/revoke");
    EXPECT_EQ(C.AuthorizationRedirectUrl(), B + "/auth/common/redirect");
    EXPECT_EQ(C.ClientId(), "5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35");
    EXPECT_EQ(C.Scope(), "openid offline_access profile");
    EXPECT_TRUE(C.AutoRevoke());
    EXPECT_TRUE(C.DownloadOpenIdConfiguration());
    EXPECT_FALSE(C.Authorized());
    EXPECT_EQ(C.AuthorizedPerId(), -1);
    EXPECT_EQ(C.AuthorizedVictimId(), -1);
    // 32 random bytes in Base64url.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(C.State()).hasMatch());
    EXPECT_NE(C.State(), TOAuthClient().State());
}

TEST(OAuthClient, AuthorizeAddressEncodesEveryValue)
{
    TOAuthClient C;
    C.SetAuthorizationEndpoint(QStringLiteral("https://idp.example/auth/common/oauth2/authorize"));
    C.SetState(QStringLiteral("a&b=c d"));
    const QString Redirect = QStringLiteral("http://127.0.0.1:8123/");
    const QString None = C.BuildAuthorizeURL(Redirect, -1);
    EXPECT_EQ(None, QStringLiteral("https://idp.example/auth/common/oauth2/authorize?response_type=code"
                                   "&client_id=5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35"
                                   "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8123%2F"
                                   "&scope=openid%20offline_access%20profile&state=a%26b%3Dc%20d"
                                   "&code_challenge=") +
                        C.GetCodeChallenge() + QStringLiteral("&code_challenge_method=S256"));
    EXPECT_FALSE(None.contains(QStringLiteral("&victim_id=")));
    EXPECT_TRUE(C.BuildAuthorizeURL(Redirect, 0).endsWith(QStringLiteral("&code_challenge_method=S256&victim_id=0")));
    EXPECT_TRUE(C.BuildAuthorizeURL(Redirect, 456).endsWith(QStringLiteral("&victim_id=456")));
}

TEST(OAuthClient, ExchangeSendsTheFormAndReadsTokensAndUserInfo)
{
    struct TCase
    {
        const char *UserInfo;
        std::int32_t PerId, VictimId;
    };
    const TCase Cases[] = {
        {R"({"sub":123,"name":"Jan Novák"})", 123, -1},
        {R"({"sub":"123","name":"Jan Novák","victim":{"sub":456}})", 123, 456},
        {R"({"sub":"123","name":"Jan Novák","victim":{"sub":"456"}})", 123, 456},
    };
    for (const TCase &K : Cases) {
        SCOPED_TRACE(K.UserInfo);
        TScriptedHttpPeer Peer;
        auto C = ClientOf(Peer);
        Peer.Answer(200, cTokens);
        Peer.Answer(200, K.UserInfo);
        const TNowOverride Clock(EncodeDateTime(2026, 12, 14, 10, 0, 0, 0));
        ASSERT_TRUE(C->ExchangeAuthorizationCode(QStringLiteral("the code"), QStringLiteral("http://127.0.0.1:8123/")));
        EXPECT_TRUE(C->Authorized());
        EXPECT_EQ(C->AuthorizedAcccesToken(), "AT-1");
        EXPECT_EQ(C->AuthorizedRefreshToken(), "RT-1");
        EXPECT_EQ(C->AuthorizedTokenType(), "Bearer");
        EXPECT_EQ(C->AuthorizedScope(), "openid profile");
        EXPECT_EQ(C->AuthorizedExpiresIn(), 3600u);
        EXPECT_EQ(C->AuthorizedPerId(), K.PerId);
        EXPECT_EQ(C->AuthorizedVictimId(), K.VictimId);
        EXPECT_EQ(C->AuthorizedFullName(), QStringLiteral("Jan Novák"));

        const QList<TScriptedHttpPeer::TRequest> R = Peer.Requests();
        ASSERT_EQ(R.size(), 2);
        EXPECT_EQ(R[0].Method, "POST");
        EXPECT_EQ(R[0].Target, "/token");
        EXPECT_TRUE(R[0].Headers.contains("Content-Type: application/x-www-form-urlencoded"));
        const QUrlQuery F = FormOf(R[0].Body);
        const QStringList Names = {QStringLiteral("grant_type"), QStringLiteral("client_id"), QStringLiteral("code"),
                                   QStringLiteral("redirect_uri"), QStringLiteral("code_verifier")};
        QStringList Got;
        for (const auto &[N, V] : F.queryItems())
            Got << N;
        EXPECT_EQ(Got, Names);
        EXPECT_EQ(F.queryItemValue(QStringLiteral("grant_type")), "authorization_code");
        EXPECT_EQ(F.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), "the code");
        EXPECT_EQ(F.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), "http://127.0.0.1:8123/");
        EXPECT_EQ(F.queryItemValue(QStringLiteral("code_verifier")), C->GetCodeVerifier());
        EXPECT_EQ(R[1].Method, "GET");
        EXPECT_EQ(R[1].Target, "/userinfo");
        EXPECT_TRUE(R[1].Headers.contains("Authorization: Bearer AT-1"));
    }
}

TEST(OAuthClient, FailedTokenAnswersRaiseTheirTexts)
{
    struct TCase
    {
        int Status;
        QByteArray ContentType, Body;
        QString Error;
    };
    const TCase Cases[] = {
        {200, "text/html; charset=utf-8", "<html>nope</html>",
         QStringLiteral("200 - Invalid response from token endpoint!\r\n\r\n<html>nope</html>")},
        {400, "application/json", R"({"error":"invalid_grant","error_description":"grant request is invalid"})",
         QStringLiteral("400 - invalid_grant (grant request is invalid)")},
        {401, "application/json", R"({"message":"Zamítnuto","hint":"zkuste znovu"})",
         QStringLiteral("401 - Zamítnuto (zkuste znovu)")},
        {400, "application/json", R"({"message":"jen zpráva"})", QStringLiteral("400 - jen zpráva ()")},
        {500, "application/json", "{}", QStringLiteral("500 - Neočekávaná chyba ()")},
        {200, "application/json", R"({"token_type":"Bearer","expires_in":60,"access_token":"A"})",
         QStringLiteral("Value 'refresh_token' not found")},
        {200, "application/json", R"({"token_type":"Bearer","access_token":"A","refresh_token":"R"})",
         QStringLiteral("Value 'expires_in' not found")},
        {200, "application/json", "[1,2]", QStringLiteral("200 - Invalid response from token endpoint!\r\n\r\n[1,2]")},
    };
    for (const TCase &K : Cases) {
        SCOPED_TRACE(K.Body.toStdString());
        TScriptedHttpPeer Peer;
        auto C = ClientOf(Peer);
        Peer.Answer(K.Status, K.Body, K.ContentType);
        EXPECT_EQ(ErrorOf([&] { C->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")); }), K.Error);
        EXPECT_FALSE(C->Authorized());
        EXPECT_EQ(C->AuthorizedPerId(), -1);
        EXPECT_EQ(Peer.Requests().size(), 1) << "no user info after a failed token answer";
    }
    // No answer at all is an error of the exchange too.
    TOAuthClient C;
    C.SetAutoRevoke(false);
    C.SetTokenEndpoint(QStringLiteral("http://127.0.0.1:1/token"));
    EXPECT_NE(ErrorOf([&] { C.ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")); }),
              QStringLiteral("<no error>"));
}

TEST(OAuthClient, UserInfoAnswers)
{
    TScriptedHttpPeer Peer;
    auto C = ClientOf(Peer);
    std::int32_t Per = 7, Victim = 8;
    QString Name = QStringLiteral("before");
    // Not JSON or not 200: false, outputs untouched.
    Peer.Answer(200, "<html/>", "text/html");
    Peer.Answer(401, R"({"error":"invalid_token"})");
    EXPECT_FALSE(C->RequestUserInfo(QStringLiteral("t"), Per, Victim, Name));
    EXPECT_FALSE(C->RequestUserInfo(QStringLiteral("t"), Per, Victim, Name));
    EXPECT_EQ(Per, 7);
    EXPECT_EQ(Victim, 8);
    EXPECT_EQ(Name, "before");
    // A 200 answer lacking "sub" or "name", or with a "sub" that is no person number, raises.
    Peer.Answer(200, R"({"name":"X"})");
    Peer.Answer(200, R"({"sub":"12"})");
    Peer.Answer(200, R"({"sub":"abc","name":"X"})");
    EXPECT_EQ(ErrorOf([&] { C->RequestUserInfo(QStringLiteral("t"), Per, Victim, Name); }),
              QStringLiteral("Value 'sub' not found"));
    EXPECT_EQ(ErrorOf([&] { C->RequestUserInfo(QStringLiteral("t"), Per, Victim, Name); }),
              QStringLiteral("Value 'name' not found"));
    EXPECT_EQ(ErrorOf([&] { C->RequestUserInfo(QStringLiteral("t"), Per, Victim, Name); }),
              QStringLiteral("Value 'sub' is not a person number"));
    EXPECT_EQ(Per, 7);
}

// Numbers beyond what the fields hold, below zero or with a fraction are refused like a missing
// value, through the provider's real answers: never converted first (UBSan traps that).
TEST(OAuthClient, NumbersOutOfRangeAreRefusedLikeMalformedAnswers)
{
    const QByteArray Numbers[] = {"1e300", "-1e300", "-1", "1.5", "4294967296", "9223372036854775808"};
    for (const QByteArray &N : Numbers) {
        SCOPED_TRACE(N.toStdString());
        TScriptedHttpPeer Peer;
        auto C = ClientOf(Peer);
        Peer.Answer(200, R"({"token_type":"Bearer","access_token":"A","refresh_token":"R","expires_in":)" + N + "}");
        EXPECT_EQ(ErrorOf([&] { C->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")); }),
                  QStringLiteral("Value 'expires_in' not found"));
        EXPECT_FALSE(C->Authorized());

        std::int32_t Per = 7, Victim = 8;
        QString Name = QStringLiteral("before");
        Peer.Answer(200, R"({"name":"X","sub":)" + N + "}");
        Peer.Answer(200, R"({"name":"X","sub":"12","victim":{"sub":)" + N + "}}");
        EXPECT_EQ(ErrorOf([&] { C->RequestUserInfo(QStringLiteral("t"), Per, Victim, Name); }),
                  QStringLiteral("Value 'sub' is not a person number"));
        EXPECT_EQ(ErrorOf([&] { C->RequestUserInfo(QStringLiteral("t"), Per, Victim, Name); }),
                  QStringLiteral("Value 'victim.sub' is not a person number"));
        EXPECT_EQ(Per, 7);
        EXPECT_EQ(Victim, 8);
        EXPECT_EQ(Name, "before");
    }
    // The ends of the ranges are whole numbers like any other.
    TScriptedHttpPeer Peer;
    auto C = ClientOf(Peer);
    Peer.Answer(200, R"({"token_type":"Bearer","access_token":"A","refresh_token":"R","expires_in":4294967295})");
    Peer.Answer(200, R"({"name":"X","sub":2147483647,"victim":{"sub":0}})");
    ASSERT_TRUE(C->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")));
    EXPECT_EQ(C->AuthorizedExpiresIn(), 4294967295u);
    EXPECT_EQ(C->AuthorizedPerId(), 2147483647);
    EXPECT_EQ(C->AuthorizedVictimId(), 0);
}

TEST(OAuthClient, ExpiryRefreshAndTheTokenForUse)
{
    TScriptedHttpPeer Peer;
    auto C = ClientOf(Peer);
    const TDateTime T0 = EncodeDateTime(2026, 12, 14, 10, 0, 0, 0);
    TDateTime Clock = T0;
    const TNowOverride Time([&] { return Clock; });
    Peer.Answer(200, cTokens);
    Peer.Answer(200, R"({"sub":123,"name":"Jan Novák"})");
    ASSERT_TRUE(C->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")));

    // Valid strictly before the timestamp plus expires_in.
    Clock = IncMilliSecond(IncSecond(T0, 3600), -1);
    EXPECT_TRUE(C->GetAuthorized());
    EXPECT_EQ(C->GetAuthorizedAccessToken(), "AT-1");
    Clock = IncSecond(T0, 3600);
    EXPECT_FALSE(C->GetAuthorized());

    // Expired: refreshed; an answer without a refresh token keeps the old one.
    Peer.Answer(200, R"({"token_type":"Bearer","expires_in":60,"access_token":"AT-2"})");
    EXPECT_EQ(C->GetAuthorizedAccessToken(), "AT-2");
    EXPECT_EQ(C->AuthorizedRefreshToken(), "RT-1");
    EXPECT_EQ(C->AuthorizedScope(), "openid profile");
    EXPECT_EQ(C->AuthorizedPerId(), 123) << "the user info is not read again";
    const QUrlQuery F = FormOf(Peer.Requests().last().Body);
    EXPECT_EQ(F.queryItems().size(), 3);
    EXPECT_EQ(F.queryItemValue(QStringLiteral("grant_type")), "refresh_token");
    EXPECT_EQ(F.queryItemValue(QStringLiteral("refresh_token")), "RT-1");
    EXPECT_EQ(F.queryItemValue(QStringLiteral("client_id")), C->ClientId());

    // An empty answer gives no token; a failed one raises to the caller.
    Clock = IncSecond(Clock, 61);
    Peer.Answer(200, "");
    EXPECT_EQ(C->GetAuthorizedAccessToken(), QString());
    Peer.Answer(400, R"({"error":"invalid_grant","error_description":"expired"})");
    EXPECT_EQ(ErrorOf([&] { C->GetAuthorizedAccessToken(); }), QStringLiteral("400 - invalid_grant (expired)"));

    // Without a refresh token the expired token is still given.
    TScriptedHttpPeer Peer2;
    auto D = ClientOf(Peer2);
    Peer2.Answer(200, R"({"token_type":"Bearer","expires_in":10,"access_token":"X","refresh_token":""})");
    Peer2.Answer(200, R"({"sub":1,"name":"N"})");
    ASSERT_TRUE(D->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")));
    Clock = IncSecond(Clock, 11);
    EXPECT_FALSE(D->GetAuthorized());
    EXPECT_EQ(D->GetAuthorizedAccessToken(), "X");
    EXPECT_EQ(Peer2.Requests().size(), 2);
}

TEST(OAuthClient, SettersAndClear)
{
    TScriptedHttpPeer Peer;
    auto C = ClientOf(Peer);
    const TNowOverride Clock(EncodeDateTime(2026, 12, 14, 10, 0, 0, 0));
    const auto SignIn = [&] {
        Peer.Answer(200, cTokens);
        Peer.Answer(200, R"({"sub":123,"name":"Jan Novák","victim":{"sub":456}})");
        ASSERT_TRUE(C->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")));
    };
    SignIn();
    C->SetClientId(C->ClientId());
    C->SetScope(C->Scope());
    C->SetState(QStringLiteral("other"));
    EXPECT_TRUE(C->Authorized()) << "equal values and the state keep the tokens";
    const QString Verifier = C->GetCodeVerifier();
    C->SetClientId(QStringLiteral("a41c6e02-7b93-4d5f-8c2a-61e9f0b3d784"));
    EXPECT_FALSE(C->Authorized());
    EXPECT_EQ(C->AuthorizedRefreshToken(), QString());
    EXPECT_EQ(C->AuthorizedPerId(), -1);
    EXPECT_EQ(C->AuthorizedVictimId(), -1);
    EXPECT_EQ(C->AuthorizedFullName(), QString());
    EXPECT_EQ(C->AuthorizedTimestamp(), 0.0);
    EXPECT_EQ(C->GetCodeVerifier(), Verifier) << "Clear keeps the verifier";
    SignIn();
    C->SetScope(QStringLiteral("openid"));
    EXPECT_FALSE(C->Authorized());
}

TEST(OAuthClient, RevokeAnswers)
{
    TScriptedHttpPeer Peer;
    auto C = ClientOf(Peer);
    EXPECT_FALSE(C->Revoke());
    EXPECT_TRUE(Peer.Requests().isEmpty()) << "nothing is sent without a refresh token";

    const auto SignIn = [&] {
        Peer.Answer(200, cTokens);
        Peer.Answer(200, R"({"sub":123,"name":"Jan Novák"})");
        ASSERT_TRUE(C->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")));
    };
    SignIn();
    Peer.Answer(200, "<p>ok</p>", "text/html");
    EXPECT_EQ(ErrorOf([&] { C->Revoke(); }), QStringLiteral("200 - Invalid response from revoke endpoint!\r\n\r\n<p>ok</p>"));
    Peer.Answer(400, R"({"error":"unsupported_token_type"})");
    EXPECT_EQ(ErrorOf([&] { C->Revoke(); }), QStringLiteral("400 - {\"error\":\"unsupported_token_type\"}"));
    EXPECT_EQ(C->AuthorizedRefreshToken(), "RT-1") << "a failed revoke keeps the tokens";
    Peer.Answer(200, "{}");
    EXPECT_TRUE(C->Revoke());
    EXPECT_EQ(C->AuthorizedRefreshToken(), QString());
    EXPECT_EQ(C->AuthorizedPerId(), -1);
    const QUrlQuery F = FormOf(Peer.Requests().last().Body);
    EXPECT_EQ(F.queryItemValue(QStringLiteral("token_type_hint")), "refresh_token");
    EXPECT_EQ(F.queryItemValue(QStringLiteral("token")), "RT-1");
    EXPECT_EQ(F.queryItemValue(QStringLiteral("client_id")), C->ClientId());

    // Freed with AutoRevoke: revoked; a failure is logged, not raised.
    SignIn();
    C->SetAutoRevoke(true);
    Peer.Answer(200, "{}");
    C.reset();
    EXPECT_EQ(Peer.Requests().last().Target, "/revoke");
    TZephroHostDouble Host;
    auto D = ClientOf(Peer);
    Peer.Answer(200, cTokens);
    Peer.Answer(200, R"({"sub":123,"name":"Jan Novák"})");
    ASSERT_TRUE(D->ExchangeAuthorizationCode(QStringLiteral("c"), QStringLiteral("r")));
    D->SetAutoRevoke(true);
    Peer.Answer(503, "down", "text/plain");
    EXPECT_NO_THROW(D.reset());
    ASSERT_EQ(Host.ErrorLog.size(), 1);
    EXPECT_TRUE(Host.ErrorLog[0].contains(QStringLiteral("Invalid response from revoke endpoint")));
    EXPECT_FALSE(Host.ErrorLog[0].contains(QStringLiteral("RT-1")));
}

TEST(OAuthClient, HostOwnsOneClient)
{
    TZephroHostDouble Host;
    TOAuthClient *C = ZephroHost()->OAuthClient();
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(ZephroHost()->OAuthClient(), C);
}
