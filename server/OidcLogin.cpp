/*
 * Decides whether an access token presented with an OAuth-style login name is good, by asking the
 * configured identity provider. OidcCheckToken first refuses what can be settled locally, then
 * posts the token to the provider's introspection endpoint and hands the response to
 * OidcTokenOfIntrospection, which turns it into a person number and expiry. Both return nullopt on
 * refusal, with the reason in Why; on success Why is left untouched. No state is kept between
 * calls, so each check that gets past the local tests costs a request.
 */
#include "server/OidcLogin.h"

#include "platform/HttpClient.h"
#include "platform/JsonNumbers.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace zs {

bool IsOAuthLogin(const QString &UserName)
{
    // The bare prefix passes too; its empty host is left for OidcCheckToken to compare.
    return UserName.startsWith(QStringView(cOAuthLoginPrefix), Qt::CaseInsensitive);
}

namespace {

// The issuer's address without a closing "/".
QString IssuerBase(const TOidcOptions &Options)
{
    QString Base = Options.Issuer;
    // Strips repeated slashes as well, so that the appended endpoint path starts with a single one
    // and the issuer comparison does not depend on them.
    while (Base.endsWith(u'/'))
        Base.chop(1);
    return Base;
}

} // namespace

std::optional<TOidcToken> OidcCheckToken(const TOidcOptions &Options, const QString &UserName, const QString &Token,
                                         QString &Why)
{
    if (Options.Issuer.isEmpty()) {
        Why = QStringLiteral("no identity provider configured");
        return std::nullopt;
    }
    const QUrl Issuer(Options.Issuer);
    // Expects a name that IsOAuthLogin accepted: the prefix is cut by length, not looked at again.
    // What remains must equal the issuer's host alone, without its port or path.
    const QString Host = UserName.mid(QStringView(cOAuthLoginPrefix).size());
    if (Host.compare(Issuer.host(), Qt::CaseInsensitive) != 0) {
        Why = QStringLiteral("another identity provider");
        return std::nullopt;
    }
    if (Token.isEmpty()) {
        Why = QStringLiteral("no token");
        return std::nullopt;
    }
    const QString Base = IssuerBase(Options);
    if (Options.ClientId.isEmpty()) {
        Why = QStringLiteral("no client id of the program configured");
        return std::nullopt;
    }
    // Whether the token is one of the program's, asked as the program's (public) client.
    THttpRequest Request;
    Request.Method = "POST";
    Request.Url = QUrl(Base + QStringLiteral("/auth/common/oauth2/introspect"));
    Request.Headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    Request.Body = HttpFormBody({{QStringLiteral("token"), Token},
                                 {QStringLiteral("token_type_hint"), QStringLiteral("access_token")},
                                 {QStringLiteral("client_id"), Options.ClientId}});
    Request.CaFile = Options.CaFile;
    Request.TimeoutMs = Options.TimeoutMs;
    return OidcTokenOfIntrospection(Options, HttpRequest(Request), Why);
}

std::optional<TOidcToken> OidcTokenOfIntrospection(const TOidcOptions &Options, const THttpResponse &R, QString &Why)
{
    const QString Base = IssuerBase(Options);
    if (R.Status == 0) {
        Why = QStringLiteral("introspection: ") + R.Error;
        return std::nullopt;
    }
    // A prefix test, since the type may carry parameters, as in "application/json; charset=utf-8".
    if (R.Status != 200 || !R.ContentType.trimmed().toLower().startsWith("application/json")) {
        Why = QStringLiteral("introspection refused (%1)").arg(R.Status);
        return std::nullopt;
    }
    const QJsonObject Answer = QJsonDocument::fromJson(R.Body).object();
    // Only a JSON true passes. A body that does not parse gives an empty object and is refused
    // here, as are "true" in quotes and 1.
    if (Answer.value(QStringLiteral("active")) != QJsonValue(true)) {
        Why = QStringLiteral("the provider does not know the token as active");
        return std::nullopt;
    }
    // A missing client_id reads as an empty string, so ClientId must not be empty here;
    // OidcCheckToken ensures that before it asks.
    if (Answer.value(QStringLiteral("client_id")).toString() != Options.ClientId) {
        Why = QStringLiteral("a token of another client");
        return std::nullopt;
    }
    const QString Type = Answer.value(QStringLiteral("token_type")).toString();
    if (Type.compare(QLatin1String("Bearer"), Qt::CaseInsensitive) != 0) {
        Why = QStringLiteral("not an access token");
        return std::nullopt;
    }
    const QJsonValue Iss = Answer.value(QStringLiteral("iss"));
    // The issuer is optional in the answer, but must match once present.
    if (!Iss.isUndefined()) {
        QString Issued = Iss.toString();
        while (Issued.endsWith(u'/'))
            Issued.chop(1);
        if (Issued != Base) {
            Why = QStringLiteral("a token of another issuer");
            return std::nullopt;
        }
    }
    const std::int64_t Now = QDateTime::currentSecsSinceEpoch();
    const double Exp = Answer.value(QStringLiteral("exp")).toDouble(-1);
    // A missing or non-numeric expiry becomes -1 and fails. The upper bound keeps the later cast
    // to an integer in range.
    if (!(Exp > double(Now) && Exp < 1e15)) {
        Why = QStringLiteral("an expired token, or one without an expiry");
        return std::nullopt;
    }
    // Range-checked as a double first: 1e300, -1 or 1.5 is no person number.
    qint64 Person = 0;
    if (!JsonWholeNumber(Answer.value(QStringLiteral("sub")), 0, INT64_MAX, Person)) {
        Why = QStringLiteral("introspection without a person number");
        return std::nullopt;
    }
    // The cast drops a fraction: an expiry of 2000000000.9 is returned as 2000000000.
    return TOidcToken{Person, std::int64_t(Exp)};
}

} // namespace zs
