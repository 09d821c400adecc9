/*
 * Signs a user in through the system browser with the OAuth 2.0 authorization code flow and PKCE,
 * and holds the tokens and person numbers that result. Authorize makes a fresh state and verifier,
 * starts a local listener and opens the browser on a URL that carries the listener's address.
 * ExchangeAuthorizationCode then trades the returned code, with that same verifier, for tokens and
 * asks who signed in. Answers are first read into local values and only a complete one reaches the
 * fields, so a failed request leaves the earlier sign-in as it was. Afterwards
 * GetAuthorizedAccessToken renews an expired token and Revoke ends the sign-in.
 */
#include "program/startup/OAuthClient.h"

#include "program/startup/HTTPListener.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroHost.h"
#include "platform/HttpClient.h"
#include "platform/JsonNumbers.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QUrl>

namespace {

const QString cVerifierChars = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-._~");
constexpr int cVerifierLength = 43;
// Must stay a multiple of 4, because RandomState fills the bytes as 32-bit words.
constexpr int cStateBytes = 32;
constexpr std::uint32_t cListenerWaitMs = 5000;

QString BodyText(const THttpResponse &R)
{
    return QString::fromUtf8(R.Body);
}

// Compares only the start, in lower case, so "Application/JSON; charset=utf-8" also counts as
// JSON.
bool IsJson(const THttpResponse &R)
{
    return R.ContentType.trimmed().toLower().startsWith("application/json");
}

// Raises when the request itself failed (no answer).
void CheckTransport(const THttpResponse &R)
{
    // An HTTP error such as 400 or 500 passes here; the Read functions judge it, since its body
    // may explain the failure.
    if (R.Status == 0)
        throw Exception(R.Error);
}

QJsonObject ParseObject(const THttpResponse &R, const char *Endpoint)
{
    QJsonParseError Error;
    const QJsonDocument Doc = QJsonDocument::fromJson(R.Body, &Error);
    // An array or a bare value is refused as well as broken JSON. The two texts go in with one arg
    // call, so a "%1" inside the server's body is not taken for a placeholder.
    if (Error.error != QJsonParseError::NoError || !Doc.isObject())
        throw Exception(QStringLiteral("%1 - Invalid response from %2 endpoint!\r\n\r\n%3")
                            .arg(R.Status)
                            .arg(QString::fromLatin1(Endpoint), BodyText(R)));
    return Doc.object();
}

// Marked noreturn because its callers go straight on as if the value were there.
[[noreturn]] void Missing(const QString &Name)
{
    throw Exception(QStringLiteral("Value '%1' not found").arg(Name));
}

QString RequiredText(const QJsonObject &O, const QString &Name)
{
    const QJsonValue V = O.value(Name);
    // A number, null or object counts as missing too; an empty string is accepted.
    if (!V.isString())
        Missing(Name);
    return V.toString();
}

// A person number: never negative, since -1 stands for no person.
std::int32_t RequiredPerson(const QJsonValue &V, const QString &Name)
{
    qint64 N = 0;
    // An absent value gets its own message, apart from one that is present but no whole number
    // from 0 to INT32_MAX.
    if (V.isUndefined())
        Missing(Name);
    if (!JsonWholeNumber(V, 0, INT32_MAX, N))
        throw Exception(QStringLiteral("Value '%1' is not a person number").arg(Name));
    // The range check above makes the narrowing lossless.
    return std::int32_t(N);
}

// The "error" and "description" of a failed token answer.
[[noreturn]] void RaiseTokenError(int Status, const QJsonObject &O)
{
    // Falls back from "error" to "message" to a fixed text, and from "error_description" to
    // "hint". Status 400 with error "invalid_grant" and neither description nor hint gives "400 -
    // invalid_grant ()".
    QString Error = O.value(QStringLiteral("error")).toString();
    if (!O.contains(QStringLiteral("error")))
        Error = O.contains(QStringLiteral("message")) ? O.value(QStringLiteral("message")).toString()
                                                      : QStringLiteral("Neočekávaná chyba");
    const QString Description = O.contains(QStringLiteral("error_description"))
                                    ? O.value(QStringLiteral("error_description")).toString()
                                    : O.value(QStringLiteral("hint")).toString();
    throw Exception(QStringLiteral("%1 - %2 (%3)").arg(Status).arg(Error, Description));
}

QString RandomState()
{
    QByteArray Bytes(cStateBytes, Qt::Uninitialized);
    // Writes 32 / 4 = 8 words, which covers the whole uninitialized array.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(Bytes.data()), cStateBytes / 4);
    // The URL alphabet has no "+" or "/". 32 bytes are 256 bits, at 6 bits a character 43
    // characters once the padding is dropped.
    return QString::fromLatin1(Bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

TOAuthClient::TOAuthClient(TComponent *AOwner) : TComponent(AOwner)
{
    TZephroDeployment Deployment;
    try {
        Deployment = gSelectedDatabase.DeploymentInUse();
    } catch (const Exception &) {
        // The start-up reports a bad deployment file; the sign-in keeps the defaults.
    }
    // The endpoints are worked out once, here; choosing another deployment later does not change
    // those of an existing client.
    const QString Base = Deployment.IdentityProviderAddress;
    FOpenIdConfigurationUrl = Base + QStringLiteral("/auth/.well-known/openid-configuration");
    FClientId = QStringLiteral("5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35");
    FAuthorizationEndpoint = Base + QStringLiteral("/auth/common/oauth2/authorize");
    FTokenEndpoint = Base + QStringLiteral("/auth/common/oauth2/token");
    FUserInfoEndpoint = Base + QStringLiteral("/auth/oidc/userinfo");
    FRevokeEndpoint = Base + QStringLiteral("/auth/common/oauth2/revoke");
    FAuthorizationRedirectUrl = Base + QStringLiteral("/auth/common/redirect");
    FScope = QStringLiteral("openid offline_access profile");
    FState = RandomState();
    CaFile = Deployment.TlsCaFile;
    Clear();
}

TOAuthClient::~TOAuthClient()
{
    // Comes first, so that the listener's thread has ended before the tokens are read for the
    // revocation.
    Cancel();
    if (FAutoRevoke) {
        // The program is going away: a provider that cannot be reached must not stop it.
        try {
            Revoke();
        } catch (const Exception &E) {
            if (IZephroHost *Host = ZephroHost())
                Host->AddErrorLog(QStringLiteral("Revoke: ") + E.Message);
        }
    }
}

// Forgets the result of a sign-in but keeps client id, scope, state and verifier. The empty access
// token alone makes GetAuthorized false; the person numbers become -1 because 0 is a valid number.
void TOAuthClient::Clear()
{
    FAuthTimestamp = 0;
    FAuthScope.clear();
    FAuthTokenType.clear();
    FAuthAccessToken.clear();
    FAuthRefreshToken.clear();
    FAuthExpiresIn = 0;
    FAuthPerId = -1;
    FAuthVictimId = -1;
    FAuthFullName.clear();
}

void TOAuthClient::SetClientId(const QString &Value)
{
    // Setting the same value again must not sign the user out; a different one drops the tokens,
    // which were issued to the former client.
    if (Value == FClientId)
        return;
    Clear();
    FClientId = Value;
}

void TOAuthClient::SetScope(const QString &Value)
{
    // As with the client id, only a real change discards tokens, which were granted for the former
    // scope.
    if (Value == FScope)
        return;
    Clear();
    FScope = Value;
}

// Unlike the client id and the scope, a new state leaves the tokens alone, so a new sign-in can
// start while the old one still holds.
void TOAuthClient::SetState(const QString &Value)
{
    if (Value != FState)
        FState = Value;
}

bool TOAuthClient::Authorize(std::int32_t VictimId)
{
    // Each sign-in has its own state and verifier: neither can be learnt from an earlier one.
    SetState(RandomState());
    FCodeVerifier = GenerateCodeVerifier();
    QString RedirectUri;
    // The listener has to run before the browser opens, since its address is part of the authorize
    // URL. True means only that the browser was asked to open, not that anyone has signed in.
    if (!StartListener(RedirectUri))
        return false;
    OpenDefaultBrowser(BuildAuthorizeURL(RedirectUri, VictimId));
    return true;
}

void TOAuthClient::Cancel()
{
    StopListener();
}

bool TOAuthClient::StartListener(QString &RedirectUri)
{
    // Ends a sign-in still waiting, so there is at most one listener at a time.
    StopListener();
    FListener = std::make_unique<THTTPListenerSynapse>(this);
    // Blocks the caller for up to 5 seconds until the listener knows its address; an empty address
    // is treated like a time-out.
    if (!FListener->WaitForUrl(RedirectUri, cListenerWaitMs) || RedirectUri.isEmpty()) {
        StopListener();
        return false;
    }
    return true;
}

void TOAuthClient::StopListener()
{
    // The listener's destructor terminates its thread and waits for it.
    FListener.reset();
}

QString TOAuthClient::BuildAuthorizeURL(const QString &RedirectUri, std::int32_t VictimId)
{
    // Every variable value is encoded, so the spaces in the scope become %20 and a "&" or "=" in a
    // value cannot split the query.
    const auto E = [](const QString &V) { return QString::fromLatin1(QUrl::toPercentEncoding(V)); };
    QString URL = FAuthorizationEndpoint + QStringLiteral("?response_type=code") + QStringLiteral("&client_id=") +
                  E(FClientId) + QStringLiteral("&redirect_uri=") + E(RedirectUri) + QStringLiteral("&scope=") +
                  E(FScope) + QStringLiteral("&state=") + E(FState) + QStringLiteral("&code_challenge=") +
                  E(GetCodeChallenge()) + QStringLiteral("&code_challenge_method=S256");
    // 0 is a valid person and is sent; -1 leaves the parameter out.
    if (VictimId >= 0)
        URL += QStringLiteral("&victim_id=") + QString::number(VictimId);
    return URL;
}

void TOAuthClient::OpenDefaultBrowser(const QString &URL)
{
    // The shell's answer does not matter: the user can still cancel the sign-in.
    QDesktopServices::openUrl(QUrl(URL, QUrl::StrictMode));
}

QString TOAuthClient::GenerateCodeVerifier()
{
    QString Result;
    Result.reserve(cVerifierLength);
    QRandomGenerator *Random = QRandomGenerator::system();
    // The system generator picks each character; bounded excludes its limit, so with 66 characters
    // the index runs from 0 to 65.
    for (int i = 0; i < cVerifierLength; ++i)
        Result += cVerifierChars.at(int(Random->bounded(quint32(cVerifierChars.size()))));
    return Result;
}

QString TOAuthClient::GenerateCodeChallenge(const QString &Verifier)
{
    // Hashes the verifier's text, not decoded bytes. The 32-byte digest becomes 43 characters, in
    // the encoding that the S256 method named in the authorize URL calls for.
    return QString::fromLatin1(QCryptographicHash::hash(Verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An exact, case-sensitive comparison with the latest state; an answer to an earlier Authorize no
// longer matches.
bool TOAuthClient::VerifyState(const QString &State)
{
    return State == FState;
}

QString TOAuthClient::GetCodeVerifier()
{
    // Made once and then kept: the challenge in the authorize URL and the verifier in the token
    // request must come from the same text, or the provider refuses the code.
    if (FCodeVerifier.isEmpty())
        FCodeVerifier = GenerateCodeVerifier();
    return FCodeVerifier;
}

QString TOAuthClient::GetCodeChallenge()
{
    return GenerateCodeChallenge(GetCodeVerifier());
}

// Returns false only for an empty answer to a request that does not insist on a refresh token;
// other failures raise.
bool TOAuthClient::RequestToken(const QList<QPair<QString, QString>> &Fields, bool RefreshTokenRequired,
                                TTokenAnswer &Answer)
{
    THttpRequest Request;
    Request.Method = "POST";
    Request.Url = QUrl(FTokenEndpoint);
    Request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    Request.Body = HttpFormBody(Fields);
    Request.CaFile = CaFile;
    const THttpResponse R = HttpRequest(Request);
    CheckTransport(R);
    return ReadTokenAnswer(R, RefreshTokenRequired, Answer);
}

bool TOAuthClient::ReadTokenAnswer(const THttpResponse &R, bool RefreshTokenRequired, TTokenAnswer &Answer)
{
    if (!IsJson(R))
        throw Exception(QStringLiteral("%1 - Invalid response from token endpoint!\r\n\r\n%2").arg(R.Status).arg(BodyText(R)));
    // Tested before parsing, because an empty body is not valid JSON and would raise.
    if (!RefreshTokenRequired && R.Body.trimmed().isEmpty())
        return false;
    // Parsed before the status is looked at, since a failed answer carries its error details in
    // the same JSON object.
    const QJsonObject O = ParseObject(R, "token");
    if (R.Status != 200)
        RaiseTokenError(R.Status, O);
    // The lifetime is counted from the moment the answer is read, by the local clock.
    Answer.Timestamp = Now();
    Answer.TokenType = RequiredText(O, QStringLiteral("token_type"));
    qint64 ExpiresIn = 0;
    if (!JsonWholeNumber(O.value(QStringLiteral("expires_in")), 0, UINT32_MAX, ExpiresIn))
        Missing(QStringLiteral("expires_in"));
    Answer.ExpiresIn = std::uint32_t(ExpiresIn);
    Answer.AccessToken = RequiredText(O, QStringLiteral("access_token"));
    // Scope and refresh token may be absent from an answer; the flags let TakeTokenAnswer tell
    // absent from empty.
    Answer.HasScope = O.value(QStringLiteral("scope")).isString();
    Answer.Scope = O.value(QStringLiteral("scope")).toString();
    Answer.HasRefreshToken = O.value(QStringLiteral("refresh_token")).isString();
    if (RefreshTokenRequired && !Answer.HasRefreshToken)
        Missing(QStringLiteral("refresh_token"));
    Answer.RefreshToken = O.value(QStringLiteral("refresh_token")).toString();
    return true;
}

void TOAuthClient::TakeTokenAnswer(const TTokenAnswer &Answer)
{
    FAuthTimestamp = Answer.Timestamp;
    FAuthTokenType = Answer.TokenType;
    FAuthExpiresIn = Answer.ExpiresIn;
    FAuthAccessToken = Answer.AccessToken;
    // A refresh that returns no scope, no new refresh token or no user info keeps the earlier
    // values, so the old refresh token serves again and the person stays known.
    if (Answer.HasScope)
        FAuthScope = Answer.Scope;
    if (Answer.HasRefreshToken)
        FAuthRefreshToken = Answer.RefreshToken;
    if (Answer.HasUserInfo) {
        FAuthPerId = Answer.PerId;
        FAuthVictimId = Answer.VictimId;
        FAuthFullName = Answer.FullName;
    }
}

bool TOAuthClient::ExchangeAuthorizationCode(const QString &Code, const QString &RedirectUri)
{
    // Read on the calling thread: the user-interface thread keeps them while a sign-in runs.
    const QString ClientId = FClientId;
    const QString Verifier = GetCodeVerifier();
    TTokenAnswer Answer;
    // The result needs no check: with a refresh token required, the call either fills Answer or
    // raises. The redirect address must be the one sent in the authorize URL.
    RequestToken({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                  {QStringLiteral("client_id"), ClientId},
                  {QStringLiteral("code"), Code},
                  {QStringLiteral("redirect_uri"), RedirectUri},
                  {QStringLiteral("code_verifier"), Verifier}},
                 true, Answer);
    // Fetched with the new token before anything is stored, so an exception here leaves the fields
    // untouched.
    Answer.HasUserInfo = RequestUserInfo(Answer.AccessToken, Answer.PerId, Answer.VictimId, Answer.FullName);
    // Synchronize returns only after the call has run, which keeps the reference to the local
    // Answer valid.
    TThread::Synchronize(TThread::CurrentThread(), [&] { TakeTokenAnswer(Answer); });
    return Answer.HasUserInfo;
}

bool TOAuthClient::RequestUserInfo(const QString &AccessToken, std::int32_t &PerId, std::int32_t &VictimId,
                                   QString &FullName)
{
    THttpRequest Request;
    Request.Url = QUrl(FUserInfoEndpoint);
    Request.Headers = {{"Authorization", "Bearer " + AccessToken.toUtf8()}};
    Request.CaFile = CaFile;
    const THttpResponse R = HttpRequest(Request);
    CheckTransport(R);
    return ReadUserInfoAnswer(R, PerId, VictimId, FullName);
}

bool TOAuthClient::ReadUserInfoAnswer(const THttpResponse &R, std::int32_t &PerId, std::int32_t &VictimId,
                                      QString &FullName)
{
    // An answer that is not JSON or not 200 gives false; a 200 answer with missing or malformed
    // values raises.
    if (!IsJson(R) || R.Status != 200)
        return false;
    const QJsonObject O = ParseObject(R, "user info");
    const std::int32_t Person = RequiredPerson(O.value(QStringLiteral("sub")), QStringLiteral("sub"));
    const QString Name = RequiredText(O, QStringLiteral("name"));
    std::int32_t Victim = -1;
    // A missing "victim" reads as an empty object, so both it and a "victim" without "sub" end up
    // undefined and leave Victim at -1.
    const QJsonValue VictimSub = O.value(QStringLiteral("victim")).toObject().value(QStringLiteral("sub"));
    if (!VictimSub.isUndefined())
        Victim = RequiredPerson(VictimSub, QStringLiteral("victim.sub"));
    // The outputs are set only after every value has passed, so a raise leaves the caller's
    // variables unchanged.
    PerId = Person;
    FullName = Name;
    VictimId = Victim;
    return true;
}

// Reads and stores the fields directly, without Synchronize, so it belongs on the thread that
// keeps them.
bool TOAuthClient::RefreshAccessToken()
{
    TTokenAnswer Answer;
    if (!RequestToken({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                       {QStringLiteral("refresh_token"), FAuthRefreshToken},
                       {QStringLiteral("client_id"), FClientId}},
                      false, Answer))
        return false;
    TakeTokenAnswer(Answer);
    return true;
}

bool TOAuthClient::GetAuthorized() const
{
    // A token taken at 10:00:00 with a lifetime of 3600 seconds counts until just before 11:00:00.
    return !FAuthAccessToken.isEmpty() && Now() < IncSecond(FAuthTimestamp, FAuthExpiresIn);
}

QString TOAuthClient::GetAuthorizedAccessToken()
{
    // May block on a network request and raise its errors; an empty answer to the refresh gives an
    // empty text. With no refresh token the stored access token is returned as it is.
    if (!GetAuthorized() && !FAuthRefreshToken.isEmpty())
        return RefreshAccessToken() ? FAuthAccessToken : QString();
    return FAuthAccessToken;
}

bool TOAuthClient::Revoke()
{
    // Without a refresh token or client id there is nothing to send, and the fields stay as they
    // are.
    if (FAuthRefreshToken.isEmpty() || FClientId.isEmpty())
        return false;
    THttpRequest Request;
    Request.Method = "POST";
    Request.Url = QUrl(FRevokeEndpoint);
    Request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    Request.Body = HttpFormBody({{QStringLiteral("token_type_hint"), QStringLiteral("refresh_token")},
                                 {QStringLiteral("token"), FAuthRefreshToken},
                                 {QStringLiteral("client_id"), FClientId}});
    Request.CaFile = CaFile;
    const THttpResponse R = HttpRequest(Request);
    CheckTransport(R);
    if (!IsJson(R))
        throw Exception(QStringLiteral("%1 - Invalid response from revoke endpoint!\r\n\r\n%2").arg(R.Status).arg(BodyText(R)));
    if (R.Status != 200)
        throw Exception(QStringLiteral("%1 - %2").arg(R.Status).arg(BodyText(R)));
    // Reached only after the provider has confirmed with 200; after a failure the tokens remain
    // and Revoke can be tried again.
    Clear();
    return true;
}

QString OAuthLoginName()
{
    QString Host;
    try {
        Host = gSelectedDatabase.DeploymentInUse().IdentityProviderHost;
    } catch (const Exception &) {
        // With an unreadable deployment the name uses the default host, as the constructor does
        // for its endpoints.
        Host = TZephroDeployment().IdentityProviderHost;
    }
    return QStringLiteral("oauth2:") + Host;
}

QString OAuthSessionUserName(const TOAuthClient &Client)
{
    QString Name = QString::number(Client.AuthorizedPerId());
    // Person 12 with victim 34 gives "12|34", person 12 alone "12", and a client without a sign-in
    // "-1".
    if (Client.AuthorizedVictimId() != -1)
        Name += u'|' + QString::number(Client.AuthorizedVictimId());
    return Name;
}
