#pragma once
// Browser sign-in at the institution's identity provider: the OAuth 2.0 authorization code flow
// with PKCE (S256) in the user's own browser, the OpenID Connect user info, token refresh and
// revocation. The result is an access token that the login hands to the application server in
// place of a password, the person id of the signed-in user and, when the provider reports one,
// the person id of the user whose identity the signed-in user works under.
//
// The main window owns one client for the whole run (IZephroHost::OAuthClient). Authorize starts
// the loopback listener (HTTPListener.h), which takes the browser's return, has the code
// exchanged on its own thread and fires OnAuthorization on the user-interface thread. Every
// endpoint is a fixed address under the provider's base address; no discovery document is read.
//
// Threads: everything but ExchangeAuthorizationCode and RequestUserInfo runs on the user-interface
// thread. The exchange does its requests on the listener's thread and puts the tokens in place on
// the user-interface thread, so the token state is only ever touched there.
#include "platform/Component.h"
#include "platform/DateUtils.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <memory>

class THTTPListenerSynapse;
struct THttpResponse;

class TOAuthClient : public TComponent
{
    ZP_CLASSNAME(TOAuthClient)
public:
    // Sets the endpoints under the deployment's identity provider, the client id of the production
    // databases, the scope and a state, and clears the token state.
    explicit TOAuthClient(TComponent *AOwner = nullptr);
    // Stops the listener; with AutoRevoke revokes the refresh token (a failure is only logged).
    ~TOAuthClient() override;

    // Empties the token state; the verifier, the endpoints, the client id, the scope and the state stay.
    void Clear();
    // Starts a sign-in with a fresh state and verifier: the listener, then the authorization
    // address in the default browser. False when the listener reported no address in 5 s.
    // VictimId 0 or more asks the provider to sign in as that person.
    bool Authorize(std::int32_t VictimId);
    // Stops a running sign-in (the listener).
    void Cancel();
    // Revokes the refresh token at the provider and clears; false (nothing sent) without a refresh
    // token or client id. Raises on a failed answer.
    bool Revoke();

    virtual QString BuildAuthorizeURL(const QString &RedirectUri, std::int32_t VictimId);
    virtual void OpenDefaultBrowser(const QString &URL);
    // 43 characters of the unreserved set, drawn from the system's cryptographic generator.
    virtual QString GenerateCodeVerifier();
    // The S256 challenge: Base64url of the SHA-256 of the verifier, without padding.
    virtual QString GenerateCodeChallenge(const QString &Verifier);
    // True when the text equals State exactly.
    virtual bool VerifyState(const QString &State);

    // The verifier of the current sign-in (made on first use) and its challenge.
    QString GetCodeVerifier();
    QString GetCodeChallenge();

    // Exchanges the code at the token endpoint, then reads the user info; the result is that of
    // RequestUserInfo. Raises on a failed token answer. Any thread.
    bool ExchangeAuthorizationCode(const QString &Code, const QString &RedirectUri);
    // Reads the user-info endpoint with the token. False (outputs unchanged) for an answer that is
    // not JSON with status 200; raises when the request fails or "sub" or "name" is missing. Any thread.
    bool RequestUserInfo(const QString &AccessToken, std::int32_t &PerId, std::int32_t &VictimId, QString &FullName);
    // Asks the token endpoint for a new access token with the refresh token; false for an empty
    // answer. Raises on a failed answer.
    bool RefreshAccessToken();
    // A token endpoint's answer, read.
    struct TTokenAnswer
    {
        TDateTime Timestamp = 0;
        QString TokenType;
        std::uint32_t ExpiresIn = 0;
        QString AccessToken;
        bool HasScope = false;
        QString Scope;
        bool HasRefreshToken = false;
        QString RefreshToken;
        // The user info read after an exchange.
        bool HasUserInfo = false;
        std::int32_t PerId = -1;
        std::int32_t VictimId = -1;
        QString FullName;
    };
    // The answers as they come from the provider: a 200 token answer into Answer (false for an
    // empty body when no refresh token is required), a 200 JSON user info into the outputs (false,
    // outputs unchanged, for any other answer). Raise on a failed or malformed answer.
    static bool ReadTokenAnswer(const THttpResponse &R, bool RefreshTokenRequired, TTokenAnswer &Answer);
    static bool ReadUserInfoAnswer(const THttpResponse &R, std::int32_t &PerId, std::int32_t &VictimId,
                                   QString &FullName);

    // An access token is held and the local time is before its end.
    bool GetAuthorized() const;
    // The access token, refreshed first when it has expired and a refresh token is held (empty
    // when the refresh gives nothing).
    QString GetAuthorizedAccessToken();

    // Published properties.
    const QString &OpenIdConfigurationUrl() const { return FOpenIdConfigurationUrl; }
    void SetOpenIdConfigurationUrl(const QString &Value) { FOpenIdConfigurationUrl = Value; }
    const QString &ClientId() const { return FClientId; }
    void SetClientId(const QString &Value);
    const QString &AuthorizationEndpoint() const { return FAuthorizationEndpoint; }
    void SetAuthorizationEndpoint(const QString &Value) { FAuthorizationEndpoint = Value; }
    const QString &TokenEndpoint() const { return FTokenEndpoint; }
    void SetTokenEndpoint(const QString &Value) { FTokenEndpoint = Value; }
    const QString &UserInfoEndpoint() const { return FUserInfoEndpoint; }
    void SetUserInfoEndpoint(const QString &Value) { FUserInfoEndpoint = Value; }
    const QString &RevokeEndpoint() const { return FRevokeEndpoint; }
    void SetRevokeEndpoint(const QString &Value) { FRevokeEndpoint = Value; }
    bool DownloadOpenIdConfiguration() const { return FDownloadOpenIdConfiguration; }
    void SetDownloadOpenIdConfiguration(bool Value) { FDownloadOpenIdConfiguration = Value; }
    const QString &AuthorizationRedirectUrl() const { return FAuthorizationRedirectUrl; }
    void SetAuthorizationRedirectUrl(const QString &Value) { FAuthorizationRedirectUrl = Value; }
    bool AutoRevoke() const { return FAutoRevoke; }
    void SetAutoRevoke(bool Value) { FAutoRevoke = Value; }
    const QString &Scope() const { return FScope; }
    void SetScope(const QString &Value);
    const QString &State() const { return FState; }
    void SetState(const QString &Value);
    TNotifyEvent OnAuthorization;
    TNotifyEvent OnError; // no operation fires it

    // The certificate authorities the requests trust besides the system's (PEM file; from the
    // deployment).
    QString CaFile;

    // Public read-only properties.
    QString CodeVerifier() { return GetCodeVerifier(); }
    QString CodeChallenge() { return GetCodeChallenge(); }
    bool Authorized() const { return GetAuthorized(); }
    const QString &AuthorizedScope() const { return FAuthScope; }
    const QString &AuthorizedTokenType() const { return FAuthTokenType; }
    QString AuthorizedAcccesToken() { return GetAuthorizedAccessToken(); }
    const QString &AuthorizedRefreshToken() const { return FAuthRefreshToken; }
    // The access token held now, as it is (never refreshed by reading it).
    const QString &HeldAccessToken() const { return FAuthAccessToken; }
    std::uint32_t AuthorizedExpiresIn() const { return FAuthExpiresIn; }
    std::int32_t AuthorizedPerId() const { return FAuthPerId; }
    std::int32_t AuthorizedVictimId() const { return FAuthVictimId; }
    const QString &AuthorizedFullName() const { return FAuthFullName; }
    TDateTime AuthorizedTimestamp() const { return FAuthTimestamp; }
    // The running listener, if any.
    THTTPListenerSynapse *Listener() const { return FListener.get(); }

private:
    bool StartListener(QString &RedirectUri);
    void StopListener();
    // Posts the form to the token endpoint and reads a 200 answer into Answer; false for an empty
    // body. Raises on a failed request or answer.
    bool RequestToken(const QList<QPair<QString, QString>> &Fields, bool RefreshTokenRequired, TTokenAnswer &Answer);
    void TakeTokenAnswer(const TTokenAnswer &Answer);

    QString FOpenIdConfigurationUrl;
    QString FCodeVerifier;
    QString FAuthorizationEndpoint;
    QString FTokenEndpoint;
    QString FUserInfoEndpoint;
    QString FRevokeEndpoint;
    QString FClientId;
    QString FScope;
    QString FState;
    std::unique_ptr<THTTPListenerSynapse> FListener;
    bool FDownloadOpenIdConfiguration = true;
    bool FAutoRevoke = true;
    QString FAuthorizationRedirectUrl;
    TDateTime FAuthTimestamp = 0;
    QString FAuthScope;
    QString FAuthTokenType;
    QString FAuthAccessToken;
    QString FAuthRefreshToken;
    std::uint32_t FAuthExpiresIn = 0;
    std::int32_t FAuthPerId = -1;
    std::int32_t FAuthVictimId = -1;
    QString FAuthFullName;
};

// The login of a browser sign-in: the name "oauth2:" followed by the identity provider's host (from
// the deployment); the access token is the password.
QString OAuthLoginName();
// The wire's user name after a verified login by token: the person id, and "|" with the victim id
// when the signed-in user works as another person.
QString OAuthSessionUserName(const TOAuthClient &Client);
